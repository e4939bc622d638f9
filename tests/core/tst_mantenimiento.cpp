// The register-window base end to end, offscreen over a real database: a small register of
// pro-formas (a few hundred rows, names with accents in every case, a quote, NULL names and
// numbers) derived as the program's registers are, driven through its search bar, its toolbar and
// the keyboard, with messages answered by the scripted answerer and what other workstations see
// read through a second attachment.
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/bases/mantenimiento.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>

#include <algorithm>

using Codigos = QList<int>;

namespace {

// The delete question exactly as the base asks it; borrar compares the answerer's recorded texts
// against it, so any change in wording must be made here too.
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual?");
// The default query sorts by code descending, so the first row read is code kFilas; navegar and
// the many desc() expectations rely on that order, and abrir expects it to split into "select *
// from pre_volunta " and "order by codrecaudacion desc".
const QString kSqlProformas = QStringLiteral("select * from pre_volunta order by codrecaudacion desc");
// Codes run 1..300, which several expectations depend on: the integer prefix "12" matches only 12
// and 120..129, because no code reaches 1200.
constexpr int kFilas = 300;

// The rows that make each rule show; every other code up to kFilas is "CLIENTE nnn".
struct Especial {
    // The pro-forma code the special name is given to.
    int codigo;
    // A null pointer makes nombreDe return a null QVariant, so the row is inserted with a NULL
    // name.
    const char* nombre; // nullptr: NULL
};
// Codes 12, 120 and 121 hold "garcía" in upper, mixed and lower case with its accent; 122 has no
// accent, so the search "garcía" misses it while "garc" finds it. Code 200 carries a quote and 201
// an initial Ñ, and 250..254 have NULL names.
const Especial Especiales[] = {
    {12, "GARCÍA LÓPEZ, ANA"},   {120, "García Ruiz, Pedro"}, {121, "garcía pérez, luis"},
    {122, "GARCIA SIN ACENTO"},  {200, "D'ORS PÉREZ, EUGENIO"}, {201, "ÑÚÑEZ ÁLVAREZ, MARÍA"},
    {250, nullptr}, {251, nullptr}, {252, nullptr}, {253, nullptr}, {254, nullptr},
};

// Linear scan of Especiales; a code not found there gets "CLIENTE " plus the code padded to three
// digits, e.g. 7 gives "CLIENTE 007" and 300 gives "CLIENTE 300".
QVariant nombreDe(int codigo)
{
    for (const Especial& e : Especiales)
        if (e.codigo == codigo) return e.nombre ? QVariant(QString::fromUtf8(e.nombre)) : QVariant();
    return QStringLiteral("CLIENTE %1").arg(codigo, 3, 10, QLatin1Char('0'));
}

// Pro-formas 1..kFilas: odd codes issued in 2024, even ones in 2023; invoice numbers F0001...
// (none for codes divisible by 50); case-file numbers "n/2024".
void llenarBase()
{
    // One unit for the whole fill: a commit per row made this fixture the slowest of the suite.
    UnidadTrabajo uow;
    // Each code c gets invoice "F" plus four digits (201 gives F0201, none when c is a multiple of
    // 50), case file "c/2024", year 2024 when odd and 2023 when even, and a total of c times 10;
    // e.g. 250 has a NULL name and a NULL invoice.
    for (int c = 1; c <= kFilas; ++c)
        dm->ejecutar("INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CLIENTE_APEYNOM, ULTFACTURA, EXPEDIENTE_NUMERO, ANOEMISION, EUROTOTAL) "
                     "VALUES (:C, :N, :F, :E, :A, :T)",
                     {{"C", c},
                      {"N", nombreDe(c)},
                      {"F", c % 50 == 0 ? QVariant() : QVariant(QStringLiteral("F%1").arg(c, 4, 10, QLatin1Char('0')))},
                      {"E", QStringLiteral("%1/2024").arg(c)},
                      {"A", c % 2 ? 2024 : 2023},
                      {"T", c * 10.0}});
    // Every inserted row is confirmed at once, only after the loop has finished.
    uow.confirmar();
}

// A register as the program's registers are written: its query, grid columns, searchable fields
// (entry 3 left without a caption), a delete statement and a derived command on the spare button.
class TfrmPrueba : public TwndMANTENIMIENTOSQL_NUEVO {
public:
    // The SQL is given before anything else so the base can read it; the object name "frmPrueba"
    // is what FormularioAbierto looks the window up by.
    explicit TfrmPrueba(const QString& sql)
    {
        setObjectName(QStringLiteral("frmPrueba"));
        setWindowTitle(QStringLiteral(" LISTADO DE FACTURAS PROFORMAS"));
        // The base splits this text into CadenaSql and CadenaOrden, which abrir checks and every
        // search is built from.
        qryDatos->setSql(sql);
        // Only a delete statement is given; :OLD_CODRECAUDACION takes the key of the row as it was
        // read, and this is the statement that writes the held deletions when the window closes or
        // searches again.
        Consulta::Actualizacion a;
        a.borrar = QStringLiteral("delete from PRE_VOLUNTA where CODRECAUDACION = :OLD_CODRECAUDACION");
        qryDatos->setActualizacion(a);
        // The key field identifies the row the delete statement removes.
        qryDatos->setCamposClave({QStringLiteral("CODRECAUDACION")});
        // Four grid columns; only the name column has a set width.
        grTabla->setColumnas({{.campo = "CLIENTE_APEYNOM", .titulo = "Nombre del cliente", .ancho = 250},
                              {.campo = "EXPEDIENTE_NUMERO", .titulo = "Expediente"},
                              {.campo = "ULTFACTURA", .titulo = "Factura"},
                              {.campo = "EUROTOTAL", .titulo = "Importe"}});
        // Entry 3 is left empty on purpose, so the field list shows four captions and its item 3
        // maps to Campos[4] (the row "tras un hueco en Campos" searches case files through it).
        Campos[0] = {QStringLiteral("CLIENTE_APEYNOM"), QStringLiteral("Nombre del cliente")};
        Campos[1] = {QStringLiteral("CODRECAUDACION"), QStringLiteral("Código")};
        Campos[2] = {QStringLiteral("ULTFACTURA"), QStringLiteral("Número de factura")};
        Campos[4] = {QStringLiteral("EXPEDIENTE_NUMERO"), QStringLiteral("Número de Expediente")};
        // Hidden by the derived window, so abrir expects neither among the active buttons.
        boton(QStringLiteral("btnNuevo"))->setVisible(false);
        boton(QStringLiteral("btnModificar"))->setVisible(false);
        // The spare button gets its caption and tooltip here; its handler only counts presses, and
        // abrir checks that one trigger adds one.
        conectarBoton(QStringLiteral("btnAdicional"), [this] { ++traspasos; }, QStringLiteral("Traspasar a factura"),
                      QStringLiteral("Traspasar a factura oficial"));
    }
    // How many times the spare button's command has run.
    int traspasos = 0;
};

// An inactive query gives an empty list; otherwise the query is read to its end first, so the
// codes are every row, in the order the query returns them.
Codigos codigosDe(Consulta* q)
{
    Codigos r;
    if (!q->activa()) return r;
    q->leerTodo();
    for (int f = 0; f < q->filasLeidas(); ++f) r << q->valorEn(f, QStringLiteral("CODRECAUDACION")).toInt();
    return r;
}

// Sorts descending to match kSqlProformas; e.g. desc({12, 120..129}) gives 129, 128, ..., 120, 12.
Codigos desc(Codigos c)
{
    std::sort(c.begin(), c.end(), std::greater<int>());
    return c;
}

// Both ends included; rango(5, 4) is empty.
Codigos rango(int desde, int hasta)
{
    Codigos r;
    for (int c = desde; c <= hasta; ++c) r << c;
    return r;
}

} // namespace

