// Firebird client layer: see firebird.h.
#include "firebird.h"

#include "util/currency.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>

#include <ibase.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fb {

namespace {

// SQL dialect passed to every prepare, describe, execute and fetch and, through dpb, to a new
// database; dialect 1 is also why traducirParametros treats double quotes as string delimiters.
constexpr int Dialecto = 1;

// Known engine codes (iberror.h).
constexpr long gds_foreign_key = 335544466;      // isc_foreign_key
constexpr long gds_unique_key = 335544665;       // isc_unique_key_violation
constexpr long gds_no_dup = 335544349;           // isc_no_dup (unique index)
constexpr long gds_primary_key = 335544665;
constexpr long gds_lock_conflict = 335544345;    // isc_lock_conflict
constexpr long gds_deadlock = 335544336;         // isc_deadlock
constexpr long gds_update_conflict = 335544451;  // isc_update_conflict
constexpr long gds_lock_timeout = 335544510;     // isc_lock_timeout
constexpr long gds_except = 335544517;           // isc_except
constexpr long gds_except2 = 335544848;          // isc_except2
constexpr long gds_network_error = 335544721;    // isc_network_error
constexpr long gds_io_error = 335544344;         // isc_io_error
constexpr long gds_conn_lost = 335544741;        // isc_lost_db_connection
constexpr long gds_login = 335544472;            // isc_login
constexpr long gds_unavailable = 335544375;      // isc_unavailable
constexpr long gds_shutdown = 335544528;         // isc_shutdown
constexpr long gds_bad_db_format = 335544323;    // isc_bad_db_format
constexpr long gds_lock_dir = 335544791;         // isc_file_in_use... (kept for completeness)
constexpr long gds_conn_reject = 335544761;      // isc_conn_rejected? (connection rejected)
constexpr long gds_att_shutdown = 335544856;     // isc_att_shutdown
// The program's own code (outside the engine's numbers) for a row changed or deleted at another
// workstation since it was read.
constexpr long codigo_registro_cambiado = 0x7fff0001;
// ErrorBD::registroCambiado puts one of these two as its only code, so esRegistroCambiado matches
// both and esRegistroEliminado only the second; the engine-code checks never match them.
constexpr long codigo_registro_eliminado = 0x7fff0002;

// Turns a failed status vector into an ErrorBD and never returns. Each fb_interpret call yields
// one message and advances p, so the messages are joined with newlines. A second walk collects
// every isc_arg_gds code in chain order, so tieneCodigo can test any code in the chain, not only
// the first.
[[noreturn]] void lanzar(const ISC_STATUS* st)
{
    QByteArray texto;
    char buf[1024];
    const ISC_STATUS* p = st;
    bool primero = true;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!primero) texto += '\n';
        texto += buf;
        primero = false;
    }
    std::vector<long> codigos;
    // Each argument is a type tag followed by its value; the walk ends at isc_arg_end.
    for (const ISC_STATUS* q = st; *q != isc_arg_end;) {
        const ISC_STATUS tipo = *q++;
        if (tipo == isc_arg_end) break;
        const ISC_STATUS v = *q++;
        if (tipo == isc_arg_gds) codigos.push_back(static_cast<long>(v));
        if (tipo == isc_arg_cstring) ++q; // length then pointer
    }
    const long sqlcode = isc_sqlcode(st);
    throw ErrorBD(QString::fromUtf8(texto), sqlcode, std::move(codigos));
}

// Failure means the vector starts with isc_arg_gds (1) and carries a nonzero code; a vector whose
// code is 0 counts as success.
inline bool fallo(const ISC_STATUS* st) { return st[0] == 1 && st[1] != 0; }

// Used after calls whose failure leaves no handle to reset; callers that must clear a handle first
// test fallo themselves and then call lanzar.
void comprobar(const ISC_STATUS* st)
{
    if (fallo(st)) lanzar(st);
}

// Database parameter buffer: a version byte, then clusters of tag, one length byte and the value.
// The password cluster is left out when empty, for the embedded engine. The connection character
// set is always UTF8. Dialect, page size and default character set are added only when creating.
QByteArray dpb(const QString& usuario, const QString& clave, bool crear)
{
    QByteArray b;
    b += char(isc_dpb_version1);
    auto cadena = [&](char tag, const QByteArray& v) {
        b += tag;
        b += char(v.size());
        b += v;
    };
    cadena(char(isc_dpb_user_name), usuario.toUtf8());
    if (!clave.isEmpty()) cadena(char(isc_dpb_password), clave.toUtf8());
    cadena(char(isc_dpb_lc_ctype), "UTF8");
    if (crear) {
        auto entero = [&](char tag, int v) {
            b += tag;
            b += char(4);
            // Little-endian, four bytes: 8192 (0x2000) becomes 00 20 00 00.
            b += char(v & 0xff);
            b += char((v >> 8) & 0xff);
            b += char((v >> 16) & 0xff);
            b += char((v >> 24) & 0xff);
        };
        entero(char(isc_dpb_sql_dialect), Dialecto);
        entero(char(isc_dpb_page_size), 8192);
        cadena(char(isc_dpb_set_db_charset), "UTF8");
    }
    return b;
}

