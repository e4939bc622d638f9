// The direct-debit account window; see frmcuentaempresa.h.
#include "frmcuentaempresa.h"
#include "ui_frmcuentaempresa.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/iban/iban.h"
#include "core/settings/ajustes.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/util/bancos.h"
#include "core/util/utilidades.h"

#include <QApplication>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

TfrmCuentaEmpresa::TfrmCuentaEmpresa(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmCuentaEmpresa>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCuentaEmpresa"));

    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setSql(QStringLiteral("SELECT * FROM EMPRESA"));
    // Edits wait in the data set until aplicarActualizaciones writes them (bAceptarClick) or
    // cancelarActualizaciones drops them (done).
    qryDatos->setEnCache(true);
    // Only the changed columns are written: the rest of the office row belongs to other windows.
    qryDatos->setTablaActualizacion(QStringLiteral("EMPRESA"));
    // A new office row gets its key and defaults from nuevaFilaEmpresa, just as in the other
    // windows over EMPRESA.
    qryDatos->alNuevoRegistro.conectar([](Consulta& q) { nuevaFilaEmpresa(q); });
    // Every change of a field refreshes the derived boxes (account number and BIC) through
    // dsDatosDataChange.
    connect(qryDatos, &Consulta::datosCambiados, this, &TfrmCuentaEmpresa::dsDatosDataChange);

    // Only digits can be typed or pasted; backspace and the other editing keys still work.
    auto* soloDigitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // One validator is shared by the four boxes; the IBAN and suffix boxes take any text.
    for (QLineEdit* e : {ui->edBanco, ui->edSucursal, ui->edDC, ui->edCuenta}) e->setValidator(soloDigitos);

    m_enlazador = new Enlazador(qryDatos, this);
    m_enlazador->enlazar(ui->edIban, QStringLiteral("IBAN"), Enlazador::Mayusculas);
    m_enlazador->enlazar(ui->edBanco, QStringLiteral("BANCO"));
    m_enlazador->enlazar(ui->edSucursal, QStringLiteral("SUCURSAL"));
    m_enlazador->enlazar(ui->edDC, QStringLiteral("DC"));
    m_enlazador->enlazar(ui->edCuenta, QStringLiteral("CUENTA"));
    m_enlazador->enlazar(ui->edSufijo, QStringLiteral("SUFIJO"));

    connect(ui->bCalcularIban, &QAbstractButton::clicked, this, &TfrmCuentaEmpresa::bCalcularIbanClick);
    connect(ui->bAceptar, &QAbstractButton::clicked, this, &TfrmCuentaEmpresa::bAceptarClick);
}

TfrmCuentaEmpresa::~TfrmCuentaEmpresa()
{
    // The data set goes after this window's members: nothing it tells may reach the boxes.
    disconnect(qryDatos, nullptr, this, nullptr);
}

// Must run before exec: it reads the office row and leaves it in edit, so the linked boxes can
// change it straight away.
void TfrmCuentaEmpresa::abrir()
{
    qryDatos->abrir();
    qryDatos->editar();
}

void TfrmCuentaEmpresa::dsDatosDataChange(const QString& campo)
{
    // An empty field name means the whole row changed; changes to any field outside the four
    // account parts leave the derived boxes as they are.
    const QString c = campo.toUpper();
    if (!c.isEmpty() && c != QLatin1String("BANCO") && c != QLatin1String("SUCURSAL") && c != QLatin1String("DC")
        && c != QLatin1String("CUENTA"))
        return;
    const auto valor = [this](const char* nombre) { return qryDatos->valor(QString::fromLatin1(nombre)).toString(); };
    // With no open row there is nothing to derive from, so both derived boxes are emptied.
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) {
        ui->edCCC->clear();
        ui->edSwift->clear();
        return;
    }
    ui->edCCC->setText(cuentaConGuiones(valor("BANCO"), valor("SUCURSAL"), valor("DC"), valor("CUENTA")));
    // The BIC depends only on the bank code, so it is looked up again only when the bank changes
    // or the whole row is refreshed.
    if (c.isEmpty() || c == QLatin1String("BANCO")) {
        QString swift;
        try {
            swift = ObtenerSwift(Recortar(valor("BANCO")));
        } catch (const fb::ErrorBD&) {
            // The BIC is only shown; a failure to read it leaves the box empty.
        }
        ui->edSwift->setText(swift);
    }
}

