// The party directory windows; see frmpartes.h.
#include "frmpartes.h"

#include "ui_frmpartes.h"

#include "directories/busquedas.h"
#include "directories/frmclientes.h"
#include "directories/municipios.h"
#include "directories/notas.h"
#include "directories/partes.h"

#include "core/bases/rechazoborrado.h"
#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/rejilladatos.h"
#include "core/iban/iban.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/util/bancos.h"
#include "core/util/nif.h"
#include "core/util/utilidades.h"
#include "platform/rtf.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>

namespace {

// Every box of the record layout that a kind may show; a kind hides those it does not list.
const char* const kCasillas[] = {"edCodigo",   "edNombre",     "edNif",         "cbTrato",  "edSigla",
                                 "edDireccion", "edNumero",    "edMunicipio",   "edCP",     "edProvincia",
                                 "edTelefono", "edTelefono2",  "edTelefono3",   "edFax",    "edMail",
                                 "edFechaAlta", "cbSexo",      "edFechaNacimiento", "cbEstadoCivil", "edEstudios"};

// The bank block: box, column, width the save fills it to.
struct CajaBanco {
    // The box's object name in the record layout.
    const char* control;
    // The qryDatos column the box is bound to.
    const char* campo;
    // The width CompruebaDatos pads the value to with leading zeros; it also sets the box's width.
    int ancho;
};
// cxButton1Click fills these by position, so this order (IBAN, BANCO, SUCURSAL, DC, CUENTA) must
// match its array of values.
const CajaBanco kBanco[] = {{"edIban", "IBAN", anchos_cuenta::iban},
                            {"edBanco", "BANCO", anchos_cuenta::banco},
                            {"edSucursal", "SUCURSAL", anchos_cuenta::sucursal},
                            {"edDC", "DC", anchos_cuenta::dc},
                            {"edCuenta", "CUENTA", anchos_cuenta::cuenta}};

const QString kPistaExpediente = QStringLiteral("Haz Doble clic para acceder al expediente");

// How many fresh codes a save counts before it lets the database refuse a taken one (rows
// brought in with codes of their own may have run ahead of the key procedure), and how many
// times it writes again when another workstation took the code between the count and the write.
constexpr int kCodigosProbados = 1000;
// A new code comes from spCodigo on each retry; after the twentieth refusal the error is passed on
// to the caller.
constexpr int kIntentosCodigo = 20;

// Opens the kind's search dialog. campo goes in as the name of the field asked for and comes back
// holding the value found. acepta is true only when the user chose a row. Poder has no search and
// always answers false; potencial is used only for own clients.
void buscar(TipoBusqueda tipo, const QString& potencial, QString& campo, bool& acepta)
{
    switch (tipo) {
    case TipoBusqueda::ClienteContrario: BuscaClienteContrario(campo, acepta); break;
    case TipoBusqueda::AbogadoContrario: BuscaAbogadoContrario(campo, acepta); break;
    case TipoBusqueda::ProcuradorContrario: BuscaProcuradorContrario(campo, acepta); break;
    case TipoBusqueda::ProcuradorPropio: BuscaProcuradorPropio(campo, acepta); break;
    case TipoBusqueda::Colaborador: BuscaColaborador(campo, acepta); break;
    case TipoBusqueda::Organismo: BuscaOrganismo(campo, acepta); break;
    case TipoBusqueda::Juzgado: BuscaJuzgado(campo, acepta); break;
    case TipoBusqueda::AbogadoPropio: BuscaAbogadoPropio(campo, acepta); break;
    case TipoBusqueda::ClientePropio: BuscaClientePropio(campo, potencial, acepta); break;
    case TipoBusqueda::Poder: acepta = false; break;
    }
}

} // namespace

// The current row's values in column order, or an empty list when the query is closed, empty or
// has no current row.
QVariantList ValoresFila(const Consulta* q)
{
    QVariantList v;
    if (!q->activa() || q->vacia() || q->filaActual() < 0) return v;
    for (int i = 0; i < q->numeroCampos(); ++i) v << q->valorEn(q->filaActual(), i);
    return v;
}

// Puts a row whose write failed back into edit with the values it had. A new row is inserted
// again; an existing row is edited again.
void VolverAEditar(Consulta* q, bool nueva, const QVariantList& valores)
{
    if (!q->activa()) return;
    // Failed before anything was posted: the row is still being typed.
    if (q->editando() && !q->hayCambiosPendientes()) return;
    // When nothing was captured, the values are read now from the current row, which still holds
    // the posted but unwritten values. This must happen before cancelarActualizaciones discards
    // them.
    const QVariantList v = valores.isEmpty() ? ValoresFila(q) : valores;
    q->cancelarActualizaciones();
    if (nueva) q->insertar();
    else if (!q->vacia()) q->editar();
    else return;
    // Values are copied by position, up to the shorter of the list and the column count.
    for (int i = 0; i < v.size() && i < q->numeroCampos(); ++i) q->campo(i).setValor(v.at(i));
}

