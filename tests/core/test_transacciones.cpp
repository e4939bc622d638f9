// The program's transactions against a real database and a second attachment (another
// workstation): the long readers, units of work and their nesting, statements outside a unit,
// waits for a held row, and data sets inside a caller's unit.
#include "support/entorno.h"
#include "support/estadisticas.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using prueba::BaseDatosPrueba;

namespace {

struct FalloProvocado : std::runtime_error {
    FalloProvocado() : std::runtime_error("fallo provocado") {}
};

} // namespace

class Transacciones : public ::testing::Test {
protected:
    void SetUp() override
    {
        bd = std::make_unique<BaseDatosPrueba>();
        dm->ejecutar("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20), B VARCHAR(20))");
        dm->ejecutar("INSERT INTO T (ID, A, B) VALUES (1, 'a1', 'b1')");
        otra = bd->segundaConexion();
    }
    void TearDown() override
    {
        otra.reset();
        bd.reset();
    }
    int filasEnOtra(const QString& donde = QString())
    {
        return otra->escalar("SELECT COUNT(*) FROM T" + (donde.isEmpty() ? QString() : " WHERE " + donde)).toInt();
    }
    QList<QVariantMap> transaccionesPropias() { return prueba::transaccionesPropias(*dm); }
    std::unique_ptr<BaseDatosPrueba> bd;
    std::unique_ptr<Tdm> otra;
};

TEST_F(Transacciones, ElLectorEsDeSoloLecturaYLaUnidadEsperaConLimite)
{
    // Between actions, with a list open, the only transaction of the program is its reader:
    // read only, read committed with record versions (isolation mode 2), no wait.
    Consulta lista;
    lista.setSql("SELECT * FROM T ORDER BY ID");
    lista.abrir();
    const QList<QVariantMap> antes = transaccionesPropias();
    ASSERT_EQ(antes.size(), 1);
    EXPECT_EQ(antes[0]["MON$READ_ONLY"].toInt(), 1);
    EXPECT_EQ(antes[0]["MON$ISOLATION_MODE"].toInt(), 2);
    EXPECT_EQ(antes[0]["MON$LOCK_TIMEOUT"].toInt(), 0);

    // A unit that writes adds one transaction: read-write, read committed, waiting 3 seconds.
    dm->setEsperaBloqueo(3);
    UnidadTrabajo uow;
    dm->ejecutar("UPDATE T SET A = 'x' WHERE ID = 1");
    const QList<QVariantMap> durante = transaccionesPropias();
    ASSERT_EQ(durante.size(), 2);
    EXPECT_EQ(durante[0]["MON$TRANSACTION_ID"], antes[0]["MON$TRANSACTION_ID"]); // the same reader all along
    EXPECT_EQ(durante[1]["MON$READ_ONLY"].toInt(), 0);
    EXPECT_EQ(durante[1]["MON$ISOLATION_MODE"].toInt(), 2);
    EXPECT_EQ(durante[1]["MON$LOCK_TIMEOUT"].toInt(), 3);
    uow.confirmar();
    EXPECT_EQ(transaccionesPropias().size(), 1);
}

TEST_F(Transacciones, FueraDeUnaUnidadUnaEscrituraSeConfirmaSolaYUnBloqueoSeRechaza)
{
    dm->ejecutar("INSERT INTO T (ID, A) VALUES (2, 'suelta')");
    EXPECT_EQ(filasEnOtra("A = 'suelta'"), 1);
    // There is no shared transaction to commit or undo: code that expects one fails loudly.
    EXPECT_THROW(dm->transacion.commit(), std::logic_error);
    EXPECT_THROW(dm->transacion.rollback(), std::logic_error);
    // Locking rows needs a unit: the read-only reader refuses it.
    fb::Sentencia s(dm->datos, dm->transacion, "SELECT ID FROM T WHERE ID = 1 WITH LOCK");
    EXPECT_THROW(
        {
            s.ejecutar();
            s.siguiente();
        },
        fb::ErrorBD);
}

