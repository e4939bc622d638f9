// The agenda widget layer: recurrence through libical (occurrences with their index, the end of a
// series, occurrences changed or deleted alone), the editor's repetition <-> RRULE, .ics files
// written and read back, and the views: where appointments are drawn in the day, week, month and
// year views, the working days, and one provider call per shown range. In the office's zone
// (Europe/Madrid): calendar files as common calendar programs write them shown across both 2027
// clock changes, the export as another reader finds it, and the day view's slots on those days.
#include "support/lectura_ics.h"
#include "support/zona_oficina.h"

#include "platform/agendaics.h"
#include "platform/agendavista.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace agenda;

// Texts as text in the failures' report.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds a QDateTime in local time, so every time in these tests is a wall-clock time in the
// system zone; the zone tests below require that zone to be Europe/Madrid.
QDateTime dt(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }

// Sets only id, type, start, end and subject; every other field keeps its default from Cita. The
// type defaults to CitaSimple, so a one-off appointment needs only four arguments.
Cita cita(int id, const QDateTime& ini, const QDateTime& fin, const QString& asunto, int tipo = CitaSimple)
{
    Cita c;
    c.id = id;
    c.tipo = tipo;
    c.inicio = ini;
    c.fin = fin;
    c.asunto = asunto;
    return c;
}

// Every Monday 10:00-11:00 from 3 March 2025, four times.
Cita semanal(const QString& regla = QStringLiteral("FREQ=WEEKLY;BYDAY=MO;COUNT=4"))
{
    // 3 March 2025 is a Monday, so the default COUNT=4 gives 3, 10, 17 and 24 March at 10:00. Id
    // 10 is the id that the exception rows in later tests name as idPadre.
    Cita p = cita(10, dt(2025, 3, 3, 10), dt(2025, 3, 3, 11), QStringLiteral("Reunión"), CitaPatron);
    p.regla = regla;
    return p;
}

// Renders each appointment as "dd/MM HH:mm subject" so that a list comparison checks both the
// order and the starts. The end time is not included.
QStringList inicios(const QList<Cita>& l)
{
    QStringList r;
    for (const Cita& c : l) r << c.inicio.toString(QStringLiteral("dd/MM HH:mm")) + QLatin1Char(' ') + c.asunto;
    return r;
}

} // namespace

TEST(AgendaRecurrencia, OcurrenciasIndicesYFinDeSerie)
{
    const Cita p = semanal();
    // Occurrence indices count from 0 at 3 March, so 10 March is index 1. The 24 March occurrence
    // starts at 10:00, after the range's end at 00:00, so only 10 and 17 March fall inside.
    const QList<Ocurrencia> o = ocurrencias(p, dt(2025, 3, 10), dt(2025, 3, 24));
    ASSERT_EQ(o.size(), 2);
    EXPECT_EQ(o[0].indice, 1);
    EXPECT_EQ(o[0].inicio, dt(2025, 3, 10, 10));
    EXPECT_EQ(o[1].fin, dt(2025, 3, 17, 11));
    // An occurrence that started before the range and still runs in it is included.
    EXPECT_EQ(ocurrencias(p, dt(2025, 3, 17, 10, 30), dt(2025, 3, 17, 12)).size(), 1);
    // The end of the series is the end of its last occurrence: with COUNT=4 that is 24 March 10:00
    // plus one hour.
    EXPECT_EQ(finDeSerie(p), dt(2025, 3, 24, 11));
    // Index 3 is three weeks after 3 March, which is 24 March. Index 4 lies beyond COUNT=4 and so
    // gives an invalid QDateTime.
    EXPECT_EQ(inicioDeOcurrencia(p, 3), dt(2025, 3, 24, 10));
    EXPECT_FALSE(inicioDeOcurrencia(p, 4).isValid());
    // The lookup matches an exact occurrence start. 18 March is a Tuesday and starts no
    // occurrence, so the result is -1.
    EXPECT_EQ(indiceDeOcurrencia(p, dt(2025, 3, 17, 10)), 2);
    EXPECT_EQ(indiceDeOcurrencia(p, dt(2025, 3, 18, 10)), -1);
    // A rule without end has no end of series; UNTIL ends it on that day.
    EXPECT_FALSE(finDeSerie(semanal(QStringLiteral("FREQ=WEEKLY"))).isValid());
    // UNTIL at 23:59:59 on 5 March keeps the 5 March 10:00 occurrence, so the series ends at 11:00
    // that day.
    EXPECT_EQ(finDeSerie(semanal(QStringLiteral("FREQ=DAILY;UNTIL=20250305T235959"))), dt(2025, 3, 5, 11));
    // Both text that is not a rule and the empty string are rejected.
    EXPECT_FALSE(reglaValida(QStringLiteral("no es una regla")));
    EXPECT_FALSE(reglaValida(QString()));
}

