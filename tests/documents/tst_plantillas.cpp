// The template windows offscreen over a real database: the three lists (what each shows, a new
// template and its starting document, the save checks, delete, the design gate), the editor
// (working file, "Guardar", closing with and without storing, placeholders to the clipboard, the
// field picker, orientation, import, old formats), the chooser, the document-name prompt, and the
// case file window's "Imprimir" and "Crear documento Word" through the registered services.
#include "platform/docx_prueba.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/util/carpetas.h"
#include "casefiles/expedientes.h"
#include "casefiles/expedientesabiertos.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/data/dm.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/ventanas.h"
#include "directories/frmpartes.h"
#include "directories/partes.h"
#include "documents/combinar.h"
#include "documents/plantillas.h"
#include "documents/plantillasdialogos.h"
#include "documents/plantillaseditor.h"
#include "documents/plantillaslista.h"
#include "platform/docx.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

namespace pd = prueba::docx;

namespace {

// Kept byte for byte because every test compares the queued answers' texts against these
// constants.
const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
// The trailing space is part of the delete question and is compared as is.
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString kGuardarCambios = QStringLiteral("¿Desea guardar los cambios en la plantilla?");
// Asked only when the working file's lock file is present at close, as the two "still open" tests
// set up.
const QString kSigueAbierto = QStringLiteral(
    "El documento de la plantilla sigue abierto en el procesador de textos.\r\n"
    "¿Desea que lo que guarde en él al terminar se guarde también en la plantilla?\r\n"
    "Si responde No, se descartará lo que no esté guardado ya en la plantilla.");

// LibreOffice's lock file of a document: the word processor has it open.
QString candado(const QString& fichero)
{
    // For /tmp/x/carta.docx this gives /tmp/x/.~lock.carta.docx#, which the tests create and
    // remove to stand for the word processor holding the file.
    const QFileInfo f(fichero);
    return f.dir().filePath(".~lock." + f.fileName() + "#");
}

// A minimal valid .docx with one paragraph, which pd::Parrafos can read back for comparisons.
QByteArray docx(const QString& texto) { return pd::Construir(pd::Parrafo(texto)); }

// A template row; returns its number.
int plantilla(const QString& nombre, int fuente, const QString& descripcion, const QVariant& documento = QVariant())
{
    // The number comes from the LIST_NUEVOINFORME procedure, as the window's own "Nuevo" does, and
    // the row is written in the shared transaction so the windows under test see it at once.
    const int codigo = fb::ejecutarProcedimiento(dm->dbInformes, dm->transacion, "LIST_NUEVOINFORME").valor("CODIGO").toInt();
    fb::ejecutar(dm->dbInformes, dm->transacion,
                 "INSERT INTO LIST_INFORME (CODLISTADO, CODFUENTE, DESCRIP, DOCUMENTO, NOMBRECORTO, CODTEMA) VALUES (:c, :f, :d, :doc, :n, 13)",
                 {{"c", codigo}, {"f", fuente}, {"d", descripcion}, {"doc", documento}, {"n", nombre}});
    return codigo;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// rather than the test harness.
QByteArray leer(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString& fichero, const QByteArray& datos)
{
    // QVERIFY only returns from this helper on failure; the calling test records the failure and
    // goes on.
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// Reads every row before counting, then collects one column as text in the query's own order,
// which is the order the tests assert.
QStringList filas(Consulta* q, const QString& campo)
{
    // leerTodo comes first so filasLeidas covers every row, not only those fetched so far.
    q->leerTodo();
    QStringList r;
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, campo).toString();
    return r;
}

} // namespace

// One test class for the template windows; each test runs on a fresh database and a recording
// desktop opener, and windows opened by the application land in a shared MDI area.
class TstPlantillas : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // Filled by the opener installed in init; tests assert exactly which files were handed over
    // and in what order.
    QStringList abiertos; // what was handed to the desktop
    // Created once for the whole run so application code that opens MDI windows always has an area
    // to use.
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;

