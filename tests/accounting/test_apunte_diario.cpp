// The journal line every posting of the database writes: its side, its table by year, its
// account checked against the chart.
#include "support/entorno.h"

#include "core/util/currency.h"

#include <QDate>

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

namespace {

// Reads the year flagged ACTIVADO = 'S'; each test places its dates inside or outside it from this
// value.
int anoActivo() { return dm->escalar("SELECT EJERCICIO FROM EJERCICIOS WHERE ACTIVADO = 'S'").toInt(); }

// Posts one line through the APUNTE_DIARIO procedure with entry 7, user 0, a fixed comment and a
// null client. It returns the CODIGO handed back, which the zero-amount case shows is null when no
// line is written.
QVariant apunte(const QDate& fecha, const QString& cuenta, const char* lado, double importe)
{
    const auto r = dm->procedimiento("APUNTE_DIARIO", {{"ASIENTO", 7},
                                                       {"FECHA", fecha},
                                                       {"CUENTA", cuenta},
                                                       {"LADO", QString::fromLatin1(lado)},
                                                       {"IMPORTE", importe},
                                                       {"COMENTARIOS", "Provisión"},
                                                       {"CODUSUARIO", 0},
                                                       {"CODCLIENTE", QVariant()}});
    return r.valor("CODIGO");
}

int lineas(const char* tabla)
{
    // The table name is pasted into the SQL text, so only the literal table names of these tests
    // are passed.
    return dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))).toInt();
}

} // namespace

// The side the amount lands on, a negative amount on the other side, nothing for zero.
TEST(ApunteDiario, LadoEImporte)
{
    BaseDatosPrueba bd;
    // The account has to be in the chart before posting; its description CAJA is what
    // DESCRIPCION_CUENTA is expected to copy.
    dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('570-0000001', 'CAJA')");
    const QDate fecha(anoActivo(), 3, 15);
    struct Caso {
        const char* lado;
        double importe;
        double debe, haber;
        const char* cuentaDebe;
        const char* cuentaHaber;
    };
    // A negative amount flips the side: D with -25.5 lands as 25.5 on the credit, H with -0.01 as
    // 0.01 on the debit. Only the account column of the side used is filled.
    const Caso casos[] = {
        {"D", 100.10, 100.10, 0, "570-0000001", nullptr},
        {"H", 100.10, 0, 100.10, nullptr, "570-0000001"},
        {"D", -25.5, 0, 25.5, nullptr, "570-0000001"},
        {"H", -0.01, 0.01, 0, "570-0000001", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.lado) + " " + std::to_string(c.importe));
        // The account is passed with spaces around it and must still resolve to the chart's
        // 570-0000001 and its description.
        const QVariant codigo = apunte(fecha, " 570-0000001 ", c.lado, c.importe);
        ASSERT_FALSE(codigo.isNull());
        const QVariantMap f = dm->primeraFila("SELECT * FROM DIARIO WHERE CODIGO = :C", {{"C", codigo}});
        EXPECT_EQ(Currency::deDouble(f.value("IMPORTE_DEBE").toDouble()), Currency::deDouble(c.debe));
        EXPECT_EQ(Currency::deDouble(f.value("IMPORTE_HABER").toDouble()), Currency::deDouble(c.haber));
        EXPECT_EQ(f.value("CUENTA_DEBE").isNull(), c.cuentaDebe == nullptr);
        EXPECT_EQ(f.value("CUENTA_HABER").isNull(), c.cuentaHaber == nullptr);
        EXPECT_EQ(f.value("DESCRIPCION_CUENTA").toString(), "CAJA");
        EXPECT_EQ(f.value("ASIENTODIRECTO").toString(), "N");
        // ANO and EJERCICIO_CONTABLE both follow the year of the line's own date.
        EXPECT_EQ(f.value("ANO").toInt(), fecha.year());
        EXPECT_EQ(f.value("EJERCICIO_CONTABLE").toInt(), fecha.year());
    }
    const int antes = lineas("DIARIO");
    // A zero amount gets a null code back and leaves the line count unchanged.
    EXPECT_TRUE(apunte(fecha, "570-0000001", "D", 0).isNull());
    EXPECT_EQ(lineas("DIARIO"), antes);
}

// The active year's lines stay in the journal; any other year's go to the historic journal.
TEST(ApunteDiario, TablaPorEjercicio)
{
    BaseDatosPrueba bd;
    dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE')");
    const int ano = anoActivo();
    // Only the line dated in the active year stays in DIARIO; the years before and after both go
    // to DIARIO_HISTORICO, hence the counts 1 and 2.
    apunte(QDate(ano, 12, 31), "430-0000001", "D", 10);
    apunte(QDate(ano - 1, 12, 31), "430-0000001", "D", 20);
    apunte(QDate(ano + 1, 1, 1), "430-0000001", "H", 30);
    EXPECT_EQ(lineas("DIARIO"), 1);
    EXPECT_EQ(lineas("DIARIO_HISTORICO"), 2);
    // In the historic table the fiscal year still follows each line's own date, not the active
    // year.
    EXPECT_EQ(dm->escalar("SELECT EJERCICIO_CONTABLE FROM DIARIO_HISTORICO WHERE IMPORTE_HABER = 30").toInt(), ano + 1);
    EXPECT_EQ(dm->escalar("SELECT ANO FROM DIARIO_HISTORICO WHERE IMPORTE_DEBE = 20").toInt(), ano - 1);
}

// A missing, empty or lone-dash account is refused with a message naming it; nothing is written.
TEST(ApunteDiario, CuentaFueraDelPlanRechazada)
{
    BaseDatosPrueba bd;
    const QDate fecha(anoActivo(), 1, 2);
    struct Caso {
        const char* cuenta;
        const char* texto;
    };
    // A lone dash and an empty string both read as no account; an account absent from
    // CONTA_CUENTAS is named in the message.
    for (const Caso& c : {Caso{"700-0000009", "La cuenta 700-0000009 no existe en el plan contable"},
                          Caso{"-", "Falta la cuenta"}, Caso{"", "Falta la cuenta"}}) {
        SCOPED_TRACE(c.cuenta);
        try {
            apunte(fecha, c.cuenta, "H", 5);
            ADD_FAILURE() << "aceptada";
        } catch (const fb::ErrorBD& e) {
            // The refusal has to arrive as a database exception whose text contains the expected
            // message.
            EXPECT_TRUE(e.esExcepcion());
            EXPECT_TRUE(e.textoExcepcion().contains(QString::fromUtf8(c.texto))) << e.textoExcepcion().toStdString();
        }
    }
    EXPECT_EQ(lineas("DIARIO") + lineas("DIARIO_HISTORICO"), 0);
}
