// Appointments and their recurrence through libical; see agendacita.h.
#include "agendacita.h"

#include <libical/ical.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace agenda {

namespace {

icaltimetype aIcal(const QDateTime& d)
{
    icaltimetype t = icaltime_null_time();
    t.year = d.date().year();
    t.month = d.date().month();
    t.day = d.date().day();
    t.hour = d.time().hour();
    t.minute = d.time().minute();
    t.second = d.time().second();
    t.is_date = 0;
    return t;
}

// The zone a pattern's series counts in (invalid: local time).
QTimeZone zonaSerie(const Cita& p) { return p.zona.isEmpty() ? QTimeZone() : zonaDesdeNombre(p.zona); }

// A local time as the wall-clock time of the series' zone, and back.
QDateTime enZona(const QDateTime& local, const QTimeZone& z) { return z.isValid() ? local.toTimeZone(z) : local; }
QDateTime aLocal(const icaltimetype& t, const QTimeZone& z)
{
    const QDate d(t.year, t.month, t.day);
    const QTime h = t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second);
    return z.isValid() ? QDateTime(d, h, z).toLocalTime() : QDateTime(d, h);
}

// The pattern's rule ready to count in the series' wall-clock time: an UNTIL written in UTC or in
// another zone (as calendar programs write it) is turned into that wall-clock time, and an UNTIL
// that is a day takes the whole day.
icalrecurrencetype reglaEnZona(const QString& regla, const QTimeZone& z)
{
    const QByteArray texto = regla.trimmed().toUtf8();
    icalerror_clear_errno();
    icalrecurrencetype r = icalrecurrencetype_from_string(texto.constData());
    if (r.freq == ICAL_NO_RECURRENCE || icaltime_is_null_time(r.until)) return r;
    icaltimetype u = r.until;
    if (u.is_date) {
        u.is_date = 0;
        u.hour = 23;
        u.minute = 59;
        u.second = 59;
        u.zone = nullptr;
    } else if (u.zone) {
        const icaltimetype utc = icaltime_convert_to_zone(u, icaltimezone_get_utc_timezone());
        const QDateTime instante(QDate(utc.year, utc.month, utc.day), QTime(utc.hour, utc.minute, utc.second), Qt::UTC);
        const QDateTime pared = z.isValid() ? instante.toTimeZone(z) : instante.toLocalTime();
        u = aIcal(pared);
    }
    r.until = u;
    return r;
}

// A libical iterator over a pattern's series, freed with the object. It counts in the series'
// wall-clock time (the office's, or the zone the appointment repeats in).
class Iterador {
public:
    Iterador(const Cita& patron) : m_zona(zonaSerie(patron))
    {
        if (patron.regla.trimmed().isEmpty() || !patron.inicio.isValid()) return;
        const icalrecurrencetype r = reglaEnZona(patron.regla, m_zona);
        if (r.freq == ICAL_NO_RECURRENCE) return;
        m_it = icalrecur_iterator_new(r, aIcal(enZona(patron.inicio, m_zona)));
    }
    ~Iterador()
    {
        if (m_it) icalrecur_iterator_free(m_it);
    }
    Iterador(const Iterador&) = delete;
    Iterador& operator=(const Iterador&) = delete;
    // The next start in local time, invalid (null) at the end of the series.
    QDateTime siguiente()
    {
        const icaltimetype t = siguienteIcal();
        if (icaltime_is_null_time(t)) return {};
        return aLocal(t, m_zona);
    }
    // The next start in the series' wall-clock time.
    icaltimetype siguienteIcal() { return m_it ? icalrecur_iterator_next(m_it) : icaltime_null_time(); }
    const QTimeZone& zona() const { return m_zona; }

private:
    QTimeZone m_zona;
    icalrecur_iterator* m_it = nullptr;
};

const char* const kDias[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

} // namespace

QTimeZone zonaDesdeNombre(const QString& nombre)
{
    const QString n = nombre.trimmed();
    if (n.isEmpty()) return {};
    for (const char* utc : {"UTC", "GMT", "Z", "Etc/UTC", "Etc/GMT", "Coordinated Universal Time"})
        if (n.compare(QLatin1String(utc), Qt::CaseInsensitive) == 0) return QTimeZone::utc();
    const QByteArray id = n.toUtf8();
    // An IANA name, or an offset from UTC ("UTC+01:00").
    if (!id.contains(' ')) {
        const QTimeZone z(id);
        if (z.isValid()) return z;
    }
    // The Windows names Outlook and Exchange write.
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    if (!iana.isEmpty()) {
        const QTimeZone z(iana);
        if (z.isValid()) return z;
    }
    // A name that ends in an IANA one ("/mozilla.org/20050126_1/Europe/Madrid").
    const QStringList partes = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = std::max<qsizetype>(0, partes.size() - 3); i < partes.size(); ++i) {
        const QByteArray cola = partes.mid(i).join(QLatin1Char('/')).toUtf8();
        if (!cola.contains('/') || cola.contains(' ')) continue;
        const QTimeZone z(cola);
        if (z.isValid()) return z;
    }
    return {};
}

