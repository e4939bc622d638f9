// General helpers shared by every part of the program: filling texts to a width, rounding,
// date literals and date parameters for filters, colour names, temporary files, removing empty
// folders, the program associated with a document, a template's data source, the initial web
// password of a client and the patterns of filters typed by the user.
#pragma once

#include "currency.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

// ---------------------------------------------------------------- texts

// The text without the characters up to the blank (spaces, tabs, line breaks, control
// characters) at both ends: the trimming every helper below applies.
QString Recortar(const QString& texto);

// Trims; keeps the first n characters, or fills on the left with `relleno` to exactly n.
// n of 0 or less gives "".
QString CompletarIzquierda(const QString& texto, int n, QChar relleno);
// Trims; keeps the first n characters, or fills on the right with `relleno` to exactly n.
// n of 0 or less gives "".
QString CompletarDerecha(const QString& texto, int n, QChar relleno);
// Length of the trimmed text.
int LongitudSinEspacios(const QString& texto);
// n spaces ("" for n of 0 or less).
QString Espacios(int n);

// ---------------------------------------------------------------- rounding

// Rounds to `decimales` decimals (negative values round to tens, hundreds...), halves away
// from zero: 2.345 -> 2.35, -2.345 -> -2.35. Exact on the whole range of Currency (the amount
// is never squeezed through a 32-bit integer and never through binary floating point).
Currency Redondear(int decimales, Currency valor);
// The same for an amount held as a double: it is first taken to the nearest ten-thousandth,
// which absorbs the binary error (2.345 is 2.34499999... as a double).
Currency Redondear(int decimales, double valor);

// ---------------------------------------------------------------- dates of filters

// An empty date box: a null or invalid date, or a date before 09.04.1900 (below 100 counting
// from 30.12.1899, which includes the zero date the date boxes write when empty).
bool esFechaVacia(const QDate& fecha);
// The open range of the filters: 01.01.1900 and today + 18250 days.
QDate fechaDesdeAbierta();
QDate fechaHastaAbierta();

// SQL date literals 'dd.mm.yyyy' (day and month with two digits, year unpadded, in quotes);
// an empty date gives 01.01.1900 (desde) or today + 18250 days (hasta).
QString FechaDesdeSQL(const QDate& fecha);
QString FechaHastaSQL(const QDate& fecha);
QString FechaDesdeSQL(const QDateTime& fecha);
QString FechaHastaSQL(const QDateTime& fecha);

// The same bounds as parameters, for filters written with ":DESDE" and ":HASTA" instead of
// literals. Both are the day at 00:00, so "FECHA >= :DESDE" and "FECHA <= :HASTA" select what
// the literals select.
QDateTime fechaDesdeParametro(const QDate& fecha);
QDateTime fechaHastaParametro(const QDate& fecha);
// The day after the upper bound at 00:00, for "FECHA < :HASTA": also takes the rows of the last
// day that carry a time of day (DATE holds the time in this database).
QDateTime fechaHastaExclusiva(const QDate& fecha);

// ---------------------------------------------------------------- filters from user text

// Patterns for "LIKE :PARAM" made from what the user typed: trimmed, upper-cased unless told
// otherwise. The text is always passed as a parameter, never pasted into the statement; '%'
// and '_' typed by the user keep working as wildcards, as they always did.
QString patronContiene(const QString& texto, bool mayusculas = true); // "%TEXTO%"
QString patronEmpieza(const QString& texto, bool mayusculas = true);  // "TEXTO%"
// The text a search "starts with" gives to "STARTING WITH :PARAM", which an index on the compared
// column or expression serves (a LIKE with a parameter is never served by one): trimmed,
// upper-cased unless told otherwise; '%' and '_' are plain characters there.
QString textoEmpieza(const QString& texto, bool mayusculas = true);
// Name ranges: the lower name filled on the right with blanks and the upper one with 'Ú'
// (code 218) to the column's width, so that "BETWEEN :DESDE AND :HASTA" takes every name that
// begins with the upper one.
QString nombreDesdeRango(const QString& texto, int ancho);
QString nombreHastaRango(const QString& texto, int ancho);
// A text as an SQL string literal (quotes doubled), for the few conditions that travel as text
// between windows (such as the condition handed to a template merge).
QString LiteralSQL(const QString& texto);

// ---------------------------------------------------------------- colours

// Colours as the office's data keep them: Windows TColor values (blue-green-red, system colours
// with the high bit set).
namespace colores {
constexpr uint32_t clNone = 0x1FFFFFFF;
constexpr uint32_t clDefault = 0x20000000;
constexpr uint32_t clWindow = 0x80000005;
constexpr uint32_t clWindowText = 0x80000008;
} // namespace colores

// "Automatic" for the default colour, the window colour and the window-text colour; otherwise
// the colour's name without its "cl" ("Red", "MoneyGreen", "BtnFace"), or, for a colour without
// a name, its hexadecimal text "$00RRGGBB" in blue-green-red order ("$00FF8040").
QString NombreColor(uint32_t color);

// ---------------------------------------------------------------- files and folders

// The system's temporary folder with its trailing '/'; "" when there is none or it cannot be
// written.
QString DirectorioTemporal();
// A new, empty temporary file named by the first three characters of `extension`, a unique
// part and the extension ("htm3fQx9a.html"), created atomically (no other process can take the
// name) and readable only by the user. "" when it cannot be made. The program removes every
// file it created this way when it ends (or earlier through LiberarFicheroTemporal), so files
// handed to other programs stay until the program exits.
QString FicheroTemporal(const QString& extension);
// Removes one temporary file made by FicheroTemporal now.
void LiberarFicheroTemporal(const QString& fichero);
// Removes every temporary file made by FicheroTemporal so far (run at exit).
void BorrarFicherosTemporales();

// Removes every empty folder under `carpeta`, deepest first, so that a folder whose folders were
// all empty goes too. A folder that holds anything (files, hidden files, links) stays; symbolic
// links are never followed; `carpeta` itself is never removed. Keeps the program responsive.
void BorrarCarpetasVacias(const QString& carpeta);

// Full path of the program the desktop associates with the file's type; "" when none.
QString ProgramaAsociado(const QString& fichero);

// ---------------------------------------------------------------- database

// The data source (LIST_INFORME.CODFUENTE) of a template by its short name, on the templates
// database; 0 when there is no such template.
int CodigoFuenteInforme(const QString& nombrecorto);

// ---------------------------------------------------------------- web access

// Initial password of a client's web access derived from the NIF (at most 10 characters, upper
// case letters); the client window keeps the first 6. See utilidades.cpp for the derivation.
QString ClaveWebDesdeNif(const QString& nif);
