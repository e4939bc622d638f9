// The main window: what its first show leaves on screen (caption, status panels, fiscal year,
// bars, navigation pane, the deferred work), the menus and bars with every command and caption,
// which commands are enabled, the menus each user flag withholds, the change of user and closing
// (children first, then the commit).
#include "ventana_principal.h"

#include "support/respuestas.h"

#include "app/barranavegacion.h"
#include "app/comandos.h"
#include "core/ui/colores.h"
#include "core/ui/ventanas.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;
using prueba::Programa;
using prueba::Respuestas;
using prueba::Terca;

namespace {

// The expected captions use the calendar year of today because these tests also assert that the
// active fiscal year of the test database is the current year.
QString anoActual() { return QString::number(QDate::currentDate().year()); }

// The menu as lines: two spaces of indent per level, "-" for a separator.
void recorrer(const QList<QAction*>& acciones, int nivel, QStringList* lineas)
{
    // Depth-first: a submenu's entries follow their parent line at one more level, so the list
    // reads in the same order as the expected menu in MenusYBarrasConTodasLasOrdenes.
    for (QAction* a : acciones) {
        // Separators are indented too, so a separator inside a top-level menu comes out as "  -".
        const QString sangria(nivel * 2, ' ');
        if (a->isSeparator()) {
            *lineas << sangria + "-";
            continue;
        }
        *lineas << sangria + a->text();
        // A menu action keeps its own line before its entries; an action with no submenu stops
        // here.
        if (a->menu()) recorrer(a->menu()->actions(), nivel + 1, lineas);
    }
}

// Only the captions of plain actions, so lists stay comparable to the expected ones whatever
// widgets a bar embeds.
QStringList textos(const QList<QAction*>& acciones)
{
    QStringList r;
    for (QAction* a : acciones)
        if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a)) r << a->text();
    return r;
}

// The commands the main window runs today; every other one waits for its window.
const QStringList kDisponibles = {
    "acAltaUsuarios",      "acCambiarUsuario",    "acSalir",          "acDeshacerCierre",
    "acFondo",             "acBarraHerramientas", "acAcercaDe",       "acOrganizarVentanas",
    "acMinimizarVentanas", "acCerrarVentanas",    "acManual",         "acCalculadora",
    "acImpresora",         "acCompactar",
    // Reference tables.
    "acTiposExpedientes",  "acTiposProcedimientos", "acTiposAsuntos", "acSeries",
    "acTiposApuntes",      "acTiposGestiones",    "acBancos",         "acMunicipios",
    // Office settings.
    "acEmpresa",           "acHonorarios",        "acCuentaEmpresa",
    // Party directories.
    "acClientesContrarios", "acAbogadosPropios",  "acAbogadosContrarios", "acProcuradoresPropios",
    "acProcuradoresContrarios", "acJuzgados",     "acOrganismos",     "acColaboradores",
    // Clients and powers of attorney.
    "acClientesPropios",   "acClientesPotenciales", "acPoderes",
    // Accounting.
    "acCuentasContables",  "acGestionEjercicios", "acCierreEjercicio",  "acAsientoApertura",
    "acSumasYSaldos",      "acLibroIngresos",     "acLibroGastos",      "acLibroProvisiones",
    "acLibroSuplidos",     "acLibroIva",          "acIrpfVentas",       "acIrpfNominas",
    "acIrpfAlquileres",    "acIrpfProfesionales",
    // Journal, ledger and their exports.
    "acDiarioOperaciones", "acListadoDiario",     "acListadoMayor",     "acExportarAscii",
    "acExportarExcel",     "acExportarHtml",      "acExportarXml",
    // Guided postings and depreciation.
    "acAsientoFacturaVenta", "acAsientoFacturaCompra", "acAsientoCobroFactura", "acAsientoPagoFactura",
    "acAsientoNomina",     "acAsientoBienInversion",
    "acAsientoPagoSeguros", "acAsientoDevengoSeguros", "acAmortizaciones",
    // Mail.
    "acEnviarMail",
    // Word templates.
    "acPlantillasClientes", "acPlantillasExpedientes", "acPlantillasContrarios",
    // Case lists, query and statistics.
    "acExpedientesAbiertos", "acExpedientesCerrados", "acConsultarExpedientes", "acEstadisticas",
    // Case actions and the catalogue of predefined actions.
    "acGestionActuaciones", "acActuacionesPredefinidas",
    // Agenda.
    "acAgenda", "acConfiguraAgenda",
    // Billing.
    "acProformas",
    // Issued invoices and their listings.
    "acFacturasEmitidas",  "acListadoEmitidas",   "acListadoCobradas",
    // Address labels and remittances.
    "acEtiquetas", "acRemesas",
    // Billing browser, retainers and invoices without a case file.
    "acFacturarExpedientes", "acFacturarSinExpediente", "acIgualas",
};

} // namespace

