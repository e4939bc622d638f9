// The two stored procedures with logic of the reference and case-file scripts: the duplicate
// check of municipalities and the action summary of a case file.
#include "support/entorno.h"
#include "esquema_filas.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

// The municipality dialog asks before adding one; the comparison ignores letter case and the
// blanks around the texts, but not the province or the country.
TEST(Procedimientos, SpexisteMunicipio)
{
    BaseDatosPrueba bd;
    dm->ejecutar("INSERT INTO MUNICIPIOS (DESMUNIINE, DESPROVINCIA, DESPAIS) VALUES ('SANT JOAN D''ALACANT', "
                 "'ALICANTE/ALACANT', 'ESPAÑA')");
    dm->ejecutar("INSERT INTO MUNICIPIOS (DESMUNIINE, DESPROVINCIA, DESPAIS) VALUES ('VILLANUEVA', 'CÓRDOBA', NULL)");
    struct Caso {
        const char* pais;
        const char* provincia;
        const char* municipio;
        const char* existe;
    };
    const Caso casos[] = {
        {"ESPAÑA", "MADRID", "MADRID", "S"},                 // a seeded capital
        {"españa", " madrid ", "Madrid  ", "S"},             // case and blanks do not count
        {"ESPAÑA", "ÁVILA", "ávila", "S"},                   // accented capitals too
        {"ESPAÑA", "ALICANTE/ALACANT", "SANT JOAN D'ALACANT", "S"},
        {"ESPAÑA", "TOLEDO", "MADRID", "N"},                 // same name, other province
        {"FRANCIA", "MADRID", "MADRID", "N"},                // other country
        {"ESPAÑA", "MADRID", "MADRI", "N"},                  // a prefix is not the name
        {"", "CÓRDOBA", "VILLANUEVA", "S"},                  // no country on either side
        {"ESPAÑA", "CÓRDOBA", "VILLANUEVA", "N"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pais) + "/" + c.provincia + "/" + c.municipio);
        const auto r = dm->procedimiento("SPEXISTE_MUNICIPIO", {{"PAIS", QString::fromUtf8(c.pais)},
                                                                {"PROVINCIA", QString::fromUtf8(c.provincia)},
                                                                {"MUNICIPIO", QString::fromUtf8(c.municipio)}});
        EXPECT_EQ(r.valor("EXISTE").toString(), c.existe);
    }
}

TEST(Procedimientos, SpactuacionesestadoCuentaLasDelExpediente)
{
    BaseDatosPrueba bd;
    const int expediente = filas::expediente(2024, 1);
    const int otro = filas::expediente(2024, 2);
    const int vacio = filas::expediente(2024, 3);
    for (const char* r : {"S", "S", "N"}) filas::actuacion(expediente, r);
    for (const char* r : {"N", "N"}) filas::actuacion(otro, r);
    struct Caso {
        int expediente;
        int total, realizadas, pendientes;
    };
    for (const Caso& c : {Caso{expediente, 3, 2, 1}, Caso{otro, 2, 0, 2}, Caso{vacio, 0, 0, 0}}) {
        SCOPED_TRACE(c.expediente);
        const auto r = dm->procedimiento("SPACTUACIONESESTADO", {{"CODEXPEDIENTE", c.expediente}});
        // A case file without actions answers zeros, not empty values.
        ASSERT_FALSE(r.valor("REALIZADAS").isNull());
        EXPECT_EQ(r.valor("TOTAL").toInt(), c.total);
        EXPECT_EQ(r.valor("REALIZADAS").toInt(), c.realizadas);
        EXPECT_EQ(r.valor("PENDIENTES").toInt(), c.pendientes);
    }
    // Finishing an action moves it from pending to done.
    dm->ejecutar("UPDATE EXPEDIENTES_ACTUACIONES SET REALIZADA = 'S' WHERE CODEXPEDIENTE = :E", {{"E", otro}});
    const auto r = dm->procedimiento("SPACTUACIONESESTADO", {{"CODEXPEDIENTE", otro}});
    EXPECT_EQ(r.valor("REALIZADAS").toInt(), 2);
    EXPECT_EQ(r.valor("PENDIENTES").toInt(), 0);
}
