// The municipality window over a real database, offscreen: the search as the user types (quotes,
// accents, percent signs, letter case, trailing blanks, order), what the picker returns for each
// way of closing it, and adding and modifying through the dialog with its checks.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/dataset/rejilladatos.h"
#include "directories/frmmunicipio.h"
#include "directories/municipios.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Added to the 52 capitals a new office starts with.
struct Municipio {
    // Literals are UTF-8; init converts both fields with QString::fromUtf8 before inserting, so
    // accented names reach the database intact.
    const char* nombre;
    const char* provincia;
};
// buscar expects 52 rows plus this array's size in the window, so adding or removing an entry
// changes that count. The search and pick cases below rely on each of these names.
const Municipio Anadidos[] = {
    {"L'HOSPITALET DE LLOBREGAT", "BARCELONA"},
    {"ÁGUILAS", "MURCIA"},
    {"Alcalá de Henares", "MADRID"}, // loaded from elsewhere, not in capitals
    {"VILLANUEVA", "CÓRDOBA"},
    {"VILLANUEVA", "BADAJOZ"},
    // 37 characters; the first 30 end in a blank.
    {"CASTRILLO DE LA GUAREÑA Y SUS TIERRAS", "ZAMORA"},
};

// Calls leerTodo before looping to filasLeidas, so the loop covers the rows read at that point.
// Names come back in the query's row order, which the comparisons depend on.
QStringList nombres(Consulta* q)
{
    QStringList r;
    q->leerTodo();
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, "DESMUNIINE").toString();
    return r;
}

// Types into the box key by key, as the user does (letters outside ASCII included).
void teclear(QLineEdit* caja, const QString& texto)
{
    // Focus, select all and Backspace first, so each call replaces the box's content. An empty
    // texto only empties it, which buscar uses to restore the full list.
    caja->setFocus();
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Backspace);
    for (const QChar c : texto) {
        // A press with Key_unknown carrying the character as text lets letters like Á or Ñ arrive
        // as typed. Only presses are sent, no releases.
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(caja, &pulsada);
    }
}

} // namespace

class TestMunicipios : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mostrar();
    void buscar_data();
    void buscar();
    void elegir_data();
    void elegir();
    void alta_data();
    void alta();
    void modificar();
    void dialogoCerradoSinAceptar_data();
    void dialogoCerradoSinAceptar();

private:
    TfrmMunicipio* abrir();
    // Presses a button of the window that opens the add/modify dialog and runs `accion` on it.
    bool enDialogo(QAbstractButton* boton, const std::function<void(TfrmAltaMunicipio*)>& accion);
    QVariant enOtra(const QString& sql, const QVariantMap& params = {});

    // The database is created in init and reset in cleanup, so every test starts from the capitals
    // plus Anadidos.
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    std::unique_ptr<TfrmMunicipio> m_ventana;
};

// DESPAIS is stored as 'ESPAÑA ' with a trailing blank. elegir expects "ESPAÑA" back, so the blank
// must not reach the caller.
void TestMunicipios::init()
{
    m_bd = std::make_unique<prueba::BaseDatosPrueba>();
    for (const Municipio& m : Anadidos)
        dm->ejecutar("INSERT INTO MUNICIPIOS (DESMUNIINE, DESPROVINCIA, DESPAIS) VALUES (:M, :P, 'ESPAÑA ')",
                     {{"M", QString::fromUtf8(m.nombre)}, {"P", QString::fromUtf8(m.provincia)}});
}

void TestMunicipios::cleanup()
{
    // The window goes before the database it reads from, the reverse of the order they were
    // created in.
    m_ventana.reset();
    m_bd.reset();
}

// Opened with abrir and show rather than through MostrarMunicipios, so the test drives the window
// directly. m_ventana keeps it alive until cleanup.
TfrmMunicipio* TestMunicipios::abrir()
{
    m_ventana = std::make_unique<TfrmMunicipio>();
    m_ventana->abrir();
    m_ventana->show();
    return m_ventana.get();
}

// The watcher is armed before the click so the dialog is caught when it appears. The result is
// false when the button opened no dialog.
bool TestMunicipios::enDialogo(QAbstractButton* boton, const std::function<void(TfrmAltaMunicipio*)>& accion)
{
    bool visto = false;
    prueba::alAparecer<TfrmAltaMunicipio>([&](TfrmAltaMunicipio* d) {
        accion(d);
        if (d->isVisible()) d->reject(); // the action left it open: give up
    }, &visto);
    boton->click();
    return visto;
}

