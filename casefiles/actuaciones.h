// Case actions as the rest of the program calls them: the actions window of a case file (modal)
// and the management window of the actions of every case file.
#pragma once

#include <QString>

// The actions of a case file, the first one current; Numero and Ano as the title shows them.
void ActuacionesExpediente(int CodExpediente, const QString& Numero, const QString& Ano);
// The same window standing on one action of the case file.
void AbrirActuacion(int CodExpediente, int CodActuacion, const QString& Numero, const QString& Ano);
// Shows the management window " GESTIÓN DE ACTUACIONES" (one child window, maximised).
void MostrarGestionActuaciones();
