// The program's registration ties the subsystems together: the case file opens a linked party's
// window, the party window opens the case file again, and the search dialogs offer their quick
// add, each only through the registries the program fills at start-up.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "accounting/asientospredefinidos.h"
#include "accounting/diario.h"
#include "app/servicios.h"
#include "billing/cuentasexpediente.h"
#include "casefiles/expedientes.h"
#include "casefiles/expedientesabiertos.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/servicios/serviciospartes.h"
#include "core/ui/ventanas.h"
#include "directories/busquedas.h"
#include "directories/frmpartes.h"
#include "directories/partesdescripcion.h"
#include "directories/tbuscar.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Fixture sharing one shown main window and its MDI area across every test, while init gives each
// test empty service registries, empty guided-posting slots 1 to 8 and a new test database; so
// each test that needs the cross-subsystem links must call RegistrarServicios itself.
class TstServicios : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    // Owns m_area once it is set as central widget, so deleting it in cleanupTestCase frees both.
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1200, 800);
        m_principal->show();
        // Registers m_area as the MDI area whose subWindowList the tests inspect after opening
        // windows.
        setAreaMdi(m_area);
    }
    void cleanupTestCase()
    {
        // Cleared before the window is deleted, so the registration does not point at a freed
        // area.
        setAreaMdi(nullptr);
        delete m_principal;
    }
    void init()
    {
        // Each registry reset to its default value, so registroLlenaLosServicios sees every member
        // empty before registration and no test inherits another's registrations.
        serviciosExpediente() = ServiciosExpediente{};
        serviciosPartes() = ServiciosPartes{};
        serviciosFacturas() = ServiciosFacturas{};
        // A null handler for keys 1 to 8 empties the journal's guided-posting slots;
        // registroLlenaLosServicios checks slot 1 is empty before registering.
        for (int n = 1; n <= 8; ++n) RegistrarAsientoPredefinido(n, nullptr);
        m_bd = std::make_unique<prueba::BaseDatosPrueba>();
    }
    void cleanup()
    {
        // Windows left open by a test are deleted, so the next test's VentanaAbierta cannot find a
        // stale one, and they go before the database they read from.
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        m_bd.reset();
    }

    // Before registration the cross-subsystem services are empty; after it, every one the built
    // subsystems offer is there.
    void registroLlenaLosServicios()
    {
        QVERIFY(!serviciosExpediente().AbrirParte);
        QVERIFY(!serviciosPartes().AbrirExpediente);
        QVERIFY(!HayAsientoPredefinido(1));
        RegistrarServicios();
        // The journal window's eight guided-posting keys.
        for (int n = 1; n <= 8; ++n) QVERIFY2(HayAsientoPredefinido(n), qPrintable(QString::number(n)));
        const ServiciosExpediente& e = serviciosExpediente();
        QVERIFY(e.AbrirParte);
        QVERIFY(e.MailDeExpediente);
        QVERIFY(e.AbrirMailGuardado);
        QVERIFY(e.BuscaPlantilla);
        QVERIFY(e.ejecutarInformePorNombre);
        QVERIFY(e.EscanearAFichero);
        QVERIFY(e.PideNombreFichero);
        QVERIFY(e.MostrarCuentasExpediente);
        QVERIFY(serviciosFacturas().TraspasarProforma);
        QVERIFY(serviciosFacturas().EliminarProforma);
        const ServiciosPartes& p = serviciosPartes();
        QVERIFY(p.AbrirExpediente);
        QVERIFY(p.PreguntaUsaOutlook);
        QVERIFY(p.MailADestinatario);
        QVERIFY(p.BuscaPlantilla);
        QVERIFY(p.ejecutarInformePorNombre);
        // The quick-add creator the search dialog relies on; recorridoPorElRegistro checks the
        // dialog's add button is enabled.
        QVERIFY(creadorAlta(TipoBusqueda::ClienteContrario));
    }

    // Case file -> linked party's window -> the case file again, and a search dialog with its
    // quick add, all through the registries.
    void recorridoPorElRegistro()
    {
        RegistrarServicios();
        // The party has the fixed code 5 that AbrirParte and the search result are checked
        // against; the case file takes its code from the generator.
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (5, 'CONTRARIO SA')");
        const int exp = dm->nuevoCodigo("CODEXPEDIENTE");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS, FECHAALTA) "
                     "VALUES (:C, 7, 2024, 'N', 'N', :F)",
                     {{"C", exp}, {"F", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
        // Links party 5 to the case file as an opposing party.
        dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, 5)", {{"E", exp}});
        prueba::Respuestas r;

        AbrirExpediente(exp);
        auto* e = VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
        QVERIFY(e);
        QCOMPARE(e->qryDatos->valor("CODIGO").toInt(), exp);

        // Called only through the registry, never directly, so this proves registration wired the
        // party window in.
        serviciosExpediente().AbrirParte(TipoBusqueda::ClienteContrario, 5);
        auto* parte = VentanaAbierta<TfrmPartes>(descripcionParte(TipoParte::ClienteContrario).objeto);
        QVERIFY(parte);
        QCOMPARE(parte->qryDatos->valor("CODIGO").toInt(), 5);

        // The case file window closed, the party window opens it again on the same case file.
        delete m_area->subWindowList().first();
        // Waits until no case file window can be found, so the following lookup can only see the
        // reopened one.
        QTRY_VERIFY(!VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos")));
        serviciosPartes().AbrirExpediente(exp);
        e = VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
        QVERIFY(e);
        QCOMPARE(e->qryDatos->valor("CODIGO").toInt(), exp);

        bool altaActiva = false;
        bool vista = false;
        // The handler runs when the search dialog appears: typing "contrario" fills its result
        // list with the one party inserted above and Return accepts that row; vista records that
        // the dialog showed at all.
        prueba::alAparecer<TTfrmBuscar>(
            [&](TTfrmBuscar* b) {
                altaActiva = b->FlaTcxButton4()->isEnabled();
                QTest::keyClicks(b->edBuscar(), QStringLiteral("contrario"));
                QTRY_VERIFY(!b->qrybuscar()->vacia());
                QTest::keyClick(b->edBuscar(), Qt::Key_Return);
            },
            &vista);
        QString campo = QStringLiteral("CODIGO");
        bool acepta = false;
        // campo goes in as the field name and comes back as the chosen value: here "CODIGO"
        // becomes "5", with acepta set true.
        BuscaClienteContrario(campo, acepta);
        QVERIFY(vista);
        QVERIFY(altaActiva);
        QVERIFY(acepta);
        QCOMPARE(campo, QStringLiteral("5"));
    }

    // The case file's "Facturación" opens the billable entries of that case file.
    void facturacionAbreLasCuentas()
    {
        RegistrarServicios();
        // The principal client makes the billing button usable; the case file's NUMERO 12 and ANO
        // 2024 give the expected title "12/2024".
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (3, 'GARCÍA LÓPEZ, ANA', 'N')");
        const int exp = dm->nuevoCodigo("CODEXPEDIENTE");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS) VALUES (:C, 12, 2024, 'N', 'N')",
                     {{"C", exp}});
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (:E, 3, 'S')", {{"E", exp}});
        prueba::Respuestas r;
        AbrirExpediente(exp);
        auto* e = VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
        QVERIFY(e);
        QVERIFY(e->boton(QStringLiteral("btnFactura"))->isEnabled());
        int expediente = 0;
        QString titulo;
        bool vista = false;
        prueba::alAparecer<TfrmCuentas>(
            [&](TfrmCuentas* w) {
                expediente = w->codExpediente();
                titulo = w->findChild<QLabel*>(QStringLiteral("lblTitulo"))->text();
                // Rejecting closes the dialog so trigger returns and the checks can run.
                w->reject();
            },
            &vista);
        e->boton(QStringLiteral("btnFactura"))->trigger();
        QVERIFY(vista);
        QCOMPARE(expediente, exp);
        QCOMPARE(titulo, QStringLiteral("CUENTAS DEL EXPEDIENTE: 12/2024"));
    }
    // Each of the journal window's keys F1 to F8 opens its guided posting, as registered at
    // start-up; what F4 posts shows at once in the journal, which stands on the new entry.
    void teclasDelDiarioAbrenLosAsientosGuiados()
    {
        RegistrarServicios();
        for (const char* c : {"400-0000001", "572-0000001"})
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, 'CUENTA')", {{"C", c}});
        AbreDiario();
        auto* w = VentanaAbierta<TfrmDiario>(QStringLiteral("frmDiario"));
        QVERIFY(w);
        // Empty at the start, so the two rows checked at the end come only from the F4 posting.
        QCOMPARE(w->qryDatos->totalFilas(), 0);
        // One caption per key in order F1 to F8; the two invoice and the two payment windows
        // differ only by the sale/purchase choice appended from chkVenta.
        const QStringList esperado{
            QStringLiteral("frmAltaFactura2 Alta de factura venta"), QStringLiteral("frmAltaFactura2 Alta de factura compra"),
            QStringLiteral("frmPagoFactura Cobro factura de ventas venta"),
            QStringLiteral("frmPagoFactura Pago factura de compras compra"),
            QStringLiteral("frmNominas Contabilización de nóminas"), QStringLiteral("frmBienInversion Contabilizar bien de inversión"),
            QStringLiteral("frmSeguros Contabilizar seguros sociales"),
            QStringLiteral("frmdevengoseguros Contabilizar devengo seguros sociales")};
        QStringList abiertas;
        // Answers the single message the F4 posting shows; its text is checked after the loop.
        prueba::Respuestas r({mrOk});
        for (int n = 1; n <= 8; ++n) {
            QVERIFY(w->boton(QStringLiteral("btnF%1").arg(n))->isEnabled());
            // Each round gives focus back to the main window and the journal grid, since the
            // previous dialog took it, so the function key reaches the grid.
            m_principal->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_principal));
            w->grDatos()->setFocus();
            bool vista = false;
            prueba::alAparecer<GuidedPosting>(
                [&](GuidedPosting* g) {
                    QString t = g->objectName() + QLatin1Char(' ') + g->windowTitle();
                    if (auto* v = g->findChild<QRadioButton*>(QStringLiteral("chkVenta")))
                        t += v->isChecked() ? QStringLiteral(" venta") : QStringLiteral(" compra");
                    abiertas << t;
                    // F4 is the purchase-payment window: accounts 400-0000001 and 572-0000001 and
                    // a total of 80 are filled in and accepted, which posts the entry; reject then
                    // closes the window whether or not accepting did.
                    if (n == 4) {
                        g->findChild<EditorCuenta*>(QStringLiteral("edCuentaHaber"))->setCuenta(QStringLiteral("400-0000001"));
                        g->findChild<EditorCuenta*>(QStringLiteral("edCuentaBanco"))->setCuenta(QStringLiteral("572-0000001"));
                        auto* total = g->findChild<EditorImporte*>(QStringLiteral("iTotal"));
                        total->setImporte(Currency::deUnidades(80));
                        g->findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
                    }
                    g->reject();
                },
                &vista);
            // Key for the round: n = 4 gives Key_F1 + 3, which is Key_F4.
            QTest::keyClick(w->grDatos(), Qt::Key(Qt::Key_F1 + n - 1));
            QVERIFY2(vista, qPrintable(QStringLiteral("F%1").arg(n)));
        }
        QCOMPARE(abiertas, esperado);
        QCOMPARE(r.textos(), QStringList({QStringLiteral("Asiento grabado correctamente")}));
        QCOMPARE(w->qryDatos->totalFilas(), 2);
        // The journal stands on the newest entry number in DIARIO, i.e. the one just posted.
        QCOMPARE(w->qryDatos->valor("ASIENTO").toInt(), dm->escalar("SELECT MAX(ASIENTO) FROM DIARIO").toInt());
        // Debits minus credits over the whole journal is zero: the posted entry balances.
        QCOMPARE(dm->escalar("SELECT SUM(IMPORTE_DEBE) - SUM(IMPORTE_HABER) FROM DIARIO").toDouble(), 0.0);
    }
};

PLEITORA_QTEST_MAIN(TstServicios)
#include "tst_servicios.moc"
