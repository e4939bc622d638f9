// The program's windows on a real X display with a window manager (run by pantalla_x.sh: Xvfb
// of 1366x768 and openbox), where layouts run as on an office's screen: the main window
// maximized, every window of the menus opened one after another without closing any, first
// maximized and then in normal size, over a journal with lines, a case file and the ledger.
// After each one the program must still answer at once (a timer's worst lateness under a second)
// and be idle (no work left spinning). A program that stops answering for good is ended by a
// watchdog thread with the step it hung at.
#include "ventana_principal.h"
#include "support/respuestas.h"

#include "accounting/diario.h"
#include "accounting/mayor.h"
#include "app/comandos.h"
#include "casefiles/expedientes.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

using prueba::Programa;

namespace {

// Commands that open no window of the area, end the session or act on the windows.
const QStringList SinVentana = {
    "Salir", "Cambiar usuario de acceso", "Cambiar de usuario", "Calculadora", "Seleccionar Impresora",
    "Compactar carpetas vacias", "Cambiar el fondo del programa", "Fondo Pantalla", "Manual de Ayuda", "Ayuda",
    "Acerca de...", "Deshacer cierre de ejercicio", "Realizar cierre de ejercicio", "Generar asiento de apertura",
    "Organizar Ventanas", "Minimizar todas las ventanas", "Cerrar todas las ventanas",
    "Activar/Desactivar barra de herramientas", "Exportar a ASCII", "Exportar a Excel", "Exportar a HTML",
    "Exportar a XML", "Alta de usuarios", "Gestión de ejercicios"};

qint64 ahoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuProcesoMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The event loop's pulse: a timer every 50 ms notes when it fired and how late; a thread of its
// own ends the process when the pulse stops for 20 s.
class Pulso {
public:
    Pulso()
    {
        m_ultimo = ahoraMs();
        m_temporizador.setInterval(Intervalo);
        QObject::connect(&m_temporizador, &QTimer::timeout, [this] {
            const qint64 t = ahoraMs();
            m_peor = std::max(m_peor, t - m_ultimo.load() - Intervalo);
            m_ultimo = t;
        });
        m_temporizador.start();
        m_vigilante = std::thread([this] {
            while (!m_fin) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (ahoraMs() - m_ultimo.load() > 20000) {
                    std::lock_guard<std::mutex> l(m_mutex);
                    std::fprintf(stderr, "\nEl programa no responde desde hace 20 s tras: %s\n", m_paso.c_str());
                    std::fflush(stderr);
                    std::_Exit(3);
                }
            }
        });
    }
    ~Pulso()
    {
        m_fin = true;
        m_vigilante.join();
    }
    void paso(const QString& texto)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_paso = texto.toStdString();
    }
    void reiniciar()
    {
        m_ultimo = ahoraMs();
        m_peor = 0;
    }
    qint64 peor() const { return m_peor; }

    static constexpr qint64 Intervalo = 50;

private:
    QTimer m_temporizador;
    std::atomic<qint64> m_ultimo{0};
    qint64 m_peor = 0;
    std::atomic<bool> m_fin{false};
    std::mutex m_mutex;
    std::string m_paso = "arranque";
    std::thread m_vigilante;
};

// A journal of 1,200 lines in the active year, a case file and the accounts they use.
void prepararDatos(Programa& p)
{
    p.preparar(
        {"INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, FECHAALTA, REFPROPIA) "
         "VALUES (1, 7, 2026, 'N', '2026-01-15', 'EXP-2026/000451')",
         "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE 1')",
         "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('700-0000001', 'HONORARIOS')"});
    // A block of its own, written as it stands (its variables are no parameters).
    Tdm t;
    t.conectar(p.bd.carpeta(), false);
    {
        Tdm* anterior = dm;
        dm = &t;
        UnidadTrabajo u;
        fb::ejecutarDirecto(t.datos, t.transacion,
         "EXECUTE BLOCK AS DECLARE A INTEGER = 1; DECLARE E INTEGER; BEGIN "
         "SELECT FIRST 1 EJERCICIO FROM EJERCICIOS WHERE ACTIVADO = 'S' INTO :E; "
         "WHILE (A <= 600) DO BEGIN "
         "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, "
         "ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA) VALUES (2 * :A - 1, :A, 0, "
         "DATEADD(MOD(:A, 360) DAY TO CAST('01.01.' || :E AS DATE)), '430-0000001', 'Factura ' || :A, 121, 0, :E, :E, 'S', 'CLIENTE 1'); "
         "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_HABER, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, "
         "ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA) VALUES (2 * :A, :A, 0, "
         "DATEADD(MOD(:A, 360) DAY TO CAST('01.01.' || :E AS DATE)), '700-0000001', 'Factura ' || :A, 0, 121, :E, :E, 'S', 'HONORARIOS'); "
         "A = A + 1; END "
         "UPDATE OR INSERT INTO CONTADOR_ASIENTOS (EJERCICIO, ULTIMO) VALUES (:E, 600) MATCHING (EJERCICIO); END");
        u.confirmar();
        dm = anterior;
    }
    t.desconectar();
}

