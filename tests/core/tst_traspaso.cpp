// The IBAN conversion window, offscreen: how it looks before it starts, each phase brightening
// its label before its rows and ticked after them, the progress, closing at the end, and the
// error message of an interrupted run.
#include "support/qtest_main.h"
#include "core/data/dm.h"
#include "core/iban/frmtraspasar_ccc.h"
#include "core/iban/iban.h"
#include "core/ui/mensajes.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

const char* const etiquetas[] = {"lbClientes", "lbEmpresa", "lbRecibos", "lbProformas"};
const char* const marcas[] = {"imgClientes", "imgEmpresa", "imgRecibos", "imgProformas"};

// Two clients, the office, two invoices and a pro-forma without IBAN prefix, and one client with
// the cash pseudo-account: seven rows read, six converted.
void sembrar(Tdm& m)
{
    m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, BANCO, SUCURSAL, DC, CUENTA) VALUES (1, 'UNO', '2100', '0418', '45', '0200051332')");
    m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, BANCO, SUCURSAL, DC, CUENTA) VALUES (2, 'DOS', '4051', '4138', '30', '3340524785')");
    m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, BANCO, SUCURSAL, DC, CUENTA) VALUES (3, 'CAJA', 'CAJA', 'OFIC', '00', '0000000000')");
    m.ejecutar("UPDATE EMPRESA SET IBAN = '', BANCO = '0049', SUCURSAL = '1500', DC = '05', CUENTA = '1234567892'");
    for (int c : {10, 11})
        m.ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CLIENTE_BANCO, CLIENTE_SUCURSAL, CLIENTE_DC, CLIENTE_CUENTA) "
                   "VALUES (:C, '2100', '0418', '45', '0200051332')",
                   {{"C", c}});
    m.ejecutar("INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CLIENTE_BANCO, CLIENTE_SUCURSAL, CLIENTE_DC, CLIENTE_CUENTA) "
               "VALUES (20, '4051', '4138', '30', '3340524785')");
    m.ejecutar("UPDATE CONFIGURACION SET NORMA_SEPA = ''");
}

QString ibanes(Tdm& m)
{
    QStringList l;
    for (const char* sql : {"SELECT LIST(COALESCE(IBAN, '-')) FROM (SELECT IBAN FROM CLIENTES ORDER BY CODIGO)",
                            "SELECT IBAN FROM EMPRESA",
                            "SELECT LIST(CLIENTE_IBAN) FROM (SELECT CLIENTE_IBAN FROM VOLUNTA ORDER BY CODRECAUDACION)",
                            "SELECT LIST(CLIENTE_IBAN) FROM PRE_VOLUNTA", "SELECT NORMA_SEPA FROM CONFIGURACION"})
        l << m.escalar(sql).toString();
    return l.join(" | ");
}

} // namespace