// Reads through the second connection, so the check sees what was written to the database, not
// rows still held by the window's query.
QVariant TestMunicipios::enOtra(const QString& sql, const QVariantMap& params)
{
    return m_bd->segundaConexion()->escalar(sql, params);
}

// Goes through MostrarMunicipios; the handler must end with Aceptar so that call returns. Worked
// order: A CORUÑA is first because the blank sorts before any letter, and ALBACETE follows because
// 'B' precedes 'L' of ALCALÁ. ÁVILA is last, and ÁGUILAS comes just before it, since 'G' < 'V'
// after the shared Á.
void TestMunicipios::mostrar()
{
    bool visto = false;
    QString titulo;
    bool focoEnBuscar = false, modal = false;
    QStringList extremos;
    // Results are collected into locals and checked after MostrarMunicipios returns, while the
    // window itself is still open inside this handler.
    prueba::alAparecer<TfrmMunicipio>([&](TfrmMunicipio* w) {
        titulo = w->windowTitle();
        modal = w->isModal();
        focoEnBuscar = w->focusWidget() == w->edBuscar();
        w->nbLast()->click();
        extremos << w->qryDatos->valor("DESMUNIINE").toString();
        w->nbPrior()->click();
        extremos << w->qryDatos->valor("DESMUNIINE").toString();
        w->nbFirst()->click();
        extremos << w->qryDatos->valor("DESMUNIINE").toString();
        w->nbNext()->click();
        extremos << w->qryDatos->valor("DESMUNIINE").toString();
        w->btnAceptar()->click();
    }, &visto);
    MostrarMunicipios();
    QVERIFY(visto);
    QCOMPARE(titulo, QStringLiteral("Fichero de municipios"));
    QVERIFY(modal);
    QVERIFY(focoEnBuscar);
    // By name in code-point order: capitals before small letters, accented capitals after Z.
    QCOMPARE(extremos, (QStringList{"ÁVILA", "ÁGUILAS", "A CORUÑA", "ALBACETE"}));
}

// Worked cases: "l'h" is shown as "L'H" and still matches the name with the quote. "C%" and "%"
// match nothing, because the percent sign is taken literally. "ALCALÁ" finds the row stored in
// small letters. "ÁVILA " with a trailing blank still finds ÁVILA. Seventy B's, longer than any
// name, give an empty list rather than an error.
void TestMunicipios::buscar_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QStringList>("lista");
    QTest::newRow("principio") << "SAN" << QStringList{"SANTA CRUZ DE TENERIFE", "SANTANDER"};
    QTest::newRow("en minúsculas, con comilla") << "l'h" << QStringList{"L'HOSPITALET DE LLOBREGAT"};
    QTest::newRow("tanto por ciento literal") << "C%" << QStringList{};
    QTest::newRow("solo un tanto por ciento") << "%" << QStringList{};
    QTest::newRow("acento inicial") << "ÁG" << QStringList{"ÁGUILAS"};
    QTest::newRow("fila guardada en minúsculas") << "ALCALÁ" << QStringList{"Alcalá de Henares"};
    QTest::newRow("blanco al final") << "ÁVILA " << QStringList{"ÁVILA"};
    QTest::newRow("mismo nombre, por provincia") << "VILLAN" << QStringList{"VILLANUEVA", "VILLANUEVA"};
    QTest::newRow("nombre entero, largo") << "CASTRILLO DE LA GUAREÑA Y SUS TIERRAS" << QStringList{"CASTRILLO DE LA GUAREÑA Y SUS TIERRAS"};
    QTest::newRow("más largo que cualquier nombre") << QString(70, QLatin1Char('B')) << QStringList{};
    QTest::newRow("nada") << "ZZZ" << QStringList{};
}

