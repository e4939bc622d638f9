// The case-type picker the main window shows before every list of case files (and before the
// billing browser): every type, type 0 ("all types") included, filtered by code or description
// as the user types.
#pragma once

#include "core/bases/formidioma.h"

#include <memory>

class Consulta;
class QLineEdit;
class QPushButton;
class RejillaDatos;
namespace Ui {
class TfrmSeleccionaExpediente;
}

class TfrmSeleccionaExpediente : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmSeleccionaExpediente(QWidget* parent = nullptr);
    ~TfrmSeleccionaExpediente() override;

    bool lAcepta = false;     // closed with "&Aceptar" (or Enter, or a double click)
    Consulta* qryDatos = nullptr;

    QLineEdit* edCodigo() const;  // "Código": types whose code begins with it
    QLineEdit* edTipo() const;    // "Tipo Expediente": types whose description begins with it
    RejillaDatos* grDatos() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCancelar() const;

    // The code of the grid's current row (-1 when the grid is empty).
    int codigoActual() const;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void filtrar(bool porCodigo);
    void aceptar();

    std::unique_ptr<Ui::TfrmSeleccionaExpediente> ui;
};

// Shows the picker modally. Codigo: the code of the type the grid stands on when it closes (also
// when cancelled; unchanged when the list is empty); Acepta: the user accepted a type.
void SeleccionarTipoExpediente(int& Codigo, bool& Acepta);
