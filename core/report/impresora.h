// The program's printer: one for the whole run, chosen with "Seleccionar Impresora" of the main
// window and used by every report printed afterwards.
#pragma once

class QPrinter;

// The program-wide printer (created at first use, freed when the application object goes).
QPrinter& ImpresoraPrograma();