// Drives TfrmPrueba windows inside a real MDI main window; every test starts from a freshly filled
// database.
class TestMantenimiento : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void partirYUnir_data();
    void partirYUnir();
    void abrir();
    void buscar_data();
    void buscar();
    void cambioDeCampo_data();
    void cambioDeCampo();
    void teclasEnCampoEntero();
    void barraDeBusqueda();
    void navegar();
    void borrar_data();
    void borrar();
    void buscarEscribeLoBorrado();
    void cerrarAplicaYConfirma();
    void cerrarConFalloQuedaAbierta();
    void formatoDeNumeros_data();
    void formatoDeNumeros();

private:
    // Opens a register as the program's show procedures do; the query defaults to kSqlProformas.
    TfrmPrueba* abrirVentana(const QString& sql = kSqlProformas);
    // Gives the search box keyboard focus; returns false rather than failing so callers wrap it in
    // QVERIFY.
    bool activar(TfrmPrueba* w);
    // Reads one integer through a second attachment, i.e. what another workstation sees.
    int enOtra(const QString& sql);

    // Created once for the whole run; the register windows are shown in its area.
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    // Guarded pointers, so windows that closed and destroyed themselves during a test are skipped
    // when cleanup deletes the rest.
    QList<QPointer<QWidget>> m_ventanas;
};

