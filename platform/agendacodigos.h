// The codes an appointment row carries, in one place: its kind (TIPE), its option bits (OPTIONS),
// how its time shows (STATE) and the ten labels with their colours (LABELCOLOR). The agenda
// window, the database procedure that puts case actions into the agenda and the calendar files
// all read and write these values.
//
//   TIPE   0 a single appointment
//          1 a recurring appointment: the pattern row, its rule as iCalendar RRULE text
//            ("FREQ=WEEKLY;BYDAY=MO;COUNT=10") in RECURRENCEINFO; its occurrences are not rows
//          2 one occurrence of a pattern changed alone: PARENTID the pattern, RECURRENCEINDEX the
//            occurrence's position in the series (0 the first), INICIO/FINISH its new times
//          3 one occurrence of a pattern deleted alone (PARENTID, RECURRENCEINDEX)
//   OPTIONS bit 1 all-day; bit 2 reminder on (REMINDERMINUTES before the start, due at
//          REMINDERDATE)
//   STATE  0 free ("Libre"), 1 tentative ("Provisional"), 2 busy ("Ocupado"), 3 out of office
//          ("Fuera de la oficina")
//   LABELCOLOR the label's colour as a Windows BGR value (0x00BBGGRR); NULL for "Ninguno"
//
// A row that a case action's reminder makes has TIPE 0, OPTIONS 2, STATE 2, LABELCOLOR NULL,
// REMINDERDATE = INICIO, REMINDERMINUTES 0 and its CODACTUACION.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace agenda {

enum TipoCita { CitaSimple = 0, CitaPatron = 1, CitaOcurrenciaCambiada = 2, CitaOcurrenciaBorrada = 3 };

enum OpcionCita { OpcionTodoElDia = 1, OpcionAviso = 2 };

enum EstadoCita { EstadoLibre = 0, EstadoProvisional = 1, EstadoOcupado = 2, EstadoFueraOficina = 3 };

// The captions of the states, in code order.
QStringList textosEstado();

// The ten labels, in order (label 0 to 9): caption and colour as a Windows BGR value.
struct Etiqueta {
    QString texto;
    int bgr;
};
const QList<Etiqueta>& etiquetas();
// The caption of "no label".
QString textoSinEtiqueta(); // "Ninguno"
// The label of a stored colour (-1 for none or a colour no label has).
int indiceEtiqueta(std::optional<int> bgr);

// Windows BGR value <-> colour.
QColor colorDesdeBgr(int bgr);
int bgrDesdeColor(const QColor& color);

} // namespace agenda
