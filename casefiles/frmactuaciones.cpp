// The actions window of a case file; see frmactuaciones.h and actuaciones.h.
#include "frmactuaciones.h"
#include "ui_frmactuaciones.h"

#include "actuaciones.h"
#include "actuacionespredefinidas.h"

#include "core/bases/rechazoborrado.h"
#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/documentos.h"
#include "core/ui/mensajes.h"
#include "core/util/carpetas.h"
#include "core/util/utilidades.h"
#include "documents/combinar.h"
#include "documents/correo.h"
#include "documents/correo_frmmail.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// Reads every action of one case file, ordered by code. abrir sets CODEXPEDIENTE before opening
// it.
const QString kActuaciones = QStringLiteral("select * from EXPEDIENTES_ACTUACIONES where codexpediente =:CODEXPEDIENTE order by codigo");
// Reads one predefined action by its code. cargarPredefinida uses it to fill the form, and
// datosDisparo uses it to decide what a save sets off.
const QString kPredefinida = QStringLiteral("select  * from ACTUACIONES where codigo =:codigo");
// The principal own client of the case file (the database keeps at most one).
const QString kClientePrincipal =
    QStringLiteral("select first 1 cc.codigo, cc.mail from expedientes_clientes c join clientes cc on cc.codigo = c.codcliente "
                   "where c.codexpediente =:codexpediente and c.principal ='S' order by c.codigo");

// Hours are stored as datetimes on the database's zero date. For example, horaDelDia(9, 0) gives
// 09:00 on that date, the default start and end of a new action.
QDateTime horaDelDia(int horas, int minutos) { return QDateTime(fb::fechaCero().date(), QTime(horas, minutos)); }

// A null field reads as midnight, so the comparisons and durations below never get an invalid
// time.
QTime horaDe(const QVariant& v) { return v.isNull() ? QTime(0, 0) : v.toDateTime().time(); }

// A duration stored as a time of the zero date, as "hh:mm" ("-hh:mm" before it).
QString textoTiempo(const QDateTime& t)
{
    if (!t.isValid()) return {};
    // Counts whole minutes from the zero date. A value 1 h 30 after it gives 90 minutes and
    // "01:30". One 45 minutes before it gives -45 and "-00:45". Hours are not wrapped, so 25 hours
    // shows as "25:00".
    qint64 minutos = fb::fechaCero().secsTo(t) / 60;
    const bool negativo = minutos < 0;
    if (negativo) minutos = -minutos;
    return QStringLiteral("%1%2:%3")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Mail windows of one save, one after the other: the mail window is single, so the next one opens
// once the user has closed the one before.
void abrirCorreos(QList<PasoDisparo> correos)
{
    // An empty list ends the chain; this is also how the recursion stops.
    if (correos.isEmpty()) return;
    const PasoDisparo p = correos.takeFirst();
    MailConPlantilla(p.codExpediente, p.para, QString(), p.plantilla, p.asunto);
    if (correos.isEmpty()) return;
    // If a mail window is open after MailConPlantilla, the remaining list is copied into the
    // lambda and waits for that window's destruction. Without a window, the next mail opens
    // straight away.
    if (TfrmMail* w = VentanaMail())
        QObject::connect(w, &QObject::destroyed, [correos] { abrirCorreos(correos); });
    else
        abrirCorreos(correos);
}

} // namespace

TfrmActuaciones::TfrmActuaciones(QWidget* parent) : TfrmHijoModal(parent), ui(std::make_unique<Ui::TfrmActuaciones>())
{
    // Everything is set up in construir, so the constructor itself only creates the generated
    // form.
    construir();
}

TfrmActuaciones::~TfrmActuaciones() = default;

