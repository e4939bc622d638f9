// The case file window as the rest of the program calls it: show one case file, or start a new
// one of a case type. Both show the one window "frmExpedientesAbiertos" inside the main window,
// re-pointed when it is already open.
#pragma once

// Shows the case file with that CODIGO.
void AbrirExpediente(int Codigo);
// Starts a new case file of the case type (0 or less: type 1), not stored until its first own
// client is linked or it is saved.
void NuevoExpediente(int TipoExpediente);
