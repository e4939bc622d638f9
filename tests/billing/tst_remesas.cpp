// The remittance window and its creation dialog, offscreen over a real database: the lists, a
// remittance created from the ticked candidates, delete, and the exports of its invoices.
#include "support/hoja_libro.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "test_remesas_facturas.h"

#include "billing/facturasemitidas.h"
#include "billing/frmaltaremesabancaria.h"
#include "billing/frmremesasbancarias.h"
#include "billing/remesas.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/ventanas.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>


using namespace remesas_prueba;

namespace {

// Finds the open remittance window by its object name; listas checks it for null, and the other
// tests use it straight after GestionRemesasBancarias has opened it.
TfrmRemesasBancarias* ventana() { return VentanaAbierta<TfrmRemesasBancarias>(QStringLiteral("frmRemesasBancarias")); }

// Calls leerTodo before taking filasLeidas, so the loop covers the whole result and not only the
// rows fetched so far. Each value is read with toInt, so this is only meaningful for integer
// fields such as codes.
QList<int> columna(Consulta* q, const char* campo)
{
    q->leerTodo();
    QList<int> r;
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, QLatin1String(campo)).toInt();
    return r;
}

// QVERIFY in a void helper returns only from the helper, so a candidate that is not found leaves
// the caller running; the caller's later comparisons then fail.
void marcar(TfrmAltaRemesaBancaria* f, int factura, bool marcado)
{
    // The position in qryCandidatos is used as the model row below, so the grid's model must list
    // the candidates in the query's order.
    const int fila = columna(f->qryCandidatos, "CODRECAUDACION").indexOf(factura);
    QVERIFY(fila >= 0);
    ModeloConsulta* m = f->grDatos()->modelo();
    // Setting CheckStateRole on column 0 is the tick that marcadas later reports; setData must
    // accept it or the test stops here.
    QVERIFY(m->setData(m->index(fila, 0), marcado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

} // namespace

class TstRemesas : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    // Handed to setAreaMdi, so the windows that GestionRemesasBancarias opens become sub-windows
    // here and cleanup can delete them.
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // Becomes the company's documents folder in init, so each test's exports land here and are
    // removed with the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Every path passed to the platform opener, in call order; exportaciones compares it with the
    // expected workbook and page.
    QStringList m_abiertos;

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        // Waits until the main window is exposed before any test runs, so the dialogs and focus
        // checks work on widgets that are really shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase()
    {
        // The area is unregistered before the main window, its owner, is deleted.
        setAreaMdi(nullptr);
        delete m_principal;
    }
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        m_dir = std::make_unique<QTemporaryDir>();
        // The company row is changed inside a confirmed unit of work, so the export code reads the
        // new folder.
        clienteBase();
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = :C", {{"C", m_dir->path()}});
            u.confirmar();
        }
        m_abiertos.clear();
        // Replaces the desktop opener with one that only records the path and reports success, so
        // no external program starts. exportaciones later swaps in one that fails.
        plataforma::setAbridor([this](const QString& f) {
            m_abiertos << f;
            return true;
        });
    }
    void cleanup()
    {
        // Windows go first, while the database they read still exists; the database and folder are
        // reset last.
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        plataforma::setAbridor(nullptr);
        bd.reset();
        m_dir.reset();
    }

    // The window lists the remittances newest first and, below, the invoices of the selected one
    // by client name; a second call brings the same window forward.
    void listas()
    {
        // The second argument "S" marks the remittance as applied, as the refusals in borrar and
        // pagos show.
        remesa(1);
        remesa(2, "S");
        // Each tuple is code, client, amount, amount already paid, bank and remittance. Invoice 2
        // owes 60 − 20 = 40.
        facturas({{1, "ZAPATA, ANA", 121.00, 0, "2100", 1}, {2, "ALBA, EVA", 60.00, 20.00, "2100", 1}, {3, "RUIZ, LEO", 30.00, 30.00, "2100", 2}});
        GestionRemesasBancarias();
        TfrmRemesasBancarias* w = ventana();
        QVERIFY(w);
        QCOMPARE(columna(w->qryDatos, "CODIGO"), QList<int>({2, 1}));
        // The window opens on its first row, remittance 2, whose only invoice is 3.
        QCOMPARE(columna(w->qryFacturas, "CODRECAUDACION"), QList<int>({3}));
        QVERIFY(w->qryDatos->localizar("CODIGO", 1));
        // The invoices are ordered by client name: ALBA (2) comes before ZAPATA (1).
        QCOMPARE(columna(w->qryFacturas, "CODRECAUDACION"), QList<int>({2, 1}));
        QCOMPARE(w->qryFacturas->valorEn(0, "DEUDA").toDouble(), 40.0);
        QCOMPARE(w->Indices.value(0), 1);
        QCOMPARE(w->FormTipo, ftMantenimiento);
        QCOMPARE(w->cbCampos->currentText(), QString("Texto"));
        QCOMPARE(w->boton("btnAdicional")->text(), QString("Pagos"));
        QCOMPARE(w->boton("btnAdicional")->toolTip(), QString("Dar como cobrados los recibos"));
        // A second call must bring the existing window forward instead of opening another one.
        GestionRemesasBancarias();
        QCOMPARE(m_area->subWindowList().size(), 1);
    }

    // "Nuevo": the dialog starts with today's dates, the candidates and their stored ticks;
    // "Grabar" refuses an empty text and no tick; with ticks it creates the remittance, tells its
    // count and closes, and the window stands on it. The ticks are never written to the invoices.
    void alta()
    {
        // Invoice 2 carries the stored tick "S". Invoice 4 is fully paid (20 of 20), so it is no
        // candidate.
        facturas({{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 50.00, 0, "2100", 0, "N", 1, "S"}, {3, "DIAZ, LUIS", 80.00},
                  {4, "ESTE, PEPE", 20.00, 20.00}});
        GestionRemesasBancarias();
        TfrmRemesasBancarias* w = ventana();
        // One answer for each of the three messages below: two refusals and the count.
        prueba::Respuestas r({mrOk, mrOk, mrOk});
        // What the dialog showed, checked once it has closed.
        struct {
            QDate emision, cargo;
            bool foco = false, desmarcar = false;
            QList<int> candidatas, marcadasAlAbrir, marcadasTodas;
            QString seleccion;
        } visto_;
        bool visto = false;
        // The handler runs once the dialog appears and records into visto_; the checks wait until
        // trigger has returned.
        prueba::alAparecer<TfrmAltaRemesaBancaria>(
            [&visto_](TfrmAltaRemesaBancaria* f) {
                visto_.emision = f->edFechaEmision()->fecha();
                visto_.cargo = f->edFechaCargo()->fecha();
                visto_.foco = f->focusWidget() == f->edTexto();
                visto_.desmarcar = f->rbDesmarcarTodos()->isChecked();
                visto_.candidatas = columna(f->qryCandidatos, "CODRECAUDACION");
                visto_.marcadasAlAbrir = f->marcadas(); // from the invoice's stored tick
                f->btnGrabar()->click();                 // no text
                // The spaces around the text are dropped on save, as the TEXTO check shows.
                f->edTexto()->setText("  Recibos de marzo ");
                // Removing the only stored tick leaves nothing ticked, which gives the second
                // refusal.
                marcar(f, 2, false);
                f->btnGrabar()->click(); // nothing ticked
                f->rbMarcarTodos()->click();
                visto_.marcadasTodas = f->marcadas();
                visto_.seleccion = f->lblSeleccion()->text();
                // This leaves invoices 1 and 2 ticked, hence "2 recibos". The charge date is
                // emptied, yet the saved remittance still carries today's date.
                marcar(f, 3, false);
                f->edFechaCargo()->setFecha(QDate());
                f->btnGrabar()->click();
                // If a save was refused, the dialog is closed so that trigger can return.
                if (f->isVisible()) f->reject();
            },
            &visto);
        w->boton("btnNuevo")->trigger();
        QVERIFY(visto);
        QCOMPARE(visto_.emision, QDate::currentDate());
        QCOMPARE(visto_.cargo, QDate::currentDate());
        QVERIFY(visto_.foco);
        QVERIFY(visto_.desmarcar);
        QCOMPARE(visto_.candidatas, QList<int>({1, 2, 3}));
        QCOMPARE(visto_.marcadasAlAbrir, QList<int>({2}));
        QCOMPARE(visto_.marcadasTodas, QList<int>({1, 2, 3}));
        QVERIFY2(visto_.seleccion.startsWith("Recibos seleccionados: 3"), qPrintable(visto_.seleccion));
        QCOMPARE(r.textos(), QStringList({"Debe indicar el texto de la remesa bancaria", "Debe seleccionar algún registro",
                                          "Se han incluido 2 recibos en la remesa"}));
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS").toInt(), 1);
        const int codigo = w->remesaActual();
        QVERIFY(codigo > 0);
        QCOMPARE(w->qryDatos->valor("TEXTO").toString(), QString("Recibos de marzo"));
        QCOMPARE(w->qryDatos->campo("FECHACARGO").fecha(), QDate::currentDate());
        QCOMPARE(columna(w->qryFacturas, "CODRECAUDACION"), QList<int>({1, 2}));
        // MARCA for invoices 1 to 4 in code order: only invoice 2 keeps its stored "S". The
        // dialog's ticks on 1 and 3 were never written.
        QCOMPARE(dm->escalar("SELECT LIST(MARCA, '') FROM (SELECT MARCA FROM VOLUNTA ORDER BY CODRECAUDACION)").toString(),
                 QString("NSNN"));
    }

    // "Borrar": the question, then the remittance goes and its invoices are candidates again;
    // an applied one is refused without the question; "No" deletes nothing.
    void borrar()
    {
        remesa(1);
        remesa(2, "S");
        // Remittance 1 is pending with invoice 1; remittance 2 is applied, with invoice 2 fully
        // paid.
        facturas({{1, "BAJO, ANA", 121.00, 0, "2100", 1}, {2, "CANO, EVA", 50.00, 50.00, "2100", 2}});
        GestionRemesasBancarias();
        TfrmRemesasBancarias* w = ventana();
        // The answers are consumed in order: Ok for the refusal on 2, No for the first question on
        // 1, Si for the second.
        prueba::Respuestas r({mrOk, mrNo, mrSi});
        QCOMPARE(w->remesaActual(), 2);
        // The window stands on applied remittance 2 here, so it is refused without a question.
        w->boton("btnBorrar")->trigger();
        QVERIFY(w->qryDatos->localizar("CODIGO", 1));
        w->boton("btnBorrar")->trigger();
        w->boton("btnBorrar")->trigger();
        QCOMPARE(r.textos(), QStringList({"No es posible eliminar la remesa porque ya se han aplicado sus cobros",
                                          "¿Está seguro de eliminar el registro actual?",
                                          "¿Está seguro de eliminar el registro actual?"}));
        QCOMPARE(columna(w->qryDatos, "CODIGO"), QList<int>({2}));
        // A second connection sees only committed data, which proves the delete was confirmed.
        auto otro = bd->segundaConexion();
        QCOMPARE(otro->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS").toInt(), 1);
        // Invoice 1 no longer points at a remittance, so it can be a candidate again.
        QVERIFY(remesaDe(1, *otro).isNull());
        QCOMPARE(remesaDe(2, *otro).toInt(), 2);
    }

    // "Pagos": refused without a question on an applied remittance and in a closed year; "No"
    // does nothing; "Si" collects the invoices, the window stays on the remittance, now applied,
    // and its invoices owe nothing.
    void pagos()
    {
        {
            UnidadTrabajo u;
            // The client and bank accounts, and the bank as the counter-account for collections,
            // are needed before Pagos can post.
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE DE PRUEBA')");
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('572-0000001', 'BANCO')");
            dm->ejecutar("UPDATE IVA_IRPF SET CONTRA_COBROS = '572-0000001'");
            u.confirmar();
        }
        remesa(1);
        remesa(2);
        remesa(3, "S");
        // Remittance 2 holds invoices 1 (owing 121) and 2 (owing 60 − 10 = 50); remittance 1 holds
        // invoice 3.
        facturas({{1, "BAJO, ANA", 121.00, 0, "2100", 2}, {2, "CANO, EVA", 60.00, 10.00, "2100", 2}, {3, "DIAZ, LUIS", 30.00, 0, "2100", 1}});
        GestionRemesasBancarias();
        TfrmRemesasBancarias* w = ventana();
        prueba::Respuestas r({mrOk, mrNo, mrSi, mrOk});
        QCOMPARE(w->remesaActual(), 3);
        w->boton("btnAdicional")->trigger();
        QVERIFY(w->qryDatos->localizar("CODIGO", 2));
        // The answer is No, so no collection row may exist yet.
        w->boton("btnAdicional")->trigger();
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE").toInt(), 0);
        w->boton("btnAdicional")->trigger();
        QCOMPARE(r.textos(), QStringList({"La remesa ya ha sido aplicada", "¿Está seguro de dar como cobrados los registros de esta remesa?",
                                          "¿Está seguro de dar como cobrados los registros de esta remesa?",
                                          "Se han aplicado los cobros a los registros incluidos en el fichero de domiciliados"}));
        QCOMPARE(r.mostrados().at(0).tipo, int(mtConfirmacion));
        // After the collection the window stays on remittance 2 and does not jump back to the
        // newest one.
        QCOMPARE(w->remesaActual(), 2);
        QCOMPARE(w->qryDatos->valor("APLICADO_DOMI").toString(), QString("S"));
        w->qryFacturas->leerTodo();
        QCOMPARE(w->qryFacturas->filasLeidas(), 2);
        for (int i = 0; i < 2; ++i) QCOMPARE(w->qryFacturas->valorEn(i, "DEUDA").toDouble(), 0.0);
        // One COBRO_BASE row per invoice of the remittance.
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE WHERE CODREMESA = 2").toInt(), 2);

        {
            UnidadTrabajo u;
            // Closing the active year makes the next Pagos on remittance 1 fail before any
            // question is asked.
            dm->ejecutar("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE ACTIVADO = 'S'");
            u.confirmar();
        }
        // The messages recorded so far are forgotten, so the next check sees only the refusal.
        r.olvidar();
        r << mrOk;
        QVERIFY(w->qryDatos->localizar("CODIGO", 1));
        w->boton("btnAdicional")->trigger();
        QCOMPARE(r.textos(), QStringList({"No es posible realizar el pago porque el ejercicio está cerrado"}));
        QVERIFY(!RemesaAplicada(1));
    }

    // "Anular el pago" of an invoice that a remittance's "Pagos" collected, from the register:
    // the invoice leaves the remittance, and the remittance window open beside it shows so.
    void anularElCobroLaSacaDeLaRemesa()
    {
        {
            UnidadTrabajo u;
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE DE PRUEBA')");
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('572-0000001', 'BANCO')");
            dm->ejecutar("UPDATE IVA_IRPF SET CONTRA_COBROS = '572-0000001'");
            u.confirmar();
        }
        remesa(1);
        facturas({{1, "BAJO, ANA", 121.00, 0, "2100", 1}, {2, "CANO, EVA", 60.00, 0, "2100", 1}});
        // Remittance 1 is applied before the window opens, so its invoices are already collected.
        AplicarRemesa(1);
        GestionRemesasBancarias();
        TfrmRemesasBancarias* w = ventana();
        QCOMPARE(columna(w->qryFacturas, "CODRECAUDACION"), QList<int>({1, 2}));
        prueba::Respuestas r({mrSi});
        // The cancellation is made from the cash register, not from this window. The window's
        // invoice list still refreshes, as the next check shows.
        QVERIFY(AnularCobro(QStringLiteral("frmCaja"), 1));
        QCOMPARE(r.textos(), QStringList{"¿Desea eliminar el pago a la factura seleccionada?"});
        QCOMPARE(columna(w->qryFacturas, "CODRECAUDACION"), QList<int>({2}));
        QVERIFY(remesaDe(1).isNull());
    }

    // "Pagos" refused because another workstation applied the remittance meanwhile: both lists are
    // read again, so the window and its export show it applied and nothing owed. An invoice
    // issued after the charge date is not collected: it is named, with the reason, and leaves the
    // remittance.
    void pagosRefusadosYFacturaPosteriorAlCargo()
    {
        {
            UnidadTrabajo u;
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE DE PRUEBA')");
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('572-0000001', 'BANCO')");
            dm->ejecutar("UPDATE IVA_IRPF SET CONTRA_COBROS = '572-0000001'");
            u.confirmar();
        }
        remesa(1);
        remesa(2);
        facturas({{1, "BAJO, ANA", 121.00, 0, "2100", 1}, {2, "CANO, EVA", 60.00, 0, "2100", 2}, {3, "DIAZ, LUIS", 30.00, 0, "2100", 2}});
        const QDate manana = QDate::currentDate().addDays(1);
        {
            UnidadTrabajo u;
            // Invoice 3 is dated tomorrow, after remittance 2's charge date, so Pagos must leave
            // it out.
            dm->ejecutar("UPDATE VOLUNTA SET FECHAEMISION = :F WHERE CODRECAUDACION = 3", {{"F", manana}});
            u.confirmar();
        }
        GestionRemesasBancarias();
        TfrmRemesasBancarias* w = ventana();
        QVERIFY(w->qryDatos->localizar("CODIGO", 1));
        QCOMPARE(w->qryFacturas->valorEn(0, "DEUDA").toDouble(), 121.0);

        auto otro = bd->segundaConexion();
        // The other connection applies remittance 1 while this window still shows it pending and
        // owing 121.
        AplicarRemesa(1, *otro);
        {
            prueba::Respuestas r({mrSi, mrOk});
            w->boton("btnAdicional")->trigger();
            QCOMPARE(r.textos(), QStringList({"¿Está seguro de dar como cobrados los registros de esta remesa?",
                                              "La remesa ya ha sido aplicada"}));
        }
        QCOMPARE(w->remesaActual(), 1);
        QCOMPARE(w->qryDatos->valor("APLICADO_DOMI").toString(), QString("S"));
        // Both lists were read again after the refusal, so the debt now shows 0.
        QCOMPARE(w->qryFacturas->valorEn(0, "DEUDA").toDouble(), 0.0);
        w->btnExcel->trigger();
        const QStringList filas = prueba::hojaLibro(QDir(m_dir->path()).filePath("Remesa bancaria 1.xlsx"));
        QCOMPARE(filas.size(), 3);
        // The export uses the data read again: amount 121, debt 0.
        QVERIFY2(filas.at(2).endsWith("\tn:121\tn:0"), qPrintable(filas.at(2)));

        QVERIFY(w->qryDatos->localizar("CODIGO", 2));
        {
            // Si for the question, Ok for the success message, Ok for the notice naming the late
            // invoice.
            prueba::Respuestas r({mrSi, mrOk, mrOk});
            w->boton("btnAdicional")->trigger();
            QCOMPARE(r.textos().size(), 3);
            QCOMPARE(r.textos().at(2),
                     QStringLiteral("No se han cobrado estas facturas porque se emitieron después de la fecha de cargo de la remesa; "
                                    "han salido de ella y pueden incluirse en otra:\r\nFactura 0000000003 (DIAZ, LUIS), emitida el ")
                         + manana.toString("dd/MM/yyyy"));
        }
        QCOMPARE(columna(w->qryFacturas, "CODRECAUDACION"), QList<int>({2}));
        QVERIFY(remesaDe(3).isNull());
        // Invoice 3 is left with 0 here, while invoice 2 holds its full 60.
        QCOMPARE(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 3").toDouble(), 0.0);
        QCOMPARE(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 2").toDouble(), 60.0);
    }

    // The invoice list into the documents folder under the remittance's name, opened with the
    // desktop's program: a workbook a reader opens with the grid's rows, and an HTML page that
    // holds them too.
    void exportaciones()
    {
        remesa(7);
        // Bank "0049" tests that a leading zero survives the export.
        facturas({{1, "ZAPATA, ANA", 121.00, 21.00, "2100", 7}, {2, "ALBA, EVA", 60.50, 0, "0049", 7}});
        GestionRemesasBancarias();
        TfrmRemesasBancarias* w = ventana();
        // No answers are queued, and the empty list below proves that no message was shown.
        prueba::Respuestas r;
        w->btnExcel->trigger();
        w->btnHtml->trigger();
        const QString libro = QDir(m_dir->path()).filePath("Remesa bancaria 7.xlsx");
        const QString pagina = QDir(m_dir->path()).filePath("Remesa bancaria 7.html");
        // The opener receives the workbook first, then the page, both named after remittance 7.
        QCOMPARE(m_abiertos, QStringList({libro, pagina}));
        // Amounts as numbers, codes and account digits as text (their leading zeros kept).
        const QStringList filas = prueba::hojaLibro(libro);
        // Two rows come before the invoices; row 1 holds the headers.
        QCOMPARE(filas.size(), 4);
        QCOMPARE(filas.at(1), QString("s:Cliente\ts:Factura\ts:Banco\ts:Sucursal\ts:Dc\ts:Cuenta\ts:Importe\ts:Deuda"));
        // The rows are ordered by client name. The "s:" and "n:" prefixes show text and number
        // cells.
        QCOMPARE(filas.at(2), QString("s:ALBA, EVA\ts:0000000002\ts:0049\ts:0001\ts:45\ts:1234567890\tn:60.5\tn:60.5"));
        // ZAPATA's debt is 121 − 21 = 100.
        QCOMPARE(filas.at(3), QString("s:ZAPATA, ANA\ts:0000000001\ts:2100\ts:0001\ts:45\ts:1234567890\tn:121\tn:100"));
        QFile f(pagina);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (const char* t : {"ALBA, EVA", "ZAPATA, ANA", "0049", "Deuda"}) QVERIFY2(html.contains(t), t);
        QVERIFY(r.textos().isEmpty());

        // No program to open them with: each export says which one is missing.
        plataforma::setAbridor([](const QString&) { return false; });
        r << mrOk << mrOk;
        w->btnExcel->trigger();
        w->btnHtml->trigger();
        QCOMPARE(r.textos().size(), 2);
        QVERIFY2(r.textos().at(0).startsWith("No se ha podido iniciar, debe tener instalado Microsoft Excel."), qPrintable(r.textos().at(0)));
        QVERIFY2(r.textos().at(1).startsWith("No se ha podido iniciar, debe tener instalado Microsoft Explorer."), qPrintable(r.textos().at(1)));
        // The first of the two messages is shown as information, not as an error.
        QCOMPARE(r.mostrados().at(0).tipo, int(mtInformacion));
    }
};

PLEITORA_QTEST_MAIN(TstRemesas)
#include "tst_remesas.moc"