// On a screen 1,024 pixels wide the main window fits: the status panels that carry nothing give
// way, the program's name, the user and the fiscal year keep their panels and whole texts.
TEST(VentanaPrincipal, CabeEnUnaPantallaDe1024)
{
    Programa p;
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    TMainForm& w = *p.ventana;
    // A maximized window ignores setGeometry, so it is put back to normal size before the width is
    // forced.
    w.showNormal();
    w.setGeometry(0, 0, 1024, 768);
    // The new geometry reaches the window asynchronously through the platform; waiting on the
    // width keeps the checks below from reading the old size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.width() == 1024; }, 5000));
    // Lets the status bar's layout redistribute the panels for the new width before they are
    // measured.
    QCoreApplication::processEvents();
    EXPECT_LE(w.minimumSizeHint().width(), 1024);
    EXPECT_LE(w.minimumWidth(), 1024);
    EXPECT_EQ(w.width(), 1024);
    // Panel 0 (program name) and panel 3 (user) keep their design widths even at 1,024 pixels;
    // only the panels that carry nothing shrink.
    EXPECT_EQ(w.panel(0)->width(), 220);
    EXPECT_EQ(w.panel(3)->width(), 300);
    // Panels 0, 3 and 4 must show their whole text inside their contents rectangle and end at or
    // before the window's right edge.
    for (int i : {0, 3, 4}) {
        QLabel* panel = w.panel(i);
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text())) << i;
        // The panel's right edge, mapped into window coordinates, must not pass the window's
        // width.
        EXPECT_LE(panel->mapTo(&w, QPoint(panel->width(), 0)).x(), w.width()) << i;
    }
    // Back on a wide screen, every panel has its design width again.
    w.setGeometry(0, 0, 1366, 768);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.width() == 1366; }, 5000));
    QCoreApplication::processEvents();
    // Design widths of panels 0 to 3; panel 4 is left out because it stretches to the right edge.
    const int anchos[4] = {220, 320, 250, 300};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.panel(i)->width(), anchos[i]) << i;
}

