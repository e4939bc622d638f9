// The agenda widget layer: recurrence through libical (occurrences with their index, the end of a
// series, occurrences changed or deleted alone), the editor's repetition <-> RRULE, .ics files
// written and read back, and the views: where appointments are drawn in the day, week, month and
// year views, the working days, and one provider call per shown range.
#include "platform/agendaics.h"
#include "platform/agendavista.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace agenda;

namespace {

QDateTime dt(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }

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
    Cita p = cita(10, dt(2025, 3, 3, 10), dt(2025, 3, 3, 11), QStringLiteral("Reunión"), CitaPatron);
    p.regla = regla;
    return p;
}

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
    const QList<Ocurrencia> o = ocurrencias(p, dt(2025, 3, 10), dt(2025, 3, 24));
    ASSERT_EQ(o.size(), 2);
    EXPECT_EQ(o[0].indice, 1);
    EXPECT_EQ(o[0].inicio, dt(2025, 3, 10, 10));
    EXPECT_EQ(o[1].fin, dt(2025, 3, 17, 11));
    // An occurrence that started before the range and still runs in it is included.
    EXPECT_EQ(ocurrencias(p, dt(2025, 3, 17, 10, 30), dt(2025, 3, 17, 12)).size(), 1);
    EXPECT_EQ(finDeSerie(p), dt(2025, 3, 24, 11));
    EXPECT_EQ(inicioDeOcurrencia(p, 3), dt(2025, 3, 24, 10));
    EXPECT_FALSE(inicioDeOcurrencia(p, 4).isValid());
    EXPECT_EQ(indiceDeOcurrencia(p, dt(2025, 3, 17, 10)), 2);
    EXPECT_EQ(indiceDeOcurrencia(p, dt(2025, 3, 18, 10)), -1);
    // A rule without end has no end of series; UNTIL ends it on that day.
    EXPECT_FALSE(finDeSerie(semanal(QStringLiteral("FREQ=WEEKLY"))).isValid());
    EXPECT_EQ(finDeSerie(semanal(QStringLiteral("FREQ=DAILY;UNTIL=20250305T235959"))), dt(2025, 3, 5, 11));
    EXPECT_FALSE(reglaValida(QStringLiteral("no es una regla")));
    EXPECT_FALSE(reglaValida(QString()));
}

// A weekly appointment shows in each week; one occurrence moved and one deleted alone; singles
// outside the range are left out.
TEST(AgendaRecurrencia, CitasEnRangoConExcepciones)
{
    Cita movida = cita(11, dt(2025, 3, 12, 12), dt(2025, 3, 12, 13), QStringLiteral("Reunión movida"), CitaOcurrenciaCambiada);
    movida.idPadre = 10;
    movida.indice = 1;
    Cita borrada = cita(12, dt(2025, 3, 17, 10), dt(2025, 3, 17, 11), QString(), CitaOcurrenciaBorrada);
    borrada.idPadre = 10;
    borrada.indice = 2;
    const QList<Cita> filas = {semanal(), movida, borrada,
                               cita(1, dt(2025, 3, 4, 9), dt(2025, 3, 4, 9, 30), QStringLiteral("Firma")),
                               cita(2, dt(2025, 4, 1, 9), dt(2025, 4, 1, 10), QStringLiteral("Fuera"))};
    EXPECT_EQ(inicios(citasEnRango(filas, dt(2025, 3, 1), dt(2025, 3, 31))),
              QStringList({"03/03 10:00 Reunión", "04/03 09:00 Firma", "12/03 12:00 Reunión movida", "24/03 10:00 Reunión"}));
    // Week by week: each week has its Monday, except the one changed and the one deleted.
    for (int semana = 0; semana < 4; ++semana) {
        const QDateTime lunes = dt(2025, 3, 3).addDays(7 * semana);
        const QStringList r = inicios(citasEnRango({semanal()}, lunes, lunes.addDays(7)));
        EXPECT_EQ(r, QStringList({lunes.addSecs(10 * 3600).toString("dd/MM HH:mm") + " Reunión"})) << semana;
    }
    const QList<Cita> r = citasEnRango(filas, dt(2025, 3, 24), dt(2025, 3, 25));
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].esOcurrencia());
    EXPECT_EQ(r[0].id, 10);
    EXPECT_EQ(r[0].indice, 3);
}

