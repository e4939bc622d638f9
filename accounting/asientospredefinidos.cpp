// The guided-posting windows; see asientospredefinidos.h. What each writes is in lineasguiadas.cpp.
#include "asientospredefinidos.h"
#include "ui_altafactura2.h"
#include "ui_bieninversion.h"
#include "ui_nominas.h"
#include "ui_pagofactura.h"
#include "ui_seguros.h"

#include "accounting/cuentas.h"
#include "core/dataset/editores.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"

#include <QShowEvent>

namespace {

// Five guided-posting windows built on GuidedPosting: invoices, invoice collection or payment,
// payroll, social security (payment or accrual) and capital goods. Each constructor sets up its
// form, hands its date box and buttons to prepararGuidedPosting, and gives each account box its
// picker range through PrepararCuenta. Each window gathers its boxes into a data struct in
// datos(). validaDatos and asientos both pass that struct to plain functions (ValidarX,
// AsientosX), so the checks and the written lines read the same values. The procedures at the end
// refuse to open a window when the active year is closed and otherwise run it modally.
const QString kBancoDesde = QStringLiteral("570-0000000");
// With kBancoDesde, this gives the range of every bank box below, accounts 570 through 572.
const QString kBancoHasta = QStringLiteral("572-9999999");

// A concept box gets the focus with its text selected.
void enfocarTexto(QLineEdit* e)
{
    // limpiaDatos uses this so that the next document's typing replaces the old concept rather
    // than adding to it.
    e->setFocus();
    e->selectAll();
}

} // namespace

// ---------------------------------------------------------------- sales and purchase invoices

TfrmAltaFactura2::TfrmAltaFactura2(bool venta, QWidget* parent)
    : GuidedPosting(parent), ui(std::make_unique<Ui::TfrmAltaFactura2>())
{
    // setupUi runs first, because every ui member used below exists only after it.
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaFactura2"));
    prepararGuidedPosting(ui->edFecha, ui->btnAceptar, ui->btnCerrar);
    PrepararCuenta(ui->edCuentaBanco, ui->edBanco, kBancoDesde, kBancoHasta);
    ui->cbSerie->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                             {QStringLiteral("DESCRIPCION")});
    ui->cbSerie->releer();
    // When the series list is active and holds rows, its first code becomes the key; otherwise the
    // combo is left without one.
    if (Consulta* l = ui->cbSerie->lista(); l && l->activa() && !l->vacia()) ui->cbSerie->setClave(l->valorEn(0, QStringLiteral("CODIGO")));
    // Changing the party account fills the name and NIF from that account's row.
    connect(ui->edCuentaHaber, &QLineEdit::textChanged, this, [this] { cuentaParteCambiada(); });
    // The concept box follows the income or expense account's description and is cleared when that
    // box holds no account.
    connect(ui->edCuentaDebe, &QLineEdit::textChanged, this, [this] {
        ui->edConcepto->setText(HayCuenta(ui->edCuentaDebe->cuenta()) ? DescripcionCuenta(ui->edCuentaDebe->cuenta().trimmed())
                                                                      : QString());
    });
    // Changing the VAT or IRPF account reloads the rates and recomputes from the total.
    connect(ui->edCuentaIva, &QLineEdit::textChanged, this, [this] { cuentaIvaCambiada(); });
    connect(ui->edCuentaIrpf, &QLineEdit::textChanged, this, [this] { cuentaIrpfCambiada(); });
    // The amounts can be driven from either end: a typed total is worked back to the base and
    // taxes, and a typed base is worked forward to the total.
    connect(ui->iTotal, &EditorImporte::importeEditado, this, [this] { calculaDesdeTotal(); });
    connect(ui->oBase, &EditorImporte::importeEditado, this, [this] { calculaDesdeBase(); });
    // Switching between sales and purchases resets the window through setVenta, just as the
    // constructor's mode does below.
    connect(ui->chkVenta, &QRadioButton::toggled, this, [this](bool v) { setVenta(v); });
    setVenta(venta);
}

TfrmAltaFactura2::~TfrmAltaFactura2() = default;

bool TfrmAltaFactura2::venta() const { return ui->chkVenta->isChecked(); }

