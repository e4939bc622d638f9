// "Mantenimiento de cuentas contables": adds one account of the chart or edits one. The VAT
// panel shows for groups 472 and 477, the withholding panel for 470 and 475.
#pragma once

#include "core/bases/frmhijos.h"

#include <memory>

class EditorCuenta;
class EditorImporte;
class Enlazador;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace Ui {
class TfrmCuentaConta;
}

class TfrmCuentaConta : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmCuentaConta(QWidget* parent = nullptr);
    ~TfrmCuentaConta() override;

    EditorCuenta* edCuenta() const;
    QLineEdit* edDescripcion() const;
    QLineEdit* edMunicipio() const;
    QLineEdit* edProvincia() const;
    QLineEdit* edCP() const;
    QToolButton* bMunicipio() const;
    QGroupBox* pnIva() const;
    QGroupBox* pnIrpf() const;
    EditorImporte* edPorcentajeIva() const;
    EditorImporte* edRecEqui() const;
    EditorImporte* edPorcentajeIrpf() const;
    QComboBox* cbTipo() const;

    // True once the account has been saved.
    bool grabada() const { return m_grabada; }

    // The panels follow the group (first three characters) of the code box.
    void ActualizarPaneles();
    // The checks before saving, in order, each refusal shown with the focus on its box.
    bool validaDatos();
    // "&Grabar": the checks, then the base save; the window closes whatever the answer.
    void bPostClick() override;
    // "&Cancelar": the base cancel, then the window closes.
    void bCancelClick() override;
    // Only "&Grabar" and "&Cancelar" are offered.
    void botonesEdicion(bool edicion) override;
    // A new account starts with both percentages at 0.
    void qryDatosNewRecord() override;
    // "Población": the municipality picker fills town and province.
    void bMunicipioClick();

protected:
    void FormShow() override;

private:
    // Closes without a further question, leaving unsaved typing behind.
    void cerrar();

    std::unique_ptr<Ui::TfrmCuentaConta> ui;
    Enlazador* m_enlazador = nullptr;
    bool m_grabada = false;
};