void TestMunicipios::buscar()
{
    QFETCH(QString, tecleado);
    QFETCH(QStringList, lista);
    TfrmMunicipio* w = abrir();
    // Counted before typing; the same figure must come back once the box is emptied.
    const int todas = w->qryDatos->totalFilas();
    QCOMPARE(todas, 52 + int(std::size(Anadidos)));
    teclear(w->edBuscar(), tecleado);
    // The box upper-cases what is typed, e.g. "l'h" shows as "L'H".
    QCOMPARE(w->edBuscar()->text(), tecleado.toUpper());
    QCOMPARE(nombres(w->qryDatos), lista);
    // The grid must show exactly the rows the query holds.
    QCOMPARE(w->grDatos()->model()->rowCount(), lista.size());
    if (tecleado == "VILLAN") {
        // Namesakes are ordered by province: BADAJOZ before CÓRDOBA.
        QCOMPARE(w->qryDatos->valorEn(0, "DESPROVINCIA").toString(), QStringLiteral("BADAJOZ"));
        QCOMPARE(w->qryDatos->valorEn(1, "DESPROVINCIA").toString(), QStringLiteral("CÓRDOBA"));
    }
    // Emptied, the box lists everything again, in order.
    teclear(w->edBuscar(), QString());
    QCOMPARE(w->qryDatos->totalFilas(), todas);
    const QStringList todos = nombres(w->qryDatos);
    QStringList ordenados = todos;
    // QString's operator< compares UTF-16 code units, the same order mostrar checks, so a sorted
    // copy equal to the list proves the order.
    std::sort(ordenados.begin(), ordenados.end());
    QCOMPARE(todos, ordenados);
}

// How the picker is closed.
enum class Cierre { Aceptar, Intro, DobleClic, Escape, Marco };
// Registers Cierre as a metatype, which QTest needs to use it as a data column.
Q_DECLARE_METATYPE(Cierre)

void TestMunicipios::elegir_data()
{
    QTest::addColumn<QString>("buscado");
    QTest::addColumn<Cierre>("cierre");
    QTest::addColumn<bool>("elegido");
    QTest::addColumn<QStringList>("resultado"); // provincia, municipio, pais
    // The 37-character name is cut to 30, whose last character is a blank. The expected text has
    // no trailing blank, so the cut and the stored 'ESPAÑA ' both come back trimmed.
    const QStringList largo = {"ZAMORA", "CASTRILLO DE LA GUAREÑA Y SUS", "ESPAÑA"};
    const QStringList nada = {"(provincia)", "(municipio)", "(pais)"}; // what the caller had
    QTest::newRow("Aceptar, nombre cortado a 30") << "CASTRI" << Cierre::Aceptar << true << largo;
    QTest::newRow("Intro en la búsqueda") << "CASTRI" << Cierre::Intro << true << largo;
    QTest::newRow("doble clic") << "L'H" << Cierre::DobleClic << true
                                << QStringList{"BARCELONA", "L'HOSPITALET DE LLOBREGAT", "ESPAÑA"};
    QTest::newRow("Esc") << "CASTRI" << Cierre::Escape << false << nada;
    QTest::newRow("cuadro de cierre") << "CASTRI" << Cierre::Marco << false << nada;
    // With no rows, Aceptar reports no choice and leaves the caller's values untouched.
    QTest::newRow("Aceptar sin filas") << "ZZZ" << Cierre::Aceptar << false << nada;
}

