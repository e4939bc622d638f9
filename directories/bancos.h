// The file of banks and their branches: it names the bank of a Spanish account code and gives
// its BIC. The IBAN calculator and the direct-debit data pick a bank and branch from it.
#pragma once

#include <QString>

class QWidget;

// "Fichero de Bancos y Sucursales" standing on the given bank and branch: each grid goes to the
// first row whose code starts with the given code (and stays on its first row when none does).
// The user chooses with "Aceptar": the result is true with the current bank's CODBANCO and the
// current branch's CODSUCUR ("" when that bank has no branches). Closed with Esc or its close
// box, or accepted on an empty list, nothing is chosen: false, and both codes are left as they
// came.
bool SeleccionarBancoSucursal(QString& codbanco, QString& codsucur, QWidget* padre = nullptr);

// The menu entry: the same window for maintenance, on its first bank; what is chosen is not used.
void MostrarBancos();
