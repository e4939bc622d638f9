// How billing writes: every user command is one unit of work that names its user to the triggers
// that post to the journal, and a unit that meets a row another workstation holds (a series being
// numbered, an entry being invoiced, an action being imported) is undone and run again after a
// short pause, for a few seconds, before the refusal reaches the user.
#pragma once

#include "core/data/dm.h"

#include <QString>

#include <functional>

namespace facturacion {

// Names the logged-in user to the transaction of the open unit of work: the procedures and
// triggers that post to the journal write that user on the lines.
void NombrarUsuario(Tdm& modulo);

// Runs `trabajo` as one unit of work on the module and confirms it. A lock conflict undoes the
// unit and runs it again until `esperaMs` have gone by; then, and on any other error, the unit is
// undone and the error thrown. `trabajo` may run more than once: it must start from what the
// database holds, not from what an earlier run left in memory.
void EnUnidad(Tdm& modulo, const std::function<void()>& trabajo, int esperaMs = 5000);

// The text to show the user for a database refusal: the message of the program's own exceptions,
// a sentence for a lock conflict, the engine's text else.
QString TextoError(const fb::ErrorBD& e);

// A lock conflict, or a row another workstation has made and not committed yet (E_BLOQUEO): what
// a unit waits out by running again.
bool EsBloqueo(const fb::ErrorBD& e);

// The name of the program's exception a refusal comes from ("E_FACTURA_NUMERO"); "" for others.
QString NombreExcepcion(const fb::ErrorBD& e);

} // namespace facturacion
