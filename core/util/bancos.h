// Spanish bank accounts: the control digits of the 20-digit CCC (bank 4, branch 4, control 2,
// account 10), the IBAN check digits and the check of a stored IBAN prefix, and the BIC of a bank.
#pragma once

#include <QChar>
#include <QString>

// Widths of the parts of an account as the records keep them.
namespace anchos_cuenta {
constexpr int iban = 4;
constexpr int banco = 4;
constexpr int sucursal = 4;
constexpr int dc = 2;
constexpr int cuenta = 10;
} // namespace anchos_cuenta

// The two control digits of a CCC: the first over bank and branch (8 digits), the second over
// the account (10 digits). "" for the office's cash pseudo-account ("CAJA" + "OFIC"), for any
// character that is not a digit and for parts of another length.
QString DigitosControlCCC(const QString& banco, const QString& sucursal, const QString& cuenta);

// A letter A-Z as its IBAN number ("A" 10 ... "Z" 35); any other character unchanged.
QString letraANumeroIBAN(QChar caracter);
// The two IBAN check digits (ISO 13616, MOD 97-10) of an account in a country, with a leading
// '0' below 10. '-' counts as '0', letters of either case by their number; "" when the account
// holds anything else (a blank, a symbol).
QString digitosControlIBAN(const QString& ccc, const QString& pais);
// pais + check digits + CCC when the trimmed CCC is exactly 20 digits; "" otherwise.
QString calcularIBAN(const QString& ccc, const QString& pais);

// Checks a stored IBAN prefix against its account (all parts trimmed first):
// - "CAJA" (the cash pseudo-account) passes;
// - a prefix that is not two capital letters and two digits ("", "0000", "00ES") fails;
// - a foreign prefix (not "ES") passes after the notice "IBAN no español , no se verificará
//   dicha cuenta" (information, Ok);
// - a Spanish prefix passes when it is the one calcularIBAN gives for the account.
// The callers show their own message on failure.
bool CompruebaIBAN(const QString& iban, const QString& banco, const QString& sucursal, const QString& dc,
                   const QString& cuenta);

// The BIC of a bank from the banks table (COMUN_BANCOS.SWIFT); "" when the bank is not there.
QString ObtenerSwift(const QString& banco);

// The left-fill and trimmed-length rules of CompletarIzquierda and LongitudSinEspacios.
QString RellenarIzquierda(const QString& texto, int n, QChar relleno);
int longitudRecortada(const QString& texto);

// True when the parts make a whole Spanish account once each is filled on the left with '0' to
// its width, as every save does: only digits, none longer than its width, bank and account not
// empty. The cash pseudo-account and any account with letters or blanks inside are not.
bool cuentaCompleta(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta);
// The 20 digits of that account, each part filled; "" when cuentaCompleta is false.
QString completarCCC(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta);
// The Spanish IBAN prefix ("ES" and the check digits) of that account; "" when it cannot be
// completed, so that no prefix is ever computed over a short or non-numeric account.
QString prefijoIBAN(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta);
// The account as the records show it: the four parts trimmed and joined by '-'.
QString cuentaConGuiones(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta);
