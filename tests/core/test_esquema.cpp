// The schema scripts: a new database has the rows needed to start; an older database is
// brought up to date and ends equal to a new one.
#include "esquema_comun.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;
namespace ep = esquema_prueba;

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

// An older office upgraded by the program ends with the schema of a new one. The older databases
// are built once, script by script, keeping the file after each script (as the program of that
// version left it: without the record of upgrades, which that program did not have); the versions
// offices may still have (the last ones) and a spread of older ones are upgraded from those files.
TEST(Esquema, UnaBaseAntiguaSeActualizaYQuedaIgualQueUnaNueva)
{
    QString nuevo;
    {
        BaseDatosPrueba bd;
        nuevo = ep::catalogo(dm->datos);
    }
    const QList<Esquema::Script> lista = Esquema::scripts(Esquema::Principal);
    const int ultima = Esquema::ultimaVersion(Esquema::Principal);
    // The first version, the one offices were found on (69), every sixth and the last twelve.
    QSet<int> elegidas{1, 69};
    for (int i = 0; i < lista.size() - 1; ++i)
        if (i % 6 == 0 || i >= lista.size() - 12) elegidas.insert(lista.at(i).version);
    const QString raiz = prueba::carpetaTemporal() + "/versiones";
    const QString cadena = raiz + "/cadena.IB";
    QMap<int, QString> ficheros;
    {
        fb::BaseDatos bd;
        bd.setNombre(cadena);
        ep::crearSinEsperarAlDisco(cadena);
        for (const Esquema::Script& s : lista) {
            if (s.version >= ultima) break;
            Esquema::prepararBase(bd, Esquema::Principal, false, s.version);
            if (!elegidas.contains(s.version)) continue;
            bd.cerrar();
            const QString f = raiz + QStringLiteral("/v%1.IB").arg(s.version);
            ASSERT_TRUE(QFile::copy(cadena, f));
            ep::Abierta antigua(f);
            ep::quitarRegistroDeActualizacion(antigua.bd);
            ficheros.insert(s.version, f);
        }
        bd.cerrar();
    }
    ASSERT_TRUE(ficheros.contains(69) && ficheros.contains(1));
    for (auto it = ficheros.cbegin(); it != ficheros.cend(); ++it) {
        fb::BaseDatos bd;
        bd.setNombre(it.value());
        Esquema::prepararBase(bd, Esquema::Principal, false);
        EXPECT_EQ(Esquema::versionDe(bd), ultima) << "from version " << it.key();
        const QString c = ep::catalogo(bd);
        EXPECT_TRUE(c == nuevo) << "from version " << it.key() << ":\n" << ep::diferencias(c, nuevo);
        bd.cerrar();
        QFile::remove(it.value());
    }
}
