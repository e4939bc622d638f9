// E-mail: the mail window and the ways into it, the mail-program question and the sender
// accounts. Every entry leaves the one mail window shown; "fresh" entries replace an open one,
// the others take it as it is.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmMail;

// The mail window from the main window: no case file, the first account, the signature.
void MostrarMail();
// The mail window addressed to a party (directory windows); nothing at all for an empty address.
void MailADestinatario(const QString& direccion);
// A fresh mail window whose mail is logged to the case file.
void MailDeExpediente(int codExpediente);
// A fresh mail window of a case file with recipient, copies and subject, its body loaded from a
// message file (a predefined action's mail template); no signature.
void MailConPlantilla(int codExpediente, const QString& para, const QString& cc, const QString& ficheroCuerpo,
                      const QString& asunto);
// A fresh mail window on a logged mail of a case file: its recipients, copies, subject and stored
// body (as the history keeps it: UTF-8, or UTF-16 from earlier versions).
void AbrirMailGuardado(int codExpediente, const QString& para, const QString& cc, const QByteArray& documento,
                       const QString& asunto);

// Which program sends: true for the desktop's mail program, false for the program's own sender.
// The last choice comes back next time.
bool PreguntaUsaOutlook();
// The sender accounts, modally.
void ConfiguraCuentasMail();

// The mail window shown now (null when none).
TfrmMail* VentanaMail();

// The recipient picker of "Destinatarios" (the address-label dialog in recipient mode appends
// the chosen addresses to the list).
void setSeleccionarDestinatarios(std::function<void(QStringList&)> seleccionar);

// Registers the mail services of the windows that send mail: in the case file window "Mail"
// opens MailDeExpediente and a double click on a logged mail opens it again with
// AbrirMailGuardado for the case file it belongs to; the party windows' mail button asks
// PreguntaUsaOutlook and opens MailADestinatario; the report preview's "Enviar por correo"
// attaches the report's PDF in the mail window.
void RegistrarServiciosCorreo();
// The case file a logged mail belongs to (0 when the row is gone).
int ExpedienteDeMail(int codigoMail);
