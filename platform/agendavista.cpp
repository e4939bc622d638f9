// The agenda widget, the date navigator and the go-to-date dialog; see agendavista.h.
#include "agendavista.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace agenda {

namespace {

// paintEvent takes any label whose top is 0 and whose height is exactly this value for a header
// and shades it. In the day views, citaEn and horaEn ignore clicks above it.
constexpr int kCabecera = 24;   // height of the day headers
constexpr int kRegla = 56;      // width of the time ruler
// One row stands for m_escala minutes, so minute m lies (m - m0) * kAltoFila / m_escala pixels
// below the first row. For example, at a 30-minute scale from 0:00, 9:15 (555) is 555 * 22 / 30 =
// 407 pixels down. The vertical bar's range and single step are in these pixels.
constexpr int kAltoFila = 22;   // height of a time-scale row
constexpr int kAltoLinea = 18;  // height of an appointment line in a box
// The line height of the all-day area. It is also the bar height in the timeline, where lines are
// spaced kAltoTodoDia + 2 apart.
constexpr int kAltoTodoDia = 20;

// A Spanish locale built on the first call and reused for every day and month name the layouts
// print.
const QLocale& es()
{
    static const QLocale l(QLocale::Spanish, QLocale::Spain);
    return l;
}

// dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Sunday goes back six days and a Monday stays
// where it is.
QDate lunesDe(const QDate& d) { return d.addDays(1 - d.dayOfWeek()); }

// Seconds are dropped: 09:30 gives 570.
int minutosDesde(const QTime& t) { return t.hour() * 60 + t.minute(); }

// An appointment's time as minutes on a plain day count (no time-zone work in the loops).
qint64 minutoNaive(const QDateTime& d) { return d.date().toJulianDay() * 1440 + d.time().hour() * 60 + d.time().minute(); }

// The colour of the 4-pixel strip on an appointment's left edge. Any state not listed here gets
// the default blue.
QColor colorEstado(int estado)
{
    switch (estado) {
    case EstadoLibre: return QColor(255, 255, 255);
    case EstadoProvisional: return QColor(150, 190, 240);
    case EstadoFueraOficina: return QColor(140, 70, 160);
    default: return QColor(40, 90, 200);
    }
}

} // namespace

// The bit index is dayOfWeek % 7, so Sunday is bit 0, Monday bit 1 and Saturday bit 6. Monday to
// Friday is therefore 62 (bits 1 to 5). Only seven bits count, which is why setDiasLaborables
// masks with 127.
bool esLaborable(int diasLaborables, const QDate& dia) { return diasLaborables & (1 << (dia.dayOfWeek() % 7)); }

// The day's share [ini, fin) of an appointment, in minutes from the day's start (fin up to 1440).
bool VistaAgenda::trozo(int ci, const QDate& dia, int& ini, int& fin) const
{
    // m_tramos holds each appointment's [start, end) in naive minutes, built by comprobarRango
    // with the end at least one minute past the start.
    const auto [a, b] = m_tramos[ci];
    const qint64 d0 = dia.toJulianDay() * 1440;
    // This is a half-open overlap test, so an appointment ending exactly at midnight does not
    // touch the next day. For example, 22:00 to 02:00 gives [1320, 1440) on its first day and [0,
    // 120) on the next.
    if (!(a < d0 + 1440 && b > d0)) return false;
    ini = static_cast<int>(std::max<qint64>(a - d0, 0));
    fin = static_cast<int>(std::min<qint64>(b - d0, 1440));
    if (fin <= ini) fin = ini + 1;
    return true;
}

// True when appointment ci covers at least one minute of the day; the share itself is discarded.
bool VistaAgenda::toca(int ci, const QDate& dia) const
{
    int a = 0, b = 0;
    return trozo(ci, dia, a, b);
}

// ---------------------------------------------------------------------------------------------
VistaAgenda::VistaAgenda(QWidget* padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("Scheduler"));
    setMouseTracking(false);
    setMinimumSize(320, 240);
    setCursor(Qt::PointingHandCursor);
    // The vertical bar scrolls the hour grid of the day views and the horizontal one scrolls the
    // timeline. Both are children placed by hand in distribuir, not by a layout.
    m_barra = new QScrollBar(Qt::Vertical, this);
    m_barraH = new QScrollBar(Qt::Horizontal, this);
    m_barraH->hide();
    // Scrolling moves every cell and box, so any value change lays everything out again before
    // repainting.
    for (QScrollBar* b : {m_barra, m_barraH})
        connect(b, &QScrollBar::valueChanged, this, [this] {
            distribuir();
            update();
        });
    // Today is selected from the start, so diasVisibles has a base day before any setFecha.
    m_seleccion = {QDate::currentDate()};
    // The default label is the subject; textoDe still replaces a blank one.
    m_rotulo = [](const Cita& c) { return c.asunto; };
}

// recargar forgets the loaded range, so the new provider is queried even when the visible days
// stay the same.
void VistaAgenda::setProveedor(Proveedor p)
{
    m_proveedor = std::move(p);
    recargar();
}

// The texts are stored in m_dibujadas at layout time, so a new label function takes effect only
// after distribuir.
void VistaAgenda::setRotulo(Rotulo r)
{
    m_rotulo = std::move(r);
    distribuir();
    update();
}

