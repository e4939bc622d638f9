// Where the program's files are: the program folder, the location file pleitora.sys that names
// the database folder, and the root of the shared documents tree derived from it.
//
// The program folder is <unidad>/pleitora/pleitora, where <unidad> is PLEITORA_UNIDAD or the
// user's home folder. The location file's first line is the database folder:
//   - Windows-form values (C:\DESPACHO, SERVIDOR:D:\DESPACHO, \\SERVIDOR\D:\DESPACHO,
//     LOCALHOST:C:\DESPACHO) are upper-cased and follow the office's Windows rules;
//   - POSIX values are kept as typed: /srv/despacho (this machine, embedded engine),
//     LOCALHOST:/srv/despacho (the Firebird server of this machine), servidor:/srv/despacho
//     (a Firebird server on another machine).
// Documents root of a remote POSIX folder (servidor:/ruta): the location file's second line when
// present, else PLEITORA_COMPARTIDA, else /mnt/<servidor>/<ruta>.
#pragma once

#include <QByteArray>
#include <QString>

namespace rutas {

// Windows-form value: has a backslash or a drive letter (optionally behind "SERVER:").
bool esFormaWindows(const QString& ruta);
// The database folder as the program uses it: trimmed; Windows-form values upper-cased.
QString normalizarRutaDatos(const QString& linea);
// The documents root for a database folder (already normalized). raizDocumentos: the location
// file's second line; entorno: the value of PLEITORA_COMPARTIDA.
QString derivarRutaCompartida(const QString& rutaDatos, const QString& raizDocumentos = QString(),
                              const QString& entorno = QString());
// The recovery's toggle between this machine's engine and its server: a local folder gets the
// "LOCALHOST:" prefix, a LOCALHOST folder loses it, a server folder stays as it is.
QString alternarLocalhost(const QString& rutaDatos);
// Text of the location file: UTF-8, or Latin-1 when the bytes are not valid UTF-8.
QString decodificar(const QByteArray& bytes);

} // namespace rutas

// Sets UnidadAplicacion, RutaAplicacion (created when missing), RutaAplicacionBase, RutaDatos and
// RutaCompartida from the location file, copying the seed <unidad>/pleitora.sys when the program
// folder has none and writing the file (the program folder itself, no line end) when there is
// none at all. Also resets personal.SoloSuAgenda, IdiomaActual and AplicacionIniciada.
// False, with the reason in *error, when the program folder or its file cannot be made.
bool ConfigurarRutas(const QString& unidad, QString* error = nullptr);
// The same for PLEITORA_UNIDAD, or the home folder when it is not set.
bool ConfigurarRutas(QString* error = nullptr);

// The location file of the program folder.
QString FicheroUbicacion();
