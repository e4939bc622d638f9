// Files written whole or not at all: the writer by bytes, by stream and by name, put through a
// full disk, one that fills up on the way and a read-only folder (a tmpfs the test mounts).
#include "platform/ficheroentero.h"

#include "platform/fallos_escritura.h"
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace plataforma;

namespace {

// Incompressible enough and larger than what a filling disk leaves free.
QByteArray datosGrandes(int bytes = 96 * 1024)
{
    QByteArray r;
    r.reserve(bytes);
    quint32 x = 12345;
    while (r.size() < bytes) {
        x = x * 1103515245u + 12345u;
        r += char('a' + (x >> 16) % 26);
    }
    return r;
}

QString carpetaNueva(const char* nombre)
{
    const QString c = prueba::carpetaTemporal() + QStringLiteral("/") + QString::fromLatin1(nombre);
    QDir(c).removeRecursively();
    QDir().mkpath(c);
    return c;
}

QStringList ocultos(const QString& carpeta)
{
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Whole, with no temporary file left; a new file readable by the other workstations as any new
// file of the user, one written over an earlier file with that file's permissions; a name that
// links to a file writes that file and stays a link.
TEST(FicheroEntero, EscritoEnteroConSusPermisosYSusEnlaces)
{
    const QString c = carpetaNueva("entero");
    auto permisos = [](const QString& f) {
        struct stat st {};
        return ::lstat(QFile::encodeName(f).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    const QByteArray datos = datosGrandes(200 * 1024);
    QString error;
    const QString nuevo = c + "/nuevo.txt";
    ASSERT_TRUE(EscribirFicheroEntero(nuevo, datos, &error)) << error.toStdString();
    EXPECT_EQ(prueba::leerFichero(nuevo), datos);
    const mode_t mascara = ::umask(022);
    ::umask(mascara);
    EXPECT_EQ(permisos(nuevo), 0666 & ~mascara);

    const QString privado = c + "/privado.txt";
    ASSERT_TRUE(prueba::escribirFichero(privado, "antes"));
    ::chmod(QFile::encodeName(privado).constData(), 0600);
    ASSERT_TRUE(EscribirFicheroEntero(privado, "después", &error)) << error.toStdString();
    EXPECT_EQ(prueba::leerFichero(privado), "después");
    EXPECT_EQ(permisos(privado), 0600u);

    const QString enlace = c + "/enlace.txt";
    ASSERT_TRUE(QFile::link(privado, enlace));
    ASSERT_TRUE(EscribirFicheroEntero(enlace, "por el enlace", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(enlace).isSymLink());
    EXPECT_EQ(prueba::leerFichero(privado), "por el enlace");
    EXPECT_EQ(ocultos(c), QStringList({"enlace.txt", "nuevo.txt", "privado.txt"})) << "no temporary file left";
}

TEST(FicheroEntero, SinSobrescribirNuncaPisaOtroFichero)
{
    const QString c = carpetaNueva("sinsobrescribir");
    const QString f = c + "/documento.docx";
    ASSERT_TRUE(prueba::escribirFichero(f, "de otro puesto"));
    QString error;
    EXPECT_FALSE(EscribirFicheroEntero(f, "nuevo", &error, true));
    EXPECT_EQ(error, QStringLiteral("No se ha podido escribir el fichero %1: ya existe un fichero con ese nombre").arg(f));
    EXPECT_EQ(prueba::leerFichero(f), "de otro puesto");
    EXPECT_EQ(ocultos(c), QStringList{"documento.docx"});
    EXPECT_TRUE(EscribirFicheroEntero(c + "/otro.docx", "nuevo", &error, true));
    EXPECT_EQ(prueba::leerFichero(c + "/otro.docx"), "nuevo");
}

TEST(FicheroEntero, AbandonadoSinColocarNoDejaNada)
{
    const QString c = carpetaNueva("abandonado");
    const QString f = c + "/informe.html";
    ASSERT_TRUE(prueba::escribirFichero(f, "antes"));
    {
        FicheroEntero e(f);
        ASSERT_TRUE(e.abrir());
        e.write(datosGrandes());
        EXPECT_EQ(ocultos(c).size(), 2) << "the temporary file beside it while it is written";
        // Left without colocar(): an exception, an export cancelled.
    }
    EXPECT_EQ(ocultos(c), QStringList{"informe.html"});
    EXPECT_EQ(prueba::leerFichero(f), "antes");
    // A folder that does not exist.
    QString error;
    EXPECT_FALSE(EscribirFicheroEntero(c + "/no/existe.txt", "x", &error));
    EXPECT_EQ(error, QStringLiteral("No se ha podido escribir el fichero %1: la carpeta no existe").arg(c + "/no/existe.txt"));
}

TEST(FicheroEntero, MotivosEnCastellano)
{
    struct Caso {
        int codigo;
        const char* motivo;
    };
    const Caso casos[] = {{ENOSPC, "no queda espacio en el disco"},
                          {EROFS, "la carpeta es de solo lectura"},
                          {EACCES, "no hay permiso para escribir en la carpeta"},
                          {EPERM, "no hay permiso para escribir en la carpeta"},
                          {EDQUOT, "se ha agotado el espacio de disco reservado al usuario"},
                          {EIO, "error de lectura o escritura en el disco"},
                          {EMLINK, "error del sistema número 31"}};
    for (const Caso& c : casos) EXPECT_EQ(MotivoEscritura(c.codigo), QString::fromUtf8(c.motivo)) << c.codigo;
    EXPECT_EQ(MensajeEscritura("/a/b.pdf", ENOSPC), QStringLiteral("No se ha podido escribir el fichero /a/b.pdf: no queda espacio en el disco"));
}

// Calendars, mail drafts and signatures, scanned documents: bytes written whole.
TEST(FicheroEntero, PorBytesAnteElDisco)
{
    const QByteArray datos = datosGrandes();
    prueba::comprobarFallosDisco(QStringLiteral("agenda.ics"),
                                 [&](const QString& f, QString* error) { return EscribirFicheroEntero(f, datos, error); });
}

// Exports written through a stream, in small pieces.
TEST(FicheroEntero, PorFlujoAnteElDisco)
{
    prueba::comprobarFallosDisco(QStringLiteral("lista.txt"), [](const QString& f, QString* error) {
        FicheroEntero e(f);
        if (!e.abrir()) {
            *error = e.error();
            return false;
        }
        QTextStream s(&e);
        for (int i = 0; i < 20000; ++i) s << "fila " << i << "\tuna línea de la lista\n";
        s.flush();
        const bool ok = e.colocar();
        *error = e.error();
        return ok;
    });
}

// A library that writes the file by its name and tells only that it failed.
TEST(FicheroEntero, PorNombreAnteElDisco)
{
    const QByteArray datos = datosGrandes();
    prueba::comprobarFallosDisco(QStringLiteral("libro.xlsx"), [&](const QString& f, QString* error) {
        FicheroEntero e(f);
        if (!e.abrir()) {
            *error = e.error();
            return false;
        }
        QFile por(e.rutaProvisional());
        const bool escrito = por.open(QIODevice::WriteOnly) && por.write(datos) == datos.size() && por.flush();
        por.close();
        if (!escrito) e.fallo(0); // no code: the folder tells why
        const bool ok = e.colocar();
        *error = e.error();
        return ok;
    });
}