// A weekly appointment shows in each week; one occurrence moved and one deleted alone; singles
// outside the range are left out.
TEST(AgendaRecurrencia, CitasEnRangoConExcepciones)
{
    // A changed occurrence takes the place of occurrence 1 of series 10 (10 March) and shows at
    // its own time, 12 March 12:00, with its own subject.
    Cita movida = cita(11, dt(2025, 3, 12, 12), dt(2025, 3, 12, 13), QStringLiteral("Reunión movida"), CitaOcurrenciaCambiada);
    movida.idPadre = 10;
    movida.indice = 1;
    // A deleted occurrence only suppresses occurrence 2 (17 March). Its own times and subject are
    // never shown.
    Cita borrada = cita(12, dt(2025, 3, 17, 10), dt(2025, 3, 17, 11), QString(), CitaOcurrenciaBorrada);
    borrada.idPadre = 10;
    borrada.indice = 2;
    // "Fuera" starts on 1 April, after the range that ends at 31 March 00:00, so it must not
    // appear.
    const QList<Cita> filas = {semanal(), movida, borrada,
                               cita(1, dt(2025, 3, 4, 9), dt(2025, 3, 4, 9, 30), QStringLiteral("Firma")),
                               cita(2, dt(2025, 4, 1, 9), dt(2025, 4, 1, 10), QStringLiteral("Fuera"))};
    // The result is sorted by start. 10 March is replaced by the moved occurrence, 17 March is
    // missing and 1 April is out of range.
    EXPECT_EQ(inicios(citasEnRango(filas, dt(2025, 3, 1), dt(2025, 3, 31))),
              QStringList({"03/03 10:00 Reunión", "04/03 09:00 Firma", "12/03 12:00 Reunión movida", "24/03 10:00 Reunión"}));
    // Week by week: each week has its Monday, except the one changed and the one deleted.
    for (int semana = 0; semana < 4; ++semana) {
        // Only the bare pattern is passed here, without exceptions, so each range from one Monday
        // to the next holds exactly that Monday at 10:00.
        const QDateTime lunes = dt(2025, 3, 3).addDays(7 * semana);
        const QStringList r = inicios(citasEnRango({semanal()}, lunes, lunes.addDays(7)));
        EXPECT_EQ(r, QStringList({lunes.addSecs(10 * 3600).toString("dd/MM HH:mm") + " Reunión"})) << semana;
    }
    // Only the 24 March occurrence falls in this one-day range.
    const QList<Cita> r = citasEnRango(filas, dt(2025, 3, 24), dt(2025, 3, 25));
    ASSERT_EQ(r.size(), 1);
    // An expanded occurrence keeps the pattern's id (10) and carries its index (3). That pair is
    // enough to find both the series and the position within it.
    EXPECT_TRUE(r[0].esOcurrencia());
    EXPECT_EQ(r[0].id, 10);
    EXPECT_EQ(r[0].indice, 3);
}

