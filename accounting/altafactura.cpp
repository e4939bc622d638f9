// The invoice split of the entry editor; see altafactura.h.
#include "altafactura.h"
#include "ui_altafactura.h"

#include "accounting/altadiario.h"
#include "accounting/cuentas.h"
#include "accounting/lineasdiario.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/ui/mensajes.h"

#include <QRadioButton>

namespace {

// An empty account gives an empty map without a query, so the handlers below show blank names and
// zero percentages. Otherwise the result is the first CONTA_CUENTAS row for the trimmed account.
QVariantMap filaCuenta(const QString& cuenta)
{
    if (CuentaVacia(cuenta)) return {};
    return dm->primeraFila(QStringLiteral("SELECT * FROM CONTA_CUENTAS WHERE CUENTA =:CUENTA"),
                           {{QStringLiteral("CUENTA"), cuenta.trimmed()}});
}

// A null column gives zero; any other value, e.g. 21 for a 21 % rate, becomes a Currency through
// deDouble.
Currency porcentajeDe(const QVariant& v) { return v.isNull() ? Currency() : Currency::deDouble(v.toDouble()); }

// The box is emptied before its picker opens; it takes the account the user accepts.
EditorCuenta::Selector vaciandoAntes(EditorCuenta* caja, EditorCuenta::Selector selector)
{
    // Emitting cuentaEditada on the emptied box runs that box's change handler before the picker
    // opens. The old account's name, tax identifier or percentages are cleared and the amounts
    // recomputed, and the picker's answer is then returned as it is.
    return [caja, selector = std::move(selector)](const QString& tecla) -> std::optional<QString> {
        caja->setCuenta(QString());
        emit caja->cuentaEditada(caja->cuenta());
        return selector(tecla);
    };
}

} // namespace

void AltaFacturaDiario(TfrmAltaDiario* editor)
{
    // The editor is both the window the lines go into and the dialog's parent.
    TfrmAltaFactura f(editor, editor);
    f.exec();
}

TfrmAltaFactura::TfrmAltaFactura(TfrmAltaDiario* editor, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAltaFactura>()), m_editor(editor)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaFactura"));

    ui->cbSerie->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                             {QStringLiteral("DESCRIPCION")});
    // The series list is read at once and preset to its first code in CODIGO order. An empty list
    // leaves no key, and datos() then gives series 0.
    ui->cbSerie->releer();
    if (Consulta* l = ui->cbSerie->lista(); l && l->activa() && !l->vacia())
        ui->cbSerie->setClave(l->valorEn(0, QStringLiteral("CODIGO")));
    // The pickers follow compra(), and mostrarDesglose(false) shows every percentage and amount at
    // zero.
    prepararSelectores();
    mostrarDesglose(false);

    // toggled fires both for the radio that becomes unchecked and for the one that becomes
    // checked. Acting only on the checked one runs cambiarTipo once per switch.
    connect(ui->chkCompra, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) cambiarTipo();
    });
    connect(ui->chkVenta, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) cambiarTipo();
    });
    connect(ui->edCuentaHaber, &EditorCuenta::cuentaEditada, this, [this] { ejecutarConAviso([this] { edCuentaHaberChange(); }); });
    connect(ui->edCuentaDebe, &EditorCuenta::cuentaEditada, this, [this] { ejecutarConAviso([this] { edCuentaDebeChange(); }); });
    connect(ui->edCuentaIva, &EditorCuenta::cuentaEditada, this, [this] { ejecutarConAviso([this] { edCuentaIvaChange(); }); });
    connect(ui->edCuentaIrpf, &EditorCuenta::cuentaEditada, this, [this] { ejecutarConAviso([this] { edCuentaIrpfChange(); }); });
    // Typing a total recomputes the split from the total; typing a base recomputes it from the
    // base.
    connect(ui->iTotal, &EditorImporte::importeEditado, this, [this] { calculaDesdeTotal(); });
    connect(ui->oBase, &EditorImporte::importeEditado, this, [this] { oBaseChange(); });
    connect(ui->bAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bAceptarClick(); }); });
    connect(ui->bCancelar, &QAbstractButton::clicked, this, &TfrmAltaFactura::bCancelarClick);
}

TfrmAltaFactura::~TfrmAltaFactura() = default;

// Anything but "Venta" checked counts as a purchase, including when neither radio is checked.
bool TfrmAltaFactura::compra() const { return !ui->chkVenta->isChecked(); }

