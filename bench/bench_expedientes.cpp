// The case lists over 100,000 case files: the list of a type opened through its window, the
// restricted user's list, the searches of "B&uscar" and of the query window, and the statistics,
// each beside the raw time of the very statement with the same parameters read through the
// Firebird layer (first row, the 40 rows a screen shows, every row).
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_expedientes [rows] [sin-indices]
// ("sin-indices" drops the descending indexes of the newest-first lists, to compare.)
#include "support/entorno.h"

#include "casefiles/condicionesexpediente.h"
#include "casefiles/consultaexp.h"
#include "casefiles/expedientes.h"
#include "casefiles/expedientesabiertos.h"
#include "casefiles/graficos.h"
#include "casefiles/listadoexpedientes.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticiones = 5;
constexpr int FilasVisibles = 40;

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

void ejecutar(const QString& sql)
{
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
}

// An office's case files: 4,000 a year over 25 years; seven in ten judicial; one in five closed;
// one in four of another user; one or two own clients each (20,000 clients, one in ten named in
// mixed case with accents), an opposing party on half of them, a court link with its case number
// on one in four.
void crearExpedientes(int filas)
{
    for (const char* s : {"INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')",
                          "INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (2, 'PENAL')",
                          "INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (3, 'LABORAL')",
                          "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')",
                          "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (2, 'VERBAL')",
                          "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (3, 'MONITORIO')",
                          "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                          "INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (1, 'JUZGADO DE PRIMERA INSTANCIA Nº 1')"})
        dm->ejecutar(QString::fromUtf8(s));
    ejecutar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N VARCHAR(50); BEGIN WHILE (I <= 20000) DO BEGIN "
        "N = DECODE(MOD(I, 8), 0, 'GARCIA', 1, 'MARTINEZ', 2, 'LOPEZ', 3, 'SANCHEZ', 4, 'PEREZ', 5, 'GOMEZ', 6, 'MARTIN', 'JIMENEZ') "
        "|| ' ' || DECODE(MOD(I / 8, 6), 0, 'RUIZ', 1, 'DIAZ', 2, 'MORENO', 3, 'ALVAREZ', 4, 'ROMERO', 'NAVARRO') || ', CLIENTE ' || I; "
        "IF (MOD(I, 10) = 0) THEN N = 'García Núñez, Cliente ' || I; "
        "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (:I, :N, 'N'); "
        "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (:I, 'CONTRARIO ' || IIF(MOD(:I, 5) = 0, 'ÁLVAREZ ', '') || :I); "
        "I = I + 1; END END"));
    ejecutar(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE T INTEGER; DECLARE A INTEGER; DECLARE P INTEGER; BEGIN "
                 "WHILE (I <= %1) DO BEGIN "
                 "T = IIF(MOD(I, 10) < 7, 1, 2); A = 2000 + (I - 1) / 4000; P = IIF(MOD(I, 20) = 0, NULL, 1 + MOD(I, 3)); "
                 "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, FECHAALTA, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CODTIPOEXPEDIENTE, "
                 "TIPO_EXPEDIENTE, NOMBREPROCEDIMIENTO, CERRADO, CODUSUARIO, REFPROPIA, REFCLIENTE, CIASEGUROS) VALUES (:I, "
                 "MOD(:I - 1, 4000) + 1, :A, DATEADD(MOD(:I, 365) DAY TO CAST('01.01.' || :A AS DATE)), :P, :P, :T, "
                 "IIF(:T = 1, 'judicial', 'extrajudicial'), DECODE(:P, 1, 'ORDINARIO', 2, 'VERBAL', 3, 'MONITORIO'), "
                 "IIF(MOD(:I, 5) = 0, 'S', 'N'), IIF(MOD(:I, 4) = 0, 5, 0), 'R' || :I, 'C-' || MOD(:I, 997), 'N'); "
                 "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:I, 1 + MOD(:I * 7, 20000)); "
                 "IF (MOD(I, 3) = 0) THEN INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) "
                 "VALUES (:I, 1 + MOD(:I * 11 + 3, 20000)); "
                 "IF (MOD(I, 2) = 0) THEN INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:I, 1 + MOD(:I, 20000)); "
                 "IF (MOD(I, 4) = 1) THEN INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) "
                 "VALUES (:I, 1, MOD(:I, 5000) || '/' || :A); "
                 "I = I + 1; END END")
                 .arg(filas));
    ejecutar(QStringLiteral("SET GENERATOR GEN_EXPEDIENTES TO %1").arg(filas));
}

// The statement read raw: execute, then the first `filas` rows (every row for -1).
double crudo(const SentenciaSQL& s, int filas)
{
    return medir([&] {
        fb::Sentencia q(dm->datos, dm->transacion, s.sql);
        q.setParams(s.parametros);
        q.ejecutar();
        for (int i = 0; (filas < 0 || i < filas) && q.siguiente(); ++i)
            for (size_t c = 0; c < q.columnas().size(); ++c) q.valor(static_cast<int>(c));
        q.cerrarCursor();
    });
}

