// The labels' PDF and workbook and the merged documents on a disk that fails (a tmpfs the test
// mounts): the Spanish message naming the file, nothing under its name, an earlier file kept.
#include "documents/combinar.h"
#include "documents/etiquetas.h"
#include "core/data/dm.h"
#include "core/report/expresion.h"

#include "platform/fallos_escritura.h"
#include "support/entorno.h"

#include <gtest/gtest.h>

namespace {

// 200 clients, as many as fill the office's sheets.
QList<ClienteEtiqueta> clientes(int n = 200)
{
    QList<ClienteEtiqueta> r;
    for (int i = 1; i <= n; ++i)
        r << ClienteEtiqueta{QStringLiteral("CLIENTE NÚMERO %1, S.L.").arg(i), QStringLiteral("%1").arg(8000 + i, 5, 10, QChar('0')),
                             QStringLiteral("C/"), QStringLiteral("MAYOR %1").arg(i * 7), QString::number(i), QStringLiteral("BARCELONA"),
                             QStringLiteral("BARCELONA")};
    return r;
}

FormatoEtiquetas formato7x2()
{
    QList<FormatoEtiquetas> formatos;
    QStringList cabecera;
    LeerFormatosEtiquetas(FicheroFormatosEtiquetas(), formatos, cabecera);
    for (const FormatoEtiquetas& f : formatos)
        if (f.nombre == QLatin1String("Formato 7x2")) return f;
    return {};
}

} // namespace

TEST(EscrituraDocumentos, EtiquetasAnteElDisco)
{
    const FormatoEtiquetas f = formato7x2();
    ASSERT_EQ(f.nombre, "Formato 7x2");
    const QList<ClienteEtiqueta> lista = clientes();
    {
        SCOPED_TRACE("PDF");
        prueba::comprobarFallosDisco(kPdfEtiquetas,
                                     [&](const QString& fichero, QString* error) { return EscribirPdfEtiquetas(lista, f, fichero, error); });
    }
    {
        SCOPED_TRACE("libro");
        // Enough rows for a workbook larger than what the filling disk leaves.
        const QList<ClienteEtiqueta> muchos = clientes(3000);
        const QStringList cabecera{"Nombre", "CP", "Dirección", "Número", "Población", "Provincia"};
        prueba::comprobarFallosDisco(kLibroEtiquetas, [&](const QString& fichero, QString* error) {
            return EscribirLibroEtiquetas(muchos, cabecera, fichero, error);
        });
    }
}

// A merged document never goes over another: with one of its name there, it takes the next
// name; on a failing disk neither is left.
TEST(EscrituraDocumentos, DocumentoCombinadoAnteElDisco)
{
    prueba::BaseDatosPrueba bd;
    QByteArray documento;
    quint32 x = 3;
    while (documento.size() < 96 * 1024) {
        x = x * 1103515245u + 12345u;
        documento += char(x >> 16);
    }
    prueba::comprobarFallosDisco(
        QStringLiteral("CARTA - GARCÍA - 2026-12-13 10.00.docx"),
        [&](const QString& fichero, QString* error) {
            dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = :C", {{"C", QFileInfo(fichero).absolutePath()}});
            try {
                return GuardarDocumentoInforme(QFileInfo(fichero).fileName(), documento) == fichero;
            } catch (const ErrorInforme& e) {
                *error = e.mensaje();
                return false;
            }
        },
        false);

    // Written whole beside the one already there.
    prueba::DiscoPrueba disco;
    if (!disco.montado()) GTEST_SKIP() << disco.motivo().toStdString();
    dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = :C", {{"C", disco.carpeta()}});
    ASSERT_TRUE(prueba::escribirFichero(disco.ruta("CARTA.docx"), "de otro puesto"));
    const QString ruta = GuardarDocumentoInforme("CARTA.docx", documento);
    EXPECT_EQ(ruta, disco.ruta("CARTA (2).docx"));
    EXPECT_EQ(prueba::leerFichero(ruta), documento);
    EXPECT_EQ(prueba::leerFichero(disco.ruta("CARTA.docx")), "de otro puesto");
    EXPECT_EQ(disco.nombres(), QSet<QString>({"CARTA.docx", "CARTA (2).docx"}));
}
