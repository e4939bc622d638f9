// How the record dialogs of the municipality and bank windows write the row they edit: the row
// belongs to the list window's query, the dialog posts it, and the list writes it at once and
// makes it durable.
#pragma once

class Consulta;
class QString;
class QVariant;

// Posts the row being edited and writes what the list holds pending (a unit of work). False
// when the database refused: the error has been shown and the row is being edited again, so the
// dialog can stay open to correct it or give it up.
bool grabarFilaDialogo(Consulta* q);

// Gives up the row being edited, with any refused change of it still pending.
void descartarFilaDialogo(Consulta* q);

// An addition given up: the list goes back to the row it stood on before (found by its key).
void volverA(Consulta* q, const QString& campo, const QVariant& valor);

// After the dialog has closed: an edit left open is cancelled, what is pending is written (a
// refused change is shown and dropped, so that nothing stays to fail again), committed.
void escribirLista(Consulta* q);
