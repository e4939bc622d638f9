// "Generar Facturas" (TfrmGenerarFacturas, modal): invoices, for a month and year, every retainer
// of a series (or of all) whose months include it, one unit of work per retainer, with progress,
// a cancel between retainers, and a report of the retainers that could not be invoiced.
#pragma once

#include "billing/facturacioniguala.h"

#include <QDialog>

#include <memory>

class QPlainTextEdit;
namespace Ui {
class TfrmGenerarFacturas;
}

class TfrmGenerarFacturas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGenerarFacturas(QWidget* parent = nullptr);
    ~TfrmGenerarFacturas() override;

    QWidget* control(const QString& nombre) const; // cbMes, edAno, cbSerie, chkTodas, edFecha, btnFacturar...
    bool ejecutando() const { return m_ejecutando; }
    const igualas::ResultadoLote& resultado() const { return m_resultado; }

    // "&Facturar": the checks, the question, the batch and its messages; the window closes after.
    void btnFacturarClick();
    // "&Cancelar": closes, or while the batch runs stops it before the next retainer.
    void btnCancelarClick();

    // While the batch runs the window cannot be closed.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmGenerarFacturas> ui;
    bool m_ejecutando = false;
    bool m_cancelar = false;
    igualas::ResultadoLote m_resultado;
};

// The list of the retainers a batch could not invoice, each with the reason ("Igualas sin
// facturar").
class TfrmInformeLote : public QDialog {
    Q_OBJECT
public:
    TfrmInformeLote(const QStringList& fallos, QWidget* parent = nullptr);
    QPlainTextEdit* texto() const { return m_texto; }

private:
    QPlainTextEdit* m_texto;
};

// Shows the batch window modally (the retainers window's "Facturar").
void GeneraFacturasIgualas();
