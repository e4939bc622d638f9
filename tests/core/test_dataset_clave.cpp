// A data set opened standing on one row by its key (abrirEn, irAClave): the row at once, the
// list read behind it, and then the same list, order and position a locate reading down gives;
// edits made while the list is still being read; queries that cannot be read by their key.
#include "support/entorno.h"
#include "support/respuestas.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/modeloconsulta.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

namespace {

// 600 clients ordered by a name that repeats (three clients a name), so that the order of ties
// is the database's and only the same cursor can tell where a row stands.
const char* SqlLista = "SELECT * FROM LISTA WHERE BAJA = 'N' ORDER BY NOMBRE";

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
