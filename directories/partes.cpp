// The show procedures of the party directories; see partes.h.
#include "partes.h"

#include "frmpartes.h"

#include "core/servicios/serviciosexpediente.h"
#include "core/bases/politicaregistro.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QLineEdit>
#include <QPointer>

#include <optional>

// Reuses the window open under the table's object name, or creates one. Returns the shown window,
// or nullptr when it was closed during the load, or when a newly created window failed to load.
TfrmPartes* MostrarVentanaParte(TipoParte tipo, std::optional<int> codigo)
{
    const DescripcionParte& d = descripcionParte(tipo);
    TfrmPartes* f = VentanaAbierta<TfrmPartes>(d.objeto);
    const bool nueva = f == nullptr;
    if (nueva) f = crearVentanaParte(tipo);
    // Tracks whether the window is destroyed during the question or the load.
    QPointer<TfrmPartes> ventana(f);
    bool mover = codigo.has_value();
    // Reading the list again would throw away what the user is typing: he says first.
    if (mover && !nueva && f->qryDatos->editando()) {
        if (MostrarMensaje(textosRegistro::preguntaCerrar(), mtConfirmacion, mbSi | mbNo) == mrSi) f->qryDatos->cancelar();
        else mover = false;
    }
    // The load runs inside ejecutarConAviso, whose result decides below whether a new window is
    // kept.
    const bool bien = ejecutarConAviso([&] {
        if (mover) f->irACodigo(*codigo);
        else f->abrirConsultas();
    });
    // The window went away during the load: there is nothing to show.
    if (!ventana) return nullptr;
    // Only a new window is discarded on failure; one that was already open is shown as it stands.
    if (!bien && nueva) {
        delete f;
        return nullptr;
    }
    f->mostrar();
    // Only for tables that ask for it, and only when the window has an edNombre field.
    if (d.focoNombreAlMostrar)
        if (auto* nombre = f->findChild<QLineEdit*>(QStringLiteral("edNombre"))) nombre->setFocus();
    return f;
}

namespace {

// Drops the window pointer, which the menu and open procedures do not use.
void mostrarParte(TipoParte tipo, std::optional<int> codigo) { MostrarVentanaParte(tipo, codigo); }

} // namespace

void MostrarClientesContrarios() { mostrarParte(TipoParte::ClienteContrario, std::nullopt); }
void MostrarAbogadosPropios() { mostrarParte(TipoParte::AbogadoPropio, std::nullopt); }
void MostrarAbogadosContrarios() { mostrarParte(TipoParte::AbogadoContrario, std::nullopt); }
void MostrarProcuradoresPropios() { mostrarParte(TipoParte::ProcuradorPropio, std::nullopt); }
void MostrarProcuradoresContrarios() { mostrarParte(TipoParte::ProcuradorContrario, std::nullopt); }
void MostrarColaboradores() { mostrarParte(TipoParte::Colaborador, std::nullopt); }
void MostrarOrganismos() { mostrarParte(TipoParte::Organismo, std::nullopt); }
void MostrarJuzgados() { mostrarParte(TipoParte::Juzgado, std::nullopt); }

void AbrirClienteContrario(int Codigo) { mostrarParte(TipoParte::ClienteContrario, Codigo); }
void AbrirAbogadoContrario(int Codigo) { mostrarParte(TipoParte::AbogadoContrario, Codigo); }
void AbrirProcuradorPropio(int Codigo) { mostrarParte(TipoParte::ProcuradorPropio, Codigo); }
void AbrirProcuradorContrario(int Codigo) { mostrarParte(TipoParte::ProcuradorContrario, Codigo); }
void AbrirColaborador(int Codigo) { mostrarParte(TipoParte::Colaborador, Codigo); }
void AbrirOrganismo(int Codigo) { mostrarParte(TipoParte::Organismo, Codigo); }
void AbrirJuzgado(int Codigo) { mostrarParte(TipoParte::Juzgado, Codigo); }

void registrarVentanasPartes()
{
    ServiciosExpediente& s = serviciosExpediente();
    // The service registered before is captured by value, so kinds this handler leaves out are
    // passed on to it.
    s.AbrirParte = [anterior = s.AbrirParte](TipoBusqueda busqueda, int codigo) {
        TipoParte tipo;
        // Own lawyers take part in no case file and have no procedure to open one; the client
        // windows register their own (clientes.h).
        if (tipoParteDeBusqueda(busqueda, tipo) && tipo != TipoParte::AbogadoPropio && !esCliente(tipo)) mostrarParte(tipo, codigo);
        else if (anterior) anterior(busqueda, codigo);
    };
}