// Register windows are placed in the area handed over by setAreaMdi, which must be set before any
// window is shown; waiting for exposure lets later activation and focus checks work.
void TestMantenimiento::initTestCase()
{
    m_principal = new QMainWindow;
    m_area = new QMdiArea;
    m_principal->setCentralWidget(m_area);
    m_principal->resize(1100, 800);
    m_principal->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    setAreaMdi(m_area);
}

// The area is unregistered before the main window that owns it is deleted.
void TestMantenimiento::cleanupTestCase()
{
    setAreaMdi(nullptr);
    delete m_principal;
}

// A new database per test, filled with the kFilas pro-formas.
void TestMantenimiento::init()
{
    m_bd = std::make_unique<prueba::BaseDatosPrueba>();
    llenarBase();
}

// Windows go before the database they read, and each is deleted without running its close step.
void TestMantenimiento::cleanup()
{
    // Away without the close step: nothing may be written or asked now.
    for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
    // A window already destroyed leaves a null QPointer, and deleting null does nothing.
    for (const QPointer<QWidget>& w : std::as_const(m_ventanas)) delete w.data();
    m_ventanas.clear();
    m_bd.reset();
}

// The window is recorded before crear and the open, so cleanup still removes it if a later step
// fails.
TfrmPrueba* TestMantenimiento::abrirVentana(const QString& sql)
{
    // As a show procedure does: create, open the list, show inside the main window.
    auto* w = new TfrmPrueba(sql);
    m_ventanas << w;
    w->crear();
    w->FormTipo = ftMantenimiento;
    w->qryDatos->abrir();
    w->mostrar();
    return w;
}

// Focus only lands in the box once the main window is active; typed keys depend on it.
bool TestMantenimiento::activar(TfrmPrueba* w)
{
    m_principal->activateWindow();
    if (!QTest::qWaitForWindowActive(m_principal)) return false;
    w->edBuscar->setFocus();
    return QApplication::focusWidget() == w->edBuscar;
}

// A new attachment per call; it sees only confirmed work, so it tells whether closing really
// committed.
int TestMantenimiento::enOtra(const QString& sql)
{
    auto otra = m_bd->segundaConexion();
    return otra->escalar(sql).toInt();
}

// ---------------------------------------------------------------- the query text

void TestMantenimiento::partirYUnir_data()
{
    // Input query, expected part before ORDER BY, expected ORDER BY part, and whether the first
    // part already has a top-level WHERE.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("cadenaSql");
    QTest::addColumn<QString>("cadenaOrden");
    QTest::addColumn<bool>("where");

    // Without an ORDER BY the whole text is the first part and the order part is empty.
    QTest::newRow("sin orden") << "select * from pre_volunta" << "select * from pre_volunta" << "" << false;
    QTest::newRow("orden en minúsculas y en otra línea")
        << "select * from pre_volunta\norder  by codrecaudacion desc" << "select * from pre_volunta\n"
        << "order  by codrecaudacion desc" << false;
    QTest::newRow("nombres que contienen ORDER y WHERE")
        << "select p.*, p.codrecaudacion as NUMORDER, 1 as NOWHERE from pre_volunta p order by NUMORDER"
        << "select p.*, p.codrecaudacion as NUMORDER, 1 as NOWHERE from pre_volunta p " << "order by NUMORDER" << false;
    // Words inside quotes don't count, but this query has a real WHERE outside them, so the
    // condition is joined with AND.
    QTest::newRow("texto entre comillas")
        << "select * from t where x <> 'where order by' order by x" << "select * from t where x <> 'where order by' "
        << "order by x" << true;
    QTest::newRow("subconsulta con where y order")
        << "select p.*, (select first 1 x.codrecaudacion from pre_volunta x where x.anoemision = p.anoemision order by 1) as o from pre_volunta p ORDER BY 1"
        << "select p.*, (select first 1 x.codrecaudacion from pre_volunta x where x.anoemision = p.anoemision order by 1) as o from pre_volunta p "
        << "ORDER BY 1" << false;
    QTest::newRow("comentarios")
        << "select * from t /* where */ -- order by y\nWhere a = 1 Order By a" << "select * from t /* where */ -- order by y\nWhere a = 1 "
        << "Order By a" << true;
}

