// The run command's program on a real X display: the built `pleitora` starts under Xvfb on a
// fresh office folder, creates its database, shows its main window (screenshot taken and
// checked not blank) and ends cleanly on SIGTERM.
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A virtual X display of its own (Xvfb picks a free number).
struct Pantalla {
    QProcess xvfb;
    QString display;

    bool arrancar()
    {
        xvfb.setProgram(QStandardPaths::findExecutable("Xvfb"));
        xvfb.setArguments({"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        xvfb.start();
        if (!xvfb.waitForStarted(5000)) return false;
        QByteArray salida;
        [[maybe_unused]] const bool leido = QTest::qWaitFor([&] {
            salida += xvfb.readAllStandardOutput();
            return salida.contains('\n') || xvfb.state() == QProcess::NotRunning;
        }, 15000);
        bool ok = false;
        const int n = salida.trimmed().toInt(&ok);
        if (!ok) return false;
        display = ":" + QString::number(n);
        return true;
    }
    ~Pantalla()
    {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000)) xvfb.kill();
    }
    QString ejecutar(const QString& programa, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        p.setProcessEnvironment(env);
        p.start(programa, args);
        p.waitForFinished(15000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

TEST(Programa, ArrancaConSuVentanaEnUnaPantallaX)
{
    for (const char* h : {"Xvfb", "xwininfo", "import"})
        ASSERT_FALSE(QStandardPaths::findExecutable(h).isEmpty()) << h << " no está instalado (scripts/install-deps.sh)";
    Pantalla pantalla;
    ASSERT_TRUE(pantalla.arrancar()) << pantalla.xvfb.readAllStandardError().toStdString();

    const QString unidad = prueba::carpetaTemporal() + "/programa_x";
    const QString sesion = prueba::carpetaTemporal() + "/programa_x_sesion";
    QDir(unidad).removeRecursively();
    QDir().mkpath(unidad);
    QDir().mkpath(sesion);
    ::chmod(sesion.toLocal8Bit().constData(), 0700);

    QProcess programa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", pantalla.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("PLEITORA_UNIDAD", unidad);
    env.insert("XDG_RUNTIME_DIR", sesion);
    programa.setProcessEnvironment(env);
    programa.setProgram(PLEITORA_PROGRAMA);
    programa.start();
    ASSERT_TRUE(programa.waitForStarted(5000));

    // The caption shows the fiscal year once the start-up has run.
    QString arbol;
    const bool vista = QTest::qWaitFor([&] {
        arbol = pantalla.ejecutar("xwininfo", {"-root", "-tree"});
        return arbol.contains("Ejercicio contable activo") || programa.state() == QProcess::NotRunning;
    }, 45000);
    ASSERT_TRUE(vista && programa.state() == QProcess::Running)
        << arbol.toStdString() << programa.readAllStandardError().toStdString();
    EXPECT_TRUE(arbol.contains("Expedientes Jur")) << arbol.toStdString();

    // What a person would see: a screenshot of the whole display.
    QTest::qWait(500);
    const QString captura = prueba::carpetaTemporal() + "/pleitora.png";
    pantalla.ejecutar("import", {"-window", "root", captura});
    QImage imagen(captura);
    ASSERT_FALSE(imagen.isNull()) << "no hay captura";
    EXPECT_EQ(imagen.size(), QSize(1280, 800));
    QSet<QRgb> colores;
    int negros = 0;
    for (int y = 0; y < imagen.height(); y += 2)
        for (int x = 0; x < imagen.width(); x += 2) {
            const QRgb c = imagen.pixel(x, y) & 0xFFFFFF;
            colores.insert(c);
            negros += (c == 0);
        }
    EXPECT_GT(colores.size(), 8) << "captura en blanco";
    EXPECT_LT(negros, imagen.width() * imagen.height() / 4 / 2) << "la ventana no cubre la pantalla";
    // Kept beside the build for a look by hand.
    const QString copia = QFileInfo(prueba::carpetaTemporal()).absolutePath() + "/../capturas/pleitora.png";
    QDir().mkpath(QFileInfo(copia).absolutePath());
    QFile::remove(copia);
    QFile::copy(captura, copia);

    // First start: the location file and both databases are in the program folder.
    const QString app = unidad + "/pleitora/pleitora";
    EXPECT_TRUE(QFileInfo::exists(app + "/DATOS/DatxSP77.IB"));
    EXPECT_TRUE(QFileInfo::exists(app + "/DATOS/LISTADOSX.IB"));
    QFile ubicacion(app + "/pleitora.sys");
    ASSERT_TRUE(ubicacion.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(ubicacion.readAll()), app);

    programa.terminate();
    ASSERT_TRUE(programa.waitForFinished(15000));
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programa.exitCode(), 0);
}
