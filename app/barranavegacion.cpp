// Navigation pane; see barranavegacion.h.
#include "barranavegacion.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

// The stretch added first stays the last item of m_columna, and groups are inserted before it,
// which keeps them at the top. The content follows the pane's width and scrolls only vertically.
TBarraNavegacion::TBarraNavegacion(QWidget* parent)
    : QScrollArea(parent), m_contenido(new QWidget), m_columna(new QVBoxLayout(m_contenido))
{
    setObjectName(QStringLiteral("barra"));
    m_contenido->setObjectName(QStringLiteral("barraContenido"));
    m_columna->setContentsMargins(4, 4, 4, 4);
    m_columna->setSpacing(2);
    m_columna->addStretch(1);
    setWidget(m_contenido);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// This is a linear search by exact title. The pointer returned points into m_grupos and holds only
// until that list changes.
TBarraNavegacion::Grupo* TBarraNavegacion::grupo(const QString& titulo)
{
    for (Grupo& g : m_grupos)
        if (g.titulo == titulo) return &g;
    return nullptr;
}

const TBarraNavegacion::Grupo* TBarraNavegacion::grupo(const QString& titulo) const
{
    // The const overload reuses the non-const search, which modifies nothing.
    return const_cast<TBarraNavegacion*>(this)->grupo(titulo);
}

void TBarraNavegacion::agregarGrupo(const QString& titulo)
{
    // A title already present is ignored, so agregarElemento can call this for every item it adds.
    if (grupo(titulo)) return;
    Grupo g;
    g.titulo = titulo;
    g.cabecera = new QToolButton(m_contenido);
    g.cabecera->setObjectName(QStringLiteral("cabeceraGrupo"));
    g.cabecera->setText(titulo);
    g.cabecera->setCheckable(true);
    g.cabecera->setChecked(false);
    g.cabecera->setArrowType(Qt::RightArrow);
    g.cabecera->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.cabecera->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.cuerpo = new QWidget(m_contenido);
    g.cuerpo->setObjectName(QStringLiteral("cuerpoGrupo"));
    g.lista = new QVBoxLayout(g.cuerpo);
    g.lista->setContentsMargins(0, 2, 0, 6);
    g.lista->setSpacing(0);
    g.cuerpo->setVisible(false);
    // Before the stretch that keeps the groups at the top.
    const int pos = m_columna->count() - 1;
    m_columna->insertWidget(pos, g.cabecera);
    m_columna->insertWidget(pos + 1, g.cuerpo);
    QToolButton* cabecera = g.cabecera;
    m_grupos.append(g);
    // The slot captures the title, not a Grupo pointer, so it keeps working after m_grupos grows
    // and moves its elements.
    connect(cabecera, &QToolButton::toggled, this, [this, titulo](bool abierto) { setGrupoAbierto(titulo, abierto); });
}

QToolButton* TBarraNavegacion::agregarElemento(const QString& titulo, QAction* accion)
{
    agregarGrupo(titulo);
    // Never null here, because the group exists once agregarGrupo has run.
    Grupo* g = grupo(titulo);
    auto* b = new QToolButton(g->cuerpo);
    b->setDefaultAction(accion);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g->lista->addWidget(b);
    g->acciones.append(accion);
    return b;
}

QStringList TBarraNavegacion::grupos() const
{
    QStringList r;
    for (const Grupo& g : m_grupos) r << g.titulo;
    return r;
}

QList<QAction*> TBarraNavegacion::elementos(const QString& titulo) const
{
    const Grupo* g = grupo(titulo);
    return g ? g->acciones : QList<QAction*>();
}

QToolButton* TBarraNavegacion::cabecera(const QString& titulo) const
{
    const Grupo* g = grupo(titulo);
    return g ? g->cabecera : nullptr;
}

void TBarraNavegacion::setGrupoVisible(const QString& titulo, bool visible)
{
    Grupo* g = grupo(titulo);
    if (!g) return;
    g->cabecera->setVisible(visible);
    // The body shows only when the group is visible and its header is checked, so showing a closed
    // group shows just its header.
    g->cuerpo->setVisible(visible && g->cabecera->isChecked());
}

bool TBarraNavegacion::grupoVisible(const QString& titulo) const
{
    const Grupo* g = grupo(titulo);
    // isHidden is used rather than isVisible so the answer does not depend on whether the pane
    // itself is on screen.
    return g && !g->cabecera->isHidden();
}

void TBarraNavegacion::setGrupoAbierto(const QString& titulo, bool abierto)
{
    Grupo* g = grupo(titulo);
    if (!g) return;
    // When the header's state differs, checking it emits toggled, which calls this again with the
    // states equal; that second call updates the arrow and the body.
    if (g->cabecera->isChecked() != abierto) {
        g->cabecera->setChecked(abierto); // comes back here through toggled
        return;
    }
    g->cabecera->setArrowType(abierto ? Qt::DownArrow : Qt::RightArrow);
    // A hidden group's body stays hidden even when the group is opened.
    g->cuerpo->setVisible(abierto && !g->cabecera->isHidden());
}

bool TBarraNavegacion::grupoAbierto(const QString& titulo) const
{
    const Grupo* g = grupo(titulo);
    return g && g->cabecera->isChecked();
}
