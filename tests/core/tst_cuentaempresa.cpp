// The direct-debit account window "Cuenta perceptora de los recibos domiciliados", offscreen over
// a real database: the row opens in edit, the digits-only boxes, the "ccc" and "Swift/Bic" boxes
// following the row, the six required boxes in their order, the zeros filled on the left, the IBAN
// check of an office in Spain (and none elsewhere), the IBAN calculator's result replacing the
// account, a write another workstation sees at once, and a close that throws the edit away.
// 2100 0418 45 0200051332 is a whole Spanish account with IBAN prefix ES91.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/data/dm.h"
#include "core/iban/frmcalculoiban.h"
#include "core/settings/ajustes.h"
#include "core/settings/frmcuentaempresa.h"
#include "core/state/globales.h"
#include "core/util/bancos.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kIbanIncorrecto = QStringLiteral("El número de cuenta IBAN no es correcto");
const QString kNoEspanol = QStringLiteral("IBAN no español , no se verificará dicha cuenta");

QLineEdit* caja(QWidget* w, const char* nombre)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(nombre));
    if (!e) qFatal("falta la caja %s", nombre);
    return e;
}

void escribir(QLineEdit* e, const QString& texto)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
}

void pulsar(QWidget* w, const char* boton)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(boton));
    if (!b) qFatal("falta el botón %s", boton);
    b->click();
}

// The six boxes in the order "&Aceptar" checks them, with their messages.
struct Obligatorio {
    const char* caja;
    const char* mensaje;
};
const Obligatorio kObligatorios[] = {
    {"edIban", "Debe rellenar el código iban"},
    {"edBanco", "Debe rellenar el banco"},
    {"edSucursal", "Debe rellenar la sucursal bancria"},
    {"edDC", "El dígito de control no es correcto"},
    {"edCuenta", "Debe rellenar el número de cuenta"},
    {"edSufijo", "Debe rellenar el sufijo, por defecto es 001"},
};

// Types a whole account into the window.
void escribirCuenta(QWidget* w, const QString& iban, const QString& banco, const QString& sucursal, const QString& dc,
                    const QString& cuenta, const QString& sufijo)
{
    const QString valores[] = {iban, banco, sucursal, dc, cuenta, sufijo};
    for (int i = 0; i < 6; ++i) escribir(caja(w, kObligatorios[i].caja), valores[i]);
}

} // namespace

class TstCuentaEmpresa : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    std::unique_ptr<TfrmCuentaEmpresa> m_w;

    TfrmCuentaEmpresa* abrir()
    {
        m_w = std::make_unique<TfrmCuentaEmpresa>();
        m_w->abrir();
        m_w->show();
        return m_w.get();
    }
    // The account columns as another workstation reads them.
    QStringList enOtra()
    {
        auto otra = m_bd->segundaConexion();
        const QVariantMap f = otra->primeraFila(QStringLiteral("SELECT IBAN, BANCO, SUCURSAL, DC, CUENTA, SUFIJO FROM EMPRESA"));
        QStringList r;
        for (const char* c : {"IBAN", "BANCO", "SUCURSAL", "DC", "CUENTA", "SUFIJO"}) r << f.value(c).toString();
        return r;
    }
    const QStringList kGuardada{"ES91", "2100", "0418", "45", "0200051332", "001"};

