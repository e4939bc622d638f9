// The six reference-table windows over a real database, offscreen: what each show procedure
// opens, adding, changing and deleting rows in each table, the description checks, the rows and
// series that may not be deleted, deletes the database refuses because the row is in use, and
// "No" to the save question.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/dataset/rejilladatos.h"
#include "directories/frmtablas.h"
#include "directories/tablas.h"

#include <QAction>
#include <QHeaderView>
#include <QPointer>

#include <memory>

using T = TablaAuxiliar;
// Registers TablaAuxiliar with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(TablaAuxiliar)

namespace {

// The six tables in the order every data-driven test uses when it makes one row per table; sembrar
// seeds them in the same order.
const QList<T> Todas = {T::TiposExpedientes, T::TiposProcedimientos, T::TiposAsuntos, T::Series, T::Apuntes, T::TiposVisitas};

// Gives each table the row name the data functions pass to newRow and addRow. Through addRow's
// "%s" pattern it becomes names such as "series nueva" or "apuntes, cerrar".
const char* nombre(T t)
{
    switch (t) {
    case T::TiposExpedientes: return "tipos de expediente";
    case T::TiposProcedimientos: return "procedimientos";
    case T::TiposAsuntos: return "asuntos";
    case T::Series: return "series";
    case T::Apuntes: return "apuntes";
    case T::TiposVisitas: return "visitas";
    }
    return "";
}

// The information message expected when the database refuses a delete because another table uses
// the row. The "\r\n" is part of the text and is compared as it stands.
const QString Rechazo = QStringLiteral("Este registro no se puede eliminar porque está incluido en otras \r\ntablas");
// Compared exactly, trailing space included, with what Respuestas records.
const QString PreguntaBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString PreguntaGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");

// Rows of every table besides what a new office starts with: "LIBRE" is used by nothing,
// "REFERIDO" by a case file, an action or a pro-forma invoice, "FACTURADA" (series) by an issued
// invoice.
struct Semilla {
    // Codes per table. referido has no TiposVisitas entry because sembrar skips that table.
    QMap<T, int> libre, referido;
    // Code of the series an issued invoice uses. It stays 0 until sembrar sets it.
    int facturada = 0;
};

// Takes the next code from the table's own procedure rather than a fixed number, so a seeded row
// never clashes with the rows a new office starts with. The code is returned so that tests can
// locate the row later.
int insertar(T t, const QString& descripcion)
{
    const DescripcionTabla& d = descripcionTabla(t);
    const int codigo = dm->nuevoCodigo(d.procedimiento);
    // Only the table name is spliced in with arg. Code and description go as bound parameters, so
    // a quote in a description needs no escaping.
    dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, DESCRIPCION) VALUES (:C, :D)").arg(d.tabla), {{"C", codigo}, {"D", descripcion}});
    return codigo;
}

// Seeds a LIBRE row in all six tables, a REFERIDO row in the five that other tables point at, and
// a FACTURADA series, then adds the rows that use them. For Series this leaves three extra rows:
// LIBRE, REFERIDO (used by a pro-forma) and FACTURADA (used by an issued invoice).
Semilla sembrar()
{
    Semilla s;
    for (T t : Todas) {
        s.libre[t] = insertar(t, QStringLiteral("LIBRE"));
        if (t != T::TiposVisitas) s.referido[t] = insertar(t, QStringLiteral("REFERIDO"));
    }
    s.facturada = insertar(T::Series, QStringLiteral("FACTURADA"));
    // One case file uses the REFERIDO rows of the expediente-type, asunto and procedimiento tables
    // together, so deleting any of those three is refused.
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOEXPEDIENTE, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO) "
                 "VALUES (1, 1, 2024, :E, :A, :P)",
                 {{"E", s.referido[T::TiposExpedientes]}, {"A", s.referido[T::TiposAsuntos]}, {"P", s.referido[T::TiposProcedimientos]}});
    // The action points at case file 1, so it must be inserted after it. It is what puts the
    // REFERIDO apunte in use.
    dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, CODAPUNTES) VALUES (1, 1, :A)",
                 {{"A", s.referido[T::Apuntes]}});
    // A pro-forma only: the series check counts issued invoices, the database guards the rest.
    dm->ejecutar("INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODSERIE) VALUES (1, :S)", {{"S", s.referido[T::Series]}});
    // The issued invoice on the FACTURADA series is what the series window's own check finds in
    // borrar's "serie con facturas" row.
    dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (2, :S, '1')", {{"S", s.facturada}});
    return s;
}

