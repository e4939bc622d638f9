// The retainers window and the invoice records window; see fichaiguala.h.
#include "fichaiguala.h"

#include "ui_fichaiguala.h"

#include "accounting/cuentas.h"
#include "billing/conceptos.h"
#include "billing/facturacioniguala.h"
#include "billing/generarfacturas.h"
#include "billing/modificaapunte.h"
#include "billing/refrescos.h"
#include "billing/unidadfacturacion.h"
#include "core/bases/rechazoborrado.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/listafacturas.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/utilidades.h"
#include "directories/busquedas.h"
#include "directories/frmpartes.h"

#include <QAction>
#include <QIntValidator>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>

using igualas::Ficha;

namespace {

// The two window names are used as object names, to find an open window in mostrarFicha, and as
// refresh targets in RefrescarLista.
const QString kIgualas = QStringLiteral("frmIgualas");
const QString kFacturas = QStringLiteral("frmfacturas");
// With 50 attempts and a 20 ms pause after each failed one, at most 49 pauses (about one second of
// waiting) separate the first try from the error message.
constexpr int kIntentos = 50; // a save that meets another workstation's numbering tries again

// A refusal of the database as the user should read it.
void mostrarError(const fb::ErrorBD& e) { MostrarMensaje(facturacion::TextoError(e), mtError, mbOk); }

// The rate and description of an account of the chart (0 and "" without one).
std::pair<QString, QString> tasaCuenta(const QString& cuenta, bool iva)
{
    // A blank account, "-" or an account missing from the chart all give "0" and an empty
    // description. VAT is shown as an integer. IRPF is rounded to four decimals and written with
    // two; for example, 7.5 shows with two decimals.
    if (Recortar(cuenta).isEmpty() || Recortar(cuenta) == QLatin1String("-")) return {QStringLiteral("0"), QString()};
    const QVariantMap f = dm->primeraFila(QStringLiteral("select porcentajeiva, porcentajeirpf, descripcion from conta_cuentas where cuenta = :c"),
                                          {{QStringLiteral("c"), Recortar(cuenta)}});
    if (f.isEmpty()) return {QStringLiteral("0"), QString()};
    const QVariant tasa = f.value(iva ? QStringLiteral("PORCENTAJEIVA") : QStringLiteral("PORCENTAJEIRPF"));
    const QString texto = iva ? QString::number(tasa.toInt()) : Currency::deDouble(tasa.toDouble()).redondeado(4).aTexto(2);
    return {texto, Recortar(f.value(QStringLiteral("DESCRIPCION")).toString())};
}

// The VAT (477) or IRPF (470, 475) account of the chart with that rate, the first by code.
QString cuentaConTasa(bool iva, double tasa)
{
    // Only accounts in the VAT or IRPF ranges with exactly that rate qualify, and the lowest code
    // wins. The trimmed result is empty when none qualifies, which callers read as no account.
    const QString sql = iva ? QStringLiteral("select first 1 cuenta from conta_cuentas where cuenta >= '477-0000000' and cuenta <= "
                                             "'477-9999999' and porcentajeiva = :p order by cuenta")
                            : QStringLiteral("select first 1 cuenta from conta_cuentas where ((cuenta like '470%') or (cuenta like "
                                             "'475%')) and porcentajeirpf = :p order by cuenta");
    return Recortar(dm->escalar(sql, {{QStringLiteral("p"), tasa}}).toString());
}

} // namespace

// ================================================================ construction

