// The remittance window " GENERACIÓN REMESAS BANCARIAS": the remittances newest first, the
// invoices of the selected one below; a new remittance through its creation dialog, "Pagos" (its
// invoices given as collected), the invoices exported to Excel or HTML, and delete.
#pragma once

#include "core/bases/mantenimiento.h"

class QAction;
class RejillaDatos;

class TfrmRemesasBancarias : public TwndMANTENIMIENTOSQL_NUEVO {
    Q_OBJECT
public:
    explicit TfrmRemesasBancarias(QWidget* parent = nullptr);
    ~TfrmRemesasBancarias() override;

    Consulta* qryFacturas = nullptr;   // the invoices of the selected remittance
    RejillaDatos* grFacturas = nullptr;
    QAction* btnExcel = nullptr;       // "Exportar a Excel"
    QAction* btnHtml = nullptr;        // "Exportar a HTML"

    // The key of the selected remittance (0 when none).
    int remesaActual() const;

    // ---- the steps
    // "Nuevo": the creation dialog, then both lists again, on the new remittance when one was made.
    void btnNuevoClick();
    // "Borrar": an applied remittance is refused; otherwise the question, and the delete (which
    // frees its invoices) written in one unit of work.
    void btnBorrarClick() override;
    // "Pagos": refused when applied or when the active fiscal year is closed; after the question,
    // every invoice of the remittance is collected (DARCOBRODOMI) in one unit of work.
    void Pagos();
    // The invoice list into "Remesa bancaria <code>.xlsx" / ".html" of the office's documents
    // folder, opened with the desktop's program. Returns the file written ("" when none).
    QString exportarExcel();
    QString exportarHtml();
};