// "ISC_USER=..." and "ISC_PASSWORD=..." lines of a server's SYSDBA.password file.
QString valorDeFichero(const QString& texto, const QString& nombre)
{
    // Returns the value of the first line whose trimmed text starts with "NAME=" (case-sensitive),
    // or an empty string when none does.
    for (const QString& linea : texto.split('\n')) {
        const QString l = linea.trimmed();
        if (!l.startsWith(nombre + '=')) continue;
        QString v = l.mid(nombre.size() + 1).trimmed();
        // One pair of matching quotes is stripped: ISC_PASSWORD="abc" gives abc; a value opened
        // with " and closed with ' is kept as written.
        if (v.size() >= 2 && (v.startsWith('"') || v.startsWith('\'')) && v.endsWith(v.at(0))) v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

// ISC timestamps <-> QDateTime (local wall-clock time, as the engine stores it).
ISC_TIMESTAMP aTimestamp(const QDateTime& dt)
{
    // The date and time are taken as they read, with no time zone conversion. isc_encode_timestamp
    // stores whole seconds; milliseconds are then added in the engine's ten-thousandths, so 250 ms
    // adds 2500.
    struct tm t {};
    const QDate d = dt.date();
    const QTime h = dt.time();
    t.tm_year = d.year() - 1900;
    t.tm_mon = d.month() - 1;
    t.tm_mday = d.day();
    t.tm_hour = h.hour();
    t.tm_min = h.minute();
    t.tm_sec = h.second();
    ISC_TIMESTAMP ts;
    isc_encode_timestamp(&t, &ts);
    ts.timestamp_time += static_cast<ISC_TIME>(h.msec() * 10);
    return ts;
}

// A stored date and time as the wall-clock value it is. One in the hour the clocks skip in
// spring (02:30 on the last Sunday of March in Spain) exists in no local time: it is kept with
// the offset in force just before that hour, so that its date and time stay the stored ones
// (written back unchanged) and it is never read as an invalid, empty date. One of the hour
// repeated in autumn is the local time of that date and time (its date and time as stored).
QDateTime fechaHoraDePared(const QDate& fecha, const QTime& hora)
{
    // A local QDateTime is invalid only for a clock reading inside the skipped hour (or for
    // invalid input, returned as is).
    QDateTime r(fecha, hora);
    if (r.isValid() || !fecha.isValid() || !hora.isValid()) return r;
    // The same clock reading as UTC a day earlier lies clear of the transition, so the system zone
    // gives the offset that held before the skipped hour; the result keeps the stored date and
    // time with that fixed offset.
    const QDateTime antes = QDateTime(fecha, hora, Qt::UTC).addDays(-1);
    return QDateTime(fecha, hora, Qt::OffsetFromUTC, QTimeZone::systemTimeZone().offsetFromUtc(antes));
}

// timestamp_time counts ten-thousandths of a second since midnight; the remainder modulo 10000 is
// the fraction within the second, so 2500 becomes 250 ms.
QDateTime deTimestamp(const ISC_TIMESTAMP& ts)
{
    struct tm t {};
    isc_decode_timestamp(const_cast<ISC_TIMESTAMP*>(&ts), &t);
    const int fracciones = static_cast<int>(ts.timestamp_time % 10000); // 1/10000 s
    return fechaHoraDePared(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec, fracciones / 10));
}

// The low bit of sqltype only marks a nullable column and is masked off. A SHORT, LONG or INT64
// with a nonzero scale (NUMERIC/DECIMAL) maps to Flotante, matching valor, which returns it as a
// double. A blob of subtype 1 is text.
Tipo tipoDe(const XSQLVAR& v)
{
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
        return v.sqlscale == 0 ? Tipo::Entero : Tipo::Flotante;
    case SQL_INT64:
        return v.sqlscale == 0 ? Tipo::Entero64 : Tipo::Flotante;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Tipo::Flotante;
    case SQL_TEXT:
    case SQL_VARYING:
        return Tipo::Texto;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
        return Tipo::Fecha;
    case SQL_BLOB:
        return v.sqlsubtype == 1 ? Tipo::BlobTexto : Tipo::Blob;
    default:
        return Tipo::Otro;
    }
}

// Turns a byte length into a character length for Columna::longitud and for trimming CHAR values;
// any other character set counts as one byte per character.
int bytesPorCaracter(const XSQLVAR& v)
{
    // Character set id in sqlsubtype for text: 4 = UTF8, 3 = UNICODE_FSS (3 bytes).
    const int cs = v.sqlsubtype & 0xff;
    if (cs == 4) return 4;
    if (cs == 3) return 3;
    return 1;
}

// calloc zeroes every XSQLVAR. At least one slot is always allocated, and the caller frees the
// result with std::free (Privado's destructor or the resize paths in preparar). After a describe
// the engine sets sqld to the count it needed.
XSQLDA* nuevoSqlda(int n)
{
    if (n < 1) n = 1;
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return da;
}

} // namespace

// ---------------------------------------------------------------- ErrorBD

ErrorBD::ErrorBD(QString mensaje, long sqlcode, std::vector<long> codigos)
    : m_mensaje(std::move(mensaje)), m_sqlcode(sqlcode), m_codigos(std::move(codigos)), m_what(m_mensaje.toUtf8())
{
}

// Linear search over all codes collected from the status vector.
bool ErrorBD::tieneCodigo(long gds) const
{
    for (long c : m_codigos)
        if (c == gds) return true;
    return false;
}

// Keeps the sqlcode and codes, so the es* checks answer the same for the reworded error, and
// copies what detalle() returns into the new one.
ErrorBD ErrorBD::conMensaje(const QString& mensaje) const
{
    ErrorBD e(mensaje, m_sqlcode, m_codigos);
    e.m_detalle = detalle();
    return e;
}

// sqlcode 0 and a single program code, so none of the engine checks (esBloqueo, esConexion, ...)
// match it.
ErrorBD ErrorBD::registroCambiado(const QString& mensaje, bool eliminado)
{
    return ErrorBD(mensaje, 0, {eliminado ? codigo_registro_eliminado : codigo_registro_cambiado});
}

bool ErrorBD::esRegistroCambiado() const
{
    return tieneCodigo(codigo_registro_cambiado) || tieneCodigo(codigo_registro_eliminado);
}

bool ErrorBD::esRegistroEliminado() const { return tieneCodigo(codigo_registro_eliminado); }

bool ErrorBD::esClaveForanea() const { return tieneCodigo(gds_foreign_key); }
bool ErrorBD::esDuplicado() const { return tieneCodigo(gds_unique_key) || tieneCodigo(gds_no_dup) || tieneCodigo(gds_primary_key); }
// ejecutar and siguiente use this to replace the engine text with mensajeBloqueo while keeping the
// codes.
bool ErrorBD::esBloqueo() const
{
    return tieneCodigo(gds_lock_conflict) || tieneCodigo(gds_deadlock) || tieneCodigo(gds_update_conflict)
        || tieneCodigo(gds_lock_timeout);
}
// Matches if any code in the chain is one of the attach, network, shutdown or file codes listed
// above.
bool ErrorBD::esConexion() const
{
    return tieneCodigo(gds_network_error) || tieneCodigo(gds_io_error) || tieneCodigo(gds_conn_lost)
        || tieneCodigo(gds_login) || tieneCodigo(gds_unavailable) || tieneCodigo(gds_shutdown)
        || tieneCodigo(gds_bad_db_format) || tieneCodigo(gds_conn_reject) || tieneCodigo(gds_att_shutdown)
        || tieneCodigo(gds_lock_dir);
}
bool ErrorBD::esExcepcion() const { return tieneCodigo(gds_except) || tieneCodigo(gds_except2); }

