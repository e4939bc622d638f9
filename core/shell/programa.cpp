// Program entry sequence; see programa.h.
#include "programa.h"

#include "mainform.h"

#include "core/data/dm.h"
#include "core/startup/arranque.h"
#include "core/startup/rutas.h"
#include "core/ui/mensajes.h"
#include "platform/mutex_nombrado.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

#include <unistd.h>

// The embedded engine keeps its lock files in /tmp/firebird. Once the Firebird server is
// installed that folder belongs to it, and a user who may not write there gets a folder of his
// own (one program instance per user, so nobody else opens his databases through it).
static void prepararBloqueosFirebird()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) return;
    const QByteArray defecto("/tmp/firebird");
    if (!QDir(QString::fromLatin1(defecto)).exists() || ::access(defecto.constData(), W_OK | X_OK) == 0) return;
    QString propia = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (propia.isEmpty()) propia = QDir::tempPath() + QStringLiteral("/pleitora-%1").arg(::getuid());
    propia += QStringLiteral("/firebird");
    QDir().mkpath(propia);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(propia));
}

int ejecutarPrograma(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pleitora"));
    QApplication::setApplicationVersion(QStringLiteral("7.0"));
    QLocale::setDefault(QLocale::system());

    QString error;
    if (!ConfigurarRutas(&error)) {
        MostrarMensaje(error, mtError, mbOk, 0);
        return 1;
    }
    if (plataforma::AplicacionArrancada(QStringLiteral("pleitora"))) {
        MostrarMensaje(QStringLiteral("La aplicación está arrancada"), mtInformacion, mbOk, 0);
        return 0;
    }
    prepararBloqueosFirebird();

    Tdm modulo;
    dm = &modulo;
    int resultado = 0;
    {
        TMainForm principal;
        principal.showMaximized();
        resultado = app.exec();
    }
    CerrarBasesDeDatos(modulo);
    dm = nullptr;
    return resultado;
}
