// Base of the register windows; see mantenimiento.h.
#include "mantenimiento.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One toolbar button: its component name, its caption and the standard style icon it shows.
struct DefBoton {
    const char* nombre;
    const char* titulo;
    QStyle::StandardPixmap icono;
};

// The toolbar order; btnAdicional has no caption until conectarBoton gives it one.
const DefBoton Botones[] = {
    {"btnNuevo", "Nuevo", QStyle::SP_FileIcon},
    {"btnModificar", "Modificar", QStyle::SP_FileDialogContentsView},
    {"btnBorrar", "Borrar", QStyle::SP_TrashIcon},
    {"banterior", "Anterior", QStyle::SP_ArrowLeft},
    {"bsiguiente", "Siguiente", QStyle::SP_ArrowRight},
    {"btnBuscar", "Buscar", QStyle::SP_FileDialogDetailedView},
    {"btnAdicional", "", QStyle::SP_FileDialogListView},
    {"btnImprimir", "Imprimir", QStyle::SP_DialogSaveButton},
    {"btnSalir", "Cerrar", QStyle::SP_DialogCloseButton},
};

// Buttons whose action is the derived window's: off until it gives one.
bool esDelDerivado(const QString& nombre)
{
    return nombre == QLatin1String("btnNuevo") || nombre == QLatin1String("btnModificar")
           || nombre == QLatin1String("btnImprimir") || nombre == QLatin1String("btnAdicional");
}

// Asked by btnBorrarClick before a row is deleted in the cache.
const QString PreguntaBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual?");

} // namespace