void TestMantenimiento::partirYUnir()
{
    QFETCH(QString, sql);
    QFETCH(QString, cadenaSql);
    QFETCH(QString, cadenaOrden);
    QFETCH(bool, where);
    // The split happens at the top-level ORDER BY; the first part keeps its trailing blank or line
    // break.
    const busqueda::PartesConsulta p = busqueda::partirEnOrden(sql);
    QCOMPARE(p.cadenaSql, cadenaSql);
    QCOMPARE(p.cadenaOrden, cadenaOrden);
    // A condition is joined with " AND " when the first part has a top-level WHERE and with "
    // WHERE " otherwise; e.g. "select * from t where x <> 'where order by' " becomes "... AND C
    // order by x".
    QCOMPARE(busqueda::unirConsulta(p.cadenaSql, "C", p.cadenaOrden), cadenaSql + (where ? " AND " : " WHERE ") + "C " + cadenaOrden);
    // An empty condition adds nothing but the blank before the order part.
    QCOMPARE(busqueda::unirConsulta(p.cadenaSql, "", p.cadenaOrden), cadenaSql + " " + cadenaOrden);
}

// ---------------------------------------------------------------- opening

void TestMantenimiento::abrir()
{
    prueba::Respuestas r;
    TfrmPrueba* w = abrirVentana();
    // Found by its object name once shown.
    QVERIFY(FormularioAbierto("frmPrueba"));
    QCOMPARE(w->parentWidget()->pos(), QPoint(0, 0)); // top-left corner of the main window's area

    QStringList nombres, titulos, activos;
    // Actions in toolbar order, with the set that is both visible and enabled gathered apart.
    for (QAction* a : w->barraBotones()->actions()) {
        nombres << a->objectName();
        titulos << a->text();
        if (a->isVisible() && a->isEnabled()) activos << a->objectName();
    }
    QCOMPARE(nombres, QStringList({"btnNuevo", "btnModificar", "btnBorrar", "banterior", "bsiguiente", "btnBuscar",
                                   "btnAdicional", "btnImprimir", "btnSalir"}));
    QCOMPARE(titulos, QStringList({"Nuevo", "Modificar", "Borrar", "Anterior", "Siguiente", "Buscar", "Traspasar a factura",
                                   "Imprimir", "Cerrar"}));
    // "Imprimir" waits for an action of the derived window; Nuevo and Modificar are hidden by it.
    QCOMPARE(activos, QStringList({"btnBorrar", "banterior", "bsiguiente", "btnBuscar", "btnAdicional", "btnSalir"}));
    QCOMPARE(w->boton("btnAdicional")->toolTip(), QStringLiteral("Traspasar a factura oficial"));
    w->boton("btnAdicional")->trigger();
    QCOMPARE(w->traspasos, 1);

    QCOMPARE(w->lblBuscar->text(), QStringLiteral("Buscar el texto"));
    QCOMPARE(w->lblCampo->text(), QStringLiteral("En el campo"));
    QVERIFY(w->pmbuscar->isVisible());
    QStringList campos;
    for (int i = 0; i < w->cbCampos->count(); ++i) campos << w->cbCampos->itemText(i);
    QCOMPARE(campos, QStringList({"Nombre del cliente", "Código", "Número de factura", "Número de Expediente"}));
    QCOMPARE(w->cbCampos->currentIndex(), 0);
    QCOMPARE(w->edBuscar->text(), QString());
    // The first field is a name field, so the box takes up to 90 characters.
    QCOMPARE(w->edBuscar->maxLength(), 90);

    // The base keeps the query split; the trailing blank belongs to CadenaSql.
    QCOMPARE(w->CadenaSql, QStringLiteral("select * from pre_volunta "));
    QCOMPARE(w->CadenaOrden, QStringLiteral("order by codrecaudacion desc"));
    // Four entries, all -1.
    QCOMPARE(w->Indices, QList<int>(4, -1));
    QVERIFY(w->cCadIndice.isEmpty());
    QCOMPARE(w->FormTipo, ftMantenimiento);
    // Opened without a search, the list holds every row in the query's own descending order.
    QCOMPARE(codigosDe(w->qryDatos), desc(rango(1, kFilas)));
}

