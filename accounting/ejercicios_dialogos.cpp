// The fiscal-year windows and the procedures that show them; see ejercicios_dialogos.h and
// ejercicios.h.
#include "ejercicios_dialogos.h"
#include "ejercicios.h"
#include "ui_ejercicios.h"
#include "ui_ejercicios_alta.h"
#include "ui_ejercicios_apertura.h"
#include "ui_ejercicios_cierre.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QProgressBar>
#include <QDate>
#include <QMdiSubWindow>

namespace {

// Shown when Aceptar is pressed on an empty list of years.
const QString kSinEjercicio = QStringLiteral("Debe dar de alta un ejercicio contable");
// Shared by the opening and closing commands when there is no active year, and by the opening
// window when the year is no longer the active one.
const QString kNingunoActivo = QStringLiteral("No hay ningún ejercicio contable activo");

// An information message that offers only the OK button.
void informar(const QString& texto) { MostrarMensaje(texto, mtInformacion, mbOk); }

// Used twice: before deletion, from the row shown in the grid, and after EliminarEjercicio reports
// the row as closed under lock.
const QString kBorrarCerrado = QStringLiteral("No se puede eliminar el ejercicio porque está cerrado, si desea \r\neliminarlo debe "
                                              "abrirlo antes");
const QString kBorrarActivo = QStringLiteral("No se puede eliminar el ejercicio porque está activado");
// Shared by the menu check for an existing opening and by the YaExiste result of the opening
// window.
const QString kAperturaExiste = QStringLiteral("La operación no se puede realizar porque ya existe el asiento \r\nde apertura");
const QString kAperturaCerrado = QStringLiteral("La operación no se puede realizar porque el ejercicio está cerrado");

} // namespace

// Runs ActivarEjercicio behind a wait window that is application modal, so no other window takes
// input until every stretch of journal lines has moved. The window and its bar are destroyed when
// this function returns.
void ActivarConEspera(int ejercicio, QWidget* padre)
{
    // Moving a large journal takes a while: a wait window tells how far it has come, and nothing
    // else can be started meanwhile.
    TfrmProceso espera(padre);
    espera.setTexto(QStringLiteral("Activando el ejercicio %1, espere ...").arg(ejercicio));
    auto* barra = new QProgressBar(&espera);
    barra->setObjectName(QStringLiteral("pbProceso"));
    // A range of 0 to 0 makes the bar a busy indicator until the first progress report gives the
    // real total.
    barra->setRange(0, 0);
    // The bar joins the layout of the label's parent when there is one; without a layout it is
    // only a child of the wait window.
    if (QLayout* l = espera.etiqueta()->parentWidget()->layout()) l->addWidget(barra);
    espera.setWindowModality(Qt::ApplicationModal);
    espera.mostrar();
    // Called after each stretch of keys. For example, with 8 stretches the bar reads 1/8, then
    // 2/8, and so on up to 8/8.
    ActivarEjercicio(ejercicio, [&](int hechos, int total) {
        barra->setRange(0, total);
        barra->setValue(hechos);
        // Repaints the bar without taking clicks or key presses, which could otherwise start
        // another operation while the lines are being moved.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

// Finds each window by its object name and closes it through its enclosing MDI frame when it has
// one, so that the window's own close handling runs and can refuse. It stops at the first refusal:
// if frmDiario stays open, frmMayor is not tried.
bool CerrarVentanasDiario()
{
    for (const QString& nombre : {QStringLiteral("frmDiario"), QStringLiteral("frmMayor")}) {
        QWidget* w = VentanaAbierta(nombre);
        if (!w) continue;
        QMdiSubWindow* marco = nullptr;
        // Walks up the parent chain until the first QMdiSubWindow, if any.
        for (QWidget* p = w->parentWidget(); p && !marco; p = p->parentWidget()) marco = qobject_cast<QMdiSubWindow*>(p);
        // close() returns false when the close event was ignored, that is, when the window chose
        // to stay open.
        if (!(marco ? marco->close() : w->close())) return false;
    }
    return true;
}

// ---------------------------------------------------------------- the list of years

TfrmEjercicios::TfrmEjercicios(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEjercicios>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmEjercicios"));
    // No close box: the list is left by choosing the year to work in.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Lists every row of EJERCICIOS ordered by year; the grid shows only the year, active and
    // closed columns.
    qryEjercicios = new Consulta(this, QStringLiteral("qryEjercicios"));
    qryEjercicios->setSql(QStringLiteral("select  * from EJERCICIOS order by ejercicio"));
    ui->grDatos->setConsulta(qryEjercicios);
    ui->grDatos->setColumnas({{.campo = QStringLiteral("EJERCICIO"), .titulo = QStringLiteral("Ejercicio Contable"), .ancho = 150},
                              {.campo = QStringLiteral("ACTIVADO"), .titulo = QStringLiteral("Activo"), .ancho = 100},
                              {.campo = QStringLiteral("CERRADO"), .titulo = QStringLiteral("Cerrado"), .ancho = 100}});

    connect(ui->btnAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAceptarClick(); }); });
    connect(ui->FlaTcxButton4, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { FlaTcxButton4Click(); }); });
    connect(ui->FlaTcxButton1, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { FlaTcxButton1Click(); }); });
}