TEST(AgendaRecurrencia, RepeticionDelEditor)
{
    // Each case pairs an editor Repeticion with the RRULE text expected from it.
    struct Caso {
        Repeticion r;
        QString regla;
    };
    // The brace order is frequency, interval, weekdays, count, until date, matching the fields
    // checked below. Weekdays are 1 for Monday to 7 for Sunday, so {3, 1} becomes BYDAY=MO,WE.
    // Interval 1 and count 0 are omitted from the rule, and an until date becomes 23:59:59 of that
    // day. Ninguna gives the empty rule.
    const QList<Caso> casos = {
        {{Frecuencia::Ninguna, 1, {}, 0, {}}, ""},
        {{Frecuencia::Diaria, 1, {}, 5, {}}, "FREQ=DAILY;COUNT=5"},
        {{Frecuencia::Semanal, 2, {3, 1}, 0, QDate(2025, 6, 30)}, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20250630T235959"},
        {{Frecuencia::Semanal, 1, {7}, 0, {}}, "FREQ=WEEKLY;BYDAY=SU"},
        {{Frecuencia::Mensual, 1, {}, 12, {}}, "FREQ=MONTHLY;COUNT=12"},
        {{Frecuencia::Anual, 1, {}, 0, {}}, "FREQ=YEARLY"},
    };
    for (const Caso& c : casos) {
        // Each case is converted in both directions: the editor's values to the text, and the text
        // back to values.
        EXPECT_EQ(reglaDesde(c.r), c.regla);
        const Repeticion vuelta = repeticionDesde(c.regla);
        EXPECT_EQ(static_cast<int>(vuelta.frecuencia), static_cast<int>(c.r.frecuencia)) << c.regla.toStdString();
        // The empty rule carries nothing but the frequency, so there is nothing else to compare.
        if (c.r.frecuencia == Frecuencia::Ninguna) continue;
        // The rule lists weekdays in ascending order, so the days read back come out sorted even
        // when given as {3, 1}.
        QList<int> dias = c.r.diasSemana;
        std::sort(dias.begin(), dias.end());
        EXPECT_EQ(vuelta.diasSemana, dias) << c.regla.toStdString();
        EXPECT_EQ(vuelta.veces, c.r.veces);
        EXPECT_EQ(vuelta.hasta, c.r.hasta);
        EXPECT_EQ(vuelta.intervalo, c.r.intervalo);
    }
}

TEST(AgendaIcs, EscribirYLeer)
{
    // The comma, semicolon, quotes and accented letters are characters the calendar text format
    // must escape; they have to read back unchanged.
    Cita simple = cita(1, dt(2025, 5, 6, 9, 30), dt(2025, 5, 6, 10), QStringLiteral("Firma, ñandú; \"GARCÍA\""));
    simple.uid = QStringLiteral("uno@prueba");
    simple.lugar = QStringLiteral("Consulta");
    // A newline in the message must survive both the write and the read.
    simple.mensaje = QStringLiteral("Línea 1\nLínea 2");
    simple.etiqueta = etiquetas()[4].bgr;
    simple.estado = EstadoProvisional;
    // With the reminder option and 15 minutes, the reminder time read back is 09:30 minus 15
    // minutes, which is 09:15 (checked below).
    simple.opciones = OpcionAviso;
    simple.minutosAviso = 15;
    // An all-day appointment runs from midnight to the next midnight, 7 to 8 May.
    Cita todoDia = cita(2, dt(2025, 5, 7), dt(2025, 5, 8), QStringLiteral("Juicio"));
    todoDia.opciones = OpcionTodoElDia;
    todoDia.uid = QStringLiteral("dos@prueba");
    todoDia.estado = EstadoFueraOficina;
    Cita patron = semanal();
    patron.uid = QStringLiteral("tres@prueba");
    Cita movida = cita(11, dt(2025, 3, 12, 12), dt(2025, 3, 12, 13), QStringLiteral("Movida"), CitaOcurrenciaCambiada);
    movida.idPadre = 10;
    movida.indice = 1;
    // The deleted occurrence has no times of its own. It names only its parent (10) and its index
    // (2), which is 17 March 10:00.
    Cita borrada = cita(12, {}, {}, {}, CitaOcurrenciaBorrada);
    borrada.idPadre = 10;
    borrada.indice = 2;

    QList<EventoIcs> ev;
    QString error;
    // Five appointments become four events. The deleted occurrence is not written as an event; it
    // becomes an exclusion on the pattern, read back in excluidas.
    ASSERT_TRUE(leerIcs(escribirIcs({simple, todoDia, patron, movida, borrada}), &ev, &error)) << error.toStdString();
    ASSERT_EQ(ev.size(), 4);
    const Cita& a = ev[0].cita;
    EXPECT_EQ(a.uid, simple.uid);
    EXPECT_EQ(a.inicio, simple.inicio);
    EXPECT_EQ(a.fin, simple.fin);
    EXPECT_EQ(a.asunto, simple.asunto);
    EXPECT_EQ(a.lugar, simple.lugar);
    EXPECT_EQ(a.mensaje, simple.mensaje);
    EXPECT_EQ(a.etiqueta, simple.etiqueta);
    EXPECT_EQ(a.estado, EstadoProvisional);
    EXPECT_TRUE(a.conAviso());
    EXPECT_EQ(a.minutosAviso, 15);
    EXPECT_EQ(a.fechaAviso, dt(2025, 5, 6, 9, 15));
    EXPECT_EQ(a.tipo, CitaSimple);
    EXPECT_TRUE(ev[1].cita.todoElDia());
    EXPECT_EQ(ev[1].cita.inicio, todoDia.inicio);
    EXPECT_EQ(ev[1].cita.fin, todoDia.fin);
    EXPECT_EQ(ev[1].cita.estado, EstadoFueraOficina);
    // No label was set, so the optional label stays empty after reading.
    EXPECT_FALSE(ev[1].cita.etiqueta.has_value());
    EXPECT_EQ(ev[2].cita.tipo, CitaPatron);
    // The rule's COUNT=4 survives the round trip.
    EXPECT_EQ(repeticionDesde(ev[2].cita.regla).veces, 4);
    EXPECT_EQ(ev[2].excluidas, QList<QDateTime>({dt(2025, 3, 17, 10)}));
    EXPECT_EQ(ev[3].cita.tipo, CitaOcurrenciaCambiada);
    // The changed occurrence shares the series' uid. Its recurrence id is the original start of
    // index 1, 10 March 10:00, while its own start stays 12 March.
    EXPECT_EQ(ev[3].cita.uid, patron.uid);
    EXPECT_EQ(ev[3].recurrenciaId, dt(2025, 3, 10, 10));
    EXPECT_EQ(ev[3].cita.inicio, movida.inicio);

    // A UTC time from another program comes as local time.
    const QByteArray utc = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20250110T080000Z\r\n"
                           "DTEND:20250110T090000Z\r\nSUMMARY:UTC\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The event's times end in "Z". Read in the office's zone, 08:00 UTC on 10 January (winter,
    // UTC+1) is 09:00 local.
    ASSERT_TRUE(leerIcs(utc, &ev));
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].cita.inicio, QDateTime(QDate(2025, 1, 10), QTime(8, 0), Qt::UTC).toLocalTime());

    // Three bad inputs: plain text, an empty array, and a calendar cut off mid-line. Each must
    // fail and leave a message in error.
    for (const QByteArray& malo : {QByteArray("esto no es un calendario"), QByteArray(), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:")}) {
        // Clearing error first keeps a message from an earlier case from passing this one.
        error.clear();
        EXPECT_FALSE(leerIcs(malo, &ev, &error)) << malo.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// A VistaAgenda whose provider records every range the view asks for and returns whatever filas
// holds at that moment. For that reason each test fills filas before the step that makes the view
// query.
class VistaPrueba : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed size gives the geometry checks (halves, thirds, one sixth of the height) fixed
        // pixel values.
        v.resize(900, 700);
        // Every provider call appends its [from, to) pair, so rangos.last() is the latest range
        // the view asked for.
        v.setProveedor([this](const QDateTime& d, const QDateTime& h) {
            rangos << qMakePair(d, h);
            return filas;
        });
    }
    // The boxes drawn for the appointment with that subject.
    QList<QRect> cajas(const QString& asunto) const
    {
        // dibujadas() entries point into citas() by index. An appointment drawn in several places
        // gives several boxes, and value(0) on an empty list yields a null QRect.
        QList<QRect> r;
        for (const auto& d : v.dibujadas())
            if (v.citas()[d.indice].asunto == asunto) r << d.rect;
        return r;
    }
    // The view under test. It is created with the fixture, so every test starts from a fresh
    // widget.
    VistaAgenda v;
    // The rows the provider returns.
    QList<Cita> filas;
    // Each requested range, in call order.
    QList<QPair<QDateTime, QDateTime>> rangos;
};

