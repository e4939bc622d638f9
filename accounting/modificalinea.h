// "Modifica apunte": the line dialog of the entry editor. It shows the current line's accounts,
// comment, amount, document and observations; the account of the side the line is not on stays
// disabled, so a line never changes side.
#pragma once

#include "core/util/currency.h"

#include <QDialog>
#include <QString>

#include <memory>

class EditorCuenta;
class EditorImporte;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmModificaLinea;
}

// Shows the dialog with the values given; when the user accepts, `acepta` is true and the
// values hold what he typed (untouched otherwise).
void ModificaLinea(bool& acepta, QString& CuentaDebe, QString& CuentaHaber, QString& observaciones, QString& documento,
                   Currency& importe, QString& comentario, QWidget* padre = nullptr);

class TfrmModificaLinea : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModificaLinea(QWidget* parent = nullptr);
    ~TfrmModificaLinea() override;

    // Fills the boxes; an empty account box is disabled and the focus goes to the other one.
    void cargar(const QString& CuentaDebe, const QString& CuentaHaber, const QString& observaciones,
                const QString& documento, Currency importe, const QString& comentario);

    bool lAcepta = false;

    EditorCuenta* edCuentaDebe() const;
    EditorCuenta* edCuentahaber() const;
    QLineEdit* edComentario() const;
    EditorImporte* edImporte() const;
    QLineEdit* edDoc() const;
    QLineEdit* edObservaciones() const;
    QPushButton* bAceptar() const;
    QPushButton* bCancelar() const;

    // "&Aceptar": an account and a comment are required (the editor's messages).
    void bAceptarClick();
    void bCancelarClick();

private:
    std::unique_ptr<Ui::TfrmModificaLinea> ui;
};
