// The modal dialogs of an issued invoice: the collection "Cobrar una factura", the bank return
// "Devolución bancaria del recibo", the direct-debit account "Cambia la domiciliación de un recibo"
// and the new number "Cambia el número de factura". Shown by the procedures of facturasemitidas.h.
#pragma once

#include "core/bases/formidioma.h"
#include "core/util/currency.h"

#include <QDate>
#include <QString>

#include <memory>

namespace Ui {
class TfrmDarcobro;
class TfrmDevolucion;
class TfrmDomiRecibo;
class TfrmCambiaFactura;
} // namespace Ui

class TfrmDarcobro : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmDarcobro(QWidget* parent = nullptr);
    ~TfrmDarcobro() override;

    // Reads the invoice: its issue date and number, the pending amount (DAMEDATOS), the concept
    // "Cobro Factura: " + number and the counter-account of collections of the settings.
    void cargar(int codRecaudacion);

    int cCodRecaudacion = 0;
    Currency ImportePendiente;
    bool Acepta = false;
    QDate FechaEmision;

    // "&Aceptar": the checks, then the collection in one unit of work; the dialog stays open on a
    // refusal.
    void btnAceptarClick();
    void btnCancelarClick();

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TfrmDarcobro> ui;
};

class TfrmDevolucion : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmDevolucion(QWidget* parent = nullptr);
    ~TfrmDevolucion() override;

    int cCodrecaudacion = 0;
    bool lAcepta = false;
    QDate fecha() const;
    QString motivo() const;

private:
    std::unique_ptr<Ui::TfrmDevolucion> ui;
};

class TfrmDomiRecibo : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmDomiRecibo(QWidget* parent = nullptr);
    ~TfrmDomiRecibo() override;

    // Reads the invoice's receipt, client and account. False when there is no such invoice.
    bool cargar(int codRecaudacion);
    int cCodRecaudacion = 0;
    // The IBAN calculator; its answer fills the five boxes.
    void btnCalcularIbanClick();
    // "&Grabar": fills and checks the account, writes it with a new mandate reference.
    void btnGrabarClick();

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TfrmDomiRecibo> ui;
};

class TfrmCambiaFactura : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmCambiaFactura(QWidget* parent = nullptr);
    ~TfrmCambiaFactura() override;

    // Reads the invoice's number and client. False when there is no such invoice.
    bool cargar(int codRecaudacion);
    int cCodrecaudacion = 0;
    int cCodSerie = 0;
    // "&Grabar": the number filled to 10; refused when the series has it already.
    void btnGrabarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TfrmCambiaFactura> ui;
};
