// What happens to an issued invoice after its issue, without windows: its collections, their
// undo, a bank return, a new direct-debit account, a new number and its deletion. Each write is
// one unit of work (all of it or nothing, durable once done); the checks that decide what the
// user is told are plain functions. The windows of facturasemitidas.h stand on these.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------- an invoice as read now

struct FilaFactura {
    bool existe = false;
    int codRecaudacion = 0;
    int codExpediente = 0;   // 0 when it has none
    int codSerie = 0;
    QString numero;          // ULTFACTURA
    QDate emision;           // FECHAEMISION
    Currency total;          // EUROTOTAL
    Currency cobrado;        // AEUROIMPORTE
    QString devuelto;        // DEVUELTO
    QString banco;           // CLIENTE_BANCO, trimmed
    Currency cobradoBanco;   // what the collections of remittances ("Pagos") still standing add up to
    QDate cobroBanco;        // the date of the latest of them (invalid when there is none)
};
// The invoice's row as committed now (existe false when there is none).
FilaFactura LeerFactura(int codRecaudacion, Tdm& modulo = *dm);

// The amount still to collect (total minus collected, four decimals), as DAMEDATOS gives it.
Currency ImportePendiente(int codRecaudacion, Tdm& modulo = *dm);
// True when the invoice still owes something, compared in whole cents.
bool TieneDeuda(Currency total, Currency cobrado);

// The register's status line: "DEUDA PENDIENTE: " and the pending amount in the currency format
// when the invoice owes something, else "FACTURA PAGADA TOTALMENTE".
QString TextoEstadoFactura(Currency total, Currency cobrado);

// ---------------------------------------------------------------- closed fiscal years

// The active year is closed.
bool EjercicioActivoCerrado(Tdm& modulo = *dm);
// The year (of a date) is a closed fiscal year.
bool EjercicioCerrado(int ano, Tdm& modulo = *dm);
// The year (of a date) is a fiscal year of the office (open or closed).
bool EjercicioExiste(int ano, Tdm& modulo = *dm);
// Undoing the invoice's collections would touch a closed year: the active year is closed, or a
// collection of it, or a journal line of one, lies in a closed year.
bool CobrosEnEjercicioCerrado(int codRecaudacion, Tdm& modulo = *dm);
// The invoice's own posting (its journal lines without a collection) lies in a closed year.
bool AsientoFacturaEnEjercicioCerrado(int codRecaudacion, Tdm& modulo = *dm);

// ---------------------------------------------------------------- a message to show

struct Aviso {
    QString texto;   // empty: nothing to say, go on
    int tipo = 0;    // MostrarMensaje's kind
    bool vacio() const { return texto.isEmpty(); }
};

// ---------------------------------------------------------------- collecting

// One collection as the collection dialog gives it.
struct DatosCobro {
    int codRecaudacion = 0;
    QDate fecha;             // collection date (without time)
    Currency importe;
    QString concepto;
    QString contrapartida;   // the account box's text, "000-0000000"
    QString documento;
    QString observaciones;
};

// The dialog's checks, in order: a closed year (the active one, or the year of the collection
// date), a missing date, a date whose fiscal year does not exist (`ejercicioExiste` false), an
// amount of zero, an amount above the pending one or of the other sign (in whole cents), a date
// before the issue date (the message ends with that date), a counter-account that is not a whole
// code. Empty when the collection can be recorded.
Aviso ComprobarCobro(const DatosCobro& cobro, Currency pendiente, const QDate& emision, bool ejercicioCerrado,
                     bool ejercicioExiste = true);

// Records the collection and its posting (DARCOBRO) in one unit of work; returns the key of the
// collection. The counter-account goes trimmed. Throws fb::ErrorBD when the database refuses
// (its text is the user's message for the refusals of the collection rules).
int RegistrarCobro(const DatosCobro& cobro, Tdm& modulo = *dm);

// Undoes every collection of the invoice and their postings (ALQ_ELIMINACOBRO), one unit.
void AnularCobros(int codRecaudacion, Tdm& modulo = *dm);

// ---------------------------------------------------------------- bank returns

// The longest return reason kept (what VOLUNTA.MOTIVODEVOLUCION holds).
constexpr int LargoMotivoDevolucion = 60;

// The return's checks, in order: a closed year, already returned (and not charged again by a
// remittance since), not direct-debited (no bank), nothing collected, nothing collected by a
// remittance (a collection recorded by hand is undone with "Anular el pago"). Empty when the
// return can be asked for: a returned invoice charged again in a new remittance can be returned
// again.
Aviso ComprobarDevolucion(const FilaFactura& factura, bool ejercicioCerrado);

// A return can touch a closed year: the active year is closed, or a collection of a remittance
// it would undo is dated in a closed year.
bool DevolucionEnEjercicioCerrado(int codRecaudacion, Tdm& modulo = *dm);

