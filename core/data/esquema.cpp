// Schema scripts and their application; see esquema.h.
#include "esquema.h"

#include "platform/ficheroentero.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <stdexcept>

#include <cerrno>
#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>

namespace Esquema {

static QString carpeta(Base base)
{
    return base == Principal ? QStringLiteral(":/db/main") : QStringLiteral(":/db/informes");
}

QList<Script> scripts(Base base)
{
    QList<Script> r;
    static const QRegularExpression patron(QStringLiteral("^(\\d+)_.*\\.sql$"));
    QDirIterator it(carpeta(base), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const auto m = patron.match(it.fileName());
        if (!m.hasMatch()) continue;
        QFile f(it.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        r.append({m.captured(1).toInt(), it.fileName(), QString::fromUtf8(f.readAll())});
    }
    std::sort(r.begin(), r.end(), [](const Script& a, const Script& b) { return a.version < b.version; });
    return r;
}

int ultimaVersion(Base base)
{
    const auto s = scripts(base);
    return s.isEmpty() ? 0 : s.last().version;
}

QStringList sentencias(const QString& texto)
{
    QStringList r;
    QString term = QStringLiteral(";");
    QString actual;
    const int n = texto.size();
    int i = 0;
    auto alInicioDeLinea = [&]() { return actual.trimmed().isEmpty(); };
    while (i < n) {
        const QChar c = texto.at(i);
        // SET TERM at the start of a statement.
        if (alInicioDeLinea() && texto.mid(i, 8).compare(QLatin1String("SET TERM"), Qt::CaseInsensitive) == 0) {
            int j = i + 8;
            while (j < n && texto.at(j).isSpace()) ++j;
            int k = j;
            while (k < n && !texto.at(k).isSpace()) ++k;
            const QString nuevo = texto.mid(j, k - j);
            const int fin = texto.indexOf(term, k);
            i = fin < 0 ? n : fin + term.size();
            term = nuevo;
            actual.clear();
            continue;
        }
        if (c == '-' && i + 1 < n && texto.at(i + 1) == '-') {
            while (i < n && texto.at(i) != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && texto.at(i + 1) == '*') {
            const int fin = texto.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
            continue;
        }
        if (c == '\'' || c == '"') {
            const QChar q = c;
            actual += c;
            ++i;
            while (i < n) {
                actual += texto.at(i);
                if (texto.at(i) == q) {
                    if (i + 1 < n && texto.at(i + 1) == q) {
                        actual += texto.at(i + 1);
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
        if (texto.mid(i, term.size()) == term) {
            const QString s = actual.trimmed();
            if (!s.isEmpty()) r.append(s);
            actual.clear();
            i += term.size();
            continue;
        }
        actual += c;
        ++i;
    }
    const QString s = actual.trimmed();
    if (!s.isEmpty()) r.append(s);
    return r;
}

// ---------------------------------------------------------------- state of an upgrade

static AvisoPaso& avisoPaso()
{
    static AvisoPaso a;
    return a;
}

void setAvisoPaso(AvisoPaso aviso) { avisoPaso() = std::move(aviso); }

static void avisar(Base base, Paso paso, int version = 0, int sentencia = 0)
{
    if (avisoPaso()) avisoPaso()(base, paso, version, sentencia);
}

static int s_esperaActualizacion = 10;

void setEsperaActualizacion(int segundos) { s_esperaActualizacion = std::max(1, segundos); }

// The record of an upgrade under way. Row 0 is the upgrade's lock: the workstation that upgrades
// holds it (an update never committed) in a transaction of its own for as long as it works, and
// the others wait on it; a killed program lets it go with its attachment. Row 1
// exists from the first script of an upgrade to its end: the version the database had when the
// upgrade began (DESDE, which names the copy), the script in course (VERSION, NULL between two
// scripts) and how many of its statements are committed (SENTENCIAS). The table has no key: an
// index would take a number of the engine's own index names, which the scripts' unnamed keys
// use, and two rows 0 made at once by two workstations lock as one.
static const char* const tablaActualizacion = "ACTUALIZACION_ESQUEMA";
static const char* const crearTablaActualizacion =
    "CREATE TABLE ACTUALIZACION_ESQUEMA (FILA INTEGER NOT NULL, DESDE INTEGER, VERSION INTEGER, SENTENCIAS INTEGER)";

static bool existeTabla(fb::BaseDatos& bd, fb::Transaccion& tr, const char* nombre)
{
    return fb::escalar(bd, tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"),
                       {{QStringLiteral("N"), QString::fromLatin1(nombre)}})
               .toInt()
        > 0;
}

// One statement in a transaction of its own, committed.
static void ejecutarSolo(fb::BaseDatos& bd, const QString& sql, const QVariantMap& params = {})
{
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    if (params.isEmpty()) fb::ejecutarDirecto(bd, tr, sql);
    else fb::ejecutar(bd, tr, sql, params);
    tr.commit();
}

// A program killed while the engine committed a statement leaves record versions of its dead
// transaction in the catalogue that may refuse the same statement again ("cannot create index")
// until they are swept away: a sweep through an attachment of its own, before a statement that
// failed is tried once more. A sweep that cannot be made leaves the statement to fail again.
static void barrer(fb::BaseDatos& bd)
{
    QByteArray p;
    p += char(isc_dpb_version1);
    auto cadena = [&](char tag, const QByteArray& v) {
        p += tag;
        p += char(v.size());
        p += v;
    };
    const fb::Credenciales c = fb::credencialesServidor();
    cadena(char(isc_dpb_user_name), (bd.usuario().isEmpty() ? QStringLiteral("SYSDBA") : bd.usuario()).toUtf8());
    if (fb::BaseDatos::esRemota(bd.nombre()) && !c.clave.isEmpty()) cadena(char(isc_dpb_password), c.clave.toUtf8());
    cadena(char(isc_dpb_lc_ctype), "UTF8");
    p += char(isc_dpb_sweep);
    p += char(1);
    p += char(isc_dpb_records);
    ISC_STATUS_ARRAY st;
    isc_db_handle h = 0;
    const QByteArray n = bd.nombre().toUtf8();
    isc_attach_database(st, static_cast<short>(n.size()), n.constData(), &h, static_cast<short>(p.size()), p.constData());
    if (h) isc_detach_database(st, &h);
}

struct Estado {
    QSet<int> aplicadas;
    bool enCurso = false; // an upgrade began and has not ended
    int desde = 0;
    int version = 0;      // script in course (0: none)
    int sentencias = 0;   // its statements committed
};

static Estado leerEstado(fb::BaseDatos& bd)
{
    Estado e;
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    if (existeTabla(bd, tr, "VERSION_ESQUEMA")) {
        fb::Sentencia s(bd, tr, QStringLiteral("SELECT VERSION FROM VERSION_ESQUEMA"));
        s.ejecutar();
        while (s.siguiente()) e.aplicadas.insert(s.valor(0).toInt());
    }
    if (existeTabla(bd, tr, tablaActualizacion)) {
        const QVariantMap f = fb::primeraFila(
            bd, tr, QStringLiteral("SELECT DESDE, VERSION, SENTENCIAS FROM ACTUALIZACION_ESQUEMA WHERE FILA = 1"));
        if (!f.isEmpty()) {
            e.enCurso = true;
            e.desde = f.value(QStringLiteral("DESDE")).toInt();
            e.version = f.value(QStringLiteral("VERSION")).toInt();
            e.sentencias = f.value(QStringLiteral("SENTENCIAS")).toInt();
        }
    }
    tr.commit();
    return e;
}

int versionDe(fb::BaseDatos& bd)
{
    const Estado e = leerEstado(bd);
    return e.aplicadas.isEmpty() ? 0 : *std::max_element(e.aplicadas.begin(), e.aplicadas.end());
}

// isc_already_opened: "Database already opened with engine instance, incompatible with current".
constexpr long codigoYaAbierta = 335545107L;
// isc_no_priv: "no permission for read-write access to database" (a read-only file or folder).
constexpr long codigoSinPermiso = 335544352L;

static bool esLocalYFalta(const QString& nombre)
{
    if (fb::BaseDatos::esRemota(nombre)) return false;
    return !QFileInfo::exists(nombre);
}

QString nombreCopia(const QString& nombreBase, int desde)
{
    return nombreBase + QStringLiteral(".copia-version-%1").arg(desde);
}

// ---------------------------------------------------------------- the copy before upgrading

// Copies a file, synced to disk. A failure throws its reason in the office's words (no room on
// the disk, a read-only folder, no permission...).
static void copiarFichero(const QString& origen, const QString& destino)
{
    auto motivo = [] { return std::runtime_error(plataforma::MotivoEscritura(errno).toStdString()); };
    const int de = ::open(QFile::encodeName(origen).constData(), O_RDONLY | O_CLOEXEC);
    if (de < 0) throw motivo();
    const int a = ::open(QFile::encodeName(destino).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (a < 0) {
        const auto e = motivo();
        ::close(de);
        throw e;
    }
    auto copiar = [&] {
        QByteArray bloque(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t leidos = ::read(de, bloque.data(), static_cast<size_t>(bloque.size()));
            if (leidos < 0 && errno == EINTR) continue;
            if (leidos < 0) throw motivo();
            if (leidos == 0) break;
            for (ssize_t hecho = 0; hecho < leidos;) {
                const ssize_t n = ::write(a, bloque.constData() + hecho, static_cast<size_t>(leidos - hecho));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) throw motivo();
                hecho += n;
            }
        }
        // On the disk before the upgrade touches the database: a power cut must not leave half a copy.
        if (::fsync(a) != 0 && errno != EINVAL) throw motivo();
    };
    try {
        copiar();
    } catch (...) {
        ::close(de);
        ::close(a);
        throw;
    }
    ::close(de);
    if (::close(a) != 0) throw motivo();
}

// Copies the file of a local database before its upgrade, detached for the time of the copy so
// that the file holds the whole database as the engine left it. The copy is written under a name
// of its own and put in place by copiaEnSuSitio once this workstation holds the upgrade.
static QString hacerCopia(fb::BaseDatos& bd, Base base, int desde)
{
    const QString parcial = nombreCopia(bd.nombre(), desde) + QStringLiteral(".parcial-%1").arg(::getpid());
    bd.cerrar();
    QString fallo;
    try {
        copiarFichero(bd.nombre(), parcial);
    } catch (const std::exception& e) {
        fallo = QString::fromUtf8(e.what());
        QFile::remove(parcial);
    }
    try {
        bd.abrir();
    } catch (...) {
        QFile::remove(parcial);
        throw;
    }
    if (!fallo.isEmpty())
        throw fb::ErrorBD(QStringLiteral("No se ha podido guardar una copia de la base de datos %1 en %2 antes de "
                                         "actualizarla: %3.\n\nLa base de datos no se ha actualizado. Deje sitio en "
                                         "el disco (la copia ocupa lo que la base de datos) o permita escribir en su "
                                         "carpeta, y vuelva a arrancar el programa.")
                              .arg(bd.nombre(), nombreCopia(bd.nombre(), desde), fallo),
                          0, {});
    avisar(base, Paso::CopiaEmpezada);
    return parcial;
}

// The copy takes its name; copies another start left half made go.
static QString copiaEnSuSitio(const QString& parcial, const QString& nombre)
{
    if (QFileInfo::exists(nombre)) QFile::remove(nombre);
    if (!QFile::rename(parcial, nombre))
        throw fb::ErrorBD(QStringLiteral("No se ha podido guardar la copia de la base de datos en %1 antes de "
                                         "actualizarla.\n\nLa base de datos no se ha actualizado.")
                              .arg(nombre),
                          0, {});
    const QFileInfo f(nombre);
    for (const QString& resto : QDir(f.absolutePath()).entryList({f.fileName() + QStringLiteral(".parcial-*")}, QDir::Files))
        QFile::remove(f.absolutePath() + QLatin1Char('/') + resto);
    return nombre;
}

// ---------------------------------------------------------------- the upgrade

// The statements of a script, kept for the start (scripts do not change while the program runs).
static const QStringList& sentenciasDe(const Script& s)
{
    static QHash<QString, QStringList> cache;
    static QMutex m;
    QMutexLocker l(&m);
    auto it = cache.find(s.nombre + QString::number(s.texto.size()));
    if (it == cache.end()) it = cache.insert(s.nombre + QString::number(s.texto.size()), sentencias(s.texto));
    return *it;
}

static QString textoFallo(const Script& s, int sentencia, int total, const QString& causa, const fb::BaseDatos& bd,
                          const QString& copia)
{
    QString t = QStringLiteral("Error al aplicar %1 (sentencia %2 de %3): %4\n\n"
                               "Lo aplicado hasta la sentencia anterior queda guardado; el próximo arranque seguirá "
                               "desde ahí.")
                    .arg(s.nombre)
                    .arg(sentencia)
                    .arg(total)
                    .arg(causa);
    if (fb::BaseDatos::esRemota(bd.nombre()))
        t += QStringLiteral(" Si el error se repite, restaure en el servidor la copia de seguridad de la base de datos "
                            "hecha antes de actualizarla.");
    else if (!copia.isEmpty())
        t += QStringLiteral(" Antes de actualizarla se guardó una copia de la base de datos en %1: si el error se "
                            "repite, cierre el programa y ponga esa copia en lugar de %2.")
                 .arg(copia, bd.nombre());
    return t;
}

void prepararBase(fb::BaseDatos& bd, Base base, bool crear, int hasta)
{
    if (!bd.conectada()) {
        if (crear && esLocalYFalta(bd.nombre())) {
            QDir().mkpath(QFileInfo(bd.nombre()).absolutePath());
            bd.crear();
        } else {
            try {
                bd.abrir();
            } catch (const fb::ErrorBD& e) {
                // The embedded engine lets one process have a file: another start of the program
                // on this machine (maybe upgrading it) or a Firebird server has it.
                if (e.tieneCodigo(codigoSinPermiso) && !fb::BaseDatos::esRemota(bd.nombre()))
                    throw fb::ErrorBD(QStringLiteral("La base de datos %1 no se puede abrir para trabajar en ella: el "
                                                     "fichero o su carpeta son de solo lectura, o este usuario no tiene "
                                                     "permiso para escribir en ellos. Permita escribir en la carpeta de "
                                                     "datos y vuelva a arrancar el programa.\n%2")
                                          .arg(bd.nombre(), e.mensaje()),
                                      e.sqlcode(), e.codigos());
                if (!e.tieneCodigo(codigoYaAbierta)) throw;
                throw fb::ErrorBD(QStringLiteral("La base de datos %1 está abierta en otro programa de este equipo (otra "
                                                 "sesión del programa, que quizá la esté actualizando, o un servidor "
                                                 "Firebird). Vuelva a arrancar el programa cuando se haya cerrado.\n%2")
                                      .arg(bd.nombre(), e.mensaje()),
                                  e.sqlcode(), e.codigos());
            }
        }
    }
    const QList<Script> todos = scripts(base);
    // Every script the database has not had yet, in order: also one numbered below the
    // database's latest version, when it reached the program after a later one. The script an
    // interrupted upgrade left half done goes first.
    auto pendientes = [&](const Estado& e) {
        QList<Script> r;
        for (const Script& s : todos) {
            if (e.aplicadas.contains(s.version)) continue;
            if (hasta >= 0 && s.version > hasta) break;
            if (e.enCurso && s.version == e.version) r.prepend(s);
            else r.append(s);
        }
        return r;
    };
    Estado estado = leerEstado(bd);
    if (!estado.enCurso && pendientes(estado).isEmpty()) return; // up to date: the database is not touched

    // An existing local database is copied before anything is written to it (a new one has
    // nothing to return to, and an upgrade cut short was copied when it began).
    const bool local = !fb::BaseDatos::esRemota(bd.nombre());
    const int desde = estado.aplicadas.isEmpty() ? 0 : *std::max_element(estado.aplicadas.begin(), estado.aplicadas.end());
    QString parcial;
    if (local && !estado.enCurso && !estado.aplicadas.isEmpty()) parcial = hacerCopia(bd, base, desde);
    try {
        // One workstation upgrades at a time. The table of the record is made first, once; of
        // two workstations that make it at once, one does.
        {
            fb::Transaccion tr;
            tr.anadirBase(&bd);
            tr.iniciar();
            const bool existe = existeTabla(bd, tr, tablaActualizacion);
            tr.commit();
            if (!existe) {
                for (int intento = 0;; ++intento) {
                    try {
                        ejecutarSolo(bd, QString::fromLatin1(crearTablaActualizacion));
                        break;
                    } catch (const fb::ErrorBD&) {
                        fb::Transaccion otra;
                        otra.anadirBase(&bd);
                        otra.iniciar();
                        const bool hecha = existeTabla(bd, otra, tablaActualizacion);
                        otra.commit();
                        if (hecha) break;
                        if (intento > 0) throw;
                        barrer(bd);
                    }
                }
            }
        }
    } catch (...) {
        if (!parcial.isEmpty()) QFile::remove(parcial);
        throw;
    }
    // The row the upgrading workstation holds; committed once, so that the others wait on it.
    auto filaCerrojo = [&] {
        try {
            ejecutarSolo(bd, QStringLiteral("INSERT INTO ACTUALIZACION_ESQUEMA (FILA) SELECT 0 FROM RDB$DATABASE "
                                            "WHERE NOT EXISTS (SELECT 1 FROM ACTUALIZACION_ESQUEMA WHERE FILA = 0)"));
        } catch (const fb::ErrorBD& e) {
            if (!e.esBloqueo()) throw; // another workstation is putting it there just now
        }
    };
    fb::Transaccion cerrojo(fb::Transaccion::Modo::Unidad);
    cerrojo.setEsperaBloqueo(s_esperaActualizacion);
    cerrojo.anadirBase(&bd);
    try {
        bool tomado = false;
        for (int intento = 0; intento < 2 && !tomado; ++intento) {
            filaCerrojo();
            if (!cerrojo.activa()) cerrojo.iniciar();
            tomado = fb::ejecutar(bd, cerrojo, QStringLiteral("UPDATE ACTUALIZACION_ESQUEMA SET FILA = 0 WHERE FILA = 0")) > 0;
        }
        if (!tomado) throw fb::ErrorBD(QStringLiteral("lock conflict"), -901, {335544345L});
    } catch (const fb::ErrorBD& e) {
        if (!parcial.isEmpty()) QFile::remove(parcial);
        if (!e.esBloqueo()) throw;
        throw fb::ErrorBD(QStringLiteral("Otro puesto está actualizando la base de datos %1 para esta versión del "
                                         "programa. Vuelva a arrancar el programa cuando haya terminado, dentro de "
                                         "unos minutos.")
                              .arg(bd.nombre()),
                          e.sqlcode(), e.codigos());
    }

    // What is left now that this workstation holds the upgrade (another may have done it meanwhile:
    // then the copy made here is not of the database as it was before, and goes).
    const Estado antes = estado;
    estado = leerEstado(bd);
    const QList<Script> lista = pendientes(estado);
    if (estado.enCurso && estado.version > 0 && !estado.aplicadas.contains(estado.version)
        && std::none_of(todos.begin(), todos.end(), [&](const Script& s) { return s.version == estado.version; })) {
        if (!parcial.isEmpty()) QFile::remove(parcial);
        throw fb::ErrorBD(QStringLiteral("La base de datos %1 quedó a medio actualizar por una versión más nueva del "
                                         "programa (script %2). Arranque esa versión para que termine la actualización.")
                              .arg(bd.nombre())
                              .arg(estado.version),
                          0, {});
    }
    // Between two scripts of an upgrade a newer program began, this program has nothing to do and
    // leaves its record for that program to finish.
    if (estado.enCurso && lista.isEmpty()
        && std::any_of(estado.aplicadas.begin(), estado.aplicadas.end(), [&](int v) {
               return std::none_of(todos.begin(), todos.end(), [&](const Script& s) { return s.version == v; });
           })) {
        if (!parcial.isEmpty()) QFile::remove(parcial);
        cerrojo.rollback();
        return;
    }
    QString copia;
    if (!parcial.isEmpty()) {
        if (!estado.enCurso && estado.aplicadas == antes.aplicadas && !lista.isEmpty()) {
            copia = copiaEnSuSitio(parcial, nombreCopia(bd.nombre(), desde));
            avisar(base, Paso::CopiaHecha);
        } else {
            QFile::remove(parcial);
        }
    }
    if (!estado.enCurso && !lista.isEmpty()) {
        const int inicial = estado.aplicadas.isEmpty() ? 0 : *std::max_element(estado.aplicadas.begin(), estado.aplicadas.end());
        ejecutarSolo(bd,
                     QStringLiteral("UPDATE OR INSERT INTO ACTUALIZACION_ESQUEMA (FILA, DESDE, VERSION, SENTENCIAS) "
                                    "VALUES (1, :D, NULL, 0) MATCHING (FILA)"),
                     {{QStringLiteral("D"), inicial}});
    } else if (local && estado.desde > 0 && QFileInfo::exists(nombreCopia(bd.nombre(), estado.desde))) {
        copia = nombreCopia(bd.nombre(), estado.desde);
    }

    const QString progreso = QStringLiteral("UPDATE ACTUALIZACION_ESQUEMA SET VERSION = :V, SENTENCIAS = :K WHERE FILA = 1");
    for (const Script& s : lista) {
        const QStringList& sql = sentenciasDe(s);
        const int primera = (estado.enCurso && estado.version == s.version) ? std::min<int>(estado.sentencias, sql.size()) : 0;
        fb::Transaccion tr;
        tr.anadirBase(&bd);
        int k = primera;
        bool barrida = false;
        for (;;) {
            try {
                // Each statement is committed with the count of those done: DDL becomes usable only
                // once committed, and a start after a cut carries on with the next statement.
                for (; k < sql.size(); ++k) {
                    tr.iniciar();
                    fb::ejecutarDirecto(bd, tr, sql.at(k));
                    avisar(base, Paso::SentenciaEjecutada, s.version, k + 1);
                    fb::ejecutar(bd, tr, progreso, {{QStringLiteral("V"), s.version}, {QStringLiteral("K"), k + 1}});
                    tr.commit();
                    avisar(base, Paso::SentenciaConfirmada, s.version, k + 1);
                }
                tr.iniciar();
                fb::ejecutar(bd, tr,
                             QStringLiteral("INSERT INTO VERSION_ESQUEMA (VERSION, SCRIPT, APLICADO) VALUES (:V, :S, CURRENT_TIMESTAMP)"),
                             {{QStringLiteral("V"), s.version}, {QStringLiteral("S"), s.nombre}});
                fb::ejecutar(bd, tr, progreso, {{QStringLiteral("V"), QVariant()}, {QStringLiteral("K"), 0}});
                tr.commit();
                avisar(base, Paso::ScriptRegistrado, s.version, sql.size());
                break;
            } catch (const fb::ErrorBD& e) {
                try {
                    if (tr.activa()) tr.rollback();
                } catch (const fb::ErrorBD&) {
                }
                // Once per script: what a cut left in the catalogue is swept and the statement tried again.
                if (!barrida && !e.esConexion()) {
                    barrida = true;
                    barrer(bd);
                    continue;
                }
                throw fb::ErrorBD(textoFallo(s, std::min<int>(k + 1, sql.size()), sql.size(), e.mensaje(), bd, copia),
                                  e.sqlcode(), e.codigos());
            }
        }
        estado.enCurso = false; // a script left half done is finished: the next ones start at their first statement
    }
    ejecutarSolo(bd, QStringLiteral("DELETE FROM ACTUALIZACION_ESQUEMA WHERE FILA = 1"));
    cerrojo.rollback();
}

} // namespace Esquema
