// The register of issued invoices; see frmcaja.h.
#include "frmcaja.h"

#include "cobros.h"
#include "facturasemitidas.h"
#include "ui_frmcaja.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/listafacturas.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The invoices issued in the year, and the older ones collected in that year or later or still
// owing (in whole cents).
const QString kSqlRegistro = QStringLiteral(
    " select * from volunta v  where (v.anoemision = :anoemision or (( (v.anoemision < :anoemision)  and  (( "
    "v.codrecaudacion in ( select b.codrecaudacion from cobro_base b where b.codrecaudacion = v.codrecaudacion and  "
    "Extract(year from b.fechacobro) >= :anoemision ) )   or (  cast((v.eurototal * 100) as integer) > "
    "cast((v.aeuroimporte * 100) as integer ))  ) )))    order by codrecaudacion desc ");

// Returns the field's value as text with surrounding spaces trimmed.
QString texto(Consulta* q, const char* campo) { return q->valor(QLatin1String(campo)).toString().trimmed(); }

// Returns an empty string for an empty date; otherwise the date as dd/MM/yyyy.
QString fecha(Consulta* q, const char* campo)
{
    const ValorCampo v = q->campo(QLatin1String(campo)).leer();
    return v.fechaVacia() ? QString() : v.fecha().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Sets up the title strip, the detail panel, the register and movements lists, the toolbar menus
// and the commands, then binds the active fiscal year.
TfrmCaja::TfrmCaja(QWidget* parent) : TwndMANTENIMIENTOSQL_NUEVO(parent), ui(std::make_unique<Ui::TfrmCajaDetalle>())
{
    setObjectName(QStringLiteral("frmCaja"));
    setWindowTitle(QStringLiteral("Control de Facturas"));

    // The title strip, between the toolbar and the search bar.
    auto* titulo = new QLabel(QStringLiteral(" FICHERO FACTURAS EMITIDAS"), this);
    titulo->setObjectName(QStringLiteral("lbTitulo"));
    titulo->setStyleSheet(QStringLiteral("background-color: #1f4e79; color: white; font-weight: bold; font-size: 12pt; padding: 4px;"));
    // When the base window's layout is not a QVBoxLayout, the label is created but never placed.
    if (auto* capa = qobject_cast<QVBoxLayout*>(layout())) capa->insertWidget(1, titulo);

    // The detail controls are built inside the base window's panel, below its grid.
    ui->setupUi(panel());

    // The statement's :anoemision parameter must be set, through setEjercicio, before the list is
    // opened.
    qryDatos->setSql(kSqlRegistro);
    qryDatos->setCamposClave({QStringLiteral("CODRECAUDACION")});
    // The list is only read: every change of an invoice is a command of its own (cobros.h).
    grTabla->setColumnas({
        {.campo = QStringLiteral("CLIENTE_APEYNOM"), .titulo = QStringLiteral("Nombre del cliente"), .ancho = 240},
        {.campo = QStringLiteral("CLIENTE_NIF"), .titulo = QStringLiteral("Nif Cliente"), .ancho = 90},
        {.campo = QStringLiteral("EXPEDIENTE_NUMERO"), .titulo = QStringLiteral("Expediente"), .ancho = 80},
        {.campo = QStringLiteral("FECHAEMISION"), .titulo = QStringLiteral("Fecha Emision"), .ancho = 95, .formato = FormatoColumna::Fecha},
        {.campo = QStringLiteral("REFRECIBO"), .titulo = QStringLiteral("Referencia"), .ancho = 85},
        {.campo = QStringLiteral("ULTFACTURA"), .titulo = QStringLiteral("Factura"), .ancho = 85},
        {.campo = QStringLiteral("EUROTOTAL"), .titulo = QStringLiteral("Importe"), .ancho = 85, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("AEUROIMPORTE"), .titulo = QStringLiteral("Pagado"), .ancho = 85, .formato = FormatoColumna::Importe},
    });
    // Starts from the colours every invoice list shares. Red is applied only when those left the
    // text colour unset, the invoice is not marked returned, and the paid amount rounds to zero
    // cents. For example, an invoice with DEVUELTO "N" and AEUROIMPORTE 0 is drawn red.
    grTabla->setColorFila([](const RegistroConsulta& r) {
        ColoresFila c = coloresFactura(r);
        // The register's grid also draws in red an invoice with nothing collected.
        if (!c.texto.isValid() && r.valor(QStringLiteral("DEVUELTO")).toString().trimmed() != QLatin1String("S")
            && Currency::deDouble(r.valor(QStringLiteral("AEUROIMPORTE")).toDouble()).centimos() == 0)
            c.texto = c.textoSeleccion = QColor(Qt::red);
        return c;
    });

    // The five fields the search bar offers, each with its caption.
    Campos[0] = {QStringLiteral("CLIENTE_APEYNOM"), QStringLiteral("Nombre del cliente")};
    Campos[1] = {QStringLiteral("CLIENTE_NIF"), QStringLiteral("Nif del cliente")};
    Campos[2] = {QStringLiteral("ULTFACTURA"), QStringLiteral("Número de factura")};
    Campos[3] = {QStringLiteral("refrecibo"), QStringLiteral("Referencia del recibo")};
    Campos[4] = {QStringLiteral("EXPEDIENTE_NUMERO"), QStringLiteral("Número de Expediente")};

    // Follows the current invoice through setMaestra, so its rows change whenever the register
    // moves.
    qryMovimientos = new Consulta(this, QStringLiteral("qryMovimientos"));
    qryMovimientos->setSql(
        QStringLiteral("SELECT  * FROM COBRO_BASE_MVTO WHERE CODRECAUDACION =:CODRECAUDACION order by codcobrobase_mvto desc"));
    qryMovimientos->setMaestra(qryDatos);
    ui->grMovimientos->setConsulta(qryMovimientos);
    // Each movement says what it was, and a bank return why: the returns of an invoice presented
    // more than once all stay here.
    ui->grMovimientos->setColumnas(
        {{.campo = QStringLiteral("FECHAMVTO"), .titulo = QStringLiteral("Fecha Pago"), .ancho = 90, .formato = FormatoColumna::Fecha},
         {.campo = QStringLiteral("EUROIMPORTE"), .titulo = QStringLiteral("Importe"), .ancho = 90, .formato = FormatoColumna::Importe},
         {.campo = QStringLiteral("TIPOMVTO"), .titulo = QStringLiteral("Movimiento"), .ancho = 80,
          .texto = [](const ValorCampo& v) { return TextoMovimientoCobro(v.valor().toString()); }},
         {.campo = QStringLiteral("MOTIVO"), .titulo = QStringLiteral("Motivo"), .ancho = 320}});

    // The toolbar: no new or modify; two menus at the mouse position.
    boton(QStringLiteral("btnNuevo"))->setVisible(false);
    boton(QStringLiteral("btnModificar"))->setVisible(false);
    // Both menus belong to the window and are shown at the mouse position, not attached to their
    // buttons.
    pmImprimir = new QMenu(this);
    pmImprimir->setObjectName(QStringLiteral("pmImprimir"));
    acImprimirFactura = pmImprimir->addAction(QStringLiteral("Imprimir la factura"));
    acListadoEmitidas = pmImprimir->addAction(QStringLiteral("Listado de facturas emitidas"));
    acListadoCobradas = pmImprimir->addAction(QStringLiteral("Listado de facturas cobradas"));
    pmPagos = new QMenu(this);
    pmPagos->setObjectName(QStringLiteral("pmPagos"));
    acCobrar = pmPagos->addAction(QStringLiteral("Cobrar el registro actual"));
    acDevolucion = pmPagos->addAction(QStringLiteral("Devolución bancaria de la factura"));
    acAnular = pmPagos->addAction(QStringLiteral("Anular el pago del registro actual"));
    conectarBoton(QStringLiteral("btnImprimir"), [this] { pmImprimir->exec(QCursor::pos()); });
    conectarBoton(QStringLiteral("btnAdicional"), [this] { pmPagos->exec(QCursor::pos()); }, QStringLiteral("Pagos"),
                  QStringLiteral("Cobros y devoluciones de la factura"));

    // Wraps each per-invoice command so that errors are shown and the step runs only when there is
    // a current invoice. On an empty list the command silently does nothing. The inner lambda
    // captures by reference, which holds only because ejecutarConAviso runs it at once.
    auto conFactura = [this](QAction* accion, std::function<void(int)> paso) {
        connect(accion, &QAction::triggered, this, [this, paso] {
            ejecutarConAviso([&] {
                if (const int codigo = codigoActual()) paso(codigo);
            });
        });
    };
    // The window's name, already set above, is copied into the collection commands as the name of
    // the window that calls them.
    const QString yo = objectName();
    conFactura(acImprimirFactura, [](int codigo) { ImprimeFactura(codigo, false); });
    // The listings do not depend on the current invoice, so they bypass the current-invoice check.
    connect(acListadoEmitidas, &QAction::triggered, this, [] { ejecutarConAviso([] { ListadoFacturasEmitidas(); }); });
    connect(acListadoCobradas, &QAction::triggered, this, [] { ejecutarConAviso([] { ListadoFacturasCobradas(); }); });
    conFactura(acCobrar, [yo](int codigo) { Cobrar(yo, codigo); });
    conFactura(acDevolucion, [yo](int codigo) { DevolucionFactura(yo, codigo); });
    conFactura(acAnular, [yo](int codigo) { AnularCobro(yo, codigo); });

    connect(ui->btnCambiaNumero, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnCambiaNumeroClick(); }); });
    connect(ui->btnDomiciliacion, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnDomiciliacionClick(); }); });
    // Any change to the register redraws the detail panel for the new current row.
    connect(qryDatos, &Consulta::datosCambiados, this, [this] { mostrarDetalle(); });

    // Uses the active fiscal year here, and GestionFacturasEmitidas sets it again before opening
    // the list.
    setEjercicio(EjercicioActivo);
    resize(1000, 720);
}

