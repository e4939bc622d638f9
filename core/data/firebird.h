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

// Any failure reported by the database engine.
class ErrorBD : public std::exception {
public:
    ErrorBD(QString mensaje, long sqlcode, std::vector<long> codigos);
    const char* what() const noexcept override { return m_what.constData(); }

    const QString& mensaje() const { return m_mensaje; }
    long sqlcode() const { return m_sqlcode; }
    const std::vector<long>& codigos() const { return m_codigos; }
    bool tieneCodigo(long gds) const;

    // A delete or update refused because other rows refer to this one (or an insert whose
    // reference does not exist).
    bool esClaveForanea() const;
    // A primary-key or unique constraint (or unique index) refused a duplicate.
    bool esDuplicado() const;
    // Another transaction holds the row (nowait lock conflict, update conflict, deadlock).
    bool esBloqueo() const;
    // The attachment could not be made or was lost (network, missing file, server down,
    // refused credentials).
    bool esConexion() const;
    // A custom exception raised by a stored procedure or trigger; its text in mensaje().
    bool esExcepcion() const;
    // Text of the first custom exception, without the engine's prefix lines.
    QString textoExcepcion() const;

private:
    QString m_mensaje;
    long m_sqlcode;
    std::vector<long> m_codigos;
    QByteArray m_what;
};

class Transaccion;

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
    // Credentials: ISC_USER / ISC_PASSWORD when set, else the administrator account.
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
    QString m_nombre;
    QString m_usuario;
    QString m_clave;
    unsigned int m_handle = 0;
};

// One transaction over every attachment added to it (read committed, record versions,
// no wait). Started explicitly; commit-retaining keeps it usable.
class Transaccion {
public:
    Transaccion();
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    void anadirBase(BaseDatos* bd);
    const QList<BaseDatos*>& bases() const { return m_bases; }
    void iniciar();
    bool activa() const { return m_handle != 0; }
    void commitRetaining();
    void commit();
    void rollback();
    // Savepoints are set in every attachment of the transaction.
    void puntoGuardado(const QString& nombre);
    void liberarPunto(const QString& nombre);
    void volverAPunto(const QString& nombre);

    unsigned int* handle() { return &m_handle; }

private:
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

// A prepared statement on one attachment and the transaction. Parameters are set by name;
// a SELECT is read row by row with siguiente().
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
    void cerrarCursor();

    bool esSelect() const;
    bool esProcedimiento() const;
    const std::vector<Columna>& columnas() const { return m_columnas; }
    int indiceColumna(const QString& nombre) const;
    QVariant valor(int i) const;
    QVariant valor(const QString& nombre) const;
    // Values of the current row, keyed by column name.
    QVariantMap fila() const;

private:
    struct Privado;
    void liberar();
    void leerBlob(int i, QVariant& destino) const;

    BaseDatos& m_bd;
    Transaccion& m_tr;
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
// Runs a statement without parameters and without preparing it first (DDL, PSQL bodies).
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
