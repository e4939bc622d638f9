// The base record windows; see ventanaregistro.h.
#include "ventanaregistro.h"

#include "core/bases/rechazoborrado.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

bool ejecutarConAviso(const std::function<void()>& paso)
{
    QString error;
    try {
        paso();
        return true;
    } catch (const Abortar&) {
        return false;
    } catch (const fb::ErrorBD& e) {
        error = e.mensaje();
    } catch (const ErrorConsulta& e) {
        error = e.mensaje();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    MostrarMensaje(error, mtError, mbOk);
    return false;
}

ProcedimientoClave::ProcedimientoClave(QObject* padre, const QString& nombre) : QObject(padre)
{
    setObjectName(nombre);
}

int ProcedimientoClave::ejecutar() const
{
    if (m_procedimiento.isEmpty()) throw ErrorConsulta(QStringLiteral("%1: falta el nombre del procedimiento").arg(objectName()));
    return dm->nuevoCodigo(m_procedimiento);
}

namespace {

QIcon iconoDe(RolBoton rol, const QStyle* estilo)
{
    switch (rol) {
    case RolBoton::Nuevo: return estilo->standardIcon(QStyle::SP_FileIcon);
    case RolBoton::Borrar: return estilo->standardIcon(QStyle::SP_TrashIcon);
    case RolBoton::Grabar: return estilo->standardIcon(QStyle::SP_DialogSaveButton);
    case RolBoton::Cancelar: return estilo->standardIcon(QStyle::SP_DialogCancelButton);
    case RolBoton::Anterior: return estilo->standardIcon(QStyle::SP_ArrowLeft);
    case RolBoton::Siguiente: return estilo->standardIcon(QStyle::SP_ArrowRight);
    case RolBoton::Buscar: return estilo->standardIcon(QStyle::SP_FileDialogContentsView);
    case RolBoton::Imprimir: return estilo->standardIcon(QStyle::SP_FileDialogDetailedView);
    case RolBoton::Salir: return estilo->standardIcon(QStyle::SP_DialogCloseButton);
    case RolBoton::Propio: return estilo->standardIcon(QStyle::SP_FileDialogListView);
    }
    return {};
}

bool esDeEdicion(RolBoton rol) { return rol == RolBoton::Grabar || rol == RolBoton::Cancelar; }

// The function key of a toolbar button: F2 "Nuevo", F3 "&Grabar", F5 "&Cancelar", F10 "Borrar".
int teclaFuncion(RolBoton rol)
{
    switch (rol) {
    case RolBoton::Nuevo: return Qt::Key_F2;
    case RolBoton::Grabar: return Qt::Key_F3;
    case RolBoton::Cancelar: return Qt::Key_F5;
    case RolBoton::Borrar: return Qt::Key_F10;
    default: return 0;
    }
}

} // namespace

// ---------------------------------------------------------------- construction

template <class Base>
VentanaRegistro<Base>::VentanaRegistro(VarianteRegistro variante, QWidget* parent)
    : Base(parent), m_politica(&politicaRegistro(variante))
{
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setEnCache(true);
    spCodigo = new ProcedimientoClave(this);

    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    construirBarra();
    capa->addWidget(m_barra);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlDatos"));
    capa->addWidget(m_panel, 1);

    enEvento(qryDatos->antesDeEditar, [this] { qryDatosBeforeEdit(); });
    enEvento(qryDatos->antesDeInsertar, [this] { qryDatosBeforeInsert(); });
    enEvento(qryDatos->despuesDeInsertar, [this] { qryDatosAfterInsert(); });
    enEvento(qryDatos->alNuevoRegistro, [this] { qryDatosNewRecord(); });
    enEvento(qryDatos->antesDeCancelar, [this] { qryDatosBeforeCancel(); });
    enEvento(qryDatos->antesDeGrabar, [this] { qryDatosBeforePost(); });
    enEvento(qryDatos->despuesDeGrabar, [this] { qryDatosAfterPost(); });
    enEvento(qryDatos->antesDeBorrar, [this] { qryDatosBeforeDelete(); });
    QObject::connect(qryDatos, &Consulta::estadoCambiado, this, [this] { seguirEstado(); });

    // The keys of the toolbar: the function keys where the window has them and the Alt mnemonic
    // of every caption that carries one ("&Grabar", "&Cancelar"), wherever the focus is in the
    // window. A key presses its button only while the button is enabled; otherwise it does
    // nothing (an Alt+letter does not fall through into the box as a letter).
    for (int i = 0; i < m_acciones.size(); ++i) {
        QAction* a = m_acciones.at(i);
        const BotonRegistro& b = politica().botones.at(i);
        auto atajo = [this](const QKeySequence& teclas, std::function<void()> paso) {
            auto* s = new QShortcut(teclas, this);
            s->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(s, &QShortcut::activated, this, [paso] { paso(); });
        };
        if (politica().teclasFuncion) {
            const int tecla = teclaFuncion(b.rol);
            if (tecla) atajo(QKeySequence(tecla), [this, tecla] { ejecutarConAviso([&] { FormKeyDown(tecla); }); });
        }
        const QKeySequence mnemonico = QKeySequence::mnemonic(b.titulo);
        if (!mnemonico.isEmpty())
            atajo(mnemonico, [a] {
                if (a->isEnabled()) a->trigger();
            });
    }
}

template <class Base>
VentanaRegistro<Base>::~VentanaRegistro()
{
    // The data set is a child and goes after this destructor: nothing it does while the
    // widgets go may reach the handlers any more.
    QObject::disconnect(qryDatos, nullptr, this, nullptr);
    for (auto* e : {&qryDatos->antesDeEditar, &qryDatos->antesDeInsertar, &qryDatos->despuesDeInsertar,
                    &qryDatos->alNuevoRegistro, &qryDatos->antesDeCancelar, &qryDatos->antesDeGrabar, &qryDatos->despuesDeGrabar,
                    &qryDatos->antesDeBorrar})
        for (int id : m_eventos.value(e)) e->desconectar(id);
}

template <class Base>
template <typename F>
void VentanaRegistro<Base>::enEvento(Evento<Consulta&>& evento, F paso)
{
    // A handler that refuses (throws) must not leave the buttons in a state the data set is not in.
    const int id = evento.conectar([this, paso](Consulta&) {
        try {
            paso();
        } catch (...) {
            botonesEdicion(qryDatos->editando());
            throw;
        }
    });
    m_eventos[&evento].append(id);
}

template <class Base>
void VentanaRegistro<Base>::construirBarra()
{
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("tbBotones"));
    m_barra->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_barra->setIconSize(QSize(32, 32));
    for (const BotonRegistro& b : politica().botones) {
        auto* a = new QAction(iconoDe(b.rol, this->style()), b.titulo, this);
        a->setObjectName(b.nombre);
        if (!b.pista.isEmpty()) a->setToolTip(b.pista);
        a->setEnabled(!esDeEdicion(b.rol) && b.activoAlAbrir);
        m_barra->addAction(a);
        if (QWidget* w = m_barra->widgetForAction(a)) w->setObjectName(b.nombre);
        m_acciones.append(a);
        if (b.rol != RolBoton::Propio && b.rol != RolBoton::Buscar && b.rol != RolBoton::Imprimir)
            QObject::connect(a, &QAction::triggered, this, [this, b] { pulsar(b); });
    }
}

