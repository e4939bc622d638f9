// The account window and the procedures that open it; see frmcuentaconta.h and cuentas.h.
#include "frmcuentaconta.h"
#include "cuentas.h"
#include "ui_frmcuentaconta.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/selectores.h"
#include "core/util/utilidades.h"

#include <QAction>
#include <QRegularExpression>

namespace {

// Opens the whole chart only so that AltaCuentaContable has an open data set to insert the new row
// into; kUna below opens just the one account bound to :CUENTA.
const QString kNueva = QStringLiteral("select  * from conta_cuentas ORDER BY CUENTA");
const QString kUna = QStringLiteral(" SELECT * FROM CONTA_CUENTAS WHERE CUENTA =:CUENTA");

// A code is whole when it has its three digits, the dash and its seven digits.
bool codigoCompleto(const QString& cuenta)
{
    // Built once and anchored at both ends, so "472-0000001" matches but "472-000001" (six digits
    // after the dash) or a code with trailing characters does not.
    static const QRegularExpression patron(QStringLiteral("^\\d{3}-\\d{7}$"));
    return patron.match(cuenta).hasMatch();
}

} // namespace

TfrmCuentaConta::TfrmCuentaConta(QWidget* parent) : TfrmHijoModal(parent), ui(std::make_unique<Ui::TfrmCuentaConta>())
{
    setObjectName(QStringLiteral("frmCuentaConta"));
    setWindowTitle(QStringLiteral("Mantenimiento de cuentas contables"));
    ui->setupUi(panel());

    // Saves write back to CONTA_CUENTAS, finding the row by its CUENTA column.
    qryDatos->setTablaActualizacion(QStringLiteral("CONTA_CUENTAS"), {QStringLiteral("CUENTA")});
    // The window edits a single row, so the base's navigation, new, delete, search, print and exit
    // actions are hidden; botonesEdicion disables the same seven again.
    for (RolBoton rol : {RolBoton::Nuevo, RolBoton::Borrar, RolBoton::Anterior, RolBoton::Siguiente, RolBoton::Buscar,
                         RolBoton::Imprimir, RolBoton::Salir})
        if (QAction* a = boton(rol)) a->setVisible(false);

    for (EditorImporte* e : {ui->edPorcentajeIva, ui->edRecEqui, ui->edPorcentajeIrpf}) e->setDecimales(2);
    // No item chosen at first, so an unset TIPOIRPF does not show as the first option of the list.
    ui->cbTipo->setCurrentIndex(-1);

    // Ties each box to its column of qryDatos; the binder is a Qt child of this window and goes
    // with it.
    m_enlazador = new Enlazador(qryDatos, this);
    m_enlazador->enlazar(ui->edCuenta, QStringLiteral("CUENTA"));
    m_enlazador->enlazar(ui->edDescripcion, QStringLiteral("DESCRIPCION"));
    m_enlazador->enlazar(ui->edNif, QStringLiteral("NIF"));
    m_enlazador->enlazar(ui->edDir, QStringLiteral("DIR"));
    m_enlazador->enlazar(ui->edMunicipio, QStringLiteral("POB"));
    m_enlazador->enlazar(ui->edCP, QStringLiteral("CP"));
    m_enlazador->enlazar(ui->edProvincia, QStringLiteral("PROVINCIA"));
    m_enlazador->enlazar(ui->edTelefono1, QStringLiteral("TELEFONO1"));
    m_enlazador->enlazar(ui->edTelefono2, QStringLiteral("TELEFONO2"));
    m_enlazador->enlazar(ui->edTelefono3, QStringLiteral("TELEFONO3"));
    m_enlazador->enlazar(ui->edMail, QStringLiteral("MAIL"));
    m_enlazador->enlazar(ui->edPorcentajeIva, QStringLiteral("PORCENTAJEIVA"));
    m_enlazador->enlazar(ui->edRecEqui, QStringLiteral("REC_EQUI"));
    m_enlazador->enlazar(ui->edPorcentajeIrpf, QStringLiteral("PORCENTAJEIRPF"));
    m_enlazador->enlazar(ui->cbTipo, QStringLiteral("TIPOIRPF"));

    // The panels follow the code both while it is typed and when the data set moves to another
    // row; the call below runs before any row is open, with an empty code, so both panels start
    // hidden.
    connect(ui->edCuenta, &QLineEdit::textChanged, this, &TfrmCuentaConta::ActualizarPaneles);
    connect(qryDatos, &Consulta::desplazada, this, &TfrmCuentaConta::ActualizarPaneles);
    connect(ui->bMunicipio, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bMunicipioClick(); }); });
    ActualizarPaneles();

    resize(600, 560);
}