void TfrmActuaciones::construir()
{
    setObjectName(QStringLiteral("frmActuaciones"));
    setWindowTitle(QStringLiteral("Actuaciones del Expediente"));
    ui->setupUi(panel());
    // This window has no search or print command, so those base buttons are hidden rather than
    // removed.
    for (RolBoton rol : {RolBoton::Buscar, RolBoton::Imprimir})
        if (QAction* a = boton(rol)) a->setVisible(false);

    // Saves of qryDatos are written to EXPEDIENTES_ACTUACIONES.
    qryDatos->setTablaActualizacion(QStringLiteral("EXPEDIENTES_ACTUACIONES"));
    spCodigo->setProcedimiento(QStringLiteral("CODEXP_ASUNTO"));

    // The user list feeds the combo: it shows USUARIO and stores CODIGO into CODUSUARIO. abrir
    // reads the whole list before the actions, so the combo can show names.
    qryUsuarios = new Consulta(this, QStringLiteral("qryUsuarios"));
    qryUsuarios->setSql(QStringLiteral("select codigo, usuario from USUARIOS order by usuario"));
    ui->cbUsuario->setLista(qryUsuarios, QStringLiteral("CODIGO"), {QStringLiteral("USUARIO")});

    // The binder is kept in a member because the hour lambdas below write through it after
    // construir has returned.
    m_enlazador = new Enlazador(qryDatos, this);
    Enlazador& e = *m_enlazador;
    e.enlazar(ui->edDescripcion, QStringLiteral("DESCRIPCION"));
    e.enlazar(ui->edFecha, QStringLiteral("FECHAACTUACION"), Enlazador::FechaVacia::Cero);
    e.enlazar(ui->cbUsuario, QStringLiteral("CODUSUARIO"));
    e.enlazar(ui->chkRealizada, QStringLiteral("REALIZADA"));
    e.enlazar(ui->chkFacturar, QStringLiteral("FACTURAR"));
    e.enlazar(ui->chkExportar, QStringLiteral("EXPORTAR"));
    // Six observation pages: the first binds to OBSERVACIONES, the rest to OBSERVACIONES2 to
    // OBSERVACIONES6. Their editors are found by object name through edObservaciones.
    for (int i = 1; i <= 6; ++i)
        e.enlazar(edObservaciones(i), i == 1 ? QStringLiteral("OBSERVACIONES") : QStringLiteral("OBSERVACIONES%1").arg(i));
    e.enlazar(ui->edPrecio, QStringLiteral("PRECIO"));
    e.enlazar(ui->edImporteFijo, QStringLiteral("IMPORTE_FIJO"));
    e.enlazar(ui->edImporteHoras, QStringLiteral("IMPORTE_HORAS"));
    e.enlazar(ui->edImporteUnidades, QStringLiteral("IMPORTE_UNIDADES"));
    e.enlazar(ui->edUnidades, QStringLiteral("UNIDADES"));
    e.enlazar(ui->chkAviso, QStringLiteral("AVISO_EN_AGENDA"));
    e.enlazar(ui->edFechaAviso, QStringLiteral("FECHAAVISO"));
    // TIEMPO is shown as text through textoTiempo, for example "01:30".
    e.enlazar(ui->edTiempo, QStringLiteral("TIEMPO"), [this](const ValorCampo& v) { ui->edTiempo->setText(textoTiempo(v.fechaHora())); });
    // Each hour editor is bound both ways. Loading a row sets the time with the editor's signals
    // blocked, so showing a row never fires timeChanged, writes the field back or recomputes the
    // price.
    auto enlazarHora = [this](QTimeEdit* editor, const QString& campo) {
        m_enlazador->enlazar(editor, campo, [editor](const ValorCampo& v) {
            const QSignalBlocker b(editor);
            editor->setTime(horaDe(v.valor()));
        });
        // A user edit writes the new hour onto the day the field already holds. Only HORAINICIO
        // and HORAFIN lead to horaEditada, because the reminder hour plays no part in the time or
        // the price.
        connect(editor, &QTimeEdit::timeChanged, this, [this, editor, campo](const QTime& t) {
            // The field keeps its day (HORAAVISO carries the reminder's).
            const QVariant antes = qryDatos->activa() ? qryDatos->valor(campo) : QVariant();
            const QDate dia = antes.isNull() ? fb::fechaCero().date() : antes.toDateTime().date();
            if (m_enlazador->escribir(editor, campo, QDateTime(dia, t)) && campo != QLatin1String("HORAAVISO"))
                ejecutarConAviso([this] { horaEditada(); });
        });
    };
    enlazarHora(ui->edHoraInicio, QStringLiteral("HORAINICIO"));
    enlazarHora(ui->edHoraFin, QStringLiteral("HORAFIN"));
    enlazarHora(ui->edHoraAviso, QStringLiteral("HORAAVISO"));

    ui->grActuaciones->setConsulta(qryDatos);
    ui->grActuaciones->setColumnas(
        {{.campo = QStringLiteral("FECHAACTUACION"), .titulo = QStringLiteral("Fecha"), .ancho = 85, .formato = FormatoColumna::Fecha},
         {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Actuación"), .ancho = 520},
         {.campo = QStringLiteral("REALIZADA"), .titulo = QStringLiteral("Realizada"), .ancho = 70, .formato = FormatoColumna::Casilla},
         {.campo = QStringLiteral("PRECIO"), .titulo = QStringLiteral("Precio"), .ancho = 90, .formato = FormatoColumna::Importe}});
    ui->pnlDocumentos->setTextos(QStringLiteral("Documentación Adjunta a la Actuación"),
                                 QStringLiteral("Asociar documentación a la actuación"));

    // Typing into a price field runs precioTecleado with the kind of price typed. The units field
    // counts as the Unidades kind, the same as the unit price.
    auto tecleo = [this](QLineEdit* editor, PrecioTecleado t) {
        connect(editor, &QLineEdit::textEdited, this, [this, t] { ejecutarConAviso([this, t] { precioTecleado(t); }); });
    };
    tecleo(ui->edImporteFijo, PrecioTecleado::Fijo);
    tecleo(ui->edImporteHoras, PrecioTecleado::Horas);
    tecleo(ui->edImporteUnidades, PrecioTecleado::Unidades);
    tecleo(ui->edUnidades, PrecioTecleado::Unidades);
    connect(ui->btnCalcular, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { CalcularPrecio(); }); });
    connect(ui->btnPredefinida, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnPredefinidaClick(); }); });
    // The reminder box reacts only to the user's click, not to programmatic checks, so loading a
    // row does not change FECHAAVISO.
    connect(ui->chkAviso, &QCheckBox::clicked, this, [this](bool marcado) { ejecutarConAviso([&] { avisoPulsado(marcado); }); });
    connect(ui->grActuaciones, &RejillaDatos::dobleClic, this, [this] { ui->pcPrincipal->setCurrentWidget(ui->tsDatos); });
    connect(qryDatos, &Consulta::desplazada, this, [this] { filaCambiada(); });
    // An empty field name is taken as a change of the whole row. A named field only refreshes
    // whether the reminder editors are enabled.
    connect(qryDatos, &Consulta::datosCambiados, this, [this](const QString& campo) {
        if (campo.isEmpty()) filaCambiada();
        else actualizarAviso();
    });
    resize(920, 700);
}