// Example: "exception 5\n-E_SALDO\n-Saldo insuficiente\n-At procedure ..." gives "Saldo
// insuficiente". Any other error, or one with fewer than three lines, returns the whole message.
QString ErrorBD::textoExcepcion() const
{
    // The engine's text is "exception N\n-NAME\n-the message\n-At procedure ...".
    const QStringList lineas = m_mensaje.split('\n');
    if (esExcepcion() && lineas.size() >= 3) {
        QString t = lineas.at(2);
        if (t.startsWith('-')) t.remove(0, 1);
        return t;
    }
    return m_mensaje;
}

// ---------------------------------------------------------------- BaseDatos

Credenciales credencialesServidor()
{
    // Environment first. The file is read only when no password is set, and its user is taken only
    // when ISC_USER is empty; SYSDBA is the final default. An environment variable can replace the
    // file path.
    Credenciales c;
    c.usuario = qEnvironmentVariable("ISC_USER");
    c.clave = qEnvironmentVariable("ISC_PASSWORD");
    if (c.clave.isEmpty()) {
        // The local server's own record of its administrator, when this user may read it.
        QFile f(qEnvironmentVariable("PLEITORA_FIREBIRD_SYSDBA", QStringLiteral("/etc/firebird/3.0/SYSDBA.password")));
        if (f.open(QIODevice::ReadOnly)) {
            const QString texto = QString::fromLocal8Bit(f.readAll());
            c.clave = valorDeFichero(texto, QStringLiteral("ISC_PASSWORD"));
            if (c.usuario.isEmpty()) c.usuario = valorDeFichero(texto, QStringLiteral("ISC_USER"));
        }
    }
    if (c.usuario.isEmpty()) c.usuario = QStringLiteral("SYSDBA");
    return c;
}

// Credentials are read once here; later changes to the environment are not seen by this object.
BaseDatos::BaseDatos()
{
    const Credenciales c = credencialesServidor();
    m_usuario = c.usuario;
    m_clave = c.clave;
}

// Only remote names are checked; a local name with no password is attached with the user name
// alone.
void BaseDatos::comprobarCredenciales() const
{
    // The embedded engine takes the user name alone; a server refuses an attachment without a
    // password with a text that does not say what to do.
    if (esRemota(m_nombre) && m_clave.isEmpty())
        throw ErrorBD(QStringLiteral("No se conoce la contraseña del servidor de bases de datos para %1. Indique el usuario "
                                     "y la contraseña de Firebird en las variables ISC_USER e ISC_PASSWORD antes de "
                                     "arrancar el programa.").arg(m_nombre),
                      0, {});
}

// Detach errors are ignored here because a destructor cannot report them.
BaseDatos::~BaseDatos()
{
    if (m_handle) {
        ISC_STATUS_ARRAY st;
        isc_detach_database(st, &m_handle);
        m_handle = 0;
    }
}

// Examples: "srv:/data/a.fdb" has its colon at 3 with no backslash before it, so it is remote;
// "C:\data\a.fdb" has its colon at 1, so it is local; a name with no colon gives -1 and is local;
// "a\b:c" has a backslash before the colon, so it is local.
bool BaseDatos::esRemota(const QString& nombre)
{
    // "HOST:path" and "HOST/port:path" go to a server; a POSIX path and a Windows drive path
    // ("C:\...") are local. Also "\\HOST\..." and inet:// forms.
    if (nombre.startsWith(QLatin1String("inet"), Qt::CaseInsensitive)) return true;
    if (nombre.startsWith(QLatin1String("\\\\"))) return true;
    if (nombre.startsWith('/')) return false;
    const int dos = nombre.indexOf(':');
    if (dos <= 1) return false;
    return !nombre.left(dos).contains('\\');
}

// Does nothing when already attached. On failure the handle is reset to 0, so the object stays
// detached and a later call tries again.
void BaseDatos::abrir()
{
    if (m_handle) return;
    comprobarCredenciales();
    ISC_STATUS_ARRAY st;
    const QByteArray n = m_nombre.toUtf8();
    const QByteArray p = dpb(m_usuario, m_clave, false);
    isc_attach_database(st, static_cast<short>(n.size()), n.constData(), &m_handle, static_cast<short>(p.size()), p.constData());
    if (fallo(st)) {
        m_handle = 0;
        lanzar(st);
    }
}

// The handle is cleared even when the detach fails, before the error is thrown, so it is never
// detached twice.
void BaseDatos::cerrar()
{
    if (!m_handle) return;
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &m_handle);
    if (fallo(st)) {
        m_handle = 0;
        lanzar(st);
    }
    m_handle = 0;
}

// Like abrir but with the creation parameters (dialect, page size, UTF8 default set); on success
// the new database stays attached.
void BaseDatos::crear()
{
    if (m_handle) return;
    comprobarCredenciales();
    ISC_STATUS_ARRAY st;
    const QByteArray n = m_nombre.toUtf8();
    const QByteArray p = dpb(m_usuario, m_clave, true);
    isc_create_database(st, static_cast<short>(n.size()), n.constData(), &m_handle, static_cast<short>(p.size()), p.constData(), 0);
    if (fallo(st)) {
        m_handle = 0;
        lanzar(st);
    }
}

// ---------------------------------------------------------------- Transaccion

Transaccion::Transaccion(Modo modo) : m_modo(modo) {}

// A transaction neither committed nor rolled back is undone here, with errors ignored.
Transaccion::~Transaccion()
{
    if (m_handle) {
        ISC_STATUS_ARRAY st;
        isc_rollback_transaction(st, &m_handle);
        m_handle = 0;
    }
}

// Duplicates are ignored; insertion order is kept and becomes the order of the databases in
// isc_start_multiple.
void Transaccion::anadirBase(BaseDatos* bd)
{
    if (!m_bases.contains(bd)) m_bases.append(bd);
}

