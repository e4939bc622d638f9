// The case file window; see expedientesabiertos.h.
#include "expedientesabiertos.h"

#include "ui_expedientesabiertos.h"

#include "core/util/carpetas.h"
#include "core/ui/documentos.h"
#include "enlacesexpediente.h"
#include "resumenes.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/ui/listafacturas.h"

#include "core/data/dm.h"
#include "core/dataset/colores.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/refresco.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"
#include "core/util/nif.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QUuid>

#include <stdexcept>

namespace {

// Asked by soltarEdicion before an edit in progress is dropped: only the "Si" answer lets
// cancelarExpediente run, and any other answer leaves the window, and the edit, where they are.
const QString kPreguntaCerrarVentana = QStringLiteral("Existen datos pendientes de grabar,¿Desea cancelar los \r\ncambios?");
const QString kHintDobleClic = QStringLiteral("Doble click para acceder");

// The one case row the window shows, picked by the codigo parameter. abrirExpediente,
// nuevoExpediente and bInsertClick each set this SQL again, close and reopen, so qryDatos always
// holds at most the row for that parameter; the new-case paths open it with 0 before inserting.
const QString sqlExpediente() { return QStringLiteral("select * from expedientes where codigo =:codigo "); }

// The invoices (or pro-formas) of the case file.
QString sqlFacturas(const QString& tabla)
{
    // %1 is the table name: "volunta" for the invoices list and "pre_volunta" for the pro-formas.
    // The join to expedientes adds the case number as "number/year" under the alias Expediente,
    // and the rows come in CODRECAUDACION order, the same field the lists use as their key and
    // pass to the billing services.
    return QStringLiteral("select v.cobro_Banco,v.cobro_sucursal,v.cobro_dc,v.cobro_cuenta, v.codrecaudacion, v.ultfactura,"
                          "v.fechaemision, e.numero ||'/' || e.ano as Expediente, v.codexpediente , v.eurosuplidos, v.eurogastos,\n"
                          "v.eurohonorarios, v.descuento, v.euroiva, v.euroirpf, v.europrovisiones, v.eurototal, v.aeuroimporte, "
                          "v.devuelto from %1 v , expedientes e\n"
                          "where v.codexpediente = e.codigo\n"
                          "and v.codexpediente = :codigo\n"
                          "order by codrecaudacion")
        .arg(tabla);
}

} // namespace

// State shared by the show procedures, the save and cancel path and the documents folder; it
// outlives each case row the window shows and is reset by abrirExpediente and nuevoExpediente.
struct TfrmExpedientesAbiertos::Privado {
    Enlazador* enlazador = nullptr;
    QList<PestanaEnlaces*> pestanas;
    // Set by qryDatosNewRecord to the CODIGO of the new row. cancelarExpediente uses it with
    // grabadoConGrabar to delete that row quietly, and documentosProvisionales uses it to tell
    // whether the documents still live in the provisional folder.
    int creadoAqui = 0;          // the case file this window created, while never saved with "&Grabar"
    // Becomes true once bPostClick has saved the row held in creadoAqui; from then on a cancel
    // only drops the edit and never deletes the row.
    bool grabadoConGrabar = false;
    // Together with autoNumero, the year and number qryDatosNewRecord or anoEditado wrote;
    // numeroAutomatico compares them with the row to tell a window-given number from a typed one.
    int autoAno = 0;             // the number the window gave (not typed by the user)
    int autoNumero = 0;
    // True while qryDatosAfterPost applies the cached update, so the post that
    // aplicarConNumeracion makes while renumbering does not start a second apply.
    bool aplicando = false;
    // Message about a number changed by aplicarConNumeracion; qryDatosAfterPost shows it once the
    // apply has finished and empties it.
    QString avisoNumero;
    QAction* acCobrar = nullptr;
    QAction* acAnularCobro = nullptr;
    // The handle returned by conectar on qryDatos->antesDeGrabar; the destructor uses it to
    // disconnect the handler that captures this window.
    int antesDeGrabar = 0;      // our handler on qryDatos
    int codigoAnterior = 0;     // the case file shown before "Nuevo"
    // Filled by qryDatosNewRecord with a fresh folder per new case file and emptied by
    // resolverCarpetaProvisional, which moves or deletes it.
    QString carpetaProvisional; // where the documents of the new case file wait until it is saved
};

// ---------------------------------------------------------------- construction

TfrmExpedientesAbiertos::TfrmExpedientesAbiertos(QWidget* parent)
    : TfrmHijoMExp(parent), ui(std::make_unique<Ui::TfrmExpedientesAbiertos>()), d(std::make_unique<Privado>())
{
    // This name is how mostrar in expedientes.cpp finds the open window through VentanaAbierta,
    // and objectName() is also what the invoice services receive from the invoice commands.
    setObjectName(QStringLiteral("frmExpedientesAbiertos"));
    setWindowTitle(QStringLiteral("FICHA DEL EXPEDIENTE"));
    // The designer controls are built inside the base window's panel(), not on the window itself.
    ui->setupUi(panel());
    // The case query starts on codigo 0 until abrirExpediente or nuevoExpediente points it at a
    // case file; EXPEDIENTES is the table its cached updates are written to.
    qryDatos->setSql(sqlExpediente());
    qryDatos->setParametro(QStringLiteral("codigo"), 0);
    qryDatos->setTablaActualizacion(QStringLiteral("EXPEDIENTES"));
    // The CODEXPEDIENTE procedure is what the base new-record step uses to give CODIGO, per the
    // note in qryDatosNewRecord.
    spCodigo->setProcedimiento(QStringLiteral("CODEXPEDIENTE"));
    // construir must run first: conectarComandos connects to qryActuaciones, the cobro actions and
    // the link tabs that construir creates.
    construir();
    conectarComandos();
    resize(1040, 740);
}

TfrmExpedientesAbiertos::~TfrmExpedientesAbiertos()
{
    qryDatos->antesDeGrabar.desconectar(d->antesDeGrabar);
}

