// The data set against a real database: cached updates applied all-or-nothing and cancelled,
// refusals under each keep/drop choice, master-detail, reopening at the row, parameters, events,
// rows read as needed, locate, typed fields and the re-query helpers.
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/ui/mensajes.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

namespace {

// The order by CODIGO makes the row index follow the key after SetUp, with row 0 holding code 1
// and row 4 holding code 5. The irAFila calls below rely on this.
const char* SqlPadres = "SELECT * FROM PADRES ORDER BY CODIGO";

// Every row of PADRES as "CODIGO:NOMBRE", in key order, as a transaction sees them.
QStringList padresEn(Tdm& m)
{
    QStringList r;
    // A plain statement reads what the transaction holds, not what a data set holds. Changes still
    // pending in a Consulta's cache therefore do not show here, and tests compare this with
    // filasDe to tell applied changes from pending ones.
    fb::Sentencia s(m.datos, m.transacion, "SELECT CODIGO, NOMBRE FROM PADRES ORDER BY CODIGO");
    s.ejecutar();
    while (s.siguiente()) r << QStringLiteral("%1:%2").arg(s.valor(0).toInt()).arg(s.valor(1).toString());
    return r;
}

// The rows of a data set as "CODIGO:NOMBRE", reading them all.
QStringList filasDe(Consulta& q)
{
    // filasLeidas counts only the rows already fetched, and opening fetches a single row (see the
    // lazy-read test). Without leerTodo the loop would stop at whatever navigation happened to
    // read.
    q.leerTodo();
    QStringList r;
    for (int i = 0; i < q.filasLeidas(); ++i)
        r << QStringLiteral("%1:%2").arg(q.valorEn(i, "CODIGO").toInt()).arg(q.valorEn(i, "NOMBRE").toString());
    return r;
}

} // namespace

class DataSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh test database for each test, so every test starts from the same five parents and
        // three children created below.
        bd = std::make_unique<BaseDatosPrueba>();
        // The columns cover each typed accessor checked in CamposConTipo: text with a length,
        // double, date, one-character flag, text blob and binary blob.
        dm->ejecutar("CREATE TABLE PADRES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20), IMPORTE DOUBLE PRECISION, "
                     "FECHA DATE, ACTIVO CHAR(1), NOTAS BLOB SUB_TYPE 1, FOTO BLOB SUB_TYPE 0)");
        dm->ejecutar("CREATE TABLE HIJOS (CODIGO INTEGER NOT NULL PRIMARY KEY, CODPADRE INTEGER REFERENCES PADRES(CODIGO), "
                     "DESCRIPCION VARCHAR(40))");
        // Codes 1 to 5 with IMPORTE = i * 10.5. Code 2 holds 21.0 and code 5 holds 52.5, the
        // values later asserted and located.
        for (int i = 1; i <= 5; ++i)
            dm->ejecutar("INSERT INTO PADRES (CODIGO, NOMBRE, IMPORTE) VALUES (:C, :N, :I)",
                         {{"C", i}, {"N", QStringLiteral("Padre %1").arg(i)}, {"I", i * 10.5}});
        // Children point at parents 1 and 3 only. Deleting parent 1 is refused by the foreign key,
        // while parent 2 shows an empty detail.
        dm->ejecutar("INSERT INTO HIJOS VALUES (1, 1, 'uno del 1')");
        dm->ejecutar("INSERT INTO HIJOS VALUES (2, 1, 'dos del 1')");
        dm->ejecutar("INSERT INTO HIJOS VALUES (3, 3, 'uno del 3')");
        // Each message is recorded instead of shown and answered with mrOk. Tests then assert on
        // mostrados rather than on a window.
        mensajes::setRespondedor([this](const mensajes::Mostrado& m) {
            mostrados.append(m);
            return int(mrOk);
        });
    }
    // Cleared because the responder captures this and must not outlive the fixture.
    void TearDown() override { mensajes::setRespondedor(nullptr); }

    // PADRES with cached updates, through generated or explicit statements.
    void configurar(Consulta& q, bool generadas)
    {
        q.setSql(SqlPadres);
        // With the cache on, grabar and borrar only queue changes until aplicarActualizaciones.
        q.setEnCache(true);
        // true lets the data set build its statements from the table name. false supplies them by
        // hand, so both paths run the same tests.
        if (generadas) {
            q.setTablaActualizacion("PADRES");
        } else {
            // The UPDATE also sets CODIGO and finds the row by OLD_CODIGO, so a changed key is
            // written. The fourth, empty entry is the refresh statement's place, the one
            // LaSentenciaDeRefrescoReleeLaFila fills alone.
            q.setActualizacion({"INSERT INTO PADRES (CODIGO, NOMBRE, IMPORTE) VALUES (:CODIGO, :NOMBRE, :IMPORTE)",
                                "UPDATE PADRES SET CODIGO = :CODIGO, NOMBRE = :NOMBRE, IMPORTE = :IMPORTE WHERE CODIGO = :OLD_CODIGO",
                                "DELETE FROM PADRES WHERE CODIGO = :OLD_CODIGO", ""});
        }
        q.abrir();
    }

    std::unique_ptr<BaseDatosPrueba> bd;
    QList<mensajes::Mostrado> mostrados;
};

