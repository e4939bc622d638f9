// The base record windows end to end, offscreen over a real database: a small window on each
// base (ejemplos_bases.h) is driven through its toolbar, its function keys and its close box,
// messages answered through the scripted answerer, and what other workstations see is read
// through a second attachment.
#include "support/qtest_main.h"
#include "support/modales.h"
#include "support/respuestas.h"

#include "ejemplos_bases.h"

#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>

using ejemplo::Ejemplo;
using V = VarianteRegistro;

// Registers the record-variant enum with Qt's meta-type system, so QTest::addColumn<V> and QFETCH
// can store it in data rows and fetch it back; without it the data-driven tests do not build.
Q_DECLARE_METATYPE(VarianteRegistro)

namespace {

// The question texts are compared character for character with what the scripted answerer records,
// so any change of spacing, accent or line break in a window's message fails every test that uses
// it.
const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kCancelar = QStringLiteral("¿Está seguro de cancelar los cambios?");
// The trailing blank belongs to the text and must stay, because the comparison is exact.
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
// The "\r\n" in the middle of the sentence is part of the expected text, just as the window shows
// it.
const QString kCerrar = QStringLiteral("Existen datos pendientes de grabar,¿Desea cancelar los \r\ncambios?");
// Two refusal texts: borrarRechazado_data expects this one from every variant except TfrmHijo3M,
// which must show the table text below.
const QString kRechazoRegistro = QStringLiteral("Imposible eliminar el registro porque está incluido en otras tablas");
const QString kRechazoTabla = QStringLiteral("Este registro no se puede eliminar porque está incluido en otras \r\ntablas");

// Gives each variant its window class name, used as the tag of the data rows; a value outside the
// switch falls through to "", so newRow and addRow still get a string.
const char* nombre(V v)
{
    switch (v) {
    case V::HijoM: return "TfrmHijoM";
    case V::HijoModal: return "TfrmHijoModal";
    case V::Hijo3M: return "TfrmHijo3M";
    case V::HijoMExp: return "TfrmHijoMExp";
    case V::HijoClientes: return "TfrmHijoClientes";
    case V::HijoMIguala: return "TfrmHijoMIguala";
    }
    return "";
}

// The three variants that get a "No" row in grabar_data and the only ones borrarAceptado runs on.
const QList<V> kTres = {V::HijoM, V::HijoModal, V::Hijo3M};
// All six variants, in the order the data rows are added for the mnemonic, save, empty-delete and
// placement tests.
const QList<V> kTodas = {V::HijoM, V::HijoModal, V::Hijo3M, V::HijoMExp, V::HijoClientes, V::HijoMIguala};

} // namespace

// Each private slot is one QtTest test, and each *_data slot fills the table of rows its test runs
// over; init and cleanup wrap every row, so each row starts on a new database with a new seed.
class TestBases : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void barraYEstados_data();
    void barraYEstados();
    void teclasDeFuncion_data();
    void teclasDeFuncion();
    void sinTeclasDeFuncion_data();
    void sinTeclasDeFuncion();
    void mnemonicosGrabarCancelar_data();
    void mnemonicosGrabarCancelar();
    void grabar_data();
    void grabar();
    void hijo3MGrabaLaCeldaAbierta();
    void cancelar_data();
    void cancelar();
    void borrarListaVacia_data();
    void borrarListaVacia();
    void borrarRechazado_data();
    void borrarRechazado();
    void borrarAceptado_data();
    void borrarAceptado();
    void cerrarConFilaNueva_data();
    void cerrarConFilaNueva();
    void cerrarSiNoEscribeLaEdicion_data();
    void cerrarSiNoEscribeLaEdicion();
    void cerrarConFalloQuedaAbierta();
    void pasosDerivadosQueRehusan();
    void borrarRechazadoDesdeEdicion();
    void navegarYBotonesPropios();
    void hijasSeColocanEnElOrigen_data();
    void hijasSeColocanEnElOrigen();
    void hijoModalSimboloMoneda();
    void hijoModalEscPasaPorLaPregunta();
    void hijo3MModalCentradaConRejilla();

private:
    // Creates the example window of that base and shows it: inside the main window, or on its own
    // (not modally, so that the test goes on).
    Ejemplo abrir(V v, bool vacia = false);
    // Makes the window the active one with the focus in its text box, as for typing keys.
    bool activar(const Ejemplo& e);
    // What another workstation reads.
    int enOtra(const QString& sql, const QVariantMap& params = {});
    // Counts the rows of the variant's table whose text field equals the given text, read through
    // a second attachment, so it sees the database as other workstations do.
    int filasConTexto(const Ejemplo& e, const QString& texto);

    // Built once for the whole run and holding the MDI area; deleting it in cleanupTestCase also
    // takes the area and whatever subwindows remain.
    QMainWindow* m_principal = nullptr;
    // Owned by the main window through setCentralWidget; setAreaMdi hands it to the program so
    // that windows of the Hija kind open inside it.
    QMdiArea* m_area = nullptr;
    // Replaced in init for every row and released in cleanup only after every window is gone.
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    // The seeded codes: libre and referido are keyed by table name and give, per table, a row
    // nothing refers to and a row other tables refer to.
    ejemplo::Semilla m_semilla;
    // QPointer turns null when a window frees itself, as closed Hija windows do, so cleanup's
    // delete of a null pointer does nothing instead of deleting the window twice.
    QList<QPointer<QWidget>> m_ventanas;
};

void TestBases::initTestCase()
{
    m_principal = new QMainWindow;
    m_area = new QMdiArea;
    m_principal->setCentralWidget(m_area);
    // Large enough to hold the 520x320 record windows that hijasSeColocanEnElOrigen checks.
    m_principal->resize(1000, 700);
    m_principal->show();
    // A failed QVERIFY ends initTestCase early, and QtTest then runs no test at all, so no test
    // runs with an unexposed main window.
    QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    // Registered before any test opens a window, because abrir places the Hija windows through
    // this area.
    setAreaMdi(m_area);
}

void TestBases::cleanupTestCase()
{
    delete m_principal;
}

void TestBases::init()
{
    // A fresh database for each test row; the seed is written after it so that it goes into this
    // database, and its codes are the ones this row's checks use.
    m_bd = std::make_unique<prueba::BaseDatosPrueba>();
    m_semilla = ejemplo::sembrar();
}

