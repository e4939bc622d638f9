// The own and prospective client directories; see frmclientes.h.
#include "frmclientes.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/report/fuentes.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/ui/documentos.h"
#include "core/ui/listafacturas.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/apuntes.h"
#include "core/util/carpetas.h"
#include "core/util/utilidades.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>

#include <stdexcept>

namespace {

// Object name of the own clients' window. It is passed to the billing services as the caller, and
// the prospective clients' window uses it to find an open own clients' window.
const QString kVentanaPropios = QStringLiteral("frmClientesPropios");

// Web users and passwords are kept in lower case, as they are typed.
class ValidadorMinusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Lowers the text in place and always accepts it, so "Ana" as typed shows as "ana"; no input
    // is refused.
    State validate(QString& texto, int&) const override
    {
        texto = texto.toLower();
        return Acceptable;
    }
    void fixup(QString& texto) const override { texto = texto.toLower(); }
};

// Returns the first column of the query's result as an integer; every caller passes a count(*)
// query.
int contar(const QString& sql, const QVariantMap& p) { return dm->escalar(sql, p).toInt(); }

// A new client's ledger accounts: the next free 430 and 561 sub-accounts, only where empty, so
// that a save tried again keeps those already handed out.
void cuentasNuevas(Consulta* q)
{
    Campo cliente = q->campo(QStringLiteral("CUENTACONTABLE"));
    if (Recortar(cliente.texto()).isEmpty()) cliente.setTexto(SiguienteSubcuenta(QStringLiteral("430")));
    Campo provision = q->campo(QStringLiteral("CUENTACONTABLE2"));
    if (Recortar(provision.texto()).isEmpty()) provision.setTexto(SiguienteSubcuenta(QStringLiteral("561")));
}

// The invoices of a client as the tab lists them (and the prints read them).
const QString kSqlFacturas = QStringLiteral("select v.*, e.numero || '/' || e.ano as expediente from volunta v "
                                            "left join expedientes e on ( v.codexpediente = e.codigo ) "
                                            "where v.codcliente = :codigo order by codrecaudacion");

} // namespace

namespace textosClientes {
// The texts contain \r\n so that each message shows on two lines.
QString expediente() { return QStringLiteral("No se puede eliminar este cliente, está incluido en un \r\nexpediente"); }
QString iguala() { return QStringLiteral("No se puede eliminar este cliente, está incluido en una iguala"); }
QString facturas() { return QStringLiteral("No se puede eliminar este cliente, porque tiene facturas \r\ngeneradas"); }
QString traspasar() { return QStringLiteral("¿Desea traspasar este cliente a definitivo?"); }
QString traspasado() { return QStringLiteral("El cliente ha sido traspasado correctamente"); }
} // namespace textosClientes

// The checks run in order and the first match is returned; an empty string means the client can be
// deleted. Own clients are also checked for case files and igualas, and every client is checked
// for invoices.
QString MotivoNoBorrarCliente(int codigo, bool propio)
{
    const QVariantMap p{{QStringLiteral("codigo"), codigo}};
    if (propio) {
        if (contar(QStringLiteral("select count(*) from expedientes_clientes where codcliente =:codigo "), p) > 0)
            return textosClientes::expediente();
        if (contar(QStringLiteral("select count(*) from igualas where codcliente =:codigo "), p) > 0) return textosClientes::iguala();
    }
    if (contar(QStringLiteral("select count(*) from volunta v where v.codcliente =:codigo "), p) > 0) return textosClientes::facturas();
    return {};
}