// Each TEST_P below runs twice: once with generated statements and once with explicit ones.
class CacheGeneradaOExplicita : public DataSet, public ::testing::WithParamInterface<bool> {};

TEST_P(CacheGeneradaOExplicita, InsertarModificarYBorrarSeAplicanDeUnaVez)
{
    Consulta q(nullptr, "qryDatos");
    configurar(q, GetParam());
    ASSERT_TRUE(q.localizar("CODIGO", 2));
    q.editar();
    q.campo("NOMBRE").setTexto("Cambiado");
    q.grabar();
    ASSERT_TRUE(q.localizar("CODIGO", 4));
    q.borrar();
    q.anadir();
    q.campo("CODIGO").setEntero(9);
    q.campo("NOMBRE").setTexto("Nuevo");
    q.grabar();
    // One edit, one delete and one insert count as three pending changes, one per row touched.
    EXPECT_EQ(q.cambiosPendientes(), 3);
    // Nothing has reached the database yet, not even for this transaction.
    EXPECT_EQ(padresEn(*dm), (QStringList{"1:Padre 1", "2:Padre 2", "3:Padre 3", "4:Padre 4", "5:Padre 5"}));

    q.aplicarActualizaciones();
    EXPECT_FALSE(q.hayCambiosPendientes());
    // Code 4 is gone, and 9 is listed last because both readers order by CODIGO.
    const QStringList esperado{"1:Padre 1", "2:Cambiado", "3:Padre 3", "5:Padre 5", "9:Nuevo"};
    EXPECT_EQ(padresEn(*dm), esperado);
    EXPECT_EQ(filasDe(q), esperado);
    // The untouched columns of the modified row keep their values.
    EXPECT_DOUBLE_EQ(dm->escalar("SELECT IMPORTE FROM PADRES WHERE CODIGO = 2").toDouble(), 21.0);
    // A second connection sees the same rows, which it could only do once the changes were
    // committed.
    EXPECT_EQ(padresEn(*bd->segundaConexion()), esperado);
}

TEST_P(CacheGeneradaOExplicita, CancelarDevuelveLasFilasOriginales)
{
    Consulta q;
    configurar(q, GetParam());
    const QStringList antes = filasDe(q);
    // Row 1 holds code 2, given the key order of SqlPadres.
    q.irAFila(1);
    q.editar();
    q.campo("NOMBRE").setTexto("Cambiado");
    q.grabar();
    q.irAFila(3);
    q.borrar(); // Padre 4
    q.irAFila(0);
    q.borrar(); // Padre 1
    // insertar places the new row at the current position, which is why "7:" comes first below,
    // unlike anadir, which appends.
    q.insertar();
    q.campo("CODIGO").setEntero(7);
    q.grabar();
    q.irAFila(2);
    q.editar(); // an edit still open is dropped too
    q.campo("NOMBRE").setTexto("A medias");
    // The deleted rows are hidden, the inserted row sits where it was inserted, and the edit still
    // open already shows its value.
    ASSERT_EQ(filasDe(q), (QStringList{"7:", "2:Cambiado", "3:A medias", "5:Padre 5"}));

    // Cancelling drops the queued changes and the open edit alike, and leaves the data set
    // browsing.
    q.cancelarActualizaciones();
    EXPECT_EQ(q.estado(), Consulta::Estado::Navegando);
    EXPECT_FALSE(q.hayCambiosPendientes());
    EXPECT_EQ(filasDe(q), antes); // deleted rows back in their places
    // With the queue empty, applying writes nothing, and the database still matches the original
    // rows.
    q.aplicarActualizaciones();   // nothing left to write
    EXPECT_EQ(padresEn(*dm), antes);
}

INSTANTIATE_TEST_SUITE_P(Sentencias, CacheGeneradaOExplicita, ::testing::Values(true, false),
                         [](const auto& i) { return std::string(i.param ? "Generadas" : "Explicitas"); });

// A delete refused by a foreign key, with another change pending before it: nothing is
// written, the error says why, and the data set holds what the caller chose to keep.
struct CasoRechazo {
    const char* nombre;
    Consulta::AlFallar alFallar;
    // The rows the data set shows once the failure has been handled under this case's choice.
    QStringList filasTrasFallo;
    // How many changes remain queued after that handling.
    int pendientesTrasFallo;
};

class RechazoDeBorrado : public DataSet, public ::testing::WithParamInterface<CasoRechazo> {};