void TestBases::cleanup()
{
    // Away without their close rules: nothing may ask anything now.
    for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
    // Runs after the subwindows go: deleting a QMdiSubWindow deletes the widget it holds, which
    // nulls the matching QPointer here, so this loop only deletes windows that were shown on their
    // own.
    for (const QPointer<QWidget>& w : std::as_const(m_ventanas)) delete w.data();
    m_ventanas.clear();
    // The database goes last, once no window is left that could still use it.
    m_bd.reset();
}

Ejemplo TestBases::abrir(V v, bool vacia)
{
    // With vacia true the window opens on an empty list, which borrarListaVacia needs.
    Ejemplo e = ejemplo::crear(v, vacia);
    // Kept so cleanup deletes the window even when the test fails halfway.
    m_ventanas.append(e.ventana.data());
    // Hija windows go through the program's own showing path into the MDI area; the others get a
    // plain show(), because e.mostrar() on a modal window returns only when the window closes and
    // would stop the test here.
    if (e.politica().ventana == TipoVentanaRegistro::Hija) e.mostrar();
    else e.ventana->show();
    return e;
}

bool TestBases::activar(const Ejemplo& e)
{
    // For a window inside the MDI area, the top-level window is the main window; a window shown on
    // its own is its own top level.
    QWidget* superior = e.ventana->window();
    superior->activateWindow();
    // Keys typed into an inactive window would not reach its shortcuts, so a timeout returns false
    // and the caller's QVERIFY fails the row instead.
    if (!QTest::qWaitForWindowActive(superior)) return false;
    e.edTexto->setFocus();
    // True only when the text box really holds the focus, since every key the tests send goes to
    // it.
    return QApplication::focusWidget() == e.edTexto;
}

int TestBases::enOtra(const QString& sql, const QVariantMap& params)
{
    // A new attachment for every call, released on return; a count read through it shows only what
    // the window has committed, not what it has merely applied.
    auto otra = m_bd->segundaConexion();
    // Takes the single value of the query; toInt() of a null value is 0.
    return otra->escalar(sql, params).toInt();
}

int TestBases::filasConTexto(const Ejemplo& e, const QString& texto)
{
    // The variant's table name and its text field, used to build the statement.
    const ejemplo::Tabla t = ejemplo::tablaDe(e.variante);
    // The text goes in as a parameter, so an apostrophe in it needs no quoting; only the table and
    // field names are put into the SQL text.
    return enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :t").arg(t.nombre, t.campo), {{"t", texto}});
}

// ---------------------------------------------------------------- toolbar and button states

void TestBases::barraYEstados_data()
{
    QTest::addColumn<V>("v");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QStringList>("titulos");
    // Buttons that are enabled only while a row is being edited and are off while browsing.
    QTest::addColumn<QStringList>("deEdicion");        // enabled only while editing
    // Buttons that are off right after opening even though the window is browsing; after an edit
    // the test expects them back on.
    QTest::addColumn<QStringList>("apagadosAlAbrir");  // off at first although browsing

    // Names and titles are compared as whole lists in toolbar order, so reordering or adding an
    // action fails the row.
    const QStringList registro = {"binsert", "bDelete", "bpost", "bcancel", "banterior", "bsiguiente", "btnBuscar", "btnImprimir", "btnSalir"};
    const QStringList titulosRegistro = {"Nuevo", "Borrar", "&Grabar", "&Cancelar", "Anterior", "Siguiente", "Buscar", "Imprimir", "Cerrar"};
    QTest::newRow("TfrmHijoM") << V::HijoM << registro << titulosRegistro << QStringList{"bpost", "bcancel"} << QStringList{};
    QTest::newRow("TfrmHijoModal") << V::HijoModal << registro << titulosRegistro << QStringList{"bpost", "bcancel"} << QStringList{};
    QTest::newRow("TfrmHijoClientes") << V::HijoClientes << registro << titulosRegistro << QStringList{"bpost", "bcancel"} << QStringList{};
    // TfrmHijo3M spells its buttons bInsert, bPost and bCancel with capitals and has no search or
    // print button.
    QTest::newRow("TfrmHijo3M") << V::Hijo3M
                                << QStringList{"bInsert", "bDelete", "bPost", "bCancel", "banterior", "bsiguiente", "btnSalir"}
                                << QStringList{"Nuevo", "Borrar", "&Grabar", "&Cancelar", "Anterior", "Siguiente", "Cerrar"}
                                << QStringList{"bPost", "bCancel"} << QStringList{};
    // The case-file window starts with its close and open case-file buttons off.
    QTest::newRow("TfrmHijoMExp") << V::HijoMExp
                                  << QStringList{"bInsert", "bDelete", "bpost", "bCancel", "btnCerrar", "btnAbrir", "btnFactura", "btnmail", "btnImprimir", "btnSalir"}
                                  << QStringList{"Nuevo", "Borrar", "&Grabar", "&Cancelar", "Cerrar", "Abrir", "Facturación", "Mail", "Imprimir", "Cerrar"}
                                  << QStringList{"bpost", "bCancel"} << QStringList{"btnCerrar", "btnAbrir"};
    // The same record layout as TfrmHijoM, with a billing button between search and print.
    QTest::newRow("TfrmHijoMIguala") << V::HijoMIguala
                                     << QStringList{"binsert", "bDelete", "bpost", "bcancel", "banterior", "bsiguiente", "btnBuscar", "btnFactura", "btnImprimir", "btnSalir"}
                                     << QStringList{"Nuevo", "Borrar", "&Grabar", "&Cancelar", "Anterior", "Siguiente", "Buscar", "Facturar", "Imprimir", "Cerrar"}
                                     << QStringList{"bpost", "bcancel"} << QStringList{};
}

