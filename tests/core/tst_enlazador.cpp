// Controls bound to fields, offscreen over a real database: typing edits the row, boxes keep the
// fields' rules (capitals, length, 'S'/'N', empty dates, exact amounts, accounts with their dash),
// lookup lists hold keys, and a small record window with a list, a detail grid and editors works
// end to end.
#include "support/qtest_main.h"
#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

void crearTablas()
{
    // Run from init on each fresh test database, so every test function starts from these same
    // rows and from an empty generator history.
    dm->ejecutar("CREATE TABLE TIPOS_P (CODIGO INTEGER NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(30))");
    dm->ejecutar("CREATE TABLE FICHAS (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20), ALTA DATE, "
                 "NACIMIENTO DATE, IMPORTE DOUBLE PRECISION, ACTIVO CHAR(1), CUENTA VARCHAR(11), "
                 "CODTIPO INTEGER REFERENCES TIPOS_P(CODIGO), NOTAS BLOB SUB_TYPE 1, VECES INTEGER, LOGO BLOB SUB_TYPE 0)");
    dm->ejecutar("CREATE TABLE LINEAS (CODIGO INTEGER NOT NULL PRIMARY KEY, CODFICHA INTEGER NOT NULL REFERENCES FICHAS(CODIGO), "
                 "CONCEPTO VARCHAR(30), IMPORTE DOUBLE PRECISION)");
    dm->ejecutar("CREATE GENERATOR GEN_FICHAS");
    // Starting the generator at 100 means the first new record gets code 101 and the next one 102,
    // which the window test expects.
    dm->ejecutar("SET GENERATOR GEN_FICHAS TO 100");
    // The procedure returns the generator's next value; VentanaFichas reads it through
    // nuevoCodigo("CODFICHA") when a row is inserted.
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "CREATE PROCEDURE CODFICHA RETURNS (CODIGO INTEGER) AS BEGIN CODIGO = GEN_ID(GEN_FICHAS, 1); END");
    dm->ejecutar("INSERT INTO TIPOS_P VALUES (1, 'Judicial')");
    dm->ejecutar("INSERT INTO TIPOS_P VALUES (2, 'Extrajudicial')");
    dm->ejecutar("INSERT INTO TIPOS_P VALUES (3, 'Consulta')");
    // Row 1 fills every bound field. ALTA carries a time (17:45) that the date editor does not
    // show. NACIMIENTO holds the zero date 1899-12-30 that FechaVacia::Cero shows as empty. The
    // amount 0.29 has no exact binary double. CODTIPO 2 is 'Extrajudicial'.
    dm->ejecutar("INSERT INTO FICHAS (CODIGO, NOMBRE, ALTA, NACIMIENTO, IMPORTE, ACTIVO, CUENTA, CODTIPO, VECES) "
                 "VALUES (1, 'ANA', '2024-03-05 17:45:00', '1899-12-30', 0.29, 'S', '430-0000001', 2, 3)");
    // Rows 2 and 3 leave dates, account, type and notes null, so tests moving onto them see empty
    // or unchosen controls.
    dm->ejecutar("INSERT INTO FICHAS (CODIGO, NOMBRE, IMPORTE, ACTIVO) VALUES (2, 'LUIS', 1234.56, 'N')");
    dm->ejecutar("INSERT INTO FICHAS (CODIGO, NOMBRE, IMPORTE, ACTIVO) VALUES (3, 'MARTA', 10, 'N')");
    // Record 1 has two lines totalling 100 + 250.5 = 350,50, record 3 has one line ('Gastos') and
    // record 2 has none; the detail grid checks rely on this.
    dm->ejecutar("INSERT INTO LINEAS VALUES (1, 1, 'Provisión', 100)");
    dm->ejecutar("INSERT INTO LINEAS VALUES (2, 1, 'Honorarios', 250.5)");
    dm->ejecutar("INSERT INTO LINEAS VALUES (3, 3, 'Gastos', 12.3)");
}

