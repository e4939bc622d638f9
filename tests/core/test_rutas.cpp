// The location file and the paths derived from it: seeding, creation, first-line reading, the
// Windows-form rules with the office's own examples, POSIX and server forms, and the recovery's
// LOCALHOST toggle.
#include "support/entorno.h"
#include "core/startup/rutas.h"
#include "core/state/globales.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#include <optional>

namespace {

struct CasoUbicacion {
    const char* nombre;
    std::optional<QByteArray> semilla; // <unidad>/pleitora.sys
    std::optional<QByteArray> fichero; // <unidad>/pleitora/pleitora/pleitora.sys
    QString entorno;                   // PLEITORA_COMPARTIDA
    QString rutaDatos;                 // "<APP>" stands for the program folder
    QString rutaCompartida;
    std::optional<QByteArray> ficheroDespues; // content of the program folder's file afterwards
};

const CasoUbicacion kCasos[] = {
    // No file anywhere: the program folder holds the database, and the file says so (no line end).
    {"sin_fichero", {}, {}, {}, "<APP>", "<APP>", QByteArray("<APP>")},
    // The seed at the root is copied when the program folder has none...
    {"semilla_copiada", QByteArray("c:\\despacho\r\n"), {}, {}, "C:\\DESPACHO", "C:\\DESPACHO", QByteArray("c:\\despacho\r\n")},
    // ...and never overwrites an existing one.
    {"semilla_no_pisa", QByteArray("D:\\OTRO"), QByteArray("SERVIDOR:D:\\DESPACHO"), {}, "SERVIDOR:D:\\DESPACHO",
     "\\\\SERVIDOR\\DESPACHO", QByteArray("SERVIDOR:D:\\DESPACHO")},
    {"servidor_unc", {}, QByteArray("\\\\SERVIDOR\\D:\\DESPACHO"), {}, "\\\\SERVIDOR\\D:\\DESPACHO", "\\\\SERVIDOR\\DESPACHO", {}},
    {"localhost_windows", {}, QByteArray("LOCALHOST:C:\\DESPACHO"), {}, "LOCALHOST:C:\\DESPACHO", "C:\\DESPACHO", {}},
    {"minusculas_windows", {}, QByteArray("servidor:e:\\Despacho\\2024"), {}, "SERVIDOR:E:\\DESPACHO\\2024",
     "\\\\SERVIDOR\\DESPACHO\\2024", {}},
    // Drives A and B keep their colons in the share name.
    {"unidad_a", {}, QByteArray("SERVIDOR:A:\\DESPACHO"), {}, "SERVIDOR:A:\\DESPACHO", "\\\\SERVIDOR:A:\\DESPACHO", {}},
    // Only the first line names the database folder.
    {"solo_primera_linea", {}, QByteArray("C:\\X\r\nD:\\Y\r\n"), {}, "C:\\X", "C:\\X", {}},
    // POSIX folders are kept as typed.
    {"posix_local", {}, QByteArray("/srv/Despacho\n"), {}, "/srv/Despacho", "/srv/Despacho", {}},
    {"posix_espacios", {}, QByteArray("  /srv/Despacho  \n"), {}, "/srv/Despacho", "/srv/Despacho", {}},
    {"posix_localhost", {}, QByteArray("localhost:/srv/Despacho"), {}, "localhost:/srv/Despacho", "/srv/Despacho", {}},
    {"posix_servidor_montaje", {}, QByteArray("servidor:/srv/despacho"), {}, "servidor:/srv/despacho",
     "/mnt/servidor/srv/despacho", {}},
    {"posix_servidor_segunda_linea", {}, QByteArray("servidor:/srv/despacho\n/media/Archivos\n"), "/net/docs",
     "servidor:/srv/despacho", "/media/Archivos", {}},
    {"posix_servidor_entorno", {}, QByteArray("servidor:/srv/despacho\n"), "/net/docs", "servidor:/srv/despacho", "/net/docs", {}},
    // A second line means nothing to a Windows-form folder.
    {"windows_ignora_segunda_linea", {}, QByteArray("SERVIDOR:D:\\DESPACHO\n/media/Archivos"), "/net/docs",
     "SERVIDOR:D:\\DESPACHO", "\\\\SERVIDOR\\DESPACHO", {}},
    {"utf8", {}, QByteArray("/srv/A\xC3\xB1o"), {}, "/srv/Año", "/srv/Año", {}},
    {"latin1", {}, QByteArray("/srv/A\xF1o"), {}, "/srv/Año", "/srv/Año", {}},
    // An empty file would put the database at the root of the file system.
    {"vacio", {}, QByteArray(""), {}, "<APP>", "<APP>", QByteArray("")},
};

class Ubicacion : public ::testing::TestWithParam<CasoUbicacion> {};

QByteArray leer(const QString& f)
{
    QFile q(f);
    return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray("<no existe>");
}

void escribir(const QString& f, const QByteArray& b)
{
    QDir().mkpath(QFileInfo(f).absolutePath());
    QFile q(f);
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    q.write(b);
}

} // namespace

