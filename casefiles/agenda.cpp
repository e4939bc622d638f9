// The agenda window; see agenda.h.
#include "agenda.h"
#include "ui_agenda.h"

#include "agendadatos.h"
#include "agendaeditor.h"
#include "expedientes.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "platform/agendavista.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>

using agenda::Cita;

namespace {

// Object name of the window; MostrarAgenda looks for an open window by it and reuses that one
// instead of making a second agenda.
const QString kNombre = QStringLiteral("frmAgenda");

// Codes of the view actions; only cambiarVista turns them into agenda::Vista values,
// vMostrarTiempo being the timeline view.
enum VistaMenu { vDiario, vTrabajoSemanal, vSemana, vMes, vMostrarTiempo, vAnual };

} // namespace

// Builds the data sets, widgets, menus and reminder timer but opens no query; MostrarAgenda opens
// the client list, the agenda and the pending actions after construction.
TfrmAgenda::TfrmAgenda(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmAgenda>())
{
    setObjectName(kNombre);
    // The store owns the appointment data set; qryDatos only points at it.
    m_almacen = std::make_unique<AlmacenAgenda>(this);
    qryDatos = m_almacen->qryDatos();
    qryClientes = new Consulta(this, QStringLiteral("qryClientes"));
    qryClientes->setSql(QStringLiteral("SELECT  CODIGO,APEYNOM FROM CLIENTES ORDER BY APEYNOM"));
    qryActuacion = new Consulta(this, QStringLiteral("qryActuacion"));
    qryActuacion->setCamposClave({QStringLiteral("CODIGO")});

    ui->setupUi(this);
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    ui->capa->setMenuBar(menu);
    barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->capa->insertWidget(0, barra);
    ui->division->setStretchFactor(1, 1);
    ui->division->setSizes({260, 900});

    // Left: the pending actions.
    Fecha = ui->Fecha;
    grActuaciones = ui->grActuaciones;
    grActuaciones->setConsulta(qryActuacion);
    grActuaciones->setColumnas({{.campo = QStringLiteral("FECHAACTUACION"), .titulo = QStringLiteral("Fecha"), .ancho = 80},
                                {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Descripcion"), .ancho = 200}});
    grActuaciones->setPistaDobleClic(QStringLiteral("Doble clic: acceder a la actuación"));
    pmActuaciones = new QMenu(grActuaciones);
    pmActuaciones->setObjectName(QStringLiteral("pmActuaciones"));
    QAction* aAct = pmActuaciones->addAction(QStringLiteral("Acceder a la actuación"), this, [this] { accederActuacion(); });
    aAct->setObjectName(QStringLiteral("acAccederActuacion"));
    QAction* aExp = pmActuaciones->addAction(QStringLiteral("Acceder al expediente"), this, [this] { accederExpediente(); });
    aExp->setObjectName(QStringLiteral("acAccederExpediente"));
    grActuaciones->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grActuaciones, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The first entry is enabled afresh on each opening, following whether the case file
        // service has AbrirActuacion set; accederActuacion checks the same again.
        pmActuaciones->actions().at(0)->setEnabled(static_cast<bool>(serviciosExpediente().AbrirActuacion));
        pmActuaciones->popup(grActuaciones->viewport()->mapToGlobal(p));
    });
    connect(grActuaciones, &RejillaDatos::dobleClic, this, [this](int) { accederActuacion(); });
    // Changing the date re-reads the pending actions; a failure is shown by ejecutarConAviso
    // instead of leaving the slot.
    connect(Fecha, &EditorFecha::fechaEditada, this, [this](const QDate&) { ejecutarConAviso([this] { abrirActuacionesPendientes(); }); });

    // Right: the calendar and the navigator.
    Scheduler = ui->Scheduler;
    DateNavigator = ui->DateNavigator;
    Scheduler->setRotulo([](const Cita& c) { return CaptionCita(c.nombreCliente, c.asunto, c.lugar); });
    // Navigator and calendar follow each other: a date picked in the navigator moves the calendar,
    // and any change of the calendar's range moves the navigator to its first selected day.
    connect(DateNavigator, &agenda::NavegadorFechas::fechaElegida, this, [this](const QDate& d) { Scheduler->setFecha(d); });
    connect(Scheduler, &agenda::VistaAgenda::rangoCambiado, this,
            [this](const QDate&, const QDate&) { DateNavigator->setFecha(Scheduler->primerDiaSeleccionado()); });
    connect(Scheduler, &agenda::VistaAgenda::citaActivada, this, [this](const Cita& c) { editarCita(c); });
    connect(Scheduler, &agenda::VistaAgenda::huecoActivado, this, [this](const QDateTime& h, bool todo) { nuevaCita(h, todo); });
    connect(Scheduler, &agenda::VistaAgenda::menuPedido, this, &TfrmAgenda::menuAgenda);

    construirMenus();

    m_reloj = new QTimer(this);
    m_reloj->setObjectName(QStringLiteral("relojAvisos"));
    // Reminders are checked every 30 seconds; m_ultimoAviso starts now, so reminders due before
    // the window opened are never shown.
    m_reloj->setInterval(30000);
    connect(m_reloj, &QTimer::timeout, this, [this] { comprobarAvisos(); });
    m_ultimoAviso = QDateTime::currentDateTime();
    m_reloj->start();
}

TfrmAgenda::~TfrmAgenda() = default;

// Finds an action by object name among the window's descendants, or null; names used elsewhere
// must match those given in construirMenus.
QAction* TfrmAgenda::accion(const QString& nombre) const { return findChild<QAction*>(nombre); }

void TfrmAgenda::construirMenus()
{
    // Makes a named action in menu m, or in no menu when m is null; each action's slot runs
    // through ejecutarConAviso, so an error is shown instead of escaping the slot.
    auto nueva = [this](QMenu* m, const QString& nombre, const QString& texto, std::function<void()> paso) {
        QAction* a = m ? m->addAction(texto) : new QAction(texto, this);
        a->setObjectName(nombre);
        // Parenting to the window keeps every action a child of it, where accion() looks it up.
        a->setParent(this);
        if (m) m->addAction(a);
        connect(a, &QAction::triggered, this, [paso] { ejecutarConAviso(paso); });
        return a;
    };
    QMenu* vistas = menu->addMenu(QStringLiteral("&Vistas"));
    // An action group is exclusive by default, so only one view action stays checked.
    auto* grupo = new QActionGroup(this);
    const struct {
        const char* nombre;
        const char* texto;
        int vista;
    } vs[] = {{"acDiario", "Diario", vDiario},       {"acTrabajoSemanal", "Trabajo Semanal", vTrabajoSemanal},
              {"acSemana", "Semana", vSemana},       {"acMes", "Mes", vMes},
              {"acMostrarTiempo", "Mostrar Tiempo", vMostrarTiempo}, {"acAnual", "Anual", vAnual}};
    for (const auto& v : vs) {
        const int vista = v.vista;
        QAction* a = nueva(vistas, QLatin1String(v.nombre), QString::fromUtf8(v.texto), [this, vista] { cambiarVista(vista); });
        a->setCheckable(true);
        grupo->addAction(a);
        barra->addAction(a);
    }
    accion(QStringLiteral("acDiario"))->setChecked(true);
    vistas->addSeparator();
    // The go-to-date dialog starts on the calendar's first selected day; the same action is reused
    // in the calendar's context menu.
    QAction* ir = nueva(vistas, QStringLiteral("acIrAFecha"), QStringLiteral("Ir a una Fecha"), [this] {
        agenda::DialogoIrAFecha d(Scheduler->primerDiaSeleccionado(), this);
        if (d.exec() == QDialog::Accepted) Scheduler->setFecha(d.fecha());
    });
    barra->addAction(ir);

    QMenu* opciones = menu->addMenu(QStringLiteral("&Opciones"));
    // Every option action calls aplicarOpciones, which re-sends all nine checks; the initial
    // states given here are what abrirAgenda applies on opening.
    auto opcion = [&](QMenu* m, const char* nombre, const char* texto, bool inicial) {
        QAction* a = nueva(m, QLatin1String(nombre), QString::fromUtf8(texto), [this] { aplicarOpciones(); });
        a->setCheckable(true);
        a->setChecked(inicial);
        return a;
    };
    QMenu* diario = opciones->addMenu(QStringLiteral("Diario"));
    opcion(diario, "acMostrarTodoElDia", "Mostrar todo el día", false);
    opcion(diario, "acSiempreMostrarTiempo", "Siempre mostrar tiempo", false);
    opcion(diario, "acSoloTiempoTrabajo", "Solo el tiempo de trabajo", false);
    opcion(diario, "acMostrarMinutos", "Mostrar minutos", true);
    QMenu* semanal = opciones->addMenu(QStringLiteral("Semanal"));
    opcion(semanal, "acComprimirSemana", "Comprimir fin de Semana", true);
    opcion(semanal, "acColumnaSimple", "Columna Simple", false);
    QMenu* mes = opciones->addMenu(QStringLiteral("Mes"));
    opcion(mes, "acComprimirMes", "Comprimir fin de semana", false);
    QMenu* tiempo = opciones->addMenu(QStringLiteral("Mostrar Tiempo"));
    opcion(tiempo, "acTiempoSoloTrabajo", "Solo tiempo de trabajo", false);
    QMenu* anual = opciones->addMenu(QStringLiteral("Anual"));
    opcion(anual, "acDiasConTrabajo", "Mostrar días con trabajo", false);

    // No "Registros" menu ("Editor de Líneas", "Registros por página"): the agenda has no
    // resources to edit or page through; every appointment is its user's.
    QMenu* exportar = menu->addMenu(QStringLiteral("&Exportar"));
    const struct {
        const char* nombre;
        const char* texto;
        FormatoExportacion formato;
    } fs[] = {{"acExportarExcel", "Excel", FormatoExportacion::Excel},
              {"acExportarTexto", "Text", FormatoExportacion::Texto},
              {"acExportarHtml", "Html", FormatoExportacion::Html},
              {"acExportarXml", "Xml", FormatoExportacion::Xml}};
    for (const auto& f : fs) {
        const FormatoExportacion formato = f.formato;
        // this->exportar is needed because the local QMenu named exportar hides the member
        // function in this scope.
        nueva(exportar, QLatin1String(f.nombre), QLatin1String(f.texto), [this, formato] { this->exportar(formato); });
    }
    exportar->addSeparator();
    nueva(exportar, QStringLiteral("acCargarOutlook"), QStringLiteral("Cargar datos desde Outlook"), [this] { cargarOutlook(); });
    nueva(exportar, QStringLiteral("acExportarOutlook"), QStringLiteral("Exportar datos a Outlook"), [this] { exportarOutlook(); });

    barra->addSeparator();
    // With a null menu these two actions belong to no submenu and are added straight to the menu
    // bar and toolbar below.
    QAction* imprimir = nueva(nullptr, QStringLiteral("acImprimirAgenda"), QStringLiteral("Imprimir Agenda"), [] { MostrarListadoAgenda(); });
    QAction* cerrar = nueva(nullptr, QStringLiteral("acCerrar"), QStringLiteral("Cerrar"), [this] {
        QWidget* marco = this;
        // Keeps the last QMdiSubWindow met among the ancestors, the outermost frame, so the MDI
        // child closes rather than only this widget; without one the widget itself closes.
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(p)) marco = p;
        marco->close();
    });
    menu->addAction(imprimir);
    menu->addAction(cerrar);
    barra->addAction(imprimir);
    barra->addAction(cerrar);
}

