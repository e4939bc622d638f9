// Log-in window; see entrada.h.
#include "entrada.h"

#include "usuarios.h"
#include "ui_entrada.h"

#include "core/data/firebird.h"
#include "core/ui/edicion.h"
#include "core/ui/mensajes.h"

#include <QKeyEvent>

TfrmEntrada::TfrmEntrada(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEntrada>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmEntrada"));
    // Both fields are upper-cased as typed. The event filter installed below handles their keys.
    forzarMayusculas(ui->edUsuario);
    forzarMayusculas(ui->edContrasena);
    ui->edUsuario->installEventFilter(this);
    ui->edContrasena->installEventFilter(this);
    connect(ui->bEntrar, &QPushButton::clicked, this, &TfrmEntrada::bEntrarClick);
    connect(ui->bSalir, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmEntrada::~TfrmEntrada() = default;

QLineEdit* TfrmEntrada::edUsuario() const { return ui->edUsuario; }
QLineEdit* TfrmEntrada::edContrasena() const { return ui->edContrasena; }
QPushButton* TfrmEntrada::bEntrar() const { return ui->bEntrar; }
QPushButton* TfrmEntrada::bSalir() const { return ui->bSalir; }

// Puts the focus on the user name each time the window is shown, after the base class's handling.
void TfrmEntrada::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui->edUsuario->setFocus(Qt::OtherFocusReason);
}

bool TfrmEntrada::eventFilter(QObject* objeto, QEvent* e)
{
    // Returning true consumes the key, so the line edit never receives it.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool intro = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (objeto == ui->edContrasena) {
            // In the password a space rubs out the last character, and Enter enters.
            if (k->key() == Qt::Key_Space) {
                ui->edContrasena->backspace();
                return true;
            }
            if (intro) {
                // click() emits clicked, so Enter runs bEntrarClick exactly as the button does.
                ui->bEntrar->click();
                return true;
            }
        } else if (objeto == ui->edUsuario && intro) {
            // Enter in the user name moves to the password instead of pressing a default button.
            ui->edContrasena->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, e);
}

void TfrmEntrada::bEntrarClick()
{
    int codigo = -1;
    try {
        // ComprobarAcceso returns -1 when no user of that name has a matching password. Database
        // errors are shown, and the window stays open.
        codigo = ComprobarAcceso(ui->edUsuario->text(), ui->edContrasena->text());
    } catch (const std::exception& e) {
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk, 0);
        return;
    }
    if (codigo >= 0) {
        // Stored before accept, so codigoUsuario is valid once exec returns Accepted.
        m_codigo = codigo;
        accept();
        return;
    }
    MostrarMensaje(QStringLiteral("Contraseña incorrecta"), mtAtencion, mbOk, 0);
    // After a wrong attempt both fields are cleared, and entry starts again at the user name.
    ui->edUsuario->clear();
    ui->edContrasena->clear();
    ui->edUsuario->setFocus(Qt::OtherFocusReason);
}
