// Where the program ties its subsystems together: every service one subsystem calls in another
// through the registries of core/servicios is filled in here, once, at start-up.
#pragma once

// Registers the pickers, quick-add dialogs, party windows, case file, mail, templates and scanner
// services. Called once, before the main window is made.
void RegistrarServicios();