// AnchorDate is taken from the calendar unless the week view is showing, so browsing weeks does
// not move it: from the day view on day D into Semana and back to Diario returns to D, whatever
// week was browsed.
void TfrmAgenda::cambiarVista(int vista)
{
    // The day kept when switching views, unless the week view is the one shown.
    if (Scheduler->vista() != agenda::Vista::Semana) AnchorDate = Scheduler->primerDiaSeleccionado();
    const QDate dia = AnchorDate.isValid() ? AnchorDate : Scheduler->primerDiaSeleccionado();
    const char* nombre = "acDiario";
    switch (vista) {
    case vDiario:
        Scheduler->setVista(agenda::Vista::Dia);
        Scheduler->setFecha(dia);
        break;
    case vTrabajoSemanal:
        // The working week gets its date before its view; Semana, Mostrar Tiempo and Anual keep
        // the calendar's current date.
        Scheduler->setFecha(dia);
        Scheduler->setVista(agenda::Vista::SemanaLaboral);
        nombre = "acTrabajoSemanal";
        break;
    case vSemana:
        Scheduler->setVista(agenda::Vista::Semana);
        nombre = "acSemana";
        break;
    case vMes:
        Scheduler->setVista(agenda::Vista::Mes);
        Scheduler->setFecha(dia);
        nombre = "acMes";
        break;
    case vMostrarTiempo:
        Scheduler->setVista(agenda::Vista::LineaTiempo);
        nombre = "acMostrarTiempo";
        break;
    case vAnual:
        Scheduler->setVista(agenda::Vista::Anual);
        nombre = "acAnual";
        break;
    }
    // Re-checks the matching action so a call from code keeps menu and toolbar in step.
    if (QAction* a = accion(QLatin1String(nombre))) a->setChecked(true);
}

