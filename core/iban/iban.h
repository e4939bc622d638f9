// IBAN entry points of the program: the one-time conversion of the stored accounts run at start-up,
// and the dialog that works out an IBAN prefix from a typed CCC.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Runs the one-time conversion of the stored accounts to IBAN in its window (TfrmTraspasar_ccc),
// modally, and returns when the window closes: true when every phase ended and the marker
// CONFIGURACION.NORMA_SEPA was set to 'X'; false after an error, which has been shown. Start-up
// calls it when the marker is not 'X'.
bool TraspasarCCC(QWidget* padre = nullptr);

// The dialog "Calcular IBAN a partir de un CCC" (TfrmCalculoIban). All six are results: on
// acceptance `iban` is "ES" + the check digits and the four parts come filled with '0' to their
// widths (4, 4, 2, 10); `acepta` tells whether the dialog was accepted. When it was not, the
// five texts are left as they came.
void CalcularIBANDialogo(QString& iban, QString& banco, QString& sucursal, QString& dc, QString& cuenta,
                         bool& acepta, QWidget* padre = nullptr);

// The banks-and-branches picker the dialog's search button opens. It lives with the directories,
// which register it at start-up; it returns true when a branch was chosen, with its bank and
// branch codes. While none is registered the button is shown disabled.
using SelectorBancoSucursal = std::function<bool(QString& banco, QString& sucursal, QWidget* padre)>;
void registrarSeleccionarBancoSucursal(SelectorBancoSucursal selector);
bool haySeleccionarBancoSucursal();
