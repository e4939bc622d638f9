// Handing a mail to the desktop's mail program; see mime_escritorio.h.
#include "mime_escritorio.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace plataforma {

// A function-local static holds the program chosen through setProgramaCorreo; an empty string
// means none was chosen.
static QString& programaElegido()
{
    static QString p;
    return p;
}

void setProgramaCorreo(const QString& ruta) { programaElegido() = ruta; }

QString programaCorreo()
{
    // A chosen path wins without any check here; otherwise xdg-email is searched for in PATH,
    // giving "" when it is not found.
    if (!programaElegido().isEmpty()) return programaElegido();
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

bool ProgramaCorreoDisponible()
{
    const QString p = programaCorreo();
    // A chosen path that does not exist or cannot be executed counts as unavailable, just as a
    // missing xdg-email does.
    return !p.isEmpty() && QFileInfo(p).isExecutable();
}

bool EntregarAProgramaCorreo(const CorreoEscritorio& correo, QString* error)
{
    auto fallar = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    if (!ProgramaCorreoDisponible()) return fallar(QStringLiteral("No se encuentra el programa de correo del escritorio (xdg-email)"));
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& c : correo.cc)
        if (!c.trimmed().isEmpty()) args << QStringLiteral("--cc") << c.trimmed();
    // Line breaks in a subject would reach the mail program's own command line.
    QString asunto = correo.asunto;
    asunto.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    args << QStringLiteral("--subject") << asunto;
    args << QStringLiteral("--body") << correo.cuerpo;
    for (const QString& a : correo.adjuntos) {
        const QFileInfo f(a);
        // One missing attachment stops the delivery before the tool starts, so no compose window
        // opens with only some of the files.
        if (!f.isFile()) return fallar(QStringLiteral("No se encuentra el fichero adjunto %1").arg(a));
        args << QStringLiteral("--attach") << f.absoluteFilePath();
    }
    // The recipient goes last, as the one positional argument after every option.
    args << correo.para.trimmed();
    // The tool runs on its own: true means only that it started, not that the user sent the mail.
    if (!QProcess::startDetached(programaCorreo(), args))
        return fallar(QStringLiteral("No se ha podido iniciar el programa de correo del escritorio"));
    return true;
}

} // namespace plataforma