void TfrmExpedientesAbiertos::construir()
{
    // The title label is shown in bold at 1.3 times its font size; an 8 point font becomes 10.4.
    QFont negrita = ui->lblTitulo->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.3);
    ui->lblTitulo->setFont(negrita);
    // The two panes of spFichas share extra space 3 to 2, so 500 extra pixels go 300 to the first
    // pane and 200 to the second.
    ui->spFichas->setStretchFactor(0, 3);
    ui->spFichas->setStretchFactor(1, 2);

    // Lookup lists.
    auto lista = [this](const char* nombre, const QString& sql) {
        // Each lookup list is a child Consulta with an object name, opened and fully read later by
        // abrirListas, not here.
        auto* q = new Consulta(this, QString::fromLatin1(nombre));
        q->setSql(sql);
        return q;
    };
    qryTipoAsunto = lista("qryTipoAsunto", QStringLiteral("select * from TIPO_ASUNTO order by descripcion"));
    qryTipoProcedimiento = lista("qryTipoProcedimiento", QStringLiteral("select * from TIPO_PROCEDIMIENTOS order by descripcion"));
    // Only case types with codigo above 0 are offered; qryDatosNewRecord falls back to type 1 when
    // no type was asked for.
    qryTipoExpediente = lista("qryTipoExpediente", QStringLiteral("select * from TIPO_EXPEDIENTES where codigo > 0 order by descripcion"));
    qryUsuarios = lista("qryUsuarios", QStringLiteral("select codigo, usuario from usuarios order by usuario"));
    // Each combo stores CODIGO in its bound field and shows the listed text column.
    ui->cbTipoAsunto->setLista(qryTipoAsunto, QStringLiteral("CODIGO"), {QStringLiteral("DESCRIPCION")});
    ui->cbTipoProcedimiento->setLista(qryTipoProcedimiento, QStringLiteral("CODIGO"), {QStringLiteral("DESCRIPCION")});
    ui->cbTipoExpediente->setLista(qryTipoExpediente, QStringLiteral("CODIGO"), {QStringLiteral("DESCRIPCION")});
    ui->cbUsuario->setLista(qryUsuarios, QStringLiteral("CODIGO"), {QStringLiteral("USUARIO")});

    // The case row's controls; one-line texts in capitals.
    auto* e = d->enlazador = new Enlazador(qryDatos, this);
    // Flag for the one-line reference and insurance texts: they are bound with Mayusculas, the
    // free texts and amounts without it.
    const auto M = Enlazador::Mayusculas;
    e->enlazar(ui->edNumero, QStringLiteral("NUMERO"));
    e->enlazar(ui->edAno, QStringLiteral("ANO"));
    // FECHAALTA and SINIESTRO_FNACIMIENTO are the two dates bound with FechaVacia::Cero;
    // camposAlGrabar still writes today into FECHAALTA when the control holds no valid date.
    e->enlazar(ui->edFechaAlta, QStringLiteral("FECHAALTA"), Enlazador::FechaVacia::Cero);
    e->enlazar(ui->cbTipoAsunto, QStringLiteral("CODTIPOASUNTO"));
    e->enlazar(ui->cbTipoProcedimiento, QStringLiteral("CODTIPOPROCEDIMIENTO"));
    e->enlazar(ui->cbTipoExpediente, QStringLiteral("CODTIPOEXPEDIENTE"));
    e->enlazar(ui->cbUsuario, QStringLiteral("CODUSUARIO"));
    e->enlazar(ui->edDescripcion, QStringLiteral("DESCRIPCION"));
    e->enlazar(ui->edCuantia, QStringLiteral("CUANTIA"));
    e->enlazar(ui->edIntereses, QStringLiteral("INTERESES"));
    e->enlazar(ui->edCostas, QStringLiteral("COSTAS"));
    e->enlazar(ui->edRefPropia, QStringLiteral("REFPROPIA"), M);
    e->enlazar(ui->edRefProcurador, QStringLiteral("REFPROCURADOR"), M);
    e->enlazar(ui->edRefCliente, QStringLiteral("REFCLIENTE"), M);
    e->enlazar(ui->edNotas, QStringLiteral("NOTAS"));
    e->enlazar(ui->chkSeguro, QStringLiteral("CIASEGUROS"));
    // Control and field pairs of the insurance tab, bound in one loop below with the Mayusculas
    // flag.
    const std::pair<QLineEdit*, const char*> seguro[] = {
        {ui->edCompania, "SINIESTRO_COMPANIA"},   {ui->edTomador, "SINIESTRO_TOMADOR"},
        {ui->edPropietario, "SINIESTRO_PROPIETARIO"}, {ui->edAsegurado, "SINIESTRO_ASEGURADO"},
        {ui->edNumPoliza, "SINIESTRO_NUMPOLIZA"}, {ui->edNumSiniestro, "SINIESTRO_NUMSINIESTRO"},
        {ui->edMatricula, "SINIESTRO_MATRICULA"}, {ui->edLesionado, "SINIESTRO_LESIONADO"},
        {ui->edDni, "SINIESTRO_DNI"},             {ui->edTelefono, "SINIESTRO_TELEFONO"},
        {ui->edDireccion, "SINIESTRO_DIRECCION"}, {ui->edPoblacion, "SINIESTRO_POBLACION"},
        {ui->edCP, "SINIESTRO_CP"},               {ui->edProvincia, "SINIESTRO_PROVINCIA"}};
    for (const auto& [control, campo] : seguro) e->enlazar(control, QString::fromLatin1(campo), M);
    // The birth date is bound apart from the loop because it needs the date option instead of
    // Mayusculas.
    e->enlazar(ui->edFNacimiento, QStringLiteral("SINIESTRO_FNACIMIENTO"), Enlazador::FechaVacia::Cero);
    // The pending and invoiced amounts are not bound to any field: they start at a default
    // Currency and are filled by CalcularPendienteFacturar and calcularFacturado.
    for (EditorImporte* r : {ui->edPteSuplidos, ui->edPteGastos, ui->edPteHonorarios, ui->edPteProvisiones, ui->edPteIva,
                             ui->edPteIrpf, ui->edPteTotal, ui->edFacSuplidos, ui->edFacGastos, ui->edFacHonorarios,
                             ui->edFacProvisiones, ui->edFacIva, ui->edFacIrpf, ui->edFacTotal, ui->edFacPagado, ui->edFacDeuda})
        r->setImporte(Currency());

    ui->pnlDocumentos->setTextos(QStringLiteral("Documentación adjunta al expediente"),
                                 QStringLiteral("Asociar documentación al expediente"));

    // The link tabs, between "Seguro" and "Documentacion".
    AccesoExpediente acceso;
    // The link tabs reach the case row only through these two callbacks: preparar stores the row
    // when a link needs it, and releer reads it again after a link changed its principal names.
    acceso.preparar = [this](bool guardarEdicion) { return prepararParaEnlace(guardarEdicion); };
    acceso.releer = [this] { releerExpediente(); };
    // The tabs are inserted at the index Documentacion had, and pos is increased after each insert
    // so they keep the order of tiposEnlace() and Documentacion ends up after all of them.
    int pos = ui->pcFichas->indexOf(ui->tsDocumentacion);
    for (const TipoEnlace& t : tiposEnlace()) {
        // Each tab gets qryDatos as its case data set and the same acceso, so all of them store
        // and reread the row the same way.
        auto* p = new PestanaEnlaces(t, qryDatos, acceso, ui->pcFichas);
        ui->pcFichas->insertTab(pos++, p, t.pestana);
        d->pestanas.append(p);
    }

    // Actions: newest first; pending in red, done in green; whether the action's folder holds
    // documents.
    qryActuaciones = new Consulta(this, QStringLiteral("qryActuaciones"));
    // Highest codigo first, so the most recently created action comes at the top.
    qryActuaciones->setSql(QStringLiteral("select * from EXPEDIENTES_ACTUACIONES where codexpediente =:codigo order by codigo desc"));
    // ADJUNTOS is 0 when the action's folder holds files and 1 when it does not; an action with
    // two documents gives 0, and an empty folder gives 1.
    qryActuaciones->definirCalculado(QStringLiteral("ADJUNTOS"), fb::Tipo::Entero, [](const RegistroConsulta& r) {
        return QVariant(CarpetaConFicheros(CarpetaActuacion(r.valor(QStringLiteral("CODIGO")).toInt())) ? 0 : 1);
    });
    // The icon is taken once from the window's style and captured by value, so every row shares
    // the same QIcon.
    const QIcon clip = style()->standardIcon(QStyle::SP_FileIcon);
    // ICONOADJUNTOS reads ADJUNTOS: a value of 0 gives the icon and 1 gives an empty cell, which
    // the image column shows as nothing.
    qryActuaciones->definirCalculado(QStringLiteral("ICONOADJUNTOS"), fb::Tipo::Otro, [clip](const RegistroConsulta& r) {
        return r.valor(QStringLiteral("ADJUNTOS")).toInt() == 0 ? QVariant(clip) : QVariant();
    });
    // The actions list follows qryDatos as its master, like the mail and invoice lists below.
    qryActuaciones->setMaestra(qryDatos);
    ui->grActuaciones->setConsulta(qryActuaciones);
    // The date column footer counts the rows and the price column footer sums them.
    ui->grActuaciones->setColumnas(
        {{.campo = QStringLiteral("FECHAACTUACION"), .titulo = QStringLiteral("Fecha"), .ancho = 80,
          .formato = FormatoColumna::Fecha, .pie = PieColumna::Cuenta},
         {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Actuación"), .ancho = 380},
         {.campo = QStringLiteral("TIEMPO"), .titulo = QStringLiteral("Tiempo"), .ancho = 70, .formato = FormatoColumna::Hora},
         {.campo = QStringLiteral("PRECIO"), .titulo = QStringLiteral("Precio"), .ancho = 80, .formato = FormatoColumna::Importe,
          .pie = PieColumna::Suma},
         {.campo = QStringLiteral("ICONOADJUNTOS"), .titulo = QStringLiteral(" "), .ancho = 28, .formato = FormatoColumna::Imagen}});
    // A row is green when REALIZADA, trimmed, is "S" and red for any other value, including empty;
    // the selected row keeps that text colour on a fixed background.
    ui->grActuaciones->setColorFila([](const RegistroConsulta& r) {
        ColoresFila c;
        c.texto = r.valor(QStringLiteral("REALIZADA")).toString().trimmed() == QLatin1String("S") ? QColor(Qt::darkGreen) : QColor(Qt::red);
        c.textoSeleccion = c.texto;
        c.fondoSeleccion = colorDeWindows(0x00F7D8CC);
        return c;
    });

    // Sent mail.
    qryMail = new Consulta(this, QStringLiteral("qryMail"));
    qryMail->setSql(QStringLiteral("select * from EXPEDIENTES_MAIL where codexpediente =:codigo order by codigo"));
    // The mail list keeps its changes in a cache and writes them to EXPEDIENTES_MAIL only when
    // applied, as btnEliminarMailClick does right after a delete.
    qryMail->setEnCache(true);
    qryMail->setTablaActualizacion(QStringLiteral("EXPEDIENTES_MAIL"));
    qryMail->setMaestra(qryDatos);
    ui->grCorreos->setConsulta(qryMail);
    ui->grCorreos->setColumnas({{.campo = QStringLiteral("FECHA"), .titulo = QStringLiteral("Fecha"), .ancho = 90, .formato = FormatoColumna::Fecha},
                                {.campo = QStringLiteral("ASUNTO"), .titulo = QStringLiteral("Asunto"), .ancho = 320},
                                {.campo = QStringLiteral("DESTINATARIOS"), .titulo = QStringLiteral("Destinatarios"), .ancho = 260}});

    // Invoices and pro-formas.
    qryFacturas = new Consulta(this, QStringLiteral("qryFacturas"));
    qryFacturas->setSql(sqlFacturas(QStringLiteral("volunta")));
    // CODRECAUDACION is the key of both invoice lists and the value every billing command receives
    // for the selected row.
    qryFacturas->setCamposClave({QStringLiteral("CODRECAUDACION")});
    qryFacturas->setMaestra(qryDatos);
    ui->grFacturas->setConsulta(qryFacturas);
    // columnasFacturas gets true for invoices and false for pro-formas, and only the invoices list
    // gets the coloresFactura row colours.
    ui->grFacturas->setColumnas(columnasFacturas(true));
    ui->grFacturas->setColorFila(coloresFactura);
    qryProformas = new Consulta(this, QStringLiteral("qryProformas"));
    qryProformas->setSql(sqlFacturas(QStringLiteral("pre_volunta")));
    qryProformas->setCamposClave({QStringLiteral("CODRECAUDACION")});
    qryProformas->setMaestra(qryDatos);
    ui->grProformas->setConsulta(qryProformas);
    ui->grProformas->setColumnas(columnasFacturas(false));

    // btnCobrar carries a menu with the two payment actions; a plain click runs the same handler
    // as acCobrar.
    auto* menuCobro = new QMenu(ui->btnCobrar);
    d->acCobrar = menuCobro->addAction(QStringLiteral("Cobrar la factura seleccionada"));
    d->acCobrar->setObjectName(QStringLiteral("acCobrar"));
    d->acAnularCobro = menuCobro->addAction(QStringLiteral("Anular el pago de la factura seleccionada"));
    d->acAnularCobro->setObjectName(QStringLiteral("acAnularCobro"));
    ui->btnCobrar->setMenu(menuCobro);

    // Before every post: the registration date without its time, the case type's name.
    d->antesDeGrabar = qryDatos->antesDeGrabar.conectar([this](Consulta& q) {
        // Runs before every post of qryDatos: a null FECHAALTA is left null.
        const QVariant alta = q.valor(QStringLiteral("FECHAALTA"));
        // Keeps only the date part: a value at 15:30 is stored at 00:00 of the same day.
        if (!alta.isNull()) q.campo(QStringLiteral("FECHAALTA")).setFechaHora(QDateTime(alta.toDateTime().date(), QTime(0, 0)));
        // TIPO_EXPEDIENTE holds the combo's shown text, trimmed, next to the CODTIPOEXPEDIENTE
        // code it was chosen by.
        q.campo(QStringLiteral("TIPO_EXPEDIENTE")).setTexto(ui->cbTipoExpediente->currentText().trimmed());
    });
}

