// The billing case-file browser; see frmlistado.h.
#include "frmlistado.h"

#include "ui_frmlistado.h"

#include "casefiles/buscaexpediente.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/listafacturas.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QMenu>
#include <QMdiSubWindow>

namespace {

// The window's name is used both to find an open instance and as the caller name passed to the
// shared invoice commands.
const QString kNombre = QStringLiteral("frmlistado");

// The case files with their principal client and procedure, read in the same statement.
const QString kColumnas = QStringLiteral(
    "select s.*, (select c.apeynom from clientes c where c.codigo = (select max(x.codcliente) from expedientes_clientes x "
    "where x.codexpediente = s.codigo and x.principal = 'S')) as CLIENTE_PRINCIPAL, tp.descripcion as PROCEDIMIENTO "
    "from EXPEDIENTES s left join TIPO_PROCEDIMIENTOS tp on tp.codigo = s.codtipoprocedimiento ");

// The current case file's invoices.
const QString kSqlFacturas = QStringLiteral(
    "select v.cobro_Banco,v.cobro_sucursal,v.cobro_dc,v.cobro_cuenta, v.codrecaudacion, v.ultfactura,v.fechaemision, "
    "e.numero ||'/' || e.ano as Expediente, v.codexpediente , v.eurosuplidos, v.eurogastos, v.eurohonorarios, v.descuento, "
    "v.euroiva, v.euroirpf, v.europrovisiones, v.eurototal, v.aeuroimporte, v.devuelto from volunta v , expedientes e "
    "where v.codexpediente = e.codigo and v.codexpediente = :codigo order by codrecaudacion");

// Only a value that is exactly "S" after trimming restricts the list to the user's own case files.
bool restringido(const QString& soloSusExpedientes) { return soloSusExpedientes.trimmed() == QLatin1String("S"); }

} // namespace

// Each optional condition ends in AND, so the CERRADO condition always completes the WHERE clause.
// A type of 0 means every type. For example, a restricted user, type 3 and cerrado "N" give "WHERE
// s.CODUSUARIO =:CODUSUARIO AND s.CODTIPOEXPEDIENTE =:CODTIPOEXPEDIENTE AND s.CERRADO =:CERRADO
// ORDER BY s.ANO, s.NUMERO" with three parameters.
SentenciaSQL SentenciaFacturacionExpedientes(int tipoExpediente, const QString& cerrado, const QString& soloSusExpedientes,
                                             int codUsuario)
{
    SentenciaSQL s;
    s.sql = kColumnas + QStringLiteral("WHERE ");
    if (restringido(soloSusExpedientes)) {
        s.sql += QStringLiteral("s.CODUSUARIO =:CODUSUARIO AND ");
        s.parametros.insert(QStringLiteral("CODUSUARIO"), codUsuario);
    }
    if (tipoExpediente != 0) {
        s.sql += QStringLiteral("s.CODTIPOEXPEDIENTE =:CODTIPOEXPEDIENTE AND ");
        s.parametros.insert(QStringLiteral("CODTIPOEXPEDIENTE"), tipoExpediente);
    }
    s.sql += QStringLiteral("s.CERRADO =:CERRADO ORDER BY s.ANO, s.NUMERO ");
    s.parametros.insert(QStringLiteral("CERRADO"), cerrado);
    return s;
}

// The search parameters are copied first, because CondicionPartesExpediente adds the client and
// opposing-party parameters to the same map. The search's conditions are appended directly after
// the column list, and rows come highest code first.
SentenciaSQL SentenciaFacturacionBusqueda(const BusquedaExpedientes& b)
{
    SentenciaSQL s;
    s.parametros = b.Parametros;
    s.sql = kColumnas + b.Condicion + b.CondicionAutos
            + CondicionPartesExpediente(b.Cliente.trimmed(), b.Contrario.trimmed(), s.parametros)
            + QStringLiteral(" order by s.codigo desc ");
    return s;
}

// ================================================================ the window

