// Names are sorted and searched the Spanish way in every party table: capitals and accents do
// not count, Ñ is a letter after N. Checked through the statements the program runs: the lists
// ordered by name, the typed search of the search dialogs and register windows, and the name
// range of the address labels.
#include "support/entorno.h"

#include "core/bases/busquedasql.h"
#include "core/data/dm.h"
#include "core/data/firebird.h"
#include "documents/etiquetas.h"

#include <gtest/gtest.h>

namespace {

const char* const Nombres[] = {"AMOR", "ÑECO", "nuñez garcía", "ÁLVAREZ", "NAVARRO", "ZAPATA", "Alonso", "OLMO",
                               "NÚÑEZ", "BAEZ", "ÉCIJA", "ESTEBAN", "NUNEZ"};

const char* const Tablas[] = {"CLIENTES", "CLIENTES_CON", "ABOGADOS", "ABOGADOS_CON", "PROCURADORES",
                              "PROCURADORES_CON", "COLABORADORES", "ORGANISMOS", "JUZGADOS"};

QString columnaNombre(const QString& tabla) { return tabla == QLatin1String("JUZGADOS") ? "NOMBRE" : "APEYNOM"; }

QStringList nombres(const QString& sql, const QVariantMap& parametros = {})
{
    fb::Sentencia q(dm->datos, dm->transacion, sql);
    q.setParams(parametros);
    q.ejecutar();
    QStringList r;
    while (q.siguiente()) r << q.valor(0).toString();
    return r;
}

class OrdenNombres : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        for (const char* tabla : Tablas) {
            int codigo = 1;
            for (const char* n : Nombres) {
                const QString t = QString::fromLatin1(tabla);
                dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, %2) VALUES (:C, :N)").arg(t, columnaNombre(t)),
                             {{"C", codigo++}, {"N", QString::fromUtf8(n)}});
            }
        }
        dm->ejecutar("UPDATE CLIENTES SET FECHAALTA = '2024-01-10'");
    }
    static void TearDownTestSuite() { bd.reset(); }
    static inline std::unique_ptr<prueba::BaseDatosPrueba> bd;
};

TEST_F(OrdenNombres, ListasPorNombre)
{
    // ÁLVAREZ between Alonso and AMOR, É with E, Ñ after every N and before O.
    const QStringList esperado = {"Alonso", "ÁLVAREZ", "AMOR",   "BAEZ",         "ÉCIJA", "ESTEBAN", "NAVARRO",
                                  "NUNEZ",  "NÚÑEZ",   "nuñez garcía", "ÑECO", "OLMO",  "ZAPATA"};
    for (const char* tabla : Tablas) {
        SCOPED_TRACE(tabla);
        const QString t = QString::fromLatin1(tabla);
        EXPECT_EQ(nombres(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(columnaNombre(t), t)), esperado);
    }
}

TEST_F(OrdenNombres, BusquedaPorNombre)
{
    struct Caso {
        const char* texto;
        QStringList hallados;
    };
    // A search forgives the tilde as it forgives any accent (a name typed without it is still
    // found); the order of what it finds is the Spanish one.
    const Caso casos[] = {
        {"NUÑEZ", {"NUNEZ", "NÚÑEZ", "nuñez garcía"}},
        {"nuñez", {"NUNEZ", "NÚÑEZ", "nuñez garcía"}},
        {"núñez garcia", {"nuñez garcía"}},
        {"alvarez", {"ÁLVAREZ"}},
        {"ÉCI", {"ÉCIJA"}},
        {"ñec", {"ÑECO"}},
    };
    for (const char* tabla : Tablas) {
        const QString t = QString::fromLatin1(tabla);
        const busqueda::PartesConsulta partes =
            busqueda::partirEnOrden(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(columnaNombre(t), t));
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(tabla) + " " + c.texto);
            const busqueda::CondicionBusqueda cond =
                busqueda::condicionBusqueda(columnaNombre(t), busqueda::ClaseColumna::Texto, QString::fromUtf8(c.texto));
            const QString sql = busqueda::unirConsulta(partes.cadenaSql, cond.condicion, partes.cadenaOrden);
            EXPECT_EQ(nombres(sql, {{busqueda::Parametro, cond.patron}}), c.hallados);
        }
    }
}

TEST_F(OrdenNombres, RangoDeNombresDeLasEtiquetas)
{
    struct Caso {
        const char* desde;
        const char* hasta;
        QStringList listados;
    };
    const Caso casos[] = {
        // Up to B: every name that begins with B too.
        {"A", "B", {"Alonso", "ÁLVAREZ", "AMOR", "BAEZ"}},
        {"A", "AZ", {"Alonso", "ÁLVAREZ", "AMOR"}},
        {"a", "baez", {"Alonso", "ÁLVAREZ", "AMOR", "BAEZ"}},
        {"E", "E", {"ÉCIJA", "ESTEBAN"}},
        {"N", "N", {"NAVARRO", "NUNEZ", "NÚÑEZ", "nuñez garcía"}},
        {"Ñ", "O", {"ÑECO", "OLMO"}},
        {"", "ALV", {"Alonso", "ÁLVAREZ"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.desde) + ".." + c.hasta);
        FiltroEtiquetas f;
        f.desdeCliente = QString::fromUtf8(c.desde);
        f.hastaCliente = QString::fromUtf8(c.hasta);
        const SentenciaEtiquetas s = SentenciaFiltroEtiquetas(f, QDate(2024, 6, 1));
        fb::Sentencia q(dm->datos, dm->transacion, s.sql);
        q.setParams(s.parametros);
        q.ejecutar();
        QStringList r;
        while (q.siguiente()) r << q.valor("APEYNOM").toString();
        EXPECT_EQ(r, c.listados);
    }
}

} // namespace
