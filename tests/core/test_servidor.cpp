// Through a Firebird server, as workstations share one office: a database created at
// LOCALHOST:/folder gets the schema, the start-up and the log-in work over the network, and a
// second attachment (another workstation) sees what the first committed.
#include "support/entorno.h"
#include "support/respuestas.h"
#include "core/data/esquema.h"
#include "core/startup/arranque.h"
#include "core/state/globales.h"
#include "core/users/usuarios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The server's administrator password: ISC_PASSWORD, else the one the Debian package wrote.
QString claveServidor()
{
    if (!qEnvironmentVariableIsEmpty("ISC_PASSWORD")) return qEnvironmentVariable("ISC_PASSWORD");
    QFile f("/etc/firebird/3.0/SYSDBA.password");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto m = QRegularExpression("^ISC_PASSWORD=\"?([^\"\\n]*)\"?", QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// A folder the server (user firebird) may write in.
struct CarpetaServidor {
    QString ruta;
    CarpetaServidor()
    {
        ruta = QDir::tempPath() + "/pleitora-servidor-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        QDir().mkpath(ruta + "/DATOS");
        if (const passwd* fb = ::getpwnam("firebird")) {
            for (const QString& d : {ruta, ruta + "/DATOS"}) {
                [[maybe_unused]] const int r = ::chown(d.toLocal8Bit().constData(), fb->pw_uid, fb->pw_gid);
            }
        }
    }
    ~CarpetaServidor() { QDir(ruta).removeRecursively(); }
};

} // namespace

TEST(Servidor, BaseEnLocalhostConEsquemaArranqueYAcceso)
{
    const QString clave = claveServidor();
    ASSERT_FALSE(clave.isEmpty()) << "no se encuentra la contraseña del servidor";
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", clave.toUtf8());

    CarpetaServidor carpeta;
    const QString rutaDatos = "LOCALHOST:" + carpeta.ruta;
    // Databases on a server are created there, not by the program's first start.
    for (const QString& nombre : {Tdm::nombreDatos(rutaDatos), Tdm::nombreInformes(rutaDatos)}) {
        fb::BaseDatos b;
        b.setNombre(nombre);
        ASSERT_NO_THROW(b.crear()) << nombre.toStdString();
        b.cerrar();
    }
    // The server made the file: it is the server's, not this process's.
    EXPECT_EQ(QFileInfo(carpeta.ruta + "/DATOS/DatxSP77.IB").owner(), "firebird");

    Tdm modulo;
    Tdm* anterior = dm;
    dm = &modulo;
    RutaDatos = rutaDatos;
    AplicacionIniciada = 0;
    personal = {};
    QString panel;
    VentanaArranque v;
    v.panelUsuario = [&](const QString& t) { panel = t; };
    {
        prueba::Respuestas r; // no recovery, no message
        ASSERT_EQ(ArrancarVentanaPrincipal(modulo, v), ResultadoArranque::Iniciado);
    }
    EXPECT_EQ(RutaDatos, rutaDatos);
    EXPECT_EQ(Esquema::versionDe(modulo.datos), Esquema::ultimaVersion(Esquema::Principal));
    EXPECT_EQ(Esquema::versionDe(modulo.dbInformes), Esquema::ultimaVersion(Esquema::Informes));
    EXPECT_EQ(panel, "USUARIO: ADMINISTRADOR");
    EXPECT_EQ(region.Pais, "España");
    EXPECT_EQ(AplicacionIniciada, 1);

    // A user with a password logs in through the server; another workstation sees the row.
    const int codigo = modulo.procedimiento("NUEVO_USUARIO").valor("CODIGO").toInt();
    modulo.ejecutar("UPDATE USUARIOS SET USUARIO = 'ANA', ACCESO_CONTRASENA = :A WHERE CODIGO = :C",
                    {{"A", claves::hash("clave")}, {"C", codigo}});
    EXPECT_EQ(ComprobarAcceso("ANA", "CLAVE"), codigo);
    EXPECT_EQ(ComprobarAcceso("ANA", "OTRA"), -1);
    {
        Tdm puesto;
        puesto.conectar(rutaDatos, false);
        EXPECT_EQ(puesto.escalar("SELECT USUARIO FROM USUARIOS WHERE CODIGO = :C", {{"C", codigo}}).toString(), "ANA");
        puesto.desconectar();
    }
    CerrarBasesDeDatos(modulo);
    EXPECT_FALSE(modulo.conectado());
    dm = anterior;
}
