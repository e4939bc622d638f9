// "Fichero de Cuentas": the billable entries of one case file, modal. The list with its footer of
// count and sums, the entry editor (kind, date, description, amount, "Facturar" and, for
// provisions and outlays, the accounts), and the commands: add, delete, modify (the dialog of
// modificaapunte.h), import the case file's billable actions, and issue an invoice or a
// pro-forma. Each command that writes is one unit of work (conceptos.h).
#pragma once

#include "core/dataset/consulta.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmCuentas;
}

class RejillaDatos;

class TfrmCuentas : public QDialog {
    Q_OBJECT
public:
    TfrmCuentas(int codExpediente, const QString& numero, const QString& ano, QWidget* parent = nullptr);
    ~TfrmCuentas() override;

    // The invoice dialog the two invoicing buttons open (GeneraFactura); while empty, both
    // buttons are disabled.
    static std::function<void(int codExpediente, bool esProforma)> generaFactura;

    Consulta* qryCuentas = nullptr; // the case file's entries, by date and key
    RejillaDatos* grCuentas() const;
    int codExpediente() const { return cCodexpediente; }

    // The commands, under the names of their buttons.
    void cbTipoClick();
    void btnAltaClick();
    void btnBorrarClick();
    void btnModificarClick();
    void btnImportarClick();
    void btnFacturaClick(bool esProforma);

    // Re-reads the list at the row it stood on (or at the entry with that key).
    void releer(int codigo = 0);

private:
    void focoEn(int campo);

    std::unique_ptr<Ui::TfrmCuentas> ui;
    int cCodexpediente = 0;
};

// Shows the entries window of one case file modally ("CUENTAS DEL EXPEDIENTE: numero/ano") and,
// when it closes, refreshes the invoice lists of the client, journal, billing browser and case
// file windows that are open.
void MostrarCuentasExpediente(int codExpediente, const QString& numero, const QString& ano);