TEST(AgendaRecurrencia, RepeticionDelEditor)
{
    struct Caso {
        Repeticion r;
        QString regla;
    };
    const QList<Caso> casos = {
        {{Frecuencia::Ninguna, 1, {}, 0, {}}, ""},
        {{Frecuencia::Diaria, 1, {}, 5, {}}, "FREQ=DAILY;COUNT=5"},
        {{Frecuencia::Semanal, 2, {3, 1}, 0, QDate(2025, 6, 30)}, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20250630T235959"},
        {{Frecuencia::Semanal, 1, {7}, 0, {}}, "FREQ=WEEKLY;BYDAY=SU"},
        {{Frecuencia::Mensual, 1, {}, 12, {}}, "FREQ=MONTHLY;COUNT=12"},
        {{Frecuencia::Anual, 1, {}, 0, {}}, "FREQ=YEARLY"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(reglaDesde(c.r), c.regla);
        const Repeticion vuelta = repeticionDesde(c.regla);
        EXPECT_EQ(static_cast<int>(vuelta.frecuencia), static_cast<int>(c.r.frecuencia)) << c.regla.toStdString();
        if (c.r.frecuencia == Frecuencia::Ninguna) continue;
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
    Cita simple = cita(1, dt(2025, 5, 6, 9, 30), dt(2025, 5, 6, 10), QStringLiteral("Firma, ñandú; \"GARCÍA\""));
    simple.uid = QStringLiteral("uno@prueba");
    simple.lugar = QStringLiteral("Consulta");
    simple.mensaje = QStringLiteral("Línea 1\nLínea 2");
    simple.etiqueta = etiquetas()[4].bgr;
    simple.estado = EstadoProvisional;
    simple.opciones = OpcionAviso;
    simple.minutosAviso = 15;
    Cita todoDia = cita(2, dt(2025, 5, 7), dt(2025, 5, 8), QStringLiteral("Juicio"));
    todoDia.opciones = OpcionTodoElDia;
    todoDia.uid = QStringLiteral("dos@prueba");
    todoDia.estado = EstadoFueraOficina;
    Cita patron = semanal();
    patron.uid = QStringLiteral("tres@prueba");
    Cita movida = cita(11, dt(2025, 3, 12, 12), dt(2025, 3, 12, 13), QStringLiteral("Movida"), CitaOcurrenciaCambiada);
    movida.idPadre = 10;
    movida.indice = 1;
    Cita borrada = cita(12, {}, {}, {}, CitaOcurrenciaBorrada);
    borrada.idPadre = 10;
    borrada.indice = 2;

    QList<EventoIcs> ev;
    QString error;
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
    EXPECT_FALSE(ev[1].cita.etiqueta.has_value());
    EXPECT_EQ(ev[2].cita.tipo, CitaPatron);
    EXPECT_EQ(repeticionDesde(ev[2].cita.regla).veces, 4);
    EXPECT_EQ(ev[2].excluidas, QList<QDateTime>({dt(2025, 3, 17, 10)}));
    EXPECT_EQ(ev[3].cita.tipo, CitaOcurrenciaCambiada);
    EXPECT_EQ(ev[3].cita.uid, patron.uid);
    EXPECT_EQ(ev[3].recurrenciaId, dt(2025, 3, 10, 10));
    EXPECT_EQ(ev[3].cita.inicio, movida.inicio);

    // A UTC time from another program comes as local time.
    const QByteArray utc = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20250110T080000Z\r\n"
                           "DTEND:20250110T090000Z\r\nSUMMARY:UTC\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(leerIcs(utc, &ev));
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].cita.inicio, QDateTime(QDate(2025, 1, 10), QTime(8, 0), Qt::UTC).toLocalTime());

    for (const QByteArray& malo : {QByteArray("esto no es un calendario"), QByteArray(), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:")}) {
        error.clear();
        EXPECT_FALSE(leerIcs(malo, &ev, &error)) << malo.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

class VistaPrueba : public ::testing::Test {
protected:
    void SetUp() override
    {
        v.resize(900, 700);
        v.setProveedor([this](const QDateTime& d, const QDateTime& h) {
            rangos << qMakePair(d, h);
            return filas;
        });
    }
    // The boxes drawn for the appointment with that subject.
    QList<QRect> cajas(const QString& asunto) const
    {
        QList<QRect> r;
        for (const auto& d : v.dibujadas())
            if (v.citas()[d.indice].asunto == asunto) r << d.rect;
        return r;
    }
    VistaAgenda v;
    QList<Cita> filas;
    QList<QPair<QDateTime, QDateTime>> rangos;
};

TEST_F(VistaPrueba, DiaSolapadasLadoALadoYColorDeEtiqueta)
{
    filas = {cita(1, dt(2025, 3, 4, 10), dt(2025, 3, 4, 11), "A"), cita(2, dt(2025, 3, 4, 10, 30), dt(2025, 3, 4, 12), "B"),
             cita(3, dt(2025, 3, 4, 13), dt(2025, 3, 4, 14), "C")};
    filas[0].etiqueta = etiquetas()[0].bgr;
    v.setHorario(QTime(9, 0), QTime(20, 0));
    v.setEscala(30);
    v.setVista(Vista::Dia);
    v.setFecha(QDate(2025, 3, 4));
    EXPECT_EQ(rangos.last(), qMakePair(dt(2025, 3, 4), dt(2025, 3, 5)));
    const QRect a = cajas("A").value(0), b = cajas("B").value(0), c = cajas("C").value(0);
    ASSERT_FALSE(a.isNull());
    EXPECT_FALSE(a.intersects(b));           // overlapping ones side by side
    EXPECT_LT(a.left(), b.left());
    EXPECT_GT(c.width(), a.width());         // alone again: the whole column
    EXPECT_LT(a.top(), b.top());
    EXPECT_NEAR(b.bottom() - a.top(), 2 * (c.bottom() - c.top()), 6); // 10:00-12:00 is twice 13:00-14:00
    // The grab shows the label's colour inside the box.
    const QImage imagen = v.grab().toImage();
    EXPECT_EQ(imagen.pixelColor(a.center() + QPoint(5, 0)), colorDesdeBgr(etiquetas()[0].bgr));
    // The slot under the box's top is its start.
    EXPECT_EQ(v.horaEn(QPoint(a.center().x(), a.top() + 2)), dt(2025, 3, 4, 10));
    EXPECT_EQ(v.citaEn(a.center()), v.dibujadas()[0].indice);
}

TEST_F(VistaPrueba, SemanaLaboralSemanaMesYAnual)
{
    Cita todoDia = cita(1, dt(2025, 3, 8), dt(2025, 3, 9), "Sábado");
    todoDia.opciones = OpcionTodoElDia;
    filas = {todoDia, cita(2, dt(2025, 3, 5, 9), dt(2025, 3, 5, 10), "Miércoles")};

    v.setFecha(QDate(2025, 3, 5));
    v.setDiasLaborables(126); // Monday to Saturday
    v.setVista(Vista::SemanaLaboral);
    EXPECT_EQ(v.diasSeleccionados().size(), 6);
    EXPECT_EQ(v.diasSeleccionados().first(), QDate(2025, 3, 3));
    EXPECT_EQ(cajas("Sábado").size(), 1); // in the all-day area

    // Week view, weekend compressed: Saturday takes the top half of the last box.
    v.setVista(Vista::Semana);
    const int consultas = v.consultas();
    v.setFecha(QDate(2025, 3, 7)); // same week: no new query
    EXPECT_EQ(v.consultas(), consultas);
    const QRect sab = cajas("Sábado").value(0), mie = cajas("Miércoles").value(0);
    EXPECT_GT(sab.left(), v.width() / 2);
    EXPECT_GT(sab.top(), v.height() * 2 / 3);     // the last box of the right column...
    EXPECT_LT(sab.bottom(), v.height() * 5 / 6);  // ...its upper half
    EXPECT_LT(mie.left(), v.width() / 2);
    OpcionesVista o = v.opciones();
    o.columnaSimple = true;
    v.setOpciones(o);
    EXPECT_LT(cajas("Sábado").value(0).left(), 10);

    // Month view: six weeks from the Monday before the 1st; compressed weekend in six columns.
    v.setVista(Vista::Mes);
    EXPECT_EQ(rangos.last(), qMakePair(dt(2025, 2, 24), dt(2025, 4, 7)));
    const QRect sabMes = cajas("Sábado").value(0);
    o.comprimirFinSemanaMes = true;
    v.setOpciones(o);
    EXPECT_GT(cajas("Sábado").value(0).width(), sabMes.width());

    // Year view: the whole year in one query; only all-day ones when asked.
    v.setVista(Vista::Anual);
    EXPECT_EQ(rangos.last(), qMakePair(dt(2025, 1, 1), dt(2026, 1, 1)));
    EXPECT_EQ(cajas("Miércoles").size(), 1);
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
    for (const Caso& c : {Caso{62, QDate(2025, 3, 3), true}, Caso{62, QDate(2025, 3, 8), false}, Caso{62, QDate(2025, 3, 9), false},
                          Caso{126, QDate(2025, 3, 8), true}, Caso{126, QDate(2025, 3, 9), false}, Caso{127, QDate(2025, 3, 9), true}})
        EXPECT_EQ(esLaborable(c.conjunto, c.dia), c.laborable) << c.conjunto << " " << c.dia.toString().toStdString();
}