// Builds the concrete window class for a table as an owned pointer. abrir keeps it in m_ventana so
// that cleanup frees it before the database goes.
std::unique_ptr<TfrmTablaAuxiliar> crear(T t)
{
    switch (t) {
    case T::TiposExpedientes: return std::make_unique<TfrmTipoExpedientes>();
    case T::TiposProcedimientos: return std::make_unique<TfrmTipoProcedimientos>();
    case T::TiposAsuntos: return std::make_unique<TfrmTipoAsuntos>();
    case T::Series: return std::make_unique<TfrmSerie>();
    case T::Apuntes: return std::make_unique<TfrmApuntes>();
    case T::TiposVisitas: return std::make_unique<TfrmTiposVisitas>();
    }
    // Reached only for a value outside the six, since each case of the switch returns.
    return nullptr;
}

// Calls the application's own show procedure for the table. mostrar checks that it opens the
// window modally, and its callback presses Salir so that this call returns.
void mostrarPor(T t)
{
    switch (t) {
    case T::TiposExpedientes: EditaTiposExpedientes(); break;
    case T::TiposProcedimientos: EditaTiposProcedimientos(); break;
    case T::TiposAsuntos: EditaTiposAsuntos(); break;
    case T::Series: EditaSeries(); break;
    case T::Apuntes: EditaApuntes(); break;
    case T::TiposVisitas: EditaTiposVisitas(); break;
    }
}

} // namespace

// Before each data row, init builds a fresh seeded database; after it, cleanup frees the window
// and then the database. Each _data slot feeds the test of the same name, usually with one row per
// table.
class TestTablas : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Each _data slot pairs with the test slot of the same name that follows it.
    void mostrar_data();
    void mostrar();
    void alta_data();
    void alta();
    void nuevoTipoConTodasLasPestanas();
    void modificar_data();
    void modificar();
    void noAGrabarDescarta_data();
    void noAGrabarDescarta();
    void descripcionVacia_data();
    void descripcionVacia();
    void escrituraComprobada_data();
    void escrituraComprobada();
    void borrar_data();
    void borrar();

private:
    // The window of the table, open and shown (not modally, so that the test goes on).
    TfrmTablaAuxiliar* abrir(T t);
    // What another workstation reads.
    QVariant enOtra(const QString& sql, const QVariantMap& params = {});
    // Counts, as another workstation sees them, the table's rows whose description is exactly this
    // text.
    int filas(T t, const QString& descripcion);
    // Types into a cell of the current row as the user does (the row goes into edit).
    static void escribir(TfrmTablaAuxiliar* w, const QString& campo, const QVariant& valor, int rol = Qt::EditRole);

    // Remade for every data row, so one row's deletes and changes never reach the next.
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    // Codes from this row's sembrar, used to locate the LIBRE and REFERIDO rows.
    Semilla m_semilla;
    // Owned here, and destroyed before the database it reads from.
    std::unique_ptr<TfrmTablaAuxiliar> m_ventana;
};

void TestTablas::init()
{
    m_bd = std::make_unique<prueba::BaseDatosPrueba>();
    // The seed must come after the database exists. m_semilla keeps the codes for this data row
    // only.
    m_semilla = sembrar();
}

void TestTablas::cleanup()
{
    // The window goes first, then the database it was opened on.
    m_ventana.reset();
    m_bd.reset();
}

TfrmTablaAuxiliar* TestTablas::abrir(T t)
{
    // Replacing the pointer destroys any window this test opened earlier.
    m_ventana = crear(t);
    // The rows are loaded before the window shows. A plain show, not modal, lets the test keep
    // driving it.
    m_ventana->abrir();
    m_ventana->show();
    return m_ventana.get();
}

QVariant TestTablas::enOtra(const QString& sql, const QVariantMap& params)
{
    // Reading through the second connection, not the window's, shows a value only once the
    // database holds it where others can see it.
    auto otra = m_bd->segundaConexion();
    return otra->escalar(sql, params);
}