TEST_F(Transacciones, DentroDeUnaUnidadSeVenSusEscriturasYNadieMasLasVe)
{
    // Enough rows that a data set opened in the unit has not read them all when it commits.
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I < 1010) DO BEGIN "
                        "INSERT INTO T (ID, A) VALUES (:I, 'fila'); I = I + 1; END END");
    Consulta q, editada;
    {
        UnidadTrabajo uow;
        dm->ejecutar("INSERT INTO T (ID, A) VALUES (5000, 'nueva')");
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM T WHERE ID = 5000").toInt(), 1);
        EXPECT_EQ(filasEnOtra("ID = 5000"), 0);
        for (Consulta* c : {&q, &editada}) {
            c->setSql("SELECT * FROM T ORDER BY ID");
            c->abrir();
            EXPECT_LT(c->filasLeidas(), 1002);
        }
        q.irAFila(1);
        editada.editar();
        editada.campo("A").setTexto("a medio escribir");
        uow.confirmar();
    }
    // The cursors ended with the unit: the list is read again at its row; the one holding a
    // change read its rows before the commit and keeps the change.
    EXPECT_EQ(q.valor("ID").toInt(), 10);
    q.leerTodo();
    EXPECT_EQ(q.filasLeidas(), 1002);
    EXPECT_TRUE(q.localizar("ID", 5000));
    EXPECT_EQ(editada.filasLeidas(), 1002);
    EXPECT_TRUE(editada.editando());
    EXPECT_EQ(editada.valor("A").toString(), "a medio escribir");
    EXPECT_EQ(filasEnOtra("ID = 5000"), 1);
}

// Failures injected at each level of a nested operation: an inner unit never makes the outer
// one's work durable, and what is undone is exactly what each level says.
TEST_F(Transacciones, UnidadesAnidadasConFallosProvocados)
{
    struct Caso {
        const char* nombre;
        bool falloInterior;  // the inner unit throws before its confirmar()
        bool capturarInterior; // the outer code catches that and goes on
        bool falloExterior;  // the outer unit throws after the inner one ended
        QStringList quedan;  // rows of T (besides 1) durable afterwards
    };
    const Caso casos[] = {
        {"todo bien", false, false, false, {"exterior", "interior"}},
        {"falla la interior y la exterior sigue", true, true, false, {"exterior"}},
        {"falla la interior y arrastra a la exterior", true, false, false, {}},
        {"la interior confirmó y falla la exterior", false, false, true, {}},
    };
    int id = 100;
    for (const Caso& c : casos) {
        dm->ejecutar("DELETE FROM T WHERE ID <> 1");
        try {
            UnidadTrabajo exterior;
            dm->ejecutar("INSERT INTO T (ID, A) VALUES (:I, 'exterior')", {{"I", ++id}});
            try {
                UnidadTrabajo interior;
                dm->ejecutar("INSERT INTO T (ID, A) VALUES (:I, 'interior')", {{"I", ++id}});
                if (c.falloInterior) throw FalloProvocado();
                interior.confirmar();
                // Confirmed inside: nothing is durable yet.
                EXPECT_EQ(filasEnOtra("ID <> 1"), 0) << c.nombre;
            } catch (const FalloProvocado&) {
                if (!c.capturarInterior) throw;
            }
            if (c.falloExterior) throw FalloProvocado();
            exterior.confirmar();
        } catch (const FalloProvocado&) {
        }
        QStringList quedan;
        fb::Sentencia s(otra->datos, otra->transacion, "SELECT A FROM T WHERE ID <> 1 ORDER BY ID");
        s.ejecutar();
        while (s.siguiente()) quedan.append(s.valor(0).toString());
        EXPECT_EQ(quedan, c.quedan) << c.nombre;
    }
}

TEST_F(Transacciones, UnaFilaRetenidaEsperaYDiceCualEsSinDejarNadaAMedias)
{
    dm->setEsperaBloqueo(1);
    UnidadTrabajo suya(*otra);
    otra->ejecutar("UPDATE T SET B = 'del otro' WHERE ID = 1");
    try {
        UnidadTrabajo uow;
        dm->ejecutar("INSERT INTO T (ID, A) VALUES (2, 'antes')");
        dm->ejecutar("UPDATE T SET A = :A WHERE ID = :ID", {{"A", "mía"}, {"ID", 1}});
        uow.confirmar();
        FAIL() << "a held row was written";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esBloqueo());
        EXPECT_EQ(e.mensaje(), "El registro de T (ID = 1) está en uso en otro puesto: no se ha grabado nada.\r\n"
                               "Inténtelo de nuevo dentro de un momento.");
    }
    suya.confirmar();
    EXPECT_EQ(filasEnOtra("ID = 2"), 0); // the first statement went with the unit
    EXPECT_EQ(dm->escalar("SELECT A FROM T WHERE ID = 1").toString(), "a1");
}

