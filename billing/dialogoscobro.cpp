// The modal dialogs of an issued invoice and the procedures that show them; see dialogoscobro.h
// and facturasemitidas.h.
#include "dialogoscobro.h"

#include "cobros.h"
#include "facturasemitidas.h"
#include "ui_frmcambiafactura.h"
#include "ui_frmdarcobro.h"
#include "ui_frmdevolucion.h"
#include "ui_frmdomirecibo.h"

#include "accounting/cuentas.h"
#include "core/bases/busquedasql.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/iban/iban.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {

// The boxes of a bank account take digits only.
void soloDigitos(QLineEdit* edit) { edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit)); }

// Runs a step of a dialog's button, showing a failure as an error.
template <class F> void paso(QObject* contexto, QAbstractButton* boton, F f)
{
    // The slot holds its own copy of f, and because contexto is the receiver, the connection is
    // dropped when that dialog is destroyed.
    QObject::connect(boton, &QAbstractButton::clicked, contexto, [f] { ejecutarConAviso(f); });
}

} // namespace

// ---------------------------------------------------------------- "Cobrar una factura"

TfrmDarcobro::TfrmDarcobro(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmDarcobro>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDarcobro"));
    ui->edImporte->setDecimales(2);
    // The counter-account box only offers accounts between these two codes; cargar then puts the
    // settings' counter-account into it.
    ui->edContrapartida->setSelector(SelectorCuenta(QStringLiteral("570-0000000"), QStringLiteral("572-9999999")));
    paso(this, ui->btnAceptar, [this] { btnAceptarClick(); });
    paso(this, ui->btnCancelar, [this] { btnCancelarClick(); });
}

TfrmDarcobro::~TfrmDarcobro() = default;

void TfrmDarcobro::cargar(int codRecaudacion)
{
    cCodRecaudacion = codRecaudacion;
    // The counter-account of collections comes from the first row of IVA_IRPF only, trimmed of
    // padding.
    const QString contra =
        dm->escalar(QStringLiteral("SELECT FIRST 1 CONTRA_COBROS FROM IVA_IRPF")).toString().trimmed();
    const QVariantMap f = dm->primeraFila(QStringLiteral("select fechaemision, ultfactura from volunta where codrecaudacion =:codrecaudacion"),
                                          {{QStringLiteral("codrecaudacion"), codRecaudacion}});
    // The issue date is kept for btnAceptarClick, which hands it with the pending amount to
    // ComprobarCobro.
    FechaEmision = f.value(QStringLiteral("FECHAEMISION")).toDateTime().date();
    ui->edContrapartida->setCuenta(contra);
    ui->edConcepto->setText(QStringLiteral("Cobro Factura: ") + f.value(QStringLiteral("ULTFACTURA")).toString().trimmed());
    // The global ImportePendiente is called (the member has the same name). Its result is both the
    // amount proposed in the box and the limit ComprobarCobro checks against. CobrarFactura reads
    // it to skip a fully collected invoice.
    ImportePendiente = ::ImportePendiente(codRecaudacion);
    ui->edImporte->setImporte(ImportePendiente);
}

void TfrmDarcobro::FormShow()
{
    TFormIdioma::FormShow();
    // The date is set on every show rather than in cargar, so it always starts as today. Selecting
    // the amount lets typing replace the proposed pending amount at once.
    ui->edFecha->setFecha(QDate::currentDate());
    ui->edImporte->setFocus();
    ui->edImporte->selectAll();
}