TfrmFichaIguala::TfrmFichaIguala(Ficha ficha, QWidget* parent)
    : TfrmHijoMIguala(parent), ui(std::make_unique<Ui::TfrmFichaIguala>()), m_ficha(ficha)
{
    // The form is built inside the base class's panel, not on the window itself.
    ui->setupUi(panel());
    const bool iguala = esIguala();
    // The object name is set before anything looks the window up by name.
    setObjectName(nombreVentana());
    setWindowTitle(iguala ? QStringLiteral("Fichero de Igualas") : QStringLiteral("Fichero de facturas"));
    ui->lblTitulo->setText(iguala ? QStringLiteral(" GESTIÓN DE IGUALAS") : QStringLiteral(" GESTIÓN DE FACTURAS SIN EXPEDIENTE"));
    // "Buscar" has no action in either; the retainers hide it, and both hide "Imprimir".
    boton(QStringLiteral("btnBuscar"))->setVisible(!iguala);
    boton(QStringLiteral("btnImprimir"))->setVisible(false);

    // The list joins the client's name as CLIENTE, while writes go only to the table of this kind
    // of record. Both kinds draw new codes from the same CODIGUALA procedure.
    qryDatos->setSql(QStringLiteral("select i.*, c.apeynom as CLIENTE from %1 i left join clientes c on c.codigo = i.codcliente "
                                    "order by i.codigo desc")
                         .arg(igualas::Tabla(ficha)));
    qryDatos->setTablaActualizacion(igualas::Tabla(ficha));
    spCodigo->setProcedimiento(QStringLiteral("CODIGUALA"));

    // A plain invoice record has no period. Its date-range and period boxes and its months page
    // are removed, and the listing tab is renamed.
    if (!iguala) {
        ui->gbDatos->setTitle(QStringLiteral("Datos generales de la factura"));
        ui->lblNumero->setText(QStringLiteral("Número"));
        for (QWidget* w : std::initializer_list<QWidget*>{ui->lblFechaInicio, ui->edFechaInicio, ui->lblFechaFin, ui->edFechaFin,
                                                          ui->lblPeriodo, ui->spPeriodo})
            w->hide();
        ui->pcFichas->removeTab(ui->pcFichas->indexOf(ui->tsMeses));
        ui->pcFichas->setTabText(ui->pcFichas->indexOf(ui->tsListado), QStringLiteral("Listado"));
        // A record has no actions to import.
        ui->btnImportar->setEnabled(false);
    } else {
        // Retainers issue through "Facturar" (GeneraFacturasIgualas), so their single-invoice
        // button is hidden.
        ui->btnEmitirFactura->hide();
    }

    // The number must be an integer from 1 to 999999999 and the year from 1 to 9999.
    ui->edNumero->setValidator(new QIntValidator(1, 999999999, ui->edNumero));
    ui->edAno->setValidator(new QIntValidator(1, 9999, ui->edAno));
    // The client list also carries both client accounts, which grabar and cbTipoClick read from
    // the selected row.
    ui->cbCliente->setSqlLista(QStringLiteral("select codigo,apeynom, cuentacontable, cuentacontable2 from CLIENTES order by apeynom"),
                               QStringLiteral("CODIGO"), {QStringLiteral("APEYNOM")});
    ui->cbSerie->setSqlLista(QStringLiteral("select *  from SERIE_FACTURACION order by codigo"), QStringLiteral("CODIGO"),
                             {QStringLiteral("DESCRIPCION")});
    ui->cbUsuario->setSqlLista(QStringLiteral("select codigo, usuario from usuarios order by usuario"), QStringLiteral("CODIGO"),
                               {QStringLiteral("USUARIO")});
    ui->cbCuentaIva->setSqlLista(QStringLiteral("select * from conta_cuentas where cuenta >= '477-0000000' and cuenta <= "
                                                "'477-9999999' order by cuenta"),
                                 QStringLiteral("CUENTA"), {QStringLiteral("CUENTA")});
    ui->cbCuentaIrpf->setSqlLista(QStringLiteral("select * from conta_cuentas where ((cuenta like '470%') or (cuenta like '475%' )) "
                                                 "order by cuenta"),
                                  QStringLiteral("CUENTA"), {QStringLiteral("CUENTA")});
    ui->edCuentaHonorarios->setSelector(SelectorCuenta(QStringLiteral("700-0000000"), QStringLiteral("799-9999999")));

    // Each box is bound to a field of the current record. The period fields are bound only for
    // retainers, the only kind that shows them.
    m_enlazador = new Enlazador(qryDatos, this);
    m_enlazador->enlazar(ui->edNumero, QStringLiteral("NUMERO"));
    m_enlazador->enlazar(ui->edAno, QStringLiteral("ANO"));
    m_enlazador->enlazar(ui->edFechaAlta, QStringLiteral("FECHAALTA"));
    m_enlazador->enlazar(ui->edConcepto, QStringLiteral("CONCEPTO"));
    m_enlazador->enlazar(ui->cbCliente, QStringLiteral("CODCLIENTE"));
    m_enlazador->enlazar(ui->edReferencia, QStringLiteral("REFERENCIA"));
    m_enlazador->enlazar(ui->cbSerie, QStringLiteral("CODSERIE"));
    m_enlazador->enlazar(ui->edNotas, QStringLiteral("NOTAS"));
    m_enlazador->enlazar(ui->cbUsuario, QStringLiteral("CODUSUARIO"));
    m_enlazador->enlazar(ui->edCuentaHonorarios, QStringLiteral("CUENTA_HONORARIOS"));
    m_enlazador->enlazar(ui->cbCuentaIva, QStringLiteral("CUENTA_IVA"));
    m_enlazador->enlazar(ui->cbCuentaIrpf, QStringLiteral("CUENTA_IRPF"));
    if (iguala) {
        m_enlazador->enlazar(ui->edFechaInicio, QStringLiteral("FECHAINICIO"));
        m_enlazador->enlazar(ui->edFechaFin, QStringLiteral("FECHAFIN"));
        m_enlazador->enlazar(ui->spPeriodo, QStringLiteral("PERIODO"));
    }

    ui->cbTipo->addItems(conceptos::Tipos());
    // With no type chosen, btnAltaClick sends an empty type to ValidarAlta.
    ui->cbTipo->setCurrentIndex(-1);
    // The accounts group stays hidden until cbTipoClick shows it for a type that carries accounts.
    // Its counterpart chooser is limited to the 570–572 ranges, and the provision chooser to any
    // account.
    ui->gbCuentas->hide();
    ui->edContrapartida->setSelector(SelectorCuenta(QStringLiteral("570-0000000"), QStringLiteral("572-9999999")));
    ui->edCuentaProvision->setSelector(SelectorCuentaTodas());

    // construirRejillas must run first. conectar finds the menu actions it creates by object name,
    // and they would be null before it.
    construirRejillas();
    conectar();
    resize(920, 660);
}

TfrmFichaIguala::~TfrmFichaIguala()
{
    // The lists go after this window's members: nothing they do then may reach them.
    for (Consulta* q : {qryConceptos, qryMeses, qryFacturas, qryDatos})
        if (q) QObject::disconnect(q, nullptr, this, nullptr);
}

QString TfrmFichaIguala::nombreVentana() const { return esIguala() ? kIgualas : kFacturas; }
QTabWidget* TfrmFichaIguala::pcFichas() const { return ui->pcFichas; }
RejillaDatos* TfrmFichaIguala::rejilla(const QString& nombre) const { return findChild<RejillaDatos*>(nombre); }
QWidget* TfrmFichaIguala::control(const QString& nombre) const { return findChild<QWidget*>(nombre); }
// These lookups work only after construirRejillas has created and named the menu actions.
QAction* TfrmFichaIguala::acCobrar() const { return findChild<QAction*>(QStringLiteral("acCobrar")); }
QAction* TfrmFichaIguala::acAnularCobro() const { return findChild<QAction*>(QStringLiteral("acAnularCobro")); }

