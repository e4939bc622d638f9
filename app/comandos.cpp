// The table of the main window's commands; see comandos.h.
//
// A row without `.ejecutar` is a command whose window is not built yet: the comment before it
// says what it will run. Rows are in the order of the main menu.
#include "comandos.h"

#include "mainform.h"

#include "accounting/amortizaciones.h"
#include "accounting/asientospredefinidos.h"
#include "accounting/balance.h"
#include "accounting/cuentas.h"
#include "accounting/diario.h"
#include "accounting/ejercicios.h"
#include "accounting/libros.h"
#include "accounting/mayor.h"
#include "billing/facturasemitidas.h"
#include "billing/fichaiguala.h"
#include "billing/frmlistado.h"
#include "billing/proformas.h"
#include "billing/remesas.h"
#include "casefiles/actuaciones.h"
#include "casefiles/actuacionespredefinidas.h"
#include "casefiles/agenda.h"
#include "casefiles/consultaexp.h"
#include "casefiles/graficos.h"
#include "casefiles/listadoexpedientes.h"
#include "casefiles/seleccionaexpediente.h"
#include "core/report/frmacerca.h"
#include "core/settings/ajustes.h"
#include "core/ui/ventanas.h"
#include "directories/bancos.h"
#include "directories/clientes.h"
#include "directories/municipios.h"
#include "directories/partes.h"
#include "directories/poderes.h"
#include "directories/tablas.h"
#include "documents/correo.h"
#include "documents/etiquetas.h"
#include "documents/plantillas.h"

#include <QMdiSubWindow>

