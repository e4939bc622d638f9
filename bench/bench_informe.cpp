// Report engine speed: a 10,000-row listing (the sample template: grouped, with totals per group,
// per page and for the report) from a window's item model to a PDF file. Prints the time of each
// step and the pages per second.  Usage: bench_informe [rows] [output.pdf]
#include "core/report/frmimprimir.h"
#include "core/report/informes.h"
#include "core/report/motor.h"
#include "core/report/plantilla.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const QString salida = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::temp().filePath("bench_informe.pdf");

    QStandardItemModel modelo(0, 4);
    modelo.setHorizontalHeaderLabels({"EXPEDIENTE", "FECHA", "DESCRIPCION", "IMPORTE"});
    for (int i = 0; i < filas; ++i) {
        QList<QStandardItem*> r;
        r << new QStandardItem(QStringLiteral("%1/2024").arg(i / 25 + 1, 4, 10, QChar('0')));
        auto* f = new QStandardItem;
        f->setData(QDateTime(QDate(2024, 1, 1).addDays(i % 366), QTime(0, 0)), Qt::EditRole);
        r << f;
        // One row in ten has a description long enough to wrap.
        r << new QStandardItem(i % 10 == 0 ? QStringLiteral("Escrito de alegaciones presentado ante el juzgado con la "
                                                             "documentación aportada por el cliente, actuación %1").arg(i)
                                           : QStringLiteral("Actuación %1").arg(i));
        auto* im = new QStandardItem;
        im->setData(((i * 7919) % 250000 - 30000) / 100.0, Qt::EditRole);
        r << im;
        modelo.appendRow(r);
    }
    informe::FuenteInforme empresa(QStringList{"NOMBRE", "DIRECCION", "CODPOSTAL", "MUNICIPIO", "LOGO"});
    empresa.anadirFila({"Despacho de prueba", "Calle Mayor 1", "28001", "Madrid", QVariant()});

    QElapsedTimer t;
    t.start();
    informe::FuentesInforme fuentes;
    fuentes.registrar("fsMuestra", &modelo);
    fuentes.registrar("fsEmpresaMuestra", empresa);
    const qint64 tDatos = t.restart();

    const auto plantilla = informe::leerPlantilla(RutaPlantillaInforme("muestra.fr3"));
    const informe::DocumentoInforme doc = informe::generarInforme(*plantilla, fuentes);
    const qint64 tPaginas = t.restart();

    QString error;
    if (!doc.exportarPdf(salida, &error)) {
        std::fprintf(stderr, "No se ha podido escribir %s: %s\n", qPrintable(salida), qPrintable(error));
        return 1;
    }
    const qint64 tPdf = t.restart();

    // The preview window draws every page once when it is given the report.
    TfrmImprimir vista;
    vista.resize(1000, 800);
    vista.show();
    t.restart();
    vista.setDocumento(doc);
    const qint64 tVista = t.restart();

    const qint64 total = tDatos + tPaginas + tPdf;
    const int n = doc.numPaginas();
    std::printf("filas: %d  páginas: %d  PDF: %lld KB (%s)\n", filas, n, QFile(salida).size() / 1024, qPrintable(salida));
    std::printf("lectura del modelo: %lld ms\n", tDatos);
    std::printf("composición:        %lld ms (%.0f páginas/s)\n", tPaginas, tPaginas ? n * 1000.0 / tPaginas : 0.0);
    std::printf("escritura del PDF:  %lld ms (%.0f páginas/s)\n", tPdf, tPdf ? n * 1000.0 / tPdf : 0.0);
    std::printf("total:              %lld ms (%.0f páginas/s, %.0f filas/s)\n", total, total ? n * 1000.0 / total : 0.0,
                total ? filas * 1000.0 / total : 0.0);
    std::printf("vista previa:       %lld ms (%d páginas)\n", tVista, vista.paginas());
    return 0;
}
