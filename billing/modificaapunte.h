// "Modificación de un apunte": changes one billable entry (its kind stays), modal. Case files,
// retainers and invoices without a case file use it; with conVeces it also shows how often a
// retainer entry is invoiced ("Este concepto se facturará").
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmModificaApunte;
}

class TfrmModificaApunte : public QDialog {
    Q_OBJECT
public:
    TfrmModificaApunte(int codigo, bool conVeces, QWidget* parent = nullptr);
    ~TfrmModificaApunte() override;

    // False when the entry could not be read (it no longer exists).
    bool leido() const { return m_leido; }
    // True once the change was written.
    bool modificado() const { return m_modificado; }

    // "&Modificar": checks, then writes the entry in one unit of work and closes.
    void btnModificarClick();
    // Shows the accounts group for provisions and outlays, hides it for the other kinds.
    void mostrarCuentas();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TfrmModificaApunte> ui;
    int m_codigo = 0;
    bool m_leido = false;
    bool m_modificado = false;
};

// Shows the modify dialog for the entry with that key. True when the entry was changed.
bool ModificaApunte(int codigo, bool conVeces);