// The return date's checks, in order: a date, not after `hoy`, not before the collection returned
// (`cobro`, the message ends with its date), its fiscal year exists (`ejercicioExiste`) and is
// open (`ejercicioCerrado` false). Empty when the date can be used.
Aviso ComprobarFechaDevolucion(const QDate& fecha, const QDate& cobro, const QDate& hoy, bool ejercicioExiste,
                               bool ejercicioCerrado);
// The same checks for the invoice as it is now, with today's date.
Aviso ComprobarFechaDevolucion(int codRecaudacion, const QDate& fecha, Tdm& modulo = *dm);

// Applies a bank return in one unit of work (DEVOLUCION_RECIBO): what the remittances collected
// of the invoice is undone with its postings, while collections made by other means stand; the
// invoice is flagged returned with its date and reason (cut to LargoMotivoDevolucion), leaves its
// remittance and owes again what the bank returned; the return's movement ('DV', dated the
// return, with its reason, minus the amount returned) stays in its movements. Returns the amount
// returned. All of it or nothing; refused (fb::ErrorBD with the user's text) for a date the
// checks above refuse, and when another workstation returned or undid it meanwhile.
Currency AplicarDevolucion(int codRecaudacion, const QDate& fecha, const QString& motivo, Tdm& modulo = *dm);

// The text of a movement's kind ("Cobro", "Anulación", "Devolución").
QString TextoMovimientoCobro(const QString& tipo);

// ---------------------------------------------------------------- direct-debit account

struct DatosDomiciliacion {
    QString nombre;      // CLIENTE_APEYNOM
    QString iban;        // CLIENTE_IBAN (prefix)
    QString banco;
    QString sucursal;
    QString dc;
    QString cuenta;
};
// Gets the account ready to be written: with a bank, each part filled on the left with '0' to its
// width (an empty IBAN prefix stays empty) and, for an office in Spain, checked with CompruebaIBAN.
// Returns false (the IBAN is wrong) when the save must stop.
bool PrepararDomiciliacion(DatosDomiciliacion& d);
struct DomiciliacionGrabada {
    QString referencia;  // the new mandate reference
    int remesaDejada = 0; // the remittance not charged yet the invoice left (no bank any more), or 0
};
// Writes the account (each part trimmed) and a new mandate reference (REFDOMICI) in one unit of
// work. An invoice left without a bank leaves the remittance it waits in (not charged yet): the
// database takes it out, and the remittance is returned so that the user is told.
DomiciliacionGrabada GrabarDomiciliacion(int codRecaudacion, const DatosDomiciliacion& d, Tdm& modulo = *dm);
// The notice that the invoice left its remittance "N".
QString MensajeSalidaRemesa(int remesa);

// ---------------------------------------------------------------- a new number

// True when the number (filled on the left with '0' to 10) is taken in the series (in any series
// when the office numbers every series as one), the invoice's own number included.
bool ExisteNumeroFactura(const QString& numero, int codSerie, Tdm& modulo = *dm);
// Gives the invoice the number in one unit of work. False, with nothing changed, when the number
// is taken (checked first, and guarded by the series' unique number against another workstation
// doing the same at once).
bool CambiarNumeroFactura(int codRecaudacion, int codSerie, const QString& numero, Tdm& modulo = *dm);

// ---------------------------------------------------------------- deleting

// Deletes the invoice in one unit of work: the case file's entries it billed become billable
// again, and the database takes its posting with it (and, for a retainer's invoice, gives its
// month and one-off entries back and removes its lines; for a record's, frees its entries).
// Throws fb::ErrorBD when it is refused (collected, posted in a closed year, or gone).
void BorrarFactura(int codRecaudacion, Tdm& modulo = *dm);

// ---------------------------------------------------------------- refreshing the other windows

// What changed an invoice: the windows that list invoices are refreshed after each.
enum class CambioFactura { Cobro, Anulacion, Devolucion, Borrado };
// The windows (by object name) whose invoice lists are refreshed after the change made from the
// window `ventana`: that window itself first, then the ones its table names, then the register
// (which lists every invoice) and the journal, and after a return or an undo the remittances'
// window (the invoice may leave its remittance).
QStringList VentanasARefrescar(const QString& ventana, CambioFactura cambio);
// Re-queries, at their current row, the invoice lists of the open windows named (qryFacturas;
// the register's and the journal's qryDatos; with meses, the retainers' months qryMeses and the
// retainers' and records' entries qryConceptos too).
void RefrescarListasFacturas(const QStringList& ventanas, bool meses = false);

// The text shown for a refusal of the database (the rule's own message when it is one).
QString TextoError(const fb::ErrorBD& e);
