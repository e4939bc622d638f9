// The folder of merged documents an office setting names: the default one under the user's home
// (the root the program folder lives under), a path under it, an absolute path; created when
// missing from the office row.
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/settings/ajustes.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(CarpetaDocumentos, SegunElAjusteDeLaOficina)
{
    prueba::BaseDatosPrueba bd;
    const QString casa = qEnvironmentVariable("PLEITORA_UNIDAD");
    ASSERT_FALSE(casa.isEmpty());
    const struct {
        QString valor, carpeta;
    } casos[] = {
        {"", casa + "/Documentos/Pleitora"},
        {"   ", casa + "/Documentos/Pleitora"},
        {"~", casa},
        {"~/Cartas del despacho", casa + "/Cartas del despacho"},
        {"Despacho/Cartas", casa + "/Despacho/Cartas"},
        {"/srv/despacho//cartas/", "/srv/despacho/cartas"},
    };
    for (const auto& c : casos) EXPECT_EQ(CarpetaDocumentosDeAjuste(c.valor), QDir::cleanPath(c.carpeta)) << c.valor.toStdString();

    // From the office row, made when missing.
    QString error;
    EXPECT_EQ(CarpetaDocumentos(&error), QDir::cleanPath(casa + "/Documentos/Pleitora"));
    EXPECT_TRUE(QFileInfo(casa + "/Documentos/Pleitora").isDir());
    dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = 'Despacho/Cartas'");
    EXPECT_EQ(CarpetaDocumentos(&error), QDir::cleanPath(casa + "/Despacho/Cartas"));
    EXPECT_TRUE(QFileInfo(casa + "/Despacho/Cartas").isDir());
    // One that cannot be made: empty, and the reason.
    dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = '/proc/no/se/puede'");
    EXPECT_EQ(CarpetaDocumentos(&error), "");
    EXPECT_EQ(error, "No se ha podido crear la carpeta de documentos /proc/no/se/puede");
}