TEST(VentanaPrincipal, PrimeraVistaDejaTodoEnSuSitio)
{
    Programa p;
    // With NORMA_SEPA = 'N' the deferred start-up work is expected to call the hook set below,
    // which this test counts.
    p.preparar({"UPDATE CONFIGURACION SET NORMA_SEPA = 'N'"});
    int conversiones = 0;
    // The lambda holds a reference to a local counter; it is cleared at the end of the test so no
    // later call reaches a dead variable.
    setTraspasarCCC([&] { ++conversiones; });
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    TMainForm& w = *p.ventana;
    EXPECT_EQ(w.resultadoArranque(), ResultadoArranque::Iniciado);
    EXPECT_EQ(areaMdi(), w.area());
    // The caption joins the program's name and the active fiscal year of the database.
    EXPECT_EQ(w.windowTitle(), "PLEITORA Gestión de Expedientes Jurídicos | Ejercicio contable activo " + anoActual());
    EXPECT_EQ(EjercicioActivo, QDate::currentDate().year());
    // The panels without data give way while the window is narrower than them all (see
    // CabeEnUnaPantallaDe1024); the last one reaches the right edge.
    const int anchos[5] = {220, 320, 250, 300, 50};
    // At the default width the panels with data keep their widths, the two empty ones may shrink
    // and the last one takes whatever is left.
    for (int i : {0, 3}) EXPECT_EQ(w.panel(i)->width(), anchos[i]) << i;
    for (int i : {1, 2}) EXPECT_LE(w.panel(i)->width(), anchos[i]) << i;
    EXPECT_GE(w.panel(4)->width(), anchos[4]);
    EXPECT_EQ(w.panel(0)->text(), "Gestión de Expedientes Jurídicos 7.0");
    EXPECT_EQ(w.panel(3)->text(), "USUARIO: ADMINISTRADOR");
    EXPECT_EQ(w.panel(4)->text(), "EJERCICIO CONTABLE: " + anoActual());
    EXPECT_EQ(w.Estado()->objectName(), "Estado");
    EXPECT_EQ(AplicacionIniciada, 1);
    // -1 is QComboBox's current index when nothing is chosen.
    EXPECT_EQ(IdiomaActual, -1); // the language combo starts with no entry chosen

    // The navigation pane: 150 pixels on the left, its colour, the first group open.
    TBarraNavegacion* barra = w.barra();
    EXPECT_EQ(barra->objectName(), "barra");
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(barra->width(), 150);
    EXPECT_EQ(barra->mapTo(&w, QPoint(0, 0)).x(), 0);
    EXPECT_EQ(barra->palette().color(QPalette::Window), QColor(86, 126, 182));
    const QStringList grupos = barra->grupos();
    // Only the first group of the pane is open after the first show; every other one is closed.
    for (const QString& g : grupos) EXPECT_EQ(barra->grupoAbierto(g), g == grupos.first()) << g.toStdString();
    EXPECT_TRUE(w.botones()->isVisible());
    EXPECT_TRUE(w.barraInferior()->isVisible());
    // Nothing chosen shows no text, only the placeholder.
    EXPECT_EQ(w.Idioma()->currentText(), "");
    EXPECT_EQ(w.Idioma()->placeholderText(), "Castellano");

    // The deferred work runs once, from a one-shot 200 ms timer.
    EXPECT_TRUE(w.Reloj()->isSingleShot());
    EXPECT_EQ(w.Reloj()->interval(), 200);
    // The hook must run once within three seconds of the show, fired by the 200 ms single-shot
    // timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return conversiones == 1; }, 3000));
    // Waiting a further 300 ms, longer than the timer's interval, shows that the work does not
    // repeat.
    QTest::qWait(300);
    EXPECT_EQ(conversiones, 1);
    setTraspasarCCC(nullptr);
}

TEST(VentanaPrincipal, PanelDelEjercicio)
{
    // ejercicio is a flag: 1 expects today's year in the texts, 0 expects an empty year and
    // EjercicioActivo at 0.
    const struct { const char* sql; const char* panel; const char* titulo; int ejercicio; } casos[] = {
        {"UPDATE EJERCICIOS SET CERRADO = 'S'", "EJERCICIO CONTABLE: %1 *CERRADO*",
         "PLEITORA Gestión de Expedientes Jurídicos | Ejercicio contable activo %1 *CERRADO*", 1},
        {"UPDATE EJERCICIOS SET ACTIVADO = 'N'", "EJERCICIO CONTABLE: ",
         "PLEITORA Gestión de Expedientes Jurídicos | Ejercicio contable activo ", 0},
    };
    for (const auto& c : casos) {
        // A fresh program per case, because the SQL must be in the database before the start reads
        // the fiscal year.
        Programa p;
        p.preparar({c.sql});
        Respuestas r;
        ASSERT_TRUE(p.arrancar());
        // With no active year the placeholder is filled with an empty string, so the panel ends in
        // "EJERCICIO CONTABLE: ".
        const QString ano = c.ejercicio ? anoActual() : QString();
        EXPECT_EQ(p.ventana->panel(4)->text(), QString(c.panel).arg(ano)) << c.sql;
        EXPECT_EQ(p.ventana->windowTitle(), QString(c.titulo).arg(ano)) << c.sql;
        EXPECT_EQ(EjercicioActivo, c.ejercicio ? QDate::currentDate().year() : 0);
    }
}

