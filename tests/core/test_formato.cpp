// The program-wide number and date formats: by the office's country and currency, showing and
// reading amounts, dates.
#include "core/util/formato.h"

#include <gtest/gtest.h>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Amounts are printed with four decimals so a failure shows the exact value.
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.aTexto(4).toStdString(); }

namespace {
// Amounts are built from text so the expected values carry no binary floating-point error.
Currency cur(const char* t) { return Currency::deTexto(QString::fromUtf8(t)); }

// formatoNumeros() is shared program-wide and aplicarFormatoRegion changes it. The fixture saves
// it before each test and puts it back after, so tests do not leak formats into each other.
class Formato : public ::testing::Test {
protected:
    void SetUp() override { anterior = formatoNumeros(); }
    void TearDown() override { formatoNumeros() = anterior; }
    FormatoNumeros anterior;
};
} // namespace

TEST_F(Formato, SegunPaisYMoneda)
{
    // Each row gives the expected symbol, its position and spacing, and the separators for a
    // country and currency pair. Decimals are 2 in every case.
    const struct {
        const char* pais;
        const char* moneda;
        const char* simbolo;
        bool delante;
        bool espacio;
        char decimal;
        char miles;
    } casos[] = {
        {"España", "EUR", "€", false, true, ',', '.'},
        {"España", "€", "€", false, true, ',', '.'},
        {"Argentina", "$", "$", false, true, ',', '.'},
        {"República Dominicana", "RD$", "RD$", true, false, '.', ','},
        {"Mexico", "RD$", "RD$", true, false, '.', ','}, // the currency rule comes first
        {"Mexico", "$", "$", true, true, '.', ','},
        {"Perú", "S/.", "S/.", true, true, '.', ','},
        {"Panamá", "B/.", "B/.", true, true, '.', ','},
    };
    for (const auto& c : casos) {
        const FormatoNumeros f = formatoDeRegion(QString::fromUtf8(c.pais), QString::fromUtf8(c.moneda));
        SCOPED_TRACE(c.pais);
        EXPECT_EQ(f.simbolo, QString::fromUtf8(c.simbolo));
        EXPECT_EQ(f.simboloDelante, c.delante);
        EXPECT_EQ(f.espacioSimbolo, c.espacio);
        EXPECT_EQ(f.decimales, 2);
        EXPECT_EQ(f.separadorDecimal, QLatin1Char(c.decimal));
        EXPECT_EQ(f.separadorMiles, QLatin1Char(c.miles));
    }
}

TEST_F(Formato, MostrarImportes)
{
    aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));
    // Amounts round to two decimals: .891 becomes ,89 and 999.995 carries to 1.000,00. -0.004
    // rounds to zero and shows with no minus sign.
    EXPECT_EQ(formatearImporte(cur("1234567.891")), "1.234.567,89");
    EXPECT_EQ(formatearImporte(cur("-1234.5")), "-1.234,50");
    EXPECT_EQ(formatearImporte(cur("123")), "123,00");
    EXPECT_EQ(formatearImporte(cur("-0.004")), "0,00");
    EXPECT_EQ(formatearImporte(cur("999.995")), "1.000,00");
    EXPECT_EQ(formatearImporte(cur("1234.56"), true), QString::fromUtf8("1.234,56 €"));
    // The third argument is the number of decimals. With 0, 1234.5 rounds half up to 1.235; with
    // 4, all of 0.1234 is kept.
    EXPECT_EQ(formatearImporte(cur("1234.5"), false, 0), "1.235");
    EXPECT_EQ(formatearImporte(cur("0.1234"), false, 4), "0,1234");
    // INT64_MAX ten-thousandths is 922337203685477.5807, which rounds to ,58 without overflowing.
    EXPECT_EQ(formatearImporte(Currency::deDiezmilesimas(INT64_MAX)), "922.337.203.685.477,58");
    aplicarFormatoRegion(QStringLiteral("República Dominicana"), QStringLiteral("RD$"));
    // In the Dominican format the symbol goes first with no space, and the minus sign follows the
    // symbol.
    EXPECT_EQ(formatearImporte(cur("-1234.56"), true), "RD$-1,234.56");
    aplicarFormatoRegion(QStringLiteral("Mexico"), QStringLiteral("$"));
    EXPECT_EQ(formatearImporte(cur("1234.56"), true), "$ 1,234.56");
}

TEST_F(Formato, LeerImportes)
{
    struct Caso {
        const char* texto;
        const char* valor;
        bool ok;
    };
    aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));
    const Caso espana[] = {
        {"1.234,56", "1234.56", true},
        {"1234,5", "1234.5", true},
        {"1.234.567", "1234567", true},
        {"1.234.567,8", "1234567.8", true},
        {"12.5", "12.5", true}, // a lone '.' is taken as the decimal point of the numeric keypad
        {"1.234,56 €", "1234.56", true},
        {"-7,25", "-7.25", true},
        {"abc", "0", false},
    };
    for (const Caso& c : espana) {
        // ok starts as the opposite of the expected result, so the check proves that leerImporte
        // writes it.
        bool ok = !c.ok;
        EXPECT_EQ(leerImporte(QString::fromUtf8(c.texto), &ok), cur(c.valor)) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
    // Under Mexico's format a comma is only a thousands separator, so "1,234" reads as a whole
    // number.
    aplicarFormatoRegion(QStringLiteral("Mexico"), QStringLiteral("$"));
    const Caso mexico[] = {
        {"1,234.56", "1234.56", true},
        {"1,234", "1234", true}, // ',' is never a decimal separator here
        {"12,345,678", "12345678", true},
        {"$ 1,234.5", "1234.5", true},
        {"0.75", "0.75", true},
        {"x", "0", false},
    };
    for (const Caso& c : mexico) {
        bool ok = !c.ok;
        EXPECT_EQ(leerImporte(QString::fromUtf8(c.texto), &ok), cur(c.valor)) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
    // What is shown reads back as the same amount.
    for (const char* pais : {"España", "Mexico"}) {
        // Both countries use "$". Each amount is shown with its symbol and read back, and the
        // result must be the same amount.
        aplicarFormatoRegion(QString::fromUtf8(pais), QStringLiteral("$"));
        for (const char* v : {"1234567.89", "-0.01", "1000", "999999999.99"})
            EXPECT_EQ(leerImporte(formatearImporte(cur(v), true)), cur(v)) << pais << " " << v;
    }
}

TEST_F(Formato, Fechas)
{
    EXPECT_EQ(formatearFecha(QDateTime(QDate(2024, 3, 5), QTime(14, 0))), "05/03/2024");
    // Midnight of 1899-12-30 shows as empty, the same as an invalid QDateTime, while the following
    // day is shown normally.
    EXPECT_EQ(formatearFecha(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), "");
    EXPECT_EQ(formatearFecha(QDateTime()), "");
    EXPECT_EQ(formatearFecha(QDateTime(QDate(1899, 12, 31), QTime(0, 0))), "31/12/1899");
}
