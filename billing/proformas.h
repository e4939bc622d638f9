// The pro-forma register "Control de Facturas" (window frmproforma): every pro-forma, newest first,
// with the base register's search and navigation, the detail of the current one, and its commands:
// delete (entries back to pending), print, and "Traspasar a factura" (the pro-forma becomes an
// invoice through the invoice engine). The case file window reaches the same delete and transfer
// through serviciosFacturas().
#pragma once

#include "core/bases/mantenimiento.h"

#include <memory>

namespace Ui {
class DetalleProforma;
}

class Tfrmproforma : public TwndMANTENIMIENTOSQL_NUEVO {
    Q_OBJECT
public:
    explicit Tfrmproforma(QWidget* parent = nullptr);
    ~Tfrmproforma() override;

    // "Borrar": refused for a pro-forma with something collected; asks; deletes it with its
    // entries set back to pending, in one unit of work.
    void btnBorrarClick() override;
    // "Imprimir": the invoice print of the current pro-forma.
    void btnImprimirClick();
    // "Traspasar a factura".
    void btnTraspasarClick();

private:
    void mostrarDetalle();

    std::unique_ptr<Ui::DetalleProforma> ui;
};

// "Gestión facturas proforma": opens the register (or brings it forward), for users whose
// billing flag is 'N'.
void GestionProformas();

// "Traspasar a factura" of a pro-forma, for every window that lists them: checks the active year
// (closed, or today outside it, is refused with the message), asks, turns it into an
// invoice in one unit of work, refreshes the invoice register, journal and pro-forma register when
// open, and offers to print the invoice. True when it was turned into an invoice.
bool TraspasarProformaConPreguntas(int codRecaudacion);

// Deleting a pro-forma for every window that lists them, after the window's own question: one
// unit of work that sets its entries back to pending; refuses one with something collected.
// Refreshes the pro-forma register and the case file's pro-forma list when open. True when deleted.
bool EliminarProformaSinPregunta(int codRecaudacion);
