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

QDateTime desdeIcal(const icaltimetype& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second));
}

// A libical iterator over a pattern's series, freed with the object.
class Iterador {
public:
    Iterador(const Cita& patron)
    {
        if (patron.regla.trimmed().isEmpty() || !patron.inicio.isValid()) return;
        const QByteArray texto = patron.regla.trimmed().toUtf8();
        icalerror_clear_errno();
        const icalrecurrencetype r = icalrecurrencetype_from_string(texto.constData());
        if (r.freq == ICAL_NO_RECURRENCE) return;
        m_it = icalrecur_iterator_new(r, aIcal(patron.inicio));
    }
    ~Iterador()
    {
        if (m_it) icalrecur_iterator_free(m_it);
    }
    Iterador(const Iterador&) = delete;
    Iterador& operator=(const Iterador&) = delete;
    // The next start, invalid (null) at the end of the series.
    QDateTime siguiente()
    {
        const icaltimetype t = siguienteIcal();
        if (icaltime_is_null_time(t)) return {};
        return desdeIcal(t);
    }
    icaltimetype siguienteIcal() { return m_it ? icalrecur_iterator_next(m_it) : icaltime_null_time(); }

private:
    icalrecur_iterator* m_it = nullptr;
};

const char* const kDias[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

} // namespace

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
    // The walk compares libical's own times: building a local QDateTime per occurrence of a long
    // series would cost more than the rule itself.
    QList<Ocurrencia> r;
    const int duracion = static_cast<int>(std::max<qint64>(patron.inicio.secsTo(patron.fin), 0));
    const icaldurationtype largo = icaldurationtype_from_int(std::max(duracion, 1));
    const icaltimetype d = aIcal(desde), h = aIcal(hasta);
    Iterador it(patron);
    int indice = 0;
    for (icaltimetype t = it.siguienteIcal(); !icaltime_is_null_time(t) && indice < maximo; t = it.siguienteIcal(), ++indice) {
        if (icaltime_compare(t, h) >= 0) break;
        if (icaltime_compare(icaltime_add(t, largo), d) <= 0) continue;
        const QDateTime ini = desdeIcal(t);
        r << Ocurrencia{indice, ini, ini.addSecs(duracion)};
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
    const QByteArray texto = patron.regla.trimmed().toUtf8();
    const icalrecurrencetype r = icalrecurrencetype_from_string(texto.constData());
    if (r.count == 0 && icaltime_is_null_time(r.until)) return {};
    const qint64 duracion = std::max<qint64>(patron.inicio.secsTo(patron.fin), 0);
    Iterador it(patron);
    QDateTime ultimo;
    for (QDateTime ini = it.siguiente(); ini.isValid(); ini = it.siguiente()) ultimo = ini;
    return ultimo.isValid() ? ultimo.addSecs(duracion) : patron.fin;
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