int TestTablas::filas(T t, const QString& descripcion)
{
    // The table name comes from the table's description; the text is bound, so it may hold quotes.
    return enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DESCRIPCION = :D").arg(descripcionTabla(t).tabla), {{"D", descripcion}}).toInt();
}

void TestTablas::escribir(TfrmTablaAuxiliar* w, const QString& campo, const QVariant& valor, int rol)
{
    // The cell is found from the query's current row and the column the model maps to the field,
    // so it does not depend on each grid's column order. With CheckStateRole it ticks or unticks a
    // box column.
    ModeloConsulta* m = w->grDatos->modelo();
    const QModelIndex celda = m->index(w->qryDatos->filaActual(), m->columnaDeCampo(campo));
    QVERIFY(celda.isValid());
    QVERIFY(m->setData(celda, valor, rol));
}

// ---------------------------------------------------------------- opening

void TestTablas::mostrar_data()
{
    QTest::addColumn<T>("t");
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("columnas");
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<QString>("primera"); // DESCRIPCION of the first row listed
    // Shared header list of the tables that show only code and description.
    const QStringList codigoYDescripcion = {"Codigo", "Descripcion"};
    // Type 0 ("Todos") is never listed; visit types come by description.
    QTest::newRow("tipos de expediente")
        << T::TiposExpedientes << "TfrmTipoExpedientes" << "Tipos de Expedientes"
        << QStringList{"Codigo", "Descripcion", "Abogado Contrario", "Colaboradores", "Clientes Contrarios", "Juzgados",
                       "Oganismos", "Procudadores Propios", "Procuradores Contrarios", "Seguro"}
        << descripcionTabla(T::TiposExpedientes).diseno << "judicial";
    // These fixed sizes contrast with expediente types and visits, whose size comes from their
    // table description's diseno.
    QTest::newRow("procedimientos") << T::TiposProcedimientos << "TfrmTipoProcedimientos" << "Tipo de procedimientos"
                                    << codigoYDescripcion << QSize(500, 300) << "LIBRE";
    QTest::newRow("asuntos") << T::TiposAsuntos << "TfrmTipoAsuntos" << "Tipos de Asuntos" << codigoYDescripcion
                             << QSize(500, 300) << "LIBRE";
    // For Series the first row listed is "General", one the office starts with; for the other
    // three tables it is the seeded LIBRE row.
    QTest::newRow("series") << T::Series << "TfrmSerie" << "Series de Facturación"
                            << QStringList{"Codigo", "Descripcion", "Prefijo"} << QSize(500, 300) << "General";
    QTest::newRow("apuntes") << T::Apuntes << "TfrmApuntes" << "Apuntes" << codigoYDescripcion << QSize(500, 300) << "LIBRE";
    // Visits show only Descripcion, and their first row is the "A DOMICILIO" that mostrar inserts.
    QTest::newRow("visitas") << T::TiposVisitas << "TfrmTiposVisitas" << "Tabla tipos de visitas"
                             << QStringList{"Descripcion"} << descripcionTabla(T::TiposVisitas).diseno << "A DOMICILIO";
}

