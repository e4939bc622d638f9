// The directories of the parties that take part in the office's case files, each one window
// inside the main window: opposing parties, the office's own and opposing lawyers, own and
// opposing court solicitors, collaborators, public bodies and courts. Other windows show them
// through these procedures.
#pragma once

#include "core/servicios/serviciospartes.h"

#include <QString>
#include <QUrl>

#include <functional>

// Each show procedure opens its window (or brings forward the one already open) on the list of
// the whole table, with the case files of the current row.
void MostrarClientesContrarios();
void MostrarAbogadosPropios();
void MostrarAbogadosContrarios();
void MostrarProcuradoresPropios();
void MostrarProcuradoresContrarios();
void MostrarColaboradores();
void MostrarOrganismos();
void MostrarJuzgados();

// As the show procedures, but the list is read again and stands on the row with that CODIGO (on
// the first row when there is none). An open window with an edit in progress asks first; when
// the user keeps his edit the window is only brought forward.
void AbrirClienteContrario(int Codigo);
void AbrirAbogadoContrario(int Codigo);
void AbrirProcuradorPropio(int Codigo);
void AbrirProcuradorContrario(int Codigo);
void AbrirColaborador(int Codigo);
void AbrirOrganismo(int Codigo);
void AbrirJuzgado(int Codigo);

// Registers the party windows where the case file window opens a linked party (its AbrirParte
// service). Kinds these windows do not cover (own clients) go on to the service that was
// registered before. The program calls this once at start-up.
void registrarVentanasPartes();
