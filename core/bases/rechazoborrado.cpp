// The refusals of a delete; see rechazoborrado.h.
#include "rechazoborrado.h"

#include "core/data/firebird.h"
#include "core/dataset/consulta.h"
#include "core/ui/mensajes.h"

RechazoBorrado ClasificarRechazoBorrado(const fb::ErrorBD& e)
{
    if (e.esRegistroCambiado()) return RechazoBorrado::YaEliminado;
    if (e.esBloqueo()) return RechazoBorrado::EnUso;
    if (e.esClaveForanea()) return RechazoBorrado::Referenciado;
    return RechazoBorrado::Otro;
}

bool AvisarRechazoBorrado(const fb::ErrorBD& e, Consulta* q, const QVariantMap& clave, const QString& textoReferencias,
                          int tipoReferencias)
{
    const RechazoBorrado motivo = ClasificarRechazoBorrado(e);
    // Nothing of the refused delete stays pending: left there, every later save of the window
    // would try it again and fail with it.
    if (q) q->cancelarActualizaciones();
    if (motivo == RechazoBorrado::YaEliminado) {
        if (q && q->activa()) q->refrescar();
        MostrarMensaje(e.mensaje(), mtAtencion, mbOk);
        return true;
    }
    if (q && q->activa() && !clave.isEmpty()) q->localizar(clave);
    switch (motivo) {
    case RechazoBorrado::EnUso:
        MostrarMensaje(e.mensaje(), mtAtencion, mbOk);
        return true;
    case RechazoBorrado::Referenciado:
        MostrarMensaje(textoReferencias, tipoReferencias, mbOk);
        return true;
    default:
        return false;
    }
}
