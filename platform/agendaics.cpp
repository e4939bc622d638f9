// iCalendar files of appointments through libical; see agendaics.h.
#include "agendaics.h"

#include <libical/ical.h>

#include <QHash>
#include <QMap>
#include <QUuid>

#include <algorithm>

namespace agenda {

namespace {

// STATE codes 0 to 3 index this table, so its order has to follow EstadoCita; the same table maps
// the values back when reading.
const char* const kOcupacion[] = {"FREE", "TENTATIVE", "BUSY", "OOF"};
// The X-property that carries the busy state. Writing names the property with it, and reading
// skips every other X-property.
const char* const kNombreOcupacion = "X-MICROSOFT-CDO-BUSYSTATUS";

// A wall-clock time as libical's (floating: the zone goes in a TZID parameter), or a day.
icaltimetype aIcal(const QDateTime& d, bool soloFecha)
{
    // Starts from libical's null time and sets no zone, so the result is floating. With soloFecha
    // it is a DATE value whose hour, minute and second stay zero.
    icaltimetype t = icaltime_null_time();
    t.year = d.date().year();
    t.month = d.date().month();
    t.day = d.date().day();
    if (soloFecha) {
        t.is_date = 1;
    } else {
        t.hour = d.time().hour();
        t.minute = d.time().minute();
        t.second = d.time().second();
    }
    return t;
}

icaltimetype aIcalUtc(const QDateTime& d)
{
    // Converts the instant to UTC first and then attaches libical's UTC zone, so the time is
    // written with a trailing Z.
    icaltimetype t = aIcal(d.toUTC(), false);
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

// A null C string becomes a null QString instead of being read.
QString texto(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// ---------------------------------------------------------------- writing

// The zones the file names, each written once as a VTIMEZONE; times go with their TZID, or in
// UTC for the UTC zone (and when the office's zone has no name).
class Zonas {
public:
    // The office's zone.
    static QTimeZone oficina()
    {
        // Falls back to UTC when the machine reports no valid zone, so later calls always get a
        // usable zone.
        const QTimeZone z = QTimeZone::systemTimeZone();
        return z.isValid() ? z : QTimeZone::utc();
    }
    // An invalid zone counts as UTC here, so its times go out in UTC and no VTIMEZONE is needed
    // for it.
    static bool esUtc(const QTimeZone& z) { return !z.isValid() || z.id() == "UTC" || z == QTimeZone::utc(); }

    // A time property of the zone: `cuando` is a local time (an instant).
    icalproperty* propiedad(icalproperty* (*crear)(icaltimetype), const QDateTime& cuando, const QTimeZone& z, bool soloFecha)
    {
        // All-day values are bare dates with no TZID, and they do not add their zone to the set
        // written.
        if (soloFecha) return crear(aIcal(cuando, true));
        if (esUtc(z)) return crear(aIcalUtc(cuando));
        // Any other zone writes the wall-clock time of that zone plus a TZID parameter. The zone
        // is recorded under its id, so each zone is written once however many times it is used.
        icalproperty* p = crear(aIcal(cuando.toTimeZone(z), false));
        const QByteArray id = z.id();
        icalproperty_add_parameter(p, icalparameter_new_tzid(id.constData()));
        m_usadas.insert(id, z);
        return p;
    }
    // The VTIMEZONE of every zone used, with the rules of `anio`.
    void anadir(icalcomponent* cal, int anio) const
    {
        // Runs after every property has been built, because propiedad fills m_usadas as it goes.
        // The map is walked in id order.
        for (auto it = m_usadas.cbegin(); it != m_usadas.cend(); ++it) icalcomponent_add_component(cal, vtimezone(it.value(), anio));
    }

private:
    // The day of a month that is its n-th (1..4, or -1 the last) given weekday.
    static QDate enesimo(int anio, int mes, int n, int diaSemana)
    {
        // n = -1 walks back from the month's last day to the last such weekday.
        if (n < 0) {
            QDate d(anio, mes, QDate(anio, mes, 1).daysInMonth());
            while (d.dayOfWeek() != diaSemana) d = d.addDays(-1);
            return d;
        }
        QDate d(anio, mes, 1);
        while (d.dayOfWeek() != diaSemana) d = d.addDays(1);
        // Example: n = 2 with the first Sunday on the 3rd gives the 10th.
        return d.addDays(7 * (n - 1));
    }
    static icalcomponent* observancia(bool verano, int desde, int hasta, const QString& nombre, const QDateTime& inicio,
                                      const QString& regla)
    {
        icalcomponent* o = verano ? icalcomponent_new_xdaylight() : icalcomponent_new_xstandard();
        icalcomponent_add_property(o, icalproperty_new_dtstart(aIcal(inicio, false)));
        icalcomponent_add_property(o, icalproperty_new_tzoffsetfrom(desde));
        icalcomponent_add_property(o, icalproperty_new_tzoffsetto(hasta));
        if (!nombre.isEmpty()) icalcomponent_add_property(o, icalproperty_new_tzname(nombre.toUtf8().constData()));
        if (!regla.isEmpty()) {
            const QByteArray r = regla.toUtf8();
            icalcomponent_add_property(o, icalproperty_new_rrule(icalrecurrencetype_from_string(r.constData())));
        }
        return o;
    }
    // The zone's yearly changes, as the rules of its current year (the n-th weekday of a month at
    // the wall-clock time of the change) from 1970 on; a zone without changes, its one offset.
    static icalcomponent* vtimezone(const QTimeZone& z, int anio)
    {
        // The same Monday-first order as the BYDAY codes in agendacita.cpp, indexed by dayOfWeek()
        // - 1.
        static const char* const kDias[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
        icalcomponent* vtz = icalcomponent_new_vtimezone();
        icalcomponent_add_property(vtz, icalproperty_new_tzid(z.id().constData()));
        // The year's span in UTC; only transitions inside it are taken as the zone's yearly rules.
        const QDateTime ini(QDate(anio, 1, 1), QTime(0, 0), Qt::UTC), fin(QDate(anio + 1, 1, 1), QTime(0, 0), Qt::UTC);
        const QTimeZone::OffsetDataList cambios = z.hasTransitions() ? z.transitions(ini, fin) : QTimeZone::OffsetDataList();
        // With fewer than two changes that year, the zone gets one STANDARD observance from 1970
        // whose from and to offsets are the same.
        if (cambios.size() < 2) {
            const int off = z.offsetFromUtc(ini);
            icalcomponent_add_component(vtz, observancia(false, off, off, z.abbreviation(ini), QDateTime(QDate(1970, 1, 1), QTime(0, 0)), {}));
            return vtz;
        }
        // Only the first two changes of the year are used: one observance for each direction of
        // the clock change.
        for (const QTimeZone::OffsetData& c : cambios.mid(0, 2)) {
            // The offset one second before the change is the offset it moves away from. Example: a
            // change at 01:00 UTC with a +3600 offset before it has a wall-clock time of 02:00.
            const int antes = z.offsetFromUtc(c.atUtc.addSecs(-1));
            const QDateTime pared = c.atUtc.toOffsetFromUtc(antes);
            const QDate dia = pared.date();
            // A day whose week could run past the month's end is treated as the month's last such
            // weekday. Example: the 27th of a 30-day month gives 34 > 30, so -1; the 12th gives
            // (12 - 1) / 7 + 1 = 2.
            const int n = dia.day() + 7 > dia.daysInMonth() ? -1 : (dia.day() - 1) / 7 + 1;
            const QString regla = QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYDAY=%2%3").arg(dia.month()).arg(n).arg(QLatin1String(kDias[dia.dayOfWeek() - 1]));
            // DTSTART is the first matching day of 1970 at the change's wall-clock time, so the
            // yearly rule covers every date written.
            const QDateTime primera(enesimo(1970, dia.month(), n, dia.dayOfWeek()), pared.time());
            // The observance is DAYLIGHT when the new offset includes a daylight part, STANDARD
            // otherwise.
            icalcomponent_add_component(vtz, observancia(c.daylightTimeOffset > 0, antes, c.offsetFromUtc, c.abbreviation, primera, regla));
        }
        return vtz;
    }

    QMap<QByteArray, QTimeZone> m_usadas;
};

// The zone a recurring appointment is written in: the one it repeats in, else the office's.
QTimeZone zonaDe(const Cita& c)
{
    // Only a pattern whose zone name resolves keeps its own zone. Single appointments, and a name
    // that does not resolve, use the office's zone.
    if (c.tipo == CitaPatron && !c.zona.isEmpty()) {
        const QTimeZone z = zonaDesdeNombre(c.zona);
        if (z.isValid()) return z;
    }
    return Zonas::oficina();
}

void anadirTexto(icalcomponent* ev, icalproperty* (*crear)(const char*), const QString& valor)
{
    if (!valor.isEmpty()) icalcomponent_add_property(ev, crear(valor.toUtf8().constData()));
}

icalcomponent* evento(const Cita& c, const QString& uid, Zonas& zonas)
{
    icalcomponent* ev = icalcomponent_new_vevent();
    icalcomponent_add_property(ev, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(ev, icalproperty_new_dtstamp(aIcalUtc(QDateTime::currentDateTimeUtc())));
    if (c.modificado.isValid()) icalcomponent_add_property(ev, icalproperty_new_lastmodified(aIcalUtc(c.modificado)));
    // A negative stored sequence is written as 0.
    icalcomponent_add_property(ev, icalproperty_new_sequence(std::max(0, c.secuencia)));
    const QTimeZone z = zonaDe(c);
    icalcomponent_add_property(ev, zonas.propiedad(icalproperty_new_dtstart, c.inicio, z, c.todoElDia()));
    // An invalid end takes the start, which gives an event without length.
    icalcomponent_add_property(ev, zonas.propiedad(icalproperty_new_dtend, c.fin.isValid() ? c.fin : c.inicio, z, c.todoElDia()));
    anadirTexto(ev, icalproperty_new_summary, c.asunto);
    anadirTexto(ev, icalproperty_new_location, c.lugar);
    anadirTexto(ev, icalproperty_new_description, c.mensaje);
    // No CATEGORIES property is written when there is no label or the colour matches none of the
    // ten.
    const int etiqueta = indiceEtiqueta(c.etiqueta);
    if (etiqueta >= 0) anadirTexto(ev, icalproperty_new_categories, etiquetas()[etiqueta].texto);
    // A state outside 0..3 writes no busy-status property.
    if (c.estado >= EstadoLibre && c.estado <= EstadoFueraOficina) {
        icalproperty* p = icalproperty_new_x(kOcupacion[c.estado]);
        icalproperty_set_x_name(p, kNombreOcupacion);
        icalcomponent_add_property(ev, p);
    }
    if (c.conAviso()) {
        icalcomponent* alarma = icalcomponent_new_valarm();
        icalcomponent_add_property(alarma, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype disparo;
        disparo.time = icaltime_null_time();
        // The trigger is a negative duration before the start. Example: 15 minutes gives -900
        // seconds.
        disparo.duration = icaldurationtype_from_int(-60 * c.minutosAviso);
        icalcomponent_add_property(alarma, icalproperty_new_trigger(disparo));
        anadirTexto(alarma, icalproperty_new_description, c.asunto.isEmpty() ? QStringLiteral("Recordatorio") : c.asunto);
        icalcomponent_add_component(ev, alarma);
    }
    return ev;
}

// The rule as the file carries it: an UNTIL in UTC for a timed series (in the series' zone
// before), a day for an all-day one.
icalrecurrencetype reglaDelFichero(const Cita& c)
{
    // The agenda stores UNTIL as the series' wall-clock time; this puts it back in the form
    // calendar files use.
    const QByteArray texto = c.regla.trimmed().toUtf8();
    icalrecurrencetype r = icalrecurrencetype_from_string(texto.constData());
    if (icaltime_is_null_time(r.until)) return r;
    const icaltimetype u = r.until;
    // For an all-day series, UNTIL becomes just the date.
    if (c.todoElDia()) {
        r.until = aIcal(QDateTime(QDate(u.year, u.month, u.day), QTime(0, 0)), true);
    } else if (!u.zone) {
        const QDate d(u.year, u.month, u.day);
        const QTime h = u.is_date ? QTime(23, 59, 59) : QTime(u.hour, u.minute, u.second);
        const QTimeZone z = zonaDe(c);
        r.until = aIcalUtc(Zonas::esUtc(z) ? QDateTime(d, h, Qt::UTC) : QDateTime(d, h, z));
    }
    return r;
}

// ---------------------------------------------------------------- reading

// A time of the file as local time: a day stays a day, UTC and zoned times are converted, a
// floating one is kept. `zona` gets the zone it was written in (invalid for floating times and
// days).
QDateTime desdeIcal(icalcomponent* raiz, icalproperty* p, icaltimetype t, QTimeZone* zona = nullptr)
{
    // The out-zone is reset first, so each early return leaves it invalid unless a zone is found
    // below.
    if (zona) *zona = QTimeZone();
    if (icaltime_is_null_time(t)) return {};
    const QDate dia(t.year, t.month, t.day);
    // A DATE stays midnight of that local day, with no conversion.
    if (t.is_date) return QDateTime(dia, QTime(0, 0));
    const QTime hora(t.hour, t.minute, t.second);
    if (icaltime_is_utc(t)) {
        if (zona) *zona = QTimeZone::utc();
        return QDateTime(dia, hora, Qt::UTC).toLocalTime();
    }
    // Only the property's own TZID parameter names the zone; without a property there is none.
    icalparameter* param = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    const QString tzid = param ? texto(icalparameter_get_tzid(param)) : QString();
    if (!tzid.isEmpty()) {
        const QTimeZone z = zonaDesdeNombre(tzid);
        if (z.isValid()) {
            if (zona) *zona = z;
            return QDateTime(dia, hora, z).toLocalTime();
        }
        // A name only the file's VTIMEZONE explains: its offset at that time.
        if (icaltimezone* propia = raiz ? icalcomponent_get_timezone(raiz, tzid.toUtf8().constData()) : nullptr) {
            int dst = 0;
            icaltimetype local = t;
            local.zone = nullptr;
            const int offset = icaltimezone_get_utc_offset(propia, &local, &dst);
            const QTimeZone fija(offset);
            if (zona) *zona = fija;
            return QDateTime(dia, hora, fija).toLocalTime();
        }
    }
    // A zone libical attached itself, with no TZID that resolves, is converted through libical to
    // UTC.
    if (t.zone) {
        const icaltimetype u = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
        if (zona) *zona = QTimeZone::utc();
        return QDateTime(QDate(u.year, u.month, u.day), QTime(u.hour, u.minute, u.second), Qt::UTC).toLocalTime();
    }
    // A floating time is kept as local wall-clock time.
    return QDateTime(dia, hora);
}

QDateTime horaDe(icalcomponent* raiz, icalcomponent* ev, icalproperty_kind tipo, QTimeZone* zona = nullptr)
{
    icalproperty* p = icalcomponent_get_first_property(ev, tipo);
    // A missing property gives an invalid time and an invalid zone.
    if (!p) {
        if (zona) *zona = QTimeZone();
        return {};
    }
    icaltimetype t = icaltime_null_time();
    switch (tipo) {
    case ICAL_DTSTART_PROPERTY: t = icalproperty_get_dtstart(p); break;
    case ICAL_DTEND_PROPERTY: t = icalproperty_get_dtend(p); break;
    case ICAL_RECURRENCEID_PROPERTY: t = icalproperty_get_recurrenceid(p); break;
    case ICAL_LASTMODIFIED_PROPERTY: t = icalproperty_get_lastmodified(p); break;
    case ICAL_DTSTAMP_PROPERTY: t = icalproperty_get_dtstamp(p); break;
    // Other property kinds leave the null time, which desdeIcal turns into an invalid result.
    default: break;
    }
    return desdeIcal(raiz, p, t, zona);
}

// The rule of a recurring event as the agenda keeps it: an UNTIL in UTC or in another zone
// becomes the wall-clock time of the zone the series repeats in (`zona`; invalid: local time).
QString reglaDelEvento(icalrecurrencetype r, const QTimeZone& zona)
{
    // Only a timed UNTIL that carries a zone (UTC included) is moved. A date UNTIL or a floating
    // one is kept as written.
    if (!icaltime_is_null_time(r.until) && !r.until.is_date && r.until.zone) {
        const icaltimetype u = icaltime_convert_to_zone(r.until, icaltimezone_get_utc_timezone());
        const QDateTime instante(QDate(u.year, u.month, u.day), QTime(u.hour, u.minute, u.second), Qt::UTC);
        r.until = aIcal(zona.isValid() ? instante.toTimeZone(zona) : instante.toLocalTime(), false);
    }
    // libical allocates the string; it is copied into a QString and then freed with libical's own
    // call.
    char* s = icalrecurrencetype_as_string_r(&r);
    const QString regla = texto(s);
    icalmemory_free_buffer(s);
    return regla;
}

// A second's precision, in UTC.
QDateTime alSegundo(const QDateTime& d)
{
    // Drops milliseconds and moves to UTC, so stamps read from a file (whole seconds) and stored
    // stamps compare exactly.
    if (!d.isValid()) return {};
    const QDateTime u = d.toUTC();
    return QDateTime(u.date(), QTime(u.time().hour(), u.time().minute(), u.time().second()), Qt::UTC);
}

} // namespace

// A random UUID without braces plus a fixed domain suffix, for events that need a new UID.
QString nuevoUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@pleitora"); }

QByteArray escribirIcs(const QList<Cita>& filas)
{
    icalcomponent* cal = icalcomponent_new_vcalendar();
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//Pleitora//Agenda//ES"));
    Zonas zonas;

    // Pointers into filas, so filas must live until the last pass has run. Only stored patterns
    // (id > 0) can own exceptions.
    QHash<int, const Cita*> patrones;
    for (const Cita& c : filas)
        if (c.tipo == CitaPatron && c.id > 0) patrones.insert(c.id, &c);
    QHash<int, icalcomponent*> eventosPatron;
    QList<icalcomponent*> eventos;

    for (const Cita& c : filas) {
        // Changed and deleted occurrences are left for the second pass, which attaches them to
        // their pattern's event.
        if (c.tipo == CitaSimple || c.tipo == CitaPatron) {
            icalcomponent* ev = evento(c, c.uid, zonas);
            // A pattern whose rule does not parse is written as a plain event with no RRULE. It is
            // not in eventosPatron, so its exceptions are skipped.
            if (c.tipo == CitaPatron && reglaValida(c.regla)) {
                icalcomponent_add_property(ev, icalproperty_new_rrule(reglaDelFichero(c)));
                eventosPatron.insert(c.id, ev);
            }
            eventos << ev;
        }
    }
    for (const Cita& c : filas) {
        if (c.tipo != CitaOcurrenciaCambiada && c.tipo != CitaOcurrenciaBorrada) continue;
        const Cita* patron = patrones.value(c.idPadre);
        icalcomponent* evPatron = eventosPatron.value(c.idPadre);
        // An exception whose pattern is missing, unstored or without a valid rule is not written.
        if (!patron || !evPatron) continue;
        // EXDATE and RECURRENCE-ID name an occurrence by its original start, so that start is
        // rebuilt from the stored index, not taken from the row's new times.
        const QDateTime original = inicioDeOcurrencia(*patron, c.indice);
        if (!original.isValid()) continue;
        const QTimeZone z = zonaDe(*patron);
        if (c.tipo == CitaOcurrenciaBorrada) {
            // A deleted occurrence becomes an EXDATE on the pattern's own event, in the pattern's
            // zone.
            icalcomponent_add_property(evPatron, zonas.propiedad(icalproperty_new_exdate, original, z, patron->todoElDia()));
        } else {
            // A changed occurrence is its own VEVENT with the pattern's UID and its new times; its
            // RECURRENCE-ID uses the pattern's zone.
            icalcomponent* ev = evento(c, patron->uid, zonas);
            icalcomponent_add_property(ev, zonas.propiedad(icalproperty_new_recurrenceid, original, z, patron->todoElDia()));
            eventos << ev;
        }
    }
    // The zones first, as calendar programs expect them.
    zonas.anadir(cal, QDate::currentDate().year());
    // Adding the events to the calendar hands them over, so freeing cal below frees them as well.
    for (icalcomponent* ev : eventos) icalcomponent_add_component(cal, ev);
    char* s = icalcomponent_as_ical_string_r(cal);
    const QByteArray r(s);
    icalmemory_free_buffer(s);
    icalcomponent_free(cal);
    return r;
}

bool leerIcs(const QByteArray& datos, QList<EventoIcs>* eventos, QString* error)
{
    // The list is cleared even when the text is rejected.
    eventos->clear();
    // Adds a terminating NUL for the C parser, since QByteArray::constData alone is not relied on
    // to end the text here.
    const QByteArray texto0 = datos + '\0';
    // Text that does not begin with BEGIN:VCALENDAR is refused before it is parsed.
    icalcomponent* raiz = datos.trimmed().startsWith("BEGIN:VCALENDAR") ? icalparser_parse_string(texto0.constData()) : nullptr;
    // A parse that fails, or whose root is not a VCALENDAR, is freed and reported with the
    // message.
    if (!raiz || icalcomponent_isa(raiz) != ICAL_VCALENDAR_COMPONENT) {
        if (raiz) icalcomponent_free(raiz);
        if (error) *error = QStringLiteral("El fichero no es un calendario (.ics) válido");
        return false;
    }
    // Without METHOD, DTSTAMP is when the event last changed.
    const bool sinMetodo = !icalcomponent_get_first_property(raiz, ICAL_METHOD_PROPERTY);
    for (icalcomponent* ev = icalcomponent_get_first_component(raiz, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(raiz, ICAL_VEVENT_COMPONENT)) {
        EventoIcs e;
        Cita& c = e.cita;
        c.uid = texto(icalcomponent_get_uid(ev));
        QTimeZone zonaInicio;
        icalproperty* pInicio = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
        // The raw start is kept because later steps need to know whether it was a DATE.
        const icaltimetype ini = pInicio ? icalproperty_get_dtstart(pInicio) : icaltime_null_time();
        c.inicio = horaDe(raiz, ev, ICAL_DTSTART_PROPERTY, &zonaInicio);
        if (!c.inicio.isValid()) continue; // an event without a start cannot be placed
        c.fin = horaDe(raiz, ev, ICAL_DTEND_PROPERTY);
        if (!c.fin.isValid()) {
            // With no DTEND, DURATION decides the end. For an all-day event a whole number of days
            // or weeks adds calendar days (P1W gives 7 days); anything else adds seconds.
            const icaldurationtype d = icalcomponent_get_duration(ev);
            if (!icaldurationtype_is_null_duration(d) && !icaldurationtype_is_bad_duration(d))
                c.fin = ini.is_date && d.days + 7 * d.weeks > 0 && d.hours + d.minutes + d.seconds == 0
                            ? c.inicio.addDays(d.days + 7 * d.weeks)
                            : c.inicio.addSecs(icaldurationtype_as_int(d));
        }
        if (ini.is_date) {
            c.opciones |= OpcionTodoElDia;
            // An all-day event always ends at least one day after it starts.
            if (!c.fin.isValid() || c.fin <= c.inicio) c.fin = c.inicio.addDays(1);
        }
        // An end that is still missing or earlier than the start takes the start.
        if (!c.fin.isValid() || c.fin < c.inicio) c.fin = c.inicio;
        c.asunto = texto(icalcomponent_get_summary(ev));
        c.lugar = texto(icalcomponent_get_location(ev));
        c.mensaje = texto(icalcomponent_get_description(ev));
        // Only the first CATEGORIES property is read, matched against the label captions without
        // regard to case.
        if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_CATEGORIES_PROPERTY)) {
            const QString categoria = texto(icalproperty_get_categories(p));
            for (const Etiqueta& et : etiquetas())
                if (et.texto.compare(categoria, Qt::CaseInsensitive) == 0) c.etiqueta = et.bgr;
        }
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY)) {
            // A missing or unknown busy value leaves the state the Cita struct starts with.
            if (qstrcmp(icalproperty_get_x_name(p), kNombreOcupacion) != 0) continue;
            const QByteArray valor = QByteArray(icalproperty_get_x(p)).trimmed().toUpper();
            for (int i = 0; i < 4; ++i)
                if (valor == kOcupacion[i]) c.estado = i;
        }
        // Only the first alarm is read. An absolute trigger counts the minutes from it to the
        // start (09:45 for a 10:00 start gives 15); a relative one reverses the sign (-900 s gives
        // 15). A trigger after the start gives 0.
        if (icalcomponent* alarma = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT)) {
            if (icalproperty* p = icalcomponent_get_first_property(alarma, ICAL_TRIGGER_PROPERTY)) {
                const icaltriggertype t = icalproperty_get_trigger(p);
                c.opciones |= OpcionAviso;
                if (!icaltime_is_null_time(t.time)) {
                    const QDateTime cuando = desdeIcal(raiz, p, t.time);
                    c.minutosAviso = static_cast<int>(qMax<qint64>(0, cuando.secsTo(c.inicio) / 60));
                } else {
                    c.minutosAviso = qMax(0, -icaldurationtype_as_int(t.duration) / 60);
                }
            }
        }
        if (c.conAviso()) c.fechaAviso = c.inicio.addSecs(-60 * c.minutosAviso);
        if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY)) {
            // A series repeats in the zone its start was written in; a floating one, or one in
            // the office's zone, in the office's.
            const QString zona = ini.is_date ? QString() : nombreDeZona(zonaInicio);
            c.regla = reglaDelEvento(icalproperty_get_rrule(p), zona.isEmpty() ? QTimeZone() : zonaInicio);
            // A rule that does not parse with a frequency is kept as text, but the event stays a
            // single appointment.
            if (reglaValida(c.regla)) {
                c.tipo = CitaPatron;
                c.zona = zona;
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(p);
            QDateTime x = desdeIcal(raiz, p, t);
            // A date EXDATE on a timed series takes the series' start time of day, so it can match
            // an occurrence start.
            if (t.is_date && !ini.is_date) x = QDateTime(x.date(), c.inicio.time());
            e.excluidas << x;
        }
        const QDateTime rid = horaDe(raiz, ev, ICAL_RECURRENCEID_PROPERTY);
        // A RECURRENCE-ID makes the event a changed occurrence, even if an RRULE set it as a
        // pattern above.
        if (rid.isValid()) {
            e.recurrenciaId = rid;
            c.tipo = CitaOcurrenciaCambiada;
        }
        e.modificado = alSegundo(horaDe(raiz, ev, ICAL_LASTMODIFIED_PROPERTY));
        // Calendars with METHOD give DTSTAMP another meaning, so it stands in for LAST-MODIFIED
        // only when METHOD is absent.
        if (!e.modificado.isValid() && sinMetodo) e.modificado = alSegundo(horaDe(raiz, ev, ICAL_DTSTAMP_PROPERTY));
        // Without a SEQUENCE property, secuencia is left as it was.
        if (icalcomponent_get_first_property(ev, ICAL_SEQUENCE_PROPERTY)) e.secuencia = std::max(0, icalcomponent_get_sequence(ev));
        // Written again, the event keeps its stamps.
        c.secuencia = std::max(0, e.secuencia);
        if (e.modificado.isValid()) c.modificado = e.modificado.toLocalTime();
        eventos->append(e);
    }
    // Freeing the root frees every event read from it; everything kept was copied into QStrings
    // and QDateTimes.
    icalcomponent_free(raiz);
    return true;
}

Cotejo cotejarConFila(const Cita& fila, const EventoIcs& evento)
{
    // Both stamps go through alSegundo, so stored milliseconds cannot make equal times differ.
    const int secuencia = std::max(0, evento.secuencia);
    const QDateTime deFila = alSegundo(fila.modificado);
    // When both modification times are known and differ, the newer side wins and sequence is not
    // looked at.
    if (deFila.isValid() && evento.modificado.isValid() && deFila != evento.modificado)
        return deFila > evento.modificado ? Cotejo::Conservar : Cotejo::Sobrescribir;
    // Otherwise a higher stored sequence keeps the row. Example: row 4 against event 3 gives
    // Conservar.
    if (fila.secuencia > secuencia) return Cotejo::Conservar;
    // Equal known times and equal sequences mean nothing changed. Example: a row at 10:00:05.300
    // and an event at 10:00:05, both sequence 3, give Igual.
    if (deFila.isValid() && evento.modificado.isValid() && fila.secuencia == secuencia) return Cotejo::Igual;
    // In every remaining case, such as a missing stamp or a higher sequence in the file, the
    // file's version replaces the row.
    return Cotejo::Sobrescribir;
}

} // namespace agenda