// ---------------------------------------------------------------- construction

TfrmPartes::TfrmPartes(TipoParte tipo, QWidget* parent)
    : VentanaRegistro(descripcionParte(tipo).variante, parent), m_d(descripcionParte(tipo)), ui(std::make_unique<Ui::TfrmPartes>())
{
    setObjectName(m_d.objeto);
    setWindowTitle(m_d.titulo);
    ui->setupUi(panel());
    // Without SQL of its own, a kind reads its whole table ordered by its name column.
    qryDatos->setSql(m_d.sqlDatos.isEmpty() ? QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(m_d.tabla, m_d.campoNombre)
                                            : m_d.sqlDatos);
    qryDatos->setTablaActualizacion(m_d.tabla);
    // The key procedure hands out the CODIGO of each new row, in qryDatosNewRecord and on each
    // retry.
    spCodigo->setProcedimiento(m_d.procedimiento);
    construir();
    resize(900, 700);
}

TfrmPartes::~TfrmPartes() = default;

QTabWidget* TfrmPartes::PageControl1() const { return ui->PageControl1; }
QTabWidget* TfrmPartes::PageControl2() const { return ui->PageControl2; }
QWidget* TfrmPartes::TabSheet1() const { return ui->TabSheet1; }
QLabel* TfrmPartes::lblTitulo() const { return ui->lblTitulo; }
RejillaDatos* TfrmPartes::grListado() const { return ui->grListado; }

QWidget* TfrmPartes::control(const QString& nombre) const { return panel()->findChild<QWidget*>(nombre); }

QTabWidget* TfrmPartes::pestanasDetalle() const { return ui->PageControl2; }

QAction* TfrmPartes::accionImprimir(const QString& nombre) const
{
    return m_menuImprimir ? m_menuImprimir->findChild<QAction*>(nombre) : nullptr;
}

void TfrmPartes::construir()
{
    QFont negrita = ui->lblTitulo->font();
    negrita.setBold(true);
    // The title is bold and 1.3 times the layout's size; for example, 9 points becomes 11.7.
    negrita.setPointSizeF(negrita.pointSizeF() * 1.3);
    ui->lblTitulo->setFont(negrita);
    // Tab 1 of the upper control is the list, captioned by the kind.
    ui->PageControl1->setTabText(1, m_d.tituloLista);
    ui->PageControl2->setTabText(ui->PageControl2->indexOf(ui->tsObservaciones), m_d.tituloNotas);
    // The lower tabs are seen whole, side by side: the window is never narrower than they are
    // (no caption cut, none hidden behind scroll arrows).
    ui->PageControl2->tabBar()->setElideMode(Qt::ElideNone);
    ui->PageControl2->setUsesScrollButtons(false);
    ui->PageControl2->setProperty("pestanasALaVista", true);

    // Created before enlazarCasillas and the notes editor, which both bind through it.
    m_enlazador = new Enlazador(qryDatos, this);
    enlazarCasillas();
    if (m_d.codigoEditable) {
        // A code can be typed only while its row is new: a stored client keeps the code its
        // case files, invoices and documents folder are filed under.
        ui->edCodigo->setReadOnly(true);
        // Recomputed at every state change: the code box can be typed in only while a new row is
        // being edited.
        connect(qryDatos, &Consulta::estadoCambiado, this, [this] { ui->edCodigo->setReadOnly(!(qryDatos->editando() && esNueva())); });
    }

    m_notas = new EditorNotas(ui->tsObservaciones);
    m_notas->setObjectName(QStringLiteral("notas"));
    ui->tsObservaciones->layout()->addWidget(m_notas);
    m_notas->enlazar(m_enlazador);

    // The case-file tabs are inserted ahead of the notes tab.
    construirExpedientes();

    ui->grListado->setConsulta(qryDatos);
    ui->grListado->setColumnas(m_d.columnasLista);
    // A double click on the list shows the record tab (index 0) for that row.
    connect(ui->grListado, &RejillaDatos::dobleClic, this, [this] { ui->PageControl1->setCurrentIndex(0); });

    connect(qryDatos, &Consulta::datosCambiados, this, [this] { dsDatosDataChange(); });
    // Called once now, so the title and the account show the initial state before any data change.
    dsDatosDataChange();

    conectarBoton(QStringLiteral("btnBuscar"), [this] { btnBuscarClick(); });
    if (!m_d.impresiones.isEmpty()) construirImprimir();
    else if (QAction* a = boton(QStringLiteral("btnImprimir"))) a->setVisible(false);

    // Wraps a member function in ejecutarConAviso, so errors from these buttons are reported to
    // the user. For example, paso(&TfrmPartes::cxButton1Click) gives a slot that calls
    // cxButton1Click inside ejecutarConAviso.
    const auto paso = [this](void (TfrmPartes::*metodo)()) { return [this, metodo] { ejecutarConAviso([&] { (this->*metodo)(); }); }; };
    connect(ui->cxButton1, &QPushButton::clicked, this, paso(&TfrmPartes::cxButton1Click));
    connect(ui->Button1, &QPushButton::clicked, this, paso(&TfrmPartes::Button1Click));
    connect(ui->BitBtn7, &QPushButton::clicked, this, paso(&TfrmPartes::BitBtn7Click));
    connect(ui->FlaTcxButton2, &QPushButton::clicked, this, paso(&TfrmPartes::FlaTcxButton2Click));
}

