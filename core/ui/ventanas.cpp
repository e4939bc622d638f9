// Child-window registry and wait window; see ventanas.h.
#include "ventanas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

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
        if (abierta(sw)) r << VentanaDeMarco(sw);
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

// The scrolling a window too big for the client area is shown in: its frame's title is the
// window's, and closing the frame is closing the window (its own close question included).
namespace {
class DesplazamientoVentana : public QScrollArea {
public:
    explicit DesplazamientoVentana(QWidget* ventana)
    {
        setObjectName(QStringLiteral("desplazamientoVentana"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWindowTitle(ventana->windowTitle());
        setWindowIcon(ventana->windowIcon());
        connect(ventana, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        connect(ventana, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        QWidget* w = widget();
        e->setAccepted(!w || w->close());
    }
};
} // namespace

static QScrollArea* desplazamientoDe(const QMdiSubWindow* sw)
{
    auto* d = sw ? qobject_cast<QScrollArea*>(sw->widget()) : nullptr;
    return d && d->objectName() == QLatin1String("desplazamientoVentana") ? d : nullptr;
}

QWidget* VentanaDeMarco(const QMdiSubWindow* marco)
{
    if (!marco) return nullptr;
    if (QScrollArea* d = desplazamientoDe(marco)) return d->widget();
    return marco->widget();
}

// The least a window can be: what its layout needs; a window placed by hand, its design size.
static QSize minimoDe(const QWidget* ventana, const QSize& diseno)
{
    QSize m = ventana->layout() ? ventana->minimumSizeHint() : diseno;
    if (!m.isValid()) m = diseno;
    return m.expandedTo(ventana->minimumSize());
}

// Keeps a frame inside the client area from `origen` on: smaller when the window can shrink,
// else scrolling inside it.
static void encajar(QMdiSubWindow* sw, QPoint origen, QSize deseado)
{
    QMdiArea* a = areaMdi();
    QWidget* ventana = VentanaDeMarco(sw);
    if (!a || !ventana) return;
    const QSize area = a->viewport()->size();
    const QSize marco = sw->size() - sw->widget()->size();
    origen.setX(std::clamp(origen.x(), 0, std::max(0, area.width() - 200)));
    origen.setY(std::clamp(origen.y(), 0, std::max(0, area.height() - 150)));
    const QSize cabe = (area - QSize(origen.x(), origen.y()) - marco).expandedTo(QSize(100, 60));
    const QSize minimo = minimoDe(ventana, deseado);
    if (!desplazamientoDe(sw) && (minimo.width() > cabe.width() || minimo.height() > cabe.height())) {
        auto* d = new DesplazamientoVentana(ventana);
        const bool activa = a->activeSubWindow() == sw;
        ventana->setMinimumSize(minimo);
        sw->setWidget(d); // the frame lets go of the window without deleting it
        d->setWidget(ventana);
        ventana->show();
        if (activa) a->setActiveSubWindow(sw);
    }
    QSize tam = deseado.boundedTo(cabe);
    if (QScrollArea* d = desplazamientoDe(sw)) {
        // Room for the scroll bars the content needs at that size.
        const int barra = d->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (minimo.width() > tam.width()) tam.setHeight(std::min(cabe.height(), tam.height() + barra));
        if (minimo.height() > tam.height()) tam.setWidth(std::min(cabe.width(), tam.width() + barra));
    }
    sw->resize(tam + marco);
    sw->move(origen);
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
    // Opened while the windows are maximized, it is maximized as they are.
    const QMdiSubWindow* activa = areaMdi()->activeSubWindow();
    const bool maximizada = activa && activa->isMaximized();
    sw = areaMdi()->addSubWindow(ventana);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    sw->setProperty("tamanoDiseno", diseno);
    if (maximizada) {
        sw->showMaximized();
    } else {
        sw->show();
        // The window keeps its own (design) size as far as the area holds it.
        encajar(sw, QPoint(0, 0), diseno);
    }
    areaMdi()->setActiveSubWindow(sw);
    sw->raise();
    return sw;
}

void OrganizarVentanasHijas()
{
    QMdiArea* a = areaMdi();
    if (!a) return;
    int i = 0;
    for (QMdiSubWindow* sw : a->subWindowList(QMdiArea::StackingOrder)) {
        if (!abierta(sw) || sw->isMinimized()) continue;
        if (sw->isMaximized()) sw->showNormal();
        const int paso = sw->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sw);
        // Each one a title bar lower and to the right; back to the corner before leaving the area.
        int n = i++;
        if (n * paso > a->viewport()->height() / 2) n = 0, i = 1;
        QSize deseado = sw->property("tamanoDiseno").toSize();
        if (!deseado.isValid()) deseado = VentanaDeMarco(sw)->size();
        encajar(sw, QPoint(n * paso, n * paso), deseado);
    }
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
