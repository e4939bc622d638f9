// Program-wide formats; see formato.h.
#include "formato.h"

#include <QRegularExpression>

#include <cmath>

#include <cstdlib>

// One instance shared by the whole program, created on first call; callers receive a reference, so
// aplicarFormatoRegion's assignment reaches every later call of the formatting and reading
// functions below, which look it up each time.
FormatoNumeros& formatoNumeros()
{
    static FormatoNumeros f;
    return f;
}

FormatoNumeros formatoDeRegion(const QString& pais, const QString& moneda)
{
    FormatoNumeros f;
    // An empty currency and "EUR" both show as "€"; any other code is shown exactly as given.
    f.simbolo = moneda.isEmpty() ? QStringLiteral("€") : (moneda == QLatin1String("EUR") ? QStringLiteral("€") : moneda);
    f.decimales = 2;
    // Tested before the country, so "RD$" gets this layout in any country.
    if (moneda == QLatin1String("RD$")) {
        f.simboloDelante = true;
        f.espacioSimbolo = false;
        f.separadorDecimal = '.';
        f.separadorMiles = ',';
    } else if (pais != QLatin1String("Mexico") && moneda != QLatin1String("S/.") && moneda != QLatin1String("B/.")) {
        f.separadorDecimal = ',';
        f.separadorMiles = '.';
    } else {
        // espacioSimbolo keeps its default here, so Mexico shows "$ 12.00" with a space, unlike
        // "RD$".
        f.simboloDelante = true;
        f.separadorDecimal = '.';
        f.separadorMiles = ',';
    }
    return f;
}

void aplicarFormatoRegion(const QString& pais, const QString& moneda)
{
    formatoNumeros() = formatoDeRegion(pais, moneda);
}

QString formatearImporte(Currency c, bool conSimbolo, int decimales)
{
    const FormatoNumeros& f = formatoNumeros();
    if (decimales < 0) decimales = f.decimales;
    // aTexto has already rounded, so grouping only rearranges its digits.
    const QString base = c.aTexto(decimales); // "-1234.56"
    const bool negativo = base.startsWith('-');
    // The sign is set apart first so that it is not counted among the digits being grouped.
    QString entera = base.mid(negativo ? 1 : 0).section('.', 0, 0);
    const QString frac = base.section('.', 1, 1);
    // Inserting from the right keeps the earlier positions valid: "1234567" gets a separator at 4,
    // then at 1, giving "1.234.567".
    for (int i = entera.size() - 3; i > 0; i -= 3) entera.insert(i, f.separadorMiles);
    QString r = (negativo ? QStringLiteral("-") : QString()) + entera;
    if (decimales > 0) r += f.separadorDecimal + frac;
    if (conSimbolo) {
        const QString esp = f.espacioSimbolo ? QStringLiteral(" ") : QString();
        r = f.simboloDelante ? f.simbolo + esp + r : r + esp + f.simbolo;
    }
    return r;
}

QString formatearNumero(double valor)
{
    if (!std::isfinite(valor)) return QString();
    // From 1e15 up, 15 significant digits in 'g' form, which may carry an exponent.
    if (std::fabs(valor) >= 1e15) return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), formatoNumeros().separadorDecimal);
    QString t = QString::number(valor, 'f', 10);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    // A tiny negative such as -1e-12 prints as "-0.0000000000" and is cut down to "-0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), formatoNumeros().separadorDecimal);
}

Currency leerImporte(const QString& texto, bool* ok)
{
    const FormatoNumeros& f = formatoNumeros();
    QString t = texto.trimmed();
    if (!f.simbolo.isEmpty()) t.remove(f.simbolo);
    t = t.trimmed();
    // "1.234,56" in the ',' format becomes "1234.56" before Currency::deTexto sees it.
    if (t.contains(f.separadorDecimal)) {
        // In the program's format: the thousands separator goes and the decimal one becomes '.'.
        t.remove(f.separadorMiles);
        t.replace(f.separadorDecimal, QLatin1Char('.'));
    } else if (f.separadorMiles == QLatin1Char(',')) {
        // Where ',' separates thousands it is never a decimal separator.
        t.remove(f.separadorMiles);
    }
    // Otherwise a lone '.' is the decimal point of the numeric keypad and several are thousands.
    return Currency::deTexto(t, ok);
}