// Caching plus an update table lets a test post edits with grabar and write them to FICHAS with
// aplicarActualizaciones, the same setup VentanaFichas uses.
void abrirFichas(Consulta& q)
{
    q.setSql("SELECT * FROM FICHAS ORDER BY CODIGO");
    q.setEnCache(true);
    q.setTablaActualizacion("FICHAS");
    q.abrir();
}

// Types text as key presses, accented letters included.
void escribir(QWidget* w, const QString& texto)
{
    // For ASCII the key code is the upper-case code point (for letters and space these are Qt's
    // key values), while other characters go as Key_unknown. In both cases the event carries the
    // character as its text, which is what the widget inserts.
    for (const QChar c : texto) {
        const Qt::Key k = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, k, QString(c), Qt::NoModifier);
    }
}

// Replaces the text of a box as a user does: select all, type.
void teclear(QLineEdit* e, const QString& texto)
{
    // With everything selected, the first key replaces the old text. An empty string would send no
    // key at all, so a Backspace deletes the selection instead.
    e->selectAll();
    if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    else QTest::keyClicks(e, texto);
}

} // namespace

// A record window in miniature, as the base windows are built on this layer: the list grid and
// the editors over qryDatos, the detail grid over qryLineas, and the save/cancel/new steps.
class VentanaFichas : public QWidget {
public:
    VentanaFichas()
    {
        setObjectName("frmFichas");
        // The object name lets the last test find this query with findChild.
        qryDatos = new Consulta(this, "qryDatos");
        qryDatos->setSql("SELECT * FROM FICHAS ORDER BY CODIGO");
        qryDatos->setEnCache(true);
        qryDatos->setTablaActualizacion("FICHAS");
        // Runs on insertar: the key comes from the CODFICHA procedure, ALTA is today and ACTIVO is
        // 'S'. The window test checks all three right after clicking Nuevo.
        qryDatos->alNuevoRegistro.conectar([](Consulta& q) {
            q.campo("CODIGO").setEntero(dm->nuevoCodigo("CODFICHA"));
            q.campo("ALTA").setFecha(QDate::currentDate());
            q.campo("ACTIVO").setTexto("S");
        });
        // Applying right after each post is what makes a saved row visible to the test's second
        // connection.
        qryDatos->despuesDeGrabar.conectar([](Consulta& q) {
            q.aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
        });
        qryLineas = new Consulta(this, "qryLineas");
        // The :CODIGO parameter is tied to the master query, and the test shows the detail
        // following the list's current row: clicking MARTA shows only 'Gastos'.
        qryLineas->setSql("SELECT * FROM LINEAS WHERE CODFICHA = :CODIGO ORDER BY CODIGO");
        qryLineas->setMaestra(qryDatos);

        lista = new RejillaDatos(this);
        lista->setConsulta(qryDatos);
        // The footer counts CODIGO and sums IMPORTE. With the seed rows that gives 3 and 0,29 +
        // 1.234,56 + 10 = 1.244,85. ACTIVO is drawn as a check box.
        lista->setColumnas({{.campo = "CODIGO", .titulo = "Código", .ancho = 60, .pie = PieColumna::Cuenta},
                            {.campo = "NOMBRE", .titulo = "Nombre", .ancho = 150},
                            {.campo = "IMPORTE", .titulo = "Importe", .ancho = 90, .pie = PieColumna::Suma},
                            {.campo = "ACTIVO", .titulo = "Activo", .formato = FormatoColumna::Casilla}});
        lista->setPistaDobleClic("Haz doble clic para ver la ficha");
        lineas = new RejillaDatos(this);
        lineas->setConsulta(qryLineas);
        lineas->setColumnas({{.campo = "CONCEPTO", .titulo = "Concepto"},
                             {.campo = "IMPORTE", .titulo = "Importe", .pie = PieColumna::Suma}});

        edNombre = new QLineEdit(this);
        edAlta = new EditorFecha(this);
        edImporte = new EditorImporte(this);
        chkActivo = new QCheckBox("Activo", this);
        cbTipo = new ComboBusqueda(this);
        // Ordered by description, the list reads Consulta (3), Extrajudicial (2), Judicial (1).
        cbTipo->setSqlLista("SELECT * FROM TIPOS_P ORDER BY DESCRIPCION", "CODIGO", {"DESCRIPCION"});
        lbTitulo = new QLabel(this);
        bNuevo = new QPushButton("Nuevo", this);
        bGrabar = new QPushButton("&Grabar", this);
        bCancelar = new QPushButton("&Cancelar", this);

        // Parented to the window, so it lives as long as the controls it binds. The label bound to
        // NOMBRE follows the edit box as it is typed in.
        auto* enlazador = new Enlazador(qryDatos, this);
        enlazador->enlazar(edNombre, "NOMBRE", Enlazador::Mayusculas);
        enlazador->enlazar(edAlta, "ALTA");
        enlazador->enlazar(edImporte, "IMPORTE");
        enlazador->enlazar(chkActivo, "ACTIVO");
        enlazador->enlazar(cbTipo, "CODTIPO");
        enlazador->enlazar(lbTitulo, "NOMBRE");

        connect(bNuevo, &QPushButton::clicked, this, [this] { qryDatos->insertar(); });
        connect(bGrabar, &QPushButton::clicked, this, [this] {
            // The save goes through a Yes/No confirmation. In tests the responder set in init
            // answers Yes, so grabar runs and the message is recorded.
            if (MostrarMensaje("¿Está seguro de grabar los cambios?", mtConfirmacion, mbSi | mbNo) == mrSi) qryDatos->grabar();
        });
        connect(bCancelar, &QPushButton::clicked, this, [this] { qryDatos->cancelar(); });
        // Buttons follow the row's state.
        auto estado = [this] {
            const bool editando = qryDatos->editando();
            bNuevo->setEnabled(!editando);
            bGrabar->setEnabled(editando);
            bCancelar->setEnabled(editando);
        };
        // The signal fires only on changes, so the lambda is also called once here to set the
        // buttons before the query is opened.
        connect(qryDatos, &Consulta::estadoCambiado, this, estado);
        estado();

        auto* capa = new QVBoxLayout(this);
        auto* botones = new QHBoxLayout;
        // Each pointer is cast to QWidget* so the braced list has one element type for the
        // range-for.
        for (QWidget* w : {static_cast<QWidget*>(bNuevo), static_cast<QWidget*>(bGrabar), static_cast<QWidget*>(bCancelar)})
            botones->addWidget(w);
        capa->addLayout(botones);
        capa->addWidget(lbTitulo);
        capa->addWidget(lista);
        for (QWidget* w : {static_cast<QWidget*>(edNombre), static_cast<QWidget*>(edAlta), static_cast<QWidget*>(edImporte),
                           static_cast<QWidget*>(chkActivo), static_cast<QWidget*>(cbTipo)})
            capa->addWidget(w);
        capa->addWidget(lineas);
        resize(600, 700);
    }

