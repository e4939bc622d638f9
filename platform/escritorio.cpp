// Desktop opening through QDesktopServices / xdg-mime; see escritorio.h.
#include "escritorio.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace plataforma {

static std::function<bool(const QString&)>& abridor()
{
    static std::function<bool(const QString&)> f;
    return f;
}

void setAbridor(std::function<bool(const QString&)> a) { abridor() = std::move(a); }

bool AbrirConEscritorio(const QString& fichero)
{
    if (!QFileInfo::exists(fichero)) return false;
    if (abridor()) return abridor()(fichero);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fichero).absoluteFilePath()));
}

QString ProgramaAsociado(const QString& fichero)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return {};
    const QString tipo = QMimeDatabase().mimeTypeForFile(fichero).name();
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), tipo});
    if (!p.waitForFinished(3000)) return {};
    const QString escritorio = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    if (escritorio.isEmpty()) return {};
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QString ruta = dir + '/' + escritorio;
        if (QFileInfo::exists(ruta)) return ruta;
    }
    return {};
}

} // namespace plataforma
