// The data-set model and the grid, offscreen over a real database: the model passes Qt's model
// tester through edits, inserts, deletes and re-queries; edits are row-level signals; rows are
// read as the view scrolls; cells, footers and row colours show what the windows ask for.
#include "support/qtest_main.h"
#include "core/data/dm.h"
#include "core/dataset/colores.h"
#include "core/dataset/editores.h"
#include "core/dataset/modeloconsulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/report/fuentes.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

// The in-place editor the grid has open (the closed ones are hidden until deleted).
template <typename T>
T* editorAbierto(QAbstractItemView& v)
{
    // Only the viewport's children are searched; of several editors of type T, the first visible
    // one counts as open.
    for (T* e : v.viewport()->findChildren<T*>())
        if (e->isVisible()) return e;
    // Null when no editor of that type is visible, which lets callers check that the editor has
    // closed.
    return nullptr;
}

class TestModelo : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> bd;

    // Row i gets CODIGO i, DESCRIPCION "Apunte i" and IMPORTE i + 0.25. Even codes have FACTURAR
    // 'S', and multiples of 3 have TIPO 'PROVISION'; the rest have 'GASTO'. The expected values
    // below are derived from these rules.
    static void crearApuntes(int n)
    {
        dm->ejecutar("CREATE TABLE APUNTES_P (CODIGO INTEGER NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(40), "
                     "IMPORTE DOUBLE PRECISION, FECHA DATE, FACTURAR CHAR(1), TIPO VARCHAR(10))");
        // One EXECUTE BLOCK inserts all n rows in a single statement on the data module's
        // connection and transaction.
        fb::ejecutarDirecto(dm->datos, dm->transacion,
                            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                           "INSERT INTO APUNTES_P VALUES (:I, 'Apunte ' || :I, :I + 0.25, '2024-03-05', "
                                           "IIF(MOD(:I, 2) = 0, 'S', 'N'), IIF(MOD(:I, 3) = 0, 'PROVISION', 'GASTO')); "
                                           "I = I + 1; END END")
                                .arg(n));
    }

    // Ordering by CODIGO makes model row r hold code r + 1. Cached updates keep posted rows
    // pending until `aplicarActualizaciones`.
    static void configurar(Consulta& q)
    {
        q.setSql("SELECT * FROM APUNTES_P ORDER BY CODIGO");
        q.setEnCache(true);
        q.setTablaActualizacion("APUNTES_P");
    }

