// An upgrade cut short (the program killed at a step of it, a statement that fails) or run by
// two workstations at once: the next start finishes it, no row is lost, the schema ends equal to
// a new database's, and the file kept before the first script holds the office as it was.
#include "esquema_comun.h"
#include "platform/disco_prueba.h"
#include "support/respuestas.h"
#include "core/startup/arranque.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ep = esquema_prueba;

namespace {

// The version of the oldest office the tests start from, and the scripts after it that must be
// cut inside (the ones that broke offices when they were run twice).
constexpr int versionAntigua = 69;

// Rows in every table the database has: up to three each, the columns a row needs filled with
// values of their type (integers 1001-1003, so that references between tables find their row),
// names with accents and Ñ. A row a rule of the database refuses is left out.
int llenar(fb::BaseDatos& bd)
{
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    struct Campo {
        QString nombre;
        int tipo;
        int longitud;
        bool obligatorio;
    };
    QMap<QString, QList<Campo>> campos;
    {
        fb::Sentencia s(bd, tr,
                        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                        "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                        "IIF(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL, 0, 1) "
                        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                        "WHERE R.RDB$SYSTEM_FLAG = 0 AND R.RDB$VIEW_BLR IS NULL AND F.RDB$COMPUTED_BLR IS NULL "
                        "AND RF.RDB$RELATION_NAME <> 'VERSION_ESQUEMA' ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
        s.ejecutar();
        while (s.siguiente())
            campos[s.valor(0).toString()].append(
                {s.valor(1).toString(), s.valor(2).toInt(), s.valor(3).toInt(), s.valor(4).toInt() == 1 && s.valor(5).toInt() == 0});
    }
    tr.commit();
    const QStringList nombres{"Núñez Álvarez, Íñigo", "Peña Ortiz, María", "ÑANDÚ SÁNCHEZ, ÁNGELES"};
    auto valor = [&](const Campo& c, int i) -> QVariant {
        switch (c.tipo) {
        case 7: case 8: case 16: return 1000 + i;
        case 10: case 27: return 10.25 * i;
        case 35: return QDateTime(QDate(2024, 2 + i, 10 + i), QTime(9, 30));
        case 14: case 37: return (c.longitud <= 2 ? QStringLiteral("N") : nombres.at(i - 1)).left(c.longitud);
        default: return {};
        }
    };
    int escritas = 0;
    // Three rounds: a table that refers to another finds its rows in the next round.
    for (int ronda = 0; ronda < 3; ++ronda) {
        fb::Transaccion t;
        t.anadirBase(&bd);
        t.iniciar();
        for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
            for (int i = 1; i <= 3; ++i) {
                // Every column first; when refused, only those a row cannot do without.
                for (bool todas : {true, false}) {
                    QStringList cols, pars;
                    QVariantMap vals;
                    for (const Campo& c : it.value()) {
                        if (!todas && !c.obligatorio) continue;
                        const QVariant v = valor(c, i);
                        if (!v.isValid()) continue;
                        cols << c.nombre;
                        pars << ":P" + QString::number(cols.size());
                        vals.insert("P" + QString::number(cols.size()), v);
                    }
                    if (cols.isEmpty()) break;
                    t.puntoGuardado("FILA");
                    try {
                        fb::ejecutar(bd, t, "INSERT INTO " + it.key() + " (" + cols.join(',') + ") VALUES (" + pars.join(',') + ")",
                                     vals);
                        t.liberarPunto("FILA");
                        ++escritas;
                        break;
                    } catch (const fb::ErrorBD&) {
                        t.volverAPunto("FILA");
                        t.liberarPunto("FILA");
                    }
                }
            }
        }
        t.commit();
    }
    return escritas;
}

// What every test starts from, made once: an office of the old version with rows in it; the
// catalogue of a new database; and the office upgraded without a cut, to compare rows with.
struct Referencias {
    QString antigua;
    QString catalogoNuevo;
    QString contenidoAntiguo;
    QString contenidoActualizado;
    int filas = 0;

