// The main window's start-up sequence on real databases: a first start creates the database;
// the steps run in order after the log-in and not at all after a refusal; recovery runs on
// connection failures only, goes on into the log-in after a successful reconnection and says
// "Imposible conectar..." after a failed one; the 600-pixel rule; the deferred IBAN work.
#include "support/entorno.h"
#include "support/respuestas.h"
#include "core/startup/arranque.h"
#include "core/state/globales.h"
#include "core/users/usuarios.h"
#include "core/util/formato.h"
#include "platform/cortafuegos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#include <sys/stat.h>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

namespace {

// The main window's side of the sequence: records which hooks ran, in order.
struct VentanaFalsa {
    QStringList pasos;
    QString panel;
    int altura = 1080;
    bool aceptar = true;
    std::function<void()> enRutinas;

    VentanaArranque hooks()
    {
        VentanaArranque v;
        v.validarUsuario = [this] {
            pasos << "login";
            if (!aceptar) return false;
            return ValidarUsuario();
        };
        v.panelUsuario = [this](const QString& t) { pasos << "panel"; panel = t; };
        v.programarReloj = [this] { pasos << "reloj"; };
        v.rutinasVentana = [this] {
            pasos << "rutinas";
            if (enRutinas) enRutinas();
        };
        v.alturaPantalla = [this] { return altura; };
        v.ocultarBotones = [this] { pasos << "ocultarBotones"; };
        return v;
    }
};

// A test database, closed, with RutaDatos pointing at its folder: as the program finds it.
struct BaseCerrada {
    BaseDatosPrueba bd;
    BaseCerrada()
    {
        bd.modulo().desconectar();
        RutaDatos = bd.carpeta();
        RutaCompartida = bd.carpeta();
        AplicacionIniciada = 0;
        region = {};
        personal = {};
        plataforma::limpiarReglasCortafuegos();
    }
};

QStringList reglas()
{
    QStringList r;
    for (const auto& g : plataforma::reglasCortafuegos())
        r << QString("%1:%2:%3").arg(g.nombre).arg(g.puerto).arg(g.programa.isEmpty() ? "" : "programa");
    return r;
}

} // namespace

TEST(Arranque, PrimerArranqueCreaLaBaseYSigueElOrden)
{
    const QString carpeta = prueba::carpetaTemporal() + "/primer_arranque";
    QDir(carpeta).removeRecursively();
    Tdm modulo;
    Tdm* anterior = dm;
    dm = &modulo;
    RutaDatos = carpeta;
    AplicacionIniciada = 0;
    plataforma::limpiarReglasCortafuegos();
    VentanaFalsa v;
    Respuestas r; // user 0 without a password: no dialog, no message
    EXPECT_EQ(ArrancarVentanaPrincipal(modulo, v.hooks()), ResultadoArranque::Iniciado);
    EXPECT_TRUE(QFileInfo::exists(carpeta + "/DATOS/DatxSP77.IB"));
    EXPECT_TRUE(QFileInfo::exists(carpeta + "/DATOS/LISTADOSX.IB"));
    EXPECT_TRUE(modulo.transacion.activa());
    EXPECT_EQ(v.pasos, QStringList({"login", "panel", "reloj", "rutinas"}));
    EXPECT_EQ(v.panel, "USUARIO: ADMINISTRADOR");
    EXPECT_EQ(reglas(), QStringList({"pleitora:0:programa", "i1:3050:", "i2:1089:", "i3:21:"}));
    EXPECT_EQ(region.Pais, "España");
    EXPECT_EQ(region.Moneda, "EUR");
    EXPECT_EQ(IdiomaActual, -1);
    EXPECT_EQ(IdiomaCatalan, "N");
    EXPECT_EQ(AplicacionIniciada, 1);
    CerrarBasesDeDatos(modulo);
    EXPECT_FALSE(modulo.conectado());
    dm = anterior;
}

TEST(Arranque, RegionDeEmpresaRecortadaYFormato)
{
    BaseCerrada b;
    {
        auto otra = std::make_unique<Tdm>();
        otra->conectar(b.bd.carpeta(), false);
        otra->ejecutar("UPDATE EMPRESA SET PAIS = 'Mexico   ', MONEDA = '$'");
        otra->desconectar();
    }
    VentanaFalsa v;
    Respuestas r;
    ASSERT_EQ(ArrancarVentanaPrincipal(b.bd.modulo(), v.hooks()), ResultadoArranque::Iniciado);
    EXPECT_EQ(region.Pais, "Mexico");
    EXPECT_EQ(region.Moneda, "$");
    EXPECT_EQ(formatoNumeros().separadorDecimal, QChar('.'));
    aplicarFormatoRegion("España", "EUR");
}

TEST(Arranque, PantallaDe600OcultaLosBotones)
{
    for (int altura : {599, 600, 601}) {
        BaseCerrada b;
        VentanaFalsa v;
        v.altura = altura;
        Respuestas r;
        ASSERT_EQ(ArrancarVentanaPrincipal(b.bd.modulo(), v.hooks()), ResultadoArranque::Iniciado);
        EXPECT_EQ(v.pasos.contains("ocultarBotones"), altura == 600) << altura;
    }
}

TEST(Arranque, AccesoRechazadoNoSigue)
{
    BaseCerrada b;
    VentanaFalsa v;
    v.aceptar = false;
    Respuestas r;
    EXPECT_EQ(ArrancarVentanaPrincipal(b.bd.modulo(), v.hooks()), ResultadoArranque::UsuarioRechazado);
    EXPECT_EQ(v.pasos, QStringList{"login"});
    EXPECT_TRUE(reglas().isEmpty());
    EXPECT_EQ(AplicacionIniciada, 0);
    EXPECT_TRUE(region.Pais.isEmpty());
}

