// The line dialog of the entry editor; see modificalinea.h.
#include "modificalinea.h"
#include "ui_modificalinea.h"

#include "accounting/cuentas.h"
#include "accounting/lineasdiario.h"
#include "core/dataset/editores.h"
#include "core/ui/mensajes.h"

// The out-parameters are overwritten only when the dialog ends through "&Aceptar". Cancelling or
// closing the window leaves lAcepta at its initial false, so the caller's values come back exactly
// as passed.
void ModificaLinea(bool& acepta, QString& CuentaDebe, QString& CuentaHaber, QString& observaciones, QString& documento,
                   Currency& importe, QString& comentario, QWidget* padre)
{
    TfrmModificaLinea f(padre);
    // The boxes are loaded before exec, so their enabled state and the focus are already set when
    // the dialog shows.
    f.cargar(CuentaDebe, CuentaHaber, observaciones, documento, importe, comentario);
    f.exec();
    acepta = f.lAcepta;
    if (!acepta) return;
    // Both accounts are read back, the disabled one included. That box still holds what cargar put
    // in it, so a line on one side returns the other side's account unchanged.
    CuentaDebe = f.edCuentaDebe()->cuenta();
    CuentaHaber = f.edCuentahaber()->cuenta();
    observaciones = f.edObservaciones()->text();
    documento = f.edDoc()->text();
    importe = f.edImporte()->importe();
    comentario = f.edComentario()->text();
}

TfrmModificaLinea::TfrmModificaLinea(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmModificaLinea>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmModificaLinea"));
    ui->edCuentaDebe->setSelector(SelectorCuentaTodas());
    ui->edCuentahaber->setSelector(SelectorCuentaTodas());
    connect(ui->bAceptar, &QAbstractButton::clicked, this, &TfrmModificaLinea::bAceptarClick);
    connect(ui->bCancelar, &QAbstractButton::clicked, this, &TfrmModificaLinea::bCancelarClick);
}

TfrmModificaLinea::~TfrmModificaLinea() = default;

EditorCuenta* TfrmModificaLinea::edCuentaDebe() const { return ui->edCuentaDebe; }
EditorCuenta* TfrmModificaLinea::edCuentahaber() const { return ui->edCuentahaber; }
QLineEdit* TfrmModificaLinea::edComentario() const { return ui->edComentario; }
EditorImporte* TfrmModificaLinea::edImporte() const { return ui->edImporte; }
QLineEdit* TfrmModificaLinea::edDoc() const { return ui->edDoc; }
QLineEdit* TfrmModificaLinea::edObservaciones() const { return ui->edObservaciones; }
QPushButton* TfrmModificaLinea::bAceptar() const { return ui->bAceptar; }
QPushButton* TfrmModificaLinea::bCancelar() const { return ui->bCancelar; }

void TfrmModificaLinea::cargar(const QString& CuentaDebe, const QString& CuentaHaber, const QString& observaciones,
                               const QString& documento, Currency importe, const QString& comentario)
{
    ui->edCuentaDebe->setCuenta(CuentaDebe);
    ui->edCuentahaber->setCuenta(CuentaHaber);
    ui->edObservaciones->setText(observaciones);
    ui->edDoc->setText(documento);
    ui->edImporte->setImporte(importe);
    ui->edComentario->setText(comentario);
    // CuentaVacia picks the line's side. With a non-empty debit account and an empty credit one,
    // only the debit box is enabled and it takes the focus. With both empty, both boxes are
    // disabled and the focus is not moved.
    const bool debe = !CuentaVacia(CuentaDebe);
    const bool haber = !CuentaVacia(CuentaHaber);
    ui->edCuentaDebe->setEnabled(debe);
    ui->edCuentahaber->setEnabled(haber);
    if (debe) ui->edCuentaDebe->setFocus();
    else if (haber) ui->edCuentahaber->setFocus();
}

void TfrmModificaLinea::bAceptarClick()
{
    // Only the Cuenta and Comentario refusals stop the dialog here; any other result of
    // ValidarLinea falls through to acceptance.
    const RechazoAlta r = ValidarLinea(ui->edCuentaDebe->cuenta(), ui->edCuentahaber->cuenta(), ui->edComentario->text());
    if (r == RechazoAlta::Cuenta) {
        // After the message, the focus goes back to whichever account box is enabled, the debit
        // one first.
        MostrarMensaje(MensajeRechazo(r), mtInformacion, mbOk);
        (ui->edCuentaDebe->isEnabled() ? ui->edCuentaDebe : ui->edCuentahaber)->setFocus();
        return;
    }
    if (r == RechazoAlta::Comentario) {
        MostrarMensaje(MensajeRechazo(r), mtInformacion, mbOk);
        ui->edComentario->setFocus();
        return;
    }
    // lAcepta is set before accept() so that ModificaLinea sees true once exec returns.
    lAcepta = true;
    accept();
}

void TfrmModificaLinea::bCancelarClick()
{
    lAcepta = false;
    reject();
}