// Warns that a client about to be saved has a name already in CLIENTES, or else a NIF already
// there, and returns empty when neither is found. An empty name gives no warning at all, and an
// empty NIF skips the second query. Both queries compare the trimmed text by equality.
QString AvisoClienteDuplicado(const QString& nombre, const QString& nif)
{
    const QString n = Recortar(nombre);
    const QString f = Recortar(nif);
    if (n.isEmpty()) return {};
    if (contar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE APEYNOM =:APEYNOM "), {{QStringLiteral("APEYNOM"), n}}) > 0)
        return QStringLiteral("Ya existe un clientes con el mismo nombre, es probable \r\nque esté duplicando la ficha del cliente");
    if (!f.isEmpty() && contar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE NIF =:NIF "), {{QStringLiteral("NIF"), f}}) > 0)
        return QStringLiteral("Ya existe un clientes con el mismo nif, es probable \r\nque esté duplicando la ficha del cliente");
    return {};
}

// ================================================================ own clients

TfrmClientesPropios::TfrmClientesPropios(QWidget* parent) : TfrmPartes(TipoParte::ClientePropio, parent)
{
    // The tabs are built first. alCambiarDatos returns early until m_documentos exists, so it runs
    // last to set the documents folder for the first row.
    construirWeb();
    construirFacturas();
    construirDocumentos();
    alCambiarDatos();
}

TfrmClientesPropios::~TfrmClientesPropios()
{
    // The invoice list goes after this window's members: nothing it does then may reach them.
    qryFacturas->despuesDeAbrir.desconectar(m_alAbrirFacturas);
    // Both handlers are removed through the connections kept when they were connected.
    qryFacturas->despuesDeCerrar.desconectar(m_alCerrarFacturas);
}

void TfrmClientesPropios::construirWeb()
{
    m_gbWeb = new QGroupBox(QStringLiteral("Datos de acceso desde Internet"), panel());
    m_gbWeb->setObjectName(QStringLiteral("gbWeb"));
    auto* capa = new QHBoxLayout(m_gbWeb);
    // Builds a label and its box, kept in lower case by the validator, and binds the box to campo;
    // the label is set as the box's buddy.
    const auto caja = [&](const char* nombre, const char* etiqueta, const char* campo) {
        auto* l = new QLabel(QString::fromUtf8(etiqueta), m_gbWeb);
        auto* e = new QLineEdit(m_gbWeb);
        e->setObjectName(QString::fromLatin1(nombre));
        e->setValidator(new ValidadorMinusculas(e));
        l->setBuddy(e);
        capa->addWidget(l);
        capa->addWidget(e, 1);
        // No Mayusculas flag here, because the validator keeps these boxes in lower case.
        enlazador()->enlazar(e, QString::fromLatin1(campo));
        return e;
    };
    m_usuario = caja("edUsuario", "Usuario", "WEBUSUARIO");
    m_contrasena = caja("edContrasena", "Contraseña", "WEBPASS");
    // Under the bank account, above the tabs of the record.
    if (auto* capaDatos = qobject_cast<QBoxLayout*>(control(QStringLiteral("TabSheet1"))->layout()))
        capaDatos->insertWidget(capaDatos->indexOf(control(QStringLiteral("gbCuenta"))) + 1, m_gbWeb);

    // Leaving the account goes to the web user, the password back to the name.
    QWidget::setTabOrder(control(QStringLiteral("edCuenta")), m_usuario);
    // Places the two new boxes in the tab order between edCuenta and edNombre.
    QWidget::setTabOrder(m_usuario, m_contrasena);
    QWidget::setTabOrder(m_contrasena, control(QStringLiteral("edNombre")));

    auto* nif = qobject_cast<QLineEdit*>(control(QStringLiteral("edNif")));
    // Leaving the NIF fills the web access from it, but only while the row is being edited and the
    // web user is empty.
    connect(nif, &QLineEdit::editingFinished, this, [this] { ejecutarConAviso([this] { AccesoWebDesdeNif(); }); });
}

void TfrmClientesPropios::construirFacturas()
{
    qryFacturas = new Consulta(this, QStringLiteral("qryFacturas"));
    qryFacturas->setSql(kSqlFacturas);
    // CODRECAUDACION is the invoice code that codigoFactura reads and passes to the billing
    // services.
    qryFacturas->setCamposClave({QStringLiteral("CODRECAUDACION")});
    // Linked to the client list: :codigo takes the current client's CODIGO.
    qryFacturas->setMaestra(qryDatos, {{QStringLiteral("codigo"), QStringLiteral("CODIGO")}});

    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsFacturas"));
    auto* capa = new QVBoxLayout(pagina);
    capa->setContentsMargins(2, 2, 2, 2);
    auto* barra = new QHBoxLayout;
    m_btnCobro = new QToolButton(pagina);
    m_btnCobro->setObjectName(QStringLiteral("btnCobro"));
    m_btnCobro->setText(QStringLiteral("Cobros"));
    m_btnCobro->setToolTip(QStringLiteral("Dar como cobrada la factura seleccionada"));
    m_btnCobro->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_btnCobro);
    menu->setObjectName(QStringLiteral("mnuCobro"));
    m_acCobrar = menu->addAction(QStringLiteral("Cobrar la factura seleccionada"));
    m_acCobrar->setObjectName(QStringLiteral("acCobrar"));
    m_acAnular = menu->addAction(QStringLiteral("Anular el pago de la factura seleccionada"));
    m_acAnular->setObjectName(QStringLiteral("acAnularCobro"));
    m_btnCobro->setMenu(menu);
    m_btnImprime = new QPushButton(QStringLiteral("Imprimir"), pagina);
    m_btnImprime->setObjectName(QStringLiteral("btnImprimeFactura"));
    m_btnImprime->setToolTip(QStringLiteral("Imprime la factura seleccionada"));
    barra->addWidget(m_btnCobro);
    barra->addWidget(m_btnImprime);
    barra->addStretch(1);
    capa->addLayout(barra);

    m_grFacturas = new RejillaDatos(pagina);
    m_grFacturas->setObjectName(QStringLiteral("grFacturas"));
    m_grFacturas->setConsulta(qryFacturas);
    QList<ColumnaRejilla> columnas = columnasFacturas(true);
    // The case file column, which comes from the query's join, goes in third place.
    columnas.insert(2, {.campo = QStringLiteral("EXPEDIENTE"), .titulo = QStringLiteral("Expediente"), .ancho = 80});
    m_grFacturas->setColumnas(columnas);
    m_grFacturas->setColorFila(coloresFactura);
    capa->addWidget(m_grFacturas, 1);

    // After the case-file tabs, before the notes.
    QTabWidget* p = pestanasDetalle();
    p->insertTab(p->indexOf(control(QStringLiteral("tsObservaciones"))), pagina, QStringLiteral("Facturas Cliente"));
    // The record opens on its first tab.
    p->setCurrentIndex(0);

    connect(m_acCobrar, &QAction::triggered, this, [this] { ejecutarConAviso([this] { Cobrar(); }); });
    connect(m_acAnular, &QAction::triggered, this, [this] { ejecutarConAviso([this] { AnularCobro(); }); });
    connect(m_btnImprime, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { ImprimeFactura(); }); });
    // The billing services may be registered after the window exists.
    connect(menu, &QMenu::aboutToShow, this, [this] { actualizarComandosFacturas(); });
    // Tab changes, row moves and state changes all recheck which invoice commands are enabled.
    connect(p, &QTabWidget::currentChanged, this, [this] { actualizarComandosFacturas(); });
    connect(qryFacturas, &Consulta::desplazada, this, [this] { actualizarComandosFacturas(); });
    connect(qryFacturas, &Consulta::estadoCambiado, this, [this] { actualizarComandosFacturas(); });
    // Read again when the client changes.
    m_alAbrirFacturas = qryFacturas->despuesDeAbrir.conectar([this](Consulta&) { actualizarComandosFacturas(); });
    m_alCerrarFacturas = qryFacturas->despuesDeCerrar.conectar([this](Consulta&) { actualizarComandosFacturas(); });
    // Sets the initial state before any query is open.
    actualizarComandosFacturas();
}

