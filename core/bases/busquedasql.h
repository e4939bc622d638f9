// What the windows that search a list as the user types share (the search dialogs of the
// directories and the register windows): the searchable column, where a query splits into its
// filter part and its ORDER BY, how the condition for the typed text is built and joined to the
// query, how long the search box may be and which keys it takes for a code.
//
// The typed text never enters the statement: the condition names the parameter
// :TEXTO_BUSQUEDA and the pattern travels as its value.
#pragma once

#include <QChar>
#include <QString>

#include <array>

struct DefCampo;

// A searchable column: its name in the query (used in the condition and to find its field) and
// the caption offered in the list of fields.
struct TReg {
    QString Fieldname;
    QString Texto;
};

// The eight searchable columns of a window; entries with an empty caption are not offered.
using TCampos = std::array<TReg, 8>;

namespace busqueda {

// Name of the parameter that carries the search pattern.
inline const QString Parametro = QStringLiteral("TEXTO_BUSQUEDA");
// What the search box takes for an integer column: the digits of a code.
constexpr int LargoCampoEntero = 12;

// How a column is searched: a text column anywhere inside its value and whatever its capitals;
// an integer column (and any other) at the start of its value written out.
enum class ClaseColumna { Texto, Entero, Otra };
ClaseColumna claseColumna(const DefCampo& campo);

// Maximum length of the search box for the column: 12 for an integer column, the declared
// length for a text column, 0 (no limit) for any other.
int largoBusqueda(const DefCampo& campo);

// A query split at its own ORDER BY: the part before it and the part from it to the end ("" when
// it has none). ORDER BY counts only as a whole word of the query itself: not inside a column
// name, a quoted text, a comment or a sub-select.
struct PartesConsulta {
    QString cadenaSql;
    QString cadenaOrden;
};
PartesConsulta partirEnOrden(const QString& sql);

// True when the query text has a WHERE of its own, by the same rule (a WHERE of a sub-select
// does not count).
bool tieneWhere(const QString& cadenaSql);

// The condition for the typed text and the pattern to bind to :TEXTO_BUSQUEDA. An empty text
// (after trimming) gives no condition: every row is listed, nulls included.
//   Texto:         UPPER(column) LIKE :TEXTO_BUSQUEDA, pattern "%TEXT%" in capitals (the
//                  database upper-cases accented letters too: garcía finds GARCÍA)
//   Entero / Otra: CAST(column AS VARCHAR(30)) STARTING WITH :TEXTO_BUSQUEDA, the text in
//                  capitals
// The parameter is cast to the pattern's own length, so that a text as long as the column
// (which its '%' make longer) can still be bound.
struct CondicionBusqueda {
    QString condicion;
    QString patron;
};
CondicionBusqueda condicionBusqueda(const QString& columna, ClaseColumna clase, const QString& texto);

// The query with the condition: cadenaSql, " WHERE " (or " AND " when it has a WHERE of its
// own), the condition, a blank and cadenaOrden; without a condition cadenaSql, a blank and
// cadenaOrden.
QString unirConsulta(const QString& cadenaSql, const QString& condicion, const QString& cadenaOrden);

// The key rule of a code: a printable character other than a digit is turned into a backspace
// (it deletes the character before the cursor). Control characters (backspace, Enter, copy,
// paste) pass. Returns the character the box must act on.
QChar teclaEnCampoEntero(QChar tecla);

} // namespace busqueda