void TfrmFichaIguala::construirRejillas()
{
    const bool iguala = esIguala();
    // Each detail query follows qryDatos, taking its `codigo` parameter from the master's CODIGO.
    const QMap<QString, QString> enlace{{QStringLiteral("codigo"), QStringLiteral("CODIGO")}};

    qryConceptos = new Consulta(this, QStringLiteral("qryConceptos"));
    // Only entries of this record that are not yet on an invoice are listed.
    qryConceptos->setSql(QStringLiteral("select  * from ESPEDIENTES_CUENTAS where codiguala =:codigo and codrecaudacion + 0 is null order by codigo"));
    qryConceptos->setCamposClave({QStringLiteral("CODIGO")});
    qryConceptos->setMaestra(qryDatos, enlace);
    ui->grConceptos->setConsulta(qryConceptos);
    QList<ColumnaRejilla> conceptos{
        {.campo = QStringLiteral("TIPO"), .titulo = QStringLiteral("Tipo"), .ancho = 90, .pie = PieColumna::Cuenta},
        {.campo = QStringLiteral("FECHA"), .titulo = QStringLiteral("Fecha"), .ancho = 80, .formato = FormatoColumna::Fecha},
        {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Descripcion"), .ancho = 300},
        {.campo = QStringLiteral("ENTRADA"), .titulo = QStringLiteral("Entrada"), .ancho = 85, .formato = FormatoColumna::Importe,
         .pie = PieColumna::Suma},
        {.campo = QStringLiteral("SALIDA"), .titulo = QStringLiteral("Salida"), .ancho = 85, .formato = FormatoColumna::Importe,
         .pie = PieColumna::Suma},
        {.campo = QStringLiteral("FACTURAR"), .titulo = QStringLiteral("Facturar"), .ancho = 60, .formato = FormatoColumna::Casilla}};
    // Retainer entries also show how often they are invoiced.
    if (iguala)
        conceptos.append({.campo = QStringLiteral("FACTURAR_VECES"), .titulo = QStringLiteral("Este concepto se factura"), .ancho = 170});
    ui->grConceptos->setColumnas(conceptos);
    ui->grConceptos->setPistaDobleClic(QStringLiteral("Haz doble clic para modificar el apunte seleccionado"));

    if (iguala) {
        qryMeses = new Consulta(this, QStringLiteral("qryMeses"));
        qryMeses->setSql(QStringLiteral("select  * from IGUALA_MESES where codiguala =:codigo order by codigo"));
        qryMeses->setCamposClave({QStringLiteral("CODIGO")});
        qryMeses->setMaestra(qryDatos, enlace);
        ui->grMeses->setConsulta(qryMeses);
        ui->grMeses->setColumnas(
            {{.campo = QStringLiteral("ANO"), .titulo = QStringLiteral("Año"), .ancho = 60, .formato = FormatoColumna::Entero},
             {.campo = QStringLiteral("MES"), .titulo = QStringLiteral("Mes"), .ancho = 110},
             {.campo = QStringLiteral("FACTURADO"), .titulo = QStringLiteral("Facturado"), .ancho = 70, .formato = FormatoColumna::Casilla}});
    }

    qryFacturas = new Consulta(this, QStringLiteral("qryFacturas"));
    qryFacturas->setSql(QStringLiteral(
        "select v.cobro_Banco,v.cobro_sucursal,v.cobro_dc,v.cobro_cuenta, v.codrecaudacion, v.ultfactura,v.fechaemision, "
        "v.codexpediente , v.eurosuplidos, v.eurogastos, v.iguala_mes, v.iguala_ano, v.eurohonorarios, v.descuento, v.euroiva, "
        "v.euroirpf, v.europrovisiones, v.eurototal, v.aeuroimporte, v.devuelto from volunta v where v.codiguala =:codigo "
        "order by codrecaudacion"));
    qryFacturas->setCamposClave({QStringLiteral("CODRECAUDACION")});
    qryFacturas->setMaestra(qryDatos, enlace);
    ui->grFacturas->setConsulta(qryFacturas);
    QList<ColumnaRejilla> facturas;
    // For retainers the invoice grid starts with the retainer year and month. The shared invoice
    // columns follow, without the discount column.
    if (iguala)
        facturas << ColumnaRejilla{.campo = QStringLiteral("IGUALA_ANO"), .titulo = QStringLiteral("Año"), .ancho = 50,
                                   .formato = FormatoColumna::Entero}
                 << ColumnaRejilla{.campo = QStringLiteral("IGUALA_MES"), .titulo = QStringLiteral("Mes"), .ancho = 85};
    for (const ColumnaRejilla& c : columnasFacturas(true))
        if (c.campo != QLatin1String("DESCUENTO")) facturas << c;
    ui->grFacturas->setColumnas(facturas);
    ui->grFacturas->setColorFila(coloresFactura);

    // The collection button opens a menu whose two actions are named so that acCobrar() and
    // acAnularCobro() can find them. Their enabled state is recomputed just before the menu shows.
    auto* menu = new QMenu(ui->btnCobro);
    menu->setObjectName(QStringLiteral("mnuCobro"));
    menu->addAction(QStringLiteral("Cobrar la factura seleccionada"))->setObjectName(QStringLiteral("acCobrar"));
    menu->addAction(QStringLiteral("Anular el pago de la factura seleccionada"))->setObjectName(QStringLiteral("acAnularCobro"));
    ui->btnCobro->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &TfrmFichaIguala::actualizarComandos);

    // The listing grid shares qryDatos, so choosing a row there moves the record shown on the data
    // page.
    ui->grListado->setConsulta(qryDatos);
    QList<ColumnaRejilla> listado{
        {.campo = QStringLiteral("NUMERO"), .titulo = QStringLiteral("Numero"), .ancho = 70, .formato = FormatoColumna::Entero,
         .pie = PieColumna::Cuenta},
        {.campo = QStringLiteral("ANO"), .titulo = QStringLiteral("Año"), .ancho = 50, .formato = FormatoColumna::Entero},
        {.campo = QStringLiteral("FECHAALTA"), .titulo = QStringLiteral("Fecha"), .ancho = 80, .formato = FormatoColumna::Fecha}};
    if (iguala)
        listado << ColumnaRejilla{.campo = QStringLiteral("FECHAINICIO"), .titulo = QStringLiteral("Fecha Inicio"), .ancho = 80,
                                  .formato = FormatoColumna::Fecha}
                << ColumnaRejilla{.campo = QStringLiteral("FECHAFIN"), .titulo = QStringLiteral("Fecha Fin"), .ancho = 80,
                                  .formato = FormatoColumna::Fecha};
    listado << ColumnaRejilla{.campo = QStringLiteral("CLIENTE"), .titulo = QStringLiteral("Cliente"), .ancho = 300};
    ui->grListado->setColumnas(listado);
    ui->grListado->setPistaDobleClic(QStringLiteral("Haz doble clic para ver la ficha"));
}

