// The upgrade of an office shared through a Firebird server: a failure tells to restore the
// server's backup (the program cannot copy a file it does not see), and two workstations that
// start the new program at once do not both upgrade: one does, the other waits for it or is told
// to start again later.
#include "esquema_comun.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace ep = esquema_prueba;

namespace {

QString claveServidor()
{
    if (!qEnvironmentVariableIsEmpty("ISC_PASSWORD")) return qEnvironmentVariable("ISC_PASSWORD");
    QFile f("/etc/firebird/3.0/SYSDBA.password");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto m = QRegularExpression("^ISC_PASSWORD=\"?([^\"\\n]*)\"?", QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The files handed to the server (user firebird).
void darAlServidor(const QString& ruta)
{
    const passwd* fb = ::getpwnam("firebird");
    if (!fb) return;
    for (const QString& f : {ruta, ruta + "/DATOS", Tdm::nombreDatos(ruta), Tdm::nombreInformes(ruta)}) {
        [[maybe_unused]] const int r = ::chown(f.toLocal8Bit().constData(), fb->pw_uid, fb->pw_gid);
    }
}

} // namespace

TEST(EsquemaServidor, FalloYDosPuestosALaVez)
{
    const QString clave = claveServidor();
    ASSERT_FALSE(clave.isEmpty()) << "no se encuentra la contraseña del servidor";
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", clave.toUtf8());

    // The old office, and the same upgraded here without a server, to compare with.
    const QString local = prueba::carpetaTemporal() + "/antigua";
    ep::construirAntigua(local, 69);
    const QString referencia = prueba::carpetaTemporal() + "/referencia";
    ep::copiarOficina(local, referencia);
    QString catalogo, contenido;
    {
        Tdm t;
        t.conectar(referencia, false);
        catalogo = ep::catalogo(t.datos);
        contenido = ep::contenido(t.datos);
        t.desconectar();
    }
    const QString carpeta = QDir::tempPath() + "/pleitora-servidor-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ep::copiarOficina(local, carpeta);
    darAlServidor(carpeta);
    const QString ruta = "LOCALHOST:" + carpeta;

    // A statement that fails: the message sends to the server's backup and names no local copy.
    Esquema::setAvisoPaso([](Esquema::Base, Esquema::Paso p, int version, int sentencia) {
        if (p == Esquema::Paso::SentenciaEjecutada && version == 87 && sentencia == 4)
            throw fb::ErrorBD("lock conflict on no wait transaction", -901, {335544345});
    });
    {
        Tdm t;
        try {
            t.conectar(ruta, false);
            ADD_FAILURE() << "the upgrade should have failed";
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.mensaje().startsWith("Error al aplicar 087_nombres_espanol.sql (sentencia 4 de ")) << e.mensaje().toStdString();
            EXPECT_TRUE(e.mensaje().contains("restaure en el servidor la copia de seguridad")) << e.mensaje().toStdString();
            EXPECT_FALSE(e.mensaje().contains(".copia-version-")) << e.mensaje().toStdString();
        }
        t.abandonar();
    }
    Esquema::setAvisoPaso({});
    EXPECT_TRUE(QDir(carpeta + "/DATOS").entryList({"*.copia-version-*"}).isEmpty());

    // Three workstations start at once: the first takes the upgrade and stays a while inside it;
    // one that waits a second for it is told to start again later, one that waits longer finds
    // it done.
    ep::Arranque primero(ruta, false, {}, "87:5:confirmada:4000");
    ASSERT_TRUE(primero.p.waitForReadyRead(60000)) << primero.salida().toStdString();
    ep::Arranque impaciente(ruta, false, {}, {}, 1);
    ep::Arranque paciente(ruta, false, {}, {}, 60);
    ASSERT_TRUE(impaciente.esperar());
    ASSERT_TRUE(paciente.esperar());
    ASSERT_TRUE(primero.esperar());
    const QString s1 = primero.salida(), s2 = impaciente.salida(), s3 = paciente.salida();
    EXPECT_EQ(primero.p.exitCode(), 0) << s1.toStdString();
    int desde87 = 0;
    for (const Esquema::Script& s : Esquema::scripts(Esquema::Principal)) desde87 += s.version >= 87;
    EXPECT_TRUE(s1.contains(QStringLiteral("aplicados %1").arg(desde87))) << s1.toStdString(); // 087 and those after it
    EXPECT_EQ(impaciente.p.exitCode(), 2) << s2.toStdString();
    EXPECT_TRUE(s2.contains("Otro puesto está actualizando la base de datos")) << s2.toStdString();
    EXPECT_EQ(paciente.p.exitCode(), 0) << s3.toStdString();
    EXPECT_TRUE(s3.contains("aplicados 0")) << s3.toStdString();

    Tdm t;
    ASSERT_NO_THROW(t.conectar(ruta, false));
    const QString c = ep::catalogo(t.datos), d = ep::contenido(t.datos);
    EXPECT_TRUE(c == catalogo) << ep::diferencias(c, catalogo);
    EXPECT_TRUE(d == contenido) << ep::diferencias(d, contenido);
    EXPECT_EQ(t.escalar("SELECT COUNT(*) FROM ACTUALIZACION_ESQUEMA WHERE FILA = 1").toInt(), 0);
    t.desconectar();
    QDir(carpeta).removeRecursively();
}
