// The documents tree under the shared documents root: one folder per case file, own client,
// case action and power of attorney, named by the record's number filled with zeros on the left.
// A number longer than its width keeps all its digits, so two records never share a folder.
#pragma once

#include <QString>

// The digits of `valor` filled with '0' on the left to `ancho` characters; never cut (123456789
// with width 6 stays "123456789"). Negative numbers keep their sign in front.
QString RellenoCarpeta(qint64 valor, int ancho);

// Name of a case file's folder: the year filled to 4, "-", the number filled to 6
// (2016, 123: "2016-000123").
QString NombreCarpetaExpediente(int ano, int numero);

// Full paths under RutaCompartida: ARCHIVOS itself, ARCHIVOS/<case file>,
// ARCHIVOS/CLIENTES/<code filled to 5>, ARCHIVOS/ACTUACIONES/<code filled to 4, or to 6 above
// 9999>, ARCHIVOS/PODERES/<number filled to 4>.
QString CarpetaArchivos();
QString CarpetaExpediente(int ano, int numero);
QString CarpetaCliente(int codigo);
QString CarpetaActuacion(int codigo);
QString CarpetaPoder(int numero);

// Creates the folder one level at a time from ARCHIVOS down, only what is missing; never renames
// or removes anything. Throws std::runtime_error with the path when a level cannot be created.
void CrearCarpetaDocumentos(const QString& carpeta);

// True when the folder holds at least one ordinary file (hidden files, links to nothing and
// folders do not count).
bool CarpetaConFicheros(const QString& carpeta);

// The folder where a new case file's documents wait until it is saved: hidden under ARCHIVOS
// (".NUEVOS/<clave>"), one per new case file, never the folder of a number.
QString CarpetaProvisionalExpediente(const QString& clave);

// Moves a folder that holds anything out of the way, renamed "<name> (anterior)", or
// "(anterior 2)"... when that is taken, so that nothing in it is ever given to another record;
// returns the new name ("" when the folder is missing or empty: an empty one is left). Throws
// std::runtime_error when it cannot be renamed.
QString ApartarCarpetaDocumentos(const QString& carpeta);

// Moves every document of `origen` into `destino` and removes `origen`. A `destino` that
// already holds something (a deleted case file's folder, one made by hand) is first moved aside
// (ApartarCarpetaDocumentos), whose new name is returned ("" when there was nothing to move
// aside). Throws std::runtime_error when something cannot be moved; what was not moved stays in
// `origen`.
QString TrasladarCarpetaDocumentos(const QString& origen, const QString& destino);

// Removes a folder with everything in it (the folder of a new case file that is cancelled).
// Only folders under ARCHIVOS are touched.
void BorrarCarpetaDocumentos(const QString& carpeta);