void TfrmFichaIguala::conectar()
{
    // `paso` turns a member function into a slot that runs it through ejecutarConAviso. For
    // example, a click on Alta runs btnAltaClick inside ejecutarConAviso.
    auto paso = [this](void (TfrmFichaIguala::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    // The base-class "Facturar" button is connected directly, without the ejecutarConAviso
    // wrapper.
    conectarBoton(QStringLiteral("btnFactura"), [this] { btnFacturaClick(); });
    connect(ui->btnAnadeCliente, &QPushButton::clicked, this, paso(&TfrmFichaIguala::btnAnadeClienteClick));
    connect(ui->btnAlta, &QPushButton::clicked, this, paso(&TfrmFichaIguala::btnAltaClick));
    connect(ui->btnModificar, &QPushButton::clicked, this, paso(&TfrmFichaIguala::btnModificarClick));
    connect(ui->grConceptos, &RejillaDatos::dobleClic, this, paso(&TfrmFichaIguala::btnModificarClick));
    connect(ui->btnBorrar, &QPushButton::clicked, this, paso(&TfrmFichaIguala::btnBorrarClick));
    connect(ui->btnImportar, &QPushButton::clicked, this, paso(&TfrmFichaIguala::btnImportarClick));
    connect(ui->btnEmitirFactura, &QPushButton::clicked, this, paso(&TfrmFichaIguala::EmitirFactura));
    connect(ui->btnEliminaFactura, &QPushButton::clicked, this, paso(&TfrmFichaIguala::EliminaFactura));
    connect(acCobrar(), &QAction::triggered, this, paso(&TfrmFichaIguala::Cobrar));
    connect(acAnularCobro(), &QAction::triggered, this, paso(&TfrmFichaIguala::AnularCobro));
    connect(ui->btnImprimeFactura, &QPushButton::clicked, this, paso(&TfrmFichaIguala::ImprimeFactura));
    connect(ui->cbTipo, &QComboBox::activated, this, paso(&TfrmFichaIguala::cbTipoClick));
    // Typing a description ticks "Facturar" for the new entry.
    connect(ui->edDescripcion, &QLineEdit::textEdited, this, [this] { ui->chkFacturar->setChecked(true); });
    connect(ui->grListado, &RejillaDatos::dobleClic, this, [this] { ui->pcFichas->setCurrentWidget(ui->tsDatos); });
    connect(ui->cbCuentaIva, &ComboBusqueda::claveEditada, this, [this] { ejecutarConAviso([this] { cuentaElegida(true); }); });
    connect(ui->cbCuentaIrpf, &ComboBusqueda::claveEditada, this, [this] { ejecutarConAviso([this] { cuentaElegida(false); }); });
    // The rates follow the record and its accounts.
    connect(qryDatos, &Consulta::desplazada, this, [this] { ejecutarConAviso([this] { actualizarTasas(); }); });
    connect(qryDatos, &Consulta::reiniciada, this, [this] { ejecutarConAviso([this] { actualizarTasas(); }); });
    // An empty field name is treated like a change to a rate account, so the rates are refreshed.
    connect(qryDatos, &Consulta::datosCambiados, this, [this](const QString& campo) {
        if (campo.isEmpty() || campo == QLatin1String("CUENTA_IVA") || campo == QLatin1String("CUENTA_IRPF"))
            ejecutarConAviso([this] { actualizarTasas(); });
    });
    // Command states follow moves, reloads and state changes of the record, its entries and its
    // invoices, and tab changes. The months query is not watched.
    for (Consulta* q : {qryDatos, qryConceptos, qryFacturas}) {
        connect(q, &Consulta::desplazada, this, &TfrmFichaIguala::actualizarComandos);
        connect(q, &Consulta::reiniciada, this, &TfrmFichaIguala::actualizarComandos);
        connect(q, &Consulta::estadoCambiado, this, &TfrmFichaIguala::actualizarComandos);
    }
    connect(ui->pcFichas, &QTabWidget::currentChanged, this, &TfrmFichaIguala::actualizarComandos);
}

// The master opens before its detail queries so they can take its code. This runs once, from
// mostrarFicha; when it fails there, the window is deleted.
void TfrmFichaIguala::abrir()
{
    qryDatos->abrir();
    qryConceptos->abrir();
    if (qryMeses) qryMeses->abrir();
    qryFacturas->abrir();
    ui->edFechaConcepto->setFecha(QDate::currentDate());
    actualizarTasas();
    actualizarComandos();
}

// ================================================================ state

int TfrmFichaIguala::codigoActual() const
{
    // 0 means no saved record. Entries and invoices need a saved code, so an empty list, an insert
    // in progress or an inserted row not yet applied all give 0.
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->filaActual() < 0) return 0;
    if (qryDatos->estado() == Consulta::Estado::Insertando) return 0;
    if (qryDatos->cambioDeFila(qryDatos->filaActual()) == Consulta::Cambio::Insertada) return 0;
    return qryDatos->valor(QStringLiteral("CODIGO")).toInt();
}

int TfrmFichaIguala::codigoFactura() const
{
    if (!qryFacturas->activa() || qryFacturas->vacia() || qryFacturas->filaActual() < 0) return 0;
    return qryFacturas->valor(QStringLiteral("CODRECAUDACION")).toInt();
}

void TfrmFichaIguala::botonesEdicion(bool edicion)
{
    // The base class updates its own buttons first.
    TfrmHijoMIguala::botonesEdicion(edicion);
    // While the record is edited the other pages cannot be chosen.
    for (int i = 0; i < ui->pcFichas->count(); ++i)
        if (ui->pcFichas->widget(i) != ui->tsDatos) ui->pcFichas->setTabEnabled(i, !edicion);
    // "Emitir Factura" shows exactly while "Facturar" is enabled.
    if (!esIguala()) ui->btnEmitirFactura->setVisible(boton(QStringLiteral("btnFactura"))->isEnabled());
    actualizarComandos();
}

void TfrmFichaIguala::actualizarComandos()
{
    // Nothing is done while the form is not set.
    if (!ui) return;
    // Entry and invoice commands need a saved record not in edit. Modify and delete also need a
    // current entry. Invoice commands also need a selected invoice and the matching registered
    // service.
    const bool hay = codigoActual() != 0 && !qryDatos->editando();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->gbConceptos, ui->grConceptos}) w->setEnabled(hay);
    ui->btnImportar->setEnabled(hay && esIguala());
    const bool concepto = hay && qryConceptos->activa() && !qryConceptos->vacia() && qryConceptos->filaActual() >= 0;
    ui->btnModificar->setEnabled(concepto);
    ui->btnBorrar->setEnabled(concepto);
    const ServiciosFacturas& s = serviciosFacturas();
    const bool factura = hay && codigoFactura() != 0;
    ui->btnEliminaFactura->setEnabled(factura && bool(s.EliminarFactura));
    // The collection button itself needs only one of its two services; its actions check the
    // selection.
    ui->btnCobro->setEnabled(bool(s.Cobrar) || bool(s.AnularCobro));
    acCobrar()->setEnabled(factura && bool(s.Cobrar));
    acAnularCobro()->setEnabled(factura && bool(s.AnularCobro));
    ui->btnImprimeFactura->setEnabled(factura && bool(s.ImprimeFactura));
}

void TfrmFichaIguala::actualizarTasas()
{
    // With no current row, both accounts read as blank, so the boxes show "0" and no description.
    const bool fila = qryDatos->activa() && !qryDatos->vacia() && qryDatos->filaActual() >= 0;
    const auto iva = tasaCuenta(fila ? qryDatos->valor(QStringLiteral("CUENTA_IVA")).toString() : QString(), true);
    const auto irpf = tasaCuenta(fila ? qryDatos->valor(QStringLiteral("CUENTA_IRPF")).toString() : QString(), false);
    ui->edPorcentajeIva->setText(iva.first);
    ui->lblDescripcionIva->setText(iva.second);
    ui->edPorcentajeIrpf->setText(irpf.first);
    ui->lblDescripcionIrpf->setText(irpf.second);
}

void TfrmFichaIguala::cuentaElegida(bool iva)
{
    // While the record is edited, the chosen account's rate is written to the record's rate field.
    // A blank account sets it to null. VAT is stored as an integer and IRPF as Currency; for
    // example, a 477 account at 21 % sets PORCENTAJEIVA to 21. Outside edit only the boxes change.
    if (qryDatos->editando()) {
        const QString cuenta = qryDatos->valor(iva ? QStringLiteral("CUENTA_IVA") : QStringLiteral("CUENTA_IRPF")).toString();
        Campo tasa = qryDatos->campo(iva ? QStringLiteral("PORCENTAJEIVA") : QStringLiteral("PORCENTAJEIRPF"));
        if (Recortar(cuenta).isEmpty()) tasa.setNulo();
        else if (iva) tasa.setEntero(tasaCuenta(cuenta, true).first.toInt());
        else tasa.setMoneda(Currency::deTexto(tasaCuenta(cuenta, false).first));
    }
    actualizarTasas();
}