TwndMANTENIMIENTOSQL_NUEVO::TwndMANTENIMIENTOSQL_NUEVO(QWidget* parent) : TFormIdioma(parent)
{
    setObjectName(QStringLiteral("wndMANTENIMIENTOSQL_NUEVO"));
    // Cached updates: a delete or edit stays in qryDatos until aplicarActualizaciones writes it,
    // which localiza and FormClose do for pending changes.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setEnCache(true);

    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("tbBotones"));
    m_barra->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_barra->setIconSize(QSize(32, 32));
    for (const DefBoton& b : Botones) {
        const QString nombre = QLatin1String(b.nombre);
        auto* a = new QAction(style()->standardIcon(b.icono), QString::fromUtf8(b.titulo), this);
        a->setObjectName(nombre);
        m_barra->addAction(a);
        // The tool button gets the same name as its action, so a lookup by component name finds
        // the widget as well as the action.
        if (QWidget* w = m_barra->widgetForAction(a)) w->setObjectName(nombre);
        // Nuevo, Modificar, Imprimir and the spare button start disabled, and the spare one
        // hidden, until conectarBoton enables and shows them.
        a->setEnabled(!esDelDerivado(nombre));
        if (nombre == QLatin1String("btnAdicional")) a->setVisible(false);
    }
    capa->addWidget(m_barra);

    // Visible with the window; btnBuscarClick hides and shows it.
    pmbuscar = new QFrame(this);
    pmbuscar->setObjectName(QStringLiteral("pmbuscar"));
    pmbuscar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* capaBuscar = new QHBoxLayout(pmbuscar);
    lblBuscar = new QLabel(QStringLiteral("Buscar el texto"), pmbuscar);
    lblBuscar->setObjectName(QStringLiteral("lblBuscar"));
    edBuscar = new QLineEdit(pmbuscar);
    edBuscar->setObjectName(QStringLiteral("edBuscar"));
    lblBuscar->setBuddy(edBuscar);
    lblCampo = new QLabel(QStringLiteral("En el campo"), pmbuscar);
    lblCampo->setObjectName(QStringLiteral("lblCampo"));
    cbCampos = new QComboBox(pmbuscar);
    cbCampos->setObjectName(QStringLiteral("cbCampos"));
    cbCampos->setEditable(false);
    cbCampos->setMinimumWidth(180);
    lblCampo->setBuddy(cbCampos);
    capaBuscar->addWidget(lblBuscar);
    capaBuscar->addWidget(edBuscar, 1);
    capaBuscar->addWidget(lblCampo);
    capaBuscar->addWidget(cbCampos);
    capa->addWidget(pmbuscar);

    // Stretch 1: the grid takes the height the toolbar, the search bar and the detail panel leave.
    grTabla = new RejillaDatos(this);
    grTabla->setObjectName(QStringLiteral("grTabla"));
    grTabla->setConsulta(qryDatos);
    capa->addWidget(grTabla, 1);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlDetalle"));
    capa->addWidget(m_panel);

    // The base steps are virtual: each button runs the derived window's step when it has one.
    auto enlazar = [this](const char* nombre, void (TwndMANTENIMIENTOSQL_NUEVO::*paso)()) {
        // Taking the address of a virtual member and calling it through this->*paso reaches the
        // derived window's override, so an override needs no connection of its own; any failure is
        // reported by ejecutarConAviso.
        connect(boton(QLatin1String(nombre)), &QAction::triggered, this, [this, paso] { ejecutarConAviso([&] { (this->*paso)(); }); });
    };
    enlazar("btnBorrar", &TwndMANTENIMIENTOSQL_NUEVO::btnBorrarClick);
    enlazar("banterior", &TwndMANTENIMIENTOSQL_NUEVO::banteriorClick);
    enlazar("bsiguiente", &TwndMANTENIMIENTOSQL_NUEVO::bsiguienteClick);
    enlazar("btnBuscar", &TwndMANTENIMIENTOSQL_NUEVO::btnBuscarClick);
    enlazar("btnSalir", &TwndMANTENIMIENTOSQL_NUEVO::btnSalirClick);

    // Lets eventFilter change or swallow a typed character before the line edit sees it.
    edBuscar->installEventFilter(this);
    // textChanged fires for typing and for clear() alike, so emptying the text from code also
    // re-queries the list.
    connect(edBuscar, &QLineEdit::textChanged, this, [this] { edBuscarChange(); });
    // rellenaCombo blocks the combo's signals while filling it, so this fires only when the user
    // picks another field.
    connect(cbCampos, &QComboBox::currentIndexChanged, this, [this] { ejecutarConAviso([this] { cbCamposChange(); }); });

    // Esc closes the window from wherever the focus is in it (an open drop-down list takes its
    // own Esc first).
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context the shortcut fires whatever child of the window has the focus.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { ejecutarConAviso([this] { FormKeyDown(Qt::Key_Escape); }); });

    resize(900, 600);
}

TwndMANTENIMIENTOSQL_NUEVO::~TwndMANTENIMIENTOSQL_NUEVO()
{
    // The widgets go before the data set: nothing they do on the way may search again.
    disconnect(edBuscar, nullptr, this, nullptr);
    // The filter goes too, so no key reaching edBuscar during teardown calls edBuscarKeyPress.
    edBuscar->removeEventFilter(this);
}

// A linear search of the toolbar actions by object name; nullptr when no button has that name,
// which conectarBoton then ignores.
QAction* TwndMANTENIMIENTOSQL_NUEVO::boton(const QString& nombre) const
{
    for (QAction* a : m_barra->actions())
        if (a->objectName() == nombre) return a;
    return nullptr;
}

void TwndMANTENIMIENTOSQL_NUEVO::conectarBoton(const QString& nombre, std::function<void()> paso, const QString& titulo,
                                               const QString& pista)
{
    QAction* a = boton(nombre);
    if (!a) return;
    // Drops every slot of the button, the base step from enlazar included, so only the new step
    // runs on a click.
    disconnect(a, &QAction::triggered, nullptr, nullptr);
    connect(a, &QAction::triggered, this, [paso = std::move(paso)] { ejecutarConAviso(paso); });
    if (!titulo.isEmpty()) a->setText(titulo);
    if (!pista.isEmpty()) a->setToolTip(pista);
    // Shown and enabled whatever the initial state was, so this is also what brings the spare
    // button to the toolbar.
    a->setVisible(true);
    a->setEnabled(true);
}