TEST(VentanaPrincipal, MenusYBarrasConTodasLasOrdenes)
{
    TMainForm w; // built whole before any connection
    const QStringList menu = {
        "&Ficheros",
        "  Clientes", "    Clientes Propios", "    Clientes Contrarios",
        "  Abogados", "    Abogados Propios", "    Abogados Contrarios",
        "  Procuradores", "    Procuradores Propios", "    Procuradores Contrarios",
        "  Juzgados", "  Organismos", "  Colaboradores", "  Poderes", "  Clientes potenciales",
        "  -",
        "  Gestion de accesos / usuarios", "    Alta de usuarios", "    Gestión de perfiles",
        "  Cambiar usuario de acceso",
        "  -",
        "  Salir",
        "Documentos",
        "  Expedientes", "    Expedientes abiertos", "    Expedientes cerrados",
        "  Consultar Expedientes", "  Gestión de Actuaciones y Tareas", "  Agendas",
        "  Tipos de Expedientes", "    Tipos de Expedientes", "    Tipos de procedimientos", "    Tipos de asuntos",
        "  Actuaciones Predefinidas", "  Impresión de Etiquetas",
        "Facturación",
        "  Facturar expedientes", "  Facturar sin expediente", "  Facturas periodicas (Igualas)",
        "  Gestión de Facturas Emitidas", "  Gestión facturas proforma",
        "  -",
        "  Listado de Facturas emitidas", "  Listado de facturas cobradas",
        "Remesas Bancarias",
        "  Generar remesas bancarias",
        "Contabilidad",
        "  DIARIO DE OPERACIONES",
        "  Diario de operaciones",
        "  ASIENTOS PREDEFINIDOS",
        "    Facturas de Ventas", "    Facturas de Compras", "    Cobro factura de ventas",
        "    Pago facturas de compras", "    Nominas", "    Compra bienes de inversión",
        "    Pagos seguros sociales", "    Devengo seguros sociales", "    Amortizaciones",
        "  Listado del diario", "  Listado del Mayor", "  Balance Sumas y Saldos",
        "  Exportar contabilidad",
        "    Exportar a ASCII", "    Exportar a Excel", "    Exportar a HTML", "    Exportar a XML",
        "  LIBROS OFICIALES",
        "  Libro de Ingresos", "  Libro de Gastos", "  Libro de Provisiones", "  Libro de Suplidos",
        "  Libro de Iva/Igic",
        "  I.R.P.F.", "    Ventas", "    Nóminas", "    Alquileres", "    Profesionales",
        "  CONFIGURACION",
        "  Cuentas Contables", "  Gestión de ejercicios", "  Realizar cierre de ejercicio",
        "  Deshacer cierre de ejercicio", "  Generar asiento de apertura",
        "Agendas",
        "  Agendas", "  Configuración de la Agenda",
        "Plantillas",
        "  Diseño de Plantillas de clientes", "  Diseño de Plantillas para expedientes",
        "  Diseño de Plantillas de contrarios",
        "Tablas Auxiliares",
        "  Series de Facturación", "  Tipo de Apuntes", "  Tipo de Gestiones",
        "Configuración",
        "  Configurar el despacho", "  Honorarios y valores por defecto", "  Cuenta bancaria de la empresa",
        "  Configurar opciones regionales del país",
        "  -",
        "  Cambiar el fondo del programa", "  Activar/Desactivar barra de herramientas", "  Cambiar el idioma",
        "  -",
        "  Fichero de Bancos y Oficinas", "  Fichero de Municipios",
        "Utilidades",
        "  Acerca de...",
        "  Organizar", "    Organizar Ventanas", "    Minimizar todas las ventanas", "    Cerrar todas las ventanas",
        "  Manual de Ayuda", "  Calculadora", "  Seleccionar Impresora", "  Compactar carpetas vacias",
        "  -",
        "  Importar datos de otra aplicación", "  Exportar datos",
    };
    QStringList real;
    recorrer(w.menuBar()->actions(), 0, &real);
    // The whole menu tree is compared as one list, so any caption, order, nesting or separator out
    // of place fails here.
    EXPECT_EQ(real, menu);

    // The main toolbar's buttons, in order; separators and widget actions are skipped by textos.
    EXPECT_EQ(textos(w.botones()->actions()),
              QStringList({"Agenda", "Expedientes", "Clientes Propios", "Clientes Contrarios", "Actuaciones", "Facturas",
                           "Igualas", "Diario Operaciones", "Poderes", "Enviar Mail", "Ayuda"}));
    EXPECT_EQ(textos(w.barraInferior()->actions()),
              QStringList({"Exp.Abiertos", "Exp.Cerrados", "Facturas emitidas", "Etiquetas", "Calculadora",
                           "Fondo Pantalla"}));
    QStringList idiomas;
    for (int i = 0; i < w.Idioma()->count(); ++i) idiomas << w.Idioma()->itemText(i);
    EXPECT_EQ(idiomas, QStringList({"Castellano", "Catalán"}));
    // The combo comes last, after its caption.
    QWidget* ultimo = w.barraInferior()->widgetForAction(w.barraInferior()->actions().last());
    EXPECT_EQ(ultimo, w.Idioma());

    const QList<std::pair<QString, QStringList>> navegacion = {
        {"Accesos Directos",
         {"Clientes", "Clientes potenciales", "Expedientes", "Buscar Expedientes", "Actuaciones", "Enviar un mail",
          "Estadisticas", "Cambiar de usuario"}},
        {"Gestión de ingresos", {"Facturas realizadas", "Facturas proforma", "Remesas Bancarias"}},
        {"Contabilidad",
         {"Diario de operaciones", "Listado del Mayor", "Listado del diario", "Libro de Ingresos", "Libro de gastos",
          "Libro de provisiones", "Libro de suplidos", "Libro de iva"}},
        {"Agenda", {"Agenda"}},
    };
    QStringList grupos;
    // Groups are gathered in the order listed, so the check after the loop also proves the pane's
    // group order.
    for (const auto& [g, elementos] : navegacion) {
        grupos << g;
        EXPECT_EQ(textos(w.barra()->elementos(g)), elementos) << g.toStdString();
    }
    EXPECT_EQ(w.barra()->grupos(), grupos);
}