void TfrmClientesPropios::construirDocumentos()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsDocumentos"));
    auto* capa = new QVBoxLayout(pagina);
    capa->setContentsMargins(2, 2, 2, 2);
    m_documentos = new PanelDocumentos(pagina);
    m_documentos->setObjectName(QStringLiteral("pnlDocumentos"));
    m_documentos->setTextos(QStringLiteral("En este apartado podrá asociar documentación adjunta cliente"),
                            QStringLiteral("Asociar documentación al cliente"));
    m_documentos->btnEscanear()->setToolTip(QStringLiteral("Asociar documentación al cliente"));
    m_documentos->btnRefrescar()->setToolTip(QStringLiteral("Refrescar información"));
    capa->addWidget(m_documentos);
    // The documents tab is added last, after the notes.
    pestanasDetalle()->addTab(pagina, QStringLiteral("Documentación adjunta"));
}

// ---------------------------------------------------------------- queries

void TfrmClientesPropios::abrirConsultas()
{
    TfrmPartes::abrirConsultas();
    // Opened only if it is not already active, so a repeated call does not read it again.
    if (!qryFacturas->activa()) qryFacturas->abrir();
    actualizarComandosFacturas();
}

void TfrmClientesPropios::irACodigo(int codigo)
{
    TfrmPartes::irACodigo(codigo);
    // Reopened after the move, so the tab shows the invoices of the client that is now current.
    qryFacturas->reabrir();
    actualizarComandosFacturas();
}

void TfrmClientesPropios::alCambiarDatos()
{
    if (!m_documentos) return; // still being built
    // Only a stored client has a folder: a new row's code may still change when it is saved.
    // Browsing never creates one; the view shows it when it is there.
    const bool guardado = qryDatos->activa() && !qryDatos->vacia() && !esNueva();
    // An empty folder for a new row or an empty list.
    m_documentos->setCarpeta(guardado ? CarpetaCliente(qryDatos->valor(QStringLiteral("CODIGO")).toInt()) : QString());
}

