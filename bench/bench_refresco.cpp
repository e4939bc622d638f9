// Lists read again after a change (RefrescarQuery), standing near their top and far down: the
// journal window at its last line, the action-management list at its last action, the own
// clients' list after a client is saved at row 90,000, and the ledger of an account with 100,000
// lines against one with a hundred. For each: the time the user waits (the call and a repaint),
// the time until the list behind the row has been read while idle, the rows the data set holds,
// and the process's peak memory during the step.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_refresco [journal lines] [actions] [clients]
// (0 actions: the journal alone).
#include "support/entorno.h"

#include "bench/diario_generado.h"

#include "accounting/diario.h"
#include "accounting/mayor.h"
#include "casefiles/frmgestionactuaciones.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/ventanas.h"
#include "directories/clientes.h"
#include "directories/frmclientes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::ejecutar;

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Resident and peak resident memory of the process, in MB; the peak starts again from now.
double memoria(const char* clave)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(clave)) return l.mid(static_cast<int>(qstrlen(clave))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
void reiniciarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

struct Medida {
    double usuario = 0; // the call and a repaint
    double total = 0;   // until the list behind the row is read
    int leidas = 0;     // rows held when the call returned
    double pico = 0;    // peak memory during the step, MB
    double despues = 0; // resident memory once the step is over and freed memory is given back, MB
};

// Resident memory once the rows let go of are freed and the allocator gives back what it can.
double residenteTrasSoltar()
{
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    return memoria("VmRSS:");
}

// The median of three runs of the step at that row (-1: the last one).
Medida refrescarEn(Consulta* q, QWidget* vista, int fila, const std::function<void()>& antes = {})
{
    std::vector<Medida> m;
    for (int i = 0; i < 3; ++i) {
        if (fila < 0) q->ultimo();
        else q->irAFila(fila);
        while (q->rellenando()) QCoreApplication::processEvents();
        reiniciarPico();
        Medida r;
        QElapsedTimer t;
        t.start();
        if (antes) antes();
        RefrescarQuery(q);
        vista->repaint();
        r.usuario = ms(t);
        r.leidas = q->filasLeidas();
        while (q->rellenando()) QCoreApplication::processEvents();
        r.total = ms(t);
        r.pico = memoria("VmHWM:");
        r.despues = residenteTrasSoltar();
        m.push_back(r);
    }
    std::sort(m.begin(), m.end(), [](const Medida& a, const Medida& b) { return a.usuario < b.usuario; });
    return m[1];
}

void cabecera()
{
    std::printf("%-52s %10s %10s %9s %9s %9s\n", "step (median of 3)", "wait ms", "idle ms", "rows", "peak MB", "after MB");
}
void linea(const char* nombre, const Medida& m)
{
    std::printf("%-52s %10.1f %10.1f %9d %9.0f %9.0f\n", nombre, m.usuario, m.total, m.leidas, m.pico, m.despues);
    std::fflush(stdout);
}
void criterio(const char* paso, const Medida& arriba, const Medida& abajo)
{
    const double limite = 3 * arriba.usuario + 100;
    std::printf("  %s: %.1f ms far down against %.1f ms allowed (3 x top + 100 ms): %s\n\n", paso, abajo.usuario, limite,
                abajo.usuario <= limite ? "within" : "OVER");
    std::fflush(stdout);
}

// Actions over 10,000 case files, ten to a case file, dated over their year.
void crearActuaciones(int actuaciones)
{
    ejecutar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10000) DO BEGIN "
                            "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (200000 + :I, 'CLIENTE ' || :I, 'N'); "
                            "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODUSUARIO) VALUES (:I, :I, 2020, 0); "
                            "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:I, 200000 + :I); "
                            "I = I + 1; END END"));
    for (int desde = 1; desde <= actuaciones; desde += 100000) {
        const int hasta = std::min(actuaciones, desde + 99999);
        ejecutar(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE E INTEGER; BEGIN WHILE (I <= %2) DO BEGIN "
                     "E = 1 + MOD(I - 1, 10000); "
                     "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, CODUSUARIO, REALIZADA, "
                     "FACTURAR, EXPORTAR, HORAINICIO, HORAFIN, TIEMPO, UNIDADES, PRECIO, IMPORTADA, AVISO_EN_AGENDA) VALUES (:I, :E, "
                     "'ESCRITO ' || :I, DATEADD((:I * 3650 / %3) DAY TO CAST('01.01.2016' AS DATE)), 0, 'S', 'S', 'S', "
                     "CAST('30.12.1899 09:00' AS DATE), CAST('30.12.1899 10:00' AS DATE), CAST('30.12.1899 01:00' AS DATE), 1, 60, "
                     "'N', 'N'); I = I + 1; END END")
                     .arg(desde)
                     .arg(hasta)
                     .arg(actuaciones));
    }
    ejecutar(QStringLiteral("SET GENERATOR GEN_EXPEDIENTES_ACTUACIONES TO %1").arg(actuaciones));
}