TEST(VentanaPrincipal, SoloLasOrdenesConFuncionEstanHabilitadas)
{
    TMainForm w; // built whole before any connection
    QStringList disponibles;
    // Only orders are checked; entries of the table that are not orders have no action of their
    // own.
    for (const comandos::Comando& c : comandos::TablaComandos()) {
        if (!c.esOrden()) continue;
        if (c.disponible()) disponibles << c.objeto;
        const QList<QAction*> acciones = w.acciones(c.objeto);
        // Each place the table names has its action, with the caption the table gives there.
        const int lugares = c.menus.size() + (c.botones.orden > 0) + (c.inferior.orden > 0) + !c.navegacion.grupo.isEmpty();
        EXPECT_EQ(acciones.size(), lugares) << c.objeto.toStdString();
        // Stops this test here if a command has no action, because first() below would have
        // nothing to read.
        ASSERT_FALSE(acciones.isEmpty()) << c.objeto.toStdString();
        if (!c.menus.isEmpty()) {
            // When a command sits in a menu, the menu's action is listed first and carries the
            // command's object name.
            EXPECT_EQ(acciones.first()->objectName(), c.objeto);
        }
        // Every copy of a command follows the table: enabled exactly when it has a function.
        for (QAction* a : acciones) EXPECT_EQ(a->isEnabled(), c.disponible()) << a->objectName().toStdString();
    }
    // Both lists are sorted so the comparison ignores the table's order and checks only which
    // commands are available.
    std::sort(disponibles.begin(), disponibles.end());
    QStringList esperadas = kDisponibles;
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(disponibles, esperadas);
}

