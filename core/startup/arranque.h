// What the main window does when it is first shown: connect both databases and start their
// readers, log the user in, record the firewall rules, run the window's own routines, read
// the office's country and currency; and the deferred work 200 ms later. The main window gives
// its parts through VentanaArranque, so that the sequence runs (and is tested) on its own.
#pragma once

#include "core/data/dm.h"

#include <QString>
#include <functional>

// The main window's parts the start-up sequence works on. Any hook may be left empty.
struct VentanaArranque {
    std::function<bool()> validarUsuario;                // the log-in (ValidarUsuario when empty)
    std::function<void(const QString&)> panelUsuario;    // shows "USUARIO: " + name
    std::function<int()> indiceIdioma;                   // the language combo's index (-1 when none)
    std::function<void()> programarReloj;                // starts the one-shot 200 ms timer
    std::function<void()> rutinasVentana;                // permissions to menus, background, fiscal year
    std::function<int()> alturaPantalla;                 // height of the primary screen
    std::function<void()> ocultarBotones;                // hides the large-button toolbar
};

enum class ResultadoArranque {
    Iniciado,         // connected, logged in, ready
    UsuarioRechazado, // the log-in was refused: the caller closes the program without a message
    Fallo,            // the start could not go on (already told to the user): the caller closes
};

// Runs the start-up sequence on the data module with the folder in RutaDatos.
//  - A connection failure (fb::ErrorBD::esConexion) runs the recovery: the LOCALHOST prefix of
//    RutaDatos is toggled, both databases are closed and opened again; when that works the
//    start goes on into the log-in with the new folder, otherwise "Imposible conectar con la
//    base de datos: " + the error is shown and the result is Fallo.
//  - Any other error is shown through MostrarMensaje and the result is Fallo.
// A missing local database is created at the first connection (not at the recovery's).
ResultadoArranque ArrancarVentanaPrincipal(Tdm& modulo, const VentanaArranque& ventana);

// The deferred start-up work (the 200 ms timer's only tick): unless CONFIGURACION.NORMA_SEPA is
// 'X', the one-time IBAN conversion runs. Errors are shown, never thrown.
void TrabajoDiferido(Tdm& modulo);

// The one-time IBAN conversion the deferred work calls (set by the program; none by default).
void setTraspasarCCC(std::function<void()> conversion);

// The large-button toolbar is hidden on a screen exactly 600 pixels high.
constexpr bool OcultarBotonesConAltura(int altura) { return altura == 600; }

// Ends the readers (a unit of work still open is rolled back) and detaches both databases.
// Detaches even when that fails; the failure is shown. Nothing happens when nothing is connected.
void CerrarBasesDeDatos(Tdm& modulo);
