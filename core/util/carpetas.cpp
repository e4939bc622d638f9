// The documents tree; see carpetas.h.
#include "core/util/carpetas.h"

#include "core/state/globales.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <stdexcept>

// The magnitude is filled with '0' to the width and the sign put before it; a wider number is not
// cut: (-7, 4) gives "-0007", (123456, 4) gives "123456".
QString RellenoCarpeta(qint64 valor, int ancho)
{
    const QString digitos = QString::number(valor < 0 ? -valor : valor);
    const QString relleno = digitos.size() < ancho ? QString(ancho - digitos.size(), QLatin1Char('0')) : QString();
    return (valor < 0 ? QStringLiteral("-") : QString()) + relleno + digitos;
}

QString NombreCarpetaExpediente(int ano, int numero)
{
    return RellenoCarpeta(ano, 4) + QLatin1Char('-') + RellenoCarpeta(numero, 6);
}

QString CarpetaArchivos()
{
    QString raiz = RutaCompartida;
    while (raiz.size() > 1 && (raiz.endsWith(QLatin1Char('/')) || raiz.endsWith(QLatin1Char('\\')))) raiz.chop(1);
    return raiz + QStringLiteral("/ARCHIVOS");
}

QString CarpetaExpediente(int ano, int numero)
{
    return CarpetaArchivos() + QLatin1Char('/') + NombreCarpetaExpediente(ano, numero);
}

QString CarpetaCliente(int codigo)
{
    return CarpetaArchivos() + QStringLiteral("/CLIENTES/") + RellenoCarpeta(codigo, 5);
}

QString CarpetaActuacion(int codigo)
{
    // Codes above 9999 take six digits, the rest four: 42 gives "0042", 12345 gives "012345".
    return CarpetaArchivos() + QStringLiteral("/ACTUACIONES/") + RellenoCarpeta(codigo, codigo > 9999 ? 6 : 4);
}

QString CarpetaPoder(int numero)
{
    return CarpetaArchivos() + QStringLiteral("/PODERES/") + RellenoCarpeta(numero, 4);
}

void CrearCarpetaDocumentos(const QString& carpeta)
{
    const QString archivos = CarpetaArchivos();
    QString ruta = QDir::cleanPath(carpeta);
    // The path is cleaned first, so ".." cannot climb out, and the '/' after ARCHIVOS keeps a
    // sibling such as "ARCHIVOS2" from passing.
    if (ruta != archivos && !ruta.startsWith(archivos + QLatin1Char('/')))
        throw std::runtime_error(QStringLiteral("La carpeta %1 no está bajo %2").arg(ruta, archivos).toStdString());
    // The shared root itself is never created here: a missing root is an unmounted share.
    const QString raiz = QFileInfo(archivos).path();
    if (!QFileInfo(raiz).isDir())
        throw std::runtime_error(QStringLiteral("No existe la carpeta de documentos %1").arg(raiz).toStdString());
    QString actual = archivos;
    const QStringList niveles = ruta.mid(archivos.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Step -1 checks ARCHIVOS itself; each later step adds one level, skips an existing one and
    // otherwise uses mkdir, so a failure names that level.
    for (int i = -1; i < niveles.size(); ++i) {
        if (i >= 0) actual += QLatin1Char('/') + niveles.at(i);
        if (QFileInfo(actual).isDir()) continue;
        if (!QDir().mkdir(actual))
            throw std::runtime_error(QStringLiteral("No se ha podido crear la carpeta %1").arg(actual).toStdString());
    }
}

bool CarpetaConFicheros(const QString& carpeta)
{
    QDirIterator it(carpeta, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo f = it.fileInfo();
        // Only files directly inside count: subfolders are not listed, and hidden entries or ones
        // whose target does not exist are skipped.
        if (f.isHidden() || !f.exists()) continue;
        return true;
    }
    return false;
}

QString CarpetaProvisionalExpediente(const QString& clave)
{
    return CarpetaArchivos() + QStringLiteral("/.NUEVOS/") + clave;
}

static bool vacia(const QString& carpeta)
{
    // Hidden and system entries count here, so a folder holding only hidden files is not empty and
    // is still set aside.
    return QDir(carpeta).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

static bool bajoArchivos(const QString& carpeta)
{
    const QString archivos = CarpetaArchivos();
    const QString ruta = QDir::cleanPath(carpeta);
    // Strictly below ARCHIVOS: ARCHIVOS itself is false, so it is never removed whole.
    return ruta.startsWith(archivos + QLatin1Char('/'));
}

QString ApartarCarpetaDocumentos(const QString& carpeta)
{
    const QString ruta = QDir::cleanPath(carpeta);
    if (!QFileInfo(ruta).isDir() || vacia(ruta)) return {};
    QString nuevo = ruta + QStringLiteral(" (anterior)");
    // The first free name: " (anterior)", then " (anterior 2)", " (anterior 3)" and so on.
    for (int n = 2; QFileInfo::exists(nuevo); ++n) nuevo = ruta + QStringLiteral(" (anterior %1)").arg(n);
    if (!QDir().rename(ruta, nuevo))
        throw std::runtime_error(QStringLiteral("No se ha podido apartar la carpeta %1").arg(ruta).toStdString());
    return nuevo;
}

QString TrasladarCarpetaDocumentos(const QString& origen, const QString& destino)
{
    const QString desde = QDir::cleanPath(origen);
    const QString hasta = QDir::cleanPath(destino);
    if (desde == hasta) return {};
    // Whatever already fills the destination is moved aside first; that new name is returned, or
    // "" when nothing was moved.
    const QString apartada = ApartarCarpetaDocumentos(hasta);
    if (!QFileInfo(desde).isDir()) return apartada;
    // A destination still present here is empty. Otherwise its parent is built; if the whole
    // rename fails, the destination is created and the entries are moved one by one.
    if (!QFileInfo(hasta).isDir()) {
        CrearCarpetaDocumentos(QFileInfo(hasta).path());
        // The whole folder in one step when the destination is not there.
        if (QDir().rename(desde, hasta)) return apartada;
        CrearCarpetaDocumentos(hasta);
    }
    QDir d(desde);
    for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString a = hasta + QLatin1Char('/') + f.fileName();
        if (!QDir().rename(f.absoluteFilePath(), a))
            throw std::runtime_error(QStringLiteral("No se ha podido llevar %1 a la carpeta %2").arg(f.fileName(), hasta).toStdString());
    }
    QDir().rmdir(desde);
    return apartada;
}

void BorrarCarpetaDocumentos(const QString& carpeta)
{
    // An empty path or one not strictly under ARCHIVOS is ignored without notice.
    if (carpeta.isEmpty() || !bajoArchivos(carpeta)) return;
    QDir(QDir::cleanPath(carpeta)).removeRecursively();
}