Tfrmlistado::Tfrmlistado(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::Tfrmlistado>())
{
    ui->setupUi(this);
    setObjectName(kNombre);

    // Has no statement until listar or a search sets one.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setCamposClave({QStringLiteral("CODIGO")});
    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas(
        {{.campo = QStringLiteral("NUMERO"), .titulo = QStringLiteral("Numero"), .ancho = 70, .pie = PieColumna::Cuenta},
         {.campo = QStringLiteral("ANO"), .titulo = QStringLiteral("Año"), .ancho = 50},
         {.campo = QStringLiteral("CLIENTE_PRINCIPAL"), .titulo = QStringLiteral("Cliente Principal"), .ancho = 260},
         {.campo = QStringLiteral("PROCEDIMIENTO"), .titulo = QStringLiteral("Procedimiento"), .ancho = 170},
         {.campo = QStringLiteral("REFPROPIA"), .titulo = QStringLiteral("Ref. Propia"), .ancho = 100},
         {.campo = QStringLiteral("REFCLIENTE"), .titulo = QStringLiteral("Ref. Cliente"), .ancho = 100},
         {.campo = QStringLiteral("TIPO_EXPEDIENTE"), .titulo = QStringLiteral("Tipo Expediente"), .ancho = 150},
         {.campo = QStringLiteral("CERRADO"), .titulo = QStringLiteral("Cerrado"), .ancho = 60, .formato = FormatoColumna::Casilla}});
    ui->grDatos->setPistaDobleClic(QStringLiteral("Haz doble clic para ver las cuentas del expediente"));

    // Reads the invoices of the current case file, with the master's CODIGO bound to :codigo.
    qryFacturas = new Consulta(this, QStringLiteral("qryFacturas"));
    qryFacturas->setSql(kSqlFacturas);
    qryFacturas->setCamposClave({QStringLiteral("CODRECAUDACION")});
    qryFacturas->setMaestra(qryDatos, {{QStringLiteral("codigo"), QStringLiteral("CODIGO")}});
    ui->grFacturas->setConsulta(qryFacturas);
    // Takes the columns every invoice list shares, adds the case file number as the third column,
    // and totals the invoice amount and the amount paid in the footer.
    QList<ColumnaRejilla> columnas = columnasFacturas(true);
    columnas.insert(2, {.campo = QStringLiteral("EXPEDIENTE"), .titulo = QStringLiteral("Expediente"), .ancho = 80});
    for (ColumnaRejilla& c : columnas)
        if (c.campo == QLatin1String("EUROTOTAL") || c.campo == QLatin1String("AEUROIMPORTE")) c.pie = PieColumna::Suma;
    ui->grFacturas->setColumnas(columnas);
    ui->grFacturas->setColorFila(coloresFactura);

    // The actions are named so that acCobrar and acAnularCobro can find them by object name.
    auto* menu = new QMenu(ui->btnCobro);
    menu->setObjectName(QStringLiteral("mnuCobro"));
    QAction* cobrar = menu->addAction(QStringLiteral("Cobrar la factura seleccionada"));
    cobrar->setObjectName(QStringLiteral("acCobrar"));
    QAction* anular = menu->addAction(QStringLiteral("Anular el pago de la factura seleccionada"));
    anular->setObjectName(QStringLiteral("acAnularCobro"));
    ui->btnCobro->setMenu(menu);

    // Turns a member function into a slot that runs it under ejecutarConAviso, so failures are
    // shown to the user.
    auto paso = [this](void (Tfrmlistado::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(ui->btnNuevaFactura, &QPushButton::clicked, this, paso(&Tfrmlistado::btnNuevaFacturaClick));
    // A double click on a case file does the same as "new invoice".
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, paso(&Tfrmlistado::btnNuevaFacturaClick));
    connect(ui->btnBuscar, &QPushButton::clicked, this, paso(&Tfrmlistado::btnBuscarClick));
    connect(ui->btnImprimir, &QPushButton::clicked, this, paso(&Tfrmlistado::btnImprimirClick));
    connect(ui->btnExcel, &QPushButton::clicked, this, paso(&Tfrmlistado::btnExcelClick));
    connect(ui->btnMail, &QPushButton::clicked, this, paso(&Tfrmlistado::btnMailClick));
    // Closes the MDI subwindow that holds this form, if there is one. Otherwise it closes the form
    // itself.
    connect(ui->btnSalir, &QPushButton::clicked, this, [this] {
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (auto* sw = qobject_cast<QMdiSubWindow*>(p)) {
                sw->close();
                return;
            }
        close();
    });
    connect(ui->btnEliminaFactura, &QPushButton::clicked, this, paso(&Tfrmlistado::EliminaFactura));
    connect(cobrar, &QAction::triggered, this, paso(&Tfrmlistado::Cobrar));
    connect(anular, &QAction::triggered, this, paso(&Tfrmlistado::AnularCobro));
    connect(ui->btnImprimeFactura, &QPushButton::clicked, this, paso(&Tfrmlistado::ImprimeFactura));
    // The services may be registered after the window exists; the rows come and go.
    connect(menu, &QMenu::aboutToShow, this, &Tfrmlistado::actualizarComandos);
    for (Consulta* q : {qryDatos, qryFacturas}) {
        connect(q, &Consulta::desplazada, this, &Tfrmlistado::actualizarComandos);
        connect(q, &Consulta::reiniciada, this, &Tfrmlistado::actualizarComandos);
    }
    actualizarComandos();
}

Tfrmlistado::~Tfrmlistado() = default;

RejillaDatos* Tfrmlistado::grDatos() const { return ui->grDatos; }
RejillaDatos* Tfrmlistado::grFacturas() const { return ui->grFacturas; }
QPushButton* Tfrmlistado::boton(const QString& nombre) const { return findChild<QPushButton*>(nombre); }
QPushButton* Tfrmlistado::btnEliminaFactura() const { return ui->btnEliminaFactura; }
QToolButton* Tfrmlistado::btnCobro() const { return ui->btnCobro; }
QAction* Tfrmlistado::acCobrar() const { return findChild<QAction*>(QStringLiteral("acCobrar")); }
QAction* Tfrmlistado::acAnularCobro() const { return findChild<QAction*>(QStringLiteral("acAnularCobro")); }
QPushButton* Tfrmlistado::btnImprimeFactura() const { return ui->btnImprimeFactura; }

// Returns 0 when the list is closed, empty or has no current row. Every case-file command treats 0
// as "nothing to do".
int Tfrmlistado::codigoExpediente() const
{
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->filaActual() < 0) return 0;
    return qryDatos->valor(QStringLiteral("CODIGO")).toInt();
}

