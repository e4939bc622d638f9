// The commands every list of issued invoices carries, written once for all of them; see
// facturasemitidas.h.
#include "cobros.h"
#include "facturasemitidas.h"

#include "core/servicios/serviciosfacturas.h"
#include "core/ui/mensajes.h"

namespace {

void mostrarError(const fb::ErrorBD& e) { MostrarMensaje(TextoError(e), mtError, mbOk); }

} // namespace

// Collects payment for invoice codRecaudacion on behalf of the window named ventana, and returns
// true only when the payment dialog was accepted. A missing invoice or one with nothing pending
// returns false and refreshes only the caller's list, so the stale row is reread.
bool Cobrar(const QString& ventana, int codRecaudacion)
{
    // The invoice may have been deleted since the list was read. Refreshing only this window drops
    // the row the user clicked on.
    if (!LeerFactura(codRecaudacion).existe) {
        RefrescarListasFacturas({ventana});
        return false;
    }
    // The pending amount as it is now, not as the list last showed it.
    if (ImportePendiente(codRecaudacion).centimos() == 0) {
        MensajeSimple(QStringLiteral("Este registro no tiene deuda pendiente"));
        RefrescarListasFacturas({ventana});
        return false;
    }
    // acepta starts false, so a dialog that leaves it untouched counts as cancelled.
    bool acepta = false;
    CobrarFactura(codRecaudacion, acepta);
    // Refreshes the caller here only when it is missing from the windows VentanasARefrescar names
    // for a payment with an empty source window. For example, if that list holds "frmCaja" and
    // ventana is "frmCaja", nothing is refreshed at this step.
    if (acepta && !VentanasARefrescar(QString(), CambioFactura::Cobro).contains(ventana)) RefrescarListasFacturas({ventana});
    return acepta;
}

// Checks run in this order: existence, closed year, something paid, then user confirmation.
// Returns true only after the payments are deleted. A database refusal is shown and returns false
// without refreshing anything.
bool AnularCobro(const QString& ventana, int codRecaudacion)
{
    const FilaFactura f = LeerFactura(codRecaudacion);
    if (!f.existe) {
        RefrescarListasFacturas({ventana});
        return false;
    }
    // The closed-year check comes before the paid check, so an unpaid invoice in a closed year
    // still gets the closed-year warning.
    if (CobrosEnEjercicioCerrado(codRecaudacion)) {
        MostrarMensaje(QStringLiteral("No es posible anular el pago porque el ejercicio está cerrado"), mtAtencion, mbOk);
        return false;
    }
    if (f.cobrado.centimos() == 0) {
        MensajeSimple(QStringLiteral("Este registro no está pagado"));
        return false;
    }
    if (MostrarMensaje(QStringLiteral("¿Desea eliminar el pago a la factura seleccionada?"), mtConfirmacion, mbSi | mbNo) != mrSi)
        return false;
    try {
        AnularCobros(codRecaudacion);
    } catch (const fb::ErrorBD& e) {
        mostrarError(e);
        return false;
    }
    // Unlike Cobrar, the caller's window is passed as the source when the refresh list is built.
    RefrescarListasFacturas(VentanasARefrescar(ventana, CambioFactura::Anulacion));
    return true;
}

// Deletes an invoice only if nothing is paid and its posting lies in an open year. A paid invoice
// first needs AnularCobro.
bool EliminarFactura(const QString& ventana, int codRecaudacion)
{
    const FilaFactura f = LeerFactura(codRecaudacion);
    if (!f.existe) {
        RefrescarListasFacturas({ventana});
        return false;
    }
    if (f.cobrado.centimos() != 0) {
        MostrarMensaje(QStringLiteral("La factura no se puede eliminar porque está pagada, antes \r\ndebe eliminar el cobro"),
                       mtInformacion, mbOk);
        return false;
    }
    if (AsientoFacturaEnEjercicioCerrado(codRecaudacion)) {
        MostrarMensaje(QStringLiteral("La factura no se puede eliminar porque su asiento pertenece a un ejercicio cerrado"),
                       mtAtencion, mbOk);
        return false;
    }
    // Each window keeps the question its users know.
    const bool registro = ventana == QLatin1String("frmCaja");
    // Only "frmCaja" gets the "registro" wording and a warning-type box. Every other caller gets
    // the invoice wording with a confirmation box.
    const QString pregunta = registro ? QStringLiteral("¿Está seguro de eliminar el registro actual?")
                                      : QStringLiteral("¿Está seguro de eliminar la factura seleccionada?");
    if (MostrarMensaje(pregunta, registro ? mtAtencion : mtConfirmacion, mbSi | mbNo) != mrSi) return false;
    try {
        BorrarFactura(codRecaudacion);
    } catch (const fb::ErrorBD& e) {
        mostrarError(e);
        // This is the only command here that refreshes the caller's list after a database refusal.
        RefrescarListasFacturas({ventana});
        return false;
    }
    // The extra true is passed only for a deletion.
    RefrescarListasFacturas(VentanasARefrescar(ventana, CambioFactura::Borrado), true);
    return true;
}

// ComprobarDevolucion turns the row, plus whether the return falls in a closed year, into a
// warning, and any non-empty warning stops the command. PideDevolucion then asks for a date and a
// reason, and the return is applied only if the user accepted.
bool DevolucionFactura(const QString& ventana, int codRecaudacion)
{
    const FilaFactura f = LeerFactura(codRecaudacion);
    if (!f.existe) {
        RefrescarListasFacturas({ventana});
        return false;
    }
    const Aviso aviso = ComprobarDevolucion(f, DevolucionEnEjercicioCerrado(codRecaudacion));
    if (!aviso.vacio()) {
        MostrarMensaje(aviso.texto, aviso.tipo, mbOk);
        return false;
    }
    // PideDevolucion fills these three. acepta starts false, so leaving it untouched means cancel.
    QDate fecha;
    QString motivo;
    bool acepta = false;
    PideDevolucion(codRecaudacion, fecha, motivo, acepta);
    if (!acepta) return false;
    try {
        AplicarDevolucion(codRecaudacion, fecha, motivo);
    } catch (const fb::ErrorBD& e) {
        mostrarError(e);
        return false;
    }
    RefrescarListasFacturas(VentanasARefrescar(ventana, CambioFactura::Devolucion));
    return true;
}

// Fills the shared ServiciosFacturas table with lambdas that forward to the commands above and to
// ImprimeFactura and CobrarFactura. Code that calls through serviciosFacturas() sees these entries
// only after this has run.
void registrarServiciosFacturas()
{
    ServiciosFacturas& s = serviciosFacturas();
    s.Cobrar = [](const QString& ventana, int codigo) { return Cobrar(ventana, codigo); };
    s.AnularCobro = [](const QString& ventana, int codigo) { return AnularCobro(ventana, codigo); };
    s.ImprimeFactura = [](int codigo, bool proforma) { ImprimeFactura(codigo, proforma); };
    s.EliminarFactura = [](const QString& ventana, int codigo) { return EliminarFactura(ventana, codigo); };
    s.CobrarFactura = [](int codigo, bool& acepta) { CobrarFactura(codigo, acepta); };
}