// ---------------------------------------------------------------- searching

void TestMantenimiento::buscar_data()
{
    // Input query, field list item, typed text, expected codes, and whether the comparison keeps
    // their order.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("campo"); // item of the list of fields
    QTest::addColumn<QString>("texto");
    QTest::addColumn<Codigos>("esperados");
    QTest::addColumn<bool>("ordenado"); // the query's own order is expected

    const QString anio2024 = "select * from pre_volunta where anoemision = 2024 order by codrecaudacion desc";
    const QString porNombre = "select * from pre_volunta order by cliente_apeynom, codrecaudacion";
    const QString sinOrden = "select * from pre_volunta";
    const QString alias = "select p.*, p.codrecaudacion as NUMORDER, 0 as ELSEWHERE from pre_volunta p order by NUMORDER desc";
    const QString subconsulta = "select p.*, (select count(*) from pre_volunta x where x.anoemision = p.anoemision) as MISMOANO "
                                "from pre_volunta p order by p.codrecaudacion desc";

    // Matches in any case with the accent, so 122 (no accent) stays out; the order is the query's
    // own, descending.
    QTest::newRow("texto en cualquier parte, minúsculas con acento") << kSqlProformas << 0 << "garcía" << Codigos{121, 120, 12} << true;
    QTest::newRow("texto en medio") << kSqlProformas << 0 << "rcía p" << Codigos{121} << true;
    QTest::newRow("texto con blancos alrededor") << kSqlProformas << 0 << "  ñúñez " << Codigos{201} << true;
    QTest::newRow("comilla") << kSqlProformas << 0 << "d'ors" << Codigos{200} << true;
    // The text is matched as a whole value, so its quotes change nothing in the statement and no
    // row matches.
    QTest::newRow("texto que intenta cerrar la comilla") << kSqlProformas << 0 << "x' or ''='" << Codigos{} << true;
    QTest::newRow("texto sin coincidencias") << kSqlProformas << 0 << "zzz" << Codigos{} << true;
    // Codes starting with 12: 12 and 120..129.
    QTest::newRow("entero, prefijo") << kSqlProformas << 1 << "12" << desc(Codigos{12} + rango(120, 129)) << true;
    QTest::newRow("entero, completo") << kSqlProformas << 1 << "300" << Codigos{300} << true;
    // Invoice numbers containing F02 are F0201..F0299; 250 has a NULL invoice, so it never
    // matches.
    QTest::newRow("texto corto, los nulos no casan") << kSqlProformas << 2 << "f02" << desc(rango(201, 249) + rango(251, 299)) << true;
    QTest::newRow("tras un hueco en Campos") << kSqlProformas << 3 << "299/" << Codigos{299} << true;
    // Only odd codes are from 2024, so of 12, 120 and 121 only 121 remains.
    QTest::newRow("WHERE propio unido con AND") << anio2024 << 0 << "garcía" << Codigos{121} << true;
    // The expected order is the query's own by name, then code.
    QTest::newRow("ORDER propio conservado") << porNombre << 0 << "garcía" << Codigos{12, 120, 121} << true;
    // With no ORDER BY the order is undefined, so both lists are sorted before comparing.
    QTest::newRow("sin ORDER") << sinOrden << 1 << "12" << Codigos{12} + rango(120, 129) << false;
    // Alias names containing ORDER and WHERE must not be taken for clauses.
    QTest::newRow("alias con ORDER y WHERE") << alias << 0 << "garcía" << Codigos{121, 120, 12} << true;
    QTest::newRow("WHERE de una subconsulta") << subconsulta << 0 << "garcía" << Codigos{121, 120, 12} << true;
}

void TestMantenimiento::buscar()
{
    QFETCH(QString, sql);
    QFETCH(int, campo);
    QFETCH(QString, texto);
    QFETCH(Codigos, esperados);
    QFETCH(bool, ordenado);

    prueba::Respuestas r; // a statement the database refused would show its error here
    TfrmPrueba* w = abrirVentana(sql);
    // Counted before searching, to check the clear restores every row.
    const int todas = codigosDe(w->qryDatos).size();
    w->cbCampos->setCurrentIndex(campo);
    w->edBuscar->setText(texto);
    Codigos hallados = codigosDe(w->qryDatos);
    if (!ordenado) {
        std::sort(hallados.begin(), hallados.end());
        std::sort(esperados.begin(), esperados.end());
    }
    QCOMPARE(hallados, esperados);
    // The typed text is not spliced into the statement; it goes as a parameter.
    QVERIFY(!w->qryDatos->sql().contains(texto.trimmed(), Qt::CaseInsensitive)); // the text is a parameter

    // Emptied again, every row of the query is back, NULL names included.
    w->edBuscar->clear();
    // Clearing brings back every row, including the five with NULL names.
    QCOMPARE(codigosDe(w->qryDatos).size(), todas);
}