void TwndMANTENIMIENTOSQL_NUEVO::mostrar()
{
    if (areaMdi()) MostrarHija(this);
    else show();
}

void TwndMANTENIMIENTOSQL_NUEVO::crear()
{
    // The flag makes FormCreate run once, whether the show procedure calls crear() or the first
    // show does.
    if (m_creada) return;
    m_creada = true;
    FormCreate();
}

QWidget* TwndMANTENIMIENTOSQL_NUEVO::marco() const
{
    // Walks up the parents to the main window's sub-window frame; nullptr when the window stands
    // on its own, and callers then act on the window itself.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* sw = qobject_cast<QMdiSubWindow*>(p)) return sw;
    return nullptr;
}

// ---------------------------------------------------------------- creating and showing

void TwndMANTENIMIENTOSQL_NUEVO::FormCreate()
{
    // The grid is built on qryDatos: a grid without its data set is a mistake in the program.
    Q_ASSERT(grTabla->consulta() != nullptr);
    // One entry per grid column, all -1: a grid of 5 columns gives {-1,-1,-1,-1,-1}; no model
    // gives an empty list, so a show procedure writes Indices only after crear().
    Indices = QList<int>(grTabla->modelo() ? grTabla->modelo()->columnCount() : 0, -1);
    cCadIndice.clear();
    // The office's number format, which the start-up has already set from the same values:
    // opening a register changes nothing the rest of the program shows.
    aplicarFormatoRegion(region.Pais, region.Moneda);
}

void TwndMANTENIMIENTOSQL_NUEVO::showEvent(QShowEvent* e)
{
    // Before the base handler, because that handler runs FormShow: creation always precedes the
    // first show step.
    if (!m_creada && !e->spontaneous()) crear();
    TFormIdioma::showEvent(e);
}

void TwndMANTENIMIENTOSQL_NUEVO::FormShow()
{
    TFormIdioma::FormShow();
    ejecutarConAviso([this] {
        // The designed query is split once: later the text carries the search condition.
        if (!m_preparada) {
            // m_preparada also gates localiza, so no search runs before the designed query is
            // kept; splitting again later would split the search query instead.
            const busqueda::PartesConsulta partes = busqueda::partirEnOrden(qryDatos->sql());
            CadenaSql = partes.cadenaSql;
            CadenaOrden = partes.cadenaOrden;
            m_preparada = true;
        }
        // The fields of the query tell text from integer columns.
        if (!qryDatos->activa() && !qryDatos->sql().trimmed().isEmpty()) qryDatos->abrir();
        rellenaCombo();
        // Called directly because the combo's signals were blocked while filling: it sets the
        // length limit for the first field and clears the search text.
        cbCamposChange();
    });
    // After the show, so the sub-window frame exists and goes to the top-left corner.
    if (QWidget* m = marco()) m->move(0, 0);
}

void TwndMANTENIMIENTOSQL_NUEVO::rellenaCombo()
{
    // Blocks currentIndexChanged for clear, addItem and setCurrentIndex, which would otherwise
    // search on each change.
    QSignalBlocker bloqueo(cbCampos);
    cbCampos->clear();
    // Each item keeps the Campos entry it stands for, so that an entry left without a caption
    // does not shift the ones after it.
    for (int i = 0; i < static_cast<int>(Campos.size()); ++i)
        if (!Campos[static_cast<size_t>(i)].Texto.isEmpty()) cbCampos->addItem(Campos[static_cast<size_t>(i)].Texto, i);
    // An empty Campos leaves nothing chosen, and campoElegido then gives -1.
    if (cbCampos->count() > 0) cbCampos->setCurrentIndex(0);
}

// ---------------------------------------------------------------- the search

int TwndMANTENIMIENTOSQL_NUEVO::campoElegido() const
{
    if (cbCampos->currentIndex() < 0) return -1;
    bool ok = false;
    const int i = cbCampos->currentData().toInt(&ok);
    // -1 as well when the item's data is not an integer or no longer indexes Campos.
    return ok && i >= 0 && i < static_cast<int>(Campos.size()) ? i : -1;
}