QTabWidget* TfrmActuaciones::pcPrincipal() const { return ui->pcPrincipal; }
QWidget* TfrmActuaciones::tsDatos() const { return ui->tsDatos; }
QWidget* TfrmActuaciones::tsLista() const { return ui->tsLista; }
QPlainTextEdit* TfrmActuaciones::edDescripcion() const { return ui->edDescripcion; }
EditorFecha* TfrmActuaciones::edFecha() const { return ui->edFecha; }
ComboBusqueda* TfrmActuaciones::cbUsuario() const { return ui->cbUsuario; }
QCheckBox* TfrmActuaciones::chkRealizada() const { return ui->chkRealizada; }
QCheckBox* TfrmActuaciones::chkFacturar() const { return ui->chkFacturar; }
QCheckBox* TfrmActuaciones::chkExportar() const { return ui->chkExportar; }
QPushButton* TfrmActuaciones::btnPredefinida() const { return ui->btnPredefinida; }
QPlainTextEdit* TfrmActuaciones::edObservaciones(int pagina) const
{
    // Looks up the editor by object name, "edObservaciones1" to "edObservaciones6". It returns
    // null for a page number the form lacks.
    return findChild<QPlainTextEdit*>(QStringLiteral("edObservaciones%1").arg(pagina));
}
EditorImporte* TfrmActuaciones::edPrecio() const { return ui->edPrecio; }
QPushButton* TfrmActuaciones::btnCalcular() const { return ui->btnCalcular; }
EditorImporte* TfrmActuaciones::edImporteFijo() const { return ui->edImporteFijo; }
EditorImporte* TfrmActuaciones::edImporteHoras() const { return ui->edImporteHoras; }
EditorImporte* TfrmActuaciones::edImporteUnidades() const { return ui->edImporteUnidades; }
QLineEdit* TfrmActuaciones::edUnidades() const { return ui->edUnidades; }
QTimeEdit* TfrmActuaciones::edHoraInicio() const { return ui->edHoraInicio; }
QTimeEdit* TfrmActuaciones::edHoraFin() const { return ui->edHoraFin; }
QLineEdit* TfrmActuaciones::edTiempo() const { return ui->edTiempo; }
QCheckBox* TfrmActuaciones::chkAviso() const { return ui->chkAviso; }
EditorFecha* TfrmActuaciones::edFechaAviso() const { return ui->edFechaAviso; }
QTimeEdit* TfrmActuaciones::edHoraAviso() const { return ui->edHoraAviso; }
PanelDocumentos* TfrmActuaciones::pnlDocumentos() const { return ui->pnlDocumentos; }
RejillaDatos* TfrmActuaciones::grActuaciones() const { return ui->grActuaciones; }

