// Program-wide formats; see formato.h.
#include "formato.h"

#include <cmath>

#include <cstdlib>

FormatoNumeros& formatoNumeros()
{
    static FormatoNumeros f;
    return f;
}

FormatoNumeros formatoDeRegion(const QString& pais, const QString& moneda)
{
    FormatoNumeros f;
    f.simbolo = moneda.isEmpty() ? QStringLiteral("€") : (moneda == QLatin1String("EUR") ? QStringLiteral("€") : moneda);
    f.decimales = 2;
    if (moneda == QLatin1String("RD$")) {
        f.simboloDelante = true;
        f.espacioSimbolo = false;
        f.separadorDecimal = '.';
        f.separadorMiles = ',';
    } else if (pais != QLatin1String("Mexico") && moneda != QLatin1String("S/.") && moneda != QLatin1String("B/.")) {
        f.separadorDecimal = ',';
        f.separadorMiles = '.';
    } else {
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
    const QString base = c.aTexto(decimales); // "-1234.56"
    const bool negativo = base.startsWith('-');
    QString entera = base.mid(negativo ? 1 : 0).section('.', 0, 0);
    const QString frac = base.section('.', 1, 1);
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
    if (std::fabs(valor) >= 1e15) return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), formatoNumeros().separadorDecimal);
    QString t = QString::number(valor, 'f', 10);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), formatoNumeros().separadorDecimal);
}

Currency leerImporte(const QString& texto, bool* ok)
{
    const FormatoNumeros& f = formatoNumeros();
    QString t = texto.trimmed();
    if (!f.simbolo.isEmpty()) t.remove(f.simbolo);
    t = t.trimmed();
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

QString formatearFecha(const QDateTime& fecha)
{
    if (!fecha.isValid() || fecha.date() == QDate(1899, 12, 30)) return {};
    return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}
