// The retainers window and its batch offscreen over a real database: a new retainer's defaults
// and its save with the checks and the months built after it, the number another workstation
// took meanwhile, the delete rules, the entries editor, the batch window with its checks, its
// report of the retainers it could not invoice and its cancel, and who may open the window.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "filas_facturacion.h"

#include "app/servicios.h"
#include "billing/cobros.h"
#include "billing/facturacioniguala.h"
#include "billing/fichaiguala.h"
#include "billing/generarfacturas.h"
#include "billing/igualas.h"
#include "billing/modificaapunte.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

// Read once when the test binary starts. Every retainer built here belongs to this year, and the
// window's defaults for a new retainer are compared against it.
const int kAno = QDate::currentDate().year();
const QDate kHoy = QDate::currentDate();
// The save question is compared as exact text, so any change to the window's wording must be
// copied here.
const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
// The trailing space is part of the compared text.
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");

// sinPermiso relies on this finding nothing after the window was refused.
TfrmFichaIguala* ventana() { return VentanaAbierta<TfrmFichaIguala>(QStringLiteral("frmIgualas")); }

template <class T = QWidget>
T* hijo(QWidget* w, const char* nombre)
{
    // A null parent yields null without a search. findChild searches recursively by default, so a
    // control inside any page or group box is found.
    T* h = w ? w->findChild<T*>(QString::fromLatin1(nombre)) : nullptr;
    // A missing control is recorded as a test failure that names it. The null is still returned to
    // the caller.
    if (!h) prueba::informarFallo(QStringLiteral("no existe el control %1").arg(QString::fromLatin1(nombre)));
    return h;
}

void pulsar(TfrmFichaIguala* w, const char* nombre)
{
    QAction* a = w->boton(QString::fromLatin1(nombre));
    // QVERIFY2 returns only from this helper. The failure is recorded with the action's name, and
    // a missing or disabled action is never triggered.
    QVERIFY2(a && a->isEnabled(), nombre);
    a->trigger();
}

// Each statement runs in its own unit of work and is confirmed at once, so it does not wait on a
// later step of the test.
void ejecutar(const QString& sql, const QVariantMap& p = {})
{
    UnidadTrabajo u;
    dm->ejecutar(sql, p);
    u.confirmar();
}

int contar(const QString& sql, const QVariantMap& p = {}) { return dm->escalar(sql, p).toInt(); }

// The months of a retainer as stored: "Mes Año F", by key.
QStringList meses(int codigo)
{
    // The rows are ordered by year and then by key, not by month name. For example, a retainer
    // from 15 November to 10 March at period 2 reads "Noviembre kAno N", "Enero kAno+1 N", "Marzo
    // kAno+1 N".
    fb::Sentencia s(dm->datos, dm->transacion, "SELECT MES, ANO, FACTURADO FROM IGUALA_MESES WHERE CODIGUALA = :C ORDER BY ANO, CODIGO");
    s.setParam("C", codigo);
    s.ejecutar();
    QStringList r;
    while (s.siguiente()) r << QStringLiteral("%1 %2 %3").arg(s.valor(0).toString(), s.valor(1).toString(), s.valor(2).toString());
    return r;
}

// The batch window driven by `accion`, shown from the retainers window's "Facturar".
void enLote(TfrmFichaIguala* w, std::function<void(TfrmGenerarFacturas*)> accion)
{
    // Set by alAparecer when the batch window shows, and checked at 383.
    bool visto = false;
    // Registered before the press so the handler is in place when the window appears.
    prueba::alAparecer<TfrmGenerarFacturas>(
        [=](TfrmGenerarFacturas* g) {
            accion(g);
            // If the action left the window shown, it is rejected so the window does not stay open
            // after the test's steps.
            if (g->isVisible()) g->reject();
        },
        &visto);
    pulsar(w, "btnFactura");
    // Without this check, a batch test whose window never opened would pass with none of its
    // checks run.
    QVERIFY(visto);
}

} // namespace

