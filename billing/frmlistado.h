// The billing case-file browser "Listado de Expedientes" (Tfrmlistado, one instance frmlistado):
// the case files of one type, open or closed, with the invoices of the current one; from it the
// case file's billable entries are opened (where invoices and pro-formas are issued), case files
// are searched, merged into a template, exported and mailed, and its invoices collected, printed
// and deleted through the commands every invoice list shares.
#pragma once

#include "casefiles/condicionesexpediente.h"
#include "core/bases/formidioma.h"

#include <QString>

#include <memory>

class Consulta;
class QAction;
class QPushButton;
class QToolButton;
class RejillaDatos;
namespace Ui {
class Tfrmlistado;
}

// The browser's statements: each names the principal client (the highest client code among the
// principal links) and the procedure's description in the same statement as its case files.
// The case files of a type (0: every type) and CERRADO value, restricted to the user's own when
// soloSusExpedientes is 'S'; by year and number.
SentenciaSQL SentenciaFacturacionExpedientes(int tipoExpediente, const QString& cerrado, const QString& soloSusExpedientes,
                                             int codUsuario);
// After a search (LocalizaExpediente): the found case files, newest first; the client and the
// opposing party's names as typed (trimmed), every value a parameter.
SentenciaSQL SentenciaFacturacionBusqueda(const BusquedaExpedientes& b);

class Tfrmlistado : public TFormIdioma {
    Q_OBJECT
public:
    explicit Tfrmlistado(QWidget* parent = nullptr);
    ~Tfrmlistado() override;

    int cCodTipoExpediente = 0; // the case type shown (0: every type)
    Consulta* qryDatos = nullptr;    // the case files
    Consulta* qryFacturas = nullptr; // the current case file's invoices (other windows refresh it by name)

    RejillaDatos* grDatos() const;
    RejillaDatos* grFacturas() const;
    QPushButton* boton(const QString& nombre) const; // btnNuevaFactura, btnBuscar, btnImprimir...
    QPushButton* btnEliminaFactura() const;
    QToolButton* btnCobro() const;
    QAction* acCobrar() const;
    QAction* acAnularCobro() const;
    QPushButton* btnImprimeFactura() const;

    // The case files of a type and CERRADO value ('N' open, 'S' closed).
    void listar(int tipoExpediente, const QString& cerrado);

    // The commands (failures are shown).
    void btnNuevaFacturaClick();
    void btnBuscarClick();
    void btnImprimirClick();
    void btnExcelClick();
    void btnMailClick();
    void EliminaFactura();
    void Cobrar();
    void AnularCobro();
    void ImprimeFactura();
    // Each command on while its service is registered and it has a row to act on.
    void actualizarComandos();

protected:
    void FormShow() override;

private:
    int codigoExpediente() const; // 0 without a current case file
    int codigoFactura() const;    // 0 without a current invoice

    std::unique_ptr<Ui::Tfrmlistado> ui;
};

// Shows the browser (the open one re-pointed) for a case type (0: every type) and CERRADO value;
// refused with a message to a user who may not invoice.
void FacturarExpedientes(int CodTipoExpediente, const QString& Cerrado);