void TfrmPartes::enlazarCasillas()
{
    // Labels go with their boxes (each label's buddy).
    QHash<QWidget*, QLabel*> etiquetas;
    // The labels are found by buddy, so a box and its label are hidden or renamed together.
    for (QLabel* l : panel()->findChildren<QLabel*>())
        if (l->buddy()) etiquetas.insert(l->buddy(), l);

    QHash<QString, const CasillaParte*> casillas;
    for (const CasillaParte& c : m_d.casillas) casillas.insert(c.control, &c);
    // Each box of the full layout is looked up in the kind's list. A box the kind does not list is
    // hidden, together with its label.
    for (const char* nombre : kCasillas) {
        QWidget* w = control(QString::fromLatin1(nombre));
        QLabel* l = etiquetas.value(w);
        const CasillaParte* c = casillas.value(QString::fromLatin1(nombre));
        if (!c) {
            w->hide();
            if (l) l->hide();
            continue;
        }
        if (l) l->setText(c->etiqueta);
        // Date boxes store an empty date as null. CODIGO is bound read-only when the kind does not
        // let the code be typed; the other line boxes are bound plainly.
        if (auto* f = qobject_cast<EditorFecha*>(w)) m_enlazador->enlazar(f, c->campo, Enlazador::FechaVacia::Nula);
        else if (auto* cb = qobject_cast<QComboBox*>(w)) m_enlazador->enlazar(cb, c->campo);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            m_enlazador->enlazar(e, c->campo,
                                 c->campo == QLatin1String("CODIGO") && !m_d.codigoEditable ? Enlazador::SoloLectura : Enlazador::Opciones());
    }
    // The NIF button appears only for a kind with a control letter that also shows the NIF box.
    ui->Button1->setVisible(m_d.letra && casillas.contains(QStringLiteral("edNif")));
    ui->FlaTcxButton2->setVisible(m_d.botonMail);

    // Without a bank block, no bank box is bound or checked, and the whole group is hidden.
    if (!m_d.bloqueBancario) {
        ui->gbCuenta->hide();
        return;
    }
    for (const CajaBanco& b : kBanco) {
        auto* e = qobject_cast<QLineEdit*>(control(QString::fromLatin1(b.control)));
        const bool esIban = QLatin1String(b.campo) == QLatin1String("IBAN");
        // The account's parts take only digits; the IBAN prefix anything, in capitals.
        if (!esIban) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        m_enlazador->enlazar(e, QString::fromLatin1(b.campo), esIban ? Enlazador::Mayusculas : Enlazador::Opciones());
        // Wide enough for the padded width plus two zeros and 12 pixels; for example, a width of 4
        // with a zero 7 pixels wide gives 7 × 6 + 12 = 54 pixels.
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (b.ancho + 2) + 12);
    }
    if (!m_d.ultimaCasillaPersonal.isEmpty())
        if (QWidget* ultima = control(m_d.ultimaCasillaPersonal)) QWidget::setTabOrder(ultima, ui->edIban);
}

