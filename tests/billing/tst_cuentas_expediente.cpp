// The entries window of a case file and its modify dialog, offscreen over a real database: the
// kind choice, adding entries and the footer, the checks of "&Alta" and "&Modificar", an entry
// invoiced at another workstation, the import question, who may invoice, and an empty case file.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "filas_facturacion.h"

#include "billing/conceptos.h"
#include "billing/cuentasexpediente.h"
#include "billing/facturar.h"
#include "billing/modificaapunte.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/util/formato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

const int kAno = QDate::currentDate().year();
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual?");

template <class T = QWidget>
T* hijo(QWidget* w, const char* nombre)
{
    T* h = w->findChild<T*>(QString::fromLatin1(nombre));
    if (!h) prueba::informarFallo(QStringLiteral("no existe el control %1").arg(QString::fromLatin1(nombre)));
    return h;
}

void elegirTipo(TfrmCuentas* w, const QString& tipo)
{
    auto* c = hijo<QComboBox>(w, "cbTipo");
    const int i = c->findText(tipo);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Fills the editor as the user does and presses "&Alta".
void alta(TfrmCuentas* w, const QString& tipo, const QString& descripcion, const char* importe)
{
    elegirTipo(w, tipo);
    auto* d = hijo<QLineEdit>(w, "edDescripcion");
    d->setFocus();
    QTest::keyClicks(d, descripcion);
    hijo<EditorImporte>(w, "edImporte")->setImporte(Currency::deTexto(QString::fromLatin1(importe)));
    hijo<QPushButton>(w, "btnAlta")->click();
}

Currency columna(Consulta* q, int fila, const char* campo) { return Currency::deDouble(q->valorEn(fila, campo).toDouble()); }

} // namespace

class TstCuentasExpediente : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    int m_expediente = 0;

    // Opens the entries window of the case file; `accion` gets it, and the window is closed after.
    void enVentana(const std::function<void(TfrmCuentas*)>& accion, int expediente = 0)
    {
        bool visto = false;
        prueba::alAparecer<TfrmCuentas>(
            [&](TfrmCuentas* w) {
                accion(w);
                if (w->isVisible()) w->reject();
            },
            &visto);
        MostrarCuentasExpediente(expediente ? expediente : m_expediente, QStringLiteral("7"), QString::number(kAno));
        QVERIFY(visto);
    }