void TfrmAgenda::aplicarOpciones()
{
    // Options are read from the checkable actions, so every call sends the whole set, not only the
    // one toggled.
    auto marcada = [this](const char* n) { return accion(QLatin1String(n))->isChecked(); };
    agenda::OpcionesVista o;
    o.mostrarTodoElDia = marcada("acMostrarTodoElDia");
    o.siempreMostrarTiempo = marcada("acSiempreMostrarTiempo");
    o.soloTiempoTrabajo = marcada("acSoloTiempoTrabajo");
    o.mostrarMinutos = marcada("acMostrarMinutos");
    o.comprimirFinSemana = marcada("acComprimirSemana");
    o.columnaSimple = marcada("acColumnaSimple");
    o.comprimirFinSemanaMes = marcada("acComprimirMes");
    o.lineaSoloTrabajo = marcada("acTiempoSoloTrabajo");
    o.anualSoloTodoElDia = marcada("acDiasConTrabajo");
    Scheduler->setOpciones(o);
}

void TfrmAgenda::abrirAgenda()
{
    // A restricted agenda reads only the logged-in user's appointments; otherwise -1 is passed.
    m_almacen->setSoloUsuario(AgendaRestringida() ? personal.CodUsuario : -1);
    // Working days, scale and hours come from the stored schedule each time the agenda opens.
    cargarHorarios();
    aplicarOpciones();
    // Today is set only when no day is selected yet, so reopening an open window keeps the day it
    // showed.
    if (!Scheduler->primerDiaSeleccionado().isValid()) Scheduler->setFecha(QDate::currentDate());
    // Errors of a read are shown once and leave the view empty.
    Scheduler->setProveedor([this](const QDateTime& d, const QDateTime& h) {
        QList<Cita> r;
        // r is assigned only when leer returns, so a failed read gives an empty list after the
        // message.
        ejecutarConAviso([&] { r = m_almacen->leer(d, h); });
        return r;
    });
}

