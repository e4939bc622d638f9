// The guided-posting windows; see asientospredefinidos.h. What each writes is in lineasguiadas.cpp.
#include "asientospredefinidos.h"
#include "ui_bieninversion.h"
#include "ui_nominas.h"
#include "ui_pagofactura.h"
#include "ui_seguros.h"

#include "core/dataset/editores.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"

#include <QShowEvent>

namespace {

const QString kBancoDesde = QStringLiteral("570-0000000");
const QString kBancoHasta = QStringLiteral("572-9999999");

// A concept box gets the focus with its text selected.
void enfocarTexto(QLineEdit* e)
{
    e->setFocus();
    e->selectAll();
}

} // namespace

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
    return {venta(), ui->edCuentaHaber->cuenta(), ui->edCuentaBanco->cuenta(), ui->iTotal->importe(), ui->edDoc->text()};
}

std::optional<GuidedPosting::Fallo> TfrmPagoFactura::validaDatos()
{
    if (const auto r = ValidarCobroPago(datos())) return Fallo{r->mensaje, findChild<QWidget*>(r->campo), r->tipo};
    return std::nullopt;
}

QList<LineasAsiento> TfrmPagoFactura::asientos() const { return AsientosCobroPago(datos()); }

QString TfrmPagoFactura::mensajeGrabado() const { return QStringLiteral("Asiento grabado correctamente"); }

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
    PrepararCuenta(ui->edCuentaDevengado, ui->edDevengado, QStringLiteral("640-0000000"), QStringLiteral("640-9999999"));
    PrepararCuenta(ui->edCuentaSegSocial, ui->edSegSocial, QStringLiteral("476-0000000"), QStringLiteral("476-9999999"));
    PrepararCuenta(ui->edCuentaIRPF, ui->edIRPF, QStringLiteral("475-0000000"), QStringLiteral("475-9999999"));
    PrepararCuenta(ui->edCuentaLiquido, ui->edLiquido, QStringLiteral("465-0000000"), QStringLiteral("465-9999999"));
    PrepararCuenta(ui->edCuentaBanco, ui->edBanco, kBancoDesde, kBancoHasta);
    ui->edPorcentaje->setText(formatearImporte(Currency(), false, 2));
    // The withholding keyed gives its percentage of the gross; a new gross starts it again.
    connect(ui->imIRPF, &EditorImporte::importeEditado, this, [this](Currency irpf) {
        ui->edPorcentaje->setText(formatearImporte(PorcentajeIrpfNomina(irpf, ui->imDevengado->importe()), false, 2));
    });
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
    emit ui->imDevengado->importeEditado(Currency());
    ui->imSegSocial->setImporte(Currency());
    ui->imLiquido->setImporte(Currency());
    ui->edCuentaLiquido->clear();
    enfocarTexto(ui->edComentario);
}

void TfrmNominas::showEvent(QShowEvent* e)
{
    GuidedPosting::showEvent(e);
    ui->edComentario->setFocus();
}

// ---------------------------------------------------------------- social security

TfrmSeguros::TfrmSeguros(QWidget* parent) : TfrmSeguros(false, parent) {}

TfrmSeguros::TfrmSeguros(bool devengo, QWidget* parent)
    : GuidedPosting(parent), ui(std::make_unique<Ui::TfrmSeguros>()), m_devengo(devengo)
{
    ui->setupUi(this);
    prepararGuidedPosting(ui->edFecha, ui->btnAceptar, ui->btnCerrar);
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

Tfrmdevengoseguros::Tfrmdevengoseguros(QWidget* parent) : TfrmSeguros(true, parent) {}

// ---------------------------------------------------------------- capital goods

TfrmBienInversion::TfrmBienInversion(QWidget* parent) : GuidedPosting(parent), ui(std::make_unique<Ui::TfrmBienInversion>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmBienInversion"));
    prepararGuidedPosting(ui->edFecha, ui->btnAceptar, ui->btnCerrar);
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
    if (!GuidedPosting::PuedeAbrirse()) return;
    Ventana w(args...);
    w.exec();
}

} // namespace

void NuevoCobroFactura() { abrirGuiado<TfrmPagoFactura>(true); }
void NuevoPagoFactura() { abrirGuiado<TfrmPagoFactura>(false); }
void NuevaNomina() { abrirGuiado<TfrmNominas>(); }
void NuevoBienInversion() { abrirGuiado<TfrmBienInversion>(); }
void NuevoPagoSeguros() { abrirGuiado<TfrmSeguros>(); }
void NuevoDevengoSeguros() { abrirGuiado<Tfrmdevengoseguros>(); }