// The query is closed before its SQL and parameter change. When codActuacion is 0 or not found,
// the list stays on the row it opened on. filaCambiada then sets the title, folder and reminder
// state for that row.
void TfrmActuaciones::abrir(int codActuacion)
{
    qryUsuarios->abrir();
    qryUsuarios->leerTodo();
    qryDatos->cerrar();
    qryDatos->setSql(kActuaciones);
    qryDatos->setParametro(QStringLiteral("CODEXPEDIENTE"), cCodExpediente);
    qryDatos->abrir();
    if (codActuacion > 0) qryDatos->localizar(QStringLiteral("CODIGO"), codActuacion);
    filaCambiada();
}

void TfrmActuaciones::FormShow()
{
    // The row is refreshed again at show time, after the base's own show steps.
    TfrmHijoModal::FormShow();
    filaCambiada();
    ui->cbUsuario->setFocus();
}

// ---------------------------------------------------------------- the row on screen

void TfrmActuaciones::filaCambiada()
{
    // The title reads "ACTUACION EXPEDIENTE: " followed by the case number, a slash and the year,
    // as given by the caller.
    setWindowTitle(QStringLiteral("ACTUACION EXPEDIENTE: ") + cNumero + QLatin1Char('/') + cAno);
    // Code 0 is used when the list is closed or empty; no folder is then shown, and the panel gets
    // an empty path.
    const int codigo = qryDatos->activa() && !qryDatos->vacia() ? qryDatos->valor(QStringLiteral("CODIGO")).toInt() : 0;
    QString carpeta;
    if (codigo > 0) {
        carpeta = CarpetaActuacion(codigo);
        // A folder that cannot be made now (an unmounted share) is made, or told, at the save.
        if (!QFileInfo(carpeta).isDir()) {
            try {
                // A failure here is silent, because bPostClick makes the folder again and tells
                // the user if it fails.
                CrearCarpetaDocumentos(carpeta);
            } catch (const std::exception&) {
            }
        }
    }
    ui->pnlDocumentos->setCarpeta(carpeta);
    actualizarAviso();
}

void TfrmActuaciones::actualizarAviso()
{
    // Reads the checkbox, not the field, so the editors follow what is on screen even during an
    // edit.
    const bool marcado = ui->chkAviso->isChecked();
    ui->edFechaAviso->setEnabled(marcado);
    ui->edHoraAviso->setEnabled(marcado);
}

void TfrmActuaciones::botonesEdicion(bool edicion)
{
    // The base steps run first; the page locking below is added on top of them.
    TfrmHijoModal::botonesEdicion(edicion);
    // While an action is being edited the other page cannot be reached.
    for (int i = 0; i < ui->pcPrincipal->count(); ++i)
        ui->pcPrincipal->setTabEnabled(i, !edicion || i == ui->pcPrincipal->currentIndex());
}

// ---------------------------------------------------------------- prices, times, reminder

void TfrmActuaciones::CalcularPrecio()
{
    // Does nothing without an open list, or with an empty one that has no row being inserted.
    if (!qryDatos->activa() || (qryDatos->vacia() && !qryDatos->editando())) return;
    const QTime inicio = horaDe(qryDatos->valor(QStringLiteral("HORAINICIO")));
    const QTime fin = horaDe(qryDatos->valor(QStringLiteral("HORAFIN")));
    // The duration between start and end feeds the price. TIEMPO and PRECIO are both derived from
    // the same two hours, so they always agree.
    const double dias = DuracionActuacion(inicio, fin);
    // Enters edit first so the writes below land in the current row.
    if (!qryDatos->editando()) qryDatos->editar();
    qryDatos->campo(QStringLiteral("TIEMPO")).setFechaHora(TiempoActuacion(inicio, fin));
    const Currency precio = PrecioActuacion(qryDatos->campo(QStringLiteral("IMPORTE_FIJO")).moneda(),
                                            qryDatos->campo(QStringLiteral("IMPORTE_HORAS")).moneda(),
                                            qryDatos->campo(QStringLiteral("IMPORTE_UNIDADES")).moneda(),
                                            qryDatos->campo(QStringLiteral("UNIDADES")).entero(), dias);
    qryDatos->campo(QStringLiteral("PRECIO")).setMoneda(precio);
}