TEST_F(VistaPrueba, DiaSolapadasLadoALadoYColorDeEtiqueta)
{
    // A (10:00–11:00) and B (10:30–12:00) overlap. C (13:00–14:00) overlaps neither.
    filas = {cita(1, dt(2025, 3, 4, 10), dt(2025, 3, 4, 11), "A"), cita(2, dt(2025, 3, 4, 10, 30), dt(2025, 3, 4, 12), "B"),
             cita(3, dt(2025, 3, 4, 13), dt(2025, 3, 4, 14), "C")};
    // Only A has a label, so only A's box is checked for the label's colour.
    filas[0].etiqueta = etiquetas()[0].bgr;
    // The grid covers 09:00 to 20:00 in 30-minute slots.
    v.setHorario(QTime(9, 0), QTime(20, 0));
    v.setEscala(30);
    v.setVista(Vista::Dia);
    v.setFecha(QDate(2025, 3, 4));
    // The day view asks for exactly one day, from midnight to the next midnight.
    EXPECT_EQ(rangos.last(), qMakePair(dt(2025, 3, 4), dt(2025, 3, 5)));
    const QRect a = cajas("A").value(0), b = cajas("B").value(0), c = cajas("C").value(0);
    ASSERT_FALSE(a.isNull());
    EXPECT_FALSE(a.intersects(b));           // overlapping ones side by side
    EXPECT_LT(a.left(), b.left());
    EXPECT_GT(c.width(), a.width());         // alone again: the whole column
    EXPECT_LT(a.top(), b.top());
    // From A's top (10:00) to B's bottom (12:00) is two hours, and C spans one hour, so the first
    // distance is about twice the second. The 6 px tolerance allows for borders.
    EXPECT_NEAR(b.bottom() - a.top(), 2 * (c.bottom() - c.top()), 6); // 10:00-12:00 is twice 13:00-14:00
    // The grab shows the label's colour inside the box.
    const QImage imagen = v.grab().toImage();
    // A pixel 5 px to the right of A's centre in the rendered widget must be the label's colour
    // converted from BGR.
    EXPECT_EQ(imagen.pixelColor(a.center() + QPoint(5, 0)), colorDesdeBgr(etiquetas()[0].bgr));
    // The slot under the box's top is its start.
    EXPECT_EQ(v.horaEn(QPoint(a.center().x(), a.top() + 2)), dt(2025, 3, 4, 10));
    // citaEn returns the same index into citas() that the drawing list stores.
    EXPECT_EQ(v.citaEn(a.center()), v.dibujadas()[0].indice);
}

TEST_F(VistaPrueba, SemanaLaboralSemanaMesYAnual)
{
    // An all-day appointment on Saturday 8 March.
    Cita todoDia = cita(1, dt(2025, 3, 8), dt(2025, 3, 9), "Sábado");
    todoDia.opciones = OpcionTodoElDia;
    filas = {todoDia, cita(2, dt(2025, 3, 5, 9), dt(2025, 3, 5, 10), "Miércoles")};

    // 5 March 2025 is a Wednesday, in the week that runs from Monday 3 to Sunday 9 March.
    v.setFecha(QDate(2025, 3, 5));
    v.setDiasLaborables(126); // Monday to Saturday
    v.setVista(Vista::SemanaLaboral);
    // With Saturday as a working day, the working week has six days, from Monday 3 to Saturday 8
    // March.
    EXPECT_EQ(v.diasSeleccionados().size(), 6);
    EXPECT_EQ(v.diasSeleccionados().first(), QDate(2025, 3, 3));
    EXPECT_EQ(cajas("Sábado").size(), 1); // in the all-day area

    // Week view, weekend compressed: Saturday takes the top half of the last box.
    v.setVista(Vista::Semana);
    // 7 March falls in the same week, so the view reuses the appointments it already has and the
    // provider count stays the same.
    const int consultas = v.consultas();
    v.setFecha(QDate(2025, 3, 7)); // same week: no new query
    EXPECT_EQ(v.consultas(), consultas);
    const QRect sab = cajas("Sábado").value(0), mie = cajas("Miércoles").value(0);
    // The week view uses two columns with the weekend compressed into the last box of the right
    // one. Saturday lies between two thirds and five sixths of the height, which is the upper half
    // of the bottom third.
    EXPECT_GT(sab.left(), v.width() / 2);
    EXPECT_GT(sab.top(), v.height() * 2 / 3);     // the last box of the right column...
    EXPECT_LT(sab.bottom(), v.height() * 5 / 6);  // ...its upper half
    EXPECT_LT(mie.left(), v.width() / 2);
    // The options are copied, changed and set back. Later steps keep adding to the same copy, so
    // columnaSimple stays on through the month and year views.
    OpcionesVista o = v.opciones();
    o.columnaSimple = true;
    v.setOpciones(o);
    // In a single column every day starts near the left edge.
    EXPECT_LT(cajas("Sábado").value(0).left(), 10);

    // Month view: six weeks from the Monday before the 1st; compressed weekend in six columns.
    v.setVista(Vista::Mes);
    // The month view asks for 42 days, six weeks from Monday 24 February up to Monday 7 April.
    EXPECT_EQ(rangos.last(), qMakePair(dt(2025, 2, 24), dt(2025, 4, 7)));
    const QRect sabMes = cajas("Sábado").value(0);
    // With Saturday and Sunday sharing one column, the month has six columns instead of seven, so
    // each one is wider.
    o.comprimirFinSemanaMes = true;
    v.setOpciones(o);
    EXPECT_GT(cajas("Sábado").value(0).width(), sabMes.width());

    // Year view: the whole year in one query; only all-day ones when asked.
    v.setVista(Vista::Anual);
    // The year view asks for all of 2025 in a single range.
    EXPECT_EQ(rangos.last(), qMakePair(dt(2025, 1, 1), dt(2026, 1, 1)));
    EXPECT_EQ(cajas("Miércoles").size(), 1);
    // With this option, timed appointments vanish from the year view and all-day ones stay.
    o.anualSoloTodoElDia = true;
    v.setOpciones(o);
    EXPECT_EQ(cajas("Miércoles").size(), 0);
    EXPECT_EQ(cajas("Sábado").size(), 1);

    // Time grid over working days only: Sunday is not shown.
    o.lineaSoloTrabajo = true;
    v.setOpciones(o);
    v.setVista(Vista::LineaTiempo);
    EXPECT_EQ(v.diasVisibles().size(), 6);
    EXPECT_EQ(cajas("Miércoles").size(), 1);
}