void TfrmAltaFactura2::setVenta(bool venta)
{
    // Signals from chkVenta are blocked so that setChecked here cannot call setVenta again through
    // the toggled connection.
    const QSignalBlocker b(ui->chkVenta);
    ui->chkVenta->setChecked(venta);
    ui->chkCompra->setChecked(!venta);
    ui->lbCuentaHaber->setText(venta ? QStringLiteral("Cta.Cliente") : QStringLiteral("Proveedor"));
    ui->lbCuentaDebe->setText(venta ? QStringLiteral("Cta.Haber") : QStringLiteral("Cta.Debe"));
    // Sales ranges are party 430 to 459, income 700 to 799 and VAT 477; purchases use 400 to 429,
    // 600 to 699 and 472. Passing no description box only replaces the selector, so repeated
    // toggles add no connections.
    PrepararCuenta(ui->edCuentaHaber, nullptr, venta ? QStringLiteral("430-0000000") : QStringLiteral("400-0000000"),
                   venta ? QStringLiteral("459-9999999") : QStringLiteral("429-9999999"));
    PrepararCuenta(ui->edCuentaDebe, nullptr, venta ? QStringLiteral("700-0000000") : QStringLiteral("600-0000000"),
                   venta ? QStringLiteral("799-9999999") : QStringLiteral("699-9999999"));
    PrepararCuenta(ui->edCuentaIva, nullptr, venta ? QStringLiteral("477-0000000") : QStringLiteral("472-0000000"),
                   venta ? QStringLiteral("477-9999999") : QStringLiteral("472-9999999"));
    // The IRPF picker is chosen by mode and wrapped in VaciandoAntes directly, since this box has
    // no description box.
    ui->edCuentaIrpf->setSelector(VaciandoAntes(ui->edCuentaIrpf, venta ? SelectorCuentaIrpfVentas() : SelectorCuentaIrpfOtras()));
    // Everything typed goes, the date and the series stay.
    for (EditorCuenta* c : {ui->edCuentaHaber, ui->edCuentaDebe, ui->edCuentaIva, ui->edCuentaIrpf}) c->clear();
    for (QLineEdit* e : {ui->edNombre, ui->edNif, ui->edConcepto, ui->edNumero, ui->edDoc, ui->edObservaciones}) e->clear();
    // Rates and amounts are reset explicitly, whatever the clearing of the account boxes left in
    // them.
    m_porcentajes = {};
    m_importes = {};
    mostrarImportes();
}

void TfrmAltaFactura2::cuentaParteCambiada()
{
    const QString cuenta = ui->edCuentaHaber->cuenta().trimmed();
    QVariantMap f;
    // The query is skipped when the box holds no account. The empty map, like an unknown account,
    // then clears the name and NIF.
    if (HayCuenta(cuenta))
        f = dm->primeraFila(QStringLiteral("SELECT * FROM CONTA_CUENTAS WHERE CUENTA =:CUENTA"), {{QStringLiteral("CUENTA"), cuenta}});
    ui->edNombre->setText(f.value(QStringLiteral("DESCRIPCION")).toString());
    ui->edNif->setText(f.value(QStringLiteral("NIF")).toString());
}

void TfrmAltaFactura2::cuentaIvaCambiada()
{
    const QString cuenta = ui->edCuentaIva->cuenta().trimmed();
    QVariantMap f;
    if (HayCuenta(cuenta))
        f = dm->primeraFila(QStringLiteral("SELECT * FROM CONTA_CUENTAS WHERE CUENTA =:CUENTA"), {{QStringLiteral("CUENTA"), cuenta}});
    m_porcentajes.iva = Currency::deDouble(f.value(QStringLiteral("PORCENTAJEIVA")).toDouble());
    m_porcentajes.recargo = Currency::deDouble(f.value(QStringLiteral("REC_EQUI")).toDouble());
    // The typed total is kept, and the base and taxes are derived again at the new rates.
    calculaDesdeTotal();
}