TEST(Arranque, OtroErrorSeMuestraSinRecuperacion)
{
    BaseCerrada b;
    const QString ruta = RutaDatos;
    VentanaFalsa v;
    v.enRutinas = [] { dm->escalar("SELECT NADA FROM TABLA_QUE_NO_EXISTE"); };
    Respuestas r({mrOk});
    EXPECT_EQ(ArrancarVentanaPrincipal(b.bd.modulo(), v.hooks()), ResultadoArranque::Fallo);
    ASSERT_EQ(r.mostrados().size(), 1);
    EXPECT_TRUE(r.ultimo().texto.contains("TABLA_QUE_NO_EXISTE")) << r.ultimo().texto.toStdString();
    EXPECT_EQ(r.ultimo().tipo, int(mtError));
    EXPECT_EQ(RutaDatos, ruta); // the folder was not toggled
    EXPECT_EQ(v.pasos.count("login"), 1);
    EXPECT_EQ(AplicacionIniciada, 0);
}

TEST(Arranque, FalloDeConexionRecuperaYSigueConElAcceso)
{
    BaseCerrada b;
    // Through the server the folder is out of reach (no server, or one that may not read it):
    // the engine of this machine, after the toggle, opens it.
    ::chmod(b.bd.carpeta().toLocal8Bit().constData(), 0700);
    RutaDatos = "LOCALHOST:" + b.bd.carpeta();
    VentanaFalsa v;
    Respuestas r;
    EXPECT_EQ(ArrancarVentanaPrincipal(b.bd.modulo(), v.hooks()), ResultadoArranque::Iniciado);
    EXPECT_EQ(RutaDatos, b.bd.carpeta());
    EXPECT_EQ(RutaCompartida, b.bd.carpeta());
    EXPECT_EQ(v.pasos, QStringList({"login", "panel", "reloj", "rutinas"}));
    EXPECT_EQ(personal.Usuario, "ADMINISTRADOR");
    EXPECT_EQ(AplicacionIniciada, 1);
}

TEST(Arranque, ReconexionFallidaLoDice)
{
    BaseCerrada b;
    // A server folder that cannot be reached is left as it is by the toggle.
    RutaDatos = "127.0.0.1:" + b.bd.carpeta() + "/no/existe";
    VentanaFalsa v;
    Respuestas r({mrOk});
    EXPECT_EQ(ArrancarVentanaPrincipal(b.bd.modulo(), v.hooks()), ResultadoArranque::Fallo);
    ASSERT_EQ(r.mostrados().size(), 1);
    EXPECT_TRUE(r.ultimo().texto.startsWith("Imposible conectar con la base de datos: ")) << r.ultimo().texto.toStdString();
    EXPECT_GT(r.ultimo().texto.size(), QString("Imposible conectar con la base de datos: ").size());
    EXPECT_EQ(r.ultimo().tipo, int(mtError));
    EXPECT_EQ(r.ultimo().botones, int(mbOk));
    EXPECT_TRUE(v.pasos.isEmpty());
    EXPECT_FALSE(b.bd.modulo().conectado());
    EXPECT_FALSE(b.bd.modulo().transacion.activa());
}

TEST(Arranque, TrabajoDiferidoSoloSinNormaSepa)
{
    BaseDatosPrueba bd;
    int conversiones = 0;
    setTraspasarCCC([&] { ++conversiones; });
    const struct { const char* sql; int esperadas; } casos[] = {
        {"UPDATE CONFIGURACION SET NORMA_SEPA = 'X'", 0},
        {"UPDATE CONFIGURACION SET NORMA_SEPA = 'N'", 1},
        {"UPDATE CONFIGURACION SET NORMA_SEPA = NULL", 1},
        {"DELETE FROM CONFIGURACION", 1},
    };
    for (const auto& c : casos) {
        dm->ejecutar(c.sql);
        conversiones = 0;
        Respuestas r;
        TrabajoDiferido(*dm);
        EXPECT_EQ(conversiones, c.esperadas) << c.sql;
    }
    setTraspasarCCC(nullptr);
    Respuestas r;
    TrabajoDiferido(*dm); // no conversion installed: nothing happens
}

// Closing keeps what was committed and nothing of a unit of work never confirmed.
TEST(Arranque, CerrarConservaLoConfirmadoYNadaDeUnaUnidadAbierta)
{
    BaseDatosPrueba bd;
    const QString carpeta = bd.carpeta();
    dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'Bufete Pérez'"); // a lone write: committed at once
    auto abierta = std::make_unique<UnidadTrabajo>();
    dm->ejecutar("UPDATE EMPRESA SET MAIL = 'a medias'");
    Respuestas r;
    CerrarBasesDeDatos(bd.modulo());
    EXPECT_FALSE(bd.modulo().datos.conectada());
    EXPECT_FALSE(bd.modulo().dbInformes.conectada());
    abierta.reset();
    Tdm otra;
    otra.conectar(carpeta, false);
    EXPECT_EQ(otra.escalar("SELECT NOMBRE FROM EMPRESA").toString(), "Bufete Pérez");
    EXPECT_NE(otra.escalar("SELECT MAIL FROM EMPRESA").toString(), "a medias");
    otra.desconectar();
}
