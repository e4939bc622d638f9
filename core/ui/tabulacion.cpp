// Tab order of the windows; see tabulacion.h.
#include "tabulacion.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

bool tomaTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

void visitar(QWidget* w, QList<QWidget*>& r);

// What a layout holds, in the order it shows it.
void ordenDeCapa(QLayout* capa, QList<QWidget*>& r)
{
    struct Pieza {
        int fila, columna, indice;
        QLayoutItem* item;
    };
    QList<Pieza> piezas;
    for (int i = 0; i < capa->count(); ++i) {
        QLayoutItem* item = capa->itemAt(i);
        if (!item) continue;
        int fila = 0, columna = i;
        if (auto* g = qobject_cast<QGridLayout*>(capa)) {
            int filas = 0, columnas = 0;
            g->getItemPosition(i, &fila, &columna, &filas, &columnas);
        } else if (auto* f = qobject_cast<QFormLayout*>(capa)) {
            QFormLayout::ItemRole papel;
            f->getItemPosition(i, &fila, &papel);
            columna = papel == QFormLayout::FieldRole ? 1 : papel == QFormLayout::SpanningRole ? 2 : 0;
        } else if (auto* b = qobject_cast<QBoxLayout*>(capa)) {
            if (b->direction() == QBoxLayout::RightToLeft || b->direction() == QBoxLayout::BottomToTop) columna = -i;
        }
        piezas.append({fila, columna, i, item});
    }
    std::stable_sort(piezas.begin(), piezas.end(), [](const Pieza& a, const Pieza& b) {
        return a.fila != b.fila ? a.fila < b.fila : a.columna < b.columna;
    });
    for (const Pieza& p : std::as_const(piezas)) {
        if (QWidget* w = p.item->widget()) r.append(w);
        else if (QLayout* l = p.item->layout()) ordenDeCapa(l, r);
    }
}

// Widgets placed by hand, as they are read: by lines (a widget whose top lies in the upper half
// of the line's first widget is on that line), each line left to right.
void ordenDeGeometria(QList<QWidget*>& ws)
{
    std::stable_sort(ws.begin(), ws.end(), [](QWidget* a, QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QList<QWidget*> r;
    int i = 0;
    while (i < ws.size()) {
        const QWidget* primero = ws.at(i);
        const int limite = primero->y() + std::max(1, primero->height() / 2);
        int j = i + 1;
        while (j < ws.size() && ws.at(j)->y() < limite) ++j;
        QList<QWidget*> linea = ws.mid(i, j - i);
        std::stable_sort(linea.begin(), linea.end(), [](QWidget* a, QWidget* b) {
            return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
        });
        r += linea;
        i = j;
    }
    ws = r;
}

// The children of a block in the order they are read.
QList<QWidget*> hijosEnOrden(QWidget* contenedor)
{
    QList<QWidget*> hijos;
    for (QWidget* w : contenedor->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) hijos.append(w);
    QList<QWidget*> r;
    if (QLayout* capa = contenedor->layout()) {
        QList<QWidget*> enCapa;
        ordenDeCapa(capa, enCapa);
        for (QWidget* w : std::as_const(enCapa))
            if (hijos.contains(w) && !r.contains(w)) r.append(w);
    }
    // What no layout places: by its position.
    QList<QWidget*> sueltos;
    for (QWidget* w : std::as_const(hijos))
        if (!r.contains(w)) sueltos.append(w);
    ordenDeGeometria(sueltos);
    return r + sueltos;
}

void recorrer(QWidget* contenedor, QList<QWidget*>& r)
{
    for (QWidget* w : hijosEnOrden(contenedor)) visitar(w, r);
}

void visitar(QWidget* w, QList<QWidget*>& r)
{
    if (w->isWindow() || qobject_cast<QMdiArea*>(w)) return; // the work area's windows are their own
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
        if (tomaTab(t->tabBar())) r.append(t->tabBar());
        for (int i = 0; i < t->count(); ++i) recorrer(t->widget(i), r);
        return;
    }
    if (auto* s = qobject_cast<QStackedWidget*>(w)) {
        for (int i = 0; i < s->count(); ++i) recorrer(s->widget(i), r);
        return;
    }
    if (auto* a = qobject_cast<QScrollArea*>(w)) {
        if (a->widget()) recorrer(a->widget(), r);
        return;
    }
    if (QWidget* proxy = w->focusProxy()) {
        // A compound field (a box with its button...): the part that takes the focus.
        if (w->isAncestorOf(proxy)) {
            if (tomaTab(proxy)) r.append(proxy);
            return;
        }
    }
    if (tomaTab(w)) {
        r.append(w);
        // A check box's group holds fields of its own; any other field's children are its parts.
        if (qobject_cast<QGroupBox*>(w)) recorrer(w, r);
        return;
    }
    if (qobject_cast<QAbstractScrollArea*>(w)) return; // a list or text that takes no focus
    recorrer(w, r);
}

class OrdenAlMostrar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget())) return false;
        if (qobject_cast<QMdiSubWindow*>(w) || w->property("tabulacionOrdenada").toBool()) return false;
        w->setProperty("tabulacionOrdenada", true);
        OrdenarTabulacion(w);
        // The tabs show their whole captions: scroll buttons when they do not fit, unless the
        // window keeps every tab in sight (property "pestanasALaVista": its width follows them).
        for (QTabWidget* t : w->findChildren<QTabWidget*>()) {
            t->setElideMode(Qt::ElideNone);
            if (!t->property("pestanasALaVista").toBool()) t->setUsesScrollButtons(true);
        }
        return false;
    }
};

} // namespace

QList<QWidget*> OrdenVisual(QWidget* ventana)
{
    QList<QWidget*> r;
    if (ventana) recorrer(ventana, r);
    return r;
}

void OrdenarTabulacion(QWidget* ventana)
{
    const QList<QWidget*> orden = OrdenVisual(ventana);
    for (int i = 1; i < orden.size(); ++i) QWidget::setTabOrder(orden.at(i - 1), orden.at(i));
}

void InstalarOrdenTabulacion()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(QStringLiteral("ordenTabulacion"), Qt::FindDirectChildrenOnly)) return;
    auto* filtro = new OrdenAlMostrar(app);
    filtro->setObjectName(QStringLiteral("ordenTabulacion"));
    app->installEventFilter(filtro);
}