const DefCampo* TwndMANTENIMIENTOSQL_NUEVO::defCampoElegido() const
{
    const int i = campoElegido();
    if (i < 0) return nullptr;
    const int c = qryDatos->indiceCampo(Campos[static_cast<size_t>(i)].Fieldname);
    // nullptr when the chosen field is not among the query's fields, for example when the query is
    // closed or lacks that column.
    return c >= 0 ? &qryDatos->defCampo(c) : nullptr;
}

bool TwndMANTENIMIENTOSQL_NUEVO::campoEntero() const
{
    const DefCampo* d = defCampoElegido();
    return d && busqueda::claseColumna(*d) == busqueda::ClaseColumna::Entero;
}

void TwndMANTENIMIENTOSQL_NUEVO::cbCamposChange()
{
    edBuscar->clear(); // with text in it, emptying it searches again
    edBuscar->setFocus();
    const DefCampo* d = defCampoElegido();
    const int largo = d ? busqueda::largoBusqueda(*d) : 0;
    // A field of length 10 limits the text to 10 characters; when largoBusqueda gives 0 or less,
    // or no field is known, the limit is 32767.
    edBuscar->setMaxLength(largo > 0 ? largo : 32767);
}

void TwndMANTENIMIENTOSQL_NUEVO::edBuscarChange()
{
    ejecutarConAviso([this] { localiza(); });
}

void TwndMANTENIMIENTOSQL_NUEVO::localiza()
{
    // Before the first show the query has not been split, so typing does not search.
    if (!m_preparada) return;
    const int i = campoElegido();
    if (i < 0) return;
    const DefCampo* d = defCampoElegido();
    // A field the query does not know is treated as the Otra class.
    const busqueda::ClaseColumna clase = d ? busqueda::claseColumna(*d) : busqueda::ClaseColumna::Otra;
    const busqueda::CondicionBusqueda c =
        busqueda::condicionBusqueda(Campos[static_cast<size_t>(i)].Fieldname, clase, edBuscar->text());

    // Closing the list drops its pending changes: what the user already did (a row deleted and
    // not yet written) is written first, and a refusal stops the search with the list as it is.
    if (qryDatos->activa()) {
        qryDatos->comprobarModoNavegacion();
        if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
    }
    // Rebuilt from the parts kept at the first show, so each search replaces the previous
    // condition instead of adding to it; the typed text goes in as a parameter, not into the SQL
    // text.
    qryDatos->cerrar();
    qryDatos->setSql(busqueda::unirConsulta(CadenaSql, c.condicion, CadenaOrden));
    qryDatos->setParametro(busqueda::Parametro, c.patron);
    qryDatos->abrir();
}

void TwndMANTENIMIENTOSQL_NUEVO::edBuscarKeyPress(QChar& Key)
{
    // Other columns take every key as typed.
    if (campoEntero()) Key = busqueda::teclaEnCampoEntero(Key);
}

bool TwndMANTENIMIENTOSQL_NUEVO::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edBuscar && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Keys without text, such as the arrows, pass through untouched; of a key's text only its
        // first character is looked at.
        if (!k->text().isEmpty()) {
            const QChar tecleada = k->text().at(0);
            QChar Key = tecleada;
            edBuscarKeyPress(Key);
            // When the step leaves the character as it is, the line edit handles the key normally.
            if (Key != tecleada) {
                // The key acts as the one the step turned it into.
                if (Key == QChar(8)) edBuscar->backspace();
                else if (!Key.isNull()) edBuscar->insert(QString(Key));
                // Consumes the original key; a null character from the step swallows it.
                return true;
            }
        }
    }
    return TFormIdioma::eventFilter(objeto, evento);
}

void TwndMANTENIMIENTOSQL_NUEVO::btnBuscarClick()
{
    if (pmbuscar->isVisible()) {
        pmbuscar->hide();
        // Clearing changes the text only when there was some, so an empty search bar is hidden
        // without a new query.
        edBuscar->clear(); // lists every row again
    } else {
        pmbuscar->show();
        edBuscar->setFocus();
    }
}

