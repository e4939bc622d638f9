// The retainers' batch over 10,000 retainers: invoices per second, thousand by thousand, on an
// office without invoices and again once it holds 100,000 (the earlier months' invoices of the
// same retainers with their line copies): the rate must stay flat as the invoices grow.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_igualas [retainers=10000] [invoices=100000]
#include "support/entorno.h"

#include "billing/facturacioniguala.h"
#include "core/data/dm.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs one statement directly on the shared connection inside its own unit of work and confirms
// it, so each setup step is committed before the next one runs.
void ejecutar(const QString& sql)
{
    UnidadTrabajo u;
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    u.confirmar();
}

// Read once, so the retainers, their month rows, the earlier invoices and both batches all use the
// same year.
const int kAno = QDate::currentDate().year();

// Median time, in ms, of taking the series' lock and the next journal entry number in a unit of
// work that is then undone: the two rows every issue updates.
double filasCalientes()
{
    // Collects 21 timings; the median needs an odd count to have one middle value.
    std::vector<double> t;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer r;
        r.start();
        UnidadTrabajo u;
        dm->procedimiento(QStringLiteral("BLOQUEAR_SERIE"), {{QStringLiteral("CODSERIE"), 1}, {QStringLiteral("PROFORMA"), QStringLiteral("N")}});
        dm->procedimiento(QStringLiteral("SIGUIENTE_ASIENTO"));
        // Undoing the unit of work leaves nothing behind from the lock or the entry number. The
        // timer is read after this, so the rollback is part of each sample.
        u.deshacer();
        t.push_back(r.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    // With 21 sorted samples, index 21 / 2 = 10 is the 11th smallest, the median.
    return t[t.size() / 2];
}

// Runs the batch for the month and prints the rate of each thousand retainers and of the whole.
void lote(const char* titulo, int mes)
{
    // The batch request takes the given month of the year in kAno, issued today.
    igualas::PedidoLote p;
    p.mes = mes;
    p.ano = kAno;
    p.fecha = QDate::currentDate();
    QElapsedTimer total, tramo;
    total.start();
    tramo.start();
    std::vector<double> tasas;
    // The progress callback gets the count done so far. At each multiple of 1,000 it records that
    // thousand's rate from the interval timer. For example, 1,000 invoices in 0.25 s gives 4,000
    // invoices/s. It then restarts the interval timer. Returning true lets the batch go on.
    const igualas::ResultadoLote r = igualas::GenerarFacturasIgualas(*dm, p, [&](int hechas, int) {
        // Skipping 0 keeps a progress call at the start from recording a rate for an empty
        // interval.
        if (hechas > 0 && hechas % 1000 == 0) {
            tasas.push_back(1000.0 / (tramo.nsecsElapsed() / 1e9));
            tramo.restart();
        }
        return true;
    });
    const double segundos = total.nsecsElapsed() / 1e9;
    // The overall rate divides invoices generated, not retainers, by the whole batch time,
    // including the final part-thousand.
    std::printf("%s: %d invoices in %.1f s, %.0f invoices/s; failures %lld\n  per thousand:", titulo, r.generadas, segundos,
                r.generadas / segundos, static_cast<long long>(r.fallos.size()));
    for (double t : tasas) std::printf(" %.0f", t);
    std::printf("\n");
    if (!r.fallos.isEmpty()) std::printf("  first failure: %s\n", qPrintable(r.fallos.first()));
    // Timed after the batch, so it can be set beside the figure taken before any invoice.
    std::printf("  series lock and entry number after it: %.2f ms\n", filasCalientes());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so a bad argument means zero retainers or zero
    // invoices.
    const int igualasN = argc > 1 ? atoi(argv[1]) : 10000;
    const int facturasN = argc > 2 ? atoi(argv[2]) : 100000;
    prueba::BaseDatosPrueba bd;

    // The cash, client, provision, fee and other accounts that the clients and retainers name,
    // with no VAT or withholding.
    for (const char* c : {"570-0000001", "555-0000001", "561-0000001", "430-0000001", "700-0000001"})
        ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES ('%1', 'CUENTA %1', 0, 0)")
                     .arg(QString::fromLatin1(c)));
    ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES ('477-0000021', 'IVA', 21, 0)"));
    ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES ('475-0000015', 'IRPF', 0, 15)"));

    QElapsedTimer relleno;
    relleno.start();
    // 1,000 clients; each retainer invoiced every month of the year, with a fee invoiced every
    // month, an expense invoiced once and an entry not to invoice.
    ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                            "INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CUENTACONTABLE, CUENTACONTABLE2) VALUES (:I, 'CLIENTE ' || :I, "
                            "'12345678Z', '430-0000001', '561-0000001'); I = I + 1; END END"));
    // Each retainer takes its code from the generator and numbers itself I. Its client is 1 +
    // MOD(I, 1000), so retainer 1000 goes to client 1. It gets twelve month rows not yet invoiced
    // and three entries. Only the monthly fee and the one-off expense are marked to invoice.
    ejecutar(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C INTEGER; DECLARE M INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                 "C = GEN_ID(GEN_IGUALAS, 1); "
                 "INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, PERIODO, CODCLIENTE, CODSERIE, CUENTA_HONORARIOS, CUENTA_IVA, CUENTA_IRPF, "
                 "CUENTA_CLIENTE, CUENTA_PROVISION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES (:C, :I, %2, 1, 1 + MOD(:I, 1000), 1, "
                 "'700-0000001', '477-0000021', '475-0000015', '430-0000001', '561-0000001', 21, 15); "
                 "M = 1; WHILE (M <= 12) DO BEGIN "
                 "INSERT INTO IGUALA_MESES (CODIGO, CODIGUALA, MES, ANO, FACTURADO) VALUES (GEN_ID(GEN_IGUALA_MESES, 1), :C, "
                 "DECODE(:M, 1, 'Enero', 2, 'Febrero', 3, 'Marzo', 4, 'Abril', 5, 'Mayo', 6, 'Junio', 7, 'Julio', 8, 'Agosto', "
                 "9, 'Septiembre', 10, 'Octubre', 11, 'Noviembre', 'Diciembre'), %2, 'N'); M = M + 1; END "
                 "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                 "FACTURAR_VECES) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :C, 'HONORARIOS', 'Iguala mensual', 0, 300, 'S', 'N', "
                 "'Hasta el final de la iguala'); "
                 "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                 "FACTURAR_VECES) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :C, 'GASTO', 'Alta', 0, 25, 'S', 'N', 'Una sola vez'); "
                 "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                 "FACTURAR_VECES) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :C, 'HONORARIOS', 'Aparte', 0, 90, 'N', 'N', "
                 "'Hasta el final de la iguala'); "
                 "I = I + 1; END END")
                 .arg(igualasN)
                 .arg(kAno));
    std::printf("%d retainers built in %.1f s\n", igualasN, relleno.nsecsElapsed() / 1e9);
    std::fflush(stdout);

    // A baseline for the two rows every issue updates, before the office holds any invoice.
    std::printf("series lock and entry number before any invoice: %.2f ms\n", filasCalientes());
    lote("January, no earlier invoices", 1);

    // The invoices of the months February to ... as earlier batches leave them: each with its two
    // line copies, numbered on in series 1, its month invoiced.
    relleno.restart();
    // The number of earlier months to fill is (invoices − retainers) / retainers, kept between 0
    // and 10. With the defaults that is (100000 − 10000) / 10000 = 9, so February to October. The
    // max(1, …) keeps zero retainers from dividing by zero.
    const int meses = std::max(0, std::min(10, (facturasN - igualasN) / std::max(1, igualasN)));
    // Each month gives one invoice per retainer. The invoice numbers go on from the current
    // invoice count, zero-padded to 10 digits. The invoice has the fee and expense entries as its
    // line copies, already invoiced, and the block then marks that month invoiced for every
    // retainer.
    for (int mes = 2; mes < 2 + meses; ++mes)
        ejecutar(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE C INTEGER; DECLARE R INTEGER; DECLARE N INTEGER; BEGIN "
                     "SELECT COUNT(*) FROM VOLUNTA INTO :N; "
                     "FOR SELECT CODIGO FROM IGUALAS INTO :C DO BEGIN "
                     "R = GEN_ID(GEN_RECAUDACION, 1); N = N + 1; "
                     "INSERT INTO VOLUNTA (CODRECAUDACION, CODCLIENTE, CODSERIE, ULTFACTURA, FECHAEMISION, ANOEMISION, EUROTOTAL, "
                     "AEUROIMPORTE, CODIGUALA, IGUALA_ANO, IGUALA_MES) VALUES (:R, 1, 1, LPAD(:N, 10, '0'), 'TODAY', %1, 318, 0, :C, "
                     "%1, DECODE(%2, 2, 'Febrero', 3, 'Marzo', 4, 'Abril', 5, 'Mayo', 6, 'Junio', 7, 'Julio', 8, 'Agosto', "
                     "9, 'Septiembre', 10, 'Octubre', 'Noviembre')); "
                     "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                     "CODRECAUDACION) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :C, 'HONORARIOS', 'Iguala mensual', 0, 300, 'S', "
                     "'S', :R); "
                     "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                     "CODRECAUDACION) VALUES (GEN_ID(GEN_ESPEDIENTES_CUENTAS, 1), :C, 'GASTO', 'Alta', 0, 25, 'S', 'S', :R); "
                     "END "
                     "UPDATE IGUALA_MESES SET FACTURADO = 'S' WHERE ANO = %1 AND MES = DECODE(%2, 2, 'Febrero', 3, 'Marzo', 4, "
                     "'Abril', 5, 'Mayo', 6, 'Junio', 7, 'Julio', 8, 'Agosto', 9, 'Septiembre', 10, 'Octubre', 'Noviembre'); END")
                     .arg(kAno)
                     .arg(mes));
    // With the defaults this counts January's 10,000 plus 9 × 10,000 filled, giving 100,000.
    std::printf("filled to %d invoices in %.1f s\n", dm->escalar(QStringLiteral("SELECT COUNT(*) FROM VOLUNTA")).toInt(),
                relleno.nsecsElapsed() / 1e9);
    std::fflush(stdout);

    // December's month rows are still uninvoiced whatever the fill, since it stops at November at
    // the latest.
    lote("December, after the earlier months' invoices", 12);
    // The final count includes December's batch.
    std::printf("invoices at the end: %d\n", dm->escalar(QStringLiteral("SELECT COUNT(*) FROM VOLUNTA")).toInt());
    return 0;
}
