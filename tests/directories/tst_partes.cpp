// The party directory windows end to end, offscreen over a real database: each kind opened from
// its show procedure, a row added, changed and deleted, a party linked to a case file kept with
// its message, "Buscar" through the kind's search dialog and the case-file grids; then the save
// rules (name, bank block, fresh code against another workstation, dates, the NIF letter), the
// notes stored as RTF, printing to PDF, the tab lock, the open procedures, the case-file filters
// per kind, mail, and the case file window opening a party. What other workstations see is read
// through a second attachment.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "casefiles/expedientes.h"
#include "casefiles/expedientesabiertos.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/iban/frmcalculoiban.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "directories/frmmunicipio.h"
#include "directories/frmpartes.h"
#include "directories/notas.h"
#include "directories/partes.h"
#include "directories/tbuscar.h"
#include "platform/rtf.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

namespace {

// The test compares these texts word for word with what the answer queue recorded. The spacing,
// the trailing blank in kBorrar and the "\r\n" inside kPendientes must therefore match the
// program's messages exactly.
const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString kPendientes = QStringLiteral("Existen datos pendientes de grabar,¿Desea cancelar los \r\ncambios?");
const QString kRechazo = QStringLiteral("Imposible eliminar el registro porque está incluido en otras tablas");
const QString kSinNombre = QStringLiteral("Debe indicar el Nombre");
const QString kIbanMal = QStringLiteral("El número de cuenta IBAN no es correcto");
const QString kIbanExtranjero = QStringLiteral("IBAN no español , no se verificará dicha cuenta");

// What the tests know of each kind, written out here rather than read from the program.
struct Tipo {
    // The key that tipo() searches for. The window-opening procedures below are called through the
    // two function pointers that follow it.
    TipoParte tipo;
    void (*mostrar)();
    // Tests that call t.abrir do not check it for null. Their data rows must therefore never
    // choose the own-lawyer kind.
    void (*abrir)(int); // none for own lawyers
    // clase is compared with the window's meta-object class name. objeto is the object name that
    // ventana() uses to find the open window.
    const char* clase;
    const char* objeto;
    const char* titulo;
    // Table and column names are pasted into SQL with QString::arg, so they must be plain
    // identifiers.
    const char* tabla;
    const char* nombre;   // name column
    const char* telefono; // first telephone column
    const char* enlace;   // link table of case files (none for own lawyers)
    const char* columna;  // its column for the party
    // Compared with the informational message shown when a linked party is deleted, including its
    // "\r\n".
    const char* borrado;  // message refusing to delete a linked party
    // Only Juzgado is false here. recorrido checks FECHAALTA on a new row only for the kinds
    // marked true.
    bool persona;         // takes today's FECHAALTA when added
};

// Several data functions store int(TipoParte::...) and index this array with it directly. The
// entries must therefore stay in the enum's numeric order. tipo() searches by field and does not
// depend on that order.
const Tipo kTipos[] = {
    {TipoParte::ClienteContrario, MostrarClientesContrarios, AbrirClienteContrario, "TfrmClientesContrarios",
     "frmClientesContrarios", "Fichero de CLIENTES CONTRARIOS", "CLIENTES_CON", "APEYNOM", "TEL", "EXPEDIENTES_CONTRARIOS",
     "CODCLIENTE", "No se puede eliminar este contrario, está incluido en un \r\nexpediente", true},
    {TipoParte::AbogadoContrario, MostrarAbogadosContrarios, AbrirAbogadoContrario, "TfrmAbogadosContrarios",
     "frmAbogadosContrarios", "Fichero de ABOGADOS CONTRARIOS", "ABOGADOS_CON", "APEYNOM", "TEL", "EXPEDIENTES_ABOGADOS_CON",
     "CODABOGADO_CON", "No se puede eliminar este abogado, está incluido en un \r\nexpediente", true},
    {TipoParte::ProcuradorPropio, MostrarProcuradoresPropios, AbrirProcuradorPropio, "TfrmProcuradoresPropios",
     "frmProcuradoresPropios", "Fichero de PROCURADORES PROPIOS", "PROCURADORES", "APEYNOM", "TEL", "EXPEDIENTES_PROCURADORES",
     "CODPROCURADOR", "No se puede eliminar este procurador, está incluido en un \r\nexpediente", true},
    {TipoParte::ProcuradorContrario, MostrarProcuradoresContrarios, AbrirProcuradorContrario, "TfrmProcuradoresContrarios",
     "frmProcuradoresContrarios", "Fichero de PROCURADORES CONTRARIOS", "PROCURADORES_CON", "APEYNOM", "TEL",
     "EXPEDIENTES_PROCURADORES_CON", "CODPROCURADOR_CON",
     "No se puede eliminar este procurador, está incluido en un \r\nexpediente", true},
    {TipoParte::Colaborador, MostrarColaboradores, AbrirColaborador, "TfrmColaboradores", "frmColaboradores",
     "Fichero de COLABORADORES", "COLABORADORES", "APEYNOM", "TEL", "EXPEDIENTES_COLABORADORES", "CODCOLABORADOR",
     "No se puede eliminar este colaborador, está incluido en un \r\nexpediente", true},
    {TipoParte::Organismo, MostrarOrganismos, AbrirOrganismo, "TfrmOrganismos", "frmOrganismos", "Fichero de ORGANISMOS",
     "ORGANISMOS", "APEYNOM", "TEL", "EXPEDIENTES_ORGANISMOS", "CODORGANISMO",
     "No se puede eliminar este registro, está incluido en un \r\nexpediente", true},
    {TipoParte::Juzgado, MostrarJuzgados, AbrirJuzgado, "TfrmJuzgados", "frmJuzgados", "Fichero de JUZGADOS", "JUZGADOS",
     "NOMBRE", "TELEFONO1", "EXPEDIENTES_JUZGADOS", "CODJUZGADO",
     "No se puede eliminar este juzgado, está incluido en un \r\nexpediente", false},
    {TipoParte::AbogadoPropio, MostrarAbogadosPropios, nullptr, "TfrmAbogadosPropios", "frmAbogadosPropios",
     "Fichero de ABOGADOS PROPIOS", "ABOGADOS", "APEYNOM", "TEL", nullptr, nullptr, nullptr, true},
};

// A linear search by kind. A kind with no entry falls back to the first entry, the opposing
// clients, so a lookup never returns nothing.
const Tipo& tipo(TipoParte t)
{
    for (const Tipo& k : kTipos)
        if (k.tipo == t) return k;
    return kTipos[0];
}

// The tables hold UTF-8 literals with accents. Converting with fromUtf8 keeps "É", "Ó" and similar
// letters intact in titles and messages.
QString L(const char* t) { return QString::fromUtf8(t); }

// Finds the kind's open window by its object name. It is null when the show or open procedure did
// not open one, so every caller verifies the result.
TfrmPartes* ventana(const Tipo& t) { return VentanaAbierta<TfrmPartes>(L(t.objeto)); }

template <class T = QWidget>
T* hijo(QWidget* f, const char* nombre)
{
    // A null form yields null as well, so a missing window and a missing control are both reported
    // as a missing control.
    T* w = f ? f->findChild<T*>(L(nombre)) : nullptr;
    // Reporting does not stop the test function, so callers still check the pointer before using
    // it.
    if (!w) prueba::informarFallo(QStringLiteral("no existe el control %1").arg(L(nombre)));
    return w;
}

void pulsar(TfrmPartes* f, const char* nombre)
{
    // A failed QVERIFY2 returns only from this helper. The failure is recorded and the calling
    // test goes on. A button that exists but is disabled fails the same check as one that is
    // missing.
    QAction* a = f->boton(L(nombre));
    QVERIFY2(a && a->isEnabled(), nombre);
    a->trigger();
}

// Types into a bound box as the user does.
void teclear(QWidget* f, const char* nombre, const QString& texto)
{
    // Replaces the whole content the way a user does. selectAll makes the typed keys overwrite the
    // old text, and for an empty text a single Backspace deletes the selection.
    auto* e = hijo<QLineEdit>(f, nombre);
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    else QTest::keyClicks(e, texto);
    // Focus never leaves the box during the test, so editingFinished is emitted by hand. That is
    // what makes the bound field take the typed value.
    emit e->editingFinished();
}

// Writes straight through the data module, bypassing the window. Only the code and name are set,
// and every other column keeps its table default.
void insertarParte(const Tipo& t, int codigo, const QString& nombre)
{
    dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, %2) VALUES (:C, :N)").arg(L(t.tabla), L(t.nombre)),
                 {{"C", codigo}, {"N", nombre}});
}

