// The modify dialog of a billable entry; see modificaapunte.h.
#include "modificaapunte.h"
#include "ui_modificaapunte.h"

#include "accounting/cuentas.h"
#include "billing/conceptos.h"
#include "billing/unidadfacturacion.h"
#include "core/data/dm.h"
#include "core/util/utilidades.h"
#include "core/ui/mensajes.h"

#include <QApplication>
#include <QEvent>

// Builds the form, then loads the entry with key codigo. When no row comes back, m_leido stays
// false and the fields stay empty; ModificaApunte checks this before showing the dialog.
TfrmModificaApunte::TfrmModificaApunte(int codigo, bool conVeces, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmModificaApunte>()), m_codigo(codigo)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmModificaApunte"));
    ui->cbTipo->addItems(conceptos::Tipos());
    ui->edFacturar_Veces->addItems({conceptos::kHastaElFinal, conceptos::kUnaSolaVez});
    // Without conVeces the label and combo are hidden, but btnModificarClick still sends the
    // combo's current text.
    ui->lblFacturarVeces->setVisible(conVeces);
    ui->edFacturar_Veces->setVisible(conVeces);
    // The filter lets a double click on this label run mostrarCuentas again through eventFilter.
    ui->lblFacturarVeces->installEventFilter(this);
    // The counter-account picker offers only codes between these two bounds; the provision account
    // may be any account.
    ui->edContrapartida->setSelector(SelectorCuenta(QStringLiteral("570-0000000"), QStringLiteral("572-9999999")));
    ui->edCuentaProvision->setSelector(SelectorCuentaTodas());
    connect(ui->btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
    connect(ui->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    const QVariantMap f = dm->primeraFila(QStringLiteral("select * from ESPEDIENTES_CUENTAS where codigo =:CODIGO"),
                                          {{QStringLiteral("CODIGO"), codigo}});
    m_leido = !f.isEmpty();
    if (!m_leido) return;
    ui->edFecha->setFecha(f.value(QStringLiteral("FECHA")).toDateTime().date());
    // The stored kind is trimmed before the search. A kind not in conceptos::Tipos gives index -1
    // and leaves the combo with nothing selected.
    ui->cbTipo->setCurrentIndex(ui->cbTipo->findText(Recortar(f.value(QStringLiteral("TIPO")).toString())));
    ui->edDescripcion->setText(f.value(QStringLiteral("DESCRIPCION")).toString());
    // On a non-editable combo, setCurrentText selects only a matching item. Otherwise the first
    // item added stays selected.
    ui->edFacturar_Veces->setCurrentText(conceptos::VecesDe(f.value(QStringLiteral("FACTURAR_VECES")).toString()));
    // Only "S" after trimming ticks the box; null or any other value leaves it clear.
    ui->chkFacturar->setChecked(f.value(QStringLiteral("FACTURAR")).toString().trimmed() == QLatin1String("S"));
    ui->edImporte->setImporte(conceptos::ImporteDe(Currency::deDouble(f.value(QStringLiteral("ENTRADA")).toDouble()),
                                                   Currency::deDouble(f.value(QStringLiteral("SALIDA")).toDouble())));
    ui->edContrapartida->setCuenta(Recortar(f.value(QStringLiteral("CONTRAPARTIDA")).toString()));
    ui->edCuentaProvision->setCuenta(Recortar(f.value(QStringLiteral("CUENTA_PROVISION")).toString()));
    // Runs after the kind is set, so the accounts group matches the loaded kind.
    mostrarCuentas();
}

TfrmModificaApunte::~TfrmModificaApunte() = default;

void TfrmModificaApunte::mostrarCuentas()
{
    const QString tipo = ui->cbTipo->currentText();
    // This visibility is what btnModificarClick reads as conCuentas, so it decides whether the
    // accounts are sent as in use.
    ui->gbCuentas->setVisible(conceptos::LlevaCuentas(tipo));
    ui->lblCuentaProvision->setText(tipo == QLatin1String("SUPLIDO") ? QStringLiteral("Cuenta Suplido")
                                                                     : QStringLiteral("Cuenta Provisión"));
}

bool TfrmModificaApunte::eventFilter(QObject* objeto, QEvent* evento)
{
    // Returns the base result, so the double click is not consumed.
    if (objeto == ui->lblFacturarVeces && evento->type() == QEvent::MouseButtonDblClick) mostrarCuentas();
    return QDialog::eventFilter(objeto, evento);
}

void TfrmModificaApunte::btnModificarClick()
{
    conceptos::Concepto c;
    c.codigo = m_codigo;
    c.tipo = ui->cbTipo->currentText();
    c.descripcion = ui->edDescripcion->text();
    c.fecha = ui->edFecha->fecha();
    c.importe = ui->edImporte->importe();
    c.facturar = ui->chkFacturar->isChecked();
    // isHidden reads the group's own flag, which mostrarCuentas sets, whatever the dialog's own
    // visibility.
    c.conCuentas = !ui->gbCuentas->isHidden();
    c.contrapartida = ui->edContrapartida->cuenta();
    c.cuentaProvision = ui->edCuentaProvision->cuenta();
    c.facturarVeces = ui->edFacturar_Veces->currentText();
    // A warning names the field at fault. The dialog stays open with focus on it, and nothing is
    // written.
    if (const auto aviso = conceptos::ValidarModificacion(c)) {
        MostrarMensaje(aviso->texto, mtInformacion, mbOk);
        switch (aviso->campo) {
        case conceptos::Campo::Descripcion: ui->edDescripcion->setFocus(); break;
        case conceptos::Campo::Importe: ui->edImporte->setFocus(); break;
        case conceptos::Campo::Contrapartida: ui->edContrapartida->setFocus(); break;
        case conceptos::Campo::CuentaProvision: ui->edCuentaProvision->setFocus(); break;
        }
        return;
    }
    try {
        // A false result means the row was changed at another workstation; m_modificado stays
        // false, yet accept below still closes the dialog.
        if (!conceptos::Modificar(*dm, c)) MostrarMensaje(conceptos::kCambiadoEnOtroPuesto, mtInformacion, mbOk);
        else m_modificado = true;
    } catch (const fb::ErrorBD& e) {
        // The entry stays as it was; the dialog stays open so the user can correct it.
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
        return;
    }
    accept();
}

bool ModificaApunte(int codigo, bool conVeces)
{
    try {
        // A database error raised by the constructor's read lands in the catch below.
        TfrmModificaApunte w(codigo, conVeces, QApplication::activeWindow());
        if (!w.leido()) {
            MostrarMensaje(conceptos::kCambiadoEnOtroPuesto, mtInformacion, mbOk);
            return false;
        }
        // The exec result is ignored; modificado alone tells the caller whether anything was
        // written.
        w.exec();
        return w.modificado();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
        return false;
    }
}