void TfrmExpedientesAbiertos::conectarComandos()
{
    // paso turns a member function into a slot that runs it inside ejecutarConAviso, so an
    // exception from a handler, Abortar included, is handled there instead of leaving the Qt slot.
    auto paso = [this](auto metodo) { return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); }; };
    // Toolbar commands of the base window, found by name; these call their handlers directly,
    // without paso.
    conectarBoton(QStringLiteral("btnCerrar"), [this] { btnCerrarClick(); });
    conectarBoton(QStringLiteral("btnAbrir"), [this] { btnAbrirClick(); });
    conectarBoton(QStringLiteral("btnFactura"), [this] { btnFacturaClick(); });
    conectarBoton(QStringLiteral("btnmail"), [this] { btnmailClick(); });
    conectarBoton(QStringLiteral("btnImprimir"), [this] { btnImprimirClick(); });
    connect(ui->btnLetra, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnLetraClick));
    connect(ui->btnActuaciones, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnActuacionesClick));
    // New action and the action list button open the same actions service through
    // btnActuacionesClick.
    connect(ui->btnNuevaActuacion, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnActuacionesClick));
    connect(ui->grActuaciones, &RejillaDatos::dobleClic, this, paso(&TfrmExpedientesAbiertos::grActuacionesDblClick));
    connect(ui->btnListadoActuaciones, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnListadoActuacionesClick));
    connect(ui->btnEliminarMail, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnEliminarMailClick));
    connect(ui->grCorreos, &RejillaDatos::dobleClic, this, paso(&TfrmExpedientesAbiertos::grCorreosDblClick));
    // New invoice opens the same case accounts as the toolbar's btnFactura.
    connect(ui->btnNuevaFactura, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnFacturaClick));
    connect(ui->btnEliminarFactura, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnEliminarFacturaClick));
    // The button's click and the acCobrar menu item both run btnCobrarClick.
    connect(ui->btnCobrar, &QToolButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnCobrarClick));
    connect(d->acCobrar, &QAction::triggered, this, paso(&TfrmExpedientesAbiertos::btnCobrarClick));
    connect(d->acAnularCobro, &QAction::triggered, this, paso(&TfrmExpedientesAbiertos::btnAnularCobroClick));
    connect(ui->btnImprimirFactura, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnImprimirFacturaClick));
    connect(ui->btnEliminarProforma, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnEliminarProformaClick));
    connect(ui->btnTraspasar, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnTraspasarClick));
    connect(ui->btnImprimirProforma, &QPushButton::clicked, this, paso(&TfrmExpedientesAbiertos::btnImprimirProformaClick));

    // What follows the case row: the title, the total, the tabs, the commands, the summaries.
    connect(ui->edNumero, &QLineEdit::textChanged, this, [this] { actualizarTitulo(); });
    // The title follows the typed number and year before anything is posted.
    connect(ui->edAno, &QLineEdit::textChanged, this, [this] { actualizarTitulo(); });
    // When the year is left, a new unsaved case file takes the next number of that year; see
    // anoEditado.
    connect(ui->edAno, &QLineEdit::editingFinished, this, [this] { ejecutarConAviso([this] { anoEditado(); }); });
    // After the number is edited, the documents panel is pointed at the folder of the new number.
    connect(ui->edNumero, &QLineEdit::editingFinished, this, [this] { ejecutarConAviso([this] { comprobarCarpeta(); }); });
    // The total is worked out again on every change of any of the three amounts.
    for (EditorImporte* importe : {ui->edCuantia, ui->edIntereses, ui->edCostas})
        connect(importe, &QLineEdit::textChanged, this, [this] { actualizarTotal(); });
    // Reruns actualizarPestanas, which reads CIASEGUROS from qryDatos rather than from the check
    // box.
    connect(ui->chkSeguro, &QCheckBox::toggled, this, [this] { actualizarPestanas(); });
    // An empty field name means the whole row changed (opened, inserted, reread): the whole view
    // is redrawn and the summaries are worked out again; a named field only touches what depends
    // on it.
    connect(qryDatos, &Consulta::datosCambiados, this, [this](const QString& campo) {
        if (campo.isEmpty()) {
            actualizarVista();
            ejecutarConAviso([this] { actualiza(); });
            return;
        }
        const QString c = campo.toUpper();
        // A new case type or insurance flag changes which tabs are visible.
        if (c == QLatin1String("CODTIPOEXPEDIENTE") || c == QLatin1String("CIASEGUROS")) actualizarPestanas();
        // CERRADO decides which of btnCerrar and btnAbrir is enabled.
        if (c == QLatin1String("CERRADO")) actualizarComandos();
    });
    // Any state change of qryDatos (browse, edit, insert) enables and disables the commands again.
    connect(qryDatos, &Consulta::estadoCambiado, this, [this] { actualizarComandos(); });
    // Each move in the actions list reruns the summary of pending, done and total actions.
    connect(qryActuaciones, &Consulta::desplazada, this, [this] { ejecutarConAviso([this] { resumenActuaciones(); }); });
}

// ---------------------------------------------------------------- state of the case row

bool TfrmExpedientesAbiertos::hayExpediente() const { return qryDatos->activa() && qryDatos->filaActual() >= 0; }

// 0 stands for "no current case file" everywhere in the window: the summaries, the links and the
// list refresh check for it.
int TfrmExpedientesAbiertos::codigoActual() const
{
    return hayExpediente() ? qryDatos->valor(QStringLiteral("CODIGO")).toInt() : 0;
}

// True while the row is being inserted, and also after its post while the insert is still only in
// the cache, not yet applied to the database.
bool TfrmExpedientesAbiertos::nuevoSinGrabar() const
{
    if (!hayExpediente()) return false;
    return qryDatos->estado() == Consulta::Estado::Insertando
           || qryDatos->cambioDeFila(qryDatos->filaActual()) == Consulta::Cambio::Insertada;
}

// True only while both year and number are still the ones the window gave: given 42 and the user
// types 43, it turns false, and a number clash then stops the save instead of renumbering.
bool TfrmExpedientesAbiertos::numeroAutomatico() const
{
    return hayExpediente() && d->autoNumero > 0 && qryDatos->valor(QStringLiteral("ANO")).toInt() == d->autoAno
           && qryDatos->valor(QStringLiteral("NUMERO")).toInt() == d->autoNumero;
}

// MAX plus one for the year: with 41 as the highest number it gives 42, and a year with no case
// files gives 1 when the null maximum reads as 0. Another workstation can take the same number
// before this row is applied; aplicarConNumeracion deals with that.
int TfrmExpedientesAbiertos::siguienteNumero(int ano) const
{
    return dm->escalar(QStringLiteral("SELECT MAX(NUMERO) FROM EXPEDIENTES WHERE ANO =:ANO "), {{QStringLiteral("ANO"), ano}}).toInt() + 1;
}

// Counts the own-client links in the database, so a link added but not yet stored does not count.
bool TfrmExpedientesAbiertos::tieneClientes(int codigo) const
{
    return dm->escalar(QStringLiteral("select count(*) from expedientes_clientes where codexpediente =:codexpediente"),
                       {{QStringLiteral("codexpediente"), codigo}})
               .toInt()
           > 0;
}

// Looks a link tab up by its kind's clave; null when no kind has that clave.
PestanaEnlaces* TfrmExpedientesAbiertos::pestanaEnlaces(const QString& clave) const
{
    for (PestanaEnlaces* p : d->pestanas)
        if (p->tipo().clave == clave) return p;
    return nullptr;
}

// ---------------------------------------------------------------- the show procedures' steps

void TfrmExpedientesAbiertos::abrirListas()
{
    // The lookup lists are refreshed when already open, opened otherwise, and then read in full so
    // the combos can find any code.
    for (Consulta* q : {qryTipoAsunto, qryTipoProcedimiento, qryTipoExpediente, qryUsuarios}) {
        if (q->activa()) q->refrescar();
        else q->abrir();
        q->leerTodo();
    }
    // Setting each combo's key again makes its shown text follow the reread list.
    for (ComboBusqueda* c : {ui->cbTipoAsunto, ui->cbTipoProcedimiento, ui->cbTipoExpediente, ui->cbUsuario}) c->setClave(c->clave());
    // The detail lists are opened only once; after that they follow qryDatos.
    for (Consulta* q : {qryActuaciones, qryMail})
        if (!q->activa()) q->abrir();
    // Each link tab's list is opened once, and its double click is switched on when a directory
    // window can open the party.
    for (PestanaEnlaces* p : d->pestanas) {
        if (!p->lista()->activa()) p->lista()->abrir();
        p->actualizarApertura();
    }
    const ServiciosExpediente& s = serviciosExpediente();
    // The double-click hint is shown only when the service that opens the row exists.
    if (s.AbrirActuacion) ui->grActuaciones->setPistaDobleClic(kHintDobleClic);
    if (s.AbrirMailGuardado) ui->grCorreos->setPistaDobleClic(kHintDobleClic);
}

// True when there is nothing to drop. Otherwise the user confirms and cancelarExpediente runs
// without asking again; a "No" returns false and the caller does nothing more.
bool TfrmExpedientesAbiertos::soltarEdicion()
{
    if (!qryDatos->activa() || !qryDatos->editando()) return true;
    if (MostrarMensaje(kPreguntaCerrarVentana, mtConfirmacion, mbSi | mbNo) != mrSi) return false;
    return cancelarExpediente(false);
}

// Settles the previous new case file's documents before creadoAqui is reset, because
// resolverCarpetaProvisional reads creadoAqui to find where they belong.
bool TfrmExpedientesAbiertos::abrirExpediente(int codigo)
{
    if (!soltarEdicion()) return false;
    resolverCarpetaProvisional();
    // With 0, a new record made later in this window falls back to case type 1.
    codTipoExpediente = 0;
    Cerrado = QStringLiteral("N");
    abrirListas();
    d->creadoAqui = 0;
    d->grabadoConGrabar = false;
    d->autoAno = d->autoNumero = 0;
    d->codigoAnterior = 0;
    // The query is closed and its SQL set again before it is reopened on the case file asked for.
    qryDatos->cerrar();
    qryDatos->setSql(sqlExpediente());
    qryDatos->setParametro(QStringLiteral("codigo"), codigo);
    qryDatos->abrir();
    // The invoice lists are opened once; from then on they follow qryDatos.
    for (Consulta* q : {qryFacturas, qryProformas})
        if (!q->activa()) q->abrir();
    calcularFacturado();
    ui->pcPrincipal->setCurrentWidget(ui->tsDatosExpediente);
    return true;
}

