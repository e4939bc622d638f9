// The time of one invoice issue (series lock, number, insert, posting, entries flagged, commit)
// through the invoice engine, on an empty office and on one with 100,000 invoices and 1,000,000
// journal lines: it must not grow with them.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_facturas [invoices=100000] [lines=1000000]
#include "support/entorno.h"

#include "billing/motorfacturas.h"
#include "core/data/dm.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Twenty-one issues per office; the first is dropped as a warm-up, leaving twenty for the median
// and the slowest.
constexpr int Emisiones = 21;

// Unlike a bare statement, each call runs in its own unit of work and commits it, so the data it
// writes is committed before the next step reads it.
void ejecutar(const QString& sql)
{
    UnidadTrabajo u;
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    u.confirmar();
}

Currency euros(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

// Case files numbered from `primero`, each with fees, expenses, an outlay and a provision pending.
std::vector<int> expedientes(int primero, int cuantos)
{
    // Inserts `cuantos` open case files with codes primero to primero + cuantos − 1, all of client
    // 1 as principal, each with four pending concepts: fees 1000 out, expenses 50 out, an outlay
    // 30 out with accounts 570/555, and a provision 200 in with accounts 570/561.
    ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE E INTEGER; BEGIN WHILE (I < %2) DO BEGIN "
                            "E = %1 + I; "
                            "INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO, CODTIPOEXPEDIENTE, CERRADO) VALUES (:E, 2030, :E, 1, 'N'); "
                            "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (:E, 1, 'S'); "
                            "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, "
                            "FACTURADO, FECHA, CONTRAPARTIDA, CUENTA_PROVISION) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :E, "
                            "'HONORARIOS', 'Demanda', 0, 1000, 'S', 'N', 'TODAY', '', ''); "
                            "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, "
                            "FACTURADO, FECHA, CONTRAPARTIDA, CUENTA_PROVISION) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :E, "
                            "'GASTO', 'Copias', 0, 50, 'S', 'N', 'TODAY', '', ''); "
                            "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, "
                            "FACTURADO, FECHA, CONTRAPARTIDA, CUENTA_PROVISION) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :E, "
                            "'SUPLIDO', 'Tasa', 0, 30, 'S', 'N', 'TODAY', '570-0000001', '555-0000001'); "
                            "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, "
                            "FACTURADO, FECHA, CONTRAPARTIDA, CUENTA_PROVISION) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :E, "
                            "'PROVISION', 'Provisión', 200, 0, 'S', 'N', 'TODAY', '570-0000001', '561-0000001'); "
                            "I = I + 1; END END")
                 .arg(primero)
                 .arg(cuantos));
    // The returned codes are the same range that the block inserted, e.g. primero 100001 and
    // cuantos 21 give 100001 to 100021.
    std::vector<int> r;
    for (int i = 0; i < cuantos; ++i) r.push_back(primero + i);
    return r;
}

