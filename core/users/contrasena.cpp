// User administration window; see contrasena.h.
#include "contrasena.h"

#include "usuarios.h"
#include "ui_contrasena.h"

#include "core/bases/rechazoborrado.h"
#include "core/data/dm.h"
#include "core/state/globales.h"
#include "core/ui/edicion.h"
#include "core/ui/mensajes.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

// Each permission column with its box, in the window's order.
struct Casilla {
    // Column of the USUARIOS table that holds the flag. bGrabarClick writes it as "S" or "N", and
    // cargarFila reads it back trimmed.
    const char* columna;
    // Pointer to the Ui member, so one table drives loading, saving and the administrator rule for
    // all eleven boxes without naming each box.
    QCheckBox* Ui::TfrmContrasena::*casilla;
};
// This order is the order of the SET clause built in bGrabarClick. Adding a permission means a
// column here and a matching Ui box.
const Casilla kCasillas[] = {
    {"ADMINISTRADOR", &Ui::TfrmContrasena::chkAdministrador},
    {"SOLOSUAGENDA", &Ui::TfrmContrasena::chkSoloSuAgenda},
    {"OCULTARPRIVILEGIOS", &Ui::TfrmContrasena::chkOcultarPrivilegios},
    {"OCULTARCONFIGURACION", &Ui::TfrmContrasena::chkOcultarConfiguracion},
    {"OCULTARTABLAS", &Ui::TfrmContrasena::chkOcultarTablas},
    {"OCULTARFACTURACION", &Ui::TfrmContrasena::chkOcultarFacturacion},
    {"OCULTARDISENOPLANTILLAS", &Ui::TfrmContrasena::chkOcultarDisenoPlantillas},
    {"OCULTARDISENOFACTURAS", &Ui::TfrmContrasena::chkOcultarDisenoFacturas},
    {"SOLOSUSEXPEDIENTES", &Ui::TfrmContrasena::chkSoloSusExpedientes},
    {"OCULTAHACERFACTURAS", &Ui::TfrmContrasena::chkOcultaHacerFacturas},
    {"OCULTAR_CONTABILIDAD", &Ui::TfrmContrasena::chkOcultarContabilidad},
};

// A flag as the table stores it: "S" when checked, "N" otherwise.
QString sn(bool marcado) { return marcado ? QStringLiteral("S") : QStringLiteral("N"); }

} // namespace

