// The VAT and withholding line dialog; see partidaiva.h.
#include "partidaiva.h"
#include "ui_partidaiva.h"

#include "accounting/cuentas.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/ui/mensajes.h"

#include <QCheckBox>

namespace {

// A NULL column counts as 0, so an account with no percentage stored behaves like one whose
// percentage is 0.
Currency porcentajeDe(const QVariant& v) { return v.isNull() ? Currency() : Currency::deDouble(v.toDouble()); }

// The withholding percentage of an account (0 when it has none).
Currency porcentajeIrpf(const QString& cuenta)
{
    // The account code is trimmed before it is bound to :cuenta, as in the constructor's own read
    // of the account.
    return porcentajeDe(dm->escalar(QStringLiteral("select PORCENTAJEIRPF from CONTA_CUENTAS where cuenta =:cuenta"),
                                    {{QStringLiteral("cuenta"), cuenta.trimmed()}}));
}

// This is the answer for a dialog that is skipped or cancelled: only importe is set, to the line's
// amount, so devolver hands the caller's amount back unchanged.
DatosPartida sinAceptar(Currency importe)
{
    DatosPartida d;
    d.importe = importe;
    return d;
}

// Every field is copied out whether or not the dialog was accepted; the acepta flag itself is not
// passed back to the caller.
void devolver(const DatosPartida& d, QString& numero, QString& contrapartida, Currency& importe, Currency& base,
              Currency& porcentaje, Currency& recargo, int& serie)
{
    numero = d.numero;
    contrapartida = d.contrapartida;
    importe = d.importe;
    base = d.base;
    porcentaje = d.porcentaje;
    recargo = d.recargo;
    serie = d.serie;
}

} // namespace

DatosPartida PideDatosPartida(const PeticionPartida& p)
{
    // A withholding account whose percentage is 0, negative or unset gets no dialog at all, only
    // the not-accepted answer. The percentage is read here and again in the constructor.
    if (p.irpf && porcentajeIrpf(p.cuenta) <= Currency()) return sinAceptar(p.importe);
    TfrmPartidaIva f(p);
    f.exec();
    // Both Cancel and a withholding accepted without a percentage end here, with the same answer
    // as a skipped dialog.
    if (!f.lAcepta) return sinAceptar(p.importe);
    return f.resultado();
}

void PideDatosPartidaIva(const QString& cuenta, QString& numero, QString& contrapartida, Currency& importe, Currency& base,
                         Currency& porcentaje, Currency& recargo, int& serie)
{
    devolver(PideDatosPartida({.irpf = false, .cuenta = cuenta, .importe = importe}), numero, contrapartida, importe, base,
             porcentaje, recargo, serie);
}

void PideDatosPartidaIrpf(const QString& cuenta, QString& numero, QString& contrapartida, Currency& importe, Currency& base,
                          Currency& porcentaje, Currency& recargo, int& serie)
{
    devolver(PideDatosPartida({.irpf = true, .cuenta = cuenta, .importe = importe}), numero, contrapartida, importe, base,
             porcentaje, recargo, serie);
}

TfrmPartidaIva::TfrmPartidaIva(const PeticionPartida& p, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPartidaIva>()), m_peticion(p)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmPartidaIva"));

    // The series defaults to the first row's CODIGO and is replaced by p.serie only when that is
    // non-zero and found in the list. For example, p.serie 3 selects 3 when listed and the first
    // code otherwise; an empty or inactive list sets no series.
    ui->cbSerie->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                             {QStringLiteral("DESCRIPCION")});
    ui->cbSerie->releer();
    if (Consulta* l = ui->cbSerie->lista(); l && l->activa() && !l->vacia()) {
        QVariant clave = l->valorEn(0, QStringLiteral("CODIGO"));
        if (p.serie != 0 && l->localizar(QStringLiteral("CODIGO"), p.serie)) clave = p.serie;
        ui->cbSerie->setClave(clave);
    }
    ui->edNumero->setText(p.numero);
    ui->edContrapartida->setSelector(SelectorCuentaTodas());
    if (!CuentaVacia(p.contrapartida)) ui->edContrapartida->setCuenta(p.contrapartida);

    // A column missing from the row yields a null QVariant, which porcentajeDe turns into a 0
    // percentage.
    const QVariantMap cuenta = dm->primeraFila(QStringLiteral("select * from CONTA_CUENTAS where cuenta =:cuenta"),
                                               {{QStringLiteral("cuenta"), p.cuenta.trimmed()}});
    // For a withholding, the surcharge stays at its default and its label and box are hidden.
    if (p.irpf) {
        m_porcentaje = porcentajeDe(cuenta.value(QStringLiteral("PORCENTAJEIRPF")));
        ui->lbRec->setVisible(false);
        ui->edRec->setVisible(false);
    } else {
        m_porcentaje = porcentajeDe(cuenta.value(QStringLiteral("PORCENTAJEIVA")));
        m_recargo = porcentajeDe(cuenta.value(QStringLiteral("REC_EQUI")));
    }
    ui->edIva->setImporte(m_porcentaje);
    ui->edRec->setImporte(m_recargo);
    // The line's amount is taken as the tax; the base and the total are worked out from it, and
    // all three boxes are filled.
    mostrarPartida(partidaDesdeImporte(p.importe, m_porcentaje, m_recargo), true);

    // The edit signals are connected only after the initial fill, so that fill reaches none of
    // these handlers.
    connect(ui->edBase, &EditorImporte::importeEditado, this, [this] { edBaseChange(); });
    connect(ui->iTotal, &EditorImporte::importeEditado, this, [this] { iTotalChange(); });
    connect(ui->chkRegulariza, &QCheckBox::toggled, this, [this] { actualizarPaneles(); });
    connect(ui->chkContrapartida, &QCheckBox::toggled, this, [this] { actualizarPaneles(); });
    connect(ui->bAceptar, &QAbstractButton::clicked, this, &TfrmPartidaIva::bAceptarClick);
    connect(ui->bCancelar, &QAbstractButton::clicked, this, &TfrmPartidaIva::bCancelarClick);
    // Sets the panels for the check boxes' initial states before the dialog shows.
    actualizarPaneles();
}

