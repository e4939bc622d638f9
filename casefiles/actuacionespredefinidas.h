// The catalogue of predefined actions as the rest of the program calls it: the catalogue window,
// the picker the actions window opens, and the editor of one predefined action.
#pragma once

#include <QString>

// Shows the catalogue "Actuaciones predefinidas" (one child window, brought forward when open).
void MostrarActuacionesPredefinidas();
// The picker: on "&Aceptar" or a double click on an action, acepta is true and codigo holds the
// chosen action's code; otherwise (also on an empty group) acepta is false and codigo is 0.
void SeleccionarActuacionPredefinida(int& codigo, bool& acepta);
// The editor on a new action of the group with that title; the new action's code (0 when it
// was not saved).
int NuevaActuacionPredefinida(const QString& grupo);
// The editor on an existing action; true when it was saved.
bool ModificarActuacionPredefinida(int codigo);