TfrmEjercicios::~TfrmEjercicios() = default;

RejillaDatos* TfrmEjercicios::grDatos() const { return ui->grDatos; }
QPushButton* TfrmEjercicios::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmEjercicios::FlaTcxButton4() const { return ui->FlaTcxButton4; }
QPushButton* TfrmEjercicios::FlaTcxButton1() const { return ui->FlaTcxButton1; }

// Reads the list again in full and places the cursor on the active year's row, so that pressing
// Aceptar without choosing another row keeps that year. With no active year, the cursor stays
// where the reopened query leaves it.
void TfrmEjercicios::abrir()
{
    qryEjercicios->reabrir();
    qryEjercicios->leerTodo();
    if (const auto activo = EjercicioActivoActual()) qryEjercicios->localizar(QStringLiteral("EJERCICIO"), activo->ejercicio);
}

void TfrmEjercicios::btnAceptarClick()
{
    if (qryEjercicios->vacia()) {
        informar(kSinEjercicio);
        return;
    }
    // The year of the row under the cursor in the grid.
    const int ejercicio = qryEjercicios->campo(QStringLiteral("EJERCICIO")).entero();
    const auto activo = EjercicioActivoActual();
    // Lines are moved only when no year is active or another row was chosen; choosing the active
    // year again just leaves the list.
    if (!activo || activo->ejercicio != ejercicio) {
        ActivarConEspera(ejercicio, this);
        informar(QStringLiteral("El ejercicio activado es el ") + QString::number(ejercicio));
    }
    // Set before accept(), because closeEvent lets the dialog close only once this flag is true.
    m_salir = true;
    accept();
}

void TfrmEjercicios::FlaTcxButton4Click()
{
    // The list is read again after the create window closes, whether a year was created or not.
    AltaEjercicio(this);
    abrir();
}

// Deletes the selected year. The grid's own CERRADO and ACTIVADO values give a quick refusal
// first; EliminarEjercicio then checks the row again, so a grid that is out of date cannot cause a
// wrong deletion.
void TfrmEjercicios::FlaTcxButton1Click()
{
    if (qryEjercicios->vacia()) return;
    if (MostrarMensaje(QStringLiteral("ATENCION: Si elimina el ejercicio contable eliminará todos los \r\nmovimientos de dicho "
                                      "ejercicio, ¿Está seguro de continuar?"),
                       mtConfirmacion, mbSi | mbNo)
        != mrSi)
        return;
    // The flag is trimmed before comparison, so an 'S' padded with blanks still counts as closed.
    if (Recortar(qryEjercicios->campo(QStringLiteral("CERRADO")).texto()) == QLatin1String("S")) {
        MostrarMensaje(kBorrarCerrado, mtAtencion, mbOk);
        return;
    }
    if (Recortar(qryEjercicios->campo(QStringLiteral("ACTIVADO")).texto()) == QLatin1String("S")) {
        MostrarMensaje(kBorrarActivo, mtAtencion, mbOk);
        return;
    }
    // The row is read again under lock: another workstation may have activated, closed or
    // deleted it meanwhile, and the user is told which.
    const ResultadoEliminar r = EliminarEjercicio(qryEjercicios->campo(QStringLiteral("CODIGO")).entero());
    // The list is read again before any message, so the grid already shows the result that the
    // message describes.
    abrir();
    switch (r) {
    case ResultadoEliminar::Eliminado: informar(QStringLiteral("El ejercicio se ha eliminado correctamente")); break;
    case ResultadoEliminar::Cerrado: MostrarMensaje(kBorrarCerrado, mtAtencion, mbOk); break;
    case ResultadoEliminar::Activo: MostrarMensaje(kBorrarActivo, mtAtencion, mbOk); break;
    case ResultadoEliminar::NoExiste:
        MostrarMensaje(QStringLiteral("El ejercicio ya no existe: se ha eliminado desde otro puesto"), mtAtencion, mbOk);
        break;
    }
}