TEST(AgendaVista, DiasLaborables)
{
    struct Caso {
        int conjunto;
        QDate dia;
        bool laborable;
    };
    // The cases use Monday 3, Saturday 8 and Sunday 9 March 2025. 62 excludes both weekend days,
    // 126 adds Saturday and 127 adds Sunday as well. The differences show that 64 is the Saturday
    // bit and 1 is the Sunday bit.
    for (const Caso& c : {Caso{62, QDate(2025, 3, 3), true}, Caso{62, QDate(2025, 3, 8), false}, Caso{62, QDate(2025, 3, 9), false},
                          Caso{126, QDate(2025, 3, 8), true}, Caso{126, QDate(2025, 3, 9), false}, Caso{127, QDate(2025, 3, 9), true}})
        EXPECT_EQ(esLaborable(c.conjunto, c.dia), c.laborable) << c.conjunto << " " << c.dia.toString().toStdString();
}

// ---------------------------------------------------------------- the office's zone

namespace {

// The appointments a file's events show in [desde, hasta), as "dd/MM HH:mm-dd/MM HH:mm subject".
QStringList mostradas(const QByteArray& ics, const QDateTime& desde, const QDateTime& hasta)
{
    // Exclusions read from the file are not turned into deleted rows here, so only what the events
    // themselves expand to is listed.
    QList<EventoIcs> ev;
    QString error;
    // EXPECT rather than ASSERT: a read failure is reported, and the listing goes on with whatever
    // was read.
    EXPECT_TRUE(leerIcs(ics, &ev, &error)) << error.toStdString();
    QList<Cita> filas;
    // Events get distinct ids from 1 in file order.
    for (int i = 0; i < ev.size(); ++i) {
        Cita c = ev[i].cita;
        c.id = i + 1;
        filas << c;
    }
    QStringList r;
    for (const Cita& c : citasEnRango(filas, desde, hasta))
        r << c.inicio.toString(QStringLiteral("dd/MM HH:mm")) + QLatin1Char('-') + c.fin.toString(QStringLiteral("dd/MM HH:mm")) + QLatin1Char(' ') + c.asunto;
    return r;
}

// Wraps the events in a calendar with VERSION and PRODID. The extra text, such as a VTIMEZONE,
// goes before the events.
QByteArray calendario(const QByteArray& eventos, const QByteArray& extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Prueba//ES\r\n" + extra + eventos + "END:VCALENDAR\r\n";
}

// The VTIMEZONE Outlook writes for its Windows zone name.
const QByteArray kZonaOutlook = "BEGIN:VTIMEZONE\r\nTZID:Romance Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T030000\r\n"
                                "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
                                "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                                "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

} // namespace

TEST(AgendaZona, LaDeLaOficina)
{
    // What every check below counts on: the program reads the zone the office sets.
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Madrid"));
    // At noon on 28 March 2027 the spring change has already happened, so the offset is +2 hours,
    // 7200 seconds.
    EXPECT_EQ(QDateTime(QDate(2027, 3, 28), QTime(12, 0)).offsetFromUtc(), 7200);
    struct Caso {
        const char* nombre;
        const char* iana; // "" invalid
    };
    // Windows names map to IANA zones, and the prefixed TZIDs some programs write are stripped
    // down to the IANA id. GMT is taken as UTC, and an unknown name gives an invalid zone.
    for (const Caso& c : {Caso{"Europe/Madrid", "Europe/Madrid"}, Caso{"Romance Standard Time", "Europe/Paris"},
                          Caso{"W. Europe Standard Time", "Europe/Berlin"}, Caso{"/mozilla.org/20050126_1/Europe/Madrid", "Europe/Madrid"},
                          Caso{"/freeassociation.sourceforge.net/Tzfile/America/New_York", "America/New_York"},
                          Caso{"UTC", "UTC"}, Caso{"GMT", "UTC"}, Caso{"Zona de nadie", ""}}) {
        const QTimeZone z = zonaDesdeNombre(QLatin1String(c.nombre));
        // An empty iana string marks a name that must give an invalid zone.
        EXPECT_EQ(z.isValid(), *c.iana != 0) << c.nombre;
        if (z.isValid()) EXPECT_EQ(z.id(), QByteArray(c.iana)) << c.nombre;
    }
    // The office's own zone maps to an empty name. Any other zone maps to its IANA id.
    EXPECT_EQ(nombreDeZona(QTimeZone("Europe/Madrid")), QString());
    EXPECT_EQ(nombreDeZona(QTimeZone::utc()), QStringLiteral("UTC"));
    EXPECT_EQ(nombreDeZona(QTimeZone("America/New_York")), QStringLiteral("America/New_York"));
}