void TfrmAltaFactura2::cuentaIrpfCambiada()
{
    const QString cuenta = ui->edCuentaIrpf->cuenta().trimmed();
    QVariantMap f;
    if (HayCuenta(cuenta))
        f = dm->primeraFila(QStringLiteral("SELECT * FROM CONTA_CUENTAS WHERE CUENTA =:CUENTA"), {{QStringLiteral("CUENTA"), cuenta}});
    m_porcentajes.irpf = Currency::deDouble(f.value(QStringLiteral("PORCENTAJEIRPF")).toDouble());
    // The IRPF type code from the account row is shown trimmed in edDebida.
    ui->edDebida->setText(f.value(QStringLiteral("TIPOIRPF")).toString().trimmed());
    calculaDesdeTotal();
}

void TfrmAltaFactura2::calculaDesdeTotal()
{
    // The :: prefix reaches the free function of the same name, which this member otherwise hides.
    m_importes = ::calculaDesdeTotal(ui->iTotal->importe(), m_porcentajes);
    mostrarImportes();
}

void TfrmAltaFactura2::calculaDesdeBase()
{
    m_importes = ::calculaDesdeBase(ui->oBase->importe(), m_porcentajes);
    mostrarImportes();
}

void TfrmAltaFactura2::mostrarImportes()
{
    ui->edIva->setText(formatearImporte(m_porcentajes.iva, false, 2));
    ui->edRec->setText(formatearImporte(m_porcentajes.recargo, false, 2));
    ui->edIrpf->setText(formatearImporte(m_porcentajes.irpf, false, 2));
    ui->edImpuesto->setImporte(m_importes.iva);
    ui->edRecargo->setImporte(m_importes.recargo);
    ui->oIva->setImporte(m_importes.iva);
    ui->oIrpf->setImporte(m_importes.irpf);
    ui->oTotal->setImporte(m_importes.total);
    // The box being typed in keeps its text.
    if (!ui->oBase->hasFocus()) ui->oBase->setImporte(m_importes.base);
    if (!ui->iTotal->hasFocus()) ui->iTotal->setImporte(m_importes.total);
}

DatosFactura TfrmAltaFactura2::datos() const
{
    DatosFactura f;
    f.compra = !venta();
    f.numero = ui->edNumero->text().trimmed();
    f.serie = ui->cbSerie->clave().toInt();
    // Account codes are passed as the boxes hold them, untrimmed.
    f.cuentaParte = ui->edCuentaHaber->cuenta();
    f.nombre = ui->edNombre->text();
    f.nif = ui->edNif->text();
    f.cuentaGastoIngreso = ui->edCuentaDebe->cuenta();
    f.cuentaIva = ui->edCuentaIva->cuenta();
    f.cuentaIrpf = ui->edCuentaIrpf->cuenta();
    f.documento = ui->edDoc->text();
    f.observaciones = ui->edObservaciones->text();
    // Rates and amounts come from the last recalculation, not from the text of the display boxes.
    f.porcentajes = m_porcentajes;
    f.importes = m_importes;
    return f;
}

std::optional<GuidedPosting::Fallo> TfrmAltaFactura2::validaDatos()
{
    // r->campo names a child widget. findChild returns null when none has that name, and the focus
    // is then left alone.
    if (const auto r = ValidarFactura(datos())) return Fallo{r->mensaje, findChild<QWidget*>(r->campo), r->tipo};
    return std::nullopt;
}

// The bank account is passed beside the invoice data, since DatosFactura holds no bank.
QList<LineasAsiento> TfrmAltaFactura2::asientos() const { return AsientosFactura(datos(), ui->edCuentaBanco->cuenta()); }

QString TfrmAltaFactura2::mensajeGrabado() const { return QStringLiteral("Factura grabada correctamente"); }

void TfrmAltaFactura2::limpiaDatos()
{
    // The date, the mode and the series stay for the next invoice.
    for (QLineEdit* e : {ui->edNumero, ui->edDoc, ui->edObservaciones, ui->edNombre, ui->edNif, ui->edConcepto}) e->clear();
    for (EditorCuenta* c : {ui->edCuentaHaber, ui->edCuentaDebe, ui->edCuentaBanco, ui->edCuentaIva, ui->edCuentaIrpf}) c->clear();
    // With the total and m_importes zeroed, mostrarImportes below writes zero into every computed
    // box.
    ui->iTotal->setImporte(Currency());
    m_importes = {};
    mostrarImportes();
    enfocarFecha();
}