// Left empty so that rejecting the dialog, for example with Esc, does nothing.
void TfrmEjercicios::reject()
{
    // Esc does not leave the list.
}

// Any other close attempt is ignored until btnAceptarClick has set m_salir.
void TfrmEjercicios::closeEvent(QCloseEvent* e)
{
    if (m_salir) QDialog::closeEvent(e);
    else e->ignore();
}

// ---------------------------------------------------------------- a new year

TfrmAltaEjercicio::TfrmAltaEjercicio(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAltaEjercicio>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaEjercicio"));
    // Defaults are the current calendar year, importing from the year before: year N imports from
    // N - 1.
    const int ano = QDate::currentDate().year();
    ui->edAno->setValue(ano);
    ui->edAnoImportar->setValue(ano - 1);
    // The import year can be edited only while import is checked, and the toggled connection keeps
    // the two in step.
    ui->edAnoImportar->setEnabled(ui->chkImportar->isChecked());
    connect(ui->chkImportar, &QCheckBox::toggled, ui->edAnoImportar, &QWidget::setEnabled);
    connect(ui->btnAlta, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAltaClick(); }); });
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmAltaEjercicio::~TfrmAltaEjercicio() = default;

QSpinBox* TfrmAltaEjercicio::edAno() const { return ui->edAno; }
QCheckBox* TfrmAltaEjercicio::chkImportar() const { return ui->chkImportar; }
QSpinBox* TfrmAltaEjercicio::edAnoImportar() const { return ui->edAnoImportar; }
QPushButton* TfrmAltaEjercicio::btnAlta() const { return ui->btnAlta; }
QPushButton* TfrmAltaEjercicio::btnCancelar() const { return ui->btnCancelar; }

void TfrmAltaEjercicio::btnAltaClick()
{
    // Commits any text still being typed into the spin boxes, so that value() reflects what the
    // user sees.
    ui->edAno->interpretText();
    ui->edAnoImportar->interpretText();
    const int ano = ui->edAno->value();
    const bool importar = ui->chkImportar->isChecked();
    const int anoImportar = ui->edAnoImportar->value();
    // Refuses a year that already has a row in EJERCICIOS before anything is written.
    if (dm->escalar(QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS WHERE EJERCICIO =:EJERCICIO"),
                    {{QStringLiteral("EJERCICIO"), ano}})
            .toInt()
        > 0) {
        informar(QStringLiteral("El ejercicio no se puede crear porque ya existe"));
        ui->edAno->setFocus();
        return;
    }
    // The source year must be earlier: creating year 10 with import from 10 or from 11 is refused.
    if (importar && anoImportar >= ano) {
        informar(QStringLiteral("No se puede importar de un ejercicio igual o posterior al que está creado"));
        ui->edAno->setFocus();
        return;
    }
    // 0 tells CrearEjercicio to import nothing.
    CrearEjercicio(ano, importar ? anoImportar : 0);
    informar(QStringLiteral("El nuevo ejercicio se ha creado correctamente"));
    accept();
}

// ---------------------------------------------------------------- the opening entry

