// The trial balance "Balance de sumas y saldos": for each account with journal lines between two
// dates (and within a range of codes), its debits, its credits and the balance on the side it
// falls, printed as "sumasysaldos.fr3" over the data set "fsImprimirSumas".
#pragma once

#include "core/report/fuentes.h"
#include "core/util/currency.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class EditorCuenta;
class EditorFecha;
class QPushButton;

namespace Ui {
class TfrmSumasYSaldos;
}

// One account of the trial balance.
struct FilaSumasYSaldos {
    QString cuenta;
    QString descripcion;
    Currency debe;                         // its debit lines between the dates
    Currency haber;                        // its credit lines between the dates
    std::optional<Currency> saldoDeudor;   // debe - haber when above 0, else 0; none when both are equal
    std::optional<Currency> saldoAcreedor; // haber - debe when above 0, else 0; none when both are equal
    QString grupo() const { return cuenta.left(3); }
};

// The accounts of the journal (DIARIO) with lines dated from `desde` to `hasta` (whole days;
// an invalid date leaves that end open), from `cuentaDesde` to `cuentaHasta` (an empty code or
// the lone dash leaves that end open), in account order. Codes missing from the chart are
// listed too, with the description their lines carry. The sums take only the lines between the
// dates, to the ten-thousandth.
QList<FilaSumasYSaldos> CalcularSumasYSaldos(const QDate& desde, const QDate& hasta, const QString& cuentaDesde,
                                             const QString& cuentaHasta);
// The rows as the report reads them: CUENTA, DESCRIPCION, Grupo, Debe, Haber, SaldoDeudor and
// SaldoAcreedor (amounts as Currency, an empty balance as null).
informe::FuenteInforme FuenteSumasYSaldos(const QList<FilaSumasYSaldos>& filas);

// "Balance Sumas y Saldos" of the main menu.
void SumasYSaldos();

// The dialog: the two dates (01/01/1950 and today + 365 days to start with), "Cuenta Desde" and
// "Cuenta Hasta" (the account picker opens on any key but backspace, which empties the box),
// "&Imprimir" (the dialog stays for another run) and "&Cerrar".
class TfrmSumasYSaldos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSumasYSaldos(QWidget* parent = nullptr);
    ~TfrmSumasYSaldos() override;

    EditorFecha* edDesde() const;
    EditorFecha* edHasta() const;
    EditorCuenta* edCuentaDesde() const;
    EditorCuenta* edCuentaHasta() const;
    QPushButton* btnImprimir() const;
    QPushButton* btnCerrar() const;

    // The rows for what the boxes say now.
    QList<FilaSumasYSaldos> filas() const;
    // Shows the report in the preview.
    void btnImprimirClick();

private:
    std::unique_ptr<Ui::TfrmSumasYSaldos> ui;
};