void TfrmAgenda::cargarHorarios()
{
    const HorarioAgenda h = LeerHorarioAgenda();
    // The schedule's Saturday and Sunday flags are combined with the calendar's current working
    // days.
    Scheduler->setDiasLaborables(DiasLaborablesAgenda(h.sabado, h.domingo, Scheduler->diasLaborables()));
    Scheduler->setEscala(h.intervalo);
    Scheduler->setHorario(h.inicio(), h.fin());
    // Kept for the default end of new appointments and for the editor.
    m_intervaloCitas = h.intervaloCitas;
}

void TfrmAgenda::abrirActuacionesPendientes()
{
    const bool restringido = AgendaRestringida();
    const QDate dia = Fecha->fecha().isValid() ? Fecha->fecha() : QDate::currentDate();
    // Closed before its SQL and parameters change, since the restricted and unrestricted
    // statements take different parameters.
    qryActuacion->cerrar();
    qryActuacion->setSql(SqlActuacionesPendientes(restringido));
    // FECHA is midnight at the start of the day after the chosen one: chosen day D gives D+1 at
    // 00:00; an empty date field counts as today.
    QVariantMap p{{QStringLiteral("FECHA"), QDateTime(dia.addDays(1), QTime(0, 0))}};
    // CODUSUARIO is bound only for the restricted statement.
    if (restringido) p.insert(QStringLiteral("CODUSUARIO"), personal.CodUsuario);
    qryActuacion->setParametros(p);
    qryActuacion->abrir();
}

