// The retainers table the client directory reads: made by its script only where it is missing
// (a database that already has it keeps it as it is), with the rules its rows must keep.
#include "support/entorno.h"

#include "core/data/esquema.h"

#include <gtest/gtest.h>

namespace {

QString scriptIgualas()
{
    for (const Esquema::Script& s : Esquema::scripts(Esquema::Principal))
        if (s.nombre == QLatin1String("021_igualas.sql")) return s.texto;
    return {};
}

QString columnas(Tdm& m)
{
    QStringList c;
    fb::Sentencia s(m.datos, m.transacion,
                    "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'IGUALAS' ORDER BY 1");
    s.ejecutar();
    while (s.siguiente()) c << s.valor(0).toString();
    return c.join(',');
}

} // namespace

// Run again over a database that has the table (here: the one it made, with a row in it), the
// script leaves table and row alone.
TEST(EsquemaClientes, LaTablaDeIgualasSoloSeCreaSiFalta)
{
    prueba::BaseDatosPrueba bd;
    const QString texto = scriptIgualas();
    ASSERT_FALSE(texto.isEmpty());
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM) VALUES (1, 'CLIENTE')");
    dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE, PERIODO) VALUES (1, 1, 2024, 1, 3)");
    const QString antes = columnas(*dm);
    for (const QString& sql : Esquema::sentencias(texto)) {
        fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    }
    EXPECT_EQ(columnas(*dm), antes);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM IGUALAS").toInt(), 1);
}

// A retainer belongs to an existing client, who then cannot be deleted; its period runs from 1
// to 999 months (0 would never move on to the next billing).
TEST(EsquemaClientes, ReglasDeLasIgualas)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM) VALUES (1, 'CLIENTE')");
    EXPECT_THROW(dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE) VALUES (1, 1, 2024, 2)"), fb::ErrorBD);
    for (int periodo : {0, 1000})
        EXPECT_THROW(dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE, PERIODO) VALUES (2, 1, 2024, 1, :P)",
                                  {{"P", periodo}}),
                     fb::ErrorBD)
            << periodo;
    dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE, PERIODO) VALUES (3, 1, 2024, 1, 999)");
    try {
        dm->ejecutar("DELETE FROM CLIENTES WHERE CODIGO = 1");
        ADD_FAILURE() << "a client with a retainer was deleted";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esClaveForanea());
    }
}
