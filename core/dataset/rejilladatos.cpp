// The data grid: see rejilladatos.h.
#include "rejilladatos.h"

#include "colores.h"
#include "editores.h"
#include "core/ui/mensajes.h"

#include <QApplication>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTimer>

// The footer row under the cells: one box per column, aligned with the header.
class PieRejilla : public QWidget {
public:
    explicit PieRejilla(RejillaDatos* r) : QWidget(r), m_r(r) {}
    int altura() const { return fontMetrics().height() + 8; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QHeaderView* h = m_r->horizontalHeader();
        for (int c = 0; c < m_r->m_textosPie.size(); ++c) {
            if (h->isSectionHidden(c) || m_r->m_textosPie.at(c).isEmpty()) continue;
            const QRect celda(h->sectionViewportPosition(c), 2, h->sectionSize(c), height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(celda.adjusted(1, 0, -2, -1));
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(celda.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, m_r->m_textosPie.at(c));
        }
    }

private:
    RejillaDatos* m_r;
};

// The grid's frame holds the footer's strip: for a grid the style gives the frame a bottom edge
// as tall as the footer more. The scroll area sets its frame to the whole widget at every
// layout and lays the header, rows and scroll bars out in what the frame leaves inside, so each
// layout leaves the strip free by itself, and nothing has to set the margins back afterwards
// (which would start another layout, and from an event handler, another event).
class EstiloRejilla : public QProxyStyle {
public:
    explicit EstiloRejilla(QStyle* base) : QProxyStyle(base) {}

    QRect subElementRect(SubElement elemento, const QStyleOption* opcion, const QWidget* w) const override
    {
        QRect r = QProxyStyle::subElementRect(elemento, opcion, w);
        if (elemento == SE_ShapedFrameContents || elemento == SE_FrameContents)
            if (const auto* g = qobject_cast<const RejillaDatos*>(w)) r.setBottom(r.bottom() - g->m_altoPie);
        return r;
    }