TEST(VentanaPrincipal, CadaIndicadorRetieneLoSuyo)
{
    BaseDatosPrueba bd; // personal as user 0 leaves it: no flag set
    TMainForm w;
    struct Caso {
        // A pointer to a member lets one table drive any flag of TRegistroPersonal through
        // personal.*(c.flag).
        QString TRegistroPersonal::*flag;
        const char* valor;
        QStringList menus;   // top-level menus disabled
        QStringList ordenes; // commands withheld in every place they appear
        bool sinContabilidad;
    };
    const Caso casos[] = {
        {&TRegistroPersonal::OcultarConfiguracion, "S", {"mnuConfiguracion"}, {}, false},
        {&TRegistroPersonal::OcultarTablas, "S", {"mnuTablasAuxiliares"}, {}, false},
        {&TRegistroPersonal::OcultarDisenoPlantillas, "S", {},
         {"acPlantillasClientes", "acPlantillasExpedientes", "acPlantillasContrarios"}, false},
        {&TRegistroPersonal::ocultar_contabilidad, "S", {"mnuContabilidad"}, {"acDiarioOperaciones"}, true},
        // Only an exact 'S' withholds.
        {&TRegistroPersonal::ocultar_contabilidad, "s", {}, {}, false},
        {&TRegistroPersonal::OcultarConfiguracion, "", {}, {}, false},
        // Flags the windows enforce themselves leave the menus alone.
        {&TRegistroPersonal::OcultarFacturacion, "S", {}, {}, false},
        {&TRegistroPersonal::OcultarPrivilegios, "S", {}, {}, false},
    };
    for (const Caso& c : casos) {
        // The record is copied so each case starts with no flag set and restores it after its
        // checks.
        const TRegistroPersonal antes = personal;
        personal.*(c.flag) = c.valor;
        // The flags take effect only when AplicarPermisos reads personal again.
        w.AplicarPermisos();
        const std::string caso = (c.menus + c.ordenes).join(",").toStdString() + " '" + c.valor + "'";
        for (QAction* a : w.menuBar()->actions())
            EXPECT_EQ(a->isEnabled(), !c.menus.contains(a->menu()->objectName())) << caso << " " << a->text().toStdString();
        for (const comandos::Comando& o : comandos::TablaComandos()) {
            if (!o.esOrden()) continue;
            for (QAction* a : w.acciones(o.objeto)) {
                if (c.ordenes.contains(o.objeto)) EXPECT_FALSE(a->isEnabled()) << caso << " " << a->objectName().toStdString();
                else EXPECT_EQ(a->isEnabled(), o.disponible()) << caso << " " << a->objectName().toStdString();
            }
            // Decided by the flag alone, also for a command whose window is not there yet.
            EXPECT_EQ(w.retenida(o.objeto), c.ordenes.contains(o.objeto)) << caso << " " << o.objeto.toStdString();
        }
        // Withholding the accounting also hides its group in the navigation pane; the other three
        // groups always stay visible.
        EXPECT_EQ(w.barra()->grupoVisible("Contabilidad"), !c.sinContabilidad) << caso;
        for (const QString g : {"Accesos Directos", "Gestión de ingresos", "Agenda"}) EXPECT_TRUE(w.barra()->grupoVisible(g)) << g.toStdString();
        personal = antes;
        // Applied again after the restore so the next case starts from the unflagged menus.
        w.AplicarPermisos();
    }
}

