// The chart of accounts for the rest of the program: adding and modifying an account, and the
// account pickers every account box opens (over a range of codes, the whole chart, or the
// withholding accounts). Codes are "000-0000000": a three-digit group, a dash, seven digits.
#pragma once

#include "core/dataset/editores.h"

#include <QChar>
#include <QString>

class QWidget;

// The key a picker gives back in place of the one that opened it (Backspace), so that the key
// is not typed into the calling box; also the key the main menu opens the chart with.
inline constexpr QChar TeclaRetroceso{u'\b'};

// "Mantenimiento de cuentas contables" on a new account. True when the account was saved.
bool AltaCuentaContable(QWidget* padre = nullptr);
// The same window on an existing account, its code not editable. True when the changes were
// saved; false also when there is no such account.
bool ModificaCuentaContable(const QString& cuenta, QWidget* padre = nullptr);

// The pickers. A digit in `key` ("0" to "9") is put in the code search when the list opens; any
// other key opens it unfiltered. When the list closes, `cuenta` holds the code of its current row
// (also when cancelled; "" when the list is empty), `acepta` whether the user accepted, and `key`
// is Backspace. Use `cuenta` only when `acepta` is true.

// Accounts from `desde` to `hasta`, both included ("Cuentas entre 430-0000000 y 459-9999999").
void SeleccionaCuenta(QChar& key, const QString& desde, const QString& hasta, QString& cuenta, bool& acepta);
// The whole chart ("Cuentas Contables").
void SeleccionaCuentaTodas(QChar& key, QString& cuenta, bool& acepta);
// Withholding accounts of type "Ventas" with a percentage other than 0.
void SeleccionaCuentaIrpfVentas(QChar& key, QString& cuenta, bool& acepta);
// Withholding accounts of the other types with a percentage other than 0.
void SeleccionaCuentaIrpfOtras(QChar& key, QString& cuenta, bool& acepta);

// "Cuentas Contables" of the main menu: the whole chart as its maintenance list.
void MostrarCuentasContables();

// The same pickers for an account box (EditorCuenta::setSelector): the key typed in the box
// opens the picker, and the box takes the account the user accepts.
EditorCuenta::Selector SelectorCuenta(const QString& desde, const QString& hasta);
EditorCuenta::Selector SelectorCuentaTodas();
EditorCuenta::Selector SelectorCuentaIrpfVentas();
EditorCuenta::Selector SelectorCuentaIrpfOtras();