TfrmCaja::~TfrmCaja() = default;

// Only sets the parameter; an open list keeps its rows until it is read again.
void TfrmCaja::setEjercicio(int ano) { qryDatos->setParametro(QStringLiteral("anoemision"), ano); }

int TfrmCaja::codigoActual() const
{
    if (!qryDatos->activa() || qryDatos->vacia()) return 0;
    return qryDatos->valor(QStringLiteral("CODRECAUDACION")).toInt();
}

QLineEdit* TfrmCaja::edObserva() const { return ui->edObserva; }

// With no current invoice, every framed label in the panel is cleared, along with the status box.
// Labels without a frame are captions and keep their text.
void TfrmCaja::mostrarDetalle()
{
    auto poner = [](QLabel* l, const QString& t) { l->setText(t); };
    Consulta* q = qryDatos;
    if (codigoActual() == 0) {
        for (QLabel* l : panel()->findChildren<QLabel*>())
            if (l->frameShape() != QFrame::NoFrame) l->clear();
        ui->edObserva->clear();
        return;
    }
    // The address is the prefix and street joined by a space, followed by ", " and the number only
    // when the number is set.
    QString direccion = texto(q, "CLIENTE_DIRSIGLA");
    if (!direccion.isEmpty()) direccion += QLatin1Char(' ');
    direccion += texto(q, "CLIENTE_DIR");
    if (!texto(q, "CLIENTE_DIRNUM").isEmpty()) direccion += QStringLiteral(", ") + texto(q, "CLIENTE_DIRNUM");
    poner(ui->lbDireccion, direccion);
    poner(ui->lbCodPostal, texto(q, "CLIENTE_CODPOSTAL"));
    poner(ui->lbPoblacion, texto(q, "CLIENTE_POBLACION"));
    poner(ui->lbProvincia, texto(q, "CLIENTE_PROVINCIA"));
    poner(ui->lbFechaEmision, fecha(q, "FECHAEMISION"));
    poner(ui->lbFechaCargo, fecha(q, "FECHACARGO"));
    poner(ui->lbNumero, texto(q, "ULTFACTURA"));
    QString informacion;
    // Return information is shown only for an invoice marked "S", as the return date followed by
    // its reason.
    if (texto(q, "DEVUELTO") == QLatin1String("S"))
        informacion = QStringLiteral("Devuelta el ") + fecha(q, "FECHADEVOLUCION") + QStringLiteral(": ") + texto(q, "MOTIVODEVOLUCION");
    poner(ui->lbMasInformacion, informacion);
    // The payer's NIF is added in parentheses only when it is set.
    QString pagador = texto(q, "CLIENTE_APEYNOM");
    if (!texto(q, "CLIENTE_NIF").isEmpty()) pagador += QStringLiteral(" (") + texto(q, "CLIENTE_NIF") + QLatin1Char(')');
    poner(ui->lbPagador, pagador);
    poner(ui->lbDomIban, texto(q, "CLIENTE_IBAN"));
    poner(ui->lbDomBanco, texto(q, "CLIENTE_BANCO"));
    poner(ui->lbDomSucursal, texto(q, "CLIENTE_SUCURSAL"));
    poner(ui->lbDomDc, texto(q, "CLIENTE_DC"));
    poner(ui->lbDomCuenta, texto(q, "CLIENTE_CUENTA"));
    poner(ui->lbCobIban, texto(q, "COBRO_IBAN"));
    poner(ui->lbCobBanco, texto(q, "COBRO_BANCO"));
    poner(ui->lbCobSucursal, texto(q, "COBRO_SUCURSAL"));
    poner(ui->lbCobDc, texto(q, "COBRO_DC"));
    poner(ui->lbCobCuenta, texto(q, "COBRO_CUENTA"));
    // The status line is derived from the invoice total and the amount paid.
    ui->edObserva->setText(TextoEstadoFactura(q->campo(QStringLiteral("EUROTOTAL")).moneda(),
                                              q->campo(QStringLiteral("AEUROIMPORTE")).moneda()));
}