void TfrmAltaFactura2::showEvent(QShowEvent* e)
{
    // The base's showEvent runs first; the date box then gets the focus each time the window is
    // shown.
    GuidedPosting::showEvent(e);
    enfocarFecha();
}

// ---------------------------------------------------------------- collection and payment

TfrmPagoFactura::TfrmPagoFactura(bool venta, QWidget* parent) : GuidedPosting(parent), ui(std::make_unique<Ui::TfrmPagoFactura>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmPagoFactura"));
    prepararGuidedPosting(ui->edFecha, ui->btnAceptar, ui->btnCerrar);
    PrepararCuenta(ui->edCuentaBanco, ui->edBanco, kBancoDesde, kBancoHasta);
    ui->cbSerie->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                             {QStringLiteral("DESCRIPCION")});
    ui->cbSerie->releer();
    if (Consulta* l = ui->cbSerie->lista(); l && l->activa() && !l->vacia()) ui->cbSerie->setClave(l->valorEn(0, QStringLiteral("CODIGO")));
    // Toggling resets the party, name and amount through setVenta, while the bank, document and
    // series stay.
    connect(ui->chkVenta, &QRadioButton::toggled, this, [this](bool v) { setVenta(v); });
    setVenta(venta);
}

TfrmPagoFactura::~TfrmPagoFactura() = default;

bool TfrmPagoFactura::venta() const { return ui->chkVenta->isChecked(); }

void TfrmPagoFactura::setVenta(bool venta)
{
    const QSignalBlocker b(ui->chkVenta);
    ui->chkVenta->setChecked(venta);
    ui->chkCompra->setChecked(!venta);
    // The title is set by mode: collection of a sales invoice or payment of a purchase invoice.
    setWindowTitle(venta ? QStringLiteral("Cobro factura de ventas") : QStringLiteral("Pago factura de compras"));
    ui->lbCuentaHaber->setText(venta ? QStringLiteral("Cta.Cliente") : QStringLiteral("Proveedor"));
    // The party box keeps one description handler: the range changes with the mode.
    ui->edCuentaHaber->disconnect(this);
    PrepararCuenta(ui->edCuentaHaber, nullptr, venta ? QStringLiteral("430-0000000") : QStringLiteral("400-0000000"),
                   venta ? QStringLiteral("459-9999999") : QStringLiteral("429-9999999"));
    connect(ui->edCuentaHaber, &QLineEdit::textChanged, this, [this] {
        ui->edNombre->setText(HayCuenta(ui->edCuentaHaber->cuenta()) ? DescripcionCuenta(ui->edCuentaHaber->cuenta().trimmed())
                                                                     : QString());
    });
    ui->edCuentaHaber->clear();
    ui->edNombre->clear();
    ui->iTotal->setImporte(Currency());
}

DatosCobroPago TfrmPagoFactura::datos() const
{
    // The values are brace-initialized in the order of DatosCobroPago's members.
    return {venta(), ui->edCuentaHaber->cuenta(), ui->edCuentaBanco->cuenta(), ui->iTotal->importe(), ui->edDoc->text()};
}

std::optional<GuidedPosting::Fallo> TfrmPagoFactura::validaDatos()
{
    if (const auto r = ValidarCobroPago(datos())) return Fallo{r->mensaje, findChild<QWidget*>(r->campo), r->tipo};
    return std::nullopt;
}

QList<LineasAsiento> TfrmPagoFactura::asientos() const { return AsientosCobroPago(datos()); }

QString TfrmPagoFactura::mensajeGrabado() const { return QStringLiteral("Asiento grabado correctamente"); }

// The date, mode and series stay for the next collection or payment.
void TfrmPagoFactura::limpiaDatos()
{
    ui->edNumero->clear();
    ui->edDoc->clear();
    ui->edObservaciones->clear();
    ui->edCuentaHaber->clear();
    ui->edNombre->clear();
    ui->edCuentaBanco->clear();
    ui->iTotal->setImporte(Currency());
    enfocarFecha();
}

