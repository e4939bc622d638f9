// A data set opened standing on one row by its key (abrirEn, irAClave): the row at once, the
// list read behind it, and then the same list, order and position a locate reading down gives;
// edits made while the list is still being read; queries that cannot be read by their key.
#include "support/entorno.h"
#include "support/respuestas.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/modeloconsulta.h"
#include "core/ui/ventanas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

namespace {

// 600 clients ordered by a name that repeats (three clients a name), so that the order of ties
// is the database's and only the same cursor can tell where a row stands. The data set reads an
// order of plain column names only: with a comment in it, it cannot read the rows around a row
// from where the row stands, and reads the list behind the row (the database orders it alike).
const char* SqlLista = "SELECT * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE /* por nombre */";

QList<int> codigos(Consulta& q)
{
    QList<int> r;
    for (int i = 0; i < q.filasLeidas(); ++i) r << q.valorEn(i, "CODIGO").toInt();
    return r;
}

// Lets the program idle until the list behind the row is read (or a generous deadline passes).
bool esperarRelleno(Consulta& q)
{
    QDeadlineTimer limite(30000);
    while (q.rellenando() && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !q.rellenando();
}

} // namespace

class DataSetPorClave : public ::testing::Test {
protected:
    void SetUp() override
    {
        bd = std::make_unique<BaseDatosPrueba>();
        dm->ejecutar("CREATE TABLE LISTA (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(30), BAJA CHAR(1), NOTA VARCHAR(10))");
        dm->ejecutar("CREATE INDEX IX_LISTA_NOMBRE ON LISTA (NOMBRE)");
        fb::ejecutarDirecto(dm->datos, dm->transacion,
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 630) DO BEGIN "
                            "INSERT INTO LISTA VALUES (:I, 'NOMBRE ' || LPAD(MOD(:I * 7, 200), 3, '0'), "
                            "IIF(MOD(:I, 21) = 0, 'S', 'N'), NULL); I = I + 1; END END");
        // The whole list in its order, as the data set reads it from the start.
        Consulta q;
        q.setSql(SqlLista);
        q.abrir();
        q.leerTodo();
        todas = codigos(q);
    }

    void configurar(Consulta& q)
    {
        q.setSql(SqlLista);
        q.setEnCache(true);
        q.setTablaActualizacion("LISTA");
    }

    std::unique_ptr<BaseDatosPrueba> bd;
    QList<int> todas;
};

// First, middle and last row of the list: the row at once, alone; then the list down to it, in
// the order a reading from the start gives, standing on it; and the list goes on below it.
TEST_F(DataSetPorClave, SeAbreEnLaFilaYLaListaSeLeeDetras)
{
    ASSERT_EQ(todas.size(), 600);
    for (const int posicion : {0, 287, 599}) {
        SCOPED_TRACE(posicion);
        const int codigo = todas.at(posicion);
        Consulta q;
        configurar(q);
        ASSERT_TRUE(q.abrirEn({{"CODIGO", codigo}}));
        EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
        ModeloConsulta m(&q);
        if (posicion == 0) {
            // Near the start of the list: in its place at once.
            EXPECT_FALSE(q.rellenando());
        } else {
            EXPECT_TRUE(q.rellenando());
            EXPECT_EQ(q.filasLeidas(), 1);
            EXPECT_EQ(q.filaActual(), 0);
            // A view shows that row alone meanwhile: it does not make the data set read the rest.
            EXPECT_EQ(m.rowCount(), 1);
            EXPECT_FALSE(m.canFetchMore(QModelIndex()));
        }

        ASSERT_TRUE(esperarRelleno(q));
        EXPECT_EQ(q.filaActual(), posicion);
        EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
        EXPECT_EQ(codigos(q), todas.mid(0, q.filasLeidas()));
        EXPECT_EQ(m.rowCount(), q.filasLeidas());
        if (posicion < 599) {
            EXPECT_TRUE(m.canFetchMore(QModelIndex()));
        }
        q.leerTodo();
        EXPECT_EQ(codigos(q), todas);
        EXPECT_EQ(q.filaActual(), posicion);
    }
}

