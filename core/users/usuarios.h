// Who is working: the log-in, the logged-in user's record `personal` and its permission flags,
// and the user administration window.
//
// Passwords (the log-in password and the modification password that protects a user's row) are
// stored as salted hashes of their upper-cased, trimmed text and verified here, never in SQL. A
// plain value left by older data is still accepted and is replaced by its hash at that log-in.
#pragma once

#include <QString>

// Logs a user in and fills `personal`. User 0 enters without a dialog while he has no password,
// and so does anybody while no user has a name; otherwise the log-in window asks. False when
// the user gave up (the caller closes the program).
bool ValidarUsuario();

// Fills `personal` from the user's row. Code 0 (or less) is always the principal
// "ADMINISTRADOR" with Administrador 'S' and every restriction 'N'.
void CargarPermisosUsuario(int codigo);

// Opens the user administration modally; refused with a message unless the logged-in user's
// OcultarPrivilegios is exactly 'N'.
void GestionUsuarios();

// The code of the user with that name and password, or -1 when there is none. A matching plain
// stored password is replaced by its hash (committed).
int ComprobarAcceso(const QString& usuario, const QString& contrasena);

namespace claves {

// The text a password is compared as: trimmed and upper-cased.
QString normalizar(const QString& clave);
// A new salted hash of the password.
QString hash(const QString& clave);
// True when the stored value is one of our hashes (anything else is an old plain value).
bool esHash(const QString& almacenada);
// True when the typed password matches the stored value: a hash is verified, an old plain value
// is compared trimmed and upper-cased. (A NULL column is no password at all: callers skip it.)
bool coincide(const QString& almacenada, const QString& tecleada);

} // namespace claves