int Tfrmlistado::codigoFactura() const
{
    if (!qryFacturas->activa() || qryFacturas->vacia() || qryFacturas->filaActual() < 0) return 0;
    return qryFacturas->valor(QStringLiteral("CODRECAUDACION")).toInt();
}

// The invoices are closed before the case files and reopened after them, so the detail binds to
// the new list's first row. The type is remembered in cCodTipoExpediente.
void Tfrmlistado::listar(int tipoExpediente, const QString& cerrado)
{
    cCodTipoExpediente = tipoExpediente;
    const SentenciaSQL s = SentenciaFacturacionExpedientes(tipoExpediente, cerrado, personal.solosusexpedientes, personal.CodUsuario);
    qryFacturas->cerrar();
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
    qryFacturas->abrir();
    actualizarComandos();
}

// Each command is enabled only while its service is registered, and the invoice commands also need
// a current invoice. The collection button is enabled as soon as either of its services is
// registered, so its menu can open even when both items are disabled.
void Tfrmlistado::actualizarComandos()
{
    const ServiciosExpediente& e = serviciosExpediente();
    const ServiciosFacturas& f = serviciosFacturas();
    const bool factura = codigoFactura() != 0;
    ui->btnNuevaFactura->setEnabled(bool(e.MostrarCuentasExpediente));
    ui->btnImprimir->setEnabled(e.BuscaPlantilla && e.ejecutarInformePorNombre);
    ui->btnMail->setEnabled(bool(e.MailDeExpediente));
    ui->btnEliminaFactura->setEnabled(factura && bool(f.EliminarFactura));
    ui->btnCobro->setEnabled(bool(f.Cobrar) || bool(f.AnularCobro));
    if (QAction* a = acCobrar()) a->setEnabled(factura && bool(f.Cobrar));
    if (QAction* a = acAnularCobro()) a->setEnabled(factura && bool(f.AnularCobro));
    ui->btnImprimeFactura->setEnabled(factura && bool(f.ImprimeFactura));
}

void Tfrmlistado::FormShow()
{
    TFormIdioma::FormShow();
    actualizarComandos();
}

// Requires the accounts service and a current case file. Before that service runs with the case
// file's code, number and year, the window checks that the case file has at least one client. The
// invoices are then read again to show what it added.
void Tfrmlistado::btnNuevaFacturaClick()
{
    const auto& cuentas = serviciosExpediente().MostrarCuentasExpediente;
    const int codigo = codigoExpediente();
    if (!cuentas || codigo == 0) return;
    // An invoice goes to the case file's own client: without one there is nobody to invoice.
    if (dm->escalar(QStringLiteral("select count(*) from expedientes_clientes where codexpediente = :codigo"),
                    {{QStringLiteral("codigo"), codigo}})
            .toInt()
        == 0) {
        MostrarMensaje(QStringLiteral("Debe indicar algún cliente propio"), mtInformacion, mbOk);
        return;
    }
    cuentas(codigo, qryDatos->valor(QStringLiteral("NUMERO")).toInt(), qryDatos->valor(QStringLiteral("ANO")).toInt());
    if (qryFacturas->activa()) RefrescarQuery(qryFacturas);
    actualizarComandos();
}