// Read committed with record versions: reads see the latest committed version instead of waiting
// for writers. Unidad waits for a locked row up to m_esperaBloqueo seconds (at least 1, so 0 or a
// negative value gives 1); the other modes fail at once on a conflict (nowait). Does nothing when
// already started.
void Transaccion::iniciar()
{
    if (m_handle) return;
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(m_modo == Modo::Lectura ? isc_tpb_read : isc_tpb_write);
    tpb += char(isc_tpb_read_committed);
    tpb += char(isc_tpb_rec_version);
    if (m_modo == Modo::Unidad) {
        tpb += char(isc_tpb_wait);
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(4);
        const qint32 s = std::max(1, m_esperaBloqueo);
        for (int k = 0; k < 4; ++k) tpb += char((s >> (8 * k)) & 0xff);
    } else {
        tpb += char(isc_tpb_nowait);
    }
    // Field order matches what isc_start_multiple reads for each database: handle pointer, TPB
    // length, TPB. All databases share one TPB.
    struct Teb {
        isc_db_handle* db;
        int longitud;
        const char* tpb;
    };
    std::vector<Teb> teb;
    for (BaseDatos* b : m_bases)
        if (b->conectada()) teb.push_back({b->handle(), static_cast<int>(tpb.size()), tpb.constData()});
    // Only attached databases take part; with none, starting is refused before the engine is
    // called.
    if (teb.empty()) throw ErrorBD(QStringLiteral("La transacción no tiene ninguna base de datos conectada"), 0, {});
    ISC_STATUS_ARRAY st;
    isc_start_multiple(st, &m_handle, static_cast<short>(teb.size()), teb.data());
    if (fallo(st)) {
        m_handle = 0;
        lanzar(st);
    }
}

// On failure comprobar throws before the handle is cleared, so the transaction stays active and
// can still be rolled back, by the caller or by the destructor.
void Transaccion::commit()
{
    if (!m_handle) return;
    ISC_STATUS_ARRAY st;
    isc_commit_transaction(st, &m_handle);
    comprobar(st);
    m_handle = 0;
}

// The handle is cleared before the status is checked, so a failed rollback is reported once and
// the destructor does not try again.
void Transaccion::rollback()
{
    if (!m_handle) return;
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &m_handle);
    m_handle = 0;
    comprobar(st);
}

// Every statement path (preparar, ejecutar, ejecutarDirecto, leerBlob) asks this method which
// transaction to use and then reports through finSentencia; here it answers with this transaction
// for any database and use, and finSentencia does nothing.
Transaccion& Transaccion::paraSentencia(BaseDatos&, Uso) { return *this; }

void Transaccion::finSentencia(Transaccion&, bool) {}

// The name is appended to the SQL text unquoted, so it must be a valid identifier; the savepoint
// is set in each attached database of the transaction.
void Transaccion::puntoGuardado(const QString& nombre)
{
    for (BaseDatos* b : m_bases)
        if (b->conectada()) ejecutarDirecto(*b, *this, QStringLiteral("SAVEPOINT ") + nombre);
}

void Transaccion::liberarPunto(const QString& nombre)
{
    for (BaseDatos* b : m_bases)
        if (b->conectada()) ejecutarDirecto(*b, *this, QStringLiteral("RELEASE SAVEPOINT ") + nombre);
}

void Transaccion::volverAPunto(const QString& nombre)
{
    for (BaseDatos* b : m_bases)
        if (b->conectada()) ejecutarDirecto(*b, *this, QStringLiteral("ROLLBACK TO SAVEPOINT ") + nombre);
}

// ---------------------------------------------------------------- parameters

QString traducirParametros(const QString& sql, QStringList* nombres)
{
    // Replaces each :NAME marker with a positional ? and appends the uppercased name, once per
    // occurrence, so a name used twice is bound at both positions. Literals and comments are
    // copied unchanged, so markers inside them are not parameters. Example: "WHERE A = :id AND B =
    // ':x'" becomes "WHERE A = ? AND B = ':x'" with names ["ID"].
    QString r;
    r.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == '\'' || c == '"') {
            // String literal (dialect 1 also takes double quotes); '' and "" escape the quote.
            const QChar q = c;
            r += c;
            ++i;
            while (i < n) {
                r += sql.at(i);
                if (sql.at(i) == q) {
                    // A doubled quote stays inside the literal: 'it''s' is one literal.
                    if (i + 1 < n && sql.at(i + 1) == q) {
                        r += sql.at(i + 1);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            while (i < n && sql.at(i) != '\n') r += sql.at(i++);
            continue;
        }
        // An unterminated block comment swallows the rest of the text.
        if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            const int fin = sql.indexOf(QLatin1String("*/"), i + 2);
            const int hasta = fin < 0 ? n : fin + 2;
            r += sql.mid(i, hasta - i);
            i = hasta;
            continue;
        }
        // The colon must be followed by a letter or an underscore, so "::" and ":1" are copied as
        // they stand; the name runs on through letters, digits, _ and $.
        if (c == ':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == '_')) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == '_' || sql.at(j) == '$')) ++j;
            if (nombres) nombres->append(sql.mid(i + 1, j - i - 1).toUpper());
            r += '?';
            i = j;
            continue;
        }
        r += c;
        ++i;
    }
    return r;
}

// ---------------------------------------------------------------- Sentencia

struct Sentencia::Privado {
    // The two descriptors are calloc'd by nuevoSqlda and freed here; the byte arrays and indicator
    // vectors own the memory that each XSQLVAR's sqldata and sqlind point into, so they must
    // outlive every execute and fetch that uses them.
    XSQLDA* entrada = nullptr;
    XSQLDA* salida = nullptr;
    std::vector<QByteArray> bufEntrada;
    std::vector<short> indEntrada;
    std::vector<QByteArray> bufSalida;
    std::vector<short> indSalida;
    ~Privado()
    {
        std::free(entrada);
        std::free(salida);
    }
};

// Nothing is prepared here; preparar runs on the first ejecutar.
Sentencia::Sentencia(BaseDatos& bd, Transaccion& tr, const QString& sql)
    : m_bd(bd), m_tr(tr), d(std::make_unique<Privado>())
{
    if (!sql.isEmpty()) setSql(sql);
}

Sentencia::~Sentencia()
{
    liberar();
}

// Replacing Privado frees both descriptors and their buffers; the parameter names and values are
// kept.
void Sentencia::liberar()
{
    if (m_stmt) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &m_stmt, DSQL_drop);
        m_stmt = 0;
    }
    m_cursorAbierto = false;
    m_columnas.clear();
    d = std::make_unique<Privado>();
}

