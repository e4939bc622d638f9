// Start-up sequence of the main window; see arranque.h.
#include "arranque.h"

#include "rutas.h"

#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/users/usuarios.h"
#include "core/util/formato.h"
#include "platform/cortafuegos.h"

static std::function<void()>& traspaso()
{
    static std::function<void()> f;
    return f;
}

void setTraspasarCCC(std::function<void()> conversion) { traspaso() = std::move(conversion); }

// Leaves both databases closed and every transaction ended, whatever state a failure left them in.
static void cerrarSinConfirmar(Tdm& m)
{
    m.abandonar();
}

static void mostrarFallo(const QString& texto)
{
    MostrarMensaje(texto, mtError, mbOk, 0);
}

// isc_already_opened: another process of this machine (or a server) has the database file.
constexpr long codigoYaAbierta = 335545107L;

// Recovery from a failed connection: this machine's engine and its server are swapped. When the
// engine of this machine was refused because another process has the file (another start of the
// program, maybe upgrading it), that is what the office is told, not the swapped path's failure.
static bool recuperarConexion(Tdm& m, const fb::ErrorBD& primero)
{
    RutaDatos = rutas::alternarLocalhost(RutaDatos);
    cerrarSinConfirmar(m);
    try {
        // A database that is not where the toggled folder says is not created there.
        m.conectar(RutaDatos, false);
        return true;
    } catch (const fb::ErrorBD& e) {
        cerrarSinConfirmar(m);
        mostrarFallo(QStringLiteral("Imposible conectar con la base de datos: ")
                     + (primero.tieneCodigo(codigoYaAbierta) ? primero.mensaje() : e.mensaje()));
        return false;
    } catch (const std::exception& e) {
        cerrarSinConfirmar(m);
        mostrarFallo(QStringLiteral("Imposible conectar con la base de datos: ")
                     + (primero.tieneCodigo(codigoYaAbierta) ? primero.mensaje() : QString::fromUtf8(e.what())));
        return false;
    }
}

ResultadoArranque ArrancarVentanaPrincipal(Tdm& m, const VentanaArranque& v)
{
    bool conectar = true;
    bool recuperado = false;
    for (;;) {
        try {
            if (conectar) m.conectar(RutaDatos, !rutas::esFormaWindows(RutaDatos));
            const bool aceptado = v.validarUsuario ? v.validarUsuario() : ValidarUsuario();
            if (!aceptado) return ResultadoArranque::UsuarioRechazado;
            if (v.panelUsuario) v.panelUsuario(QStringLiteral("USUARIO: ") + personal.Usuario);
            IdiomaActual = v.indiceIdioma ? v.indiceIdioma() : -1;
            IdiomaCatalan = QStringLiteral("N");
            if (v.programarReloj) v.programarReloj();
            plataforma::AutorizarAplicacionFirewall(QStringLiteral("pleitora"));
            plataforma::AbrirPuertoFirewall(3050, QStringLiteral("i1"));
            plataforma::AbrirPuertoFirewall(1089, QStringLiteral("i2"));
            plataforma::AbrirPuertoFirewall(21, QStringLiteral("i3"));
            if (v.rutinasVentana) v.rutinasVentana();
            const QVariantMap empresa = m.primeraFila(QStringLiteral("SELECT PAIS, MONEDA FROM EMPRESA"));
            region.Pais = empresa.value(QStringLiteral("PAIS")).toString().trimmed();
            region.Moneda = empresa.value(QStringLiteral("MONEDA")).toString().trimmed();
            aplicarFormatoRegion(region.Pais, region.Moneda);
            break;
        } catch (const fb::ErrorBD& e) {
            if (!e.esConexion()) {
                mostrarFallo(e.mensaje());
                return ResultadoArranque::Fallo;
            }
            if (recuperado) {
                mostrarFallo(QStringLiteral("Imposible conectar con la base de datos: ") + e.mensaje());
                return ResultadoArranque::Fallo;
            }
            recuperado = true;
            if (!recuperarConexion(m, e)) return ResultadoArranque::Fallo;
            conectar = false; // connected again: on with the log-in
        } catch (const std::exception& e) {
            mostrarFallo(QString::fromUtf8(e.what()));
            return ResultadoArranque::Fallo;
        }
    }
    AplicacionIniciada = 1;
    if (v.alturaPantalla && v.ocultarBotones && OcultarBotonesConAltura(v.alturaPantalla())) v.ocultarBotones();
    return ResultadoArranque::Iniciado;
}

void TrabajoDiferido(Tdm& m)
{
    try {
        const QString norma = m.escalar(QStringLiteral("SELECT NORMA_SEPA FROM CONFIGURACION")).toString().trimmed();
        if (norma != QLatin1String("X") && traspaso()) traspaso()();
    } catch (const std::exception& e) {
        mostrarFallo(QString::fromUtf8(e.what()));
    }
}

void CerrarBasesDeDatos(Tdm& m)
{
    if (!m.datos.conectada() && !m.dbInformes.conectada()) return;
    try {
        m.desconectar();
    } catch (const std::exception& e) {
        cerrarSinConfirmar(m);
        mostrarFallo(QStringLiteral("No ha sido posible grabar los cambios: ") + QString::fromUtf8(e.what()));
    }
}