void TfrmDarcobro::btnAceptarClick()
{
    DatosCobro c;
    c.codRecaudacion = cCodRecaudacion;
    c.fecha = ui->edFecha->fecha();
    c.importe = ui->edImporte->importe();
    c.concepto = ui->edConcepto->text();
    c.contrapartida = ui->edContrapartida->cuenta();
    c.documento = ui->edDocumento->text();
    c.observaciones = ui->edObservaciones->text();
    // An invalid date skips the per-year check and only the active year's state counts. For
    // example, a valid date in a closed year marks cerrado even while the active year is open.
    const bool cerrado = EjercicioActivoCerrado() || (c.fecha.isValid() && EjercicioCerrado(c.fecha.year()));
    // An invalid date counts as an existing year here, so any refusal for it has to come from
    // ComprobarCobro itself.
    const bool existe = !c.fecha.isValid() || EjercicioExiste(c.fecha.year());
    const Aviso aviso = ComprobarCobro(c, ImportePendiente, FechaEmision, cerrado, existe);
    // A non-empty notice is shown with its own type and the dialog stays open with nothing
    // written.
    if (!aviso.vacio()) {
        MostrarMensaje(aviso.texto, aviso.tipo, mbOk);
        return;
    }
    try {
        // A database error is shown and the dialog stays open, with Acepta still false.
        RegistrarCobro(c);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(TextoError(e), mtError, mbOk);
        return;
    }
    // Acepta turns true only after the write succeeded, and the open invoice lists are refreshed
    // before accept ends the modal loop.
    Acepta = true;
    RefrescarListasFacturas(VentanasARefrescar(QString(), CambioFactura::Cobro));
    accept();
}

void TfrmDarcobro::btnCancelarClick()
{
    Acepta = false;
    reject();
}

void CobrarFactura(int CodRecaudacion, bool& Acepta)
{
    // Acepta is cleared first, so the early return below also reports "not accepted".
    Acepta = false;
    TfrmDarcobro f;
    f.cargar(CodRecaudacion);
    // An invoice with 0 pending cents returns without the dialog ever being shown.
    if (f.ImportePendiente.centimos() == 0) return;
    f.exec();
    Acepta = f.Acepta;
}

// ---------------------------------------------------------------- "Devolución bancaria del recibo"

TfrmDevolucion::TfrmDevolucion(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmDevolucion>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDevolucion"));
    // The date defaults to today at construction; PideDevolucion does not change it before exec.
    ui->edFecha->setFecha(QDate::currentDate());
    // The reason is kept to the length the invoice's column holds.
    connect(ui->edMotivo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = ui->edMotivo->toPlainText();
        // Text within the limit is left alone. A paste that overruns it is cut to the first
        // LargoMotivoDevolucion characters.
        if (t.size() <= LargoMotivoDevolucion) return;
        // The blocker stops setPlainText from emitting textChanged again and re-entering this
        // handler.
        QSignalBlocker b(ui->edMotivo);
        ui->edMotivo->setPlainText(t.left(LargoMotivoDevolucion));
        // setPlainText puts the cursor back at the start, so it is moved to the end to let typing
        // carry on there.
        QTextCursor cursor = ui->edMotivo->textCursor();
        cursor.movePosition(QTextCursor::End);
        ui->edMotivo->setTextCursor(cursor);
    });
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, [this] {
        // A date the return cannot carry is refused here, with the dialog kept open.
        const Aviso aviso = ComprobarFechaDevolucion(cCodrecaudacion, fecha());
        if (!aviso.vacio()) {
            MostrarMensaje(aviso.texto, aviso.tipo, mbOk);
            ui->edFecha->setFocus();
            return;
        }
        lAcepta = true;
        accept();
    });
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, [this] {
        lAcepta = false;
        reject();
    });
}

TfrmDevolucion::~TfrmDevolucion() = default;

QDate TfrmDevolucion::fecha() const { return ui->edFecha->fecha(); }
// The reason is cut to the limit again here, independently of the textChanged handler.
QString TfrmDevolucion::motivo() const { return ui->edMotivo->toPlainText().left(LargoMotivoDevolucion); }

void PideDevolucion(int CodRecaudacion, QDate& Fecha, QString& Motivo, bool& Acepta)
{
    TfrmDevolucion f;
    f.cCodrecaudacion = CodRecaudacion;
    f.exec();
    Acepta = f.lAcepta;
    // Fecha and Motivo are written only on accept; after a cancel the caller's variables keep
    // their values.
    if (Acepta) {
        Fecha = f.fecha();
        Motivo = f.motivo();
    }
}

// ---------------------------------------------------------------- "Cambia la domiciliación de un recibo"

