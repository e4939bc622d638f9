// Fixed-point money arithmetic; see currency.h.
#include "currency.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace {
int64_t dividirRedondeando(__int128 num, __int128 den)
{
    // Halves away from zero.
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return static_cast<int64_t>(q);
}
int64_t potencia10(int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}
} // namespace

Currency Currency::deDouble(double v)
{
    // Stored amounts are doubles: 0.29 is 0.28999999999999998. Rounding at the tenth of a
    // ten-thousandth keeps the decimal value the user typed.
    if (std::isnan(v)) return {};
    const long double x = static_cast<long double>(v) * Escala;
    // Beyond the range of the type (an infinity among them) the amount stays at its end.
    if (x >= 9223372036854775807.0L) return deDiezmilesimas(INT64_MAX);
    if (x <= -9223372036854775808.0L) return deDiezmilesimas(INT64_MIN);
    return deDiezmilesimas(static_cast<int64_t>(std::llround(x)));
}

Currency Currency::deTexto(const QString& textoOriginal, bool* ok)
{
    QString t = textoOriginal.trimmed();
    t.remove(QChar(0x20AC)).remove(' ').remove(QChar(0xA0));
    if (ok) *ok = false;
    if (t.isEmpty()) { if (ok) *ok = true; return {}; }
    bool negativo = false;
    if (t.startsWith('-')) { negativo = true; t.remove(0, 1); }
    else if (t.startsWith('+')) t.remove(0, 1);
    // The decimal separator is the last '.' or ',' when it is followed by at most 4 digits
    // and it is the only one of its kind, or the two kinds appear together.
    const int ultPunto = t.lastIndexOf('.');
    const int ultComa = t.lastIndexOf(',');
    int sep = -1;
    if (ultPunto >= 0 && ultComa >= 0) sep = std::max(ultPunto, ultComa);
    else if (ultComa >= 0) sep = (t.count(',') == 1) ? ultComa : -1;
    else if (ultPunto >= 0) sep = (t.count('.') == 1) ? ultPunto : -1;
    QString entera = sep >= 0 ? t.left(sep) : t;
    QString decimales = sep >= 0 ? t.mid(sep + 1) : QString();
    entera.remove('.').remove(',');
    static const QRegularExpression soloDigitos(QStringLiteral("^[0-9]*$"));
    if (!soloDigitos.match(entera).hasMatch() || !soloDigitos.match(decimales).hasMatch())
        return {};
    if (entera.isEmpty() && decimales.isEmpty()) return {};
    if (entera.size() > 14) return {};
    int64_t v = entera.isEmpty() ? 0 : entera.toLongLong();
    v *= Escala;
    // Round any decimals beyond the fourth.
    if (decimales.size() > 4) {
        const QString resto = decimales.mid(4);
        decimales = decimales.left(4);
        int64_t d = decimales.toLongLong();
        if (resto.at(0) >= '5') d += 1;
        v += d;
    } else {
        v += decimales.leftJustified(4, '0').toLongLong();
    }
    if (ok) *ok = true;
    return deDiezmilesimas(negativo ? -v : v);
}

int64_t Currency::centimos() const
{
    return dividirRedondeando(m_v, 100);
}

Currency Currency::redondeado(int decimales) const
{
    if (decimales >= 4) return *this;
    if (decimales < 0) decimales = 0;
    const int64_t paso = potencia10(4 - decimales);
    return deDiezmilesimas(dividirRedondeando(m_v, paso) * paso);
}

Currency Currency::truncado(int decimales) const
{
    if (decimales >= 4) return *this;
    if (decimales < 0) decimales = 0;
    const int64_t paso = potencia10(4 - decimales);
    return deDiezmilesimas((m_v / paso) * paso);
}

QString Currency::aTexto(int decimales) const
{
    if (decimales < 0) decimales = 0;
    if (decimales > 4) decimales = 4;
    const Currency r = redondeado(decimales);
    // The magnitude as unsigned: the most negative amount has no positive counterpart.
    const uint64_t absv = r.m_v < 0 ? 0 - static_cast<uint64_t>(r.m_v) : static_cast<uint64_t>(r.m_v);
    const uint64_t entera = absv / Escala;
    const uint64_t frac = (absv % Escala) / static_cast<uint64_t>(potencia10(4 - decimales));
    QString s = (r.m_v < 0 ? QStringLiteral("-") : QString()) + QString::number(entera);
    if (decimales > 0) s += '.' + QString::number(frac).rightJustified(decimales, '0');
    return s;
}

Currency Currency::operator*(Currency o) const
{
    return deDiezmilesimas(dividirRedondeando(static_cast<__int128>(m_v) * o.m_v, Escala));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_v == 0) return {};
    return deDiezmilesimas(dividirRedondeando(static_cast<__int128>(m_v) * Escala, o.m_v));
}

Currency Currency::operator/(int64_t n) const
{
    if (n == 0) return {};
    return deDiezmilesimas(dividirRedondeando(m_v, n));
}

Currency Currency::porcentaje(Currency pct) const
{
    return deDiezmilesimas(dividirRedondeando(static_cast<__int128>(m_v) * pct.m_v, static_cast<__int128>(Escala) * 100));
}