void TfrmPagoFactura::showEvent(QShowEvent* e)
{
    GuidedPosting::showEvent(e);
    enfocarFecha();
}

// ---------------------------------------------------------------- payroll

TfrmNominas::TfrmNominas(QWidget* parent) : GuidedPosting(parent), ui(std::make_unique<Ui::TfrmNominas>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmNominas"));
    prepararGuidedPosting(ui->edFecha, ui->btnAceptar, ui->btnCerrar);
    // The ranges are gross pay 640, social security 476, IRPF 475, net pay 465 and bank 570 to
    // 572.
    PrepararCuenta(ui->edCuentaDevengado, ui->edDevengado, QStringLiteral("640-0000000"), QStringLiteral("640-9999999"));
    PrepararCuenta(ui->edCuentaSegSocial, ui->edSegSocial, QStringLiteral("476-0000000"), QStringLiteral("476-9999999"));
    PrepararCuenta(ui->edCuentaIRPF, ui->edIRPF, QStringLiteral("475-0000000"), QStringLiteral("475-9999999"));
    PrepararCuenta(ui->edCuentaLiquido, ui->edLiquido, QStringLiteral("465-0000000"), QStringLiteral("465-9999999"));
    PrepararCuenta(ui->edCuentaBanco, ui->edBanco, kBancoDesde, kBancoHasta);
    // The percentage box starts at zero, before any withholding is keyed.
    ui->edPorcentaje->setText(formatearImporte(Currency(), false, 2));
    // The withholding keyed gives its percentage of the gross; a new gross starts it again.
    connect(ui->imIRPF, &EditorImporte::importeEditado, this, [this](Currency irpf) {
        ui->edPorcentaje->setText(formatearImporte(PorcentajeIrpfNomina(irpf, ui->imDevengado->importe()), false, 2));
    });
    // A new gross clears the withholding and its percentage, so no percentage of an old gross is
    // left on screen.
    connect(ui->imDevengado, &EditorImporte::importeEditado, this, [this] {
        ui->imIRPF->setImporte(Currency());
        ui->edPorcentaje->setText(formatearImporte(Currency(), false, 2));
    });
}

TfrmNominas::~TfrmNominas() = default;

DatosNomina TfrmNominas::datos() const
{
    DatosNomina d;
    d.concepto = ui->edComentario->text();
    d.cuentaDevengado = ui->edCuentaDevengado->cuenta();
    d.descripcionDevengado = ui->edDevengado->text();
    d.devengado = ui->imDevengado->importe();
    d.cuentaSegSocial = ui->edCuentaSegSocial->cuenta();
    d.segSocial = ui->imSegSocial->importe();
    d.cuentaIrpf = ui->edCuentaIRPF->cuenta();
    d.irpf = ui->imIRPF->importe();
    d.cuentaLiquido = ui->edCuentaLiquido->cuenta();
    d.liquido = ui->imLiquido->importe();
    d.cuentaBanco = ui->edCuentaBanco->cuenta();
    return d;
}

std::optional<GuidedPosting::Fallo> TfrmNominas::validaDatos()
{
    if (const auto r = ValidarNomina(datos())) return Fallo{r->mensaje, findChild<QWidget*>(r->campo), r->tipo};
    return std::nullopt;
}

QList<LineasAsiento> TfrmNominas::asientos() const { return AsientosNomina(datos()); }

QString TfrmNominas::mensajeGrabado() const { return QStringLiteral("Nómina grabada correctamente"); }

void TfrmNominas::limpiaDatos()
{
    // The other accounts stay for the next employee.
    ui->imDevengado->setImporte(Currency());
    // Emitting importeEditado runs the gross handler above, which also zeroes the IRPF and its
    // percentage just as a user edit would.
    emit ui->imDevengado->importeEditado(Currency());
    ui->imSegSocial->setImporte(Currency());
    ui->imLiquido->setImporte(Currency());
    ui->edCuentaLiquido->clear();
    // The concept box gets the focus with its text selected, ready for the next employee.
    enfocarTexto(ui->edComentario);
}

