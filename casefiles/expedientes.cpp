// The show procedures of the case file window; see expedientes.h.
#include "expedientes.h"

#include "expedientesabiertos.h"

#include "core/ui/ventanas.h"

#include <QPointer>
#include <QWidget>

namespace {

// The open window, or a new one; `paso` points it at its case file. A new window that could not
// be pointed is dropped; an open one whose user kept his pending edit is only brought forward.
void mostrar(const std::function<bool(TfrmExpedientesAbiertos*)>& paso, const char* foco)
{
    auto* f = VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
    const bool nueva = f == nullptr;
    if (nueva) f = new TfrmExpedientesAbiertos;
    QPointer<TfrmExpedientesAbiertos> ventana(f);
    bool hecho = false;
    const bool bien = ejecutarConAviso([&] { hecho = paso(f); });
    if (!ventana) return;
    if (!bien && nueva) {
        delete f;
        return;
    }
    f->mostrar();
    if (hecho)
        if (auto* w = f->findChild<QWidget*>(QString::fromLatin1(foco))) w->setFocus();
}

} // namespace

void AbrirExpediente(int Codigo)
{
    mostrar([Codigo](TfrmExpedientesAbiertos* f) { return f->abrirExpediente(Codigo); }, "cbTipoExpediente");
}

void NuevoExpediente(int TipoExpediente)
{
    mostrar([TipoExpediente](TfrmExpedientesAbiertos* f) { return f->nuevoExpediente(TipoExpediente); }, "cbTipoExpediente");
}