void TfrmActuaciones::precioTecleado(PrecioTecleado tecleado)
{
    if (!qryDatos->activa()) return;
    if (!qryDatos->editando()) qryDatos->editar();
    // PreciosQueSeBorran decides which amounts the kind typed clears. The price is then recomputed
    // from what is left.
    for (const QString& campo : PreciosQueSeBorran(tecleado)) qryDatos->campo(campo).setMoneda(Currency());
    CalcularPrecio();
}

void TfrmActuaciones::horaEditada()
{
    // A time change outside an edit does not start one, so browsing rows never recomputes prices.
    if (!qryDatos->editando()) return;
    CalcularPrecio();
}

void TfrmActuaciones::avisoPulsado(bool marcado)
{
    // While semaforo is raised the field is left alone. Checking the box dates the reminder today;
    // unchecking it empties the date.
    if (semaforo || !qryDatos->activa()) return;
    if (!qryDatos->editando()) qryDatos->editar();
    if (marcado) qryDatos->campo(QStringLiteral("FECHAAVISO")).setFecha(QDate::currentDate());
    else qryDatos->campo(QStringLiteral("FECHAAVISO")).setNulo();
    actualizarAviso();
}

// ---------------------------------------------------------------- predefined actions

void TfrmActuaciones::btnPredefinidaClick()
{
    int codigo = 0;
    bool acepta = false;
    SeleccionarActuacionPredefinida(codigo, acepta);
    // Loads only when the user accepted and a positive code came back.
    if (acepta && codigo > 0) cargarPredefinida(codigo);
}

bool TfrmActuaciones::cargarPredefinida(int codigo)
{
    const QVariantMap p = dm->primeraFila(kPredefinida, {{QStringLiteral("codigo"), codigo}});
    // Returns false when the predefined action is missing or the list is not open, leaving the row
    // untouched.
    if (p.isEmpty() || !qryDatos->activa()) return false;
    if (!qryDatos->editando()) qryDatos->editar();
    auto importe = [&](const char* campo) {
        const QVariant v = p.value(QLatin1String(campo));
        // A null amount becomes an empty Currency rather than zero read from a null.
        qryDatos->campo(QLatin1String(campo)).setMoneda(v.isNull() ? Currency() : Currency::deDouble(v.toDouble()));
    };
    qryDatos->campo(QStringLiteral("DESCRIPCION")).setTexto(p.value(QStringLiteral("DESCRIPCION")).toString());
    importe("IMPORTE_FIJO");
    importe("IMPORTE_HORAS");
    importe("IMPORTE_UNIDADES");
    qryDatos->campo(QStringLiteral("UNIDADES")).setValor(p.value(QStringLiteral("UNIDADES")));
    // The predefined code is stored so that datosDisparo can find its templates when the action is
    // saved.
    qryDatos->campo(QStringLiteral("CODACTUACION_PREDEFINIDA")).setEntero(codigo);
    CalcularPrecio();
    return true;
}

// ---------------------------------------------------------------- new, save, delete

void TfrmActuaciones::bInsertClick()
{
    // Ignored during an edit, so a pending edit is never replaced by a new row.
    if (qryDatos->editando()) return;
    ui->pcPrincipal->setCurrentWidget(ui->tsDatos);
    TfrmHijoModal::bInsertClick();
    ui->edFecha->setFocus();
    ui->edFecha->selectAll();
}

void TfrmActuaciones::qryDatosNewRecord()
{
    semaforo = true;
    // Fin's destructor lowers semaforo when the method leaves, even if a field setter throws.
    struct Fin {
        bool& s;
        ~Fin() { s = false; }
    } fin{semaforo};
    TfrmHijoModal::qryDatosNewRecord();
    Consulta& q = *qryDatos;
    // Defaults: today's date, not done, to be billed and exported, 09:00 to 09:00 (no time spent),
    // one unit, the current user, and no reminder, with its hour preset to 08:00 and no date.
    q.campo(QStringLiteral("CODEXPEDIENTE")).setEntero(cCodExpediente);
    q.campo(QStringLiteral("FECHAACTUACION")).setFecha(QDate::currentDate());
    q.campo(QStringLiteral("FECHAAPUNTE")).setNulo();
    q.campo(QStringLiteral("REALIZADA")).setTexto(QStringLiteral("N"));
    q.campo(QStringLiteral("FACTURAR")).setTexto(QStringLiteral("S"));
    q.campo(QStringLiteral("EXPORTAR")).setTexto(QStringLiteral("S"));
    q.campo(QStringLiteral("HORAINICIO")).setFechaHora(horaDelDia(9, 0));
    q.campo(QStringLiteral("HORAFIN")).setFechaHora(horaDelDia(9, 0));
    q.campo(QStringLiteral("IMPORTADA")).setTexto(QStringLiteral("N"));
    q.campo(QStringLiteral("UNIDADES")).setEntero(1);
    q.campo(QStringLiteral("CODUSUARIO")).setEntero(personal.CodUsuario);
    q.campo(QStringLiteral("FECHAAVISO")).setNulo();
    q.campo(QStringLiteral("HORAAVISO")).setFechaHora(horaDelDia(8, 0));
    q.campo(QStringLiteral("AVISO_EN_AGENDA")).setTexto(QStringLiteral("N"));
}