void TfrmCuentaEmpresa::bCalcularIbanClick()
{
    QString iban, banco, sucursal, dc, cuenta;
    bool acepta = false;
    CalcularIBANDialogo(iban, banco, sucursal, dc, cuenta, acepta, this);
    // A cancelled dialog leaves the row untouched.
    if (!acepta) return;
    // The parts are only put into the row here; nothing is written until Aceptar.
    ejecutarConAviso([&] {
        if (!qryDatos->editando()) qryDatos->editar();
        qryDatos->campo(QStringLiteral("IBAN")).setTexto(iban);
        qryDatos->campo(QStringLiteral("BANCO")).setTexto(banco);
        qryDatos->campo(QStringLiteral("SUCURSAL")).setTexto(sucursal);
        qryDatos->campo(QStringLiteral("DC")).setTexto(dc);
        qryDatos->campo(QStringLiteral("CUENTA")).setTexto(cuenta);
    });
}

void TfrmCuentaEmpresa::bAceptarClick()
{
    // The checks run in table order; the first empty box shows its message and takes the focus,
    // and nothing is written.
    const struct {
        QLineEdit* caja;
        const char* mensaje;
    } obligatorios[] = {
        {ui->edIban, "Debe rellenar el código iban"},
        {ui->edBanco, "Debe rellenar el banco"},
        {ui->edSucursal, "Debe rellenar la sucursal bancria"},
        {ui->edDC, "El dígito de control no es correcto"},
        {ui->edCuenta, "Debe rellenar el número de cuenta"},
        {ui->edSufijo, "Debe rellenar el sufijo, por defecto es 001"},
    };
    for (const auto& o : obligatorios)
        if (Recortar(o.caja->text()).isEmpty()) {
            MostrarMensaje(QString::fromUtf8(o.mensaje), mtError, mbOk);
            o.caja->setFocus();
            return;
        }

    const QChar cero = QLatin1Char('0');
    // The IBAN prefix is a country code and its check digits: it is kept as typed (in capitals),
    // never filled with zeros, which would turn "ES" into a prefix of no country.
    const QString iban = Recortar(ui->edIban->text()).toUpper();
    // Each part is left-padded with zeros to its fixed width, as with the suffix: "1" becomes
    // "001".
    const QString banco = RellenarIzquierda(ui->edBanco->text(), anchos_cuenta::banco, cero);
    const QString sucursal = RellenarIzquierda(ui->edSucursal->text(), anchos_cuenta::sucursal, cero);
    const QString dc = RellenarIzquierda(ui->edDC->text(), anchos_cuenta::dc, cero);
    const QString cuenta = RellenarIzquierda(ui->edCuenta->text(), anchos_cuenta::cuenta, cero);
    const QString sufijo = RellenarIzquierda(ui->edSufijo->text(), 3, cero);

    // The IBAN is checked against the account parts only for Spain; elsewhere it is saved as
    // typed.
    if (esEspana() && !CompruebaIBAN(iban, banco, sucursal, dc, cuenta)) {
        MostrarMensaje(QStringLiteral("El número de cuenta IBAN no es correcto"), mtError, mbOk);
        ui->edIban->setFocus();
        return;
    }

    // ejecutarConAviso shows any failure and returns false, and the window then stays open with
    // the data as typed.
    const bool escrita = ejecutarConAviso([&] {
        if (!qryDatos->editando()) qryDatos->editar(); // after a failed write the row was posted
        qryDatos->campo(QStringLiteral("IBAN")).setTexto(iban);
        qryDatos->campo(QStringLiteral("BANCO")).setTexto(banco);
        qryDatos->campo(QStringLiteral("SUCURSAL")).setTexto(sucursal);
        qryDatos->campo(QStringLiteral("DC")).setTexto(dc);
        qryDatos->campo(QStringLiteral("CUENTA")).setTexto(cuenta);
        qryDatos->campo(QStringLiteral("SUFIJO")).setTexto(sufijo);
        qryDatos->grabar();
        // Durable now: the account must not wait for some other window's commit.
        UnidadTrabajo uow;
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
        uow.confirmar();
    });
    // The window is accepted only after the write was confirmed.
    if (escrita) accept();
}

void TfrmCuentaEmpresa::done(int resultado)
{
    // Any close other than accept (Escape, the close button) cancels the edit and drops the
    // pending changes; errors are swallowed so the window can always close.
    if (resultado != QDialog::Accepted && qryDatos->activa()) {
        try {
            if (qryDatos->editando()) qryDatos->cancelar();
            qryDatos->cancelarActualizaciones();
        } catch (const ErrorConsulta&) {
        } catch (const Abortar&) {
        }
    }
    TFormIdioma::done(resultado);
}

bool MostrarCuentaEmpresa()
{
    TfrmCuentaEmpresa w(QApplication::activeWindow());
    // A row that cannot be read is reported and the window is never shown.
    if (!ejecutarConAviso([&] { w.abrir(); })) return false;
    // True only on accept, which bAceptarClick reaches only after a confirmed write.
    return w.exec() == QDialog::Accepted;
}
