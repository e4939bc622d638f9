// "Cuentas Contables": the list of the chart's accounts between two codes, with a search by code
// or by name. Opened from an account box it is the picker that returns the chosen code; from the
// main menu it is the chart's maintenance list ("&Alta", "&Modificar", "&Borrar").
#pragma once

#include "core/dataset/consulta.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class RejillaDatos;

namespace Ui {
class TfrmListadoCuentas;
}

class TfrmListadoCuentas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListadoCuentas(QWidget* parent = nullptr);
    ~TfrmListadoCuentas() override;

    QString inicio;        // text preset in the "Cuenta" search when the window shows
    QString sSql;          // the list's base query, before the search and the order
    bool lAcepta = false;  // the user accepted the current row
    QString cDesdeCuenta;  // first code of the range
    QString cHastaCuenta;  // last code of the range

    Consulta* qryDatos = nullptr;

    QLineEdit* bCuenta() const;
    QLineEdit* edC() const;
    RejillaDatos* grDatos() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCancelar() const;
    QPushButton* btnAlta() const;
    QPushButton* btnModificar() const;
    QPushButton* btnBorrar() const;

    // Opens the list over sSql and the range, without a search.
    void abrir();
    // The code of the current row ("" when the list is empty).
    QString cuentaActual() const;

    // Each change of a search box filters the list by that box alone: codes, or names, that
    // start with the text typed.
    void bCuentaChange();
    void edCChange();
    void btnAceptarClick();
    void btnCancelarClick();
    void btnAltaClick();
    void btnModificarClick();
    // Deletes the current account after the question, unless journal lines use it.
    void btnBorrarClick();

    // Esc is "&Cancelar".
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void filtrar(const QString& columna, const QString& texto);

    std::unique_ptr<Ui::TfrmListadoCuentas> ui;
    bool m_preparada = false;
};
