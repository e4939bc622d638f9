// An appointment as the agenda widget sees it, and its recurrence: iCalendar RRULE text expanded
// with libical into the occurrences a view shows, less those changed or deleted alone. The codes
// of kind, options, state and label are in agendacodigos.h.
#pragma once

#include "agendacodigos.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QList>
#include <QString>

#include <optional>

namespace agenda {

struct Cita {
    int id = 0;                 // 0 while not stored
    int idPadre = 0;            // the pattern of a changed or deleted occurrence
    int tipo = CitaSimple;
    QDateTime inicio, fin;
    int opciones = 0;
    QString asunto;
    QString lugar;              // the visit type
    QString mensaje;
    int indice = -1;            // occurrence index (changed/deleted occurrences, expanded ones)
    QString regla;              // RRULE of a pattern
    QDateTime fechaAviso;
    int minutosAviso = 0;
    int estado = EstadoOcupado;
    std::optional<int> etiqueta; // BGR colour; none for "Ninguno"
    QString uid;                // the calendar-file event it is linked to
    int usuario = 0;
    int cliente = 0;
    QString nombreCliente;
    int actuacion = 0;
    // The time zone a recurring appointment repeats in when it is not the office's (an IANA name,
    // "UTC" or a fixed offset "UTC+01:00"); empty: the office's. Its start and end stay in local
    // time; its rule counts in that zone (and UNTIL in that zone's wall-clock time).
    QString zona;
    // How many times the stored row has changed and when it last did (local time; invalid when
    // unknown): what a calendar file carries as SEQUENCE and LAST-MODIFIED.
    int secuencia = 0;
    QDateTime modificado;

    bool todoElDia() const { return opciones & OpcionTodoElDia; }
    bool conAviso() const { return opciones & OpcionAviso; }
    // An occurrence computed from a pattern (not a row of its own).
    bool esOcurrencia() const { return tipo == CitaPatron && indice >= 0; }
    // The end used for overlaps: an appointment without length takes one second.
    QDateTime finEfectivo() const { return fin > inicio ? fin : inicio.addSecs(1); }
};

// True when both take some of the same time.
bool seSolapan(const Cita& a, const Cita& b);
// True when the appointment takes some time of [desde, hasta).
bool enRango(const Cita& c, const QDateTime& desde, const QDateTime& hasta);

// ---- time zones
// The zone a calendar names: an IANA name, a Windows name as Outlook writes them ("Romance
// Standard Time"), a name that ends in an IANA one ("/mozilla.org/20050126_1/Europe/Madrid"),
// "UTC"/"GMT"/"Z" or a fixed offset "UTC+01:00". Invalid when none of these.
QTimeZone zonaDesdeNombre(const QString& nombre);
// The name a recurring appointment keeps for a zone: empty for the office's (the machine's).
QString nombreDeZona(const QTimeZone& zona);

// ---- recurrence rules
// Whether libical reads the text as a rule with a frequency.
bool reglaValida(const QString& regla);

struct Ocurrencia {
    int indice = 0;
    QDateTime inicio, fin;
};
// The occurrences of a pattern that take time in [desde, hasta), each with its index in the
// series (counted from the pattern's start). At most `maximo` occurrences are walked.
QList<Ocurrencia> ocurrencias(const Cita& patron, const QDateTime& desde, const QDateTime& hasta, int maximo = 200000);
// The start of occurrence `indice` (invalid when the series has no such occurrence).
QDateTime inicioDeOcurrencia(const Cita& patron, int indice);
// The index of the occurrence that starts at `inicio` (-1 when none does).
int indiceDeOcurrencia(const Cita& patron, const QDateTime& inicio);
// The end of the last occurrence; invalid when the rule never ends.
QDateTime finDeSerie(const Cita& patron);

// What a view shows of [desde, hasta): single appointments and changed occurrences that take
// time in it, and each pattern's occurrences less those changed or deleted alone, in start order.
// Deleted-occurrence rows and patterns themselves are not shown.
QList<Cita> citasEnRango(const QList<Cita>& filas, const QDateTime& desde, const QDateTime& hasta);

// ---- the rule as the appointment editor offers it
enum class Frecuencia { Ninguna, Diaria, Semanal, Mensual, Anual };
struct Repeticion {
    Frecuencia frecuencia = Frecuencia::Ninguna;
    int intervalo = 1;          // every n days/weeks/months/years
    QList<int> diasSemana;      // weekly: Qt::DayOfWeek values (1 Monday .. 7 Sunday); empty: the start's day
    int veces = 0;              // number of occurrences (0: not limited by count)
    QDate hasta;                // last day (invalid: not limited by date)
};
// The RRULE text of a repetition ("" for none).
QString reglaDesde(const Repeticion& r);
// The repetition a rule describes (Ninguna when the text is empty or not a rule).
Repeticion repeticionDesde(const QString& regla);

} // namespace agenda