// Same steps as abrirExpediente, but the query is opened on 0 and a row is inserted; per
// expedientes.h, the new case file is not stored until its first own client is linked or it is
// saved.
bool TfrmExpedientesAbiertos::nuevoExpediente(int tipoExpediente)
{
    if (!soltarEdicion()) return false;
    resolverCarpetaProvisional();
    codTipoExpediente = tipoExpediente;
    Cerrado = QStringLiteral("N");
    abrirListas();
    d->creadoAqui = 0;
    d->grabadoConGrabar = false;
    d->codigoAnterior = 0;
    qryDatos->cerrar();
    qryDatos->setSql(sqlExpediente());
    qryDatos->setParametro(QStringLiteral("codigo"), 0);
    qryDatos->abrir();
    for (Consulta* q : {qryFacturas, qryProformas})
        if (!q->activa()) q->abrir();
    qryDatos->insertar();
    // The case type of matter is preset from the lookup list's current row, when that list has
    // one.
    if (qryTipoAsunto->activa() && qryTipoAsunto->filaActual() >= 0)
        qryDatos->campo(QStringLiteral("CODTIPOASUNTO")).setValor(qryTipoAsunto->valor(QStringLiteral("CODIGO")));
    ui->pcPrincipal->setCurrentWidget(ui->tsDatosExpediente);
    // The general tab is brought forward so data entry starts there.
    ui->pcFichas->setCurrentWidget(ui->tsGeneral);
    return true;
}

// ---------------------------------------------------------------- new records and numbering

