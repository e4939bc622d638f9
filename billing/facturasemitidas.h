// The issued invoices after their issue, as the rest of the program calls them: the register
// "Control de Facturas", the collection, bank-return, direct-debit and renumbering dialogs, the
// commands every list of invoices carries (collect, undo the collection, print, delete), the
// printing of one invoice and the two invoice listings.
#pragma once

#include <QDate>
#include <QString>

// ---------------------------------------------------------------- windows and dialogs

// The register of issued invoices (child window "frmCaja"), for users whose billing flag allows
// it; an open one is re-queried and brought forward.
void GestionFacturasEmitidas();
// "Cobrar una factura" for one invoice. Acepta is true only when a collection was recorded;
// with nothing pending the dialog is not shown.
void CobrarFactura(int CodRecaudacion, bool& Acepta);
// "Devolución bancaria del recibo": the return date (today at first) and its reason.
void PideDevolucion(int CodRecaudacion, QDate& Fecha, QString& Motivo, bool& Acepta);
// "Cambia la domiciliación de un recibo".
void CambiaDomiciliacion(int CodRecaudacion);
// "Cambia el número de factura".
void CambiaNumeroFactura(int CodRecaudacion, int CodSerie);

// "Impresión de Facturas": the model to print one invoice (esproforma: a pro-forma) with.
void ImprimeFactura(int CodRecaudacion, bool esproforma);
// "Listado de Facturas emitidas" and "Listados de facturas pagadas entre fechas".
void ListadoFacturasEmitidas();
void ListadoFacturasCobradas();

// ---------------------------------------------------------------- the invoice-list commands
// Each acts on one invoice of the list of the window named `ventana` (its object name), tells
// the user what it must, and refreshes that list and the other open windows that show invoices.

// Collect: the collection dialog, or "Este registro no tiene deuda pendiente". True when a
// collection was recorded.
bool Cobrar(const QString& ventana, int codRecaudacion);
// Undo the collections, after the closed-year check and the question. True when undone.
bool AnularCobro(const QString& ventana, int codRecaudacion);
// Delete an unpaid invoice, after the window's question. True when deleted.
bool EliminarFactura(const QString& ventana, int codRecaudacion);
// The register's bank return of a collected, direct-debited invoice. True when applied.
bool DevolucionFactura(const QString& ventana, int codRecaudacion);

// Fills serviciosFacturas() with the commands above, for the windows of other subsystems.
void registrarServiciosFacturas();
