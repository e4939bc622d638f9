// How fast a list of 100,000 case files opens through the data set and its model, against the
// same query read raw through the Firebird layer; and how fast a search keystroke (a LIKE on the
// client's name) answers. Run by hand: ./build/bench/bench_modelo [rows]
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/dataset/modeloconsulta.h"
#include "core/dataset/rejilladatos.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticiones = 5;
constexpr int FilasVisibles = 40; // what a list shows on opening

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of a step, run a few times (the first run warms the page cache).
double medir(const std::function<void()>& paso)
{
    paso();
    std::vector<double> t;
    for (int i = 0; i < Repeticiones; ++i) {
        QElapsedTimer r;
        r.start();
        paso();
        t.push_back(r.nsecsElapsed() / 1e6);
    }
    return mediana(t);
}

void crearTabla(int filas)
{
    dm->ejecutar("CREATE TABLE EXPEDIENTES_B (CODIGO INTEGER NOT NULL PRIMARY KEY, NUMERO INTEGER, ANO INTEGER, "
                 "NOMBRECLIENTE VARCHAR(50), DESCRIPCION VARCHAR(200), CUANTIA DOUBLE PRECISION, FECHAALTA DATE, "
                 "CERRADO CHAR(1))");
    dm->ejecutar("CREATE INDEX EXPEDIENTES_B_NOMBRE ON EXPEDIENTES_B (NOMBRECLIENTE)");
    fb::ejecutarDirecto(
        dm->datos, dm->transacion,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
            "INSERT INTO EXPEDIENTES_B VALUES (:I, MOD(:I, 5000) + 1, 2000 + MOD(:I, 25), "
            "DECODE(MOD(:I, 8), 0, 'GARCIA', 1, 'MARTINEZ', 2, 'LOPEZ', 3, 'SANCHEZ', 4, 'PEREZ', 5, 'GOMEZ', 6, 'MARTIN', 'JIMENEZ') "
            "|| ' ' || DECODE(MOD(:I / 8, 6), 0, 'RUIZ', 1, 'DIAZ', 2, 'MORENO', 3, 'ALVAREZ', 4, 'ROMERO', 'NAVARRO') || ', CLIENTE ' || :I, "
            "'Reclamación de cantidad número ' || :I || ' ante el juzgado de primera instancia', MOD(:I, 100000) * 1.25, "
            "CAST('2020-01-01' AS DATE) + MOD(:I, 1500), IIF(MOD(:I, 3) = 0, 'S', 'N')); I = I + 1; END END")
            .arg(filas));
}

// Raw reading through the Firebird layer: execute, then the first rows or every row.
double crudo(const QString& sql, const QVariantMap& params, int filas)
{
    return medir([&] {
        fb::Sentencia s(dm->datos, dm->transacion, sql);
        s.setParams(params);
        s.ejecutar();
        for (int i = 0; (filas < 0 || i < filas) && s.siguiente(); ++i)
            for (size_t c = 0; c < s.columnas().size(); ++c) s.valor(static_cast<int>(c));
        s.cerrarCursor();
    });
}

// Through the data set and its model: open, let the model read what a view asks first, and
// read the cells of the visible rows.
double modelo(Consulta& q, ModeloConsulta& m)
{
    return medir([&] {
        q.reabrir();
        if (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
        const int filas = std::min(FilasVisibles, m.rowCount());
        for (int r = 0; r < filas; ++r)
            for (int c = 0; c < m.columnCount(); ++c) m.data(m.index(r, c));
    });
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int filas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    crearTabla(filas);
    std::printf("Table of %d case files built in %.0f ms\n\n", filas, t.nsecsElapsed() / 1e6);

    struct Caso {
        const char* nombre;
        QString sql;
        QVariantMap params;
    };
    const QString base = QStringLiteral("SELECT * FROM EXPEDIENTES_B");
    const std::vector<Caso> casos = {
        {"list by key", base + " ORDER BY CODIGO", {}},
        {"list by client name", base + " ORDER BY NOMBRECLIENTE", {}},
        {"search LIKE '%MORENO, CLIENTE 7%'", base + " WHERE NOMBRECLIENTE LIKE :B ORDER BY NOMBRECLIENTE", {{"B", "%MORENO, CLIENTE 7%"}}},
        {"search LIKE 'GARCIA RUIZ%'", base + " WHERE NOMBRECLIENTE LIKE :B ORDER BY NOMBRECLIENTE", {{"B", "GARCIA RUIZ%"}}},
    };

    std::printf("%-36s %14s %14s %14s %14s\n", "query (median of 5, ms)", "raw 1st row", "raw 40 rows", "raw all rows", "model 40 rows");
    for (const Caso& c : casos) {
        Consulta q;
        q.setSql(c.sql);
        q.setParametros(c.params);
        ModeloConsulta m(&q);
        const double primera = crudo(c.sql, c.params, 1);
        const double visibles = crudo(c.sql, c.params, FilasVisibles);
        const double todas = crudo(c.sql, c.params, -1);
        const double conModelo = modelo(q, m);
        std::printf("%-36s %14.2f %14.2f %14.2f %14.2f\n", c.nombre, primera, visibles, todas, conModelo);
    }

    // A search box re-queries at every keystroke: the same data set gets a new parameter.
    Consulta q;
    q.setSql(casos[2].sql);
    ModeloConsulta m(&q);
    const QStringList teclas{"%M%", "%MO%", "%MOR%", "%MORE%", "%MOREN%", "%MORENO%"};
    std::vector<double> porTecla;
    for (const QString& b : teclas) {
        q.setParametro("B", b);
        porTecla.push_back(modelo(q, m));
    }
    std::printf("\nsearch keystrokes through the model (ms):");
    for (qsizetype i = 0; i < teclas.size(); ++i) std::printf(" %s=%.2f", qPrintable(teclas[i]), porTecla[static_cast<size_t>(i)]);
    std::printf("\n");

    // The grid itself, offscreen: open and first paint.
    {
        Consulta lista;
        lista.setSql(casos[1].sql);
        RejillaDatos r;
        r.resize(800, 600);
        r.setConsulta(&lista);
        r.setColumnas({{.campo = "CODIGO", .pie = PieColumna::Cuenta}, {.campo = "NOMBRECLIENTE"}, {.campo = "DESCRIPCION"},
                       {.campo = "CUANTIA", .pie = PieColumna::Suma}, {.campo = "FECHAALTA"}, {.campo = "CERRADO", .formato = FormatoColumna::Casilla}});
        r.show();
        const double rejilla = medir([&] {
            lista.reabrir();
            r.repaint();
        });
        const double conPie = medir([&] {
            lista.reabrir();
            r.repaint();
            r.actualizarPie();
        });
        std::printf("grid: open and first paint %.2f ms (rows read: %d of %d); with the footer (count and sum in one SQL "
                    "statement) %.2f ms\n",
                    rejilla, lista.filasLeidas(), filas, conPie);
    }
    return 0;
}
