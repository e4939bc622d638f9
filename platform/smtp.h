// Sending a built mail message to an SMTP server through libcurl: TLS from the start on port
// 465, otherwise STARTTLS; with a user and password the connection must be encrypted before the
// login (a server that offers no STARTTLS is left before the password is sent). One envelope
// with every recipient, each accepted or refused by the server on its own. Progress and
// cancelling through a callback; errors come back in Spanish with the server's own words.
// The call blocks: windows run it on a thread of its own.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace plataforma::smtp {

enum class Seguridad {
    Automatica, // port 465: TLS from the start; any other port: STARTTLS, required with a login
    Directa,    // TLS from the start (smtps)
    Exigida,    // STARTTLS, and fail when the server does not offer it
    Ninguna,    // plain connection, never STARTTLS; refused with a login
};

struct Servidor {
    QString host;
    int puerto = 587;
    QString usuario;         // "" sends without logging in
    QString clave;
    Seguridad seguridad = Seguridad::Automatica;
    int segundosConexion = 30;  // to connect
    int segundosRespuesta = 60; // for each answer of the server, and for data to move at all
    QString certificadosCA;     // a file of trusted certificates ("" : setCertificadosCA's, else the system's)
};

// The file of trusted certificates for servers that name none ("" goes back to the system's).
// Tests trust their own server's certificate with it.
void setCertificadosCA(const QString& fichero);

// A recipient the server refused, with its answer.
struct Rechazo {
    QString direccion;
    QString respuesta;
};

struct Resultado {
    bool correcto = false;       // the server took the message for at least one recipient
    bool cancelado = false;      // the caller stopped it
    QString error;               // what failed, in Spanish, with the server's answer when it gave one
    QStringList aceptados;       // recipients the server accepted
    QList<Rechazo> rechazados;   // recipients the server refused (the others still got the message)
};

// Called while the message goes out (bytes sent, bytes in all), also while waiting for the
// server, about once a second. Returning false stops the sending.
using AvisoProgreso = std::function<bool(qint64 enviados, qint64 total)>;

// Sends `mensaje` (RFC 5322, CRLF line ends) from `remitente` to every address of
// `destinatarios` (envelope addresses: those of To and Cc, and hidden ones). Blocks until the
// server accepted or refused it, the caller cancelled or a time limit passed.
Resultado enviar(const Servidor& servidor, const QString& remitente, const QStringList& destinatarios,
                 const QByteArray& mensaje, const AvisoProgreso& progreso = {});

} // namespace plataforma::smtp
