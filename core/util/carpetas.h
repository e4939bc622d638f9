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