TEST_F(Transacciones, LasDosBasesSoloConUnidadQueLoDiga)
{
    fb::ejecutarDirecto(dm->dbInformes, dm->transacion, "CREATE TABLE T_INF (ID INTEGER)");
    // A unit writes on the database of its first write; the other one is refused, loudly.
    try {
        UnidadTrabajo uow;
        dm->ejecutar("INSERT INTO T (ID) VALUES (7)");
        fb::ejecutar(dm->dbInformes, dm->transacion, "INSERT INTO T_INF (ID) VALUES (7)");
        FAIL() << "a unit wrote to a second database";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.mensaje().contains("UnidadTrabajo::Ambas")) << e.mensaje().toStdString();
    }
    EXPECT_EQ(filasEnOtra("ID = 7"), 0);
    // Reading the other database inside it is fine (its reader).
    {
        UnidadTrabajo uow;
        dm->ejecutar("INSERT INTO T (ID) VALUES (8)");
        EXPECT_EQ(fb::escalar(dm->dbInformes, dm->transacion, "SELECT COUNT(*) FROM T_INF").toInt(), 0);
        uow.confirmar();
    }
    EXPECT_EQ(filasEnOtra("ID = 8"), 1);
    // A unit that has only read one database may still write the other.
    {
        UnidadTrabajo uow;
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM T WHERE ID = 8").toInt(), 1);
        fb::ejecutar(dm->dbInformes, dm->transacion, "INSERT INTO T_INF (ID) VALUES (9)");
        uow.confirmar();
    }
    EXPECT_EQ(fb::escalar(otra->dbInformes, otra->transacion, "SELECT COUNT(*) FROM T_INF").toInt(), 1);
    // Told beforehand, it writes both at once.
    {
        UnidadTrabajo uow(UnidadTrabajo::Ambas);
        dm->ejecutar("INSERT INTO T (ID) VALUES (10)");
        fb::ejecutar(dm->dbInformes, dm->transacion, "INSERT INTO T_INF (ID) VALUES (10)");
        uow.confirmar();
    }
    EXPECT_EQ(filasEnOtra("ID = 10"), 1);
    EXPECT_EQ(fb::escalar(otra->dbInformes, otra->transacion, "SELECT COUNT(*) FROM T_INF WHERE ID = 10").toInt(), 1);
}

// What a read inside a unit sets for the transaction (a context variable the triggers read)
// reaches the unit's writes.
TEST_F(Transacciones, ElContextoQueFijaUnaLecturaLlegaALasEscrituras)
{
    UnidadTrabajo uow;
    dm->escalar("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'CODUSUARIO', '7') FROM RDB$DATABASE");
    dm->ejecutar("INSERT INTO T (ID, A) VALUES (50, RDB$GET_CONTEXT('USER_TRANSACTION', 'CODUSUARIO'))");
    uow.confirmar();
    EXPECT_EQ(otra->escalar("SELECT A FROM T WHERE ID = 50").toString(), "7");
}

// A data set that applied its changes inside a caller's unit has them pending again when the
// caller's unit is undone: nothing is taken for saved that is not in the database.
TEST_F(Transacciones, UnaConsultaAplicadaEnUnaUnidadDeshechaVuelveATenerPendientes)
{
    Consulta q;
    q.setSql("SELECT * FROM T ORDER BY ID");
    q.setEnCache(true);
    q.setTablaActualizacion("T", {"ID"});
    q.abrir();
    q.editar();
    q.campo("A").setTexto("cambiada");
    q.grabar();
    try {
        UnidadTrabajo uow;
        q.aplicarActualizaciones();
        EXPECT_FALSE(q.hayCambiosPendientes());
        throw FalloProvocado();
    } catch (const FalloProvocado&) {
    }
    EXPECT_TRUE(q.hayCambiosPendientes());
    EXPECT_EQ(q.valor("A").toString(), "cambiada");
    EXPECT_EQ(dm->escalar("SELECT A FROM T WHERE ID = 1").toString(), "a1");
    q.aplicarActualizaciones();
    EXPECT_FALSE(q.hayCambiosPendientes());
    EXPECT_EQ(otra->escalar("SELECT A FROM T WHERE ID = 1").toString(), "cambiada");
}

