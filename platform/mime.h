// Building an Internet mail message (RFC 5322 with MIME): headers with UTF-8 text encoded as
// RFC 2047 words, a plain-text and an HTML body as multipart/alternative, attachments as base64
// parts of multipart/mixed with their file names, the date and a message id. Lines end in CRLF.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace plataforma::mime {

struct Direccion {
    QString nombre; // display name ("" for none)
    QString correo; // the address itself (local@domain)
};

struct Adjunto {
    QString nombre;   // file name the recipient sees
    QByteArray datos; // the file's contents
    QString tipo;     // content type; "" guesses it from the name. A text type names its
                      // character set: utf-8 (or utf-16 by its mark, else windows-1252)
};

struct Mensaje {
    Direccion de;
    QList<Direccion> para;
    QList<Direccion> cc;
    QString asunto;
    QString texto;          // text/plain body ("" with an HTML body: only the HTML goes)
    QString html;           // text/html body ("": only the text goes)
    QList<Adjunto> adjuntos;
    QDateTime fecha;        // invalid: now
    QString idMensaje;      // without the angle brackets; "" makes one
};

// The address as it goes on the wire: trimmed, its domain in ASCII (IDNA); "" when it is not a
// plain local@domain address (spaces, quotes, brackets, commas, control characters, a local part
// that is not ASCII, dots out of place...).
QString normalizarDireccion(const QString& correo);
inline bool direccionValida(const QString& correo) { return !normalizarDireccion(correo).isEmpty(); }

// Header text: CR, LF and other control characters become spaces; printable ASCII stays as it is
// (folded between words), anything else, and a text with a word too long to fold, goes as
// RFC 2047 "B" words of UTF-8, none longer than 75 characters and never splitting a character,
// so that no header line passes 78 characters. `usado`: characters of the first line already
// taken by the field name ("Subject: " is 9).
QByteArray encabezadoTexto(const QString& texto, int usado = 0);
// One address for From, To or Cc: `"Name" <a@b>`, `=?UTF-8?B?...?= <a@b>` or `a@b`.
QByteArray direccionEncabezado(const Direccion& d);
// Date in RFC 5322 form, English names: "Tue, 05 Mar 2024 13:14:15 +0100".
QByteArray fechaRfc5322(const QDateTime& fecha);
// A new message id "<random.time@domain>".
QByteArray nuevoIdMensaje(const QString& dominio);

// Quoted-printable of UTF-8 text: line breaks (LF or CRLF) become CRLF, lines of at most 76
// characters with soft breaks, trailing blanks encoded.
QByteArray quotedPrintable(const QString& texto);
// Base64 in lines of 76 characters, each ended by CRLF.
QByteArray base64Lineas(const QByteArray& datos);

// The whole message. Empty, with the reason in *error, when the sender or a recipient is not a
// valid address or there is no recipient.
QByteArray construir(const Mensaje& m, QString* error = nullptr);

} // namespace plataforma::mime
