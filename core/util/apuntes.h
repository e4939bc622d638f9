// The journal-line writer every accounting window shares: the next entry number, the description
// of an account, one journal line written by code, and the next free sub-account of a group.
// Nothing here commits: the caller writes an entry inside its unit of work, which commits it.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QString>

#include <stdexcept>

// One journal line as InsertarApunte writes it. Each field is named after the DIARIO column it
// fills. The line is a debit line on cuentaDebe unless that account is the lone dash "-" (or
// empty), in which case it is a credit line on cuentaHaber.
struct Apunte {
    int codUsuario = 0;                  // CODUSUARIO
    int asiento = 0;                     // ASIENTO
    QString cuentaDebe = QStringLiteral("-");
    QString cuentaHaber = QStringLiteral("-");
    QDate fecha{};                         // FECHA (whole day); ANO and EJERCICIO_CONTABLE are its year
    Currency importe{};                    // IMPORTE_DEBE or IMPORTE_HABER
    QString comentario{};                  // COMENTARIOS
    QString observaciones{};               // OBSERVACIONES
    QString documento{};                   // DOCUMENTO
    QString factura{};                     // ULT_FACTURA
    QString contrapartida{};               // CUENTA_CONTRAPARTIDA
    Currency baseImponible{};              // BASE_IMPONIBLE
    Currency porcentajeIva{};              // PORCENTAJE_IVA (or the withholding percentage)
    Currency porcentajeReca{};             // PORCENTAJE_RECA
    int serie = 0;                       // CODSERIE; 0 is written as series 1
    QString tipo{};                        // TIPO ('C', 'V'...; empty writes null)
    Currency gastosBase{};                 // GASTOS_BASE
    Currency gastosIva{};                  // GASTOS_IVA
    Currency gastosIrpf{};                 // GASTOS_IRPF
    Currency gastosTotal{};                // GASTOS_TOTAL
    QString gastosProveedor{};             // GASTOS_PROVEEDOR
    QString gastosNif{};                   // GASTOS_NIF
};

// The number for a new journal entry: one more than the highest entry in the active year's
// journal (and than the numbers this unit of work has already taken). Call it inside the unit of
// work that writes the entry: the entry counter stays held until that unit ends, so a second
// workstation asking meanwhile waits and then gets the next number, and a number that ends up
// unused (a unit rolled back, an entry deleted, a closing undone) is handed out again. The
// database's own postings take their numbers under the same counter.
int SiguienteAsiento(Tdm& modulo = *dm);

// The number a new entry would take now, read without holding the counter (to show while the
// entry is being typed; the entry gets its own number when it is saved).
int AsientoPropuesto(Tdm& modulo = *dm);

// After the entries have been renumbered: the next number follows the highest one in the
// journal again.
void AjustarContadorAsientos(Tdm& modulo = *dm);

// The account's description in the chart; "" when the chart has no such account.
QString DescripcionCuenta(const QString& cuenta, Tdm& modulo = *dm);

// A journal line InsertarApunte refuses to write; the text says why.
class ErrorApunte : public std::runtime_error {
public:
    explicit ErrorApunte(const QString& mensaje);
    const QString& mensaje() const { return m_mensaje; }

private:
    QString m_mensaje;
};

// Writes one journal line (key from CODDIARIO, ASIENTODIRECTO 'S', the case-file and collection
// columns null, the unused account column null) and returns its CODIGO. ANO and
// EJERCICIO_CONTABLE are the fiscal year that holds the date (the calendar year).
// Refused with ErrorApunte, nothing written: a date that is not a valid day (or the zero date of
// an empty date box), a line without an account (empty or the lone dash on both sides), an
// account missing from the chart.
int InsertarApunte(const Apunte& apunte, Tdm& modulo = *dm);

// The next free sub-account of a group: the prefix as given, "-" and seven digits, one more than
// the highest whole code of the group in the chart, among the clients' ledger accounts and among
// the codes already handed out ("430" with 430-0000041 in the chart and 430-0000057 on a client
// gives "430-0000058"). Codes that are not three digits, a dash and seven digits are ignored.
QString SiguienteSubcuenta(const QString& prefijo, Tdm& modulo = *dm);