void TestMunicipios::elegir()
{
    QFETCH(QString, buscado);
    QFETCH(Cierre, cierre);
    QFETCH(bool, elegido);
    QFETCH(QStringList, resultado);
    bool visto = false;
    prueba::alAparecer<TfrmMunicipio>([&](TfrmMunicipio* w) {
        teclear(w->edBuscar(), buscado);
        switch (cierre) {
        case Cierre::Aceptar: w->btnAceptar()->click(); break;
        case Cierre::Intro: QTest::keyClick(w->edBuscar(), Qt::Key_Return); break;
        case Cierre::DobleClic: {
            // After "L'H" only one row is left, so the centre of the first cell is L'HOSPITALET.
            const QRect r = w->grDatos()->visualRect(w->grDatos()->model()->index(0, 0));
            QTest::mouseDClick(w->grDatos()->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        case Cierre::Escape: QTest::keyClick(w->edBuscar(), Qt::Key_Escape); break;
        case Cierre::Marco: w->close(); break;
        }
        if (w->isVisible()) { // the action did not close it: fail, but do not hang
            QTest::qFail("la ventana sigue abierta", __FILE__, __LINE__);
            w->reject();
        }
    }, &visto);
    // Sentinel values make an output left unchanged detectable in the final comparison.
    QString provincia = "(provincia)", municipio = "(municipio)", pais = "(pais)";
    QCOMPARE(SeleccionarMunicipio(provincia, municipio, pais), elegido);
    QVERIFY(visto);
    QCOMPARE((QStringList{provincia, municipio, pais}), resultado);
}

// The checks run in the order pais, provincia, municipio, so the all-empty row reports the pais
// first. Blanks alone count as empty, and lower-case input is compared after upper-casing.
void TestMunicipios::alta_data()
{
    QTest::addColumn<QStringList>("tecleado"); // pais, provincia, municipio as typed
    QTest::addColumn<QString>("mensaje");      // "" when it is saved
    QTest::addColumn<QString>("foco");         // box that gets the focus after the message
    QTest::newRow("sin pais") << QStringList{"", "MADRID", "GETAFE"} << "Debe indicar el pais" << "edPais";
    QTest::newRow("provincia en blanco") << QStringList{"ESPAÑA", "  ", "GETAFE"} << "Debe indicar la provincia" << "edProvincia";
    QTest::newRow("sin municipio") << QStringList{"ESPAÑA", "MADRID", ""} << "Debe indicar el municipio" << "edMunicipio";
    QTest::newRow("todo vacío: el pais primero") << QStringList{"", "", ""} << "Debe indicar el pais" << "edPais";
    QTest::newRow("ya existe, tecleado en minúsculas") << QStringList{"españa", "madrid", "madrid"} << "El municipio ya existe" << "";
    QTest::newRow("nuevo") << QStringList{"españa", "madrid", "getafe"} << "" << "";
    QTest::newRow("mismo nombre en otra provincia") << QStringList{"ESPAÑA", "ZONA NUEVA", "TOLEDO"} << "" << "";
    QTest::newRow("comilla y tanto por ciento") << QStringList{"ESPAÑA", "ALICANTE", "SANT JOAN D'ALACANT 100%"} << "" << "";
}

void TestMunicipios::alta()
{
    QFETCH(QStringList, tecleado);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    TfrmMunicipio* w = abrir();
    const int antes = w->qryDatos->totalFilas();
    QStringList textos;
    QString focoVisto;
    bool aceptado = false, focoEnPais = false;
    const bool visto = enDialogo(w->btnAlta(), [&](TfrmAltaMunicipio* d) {
        focoEnPais = d->focusWidget() == d->edPais();
        teclear(d->edPais(), tecleado[0]);
        teclear(d->edProvincia(), tecleado[1]);
        teclear(d->edMunicipio(), tecleado[2]);
        // When a message is expected, one mrOk is queued to answer it. textos() then holds what
        // was shown, which is compared below.
        prueba::Respuestas r;
        if (!mensaje.isEmpty()) r << mrOk;
        d->btnAceptar()->click();
        textos = r.textos();
        // The focus is read before the dialog is closed, since closing moves it elsewhere.
        if (QWidget* f = d->focusWidget()) focoVisto = f->objectName();
        aceptado = !d->isVisible();
        // Closed with Cerrar when a check refused the data, so the button click in enDialogo can
        // return.
        if (!aceptado) d->btnCerrar()->click();
    });
    QVERIFY(visto);
    QVERIFY(focoEnPais);
    // Whether or not the dialog saved, the window's query must be left neither editing nor holding
    // changes.
    QVERIFY(!w->qryDatos->editando());
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
    const QStringList guardado = {tecleado[0].toUpper(), tecleado[1].toUpper(), tecleado[2].toUpper()};
    const int enBase = enOtra("SELECT COUNT(*) FROM MUNICIPIOS WHERE DESPAIS = :A AND DESPROVINCIA = :P AND DESMUNIINE = :M",
                              {{"A", guardado[0]}, {"P", guardado[1]}, {"M", guardado[2]}}).toInt();
    if (!mensaje.isEmpty()) {
        QCOMPARE(textos, QStringList{mensaje});
        if (!foco.isEmpty()) QCOMPARE(focoVisto, foco);
        QVERIFY(!aceptado);
        QCOMPARE(w->qryDatos->totalFilas(), antes);
        // Worked: "ya existe" typed madrid/madrid counts the capital row, giving 1. "sin pais"
        // counts GETAFE, giving 0, as does the all-empty case.
        QCOMPARE(enBase, guardado[2] == "MADRID" ? 1 : 0); // only the capital that was there
        return;
    }
    QVERIFY(textos.isEmpty());
    QVERIFY(aceptado);
    QCOMPARE(enBase, 1); // in capitals, written and durable
    QCOMPARE(w->qryDatos->totalFilas(), antes + 1);
    // The list stands on the saved row, not on a namesake of another province.
    QCOMPARE(w->qryDatos->valor("DESMUNIINE").toString(), guardado[2]);
    QCOMPARE(w->qryDatos->valor("DESPROVINCIA").toString(), guardado[1]);
    QVERIFY(w->qryDatos->valor("ID").toInt() > 0);
}

void TestMunicipios::modificar()
{
    TfrmMunicipio* w = abrir();
    teclear(w->edBuscar(), "ÁGUILAS");
    // The search leaves ÁGUILAS as the only row, so this is its ID.
    const int id = w->qryDatos->valor("ID").toInt();
    // Accepted as it is: a modification does not ask whether it exists (it does).
    bool aceptado = false;
    QVERIFY(enDialogo(w->btnModificar(), [&](TfrmAltaMunicipio* d) {
        QCOMPARE(d->edMunicipio()->text(), QStringLiteral("ÁGUILAS"));
        // Nothing is queued here: the unchanged name is expected to save without any message.
        prueba::Respuestas r;
        d->btnAceptar()->click();
        aceptado = !d->isVisible();
    }));
    QVERIFY(aceptado);
    QVERIFY(enDialogo(w->btnModificar(), [&](TfrmAltaMunicipio* d) {
        teclear(d->edMunicipio(), "águilas del mar");
        prueba::Respuestas r;
        d->btnAceptar()->click();
    }));
    // Typed in small letters, stored upper-cased under the same ID.
    QCOMPARE(enOtra("SELECT DESMUNIINE FROM MUNICIPIOS WHERE ID = :I", {{"I", id}}).toString(), QStringLiteral("ÁGUILAS DEL MAR"));
    QCOMPARE(w->qryDatos->valor("ID").toInt(), id);
    QVERIFY(!w->qryDatos->hayCambiosPendientes());

    // Nothing to modify in an empty list: no dialog, no new row.
    teclear(w->edBuscar(), "ZZZ");
    bool abierto = false;
    // If a dialog did open, the handler sets abierto and rejects it, so a failure cannot hang the
    // test.
    prueba::alAparecer<TfrmAltaMunicipio>([&](TfrmAltaMunicipio* d) {
        abierto = true;
        d->reject();
    }, nullptr, 300);
    w->btnModificar()->click();
    // Gives a dialog time to appear before abierto is checked.
    QTest::qWait(400);
    QVERIFY(!abierto);
    QVERIFY(w->qryDatos->vacia());
}

void TestMunicipios::dialogoCerradoSinAceptar_data()
{
    QTest::addColumn<bool>("esAlta");
    QTest::addColumn<int>("forma"); // 0 "&Cerrar", 1 Esc, 2 close box
    // Six rows: each of the three closings for both the add and the modify buttons.
    for (int forma : {0, 1, 2}) {
        const char* nombre = forma == 0 ? "Cerrar" : forma == 1 ? "Esc" : "marco";
        QTest::addRow("alta, %s", nombre) << true << forma;
        QTest::addRow("modificación, %s", nombre) << false << forma;
    }
}

void TestMunicipios::dialogoCerradoSinAceptar()
{
    QFETCH(bool, esAlta);
    QFETCH(int, forma);
    TfrmMunicipio* w = abrir();
    // Searching first leaves one row, so modify has something to open and the list check below
    // expects exactly ÁGUILAS.
    teclear(w->edBuscar(), "ÁGUILAS");
    QVERIFY(enDialogo(esAlta ? w->btnAlta() : w->btnModificar(), [&](TfrmAltaMunicipio* d) {
        teclear(d->edPais(), "ESPAÑA");
        teclear(d->edProvincia(), "MURCIA");
        teclear(d->edMunicipio(), "DESCARTADO");
        if (forma == 0) d->btnCerrar()->click();
        else if (forma == 1) QTest::keyClick(d->edMunicipio(), Qt::Key_Escape);
        else d->close();
        // Every closing must hide the dialog itself; the fallback reject in enDialogo must not be
        // what closes it.
        QVERIFY(!d->isVisible());
    }));
    QVERIFY(!w->qryDatos->editando());
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
    // The row is not replaced by the discarded values, and both counts confirm the database is
    // unchanged.
    QCOMPARE(nombres(w->qryDatos), QStringList{"ÁGUILAS"});
    QCOMPARE(enOtra("SELECT COUNT(*) FROM MUNICIPIOS WHERE DESMUNIINE = 'DESCARTADO'").toInt(), 0);
    QCOMPARE(enOtra("SELECT COUNT(*) FROM MUNICIPIOS WHERE DESMUNIINE = 'ÁGUILAS'").toInt(), 1);
}

PLEITORA_QTEST_MAIN(TestMunicipios)
#include "tst_municipios.moc"
