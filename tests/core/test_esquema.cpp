// The schema scripts: a new database has the rows needed to start; an older database is
// brought up to date and ends equal to a new one.
#include "support/entorno.h"
#include "core/data/esquema.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

TEST(Esquema, SentenciasConSetTerm)
{
    const QStringList s = Esquema::sentencias("-- comentario ; nada\nCREATE TABLE A (X INTEGER);\n/* ; */\nSET TERM ^ ;\n"
                                              "CREATE PROCEDURE P AS BEGIN X = 1; END^\nSET TERM ; ^\nINSERT INTO A VALUES (';');");
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0], "CREATE TABLE A (X INTEGER)");
    EXPECT_EQ(s[1], "CREATE PROCEDURE P AS BEGIN X = 1; END");
    EXPECT_EQ(s[2], "INSERT INTO A VALUES (';')");
}

TEST(Esquema, BaseNuevaTraeLasFilasDeArranque)
{
    BaseDatosPrueba bd;
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM USUARIOS WHERE CODIGO = 0 AND ACCESO_CONTRASENA IS NULL").toInt(), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM EMPRESA").toInt(), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM CONFIGURACION").toInt(), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM IVA_IRPF").toInt(), 1);
    EXPECT_EQ(dm->escalar("SELECT EJERCICIO FROM EJERCICIOS WHERE ACTIVADO = 'S'").toInt(), QDate::currentDate().year());
    EXPECT_EQ(Esquema::versionDe(dm->datos), Esquema::ultimaVersion(Esquema::Principal));
    EXPECT_EQ(Esquema::versionDe(dm->dbInformes), Esquema::ultimaVersion(Esquema::Informes));
}

// The catalogue of a database as text: tables and columns with their types, procedures and
// their parameters, constraints. Two databases with the same text have the same schema.
static QString catalogo(Tdm& t)
{
    QStringList partes;
    fb::Sentencia s(t.datos, t.transacion,
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ':' || F.RDB$FIELD_TYPE || '/' || "
        "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || '/' || COALESCE(RF.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    s.ejecutar();
    while (s.siguiente()) partes << s.valor(0).toString();
    fb::Sentencia p(t.datos, t.transacion,
        "SELECT TRIM(RDB$PROCEDURE_NAME) || '.' || TRIM(RDB$PARAMETER_NAME) || ':' || RDB$PARAMETER_TYPE "
        "FROM RDB$PROCEDURE_PARAMETERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    p.ejecutar();
    while (p.siguiente()) partes << p.valor(0).toString();
    fb::Sentencia c(t.datos, t.transacion,
        "SELECT TRIM(RDB$RELATION_NAME) || ':' || TRIM(RDB$CONSTRAINT_TYPE) || ':' || TRIM(RDB$INDEX_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RDB$CONSTRAINT_TYPE <> 'NOT NULL' ORDER BY 1");
    c.ejecutar();
    while (c.siguiente()) partes << c.valor(0).toString();
    fb::Sentencia g(t.datos, t.transacion,
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    g.ejecutar();
    while (g.siguiente()) partes << g.valor(0).toString();
    return partes.join('\n');
}

TEST(Esquema, UnaBaseAntiguaSeActualizaYQuedaIgualQueUnaNueva)
{
    QString nuevo;
    {
        BaseDatosPrueba bd;
        nuevo = catalogo(*dm);
    }
    const int ultima = Esquema::ultimaVersion(Esquema::Principal);
    // Every older version: a database built up to any number between two scripts is the one of
    // the lower script, so one build per script is enough.
    for (const Esquema::Script& s : Esquema::scripts(Esquema::Principal)) {
        const int desde = s.version;
        if (desde >= ultima) break;
        BaseDatosPrueba antigua(desde); // built up to `desde`, then upgraded on connect
        EXPECT_EQ(Esquema::versionDe(dm->datos), ultima) << "from version " << desde;
        EXPECT_EQ(catalogo(*dm), nuevo) << "from version " << desde;
    }
}