    Referencias()
    {
        const QString raiz = prueba::carpetaTemporal();
        antigua = raiz + "/antigua";
        ep::construirAntigua(antigua, versionAntigua);
        {
            ep::Abierta a(Tdm::nombreDatos(antigua));
            llenar(a.bd);
            filas = ep::filasTotales(a.bd);
            contenidoAntiguo = ep::contenido(a.bd);
        }
        {
            fb::BaseDatos nueva;
            nueva.setNombre(Tdm::nombreDatos(raiz + "/nueva"));
            ep::crearSinEsperarAlDisco(nueva.nombre());
            Esquema::prepararBase(nueva, Esquema::Principal, true);
            catalogoNuevo = ep::catalogo(nueva);
            nueva.cerrar();
        }
        const QString sinCortes = raiz + "/sin_cortes";
        ep::copiarOficina(antigua, sinCortes);
        fb::BaseDatos b;
        b.setNombre(Tdm::nombreDatos(sinCortes));
        Esquema::prepararBase(b, Esquema::Principal, false);
        contenidoActualizado = ep::contenido(b);
        b.cerrar();
    }
};

const Referencias& referencias()
{
    static const Referencias r;
    return r;
}

// The office after its next start: it opens (both databases, as the program connects) and its
// main database is complete, equal to a new one, with the rows of an upgrade never cut.
void comprobarTerminada(const QString& carpeta)
{
    const Referencias& ref = referencias();
    Tdm t;
    ASSERT_NO_THROW(t.conectar(carpeta, false));
    EXPECT_EQ(Esquema::versionDe(t.datos), Esquema::ultimaVersion(Esquema::Principal));
    const QString cat = ep::catalogo(t.datos), cont = ep::contenido(t.datos);
    EXPECT_TRUE(cat == ref.catalogoNuevo) << ep::diferencias(cat, ref.catalogoNuevo);
    EXPECT_TRUE(cont == ref.contenidoActualizado) << ep::diferencias(cont, ref.contenidoActualizado);
    EXPECT_EQ(t.escalar("SELECT COUNT(*) FROM ACTUALIZACION_ESQUEMA WHERE FILA = 1").toInt(), 0);
    EXPECT_EQ(t.escalar("SELECT MON$BACKUP_STATE FROM MON$DATABASE").toInt(), 0);
    t.desconectar();
    EXPECT_FALSE(QFileInfo::exists(Tdm::nombreDatos(carpeta) + ".delta"));
}

} // namespace