void VistaAgenda::setVista(Vista v)
{
    const bool cambia = v != m_vista;
    m_vista = v;
    // The work week is rebuilt around the Monday of the first selected day, keeping only the days
    // set in m_laborables. With no working day set at all, it falls back to Monday to Friday.
    if (v == Vista::SemanaLaboral) {
        QList<QDate> dias;
        const QDate lunes = lunesDe(primerDiaSeleccionado().isValid() ? primerDiaSeleccionado() : QDate::currentDate());
        for (int i = 0; i < 7; ++i)
            if (esLaborable(m_laborables, lunes.addDays(i))) dias << lunes.addDays(i);
        if (dias.isEmpty())
            for (int i = 0; i < 5; ++i) dias << lunes.addDays(i);
        m_seleccion = dias;
    } else if (v == Vista::Dia && m_seleccion.size() > 1 && cambia) {
        m_seleccion = {m_seleccion.first()};
    }
    // The scroll jumps to the start of working hours only when the view really changes, so
    // re-setting the same view keeps the scroll position.
    if (cambia && (v == Vista::Dia || v == Vista::SemanaLaboral)) irAInicioTrabajo();
    if (cambia && v == Vista::LineaTiempo) {
        // The layout runs first so the horizontal bar's maximum matches the current width before
        // it is positioned.
        distribuir();
        // Opens on the selected day (at the start of its working hours when all hours show).
        const int dia = std::max<qsizetype>(0, diasVisibles().indexOf(primerDiaSeleccionado()));
        // The bar's maximum plus the visible width is the full timeline width, so this gives
        // pixels per day. For example, 7 days of 24 hours at 36 px is 6048; at 800 wide the
        // maximum is 5248 and porDia is 864. Day index 2 with work starting at 9:00 lands at 2 *
        // 864 + 864 * 540 / 1440 = 2052.
        const double porDia = double(m_barraH->maximum() + width()) / std::max<qsizetype>(1, diasVisibles().size());
        // When only working hours show, each day already begins at the start of work, so no offset
        // inside the day is added.
        const double hora = m_opciones.lineaSoloTrabajo ? 0 : porDia * minutosDesde(m_inicioTrabajo) / 1440.0;
        m_barraH->setValue(int(dia * porDia + hora));
    }
    // The selected index refers to m_citas, which comprobarRango may reload, so the selection is
    // cleared.
    m_seleccionada = -1;
    comprobarRango();
    distribuir();
    update();
}

void VistaAgenda::setFecha(const QDate& dia)
{
    if (!dia.isValid()) return;
    // In the work week, a date picks the week around it; setVista rebuilds the columns from that
    // day's Monday.
    if (m_vista == Vista::SemanaLaboral) {
        m_seleccion = {dia};
        setVista(Vista::SemanaLaboral);
        return;
    }
    m_seleccion = {dia};
    m_seleccionada = -1;
    comprobarRango();
    distribuir();
    update();
}

// The days are sorted and deduplicated so the first is the earliest, which diasVisibles and
// avanzar rely on. An empty list leaves the current selection as it is.
void VistaAgenda::seleccionarDias(QList<QDate> dias)
{
    std::sort(dias.begin(), dias.end());
    dias.erase(std::unique(dias.begin(), dias.end()), dias.end());
    if (dias.isEmpty()) return;
    m_seleccion = dias;
    m_seleccionada = -1;
    comprobarRango();
    distribuir();
    update();
}

// sentido is +1 or -1. In the day view the step is the number of selected days, so three selected
// days page by three. A month step keeps the day of the month, and QDate moves it to the month's
// last day when it does not exist.
void VistaAgenda::avanzar(int sentido)
{
    QList<QDate> dias;
    for (const QDate& d : m_seleccion) {
        switch (m_vista) {
        case Vista::Dia: dias << d.addDays(sentido * std::max<qsizetype>(1, m_seleccion.size())); break;
        case Vista::SemanaLaboral:
        case Vista::Semana:
        case Vista::LineaTiempo: dias << d.addDays(7 * sentido); break;
        case Vista::Mes: dias << d.addMonths(sentido); break;
        case Vista::Anual: dias << d.addYears(sentido); break;
        }
    }
    seleccionarDias(dias);
}

// The day and work-week views show the selection as it stands. The week view shows Monday to
// Sunday of the first selected day. The month view shows 42 days (six whole weeks) from the Monday
// on or before the 1st. The year view shows every day of that year.
QList<QDate> VistaAgenda::diasVisibles() const
{
    const QDate base = primerDiaSeleccionado().isValid() ? primerDiaSeleccionado() : QDate::currentDate();
    QList<QDate> r;
    switch (m_vista) {
    case Vista::Dia:
    case Vista::SemanaLaboral: r = m_seleccion; break;
    case Vista::Semana:
        for (int i = 0; i < 7; ++i) r << lunesDe(base).addDays(i);
        break;
    case Vista::LineaTiempo:
        for (int i = 0; i < 7; ++i) {
            const QDate d = lunesDe(base).addDays(i);
            // With lineaSoloTrabajo set, non-working days are dropped; if none is left, the base
            // day alone is shown.
            if (!m_opciones.lineaSoloTrabajo || esLaborable(m_laborables, d)) r << d;
        }
        if (r.isEmpty()) r << base;
        break;
    case Vista::Mes: {
        const QDate primero = lunesDe(QDate(base.year(), base.month(), 1));
        for (int i = 0; i < 42; ++i) r << primero.addDays(i);
        break;
    }
    case Vista::Anual:
        for (QDate d(base.year(), 1, 1); d.year() == base.year(); d = d.addDays(1)) r << d;
        break;
    }
    return r;
}

// This is the start of the half-open range [desde, hasta) that the provider is asked for: midnight
// of the earliest visible day.
QDateTime VistaAgenda::desde() const
{
    const QList<QDate> d = diasVisibles();
    return d.isEmpty() ? QDateTime() : QDateTime(*std::min_element(d.begin(), d.end()), QTime(0, 0));
}

// The end is midnight after the latest visible day, so the last day is included whole.
QDateTime VistaAgenda::hasta() const
{
    const QList<QDate> d = diasVisibles();
    return d.isEmpty() ? QDateTime() : QDateTime(std::max_element(d.begin(), d.end())->addDays(1), QTime(0, 0));
}

// Re-setting the work week rebuilds its columns from the new working days.
void VistaAgenda::setDiasLaborables(int conjunto)
{
    m_laborables = conjunto & 127;
    if (m_vista == Vista::SemanaLaboral) setVista(Vista::SemanaLaboral);
    comprobarRango();
    distribuir();
    update();
}

// An invalid time leaves that end of the working hours as it was.
void VistaAgenda::setHorario(const QTime& inicio, const QTime& fin)
{
    if (inicio.isValid()) m_inicioTrabajo = inicio;
    if (fin.isValid()) m_finTrabajo = fin;
    irAInicioTrabajo();
    update();
}

