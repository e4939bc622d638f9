// The principal link of a case file, kept by the database for own clients, opposing parties and
// courts: the first one linked becomes principal, marking another moves the mark, removing the
// principal one gives the mark to the first linked one left. The case file keeps the principal
// client's and opposing party's names.
#include "support/entorno.h"
#include "esquema_filas.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

namespace {

struct Clase {
    const char* nombre;
    const char* tabla;         // link table
    const char* columna;       // party column of the link
    const char* tablaParte;    // party table and its key procedure
    const char* procedimiento;
    const char* columnaNombre; // copy of the principal's name in EXPEDIENTES, or nullptr
};

const Clase clases[] = {
    {"Clientes", "EXPEDIENTES_CLIENTES", "CODCLIENTE", "CLIENTES", "CODCLIENTE", "NOMBRECLIENTE"},
    {"Contrarios", "EXPEDIENTES_CONTRARIOS", "CODCLIENTE", "CLIENTES_CON", "CODCLIENTE_CON", "NOMBRECONTRARIO"},
    {"Juzgados", "EXPEDIENTES_JUZGADOS", "CODJUZGADO", "JUZGADOS", "CODJUZGADO", nullptr},
};

class Principal : public ::testing::TestWithParam<Clase> {
protected:
    void SetUp() override
    {
        bd = std::make_unique<BaseDatosPrueba>();
        expediente = filas::expediente(2024, 1);
    }

    int parte(const QString& nombre)
    {
        const Clase& c = GetParam();
        if (QString(c.tablaParte) == "JUZGADOS") return filas::juzgado(nombre);
        return filas::parte(c.tablaParte, c.procedimiento, nombre);
    }
    // Links the party as the window does (neither key nor PRINCIPAL given); returns the link key.
    int enlazar(int codParte, int exp = 0)
    {
        const Clase& c = GetParam();
        dm->ejecutar(QStringLiteral(" INSERT INTO %1 (CODEXPEDIENTE,%2)  VALUES (:E,:P); ").arg(c.tabla, c.columna),
                     {{"E", exp ? exp : expediente}, {"P", codParte}});
        return dm->escalar(QStringLiteral("SELECT MAX(CODIGO) FROM %1").arg(c.tabla)).toInt();
    }
    void quitar(int enlace)
    {
        dm->ejecutar(QStringLiteral(" delete from %1 where codigo =:codigo ").arg(GetParam().tabla), {{"codigo", enlace}});
    }
    // Link keys marked 'S' in the case file.
    QList<int> principales(int exp = 0)
    {
        fb::Sentencia s(dm->datos, dm->transacion,
                        QStringLiteral("SELECT CODIGO FROM %1 WHERE CODEXPEDIENTE = :E AND PRINCIPAL = 'S' ORDER BY CODIGO")
                            .arg(GetParam().tabla));
        s.setParam("E", exp ? exp : expediente);
        s.ejecutar();
        QList<int> r;
        while (s.siguiente()) r << s.valor(0).toInt();
        return r;
    }
    // The case file's copy of the principal's name; "-" for kinds that keep none.
    QString nombreCopiado()
    {
        const char* col = GetParam().columnaNombre;
        if (!col) return QStringLiteral("-");
        return dm->escalar(QStringLiteral("SELECT %1 FROM EXPEDIENTES WHERE CODIGO = :E").arg(col), {{"E", expediente}})
            .toString();
    }
    QString esperado(const QString& nombre) { return GetParam().columnaNombre ? nombre : QStringLiteral("-"); }

    std::unique_ptr<BaseDatosPrueba> bd;
    int expediente = 0;
};

} // namespace