void TestBases::barraYEstados()
{
    QFETCH(V, v);
    QFETCH(QStringList, nombres);
    QFETCH(QStringList, titulos);
    QFETCH(QStringList, deEdicion);
    QFETCH(QStringList, apagadosAlAbrir);
    Ejemplo e = abrir(v);
    // Found by object name; QVERIFY fails the row when the window has no toolbar of that name.
    auto* barra = e.ventana->findChild<QToolBar*>(QStringLiteral("tbBotones"));
    QVERIFY(barra);
    QStringList n, t;
    for (QAction* a : barra->actions()) {
        n << a->objectName();
        t << a->text();
    }
    QCOMPARE(n, nombres);
    QCOMPARE(t, titulos);
    // Two actions have the title "Cerrar" here, so the tooltip is what tells the case-file close
    // from btnSalir.
    if (v == V::HijoMExp) QCOMPARE(e.boton("btnCerrar")->toolTip(), QStringLiteral("Cerrar expediente"));

    // Returns the buttons whose enabled state is wrong, so a failure names them: an edit button
    // should be on only while editing, any other only while browsing and not listed as off. For
    // TfrmHijoMExp on opening, bpost, btnCerrar and btnAbrir are expected off and bInsert on.
    auto estados = [&](bool edicion, const QStringList& apagados) {
        QStringList mal;
        for (const QString& b : nombres) {
            const bool esperado = deEdicion.contains(b) ? edicion : (!edicion && !apagados.contains(b));
            if (e.boton(b)->isEnabled() != esperado) mal << b;
        }
        return mal;
    };
    QCOMPARE(estados(false, apagadosAlAbrir), QStringList());

    // Typing one letter turns browsing into edit without pressing any button.
    QTest::keyClicks(e.edTexto, "X"); // typing puts the row into edit
    QVERIFY(e.qry->editando());
    // While editing, only the edit buttons are on and every browse button is off.
    QCOMPARE(estados(true, {}), QStringList());

    {
        prueba::Respuestas r;
        // Si is queued only when the variant's policy asks before cancelling, so every variant
        // leaves the edit.
        if (e.politica().preguntaCancelar) r << mrSi;
        e.botonRol(RolBoton::Cancelar)->trigger();
        // Since TfrmHijo3M asks nothing, its recorded texts are not checked.
        if (v != V::Hijo3M) { // the lookup tables cancel without asking
            QCOMPARE(r.textos(), QStringList{kCancelar});
            QCOMPARE(r.ultimo().tipo, int(mtAtencion));
        }
    }
    QVERIFY(!e.qry->editando());
    // An empty off list: the buttons that were off on opening, such as btnCerrar and btnAbrir, are
    // expected back on.
    QCOMPARE(estados(false, {}), QStringList()); // after an edit, every browse button comes back
}

// ---------------------------------------------------------------- function keys

// The record windows inside the main window: F2, F3, F5 and F10, each only while its button is on.
void TestBases::teclasDeFuncion_data()
{
    QTest::addColumn<V>("v");
    // Only the three windows shown inside the main window take the function keys.
    for (V v : {V::HijoM, V::HijoMExp, V::HijoMIguala}) QTest::newRow(nombre(v)) << v;
}

void TestBases::teclasDeFuncion()
{
    QFETCH(V, v);
    Ejemplo e = abrir(v);
    QVERIFY(activar(e));
    auto tecla = [&](Qt::Key k) { QTest::keyClick(e.edTexto, k); };
    // The number of rows read before the insert, to see F2 add exactly one.
    const int filas = e.qry->filasLeidas();

    {
        // F3 saves and F5 cancels; while browsing both must leave the state as it is, and no
        // answer is queued for them.
        prueba::Respuestas r; // F3 and F5 while browsing: their buttons are off, nothing happens
        tecla(Qt::Key_F3);
        tecla(Qt::Key_F5);
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    {
        // F10 while browsing asks the delete question; No keeps the row where it was.
        prueba::Respuestas r({mrNo});
        tecla(Qt::Key_F10);
        QCOMPARE(r.textos(), QStringList{kBorrar});
    }
    tecla(Qt::Key_F2);
    QCOMPARE(e.qry->estado(), Consulta::Estado::Insertando);
    // F2 inserts one new row into the list that was read.
    QCOMPARE(e.qry->filasLeidas(), filas + 1);
    {
        prueba::Respuestas r; // F2 and F10 while inserting: off
        tecla(Qt::Key_F2);
        tecla(Qt::Key_F10);
    }
    // Still one extra row: the second F2 inserted nothing.
    QCOMPARE(e.qry->filasLeidas(), filas + 1);
    {
        // F3 asks the save question, and No leaves the new row in insert.
        prueba::Respuestas r({mrNo});
        tecla(Qt::Key_F3);
        QCOMPARE(r.textos(), QStringList{kGrabar});
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Insertando);
    {
        // Si to the cancel question drops the new row, so the count goes back to filas.
        prueba::Respuestas r({mrSi});
        tecla(Qt::Key_F5);
        QCOMPARE(r.textos(), QStringList{kCancelar});
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    QCOMPARE(e.qry->filasLeidas(), filas);

    // Typed and saved with F3: written for good.
    QTest::keyClicks(e.edTexto, "TECLA F3");
    {
        prueba::Respuestas r({mrSi});
        tecla(Qt::Key_F3);
        QCOMPARE(r.textos(), QStringList{kGrabar});
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    // Reads the text back from the box, since typing adds to whatever the current row held.
    QCOMPARE(filasConTexto(e, e.edTexto->text()), 1);
}

// The modal record windows and the own-client base have no function keys.
void TestBases::sinTeclasDeFuncion_data()
{
    QTest::addColumn<V>("v");
    // TfrmHijoClientes lives in the main window yet has no keys, like the two modal variants.
    for (V v : {V::HijoModal, V::Hijo3M, V::HijoClientes}) QTest::newRow(nombre(v)) << v;
}

void TestBases::sinTeclasDeFuncion()
{
    QFETCH(V, v);
    Ejemplo e = abrir(v);
    QVERIFY(activar(e));
    {
        prueba::Respuestas r;
        // None of the four keys may insert, save, cancel or ask.
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F5, Qt::Key_F10}) QTest::keyClick(e.edTexto, k);
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    QTest::keyClicks(e.edTexto, "X");
    {
        prueba::Respuestas r;
        // F3 and F5 while editing must neither save nor cancel, so the state stays Editando.
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F5}) QTest::keyClick(e.edTexto, k);
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Editando);
}

// Alt+G and Alt+C, the mnemonics of "&Grabar" and "&Cancelar", in every record window and only
// while their buttons are on: Alt+C cancels what was typed, Alt+G saves it.
void TestBases::mnemonicosGrabarCancelar_data()
{
    QTest::addColumn<V>("v");
    for (V v : kTodas) QTest::newRow(nombre(v)) << v;
}

