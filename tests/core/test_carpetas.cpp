// Names of the documents tree: each record's folder is its number filled with zeros to the
// width of its kind, and a longer number keeps every digit (two records never share a folder).
#include "core/util/carpetas.h"
#include "core/state/globales.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct CasoCarpeta {
    const char* nombre;
    QString (*ruta)(int);
    int valor;
    const char* esperada; // under ARCHIVOS/
};

QString expediente2016(int numero) { return CarpetaExpediente(2016, numero); }

const CasoCarpeta kCasos[] = {
    {"expediente_123_de_2016", expediente2016, 123, "2016-000123"},
    {"expediente_de_siete_cifras_no_se_corta", expediente2016, 1234567, "2016-1234567"},
    {"actuacion_de_cuatro_cifras", CarpetaActuacion, 77, "ACTUACIONES/0077"},
    {"actuacion_por_encima_de_9999", CarpetaActuacion, 12345, "ACTUACIONES/012345"},
    {"actuacion_de_siete_cifras_no_se_corta", CarpetaActuacion, 1234567, "ACTUACIONES/1234567"},
    {"cliente_42", CarpetaCliente, 42, "CLIENTES/00042"},
    {"cliente_100000_no_es_el_10000", CarpetaCliente, 100000, "CLIENTES/100000"},
    {"poder_10000_no_es_el_1000", CarpetaPoder, 10000, "PODERES/10000"},
};

class Carpetas : public ::testing::TestWithParam<CasoCarpeta> {};

TEST_P(Carpetas, NombreRellenadoSinCortar)
{
    RutaCompartida = QStringLiteral("/srv/despacho/");
    EXPECT_EQ(GetParam().ruta(GetParam().valor), QStringLiteral("/srv/despacho/ARCHIVOS/") + QString::fromUtf8(GetParam().esperada));
}

INSTANTIATE_TEST_SUITE_P(Arbol, Carpetas, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Carpetas, AnoCortoSeRellenaACuatro)
{
    RutaCompartida = QStringLiteral("/d");
    EXPECT_EQ(NombreCarpetaExpediente(16, 5), QStringLiteral("0016-000005"));
}

// Created one level at a time, only what is missing; an existing folder and its files are
// left as they were; a missing shared root (an unmounted share) is never created.
TEST(Carpetas, CreaLoQueFaltaYNadaMas)
{
    QTemporaryDir raiz;
    RutaCompartida = raiz.path();
    const QString carpeta = CarpetaActuacion(12345);
    CrearCarpetaDocumentos(carpeta);
    EXPECT_TRUE(QFileInfo(carpeta).isDir());
    QFile f(carpeta + "/acta.pdf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(CarpetaConFicheros(carpeta));
    CrearCarpetaDocumentos(carpeta);
    EXPECT_TRUE(QFileInfo::exists(carpeta + "/acta.pdf"));

    RutaCompartida = raiz.path() + "/no_montada";
    EXPECT_THROW(CrearCarpetaDocumentos(CarpetaExpediente(2024, 1)), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(raiz.path() + "/no_montada"));
}

// Only ordinary visible files count as documents of a folder.
TEST(Carpetas, SoloCuentanFicherosVisibles)
{
    QTemporaryDir raiz;
    const QString c = raiz.path();
    EXPECT_FALSE(CarpetaConFicheros(c));
    QDir(c).mkdir("subcarpeta");
    QFile oculto(c + "/.oculto");
    ASSERT_TRUE(oculto.open(QIODevice::WriteOnly));
    oculto.close();
    EXPECT_FALSE(CarpetaConFicheros(c));
    EXPECT_FALSE(CarpetaConFicheros(c + "/no_existe"));
    QFile doc(c + "/escrito.rtf");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    EXPECT_TRUE(CarpetaConFicheros(c));
}

} // namespace