// ================================================================ new, save, delete

void TfrmFichaIguala::bInsertClick()
{
    // The data page is shown before the base insert runs, so the first box can take the focus.
    // That box is the start date for retainers and the concept for plain records.
    ui->pcFichas->setCurrentWidget(ui->tsDatos);
    TfrmHijoMIguala::bInsertClick();
    QLineEdit* foco = esIguala() ? static_cast<QLineEdit*>(ui->edFechaInicio) : ui->edConcepto;
    foco->setFocus();
    foco->selectAll();
}

void TfrmFichaIguala::qryDatosNewRecord()
{
    // The year and proposed number are kept in m_anoPropuesto and m_numeroPropuesto, so grabar can
    // tell the window's own proposal from a number the user typed.
    TfrmHijoMIguala::qryDatosNewRecord(); // CODIGO
    const QDate hoy = QDate::currentDate();
    const int ano = hoy.year();
    const int numero = igualas::NumeroPropuesto(*dm, m_ficha, ano);
    m_anoPropuesto = ano;
    m_numeroPropuesto = numero;
    qryDatos->campo(QStringLiteral("ANO")).setEntero(ano);
    qryDatos->campo(QStringLiteral("NUMERO")).setEntero(numero);
    // Defaults are series 1, today's dates and, for retainers, an end date 30 days later with
    // period 1.
    qryDatos->campo(QStringLiteral("CODSERIE")).setEntero(1);
    qryDatos->campo(QStringLiteral("FECHAALTA")).setFecha(hoy);
    if (esIguala()) {
        qryDatos->campo(QStringLiteral("FECHAINICIO")).setFecha(hoy);
        qryDatos->campo(QStringLiteral("FECHAFIN")).setFecha(hoy.addDays(30));
        qryDatos->campo(QStringLiteral("PERIODO")).setEntero(1);
    }
    qryDatos->campo(QStringLiteral("CODUSUARIO")).setEntero(personal.CodUsuario);
    // The office's default rates and fees account come from the row primeraFila returns from
    // IVA_IRPF.
    const QVariantMap tasas = dm->primeraFila(QStringLiteral("select iva, irpf, cuenta_honorario from IVA_IRPF"));
    const int iva = tasas.value(QStringLiteral("IVA")).toInt();
    const double irpf = tasas.value(QStringLiteral("IRPF")).toDouble();
    qryDatos->campo(QStringLiteral("PORCENTAJEIVA")).setEntero(iva);
    qryDatos->campo(QStringLiteral("PORCENTAJEIRPF")).setFlotante(irpf);
    // The accounts that carry the office's rates (none when no account carries them).
    const QString cuentaIva = iva >= 1 ? cuentaConTasa(true, iva) : QString();
    const QString cuentaIrpf = irpf > 0 ? cuentaConTasa(false, irpf) : QString();
    if (!cuentaIva.isEmpty()) qryDatos->campo(QStringLiteral("CUENTA_IVA")).setTexto(cuentaIva);
    if (!cuentaIrpf.isEmpty()) qryDatos->campo(QStringLiteral("CUENTA_IRPF")).setTexto(cuentaIrpf);
    const QString honorarios = Recortar(tasas.value(QStringLiteral("CUENTA_HONORARIO")).toString());
    if (!honorarios.isEmpty()) qryDatos->campo(QStringLiteral("CUENTA_HONORARIOS")).setTexto(honorarios);
}

void TfrmFichaIguala::qryDatosAfterPost()
{
    // Outside a save's unit the base behaviour applies. Inside it, pending changes are written
    // with Conservar, so a failure leaves them for grabar to restore.
    if (!m_enUnidad) {
        TfrmHijoMIguala::qryDatosAfterPost();
        return;
    }
    // Inside the save's unit of work: written here, durable when the unit ends.
    if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
    botonesEdicion(false);
}