TEST_P(Principal, ElPrimeroEnlazadoEsElPrincipal)
{
    // The trailing blanks of a name are not copied.
    const int a = enlazar(parte("ALONSO RUIZ, ANA  "));
    enlazar(parte("BENITO SANZ, LUIS"));
    enlazar(parte("CANO GIL, EVA"));
    EXPECT_EQ(principales(), QList<int>{a});
    EXPECT_EQ(dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PRINCIPAL = 'N'").arg(GetParam().tabla)).toInt(), 2);
    EXPECT_EQ(nombreCopiado(), esperado("ALONSO RUIZ, ANA"));
    // Another case file gets its own principal, whatever this one has.
    const int otro = filas::expediente(2024, 2);
    const int d = enlazar(parte("DÍAZ MORA, PEDRO"), otro);
    EXPECT_EQ(principales(otro), QList<int>{d});
    EXPECT_EQ(principales(), QList<int>{a});
}

TEST_P(Principal, MarcarOtroDejaSoloEse)
{
    const Clase& k = GetParam();
    enlazar(parte("ALONSO RUIZ, ANA"));
    const int pb = parte("BENITO SANZ, LUIS");
    const int b = enlazar(pb);
    const int c = enlazar(parte("CANO GIL, EVA"));
    // The window's two statements: unmark the principal, mark the chosen one (courts by link row).
    dm->ejecutar(QStringLiteral("update %1 c set c.principal ='N' where c.codexpediente =:codexpediente and c.principal ='S' ")
                     .arg(k.tabla),
                 {{"codexpediente", expediente}});
    dm->ejecutar(QStringLiteral("update %1 c set c.principal ='S' where c.codexpediente =:codexpediente and c.%2 =:parte ")
                         .arg(k.tabla, k.columna) +
                     (k.columnaNombre ? QString() : QStringLiteral("and c.codigo =:codigo")),
                 {{"codexpediente", expediente}, {"parte", pb}, {"codigo", b}});
    EXPECT_EQ(principales(), QList<int>{b});
    EXPECT_EQ(nombreCopiado(), esperado("BENITO SANZ, LUIS"));
    // Marking a third one directly, without unmarking first, still leaves one principal.
    dm->ejecutar(QStringLiteral("UPDATE %1 SET PRINCIPAL = 'S' WHERE CODIGO = :C").arg(k.tabla), {{"C", c}});
    EXPECT_EQ(principales(), QList<int>{c});
    EXPECT_EQ(nombreCopiado(), esperado("CANO GIL, EVA"));
}

TEST_P(Principal, QuitarElPrincipalPasaLaMarcaAlPrimeroQueQueda)
{
    const int a = enlazar(parte("ALONSO RUIZ, ANA"));
    const int b = enlazar(parte("BENITO SANZ, LUIS"));
    const int c = enlazar(parte("CANO GIL, EVA"));
    const int d = enlazar(parte("DÍAZ MORA, PEDRO"));
    dm->ejecutar(QStringLiteral("UPDATE %1 SET PRINCIPAL = 'S' WHERE CODIGO = :C").arg(GetParam().tabla), {{"C", c}});
    // Removing one that is not principal changes nothing.
    quitar(b);
    EXPECT_EQ(principales(), QList<int>{c});
    EXPECT_EQ(nombreCopiado(), esperado("CANO GIL, EVA"));
    // Removing the principal one: the first linked of those left (not the last) takes the mark
    // and the name.
    quitar(c);
    EXPECT_EQ(principales(), QList<int>{a});
    EXPECT_EQ(nombreCopiado(), esperado("ALONSO RUIZ, ANA"));
    quitar(a);
    EXPECT_EQ(principales(), QList<int>{d});
    EXPECT_EQ(nombreCopiado(), esperado("DÍAZ MORA, PEDRO"));
    // Removing the last one leaves no principal and an empty name.
    quitar(d);
    EXPECT_TRUE(principales().isEmpty());
    EXPECT_EQ(nombreCopiado(), esperado(""));
    // The next one linked becomes principal again.
    const int e = enlazar(parte("ESTEBAN VIDAL, ROSA"));
    EXPECT_EQ(principales(), QList<int>{e});
    EXPECT_EQ(nombreCopiado(), esperado("ESTEBAN VIDAL, ROSA"));
}

INSTANTIATE_TEST_SUITE_P(Esquema, Principal, ::testing::ValuesIn(clases),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A court linked twice (two court case numbers): the mark belongs to one link row, not to the
// court, and marking the second row unmarks the first.
TEST(PrincipalJuzgados, LaMarcaEsDeUnaFilaDeEnlace)
{
    BaseDatosPrueba bd;
    const int expediente = filas::expediente(2024, 1);
    const int juzgado = filas::juzgado("JUZGADO DE PRIMERA INSTANCIA 3");
    for (const char* asunto : {"100/2024", "200/2024"})
        dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (:E, :J, :A)",
                     {{"E", expediente}, {"J", juzgado}, {"A", asunto}});
    const int segundo = dm->escalar("SELECT CODIGO FROM EXPEDIENTES_JUZGADOS WHERE ASUNTO = '200/2024'").toInt();
    dm->ejecutar("update expedientes_juzgados c set c.principal ='N' where c.codexpediente =:codexpediente and c.principal ='S' ",
                 {{"codexpediente", expediente}});
    dm->ejecutar("update expedientes_juzgados c set c.principal ='S' where c.codexpediente =:codexpediente "
                 "and c.codjuzgado =:codjuzgado and c.codigo =:codigo",
                 {{"codexpediente", expediente}, {"codjuzgado", juzgado}, {"codigo", segundo}});
    EXPECT_EQ(dm->escalar("SELECT TRIM(ASUNTO) FROM EXPEDIENTES_JUZGADOS WHERE PRINCIPAL = 'S'").toString(), "200/2024");
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM EXPEDIENTES_JUZGADOS WHERE PRINCIPAL = 'S'").toInt(), 1);
}

// The two copied names are independent: clients never touch NOMBRECONTRARIO and vice versa.
TEST(PrincipalNombres, ClientesYContrariosNoSeMezclan)
{
    BaseDatosPrueba bd;
    const int expediente = filas::expediente(2024, 1);
    dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :P)",
                 {{"E", expediente}, {"P", filas::cliente("PROPIO")}});
    dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :P)",
                 {{"E", expediente}, {"P", filas::parte("CLIENTES_CON", "CODCLIENTE_CON", "CONTRARIO")}});
    const QVariantMap e = dm->primeraFila("SELECT NOMBRECLIENTE, NOMBRECONTRARIO FROM EXPEDIENTES WHERE CODIGO = :E",
                                          {{"E", expediente}});
    EXPECT_EQ(e["NOMBRECLIENTE"].toString(), "PROPIO");
    EXPECT_EQ(e["NOMBRECONTRARIO"].toString(), "CONTRARIO");
    dm->ejecutar("DELETE FROM EXPEDIENTES_CONTRARIOS");
    EXPECT_EQ(dm->escalar("SELECT NOMBRECLIENTE FROM EXPEDIENTES").toString(), "PROPIO");
    EXPECT_EQ(dm->escalar("SELECT NOMBRECONTRARIO FROM EXPEDIENTES").toString(), "");
}
