// The entries window of a case file; see cuentasexpediente.h.
#include "cuentasexpediente.h"
#include "ui_cuentasexpediente.h"

#include "accounting/cuentas.h"
#include "billing/conceptos.h"
#include "billing/facturar.h"
#include "billing/modificaapunte.h"
#include "billing/refrescos.h"
#include "billing/unidadfacturacion.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"

#include <QApplication>
#include <QLineEdit>

// Shared by every instance. An empty function disables both invoice buttons when a window is
// built, and tests or callers can swap it before building one.
std::function<void(int, bool)> TfrmCuentas::generaFactura = GeneraFactura;

namespace {

const QString kSinPrivilegios = QStringLiteral("No tiene privilegios de acceso para acceder a esta zona");
const QString kSinPendientes = QStringLiteral("No existen conceptos pendientes de facturar");

// Runs a command and shows a refusal of the database as the user should read it.
void conAviso(const std::function<void()>& paso)
{
    // Only fb::ErrorBD is caught; other exceptions reach the caller. The step stops at the throw,
    // so later statements in it are skipped. For example, a failing Alta leaves the typed
    // description and amount in place.
    try {
        paso();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
    }
}

} // namespace

// Widgets, the grid columns and the connections are all set up before the query is opened last.
// The grid lists every entry of the case file by date and then key, with a count under Tipo and
// sums under Entrada and Salida.
TfrmCuentas::TfrmCuentas(int codExpediente, const QString& numero, const QString& ano, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCuentas>()), cCodexpediente(codExpediente)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCuentas"));
    ui->lblTitulo->setText(QStringLiteral("CUENTAS DEL EXPEDIENTE: ") + numero + QLatin1Char('/') + ano);

    qryCuentas = new Consulta(this, QStringLiteral("qryCuentas"));
    qryCuentas->setSql(QStringLiteral("select  * from ESPEDIENTES_CUENTAS where codexpediente =:codexpediente order by fecha,codigo"));
    qryCuentas->setParametro(QStringLiteral("codexpediente"), codExpediente);
    qryCuentas->setCamposClave({QStringLiteral("CODIGO")});
    ui->grCuentas->setConsulta(qryCuentas);
    ui->grCuentas->setColumnas({
        {.campo = QStringLiteral("TIPO"), .titulo = QStringLiteral("Tipo"), .ancho = 90, .pie = PieColumna::Cuenta},
        {.campo = QStringLiteral("FECHA"), .titulo = QStringLiteral("Fecha"), .ancho = 80, .formato = FormatoColumna::Fecha},
        {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Descripcion"), .ancho = 320},
        {.campo = QStringLiteral("ENTRADA"), .titulo = QStringLiteral("Entrada"), .ancho = 90, .formato = FormatoColumna::Importe,
         .pie = PieColumna::Suma},
        {.campo = QStringLiteral("SALIDA"), .titulo = QStringLiteral("Salida"), .ancho = 90, .formato = FormatoColumna::Importe,
         .pie = PieColumna::Suma},
        {.campo = QStringLiteral("FACTURAR"), .titulo = QStringLiteral("Facturar"), .ancho = 60, .formato = FormatoColumna::Casilla},
        {.campo = QStringLiteral("FACTURADO"), .titulo = QStringLiteral("Facturado"), .ancho = 60, .formato = FormatoColumna::Casilla},
    });
    ui->grCuentas->setPistaDobleClic(QStringLiteral("Haz doble clic para modificar el apunte seleccionado"));

    ui->cbTipo->addItems(conceptos::Tipos());
    // No kind is preselected. Until the user picks one, Alta sends an empty kind, which Repartir
    // puts in SALIDA.
    ui->cbTipo->setCurrentIndex(-1);
    ui->gbCuentas->hide();
    ui->edFecha->setFecha(QDate::currentDate());
    // The counter-account picker offers only accounts from 570-0000000 to 572-9999999, while the
    // provision picker offers all accounts.
    ui->edContrapartida->setSelector(SelectorCuenta(QStringLiteral("570-0000000"), QStringLiteral("572-9999999")));
    ui->edCuentaProvision->setSelector(SelectorCuentaTodas());

    connect(ui->cbTipo, &QComboBox::activated, this, [this] { cbTipoClick(); });
    // Ticks Facturar whenever the user types a description. textEdited is not emitted by clear(),
    // so cbTipoClick does not tick it.
    connect(ui->edDescripcion, &QLineEdit::textEdited, this, [this] { ui->chkFacturar->setChecked(true); });
    connect(ui->btnAlta, &QPushButton::clicked, this, [this] { btnAltaClick(); });
    connect(ui->btnBorrar, &QPushButton::clicked, this, [this] { btnBorrarClick(); });
    connect(ui->btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
    connect(ui->grCuentas, &RejillaDatos::dobleClic, this, [this] { btnModificarClick(); });
    connect(ui->btnImportar, &QPushButton::clicked, this, [this] { btnImportarClick(); });
    connect(ui->btnFactura, &QPushButton::clicked, this, [this] { btnFacturaClick(false); });
    connect(ui->btnProforma, &QPushButton::clicked, this, [this] { btnFacturaClick(true); });
    connect(ui->btnCerrar, &QPushButton::clicked, this, &QDialog::accept);

    // Both buttons reflect generaFactura as it is at construction; a later change does not reach
    // an open window.
    ui->btnFactura->setEnabled(bool(generaFactura));
    ui->btnProforma->setEnabled(bool(generaFactura));

    qryCuentas->abrir();
}

TfrmCuentas::~TfrmCuentas() = default;

RejillaDatos* TfrmCuentas::grCuentas() const { return ui->grCuentas; }

// Behaves in one of three ways. A closed query is opened. A nonzero key reopens the query and
// moves to that row, which Alta uses to show the new entry. A key of 0 refreshes in place. In
// every case the footer totals are recomputed.
void TfrmCuentas::releer(int codigo)
{
    if (!qryCuentas->activa()) {
        qryCuentas->abrir();
    } else if (codigo != 0) {
        qryCuentas->reabrir();
        qryCuentas->localizar(QStringLiteral("CODIGO"), codigo);
    } else {
        qryCuentas->refrescar();
    }
    ui->grCuentas->actualizarPie();
}

// Receives a conceptos::Campo passed as int, as the checks return it.
void TfrmCuentas::focoEn(int campo)
{
    switch (static_cast<conceptos::Campo>(campo)) {
    case conceptos::Campo::Descripcion: ui->edDescripcion->setFocus(); break;
    case conceptos::Campo::Importe: ui->edImporte->setFocus(); break;
    case conceptos::Campo::Contrapartida: ui->edContrapartida->setFocus(); break;
    case conceptos::Campo::CuentaProvision: ui->edCuentaProvision->setFocus(); break;
    }
}

void TfrmCuentas::cbTipoClick()
{
    // Every pick clears the description, hides the group and allows 1000 characters. Kinds with
    // accounts then cut the limit to 50, prefill both accounts, and show the group.
    const QString tipo = ui->cbTipo->currentText();
    ui->edDescripcion->clear();
    ui->gbCuentas->hide();
    ui->edDescripcion->setMaxLength(1000);
    ui->edDescripcion->setFocus();
    if (!conceptos::LlevaCuentas(tipo)) return;
    ui->edDescripcion->setMaxLength(50);
    // If reading the accounts fails, the error is shown and the group still appears, with whatever
    // the boxes held before.
    conAviso([&] {
        ui->edContrapartida->setCuenta(conceptos::ContraProvision(*dm));
        ui->edCuentaProvision->setCuenta(conceptos::CuentasClientePrincipal(*dm, cCodexpediente).cuentaProvision);
    });
    ui->lblCuentaProvision->setText(tipo == QLatin1String("SUPLIDO") ? QStringLiteral("Cuenta Suplido")
                                                                     : QStringLiteral("Cuenta Provisión"));
    ui->gbCuentas->show();
}

void TfrmCuentas::btnAltaClick()
{
    conceptos::Concepto c;
    c.codExpediente = cCodexpediente;
    // An index below 0 means no pick, so an empty kind is sent rather than any text the combo
    // shows.
    c.tipo = ui->cbTipo->currentIndex() < 0 ? QString() : ui->cbTipo->currentText();
    c.descripcion = ui->edDescripcion->text();
    c.fecha = ui->edFecha->fecha();
    c.importe = ui->edImporte->importe();
    c.facturar = ui->chkFacturar->isChecked();
    // conCuentas follows the group's visibility, so accounts typed while the group is hidden are
    // neither checked nor stored.
    c.conCuentas = !ui->gbCuentas->isHidden();
    c.contrapartida = ui->edContrapartida->cuenta();
    c.cuentaProvision = ui->edCuentaProvision->cuenta();
    if (const auto aviso = conceptos::ValidarAlta(c)) {
        MostrarMensaje(aviso->texto, mtInformacion, mbOk);
        focoEn(static_cast<int>(aviso->campo));
        return;
    }
    conAviso([&] {
        // releer with the new key moves the grid to that row. Date, kind and Facturar keep their
        // values for the next entry.
        const int codigo = conceptos::Alta(*dm, c);
        releer(codigo);
        ui->edDescripcion->clear();
        ui->edImporte->setImporte(Currency());
    });
}

void TfrmCuentas::btnBorrarClick()
{
    if (!qryCuentas->activa() || qryCuentas->filaActual() < 0) return;
    // FACTURADO as shown may be stale. Borrar repeats the check in the database, and a false
    // result shows kCambiadoEnOtroPuesto.
    if (qryCuentas->valor(QStringLiteral("FACTURADO")).toString().trimmed() == QLatin1String("S")) {
        MostrarMensaje(conceptos::kNoEliminarFacturado, mtInformacion, mbOk);
        return;
    }
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el registro actual?"), mtAtencion, mbSi | mbNo) != mrSi) return;
    const int codigo = qryCuentas->valor(QStringLiteral("CODIGO")).toInt();
    conAviso([&] {
        // The list is reread either way, so the grid shows the current rows.
        if (!conceptos::Borrar(*dm, codigo)) MostrarMensaje(conceptos::kCambiadoEnOtroPuesto, mtInformacion, mbOk);
        releer();
    });
}

void TfrmCuentas::btnModificarClick()
{
    if (!qryCuentas->activa() || qryCuentas->filaActual() < 0) return;
    // Any value other than 'N', including an empty one, is refused here, whereas btnBorrarClick
    // refuses only 'S'.
    if (qryCuentas->valor(QStringLiteral("FACTURADO")).toString().trimmed() != QLatin1String("N")) {
        MostrarMensaje(conceptos::kNoModificarFacturado, mtInformacion, mbOk);
        return;
    }
    // The list is reread after the dialog closes, whatever its outcome.
    ModificaApunte(qryCuentas->valor(QStringLiteral("CODIGO")).toInt(), false);
    conAviso([&] { releer(); });
}

void TfrmCuentas::btnImportarClick()
{
    if (MostrarMensaje(QStringLiteral("¿Está seguro de importar las actuaciones?"), mtConfirmacion, mbSi | mbNo) != mrSi) return;
    conAviso([&] {
        // The count of imported actions is ignored; the reread list shows them.
        conceptos::ImportarActuaciones(*dm, cCodexpediente);
        releer();
    });
}

void TfrmCuentas::btnFacturaClick(bool esProforma)
{
    // The privilege check comes first, so a user without it gets the refusal even with no row
    // selected.
    if (!permite(personal.ocultarHacerFacturas)) {
        MostrarMensaje(kSinPrivilegios, mtInformacion, mbOk);
        return;
    }
    if (!generaFactura || !qryCuentas->activa() || qryCuentas->filaActual() < 0) return;
    // The case file is read from the current row; since the query filters on cCodexpediente, it
    // names the same file.
    const int expediente = qryCuentas->valor(QStringLiteral("CODEXPEDIENTE")).toInt();
    int pendientes = 0;
    // If counting fails, the error is shown and pendientes stays 0, so the no-pending message
    // follows as well.
    conAviso([&] { pendientes = conceptos::Pendientes(*dm, expediente); });
    if (pendientes == 0) {
        MostrarMensaje(kSinPendientes, mtInformacion, mbOk);
        return;
    }
    generaFactura(expediente, esProforma);
    conAviso([&] { releer(); });
}

// Shows the window modally over the active window. The four lists are refreshed after it closes,
// and also when building or running it threw a database error that conAviso showed.
void MostrarCuentasExpediente(int codExpediente, const QString& numero, const QString& ano)
{
    conAviso([&] {
        TfrmCuentas w(codExpediente, numero, ano, QApplication::activeWindow());
        w.exec();
    });
    // What the entries, invoices and postings made here change in the windows that list them.
    RefrescarLista(QStringLiteral("frmClientesPropios"), QStringLiteral("qryFacturas"));
    RefrescarLista(QStringLiteral("frmDiario"), QStringLiteral("qryDatos"));
    RefrescarLista(QStringLiteral("frmlistado"), QStringLiteral("qryFacturas"));
    RefrescarLista(QStringLiteral("frmExpedientesAbiertos"), QStringLiteral("qryFacturas"));
}