// A case file as an earlier session left it.
int crearExpediente(int numero, const char* cerrado, const QVariant& tipoExpediente)
{
    // The code comes from the key named CODEXPEDIENTE, as a case file made by the program would
    // get.
    const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
    // FECHAALTA's day is the case number, so numero must be a valid March day. REFPROPIA "REF-n"
    // lets filtrosDeExpedientes tie a grid row back to its case.
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS, TIPO_EXPEDIENTE, FECHAALTA, REFPROPIA, "
                 "DESCRIPCION) VALUES (:C, :N, 2024, :S, 'N', :T, :F, :R, :D)",
                 {{"C", codigo},
                  {"N", numero},
                  {"S", L(cerrado)},
                  {"T", tipoExpediente},
                  {"F", QDateTime(QDate(2024, 3, numero), QTime(0, 0))},
                  {"R", QStringLiteral("REF-%1").arg(numero)},
                  {"D", QStringLiteral("Descripción del asunto %1").arg(numero)}});
    // Returns the case file's code, not its number. enlazar and the double-click test need the
    // code.
    return codigo;
}

void enlazar(const Tipo& t, int codExpediente, int codParte)
{
    // t.enlace and t.columna are null for own lawyers. Callers check t.enlace first, or choose
    // only kinds that have a link table.
    dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODEXPEDIENTE, %2) VALUES (:E, :P)").arg(L(t.enlace), L(t.columna)),
                 {{"E", codExpediente}, {"P", codParte}});
}

// The case numbers a case-file grid shows, in order.
QStringList numerosEn(Consulta* q)
{
    // The whole result is read first so that filasLeidas counts every row, not only those fetched
    // so far.
    q->leerTodo();
    QStringList r;
    // EXPEDIENTE holds number and year, so case 7 of 2024 reads "7/2024".
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, QStringLiteral("EXPEDIENTE")).toString();
    return r;
}