void TfrmExpedientesAbiertos::qryDatosNewRecord()
{
    TfrmHijoMExp::qryDatosNewRecord(); // CODIGO from CODEXPEDIENTE
    // Year and number are worked out now: with 41 as the highest number of the current year, the
    // row gets 42.
    const int ano = QDate::currentDate().year();
    const int numero = siguienteNumero(ano);
    qryDatos->campo(QStringLiteral("ANO")).setEntero(ano);
    qryDatos->campo(QStringLiteral("NUMERO")).setEntero(numero);
    qryDatos->campo(QStringLiteral("CIASEGUROS")).setTexto(QStringLiteral("N"));
    qryDatos->campo(QStringLiteral("SINIESTRO_FNACIMIENTO")).setNulo();
    qryDatos->campo(QStringLiteral("CERRADO")).setTexto(Cerrado);
    // A case type of 0 or below becomes type 1.
    qryDatos->campo(QStringLiteral("CODTIPOEXPEDIENTE")).setEntero(codTipoExpediente > 0 ? codTipoExpediente : 1);
    qryDatos->campo(QStringLiteral("CODUSUARIO")).setEntero(personal.CodUsuario);
    // Remembered so that numeroAutomatico can later tell this number from one the user typed.
    d->autoAno = ano;
    d->autoNumero = numero;
    // It runs before creadoAqui is overwritten, so the earlier case file's folder is settled
    // against its own CODIGO.
    resolverCarpetaProvisional(); // of an earlier new case file of this window
    d->creadoAqui = qryDatos->valor(QStringLiteral("CODIGO")).toInt();
    d->grabadoConGrabar = false;
    // A new folder named by a fresh UUID, so documents can be added before year and number are
    // final; bPostClick or a cancel moves or deletes it through resolverCarpetaProvisional.
    d->carpetaProvisional = CarpetaProvisionalExpediente(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Reopening the window's query shows this case file.
    qryDatos->setParametro(QStringLiteral("codigo"), d->creadoAqui);
}

void TfrmExpedientesAbiertos::anoEditado()
{
    // Only a case file not stored yet takes the next number of the year typed.
    if (!nuevoSinGrabar() || !qryDatos->editando()) return;
    // A blank or non-numeric year keeps the current number.
    const QString texto = ui->edAno->text().trimmed();
    if (texto.isEmpty()) return;
    bool ok = false;
    const int ano = texto.toInt(&ok);
    if (!ok) return;
    // Typing a year whose highest number is 9 sets NUMERO to 10 and remembers it as window-given.
    const int numero = siguienteNumero(ano);
    qryDatos->campo(QStringLiteral("NUMERO")).setEntero(numero);
    d->autoAno = ano;
    d->autoNumero = numero;
    // The documents panel follows the new year and number.
    comprobarCarpeta();
}

// Applies the row's cached update and retries up to 100 times when a window-given number of an
// unsaved new case file clashes; Conservar keeps the cached change after a failure so the next try
// has it.
void TfrmExpedientesAbiertos::aplicarConNumeracion()
{
    d->avisoNumero.clear();
    int primero = 0;
    for (int intento = 0;; ++intento) {
        try {
            qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
            break;
        } catch (const fb::ErrorBD& e) {
            // Another workstation took the number the window gave this new case file: the next
            // free one of the year. A number the user typed is never changed.
            const bool conflictoNumero = (e.esDuplicado() || e.esBloqueo()) && nuevoSinGrabar() && numeroAutomatico();
            // Any other failure, or the retries used up: editing is restored so the user's data
            // stay, and the error goes on.
            if (!conflictoNumero || intento >= 100) {
                if (hayExpediente() && !qryDatos->editando()) qryDatos->editar(); // the user's data stay on screen
                if (e.esDuplicado() && !numeroAutomatico()) {
                    // A typed number another workstation saved a moment ago.
                    MostrarMensaje(textoNumeroRepetido(), mtInformacion, mbOk);
                    ui->edNumero->setFocus();
                    // A typed duplicate has already been reported with its own message, so the
                    // command stops with Abortar.
                    throw Abortar{};
                }
                // Any other error goes on to the caller unchanged.
                throw;
            }
            const int ano = qryDatos->valor(QStringLiteral("ANO")).toInt();
            const int anterior = qryDatos->valor(QStringLiteral("NUMERO")).toInt();
            // primero keeps the first number that clashed, for the message at the end.
            if (primero == 0) primero = anterior;
            // At least one above the previous try, so the number always moves on even when MAX
            // does not yet see the other row: previous 42 and MAX plus one also 42 gives 43.
            const int numero = std::max(siguienteNumero(ano), anterior + 1);
            // This post enters qryDatosAfterPost again, which returns at once because aplicando is
            // set; the loop then applies again.
            qryDatos->editar();
            qryDatos->campo(QStringLiteral("NUMERO")).setEntero(numero);
            qryDatos->grabar();
            d->autoAno = ano;
            d->autoNumero = numero;
        }
    }
    // Only a renumbered row gets a message: 42 taken and saved as 43 names both numbers with the
    // year.
    if (primero != 0) {
        const QString ano = qryDatos->valor(QStringLiteral("ANO")).toString();
        d->avisoNumero = QStringLiteral("El número %1/%2 lo ha tomado otro expediente mientras tanto: este expediente se ha "
                                        "grabado con el número %3/%2")
                             .arg(primero)
                             .arg(ano)
                             .arg(qryDatos->valor(QStringLiteral("NUMERO")).toInt());
    }
}

void TfrmExpedientesAbiertos::qryDatosAfterPost()
{
    // Whatever else happens, the cached update is applied straight after each post.
    if (d->aplicando) return; // a renumbering post inside the apply below
    d->aplicando = true;
    try {
        aplicarConNumeracion();
    } catch (...) {
        // The flag is cleared before the error goes on, so the next post applies again.
        d->aplicando = false;
        throw;
    }
    d->aplicando = false;
    // Only after a successful apply does the window leave edit mode and refresh the case list.
    botonesEdicion(false);
    refrescarListaExpedientes();
    if (!d->avisoNumero.isEmpty()) {
        // Copied and emptied before showing, so each message is shown once.
        const QString aviso = d->avisoNumero;
        d->avisoNumero.clear();
        MostrarMensaje(aviso, mtInformacion, mbOk);
    }
}

// ---------------------------------------------------------------- save, cancel, new, delete

QString TfrmExpedientesAbiertos::textoNumeroRepetido() const
{
    // Number and year as "number/year", the form the title and the invoice lists use.
    return QStringLiteral("Ya existe otro expediente con el número %1/%2")
        .arg(qryDatos->valor(QStringLiteral("NUMERO")).toInt())
        .arg(qryDatos->valor(QStringLiteral("ANO")).toInt());
}

// Checks in a fixed order; the first one that fails shows its message, moves focus to its control
// and returns false, so bPostClick does not post.
bool TfrmExpedientesAbiertos::comprobarDatos()
{
    auto falla = [](const QString& texto, QWidget* foco) {
        MostrarMensaje(texto, mtInformacion, mbOk);
        if (foco) foco->setFocus();
        return false;
    };
    if (ui->cbTipoAsunto->currentText().trimmed().isEmpty()) return falla(QStringLiteral("Debe indicar el tipo de asunto"), ui->cbTipoAsunto);
    if (ui->cbTipoProcedimiento->currentText().trimmed().isEmpty())
        return falla(QStringLiteral("Debe indicar el tipo de procedimiento"), ui->cbTipoProcedimiento);
    // Goes to the database: a new case file has no clients until a link stores it. On failure, the
    // own clients tab is brought forward instead of a control getting focus.
    if (!tieneClientes(codigoActual())) {
        ui->pcFichas->setCurrentWidget(pestanaEnlaces(QStringLiteral("Clientes")));
        return falla(QStringLiteral("Debe añadir algún cliente propio"), nullptr);
    }
    if (ui->edNumero->text().trimmed().isEmpty()) return falla(QStringLiteral("Debe indicar el número"), ui->edNumero);
    if (ui->edAno->text().trimmed().isEmpty()) return falla(QStringLiteral("Debe indicar el año"), ui->edAno);
    // Only typed numbers are checked here; a window-given one is renumbered on a clash by
    // aplicarConNumeracion.
    if (!numeroAutomatico()) {
        const int ano = qryDatos->valor(QStringLiteral("ANO")).toInt();
        const int numero = qryDatos->valor(QStringLiteral("NUMERO")).toInt();
        // Other case files only: codigo <> :codigo keeps the row from counting itself.
        const int otros = dm->escalar(QStringLiteral("select count(*) from expedientes where ano =:ano and numero =:numero and codigo <> :codigo"),
                                      {{QStringLiteral("ano"), ano}, {QStringLiteral("numero"), numero}, {QStringLiteral("codigo"), codigoActual()}})
                              .toInt();
        if (otros > 0) return falla(textoNumeroRepetido(), ui->edNumero);
    }
    return true;
}

void TfrmExpedientesAbiertos::camposAlGrabar()
{
    const QDate alta = ui->edFechaAlta->fecha();
    // An empty or invalid registration date is saved as today.
    qryDatos->campo(QStringLiteral("FECHAALTA")).setFecha(alta.isValid() ? alta : QDate::currentDate());
    const QDate nacimiento = ui->edFNacimiento->fecha();
    // An empty birth date is saved as fb::fechaCero() rather than left null.
    if (nacimiento.isValid()) qryDatos->campo(QStringLiteral("SINIESTRO_FNACIMIENTO")).setFecha(nacimiento);
    else qryDatos->campo(QStringLiteral("SINIESTRO_FNACIMIENTO")).setValor(fb::fechaCero());
    // The texts of the type and procedure are stored next to their codes.
    qryDatos->campo(QStringLiteral("TIPO_EXPEDIENTE")).setTexto(ui->cbTipoExpediente->currentText().trimmed());
    qryDatos->campo(QStringLiteral("NOMBREPROCEDIMIENTO")).setTexto(ui->cbTipoProcedimiento->currentText().trimmed());
    // The principal names by the rule the database keeps them with: the principal link, else
    // the first linked; empty without links.
    const int codigo = codigoActual();
    // Principal link first, then the lowest link CODIGO: links 5 (not principal) and 9 (principal)
    // give 9's name; without principal, 5's. With no link, the empty result gives an empty text.
    auto nombre = [codigo](const char* tabla, const char* partes) {
        return dm->escalar(QStringLiteral("SELECT FIRST 1 TRIM(C.APEYNOM) FROM %1 X JOIN %2 C ON C.CODIGO = X.CODCLIENTE "
                                          "WHERE X.CODEXPEDIENTE = :CODIGO ORDER BY CASE WHEN X.PRINCIPAL = 'S' THEN 0 ELSE 1 END, X.CODIGO")
                               .arg(QLatin1String(tabla), QLatin1String(partes)),
                           {{QStringLiteral("CODIGO"), codigo}})
            .toString();
    };
    // Own clients come from CLIENTES and opposing parties from CLIENTES_CON.
    qryDatos->campo(QStringLiteral("NOMBRECLIENTE")).setTexto(nombre("EXPEDIENTES_CLIENTES", "CLIENTES"));
    qryDatos->campo(QStringLiteral("NOMBRECONTRARIO")).setTexto(nombre("EXPEDIENTES_CONTRARIOS", "CLIENTES_CON"));
}

void TfrmExpedientesAbiertos::bPostClick()
{
    // Only an edit in progress is saved; browsing makes this a no-op.
    if (!hayExpediente() || !qryDatos->editando()) return;
    if (!comprobarDatos()) return;
    camposAlGrabar();
    // Taken before the post: the check below compares with creadoAqui.
    const int codigo = codigoActual();
    // The year and number the folder has now (a saved case file renumbered takes it along).
    const bool provisional = documentosProvisionales();
    // The original values are the year and number stored before this edit, which is where the
    // existing folder lives.
    const int anoAntes = qryDatos->campo(QStringLiteral("ANO")).valorOriginal().toInt();
    const int numeroAntes = qryDatos->campo(QStringLiteral("NUMERO")).valorOriginal().toInt();
    // The base post runs qryDatosAfterPost, so the row is applied by the time it returns, unless
    // something threw.
    TfrmHijoMExp::bPostClick();
    // Saved means out of edit mode with nothing left in the cache; a failed apply leaves the row
    // in edit and skips the folder work.
    if (!qryDatos->editando() && !qryDatos->hayCambiosPendientes()) {
        // The new case file has now been saved with "&Grabar", so a later cancel never deletes it.
        if (codigo == d->creadoAqui) d->grabadoConGrabar = true;
        // A new case file's documents leave the provisional folder for the one of its year and
        // number; a saved one's folder follows a renumbering.
        if (provisional) resolverCarpetaProvisional();
        else trasladarCarpeta(anoAntes, numeroAntes);
    }
    // Makes the folder when missing and shows it in the documents panel.
    comprobarCarpeta();
}

bool TfrmExpedientesAbiertos::cancelarExpediente(bool preguntar)
{
    // Nothing to cancel outside an edit: returns true so the caller goes on.
    if (!qryDatos->activa() || !qryDatos->editando()) return true;
    const int codigo = codigoActual();
    const bool provisional = documentosProvisionales();
    // A case file this window stored (its "Nuevo", or a link added before it was saved) and
    // that was never saved with "&Grabar" goes silently with its links, unless it has own
    // clients or something else refers to it.
    if (!nuevoSinGrabar() && codigo != 0 && codigo == d->creadoAqui && !d->grabadoConGrabar) {
        // The delete only happens when no own client refers to the case file; a zero count means
        // it stays.
        bool borrado = false;
        try {
            UnidadTrabajo uow;
            borrado = dm->ejecutar(QStringLiteral("delete from expedientes e where codigo = :codigo and e.codigo not in "
                                                  "( select c.codexpediente from expedientes_clientes c where c.codexpediente = e.codigo )"),
                                   {{QStringLiteral("codigo"), codigo}})
                      > 0;
            // Both the delete and its count are committed together in one unit of work.
            uow.confirmar();
        } catch (const fb::ErrorBD& e) {
            // A foreign-key error means something else refers to the case file: it is kept, and
            // the plain cancel below follows.
            if (!e.esClaveForanea()) throw;
        }
        // The row is gone: the cached edit is dropped, and its provisional folder is deleted
        // because the row can no longer be found.
        if (borrado) {
            qryDatos->cancelar();
            qryDatos->cancelarActualizaciones();
            // Runs before creadoAqui is cleared, since it reads it.
            resolverCarpetaProvisional(); // gone with its documents
            d->creadoAqui = 0;
            d->autoAno = d->autoNumero = 0;
            // The window goes back to the case file shown before "Nuevo", or to codigo 0 when none
            // was.
            qryDatos->setParametro(QStringLiteral("codigo"), d->codigoAnterior);
            d->codigoAnterior = 0;
            qryDatos->reabrir();
            refrescarListaExpedientes();
            return true;
        }
    }
    // Only when asked to: soltarEdicion has already had its own answer.
    if (preguntar && MostrarMensaje(textosRegistro::preguntaCancelar(), mtAtencion, mbSi | mbNo) != mrSi) return false;
    qryDatos->cancelar();
    qryDatos->cancelarActualizaciones();
    // A new case file that stays (it has own clients) keeps its documents in its own folder;
    // one never stored leaves none.
    if (provisional) resolverCarpetaProvisional();
    // true tells soltarEdicion that the edit was dropped.
    return true;
}

void TfrmExpedientesAbiertos::bCancelClick()
{
    cancelarExpediente(true);
}

// Not while editing. The new case file is stored at once and the window returns to edit mode, so
// the user fills it in and saves with "&Grabar"; a cancel deletes it unless it got own clients.
void TfrmExpedientesAbiertos::bInsertClick()
{
    if (qryDatos->editando()) return;
    ui->pcPrincipal->setCurrentWidget(ui->tsDatosExpediente);
    ui->pcFichas->setCurrentWidget(ui->tsGeneral);
    // The window holds the new case file only; a cancelled one gives way to the one shown before.
    d->codigoAnterior = codigoActual();
    // The query is reopened on 0 so the window holds only the new row.
    qryDatos->cerrar();
    qryDatos->setSql(sqlExpediente());
    qryDatos->setParametro(QStringLiteral("codigo"), 0);
    qryDatos->abrir();
    qryDatos->insertar();
    // The registration date starts as the zero date; camposAlGrabar replaces an empty one with
    // today on save.
    qryDatos->campo(QStringLiteral("FECHAALTA")).setValor(fb::fechaCero());
    qryDatos->grabar(); // stored at once: the after-post step applies and commits
    // Editing again straight after the store, so the user's changes stay pending until "&Grabar".
    qryDatos->editar();
    ui->edFechaAlta->setFocus();
}

void TfrmExpedientesAbiertos::bDeleteClick()
{
    // Only a shown case file outside an edit can be deleted.
    if (!hayExpediente() || qryDatos->editando()) return;
    const int codigo = codigoActual();
    // Only invoices in volunta block the delete; pro-formas do not.
    const int facturas = dm->escalar(QStringLiteral("select count(*) from volunta v where v.codexpediente =:codigo "),
                                     {{QStringLiteral("codigo"), codigo}})
                             .toInt();
    if (facturas > 0) {
        MostrarMensaje(QStringLiteral("No se puede eliminar este expediente, porque tiene facturas \r\ngeneradas"), mtInformacion, mbOk);
        return;
    }
    // The base delete can stop without deleting, so the row is looked up again before creadoAqui
    // is forgotten and the list refreshed.
    TfrmHijoMExp::bDeleteClick();
    if (dm->escalar(QStringLiteral("select count(*) from expedientes where codigo =:codigo"), {{QStringLiteral("codigo"), codigo}}).toInt() == 0) {
        if (codigo == d->creadoAqui) d->creadoAqui = 0;
        refrescarListaExpedientes();
    }
}

// ---------------------------------------------------------------- closing the window

void TfrmExpedientesAbiertos::FormCreate()
{
    // The window adds nothing to the base creation step.
    TfrmHijoMExp::FormCreate();
}

// Outside an edit the window always closes; in an edit it closes only when the user drops the
// changes.
void TfrmExpedientesAbiertos::FormCloseQuery(bool& CanClose)
{
    if (!enEdicion()) return;
    if (!soltarEdicion()) CanClose = false;
}

// The case list is refreshed before the base close, and the provisional folder is settled last.
void TfrmExpedientesAbiertos::FormClose()
{
    refrescarListaExpedientes();
    TfrmHijoMExp::FormClose();
    resolverCarpetaProvisional();
}

// ---------------------------------------------------------------- buttons

void TfrmExpedientesAbiertos::botonesEdicion(bool edicion)
{
    // The base step, then this window's own commands.
    TfrmHijoMExp::botonesEdicion(edicion);
    actualizarComandos();
}

// ui can be null when this is called, hence the guard.
void TfrmExpedientesAbiertos::actualizarComandos()
{
    if (!ui) return;
    const bool hay = hayExpediente();
    const bool navegando = !enEdicion();
    const ServiciosExpediente& s = serviciosExpediente();
    // Closed when CERRADO, trimmed, is "S"; false without a case file.
    const bool cerrado = hay && qryDatos->valor(QStringLiteral("CERRADO")).toString().trimmed() == QLatin1String("S");
    // Toolbar actions are found by name; a name with no action is skipped.
    auto activar = [this](const char* nombre, bool si) {
        if (QAction* a = boton(QString::fromLatin1(nombre))) a->setEnabled(si);
    };
    // Close only an open case file and reopen only a closed one, and neither during an edit.
    activar("btnCerrar", hay && navegando && !cerrado);
    activar("btnAbrir", hay && navegando && cerrado);
    // These depend on the services and on not being in an edit, not on a case file; their handlers
    // check for one.
    activar("btnFactura", navegando && bool(s.MostrarCuentasExpediente));
    activar("btnmail", navegando && bool(s.MailDeExpediente));
    activar("btnImprimir", navegando && s.BuscaPlantilla && s.ejecutarInformePorNombre);
    // Links can be added only while a case file is shown.
    for (PestanaEnlaces* p : d->pestanas) p->setHabilitada(hay);
    ui->btnActuaciones->setEnabled(hay && bool(s.ActuacionesExpediente));
    ui->btnNuevaActuacion->setEnabled(hay && bool(s.ActuacionesExpediente));
    ui->btnListadoActuaciones->setEnabled(hay);
    ui->btnNuevaFactura->setEnabled(hay && bool(s.MostrarCuentasExpediente));
    const ServiciosFacturas& f = serviciosFacturas();
    ui->btnEliminarFactura->setEnabled(hay && bool(f.EliminarFactura));
    d->acCobrar->setEnabled(bool(f.Cobrar));
    d->acAnularCobro->setEnabled(bool(f.AnularCobro));
    // The button is usable when either payment service exists; each menu item follows only its own
    // service.
    ui->btnCobrar->setEnabled(hay && (f.Cobrar || f.AnularCobro));
    ui->btnImprimirFactura->setEnabled(hay && bool(f.ImprimeFactura));
    ui->btnEliminarProforma->setEnabled(hay && bool(f.EliminarProforma));
    ui->btnTraspasar->setEnabled(hay && bool(f.TraspasarProforma));
    ui->btnImprimirProforma->setEnabled(hay && bool(f.ImprimeFactura));
    ui->btnEliminarMail->setEnabled(hay);
    ui->pnlDocumentos->setHabilitado(hay);
    ui->btnLetra->setEnabled(hay);
}

// ---------------------------------------------------------------- what follows the case row

void TfrmExpedientesAbiertos::actualizarVista()
{
    actualizarTitulo();
    actualizarTotal();
    actualizarPestanas();
    actualizarComandos();
}

void TfrmExpedientesAbiertos::actualizarTitulo()
{
    // Built from the edits' texts, so it shows the number as typed, e.g. "DATOS DEL EXPEDIENTE
    // 42/" followed by the year.
    ui->lblTitulo->setText(QStringLiteral("DATOS DEL EXPEDIENTE ") + ui->edNumero->text() + QLatin1Char('/') + ui->edAno->text());
}

void TfrmExpedientesAbiertos::actualizarTotal()
{
    // Amount plus interest plus costs: 1000, 50 and 200 give 1250.
    ui->edTotal->setImporte(ui->edCuantia->importe() + ui->edIntereses->importe() + ui->edCostas->importe());
}

void TfrmExpedientesAbiertos::actualizarPestanas()
{
    // The insurance tab is visible only when the case row's CIASEGUROS, trimmed, is "S".
    const bool seguro = hayExpediente() && qryDatos->valor(QStringLiteral("CIASEGUROS")).toString().trimmed() == QLatin1String("S");
    ui->pcFichas->setTabVisible(ui->pcFichas->indexOf(ui->tsSeguro), seguro);
    for (PestanaEnlaces* p : d->pestanas) {
        // Kinds without a flag are left as they are; the others are shown only when the current
        // case type has that flag set to "S" in the type list.
        if (p->tipo().marcaTipo.isEmpty()) continue;
        const bool visible = hayExpediente()
                             && ui->cbTipoExpediente->valorLista(p->tipo().marcaTipo).toString().trimmed() == QLatin1String("S");
        ui->pcFichas->setTabVisible(ui->pcFichas->indexOf(p), visible);
    }
}

// Everything that depends on the whole case file: the summaries and the documents folder.
void TfrmExpedientesAbiertos::actualiza()
{
    resumenActuaciones();
    CalcularPendienteFacturar();
    calcularFacturado();
    comprobarCarpeta();
}

void TfrmExpedientesAbiertos::resumenActuaciones()
{
    if (hayExpediente()) {
        // The counts come from the SPACTUACIONESESTADO procedure; without a case file the three
        // boxes are emptied.
        const fb::ResultadoProcedimiento r =
            dm->procedimiento(QStringLiteral("SPACTUACIONESESTADO"), {{QStringLiteral("CODEXPEDIENTE"), codigoActual()}});
        ui->edPendientes->setText(QString::number(r.valor(QStringLiteral("PENDIENTES")).toInt()));
        ui->edRealizadas->setText(QString::number(r.valor(QStringLiteral("REALIZADAS")).toInt()));
        ui->edTotalActuaciones->setText(QString::number(r.valor(QStringLiteral("TOTAL")).toInt()));
    } else {
        for (QLineEdit* e : {ui->edPendientes, ui->edRealizadas, ui->edTotalActuaciones}) e->clear();
    }
}

void TfrmExpedientesAbiertos::CalcularPendienteFacturar()
{
    // Below 1 means no stored case file: all amounts show the empty summary. The :: prefix calls
    // the free function of that name, not this method.
    const ResumenPendiente r = codigoActual() >= 1 ? ::CalcularPendienteFacturar(codigoActual()) : ResumenPendiente{};
    ui->edPteSuplidos->setImporte(r.suplidos);
    ui->edPteGastos->setImporte(r.gastos);
    ui->edPteHonorarios->setImporte(r.honorarios);
    ui->edPteProvisiones->setImporte(r.provisiones);
    ui->edPteIva->setImporte(r.iva);
    ui->edPteIrpf->setImporte(r.irpf);
    ui->edPteTotal->setImporte(r.total);
}

void TfrmExpedientesAbiertos::calcularFacturado()
{
    // Same rule as the pending amounts: no stored case file, empty summary.
    const ResumenFacturado r = codigoActual() >= 1 ? CalcularFacturado(codigoActual()) : ResumenFacturado{};
    ui->edFacSuplidos->setImporte(r.suplidos);
    ui->edFacGastos->setImporte(r.gastos);
    ui->edFacHonorarios->setImporte(r.honorarios);
    ui->edFacProvisiones->setImporte(r.provisiones);
    ui->edFacIva->setImporte(r.iva);
    ui->edFacIrpf->setImporte(r.irpf);
    ui->edFacTotal->setImporte(r.total);
    ui->edFacPagado->setImporte(r.pagado);
    ui->edFacDeuda->setImporte(r.deuda);
    QPalette p = ui->edFacDeuda->palette();
    // Debt above zero is shown in red, zero or below in black.
    p.setColor(QPalette::Text, r.deuda > Currency() ? QColor(Qt::red) : QColor(Qt::black));
    ui->edFacDeuda->setPalette(p);
}

// ---------------------------------------------------------------- links

int TfrmExpedientesAbiertos::prepararParaEnlace(bool guardarEdicion)
{
    // No case file: Abortar, which the link commands treat as "nothing happens".
    if (!hayExpediente()) throw Abortar{};
    // A link never refers to a case row that is not in the database.
    if (nuevoSinGrabar() || (guardarEdicion && qryDatos->editando())) {
        // The row is also stored when the tab asks for an edit in progress to be saved.
        qryDatos->grabar(); // the after-post step applies and commits
        // aplicarYConfirmar runs after the post so the row is in the database before the link
        // refers to it.
        aplicarYConfirmar(qryDatos);
    }
    // The CODIGO of the row that was just stored or was already there.
    return codigoActual();
}

void TfrmExpedientesAbiertos::releerExpediente()
{
    // Never during an edit or with cached changes, so rereading the row cannot throw away what the
    // user typed.
    if (!hayExpediente() || qryDatos->editando() || qryDatos->hayCambiosPendientes()) return;
    qryDatos->refrescar();
}

void TfrmExpedientesAbiertos::refrescarListaExpedientes()
{
    // Nothing to do unless the case list window is open and its query is idle.
    auto* lista = VentanaAbierta(QStringLiteral("frmListadoExpedientes"));
    if (!lista) return;
    auto* q = lista->findChild<Consulta*>(QStringLiteral("qryDatos"));
    if (!q || !q->activa() || q->editando() || q->hayCambiosPendientes()) return;
    const int codigo = codigoActual();
    // The list's controls are turned off while it reopens and turned on again on every path.
    q->desactivarControles();
    try {
        // Standing on the case file at once, however far down the list it comes.
        if (codigo > 0) q->abrirEn({{QStringLiteral("CODIGO"), codigo}});
        else q->reabrir();
    } catch (const fb::ErrorBD& e) {
        // A database error is shown without stopping the caller.
        q->activarControles();
        MostrarMensaje(e.mensaje(), mtError, mbOk);
        return;
    } catch (const ErrorConsulta&) {
    }
    // Reached after a successful reopen and after an ErrorConsulta, which is dropped without a
    // message.
    q->activarControles();
}

// ---------------------------------------------------------------- close and reopen

void TfrmExpedientesAbiertos::btnCerrarClick()
{
    // Only a shown, open case file outside an edit.
    if (!hayExpediente() || qryDatos->editando()) return;
    if (qryDatos->valor(QStringLiteral("CERRADO")).toString().trimmed() == QLatin1String("S")) return;
    // Pending actions do not block the close; they only change the question asked.
    const int pendientes = dm->escalar(QStringLiteral("select count(*) from EXPEDIENTES_ACTUACIONES where codexpediente =:codexpediente and realizada ='N'"),
                                       {{QStringLiteral("codexpediente"), codigoActual()}})
                               .toInt();
    const QString pregunta = pendientes != 0
                                 ? QStringLiteral("Existen actuaciones pendientes de finalizar, ¿Está seguro de cerrar el expediente actual? ")
                                 : QStringLiteral("¿Está seguro de cerrar el expediente actual?");
    if (MostrarMensaje(pregunta, mtConfirmacion, mbSi | mbNo) != mrSi) return;
    // CERRADO is written, posted and committed in one go.
    qryDatos->editar();
    qryDatos->campo(QStringLiteral("CERRADO")).setTexto(QStringLiteral("S"));
    try {
        qryDatos->grabar();
        aplicarYConfirmar(qryDatos);
    } catch (const fb::ErrorBD& e) {
        // Changed or deleted at another workstation, or held by it: nothing is reported as done.
        if (tratarConflicto(e)) return;
        // Conflicts tratarConflicto does not handle go on to the caller.
        throw;
    }
    // The row is read back so it matches the database after the commit.
    qryDatos->refrescar();
    MostrarMensaje(QStringLiteral("El expediente ha sido cerrado correctamente"), mtInformacion, mbOk);
}

void TfrmExpedientesAbiertos::btnAbrirClick()
{
    // Only a shown, closed case file outside an edit.
    if (!hayExpediente() || qryDatos->editando()) return;
    if (qryDatos->valor(QStringLiteral("CERRADO")).toString().trimmed() != QLatin1String("S")) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de volver a abrir el expediente actual?"), mtConfirmacion, mbSi | mbNo) != mrSi) return;
    qryDatos->editar();
    qryDatos->campo(QStringLiteral("CERRADO")).setTexto(QStringLiteral("N"));
    try {
        qryDatos->grabar();
        aplicarYConfirmar(qryDatos);
    } catch (const fb::ErrorBD& e) {
        // Changed or deleted at another workstation, or held by it: nothing is reported as done.
        if (tratarConflicto(e)) return;
        // As when closing, only conflicts tratarConflicto handles stop quietly.
        throw;
    }
    qryDatos->refrescar();
    MostrarMensaje(QStringLiteral("El expediente ha sido abierto correctamente"), mtInformacion, mbOk);
}

// ---------------------------------------------------------------- billing, mail, printing

void TfrmExpedientesAbiertos::btnFacturaClick()
{
    const ServiciosExpediente& s = serviciosExpediente();
    // Permission is checked first, so a user without it gets the message even when no case file is
    // shown.
    if (!permite(personal.OcultarFacturacion)) {
        MostrarMensaje(QStringLiteral("No tiene privilegios de acceso para acceder a esta zona"), mtInformacion, mbOk);
        return;
    }
    if (!hayExpediente() || !s.MostrarCuentasExpediente) return;
    const int codigo = codigoActual();
    // The accounts need at least one stored own client.
    if (!tieneClientes(codigo)) {
        MostrarMensaje(QStringLiteral("Debe indicar algún cliente propio"), mtAtencion, mbOk);
        return;
    }
    // The service gets the case file's CODIGO, number and year; afterwards both invoice lists and
    // both summaries are worked out again.
    s.MostrarCuentasExpediente(codigo, qryDatos->valor(QStringLiteral("NUMERO")).toInt(), qryDatos->valor(QStringLiteral("ANO")).toInt());
    RefrescarQuery(qryFacturas);
    RefrescarQuery(qryProformas);
    CalcularPendienteFacturar();
    calcularFacturado();
}

void TfrmExpedientesAbiertos::btnmailClick()
{
    const ServiciosExpediente& s = serviciosExpediente();
    // Does nothing without a case file or without the mail service.
    if (hayExpediente() && s.MailDeExpediente) s.MailDeExpediente(codigoActual());
}

void TfrmExpedientesAbiertos::btnImprimirClick()
{
    const ServiciosExpediente& s = serviciosExpediente();
    if (!hayExpediente() || !s.BuscaPlantilla || !s.ejecutarInformePorNombre) return;
    QString campo = QStringLiteral("NOMBRECORTO");
    bool acepta = false;
    // BuscaPlantilla gets campo and acepta; when acepta is true afterwards, the report named by
    // campo runs with an extra "AND E.CODIGO =" condition for this case file.
    s.BuscaPlantilla(campo, 57, acepta);
    if (acepta) s.ejecutarInformePorNombre(campo, QStringLiteral("AND E.CODIGO = ") + QString::number(codigoActual()), false);
}

void TfrmExpedientesAbiertos::btnLetraClick()
{
    if (!hayExpediente()) return;
    // Enters edit mode when needed, so the rewritten DNI stays pending until saved.
    if (!qryDatos->editando()) qryDatos->editar();
    // SINIESTRO_DNI is replaced with the Relleno2 value AnalizarNif gives for the typed text, and
    // focus moves on to the telephone.
    qryDatos->campo(QStringLiteral("SINIESTRO_DNI")).setTexto(AnalizarNif(ui->edDni->text().trimmed()).Relleno2);
    ui->edTelefono->setFocus();
}

// ---------------------------------------------------------------- actions

void TfrmExpedientesAbiertos::btnActuacionesClick()
{
    // The actions window needs the case row saved first.
    if (enEdicion()) {
        MostrarMensaje(QStringLiteral("Debe grabar los cambios del expediente antes de acceder a las actuaciones"), mtInformacion, mbOk);
        return;
    }
    const ServiciosExpediente& s = serviciosExpediente();
    if (!hayExpediente() || !s.ActuacionesExpediente) return;
    // The service gets CODIGO, number and year; the list is reread and the summaries worked out
    // again when it returns.
    s.ActuacionesExpediente(codigoActual(), qryDatos->valor(QStringLiteral("NUMERO")).toInt(), qryDatos->valor(QStringLiteral("ANO")).toInt());
    qryActuaciones->reabrir();
    actualiza();
}

void TfrmExpedientesAbiertos::grActuacionesDblClick()
{
    if (enEdicion()) {
        MostrarMensaje(QStringLiteral("Debe grabar los cambios del expediente antes de acceder a las actuaciones"), mtInformacion, mbOk);
        return;
    }
    const ServiciosExpediente& s = serviciosExpediente();
    // Needs a selected action; the service gets the case file's CODIGO, the action's CODIGO,
    // number and year.
    if (!hayExpediente() || !s.AbrirActuacion || !qryActuaciones->activa() || qryActuaciones->filaActual() < 0) return;
    s.AbrirActuacion(codigoActual(), qryActuaciones->valor(QStringLiteral("CODIGO")).toInt(),
                     qryDatos->valor(QStringLiteral("NUMERO")).toInt(), qryDatos->valor(QStringLiteral("ANO")).toInt());
    qryActuaciones->reabrir();
    actualiza();
}

informe::FuentesInforme TfrmExpedientesAbiertos::fuentesListadoActuaciones() const
{
    informe::FuentesInforme f;
    // Unlike camposAlGrabar, the client name here comes only from a link marked principal; without
    // one it is an empty text.
    f.registrarConsulta(
        QStringLiteral("fsActuaciones"),
        QStringLiteral("select a.*, e.numero || '/' || e.ano as NumeroExpediente, "
                       "coalesce((select first 1 trim(c.apeynom) from expedientes_clientes x join clientes c on c.codigo = x.codcliente "
                       "where x.codexpediente = e.codigo and x.principal = 'S' order by x.codigo), '') as ClientePrincipal "
                       "from expedientes_actuaciones a join expedientes e on e.codigo = a.codexpediente "
                       "where a.codexpediente = :codigo order by a.codigo desc"),
        {{QStringLiteral("codigo"), codigoActual()}});
    // The company data go under their own source name next to the actions.
    f.registrarEmpresa(QStringLiteral("fsEmpresaWs"));
    return f;
}

void TfrmExpedientesAbiertos::btnListadoActuacionesClick()
{
    if (!hayExpediente()) return;
    // The report file is named relative to the program's reports folder.
    MostrarInforme(QStringLiteral("\\informes\\actuaciones2.fr3"), fuentesListadoActuaciones());
}

// ---------------------------------------------------------------- sent mail

void TfrmExpedientesAbiertos::btnEliminarMailClick()
{
    // Needs a selected mail; the delete is applied at once, and DescartarTodo drops the cached
    // change when that fails.
    if (!qryMail->activa() || qryMail->filaActual() < 0) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el mail?"), mtConfirmacion, mbSi | mbNo) != mrSi) return;
    qryMail->borrar();
    qryMail->aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
}

void TfrmExpedientesAbiertos::grCorreosDblClick()
{
    const ServiciosExpediente& s = serviciosExpediente();
    if (!s.AbrirMailGuardado || !qryMail->activa() || qryMail->filaActual() < 0) return;
    // The saved mail opens with its code, recipients, copies, DOCUMENTO bytes and subject.
    s.AbrirMailGuardado(qryMail->valor(QStringLiteral("CODIGO")).toInt(), qryMail->valor(QStringLiteral("DESTINATARIOS")).toString(),
                        qryMail->valor(QStringLiteral("CC")).toString(), qryMail->campo(QStringLiteral("DOCUMENTO")).bytes(),
                        qryMail->valor(QStringLiteral("ASUNTO")).toString());
}

// ---------------------------------------------------------------- invoices and pro-formas

// The invoice commands are the ones every invoice list shares (billing): each refreshes this
// window's invoice list itself; the summaries are worked out again here.
void TfrmExpedientesAbiertos::btnEliminarFacturaClick()
{
    const ServiciosFacturas& f = serviciosFacturas();
    if (!f.EliminarFactura || !qryFacturas->activa() || qryFacturas->filaActual() < 0) return;
    // Only a deletion the service confirms refreshes the list and the amounts.
    if (!f.EliminarFactura(objectName(), qryFacturas->valor(QStringLiteral("CODRECAUDACION")).toInt())) return;
    RefrescarQuery(qryFacturas);
    CalcularPendienteFacturar();
    calcularFacturado();
}

void TfrmExpedientesAbiertos::btnCobrarClick()
{
    const ServiciosFacturas& f = serviciosFacturas();
    if (!f.Cobrar || !qryFacturas->activa() || qryFacturas->filaActual() < 0) return;
    // Only a confirmed payment works out the invoiced amounts again.
    if (f.Cobrar(objectName(), qryFacturas->valor(QStringLiteral("CODRECAUDACION")).toInt())) calcularFacturado();
}

void TfrmExpedientesAbiertos::btnAnularCobroClick()
{
    const ServiciosFacturas& f = serviciosFacturas();
    if (!f.AnularCobro || !qryFacturas->activa() || qryFacturas->filaActual() < 0) return;
    // Same as the payment: only a confirmed cancellation works out the amounts again.
    if (f.AnularCobro(objectName(), qryFacturas->valor(QStringLiteral("CODRECAUDACION")).toInt())) calcularFacturado();
}

void TfrmExpedientesAbiertos::btnImprimirFacturaClick()
{
    const ServiciosFacturas& f = serviciosFacturas();
    if (!f.ImprimeFactura || !qryFacturas->activa() || qryFacturas->filaActual() < 0) return;
    // The flag is false for the invoices list and true for the pro-formas list.
    f.ImprimeFactura(qryFacturas->valor(QStringLiteral("CODRECAUDACION")).toInt(), false);
}

void TfrmExpedientesAbiertos::btnEliminarProformaClick()
{
    const ServiciosFacturas& s = serviciosFacturas();
    if (!s.EliminarProforma || !qryProformas->activa() || qryProformas->filaActual() < 0) return;
    // This window asks before deleting; a "No" leaves everything as it was.
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar la factura proforma seleccionada?"), mtConfirmacion, mbSi | mbNo) != mrSi)
        return;
    // Billing deletes it and sets its entries back to pending, as its register does.
    s.EliminarProforma(qryProformas->valor(QStringLiteral("CODRECAUDACION")).toInt());
    // The pro-formas are reread because one is gone, and both summaries change.
    qryProformas->reabrir();
    CalcularPendienteFacturar();
    calcularFacturado();
}

void TfrmExpedientesAbiertos::btnTraspasarClick()
{
    const ServiciosFacturas& s = serviciosFacturas();
    if (!s.TraspasarProforma || !qryProformas->activa() || qryProformas->filaActual() < 0) return;
    // Billing asks, checks the year, issues the invoice and offers to print it.
    if (!s.TraspasarProforma(qryProformas->valor(QStringLiteral("CODRECAUDACION")).toInt())) return;
    // A transferred pro-forma leaves one list and appears in the other, so both are reread.
    qryProformas->reabrir();
    qryFacturas->reabrir();
    CalcularPendienteFacturar();
    calcularFacturado();
}

void TfrmExpedientesAbiertos::btnImprimirProformaClick()
{
    const ServiciosFacturas& f = serviciosFacturas();
    if (!f.ImprimeFactura || !qryProformas->activa() || qryProformas->filaActual() < 0) return;
    // Same printing service as the invoices, with the flag set to true.
    f.ImprimeFactura(qryProformas->valor(QStringLiteral("CODRECAUDACION")).toInt(), true);
}

// ---------------------------------------------------------------- documents folder

bool TfrmExpedientesAbiertos::documentosProvisionales() const
{
    // True while the shown row is the new case file this window created and its documents still
    // sit in the provisional folder.
    return hayExpediente() && !d->carpetaProvisional.isEmpty() && d->creadoAqui != 0 && codigoActual() == d->creadoAqui;
}

QString TfrmExpedientesAbiertos::carpetaActual() const
{
    // Without a documents root (not configured) there is no folder to keep.
    if (!hayExpediente() || RutaCompartida.trimmed().isEmpty()) return {};
    // A new case file uses the provisional folder even though its year and number are already set.
    if (documentosProvisionales()) return d->carpetaProvisional;
    const QVariant ano = qryDatos->valor(QStringLiteral("ANO"));
    // Without a year there is no folder to name.
    if (ano.isNull() || ano.toString().trimmed().isEmpty()) return {};
    return CarpetaExpediente(ano.toInt(), qryDatos->valor(QStringLiteral("NUMERO")).toInt());
}

void TfrmExpedientesAbiertos::comprobarCarpeta()
{
    // Empty when there is no case file, no documents root or no year.
    const QString carpeta = carpetaActual();
    // The folder of a new case file is made when its first document comes.
    if (!carpeta.isEmpty() && !documentosProvisionales() && !QFileInfo(carpeta).isDir()) CrearCarpetaDocumentos(carpeta);
    // The panel always gets the folder, empty included.
    ui->pnlDocumentos->setCarpeta(carpeta);
}

void TfrmExpedientesAbiertos::avisarApartada(const QString& carpeta, const QString& apartada)
{
    // An empty name means nothing was set aside; otherwise the user is told both paths.
    if (apartada.isEmpty()) return;
    MostrarMensaje(QStringLiteral("La carpeta de documentos %1 ya existía con documentos que no son de este expediente: se ha "
                                  "conservado como %2 y este expediente empieza con su carpeta propia.")
                       .arg(QDir::toNativeSeparators(carpeta), QDir::toNativeSeparators(apartada)),
                   mtInformacion, mbOk);
}

void TfrmExpedientesAbiertos::resolverCarpetaProvisional()
{
    // Nothing to settle without a provisional folder.
    if (d->carpetaProvisional.isEmpty()) return;
    const QString provisional = d->carpetaProvisional;
    const int codigo = d->creadoAqui;
    // Emptied first, so a second call or an error below does not handle the same folder again.
    d->carpetaProvisional.clear();
    // Without a documents root the folder is only forgotten, not touched.
    if (RutaCompartida.trimmed().isEmpty()) return;
    // Asks the database whether the created row still exists; codigo 0 counts as gone.
    const QVariantMap fila = codigo > 0 ? dm->primeraFila(QStringLiteral("select ano, numero from expedientes where codigo = :codigo"),
                                                          {{QStringLiteral("codigo"), codigo}})
                                        : QVariantMap();
    if (fila.isEmpty()) {
        // Cancelled: nothing of it stays.
        BorrarCarpetaDocumentos(provisional);
        return;
    }
    // The folder the stored row's year and number give; the documents move there.
    const QString destino = CarpetaExpediente(fila.value(QStringLiteral("ANO")).toInt(), fila.value(QStringLiteral("NUMERO")).toInt());
    try {
        // TrasladarCarpetaDocumentos returns the name an existing destination was set aside under,
        // if any.
        avisarApartada(destino, TrasladarCarpetaDocumentos(provisional, destino));
    } catch (const std::exception& e) {
        // A failed move leaves the documents where they were, and the message names that folder.
        MostrarMensaje(QStringLiteral("%1. Los documentos del expediente siguen en %2").arg(QString::fromUtf8(e.what()), provisional),
                       mtError, mbOk);
    }
}

void TfrmExpedientesAbiertos::trasladarCarpeta(int anoAntes, int numeroAntes)
{
    // anoAntes of 0 means there was no earlier year to move the folder from.
    if (RutaCompartida.trimmed().isEmpty() || anoAntes == 0 || !hayExpediente()) return;
    const int ano = qryDatos->valor(QStringLiteral("ANO")).toInt();
    const int numero = qryDatos->valor(QStringLiteral("NUMERO")).toInt();
    // Nothing moves unless year or number changed: renumbered from 42 to 43, the folder of 42
    // becomes the folder of 43.
    if (ano == anoAntes && numero == numeroAntes) return;
    const QString origen = CarpetaExpediente(anoAntes, numeroAntes);
    // No old folder, nothing to move.
    if (!QFileInfo(origen).isDir()) return;
    const QString destino = CarpetaExpediente(ano, numero);
    try {
        avisarApartada(destino, TrasladarCarpetaDocumentos(origen, destino));
    } catch (const std::exception& e) {
        // A failed move is only reported; the save it follows stays done.
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk);
    }
}

