// Closing a fiscal year of 1,000,000 journal lines: the closing (regularisation and closing
// entries, the year marked closed) and its undo, beside the raw time of the aggregate statements
// the closing rests on; a closing refused for a cent; the move of the closed year's lines to the
// other journal when another year is activated (every line through the closed-year guard).
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_cierre [lines=1000000]
#include "support/entorno.h"
#include "accounting/ejercicios.h"
#include "core/data/dm.h"
#include "core/util/apuntes.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Used both by crudo, which runs each statement Repeticiones + 1 times and drops the first run,
// and by the closing loop below, which times that many closing and undo pairs.
constexpr int Repeticiones = 3;

// Sorts a copy and takes the element at size/2: with 3 timings that is index 1, the middle one;
// with an even count it takes the upper of the two middle values.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Times a single run, with no warm-up and no median, unlike crudo; the closing figures get their
// median from the vectors filled in main.
double medir(const std::function<void()>& paso)
{
    QElapsedTimer t;
    t.start();
    paso();
    return ms(t);
}

// The year's journal as an office's: sales to 40 clients on 10 income accounts, expenses on 20
// accounts paid from 5 banks, collections and VAT; two-line entries, amounts in cents.
void llenarDiario(int lineas, int ano)
{
    // Creates the accounts the entries post to, codes padded to seven digits (client 12 becomes
    // '430-0000012'): 40 under 430, 20 under 600, 10 under 700, 5 under 572 and one 472 account,
    // 76 in all.
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                            "WHILE (I <= 40) DO BEGIN "
                            " INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-' || LPAD(:I, 7, '0'), 'CLIENTE ' || :I); "
                            " IF (I <= 20) THEN INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('600-' || LPAD(:I, 7, '0'), 'GASTO ' || :I); "
                            " IF (I <= 10) THEN INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('700-' || LPAD(:I, 7, '0'), 'INGRESO ' || :I); "
                            " IF (I <= 5) THEN INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('572-' || LPAD(:I, 7, '0'), 'BANCO ' || :I); "
                            " I = I + 1; END "
                            "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('472-0000021', 'IVA SOPORTADO'); END"));
    // Committed every 50,000 entries, as days of work are.
    const int asientos = lineas / 2;
    // Half as many entries as lines, each entry writing two lines; for 1,000,000 lines that is
    // 500,000 entries in ten batches starting at 1, 50001, … 450001, the last bound clipped to
    // asientos. An odd line count loses one line.
    for (int desde = 1; desde <= asientos; desde += 50000) {
        fb::ejecutarDirecto(
            dm->datos, dm->transacion,
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE D VARCHAR(11); DECLARE H VARCHAR(11); "
                "DECLARE IMP DOUBLE PRECISION; DECLARE F DATE; BEGIN WHILE (I <= %2) DO BEGIN "
                " IMP = MOD(I * 37, 100000) / 100.0 + 0.01; "
                " F = DATEADD(MOD(I, 365) DAY TO CAST('%3-01-01' AS DATE)); "
                " IF (MOD(I, 4) = 0) THEN BEGIN D = '430-' || LPAD(CAST(MOD(I, 40) + 1 AS INTEGER), 7, '0'); H = '700-' || LPAD(CAST(MOD(I, 10) + 1 AS INTEGER), 7, '0'); END "
                " ELSE IF (MOD(I, 4) = 1) THEN BEGIN D = '600-' || LPAD(CAST(MOD(I, 20) + 1 AS INTEGER), 7, '0'); H = '572-' || LPAD(CAST(MOD(I, 5) + 1 AS INTEGER), 7, '0'); END "
                " ELSE IF (MOD(I, 4) = 2) THEN BEGIN D = '572-' || LPAD(CAST(MOD(I, 5) + 1 AS INTEGER), 7, '0'); H = '430-' || LPAD(CAST(MOD(I, 40) + 1 AS INTEGER), 7, '0'); END "
                " ELSE BEGIN D = '472-0000021'; H = '572-' || LPAD(CAST(MOD(I, 5) + 1 AS INTEGER), 7, '0'); END "
                " INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, ANO, "
                "  EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA) VALUES (GEN_ID(GEN_DIARIO, 1), :I, 0, :F, :D, 'Minuta', :IMP, 0, "
                "  %3, %3, 'S', 'CUENTA'); "
                " INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_HABER, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, ANO, "
                "  EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA) VALUES (GEN_ID(GEN_DIARIO, 1), :I, 0, :F, :H, 'Minuta', 0, :IMP, "
                "  %3, %3, 'S', 'CUENTA'); "
                " I = I + 1; END END")
                .arg(desde)
                .arg(std::min(desde + 49999, asientos))
                .arg(ano));
    }
}

