// Units of work of billing; see unidadfacturacion.h.
#include "unidadfacturacion.h"

#include "core/state/globales.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace facturacion {

void NombrarUsuario(Tdm& modulo)
{
    // USER_TRANSACTION context values last only until the transaction ends, so this has to run
    // inside the open unit whose triggers read CODUSUARIO; the code is passed as text.
    modulo.escalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'CODUSUARIO', :CODUSUARIO) FROM RDB$DATABASE"),
                   {{QStringLiteral("CODUSUARIO"), QString::number(personal.CodUsuario)}});
}

void EnUnidad(Tdm& modulo, const std::function<void()>& trabajo, int esperaMs)
{
    QElapsedTimer reloj;
    reloj.start();
    // An attempt that throws leaves the try without confirmar, so its unit is undone before the
    // pause; the pause starts at 20 ms and grows 10 ms per attempt up to 100 ms (attempt 0: 20,
    // attempt 8 on: 100).
    for (int intento = 0;; ++intento) {
        try {
            UnidadTrabajo uow(modulo);
            NombrarUsuario(modulo);
            trabajo();
            uow.confirmar();
            return;
        } catch (const fb::ErrorBD& e) {
            // The clock is checked only after a failure, so an attempt started just before
            // esperaMs still runs to its end.
            if (!EsBloqueo(e) || reloj.elapsed() >= esperaMs) throw;
        }
        // The other workstation is in the middle of its own unit: give it time to end.
        QThread::msleep(static_cast<unsigned long>(std::min(20 + 10 * intento, 100)));
    }
}

bool EsBloqueo(const fb::ErrorBD& e) { return e.esBloqueo() || NombreExcepcion(e) == QLatin1String("E_BLOQUEO"); }

QString NombreExcepcion(const fb::ErrorBD& e)
{
    if (!e.esExcepcion()) return {};
    // The engine's text is "exception N\n-NAME\n-the message\n...".
    const QStringList lineas = e.mensaje().split(QLatin1Char('\n'));
    // A text without a second line names no exception, so the result is empty.
    if (lineas.size() < 2) return {};
    QString nombre = lineas.at(1).trimmed();
    if (nombre.startsWith(QLatin1Char('-'))) nombre.remove(0, 1);
    return nombre.trimmed();
}

QString TextoError(const fb::ErrorBD& e)
{
    if (EsBloqueo(e))
        return QStringLiteral("Otro puesto está modificando estos datos en este momento; inténtelo de nuevo dentro de unos segundos");
    if (e.esExcepcion()) return e.textoExcepcion().trimmed();
    return e.mensaje();
}

} // namespace facturacion
