// Refreshing the lists of other windows; see refrescos.h.
#include "refrescos.h"

#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/ui/ventanas.h"

#include <QWidget>

void RefrescarLista(const QString& ventana, const QString& consulta)
{
    QWidget* w = VentanaAbierta(ventana);
    if (!w) return;
    if (auto* q = w->findChild<Consulta*>(consulta); q && q->activa()) RefrescarQuery(q);
}