TEST_P(Ubicacion, Caso)
{
    const CasoUbicacion& c = GetParam();
    const QString unidad = prueba::carpetaTemporal() + "/ubicacion_" + c.nombre;
    QDir(unidad).removeRecursively();
    QDir().mkpath(unidad);
    const QString app = unidad + "/pleitora/pleitora";
    if (c.semilla) escribir(unidad + "/pleitora.sys", *c.semilla);
    if (c.fichero) escribir(app + "/pleitora.sys", *c.fichero);
    if (c.entorno.isEmpty()) qunsetenv("PLEITORA_COMPARTIDA");
    else qputenv("PLEITORA_COMPARTIDA", c.entorno.toUtf8());

    QString error;
    ASSERT_TRUE(ConfigurarRutas(unidad, &error)) << error.toStdString();
    qunsetenv("PLEITORA_COMPARTIDA");

    auto sustituir = [&](QString s) { return s.replace("<APP>", app); };
    EXPECT_EQ(RutaAplicacion, app);
    EXPECT_EQ(RutaAplicacionBase, app);
    EXPECT_EQ(FicheroUbicacion(), app + "/pleitora.sys");
    EXPECT_EQ(RutaDatos, sustituir(c.rutaDatos));
    EXPECT_EQ(RutaCompartida, sustituir(c.rutaCompartida));
    const QByteArray despues = leer(app + "/pleitora.sys");
    if (c.ficheroDespues) EXPECT_EQ(despues, sustituir(QString::fromUtf8(*c.ficheroDespues)).toUtf8());
    else EXPECT_EQ(despues, *c.fichero);
    if (c.semilla) {
        EXPECT_EQ(leer(unidad + "/pleitora.sys"), *c.semilla); // the seed stays as it was
    }
}

INSTANTIATE_TEST_SUITE_P(Rutas, Ubicacion, ::testing::ValuesIn(kCasos),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST(Rutas, ArranqueReiniciaLosValoresDelProceso)
{
    personal.SoloSuAgenda = "S";
    IdiomaActual = 3;
    AplicacionIniciada = 1;
    ASSERT_TRUE(ConfigurarRutas(prueba::carpetaTemporal() + "/reinicio"));
    EXPECT_EQ(personal.SoloSuAgenda, "N");
    EXPECT_EQ(IdiomaActual, 0);
    EXPECT_EQ(AplicacionIniciada, 0);
}

TEST(Rutas, UnidadDelEntornoOCarpetaPersonal)
{
    const QString unidad = prueba::carpetaTemporal() + "/entorno";
    qputenv("PLEITORA_UNIDAD", unidad.toUtf8());
    ASSERT_TRUE(ConfigurarRutas());
    EXPECT_EQ(RutaAplicacion, unidad + "/pleitora/pleitora");
    EXPECT_TRUE(QFileInfo(RutaAplicacion).isDir());
}

TEST(Rutas, CarpetaDelProgramaImposible)
{
    // The "drive" is a plain file: the program folder can be neither made nor read.
    const QString unidad = prueba::carpetaTemporal() + "/un_fichero";
    escribir(unidad, "x");
    QString error;
    EXPECT_FALSE(ConfigurarRutas(unidad, &error));
    EXPECT_TRUE(error.contains(unidad)) << error.toStdString();
}

TEST(Rutas, AlternarLocalhost)
{
    const struct { const char* antes; const char* despues; } casos[] = {
        {"C:\\DESPACHO", "LOCALHOST:C:\\DESPACHO"},
        {"LOCALHOST:C:\\DESPACHO", "C:\\DESPACHO"},
        {"SERVIDOR:D:\\DESPACHO", "SERVIDOR:D:\\DESPACHO"},
        {"\\\\SERVIDOR\\D:\\DESPACHO", "\\\\SERVIDOR\\D:\\DESPACHO"},
        {"/srv/Despacho", "LOCALHOST:/srv/Despacho"},
        {"LOCALHOST:/srv/Despacho", "/srv/Despacho"},
        {"localhost:/srv/Despacho", "/srv/Despacho"},
        {"servidor:/srv/despacho", "servidor:/srv/despacho"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(rutas::alternarLocalhost(c.antes), QString(c.despues)) << c.antes;
        // Toggling twice comes back (the prefix is written upper-case).
        if (!QString(c.antes).startsWith("localhost")) {
            EXPECT_EQ(rutas::alternarLocalhost(rutas::alternarLocalhost(c.antes)), QString(c.antes)) << c.antes;
        }
    }
}

TEST(Rutas, FormaWindows)
{
    for (const char* w : {"C:\\X", "c:", "c:/despacho", "SERVIDOR:D:\\X", "\\\\S\\D:\\X", "LOCALHOST:C:\\X", "servidor:d:"})
        EXPECT_TRUE(rutas::esFormaWindows(w)) << w;
    for (const char* p : {"/srv/x", "LOCALHOST:/srv/x", "servidor:/srv/x", "despacho", "/srv/a:b"})
        EXPECT_FALSE(rutas::esFormaWindows(p)) << p;
}