TEST_P(RechazoDeBorrado, DejaLaConsultaCoherente)
{
    const CasoRechazo& c = GetParam();
    Consulta q;
    configurar(q, true);
    // Code 2 is edited first, so the refused delete has an earlier change in the same batch.
    q.irAFila(1);
    q.editar();
    q.campo("NOMBRE").setTexto("Cambiado");
    q.grabar();
    // Code 1 has two children in HIJOS, so deleting it breaks the foreign key.
    ASSERT_TRUE(q.localizar("CODIGO", 1)); // has children in HIJOS
    q.borrar();
    try {
        q.aplicarActualizaciones(c.alFallar);
        FAIL() << "the foreign key should refuse the delete";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esClaveForanea());
    }
    // cambioFallido reports the kind of change the database refused.
    EXPECT_EQ(q.cambioFallido(), Consulta::Cambio::Borrada);
    // The earlier edit is not written either: the batch goes in whole or not at all.
    EXPECT_EQ(padresEn(*dm), (QStringList{"1:Padre 1", "2:Padre 2", "3:Padre 3", "4:Padre 4", "5:Padre 5"}));
    EXPECT_EQ(filasDe(q), c.filasTrasFallo);
    EXPECT_EQ(q.cambiosPendientes(), c.pendientesTrasFallo);
    // A current row remains even when the refused row stays hidden.
    EXPECT_GE(q.filaActual(), 0);
    EXPECT_EQ(q.estado(), Consulta::Estado::Navegando);

    // What is still pending can be applied once the refused change is gone.
    if (c.alFallar == Consulta::AlFallar::Conservar) {
        // Under Conservar the refused delete is still queued, so applying again meets the same
        // refusal.
        EXPECT_THROW(q.aplicarActualizaciones(), fb::ErrorBD); // retried, refused again
        q.cancelarActualizaciones();
    } else {
        q.aplicarActualizaciones();
    }
    // Whatever path was taken, the database and the data set end up showing the same rows.
    EXPECT_EQ(padresEn(*dm), filasDe(q));
}

