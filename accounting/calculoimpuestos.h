// The amounts of an invoice: base, VAT, surcharge and withholding worked out from the total or
// from the base, and the journal lines a purchase or sales invoice is split into. Every amount is
// Currency, rounded to whole cents half away from zero.
#pragma once

#include "core/util/currency.h"

#include <QList>
#include <QString>

// The percentages of the accounts an invoice posts to (21 for 21 %); an account left empty gives 0.
struct PorcentajesFactura {
    Currency iva{};
    Currency recargo{};
    Currency irpf{};
};

// The breakdown of an invoice, in whole cents: base + iva + recargo - irpf == total.
struct DesgloseFactura {
    Currency base{};
    Currency iva{};
    Currency recargo{};
    Currency irpf{};
    Currency total{};
    bool operator==(const DesgloseFactura&) const = default;
};

// From the total: the base is the total over one plus the percentages, to cents, and each tax its
// percentage of that base, to cents; the cent the rounding leaves goes to the VAT (else the
// surcharge, else the withholding), so that the parts add up to the total as typed.
DesgloseFactura calculaDesdeTotal(Currency total, const PorcentajesFactura& p);
// From the base: each tax its percentage of the base, to cents; the total their sum.
DesgloseFactura calculaDesdeBase(Currency base, const PorcentajesFactura& p);

// An invoice to split into journal lines.
struct DatosFactura {
    bool compra = true;
    QString numero{};
    int serie = 0;
    QString cuentaParte{};
    QString nombre{};
    QString nif{};
    QString cuentaGastoIngreso{};
    QString cuentaIva{};
    QString cuentaIrpf{};
    QString documento{};
    QString observaciones{};
    PorcentajesFactura porcentajes{};
    DesgloseFactura importes{};
};

// One journal line of an invoice: a debit line on cuentaDebe, or a credit line on cuentaHaber
// when cuentaDebe is "-".
struct LineaFactura {
    QString cuentaDebe = QStringLiteral("-");
    QString cuentaHaber = QStringLiteral("-");
    Currency importe{};
    QString comentario{};
    QString observaciones{};
    QString documento{};
    QString numeroFactura{};
    QString contrapartida{};
    Currency baseImponible{};
    Currency porcentajeIvaIrpf{};
    Currency porcentajeRec{};
    int codSerie = 0;
    QString tipo{};
    Currency gastosBase{};
    Currency gastosIva{};
    Currency gastosIrpf{};
    Currency gastosTotal{};
    QString proveedor{};
    QString proveedorNif{};
    bool operator==(const LineaFactura&) const = default;
};

// Purchase: Dr expense (base, with the expense register), Dr VAT (VAT + surcharge, TIPO 'C') when
// it has a percentage, Cr withholding when it has a percentage, Cr supplier (total). Sale: Dr
// client (total), Cr VAT (TIPO 'V'), Dr withholding, Cr income (base, with the register).
QList<LineaFactura> lineasFactura(const DatosFactura& f);