// A window's list re-queried with the statement and painted with its first rows, as after a
// click on its command.
double enVentana(Consulta* q, RejillaDatos* rejilla, const SentenciaSQL& s)
{
    return medir([&] {
        q->cerrar();
        q->setSql(s.sql);
        q->setParametros(s.parametros);
        q->abrir();
        rejilla->repaint();
    });
}

void linea(const char* nombre, const SentenciaSQL& s, double ventana, int leidas)
{
    std::printf("%-44s %9.2f %9.2f %9.1f %10.2f %7d\n", nombre, crudo(s, 1), crudo(s, FilasVisibles), crudo(s, -1), ventana, leidas);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int filas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const bool sinIndices = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("sin-indices");

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    crearExpedientes(filas);
    std::printf("%d case files (and their links) built in %.0f ms\n\n", filas, t.nsecsElapsed() / 1e6);
    if (sinIndices) {
        ejecutar(QStringLiteral("DROP INDEX IX_EXPEDIENTES_CODIGO_DESC"));
        ejecutar(QStringLiteral("DROP INDEX IX_EXPEDIENTES_ANO_NUMERO_DESC"));
        std::printf("(without the descending indexes)\n\n");
    }

    std::printf("%-44s %9s %9s %9s %10s %7s\n", "statement (median of 5, ms)", "raw 1st", "raw 40", "raw all", "window", "read");

    // The case list: "Exp.Abiertos" of a type, then its searches.
    {
        TfrmListadoExpedientes f;
        f.resize(1200, 700);
        f.show();
        auto lista = [&](const char* nombre, int tipo, const char* cerrado) {
            const SentenciaSQL s = SentenciaListadoExpedientes(tipo, cerrado, personal.solosusexpedientes, personal.CodUsuario);
            const double v = medir([&] {
                f.listar(tipo, cerrado);
                f.grDatos()->repaint();
            });
            linea(nombre, s, v, f.qryDatos->filasLeidas());
        };
        lista("list: open case files of type 1", 1, "N");
        lista("list: closed case files, every type", 0, "S");
        personal.solosusexpedientes = QStringLiteral("S");
        personal.CodUsuario = 5;
        lista("list: restricted user, open of type 1", 1, "N");
        personal.solosusexpedientes = QStringLiteral("N");
        personal.CodUsuario = 0;

        struct Busqueda {
            const char* nombre;
            std::function<void(CriteriosExpediente&)> criterios;
        };
        const std::vector<Busqueda> busquedas = {
            {"search: number 12, year 2016", [](CriteriosExpediente& c) { c.numero = "12"; c.ano = "2016"; }},
            {"search: client 'garcía'", [](CriteriosExpediente& c) { c.cliente = "garcía"; }},
            {"search: client 'MORENO, CLIENTE 7'", [](CriteriosExpediente& c) { c.cliente = "MORENO, CLIENTE 7"; }},
            {"search: opposing party 'álvarez'", [](CriteriosExpediente& c) { c.contrario = "álvarez"; }},
            {"search: court case number '345'", [](CriteriosExpediente& c) { c.autos = "345"; }},
            {"search: own reference 'r9999'", [](CriteriosExpediente& c) { c.refPropia = "r9999"; }},
            {"search: no match (client 'ZZZ')", [](CriteriosExpediente& c) { c.cliente = "ZZZ"; }},
        };
        for (const Busqueda& b : busquedas) {
            CriteriosExpediente c;
            b.criterios(c);
            const SentenciaSQL s = SentenciaListadoBusqueda(CondicionBusquedaExpediente(c, QStringLiteral("N"), 0));
            const double v = enVentana(f.qryDatos, f.grDatos(), s);
            linea(b.nombre, s, v, f.qryDatos->filasLeidas());
        }
    }

    // The query window: what it opens with, then "Realizar Busqueda".
    {
        TfrmConsultaExp f;
        f.resize(1200, 800);
        f.show();
        const SentenciaSQL inicial = SentenciaConsultaInicial(QStringLiteral("N"), 0);
        const double abrir = enVentana(f.qryDatos, f.grDatos(), inicial);
        linea("query: every case file (opening)", inicial, abrir, f.qryDatos->filasLeidas());
        struct Filtro {
            const char* nombre;
            std::function<void(ConsultaExpedientes&)> consulta;
        };
        const std::vector<Filtro> filtros = {
            {"query: no filter, every state", [](ConsultaExpedientes&) {}},
            {"query: open only, matter type 2", [](ConsultaExpedientes& c) {
                 c.estado = EstadoExpedientes::Pendientes;
                 c.criterios.tipoAsunto = 2;
             }},
            {"query: client 'garcía', by client name", [](ConsultaExpedientes& c) {
                 c.criterios.cliente = "garcía";
                 c.orden = OrdenConsultaExpedientes::Cliente;
             }},
            {"query: opened in March 2016", [](ConsultaExpedientes& c) {
                 c.desde = QDate(2016, 3, 1);
                 c.hasta = QDate(2016, 3, 31);
             }},
        };
        for (const Filtro& x : filtros) {
            ConsultaExpedientes c;
            x.consulta(c);
            const SentenciaSQL s = SentenciaConsultaExpedientes(c, QStringLiteral("N"), 0);
            const double v = enVentana(f.qryDatos, f.grDatos(), s);
            linea(x.nombre, s, v, f.qryDatos->filasLeidas());
        }
    }

    // The statistics: three counts over every case file.
    {
        TfrmGraficos g;
        const double graficos = medir([&] { g.rellenar(); });
        const double tres = medir([&] {
            for (const char* sql : {"select tipo_expediente, count(*) from expedientes group by tipo_expediente",
                                    "select p.descripcion, count(*) from expedientes e left join  tipo_procedimientos p "
                                    "on ( e.codtipoprocedimiento = p.codigo ) group by p.descripcion",
                                    "select p.descripcion, count(*) from expedientes e left join  tipo_asunto p "
                                    "on ( e.codtipoasunto = p.codigo ) group by p.descripcion"}) {
                fb::Sentencia q(dm->datos, dm->transacion, QString::fromLatin1(sql));
                q.ejecutar();
                while (q.siguiente()) {
                }
            }
        });
        std::printf("\nstatistics: three charts filled %.1f ms; the three counts raw %.1f ms\n", graficos, tres);
    }

    // A case file opened by its code (from a search, a link or the list) at rows near the start,
    // the middle and the end of the list, newest first: the window, its lists and the first
    // paint, beside the raw statement of its one row.
    {
        QMainWindow principal;
        auto* area = new QMdiArea;
        principal.setCentralWidget(area);
        principal.resize(1200, 900);
        principal.show();
        setAreaMdi(area);
        std::printf("\n%-44s %10s %10s\n", "AbrirExpediente (median of 5, ms)", "window", "raw row");
        for (const int fila : {3000, 30000, 70000}) {
            const int codigo = filas - fila + 1;
            TfrmExpedientesAbiertos* w = nullptr;
            const double v = medir([&] {
                AbrirExpediente(codigo);
                w = VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
                QCoreApplication::processEvents();
                w->repaint();
            });
            SentenciaSQL s{w->qryDatos->sql(), {}};
            for (const QString& p : w->qryDatos->parametros()) s.parametros.insert(p, w->qryDatos->parametro(p));
            char titulo[80];
            std::snprintf(titulo, sizeof titulo, "AbrirExpediente(%d), row %d of the list", codigo, fila);
            std::printf("%-44s %10.2f %10.2f\n", titulo, v, crudo(s, 1));
            std::fflush(stdout);
        }
        for (QMdiSubWindow* sw : area->subWindowList()) delete sw;
        setAreaMdi(nullptr);
    }

    // Searches at the start of a value: the statement as it is now (STARTING WITH, through the
    // indexes of schema script 092) beside the same condition written as LIKE with a trailing '%',
    // raw, first row and the rows the search finds.
    {
        std::printf("\n%-44s %9s %9s %9s %9s\n", "prefix search (median of 5, ms)", "like 1st", "like all", "start 1st", "start all");
        struct Prefijo {
            const char* nombre;
            std::function<void(CriteriosExpediente&)> criterios;
        };
        const std::vector<Prefijo> prefijos = {
            {"number 12, year 2016", [](CriteriosExpediente& c) { c.numero = "12"; c.ano = "2016"; }},
            {"number 3999", [](CriteriosExpediente& c) { c.numero = "3999"; }},
            {"own reference 'r9999'", [](CriteriosExpediente& c) { c.refPropia = "r9999"; }},
            {"client's reference 'c-99'", [](CriteriosExpediente& c) { c.refCliente = "c-99"; }},
        };
        for (const Prefijo& x : prefijos) {
            CriteriosExpediente c;
            x.criterios(c);
            const SentenciaSQL ahora = SentenciaListadoBusqueda(CondicionBusquedaExpediente(c, QStringLiteral("N"), 0));
            SentenciaSQL antes = ahora;
            antes.sql.replace(QStringLiteral(" starting with :"), QStringLiteral(" like :"));
            for (auto it = antes.parametros.begin(); it != antes.parametros.end(); ++it)
                if (it.key().startsWith(QLatin1String("BUS_"))) it.value() = it.value().toString() + QLatin1Char('%');
            std::printf("%-44s %9.2f %9.2f %9.2f %9.2f\n", x.nombre, crudo(antes, 1), crudo(antes, -1), crudo(ahora, 1), crudo(ahora, -1));
            std::fflush(stdout);
        }
    }
    return 0;
}