QString nombreDeZona(const QTimeZone& zona)
{
    if (!zona.isValid() || zona.id() == QTimeZone::systemTimeZoneId()) return {};
    if (zona == QTimeZone::utc() || zona.id() == "UTC") return QStringLiteral("UTC");
    return QString::fromUtf8(zona.id());
}

bool seSolapan(const Cita& a, const Cita& b) { return a.inicio < b.finEfectivo() && b.inicio < a.finEfectivo(); }

bool enRango(const Cita& c, const QDateTime& desde, const QDateTime& hasta)
{
    return c.inicio < hasta && c.finEfectivo() > desde;
}

bool reglaValida(const QString& regla)
{
    if (regla.trimmed().isEmpty()) return false;
    const QByteArray texto = regla.trimmed().toUtf8();
    icalerror_clear_errno();
    const icalrecurrencetype r = icalrecurrencetype_from_string(texto.constData());
    return r.freq != ICAL_NO_RECURRENCE && icalerrno == ICAL_NO_ERROR;
}

QList<Ocurrencia> ocurrencias(const Cita& patron, const QDateTime& desde, const QDateTime& hasta, int maximo)
{
    // The walk compares libical's own times (in the series' wall-clock time): building a local
    // QDateTime per occurrence of a long series would cost more than the rule itself. The range's
    // ends are widened by a day in another zone and each occurrence found is checked in local time.
    QList<Ocurrencia> r;
    const int duracion = static_cast<int>(std::max<qint64>(patron.inicio.secsTo(patron.fin), 0));
    const icaldurationtype largo = icaldurationtype_from_int(std::max(duracion, 1));
    Iterador it(patron);
    const QTimeZone& z = it.zona();
    const icaltimetype d = aIcal(z.isValid() ? enZona(desde, z).addDays(-1) : desde);
    const icaltimetype h = aIcal(z.isValid() ? enZona(hasta, z).addDays(1) : hasta);
    int indice = 0;
    for (icaltimetype t = it.siguienteIcal(); !icaltime_is_null_time(t) && indice < maximo; t = it.siguienteIcal(), ++indice) {
        if (icaltime_compare(t, h) >= 0) break;
        if (icaltime_compare(icaltime_add(t, largo), d) <= 0) continue;
        const QDateTime ini = aLocal(t, z);
        // An all-day appointment lasts whole days, whatever the clock does on them.
        const QDateTime fin = patron.todoElDia() ? ini.addDays(patron.inicio.daysTo(patron.fin)) : ini.addSecs(duracion);
        if (z.isValid() && (ini >= hasta || std::max(fin, ini.addSecs(1)) <= desde)) continue;
        r << Ocurrencia{indice, ini, fin};
    }
    return r;
}

QDateTime inicioDeOcurrencia(const Cita& patron, int indice)
{
    if (indice < 0) return {};
    Iterador it(patron);
    QDateTime ini = it.siguiente();
    for (int i = 0; i < indice && ini.isValid(); ++i) ini = it.siguiente();
    return ini;
}

int indiceDeOcurrencia(const Cita& patron, const QDateTime& inicio)
{
    Iterador it(patron);
    int i = 0;
    for (QDateTime ini = it.siguiente(); ini.isValid() && ini <= inicio; ini = it.siguiente(), ++i)
        if (ini == inicio) return i;
    return -1;
}

QDateTime finDeSerie(const Cita& patron)
{
    if (!reglaValida(patron.regla)) return patron.fin;
    const icalrecurrencetype r = reglaEnZona(patron.regla, zonaSerie(patron));
    if (r.count == 0 && icaltime_is_null_time(r.until)) return {};
    const qint64 duracion = std::max<qint64>(patron.inicio.secsTo(patron.fin), 0);
    Iterador it(patron);
    QDateTime ultimo;
    for (QDateTime ini = it.siguiente(); ini.isValid(); ini = it.siguiente()) ultimo = ini;
    if (!ultimo.isValid()) return patron.fin;
    return patron.todoElDia() ? ultimo.addDays(patron.inicio.daysTo(patron.fin)) : ultimo.addSecs(duracion);
}