TfrmApertura::TfrmApertura(int ejercicio, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmApertura>()), m_ejercicio(ejercicio)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmApertura"));
    // Defaults the year to open from to the calendar year before the current one.
    ui->edAno->setValue(QDate::currentDate().year() - 1);
    connect(ui->btnGenerar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnGenerarClick(); }); });
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmApertura::~TfrmApertura() = default;

QSpinBox* TfrmApertura::edAno() const { return ui->edAno; }
QPushButton* TfrmApertura::btnGenerar() const { return ui->btnGenerar; }
QPushButton* TfrmApertura::btnCancelar() const { return ui->btnCancelar; }

void TfrmApertura::btnGenerarClick()
{
    ui->edAno->interpretText();
    const int origen = ui->edAno->value();
    // The source must come before the year being opened: opening year 10 from 10 or from 11 is
    // refused before any database work.
    if (origen >= m_ejercicio) {
        informar(QStringLiteral("No se puede importar de un ejercicio igual o posterior al ejercicio actual"));
        ui->edAno->setFocus();
        return;
    }
    // The checks made before the window opened are made again under the year's lock: another
    // workstation may have opened or closed the year meanwhile.
    const ResultadoApertura r = GenerarAsientoApertura(m_ejercicio, origen);
    // Hecha accepts the window. YaExiste, Cerrado and SinEjercicio break out to the reject() at
    // the end, since choosing another source year cannot help. SinOrigen, Descuadrado and
    // SinSaldos return with the window still open and focus on the year, so that another source
    // year can be tried.
    switch (r.estado) {
    case ResultadoApertura::Hecha:
        informar(QStringLiteral("El asiento de apertura se ha generado correctamente"));
        accept();
        return;
    case ResultadoApertura::YaExiste: informar(kAperturaExiste); break;
    case ResultadoApertura::Cerrado: informar(kAperturaCerrado); break;
    case ResultadoApertura::SinEjercicio: informar(kNingunoActivo); break;
    case ResultadoApertura::SinOrigen:
        informar(QStringLiteral("No se ha generado el asiento de apertura porque no existe el ejercicio %1").arg(origen));
        ui->edAno->setFocus();
        return;
    case ResultadoApertura::Descuadrado: {
        // diferencia is debits minus credits, so its sign picks the wording and the amount is
        // always shown positive. For example, -12.50 reads as credits exceeding debits by 12.50.
        const bool debe = r.diferencia > Currency();
        MostrarMensaje(QStringLiteral("No se ha generado el asiento de apertura porque los apuntes del ejercicio %1 no cuadran: "
                                      "el %2 supera al %3 en %4")
                           .arg(QString::number(origen), debe ? QStringLiteral("debe") : QStringLiteral("haber"),
                                debe ? QStringLiteral("haber") : QStringLiteral("debe"),
                                formatearImporte(debe ? r.diferencia : -r.diferencia, false, 2)),
                       mtAtencion, mbOk);
        ui->edAno->setFocus();
        return;
    }
    case ResultadoApertura::SinSaldos:
        // A year that ended with every account at nothing opens nothing.
        informar(QStringLiteral("No se ha generado el asiento de apertura porque el ejercicio %1 no tiene saldos").arg(origen));
        ui->edAno->setFocus();
        return;
    }
    // Reached only by the break cases; closes the window as cancelled.
    reject();
}

// ---------------------------------------------------------------- the closing

TfrmCierreEjercicio::TfrmCierreEjercicio(int ejercicio, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCierreEjercicio>()), m_ejercicio(ejercicio)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCierreEjercicio"));
    ui->edEjercicio->setText(QString::number(ejercicio));
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnCerrarClick(); }); });
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmCierreEjercicio::~TfrmCierreEjercicio() = default;

QLineEdit* TfrmCierreEjercicio::edEjercicio() const { return ui->edEjercicio; }
QPushButton* TfrmCierreEjercicio::btnCerrar() const { return ui->btnCerrar; }
QPushButton* TfrmCierreEjercicio::btnCancelar() const { return ui->btnCancelar; }

