// The powers of attorney window "Fichero de PODERES", one window inside the main window.
#pragma once

// Shows the powers window (the one open is brought forward) on the list of powers, with the
// grantors of the current power.
void MostrarPoderes();