TfrmCuentaConta::~TfrmCuentaConta() = default;

EditorCuenta* TfrmCuentaConta::edCuenta() const { return ui->edCuenta; }
QLineEdit* TfrmCuentaConta::edDescripcion() const { return ui->edDescripcion; }
QLineEdit* TfrmCuentaConta::edMunicipio() const { return ui->edMunicipio; }
QLineEdit* TfrmCuentaConta::edProvincia() const { return ui->edProvincia; }
QLineEdit* TfrmCuentaConta::edCP() const { return ui->edCP; }
QToolButton* TfrmCuentaConta::bMunicipio() const { return ui->bMunicipio; }
QGroupBox* TfrmCuentaConta::pnIva() const { return ui->pnIva; }
QGroupBox* TfrmCuentaConta::pnIrpf() const { return ui->pnIrpf; }
EditorImporte* TfrmCuentaConta::edPorcentajeIva() const { return ui->edPorcentajeIva; }
EditorImporte* TfrmCuentaConta::edRecEqui() const { return ui->edRecEqui; }
EditorImporte* TfrmCuentaConta::edPorcentajeIrpf() const { return ui->edPorcentajeIrpf; }
QComboBox* TfrmCuentaConta::cbTipo() const { return ui->cbTipo; }

void TfrmCuentaConta::FormShow()
{
    TfrmHijoModal::FormShow();
    ActualizarPaneles();
    // The town button is enabled only when a municipality picker is available; the code box gets
    // the focus only when it is editable, which ModificaCuentaContable turns off.
    ui->bMunicipio->setEnabled(haySeleccionarMunicipio());
    if (ui->edCuenta->isEnabled()) {
        ui->edCuenta->setFocus();
        ui->edCuenta->setCursorPosition(0);
    }
}

void TfrmCuentaConta::ActualizarPaneles()
{
    // Example: "477-0000003" gives group "477", so the VAT panel shows and the withholding panel
    // hides; "430-0000001" hides both, and a code shorter than three characters matches no group.
    const QString grupo = ui->edCuenta->text().left(3);
    const bool iva = grupo == QLatin1String("472") || grupo == QLatin1String("477");
    const bool irpf = grupo == QLatin1String("470") || grupo == QLatin1String("475");
    ui->pnIva->setHidden(!iva);
    ui->pnIrpf->setHidden(!irpf);
}

void TfrmCuentaConta::botonesEdicion(bool edicion)
{
    TfrmHijoModal::botonesEdicion(edicion);
    // Runs after the base call, which sets the buttons for the edit state; otherwise those actions
    // could be enabled again.
    for (RolBoton rol : {RolBoton::Nuevo, RolBoton::Borrar, RolBoton::Anterior, RolBoton::Siguiente, RolBoton::Buscar,
                         RolBoton::Imprimir, RolBoton::Salir})
        if (QAction* a = boton(rol)) a->setEnabled(false);
}

void TfrmCuentaConta::qryDatosNewRecord()
{
    TfrmHijoModal::qryDatosNewRecord();
    // A new row gets 0 rather than null in both percentages; the IRPF pickers of the list skip
    // accounts whose percentage is 0 or null, so a new account stays out of them until one is set.
    qryDatos->campo(QStringLiteral("PORCENTAJEIVA")).setEntero(0);
    qryDatos->campo(QStringLiteral("PORCENTAJEIRPF")).setEntero(0);
}