// ---------------------------------------------------------------- the other commands

void TwndMANTENIMIENTOSQL_NUEVO::btnBorrarClick()
{
    // With the list closed or empty there is neither a question nor a delete.
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    if (MostrarMensaje(PreguntaBorrar, mtAtencion, mbSi | mbNo) != mrSi) return;
    qryDatos->borrar();
}

void TwndMANTENIMIENTOSQL_NUEVO::banteriorClick()
{
    // Ignored while the list is closed.
    if (qryDatos->activa()) qryDatos->anterior();
}

void TwndMANTENIMIENTOSQL_NUEVO::bsiguienteClick()
{
    if (qryDatos->activa()) qryDatos->siguiente();
}

void TwndMANTENIMIENTOSQL_NUEVO::btnSalirClick()
{
    // Inside the main window the sub-window frame is closed; on its own the window closes itself.
    if (QWidget* m = marco()) m->close();
    else close();
}

bool TwndMANTENIMIENTOSQL_NUEVO::FormKeyDown(int tecla)
{
    // Only Esc; a derived window that handles more keys returns true for those.
    if (tecla != Qt::Key_Escape) return false;
    btnSalirClick();
    return true;
}

void TwndMANTENIMIENTOSQL_NUEVO::keyPressEvent(QKeyEvent* e)
{
    // Keys FormKeyDown does not handle go on to TFormIdioma, which lets a non-modal window pass
    // Esc to its parent.
    if (FormKeyDown(e->key())) {
        e->accept();
        return;
    }
    TFormIdioma::keyPressEvent(e);
}

// ---------------------------------------------------------------- closing

void TwndMANTENIMIENTOSQL_NUEVO::FormClose()
{
    // Every data set's pending changes in one unit of work, committed before the window goes.
    QList<Consulta*> pendientes;
    // Every data set owned by the window, qryDatos and the derived window's own; a closed one or
    // one without a query has nothing to write.
    for (Consulta* q : findChildren<Consulta*>()) {
        if (!q->activa() || q->sql().isEmpty()) continue;
        // Called before hayCambiosPendientes, so an edit still in progress is counted with the
        // pending changes.
        q->comprobarModoNavegacion();
        if (q->hayCambiosPendientes()) pendientes.append(q);
    }
    if (!pendientes.isEmpty()) {
        // A single unit of work for all of them, so the window's writes are committed together.
        UnidadTrabajo uow;
        for (Consulta* q : std::as_const(pendientes)) q->aplicarActualizaciones(Consulta::AlFallar::Conservar);
        uow.confirmar();
    }
    // Set last: the window is deleted on closing only when control got past the writes.
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TwndMANTENIMIENTOSQL_NUEVO::cerrarConReglas()
{
    // The bool from ejecutarConAviso decides whether closeEvent and done let the window close.
    return ejecutarConAviso([this] { FormClose(); });
}

void TwndMANTENIMIENTOSQL_NUEVO::closeEvent(QCloseEvent* e)
{
    // Re-entered from done() while a close already ran the close step, which must not run twice.
    if (m_cerrando) {
        TFormIdioma::closeEvent(e);
        return;
    }
    if (!cerrarConReglas()) {
        // The window stays open, with whatever the data sets still hold.
        e->ignore();
        return;
    }
    // Set around the base call, because QDialog's close handler goes through done(), which would
    // otherwise run FormClose again.
    m_cerrando = true;
    TFormIdioma::closeEvent(e); // a dialog closes through done()
    m_cerrando = false;
}

void TwndMANTENIMIENTOSQL_NUEVO::done(int resultado)
{
    if (m_cerrando) {
        TFormIdioma::done(resultado);
        return;
    }
    // Returning without the base call keeps a modal exec() running with the window open.
    if (!cerrarConReglas()) return;
    m_cerrando = true;
    TFormIdioma::done(resultado);
    m_cerrando = false;
}