void TfrmFichaIguala::qryDatosBeforeDelete()
{
    if (!m_enUnidad) {
        TfrmHijoMIguala::qryDatosBeforeDelete();
        return;
    }
    // Inside a unit, changes still pending outside edit are written before the deletion, in the
    // same unit.
    if (!qryDatos->editando() && qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
}

void TfrmFichaIguala::focoEn(igualas::Caja caja)
{
    // The boxes live on the data page, which is shown first.
    ui->pcFichas->setCurrentWidget(ui->tsDatos);
    switch (caja) {
    case igualas::Caja::Cliente: ui->cbCliente->setFocus(); break;
    case igualas::Caja::Numero: ui->edNumero->setFocus(); break;
    case igualas::Caja::Ano: ui->edAno->setFocus(); break;
    case igualas::Caja::FechaFin: ui->edFechaFin->setFocus(); break;
    case igualas::Caja::Periodo: ui->spPeriodo->setFocus(); break;
    }
}

void TfrmFichaIguala::bPostClick()
{
    // Only an open record in edit is saved.
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    if (grabar()) {
        // Refreshing reads the joined client name and the months GeneraMeses wrote. The notice of
        // a changed number is shown only after these refreshes and is cleared before it is shown.
        RefrescarQuery(qryDatos); // the client's name of the list
        if (qryMeses && qryMeses->activa()) RefrescarQuery(qryMeses);
        actualizarTasas();
        if (!m_aviso.isEmpty()) {
            const QString aviso = m_aviso;
            m_aviso.clear();
            MostrarMensaje(aviso, mtInformacion, mbOk);
        }
    }
}

bool TfrmFichaIguala::grabar()
{
    igualas::DatosFicha d;
    // A client counts only when both the field is non-null and the combo shows non-blank text.
    d.hayCliente = !qryDatos->campo(QStringLiteral("CODCLIENTE")).esNulo() && !ui->cbCliente->textoMostrado().trimmed().isEmpty();
    d.numero = ui->edNumero->text();
    d.ano = ui->edAno->text();
    d.esIguala = esIguala();
    if (d.esIguala) {
        d.inicio = ui->edFechaInicio->fecha();
        d.fin = ui->edFechaFin->fecha();
        d.periodo = qryDatos->campo(QStringLiteral("PERIODO")).texto();
    }
    if (const auto aviso = igualas::ComprobarFicha(d)) {
        MostrarMensaje(aviso->texto, mtInformacion, mbOk);
        focoEn(aviso->caja);
        return false;
    }
    if (MostrarMensaje(textosRegistro::preguntaGrabar(), politica().tipoPreguntaGrabar, mbSi | mbNo) != mrSi) return false;

    // What the record takes from its boxes and its client.
    Campo honorarios = qryDatos->campo(QStringLiteral("CUENTA_HONORARIOS"));
    // A fees account of "-" is stored as empty.
    if (Recortar(honorarios.texto()) == QLatin1String("-")) honorarios.setTexto(QString());
    // Each date field the table has and that is not null is written back through setFecha. Plain
    // records may lack FECHAINICIO and FECHAFIN, which tieneCampo skips.
    for (const char* c : {"FECHAALTA", "FECHAINICIO", "FECHAFIN"}) {
        if (!qryDatos->tieneCampo(QString::fromLatin1(c))) continue;
        Campo f = qryDatos->campo(QString::fromLatin1(c));
        if (!f.esNulo()) f.setFecha(f.fecha());
    }
    // Both client accounts come from the selected client's list row, and the two rates from their
    // boxes.
    qryDatos->campo(QStringLiteral("CUENTA_CLIENTE")).setValor(ui->cbCliente->valorLista(QStringLiteral("CUENTACONTABLE")));
    qryDatos->campo(QStringLiteral("CUENTA_PROVISION")).setValor(ui->cbCliente->valorLista(QStringLiteral("CUENTACONTABLE2")));
    qryDatos->campo(QStringLiteral("PORCENTAJEIVA")).setEntero(ui->edPorcentajeIva->text().toInt());
    qryDatos->campo(QStringLiteral("PORCENTAJEIRPF")).setMoneda(Currency::deTexto(ui->edPorcentajeIrpf->text()));

    // The proposal is saved before the loop so each failed attempt can restore it.
    const bool nueva = qryDatos->estado() == Consulta::Estado::Insertando;
    const int anoPropuesto = m_anoPropuesto;
    const int numeroPropuesto = m_numeroPropuesto;
    for (int intento = 1;; ++intento) {
        // Each attempt keeps the typed row, so a failure can put it back in edit exactly as typed.
        const QVariantList tecleado = ValoresFila(qryDatos);
        const int codigo = qryDatos->valor(QStringLiteral("CODIGO")).toInt();
        const int ano = qryDatos->valor(QStringLiteral("ANO")).toInt();
        const int numero = qryDatos->valor(QStringLiteral("NUMERO")).toInt();
        // The numbering is checked only for a new record or a changed number or year. For example,
        // editing only the notes skips it, while changing the number from 12 to 15 checks 15.
        const bool cambiaNumero = nueva || qryDatos->campo(QStringLiteral("NUMERO")).valorOriginal().toInt() != numero
                                  || qryDatos->campo(QStringLiteral("ANO")).valorOriginal().toInt() != ano;
        m_aviso.clear();
        // While this flag is set, the after-post and before-delete steps write inside this unit
        // instead of taking their own.
        m_enUnidad = true;
        try {
            bool repetido = false;
            {
                UnidadTrabajo uow;
                if (cambiaNumero) {
                    // The table's numbering is held to the end of this unit: no other workstation
                    // takes a number of it meanwhile.
                    const int siguiente = igualas::NumeroSiguiente(*dm, m_ficha, ano);
                    if (igualas::NumeroOcupado(*dm, m_ficha, ano, numero, codigo)) {
                        // Only a new record still carrying the window's proposal gets the next
                        // free number. For example, if the proposed 7 was taken elsewhere and
                        // NumeroSiguiente gives 8, NUMERO becomes 8 and m_aviso explains why.
                        if (nueva && ano == anoPropuesto && numero == numeroPropuesto) {
                            // The number the window gave was taken meanwhile: the next free one.
                            qryDatos->campo(QStringLiteral("NUMERO")).setEntero(siguiente);
                            m_aviso = igualas::TextoNumeroCambiado(m_ficha, numero, siguiente, ano);
                        } else {
                            repetido = true; // a number the user typed is never changed
                        }
                    }
                }
                if (!repetido) {
                    qryDatos->grabar(); // the after-post step writes it in this unit
                    if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
                    // Retainers regenerate their months from the start date, end date and period
                    // in the same unit, so the record and its months are confirmed together.
                    if (esIguala())
                        igualas::GeneraMeses(*dm, codigo, qryDatos->campo(QStringLiteral("FECHAINICIO")).fecha(),
                                             qryDatos->campo(QStringLiteral("FECHAFIN")).fecha(),
                                             qryDatos->valor(QStringLiteral("PERIODO")).toInt());
                    // The unit is confirmed only when nothing refused the number.
                    uow.confirmar();
                }
            }
            m_enUnidad = false;
            // With a repeated number nothing was confirmed. The record stays in edit and the
            // number box takes the focus.
            if (repetido) {
                MostrarMensaje(igualas::TextoNumeroRepetido(m_ficha, numero, ano), mtInformacion, mbOk);
                ui->edNumero->setFocus();
                return false;
            }
            return true;
        } catch (const fb::ErrorBD& e) {
            m_enUnidad = false;
            // Nothing of it stays; the row goes back to what was typed, in edit.
            VolverAEditar(qryDatos, nueva, tecleado);
            // The saved proposal is restored, so the next attempt still recognises the window's
            // own number.
            m_anoPropuesto = anoPropuesto;
            m_numeroPropuesto = numeroPropuesto;
            // A lock or, for a new record, a duplicate key is retried after 20 ms until the 50th
            // attempt. Any other error, or the last attempt, is shown and stops the save.
            if ((facturacion::EsBloqueo(e) || (nueva && e.esDuplicado())) && intento < kIntentos) {
                QThread::msleep(20);
                continue;
            }
            mostrarError(e);
            return false;
        } catch (...) {
            m_enUnidad = false;
            VolverAEditar(qryDatos, nueva, tecleado);
            m_anoPropuesto = anoPropuesto;
            m_numeroPropuesto = numeroPropuesto;
            throw;
        }
    }
}

void TfrmFichaIguala::bDeleteClick()
{
    const int codigo = codigoActual();
    // A record with no saved code, or one in edit, is not deleted.
    if (codigo == 0 || qryDatos->editando()) return;
    // A record with invoices is refused before the question, with the text for its kind.
    if (igualas::FacturasGeneradas(*dm, codigo) > 0) {
        MostrarMensaje(esIguala() ? igualas::kIgualaConFacturas : igualas::kRegistroConFacturas, mtInformacion, mbOk);
        return;
    }
    if (MostrarMensaje(textosRegistro::preguntaBorrar(), politica().tipoPreguntaBorrar, mbSi | mbNo) != mrSi) return;
    m_enUnidad = true;
    // The deletion is applied with DescartarTodo and confirmed in one unit.
    try {
        // The database takes the months and the entries with the record, in this unit.
        UnidadTrabajo uow;
        qryDatos->borrar();
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        m_enUnidad = false;
        // A database exception cancels the pending deletion, finds the record again by its code
        // and shows the database's text.
        if (e.esExcepcion()) {
            // An invoice issued meanwhile at another workstation keeps it: the database says so.
            qryDatos->cancelarActualizaciones();
            qryDatos->localizar(QStringLiteral("CODIGO"), codigo);
            MostrarMensaje(facturacion::TextoError(e), mtInformacion, mbOk);
            return;
        }
        // Other refusals go to AvisarRechazoBorrado with the window's policy. When it does not
        // handle them, the error goes on to the caller.
        if (!AvisarRechazoBorrado(e, qryDatos, {{QStringLiteral("CODIGO"), codigo}}, politica().mensajeRechazo,
                                  politica().tipoRechazo))
            throw;
        return;
    }
    m_enUnidad = false;
}

// ================================================================ client

void TfrmFichaIguala::btnAnadeClienteClick()
{
    QString campo = QStringLiteral("CODIGO");
    bool acepta = false;
    // The search returns the chosen code in `campo`; it is used only when the user accepted.
    BuscaClientePropio(campo, QStringLiteral("N"), acepta);
    if (!acepta) return;
    // The client list is reread so a client created during the search appears. The record enters
    // edit if needed before its client is set.
    ui->cbCliente->releer();
    if (!qryDatos->editando()) qryDatos->editar();
    qryDatos->campo(QStringLiteral("CODCLIENTE")).setEntero(campo.toInt());
}

// ================================================================ entries

void TfrmFichaIguala::releerConceptos(int codigo)
{
    // A closed query is opened. A new entry's code reopens it and moves to that entry. Otherwise
    // RefrescarQuery is used. The footer sums and commands follow.
    if (!qryConceptos->activa()) {
        qryConceptos->abrir();
    } else if (codigo != 0) {
        qryConceptos->reabrir();
        qryConceptos->localizar(QStringLiteral("CODIGO"), codigo);
    } else {
        RefrescarQuery(qryConceptos);
    }
    ui->grConceptos->actualizarPie();
    actualizarComandos();
}

void TfrmFichaIguala::cbTipoClick()
{
    const QString tipo = ui->cbTipo->currentText();
    ui->edDescripcion->clear();
    ui->gbCuentas->hide();
    ui->edDescripcion->setMaxLength(1000);
    ui->edDescripcion->setFocus();
    // Types without accounts accept a description of up to 1000 characters. Types with accounts
    // are limited to 50 and get the counterpart from ContraProvision and the client's second
    // account. The label reads "Suplido" only for SUPLIDO.
    if (!conceptos::LlevaCuentas(tipo)) return;
    ui->edDescripcion->setMaxLength(50);
    ui->edContrapartida->setCuenta(conceptos::ContraProvision(*dm));
    ui->edCuentaProvision->setCuenta(ui->cbCliente->valorLista(QStringLiteral("CUENTACONTABLE2")).toString());
    ui->lblCuentaProvision->setText(tipo == QLatin1String("SUPLIDO") ? QStringLiteral("Cuenta Suplido")
                                                                     : QStringLiteral("Cuenta Provisión"));
    ui->gbCuentas->show();
}

void TfrmFichaIguala::btnAltaClick()
{
    const int codigo = codigoActual();
    // Entries can be added only to a saved record that is not in edit.
    if (codigo == 0 || qryDatos->editando()) return;
    conceptos::Concepto c;
    c.tipo = ui->cbTipo->currentIndex() < 0 ? QString() : ui->cbTipo->currentText();
    c.descripcion = ui->edDescripcion->text();
    c.fecha = ui->edFechaConcepto->fecha();
    c.importe = ui->edImporte->importe();
    c.facturar = ui->chkFacturar->isChecked();
    // Accounts are sent only when the accounts group is visible, that is, for a type that carries
    // them.
    c.conCuentas = !ui->gbCuentas->isHidden();
    c.contrapartida = ui->edContrapartida->cuenta();
    c.cuentaProvision = ui->edCuentaProvision->cuenta();
    // An outlay or provision without its accounts could never be posted with the invoice.
    if (const auto aviso = conceptos::ValidarAlta(c)) {
        MostrarMensaje(aviso->texto, mtInformacion, mbOk);
        switch (aviso->campo) {
        case conceptos::Campo::Descripcion: ui->edDescripcion->setFocus(); break;
        case conceptos::Campo::Importe: ui->edImporte->setFocus(); break;
        case conceptos::Campo::Contrapartida: ui->edContrapartida->setFocus(); break;
        case conceptos::Campo::CuentaProvision: ui->edCuentaProvision->setFocus(); break;
        }
        return;
    }
    try {
        // Retainer entries are added with kHastaElFinal and plain records with an empty value. The
        // new entry's code is located after the reread.
        const int nuevo = igualas::AltaConcepto(*dm, codigo, c, esIguala() ? conceptos::kHastaElFinal : QString());
        releerConceptos(nuevo);
    } catch (const fb::ErrorBD& e) {
        mostrarError(e);
        return;
    }
    // Only the description and amount are cleared, so the type, date and accounts stay for the
    // next entry.
    ui->edDescripcion->clear();
    ui->edImporte->setImporte(Currency());
    ui->edDescripcion->setFocus();
}

void TfrmFichaIguala::btnModificarClick()
{
    if (codigoActual() == 0 || !qryConceptos->activa() || qryConceptos->vacia() || qryConceptos->filaActual() < 0) return;
    const int codigo = qryConceptos->valor(QStringLiteral("CODIGO")).toInt();
    // The entry is edited in its own dialog, then the list is reread.
    ModificaApunte(codigo, esIguala());
    releerConceptos();
}

void TfrmFichaIguala::btnBorrarClick()
{
    if (codigoActual() == 0 || !qryConceptos->activa() || qryConceptos->vacia() || qryConceptos->filaActual() < 0) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el registro actual?"), mtAtencion, mbSi | mbNo) != mrSi) return;
    const int codigo = qryConceptos->valor(QStringLiteral("CODIGO")).toInt();
    try {
        // Borrar returns false when the entry was changed at another workstation, and the user is
        // told so.
        if (!conceptos::Borrar(*dm, codigo)) MostrarMensaje(conceptos::kCambiadoEnOtroPuesto, mtInformacion, mbOk);
    } catch (const fb::ErrorBD& e) {
        // An entry held at another workstation is named as the lock names it.
        if (ClasificarRechazoBorrado(e) == RechazoBorrado::EnUso) MostrarMensaje(e.mensaje(), mtAtencion, mbOk);
        else mostrarError(e);
    }
    // The list is reread whatever the outcome.
    releerConceptos();
}

void TfrmFichaIguala::btnImportarClick()
{
    const int codigo = codigoActual();
    if (!esIguala() || codigo == 0) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de importar las actuaciones?"), mtConfirmacion, mbSi | mbNo) != mrSi) return;
    try {
        // The activities are imported for the record's client into this retainer. The list is
        // reread even after an error.
        igualas::ImportarActuaciones(*dm, qryDatos->valor(QStringLiteral("CODCLIENTE")).toInt(), codigo);
    } catch (const fb::ErrorBD& e) {
        mostrarError(e);
    }
    releerConceptos();
}

// ================================================================ invoicing

void TfrmFichaIguala::btnFacturaClick()
{
    if (qryDatos->editando()) return;
    // A plain record issues its single invoice. Retainers run GeneraFacturasIgualas, then the
    // entries are reread.
    if (!esIguala()) {
        EmitirFactura();
        return;
    }
    GeneraFacturasIgualas();
    if (qryConceptos->activa()) releerConceptos();
}

void TfrmFichaIguala::EmitirFactura()
{
    const int codigo = codigoActual();
    if (esIguala() || codigo == 0 || qryDatos->editando()) return;
    // Every row is read, so both the emptiness test and the codes sent cover all listed entries.
    qryConceptos->leerTodo();
    if (qryConceptos->vacia()) {
        MostrarMensaje(igualas::kDebeConceptos, mtInformacion, mbOk);
        return;
    }
    // The invoice takes the record's date, which must pass the year check first.
    const QDate fecha = qryDatos->campo(QStringLiteral("FECHAALTA")).fecha();
    const QString ejercicio = facturas::ComprobarEjercicio(*dm, fecha);
    if (!ejercicio.isEmpty()) {
        MostrarMensaje(ejercicio, mtAtencion, mbOk);
        return;
    }
    const QString faltan = facturas::ImpuestosSinCuenta(*dm, qryDatos->valor(QStringLiteral("CUENTA_IVA")).toString(),
                                                        qryDatos->valor(QStringLiteral("CUENTA_IRPF")).toString());
    // As in the case-file dialog, missing tax accounts need an explicit Yes, with No as the
    // default.
    if (!faltan.isEmpty()
        && MostrarMensaje(facturas::PreguntaSinImpuestos(faltan), mtConfirmacion, mbSi | mbNo | mbNoPorDefecto) != mrSi)
        return;
    if (MostrarMensaje(igualas::kPreguntaEmitir, mtConfirmacion, mbSi | mbNo) != mrSi) return;
    QList<int> mostrados;
    for (int i = 0; i < qryConceptos->filasLeidas(); ++i) mostrados << qryConceptos->valorEn(i, QStringLiteral("CODIGO")).toInt();
    facturas::Emision emision;
    try {
        // The record is read again from the database. Only the date, user and listed entry codes
        // are set here.
        igualas::EmisionFicha e = igualas::LeerFicha(*dm, Ficha::Factura, codigo);
        e.fecha = fecha;
        e.codUsuario = personal.CodUsuario;
        e.conceptos = mostrados;
        emision = igualas::EmitirFicha(*dm, e);
    } catch (const facturas::Rechazo& r) {
        MostrarMensaje(r.texto(), mtInformacion, mbOk);
        releerConceptos();
        return;
    } catch (const fb::ErrorBD& e) {
        mostrarError(e);
        releerConceptos();
        return;
    }
    // What the new invoice changes in the windows that list invoices and postings.
    RefrescarLista(QStringLiteral("frmCaja"), QStringLiteral("qryDatos"));
    RefrescarLista(kIgualas, QStringLiteral("qryMeses"));
    RefrescarLista(kIgualas, QStringLiteral("qryFacturas"));
    RefrescarLista(QStringLiteral("frmDiario"), QStringLiteral("qryDatos"));
    qryFacturas->reabrir();
    qryFacturas->localizar(QStringLiteral("CODRECAUDACION"), emision.codRecaudacion);
    releerConceptos();

    const ServiciosFacturas& s = serviciosFacturas();
    // A recorded collection refreshes the invoice list to show its new state.
    if (s.CobrarFactura && MostrarMensaje(igualas::kPreguntaPagada, mtConfirmacion, mbSi | mbNo) == mrSi) {
        bool acepta = false;
        s.CobrarFactura(emision.codRecaudacion, acepta);
        if (acepta) RefrescarQuery(qryFacturas);
    }
    if (s.ImprimeFactura && MostrarMensaje(igualas::kPreguntaImprimir, mtConfirmacion, mbSi | mbNo) == mrSi)
        s.ImprimeFactura(emision.codRecaudacion, false);
}

// ================================================================ invoices

void TfrmFichaIguala::EliminaFactura()
{
    const auto& eliminar = serviciosFacturas().EliminarFactura;
    const int codigo = codigoFactura();
    if (!eliminar || codigo == 0) return;
    // The shared delete; the database gives the month, the one-off entries or the record's
    // entries back with it.
    if (eliminar(nombreVentana(), codigo)) {
        RefrescarQuery(qryFacturas);
        if (qryMeses) RefrescarQuery(qryMeses);
        releerConceptos();
    }
    actualizarComandos();
}

void TfrmFichaIguala::Cobrar()
{
    const auto& cobrar = serviciosFacturas().Cobrar;
    const int codigo = codigoFactura();
    // The list is refreshed only when the shared command reports a recorded collection.
    if (cobrar && codigo != 0 && cobrar(nombreVentana(), codigo)) RefrescarQuery(qryFacturas);
}

void TfrmFichaIguala::AnularCobro()
{
    const auto& anular = serviciosFacturas().AnularCobro;
    const int codigo = codigoFactura();
    // The list is refreshed only when the shared command reports that the collection was undone.
    if (anular && codigo != 0 && anular(nombreVentana(), codigo)) RefrescarQuery(qryFacturas);
}

void TfrmFichaIguala::ImprimeFactura()
{
    const auto& imprime = serviciosFacturas().ImprimeFactura;
    const int codigo = codigoFactura();
    // Prints the selected invoice as a real invoice, not a pro-forma.
    if (imprime && codigo != 0) imprime(codigo, false);
}

// ================================================================ showing

namespace {

void mostrarFicha(Ficha ficha)
{
    // Both windows need the billing permission; without it only a message is shown.
    if (!permite(personal.ocultarHacerFacturas)) {
        MostrarMensaje(igualas::kSinPrivilegios, mtInformacion, mbOk);
        return;
    }
    const QString nombre = ficha == Ficha::Iguala ? kIgualas : kFacturas;
    // An open window of the same kind is brought forward instead of opening a second one.
    if (auto* f = VentanaAbierta<TfrmFichaIguala>(nombre)) {
        MostrarHija(f);
        return;
    }
    auto* f = new TfrmFichaIguala(ficha);
    // When opening fails, ejecutarConAviso reports it and the window is deleted unshown.
    if (!ejecutarConAviso([f] { f->abrir(); })) {
        delete f;
        return;
    }
    f->mostrar();
}

} // namespace

void GestionIgualas() { mostrarFicha(Ficha::Iguala); }

void GestionFacturasSinExpediente() { mostrarFicha(Ficha::Factura); }