// ---------------------------------------------------------------- the search bar

void TestMantenimiento::cambioDeCampo_data()
{
    QTest::addColumn<int>("campo");
    QTest::addColumn<int>("largo");
    QTest::addColumn<QString>("queda"); // what typing 1234567890123456789012345 leaves

    // Typing 25 digits stops at the box's length: 90, 12, 10 and 20 keep 25, 12, 10 and 20 digits.
    QTest::newRow("nombre, texto 90") << 0 << 90 << "1234567890123456789012345";
    QTest::newRow("código, entero") << 1 << 12 << "123456789012";
    QTest::newRow("factura, texto 10") << 2 << 10 << "1234567890";
    QTest::newRow("expediente, texto 20") << 3 << 20 << "12345678901234567890";
}

void TestMantenimiento::cambioDeCampo()
{
    QFETCH(int, campo);
    QFETCH(int, largo);
    QFETCH(QString, queda);
    prueba::Respuestas r;
    TfrmPrueba* w = abrirVentana();
    QVERIFY(activar(w));
    QTest::keyClicks(w->edBuscar, "garc");
    // Focus is moved away to prove that changing the field brings it back to the box.
    w->grTabla->setFocus();

    // Another field: the text goes (and the list with it), the focus is in the box, its length
    // follows the field.
    w->cbCampos->setCurrentIndex(campo == 0 ? 1 : campo);
    if (campo == 0) w->cbCampos->setCurrentIndex(0);
    QCOMPARE(w->edBuscar->text(), QString());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->edBuscar));
    QCOMPARE(w->edBuscar->maxLength(), largo);
    // With the text gone, the list holds every row again.
    QCOMPARE(w->qryDatos->totalFilas(), kFilas);

    QTest::keyClicks(w->edBuscar, "1234567890123456789012345");
    QCOMPARE(w->edBuscar->text(), queda);
}

void TestMantenimiento::teclasEnCampoEntero()
{
    prueba::Respuestas r;
    TfrmPrueba* w = abrirVentana();
    QVERIFY(activar(w));
    w->cbCampos->setCurrentIndex(1); // Código

    QTest::keyClicks(w->edBuscar, "12");
    // In the integer field a letter removes the last character instead of being typed.
    QTest::keyClicks(w->edBuscar, "a"); // acts as backspace: the 2 goes
    QCOMPARE(w->edBuscar->text(), QStringLiteral("1"));
    // Prefix "1" matches 1, 10..19 and 100..199.
    QCOMPARE(codigosDe(w->qryDatos), desc(Codigos{1} + rango(10, 19) + rango(100, 199)));
    // "2" is typed, then the space removes it, leaving "1".
    QTest::keyClicks(w->edBuscar, "2 ");
    QCOMPARE(w->edBuscar->text(), QStringLiteral("1"));
    QTest::keyClicks(w->edBuscar, "21");
    QTest::keyClick(w->edBuscar, Qt::Key_Backspace);
    QTest::keyClick(w->edBuscar, Qt::Key_Return);
    // "121" minus one character is "12", and Return leaves the text as it is.
    QCOMPARE(w->edBuscar->text(), QStringLiteral("12"));
    QVERIFY(w->isVisible()); // Enter does nothing else here

    // In a text field the same keys are typed.
    w->cbCampos->setCurrentIndex(0);
    QTest::keyClicks(w->edBuscar, "d'o");
    QCOMPARE(w->edBuscar->text(), QStringLiteral("d'o"));
    QCOMPARE(codigosDe(w->qryDatos), Codigos{200});
}

void TestMantenimiento::barraDeBusqueda()
{
    prueba::Respuestas r;
    TfrmPrueba* w = abrirVentana();
    QVERIFY(activar(w));
    QTest::keyClicks(w->edBuscar, "garc");
    // Without the accent "garc" also matches 122.
    QCOMPARE(codigosDe(w->qryDatos), (Codigos{122, 121, 120, 12}));

    w->boton("btnBuscar")->trigger(); // hides the bar and empties the text
    QVERIFY(!w->pmbuscar->isVisible());
    QCOMPARE(w->edBuscar->text(), QString());
    QCOMPARE(codigosDe(w->qryDatos).size(), kFilas);

    w->grTabla->setFocus();
    w->boton("btnBuscar")->trigger(); // shows it with the focus in the text
    QVERIFY(w->pmbuscar->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->edBuscar));
}