QRadioButton* TfrmAltaFactura::chkCompra() const { return ui->chkCompra; }
QRadioButton* TfrmAltaFactura::chkVenta() const { return ui->chkVenta; }
QLineEdit* TfrmAltaFactura::edNumero() const { return ui->edNumero; }
ComboBusqueda* TfrmAltaFactura::cbSerie() const { return ui->cbSerie; }
EditorCuenta* TfrmAltaFactura::edCuentaHaber() const { return ui->edCuentaHaber; }
QLabel* TfrmAltaFactura::lbCuentaHaber() const { return ui->lbCuentaHaber; }
QLineEdit* TfrmAltaFactura::edNombre() const { return ui->edNombre; }
QLineEdit* TfrmAltaFactura::edNif() const { return ui->edNif; }
EditorCuenta* TfrmAltaFactura::edCuentaDebe() const { return ui->edCuentaDebe; }
QLabel* TfrmAltaFactura::lbCuentaDebe() const { return ui->lbCuentaDebe; }
QLineEdit* TfrmAltaFactura::edConcepto() const { return ui->edConcepto; }
EditorImporte* TfrmAltaFactura::iTotal() const { return ui->iTotal; }
QLineEdit* TfrmAltaFactura::edDoc() const { return ui->edDoc; }
QLineEdit* TfrmAltaFactura::edObservaciones() const { return ui->edObservaciones; }
EditorCuenta* TfrmAltaFactura::edCuentaIva() const { return ui->edCuentaIva; }
EditorImporte* TfrmAltaFactura::edIva() const { return ui->edIva; }
EditorImporte* TfrmAltaFactura::edRec() const { return ui->edRec; }
EditorImporte* TfrmAltaFactura::edImpuesto() const { return ui->edImpuesto; }
EditorImporte* TfrmAltaFactura::edRecargo() const { return ui->edRecargo; }
EditorCuenta* TfrmAltaFactura::edCuentaIrpf() const { return ui->edCuentaIrpf; }
EditorImporte* TfrmAltaFactura::edIrpf() const { return ui->edIrpf; }
QLineEdit* TfrmAltaFactura::edDebida() const { return ui->edDebida; }
EditorImporte* TfrmAltaFactura::oBase() const { return ui->oBase; }
EditorImporte* TfrmAltaFactura::oIva() const { return ui->oIva; }
EditorImporte* TfrmAltaFactura::oIrpf() const { return ui->oIrpf; }
EditorImporte* TfrmAltaFactura::oTotal() const { return ui->oTotal; }
QPushButton* TfrmAltaFactura::bAceptar() const { return ui->bAceptar; }
QPushButton* TfrmAltaFactura::bCancelar() const { return ui->bCancelar; }

void TfrmAltaFactura::prepararSelectores()
{
    // For a purchase the ranges are supplier 400 to 429, expense 600 to 699 and VAT 472; for a
    // sale they are client 430 to 459, income 700 to 799 and VAT 477. Every picker empties its box
    // first through vaciandoAntes.
    const bool c = compra();
    ui->edCuentaHaber->setSelector(vaciandoAntes(
        ui->edCuentaHaber, c ? SelectorCuenta(QStringLiteral("400-0000000"), QStringLiteral("429-9999999"))
                             : SelectorCuenta(QStringLiteral("430-0000000"), QStringLiteral("459-9999999"))));
    ui->edCuentaDebe->setSelector(vaciandoAntes(
        ui->edCuentaDebe, c ? SelectorCuenta(QStringLiteral("600-0000000"), QStringLiteral("699-9999999"))
                            : SelectorCuenta(QStringLiteral("700-0000000"), QStringLiteral("799-9999999"))));
    ui->edCuentaIva->setSelector(vaciandoAntes(
        ui->edCuentaIva, c ? SelectorCuenta(QStringLiteral("472-0000000"), QStringLiteral("472-9999999"))
                           : SelectorCuenta(QStringLiteral("477-0000000"), QStringLiteral("477-9999999"))));
    ui->edCuentaIrpf->setSelector(vaciandoAntes(ui->edCuentaIrpf, c ? SelectorCuentaIrpfOtras() : SelectorCuentaIrpfVentas()));
}

void TfrmAltaFactura::cambiarTipo()
{
    const bool c = compra();
    ui->lbCuentaHaber->setText(c ? QStringLiteral("Proveedor") : QStringLiteral("Cta.Cliente"));
    ui->lbCuentaDebe->setText(c ? QStringLiteral("Cta.Debe") : QStringLiteral("Cta.Haber"));
    prepararSelectores();
    // The boxes are cleared after the pickers change, so no account of the other type stays.
    limpiaDatos();
}

void TfrmAltaFactura::limpiaDatos()
{
    for (EditorCuenta* e : {ui->edCuentaHaber, ui->edCuentaDebe, ui->edCuentaIva, ui->edCuentaIrpf}) e->setCuenta(QString());
    for (QLineEdit* e : {static_cast<QLineEdit*>(ui->edNombre), static_cast<QLineEdit*>(ui->edNif),
                         static_cast<QLineEdit*>(ui->edConcepto), static_cast<QLineEdit*>(ui->edDebida)})
        e->clear();
    // Percentages and amounts are reset here directly, not through the account handlers.
    m_porcentajes = {};
    m_desglose = {};
    ui->iTotal->setImporte(Currency());
    mostrarDesglose(false);
}