void TestBases::mnemonicosGrabarCancelar()
{
    QFETCH(V, v);
    Ejemplo e = abrir(v);
    QVERIFY(activar(e));
    // Alt with a letter sent to the focused text box, as a user would press it.
    auto alt = [&](Qt::Key k) { QTest::keyClick(e.edTexto, k, Qt::AltModifier); };
    {
        // With the buttons off, Alt+G and Alt+C must not type their letters either, which would
        // put the row into edit.
        prueba::Respuestas r; // browsing: both buttons off, and the keys type nothing either
        alt(Qt::Key_G);
        alt(Qt::Key_C);
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    // The box text before typing, which a cancel must bring back.
    const QString antes = e.edTexto->text();
    QTest::keyClicks(e.edTexto, "CANCELADO");
    QCOMPARE(e.qry->estado(), Consulta::Estado::Editando);
    {
        prueba::Respuestas r;
        // Only variants whose policy asks before cancelling get an answer queued and have their
        // question checked.
        if (e.politica().preguntaCancelar) r << mrSi;
        alt(Qt::Key_C);
        if (e.politica().preguntaCancelar) QCOMPARE(r.textos(), QStringList{kCancelar});
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    QCOMPARE(e.edTexto->text(), antes);

    QTest::keyClicks(e.edTexto, "GRABADO");
    // The whole box text after typing, the text the saved row must carry.
    const QString tecleado = e.edTexto->text();
    {
        prueba::Respuestas r({mrSi});
        alt(Qt::Key_G);
        // Every variant asks before saving, TfrmHijo3M included.
        QCOMPARE(r.textos(), QStringList{kGrabar});
    }
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    QCOMPARE(filasConTexto(e, tecleado), 1);
}

// ---------------------------------------------------------------- save and cancel

void TestBases::grabar_data()
{
    QTest::addColumn<V>("v");
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("sigueEditando");
    QTest::addColumn<int>("escritas");     // rows with the typed text another workstation sees
    QTest::addColumn<bool>("filaQueda");   // the new row is still in the window's list
    // Every variant gets a Si row; only the kTres variants also get a No row.
    for (V v : kTodas) {
        // Si leaves the edit, writes one row another workstation sees, and keeps the new row in
        // the list.
        QTest::addRow("%s Si", nombre(v)) << v << int(mrSi) << false << 1 << true;
        if (!kTres.contains(v)) continue;
        // TfrmHijo3M throws the typed row away on No; the others leave it being typed.
        if (v == V::Hijo3M) QTest::addRow("%s No", nombre(v)) << v << int(mrNo) << false << 0 << false;
        else QTest::addRow("%s No", nombre(v)) << v << int(mrNo) << true << 0 << true;
    }
}

void TestBases::grabar()
{
    QFETCH(V, v);
    QFETCH(int, respuesta);
    QFETCH(bool, sigueEditando);
    QFETCH(int, escritas);
    QFETCH(bool, filaQueda);
    Ejemplo e = abrir(v);
    const int filas = e.qry->filasLeidas();
    e.botonRol(RolBoton::Nuevo)->trigger();
    QTest::keyClicks(e.edTexto, "NUEVA FILA");
    {
        // Exactly one answer is queued, the one from the row's data.
        prueba::Respuestas r({respuesta});
        e.botonRol(RolBoton::Grabar)->trigger();
        QCOMPARE(r.ultimo().texto, kGrabar);
        QCOMPARE(r.ultimo().tipo, int(mtConfirmacion));
        // The save question is a confirmation offering Yes and No.
        QCOMPARE(r.ultimo().botones, mbSi | mbNo);
    }
    QCOMPARE(e.qry->editando(), sigueEditando);
    QCOMPARE(e.enEdicion(), sigueEditando);
    // For TfrmHijoM on No the row is still there (filas + 1); for TfrmHijo3M on No it has gone
    // (filas).
    QCOMPARE(e.qry->filasLeidas(), filaQueda ? filas + 1 : filas);
    QCOMPARE(filasConTexto(e, "NUEVA FILA"), escritas); // durable: committed, not only applied
    // Once out of edit, nothing applied may still wait to be committed.
    if (!sigueEditando) QVERIFY(!e.qry->hayCambiosPendientes());
    if (escritas) {
        const ejemplo::Tabla t = ejemplo::tablaDe(v);
        const int codigo = e.qry->campo("CODIGO").entero();
        // The code of the new row must lie above the seed's free code for the same table.
        QVERIFY(codigo > m_semilla.libre[t.nombre]); // the key came from the key procedure
        // The stored row with the typed text must carry the same code the window shows.
        QCOMPARE(enOtra(QStringLiteral("SELECT CODIGO FROM %1 WHERE %2 = 'NUEVA FILA'").arg(t.nombre, t.campo)), codigo);
    }
}

void TestBases::hijo3MGrabaLaCeldaAbierta()
{
    Ejemplo e = abrir(V::Hijo3M);
    QVERIFY(activar(e));
    e.botonRol(RolBoton::Nuevo)->trigger();
    // The DESCRIPCION cell of the row just inserted.
    const QModelIndex celda = e.rejilla->modelo()->index(e.qry->filaActual(), e.rejilla->modelo()->columnaDeCampo("DESCRIPCION"));
    e.rejilla->setCurrentIndex(celda);
    e.rejilla->edit(celda);
    // The line edit that the grid's delegate opens inside its viewport.
    auto* editor = e.rejilla->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "DESDE LA REJILLA"); // still in the open cell, not in the row yet
    {
        prueba::Respuestas r({mrSi});
        // The save must take the text still in the open cell; otherwise nothing with that text
        // would be counted below.
        e.botonRol(RolBoton::Grabar)->trigger();
    }
    QCOMPARE(filasConTexto(e, "DESDE LA REJILLA"), 1);
    QVERIFY(!e.qry->editando());
}

void TestBases::cancelar_data()
{
    QTest::addColumn<V>("v");
    // With 0 nothing is queued and the question is not checked.
    QTest::addColumn<int>("respuesta"); // 0: no question
    QTest::addColumn<bool>("cancelada");
    QTest::newRow("TfrmHijoM Si") << V::HijoM << int(mrSi) << true;
    QTest::newRow("TfrmHijoM No") << V::HijoM << int(mrNo) << false;
    QTest::newRow("TfrmHijoModal Si") << V::HijoModal << int(mrSi) << true;
    QTest::newRow("TfrmHijoModal No") << V::HijoModal << int(mrNo) << false;
    // TfrmHijo3M cancels without asking, so the edit always goes.
    QTest::newRow("TfrmHijo3M sin pregunta") << V::Hijo3M << 0 << true;
}

void TestBases::cancelar()
{
    QFETCH(V, v);
    QFETCH(int, respuesta);
    QFETCH(bool, cancelada);
    Ejemplo e = abrir(v);
    const ejemplo::Tabla t = ejemplo::tablaDe(v);
    // The free row's field starts as "LIBRE"; after typing "X" it reads "LIBREX".
    QVERIFY(e.qry->localizar("CODIGO", m_semilla.libre[t.nombre]));
    QTest::keyClicks(e.edTexto, "X");
    {
        prueba::Respuestas r;
        if (respuesta) r << respuesta;
        e.botonRol(RolBoton::Cancelar)->trigger();
        if (respuesta) {
            QCOMPARE(r.ultimo().texto, kCancelar);
            QCOMPARE(r.ultimo().tipo, int(mtAtencion));
        }
    }
    QCOMPARE(e.qry->editando(), !cancelada);
    // Cancelled: the field shows the stored "LIBRE" again; kept: it still shows "LIBREX" in edit.
    QCOMPARE(e.qry->campo(t.campo).texto(), cancelada ? QStringLiteral("LIBRE") : QStringLiteral("LIBREX"));
    // The text box must match the field in both cases.
    QCOMPARE(e.edTexto->text(), e.qry->campo(t.campo).texto());
    // Neither answer writes "LIBREX" to the database.
    QCOMPARE(filasConTexto(e, "LIBREX"), 0);
}

// ---------------------------------------------------------------- delete

void TestBases::borrarListaVacia_data()
{
    QTest::addColumn<V>("v");
    for (V v : kTodas) QTest::newRow(nombre(v)) << v;
}

void TestBases::borrarListaVacia()
{
    QFETCH(V, v);
    // true opens the window on an empty list.
    Ejemplo e = abrir(v, true);
    QVERIFY(e.qry->vacia());
    prueba::Respuestas r; // nothing may be asked
    e.botonRol(RolBoton::Borrar)->trigger();
    // Delete on an empty list shows no message at all.
    QCOMPARE(r.mostrados().size(), 0);
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
}

void TestBases::borrarRechazado_data()
{
    QTest::addColumn<V>("v");
    QTest::addColumn<int>("tipoPregunta");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("tipoMensaje");
    // The question and refusal types differ per variant: TfrmHijoM asks with a confirmation and
    // reports with information, TfrmHijoModal uses the attention type for both, and TfrmHijo3M
    // shows the table refusal text.
    QTest::newRow("TfrmHijoM") << V::HijoM << int(mtConfirmacion) << kRechazoRegistro << int(mtInformacion);
    QTest::newRow("TfrmHijoModal") << V::HijoModal << int(mtAtencion) << kRechazoRegistro << int(mtAtencion);
    QTest::newRow("TfrmHijo3M") << V::Hijo3M << int(mtAtencion) << kRechazoTabla << int(mtInformacion);
    QTest::newRow("TfrmHijoMExp") << V::HijoMExp << int(mtAtencion) << kRechazoRegistro << int(mtInformacion);
    QTest::newRow("TfrmHijoClientes") << V::HijoClientes << int(mtAtencion) << kRechazoRegistro << int(mtInformacion);
    QTest::newRow("TfrmHijoMIguala") << V::HijoMIguala << int(mtAtencion) << kRechazoRegistro << int(mtInformacion);
}

void TestBases::borrarRechazado()
{
    QFETCH(V, v);
    QFETCH(int, tipoPregunta);
    QFETCH(QString, mensaje);
    QFETCH(int, tipoMensaje);
    Ejemplo e = abrir(v);
    const ejemplo::Tabla t = ejemplo::tablaDe(v);
    // A row other tables refer to, so the database refuses to delete it.
    const int referido = m_semilla.referido[t.nombre];
    QVERIFY(e.qry->localizar("CODIGO", referido));
    const int filas = e.qry->totalFilas();
    {
        // Two answers in order: Si to the delete question, Ok to the refusal.
        prueba::Respuestas r({mrSi, mrOk});
        e.botonRol(RolBoton::Borrar)->trigger();
        // Exactly two messages were shown: the question, then the refusal.
        QCOMPARE(r.mostrados().size(), 2);
        QCOMPARE(r.mostrados().at(0).texto, kBorrar);
        QCOMPARE(r.mostrados().at(0).tipo, tipoPregunta);
        QCOMPARE(r.mostrados().at(0).botones, mbSi | mbNo);
        QCOMPARE(r.mostrados().at(1).texto, mensaje);
        QCOMPARE(r.mostrados().at(1).tipo, tipoMensaje);
        QCOMPARE(r.mostrados().at(1).botones, int(mbOk));
    }
    // The row is back, nothing of the delete is pending and the window browses.
    QCOMPARE(e.qry->totalFilas(), filas);
    // The current row is the refused one again.
    QCOMPARE(e.qry->campo("CODIGO").entero(), referido);
    QVERIFY(!e.qry->hayCambiosPendientes());
    QCOMPARE(e.qry->estado(), Consulta::Estado::Navegando);
    QVERIFY(!e.enEdicion());
    QVERIFY(e.botonRol(RolBoton::Nuevo)->isEnabled());
    QVERIFY(!e.botonRol(RolBoton::Grabar)->isEnabled());
    // The row is still stored for other workstations.
    QCOMPARE(enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :c").arg(t.nombre), {{"c", referido}}), 1);

    // The window goes on saving: the refused delete is not tried again with the next change.
    QVERIFY(e.qry->localizar("CODIGO", m_semilla.libre[t.nombre]));
    // Typed after the free row's "LIBRE", making "LIBRE2".
    QTest::keyClicks(e.edTexto, "2");
    {
        prueba::Respuestas r({mrSi});
        e.botonRol(RolBoton::Grabar)->trigger();
        // Only the save question appears; a refused delete still pending would fail again here.
        QCOMPARE(r.textos(), QStringList{kGrabar});
    }
    QCOMPARE(filasConTexto(e, "LIBRE2"), 1);
}

void TestBases::borrarAceptado_data()
{
    QTest::addColumn<V>("v");
    for (V v : kTres) QTest::newRow(nombre(v)) << v;
}

void TestBases::borrarAceptado()
{
    QFETCH(V, v);
    Ejemplo e = abrir(v);
    const ejemplo::Tabla t = ejemplo::tablaDe(v);
    // A row nothing refers to, so the database accepts the delete.
    const int libre = m_semilla.libre[t.nombre];
    QVERIFY(e.qry->localizar("CODIGO", libre));
    const int filas = e.qry->totalFilas();
    {
        prueba::Respuestas r({mrSi});
        e.botonRol(RolBoton::Borrar)->trigger();
    }
    // One row fewer in the list, and the code can no longer be found in it.
    QCOMPARE(e.qry->totalFilas(), filas - 1);
    QVERIFY(!e.qry->localizar("CODIGO", libre));
    QVERIFY(!e.qry->hayCambiosPendientes());
    // The delete is committed: another workstation no longer sees the row.
    QCOMPARE(enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :c").arg(t.nombre), {{"c", libre}}), 0);
}

// ---------------------------------------------------------------- close

void TestBases::cerrarConFilaNueva_data()
{
    QTest::addColumn<V>("v");
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<bool>("escrita"); // closing without a question writes the typed row
    // TfrmHijoM, TfrmHijoModal and TfrmHijoClientes ask before closing; TfrmHijo3M closes without
    // asking and writes the row; TfrmHijoMExp and TfrmHijoMIguala close without asking and drop
    // it.
    QTest::newRow("TfrmHijoM") << V::HijoM << true << false;
    QTest::newRow("TfrmHijoModal") << V::HijoModal << true << false;
    QTest::newRow("TfrmHijo3M") << V::Hijo3M << false << true;
    QTest::newRow("TfrmHijoMExp") << V::HijoMExp << false << false;
    QTest::newRow("TfrmHijoClientes") << V::HijoClientes << true << false;
    QTest::newRow("TfrmHijoMIguala") << V::HijoMIguala << false << false;
}

void TestBases::cerrarConFilaNueva()
{
    QFETCH(V, v);
    QFETCH(bool, pregunta);
    QFETCH(bool, escrita);
    Ejemplo e = abrir(v);
    e.botonRol(RolBoton::Nuevo)->trigger();
    QTest::keyClicks(e.edTexto, "NUEVA FILA");
    if (pregunta) {
        {
            // No to the close question must keep the window open with the new row still in insert.
            prueba::Respuestas r({mrNo});
            e.cerrar();
            QCOMPARE(r.ultimo().texto, kCerrar);
            QCOMPARE(r.ultimo().tipo, int(mtConfirmacion));
            QCOMPARE(r.ultimo().botones, mbSi | mbNo);
        }
        QVERIFY(e.abierta());
        QCOMPARE(e.qry->estado(), Consulta::Estado::Insertando);
        QCOMPARE(e.edTexto->text(), QStringLiteral("NUEVA FILA"));
        // Si closes the window and drops the typed row.
        prueba::Respuestas r({mrSi});
        e.cerrar();
    } else {
        // No answer is queued for the variants that close without asking.
        prueba::Respuestas r;
        e.cerrar();
    }
    QVERIFY(!e.abierta());
    // QTRY_VERIFY polls while processing events, which gives a deferred deletion time to run.
    if (e.politica().ventana == TipoVentanaRegistro::Hija) QTRY_VERIFY(e.ventana.isNull()); // frees itself
    QCOMPARE(filasConTexto(e, "NUEVA FILA"), escrita ? 1 : 0);
    // Read through the program's own attachment too, which would also see rows it has not
    // committed; both counts must agree.
    QCOMPARE(dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'NUEVA FILA'")
                             .arg(ejemplo::tablaDe(v).nombre, ejemplo::tablaDe(v).campo)).toInt(), escrita ? 1 : 0);
}

void TestBases::cerrarSiNoEscribeLaEdicion_data()
{
    QTest::addColumn<V>("v");
    QTest::newRow("TfrmHijoM") << V::HijoM;
    QTest::newRow("TfrmHijoClientes") << V::HijoClientes;
}

// "Si" to the close question drops the edit; what else the window had pending is written and
// committed on the way out.
void TestBases::cerrarSiNoEscribeLaEdicion()
{
    QFETCH(V, v);
    Ejemplo e = abrir(v);
    // A row is applied to the window's second dataset and left uncommitted, which is the pending
    // work the close must still write.
    e.notas->insertar();
    // The code comes from the CODTIPOVISITA generator, so it collides with no existing row.
    e.notas->campo("CODIGO").setEntero(dm->nuevoCodigo("CODTIPOVISITA"));
    e.notas->campo("DESCRIPCION").setTexto("VISITA");
    e.notas->grabar();
    QVERIFY(e.notas->hayCambiosPendientes());
    // Typing after the free row's "LIBRE" makes "LIBRECAMBIO".
    QVERIFY(e.qry->localizar("CODIGO", m_semilla.libre[ejemplo::tablaDe(v).nombre]));
    QTest::keyClicks(e.edTexto, "CAMBIO");
    {
        prueba::Respuestas r({mrSi});
        e.cerrar();
        // Only the close question is asked; writing the pending notes row asks nothing.
        QCOMPARE(r.textos(), QStringList{kCerrar});
    }
    QTRY_VERIFY(e.ventana.isNull());
    // The typed edit was dropped and the stored text stays as "LIBRE".
    QCOMPARE(filasConTexto(e, "LIBRECAMBIO"), 0);
    QCOMPARE(filasConTexto(e, "LIBRE"), 1);
    // The notes row was written and committed before the window freed itself.
    QCOMPARE(enOtra("SELECT COUNT(*) FROM TIPOS_VISITAS WHERE DESCRIPCION = 'VISITA'"), 1);
}

// A pending change that the database refuses on the way out keeps the window open, with the
// error shown and the change still there to be mended or dropped.
void TestBases::cerrarConFalloQuedaAbierta()
{
    // A row with code 500 is already stored, so writing the notes row with the same code is
    // refused on the way out.
    dm->ejecutar("INSERT INTO TIPOS_VISITAS (CODIGO, DESCRIPCION) VALUES (500, 'EXISTENTE')");
    Ejemplo e = abrir(V::HijoM);
    e.notas->insertar();
    e.notas->campo("CODIGO").setEntero(500);
    e.notas->campo("DESCRIPCION").setTexto("REPETIDA");
    e.notas->grabar();
    {
        prueba::Respuestas r({mrOk});
        e.cerrar();
        // The refusal is shown as an error and answered Ok.
        QCOMPARE(r.ultimo().tipo, int(mtError));
    }
    QVERIFY(e.abierta());
    QVERIFY(e.notas->hayCambiosPendientes());
    // Dropping the refused change lets the next close go through without a question.
    e.notas->cancelarActualizaciones();
    {
        prueba::Respuestas r;
        e.cerrar();
    }
    QTRY_VERIFY(e.ventana.isNull());
}

// ---------------------------------------------------------------- derived windows

namespace {

// A derived window as the program's windows are written: a check before the base save, and an
// edit that its before-edit step refuses after the base step has run.
class ConComprobaciones : public ejemplo::Ventana<TfrmHijoM> {
public:
    using Ventana::Ventana;
    // -1 until the test sets a code; the before-edit step aborts only on the row with this code.
    int bloqueado = -1;

    // The check runs before the base save, so an empty name shows its error and returns without
    // ever asking the save question.
    void bPostClick() override
    {
        if (edTexto->text().trimmed().isEmpty()) {
            MostrarMensaje(QStringLiteral("Debe indicar el nombre"), mtError, mbOk);
            return;
        }
        TfrmHijoM::bPostClick();
    }
    void qryDatosBeforeEdit() override
    {
        // The base step runs first, so the refusal comes after the base has already set its
        // buttons for edit; the test checks that they come back to browsing.
        TfrmHijoM::qryDatosBeforeEdit();
        if (qryDatos->campo("CODIGO").entero() == bloqueado) throw Abortar();
    }
};

} // namespace

void TestBases::pasosDerivadosQueRehusan()
{
    // Built directly rather than through ejemplo::crear, and tracked so cleanup deletes it.
    auto* w = new ConComprobaciones(ejemplo::tablaDe(V::HijoM), false);
    m_ventanas.append(w);
    w->mostrar();
    const int filas = w->qryDatos->filasLeidas();

    // Inserting leaves the text box empty, so the save check fails.
    w->boton("binsert")->trigger();
    {
        prueba::Respuestas r({mrOk});
        w->boton("bpost")->trigger();
        QCOMPARE(r.textos(), QStringList{"Debe indicar el nombre"}); // no save question
    }
    // Still inserting after the refused save, with the save button on, so the user can mend the
    // row.
    QCOMPARE(w->qryDatos->estado(), Consulta::Estado::Insertando);
    QVERIFY(w->boton("bpost")->isEnabled());
    {
        // Si to the cancel question drops the inserted row.
        prueba::Respuestas r({mrSi});
        w->boton("bcancel")->trigger();
    }
    QCOMPARE(w->qryDatos->filasLeidas(), filas);

    // The free row of CLIENTES_CON, which this window's query locates.
    w->bloqueado = m_semilla.libre["CLIENTES_CON"];
    QVERIFY(w->qryDatos->localizar("CODIGO", w->bloqueado));
    // Typing starts an edit, and the before-edit step throws for this row.
    QTest::keyClicks(w->edTexto, "X");
    QVERIFY(!w->qryDatos->editando());
    // The box shows the stored text again, not the typed "X".
    QCOMPARE(w->edTexto->text(), QStringLiteral("LIBRE"));
    QVERIFY(!w->enEdicion()); // the buttons did not stay in edit with it
    QVERIFY(w->boton("binsert")->isEnabled());
    QVERIFY(!w->boton("bpost")->isEnabled());
}

// A derived window may delete the row being edited (the case-file window drops a new case file
// that way); a refusal then restores the row as stored and the window browses again.
void TestBases::borrarRechazadoDesdeEdicion()
{
    auto* w = new ConComprobaciones(ejemplo::tablaDe(V::HijoM), false);
    m_ventanas.append(w);
    w->mostrar();
    // A row other tables refer to, so the delete is refused.
    const int referido = m_semilla.referido["CLIENTES_CON"];
    QVERIFY(w->qryDatos->localizar("CODIGO", referido));
    QTest::keyClicks(w->edTexto, "X");
    QVERIFY(w->enEdicion());
    {
        prueba::Respuestas r({mrSi, mrOk});
        // bDeleteClick is called directly while the row is in edit; Si answers the delete question
        // and Ok the refusal.
        ejecutarConAviso([&] { w->bDeleteClick(); });
        QCOMPARE(r.ultimo().texto, kRechazoRegistro);
    }
    // After the refusal the row is as stored, out of edit, with the browse buttons on and nothing
    // pending.
    QCOMPARE(w->qryDatos->estado(), Consulta::Estado::Navegando);
    QVERIFY(!w->enEdicion());
    QVERIFY(w->boton("bDelete")->isEnabled());
    QCOMPARE(w->qryDatos->campo("CODIGO").entero(), referido);
    QCOMPARE(w->edTexto->text(), QStringLiteral("REFERIDO"));
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
    // The row is still stored under its seeded name.
    QCOMPARE(enOtra("SELECT COUNT(*) FROM CLIENTES_CON WHERE APEYNOM = 'REFERIDO'"), 1);
}

void TestBases::navegarYBotonesPropios()
{
    auto* w = new ejemplo::Ventana<TfrmHijoMIguala>(ejemplo::tablaDe(V::HijoMIguala), false);
    m_ventanas.append(w);
    w->mostrar();
    // The code of the row the window opens on.
    const int primero = w->qryDatos->campo("CODIGO").entero();
    w->boton("banterior")->trigger(); // already at the first row
    QCOMPARE(w->qryDatos->campo("CODIGO").entero(), primero);
    w->boton("bsiguiente")->trigger();
    // The next row is the seeded free row of TIPO_PROCEDIMIENTOS.
    QCOMPARE(w->qryDatos->campo("CODIGO").entero(), m_semilla.libre["TIPO_PROCEDIMIENTOS"]);
    QCOMPARE(w->edTexto->text(), QStringLiteral("LIBRE"));
    w->boton("banterior")->trigger();
    QCOMPARE(w->qryDatos->campo("CODIGO").entero(), primero);

    // "Buscar", "Imprimir" and the derived window's own buttons do nothing of their own; a
    // handler the derived window gives them shows its failure as any step does.
    {
        // No answers queued: these buttons have no handler yet.
        prueba::Respuestas r;
        for (const char* b : {"btnBuscar", "btnImprimir", "btnFactura"}) w->boton(b)->trigger();
    }
    // Counts the handler's calls, so a second call would show.
    int veces = 0;
    // A handler that always throws ErrorConsulta, to see how the window reports a failing step.
    w->conectarBoton("btnFactura", [&] {
        ++veces;
        throw ErrorConsulta(QStringLiteral("Sin facturas"));
    });
    {
        prueba::Respuestas r({mrOk});
        w->boton("btnFactura")->trigger();
        // The exception's text is shown as an error message and answered Ok.
        QCOMPARE(r.ultimo().texto, QStringLiteral("Sin facturas"));
        QCOMPARE(r.ultimo().tipo, int(mtError));
    }
    // One trigger ran the handler exactly once.
    QCOMPARE(veces, 1);
}

// ---------------------------------------------------------------- creation

void TestBases::hijasSeColocanEnElOrigen_data()
{
    QTest::addColumn<V>("v");
    // Reads the policy by variant without building a window, and keeps only the Hija kind, which
    // live in the MDI area.
    for (V v : kTodas)
        if (politicaRegistro(v).ventana == TipoVentanaRegistro::Hija) QTest::newRow(nombre(v)) << v;
}

void TestBases::hijasSeColocanEnElOrigen()
{
    QFETCH(V, v);
    // However it was put in the area.
    Ejemplo puesta = ejemplo::crear(v);
    m_ventanas.append(puesta.ventana.data());
    // Put into the area by hand rather than through the program's showing path.
    QMdiSubWindow* marco = m_area->addSubWindow(puesta.ventana);
    marco->move(150, 90);
    marco->show();
    // Moved to 150,90 before show, yet the window sits at the area's origin, so the placing
    // happens on show.
    QCOMPARE(marco->pos(), QPoint(0, 0));
    // Shown as the program shows it: at its own size too.
    marco->move(150, 90);
    Ejemplo e = abrir(v);
    // The parent widget is the MDI frame, and it must be at the origin.
    QCOMPARE(e.ventana->parentWidget()->pos(), QPoint(0, 0));
    QCOMPARE(e.ventana->size(), QSize(520, 320));
}

void TestBases::hijoModalSimboloMoneda()
{
    // The format in force before the test, restored at its end.
    const FormatoNumeros antes = formatoNumeros();
    // Values unlike any default, so any field a window overwrites shows up in the checks.
    FormatoNumeros propio;
    propio.simbolo = QStringLiteral("¤");
    propio.simboloDelante = true;
    propio.decimales = 3;
    propio.separadorDecimal = '.';
    propio.separadorMiles = ' ';
    // formatoNumeros() gives an assignable reference: the one format the windows read and change.
    formatoNumeros() = propio;
    // Creating and showing is what runs a window's format step; the window is deleted at once.
    auto abrirYCerrar = [&](V v) {
        Ejemplo e = ejemplo::crear(v);
        e.ventana->show();
        delete e.ventana.data();
    };

    abrirYCerrar(V::HijoM); // the other bases leave the format alone
    abrirYCerrar(V::Hijo3M);
    // After TfrmHijoM and TfrmHijo3M the symbol is still the one set here.
    QCOMPARE(formatoNumeros().simbolo, QStringLiteral("¤"));

    // TfrmHijoModal takes the symbol from region.Moneda and keeps the rest: after opening, simbolo
    // is "RD$" while decimales stays 3, the separators stay '.' and ' ', and the symbol stays in
    // front.
    region.Moneda = QStringLiteral("RD$");
    for (int i = 0; i < 2; ++i) { // opening it again changes nothing more
        abrirYCerrar(V::HijoModal);
        QCOMPARE(formatoNumeros().simbolo, QStringLiteral("RD$"));
        QCOMPARE(formatoNumeros().decimales, 3);
        QCOMPARE(formatoNumeros().separadorDecimal, QChar('.'));
        QCOMPARE(formatoNumeros().separadorMiles, QChar(' '));
        QCOMPARE(formatoNumeros().simboloDelante, true);
    }
    // The symbol the start-up shows for the office's currency, not the code it is stored under.
    region.Moneda = QStringLiteral("EUR");
    abrirYCerrar(V::HijoModal);
    // The stored code "EUR" must turn into the symbol "€".
    QCOMPARE(formatoNumeros().simbolo, QStringLiteral("€"));
    formatoNumeros() = antes;
}

void TestBases::hijoModalEscPasaPorLaPregunta()
{
    Ejemplo e = ejemplo::crear(V::HijoModal);
    m_ventanas.append(e.ventana.data());
    bool visto = false;
    bool abiertaTrasNo = false;
    QStringList textos;
    // The callback runs when the TfrmHijoModal appears, while e.mostrar() below is held in its
    // modal loop; visto records that it ran.
    prueba::alAparecer<TfrmHijoModal>([&](TfrmHijoModal* w) {
        w->boton("binsert")->trigger();
        // e.edTexto is the box of the very window shown.
        QTest::keyClicks(e.edTexto, "NUEVA FILA");
        {
            prueba::Respuestas r({mrNo});
            // Escape asks the close question, and No must keep the window visible.
            QTest::keyClick(w, Qt::Key_Escape);
            textos = r.textos();
        }
        abiertaTrasNo = w->isVisible();
        prueba::Respuestas r({mrSi});
        // Escape with Si closes the window and drops the typed row.
        QTest::keyClick(w, Qt::Key_Escape);
    }, &visto);
    // Returns once the window closes, with the dialog's result.
    const int resultado = e.mostrar();
    QVERIFY(visto);
    QVERIFY(abiertaTrasNo);
    QCOMPARE(textos, QStringList{kCerrar});
    // Closing through Escape gives Rejected.
    QCOMPARE(resultado, int(QDialog::Rejected));
    QCOMPARE(filasConTexto(e, "NUEVA FILA"), 0);
}

void TestBases::hijo3MModalCentradaConRejilla()
{
    Ejemplo e = ejemplo::crear(V::Hijo3M);
    m_ventanas.append(e.ventana.data());
    QVERIFY(!qobject_cast<TFormIdioma*>(e.ventana.data())); // built on the platform's form
    bool visto = false, modal = false;
    QRect geometria, pantalla;
    // Geometry, screen and modality are read while the window shows, then btnSalir closes it so
    // that e.mostrar() returns.
    prueba::alAparecer<TfrmHijo3M>([&](TfrmHijo3M* w) {
        geometria = w->frameGeometry();
        pantalla = w->screen()->availableGeometry();
        modal = w->isModal();
        w->boton("btnSalir")->trigger();
    }, &visto);
    e.mostrar();
    QVERIFY(visto);
    QVERIFY(modal);
    // The centres may differ by at most 2 pixels in x plus y: a frame centred at 640,360 on a
    // screen centred at 641,361 passes.
    QVERIFY2((geometria.center() - pantalla.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 en %3,%4").arg(geometria.center().x()).arg(geometria.center().y())
                            .arg(pantalla.center().x()).arg(pantalla.center().y())));
    // The page control found by object name, whose first tab holds the grid.
    auto* paginas = e.ventana->findChild<QTabWidget*>(QStringLiteral("pcDatos"));
    QVERIFY(paginas);
    QCOMPARE(paginas->tabText(0), QStringLiteral("Datos"));
    QCOMPARE(e.rejilla->parentWidget(), paginas->widget(0));
    // QColor::name() gives "#a4b9f0" for 164, 185, 240, and the grid's style sheet must contain
    // that text.
    QVERIFY(e.rejilla->styleSheet().contains(QColor(164, 185, 240).name())); // Windows colour 15776164
}

PLEITORA_QTEST_MAIN(TestBases)
#include "tst_bases.moc"
