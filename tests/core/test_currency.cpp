// Fixed-point money: reading, rounding, arithmetic, text and the extremes of the type, and the
// round trip through the database's DOUBLE PRECISION columns.
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/util/currency.h"

#include <gtest/gtest.h>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Failures print four decimals, so values that differ only past the cents are still told apart.
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.aTexto(4).toStdString(); }

#include <climits>
#include <cmath>
#include <limits>

namespace {
// Parses with no success flag. Text that cannot be read gives Currency(), which is zero.
Currency cur(const char* t) { return Currency::deTexto(QString::fromUtf8(t)); }
// Builds a value straight from ten-thousandths. For example, 12345 is 1.2345.
Currency dm4(int64_t v) { return Currency::deDiezmilesimas(v); }
} // namespace

TEST(Currency, LecturaDeTexto)
{
    const struct {
        const char* texto;
        int64_t diezmilesimas;
    } validos[] = {
        {"1234.56", 12345600},
        {"1.234,56", 12345600},
        {"1,234.56", 12345600},
        {"1.234.567", 12345670000},
        {"-0,5", -5000},
        {"+3", 30000},
        {" 12,50 €", 125000},
        {"1 234,5", 12345000},
        {"0,12345", 1235},     // a fifth decimal rounds half away from zero
        {"1,99995", 20000},    // ... carrying into the units
        {"-0,00005", -1},
        {"-0,00004", 0},
        {"12.", 120000},
        {",5", 5000},
        {"99999999999999,9999", 999999999999999999},
        {"", 0},               // an empty box is zero
    };
    // Both '.' and ',' are accepted as the decimal mark or as thousands separators. "1.234,56" and
    // "1,234.56" both give 12345600, and a repeated mark, as in "1.234.567", is read as thousands.
    for (const auto& c : validos) {
        bool ok = false;
        EXPECT_EQ(Currency::deTexto(QString::fromUtf8(c.texto), &ok).diezmilesimas(), c.diezmilesimas) << c.texto;
        EXPECT_TRUE(ok) << c.texto;
    }
    // "100000000000000" is 10^14, one more than the largest whole part accepted above. Like the
    // other bad texts, it gives zero with ok false.
    for (const char* malo : {"abc", ".", "1e5", "--5", "1,2a", "-", "100000000000000"}) {
        bool ok = true;
        EXPECT_EQ(Currency::deTexto(QString::fromUtf8(malo), &ok), Currency()) << malo;
        EXPECT_FALSE(ok) << malo;
    }
}

TEST(Currency, DesdeDouble)
{
    // The stored double of 0.29 is 0.28999999999999998: it reads back as 0.29.
    EXPECT_EQ(Currency::deDouble(0.29).diezmilesimas(), 2900);
    EXPECT_EQ(Currency::deDouble(2.345).diezmilesimas(), 23450);
    EXPECT_EQ(Currency::deDouble(-0.00005).diezmilesimas(), -1);
    // The double sum 0.1 + 0.2 is not exactly 0.3, but it still comes back as 3000
    // ten-thousandths.
    EXPECT_EQ(Currency::deDouble(0.1 + 0.2).diezmilesimas(), 3000);
    EXPECT_EQ(Currency::deDouble(99999999999.99).diezmilesimas(), 999999999999900);
    // Values no amount can hold: nothing undefined.
    EXPECT_EQ(Currency::deDouble(std::numeric_limits<double>::quiet_NaN()), Currency());
    // Infinity and -1e300 saturate at the ends of int64, and NaN gives zero.
    EXPECT_EQ(Currency::deDouble(std::numeric_limits<double>::infinity()).diezmilesimas(), INT64_MAX);
    EXPECT_EQ(Currency::deDouble(-1e300).diezmilesimas(), INT64_MIN);
    EXPECT_DOUBLE_EQ(dm4(12345).aDouble(), 1.2345);
}

TEST(Currency, RedondeoTruncadoYCentimos)
{
    const struct {
        const char* valor;
        int decimales;
        const char* redondeado;
        const char* truncado;
    } casos[] = {
        {"2.345", 2, "2.35", "2.34"},
        {"-2.345", 2, "-2.35", "-2.34"},
        {"2.3449", 2, "2.34", "2.34"},
        {"-0.005", 2, "-0.01", "0"},
        {"0.5", 0, "1", "0"},
        {"-0.5", 0, "-1", "0"},
        {"1.23456", 4, "1.2346", "1.2346"}, // already four decimals when read
        {"7.77", 5, "7.77", "7.77"},
        {"7.77", -1, "8", "7"},             // below 0 decimals works as 0
    };
    // redondeado rounds half away from zero and truncado drops digits toward zero. So -0.005 at
    // two decimals gives -0.01 and 0.
    for (const auto& c : casos) {
        EXPECT_EQ(cur(c.valor).redondeado(c.decimales), cur(c.redondeado)) << c.valor << " " << c.decimales;
        EXPECT_EQ(cur(c.valor).truncado(c.decimales), cur(c.truncado)) << c.valor << " " << c.decimales;
    }
    // centimos rounds to whole cents half away from zero: 1.005 gives 101 and -1.0049 gives -100.
    EXPECT_EQ(cur("1.005").centimos(), 101);
    EXPECT_EQ(cur("-1.005").centimos(), -101);
    EXPECT_EQ(cur("-1.0049").centimos(), -100);
}

