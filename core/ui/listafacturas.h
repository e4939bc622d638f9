// What every list of issued invoices (and pro-formas) shows alike: its columns and its row
// colours (a returned invoice still owing in blue, another one not wholly collected in red).
// The case file, client, register, browser, retainer and invoice-without-case-file windows all
// take them from here.
#pragma once

#include "core/dataset/modeloconsulta.h"
#include "core/dataset/rejilladatos.h"

#include <QList>

// "Fecha", "Num.Factura", "Suplidos", "Gastos", "Honorarios", "Desc.", "Iva", "Irpf", "Provisión",
// "Total" and, with conPagado, "Pagado" (the fields of VOLUNTA / PRE_VOLUNTA).
QList<ColumnaRejilla> columnasFacturas(bool conPagado);

// Colours of an invoice row by its state now: EUROTOTAL other than AEUROIMPORTE (in cents) in
// blue when DEVUELTO is 'S' (returned and still owing), else in red, both on the invoice lists'
// backgrounds; paid rows (returned once or not) and rows without a total keep the grid's colours.
ColoresFila coloresFactura(const RegistroConsulta& r);