void TfrmNominas::showEvent(QShowEvent* e)
{
    GuidedPosting::showEvent(e);
    // This window starts at the concept box, not the date.
    ui->edComentario->setFocus();
}

// ---------------------------------------------------------------- social security

TfrmSeguros::TfrmSeguros(QWidget* parent) : TfrmSeguros(false, parent) {}

TfrmSeguros::TfrmSeguros(bool devengo, QWidget* parent)
    : GuidedPosting(parent), ui(std::make_unique<Ui::TfrmSeguros>()), m_devengo(devengo)
{
    ui->setupUi(this);
    prepararGuidedPosting(ui->edFecha, ui->btnAceptar, ui->btnCerrar);
    // For an accrual, company social security expense (642) goes against the social security
    // creditor (476), using the bank box for the creditor.
    if (devengo) {
        setObjectName(QStringLiteral("frmdevengoseguros"));
        setWindowTitle(QStringLiteral("Contabilizar devengo seguros sociales"));
        ui->lbCuentaSocial->setText(QStringLiteral("Seg.Social a cargo de la empresa"));
        ui->lbCuentaBanco->setText(QStringLiteral("Seguriad social - acreedores"));
        PrepararCuenta(ui->edCuentaSocial, ui->edSocial, QStringLiteral("642-0000000"), QStringLiteral("642-9999999"));
        PrepararCuenta(ui->edCuentaBanco, ui->edBanco, QStringLiteral("476-0000000"), QStringLiteral("476-9999999"));
    } else {
        setObjectName(QStringLiteral("frmSeguros"));
        PrepararCuenta(ui->edCuentaSocial, ui->edSocial, QStringLiteral("476-0000000"), QStringLiteral("476-9999999"));
        // Social security is paid from the bank as well as from the cash: every bank box offers
        // 570 to 572.
        PrepararCuenta(ui->edCuentaBanco, ui->edBanco, kBancoDesde, kBancoHasta);
    }
}

TfrmSeguros::~TfrmSeguros() = default;

DatosSeguros TfrmSeguros::datos() const
{
    // The values are brace-initialized in the order of DatosSeguros's members, the mode first.
    return {m_devengo, ui->edComentario->text(), ui->edDoc->text(), ui->edCuentaSocial->cuenta(), ui->edCuentaBanco->cuenta(),
            ui->edImporte->importe()};
}

std::optional<GuidedPosting::Fallo> TfrmSeguros::validaDatos()
{
    if (const auto r = ValidarSeguros(datos())) return Fallo{r->mensaje, findChild<QWidget*>(r->campo), r->tipo};
    return std::nullopt;
}

QList<LineasAsiento> TfrmSeguros::asientos() const { return AsientosSeguros(datos()); }

QString TfrmSeguros::mensajeGrabado() const
{
    return m_devengo ? QStringLiteral("Devengo Seguro Social grabado correctamente") : QStringLiteral("Seguro Social grabado correctamente");
}

void TfrmSeguros::limpiaDatos()
{
    // The concept, the bank account and the date stay for the next payment.
    ui->edDoc->clear();
    ui->edCuentaSocial->clear();
    ui->edImporte->setImporte(Currency());
    enfocarTexto(ui->edComentario);
}

void TfrmSeguros::showEvent(QShowEvent* e)
{
    GuidedPosting::showEvent(e);
    ui->edComentario->setFocus();
}

// This subclass only fixes the mode to accrual, which gives it its own object name, title, labels
// and ranges.
Tfrmdevengoseguros::Tfrmdevengoseguros(QWidget* parent) : TfrmSeguros(true, parent) {}

// ---------------------------------------------------------------- capital goods

