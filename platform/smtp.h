// Sending a built mail message to an SMTP server through libcurl: TLS from the start on port
// 465, otherwise STARTTLS whenever the server offers it; login with user and password when a
// user is given; one envelope with every recipient. Errors come back with their text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plataforma::smtp {

enum class Seguridad {
    Automatica, // port 465: TLS from the start; any other port: STARTTLS when offered
    Directa,    // TLS from the start (smtps)
    Exigida,    // STARTTLS, and fail when the server does not offer it
    Ninguna,    // plain connection, never STARTTLS
};

struct Servidor {
    QString host;
    int puerto = 587;
    QString usuario;         // "" sends without logging in
    QString clave;
    Seguridad seguridad = Seguridad::Automatica;
    int segundosConexion = 30;  // to connect
    int segundosTotal = 600;    // the whole transfer (large attachments)
};

struct Resultado {
    bool correcto = false;
    QString error; // what failed, with the server's answer when it gave one
};

// Sends `mensaje` (RFC 5322, CRLF line ends) from `remitente` to every address of
// `destinatarios` (envelope addresses, the header's To and Cc). Blocks until the server
// accepted or refused it.
Resultado enviar(const Servidor& servidor, const QString& remitente, const QStringList& destinatarios,
                 const QByteArray& mensaje);

} // namespace plataforma::smtp