private slots:
    void init()
    {
        // `init` runs before every test function, so each one gets a database of its own and
        // creates its own table.
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        // Spanish number format: the comma is the decimal separator and the point groups
        // thousands, as in "1.234,50".
        aplicarFormatoRegion("España", "EUR");
        // Any message is answered Ok at once, so an error message cannot block the offscreen test
        // on a modal dialog.
        mensajes::setRespondedor([](const mensajes::Mostrado&) { return int(mrOk); });
    }
    void cleanup()
    {
        // Removed before the database goes, so no later test inherits this responder.
        mensajes::setRespondedor(nullptr);
        bd.reset();
    }

    void pasaElComprobadorDeModelos()
    {
        crearApuntes(450);
        Consulta q;
        configurar(q);
        q.definirCalculado("DOBLE", fb::Tipo::Entero, [](const RegistroConsulta& r) { return r.campo("CODIGO").entero() * 2; });
        ModeloConsulta m(&q);
        m.setEditable(true);
        // The tester checks the model's consistency on every signal it emits through all the steps
        // below; a failure is reported as a QtTest failure.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        q.abrir();
        while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
        QCOMPARE(m.rowCount(), 450);
        QVERIFY(m.setData(m.index(3, 1), "Cambiada"));
        q.siguiente();
        q.insertar();
        q.campo("CODIGO").setEntero(1000);
        q.grabar();
        q.irAFila(10);
        q.borrar();
        q.aplicarActualizaciones();
        q.irAFila(20);
        q.borrar();
        q.cancelarActualizaciones();
        // The re-query must keep the model consistent while the tester watches.
        QVERIFY(RefrescarQuery(&q));
        m.setColumnas({{.campo = "DESCRIPCION", .titulo = "Descripcion"}, {.campo = "IMPORTE", .titulo = "Importe"}});
        m.setRango(ModeloConsulta::Rango::FilaActual);
        q.siguiente();
        m.setRango(ModeloConsulta::Rango::Todas);
        // Back to every row, after a column change and a range limited to the current row.
        QCOMPARE(m.rowCount(), 450);
        q.cerrar();
        // A closed query leaves the model empty.
        QCOMPARE(m.rowCount(), 0);
    }

    void editarUnaCeldaNoReiniciaLaVista()
    {
        crearApuntes(50);
        Consulta q;
        configurar(q);
        q.abrir();
        ModeloConsulta m(&q);
        m.setEditable(true);
        m.setColumnas({{.campo = "CODIGO", .soloLectura = true}, {.campo = "DESCRIPCION", .mayusculas = true},
                       {.campo = "IMPORTE"}, {.campo = "FACTURAR", .formato = FormatoColumna::Casilla}});
        // One batch is enough, because only rows 2 and 4 are touched.
        m.fetchMore(QModelIndex());
        QSignalSpy reinicios(&m, &QAbstractItemModel::modelReset);
        QSignalSpy cambios(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy insertadas(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy quitadas(&m, &QAbstractItemModel::rowsRemoved);
        // `soloLectura` refuses the write and clears the editable flag.
        QVERIFY(!m.setData(m.index(2, 0), 99)); // read-only column
        QVERIFY(!(m.flags(m.index(2, 0)) & Qt::ItemIsEditable));
        QVERIFY(m.setData(m.index(2, 1), "nueva"));
        // Editing a cell moves the query to that row and puts it into edit state.
        QCOMPARE(q.filaActual(), 2);
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        // The `mayusculas` column stores the text upper-cased.
        QCOMPARE(m.data(m.index(2, 1)).toString(), QString("NUEVA"));
        // Parsed with the Spanish format: "1.234,5" is 1234.5.
        QVERIFY(m.setData(m.index(2, 2), "1.234,5"));
        QCOMPARE(q.campo("IMPORTE").moneda(), Currency::deTexto("1234.5"));
        QVERIFY(m.flags(m.index(2, 3)) & Qt::ItemIsUserCheckable);
        QVERIFY(m.setData(m.index(2, 3), Qt::Checked, Qt::CheckStateRole)); // row 2 is code 3, 'N'
        QCOMPARE(q.campo("FACTURAR").texto(), QString("S"));
        // At least one `dataChanged` per edited cell; each one covers a single row, here row 2 at
        // both corners.
        QVERIFY(cambios.size() >= 3);
        const auto primer = cambios.first();
        QCOMPARE(primer.at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(primer.at(1).value<QModelIndex>().row(), 2);
        // Editing a cell of another row posts the first one.
        QVERIFY(m.setData(m.index(4, 1), "otra"));
        // Leaving row 2 posted it into the cache as the one pending change, and row 4 is now being
        // edited.
        QCOMPARE(q.cambiosPendientes(), 1);
        QCOMPARE(q.filaActual(), 4);
        q.cancelar();
        q.insertar();
        // Inserting and cancelling add and remove one row each; neither edits nor inserts reset
        // the model.
        QCOMPARE(insertadas.size(), 1);
        q.cancelar();
        QCOMPARE(quitadas.size(), 1);
        QCOMPARE(reinicios.size(), 0);
    }

    void textosDeLasCeldas()
    {
        crearApuntes(3);
        // 1899-12-30 is stored so the test can check that this date is displayed empty.
        dm->ejecutar("UPDATE APUNTES_P SET IMPORTE = 1234.5, FECHA = '1899-12-30', FACTURAR = 'S' WHERE CODIGO = 2");
        dm->ejecutar("UPDATE APUNTES_P SET IMPORTE = NULL, FECHA = '2024-03-05 10:30:00' WHERE CODIGO = 3");
        Consulta q;
        configurar(q);
        q.abrir();
        ModeloConsulta m(&q);
        m.setColumnas({{.campo = "IMPORTE", .titulo = "Importe"},
                       {.campo = "FECHA", .titulo = "Fecha"},
                       {.campo = "FACTURAR", .titulo = "Facturar", .formato = FormatoColumna::Casilla},
                       {.campo = "FECHA", .titulo = "Hora", .formato = FormatoColumna::Hora},
                       {.campo = "TIPO", .texto = [](const ValorCampo& v) { return v.texto().left(3); }}});
        m.fetchMore(QModelIndex());
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString("Importe"));
        // With no `titulo`, the header shows the field name.
        QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), QString("TIPO"));
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::UserRole).toString(), QString("IMPORTE")); // reports find fields by name
        // Code 1 has 1.25, shown with two decimals and a decimal comma.
        QCOMPARE(m.data(m.index(0, 0)).toString(), QString("1,25"));
        QCOMPARE(m.data(m.index(1, 0)).toString(), QString("1.234,50"));
        // A NULL amount shows as empty text, not as zero.
        QCOMPARE(m.data(m.index(2, 0)).toString(), QString());
        // Amounts are right-aligned.
        QCOMPARE(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(m.data(m.index(0, 1)).toString(), QString("05/03/2024"));
        QCOMPARE(m.data(m.index(1, 1)).toString(), QString()); // the zero date shows empty
        // A date carrying a time shows hours and minutes.
        QCOMPARE(m.data(m.index(2, 1)).toString(), QString("05/03/2024 10:30"));
        QCOMPARE(m.data(m.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m.data(m.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A check-box column has no display text, only its check state.
        QCOMPARE(m.data(m.index(1, 2)).toString(), QString());
        QCOMPARE(m.data(m.index(2, 3)).toString(), QString("10:30:00"));
        // Code 1 is 'GASTO', and the column's own `texto` function keeps the first three letters.
        QCOMPARE(m.data(m.index(0, 4)).toString(), QString("GAS"));
        // `setEditable` was never called on this model.
        QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable)); // the model is not editable
    }

    // A report reads a window's data set through its model: every row, or the current one.
    void unInformeLeeElModelo()
    {
        crearApuntes(300);
        Consulta q;
        configurar(q);
        q.abrir();
        ModeloConsulta m(&q);
        m.setColumnas({{.campo = "DESCRIPCION", .titulo = "Descripción"}, {.campo = "IMPORTE", .titulo = "Importe"}});
        // The report source reads all 300 rows through the model, not just the rows fetched so
        // far.
        const informe::FuenteInforme todas = informe::FuenteInforme::deModelo(&m);
        QCOMPARE(todas.filas(), 300);
        const int importe = todas.columna("IMPORTE");
        QVERIFY(importe >= 0);
        // Row 299 is code 300, so its amount is 300.25.
        QCOMPARE(todas.valor(299, importe).value<Currency>(), Currency::deTexto("300.25"));
        q.irAFila(41);
        const informe::FuenteInforme actual = informe::FuenteInforme::deFila(&m, q.filaActual());
        QCOMPARE(actual.filas(), 1);
        // Row 41 is code 42.
        QCOMPARE(actual.valor(0, actual.columna("DESCRIPCION")).toString(), QString("Apunte 42"));
    }

    void coloresDeWindows_data()
    {
        QTest::addColumn<int>("bgr");
        QTest::addColumn<QColor>("rgb");
        QTest::newRow("fila seleccionada") << 14724457 << QColor(105, 173, 224);
        QTest::newRow("fondo claro") << 16115677 << QColor(221, 231, 245);
        QTest::newRow("lineas de rejilla") << 15776164 << QColor(164, 185, 240);
        // The int keeps red in its low byte and blue in its high byte, so 0x0000FF is red and
        // 0xFF0000 is blue.
        QTest::newRow("rojo") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("azul") << 0xFF0000 << QColor(0, 0, 255);
    }
    void coloresDeWindows()
    {
        QFETCH(int, bgr);
        QFETCH(QColor, rgb);
        QCOMPARE(colorDeWindows(bgr), rgb);
        // The conversion must round-trip in both directions.
        QCOMPARE(colorAWindows(rgb), bgr);
    }

    void coloresDeFila()
    {
        crearApuntes(4);
        Consulta q;
        configurar(q);
        q.abrir();
        ModeloConsulta m(&q);
        // The row-colour function is called with each row's record and decides from its data.
        m.setColorFila([](const RegistroConsulta& r) {
            ColoresFila c;
            c.texto = r.campo("FACTURAR").texto() == "S" ? QColor(Qt::red) : QColor(Qt::blue);
            c.fondoSeleccion = colorDeWindows(0xF7D8CC);
            return c;
        });
        m.fetchMore(QModelIndex());
        // Row 0 is code 1, with FACTURAR 'N', so blue; row 1 is code 2, with 'S', so red.
        QCOMPARE(m.data(m.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        QCOMPARE(m.data(m.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // No background was set, so the model returns no value rather than a default colour.
        QVERIFY(!m.data(m.index(1, 1), Qt::BackgroundRole).isValid());
        // 0xF7D8CC has 0xCC in its low byte, which becomes the red component.
        QCOMPARE(m.data(m.index(1, 1), ModeloConsulta::RolFondoSeleccion).value<QColor>(), QColor(0xCC, 0xD8, 0xF7));
        // The colour follows the row's data as it is edited.
        QSignalSpy cambios(&m, &QAbstractItemModel::dataChanged);
        q.editar();
        q.campo("FACTURAR").setTexto("S");
        // Changing one field emits one `dataChanged`, which repaints the row's colour.
        QCOMPARE(cambios.size(), 1);
        QCOMPARE(m.data(m.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    }

    void laVistaLeeLasFilasAlDesplazarse()
    {
        crearApuntes(3000);
        Consulta q;
        configurar(q);
        RejillaDatos r;
        r.resize(400, 300);
        r.setConsulta(&q);
        q.abrir();
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        QCoreApplication::processEvents();
        // Showing the grid reads more than one row but not all 3000.
        QVERIFY(q.filasLeidas() > 1);
        QVERIFY(q.filasLeidas() < 3000);
        const int antes = q.filasLeidas();
        r.scrollToBottom();
        QCoreApplication::processEvents();
        // Scrolling to the bottom makes the view fetch further rows.
        QVERIFY(q.filasLeidas() > antes);
    }

    void laRejillaSigueALaConsultaYAlReves()
    {
        crearApuntes(20);
        Consulta q;
        configurar(q);
        RejillaDatos r;
        r.setConsulta(&q);
        r.setColumnas({{.campo = "CODIGO", .titulo = "Código", .ancho = 60}, {.campo = "DESCRIPCION", .titulo = "Descripción", .ancho = 200}});
        r.resize(400, 300);
        r.show();
        q.abrir();
        QCoreApplication::processEvents();
        // The `ancho` value becomes the header section width.
        QCOMPARE(r.horizontalHeader()->sectionSize(1), 200);
        QCOMPARE(r.selectionBehavior(), QAbstractItemView::SelectRows);
        // Opening the query makes row 0 the grid's current row.
        QCOMPARE(r.currentIndex().row(), 0);
        q.irAFila(5);
        QCOMPARE(r.currentIndex().row(), 5);
        QVERIFY(r.selectionModel()->isRowSelected(5, QModelIndex()));
        r.setCurrentIndex(r.model()->index(7, 1));
        QCOMPARE(q.filaActual(), 7);
        // The highlight uses the colour of the "fila seleccionada" row in `coloresDeWindows`.
        QCOMPARE(r.palette().color(QPalette::Highlight), QColor(105, 173, 224));
        QCOMPARE(r.palette().color(QPalette::HighlightedText), QColor(Qt::white));

        QSignalSpy dobles(&r, &RejillaDatos::dobleClic);
        // The hint text also switches the viewport to a pointing-hand cursor.
        r.setPistaDobleClic("Haz doble clic para modificar el apunte seleccionado");
        QCOMPARE(r.viewport()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(r.viewport()->toolTip(), QString("Haz doble clic para modificar el apunte seleccionado"));
        const QRect celda = r.visualRect(r.model()->index(3, 1));
        QTest::mouseDClick(r.viewport(), Qt::LeftButton, {}, celda.center());
        QCOMPARE(dobles.size(), 1);
        // The signal carries the row that was double-clicked.
        QCOMPARE(dobles.first().at(0).toInt(), 3);
    }

    void edicionEnLaRejilla()
    {
        crearApuntes(10);
        Consulta q;
        configurar(q);
        RejillaDatos r;
        r.setConsulta(&q);
        r.setEditable(true);
        r.setColumnas({{.campo = "CODIGO", .soloLectura = true}, {.campo = "DESCRIPCION", .mayusculas = true},
                       {.campo = "IMPORTE"}, {.campo = "FACTURAR", .formato = FormatoColumna::Casilla}});
        r.resize(500, 300);
        r.show();
        q.abrir();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        // Typing over a cell edits the row in place with the program's editors.
        r.setCurrentIndex(r.model()->index(1, 1));
        r.edit(r.currentIndex());
        auto* editor = editorAbierto<QLineEdit>(r);
        QVERIFY(editor);
        // The editor limits input to the 40 characters of VARCHAR(40).
        QCOMPARE(editor->maxLength(), 40);
        editor->selectAll();
        QTest::keyClicks(editor, "escrito");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the grid commits the editor right after the key
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        QCOMPARE(q.campo("DESCRIPCION").texto(), QString("ESCRITO"));
        r.setCurrentIndex(r.model()->index(1, 2));
        r.edit(r.currentIndex());
        auto* importe = editorAbierto<EditorImporte>(r);
        QVERIFY(importe);
        importe->selectAll();
        QTest::keyClicks(importe, "0,29");
        // A save button that does not take the focus writes the open cell first.
        QCOMPARE(q.campo("IMPORTE").moneda(), Currency::deTexto("2.25"));
        // `confirmarEdicion` writes the open editor's value into the field and closes the editor.
        r.confirmarEdicion();
        QCOMPARE(q.campo("IMPORTE").moneda(), Currency::deTexto("0.29"));
        QVERIFY(!editorAbierto<EditorImporte>(r)); // the editor is closed
        // Moving to another row posts the edited one.
        r.setCurrentIndex(r.model()->index(4, 1));
        // With cached updates, moving rows posts the edit into the cache and leaves one pending
        // change.
        QCOMPARE(q.estado(), Consulta::Estado::Navegando);
        QCOMPARE(q.cambiosPendientes(), 1);
        // Esc cancels a row edit.
        QVERIFY(r.model()->setData(r.model()->index(4, 1), "A cancelar"));
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        QTest::keyClick(&r, Qt::Key_Escape);
        QCOMPARE(q.estado(), Consulta::Estado::Navegando);
        // Esc restores row 4 (code 5) to its stored description.
        QCOMPARE(q.campo("DESCRIPCION").texto(), QString("Apunte 5"));
        q.aplicarActualizaciones();
        // After applying, the database holds both edits made to code 2.
        QCOMPARE(dm->escalar("SELECT DESCRIPCION FROM APUNTES_P WHERE CODIGO = 2").toString(), QString("ESCRITO"));
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM APUNTES_P WHERE IMPORTE = 0.29").toInt(), 1);
    }

    // A refused post while leaving a row keeps the user on that row, with the reason shown.
    void unaGrabacionRechazadaNoDejaSalirDeLaFila()
    {
        crearApuntes(5);
        QStringList mostrados;
        mensajes::setRespondedor([&](const mensajes::Mostrado& m) {
            mostrados << m.texto;
            return int(mrOk);
        });
        Consulta q;
        q.setSql("SELECT * FROM APUNTES_P ORDER BY CODIGO");
        // Without `setEnCache`, posting writes to the table at once, so the duplicate key fails
        // when the row is left.
        q.setTablaActualizacion("APUNTES_P"); // written at once
        RejillaDatos r;
        r.setConsulta(&q);
        r.setEditable(true);
        r.show();
        q.abrir();
        q.leerTodo();
        // Row 1 is code 2; setting it to 3 collides with the existing row for code 3.
        QVERIFY(r.model()->setData(r.model()->index(1, 0), 3)); // code 2 -> 3: duplicate key
        r.setCurrentIndex(r.model()->index(3, 0));
        // The failed post keeps the query on row 1 in edit state, and the reason is shown in one
        // message.
        QCOMPARE(q.filaActual(), 1);
        QCOMPARE(q.estado(), Consulta::Estado::Editando);
        QCOMPARE(mostrados.size(), 1);
        // The view returns to row 1 only after the event loop runs, hence the retry.
        QTRY_COMPARE(r.currentIndex().row(), 1);
    }

    void pieConCuentaYSumas()
    {
        crearApuntes(600);
        Consulta q;
        configurar(q);
        RejillaDatos r;
        r.setConsulta(&q);
        r.setColumnas({{.campo = "CODIGO", .titulo = "Código", .pie = PieColumna::Cuenta},
                       {.campo = "DESCRIPCION", .titulo = "Descripción"},
                       {.campo = "IMPORTE", .titulo = "Importe", .pie = PieColumna::Suma}});
        r.resize(500, 300);
        r.show();
        q.abrir();
        QVERIFY(r.tienePie());
        r.actualizarPie();
        // The footer totals come from the database without reading all 600 rows.
        QVERIFY(q.filasLeidas() < 600); // computed by the database, not by reading every row
        QCOMPARE(r.textoPie(0), QString("600"));
        QCOMPARE(r.textoPie(1), QString());
        QCOMPARE(r.textoPie(2), QString("180.450,00")); // 600*601/2 + 600*0.25
        // Reading more rows as the grid scrolls changes no total: no new count or sum.
        QSignalSpy recalculos(r.modelo(), &ModeloConsulta::resumenesCambiados);
        const int leidas = q.filasLeidas();
        r.modelo()->fetchMore(QModelIndex());
        QVERIFY(q.filasLeidas() > leidas);
        // Fetching more rows emits no footer recalculation.
        QCOMPARE(recalculos.size(), 0);
        // Pending changes count before they are applied.
        q.editar();
        // Code 1 goes from 1.25 to 101.25, which adds 100.
        q.campo("IMPORTE").setMoneda(Currency::deTexto("1.25") + Currency::deUnidades(100));
        q.grabar();
        q.siguiente();
        q.borrar(); // code 2: 2.25
        // 180,450 + 100 − 2.25 (the deleted code 2) = 180,547.75. The footer updates
        // asynchronously, hence the retry.
        QTRY_COMPARE(r.textoPie(2), QString("180.547,75"));
        // The pending delete lowers the count to 599.
        QCOMPARE(r.textoPie(0), QString("599"));

        // An empty data set: zero rows, zero amount.
        q.setSql("SELECT * FROM APUNTES_P WHERE CODIGO < 0");
        q.reabrir();
        r.actualizarPie();
        QCOMPARE(r.textoPie(0), QString("0"));
        // An empty result gives a count of 0 and a sum of 0,00, not empty text.
        QCOMPARE(r.textoPie(2), QString("0,00"));
    }

    // Windows free their queries and grids in any order.
    void laRejillaSobreviveASuConsulta()
    {
        crearApuntes(5);
        auto* q = new Consulta;
        configurar(*q);
        RejillaDatos r;
        r.setConsulta(q);
        r.setColumnas({{.campo = "IMPORTE", .pie = PieColumna::Suma}});
        r.show();
        q->abrir();
        QVERIFY(r.model()->rowCount() > 0);
        // Deleting the query must leave the grid's model empty but usable.
        delete q;
        QCOMPARE(r.model()->rowCount(), 0);
        QCOMPARE(r.model()->columnCount(), 0);
        // The footer and painting must both work with no query behind the grid.
        r.actualizarPie();
        r.repaint();
    }

    void vistaPreviaYFilaActual()
    {
        crearApuntes(5);
        Consulta q;
        configurar(q);
        RejillaDatos r;
        r.setConsulta(&q);
        const int simple = r.verticalHeader()->defaultSectionSize();
        QStringList pedidas;
        r.setVistaPrevia([&](const RegistroConsulta& f) {
            pedidas << f.campo("DESCRIPCION").texto();
            return f.campo("DESCRIPCION").texto();
        });
        // Setting a preview doubles the default row height to make room for the preview line.
        QCOMPARE(r.verticalHeader()->defaultSectionSize(), 2 * simple);
        r.resize(400, 300);
        q.abrir();
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        // Previews are requested when rows are painted, so the test waits for that.
        QTRY_VERIFY(pedidas.contains("Apunte 1"));

        // A second model on the same query, limited to the current row.
        ModeloConsulta actual(&q);
        actual.setRango(ModeloConsulta::Rango::FilaActual);
        QCOMPARE(actual.rowCount(), 1);
        q.irAFila(3);
        // Row 3 is code 4; column 1 is DESCRIPCION, the second field of the SELECT.
        QCOMPARE(actual.data(actual.index(0, 1)).toString(), QString("Apunte 4"));
    }
};

PLEITORA_QTEST_MAIN(TestModelo)
#include "tst_modelo.moc"
