// The billing case-file browser over 100,000 case files: its lists and its searches opened
// through the window (the case files with their principal client and procedure in one statement,
// and the invoices of the first one), each beside the raw time of the very statement with the
// same parameters read through the Firebird layer (first row, the 40 rows a screen shows, every
// row).
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_listado [rows=100000]
#include "support/entorno.h"

#include "billing/frmlistado.h"
#include "casefiles/condicionesexpediente.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticiones = 5;
constexpr int FilasVisibles = 40;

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
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void ejecutar(const QString& sql)
{
    UnidadTrabajo u;
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    u.confirmar();
}

// 4,000 case files a year; one in five closed; one or two own clients each among 20,000 (one in
// ten in mixed case with accents, one in a hundred with an apostrophe), an opposing party on half;
// one invoice on one case file in ten.
void crearExpedientes(int filas)
{
    ejecutar(QStringLiteral("INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')"));
    ejecutar(QStringLiteral("INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (2, 'VERBAL')"));
    ejecutar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N VARCHAR(50); BEGIN WHILE (I <= 20000) DO BEGIN "
        "N = DECODE(MOD(I, 8), 0, 'GARCIA', 1, 'MARTINEZ', 2, 'LOPEZ', 3, 'SANCHEZ', 4, 'PEREZ', 5, 'GOMEZ', 6, 'MARTIN', 'JIMENEZ') "
        "|| ' ' || DECODE(MOD(I / 8, 6), 0, 'RUIZ', 1, 'DIAZ', 2, 'MORENO', 3, 'ALVAREZ', 4, 'ROMERO', 'NAVARRO') || ', CLIENTE ' || I; "
        "IF (MOD(I, 10) = 0) THEN N = 'García Núñez, Cliente ' || I; "
        "IF (MOD(I, 100) = 1) THEN N = 'O''BRIEN, CLIENTE ' || I; "
        "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (:I, :N, 'N'); "
        "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (:I, 'CONTRARIO ' || IIF(MOD(:I, 5) = 0, 'ÁLVAREZ ', '') || :I); "
        "I = I + 1; END END"));
    ejecutar(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE A INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                 "A = 2000 + (I - 1) / 4000; "
                 "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOPROCEDIMIENTO, CODTIPOEXPEDIENTE, CERRADO, CODUSUARIO, "
                 "REFPROPIA, CIASEGUROS) VALUES (:I, MOD(:I - 1, 4000) + 1, :A, 1 + MOD(:I, 2), IIF(MOD(:I, 10) < 7, 1, 2), "
                 "IIF(MOD(:I, 5) = 0, 'S', 'N'), 0, 'R' || :I, 'N'); "
                 "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:I, 1 + MOD(:I * 7, 20000)); "
                 "IF (MOD(I, 3) = 0) THEN INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) "
                 "VALUES (:I, 1 + MOD(:I * 11 + 3, 20000)); "
                 "IF (MOD(I, 2) = 0) THEN INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:I, 1 + MOD(:I, 20000)); "
                 "IF (MOD(I, 10) = 0) THEN INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, CODCLIENTE, CODSERIE, ULTFACTURA, "
                 "FECHAEMISION, EUROTOTAL, AEUROIMPORTE) VALUES (GEN_ID(GEN_RECAUDACION, 1), :I, 1, 1, LPAD(:I, 10, '0'), "
                 "'TODAY', 121, 0); "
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

// Raw times, then the window's time beside the raw time of the rows the window read (its first
// page of rows).
void linea(const char* nombre, const SentenciaSQL& s, double ventana, int leidas)
{
    std::printf("%-44s %9.2f %9.2f %9.1f %7d %10.2f %10.2f\n", nombre, crudo(s, 1), crudo(s, FilasVisibles), crudo(s, -1), leidas,
                crudo(s, std::max(1, leidas)), ventana);
    std::fflush(stdout);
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
    crearExpedientes(filas);
    std::printf("%d case files (and their links) built in %.0f ms\n\n", filas, t.nsecsElapsed() / 1e6);
    std::printf("%-44s %9s %9s %9s %7s %10s %10s\n", "statement (median of 5, ms)", "raw 1st", "raw 40", "raw all", "read",
                "raw read", "window");

    Tfrmlistado f;
    f.resize(1200, 800);
    f.show();
    auto lista = [&](const char* nombre, int tipo, const char* cerrado) {
        const SentenciaSQL s = SentenciaFacturacionExpedientes(tipo, cerrado, personal.solosusexpedientes, personal.CodUsuario);
        const double v = medir([&] {
            f.listar(tipo, cerrado);
            f.grDatos()->repaint();
            f.grFacturas()->repaint();
        });
        linea(nombre, s, v, f.qryDatos->filasLeidas());
    };
    lista("list: open case files of type 1", 1, "N");
    lista("list: closed case files, every type", 0, "S");

    struct Busqueda {
        const char* nombre;
        std::function<void(CriteriosExpediente&)> criterios;
    };
    const std::vector<Busqueda> busquedas = {
        {"search: client 'garcía'", [](CriteriosExpediente& c) { c.cliente = "garcía"; }},
        {"search: client 'MORENO, CLIENTE 7'", [](CriteriosExpediente& c) { c.cliente = "MORENO, CLIENTE 7"; }},
        {"search: client \"o'brien\"", [](CriteriosExpediente& c) { c.cliente = "o'brien"; }},
        {"search: opposing party 'álvarez'", [](CriteriosExpediente& c) { c.contrario = "álvarez"; }},
        {"search: client and opposing party", [](CriteriosExpediente& c) { c.cliente = "garcia"; c.contrario = "contrario 4"; }},
        {"search: number 12, year 2016", [](CriteriosExpediente& c) { c.numero = "12"; c.ano = "2016"; }},
        {"search: no match (client 'ZZZ')", [](CriteriosExpediente& c) { c.cliente = "ZZZ"; }},
    };
    for (const Busqueda& b : busquedas) {
        CriteriosExpediente c;
        b.criterios(c);
        const SentenciaSQL s = SentenciaFacturacionBusqueda(CondicionBusquedaExpediente(c, QStringLiteral("N"), 0));
        // As "B&uscar" re-queries the list: the case files, then the invoices of the first one.
        const double v = medir([&] {
            f.qryFacturas->cerrar();
            f.qryDatos->cerrar();
            f.qryDatos->setSql(s.sql);
            f.qryDatos->setParametros(s.parametros);
            f.qryDatos->abrir();
            f.qryFacturas->abrir();
            f.grDatos()->repaint();
            f.grFacturas()->repaint();
        });
        linea(b.nombre, s, v, f.qryDatos->filasLeidas());
    }
    return 0;
}
