// Handing a mail to the desktop's mail program (xdg-email): it opens a compose window with the
// recipient, copies, subject, plain-text body and attachments filled in, and the user sends it
// from there. Stands in for the office suite's mail automation.
#pragma once

#include <QString>
#include <QStringList>

namespace plataforma {

struct CorreoEscritorio {
    QString para;          // one address
    QStringList cc;
    QString asunto;
    QString cuerpo;        // plain text
    QStringList adjuntos;  // paths of existing files
};

// True when the desktop's mail tool can be started.
bool ProgramaCorreoDisponible();
// Starts the tool with the message. False, with the reason in *error, when it could not be
// started.
bool EntregarAProgramaCorreo(const CorreoEscritorio& correo, QString* error = nullptr);
// The tool that is started ("" goes back to xdg-email). Tests put a program of theirs here.
void setProgramaCorreo(const QString& ruta);
QString programaCorreo();

} // namespace plataforma
