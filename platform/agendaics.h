// iCalendar (.ics) files of appointments, written and read with libical: what desktop and mail
// calendars (Outlook among them) exchange. One VEVENT per single appointment and per recurring
// one (RRULE, with EXDATE for the occurrences deleted alone); an occurrence changed alone is a
// VEVENT with the pattern's UID and a RECURRENCE-ID. Label, show-time-as and reminder travel as
// CATEGORIES, X-MICROSOFT-CDO-BUSYSTATUS and a VALARM.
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
};

// Reads the events of a file; false with the reason when it is not a calendar.
bool leerIcs(const QByteArray& datos, QList<EventoIcs>* eventos, QString* error = nullptr);

// A new unique event id.
QString nuevoUid();

} // namespace agenda
