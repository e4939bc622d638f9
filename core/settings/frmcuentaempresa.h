// The bank account that receives the office's direct-debit collections ("Cuenta perceptora de los
// recibos domiciliados"): the IBAN prefix, bank, branch, control digits, account number and the
// office's creditor suffix, kept in the office row. The window opens with the row in edit;
// "&Aceptar" checks, fills the account and the suffix with zeros on the left, writes and makes it
// durable; any other way of closing it throws the edit away.
#pragma once

#include "core/bases/formidioma.h"
#include "core/dataset/consulta.h"

#include <memory>

class Enlazador;

namespace Ui {
class TfrmCuentaEmpresa;
}

class TfrmCuentaEmpresa : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmCuentaEmpresa(QWidget* parent = nullptr);
    ~TfrmCuentaEmpresa() override;

    // The office row ("SELECT * FROM EMPRESA", cached updates).
    Consulta* qryDatos = nullptr;

    // Reads the office row and puts it in edit (an empty table gets its first row).
    void abrir();

    // "Calcular el IBAN a partir de un número de cuenta": the IBAN dialog; when accepted, its
    // prefix, bank, branch, control digits and account replace the row's.
    void bCalcularIbanClick();
    // "&Aceptar": IBAN, bank, branch, control digits, account and suffix must be filled (in that
    // order, each refusal an error with the focus on its box); bank, branch, control digits,
    // account and suffix are filled on the left with '0' (4, 4, 2, 10, 3), the IBAN is checked
    // when the office is in Spain, and the row is written, committed and the window closed.
    void bAceptarClick();

    // Every way of closing but "&Aceptar" throws the edit away.
    void done(int resultado) override;

private:
    // The read-only "ccc" and "Swift/Bic" boxes follow the row.
    void dsDatosDataChange(const QString& campo);

    std::unique_ptr<Ui::TfrmCuentaEmpresa> ui;
    Enlazador* m_enlazador = nullptr;
};