// ---------------------------------------------------------------- commands

void TestMantenimiento::navegar()
{
    prueba::Respuestas r;
    TfrmPrueba* w = abrirVentana();
    Consulta* q = w->qryDatos;
    // Descending order puts code 300 first; two steps reach 298 at grid row 2, and one step back
    // gives 299.
    QCOMPARE(q->valor("CODRECAUDACION").toInt(), kFilas);
    w->boton("bsiguiente")->trigger();
    w->boton("bsiguiente")->trigger();
    QCOMPARE(q->valor("CODRECAUDACION").toInt(), kFilas - 2);
    QCOMPARE(w->grTabla->currentIndex().row(), 2);
    w->boton("banterior")->trigger();
    QCOMPARE(q->valor("CODRECAUDACION").toInt(), kFilas - 1);
}

void TestMantenimiento::borrar_data()
{
    QTest::addColumn<QString>("texto"); // search typed first
    QTest::addColumn<int>("respuesta"); // 0: no question expected
    QTest::addColumn<bool>("borrada");

    // The question, then the answer queued for it, then whether the row leaves the list.
    QTest::newRow("Si") << "d'ors" << int(mrSi) << true;
    QTest::newRow("No") << "d'ors" << int(mrNo) << false;
    // No row matches "zzz", so there is nothing to delete and nothing is asked.
    QTest::newRow("lista vacía") << "zzz" << 0 << false;
}

void TestMantenimiento::borrar()
{
    QFETCH(QString, texto);
    QFETCH(int, respuesta);
    QFETCH(bool, borrada);
    prueba::Respuestas r;
    TfrmPrueba* w = abrirVentana();
    w->edBuscar->setText(texto);
    // An answer is queued only when the question is expected.
    if (respuesta) r << respuesta;
    w->boton("btnBorrar")->trigger();
    QCOMPARE(r.textos(), respuesta ? QStringList{kBorrar} : QStringList{});
    if (respuesta) {
        QCOMPARE(r.ultimo().tipo, int(mtAtencion));
        QCOMPARE(r.ultimo().botones, int(mbSi | mbNo));
    }
    // The search left a single row, so deleting it empties the list.
    QCOMPARE(w->qryDatos->vacia(), borrada || respuesta == 0);
    // Deleted in the list only: the derived window writes it (or closing does).
    QCOMPARE(w->qryDatos->hayCambiosPendientes(), borrada);
    // Row 200 is still in the database whatever the answer, since the delete is only held in the
    // list.
    QCOMPARE(dm->escalar("SELECT COUNT(*) FROM PRE_VOLUNTA WHERE CODRECAUDACION = 200").toInt(), 1);
}

// Typing a new search writes the held delete before running the query, so row 200 neither comes
// back nor stays in the database.
void TestMantenimiento::buscarEscribeLoBorrado()
{
    // A row deleted and then a search typed: the search does not bring the row back.
    prueba::Respuestas r({mrSi});
    TfrmPrueba* w = abrirVentana();
    w->edBuscar->setText("d'ors");
    w->boton("btnBorrar")->trigger();
    w->edBuscar->setText("d'");
    QCOMPARE(codigosDe(w->qryDatos), Codigos{});
    QCOMPARE(dm->escalar("SELECT COUNT(*) FROM PRE_VOLUNTA WHERE CODRECAUDACION = 200").toInt(), 0);
}