void TfrmActuaciones::qryDatosAfterPost()
{
    // Switching the edit buttons off also unlocks both pages again through botonesEdicion.
    botonesEdicion(false);
}

bool TfrmActuaciones::comprobarDatos()
{
    // Checks run in order (description, hours, reminder date). The first failure shows its
    // message, focuses its editor and returns false. Equal start and end hours pass.
    auto rechazar = [](const QString& mensaje, QWidget* foco) {
        MostrarMensaje(mensaje, mtError, mbOk);
        foco->setFocus();
        return false;
    };
    if (Recortar(qryDatos->valor(QStringLiteral("DESCRIPCION")).toString()).isEmpty())
        return rechazar(QStringLiteral("Debe indicar la descripción de la actuación"), ui->edDescripcion);
    if (horaDe(qryDatos->valor(QStringLiteral("HORAFIN"))) < horaDe(qryDatos->valor(QStringLiteral("HORAINICIO"))))
        return rechazar(QStringLiteral("La hora de inicio tiene que ser anterior a la hora fin"), ui->edHoraInicio);
    // A reminder needs its day: without one the appointment would fall on the empty date.
    if (ui->chkAviso->isChecked() && esFechaVacia(ui->edFechaAviso->fecha()))
        return rechazar(QStringLiteral("Debe indicar la fecha del aviso en agenda"), ui->edFechaAviso);
    return true;
}

// Dates lose their time part. An empty FECHAAPUNTE becomes the zero date, while an empty
// FECHAACTUACION stays null.
void TfrmActuaciones::camposAlGrabar()
{
    Consulta& q = *qryDatos;
    auto soloFecha = [&](const QString& campo, bool vaciaCero) {
        const ValorCampo v = q.campo(campo).leer();
        if (!v.esNulo()) q.campo(campo).setFechaHora(QDateTime(v.fechaHora().date(), QTime(0, 0)));
        else if (vaciaCero) q.campo(campo).setFechaHora(fb::fechaCero());
    };
    soloFecha(QStringLiteral("FECHAACTUACION"), false);
    soloFecha(QStringLiteral("FECHAAPUNTE"), true);
    const QDate aviso = ui->edFechaAviso->fecha();
    // Both reminder fields take the day from the editor. A day D with hour 08:00 gives FECHAAVISO
    // D 00:00 and HORAAVISO D 08:00; with no date both fall on the zero date.
    const QDate dia = esFechaVacia(aviso) ? fb::fechaCero().date() : aviso;
    q.campo(QStringLiteral("FECHAAVISO")).setFechaHora(QDateTime(dia, QTime(0, 0)));
    q.campo(QStringLiteral("HORAAVISO")).setFechaHora(QDateTime(dia, ui->edHoraAviso->time()));
    q.campo(QStringLiteral("TIEMPO"))
        .setFechaHora(TiempoActuacion(horaDe(q.valor(QStringLiteral("HORAINICIO"))), horaDe(q.valor(QStringLiteral("HORAFIN")))));
}