void TfrmPartes::construirExpedientes()
{
    if (m_d.pestanas.isEmpty()) {
        // Only the notes, under their heading.
        return;
    }
    // The columns shared by every case-file tab.
    const QList<ColumnaRejilla> columnas = {
        {.campo = QStringLiteral("EXPEDIENTE"), .titulo = QStringLiteral("Expediente"), .ancho = 90},
        {.campo = QStringLiteral("FECHAALTA"), .titulo = QStringLiteral("Fecha"), .ancho = 80, .formato = FormatoColumna::Fecha},
        {.campo = QStringLiteral("REFPROPIA"), .titulo = QStringLiteral("Referencia Propia"), .ancho = 120},
        {.campo = QStringLiteral("PROCEDIMIENTO"), .titulo = QStringLiteral("Procedimiento"), .ancho = 220},
        {.campo = QStringLiteral("ASUNTO"), .titulo = QStringLiteral("Asunto"), .ancho = 220}};
    // Tabs are inserted from index 0 in the order described, so the notes tab stays after them.
    int indice = 0;
    for (const PestanaExpedientes& p : m_d.pestanas) {
        auto* q = new Consulta(this, p.consulta);
        q->setSql(sqlExpedientesParte(m_d, p));
        // A detail of qryDatos: its codigo parameter takes the current party's CODIGO, so each tab
        // follows the record shown.
        q->setMaestra(qryDatos, {{QStringLiteral("codigo"), QStringLiteral("CODIGO")}});
        auto* pagina = new QWidget;
        // Names are built from the query name without its first three characters; for example,
        // "qryExpedientes" gives "tsExpedientes" and "grExpedientes".
        pagina->setObjectName(QStringLiteral("ts") + p.consulta.mid(3));
        auto* capa = new QVBoxLayout(pagina);
        capa->setContentsMargins(2, 2, 2, 2);
        auto* g = new RejillaDatos(pagina);
        g->setObjectName(QStringLiteral("gr") + p.consulta.mid(3));
        g->setConsulta(q);
        QList<ColumnaRejilla> c = columnas;
        if (p.conContrario)
            c.insert(2, {.campo = QStringLiteral("NOMBRECONTRARIO"), .titulo = QStringLiteral("Contrario"), .ancho = 200});
        g->setColumnas(c);
        g->setPistaDobleClic(kPistaExpediente);
        if (m_d.vistaPrevia)
            g->setVistaPrevia([](const RegistroConsulta& r) { return r.campo(QStringLiteral("DESCRIPCION")).texto(); });
        // A double click on a read row opens its case file by CODEXPEDIENTE, and only when the
        // AbrirExpediente service is registered. Rows outside those read are ignored.
        connect(g, &RejillaDatos::dobleClic, this, [this, q](int fila) {
            ejecutarConAviso([&] {
                if (fila < 0 || fila >= q->filasLeidas()) return;
                if (const auto& abrir = serviciosPartes().AbrirExpediente)
                    abrir(q->valorEn(fila, QStringLiteral("CODEXPEDIENTE")).toInt());
            });
        });
        capa->addWidget(g);
        ui->PageControl2->insertTab(indice++, pagina, p.titulo);
        m_expedientes << q;
        m_rejillas << g;
    }
    ui->PageControl2->setCurrentIndex(0);
}

void TfrmPartes::construirImprimir()
{
    m_menuImprimir = new QMenu(this);
    m_menuImprimir->setObjectName(QStringLiteral("mnuImprimir"));
    QList<QAction*> plantillas;
    for (const ImpresionParte& i : m_d.impresiones) {
        QAction* a = m_menuImprimir->addAction(i.texto);
        // The action's name is how accionImprimir, and so the print commands, find it.
        a->setObjectName(i.nombre);
        // An entry without a report template opens the Word template search; the others print that
        // report, with the current row only or the whole list.
        if (i.plantilla.isEmpty()) {
            plantillas << a;
            connect(a, &QAction::triggered, this, [this] { ejecutarConAviso([&] { ImprimirPlantillasClick(); }); });
        } else {
            connect(a, &QAction::triggered, this, [this, i] { ejecutarConAviso([&] { imprimir(i.plantilla, i.soloActual); }); });
        }
    }
    // Word templates need the documents subsystem, which may be registered after the window exists.
    connect(m_menuImprimir, &QMenu::aboutToShow, this, [this, plantillas] {
        const ServiciosPartes& s = serviciosPartes();
        for (QAction* a : plantillas) a->setEnabled(bool(s.BuscaPlantilla) && bool(s.ejecutarInformePorNombre));
    });
    QAction* imprimir = boton(QStringLiteral("btnImprimir"));
    if (auto* b = qobject_cast<QToolButton*>(barraBotones()->widgetForAction(imprimir))) {
        b->setMenu(m_menuImprimir);
        // The toolbar button opens the menu at once instead of running a default action.
        b->setPopupMode(QToolButton::InstantPopup);
    }
}

// ---------------------------------------------------------------- queries

void TfrmPartes::abrirConsultas()
{
    // Only closed queries are opened, so a second call does not reread anything.
    if (!qryDatos->activa()) qryDatos->abrir();
    for (Consulta* q : m_expedientes)
        if (!q->activa()) q->abrir();
}

void TfrmPartes::irACodigo(int codigo)
{
    // Standing on the party at once, however far down the list it comes: the list is read
    // behind it.
    qryDatos->abrirEn({{QStringLiteral("CODIGO"), codigo}});
    // The case files are read again too: the list may stand on the row it stood on before.
    for (Consulta* q : m_expedientes) q->reabrir();
}

// ---------------------------------------------------------------- the steps