    // The master opens before the detail, because the detail's parameter is tied to qryDatos.
    void abrir()
    {
        qryDatos->abrir();
        qryLineas->abrir();
    }

    Consulta* qryDatos;
    Consulta* qryLineas;
    RejillaDatos* lista;
    RejillaDatos* lineas;
    QLineEdit* edNombre;
    EditorFecha* edAlta;
    EditorImporte* edImporte;
    QCheckBox* chkActivo;
    ComboBusqueda* cbTipo;
    QLabel* lbTitulo;
    QPushButton* bNuevo;
    QPushButton* bGrabar;
    QPushButton* bCancelar;
};

class TestEnlazador : public QObject {
    Q_OBJECT
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // Every message the code under test shows is appended here instead of opening a dialog.
    QList<mensajes::Mostrado> mostrados;

private slots:
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        // Spanish format gives a decimal comma and dot thousands separators, which every amount
        // string checked below (0,29, 1.234,56) depends on.
        aplicarFormatoRegion("España", "EUR");
        crearTablas();
        mostrados.clear();
        // Answers mrSi when a Yes button is offered and mrOk otherwise, so confirmations always go
        // ahead.
        mensajes::setRespondedor([this](const mensajes::Mostrado& m) {
            mostrados.append(m);
            return m.botones & mbSi ? int(mrSi) : int(mrOk);
        });
    }
    void cleanup()
    {
        // The responder captures this object, so it is removed before the next test.
        mensajes::setRespondedor(nullptr);
        bd.reset();
    }

    void teclearPoneLaFilaEnEdicion()
    {
        Consulta q;
        abrirFichas(q);
        QLineEdit nombre;
        QPlainTextEdit notas;
        QLabel titulo;
        Enlazador e(&q);
        e.enlazar(&nombre, "NOMBRE", Enlazador::Mayusculas);
        e.enlazar(&notas, "NOTAS");
        e.enlazar(&titulo, "NOMBRE");
        QCOMPARE(nombre.text(), QString("ANA"));
        // 20 comes from NOMBRE VARCHAR(20).
        QCOMPARE(nombre.maxLength(), 20); // the field's declared size
        QCOMPARE(q.estado(), Consulta::Estado::Navegando);
        // With the cursor after "ANA", the typed text is appended.
        nombre.setCursorPosition(3);
        // Typed in lower case, with an accented letter sent as Key_unknown. The Mayusculas option
        // stores and shows "ANA GARCÍA".
        escribir(&nombre, " garcía");
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        QCOMPARE(q.campo("NOMBRE").texto(), QString("ANA GARCÍA"));
        QCOMPARE(nombre.text(), QString("ANA GARCÍA"));
        QCOMPARE(titulo.text(), QString("ANA GARCÍA")); // another control on the same field follows
        QTest::keyClicks(&notas, "nota");
        QCOMPARE(q.campo("NOTAS").texto(), QString("nota"));
        // Cancelling brings the controls back with the row.
        q.cancelar();
        QCOMPARE(nombre.text(), QString("ANA"));
        // NOTAS is null in row 1, so cancelling empties the notes box again.
        QCOMPARE(notas.toPlainText(), QString());
        // Moving shows the other row.
        q.siguiente();
        QCOMPARE(nombre.text(), QString("LUIS"));
        QCOMPARE(titulo.text(), QString("LUIS"));
        // A closed data set leaves the boxes empty and does not take typing.
        q.cerrar();
        QCOMPARE(nombre.text(), QString());
        // The typed letter is refused once the query is closed.
        QTest::keyClicks(&nombre, "x");
        QCOMPARE(nombre.text(), QString());
    }

    void casillaSN()
    {
        Consulta q;
        abrirFichas(q);
        QCheckBox activo;
        Enlazador e(&q);
        e.enlazar(&activo, "ACTIVO");
        // Row 1 has ACTIVO 'S'; the box writes 'S' when checked and 'N' when unchecked.
        QVERIFY(activo.isChecked());
        activo.click();
        QCOMPARE(q.campo("ACTIVO").texto(), QString("N"));
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        activo.click();
        QCOMPARE(q.campo("ACTIVO").texto(), QString("S"));
        q.grabar();
        // Row 2 has 'N', so the box follows the move and shows unchecked.
        q.siguiente();
        QVERIFY(!activo.isChecked());
    }

    void fechas_data()
    {
        QTest::addColumn<int>("vacia");       // Enlazador::FechaVacia
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("visto");   // what the box shows for row 1
        QTest::addColumn<QString>("tecleado"); // what the user types ("" empties the box)
        QTest::addColumn<QDateTime>("escrito");
        const QDateTime cero(QDate(1899, 12, 30), QTime(0, 0));
        // ALTA holds 2024-03-05 17:45 but shows 05/03/2024. Typing the digits 07032024 gives 7
        // March 2024, and the saved value has time 00:00, so an edit drops the old time.
        QTest::newRow("fecha sin hora") << int(Enlazador::FechaVacia::Nula) << "ALTA" << "05/03/2024" << "07032024"
                                        << QDateTime(QDate(2024, 3, 7), QTime(0, 0));
        // With FechaVacia::Nula an emptied box stores NULL, represented by an invalid QDateTime.
        QTest::newRow("vaciada a nulo") << int(Enlazador::FechaVacia::Nula) << "ALTA" << "05/03/2024" << "" << QDateTime();
        // With FechaVacia::Cero an emptied box stores 1899-12-30 00:00 instead of NULL.
        QTest::newRow("vaciada a fecha cero") << int(Enlazador::FechaVacia::Cero) << "ALTA" << "05/03/2024" << "" << cero;
        // NACIMIENTO already holds the zero date, so under Cero the box starts empty, and typing
        // fills it as usual.
        QTest::newRow("fecha cero se ve vacía") << int(Enlazador::FechaVacia::Cero) << "NACIMIENTO" << "" << "01021990"
                                                << QDateTime(QDate(1990, 2, 1), QTime(0, 0));
    }
    void fechas()
    {
        QFETCH(int, vacia);
        QFETCH(QString, campo);
        QFETCH(QString, visto);
        QFETCH(QString, tecleado);
        QFETCH(QDateTime, escrito);
        Consulta q;
        abrirFichas(q);
        EditorFecha fecha;
        Enlazador e(&q);
        e.enlazar(&fecha, campo, Enlazador::FechaVacia(vacia));
        // An empty editor is compared as the null string, whatever its text() returns.
        QCOMPARE(fecha.vacia() ? QString() : fecha.text(), visto);
        fecha.selectAll();
        // Clearing first and putting the cursor at 0 makes the typed digits fill the box from the
        // start.
        QTest::keyClick(&fecha, Qt::Key_Backspace);
        fecha.setCursorPosition(0);
        QTest::keyClicks(&fecha, tecleado);
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        q.grabar();
        q.aplicarActualizaciones();
        // Reads the stored value straight from the database after post and apply, not from the
        // cached row.
        const QVariant guardado = dm->escalar(QStringLiteral("SELECT %1 FROM FICHAS WHERE CODIGO = 1").arg(campo));
        QCOMPARE(guardado.toDateTime(), escrito);
        // For the NULL case both QDateTimes are invalid, so this check is what tells NULL apart
        // from a stored date.
        QCOMPARE(guardado.isNull(), !escrito.isValid());
    }

    void importeSinDerivaDeComaFlotante()
    {
        Consulta q;
        abrirFichas(q);
        EditorImporte importe;
        Enlazador e(&q);
        e.enlazar(&importe, "IMPORTE");
        QCOMPARE(importe.text(), QString("0,29"));
        // Typed back as it shows, and again as a larger amount with separators.
        teclear(&importe, "0,29");
        // Currency compares exactly, so "0,29" must give 0.29 with no floating-point rounding.
        QCOMPARE(q.campo("IMPORTE").moneda(), Currency::deTexto("0.29"));
        q.grabar();
        q.aplicarActualizaciones();
        // SQL equality with the literal 0.29 matches row 1 only if the stored double is exactly
        // the one the literal gives.
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM FICHAS WHERE IMPORTE = 0.29").toInt(), 1);
        q.reabrir();
        QCOMPARE(importe.text(), QString("0,29"));
        // Dots group thousands and the comma marks decimals: 1.234.567,89 is 1234567.89.
        teclear(&importe, "1.234.567,89");
        QCOMPARE(q.campo("IMPORTE").moneda(), Currency::deTexto("1234567.89"));
        q.grabar();
        q.aplicarActualizaciones();
        // The stored double is turned back into Currency, so the comparison checks it rounds back
        // to exactly 1234567.89.
        QCOMPARE(Currency::deDouble(dm->escalar("SELECT IMPORTE FROM FICHAS WHERE CODIGO = 1").toDouble()), Currency::deTexto("1234567.89"));
        q.siguiente();
        QCOMPARE(importe.text(), QString("1.234,56"));
        // Letters never reach the box.
        teclear(&importe, "12a");
        // The 'a' is not accepted, so the box keeps only the digits before it.
        QCOMPARE(importe.text(), QString("12"));
    }

    void cuentaConSuGuion()
    {
        Consulta q;
        abrirFichas(q);
        EditorCuenta cuenta;
        Enlazador e(&q);
        e.enlazar(&cuenta, "CUENTA");
        // CUENTA is VARCHAR(11): three digits, a dash, seven digits.
        QCOMPARE(cuenta.cuenta(), QString("430-0000001"));
        teclear(&cuenta, "");
        QCOMPARE(q.campo("CUENTA").texto(), QString("-")); // an empty box reads as the lone dash
        cuenta.setCursorPosition(0);
        // Ten digits typed from position 0 fill both sides of the dash: 572 and 0000003.
        QTest::keyClicks(&cuenta, "5720000003");
        QCOMPARE(q.campo("CUENTA").texto(), QString("572-0000003"));
        // With the account picker: a key opens it with the key carried in, backspace empties.
        QString llevada;
        // The picker gets the pressed key as text and returns the chosen account, which is written
        // to the field.
        cuenta.setSelector([&](const QString& tecla) -> std::optional<QString> {
            llevada = tecla;
            return QString("129-0000000");
        });
        QTest::keyClick(&cuenta, Qt::Key_1);
        QCOMPARE(llevada, QString("1"));
        QCOMPARE(q.campo("CUENTA").texto(), QString("129-0000000"));
        // Backspace empties the whole account, so the field goes back to the lone dash.
        QTest::keyClick(&cuenta, Qt::Key_Backspace);
        QCOMPARE(q.campo("CUENTA").texto(), QString("-"));
        QVERIFY(cuenta.vacia());
    }

    void listaDeBusqueda()
    {
        Consulta q;
        abrirFichas(q);
        ComboBusqueda tipo;
        tipo.setSqlLista("SELECT * FROM TIPOS_P ORDER BY DESCRIPCION", "CODIGO", {"DESCRIPCION"});
        Enlazador e(&q);
        e.enlazar(&tipo, "CODTIPO");
        // Row 1 has CODTIPO 2, which is index 1 in description order.
        QCOMPARE(tipo.textoMostrado(), QString("Extrajudicial"));
        QCOMPARE(tipo.clave().toInt(), 2);
        // Choosing another row writes its key (Consulta, Extrajudicial, Judicial).
        QTest::keyClick(&tipo, Qt::Key_Down);
        QCOMPARE(tipo.textoMostrado(), QString("Judicial"));
        QCOMPARE(q.campo("CODTIPO").entero(), 1);
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        QCOMPARE(tipo.valorLista("DESCRIPCION").toString(), QString("Judicial"));
        // Backspace empties it.
        QTest::keyClick(&tipo, Qt::Key_Backspace);
        QVERIFY(q.campo("CODTIPO").esNulo());
        // An emptied box has no current item and writes NULL, not a zero key.
        QCOMPARE(tipo.currentIndex(), -1);
        q.cancelar();
        // Cancelling reloads the row, so the box shows key 2 again.
        QCOMPARE(tipo.clave().toInt(), 2);
        // A row without a value shows nothing chosen.
        q.siguiente();
        QCOMPARE(tipo.currentIndex(), -1);
        // Dropping it down reads the list again: another workstation's new row is there.
        auto otra = bd->segundaConexion();
        otra->ejecutar("INSERT INTO TIPOS_P VALUES (4, 'Arbitraje')");
        QTest::keyClick(&tipo, Qt::Key_A); // a letter drops the closed list down
        QVERIFY(tipo.view()->isVisible());
        // Four types now; 'Arbitraje' sorts first by description.
        QCOMPARE(tipo.count(), 4);
        QCOMPARE(tipo.itemText(0), QString("Arbitraje"));
        tipo.hidePopup();
        // Closing the list without choosing leaves no item chosen, matching the row's null
        // CODTIPO.
        QCOMPARE(tipo.currentIndex(), -1);
    }

    // The lookup boxes of filter windows keep their key in memory: in the box itself, or in the
    // scratch row that stands for TEMPORAL.
    void listaSinCampoYFilaTemporal()
    {
        ComboBusqueda suelta;
        // Ordered by CODIGO: index 0 is key 1 and index 2 is key 3 (Consulta).
        suelta.setSqlLista("SELECT * FROM TIPOS_P ORDER BY CODIGO", "CODIGO", {"DESCRIPCION", "CODIGO"});
        QVERIFY(suelta.clave().isNull());
        suelta.setClave(3);
        QCOMPARE(suelta.textoMostrado(), QString("Consulta"));
        QSignalSpy editada(&suelta, &ComboBusqueda::claveEditada);
        // Up from index 2 goes to index 1, key 2, and claveEditada fires once for this user edit.
        QTest::keyClick(&suelta, Qt::Key_Up);
        QCOMPARE(editada.size(), 1);
        QCOMPARE(suelta.clave().toInt(), 2);

        // The scratch row is parented to the test object, which outlives each test function, so it
        // is deleted at the end.
        Consulta* temporal = crearTemporal(this);
        ComboBusqueda usuario;
        usuario.setSqlLista("SELECT * FROM TIPOS_P ORDER BY CODIGO", "CODIGO", {"DESCRIPCION"});
        Enlazador e(temporal);
        e.enlazar(&usuario, "ID1");
        // Setting the field from code updates the box, so the binding works both ways here too.
        temporal->campo("ID1").setEntero(3);
        QCOMPARE(usuario.textoMostrado(), QString("Consulta"));
        QTest::keyClick(&usuario, Qt::Key_Up);
        // Up from key 3 writes key 2 back into ID1.
        QCOMPARE(temporal->campo("ID1").entero(), 2);
        delete temporal;
    }

    void otrosControles()
    {
        Consulta q;
        abrirFichas(q);
        QSpinBox veces;
        EditorImagen logo;
        Enlazador e(&q);
        e.enlazar(&veces, "VECES");
        e.enlazar(&logo, "LOGO");
        QCOMPARE(veces.value(), 3);
        // Loading row 1's value of 3 into the spin box does not count as an edit.
        QCOMPARE(q.estado(), Consulta::Estado::Navegando); // showing a value is not an edit
        veces.setValue(5);
        QCOMPARE(q.campo("VECES").entero(), 5);
        // A 4x4 red image saved as BMP in the test's temporary folder. Loading it into the editor
        // writes its bytes to LOGO.
        QImage imagen(4, 4, QImage::Format_RGB32);
        imagen.fill(Qt::red);
        const QString ruta = prueba::carpetaTemporal() + "/logo.bmp";
        QVERIFY(imagen.save(ruta, "BMP"));
        QVERIFY(logo.cargarFichero(ruta));
        q.grabar();
        q.aplicarActualizaciones();
        // After reopening, both controls are filled again from the database, so these checks cover
        // the write and the read back.
        q.reabrir();
        QVERIFY(!logo.pixmap().isNull());
        QCOMPARE(QImage::fromData(q.campo("LOGO").bytes()).pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(veces.value(), 5);
    }

    void ventanaDeEjemploDePrincipioAFin()
    {
        VentanaFichas v;
        v.abrir();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.lista->actualizarPie();
        v.lineas->actualizarPie();
        // The footers hold the count of 3 rows, the amount sum 1.244,85, and 100 + 250,5 = 350,50
        // for record 1's lines.
        QCOMPARE(v.lista->textoPie(0), QString("3"));
        QCOMPARE(v.lista->textoPie(2), QString("1.244,85"));
        QCOMPARE(v.lineas->textoPie(1), QString("350,50"));
        QCOMPARE(v.edNombre->text(), QString("ANA"));
        QVERIFY(v.bNuevo->isEnabled() && !v.bGrabar->isEnabled());

        // Clicking a row of the list shows it in the editors and its lines below.
        QTRY_COMPARE(v.lista->model()->rowCount(), 3); // read as the grid asks for rows
        // Clicks the Nombre cell of the third row, MARTA, code 3.
        QTest::mouseClick(v.lista->viewport(), Qt::LeftButton, {}, v.lista->visualRect(v.lista->model()->index(2, 1)).center());
        QCOMPARE(v.qryDatos->valor("CODIGO").toInt(), 3);
        QCOMPARE(v.edNombre->text(), QString("MARTA"));
        QCOMPARE(v.lineas->model()->rowCount(), 1);
        QCOMPARE(v.lineas->model()->index(0, 0).data().toString(), QString("Gastos"));

        // Typing edits; saving posts, applies and commits.
        teclear(v.edNombre, "marta ruiz");
        // 20,5 replaces MARTA's 10, so the amount footer becomes 0,29 + 1.234,56 + 20,5 =
        // 1.255,35.
        teclear(v.edImporte, "20,5");
        QVERIFY(v.bGrabar->isEnabled() && !v.bNuevo->isEnabled());
        QTest::mouseClick(v.bGrabar, Qt::LeftButton);
        QCOMPARE(v.qryDatos->estado(), Consulta::Estado::Navegando);
        QCOMPARE(v.lista->model()->index(2, 1).data().toString(), QString("MARTA RUIZ"));
        QTRY_COMPARE(v.lista->textoPie(2), QString("1.255,35"));
        auto otra = bd->segundaConexion();
        // The second connection sees the new name, so the save reached the database.
        QCOMPARE(otra->escalar("SELECT NOMBRE FROM FICHAS WHERE CODIGO = 3").toString(), QString("MARTA RUIZ"));

        // A new row takes its key from the key procedure and its defaults; cancelling drops it.
        QTest::mouseClick(v.bNuevo, Qt::LeftButton);
        QCOMPARE(v.qryDatos->estado(), Consulta::Estado::Insertando);
        // The first call of the procedure gives 101 from the generator set to 100.
        QCOMPARE(v.qryDatos->valor("CODIGO").toInt(), 101);
        QVERIFY(v.edNombre->text().isEmpty());
        QCOMPARE(v.edAlta->fecha(), QDate::currentDate());
        QVERIFY(v.chkActivo->isChecked());
        // A row not yet saved has no lines to show.
        QVERIFY(v.qryLineas->vacia());
        QTest::mouseClick(v.bCancelar, Qt::LeftButton);
        // Cancelling the insert leaves the list at its three rows.
        QCOMPARE(v.lista->model()->rowCount(), 3);

        // The cancelled row used 101 from the generator, so this one gets 102.
        QTest::mouseClick(v.bNuevo, Qt::LeftButton);
        teclear(v.edNombre, "pablo");
        QTest::keyClick(v.cbTipo, Qt::Key_Down);
        QTest::mouseClick(v.bGrabar, Qt::LeftButton);
        QCOMPARE(mostrados.last().texto, QString("¿Está seguro de grabar los cambios?"));
        QCOMPARE(otra->escalar("SELECT NOMBRE FROM FICHAS WHERE CODIGO = 102").toString(), QString("PABLO"));
        QVERIFY(!otra->escalar("SELECT CODTIPO FROM FICHAS WHERE CODIGO = 102").isNull());
        // After the save, the list's selected row is the query's current row.
        QCOMPARE(v.lista->currentIndex().row(), v.qryDatos->filaActual());

        // Another window changed the list: it is re-queried and stays on the row.
        otra->ejecutar("UPDATE FICHAS SET NOMBRE = 'PABLO G' WHERE CODIGO = 102");
        // Re-queries the query found by its object name, and the window stays on the row with code
        // 102 while showing the other connection's change.
        QVERIFY(RefrescarQuery(v.findChild<Consulta*>("qryDatos")));
        QCOMPARE(v.edNombre->text(), QString("PABLO G"));
        QCOMPARE(v.lista->currentIndex().row(), v.qryDatos->filaActual());
        QCOMPARE(v.qryDatos->valor("CODIGO").toInt(), 102);
    }
};

// Defines the test program's main for this test class.
PLEITORA_QTEST_MAIN(TestEnlazador)
#include "tst_enlazador.moc"
