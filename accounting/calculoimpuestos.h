// The amounts of an invoice and of a tax line of the journal: the base, VAT, surcharge and
// withholding worked out from a total, from a base or from the tax a line carries, and the
// journal lines a purchase or sales invoice is split into. Plain functions shared by the entry
// editor's dialogs and the guided postings; every amount is Currency, rounded to whole cents
// half away from zero.
#pragma once

#include "core/util/currency.h"

#include <QList>
#include <QString>

// The percentages of the accounts an invoice posts to, each as its percent (21 for 21 %):
// PORCENTAJEIVA and REC_EQUI of the VAT account, PORCENTAJEIRPF of the withholding account.
// An account left empty gives 0.
struct PorcentajesFactura {
    Currency iva{};
    Currency recargo{};
    Currency irpf{};
};

// The breakdown of an invoice, in whole cents: base + iva + recargo - irpf == total, always.
struct DesgloseFactura {
    Currency base{};    // "TOTAL BASE"
    Currency iva{};     // "Impuesto", "TOTAL IVA"
    Currency recargo{}; // "Recargo"
    Currency irpf{};    // "TOTAL IRPF"
    Currency total{};   // "TOTAL FACTURA"
    bool operator==(const DesgloseFactura&) const = default;
};

// From the invoice's total ("Total factura" keyed, or a VAT or withholding account chosen):
// base = total / (1 + (VAT% + surcharge% - withholding%) / 100), each term held to four decimals,
// then to cents; VAT, surcharge and withholding are that base's percentages, each to cents. When
// the rounded parts do not add up to the total (100.00 at 21 %: 82.64 + 17.35), the cent goes to
// the VAT (else to the surcharge, else to the withholding), so that the invoice's lines balance
// against the total as typed. Percentages that leave nothing to divide by (a withholding of
// 100 % or more against no VAT) give base and taxes 0.
DesgloseFactura calculaDesdeTotal(Currency total, const PorcentajesFactura& p);

// From the base ("TOTAL BASE" keyed): the base to cents, each tax its percentage of the base to
// cents, total = base + VAT + surcharge - withholding.
DesgloseFactura calculaDesdeBase(Currency base, const PorcentajesFactura& p);

// One tax line of the entry editor (the VAT and withholding dialog): the taxable base, the tax
// and their sum. `porcentaje` is the VAT (or withholding) percentage, `recargo` the surcharge
// percentage (0 for withholding).
struct PartidaImpuesto {
    Currency base{};     // "Base Imponible"
    Currency impuesto{}; // "Impuesto": what the line's amount becomes
    Currency total{};    // "Total"
    bool operator==(const PartidaImpuesto&) const = default;
};
// On opening, from the amount typed on the line, taken as the tax: base = amount divided by the
// percentages, to cents; the tax is then that base's percentage, to cents (21.00 at 21 % gives
// 100.00 and 21.00; 100.00 at 21 % gives 476.19 and 100.00). An account without percentages
// gives base 0 and keeps the line's amount as the tax.
PartidaImpuesto partidaDesdeImporte(Currency importe, Currency porcentaje, Currency recargo);
// "Base Imponible" keyed: the tax is the base's percentage, to cents.
PartidaImpuesto partidaDesdeBase(Currency base, Currency porcentaje, Currency recargo);
// "Total" keyed: base = total / (1 + percentages / 100) to cents, and the tax recomputed from it
// (the total then shown is base + tax, which may differ by a cent from the one typed).
PartidaImpuesto partidaDesdeTotal(Currency total, Currency porcentaje, Currency recargo);

// An amount as it enters a journal entry: to whole cents, halves away from zero.
Currency importeApunte(Currency importe);

// A purchase or sales invoice to split into journal lines.
struct DatosFactura {
    bool compra = true;                // purchase; false: sale
    QString numero{};                  // "Número de Factura" (ULT_FACTURA of every line)
    int serie = 0;                     // "Serie" (CODSERIE of every line)
    QString cuentaParte{};             // the supplier's (purchase) or client's (sale) account
    QString nombre{};                  // its name and tax identifier, for the expense/income register
    QString nif{};
    QString cuentaGastoIngreso{};      // the expense (purchase) or income (sale) account
    QString cuentaIva{};               // "Cuenta iva/igic" ("" or "-": none)
    QString cuentaIrpf{};              // "Cuenta irpf" ("" or "-": none)
    QString documento{};               // "Num. Doc": comment and document of every line
    QString observaciones{};           // "Observaciones"
    PorcentajesFactura porcentajes{};
    DesgloseFactura importes{};
};

// One journal line of an invoice, with the values the entry editor's insertaFactura takes.
// The line is a debit line on cuentaDebe, or a credit line on cuentaHaber when cuentaDebe is "-".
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
    QString tipo{};                    // 'C' purchase VAT, 'V' sales VAT, "" otherwise
    Currency gastosBase{};
    Currency gastosIva{};
    Currency gastosIrpf{};
    Currency gastosTotal{};
    QString proveedor{};
    QString proveedorNif{};
    bool operator==(const LineaFactura&) const = default;
};

// The lines of the invoice, in the order they are written.
// Purchase: the expense account's debit for the base (with the expense register: base, VAT,
// withholding, total, supplier and tax identifier), the VAT account's debit for VAT + surcharge
// (counter-account, base, percentages, TIPO 'C') when the VAT or surcharge percentage is above 0,
// the withholding account's credit (counter-account, base, percentage) when its percentage is
// above 0, and the supplier's credit for the total.
// Sale: the client's debit for the total, the VAT account's credit (TIPO 'V'), the withholding
// account's debit, and the income account's credit for the base with the register values.
QList<LineaFactura> lineasFactura(const DatosFactura& f);