void TfrmPartes::FormCreate()
{
    VentanaRegistro::FormCreate();
    m_notas->CrearMenusColor();
}

// Both the edit buttons and the tab state are driven from here.
void TfrmPartes::botonesEdicion(bool edicion)
{
    VentanaRegistro::botonesEdicion(edicion);
    // The list cannot be reached with changes not saved: only the tab shown stays available.
    QTabWidget* p = ui->PageControl1;
    // While editing, every other upper tab is disabled; leaving edit enables them again.
    for (int i = 0; i < p->count(); ++i)
        if (i != p->currentIndex()) p->setTabEnabled(i, !edicion);
}

void TfrmPartes::bInsertClick()
{
    // The record tab is shown first, so the new row is typed on it and the name box can take the
    // focus.
    ui->PageControl1->setCurrentIndex(0);
    VentanaRegistro::bInsertClick();
    ui->edNombre->setFocus();
}

void TfrmPartes::qryDatosNewRecord()
{
    VentanaRegistro::qryDatosNewRecord(); // CODIGO from the key procedure
    // The kind's fixed values for new rows are set after the base step has given the row its
    // CODIGO.
    for (auto v = m_d.valoresNuevos.cbegin(); v != m_d.valoresNuevos.cend(); ++v) qryDatos->campo(v.key()).setValor(v.value());
    if (!m_d.altaConFechas) return;
    qryDatos->campo(QStringLiteral("FECHAALTA")).setFecha(QDate::currentDate());
    // A new row starts with today as the registration date and no birth date.
    qryDatos->campo(QStringLiteral("FECHA_NACIMIENTO")).setNulo();
}

void TfrmPartes::qryDatosAfterPost()
{
    // Outside a unit of work, the base step writes and commits as usual.
    if (!m_enUnidad) {
        VentanaRegistro::qryDatosAfterPost();
        return;
    }
    // Inside a unit of work: written here, made durable when the unit ends.
    if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
    botonesEdicion(false);
}

void TfrmPartes::qryDatosBeforeDelete()
{
    if (!m_enUnidad) {
        VentanaRegistro::qryDatosBeforeDelete();
        return;
    }
    // Pending changes are written first, so that the delete goes through the same unit.
    if (!qryDatos->editando() && qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
}

void TfrmPartes::grabarEnUnidad(const std::function<void()>& preparar)
{
    // Taken before posting, because the row's state changes once grabar runs.
    const bool nueva = esNueva();
    for (int intento = 1;; ++intento) {
        // Left empty when a failure comes before the capture; VolverAEditar then reads the current
        // row instead.
        QVariantList tecleado;
        m_enUnidad = true;
        try {
            UnidadTrabajo uow;
            // preparar runs only on the first attempt; a retry changes nothing but the code.
            if (intento == 1) preparar();
            // Captured before grabar, so a failed write can restore exactly what was typed.
            tecleado = ValoresFila(qryDatos);
            qryDatos->grabar(); // the after-post step writes it in this unit
            if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
            uow.confirmar();
            // Cleared before returning, so later posts outside this method write the usual way.
            m_enUnidad = false;
            return;
        } catch (const fb::ErrorBD& e) {
            m_enUnidad = false;
            // The unit is undone; the row goes back to what was typed, in edit.
            VolverAEditar(qryDatos, nueva, tecleado);
            // Another workstation stored a row with this code between the count and the write.
            if (nueva && e.esDuplicado() && intento < kIntentosCodigo) {
                qryDatos->campo(QStringLiteral("CODIGO")).setEntero(spCodigo->ejecutar());
                continue;
            }
            throw;
        } catch (...) {
            m_enUnidad = false;
            VolverAEditar(qryDatos, nueva, tecleado);
            throw;
        }
    }
}

void TfrmPartes::borrarEnUnidad()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    if (MostrarMensaje(textosRegistro::preguntaBorrar(), politica().tipoPreguntaBorrar, mbSi | mbNo) != mrSi) return;
    // Kept before the delete, so that a refused delete can find the row again by its code.
    const QVariant codigo = qryDatos->valor(QStringLiteral("CODIGO"));
    m_enUnidad = true;
    try {
        UnidadTrabajo uow;
        qryDatos->borrar();
        // DescartarTodo means a failed delete leaves nothing pending.
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        m_enUnidad = false;
        // Nothing of the refused delete stays pending; the row is back and current, or gone
        // from the list when another workstation deleted it.
        if (!AvisarRechazoBorrado(e, qryDatos, {{QStringLiteral("CODIGO"), codigo}}, politica().mensajeRechazo,
                                  politica().tipoRechazo))
            throw;
        return;
    }
    m_enUnidad = false;
}