TEST(Currency, Texto)
{
    EXPECT_EQ(cur("1234.5").aTexto(), "1234.50");
    // A value that rounds to zero is shown without a minus sign.
    EXPECT_EQ(cur("-0.004").aTexto(), "0.00"); // no "-0.00"
    EXPECT_EQ(cur("-0.005").aTexto(), "-0.01");
    EXPECT_EQ(cur("2.5").aTexto(0), "3");
    EXPECT_EQ(cur("0.0001").aTexto(4), "0.0001");
    EXPECT_EQ(cur("0.0001").aTexto(9), "0.0001");
    // The extremes of int64 print exactly, including INT64_MIN, whose magnitude has no positive
    // int64.
    EXPECT_EQ(dm4(INT64_MAX).aTexto(4), "922337203685477.5807");
    EXPECT_EQ(dm4(INT64_MIN).aTexto(4), "-922337203685477.5808");
    EXPECT_EQ(dm4(INT64_MIN).aTexto(2), "-922337203685477.58");
}

TEST(Currency, Aritmetica)
{
    EXPECT_EQ(cur("0.29") * Currency::deUnidades(3), cur("0.87"));
    EXPECT_EQ(cur("0.29") * int64_t(3), cur("0.87"));
    // Products are rounded back to four decimals, half away from zero.
    EXPECT_EQ(cur("1.0001") * cur("1.0001"), cur("1.0002"));   // 1.00020001
    EXPECT_EQ(cur("0.0005") * cur("0.5"), cur("0.0003"));      // 0.00025, half away from zero
    EXPECT_EQ(cur("-0.0005") * cur("0.5"), cur("-0.0003"));
    EXPECT_EQ(cur("10") / cur("3"), cur("3.3333"));
    EXPECT_EQ(cur("2") / cur("3"), cur("0.6667"));
    EXPECT_EQ(cur("-2") / cur("3"), cur("-0.6667"));
    EXPECT_EQ(cur("1") / int64_t(3), cur("0.3333"));
    EXPECT_EQ(cur("-0.0005") / int64_t(2), cur("-0.0003"));
    // Dividing by zero, whether by an amount or an integer, gives zero.
    EXPECT_EQ(cur("5") / cur("0"), Currency());
    EXPECT_EQ(cur("5") / int64_t(0), Currency());
    // porcentaje is value times rate over 100, rounded to four decimals: 10.005 × 21 / 100 =
    // 2.10105, which becomes 2.1011.
    EXPECT_EQ(cur("10.005").porcentaje(cur("21")), cur("2.1011")); // 2.10105
    EXPECT_EQ(cur("-10.005").porcentaje(cur("21")), cur("-2.1011"));
    // The largest amounts: 10^14 by a 21 % rate, kept exact through the 128-bit product.
    EXPECT_EQ(cur("99999999999999.99").porcentaje(cur("21")), cur("20999999999999.9979"));
    EXPECT_EQ(cur("99999999999999.99") * cur("0.5"), cur("49999999999999.995"));
    EXPECT_EQ(-cur("1.5"), cur("-1.5"));
    EXPECT_LT(cur("-0.0001"), Currency());
    EXPECT_TRUE((cur("1") - cur("1")).esCero());
}

TEST(Currency, SumaDeMuchasLineasExacta)
{
    Currency total;
    double doble = 0;
    for (int i = 0; i < 1000000; ++i) {
        total += cur("0.1");
        doble += 0.1;
    }
    // A million additions of 0.1 in ten-thousandths are exactly 100000, while the double sum
    // drifts.
    EXPECT_EQ(total, Currency::deUnidades(100000));
    EXPECT_NE(doble, 100000.0); // what a sum of doubles would have given
    for (int i = 0; i < 1000000; ++i) total -= cur("0.1");
    EXPECT_TRUE(total.esCero());
}

TEST(Currency, IdaYVueltaPorLaBase)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("CREATE TABLE PRUEBA_IMPORTES (ID INTEGER, IMPORTE DOUBLE PRECISION)");
    const char* importes[] = {"0.29", "-0.29", "21474836.49", "-21474836.485", "99999999999.99", "1234.5678", "0"};
    int id = 0;
    for (const char* t : importes)
        dm->ejecutar("INSERT INTO PRUEBA_IMPORTES VALUES (:ID, :I)", {{"ID", ++id}, {"I", QVariant::fromValue(cur(t))}});
    id = 0;
    for (const char* t : importes) {
        const QVariant v = dm->escalar("SELECT IMPORTE FROM PRUEBA_IMPORTES WHERE ID = :ID", {{"ID", ++id}});
        // Each amount goes through a DOUBLE PRECISION column and back, and deDouble recovers its
        // four-decimal value.
        EXPECT_EQ(Currency::deDouble(v.toDouble()), cur(t)) << t;
    }
    // A sum in SQL of many lines, read back and rounded to cents, is the exact sum.
    dm->ejecutar("DELETE FROM PRUEBA_IMPORTES");
    for (int i = 0; i < 1000; ++i)
        dm->ejecutar("INSERT INTO PRUEBA_IMPORTES VALUES (:ID, :I)", {{"ID", i}, {"I", QVariant::fromValue(cur("0.29"))}});
    const double suma = dm->escalar("SELECT SUM(IMPORTE) FROM PRUEBA_IMPORTES").toDouble();
    // The SQL sum of a thousand doubles of 0.29 may drift. Rounding it to cents gives exactly 290.
    EXPECT_EQ(Currency::deDouble(suma).redondeado(2), cur("290"));
    // A value as a QVariant keeps its type.
    const QVariant q = QVariant::fromValue(cur("-7.25"));
    // Currency is carried in a QVariant as its own type and comes back unchanged.
    EXPECT_EQ(q.value<Currency>(), cur("-7.25"));
}
