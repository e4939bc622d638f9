// What the journal entry editor decides without a window: the row a line becomes (insertaasiento
// and insertaFactura), the checks of "&Alta" and of a save, the balance rule, and the messages.
// Rows are DIARIO columns by name: amounts as Currency, an absent value as a null QVariant.
#pragma once

#include "accounting/calculoimpuestos.h"
#include "core/util/currency.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// ---------------------------------------------------------------- messages

inline const QString kMsgFechaEjercicio =
    QStringLiteral("No se puede grabar el asiento porque la fecha \r\nno se corresponde con el ejercicio activo");
inline const QString kMsgFaltaCuenta = QStringLiteral("Debe indicar un número de cuenta");
inline const QString kMsgFaltaComentario = QStringLiteral("Debe indicar un comentario para el apunte");
inline const QString kMsgDescuadrado = QStringLiteral("No se puede grabar un asiento mientas esté descuadrado");
inline const QString kMsgBorrarLinea = QStringLiteral("¿Está seguro de eliminar la línea seleccionada?");
inline const QString kMsgCerradoAlta = QStringLiteral("No es puede realizar añadir asientos porque el ejercicio está cerrado");
inline const QString kMsgCerradoModificar = QStringLiteral("No se puede modificar el asiento porque el ejercicio está \r\ncerrado");
inline const QString kMsgCerradoBorrar = QStringLiteral("No es puede eliminar el asiento porque el ejercicio está cerrado");
inline const QString kMsgCerradoRenumerar = QStringLiteral("No es puede realiza la operación porque el ejercicio está cerrado");
inline const QString kMsgNoDirectoModificar =
    QStringLiteral("No se puede modificar el asiento porque pertenece a un \r\nexpediente, modifique el concepto desde la "
                   "pantalla de \r\ncuentas del expediente");
inline const QString kMsgNoDirectoBorrar =
    QStringLiteral("No se puede borrar el asiento porque pertenece a un \r\nexpediente, modifique el concepto desde la "
                   "pantalla de \r\ncuentas del expediente");
inline const QString kMsgFaltaContrapartida = QStringLiteral("Es necesario rellenar la cuenta de contrapartida");
inline const QString kMsgFaltaCuentaContable = QStringLiteral("Debe indicar la cuenta contable");

// ---------------------------------------------------------------- accounts and dates

// An account box left empty reads as the lone dash "-" once trimmed; "" is the same.
bool CuentaVacia(const QString& cuenta);
// The account group: its first three characters ("472" of "472-0000021").
QString GrupoCuenta(const QString& cuenta);
// The date lies within the fiscal year (1 January to 31 December, both included); false
// without an active year.
bool FechaEnEjercicio(const QDate& fecha, std::optional<int> ejercicio);

// ---------------------------------------------------------------- the tax-line dialog's answer

// What the line builder asks the VAT or withholding dialog: the line's account and amount, and,
// when a stored line is rewritten, its invoice number, series and counter-account to start from.
struct PeticionPartida {
    bool irpf = false;          // withholding account (groups 470 and 475); else VAT (472, 477)
    QString cuenta{};
    Currency importe{};
    QString numero{};
    int serie = 0;
    QString contrapartida{};
};

// What the dialog answered. Not accepted: number and counter-account "", base, percentages and
// series 0, importe the amount asked with.
struct DatosPartida {
    bool acepta = false;
    QString numero{};           // invoice number, trimmed
    QString contrapartida{};    // trimmed account box ("-" when left empty)
    Currency importe{};         // the tax ("Impuesto"), in whole cents
    Currency base{};
    Currency porcentaje{};      // VAT or withholding percentage, as shown
    Currency recargo{};
    int serie = 0;
};
using PedirPartida = std::function<DatosPartida(const PeticionPartida&)>;

// ---------------------------------------------------------------- building a line

// The values of a line typed in the editor (or changed in "Modifica apunte").
struct EntradaApunte {
    int asiento = 0;
    int codUsuario = 0;
    QDate fecha{};
    QString cuentaDebe = QStringLiteral("-");
    QString cuentaHaber = QStringLiteral("-");
    Currency importe{};
    QString comentario{};
    QString observaciones{};
    QString documento{};
};

// The description of an account in the chart ("" when it has none).
using DescripcionDeCuenta = std::function<QString(const QString& cuenta)>;

// insertaasiento: the row of a new line (actual null), or the values that change on the stored
// line `actual` (its current row) when it is rewritten. The line is a debit line on the debit
// account when that is filled, else a credit line on the credit account; the amount enters
// in whole cents. A line on a VAT account (472, 477) asks `pedir` for its register data and
// takes them when a counter-account comes back (amount = the tax, percentages, base,
// counter-account, TIPO 'C' or 'V'); the invoice number and series it takes in any case. A line
// on a withholding account (470, 475) takes the whole answer only with a counter-account. On an
// expense account (600-0000000 to 699-9999999) GASTOS_TOTAL is the amount, negated on the credit
// side. A stored line whose account and amount stay as they were keeps its register data (tax
// columns, invoice number, series, type, expense register) without asking: only its comment,
// observations, document and user change.
QVariantMap ConstruirApunte(const EntradaApunte& e, const PedirPartida& pedir, const DescripcionDeCuenta& descripcion,
                            const QVariantMap* actual = nullptr);

// insertaFactura: the row of one invoice line added to the entry `asiento` dated `fecha`.
QVariantMap ConstruirApunteFactura(const LineaFactura& l, int asiento, int codUsuario, const QDate& fecha,
                                   const DescripcionDeCuenta& descripcion);

// ---------------------------------------------------------------- checks

// Why "&Alta" refuses to add a line (checked in this order).
enum class RechazoAlta { Ninguno, Fecha, Cuenta, Comentario };
RechazoAlta ValidarAlta(const QDate& fecha, std::optional<int> ejercicio, const QString& cuentaDebe,
                        const QString& cuentaHaber, const QString& comentario);
// The same without the date ("&Aceptar" of "Modifica apunte").
RechazoAlta ValidarLinea(const QString& cuentaDebe, const QString& cuentaHaber, const QString& comentario);
QString MensajeRechazo(RechazoAlta r);

// An entry saves only when its debits equal its credits exactly.
bool AsientoCuadrado(Currency debe, Currency haber);

// An amount held in a row: Currency as the editor writes it, a double as the database gives it.
Currency MonedaDeValor(const QVariant& v);