// Calendar files as Google, Outlook, Thunderbird and phones write them: what the agenda shows,
// in local time, across the clock changes of 28 March and 31 October 2027.
TEST(AgendaZona, FicherosDeOtrosCalendariosEnLosCambiosDeHora)
{
    // que labels the failure, ics is the file, desde and hasta are the range shown, and esperado
    // is each appointment as "start-end subject".
    struct Caso {
        const char* que;
        QByteArray ics;
        QDateTime desde, hasta;
        QStringList esperado;
    };
    // The UTC arithmetic behind the first cases: in case a, UNTIL 08:00Z on 9 May is 10:00 CEST,
    // which equals the last start and is included. In case b, 20:30Z on 28 March is 22:30 after
    // the change, so 28 March is still shown. In case c, 09:00Z is 10:00 CET up to 22 March and
    // 11:00 CEST on 29 March.
    const QList<Caso> casos = {
        {"daily with its end in UTC (Google, Apple): the last day is shown",
         calendario("BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20270401T100000Z\r\nDTSTART;TZID=Europe/Madrid:20270505T100000\r\n"
                    "DTEND;TZID=Europe/Madrid:20270505T110000\r\nRRULE:FREQ=DAILY;UNTIL=20270509T080000Z\r\nSUMMARY:Vista\r\nEND:VEVENT\r\n"),
         dt(2027, 5, 1), dt(2027, 5, 15),
         {"05/05 10:00-05/05 11:00 Vista", "06/05 10:00-06/05 11:00 Vista", "07/05 10:00-07/05 11:00 Vista",
          "08/05 10:00-08/05 11:00 Vista", "09/05 10:00-09/05 11:00 Vista"}},
        {"night series until the day of the spring change, its end in UTC",
         calendario("BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20270301T100000Z\r\nDTSTART;TZID=Europe/Madrid:20270326T223000\r\n"
                    "DTEND;TZID=Europe/Madrid:20270326T230000\r\nRRULE:FREQ=DAILY;UNTIL=20270328T203000Z\r\nSUMMARY:Guardia\r\nEND:VEVENT\r\n"),
         dt(2027, 3, 20), dt(2027, 4, 5),
         {"26/03 22:30-26/03 23:00 Guardia", "27/03 22:30-27/03 23:00 Guardia", "28/03 22:30-28/03 23:00 Guardia"}},
        {"weekly anchored in UTC: the same UTC time, an hour later on the wall after the spring change",
         calendario("BEGIN:VEVENT\r\nUID:c\r\nDTSTAMP:20270301T100000Z\r\nDTSTART:20270315T090000Z\r\nDTEND:20270315T100000Z\r\n"
                    "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Llamada\r\nEND:VEVENT\r\n"),
         dt(2027, 3, 1), dt(2027, 4, 30),
         {"15/03 10:00-15/03 11:00 Llamada", "22/03 10:00-22/03 11:00 Llamada", "29/03 11:00-29/03 12:00 Llamada"}},
        {"Outlook's Windows zone name with its VTIMEZONE, across the autumn change",
         calendario("BEGIN:VEVENT\r\nUID:d\r\nDTSTAMP:20271001T100000Z\r\nDTSTART;TZID=\"Romance Standard Time\":20271025T090000\r\n"
                    "DTEND;TZID=\"Romance Standard Time\":20271025T093000\r\nRRULE:FREQ=WEEKLY;UNTIL=20271101T080000Z\r\n"
                    "SUMMARY:Despacho\r\nEND:VEVENT\r\n",
                    kZonaOutlook),
         dt(2027, 10, 20), dt(2027, 11, 10), {"25/10 09:00-25/10 09:30 Despacho", "01/11 09:00-01/11 09:30 Despacho"}},
        {"floating times stay as written, the change day too",
         calendario("BEGIN:VEVENT\r\nUID:e\r\nDTSTAMP:20270301T100000Z\r\nDTSTART:20270327T100000\r\nDTEND:20270327T103000\r\n"
                    "RRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Firma\r\nEND:VEVENT\r\n"),
         dt(2027, 3, 26), dt(2027, 4, 1),
         {"27/03 10:00-27/03 10:30 Firma", "28/03 10:00-28/03 10:30 Firma", "29/03 10:00-29/03 10:30 Firma"}},
        {"all-day, over the autumn change and as a daily series ended by a day",
         calendario("BEGIN:VEVENT\r\nUID:f\r\nDTSTAMP:20271001T100000Z\r\nDTSTART;VALUE=DATE:20271030\r\nDTEND;VALUE=DATE:20271101\r\n"
                    "SUMMARY:Congreso\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:g\r\nDTSTAMP:20271001T100000Z\r\nDTSTART;VALUE=DATE:20271031\r\n"
                    "RRULE:FREQ=DAILY;UNTIL=20271102\r\nSUMMARY:Guardia\r\nEND:VEVENT\r\n"),
         dt(2027, 10, 29), dt(2027, 11, 5),
         {"30/10 00:00-01/11 00:00 Congreso", "31/10 00:00-01/11 00:00 Guardia", "01/11 00:00-02/11 00:00 Guardia",
          "02/11 00:00-03/11 00:00 Guardia"}},
        {"a night event across midnight and the autumn change, and one in UTC across midnight",
         calendario("BEGIN:VEVENT\r\nUID:h\r\nDTSTAMP:20271001T100000Z\r\nDTSTART;TZID=Europe/Madrid:20271030T230000\r\n"
                    "DTEND;TZID=Europe/Madrid:20271031T030000\r\nSUMMARY:Traslado\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:i\r\nDTSTAMP:20271001T100000Z\r\nDTSTART:20270327T223000Z\r\nDTEND:20270328T003000Z\r\n"
                    "SUMMARY:Vuelo\r\nEND:VEVENT\r\n"),
         dt(2027, 3, 27), dt(2027, 11, 2), {"27/03 23:30-28/03 01:30 Vuelo", "30/10 23:00-31/10 03:00 Traslado"}},
    };
    // The later cases: in d, 08:00Z on 1 November is 09:00 CET, so 1 November is included. In f, a
    // date-only event without DTEND lasts one day, and UNTIL 2 November keeps that day. In g,
    // 22:30Z–00:30Z is 23:30–01:30 CET, before the 02:00 change, while Traslado keeps its written
    // 23:00–03:00 across the extra autumn hour.
    for (const Caso& c : casos) EXPECT_EQ(mostradas(c.ics, c.desde, c.hasta), c.esperado) << c.que;
}