namespace comandos {

namespace {

using SP = QStyle::StandardPixmap;

// These are the titles of the navigation groups. Rows name their group through these constants,
// and GruposNavegacion lists the same ones, so both sides use identical strings.
const QString kDirectos = QStringLiteral("Accesos Directos");
// This group holds the billing rows: acFacturasEmitidas, acProformas and acRemesas.
const QString kIngresos = QStringLiteral("Gestión de ingresos");
// This group holds the accounting rows, numbered 1 to 8 by .navegacion, an order that differs from
// the table order (acListadoMayor is 2, acListadoDiario 3).
const QString kContabilidad = QStringLiteral("Contabilidad");
// Only acAgenda sits in this group.
const QString kAgenda = QStringLiteral("Agenda");

// The case-type picker, then the list of that type's open ('N') or closed ('S') case files.
void listaDeExpedientes(const QString& cerrado)
{
    // tipo receives the case type the picker chose.
    int tipo = 0;
    // acepta starts false, and the list opens only when the picker leaves it true.
    bool acepta = false;
    // The picker reports through its two reference arguments, not through a return value.
    SeleccionarTipoExpediente(tipo, acepta);
    // cerrado is passed straight through: "N" from acExpedientesAbiertos, "S" from
    // acExpedientesCerrados.
    if (acepta) MostrarListadoExpedientes(tipo, cerrado);
}

// The case-type picker, then the billing browser of that type's open case files.
void facturarExpedientes()
{
    // This uses the same picker and the same rule as listaDeExpedientes: nothing opens unless
    // acepta comes back true.
    int tipo = 0;
    bool acepta = false;
    SeleccionarTipoExpediente(tipo, acepta);
    // The state is fixed at "N", so only the chosen type's open case files are offered for
    // billing.
    if (acepta) FacturarExpedientes(tipo, QStringLiteral("N"));
}

// Builds a fresh list on every call; TablaComandos calls it once and keeps the result. Rows follow
// the main menu's order, separators and section titles included, and the two rows found only on
// the bars come last.
QList<Comando> construirTabla()
{
    // Rows use designated initializers, so omitted fields keep Comando's defaults. A row may list
    // several menu paths (acAgenda appears under Documentos and under Agendas). Separators carry
    // only a path ending in "-" and Clase::Separador, while titles carry an objeto and
    // Clase::Titulo. .ejecutar is either a lambda taking TMainForm& or a TMainForm member;
    // acGestionPerfiles, acOpcionesRegionales, acCambiarIdioma, acImportarDatos and
    // acExportarDatos have none. The first number in .botones, .inferior and .navegacion is that
    // bar's orden, independent of the table order.
    return {
        // ------------------------------------------------------------ &Ficheros
        {.objeto = "acClientesPropios", .menus = {"&Ficheros > Clientes > Clientes Propios"},
         .botones = {3, "Clientes Propios"}, .navegacion = {kDirectos, 1, "Clientes"},
         .ejecutar = [](TMainForm&) { MostrarClientesPropios(); }, .icono = SP::SP_DirHomeIcon},
        {.objeto = "acClientesContrarios", .menus = {"&Ficheros > Clientes > Clientes Contrarios"},
         .botones = {4, "Clientes Contrarios"}, .ejecutar = [](TMainForm&) { MostrarClientesContrarios(); },
         .icono = SP::SP_DirLinkIcon},
        {.objeto = "acAbogadosPropios", .menus = {"&Ficheros > Abogados > Abogados Propios"},
         .ejecutar = [](TMainForm&) { MostrarAbogadosPropios(); }},
        {.objeto = "acAbogadosContrarios", .menus = {"&Ficheros > Abogados > Abogados Contrarios"},
         .ejecutar = [](TMainForm&) { MostrarAbogadosContrarios(); }},
        {.objeto = "acProcuradoresPropios", .menus = {"&Ficheros > Procuradores > Procuradores Propios"},
         .ejecutar = [](TMainForm&) { MostrarProcuradoresPropios(); }},
        {.objeto = "acProcuradoresContrarios", .menus = {"&Ficheros > Procuradores > Procuradores Contrarios"},
         .ejecutar = [](TMainForm&) { MostrarProcuradoresContrarios(); }},
        {.objeto = "acJuzgados", .menus = {"&Ficheros > Juzgados"}, .ejecutar = [](TMainForm&) { MostrarJuzgados(); }},
        {.objeto = "acOrganismos", .menus = {"&Ficheros > Organismos"}, .ejecutar = [](TMainForm&) { MostrarOrganismos(); }},
        {.objeto = "acColaboradores", .menus = {"&Ficheros > Colaboradores"},
         .ejecutar = [](TMainForm&) { MostrarColaboradores(); }},
        {.objeto = "acPoderes", .menus = {"&Ficheros > Poderes"}, .botones = {9, "Poderes"},
         .ejecutar = [](TMainForm&) { MostrarPoderes(); }, .icono = SP::SP_FileLinkIcon},
        {.objeto = "acClientesPotenciales", .menus = {"&Ficheros > Clientes potenciales"},
         .navegacion = {kDirectos, 2, "Clientes potenciales"}, .ejecutar = [](TMainForm&) { MostrarClientesPotenciales(); },
         .icono = SP::SP_DirIcon},
        {.menus = {"&Ficheros > -"}, .clase = Clase::Separador},
        {.objeto = "acAltaUsuarios", .menus = {"&Ficheros > Gestion de accesos / usuarios > Alta de usuarios"},
         .ejecutar = &TMainForm::AltaUsuariosClick},
        // Shown as the office always had it, without a command of its own.
        {.objeto = "acGestionPerfiles", .menus = {"&Ficheros > Gestion de accesos / usuarios > Gestión de perfiles"}},
        {.objeto = "acCambiarUsuario", .menus = {"&Ficheros > Cambiar usuario de acceso"},
         .navegacion = {kDirectos, 8, "Cambiar de usuario"}, .ejecutar = &TMainForm::CambiarUsuarioClick,
         .icono = SP::SP_DialogResetButton},
        {.menus = {"&Ficheros > -"}, .clase = Clase::Separador},
        {.objeto = "acSalir", .menus = {"&Ficheros > Salir"}, .ejecutar = &TMainForm::SalirClick},

        // ------------------------------------------------------------ Documentos
        {.objeto = "acExpedientesAbiertos", .menus = {"Documentos > Expedientes > Expedientes abiertos"},
         .botones = {2, "Expedientes"}, .inferior = {1, "Exp.Abiertos"}, .navegacion = {kDirectos, 3, "Expedientes"},
         .ejecutar = [](TMainForm&) { listaDeExpedientes(QStringLiteral("N")); }, .icono = SP::SP_DirOpenIcon},
        {.objeto = "acExpedientesCerrados", .menus = {"Documentos > Expedientes > Expedientes cerrados"},
         .inferior = {2, "Exp.Cerrados"}, .ejecutar = [](TMainForm&) { listaDeExpedientes(QStringLiteral("S")); },
         .icono = SP::SP_DirClosedIcon},
        {.objeto = "acConsultarExpedientes", .menus = {"Documentos > Consultar Expedientes"},
         .navegacion = {kDirectos, 4, "Buscar Expedientes"}, .ejecutar = [](TMainForm&) { MostrarConsultaExpedientes(); },
         .icono = SP::SP_FileDialogContentsView},
        // MostrarGestionActuaciones
        {.objeto = "acGestionActuaciones", .menus = {"Documentos > Gestión de Actuaciones y Tareas"},
         .botones = {5, "Actuaciones"}, .navegacion = {kDirectos, 5, "Actuaciones"},
         .ejecutar = [](TMainForm&) { MostrarGestionActuaciones(); }, .icono = SP::SP_FileDialogInfoView},
        {.objeto = "acAgenda", .menus = {"Documentos > Agendas", "Agendas > Agendas"}, .botones = {1, "Agenda"},
         .navegacion = {kAgenda, 1, "Agenda"}, .ejecutar = [](TMainForm&) { MostrarAgenda(); },
         .icono = SP::SP_FileDialogDetailedView},
        {.objeto = "acConfiguraAgenda", .menus = {"Agendas > Configuración de la Agenda"},
         .ejecutar = [](TMainForm&) { MostrarConfiguraAgenda(); }},
        // EditaTiposExpedientes / EditaTiposProcedimientos / EditaTiposAsuntos
        {.objeto = "acTiposExpedientes", .menus = {"Documentos > Tipos de Expedientes > Tipos de Expedientes"},
         .ejecutar = [](TMainForm&) { EditaTiposExpedientes(); }},
        {.objeto = "acTiposProcedimientos", .menus = {"Documentos > Tipos de Expedientes > Tipos de procedimientos"},
         .ejecutar = [](TMainForm&) { EditaTiposProcedimientos(); }},
        {.objeto = "acTiposAsuntos", .menus = {"Documentos > Tipos de Expedientes > Tipos de asuntos"},
         .ejecutar = [](TMainForm&) { EditaTiposAsuntos(); }},
        // MostrarActuacionesPredefinidas
        {.objeto = "acActuacionesPredefinidas", .menus = {"Documentos > Actuaciones Predefinidas"},
         .ejecutar = [](TMainForm&) { MostrarActuacionesPredefinidas(); }},
        // MostrarEtiquetas
        {.objeto = "acEtiquetas", .menus = {"Documentos > Impresión de Etiquetas"}, .inferior = {4, "Etiquetas"},
         .ejecutar = [](TMainForm&) { MostrarEtiquetas(); }, .icono = SP::SP_FileDialogListView},

        // ------------------------------------------------------------ Facturación
        // SeleccionarTipoExpediente; when accepted FacturarExpedientes(tipo, 'N')
        {.objeto = "acFacturarExpedientes", .menus = {"Facturación > Facturar expedientes"},
         .ejecutar = [](TMainForm&) { facturarExpedientes(); }},
        // GestionFacturasSinExpediente
        {.objeto = "acFacturarSinExpediente", .menus = {"Facturación > Facturar sin expediente"},
         .ejecutar = [](TMainForm&) { GestionFacturasSinExpediente(); }},
        // GestionIgualas
        {.objeto = "acIgualas", .menus = {"Facturación > Facturas periodicas (Igualas)"}, .botones = {7, "Igualas"},
         .ejecutar = [](TMainForm&) { GestionIgualas(); }, .icono = SP::SP_BrowserReload},
        {.objeto = "acFacturasEmitidas", .menus = {"Facturación > Gestión de Facturas Emitidas"},
         .botones = {6, "Facturas"}, .inferior = {3, "Facturas emitidas"}, .navegacion = {kIngresos, 1, "Facturas realizadas"},
         .ejecutar = [](TMainForm&) { GestionFacturasEmitidas(); }, .icono = SP::SP_FileIcon},
        // GestionProformas
        {.objeto = "acProformas", .menus = {"Facturación > Gestión facturas proforma"},
         .navegacion = {kIngresos, 2, "Facturas proforma"}, .ejecutar = [](TMainForm&) { GestionProformas(); },
         .icono = SP::SP_FileDialogNewFolder},
        {.menus = {"Facturación > -"}, .clase = Clase::Separador},
        {.objeto = "acListadoEmitidas", .menus = {"Facturación > Listado de Facturas emitidas"},
         .ejecutar = [](TMainForm&) { ListadoFacturasEmitidas(); }},
        {.objeto = "acListadoCobradas", .menus = {"Facturación > Listado de facturas cobradas"},
         .ejecutar = [](TMainForm&) { ListadoFacturasCobradas(); }},

        // ------------------------------------------------------------ Remesas Bancarias
        // GestionRemesasBancarias
        {.objeto = "acRemesas", .menus = {"Remesas Bancarias > Generar remesas bancarias"},
         .navegacion = {kIngresos, 3, "Remesas Bancarias"}, .ejecutar = [](TMainForm&) { GestionRemesasBancarias(); },
         .icono = SP::SP_DriveNetIcon},

        // ------------------------------------------------------------ Contabilidad
        {.objeto = "titDiario", .menus = {"Contabilidad > DIARIO DE OPERACIONES"}, .clase = Clase::Titulo},
        // AbreDiario
        {.objeto = "acDiarioOperaciones", .menus = {"Contabilidad > Diario de operaciones"},
         .botones = {8, "Diario Operaciones"}, .navegacion = {kContabilidad, 1, "Diario de operaciones"},
         .ejecutar = [](TMainForm&) { AbreDiario(); }, .icono = SP::SP_FileDialogListView},
        // NuevaFacturaVenta / NuevaFacturaCompra / NuevoCobroFactura / NuevoPagoFactura / NuevaNomina /
        // NuevoBienInversion / NuevoPagoSeguros / NuevoDevengoSeguros / GestionAmortizaciones
        {.objeto = "acAsientoFacturaVenta", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Facturas de Ventas"},
         .ejecutar = [](TMainForm&) { NuevaFacturaVenta(); }},
        {.objeto = "acAsientoFacturaCompra", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Facturas de Compras"},
         .ejecutar = [](TMainForm&) { NuevaFacturaCompra(); }},
        {.objeto = "acAsientoCobroFactura", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Cobro factura de ventas"},
         .ejecutar = [](TMainForm&) { NuevoCobroFactura(); }},
        {.objeto = "acAsientoPagoFactura", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Pago facturas de compras"},
         .ejecutar = [](TMainForm&) { NuevoPagoFactura(); }},
        {.objeto = "acAsientoNomina", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Nominas"},
         .ejecutar = [](TMainForm&) { NuevaNomina(); }},
        {.objeto = "acAsientoBienInversion", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Compra bienes de inversión"},
         .ejecutar = [](TMainForm&) { NuevoBienInversion(); }},
        {.objeto = "acAsientoPagoSeguros", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Pagos seguros sociales"},
         .ejecutar = [](TMainForm&) { NuevoPagoSeguros(); }},
        {.objeto = "acAsientoDevengoSeguros", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Devengo seguros sociales"},
         .ejecutar = [](TMainForm&) { NuevoDevengoSeguros(); }},
        {.objeto = "acAmortizaciones", .menus = {"Contabilidad > ASIENTOS PREDEFINIDOS > Amortizaciones"},
         .ejecutar = [](TMainForm&) { GestionAmortizaciones(); }},
        // ListadoDiario / AbreMayor
        {.objeto = "acListadoDiario", .menus = {"Contabilidad > Listado del diario"},
         .navegacion = {kContabilidad, 3, "Listado del diario"}, .ejecutar = [](TMainForm&) { ListadoDiario(); },
         .icono = SP::SP_FileDialogDetailedView},
        {.objeto = "acListadoMayor", .menus = {"Contabilidad > Listado del Mayor"},
         .navegacion = {kContabilidad, 2, "Listado del Mayor"}, .ejecutar = [](TMainForm&) { AbreMayor(); },
         .icono = SP::SP_FileDialogDetailedView},
        // SumasYSaldos
        {.objeto = "acSumasYSaldos", .menus = {"Contabilidad > Balance Sumas y Saldos"},
         .ejecutar = [](TMainForm&) { SumasYSaldos(); }},
        // ExportarDiario with "txt" / "xls" / "html" / "xml"
        {.objeto = "acExportarAscii", .menus = {"Contabilidad > Exportar contabilidad > Exportar a ASCII"},
         .ejecutar = [](TMainForm&) { ExportarDiario("txt"); }},
        {.objeto = "acExportarExcel", .menus = {"Contabilidad > Exportar contabilidad > Exportar a Excel"},
         .ejecutar = [](TMainForm&) { ExportarDiario("xls"); }},
        {.objeto = "acExportarHtml", .menus = {"Contabilidad > Exportar contabilidad > Exportar a HTML"},
         .ejecutar = [](TMainForm&) { ExportarDiario("html"); }},
        {.objeto = "acExportarXml", .menus = {"Contabilidad > Exportar contabilidad > Exportar a XML"},
         .ejecutar = [](TMainForm&) { ExportarDiario("xml"); }},
        {.objeto = "titLibros", .menus = {"Contabilidad > LIBROS OFICIALES"}, .clase = Clase::Titulo},
        // ListadoIngresos / ListadoGastos / ListadoProvision("P") / ListadoProvision("S") / ListadoIva
        {.objeto = "acLibroIngresos", .menus = {"Contabilidad > Libro de Ingresos"},
         .navegacion = {kContabilidad, 4, "Libro de Ingresos"}, .ejecutar = [](TMainForm&) { ListadoIngresos(); },
         .icono = SP::SP_FileDialogDetailedView},
        {.objeto = "acLibroGastos", .menus = {"Contabilidad > Libro de Gastos"},
         .navegacion = {kContabilidad, 5, "Libro de gastos"}, .ejecutar = [](TMainForm&) { ListadoGastos(); },
         .icono = SP::SP_FileDialogDetailedView},
        {.objeto = "acLibroProvisiones", .menus = {"Contabilidad > Libro de Provisiones"},
         .navegacion = {kContabilidad, 6, "Libro de provisiones"}, .ejecutar = [](TMainForm&) { ListadoProvision("P"); },
         .icono = SP::SP_FileDialogDetailedView},
        {.objeto = "acLibroSuplidos", .menus = {"Contabilidad > Libro de Suplidos"},
         .navegacion = {kContabilidad, 7, "Libro de suplidos"}, .ejecutar = [](TMainForm&) { ListadoProvision("S"); },
         .icono = SP::SP_FileDialogDetailedView},
        {.objeto = "acLibroIva", .menus = {"Contabilidad > Libro de Iva/Igic"},
         .navegacion = {kContabilidad, 8, "Libro de iva"}, .ejecutar = [](TMainForm&) { ListadoIva(); },
         .icono = SP::SP_FileDialogDetailedView},
        // ListadoIrpf with "Ventas" / "Nominas" / "Alquileres" / "Profesionales"
        {.objeto = "acIrpfVentas", .menus = {"Contabilidad > I.R.P.F. > Ventas"},
         .ejecutar = [](TMainForm&) { ListadoIrpf("Ventas"); }},
        {.objeto = "acIrpfNominas", .menus = {"Contabilidad > I.R.P.F. > Nóminas"},
         .ejecutar = [](TMainForm&) { ListadoIrpf("Nominas"); }},
        {.objeto = "acIrpfAlquileres", .menus = {"Contabilidad > I.R.P.F. > Alquileres"},
         .ejecutar = [](TMainForm&) { ListadoIrpf("Alquileres"); }},
        {.objeto = "acIrpfProfesionales", .menus = {"Contabilidad > I.R.P.F. > Profesionales"},
         .ejecutar = [](TMainForm&) { ListadoIrpf("Profesionales"); }},
        {.objeto = "titConfiguracion", .menus = {"Contabilidad > CONFIGURACION"}, .clase = Clase::Titulo},
        // SeleccionaCuentaTodas with no key typed; the choice is not used
        {.objeto = "acCuentasContables", .menus = {"Contabilidad > Cuentas Contables"},
         .ejecutar = [](TMainForm&) { MostrarCuentasContables(); }},
        // GestionEjercicios, then panelejercicio(), then the window "frmCaja" closes when open
        {.objeto = "acGestionEjercicios", .menus = {"Contabilidad > Gestión de ejercicios"},
         .ejecutar = [](TMainForm& w) {
             // The years dialog runs to completion before the main window's panel or the cash
             // window is touched.
             GestionEjercicios();
             // This lambda and the one for acCierreEjercicio are the only ones in the table that
             // use the TMainForm they receive.
             w.panelejercicio();
             // The cash window works on the year that was active when it opened.
             if (QWidget* caja = VentanaAbierta("frmCaja")) {
                 // marco starts as the cash window itself, so with no QMdiSubWindow above it the
                 // window itself is closed. When VentanaAbierta finds no "frmCaja", nothing is
                 // closed.
                 QWidget* marco = caja;
                 // Climbs the parents and stops at the first QMdiSubWindow: once marco has
                 // changed, the condition marco == caja ends the loop.
                 for (QWidget* p = caja->parentWidget(); p && marco == caja; p = p->parentWidget())
                     if (qobject_cast<QMdiSubWindow*>(p)) marco = p;
                 // Closing the frame found closes the whole MDI sub-window, not only the widget
                 // inside it.
                 marco->close();
             }
         }},
        // CierreEjercicio, then panelejercicio()
        {.objeto = "acCierreEjercicio", .menus = {"Contabilidad > Realizar cierre de ejercicio"},
         .ejecutar = [](TMainForm& w) {
             // Same order as the years command: the year is closed first, then the main window's
             // panel is updated; no cash window is closed here.
             CierreEjercicio();
             w.panelejercicio();
         }},
        {.objeto = "acDeshacerCierre", .menus = {"Contabilidad > Deshacer cierre de ejercicio"},
         .ejecutar = &TMainForm::DeshacerCierreClick},
        // AsientoApertura
        {.objeto = "acAsientoApertura", .menus = {"Contabilidad > Generar asiento de apertura"},
         .ejecutar = [](TMainForm&) { AsientoApertura(); }},

        // ------------------------------------------------------------ Plantillas
        {.objeto = "acPlantillasClientes", .menus = {"Plantillas > Diseño de Plantillas de clientes"},
         .ejecutar = [](TMainForm&) { MostrarPlantillasClientes(); }},
        {.objeto = "acPlantillasExpedientes", .menus = {"Plantillas > Diseño de Plantillas para expedientes"},
         .ejecutar = [](TMainForm&) { MostrarPlantillasExpedientes(); }},
        {.objeto = "acPlantillasContrarios", .menus = {"Plantillas > Diseño de Plantillas de contrarios"},
         .ejecutar = [](TMainForm&) { MostrarPlantillasContrarios(); }},

        // ------------------------------------------------------------ Tablas Auxiliares
        // EditaSeries / EditaApuntes / EditaTiposVisitas
        {.objeto = "acSeries", .menus = {"Tablas Auxiliares > Series de Facturación"},
         .ejecutar = [](TMainForm&) { EditaSeries(); }},
        {.objeto = "acTiposApuntes", .menus = {"Tablas Auxiliares > Tipo de Apuntes"},
         .ejecutar = [](TMainForm&) { EditaApuntes(); }},
        {.objeto = "acTiposGestiones", .menus = {"Tablas Auxiliares > Tipo de Gestiones"},
         .ejecutar = [](TMainForm&) { EditaTiposVisitas(); }},

        // ------------------------------------------------------------ Configuración
        // MostrarEmpresa / MostrarHonorariosHora / MostrarCuentaEmpresa
        {.objeto = "acEmpresa", .menus = {"Configuración > Configurar el despacho"},
         .ejecutar = [](TMainForm&) { MostrarEmpresa(); }},
        {.objeto = "acHonorarios", .menus = {"Configuración > Honorarios y valores por defecto"},
         .ejecutar = [](TMainForm&) { MostrarHonorariosHora(); }},
        {.objeto = "acCuentaEmpresa", .menus = {"Configuración > Cuenta bancaria de la empresa"},
         .ejecutar = [](TMainForm&) { MostrarCuentaEmpresa(); }},
        // Shown as the office always had it, without a command of its own.
        {.objeto = "acOpcionesRegionales", .menus = {"Configuración > Configurar opciones regionales del país"}},
        {.menus = {"Configuración > -"}, .clase = Clase::Separador},
        {.objeto = "acFondo", .menus = {"Configuración > Cambiar el fondo del programa"}, .inferior = {6, "Fondo Pantalla"},
         .ejecutar = &TMainForm::FondoPantallaClick, .icono = SP::SP_DesktopIcon},
        {.objeto = "acBarraHerramientas", .menus = {"Configuración > Activar/Desactivar barra de herramientas"},
         .ejecutar = &TMainForm::BarraHerramientasClick},
        // Shown as the office always had it, without a command of its own.
        {.objeto = "acCambiarIdioma", .menus = {"Configuración > Cambiar el idioma"}},
        {.menus = {"Configuración > -"}, .clase = Clase::Separador},
        // SeleccionarBancoSucursal with empty codes / MostrarMunicipios
        {.objeto = "acBancos", .menus = {"Configuración > Fichero de Bancos y Oficinas"},
         .ejecutar = [](TMainForm&) { MostrarBancos(); }},
        {.objeto = "acMunicipios", .menus = {"Configuración > Fichero de Municipios"},
         .ejecutar = [](TMainForm&) { MostrarMunicipios(); }},

        // ------------------------------------------------------------ Utilidades
        {.objeto = "acAcercaDe", .menus = {"Utilidades > Acerca de..."}, .ejecutar = [](TMainForm&) { MostrarAcercaDe(); }},
        {.objeto = "acOrganizarVentanas", .menus = {"Utilidades > Organizar > Organizar Ventanas"},
         .ejecutar = &TMainForm::OrganizarVentanasClick},
        {.objeto = "acMinimizarVentanas", .menus = {"Utilidades > Organizar > Minimizar todas las ventanas"},
         .ejecutar = &TMainForm::MinimizarVentanasClick},
        {.objeto = "acCerrarVentanas", .menus = {"Utilidades > Organizar > Cerrar todas las ventanas"},
         .ejecutar = &TMainForm::CerrarVentanasClick},
        {.objeto = "acManual", .menus = {"Utilidades > Manual de Ayuda"}, .botones = {11, "Ayuda"},
         .ejecutar = &TMainForm::ManualAyudaClick, .icono = SP::SP_DialogHelpButton},
        {.objeto = "acCalculadora", .menus = {"Utilidades > Calculadora"}, .inferior = {5, "Calculadora"},
         .ejecutar = &TMainForm::CalculadoraClick, .icono = SP::SP_ComputerIcon},
        {.objeto = "acImpresora", .menus = {"Utilidades > Seleccionar Impresora"},
         .ejecutar = &TMainForm::SeleccionarImpresoraClick},
        {.objeto = "acCompactar", .menus = {"Utilidades > Compactar carpetas vacias"},
         .ejecutar = &TMainForm::CompactarCarpetasClick},
        {.menus = {"Utilidades > -"}, .clase = Clase::Separador},
        // Shown as the office always had them, without a command of their own.
        {.objeto = "acImportarDatos", .menus = {"Utilidades > Importar datos de otra aplicación"}},
        {.objeto = "acExportarDatos", .menus = {"Utilidades > Exportar datos"}},

        // ------------------------------------------------------------ only on the bars
        {.objeto = "acEnviarMail", .botones = {10, "Enviar Mail"}, .navegacion = {kDirectos, 6, "Enviar un mail"},
         .ejecutar = [](TMainForm&) { MostrarMail(); }, .icono = SP::SP_ArrowForward},
        {.objeto = "acEstadisticas", .navegacion = {kDirectos, 7, "Estadisticas"},
         .ejecutar = [](TMainForm&) { MostrarGraficos(); }, .icono = SP::SP_FileDialogStart},
    };
}

} // namespace

// Gives a command's caption: the last step of its first menu path. So "Contabilidad > Listado del
// Mayor" gives "Listado del Mayor", and a separator's "&Ficheros > -" gives "-". Without a menu it
// falls back to the button bar's text, then the lower bar's, then the navigation text, each bar
// counted only when its orden is above 0; acEnviarMail thus answers "Enviar Mail".
QString Comando::texto() const
{
    // split always returns at least one piece, so last() has an element even for a path without "
    // > ".
    if (!menus.isEmpty()) return PasosMenu(menus.first()).last();
    // A row such as acManual, which has a menu path, never reaches this line; only rows without
    // menus do.
    if (botones.orden > 0) return botones.texto;
    if (inferior.orden > 0) return inferior.texto;
    // This is the last resort, taken without checking navegacion.orden.
    return navegacion.texto;
}

// The single shared command table; every caller gets the same list.
const QList<Comando>& TablaComandos()
{
    // A function-local static is built once, on the first call, with initialisation the language
    // makes thread-safe. It is never changed afterwards, so references to it and the pointers
    // BuscarComando returns stay valid for the rest of the program.
    static const QList<Comando> tabla = construirTabla();
    return tabla;
}

const QList<Menu>& TablaMenus()
{
    // Each pair is a menu path and the object name for that menu. The top-level menus come first,
    // then the submenus, each after its parent. Every submenu path here is the prefix of some
    // command row's path, for example "Contabilidad > I.R.P.F." for the acIrpf rows, with "&"
    // written the same way in both tables.
    static const QList<Menu> menus = {
        {"&Ficheros", "mnuFicheros"},
        {"Documentos", "mnuDocumentos"},
        {"Facturación", "mnuFacturacion"},
        {"Remesas Bancarias", "mnuRemesas"},
        {"Contabilidad", "mnuContabilidad"},
        {"Agendas", "mnuAgendas"},
        {"Plantillas", "mnuPlantillas"},
        {"Tablas Auxiliares", "mnuTablasAuxiliares"},
        {"Configuración", "mnuConfiguracion"},
        {"Utilidades", "mnuUtilidades"},
        {"&Ficheros > Clientes", "mnuClientes"},
        {"&Ficheros > Abogados", "mnuAbogados"},
        {"&Ficheros > Procuradores", "mnuProcuradores"},
        {"&Ficheros > Gestion de accesos / usuarios", "mnuAccesos"},
        {"Documentos > Expedientes", "mnuExpedientes"},
        {"Documentos > Tipos de Expedientes", "mnuTiposExpedientes"},
        {"Contabilidad > ASIENTOS PREDEFINIDOS", "mnuAsientosPredefinidos"},
        {"Contabilidad > Exportar contabilidad", "mnuExportarContabilidad"},
        {"Contabilidad > I.R.P.F.", "mnuIrpf"},
        {"Utilidades > Organizar", "mnuOrganizar"},
    };
    return menus;
}

const QStringList& GruposNavegacion()
{
    // The groups in this order: shortcuts, billing, accounting, agenda.
    static const QStringList grupos = {kDirectos, kIngresos, kContabilidad, kAgenda};
    return grupos;
}

// A linear search of the table: rows failing esOrden() are skipped, and the first row with that
// objeto wins.
const Comando* BuscarComando(const QString& objeto)
{
    for (const Comando& c : TablaComandos())
        if (c.esOrden() && c.objeto == objeto) return &c;
    // Returns nullptr for a name that no qualifying row has.
    return nullptr;
}

// Splits a menu path from the tables into its steps; Comando::texto uses this to take the last
// step.
QStringList PasosMenu(const QString& ruta)
{
    // The separator is " > " with its spaces, so "Contabilidad > I.R.P.F. > Ventas" gives three
    // steps while "A>B" stays one. An empty path gives a single empty step.
    QStringList pasos = ruta.split(QStringLiteral(" > "));
    // Trimming removes any extra space left around a step, so "Utilidades >  Calculadora" still
    // yields "Calculadora".
    for (QString& p : pasos) p = p.trimmed();
    return pasos;
}

} // namespace comandos