TfrmPartidaIva::~TfrmPartidaIva() = default;

QCheckBox* TfrmPartidaIva::chkRegulariza() const { return ui->chkRegulariza; }
QLineEdit* TfrmPartidaIva::edNumero() const { return ui->edNumero; }
ComboBusqueda* TfrmPartidaIva::cbSerie() const { return ui->cbSerie; }
EditorCuenta* TfrmPartidaIva::edContrapartida() const { return ui->edContrapartida; }
QCheckBox* TfrmPartidaIva::chkContrapartida() const { return ui->chkContrapartida; }
EditorImporte* TfrmPartidaIva::edBase() const { return ui->edBase; }
EditorImporte* TfrmPartidaIva::edIva() const { return ui->edIva; }
EditorImporte* TfrmPartidaIva::edRec() const { return ui->edRec; }
EditorImporte* TfrmPartidaIva::edImpuesto() const { return ui->edImpuesto; }
EditorImporte* TfrmPartidaIva::iTotal() const { return ui->iTotal; }
QLabel* TfrmPartidaIva::lbRec() const { return ui->lbRec; }
QPushButton* TfrmPartidaIva::bAceptar() const { return ui->bAceptar; }
QPushButton* TfrmPartidaIva::bCancelar() const { return ui->bCancelar; }

void TfrmPartidaIva::mostrarPartida(const PartidaImpuesto& p, bool conTotal)
{
    // m_partida keeps the last computed figures; resultado takes the base and the tax from here,
    // not from the boxes.
    m_partida = p;
    ui->edBase->setImporte(p.base);
    ui->edImpuesto->setImporte(p.impuesto);
    if (conTotal) ui->iTotal->setImporte(p.total);
}

void TfrmPartidaIva::edBaseChange()
{
    mostrarPartida(partidaDesdeBase(ui->edBase->importe(), m_porcentaje, m_recargo), true);
}

// m_partida is updated from the typed total as well, so a total keyed last decides the base and
// the tax returned.
void TfrmPartidaIva::iTotalChange()
{
    // The total being typed stays as typed; the base and the tax follow it.
    mostrarPartida(partidaDesdeTotal(ui->iTotal->importe(), m_porcentaje, m_recargo), false);
}

void TfrmPartidaIva::actualizarPaneles()
{
    // Regularising disables both panels and empties and disables the counter-account, so the
    // counter-account check in bAceptarClick no longer applies.
    const bool regulariza = ui->chkRegulariza->isChecked();
    ui->pnFactura->setEnabled(!regulariza);
    ui->pnImportes->setEnabled(!regulariza);
    if (regulariza) {
        ui->edNumero->clear();
        ui->edContrapartida->setCuenta(QString());
        ui->edContrapartida->setEnabled(false);
        return;
    }
    // Unchecking "regularizar" comes here too: the counter-account box is enabled again unless
    // chkContrapartida marks the line as having none.
    const bool sinContrapartida = ui->chkContrapartida->isChecked();
    if (sinContrapartida) ui->edContrapartida->setCuenta(QString());
    ui->edContrapartida->setEnabled(!sinContrapartida);
}

DatosPartida TfrmPartidaIva::resultado() const
{
    DatosPartida d;
    d.acepta = lAcepta;
    d.numero = ui->edNumero->text().trimmed();
    const QString c = ui->edContrapartida->cuenta().trimmed();
    // An empty counter-account is returned as "-".
    d.contrapartida = c.isEmpty() ? QStringLiteral("-") : c;
    // importe carries the tax worked out, not the amount the line came with.
    d.importe = m_partida.impuesto;
    d.base = m_partida.base;
    // The percentage as the account has it (7.5 stays 7.5).
    d.porcentaje = m_porcentaje;
    d.recargo = m_recargo;
    d.serie = ui->cbSerie->clave().toInt();
    return d;
}

void TfrmPartidaIva::bAceptarClick()
{
    // This is checked only while the box is enabled, so a regularisation, or a line marked as
    // without counter-account, passes.
    if (ui->edContrapartida->isEnabled() && ui->edContrapartida->vacia()) {
        MostrarMensaje(kMsgFaltaContrapartida, mtInformacion, mbOk);
        ui->edContrapartida->setFocus();
        return;
    }
    // A withholding without a percentage is no withholding line.
    lAcepta = !m_peticion.irpf || m_porcentaje > Currency();
    // The dialog closes even when lAcepta is false; PideDatosPartida then answers as not accepted.
    accept();
}

void TfrmPartidaIva::bCancelarClick()
{
    lAcepta = false;
    reject();
}