    int styleHint(StyleHint h, const QStyleOption* opcion, const QWidget* w, QStyleHintReturn* datos) const override
    {
        // The frame goes round the whole grid (scroll bars and footer inside), on every style.
        if (h == SH_ScrollView_FrameOnlyAroundContents && qobject_cast<const RejillaDatos*>(w)) return 0;
        return QProxyStyle::styleHint(h, opcion, w, datos);
    }
};

namespace {

// One for every grid, over the application's style; it lives as long as the program.
QStyle* estiloRejilla()
{
    static QPointer<QStyle> estilo;
    static QString base;
    const QString nombre = QApplication::style()->name();
    if (!estilo || base != nombre) {
        QStyle* s = QStyleFactory::create(nombre);
        estilo = new EstiloRejilla(s ? s : QStyleFactory::create(QStringLiteral("Fusion")));
        base = nombre;
    }
    return estilo;
}

} // namespace

// Paints the selected row in the row's own selection colours (or the program's), keeps the
// first line of a row for the cells when there is a preview line, and edits cells with the
// program's editors.
class DelegadoRejilla : public QStyledItemDelegate {
public:
    explicit DelegadoRejilla(RejillaDatos* r) : QStyledItemDelegate(r), m_r(r) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override
    {
        QStyleOptionViewItem o = opcion;
        const QVariant fondo = indice.data(ModeloConsulta::RolFondoSeleccion);
        const QVariant texto = indice.data(ModeloConsulta::RolTextoSeleccion);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            o.palette.setColor(g, QPalette::Highlight, fondo.isValid() ? fondo.value<QColor>() : colorFondoSeleccion());
            o.palette.setColor(g, QPalette::HighlightedText, texto.isValid() ? texto.value<QColor>() : colorTextoSeleccion());
        }
        if (!m_r->m_vistaPrevia) {
            QStyledItemDelegate::paint(p, o, indice);
            return;
        }
        // Background of the whole cell, contents on its first line.
        QStyleOptionViewItem fondoCelda = o;
        initStyleOption(&fondoCelda, indice);
        const QWidget* w = o.widget;
        QStyle* estilo = w ? w->style() : QApplication::style();
        estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &fondoCelda, p, w);
        o.rect.setHeight(o.rect.height() / 2);
        QStyledItemDelegate::paint(p, o, indice);
    }

    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override
    {
        const ModeloConsulta* m = m_r->modelo();
        if (!m || !m->consulta()) return QStyledItemDelegate::createEditor(padre, opcion, indice);
        const ColumnaRejilla& c = m->columnas().at(indice.column());
        const int campo = m->consulta()->indiceCampo(c.campo);
        const DefCampo* d = campo >= 0 ? &m->consulta()->defCampo(campo) : nullptr;
        FormatoColumna f = c.formato;
        if (f == FormatoColumna::Auto && d) {
            if (d->tipo == fb::Tipo::Flotante) f = FormatoColumna::Importe;
            else if (d->tipo == fb::Tipo::Fecha) f = FormatoColumna::Fecha;
            else if (d->tipo == fb::Tipo::Entero || d->tipo == fb::Tipo::Entero64) f = FormatoColumna::Entero;
        }
        switch (f) {
        case FormatoColumna::Importe:
            return new EditorImporte(padre);
        case FormatoColumna::Fecha:
            return new EditorFecha(padre);
        case FormatoColumna::Entero: {
            auto* e = new QLineEdit(padre);
            e->setValidator(new QIntValidator(e));
            e->setAlignment(Qt::AlignRight);
            return e;
        }
        default: {
            auto* e = new QLineEdit(padre);
            if (d && d->tipo == fb::Tipo::Texto && d->longitud > 0) e->setMaxLength(d->longitud);
            if (c.mayusculas)
                QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                    const QString m = t.toUpper();
                    if (m == t) return;
                    const int pos = e->cursorPosition();
                    e->setText(m);
                    e->setCursorPosition(pos);
                });
            return e;
        }
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& indice) const override
    {
        const QVariant v = indice.data(Qt::EditRole);
        if (auto* e = qobject_cast<EditorImporte*>(editor)) {
            if (v.isNull()) e->setVacio();
            else e->setImporte(v.value<Currency>());
        } else if (auto* e = qobject_cast<EditorFecha*>(editor)) {
            e->setFecha(v.toDate());
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(v.toString());
        } else {
            QStyledItemDelegate::setEditorData(editor, indice);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override
    {
        if (auto* e = qobject_cast<EditorImporte*>(editor)) {
            // A refused amount is never written as the last one the box held.
            if (!e->valido()) return;
            modelo->setData(indice, e->vacio() ? QVariant() : QVariant::fromValue(e->importe()));
        } else if (auto* e = qobject_cast<EditorFecha*>(editor)) {
            if (e->vacia()) modelo->setData(indice, QVariant());
            else if (e->fecha().isValid()) modelo->setData(indice, e->fecha());
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            modelo->setData(indice, e->text());
        } else {
            QStyledItemDelegate::setModelData(editor, modelo, indice);
        }
    }

private:
    RejillaDatos* m_r;
};

RejillaDatos::RejillaDatos(QWidget* padre) : QTableView(padre)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setItemDelegate(new DelegadoRejilla(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, colorFondoSeleccion());
        p.setColor(g, QPalette::HighlightedText, colorTextoSeleccion());
    }
    setPalette(p);
    setStyle(estiloRejilla());
    m_pie = new PieRejilla(this);
    m_pie->setObjectName(QStringLiteral("pieRejilla"));
    m_pie->hide();
    m_temporizadorPie = new QTimer(this);
    m_temporizadorPie->setSingleShot(true);
    m_temporizadorPie->setInterval(0);
    connect(m_temporizadorPie, &QTimer::timeout, this, &RejillaDatos::actualizarPie);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_pie, [this] { m_pie->update(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_pie, [this] { m_pie->update(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_pie, [this] { m_pie->update(); });
}

Consulta* RejillaDatos::consulta() const { return m_modelo ? m_modelo->consulta() : nullptr; }

void RejillaDatos::setConsulta(Consulta* consulta)
{
    for (const auto& c : std::as_const(m_conexiones)) disconnect(c);
    m_conexiones.clear();
    ModeloConsulta* anterior = m_modelo;
    m_modelo = consulta ? new ModeloConsulta(consulta, this) : nullptr;
    setModel(m_modelo);
    delete anterior;
    if (!m_modelo) return;
    m_modelo->setEditable(m_editable);
    if (!m_columnas.isEmpty()) m_modelo->setColumnas(m_columnas);
    m_conexiones.append(connect(consulta, &Consulta::desplazada, this, [this] { seguirConsulta(); }));
    // While rows come and go the view moves its current row by itself: that is not the user
    // choosing a row, and the data set says afterwards where it stands.
    auto quieto = [this] { m_sincronizando = true; };
    auto seguir = [this] {
        m_sincronizando = false;
        seguirConsulta();
    };
    // Rows read before the first one held go above what the grid shows: the rows in sight stay
    // where they are on the screen.
    m_conexiones.append(connect(consulta, &Consulta::filasAInsertar, this, [this, consulta](int primera, int ultima) {
        m_filasDelante = primera == 0 && consulta->leyendo() && m_modelo && m_modelo->rowCount() > 0 ? ultima + 1 : 0;
        m_valorAntesDeDelante = verticalScrollBar()->value();
    }));
    m_conexiones.append(connect(consulta, &Consulta::filasInsertadas, this, [this] {
        if (m_filasDelante <= 0) return;
        const int n = std::exchange(m_filasDelante, 0);
        updateGeometries();
        const int paso = verticalScrollMode() == QAbstractItemView::ScrollPerItem
                             ? n
                             : verticalHeader()->sectionViewportPosition(n) - verticalHeader()->sectionViewportPosition(0);
        verticalScrollBar()->setValue(m_valorAntesDeDelante + paso);
    }));
    m_conexiones.append(connect(consulta, &Consulta::filasAInsertar, this, quieto));
    m_conexiones.append(connect(consulta, &Consulta::filasAEliminar, this, quieto));
    m_conexiones.append(connect(consulta, &Consulta::antesDeReiniciar, this, quieto));
    m_conexiones.append(connect(consulta, &Consulta::filasInsertadas, this, seguir));
    m_conexiones.append(connect(consulta, &Consulta::filasEliminadas, this, seguir));
    m_conexiones.append(connect(consulta, &Consulta::reiniciada, this, seguir));
    m_conexiones.append(connect(m_modelo, &QAbstractItemModel::modelReset, this, [this] {
        aplicarAnchos();
        seguirConsulta();
    }));
    m_conexiones.append(connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RejillaDatos::leerAntesSiCerca));
    m_conexiones.append(connect(m_modelo, &ModeloConsulta::resumenesCambiados, m_temporizadorPie, qOverload<>(&QTimer::start)));
    m_conexiones.append(connect(m_modelo, &ModeloConsulta::error, this, [](const QString& m) { MostrarMensaje(m, mtError, mbOk); }));
    aplicarAnchos();
    colocarPie();
    actualizarPie();
    seguirConsulta();
}

void RejillaDatos::setColumnas(const QList<ColumnaRejilla>& columnas)
{
    m_columnas = columnas;
    if (m_modelo) m_modelo->setColumnas(columnas);
    aplicarAnchos();
    colocarPie();
    actualizarPie();
}

void RejillaDatos::setEditable(bool editable)
{
    m_editable = editable;
    if (m_modelo) m_modelo->setEditable(editable);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                   | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
}

void RejillaDatos::confirmarEdicion()
{
    if (state() != QAbstractItemView::EditingState) return;
    // The open cell editor is the viewport's visible child.
    for (QWidget* w : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible()) continue;
        if (auto* f = qobject_cast<EditorFecha*>(w); f && !f->comprobar()) throw Abortar{};
        if (auto* i = qobject_cast<EditorImporte*>(w); i && !i->comprobar()) throw Abortar{};
        commitData(w);
        closeEditor(w, QAbstractItemDelegate::NoHint);
        break;
    }
}

void RejillaDatos::setColorFila(FuncionColorFila funcion)
{
    if (m_modelo) m_modelo->setColorFila(std::move(funcion));
}

void RejillaDatos::setPistaDobleClic(const QString& pista)
{
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setToolTip(pista);
    setToolTip(pista);
}

void RejillaDatos::setVistaPrevia(std::function<QString(const RegistroConsulta&)> texto)
{
    m_vistaPrevia = std::move(texto);
    const int linea = fontMetrics().height() + 6;
    verticalHeader()->setDefaultSectionSize(m_vistaPrevia ? 2 * linea : linea);
    viewport()->update();
}

void RejillaDatos::setColorLineas(const QColor& color)
{
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(color.name()));
}

