// The main window; see mainform.h.
#include "mainform.h"

#include "ui_mainform.h"

#include "core/data/dm.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/users/usuarios.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

// Set by the first TMainForm built and cleared by its destructor; later instances leave it alone.
TMainForm* MainForm = nullptr;

namespace {

const QString kTitulo = QStringLiteral("Gestión de Expedientes Jurídicos");

// Menus and commands withheld by a flag of the logged-in user that is exactly 'S'.
struct Permiso {
    QString TRegistroPersonal::*flag;
    const char* objeto;
};
// Two or more entries may share one flag: OcultarDisenoPlantillas governs all three template
// actions.
const Permiso kPermisos[] = {
    {&TRegistroPersonal::OcultarConfiguracion, "mnuConfiguracion"},
    {&TRegistroPersonal::OcultarTablas, "mnuTablasAuxiliares"},
    {&TRegistroPersonal::OcultarDisenoPlantillas, "acPlantillasClientes"},
    {&TRegistroPersonal::OcultarDisenoPlantillas, "acPlantillasExpedientes"},
    {&TRegistroPersonal::OcultarDisenoPlantillas, "acPlantillasContrarios"},
    {&TRegistroPersonal::ocultar_contabilidad, "mnuContabilidad"},
};

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainForm"));
    setAreaMdi(ui->areaMdi);
    crearBarraEstado();
    conectarFicheros();
    // The large buttons come with the commands they start; an empty bar is not shown.
    ui->botones->setVisible(!ui->botones->actions().isEmpty());

    m_reloj = new QTimer(this);
    m_reloj->setObjectName(QStringLiteral("Reloj"));
    m_reloj->setSingleShot(true);
    m_reloj->setInterval(200);
    connect(m_reloj, &QTimer::timeout, this, &TMainForm::RelojTimer);

    // Only the first main window claims the global, so a second one never replaces it.
    if (!MainForm) MainForm = this;
}

TMainForm::~TMainForm()
{
    if (MainForm == this) MainForm = nullptr;
}

QMdiArea* TMainForm::area() const { return ui->areaMdi; }
QStatusBar* TMainForm::Estado() const { return ui->Estado; }
QToolBar* TMainForm::botones() const { return ui->botones; }
// Indexes outside 0 to 4 give nullptr instead of reading past the array.
QLabel* TMainForm::panel(int i) const { return (i >= 0 && i < 5) ? m_paneles[i] : nullptr; }

void TMainForm::crearBarraEstado()
{
    // Widths in pixels of panels 0 to 4; the first four are fixed and the last is only a minimum.
    static const int anchos[5] = {220, 320, 250, 300, 50};
    QFont letra(QStringLiteral("Verdana"));
    letra.setPointSize(8);
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(ui->Estado);
        p->setObjectName(QStringLiteral("panel%1").arg(i));
        p->setFont(letra);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The last panel reaches the right edge of the bar.
        if (i == 4) {
            p->setMinimumWidth(anchos[i]);
            ui->Estado->addWidget(p, 1);
        } else {
            p->setFixedWidth(anchos[i]);
            ui->Estado->addWidget(p);
        }
        m_paneles[i] = p;
    }
    m_paneles[0]->setText(QStringLiteral("Gestión de Expedientes Jurídicos 7.0"));
}

void TMainForm::conectarFicheros()
{
    connect(ui->acAltaUsuarios, &QAction::triggered, this, &TMainForm::AltaUsuariosClick);
    connect(ui->acCambiarUsuario, &QAction::triggered, this, &TMainForm::CambiarUsuarioClick);
    connect(ui->acSalir, &QAction::triggered, this, &TMainForm::SalirClick);
}

// ---------------------------------------------------------------- start-up

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The start-up runs once, on the first show only; later shows, such as restoring from
    // minimized, skip it.
    if (m_mostrada) return;
    m_mostrada = true;
    // The start runs once the window is on screen, from the event loop (the log-in is modal).
    QMetaObject::invokeMethod(this, &TMainForm::FormShow, Qt::QueuedConnection);
}

VentanaArranque TMainForm::partesArranque()
{
    VentanaArranque v;
    // Each member hands the start-up sequence a window task, so the sequence never touches the
    // widgets directly.
    v.panelUsuario = [this](const QString& t) { m_paneles[3]->setText(t); };
    // The timer is single-shot, so TrabajoDiferido runs 200 ms after the start-up schedules it,
    // from the event loop.
    v.programarReloj = [this] { m_reloj->start(); };
    v.rutinasVentana = [this] {
        AplicarPermisos();
        panelejercicio();
    };
    v.alturaPantalla = [] {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->geometry().height() : 0;
    };
    v.ocultarBotones = [this] { ui->botones->hide(); };
    return v;
}