class TstTraspaso : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { mensajes::setRespondedor(nullptr); }

    void recorreLasFasesYSeCierra()
    {
        prueba::BaseDatosPrueba bd;
        sembrar(bd.modulo());
        QStringList mostrados;
        mensajes::setRespondedor([&](const mensajes::Mostrado& m) {
            mostrados << m.texto;
            return int(mrOk);
        });

        TfrmTraspasar_ccc w;
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowTitle(), QStringLiteral("Traspaso de CCC a IBAN"));
        const QString textos = w.findChild<QLabel*>("lbTitulo")->text() + " / " + w.findChild<QLabel*>("lbEspere")->text();
        QCOMPARE(textos, QStringLiteral("Traspaso automático de cuentas en formato CCC a formato IBAN / Espere un momento ..."));
        const QStringList titulos{"Conversión de clientes", "Conversión de empresa", "Conversión de recibos",
                                  "Conversión de profromas"};
        for (int f = 0; f < 4; ++f) QCOMPARE(w.findChild<QLabel*>(etiquetas[f])->text(), titulos[f]);
        auto* barra = w.findChild<QProgressBar*>("ProgressBar1");
        QCOMPARE(barra->maximum(), 600);

        // The state of the labels and ticks at the moment each phase starts and ends, as
        // "labels lit / ticks shown", e.g. "1100/1000".
        QStringList alEmpezar, alTerminar;
        auto foto = [&] {
            QString a, b;
            for (int f = 0; f < 4; ++f) {
                a += w.findChild<QLabel*>(etiquetas[f])->isEnabled() ? '1' : '0';
                b += w.findChild<QLabel*>(marcas[f])->isVisible() ? '1' : '0';
            }
            return a + "/" + b;
        };
        connect(&w, &TfrmTraspasar_ccc::faseIniciada, this, [&](int) { alEmpezar << foto(); });
        connect(&w, &TfrmTraspasar_ccc::faseTerminada, this, [&](int) { alTerminar << foto(); });

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(foto(), QStringLiteral("0000/0000"));
        QVERIFY(w.reloj()->isActive());
        QVERIFY(w.reloj()->isSingleShot());
        QCOMPARE(w.reloj()->interval(), 2000);
        // Escape does not stop a conversion about to start.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(ibanes(bd.modulo()), QStringLiteral("-,-,- |  |  |  | "));

        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 15000);
        QVERIFY(w.terminado());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(alEmpezar, (QStringList{"1000/0000", "1100/1000", "1110/1100", "1111/1110"}));
        QCOMPARE(alTerminar, (QStringList{"1000/1000", "1100/1100", "1110/1110", "1111/1111"}));
        QCOMPARE(barra->value(), 7); // one step per row read, the skipped cash row included
        QCOMPARE(ibanes(bd.modulo()), QStringLiteral("ES91,ES05,- | ES60 | ES91,ES91 | ES05 | X"));
        QCOMPARE(mostrados, QStringList());
    }

    void laBarraVuelveACeroEn598()
    {
        QCOMPARE(TfrmTraspasar_ccc::siguientePaso(0), 1);
        QCOMPARE(TfrmTraspasar_ccc::siguientePaso(596), 597);
        QCOMPARE(TfrmTraspasar_ccc::siguientePaso(597), 0);
    }

    void unErrorSeMuestraYCierraSinMarcar()
    {
        prueba::BaseDatosPrueba bd;
        sembrar(bd.modulo());
        // Another workstation holds the pro-forma: the last phase cannot write it.
        auto otra = bd.segundaConexion();
        bd.modulo().setEsperaBloqueo(1);
        auto unidad = std::make_unique<UnidadTrabajo>(*otra);
        otra->ejecutar("UPDATE PRE_VOLUNTA SET CLIENTE_NIF = '12345678Z' WHERE CODRECAUDACION = 20");

        QList<mensajes::Mostrado> mostrados;
        mensajes::setRespondedor([&](const mensajes::Mostrado& m) {
            mostrados << m;
            return int(mrOk);
        });
        QElapsedTimer t;
        t.start();
        const bool hecho = TraspasarCCC(); // modal: returns once the window has closed
        QVERIFY(!hecho);
        QVERIFY(t.elapsed() >= 1900); // it waited for its timer
        QCOMPARE(mostrados.size(), 1);
        QVERIFY2(mostrados[0].texto.startsWith("Ha ocurrido el siguiente error: "), qPrintable(mostrados[0].texto));
        // The row held, named: table and key.
        QVERIFY2(mostrados[0].texto.contains("El registro de PRE_VOLUNTA (CODRECAUDACION = 20) está en uso en otro puesto"),
                 qPrintable(mostrados[0].texto));
        QCOMPARE(mostrados[0].tipo, int(mtError));
        QCOMPARE(mostrados[0].botones, int(mbOk));
        QVERIFY(!QApplication::activeModalWidget());

        // What was done before the failure is there for every workstation; the marker is not.
        QCOMPARE(ibanes(*otra), QStringLiteral("ES91,ES05,- | ES60 | ES91,ES91 |  | "));

        unidad.reset(); // the other workstation gives the row up
        mostrados.clear();
        QVERIFY(TraspasarCCC());
        QCOMPARE(mostrados.size(), 0);
        QCOMPARE(ibanes(bd.modulo()), QStringLiteral("ES91,ES05,- | ES60 | ES91,ES91 | ES05 | X"));
    }
};

PLEITORA_QTEST_MAIN(TstTraspaso)
#include "tst_traspaso.moc"
