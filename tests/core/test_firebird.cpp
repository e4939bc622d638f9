// The database layer against a real Firebird database: one unit of work over both databases,
// named parameters, procedures and the kinds of refusal.
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/util/currency.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

// Each test gets a new BaseDatosPrueba and the tables PADRE and HIJO. HIJO.PADRE references
// PADRE(ID), so both inserts and deletes can be refused by the foreign key.
class Firebird : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept in a unique_ptr owned by the fixture so that tests can ask it for
        // segundaConexion(). It is built before the CREATE TABLE statements run through dm.
        bd = std::make_unique<BaseDatosPrueba>();
        // PADRE has one column of each kind the round trip checks: text, double, date, text blob,
        // binary blob and fixed-width CHAR(3).
        dm->ejecutar("CREATE TABLE PADRE (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), IMPORTE DOUBLE PRECISION, "
                     "FECHA DATE, NOTAS BLOB SUB_TYPE 1, FOTO BLOB SUB_TYPE 0, FIJO CHAR(3))");
        dm->ejecutar("CREATE TABLE HIJO (ID INTEGER NOT NULL PRIMARY KEY, PADRE INTEGER REFERENCES PADRE(ID))");
    }
    std::unique_ptr<BaseDatosPrueba> bd;
};

TEST(Parametros, SeTraducenFueraDeCadenasYComentarios)
{
    QStringList n;
    const QString r = fb::traducirParametros("select ':X' , \":Y\" from t where a=:A and b = :b_2 -- :C\n and c=:A /* :D */", &n);
    EXPECT_EQ(r, "select ':X' , \":Y\" from t where a=? and b = ? -- :C\n and c=? /* :D */");
    EXPECT_EQ(n, (QStringList{"A", "B_2", "A"}));
}

TEST_F(Firebird, TiposIdaYVuelta)
{
    // The bytes cycle through 0..250 (i % 251), so the binary blob holds zero bytes and every
    // other value from that range across 100000 bytes.
    QByteArray foto(100000, '\0');
    for (int i = 0; i < foto.size(); ++i) foto[i] = char(i % 251);
    const QDateTime fecha(QDate(2024, 3, 5), QTime(13, 14, 15));
    dm->ejecutar("INSERT INTO PADRE (ID, NOMBRE, IMPORTE, FECHA, NOTAS, FOTO, FIJO) VALUES (:ID, :N, :I, :F, :NOTAS, :FOTO, :FIJO)",
                 {{"ID", 1}, {"N", "O'Brien ü Muñoz"}, {"I", QVariant::fromValue(Currency::deTexto("1234.5678"))},
                  {"F", fecha}, {"NOTAS", QString("línea 1\nlínea 2")}, {"FOTO", foto}, {"FIJO", "AB"}});
    // The name is found through a parameter even though it contains an apostrophe and accented
    // letters, so the text reaches the database as stored.
    const QVariantMap f = dm->primeraFila("SELECT * FROM PADRE WHERE NOMBRE = :N", {{"N", "O'Brien ü Muñoz"}});
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f["ID"].toInt(), 1);
    EXPECT_DOUBLE_EQ(f["IMPORTE"].toDouble(), 1234.5678);
    EXPECT_EQ(f["FECHA"].toDateTime(), fecha);
    EXPECT_EQ(f["NOTAS"].toString(), "línea 1\nlínea 2");
    EXPECT_EQ(f["FOTO"].toByteArray(), foto);
    EXPECT_EQ(f["FIJO"].toString(), "AB "); // CHAR keeps its width, not the multi-byte padding
    // A null parameter and a null column.
    dm->ejecutar("INSERT INTO PADRE (ID, NOMBRE) VALUES (2, :N)", {{"N", QVariant()}});
    // An empty QVariant parameter is stored as SQL NULL and read back as a null value.
    EXPECT_TRUE(dm->primeraFila("SELECT NOMBRE FROM PADRE WHERE ID = 2")["NOMBRE"].isNull());
}