    // What another workstation reads in the templates database.
    QVariant enOtra(const QString& sql, const QVariantMap& p = {})
    {
        // A separate connection per call, so each read shows what is stored for everyone, not just
        // what the test's own transaction sees.
        auto otra = bd->segundaConexion();
        return fb::escalar(otra->dbInformes, otra->transacion, sql, p);
    }

private slots:
    void initTestCase()
    {
        // The window must be shown and exposed before tests check isVisible on controls inside the
        // windows they open.
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        // Registers the area with the application so AbrirExpediente and AbrirClienteContrario
        // open their windows inside it.
        setAreaMdi(m_area);
    }
    // Deleting the main window also deletes the area and any subwindow still in it.
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        // A new test database per test, so template numbers and rows never carry over between
        // tests.
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        abiertos.clear();
        // Records each file instead of launching a program; returning true tells the caller the
        // open succeeded.
        plataforma::setAbridor([this](const QString& f) {
            abiertos << f;
            return true;
        });
    }
    void cleanup()
    {
        // Windows opened by the case file and party tests would otherwise stay in the shared area
        // and keep the old database in use.
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        // Resets the registered services so registrarServiciosPlantillas in one test does not
        // reach the next.
        serviciosExpediente() = ServiciosExpediente{};
        serviciosPartes() = ServiciosPartes{};
        plataforma::setAbridor(nullptr);
        mensajes::setRespondedor(nullptr);
        // Only .docx names containing a hyphen are removed here; other recorded files, such as
        // editor working files, are left to the windows that own them.
        for (const QString& f : abiertos)
            if (f.endsWith(".docx") && QFileInfo(f).fileName().contains('-')) QFile::remove(f);
        // The database goes last, after every window that reads it is gone.
        bd.reset();
    }

    // ------------------------------------------------------------ the lists

    // Each list shows its own source's templates, never its starting document.
    void listasPorFuente_data()
    {
        QTest::addColumn<int>("fuente");
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("pestana");
        // Source 56 is clients, 57 case files and 58 opposing parties; the object name and titles
        // differ per source, including their capitalisation.
        QTest::newRow("clientes") << 56 << "frmPlantillaClientes" << "Diseño de plantillas de clientes" << "Listado de plantillas de clientes";
        QTest::newRow("expedientes") << 57 << "frmPlantillaExpedientes" << "Diseño de plantillas de Expedientes"
                                     << "Listado de plantillas de Expedientes";
        QTest::newRow("contrarios") << 58 << "frmPlantillacontrarios" << "Diseño de plantillas de contrarios"
                                    << "Listado de plantillas de contrarios";
    }
    void listasPorFuente()
    {
        QFETCH(int, fuente);
        QFETCH(QString, objeto);
        QFETCH(QString, titulo);
        QFETCH(QString, pestana);
        // Templates of all three sources are inserted each time, so a list showing another
        // source's rows fails the comparison.
        plantilla("C1", 56, "CLIENTE UNO");
        plantilla("E1", 57, "EXPEDIENTE UNO");
        plantilla("E2", 57, "EXPEDIENTE DOS");
        plantilla("K1", 58, "CONTRARIO UNO");
        const QMap<int, QStringList> esperado = {{56, {"C1"}}, {57, {"E1", "E2"}}, {58, {"K1"}}};

        // buscar and imprimir start true, so the final check passes only if the window really hid
        // both buttons.
        bool visto = false;
        QStringList codigos;
        QString vistoObjeto, vistoTitulo, vistaPestana;
        bool buscar = true, imprimir = true;
        // The handler runs while the window is up, inside the call that shows it; visto proves it
        // ran, and Salir closes the window so that call returns.
        prueba::alAparecer<TfrmPlantillas>(
            [&](TfrmPlantillas* w) {
                vistoObjeto = w->objectName();
                vistoTitulo = w->windowTitle();
                // Page 1 is the list page; its tab text is the per-source caption.
                vistaPestana = w->pcDatos()->tabText(1);
                buscar = w->boton(RolBoton::Buscar)->isVisible();
                imprimir = w->boton(RolBoton::Imprimir)->isVisible();
                codigos = filas(w->qryDatos, "NOMBRECORTO");
                w->boton(RolBoton::Salir)->trigger();
            },
            &visto);
        // Each source has its own entry point; the data row picks which one to call.
        if (fuente == 56) MostrarPlantillasClientes();
        else if (fuente == 57) MostrarPlantillasExpedientes();
        else MostrarPlantillasContrarios();
        QVERIFY(visto);
        QCOMPARE(vistoObjeto, objeto);
        QCOMPARE(vistoTitulo, titulo);
        QCOMPARE(vistaPestana, pestana);
        QVERIFY(!buscar && !imprimir);
        // Row 1, the starting document, is absent from every list even though it exists in the
        // table.
        QCOMPARE(codigos, esperado.value(fuente));
    }

    // A new client template: its number from LIST_NUEVOINFORME, the defaults, a copy of the
    // starting document of row 1; listed by the client chooser, never by the case-file one.
    void nuevaPlantillaConElDocumentoBase()
    {
        const QByteArray base = docx("Membrete del despacho");
        // Row 1 holds the starting document that a new template copies.
        fb::ejecutar(dm->dbInformes, dm->transacion, "UPDATE LIST_INFORME SET DOCUMENTO = :d WHERE CODLISTADO = 1", {{"d", base}});

        TfrmPlantillaClientes w;
        w.qryDatos->abrir();
        w.show();
        // Starting on the list page checks that "Nuevo" switches back to the data page.
        w.pcDatos()->setCurrentIndex(1);
        // Answers queue in order; the one Si is consumed by the save question.
        prueba::Respuestas r({mrSi});
        w.boton(RolBoton::Nuevo)->trigger();
        QCOMPARE(w.pcDatos()->currentIndex(), 0);
        QCOMPARE(w.qryDatos->estado(), Consulta::Estado::Insertando);
        // The code shown is the procedure's first value on the test database, set before anything
        // is typed.
        QCOMPARE(w.qryDatos->valor("CODLISTADO").toInt(), 4);
        QTest::keyClicks(w.edCodigo(), "bienv");
        QTest::keyClicks(w.edDescripcion(), "carta de bienvenida");
        // Lower-case typing is stored in upper case, as is the description.
        QCOMPARE(w.edCodigo()->text(), QString("BIENV"));
        w.boton(RolBoton::Grabar)->trigger();
        QCOMPARE(r.textos(), QStringList{kGrabar});
        QCOMPARE(w.qryDatos->estado(), Consulta::Estado::Navegando);

        // As another workstation sees it.
        QCOMPARE(enOtra("SELECT NOMBRECORTO || '|' || DESCRIP || '|' || CODFUENTE || '|' || COMPARTIDO || '|' || PLANTILLA || '|' || "
                        "CODTEMA || '|' || CODUSUARIO FROM LIST_INFORME WHERE CODLISTADO = 4")
                     .toString(),
                 QString("BIENV|CARTA DE BIENVENIDA|56|S|N|13|0"));
        // The new row holds a byte-for-byte copy of row 1's document.
        QCOMPARE(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE CODLISTADO = 4").toByteArray(), base);

        // The client chooser lists the new template; the case-file chooser lists nothing, since
        // neither row 1 nor any client template belongs to it.
        for (int fuente : {56, 57}) {
            QStringList vistas;
            prueba::alAparecer<TfrmbuscaPlantilla>([&](TfrmbuscaPlantilla* f) {
                vistas = filas(f->qrybuscar(), "NOMBRECORTO");
                // Rejecting returns without a choice; only the listed rows matter here.
                f->reject();
            });
            QString campo = "NOMBRECORTO";
            bool acepta = true;
            BuscaPlantilla(campo, fuente, acepta);
            QCOMPARE(vistas, fuente == 56 ? QStringList{"BIENV"} : QStringList{});
        }
    }

    // The save checks in order; a code of another template (of any source) is refused for a new
    // row and for a changed code, while changing only the name checks nothing.
    void comprobacionesAlGrabar()
    {
        // CARTA belongs to source 57, so refusing it from the client window shows the duplicate
        // check spans every source.
        plantilla("CARTA", 57, "CARTA DE EXPEDIENTE");
        // Kept to test editing an existing client row later.
        const int propia = plantilla("AVISO", 56, "AVISO AL CLIENTE");

        TfrmPlantillaClientes w;
        w.qryDatos->abrir();
        w.show();
        {
            // Four OK answers, one for each warning the four saves raise.
            prueba::Respuestas r({mrOk, mrOk, mrOk, mrOk});
            w.boton(RolBoton::Nuevo)->trigger();
            // Empty code: the first check fires before the description is looked at.
            w.boton(RolBoton::Grabar)->trigger();
            // A code of spaces counts as empty and raises the same message.
            QTest::keyClicks(w.edCodigo(), "  ");
            w.boton(RolBoton::Grabar)->trigger();
            // Cleared first, since keyClicks appends to whatever the field holds.
            w.edCodigo()->clear();
            QTest::keyClicks(w.edCodigo(), "carta");
            // Code given but no description: the second check.
            w.boton(RolBoton::Grabar)->trigger();
            QTest::keyClicks(w.edDescripcion(), "otra carta");
            // Code and description given; CARTA exists in source 57.
            w.boton(RolBoton::Grabar)->trigger(); // the duplicate across sources
            QCOMPARE(r.textos(), (QStringList{"Debe indicar el código", "Debe indicar el código", "Debe indicar la descripción de la plantilla",
                                              "El código de plantilla ya existe"}));
            // The duplicate message is informational, unlike the design warning later.
            QCOMPARE(r.ultimo().tipo, mtInformacion);
            // Refused saves leave the new row in insert mode, so the next block only has to change
            // the code.
            QCOMPARE(w.qryDatos->estado(), Consulta::Estado::Insertando);
        }
        {
            prueba::Respuestas r({mrSi});
            w.edCodigo()->clear();
            // CARTA2 is unused, so every check passes and only the confirmation is asked.
            QTest::keyClicks(w.edCodigo(), "carta2");
            w.boton(RolBoton::Grabar)->trigger();
            QCOMPARE(r.textos(), QStringList{kGrabar});
        }
        // An existing template: its name alone changes freely; its code not to another's.
        QVERIFY(w.qryDatos->localizar("CODLISTADO", propia));
        {
            prueba::Respuestas r({mrSi});
            // Appended to the existing description; only the name changes, so the code checks are
            // not run.
            QTest::keyClicks(w.edDescripcion(), " urgente");
            w.boton(RolBoton::Grabar)->trigger();
            QCOMPARE(r.textos(), QStringList{kGrabar});
        }
        QCOMPARE(enOtra("SELECT DESCRIP FROM LIST_INFORME WHERE CODLISTADO = :c", {{"c", propia}}).toString(),
                 QString("AVISO AL CLIENTE URGENTE"));
        {
            prueba::Respuestas r({mrOk});
            w.edCodigo()->clear();
            // CARTA2 now belongs to the row saved just before, so changing AVISO's code to it is
            // refused.
            QTest::keyClicks(w.edCodigo(), "carta2");
            w.boton(RolBoton::Grabar)->trigger();
            QCOMPARE(r.textos(), QStringList{"El código de plantilla ya existe"});
        }
        // The refused code never reached the database; AVISO keeps its code.
        QCOMPARE(enOtra("SELECT NOMBRECORTO FROM LIST_INFORME WHERE CODLISTADO = :c", {{"c", propia}}).toString(), QString("AVISO"));
    }

    // While a row is being edited: no page change and no design; a template is deleted after
    // the question.
    void paginasDisenoYBorrado()
    {
        // Only UNO has a stored document; the editor test below opens UNO.
        const int uno = plantilla("UNO", 56, "UNO", docx("uno"));
        plantilla("DOS", 56, "DOS");
        TfrmPlantillaClientes w;
        w.qryDatos->abrir();
        w.show();
        // Typing into a field puts the query into editing state.
        QTest::keyClicks(w.edDescripcion(), "X");
        QCOMPARE(w.qryDatos->estado(), Consulta::Estado::Editando);
        // The page change is refused while editing, so the index stays at 0.
        w.pcDatos()->setCurrentIndex(1);
        QCOMPARE(w.pcDatos()->currentIndex(), 0);
        {
            prueba::Respuestas r({mrOk});
            // Design is refused too, with a warning-type message.
            w.btnDisenar()->click();
            QCOMPARE(r.textos(), QStringList{"Antes de diseñar la plantilla debe grabar los cambios"});
            QCOMPARE(r.ultimo().tipo, mtAtencion);
        }
        // Cancelling returns to browsing, after which the list page can be shown.
        w.qryDatos->cancelar();
        w.pcDatos()->setCurrentIndex(1);
        QCOMPARE(w.pcDatos()->currentIndex(), 1);

        // Browsing: the editor opens on the template shown.
        QVERIFY(w.qryDatos->localizar("CODLISTADO", uno));
        bool visto = false;
        QByteArray trabajo;
        QString titulo;
        // The handler runs while the editor is up and closes it, so the click returns with the
        // working file's contents captured.
        prueba::alAparecer<TFormEditarWord>(
            [&](TFormEditarWord* e) {
                titulo = e->windowTitle();
                trabajo = leer(e->nombreDocumentoTemporal);
                e->close();
            },
            &visto);
        w.btnDisenar()->click();
        QVERIFY(visto);
        QCOMPARE(titulo, QString("Editando plantilla de Word"));
        // The working file starts as the row's stored document.
        QCOMPARE(pd::Parrafos(trabajo), QStringList{"uno"});

        // What the editor stores is never overwritten by the list's copy of the row.
        prueba::alAparecer<TFormEditarWord>([](TFormEditarWord* e) {
            escribir(e->nombreDocumentoTemporal, docx("uno retocado"));
            e->guardar();
            e->close();
        });
        w.btnDisenar()->click();
        {
            prueba::Respuestas r({mrSi});
            QTest::keyClicks(w.edDescripcion(), " BIS");
            w.boton(RolBoton::Grabar)->trigger();
        }
        QCOMPARE(enOtra("SELECT DESCRIP FROM LIST_INFORME WHERE CODLISTADO = :c", {{"c", uno}}).toString(), QString("UNO BIS"));
        QCOMPARE(pd::Parrafos(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE CODLISTADO = :c", {{"c", uno}}).toByteArray()),
                 QStringList{"uno retocado"});

        // Deleting asks first; the Si removes the row for every connection and refreshes the list
        // down to DOS.
        prueba::Respuestas r({mrSi});
        w.boton(RolBoton::Borrar)->trigger();
        QCOMPARE(r.textos(), QStringList{kBorrar});
        QCOMPARE(enOtra("SELECT COUNT(*) FROM LIST_INFORME WHERE CODLISTADO = :c", {{"c", uno}}).toInt(), 0);
        QCOMPARE(filas(w.qryDatos, "NOMBRECORTO"), QStringList{"DOS"});
    }

    // ------------------------------------------------------------ the editor

    // The working file is the stored document; "Guardar" stores it at once for every
    // workstation; closing asks about what was not stored, and "No" keeps what is stored.
    void editorGuardarYCerrar()
    {
        // Source 57, which the editor reads back as codFuente when opened by name.
        plantilla("CARTA", 57, "CARTA", docx("versión 1"));
        QString trabajo;
        {
            TFormEditarWord e;
            // Opening by short name loads the row, writes the working file and hands it to the
            // desktop opener once.
            e.abrirPlantilla("CARTA");
            QCOMPARE(e.codFuente, 57);
            e.show();
            trabajo = e.nombreDocumentoTemporal;
            QCOMPARE(abiertos, QStringList{trabajo});
            QCOMPARE(pd::Parrafos(leer(trabajo)), QStringList{"versión 1"});
            // Nothing counts as changed until the working file differs from what is stored.
            QVERIFY(!e.hayCambios());

            // Writing the file directly stands for a save from the word processor; the editor
            // notices it by the file's contents.
            escribir(trabajo, docx("versión 2"));
            QVERIFY(e.hayCambios());
            // Storing clears the change flag and is visible to another connection at once.
            e.accion("acGuardar")->trigger();
            QVERIFY(!e.hayCambios());
            QCOMPARE(pd::Parrafos(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'CARTA'").toByteArray()),
                     QStringList{"versión 2"});

            escribir(trabajo, docx("versión 3"));
            // No to the save question closes the editor without storing version 3.
            prueba::Respuestas r({mrNo});
            e.accion("acCerrarBoton")->trigger();
            QCOMPARE(r.textos(), QStringList{kGuardarCambios});
            QVERIFY(!e.isVisible());
        }
        QVERIFY(!QFile::exists(trabajo)); // the working file goes with the window
        QCOMPARE(pd::Parrafos(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'CARTA'").toByteArray()),
                 QStringList{"versión 2"});

        // "Si" stores it on the way out; closing unchanged asks nothing.
        {
            // Closing with unsaved changes asks the same question; Si stores version 4 before the
            // window goes.
            TFormEditarWord e;
            e.abrirPlantilla("CARTA");
            e.show();
            escribir(e.nombreDocumentoTemporal, docx("versión 4"));
            prueba::Respuestas r({mrSi});
            e.close();
            QCOMPARE(r.textos(), QStringList{kGuardarCambios});
        }
        QCOMPARE(pd::Parrafos(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'CARTA'").toByteArray()),
                 QStringList{"versión 4"});
        {
            TFormEditarWord e;
            e.abrirPlantilla("CARTA");
            e.show();
            // No answers queued: any question here would find none to consume.
            prueba::Respuestas r;
            e.reject(); // Esc
            QVERIFY(r.textos().isEmpty());
        }

        // An unknown short name throws ErrorInforme with the name in the message; reaching QFAIL
        // means nothing was thrown.
        try {
            editarPlantillaWord("NOHAY");
            QFAIL("sin error");
        } catch (const ErrorInforme& e) {
            QCOMPARE(e.mensaje(), QString("No existe el informe NOHAY"));
        }
    }

    // Closing the editor while the word processor still has the document: with "Si" the working
    // file stays, what is saved in it afterwards reaches the template, and it goes once the
    // word processor lets it go; with "No" the user lets the unsaved edits go and the file goes
    // at once.
    void editorConservaElDocumentoAbiertoEnElProcesador()
    {
        plantilla("CARTA", 57, "CARTA", docx("versión 1"));
        // Reads the stored document's paragraphs from another connection each time it is called.
        const auto guardada = [this] {
            return pd::Parrafos(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'CARTA'").toByteArray());
        };
        QString trabajo;
        {
            TFormEditarWord e;
            e.abrirPlantilla("CARTA");
            e.show();
            trabajo = e.nombreDocumentoTemporal;
            // The lock file makes the editor treat the document as still open in the word
            // processor.
            escribir(candado(trabajo), "ana");
            prueba::Respuestas r({mrSi});
            e.close();
            QCOMPARE(r.textos(), QStringList{kSigueAbierto});
            // With Si, a watcher is left behind that outlives the editor window.
            QVERIFY(e.vigilante());
        }
        // Unlike a normal close, the working file survives the window.
        QVERIFY(QFile::exists(trabajo));
        escribir(trabajo, docx("versión 2"));
        // A later save to the working file is stored by the watcher; the check polls for up to 15
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(guardada(), QStringList{"versión 2"}, 15000);
        QVERIFY(QFile::exists(trabajo));
        // A half-written save is not taken.
        escribir(trabajo, QByteArray("PK\x03\x04 a medias"));
        // Gives the watcher time to see the broken file before checking nothing changed.
        QTest::qWait(1500);
        QCOMPARE(guardada(), QStringList{"versión 2"});
        // A final valid save, then the lock goes: the watcher stores version 3 and removes the
        // working file.
        escribir(trabajo, docx("versión 3"));
        QFile::remove(candado(trabajo));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(trabajo), 15000);
        QCOMPARE(guardada(), QStringList{"versión 3"});
        // The watcher unregisters itself once done.
        QTRY_VERIFY(VigilantePlantilla::activos().isEmpty());

        {
            TFormEditarWord e;
            e.abrirPlantilla("CARTA");
            e.show();
            trabajo = e.nombreDocumentoTemporal;
            escribir(candado(trabajo), "ana");
            escribir(trabajo, docx("versión 4"));
            // First No refuses storing version 4, second No declines keeping the file open for the
            // word processor.
            prueba::Respuestas r({mrNo, mrNo});
            e.close();
            QCOMPARE(r.textos(), QStringList({kGuardarCambios, kSigueAbierto}));
            // No watcher when the user lets the unsaved edits go.
            QVERIFY(!e.vigilante());
        }
        QVERIFY(!QFile::exists(trabajo));
        // The lock file was the test's own and is removed by hand.
        QFile::remove(candado(trabajo));
        // Version 4 was never stored.
        QCOMPARE(guardada(), QStringList{"versión 3"});
        QVERIFY(VigilantePlantilla::activos().isEmpty());
    }

    // The placeholders go to the clipboard: the special ones and the field picker's.
    void editorCamposAlPortapapeles()
    {
        plantilla("CARTA", 57, "CARTA", docx("x"));
        TFormEditarWord e;
        e.abrirPlantilla("CARTA");
        e.show();
        // acEspecial0 to acEspecial5 copy these texts in this order.
        const QStringList especiales = {"#$Repetir#", "#$Fin Repetir#", "#$NumReg#", "#$TotalReg#", "#Fecha_Corta#", "#Fecha_Larga#"};
        for (int i = 0; i < especiales.size(); ++i) {
            e.accion(QString("acEspecial%1").arg(i))->trigger();
            QCOMPARE(QGuiApplication::clipboard()->text(), especiales.at(i));
            // The label also shows what was copied.
            QVERIFY(e.lblCampo()->text().contains(especiales.at(i)));
        }
        // The menu text carries the & accelerator before its first letter.
        QCOMPARE(e.menuEspeciales()->actions().first()->text(), QString("&Repetir"));

        // The picker: the source's catalogue in its order; a total with decimals.
        QStringList lista, avisos;
        // Accepting with no field selected warns and leaves the picker open; then CUANTIA is
        // chosen as a total with 2 decimals.
        prueba::alAparecer<TdlgSeleccionarCampo>([&](TdlgSeleccionarCampo* d) {
            for (int i = 0; i < d->lbCampos()->count(); ++i) lista << d->lbCampos()->item(i)->text();
            {
                prueba::Respuestas r({mrOk});
                d->btnAceptar()->click();
                avisos = r.textos();
            }
            d->lbCampos()->setCurrentRow(static_cast<int>(lista.indexOf("CUANTIA")));
            d->chTotal()->setChecked(true);
            d->udDecimales()->setValue(2);
            d->btnAceptar()->click();
        });
        e.accion("acInsertarCampo")->trigger();
        QCOMPARE(avisos, QStringList{"Debe seleccionar un campo"});
        // The first entries of source 57's catalogue, in its own order rather than alphabetical.
        QCOMPARE(lista.mid(0, 3), (QStringList{"NUMERO", "ANO", "FECHAALTA"}));
        // The picker's text is wrapped in # before it is copied.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("#$TOTAL(CUANTIA,2)#"));

        // Cancelled: nothing copied.
        QGuiApplication::clipboard()->setText("antes");
        prueba::alAparecer<TdlgSeleccionarCampo>([](TdlgSeleccionarCampo* d) {
            d->lbCampos()->setCurrentRow(0);
            d->rbFormato('H')->setChecked(true);
            d->btnCancelar()->click();
        });
        e.accion("acInsertarCampo")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("antes"));
    }

    void textoDelSelector_data()
    {
        QTest::addColumn<bool>("total");
        QTest::addColumn<int>("decimales");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("texto");
        // A total wraps the field in $TOTAL(...); decimals are added only when above zero, so
        // "total de fecha" gives $TOTAL(IMPORTE,C).
        QTest::newRow("total con decimales") << true << 2 << "" << "$TOTAL(IMPORTE,2)";
        QTest::newRow("fecha con hora") << false << 0 << "H" << "IMPORTE,H";
        QTest::newRow("fecha larga") << false << 0 << "L" << "IMPORTE,L";
        QTest::newRow("solo el campo") << false << 0 << "" << "IMPORTE";
        // Field, then decimals, then the date letter: 3 and C give IMPORTE,3,C.
        QTest::newRow("decimales y fecha") << false << 3 << "C" << "IMPORTE,3,C";
        QTest::newRow("total de fecha") << true << 0 << "C" << "$TOTAL(IMPORTE,C)";
    }
    void textoDelSelector()
    {
        QFETCH(bool, total);
        QFETCH(int, decimales);
        QFETCH(QString, fecha);
        QFETCH(QString, texto);
        // An empty date column becomes a null QChar; the padded field name comes back trimmed.
        QCOMPARE(TextoCampoSeleccionado(" IMPORTE ", total, decimales, fecha.isEmpty() ? QChar() : fecha.at(0)), texto);
    }

    // Orientation on the working file; a .docx imported and stored; other formats refused.
    void editorOrientacionEImportacion()
    {
        plantilla("CARTA", 56, "CARTA", docx("x"));
        TFormEditarWord e;
        e.abrirPlantilla("CARTA");
        e.show();
        // Each action rewrites the working file's page orientation in place.
        e.accion("acApaisada")->trigger();
        QVERIFY(plataforma::docx::EsApaisado(leer(e.nombreDocumentoTemporal)));
        e.accion("acVertical")->trigger();
        QVERIFY(!plataforma::docx::EsApaisado(leer(e.nombreDocumentoTemporal)));

        QTemporaryDir dir;
        const QString bueno = dir.filePath("importado.docx");
        // Named .docx but not a Word document: the check goes by content, not by extension.
        const QString malo = dir.filePath("texto.docx");
        escribir(bueno, docx("importado"));
        escribir(malo, "no es word");
        {
            prueba::Respuestas r({mrOk});
            // The refusal shows the file's full path and leaves the working file as it was.
            QVERIFY(!e.importarDocumento(malo));
            QCOMPARE(r.textos(), QStringList{QString("El fichero %1 no es un documento de Word .docx").arg(malo)});
        }
        // Cleared so the check sees only the reopen caused by the import.
        abiertos.clear();
        // A good import replaces the working file and hands it to the opener again.
        QVERIFY(e.importarDocumento(bueno));
        QCOMPARE(abiertos, QStringList{e.nombreDocumentoTemporal});
        // Importing does not store by itself; guardar does.
        QVERIFY(e.guardar());
        QCOMPARE(pd::Parrafos(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'CARTA'").toByteArray()),
                 QStringList{"importado"});
    }

    // A template never designed opens as a blank document; one stored in an old format opens as
    // what it is and is not stored back until it is a .docx.
    void editorDocumentoVacioYFormatosAntiguos()
    {
        // No document stored for this template.
        plantilla("NUEVA", 58, "NUEVA");
        {
            TFormEditarWord e;
            e.abrirPlantilla("NUEVA");
            e.show();
            // The blank document has one empty paragraph.
            QCOMPARE(pd::Parrafos(leer(e.nombreDocumentoTemporal)), QStringList{""});
            // Storing a blank document writes a real .docx, checked by its detected format.
            QVERIFY(e.guardar());
        }
        QCOMPARE(plataforma::docx::DetectarFormato(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'NUEVA'").toByteArray()),
                 plataforma::docx::Formato::Docx);

        // Without the office suite to convert it.
        plataforma::docx::setProgramaConversor("/no/existe/soffice");
        // An RTF template, with conversion made impossible by the missing program set above.
        const QByteArray rtf = "{\\rtf1\\ansi plantilla antigua}";
        plantilla("ANTIGUA", 58, "ANTIGUA", rtf);
        TFormEditarWord e;
        e.abrirPlantilla("ANTIGUA");
        e.show();
        // The working file keeps the old format's extension and exact bytes.
        QVERIFY(e.nombreDocumentoTemporal.endsWith(".rtf"));
        QCOMPARE(leer(e.nombreDocumentoTemporal), rtf);
        prueba::Respuestas r({mrOk});
        // Storing is refused with a warning while the file is not a .docx, and the stored RTF
        // stays unchanged.
        QVERIFY(!e.guardar());
        QCOMPARE(r.ultimo().tipo, mtAtencion);
        QCOMPARE(enOtra("SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'ANTIGUA'").toByteArray(), rtf);
        // Restores the default converter so other tests are not affected.
        plataforma::docx::setProgramaConversor(QString());
    }

    // ------------------------------------------------------------ chooser and name prompt

    void elSelectorDePlantillas()
    {
        // Inserted out of order; the chooser sorts by description, and the client template must
        // not appear.
        plantilla("ZETA", 57, "ZETA ÚLTIMA");
        plantilla("ALFA", 57, "ALFA PRIMERA");
        plantilla("OTRA", 56, "DE CLIENTES");
        QStringList nombres;
        QString cabecera;
        bool conBusqueda = true;
        prueba::alAparecer<TfrmbuscaPlantilla>([&](TfrmbuscaPlantilla* f) {
            nombres = filas(f->qrybuscar(), "DESCRIP");
            cabecera = f->cxGrid1()->model()->headerData(0, Qt::Horizontal).toString();
            // The chooser shows neither search box nor field combo.
            conBusqueda = f->edBuscar()->isVisible() || f->cbCampos()->isVisible();
            // Locating moves the chooser's current row; FlatButton1 accepts it.
            f->qrybuscar()->localizar("DESCRIP", "ZETA ÚLTIMA");
            f->FlatButton1()->click();
        });
        // On entry campo names a column; on accept it is replaced by that column's value for the
        // chosen row, here ZETA.
        QString campo = "NOMBRECORTO";
        bool acepta = false;
        BuscaPlantilla(campo, 57, acepta);
        QCOMPARE(nombres, (QStringList{"ALFA PRIMERA", "ZETA ÚLTIMA"}));
        QCOMPARE(cabecera, QString("Nombre de la plantilla"));
        QVERIFY(!conBusqueda);
        QVERIFY(acepta);
        QCOMPARE(campo, QString("ZETA"));

        // Cancelled: nothing changes.
        prueba::alAparecer<TfrmbuscaPlantilla>([](TfrmbuscaPlantilla* f) { f->FlatButton2()->click(); });
        campo = "NOMBRECORTO";
        BuscaPlantilla(campo, 57, acepta);
        QVERIFY(!acepta);
        QCOMPARE(campo, QString("NOMBRECORTO"));

        // A column the chooser does not hand out.
        prueba::alAparecer<TfrmbuscaPlantilla>([](TfrmbuscaPlantilla* f) { f->FlatButton1()->click(); });
        prueba::Respuestas r({mrOk});
        // DOCUMENTO is a column the chooser cannot hand back, so an error message is shown and
        // acepta is left false.
        campo = "DOCUMENTO";
        BuscaPlantilla(campo, 57, acepta);
        QVERIFY(!acepta);
        QVERIFY(r.ultimo().texto.startsWith("Ha ocurrido el siguiente error "));
    }

    void elNombreDelDocumento_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("mensaje");
        // Blank, path separators and a leading dot are each refused with their own message; an
        // ordinary name passes.
        QTest::newRow("vacío") << "   " << "Debe indicar el nombre del documento";
        QTest::newRow("barra") << "../otra/carta" << "El nombre del documento no puede contener los caracteres / ni \\";
        QTest::newRow("barra invertida") << "a\\b" << "El nombre del documento no puede contener los caracteres / ni \\";
        QTest::newRow("oculto") << ".carta" << "El nombre del documento no puede empezar por un punto";
        QTest::newRow("bueno") << "carta al cliente" << "";
    }
    void elNombreDelDocumento()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, mensaje);
        prueba::Respuestas r;
        // One OK only when a validation message is expected.
        if (!mensaje.isEmpty()) r << mrOk;
        bool sigueAbierto = false;
        QString titulo;
        // On bad input the prompt stays open after Aceptar, so the handler cancels it to let the
        // call return.
        prueba::alAparecer<TfrmFichero>([&](TfrmFichero* f) {
            titulo = f->windowTitle();
            QTest::keyClicks(f->edNombre(), tecleado);
            f->btnAceptar()->click();
            sigueAbierto = f->isVisible();
            if (sigueAbierto) f->btnCancelar()->click();
        });
        QString nombre;
        // acepta starts opposite to the expected result, so the check proves the prompt set it.
        bool acepta = !mensaje.isEmpty();
        PideNombreFichero(nombre, acepta);
        QCOMPARE(titulo, QString("Nombre del fichero"));
        QCOMPARE(sigueAbierto, !mensaje.isEmpty());
        QCOMPARE(acepta, mensaje.isEmpty());
        // The name is returned upper-cased in every row, including those cancelled after a
        // refusal.
        QCOMPARE(nombre, tecleado.toUpper());
        QCOMPARE(r.textos(), mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
    }

    // ------------------------------------------------------------ the case file window

    // "Imprimir" picks a case-file template and opens the merged document; "Crear documento
    // Word" asks for the name and creates the document in the case file's folder.
    void desdeLaFichaDelExpediente()
    {
        // Registers the services the case-file window calls for "Imprimir" and "Crear documento
        // Word".
        registrarServiciosPlantillas();
        // The least data a case file needs: a matter type, a procedure type, a client and the link
        // between case and client.
        dm->ejecutar("INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')");
        dm->ejecutar("INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')");
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'N')");
        const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CERRADO, CIASEGUROS) "
                     "VALUES (:c, 7, 2024, 1, 1, 'N', 'N')",
                     {{"c", codigo}});
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:e, 10)", {{"e", codigo}});
        // The merge replaces #NUMERO#, #ANO# and #NOMBRECLIENTE# from the case file and its
        // client.
        plantilla("CARTAEXP", 57, "CARTA DEL EXPEDIENTE", docx("Expediente #NUMERO#/#ANO# de #NOMBRECLIENTE#"));

        // The window opens inside the shared area set in initTestCase.
        AbrirExpediente(codigo);
        auto* w = VentanaAbierta<TfrmExpedientesAbiertos>("frmExpedientesAbiertos");
        QVERIFY(w);
        QAction* imprimir = w->boton("btnImprimir");
        QVERIFY(imprimir && imprimir->isEnabled());
        bool visto = false;
        // The chooser picks CARTAEXP; the merged document is then handed to the opener exactly
        // once.
        prueba::alAparecer<TfrmbuscaPlantilla>(
            [](TfrmbuscaPlantilla* f) {
                f->qrybuscar()->localizar("NOMBRECORTO", "CARTAEXP");
                f->FlatButton1()->click();
            },
            &visto);
        imprimir->trigger();
        QVERIFY(visto);
        QCOMPARE(abiertos.size(), 1);
        // Number 7, year 2024 and the client's name fill the three placeholders.
        QCOMPARE(pd::Parrafos(leer(abiertos.last())), QStringList{"Expediente 7/2024 de GARCÍA LÓPEZ, ANA"});

        auto* word = w->findChild<QPushButton*>("btnWord");
        QVERIFY(word && word->isEnabled());
        // The name prompt gets "demanda"; the document is created as DEMANDA.rtf in the folder for
        // year 2024 and number 7, then opened.
        prueba::alAparecer<TfrmFichero>([](TfrmFichero* f) {
            QTest::keyClicks(f->edNombre(), "demanda");
            f->btnAceptar()->click();
        });
        word->click();
        const QString ruta = CarpetaExpediente(2024, 7) + "/DEMANDA.rtf";
        QVERIFY2(QFile::exists(ruta), qPrintable(ruta));
        QCOMPARE(abiertos.last(), ruta);
    }

    // The opposing party window's "Imprimir plantillas en Word": the chooser of source 58 and the
    // merge on the party shown.
    void desdeLaFichaDelContrario()
    {
        registrarServiciosPlantillas();
        // Two opposing parties, so the merge must use the one shown, code 20.
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, NIF) VALUES (20, 'CONTRARIO S.A.', 'B12345678')");
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, NIF) VALUES (21, 'OTRO', 'X')");
        plantilla("REQ", 58, "REQUERIMIENTO", docx("Muy señores de #APEYNOM# (#NIF#):"));
        // A client template that the source-58 chooser must not offer.
        plantilla("CLI", 56, "DE CLIENTES", docx("no"));

        AbrirClienteContrario(20);
        auto* f = m_area->findChild<TfrmPartes*>();
        QVERIFY(f && f->acImprimirPlantillas());
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 20);
        // The menu's aboutToShow is emitted when the menu exists, so any enabling done there runs
        // without showing it.
        if (auto* menu = f->findChild<QMenu*>("mnuImprimir")) emit menu->aboutToShow();
        QVERIFY(f->acImprimirPlantillas()->isEnabled());
        QStringList ofrecidas;
        prueba::alAparecer<TfrmbuscaPlantilla>([&](TfrmbuscaPlantilla* b) {
            ofrecidas = filas(b->qrybuscar(), "NOMBRECORTO");
            b->FlatButton1()->click();
        });
        // The chooser offers only REQ; accepting merges it on party 20 and opens one document.
        f->acImprimirPlantillas()->trigger();
        QCOMPARE(ofrecidas, QStringList{"REQ"});
        QCOMPARE(abiertos.size(), 1);
        // #APEYNOM# and #NIF# come from party 20, not from party 21.
        QCOMPARE(pd::Parrafos(leer(abiertos.last())), QStringList{"Muy señores de CONTRARIO S.A. (B12345678):"});
    }
};

PLEITORA_QTEST_MAIN(TstPlantillas)
#include "tst_plantillas.moc"