void RejillaDatos::aplicarAnchos()
{
    if (!m_modelo) return;
    const auto& cols = m_modelo->columnas();
    Consulta* q = m_modelo->consulta();
    for (int i = 0; i < cols.size(); ++i) {
        if (cols.at(i).ancho <= 0) continue;
        // Never narrower than its caption, nor, for a short text (a number, a code, a
        // reference), than its longest value.
        int ancho = std::max(cols.at(i).ancho, horizontalHeader()->sectionSizeHint(i));
        const int campo = q ? q->indiceCampo(cols.at(i).campo) : -1;
        if (campo >= 0) {
            const DefCampo& d = q->defCampo(campo);
            if (d.tipo == fb::Tipo::Texto && d.longitud > 0 && d.longitud <= 15)
                ancho = std::max(ancho, fontMetrics().horizontalAdvance(QString(d.longitud, QLatin1Char('M'))) + 12);
        }
        horizontalHeader()->resizeSection(i, ancho);
    }
}

bool RejillaDatos::tienePie() const
{
    if (!m_modelo) return false;
    for (const ColumnaRejilla& c : m_modelo->columnas())
        if (c.pie != PieColumna::Ninguno) return true;
    return false;
}

void RejillaDatos::colocarPie()
{
    const bool con = tienePie();
    const int alto = con ? m_pie->altura() : 0;
    m_pie->setVisible(con);
    if (alto != m_altoPie) {
        m_altoPie = alto;
        // The frame asks the style for its edges again (see EstiloRejilla): the contents
        // rectangle, and with it the header, rows and scroll bars, end above the new strip.
        setFrameStyle(frameStyle());
    }
    situarPie();
}