template <class Base>
void VentanaRegistro<Base>::pulsar(const BotonRegistro& b)
{
    // A step that writes or leaves the row writes what the boxes hold: a date or amount box
    // holding what it cannot represent is told first, and nothing happens.
    const bool escribe = b.rol == RolBoton::Grabar || b.rol == RolBoton::Nuevo || b.rol == RolBoton::Anterior
                         || b.rol == RolBoton::Siguiente;
    if (escribe && qryDatos->editando() && !ComprobarEditores(this)) return;
    ejecutarConAviso([&] {
        switch (b.rol) {
        case RolBoton::Nuevo: bInsertClick(); break;
        case RolBoton::Borrar: bDeleteClick(); break;
        case RolBoton::Grabar: bPostClick(); break;
        case RolBoton::Cancelar: bCancelClick(); break;
        case RolBoton::Anterior: banteriorClick(); break;
        case RolBoton::Siguiente: bsiguienteClick(); break;
        case RolBoton::Salir: btnSalirClick(); break;
        default: break;
        }
    });
}

template <class Base>
QAction* VentanaRegistro<Base>::boton(const QString& nombre) const
{
    for (QAction* a : m_acciones)
        if (a->objectName() == nombre) return a;
    return nullptr;
}

template <class Base>
QAction* VentanaRegistro<Base>::boton(RolBoton rol) const
{
    for (int i = 0; i < m_acciones.size(); ++i)
        if (politica().botones.at(i).rol == rol) return m_acciones.at(i);
    return nullptr;
}

