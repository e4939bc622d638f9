// The pro-forma register; see proformas.h.
#include "proformas.h"
#include "ui_proformas.h"

#include "billing/motorfacturas.h"
#include "billing/refrescos.h"
#include "billing/unidadfacturacion.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/listafacturas.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"

#include <QAction>
#include <QDate>

namespace {

const QString kSinPrivilegios = QStringLiteral("No tiene privilegios de acceso para acceder a esta zona");

} // namespace

// Builds the pro-forma register on the maintenance window base: the query lists rows newest first,
// keyed by CODRECAUDACION, and each change of current row refreshes the detail panel.
Tfrmproforma::Tfrmproforma(QWidget* parent) : TwndMANTENIMIENTOSQL_NUEVO(parent), ui(std::make_unique<Ui::DetalleProforma>())
{
    setObjectName(QStringLiteral("frmproforma"));
    setWindowTitle(QStringLiteral(" LISTADO DE FACTURAS PROFORMAS"));
    ui->setupUi(panel());
    qryDatos->setSql(QStringLiteral("select * from pre_volunta order by codrecaudacion desc"));
    qryDatos->setCamposClave({QStringLiteral("CODRECAUDACION")});
    grTabla->setColumnas({
        {.campo = QStringLiteral("CLIENTE_APEYNOM"), .titulo = QStringLiteral("Nombre del cliente"), .ancho = 240},
        {.campo = QStringLiteral("CLIENTE_NIF"), .titulo = QStringLiteral("Nif Cliente"), .ancho = 90},
        {.campo = QStringLiteral("EXPEDIENTE_NUMERO"), .titulo = QStringLiteral("Expediente"), .ancho = 90},
        {.campo = QStringLiteral("FECHAEMISION"), .titulo = QStringLiteral("Fecha Emision"), .ancho = 90,
         .formato = FormatoColumna::Fecha},
        {.campo = QStringLiteral("REFRECIBO"), .titulo = QStringLiteral("Referencia"), .ancho = 90},
        {.campo = QStringLiteral("ULTFACTURA"), .titulo = QStringLiteral("Factura"), .ancho = 90},
        {.campo = QStringLiteral("EUROTOTAL"), .titulo = QStringLiteral("Importe"), .ancho = 90, .formato = FormatoColumna::Importe},
    });
    grTabla->setColorFila(coloresFactura);
    // The four searchable fields, each paired with the caption the search shows.
    Campos[0] = {QStringLiteral("CLIENTE_APEYNOM"), QStringLiteral("Nombre del cliente")};
    Campos[1] = {QStringLiteral("CLIENTE_NIF"), QStringLiteral("Nif del cliente")};
    Campos[2] = {QStringLiteral("ULTFACTURA"), QStringLiteral("Número de factura")};
    Campos[3] = {QStringLiteral("EXPEDIENTE_NUMERO"), QStringLiteral("Número de Expediente")};
    // New and modify are hidden, so the register offers only delete, print and transfer.
    boton(QStringLiteral("btnNuevo"))->setVisible(false);
    boton(QStringLiteral("btnModificar"))->setVisible(false);
    conectarBoton(QStringLiteral("btnImprimir"), [this] { btnImprimirClick(); });
    // Printing depends on an optional service; without it the button is disabled, and
    // btnImprimirClick checks again.
    boton(QStringLiteral("btnImprimir"))->setEnabled(bool(serviciosFacturas().ImprimeFactura));
    conectarBoton(QStringLiteral("btnAdicional"), [this] { btnTraspasarClick(); }, QStringLiteral("Traspasar a factura"),
                  QStringLiteral("Traspasar a factura oficial"));
    // Fires whenever the query's data or current row changes, keeping the panel under the grid in
    // step.
    connect(qryDatos, &Consulta::datosCambiados, this, [this] { mostrarDetalle(); });
}

Tfrmproforma::~Tfrmproforma() = default;

void Tfrmproforma::mostrarDetalle()
{
    // Every text is trimmed, so blank database fields count as empty below.
    auto texto = [this](const char* campo) { return Recortar(qryDatos->valor(QString::fromLatin1(campo)).toString()); };
    auto fecha = [this](const char* campo) {
        const QVariant v = qryDatos->valor(QString::fromLatin1(campo));
        // A null or zero-date value shows as empty; any other shows as day/month/year.
        return v.isNull() || fb::esFechaCero(v.toDateTime()) ? QString() : v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    };
    QString direccion = texto("CLIENTE_DIR");
    // The street number is added after a comma only when present.
    if (!texto("CLIENTE_DIRNUM").isEmpty()) direccion += QStringLiteral(", ") + texto("CLIENTE_DIRNUM");
    ui->edDireccion->setText(direccion);
    ui->edCodPostal->setText(texto("CLIENTE_CODPOSTAL"));
    ui->edPoblacion->setText(texto("CLIENTE_POBLACION"));
    ui->edProvincia->setText(texto("CLIENTE_PROVINCIA"));
    ui->edFechaEmision->setText(fecha("FECHAEMISION"));
    ui->edFechaCargo->setText(fecha("FECHACARGO"));
    ui->edNumeroFactura->setText(texto("ULTFACTURA"));
    ui->edMasInformacion->setText(texto("EXPEDIENTE_NUMERO").isEmpty() ? QString()
                                                                        : QStringLiteral("Expediente ") + texto("EXPEDIENTE_NUMERO"));
    // The payer shows as name followed by the tax id in brackets, or the name alone when there is
    // no tax id.
    ui->edPagador->setText(texto("CLIENTE_NIF").isEmpty() ? texto("CLIENTE_APEYNOM")
                                                          : texto("CLIENTE_APEYNOM") + QStringLiteral(" (") + texto("CLIENTE_NIF") +
                                                                QLatin1Char(')'));
}

