// The two record windows on TfrmHijoMIguala: the retainers "Fichero de Igualas" (frmIgualas) and
// the invoice records without a case file "Fichero de facturas" (frmfacturas). One class shows
// either: the record with its client, series, accounts and rates; its billable entries; for a
// retainer its billing months; its invoices with the commands every invoice list shares; and the
// list of every record. "Facturar" opens the retainers' batch, or issues the record's invoice.
#pragma once

#include "billing/igualas.h"
#include "core/bases/frmhijos.h"

#include <QString>

#include <memory>

class Enlazador;
class QAction;
class QPushButton;
class QTabWidget;
class QToolButton;
class RejillaDatos;
namespace Ui {
class TfrmFichaIguala;
}

class TfrmFichaIguala : public TfrmHijoMIguala {
    Q_OBJECT
public:
    explicit TfrmFichaIguala(igualas::Ficha ficha, QWidget* parent = nullptr);
    ~TfrmFichaIguala() override;

    igualas::Ficha ficha() const { return m_ficha; }
    bool esIguala() const { return m_ficha == igualas::Ficha::Iguala; }

    // The data sets other windows refresh by name.
    Consulta* qryConceptos = nullptr; // the record's entries not invoiced
    Consulta* qryMeses = nullptr;     // a retainer's billing months
    Consulta* qryFacturas = nullptr;  // the record's invoices

    QTabWidget* pcFichas() const;
    RejillaDatos* rejilla(const QString& nombre) const; // grConceptos, grMeses, grFacturas, grListado
    QWidget* control(const QString& nombre) const;      // any control of the window by name
    QAction* acCobrar() const;
    QAction* acAnularCobro() const;

    // Opens the lists, sets the entry date to today and shows the rates.
    void abrir();

    // ---- the base steps
    void bInsertClick() override;
    void bPostClick() override;
    void bDeleteClick() override;
    void qryDatosNewRecord() override;
    void qryDatosAfterPost() override;
    void qryDatosBeforeDelete() override;
    void botonesEdicion(bool edicion) override;
    // The record is written only by "&Grabar" (with its number under the lock and its months):
    // any other post of the row is refused.
    bool CompruebaGrabacion() override { return m_enUnidad; }

    // ---- the commands (failures are shown)
    void btnAnadeClienteClick();
    void btnFacturaClick();       // "Facturar": the batch (retainers) or the issue (records)
    void EmitirFactura();         // the issue of a record's invoice
    void btnAltaClick();
    void btnModificarClick();
    void btnBorrarClick();
    void btnImportarClick();
    void EliminaFactura();
    void Cobrar();
    void AnularCobro();
    void ImprimeFactura();
    void cbTipoClick();
    // The rate boxes and their labels from the chosen VAT and IRPF accounts.
    void actualizarTasas();
    // Each command of the entries and the invoices on while it can act.
    void actualizarComandos();

private:
    void construirRejillas();
    void conectar();
    void focoEn(igualas::Caja caja);
    bool grabar(); // the save in one unit of work; false when refused (the row stays in edit)
    void releerConceptos(int codigo = 0);
    void cuentaElegida(bool iva);
    int codigoActual() const; // 0 without a stored current record
    int codigoFactura() const;
    QString nombreVentana() const;

    std::unique_ptr<Ui::TfrmFichaIguala> ui;
    igualas::Ficha m_ficha;
    Enlazador* m_enlazador = nullptr;
    bool m_enUnidad = false;
    int m_anoPropuesto = 0;    // the year and number the window gave a new record
    int m_numeroPropuesto = 0;
    QString m_aviso;           // told after a save
};

// "Facturas periodicas (Igualas)": the retainers window (one instance), unless the user may not
// invoice.
void GestionIgualas();
// "Facturar sin expediente": the invoice records window (one instance), unless the user may not
// invoice.
void GestionFacturasSinExpediente();
