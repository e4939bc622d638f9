// The program's own layer over the Firebird client library: attachments, one transaction over
// several attachments, statements with named :PARAMETERS, stored-procedure calls, savepoints
// and one error type that tells the refusals the windows react to apart.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <vector>

namespace fb {

// Any failure reported by the database engine, and the refusals the program's own layer adds
// (a row changed or deleted at another workstation since it was read).
class ErrorBD : public std::exception {
public:
    ErrorBD(QString mensaje, long sqlcode, std::vector<long> codigos);
    const char* what() const noexcept override { return m_what.constData(); }

    const QString& mensaje() const { return m_mensaje; }
    // The engine's own text when mensaje() was reworded for the user (lock conflicts); else mensaje().
    const QString& detalle() const { return m_detalle.isEmpty() ? m_mensaje : m_detalle; }
    long sqlcode() const { return m_sqlcode; }
    const std::vector<long>& codigos() const { return m_codigos; }
    bool tieneCodigo(long gds) const;

    // The same error told with another text (the engine's stays in detalle()).
    ErrorBD conMensaje(const QString& mensaje) const;

    // A delete or update refused because other rows refer to this one (or an insert whose
    // reference does not exist).
    bool esClaveForanea() const;
    // A primary-key or unique constraint (or unique index) refused a duplicate.
    bool esDuplicado() const;
    // Another transaction holds the row (lock conflict after the wait, update conflict, deadlock).
    bool esBloqueo() const;
    // The attachment could not be made or was lost (network, missing file, server down,
    // refused credentials).
    bool esConexion() const;
    // A custom exception raised by a stored procedure or trigger; its text in mensaje().
    bool esExcepcion() const;
    // Text of the first custom exception, without the engine's prefix lines.
    QString textoExcepcion() const;

    // An update or delete of a data set found its row changed (esRegistroEliminado: gone) at
    // another workstation since it was read: nothing was written.
    static ErrorBD registroCambiado(const QString& mensaje, bool eliminado);
    bool esRegistroCambiado() const;
    bool esRegistroEliminado() const;

private:
    QString m_mensaje;
    QString m_detalle;
    long m_sqlcode;
    std::vector<long> m_codigos;
    QByteArray m_what;
};

class Transaccion;

// The user and password attachments give: ISC_USER and ISC_PASSWORD when set (Firebird's own
// convention), else what the local Firebird server's configuration holds for its administrator
// (the Debian package's SYSDBA.password, when this user may read it). The embedded engine needs
// no password; a server does, and without one the attachment is refused with a clear message.
struct Credenciales {
    QString usuario;
    QString clave;
};
Credenciales credencialesServidor();

// One attachment. The name is the engine's connection string: a plain local path opens the
// embedded engine, "HOST:path" (LOCALHOST among them) goes to a Firebird server.
class BaseDatos {
public:
    BaseDatos();
    ~BaseDatos();
    BaseDatos(const BaseDatos&) = delete;
    BaseDatos& operator=(const BaseDatos&) = delete;

    void setNombre(const QString& nombre) { m_nombre = nombre; }
    const QString& nombre() const { return m_nombre; }
    // Credentials (credencialesServidor() unless set).
    void setUsuario(const QString& u) { m_usuario = u; }
    void setClave(const QString& c) { m_clave = c; }
    const QString& usuario() const { return m_usuario; }

    void abrir();
    void cerrar();
    bool conectada() const { return m_handle != 0; }
    // Creates the database file (dialect 1, UTF8, 8 KB pages) and leaves it attached.
    void crear();
    // True when the name is a remote (server) connection string.
    static bool esRemota(const QString& nombre);

    unsigned int* handle() { return &m_handle; }

private:
    void comprobarCredenciales() const;

    QString m_nombre;
    QString m_usuario;
    QString m_clave;
    unsigned int m_handle = 0;
};

// One transaction over every attachment added to it, read committed with record versions.
//  - Escritura: read-write, no wait (schema scripts, tools, tests of the layer itself).
//  - Lectura: read only, no wait: the program's long-lived readers. Firebird starts such a
//    transaction already committed, so it holds back neither garbage collection nor anybody.
//  - Unidad: read-write, waiting for a row another transaction holds for at most
//    esperaBloqueo() seconds: a unit of work.
// A derived class may route statements elsewhere (paraSentencia): the data module's
// `transacion` does, to the open unit of work or to the reader of each database.
class Transaccion {
public:
    enum class Modo { Escritura, Lectura, Unidad };

    explicit Transaccion(Modo modo = Modo::Escritura);
    virtual ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    Modo modo() const { return m_modo; }
    void setEsperaBloqueo(int segundos) { m_esperaBloqueo = segundos; }
    int esperaBloqueo() const { return m_esperaBloqueo; }

    void anadirBase(BaseDatos* bd);
    void quitarBases() { m_bases.clear(); }
    const QList<BaseDatos*>& bases() const { return m_bases; }
    virtual void iniciar();
    virtual bool activa() const { return m_handle != 0; }
    virtual void commit();
    virtual void rollback();
    // Savepoints are set in every attachment of the transaction.
    void puntoGuardado(const QString& nombre);
    void liberarPunto(const QString& nombre);
    void volverAPunto(const QString& nombre);

