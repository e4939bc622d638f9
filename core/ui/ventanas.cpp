// Child-window registry and wait window; see ventanas.h.
#include "ventanas.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

static QPointer<QMdiArea>& area()
{
    static QPointer<QMdiArea> a;
    return a;
}

void setAreaMdi(QMdiArea* a) { area() = a; }
QMdiArea* areaMdi() { return area().data(); }

// A frame that has been closed stays in the area's list until it is deleted: skip it.
static bool abierta(const QMdiSubWindow* sw)
{
    return sw && sw->widget() && !sw->isHidden();
}

QList<QWidget*> VentanasHijas()
{
    QList<QWidget*> r;
    if (!areaMdi()) return r;
    for (QMdiSubWindow* sw : areaMdi()->subWindowList(QMdiArea::CreationOrder))
        if (abierta(sw)) r << sw->widget();
    return r;
}

QWidget* VentanaAbierta(const QString& nombre)
{
    for (QWidget* w : VentanasHijas())
        if (w->objectName() == nombre) return w;
    return nullptr;
}

bool FormularioAbierto(const QString& nombre) { return VentanaAbierta(nombre) != nullptr; }

static QMdiSubWindow* marcoDe(QWidget* ventana)
{
    for (QWidget* p = ventana ? ventana->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sw = qobject_cast<QMdiSubWindow*>(p)) return sw;
    return nullptr;
}

QMdiSubWindow* MostrarHija(QWidget* ventana)
{
    if (!ventana || !areaMdi()) return nullptr;
    QMdiSubWindow* sw = marcoDe(ventana);
    if (sw && sw->mdiArea() == areaMdi() && abierta(sw)) {
        if (sw->isMinimized()) sw->showNormal();
        areaMdi()->setActiveSubWindow(sw);
        sw->raise();
        return sw;
    }
    const QSize diseno = ventana->size();
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    sw = areaMdi()->addSubWindow(ventana);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    sw->show();
    // The window keeps its own (design) size; the frame grows around it.
    const QSize marco = sw->size() - sw->widget()->size();
    sw->resize(diseno + marco);
    sw->move(0, 0);
    areaMdi()->setActiveSubWindow(sw);
    sw->raise();
    return sw;
}

bool CerrarVentanasHijas()
{
    if (!areaMdi()) return true;
    bool todas = true;
    for (QMdiSubWindow* sw : areaMdi()->subWindowList(QMdiArea::CreationOrder)) {
        if (!abierta(sw)) continue;
        if (!sw->close()) todas = false;
    }
    return todas;
}

// ---------------------------------------------------------------- TfrmProceso

TfrmProceso::TfrmProceso(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_etiqueta(new QLabel(this))
{
    setObjectName(QStringLiteral("frmProceso"));
    m_etiqueta->setObjectName(QStringLiteral("lblProceso"));
    m_etiqueta->setAlignment(Qt::AlignCenter);
    m_etiqueta->setText(QStringLiteral("Espere un momento"));
    QFont f = m_etiqueta->font();
    f.setBold(true);
    m_etiqueta->setFont(f);
    // Without a title bar: a raised box around the text.
    auto* caja = new QFrame(this);
    caja->setFrameStyle(QFrame::Panel | QFrame::Raised);
    caja->setLineWidth(2);
    auto* dentro = new QVBoxLayout(caja);
    dentro->addWidget(m_etiqueta);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(caja);
    setFixedSize(300, 80);
}

TfrmProceso::~TfrmProceso() = default;

void TfrmProceso::setTexto(const QString& texto) { m_etiqueta->setText(texto); }
QString TfrmProceso::texto() const { return m_etiqueta->text(); }

void TfrmProceso::mostrar()
{
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