QString programa(const QString& nombre, const QStringList& args)
{
    // Waits up to 30 seconds and returns whatever reached standard output. A program that fails to
    // start or times out gives an empty or partial text, and the content checks then fail.
    QProcess p;
    p.start(nombre, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints through a print-menu entry and returns the text of the PDF the preview writes.
QString imprimirATexto(QAction* accion, const QString& pdf)
{
    // visto records that the preview appeared. escrito records that it wrote the PDF. Both must
    // hold before the file is read back.
    bool visto = false;
    bool escrito = false;
    // The handler is registered before the action is triggered, so it is in place when the preview
    // appears. It writes the PDF and closes the preview so that the trigger returns.
    prueba::alAparecer<TfrmImprimir>(
        [&](TfrmImprimir* p) {
            escrito = p->exportarPdf(pdf);
            p->close();
        },
        &visto);
    accion->trigger();
    // A fixed placeholder makes the later contains() checks fail with a readable text instead of
    // an empty one.
    if (!visto || !escrito) return QStringLiteral("(sin informe)");
    // "-layout" keeps each line's columns in place, which the indexOf ordering checks rely on. "-"
    // sends the text to standard output for programa() to collect.
    return programa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

// Runs every directory window inside one shown main window for the whole run, over a database
// rebuilt for each test function.
class TstPartes : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    // The MDI area the program opens its windows into, passed on through setAreaMdi.
    QMdiArea* m_area = nullptr;
    // Created in init() and reset in cleanup(), so each test function, and each data row, starts
    // from a fresh database.
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // Saved so that bloqueBancario can change region.Pais, with cleanup() putting it back.
    QString m_pais;

    // Reads through the second attachment. A value counts only once it is committed and visible to
    // another workstation, not while it sits in the window's own data.
    QVariant enOtra(const QString& sql, const QVariantMap& p = {}) { return bd->segundaConexion()->escalar(sql, p); }

    // The opposing-party window open on a fresh row typed with a name, ready to be saved.
    TfrmPartes* nuevoContrario(const QString& nombre = QStringLiteral("GARCÍA PÉREZ, ANA"))
    {
        // Uses boton() directly instead of pulsar(), so no enabled check is made. It returns null
        // when the window did not open, so callers verify it.
        MostrarClientesContrarios();
        TfrmPartes* f = ventana(tipo(TipoParte::ClienteContrario));
        if (!f) return nullptr;
        f->boton(QStringLiteral("binsert"))->trigger();
        teclear(f, "edNombre", nombre);
        return f;
    }

private slots:
    void initTestCase()
    {
        // The main window is built once. Waiting until it is exposed lets mouse clicks and key
        // presses reach the MDI children.
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        // From here on, every show and open procedure places its window in this area.
        setAreaMdi(m_area);
    }
    // Deleting the main window also deletes the area and any subwindow still in it.
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        // Read after the database is built, so the country in force for the test is what cleanup()
        // restores.
        m_pais = region.Pais;
    }
    void cleanup()
    {
        // Any edit still open is cancelled before its frame is deleted, so every window goes away
        // in browse state.
        for (QMdiSubWindow* sw : m_area->subWindowList()) {
            if (auto* f = qobject_cast<TfrmPartes*>(VentanaDeMarco(sw)))
                if (f->qryDatos->editando()) f->qryDatos->cancelar();
            delete sw;
        }
        // Resetting to default-constructed services drops the lambdas tests install. Several of
        // those capture locals of a finished test by reference.
        serviciosExpediente() = ServiciosExpediente{};
        serviciosPartes() = ServiciosPartes{};
        region.Pais = m_pais;
        // Drops whatever answer queue the last test left registered.
        mensajes::setRespondedor(nullptr);
        // The database goes last, after every window that used it has been deleted.
        bd.reset();
    }

    // ------------------------------------------------------------ every kind

    void recorrido_data()
    {
        QTest::addColumn<int>("indice");
        // One row per entry in kTipos, named after the window class it checks.
        for (int i = 0; i < int(std::size(kTipos)); ++i) QTest::newRow(kTipos[i].clase) << i;
    }

    // Opened from its show procedure; a row added, changed and deleted, each durable at once;
    // "Buscar" moves the list; the case-file grid follows the list; a party in a case file keeps
    // its row with the kind's message.
    void recorrido()
    {
        QFETCH(int, indice);
        const Tipo& t = kTipos[indice];
        // Three rows with explicit codes. Code 20 is the one that gets linked to a case file.
        insertarParte(t, 10, "PRIMERA");
        insertarParte(t, 20, "SEGUNDA");
        insertarParte(t, 30, "TERCERA");
        int expediente = 0;
        if (t.enlace) {
            // An open judicial case file, so it appears in the first grid of every kind that has
            // case-file grids.
            expediente = crearExpediente(7, "N", QStringLiteral("judicial"));
            enlazar(t, expediente, 20);
        }

        // Answers queued with << are used up by message boxes in order. textos() lists every
        // message shown so far.
        prueba::Respuestas r;
        t.mostrar();
        TfrmPartes* f = ventana(t);
        QVERIFY(f);
        QCOMPARE(f->metaObject()->className(), t.clase);
        QCOMPARE(f->windowTitle(), L(t.titulo));
        // The window opens on the first row, code 10.
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 10);
        // A second call must bring the same window forward. The count of subwindows proves that no
        // second one was made.
        t.mostrar(); // brought forward, not a second one
        QCOMPARE(m_area->subWindowList().size(), 1);

        // A new row: its code from the key procedure, saved at once.
        pulsar(f, "binsert");
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Insertando);
        const int codigo = f->qryDatos->valor("CODIGO").toInt();
        // The three rows above were written with explicit codes and never used the key procedure,
        // so the new row gets 1 from it.
        QCOMPARE(codigo, 1);
        teclear(f, "edNombre", QStringLiteral("NUEVA PARTE, S.L."));
        // The answer is queued before the press, so the save question finds it waiting.
        r << mrSi;
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), QStringList{kGrabar});
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Navegando);
        // Reused for the later checks, including the one proving the deletion reached the
        // database.
        const QString porCodigo = QStringLiteral("select %1 from %2 where codigo = :c").arg(L(t.nombre), L(t.tabla));
        QCOMPARE(enOtra(porCodigo, {{"c", codigo}}).toString(), QString("NUEVA PARTE, S.L."));
        // Kinds that are persons store today at midnight as their "Fecha Alta" when added.
        if (t.persona)
            QCOMPARE(enOtra(QStringLiteral("select fechaalta from %1 where codigo = :c").arg(L(t.tabla)), {{"c", codigo}}).toDateTime(),
                     QDateTime(QDate::currentDate(), QTime(0, 0)));

        // Changed.
        teclear(f, "edTelefono", QStringLiteral("600111222"));
        // Typing into a row that is being browsed puts it into edit by itself.
        QVERIFY(f->qryDatos->editando());
        r << mrSi;
        pulsar(f, "bpost");
        QCOMPARE(enOtra(QStringLiteral("select %1 from %2 where codigo = :c").arg(L(t.telefono), L(t.tabla)), {{"c", codigo}})
                     .toString(),
                 QString("600111222"));

        // "Buscar": the list moves to the row chosen in the kind's search dialog.
        bool visto = false;
        // Reads the whole search result, then accepts row 30. If that row is missing the dialog is
        // rejected instead, so it never stays open.
        prueba::alAparecer<TTfrmBuscar>(
            [](TTfrmBuscar* b) {
                b->qrybuscar()->leerTodo();
                if (b->qrybuscar()->localizar(QStringLiteral("CODIGO"), 30)) b->FlatButton1()->click();
                else b->reject();
            },
            &visto);
        pulsar(f, "btnBuscar");
        QVERIFY(visto);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 30);
        // A rejected search must leave the list where it stood.
        prueba::alAparecer<TTfrmBuscar>([](TTfrmBuscar* b) { b->reject(); }, &visto);
        pulsar(f, "btnBuscar");
        QVERIFY(visto);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 30); // a cancelled search moves nothing

        if (t.enlace) {
            // The case files of the current row, and none of another's.
            QVERIFY(f->qryDatos->localizar("CODIGO", 20));
            QVERIFY(!f->consultasExpedientes().isEmpty());
            QCOMPARE(numerosEn(f->consultasExpedientes().first()), QStringList{"7/2024"});
            // The hint on the grid that tells the user a double click opens the case file.
            QCOMPARE(f->rejillasExpedientes().first()->toolTip(), QString("Haz Doble clic para acceder al expediente"));
            QVERIFY(f->qryDatos->localizar("CODIGO", 30));
            // Moving the list to code 30, which has no links, empties the grid.
            QCOMPARE(numerosEn(f->consultasExpedientes().first()), QStringList{});

            // A party in a case file is kept, with the kind's message and no question.
            QVERIFY(f->qryDatos->localizar("CODIGO", 20));
            // An OK answers the informational message. A count of zero for kBorrar proves that no
            // confirmation was asked first.
            r << mrOk;
            pulsar(f, "bDelete");
            QCOMPARE(r.ultimo().texto, L(t.borrado));
            QCOMPARE(r.ultimo().tipo, int(mtInformacion));
            QCOMPARE(r.textos().count(kBorrar), 0);
            QCOMPARE(enOtra(porCodigo, {{"c", 20}}).toString(), QString("SEGUNDA"));
            // The refused row stays current.
            QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 20);
        } else {
            // Own lawyers have no case-file grids, so their lower tabs hold only the notes.
            QVERIFY(f->consultasExpedientes().isEmpty());
            QCOMPARE(f->PageControl2()->count(), 1);
            QCOMPARE(f->PageControl2()->tabText(0), QString("Observaciones"));
        }

        // Deleted: gone for every workstation.
        QVERIFY(f->qryDatos->localizar("CODIGO", codigo));
        // Clears the recorded texts so that only the delete question is counted.
        r.olvidar();
        r << mrSi;
        pulsar(f, "bDelete");
        QCOMPARE(r.textos(), QStringList{kBorrar});
        // A null read through the other attachment shows the deletion was committed.
        QVERIFY(enOtra(porCodigo, {{"c", codigo}}).isNull());
        QVERIFY(!f->qryDatos->localizar("CODIGO", codigo));
    }

    // Own lawyers have no check of their own: a lawyer referred to elsewhere is kept by the
    // database, with the record windows' message, and the window stands on him again.
    void abogadoPropioReferidoLoRechazaLaBase()
    {
        // A table made only for this test holds a row that refers to lawyer 5. The database
        // refuses to delete that lawyer.
        const Tipo& t = tipo(TipoParte::AbogadoPropio);
        insertarParte(t, 5, "LETRADO REFERIDO");
        insertarParte(t, 6, "OTRO LETRADO");
        dm->ejecutar("CREATE TABLE PRUEBA_MINUTAS (CODABOGADO INTEGER NOT NULL REFERENCES ABOGADOS (CODIGO))");
        dm->ejecutar("INSERT INTO PRUEBA_MINUTAS (CODABOGADO) VALUES (5)");

        // Yes answers the delete question. OK answers the refusal that follows it.
        prueba::Respuestas r({mrSi, mrOk});
        MostrarAbogadosPropios();
        TfrmPartes* f = ventana(t);
        QVERIFY(f);
        QVERIFY(f->qryDatos->localizar("CODIGO", 5));
        pulsar(f, "bDelete");
        QCOMPARE(r.textos(), (QStringList{kBorrar, kRechazo}));
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 5);
        // The refused deletion leaves no change pending in the window.
        QVERIFY(!f->qryDatos->hayCambiosPendientes());
        // Both lawyers remain for other workstations.
        QCOMPARE(enOtra("select count(*) from abogados").toInt(), 2);
    }

    // ------------------------------------------------------------ captions and layout

    void tituloCuentaYSwift()
    {
        // The bank row is found by its code 2100 and supplies the SWIFT shown for a party whose
        // BANCO is 2100.
        dm->ejecutar("INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SWIFT) VALUES ('2100', 'CAIXABANK', 'CAIXESBBXXX')");
        // The name is stored with spaces on both sides. The title must show it trimmed after "
        // CLIENTE CONTRARIO: ".
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, BANCO, SUCURSAL, DC, CUENTA) "
                     "VALUES (1, '  LÓPEZ, EVA  ', '2100', '0418', '45', '0200051332')");
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (2, 'MARTÍN, LUIS')");
        dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (1, 'JUZGADO DE PAZ')");
        prueba::Respuestas r;
        MostrarClientesContrarios();
        TfrmPartes* f = ventana(tipo(TipoParte::ClienteContrario));
        QVERIFY(f);
        QCOMPARE(f->lblTitulo()->text(), QString(" CLIENTE CONTRARIO: LÓPEZ, EVA"));
        // The four account parts are joined by hyphens. A party with none shows "---", just the
        // three separators.
        QCOMPARE(hijo<QLineEdit>(f, "edccc")->text(), QString("2100-0418-45-0200051332"));
        QCOMPARE(hijo<QLineEdit>(f, "edSwift")->text(), QString("CAIXESBBXXX"));
        // The joined account and the SWIFT are for display only: one takes no focus and the other
        // is read-only.
        QCOMPARE(hijo<QLineEdit>(f, "edccc")->focusPolicy(), Qt::NoFocus);
        QVERIFY(hijo<QLineEdit>(f, "edSwift")->isReadOnly());
        // Moving to the second row must refresh the title and both account boxes.
        f->qryDatos->siguiente();
        QCOMPARE(f->lblTitulo()->text(), QString(" CLIENTE CONTRARIO: MARTÍN, LUIS"));
        QCOMPARE(hijo<QLineEdit>(f, "edccc")->text(), QString("---"));
        QCOMPARE(hijo<QLineEdit>(f, "edSwift")->text(), QString());
        QCOMPARE(f->PageControl1()->tabText(1), QString("Listado de Clientes Contrarios"));
        QStringList pestanas;
        for (int i = 0; i < f->PageControl2()->count(); ++i) pestanas << f->PageControl2()->tabText(i);
        QCOMPARE(pestanas, (QStringList{"Expedientes", "Expedientes Cerrados", "Extrajudiciales", "Extrajudiciales Cerrados",
                                        "Observaciones"}));
        // Opposing clients show the print button. Courts hide it, along with the bank block and
        // the NIF.
        QVERIFY(f->boton("btnImprimir")->isVisible());

        MostrarJuzgados();
        TfrmPartes* j = ventana(tipo(TipoParte::Juzgado));
        QVERIFY(j);
        // Courts show only the kind's name in the title, with no row name after it.
        QCOMPARE(j->lblTitulo()->text(), QString(" JUZGADOS"));
        QVERIFY(!j->boton("btnImprimir")->isVisible());
        QVERIFY(hijo<QWidget>(j, "gbCuenta")->isHidden());
        QVERIFY(hijo<QWidget>(j, "edNif")->isHidden());
        QCOMPARE(hijo<QLabel>(j, "lblTelefono")->text(), QString("Teléfono 1"));
        QCOMPARE(hijo<QLineEdit>(j, "edNombre")->text(), QString("JUZGADO DE PAZ"));
        // Column 1 of the court list is headed "Juzgado".
        QCOMPARE(j->grListado()->model()->headerData(1, Qt::Horizontal).toString(), QString("Juzgado"));
    }

    // ------------------------------------------------------------ saving

    // The keys of a directory window: a new opposing client typed and saved with F3, changed
    // and given up with F5, changed and saved with Alt+G, changed and given up with Alt+C; no
    // key acts while its button is off.
    void teclasDeLaFicha()
    {
        TfrmPartes* f = nuevoContrario("RUIZ GÓMEZ, LUIS");
        QVERIFY(f);
        // Key presses act on the active window, so the MDI frame is activated and the test waits
        // until it is active.
        QWidget* marco = f->window();
        marco->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(marco));
        auto* nombre = hijo<QLineEdit>(f, "edNombre");
        auto enBase = [&] { return enOtra("select apeynom from clientes_con").toString(); };
        // A null texto keeps the name already typed in the fresh row from nuevoContrario, so the
        // first case saves that new row.
        const struct {
            const char* texto;
            Qt::Key tecla;
            Qt::KeyboardModifiers modificador;
            bool graba;
        } casos[] = {{nullptr, Qt::Key_F3, Qt::NoModifier, true},
                     {"RUIZ GÓMEZ, LUISA", Qt::Key_F5, Qt::NoModifier, false},
                     {"RUIZ GÓMEZ, LUIS ALBERTO", Qt::Key_G, Qt::AltModifier, true},
                     {"OTRO NOMBRE", Qt::Key_C, Qt::AltModifier, false}};
        // The last name saved, empty at first. F3 saves "RUIZ GÓMEZ, LUIS"; F5 restores it over
        // "LUISA"; Alt+G saves "LUIS ALBERTO"; Alt+C restores that over "OTRO NOMBRE".
        QString guardado;
        for (const auto& c : casos) {
            if (c.texto) teclear(f, "edNombre", c.texto);
            QVERIFY(f->qryDatos->editando());
            // Taken before the key, because after a save or cancel the box shows what is stored.
            const QString tecleado = nombre->text();
            {
                // One yes answers either the save question or the cancel question. A size of 1
                // proves that each key asks exactly once.
                prueba::Respuestas r({mrSi});
                nombre->setFocus();
                QTest::keyClick(nombre, c.tecla, c.modificador);
                QCOMPARE(r.textos().size(), 1);
            }
            QVERIFY(!f->qryDatos->editando());
            if (c.graba) guardado = tecleado;
            // The box and the database must both hold the last name saved, whether this key saved
            // or cancelled.
            QCOMPARE(enBase(), guardado);
            QCOMPARE(nombre->text(), guardado);
            prueba::Respuestas nada; // browsing: F3, F5, Alt+G and Alt+C find their buttons off
            for (const auto& k : {std::pair{Qt::Key_F3, Qt::KeyboardModifiers(Qt::NoModifier)}, {Qt::Key_F5, Qt::NoModifier},
                                  {Qt::Key_G, Qt::AltModifier}, {Qt::Key_C, Qt::AltModifier}})
                QTest::keyClick(nombre, k.first, k.second);
            // None of the four keys may reopen the edit while the row is being browsed.
            QVERIFY(!f->qryDatos->editando());
        }
    }

    void nombreObligatorio_data()
    {
        QTest::addColumn<int>("indice");
        // These values index kTipos directly, which relies on the array following the enum's
        // order.
        QTest::newRow("contrarios") << int(TipoParte::ClienteContrario);
        QTest::newRow("organismos") << int(TipoParte::Organismo);
        QTest::newRow("juzgados") << int(TipoParte::Juzgado);
    }
    void nombreObligatorio()
    {
        QFETCH(int, indice);
        const Tipo& t = kTipos[indice];
        prueba::Respuestas r({mrOk});
        t.mostrar();
        TfrmPartes* f = ventana(t);
        QVERIFY(f);
        pulsar(f, "binsert");
        // A name of spaces only counts as no name at all.
        teclear(f, "edNombre", QStringLiteral("   "));
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), QStringList{kSinNombre});
        // The error leaves the row in insert, puts the focus back on the name and writes nothing
        // to the table.
        QCOMPARE(r.ultimo().tipo, int(mtError));
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Insertando);
        QCOMPARE(f->focusWidget(), hijo<QWidget>(f, "edNombre"));
        QCOMPARE(enOtra(QStringLiteral("select count(*) from %1").arg(L(t.tabla))).toInt(), 0);
    }

    void bloqueBancario_data()
    {
        QTest::addColumn<QString>("pais");
        QTest::addColumn<QStringList>("tecleado");  // IBAN, bank, branch, control digits, account
        // Listed in the order they appear, before the save question that comes when the row is
        // saved.
        QTest::addColumn<QStringList>("mensajes");  // besides the save question
        // An empty list means the row must stay unsaved.
        QTest::addColumn<QVariantList>("guardado"); // null: not saved
        const QVariant N;
        // An empty bank clears all five parts, including an IBAN and parts that were typed.
        QTest::newRow("sin banco se vacia todo")
            << "España" << QStringList{"ES91", "", "0418", "45", "123"} << QStringList{} << QVariantList{N, N, N, N, N};
        // Outside Spain the parts are padded to 4, 4, 2 and 10 digits and the IBAN is uppercased:
        // "12" becomes "0012", "5" becomes "0005", "1" becomes "01" and "123" becomes
        // "0000000123".
        QTest::newRow("rellenos con ceros fuera de España")
            << "Francia" << QStringList{"fr76", "12", "5", "1", "123"} << QStringList{}
            << QVariantList{"FR76", "0012", "0005", "01", "0000000123"};
        QTest::newRow("sin IBAN fuera de España queda vacio")
            << "Francia" << QStringList{"", "12", "34", "56", "7890"} << QStringList{}
            << QVariantList{N, "0012", "0034", "56", "0000007890"};
        // Short Spanish parts are padded before the check: "418" becomes "0418" and "200051332"
        // becomes "0200051332", and the account then passes.
        QTest::newRow("cuenta española correcta")
            << "España" << QStringList{"ES91", "2100", "418", "45", "200051332"} << QStringList{}
            << QVariantList{"ES91", "2100", "0418", "45", "0200051332"};
        // A Spanish account with a check prefix that does not fit it gives the error and is not
        // saved.
        QTest::newRow("IBAN de otra cuenta") << "España" << QStringList{"ES00", "2100", "0418", "45", "0200051332"}
                                             << QStringList{kIbanMal} << QVariantList{};
        // An empty prefix is not taken for a foreign one: the account must be checked.
        QTest::newRow("sin IBAN en España") << "España" << QStringList{"", "2100", "0418", "45", "0200051332"}
                                            << QStringList{kIbanMal} << QVariantList{};
        // A non-Spanish prefix in Spain only warns. The parts are then saved as typed.
        QTest::newRow("IBAN extranjero en España")
            << "España" << QStringList{"DE89", "2100", "0418", "45", "0200051332"} << QStringList{kIbanExtranjero}
            << QVariantList{"DE89", "2100", "0418", "45", "0200051332"};
        // The boxes keep only digits: "12ab" becomes "12" and then "0012"; "x3" becomes "3" and
        // then "0003"; "9z9" becomes "99" and then "0000000099".
        QTest::newRow("letras en la cuenta no entran")
            << "Francia" << QStringList{"FR76", "12ab", "x3", "1", "9z9"} << QStringList{}
            << QVariantList{"FR76", "0012", "0003", "01", "0000000099"};
    }
    void bloqueBancario()
    {
        QFETCH(QString, pais);
        QFETCH(QStringList, tecleado);
        QFETCH(QStringList, mensajes);
        QFETCH(QVariantList, guardado);
        // Set before the window opens, and restored in cleanup().
        region.Pais = pais;
        prueba::Respuestas r;
        TfrmPartes* f = nuevoContrario();
        QVERIFY(f);
        const char* cajas[] = {"edIban", "edBanco", "edSucursal", "edDC", "edCuenta"};
        // The parts are typed in order, IBAN first, each completed by its own editingFinished.
        for (int i = 0; i < 5; ++i) teclear(f, cajas[i], tecleado[i]);
        // One OK for each expected message, then a yes only when the row is to be saved. esperados
        // is built the same way, so order matters.
        for (int i = 0; i < mensajes.size(); ++i) r << mrOk;
        if (!guardado.isEmpty()) r << mrSi;
        pulsar(f, "bpost");
        QStringList esperados = mensajes;
        if (!guardado.isEmpty()) esperados << kGrabar;
        QCOMPARE(r.textos(), esperados);
        const int codigo = f->qryDatos->valor("CODIGO").toInt();
        // Not saved: the row stays in insert with the focus on the IBAN box, and the table stays
        // empty.
        if (guardado.isEmpty()) {
            QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Insertando);
            QCOMPARE(f->focusWidget(), hijo<QWidget>(f, "edIban"));
            QCOMPARE(enOtra("select count(*) from clientes_con").toInt(), 0);
            return;
        }
        // A null expected value must compare equal to a NULL column, which is how emptied parts
        // are checked.
        const char* campos[] = {"IBAN", "BANCO", "SUCURSAL", "DC", "CUENTA"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(enOtra(QStringLiteral("select %1 from clientes_con where codigo = :c").arg(L(campos[i])), {{"c", codigo}}),
                     guardado[i]);
    }

    // The key taken when "Nuevo" was pressed is given away meanwhile by another workstation:
    // the save takes the next free one, also when that one went too.
    void codigoTomadoPorOtroPuesto_data()
    {
        // How many codes in a row, starting from the window's, the other workstation takes.
        QTest::addColumn<int>("tomados");
        QTest::newRow("uno") << 1;
        QTest::newRow("dos seguidos") << 2;
    }
    void codigoTomadoPorOtroPuesto()
    {
        QFETCH(int, tomados);
        prueba::Respuestas r({mrSi});
        TfrmPartes* f = nuevoContrario(QStringLiteral("PROPIO"));
        QVERIFY(f);
        // The code the fresh row got when "Nuevo" was pressed, which is 1 in a fresh database.
        const int codigo = f->qryDatos->valor("CODIGO").toInt();
        auto otra = bd->segundaConexion();
        // Committed through the other attachment, so the window learns of it only when its own
        // insert meets the taken key.
        for (int i = 0; i < tomados; ++i)
            otra->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (:C, 'DEL OTRO PUESTO')", {{"C", codigo + i}});
        pulsar(f, "bpost");
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Navegando);
        // With codigo 1, taking one code saves at 2 and taking two saves at 3.
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), codigo + tomados);
        QCOMPARE(enOtra("select apeynom from clientes_con where codigo = :c", {{"c", codigo + tomados}}).toString(), QString("PROPIO"));
        // The other workstation's rows are left as they were.
        QCOMPARE(enOtra("select count(*) from clientes_con where apeynom = 'DEL OTRO PUESTO'").toInt(), tomados);
    }

    // Dates are written without their time; an empty "Fecha Alta" is today where the kind writes
    // dates on save; an empty birth date is stored empty (null), never as a made-up date, and an
    // old stored zero date shows as empty.
    void fechas_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QTime>("horaAlta"); // time left in the stored "Fecha Alta" by a save
        QTest::addColumn<QVariant>("alta");  // what an emptied "Fecha Alta" stores
        // Today at midnight, since dates are stored without time.
        const QVariant hoy(QDateTime(QDate::currentDate(), QTime(0, 0)));
        QTest::newRow("contrarios") << int(TipoParte::ClienteContrario) << QTime(0, 0) << hoy;
        QTest::newRow("abogados propios") << int(TipoParte::AbogadoPropio) << QTime(0, 0) << hoy;
        // Collaborators write their dates only as the boxes are edited.
        QTest::newRow("colaboradores") << int(TipoParte::Colaborador) << QTime(17, 30) << QVariant();
    }
    void fechas()
    {
        QFETCH(int, indice);
        QFETCH(QTime, horaAlta);
        QFETCH(QVariant, alta);
        const Tipo& t = kTipos[indice];
        // The birth date is written as the old stored zero date, which the window must show as
        // empty.
        dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, APEYNOM, FECHAALTA, FECHA_NACIMIENTO) VALUES "
                                    "(1, 'CON FECHAS', '2020-05-06 17:30:00', '1899-12-30 00:00:00')")
                         .arg(L(t.tabla)));
        // One yes for each of the two saves.
        prueba::Respuestas r({mrSi, mrSi});
        t.mostrar();
        TfrmPartes* f = ventana(t);
        QVERIFY(f);
        QVERIFY(hijo<EditorFecha>(f, "edFechaNacimiento")->vacia());
        QCOMPARE(hijo<EditorFecha>(f, "edFechaAlta")->fecha(), QDate(2020, 5, 6));

        // A birth date typed is stored without time; emptied, it is stored as null.
        teclear(f, "edFechaNacimiento", QStringLiteral("07/08/1980"));
        pulsar(f, "bpost");
        // The table fills %1 now. The column fills %2 at each use below.
        const QString sql = QStringLiteral("select %2 from %1 where codigo = 1").arg(L(t.tabla));
        QCOMPARE(enOtra(sql.arg("FECHA_NACIMIENTO")).toDateTime(), QDateTime(QDate(1980, 8, 7), QTime(0, 0)));
        // Saving the birth date rewrites "Fecha Alta" at midnight for the kinds that write dates
        // on save. Collaborators keep 17:30.
        QCOMPARE(enOtra(sql.arg("FECHAALTA")).toDateTime(), QDateTime(QDate(2020, 5, 6), horaAlta));
        teclear(f, "edFechaNacimiento", QString());
        teclear(f, "edFechaAlta", QString());
        pulsar(f, "bpost");
        QVERIFY(enOtra(sql.arg("FECHA_NACIMIENTO")).isNull());
        // An emptied "Fecha Alta" stores today for opposing clients and own lawyers, and null for
        // collaborators.
        QCOMPARE(enOtra(sql.arg("FECHAALTA")), alta);
    }

    // "Letra" completes an identifier only when it can: an empty box or one it cannot make a
    // whole identifier of is left as typed; the row goes into edit.
    void letraDelNif_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("nif");
        QTest::addColumn<QString>("foco");
        // The DNI letter rule gives 12345678 mod 23 = 14, which is the letter Z.
        QTest::newRow("dni sin letra") << int(TipoParte::ClienteContrario) << "12345678" << "12345678Z" << "cbTrato";
        QTest::newRow("vacio") << int(TipoParte::AbogadoContrario) << "" << "" << "cbTrato";
        // Five characters cannot make a whole identifier, so it is left as typed.
        QTest::newRow("cif corto") << int(TipoParte::ClienteContrario) << "B1234" << "B1234" << "cbTrato";
        // Collaborators keep the focus in the NIF box. The other kinds move it to the treatment
        // box.
        QTest::newRow("colaborador: el foco sigue") << int(TipoParte::Colaborador) << "12345678" << "12345678Z" << "edNif";
    }
    void letraDelNif()
    {
        QFETCH(int, indice);
        QFETCH(QString, tecleado);
        QFETCH(QString, nif);
        QFETCH(QString, foco);
        const Tipo& t = kTipos[indice];
        insertarParte(t, 1, "CON NIF");
        // The table holds only this row, so the update has no WHERE clause.
        dm->ejecutar(QStringLiteral("UPDATE %1 SET NIF = :N").arg(L(t.tabla)), {{"N", tecleado}});
        prueba::Respuestas r({mrSi});
        t.mostrar();
        TfrmPartes* f = ventana(t);
        QVERIFY(f);
        // The focus starts in the NIF box, so a later move of the focus shows what the button did
        // with it.
        hijo<QWidget>(f, "edNif")->setFocus();
        hijo<QPushButton>(f, "Button1")->click();
        // The row enters edit even when the box was empty and nothing changed.
        QVERIFY(f->qryDatos->editando());
        QCOMPARE(hijo<QLineEdit>(f, "edNif")->text(), nif);
        QCOMPARE(f->focusWidget()->objectName(), foco);
        // Saved, so the database shows whether the completed identifier is what gets stored.
        pulsar(f, "bpost");
        QCOMPARE(enOtra(QStringLiteral("select nif from %1 where codigo = 1").arg(L(t.tabla))).toString(), nif);
    }

    // The notes are stored as RTF, read back with their text.
    void notasEnRtf()
    {
        prueba::Respuestas r({mrSi});
        TfrmPartes* f = nuevoContrario(QStringLiteral("CON NOTAS"));
        QVERIFY(f);
        // The notes tab is brought forward so its editor is visible and receives the key events.
        f->PageControl2()->setCurrentWidget(hijo<QWidget>(f, "tsObservaciones"));
        QTextEdit* e = f->notas()->editor();
        e->setFocus();
        for (const QChar c : QStringLiteral("Vista el lunes, pensión")) {
            // ASCII characters map to the Qt key of their uppercase code, since Qt::Key_A equals
            // 'A'. Others, such as the accented letter, go as Key_unknown and are inserted from
            // the event's text.
            const Qt::Key k = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, e, k, QString(c), Qt::NoModifier);
        }
        pulsar(f, "bpost");
        const QString guardado = enOtra("select observaciones from clientes_con").toString();
        // On failure, the stored value itself is printed.
        QVERIFY2(plataforma::EsRtf(guardado), qPrintable(guardado));
        // Compared trimmed, so only the text itself counts.
        QCOMPARE(plataforma::TextoDeRtf(guardado).trimmed(), QString("Vista el lunes, pensión"));
    }

    // ------------------------------------------------------------ tabs and opening

    // With a row being edited the list tab cannot be reached; a double click on the list shows
    // the record.
    void pestanasBloqueadasAlEditar()
    {
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (1, 'UNO')");
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (2, 'DOS')");
        prueba::Respuestas r({mrSi});
        MostrarClientesContrarios();
        TfrmPartes* f = ventana(tipo(TipoParte::ClienteContrario));
        QVERIFY(f);
        QTabBar* barra = f->PageControl1()->tabBar();
        teclear(f, "edTelefono", QStringLiteral("91"));
        QVERIFY(f->qryDatos->editando());
        // A click on the list tab during an edit must leave the record tab current.
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(1).center());
        QCOMPARE(f->PageControl1()->currentIndex(), 0);
        // Cancelling asks its own question, answered by the queued yes.
        pulsar(f, "bcancel");
        QCOMPARE(r.textos(), QStringList{"¿Está seguro de cancelar los cambios?"});
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(1).center());
        QCOMPARE(f->PageControl1()->currentIndex(), 1);

        RejillaDatos* lista = f->grListado();
        // Waits because the grid may fill after the tab is shown.
        QTRY_COMPARE(lista->model()->rowCount(), 2); // read as the grid shows them
        // A click selects the second grid row before the double click.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(1, 1)).center());
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(1, 1)).center());
        QCOMPARE(f->PageControl1()->currentIndex(), 0);
        // The list is in name order, so its second row is "UNO".
        QCOMPARE(hijo<QLineEdit>(f, "edNombre")->text(), QString("UNO")); // the list is by name: DOS, UNO

        // "Nuevo" from the list shows the record.
        f->PageControl1()->setCurrentIndex(1);
        // Pressing "Nuevo" on the list tab switches back to the record.
        pulsar(f, "binsert");
        QCOMPARE(f->PageControl1()->currentIndex(), 0);
    }

    // The open procedures read the list again and stand on the row; a code that is not there
    // leaves the first row; an edit in progress is only dropped when the user says so.
    void abrirEnUnaFila()
    {
        dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (1, 'AUDIENCIA')");
        dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (2, 'BALSA')");
        prueba::Respuestas r;
        AbrirJuzgado(2);
        TfrmPartes* f = ventana(tipo(TipoParte::Juzgado));
        QVERIFY(f);
        // The window opens already standing on court 2.
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 2);
        // Court 2 has no case files yet.
        QCOMPARE(numerosEn(f->consultasExpedientes().first()), QStringList{});

        // Added by another workstation after the list was read (a court, a case file of the court
        // shown): there once the window is opened again.
        auto otra = bd->segundaConexion();
        // These are committed by the other workstation after the list was read. Only reopening
        // shows them.
        otra->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (3, 'CENTRAL')");
        const int expediente = otra->nuevoCodigo("CODEXPEDIENTE");
        otra->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO) VALUES (:C, 4, 2024, 'N')", {{"C", expediente}});
        otra->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO) VALUES (:C, 2)", {{"C", expediente}});
        AbrirJuzgado(2);
        QCOMPARE(numerosEn(f->consultasExpedientes().first()), QStringList{"4/2024"});
        AbrirJuzgado(3);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 3);
        // Code 99 does not exist, so the window stands on the first row, court 1.
        AbrirJuzgado(99);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 1);

        teclear(f, "edFax", QStringLiteral("922"));
        // "No" to the pending-changes question keeps the edit and the current row.
        r << mrNo;
        AbrirJuzgado(2);
        QCOMPARE(r.textos(), QStringList{kPendientes});
        QVERIFY(f->qryDatos->editando());
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 1);
        // "Yes" drops the edit before the move, so the fax never reaches the database.
        r << mrSi;
        AbrirJuzgado(2);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 2);
        QVERIFY(!f->qryDatos->editando());
        QVERIFY(enOtra("select fax from juzgados where codigo = 1").isNull());
        // Every open reused the same window.
        QCOMPARE(m_area->subWindowList().size(), 1);
    }

    // Each family of case-file tabs, over one set of case files: open and closed, judicial,
    // extrajudicial with other letter case, without a type; a court principal or not, linked
    // twice to one case file.
    void filtrosDeExpedientes_data()
    {
        // Cases 1 to 6 are: judicial open, judicial closed, extrajudicial open, " EXTRAJUDICIAL "
        // closed, untyped open, and "Judicial" open.
        QTest::addColumn<int>("indice");
        QTest::addColumn<QList<QStringList>>("pestanas");
        // Untyped and "Judicial" count as judicial, and padded uppercase counts as extrajudicial.
        // Each list is newest first: 6, 5, 1.
        QTest::newRow("contrarios: cuatro pestañas")
            << int(TipoParte::ClienteContrario)
            << QList<QStringList>{{"6/2024", "5/2024", "1/2024"}, {"2/2024"}, {"3/2024"}, {"4/2024"}};
        QTest::newRow("organismos: cuatro pestañas")
            << int(TipoParte::Organismo) << QList<QStringList>{{"6/2024", "5/2024", "1/2024"}, {"2/2024"}, {"3/2024"}, {"4/2024"}};
        // Own court agents ignore the type: open 6, 5, 3, 1; closed 4, 2.
        QTest::newRow("procuradores propios: cualquier tipo")
            << int(TipoParte::ProcuradorPropio) << QList<QStringList>{{"6/2024", "5/2024", "3/2024", "1/2024"}, {"4/2024", "2/2024"}};
        // Opposing court agents take only judicial case files, so untyped case 5 and extrajudicial
        // case 3 drop out.
        QTest::newRow("procuradores contrarios: solo judiciales")
            << int(TipoParte::ProcuradorContrario) << QList<QStringList>{{"6/2024", "1/2024"}, {"2/2024"}};
        // Case 6 leaves court 40's open list because court 41 was linked first. Case 2 shows once
        // although it is linked twice.
        QTest::newRow("juzgados: abiertos solo como principal")
            << int(TipoParte::Juzgado) << QList<QStringList>{{"5/2024", "3/2024", "1/2024"}, {"4/2024", "2/2024"}};
    }
    void filtrosDeExpedientes()
    {
        QFETCH(int, indice);
        QFETCH(QList<QStringList>, pestanas);
        const Tipo& t = kTipos[indice];
        insertarParte(t, 40, "PARTE");
        insertarParte(t, 41, "OTRA");
        // Type values with differing case and padding, and a null, for the filters to sort out.
        const QVariant tipos[] = {"judicial", "judicial", "extrajudicial", " EXTRAJUDICIAL ", QVariant(), "Judicial"};
        const char* cerrado[] = {"N", "S", "N", "S", "N", "N"};
        for (int n = 1; n <= 6; ++n) {
            const int e = crearExpediente(n, cerrado[n - 1], tipos[n - 1]);
            // Court 41 is linked to case 6 before court 40.
            if (t.tipo == TipoParte::Juzgado && n == 6) enlazar(t, e, 41); // the principal court of case 6 is another
            enlazar(t, e, 40);
            if (t.tipo == TipoParte::Juzgado && n == 2) enlazar(t, e, 40);
        }
        prueba::Respuestas r;
        // Every data row has an open procedure, so abrir is never null here.
        t.abrir(40);
        TfrmPartes* f = ventana(t);
        QVERIFY(f);
        QCOMPARE(f->consultasExpedientes().size(), pestanas.size());
        for (int i = 0; i < pestanas.size(); ++i)
            QCOMPARE(numerosEn(f->consultasExpedientes().at(i)), pestanas.at(i));
        Consulta* q = f->consultasExpedientes().first();
        // Row 1 of the first grid is the newest case. For "6/2024", section gives "6", so
        // REFPROPIA must be "REF-6".
        QCOMPARE(q->valor("REFPROPIA").toString(), QString("REF-%1").arg(pestanas.first().first().section('/', 0, 0)));
    }

    // A double click on a case file opens it in the case file window.
    void dobleClicAbreElExpediente_data()
    {
        QTest::addColumn<int>("indice");
        QTest::newRow("contrarios") << int(TipoParte::ClienteContrario);
        QTest::newRow("abogados contrarios") << int(TipoParte::AbogadoContrario);
        QTest::newRow("juzgados") << int(TipoParte::Juzgado);
    }
    void dobleClicAbreElExpediente()
    {
        QFETCH(int, indice);
        const Tipo& t = kTipos[indice];
        insertarParte(t, 1, "PARTE");
        // Case 9 sorts before case 3 in the grid, so grid row 1 is the older case.
        const int viejo = crearExpediente(3, "N", QStringLiteral("judicial"));
        const int nuevo = crearExpediente(9, "N", QStringLiteral("judicial"));
        enlazar(t, viejo, 1);
        enlazar(t, nuevo, 1);
        // Sends the grid's double click to the case file window's own open procedure.
        serviciosPartes().AbrirExpediente = [](int codigo) { AbrirExpediente(codigo); };
        prueba::Respuestas r;
        t.mostrar();
        TfrmPartes* f = ventana(t);
        QVERIFY(f);
        RejillaDatos* g = f->rejillasExpedientes().first();
        f->PageControl2()->setCurrentIndex(0);
        // Waits until both linked case files are in the grid.
        QTRY_VERIFY(g->model()->rowCount() == 2);
        const QPoint punto = g->visualRect(g->model()->index(1, 0)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, punto);
        auto* e = VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
        QVERIFY(e);
        // The case file window stands on the case that was double-clicked.
        QCOMPARE(e->qryDatos->valor("CODIGO").toInt(), viejo);
    }

    // The case file window opens the party's directory through the registered service; kinds
    // these windows do not cover go on to what was registered before.
    void elExpedienteAbreLaParte()
    {
        dm->ejecutar("INSERT INTO PROCURADORES_CON (CODIGO, APEYNOM) VALUES (1, 'A')");
        dm->ejecutar("INSERT INTO PROCURADORES_CON (CODIGO, APEYNOM) VALUES (8, 'B')");
        QList<int> anteriores;
        // Stands in for a service registered earlier. It records only the codes for kinds these
        // windows leave to it.
        serviciosExpediente().AbrirParte = [&](TipoBusqueda tipoBusqueda, int codigo) {
            if (tipoBusqueda == TipoBusqueda::ClientePropio) anteriores << codigo;
        };
        // Must run after the handler above is set, so that it can pass on kinds it does not cover.
        registrarVentanasPartes();
        prueba::Respuestas r;
        serviciosExpediente().AbrirParte(TipoBusqueda::ProcuradorContrario, 8);
        TfrmPartes* f = ventana(tipo(TipoParte::ProcuradorContrario));
        QVERIFY(f);
        // An opposing court agent opens its own directory on code 8.
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 8);
        serviciosExpediente().AbrirParte(TipoBusqueda::ClientePropio, 12);
        // An own client goes on to the earlier handler.
        QCOMPARE(anteriores, QList<int>{12});
        // Opening the own client added no window.
        QCOMPARE(m_area->subWindowList().size(), 1);
    }

    // ------------------------------------------------------------ buttons of the record

    void municipioYCalculadora()
    {
        dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (1, 'DECANATO')");
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (1, 'CONTRARIO')");
        prueba::Respuestas r({mrSi, mrSi});
        MostrarJuzgados();
        TfrmPartes* j = ventana(tipo(TipoParte::Juzgado));
        QVERIFY(j);
        bool visto = false;
        // Searching "ALBACETE" and accepting puts the row in edit with the focus on the postal
        // code box.
        prueba::alAparecer<TfrmMunicipio>(
            [](TfrmMunicipio* m) {
                QTest::keyClicks(m->edBuscar(), QStringLiteral("ALBACETE"));
                m->btnAceptar()->click();
            },
            &visto);
        hijo<QPushButton>(j, "BitBtn7")->click();
        QVERIFY(visto);
        QVERIFY(j->qryDatos->editando());
        QCOMPARE(j->focusWidget(), hijo<QWidget>(j, "edCP"));
        pulsar(j, "bpost");
        // Joined with '|' so one scalar checks both the town and the province.
        QCOMPARE(enOtra("select poblacion || '|' || provincia from juzgados").toString(), QString("ALBACETE|ALBACETE"));

        MostrarClientesContrarios();
        TfrmPartes* f = ventana(tipo(TipoParte::ClienteContrario));
        QVERIFY(f);
        prueba::alAparecer<TfrmCalculoIban>(
            [](TfrmCalculoIban* c) {
                const char* cajas[] = {"edBanco", "edSucursal", "eddc", "edcuenta"};
                const char* valores[] = {"75", "1", "82", "123"};
                for (int i = 0; i < 4; ++i) c->findChild<QLineEdit*>(cajas[i])->setText(valores[i]);
                c->findChild<QAbstractButton*>("bCalcular")->click();
                // Rejected only if the calculator is still open after computing.
                if (c->isVisible()) c->reject();
            },
            &visto);
        hijo<QPushButton>(f, "cxButton1")->click();
        QVERIFY(visto);
        QVERIFY(f->qryDatos->editando());
        QCOMPARE(hijo<QLineEdit>(f, "edccc")->text(), QString("0075-0001-82-0000000123"));
        pulsar(f, "bpost");
        QCOMPARE(enOtra("select iban || banco || sucursal || dc || cuenta from clientes_con").toString(),
                 QString("ES9200750001820000000123"));
    }

    void correo()
    {
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (1, 'SIN CORREO')");
        // The address is stored with spaces on both sides. The link must use it trimmed.
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, MAIL) VALUES (2, 'CON CORREO', ' ana+pleitos@ejemplo.es ')");
        QList<QUrl> enlaces;
        QStringList propios;
        bool preguntar = true; // what the mail-program question answers
        // The lambda captures enlaces by reference, which is why cleanup() resets the services.
        serviciosPartes().AbrirEnlace = [&](const QUrl& u) {
            enlaces << u;
            return true;
        };
        // The OK answers the message about a missing address.
        prueba::Respuestas r({mrOk});
        MostrarClientesContrarios();
        TfrmPartes* f = ventana(tipo(TipoParte::ClienteContrario));
        QVERIFY(f);
        auto* mail = hijo<QPushButton>(f, "FlaTcxButton2");
        QCOMPARE(mail->toolTip(), QString("Envia un correo electrónico"));
        QVERIFY(f->qryDatos->localizar("CODIGO", 1));
        mail->click();
        QCOMPARE(r.textos(), QStringList{"No ha indicado la cuenta de correo"});
        QCOMPARE(r.ultimo().tipo, int(mtInformacion));
        QVERIFY(enlaces.isEmpty());

        // Without the documents subsystem: the desktop's mail program.
        QVERIFY(f->qryDatos->localizar("CODIGO", 2));
        mail->click();
        QCOMPARE(enlaces, QList<QUrl>{QUrl("mailto:ana+pleitos@ejemplo.es")});

        // With the question service set, a true answer still uses the desktop link. A false answer
        // hands the address to MailADestinatario and opens no link.
        serviciosPartes().PreguntaUsaOutlook = [&] { return preguntar; };
        serviciosPartes().MailADestinatario = [&](const QString& d) { propios << d; };
        mail->click();
        QCOMPARE(enlaces.size(), 2);
        preguntar = false;
        mail->click();
        QCOMPARE(propios, QStringList{"ana+pleitos@ejemplo.es"});
        QCOMPARE(enlaces.size(), 2);

        // Organisms and courts have no mail button.
        MostrarOrganismos();
        // The mail button is hidden for organisms.
        QVERIFY(hijo<QWidget>(ventana(tipo(TipoParte::Organismo)), "FlaTcxButton2")->isHidden());
    }

    // ------------------------------------------------------------ printing

    void imprimirFichaYListado()
    {
        // The company name must appear on the printed record.
        dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'BUFETE ÁLVAREZ'");
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, NIF, POB) VALUES (1, 'ARIAS, JUAN', '11111111H', 'MADRID')");
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, NIF, POB, OBSERVACIONES) VALUES "
                     "(2, 'BENÍTEZ, MARÍA', '22222222J', 'LEÓN', :O)",
                     {{"O", QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Reclama la pensi\\'f3n\\par}")}});
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, NIF, POB) VALUES (3, 'CORTÉS, PEDRO', '33333333P', 'SORIA')");
        prueba::Respuestas r;
        MostrarClientesContrarios();
        TfrmPartes* f = ventana(tipo(TipoParte::ClienteContrario));
        QVERIFY(f);
        // All three print actions exist, each with its own label.
        QVERIFY(f->acImprimirFicha());
        QCOMPARE(f->acImprimirFicha()->text(), QString("Imprimir ficha del contrario"));
        QCOMPARE(f->acImprimirListado()->text(), QString("Imprimir listado de contrarios"));
        QCOMPARE(f->acImprimirPlantillas()->text(), QString("Imprimir plantillas en Word"));
        QVERIFY(f->qryDatos->localizar("CODIGO", 2));
        QTemporaryDir dir;

        // The record prints the current row only, party 2, so party 1 must not appear.
        const QString ficha = imprimirATexto(f->acImprimirFicha(), dir.filePath("ficha.pdf"));
        QVERIFY2(ficha.contains("BENÍTEZ, MARÍA"), qPrintable(ficha));
        QVERIFY(ficha.contains("22222222J"));
        QVERIFY(ficha.contains("Reclama la pensión"));
        QVERIFY(ficha.contains("BUFETE ÁLVAREZ"));
        QVERIFY(!ficha.contains("ARIAS"));
        QVERIFY(!ficha.contains("{\\rtf"));

        // The list prints all three parties in name order, with a total line that counts them.
        const QString listado = imprimirATexto(f->acImprimirListado(), dir.filePath("listado.pdf"));
        QVERIFY2(listado.contains("ARIAS, JUAN"), qPrintable(listado));
        QVERIFY(listado.contains("BENÍTEZ, MARÍA"));
        QVERIFY(listado.contains("CORTÉS, PEDRO"));
        QVERIFY(listado.contains("Total: 3 contrarios"));
        QVERIFY(listado.indexOf("ARIAS") < listado.indexOf("CORTÉS"));
        // Printing leaves the current row unchanged.
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 2); // printing keeps the row
    }

    // Word templates of data source 58 for the current party, when the documents subsystem is there.
    void plantillasDeWord()
    {
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (7, 'CONTRARIO')");
        prueba::Respuestas r;
        MostrarClientesContrarios();
        TfrmPartes* f = ventana(tipo(TipoParte::ClienteContrario));
        QVERIFY(f);
        // aboutToShow is emitted by hand to run the enabling logic without popping up the menu.
        // Without BuscaPlantilla, the templates action stays off.
        auto* menu = f->findChild<QMenu*>("mnuImprimir");
        QVERIFY(menu);
        emit menu->aboutToShow();
        QVERIFY(!f->acImprimirPlantillas()->isEnabled());

        int fuente = 0;
        QString pedido;
        QStringList fusiones;
        // Receives the field name by reference and the data source. It returns the chosen template
        // through campo and acepta.
        serviciosPartes().BuscaPlantilla = [&](QString& campo, int codFuente, bool& acepta) {
            pedido = campo;
            fuente = codFuente;
            campo = QStringLiteral("CARTA1");
            acepta = true;
        };
        // Collects the template name, the WHERE clause and whether the merge shows.
        serviciosPartes().ejecutarInformePorNombre = [&](const QString& n, const QString& c, bool visible) {
            fusiones << n + "|" + c + "|" + (visible ? "visible" : "oculto");
        };
        emit menu->aboutToShow();
        QVERIFY(f->acImprimirPlantillas()->isEnabled());
        f->acImprimirPlantillas()->trigger();
        QCOMPARE(pedido, QString("NOMBRECORTO"));
        QCOMPARE(fuente, 58);
        // The merge uses the current party's code, 7, and runs hidden.
        QCOMPARE(fusiones, QStringList{"CARTA1|WHERE CODIGO = 7|oculto"});
    }
};

// Q_OBJECT is declared in this source, so the moc output included below is required for the test
// class to link.
PLEITORA_QTEST_MAIN(TstPartes)
#include "tst_partes.moc"
