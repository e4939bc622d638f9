// The three failures of the disk every writer of the user's files is put through (GoogleTest):
// a disk full before it starts, one that fills up while it writes, and a read-only folder. Each
// time the writer must say so in Spanish naming the file and the reason, leave nothing under the
// file's name (nor a temporary file behind), and leave an earlier file of that name as it was.
#pragma once

#include "platform/disco_prueba.h"

#include <gtest/gtest.h>

#include <functional>

namespace prueba {

// Writes `fichero`; false with the message in *error.
using EscritorFichero = std::function<bool(const QString& fichero, QString* error)>;

// `nombre`: the file's name in the folder. `conAnterior`: whether an earlier file of that name
// is there first (false for writers that never write over a file). `nombraFichero`: false for
// writers that give the reason alone, to a window whose message names the file.
inline void comprobarFallosDisco(const QString& nombre, const EscritorFichero& escribir, bool conAnterior = true,
                                 bool nombraFichero = true)
{
    for (const FalloDisco fallo : {FalloDisco::Lleno, FalloDisco::LlenoAlEscribir, FalloDisco::SoloLectura}) {
        SCOPED_TRACE(nombreFallo(fallo));
        DiscoPrueba disco(2 * 1024 * 1024);
        if (!disco.montado()) GTEST_SKIP() << disco.motivo().toStdString();
        const QString nuevo = disco.ruta(QStringLiteral("nuevo ") + nombre);
        const QString anterior = disco.ruta(nombre);
        const QByteArray contenido("el fichero de antes");
        if (conAnterior) {
            ASSERT_TRUE(escribirFichero(anterior, contenido));
        }
        const QSet<QString> antes = disco.nombres();
        ASSERT_TRUE(prepararFallo(disco, fallo));
        for (const QString& fichero : conAnterior ? QStringList{nuevo, anterior} : QStringList{nuevo}) {
            SCOPED_TRACE(fichero.toStdString());
            QString error;
            EXPECT_FALSE(escribir(fichero, &error)) << "a failed write reported as written";
            if (nombraFichero) {
                EXPECT_TRUE(error.contains(fichero)) << error.toStdString();
            }
            EXPECT_TRUE(error.contains(motivoFallo(fallo))) << error.toStdString();
        }
        EXPECT_EQ(disco.nombres(), antes) << "nothing under the new name, no temporary file left";
        if (conAnterior) {
            EXPECT_EQ(leerFichero(anterior), contenido);
        }
    }
}

} // namespace prueba
