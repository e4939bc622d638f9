// What the windows over the office's single-row tables share: the toolbar never offers "Nuevo"
// nor "Borrar", since a second row would never be read and a deleted one would leave the
// program without the office's data.
#pragma once

#include "core/bases/ventanaregistro.h"

// Hides and disables "Nuevo" and "Borrar"; call it again whenever the base enables the toolbar.
void quitarAltaYBaja(VentanaRegistro<TFormIdioma>& ventana);