// The export as another program's reader (python3-icalendar) finds it: times with the office's
// TZID and its VTIMEZONE, DTSTAMP and LAST-MODIFIED in UTC, SEQUENCE; a weekly series keeps its
// wall-clock time across the spring change, one that repeats in UTC keeps its UTC time; and read
// back here it shows the same appointments.
TEST(AgendaZona, ExportacionLeidaPorOtroLector)
{
    // Modified at 12:15 CEST on 28 March, which must be exported as 10:15Z (checked below).
    // Sequence 3 must come out as SEQUENCE.
    Cita vista = cita(1, dt(2027, 5, 6, 10), dt(2027, 5, 6, 11), QStringLiteral("Vista"));
    vista.uid = QStringLiteral("vista@prueba");
    vista.secuencia = 3;
    vista.modificado = dt(2027, 3, 28, 12, 15);
    // Weekly on Mondays 15, 22 and 29 March and 5 April, at wall-clock 10:00. UNTIL is 5 April
    // 23:59:59 CEST, which is 21:59:59Z.
    Cita semanal = cita(2, dt(2027, 3, 15, 10), dt(2027, 3, 15, 11), QStringLiteral("Reunión"), CitaPatron);
    semanal.uid = QStringLiteral("reunion@prueba");
    semanal.regla = QStringLiteral("FREQ=WEEKLY;UNTIL=20270405T235959");
    // Removes index 1, 22 March, so the other reader should see three occurrences.
    Cita quitada = cita(3, {}, {}, {}, CitaOcurrenciaBorrada);
    quitada.idPadre = 2;
    quitada.indice = 1;
    // The zone set to UTC makes the series repeat at 09:00Z, so 29 March falls at 11:00 on the
    // wall clock.
    Cita enUtc = cita(4, dt(2027, 3, 15, 10), dt(2027, 3, 15, 10, 30), QStringLiteral("Llamada"), CitaPatron);
    enUtc.uid = QStringLiteral("llamada@prueba");
    enUtc.regla = QStringLiteral("FREQ=WEEKLY;COUNT=3");
    enUtc.zona = QStringLiteral("UTC");
    Cita dia = cita(5, dt(2027, 10, 31), dt(2027, 11, 1), QStringLiteral("Congreso"));
    dia.opciones = OpcionTodoElDia;
    dia.uid = QStringLiteral("congreso@prueba");
    const QList<Cita> filas = {vista, semanal, quitada, enUtc, dia};
    const QByteArray ics = escribirIcs(filas);

    // The temporary directory and the file inside it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("agenda.ics"));
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ics);
    f.close();
    QString error;
    // An empty object means the other reader failed; error then says why.
    const QJsonObject leido = prueba::leerIcsAjeno(fichero, QStringLiteral("2027-06-01"), &error);
    ASSERT_FALSE(leido.isEmpty()) << error.toStdString();
    // The listed zones show that the export carries the office zone's definition.
    EXPECT_TRUE(leido.value("zonas").toArray().contains(QJsonValue("Europe/Madrid")));
    QHash<QString, QJsonObject> porUid;
    for (const QJsonValue& v : leido.value("eventos").toArray()) porUid.insert(v.toObject().value("uid").toString(), v.toObject());
    // Four events: the removed occurrence travels as an exclusion on its series, not as an event.
    ASSERT_EQ(porUid.size(), 4);

    const QJsonObject v = porUid.value("vista@prueba");
    EXPECT_EQ(v.value("tzid").toString(), "Europe/Madrid");
    // 10:00 CEST on 6 May is 08:00Z.
    EXPECT_EQ(v.value("inicio").toString(), "2027-05-06T08:00:00Z"); // 10:00 in Madrid, wherever it is read
    EXPECT_EQ(v.value("fin").toString(), "2027-05-06T09:00:00Z");
    EXPECT_TRUE(v.value("dtstamp").toObject().value("utc").toBool());
    EXPECT_TRUE(v.value("ultimo_cambio").toObject().value("utc").toBool());
    EXPECT_EQ(v.value("ultimo_cambio").toObject().value("valor").toString(), "2027-03-28T10:15:00Z");
    EXPECT_EQ(v.value("secuencia").toInt(), 3);

    const QJsonObject s = porUid.value("reunion@prueba");
    EXPECT_EQ(s.value("tzid").toString(), "Europe/Madrid");
    EXPECT_EQ(s.value("ocurrencias").toArray().toVariantList(),
              QVariantList({"2027-03-15T09:00:00Z", "2027-03-29T08:00:00Z", "2027-04-05T08:00:00Z"}));
    EXPECT_TRUE(s.value("regla").toString().contains("UNTIL=20270405T215959Z")) << s.value("regla").toString().toStdString();
    EXPECT_EQ(porUid.value("llamada@prueba").value("ocurrencias").toArray().toVariantList(),
              QVariantList({"2027-03-15T09:00:00Z", "2027-03-22T09:00:00Z", "2027-03-29T09:00:00Z"}));
    const QJsonObject d = porUid.value("congreso@prueba");
    EXPECT_TRUE(d.value("todo_el_dia").toBool());
    EXPECT_EQ(d.value("inicio").toString(), "2027-10-31");
    EXPECT_EQ(d.value("fin").toString(), "2027-11-01");

    // Read back here: the same appointments in the same places.
    auto lista = [](const QList<Cita>& l) {
        QStringList r;
        for (const Cita& c : l) r << c.inicio.toString(Qt::ISODate) + QLatin1Char(' ') + c.asunto;
        return r;
    };
    QList<EventoIcs> ev;
    ASSERT_TRUE(leerIcs(ics, &ev));
    QList<Cita> vuelta;
    // Read-back events get ids from 100 so that the deleted rows built from exclusions can point
    // at them.
    for (int i = 0; i < ev.size(); ++i) {
        Cita c = ev[i].cita;
        c.id = 100 + i;
        vuelta << c;
        // Each excluded start becomes a CitaOcurrenciaBorrada row with its parent's id and the
        // index found from that start, the same form the original rows use.
        for (const QDateTime& x : ev[i].excluidas) {
            Cita b = cita(200 + i, {}, {}, {}, CitaOcurrenciaBorrada);
            b.idPadre = c.id;
            b.indice = indiceDeOcurrencia(c, x);
            vuelta << b;
        }
    }
    // Both sets are expanded over March to December. The original rows and the read-back rows must
    // give the same starts and subjects.
    EXPECT_EQ(lista(citasEnRango(vuelta, dt(2027, 3, 1), dt(2027, 12, 1))), lista(citasEnRango(filas, dt(2027, 3, 1), dt(2027, 12, 1))));
}