    unsigned int* handle() { return &m_handle; }

    // What a statement does to the data: reads it, reads and locks rows (SELECT ... WITH LOCK),
    // or may change it.
    enum class Uso { Lectura, Bloqueo, Escritura };
    // The transaction a statement on bd runs in: this one.
    virtual Transaccion& paraSentencia(BaseDatos& bd, Uso uso);
    // Told after a statement that paraSentencia() placed has run (bien) or failed.
    virtual void finSentencia(Transaccion& usada, bool bien);

private:
    Modo m_modo;
    int m_esperaBloqueo = 5;
    QList<BaseDatos*> m_bases;
    unsigned int m_handle = 0;
};

// Type of a column or parameter, as the program sees it.
enum class Tipo { Entero, Entero64, Texto, Flotante, Fecha, Blob, BlobTexto, Otro };

struct Columna {
    QString nombre;      // alias as the statement names it (upper-case unless quoted)
    QString campo;       // column of the table, when it comes from one
    QString tabla;       // table, when it comes from one
    Tipo tipo = Tipo::Otro;
    int longitud = 0;    // characters, for text columns
    int escala = 0;      // for scaled integers (NUMERIC of small precision)
    bool anulable = true;
};

// Replaces every :NAME outside strings and comments by '?' and returns the names in order.
QString traducirParametros(const QString& sql, QStringList* nombres);

// A prepared statement on one attachment and a transaction (or the transaction it routes to).
// Parameters are set by name; a SELECT is read row by row with siguiente(). A lock conflict is
// reported naming the table and the key the statement looked for.
class Sentencia {
public:
    Sentencia(BaseDatos& bd, Transaccion& tr, const QString& sql = QString());
    ~Sentencia();
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    void preparar();
    bool preparada() const { return m_stmt != 0; }

    const QStringList& nombresParametros() const { return m_nombresParam; }
    // Sets every occurrence of :nombre (case-insensitive). Unknown names are ignored.
    void setParam(const QString& nombre, const QVariant& valor);
    void setParams(const QVariantMap& valores);
    void limpiarParams();

    // Executes; for a SELECT opens its cursor. Returns the rows affected for other statements.
    int ejecutar();
    // Next row of an open cursor; false at the end (the cursor is then closed).
    bool siguiente();
    bool cursorAbierto() const { return m_cursorAbierto; }
    // The transaction the open cursor runs in (null when none is open).
    Transaccion* transaccionCursor() const { return m_cursorAbierto ? m_trCursor : nullptr; }
    void cerrarCursor();

    bool esSelect() const;
    bool esProcedimiento() const;
    // An UPDATE or a DELETE (whose rows affected tell whether it reached its row).
    bool esModificacion() const;
    const std::vector<Columna>& columnas() const { return m_columnas; }
    int indiceColumna(const QString& nombre) const;
    QVariant valor(int i) const;
    QVariant valor(const QString& nombre) const;
    // Values of the current row, keyed by column name.
    QVariantMap fila() const;

private:
    struct Privado;
    void liberar();
    int ejecutarEn(Transaccion& t);
    QString mensajeBloqueo() const;
    void leerBlob(int i, QVariant& destino) const;

    BaseDatos& m_bd;
    Transaccion& m_tr;
    Transaccion* m_trCursor = nullptr; // where the open cursor (or the procedure call) ran
    QVariantList m_salidaProcedimiento; // a procedure's outputs, read before its transaction ends
    QString m_sql;
    QStringList m_nombresParam;
    QVariantList m_valores;
    std::vector<Columna> m_columnas;
    unsigned int m_stmt = 0;
    int m_tipoSentencia = 0;
    bool m_cursorAbierto = false;
    std::unique_ptr<Privado> d;
};

// Runs one statement and returns the rows affected.
int ejecutar(BaseDatos& bd, Transaccion& tr, const QString& sql, const QVariantMap& params = {});
// Runs a query and returns its first row (empty map when none).
QVariantMap primeraFila(BaseDatos& bd, Transaccion& tr, const QString& sql, const QVariantMap& params = {});
// First column of the first row (invalid QVariant when no row).
QVariant escalar(BaseDatos& bd, Transaccion& tr, const QString& sql, const QVariantMap& params = {});
// Runs a statement without parameters and without preparing it first (DDL, PSQL bodies,
// savepoints).
void ejecutarDirecto(BaseDatos& bd, Transaccion& tr, const QString& sql);

// EXECUTE PROCEDURE with inputs by name; returns the outputs by name. Positional access to
// the first output: resultado.first() does not exist for QVariantMap, so the list form keeps
// the engine's order.
struct ResultadoProcedimiento {
    QStringList nombres;
    QVariantList valores;
    QVariant valor(const QString& nombre) const;
    QVariant primero() const { return valores.isEmpty() ? QVariant() : valores.first(); }
};
ResultadoProcedimiento ejecutarProcedimiento(BaseDatos& bd, Transaccion& tr, const QString& nombre,
                                             const QVariantMap& entradas = {});

// The zero date (30.12.1899) that empty date boxes write and show as empty.
QDateTime fechaCero();
bool esFechaCero(const QDateTime& f);

} // namespace fb
