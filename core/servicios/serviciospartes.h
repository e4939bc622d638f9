// The services the party directory windows call in other subsystems, registered at start-up.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// What the party windows call in the subsystems built on theirs: the case file window, mail and
// Word templates. The program registers them at start-up; while one is missing, the command that
// needs it is shown disabled (the mail button then hands the address to the desktop's mail
// program; a double click on a case file does nothing).
struct ServiciosPartes {
    // The case file window standing on one case file.
    std::function<void(int codExpediente)> AbrirExpediente;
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
