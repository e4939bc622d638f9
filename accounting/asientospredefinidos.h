// The guided-posting windows and the procedures that open them (the journal window's keys F1 to
// F8 and the accounting menu's "ASIENTOS PREDEFINIDOS"): sales and purchase invoices, collection
// and payment of invoices, payroll, capital goods, payment and accrual of social security. Each
// shows modally and posts any number of documents until "&Cerrar"; none opens while the active
// year is closed.
#pragma once

#include "accounting/asientosguiados.h"
#include "accounting/lineasguiadas.h"

#include <memory>

namespace Ui {
class TfrmAltaFactura2;
class TfrmPagoFactura;
class TfrmNominas;
class TfrmSeguros;
class TfrmBienInversion;
} // namespace Ui

// ---------------------------------------------------------------- procedures

void NuevaFacturaVenta();   // F1 "Alta de factura", sale
void NuevaFacturaCompra();  // F2 "Alta de factura", purchase
void NuevoCobroFactura();   // F3 "Cobro factura de ventas"
void NuevoPagoFactura();    // F4 "Pago factura de compras"
void NuevaNomina();         // F5 "Contabilización de nóminas"
void NuevoBienInversion();  // F6 "Contabilizar bien de inversión"
void NuevoPagoSeguros();    // F7 "Contabilizar seguros sociales"
void NuevoDevengoSeguros(); // F8 "Contabilizar devengo seguros sociales"

// ---------------------------------------------------------------- windows

// "Alta de factura": a purchase or sales invoice, its amounts worked out from the total or from
// the base, with an optional payment entry.
class TfrmAltaFactura2 : public GuidedPosting {
    Q_OBJECT
public:
    explicit TfrmAltaFactura2(bool venta, QWidget* parent = nullptr);
    ~TfrmAltaFactura2() override;

    bool venta() const;
    // Switching mode relabels the party and expense/income boxes and clears every box but the
    // date and the series.
    void setVenta(bool venta);
    // "Total factura" keyed (or a VAT or withholding account chosen): the parts from the total.
    void calculaDesdeTotal();
    // "TOTAL BASE" keyed: the taxes and the total from the base.
    void calculaDesdeBase();
    DatosFactura datos() const;
    const DesgloseFactura& importes() const { return m_importes; }

protected:
    std::optional<Fallo> validaDatos() override;
    QList<LineasAsiento> asientos() const override;
    QString mensajeGrabado() const override;
    void limpiaDatos() override;
    void showEvent(QShowEvent* e) override;

private:
    void mostrarImportes();
    void cuentaParteCambiada();
    void cuentaIvaCambiada();
    void cuentaIrpfCambiada();
    std::unique_ptr<Ui::TfrmAltaFactura2> ui;
    PorcentajesFactura m_porcentajes;
    DesgloseFactura m_importes;
};

// "Cobro factura de ventas" / "Pago factura de compras".
class TfrmPagoFactura : public GuidedPosting {
    Q_OBJECT
public:
    explicit TfrmPagoFactura(bool venta, QWidget* parent = nullptr);
    ~TfrmPagoFactura() override;

    bool venta() const;
    // Switching mode relabels the party box and clears it, its name and the total.
    void setVenta(bool venta);
    DatosCobroPago datos() const;

protected:
    std::optional<Fallo> validaDatos() override;
    QList<LineasAsiento> asientos() const override;
    QString mensajeGrabado() const override;
    void limpiaDatos() override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmPagoFactura> ui;
};

// "Contabilización de nóminas".
class TfrmNominas : public GuidedPosting {
    Q_OBJECT
public:
    explicit TfrmNominas(QWidget* parent = nullptr);
    ~TfrmNominas() override;

    DatosNomina datos() const;

protected:
    std::optional<Fallo> validaDatos() override;
    QList<LineasAsiento> asientos() const override;
    QString mensajeGrabado() const override;
    void limpiaDatos() override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmNominas> ui;
};

// "Contabilizar seguros sociales": the payment of social security (476 / bank).
class TfrmSeguros : public GuidedPosting {
    Q_OBJECT
public:
    explicit TfrmSeguros(QWidget* parent = nullptr);
    ~TfrmSeguros() override;

    DatosSeguros datos() const;

protected:
    // The accrual's window is this one with its own captions and accounts.
    TfrmSeguros(bool devengo, QWidget* parent);

    std::optional<Fallo> validaDatos() override;
    QList<LineasAsiento> asientos() const override;
    QString mensajeGrabado() const override;
    void limpiaDatos() override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmSeguros> ui;
    bool m_devengo;
};

// "Contabilizar devengo seguros sociales": the employer's social security accrued (642 / 476).
class Tfrmdevengoseguros : public TfrmSeguros {
    Q_OBJECT
public:
    explicit Tfrmdevengoseguros(QWidget* parent = nullptr);
};

// "Contabilizar bien de inversión".
class TfrmBienInversion : public GuidedPosting {
    Q_OBJECT
public:
    explicit TfrmBienInversion(QWidget* parent = nullptr);
    ~TfrmBienInversion() override;

    // The VAT percentage is the VAT account's, read now.
    DatosBienInversion datos() const;

protected:
    std::optional<Fallo> validaDatos() override;
    QList<LineasAsiento> asientos() const override;
    QString mensajeGrabado() const override;
    void limpiaDatos() override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmBienInversion> ui;
};