TfrmDomiRecibo::TfrmDomiRecibo(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmDomiRecibo>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDomiRecibo"));
    // Only the four domestic boxes get the digits validator; the IBAN box takes any text.
    for (QLineEdit* e : {ui->edBanco, ui->edSucursal, ui->edDc, ui->edCuenta}) soloDigitos(e);
    paso(this, ui->btnCalcularIban, [this] { btnCalcularIbanClick(); });
    paso(this, ui->btnGrabar, [this] { btnGrabarClick(); });
    // Cerrar only rejects, and nothing is written.
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmDomiRecibo::~TfrmDomiRecibo() = default;

bool TfrmDomiRecibo::cargar(int codRecaudacion)
{
    cCodRecaudacion = codRecaudacion;
    const QVariantMap f = dm->primeraFila(
        QStringLiteral("SELECT v.cliente_iban,V.CODRECAUDACION, v.cliente_banco, v.cliente_sucursal, v.cliente_dc, "
                       "v.cliente_cuenta, v.cliente_apeynom,REFRECIBO, REFDOMICI FROM VOLUNTA V WHERE CODRECAUDACION =:CODRECAUDACION"),
        {{QStringLiteral("CODRECAUDACION"), codRecaudacion}});
    if (f.isEmpty()) return false;
    // Each column is read by its upper-case name and trimmed; a missing column gives an empty
    // text.
    auto texto = [&f](const char* campo) { return f.value(QLatin1String(campo)).toString().trimmed(); };
    ui->lbReferencia->setText(texto("REFRECIBO"));
    ui->edCliente->setText(texto("CLIENTE_APEYNOM"));
    ui->edIban->setText(texto("CLIENTE_IBAN"));
    ui->edBanco->setText(texto("CLIENTE_BANCO"));
    ui->edSucursal->setText(texto("CLIENTE_SUCURSAL"));
    ui->edDc->setText(texto("CLIENTE_DC"));
    ui->edCuenta->setText(texto("CLIENTE_CUENTA"));
    return true;
}

void TfrmDomiRecibo::FormShow()
{
    TFormIdioma::FormShow();
    ui->edIban->setFocus();
}

void TfrmDomiRecibo::btnCalcularIbanClick()
{
    QString iban = ui->edIban->text(), banco = ui->edBanco->text(), sucursal = ui->edSucursal->text(),
            dc = ui->edDc->text(), cuenta = ui->edCuenta->text();
    // The boxes are overwritten only when the calculator is accepted; a cancel leaves them as
    // typed.
    bool acepta = false;
    CalcularIBANDialogo(iban, banco, sucursal, dc, cuenta, acepta, this);
    if (!acepta) return;
    ui->edIban->setText(iban);
    ui->edBanco->setText(banco);
    ui->edSucursal->setText(sucursal);
    ui->edDc->setText(dc);
    ui->edCuenta->setText(cuenta);
}

void TfrmDomiRecibo::btnGrabarClick()
{
    DatosDomiciliacion d{ui->edCliente->text(), ui->edIban->text(),  ui->edBanco->text(),
                         ui->edSucursal->text(), ui->edDc->text(), ui->edCuenta->text()};
    // PrepararDomiciliacion can rewrite d, so the boxes are refilled from d before the validity
    // check, whatever its outcome.
    const bool valida = PrepararDomiciliacion(d);
    ui->edIban->setText(d.iban);
    ui->edBanco->setText(d.banco);
    ui->edSucursal->setText(d.sucursal);
    ui->edDc->setText(d.dc);
    ui->edCuenta->setText(d.cuenta);
    // An invalid IBAN writes nothing and leaves the focus on the IBAN box.
    if (!valida) {
        MostrarMensaje(QStringLiteral("El número de cuenta IBAN no es correcto"), mtError, mbOk);
        ui->edIban->setFocus();
        return;
    }
    DomiciliacionGrabada grabada;
    try {
        grabada = GrabarDomiciliacion(cCodRecaudacion, d);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(TextoError(e), mtError, mbOk);
        return;
    }
    MostrarMensaje(QStringLiteral("La domiciliación se ha cambiado correctamente"), mtInformacion, mbOk);
    // A non-zero remesaDejada gives a second message built from it and a refresh of the bank
    // remittances window.
    if (grabada.remesaDejada) {
        MostrarMensaje(MensajeSalidaRemesa(grabada.remesaDejada), mtInformacion, mbOk);
        RefrescarListasFacturas({QStringLiteral("frmRemesasBancarias")});
    }
    accept();
}

void CambiaDomiciliacion(int CodRecaudacion)
{
    TfrmDomiRecibo f;
    // When there is no such invoice, the dialog is never shown.
    if (!f.cargar(CodRecaudacion)) return;
    f.exec();
}

// ---------------------------------------------------------------- "Cambia el número de factura"

TfrmCambiaFactura::TfrmCambiaFactura(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmCambiaFactura>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCambiaFactura"));
    // The filter lets eventFilter see the key presses of the number box before the box handles
    // them.
    ui->edFactura->installEventFilter(this);
    connect(ui->edFactura, &QLineEdit::editingFinished, this,
            [this] { ui->edFactura->setText(CompletarIzquierda(ui->edFactura->text(), 10, QLatin1Char('0'))); });
    paso(this, ui->btnGrabar, [this] { btnGrabarClick(); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmCambiaFactura::~TfrmCambiaFactura() = default;

bool TfrmCambiaFactura::cargar(int codRecaudacion)
{
    cCodrecaudacion = codRecaudacion;
    const QVariantMap f = dm->primeraFila(
        QStringLiteral("SELECT V.CODRECAUDACION, v.ultfactura ,V.refdomici ,v.cliente_apeynom,REFRECIBO FROM VOLUNTA V "
                       "WHERE CODRECAUDACION =:CODRECAUDACION"),
        {{QStringLiteral("CODRECAUDACION"), codRecaudacion}});
    if (f.isEmpty()) return false;
    ui->edFactura->setText(f.value(QStringLiteral("ULTFACTURA")).toString().trimmed());
    ui->edCliente->setText(f.value(QStringLiteral("CLIENTE_APEYNOM")).toString().trimmed());
    return true;
}

bool TfrmCambiaFactura::eventFilter(QObject* objeto, QEvent* evento)
{
    // The number takes digits: any other character acts as a backspace.
    if (objeto == ui->edFactura && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (!k->text().isEmpty()) {
            // When teclaEnCampoEntero turns a key other than backspace into character 8, the box
            // deletes one character and the event is consumed. A real backspace and any key it
            // passes through go on to the base class.
            const QChar tecla = busqueda::teclaEnCampoEntero(k->text().at(0));
            if (tecla == QChar(8) && k->text().at(0) != QChar(8)) {
                ui->edFactura->backspace();
                return true;
            }
        }
    }
    // Events of other objects and keys left unchanged reach the base filter.
    return TFormIdioma::eventFilter(objeto, evento);
}

void TfrmCambiaFactura::btnGrabarClick()
{
    // The number is padded again here rather than relying on editingFinished having run before the
    // click.
    const QString numero = CompletarIzquierda(ui->edFactura->text(), 10, QLatin1Char('0'));
    ui->edFactura->setText(numero);
    bool cambiado = false;
    try {
        // False means the number already exists in the series cCodSerie, which CambiaNumeroFactura
        // sets before exec.
        cambiado = CambiarNumeroFactura(cCodrecaudacion, cCodSerie, numero);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(TextoError(e), mtError, mbOk);
        return;
    }
    if (!cambiado) {
        MostrarMensaje(QStringLiteral("El número de factura ya existe"), mtError, mbOk);
        return;
    }
    MostrarMensaje(QStringLiteral("El número de factura se ha cambiado correctamente"), mtInformacion, mbOk);
    accept();
}

void CambiaNumeroFactura(int CodRecaudacion, int CodSerie)
{
    TfrmCambiaFactura f;
    if (!f.cargar(CodRecaudacion)) return;
    // The series is set after cargar and before exec, because btnGrabarClick reads it.
    f.cCodSerie = CodSerie;
    f.exec();
}
