// The data module: the main database `datos`, the templates database `dbInformes`, the
// transactions the program reads and writes in, and the units of work.
//
// How the program uses its transactions:
//  - Reading (lists, searches, data sets): one long transaction per database, read only and read
//    committed. Firebird starts such a transaction already committed, so it holds back neither
//    garbage collection nor the other workstations, and its cursors stay open.
//  - Writing: every user action that writes is a UnidadTrabajo, its own short read-committed
//    transaction that waits a few seconds for a row another workstation holds, ended by a hard
//    commit. It starts at the unit's first statement, on that statement's database (moving to
//    the other one if its first write goes there); a unit that must write to both databases
//    says so (UnidadTrabajo::Ambas) and then commits both at once. Units nest: an inner one is a savepoint of the outermost, and only the
//    outermost commits. Statements run inside a unit see its own writes.
//  - `transacion` is where a statement goes: the open unit when there is one (a read of the
//    other database goes to that database's reader), else the reader of its database; a
//    statement that writes outside any unit runs in a unit of its own that commits as soon as
//    the statement has run.
#pragma once

#include "firebird.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class Tdm;
class UnidadTrabajo;

// The program's transaction as the rest of the code sees it (`dm->transacion`): it places each
// statement in the open unit of work, in the reader of its database, or in a one-statement unit.
class TransaccionPrograma : public fb::Transaccion {
public:
    explicit TransaccionPrograma(Tdm& modulo);
    // Connected: the readers are running.
    bool activa() const override;
    // Starts the readers when they are not running (there is nothing else to start: units of
    // work start their own transactions).
    void iniciar() override;
    // Nothing to commit or undo here: work is committed or undone by its UnidadTrabajo. Both
    // throw std::logic_error, so that code written for one shared transaction fails loudly.
    void commit() override;
    void rollback() override;
    fb::Transaccion& paraSentencia(fb::BaseDatos& bd, Uso uso) override;
    void finSentencia(fb::Transaccion& usada, bool bien) override;

private:
    Tdm& m_dm;
};

class Tdm {
public:
    Tdm();
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    fb::BaseDatos datos;      // DATOS/DatxSP77.IB
    fb::BaseDatos dbInformes; // DATOS/LISTADOSX.IB (Word templates and their data sources)
    TransaccionPrograma transacion;

    // File names under a database folder; Windows-form folders are joined with '\'.
    static QString nombreDatos(const QString& rutaDatos);
    static QString nombreInformes(const QString& rutaDatos);

    // Builds both names from the folder (as the before-connect handlers do), creates a missing
    // local database when asked, brings both schemas up to date, attaches both and starts the
    // readers.
    void conectar(const QString& rutaDatos, bool crearSiFalta = true);
    // Ends the readers and detaches both databases. A unit of work still open is rolled back.
    void desconectar();
    // Detaches whatever is attached, ignoring every failure (a connection that broke).
    void abandonar();
    bool conectado() const { return datos.conectada(); }

    // Statements on the main database, in the open unit of work or the reader (see above).
    int ejecutar(const QString& sql, const QVariantMap& params = {});
    QVariantMap primeraFila(const QString& sql, const QVariantMap& params = {});
    QVariant escalar(const QString& sql, const QVariantMap& params = {});
    fb::ResultadoProcedimiento procedimiento(const QString& nombre, const QVariantMap& entradas = {});
    // A key procedure's CODIGO (the key of the row the caller inserts next).
    int nuevoCodigo(const QString& procedimiento);

    // ---- units of work
    bool enUnidad() const { return !m_unidades.empty(); }
    // Seconds a unit waits for a row another transaction holds before giving up (5 by default).
    void setEsperaBloqueo(int segundos) { m_esperaBloqueo = segundos; }
    int esperaBloqueo() const { return m_esperaBloqueo; }
    // Runs f when the outermost unit open now ends, just before its commit or rollback (a data
    // set that opened a cursor in the unit reads its remaining rows). Returns an id for
    // quitarAlTerminarUnidad(); nothing is registered (0) when no unit is open.
    int alTerminarUnidad(std::function<void()> f);
    void quitarAlTerminarUnidad(int id);
    // Runs f(confirmada) once the outermost unit open now has committed (true) or been rolled
    // back (false): a data set that applied its changes inside a caller's unit takes them back
    // as pending when that unit is undone. Nothing is registered when no unit is open.
    void despuesDeUnidad(std::function<void(bool)> f);
    // The long-lived reader of a database.
    fb::Transaccion& lector(fb::BaseDatos& bd);
    // True for the open unit's own transaction (its cursors end with it).
    bool esTransaccionDeUnidad(const fb::Transaccion* t) const { return t && t == &m_escritura; }

private:
    friend class TransaccionPrograma;
    friend class UnidadTrabajo;

    void iniciarEscritura(fb::Transaccion& t, fb::BaseDatos* solo = nullptr);
    // The open unit's transaction, started on bd (or both databases) when it has not started.
    fb::Transaccion& escrituraDeUnidad(fb::BaseDatos* bd);
    void terminarUnidad(bool confirmar);

    fb::Transaccion m_lecturaDatos{fb::Transaccion::Modo::Lectura};
    fb::Transaccion m_lecturaInformes{fb::Transaccion::Modo::Lectura};
    fb::Transaccion m_escritura{fb::Transaccion::Modo::Unidad};  // the open unit's
    fb::Transaccion m_implicita{fb::Transaccion::Modo::Unidad};  // a lone statement that writes
    std::vector<UnidadTrabajo*> m_unidades;                       // open units, outermost first
    bool m_unidadEscribio = false;                                // the open unit has written or locked
    std::vector<std::pair<int, std::function<void()>>> m_alTerminar;
    std::vector<std::function<void(bool)>> m_despues;
    int m_ultimoAviso = 0;
    int m_esperaBloqueo = 5;
};

// The one instance, created at start-up (tests create their own).
extern Tdm* dm;

// A user action that writes:
//     UnidadTrabajo uow;  ...writes...;  uow.confirmar();
// The outermost unit has its own transaction, started at its first statement on that
// statement's database (Ambas: at once, on both databases, committed together), and confirmar()
// commits it;
// an inner unit (made while another is open) is a savepoint of the outermost and confirmar()
// only releases it. Leaving the scope without confirmar() (an exception) undoes the unit: the
// whole transaction for the outermost, back to its savepoint for an inner one. Nothing an inner
// unit does is durable before the outermost commits.
class UnidadTrabajo {
public:
    enum Bases { LaQueUse, Ambas };
    explicit UnidadTrabajo(Tdm& modulo = *dm, Bases bases = LaQueUse);
    explicit UnidadTrabajo(Bases bases) : UnidadTrabajo(*dm, bases) {}
    ~UnidadTrabajo();
    UnidadTrabajo(const UnidadTrabajo&) = delete;
    UnidadTrabajo& operator=(const UnidadTrabajo&) = delete;

    // Ends the unit: the outermost commits (on a failed commit everything is rolled back and
    // the error thrown), an inner one releases its savepoint.
    void confirmar();
    // Undoes the unit now (also done by the destructor when not confirmed).
    void deshacer();
    bool exterior() const { return m_nombre.isEmpty(); }

private:
    friend class Tdm;
    void cerrar(bool confirmar);

    Tdm& m_dm;
    QString m_nombre;       // savepoint of an inner unit
    bool m_punto = false;   // its savepoint is set (the transaction had started)
    bool m_abierta = false;
};
