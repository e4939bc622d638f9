// Re-querying a data set without losing the user's place: what a window does to the lists of
// other open windows after it changed rows they show.
#pragma once

class Consulta;
class QString;

// Reopens the query and goes back to the row it was on (found by its key). A row that no longer
// exists is no error: the query stays on its first row and the result is false. Any other
// failure is shown to the user and the result is false. A query with a row being edited or
// with changes not yet applied is left as it is (false), so that no unsaved work is lost.
bool RefrescarQuery(Consulta* consulta);

// Reopens the query and moves to the first row whose field equals the value that field had
// before (letter case ignored). False when there is no such row or the query was left alone.
bool RefrescarYLocalizar(Consulta* consulta, const QString& campo);