void TMainForm::FormShow()
{
    // Without a data module there is nothing to start, and the start-up result keeps its initial
    // Fallo.
    if (!dm) return;
    m_resultado = ArrancarVentanaPrincipal(*dm, partesArranque());
    m_arranqueHecho = true;
    emit arranqueTerminado();
    // arranqueTerminado is emitted before any close, so listeners see the result even when the
    // window then closes.
    if (m_resultado == ResultadoArranque::UsuarioRechazado) cerrarPorAccesoRechazado();
    else if (m_resultado == ResultadoArranque::Fallo) close();
}

void TMainForm::RelojTimer()
{
    m_reloj->stop();
    if (dm) TrabajoDiferido(*dm);
}

void TMainForm::cerrarPorAccesoRechazado()
{
    showMinimized();
    close();
}

// ---------------------------------------------------------------- routines

void TMainForm::panelejercicio()
{
    // EjercicioActivo becomes 0 when no fiscal year is activated, because the empty row gives an
    // invalid value.
    const QVariantMap fila = dm->primeraFila(QStringLiteral("select ejercicio,cerrado from ejercicios where activado ='S' "));
    EjercicioActivo = fila.value(QStringLiteral("EJERCICIO")).toInt();
    // With no active year the panel and caption show no number rather than 0.
    const QString ano = fila.isEmpty() ? QString() : QString::number(EjercicioActivo);
    QString panel = QStringLiteral("EJERCICIO CONTABLE: ") + ano;
    QString titulo = QStringLiteral("PLEITORA ") + kTitulo + QStringLiteral(" | Ejercicio contable activo ") + ano;
    // A closed year is marked in both places; trimmed() lets a padded 'S ' count as closed.
    if (fila.value(QStringLiteral("CERRADO")).toString().trimmed() == QLatin1String("S")) {
        panel += QStringLiteral(" *CERRADO*");
        titulo += QStringLiteral(" *CERRADO*");
    }
    m_paneles[4]->setText(panel);
    setWindowTitle(titulo);
}

void TMainForm::AplicarPermisos()
{
    for (const Permiso& p : kPermisos) {
        // Each entry enables or disables its object; nothing is hidden.
        const bool activo = !restringe(personal.*(p.flag));
        // A name is looked up first as a menu, whose menu action is switched, then as an action; a
        // name found as neither is skipped.
        if (auto* m = findChild<QMenu*>(QLatin1String(p.objeto))) m->menuAction()->setEnabled(activo);
        else if (auto* a = findChild<QAction*>(QLatin1String(p.objeto))) a->setEnabled(activo);
    }
}

// ---------------------------------------------------------------- commands

void TMainForm::AltaUsuariosClick()
{
    try {
        GestionUsuarios();
    } catch (const std::exception& e) {
        // A failure in user management is reported and the main window stays open.
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk, 0);
    }
}

void TMainForm::CambiarUsuarioClick()
{
    bool aceptado = false;
    try {
        aceptado = ValidarUsuario();
    } catch (const std::exception& e) {
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk, 0);
        return;
    }
    // A refused change of user closes the program, as a refused log-in at start does.
    if (!aceptado) {
        cerrarPorAccesoRechazado();
        return;
    }
    // Permissions and the user panel are refreshed only after a successful change.
    AplicarPermisos();
    m_paneles[3]->setText(QStringLiteral("USUARIO: ") + personal.Usuario);
}

void TMainForm::SalirClick()
{
    if (MostrarMensaje(QStringLiteral("¿Desea salir de la aplicación?"), mtConfirmacion, mbSi | mbNo, 0) == mrSi) close();
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // Each child window applies its own close handling first; one that refuses stops the exit.
    if (!CerrarVentanasHijas()) {
        e->ignore();
        return;
    }
    // The waiting window stays on screen while the databases close, and only when one of them is
    // connected.
    if (dm && (dm->datos.conectada() || dm->dbInformes.conectada())) {
        TfrmProceso espera;
        espera.mostrar();
        CerrarBasesDeDatos(*dm);
    }
    e->accept();
}