// A move asked for before the list is read finishes the reading first, so it lands where it
// would in the list: the next and previous names, the first and last rows.
TEST_F(DataSetPorClave, MoverseAntesDeTerminarLeeLaListaPrimero)
{
    const int posicion = 400;
    struct Caso {
        const char* paso;
        std::function<void(Consulta&)> mover;
        int esperada;
    };
    const Caso casos[] = {
        {"siguiente", [](Consulta& q) { q.siguiente(); }, posicion + 1},
        {"anterior", [](Consulta& q) { q.anterior(); }, posicion - 1},
        {"primero", [](Consulta& q) { q.primero(); }, 0},
        {"ultimo", [](Consulta& q) { q.ultimo(); }, 599},
        {"irAFila", [](Consulta& q) { q.irAFila(10); }, 10},
        {"localizar otro", [this](Consulta& q) { q.localizar("CODIGO", todas.at(123)); }, 123},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.paso);
        Consulta q;
        configurar(q);
        ASSERT_TRUE(q.abrirEn({{"CODIGO", todas.at(posicion)}}));
        ASSERT_TRUE(q.rellenando());
        c.mover(q);
        EXPECT_FALSE(q.rellenando());
        EXPECT_EQ(q.valor("CODIGO").toInt(), todas.at(c.esperada));
        EXPECT_EQ(q.filaActual(), c.esperada);
        EXPECT_EQ(codigos(q), todas.mid(0, q.filasLeidas()));
    }
}

// The row can be edited while the list is read behind it: held in the cache or written at
// once, it keeps the user's values and comes once in the list, in its place.
TEST_F(DataSetPorClave, LaFilaEditadaMientrasSeLeeLaListaConservaLosCambios)
{
    const int posicion = 350;
    const int codigo = todas.at(posicion);
    for (const bool enCache : {true, false}) {
        SCOPED_TRACE(enCache);
        Consulta q;
        configurar(q);
        q.setEnCache(enCache);
        ASSERT_TRUE(q.abrirEn({{"CODIGO", codigo}}));
        const QString nombre = q.valor("NOMBRE").toString();
        q.editar();
        q.campo("NOTA").setTexto(enCache ? "X" : "Y");
        q.grabar();
        EXPECT_EQ(q.hayCambiosPendientes(), enCache);
        ASSERT_TRUE(esperarRelleno(q));
        EXPECT_EQ(q.filaActual(), posicion);
        EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
        EXPECT_EQ(q.valor("NOTA").toString(), enCache ? "X" : "Y");
        EXPECT_EQ(q.valor("NOMBRE").toString(), nombre);
        q.leerTodo();
        EXPECT_EQ(codigos(q).count(codigo), 1);
        EXPECT_EQ(q.filasLeidas(), 600);
        q.aplicarActualizaciones();
        EXPECT_EQ(dm->escalar("SELECT NOTA FROM LISTA WHERE CODIGO = :C", {{"C", codigo}}).toString(), enCache ? "X" : "Y");
    }
}

// A row saved while the list is read so that the query no longer holds it stays the current row,
// once, at the end of what was read.
TEST_F(DataSetPorClave, LaFilaQueSaleDeLaListaSigueSiendoLaActual)
{
    const int codigo = todas.at(300);
    Consulta q;
    configurar(q);
    q.setEnCache(false);
    ASSERT_TRUE(q.abrirEn({{"CODIGO", codigo}}));
    q.editar();
    q.campo("BAJA").setTexto("S");
    q.grabar();
    ASSERT_TRUE(esperarRelleno(q));
    EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
    EXPECT_EQ(q.valor("BAJA").toString(), "S");
    EXPECT_EQ(q.filasLeidas(), 600);
    EXPECT_EQ(q.filaActual(), 599);
    EXPECT_EQ(codigos(q).count(codigo), 1);
}

