// "Alta de factura": a whole purchase or sales invoice split into lines of the entry open in the
// editor (the expense or income line, VAT, withholding and the supplier or client), each written
// into the editor's cache through insertaFactura.
#pragma once

#include "accounting/calculoimpuestos.h"

#include <QDialog>

#include <memory>

class ComboBusqueda;
class EditorCuenta;
class EditorImporte;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfrmAltaDiario;

namespace Ui {
class TfrmAltaFactura;
}

// Opens the dialog over the editor, the series preset to the first one; returns when it closes.
void AltaFacturaDiario(TfrmAltaDiario* editor);

class TfrmAltaFactura : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAltaFactura(TfrmAltaDiario* editor, QWidget* parent = nullptr);
    ~TfrmAltaFactura() override;

    bool lAcepta = false;
    bool compra() const;
    // The amounts shown now.
    const DesgloseFactura& desglose() const { return m_desglose; }
    const PorcentajesFactura& porcentajes() const { return m_porcentajes; }
    // The invoice as the boxes hold it now.
    DatosFactura datos() const;

    QRadioButton* chkCompra() const;
    QRadioButton* chkVenta() const;
    QLineEdit* edNumero() const;
    ComboBusqueda* cbSerie() const;
    EditorCuenta* edCuentaHaber() const;
    QLabel* lbCuentaHaber() const;
    QLineEdit* edNombre() const;
    QLineEdit* edNif() const;
    EditorCuenta* edCuentaDebe() const;
    QLabel* lbCuentaDebe() const;
    QLineEdit* edConcepto() const;
    EditorImporte* iTotal() const;
    QLineEdit* edDoc() const;
    QLineEdit* edObservaciones() const;
    EditorCuenta* edCuentaIva() const;
    EditorImporte* edIva() const;
    EditorImporte* edRec() const;
    EditorImporte* edImpuesto() const;
    EditorImporte* edRecargo() const;
    EditorCuenta* edCuentaIrpf() const;
    EditorImporte* edIrpf() const;
    QLineEdit* edDebida() const;
    EditorImporte* oBase() const;
    EditorImporte* oIva() const;
    EditorImporte* oIrpf() const;
    EditorImporte* oTotal() const;
    QPushButton* bAceptar() const;
    QPushButton* bCancelar() const;

    // Purchase or sale: the labels and the pickers change and limpiaDatos clears every box.
    void cambiarTipo();
    void limpiaDatos();
    // A box's account changed: the name, tax identifier, concept or percentages it brings.
    void edCuentaHaberChange();
    void edCuentaDebeChange();
    void edCuentaIvaChange();
    void edCuentaIrpfChange();
    // calculaDesdeTotal on "Total factura"; the computation from "TOTAL BASE".
    void calculaDesdeTotal();
    void oBaseChange();
    // "&Aceptar": both the party account and the expense or income account are required; then
    // the lines go into the editor's entry.
    void bAceptarClick();
    void bCancelarClick();

private:
    void mostrarDesglose(bool conTotal);
    void prepararSelectores();

    std::unique_ptr<Ui::TfrmAltaFactura> ui;
    TfrmAltaDiario* m_editor;
    PorcentajesFactura m_porcentajes;
    DesgloseFactura m_desglose;
};
