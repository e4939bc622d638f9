// Fixed-point money: integer ten-thousandths of the currency unit, as amounts are handled
// everywhere in the program (four decimals, rounded to cents half away from zero).
#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <compare>

class Currency {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Currency() = default;
    // From whole units (e.g. Currency(12) == 12.0000).
    static constexpr Currency deUnidades(int64_t unidades) { return Currency::deDiezmilesimas(unidades * Escala); }
    static constexpr Currency deDiezmilesimas(int64_t v) { Currency c; c.m_v = v; return c; }
    // From a stored floating-point amount: the nearest ten-thousandth (halves away from zero).
    // NaN gives zero; a value beyond the range gives the end of the range.
    static Currency deDouble(double v);
    // Parses "1234.56", "1.234,56", "-0,5" and similar; ok=false when the text is not an amount.
    static Currency deTexto(const QString& texto, bool* ok = nullptr);

    constexpr int64_t diezmilesimas() const { return m_v; }
    double aDouble() const { return static_cast<double>(m_v) / Escala; }
    // Cents, rounded half away from zero.
    int64_t centimos() const;

    // Rounds to the given number of decimals (0..4), halves away from zero.
    Currency redondeado(int decimales) const;
    // Truncates toward zero to the given number of decimals (0..4).
    Currency truncado(int decimales) const;

    // "1234.5600" style text with the given decimals and '.' as separator (no grouping).
    QString aTexto(int decimales = 2) const;

    constexpr Currency operator-() const { return deDiezmilesimas(-m_v); }
    constexpr Currency operator+(Currency o) const { return deDiezmilesimas(m_v + o.m_v); }
    constexpr Currency operator-(Currency o) const { return deDiezmilesimas(m_v - o.m_v); }
    Currency& operator+=(Currency o) { m_v += o.m_v; return *this; }
    Currency& operator-=(Currency o) { m_v -= o.m_v; return *this; }
    // Multiplication and division keep four decimals, rounding halves away from zero. A division
    // by zero gives zero.
    Currency operator*(Currency o) const;
    Currency operator*(int64_t n) const { return deDiezmilesimas(m_v * n); }
    Currency operator/(Currency o) const;
    Currency operator/(int64_t n) const;
    // Percentage of an amount: *this * pct / 100, four decimals.
    Currency porcentaje(Currency pct) const;

    constexpr bool esCero() const { return m_v == 0; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_v = 0;
};

Q_DECLARE_METATYPE(Currency)
