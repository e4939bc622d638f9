// The IBAN calculator dialog; see frmcalculoiban.h and iban.h.
#include "frmcalculoiban.h"
#include "ui_frmcalculoiban.h"

#include "core/iban/iban.h"
#include "core/ui/mensajes.h"
#include "core/util/bancos.h"
#include "core/util/utilidades.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// The picker lives in a function-local static, so it is built on first use and exists whenever
// registration happens, whatever order other files initialise in.
SelectorBancoSucursal& selector()
{
    static SelectorBancoSucursal s;
    return s;
}

} // namespace

// Registering replaces any earlier picker; registering an empty function makes
// haySeleccionarBancoSucursal false again and disables the button.
void registrarSeleccionarBancoSucursal(SelectorBancoSucursal s) { selector() = std::move(s); }
bool haySeleccionarBancoSucursal() { return static_cast<bool>(selector()); }

TfrmCalculoIban::TfrmCalculoIban(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCalculoIban>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCalculoIban"));
    // Only digits can be typed or pasted; backspace and the other editing keys still work.
    auto* soloDigitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* e : {ui->edBanco, ui->edSucursal, ui->eddc, ui->edcuenta}) e->setValidator(soloDigitos);
    ui->bBuscarBanco->setEnabled(haySeleccionarBancoSucursal());
    connect(ui->bBuscarBanco, &QAbstractButton::clicked, this, &TfrmCalculoIban::bBuscarBancoClick);
    connect(ui->bCalcular, &QAbstractButton::clicked, this, &TfrmCalculoIban::bCalcularClick);
    connect(ui->bCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmCalculoIban::~TfrmCalculoIban() = default;

QString TfrmCalculoIban::banco() const { return ui->edBanco->text(); }
QString TfrmCalculoIban::sucursal() const { return ui->edSucursal->text(); }
QString TfrmCalculoIban::dc() const { return ui->eddc->text(); }
QString TfrmCalculoIban::cuenta() const { return ui->edcuenta->text(); }

void TfrmCalculoIban::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The button's state is checked again on each show because a picker may be registered after
    // the dialog was built.
    ui->bBuscarBanco->setEnabled(haySeleccionarBancoSucursal());
    ui->edBanco->setFocus();
}

void TfrmCalculoIban::bBuscarBancoClick()
{
    if (!haySeleccionarBancoSucursal()) return;
    QString banco, sucursal;
    // When the picker returns false, nothing was chosen and the bank and branch fields keep what
    // they held.
    if (!selector()(banco, sucursal, this)) return;
    ui->edBanco->setText(Recortar(banco));
    ui->edSucursal->setText(Recortar(sucursal));
    ui->eddc->setFocus();
}

void TfrmCalculoIban::bCalcularClick()
{
    // The validator accepts an empty text, so the empty parts are caught here, before any padding.
    if (ui->edBanco->text().isEmpty() || ui->edSucursal->text().isEmpty() || ui->eddc->text().isEmpty()
        || ui->edcuenta->text().isEmpty()) {
        MostrarMensaje(QStringLiteral(" La cuenta de bancaria no es correcta"), mtError, mbOk);
        return;
    }
    const QChar cero = QLatin1Char('0');
    // Each part is filled on the left with '0' to its width, so a bank typed as "21" becomes
    // "0021". The fields are rewritten so the user sees, and the results return, the padded parts.
    ui->edBanco->setText(RellenarIzquierda(ui->edBanco->text(), anchos_cuenta::banco, cero));
    ui->edSucursal->setText(RellenarIzquierda(ui->edSucursal->text(), anchos_cuenta::sucursal, cero));
    ui->eddc->setText(RellenarIzquierda(ui->eddc->text(), anchos_cuenta::dc, cero));
    ui->edcuenta->setText(RellenarIzquierda(ui->edcuenta->text(), anchos_cuenta::cuenta, cero));

    const QString correctos = DigitosControlCCC(banco(), sucursal(), cuenta());
    // When DigitosControlCCC gives an empty string, the typed control digits are not compared and
    // the IBAN is still worked out.
    if (!correctos.isEmpty() && correctos != dc()) {
        MostrarMensaje(QStringLiteral(" La cuenta de bancaria no es correcta, el dígito de control debería ser el: ")
                           + correctos,
                       mtError, mbOk);
        ui->eddc->setFocus();
        return;
    }
    // The check digits are taken over the 20-digit CCC made from the four padded parts.
    m_iban = QStringLiteral("ES") + digitosControlIBAN(banco() + sucursal() + dc() + cuenta(), QStringLiteral("ES"));
    accept();
}

void CalcularIBANDialogo(QString& iban, QString& banco, QString& sucursal, QString& dc, QString& cuenta, bool& acepta,
                         QWidget* padre)
{
    TfrmCalculoIban f(padre);
    // The dialog is modal and lives on the stack, so its results are read before it is destroyed.
    acepta = f.exec() == QDialog::Accepted;
    // When the dialog is not accepted, the five texts passed in are left untouched.
    if (!acepta) return;
    iban = f.iban();
    banco = f.banco();
    sucursal = f.sucursal();
    dc = f.dc();
    cuenta = f.cuenta();
}
