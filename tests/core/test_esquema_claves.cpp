// Keys: every key procedure hands out fresh, increasing keys that no row has, also to another
// workstation; the rows whose key the database gives get one on insert.
#include "support/entorno.h"
#include "esquema_filas.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

namespace {

struct ProcedimientoClave {
    const char* procedimiento;
    const char* tabla;
    const char* clave;
};

const ProcedimientoClave procedimientos[] = {
    {"CODTIPOEXPEDIENTES", "TIPO_EXPEDIENTES", "CODIGO"}, // seeded rows 0-2: the first key is above them
    {"CODTIPOPROCEDIMIENTO", "TIPO_PROCEDIMIENTOS", "CODIGO"},
    {"CODTIPOASUNTO", "TIPO_ASUNTO", "CODIGO"},
    {"CODSERIE", "SERIE_FACTURACION", "CODIGO"}, // seeded series 1
    {"CODTIPOAPUNTE", "APUNTES", "CODIGO"},
    {"CODTIPOVISITA", "TIPOS_VISITAS", "CODIGO"},
    {"CODCLIENTE", "CLIENTES", "CODIGO"},
    {"CODCLIENTE_CON", "CLIENTES_CON", "CODIGO"},
    {"CODABOGADO", "ABOGADOS", "CODIGO"},
    {"CODABOGADO_CON", "ABOGADOS_CON", "CODIGO"},
    {"CODPROCURADOR", "PROCURADORES", "CODIGO"},
    {"CODPROCURADOR_CON", "PROCURADORES_CON", "CODIGO"},
    {"CODCOLABORADOR", "COLABORADORES", "CODIGO"},
    {"CODORGANISMO", "ORGANISMOS", "CODIGO"},
    {"CODJUZGADO", "JUZGADOS", "CODIGO"},
    {"CODPODER", "PODERES", "NUMERO"},
    {"CODEXPEDIENTE", "EXPEDIENTES", "CODIGO"},
    {"CODEXP_ASUNTO", "EXPEDIENTES_ACTUACIONES", "CODIGO"},
    {"CODACTUACION", "ACTUACIONES", "CODIGO"},
    {"CODAGENDA", "AGENDA", "ID"},
    {"CODCUENTAS", "ESPEDIENTES_CUENTAS", "CODIGO"},
};

} // namespace

TEST(Claves, CadaProcedimientoDaClavesNuevasYCrecientes)
{
    BaseDatosPrueba bd;
    auto otra = bd.segundaConexion();
    for (const auto& p : procedimientos) {
        SCOPED_TRACE(p.procedimiento);
        const QVariant mayor = dm->escalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(p.clave, p.tabla));
        const int primera = dm->nuevoCodigo(p.procedimiento);
        if (!mayor.isNull()) {
            EXPECT_GT(primera, mayor.toInt());
        }
        EXPECT_GT(primera, 0);
        // Another workstation, in its own transaction, gets a key of its own.
        const int deOtro = otra->nuevoCodigo(p.procedimiento);
        const int segunda = dm->nuevoCodigo(p.procedimiento);
        EXPECT_GT(deOtro, primera);
        EXPECT_GT(segunda, deOtro);
    }
}

