// Re-querying helpers: see refresco.h.
#include "refresco.h"

#include "consulta.h"
#include "core/ui/mensajes.h"

namespace {

// Runs the reopen with the controls quiet, tells them once at the end, and shows any failure.
template <typename F>
bool reabrirCon(Consulta* q, F&& paso)
{
    // False without touching the query when a row is being edited or changes are pending.
    if (!q || q->editando() || q->hayCambiosPendientes()) return false;
    q->desactivarControles();
    QString error;
    bool ok = false;
    try {
        ok = paso();
    } catch (const fb::ErrorBD& e) {
        error = e.mensaje();
    } catch (const ErrorConsulta& e) {
        error = e.mensaje();
    } catch (const Abortar&) {
    }
    // Reached after every caught failure, so the controls are never left quiet; an Abortar ends
    // here with no message and false.
    q->activarControles();
    if (!error.isEmpty()) MostrarMensaje(error, mtError, mbOk);
    return ok;
}

} // namespace

bool RefrescarQuery(Consulta* consulta)
{
    return reabrirCon(consulta, [consulta] { return consulta->refrescar(); });
}

bool RefrescarYLocalizar(Consulta* consulta, const QString& campo)
{
    if (!consulta) return false;
    QVariant valor;
    // The value is read before reopening moves the query off its row; without a current row or
    // such a field it stays null, and the result is false.
    if (consulta->activa() && consulta->filaActual() >= 0 && consulta->tieneCampo(campo)) valor = consulta->valor(campo);
    return reabrirCon(consulta, [&] {
        consulta->reabrir();
        return !valor.isNull() && consulta->localizar(campo, valor, Consulta::SinMayusculas);
    });
}
