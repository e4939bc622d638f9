// The entries each guided posting writes, as plain functions of what its window holds: the
// collection of a sales invoice and the payment of a purchase invoice, the payroll, the payment
// and the accrual of social security, the purchase of a capital good and the sales or purchase
// invoice. Each returns the document's entry and, when a bank account is given, its payment
// entry; and the window's checks, in their order, as the first refusal.
#pragma once

#include "accounting/asientosguiados.h"
#include "accounting/calculoimpuestos.h"

#include <QString>

#include <optional>

// A refusal of a posting's checks: the message, its kind (MostrarMensaje) and the object name
// of the box that gets the focus.
struct RechazoAsiento {
    QString mensaje;
    int tipo;
    QString campo;
    bool operator==(const RechazoAsiento&) const = default;
};

// ---------------------------------------------------------------- collection and payment

struct DatosCobroPago {
    bool venta = true;        // collection of a sales invoice; false: payment of a purchase invoice
    QString cuentaParte{};    // the client's (sale) or supplier's (purchase) account
    QString cuentaBanco{};    // "Banco/Caja"
    Currency total{};         // "Total factura"
    QString concepto{};       // "Concepto"
};
// The party account, then the bank account, each "Debe indicar la cuenta contable".
std::optional<RechazoAsiento> ValidarCobroPago(const DatosCobroPago& d);
// One entry of two lines for the total: collection Dr bank / Cr client; payment Dr supplier /
// Cr bank; the concept as comment (series 1, no invoice number).
QList<LineasAsiento> AsientosCobroPago(const DatosCobroPago& d);

// ---------------------------------------------------------------- payroll

struct DatosNomina {
    QString concepto{};
    QString cuentaDevengado{};    // 640
    QString descripcionDevengado{};
    Currency devengado{};         // gross
    QString cuentaSegSocial{};    // 476
    Currency segSocial{};
    QString cuentaIrpf{};         // 475
    Currency irpf{};
    QString cuentaLiquido{};      // 465
    Currency liquido{};           // net
    QString cuentaBanco{};        // 570-572, optional
};
// "% irpf": the withholding as a percentage of the gross (four decimals); 0 when the gross is 0.
Currency PorcentajeIrpfNomina(Currency irpf, Currency devengado);
// The gross, social-security, withholding and net accounts in turn, then the net must be gross -
// social security - withholding exactly (four decimals).
std::optional<RechazoAsiento> ValidarNomina(const DatosNomina& d);
// Entry n: Dr gross (GASTOS_TOTAL gross - withholding, GASTOS_PROVEEDOR the gross account's
// description), Cr withholding (its percentage, base the gross, counter-account the net
// account), Cr social security, Cr net; lines of 0 are written too. With a bank, entry n+1:
// Dr net account / Cr bank for the net. The concept as comment of every line.
QList<LineasAsiento> AsientosNomina(const DatosNomina& d);

// ---------------------------------------------------------------- social security

struct DatosSeguros {
    bool devengo = false;     // accrual (642 / 476); false: payment (476 / bank)
    QString concepto{};
    QString documento{};      // "Num. Doc"
    QString cuentaDebe{};     // "Seg.Social Acreedores" (payment) / "Seg.Social a cargo de la empresa" (accrual)
    QString cuentaHaber{};    // "Banco / Caja" (payment) / "Seguriad social - acreedores" (accrual)
    Currency importe{};
};
std::optional<RechazoAsiento> ValidarSeguros(const DatosSeguros& d);
// One entry: Dr the first account, Cr the second, for the amount; concept, document and the
// counter-account "-" on both lines.
QList<LineasAsiento> AsientosSeguros(const DatosSeguros& d);

// ---------------------------------------------------------------- capital goods

struct DatosBienInversion {
    QString concepto{};
    QString factura{};        // "Factura"
    QString documento{};      // "Num. Doc"
    QString observaciones{};
    QString cuentaBien{};     // 200-229
    QString cuentaProveedor{}; // 400-429
    QString cuentaBanco{};    // 570-572, optional
    QString cuentaIva{};      // 472
    Currency neto{};          // "Importe Neto"
    Currency porcentajeIva{}; // the VAT account's PORCENTAJEIVA
};
// The VAT of a capital good: its percentage of the net, to cents (33.33 at 21 % is 7.00).
Currency IvaBienInversion(Currency neto, Currency porcentaje);
std::optional<RechazoAsiento> ValidarBienInversion(const DatosBienInversion& d);
// Entry n: Dr the asset for the net (counter-account the supplier), Dr VAT for the tax (TIPO 'C',
// percentage, base the net, counter-account the supplier), Cr supplier net + tax; with a bank,
// entry n+1 Dr supplier / Cr bank for net + tax. Concept, remarks, document and invoice number on
// every line; counter-account "-" where no other is said.
QList<LineasAsiento> AsientosBienInversion(const DatosBienInversion& d);

// ---------------------------------------------------------------- sales and purchase invoices

// The party account, then the expense or income account, each "Debe indicar la cuenta contable".
std::optional<RechazoAsiento> ValidarFactura(const DatosFactura& f);
// Entry n: the invoice's lines (lineasFactura: expense or income, VAT, withholding, party) with
// "Concepto" as comment and document, the invoice number and series. With a bank account, entry
// n+1 for "TOTAL FACTURA": purchase Dr supplier / Cr bank, sale Dr bank / Cr client, "Concepto"
// as comment (series 1, no invoice number).
QList<LineasAsiento> AsientosFactura(const DatosFactura& f, const QString& cuentaBanco);