void TfrmPartes::bPostClick()
{
    // The checks run in order: the data, a free code for a new row, the dates when the kind writes
    // them, and then the base save.
    if (!CompruebaDatos()) return;
    ExisteCodigo();
    if (m_d.fechasAlGrabar) escribirFechas();
    VentanaRegistro::bPostClick();
}

void TfrmPartes::escribirFechas()
{
    // Dates without their time; an empty "Fecha Alta" is today. An empty birth date stays empty
    // (null): a made-up date would be printed and merged as if it were the party's.
    QDate alta = ui->edFechaAlta->fecha();
    if (!alta.isValid()) alta = QDate::currentDate();
    qryDatos->campo(QStringLiteral("FECHAALTA")).setFecha(alta);
    // An empty birth-date box gives an invalid date; the comment above says it is stored as null.
    qryDatos->campo(QStringLiteral("FECHA_NACIMIENTO")).setFecha(ui->edFechaNacimiento->fecha());
}

bool TfrmPartes::CompruebaDatos()
{
    const auto texto = [this](const char* campo) { return Recortar(qryDatos->campo(QString::fromLatin1(campo)).texto()); };
    const bool cliente = m_d.validacion == Validacion::Cliente;
    // Only kinds that validate more than the name, and that show a bank block, touch the account.
    const bool conBanco = m_d.validacion != Validacion::SoloNombre && m_d.bloqueBancario;
    // With no bank typed, every bank column is cleared to null, so no part of a half-typed account
    // is stored.
    if (conBanco && texto("BANCO").isEmpty())
        for (const CajaBanco& b : kBanco) qryDatos->campo(QString::fromLatin1(b.campo)).setNulo();

    if (Recortar(qryDatos->campo(m_d.campoNombre).texto()).isEmpty()) {
        MostrarMensaje(cliente ? QStringLiteral("Debe indicar el nombre del cliente") : QStringLiteral("Debe indicar el Nombre"), mtError,
                       mbOk);
        ui->edNombre->setFocus();
        return false;
    }
    // Only clients must have a NIF.
    if (cliente && texto("NIF").isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe indicar el Nif del cliente"), mtError, mbOk);
        ui->edNif->setFocus();
        return false;
    }
    // Without a bank there is nothing to pad or check.
    if (!conBanco || texto("BANCO").isEmpty()) return true;

    for (const CajaBanco& b : kBanco) {
        const QString t = texto(b.campo);
        // An IBAN prefix nobody typed stays empty: filled with zeros it would pass for a
        // foreign account and the account would never be checked.
        if (t.isEmpty() && QLatin1String(b.campo) == QLatin1String("IBAN")) {
            qryDatos->campo(QStringLiteral("IBAN")).setNulo();
            continue;
        }
        // Each part is padded on the left with zeros; for example, "12" in a box four wide is
        // stored as "0012".
        qryDatos->campo(QString::fromLatin1(b.campo)).setTexto(RellenarIzquierda(t, b.ancho, QLatin1Char('0')));
    }
    // The IBAN is checked against the account only when esEspana holds.
    if (!esEspana()) return true;
    if (!CompruebaIBAN(texto("IBAN"), texto("BANCO"), texto("SUCURSAL"), texto("DC"), texto("CUENTA"))) {
        MostrarMensaje(QStringLiteral("El número de cuenta IBAN no es correcto"), mtError, mbOk);
        ui->edIban->setFocus();
        return false;
    }
    return true;
}

bool TfrmPartes::esNueva() const
{
    // New means being inserted, or standing on a row that has been inserted but not yet written.
    return qryDatos->estado() == Consulta::Estado::Insertando
           || (qryDatos->activa() && !qryDatos->vacia() && qryDatos->cambioDeFila(qryDatos->filaActual()) == Consulta::Cambio::Insertada);
}

void TfrmPartes::ExisteCodigo()
{
    if (!esNueva()) return;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :CODIGO").arg(m_d.tabla);
    // Counted again after each fresh code: the one taken next may be gone as well.
    for (int i = 0; i < kCodigosProbados; ++i) {
        Campo campo = qryDatos->campo(QStringLiteral("CODIGO"));
        // A code box emptied (or a code below 1 typed) takes a fresh code as well.
        if (!campo.esNulo() && campo.entero() > 0 && dm->escalar(sql, {{QStringLiteral("CODIGO"), campo.entero()}}).toInt() == 0) return;
        campo.setEntero(spCodigo->ejecutar());
    }
}

bool TfrmPartes::TieneExpedientes()
{
    // A kind with no link table never has case files.
    if (m_d.tablaEnlace.isEmpty()) return false;
    const int n = dm->escalar(QStringLiteral("select count(*) from %1 where %2 = :codigo").arg(m_d.tablaEnlace, m_d.columnaEnlace),
                              {{QStringLiteral("codigo"), qryDatos->campo(QStringLiteral("CODIGO")).entero()}})
                      .toInt();
    if (n == 0) return false;
    MostrarMensaje(mensajeParteConExpedientes(m_d), mtInformacion, mbOk);
    return true;
}

