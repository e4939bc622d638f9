// iCalendar (.ics) files of appointments, written and read with libical: what desktop and mail
// calendars (Outlook among them) exchange. One VEVENT per single appointment and per recurring
// one (RRULE, with EXDATE for the occurrences deleted alone); an occurrence changed alone is a
// VEVENT with the pattern's UID and a RECURRENCE-ID. Label, show-time-as and reminder travel as
// CATEGORIES, X-MICROSOFT-CDO-BUSYSTATUS and a VALARM.
//
// Times are written in the office's zone (TZID with its VTIMEZONE; a recurring appointment that
// repeats in another zone, in that one), all-day ones as days, DTSTAMP and LAST-MODIFIED in UTC,
// and the row's change count as SEQUENCE. Read, a time in UTC or with a TZID (an IANA or a
// Windows name, else the file's own VTIMEZONE) becomes local time and a floating one stays as
// written; a recurring event keeps the zone it repeats in and its UNTIL in that zone.
#pragma once

#include "agendacita.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace agenda {

// The file of these rows (singles, patterns, changed and deleted occurrences). Each row is
// written with its `uid`; occurrences take their pattern's (found by idPadre among the rows).
QByteArray escribirIcs(const QList<Cita>& filas);

// One event of a file: the appointment (uid, times, subject, visit type, note, label, state,
// reminder, and for a recurring one its rule, tipo CitaPatron), and for an occurrence changed
// alone the start it had in the series (`recurrenciaId`, tipo CitaOcurrenciaCambiada).
struct EventoIcs {
    Cita cita;
    QDateTime recurrenciaId;
    QList<QDateTime> excluidas; // EXDATE: occurrences deleted alone
    // When the event last changed (LAST-MODIFIED, else DTSTAMP in a file without METHOD; UTC;
    // invalid when the file says neither) and its SEQUENCE (-1 when the file has none).
    QDateTime modificado;
    int secuencia = -1;
};

// How an event of a calendar file stands to the row it is linked to:
//   Sobrescribir  the event is the later: it is written over the row
//   Igual         the row is as the event was written (same change time and count): nothing to do
//   Conservar     the row changed after the event's last change: it is kept as it is
// Compared by change time (to the second, in UTC), the counts deciding within one second; a row
// or an event without change time is compared by count alone.
enum class Cotejo { Sobrescribir, Igual, Conservar };
Cotejo cotejarConFila(const Cita& fila, const EventoIcs& evento);

// Reads the events of a file; false with the reason when it is not a calendar. Each event's
// stamps go in its appointment too (secuencia, modificado in local time), so that it is written
// again as it came.
bool leerIcs(const QByteArray& datos, QList<EventoIcs>* eventos, QString* error = nullptr);

// A new unique event id.
QString nuevoUid();

} // namespace agenda