void RejillaDatos::situarPie()
{
    if (m_altoPie == 0) return;
    // Under the rows, inside the frame, aligned with the columns: it starts where the rows
    // start and is as wide as they are.
    const QRect v = viewport()->geometry();
    m_pie->setGeometry(v.left(), contentsRect().bottom() + 1, v.width(), m_altoPie);
}

void RejillaDatos::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_pie) situarPie();
}

void RejillaDatos::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    if (m_pie) situarPie();
}

void RejillaDatos::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    // Another font changes the footer's height.
    if (m_pie && e->type() == QEvent::FontChange && tienePie() && m_pie->altura() != m_altoPie) colocarPie();
}

void RejillaDatos::actualizarPie()
{
    m_textosPie.clear();
    if (m_modelo)
        for (int c = 0; c < m_modelo->columnCount(); ++c) m_textosPie.append(m_modelo->textoResumen(c));
    if (tienePie() != m_pie->isVisible()) colocarPie();
    m_pie->update();
}

QString RejillaDatos::textoPie(int columna) const { return m_textosPie.value(columna); }

void RejillaDatos::seguirConsulta()
{
    Consulta* q = consulta();
    if (!q || m_sincronizando || !m_modelo || m_modelo->rango() != ModeloConsulta::Rango::Vista) return;
    const int fila = q->filaActual();
    if (fila == currentIndex().row() && (fila < 0 || selectionModel()->isRowSelected(fila, QModelIndex()))) return;
    m_sincronizando = true;
    if (fila < 0 || fila >= m_modelo->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const int col = std::max(0, currentIndex().column());
        const QModelIndex i = m_modelo->index(fila, col);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    }
    m_sincronizando = false;
    leerAntesSiCerca();
}