// The scale is clamped to 5 to 60 minutes: 90 becomes 60 and 0 becomes 5.
void VistaAgenda::setEscala(int minutos)
{
    m_escala = std::clamp(minutos, 5, 60);
    irAInicioTrabajo();
    update();
}

// Scrolls the day views' hour grid so the row holding the start of working hours is at the top.
void VistaAgenda::irAInicioTrabajo()
{
    // The layout runs first so the bar's visibility and range are current; setValue is then
    // clamped to that range.
    distribuir();
    // In the day views this goes on even while the bar reports itself hidden, for example before
    // the widget is first shown.
    if (!m_barra->isVisible() && m_vista != Vista::Dia && m_vista != Vista::SemanaLaboral) return;
    const auto [h0, h1] = horasMostradas();
    Q_UNUSED(h1);
    // Integer division rounds down to a whole row. With work at 8:30 from 0:00, a 30-minute scale
    // gives 510 / 30 = 17 rows, or 374 px, while a 60-minute scale gives row 8, 176 px. A start
    // before the first shown hour clamps to 0.
    m_barra->setValue(std::max(0, (minutosDesde(m_inicioTrabajo) - minutosDesde(h0)) / m_escala * kAltoFila));
    // The layout runs again so the stored rectangles follow the new scroll offset even if the
    // value did not change.
    distribuir();
}

void VistaAgenda::setOpciones(const OpcionesVista& o)
{
    m_opciones = o;
    comprobarRango();
    distribuir();
    update();
}

void VistaAgenda::recargar()
{
    m_desdeCargado = QDateTime();
    comprobarRango();
    distribuir();
    update();
}

// The provider is queried only when the visible range differs from the one loaded last;
// m_consultas counts these queries.
void VistaAgenda::comprobarRango()
{
    const QDateTime d = desde(), h = hasta();
    if (d == m_desdeCargado && h == m_hastaCargado) return;
    m_desdeCargado = d;
    m_hastaCargado = h;
    m_seleccionada = -1;
    m_citas.clear();
    if (m_proveedor && d.isValid()) {
        ++m_consultas;
        m_citas = citasEnRango(m_proveedor(d, h), d, h);
    }
    // Two indexes are built. m_tramos gives each appointment's naive-minute span. m_porDia maps a
    // Julian day to the indices of the appointments that touch it, limited to the loaded days.
    m_tramos.clear();
    m_porDia.clear();
    const qint64 primero = d.date().toJulianDay(), ultimo = h.date().toJulianDay();
    for (int ci = 0; ci < m_citas.size(); ++ci) {
        const Cita& c = m_citas[ci];
        const qint64 a = minutoNaive(c.inicio);
        // A zero-length appointment is given one minute so it still touches its day and gets
        // drawn.
        const qint64 b = std::max(minutoNaive(c.fin), a + 1);
        m_tramos.append({a, b});
        // (b - 1) keeps an appointment ending at midnight off the next day. For example, 22:00 to
        // 24:00 ends at the next day * 1440, and (b - 1) / 1440 is still the first day.
        for (qint64 dia = std::max(a / 1440, primero); dia <= std::min((b - 1) / 1440, ultimo); ++dia) m_porDia[dia].append(ci);
    }
    // The signal carries the last visible day inclusive, one day before hasta.
    emit rangoCambiado(d.date(), h.date().addDays(-1));
}

// A blank label becomes "Cita sin titulo". With siempreMostrarTiempo, a timed appointment is
// prefixed "HH:mm-HH:mm ".
QString VistaAgenda::textoDe(const Cita& c) const
{
    QString t = m_rotulo ? m_rotulo(c) : c.asunto;
    if (t.trimmed().isEmpty()) t = QStringLiteral("Cita sin titulo");
    if (m_opciones.siempreMostrarTiempo && !c.todoElDia())
        t = c.inicio.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + c.fin.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + t;
    return t;
}

// Working hours are used only when their start is before their end; otherwise the whole day is
// shown.
QPair<QTime, QTime> VistaAgenda::horasMostradas() const
{
    if (m_opciones.soloTiempoTrabajo && m_inicioTrabajo < m_finTrabajo) return {m_inicioTrabajo, m_finTrabajo};
    return {QTime(0, 0), QTime()}; // an invalid end stands for 24:00
}

// ---------------------------------------------------------------------------------------------
void VistaAgenda::distribuir()
{
    // All three lists are rebuilt from scratch on every resize, scroll and option change;
    // paintEvent and the hit tests read only them.
    m_dibujadas.clear();
    m_celdas.clear();
    m_rotulos.clear();
    // The vertical bar exists only in the day views. The horizontal bar is hidden here outside the
    // timeline, and distribuirLinea decides it there.
    const bool conBarra = m_vista == Vista::Dia || m_vista == Vista::SemanaLaboral;
    m_barra->setVisible(conBarra);
    if (m_vista != Vista::LineaTiempo) m_barraH->setVisible(false);
    if (conBarra) m_barra->setGeometry(width() - m_barra->sizeHint().width(), 0, m_barra->sizeHint().width(), height());
    switch (m_vista) {
    case Vista::Dia:
    case Vista::SemanaLaboral: distribuirDias(); break;
    case Vista::Semana: distribuirSemana(); break;
    case Vista::Mes: distribuirMes(); break;
    case Vista::LineaTiempo: distribuirLinea(); break;
    case Vista::Anual: distribuirAnual(); break;
    }
}