// Everything is captured inside the callback, because the modal window is gone once mostrarPor
// returns.
void TestTablas::mostrar()
{
    QFETCH(T, t);
    QFETCH(QString, clase);
    QFETCH(QString, titulo);
    QFETCH(QStringList, columnas);
    QFETCH(QSize, tamano);
    QFETCH(QString, primera);
    // "A DOMICILIO" gets a code above LIBRE's but sorts before it, so seeing it first proves the
    // list is ordered by description rather than by code.
    if (t == T::TiposVisitas) { // a later code that comes first by description
        insertar(T::TiposVisitas, QStringLiteral("A DOMICILIO"));
    }

    bool visto = false;
    QString claseVista, tituloVisto, primeraVista;
    QStringList columnasVistas;
    QSize tamanoVisto;
    bool modal = false, enCache = false;
    // A QPointer turns null when its widget is deleted, which the last check relies on.
    QPointer<QWidget> ventana;
    // alAparecer runs the lambda when a TfrmTablaAuxiliar appears, and sets visto when it has run.
    prueba::alAparecer<TfrmTablaAuxiliar>([&](TfrmTablaAuxiliar* w) {
        ventana = w;
        claseVista = QString::fromLatin1(w->metaObject()->className());
        tituloVisto = w->windowTitle();
        tamanoVisto = w->size();
        modal = w->isModal();
        enCache = w->qryDatos->enCache();
        primeraVista = w->qryDatos->valor("DESCRIPCION").toString();
        for (int c = 0; c < w->grDatos->model()->columnCount(); ++c)
            columnasVistas << w->grDatos->model()->headerData(c, Qt::Horizontal).toString();
        // Salir closes the modal window, which lets mostrarPor return.
        w->boton(RolBoton::Salir)->trigger();
    }, &visto);
    mostrarPor(t);
    QVERIFY(visto);
    QCOMPARE(claseVista, clase);
    QCOMPARE(tituloVisto, titulo);
    QCOMPARE(columnasVistas, columnas);
    QCOMPARE(tamanoVisto, tamano);
    QCOMPARE(primeraVista, primera);
    QVERIFY(modal);
    QVERIFY(enCache);
    // Runs pending deferred deletions now. Without it a window freed with deleteLater would still
    // exist and the QPointer check would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ventana); // freed when its procedure ends
}

// ---------------------------------------------------------------- adding and changing

void TestTablas::alta_data()
{
    QTest::addColumn<T>("t");
    // One row per table, named by nombre.
    for (T t : Todas) QTest::newRow(nombre(t)) << t;
}

void TestTablas::alta()
{
    QFETCH(T, t);
    const DescripcionTabla& d = descripcionTabla(t);
    // Asked before the window opens, so the new row must carry the next code. If this returns 41,
    // the new row's CODIGO must be 42.
    const int ultimo = dm->nuevoCodigo(d.procedimiento); // the key the procedure gave last
    TfrmTablaAuxiliar* w = abrir(t);
    w->boton(RolBoton::Nuevo)->trigger();
    QCOMPARE(w->qryDatos->estado(), Consulta::Estado::Insertando);
    QCOMPARE(w->qryDatos->valor("CODIGO").toInt(), ultimo + 1);
    // The focus waits in the new row's Descripcion cell.
    QCOMPARE(w->grDatos->currentIndex().row(), w->qryDatos->filaActual());
    QCOMPARE(w->grDatos->currentIndex().column(), w->grDatos->modelo()->columnaDeCampo("DESCRIPCION"));

    // Quotes, accents and a percent sign go in as they are.
    const QString texto = QStringLiteral("D'ALBA 50% ÁÑÜ");
    // Reading this text back unchanged shows the apostrophe, the percent sign and the accented
    // letters were stored intact.
    escribir(w, "DESCRIPCION", texto);
    // Series rows also carry a Prefijo, which is checked after the save.
    if (t == T::Series) escribir(w, "PREFIJO", QStringLiteral("A-"));
    {
        // The block limits this answer to the save question. r.textos shows it was the only
        // message.
        prueba::Respuestas r({mrSi});
        w->boton(RolBoton::Grabar)->trigger();
        QCOMPARE(r.textos(), QStringList{PreguntaGrabar});
    }
    // After the save the row is out of edit and nothing is left pending.
    QVERIFY(!w->qryDatos->editando());
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
    // Durable at once: another workstation reads it.
    QCOMPARE(enOtra(QStringLiteral("SELECT DESCRIPCION FROM %1 WHERE CODIGO = :C").arg(d.tabla), {{"C", ultimo + 1}}).toString(), texto);
    if (t == T::Series)
        QCOMPARE(enOtra("SELECT PREFIJO FROM SERIE_FACTURACION WHERE CODIGO = :C", {{"C", ultimo + 1}}).toString(), QStringLiteral("A-"));
}