QList<Cita> citasEnRango(const QList<Cita>& filas, const QDateTime& desde, const QDateTime& hasta)
{
    QList<Cita> r;
    QHash<int, QSet<int>> excepciones; // pattern -> occurrences changed or deleted alone
    for (const Cita& c : filas)
        if ((c.tipo == CitaOcurrenciaCambiada || c.tipo == CitaOcurrenciaBorrada) && c.idPadre > 0)
            excepciones[c.idPadre].insert(c.indice);
    for (const Cita& c : filas) {
        switch (c.tipo) {
        case CitaPatron: {
            const QSet<int> fuera = excepciones.value(c.id);
            for (const Ocurrencia& o : ocurrencias(c, desde, hasta)) {
                if (fuera.contains(o.indice)) continue;
                Cita oc = c;
                oc.indice = o.indice;
                oc.inicio = o.inicio;
                oc.fin = o.fin;
                r << oc;
            }
            break;
        }
        case CitaOcurrenciaBorrada:
            break;
        default:
            if (enRango(c, desde, hasta)) r << c;
        }
    }
    // Sorted by start, the longer first, on keys computed once (comparing local times is slow).
    std::vector<std::tuple<qint64, qint64, int>> claves;
    claves.reserve(r.size());
    for (int i = 0; i < r.size(); ++i) claves.emplace_back(r[i].inicio.toMSecsSinceEpoch(), -r[i].fin.toMSecsSinceEpoch(), i);
    std::stable_sort(claves.begin(), claves.end());
    QList<Cita> ordenadas;
    ordenadas.reserve(r.size());
    for (const auto& k : claves) ordenadas << r[std::get<2>(k)];
    return ordenadas;
}

QString reglaDesde(const Repeticion& rep)
{
    static const char* const kFrec[] = {"", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    if (rep.frecuencia == Frecuencia::Ninguna) return {};
    QString s = QStringLiteral("FREQ=%1").arg(QLatin1String(kFrec[static_cast<int>(rep.frecuencia)]));
    if (rep.intervalo > 1) s += QStringLiteral(";INTERVAL=%1").arg(rep.intervalo);
    if (rep.frecuencia == Frecuencia::Semanal && !rep.diasSemana.isEmpty()) {
        QList<int> dias = rep.diasSemana;
        std::sort(dias.begin(), dias.end());
        QStringList nombres;
        for (int d : dias)
            if (d >= 1 && d <= 7) nombres << QLatin1String(kDias[d - 1]);
        s += QStringLiteral(";BYDAY=") + nombres.join(QLatin1Char(','));
    }
    if (rep.veces > 0)
        s += QStringLiteral(";COUNT=%1").arg(rep.veces);
    else if (rep.hasta.isValid())
        s += QStringLiteral(";UNTIL=%1T235959").arg(rep.hasta.toString(QStringLiteral("yyyyMMdd")));
    return s;
}

Repeticion repeticionDesde(const QString& regla)
{
    Repeticion rep;
    if (!reglaValida(regla)) return rep;
    const QByteArray texto = regla.trimmed().toUtf8();
    const icalrecurrencetype r = icalrecurrencetype_from_string(texto.constData());
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE: rep.frecuencia = Frecuencia::Diaria; break;
    case ICAL_WEEKLY_RECURRENCE: rep.frecuencia = Frecuencia::Semanal; break;
    case ICAL_MONTHLY_RECURRENCE: rep.frecuencia = Frecuencia::Mensual; break;
    case ICAL_YEARLY_RECURRENCE: rep.frecuencia = Frecuencia::Anual; break;
    default: return rep; // hourly and finer rules are kept as text but not offered
    }
    rep.intervalo = std::max<int>(r.interval, 1);
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const icalrecurrencetype_weekday d = icalrecurrencetype_day_day_of_week(r.by_day[i]);
        // libical counts Sunday as 1.
        if (d >= ICAL_SUNDAY_WEEKDAY && d <= ICAL_SATURDAY_WEEKDAY) rep.diasSemana << (d == ICAL_SUNDAY_WEEKDAY ? 7 : d - 1);
    }
    rep.veces = r.count;
    if (!icaltime_is_null_time(r.until)) rep.hasta = QDate(r.until.year, r.until.month, r.until.day);
    return rep;
}

} // namespace agenda
