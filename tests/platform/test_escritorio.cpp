// The desktop opener with real opener programs (shell scripts standing in for xdg-open): what it
// reports for each way of failing, always with the file's path; and whether a document is still
// held by a word processor (its lock file, or a process that has it open).
#include "platform/escritorio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace plataforma;

namespace {

void escribir(const QString& fichero, const QByteArray& datos, bool ejecutable = false)
{
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
    f.close();
    if (ejecutable) QFile::setPermissions(fichero, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(Escritorio, AbrirDiceSiNoSePudoYDondeEstaElFichero)
{
    QTemporaryDir dir;
    const QString documento = dir.filePath("carta de Ñúñez.docx");
    escribir(documento, "x");
    const QString abiertoCon = dir.filePath("abierto");
    struct Caso {
        const char* nombre;
        QByteArray guion;      // the opener ("" : a program that does not exist)
        QString fichero;
        bool bien;
        QString motivo;        // what the reason holds besides the path
    };
    const Caso casos[] = {
        {"abre y termina", "#!/bin/sh\nprintf '%s' \"$1\" > '" + abiertoCon.toUtf8() + "'\nexit 0\n", documento, true, ""},
        {"sin programa para ese tipo", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", documento,
         false, "no method available"},
        {"falla sin decir por qué", "#!/bin/sh\nexit 4\n", documento, false, "No hay ningún programa que pueda abrir el fichero"},
        {"el programa sigue abierto", "#!/bin/sh\nsleep 20\n", documento, true, ""},
        {"abridor que no existe", "", documento, false, "No se ha podido iniciar el programa que abre el fichero"},
        {"fichero que no existe", "#!/bin/sh\nexit 0\n", dir.filePath("no-existe.docx"), false, "No existe el fichero"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(abiertoCon);
        const QString abridor = dir.filePath("abridor.sh");
        if (c.guion.isEmpty()) QFile::remove(abridor);
        else escribir(abridor, c.guion, true);
        setProgramaApertura(abridor, 1500);
        QString error;
        EXPECT_EQ(AbrirConEscritorio(c.fichero, &error), c.bien) << error.toStdString();
        if (c.bien) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_TRUE(error.contains(QFileInfo(c.fichero).absoluteFilePath())) << error.toStdString();
            EXPECT_TRUE(error.contains(c.motivo)) << error.toStdString();
        }
    }
    setProgramaApertura(QString());
    // The opener was given the file's full path.
    escribir(dir.filePath("abridor.sh"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + abiertoCon.toUtf8() + "'\n", true);
    setProgramaApertura(dir.filePath("abridor.sh"));
    EXPECT_TRUE(AbrirConEscritorio(documento));
    setProgramaApertura(QString());
    QFile f(abiertoCon);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), documento);
}

TEST(Escritorio, DocumentoEnUsoPorUnProcesadorDeTextos)
{
    QTemporaryDir dir;
    const QString documento = dir.filePath("plantilla.docx");
    escribir(documento, "x");
    EXPECT_FALSE(DocumentoEnUso(documento));

    // LibreOffice's lock file, and Word's owner file.
    escribir(dir.filePath(".~lock.plantilla.docx#"), "x");
    EXPECT_TRUE(DocumentoEnUso(documento));
    QFile::remove(dir.filePath(".~lock.plantilla.docx#"));
    escribir(dir.filePath("~$antilla.docx"), "x");
    EXPECT_TRUE(DocumentoEnUso(documento));
    QFile::remove(dir.filePath("~$antilla.docx"));
    EXPECT_FALSE(DocumentoEnUso(documento));

    // A program that keeps the file open.
    QProcess p;
    p.start("/bin/sh", {"-c", "exec 3<\"$0\"; echo listo; exec sleep 30", documento});
    ASSERT_TRUE(p.waitForReadyRead(10000));
    EXPECT_TRUE(DocumentoEnUso(documento));
    p.kill();
    p.waitForFinished(5000);
    EXPECT_FALSE(DocumentoEnUso(documento));
    EXPECT_FALSE(DocumentoEnUso(dir.filePath("no-existe.docx")));
}