private slots:
    void init()
    {
        m_bd = std::make_unique<prueba::BaseDatosPrueba>();
        dm->ejecutar(QStringLiteral("INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SWIFT) VALUES ('2100', 'CAIXABANK', 'CAIXESBBXXX')"));
        dm->ejecutar(QStringLiteral("INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SWIFT) VALUES ('0182', 'BBVA', 'BBVAESMMXXX')"));
        dm->ejecutar(QStringLiteral("UPDATE EMPRESA SET IBAN = 'ES91', BANCO = '2100', SUCURSAL = '0418', DC = '45', "
                                    "CUENTA = '0200051332', SUFIJO = '001', NOMBRE = 'DESPACHO', M_HOST = 'smtp.despacho.es'"));
    }
    void cleanup()
    {
        m_w.reset();
        region.Pais = QStringLiteral("España");
        m_bd.reset();
    }

    void abreEnEdicionYCajasDeLaFila()
    {
        TfrmCuentaEmpresa* w = abrir();
        QCOMPARE(w->windowTitle(), QStringLiteral("Cuenta perceptora de los recibos domiciliados"));
        QVERIFY(w->qryDatos->editando());
        QCOMPARE(caja(w, "edIban")->text(), QStringLiteral("ES91"));
        QCOMPARE(caja(w, "edSufijo")->text(), QStringLiteral("001"));
        QCOMPARE(caja(w, "edCCC")->text(), QStringLiteral("2100-0418-45-0200051332"));
        QCOMPARE(caja(w, "edSwift")->text(), QStringLiteral("CAIXESBBXXX"));
        QVERIFY(caja(w, "edCCC")->isReadOnly());
        QVERIFY(caja(w, "edSwift")->isReadOnly());
        QCOMPARE(w->findChild<QPushButton*>("bCalcularIban")->text(),
                 QStringLiteral("Calcular el IBAN a partir de un número de cuenta"));

        // Bank, branch, control digits and account take digits only.
        escribir(caja(w, "edBanco"), QStringLiteral("0a1-8 2"));
        QCOMPARE(caja(w, "edBanco")->text(), QStringLiteral("0182"));
        QCOMPARE(caja(w, "edCCC")->text(), QStringLiteral("0182-0418-45-0200051332"));
        QCOMPARE(caja(w, "edSwift")->text(), QStringLiteral("BBVAESMMXXX"));
        escribir(caja(w, "edCuenta"), QStringLiteral("12.3x"));
        QCOMPARE(caja(w, "edCuenta")->text(), QStringLiteral("123"));
        QCOMPARE(caja(w, "edCCC")->text(), QStringLiteral("0182-0418-45-123"));
        escribir(caja(w, "edBanco"), QStringLiteral("9999"));
        QCOMPARE(caja(w, "edSwift")->text(), QString()); // a bank not in the table
        // The prefix is written in capitals.
        escribir(caja(w, "edIban"), QStringLiteral("es9"));
        QCOMPARE(w->qryDatos->valor("IBAN").toString(), QStringLiteral("ES9"));
    }

    // Each case empties one box and every box after it: the message is that box's, so the checks
    // run in their order and before the IBAN check; the suffix is never filled in for the user.
    void obligatoriosEnOrden_data()
    {
        QTest::addColumn<int>("desde");
        for (int i = 0; i < 6; ++i) QTest::newRow(kObligatorios[i].caja) << i;
    }
    void obligatoriosEnOrden()
    {
        QFETCH(int, desde);
        TfrmCuentaEmpresa* w = abrir();
        for (int i = desde; i < 6; ++i) escribir(caja(w, kObligatorios[i].caja), QString());
        prueba::Respuestas r({mrOk});
        pulsar(w, "bAceptar");
        QCOMPARE(r.textos(), QStringList{QString::fromUtf8(kObligatorios[desde].mensaje)});
        QCOMPARE(r.ultimo().tipo, int(mtError));
        QCOMPARE(r.ultimo().botones, int(mbOk));
        QCOMPARE(w->focusWidget(), caja(w, kObligatorios[desde].caja));
        QCOMPARE(caja(w, kObligatorios[desde].caja)->text(), QString());
        QVERIFY(w->isVisible());
        QVERIFY(w->qryDatos->editando());
        QCOMPARE(enOtra(), kGuardada);
    }

    // Through the show procedure: numbers typed short are stored filled with zeros on the left,
    // the IBAN is checked over the filled account, and another workstation sees the account as
    // soon as the window closes.
    void rellenaConCerosYQuedaGrabada()
    {
        const QString prefijo = prefijoIBAN(QStringLiteral("0182"), QStringLiteral("0001"), QStringLiteral("05"),
                                            QStringLiteral("0000000123"));
        QCOMPARE(prefijo.size(), 4);
        bool visto = false;
        QStringList mensajes;
        prueba::alAparecer<TfrmCuentaEmpresa>(
            [&](TfrmCuentaEmpresa* w) {
                escribirCuenta(w, prefijo, "182", "1", "5", "123", "7");
                prueba::Respuestas r;
                pulsar(w, "bAceptar");
                mensajes = r.textos();
                if (w->isVisible()) w->reject();
            },
            &visto);
        QVERIFY(MostrarCuentaEmpresa());
        QVERIFY(visto);
        QCOMPARE(mensajes, QStringList());
        QCOMPARE(enOtra(), (QStringList{prefijo, "0182", "0001", "05", "0000000123", "007"}));
        // Only the account columns were written.
        auto otra = m_bd->segundaConexion();
        QCOMPARE(otra->escalar("SELECT M_HOST FROM EMPRESA").toString(), QStringLiteral("smtp.despacho.es"));
        QCOMPARE(otra->escalar("SELECT NOMBRE FROM EMPRESA").toString(), QStringLiteral("DESPACHO"));
    }

    void compruebaIban_data()
    {
        QTest::addColumn<QString>("pais");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("aceptada");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QString>("guardado");
        const QString es = QStringLiteral("España");
        QTest::newRow("correcto") << es << QStringLiteral("ES91") << true << QStringList() << QStringLiteral("ES91");
        QTest::newRow("en minúsculas") << es << QStringLiteral("es91") << true << QStringList() << QStringLiteral("ES91");
        QTest::newRow("dígitos erróneos") << es << QStringLiteral("ES90") << false << QStringList{kIbanIncorrecto} << QStringLiteral("");
        // Filled with zeros it would be "00ES", a prefix of no country that used to pass as foreign.
        QTest::newRow("solo el país") << es << QStringLiteral("ES") << false << QStringList{kIbanIncorrecto} << QStringLiteral("");
        QTest::newRow("extranjero") << es << QStringLiteral("FR76") << true << QStringList{kNoEspanol} << QStringLiteral("FR76");
        QTest::newRow("caja") << es << QStringLiteral("CAJA") << true << QStringList() << QStringLiteral("CAJA");
        QTest::newRow("fuera de España, cualquiera") << QStringLiteral("Portugal") << QStringLiteral("X1") << true << QStringList() << QStringLiteral("X1");
        QTest::newRow("fuera de España, erróneo") << QStringLiteral("Portugal") << QStringLiteral("ES00") << true << QStringList() << QStringLiteral("ES00");
    }
    void compruebaIban()
    {
        QFETCH(QString, pais);
        QFETCH(QString, iban);
        QFETCH(bool, aceptada);
        QFETCH(QStringList, mensajes);
        QFETCH(QString, guardado);
        region.Pais = pais;
        TfrmCuentaEmpresa* w = abrir();
        escribirCuenta(w, iban, "2100", "0418", "45", "0200051332", "001");
        prueba::Respuestas r;
        for (int i = 0; i < mensajes.size(); ++i) r << mrOk;
        pulsar(w, "bAceptar");
        QCOMPARE(r.textos(), mensajes);
        QCOMPARE(w->result() == QDialog::Accepted, aceptada);
        QCOMPARE(w->isVisible(), !aceptada);
        if (aceptada) {
            QStringList esperada = kGuardada;
            esperada[0] = guardado;
            QCOMPARE(enOtra(), esperada);
        } else {
            QCOMPARE(r.ultimo().tipo, int(mtError));
            QCOMPARE(w->focusWidget(), caja(w, "edIban"));
            QVERIFY(w->qryDatos->editando());
            QCOMPARE(enOtra(), kGuardada);
        }
    }

    void calcularIbanReemplazaLaCuenta()
    {
        dm->ejecutar(QStringLiteral("UPDATE EMPRESA SET IBAN = 'ES00', BANCO = '0182', SUCURSAL = '0001', DC = '05', "
                                    "CUENTA = '0000000123'"));
        TfrmCuentaEmpresa* w = abrir();

        // Cancelled: the row stays as it was.
        prueba::alAparecer<TfrmCalculoIban>([](TfrmCalculoIban* d) { d->reject(); });
        pulsar(w, "bCalcularIban");
        QCOMPARE(caja(w, "edBanco")->text(), QStringLiteral("0182"));

        bool visto = false;
        prueba::alAparecer<TfrmCalculoIban>(
            [](TfrmCalculoIban* d) {
                escribir(caja(d, "edBanco"), "2100");
                escribir(caja(d, "edSucursal"), "418");
                escribir(caja(d, "eddc"), "45");
                escribir(caja(d, "edcuenta"), "200051332");
                pulsar(d, "bCalcular");
            },
            &visto);
        pulsar(w, "bCalcularIban");
        QVERIFY(visto);
        QCOMPARE(caja(w, "edIban")->text(), QStringLiteral("ES91"));
        QCOMPARE(caja(w, "edBanco")->text(), QStringLiteral("2100"));
        QCOMPARE(caja(w, "edSucursal")->text(), QStringLiteral("0418"));
        QCOMPARE(caja(w, "edDC")->text(), QStringLiteral("45"));
        QCOMPARE(caja(w, "edCuenta")->text(), QStringLiteral("0200051332"));
        QCOMPARE(caja(w, "edCCC")->text(), QStringLiteral("2100-0418-45-0200051332"));
        QCOMPARE(caja(w, "edSwift")->text(), QStringLiteral("CAIXESBBXXX"));

        pulsar(w, "bAceptar");
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(enOtra(), kGuardada);
    }

    void cerrarSinAceptarDescarta()
    {
        TfrmCuentaEmpresa* w = abrir();
        escribirCuenta(w, "ES00", "182", "1", "5", "123", "9");
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->qryDatos->editando());
        QVERIFY(!w->qryDatos->hayCambiosPendientes());
        // Neither this workstation's transaction nor another one has any of it.
        QCOMPARE(dm->escalar("SELECT BANCO FROM EMPRESA").toString(), QStringLiteral("2100"));
        QCOMPARE(enOtra(), kGuardada);

        // The show procedure says nothing was written when the window is closed with Esc.
        prueba::alAparecer<TfrmCuentaEmpresa>([](TfrmCuentaEmpresa* f) {
            escribir(caja(f, "edSufijo"), "5");
            QTest::keyClick(f, Qt::Key_Escape);
        });
        QVERIFY(!MostrarCuentaEmpresa());
        QCOMPARE(enOtra(), kGuardada);
    }
};

PLEITORA_QTEST_MAIN(TstCuentaEmpresa)
#include "tst_cuentaempresa.moc"
