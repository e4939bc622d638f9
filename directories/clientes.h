// The directories of the office's clients, each one window inside the main window: own clients
// ("frmClientesPropios") and prospective clients ("frmClientesPotenciales"). Other windows show
// them through these procedures.
#pragma once

// The own clients' window (the one open is brought forward) on the list of own clients, with
// the case files and invoices of the current client.
void MostrarClientesPropios();
// The same, with the list read again and standing on the client with that CODIGO (on the first
// row when there is none). An open window with an edit in progress asks first; when the user
// keeps his edit the window is only brought forward.
void AbrirClientePropio(int codigo);
// The prospective clients' window on their list.
void MostrarClientesPotenciales();

// Registers the own clients' window where the case file window opens a linked party (its
// AbrirParte service); other kinds go on to the service that was registered before. The program
// calls this once at start-up.
void registrarVentanasClientes();