class EnPantallaX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "se ejecuta con pantalla_x.sh";
        prepararDatos(p);
        {
            prueba::Respuestas r;
            ASSERT_TRUE(p.arrancar());
        }
        p.ventana->showMaximized();
        const QSize pantalla = QGuiApplication::primaryScreen()->availableGeometry().size();
        (void)QTest::qWaitFor([&] { return p.ventana->isMaximized() && p.ventana->frameGeometry().width() >= pantalla.width() - 2; }, 5000);
        area = areaMdi();
        ASSERT_TRUE(area);
        // Questions are answered so that nothing is written; a dialog a command opens first (a
        // choice, a filter) is dismissed.
        mensajes::setRespondedor([](const mensajes::Mostrado& m) {
            if (!(m.botones & mbSi)) return int(mrOk);
            return m.texto.contains(QLatin1String("cancelar")) ? int(mrSi) : int(mrNo);
        });
        QObject::connect(&cerrarModales, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                d->reject();
                if (d->isVisible()) d->done(QDialog::Rejected);
            }
        });
        cerrarModales.start(20);
    }
    void TearDown() override
    {
        cerrarModales.stop();
        mensajes::setRespondedor(nullptr);
        CerrarVentanasHijas();
        (void)QTest::qWaitFor([] { return VentanasHijas().isEmpty(); }, 5000);
    }

    // After a step: the program answers (worst lateness of the pulse while its windows settle
    // under a second) and then stays idle (under a fifth of a core over half a second).
    void comprobarQueResponde(const QString& paso)
    {
        pulso.paso(paso);
        pulso.reiniciar();
        QTest::qWait(300);
        EXPECT_LT(pulso.peor(), 1000) << paso.toStdString() << ": el programa tarda en responder";
        const double cpu0 = cpuProcesoMs();
        QElapsedTimer reloj;
        reloj.start();
        QTest::qWait(500);
        const double cpu = (cpuProcesoMs() - cpu0) / double(reloj.elapsed());
        EXPECT_LT(cpu, 0.2) << paso.toStdString() << ": el programa sigue trabajando sin nada que hacer ("
                            << int(cpu * 100) << " % de un núcleo)";
        EXPECT_LT(pulso.peor(), 1000) << paso.toStdString() << ": el programa tarda en responder";
    }

    // Every footer of a grid the active window shows: inside the grid, clear of its header, rows
    // and scroll bars, as wide as the rows.
    void comprobarPies(const QString& paso)
    {
        QMdiSubWindow* sw = area->activeSubWindow();
        if (!sw) return;
        for (RejillaDatos* g : sw->findChildren<RejillaDatos*>()) {
            if (!g->isVisible() || !g->tienePie()) continue;
            auto* pie = g->findChild<QWidget*>("pieRejilla");
            ASSERT_TRUE(pie);
            const auto en = [&](const QWidget* w) { return QRect(w->mapTo(g, QPoint(0, 0)), w->size()); };
            const QRect zona = en(pie);
            EXPECT_TRUE(pie->isVisible() && g->rect().contains(zona)) << paso.toStdString() << " " << g->objectName().toStdString();
            EXPECT_FALSE(zona.intersects(en(g->horizontalHeader())) || zona.intersects(en(g->viewport()))
                         || (g->horizontalScrollBar()->isVisible() && zona.intersects(en(g->horizontalScrollBar()))))
                << paso.toStdString() << " " << g->objectName().toStdString();
            EXPECT_EQ(zona.left(), en(g->viewport()).left()) << paso.toStdString();
            EXPECT_EQ(zona.width(), g->viewport()->width()) << paso.toStdString();
        }
    }

    // Opens every window of the menus, one after another, without closing any.
    int abrirTodas(const QString& modo)
    {
        int abiertas = 0;
        for (const comandos::Comando& c : comandos::TablaComandos()) {
            if (!c.esOrden() || !c.disponible() || SinVentana.contains(c.texto())) continue;
            QAction* accion = p.orden(c.objeto);
            if (!accion || !accion->isEnabled()) continue;
            pulso.paso(modo + ": " + c.texto());
            accion->trigger();
            ++abiertas;
            comprobarQueResponde(modo + ": " + c.texto());
            comprobarPies(modo + ": " + c.texto());
            if (HasFailure()) break;
        }
        return abiertas;
    }

    Programa p;
    Pulso pulso;
    QMdiArea* area = nullptr;
    QTimer cerrarModales;
};

} // namespace