// Example: old names [ID, NOMBRE] with values, new text using :ID and :FECHA: ID keeps its value
// and FECHA starts null.
void Sentencia::setSql(const QString& sql)
{
    // Parameter values survive a change of text when the new text uses the same names.
    QVariantMap anteriores;
    for (int i = 0; i < m_nombresParam.size() && i < m_valores.size(); ++i)
        anteriores.insert(m_nombresParam.at(i), m_valores.at(i));
    liberar();
    m_sql = sql;
    m_nombresParam.clear();
    traducirParametros(sql, &m_nombresParam);
    m_valores = QVariantList();
    for (const QString& n : std::as_const(m_nombresParam)) m_valores.append(anteriores.value(n));
}

// Runs once per text. The output descriptor is first sized for 20 columns and described again with
// the exact count when the engine reports more; the input descriptor does the same starting from
// 10.
void Sentencia::preparar()
{
    if (m_stmt) return;
    if (!m_bd.conectada()) throw ErrorBD(QStringLiteral("La base de datos no está conectada"), 0, {});
    if (!m_tr.activa()) throw ErrorBD(QStringLiteral("La transacción no está activa"), 0, {});
    Transaccion& t = m_tr.paraSentencia(m_bd, Transaccion::Uso::Lectura);
    ISC_STATUS_ARRAY st;
    isc_dsql_allocate_statement(st, m_bd.handle(), &m_stmt);
    comprobar(st);
    const QByteArray texto = traducirParametros(m_sql, nullptr).toUtf8();
    d->salida = nuevoSqlda(20);
    isc_dsql_prepare(st, t.handle(), &m_stmt, 0, texto.constData(), Dialecto, d->salida);
    if (fallo(st)) {
        ISC_STATUS_ARRAY st2;
        isc_dsql_free_statement(st2, &m_stmt, DSQL_drop);
        m_stmt = 0;
        lanzar(st);
    }
    if (d->salida->sqld > d->salida->sqln) {
        const int n = d->salida->sqld;
        std::free(d->salida);
        d->salida = nuevoSqlda(n);
        isc_dsql_describe(st, &m_stmt, Dialecto, d->salida);
        comprobar(st);
    }
    // Statement type.
    static const char item[] = {isc_info_sql_stmt_type};
    char info[32];
    isc_dsql_sql_info(st, &m_stmt, sizeof item, item, sizeof info, info);
    comprobar(st);
    // The reply is the item byte, a two-byte little-endian length and the value in that many
    // bytes.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        m_tipoSentencia = static_cast<int>(isc_vax_integer(info + 3, len));
    }
    // Output buffers.
    const int nsal = d->salida->sqld;
    d->bufSalida.assign(nsal, QByteArray());
    d->indSalida.assign(nsal, 0);
    m_columnas.clear();
    for (int i = 0; i < nsal; ++i) {
        XSQLVAR& v = d->salida->sqlvar[i];
        int tam = v.sqllen;
        // A VARCHAR buffer holds a two-byte length before the data; one spare byte is added for
        // every column.
        if ((v.sqltype & ~1) == SQL_VARYING) tam += 2;
        d->bufSalida[i] = QByteArray(tam + 1, '\0');
        v.sqldata = d->bufSalida[i].data();
        v.sqlind = &d->indSalida[i];
        // Marking every column nullable makes the engine always fill the indicator that valor
        // checks for null.
        v.sqltype |= 1; // always ask for the null indicator
        Columna c;
        c.nombre = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.campo = QString::fromUtf8(v.sqlname, v.sqlname_length);
        c.tabla = QString::fromUtf8(v.relname, v.relname_length);
        c.tipo = tipoDe(v);
        c.escala = v.sqlscale;
        // Length in characters: a UTF8 VARCHAR(10) has sqllen 40, giving 10.
        if (c.tipo == Tipo::Texto) c.longitud = v.sqllen / bytesPorCaracter(v);
        m_columnas.push_back(c);
    }
    // Input descriptors.
    d->entrada = nuevoSqlda(10);
    isc_dsql_describe_bind(st, &m_stmt, Dialecto, d->entrada);
    comprobar(st);
    if (d->entrada->sqld > d->entrada->sqln) {
        const int n = d->entrada->sqld;
        std::free(d->entrada);
        d->entrada = nuevoSqlda(n);
        isc_dsql_describe_bind(st, &m_stmt, Dialecto, d->entrada);
        comprobar(st);
    }
}

// Matching is case-insensitive through uppercasing; every position with that name is set, and an
// unknown name is silently ignored.
void Sentencia::setParam(const QString& nombre, const QVariant& valor)
{
    const QString n = nombre.toUpper();
    for (int i = 0; i < m_nombresParam.size(); ++i)
        if (m_nombresParam.at(i) == n) m_valores[i] = valor;
}

void Sentencia::setParams(const QVariantMap& valores)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) setParam(it.key(), it.value());
}

// Names and positions stay; every value becomes null, which binds as SQL NULL.
void Sentencia::limpiarParams()
{
    for (auto& v : m_valores) v = QVariant();
}

bool Sentencia::esSelect() const { return m_tipoSentencia == isc_info_sql_stmt_select || m_tipoSentencia == isc_info_sql_stmt_select_for_upd; }
bool Sentencia::esProcedimiento() const { return m_tipoSentencia == isc_info_sql_stmt_exec_procedure; }
// Inserts do not count as modifications here.
bool Sentencia::esModificacion() const
{
    return m_tipoSentencia == isc_info_sql_stmt_update || m_tipoSentencia == isc_info_sql_stmt_delete;
}

// Closes an open cursor and clears earlier procedure outputs before running again. A non-select
// asks for write use; a select of the for-update kind or whose text contains WITH LOCK asks for
// lock use; any other select asks for read use. finSentencia is told whether the statement
// succeeded, and a lock error is rethrown with mensajeBloqueo's text but the same codes.
int Sentencia::ejecutar()
{
    preparar();
    if (m_cursorAbierto) cerrarCursor();
    m_salidaProcedimiento.clear();
    m_trCursor = nullptr;
    static const QRegularExpression conBloqueo(QStringLiteral("\\bWITH\\s+LOCK\\b"), QRegularExpression::CaseInsensitiveOption);
    const Transaccion::Uso uso = !esSelect()                                                                  ? Transaccion::Uso::Escritura
                                 : m_tipoSentencia == isc_info_sql_stmt_select_for_upd || conBloqueo.match(m_sql).hasMatch() ? Transaccion::Uso::Bloqueo
                                                                                                             : Transaccion::Uso::Lectura;
    Transaccion& t = m_tr.paraSentencia(m_bd, uso);
    int filas = 0;
    try {
        filas = ejecutarEn(t);
    } catch (const ErrorBD& e) {
        m_tr.finSentencia(t, false);
        if (e.esBloqueo()) throw e.conMensaje(mensajeBloqueo());
        throw;
    } catch (...) {
        m_tr.finSentencia(t, false);
        throw;
    }
    m_tr.finSentencia(t, true);
    return filas;
}