// Builds the toolbar and puts it first in layoutPrincipal, then loads the list with code -1. No
// row has that code, so the first user is selected when there is one.
TfrmContrasena::TfrmContrasena(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmContrasena>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmContrasena"));

    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_acNuevo = barra->addAction(QStringLiteral("Nuevo"));
    m_acNuevo->setObjectName(QStringLiteral("acNuevo"));
    m_acBorrar = barra->addAction(QStringLiteral("Borrar"));
    m_acBorrar->setObjectName(QStringLiteral("acBorrar"));
    m_acCerrar = barra->addAction(QStringLiteral("Cerrar"));
    m_acCerrar->setObjectName(QStringLiteral("acCerrar"));
    ui->layoutPrincipal->insertWidget(0, barra);

    // The name, both password boxes and the modification password are upper-cased as typed.
    // Passwords are compared after claves::normalizar upper-cases them as well.
    for (QLineEdit* e : {ui->edUsuario, ui->edContrasena, ui->edConfirmar, ui->edClave}) forzarMayusculas(e);

    connect(m_acNuevo, &QAction::triggered, this, &TfrmContrasena::bNuevoClick);
    connect(m_acBorrar, &QAction::triggered, this, &TfrmContrasena::bBorrarClick);
    connect(m_acCerrar, &QAction::triggered, this, &QDialog::reject);
    connect(ui->bGrabar, &QPushButton::clicked, this, &TfrmContrasena::bGrabarClick);
    connect(ui->bCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Toggling the administrator box clears and disables the other boxes at once, not only when
    // saving.
    connect(ui->chkAdministrador, &QCheckBox::toggled, this, &TfrmContrasena::aplicarReglaAdministrador);
    // Moving in the list loads a row only while no failed save is pending, so the values typed for
    // that save are not overwritten. The signal's other arguments are dropped, and -1 means no
    // current cell.
    connect(ui->grdUsuarios, &QTableWidget::currentCellChanged, this, [this](int fila) {
        if (!m_pendiente && fila >= 0) cargarFila(fila);
    });

    // Starts with the list enabled and white.
    setPendiente(false);
    abrirLista(-1);
}

TfrmContrasena::~TfrmContrasena()
{
    // borrarNuevosSinNombre may throw from the database, and an exception leaving a destructor
    // ends the program, so it is swallowed here. done is where it gets reported.
    try {
        borrarNuevosSinNombre();
    } catch (...) {
    }
}

int TfrmContrasena::codigoActual() const
{
    // The grid's row index maps straight to m_filas, because abrirLista fills both in the same
    // order. No current row, or one out of range, gives -1.
    const int f = ui->grdUsuarios->currentRow();
    return (f >= 0 && f < m_filas.size()) ? m_filas.at(f).value(QStringLiteral("CODIGO")).toInt() : -1;
}

QList<QCheckBox*> TfrmContrasena::casillasNoAdministrador() const
{
    // Every box except chkAdministrador itself: the ten that the administrator flag overrides.
    QList<QCheckBox*> r;
    for (const Casilla& c : kCasillas)
        if ((ui.get()->*(c.casilla)) != ui->chkAdministrador) r << ui.get()->*(c.casilla);
    return r;
}

void TfrmContrasena::abrirLista(int codigo)
{
    // m_filas is rebuilt from the table, sorted by name, on each call. The statement's block
    // closes it before the grid is touched.
    m_filas.clear();
    {
        fb::Sentencia s(dm->datos, dm->transacion, QStringLiteral("select  * from usuarios order by usuario"));
        s.ejecutar();
        while (s.siguiente()) m_filas << s.fila();
    }
    // The first row is the default, and a row whose CODIGO equals codigo replaces it. For example,
    // codigo 7 on the third row gives actual 2, and codigo -1 keeps 0. An empty table gives -1,
    // which clears the current cell and loads nothing.
    int actual = m_filas.isEmpty() ? -1 : 0;
    {
        // Signals are blocked while the rows are rebuilt, so currentCellChanged does not call
        // cargarFila on a half-filled grid. The chosen row is loaded once, below.
        const QSignalBlocker b(ui->grdUsuarios);
        ui->grdUsuarios->setRowCount(static_cast<int>(m_filas.size()));
        for (int i = 0; i < m_filas.size(); ++i) {
            ui->grdUsuarios->setItem(i, 0, new QTableWidgetItem(m_filas.at(i).value(QStringLiteral("USUARIO")).toString().trimmed()));
            if (m_filas.at(i).value(QStringLiteral("CODIGO")).toInt() == codigo) actual = i;
        }
        ui->grdUsuarios->setCurrentCell(actual, 0);
    }
    if (actual >= 0) cargarFila(actual);
}

void TfrmContrasena::cargarFila(int fila)
{
    // The password boxes are cleared on every load, so a stored password never reaches the window.
    const QVariantMap& f = m_filas.at(fila);
    ui->edUsuario->setText(f.value(QStringLiteral("USUARIO")).toString().trimmed());
    ui->edContrasena->clear();
    ui->edConfirmar->clear();
    ui->edClave->clear();
    // The boxes are re-enabled first, so a row loaded after an administrator's row starts with
    // usable boxes. aplicarReglaAdministrador disables them again when this user is an
    // administrator.
    for (QCheckBox* c : casillasNoAdministrador()) c->setEnabled(true);
    for (const Casilla& c : kCasillas)
        (ui.get()->*(c.casilla))->setChecked(f.value(QLatin1String(c.columna)).toString().trimmed() == QLatin1String("S"));
    aplicarReglaAdministrador();
}

void TfrmContrasena::aplicarReglaAdministrador()
{
    const bool admin = ui->chkAdministrador->isChecked();
    for (QCheckBox* c : casillasNoAdministrador()) {
        // Checking the administrator box clears the other flags, and bGrabarClick saves them as
        // "N". Unchecking it only re-enables them; they stay cleared.
        if (admin) c->setChecked(false);
        c->setEnabled(!admin);
    }
}

void TfrmContrasena::setPendiente(bool pendiente)
{
    m_pendiente = pendiente;
    ui->grdUsuarios->setEnabled(!pendiente);
    QPalette p = ui->grdUsuarios->palette();
    const QColor fondo = pendiente ? QColor(223, 223, 223) : QColor(Qt::white);
    // The grey base is set in all three colour groups, so the disabled grid looks the same whether
    // the window is active or not.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, QPalette::Base, fondo);
    ui->grdUsuarios->setPalette(p);
}

void TfrmContrasena::bGrabarClick()
{
    const int codigo = codigoActual();
    // Nothing to save when the list is empty.
    if (codigo < 0) return;
    // Shows the error and focuses the offending field; returning its call ends bGrabarClick.
    auto error = [](const QString& texto, QWidget* campo) {
        MostrarMensaje(texto, mtError, mbOk, 0);
        campo->setFocus(Qt::OtherFocusReason);
    };

    const QString nombre = ui->edUsuario->text().trimmed();
    const QString clave = ui->edContrasena->text().trimmed();
    const QString confirmacion = ui->edConfirmar->text().trimmed();
    QVariantMap guardada;
    try {
        // The stored password and modification password are read again from the database, not from
        // m_filas, so the checks below use current values.
        guardada = dm->primeraFila(QStringLiteral("SELECT ACCESO_CONTRASENA, CLAVE_PERSONALES FROM USUARIOS WHERE CODIGO =:CODIGO "),
                                   {{QStringLiteral("CODIGO"), codigo}});
    } catch (const std::exception&) {
        MostrarMensaje(QStringLiteral("No ha sido posible grabar los cambios"), mtError, mbOk, 0);
        return;
    }
    // If the user has a password and both boxes are empty, it is kept. If there is no password and
    // the boxes are empty, "Debe indicar la contraseña" appears. If either box is filled, both
    // must match.
    const bool teniaClave = !guardada.value(QStringLiteral("ACCESO_CONTRASENA")).toString().trimmed().isEmpty();
    // Both boxes left empty on a user who has a password: his password stays as it is.
    const bool mantenerClave = clave.isEmpty() && confirmacion.isEmpty() && teniaClave;

    // The checks run in this order: name, then password, then the modification password. The first
    // failure stops the save.
    if (nombre.isEmpty()) return error(QStringLiteral("Debe indicar el usuario"), ui->edUsuario);
    if (!mantenerClave) {
        if (clave.isEmpty()) return error(QStringLiteral("Debe indicar la contraseña"), ui->edContrasena);
        if (clave != confirmacion)
            return error(QStringLiteral("La contraseña no coincide con la contraseña de confirmación"), ui->edConfirmar);
    }
    const QString claveDatos = guardada.value(QStringLiteral("CLAVE_PERSONALES")).toString();
    // When the user has a modification password, the Clave box must match it through
    // claves::coincide, hashed or plain, before anything is written.
    if (!claveDatos.trimmed().isEmpty() && !claves::coincide(claveDatos, ui->edClave->text())) {
        MostrarMensaje(QStringLiteral("La contraseña para modificar los datos no es correcta, no tiene \r\npermiso para realizar esta acción"),
                       mtInformacion, mbOk, 0);
        return;
    }

    try {
        // The name and CLAVE_PERSONALES are always written. ACCESO_CONTRASENA is added only for a
        // new password, then each flag in kCasillas order.
        QString sql = QStringLiteral("UPDATE USUARIOS SET USUARIO =:USUARIO, CLAVE_PERSONALES =:CLAVE_PERSONALES");
        QVariantMap p{{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("USUARIO"), nombre}};
        const QString clavePersonal = claves::normalizar(ui->edClave->text());
        // Whatever is typed in Clave becomes the stored modification password, as its hash. Left
        // empty, an empty string is stored.
        p.insert(QStringLiteral("CLAVE_PERSONALES"), clavePersonal.isEmpty() ? QString(QLatin1String("")) : claves::hash(clavePersonal));
        if (!mantenerClave) {
            sql += QStringLiteral(", ACCESO_CONTRASENA =:ACCESO_CONTRASENA");
            p.insert(QStringLiteral("ACCESO_CONTRASENA"), claves::hash(clave));
        }
        for (const Casilla& c : kCasillas) {
            // For example, "ADMINISTRADOR" adds ", ADMINISTRADOR =:ADMINISTRADOR"; the column name
            // doubles as the parameter name.
            sql += QStringLiteral(", %1 =:%1").arg(QLatin1String(c.columna));
            p.insert(QLatin1String(c.columna), sn((ui.get()->*(c.casilla))->isChecked()));
        }
        sql += QStringLiteral(" WHERE CODIGO =:CODIGO");
        UnidadTrabajo uow;
        // Exactly one row must change; zero means the code is gone, and that is reported like any
        // other failure. confirmar is reached only after a successful update.
        if (dm->ejecutar(sql, p) != 1) throw std::runtime_error("el usuario ya no existe");
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        // On failure the typed values stay on screen and the list stays locked. It unlocks after a
        // successful save, a new user or a deletion.
        setPendiente(true);
        // A duplicate-key error is read as another user already having this name.
        if (e.esDuplicado()) return error(QStringLiteral("Ya existe otro usuario con el nombre %1").arg(nombre), ui->edUsuario);
        MostrarMensaje(QStringLiteral("No ha sido posible grabar los cambios"), mtError, mbOk, 0);
        return;
    } catch (const std::exception&) {
        setPendiente(true);
        MostrarMensaje(QStringLiteral("No ha sido posible grabar los cambios"), mtError, mbOk, 0);
        return;
    }
    // Once saved with a name, an empty name being refused above, the user is no longer removed as
    // unnamed.
    m_nuevos.remove(codigo);
    setPendiente(false);
    MostrarMensaje(QStringLiteral("Los datos se han guardado correctamente"), mtInformacion, mbOk, 0);
    // Reloads the logged-in user's permissions, since he may have edited himself, then rebuilds
    // the list with this user selected.
    CargarPermisosUsuario(personal.CodUsuario);
    abrirLista(codigo);
}

void TfrmContrasena::bNuevoClick()
{
    // After confirmation, the NUEVO_USUARIO procedure returns the new row's code. The row is
    // committed at once, so the unnamed user exists in the table.
    if (MostrarMensaje(QStringLiteral("¿Está seguro de crear un nuevo usuario?"), mtConfirmacion, mbSi | mbNo, 0) != mrSi) return;
    int codigo = -1;
    try {
        UnidadTrabajo uow;
        codigo = dm->procedimiento(QStringLiteral("NUEVO_USUARIO")).valor(QStringLiteral("CODIGO")).toInt();
        uow.confirmar();
    } catch (const std::exception& e) {
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk, 0);
        return;
    }
    // Remembered so that closing the window removes the user if it is never saved with a name.
    m_nuevos.insert(codigo);
    setPendiente(false);
    // Selecting the new code loads its empty row. The name box then gets the focus with its text
    // selected.
    abrirLista(codigo);
    ui->edContrasena->clear();
    ui->edConfirmar->clear();
    ui->edClave->clear();
    ui->edUsuario->setFocus(Qt::OtherFocusReason);
    ui->edUsuario->selectAll();
}

