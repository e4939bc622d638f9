// Program entry sequence; see programa.h.
#include "programa.h"

#include "mainform.h"
#include "servicios.h"

#include "core/data/dm.h"
#include "core/iban/iban.h"
#include "core/startup/arranque.h"
#include "core/startup/rutas.h"
#include "core/ui/mensajes.h"
#include "platform/mutex_nombrado.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <pthread.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

// SIGTERM and SIGINT (the session ending, Ctrl+C in a terminal) close the main window as its
// frame would: children first, then the commit of the shared transaction.
// Both signals are blocked in every thread before any library starts one, and a thread of ours
// waits for them. The Firebird client's own handlers on these signals (they shut every
// attachment down) never run, and no engine thread is interrupted: a handled signal has been
// seen to leave the engine's last detach spinning. Programs started through QProcess get a
// clean signal mask.
static int s_senal[2] = {-1, -1};

static sigset_t senalesDeCierre()
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    return s;
}

static void esperarSenales()
{
    const sigset_t s = senalesDeCierre();
    ::pthread_sigmask(SIG_BLOCK, &s, nullptr);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_senal) != 0) return;
    std::thread([s] {
        int senal = 0;
        while (::sigwait(&s, &senal) == 0) {
            const char c = 1;
            [[maybe_unused]] const ssize_t n = ::write(s_senal[0], &c, 1);
        }
    }).detach();
}

static void cerrarConSenales(TMainForm* principal)
{
    if (s_senal[1] < 0) return;
    auto* aviso = new QSocketNotifier(s_senal[1], QSocketNotifier::Read, principal);
    QObject::connect(aviso, &QSocketNotifier::activated, principal, [principal] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(s_senal[1], &c, 1);
        // In the middle of the start-up (the log-in may be asking) the window closes once it ends.
        if (principal->arranqueHecho()) principal->close();
        else
            QObject::connect(principal, &TMainForm::arranqueTerminado, principal, &QWidget::close,
                             Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
}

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
    esperarSenales();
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
    RegistrarServicios();
    int resultado = 0;
    {
        TMainForm principal;
        // Maximized: the screen's work area also where no window manager does it.
        if (const QScreen* pantalla = QGuiApplication::primaryScreen()) principal.setGeometry(pantalla->availableGeometry());
        principal.showMaximized();
        cerrarConSenales(&principal);
        // The deferred start-up work runs the one-time IBAN conversion in its window.
        setTraspasarCCC([&principal] { TraspasarCCC(&principal); });
        resultado = app.exec();
    }
    setTraspasarCCC(nullptr);
    CerrarBasesDeDatos(modulo);
    dm = nullptr;
    return resultado;
}