// A new expediente type starts with seven tab boxes ticked and the insurance box unticked, and
// each box saves as 'S' or 'N'.
void TestTablas::nuevoTipoConTodasLasPestanas()
{
    TfrmTablaAuxiliar* w = abrir(T::TiposExpedientes);
    w->boton(RolBoton::Nuevo)->trigger();
    const int codigo = w->qryDatos->valor("CODIGO").toInt();
    ModeloConsulta* m = w->grDatos->modelo();
    const QStringList partes = {"TABABOGADOCONTRARIO", "TABCOLABORADORES", "TABCONTRARIOS", "TABJUZGADOS",
                                "TABORGANISMOS", "TABPROCURADOR", "TABPROCURADORCONTRARIO"};
    // Each of the seven tab columns, read through CheckStateRole, must start ticked.
    for (const QString& c : partes)
        QCOMPARE(m->index(w->qryDatos->filaActual(), m->columnaDeCampo(c)).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m->index(w->qryDatos->filaActual(), m->columnaDeCampo("TABSEGURO")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Unticking a box stores 'N', ticking one 'S'.
    escribir(w, "DESCRIPCION", QStringLiteral("LABORAL"));
    // Unticks Juzgados and ticks Seguro, so the save must store 'N' for TABJUZGADOS and 'S' for
    // the other seven.
    escribir(w, "TABJUZGADOS", int(Qt::Unchecked), Qt::CheckStateRole);
    escribir(w, "TABSEGURO", int(Qt::Checked), Qt::CheckStateRole);
    {
        prueba::Respuestas r({mrSi});
        w->boton(RolBoton::Grabar)->trigger();
    }
    // Read through the second connection, so the values are what the database holds.
    const QVariantMap fila = m_bd->segundaConexion()->primeraFila("SELECT * FROM TIPO_EXPEDIENTES WHERE CODIGO = :C", {{"C", codigo}});
    QCOMPARE(fila.value("DESCRIPCION").toString(), QStringLiteral("LABORAL"));
    for (const QString& c : partes) QCOMPARE(fila.value(c).toString(), c == "TABJUZGADOS" ? QStringLiteral("N") : QStringLiteral("S"));
    QCOMPARE(fila.value("TABSEGURO").toString(), QStringLiteral("S"));
}

void TestTablas::modificar_data()
{
    // The same rows as alta: one per table.
    alta_data();
}

void TestTablas::modificar()
{
    QFETCH(T, t);
    TfrmTablaAuxiliar* w = abrir(t);
    // Moves to this table's seeded LIBRE row.
    QVERIFY(w->qryDatos->localizar("CODIGO", m_semilla.libre[t]));
    escribir(w, "DESCRIPCION", QStringLiteral("CAMBIADA"));
    // Typing into the cell put the row into edit.
    QVERIFY(w->enEdicion());
    {
        prueba::Respuestas r({mrSi});
        w->boton(RolBoton::Grabar)->trigger();
    }
    // Exactly one CAMBIADA and no LIBRE left means the save updated the row rather than adding a
    // new one.
    QCOMPARE(filas(t, QStringLiteral("CAMBIADA")), 1);
    QCOMPARE(filas(t, QStringLiteral("LIBRE")), 0);
}

void TestTablas::noAGrabarDescarta_data()
{
    QTest::addColumn<T>("t");
    QTest::addColumn<bool>("nueva"); // a row being added, or a change of an existing one
    for (T t : Todas) {
        // Two rows per table, twelve in all: discarding a new row and discarding a change.
        QTest::addRow("%s nueva", nombre(t)) << t << true;
        QTest::addRow("%s cambio", nombre(t)) << t << false;
    }
}

void TestTablas::noAGrabarDescarta()
{
    QFETCH(T, t);
    QFETCH(bool, nueva);
    TfrmTablaAuxiliar* w = abrir(t);
    // Counted before, so that after No a discarded new row leaves the count unchanged.
    const int antes = w->qryDatos->totalFilas();
    if (nueva) w->boton(RolBoton::Nuevo)->trigger();
    else QVERIFY(w->qryDatos->localizar("CODIGO", m_semilla.libre[t]));
    escribir(w, "DESCRIPCION", QStringLiteral("DESCARTADA"));
    {
        // No to the save question must drop the typed text and leave edit.
        prueba::Respuestas r({mrNo});
        w->boton(RolBoton::Grabar)->trigger();
    }
    QVERIFY(!w->qryDatos->editando());
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
    QCOMPARE(w->qryDatos->totalFilas(), antes);
    QVERIFY(!w->qryDatos->localizar("DESCRIPCION", QStringLiteral("DESCARTADA")));
    // Closing writes nothing of it either.
    w->close();
    // Neither DESCARTADA nor a lost LIBRE may reach the database after closing.
    QCOMPARE(filas(t, QStringLiteral("DESCARTADA")), 0);
    QCOMPARE(filas(t, QStringLiteral("LIBRE")), 1);
}

void TestTablas::descripcionVacia_data()
{
    QTest::addColumn<T>("t");
    QTest::addColumn<QString>("mensaje"); // "" when it may be saved empty
    QTest::addColumn<QString>("texto");   // what the description holds
    // Shared by three tables; series and apuntes have their own messages.
    const QString general = QStringLiteral("Debe indicar la descripción");
    QTest::newRow("tipos de expediente") << T::TiposExpedientes << general << QString();
    // Blanks alone count as an empty description.
    QTest::newRow("procedimientos, blancos") << T::TiposProcedimientos << general << QStringLiteral("   ");
    QTest::newRow("asuntos") << T::TiposAsuntos << general << QString();
    QTest::newRow("series") << T::Series << QStringLiteral("Debe indicar la descripción de la serie") << QString();
    QTest::newRow("apuntes") << T::Apuntes << QStringLiteral("Debe indicar la descripción del apunte") << QStringLiteral(" ");
    // Visit types have no check, so an empty description saves.
    QTest::newRow("visitas sin comprobación") << T::TiposVisitas << QString() << QString();
}

void TestTablas::descripcionVacia()
{
    QFETCH(T, t);
    QFETCH(QString, mensaje);
    QFETCH(QString, texto);
    const DescripcionTabla& d = descripcionTabla(t);
    TfrmTablaAuxiliar* w = abrir(t);
    w->boton(RolBoton::Nuevo)->trigger();
    const int codigo = w->qryDatos->valor("CODIGO").toInt();
    // With no text to type, the row is put into edit another way: series by typing a prefix, the
    // others through editar.
    if (!texto.isEmpty()) escribir(w, "DESCRIPCION", texto);
    else if (t == T::Series) escribir(w, "PREFIJO", QStringLiteral("X")); // a change, but no description
    else w->qryDatos->editar();
    // When no check is expected, the save goes through and the row exists.
    if (mensaje.isEmpty()) {
        prueba::Respuestas r({mrSi});
        w->boton(RolBoton::Grabar)->trigger();
        QCOMPARE(enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :C").arg(d.tabla), {{"C", codigo}}).toInt(), 1);
        return;
    }
    {
        // Ok acknowledges the error message that stops the save.
        prueba::Respuestas r({mrOk});
        w->boton(RolBoton::Grabar)->trigger();
        QCOMPARE(r.textos(), QStringList{mensaje});
        QCOMPARE(r.ultimo().tipo, int(mtError));
    }
    // The row is still being typed, with the focus in its Descripcion cell.
    QCOMPARE(w->qryDatos->estado(), Consulta::Estado::Insertando);
    QVERIFY(w->enEdicion());
    QCOMPARE(w->grDatos->currentIndex().column(), w->grDatos->modelo()->columnaDeCampo("DESCRIPCION"));
    // Nothing of the refused row reached the database.
    QCOMPARE(enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :C").arg(d.tabla), {{"C", codigo}}).toInt(), 0);
    // Once described it saves.
    escribir(w, "DESCRIPCION", QStringLiteral("YA DESCRITA"));
    {
        prueba::Respuestas r({mrSi});
        w->boton(RolBoton::Grabar)->trigger();
    }
    // After a description is typed, the same row saves.
    QCOMPARE(filas(t, QStringLiteral("YA DESCRITA")), 1);
}

// What closing or moving to another row writes passes the save's checks first: a typed row
// without its description keeps the window open (or on that row) with the table's message, still
// being typed, and nothing is written; described, it is written.
void TestTablas::escrituraComprobada_data()
{
    QTest::addColumn<T>("t");
    QTest::addColumn<bool>("cerrando"); // closing the window, or moving to another row
    // Three tables, each tried both by closing and by moving to another row.
    for (T t : {T::TiposExpedientes, T::Series, T::Apuntes}) {
        QTest::addRow("%s, cerrar", nombre(t)) << t << true;
        QTest::addRow("%s, otra fila", nombre(t)) << t << false;
    }
}

void TestTablas::escrituraComprobada()
{
    QFETCH(T, t);
    QFETCH(bool, cerrando);
    const DescripcionTabla& d = descripcionTabla(t);
    TfrmTablaAuxiliar* w = abrir(t);
    w->boton(RolBoton::Nuevo)->trigger();
    const int codigo = w->qryDatos->valor("CODIGO").toInt();
    // Series gets only a prefix, the others a blank description, so each row has a change but no
    // description.
    escribir(w, t == T::Series ? "PREFIJO" : "DESCRIPCION", t == T::Series ? QStringLiteral("Z") : QStringLiteral(" "));
    // Does either action. It is run once before the row is described and once after.
    auto paso = [&] {
        if (cerrando) {
            w->close();
            return;
        }
        // Moving to another row of the grid posts the typed one, and the post is written.
        const int otra = w->qryDatos->filaActual() == 0 ? 1 : 0;
        w->grDatos->setCurrentIndex(w->grDatos->modelo()->index(otra, 0));
    };
    {
        prueba::Respuestas r({mrOk});
        paso();
        // Each table's own description message, the same texts descripcionVacia_data lists.
        QCOMPARE(r.textos(), QStringList{d.mensajeDescripcion});
    }
    // The refused write kept the window open.
    QVERIFY(w->isVisible());
    QCOMPARE(w->qryDatos->valor("CODIGO").toInt(), codigo);
    QCOMPARE(w->qryDatos->estado(), Consulta::Estado::Insertando);
    QCOMPARE(w->grDatos->currentIndex().column(), w->grDatos->modelo()->columnaDeCampo("DESCRIPCION"));
    QCOMPARE(enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :C").arg(d.tabla), {{"C", codigo}}).toInt(), 0);
    escribir(w, "DESCRIPCION", QStringLiteral("YA DESCRITA"));
    {
        // No answers are queued, because the described row raises no message.
        prueba::Respuestas r;
        paso();
    }
    // Closing now succeeds; moving rows leaves the window open.
    QCOMPARE(w->isVisible(), !cerrando);
    QCOMPARE(filas(t, QStringLiteral("YA DESCRITA")), 1);
}

// ---------------------------------------------------------------- deleting

// Which row: the free one, the one in use, a series with an issued invoice, or a fixed code.
enum class Fila { Libre, Referida, Facturada, Codigo1, Codigo2, Ninguna };
// Registered so Fila can be a QTest data column.
Q_DECLARE_METATYPE(Fila)

void TestTablas::borrar_data()
{
    QTest::addColumn<T>("t");
    QTest::addColumn<Fila>("fila");
    QTest::addColumn<int>("respuesta");     // to the delete question (0: not asked)
    QTest::addColumn<QString>("mensaje");   // shown after it (or instead of it)
    // Expected type of the last message shown; 0 when none is expected.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("eliminada");

    // For each table: the free row goes after Si and stays after No, and a row in use is refused
    // after Si.
    for (T t : Todas) {
        QTest::addRow("%s libre", nombre(t)) << t << Fila::Libre << int(mrSi) << QString() << 0 << true;
        QTest::addRow("%s libre, No", nombre(t)) << t << Fila::Libre << int(mrNo) << QString() << 0 << false;
        if (t != T::TiposVisitas) // nothing refers to visit types by key
            QTest::addRow("%s en uso", nombre(t)) << t << Fila::Referida << int(mrSi) << Rechazo << int(mtInformacion) << false;
    }
    // Shown for expediente code 1 and also when the list is empty.
    const QString tipoFijo = QStringLiteral("El registro seleccionado no se puede eliminar");
    // Code 1 is refused before any question, so respuesta is 0.
    QTest::newRow("tipo de expediente 1") << T::TiposExpedientes << Fila::Codigo1 << 0 << tipoFijo << int(mtAtencion) << false;
    // Code 2 has no such guard and deletes like any free row.
    QTest::newRow("tipo de expediente 2, libre") << T::TiposExpedientes << Fila::Codigo2 << int(mrSi) << QString() << 0 << true;
    QTest::newRow("tipos de expediente, lista vacía") << T::TiposExpedientes << Fila::Ninguna << 0 << tipoFijo << int(mtAtencion) << false;
    // Series 1 is refused at once with an information message.
    QTest::newRow("serie 1") << T::Series << Fila::Codigo1 << 0 << QStringLiteral("Esta serie de facturación no se puede eliminar")
                             << int(mtInformacion) << false;
    QTest::newRow("serie con facturas") << T::Series << Fila::Facturada << 0
                                        << QStringLiteral("No se puede eliminar porque existen facturas en esta serie de \r\nfacturación")
                                        << int(mtError) << false;
    // An empty series or asunto list asks nothing, shows nothing and changes nothing.
    QTest::newRow("series, lista vacía") << T::Series << Fila::Ninguna << 0 << QString() << 0 << false;
    QTest::newRow("asuntos, lista vacía") << T::TiposAsuntos << Fila::Ninguna << 0 << QString() << 0 << false;
}

void TestTablas::borrar()
{
    QFETCH(T, t);
    QFETCH(Fila, fila);
    QFETCH(int, respuesta);
    QFETCH(QString, mensaje);
    QFETCH(int, tipo);
    QFETCH(bool, eliminada);
    const DescripcionTabla& d = descripcionTabla(t);
    // The rows that use the tables are deleted first, then every row of this table above code 0.
    if (fila == Fila::Ninguna) {
        // Nothing left to list (type 0 stays: it is never listed).
        dm->ejecutar("DELETE FROM EXPEDIENTES_ACTUACIONES");
        dm->ejecutar("DELETE FROM EXPEDIENTES");
        dm->ejecutar("DELETE FROM VOLUNTA");
        dm->ejecutar("DELETE FROM PRE_VOLUNTA");
        dm->ejecutar(QStringLiteral("DELETE FROM %1 WHERE CODIGO > 0").arg(d.tabla));
    }
    // -1 marks the Ninguna case, which has no row to locate and expects an empty list.
    int codigo = -1;
    switch (fila) {
    case Fila::Libre: codigo = m_semilla.libre[t]; break;
    case Fila::Referida: codigo = m_semilla.referido[t]; break;
    case Fila::Facturada: codigo = m_semilla.facturada; break;
    case Fila::Codigo1: codigo = 1; break;
    case Fila::Codigo2: codigo = 2; break;
    case Fila::Ninguna: break;
    }
    TfrmTablaAuxiliar* w = abrir(t);
    if (codigo >= 0) QVERIFY(w->qryDatos->localizar("CODIGO", codigo));
    else QVERIFY(w->qryDatos->vacia());
    // Row count before the delete, for the later check.
    const int antes = w->qryDatos->totalFilas();
    QStringList esperados;
    prueba::Respuestas r;
    // Answers are queued in the order the window asks: the question first, then Ok for the
    // message. For "en uso" that is Si then Ok, with PreguntaBorrar then Rechazo expected.
    if (respuesta) {
        r << respuesta;
        esperados << PreguntaBorrar;
    }
    if (!mensaje.isEmpty()) {
        r << mrOk;
        esperados << mensaje;
    }
    w->boton(RolBoton::Borrar)->trigger();
    QCOMPARE(r.textos(), esperados);
    // The delete question must be of the attention type.
    if (respuesta) QCOMPARE(r.mostrados().first().tipo, int(mtAtencion));
    if (!mensaje.isEmpty()) QCOMPARE(r.ultimo().tipo, tipo);
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
    // The count drops by one only for a deleted row.
    QCOMPARE(w->qryDatos->totalFilas(), eliminada ? antes - 1 : antes);
    if (codigo >= 0) {
        const int enBase = enOtra(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :C").arg(d.tabla), {{"C", codigo}}).toInt();
        QCOMPARE(enBase, eliminada ? 0 : 1);
        // A row that stays is where the user left it.
        if (!eliminada) QCOMPARE(w->qryDatos->valor("CODIGO").toInt(), codigo);
    }
}

// Runs the TestTablas slots through the project's own QTest main.
PLEITORA_QTEST_MAIN(TestTablas)
#include "tst_tablas.moc"
