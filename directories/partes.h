// The directories of the parties that take part in the office's case files, each one window
// inside the main window: opposing parties, the office's own and opposing lawyers, own and
// opposing court solicitors, collaborators, public bodies and courts. Other windows show them
// through these procedures.
#pragma once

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

// What the party windows call in the documents subsystem (mail and Word templates). The program
// registers them at start-up; while one is missing, the command that needs it is shown disabled
// (the mail button then hands the address to the desktop's mail program).
struct ServiciosPartes {
    // Asks which mail program to use: true for the desktop's own (a "mailto:" link).
    std::function<bool()> PreguntaUsaOutlook;
    // The program's own mail window, addressed to one address.
    std::function<void(const QString& direccion)> MailADestinatario;
    // Template chooser of a data source (58: opposing parties), and the merge of the chosen one.
    std::function<void(QString& campo, int codFuente, bool& acepta)> BuscaPlantilla;
    std::function<void(const QString& nombreCorto, const QString& condicion, bool visible)> ejecutarInformePorNombre;
    // Opens a link with the desktop (empty: QDesktopServices); true when it could.
    std::function<bool(const QUrl& enlace)> AbrirEnlace;
};

// The registered services (every member empty until the program registers them).
ServiciosPartes& serviciosPartes();

// Registers the party windows where the case file window opens a linked party (its AbrirParte
// service). Kinds these windows do not cover (own clients) go on to the service that was
// registered before. The program calls this once at start-up.
void registrarVentanasPartes();
