// "Generación de Facturas": the invoice (or pro-forma) of a case file's pending entries, modal.
// It shows the entries and the principal client's data, takes the next number of the chosen
// series, the VAT and IRPF accounts with their rates, computes the totals, checks the year, the
// bank account and what posting needs, and issues through the invoice engine (motorfacturas.h)
// in one unit of work; then it offers to record the payment and to print.
#pragma once

#include "billing/motorfacturas.h"
#include "core/dataset/consulta.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <memory>
#include <optional>

namespace Ui {
class TfrmFacturar;
}

class QLineEdit;

// What a key typed in the number, postal code and bank boxes becomes: a digit stays, and so does
// the comma where `coma` allows it, and a control key (backspace, arrows...); anything else
// turns into a backspace.
QChar TeclaNumerica(QChar tecla, bool coma);

// What "&Facturar" checks before asking, in this order, with the focus each refusal sets.
struct DatosValidacion {
    QDate fecha;
    QString iban, banco, sucursal, dc, cuenta;
    int codCliente = 0;
    int codSerie = 0;            // 0: no series chosen
    QString numero;
    QString cuentaCliente;
    QString cuentaHonorarios;
};
enum class CampoFactura { Fecha, Iban, Nombre, Serie, Numero, CuentaCliente, CuentaHonorarios };
struct AvisoFactura {
    QString texto;
    int tipo;        // mtAtencion, mtError or mtInformacion
    CampoFactura campo;
};
std::optional<AvisoFactura> ValidarFactura(Tdm& modulo, const DatosValidacion& d);

inline const QString kSinClientePrincipal =
    QStringLiteral("El expediente no tiene cliente principal: indique el cliente en el expediente antes de facturar");
inline const QString kSinSerie = QStringLiteral("Debe indicar la serie de facturación");
inline const QString kSinNumero = QStringLiteral("Debe indicar el número de factura");
inline const QString kSinCuentaCliente = QStringLiteral("Debe indicar la cuenta contable del cliente");
inline const QString kSinCuentaHonorarios = QStringLiteral("Debe indicar la cuenta contable de honorarios");
inline const QString kIbanIncorrecto = QStringLiteral("El número de cuenta IBAN no es correcto");

class TfrmFacturar : public QDialog {
    Q_OBJECT
public:
    TfrmFacturar(int codExpediente, bool esProforma, QWidget* parent = nullptr);
    ~TfrmFacturar() override;

    bool esproforma = false;
    Consulta* qryConceptos = nullptr; // the entries to invoice
    Consulta* qryCliente = nullptr;   // the principal client

    // The totals as shown in "Detalle".
    const facturas::Totales& totales() const { return m_totales; }
    int codSerie() const;
    // The key of the invoice issued (0 until then).
    int codRecaudacion() const { return m_emitida.codRecaudacion; }

    // Reads the pending entries and their sums again and computes the totals.
    void cargarConceptos();
    // The rates of the chosen VAT and IRPF accounts, then the totals.
    void tasasDeCuentas();
    void calculaTotales();
    // The next number of the chosen series.
    void numeroDeSerie();
    // "&Facturar".
    void btnFacturarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void focoEn(CampoFactura campo);
    bool emitir();

    std::unique_ptr<Ui::TfrmFacturar> ui;
    int m_codExpediente = 0;
    QString m_propuesto;
    QList<int> m_conceptos;
    Currency m_suplidos, m_gastos, m_honorarios, m_provisiones;
    facturas::Totales m_totales;
    facturas::Emision m_emitida;
    QList<QLineEdit*> m_soloDigitos, m_digitosYComa;
};

// Shows the issue dialog for the pending entries of the case file, as an invoice or a pro-forma.
void GeneraFactura(int codExpediente, bool esProforma);
