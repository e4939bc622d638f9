// The remittance window; see frmremesasbancarias.h.
#include "frmremesasbancarias.h"

#include "cobros.h"
#include "frmaltaremesabancaria.h"
#include "remesas.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/settings/ajustes.h"
#include "core/ui/listafacturas.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

// Only a delete statement is given to qryDatos, so removing a remittance is the one change this
// window writes through its cache. The SQL binds the removed row's key as :OLD_CODIGO.
TfrmRemesasBancarias::TfrmRemesasBancarias(QWidget* parent) : TwndMANTENIMIENTOSQL_NUEVO(parent)
{
    setObjectName(QStringLiteral("frmRemesasBancarias"));
    setWindowTitle(QStringLiteral("Remesas Bancarias"));

    // The title strip, between the toolbar and the search bar.
    auto* titulo = new QLabel(QStringLiteral(" GENERACIÓN REMESAS BANCARIAS"), this);
    titulo->setObjectName(QStringLiteral("lbTitulo"));
    titulo->setStyleSheet(QStringLiteral("background-color: #1f4e79; color: white; font-weight: bold; font-size: 12pt; padding: 4px;"));
    // Index 1 assumes the base layout is vertical with the toolbar at index 0. With any other
    // layout type, the label is created but placed in no layout.
    if (auto* capa = qobject_cast<QVBoxLayout*>(layout())) capa->insertWidget(1, titulo);

    qryDatos->setSql(QStringLiteral("SELECT * FROM REMESAS_BANCARIAS ORDER BY CODIGO DESC"));
    qryDatos->setCamposClave({QStringLiteral("CODIGO")});
    Consulta::Actualizacion a;
    a.borrar = QStringLiteral("delete from REMESAS_BANCARIAS where CODIGO = :OLD_CODIGO");
    qryDatos->setActualizacion(a);
    grTabla->setColumnas(
        {{.campo = QStringLiteral("CODIGO"), .titulo = QStringLiteral("Codigo"), .ancho = 70},
         {.campo = QStringLiteral("TEXTO"), .titulo = QStringLiteral("Texto"), .ancho = 380},
         {.campo = QStringLiteral("FECHAEMISION"), .titulo = QStringLiteral("Fecha Emision"), .ancho = 100, .formato = FormatoColumna::Fecha},
         {.campo = QStringLiteral("FECHACARGO"), .titulo = QStringLiteral("Fecha Cargo"), .ancho = 100, .formato = FormatoColumna::Fecha},
         {.campo = QStringLiteral("APLICADO_DOMI"), .titulo = QStringLiteral("Aplicado"), .ancho = 70, .formato = FormatoColumna::Casilla}});
    Campos[0] = {QStringLiteral("TEXTO"), QStringLiteral("Texto")};

    // The invoices of the selected remittance, with their two exports.
    auto* capaPanel = new QVBoxLayout(panel());
    capaPanel->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QToolBar(panel());
    barra->setObjectName(QStringLiteral("tbFacturas"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExcel = barra->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Exportar a Excel"));
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnHtml = barra->addAction(style()->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Exportar a HTML"));
    btnHtml->setObjectName(QStringLiteral("btnHtml"));
    capaPanel->addWidget(barra);
    grFacturas = new RejillaDatos(panel());
    grFacturas->setObjectName(QStringLiteral("grFacturas"));
    capaPanel->addWidget(grFacturas);

    qryFacturas = new Consulta(this, QStringLiteral("qryFacturas"));
    // Deuda is what is still owed on each invoice. For example, a EUROTOTAL of 121.00 with 21.00
    // in AEUROIMPORTE gives 100.00. :CODIGO is filled from the current row of qryDatos, which
    // setMaestra below makes its master.
    qryFacturas->setSql(QStringLiteral("SELECT v.*, v.eurototal - v.aeuroimporte as Deuda FROM VOLUNTA v "
                                       "WHERE CODREMESA_BANCARIA =:CODIGO ORDER BY CLIENTE_APEYNOM"));
    qryFacturas->setCamposClave({QStringLiteral("CODRECAUDACION")});
    qryFacturas->setMaestra(qryDatos);
    grFacturas->setConsulta(qryFacturas);
    // The footer counts the invoices under Cliente and totals both Importe and Deuda for the
    // selected remittance.
    grFacturas->setColumnas(
        {{.campo = QStringLiteral("CLIENTE_APEYNOM"), .titulo = QStringLiteral("Cliente"), .ancho = 260, .pie = PieColumna::Cuenta},
         {.campo = QStringLiteral("ULTFACTURA"), .titulo = QStringLiteral("Factura"), .ancho = 90},
         {.campo = QStringLiteral("CLIENTE_BANCO"), .titulo = QStringLiteral("Banco"), .ancho = 50},
         {.campo = QStringLiteral("CLIENTE_SUCURSAL"), .titulo = QStringLiteral("Sucursal"), .ancho = 60},
         {.campo = QStringLiteral("CLIENTE_DC"), .titulo = QStringLiteral("Dc"), .ancho = 35},
         {.campo = QStringLiteral("CLIENTE_CUENTA"), .titulo = QStringLiteral("Cuenta"), .ancho = 95},
         {.campo = QStringLiteral("EUROTOTAL"), .titulo = QStringLiteral("Importe"), .ancho = 90, .formato = FormatoColumna::Importe,
          .pie = PieColumna::Suma},
         {.campo = QStringLiteral("DEUDA"), .titulo = QStringLiteral("Deuda"), .ancho = 90, .formato = FormatoColumna::Importe,
          .pie = PieColumna::Suma}});
    grFacturas->setColorFila(coloresFactura);

    // Only new, delete, Pagos and the two exports act here. Editing and the base print are hidden.
    boton(QStringLiteral("btnModificar"))->setVisible(false);
    boton(QStringLiteral("btnImprimir"))->setVisible(false);
    // Each command runs inside ejecutarConAviso, so an error it raises is shown instead of
    // escaping the slot.
    conectarBoton(QStringLiteral("btnNuevo"), [this] { ejecutarConAviso([this] { btnNuevoClick(); }); });
    conectarBoton(QStringLiteral("btnAdicional"), [this] { ejecutarConAviso([this] { Pagos(); }); }, QStringLiteral("Pagos"),
                  QStringLiteral("Dar como cobrados los recibos"));
    connect(btnExcel, &QAction::triggered, this, [this] { ejecutarConAviso([this] { exportarExcel(); }); });
    connect(btnHtml, &QAction::triggered, this, [this] { ejecutarConAviso([this] { exportarHtml(); }); });
    resize(980, 680);
}

TfrmRemesasBancarias::~TfrmRemesasBancarias() = default;

int TfrmRemesasBancarias::remesaActual() const
{
    // Both a closed and an empty query give 0. Every caller reads 0 as "no remittance" and does
    // nothing.
    if (!qryDatos->activa() || qryDatos->vacia()) return 0;
    return qryDatos->valor(QStringLiteral("CODIGO")).toInt();
}

void TfrmRemesasBancarias::btnNuevoClick()
{
    // The dialog is modal. The lists are reloaded whether or not it created anything.
    TfrmAltaRemesaBancaria alta(this);
    alta.exec();
    qryDatos->reabrir();
    // The cursor moves only when the dialog reports a nonzero key for a new remittance. Otherwise
    // it stays where reabrir leaves it.
    if (alta.remesaCreada()) qryDatos->localizar(QStringLiteral("CODIGO"), alta.remesaCreada());
    // The invoice list may never have been opened. It is refreshed when active and opened
    // otherwise.
    if (qryFacturas->activa()) RefrescarQuery(qryFacturas);
    else qryFacturas->abrir();
}

void TfrmRemesasBancarias::btnBorrarClick()
{
    const int codigo = remesaActual();
    if (!codigo) return;
    // The remittance is refused if either the cached APLICADO_DOMI flag or the database check
    // through RemesaAplicada says it is applied.
    if (qryDatos->valor(QStringLiteral("APLICADO_DOMI")).toString() == QLatin1String("S") || RemesaAplicada(codigo)) {
        MostrarMensaje(QStringLiteral("No es posible eliminar la remesa porque ya se han aplicado sus cobros"), mtInformacion, mbOk);
        return;
    }
    TwndMANTENIMIENTOSQL_NUEVO::btnBorrarClick(); // the question, then the delete in the cache
    // If the user answered no in the base step, nothing is pending and nothing is written.
    if (!qryDatos->hayCambiosPendientes()) return;
    try {
        UnidadTrabajo uow;
        // confirmar is reached only when aplicarActualizaciones returns without throwing. On an
        // error, the unit of work ends unconfirmed and the list is reloaded to show the rows as
        // they now stand.
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarFallido);
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(TextoErrorRemesa(e), mtInformacion, mbOk);
        RefrescarQuery(qryDatos);
    }
}

void TfrmRemesasBancarias::Pagos()
{
    const int codigo = remesaActual();
    if (!codigo) return;
    // The guards run in this order: already applied, then closed fiscal year, then the user's
    // confirmation. Each returns before any collection is recorded.
    if (qryDatos->valor(QStringLiteral("APLICADO_DOMI")).toString() == QLatin1String("S")) {
        MostrarMensaje(QStringLiteral("La remesa ya ha sido aplicada"), mtConfirmacion, mbOk);
        return;
    }
    if (EjercicioActivoCerrado()) {
        MostrarMensaje(QStringLiteral("No es posible realizar el pago porque el ejercicio está cerrado"), mtInformacion, mbOk);
        return;
    }
    if (MostrarMensaje(QStringLiteral("¿Está seguro de dar como cobrados los registros de esta remesa?"), mtConfirmacion,
                       mbSi | mbNo)
        != mrSi)
        return;
    QStringList noCobradas;
    try {
        // The wait cursor while the collections are recorded (a second or two for a few hundred).
        struct CursorEspera {
            CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~CursorEspera() { QApplication::restoreOverrideCursor(); }
        } espera;
        // AplicarRemesa returns the invoices it could not collect. They are reported after the
        // success message rather than failing the whole run.
        noCobradas = AplicarRemesa(codigo);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(TextoErrorRemesa(e), mtInformacion, mbOk);
        // Another workstation may have applied it: both lists as they are now.
        RefrescarQuery(qryDatos);
        if (qryFacturas->activa()) RefrescarQuery(qryFacturas);
        return;
    }
    // qryDatos is reloaded with its bound controls switched off and switched back on before its
    // detail query, qryFacturas, is refreshed.
    qryDatos->desactivarControles();
    RefrescarQuery(qryDatos);
    qryDatos->activarControles();
    RefrescarQuery(qryFacturas);
    // Other windows that list these invoices are updated too, since their collected amounts have
    // changed.
    RefrescarListasTrasRemesa();
    MostrarMensaje(QStringLiteral("Se han aplicado los cobros a los registros incluidos en el fichero de domiciliados"), mtInformacion, mbOk);
    if (!noCobradas.isEmpty()) MostrarMensaje(MensajeFacturasNoCobradas(noCobradas), mtInformacion, mbOk);
}

namespace {

QString exportar(TfrmRemesasBancarias& w, FormatoExportacion formato)
{
    // The export returns "" without a selected remittance or without a documents folder. In the
    // second case, the reason filled in by CarpetaDocumentos is shown.
    const int codigo = w.remesaActual();
    if (!codigo) return {};
    QString error;
    const QString carpeta = CarpetaDocumentos(&error);
    if (carpeta.isEmpty()) {
        MostrarMensaje(error, mtError, mbOk);
        return {};
    }
    const QString fichero =
        QDir(carpeta).filePath(QStringLiteral("Remesa bancaria %1.%2").arg(codigo).arg(extensionExportacion(formato)));
    // Only the grid's visible columns are written, taken from its model, so the file matches what
    // is on screen.
    return ExportarAFichero(*w.grFacturas->modelo(), columnasVisibles(*w.grFacturas), formato, fichero);
}

} // namespace

QString TfrmRemesasBancarias::exportarExcel() { return exportar(*this, FormatoExportacion::Excel); }

QString TfrmRemesasBancarias::exportarHtml() { return exportar(*this, FormatoExportacion::Html); }

void GestionRemesasBancarias()
{
    // There is one window per object name. A second call brings the open one forward instead of
    // building another.
    if (auto* w = VentanaAbierta<TfrmRemesasBancarias>(QStringLiteral("frmRemesasBancarias"))) {
        MostrarHija(w);
        return;
    }
    auto* w = new TfrmRemesasBancarias;
    w->crear();
    w->Indices[0] = 1;
    w->FormTipo = ftMantenimiento;
    // Both lists are opened only after crear, once the window exists.
    w->qryDatos->abrir();
    w->qryFacturas->abrir();
    w->mostrar();
}
