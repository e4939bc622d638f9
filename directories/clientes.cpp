// The show procedures of the client directories; see clientes.h.
#include "clientes.h"

#include "frmpartes.h"

#include "core/servicios/serviciosexpediente.h"

void MostrarClientesPropios() { MostrarVentanaParte(TipoParte::ClientePropio, std::nullopt); }

void AbrirClientePropio(int codigo) { MostrarVentanaParte(TipoParte::ClientePropio, codigo); }

void MostrarClientesPotenciales() { MostrarVentanaParte(TipoParte::ClientePotencial, std::nullopt); }

void registrarVentanasClientes()
{
    ServiciosExpediente& s = serviciosExpediente();
    // The service registered before is captured by value before AbrirParte is replaced, so
    // own-client requests open here and every other kind goes on to it; with none registered
    // before, other kinds do nothing.
    s.AbrirParte = [anterior = s.AbrirParte](TipoBusqueda busqueda, int codigo) {
        if (busqueda == TipoBusqueda::ClientePropio) AbrirClientePropio(codigo);
        else if (anterior) anterior(busqueda, codigo);
    };
}