void TfrmActuaciones::bPostClick()
{
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    ui->cbUsuario->setFocus();
    if (!comprobarDatos()) return;
    // The code is read before the save, because the folder and the agenda call are both keyed by
    // it.
    const int codigo = qryDatos->valor(QStringLiteral("CODIGO")).toInt();
    try {
        CrearCarpetaDocumentos(CarpetaActuacion(codigo));
    } catch (const std::exception& e) {
        // The action is stored all the same; its documents wait for the folder.
        MostrarMensaje(QString::fromUtf8(e.what()), mtAtencion, mbOk);
    }
    // Whether the row is new must be read before grabar changes the state.
    const bool nueva = qryDatos->estado() == Consulta::Estado::Insertando;
    camposAlGrabar();
    // Answering no leaves the row in edit, with the fields already normalised by camposAlGrabar.
    if (MostrarMensaje(textosRegistro::preguntaGrabar(), politica().tipoPreguntaGrabar, mbSi | mbNo) != mrSi) return;

    // Snapshot of every stored field, so restaurar can put back exactly what the user typed if the
    // save fails.
    QVariantMap valores;
    for (int i = 0; i < qryDatos->numeroCampos(); ++i)
        if (!qryDatos->defCampo(i).calculado) valores.insert(qryDatos->defCampo(i).nombre, qryDatos->campo(i).valor());
    try {
        // The row's update and INSERTA_AGENDA are confirmed together. If anything throws before
        // confirmar, restaurar treats the database as holding nothing of the save.
        UnidadTrabajo uow;
        qryDatos->grabar();
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
        dm->procedimiento(QStringLiteral("INSERTA_AGENDA"), {{QStringLiteral("CODACTUACION"), codigo}});
        uow.confirmar();
    } catch (const std::exception& e) {
        const auto* bd = dynamic_cast<const fb::ErrorBD*>(&e);
        // The message is picked in this order: a lock, a duplicate, any other database error, a
        // query error, and otherwise the plain exception text.
        const QString motivo = bd && bd->esBloqueo()
                                   ? QStringLiteral("La actuación o su aviso en la agenda se están modificando en otro puesto")
                               : bd && bd->esDuplicado()
                                   ? QStringLiteral("Otro puesto acaba de grabar el aviso de esta actuación en la agenda; vuelva a grabarla")
                               : bd                                 ? bd->mensaje()
                               : dynamic_cast<const ErrorConsulta*>(&e) ? static_cast<const ErrorConsulta&>(e).mensaje()
                                                                        : QString::fromUtf8(e.what());
        restaurar(valores, nueva);
        MostrarMensaje(QStringLiteral("No se ha grabado la actuación: ") + motivo, mtError, mbOk);
        return;
    }
    filaCambiada();
    // Triggers run only after a successful save. The window closes only when one of them opened a
    // mail for a newly created action.
    if (ejecutarDisparadores(PlanDisparadores(datosDisparo(nueva)))) accept();
}

void TfrmActuaciones::restaurar(const QVariantMap& valores, bool nueva)
{
    // The database holds nothing of the save: the list is read again and the action goes back
    // into edit with everything the user had typed.
    const int codigo = valores.value(QStringLiteral("CODIGO")).toInt();
    // Pending updates are dropped and the list is reread, so it matches the database before the
    // edit is rebuilt.
    qryDatos->cancelarActualizaciones();
    qryDatos->reabrir();
    semaforo = true;
    // A new row, or one no longer in the list, is inserted afresh; otherwise the found row is
    // edited. semaforo is raised while the values go back in, as in qryDatosNewRecord.
    if (nueva || !qryDatos->localizar(QStringLiteral("CODIGO"), codigo)) qryDatos->insertar();
    else qryDatos->editar();
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) qryDatos->campo(it.key()).setValor(it.value());
    semaforo = false;
    filaCambiada();
}

void TfrmActuaciones::bDeleteClick()
{
    // Only a saved row that is not being edited can be deleted, and only after the question.
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->editando()) return;
    if (MostrarMensaje(textosRegistro::preguntaBorrar(), politica().tipoPreguntaBorrar, mbSi | mbNo) != mrSi) return;
    const int codigo = qryDatos->valor(QStringLiteral("CODIGO")).toInt();
    try {
        UnidadTrabajo uow;
        // Its reminder goes with it: first the occurrences moved or deleted alone under it, which
        // hold on to it, then the reminder itself.
        const QVariantMap clave{{QStringLiteral("CODACTUACION"), codigo}};
        dm->ejecutar(QStringLiteral("delete from AGENDA where PARENTID in (select ID from AGENDA where CODACTUACION = :CODACTUACION)"), clave);
        dm->ejecutar(QStringLiteral("delete from AGENDA where CODACTUACION = :CODACTUACION"), clave);
        qryDatos->borrar();
        // The agenda deletes and the row delete are confirmed together in the same unit of work.
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        // When AvisarRechazoBorrado does not report the refusal itself, the raw database message
        // is shown.
        if (!AvisarRechazoBorrado(e, qryDatos, {{QStringLiteral("CODIGO"), codigo}}, politica().mensajeRechazo,
                                  politica().tipoRechazo))
            MostrarMensaje(e.mensaje(), politica().tipoRechazo, mbOk);
        return;
    }
    filaCambiada();
}