void Tfrmlistado::btnBuscarClick()
{
    QString condicion, condicionAutos, cliente, contrario;
    QVariantMap parametros;
    bool acepta = false;
    // LocalizaExpediente fills the condition, the party names and the parameters. A cancelled
    // search leaves the current list as it is.
    LocalizaExpediente(condicion, condicionAutos, cliente, acepta, personal.solosusexpedientes, contrario, parametros);
    if (!acepta) return;
    const SentenciaSQL s = SentenciaFacturacionBusqueda({condicion, condicionAutos, cliente, contrario, parametros});
    qryFacturas->cerrar();
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
    qryFacturas->abrir();
    actualizarComandos();
    // The case files and invoices are already reopened, empty, when the message is shown.
    if (qryDatos->vacia())
        MostrarMensaje(QStringLiteral("No existen registros con estos criterios de búsqueda"), mtInformacion, mbOk);
}

// campo starts as "NOMBRECORTO" and is passed to the template picker with the code 57. If
// accepted, whatever campo holds names the report, filtered to the current case file by E.CODIGO.
void Tfrmlistado::btnImprimirClick()
{
    const ServiciosExpediente& s = serviciosExpediente();
    const int codigo = codigoExpediente();
    if (!s.BuscaPlantilla || !s.ejecutarInformePorNombre || codigo == 0) return;
    QString campo = QStringLiteral("NOMBRECORTO");
    bool acepta = false;
    s.BuscaPlantilla(campo, 57, acepta);
    if (!acepta) return;
    s.ejecutarInformePorNombre(campo, QStringLiteral("AND E.CODIGO = %1").arg(codigo), false);
}

void Tfrmlistado::btnExcelClick()
{
    // Exports the case-file grid as it is shown. The message is the one given when the export
    // cannot be opened.
    ExportarATemporal(*ui->grDatos, FormatoExportacion::Excel,
                      QStringLiteral("No se ha podido iniciar, debe tener instalado Microsoft Excel."));
}

void Tfrmlistado::btnMailClick()
{
    const auto& mail = serviciosExpediente().MailDeExpediente;
    const int codigo = codigoExpediente();
    if (mail && codigo != 0) mail(codigo);
}

void Tfrmlistado::EliminaFactura()
{
    const auto& eliminar = serviciosFacturas().EliminarFactura;
    const int codigo = codigoFactura();
    if (!eliminar || codigo == 0) return;
    // The shared delete asks, sets the case file's entries back to pending and refreshes every
    // window that lists invoices, this one included.
    if (eliminar(kNombre, codigo) && qryFacturas->activa()) RefrescarQuery(qryFacturas);
    actualizarComandos();
}

// The invoices are read again only when the service reports success.
void Tfrmlistado::Cobrar()
{
    const auto& cobrar = serviciosFacturas().Cobrar;
    const int codigo = codigoFactura();
    if (!cobrar || codigo == 0) return;
    if (cobrar(kNombre, codigo) && qryFacturas->activa()) RefrescarQuery(qryFacturas);
}

void Tfrmlistado::AnularCobro()
{
    const auto& anular = serviciosFacturas().AnularCobro;
    const int codigo = codigoFactura();
    if (!anular || codigo == 0) return;
    if (anular(kNombre, codigo) && qryFacturas->activa()) RefrescarQuery(qryFacturas);
}

// Printing changes nothing, so there is no refresh afterwards.
void Tfrmlistado::ImprimeFactura()
{
    const auto& imprime = serviciosFacturas().ImprimeFactura;
    const int codigo = codigoFactura();
    if (imprime && codigo != 0) imprime(codigo, false);
}

void FacturarExpedientes(int CodTipoExpediente, const QString& Cerrado)
{
    // Only a value of exactly "N" grants access; any other value, including an empty one, refuses.
    if (personal.ocultarHacerFacturas != QLatin1String("N")) {
        MostrarMensaje(QStringLiteral("No tiene privilegios de acceso para acceder a esta zona"), mtInformacion, mbOk);
        return;
    }
    auto* f = VentanaAbierta<Tfrmlistado>(kNombre);
    const bool nueva = f == nullptr;
    if (nueva) f = new Tfrmlistado;
    // A newly created window whose listing fails is deleted before it is ever shown. An existing
    // window is shown even when the new listing failed.
    if (!ejecutarConAviso([&] { f->listar(CodTipoExpediente, Cerrado); }) && nueva) {
        delete f;
        return;
    }
    MostrarHija(f);
}