TEST_F(Firebird, UnaUnidadSobreLasDosBases)
{
    // One unit writes to both databases; a second attachment sees nothing until it commits,
    // then sees both.
    fb::ejecutarDirecto(dm->dbInformes, dm->transacion, "CREATE TABLE PRUEBA_INF (ID INTEGER)");
    // The second attachment sees only committed work, so it shows when each unit really commits.
    auto otra = bd->segundaConexion();
    {
        // Ambas makes the unit span both databases; the write to dbInformes uses the same
        // dm->transacion.
        UnidadTrabajo uow(UnidadTrabajo::Ambas);
        dm->ejecutar("INSERT INTO PADRE (ID) VALUES (10)");
        fb::ejecutar(dm->dbInformes, dm->transacion, "INSERT INTO PRUEBA_INF (ID) VALUES (20)");
        EXPECT_EQ(otra->escalar("SELECT COUNT(*) FROM PADRE").toInt(), 0);
        EXPECT_EQ(fb::escalar(otra->dbInformes, otra->transacion, "SELECT COUNT(*) FROM PRUEBA_INF").toInt(), 0);
        uow.confirmar();
    }
    // After the unit commits, dm's transaction is still active for the statements that follow.
    EXPECT_TRUE(dm->transacion.activa());
    EXPECT_EQ(otra->escalar("SELECT COUNT(*) FROM PADRE").toInt(), 1);
    EXPECT_EQ(fb::escalar(otra->dbInformes, otra->transacion, "SELECT COUNT(*) FROM PRUEBA_INF").toInt(), 1);
}

TEST_F(Firebird, UnidadDeTrabajoFallidaNoDejaNadaYConservaLoAnterior)
{
    dm->ejecutar("INSERT INTO PADRE (ID) VALUES (1)"); // earlier work of the same transaction
    // The unit lives inside the try, so the refused insert leaves it through the exception without
    // confirmar being reached.
    try {
        UnidadTrabajo uow;
        dm->ejecutar("INSERT INTO PADRE (ID) VALUES (2)");
        dm->ejecutar("INSERT INTO HIJO (ID, PADRE) VALUES (1, 2)");
        dm->ejecutar("INSERT INTO HIJO (ID, PADRE) VALUES (2, 99)"); // refused: no parent 99
        uow.confirmar();
        FAIL() << "the foreign key should have refused the insert";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esClaveForanea());
    }
    // Only row 1 remains. PADRE 2 and HIJO 1 went with the failed unit, while the insert made
    // before the unit was kept.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM PADRE").toInt(), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM HIJO").toInt(), 0);
    {
        UnidadTrabajo uow;
        dm->ejecutar("INSERT INTO PADRE (ID) VALUES (3)");
        uow.confirmar();
    }
    // A separate attachment counts only committed rows, so 2 shows that row 1 became durable
    // together with the unit that inserted 3.
    auto otra = bd->segundaConexion();
    EXPECT_EQ(otra->escalar("SELECT COUNT(*) FROM PADRE").toInt(), 2); // 1 and 3, both durable
}

TEST_F(Firebird, ClasesDeRechazo)
{
    dm->ejecutar("INSERT INTO PADRE (ID) VALUES (1)");
    dm->ejecutar("INSERT INTO HIJO (ID, PADRE) VALUES (1, 1)");
    // Delete refused by a foreign key.
    try {
        dm->ejecutar("DELETE FROM PADRE WHERE ID = 1");
        FAIL();
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esClaveForanea());
        EXPECT_FALSE(e.esDuplicado());
        EXPECT_FALSE(e.esBloqueo());
    }
    // Duplicate key.
    try {
        dm->ejecutar("INSERT INTO PADRE (ID) VALUES (1)");
        FAIL();
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esDuplicado());
        EXPECT_FALSE(e.esClaveForanea());
    }
    // Lock conflict between two attachments: the other holds the row in its unit.
    auto otra = bd->segundaConexion();
    // This is set before the conflicting update, while otra's unit is still open and holds row 1.
    dm->setEsperaBloqueo(1);
    // suya stays open until the end of the test, so row 1, updated by otra, is still held when dm
    // updates it.
    UnidadTrabajo suya(*otra);
    otra->ejecutar("UPDATE PADRE SET NOMBRE = 'A' WHERE ID = 1");
    try {
        dm->ejecutar("UPDATE PADRE SET NOMBRE = 'B' WHERE ID = 1");
        FAIL();
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esBloqueo());
        EXPECT_FALSE(e.esClaveForanea());
    }
}

