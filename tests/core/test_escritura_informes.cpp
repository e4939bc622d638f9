// Report and grid exports on a disk that fails (a tmpfs the test mounts): every format gives the
// reason in Spanish (their windows name the file), leaves nothing under its name and an earlier
// file as it was. And
// the journal's workbook with its totals under their columns.
#include "core/export/exportar.h"
#include "core/report/exportarinforme.h"
#include "core/report/fuentes.h"
#include "core/report/informes.h"
#include "core/util/currency.h"

#include "platform/fallos_escritura.h"
#include "support/entorno.h"
#include "support/lectura_xlsx.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace informe;

namespace {

// Letters that compress little, so that every format is larger than a filling disk leaves.
QString texto(quint32& semilla, int largo)
{
    QString r;
    for (int i = 0; i < largo; ++i) {
        semilla = semilla * 1103515245u + 12345u;
        r += QChar('a' + static_cast<int>((semilla >> 16) % 26));
    }
    return r;
}

// The journal listing over lines made here: entry n has a debit line of n,25 and a credit line
// of n,25.
DocumentoInforme diario(int asientos)
{
    FuenteInforme lineas({"ASIENTO", "FECHA", "CUENTA_DEBE", "CUENTA_HABER", "DESCRIPCION_CUENTA", "COMENTARIOS", "IMPORTE_DEBE",
                          "IMPORTE_HABER"});
    quint32 semilla = 7;
    for (int n = 1; n <= asientos; ++n) {
        const double importe = n + 0.25;
        lineas.anadirFila({n, QDate(2026, 1, 1).addDays(n % 300), "5720000", QVariant(), texto(semilla, 20), texto(semilla, 40), importe,
                           QVariant()});
        lineas.anadirFila({n, QDate(2026, 1, 1).addDays(n % 300), QVariant(), "7050000", texto(semilla, 20), texto(semilla, 40),
                           QVariant(), importe});
    }
    FuenteInforme empresa({"NOMBRE"});
    empresa.anadirFila({"Despacho de prueba"});
    FuentesInforme fuentes;
    fuentes.registrar("fsImprimirDiario", lineas);
    fuentes.registrar("fsEmpresaListadoDiario", empresa);
    return PrepararInforme("\\informes\\diario.fr3", fuentes);
}

std::string columnaDe(const std::string& referencia)
{
    std::string r;
    for (char c : referencia)
        if (c >= 'A' && c <= 'Z') r += c;
    return r;
}

int filaDe(const std::string& referencia) { return std::stoi(referencia.substr(columnaDe(referencia).size())); }

} // namespace

TEST(EscrituraInformes, CadaFormatoAnteElDisco)
{
    const DocumentoInforme doc = diario(150);
    const struct {
        FormatoInforme formato;
        const char* nombre;
    } formatos[] = {{FormatoInforme::Pdf, "diario.pdf"},   {FormatoInforme::Html, "diario.html"}, {FormatoInforme::Csv, "diario.csv"},
                    {FormatoInforme::Excel, "diario.xlsx"}, {FormatoInforme::Texto, "diario.txt"}, {FormatoInforme::Rtf, "diario.rtf"}};
    for (const auto& f : formatos) {
        SCOPED_TRACE(f.nombre);
        prueba::comprobarFallosDisco(QString::fromLatin1(f.nombre), [&](const QString& fichero, QString* error) {
            return ExportarInforme(doc, f.formato, fichero, error);
        }, true, false);
    }
}

TEST(EscrituraInformes, ExportacionesDeRejillaAnteElDisco)
{
    QStandardItemModel modelo(0, 3);
    modelo.setHorizontalHeaderLabels({"Nombre", "Importe", "Fecha"});
    quint32 semilla = 11;
    for (int i = 0; i < 1500; ++i)
        modelo.appendRow({new QStandardItem(texto(semilla, 30)), new QStandardItem(QString::number(i * 3.5)),
                          new QStandardItem(QDate(2026, 1, 1).addDays(i).toString("dd/MM/yyyy"))});
    const struct {
        FormatoExportacion formato;
        const char* nombre;
    } formatos[] = {{FormatoExportacion::Excel, "lista.xlsx"},
                    {FormatoExportacion::Texto, "lista.txt"},
                    {FormatoExportacion::Html, "lista.html"},
                    {FormatoExportacion::Xml, "lista.xml"}};
    for (const auto& f : formatos) {
        SCOPED_TRACE(f.nombre);
        prueba::comprobarFallosDisco(QString::fromLatin1(f.nombre), [&](const QString& fichero, QString* error) {
            return EscribirExportacion(modelo, columnasDelModelo(modelo), f.formato, fichero, error);
        }, true, false);
    }
}

// The journal's workbook: the debit and credit totals stand in the columns of the debits and
// credits, with their sums.
TEST(EscrituraInformes, TotalesDelDiarioBajoSusColumnas)
{
    const int asientos = 4;
    const DocumentoInforme doc = diario(asientos);
    const QString fichero = prueba::carpetaTemporal() + "/diario_totales.xlsx";
    QString error;
    ASSERT_TRUE(ExportarInforme(doc, FormatoInforme::Excel, fichero, &error)) << error.toStdString();
    const auto hoja = prueba::leerXlsx(fichero);
    std::string colDebe, colHaber;
    int filaTotal = 0;
    for (const auto& [ref, celda] : hoja) {
        if (celda.valor == "Imp.Debe") colDebe = columnaDe(ref);
        if (celda.valor == "Imp.Haber") colHaber = columnaDe(ref);
        if (celda.valor.rfind("TOTAL (", 0) == 0) filaTotal = filaDe(ref);
    }
    ASSERT_FALSE(colDebe.empty());
    ASSERT_FALSE(colHaber.empty());
    ASSERT_GT(filaTotal, 0);
    // The sum of the lines' column, and what stands under it in the total's row.
    double debe = 0, haber = 0;
    for (const auto& [ref, celda] : hoja) {
        if (filaDe(ref) >= filaTotal || celda.tipo != "") continue;
        if (columnaDe(ref) == colDebe) debe += std::stod(celda.valor);
        if (columnaDe(ref) == colHaber) haber += std::stod(celda.valor);
    }
    const double esperado = asientos * (asientos + 1) / 2.0 + asientos * 0.25;
    EXPECT_DOUBLE_EQ(debe, esperado);
    EXPECT_DOUBLE_EQ(haber, esperado);
    const std::string fila = std::to_string(filaTotal);
    ASSERT_TRUE(hoja.count(colDebe + fila)) << "no debit total under the debits";
    ASSERT_TRUE(hoja.count(colHaber + fila)) << "no credit total under the credits";
    EXPECT_DOUBLE_EQ(std::stod(hoja.at(colDebe + fila).valor), esperado);
    EXPECT_DOUBLE_EQ(std::stod(hoja.at(colHaber + fila).valor), esperado);
    // Nothing else in the total's row but its caption and the two totals.
    int enLaFila = 0;
    for (const auto& [ref, celda] : hoja) enLaFila += filaDe(ref) == filaTotal;
    EXPECT_EQ(enLaFila, 3);
}