void TfrmContrasena::bBorrarClick()
{
    const int codigo = codigoActual();
    if (codigo < 0) return;
    // Code 0 is the principal user, the one ValidarUsuario and CargarPermisosUsuario fall back to
    // as administrator.
    if (codigo == 0) {
        MostrarMensaje(QStringLiteral("Este usuario es el principal , y no se puede eliminar"), mtInformacion, mbOk, 0);
        return;
    }
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el usuario seleccionado?"), mtConfirmacion, mbSi | mbNo, 0) != mrSi)
        return;
    try {
        UnidadTrabajo uow;
        dm->ejecutar(QStringLiteral("DELETE FROM USUARIOS WHERE CODIGO =:CODIGO"), {{QStringLiteral("CODIGO"), codigo}});
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        // The database refusal is sorted into a row referenced elsewhere, a row in use whose
        // message is shown as a warning, or any other error.
        switch (ClasificarRechazoBorrado(e)) {
        case RechazoBorrado::Referenciado:
            MostrarMensaje(QStringLiteral("Imposible eliminar el registro porque está incluido en otras tablas"), mtInformacion, mbOk, 0);
            break;
        case RechazoBorrado::EnUso: // the lock's text names the user's row
            MostrarMensaje(e.mensaje(), mtAtencion, mbOk, 0);
            break;
        default:
            MostrarMensaje(e.mensaje(), mtError, mbOk, 0);
        }
        return;
    }
    m_nuevos.remove(codigo);
    setPendiente(false);
    // After a deletion the list is unlocked and reloaded with its first user selected.
    abrirLista(-1);
}

void TfrmContrasena::borrarNuevosSinNombre()
{
    if (m_nuevos.isEmpty() || !dm) return;
    // The set is emptied before the deletes, so a second call, from done and then the destructor,
    // does nothing even if a delete threw.
    const QSet<int> nuevos = std::exchange(m_nuevos, {});
    UnidadTrabajo uow;
    // The delete only matches rows still without a name, so a user of the set that got a name is
    // kept.
    for (int codigo : nuevos)
        dm->ejecutar(QStringLiteral("DELETE FROM USUARIOS WHERE CODIGO =:CODIGO AND (USUARIO IS NULL OR USUARIO = '')"),
                     {{QStringLiteral("CODIGO"), codigo}});
    uow.confirmar();
}

// Runs on accept and reject alike, so both Cerrar actions and Escape pass through here.
void TfrmContrasena::done(int r)
{
    // A user created with "Nuevo" and never given a name is not left behind.
    try {
        borrarNuevosSinNombre();
    } catch (const std::exception& e) {
        // The error is shown, but the window still closes.
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk, 0);
    }
    QDialog::done(r);
}