// A statement read to its last row, median of Repeticiones runs after one to warm the cache.
double crudo(const QString& sql, const QVariantMap& params, int* filas = nullptr)
{
    // Each run counts its rows and fetches no column values, so the time covers preparing,
    // executing and stepping the cursor.
    std::vector<double> t;
    for (int i = 0; i <= Repeticiones; ++i) {
        int n = 0;
        const double d = medir([&] {
            fb::Sentencia s(dm->datos, dm->transacion, sql);
            s.setParams(params);
            s.ejecutar();
            while (s.siguiente()) ++n;
        });
        if (i > 0) t.push_back(d);
        // n restarts at zero on every run, so *filas ends up holding the row count of the last
        // run.
        if (filas) *filas = n;
    }
    return mediana(t);
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, which builds an empty journal.
    const int lineas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    // The journal is dated in the current calendar year, and that year is the one closed and
    // reactivated below.
    const int ano = QDate::currentDate().year();

    prueba::BaseDatosPrueba bd;
    std::printf("Journal of %d lines built in %.0f ms\n\n", lineas, medir([&] { llenarDiario(lineas, ano); }));

    // Rounds to four decimals before rounding to cents, so floating noise cannot tip a value
    // across a cent: 0.30000000000000004 gives 3000.0000000000005, then 3000, then 30 cents.
    const QString centimosDebe = QStringLiteral("ROUND(ROUND(IMPORTE_DEBE * 10000, 0) / 100, 0)");
    const QString centimosHaber = QStringLiteral("ROUND(ROUND(IMPORTE_HABER * 10000, 0) / 100, 0)");
    const QVariantMap p{{QStringLiteral("EJERCICIO"), ano}};
    int cuentas = 0, descuadrados = 0;
    // Unions each line's debit side with its credit side, trims the account and skips blank or '-'
    // accounts, then groups by account; cuentas receives the number of accounts that carry lines.
    const double saldos = crudo(QStringLiteral("SELECT L.CUENTA, SUM(L.DEBE), SUM(L.HABER) FROM ("
                                               " SELECT TRIM(CUENTA_DEBE) AS CUENTA, %1 AS DEBE, CAST(0 AS DOUBLE PRECISION) AS HABER"
                                               " FROM DIARIO WHERE EJERCICIO_CONTABLE = :EJERCICIO AND TRIM(CUENTA_DEBE) NOT IN ('', '-')"
                                               " UNION ALL SELECT TRIM(CUENTA_HABER), CAST(0 AS DOUBLE PRECISION), %2 FROM DIARIO"
                                               " WHERE EJERCICIO_CONTABLE = :EJERCICIO AND TRIM(CUENTA_HABER) NOT IN ('', '-')) L"
                                               " GROUP BY L.CUENTA ORDER BY L.CUENTA")
                                    .arg(centimosDebe, centimosHaber),
                                p, &cuentas);
    // Lists at most ten unbalanced entries, so descuadrados is at most 10; on the balanced journal
    // built above it is expected to be 0.
    const double porAsiento = crudo(QStringLiteral("SELECT FIRST 10 ASIENTO FROM DIARIO WHERE EJERCICIO_CONTABLE = :EJERCICIO"
                                                   " GROUP BY ASIENTO HAVING SUM(%1) <> SUM(%2) ORDER BY ASIENTO")
                                        .arg(centimosDebe, centimosHaber),
                                    p, &descuadrados);
    // A single scan with no grouping, printed as the floor the other two statements are compared
    // against.
    const double sumaSimple =
        crudo(QStringLiteral("SELECT SUM(IMPORTE_DEBE), SUM(IMPORTE_HABER) FROM DIARIO WHERE EJERCICIO_CONTABLE = :EJERCICIO"), p);

    std::printf("%-66s %10s\n", "raw aggregate statements (median of 3, ms)", "ms");
    std::printf("%-66s %10.0f\n", "sum of the year's lines, two columns (the floor)", sumaSimple);
    std::printf("%-66s %10.0f   (%d accounts)\n", "per-account sums in cents (the balances the closing reads)", saldos, cuentas);
    std::printf("%-66s %10.0f   (%d entries)\n", "entries that do not balance in cents (read when refused)", porAsiento, descuadrados);

    std::vector<double> cierres, deshacer;
    // Each closing is undone straight away, so every repetition closes an open year; a refusal or
    // an undo that returns a different year is printed, but its time is still recorded.
    for (int i = 0; i < Repeticiones; ++i) {
        cierres.push_back(medir([&] {
            if (RealizarCierre(ano).estado != ResultadoCierre::Hecho) std::printf("closing refused!\n");
        }));
        deshacer.push_back(medir([&] {
            if (DeshacerCierre() != ano) std::printf("undo found nothing!\n");
        }));
    }
    std::printf("\n%-66s %10.0f\n", "RealizarCierre: regularisation, closing, year marked (median)", mediana(cierres));
    std::printf("%-66s %10.0f\n", "DeshacerCierre: the closing's entries found by kind and deleted", mediana(deshacer));

    // One cent out: refused, with the entry named.
    InsertarApunte({.asiento = 1, .cuentaDebe = "572-0000001", .fecha = QDate(ano, 6, 1), .importe = Currency::deTexto("0.01")});
    // Entry 1 now has a debit of 0.01 with no matching credit, so its cent sums differ by one and
    // the closing must come back refused.
    ResultadoCierre r;
    const double rechazo = medir([&] { r = RealizarCierre(ano); });
    // The message's CRLF breaks are replaced with spaces so it prints on one line.
    std::printf("%-66s %10.0f   (%s)\n", "RealizarCierre refused for a cent", rechazo,
                MensajeDescuadre(r).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).toUtf8().constData());
    // Entry 1's generated lines carry 37/100 + 0.01 = 0.38, so matching an IMPORTE_DEBE of 0.01
    // removes only the line inserted above.
    dm->ejecutar(QStringLiteral("DELETE FROM DIARIO WHERE ASIENTO = 1 AND IMPORTE_DEBE = 0.01"));

    // The year closed, another activated: every line moves through the guard, with its marker.
    if (RealizarCierre(ano).estado != ResultadoCierre::Hecho) std::printf("closing refused!\n");
    // Adds the next year, neither active nor closed, so that ActivarEjercicio has another year to
    // switch to.
    dm->ejecutar(QStringLiteral("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (999, :E, 'N', 'N')"),
                 {{QStringLiteral("E"), ano + 1}});
    std::printf("%-66s %10.0f\n", "activating the next year: the closed year's lines to the other journal",
                medir([&] { ActivarEjercicio(ano + 1); }));
    // Switching back to the closed year moves its lines back, again through the guard.
    std::printf("%-66s %10.0f\n", "activating the closed year again: its lines back", medir([&] { ActivarEjercicio(ano); }));

    // The same moves in one stretch, which the wait window cannot follow, to see what the
    // stretches cost.
    std::printf("%-66s %10.0f\n", "the same two moves in one stretch each",
                medir([&] {
                    // Both moves are timed together, so this figure compares with the sum of the
                    // two lines above.
                    ActivarEjercicio(ano + 1, {}, 1);
                    ActivarEjercicio(ano, {}, 1);
                }));

    // The same moves without the guard, to see what it costs.
    for (const char* t : {"DIARIO_EJERCICIO_CERRADO", "DIARIOH_EJERCICIO_CERRADO"})
        fb::ejecutarDirecto(dm->datos, dm->transacion, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t)));
    // The two triggers were made inactive just above and nothing turns them back on, so this is
    // the last measurement taken.
    std::printf("%-66s %10.0f\n", "the same two moves without the closed-year guard",
                medir([&] {
                    ActivarEjercicio(ano + 1);
                    ActivarEjercicio(ano);
                }));
    return 0;
}
