// The journal over 1,000,000 lines: an entry opened in the editor and a new one saved, the journal
// window on one month (and as it opens, on every line), the ledger of one account, the next entry
// number and the renumbering, each beside the raw time of the same statements through the Firebird
// layer.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_diario [lines]
#include "support/entorno.h"

#include "bench/diario_generado.h"

#include "accounting/altadiario.h"
#include "accounting/asientos.h"
#include "accounting/diario.h"
#include "accounting/mayor.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/util/apuntes.h"
#include "core/util/utilidades.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::crearDiario;
using bench::ejecutar;

// Each measurement runs its closure Repeticiones + 1 times and discards the first run, so five
// timed runs feed the median.
constexpr int Repeticiones = 5;
constexpr int FilasVisibles = 40;
// The current year, used for every date below, so the June entry saved and the one-month search
// use June of that year.
const int Y = QDate::currentDate().year();

// Takes the vector by value so sorting leaves the caller's copy alone; with five samples it
// returns v[2], the middle one, and an empty vector would index past the end.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median of Repeticiones runs after one warm-up run, in ms.
double medir(const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i <= Repeticiones; ++i) {
        QElapsedTimer r;
        r.start();
        f();
        if (i > 0) t.push_back(r.nsecsElapsed() / 1e6);
    }
    return mediana(t);
}

struct Sentencia {
    QString sql;
    QVariantMap parametros;
};

// The statement read raw: execute, then the first `filas` rows (every row for -1).
double crudo(const Sentencia& s, int filas)
{
    // Opens a fresh statement on the shared connection and transaction each run, so preparing it
    // is part of every timed run.
    return medir([&] {
        fb::Sentencia q(dm->datos, dm->transacion, s.sql);
        q.setParams(s.parametros);
        q.ejecutar();
        // Reads every column of each fetched row so that the time covers decoding the values as
        // well as fetching; with filas = 40 the loop stops after 40 rows or at the end of the
        // result, whichever comes first.
        for (int i = 0; (filas < 0 || i < filas) && q.siguiente(); ++i)
            for (size_t c = 0; c < q.columnas().size(); ++c) q.valor(static_cast<int>(c));
        q.cerrarCursor();
    });
}