// Median time of a statement over 11 runs, in ms.
double crudo(const QString& sql)
{
    // Eleven runs, none discarded, and t[5] is the median; rows are drained only when the
    // statement is a SELECT.
    std::vector<double> t;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer r;
        r.start();
        fb::Sentencia s(dm->datos, dm->transacion, sql);
        s.ejecutar();
        if (s.esSelect())
            while (s.siguiente()) {
            }
        t.push_back(r.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Median and slowest time of one issue over the case files, in ms, and the raw time of the
// statements of the road that read what grows: the next number and the next entry number.
void medir(const char* titulo, const std::vector<int>& exps)
{
    std::vector<double> t;
    for (int e : exps) {
        facturas::FacturaExpediente f;
        f.codExpediente = e;
        f.codCliente = 1;
        f.codSerie = 1;
        f.fecha = QDate::currentDate();
        f.porcentajeIva = 21;
        f.porcentajeIrpf = euros("15");
        f.apeynom = QStringLiteral("CLIENTE");
        // The figures given are those of the four concepts inserted for each case file, with 21
        // and 15 matching the VAT and IRPF percentages above.
        f.totales = facturas::CalculaTotales(euros("30"), euros("50"), euros("1000"), euros("200"), Currency(), euros("21"),
                                             euros("15"));
        f.cuentaCliente = QStringLiteral("430-0000001");
        f.cuentaHonorarios = QStringLiteral("700-0000001");
        f.cuentaIva = QStringLiteral("477-0000021");
        f.cuentaIrpf = QStringLiteral("475-0000015");
        f.cuentaProvision = QStringLiteral("561-0000001");
        f.conceptos = {};
        // The pending concept codes are read before the timer starts, so only the issue itself is
        // timed.
        fb::Sentencia s(dm->datos, dm->transacion,
                        QStringLiteral("SELECT CODIGO FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E AND FACTURADO = 'N'"));
        s.setParam(QStringLiteral("E"), e);
        s.ejecutar();
        while (s.siguiente()) f.conceptos << s.valor(0).toInt();
        QElapsedTimer r;
        r.start();
        facturas::EmitirFacturaExpediente(*dm, f);
        t.push_back(r.nsecsElapsed() / 1e6);
    }
    t.erase(t.begin()); // the first one warms up the statements
    // With twenty samples left, t[10] is the upper of the two middle values, and t.back() is the
    // slowest.
    std::sort(t.begin(), t.end());
    std::printf("%s: one issue, median %.2f ms, slowest %.2f ms (%zu issues)\n", titulo, t[t.size() / 2], t.back(), t.size());
    std::printf("  raw: next number of the series %.2f ms, highest entry number of the journal %.2f ms\n",
                crudo(QStringLiteral("EXECUTE PROCEDURE SIGUIENTE_NUMERO_FACTURA(1, 'N')")),
                crudo(QStringLiteral("SELECT MAX(ASIENTO) FROM DIARIO")));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QCoreApplication app(argc, argv);
    // atoi yields 0 on a non-numeric argument; std::max(1, facturas) below keeps the journal's MOD
    // from dividing by zero.
    const int facturas = argc > 1 ? atoi(argv[1]) : 100000;
    const int lineas = argc > 2 ? atoi(argv[2]) : 1000000;
    prueba::BaseDatosPrueba bd;

    // Client 1 carries the customer and provision accounts that the invoice uses.
    ejecutar(QStringLiteral("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CUENTACONTABLE, CUENTACONTABLE2) "
                            "VALUES (1, 'CLIENTE', '12345678Z', '430-0000001', '561-0000001')"));
    for (const char* c : {"570-0000001", "555-0000001", "561-0000001", "430-0000001", "477-0000021", "475-0000015", "700-0000001"})
        ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, PORCENTAJEIRPF) "
                                "VALUES ('%1', 'CUENTA %1', 0, 0)")
                     .arg(QString::fromLatin1(c)));

    // The empty office gets case files 1 to 21.
    medir("empty office", expedientes(1, Emisiones));

    QElapsedTimer relleno;
    relleno.start();
    // Earlier invoices, numbered in series 1 above the ones just issued, and a journal of entries
    // that belong to them (ten lines an invoice at 100,000 invoices and 1,000,000 lines).
    const int primeraFactura = dm->escalar(QStringLiteral("SELECT GEN_ID(GEN_RECAUDACION, 0) + 1 FROM RDB$DATABASE")).toInt();
    ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                            "N = I + 1000; "
                            "INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA, CODCLIENTE, EUROTOTAL, AEUROIMPORTE, "
                            "FECHAEMISION, ANOEMISION) VALUES (GEN_ID(GEN_RECAUDACION, 1), 1, LPAD(CAST(:N AS VARCHAR(10)), 10, "
                            "'0'), 1, 121, 121, 'TODAY', EXTRACT(YEAR FROM CURRENT_TIMESTAMP)); I = I + 1; END END")
                 .arg(facturas));
    ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE A INTEGER; BEGIN WHILE (I < %1) DO BEGIN "
                            "A = 1000 + CAST(FLOOR(I / 10) AS INTEGER); "
                            "INSERT INTO DIARIO (CODIGO, ASIENTO, FECHA, CUENTA_DEBE, CUENTA_HABER, COMENTARIOS, IMPORTE_DEBE, "
                            "IMPORTE_HABER, ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, CODRECAUDACION) VALUES (GEN_ID(GEN_DIARIO, 1), "
                            ":A, 'TODAY', IIF(MOD(:I, 2) = 0, '430-0000001', NULL), IIF(MOD(:I, 2) = 1, "
                            "'700-0000001', NULL), 'Apunte', IIF(MOD(:I, 2) = 0, 100, 0), IIF(MOD(:I, 2) = 1, 100, 0), "
                            "EXTRACT(YEAR FROM CURRENT_TIMESTAMP), EXTRACT(YEAR FROM CURRENT_TIMESTAMP), 'N', MOD(:I, %2) + %3); "
                            "I = I + 1; END END")
                 .arg(lineas)
                 .arg(std::max(1, facturas))
                 .arg(primeraFactura));
    std::printf("filled %d invoices and %d journal lines in %.1f s\n", facturas, lineas, relleno.nsecsElapsed() / 1e9);
    std::fflush(stdout);

    // The loaded office's case files start at 100001, so they never collide with codes 1 to 21
    // used above.
    medir("100,000 invoices, 1,000,000 lines", expedientes(100001, Emisiones));
    return 0;
}