// The program killed at a table of steps of one upgrade from the old version: while its file is
// copied, and in every later script at its first statement before the commit, in the middle and
// at its last statement after it. Each start carries on and is killed at the next step; the last
// one finishes. The copy names the old version and holds the office as it was.
TEST(EsquemaCortes, UnaActualizacionMatadaEnCualquierPasoTerminaEnElArranqueSiguiente)
{
    const Referencias& ref = referencias();
    ASSERT_GT(ref.filas, 100) << "the old office should hold rows in most tables";
    QStringList puntos{"0:0:copia-empezada", "0:0:copia-hecha"};
    bool primero = true;
    QSet<int> cortados;
    for (const Esquema::Script& s : Esquema::scripts(Esquema::Principal)) {
        if (s.version <= versionAntigua) continue;
        const int n = Esquema::sentencias(s.texto).size();
        QStringList delScript{QStringLiteral("%1:1:ejecutada").arg(s.version),
                              QStringLiteral("%1:%2:confirmada").arg(s.version).arg((n + 1) / 2),
                              QStringLiteral("%1:%2:ejecutada").arg(s.version).arg(n)};
        if (primero) delScript << QStringLiteral("%1:%2:registrado").arg(s.version).arg(n);
        primero = false;
        delScript.removeDuplicates();
        puntos << delScript;
        cortados.insert(s.version);
    }
    for (int v : {72, 78, 87, 92}) EXPECT_TRUE(cortados.contains(v)) << v;

    const QString carpeta = prueba::carpetaTemporal() + "/matada";
    ep::copiarOficina(ref.antigua, carpeta);
    const QString copia = Esquema::nombreCopia(Tdm::nombreDatos(carpeta), versionAntigua);
    for (const QString& punto : puntos) {
        ep::Arranque a(carpeta, false, punto);
        ASSERT_TRUE(a.esperar()) << punto.toStdString();
        ASSERT_TRUE(a.matado()) << "not killed at " << punto.toStdString() << ": " << a.salida().toStdString();
        if (punto.endsWith("copia-empezada")) {
            EXPECT_FALSE(QFileInfo::exists(copia));
        }
        if (punto.endsWith("copia-hecha")) {
            ASSERT_TRUE(QFileInfo::exists(copia));
        }
    }
    comprobarTerminada(carpeta);
    EXPECT_FALSE(QFileInfo::exists(copia + ".parcial"));
    ep::Abierta vieja(copia);
    EXPECT_EQ(Esquema::versionDe(vieja.bd), versionAntigua);
    const QString cont = ep::contenido(vieja.bd);
    EXPECT_TRUE(cont == ref.contenidoAntiguo) << ep::diferencias(cont, ref.contenidoAntiguo);
}

// A new office killed in the middle of every script while the program creates it: the next
// start goes on with it and the database ends equal to one made in one go.
TEST(EsquemaCortes, UnaOficinaNuevaMatadaEnCadaScriptSeTerminaDeCrear)
{
    const Referencias& ref = referencias();
    const QString carpeta = prueba::carpetaTemporal() + "/nueva_matada";
    QDir(carpeta).removeRecursively();
    ep::crearSinEsperarAlDisco(Tdm::nombreDatos(carpeta));
    ep::crearSinEsperarAlDisco(Tdm::nombreInformes(carpeta));
    bool antes = true;
    for (const Esquema::Script& s : Esquema::scripts(Esquema::Principal)) {
        const int n = Esquema::sentencias(s.texto).size();
        const QString punto = QStringLiteral("%1:%2:%3").arg(s.version).arg((n + 1) / 2).arg(antes ? "ejecutada" : "confirmada");
        antes = !antes;
        ep::Arranque a(carpeta, true, punto);
        ASSERT_TRUE(a.esperar()) << punto.toStdString();
        ASSERT_TRUE(a.matado()) << "not killed at " << punto.toStdString() << ": " << a.salida().toStdString();
    }
    Tdm t;
    ASSERT_NO_THROW(t.conectar(carpeta, true));
    const QString cat = ep::catalogo(t.datos);
    EXPECT_TRUE(cat == ref.catalogoNuevo) << ep::diferencias(cat, ref.catalogoNuevo);
    EXPECT_EQ(t.escalar("SELECT COUNT(*) FROM USUARIOS WHERE CODIGO = 0").toInt(), 1);
    EXPECT_EQ(t.escalar("SELECT COUNT(*) FROM EMPRESA").toInt(), 1);
    // A new database has nothing to return to: no copy of it.
    EXPECT_TRUE(QDir(carpeta + "/DATOS").entryList({"*.copia-version-*"}).isEmpty());
    t.desconectar();
}