private slots:
    void init()
    {
        m_bd = std::make_unique<prueba::BaseDatosPrueba>();
        aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));
        datos::planContable();
        const int cliente = datos::cliente(QStringLiteral("GARCÍA LÓPEZ, ANA"), QStringLiteral("430-0000001"),
                                           QStringLiteral("561-0000001"));
        m_expediente = datos::expediente(kAno, 7, {cliente});
        TfrmCuentas::generaFactura = nullptr;
    }
    void cleanup()
    {
        TfrmCuentas::generaFactura = GeneraFactura;
        m_bd.reset();
    }

    // Choosing a kind: provisions and outlays show the accounts group with the office's counter-
    // account and the client's provision account, and limit the description to 50 characters.
    void eleccionDeTipo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("cuentas");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("provisión") << "PROVISION" << true << "Cuenta Provisión";
        QTest::newRow("suplido") << "SUPLIDO" << true << "Cuenta Suplido";
        QTest::newRow("honorarios") << "HONORARIOS" << false << "";
        QTest::newRow("gasto") << "GASTO" << false << "";
        QTest::newRow("varios") << "VARIOS" << false << "";
    }
    void eleccionDeTipo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, cuentas);
        QFETCH(QString, rotulo);
        enVentana([&](TfrmCuentas* w) {
            QCOMPARE(hijo<QLabel>(w, "lblTitulo")->text(), QString("CUENTAS DEL EXPEDIENTE: 7/%1").arg(kAno));
            QCOMPARE(hijo<QComboBox>(w, "cbTipo")->currentIndex(), -1);
            QVERIFY(hijo<QGroupBox>(w, "gbCuentas")->isHidden());
            hijo<QLineEdit>(w, "edDescripcion")->setText("lo de antes");
            elegirTipo(w, tipo);
            QCOMPARE(hijo<QLineEdit>(w, "edDescripcion")->text(), QString());
            QCOMPARE(!hijo<QGroupBox>(w, "gbCuentas")->isHidden(), cuentas);
            QCOMPARE(hijo<QLineEdit>(w, "edDescripcion")->maxLength(), cuentas ? 50 : 1000);
            if (cuentas) {
                QCOMPARE(hijo<QLabel>(w, "lblCuentaProvision")->text(), rotulo);
                QCOMPARE(hijo<EditorCuenta>(w, "edContrapartida")->text(), QString("570-0000001"));
                QCOMPARE(hijo<EditorCuenta>(w, "edCuentaProvision")->text(), QString("561-0000001"));
            }
            // A key typed in the description ticks "Facturar".
            hijo<QCheckBox>(w, "chkFacturar")->setChecked(false);
            QTest::keyClicks(hijo<QLineEdit>(w, "edDescripcion"), "a");
            QVERIFY(hijo<QCheckBox>(w, "chkFacturar")->isChecked());
        });
    }

    // A provision of 100 and a fee of 100 show 100/0 and 0/100, the footer counts and sums them,
    // and another workstation sees both rows at once.
    void altaDeConceptos()
    {
        prueba::Respuestas r;
        enVentana([&](TfrmCuentas* w) {
            alta(w, "PROVISION", "Provision de fondos", "100");
            alta(w, "HONORARIOS", "Escrito de demanda", "100");
            Consulta* q = w->qryCuentas;
            q->leerTodo();
            QCOMPARE(q->filasLeidas(), 2);
            QCOMPARE(columna(q, 0, "ENTRADA"), Currency::deUnidades(100));
            QCOMPARE(columna(q, 0, "SALIDA"), Currency());
            QCOMPARE(columna(q, 1, "ENTRADA"), Currency());
            QCOMPARE(columna(q, 1, "SALIDA"), Currency::deUnidades(100));
            QCOMPARE(q->valorEn(0, "CONTRAPARTIDA").toString(), QString("570-0000001"));
            QCOMPARE(q->valorEn(1, "CONTRAPARTIDA").toString(), QString());
            QCOMPARE(q->valorEn(1, "FACTURADO").toString(), QString("N"));
            // The description and the amount are cleared; the kind stays.
            QCOMPARE(hijo<QLineEdit>(w, "edDescripcion")->text(), QString());
            QCOMPARE(hijo<EditorImporte>(w, "edImporte")->importe(), Currency());
            QCOMPARE(hijo<QComboBox>(w, "cbTipo")->currentText(), QString("HONORARIOS"));
            w->grCuentas()->actualizarPie();
            QCOMPARE(w->grCuentas()->textoPie(0), QString("2"));
            QCOMPARE(w->grCuentas()->textoPie(3), formatearImporte(Currency::deUnidades(100)));
            QCOMPARE(w->grCuentas()->textoPie(4), formatearImporte(Currency::deUnidades(100)));

            auto otra = m_bd->segundaConexion();
            QCOMPARE(otra->escalar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E", {{"E", m_expediente}})
                         .toInt(),
                     2);
            otra->desconectar();
        });
        QVERIFY(r.textos().isEmpty());
    }

    // What "&Alta" refuses, with its message and the focus where the user must type.
    void comprobacionesDeAlta()
    {
        prueba::Respuestas r({mrOk, mrOk});
        enVentana([&](TfrmCuentas* w) {
            elegirTipo(w, "SUPLIDO");
            hijo<QPushButton>(w, "btnAlta")->click();
            QCOMPARE(r.ultimo().texto, conceptos::kDebeDescripcion);
            QCOMPARE(w->focusWidget(), hijo<QLineEdit>(w, "edDescripcion"));
            QTest::keyClicks(hijo<QLineEdit>(w, "edDescripcion"), "Tasa");
            hijo<EditorCuenta>(w, "edCuentaProvision")->setCuenta(QString());
            hijo<QPushButton>(w, "btnAlta")->click();
            QCOMPARE(r.ultimo().texto, conceptos::kDebeDatosContables);
            QCOMPARE(hijo<EditorCuenta>(w, "edCuentaProvision")->text(), QString("-"));
            QCOMPARE(w->focusWidget(), hijo<EditorCuenta>(w, "edCuentaProvision"));
            QCOMPARE(w->qryCuentas->totalFilas(), 0);
        });
    }

    // The modify dialog: refuses an amount of 0 and an empty account while the group shows, then
    // writes the change with "Una sola vez"; an invoiced entry is not opened.
    void modificar()
    {
        const int provision = datos::concepto(m_expediente, "PROVISION", "100", QDate::currentDate(), "570-0000001",
                                              "561-0000001", "Provisión");
        const int facturado = datos::concepto(m_expediente, "HONORARIOS", "50", QDate::currentDate().addDays(1));
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE ESPEDIENTES_CUENTAS SET FACTURADO = 'S' WHERE CODIGO = :C", {{"C", facturado}});
            u.confirmar();
        }
        prueba::Respuestas r({mrOk, mrOk, mrOk});
        enVentana([&](TfrmCuentas* w) {
            QVERIFY(w->qryCuentas->localizar("CODIGO", provision));
            bool visto = false;
            prueba::alAparecer<TfrmModificaApunte>(
                [&](TfrmModificaApunte* d) {
                    QVERIFY(!hijo<QComboBox>(d, "cbTipo")->isEnabled());
                    QVERIFY(hijo<QComboBox>(d, "edFacturar_Veces")->isHidden());
                    QCOMPARE(hijo<EditorImporte>(d, "edImporte")->importe(), Currency::deUnidades(100));
                    hijo<EditorImporte>(d, "edImporte")->setImporte(Currency());
                    d->btnModificarClick();
                    QCOMPARE(r.ultimo().texto, conceptos::kDebeImporte);
                    hijo<EditorImporte>(d, "edImporte")->setImporte(Currency::deTexto("120.5"));
                    hijo<EditorCuenta>(d, "edContrapartida")->setCuenta(QString());
                    d->btnModificarClick();
                    QCOMPARE(r.ultimo().texto, conceptos::kDebeDatosContables);
                    hijo<EditorCuenta>(d, "edContrapartida")->setCuenta("572-0000001");
                    d->btnModificarClick();
                    QVERIFY(!d->isVisible());
                },
                &visto);
            w->btnModificarClick();
            QVERIFY(visto);
            QCOMPARE(w->qryCuentas->valor("CODIGO").toInt(), provision);
            QCOMPARE(columna(w->qryCuentas, w->qryCuentas->filaActual(), "ENTRADA"), Currency::deTexto("120.5"));

            QVERIFY(w->qryCuentas->localizar("CODIGO", facturado));
            w->btnModificarClick();
            QCOMPARE(r.ultimo().texto, conceptos::kNoModificarFacturado);
        });
        const QVariantMap f = dm->primeraFila("SELECT * FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", provision}});
        QCOMPARE(f.value("FACTURAR_VECES").toString(), QString("Una sola vez"));
        QCOMPARE(f.value("CONTRAPARTIDA").toString(), QString("572-0000001"));
        QCOMPARE(datos::lineas("L.CODEXPE_CUENTA = :C", {{"C", provision}}).value(0).value("CUENTA_DEBE").toString(),
                 QString("572-0000001"));
    }

    // An entry invoiced at another workstation after the list was read: the delete is refused by
    // the database, the user is told and the list shows the entry invoiced.
    void borrarFacturadoEnOtroPuesto()
    {
        const int codigo = datos::concepto(m_expediente, "HONORARIOS", "100", QDate::currentDate());
        prueba::Respuestas r({mrSi, mrOk});
        enVentana([&](TfrmCuentas* w) {
            QCOMPARE(w->qryCuentas->valor("FACTURADO").toString(), QString("N"));
            auto otra = m_bd->segundaConexion();
            {
                UnidadTrabajo u(*otra);
                otra->ejecutar("UPDATE ESPEDIENTES_CUENTAS SET FACTURADO = 'S' WHERE CODIGO = :C", {{"C", codigo}});
                u.confirmar();
            }
            otra->desconectar();
            hijo<QPushButton>(w, "btnBorrar")->click();
            QCOMPARE(r.textos(), (QStringList{kBorrar, conceptos::kCambiadoEnOtroPuesto}));
            QCOMPARE(w->qryCuentas->valor("FACTURADO").toString(), QString("S"));
            // Now the list knows: the refusal comes before the question.
            r << mrOk;
            hijo<QPushButton>(w, "btnBorrar")->click();
            QCOMPARE(r.ultimo().texto, conceptos::kNoEliminarFacturado);
        });
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS").toInt(), 1);
    }

    // Invoicing needs the user's flag 'N' and a pending entry; then the invoice dialog opens on the
    // case file in the mode of the button.
    void facturar_data()
    {
        QTest::addColumn<QString>("ocultar");
        QTest::addColumn<bool>("pendiente");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QString>("llamada");
        QTest::newRow("sin privilegio") << "S" << true << QStringList{"No tiene privilegios de acceso para acceder a esta zona"}
                                        << "";
        QTest::newRow("sin marcar") << "" << true << QStringList{"No tiene privilegios de acceso para acceder a esta zona"} << "";
        QTest::newRow("nada pendiente") << "N" << false << QStringList{"No existen conceptos pendientes de facturar"} << "";
        QTest::newRow("pendiente") << "N" << true << QStringList{} << "proforma";
    }
    void facturar()
    {
        QFETCH(QString, ocultar);
        QFETCH(bool, pendiente);
        QFETCH(QStringList, mensajes);
        QFETCH(QString, llamada);
        datos::concepto(m_expediente, "HONORARIOS", "100", QDate::currentDate(), {}, {}, "Honorarios", pendiente ? "S" : "N");
        QString hecha;
        TfrmCuentas::generaFactura = [&](int expediente, bool proforma) {
            hecha = expediente == m_expediente ? (proforma ? "proforma" : "factura") : "otro";
        };
        personal.ocultarHacerFacturas = ocultar;
        prueba::Respuestas r;
        for (int i = 0; i < mensajes.size(); ++i) r << mrOk;
        enVentana([&](TfrmCuentas* w) {
            QVERIFY(hijo<QPushButton>(w, "btnProforma")->isEnabled());
            hijo<QPushButton>(w, "btnProforma")->click();
        });
        personal.ocultarHacerFacturas = "N";
        QCOMPARE(r.textos(), mensajes);
        QCOMPARE(hecha, llamada);
    }

    // An empty case file: nothing listed, a footer of 0 rows, and the delete, modify and invoice
    // buttons do nothing and say nothing. Without the invoice dialog its two buttons are disabled.
    void expedienteVacio()
    {
        TfrmCuentas::generaFactura = [](int, bool) { QFAIL("no debe abrirse"); };
        prueba::Respuestas r;
        enVentana([&](TfrmCuentas* w) {
            QCOMPARE(w->qryCuentas->totalFilas(), 0);
            w->grCuentas()->actualizarPie();
            QCOMPARE(w->grCuentas()->textoPie(0), QString("0"));
            for (const char* b : {"btnBorrar", "btnModificar", "btnFactura", "btnProforma"}) hijo<QPushButton>(w, b)->click();
        });
        QVERIFY(r.textos().isEmpty());
        TfrmCuentas::generaFactura = nullptr;
        enVentana([&](TfrmCuentas* w) {
            QVERIFY(!hijo<QPushButton>(w, "btnFactura")->isEnabled());
            QVERIFY(!hijo<QPushButton>(w, "btnProforma")->isEnabled());
        });
    }

    // The import asks first; "No" imports nothing, "Si" lists the new fee entries.
    void importar()
    {
        {
            UnidadTrabajo u;
            dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, PRECIO, FACTURAR, IMPORTADA) "
                         "VALUES (1, :E, 'Demanda', 300, 'S', 'N')",
                         {{"E", m_expediente}});
            u.confirmar();
        }
        prueba::Respuestas r({mrNo, mrSi});
        enVentana([&](TfrmCuentas* w) {
            hijo<QPushButton>(w, "btnImportar")->click();
            QCOMPARE(w->qryCuentas->totalFilas(), 0);
            hijo<QPushButton>(w, "btnImportar")->click();
            QCOMPARE(w->qryCuentas->totalFilas(), 1);
            QCOMPARE(w->qryCuentas->valor("TIPO").toString().trimmed(), QString("HONORARIOS"));
        });
        QCOMPARE(r.textos(), (QStringList{"¿Está seguro de importar las actuaciones?", "¿Está seguro de importar las actuaciones?"}));
    }
};

PLEITORA_QTEST_MAIN(TstCuentasExpediente)
#include "tst_cuentas_expediente.moc"