INSTANTIATE_TEST_SUITE_P(
    Opciones, RechazoDeBorrado,
    ::testing::Values(
        // The modal window's choice: the refused delete stays pending (and the row hidden).
        CasoRechazo{"Conservar", Consulta::AlFallar::Conservar, {"2:Cambiado", "3:Padre 3", "4:Padre 4", "5:Padre 5"}, 2},
        CasoRechazo{"DescartarFallido", Consulta::AlFallar::DescartarFallido,
                    {"1:Padre 1", "2:Cambiado", "3:Padre 3", "4:Padre 4", "5:Padre 5"}, 1},
        // The record window's choice: every pending change is dropped.
        CasoRechazo{"DescartarTodo", Consulta::AlFallar::DescartarTodo,
                    {"1:Padre 1", "2:Padre 2", "3:Padre 3", "4:Padre 4", "5:Padre 5"}, 0}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(DataSet, UnaAplicacionQueFallaAMitadNoDejaNada)
{
    Consulta q;
    configurar(q, true);
    q.anadir();
    q.campo("CODIGO").setEntero(20);
    q.campo("NOMBRE").setTexto("Bueno");
    q.grabar();
    q.anadir();
    // Code 3 already exists, so the second insert fails after the first has run in the same batch.
    q.campo("CODIGO").setEntero(3); // duplicate key: refused after the first insert ran
    q.grabar();
    try {
        q.aplicarActualizaciones();
        FAIL();
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esDuplicado());
    }
    // The first insert, code 20, was undone with the failed batch.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM PADRES WHERE CODIGO = 20").toInt(), 0);
    // Both inserts stay queued, ready to be corrected and applied again.
    EXPECT_EQ(q.cambiosPendientes(), 2);
    // Correcting the bad row lets the whole batch through.
    q.ultimo();
    ASSERT_EQ(q.valor("CODIGO").toInt(), 3);
    // The row is still marked as inserted, so editing it changes the pending INSERT, not an
    // UPDATE.
    ASSERT_EQ(q.cambioDeFila(q.filaActual()), Consulta::Cambio::Insertada);
    q.editar();
    q.campo("CODIGO").setEntero(21);
    q.grabar();
    q.aplicarActualizaciones();
    // Both codes arrive once the duplicate is corrected.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM PADRES WHERE CODIGO IN (20, 21)").toInt(), 2);
}

TEST_F(DataSet, SinCacheGrabaYBorraAlMomento)
{
    Consulta q;
    q.setSql(SqlPadres);
    q.setTablaActualizacion("PADRES");
    // Opening leaves row 0 (code 1) current, which is the row edited next.
    q.abrir();
    q.editar();
    q.campo("NOMBRE").setTexto("Directo");
    q.grabar();
    // Without the cache, grabar writes at once.
    EXPECT_EQ(dm->escalar("SELECT NOMBRE FROM PADRES WHERE CODIGO = 1").toString(), "Directo");
    // A refused delete leaves the row where it was.
    EXPECT_THROW(q.borrar(), fb::ErrorBD);
    EXPECT_EQ(q.valor("CODIGO").toInt(), 1);
    EXPECT_EQ(q.totalFilas(), 5);
    // A refused post keeps the row in edit with what was typed.
    q.irAFila(1);
    q.editar();
    q.campo("CODIGO").setEntero(3);
    EXPECT_THROW(q.grabar(), fb::ErrorBD);
    EXPECT_EQ(q.estado(), Consulta::Estado::Editando);
    EXPECT_EQ(q.valor("CODIGO").toInt(), 3);
    // cancelar restores the row's original code, 2.
    q.cancelar();
    EXPECT_EQ(q.valor("CODIGO").toInt(), 2);
    // Code 2 has no children, so the delete succeeds and the next row, code 3, becomes current.
    q.borrar();
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM PADRES").toInt(), 4);
    EXPECT_EQ(q.valor("CODIGO").toInt(), 3);
}

TEST_F(DataSet, ElDetalleSigueALaMaestra)
{
    Consulta padres;
    padres.setSql(SqlPadres);
    Consulta hijos;
    hijos.setSql("SELECT * FROM HIJOS WHERE CODPADRE = :CODIGO ORDER BY CODIGO");
    // The detail's :CODIGO parameter takes its value from the master's field of the same name.
    hijos.setMaestra(&padres);
    padres.abrir();
    // The master is opened first, so the detail reads the children of code 1.
    hijos.abrir();
    auto descripciones = [&] {
        QStringList r;
        hijos.leerTodo();
        for (int i = 0; i < hijos.filasLeidas(); ++i) r << hijos.valorEn(i, "DESCRIPCION").toString();
        return r;
    };
    EXPECT_EQ(descripciones(), (QStringList{"uno del 1", "dos del 1"}));
    // Code 2 has no children, so the detail is empty but open.
    padres.siguiente();
    EXPECT_TRUE(hijos.vacia());
    padres.siguiente();
    EXPECT_EQ(descripciones(), (QStringList{"uno del 3"}));
    // A new master row (key given by its new-row handler) has no details yet.
    padres.setEnCache(true);
    // The handler sets the new master row's key to 50, which has no children. The detail follows
    // that value and stays open and empty.
    padres.alNuevoRegistro.conectar([](Consulta& q) { q.campo("CODIGO").setEntero(50); });
    padres.insertar();
    EXPECT_TRUE(hijos.activa());
    EXPECT_TRUE(hijos.vacia());
    // Cancelling returns the master to code 3, and the detail reads its child again.
    padres.cancelar();
    EXPECT_EQ(descripciones(), (QStringList{"uno del 3"}));

    // A parameter named other than the master's field.
    Consulta otros;
    otros.setSql("SELECT * FROM HIJOS WHERE CODPADRE = :PADRE");
    // The mapping feeds parameter PADRE from master field CODIGO. The master is still on code 3.
    otros.setMaestra(&padres, {{"PADRE", "CODIGO"}});
    otros.abrir();
    EXPECT_EQ(otros.valor("DESCRIPCION").toString(), "uno del 3");
}

TEST_F(DataSet, ReabrirVuelveALaMismaFilaPorSuClave)
{
    Consulta q(nullptr, "qryDatos");
    // Ordering by name lets a row named 'Aaa' sort before every other, shifting each position by
    // one.
    q.setSql("SELECT * FROM PADRES ORDER BY NOMBRE");
    q.abrir();
    // Code 4 starts at row 3.
    ASSERT_TRUE(q.localizar("CODIGO", 4));
    // Another workstation adds a row that sorts before it.
    auto otra = bd->segundaConexion();
    otra->ejecutar("INSERT INTO PADRES (CODIGO, NOMBRE) VALUES (6, 'Aaa')");
    // The refresh finds code 4 again by its key, now at row 4 because code 6 sorts first.
    EXPECT_TRUE(RefrescarQuery(&q));
    EXPECT_EQ(q.valor("CODIGO").toInt(), 4);
    EXPECT_EQ(q.filaActual(), 4);
    EXPECT_TRUE(mostrados.isEmpty());

    // The row is gone: no message, the first row is current.
    otra->ejecutar("DELETE FROM PADRES WHERE CODIGO = 4");
    // With the key gone, the refresh returns false and quietly falls back to the first row, code
    // 6.
    EXPECT_FALSE(RefrescarQuery(&q));
    EXPECT_EQ(q.valor("CODIGO").toInt(), 6);
    EXPECT_TRUE(mostrados.isEmpty());

    // A row being edited is not thrown away by another window's refresh.
    q.editar();
    q.campo("NOMBRE").setTexto("Escribiendo");
    // A data set in edit is left in edit with its typed value, and the refresh reports false.
    EXPECT_FALSE(RefrescarQuery(&q));
    EXPECT_EQ(q.estado(), Consulta::Estado::Editando);
    EXPECT_EQ(q.valor("NOMBRE").toString(), "Escribiendo");
    q.cancelar();

    // Any other failure is shown, not swallowed.
    q.setSql("SELECT * FROM TABLA_QUE_NO_EXISTE");
    EXPECT_FALSE(RefrescarQuery(&q));
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(mostrados.at(0).tipo, int(mtError));
    EXPECT_TRUE(mostrados.at(0).texto.contains("TABLA_QUE_NO_EXISTE"));
}

TEST_F(DataSet, RefrescarYLocalizarIgnoraMayusculas)
{
    Consulta q;
    q.setSql(SqlPadres);
    q.abrir();
    q.irAFila(3);
    auto otra = bd->segundaConexion();
    // Both key and name change, so the key no longer finds the row. RefrescarYLocalizar then looks
    // for the saved NOMBRE, comparing without case.
    otra->ejecutar("UPDATE PADRES SET NOMBRE = 'PADRE 4', CODIGO = 44 WHERE CODIGO = 4");
    EXPECT_TRUE(RefrescarYLocalizar(&q, "NOMBRE")); // 'Padre 4' finds 'PADRE 4'
    EXPECT_EQ(q.valor("CODIGO").toInt(), 44);
}

TEST_F(DataSet, LosParametrosSobrevivenAlCambioDeSql)
{
    Consulta q;
    q.setSql("SELECT * FROM PADRES WHERE CODIGO >= :DESDE ORDER BY CODIGO");
    // Set in lower case yet matched against :DESDE, so parameter names are compared ignoring case.
    q.setParametro("desde", 4);
    q.abrir();
    EXPECT_EQ(filasDe(q), (QStringList{"4:Padre 4", "5:Padre 5"}));
    q.cerrar();
    q.setSql("SELECT * FROM PADRES WHERE CODIGO >= :DESDE AND NOMBRE LIKE :NOMBRE ORDER BY CODIGO DESC");
    // DESDE keeps its value across setSql, and only NOMBRE needs setting.
    q.setParametro("NOMBRE", "Padre%");
    q.abrir();
    EXPECT_EQ(filasDe(q), (QStringList{"5:Padre 5", "4:Padre 4"}));
    // Parameter names come back in upper case, in the order they appear in the SQL.
    EXPECT_EQ(q.parametros(), (QStringList{"DESDE", "NOMBRE"}));
}

// Each operation and the events it fires, in order.
struct CasoEventos {
    const char* nombre;
    std::function<void(Consulta&)> operacion;
    QStringList esperados;
};

class Eventos : public DataSet, public ::testing::WithParamInterface<CasoEventos> {};

TEST_P(Eventos, SeDisparanEnOrden)
{
    Consulta q;
    q.setSql(SqlPadres);
    q.setEnCache(true);
    q.setTablaActualizacion("PADRES");
    QStringList log;
    // The logger appends a fixed label on each firing. Each label is a string literal, so the
    // captured pointer stays valid.
    auto anotar = [&](Evento<Consulta&>& e, const char* n) { e.conectar([&log, n](Consulta&) { log << n; }); };
    anotar(q.antesDeAbrir, "antesDeAbrir");
    anotar(q.despuesDeAbrir, "despuesDeAbrir");
    anotar(q.antesDeCerrar, "antesDeCerrar");
    anotar(q.despuesDeCerrar, "despuesDeCerrar");
    anotar(q.antesDeEditar, "antesDeEditar");
    anotar(q.despuesDeEditar, "despuesDeEditar");
    anotar(q.antesDeInsertar, "antesDeInsertar");
    anotar(q.despuesDeInsertar, "despuesDeInsertar");
    anotar(q.alNuevoRegistro, "alNuevoRegistro");
    anotar(q.antesDeGrabar, "antesDeGrabar");
    anotar(q.despuesDeGrabar, "despuesDeGrabar");
    anotar(q.antesDeCancelar, "antesDeCancelar");
    anotar(q.despuesDeCancelar, "despuesDeCancelar");
    anotar(q.antesDeBorrar, "antesDeBorrar");
    anotar(q.despuesDeBorrar, "despuesDeBorrar");
    anotar(q.antesDeDesplazar, "antesDeDesplazar");
    anotar(q.despuesDeDesplazar, "despuesDeDesplazar");
    // State changes are logged as the enum's integer values, interleaved with the events.
    QObject::connect(&q, &Consulta::estadoCambiado, [&log](Consulta::Estado e) {
        log << QStringLiteral("estado:%1").arg(int(e));
    });
    q.abrir();
    // Only the operation's own events are compared, not those fired while opening.
    log.clear();
    GetParam().operacion(q);
    EXPECT_EQ(log, GetParam().esperados);
}

INSTANTIATE_TEST_SUITE_P(
    Operaciones, Eventos,
    ::testing::Values(
        CasoEventos{"Abrir", [](Consulta& q) { q.reabrir(); },
                    {"antesDeCerrar", "estado:0", "despuesDeCerrar", "antesDeAbrir", "estado:1", "despuesDeAbrir", "despuesDeDesplazar"}},
        CasoEventos{"Siguiente", [](Consulta& q) { q.siguiente(); }, {"antesDeDesplazar", "despuesDeDesplazar"}},
        CasoEventos{"EditarYGrabar",
                    [](Consulta& q) {
                        q.editar();
                        q.campo("NOMBRE").setTexto("X");
                        q.grabar();
                    },
                    {"antesDeEditar", "estado:2", "despuesDeEditar", "antesDeGrabar", "estado:1", "despuesDeGrabar"}},
        // Moving away from a changed row posts it before the move.
        CasoEventos{"MoverDesdeUnaEdicion",
                    [](Consulta& q) {
                        q.editar();
                        q.campo("NOMBRE").setTexto("X");
                        // The changed row is posted before the move, as the expected log shows:
                        // the save events come before the move events.
                        q.siguiente();
                    },
                    {"antesDeEditar", "estado:2", "despuesDeEditar", "antesDeGrabar", "estado:1", "despuesDeGrabar",
                     "antesDeDesplazar", "despuesDeDesplazar"}},
        CasoEventos{"InsertarYCancelar",
                    [](Consulta& q) {
                        q.insertar();
                        q.cancelar();
                    },
                    {"antesDeInsertar", "antesDeDesplazar", "estado:3", "alNuevoRegistro", "despuesDeInsertar",
                     "despuesDeDesplazar", "antesDeCancelar", "estado:1", "despuesDeCancelar"}},
        // A new row left without a change of the user's is dropped, not posted.
        CasoEventos{"InsertarSinCambiosYMover",
                    [](Consulta& q) {
                        // The row has no user change, so leaving it cancels the insert instead of
                        // posting an empty row.
                        q.insertar();
                        q.siguiente();
                    },
                    {"antesDeInsertar", "antesDeDesplazar", "estado:3", "alNuevoRegistro", "despuesDeInsertar",
                     "despuesDeDesplazar", "antesDeCancelar", "estado:1", "despuesDeCancelar", "antesDeDesplazar",
                     "despuesDeDesplazar"}},
        CasoEventos{"Borrar", [](Consulta& q) { q.borrar(); }, {"antesDeBorrar", "antesDeDesplazar", "despuesDeBorrar", "despuesDeDesplazar"}},
        // A before-event that refuses leaves the row as it was.
        CasoEventos{"GrabarAbortado",
                    [](Consulta& q) {
                        // A before-event that throws Abortar stops the post. grabar rethrows it,
                        // no after-event or state change follows, and nothing is queued.
                        q.antesDeGrabar.conectar([](Consulta&) { throw Abortar(); });
                        q.editar();
                        q.campo("NOMBRE").setTexto("X");
                        EXPECT_THROW(q.grabar(), Abortar);
                        EXPECT_EQ(q.estado(), Consulta::Estado::Editando);
                        EXPECT_FALSE(q.hayCambiosPendientes());
                    },
                    {"antesDeEditar", "estado:2", "despuesDeEditar", "antesDeGrabar"}}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(DataSet, LasFilasSeLeenSegunHacenFalta)
{
    dm->ejecutar("CREATE TABLE MUCHAS (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20), IMPORTE DOUBLE PRECISION)");
    // Inserts codes 1 to 1000, each with IMPORTE 0.1, in one statement.
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                        "INSERT INTO MUCHAS VALUES (:I, 'Fila ' || :I, 0.1); I = I + 1; END END");
    Consulta q;
    q.setSql("SELECT * FROM MUCHAS ORDER BY CODIGO");
    q.setEnCache(true);
    q.setTablaActualizacion("MUCHAS");
    q.abrir();
    // Opening fetches a single row.
    EXPECT_EQ(q.filasLeidas(), 1);
    EXPECT_FALSE(q.eof());
    // Going to row 500 fetches as far as code 501 but not the whole table.
    ASSERT_TRUE(q.irAFila(500));
    EXPECT_EQ(q.valor("CODIGO").toInt(), 501);
    const int leidas = q.filasLeidas();
    EXPECT_LT(leidas, 1000);
    // Count and sum come from the database, pending changes included, without reading.
    q.editar();
    // Sets code 501 to 0.29.
    q.campo("IMPORTE").setMoneda(Currency::deTexto("0.29"));
    q.grabar();
    q.irAFila(0);
    // Deletes code 1.
    q.borrar();
    // The count comes from the database with the pending delete taken off: 1000 - 1 = 999.
    EXPECT_EQ(q.totalFilas(), 999);
    // 999 remaining rows, one of them at 0.29: 998 x 0.1 + 0.29 = 99.8 + 0.29 = 100.09.
    EXPECT_EQ(q.suma("IMPORTE").value<Currency>(), Currency::deTexto("100.09")); // 998 x 0.1 + 0.29
    // The deleted row also leaves the fetched rows.
    EXPECT_EQ(q.filasLeidas(), leidas - 1);
    // A row this data set writes while its cursor is still open is not read twice.
    q.anadir();
    q.campo("CODIGO").setEntero(5000);
    q.grabar();
    // After the append, the data set counts every row as read.
    EXPECT_TRUE(q.todoLeido());
    // In natural order the cursor meets rows inserted after it was opened.
    q.cerrar();
    // Without ORDER BY the cursor reads in the table's natural order. The earlier queued changes
    // were never applied and play no part below.
    q.setSql("SELECT * FROM MUCHAS");
    q.abrir();
    ASSERT_TRUE(q.irAFila(10));
    q.irAFila(0);
    q.insertar();
    q.campo("CODIGO").setEntero(6000);
    q.campo("NOMBRE").setTexto("Al final");
    q.grabar();
    // Code 6000 is written while the cursor is still open, so the cursor may meet it again as it
    // reads on.
    q.aplicarActualizaciones();
    ASSERT_FALSE(q.todoLeido());
    q.ultimo();
    // 1000 rows from the block plus code 6000. The test then checks that 6000 was kept only once.
    EXPECT_EQ(q.totalFilas(), 1001);
    EXPECT_EQ(q.filasLeidas(), 1001);
    EXPECT_TRUE(q.eof());
    int veces = 0;
    for (int i = 0; i < q.filasLeidas(); ++i) veces += q.valorEn(i, "CODIGO").toInt() == 6000;
    EXPECT_EQ(veces, 1);
}

TEST_F(DataSet, NavegacionBofEof)
{
    Consulta q;
    q.setSql("SELECT * FROM PADRES WHERE CODIGO <= 2 ORDER BY CODIGO");
    q.abrir();
    EXPECT_TRUE(q.bof());
    QStringList vistos;
    // siguiente on the last row sets eof without moving, so the current row stays at 1.
    for (q.primero(); !q.eof(); q.siguiente()) vistos << q.campo("NOMBRE").texto();
    EXPECT_EQ(vistos, (QStringList{"Padre 1", "Padre 2"}));
    EXPECT_EQ(q.filaActual(), 1);
    q.anterior();
    // The second anterior, already on row 0, sets bof and stays at row 0.
    q.anterior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.filaActual(), 0);
    // A parameter the new SQL does not use does not stop it from reopening.
    q.setParametro("X", 1);
    q.setSql("SELECT * FROM PADRES WHERE CODIGO > 100");
    q.reabrir();
    EXPECT_TRUE(q.vacia());
    EXPECT_TRUE(q.bof() && q.eof());
    // With no rows, bof and eof are both set and any field reads as null.
    EXPECT_TRUE(q.valor("NOMBRE").isNull());
    // Editing an empty data set inserts.
    q.setEnCache(true);
    // Editing with nothing to edit starts an insert.
    q.editar();
    EXPECT_EQ(q.estado(), Consulta::Estado::Insertando);
}

TEST_F(DataSet, LocalizarConYSinMayusculas)
{
    Consulta q;
    q.setSql(SqlPadres);
    q.abrir();
    // The default compare is exact and case-sensitive. When nothing is found, the current row is
    // unchanged.
    EXPECT_FALSE(q.localizar("NOMBRE", "padre 3"));
    EXPECT_EQ(q.filaActual(), 0);
    EXPECT_TRUE(q.localizar("NOMBRE", "padre 3", Consulta::SinMayusculas));
    EXPECT_EQ(q.valor("CODIGO").toInt(), 3);
    // A partial match checks the start of the value, so the first name in order, code 1, matches.
    EXPECT_TRUE(q.localizar("NOMBRE", "PADRE", Consulta::SinMayusculas | Consulta::Parcial));
    EXPECT_EQ(q.valor("CODIGO").toInt(), 1);
    // Several fields must all match. IMPORTE 52.5 is code 5's (5 x 10.5), and the text "5" matches
    // the integer key.
    EXPECT_TRUE(q.localizar({{"IMPORTE", 52.5}, {"CODIGO", "5"}}));
    EXPECT_THROW(q.localizar("NOEXISTE", 1), ErrorConsulta);
}

TEST_F(DataSet, CamposConTipo)
{
    Consulta q;
    // DOBLE is computed by the query, so it can be read but not written.
    q.setSql("SELECT P.*, P.CODIGO * 2 AS DOBLE FROM PADRES P WHERE CODIGO = 1");
    q.setEnCache(true);
    q.setTablaActualizacion("PADRES");
    // The calculated field is rebuilt from the record, and is recomputed when its source fields
    // change during an edit.
    q.definirCalculado("ETIQUETA", fb::Tipo::Texto, [](const RegistroConsulta& r) {
        return r.campo("NOMBRE").texto() + " / " + r.campo("IMPORTE").moneda().aTexto(2);
    });
    q.abrir();
    // Lengths come from the declared column sizes.
    EXPECT_EQ(q.campo("NOMBRE").longitud(), 20);
    EXPECT_EQ(q.campo("ACTIVO").longitud(), 1);
    EXPECT_EQ(q.campo("DOBLE").entero(), 2);
    EXPECT_TRUE(q.campo("FECHA").esNulo());
    // A null date also counts as an empty date.
    EXPECT_TRUE(q.campo("FECHA").fechaVacia());
    EXPECT_EQ(q.campo("ETIQUETA").texto(), "Padre 1 / 10.50");

    // 5000 bytes cycling through every byte value, to check a binary blob comes back unchanged.
    QByteArray foto(5000, '\0');
    for (int i = 0; i < foto.size(); ++i) foto[i] = char(i % 256);
    q.editar();
    // Cut to the 20 characters of VARCHAR(20), which keeps a trailing space.
    q.campo("NOMBRE").setTexto("Un nombre demasiado largo para el campo"); // cut to 20 characters
    q.campo("IMPORTE").setMoneda(Currency::deTexto("0.29"));
    q.campo("FECHA").setFecha(QDate(1899, 12, 30));
    q.campo("ACTIVO").setTexto("S");
    q.campo("NOTAS").setTexto("línea 1\nlínea 2");
    q.campo("FOTO").setBytes(foto);
    EXPECT_EQ(q.campo("ETIQUETA").texto(), "Un nombre demasiado  / 0.29"); // recalculated on the edit
    // Calculated and computed fields refuse writes.
    EXPECT_THROW(q.campo("ETIQUETA").setTexto("x"), ErrorConsulta);
    EXPECT_THROW(q.campo("DOBLE").setTexto("doce"), ErrorConsulta);
    q.grabar();
    q.aplicarActualizaciones();
    q.reabrir();
    EXPECT_EQ(q.campo("NOMBRE").texto(), "Un nombre demasiado ");
    EXPECT_EQ(q.campo("IMPORTE").moneda(), Currency::deTexto("0.29"));
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM PADRES WHERE IMPORTE = 0.29").toInt(), 1);
    EXPECT_TRUE(q.campo("FECHA").fechaVacia());
    // The stored date counts as empty for fechaVacia yet is not null.
    EXPECT_FALSE(q.campo("FECHA").esNulo());
    EXPECT_EQ(q.campo("FECHA").fecha(), QDate(1899, 12, 30));
    EXPECT_EQ(q.campo("NOTAS").texto(), "línea 1\nlínea 2");
    EXPECT_EQ(q.campo("FOTO").bytes(), foto);
    EXPECT_EQ(q.campo("ACTIVO").texto(), "S");
    EXPECT_THROW(q.campo("NOEXISTE"), ErrorConsulta);
    // Writing to a field outside edit or insert throws.
    EXPECT_THROW(q.campo("NOMBRE").setTexto("sin editar"), ErrorConsulta);
}

// The refresh statement brings back what the database made of the row (a trigger's work).
TEST_F(DataSet, LaSentenciaDeRefrescoReleeLaFila)
{
    // The trigger upper-cases NOMBRE on every insert and update.
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "CREATE TRIGGER PADRES_MAYUSCULAS FOR PADRES BEFORE INSERT OR UPDATE AS "
                        "BEGIN NEW.NOMBRE = UPPER(NEW.NOMBRE); END");
    // The same steps run with and without the cache.
    for (bool enCache : {true, false}) {
        Consulta q;
        q.setSql(SqlPadres);
        q.setEnCache(enCache);
        q.setTablaActualizacion("PADRES");
        // The writes are generated from the table name, and only the refresh statement is given
        // here.
        q.setActualizacion({"", "", "", "SELECT NOMBRE FROM PADRES WHERE CODIGO = :CODIGO"});
        q.abrir();
        q.editar();
        q.campo("NOMBRE").setTexto("minúsculas");
        q.grabar();
        q.anadir();
        q.campo("CODIGO").setEntero(8);
        q.campo("NOMBRE").setTexto("nueva");
        q.grabar();
        q.aplicarActualizaciones();
        // The inserted row shows the trigger's upper case, reread after the write.
        EXPECT_EQ(q.valor("NOMBRE").toString(), "NUEVA") << enCache;
        q.primero();
        EXPECT_EQ(q.valor("NOMBRE").toString(), "MINÚSCULAS") << enCache;
        // Removes code 8 so the next pass can insert it again.
        dm->ejecutar("DELETE FROM PADRES WHERE CODIGO = 8");
    }
}