void TfrmAgenda::accederActuacion()
{
    // Nothing happens on a closed or empty list or without a current row.
    if (!qryActuacion->activa() || qryActuacion->vacia() || qryActuacion->filaActual() < 0) return;
    const auto& abrir = serviciosExpediente().AbrirActuacion;
    if (!abrir) return;
    abrir(qryActuacion->valor(QStringLiteral("CODEXPEDIENTE")).toInt(), qryActuacion->valor(QStringLiteral("CODIGO")).toInt(),
          qryActuacion->valor(QStringLiteral("NUMERO")).toInt(), qryActuacion->valor(QStringLiteral("ANO")).toInt());
    // Re-read at its current row afterwards, so changes made in the actions window show in the
    // pending list.
    RefrescarQuery(qryActuacion);
}

void TfrmAgenda::accederExpediente()
{
    if (!qryActuacion->activa() || qryActuacion->vacia() || qryActuacion->filaActual() < 0) return;
    AbrirExpediente(qryActuacion->valor(QStringLiteral("CODEXPEDIENTE")).toInt());
}

void TfrmAgenda::menuAgenda(const QPoint& global, int indice, const QDateTime& hueco, bool todoElDia)
{
    QMenu m(this);
    m.setObjectName(QStringLiteral("pmAgenda"));
    if (indice >= 0) {
        // The appointment is copied into each action, so they act on what was under the cursor
        // when the menu opened.
        const Cita c = Scheduler->citas().value(indice);
        m.addAction(QStringLiteral("Abrir"), this, [this, c] { ejecutarConAviso([&] { editarCita(c); }); });
        m.addAction(QStringLiteral("Eliminar"), this, [this, c] { ejecutarConAviso([&] { eliminarCita(c); }); });
        m.addSeparator();
    }
    // Nueva Cita appears only when the click fell on a slot.
    if (hueco.isValid())
        m.addAction(QStringLiteral("Nueva Cita"), this, [this, hueco, todoElDia] { ejecutarConAviso([&] { nuevaCita(hueco, todoElDia); }); });
    m.addAction(accion(QStringLiteral("acIrAFecha")));
    m.exec(global);
}

void TfrmAgenda::nuevaCita(const QDateTime& inicio, bool todoElDia)
{
    Cita c;
    // An all-day appointment runs from midnight of its day to the next midnight; otherwise
    // FinPorDefecto sets its end from the appointment interval.
    c.inicio = todoElDia ? QDateTime(inicio.date(), QTime(0, 0)) : inicio;
    c.fin = todoElDia ? c.inicio.addDays(1) : FinPorDefecto(inicio, m_intervaloCitas);
    c.opciones = todoElDia ? agenda::OpcionTodoElDia : 0;
    c.estado = agenda::EstadoOcupado;
    c.usuario = personal.CodUsuario;
    editarCita(c);
}

