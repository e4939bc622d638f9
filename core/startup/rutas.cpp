// Program folder, location file and documents root; see rutas.h.
#include "rutas.h"

#include "core/state/globales.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace rutas {

static const QLatin1String kLocalhost("LOCALHOST:");

bool esFormaWindows(const QString& ruta)
{
    // The optional group is a server name without slash, backslash or colon.
    // "SERVIDOR:D:\DESPACHO" and "C:\X" match. "servidor:/srv" does not, because a slash follows
    // the first colon.
    static const QRegularExpression unidad(QStringLiteral("^([^/\\\\:]+:)?[A-Za-z]:"));
    return ruta.contains('\\') || unidad.match(ruta).hasMatch();
}

QString normalizarRutaDatos(const QString& linea)
{
    const QString r = linea.trimmed();
    // POSIX paths keep their case because their file systems tell cases apart.
    return esFormaWindows(r) ? r.toUpper() : r;
}

// "HOST:/path" of a Firebird server (not a drive letter, not a local path).
static bool separarServidor(const QString& ruta, QString* servidor, QString* camino)
{
    const int dos = ruta.indexOf(':');
    // A missing colon (-1), a leading colon (0) or a colon at 1 (a one-letter host, like a drive)
    // is not a server. A leading slash marks a local folder.
    if (dos <= 1 || ruta.startsWith('/')) return false;
    const QString host = ruta.left(dos);
    // A host with a slash is taken only as "host/port": "servidor/3051:/srv" gives the server
    // "servidor" and the path "/srv".
    if (host.contains('/') && !QRegularExpression(QStringLiteral("^[^/]+/\\d+$")).match(host).hasMatch()) return false;
    *servidor = host.section('/', 0, 0);
    *camino = ruta.mid(dos + 1);
    return true;
}

static QString derivarWindows(const QString& rutaDatos)
{
    QString r;
    // A local drive or LOCALHOST value loses both forms of the LOCALHOST prefix:
    // "LOCALHOST:C:\DESPACHO" gives "C:\DESPACHO".
    if (rutaDatos.mid(1, 2) == QLatin1String(":\\") || rutaDatos.contains(QLatin1String("LOCALHOST"))) {
        r = rutaDatos;
        r.remove(kLocalhost);
        r.remove(QStringLiteral("\\\\LOCALHOST\\"));
        return r;
    }
    if (!rutaDatos.startsWith(QLatin1String("\\\\"))) {
        // SERVIDOR:D:\DESPACHO → \\SERVIDOR\DESPACHO (drives A and B are left alone).
        r = QStringLiteral("\\\\") + rutaDatos;
        // Example: "SERVIDOR:D:\DESPACHO" becomes "\\SERVIDOR:D:\DESPACHO", and replacing ":D:\"
        // with "\" gives "\\SERVIDOR\DESPACHO".
        for (char c = 'C'; c <= 'Z'; ++c) r.replace(QStringLiteral(":%1:\\").arg(QChar(c)), QStringLiteral("\\"));
        return r.toUpper();
    }
    // \\SERVIDOR\D:\DESPACHO → \\SERVIDOR\DESPACHO
    r = rutaDatos;
    // Example: "\\SERVIDOR\D:\DESPACHO" has "\D:\" replaced with "\", giving
    // "\\SERVIDOR\DESPACHO".
    for (char c = 'C'; c <= 'Z'; ++c) r.replace(QStringLiteral("\\%1:\\").arg(QChar(c)), QStringLiteral("\\"));
    return r.toUpper();
}

QString derivarRutaCompartida(const QString& rutaDatos, const QString& raizDocumentos, const QString& entorno)
{
    // Windows forms are tested first, so only a POSIX LOCALHOST value reaches the prefix check
    // below, and that check ignores case.
    if (esFormaWindows(rutaDatos)) return derivarWindows(rutaDatos);
    if (rutaDatos.startsWith(kLocalhost, Qt::CaseInsensitive)) return rutaDatos.mid(kLocalhost.size());
    QString servidor, camino;
    // A local POSIX folder such as /srv/despacho is its own documents root.
    if (!separarServidor(rutaDatos, &servidor, &camino)) return rutaDatos;
    // The database is on another machine: its documents are a mounted share.
    if (!raizDocumentos.trimmed().isEmpty()) return raizDocumentos.trimmed();
    if (!entorno.trimmed().isEmpty()) return entorno.trimmed();
    // Example: "servidor:/srv/despacho" gives "/mnt/servidor//srv/despacho", and cleanPath folds
    // the doubled slash into "/mnt/servidor/srv/despacho".
    return QDir::cleanPath(QStringLiteral("/mnt/") + servidor + QLatin1Char('/') + camino);
}