// A statement that fails in the middle of a script: the start says which, what was kept and
// where the copy is; nothing of that statement is written, and the next start finishes.
TEST(EsquemaCortes, UnaSentenciaQueFallaDejaSeguirYNombraLaCopia)
{
    const Referencias& ref = referencias();
    const QString carpeta = prueba::carpetaTemporal() + "/fallida";
    ep::copiarOficina(ref.antigua, carpeta);
    const QString base = Tdm::nombreDatos(carpeta);
    const QString copia = Esquema::nombreCopia(base, versionAntigua);
    // The failure: the engine refuses what the statement did (a lock another workstation holds).
    Esquema::setAvisoPaso([](Esquema::Base, Esquema::Paso p, int version, int sentencia) {
        if (p == Esquema::Paso::SentenciaEjecutada && version == 87 && sentencia == 4)
            throw fb::ErrorBD("lock conflict on no wait transaction", -901, {335544345});
    });
    {
        Tdm t;
        try {
            t.conectar(carpeta, false);
            ADD_FAILURE() << "the upgrade should have failed";
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.mensaje().startsWith("Error al aplicar 087_nombres_espanol.sql (sentencia 4 de ")) << e.mensaje().toStdString();
            EXPECT_TRUE(e.mensaje().contains("el próximo arranque seguirá desde ahí")) << e.mensaje().toStdString();
            EXPECT_TRUE(e.mensaje().contains(copia)) << e.mensaje().toStdString();
        }
        t.abandonar();
    }
    Esquema::setAvisoPaso({});
    {
        ep::Abierta a(base);
        fb::Transaccion tr;
        tr.anadirBase(&a.bd);
        tr.iniciar();
        EXPECT_EQ(fb::escalar(a.bd, tr, "SELECT VERSION || ':' || SENTENCIAS FROM ACTUALIZACION_ESQUEMA WHERE FILA = 1").toString(), "87:3");
        tr.commit();
    }
    // A start whose statement fails again keeps naming the copy made at the first attempt.
    const QDateTime hecha = QFileInfo(copia).lastModified();
    Esquema::setAvisoPaso([](Esquema::Base, Esquema::Paso p, int version, int sentencia) {
        if (p == Esquema::Paso::SentenciaEjecutada && version == 87 && sentencia == 4)
            throw fb::ErrorBD("lock conflict on no wait transaction", -901, {335544345});
    });
    {
        Tdm t;
        EXPECT_THROW(
            {
                try {
                    t.conectar(carpeta, false);
                } catch (const fb::ErrorBD& e) {
                    EXPECT_TRUE(e.mensaje().contains(copia)) << e.mensaje().toStdString();
                    throw;
                }
            },
            fb::ErrorBD);
        t.abandonar();
    }
    Esquema::setAvisoPaso({});
    EXPECT_EQ(QFileInfo(copia).lastModified(), hecha);
    comprobarTerminada(carpeta);
}

// Two workstations start the new program on one old office at once. The embedded engine lets
// only one process have the file: the other is refused at the door, before anything. Whichever
// way they meet, one upgrades, the other touches nothing, and the office is whole.
TEST(EsquemaCortes, DosArranquesALaVezNoDejanLaBaseAMedias)
{
    const Referencias& ref = referencias();
    const QString carpeta = prueba::carpetaTemporal() + "/dos";
    ep::copiarOficina(ref.antigua, carpeta);
    const int pendientes = [] {
        int n = 0;
        for (const Esquema::Script& s : Esquema::scripts(Esquema::Principal)) n += s.version > versionAntigua;
        return n;
    }();
    // The first one stops a moment inside the first script; the second starts then.
    ep::Arranque primero(carpeta, false, {}, "72:2:confirmada:1500");
    ASSERT_TRUE(primero.p.waitForReadyRead(30000)) << primero.salida().toStdString();
    ep::Arranque segundo(carpeta, false);
    ASSERT_TRUE(segundo.esperar());
    ASSERT_TRUE(primero.esperar());
    const QString s1 = primero.salida(), s2 = segundo.salida();
    EXPECT_EQ(primero.p.exitCode(), 0) << s1.toStdString();
    EXPECT_TRUE(s1.contains(QStringLiteral("aplicados %1").arg(pendientes))) << s1.toStdString();
    // The second one found the office in use and said so, or found nothing left to do.
    EXPECT_TRUE(s2.contains("aplicados 0") || s2.contains("está abierta en otro programa de este equipo")
                || s2.contains("Otro puesto está actualizando la base de datos"))
        << s2.toStdString();
    comprobarTerminada(carpeta);
}

