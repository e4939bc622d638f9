// The scanner, as the rest of the program calls it: scan pages into one PDF file.
#pragma once

#include <QString>

// Shows the scanner window "Control de Escaner" modally. On return `fichero` holds the full name
// of the last PDF file saved there, or "" when nothing was saved. A name passed in is offered in
// the save dialog.
void EscanearAFichero(QString& fichero);

// Makes the scanner the "Escanear" command of the case file window (its services registry).
// Called once at program start-up.
void registrarEscaner();