void TfrmPartes::bDeleteClick()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    // A party with case files is not deleted; TieneExpedientes has already told the user so.
    if (TieneExpedientes()) return;
    VentanaRegistro::bDeleteClick();
}

void TfrmPartes::btnBuscarClick()
{
    // Names the column the search should hand back; it comes back as the code's text.
    QString campo = QStringLiteral("CODIGO");
    bool acepta = false;
    buscar(m_d.busqueda, m_d.potencial, campo, acepta);
    if (!acepta) return;
    const int codigo = campo.toInt();
    // Found by its key, also a party added by another workstation after the list was read.
    qryDatos->irAClave({{QStringLiteral("CODIGO"), codigo}});
}

void TfrmPartes::dsDatosDataChange()
{
    const auto texto = [this](const char* campo) {
        return qryDatos->tieneCampo(QString::fromLatin1(campo)) ? Recortar(qryDatos->valor(QString::fromLatin1(campo)).toString())
                                                                : QString();
    };
    // A fixed title is the prefix alone; otherwise the prefix is followed by the trimmed name of
    // the current row.
    ui->lblTitulo->setText(m_d.tituloFijo ? m_d.prefijo : m_d.prefijo + texto(qPrintable(m_d.campoNombre)));
    if (m_d.bloqueBancario) mostrarCuenta();
    alCambiarDatos();
}

void TfrmPartes::mostrarCuenta()
{
    const auto texto = [this](const char* campo) {
        return qryDatos->tieneCampo(QString::fromLatin1(campo)) ? Recortar(qryDatos->valor(QString::fromLatin1(campo)).toString())
                                                                : QString();
    };
    // The account is shown as its four parts joined by dashes; for example, BANCO 1234 and
    // SUCURSAL 5678 begin it as "1234-5678-".
    ui->edccc->setText(texto("BANCO") + '-' + texto("SUCURSAL") + '-' + texto("DC") + '-' + texto("CUENTA"));
    const QString banco = texto("BANCO");
    // The first call always reads the BIC, because m_haySwift starts false.
    if (!m_haySwift || banco != m_bancoSwift) {
        // The BIC is read only when the bank changes, not on every keystroke in the record.
        m_bancoSwift = banco;
        m_haySwift = true;
        QString swift;
        // An empty bank gives an empty BIC without asking. A failed lookup is reported, and the
        // box is cleared.
        if (!banco.isEmpty()) ejecutarConAviso([&] { swift = ObtenerSwift(banco); });
        ui->edSwift->setText(swift);
    }
}

void TfrmPartes::cxButton1Click()
{
    QString iban, banco, sucursal, dc, cuenta;
    bool acepta = false;
    CalcularIBANDialogo(iban, banco, sucursal, dc, cuenta, acepta, this);
    if (!acepta) return;
    // The record goes into edit if needed, so the computed account is entered as a change to be
    // saved.
    if (!qryDatos->editando()) qryDatos->editar();
    const QString valores[] = {iban, banco, sucursal, dc, cuenta};
    // Positions 0 to 4 match kBanco's order.
    for (int i = 0; i < 5; ++i) qryDatos->campo(QString::fromLatin1(kBanco[i].campo)).setTexto(valores[i]);
}

void TfrmPartes::Button1Click()
{
    if (!qryDatos->editando()) qryDatos->editar();
    // Only a well-formed identifier made of what was typed replaces it; anything else (an empty
    // box, a class without a control letter) is left as the user wrote it.
    qryDatos->campo(QStringLiteral("NIF")).setTexto(NifAlSalir(Recortar(ui->edNif->text())));
    if (m_d.focoTratoTrasLetra) ui->cbTrato->setFocus();
}

void TfrmPartes::BitBtn7Click()
{
    QString provincia, municipio, pais;
    // A cancelled choice, or a row with no province, changes nothing.
    if (!SeleccionarMunicipio(provincia, municipio, pais, this) || provincia.isEmpty()) return;
    if (!qryDatos->editando()) qryDatos->editar();
    QString campoMunicipio = QStringLiteral("POB");
    // The municipality column is whichever one the kind binds edMunicipio to, and POB when it
    // binds none.
    for (const CasillaParte& c : m_d.casillas)
        if (c.control == QLatin1String("edMunicipio")) campoMunicipio = c.campo;
    qryDatos->campo(QStringLiteral("PROVINCIA")).setTexto(provincia);
    qryDatos->campo(campoMunicipio).setTexto(municipio);
    ui->edCP->setFocus();
}