// ---------------------------------------------------------------- saving and deleting

void TfrmClientesPropios::AccesoWebDesdeNif()
{
    // Only while editing, because the fields are written into the row being edited.
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    const QString nif = Recortar(qobject_cast<QLineEdit*>(control(QStringLiteral("edNif")))->text());
    // An existing web user is never overwritten, and an empty NIF gives nothing.
    if (nif.isEmpty() || !Recortar(m_usuario->text()).isEmpty()) return;
    qryDatos->campo(QStringLiteral("WEBUSUARIO")).setTexto(nif);
    // The password is the first 6 characters of what ClaveWebDesdeNif returns: for "abcdefgh" it
    // would be "abcdef". The NIF goes in as typed, and the save then lowers both fields, so
    // "12345678Z" is stored as "12345678z".
    qryDatos->campo(QStringLiteral("WEBPASS")).setTexto(ClaveWebDesdeNif(nif).left(6));
}

void TfrmClientesPropios::CuentasContables() { cuentasNuevas(qryDatos); }

void TfrmClientesPropios::bPostClick()
{
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    // A NIF saved without leaving its box counts as left.
    if (control(QStringLiteral("edNif"))->hasFocus()) AccesoWebDesdeNif();
    // The checks come first, then the question, then the duplicate warning, all before
    // grabarEnUnidad.
    if (!CompruebaDatos()) return;
    if (MostrarMensaje(textosRegistro::preguntaGrabar(), politica().tipoPreguntaGrabar, mbSi | mbNo) != mrSi) return;
    // Read before saving, because after the save the row is no longer new.
    const bool nueva = esNueva();
    if (nueva) {
        const QString aviso = AvisoClienteDuplicado(qryDatos->campo(QStringLiteral("APEYNOM")).texto(),
                                                    qryDatos->campo(QStringLiteral("NIF")).texto());
        // For information only: saving goes on after the message.
        if (!aviso.isEmpty()) MostrarMensaje(aviso, mtInformacion, mbOk);
    }
    // The code check, the new accounts, the dates and the lowering of the web fields run in the
    // step passed to grabarEnUnidad, so they change the row as part of the same save.
    grabarEnUnidad([&] {
        if (nueva) {
            ExisteCodigo();
            CuentasContables();
        }
        escribirFechas();
        for (const char* c : {"WEBUSUARIO", "WEBPASS"}) {
            Campo campo = qryDatos->campo(QString::fromLatin1(c));
            // A null field stays null and does not become an empty string.
            if (!campo.esNulo()) campo.setTexto(campo.texto().toLower());
        }
    });
    // Runs after the save, so the folder is named from the stored CODIGO.
    crearCarpeta();
}

void TfrmClientesPropios::crearCarpeta()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    // Any std::exception raised while creating the folder is caught here.
    try {
        CrearCarpetaDocumentos(CarpetaCliente(qryDatos->valor(QStringLiteral("CODIGO")).toInt()));
    } catch (const std::exception& e) {
        // An unwritable documents root is told once; the client itself is saved.
        if (!m_carpetaAvisada) MostrarMensaje(QString::fromUtf8(e.what()), mtAtencion, mbOk);
        // The flag is kept per window, so later failures in this window show no message.
        m_carpetaAvisada = true;
    }
    // Refreshes the documents view on the folder, whether creating it worked or not.
    alCambiarDatos();
}

void TfrmClientesPropios::bDeleteClick()
{
    // Not during an edit, and not on an empty list.
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->editando()) return;
    const QString motivo = MotivoNoBorrarCliente(qryDatos->valor(QStringLiteral("CODIGO")).toInt(), true);
    if (!motivo.isEmpty()) {
        MostrarMensaje(motivo, mtInformacion, mbOk);
        return;
    }
    borrarEnUnidad();
}

// ---------------------------------------------------------------- invoices

int TfrmClientesPropios::codigoFactura() const
{
    // 0 means that no invoice is selected, for every caller.
    if (!qryFacturas->activa() || qryFacturas->vacia() || qryFacturas->filaActual() < 0) return 0;
    return qryFacturas->valor(QStringLiteral("CODRECAUDACION")).toInt();
}

void TfrmClientesPropios::actualizarComandosFacturas()
{
    const ServiciosFacturas& s = serviciosFacturas();
    const bool hay = codigoFactura() != 0;
    m_acCobrar->setEnabled(hay && bool(s.Cobrar));
    m_acAnular->setEnabled(hay && bool(s.AnularCobro));
    // The Cobros button stays enabled whenever either service exists, even with no invoice
    // selected, so its menu can still open and its aboutToShow can recheck the actions.
    m_btnCobro->setEnabled(bool(s.Cobrar) || bool(s.AnularCobro));
    m_btnImprime->setEnabled(hay && bool(s.ImprimeFactura));
}