void VistaAgenda::distribuirDias()
{
    const QList<QDate> dias = diasVisibles();
    if (dias.isEmpty()) return;
    const int ancho = width() - (m_barra->isVisible() ? m_barra->width() : 0);
    const int n = static_cast<int>(dias.size());
    // The day columns share the width left after the ruler and the bar, at least 20 px each. For
    // example, 800 wide with a 16-px bar and five days gives (784 - 56) / 5 = 145.
    const int anchoDia = std::max(20, (ancho - kRegla) / n);
    auto xDia = [&](int i) { return kRegla + i * anchoDia; };
    for (int i = 0; i < n; ++i)
        m_rotulos << Letrero{QRect(xDia(i), 0, anchoDia, kCabecera), es().toString(dias[i], QStringLiteral("dddd d MMMM"))};
    int y = kCabecera;

    // All-day area: all-day appointments, one line each, in the days they cover.
    QList<int> todoDia, conHora;
    // All-day appointments go to the top area only when mostrarTodoElDia is set; otherwise they
    // are laid out in the hour grid with the timed ones.
    for (int i = 0; i < m_citas.size(); ++i) (m_citas[i].todoElDia() && m_opciones.mostrarTodoElDia ? todoDia : conHora) << i;
    if (m_opciones.mostrarTodoElDia) {
        QList<int> porDia(n, 0);
        QList<QPair<int, int>> lineas; // (cita, line)
        for (int ci : todoDia) {
            int linea = 0;
            for (int i = 0; i < n; ++i)
                if (toca(ci, dias[i])) linea = std::max(linea, porDia[i]);
            for (int i = 0; i < n; ++i)
                if (toca(ci, dias[i])) porDia[i] = linea + 1;
            lineas << qMakePair(ci, linea);
        }
        // The area keeps at least one line of height even with no all-day appointments.
        const int filas = std::max<int>(1, porDia.isEmpty() ? 1 : *std::max_element(porDia.begin(), porDia.end()));
        const int alto = filas * kAltoTodoDia + 4;
        for (int i = 0; i < n; ++i)
            m_celdas << Celda{QRect(xDia(i), y, anchoDia, alto), dias[i], QDateTime(), 0, true, esLaborable(m_laborables, dias[i]), {}};
        for (const auto& [ci, linea] : lineas)
            for (int i = 0; i < n; ++i)
                if (toca(ci, dias[i]))
                    m_dibujadas << Dibujada{ci, QRect(xDia(i) + 2, y + 2 + linea * kAltoTodoDia, anchoDia - 4, kAltoTodoDia - 2),
                                            textoDe(m_citas[ci]), dias[i]};
        y += alto;
    }

    // The hours.
    const auto [h0, h1] = horasMostradas();
    const int m0 = minutosDesde(h0);
    const int m1 = h1.isValid() ? minutosDesde(h1) : 1440;
    // Rows are rounded up: 24 hours at 25 minutes is 57.6, so 58 rows.
    const int filas = (m1 - m0 + m_escala - 1) / m_escala;
    const int visible = height() - y;
    // Signals are blocked because setRange may clamp the value, and valueChanged is connected back
    // to distribuir.
    m_barra->blockSignals(true);
    m_barra->setRange(0, std::max(0, filas * kAltoFila - visible));
    m_barra->setPageStep(std::max(1, visible));
    m_barra->setSingleStep(kAltoFila);
    m_barra->blockSignals(false);
    // The y of the first row after scrolling. Rows above the view get negative y and are clipped
    // in paintEvent.
    const int top = y - m_barra->value();
    const int trabajo0 = minutosDesde(m_inicioTrabajo), trabajo1 = minutosDesde(m_finTrabajo);
    for (int r = 0; r < filas; ++r) {
        const int minuto = m0 + r * m_escala;
        const int yf = top + r * kAltoFila;
        for (int i = 0; i < n; ++i) {
            // A row is shaded as working time only on a working day and when its start minute is
            // in [start, end) of the working hours.
            const bool laborable = esLaborable(m_laborables, dias[i]) && minuto >= trabajo0 && minuto < trabajo1;
            m_celdas << Celda{QRect(xDia(i), yf, anchoDia, kAltoFila), dias[i], QDateTime(dias[i], QTime(minuto / 60, minuto % 60)),
                              m_escala, false, laborable, {}};
        }
        // The ruler labels every full hour; other rows get ":mm" only with mostrarMinutos.
        if (minuto % 60 == 0)
            m_rotulos << Letrero{QRect(0, yf, kRegla - 4, kAltoFila), QStringLiteral("%1:00").arg(minuto / 60, 2, 10, QLatin1Char('0')), true};
        else if (m_opciones.mostrarMinutos)
            m_rotulos << Letrero{QRect(0, yf, kRegla - 4, kAltoFila), QStringLiteral(":%1").arg(minuto % 60, 2, 10, QLatin1Char('0')), true};
    }

    // Timed appointments, side by side where they overlap.
    for (int i = 0; i < n; ++i) {
        // One day's share of a timed appointment, with the lane it is drawn in and the lane count
        // of its overlap group.
        struct Trozo {
            int cita, ini, fin, carril = 0, carriles = 1;
        };
        QList<Trozo> trozos;
        for (int ci : conHora) {
            int a = 0, b = 0;
            if (!trozo(ci, dias[i], a, b)) continue;
            a = std::max(a, m0);
            b = std::min(b, m1);
            if (b <= a) {
                if (a >= m1 || b < m0) continue;
                b = a + 1;
            }
            trozos << Trozo{ci, a, b};
        }
        // The stable sort keeps m_citas order among shares with the same start.
        std::stable_sort(trozos.begin(), trozos.end(), [](const Trozo& x, const Trozo& y2) { return x.ini < y2.ini; });
        // A group is a run of shares that overlap one another in a chain. Every share in a group
        // gets the same lane count, the number of lanes the group opened.
        int grupo = 0, finGrupo = -1;
        QList<int> finCarril;
        auto cerrar = [&](int hastaIdx) {
            for (int k = grupo; k < hastaIdx; ++k) trozos[k].carriles = static_cast<int>(finCarril.size());
        };
        for (int k = 0; k < trozos.size(); ++k) {
            // Overlap uses the drawn end, at least one row. For example, at a 30-minute scale,
            // 9:00 to 9:05 occupies until 9:30, so a 9:10 appointment is put beside it.
            const int minimo = std::max(trozos[k].fin, trozos[k].ini + m_escala); // drawn at least one row high
            // A share starting at or after the group's furthest end closes the group and starts a
            // new one with no lanes.
            if (trozos[k].ini >= finGrupo) {
                cerrar(k);
                grupo = k;
                finCarril.clear();
            }
            int carril = 0;
            while (carril < finCarril.size() && finCarril[carril] > trozos[k].ini) ++carril;
            if (carril == finCarril.size()) finCarril << minimo;
            else finCarril[carril] = minimo;
            trozos[k].carril = carril;
            finGrupo = std::max(finGrupo, minimo);
        }
        cerrar(static_cast<int>(trozos.size()));
        for (const Trozo& t : trozos) {
            // The lanes split the column minus 8 px, at least 8 px each.
            const int anchoCarril = std::max(8, (anchoDia - 8) / t.carriles);
            const int y0 = top + (t.ini - m0) * kAltoFila / m_escala;
            // The box is at least one row tall, matching the end used for lanes.
            const int y1 = top + std::max(t.fin - m0, t.ini - m0 + m_escala) * kAltoFila / m_escala;
            m_dibujadas << Dibujada{t.cita, QRect(xDia(i) + 2 + t.carril * anchoCarril, y0 + 1, anchoCarril - 2, std::max(8, y1 - y0 - 2)),
                                    textoDe(m_citas[t.cita]), dias[i]};
        }
    }
}