template <class Base>
void VentanaRegistro<Base>::conectarBoton(const QString& nombre, std::function<void()> paso)
{
    if (QAction* a = boton(nombre))
        QObject::connect(a, &QAction::triggered, this, [this, paso] {
            if (qryDatos->editando() && !ComprobarEditores(this)) return;
            ejecutarConAviso(paso);
        });
}

// ---------------------------------------------------------------- showing and creating

template <class Base>
int VentanaRegistro<Base>::mostrar()
{
    if (politica().ventana == TipoVentanaRegistro::Hija && areaMdi()) {
        MostrarHija(this);
        return 0;
    }
    if (politica().ventana == TipoVentanaRegistro::Hija) {
        this->show();
        return 0;
    }
    return this->exec();
}

template <class Base>
void VentanaRegistro<Base>::crear()
{
    if (m_creada) return;
    m_creada = true;
    FormCreate();
}

template <class Base>
void VentanaRegistro<Base>::showEvent(QShowEvent* e)
{
    if (!m_creada && !e->spontaneous()) {
        if (politica().ventana == TipoVentanaRegistro::ModalCentrada) {
            const QScreen* pantalla = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
            if (pantalla) {
                QRect r = this->frameGeometry();
                r.moveCenter(pantalla->availableGeometry().center());
                this->move(r.topLeft());
            }
        }
        crear();
    }
    // Enter in a box of a record window presses none of its buttons: a dialog would press the
    // first of them (a picker, "Calcular") over what was typed. The window saves with its own
    // "&Grabar" (F3, Alt+G).
    for (QPushButton* b : this->template findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    Base::showEvent(e);
}

template <class Base>
QWidget* VentanaRegistro<Base>::marco() const
{
    for (QWidget* p = this->parentWidget(); p; p = p->parentWidget())
        if (auto* sw = qobject_cast<QMdiSubWindow*>(p)) return sw;
    return nullptr;
}

template <class Base>
void VentanaRegistro<Base>::FormCreate()
{
    switch (politica().alCrear) {
    case AlCrearRegistro::ColocarEnOrigen:
        if (QWidget* m = marco()) m->move(0, 0);
        break;
    case AlCrearRegistro::SimboloMoneda: {
        // The symbol the start-up took from the office, by the same rule, so that opening any
        // number of these windows changes nothing the start-up did not already set.
        const QString simbolo = formatoDeRegion(region.Pais, region.Moneda).simbolo;
        if (formatoNumeros().simbolo != simbolo) formatoNumeros().simbolo = simbolo;
        break;
    }
    case AlCrearRegistro::Nada:
        break;
    }
}

// ---------------------------------------------------------------- buttons and keys

template <class Base>
void VentanaRegistro<Base>::botonesEdicion(bool edicion)
{
    m_enEdicion = edicion;
    for (int i = 0; i < m_acciones.size(); ++i) {
        const bool deEdicion = esDeEdicion(politica().botones.at(i).rol);
        m_acciones.at(i)->setEnabled(deEdicion ? edicion : !edicion);
    }
}

template <class Base>
void VentanaRegistro<Base>::seguirEstado()
{
    const bool edicion = qryDatos->editando();
    if (edicion != m_enEdicion) botonesEdicion(edicion);
}

template <class Base>
bool VentanaRegistro<Base>::FormKeyDown(int tecla)
{
    if (!politica().teclasFuncion) return false;
    RolBoton rol = RolBoton::Propio;
    for (RolBoton r : {RolBoton::Nuevo, RolBoton::Grabar, RolBoton::Cancelar, RolBoton::Borrar})
        if (teclaFuncion(r) == tecla) rol = r;
    if (rol == RolBoton::Propio) return false;
    QAction* a = boton(rol);
    if (a && a->isEnabled()) a->trigger();
    return true;
}

// ---------------------------------------------------------------- the steps

template <class Base>
void VentanaRegistro<Base>::aplicarYConfirmar(Consulta* q, Consulta::AlFallar alFallar)
{
    // The apply is a unit of work of its own (or joins the caller's): committed when it ends.
    if (!q->activa() || !q->hayCambiosPendientes()) return;
    q->aplicarActualizaciones(alFallar);
}

template <class Base>
bool VentanaRegistro<Base>::tratarConflicto(const fb::ErrorBD& e)
{
    if (e.esRegistroCambiado()) {
        // Nothing was written; the user's change stays until the user chooses to read the row
        // as it is now.
        if (MostrarMensaje(e.mensaje() + QStringLiteral("\r\n") + textosRegistro::preguntaReleer(), mtAtencion, mbSi | mbNo) == mrSi) {
            qryDatos->cancelarActualizaciones();
            qryDatos->refrescar();
        } else {
            volverAEdicion();
        }
        return true;
    }
    if (e.esBloqueo()) {
        MostrarMensaje(e.mensaje(), mtAtencion, mbOk);
        volverAEdicion();
        return true;
    }
    return false;
}

template <class Base>
void VentanaRegistro<Base>::volverAEdicion()
{
    // The change that could not be written is shown as still being edited: "&Grabar" tries it
    // again, "&Cancelar" gives it up.
    const int fila = qryDatos->filaActual();
    if (!qryDatos->activa() || qryDatos->editando() || fila < 0) return;
    if (qryDatos->cambioDeFila(fila) == Consulta::Cambio::Ninguno) return;
    qryDatos->editar();
}

template <class Base>
void VentanaRegistro<Base>::bPostClick()
{
    // The window's checks come before the question (the post checks again, without a word).
    if (qryDatos->editando() && !CompruebaGrabacion()) return;
    if (MostrarMensaje(textosRegistro::preguntaGrabar(), politica().tipoPreguntaGrabar, mbSi | mbNo) == mrSi) {
        try {
            qryDatos->grabar(); // the after-post step applies (a unit of work, committed)
            aplicarYConfirmar(qryDatos);
        } catch (const fb::ErrorBD& e) {
            if (!tratarConflicto(e)) throw;
        }
    } else if (politica().noAGrabarDescarta) {
        // The row being typed goes too, not only what was posted before.
        qryDatos->cancelarActualizaciones();
    }
}

template <class Base>
void VentanaRegistro<Base>::bCancelClick()
{
    if (politica().preguntaCancelar
        && MostrarMensaje(textosRegistro::preguntaCancelar(), politica().tipoPreguntaCancelar, mbSi | mbNo) != mrSi)
        return;
    if (politica().cancelarDescartaPendientes) qryDatos->cancelarActualizaciones();
    qryDatos->cancelar();
}

template <class Base>
void VentanaRegistro<Base>::bInsertClick()
{
    qryDatos->insertar();
}

template <class Base>
void VentanaRegistro<Base>::bDeleteClick()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    if (MostrarMensaje(textosRegistro::preguntaBorrar(), politica().tipoPreguntaBorrar, mbSi | mbNo) != mrSi) return;
    QVariantMap clave; // to stand on the row again if it stays
    for (const QString& c : qryDatos->camposClave()) clave.insert(c, qryDatos->valor(c));
    try {
        qryDatos->borrar();
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
    } catch (const fb::ErrorBD& e) {
        if (!AvisarRechazoBorrado(e, qryDatos, clave, politica().mensajeRechazo, politica().tipoRechazo)) throw;
    }
}

