// The billable entries of a case file among many: the entries window of a case file with 2,000
// entries among 1,000,000 (opened, first painted with its footer of count and sums), beside the
// raw time of its list statement; and the import of 1,000 billable actions as entries (one unit
// of work), beside the raw statements that copy and mark them.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_conceptos [entries=1000000]
#include "support/entorno.h"

#include "billing/conceptos.h"
#include "billing/cuentasexpediente.h"
#include "core/data/dm.h"
#include "core/dataset/rejilladatos.h"
#include "core/util/formato.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticiones = 5;
constexpr int PorExpediente = 2000;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median of Repeticiones runs after one warm-up run, in ms; `antes` runs untimed before each.
double medir(const std::function<void()>& f, const std::function<void()>& antes = {})
{
    std::vector<double> t;
    for (int i = 0; i <= Repeticiones; ++i) {
        if (antes) antes();
        QElapsedTimer r;
        r.start();
        f();
        if (i > 0) t.push_back(r.nsecsElapsed() / 1e6);
    }
    return mediana(t);
}

void ejecutar(const QString& sql)
{
    UnidadTrabajo u;
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    u.confirmar();
}

// Reads the list statement raw: time to its first row, to the 40 rows a screen shows, to the end.
void crudo(const QString& sql, const QVariantMap& p, double& primera, double& cuarenta, double& todas)
{
    auto leer = [&](int n) {
        fb::Sentencia s(dm->datos, dm->transacion, sql);
        s.setParams(p);
        s.ejecutar();
        int i = 0;
        while ((n < 0 || i < n) && s.siguiente()) ++i;
    };
    primera = medir([&] { leer(1); });
    cuarenta = medir([&] { leer(40); });
    todas = medir([&] { leer(-1); });
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::max(PorExpediente, atoi(argv[1])) : 1000000;
    const int expedientes = total / PorExpediente;
    prueba::BaseDatosPrueba bd;
    aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));

    QElapsedTimer relleno;
    relleno.start();
    ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('570-0000001', 'CAJA')"));
    ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('561-0000001', 'PROVISIONES')"));
    ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO, CODTIPOEXPEDIENTE, CERRADO) "
                            "VALUES (:I, 2000 + MOD(:I, 25), :I, 1, 'N'); I = I + 1; END END")
                 .arg(expedientes + 2));
    // Fees, expenses and sundries, 2,000 per case file over a few years; every case file is
    // filled in turn, as an office adds them, so one case file's entries are spread over the table.
    ejecutar(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                 "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, "
                 "FACTURADO, FECHA) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), MOD(:I, %2) + 1, "
                 "DECODE(MOD(:I / %2, 3), 0, 'HONORARIOS', 1, 'GASTO', 'VARIOS'), 'Concepto ' || :I, 0, "
                 "MOD(:I, 997) + 0.25, 'S', IIF(MOD(:I / %2, 4) = 0, 'N', 'S'), "
                 "CAST('2018-01-01' AS DATE) + MOD(:I / %2, 2000)); I = I + 1; END END")
                 .arg(total)
                 .arg(expedientes));
    // A hundred of the listed case file's entries are provisions, with their postings.
    for (int i = 0; i < 100; ++i)
        ejecutar(QStringLiteral("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, "
                                "FACTURAR, FACTURADO, FECHA, CONTRAPARTIDA, CUENTA_PROVISION) VALUES "
                                "(GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), 1, 'PROVISION', 'Provisión %1', 100, 0, 'S', 'N', "
                                "CAST('2018-01-01' AS DATE) + %1, '570-0000001', '561-0000001')")
                     .arg(i));
    std::printf("filled %d entries over %d case files in %.1f s\n", total + 100, expedientes,
                relleno.nsecsElapsed() / 1e9);

    const QString sql =
        QStringLiteral("select  * from ESPEDIENTES_CUENTAS where codexpediente =:codexpediente order by fecha,codigo");
    double r1, r40, rtodas;
    crudo(sql, {{QStringLiteral("codexpediente"), 1}}, r1, r40, rtodas);
    int leidas = 0;
    const double ventana = medir([&] {
        TfrmCuentas w(1, QStringLiteral("1"), QStringLiteral("2001"));
        w.show();
        app.processEvents();
        w.grCuentas()->repaint();
        app.processEvents();
        w.grCuentas()->actualizarPie();
        leidas = w.qryCuentas->filasLeidas();
    });
    std::printf("list of case file 1 (%d entries among %d):\n", PorExpediente + 100, total + 100);
    std::printf("  raw: 1st row %.2f ms, 40 rows %.2f ms, all rows %.2f ms\n", r1, r40, rtodas);
    std::printf("  window (open, footer of count and sums, first paint): %.2f ms, %d rows read\n", ventana, leidas);

    // 1,000 actions to import on each of two case files: one through the import command, the
    // other through the raw statements.
    const int destino = expedientes + 1, bruto = expedientes + 2;
    for (int e : {destino, bruto})
        ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, "
                                "PRECIO, FACTURAR, IMPORTADA, REALIZADA) VALUES (GEN_ID(GEN_EXPEDIENTES_ACTUACIONES, 1), %1, "
                                "'Actuación ' || :I, CAST('2024-01-01' AS DATE) + MOD(:I, 300), 50 + MOD(:I, 7), 'S', 'N', "
                                "'S'); I = I + 1; END END")
                     .arg(e));
    auto deshacer = [&](int e) {
        ejecutar(QStringLiteral("DELETE FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = %1").arg(e));
        ejecutar(QStringLiteral("UPDATE EXPEDIENTES_ACTUACIONES SET IMPORTADA = 'N' WHERE CODEXPEDIENTE = %1").arg(e));
    };
    int importadas = 0;
    const double importar =
        medir([&] { importadas = conceptos::ImportarActuaciones(*dm, destino); }, [&] { deshacer(destino); });
    const double directo = medir(
        [&] {
            UnidadTrabajo u;
            dm->ejecutar(QStringLiteral("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, "
                                        "FACTURAR, FACTURADO, FECHA, CODACTUACION, TIEMPOACTUACION) "
                                        "SELECT GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), CODEXPEDIENTE, 'HONORARIOS', DESCRIPCION, 0, "
                                        "COALESCE(PRECIO, 0), 'S', 'N', FECHAACTUACION, CODIGO, TIEMPO FROM EXPEDIENTES_ACTUACIONES "
                                        "WHERE CODEXPEDIENTE = :E AND FACTURAR = 'S' AND IMPORTADA = 'N'"),
                         {{QStringLiteral("E"), bruto}});
            dm->ejecutar(QStringLiteral("UPDATE EXPEDIENTES_ACTUACIONES SET IMPORTADA = 'S' WHERE CODEXPEDIENTE = :E AND "
                                        "FACTURAR = 'S' AND IMPORTADA = 'N'"),
                         {{QStringLiteral("E"), bruto}});
            u.confirmar();
        },
        [&] { deshacer(bruto); });
    std::printf("import of %d actions: command %.2f ms, raw insert + update %.2f ms\n", importadas, importar, directo);
    std::fflush(stdout);
    return 0;
}