// A key the query does not hold (another row, or one its filter leaves out) opens on the first
// row; queries the database cannot read by their key are located by reading down, as before.
TEST_F(DataSetPorClave, SinFilaOSinLecturaPorClave)
{
    Consulta q;
    configurar(q);
    EXPECT_FALSE(q.abrirEn({{"CODIGO", 21}})); // BAJA = 'S'
    EXPECT_FALSE(q.rellenando());
    EXPECT_EQ(q.filaActual(), 0);
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.at(0));
    EXPECT_FALSE(q.abrirEn({{"CODIGO", 99999}}));
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.at(0));

    const struct {
        const char* sql;
        int posicion;
    } otras[] = {
        {"SELECT FIRST 500 * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE", 450},
        {"SELECT L.*, L2.* FROM LISTA L JOIN LISTA L2 ON L2.CODIGO = L.CODIGO WHERE L.BAJA = 'N' ORDER BY L.NOMBRE", 300},
        {"SELECT CODIGO, NOMBRE || '' FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE", 200},
    };
    for (const auto& o : otras) {
        SCOPED_TRACE(o.sql);
        Consulta r;
        r.setSql(o.sql);
        ASSERT_TRUE(r.abrirEn({{"CODIGO", todas.at(o.posicion)}}));
        EXPECT_FALSE(r.rellenando());
        EXPECT_EQ(r.filaActual(), o.posicion);
        EXPECT_EQ(r.valor("CODIGO").toInt(), todas.at(o.posicion));
    }
    Consulta primeras;
    primeras.setSql(otras[0].sql);
    EXPECT_FALSE(primeras.abrirEn({{"CODIGO", todas.at(550)}})); // beyond its FIRST 500
}

// Going to a key: a row already read is a plain move; one further down reopens standing on it;
// one another workstation added after the list was read whole is found too; a key the query
// does not hold leaves the data set where it was.
TEST_F(DataSetPorClave, IrAClave)
{
    Consulta q;
    configurar(q);
    q.abrir();
    ASSERT_TRUE(q.irAFila(150));
    const int leidas = q.filasLeidas();
    ASSERT_TRUE(q.irAClave({{"CODIGO", todas.at(20)}}));
    EXPECT_EQ(q.filaActual(), 20);
    EXPECT_FALSE(q.rellenando());
    EXPECT_EQ(q.filasLeidas(), leidas);

    ASSERT_TRUE(q.irAClave({{"CODIGO", todas.at(520)}}));
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.at(520));
    ASSERT_TRUE(esperarRelleno(q));
    EXPECT_EQ(q.filaActual(), 520);

    EXPECT_FALSE(q.irAClave({{"CODIGO", 99999}}));
    EXPECT_EQ(q.filaActual(), 520);

    q.leerTodo();
    auto otra = bd->segundaConexion();
    otra->ejecutar("INSERT INTO LISTA VALUES (7000, 'AAA PRIMERO', 'N', NULL)");
    ASSERT_TRUE(q.irAClave({{"CODIGO", 7000}}));
    ASSERT_TRUE(esperarRelleno(q));
    EXPECT_EQ(q.filaActual(), 0);
    EXPECT_EQ(q.valor("NOMBRE").toString(), "AAA PRIMERO");

    // Changes not applied yet stay: the list is read down to the row instead.
    q.editar();
    q.campo("NOTA").setTexto("Z");
    q.grabar();
    ASSERT_TRUE(q.irAClave({{"CODIGO", todas.at(599)}}));
    EXPECT_FALSE(q.rellenando());
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.at(599));
    EXPECT_EQ(q.cambiosPendientes(), 1);
}

// A refresh far down the list (what every window does after a save, a delete or a change made in
// another window) stands on the same row by its key: that row at once, with another
// workstation's change in it, the list behind it read while the program idles, ending where a
// reading from the start would; a row deleted elsewhere leaves the list on its first row without
// reading it down. Near the top the list is read down to the row at once.
TEST_F(DataSetPorClave, RefrescarLejosSeQuedaEnLaFilaSinLeerLaListaHastaElla)
{
    auto otra = bd->segundaConexion();
    for (const int posicion : {3, 540}) {
        SCOPED_TRACE(posicion);
        const int codigo = todas.at(posicion);
        Consulta q;
        configurar(q);
        q.abrir();
        ASSERT_TRUE(q.irAFila(posicion));
        ASSERT_EQ(q.valor("CODIGO").toInt(), codigo);
        otra->ejecutar("UPDATE LISTA SET NOTA = :N WHERE CODIGO = :C", {{"N", QString("R%1").arg(posicion)}, {"C", codigo}});
        ASSERT_TRUE(q.refrescar());
        EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
        EXPECT_EQ(q.valor("NOTA").toString(), QString("R%1").arg(posicion));
        if (posicion < 256) {
            EXPECT_FALSE(q.rellenando());
        } else {
            EXPECT_TRUE(q.rellenando());
            EXPECT_LT(q.filasLeidas(), posicion);
        }
        ASSERT_TRUE(esperarRelleno(q));
        EXPECT_EQ(q.filaActual(), posicion);
        EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
        q.leerTodo();
        EXPECT_EQ(codigos(q), todas);
    }

    Consulta q;
    configurar(q);
    q.abrir();
    ASSERT_TRUE(q.irAFila(560));
    otra->ejecutar("DELETE FROM LISTA WHERE CODIGO = :C", {{"C", todas.at(560)}});
    EXPECT_FALSE(q.refrescar());
    EXPECT_EQ(q.filaActual(), 0);
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.first());
    EXPECT_FALSE(q.rellenando());
    EXPECT_LT(q.filasLeidas(), 560);
}