bool TfrmCuentaConta::validaDatos()
{
    // Each refusal shows the error, puts the focus on the box to correct and returns false, so the
    // first failed check ends the rest.
    auto rechazar = [](const QString& mensaje, QWidget* foco) {
        MostrarMensaje(mensaje, mtError, mbOk);
        foco->setFocus();
        return false;
    };
    // An editor holding only its dash yields "-", which counts as no code at all.
    const QString cuenta = Recortar(ui->edCuenta->cuenta());
    const bool nueva = qryDatos->estado() == Consulta::Estado::Insertando;
    if (cuenta.isEmpty() || cuenta == QLatin1String("-"))
        return rechazar(QStringLiteral("Debe indicar el número de la cuenta"), ui->edCuenta);
    // A partly typed code would sort among the wrong accounts and fall outside the pickers'
    // ranges; an account already stored keeps the code it has.
    if (nueva && !codigoCompleto(cuenta))
        return rechazar(QStringLiteral("El número de la cuenta está incompleto"), ui->edCuenta);
    if (Recortar(ui->edDescripcion->text()).isEmpty())
        return rechazar(QStringLiteral("Debe indicar la descripción de la cuenta"), ui->edDescripcion);
    // Read from the data set rather than the combo; required only while the panel shows, that is
    // for groups 470 and 475.
    if (!ui->pnIrpf->isHidden() && Recortar(qryDatos->valor(QStringLiteral("TIPOIRPF")).toString()).isEmpty())
        return rechazar(QStringLiteral("Debe indicar el tipo de IRPF"), ui->cbTipo);
    // Asks the database itself, so an account added from elsewhere since the window opened is
    // still caught; only new rows are checked, since an edited row cannot change its code.
    if (nueva
        && !dm->primeraFila(QStringLiteral("SELECT * FROM CONTA_CUENTAS WHERE CUENTA =:CUENTA "), {{QStringLiteral("CUENTA"), cuenta}})
                .isEmpty())
        return rechazar(QStringLiteral("La cuenta ya existe"), ui->edCuenta);
    return true;
}

void TfrmCuentaConta::bPostClick()
{
    if (!validaDatos()) return;
    TfrmHijoModal::bPostClick();
    // "No" leaves the row in edit: it goes with the window.
    m_grabada = m_grabada || (!qryDatos->editando() && !qryDatos->hayCambiosPendientes());
    cerrar();
}

void TfrmCuentaConta::bCancelClick()
{
    TfrmHijoModal::bCancelClick();
    cerrar();
}

void TfrmCuentaConta::cerrar()
{
    // Drops the open edit and the cached updates so nothing unsaved is written after the window
    // goes; accept() is called either way, so callers read grabada() instead of the dialog result.
    if (qryDatos->editando()) qryDatos->cancelar();
    qryDatos->cancelarActualizaciones();
    accept();
}

void TfrmCuentaConta::bMunicipioClick()
{
    if (!haySeleccionarMunicipio()) return;
    QString provincia = Recortar(qryDatos->valor(QStringLiteral("PROVINCIA")).toString());
    QString municipio = Recortar(qryDatos->valor(QStringLiteral("POB")).toString());
    QString pais = region.Pais;
    // The picker may change province, town and country in place; a cancel or an empty province
    // returns without touching the row.
    if (!SeleccionarMunicipioRegistrado(provincia, municipio, pais, this) || Recortar(provincia).isEmpty()) return;
    // The row goes into edit only when it is not already, then the trimmed values are written to
    // its fields and shown through the binder.
    if (!qryDatos->editando()) qryDatos->editar();
    qryDatos->campo(QStringLiteral("PROVINCIA")).setTexto(Recortar(provincia));
    qryDatos->campo(QStringLiteral("POB")).setTexto(Recortar(municipio));
    ui->edCP->setFocus();
}

// ---------------------------------------------------------------- procedures

bool AltaCuentaContable(QWidget* padre)
{
    // The window lives on the stack and is freed on return; when opening fails ejecutarConAviso
    // gives false and it is never shown.
    TfrmCuentaConta w(padre);
    const bool abierta = ejecutarConAviso([&] {
        w.qryDatos->setSql(kNueva);
        w.qryDatos->abrir();
        w.qryDatos->insertar();
    });
    if (!abierta) return false;
    w.mostrar();
    return w.grabada();
}

bool ModificaCuentaContable(const QString& cuenta, QWidget* padre)
{
    TfrmCuentaConta w(padre);
    bool hay = false;
    const bool abierta = ejecutarConAviso([&] {
        w.qryDatos->setSql(kUna);
        w.qryDatos->setParametro(QStringLiteral("CUENTA"), cuenta);
        w.qryDatos->abrir();
        // Editing an empty data set would insert a row: an account that is not there is not opened.
        hay = !w.qryDatos->vacia();
        if (hay) w.qryDatos->editar();
    });
    if (!abierta || !hay) return false;
    // The key cannot be changed on an existing account, so the duplicate check in validaDatos is
    // needed only for new ones.
    w.edCuenta()->setEnabled(false);
    w.mostrar();
    return w.grabada();
}