void linea(const char* nombre, const Sentencia& s, double ventana, int leidas)
{
    // Prints one table row: raw time to the first row, to 40 rows and to every row, then the
    // window's time and how many rows the window's query read; each crudo call is a separate
    // median of five.
    std::printf("%-46s %9.2f %9.2f %10.1f %10.2f %7d\n", nombre, crudo(s, 1), crudo(s, FilasVisibles), crudo(s, -1), ventana, leidas);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    // With no argument the journal has 1,000,000 lines; a non-numeric argument becomes 0 through
    // toInt.
    const int lineas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    crearDiario(lineas);
    // The entry count is taken as a quarter of the lines, so 1,000,000 lines give 250,000 entries,
    // and medio below is entry 125,000.
    const int asientos = lineas / 4;
    std::printf("%d journal lines (%d entries) built in %.0f ms\n\n", lineas, asientos, t.nsecsElapsed() / 1e6);

    std::printf("%-46s %9s %9s %10s %10s %7s\n", "statement (median of 5, ms)", "raw 1st", "raw 40", "raw all", "window", "read");

    // The editor: an entry of the middle of the year opened, and a new entry saved.
    const int medio = asientos / 2;
    {
        TfrmAltaDiario f;
        f.resize(1000, 600);
        f.show();
        // Repainting the grid inside the timed closure counts the first paint as well as the
        // query.
        const double v = medir([&] {
            f.prepararModificacion(medio);
            f.grDatos()->repaint();
        });
        linea("editor: an entry opened", {"SELECT * FROM DIARIO WHERE ASIENTO =:ASIENTO ", {{"ASIENTO", medio}}}, v,
              f.qryDatos->filasLeidas());
    }
    {
        TfrmAltaDiario f;
        // Any request for a partida is answered at once with a default DatosPartida, so the timed
        // save never waits on a user.
        f.setPedirPartida([](const PeticionPartida&) { return DatosPartida{}; });
        const double v = medir([&] {
            f.prepararNuevo();
            f.edFecha()->setFecha(QDate(Y, 6, 1));
            // Two lines are added: 100 debited to 430-0000001 with "-" on the credit side, then
            // 100 credited to 700-0000001 with "-" on the debit side.
            for (const auto& [debe, haber] : {std::pair{"430-0000001", "-"}, std::pair{"-", "700-0000001"}}) {
                f.edCuentaDebe()->setCuenta(debe);
                f.edCuentahaber()->setCuenta(haber);
                f.edImporte()->setImporte(Currency::deUnidades(100));
                f.edComentario()->setText("Factura");
                f.bAltaClick();
            }
            f.bGrabarClick();
        });
        // The same writes as one transaction of statements: the number, two lines, the date.
        const double crudoGrabar = medir([&] {
            // Each of the six runs takes a new entry number and commits it, so this raw path adds
            // six entries to the journal.
            UnidadTrabajo u;
            const int n = SiguienteAsiento();
            for (const auto& [debe, haber] : {std::pair{"430-0000001", "-"}, std::pair{"-", "700-0000001"}})
                InsertarApunte({.asiento = n, .cuentaDebe = debe, .cuentaHaber = haber, .fecha = QDate(Y, 6, 1),
                                .importe = Currency::deUnidades(100), .comentario = "Factura"});
            ActualizaFechaAsiento(n, QDate(Y, 6, 1));
            u.confirmar();
        });
        std::printf("%-46s %9s %9s %10.2f %10.2f %7s\n", "editor: a new entry of two lines saved", "", "", crudoGrabar, v, "");
        const double propuesta = medir([] { AsientoPropuesto(); });
        const double siguiente = medir([] {
            UnidadTrabajo u;
            SiguienteAsiento();
            // Rolling back leaves the counter as it was, so repeated runs measure taking the
            // number, not the numbers piling up.
            u.deshacer();
        });
        std::printf("%-46s %9s %9s %10.2f\n", "number proposed (no lock)", "", "", propuesta);
        std::printf("%-46s %9s %9s %10.2f\n", "SiguienteAsiento (counter held, rolled back)", "", "", siguiente);
    }

    // The journal window: opening on every line, then "&Buscar" on one month.
    {
        TfrmDiario w;
        w.resize(1200, 800);
        w.show();
        const double abrir = medir([&] {
            w.abrir();
            w.grDatos()->repaint();
        });
        // The raw counterpart of opening is the initial statement with no parameters, read to
        // every row.
        linea("journal: opening, every line by entry", {SentenciaDiarioInicial(), {}}, abrir, w.qryDatos->filasLeidas());
        const double pieTodo = medir([&] { w.qryDatos->resumir({QStringLiteral("IMPORTE_DEBE"), QStringLiteral("IMPORTE_HABER")}); });
        std::printf("%-46s %9s %9s %10s %10.2f\n", "journal: footer sums of every line", "", "", "", pieTodo);
        DatosFiltroDiario f;
        f.fechaDesde = QDate(Y, 6, 1);
        f.fechaHasta = QDate(Y, 6, 30);
        // The search statement is built once, outside the timed closure, so only closing,
        // reopening and painting are measured.
        const CondicionDiario c = SentenciaDiarioBusqueda(f);
        const double mes = medir([&] {
            // The query is closed before its SQL and parameters are replaced, and closed again on
            // each of the six runs.
            w.qryDatos->cerrar();
            w.qryDatos->setSql(c.sql);
            w.qryDatos->setParametros(c.parametros);
            w.qryDatos->abrir();
            w.grDatos()->repaint();
        });
        linea("journal: one month (June)", {c.sql, c.parametros}, mes, w.qryDatos->filasLeidas());
        const double pie = medir([&] { w.qryDatos->resumir({QStringLiteral("IMPORTE_DEBE"), QStringLiteral("IMPORTE_HABER")}); });
        std::printf("%-46s %9s %9s %10s %10.2f\n", "journal: footer sums of the month", "", "", "", pie);
        DatosFiltroDiario u;
        u.cuentaDebe = "430-0000007";
        const CondicionDiario cu = SentenciaDiarioBusqueda(u);
        const double cuenta = medir([&] {
            w.qryDatos->cerrar();
            w.qryDatos->setSql(cu.sql);
            w.qryDatos->setParametros(cu.parametros);
            w.qryDatos->abrir();
            w.grDatos()->repaint();
        });
        linea("journal: search by debit account", {cu.sql, cu.parametros}, cuenta, w.qryDatos->filasLeidas());
    }

    // The ledger of one account.
    {
        TfrmMayor w;
        w.resize(1200, 800);
        w.show();
        const double v = medir([&] {
            w.irACuenta("430-0000150");
            w.grDatos()->repaint();
        });
        // The raw counterpart is a single statement matching the account on either side, ordered
        // by CODIGO.
        linea("ledger: accounts walked, one account's lines",
              {"SELECT * FROM DIARIO WHERE CUENTA_DEBE = :CUENTA OR CUENTA_HABER = :CUENTA ORDER BY CODIGO",
               {{"CUENTA", "430-0000150"}}},
              v, w.qryDatos->filasLeidas());
        // Only the raw time is measured for the account list, read to its last row.
        const double cuentas = crudo({"SELECT CUENTA FROM CUENTAS_DIARIO(NULL, NULL)", {}}, -1);
        std::printf("%-46s %9s %9s %10.2f\n", "ledger: the account list (raw, all)", "", "", cuentas);
    }

    // Renumbering after one entry in the middle was deleted: the later half moves down.
    {
        // Deleting entry medio directly, outside any window, leaves one gap; RenumerarAsientos is
        // then timed once rather than as a median, since a second run would find no gap.
        ejecutar(QStringLiteral("DELETE FROM DIARIO WHERE ASIENTO = %1").arg(medio));
        QElapsedTimer r;
        r.start();
        int n = 0;
        // n receives the count that the summary line reports.
        RenumerarAsientos(*dm, &n);
        std::printf("\nrenumbering with a gap in the middle (%d entries): %.0f ms\n", n, r.nsecsElapsed() / 1e6);
    }
    return 0;
}