void TfrmClientesPropios::Cobrar()
{
    const auto& cobrar = serviciosFacturas().Cobrar;
    const int codigo = codigoFactura();
    if (!cobrar || codigo == 0) return;
    // The list is read again only when the service reports success.
    if (cobrar(kVentanaPropios, codigo)) RefrescarQuery(qryFacturas);
}

void TfrmClientesPropios::AnularCobro()
{
    const auto& anular = serviciosFacturas().AnularCobro;
    const int codigo = codigoFactura();
    if (!anular || codigo == 0) return;
    if (anular(kVentanaPropios, codigo)) RefrescarQuery(qryFacturas);
}

void TfrmClientesPropios::ImprimeFactura()
{
    const auto& imprime = serviciosFacturas().ImprimeFactura;
    const int codigo = codigoFactura();
    // Printing changes nothing in the list, so the list is not refreshed.
    if (imprime && codigo != 0) imprime(codigo, false);
}

void TfrmClientesPropios::anadirFuentesInforme(informe::FuentesInforme& fuentes)
{
    // With no client, the report query gets codigo 0.
    const int codigo = qryDatos->activa() && !qryDatos->vacia() ? qryDatos->valor(QStringLiteral("CODIGO")).toInt() : 0;
    fuentes.registrarConsulta(QStringLiteral("fsPropiosFacturas"), kSqlFacturas, {{QStringLiteral("codigo"), codigo}});
}

// ================================================================ prospective clients

TfrmClientesPotenciales::TfrmClientesPotenciales(QWidget* parent) : TfrmPartes(TipoParte::ClientePotencial, parent)
{
    // The print button of the base window is the transfer to the own clients here: enabled,
    // like "Cerrar", only while no row is being typed.
    if (QAction* a = boton(QStringLiteral("btnImprimir"))) {
        a->setVisible(true);
        a->setText(QStringLiteral("Traspasar"));
        a->setToolTip(QStringLiteral("Traspasar a cliente definitivo"));
    }
    // The button runs Traspasar through the base window's connection.
    conectarBoton(QStringLiteral("btnImprimir"), [this] { Traspasar(); });
}

// Same order as the own clients' save, but without the web access, the duplicate warning or the
// documents folder.
void TfrmClientesPotenciales::bPostClick()
{
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    if (!CompruebaDatos()) return;
    if (MostrarMensaje(textosRegistro::preguntaGrabar(), politica().tipoPreguntaGrabar, mbSi | mbNo) != mrSi) return;
    const bool nueva = esNueva();
    grabarEnUnidad([&] {
        if (nueva) {
            ExisteCodigo();
            cuentasNuevas(qryDatos);
        }
        escribirFechas();
    });
}

void TfrmClientesPotenciales::bDeleteClick()
{
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->editando()) return;
    // false: only invoices stop a prospective client from being deleted.
    const QString motivo = MotivoNoBorrarCliente(qryDatos->valor(QStringLiteral("CODIGO")).toInt(), false);
    if (!motivo.isEmpty()) {
        MostrarMensaje(motivo, mtInformacion, mbOk);
        return;
    }
    borrarEnUnidad();
}

void TfrmClientesPotenciales::Traspasar()
{
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->editando()) return;
    if (MostrarMensaje(textosClientes::traspasar(), mtConfirmacion, mbSi | mbNo) != mrSi) return;
    // The row goes into edit only after the confirmation, so answering "No" leaves it untouched.
    qryDatos->editar();
    try {
        // Setting CLIENTE_POTENCIAL to "N" is the whole transfer; the row keeps its code and all
        // other data.
        grabarEnUnidad([this] { qryDatos->campo(QStringLiteral("CLIENTE_POTENCIAL")).setTexto(QStringLiteral("N")); });
    } catch (...) {
        // Not transferred: the row stays the prospective client it was.
        qryDatos->cancelar();
        // The error is passed on after the edit has been undone.
        throw;
    }
    // The client leaves this list and joins the own clients' list, if that one is open.
    RefrescarQuery(qryDatos);
    // The own clients' window is found by kVentanaPropios, its object name.
    if (auto* propios = VentanaAbierta<TfrmPartes>(kVentanaPropios)) RefrescarQuery(propios->qryDatos);
    // Shown only after the save and both refreshes.
    MostrarMensaje(textosClientes::traspasado(), mtInformacion, mbOk);
}