// A refresh far down made inside a unit of work (a window that reads its list again before its
// change is committed): the list behind the row, whose cursor ends with the unit, is read again
// once the unit has committed, at the same row, with the change in it.
TEST_F(DataSetPorClave, RefrescarDentroDeUnaUnidadTerminaTrasElla)
{
    prueba::Respuestas ningunMensaje;
    const int codigo = todas.at(500);
    Consulta q;
    configurar(q);
    q.abrir();
    ASSERT_TRUE(q.irAFila(500));
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE LISTA SET NOTA = 'EN UNIDAD' WHERE CODIGO = :C", {{"C", codigo}});
        ASSERT_TRUE(q.refrescar());
        EXPECT_EQ(q.valor("NOTA").toString(), "EN UNIDAD");
        u.confirmar();
    }
    ASSERT_TRUE(esperarRelleno(q));
    EXPECT_EQ(q.filaActual(), 500);
    EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
    EXPECT_EQ(q.valor("NOTA").toString(), "EN UNIDAD");
    q.leerTodo();
    EXPECT_EQ(codigos(q), todas);
}

// ---------------------------------------------------------------- the rows around the row

namespace {

// A list as a reading from its start gives it: each row's code and the values it is ordered by.
struct FilaLista {
    int codigo;
    QVariantList orden;
};
QList<FilaLista> filasDe(Consulta& q, const QStringList& orden, int desde = 0, int hasta = -1)
{
    QList<FilaLista> r;
    if (hasta < 0) hasta = q.filasLeidas();
    for (int i = desde; i < hasta; ++i) {
        QVariantList v;
        for (const QString& c : orden) v << q.valorEn(i, c);
        r.append({q.valorEn(i, "CODIGO").toInt(), v});
    }
    return r;
}
QList<QVariantList> soloOrden(const QList<FilaLista>& filas)
{
    QList<QVariantList> r;
    for (const FilaLista& f : filas) r << f.orden;
    return r;
}

// Where the rows held stand in the whole list: the start of the run of the whole list whose
// order values are those of the rows held, one by one (-1: none is). Rows alike in the order
// may come in another order; nothing else may.
int dondeEstan(const QList<FilaLista>& todas, const QList<FilaLista>& held)
{
    const QList<QVariantList> t = soloOrden(todas), h = soloOrden(held);
    for (int s = 0; s + h.size() <= t.size(); ++s)
        if (t.mid(s, h.size()) == h) return s;
    return -1;
}

// Where the row at that position of the whole list stands among the rows around it: after the
// rows ordered before it, and after those alike in the order with a lower key (the order of rows
// alike is the database's, not the same in every reading).
int posicionPorClave(const QList<FilaLista>& todas, int posicion)
{
    const FilaLista& f = todas.at(posicion);
    int primera = posicion;
    while (primera > 0 && todas.at(primera - 1).orden == f.orden) --primera;
    int r = primera;
    for (int i = primera; i < todas.size() && todas.at(i).orden == f.orden; ++i)
        if (todas.at(i).codigo < f.codigo) ++r;
    return r;
}

} // namespace