template <class Base>
void VentanaRegistro<Base>::btnSalirClick()
{
    if (QWidget* m = marco()) m->close();
    else this->close();
}

template <class Base>
void VentanaRegistro<Base>::banteriorClick()
{
    qryDatos->anterior();
}

template <class Base>
void VentanaRegistro<Base>::bsiguienteClick()
{
    qryDatos->siguiente();
}

// ---------------------------------------------------------------- data-set events

template <class Base>
void VentanaRegistro<Base>::qryDatosBeforeEdit()
{
    botonesEdicion(true);
}

template <class Base>
void VentanaRegistro<Base>::qryDatosBeforeInsert()
{
    if (!qryDatos->editando()) aplicarYConfirmar(qryDatos);
    botonesEdicion(true);
}

template <class Base>
void VentanaRegistro<Base>::qryDatosAfterInsert()
{
    // Nothing is left to do: the changes of other rows went before the row was made.
}

template <class Base>
void VentanaRegistro<Base>::qryDatosNewRecord()
{
    if (!spCodigo->procedimiento().isEmpty() && qryDatos->tieneCampo(spCodigo->campo()))
        qryDatos->campo(spCodigo->campo()).setEntero(spCodigo->ejecutar());
}

template <class Base>
void VentanaRegistro<Base>::qryDatosBeforeCancel()
{
    botonesEdicion(false);
}

