// The whole journal of 1,000,000 lines: exported from the journal window to a workbook (time and,
// run under /usr/bin/time -v, the peak memory), and the trial balance with the dialog's dates,
// each beside the raw statement through the Firebird layer.
// Run by hand: QT_QPA_PLATFORM=offscreen /usr/bin/time -v ./build/bench/bench_libros [lines] [parte]
// parte: "exportar" (the workbook only), "balance" (the trial balance only), "datos" (only the
// journal built: the memory every run starts from), anything else both.
#include "support/entorno.h"

#include "bench/diario_generado.h"

#include "accounting/balance.h"
#include "accounting/diario.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/util/utilidades.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::crearDiario;
using bench::ejecutar;

const int Y = QDate::currentDate().year();

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median of `veces` runs after one warm-up run, in ms; 0: one run, timed (a run that reads every
// line warms nothing up for the next).
double medir(int veces, const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i <= veces; ++i) {
        QElapsedTimer r;
        r.start();
        f();
        if (i > 0 || veces == 0) t.push_back(r.nsecsElapsed() / 1e6);
    }
    return mediana(t);
}

// A statement read raw to its last row, in ms (once: these read every line).
double crudo(const QString& sql, const QVariantMap& parametros, int veces)
{
    return medir(veces, [&] {
        fb::Sentencia q(dm->datos, dm->transacion, sql);
        q.setParams(parametros);
        q.ejecutar();
        while (q.siguiente())
            for (size_t c = 0; c < q.columnas().size(); ++c) q.valor(static_cast<int>(c));
    });
}

// The trial balance's statement with a date condition of its own (without the account bounds),
// as the program writes it: what the raw lines measure.
QString sumasYSaldos(const QString& fechas)
{
    const QString lado = QStringLiteral(
        " SELECT TRIM(D.CUENTA_%1) AS CUENTA, %2 AS DEBE, %3 AS HABER, D.DESCRIPCION_CUENTA AS DESCRIPCION"
        " FROM DIARIO D WHERE %4 TRIM(D.CUENTA_%1) NOT IN ('', '-')");
    const QString cero = QStringLiteral("CAST(0 AS DOUBLE PRECISION)");
    return QStringLiteral("SELECT L.CUENTA, MAX(C.DESCRIPCION) AS DESCRIPCION, MAX(L.DESCRIPCION) AS DESCRIPCION_DIARIO,"
                          " SUM(L.DEBE) AS DEBE, SUM(L.HABER) AS HABER FROM (")
         + lado.arg(QStringLiteral("DEBE"), QStringLiteral("ROUND(D.IMPORTE_DEBE * 10000, 0)"), cero, fechas)
         + QStringLiteral(" UNION ALL") + lado.arg(QStringLiteral("HABER"), cero, QStringLiteral("ROUND(D.IMPORTE_HABER * 10000, 0)"), fechas)
         + QStringLiteral(") L LEFT JOIN CONTA_CUENTAS C ON C.CUENTA = L.CUENTA GROUP BY L.CUENTA ORDER BY L.CUENTA");
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int lineas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const QString parte = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    crearDiario(lineas);
    std::printf("%d journal lines built in %.0f ms\n\n", lineas, t.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    if (parte == QLatin1String("datos")) return 0;

    if (parte != QLatin1String("balance")) {
        // The journal window as it opens (its first page read), then "Exportar a Excel" of every
        // line, written as the command writes it (without the save dialog and the opening).
        TfrmDiario w;
        w.resize(1200, 800);
        w.show();
        w.abrir();
        w.grDatos()->repaint();
        const QString fichero = QDir(prueba::carpetaTemporal()).filePath(QStringLiteral("diario_entero.xlsx"));
        QString error;
        bool bien = false;
        const double exportar = medir(0, [&] {
            bien = EscribirExportacion(*w.grDatos()->model(), columnasVisibles(*w.grDatos()), FormatoExportacion::Excel, fichero,
                                       &error);
        });
        const double todas = crudo(SentenciaDiarioInicial(), {}, 0);
        std::printf("%-52s %10s %10s\n", "whole journal to a workbook (ms)", "export", "raw all");
        std::printf("%-52s %10.0f %10.0f\n", bien ? "Exportar a Excel, every line" : qPrintable(error), exportar, todas);
        std::printf("  workbook %.1f MB, the window's list holds %d rows\n\n", QFileInfo(fichero).size() / 1e6,
                    w.qryDatos->filasLeidas());
        std::fflush(stdout);
        QFile::remove(fichero);
    }

    if (parte != QLatin1String("exportar")) {
        // The trial balance with the dialog's presets (01/01/1950 to a year ahead), beside the raw
        // aggregate without dates and the same aggregate bounded by those dates.
        const QDate desde(1950, 1, 1), hasta = QDate::currentDate().addDays(365);
        int cuentas = 0;
        const double balance = medir(3, [&] { cuentas = static_cast<int>(CalcularSumasYSaldos(desde, hasta, "-", "-").size()); });
        const double sinFechas = crudo(sumasYSaldos(QString()), {}, 3);
        const double conFechas = crudo(sumasYSaldos(QStringLiteral("D.FECHA >= :DESDE AND D.FECHA < :HASTA AND")),
                                       {{QStringLiteral("DESDE"), fechaDesdeParametro(desde)},
                                        {QStringLiteral("HASTA"), fechaHastaExclusiva(hasta)}},
                                       3);
        std::printf("%-52s %10s\n", "trial balance (median of 3, ms)", "ms");
        std::printf("%-52s %10.0f\n", qPrintable(QStringLiteral("CalcularSumasYSaldos, dialog's dates (%1 accounts)").arg(cuentas)), balance);
        std::printf("%-52s %10.0f\n", "raw: the aggregate without dates", sinFechas);
        std::printf("%-52s %10.0f\n", "raw: the aggregate bounded by the dialog's dates", conFechas);
    }
    return 0;
}