void TfrmAgenda::editarCita(const Cita& mostrada)
{
    Cita c = mostrada;
    bool ocurrencia = false;
    // For a repeated appointment, Yes edits only this occurrence from the shown copy; No reloads
    // the series row by the same id and edits the whole series, opening nothing when that row is
    // gone.
    if (mostrada.esOcurrencia()) {
        const int r = MostrarMensaje(QStringLiteral("Esta cita se repite. ¿Deseas cambiar solo esta cita? (No: toda la serie)"),
                                     mtConfirmacion, mbSi | mbNo);
        if (r == mrSi) {
            ocurrencia = true;
        } else {
            const auto patron = m_almacen->leerUna(mostrada.id);
            if (!patron) return;
            c = *patron;
        }
    } else if (c.id > 0) {
        // The row as stored now (its client among others).
        if (const auto fila = m_almacen->leerUna(c.id)) c = *fila;
    }
    // The editor treats the appointment as a single occurrence both for a chosen occurrence and
    // for one changed alone earlier.
    TfrmEditorCita editor(c, qryClientes, m_intervaloCitas, ocurrencia || c.tipo == agenda::CitaOcurrenciaCambiada, this);
    // An existing appointment is checked against its owner's other appointments; a new one against
    // the current user's.
    const int dueno = c.id > 0 ? c.usuario : personal.CodUsuario;
    editor.hayConflicto = [this, dueno, ocurrencia, mostrada](const Cita& e) {
        // The overlap search leaves out the appointment being edited: for a chosen occurrence its
        // series id and index, for a changed occurrence its parent and index, otherwise its own id
        // with index -1.
        const int indice = ocurrencia ? mostrada.indice : (e.tipo == agenda::CitaOcurrenciaCambiada ? e.indice : -1);
        const int excepto = ocurrencia ? mostrada.id : (e.tipo == agenda::CitaOcurrenciaCambiada ? e.idPadre : e.id);
        const QList<Cita> otras = m_almacen->solapadas(dueno, e.inicio, e.fin, excepto, indice);
        // Any overlap with another id is a conflict, and for a new appointment (id 0) every
        // overlap is.
        for (const Cita& o : otras)
            if (o.id != e.id || e.id == 0) return true;
        return false;
    };
    // Cleared before the editor opens so a client from an earlier edit is not carried over;
    // grabarEditada reads and clears it.
    CodClienteCita = 0;
    const int r = editor.exec();
    // Deleting from the editor is checked before the dialog result, so it happens whatever exec
    // returned.
    if (editor.eliminar()) {
        if (ocurrencia) {
            m_almacen->borrarOcurrencia(c, mostrada.indice);
        } else if (c.tipo == agenda::CitaOcurrenciaCambiada) {
            // An occurrence changed alone and then deleted stays out of its series.
            if (const auto patron = m_almacen->leerUna(c.idPadre)) m_almacen->borrarOcurrencia(*patron, c.indice);
        } else {
            m_almacen->borrar(c.id);
        }
        Scheduler->recargar();
        return;
    }
    if (r != QDialog::Accepted) return;
    // For an occurrence the shown copy goes as the read version, since its id and index name the
    // series and the occurrence.
    grabarEditada(ocurrencia ? mostrada : c, editor.cita(), ocurrencia);
}

void TfrmAgenda::grabarEditada(const Cita& leida, const Cita& editada, bool ocurrencia)
{
    const int cliente = CodClienteCita;
    // Taken and cleared at once, so the next edit starts from 0 even when saving throws.
    CodClienteCita = 0;
    try {
        if (ocurrencia) {
            const auto patron = m_almacen->leerUna(leida.id);
            // A series deleted meanwhile is reported as a changed-row error and handled below like
            // any other change from another workstation.
            if (!patron) throw fb::ErrorBD::registroCambiado(Consulta::textoRegistroEliminado(), true);
            Cita o = editada;
            o.indice = leida.indice;
            m_almacen->grabarOcurrencia(*patron, o, cliente, &leida);
        } else {
            // The read version goes along only for an existing row; a new appointment (id 0)
            // passes nullptr.
            m_almacen->grabar(editada, personal.CodUsuario, cliente, editada.id > 0 ? &leida : nullptr);
        }
    } catch (const fb::ErrorBD& e) {
        // Changed or held at another workstation: nothing was written; the view shows the
        // appointment as it is now.
        if (e.esClaveForanea())
            MostrarMensaje(QStringLiteral("La cita no se ha grabado: su cliente o su usuario se ha eliminado desde otro puesto"), mtAtencion,
                           mbOk);
        else if (e.esRegistroCambiado() || e.esBloqueo())
            MostrarMensaje(e.mensaje(), mtAtencion, mbOk);
        else
            throw;
    }
    // Reached also after a handled refusal, so the view shows the appointment as stored now; other
    // errors skip it and reach the caller.
    Scheduler->recargar();
}

