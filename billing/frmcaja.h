// The register of issued invoices "Control de Facturas" (window "frmCaja"): the invoices of the
// active fiscal year and the older ones still owing or collected since, with the detail of the
// current invoice (address, dates, status line, movements, direct-debit and collection accounts)
// and its commands: delete, print and the listings, collect, bank return, undo the collection,
// new number and new direct-debit account. Shown by GestionFacturasEmitidas (facturasemitidas.h).
#pragma once

#include "core/bases/mantenimiento.h"

#include <memory>

class Consulta;
class QMenu;
class QLineEdit;
namespace Ui {
class TfrmCajaDetalle;
}

class TfrmCaja : public TwndMANTENIMIENTOSQL_NUEVO {
    Q_OBJECT
public:
    explicit TfrmCaja(QWidget* parent = nullptr);
    ~TfrmCaja() override;

    // The list for a fiscal year (the active one when shown by the program).
    void setEjercicio(int ano);

    Consulta* qryMovimientos = nullptr; // movements of the current invoice, newest first
    // The two menus of the toolbar, shown at the mouse position, and their items.
    QMenu* pmImprimir = nullptr;
    QMenu* pmPagos = nullptr;
    QAction* acImprimirFactura = nullptr;  // "Imprimir la factura"
    QAction* acListadoEmitidas = nullptr;  // "Listado de facturas emitidas"
    QAction* acListadoCobradas = nullptr;  // "Listado de facturas cobradas"
    QAction* acCobrar = nullptr;           // "Cobrar el registro actual"
    QAction* acDevolucion = nullptr;       // "Devolución bancaria de la factura"
    QAction* acAnular = nullptr;           // "Anular el pago del registro actual"

    // The key of the current invoice (0 when the list is empty).
    int codigoActual() const;
    QLineEdit* edObserva() const;

    // "Borrar": the one invoice delete of every invoice list.
    void btnBorrarClick() override;
    void btnCambiaNumeroClick();
    void btnDomiciliacionClick();

private:
    void mostrarDetalle();

    std::unique_ptr<Ui::TfrmCajaDetalle> ui;
};
