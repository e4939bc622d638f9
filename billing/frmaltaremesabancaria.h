// The creation dialog "Alta de remesas bancarias": the two dates, the remittance's text and the
// candidate invoices, each with its tick (starting from the invoice's stored MARCA; the ticks are
// never written back). "Grabar" creates the remittance over the ticked ones.
#pragma once

#include "core/bases/formidioma.h"

#include <QList>

#include <memory>

class Consulta;
class EditorFecha;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RejillaDatos;

namespace Ui {
class TfrmAltaRemesaBancaria;
}

class TfrmAltaRemesaBancaria : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmAltaRemesaBancaria(QWidget* parent = nullptr);
    ~TfrmAltaRemesaBancaria() override;

    Consulta* qryCandidatos = nullptr; // the candidate invoices, read whole; ticks kept here only

    EditorFecha* edFechaEmision() const;
    EditorFecha* edFechaCargo() const;
    QLineEdit* edTexto() const;
    QRadioButton* rbMarcarTodos() const;
    QRadioButton* rbDesmarcarTodos() const;
    RejillaDatos* grDatos() const;
    QLabel* lblSeleccion() const;
    QPushButton* btnGrabar() const;
    QPushButton* btnCerrar() const;

    // The ticked invoices (CODRECAUDACION), in the list's order.
    QList<int> marcadas();
    // The remittance "Grabar" created (0 before, or when it created none).
    int remesaCreada() const { return m_creada; }

    // ---- the steps
    void rbMarcarTodosClick();
    void rbDesmarcarTodosClick();
    // Unset dates become today; a missing text or no tick is refused; then the remittance is
    // created, its count told, and the dialog closes.
    void btnGrabarClick();

protected:
    void FormShow() override;

private:
    void ponerTodas(const QString& marca);
    void contarSeleccion();

    std::unique_ptr<Ui::TfrmAltaRemesaBancaria> ui;
    int m_creada = 0;
};