TfrmBienInversion::TfrmBienInversion(QWidget* parent) : GuidedPosting(parent), ui(std::make_unique<Ui::TfrmBienInversion>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmBienInversion"));
    prepararGuidedPosting(ui->edFecha, ui->btnAceptar, ui->btnCerrar);
    // The ranges are asset 200 to 229, supplier 400 to 429, bank 570 to 572 and input VAT 472.
    PrepararCuenta(ui->edCuentaBien, ui->edBien, QStringLiteral("200-0000000"), QStringLiteral("229-9999999"));
    PrepararCuenta(ui->edCuentaProveedor, ui->edProveedor, QStringLiteral("400-0000000"), QStringLiteral("429-9999999"));
    PrepararCuenta(ui->edCuentaBanco, ui->edBanco, kBancoDesde, kBancoHasta);
    PrepararCuenta(ui->edCuentaIva, ui->edIvaDescripcion, QStringLiteral("472-0000000"), QStringLiteral("472-9999999"));
}

TfrmBienInversion::~TfrmBienInversion() = default;

DatosBienInversion TfrmBienInversion::datos() const
{
    DatosBienInversion d;
    d.concepto = ui->edComentario->text();
    d.factura = ui->edFactura->text();
    d.documento = ui->edDoc->text();
    d.observaciones = ui->edObservaciones->text();
    d.cuentaBien = ui->edCuentaBien->cuenta();
    d.cuentaProveedor = ui->edCuentaProveedor->cuenta();
    d.cuentaBanco = ui->edCuentaBanco->cuenta();
    d.cuentaIva = ui->edCuentaIva->cuenta();
    d.neto = ui->edImporte->importe();
    // The VAT rate is read from the account each time datos() runs. With no VAT account it keeps
    // its default, and an unknown account reads as 0.
    if (HayCuenta(d.cuentaIva))
        d.porcentajeIva = Currency::deDouble(dm->escalar(QStringLiteral("SELECT PORCENTAJEIVA FROM CONTA_CUENTAS WHERE CUENTA = :CUENTA"),
                                                         {{QStringLiteral("CUENTA"), d.cuentaIva.trimmed()}})
                                                 .toDouble());
    return d;
}

std::optional<GuidedPosting::Fallo> TfrmBienInversion::validaDatos()
{
    if (const auto r = ValidarBienInversion(datos())) return Fallo{r->mensaje, findChild<QWidget*>(r->campo), r->tipo};
    return std::nullopt;
}

QList<LineasAsiento> TfrmBienInversion::asientos() const { return AsientosBienInversion(datos()); }

QString TfrmBienInversion::mensajeGrabado() const { return QStringLiteral("Bien de inversión grabado correctamente"); }

void TfrmBienInversion::limpiaDatos()
{
    // The VAT and bank accounts stay for the next purchase.
    ui->edFactura->clear();
    ui->edDoc->clear();
    ui->edObservaciones->clear();
    ui->edCuentaBien->clear();
    ui->edCuentaProveedor->clear();
    // The amount is zeroed, and the concept box gets the focus with its text selected.
    ui->edImporte->setImporte(Currency());
    enfocarTexto(ui->edComentario);
}

void TfrmBienInversion::showEvent(QShowEvent* e)
{
    GuidedPosting::showEvent(e);
    ui->edComentario->setFocus();
}

// ---------------------------------------------------------------- procedures

namespace {

template <typename Ventana, typename... Args>
void abrirGuiado(Args... args)
{
    // A closed active year shows its message here and no window is built.
    if (!GuidedPosting::PuedeAbrirse()) return;
    // The window lives on the stack with no parent. exec runs it modally, and it is destroyed when
    // exec returns.
    Ventana w(args...);
    w.exec();
}

} // namespace

// true selects sales or collection mode and false purchases or payment; the accrual of social
// security uses its own subclass.
void NuevaFacturaVenta() { abrirGuiado<TfrmAltaFactura2>(true); }
void NuevaFacturaCompra() { abrirGuiado<TfrmAltaFactura2>(false); }
void NuevoCobroFactura() { abrirGuiado<TfrmPagoFactura>(true); }
void NuevoPagoFactura() { abrirGuiado<TfrmPagoFactura>(false); }
void NuevaNomina() { abrirGuiado<TfrmNominas>(); }
void NuevoBienInversion() { abrirGuiado<TfrmBienInversion>(); }
void NuevoPagoSeguros() { abrirGuiado<TfrmSeguros>(); }
void NuevoDevengoSeguros() { abrirGuiado<Tfrmdevengoseguros>(); }