// The day view's slots are wall-clock times: a double click under 10:00 on both change Sundays
// offers 10:00 (not 11:00 in spring nor 9:00 in autumn).
TEST_F(VistaPrueba, HuecoDeLasDiezEnLosDomingosDelCambio)
{
    v.setHorario(QTime(9, 0), QTime(20, 0));
    v.setEscala(30);
    v.setVista(Vista::Dia);
    // 28 March and 31 October 2027 are the Sundays of the spring and autumn changes.
    for (const QDate& domingo : {QDate(2027, 3, 28), QDate(2027, 10, 31)}) {
        // The Saturday before has an appointment at 10:00: the Sunday's slot beside it.
        const QDate sabado = domingo.addDays(-1);
        // The Saturday appointment provides a box whose top marks the height of the 10:00 row.
        filas = {cita(1, QDateTime(sabado, QTime(10, 0)), QDateTime(sabado, QTime(10, 30)), "Sábado")};
        // Saturday and Sunday are shown side by side, Saturday on the left.
        v.seleccionarDias({sabado, domingo});
        const QRect caja = cajas("Sábado").value(0);
        ASSERT_FALSE(caja.isNull()) << domingo.toString().toStdString();
        // Half the widget's width to the right, less 30 px, lands in the Sunday column at the same
        // height, 3 px below the 10:00 line.
        const QPoint hueco(caja.center().x() + v.width() / 2 - 30, caja.top() + 3);
        // The point must be empty, so the double click activates a slot and not an appointment.
        ASSERT_EQ(v.citaEn(hueco), -1);
        // Records each huecoActivado emission. Argument 0 is the slot's start time.
        QSignalSpy activado(&v, &VistaAgenda::huecoActivado);
        QTest::mouseDClick(&v, Qt::LeftButton, Qt::NoModifier, hueco);
        ASSERT_EQ(activado.size(), 1) << domingo.toString().toStdString();
        // The slot is the written 10:00 on Sunday, even though the clock change that night shifts
        // the UTC offset.
        EXPECT_EQ(activado[0][0].toDateTime(), QDateTime(domingo, QTime(10, 0))) << domingo.toString().toStdString();
        // The same height in the Saturday column still reads 10:00 on Saturday.
        EXPECT_EQ(v.horaEn(QPoint(caja.center().x(), caja.top() + 3)), QDateTime(sabado, QTime(10, 0)));
    }
}