std::optional<Currency> leerImporteExacto(const QString& texto, int decimales, QString* motivo)
{
    const FormatoNumeros& f = formatoNumeros();
    if (decimales < 0) decimales = f.decimales;
    const QString original = texto.trimmed();
    // Stores the reason only when the caller asked for one; every refusal ends with no value.
    auto rechazo = [&](const QString& porque) -> std::optional<Currency> {
        if (motivo) *motivo = porque;
        return std::nullopt;
    };
    auto malColocados = [&] {
        // The example shows 1234.56 in the current format, so the hint matches what the user is
        // meant to type.
        return rechazo(QStringLiteral("El importe %1 no es válido: los separadores están mal colocados (escriba, por ejemplo, %2).")
                           .arg(original, formatearImporte(Currency::deTexto(QStringLiteral("1234.56")), false, 2)));
    };
    QString t = original;
    if (!f.simbolo.isEmpty()) t.remove(f.simbolo);
    t.remove(QChar(0x20AC)).remove(QChar(0xA0));
    t = t.trimmed();
    // Only a symbol or blanks also count as empty and give zero.
    if (t.isEmpty()) return Currency();
    bool negativo = false;
    // Only one sign is taken off; a second one fails the allowed-characters check below.
    if (t.startsWith('-') || t.startsWith('+')) {
        negativo = t.startsWith('-');
        t.remove(0, 1);
    }
    static const QRegularExpression permitidos(QStringLiteral("^[0-9.,]+$"));
    if (!permitidos.match(t).hasMatch()) return rechazo(QStringLiteral("El importe %1 no es válido.").arg(original));
    const QChar dec = f.separadorDecimal;
    const QChar mil = f.separadorMiles;
    if (t.count(dec) > 1) return malColocados();
    QString entera, fraccion;
    if (t.contains(dec)) {
        entera = t.section(dec, 0, 0);
        fraccion = t.section(dec, 1);
        if (fraccion.contains(mil)) return malColocados();
    } else if (mil == QLatin1Char('.') && t.count('.') == 1) {
        // A lone '.': the thousands separator where it groups three digits ("1.234"), else the
        // numeric keypad's decimal point ("12.5").
        static const QRegularExpression miles(QStringLiteral("^[0-9]{1,3}\\.[0-9]{3}$"));
        // "1.234" is 1234, while "12.5" is 12.5; "1.2345" splits as 1 and "2345", then fails the
        // check on decimals.
        if (miles.match(t).hasMatch()) {
            entera = t;
        } else {
            entera = t.section('.', 0, 0);
            fraccion = t.section('.', 1);
        }
    } else {
        entera = t;
    }
    if (entera.contains(mil)) {
        const QString patron = QStringLiteral("^[0-9]{1,3}(%1[0-9]{3})+$").arg(QRegularExpression::escape(QString(mil)));
        // Groups must be exactly three digits after a first group of one to three: with ','
        // thousands, "1,234,567" passes and "12,34" is refused.
        if (!QRegularExpression(patron).match(entera).hasMatch()) return malColocados();
        entera.remove(mil);
    }
    static const QRegularExpression digitos(QStringLiteral("^[0-9]*$"));
    if (!digitos.match(entera).hasMatch() || !digitos.match(fraccion).hasMatch()) return malColocados();
    if (entera.isEmpty() && fraccion.isEmpty()) return rechazo(QStringLiteral("El importe %1 no es válido.").arg(original));
    if (fraccion.size() > decimales) {
        if (decimales == 0) return rechazo(QStringLiteral("El importe %1 no admite decimales.").arg(original));
        return rechazo(QStringLiteral("El importe %1 tiene más de %2 decimales.").arg(original).arg(decimales));
    }
    while (entera.size() > 1 && entera.startsWith('0')) entera.remove(0, 1);
    // A stored amount keeps 15 significant digits exactly.
    const int maximoEnteras = 15 - decimales;
    // With 2 decimals at most 13 integer digits are allowed.
    if (entera.size() > maximoEnteras)
        return rechazo(QStringLiteral("El importe %1 tiene demasiadas cifras: como máximo %2 enteras y %3 decimales.")
                           .arg(original)
                           .arg(maximoEnteras)
                           .arg(decimales));
    bool ok = false;
    // Rebuilt with '.' as the only separator, so Currency::deTexto has a single unambiguous
    // reading.
    const Currency c = Currency::deTexto((negativo ? QStringLiteral("-") : QString()) + (entera.isEmpty() ? QStringLiteral("0") : entera)
                                             + QLatin1Char('.') + (fraccion.isEmpty() ? QStringLiteral("0") : fraccion),
                                         &ok);
    if (!ok) return rechazo(QStringLiteral("El importe %1 no es válido.").arg(original));
    return c;
}

QString formatearFecha(const QDateTime& fecha)
{
    // 30/12/1899 stands for "no date" and shows as empty text.
    if (!fecha.isValid() || fecha.date() == QDate(1899, 12, 30)) return {};
    return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}