void TfrmPartes::FlaTcxButton2Click()
{
    const QString direccion = Recortar(ui->edMail->text());
    if (direccion.isEmpty()) {
        MostrarMensaje(QStringLiteral("No ha indicado la cuenta de correo"), mtInformacion, mbOk);
        return;
    }
    const ServiciosPartes& s = serviciosPartes();
    // The application's own mail is used only when both services are registered and
    // PreguntaUsaOutlook answers false.
    const bool propio = s.PreguntaUsaOutlook && s.MailADestinatario && !s.PreguntaUsaOutlook();
    if (propio) {
        s.MailADestinatario(direccion);
        return;
    }
    // The address goes into the link as a path, escaped by QUrl: no text of it can add headers.
    QUrl enlace;
    enlace.setScheme(QStringLiteral("mailto"));
    enlace.setPath(direccion);
    // The registered link service takes the link when there is one; otherwise the desktop opens
    // it.
    if (s.AbrirEnlace) s.AbrirEnlace(enlace);
    else QDesktopServices::openUrl(enlace);
}

// ---------------------------------------------------------------- printing

void TfrmPartes::imprimir(const QString& plantilla, bool soloActual)
{
    QStringList columnas;
    // The report source has the same columns, in the same order, as qryDatos.
    for (int i = 0; i < qryDatos->numeroCampos(); ++i) columnas << qryDatos->defCampo(i).nombre;
    informe::FuenteInforme filas(columnas);
    const int notas = qryDatos->indiceCampo(QStringLiteral("OBSERVACIONES"));
    const auto anadir = [&](int fila) {
        QVariantList v;
        for (int i = 0; i < qryDatos->numeroCampos(); ++i) {
            const QVariant valor = qryDatos->valorEn(fila, i);
            // The notes are printed as their text, not as the RTF they are kept in.
            v << (i == notas && !valor.isNull() ? QVariant(plataforma::TextoDeRtf(valor.toString())) : valor);
        }
        filas.anadirFila(v);
    };
    // The current record is printed alone, or else every row of the list.
    if (soloActual) {
        if (qryDatos->activa() && !qryDatos->vacia()) anadir(qryDatos->filaActual());
    } else if (qryDatos->activa()) {
        // Every row is read first, so the list prints whole and not only the rows fetched so far.
        qryDatos->leerTodo();
        for (int f = 0; f < qryDatos->filasLeidas(); ++f) anadir(f);
    }
    informe::FuentesInforme fuentes;
    fuentes.registrar(m_d.fuenteInforme, std::move(filas));
    fuentes.registrarEmpresa(m_d.fuenteEmpresa);
    // Lets a subclass add sources of its own; TfrmClientesPropios overrides it.
    anadirFuentesInforme(fuentes);
    MostrarInforme(plantilla, fuentes, VentanaInforme::Reutilizada);
}

void TfrmPartes::ImprimirFichaClick()
{
    if (QAction* a = acImprimirFicha()) a->trigger();
}

void TfrmPartes::ImprimirListadoClick()
{
    if (QAction* a = acImprimirListado()) a->trigger();
}

void TfrmPartes::ImprimirPlantillasClick()
{
    const ServiciosPartes& s = serviciosPartes();
    // Nothing happens without both services, or without a current row.
    if (!s.BuscaPlantilla || !s.ejecutarInformePorNombre || !qryDatos->activa() || qryDatos->vacia()) return;
    QString campo = QStringLiteral("NOMBRECORTO");
    bool acepta = false;
    s.BuscaPlantilla(campo, m_d.fuentePlantillas, acepta);
    if (acepta)
        s.ejecutarInformePorNombre(campo, m_d.condicionPlantillas + QString::number(qryDatos->campo(QStringLiteral("CODIGO")).entero()),
                                   false);
}

// ---------------------------------------------------------------- the kinds

TfrmPartes* crearVentanaParte(TipoParte tipo)
{
    switch (tipo) {
    case TipoParte::ClienteContrario: return new TfrmClientesContrarios;
    case TipoParte::AbogadoContrario: return new TfrmAbogadosContrarios;
    case TipoParte::ProcuradorPropio: return new TfrmProcuradoresPropios;
    case TipoParte::ProcuradorContrario: return new TfrmProcuradoresContrarios;
    case TipoParte::Colaborador: return new TfrmColaboradores;
    case TipoParte::Organismo: return new TfrmOrganismos;
    case TipoParte::Juzgado: return new TfrmJuzgados;
    case TipoParte::AbogadoPropio: return new TfrmAbogadosPropios;
    case TipoParte::ClientePropio: return new TfrmClientesPropios;
    case TipoParte::ClientePotencial: return new TfrmClientesPotenciales;
    }
    // Reached only with a value outside the listed kinds.
    return nullptr;
}