// The shared delete receives this window's name as the caller. It does nothing without a current
// invoice.
void TfrmCaja::btnBorrarClick()
{
    if (const int codigo = codigoActual()) EliminarFactura(objectName(), codigo);
}

void TfrmCaja::btnCambiaNumeroClick()
{
    const int codigo = codigoActual();
    if (!codigo) return;
    // The invoice's series goes along with its code, and the list is read again afterwards so the
    // new number shows.
    CambiaNumeroFactura(codigo, qryDatos->valor(QStringLiteral("CODSERIE")).toInt());
    RefrescarQuery(qryDatos);
}

void TfrmCaja::btnDomiciliacionClick()
{
    const int codigo = codigoActual();
    if (!codigo) return;
    // The list is read again so the new direct-debit account shows in the detail.
    CambiaDomiciliacion(codigo);
    RefrescarQuery(qryDatos);
}

void GestionFacturasEmitidas()
{
    // Users for whom permite denies OcultarFacturacion get only the message.
    if (!permite(personal.OcultarFacturacion)) {
        MostrarMensaje(QStringLiteral("No tiene privilegios de acceso para acceder a esta zona"), mtInformacion, mbOk);
        return;
    }
    // An open register is read again and brought forward instead of opening a second one.
    if (auto* w = VentanaAbierta<TfrmCaja>(QStringLiteral("frmCaja"))) {
        RefrescarQuery(w->qryDatos);
        w->mostrar();
        return;
    }
    auto* w = new TfrmCaja;
    w->crear();
    const int indices[] = {3, 4, 24, 44};
    // The loop is bounded by the size of Indices, so a shorter list takes only the first entries.
    for (int i = 0; i < 4 && i < w->Indices.size(); ++i) w->Indices[i] = indices[i];
    w->FormTipo = ftMantenimiento;
    w->setEjercicio(EjercicioActivo);
    // The register is opened before its movements so that the movements have a current invoice to
    // follow.
    w->qryDatos->abrir();
    w->qryMovimientos->abrir();
    w->mostrar();
}