// ---------------------------------------------------------------- what a save sets off

DatosDisparo TfrmActuaciones::datosDisparo(bool nueva) const
{
    DatosDisparo d;
    d.nueva = nueva;
    d.realizada = qryDatos->valor(QStringLiteral("REALIZADA")).toString().trimmed() == QLatin1String("S");
    d.codExpediente = qryDatos->valor(QStringLiteral("CODEXPEDIENTE")).toInt();
    d.codPredefinida = qryDatos->valor(QStringLiteral("CODACTUACION_PREDEFINIDA")).toInt();
    // Nothing is loaded for an action without a predefined code, or for one that is neither new
    // nor done. For example, editing an existing pending action sets off nothing.
    if (d.codPredefinida <= 0 || !(d.nueva || d.realizada)) return d;
    const QVariantMap p = dm->primeraFila(kPredefinida, {{QStringLiteral("codigo"), d.codPredefinida}});
    if (p.isEmpty()) return d;
    d.hayPredefinida = true;
    d.descripcionPredefinida = p.value(QStringLiteral("DESCRIPCION")).toString();
    // Each automatic action gets a letter template with its report source (if one is named), and a
    // mail template with its file.
    auto accion = [&](const char* word, const char* mail) {
        AccionAutomatica a;
        a.word = p.value(QLatin1String(word)).toString().trimmed();
        if (!a.word.isEmpty()) a.fuenteWord = CodigoFuenteInforme(a.word);
        a.mail = p.value(QLatin1String(mail)).toString().trimmed();
        a.ficheroMail = FicheroPlantillaCorreo(a.mail);
        return a;
    };
    d.alCrear = accion("WORD_CREAR", "MAIL_CREAR");
    d.alFinalizar = accion("WORD_FINALIZAR", "MAIL_FINALIZAR");
    // The principal client's code and mail go to the mail steps. Without such a client they stay
    // at their defaults.
    const QVariantMap c = dm->primeraFila(kClientePrincipal, {{QStringLiteral("codexpediente"), d.codExpediente}});
    if (!c.isEmpty()) {
        d.clientePrincipal = c.value(QStringLiteral("CODIGO")).toInt();
        d.mailCliente = c.value(QStringLiteral("MAIL")).toString();
    }
    return d;
}

bool TfrmActuaciones::ejecutarDisparadores(const QList<PasoDisparo>& pasos)
{
    // Merge and notice steps run as they come, and a failed merge only shows its error. Mails are
    // gathered and opened after the loop, one window at a time.
    QList<PasoDisparo> correos;
    bool correoAlCrear = false;
    for (const PasoDisparo& p : pasos) {
        switch (p.tipo) {
        case PasoDisparo::Combinar:
            try {
                ejecutarInformePorNombre(p.plantilla, p.condicion, false);
            } catch (const ErrorInforme& e) {
                MostrarMensaje(e.mensaje(), mtError, mbOk);
            } catch (const fb::ErrorBD& e) {
                MostrarMensaje(e.mensaje(), mtError, mbOk);
            }
            break;
        case PasoDisparo::Aviso:
            MostrarMensaje(p.mensaje, mtInformacion, mbOk);
            break;
        case PasoDisparo::Correo:
            correos << p;
            correoAlCrear = correoAlCrear || p.alCrear;
            break;
        }
    }
    abrirCorreos(correos);
    return correoAlCrear;
}

// ---------------------------------------------------------------- procedures

namespace {

void mostrarActuaciones(int codExpediente, int codActuacion, const QString& numero, const QString& ano)
{
    // The window lives on the stack for the length of the call. If abrir fails, ejecutarConAviso
    // returns false and the window is not shown.
    TfrmActuaciones w;
    w.semaforo = false;
    w.cCodExpediente = codExpediente;
    w.cNumero = numero;
    w.cAno = ano;
    if (!ejecutarConAviso([&] { w.abrir(codActuacion); })) return;
    w.mostrar();
}

} // namespace

void ActuacionesExpediente(int CodExpediente, const QString& Numero, const QString& Ano)
{
    // Code 0 locates no particular action, so the list opens on its first row.
    mostrarActuaciones(CodExpediente, 0, Numero, Ano);
}

void AbrirActuacion(int CodExpediente, int CodActuacion, const QString& Numero, const QString& Ano)
{
    // Opens on the given action when the list holds it.
    mostrarActuaciones(CodExpediente, CodActuacion, Numero, Ano);
}
