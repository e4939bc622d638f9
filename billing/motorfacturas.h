// The invoice engine: the one road by which every invoice of the program is numbered, written and
// posted. Case-file invoices and pro-formas take it here; the retainer batch and the invoices
// without a case file call the same EmitirEnSerie with their own insert procedure.
//
// One issue is one unit of work (EmitirEnSerie):
//   1. BLOQUEAR_SERIE: the series' lock (one lock for every series when the office numbers them
//      all alike), held to the commit; a workstation that finds it taken waits a few seconds;
//   2. the number: the one the user typed (refused when taken: "El número de factura ya existe"),
//      or the next free one, taken again here under the lock (it may differ from the one the
//      dialog proposed: Emision::numeroCambiado);
//   3. the insert procedure the caller gives (INSERTA_VOLUNTA here; INSERTA_VOLUNTAIGUALA for the
//      retainers), which in the database writes the row through ALTA_FACTURA, posts an invoice
//      through ASIENTO_FACTURA (journal lines with CODRECAUDACION = the invoice, COBRO_BASE null,
//      ASIENTODIRECTO 'N', an entry number of its date's year) and flags the entries it bills;
//   4. the commit. Any error on the way undoes all of it: no row, no line, entries pending, the
//      number free.
// The database side of this road is described at the head of core/db/main/062_facturas.sql.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace facturas {

// ---------------------------------------------------------------- amounts

struct Totales {
    Currency suplidos, gastos, honorarios, descuento, iva, irpf, provisiones, total;
};
// An amount's percentage rounded once, straight to cents, halves away from zero (20.99 at 0.5 %
// is 0.10495, so 0.10: never 0.1050 first and then 0.11).
Currency PorcentajeEnCentimos(Currency importe, Currency porcentaje);
// The invoice formula, in four-decimal currency, R rounding once to cents halves away from zero
// (PorcentajeEnCentimos): Dto = R(fees × discount % / 100); VAT and IRPF = R((fees − Dto +
// expenses) × rate / 100); total = outlays + expenses + fees − Dto + VAT − IRPF − provisions
// (not rounded again).
Totales CalculaTotales(Currency suplidos, Currency gastos, Currency honorarios, Currency provisiones,
                       Currency porcentajeDescuento, Currency porcentajeIva, Currency porcentajeIrpf);

// ---------------------------------------------------------------- numbers

// An invoice number as stored: trimmed, filled on the left with '0' to ten characters, or cut
// to its first ten ("27" -> "0000000027").
QString NumeroFactura(const QString& texto);
// True for a number with nothing but zeros (or nothing at all).
bool NumeroVacio(const QString& texto);
// The next number of the series as the dialogs propose it (DAME_NUM_FACTURA or, for a pro-forma,
// DAME_NUM_FACTURAPROFORMA), ten digits.
QString NumeroPropuesto(Tdm& modulo, int codSerie, bool proforma);

// ---------------------------------------------------------------- checks

inline const QString kEjercicioCerrado = QStringLiteral("No es puede realizar la factura porque el ejercicio está cerrado");
inline const QString kFechaFueraDeEjercicio =
    QStringLiteral("No es puede realizar la factura porque la fecha de la factura no \r\nse corresponde con el ejercicio activo");
inline const QString kNumeroExiste = QStringLiteral("El número de factura ya existe");
inline const QString kConceptosCambiados =
    QStringLiteral("Los conceptos pendientes del expediente han cambiado desde que se abrió la factura (se han facturado o "
                   "modificado en otro puesto); revise los conceptos y los importes que se muestran ahora");
inline const QString kSerieOcupada =
    QStringLiteral("Otro puesto está emitiendo una factura en esta serie; inténtelo de nuevo dentro de unos segundos");
inline const QString kProformaPagada =
    QStringLiteral("La factura no se puede eliminar porque está pagada, antes \r\ndebe eliminar el cobro");

