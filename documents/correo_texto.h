// What the mail window computes without a window: the recipient lists, the server an account
// sends through, the send log's lines, and the message, signature and stored-body texts with
// their encodings.
#pragma once

#include "platform/smtp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace correo {

// Addresses typed in a recipient box: the text trimmed with ";" added, every ";;" made ";", cut
// at each ";", each bit trimmed, empty bits skipped.
QStringList DividirDestinatarios(const QString& texto);
// Addresses chosen in a list, as the To box takes them: joined with ",", every "," made ";",
// trimmed.
QString UnirDestinatarios(const QStringList& direcciones);

// A CUENTASMAIL row, its texts trimmed.
struct CuentaMail {
    int codigo = 0;
    QString nombre;          // NOMBREUSUARIO
    QString mail;            // MAIL
    QString usuario;         // USUARIO
    QString contrasena;      // CONTRASENA
    QString servidorSal;     // SERVIDOR_SAL
    QString autentificacion; // AUTENTIFICACION, 'S' or 'N'
    QString autUsuario;      // AUT_USUARIO
    QString autContrasena;   // AUT_CONTRESENA
};
CuentaMail CuentaDeFila(const QVariantMap& fila);

// The office's outgoing server (EMPRESA.M_HOST, M_PORT, M_USERNAME, M_CLAVE), trimmed.
struct ServidorEmpresa {
    QString host;
    int puerto = 0;
    QString usuario;
    QString clave;
};
ServidorEmpresa ServidorEmpresaDeFila(const QVariantMap& fila);

// The server an account sends through. AUTENTIFICACION 'N': the account's own outgoing server on
// port 587 (or the port it names, "host:port") with its user and password. Otherwise the
// office's server, port (587 when none) and login; while the office has no server set, the
// account's own outgoing server with its authentication user and password (its user and
// password when those are empty).
plataforma::smtp::Servidor ServidorDeEnvio(const CuentaMail& cuenta, const ServidorEmpresa& empresa);

// Lines of the send log.
QString LineaEnvioCorrecto(const QString& direccion); // address + "=> Envío correcto "
QString LineaEnvioFallido(const QString& direccion, const QString& error); // address + "=> " + error

// The first n characters.
QString Recortar(const QString& texto, int n);

// The header text message files never keep.
extern const QString kCabeceraWrl;
QString QuitarCabeceraWrl(const QString& documento);
// A message file ("*.wrl"): the document without kCabeceraWrl followed by a line break, in
// UTF-8 with a byte-order mark (what the HTML says it is). Files written in code page 1252 by
// earlier versions are read by DecodificarTexto.
QByteArray CodificarWrl(const QString& documento);
// The signature file: UTF-8 with a byte-order mark.
QByteArray CodificarFirma(const QString& documento);
// Text of a file or a stored body: UTF-8 or UTF-16 by their byte-order marks, UTF-16LE by its
// zero bytes, UTF-8 when valid, code page 1252 otherwise.
QString DecodificarTexto(const QByteArray& bytes);

} // namespace correo