void crearClientes(int filas)
{
    ejecutar(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                 "INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL) VALUES (:I, "
                 "'CLIENTE ' || LPAD(:I, 7, '0'), LPAD(:I, 8, '0') || 'X', 'N'); I = I + 1; END END")
                 .arg(filas));
}

// Lines of one account: `lineas` on 629-0000001, a hundred on 629-0000002.
void crearCuentaMayor(int lineas)
{
    const int ano = QDate::currentDate().year();
    ejecutar(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                 "C = GEN_ID(GEN_DIARIO, 1); "
                 "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, "
                 "ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA) VALUES (:C, 1, 0, CAST('01.06.%2' AS DATE), "
                 "IIF(:I <= 100, '629-0000002', '629-0000001'), 'Gasto ' || :I, 10.25 + MOD(:I, 100), 0, %2, %2, 'S', 'GASTOS'); "
                 "I = I + 1; END END")
                 .arg(lineas + 100)
                 .arg(ano));
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int lineas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int actuaciones = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const int clientes = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 100000;

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    bench::crearDiario(lineas);
    std::printf("%d journal lines built in %.0f ms\n\n", lineas, ms(t));
    cabecera();

    // ---- the journal window: opened on every line, refreshed near its top and at its last line
    {
        TfrmDiario w;
        w.resize(1200, 800);
        w.show();
        w.abrir();
        {
            // "Último" from the top of the list, as the toolbar's button and Ctrl+End of a record do.
            w.qryDatos->primero();
            residenteTrasSoltar();
            reiniciarPico();
            Medida r;
            QElapsedTimer c;
            c.start();
            w.qryDatos->ultimo();
            w.grDatos()->repaint();
            r.usuario = r.total = ms(c);
            r.leidas = w.qryDatos->filasLeidas();
            r.pico = memoria("VmHWM:");
            r.despues = residenteTrasSoltar();
            linea("journal: last line from the top (Ultimo)", r);
            w.qryDatos->primero();
        }
        const Medida arriba = refrescarEn(w.qryDatos, w.grDatos(), 10);
        linea("journal: refreshed at row 10", arriba);
        const Medida abajo = refrescarEn(w.qryDatos, w.grDatos(), -1);
        linea(QStringLiteral("journal: refreshed at its last row (%1)").arg(w.qryDatos->filasLeidas()).toUtf8().constData(), abajo);
        criterio("journal", arriba, abajo);
    }

    if (actuaciones == 0) return 0; // the journal alone
    t.restart();
    crearCuentaMayor(100000);
    crearActuaciones(actuaciones);
    crearClientes(clientes);
    std::printf("100,100 lines of the ledger's accounts, %d actions, %d clients built in %.0f ms\n\n", actuaciones, clientes, ms(t));

    // ---- the action-management list: refreshed after the action dialog, at its top and its end
    {
        TfrmGestionactuaciones f;
        f.resize(1300, 800);
        f.show();
        f.listarAlAbrir();
        // As the window opens: every action in the database's order.
        const Medida arriba = refrescarEn(f.qryDatos, f.grDatos(), 10);
        linea("actions: refreshed at row 10", arriba);
        const Medida abajo = refrescarEn(f.qryDatos, f.grDatos(), -1);
        linea("actions: refreshed at the last action", abajo);
        criterio("actions", arriba, abajo);
        // "Realizar Consulta" by date: the newest last.
        f.btnConsultaClick();
        const Medida arribaFecha = refrescarEn(f.qryDatos, f.grDatos(), 10);
        linea("actions by date: refreshed at row 10", arribaFecha);
        const Medida abajoFecha = refrescarEn(f.qryDatos, f.grDatos(), -1);
        linea("actions by date: refreshed at the last action", abajoFecha);
        criterio("actions by date", arribaFecha, abajoFecha);
    }

    // ---- the own clients: a client saved, then the list read again at its row
    {
        QMainWindow principal;
        auto* area = new QMdiArea;
        principal.setCentralWidget(area);
        principal.resize(1200, 900);
        principal.show();
        setAreaMdi(area);
        MostrarClientesPropios();
        auto* f = VentanaAbierta<TfrmClientesPropios>(QStringLiteral("frmClientesPropios"));
        Consulta* q = f->qryDatos;
        int n = 0;
        auto guardar = [&] {
            q->editar();
            q->setValor(QStringLiteral("NIF"), QStringLiteral("%1Z").arg(++n, 8, 10, QLatin1Char('0')));
            q->grabar();
            if (q->hayCambiosPendientes()) q->aplicarActualizaciones();
        };
        const Medida arriba = refrescarEn(q, f->grListado(), 10, guardar);
        linea("clients: saved and refreshed at row 10", arriba);
        const Medida abajo = refrescarEn(q, f->grListado(), std::min(90000, clientes - 1), guardar);
        linea("clients: saved and refreshed at row 90,000", abajo);
        criterio("clients", arriba, abajo);
        for (QMdiSubWindow* sw : area->subWindowList()) delete sw;
    }

    // ---- the ledger: an account of a hundred lines, then one of 100,000
    {
        TfrmMayor w;
        w.resize(1200, 800);
        w.show();
        auto abrir = [&](const char* cuenta) {
            std::vector<Medida> m;
            for (int i = 0; i < 3; ++i) {
                w.irACuenta("430-0000001");
                QCoreApplication::processEvents();
                reiniciarPico();
                Medida r;
                QElapsedTimer c;
                c.start();
                w.irACuenta(cuenta);
                w.grDatos()->actualizarPie();
                w.grDatos()->repaint();
                r.usuario = r.total = ms(c);
                r.leidas = w.qryDatos->filasLeidas();
                r.pico = memoria("VmHWM:");
                r.despues = residenteTrasSoltar();
                m.push_back(r);
            }
            std::sort(m.begin(), m.end(), [](const Medida& a, const Medida& b) { return a.usuario < b.usuario; });
            return m[1];
        };
        const Medida cien = abrir("629-0000002");
        linea("ledger: account of 100 lines, header and footer", cien);
        const Medida mil = abrir("629-0000001");
        linea("ledger: account of 100,000 lines, header and footer", mil);
        QElapsedTimer c;
        c.start();
        fb::Sentencia s(dm->datos, dm->transacion,
                        "SELECT * FROM DIARIO WHERE CUENTA_DEBE = :CUENTA OR CUENTA_HABER = :CUENTA ORDER BY CODIGO");
        s.setParams({{"CUENTA", "629-0000001"}});
        s.ejecutar();
        for (int i = 0; i < 100 && s.siguiente(); ++i) {
        }
        s.cerrarCursor();
        std::printf("%-52s %10.1f\n", "ledger: its first 100 lines read raw", ms(c));
        c.restart();
        dm->primeraFila("SELECT COUNT(*), SUM(IMPORTE_DEBE), SUM(IMPORTE_HABER) FROM DIARIO "
                        "WHERE CUENTA_DEBE = :CUENTA OR CUENTA_HABER = :CUENTA",
                        {{"CUENTA", "629-0000001"}});
        std::printf("%-52s %10.1f\n", "ledger: one sum of its lines raw", ms(c));
        criterio("ledger", cien, mil);
    }
    return 0;
}
