// Desktop opening through xdg-open / xdg-mime; see escritorio.h.
#include "escritorio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace plataforma {

namespace {

// The test opener, kept in a function-local static. It stays empty until setAbridor gives one, and
// while it is empty AbrirConEscritorio starts a real process.
std::function<bool(const QString&)>& abridor()
{
    static std::function<bool(const QString&)> f;
    return f;
}

// The opener program to start and how many milliseconds its answer is waited for. An empty
// programa means xdg-open is looked up on the PATH at each call.
struct Apertura {
    QString programa;
    int espera = 2000;
};

Apertura& apertura()
{
    static Apertura a;
    return a;
}

// Writes the reason only when the caller asked for one and always returns false, so each failing
// path ends in a single return.
bool fallar(QString* error, const QString& texto)
{
    if (error) *error = texto;
    return false;
}

// The last line the opener wrote on its error output: its own reason.
QString motivo(QProcess& p)
{
    const QStringList lineas = QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Empty when the opener wrote nothing on its error output; the caller then reports that no
    // program can open the file.
    return lineas.isEmpty() ? QString() : lineas.last().trimmed();
}

} // namespace

void setAbridor(std::function<bool(const QString&)> a) { abridor() = std::move(a); }

void setProgramaApertura(const QString& ruta, int milisegundosEspera)
{
    apertura().programa = ruta;
    // A negative wait becomes 0. The waiting loop then never runs, and only an opener that has
    // already ended is judged by its exit.
    apertura().espera = std::max(0, milisegundosEspera);
}

bool AbrirConEscritorio(const QString& fichero, QString* error)
{
    const QString ruta = QFileInfo(fichero).absoluteFilePath();
    // An empty name is refused outright; any other name is tested on its absolute path, which is
    // also the path handed to the opener.
    if (fichero.isEmpty() || !QFileInfo::exists(ruta)) return fallar(error, QStringLiteral("No existe el fichero %1").arg(ruta));
    // A test opener, once set, decides the outcome alone, and no process is started.
    if (abridor()) {
        if (abridor()(ruta)) return true;
        return fallar(error, QStringLiteral("No se ha podido abrir el fichero %1").arg(ruta));
    }
    const QString programa = apertura().programa.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open"))
                                                           : apertura().programa;
    if (programa.isEmpty())
        return fallar(error, QStringLiteral("No hay ningún programa del escritorio para abrir el fichero %1").arg(ruta));

    // The process outlives this call when the opener keeps running (some run the program in the
    // foreground): it is freed when it ends.
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(programa);
    p->setArguments({ruta});
    p->setStandardInputFile(QProcess::nullDevice());
    p->start();
    // An opener that cannot start is deleted here, so only a started process can outlive the call.
    if (!p->waitForStarted(5000)) {
        const QString e = p->errorString();
        delete p;
        return fallar(error, QStringLiteral("No se ha podido iniciar el programa que abre el fichero %1: %2").arg(ruta, e));
    }
    QElapsedTimer reloj;
    reloj.start();
    // Ends when the opener exits or the wait runs out. With the default 2000 ms, an opener still
    // running at 2 s is taken as having started the program.
    while (p->state() != QProcess::NotRunning && reloj.elapsed() < apertura().espera) {
        // The windows keep painting while the opener answers.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        p->waitForFinished(30);
    }
    if (p->state() != QProcess::NotRunning) {
        // It is left running and freed when it finishes, being owned by the application meanwhile.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        return true;
    }
    // A crash or a non-zero exit code counts as a failure, with the opener's last error line as
    // the reason.
    const bool bien = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    const QString razon = motivo(*p);
    delete p;
    if (bien) return true;
    return fallar(error, razon.isEmpty() ? QStringLiteral("No hay ningún programa que pueda abrir el fichero %1").arg(ruta)
                                         : QStringLiteral("No se ha podido abrir el fichero %1: %2").arg(ruta, razon));
}

// The .desktop file found in the first applications folder that holds it. Empty when xdg-mime is
// missing, takes over 3 s or answers nothing.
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

bool DocumentoEnUso(const QString& fichero)
{
    const QFileInfo f(fichero);
    const QString carpeta = f.absolutePath();
    const QString nombre = f.fileName();
    if (QFileInfo::exists(QDir(carpeta).filePath(QStringLiteral(".~lock.") + nombre + QLatin1Char('#')))) return true;
    // Word's lock name replaces the name's first two characters with "~$", so "Informe.docx" is
    // looked for as "~$forme.docx".
    if (nombre.size() > 2 && QFileInfo::exists(QDir(carpeta).filePath(QStringLiteral("~$") + nombre.mid(2)))) return true;

    // Any process of this user that has the file open.
    const QString destino = f.canonicalFilePath();
    // A file with no canonical path (it does not exist) is taken as not in use.
    if (destino.isEmpty()) return false;
    const QDir proc(QStringLiteral("/proc"));
    const QString propio = QString::number(::getpid());
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The program's own process is skipped so its own open handles do not count. Entries not
        // starting with a digit are not processes.
        if (pid == propio || pid.isEmpty() || !pid.at(0).isDigit()) continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == destino) return true;
    }
    return false;
}

} // namespace plataforma
