// The rows a new office database starts with beyond the core ones: every Spanish province for
// the municipality picker, the fixed case-file types, the default invoice series, the agenda
// settings and the titles of the predefined-action groups.
#include "support/entorno.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

TEST(Arranque, ProvinciasParaElSelectorDeMunicipios)
{
    BaseDatosPrueba bd;
    // 50 provinces and the two autonomous cities, each once, in Spain.
    EXPECT_EQ(dm->escalar("SELECT COUNT(DISTINCT DESPROVINCIA) FROM MUNICIPIOS").toInt(), 52);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM MUNICIPIOS").toInt(), 52);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM MUNICIPIOS WHERE DESPAIS IS DISTINCT FROM 'ESPAÑA'").toInt(), 0);
    // Stored as the picker's dialog stores them: upper case, trimmed, within what the picker returns.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM MUNICIPIOS WHERE DESMUNIINE <> UPPER(TRIM(DESMUNIINE)) "
                          "OR DESPROVINCIA <> UPPER(TRIM(DESPROVINCIA)) OR CHAR_LENGTH(DESMUNIINE) > 30")
                  .toInt(),
              0);
    for (const char* p : {"MADRID", "BARCELONA", "A CORUÑA", "ÁVILA", "LAS PALMAS", "SANTA CRUZ DE TENERIFE", "CEUTA",
                          "MELILLA", "ILLES BALEARS", "ARABA/ÁLAVA"})
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM MUNICIPIOS WHERE DESPROVINCIA = :P", {{"P", QString::fromUtf8(p)}}).toInt(),
                  1)
            << p;
}

TEST(Arranque, FilasFijasDeLasTablasDeReferencia)
{
    BaseDatosPrueba bd;
    // Type 0 is "all types" in the picker; type 1 is the default of new case files; the party
    // directories tell case files apart by the descriptions 'judicial' and 'extrajudicial'.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM TIPO_EXPEDIENTES WHERE CODIGO IN (0, 1)").toInt(), 2);
    EXPECT_EQ(dm->escalar("SELECT DESCRIPCION FROM TIPO_EXPEDIENTES WHERE CODIGO = 1").toString(), "judicial");
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM TIPO_EXPEDIENTES WHERE DESCRIPCION = 'extrajudicial'").toInt(), 1);
    // The types show every party tab and hide insurance, as a new type does.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM TIPO_EXPEDIENTES WHERE TABABOGADOCONTRARIO = 'S' AND TABCOLABORADORES = 'S' "
                          "AND TABCONTRARIOS = 'S' AND TABJUZGADOS = 'S' AND TABORGANISMOS = 'S' AND TABPROCURADOR = 'S' "
                          "AND TABPROCURADORCONTRARIO = 'S' AND TABSEGURO = 'N'")
                  .toInt(),
              3);
    // Series 1 is the default series of the billing windows.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM SERIE_FACTURACION WHERE CODIGO = 1").toInt(), 1);
    // A case file of the default type can be stored as soon as the database exists.
    EXPECT_NO_THROW(dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO) VALUES (1, 2024, 1)"));
    EXPECT_EQ(dm->escalar("SELECT CODTIPOEXPEDIENTE || CERRADO FROM EXPEDIENTES").toString(), "1N");
}

TEST(Arranque, AgendaYGruposDeActuaciones)
{
    BaseDatosPrueba bd;
    // One settings row, edited in place by the agenda (never inserted).
    const QVariantMap c = dm->primeraFila("SELECT COUNT(*) AS N, MIN(HORAINICIO) AS INICIO, MIN(HORAFIN) AS FIN, "
                                          "MIN(INTERVALO) AS INTERVALO, MIN(INTERVALO_CITAS) AS CITAS FROM AGENDA_CONFIGURACION");
    EXPECT_EQ(c["N"].toInt(), 1);
    EXPECT_LT(c["INICIO"].toString(), c["FIN"].toString());
    EXPECT_GT(c["INTERVALO"].toInt(), 0);
    EXPECT_GT(c["CITAS"].toInt(), 0);
    // Saving the group titles requires all 35: the single rows start with every title filled.
    for (const auto& [tabla, grupos] : {std::pair{"TAB_FIDELIZACION", 18}, std::pair{"TAB_TRABAJO", 17}}) {
        const QVariantMap f = dm->primeraFila(QStringLiteral("SELECT * FROM %1").arg(tabla));
        EXPECT_EQ(dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla)).toInt(), 1) << tabla;
        for (int i = 1; i <= grupos; ++i)
            EXPECT_FALSE(f.value(QStringLiteral("GRUPO%1").arg(i)).toString().trimmed().isEmpty()) << tabla << " " << i;
    }
    EXPECT_EQ(dm->escalar("SELECT GRUPO1 FROM TAB_TRABAJO").toString(), "Jurídico");
    EXPECT_EQ(dm->escalar("SELECT GRUPO4 FROM TAB_FIDELIZACION").toString(), "Fidelización Cobros");
}
