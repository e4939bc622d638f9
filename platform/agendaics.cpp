// iCalendar files of appointments through libical; see agendaics.h.
#include "agendaics.h"

#include <libical/ical.h>

#include <QHash>
#include <QUuid>

namespace agenda {

namespace {

const char* const kOcupacion[] = {"FREE", "TENTATIVE", "BUSY", "OOF"};
const char* const kNombreOcupacion = "X-MICROSOFT-CDO-BUSYSTATUS";

icaltimetype aIcal(const QDateTime& d, bool soloFecha)
{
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

// A file's time as local time: UTC and zoned times are converted, floating ones kept.
QDateTime desdeIcal(icaltimetype t)
{
    if (icaltime_is_null_time(t)) return {};
    if (t.is_date) return QDateTime(QDate(t.year, t.month, t.day), QTime(0, 0));
    if (!icaltime_is_utc(t) && t.zone) t = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
    const QDateTime d(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    if (icaltime_is_utc(t)) return QDateTime(d.date(), d.time(), Qt::UTC).toLocalTime();
    return d;
}

QString texto(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

void anadirTexto(icalcomponent* ev, icalproperty* (*crear)(const char*), const QString& valor)
{
    if (!valor.isEmpty()) icalcomponent_add_property(ev, crear(valor.toUtf8().constData()));
}

icalcomponent* evento(const Cita& c, const QString& uid)
{
    icalcomponent* ev = icalcomponent_new_vevent();
    icalcomponent_add_property(ev, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(ev, icalproperty_new_dtstamp(aIcal(QDateTime::currentDateTimeUtc(), false)));
    icalcomponent_add_property(ev, icalproperty_new_dtstart(aIcal(c.inicio, c.todoElDia())));
    icalcomponent_add_property(ev, icalproperty_new_dtend(aIcal(c.fin.isValid() ? c.fin : c.inicio, c.todoElDia())));
    anadirTexto(ev, icalproperty_new_summary, c.asunto);
    anadirTexto(ev, icalproperty_new_location, c.lugar);
    anadirTexto(ev, icalproperty_new_description, c.mensaje);
    const int etiqueta = indiceEtiqueta(c.etiqueta);
    if (etiqueta >= 0) anadirTexto(ev, icalproperty_new_categories, etiquetas()[etiqueta].texto);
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
        disparo.duration = icaldurationtype_from_int(-60 * c.minutosAviso);
        icalcomponent_add_property(alarma, icalproperty_new_trigger(disparo));
        anadirTexto(alarma, icalproperty_new_description, c.asunto.isEmpty() ? QStringLiteral("Recordatorio") : c.asunto);
        icalcomponent_add_component(ev, alarma);
    }
    return ev;
}

} // namespace

QString nuevoUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@pleitora"); }

QByteArray escribirIcs(const QList<Cita>& filas)
{
    icalcomponent* cal = icalcomponent_new_vcalendar();
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//Pleitora//Agenda//ES"));

    QHash<int, const Cita*> patrones;
    for (const Cita& c : filas)
        if (c.tipo == CitaPatron && c.id > 0) patrones.insert(c.id, &c);
    QHash<int, icalcomponent*> eventosPatron;

    for (const Cita& c : filas) {
        if (c.tipo == CitaSimple || c.tipo == CitaPatron) {
            icalcomponent* ev = evento(c, c.uid);
            if (c.tipo == CitaPatron && reglaValida(c.regla)) {
                const QByteArray regla = c.regla.trimmed().toUtf8();
                icalcomponent_add_property(ev, icalproperty_new_rrule(icalrecurrencetype_from_string(regla.constData())));
                eventosPatron.insert(c.id, ev);
            }
            icalcomponent_add_component(cal, ev);
        }
    }
    for (const Cita& c : filas) {
        if (c.tipo != CitaOcurrenciaCambiada && c.tipo != CitaOcurrenciaBorrada) continue;
        const Cita* patron = patrones.value(c.idPadre);
        icalcomponent* evPatron = eventosPatron.value(c.idPadre);
        if (!patron || !evPatron) continue;
        const QDateTime original = inicioDeOcurrencia(*patron, c.indice);
        if (!original.isValid()) continue;
        if (c.tipo == CitaOcurrenciaBorrada) {
            icalcomponent_add_property(evPatron, icalproperty_new_exdate(aIcal(original, patron->todoElDia())));
        } else {
            icalcomponent* ev = evento(c, patron->uid);
            icalcomponent_add_property(ev, icalproperty_new_recurrenceid(aIcal(original, patron->todoElDia())));
            icalcomponent_add_component(cal, ev);
        }
    }
    char* s = icalcomponent_as_ical_string_r(cal);
    const QByteArray r(s);
    icalmemory_free_buffer(s);
    icalcomponent_free(cal);
    return r;
}

bool leerIcs(const QByteArray& datos, QList<EventoIcs>* eventos, QString* error)
{
    eventos->clear();
    const QByteArray texto0 = datos + '\0';
    icalcomponent* raiz = datos.trimmed().startsWith("BEGIN:VCALENDAR") ? icalparser_parse_string(texto0.constData()) : nullptr;
    if (!raiz || icalcomponent_isa(raiz) != ICAL_VCALENDAR_COMPONENT) {
        if (raiz) icalcomponent_free(raiz);
        if (error) *error = QStringLiteral("El fichero no es un calendario (.ics) válido");
        return false;
    }
    for (icalcomponent* ev = icalcomponent_get_first_component(raiz, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(raiz, ICAL_VEVENT_COMPONENT)) {
        EventoIcs e;
        Cita& c = e.cita;
        c.uid = texto(icalcomponent_get_uid(ev));
        const icaltimetype ini = icalcomponent_get_dtstart(ev);
        c.inicio = desdeIcal(ini);
        if (!c.inicio.isValid()) continue; // an event without a start cannot be placed
        c.fin = desdeIcal(icalcomponent_get_dtend(ev));
        if (ini.is_date) {
            c.opciones |= OpcionTodoElDia;
            if (!c.fin.isValid() || c.fin <= c.inicio) c.fin = c.inicio.addDays(1);
        }
        if (!c.fin.isValid() || c.fin < c.inicio) c.fin = c.inicio;
        c.asunto = texto(icalcomponent_get_summary(ev));
        c.lugar = texto(icalcomponent_get_location(ev));
        c.mensaje = texto(icalcomponent_get_description(ev));
        if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_CATEGORIES_PROPERTY)) {
            const QString categoria = texto(icalproperty_get_categories(p));
            for (const Etiqueta& et : etiquetas())
                if (et.texto.compare(categoria, Qt::CaseInsensitive) == 0) c.etiqueta = et.bgr;
        }
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY)) {
            if (qstrcmp(icalproperty_get_x_name(p), kNombreOcupacion) != 0) continue;
            const QByteArray valor = QByteArray(icalproperty_get_x(p)).trimmed().toUpper();
            for (int i = 0; i < 4; ++i)
                if (valor == kOcupacion[i]) c.estado = i;
        }
        if (icalcomponent* alarma = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT)) {
            if (icalproperty* p = icalcomponent_get_first_property(alarma, ICAL_TRIGGER_PROPERTY)) {
                const icaltriggertype t = icalproperty_get_trigger(p);
                c.opciones |= OpcionAviso;
                if (!icaltime_is_null_time(t.time)) {
                    const QDateTime cuando = desdeIcal(t.time);
                    c.minutosAviso = static_cast<int>(qMax<qint64>(0, cuando.secsTo(c.inicio) / 60));
                } else {
                    c.minutosAviso = qMax(0, -icaldurationtype_as_int(t.duration) / 60);
                }
            }
        }
        if (c.conAviso()) c.fechaAviso = c.inicio.addSecs(-60 * c.minutosAviso);
        if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY)) {
            icalrecurrencetype r = icalproperty_get_rrule(p);
            char* s = icalrecurrencetype_as_string_r(&r);
            c.regla = texto(s);
            icalmemory_free_buffer(s);
            if (reglaValida(c.regla)) c.tipo = CitaPatron;
        }
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
            icaltimetype t = icalproperty_get_exdate(p);
            QDateTime x = desdeIcal(t);
            if (t.is_date && !ini.is_date) x.setTime(c.inicio.time());
            e.excluidas << x;
        }
        const icaltimetype rid = icalcomponent_get_recurrenceid(ev);
        if (!icaltime_is_null_time(rid)) {
            e.recurrenciaId = desdeIcal(rid);
            c.tipo = CitaOcurrenciaCambiada;
        }
        eventos->append(e);
    }
    icalcomponent_free(raiz);
    return true;
}

} // namespace agenda
