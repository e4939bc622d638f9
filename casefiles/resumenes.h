// The two money summaries of a case file: what is still to be billed (its billable entries not
// billed yet, with VAT and withholding at the office's rates) and what has been billed (its
// issued invoices). Amounts are Currency throughout; sums are exact.
#pragma once

#include "core/util/currency.h"

// "Resumen pendiente facturar".
struct ResumenPendiente {
    Currency suplidos, gastos, honorarios, provisiones;
    Currency iva, irpf, total;
};

// "Resumen facturado".
struct ResumenFacturado {
    Currency suplidos, gastos, honorarios, provisiones;
    Currency iva, irpf, total, pagado, deuda;
};

// VAT and withholding on fees and expenses at the whole percentages given, each rounded to
// cents (halves away from zero); the total is supplies + expenses + fees + VAT - withholding -
// provisions. Supplies 5, expenses 10, fees 200, provisions 50 at 21 % and 15 %: VAT 44.10,
// withholding 31.50, total 177.60.
ResumenPendiente CalcularPendiente(Currency suplidos, Currency gastos, Currency honorarios, Currency provisiones,
                                   int iva, int irpf);

// The office's VAT and withholding percentages (the single IVA_IRPF row; 0 when missing).
void PorcentajesIvaIrpf(int& iva, int& irpf);

// The pending summary of a case file, from its entries to be billed and not billed yet
// (FACTURAR 'S', FACTURADO 'N'): SALIDA of SUPLIDO, GASTO and HONORARIOS, ENTRADA of PROVISION;
// other kinds are not counted.
ResumenPendiente CalcularPendienteFacturar(int codExpediente);

// The billed summary of a case file, from its VOLUNTA rows; Deuda is total minus paid.
ResumenFacturado CalcularFacturado(int codExpediente);
