// Direct-debit remittances: the invoices that can go into one, a remittance created over the
// ticked invoices, and the show procedures of the remittance window (frmremesasbancarias.h) and
// its creation dialog (frmaltaremesabancaria.h). Each write is one unit of work.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------- the windows

// The remittance window (one per main window): remittances newest first, the invoices of the
// selected one below, with creation, "Pagos", the exports of the invoices and delete.
void GestionRemesasBancarias();
// The creation dialog "Alta de remesas bancarias", modally.
void AltaRemesaBancaria();

// ---------------------------------------------------------------- candidates

// The invoices a new remittance can hold: in no remittance, with the client's bank, a positive
// total and something still owed (compared in whole cents), by client name; returned invoices
// are candidates again. Columns CODRECAUDACION, MARCA, CLIENTE_APEYNOM, FECHAEMISION,
// ULTFACTURA, DEUDA.
QString SqlCandidatosRemesa();

// ---------------------------------------------------------------- creation

// The dialog's dates: an unset date (empty, or before day 100 of the date scale) is `hoy`.
QDate FechaRemesa(const QDate& fecha, const QDate& hoy = QDate::currentDate());

// What the dialog's "Grabar" checks before writing, in order: a text (trimmed) and at least one
// ticked invoice. The message to show, or "" when the remittance can be created.
QString ComprobarAltaRemesa(const QString& texto, int marcadas);

struct DatosRemesa {
    QString texto;  // trimmed and cut to 100 characters when written
    QDate emision;  // FechaRemesa applied when written
    QDate cargo;
};

struct RemesaCreada {
    int codigo = 0;   // 0: nothing was created (none of the invoices could still join)
    int recibos = 0;  // invoices it holds
    Currency importe; // what they still owe, the amount charged to the clients
};

// Creates the remittance in one unit of work: its key from SP_REMESASBANCARIAS, its row ('N',
// not applied), and each invoice given joins only while it is still a candidate (another
// workstation may have taken it, or it may have been collected, meanwhile: it is left out, and a
// row another workstation is writing at this moment is left out too). The count and amount are
// read back from what the remittance holds. When no invoice could join, nothing is written.
RemesaCreada CrearRemesa(const DatosRemesa& datos, const QList<int>& facturas, Tdm& modulo = *dm);

// "Se han incluido N recibos en la remesa".
QString MensajeRemesaCreada(int recibos);

// ---------------------------------------------------------------- the remittance window's checks

// The applied flag of the remittance as committed now (false when it does not exist).
bool RemesaAplicada(int codigo, Tdm& modulo = *dm);

// "Pagos" in one unit of work: DARCOBRODOMI collects, under a lock of the remittance's row, the
// amount each of its invoices still owes (paid ones are skipped) dated the charge date, with its
// posting, and marks the remittance applied; refused when it already is, or when the charge
// date's fiscal year is closed or does not exist. An invoice issued after the charge date, or
// without a bank account, is not collected and leaves the remittance: the returned list names
// each one ("Factura N (client), emitida el dd/MM/yyyy" or "..., sin cuenta de domiciliación").
// Throws fb::ErrorBD on a refusal, with nothing written.
QStringList AplicarRemesa(int codigo, Tdm& modulo = *dm);
// The notice of the invoices "Pagos" left out, with the reason; empty for none.
QString MensajeFacturasNoCobradas(const QStringList& facturas);

// The open windows that list invoices (the register, the client and case file windows, the
// retainers, the listings, this window) and the journal, re-queried at their current row after
// "Pagos" collected the invoices of a remittance.
void RefrescarListasTrasRemesa();

// The text shown for a refusal of the database (the rule's own message when it is one).
QString TextoErrorRemesa(const fb::ErrorBD& e);