// Why an issue on that date is refused: the active year closed, or the date outside it (also
// when no year is active, or the date is empty). Empty when the issue may go ahead. The year's
// bounds are 1 January and 31 December of its number.
QString ComprobarEjercicio(Tdm& modulo, const QDate& fecha);

// What an invoice without tax accounts leaves out while the office charges VAT or IRPF by
// default (IVA_IRPF.IVA, IRPF above 0): "no tiene cuenta de IVA y el IVA por defecto del despacho
// es el 21 %", and the same for the IRPF, joined by " y "; empty when nothing is left out. An
// account empty or the lone dash counts as none.
QString ImpuestosSinCuenta(Tdm& modulo, const QString& cuentaIva, const QString& cuentaIrpf);
// The question the issue asks then (answered with "No" by default).
QString PreguntaSinImpuestos(const QString& faltan);

// ---------------------------------------------------------------- the road

// A refusal the windows answer in their own way.
class Rechazo : public std::runtime_error {
public:
    enum class Motivo { NumeroOcupado, ConceptosCambiados, SerieOcupada, NoExiste, Pagada };
    Rechazo(Motivo motivo, const QString& texto) : std::runtime_error(texto.toStdString()), m_motivo(motivo), m_texto(texto) {}
    Motivo motivo() const { return m_motivo; }
    const QString& texto() const { return m_texto; }

private:
    Motivo m_motivo;
    QString m_texto;
};

struct Emision {
    int codRecaudacion = 0;
    QString numero;             // the number it was issued with (ten digits)
    bool numeroCambiado = false; // the number proposed had been taken meanwhile
};

// Runs one issue in the series as one unit of work on the module (see the head of this file).
// `numeroTecleado`: the number the user typed, or empty to take the next free one; `propuesto`:
// the number the dialog showed, to tell whether it changed. `insertar(numero)` writes the invoice
// through its database procedure and returns its key (CODRECAUDACION); it may run more than once
// (the unit is run again after a lock conflict). Throws Rechazo (number taken, entries changed,
// series held too long) or fb::ErrorBD; nothing is left written then.
Emision EmitirEnSerie(Tdm& modulo, int codSerie, bool proforma, const QString& numeroTecleado, const QString& propuesto,
                      const std::function<int(const QString& numero)>& insertar);

// What the issue dialog hands to INSERTA_VOLUNTA for a case file's pending entries.
struct FacturaExpediente {
    bool proforma = false;
    int codExpediente = 0;
    int codCliente = 0;
    int codSerie = 0;
    QString numeroTecleado;   // empty: the next free number
    QString numeroPropuesto;
    QDate fecha;
    int porcentajeIva = 0;
    Currency porcentajeIrpf;
    Currency descuento;       // the discount rate (sent as DESCUENTO and EURODESCUENTO)
    QString apeynom, nif, dirsigla, dir, dirnum, provincia, poblacion, codPostal;
    QString iban, banco, sucursal, dc, cuenta;
    Totales totales;
    QString cuentaCliente, cuentaHonorarios, cuentaIva, cuentaIrpf, cuentaProvision;
    int codUsuario = 0;
    // The keys of the entries the dialog showed and summed: exactly these are invoiced, or the
    // issue is refused (Rechazo::ConceptosCambiados) when the pending entries are others now.
    QList<int> conceptos;
};
Emision EmitirFacturaExpediente(Tdm& modulo, const FacturaExpediente& f);

// "Traspasar a factura": the pro-forma becomes an invoice with its key, today's date and the next
// invoice number of its series, and is posted (PROFORMA_VOLUNTA), in one unit of work. Refused
// (fb::ErrorBD with the year's message) when the active year is closed or today is outside it;
// Rechazo::NoExiste when the pro-forma is gone.
Emision TraspasarProforma(Tdm& modulo, int codRecaudacion);

// Deletes a pro-forma and sets its entries back to pending, in one unit of work. Rechazo::Pagada
// when it has a collected amount. False when it no longer existed.
bool EliminarProforma(Tdm& modulo, int codRecaudacion);

} // namespace facturas