// The appointments of a day listed in a box under its header, as many as fit.
void VistaAgenda::listaEnCaja(const QRect& caja, const QDate& dia, int alto)
{
    // Lines follow m_porDia order. When the next line would pass the box's bottom, an ellipsis
    // goes in the lower right corner and the list stops.
    int y = caja.top();
    for (int ci : m_porDia.value(dia.toJulianDay())) {
        const Cita& c = m_citas[ci];
        if (y + alto > caja.bottom() + 1) {
            m_rotulos << Letrero{QRect(caja.right() - 20, caja.bottom() - 14, 18, 14), QStringLiteral("…")};
            break;
        }
        QString t = textoDe(c);
        // A timed appointment shows its start time only on the day it begins, and only when
        // textoDe has not already added its times.
        if (!c.todoElDia() && c.inicio.date() == dia && !m_opciones.siempreMostrarTiempo)
            t = c.inicio.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + t;
        m_dibujadas << Dibujada{ci, QRect(caja.left() + 2, y, caja.width() - 4, alto - 2), t, dia};
        y += alto;
    }
}

// Boxes fill the first column top to bottom, then the second. Seven boxes in two columns give four
// rows: Monday to Thursday on the left, Friday to Sunday on the right, with the last slot empty.
// Compressed to six boxes, it is three rows, with the weekend box last.
void VistaAgenda::distribuirSemana()
{
    const QList<QDate> dias = diasVisibles();
    const bool comprimir = m_opciones.comprimirFinSemana;
    // Boxes in reading order: each is one day, or the shared weekend box split in two.
    const int columnas = m_opciones.columnaSimple ? 1 : 2;
    const int cajas = comprimir ? 6 : 7;
    const int filas = (cajas + columnas - 1) / columnas;
    const int anchoCaja = width() / columnas;
    const int altoCaja = std::max(40, height() / filas);
    auto caja = [&](int k) {
        const int col = columnas == 1 ? 0 : k / filas;
        const int fila = columnas == 1 ? k : k % filas;
        return QRect(col * anchoCaja, fila * altoCaja, anchoCaja, altoCaja);
    };
    QList<QPair<QDate, QRect>> porDia;
    // The week view's diasVisibles always holds seven days starting on Monday, so indices 5 and 6
    // are Saturday and Sunday.
    for (int k = 0; k < 5; ++k) porDia << qMakePair(dias[k], caja(k));
    if (comprimir) {
        const QRect fin = caja(5);
        // Saturday takes the top half of the weekend box. Sunday takes the remainder, so an odd
        // height is still covered.
        porDia << qMakePair(dias[5], QRect(fin.left(), fin.top(), fin.width(), fin.height() / 2));
        porDia << qMakePair(dias[6], QRect(fin.left(), fin.top() + fin.height() / 2, fin.width(), fin.height() - fin.height() / 2));
    } else {
        porDia << qMakePair(dias[5], caja(5)) << qMakePair(dias[6], caja(6));
    }
    for (const auto& [dia, r] : porDia) {
        m_celdas << Celda{r, dia, QDateTime(), 0, true, esLaborable(m_laborables, dia), {}};
        m_rotulos << Letrero{QRect(r.left(), r.top(), r.width(), kAltoLinea), es().toString(dia, QStringLiteral("dddd d MMMM"))};
        listaEnCaja(r.adjusted(0, kAltoLinea + 2, 0, 0), dia, kAltoLinea);
    }
}

// The 42 days are laid out six weeks deep, with the column taken from the weekday. When
// compressed, Saturday and Sunday share the sixth column, one above the other.
void VistaAgenda::distribuirMes()
{
    const QList<QDate> dias = diasVisibles();
    const bool comprimir = m_opciones.comprimirFinSemanaMes;
    const int columnas = comprimir ? 6 : 7;
    const int anchoCol = width() / columnas;
    const int altoSemana = std::max(30, (height() - kCabecera) / 6);
    for (int c = 0; c < columnas; ++c) {
        // dayName counts from 1 for Monday, matching the Monday-first columns.
        const QString t = comprimir && c == 5 ? QStringLiteral("sáb/dom") : es().dayName(c + 1, QLocale::ShortFormat);
        m_rotulos << Letrero{QRect(c * anchoCol, 0, anchoCol, kCabecera), t};
    }
    const QDate base = primerDiaSeleccionado().isValid() ? primerDiaSeleccionado() : QDate::currentDate();
    for (int i = 0; i < dias.size(); ++i) {
        const QDate& d = dias[i];
        const int semana = i / 7;
        const int dw = d.dayOfWeek(); // 1..7
        QRect r;
        const int y = kCabecera + semana * altoSemana;
        if (comprimir && dw >= 6) {
            const int mitad = altoSemana / 2;
            r = QRect(5 * anchoCol, dw == 6 ? y : y + mitad, anchoCol, dw == 6 ? mitad : altoSemana - mitad);
        } else {
            r = QRect((dw - 1) * anchoCol, y, anchoCol, altoSemana);
        }
        // Days outside the first selected day's month are shaded as non-working.
        Celda celda{r, d, QDateTime(), 0, true, esLaborable(m_laborables, d) && d.month() == base.month(), {}};
        m_celdas << celda;
        // The 1st of each month shows the month abbreviation, marking where the month changes in
        // the grid.
        const QString numero = d.day() == 1 ? es().toString(d, QStringLiteral("d MMM")) : QString::number(d.day());
        m_rotulos << Letrero{QRect(r.left() + 2, r.top(), r.width() - 4, 16), numero};
        listaEnCaja(r.adjusted(0, 16, 0, 0), d, kAltoLinea);
    }
}