void TfrmExpedientesAbiertos::mostrarCarpeta()
{
    // Unlike comprobarCarpeta, this never creates the folder.
    ui->pnlDocumentos->setCarpeta(carpetaActual());
}

PanelDocumentos* TfrmExpedientesAbiertos::panelDocumentos() const
{
    return ui->pnlDocumentos;
}

bool TfrmExpedientesAbiertos::asociarFichero(const QString& fichero)
{
    // Returns false without a folder, and true only when the panel reports the file as copied.
    if (carpetaActual().isEmpty()) return false;
    mostrarCarpeta();
    return ui->pnlDocumentos->asociarFichero(fichero) == ResultadoCopia::Copiado;
}

void TfrmExpedientesAbiertos::btnAsociarClick()
{
    // Every document command points the panel at the current folder first, so it never works on a
    // folder left from an earlier case file.
    if (!hayExpediente()) return;
    mostrarCarpeta();
    ui->pnlDocumentos->asociar();
}

void TfrmExpedientesAbiertos::btnRefrescarClick()
{
    // Works without a case file too: the panel is pointed at an empty folder.
    mostrarCarpeta();
    ui->pnlDocumentos->refrescar();
}

void TfrmExpedientesAbiertos::btnEscanearClick()
{
    // Scanning needs a case file, like adding a document.
    if (!hayExpediente()) return;
    mostrarCarpeta();
    ui->pnlDocumentos->escanear();
}

void TfrmExpedientesAbiertos::btnWordClick()
{
    // The new document goes into the current case file's folder.
    if (!hayExpediente()) return;
    mostrarCarpeta();
    ui->pnlDocumentos->crearDocumento();
}