// The templates database and another data module are reached the same way.
TEST_F(DataSet, OtraBaseUOtroModulo)
{
    fb::ejecutarDirecto(dm->dbInformes, dm->transacion, "CREATE TABLE PLANTILLAS_P (CODIGO INTEGER, NOMBRE VARCHAR(20))");
    fb::ejecutar(dm->dbInformes, dm->transacion, "INSERT INTO PLANTILLAS_P VALUES (1, 'Carta')");
    Consulta q;
    // The data set reads from the templates database instead of the main one.
    q.setBase(Consulta::Base::Informes);
    q.setSql("SELECT * FROM PLANTILLAS_P");
    q.abrir();
    EXPECT_EQ(q.valor("NOMBRE").toString(), "Carta");

    auto otra = bd->segundaConexion();
    Consulta r;
    // The data set reads through the second connection it is given.
    r.setModulo(otra.get());
    r.setSql("SELECT COUNT(*) AS N FROM PADRES");
    r.abrir();
    EXPECT_EQ(r.valor("N").toInt(), 5);
}

TEST_F(DataSet, LaFilaTemporalVivaEnMemoria)
{
    // The temporary data set starts already inserting. The caller owns it and deletes it below.
    Consulta* t = crearTemporal(nullptr);
    EXPECT_EQ(t->objectName(), "qryTemporal");
    EXPECT_EQ(t->estado(), Consulta::Estado::Insertando);
    t->campo("ID1").setEntero(7);
    t->campo("S_CUENTA1").setTexto("430-0000001");
    EXPECT_EQ(t->campo("ID1").entero(), 7);
    EXPECT_TRUE(t->campo("ID25").esNulo());
    t->cerrar();
    // Closing writes nothing: TEMPORAL stays empty.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM TEMPORAL").toInt(), 0);
    delete t;
}