void VistaAgenda::distribuirLinea()
{
    const QList<QDate> dias = diasVisibles();
    const bool soloTrabajo = m_opciones.lineaSoloTrabajo && m_inicioTrabajo < m_finTrabajo;
    const int h0 = soloTrabajo ? minutosDesde(m_inicioTrabajo) / 60 : 0;
    // The end hour is rounded up: work ending at 17:30 shows up to 18.
    const int h1 = soloTrabajo ? (minutosDesde(m_finTrabajo) + 59) / 60 : 24;
    const int horas = std::max(1, h1 - h0);
    const int n = static_cast<int>(dias.size());
    // At least 36 pixels an hour; what does not fit scrolls sideways.
    const double anchoHora = std::max(36.0, double(width()) / (n * horas));
    const int total = int(n * horas * anchoHora);
    m_barraH->setVisible(total > width());
    m_barraH->blockSignals(true);
    m_barraH->setGeometry(0, height() - m_barraH->sizeHint().height(), width(), m_barraH->sizeHint().height());
    m_barraH->setRange(0, std::max(0, total - width()));
    m_barraH->setPageStep(std::max(1, width()));
    m_barraH->setSingleStep(int(anchoHora));
    m_barraH->blockSignals(false);
    const int desplazamiento = m_barraH->value();
    // Maps a day index and a minute of the day to a pixel, minus the scroll offset.
    auto x = [&](int dia, double minuto) { return int((dia * horas + (minuto - h0 * 60) / 60.0) * anchoHora) - desplazamiento; };
    for (int i = 0; i < n; ++i) {
        // A day partly scrolled out keeps its name in sight.
        const QRect dia(x(i, h0 * 60), 0, int(horas * anchoHora), kCabecera);
        // The name is clipped to the widget, so a day scrolled partly out keeps its name in the
        // visible part.
        m_rotulos << Letrero{dia.intersected(QRect(0, 0, width(), kCabecera)), es().toString(dias[i], QStringLiteral("ddd d MMM"))};
        for (int h = h0; h < h1; ++h) {
            const QRect r(x(i, h * 60), kCabecera, int(anchoHora) + 1, kCabecera);
            m_rotulos << Letrero{r, QString::number(h)};
            const bool laborable = esLaborable(m_laborables, dias[i]) && h * 60 >= minutosDesde(m_inicioTrabajo) &&
                                   h * 60 < minutosDesde(m_finTrabajo);
            // One cell per hour from below both header rows to the bottom, 60 minutes long, so a
            // double-click gives the start of that hour.
            m_celdas << Celda{QRect(r.left(), 2 * kCabecera, r.width(), height() - 2 * kCabecera), dias[i],
                              QDateTime(dias[i], QTime(h, 0)), 60, false, laborable, {}};
        }
    }
    // Bars, one line per appointment that overlaps an earlier one.
    QList<int> finLinea; // right edge of each line
    // Each appointment, in m_citas order, goes on the first line whose right edge is at or left of
    // its own left edge. The pieces of one appointment across several days share one line.
    for (int ci = 0; ci < m_citas.size(); ++ci) {
        QList<QRect> trozos;
        for (int i = 0; i < n; ++i) {
            int a = 0, b = 0;
            if (!trozo(ci, dias[i], a, b)) continue;
            a = std::max(a, h0 * 60);
            b = std::min(b, h1 * 60);
            if (b <= a) continue;
            // Only the x extent matters here, and each piece is at least 4 px wide.
            trozos << QRect(x(i, a), 0, std::max(4, x(i, b) - x(i, a)), 0);
        }
        if (trozos.isEmpty()) continue;
        const int izquierda = trozos.first().left();
        int linea = 0;
        while (linea < finLinea.size() && finLinea[linea] > izquierda) ++linea;
        if (linea == finLinea.size()) finLinea << 0;
        // A line's end is the right edge of the appointment's last piece, on the last day it
        // touches.
        finLinea[linea] = trozos.last().right();
        for (const QRect& t : trozos)
            m_dibujadas << Dibujada{ci, QRect(t.left(), 2 * kCabecera + 2 + linea * (kAltoTodoDia + 2), t.width(), kAltoTodoDia),
                                    textoDe(m_citas[ci]), m_citas[ci].inicio.date()};
    }
}

// Twelve month rows by 31 day columns, with 80 px on the left for the month names.
void VistaAgenda::distribuirAnual()
{
    const QList<QDate> dias = diasVisibles();
    if (dias.isEmpty()) return;
    const int anio = dias.first().year();
    const int izquierda = 80;
    const int anchoDia = std::max(6, (width() - izquierda) / 31);
    const int altoMes = std::max(12, (height() - kCabecera) / 12);
    for (int d = 1; d <= 31; ++d) m_rotulos << Letrero{QRect(izquierda + (d - 1) * anchoDia, 0, anchoDia, kCabecera), QString::number(d)};
    // Maps each date of the year to its cell so appointments can be placed by date.
    QHash<QDate, QRect> celda;
    for (int m = 1; m <= 12; ++m) {
        m_rotulos << Letrero{QRect(2, kCabecera + (m - 1) * altoMes, izquierda - 4, altoMes), es().standaloneMonthName(m)};
        for (QDate d(anio, m, 1); d.month() == m; d = d.addDays(1)) {
            const QRect r(izquierda + (d.day() - 1) * anchoDia, kCabecera + (m - 1) * altoMes, anchoDia, altoMes);
            celda.insert(d, r);
            m_celdas << Celda{r, d, QDateTime(), 0, true, esLaborable(m_laborables, d), {}};
        }
    }
    for (int ci = 0; ci < m_citas.size(); ++ci) {
        const Cita& c = m_citas[ci];
        if (m_opciones.anualSoloTodoElDia && !c.todoElDia()) continue;
        // Walks from the later of the start date and January 1 through the effective end date
        // within the year. toca skips the days not actually covered, such as a day reached only at
        // midnight.
        for (QDate d = std::max(c.inicio.date(), QDate(anio, 1, 1)); d.year() == anio && d <= c.finEfectivo().date(); d = d.addDays(1))
            if (toca(ci, d)) m_dibujadas << Dibujada{ci, celda.value(d).adjusted(1, 1, -1, -1), textoDe(c), d};
    }
}

