// Program entry sequence; see programa.h.
#include "programa.h"

#include "mainform.h"
#include "servicios.h"

#include "core/data/dm.h"
#include "core/iban/iban.h"
#include "core/startup/aplicacion.h"
#include "core/startup/arranque.h"
#include "core/startup/rutas.h"
#include "core/ui/mensajes.h"
#include "platform/mutex_nombrado.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

// SIGTERM and SIGINT (the session ending, Ctrl+C in a terminal) end the program at any moment:
// every modal window open then (a start-up message, the log-in, a question) ends as closed
// without an answer, and the main window closes as its frame would: each child window offers
// its pending changes on the way out, then the databases are closed. A second signal ends the
// program at once: what no unit of work committed is rolled back, nothing is asked; so does a
// close that has not ended 30 seconds after the signal (a question nobody answers).
// Both signals are blocked in every thread before any library starts one, and a thread of ours
// waits for them. The Firebird client's own handlers on these signals (they shut every
// attachment down) never run, and no engine thread is interrupted: a handled signal has been
// seen to leave the engine's last detach spinning. Programs started through QProcess get a
// clean signal mask.
static int s_senal[2] = {-1, -1};
static QPointer<TMainForm> s_principal;
static int s_senalesRecibidas = 0;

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
            const char c = static_cast<char>(senal);
            [[maybe_unused]] const ssize_t n = ::write(s_senal[0], &c, 1);
        }
    }).detach();
}

// The main window closes once no modal window is left in front of it (one that refused to
// close keeps it waiting: the user is being asked).
static void cerrarPrincipalCuandoPueda()
{
    if (!s_principal) return;
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, qApp, cerrarPrincipalCuandoPueda);
        return;
    }
    s_principal->close();
}

// Ends the program at once: what no unit of work committed is rolled back, nothing is asked.
[[noreturn]] static void terminarYa(int senal, const char* motivo)
{
    std::fprintf(stderr, "pleitora: %s (señal %d): se termina sin grabar lo pendiente\n", motivo, senal);
    std::fflush(stderr);
    if (dm) dm->abandonar();
    std::_Exit(128 + senal);
}

static void alRecibirSenal(int senal)
{
    if (++s_senalesRecibidas > 1) terminarYa(senal, "segunda señal");
    // Nobody may be there to answer what closing asks: it never waits longer than this.
    QTimer::singleShot(30000, qApp, [senal] { terminarYa(senal, "el cierre no ha terminado en 30 segundos"); });
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal()) continue;
        if (auto* d = qobject_cast<QDialog*>(w)) QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
        else QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    }
    if (!s_principal) return; // a start-up message: the program ends once it is closed
    // In the middle of the start-up (the log-in may be asking) the window closes once it ends.
    if (s_principal->arranqueHecho()) QTimer::singleShot(0, qApp, cerrarPrincipalCuandoPueda);
    else
        QObject::connect(s_principal, &TMainForm::arranqueTerminado, qApp, cerrarPrincipalCuandoPueda,
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

static void atenderSenales(QObject* dueno)
{
    if (s_senal[1] < 0) return;
    auto* aviso = new QSocketNotifier(s_senal[1], QSocketNotifier::Read, dueno);
    QObject::connect(aviso, &QSocketNotifier::activated, dueno, [] {
        char c = 0;
        if (::read(s_senal[1], &c, 1) == 1) alRecibirSenal(c);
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
    AplicacionPrograma app(argc, argv);
    atenderSenales(&app);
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
        s_principal = &principal;
        principal.showMaximized();
        // The deferred start-up work runs the one-time IBAN conversion in its window.
        setTraspasarCCC([&principal] { TraspasarCCC(&principal); });
        resultado = app.exec();
    }
    s_principal = nullptr;
    setTraspasarCCC(nullptr);
    CerrarBasesDeDatos(modulo);
    dm = nullptr;
    return resultado;
}