TEST(VentanaPrincipal, SalirPreguntaYConfirmaAlCerrar)
{
    Programa p;
    {
        Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    // A change made after the start, to prove that leaving commits it.
    dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'Despacho Ruiz'");
    {
        // Answering No keeps the program running and connected.
        Respuestas r({mrNo});
        p.accion("Salir")->trigger();
        EXPECT_EQ(r.ultimo().texto, "¿Desea salir de la aplicación?");
        EXPECT_EQ(r.ultimo().tipo, int(mtConfirmacion));
        EXPECT_EQ(r.ultimo().botones, int(mbSi | mbNo));
    }
    EXPECT_TRUE(p.ventana->isVisible());
    EXPECT_TRUE(dm->conectado());
    {
        // Yes closes the window and both connections.
        Respuestas r({mrSi});
        p.accion("Salir")->trigger();
    }
    EXPECT_FALSE(p.ventana->isVisible());
    EXPECT_FALSE(dm->datos.conectada());
    EXPECT_FALSE(dm->dbInformes.conectada());
    // A second connection of its own reads the database after the exit; the saved name shows that
    // the commit ran before disconnecting.
    Tdm t;
    t.conectar(p.bd.carpeta(), false);
    EXPECT_EQ(t.escalar("SELECT NOMBRE FROM EMPRESA").toString(), "Despacho Ruiz");
    t.desconectar();
}

TEST(VentanaPrincipal, UnaHijaQueNoSeCierraDetieneLaSalida)
{
    Programa p;
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    // Terca refuses to close while dejar is false and counts each time it is asked in preguntas,
    // as these tests use it.
    auto* terca = new Terca;
    terca->setObjectName("frmTerca");
    auto* otra = new QWidget;
    otra->setObjectName("frmOtra");
    MostrarHija(terca);
    MostrarHija(otra);
    // The confirmation to leave is answered Yes, so only the refusing child can stop the exit.
    r << mrSi;
    p.accion("Salir")->trigger();
    EXPECT_TRUE(p.ventana->isVisible());
    EXPECT_TRUE(dm->conectado()); // nothing committed or closed yet
    // The refusing child stays open while the other one is closed; nothing is committed and the
    // connection stays up.
    EXPECT_TRUE(FormularioAbierto("frmTerca"));
    EXPECT_FALSE(FormularioAbierto("frmOtra"));
    // From the frame, which does not ask.
    EXPECT_FALSE(p.ventana->close());
    EXPECT_TRUE(dm->conectado());
    terca->dejar = true;
    // Once the child lets itself be closed, the frame's close succeeds and disconnects.
    EXPECT_TRUE(p.ventana->close());
    EXPECT_FALSE(dm->conectado());
}

TEST(VentanaPrincipal, CambiarUsuarioCierraLasVentanasYDevuelveLosMenus)
{
    Programa p;
    {
        Tdm t;
        t.conectar(p.bd.carpeta(), false);
        // PEPE gets 'S' and LUIS 'N' as the last argument; the checks below show PEPE without the
        // accounting and LUIS with it.
        prueba::crearUsuario(t, "PEPE", "P", "S");
        prueba::crearUsuario(t, "LUIS", "L", "N");
        // The administrator gets a password, so every start goes through the log-in form.
        t.ejecutar("UPDATE USUARIOS SET ACCESO_CONTRASENA = :A WHERE CODIGO = 0", {{"A", claves::hash("ADMIN")}});
        t.desconectar();
    }
    // The window is built and shown by hand instead of with arrancar, so the log-in answered by
    // entrarComo decides the user.
    p.ventana = std::make_unique<TMainForm>();
    bool vista = false;
    prueba::entrarComo("pepe", "p", &vista);
    Respuestas r;
    p.ventana->show();
    // The start-up runs after the show; the menus and panels are checked only once it is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.ventana->arranqueHecho(); }, 10000));
    EXPECT_TRUE(vista);
    TMainForm& w = *p.ventana;
    EXPECT_EQ(w.panel(3)->text(), "USUARIO: PEPE");
    EXPECT_FALSE(w.menu("mnuContabilidad")->menuAction()->isEnabled());
    EXPECT_FALSE(w.barra()->grupoVisible("Contabilidad"));

    // PEPE's windows go first; one that stays open cancels the change before any log-in.
    auto* terca = new Terca;
    terca->setObjectName("frmTerca");
    auto* otra = new QWidget;
    otra->setObjectName("frmOtra");
    MostrarHija(terca);
    MostrarHija(otra);
    // The next log-in is prepared, but it must not appear while a window refuses to close.
    prueba::entrarComo("luis", "l", &vista);
    p.accion("Cambiar de usuario")->trigger();
    // The refusing window is asked once; the change stops there, before the log-in form, and PEPE
    // stays the user.
    EXPECT_EQ(terca->preguntas, 1);
    EXPECT_FALSE(vista);
    EXPECT_EQ(w.panel(3)->text(), "USUARIO: PEPE");
    EXPECT_EQ(personal.Usuario, "PEPE");
    EXPECT_TRUE(FormularioAbierto("frmTerca"));
    EXPECT_FALSE(FormularioAbierto("frmOtra"));

    // Once it closes the log-in runs, and LUIS gets the accounting back.
    terca->dejar = true;
    // The menu's caption of the same command as the pane's "Cambiar de usuario".
    p.accion("Cambiar usuario de acceso")->trigger();
    EXPECT_TRUE(vista);
    EXPECT_FALSE(FormularioAbierto("frmTerca"));
    EXPECT_EQ(w.panel(3)->text(), "USUARIO: LUIS");
    // The permissions are applied again for the new user, re-enabling the accounting menu and its
    // pane group.
    EXPECT_TRUE(w.menu("mnuContabilidad")->menuAction()->isEnabled());
    EXPECT_TRUE(w.barra()->grupoVisible("Contabilidad"));

    // Giving up the change of user ends the program.
    prueba::alAparecer<TfrmEntrada>([](TfrmEntrada* f) { f->bSalir()->click(); }, &vista);
    p.accion("Cambiar usuario de acceso")->trigger();
    EXPECT_TRUE(vista);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(dm->conectado());
}

TEST(VentanaPrincipal, AccesoRechazadoAlArrancarCierra)
{
    Programa p;
    // A stored password that will not match forces the log-in form at start, which the test then
    // leaves by Salir.
    p.preparar({"UPDATE USUARIOS SET ACCESO_CONTRASENA = 'X' WHERE CODIGO = 0"});
    bool vista = false;
    prueba::alAparecer<TfrmEntrada>([](TfrmEntrada* f) { f->bSalir()->click(); }, &vista);
    Respuestas r; // no message of its own
    ASSERT_TRUE(p.arrancar());
    EXPECT_TRUE(vista);
    // The start reports the refusal; the window stays hidden and AplicacionIniciada stays 0.
    EXPECT_EQ(p.ventana->resultadoArranque(), ResultadoArranque::UsuarioRechazado);
    EXPECT_FALSE(p.ventana->isVisible());
    EXPECT_EQ(AplicacionIniciada, 0);
    EXPECT_FALSE(dm->conectado());
}

TEST(VentanaPrincipal, AltaDeUsuariosRespetaElPermiso)
{
    Programa p;
    // Set in the database as well, though the session is then given the flag directly below.
    p.preparar({"UPDATE USUARIOS SET OCULTARPRIVILEGIOS = 'S' WHERE CODIGO = 0"});
    {
        Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    personal.OcultarPrivilegios = "S"; // code 0 always loads as 'N': another user's flag
    Respuestas r({mrOk});
    p.accion("Alta de usuarios")->trigger();
    // With the privilege flag set, the only message is the refusal, answered with OK.
    EXPECT_EQ(r.textos(), QStringList{"No tiene derechos para poder acceder a esta zona"});
}

TEST(VentanaPrincipal, OrganizarMinimizarYCerrarLasVentanas)
{
    Programa p;
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    auto* terca = new Terca;
    terca->setObjectName("frmTerca");
    // Both children get the same size, so only a layout command can tell their positions apart.
    terca->resize(300, 200);
    auto* otra = new QWidget;
    otra->setObjectName("frmOtra");
    otra->resize(300, 200);
    QMdiSubWindow* a = MostrarHija(terca);
    QMdiSubWindow* b = MostrarHija(otra);
    EXPECT_EQ(a->pos(), b->pos()); // both in the top-left corner

    // Organizing the windows lays them out so they no longer share the top-left corner.
    p.orden("acOrganizarVentanas")->trigger();
    EXPECT_NE(a->pos(), b->pos());

    p.orden("acMinimizarVentanas")->trigger();
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());

    // Closing all asks each child; the refusing one stays open after one question while the other
    // closes.
    p.orden("acCerrarVentanas")->trigger();
    EXPECT_EQ(terca->preguntas, 1);
    EXPECT_TRUE(FormularioAbierto("frmTerca"));
    EXPECT_FALSE(FormularioAbierto("frmOtra"));
    terca->dejar = true;
    // Once the refusing child lets go, a second run leaves the area with no child windows.
    p.orden("acCerrarVentanas")->trigger();
    EXPECT_TRUE(VentanasHijas().isEmpty());
}