// ---------------------------------------------------------------------------------------------
void VistaAgenda::paintEvent(QPaintEvent*)
{
    // Painting is in three layers, in the order of the lists: cells, then labels, then appointment
    // boxes on top.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QColor rejilla(205, 210, 220);
    const bool dias = m_vista == Vista::Dia || m_vista == Vista::SemanaLaboral;
    const QRect zonaHoras(0, kCabecera, width(), height() - kCabecera);
    for (const Celda& c : m_celdas) {
        p.save();
        // In the day views, the hour cells are clipped to below the header row so scrolled rows do
        // not draw over the day names.
        if (dias && !c.todoElDia) p.setClipRect(zonaHoras);
        p.fillRect(c.rect, c.laborable ? QColor(255, 255, 255) : QColor(236, 236, 236));
        // In the box views, today's cell gets a 3-px orange strip along its top.
        if (c.dia == QDate::currentDate() && c.todoElDia) p.fillRect(c.rect.adjusted(0, 0, 0, -c.rect.height() + 3), QColor(240, 170, 60));
        p.setPen(rejilla);
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        p.restore();
    }
    p.setPen(Qt::black);
    for (const Letrero& r : m_rotulos) {
        p.save();
        if (r.regla) p.setClipRect(zonaHoras);
        // Headers are recognised by position and height alone: top 0 and exactly kCabecera tall.
        const bool cabecera = r.rect.top() == 0 && r.rect.height() == kCabecera;
        if (cabecera) p.fillRect(r.rect, QColor(225, 230, 240));
        // Ruler labels are right-aligned against the grid; all labels are elided to their width.
        p.drawText(r.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | (r.regla ? Qt::AlignRight : Qt::AlignLeft),
                   p.fontMetrics().elidedText(r.texto, Qt::ElideRight, std::max(0, r.rect.width() - 4)));
        p.restore();
    }
    for (int k = 0; k < m_dibujadas.size(); ++k) {
        const Dibujada& d = m_dibujadas[k];
        const Cita& c = m_citas[d.indice];
        p.save();
        // In the day views, timed boxes are clipped like the hour cells, and so are all-day boxes
        // when they are laid out in the hour grid.
        if (dias && !c.todoElDia()) p.setClipRect(zonaHoras);
        else if (dias && !m_opciones.mostrarTodoElDia) p.setClipRect(zonaHoras);
        // A label colour wins. Otherwise the box is white, or a light busy colour in the year
        // view, where boxes carry no text or strip.
        const QColor fondo = c.etiqueta ? colorDesdeBgr(*c.etiqueta)
                             : (m_vista == Vista::Anual ? colorEstado(EstadoOcupado).lighter(160) : QColor(255, 255, 255));
        p.fillRect(d.rect, fondo);
        if (m_vista != Vista::Anual) p.fillRect(QRect(d.rect.left(), d.rect.top(), 4, d.rect.height()), colorEstado(c.estado));
        p.setPen(QPen(d.indice == m_seleccionada ? Qt::black : QColor(90, 90, 110), d.indice == m_seleccionada ? 2 : 1));
        p.drawRect(d.rect.adjusted(0, 0, -1, -1));
        if (m_vista != Vista::Anual) {
            p.setPen(Qt::black);
            const QRect texto = d.rect.adjusted(7, 1, -2, -1);
            // Boxes taller than two lines wrap their text from the top; shorter ones show one
            // elided line, centred vertically.
            const int flags = d.rect.height() > 2 * kAltoLinea ? (Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap)
                                                               : (Qt::AlignVCenter | Qt::AlignLeft);
            p.drawText(texto, flags, flags & Qt::TextWordWrap ? d.texto : p.fontMetrics().elidedText(d.texto, Qt::ElideRight, texto.width()));
        }
        p.restore();
    }
}

void VistaAgenda::resizeEvent(QResizeEvent*)
{
    distribuir();
}

// Searches from the last box drawn, so the one on top wins. The result is an index into m_citas,
// or -1. In the day views, clicks on the header row hit nothing.
int VistaAgenda::citaEn(const QPoint& p) const
{
    const bool dias = m_vista == Vista::Dia || m_vista == Vista::SemanaLaboral;
    for (int k = static_cast<int>(m_dibujadas.size()) - 1; k >= 0; --k) {
        const Dibujada& d = m_dibujadas[k];
        if (dias && p.y() < kCabecera) continue;
        if (d.rect.contains(p)) return d.indice;
    }
    return -1;
}

// Returns the start of the first cell under the point, or midnight for a cell without a start, and
// reports whether it is an all-day cell. Outside every cell it returns an invalid time.
QDateTime VistaAgenda::horaEn(const QPoint& p, bool* todoElDia) const
{
    const bool dias = m_vista == Vista::Dia || m_vista == Vista::SemanaLaboral;
    for (const Celda& c : m_celdas) {
        // Clicks on the header row cannot hit a cell, so the search stops at once.
        if (dias && p.y() < kCabecera) break;
        if (!c.rect.contains(p)) continue;
        if (todoElDia) *todoElDia = c.todoElDia;
        return c.inicio.isValid() ? c.inicio : QDateTime(c.dia, QTime(0, 0));
    }
    return {};
}

void VistaAgenda::mousePressEvent(QMouseEvent* e)
{
    // A click on empty space clears the selection.
    m_seleccionada = citaEn(e->pos());
    update();
}

