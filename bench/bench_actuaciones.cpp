// The action management window over 1,000,000 actions of 100,000 case files: opening it, each
// filter and order of "&Realizar Consulta", "&Limpiar Consulta" and a restricted user's list,
// each beside the raw time of the very statement with the same parameters read through the
// Firebird layer (first row, the 40 rows a screen shows).
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_actuaciones [case files] [actions] [sin-indices]
// ("sin-indices" drops the indexes of schema script 033 first, to compare.)
#include "support/entorno.h"

#include "casefiles/frmgestionactuaciones.h"
#include "casefiles/reglasactuaciones.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds the test data in `dm`'s database, optionally drops three indexes, then opens one
// action-management window and times its real paths through `medir`. Each timing is printed by
// `linea` beside a raw read of the `SentenciaSQL` that the same statement builders give for that
// case, so the gap between the raw and window columns is what the dataset and grid layer adds. The
// data module `dm` and the global `personal` are shared by the window and the raw reads.
// `personal` is changed only in the final block, so none of the earlier measurements see the
// restricted user.
constexpr int Repeticiones = 5;
// Sets the rows a full grid screen shows, and so the size of the "raw 40" column.
constexpr int FilasVisibles = 40;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the middle element of the sorted samples. With Repeticiones = 5 that is index 2, the
    // third fastest run, so one slow outlier cannot move the result.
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
        // Records nothing on i == 0, leaving six runs and five samples. The nanoseconds become
        // fractional milliseconds, e.g. 2,500,000 ns gives 2.5.
        if (i > 0) t.push_back(r.nsecsElapsed() / 1e6);
    }
    return mediana(t);
}

void ejecutar(const QString& sql)
{
    // Runs the statement on the data module's own connection and transaction, outside the dataset
    // layer, for the EXECUTE BLOCK loads and the DROP INDEX statements.
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
}

// 100,000 case files (4,000 a year), one own client each out of 20,000 (one in ten named in mixed
// case with accents), an opposing party on half of them; ten actions each over the case file's
// year, one in three pending, one in four of another user, one in twenty a summons.
void crearDatos(int expedientes, int actuaciones)
{
    // Creates user 5 as a separate row. It owns every fourth case file and action and is the user
    // the restricted-user case runs as.
    dm->ejecutar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')"));
    // Builds the first surname from MOD(I, 8) and the second from MOD(I / 8, 6). For example, I =
    // 23 gives "JIMENEZ MORENO, CLIENTE 23". Every tenth name is replaced by an accented
    // mixed-case one, and every fifth opposing party carries "ÁLVAREZ" for the opposing-party
    // filter.
    ejecutar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N VARCHAR(50); BEGIN WHILE (I <= 20000) DO BEGIN "
        "N = DECODE(MOD(I, 8), 0, 'GARCIA', 1, 'MARTINEZ', 2, 'LOPEZ', 3, 'SANCHEZ', 4, 'PEREZ', 5, 'GOMEZ', 6, 'MARTIN', 'JIMENEZ') "
        "|| ' ' || DECODE(MOD(I / 8, 6), 0, 'RUIZ', 1, 'DIAZ', 2, 'MORENO', 3, 'ALVAREZ', 4, 'ROMERO', 'NAVARRO') || ', CLIENTE ' || I; "
        "IF (MOD(I, 10) = 0) THEN N = 'García Núñez, Cliente ' || I; "
        "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (:I, :N, 'N'); "
        "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (:I, 'CONTRARIO ' || IIF(MOD(:I, 5) = 0, 'ÁLVAREZ ', '') || :I); "
        "I = I + 1; END END"));
    // Numbers case files 1..4000 within each year. For example, I = 4001 gives number 1 of 2001,
    // so 100,000 case files cover 2000 to 2024. The client is 1 + MOD(I * 7, 20000).
    ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODUSUARIO) VALUES (:I, MOD(:I - 1, 4000) + 1, "
                            "2000 + (:I - 1) / 4000, IIF(MOD(:I, 4) = 0, 5, 0)); "
                            "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:I, 1 + MOD(:I * 7, 20000)); "
                            "IF (MOD(I, 2) = 0) THEN INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) "
                            "VALUES (:I, 1 + MOD(:I, 20000)); "
                            "I = I + 1; END END")
                .arg(expedientes));
    // In blocks of 100,000, committed one by one.
    for (int desde = 1; desde <= actuaciones; desde += 100000) {
        // Caps the last block at the requested count. For example, 250,000 actions run as
        // 1–100000, 100001–200000 and 200001–250000.
        const int hasta = std::min(actuaciones, desde + 99999);
        // Assigns actions to case files in turn through E = 1 + MOD(I - 1, case files). A repeats
        // the case file's year formula so that each date falls in that year. For example, I = 20
        // is a "CITACIÓN", belongs to user 5 (MOD 4 = 0) and is done (MOD 3 = 2).
        ejecutar(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE E INTEGER; DECLARE A INTEGER; BEGIN WHILE (I <= %2) DO BEGIN "
                     "E = 1 + MOD(I - 1, %3); A = 2000 + (E - 1) / 4000; "
                     "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, CODUSUARIO, REALIZADA, "
                     "FACTURAR, EXPORTAR, HORAINICIO, HORAFIN, TIEMPO, UNIDADES, PRECIO, IMPORTADA, AVISO_EN_AGENDA) VALUES (:I, :E, "
                     "IIF(MOD(:I, 20) = 0, 'CITACIÓN A JUICIO ' || :I, DECODE(MOD(:I, 4), 0, 'ESCRITO DE ALEGACIONES ', 1, "
                     "'LLAMADA AL CLIENTE ', 2, 'REUNIÓN CON EL PROCURADOR ', 'ESTUDIO DEL ASUNTO ') || :I), "
                     "DATEADD(MOD(:I, 365) DAY TO CAST('01.01.' || :A AS DATE)), IIF(MOD(:I, 4) = 0, 5, 0), "
                     "IIF(MOD(:I, 3) = 0, 'N', 'S'), 'S', 'S', CAST('30.12.1899 09:00' AS DATE), CAST('30.12.1899 10:00' AS DATE), "
                     "CAST('30.12.1899 01:00' AS DATE), 1, 60, 'N', 'N'); "
                     "I = I + 1; END END")
                     .arg(desde)
                     .arg(hasta)
                     .arg(expedientes));
    }
    // Moves the generator past the loaded codes 1..actuaciones, so the next value it yields is
    // actuaciones + 1.
    ejecutar(QStringLiteral("SET GENERATOR GEN_EXPEDIENTES_ACTUACIONES TO %1").arg(actuaciones));
}