// The second attachment still sees row 200 before closing; after the close the delete and the
// other window's update are both visible, so closing writes and commits all pending work.
void TestMantenimiento::cerrarAplicaYConfirma()
{
    prueba::Respuestas r({mrSi});
    TfrmPrueba* w = abrirVentana();
    QPointer<TfrmPrueba> vigilada(w);
    w->edBuscar->setText("d'ors");
    w->boton("btnBorrar")->trigger();
    // Another window's work written without a commit of its own.
    dm->ejecutar("UPDATE PRE_VOLUNTA SET EUROTOTAL = 1 WHERE CODRECAUDACION = 5");
    QCOMPARE(enOtra("SELECT COUNT(*) FROM PRE_VOLUNTA WHERE CODRECAUDACION = 200"), 1);

    // Esc from the grid closes the window without a question.
    QVERIFY(activar(w));
    w->grTabla->setFocus();
    // Messages recorded so far are dropped, so only what the close shows is checked.
    r.olvidar();
    QTest::keyClick(w->grTabla, Qt::Key_Escape);
    // Polled until the window has been destroyed.
    QTRY_VERIFY(vigilada.isNull());
    QCOMPARE(r.textos(), QStringList());
    QVERIFY(!FormularioAbierto("frmPrueba"));
    QCOMPARE(enOtra("SELECT COUNT(*) FROM PRE_VOLUNTA WHERE CODRECAUDACION = 200"), 0);
    QCOMPARE(enOtra("SELECT COUNT(*) FROM PRE_VOLUNTA WHERE CODRECAUDACION = 5 AND EUROTOTAL = 1"), 1);
}

void TestMantenimiento::cerrarConFalloQuedaAbierta()
{
    // The trigger refuses to delete code 200 by raising this exception; the queued answers are yes
    // for the delete question and OK for the error.
    dm->ejecutar("CREATE EXCEPTION E_PRUEBA_BORRADO 'Pro-forma protegida'");
    dm->ejecutar("CREATE TRIGGER PRE_VOLUNTA_PRUEBA FOR PRE_VOLUNTA ACTIVE BEFORE DELETE POSITION 5 AS "
                 "BEGIN IF (OLD.CODRECAUDACION = 200) THEN EXCEPTION E_PRUEBA_BORRADO; END");

    prueba::Respuestas r({mrSi, mrOk});
    TfrmPrueba* w = abrirVentana();
    QPointer<TfrmPrueba> vigilada(w);
    w->edBuscar->setText("d'ors");
    w->boton("btnBorrar")->trigger();
    // The close tries to write the delete, fails, shows the error and keeps the window open with
    // the change still pending.
    w->boton("btnSalir")->trigger();
    QCOMPARE(r.ultimo().tipo, int(mtError));
    QVERIFY(r.ultimo().texto.contains("Pro-forma protegida"));
    QVERIFY(!vigilada.isNull());
    QVERIFY(FormularioAbierto("frmPrueba"));
    QVERIFY(w->qryDatos->hayCambiosPendientes());

    // Once the pending delete is dropped, closing has nothing to write and succeeds.
    w->qryDatos->cancelarActualizaciones();
    w->boton("btnSalir")->trigger();
    QTRY_VERIFY(vigilada.isNull());
}

// ---------------------------------------------------------------- number format

void TestMantenimiento::formatoDeNumeros_data()
{
    QTest::addColumn<QString>("pais");
    QTest::addColumn<QString>("moneda");
    QTest::addColumn<QString>("importe");

    // Country, currency and how 1234.5 is expected to be shown.
    QTest::newRow("España") << "España" << "EUR" << "1.234,50 €";
    QTest::newRow("México") << "Mexico" << "$" << "$ 1,234.50";
    QTest::newRow("República Dominicana") << "República Dominicana" << "RD$" << "RD$1,234.50";
}

void TestMantenimiento::formatoDeNumeros()
{
    QFETCH(QString, pais);
    QFETCH(QString, moneda);
    QFETCH(QString, importe);
    // The global region is saved, so the following tests see it unchanged.
    const TRegion antes = region;
    region = {pais, moneda};
    aplicarFormatoRegion(pais, moneda); // as the start-up does
    // Read from text with a dot as the decimal mark.
    const Currency c = Currency::deTexto("1234.5");
    QCOMPARE(formatearImporte(c, true), importe);

    // Opening registers, one after another, shows amounts as before.
    prueba::Respuestas r;
    // Opening and closing registers must not reset the regional format.
    TfrmPrueba* w = abrirVentana();
    QCOMPARE(formatearImporte(c, true), importe);
    w->boton("btnSalir")->trigger();
    abrirVentana();
    QCOMPARE(formatearImporte(c, true), importe);
    // Reading the shown text back gives the same amount.
    QCOMPARE(leerImporte(importe), c);
    region = antes;
    aplicarFormatoRegion(region.Pais, region.Moneda);
}

// Runs the tests through the suite's own main.
PLEITORA_QTEST_MAIN(TestMantenimiento)
#include "tst_mantenimiento.moc"