namespace {

// A table whose key the database gives: how to insert one row of it (without the key), given a
// case file and a fresh party.
struct ClaveDeLaBase {
    const char* tabla;
    const char* clave;
    const char* procedimientoParte; // key procedure of the party the row points to, or nullptr
    const char* tablaParte;
    const char* insercion;          // :E case file, :P party
};

const ClaveDeLaBase clavesDeLaBase[] = {
    {"EXPEDIENTES_CLIENTES", "CODIGO", "CODCLIENTE", "CLIENTES",
     "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :P)"},
    {"EXPEDIENTES_CONTRARIOS", "CODIGO", "CODCLIENTE_CON", "CLIENTES_CON",
     "INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :P)"},
    {"EXPEDIENTES_ABOGADOS_CON", "CODIGO", "CODABOGADO_CON", "ABOGADOS_CON",
     "INSERT INTO EXPEDIENTES_ABOGADOS_CON (CODEXPEDIENTE, CODABOGADO_CON) VALUES (:E, :P)"},
    {"EXPEDIENTES_PROCURADORES", "CODIGO", "CODPROCURADOR", "PROCURADORES",
     "INSERT INTO EXPEDIENTES_PROCURADORES (CODEXPEDIENTE, CODPROCURADOR) VALUES (:E, :P)"},
    {"EXPEDIENTES_PROCURADORES_CON", "CODIGO", "CODPROCURADOR_CON", "PROCURADORES_CON",
     "INSERT INTO EXPEDIENTES_PROCURADORES_CON (CODEXPEDIENTE, CODPROCURADOR_CON) VALUES (:E, :P)"},
    {"EXPEDIENTES_COLABORADORES", "CODIGO", "CODCOLABORADOR", "COLABORADORES",
     "INSERT INTO EXPEDIENTES_COLABORADORES (CODEXPEDIENTE, CODCOLABORADOR) VALUES (:E, :P)"},
    {"EXPEDIENTES_ORGANISMOS", "CODIGO", "CODORGANISMO", "ORGANISMOS",
     "INSERT INTO EXPEDIENTES_ORGANISMOS (CODEXPEDIENTE, CODORGANISMO) VALUES (:E, :P)"},
    {"EXPEDIENTES_JUZGADOS", "CODIGO", "CODJUZGADO", "JUZGADOS",
     "INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (:E, :P, '123/2024')"},
    {"PODERES_CLIENTES", "CODIGO", "CODCLIENTE", "CLIENTES",
     "INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (7, :P)"},
    {"EXPEDIENTES_MAIL", "CODIGO", nullptr, nullptr,
     "INSERT INTO EXPEDIENTES_MAIL (CODEXPEDIENTE, FECHA, ASUNTO) VALUES (:E, CURRENT_TIMESTAMP, 'Asunto')"},
    {"MUNICIPIOS", "ID", nullptr, nullptr,
     "INSERT INTO MUNICIPIOS (DESMUNIINE, DESPROVINCIA, DESPAIS) VALUES ('ALCOBENDAS', 'MADRID', 'ESPAÑA')"},
};

} // namespace

TEST(Claves, LaBaseDaLaClaveDeLasFilasQueSeInsertanSinElla)
{
    BaseDatosPrueba bd;
    const int expediente = filas::expediente(2024, 1);
    dm->ejecutar("INSERT INTO PODERES (NUMERO, PROTOCOLO) VALUES (7, '1234')");
    for (const auto& c : clavesDeLaBase) {
        SCOPED_TRACE(c.tabla);
        const QString tabla = c.tabla;
        QList<int> claves;
        for (int i = 0; i < 3; ++i) {
            QVariantMap params{{"E", expediente}};
            if (c.procedimientoParte) {
                const int parte = dm->nuevoCodigo(c.procedimientoParte);
                dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, %2) VALUES (:C, 'PARTE')")
                                 .arg(c.tablaParte, QString(c.tablaParte) == "JUZGADOS" ? "NOMBRE" : "APEYNOM"),
                             {{"C", parte}});
                params["P"] = parte;
            }
            const QVariant antes = dm->escalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c.clave, tabla));
            dm->ejecutar(c.insercion, params);
            const QVariant nueva = dm->escalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c.clave, tabla));
            ASSERT_FALSE(nueva.isNull());
            if (!antes.isNull()) {
                EXPECT_GT(nueva.toInt(), antes.toInt());
            }
            claves << nueva.toInt();
        }
        EXPECT_EQ(dm->escalar(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(c.clave, tabla)).toInt(),
                  dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla)).toInt());
    }
}

// A pro-forma becomes an invoice keeping its key, so both tables draw from one sequence: a key
// given to one is never given to the other.
TEST(Claves, FacturasYProformasCompartenSecuencia)
{
    BaseDatosPrueba bd;
    QList<int> claves;
    int numero = 0;
    for (const char* tabla : {"VOLUNTA", "PRE_VOLUNTA", "VOLUNTA", "PRE_VOLUNTA"}) {
        dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODSERIE, ULTFACTURA, EUROTOTAL) VALUES (1, :N, 10)").arg(tabla),
                     {{"N", QString::number(++numero).rightJustified(10, '0')}});
        claves << dm->escalar(QStringLiteral("SELECT MAX(CODRECAUDACION) FROM %1").arg(tabla)).toInt();
    }
    for (int i = 1; i < claves.size(); ++i) EXPECT_GT(claves[i], claves[i - 1]) << "key " << i;
    // The pro-forma moves into VOLUNTA with its own key, which no invoice has.
    dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE) SELECT CODRECAUDACION, CODSERIE FROM PRE_VOLUNTA "
                 "WHERE CODRECAUDACION = :K", {{"K", claves[3]}});
    dm->ejecutar("DELETE FROM PRE_VOLUNTA WHERE CODRECAUDACION = :K", {{"K", claves[3]}});
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM VOLUNTA").toInt(), 3);
}