// Opened on a row by its key, a list whose order is plain columns holds that row with the rows
// around it, read at once from where it stands (up to a hundred each side), as a reading from
// the start orders them: ascending and descending, nulls first as the database sorts them, an
// alias of the table, a column number, names alike. Going up reads the rows before in their
// place; the list read whole is the list, each row once; "primero" reads from the top again.
TEST_F(DataSetPorClave, LasFilasDeAlrededorSeLeenDeUnaVez)
{
    // Notes: empty on one client in three, five values on the rest.
    dm->ejecutar("UPDATE LISTA SET NOTA = IIF(MOD(CODIGO, 3) = 0, NULL, 'N' || MOD(CODIGO, 5))");
    const struct Caso {
        const char* sql;
        QStringList orden;
    } casos[] = {
        {"SELECT * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE", {"NOMBRE"}},
        {"SELECT * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE DESC", {"NOMBRE"}},
        {"SELECT L.CODIGO, L.NOMBRE, L.NOTA FROM LISTA L WHERE L.BAJA = 'N' ORDER BY L.NOTA, L.NOMBRE DESC", {"NOTA", "NOMBRE"}},
        {"SELECT CODIGO, NOTA, NOMBRE FROM LISTA WHERE BAJA = 'N' ORDER BY 2 DESC, 3", {"NOTA", "NOMBRE"}},
        {"select * from LISTA where BAJA = 'N' order by CODIGO desc", {"CODIGO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        Consulta entera;
        entera.setSql(c.sql);
        entera.abrir();
        entera.leerTodo();
        const QList<FilaLista> todas = filasDe(entera, c.orden);
        ASSERT_EQ(todas.size(), 600);
        for (const int posicion : {0, 57, 300, 560, 599}) {
            SCOPED_TRACE(posicion);
            const int codigo = todas.at(posicion).codigo;
            Consulta q;
            q.setSql(c.sql);
            q.setCamposClave({"CODIGO"});
            ASSERT_TRUE(q.abrirEn({{"CODIGO", codigo}}));
            EXPECT_FALSE(q.rellenando());
            EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
            const int antes = q.filaActual();
            const int despues = q.filasLeidas() - antes - 1;
            const int p = posicionPorClave(todas, posicion);
            EXPECT_EQ(antes, std::min(p, 100));
            EXPECT_EQ(despues, std::min(599 - p, 100));
            EXPECT_EQ(q.hayFilasAntes(), p > 100);
            EXPECT_EQ(q.bof(), p == 0);
            const int s = dondeEstan(todas, filasDe(q, c.orden));
            ASSERT_GE(s, 0);
            EXPECT_EQ(todas.at(s + antes).orden, todas.at(posicion).orden);

            // Up past the first row held: the rows before come, the row stays current.
            for (int k = 0; k < 150 && !q.bof(); ++k) q.anterior();
            EXPECT_EQ(q.bof(), p <= 150);
            EXPECT_GE(dondeEstan(todas, filasDe(q, c.orden)), 0);
            // The whole list, each row once, in its order, standing where it was.
            const int fila = q.filaActual();
            const int actual = q.valor("CODIGO").toInt();
            q.completarRelleno();
            q.leerTodo();
            EXPECT_FALSE(q.hayFilasAntes());
            EXPECT_EQ(soloOrden(filasDe(q, c.orden)), soloOrden(todas));
            QSet<int> vistos;
            for (const FilaLista& f : filasDe(q, c.orden)) vistos.insert(f.codigo);
            EXPECT_EQ(vistos.size(), 600);
            EXPECT_EQ(q.valor("CODIGO").toInt(), actual);
            EXPECT_GE(q.filaActual(), fila);
        }
        // "Primero" from far down reads the list again from its top.
        Consulta q;
        q.setSql(c.sql);
        q.setCamposClave({"CODIGO"});
        ASSERT_TRUE(q.abrirEn({{"CODIGO", todas.at(450).codigo}}));
        q.primero();
        EXPECT_EQ(q.filaActual(), 0);
        EXPECT_TRUE(q.bof());
        EXPECT_EQ(q.valor("CODIGO").toInt(), todas.first().codigo);
        EXPECT_FALSE(q.hayFilasAntes());
        EXPECT_LT(q.filasLeidas(), 300);
        // "Ultimo" reads on to the end only, not the rows before.
        ASSERT_TRUE(q.abrirEn({{"CODIGO", todas.at(450).codigo}}));
        q.ultimo();
        EXPECT_EQ(q.valor("CODIGO").toInt(), todas.last().codigo);
        EXPECT_TRUE(q.hayFilasAntes());
        EXPECT_EQ(q.filasLeidas(), 600 - (posicionPorClave(todas, 450) - 100));
    }
}

// A refresh far down (after a save, a delete, a change elsewhere) holds the row and the rows
// around it, not the list down to it; counts and sums are the whole list's; a row deleted and
// not yet applied comes back in its place when the change is cancelled, even after the rows
// before were read; a change of another workstation is in the row.
TEST_F(DataSetPorClave, RefrescarLejosGuardaSoloLasFilasDeAlrededor)
{
    const char* sql = "SELECT * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE";
    Consulta q;
    q.setSql(sql);
    q.setEnCache(true);
    q.setTablaActualizacion("LISTA");
    q.abrir();
    ASSERT_TRUE(q.irAFila(540));
    const int codigo = q.valor("CODIGO").toInt();
    auto otra = bd->segundaConexion();
    otra->ejecutar("UPDATE LISTA SET NOTA = 'OTRO' WHERE CODIGO = :C", {{"C", codigo}});
    ASSERT_TRUE(q.refrescar());
    EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
    EXPECT_EQ(q.valor("NOTA").toString(), "OTRO");
    EXPECT_LE(q.filasLeidas(), 201);
    EXPECT_TRUE(q.hayFilasAntes());
    EXPECT_EQ(q.totalFilas(), 600);
    EXPECT_EQ(q.suma("CODIGO").toLongLong(), dm->escalar("SELECT SUM(CODIGO) FROM LISTA WHERE BAJA = 'N'").toLongLong());

    // Delete the row held before the current one, read the rows before, cancel.
    q.anterior();
    const int borrado = q.valor("CODIGO").toInt();
    q.siguiente();
    ASSERT_TRUE(q.irAFila(q.filaActual() - 1));
    q.borrar();
    EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
    EXPECT_EQ(q.totalFilas(), 599);
    EXPECT_GT(q.leerAntes(100), 0);
    q.cancelarActualizaciones();
    EXPECT_EQ(q.valorEn(q.filaActual() - 1, "CODIGO").toInt(), borrado);
    EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
    q.completarRelleno();
    q.leerTodo();
    EXPECT_EQ(q.filasLeidas(), 600);
}

// Read inside a unit of work, the rows around the row end with the unit's transaction: the
// data set is read again at its row once the unit has committed.
TEST_F(DataSetPorClave, LasFilasDeAlrededorLeidasEnUnaUnidad)
{
    prueba::Respuestas ningunMensaje;
    Consulta q;
    q.setSql("SELECT * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE");
    q.setTablaActualizacion("LISTA");
    q.abrir();
    ASSERT_TRUE(q.irAFila(500));
    const int codigo = q.valor("CODIGO").toInt();
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE LISTA SET NOTA = 'EN UNIDAD' WHERE CODIGO = :C", {{"C", codigo}});
        ASSERT_TRUE(q.refrescar());
        EXPECT_TRUE(q.hayFilasAntes());
        u.confirmar();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
    EXPECT_EQ(q.valor("NOTA").toString(), "EN UNIDAD");
    // Its cursors are those of the reader again: the rest of the list reads.
    q.completarRelleno();
    q.leerTodo();
    EXPECT_EQ(q.filasLeidas(), 600);
    EXPECT_EQ(q.valor("CODIGO").toInt(), codigo);
}

// Edge lists: two rows, the list a new case file joins (a derived order of two columns); the
// row is in its place among the rows around it.
TEST_F(DataSetPorClave, ListaCortaAbiertaEnSuUltimaFila)
{
    dm->ejecutar("CREATE TABLE EXP (CODIGO INTEGER NOT NULL PRIMARY KEY, ANO INTEGER, NUMERO INTEGER)");
    dm->ejecutar("INSERT INTO EXP VALUES (1, 2026, 1)");
    Consulta q;
    q.setSql("SELECT * FROM EXP ORDER BY ANO, NUMERO");
    q.abrir();
    dm->ejecutar("INSERT INTO EXP VALUES (2, 2026, 2)");
    EXPECT_TRUE(q.irAClave({{"CODIGO", 2}}));
    EXPECT_EQ(q.valor("CODIGO").toInt(), 2);
    EXPECT_EQ(q.filasLeidas(), 2);
    EXPECT_EQ(q.filaActual(), 1);
    EXPECT_FALSE(q.hayFilasAntes());
    EXPECT_FALSE(q.bof());
}

// "Ultimo" on a long list whose order is plain columns: its last rows read backwards from its
// end, not the list down to them; going up reads the rows before in their place; a data set
// holding changes reads down to the end instead, keeping them.
TEST_F(DataSetPorClave, UltimoDeUnaListaLargaSinLeerlaEntera)
{
    dm->ejecutar("CREATE TABLE LARGA (CODIGO INTEGER NOT NULL PRIMARY KEY, GRUPO INTEGER, NOTA VARCHAR(10))");
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                        "INSERT INTO LARGA VALUES (:I, MOD(:I, 7), NULL); I = I + 1; END END");
    const char* sql = "SELECT * FROM LARGA ORDER BY GRUPO, CODIGO";
    Consulta entera;
    entera.setSql(sql);
    entera.abrir();
    entera.leerTodo();
    const QList<FilaLista> todas = filasDe(entera, {"GRUPO", "CODIGO"});

    Consulta q;
    q.setSql(sql);
    q.setEnCache(true);
    q.setTablaActualizacion("LARGA");
    q.abrir();
    q.ultimo();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.last().codigo);
    EXPECT_EQ(q.filasLeidas(), 100);
    EXPECT_TRUE(q.hayFilasAntes());
    EXPECT_EQ(q.totalFilas(), 5000);
    for (int k = 0; k < 250; ++k) q.anterior();
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.at(4999 - 250).codigo);
    const QList<FilaLista> held = filasDe(q, {"GRUPO", "CODIGO"});
    EXPECT_EQ(soloOrden(held), soloOrden(todas.mid(5000 - held.size())));

    // With a change not applied yet, the list is read down to its end.
    q.primero();
    q.editar();
    q.campo("NOTA").setTexto("X");
    q.grabar();
    q.ultimo();
    EXPECT_EQ(q.filasLeidas(), 5000);
    EXPECT_EQ(q.valor("CODIGO").toInt(), todas.last().codigo);
    EXPECT_EQ(q.cambiosPendientes(), 1);
}