// The shortest road to the freeze an office met: the agenda maximized, the journal, then the
// clients over it.
TEST_F(EnPantallaX, AgendaDiarioYClientesMaximizados)
{
    pulso.paso("Agenda");
    p.orden("acAgenda")->trigger();
    comprobarQueResponde("Agenda");
    ASSERT_TRUE(area->activeSubWindow());
    area->activeSubWindow()->showMaximized();
    comprobarQueResponde("Agenda maximizada");
    pulso.paso("Diario Operaciones");
    p.orden("acDiarioOperaciones")->trigger();
    comprobarQueResponde("Diario Operaciones");
    comprobarPies("Diario Operaciones");
    ASSERT_TRUE(area->activeSubWindow() && area->activeSubWindow()->isMaximized());
    pulso.paso("Clientes Propios");
    p.orden("acClientesPropios")->trigger();
    comprobarQueResponde("Clientes Propios");
}

// Every window maximized: the case file and the ledger first, then the journal and all the
// others over them.
TEST_F(EnPantallaX, TodasLasVentanasMaximizadas)
{
    pulso.paso("Expediente");
    AbrirExpediente(1);
    ASSERT_TRUE(area->activeSubWindow());
    area->activeSubWindow()->showMaximized();
    comprobarQueResponde("Expediente maximizado");
    pulso.paso("Mayor");
    AbreMayor();
    comprobarQueResponde("Listado del Mayor");
    ASSERT_TRUE(area->activeSubWindow() && area->activeSubWindow()->isMaximized());
    EXPECT_GE(abrirTodas("maximizadas"), 40);
}

// The same in normal size.
TEST_F(EnPantallaX, TodasLasVentanasEnTamanoNormal)
{
    pulso.paso("Expediente");
    AbrirExpediente(1);
    comprobarQueResponde("Expediente en tamaño normal");
    ASSERT_TRUE(area->activeSubWindow() && !area->activeSubWindow()->isMaximized());
    pulso.paso("Mayor");
    AbreMayor();
    comprobarQueResponde("Listado del Mayor");
    EXPECT_GE(abrirTodas("normales"), 40);
}

// The journal maximized, standing on its last line and read again there (as after a save): it
// holds the lines around that line, not the journal down to it. Page Up to the top then brings
// the lines before as they are needed, in their place: the program answers after every key, and
// at the top the grid holds the journal once, in its order, on its first line.
TEST_F(EnPantallaX, DiarioAlFinalYHastaArribaConRePag)
{
    pulso.paso("Diario Operaciones");
    p.orden("acDiarioOperaciones")->trigger();
    comprobarQueResponde("Diario Operaciones");
    ASSERT_TRUE(area->activeSubWindow());
    area->activeSubWindow()->showMaximized();
    auto* diario = qobject_cast<TfrmDiario*>(area->activeSubWindow()->widget());
    ASSERT_TRUE(diario);
    Consulta* q = diario->qryDatos;
    RejillaDatos* rejilla = diario->grDatos();
    q->ultimo();
    ASSERT_EQ(q->valor("CODIGO").toInt(), 1200);
    ASSERT_TRUE(RefrescarQuery(q));
    comprobarQueResponde("Diario releído en su última línea");
    EXPECT_EQ(q->valor("CODIGO").toInt(), 1200);
    EXPECT_TRUE(q->hayFilasAntes());
    EXPECT_LE(q->filasLeidas(), 101);
    EXPECT_EQ(rejilla->currentIndex().row(), q->filaActual());

    rejilla->setFocus();
    for (int i = 0; i < 200 && (q->hayFilasAntes() || q->filaActual() > 0); ++i) {
        pulso.paso(QStringLiteral("RePág %1").arg(i + 1));
        QTest::keyClick(rejilla, Qt::Key_PageUp);
        QTest::qWait(20);
        ASSERT_EQ(rejilla->currentIndex().row(), q->filaActual()) << i;
        if (HasFailure()) break;
    }
    comprobarQueResponde("Diario recorrido hasta arriba");
    EXPECT_FALSE(q->hayFilasAntes());
    EXPECT_EQ(q->filaActual(), 0);
    EXPECT_EQ(q->valor("CODIGO").toInt(), 1);
    ASSERT_EQ(q->filasLeidas(), 1200);
    for (int i = 0; i < q->filasLeidas(); ++i) ASSERT_EQ(q->valorEn(i, "CODIGO").toInt(), i + 1) << i;
}
