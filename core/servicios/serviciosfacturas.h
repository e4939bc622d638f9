// The commands every list of invoices carries (collect, undo the collection, print, delete) and
// the collection dialog, written once in billing and offered to the case file, client and other
// windows that list invoices. The program registers them at start-up; while one is empty, the
// command that calls it is shown disabled.
#pragma once

#include <QString>

#include <functional>

struct ServiciosFacturas {
    // Each command acts on one invoice (its CODRECAUDACION) of the list of the window named
    // `ventana` (its exact object name: "frmCaja", "frmClientesPropios", "frmExpedientesAbiertos",
    // "frmlistado", "frmIgualas", "frmfacturas"), asks and tells the user what it must, and
    // refreshes that window's list and the other open windows the refresh table names for it.

    // "Cobrar la factura seleccionada": true when a collection was recorded.
    std::function<bool(const QString& ventana, int codRecaudacion)> Cobrar;
    // "Anular el pago de la factura seleccionada": true when the collections were undone.
    std::function<bool(const QString& ventana, int codRecaudacion)> AnularCobro;
    // "Imprime la factura seleccionada" (proforma: a pro-forma invoice, from PRE_VOLUNTA).
    std::function<void(int codRecaudacion, bool proforma)> ImprimeFactura;
    // Deleting an issued invoice: true when it was deleted.
    std::function<bool(const QString& ventana, int codRecaudacion)> EliminarFactura;
    // The collection dialog of one invoice; acepta is true only when a collection was recorded.
    std::function<void(int codRecaudacion, bool& acepta)> CobrarFactura;
    // "Traspasar a factura" of a pro-forma: checks the year, asks, turns it into an invoice (next
    // number of its series, posted), refreshes the registers and offers to print it. True when it
    // became an invoice.
    std::function<bool(int codRecaudacion)> TraspasarProforma;
    // Deletes a pro-forma, after the calling window's own question, setting its entries back to
    // pending; refused with a message when something was collected. True when it was deleted.
    std::function<bool(int codRecaudacion)> EliminarProforma;
};

// The registered services (every member empty until the program registers them).
ServiciosFacturas& serviciosFacturas();