// Reading what is left of a list at once (a move, a locate or an export that needs it) shows the
// wait window when it takes more than 0.7 s, and not when it is quick: behind a row, and before
// the rows held around one.
TEST_F(DataSetPorClave, UnaLecturaLargaMuestraLaVentanaDeEspera)
{
    struct Espia : QObject {
        int vistas = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<TfrmProceso*>(o)) ++vistas;
            return false;
        }
    } espia;
    qApp->installEventFilter(&espia);
    // Each row costs a function that counts to a number, tied to the row so that the database
    // cannot work it out once for all; the list is read backwards from an index, so that each row
    // costs it as it is read, not all at once when the statement opens.
    dm->ejecutar("CREATE DESCENDING INDEX IX_LISTA_NOMBRE_D ON LISTA (NOMBRE)");
    dm->ejecutar("CREATE FUNCTION PESO (N INTEGER) RETURNS INTEGER AS DECLARE I INTEGER = 0; "
                 "BEGIN WHILE (I < N) DO I = I + 1; RETURN I; END");
    const char* lento = "SELECT L.*, PESO(60000 + 0 * L.CODIGO) AS PESO FROM LISTA L WHERE L.BAJA = 'N' ORDER BY L.NOMBRE";
    const struct {
        QString sql;
        bool lenta;
    } casos[] = {
        {QString::fromLatin1(lento) + " /* detras */", true},
        {QString::fromLatin1(lento), true},
        {QString::fromLatin1(SqlLista), false},
        {"SELECT * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql.toStdString());
        Consulta q;
        q.setSql(c.sql);
        q.setCamposClave({"CODIGO"});
        ASSERT_TRUE(q.abrirEn({{"CODIGO", todas.at(590)}}));
        ASSERT_TRUE(q.rellenando() || q.hayFilasAntes());
        espia.vistas = 0;
        QElapsedTimer reloj;
        reloj.start();
        q.completarRelleno();
        const qint64 ms = reloj.elapsed();
        EXPECT_FALSE(q.rellenando() || q.hayFilasAntes());
        EXPECT_EQ(q.valor("CODIGO").toInt(), todas.at(590));
        if (c.lenta) {
            ASSERT_GT(ms, 800) << "the list was read too fast to tell";
            EXPECT_EQ(espia.vistas, 1);
        } else if (ms < 650) {
            EXPECT_EQ(espia.vistas, 0);
        }
    }
    qApp->removeEventFilter(&espia);
}
