// Search-as-you-type in the own-client search dialog over 100,000 clients: the time of each
// keystroke through the dialog (key, new query, grid repainted with its first rows) beside the
// raw time of the same statement with the same parameters read through the Firebird layer.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_busqueda [rows]
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/dataset/rejilladatos.h"
#include "directories/tbuscar.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticiones = 5;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void crearClientes(int filas)
{
    // Names as an office has them: a few common surnames in capitals, one in ten in mixed case
    // with accents; a tax number on most rows; one client in twenty prospective.
    fb::ejecutarDirecto(
        dm->datos, dm->transacion,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N VARCHAR(50); BEGIN WHILE (I <= %1) DO BEGIN "
            "N = DECODE(MOD(I, 8), 0, 'GARCIA', 1, 'MARTINEZ', 2, 'LOPEZ', 3, 'SANCHEZ', 4, 'PEREZ', 5, 'GOMEZ', 6, 'MARTIN', 'JIMENEZ') "
            "|| ' ' || DECODE(MOD(I / 8, 6), 0, 'RUIZ', 1, 'DIAZ', 2, 'MORENO', 3, 'ALVAREZ', 4, 'ROMERO', 'NAVARRO') || ', CLIENTE ' || I; "
            "IF (MOD(I, 10) = 0) THEN N = 'García Núñez, Cliente ' || I; "
            "INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL) VALUES (:I, :N, "
            "IIF(MOD(:I, 7) = 0, NULL, LPAD(:I, 8, '0') || 'X'), IIF(MOD(:I, 20) = 0, 'S', 'N')); I = I + 1; END END")
            .arg(filas));
}

// The statement the dialog ran last, with its parameters, read raw: execute and as many rows as
// the dialog's grid read.
double crudo(const QString& sql, const QVariantMap& params, int filas)
{
    std::vector<double> t;
    for (int i = 0; i <= Repeticiones; ++i) {
        QElapsedTimer r;
        r.start();
        fb::Sentencia s(dm->datos, dm->transacion, sql);
        s.setParams(params);
        s.ejecutar();
        for (int n = 0; n < filas && s.siguiente(); ++n)
            for (size_t c = 0; c < s.columnas().size(); ++c) s.valor(static_cast<int>(c));
        s.cerrarCursor();
        if (i > 0) t.push_back(ms(r)); // the first run warms the cache
    }
    return mediana(t);
}

struct Medida {
    QString texto;
    int filas = 0; // rows the grid read
    double dialogo = 0;
    double crudo = 0;
};

// Types `teclas` into the dialog's box in the given field, Repeticiones times (the box emptied in
// between), and measures each keystroke until the grid has repainted; then the same statements raw.
std::vector<Medida> teclear(TTfrmBuscar& f, int campo, const QString& teclas)
{
    f.cbCampos()->setCurrentIndex(campo);
    std::vector<std::vector<double>> tiempos(static_cast<size_t>(teclas.size()));
    std::vector<Medida> m(static_cast<size_t>(teclas.size()));
    for (int vuelta = 0; vuelta <= Repeticiones; ++vuelta) {
        f.edBuscar()->clear();
        for (qsizetype i = 0; i < teclas.size(); ++i) {
            const QChar c = teclas.at(i);
            QElapsedTimer r;
            r.start();
            QTest::sendKeyEvent(QTest::Click, f.edBuscar(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            QCoreApplication::processEvents();
            f.cxGrid1()->viewport()->repaint();
            const double t = ms(r);
            const size_t k = static_cast<size_t>(i);
            if (vuelta > 0) tiempos[k].push_back(t);
            if (vuelta == Repeticiones) {
                m[k].texto = f.edBuscar()->text();
                m[k].filas = f.qrybuscar()->filasLeidas();
                QVariantMap params;
                for (const QString& p : f.qrybuscar()->parametros()) params.insert(p, f.qrybuscar()->parametro(p));
                m[k].crudo = crudo(f.qrybuscar()->sql(), params, m[k].filas);
            }
        }
    }
    for (size_t k = 0; k < m.size(); ++k) m[k].dialogo = mediana(tiempos[k]);
    return m;
}

void imprimir(const char* titulo, const std::vector<Medida>& m)
{
    std::printf("\n%s\n%-12s %10s %14s %14s\n", titulo, "box", "rows read", "dialog (ms)", "raw (ms)");
    for (const Medida& x : m)
        std::printf("%s %10d %14.2f %14.2f\n", qPrintable(x.texto.leftJustified(12)), x.filas, x.dialogo, x.crudo);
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
    crearClientes(filas);
    std::printf("%d clients built in %.0f ms\n", filas, ms(t));

    TTfrmBuscar f(descripcionBusqueda(TipoBusqueda::ClientePropio));
    f.qrybuscar()->setParametro(QStringLiteral("POTENCIAL"), QStringLiteral("N"));
    f.resize(620, 440);
    t.restart();
    f.show();
    QCoreApplication::processEvents();
    f.cxGrid1()->viewport()->repaint();
    std::printf("dialog open, every own client listed by name, first paint: %.2f ms (rows read: %d)\n", ms(t),
                f.qrybuscar()->filasLeidas());

    imprimir("Name (\"Nombre del Cliente\"), matched anywhere, any capitals:", teclear(f, 0, QStringLiteral("garcía n")));
    imprimir("Name, a surname typed in full:", teclear(f, 0, QStringLiteral("moreno")));
    imprimir("Code (\"Código cliente\"), matched at the start:", teclear(f, 1, QStringLiteral("12345")));
    imprimir("Tax number (\"DNI/NIF\"):", teclear(f, 2, QStringLiteral("0009")));

    // What the capitals cost: the same name search compared as stored.
    const QString base = QStringLiteral("select CODIGO,APEYNOM,NIF,MAIL from CLIENTES WHERE cliente_potencial = 'N' AND %1 "
                                        "ORDER BY APEYNOM");
    const int pagina = 201; // what the grid reads first
    for (const char* b : {"%MORENO%", "%GARCÍA N%", "%ZZZ%"})
        std::printf("\nraw, %d rows, '%s': UPPER(APEYNOM) LIKE %.2f ms; APEYNOM LIKE %.2f ms", pagina, b,
                    crudo(base.arg("UPPER(APEYNOM) LIKE :B"), {{"B", QString::fromUtf8(b)}}, pagina),
                    crudo(base.arg("APEYNOM LIKE :B"), {{"B", QString::fromUtf8(b)}}, pagina));
    std::printf("\n");
    return 0;
}