// The statement read raw: execute, then the first `filas` rows.
double crudo(const SentenciaSQL& s, int filas)
{
    return medir([&] {
        // Builds the statement inside the timed lambda, so preparing it is part of every raw
        // sample, just as each window query builds its own.
        fb::Sentencia q(dm->datos, dm->transacion, s.sql);
        q.setParams(s.parametros);
        q.ejecutar();
        for (int i = 0; i < filas && q.siguiente(); ++i)
            for (size_t c = 0; c < q.columnas().size(); ++c) q.valor(static_cast<int>(c));
        q.cerrarCursor();
    });
}

void linea(const char* nombre, const SentenciaSQL& s, double ventana, int leidas)
{
    // Takes the window time from the caller. The two raw reads run here, after that time was
    // measured.
    std::printf("%-46s %9.2f %9.2f %10.2f %7d\n", nombre, crudo(s, 1), crudo(s, FilasVisibles), ventana, leidas);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int expedientes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int actuaciones = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
    // Drops the indexes only when the exact word "sin-indices" is the third argument.
    const bool sinIndices = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("sin-indices");

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    // Loads the data before any index is dropped, so dropping them affects only the timed queries.
    crearDatos(expedientes, actuaciones);
    std::printf("%d case files and %d actions built in %.0f ms\n\n", expedientes, actuaciones, t.nsecsElapsed() / 1e6);
    if (sinIndices) {
        for (const char* i : {"IX_EXPACT_FECHA_CODIGO", "IX_EXPACT_REALIZADA_CODIGO", "IX_EXPACT_EXPEDIENTE_CODIGO"})
            ejecutar(QStringLiteral("DROP INDEX %1").arg(QLatin1String(i)));
        std::printf("(without the indexes of script 033)\n\n");
    }
    std::printf("%-46s %9s %9s %10s %7s\n", "statement (median of 5, ms)", "raw 1st", "raw 40", "window", "read");

    // Shows the window at a fixed size so that each repaint lays out and paints a realistic grid.
    // `pintar` repaints at once, which puts the paint time inside the sample.
    TfrmGestionactuaciones f;
    f.resize(1300, 800);
    f.show();
    auto pintar = [&] { f.grDatos()->repaint(); };

    {
        const SentenciaSQL s = SentenciaTodasActuaciones(QStringLiteral("N"), 0, false);
        const double v = medir([&] {
            f.listarAlAbrir();
            pintar();
        });
        // Reads `filasLeidas` after the last run, giving the rows the window fetched for the case.
        linea("opening: every action", s, v, f.qryDatos->filasLeidas());
    }
    struct Filtro {
        const char* nombre;
        std::function<void(TfrmGestionactuaciones&)> poner;
    };
    const std::vector<Filtro> filtros = {
        {"query: no filter, by date", [](TfrmGestionactuaciones&) {}},
        {"query: pending, by state", [](TfrmGestionactuaciones& w) {
             w.rbPendientes()->setChecked(true);
             w.rbEstado()->setChecked(true);
         }},
        {"query: done, by case file", [](TfrmGestionactuaciones& w) {
             w.rbRealizadas()->setChecked(true);
             w.rbExpediente()->setChecked(true);
         }},
        {"query: March 2016, by date", [](TfrmGestionactuaciones& w) {
             w.edDesde()->setFecha(QDate(2016, 3, 1));
             w.edHasta()->setFecha(QDate(2016, 3, 31));
         }},
        {"query: user 5, by date", [](TfrmGestionactuaciones& w) { w.cbUsuario()->setClave(5); }},
        {"query: text 'citacion'", [](TfrmGestionactuaciones& w) { w.edTexto()->setText("CITACION"); }},
        {"query: client 'garcía'", [](TfrmGestionactuaciones& w) { w.edCliente()->setText("GARCÍA"); }},
        {"query: client 'MORENO, CLIENTE 7'", [](TfrmGestionactuaciones& w) { w.edCliente()->setText("MORENO, CLIENTE 7"); }},
        {"query: opposing party 'álvarez'", [](TfrmGestionactuaciones& w) { w.edContrario()->setText("ÁLVAREZ"); }},
        {"query: no match (text 'ZZZ')", [](TfrmGestionactuaciones& w) { w.edTexto()->setText("ZZZ"); }},
    };
    for (const Filtro& x : filtros) {
        // Clears the window and sets "Todas" and "Fecha" before each case, so every lambda changes
        // only what it names. Without this, the fields set by the previous case would still be in
        // place.
        f.btnLimpiar()->click();
        f.rbTodas()->setChecked(true);
        f.rbFecha()->setChecked(true);
        x.poner(f);
        // Builds the statement from the window's own filter before timing, so the raw read uses
        // the same SQL and parameters as the query.
        const SentenciaSQL s = SentenciaGestionActuaciones(f.filtro(), QStringLiteral("N"), 0);
        const double v = medir([&] {
            f.btnConsultaClick();
            pintar();
        });
        linea(x.nombre, s, v, f.qryDatos->filasLeidas());
    }
    {
        const SentenciaSQL s = SentenciaTodasActuaciones(QStringLiteral("N"), 0, true);
        const double v = medir([&] {
            // Times the clear handler itself, unlike the filter loop, which calls it through the
            // button only to reset the window.
            f.btnLimpiarClick();
            pintar();
        });
        linea("clear: every action by code", s, v, f.qryDatos->filasLeidas());
    }
    {
        // Creates the second window after switching `personal` to user 5. The raw side uses a
        // default `FiltroActuaciones`, matching an opening with no filter set.
        personal.solosusexpedientes = QStringLiteral("S");
        personal.CodUsuario = 5;
        TfrmGestionactuaciones r;
        r.resize(1300, 800);
        r.show();
        FiltroActuaciones filtro;
        const SentenciaSQL s = SentenciaGestionActuaciones(filtro, personal.solosusexpedientes, 5);
        const double v = medir([&] {
            r.listarAlAbrir();
            r.grDatos()->repaint();
        });
        linea("restricted user: opening", s, v, r.qryDatos->filasLeidas());
    }
    return 0;
}