void TfrmAgenda::eliminarCita(const Cita& c)
{
    // For an occurrence, Yes removes only it; No asks about the whole series, and No again deletes
    // nothing.
    if (c.esOcurrencia()) {
        if (MostrarMensaje(QStringLiteral("¿Deseas eliminar solo esta cita de la serie?"), mtConfirmacion, mbSi | mbNo) == mrSi) {
            const auto patron = m_almacen->leerUna(c.id);
            if (patron) m_almacen->borrarOcurrencia(*patron, c.indice);
        } else if (MostrarMensaje(QStringLiteral("¿Deseas eliminar toda la serie?"), mtConfirmacion, mbSi | mbNo) == mrSi) {
            m_almacen->borrar(c.id);
        }
    } else if (MostrarMensaje(QStringLiteral("¿Deseas eliminar la cita?"), mtConfirmacion, mbSi | mbNo) == mrSi) {
        // A changed occurrence is removed through its series so it stays out of it; when that
        // series is gone, or for a plain appointment, the row itself is deleted.
        const auto patron = c.tipo == agenda::CitaOcurrenciaCambiada ? m_almacen->leerUna(c.idPadre) : std::nullopt;
        if (patron) m_almacen->borrarOcurrencia(*patron, c.indice);
        else m_almacen->borrar(c.id);
    }
    // The view reloads even when every question was answered No.
    Scheduler->recargar();
}

// One row for each appointment leerTodas returns, occurrences marked deleted left out; an empty
// fichero opens the export dialog, a given one is written directly.
void TfrmAgenda::exportar(FormatoExportacion formato, const QString& fichero)
{
    QStandardItemModel modelo;
    const QStringList titulos = {QStringLiteral("Asunto"),        QStringLiteral("Inicio"),       QStringLiteral("Fin"),
                                 QStringLiteral("Todo el día"),   QStringLiteral("Tipo Gestión"), QStringLiteral("Cliente"),
                                 QStringLiteral("Etiqueta"),      QStringLiteral("Mostrar tiempo como"), QStringLiteral("Repetición"),
                                 QStringLiteral("Notas")};
    modelo.setHorizontalHeaderLabels(titulos);
    const QStringList estados = agenda::textosEstado();
    for (const Cita& c : m_almacen->leerTodas()) {
        if (c.tipo == agenda::CitaOcurrenciaBorrada) continue;
        const int et = agenda::indiceEtiqueta(c.etiqueta);
        QList<QStandardItem*> fila;
        fila << new QStandardItem(c.asunto.isEmpty() ? QStringLiteral("Sin asignar") : c.asunto);
        for (const QDateTime& d : {c.inicio, c.fin}) {
            auto* i = new QStandardItem(d.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            // Start and end also carry their QDateTime under RolValorExportacion beside the
            // dd/MM/yyyy HH:mm text.
            i->setData(d, RolValorExportacion);
            fila << i;
        }
        // Order matches the titles: Tipo Gestión holds lugar, Etiqueta falls back to the no-label
        // text for an unknown label, and a state outside textosEstado gives an empty cell.
        fila << new QStandardItem(c.todoElDia() ? QStringLiteral("S") : QStringLiteral("N")) << new QStandardItem(c.lugar)
             << new QStandardItem(c.nombreCliente)
             << new QStandardItem(et >= 0 ? agenda::etiquetas()[et].texto : agenda::textoSinEtiqueta())
             << new QStandardItem(estados.value(c.estado)) << new QStandardItem(c.regla) << new QStandardItem(c.mensaje);
        modelo.appendRow(fila);
    }
    const QList<ColumnaExportacion> columnas = columnasDelModelo(modelo);
    if (fichero.isEmpty()) ExportarConDialogo(this, modelo, columnas, formato);
    else ExportarAFichero(modelo, columnas, formato, fichero);
}

void TfrmAgenda::exportarOutlook(const QString& elegido)
{
    QString fichero = elegido;
    if (fichero.isEmpty())
        fichero = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar datos a Outlook"), QStringLiteral("agenda.ics"),
                                               QStringLiteral("Calendario (*.ics)"));
    if (fichero.isEmpty()) return;
    // The check ignores case, so agenda becomes agenda.ics while AGENDA.ICS is kept.
    if (!fichero.endsWith(QStringLiteral(".ics"), Qt::CaseInsensitive)) fichero += QStringLiteral(".ics");
    QString error;
    if (!m_almacen->exportarIcs(fichero, &error))
        MostrarMensaje(QStringLiteral("No se ha podido escribir el fichero ") + fichero + QStringLiteral(": ") + error, mtError, mbOk);
}

