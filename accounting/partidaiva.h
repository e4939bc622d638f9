// "Alta de partida": the register data of one journal line on a VAT account (groups 472 and 477)
// or a withholding account (470 and 475): invoice number, series, counter-account, taxable base
// and percentages. It takes the line's amount as the tax, works the base out from the account's
// percentages and lets the user key the base or the total instead.
#pragma once

#include "accounting/calculoimpuestos.h"
#include "accounting/lineasdiario.h"

#include <QDialog>

#include <memory>

class ComboBusqueda;
class EditorCuenta;
class EditorImporte;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmPartidaIva;
}

// The dialog for a line as the entry editor asks it (the withholding variant when p.irpf): not
// shown, and answered as not accepted, for a withholding account whose percentage is not above 0.
DatosPartida PideDatosPartida(const PeticionPartida& p);

// The same with the values passed one by one. In: the line's account and amount (`importe`).
// Out when accepted: the number, the counter-account ("-" when left empty), `importe` = the tax,
// the base, the percentage, the surcharge and the series. Not accepted: number and
// counter-account "", base, percentages and series 0, `importe` unchanged.
void PideDatosPartidaIva(const QString& cuenta, QString& numero, QString& contrapartida, Currency& importe, Currency& base,
                         Currency& porcentaje, Currency& recargo, int& serie);
void PideDatosPartidaIrpf(const QString& cuenta, QString& numero, QString& contrapartida, Currency& importe, Currency& base,
                          Currency& porcentaje, Currency& recargo, int& serie);

class TfrmPartidaIva : public QDialog {
    Q_OBJECT
public:
    // Reads the account's percentages and fills the boxes from the line's amount (and, for a
    // stored line written again, its invoice number, series and counter-account).
    explicit TfrmPartidaIva(const PeticionPartida& p, QWidget* parent = nullptr);
    ~TfrmPartidaIva() override;

    bool lAcepta = false;
    // The percentages of the account: VAT (or withholding) and surcharge.
    Currency porcentaje() const { return m_porcentaje; }
    Currency recargo() const { return m_recargo; }
    // What the dialog answers now (as if closed this moment).
    DatosPartida resultado() const;

    QCheckBox* chkRegulariza() const;
    QLineEdit* edNumero() const;
    ComboBusqueda* cbSerie() const;
    EditorCuenta* edContrapartida() const;
    QCheckBox* chkContrapartida() const;
    EditorImporte* edBase() const;
    EditorImporte* edIva() const;
    EditorImporte* edRec() const;
    EditorImporte* edImpuesto() const;
    EditorImporte* iTotal() const;
    QLabel* lbRec() const;
    QPushButton* bAceptar() const;
    QPushButton* bCancelar() const;

    // calculaImpuesto after "Base Imponible" is keyed.
    void edBaseChange();
    // "Total" keyed: the base, then the tax again.
    void iTotalChange();
    // The check boxes enable and clear the panels.
    void actualizarPaneles();
    // "&Aceptar": a counter-account is required while its box is enabled.
    void bAceptarClick();
    void bCancelarClick();

private:
    void mostrarPartida(const PartidaImpuesto& p, bool conTotal);

    std::unique_ptr<Ui::TfrmPartidaIva> ui;
    PeticionPartida m_peticion;
    Currency m_porcentaje, m_recargo;
    PartidaImpuesto m_partida;
};