void Tfrmproforma::btnBorrarClick()
{
    // Nothing happens with the query closed or no row selected.
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    // Refuses at once from the grid's copy of the collected amount, before asking.
    // EliminarProforma checks again under the row lock.
    if (!Currency::deDouble(qryDatos->valor(QStringLiteral("AEUROIMPORTE")).toDouble()).redondeado(2).esCero()) {
        MostrarMensaje(facturas::kProformaPagada, mtInformacion, mbOk);
        return;
    }
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el registro actual?"), mtAtencion, mbSi | mbNo) != mrSi) return;
    // Goes through the same helper the other windows use, which reports refusals and refreshes the
    // lists.
    EliminarProformaSinPregunta(qryDatos->valor(QStringLiteral("CODRECAUDACION")).toInt());
}

void Tfrmproforma::btnImprimirClick()
{
    const ServiciosFacturas& s = serviciosFacturas();
    if (!s.ImprimeFactura || !qryDatos->activa() || qryDatos->filaActual() < 0) return;
    // Passes true here; TraspasarProformaConPreguntas passes false after a transfer.
    s.ImprimeFactura(qryDatos->valor(QStringLiteral("CODRECAUDACION")).toInt(), true);
}

void Tfrmproforma::btnTraspasarClick()
{
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    TraspasarProformaConPreguntas(qryDatos->valor(QStringLiteral("CODRECAUDACION")).toInt());
}

void GestionProformas()
{
    // Users without billing permission get the message and no window.
    if (!permite(personal.OcultarFacturacion)) {
        MostrarMensaje(kSinPrivilegios, mtInformacion, mbOk);
        return;
    }
    // One register at a time: found by the object name set in the constructor, it is brought
    // forward instead of being created again.
    if (auto* w = VentanaAbierta<Tfrmproforma>(QStringLiteral("frmproforma"))) {
        MostrarHija(w);
        return;
    }
    auto* w = new Tfrmproforma;
    try {
        w->crear();
        w->Indices[0] = 3;
        w->Indices[1] = 4;
        w->Indices[2] = 24;
        w->Indices[3] = 44;
        w->FormTipo = ftMantenimiento;
        // Opening the query is the step that can fail. On a database error the half-built window
        // is deleted and never shown.
        w->qryDatos->abrir();
    } catch (const fb::ErrorBD& e) {
        delete w;
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
        return;
    }
    w->mostrar();
}

bool TraspasarProformaConPreguntas(int codRecaudacion)
{
    try {
        // The year first, with the messages, before the user is asked anything.
        const QString ejercicio = facturas::ComprobarEjercicio(*dm, QDate::currentDate());
        if (!ejercicio.isEmpty()) {
            MostrarMensaje(ejercicio, mtAtencion, mbOk);
            return false;
        }
        if (MostrarMensaje(QStringLiteral("¿Está seguro de traspasar la factura proforma?"), mtConfirmacion, mbSi | mbNo) != mrSi)
            return false;
        facturas::TraspasarProforma(*dm, codRecaudacion);
    } catch (const facturas::Rechazo& r) {
        // Each refusal refreshes the register, so a pro-forma already gone drops out of the list.
        MostrarMensaje(r.texto(), mtInformacion, mbOk);
        RefrescarLista(QStringLiteral("frmproforma"), QStringLiteral("qryDatos"));
        return false;
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
        return false;
    }
    // On success the cash, journal and pro-forma lists are refreshed, since the transfer posts the
    // invoice and changes the register.
    RefrescarLista(QStringLiteral("frmCaja"), QStringLiteral("qryDatos"));
    RefrescarLista(QStringLiteral("frmDiario"), QStringLiteral("qryDatos"));
    RefrescarLista(QStringLiteral("frmproforma"), QStringLiteral("qryDatos"));
    const ServiciosFacturas& s = serviciosFacturas();
    // With a print service the user may print the new invoice; without one, only the success
    // message appears.
    if (s.ImprimeFactura) {
        if (MostrarMensaje(QStringLiteral("El proceso ha finalizado correctamente, ¿Desea imprimir la \r\nfactura?"), mtConfirmacion,
                           mbSi | mbNo)
            == mrSi)
            s.ImprimeFactura(codRecaudacion, false);
    } else {
        MostrarMensaje(QStringLiteral("El proceso ha finalizado correctamente"), mtInformacion, mbOk);
    }
    return true;
}

bool EliminarProformaSinPregunta(int codRecaudacion)
{
    // Asks no confirmation; callers do that. Refusals and database errors are shown here, and the
    // result stays false.
    bool borrada = false;
    try {
        borrada = facturas::EliminarProforma(*dm, codRecaudacion);
    } catch (const facturas::Rechazo& r) {
        MostrarMensaje(r.texto(), mtInformacion, mbOk);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
    }
    // Both lists are refreshed whatever the outcome, so they match the database even after a
    // refusal or an error.
    RefrescarLista(QStringLiteral("frmproforma"), QStringLiteral("qryDatos"));
    RefrescarLista(QStringLiteral("frmExpedientesAbiertos"), QStringLiteral("qryProformas"));
    return borrada;
}