void TfrmAgenda::cargarOutlook(const QString& elegido)
{
    QString fichero = elegido;
    if (fichero.isEmpty())
        fichero = QFileDialog::getOpenFileName(this, QStringLiteral("Cargar datos desde Outlook"), QString(),
                                               QStringLiteral("Calendario (*.ics)"));
    if (fichero.isEmpty()) return;
    QString error;
    AlmacenAgenda::ResumenImportacion resumen;
    // Imports as the logged-in user; on failure the message is shown and the view is not reloaded.
    if (!m_almacen->importarIcs(fichero, personal.CodUsuario, &error, &resumen)) {
        MostrarMensaje(QStringLiteral("No se han podido cargar las citas de ") + fichero + QStringLiteral(": ") + error, mtError, mbOk);
        return;
    }
    Scheduler->recargar();
    const QString aviso = AvisoImportacionAgenda(resumen.conservadas, resumen.ajenas, resumen.acortadas);
    // The summary appears only when AvisoImportacionAgenda has something to say about kept,
    // foreign or shortened appointments.
    if (!aviso.isEmpty()) MostrarMensaje(aviso, mtInformacion, mbOk);
}

void TfrmAgenda::comprobarAvisos()
{
    // MostrarMensaje waits for the user while the timer keeps firing; this flag turns those ticks
    // away until the message closes.
    if (m_avisando) return; // a message is still on screen
    const QDateTime ahora = QDateTime::currentDateTime();
    const QDateTime desde = m_ultimoAviso;
    if (ahora <= desde) return;
    m_avisando = true;
    QStringList avisos;
    ejecutarConAviso([&] {
        // The reminders of the user's own appointments due in (desde, ahora]: singles and changed
        // occurrences by their reminder date; recurring ones by each occurrence's.
        AlmacenAgenda propios;
        // A separate store limited to the user, so reminders ignore whether this window's agenda
        // is restricted.
        propios.setSoloUsuario(personal.CodUsuario);
        // Reads 15 days ahead because a reminder falls due before its appointment: one at 10:00
        // with 60 minutes' notice is due at 09:00 and is caught by the tick whose interval holds
        // 09:00.
        QList<Cita> filas = propios.leer(desde, ahora.addDays(15));
        for (const Cita& c : agenda::citasEnRango(filas, desde, ahora.addDays(15))) {
            if (!c.conAviso()) continue;
            const QDateTime vence = c.inicio.addSecs(-60 * c.minutosAviso);
            if (vence > desde && vence <= ahora)
                avisos << c.inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QLatin1Char(' ') + CaptionCita(c.nombreCliente, c.asunto, c.lugar);
        }
    });
    // Advances whether or not the read succeeded, so the next tick starts where this one ended.
    m_ultimoAviso = ahora;
    if (!avisos.isEmpty()) MostrarMensaje(QStringLiteral("Recordatorio de la agenda: ") + avisos.join(QStringLiteral("; ")), mtInformacion, mbOk);
    m_avisando = false;
}

void TfrmAgenda::closeEvent(QCloseEvent* e)
{
    // The timer stops before the window closes, so no reminder comes from a closed agenda.
    m_reloj->stop();
    TFormIdioma::closeEvent(e);
}

// ---------------------------------------------------------------------------------------------
void MostrarAgenda()
{
    // An open agenda is reused; its two search fields are reset on every call.
    auto* f = VentanaAbierta<TfrmAgenda>(kNombre);
    const bool nueva = !f;
    if (nueva) f = new TfrmAgenda;
    f->BuscarUnPaciente = false;
    f->cCodcliente = 0;
    const bool ok = ejecutarConAviso([f] {
        f->qryClientes->cerrar();
        f->qryClientes->abrir();
        f->qryClientes->leerTodo();
        f->abrirAgenda();
        f->Fecha->setFecha(QDate::currentDate());
        f->abrirActuacionesPendientes();
    });
    // When opening fails, a window made in this call is deleted; an already open one stays as it
    // was.
    if (!ok && nueva) {
        delete f;
        return;
    }
    if (QMdiSubWindow* sw = MostrarHija(f)) sw->showMaximized();
}
