// Printing one issued invoice or pro-forma on its model, and the two invoice listings (issued
// invoices, collections received): the dialogs "Impresión de Facturas", "Listado de Facturas
// emitidas" and "Listados de facturas pagadas entre fechas", and, without windows, the report
// chosen, the rows read and the listings' statements with their parameters.
#pragma once

#include "core/bases/formidioma.h"
#include "core/report/fuentes.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace Ui {
class TfrmImprimirFactura;
class TfrmListadoFacturas;
class TfrmListadoRecibosFecha;
} // namespace Ui

// ---------------------------------------------------------------- one invoice

// The report of a model: "factura.fr3", "facturaDes.fr3" (with the discount), "facturaP.fr3",
// "facturaPDes.fr3" (pro-formas).
QString FicheroModeloFactura(bool proforma, bool conDescuento);
// The rows of the invoice, one per billable entry with every column of the invoice: a pro-forma
// joins its entries by key and case file; an invoice of a retainer or without a case file
// (CODIGUALA other than 0) by key alone; a case-file invoice by key and case file.
QString SqlLineasFactura(bool proforma, bool sinExpediente);
// The report's data sets: fsImprimirFactura (those rows, with the field Tipo) and the office's
// row fsEmpresaFactura.
informe::FuentesInforme FuentesFactura(int codRecaudacion, bool proforma);

class TfrmImprimirFactura : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmImprimirFactura(QWidget* parent = nullptr);
    ~TfrmImprimirFactura() override;

    // The invoice, and whether it is a pro-forma (the models are named for it).
    void preparar(int codRecaudacion, bool proforma);
    bool esproforma = false;
    int cCodRecaudacion = 0;
    // The report of the model chosen.
    QString fichero() const;
    // "&Imprimir": the chosen model in the preview; the dialog stays open.
    void btnImprimirClick();

private:
    std::unique_ptr<Ui::TfrmImprimirFactura> ui;
};

// ---------------------------------------------------------------- the listings

// A listing's statement and its parameters (user text travels only as parameters).
struct ConsultaListado {
    QString sql;
    QVariantMap parametros;
};

// "La fecha incio debe ser menor o igual que la fecha hasta" when both dates are given and the
// upper one is the earlier; empty otherwise.
QString ComprobarFechasListado(const QDate& desde, const QDate& hasta);

enum class EstadoFacturas { Pagadas, Pendientes, Todas };

struct FiltroFacturasEmitidas {
    QDate desde;            // invalid: from 01.01.1900
    QDate hasta;            // invalid: to today + 18250 days
    QVariant serie;         // CODSERIE
    QString clienteDesde;   // names from this one on ("" no lower bound)
    QString clienteHasta;   // names up to this one and every name that begins with it ("" no bound)
    EstadoFacturas estado = EstadoFacturas::Todas;
};
// The issued invoices of the filter, by issue date and number. Names are compared whatever their
// capitals and accents.
ConsultaListado ConsultaFacturasEmitidas(const FiltroFacturasEmitidas& filtro, const QDate& hoy = QDate::currentDate());
// The collections received between the dates (same defaults) for invoices of the series, one
// row per collection, by client name and issue date.
ConsultaListado ConsultaFacturasCobradas(const QDate& desde, const QDate& hasta, const QVariant& serie,
                                         const QDate& hoy = QDate::currentDate());

class TfrmListadoFacturas : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmListadoFacturas(QWidget* parent = nullptr);
    ~TfrmListadoFacturas() override;

    FiltroFacturasEmitidas filtro() const;
    // "&Imprimir": the date check, then the listing "facturas.fr3" (or the empty-result notice).
    void btnImprimirClick();

private:
    std::unique_ptr<Ui::TfrmListadoFacturas> ui;
};

class TfrmListadoRecibosFecha : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmListadoRecibosFecha(QWidget* parent = nullptr);
    ~TfrmListadoRecibosFecha() override;

    // "&Imprimir": the date check, then the listing "facturascobradas.fr3".
    void btnImprimirClick();

private:
    std::unique_ptr<Ui::TfrmListadoRecibosFecha> ui;
};
