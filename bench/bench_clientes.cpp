// The own-client window over 100,000 clients: opening it (list, case files and invoices of the
// first client, first paint), AbrirClientePropio on a code (and the list read behind the client),
// and moving through the list with the
// case-file and invoice lists following, each beside the raw time of the same statements read
// through the Firebird layer.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_clientes [clients]
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/ventanas.h"
#include "directories/clientes.h"
#include "directories/frmclientes.h"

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

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The median of Repeticiones runs after one warm-up run.
double medir(const std::function<void()>& paso)
{
    std::vector<double> t;
    for (int i = 0; i <= Repeticiones; ++i) {
        QElapsedTimer r;
        r.start();
        paso();
        if (i > 0) t.push_back(ms(r));
    }
    return mediana(t);
}

// Clients as an office has them (one in twenty prospective); one client in five with two case
// files, one in three with an invoice.
void crearDatos(int filas)
{
    fb::ejecutarDirecto(
        dm->datos, dm->transacion,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N VARCHAR(50); BEGIN WHILE (I <= %1) DO BEGIN "
            "N = DECODE(MOD(I, 8), 0, 'GARCIA', 1, 'MARTINEZ', 2, 'LOPEZ', 3, 'SANCHEZ', 4, 'PEREZ', 5, 'GOMEZ', 6, 'MARTIN', 'JIMENEZ') "
            "|| ' ' || DECODE(MOD(I / 8, 6), 0, 'RUIZ', 1, 'DIAZ', 2, 'MORENO', 3, 'ALVAREZ', 4, 'ROMERO', 'NAVARRO') || ', CLIENTE ' || I; "
            "INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL, CUENTACONTABLE, CUENTACONTABLE2) VALUES (:I, :N, "
            "LPAD(:I, 8, '0') || 'X', IIF(MOD(:I, 20) = 0, 'S', 'N'), '430-' || LPAD(:I, 7, '0'), '561-' || LPAD(:I, 7, '0')); "
            "I = I + 1; END END")
            .arg(filas));
    fb::ejecutarDirecto(
        dm->datos, dm->transacion,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 5; DECLARE E INTEGER = 0; BEGIN WHILE (I <= %1) DO BEGIN "
            "E = E + 1; INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS, TIPO_EXPEDIENTE, FECHAALTA, REFPROPIA) "
            "VALUES (:E, :E, 2024, IIF(MOD(:E, 3) = 0, 'S', 'N'), 'N', IIF(MOD(:E, 4) = 0, 'EXTRAJUDICIAL', 'JUDICIAL'), "
            "'01.03.2024', 'REF-' || :E); "
            "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :I); "
            "E = E + 1; INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS, TIPO_EXPEDIENTE, FECHAALTA, REFPROPIA) "
            "VALUES (:E, :E, 2024, 'N', 'N', 'JUDICIAL', '01.03.2024', 'REF-' || :E); "
            "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :I); "
            "I = I + 5; END "
            "I = 3; WHILE (I <= %1) DO BEGIN "
            "INSERT INTO VOLUNTA (CODRECAUDACION, CODCLIENTE, ULTFACTURA, CODSERIE, FECHAEMISION, ANOEMISION, EUROTOTAL, AEUROIMPORTE) "
            "VALUES (:I, :I, LPAD(:I, 10, '0'), 1, '02.04.2024', 2024, 121, IIF(MOD(:I, 2) = 0, 121, 0)); "
            "I = I + 3; END END")
            .arg(filas));
}

// The statement of a data set with its parameters, read raw: execute and `filas` rows.
double crudo(Consulta* q, int filas)
{
    QVariantMap params;
    for (const QString& p : q->parametros()) params.insert(p, q->parametro(p));
    const QString sql = q->sql();
    return medir([&] {
        fb::Sentencia s(dm->datos, dm->transacion, sql);
        s.setParams(params);
        s.ejecutar();
        for (int n = 0; n < filas && s.siguiente(); ++n)
            for (size_t c = 0; c < s.columnas().size(); ++c) s.valor(static_cast<int>(c));
        s.cerrarCursor();
    });
}