QString alternarLocalhost(const QString& rutaDatos)
{
    if (esFormaWindows(rutaDatos)) {
        // "C:\DESPACHO" becomes "LOCALHOST:C:\DESPACHO". A server form such as
        // "\\SERVIDOR\DESPACHO" reaches the final return unchanged.
        if (rutaDatos.mid(1, 2) == QLatin1String(":\\")) return kLocalhost + rutaDatos;
        if (rutaDatos.contains(QLatin1String("LOCALHOST"))) {
            QString r = rutaDatos;
            return r.remove(kLocalhost);
        }
        return rutaDatos;
    }
    if (rutaDatos.startsWith('/')) return kLocalhost + rutaDatos;
    if (rutaDatos.startsWith(kLocalhost, Qt::CaseInsensitive)) return rutaDatos.mid(kLocalhost.size());
    return rutaDatos;
}

QString decodificar(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString t = utf8(bytes);
    // Latin-1 maps every byte to a character, so the fallback cannot fail.
    if (!utf8.hasError()) return t;
    return QString::fromLatin1(bytes);
}

} // namespace rutas

QString FicheroUbicacion() { return RutaAplicacion + QStringLiteral("/pleitora.sys"); }

bool ConfigurarRutas(const QString& unidad, QString* error)
{
    // These globals are reset before any step that can fail, so they hold their start values even
    // when the function returns false.
    personal.SoloSuAgenda = QStringLiteral("N");
    IdiomaActual = 0;
    AplicacionIniciada = 0;

    // A relative unidad is resolved against the current working folder.
    UnidadAplicacion = QDir::cleanPath(QDir(unidad).absolutePath());
    RutaAplicacion = QDir::cleanPath(UnidadAplicacion + QStringLiteral("/pleitora/pleitora"));
    RutaAplicacionBase = RutaAplicacion;
    RutaDatos.clear();
    RutaCompartida.clear();

    auto fallo = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    // mkpath may succeed on a path that already exists, so isDir confirms that the path is a
    // folder and not a file.
    if (!QDir().mkpath(RutaAplicacion) || !QFileInfo(RutaAplicacion).isDir())
        return fallo(QStringLiteral("No se puede crear la carpeta del programa %1").arg(RutaAplicacion));

    const QString fichero = FicheroUbicacion();
    const QString semilla = UnidadAplicacion + QStringLiteral("/pleitora.sys");
    // When the seed copy fails, the file is still missing below, and a new one holding the program
    // folder is written instead.
    if (QFileInfo::exists(semilla) && !QFileInfo::exists(fichero)) QFile::copy(semilla, fichero);

    QString primera, segunda;
    if (QFileInfo::exists(fichero)) {
        QFile f(fichero);
        if (!f.open(QIODevice::ReadOnly))
            return fallo(QStringLiteral("No se puede leer el fichero %1: %2").arg(fichero, f.errorString()));
        // Splitting on '\n' and then removing '\r' reads CRLF files too. value() gives an empty
        // string for a missing second line.
        const QStringList lineas = rutas::decodificar(f.readAll()).split('\n');
        primera = lineas.value(0);
        segunda = lineas.value(1);
        primera.remove('\r');
        segunda.remove('\r');
        // An empty location would put the database at the root of the file system.
        if (primera.trimmed().isEmpty()) primera = RutaAplicacion;
    } else {
        // No location anywhere: the database lives in the program folder itself.
        primera = RutaAplicacion;
        QFile f(fichero);
        if (!f.open(QIODevice::WriteOnly) || f.write(primera.toUtf8()) < 0)
            return fallo(QStringLiteral("No se puede crear el fichero %1: %2").arg(fichero, f.errorString()));
    }
    RutaDatos = rutas::normalizarRutaDatos(primera);
    // For a Windows-form folder the second line is ignored, and the root comes from the Windows
    // rules.
    RutaCompartida = rutas::derivarRutaCompartida(RutaDatos, rutas::esFormaWindows(RutaDatos) ? QString() : segunda,
                                                  qEnvironmentVariable("PLEITORA_COMPARTIDA"));
    return true;
}

bool ConfigurarRutas(QString* error)
{
    QString unidad = qEnvironmentVariable("PLEITORA_UNIDAD");
    // A variable that is set but empty counts as unset.
    if (unidad.isEmpty()) unidad = QDir::homePath();
    return ConfigurarRutas(unidad, error);
}
