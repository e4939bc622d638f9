// Program-wide number and date formats: how amounts are shown and read in editors, grids and
// reports. Set once at start-up from the office's country and currency.
#pragma once

#include "currency.h"

#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>

struct FormatoNumeros {
    QString simbolo = QStringLiteral("€");
    bool simboloDelante = false;   // "€ 12,00" / "12,00 €"
    bool espacioSimbolo = true;
    int decimales = 2;
    QChar separadorDecimal = ',';
    QChar separadorMiles = '.';
};

// The program-wide format (read and changed by every window).
FormatoNumeros& formatoNumeros();

// The office's format by its country and currency: "RD$" puts the symbol in front without a
// space with '.' decimals and ',' thousands; any other office outside Mexico whose currency is
// neither "S/." nor "B/." uses ',' decimals and '.' thousands; the rest put the symbol in front
// with '.' decimals and ',' thousands. Always 2 decimals.
FormatoNumeros formatoDeRegion(const QString& pais, const QString& moneda);
void aplicarFormatoRegion(const QString& pais, const QString& moneda);

// "1.234,56" (with the symbol when asked), rounded half away from zero.
QString formatearImporte(Currency c, bool conSimbolo = false, int decimales = -1);
// A number that is no amount (hours, percentages, quantities) with its own decimals, up to ten:
// 2.125 is "2,125", 3 is "3"; the program's decimal separator, no thousands separator.
QString formatearNumero(double valor);
// Reads an amount typed in the program's format (also accepts '.' as decimal point when there
// is no ambiguity); ok=false when it is not an amount.
Currency leerImporte(const QString& texto, bool* ok = nullptr);
// Reads an amount the user typed, refusing whatever it cannot hold exactly: a misplaced or
// repeated separator ("12,34,56", "1.23.456"), more decimals than `decimales` (-1: the
// program's), more digits than a stored amount keeps exactly (15 in all), a stray sign. The
// program's format, a '.' typed on the numeric keypad as the decimal point, the currency symbol
// and a leading sign are understood. Empty text is 0. On a refusal returns nothing and, when
// asked, the reason in words the user reads.
std::optional<Currency> leerImporteExacto(const QString& texto, int decimales = -1, QString* motivo = nullptr);
// dd/MM/yyyy; the zero date (30.12.1899) and invalid dates show as "".
QString formatearFecha(const QDateTime& f);