// The window's detail statements for its current client, raw (each read to its end).
double crudoDetalles(TfrmClientesPropios* f)
{
    double total = 0;
    for (Consulta* q : f->consultasExpedientes()) total += crudo(q, 1000);
    total += crudo(f->qryFacturas, 1000);
    return total;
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
    crearDatos(filas);
    std::printf("%d clients, their case files and invoices built in %.0f ms\n\n", filas, ms(t));

    QMainWindow principal;
    auto* area = new QMdiArea;
    principal.setCentralWidget(area);
    principal.resize(1200, 900);
    principal.show();
    setAreaMdi(area);

    // ---- opening the window: list, the first client's case files and invoices, first paint
    TfrmClientesPropios* f = nullptr;
    const auto abrir = [&] {
        for (QMdiSubWindow* sw : area->subWindowList()) delete sw;
        MostrarClientesPropios();
        f = VentanaAbierta<TfrmClientesPropios>(QStringLiteral("frmClientesPropios"));
        QCoreApplication::processEvents();
        f->grListado()->viewport()->repaint();
    };
    const double ventana = medir(abrir);
    const double lista = crudo(f->qryDatos, 40);
    const double primeros = crudoDetalles(f);
    std::printf("%-58s %10s %10s\n", "step (median of 5, ms)", "window", "raw");
    std::printf("%-58s %10.2f %10.2f\n", "MostrarClientesPropios: open, first paint", ventana, lista + primeros);
    std::printf("%-58s %10s %10.2f\n", "  raw: the list's first 40 rows", "", lista);
    std::printf("%-58s %10s %10.2f\n", "  raw: the first client's 4 case lists and invoices", "", primeros);

    // ---- the prospective clients' window (one client in twenty, the same name order)
    {
        TfrmPartes* p = nullptr;
        const double v = medir([&] {
            if (p) delete p->parentWidget();
            MostrarClientesPotenciales();
            p = VentanaAbierta<TfrmPartes>(QStringLiteral("frmClientesPotenciales"));
            QCoreApplication::processEvents();
            p->grListado()->viewport()->repaint();
        });
        std::printf("%-58s %10.2f %10.2f\n", "MostrarClientesPotenciales: open, first paint", v, crudo(p->qryDatos, 40));
        delete p->parentWidget();
    }

    // ---- AbrirClientePropio on codes near the start, the middle and the end of the name order:
    // the window standing on the client, its details read and painted. The list is read behind
    // it as the program idles: the time to that row is given apart, and so is the old way (the
    // list read down to the client before the window shows it).
    for (const int codigo : {8, filas / 2 + 1, filas - 1}) {
        const double v = medir([&] {
            AbrirClientePropio(codigo);
            f->repaint();
        });
        const double detras = medir([&] {
            AbrirClientePropio(codigo);
            f->qryDatos->completarRelleno();
        });
        const int posicion = f->qryDatos->filaActual();
        // Raw: the same list read down to that client, then its details.
        const double hasta = crudo(f->qryDatos, posicion + 1);
        const double detalles = crudoDetalles(f);
        // Raw: that one client read by its key, then its details.
        const double porClave = medir([&] {
            fb::Sentencia s(dm->datos, dm->transacion, QStringLiteral("SELECT * FROM CLIENTES WHERE CODIGO = :CODIGO"));
            s.setParam(QStringLiteral("CODIGO"), codigo);
            s.ejecutar();
            s.siguiente();
            for (size_t c = 0; c < s.columnas().size(); ++c) s.valor(static_cast<int>(c));
            s.cerrarCursor();
        });
        const double antes = medir([&] {
            f->qryDatos->cerrar();
            f->qryDatos->abrir();
            f->qryDatos->localizar(QStringLiteral("CODIGO"), codigo);
        });
        char titulo[80];
        std::snprintf(titulo, sizeof titulo, "AbrirClientePropio(%d), row %d of the list", codigo, posicion + 1);
        std::printf("%-58s %10.2f %10.2f\n", titulo, v, hasta + detalles);
        std::printf("%-58s %10s %10.2f\n", "  raw: that client by its key, then its details", "", porClave + detalles);
        std::printf("%-58s %10.2f\n", "  opened, and the list read behind it to that row", detras);
        std::printf("%-58s %10.2f\n", "  the old way: the list read down to the client", antes);
        std::fflush(stdout);
    }

    // ---- moving through the list, the detail lists following
    AbrirClientePropio(8);
    f->qryDatos->primero();
    constexpr int Pasos = 50;
    std::vector<double> pasos;
    double crudos = 0;
    for (int i = 0; i < Pasos; ++i) {
        QElapsedTimer r;
        r.start();
        f->qryDatos->siguiente();
        QCoreApplication::processEvents();
        pasos.push_back(ms(r));
    }
    f->qryDatos->primero();
    for (int i = 0; i < 10; ++i) {
        f->qryDatos->siguiente();
        crudos += crudoDetalles(f);
    }
    std::printf("%-58s %10.2f %10.2f\n", "next row, 4 case lists and invoices re-read (per row)", mediana(pasos), crudos / 10);
    for (QMdiSubWindow* sw : area->subWindowList()) delete sw;
    setAreaMdi(nullptr);
    return 0;
}