// A start of the program on this machine while another one upgrades the office: the embedded
// engine refuses it the file, and the office is told why (after the usual try through the
// server); the upgrade under way is not disturbed.
TEST(EsquemaCortes, QuienArrancaMientrasOtroActualizaSabePorQue)
{
    const Referencias& ref = referencias();
    const QString carpeta = prueba::carpetaTemporal() + "/mientras";
    ep::copiarOficina(ref.antigua, carpeta);
    ep::Arranque otro(carpeta, false, {}, "72:2:confirmada:3000");
    ASSERT_TRUE(otro.p.waitForReadyRead(30000)) << otro.salida().toStdString();
    {
        Tdm m;
        RutaDatos = carpeta;
        VentanaArranque v;
        prueba::Respuestas r({mrOk});
        EXPECT_EQ(ArrancarVentanaPrincipal(m, v), ResultadoArranque::Fallo);
        ASSERT_EQ(r.mostrados().size(), 1);
        EXPECT_TRUE(r.ultimo().texto.startsWith("Imposible conectar con la base de datos: La base de datos "))
            << r.ultimo().texto.toStdString();
        EXPECT_TRUE(r.ultimo().texto.contains("está abierta en otro programa de este equipo")) << r.ultimo().texto.toStdString();
    }
    ASSERT_TRUE(otro.esperar());
    EXPECT_EQ(otro.p.exitCode(), 0) << otro.salida().toStdString();
    comprobarTerminada(carpeta);
}

// An upgrade a newer program began and this one cannot finish (its script is not among this
// program's): inside that script the start says to use the newer program; between two of its
// scripts this program leaves the record alone for that program to finish.
TEST(EsquemaCortes, LaActualizacionDeUnProgramaMasNuevoNoSeToca)
{
    const Referencias& ref = referencias();
    struct Caso {
        const char* progreso;
        bool rechaza;
    };
    for (const Caso& c : {Caso{"999, 7", true}, Caso{"NULL, 0", false}}) {
        const QString carpeta = prueba::carpetaTemporal() + "/mas_nueva";
        ep::copiarOficina(ref.antigua, carpeta);
        const QString base = Tdm::nombreDatos(carpeta);
        {
            fb::BaseDatos bd;
            bd.setNombre(base);
            Esquema::prepararBase(bd, Esquema::Principal, false);
            fb::Transaccion tr;
            tr.anadirBase(&bd);
            tr.iniciar();
            fb::ejecutar(bd, tr, "INSERT INTO VERSION_ESQUEMA (VERSION, SCRIPT) VALUES (998, '998_futuro.sql')");
            fb::ejecutar(bd, tr, QString("INSERT INTO ACTUALIZACION_ESQUEMA (FILA, DESDE, VERSION, SENTENCIAS) VALUES (1, 92, %1)").arg(c.progreso));
            tr.commit();
            bd.cerrar();
        }
        fb::BaseDatos bd;
        bd.setNombre(base);
        if (c.rechaza) {
            try {
                Esquema::prepararBase(bd, Esquema::Principal, false);
                ADD_FAILURE() << c.progreso;
            } catch (const fb::ErrorBD& e) {
                EXPECT_TRUE(e.mensaje().contains("quedó a medio actualizar por una versión más nueva del programa (script 999)"))
                    << e.mensaje().toStdString();
            }
        } else {
            EXPECT_NO_THROW(Esquema::prepararBase(bd, Esquema::Principal, false));
        }
        if (!bd.conectada()) bd.abrir();
        fb::Transaccion tr;
        tr.anadirBase(&bd);
        tr.iniciar();
        EXPECT_EQ(fb::escalar(bd, tr, "SELECT COUNT(*) FROM ACTUALIZACION_ESQUEMA WHERE FILA = 1 AND DESDE = 92").toInt(), 1)
            << c.progreso;
        tr.commit();
        bd.cerrar();
    }
}