void RejillaDatos::leerAntesSiCerca()
{
    // A list held around one of its rows: the rows before it are read as the user comes near
    // the first one held (scrolling, or moving the current row up), a block at a time, once the
    // step that brought it there is over.
    Consulta* q = consulta();
    if (m_lecturaAntesProgramada || !q || !q->hayFilasAntes() || !m_modelo || m_modelo->rango() != ModeloConsulta::Rango::Vista
        || !isVisible() || viewport()->height() <= 0)
        return;
    constexpr int Margen = 10;
    const int primeraVisible = rowAt(0);
    const bool cerca = (primeraVisible >= 0 && primeraVisible < Margen) || (currentIndex().isValid() && currentIndex().row() < Margen)
                       || verticalScrollBar()->value() == verticalScrollBar()->minimum();
    if (!cerca) return;
    m_lecturaAntesProgramada = true;
    QTimer::singleShot(0, this, [this] {
        m_lecturaAntesProgramada = false;
        Consulta* c = consulta();
        if (!c || !c->hayFilasAntes() || c->leyendo()) return;
        try {
            c->leerAntes(100);
        } catch (const fb::ErrorBD& e) {
            MostrarMensaje(e.mensaje(), mtError, mbOk);
        }
    });
}

void RejillaDatos::currentChanged(const QModelIndex& actual, const QModelIndex& anterior)
{
    QTableView::currentChanged(actual, anterior);
    Consulta* q = consulta();
    if (m_sincronizando || !q || !actual.isValid() || !q->activa() || actual.row() == q->filaActual()) return;
    if (m_modelo->rango() != ModeloConsulta::Rango::Vista) return;
    QString error;
    try {
        q->irAFila(actual.row()); // leaving a row being edited posts it
    } catch (const fb::ErrorBD& e) {
        error = e.mensaje();
    } catch (const ErrorConsulta& e) {
        error = e.mensaje();
    } catch (const Abortar&) {
    }
    if (q->filaActual() != actual.row()) {
        // The row could not be left: the selection goes back to it.
        QTimer::singleShot(0, this, [this] { seguirConsulta(); });
        if (!error.isEmpty()) MostrarMensaje(error, mtError, mbOk);
    }
}

void RejillaDatos::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    QTableView::mouseDoubleClickEvent(e);
    if (i.isValid() && m_modelo) emit dobleClic(m_modelo->filaConsulta(i.row()));
}

void RejillaDatos::keyPressEvent(QKeyEvent* e)
{
    Consulta* q = consulta();
    if (e->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && q && q->editando()) {
        try {
            q->cancelar();
        } catch (const Abortar&) {
        }
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void RejillaDatos::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    Consulta* q = consulta();
    if (!m_vistaPrevia || !m_modelo || !q) return;
    QPainter p(viewport());
    const int primera = rowAt(0);
    int ultima = rowAt(viewport()->height() - 1);
    if (primera < 0) return;
    if (ultima < 0) ultima = m_modelo->rowCount() - 1;
    for (int r = primera; r <= ultima; ++r) {
        const int y = rowViewportPosition(r);
        const int h = rowHeight(r);
        const QRect linea(8, y + h / 2, viewport()->width() - 12, h / 2);
        const bool seleccionada = selectionModel() && selectionModel()->isRowSelected(r, QModelIndex());
        QString texto;
        try {
            texto = m_vistaPrevia(q->registro(m_modelo->filaConsulta(r)));
        } catch (const ErrorConsulta&) {
        }
        p.setPen(seleccionada ? colorTextoSeleccion() : QColor(0, 0, 160));
        p.drawText(linea, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(texto, Qt::ElideRight, linea.width()));
    }
}