// Example: "UPDATE CLIENTES SET X = :X WHERE ID = :ID" with ID bound to 7 gives "El registro de
// CLIENTES (ID = 7) está en uso en otro puesto...". Only comparisons from WHERE onwards are
// scanned, a qualified column such as C.ID shows as ID, and markers with no known parameter are
// skipped.
QString Sentencia::mensajeBloqueo() const
{
    // Which record: the table the statement works on and the key values its WHERE compares.
    static const QRegularExpression tablaRe(
        QStringLiteral("^\\s*(?:UPDATE|DELETE\\s+FROM|INSERT\\s+INTO|UPDATE\\s+OR\\s+INSERT\\s+INTO|MERGE\\s+INTO|"
                       "EXECUTE\\s+PROCEDURE|SELECT\\b.*?\\bFROM)\\s+\"?([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression claveRe(QStringLiteral("([A-Za-z0-9_$.]+)\\s*=\\s*:([A-Za-z0-9_$]+)"));
    const auto m = tablaRe.match(m_sql);
    QString registro = m.hasMatch() ? QStringLiteral("El registro de %1").arg(m.captured(1).toUpper())
                                    : QStringLiteral("Un registro");
    const int donde = m_sql.indexOf(QRegularExpression(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption));
    if (donde >= 0) {
        QStringList partes;
        for (auto it = claveRe.globalMatch(m_sql, donde); it.hasNext();) {
            const auto c = it.next();
            const int i = m_nombresParam.indexOf(c.captured(2).toUpper());
            if (i < 0 || i >= m_valores.size()) continue;
            QString columna = c.captured(1).toUpper();
            if (const int punto = columna.lastIndexOf('.'); punto >= 0) columna = columna.mid(punto + 1);
            partes.append(QStringLiteral("%1 = %2").arg(columna, m_valores.at(i).toString()));
        }
        partes.removeDuplicates();
        if (!partes.isEmpty()) registro += QStringLiteral(" (%1)").arg(partes.join(QStringLiteral(", ")));
    }
    // A wait that ran out and a row another transaction changed and committed while this one
    // waited come with the same codes: either way the row is in use elsewhere right now.
    return QStringLiteral("%1 está en uso en otro puesto: no se ha grabado nada.\r\nInténtelo de nuevo dentro de un momento.")
        .arg(registro);
}

// Each input is bound by position from m_valores. Its declared type is replaced by one chosen from
// the QVariant's type, and the engine converts that to the column's type.
int Sentencia::ejecutarEn(Transaccion& t)
{
    ISC_STATUS_ARRAY st;
    // Bind the inputs.
    XSQLDA* in = d->entrada;
    const int nent = in->sqld;
    d->bufEntrada.assign(nent, QByteArray());
    d->indEntrada.assign(nent, 0);
    for (int i = 0; i < nent; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        const QVariant val = i < m_valores.size() ? m_valores.at(i) : QVariant();
        QByteArray& buf = d->bufEntrada[i];
        short& ind = d->indEntrada[i];
        v.sqlind = &ind;
        const int tipoDeclarado = v.sqltype & ~1;
        // Null or missing value: indicator -1 and a zeroed buffer of at least ten bytes for the
        // declared type.
        if (!val.isValid() || val.isNull()) {
            ind = -1;
            v.sqltype = static_cast<ISC_SHORT>(tipoDeclarado | 1);
            buf = QByteArray(std::max<int>(v.sqllen, 8) + 2, '\0');
            v.sqldata = buf.data();
            continue;
        }
        ind = 0;
        // The value is written as a new blob in this same transaction, in segments of at most
        // 32000 bytes (70000 bytes go as 32000, 32000 and 6000), and its id is bound as the
        // parameter.
        if (tipoDeclarado == SQL_BLOB) {
            const QByteArray datos = val.typeId() == QMetaType::QByteArray ? val.toByteArray() : val.toString().toUtf8();
            isc_blob_handle blob = 0;
            ISC_QUAD id;
            isc_create_blob2(st, m_bd.handle(), t.handle(), &blob, &id, 0, nullptr);
            comprobar(st);
            for (qsizetype pos = 0; pos < datos.size(); pos += 32000) {
                const qsizetype tam = std::min<qsizetype>(32000, datos.size() - pos);
                isc_put_segment(st, &blob, static_cast<unsigned short>(tam), datos.constData() + pos);
                comprobar(st);
            }
            isc_close_blob(st, &blob);
            comprobar(st);
            buf = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
            v.sqltype = SQL_BLOB | 1;
            v.sqldata = buf.data();
            v.sqllen = sizeof(ISC_QUAD);
            continue;
        }
        const int tid = val.typeId();
        // Sent as an integer with scale -4, which the engine reads as x / 10000: 125000 is
        // 12.5000.
        if (tid == qMetaTypeId<Currency>()) {
            const qint64 x = val.value<Currency>().diezmilesimas();
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_INT64 | 1;
            v.sqlscale = -4;
            v.sqllen = sizeof x;
        } else if (tid == QMetaType::Int || tid == QMetaType::UInt || tid == QMetaType::Short || tid == QMetaType::Bool) {
            const qint64 x = val.toLongLong();
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_INT64 | 1;
            v.sqlscale = 0;
            v.sqllen = sizeof x;
        } else if (tid == QMetaType::LongLong || tid == QMetaType::ULongLong || tid == QMetaType::Long) {
            const qint64 x = val.toLongLong();
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_INT64 | 1;
            v.sqlscale = 0;
            v.sqllen = sizeof x;
        } else if (tid == QMetaType::Double || tid == QMetaType::Float) {
            const double x = val.toDouble();
            buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
            v.sqltype = SQL_DOUBLE | 1;
            v.sqlscale = 0;
            v.sqllen = sizeof x;
        } else if (tid == QMetaType::QDateTime || tid == QMetaType::QDate) {
            // A QDate binds as a timestamp at midnight of that day.
            const QDateTime dt = tid == QMetaType::QDate ? QDateTime(val.toDate(), QTime(0, 0)) : val.toDateTime();
            const ISC_TIMESTAMP ts = aTimestamp(dt);
            buf = QByteArray(reinterpret_cast<const char*>(&ts), sizeof ts);
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqlscale = 0;
            v.sqllen = sizeof ts;
        } else {
            // Anything else goes as UTF-8 text of at most 32765 bytes. An empty text keeps a
            // one-byte buffer so sqldata points at valid memory, with length 0.
            QByteArray texto = val.typeId() == QMetaType::QByteArray ? val.toByteArray() : val.toString().toUtf8();
            if (texto.size() > 32765) texto.truncate(32765);
            buf = texto;
            if (buf.isEmpty()) buf = QByteArray(1, '\0'), v.sqllen = 0;
            else v.sqllen = static_cast<ISC_SHORT>(texto.size());
            v.sqltype = SQL_TEXT | 1;
            v.sqlscale = 0;
            v.sqlsubtype = 4; // UTF8
        }
        v.sqldata = buf.data();
    }

    // A procedure with outputs returns them in one call to isc_dsql_execute2. They are copied into
    // m_salidaProcedimiento while m_trCursor names this transaction, so blob outputs open in it;
    // afterwards valor serves them from that list.
    if (esProcedimiento() && d->salida->sqld > 0) {
        isc_dsql_execute2(st, t.handle(), &m_stmt, Dialecto, nent ? in : nullptr, d->salida);
        comprobar(st);
        // The outputs (blobs among them) are read while their transaction still runs.
        m_trCursor = &t;
        QVariantList salida;
        for (int i = 0; i < static_cast<int>(m_columnas.size()); ++i) salida.append(valor(i));
        m_salidaProcedimiento = salida;
        m_trCursor = nullptr;
        return 0;
    }
    isc_dsql_execute(st, t.handle(), &m_stmt, Dialecto, nent ? in : nullptr);
    comprobar(st);
    // The cursor stays open for siguiente, and the transaction is remembered for blob reads; the
    // row count returned is 0.
    if (esSelect()) {
        m_cursorAbierto = true;
        m_trCursor = &t;
        return 0;
    }
    // Rows affected.
    static const char item[] = {isc_info_sql_records};
    char info[64];
    isc_dsql_sql_info(st, &m_stmt, sizeof item, item, sizeof info, info);
    if (fallo(st) || info[0] != isc_info_sql_records) return 0;
    int total = 0;
    const char* p = info + 3;
    while (*p != isc_info_end) {
        const char cual = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const long n = isc_vax_integer(p, len);
        p += len;
        if (cual == isc_info_req_update_count || cual == isc_info_req_delete_count || cual == isc_info_req_insert_count)
            total += static_cast<int>(n);
    }
    return total;
}

// A fetch result of 100 means no more rows; the cursor is closed then, so later calls return false
// until ejecutar runs again.
bool Sentencia::siguiente()
{
    if (!m_cursorAbierto) return false;
    ISC_STATUS_ARRAY st;
    const ISC_STATUS r = isc_dsql_fetch(st, &m_stmt, Dialecto, d->salida);
    if (r == 100) {
        cerrarCursor();
        return false;
    }
    try {
        comprobar(st);
    } catch (const ErrorBD& e) {
        // A locking read takes each row's lock as it fetches it.
        if (e.esBloqueo()) throw e.conMensaje(mensajeBloqueo());
        throw;
    }
    return true;
}

// DSQL_close keeps the statement prepared, so ejecutar can run it again without preparing it anew.
void Sentencia::cerrarCursor()
{
    if (!m_cursorAbierto) return;
    ISC_STATUS_ARRAY st;
    isc_dsql_free_statement(st, &m_stmt, DSQL_close);
    m_cursorAbierto = false;
    m_trCursor = nullptr;
}

// The first column whose alias matches wins; -1 when none matches, which valor turns into a null
// value.
int Sentencia::indiceColumna(const QString& nombre) const
{
    for (size_t i = 0; i < m_columnas.size(); ++i)
        if (m_columnas[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// The blob id is read from the current row's buffer and opened in the cursor's transaction, or in
// the one paraSentencia gives when no cursor is open. isc_segment means the segment did not fit
// the buffer and more follows; that part is appended too, and any other status ends the loop.
void Sentencia::leerBlob(int i, QVariant& destino) const
{
    const XSQLVAR& v = d->salida->sqlvar[i];
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    Transaccion& t = m_trCursor ? *m_trCursor : m_tr.paraSentencia(m_bd, Transaccion::Uso::Lectura);
    isc_open_blob2(st, m_bd.handle(), t.handle(), &blob, &id, 0, nullptr);
    comprobar(st);
    QByteArray datos;
    char seg[32768];
    for (;;) {
        unsigned short leidos = 0;
        const ISC_STATUS r = isc_get_segment(st, &blob, &leidos, sizeof seg, seg);
        if (r == 0 || st[1] == isc_segment) {
            datos.append(seg, leidos);
            continue;
        }
        break; // isc_segstr_eof
    }
    ISC_STATUS_ARRAY st2;
    isc_close_blob(st2, &blob);
    if ((v.sqltype & ~1) == SQL_BLOB && v.sqlsubtype == 1)
        destino = QString::fromUtf8(datos);
    else
        destino = datos;
}

// An index out of range gives null, as does a null indicator. Scaled integers are divided by ten
// once per step of scale, so 12345 with scale -2 becomes 123.45. SHORT and LONG with scale 0 come
// back as int, INT64 as qint64, DATE as midnight, and TIME without milliseconds.
QVariant Sentencia::valor(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_columnas.size())) return {};
    if (!m_salidaProcedimiento.isEmpty()) return m_salidaProcedimiento.value(i);
    const XSQLVAR& v = d->salida->sqlvar[i];
    if (v.sqlind && *v.sqlind < 0) return {};
    const char* p = v.sqldata;
    auto escalado = [&](qint64 x) -> QVariant {
        if (v.sqlscale == 0) return QVariant::fromValue(x);
        double f = static_cast<double>(x);
        for (int k = 0; k < -v.sqlscale; ++k) f /= 10.0;
        return f;
    };
    switch (v.sqltype & ~1) {
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale == 0 ? QVariant(int(x)) : escalado(x);
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale == 0 ? QVariant(int(x)) : escalado(x);
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        return escalado(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_TEXT: {
        QString s = QString::fromUtf8(p, v.sqllen);
        // CHAR(n) in a multi-byte set comes padded to its byte length: keep n characters.
        const int n = v.sqllen / bytesPorCaracter(v);
        if (s.size() > n) s.truncate(n);
        return s;
    }
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, p, sizeof len);
        return QString::fromUtf8(p + 2, len);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return deTimestamp(ts);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        struct tm t {};
        isc_decode_sql_date(&x, &t);
        return fechaHoraDePared(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(0, 0));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        struct tm t {};
        isc_decode_sql_time(&x, &t);
        return QTime(t.tm_hour, t.tm_min, t.tm_sec);
    }
    case SQL_BLOB: {
        QVariant r;
        leerBlob(i, r);
        return r;
    }
    default:
        return {};
    }
}

QVariant Sentencia::valor(const QString& nombre) const
{
    return valor(indiceColumna(nombre));
}

// Keys are the column aliases; with two columns of the same alias, the later one's value is kept.
QVariantMap Sentencia::fila() const
{
    QVariantMap m;
    for (size_t i = 0; i < m_columnas.size(); ++i) m.insert(m_columnas[i].nombre, valor(static_cast<int>(i)));
    return m;
}

// ---------------------------------------------------------------- helpers

int ejecutar(BaseDatos& bd, Transaccion& tr, const QString& sql, const QVariantMap& params)
{
    Sentencia s(bd, tr, sql);
    s.setParams(params);
    return s.ejecutar();
}

// Only the first row is fetched and the cursor is then closed; an empty map means no row. A
// procedure's row is built from its outputs.
QVariantMap primeraFila(BaseDatos& bd, Transaccion& tr, const QString& sql, const QVariantMap& params)
{
    Sentencia s(bd, tr, sql);
    s.setParams(params);
    s.ejecutar();
    if (s.esProcedimiento()) return s.fila();
    if (!s.siguiente()) return {};
    QVariantMap m = s.fila();
    s.cerrarCursor();
    return m;
}

// First column of the first row, or null when there is no row.
QVariant escalar(BaseDatos& bd, Transaccion& tr, const QString& sql, const QVariantMap& params)
{
    Sentencia s(bd, tr, sql);
    s.setParams(params);
    s.ejecutar();
    if (s.esProcedimiento()) return s.valor(0);
    if (!s.siguiente()) return {};
    QVariant v = s.valor(0);
    s.cerrarCursor();
    return v;
}

// No parameters and no prepared statement are kept. Text starting with SELECT asks for read use
// and any other text for write use; finSentencia hears the outcome before an error is thrown.
void ejecutarDirecto(BaseDatos& bd, Transaccion& tr, const QString& sql)
{
    static const QRegularExpression lectura(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    Transaccion& t = tr.paraSentencia(bd, lectura.match(sql).hasMatch() ? Transaccion::Uso::Lectura : Transaccion::Uso::Escritura);
    ISC_STATUS_ARRAY st;
    const QByteArray texto = sql.toUtf8();
    isc_dsql_execute_immediate(st, bd.handle(), t.handle(), 0, texto.constData(), Dialecto, nullptr);
    if (fallo(st)) {
        tr.finSentencia(t, false);
        lanzar(st);
    }
    tr.finSentencia(t, true);
}

// Case-insensitive; null when the name is absent.
QVariant ResultadoProcedimiento::valor(const QString& nombre) const
{
    for (int i = 0; i < nombres.size(); ++i)
        if (nombres.at(i).compare(nombre, Qt::CaseInsensitive) == 0) return valores.at(i);
    return {};
}

// Input names come from the catalogue in parameter order and are cached under the database name
// plus the uppercased procedure name, so later catalogue changes are not seen. The call is built
// as "EXECUTE PROCEDURE P :ID, :FECHA". Inputs are matched case-insensitively, and missing ones
// bind as null; entradas {"id": 3} binds ID = 3.
ResultadoProcedimiento ejecutarProcedimiento(BaseDatos& bd, Transaccion& tr, const QString& nombre, const QVariantMap& entradas)
{
    // Input names and order, from the catalogue (cached per attachment and procedure).
    static QMutex mutex;
    static QHash<QString, QStringList> cache;
    const QString clave = bd.nombre() + '|' + nombre.toUpper();
    QStringList params;
    bool enCache;
    {
        QMutexLocker l(&mutex);
        enCache = cache.contains(clave);
        if (enCache) params = cache.value(clave);
    }
    // The catalogue is queried outside the lock, so two threads may both query it; they store the
    // same list.
    if (!enCache) {
        Sentencia s(bd, tr,
                    QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
                                   "WHERE RDB$PROCEDURE_NAME = :P AND RDB$PARAMETER_TYPE = 0 ORDER BY RDB$PARAMETER_NUMBER"));
        s.setParam(QStringLiteral("P"), nombre.toUpper());
        s.ejecutar();
        while (s.siguiente()) params.append(s.valor(0).toString());
        QMutexLocker l(&mutex);
        cache.insert(clave, params);
    }
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + nombre.toUpper();
    QVariantMap valores;
    if (!params.isEmpty()) {
        QStringList marcas;
        for (const QString& p : std::as_const(params)) {
            marcas.append(':' + p);
            for (auto it = entradas.cbegin(); it != entradas.cend(); ++it)
                if (it.key().compare(p, Qt::CaseInsensitive) == 0) valores.insert(p, it.value());
        }
        sql += ' ' + marcas.join(QStringLiteral(", "));
    }
    Sentencia s(bd, tr, sql);
    s.setParams(valores);
    s.ejecutar();
    ResultadoProcedimiento r;
    for (size_t i = 0; i < s.columnas().size(); ++i) {
        r.nombres.append(s.columnas()[i].nombre);
        r.valores.append(s.valor(static_cast<int>(i)));
    }
    return r;
}

// 30 December 1899 at local midnight; esFechaCero compares only the date, so any time of day on
// that date counts.
QDateTime fechaCero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool esFechaCero(const QDateTime& f)
{
    return f.isValid() && f.date() == QDate(1899, 12, 30);
}

} // namespace fb