// Each test gets a fresh database in init and loses it in cleanup. The main window and its MDI
// area are built once and shared by all the tests.
class TstIgualas : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    // Handed to setAreaMdi in every init. cleanup deletes each subwindow in it, so a test never
    // finds a window left by an earlier one.
    QMdiArea* m_area = nullptr;
    // Created in init and reset at the end of cleanup, after the windows that read it are gone.
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // Key of the client created in init. Every retainer built here points at it, and its accounts
    // are the ones a saved retainer takes.
    int m_cliente = 0;

    // A stored retainer of the client, invoiced every month of this year.
    int iguala(int numero, const QString& cuentaIva = QStringLiteral("477-0000021"))
    {
        // The retainer, its months and its entry are confirmed together in this one unit.
        UnidadTrabajo u;
        const int codigo = dm->nuevoCodigo("CODIGUALA");
        // The number is taken from the caller, not computed, so tests choose it. For example,
        // iguala(1) followed by a new record makes the window propose 2.
        dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, FECHAALTA, FECHAINICIO, FECHAFIN, PERIODO, CODCLIENTE, CODSERIE, "
                     "CUENTA_HONORARIOS, CUENTA_IVA, CUENTA_IRPF, CUENTA_CLIENTE, CUENTA_PROVISION, PORCENTAJEIVA, PORCENTAJEIRPF) "
                     "VALUES (:C, :N, :A, :F1, :F1, :F2, 1, :CL, 1, '700-0000001', :IVA, '475-0000015', '430-0000001', "
                     "'561-0000001', 21, 15)",
                     {{"C", codigo}, {"N", numero}, {"A", kAno}, {"F1", QDateTime(QDate(kAno, 1, 1), QTime(0, 0))},
                      {"F2", QDateTime(QDate(kAno, 12, 31), QTime(0, 0))}, {"CL", m_cliente}, {"IVA", cuentaIva}});
        // Months run from 1 January to 31 December at period 1 and are written inside the same
        // unit as the retainer.
        igualas::GeneraMeses(*dm, codigo, QDate(kAno, 1, 1), QDate(kAno, 12, 31), 1);
        // One ticked fee of 100 billed every month ("Hasta el final de la iguala"), so each batch
        // has something to invoice for every retainer.
        dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                     "FACTURAR_VECES) VALUES (:C, :I, 'HONORARIOS', 'Asesoría', 0, 100, 'S', 'N', 'Hasta el final de la iguala')",
                     {{"C", dm->nuevoCodigo("CODCUENTAS")}, {"I", codigo}});
        // Confirming here makes the retainer, months and entry visible before the window is
        // opened.
        u.confirmar();
        return codigo;
    }

    // A missing window is recorded as a failure, and null is still returned; callers follow it
    // with QVERIFY(w).
    TfrmFichaIguala* abrir()
    {
        GestionIgualas();
        TfrmFichaIguala* w = ventana();
        // GestionIgualas refuses to open when the user may not invoice (see sinPermiso), which is
        // one way to reach this failure.
        if (!w) prueba::informarFallo(QStringLiteral("la ventana de igualas no se abrió"));
        return w;
    }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        // Waiting for exposure lets the later visibility and focus checks rely on a shown main
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    }
    // Deleting the main window also deletes the MDI area and anything still inside it.
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        setAreaMdi(m_area);
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        // "N" lets the user invoice. sinPermiso sets "S" to test the refusal.
        personal.ocultarHacerFacturas = "N";
        // The chart holds the accounts the retainers use. 477-0000099 is not in it, which makes
        // one retainer of the batch fail.
        datos::planContable();
        m_cliente = datos::cliente("ASESORADA, S.L.", "430-0000001", "561-0000001");
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) {
            // Any row left in edit is cancelled before its subwindow is deleted.
            if (auto* w = qobject_cast<TfrmFichaIguala*>(VentanaDeMarco(sw)); w && w->qryDatos->editando()) w->qryDatos->cancelar();
            delete sw;
        }
        // Clears the invoice commands that RegistrarServicios adds in some tests, so the next test
        // starts without them.
        serviciosFacturas() = ServiciosFacturas{};
        // Restores the user record, including the invoicing flag that sinPermiso changed.
        personal = TRegistroPersonal{};
        // The database goes last, once every window that used it has been deleted.
        bd.reset();
    }

    // A new retainer: the year's next number, today to a month on, every month, the office's
    // rates with the accounts that carry them; the other pages and "Facturar" wait for the save.
    // The checks come in their order; "No" to the question saves nothing and builds no months;
    // "Si" stores it with its client's accounts and its months.
    void nuevaIgualaYSuGrabacion()
    {
        // A stored retainer numbered 1 makes the new one's proposed number 2.
        iguala(1);
        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        // Moving to page 4 first shows that inserting returns to the data page.
        w->pcFichas()->setCurrentIndex(4);
        pulsar(w, "binsert");
        QCOMPARE(w->pcFichas()->currentWidget()->objectName(), QStringLiteral("tsDatos"));
        QCOMPARE(QApplication::focusWidget(), w->control("edFechaInicio"));
        Consulta* q = w->qryDatos;
        QCOMPARE(q->valor("ANO").toInt(), kAno);
        QCOMPARE(q->valor("NUMERO").toInt(), 2);
        QCOMPARE(q->valor("CODSERIE").toInt(), 1);
        QCOMPARE(q->campo("FECHAINICIO").fecha(), kHoy);
        // The default end is today plus 30 days.
        QCOMPARE(q->campo("FECHAFIN").fecha(), kHoy.addDays(30));
        QCOMPARE(q->valor("PERIODO").toInt(), 1);
        QCOMPARE(q->valor("CUENTA_IVA").toString(), QStringLiteral("477-0000021"));
        QCOMPARE(q->valor("CUENTA_IRPF").toString(), QStringLiteral("475-0000015"));
        QCOMPARE(q->valor("CUENTA_HONORARIOS").toString(), QStringLiteral("700-0000001"));
        QCOMPARE(hijo<QLineEdit>(w, "edPorcentajeIva")->text(), QStringLiteral("21"));
        // The withholding rate is shown with two decimals and the VAT rate without.
        QCOMPARE(hijo<QLineEdit>(w, "edPorcentajeIrpf")->text(), QStringLiteral("15.00"));
        // Invoicing and the other pages stay disabled until the new retainer is stored.
        QVERIFY(!w->boton("btnFactura")->isEnabled());
        QVERIFY(!w->pcFichas()->isTabEnabled(1));

        {
            prueba::Respuestas r({mrOk});
            pulsar(w, "bpost");
            // The missing client is reported first, before any date check.
            QCOMPARE(r.textos(), QStringList{igualas::kDebeCliente});
        }
        q->campo("CODCLIENTE").setEntero(m_cliente);
        q->campo("FECHAINICIO").setFecha(QDate(kAno, 11, 15));
        // An end one day before the start is refused, and focus moves to the end date.
        q->campo("FECHAFIN").setFecha(QDate(kAno, 11, 14));
        {
            prueba::Respuestas r({mrOk});
            pulsar(w, "bpost");
            QCOMPARE(r.textos(), QStringList{igualas::kFechaFinal});
            QCOMPARE(QApplication::focusWidget(), w->control("edFechaFin"));
        }
        q->campo("FECHAFIN").setFecha(QDate(kAno + 1, 3, 10));
        // A period of 0 and a null period are both refused with the same message.
        for (const QVariant& periodo : {QVariant(0), QVariant()}) {
            q->campo("PERIODO").setValor(periodo);
            prueba::Respuestas r({mrOk});
            pulsar(w, "bpost");
            QCOMPARE(r.textos(), QStringList{igualas::kDebePeriodo});
        }
        // Period 2 from 15 November to 10 March of next year gives November, January and March
        // (checked at 522).
        q->campo("PERIODO").setEntero(2);
        {
            prueba::Respuestas r({mrNo});
            pulsar(w, "bpost");
            QCOMPARE(r.textos(), QStringList{kGrabar});
        }
        QVERIFY(q->editando());
        QCOMPARE(contar("SELECT COUNT(*) FROM IGUALAS"), 1);
        QCOMPARE(contar("SELECT COUNT(*) FROM IGUALA_MESES WHERE CODIGUALA = :C", {{"C", q->valor("CODIGO")}}), 0);
        {
            prueba::Respuestas r({mrSi});
            pulsar(w, "bpost");
        }
        QVERIFY(!q->editando());
        const int codigo = q->valor("CODIGO").toInt();
        const QVariantMap fila = dm->primeraFila("SELECT * FROM IGUALAS WHERE CODIGO = :C", {{"C", codigo}});
        QCOMPARE(fila.value("NUMERO").toInt(), 2);
        QCOMPARE(fila.value("CUENTA_CLIENTE").toString(), QStringLiteral("430-0000001"));
        QCOMPARE(fila.value("CUENTA_PROVISION").toString(), QStringLiteral("561-0000001"));
        QCOMPARE(fila.value("PORCENTAJEIVA").toInt(), 21);
        // The start is stored at midnight, with no time part.
        QCOMPARE(fila.value("FECHAINICIO").toDateTime().time(), QTime(0, 0));
        QCOMPARE(meses(codigo), (QStringList{QStringLiteral("Noviembre %1 N").arg(kAno), QStringLiteral("Enero %1 N").arg(kAno + 1),
                                             QStringLiteral("Marzo %1 N").arg(kAno + 1)}));
        // The months page reads the three months built by the save.
        QCOMPARE(w->qryMeses->totalFilas(), 3);
        QCOMPARE(w->qryDatos->valor("CLIENTE").toString(), QStringLiteral("ASESORADA, S.L."));
        QVERIFY(w->boton("btnFactura")->isEnabled());
        QVERIFY(w->pcFichas()->isTabEnabled(1));
    }

    // The number the window gave, taken by another workstation before the save: the next free
    // one, and the user is told; a number typed that exists is refused and nothing is saved.
    void numeroTomadoPorOtroPuesto()
    {
        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        pulsar(w, "binsert");
        // With no stored retainers, the proposed number is 1.
        QCOMPARE(w->qryDatos->valor("NUMERO").toInt(), 1);
        w->qryDatos->campo("CODCLIENTE").setEntero(m_cliente);
        {
            // The second connection stores number 1 of this year and commits it before this window
            // saves.
            auto otra = bd->segundaConexion();
            UnidadTrabajo u(*otra);
            otra->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE) VALUES (:C, 1, :A, :CL)",
                           {{"C", otra->nuevoCodigo("CODIGUALA")}, {"A", kAno}, {"CL", m_cliente}});
            u.confirmar();
            otra->desconectar();
        }
        {
            // Si answers the save question, and Ok closes the notice that the number changed from
            // 1 to 2.
            prueba::Respuestas r({mrSi, mrOk});
            pulsar(w, "bpost");
            QCOMPARE(r.ultimo().texto, igualas::TextoNumeroCambiado(igualas::Ficha::Iguala, 1, 2, kAno));
        }
        QCOMPARE(contar("SELECT NUMERO FROM IGUALAS WHERE CODIGO = :C", {{"C", w->qryDatos->valor("CODIGO")}}), 2);

        pulsar(w, "binsert");
        w->qryDatos->campo("CODCLIENTE").setEntero(m_cliente);
        // A number typed by hand that already exists is not replaced. The save is refused, the row
        // stays in edit and the count stays at 2.
        w->qryDatos->campo("NUMERO").setEntero(1);
        {
            prueba::Respuestas r({mrSi, mrOk});
            pulsar(w, "bpost");
            QCOMPARE(r.ultimo().texto, igualas::TextoNumeroRepetido(igualas::Ficha::Iguala, 1, kAno));
        }
        QVERIFY(w->qryDatos->editando());
        QCOMPARE(contar("SELECT COUNT(*) FROM IGUALAS"), 2);
    }

    // Only "&Grabar" writes a retainer (its number under the lock, its months after it): a post
    // on the way to another row writes nothing and leaves the row in edit, new or stored.
    void soloGrabarEscribe()
    {
        const int i = iguala(1);
        iguala(2);
        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        Consulta* q = w->qryDatos;
        QVERIFY(q->localizar("CODIGO", i));
        q->editar();
        q->campo("CONCEPTO").setTexto("CAMBIADO");
        // Moving to the next row while editing posts nothing. The move reports failure, and the
        // same row stays in edit.
        QVERIFY(!ejecutarConAviso([q] { q->siguiente(); }));
        QVERIFY(q->editando());
        QCOMPARE(q->valor("CODIGO").toInt(), i);
        // The helper never sets CONCEPTO, so a null here shows the change was not written.
        QVERIFY(dm->escalar("SELECT CONCEPTO FROM IGUALAS WHERE CODIGO = :C", {{"C", i}}).isNull());
        q->cancelar();

        pulsar(w, "binsert");
        const int nueva = q->valor("CODIGO").toInt();
        q->campo("CODCLIENTE").setEntero(m_cliente);
        q->campo("FECHAINICIO").setFecha(QDate(kAno, 1, 1));
        q->campo("FECHAFIN").setFecha(QDate(kAno, 3, 1));
        // The same holds for a new row: moving to the first row leaves it in Insertando state with
        // nothing stored.
        QVERIFY(!ejecutarConAviso([q] { q->primero(); }));
        QCOMPARE(q->estado(), Consulta::Estado::Insertando);
        QCOMPARE(contar("SELECT COUNT(*) FROM IGUALAS WHERE CODIGO = :C", {{"C", nueva}}), 0);
        {
            prueba::Respuestas r({mrSi});
            pulsar(w, "bpost");
        }
        QVERIFY(!q->editando());
        // Number 3, because retainers 1 and 2 already exist.
        QCOMPARE(contar("SELECT NUMERO FROM IGUALAS WHERE CODIGO = :C", {{"C", nueva}}), 3);
        // From 1 January to 1 March at the default period of 1 this gives three months.
        QCOMPARE(meses(nueva), (QStringList{QStringLiteral("Enero %1 N").arg(kAno), QStringLiteral("Febrero %1 N").arg(kAno),
                                            QStringLiteral("Marzo %1 N").arg(kAno)}));
    }

    // A retainer with invoices cannot be deleted; one without goes with its months and entries.
    void borrarIguala()
    {
        const int conFactura = iguala(1);
        const int sinFactura = iguala(2);
        igualas::PedidoLote p;
        p.mes = 1;
        p.ano = kAno;
        p.fecha = kHoy;
        // A January batch invoices both retainers.
        QCOMPARE(igualas::GenerarFacturasIgualas(*dm, p).generadas, 2);
        // Removing the second retainer's invoice rows makes it count as a retainer without
        // invoices.
        ejecutar("DELETE FROM VOLUNTA WHERE CODIGUALA = :C", {{"C", sinFactura}});
        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        QVERIFY(w->qryDatos->localizar("CODIGO", conFactura));
        {
            prueba::Respuestas r({mrOk});
            pulsar(w, "bDelete");
            QCOMPARE(r.textos(), QStringList{igualas::kIgualaConFacturas});
        }
        QVERIFY(w->qryDatos->localizar("CODIGO", sinFactura));
        {
            prueba::Respuestas r({mrSi});
            pulsar(w, "bDelete");
            QCOMPARE(r.textos(), QStringList{kBorrar});
        }
        QCOMPARE(contar("SELECT COUNT(*) FROM IGUALAS WHERE CODIGO = :C", {{"C", sinFactura}}), 0);
        QCOMPARE(contar("SELECT COUNT(*) FROM IGUALA_MESES WHERE CODIGUALA = :C", {{"C", sinFactura}}), 0);
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :C", {{"C", sinFactura}}), 0);
        // After the delete, the cursor rests on the remaining retainer.
        QCOMPARE(w->qryDatos->valor("CODIGO").toInt(), conFactura);
    }

    // The entries editor: only with a stored retainer not being edited; the description is
    // required; an outlay takes the office's counter-account and the client's provision account;
    // a new entry is invoiced every month; "Modificar" opens the dialog with "Este concepto se
    // facturará"; "Borrar" asks; the import asks and brings the client's actions.
    void conceptos()
    {
        const int i = iguala(1);
        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        QVERIFY(w->qryDatos->localizar("CODIGO", i));
        w->pcFichas()->setCurrentWidget(w->control("tsConceptos"));
        // The entries group is enabled only while the retainer is stored and not in edit.
        QVERIFY(w->control("gbConceptos")->isEnabled());
        w->qryDatos->editar();
        QVERIFY(!w->control("gbConceptos")->isEnabled());
        w->qryDatos->cancelar();
        QVERIFY(w->control("gbConceptos")->isEnabled());

        auto* tipo = hijo<QComboBox>(w, "cbTipo");
        // setCurrentIndex does not emit activated, which Qt emits only on user interaction, so it
        // is emitted by hand to run the window's handler.
        auto elegir = [&](const QString& t) {
            tipo->setCurrentIndex(tipo->findText(t));
            emit tipo->activated(tipo->currentIndex());
        };
        elegir("HONORARIOS");
        {
            prueba::Respuestas r({mrOk});
            hijo<QPushButton>(w, "btnAlta")->click();
            // A fee with an empty description is refused.
            QCOMPARE(r.textos(), QStringList{conceptos::kDebeDescripcion});
        }
        elegir("SUPLIDO");
        QVERIFY(!hijo<QGroupBox>(w, "gbCuentas")->isHidden());
        // An outlay fills in the office's counter-account 570-0000001 and the client's provision
        // account 561-0000001.
        QCOMPARE(hijo<EditorCuenta>(w, "edContrapartida")->cuenta(), QStringLiteral("570-0000001"));
        QCOMPARE(hijo<EditorCuenta>(w, "edCuentaProvision")->cuenta(), QStringLiteral("561-0000001"));
        QTest::keyClicks(hijo<QLineEdit>(w, "edDescripcion"), "Tasa judicial");
        QVERIFY(hijo<QCheckBox>(w, "chkFacturar")->isChecked());
        hijo<EditorImporte>(w, "edImporte")->setImporte(Currency::deTexto("35"));
        hijo<QPushButton>(w, "btnAlta")->click();
        // After an entry is added, the description is cleared for the next one.
        QCOMPARE(hijo<QLineEdit>(w, "edDescripcion")->text(), QString());
        const QVariantMap nuevo = dm->primeraFila("SELECT * FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :I AND TIPO = 'SUPLIDO'", {{"I", i}});
        QCOMPARE(nuevo.value("FACTURAR_VECES").toString(), conceptos::kHastaElFinal);
        QVERIFY(nuevo.value("CODEXPEDIENTE").isNull());
        QCOMPARE(nuevo.value("SALIDA").toDouble(), 35.0);
        QCOMPARE(nuevo.value("CUENTA_PROVISION").toString(), QStringLiteral("561-0000001"));
        // Two entries: the fee from iguala() and the new outlay, which becomes the current row.
        QCOMPARE(w->qryConceptos->totalFilas(), 2);
        QCOMPARE(w->qryConceptos->valor("CODIGO").toInt(), nuevo.value("CODIGO").toInt());

        bool visto = false;
        // The dialog switches the entry to once only and saves through its own handler.
        prueba::alAparecer<TfrmModificaApunte>(
            [](TfrmModificaApunte* m) {
                auto* veces = m->findChild<QComboBox*>("edFacturar_Veces");
                QVERIFY(veces && veces->isVisible());
                veces->setCurrentText(conceptos::kUnaSolaVez);
                m->btnModificarClick();
            },
            &visto);
        hijo<QPushButton>(w, "btnModificar")->click();
        QVERIFY(visto);
        QCOMPARE(w->qryConceptos->valor("FACTURAR_VECES").toString(), conceptos::kUnaSolaVez);

        {
            prueba::Respuestas r({mrSi});
            hijo<QPushButton>(w, "btnBorrar")->click();
        }
        // Only the helper's fee remains after the delete is confirmed.
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :I", {{"I", i}}), 1);

        // A case file of the client with one billable action of 80 feeds the import.
        const int e = datos::expediente(kAno, 1, {m_cliente});
        ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FACTURAR, IMPORTADA, PRECIO) "
                 "VALUES (1, :E, 'Vista', 'S', 'N', 80)",
                 {{"E", e}});
        {
            prueba::Respuestas r({mrSi});
            hijo<QPushButton>(w, "btnImportar")->click();
            QCOMPARE(r.textos(), QStringList{QString::fromUtf8("¿Está seguro de importar las actuaciones?")});
        }
        // The import adds that one action as an entry, making two.
        QCOMPARE(w->qryConceptos->totalFilas(), 2);
    }

    // The batch window: the year must be a number, the issue date in the open active year; then
    // the question, the invoices, the count, and the report of what failed; the retainers window
    // shows the month invoiced and the invoice.
    void loteDesdeLaVentana()
    {
        const int buena = iguala(1);
        iguala(2, "477-0000099"); // its VAT account is missing from the chart
        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        QVERIFY(w->qryDatos->localizar("CODIGO", buena));

        QStringList vistos;
        enLote(w, [&](TfrmGenerarFacturas* g) {
            // The batch defaults to the current month (index month − 1), the current year and
            // series 1.
            QCOMPARE(hijo<QComboBox>(g, "cbMes")->currentIndex(), kHoy.month() - 1);
            QCOMPARE(hijo<QLineEdit>(g, "edAno")->text(), QString::number(kAno));
            QCOMPARE(hijo<ComboBusqueda>(g, "cbSerie")->clave().toInt(), 1);
            hijo<QCheckBox>(g, "chkTodas")->setChecked(true);
            // Ticking "all series" disables the series choice.
            QVERIFY(!g->control("cbSerie")->isEnabled());
            {
                prueba::Respuestas r({mrOk});
                // A year that is not a number is refused.
                hijo<QLineEdit>(g, "edAno")->setText("20x6");
                g->btnFacturarClick();
                vistos << r.textos();
            }
            hijo<QLineEdit>(g, "edAno")->setText(QString::number(kAno));
            {
                prueba::Respuestas r({mrOk});
                // A date in next year lies outside the active year.
                hijo<EditorFecha>(g, "edFecha")->setFecha(QDate(kAno + 1, 1, 1));
                g->btnFacturarClick();
                vistos << r.textos();
            }
            hijo<EditorFecha>(g, "edFecha")->setFecha(kHoy);
            hijo<QComboBox>(g, "cbMes")->setCurrentIndex(2); // Marzo
            bool informe = false;
            // The report handler must be registered before the click, so its text is captured when
            // the report appears.
            prueba::alAparecer<TfrmInformeLote>(
                [&](TfrmInformeLote* i) {
                    vistos << i->texto()->toPlainText();
                    i->accept();
                },
                &informe);
            // Si starts the batch, and Ok closes the count.
            prueba::Respuestas r({mrSi, mrOk});
            g->btnFacturarClick();
            vistos << r.textos();
            QVERIFY(informe);
        });
        // There are five entries: the year message, the date message, then the report text pushed
        // from its handler during the click. The click's question and count are appended only
        // after it returns, so the report comes before them in the list.
        QCOMPARE(vistos.size(), 5);
        QCOMPARE(vistos.at(0), igualas::kDebeAnoLote);
        QCOMPARE(vistos.at(1), facturas::kFechaFueraDeEjercicio);
        // The report comes after the count.
        QVERIFY2(vistos.at(2).startsWith(QStringLiteral("Iguala 2/%1 (ASESORADA, S.L.): ").arg(kAno)), qPrintable(vistos.at(2)));
        QCOMPARE(vistos.mid(3), (QStringList{igualas::kPreguntaGenerar, QStringLiteral("Se han generado 1 facturas")}));
        // Only the retainer with a valid VAT account was invoiced, for March.
        QCOMPARE(w->qryFacturas->totalFilas(), 1);
        QCOMPARE(w->qryFacturas->valor("IGUALA_MES").toString(), QStringLiteral("Marzo"));
        // Every month row is read before the search for March.
        w->qryMeses->leerTodo();
        QVERIFY(w->qryMeses->localizar({{"MES", "Marzo"}, {"ANO", kAno}}));
        QCOMPARE(w->qryMeses->valor("FACTURADO").toString(), QStringLiteral("S"));
    }

    // Cancelling while the batch runs stops it before the next retainer; meanwhile the window
    // neither closes nor lets "Facturar" be pressed again.
    void loteCancelado()
    {
        // Three retainers give the batch more than one to work through.
        for (int n = 1; n <= 3; ++n) iguala(n);
        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        QStringList estados;
        enLote(w, [&](TfrmGenerarFacturas* g) {
            hijo<QComboBox>(g, "cbMes")->setCurrentIndex(4);
            // Runs from the event loop while the batch is still inside btnFacturarClick. It
            // records that the batch is running with Facturar disabled, that reject leaves the
            // window open, and then it cancels.
            QTimer::singleShot(0, g, [&estados, g] {
                estados << (g->ejecutando() ? "ejecutando" : "parado");
                estados << (g->control("btnFacturar")->isEnabled() ? "facturar activo" : "facturar inactivo");
                g->reject();
                estados << (g->isVisible() ? "abierta" : "cerrada");
                hijo<QPushButton>(g, "btnCancelar")->click();
            });
            prueba::Respuestas r({mrSi, mrOk});
            g->btnFacturarClick();
            // The cancel comes before the first retainer is invoiced, so the count is zero.
            QCOMPARE(r.ultimo().texto, QStringLiteral("Se han generado 0 facturas"));
            QVERIFY(g->resultado().cancelado);
        });
        QCOMPARE(estados, (QStringList{"ejecutando", "facturar inactivo", "abierta"}));
        // No invoice rows were written.
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 0);
    }

    // Deleting a retainer's invoice from its page goes through the shared delete: a collected one
    // is refused; otherwise, after the question, the month is due again, the one-off entry
    // billable again and the lines and posting gone, and the page shows it; the next batch bills
    // the month once.
    void borrarFacturaDesdeLaVentana()
    {
        // Registers the invoice commands, which the page's delete goes through.
        RegistrarServicios();
        const int i = iguala(1);
        const int otra = iguala(2);
        UnidadTrabajo u;
        const int unaVez = dm->nuevoCodigo("CODCUENTAS");
        // A one-off expense of 20 on the first retainer. Deleting its invoice must make the
        // expense billable again.
        dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                     "FACTURAR_VECES) VALUES (:C, :I, 'GASTO', 'Alta', 0, 20, 'S', 'N', 'Una sola vez')",
                     {{"C", unaVez}, {"I", i}});
        u.confirmar();
        igualas::PedidoLote p;
        p.mes = 2;
        p.ano = kAno;
        p.fecha = kHoy;
        // A February batch invoices both retainers.
        QCOMPARE(igualas::GenerarFacturasIgualas(*dm, p).generadas, 2);
        const int cobrada = dm->escalar("SELECT CODRECAUDACION FROM VOLUNTA WHERE CODIGUALA = :I", {{"I", otra}}).toInt();
        DatosCobro cobro;
        cobro.codRecaudacion = cobrada;
        cobro.fecha = kHoy;
        cobro.importe = Currency::deTexto("10");
        cobro.concepto = QStringLiteral("Cobro");
        cobro.contrapartida = QStringLiteral("570-0000001");
        // Collecting 10 on the second retainer's invoice makes its delete refused.
        RegistrarCobro(cobro);

        TfrmFichaIguala* w = abrir();
        QVERIFY(w);
        w->pcFichas()->setCurrentWidget(w->control("tsFacturas"));
        QVERIFY(w->qryDatos->localizar("CODIGO", otra));
        {
            prueba::Respuestas r({mrOk});
            hijo<QPushButton>(w, "btnEliminaFactura")->click();
            QCOMPARE(r.textos(), QStringList{QStringLiteral("La factura no se puede eliminar porque está pagada, antes \r\ndebe eliminar el cobro")});
        }
        QVERIFY(w->qryDatos->localizar("CODIGO", i));
        const int factura = w->qryFacturas->valor("CODRECAUDACION").toInt();
        QVERIFY(factura > 0);
        {
            prueba::Respuestas r({mrSi});
            hijo<QPushButton>(w, "btnEliminaFactura")->click();
            QCOMPARE(r.textos(), QStringList{QString::fromUtf8("¿Está seguro de eliminar la factura seleccionada?")});
        }
        QCOMPARE(w->qryFacturas->totalFilas(), 0);
        QVERIFY(w->qryMeses->localizar({{"MES", "Febrero"}, {"ANO", kAno}}));
        // The month is due again after the invoice is deleted.
        QCOMPARE(w->qryMeses->valor("FACTURADO").toString(), QStringLiteral("N"));
        QVERIFY(w->qryConceptos->localizar("CODIGO", unaVez));
        QCOMPARE(w->qryConceptos->valor("FACTURAR").toString(), QStringLiteral("S"));
        // Neither the entries nor the journal still carry the deleted invoice's key.
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODRECAUDACION = :F", {{"F", factura}}), 0);
        QCOMPARE(contar("SELECT COUNT(*) FROM DIARIO WHERE CODRECAUDACION = :F", {{"F", factura}}), 0);
        // The next February batch bills only the first retainer again, and a repeat run bills
        // nothing, so the month is invoiced once.
        QCOMPARE(igualas::GenerarFacturasIgualas(*dm, p).generadas, 1);
        QCOMPARE(igualas::GenerarFacturasIgualas(*dm, p).generadas, 0);
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA WHERE CODIGUALA = :I", {{"I", i}}), 1);
    }

    // A user who may not invoice gets a message and no window.
    void sinPermiso()
    {
        // "S" marks a user who may not invoice.
        personal.ocultarHacerFacturas = "S";
        prueba::Respuestas r({mrOk});
        GestionIgualas();
        QCOMPARE(r.textos(), QStringList{igualas::kSinPrivilegios});
        QVERIFY(!ventana());
    }
};

PLEITORA_QTEST_MAIN(TstIgualas)
#include "tst_igualas.moc"