// Every outcome other than Hecho rejects the window. For a Hecho result, each later year in
// aperturasDistintas gets its own warning after the success message.
void TfrmCierreEjercicio::btnCerrarClick()
{
    if (MostrarMensaje(QStringLiteral("¿Está seguro de realizar el cierre de ejercicio?"), mtConfirmacion, mbSi | mbNo) != mrSi)
        return;
    const ResultadoCierre r = RealizarCierre(m_ejercicio);
    switch (r.estado) {
    case ResultadoCierre::Hecho:
        informar(QStringLiteral("Cierre realizado correctamente"));
        // An opening made from this year before it was closed, and not as it closed.
        for (int ano : r.aperturasDistintas)
            MostrarMensaje(QStringLiteral("El asiento de apertura del ejercicio %1 se generó antes de este cierre y no se "
                                          "corresponde con él: elimínelo y genérelo de nuevo desde el ejercicio %1")
                               .arg(ano),
                           mtAtencion, mbOk);
        accept();
        return;
    case ResultadoCierre::YaCerrado:
        // Closed meanwhile from another workstation.
        informar(QStringLiteral("El ejercicio ya está cerrado"));
        reject();
        return;
    case ResultadoCierre::NoActivo:
        // Another workstation activated another year since this window was opened.
        MostrarMensaje(QStringLiteral("No se ha realizado el cierre porque el ejercicio %1 ya no es el ejercicio activo: "
                                      "se ha activado otro ejercicio desde otro puesto")
                           .arg(m_ejercicio),
                       mtAtencion, mbOk);
        reject();
        return;
    case ResultadoCierre::Descuadrado:
        // Nothing written, the year still open: the entries named are to be put right first.
        MostrarMensaje(MensajeDescuadre(r), mtAtencion, mbOk);
        reject();
        return;
    }
}

// ---------------------------------------------------------------- procedures

void GestionEjercicios()
{
    // Journal windows must close first, because activating a year moves journal lines between
    // DIARIO and DIARIO_HISTORICO. If one stays open, the list is not shown.
    if (!CerrarVentanasDiario()) return;
    TfrmEjercicios w;
    // The list is shown only when ejecutarConAviso returns true for loading it.
    if (ejecutarConAviso([&] { w.abrir(); })) w.exec();
}

void AltaEjercicio(QWidget* padre)
{
    // Modal; the list of years reads itself again after this returns.
    TfrmAltaEjercicio w(padre);
    w.exec();
}

void AsientoApertura()
{
    // Here the journal windows are closed before the checks, so a refusal below still leaves them
    // closed.
    if (!CerrarVentanasDiario()) return;
    const auto activo = EjercicioActivoActual();
    if (!activo) {
        informar(kNingunoActivo);
        return;
    }
    // The opening entry is known by its kind, not by a comment any line may carry.
    if (dm->escalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO WHERE CLASE_ASIENTO = :CLASE and "
                                   "ejercicio_contable =:ejercicio"),
                    {{QStringLiteral("CLASE"), kClaseApertura}, {QStringLiteral("ejercicio"), activo->ejercicio}})
            .toInt()
        != 0) {
        informar(kAperturaExiste);
        return;
    }
    // This checks the row read by EjercicioActivoActual; GenerarAsientoApertura repeats it under
    // the year's lock.
    if (activo->cerrado) {
        informar(kAperturaCerrado);
        return;
    }
    // The window asks for the source year; the opening itself is written by
    // GenerarAsientoApertura.
    TfrmApertura w(activo->ejercicio);
    w.exec();
}

void CierreEjercicio()
{
    // Unlike AsientoApertura, the checks come before the journal windows are closed, so a refusal
    // leaves those windows open.
    const auto activo = EjercicioActivoActual();
    if (!activo) {
        informar(kNingunoActivo);
        return;
    }
    if (activo->cerrado) {
        informar(QStringLiteral("El ejercicio ya está cerrado"));
        return;
    }
    // The closing posts new entries to the year's journal, so its windows are closed only once the
    // closing is going ahead.
    if (!CerrarVentanasDiario()) return;
    TfrmCierreEjercicio w(activo->ejercicio);
    w.exec();
}