// A statement refused once (what a program killed in the middle of a commit left in the catalogue
// refuses until it is swept away) is tried again after a sweep, and the start goes on.
TEST(EsquemaCortes, UnaSentenciaRechazadaUnaVezSeIntentaOtra)
{
    const Referencias& ref = referencias();
    const QString carpeta = prueba::carpetaTemporal() + "/una_vez";
    ep::copiarOficina(ref.antigua, carpeta);
    int veces = 0;
    Esquema::setAvisoPaso([&](Esquema::Base, Esquema::Paso p, int version, int sentencia) {
        if (p == Esquema::Paso::SentenciaEjecutada && version == 92 && sentencia == 2 && veces++ == 0)
            throw fb::ErrorBD("unsuccessful metadata update\ncannot create index IX_EXPEDIENTES_ANO_TEXTO", -607, {335544351});
    });
    {
        Tdm t;
        EXPECT_NO_THROW(t.conectar(carpeta, false));
        t.desconectar();
    }
    Esquema::setAvisoPaso({});
    EXPECT_EQ(veces, 2);
    comprobarTerminada(carpeta);
}

// An office whose folder has no room for the copy, or cannot be written (the engine then refuses
// to open the file at all): the upgrade is refused before anything is written, with the reason
// in Spanish, and leaves no half copy; once there is room the next start upgrades it.
TEST(EsquemaCortes, SinSitioParaLaCopiaNoSeTocaLaBase)
{
    const Referencias& ref = referencias();
    const QString origen = Tdm::nombreDatos(ref.antigua);
    const qint64 tamano = QFileInfo(origen).size();
    prueba::DiscoPrueba disco(tamano + 8 * 1024 * 1024);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo().toStdString();
    const QString base = disco.ruta("DatxSP77.IB");
    ASSERT_TRUE(QFile::copy(origen, base));
    const struct {
        bool soloLectura;
        const char* mensaje;
        const char* motivo;
    } casos[] = {{false, "No se ha podido guardar una copia de la base de datos", "no queda espacio en el disco"},
                 {true, "no se puede abrir para trabajar en ella", "son de solo lectura"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        if (c.soloLectura) {
            ASSERT_TRUE(disco.soloLectura(true));
        } else {
            disco.llenar(tamano / 2);
        }
        fb::BaseDatos bd;
        bd.setNombre(base);
        try {
            Esquema::prepararBase(bd, Esquema::Principal, false);
            ADD_FAILURE() << "the upgrade should have been refused";
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.mensaje().contains(c.mensaje)) << e.mensaje().toStdString();
            EXPECT_TRUE(e.mensaje().contains(c.motivo)) << e.mensaje().toStdString();
        }
        if (bd.conectada()) {
            EXPECT_EQ(Esquema::versionDe(bd), versionAntigua);
            bd.cerrar();
        }
        EXPECT_EQ(disco.nombres(), QSet<QString>{"DatxSP77.IB"});
        if (c.soloLectura) {
            ASSERT_TRUE(disco.soloLectura(false));
        }
        QFile::remove(disco.ruta(".relleno"));
    }
    // With room, the next start upgrades it and keeps the copy of the old office.
    {
        fb::BaseDatos bd;
        bd.setNombre(base);
        ASSERT_NO_THROW(Esquema::prepararBase(bd, Esquema::Principal, false));
        EXPECT_EQ(Esquema::versionDe(bd), Esquema::ultimaVersion(Esquema::Principal));
        bd.cerrar();
    }
    ep::Abierta copia(Esquema::nombreCopia(base, versionAntigua));
    EXPECT_EQ(Esquema::versionDe(copia.bd), versionAntigua);
    EXPECT_TRUE(ep::contenido(copia.bd) == ref.contenidoAntiguo);
}
