// Writing the row of a record dialog; see filadialogo.h.
#include "filadialogo.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/ui/mensajes.h"

bool grabarFilaDialogo(Consulta* q)
{
    try {
        q->grabar();
        if (q->hayCambiosPendientes()) q->aplicarActualizaciones(Consulta::AlFallar::Conservar);
        return true;
    } catch (const fb::ErrorBD& e) {
        // The refused change stays pending with the row: editing it again keeps what was typed.
        MostrarMensaje(e.mensaje(), mtError, mbOk);
        if (q->activa() && !q->vacia()) q->editar();
        return false;
    }
}

void descartarFilaDialogo(Consulta* q)
{
    ejecutarConAviso([q] {
        if (q->activa()) q->cancelarActualizaciones();
    });
}

void escribirLista(Consulta* q)
{
    ejecutarConAviso([q] {
        if (!q->activa()) return;
        if (q->editando()) q->cancelar();
        if (q->hayCambiosPendientes()) q->aplicarActualizaciones(Consulta::AlFallar::DescartarFallido);
    });
}

void volverA(Consulta* q, const QString& campo, const QVariant& valor)
{
    if (q->activa() && !q->editando() && !valor.isNull()) q->localizar(campo, valor);
}
