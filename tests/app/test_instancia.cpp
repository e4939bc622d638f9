// One program per user session: a second instance says "La aplicación está arrancada" and ends
// before it touches any database; another session starts on its own.
#include "support/entorno.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>

namespace {

// A process of the program in a session (runtime folder) and an office folder of its own.
struct Instancia {
    QProcess proceso;
    QString unidad;

    Instancia(const QString& nombre, const QString& sesion)
    {
        unidad = prueba::carpetaTemporal() + "/instancia_" + nombre;
        QDir(unidad).removeRecursively();
        QDir().mkpath(unidad);
        QDir().mkpath(sesion);
        ::chmod(sesion.toLocal8Bit().constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PLEITORA_UNIDAD", unidad);
        env.insert("XDG_RUNTIME_DIR", sesion);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        proceso.setProcessEnvironment(env);
        proceso.setProgram(PLEITORA_AYUDANTE);
    }
    ~Instancia()
    {
        if (proceso.state() != QProcess::NotRunning) {
            proceso.kill();
            proceso.waitForFinished(5000);
        }
    }
    bool baseCreada() const { return QFileInfo::exists(unidad + "/pleitora/pleitora/DATOS/DatxSP77.IB"); }
};

} // namespace

TEST(Instancia, SegundaInstanciaSeNiegaYTerminaSinConectar)
{
    const QString sesion = prueba::carpetaTemporal() + "/sesion_comun";
    Instancia primera("primera", sesion);
    primera.proceso.start();
    ASSERT_TRUE(primera.proceso.waitForStarted(5000));
    // The first one is up once it has made its database.
    ASSERT_TRUE(QTest::qWaitFor([&] { return primera.baseCreada(); }, 30000)) << primera.proceso.readAllStandardError().toStdString();

    Instancia segunda("segunda", sesion);
    segunda.proceso.start();
    ASSERT_TRUE(segunda.proceso.waitForFinished(30000));
    EXPECT_EQ(segunda.proceso.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda.proceso.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(segunda.proceso.readAllStandardOutput()).trimmed(), "MENSAJE|2|4|La aplicación está arrancada");
    EXPECT_FALSE(QDir(segunda.unidad + "/pleitora/pleitora/DATOS").exists());
    EXPECT_EQ(primera.proceso.state(), QProcess::Running);

    // Another session (another user logged in) is not held back.
    Instancia otraSesion("otra_sesion", prueba::carpetaTemporal() + "/sesion_otra");
    otraSesion.proceso.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return otraSesion.baseCreada(); }, 30000));
    EXPECT_EQ(otraSesion.proceso.state(), QProcess::Running);
    EXPECT_EQ(otraSesion.proceso.readAllStandardOutput(), QByteArray());

    // SIGTERM closes the window as its frame would: a clean exit.
    primera.proceso.terminate();
    ASSERT_TRUE(primera.proceso.waitForFinished(15000));
    EXPECT_EQ(primera.proceso.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(primera.proceso.exitCode(), 0);
    EXPECT_EQ(primera.proceso.readAllStandardOutput(), QByteArray()); // no message on the way out
}

// A signal ends the program also while a start-up message is open (nobody there to answer it):
// the message closes as if closed without a button and the program ends cleanly.
TEST(Instancia, UnaSenalTerminaAunqueHayaUnMensajeDeArranqueAbierto)
{
    const QString sesion = prueba::carpetaTemporal() + "/sesion_senales";
    Instancia primera("senales_primera", sesion);
    primera.proceso.start();
    ASSERT_TRUE(primera.proceso.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return primera.baseCreada(); }, 30000)) << primera.proceso.readAllStandardError().toStdString();
    for (const int senal : {SIGTERM, SIGINT}) {
        Instancia segunda(QString("senales_%1").arg(senal), sesion);
        QProcessEnvironment env = segunda.proceso.processEnvironment();
        env.insert("PLEITORA_AYUDANTE_MODAL", "1");
        segunda.proceso.setProcessEnvironment(env);
        segunda.proceso.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return segunda.proceso.canReadLine(); }, 30000)) << senal;
        EXPECT_EQ(QString::fromUtf8(segunda.proceso.readLine()).trimmed(), "MENSAJE|2|4|La aplicación está arrancada");
        QTest::qWait(200);
        EXPECT_EQ(segunda.proceso.state(), QProcess::Running) << "the message must stay open until something closes it";
        ::kill(static_cast<pid_t>(segunda.proceso.processId()), senal);
        ASSERT_TRUE(segunda.proceso.waitForFinished(10000)) << "signal " << senal << " left the program running";
        EXPECT_EQ(segunda.proceso.exitStatus(), QProcess::NormalExit) << senal;
        EXPECT_EQ(segunda.proceso.exitCode(), 0) << senal;
    }
    primera.proceso.terminate();
    ASSERT_TRUE(primera.proceso.waitForFinished(15000));
    EXPECT_EQ(primera.proceso.exitCode(), 0);
}