TEST_F(Firebird, ProcedimientosConEntradasYSalidasPorNombre)
{
    dm->ejecutar("CREATE PROCEDURE SUMA (A INTEGER, B DOUBLE PRECISION, T VARCHAR(10)) RETURNS (TOTAL DOUBLE PRECISION, ETIQUETA VARCHAR(20)) AS "
                 "BEGIN TOTAL = A + B; ETIQUETA = T || '!'; END");
    // Inputs are matched by name whatever their order or case ("t" fills T). Outputs are read by
    // name case-insensitively, and primero() is TOTAL: 2 + 2.5 = 4.5.
    const auto r = dm->procedimiento("SUMA", {{"t", "hola"}, {"B", 2.5}, {"A", 2}});
    EXPECT_DOUBLE_EQ(r.valor("TOTAL").toDouble(), 4.5);
    EXPECT_EQ(r.valor("etiqueta").toString(), "hola!");
    EXPECT_DOUBLE_EQ(r.primero().toDouble(), 4.5);
    // NUEVO_USUARIO inserts the row itself and returns its key.
    const int c = dm->nuevoCodigo("NUEVO_USUARIO");
    EXPECT_GT(c, 0);
    EXPECT_EQ(dm->escalar("SELECT OCULTARTABLAS FROM USUARIOS WHERE CODIGO = :C", {{"C", c}}).toString(), "N");
}

TEST_F(Firebird, ParametrosSobrevivenAlCambioDeTexto)
{
    dm->ejecutar("INSERT INTO PADRE (ID, NOMBRE) VALUES (1, 'X')");
    dm->ejecutar("INSERT INTO PADRE (ID, NOMBRE) VALUES (2, 'Y')");
    // The parameter is set under the first text and the text is replaced afterwards. N keeps "Y",
    // so the query returns ID 2 and not 1.
    fb::Sentencia s(dm->datos, dm->transacion, "SELECT ID FROM PADRE WHERE NOMBRE = :N");
    s.setParam("N", "Y");
    s.setSql("SELECT ID FROM PADRE WHERE NOMBRE = :N ORDER BY ID");
    s.ejecutar();
    ASSERT_TRUE(s.siguiente());
    EXPECT_EQ(s.valor(0).toInt(), 2);
}

TEST(Conexion, NombresRemotosYLocales)
{
    struct Caso { const char* nombre; bool remota; };
    const Caso casos[] = {
        {"/srv/despacho/DATOS/DatxSP77.IB", false},
        {"C:\\DESPACHO\\DATOS\\DatxSP77.IB", false},
        {"LOCALHOST:/srv/despacho/DATOS/DatxSP77.IB", true},
        {"localhost/3051:/srv/x.fdb", true},
        {"SERVIDOR:D:\\DESPACHO\\DATOS\\DatxSP77.IB", true},
        {"\\\\SERVIDOR\\D:\\DESPACHO", true},
        {"inet://servidor/x.fdb", true},
        {"relativo/carpeta:x", true}, // host "relativo/carpeta" as Firebird reads it
    };
    for (const Caso& c : casos) EXPECT_EQ(fb::BaseDatos::esRemota(c.nombre), c.remota) << c.nombre;
}