void TfrmAltaFactura::mostrarDesglose(bool conTotal)
{
    // edImpuesto and oIva both show the VAT amount of the split.
    ui->edIva->setImporte(m_porcentajes.iva);
    ui->edRec->setImporte(m_porcentajes.recargo);
    ui->edIrpf->setImporte(m_porcentajes.irpf);
    ui->edImpuesto->setImporte(m_desglose.iva);
    ui->edRecargo->setImporte(m_desglose.recargo);
    ui->oBase->setImporte(m_desglose.base);
    ui->oIva->setImporte(m_desglose.iva);
    ui->oIrpf->setImporte(m_desglose.irpf);
    ui->oTotal->setImporte(m_desglose.total);
    // With false, "Total factura" keeps what the user typed, which calculaDesdeTotal needs while
    // that box is being edited.
    if (conTotal) ui->iTotal->setImporte(m_desglose.total);
}

void TfrmAltaFactura::edCuentaHaberChange()
{
    const QVariantMap f = filaCuenta(ui->edCuentaHaber->cuenta());
    ui->edNombre->setText(f.value(QStringLiteral("DESCRIPCION")).toString());
    ui->edNif->setText(f.value(QStringLiteral("NIF")).toString());
}

void TfrmAltaFactura::edCuentaDebeChange()
{
    ui->edConcepto->setText(filaCuenta(ui->edCuentaDebe->cuenta()).value(QStringLiteral("DESCRIPCION")).toString());
}

void TfrmAltaFactura::edCuentaIvaChange()
{
    const QVariantMap f = filaCuenta(ui->edCuentaIva->cuenta());
    // The VAT account brings both the VAT rate and the equivalence surcharge rate, and an empty or
    // unknown account gives zero for both. The split is then redone from the current total.
    m_porcentajes.iva = porcentajeDe(f.value(QStringLiteral("PORCENTAJEIVA")));
    m_porcentajes.recargo = porcentajeDe(f.value(QStringLiteral("REC_EQUI")));
    calculaDesdeTotal();
}

void TfrmAltaFactura::edCuentaIrpfChange()
{
    const QVariantMap f = filaCuenta(ui->edCuentaIrpf->cuenta());
    m_porcentajes.irpf = porcentajeDe(f.value(QStringLiteral("PORCENTAJEIRPF")));
    // The withholding account brings its rate and its TIPOIRPF text.
    ui->edDebida->setText(f.value(QStringLiteral("TIPOIRPF")).toString());
    calculaDesdeTotal();
}

void TfrmAltaFactura::calculaDesdeTotal()
{
    // The :: calls the free function of the same name; without it this member would call itself.
    m_desglose = ::calculaDesdeTotal(ui->iTotal->importe(), m_porcentajes);
    mostrarDesglose(false);
}

void TfrmAltaFactura::oBaseChange()
{
    // Computed from the base, and every other box, "Total factura" included, takes the result. A
    // later edit of the total therefore starts from the same figure.
    m_desglose = calculaDesdeBase(ui->oBase->importe(), m_porcentajes);
    // "TOTAL BASE" keeps what is being typed in it.
    ui->edImpuesto->setImporte(m_desglose.iva);
    ui->edRecargo->setImporte(m_desglose.recargo);
    ui->oIva->setImporte(m_desglose.iva);
    ui->oIrpf->setImporte(m_desglose.irpf);
    ui->oTotal->setImporte(m_desglose.total);
    ui->iTotal->setImporte(m_desglose.total);
}

// The amounts come from m_desglose, the last computation, not from the boxes; the series is the
// combo key as a number.
DatosFactura TfrmAltaFactura::datos() const
{
    DatosFactura f;
    f.compra = compra();
    f.numero = ui->edNumero->text();
    f.serie = ui->cbSerie->clave().toInt();
    f.cuentaParte = ui->edCuentaHaber->cuenta();
    f.nombre = ui->edNombre->text();
    f.nif = ui->edNif->text();
    f.cuentaGastoIngreso = ui->edCuentaDebe->cuenta();
    f.cuentaIva = ui->edCuentaIva->cuenta();
    f.cuentaIrpf = ui->edCuentaIrpf->cuenta();
    f.documento = ui->edDoc->text();
    f.observaciones = ui->edObservaciones->text();
    f.porcentajes = m_porcentajes;
    f.importes = m_desglose;
    return f;
}

void TfrmAltaFactura::bAceptarClick()
{
    if (ui->edCuentaHaber->vacia()) {
        MostrarMensaje(kMsgFaltaCuentaContable, mtInformacion, mbOk);
        ui->edCuentaHaber->setFocus();
        return;
    }
    if (ui->edCuentaDebe->vacia()) {
        MostrarMensaje(kMsgFaltaCuentaContable, mtInformacion, mbOk);
        ui->edCuentaDebe->setFocus();
        return;
    }
    // Each line goes through the editor's insertaFactura in the order lineasFactura gives. An
    // exception stops the loop, leaves the lines already written in the editor's cache and keeps
    // this dialog open.
    for (const LineaFactura& l : lineasFactura(datos())) m_editor->insertaFactura(l);
    // lAcepta tells the caller after exec whether the lines were written; bCancelarClick sets it
    // to false.
    lAcepta = true;
    accept();
}

void TfrmAltaFactura::bCancelarClick()
{
    lAcepta = false;
    reject();
}