template <class Base>
void VentanaRegistro<Base>::qryDatosBeforePost()
{
    // Every post passes the window's checks: the save's, and also one on the way to another
    // row, on "Nuevo" or on closing, whose post is written at once.
    if (!CompruebaGrabacion()) throw Abortar{};
}

template <class Base>
void VentanaRegistro<Base>::qryDatosAfterPost()
{
    botonesEdicion(false);
    if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
}

template <class Base>
void VentanaRegistro<Base>::qryDatosBeforeDelete()
{
    // A row still being edited is not written on its way out.
    if (!qryDatos->editando()) aplicarYConfirmar(qryDatos);
}

// ---------------------------------------------------------------- closing

template <class Base>
void VentanaRegistro<Base>::FormCloseQuery(bool& CanClose)
{
    QAction* cancelar = boton(RolBoton::Cancelar);
    if (!politica().preguntaCerrar || !cancelar || !cancelar->isEnabled()) return;
    if (MostrarMensaje(textosRegistro::preguntaCerrar(), mtConfirmacion, mbSi | mbNo) != mrSi) {
        CanClose = false;
        return;
    }
    qryDatos->cancelar();
}

template <class Base>
void VentanaRegistro<Base>::FormClose()
{
    if (politica().aplicarAlCerrar) {
        if (qryDatos->activa() && qryDatos->editando() && !ComprobarEditores(this)) throw Abortar{};
        // Every data set's changes in one unit of work: all are written or none.
        QList<Consulta*> pendientes;
        for (Consulta* q : this->template findChildren<Consulta*>()) {
            // In-memory data sets (the scratch row) have nothing to write.
            if (!q->activa() || q->sql().isEmpty()) continue;
            // A changed row is posted (after the save's checks: a refusal keeps the window open),
            // an untouched new one dropped.
            q->comprobarModoNavegacion();
            if (q->hayCambiosPendientes()) pendientes.append(q);
        }
        try {
            if (!pendientes.isEmpty()) {
                UnidadTrabajo uow;
                for (Consulta* q : std::as_const(pendientes)) q->aplicarActualizaciones(Consulta::AlFallar::Conservar);
                uow.confirmar();
            }
        } catch (const fb::ErrorBD& e) {
            if (tratarConflicto(e)) throw Abortar{};
            throw;
        }
    }
    if (politica().ventana == TipoVentanaRegistro::Hija) this->setAttribute(Qt::WA_DeleteOnClose);
}

template <class Base>
bool VentanaRegistro<Base>::consultarCierre()
{
    bool puede = true;
    const bool bien = ejecutarConAviso([&] {
        FormCloseQuery(puede);
        if (puede) FormClose();
    });
    return bien && puede;
}

template <class Base>
void VentanaRegistro<Base>::closeEvent(QCloseEvent* e)
{
    if (m_cerrando) {
        Base::closeEvent(e);
        return;
    }
    if (!consultarCierre()) {
        e->ignore();
        return;
    }
    m_cerrando = true;
    Base::closeEvent(e); // a dialog closes through done()
    m_cerrando = false;
}

template <class Base>
void VentanaRegistro<Base>::done(int resultado)
{
    if (m_cerrando) {
        Base::done(resultado);
        return;
    }
    if (!consultarCierre()) return;
    m_cerrando = true;
    Base::done(resultado);
    m_cerrando = false;
}

template class VentanaRegistro<TFormIdioma>;
template class VentanaRegistro<QDialog>;