// No password is compiled in: a server gets ISC_USER/ISC_PASSWORD, else the server's own
// record of its administrator; without either the attachment is refused with a message that
// says what to set. The embedded engine needs none.
TEST(Credenciales, DeLasVariablesOLaConfiguracionDelServidor)
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("SYSDBA.password");
    {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# Firebird generated password for user SYSDBA\nISC_USER=sysdba\nISC_PASSWORD=\"s3cr3to\"\n");
    }
    struct Caso {
        const char* nombre;
        const char* usuario;
        const char* clave;
        bool conFichero;
        QString usuarioEsperado, claveEsperada;
    };
    const Caso casos[] = {
        {"variables", "ANA", "clave", true, "ANA", "clave"},
        {"fichero del servidor", "", "", true, "sysdba", "s3cr3to"},
        {"usuario propio y clave del fichero", "ANA", "", true, "ANA", "s3cr3to"},
        {"nada", "", "", false, "SYSDBA", ""},
    };
    const QByteArray usuarioAntes = qgetenv("ISC_USER"), claveAntes = qgetenv("ISC_PASSWORD");
    for (const Caso& c : casos) {
        qputenv("ISC_USER", c.usuario);
        qputenv("ISC_PASSWORD", c.clave);
        qputenv("PLEITORA_FIREBIRD_SYSDBA", (c.conFichero ? fichero : dir.filePath("no-existe")).toLocal8Bit());
        const fb::Credenciales cr = fb::credencialesServidor();
        EXPECT_EQ(cr.usuario, c.usuarioEsperado) << c.nombre;
        EXPECT_EQ(cr.clave, c.claveEsperada) << c.nombre;
        if (cr.clave.isEmpty()) {
            fb::BaseDatos b;
            b.setNombre("servidor.despacho:/srv/despacho/DATOS/DatxSP77.IB");
            try {
                b.abrir();
                ADD_FAILURE() << "a server attachment without password was tried";
            } catch (const fb::ErrorBD& e) {
                EXPECT_FALSE(e.esConexion()); // not a connection to recover by switching engines
                EXPECT_TRUE(e.mensaje().contains("ISC_USER e ISC_PASSWORD")) << e.mensaje().toStdString();
            }
        }
    }
    qputenv("ISC_USER", usuarioAntes);
    qputenv("ISC_PASSWORD", claveAntes);
    qunsetenv("PLEITORA_FIREBIRD_SYSDBA");
}

TEST(Credenciales, ElMotorIntegradoNoNecesitaClave)
{
    const QByteArray claveAntes = qgetenv("ISC_PASSWORD");
    qunsetenv("ISC_PASSWORD");
    qputenv("PLEITORA_FIREBIRD_SYSDBA", "/no/existe");
    {
        BaseDatosPrueba bd;
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM RDB$DATABASE").toInt(), 1);
    }
    qunsetenv("PLEITORA_FIREBIRD_SYSDBA");
    if (!claveAntes.isEmpty()) qputenv("ISC_PASSWORD", claveAntes);
}

// A data set's own update and delete statements (not generated) are checked as well: an update
// that would write back a column another workstation changed meanwhile, a delete of a row changed
// meanwhile in any column, or an update or delete of a row deleted meanwhile, writes nothing and
// says so; the change stays pending, a delete of a row already gone too (dropped alone, the next
// apply would write the changes that went with it).
TEST_F(Transacciones, SentenciasPropiasDeUnaConsultaTambienSeComprueban)
{
    struct Caso {
        const char* nombre;
        const char* otro;   // what the other workstation does to row 1
        bool borrar;        // this one deletes (else it changes A)
        bool eliminado;     // the refusal says the row is gone
        bool quedaPendiente;
    };
    const Caso casos[] = {
        {"cambio de otra columna", "UPDATE T SET B = 'suya' WHERE ID = 1", false, false, true},
        {"fila borrada, cambio", "DELETE FROM T WHERE ID = 1", false, true, true},
        {"fila borrada, borrado", "DELETE FROM T WHERE ID = 1", true, true, true},
        // A delete would take the other workstation's change with it, unseen.
        {"fila cambiada, borrado", "UPDATE T SET B = 'suya' WHERE ID = 1", true, false, true},
    };
    for (const Caso& c : casos) {
        dm->ejecutar("DELETE FROM T");
        dm->ejecutar("INSERT INTO T (ID, A, B) VALUES (1, 'a1', 'b1')");
        Consulta q;
        q.setSql("SELECT * FROM T ORDER BY ID");
        q.setEnCache(true);
        Consulta::Actualizacion a;
        a.modificar = "UPDATE T SET A = :A, B = :B WHERE ID = :OLD_ID";
        a.borrar = "DELETE FROM T WHERE ID = :OLD_ID";
        q.setActualizacion(a);
        q.setCamposClave({"ID"});
        q.abrir();
        otra->ejecutar(c.otro);
        if (c.borrar) {
            q.borrar();
        } else {
            q.editar();
            q.campo("A").setTexto("mía");
            q.grabar();
        }
        try {
            q.aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
            ADD_FAILURE() << c.nombre << ": reported as written";
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.esRegistroCambiado()) << c.nombre;
            EXPECT_EQ(e.esRegistroEliminado(), c.eliminado) << c.nombre;
        }
        EXPECT_EQ(q.hayCambiosPendientes(), c.quedaPendiente) << c.nombre;
        if (!c.eliminado) {
            EXPECT_EQ(otra->escalar("SELECT A || '/' || B FROM T WHERE ID = 1").toString(), "a1/suya") << c.nombre;
        }
    }
}