void VistaAgenda::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double-click on an appointment opens it; otherwise it reports the slot under the pointer,
    // if there is one.
    const int i = citaEn(e->pos());
    if (i >= 0) {
        emit citaActivada(m_citas[i]);
        return;
    }
    bool todo = false;
    const QDateTime h = horaEn(e->pos(), &todo);
    if (h.isValid()) emit huecoActivado(h, todo);
}

void VistaAgenda::contextMenuEvent(QContextMenuEvent* e)
{
    m_seleccionada = citaEn(e->pos());
    update();
    bool todo = false;
    const QDateTime h = horaEn(e->pos(), &todo);
    // Sent even on empty space, with index -1 and possibly an invalid time.
    emit menuPedido(e->globalPos(), m_seleccionada, h, todo);
}

void VistaAgenda::wheelEvent(QWheelEvent* e)
{
    if (m_barraH->isVisible()) {
        // One notch (120) scrolls 72 px sideways, or two rows down or up; without any scroll bar
        // it pages the view backward or forward.
        m_barraH->setValue(m_barraH->value() - e->angleDelta().y() / 120 * 72);
    } else if (m_barra->isVisible()) {
        m_barra->setValue(m_barra->value() - e->angleDelta().y() / 120 * kAltoFila * 2);
    } else if (e->angleDelta().y() != 0) {
        avanzar(e->angleDelta().y() > 0 ? -1 : 1);
    }
}

// ---------------------------------------------------------------------------------------------
NavegadorFechas::NavegadorFechas(QWidget* padre) : QWidget(padre)
{
    // Three stacked months. Only the first can be paged; the other two follow it.
    setObjectName(QStringLiteral("DateNavigator"));
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto* c = new QCalendarWidget(this);
        c->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        c->setFirstDayOfWeek(Qt::Monday);
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        c->setGridVisible(false);
        if (i > 0) {
            // The months under the first have no navigation bar: a title of their own says which
            // month they are.
            c->setNavigationBarVisible(false);
            auto* t = new QLabel(this);
            t->setObjectName(QStringLiteral("tituloMes%1").arg(i));
            t->setAlignment(Qt::AlignCenter);
            QFont f = t->font();
            f.setBold(true);
            t->setFont(f);
            capa->addWidget(t);
            m_titulos[i] = t;
        }
        capa->addWidget(c);
        m_meses[i] = c;
        // A click in any of the three months selects that day in the navigator and reports it.
        connect(c, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            setFecha(d);
            emit fechaElegida(d);
        });
    }
    // Paging the first month moves the two below it.
    connect(m_meses[0], &QCalendarWidget::currentPageChanged, this, [this](int a, int m) { mostrarDesde(a, m); });
    setFecha(QDate::currentDate());
}

void NavegadorFechas::mostrarDesde(int anio, int mes)
{
    // Months two and three show the next two months. Their signals are blocked so that setting
    // their pages reports nothing.
    QDate d(anio, mes, 1);
    for (int i = 1; i < 3; ++i) {
        d = d.addMonths(1);
        m_meses[i]->blockSignals(true);
        m_meses[i]->setCurrentPage(d.year(), d.month());
        m_meses[i]->blockSignals(false);
        m_titulos[i]->setText(m_meses[i]->locale().standaloneMonthName(d.month()) + QLatin1Char(' ') + QString::number(d.year()));
    }
}

QString NavegadorFechas::tituloMes(int i) const
{
    // The first month has no title label (m_titulos[0] is never set), so its title is built from
    // the page it shows.
    if (i == 0) return m_meses[0]->locale().standaloneMonthName(m_meses[0]->monthShown()) + QLatin1Char(' ')
                       + QString::number(m_meses[0]->yearShown());
    return m_titulos[i]->text();
}

void NavegadorFechas::setFecha(const QDate& dia)
{
    if (!dia.isValid()) return;
    // The chosen day itself: a month shown beside it may still hold an older selection.
    m_fecha = dia;
    // The chosen day stays on the month it is in when that month is shown, else it goes first.
    int visible = -1;
    // If the day's month is already one of the three shown, the first page is moved back by its
    // position so nothing shifts. For example, with March, April and May shown, a day in May keeps
    // May third. Otherwise the day's month goes first.
    for (int i = 0; i < 3; ++i)
        if (m_meses[i]->yearShown() == dia.year() && m_meses[i]->monthShown() == dia.month()) visible = i;
    const QDate primero = visible >= 0 ? QDate(dia.year(), dia.month(), 1).addMonths(-visible) : QDate(dia.year(), dia.month(), 1);
    // Blocked so currentPageChanged does not run mostrarDesde; it is called explicitly below.
    m_meses[0]->blockSignals(true);
    m_meses[0]->setCurrentPage(primero.year(), primero.month());
    m_meses[0]->blockSignals(false);
    mostrarDesde(primero.year(), primero.month());
    for (int i = 0; i < 3; ++i) {
        m_meses[i]->blockSignals(true);
        // Only the calendar showing the day's month selects it; the others keep whatever they had,
        // which is why fecha reads m_fecha.
        if (m_meses[i]->monthShown() == dia.month() && m_meses[i]->yearShown() == dia.year()) m_meses[i]->setSelectedDate(dia);
        m_meses[i]->blockSignals(false);
    }
}

// Returns the last day set or clicked, not any calendar's selection.
QDate NavegadorFechas::fecha() const { return m_fecha; }

// ---------------------------------------------------------------------------------------------
DialogoIrAFecha::DialogoIrAFecha(const QDate& inicial, QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("frmIrAFecha"));
    setWindowTitle(QStringLiteral("Ir a una fecha"));
    auto* capa = new QFormLayout(this);
    // An invalid initial day falls back to today.
    edFecha = new QDateEdit(inicial.isValid() ? inicial : QDate::currentDate(), this);
    edFecha->setObjectName(QStringLiteral("edFecha"));
    edFecha->setCalendarPopup(true);
    edFecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    capa->addRow(QStringLiteral("&Fecha:"), edFecha);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    capa->addRow(botones);
}

// Holds the edited date however the dialog was closed.
QDate DialogoIrAFecha::fecha() const { return edFecha->date(); }

} // namespace agenda
