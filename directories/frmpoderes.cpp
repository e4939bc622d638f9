// The powers of attorney window; see frmpoderes.h.
#include "frmpoderes.h"

#include "directories/busquedas.h"
#include "directories/frmpartes.h"
#include "directories/poderes.h"

#include "core/bases/rechazoborrado.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/documentos.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/carpetas.h"
#include "core/util/utilidades.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace textosPoderes {
// The messages of the checks and questions below, each built when it is called.
QString sinProtocolo() { return QStringLiteral("Debe indicar el número de protocolo"); }
QString grabarAntes() { return QStringLiteral("Debe grabar los cambios antes de añadir los clientes"); }
QString yaIncluido() { return QStringLiteral("Este cliente ya está incluido"); }
QString borrarOtorgante() { return QStringLiteral("¿Está seguro de eliminar el cliente actual?"); }
} // namespace textosPoderes

namespace {

// The notes box's textChanged handler in construir cuts off whatever lies past this many
// characters, whether typed or pasted.
constexpr int kLargoNotas = 2000;
// How many fresh numbers a save counts before it lets the database refuse a taken one, and how
// many times it writes again when another workstation took the number between count and write.
constexpr int kNumerosProbados = 1000;
// bPostClick counts its tries from 1. A duplicate refusal on tries 1 to 19 takes a fresh number
// and writes again, while the refusal on try 20 goes on to the caller, so a new power is written
// at most 20 times.
constexpr int kIntentosNumero = 20;

} // namespace

TfrmPoderes::TfrmPoderes(QWidget* parent) : TfrmHijoM(parent)
{
    setObjectName(QStringLiteral("frmPoderes"));
    setWindowTitle(QStringLiteral("Fichero de PODERES"));
    qryDatos->setSql(QStringLiteral("select *  from PODERES order by numero"));
    // Saves go to PODERES and find the row by NUMERO, the column the list is ordered by.
    qryDatos->setTablaActualizacion(QStringLiteral("PODERES"), {QStringLiteral("NUMERO")});
    // Fresh power numbers come from the CODPODER procedure into NUMERO, both for a new row and for
    // the retries in bPostClick.
    spCodigo->setProcedimiento(QStringLiteral("CODPODER"));
    spCodigo->setCampo(QStringLiteral("NUMERO"));

    // Each row is a link of poderes_clientes joined to its client: CODIGO is the link's own code,
    // and CODCLIENTE is the client's code.
    qryClientes = new Consulta(this, QStringLiteral("qryClientes"));
    qryClientes->setSql(QStringLiteral("select c.codigo, numeropoder, x.codigo as codcliente,x.apeynom,x.tel from  poderes_clientes c , "
                                       "clientes x where c.codcliente = x.codigo and c.numeropoder =:numero"));
    // The key is the link's code, which is the code btnBorrarClientesClick deletes by.
    qryClientes->setCamposClave({QStringLiteral("CODIGO")});
    // The :numero parameter is tied to the master's NUMERO, so the grid lists the grantors of the
    // power the list stands on.
    qryClientes->setMaestra(qryDatos, {{QStringLiteral("numero"), QStringLiteral("NUMERO")}});

    construir();
    resize(900, 700);
}

void TfrmPoderes::construir()
{
    // This window offers no print, so the toolbar's print button is hidden.
    if (QAction* a = boton(QStringLiteral("btnImprimir"))) a->setVisible(false);
    conectarBoton(QStringLiteral("btnBuscar"), [this] { btnBuscarClick(); });

    auto* capa = new QVBoxLayout(panel());
    capa->setContentsMargins(4, 4, 4, 4);
    m_titulo = new QLabel(QStringLiteral(" PODERES"), panel());
    m_titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrita = m_titulo->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.3);
    m_titulo->setFont(negrita);
    capa->addWidget(m_titulo);
    // Tab 0 is the record and tab 1 the list; bInsertClick and the double-click on the list rely
    // on the record being tab 0.
    m_pestanas = new QTabWidget(panel());
    m_pestanas->setObjectName(QStringLiteral("PageControl1"));
    capa->addWidget(m_pestanas, 1);

    // ---- "Datos Generales"
    auto* datos = new QWidget;
    datos->setObjectName(QStringLiteral("TabSheet1"));
    auto* capaDatos = new QVBoxLayout(datos);
    auto* gbPoder = new QGroupBox(QStringLiteral("Datos del poder "), datos);
    gbPoder->setObjectName(QStringLiteral("gbPoder"));
    auto* rejilla = new QGridLayout(gbPoder);
    // Puts a label and its box side by side, at (fila, columna) and (fila, columna + 1). The buddy
    // lets the label's shortcut focus the box, and rows 0 to 2 fill grid columns 0 to 3.
    const auto etiqueta = [&](const char* texto, QWidget* caja, int fila, int columna) {
        auto* l = new QLabel(QString::fromUtf8(texto), gbPoder);
        l->setBuddy(caja);
        rejilla->addWidget(l, fila, columna);
        rejilla->addWidget(caja, fila, columna + 1);
    };
    m_numero = new QLineEdit(gbPoder);
    m_numero->setObjectName(QStringLiteral("edNumero"));
    m_fecha = new EditorFecha(gbPoder);
    m_fecha->setObjectName(QStringLiteral("edFecha"));
    m_notarial = new QComboBox(gbPoder);
    m_notarial->setObjectName(QStringLiteral("cbNotarial"));
    // The chosen item's text is what the NOTARIAL column stores, and qryDatosNewRecord writes the
    // first item for a new power.
    m_notarial->addItems({QStringLiteral("Notarial"), QStringLiteral("Apud Acta")});
    m_notario = new QLineEdit(gbPoder);
    m_notario->setObjectName(QStringLiteral("edNotario"));
    m_protocolo = new QLineEdit(gbPoder);
    m_protocolo->setObjectName(QStringLiteral("edProtocolo"));
    m_tipo = new QComboBox(gbPoder);
    m_tipo->setObjectName(QStringLiteral("cbTipoPoder"));
    // TIPOPODER stores the item text, and a new power starts as "General", the first item.
    m_tipo->addItems({QStringLiteral("General"), QStringLiteral("Especial")});
    etiqueta("Número poder", m_numero, 0, 0);
    etiqueta("Fecha Poder", m_fecha, 0, 2);
    etiqueta("Notarial / Apud Acta", m_notarial, 1, 0);
    etiqueta("Notario", m_notario, 1, 2);
    etiqueta("Número Protocolo", m_protocolo, 2, 0);
    etiqueta("Tipo de Poder", m_tipo, 2, 2);
    auto* gbApoderado = new QGroupBox(QStringLiteral("Apoderado"), gbPoder);
    gbApoderado->setObjectName(QStringLiteral("gbApoderado"));
    auto* capaApoderado = new QHBoxLayout(gbApoderado);
    m_abogado = new QCheckBox(QStringLiteral("Abogado"), gbApoderado);
    m_abogado->setObjectName(QStringLiteral("chkAbogado"));
    m_procurador = new QCheckBox(QStringLiteral("Procurador"), gbApoderado);
    m_procurador->setObjectName(QStringLiteral("chkProcurador"));
    capaApoderado->addWidget(m_abogado);
    capaApoderado->addWidget(m_procurador);
    capaApoderado->addStretch(1);
    // The attorney group spans row 3 across all four grid columns.
    rejilla->addWidget(gbApoderado, 3, 0, 1, 4);
    capaDatos->addWidget(gbPoder);

    auto* gbClientes = new QGroupBox(QStringLiteral("Clientes"), datos);
    gbClientes->setObjectName(QStringLiteral("gbClientes"));
    auto* capaClientes = new QHBoxLayout(gbClientes);
    m_grClientes = new RejillaDatos(gbClientes);
    m_grClientes->setObjectName(QStringLiteral("grClientes"));
    m_grClientes->setConsulta(qryClientes);
    m_grClientes->setColumnas({{.campo = QStringLiteral("CODIGO"), .titulo = QStringLiteral("Codigo"), .ancho = 60},
                               {.campo = QStringLiteral("APEYNOM"), .titulo = QStringLiteral("Apellidos y nombre"), .ancho = 300},
                               {.campo = QStringLiteral("TEL"), .titulo = QStringLiteral("Teléfono"), .ancho = 110}});
    auto* botones = new QVBoxLayout;
    m_anadir = new QPushButton(QStringLiteral("&Añadir Clientes"), gbClientes);
    m_anadir->setObjectName(QStringLiteral("btnAnadirClientes"));
    m_quitar = new QPushButton(QStringLiteral("&Borrar Clientes"), gbClientes);
    m_quitar->setObjectName(QStringLiteral("btnBorrarClientes"));
    botones->addWidget(m_anadir);
    botones->addWidget(m_quitar);
    botones->addStretch(1);
    capaClientes->addWidget(m_grClientes, 1);
    capaClientes->addLayout(botones);
    capaDatos->addWidget(gbClientes, 1);

    auto* lblNotas = new QLabel(QStringLiteral("Observaciones"), datos);
    m_notas = new QPlainTextEdit(datos);
    m_notas->setObjectName(QStringLiteral("edNotas"));
    lblNotas->setBuddy(m_notas);
    capaDatos->addWidget(lblNotas);
    m_notas->setMaximumHeight(110);
    capaDatos->addWidget(m_notas);

    auto* gbDocumentos = new QGroupBox(QStringLiteral("Documentación Adjunta"), datos);
    gbDocumentos->setObjectName(QStringLiteral("gbDocumentos"));
    auto* capaDocumentos = new QVBoxLayout(gbDocumentos);
    m_documentos = new PanelDocumentos(gbDocumentos);
    m_documentos->setObjectName(QStringLiteral("pnlDocumentos"));
    m_documentos->setTextos(QString(), QStringLiteral("Asociar documentación"));
    m_documentos->etiqueta()->hide();
    m_documentos->btnRefrescar()->setToolTip(QStringLiteral("Refrescar información"));
    m_documentos->btnWord()->setText(QStringLiteral("Crear Word"));
    m_documentos->btnEscanear()->setToolTip(QStringLiteral("Escanear documento"));
    capaDocumentos->addWidget(m_documentos);
    capaDatos->addWidget(gbDocumentos, 2);
    m_pestanas->addTab(datos, QStringLiteral("Datos Generales"));

    // ---- "Listado de poderes"
    auto* lista = new QWidget;
    lista->setObjectName(QStringLiteral("TabSheet2"));
    auto* capaLista = new QVBoxLayout(lista);
    m_grListado = new RejillaDatos(lista);
    m_grListado->setObjectName(QStringLiteral("grListado"));
    m_grListado->setConsulta(qryDatos);
    // The list shows protocol, notary and date; the power's number appears only on the record tab.
    m_grListado->setColumnas({{.campo = QStringLiteral("PROTOCOLO"), .titulo = QStringLiteral("Protocolo"), .ancho = 160},
                              {.campo = QStringLiteral("NOTARIO"), .titulo = QStringLiteral("Notario"), .ancho = 300},
                              {.campo = QStringLiteral("FECHAPODER"), .titulo = QStringLiteral("Fecha"), .ancho = 90,
                               .formato = FormatoColumna::Fecha}});
    capaLista->addWidget(m_grListado);
    m_pestanas->addTab(lista, QStringLiteral("Listado de poderes"));
    // A double-click on a row opens that power on the record tab.
    connect(m_grListado, &RejillaDatos::dobleClic, this, [this] { m_pestanas->setCurrentIndex(0); });

    auto* e = new Enlazador(qryDatos, this);
    // The number is never typed: it comes from CODPODER and can be replaced on save.
    e->enlazar(m_numero, QStringLiteral("NUMERO"), Enlazador::SoloLectura);
    // An empty date box writes a null, and bPostClick then stores today instead.
    e->enlazar(m_fecha, QStringLiteral("FECHAPODER"), Enlazador::FechaVacia::Nula);
    e->enlazar(m_notarial, QStringLiteral("NOTARIAL"));
    e->enlazar(m_notario, QStringLiteral("NOTARIO"));
    e->enlazar(m_protocolo, QStringLiteral("PROTOCOLO"));
    e->enlazar(m_tipo, QStringLiteral("TIPOPODER"));
    // A new power starts with both boxes as "N".
    e->enlazar(m_abogado, QStringLiteral("ABOGADO"));
    e->enlazar(m_procurador, QStringLiteral("PROCURADOR"));
    e->enlazar(m_notas, QStringLiteral("NOTAS"));
    // The notes column holds 2000 characters: what is typed past them is not taken.
    connect(m_notas, &QPlainTextEdit::textChanged, this, [this] {
        // For example, pasting to 2005 characters puts the cursor at 2000, selects to the end and
        // removes 5. That removal fires textChanged again, and the second call stops here at 2000
        // characters.
        if (m_notas->toPlainText().size() <= kLargoNotas) return;
        QTextCursor c = m_notas->textCursor();
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, kLargoNotas);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });

    connect(m_anadir, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnAnadirClientesClick(); }); });
    connect(m_quitar, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnBorrarClientesClick(); }); });
    // A change of the power's values refreshes the documents folder and the grantor buttons; a
    // move or state change of either query refreshes only the buttons.
    connect(qryDatos, &Consulta::datosCambiados, this, [this] { dsDatosDataChange(); });
    connect(qryDatos, &Consulta::desplazada, this, [this] { actualizarOtorgantes(); });
    connect(qryDatos, &Consulta::estadoCambiado, this, [this] { actualizarOtorgantes(); });
    connect(qryClientes, &Consulta::desplazada, this, [this] { actualizarOtorgantes(); });
    connect(qryClientes, &Consulta::estadoCambiado, this, [this] { actualizarOtorgantes(); });
    // Called once now, so the panel and buttons match the queries before any signal comes.
    dsDatosDataChange();
}

void TfrmPoderes::abrirConsultas()
{
    // Only closed queries are opened, so a second call on a window already shown does not read its
    // lists again.
    if (!qryDatos->activa()) qryDatos->abrir();
    if (!qryClientes->activa()) qryClientes->abrir();
    dsDatosDataChange();
}

bool TfrmPoderes::poderGuardado() const
{
    // Only a stored row counts. A row being inserted does not, and neither does a row posted but
    // whose change is still pending as an insertion.
    return qryDatos->activa() && !qryDatos->vacia() && qryDatos->estado() != Consulta::Estado::Insertando
           && qryDatos->cambioDeFila(qryDatos->filaActual()) != Consulta::Cambio::Insertada;
}

void TfrmPoderes::dsDatosDataChange()
{
    // Browsing never creates a folder: the view shows the stored power's folder when it is there.
    m_documentos->setCarpeta(poderGuardado() ? CarpetaPoder(qryDatos->valor(QStringLiteral("NUMERO")).toInt()) : QString());
    actualizarOtorgantes();
}

void TfrmPoderes::actualizarOtorgantes()
{
    // The buttons follow only whether a row exists. btnAnadirClientesClick refuses on its own when
    // the power is not stored.
    const bool hayPoder = qryDatos->activa() && !qryDatos->vacia();
    m_anadir->setEnabled(hayPoder);
    m_quitar->setEnabled(hayPoder);
}

// ---------------------------------------------------------------- the steps

void TfrmPoderes::botonesEdicion(bool edicion)
{
    // The base step runs first; then, while editing, every tab but the current one is disabled,
    // and all tabs are enabled again afterwards.
    TfrmHijoM::botonesEdicion(edicion);
    // The list cannot be reached with changes not saved.
    for (int i = 0; i < m_pestanas->count(); ++i)
        if (i != m_pestanas->currentIndex()) m_pestanas->setTabEnabled(i, !edicion);
}

void TfrmPoderes::bInsertClick()
{
    // The record tab is selected before the insert, so it is the tab that stays enabled while the
    // other is disabled.
    m_pestanas->setCurrentIndex(0);
    TfrmHijoM::bInsertClick();
    // The date gets the focus because the number box is read-only.
    m_fecha->setFocus();
}

void TfrmPoderes::qryDatosNewRecord()
{
    TfrmHijoM::qryDatosNewRecord(); // NUMERO from CODPODER
    // The defaults match the first item of each combo and leave both attorney boxes unchecked.
    qryDatos->campo(QStringLiteral("TIPOPODER")).setTexto(QStringLiteral("General"));
    qryDatos->campo(QStringLiteral("NOTARIAL")).setTexto(QStringLiteral("Notarial"));
    qryDatos->campo(QStringLiteral("ABOGADO")).setTexto(QStringLiteral("N"));
    qryDatos->campo(QStringLiteral("PROCURADOR")).setTexto(QStringLiteral("N"));
}

void TfrmPoderes::qryDatosAfterPost()
{
    // Outside a unit of work the base step applies. Inside one, the pending change is written
    // within the unit, and it becomes durable only when enUnidad confirms.
    if (!m_enUnidad) {
        TfrmHijoM::qryDatosAfterPost();
        return;
    }
    // Inside a unit of work: written here, made durable when the unit ends.
    if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
    botonesEdicion(false);
}

void TfrmPoderes::qryDatosBeforeDelete()
{
    if (!m_enUnidad) {
        TfrmHijoM::qryDatosBeforeDelete();
        return;
    }
    // Inside a unit of work, a pending change of a row not being edited is written before the
    // delete goes ahead.
    if (!qryDatos->editando() && qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
}

void TfrmPoderes::enUnidad(const std::function<void()>& escribir)
{
    // The flag switches qryDatosAfterPost and qryDatosBeforeDelete to writing inside the unit. It
    // is cleared on both paths so that later saves outside a unit use the base steps.
    m_enUnidad = true;
    try {
        // When escribir throws, confirmar is never reached and the unit ends unconfirmed, so the
        // exception reaches the caller with nothing written.
        UnidadTrabajo uow;
        escribir();
        uow.confirmar();
    } catch (...) {
        m_enUnidad = false;
        throw;
    }
    m_enUnidad = false;
}

void TfrmPoderes::bPostClick()
{
    // Saving only applies to a row that is being edited.
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    // A protocol number made only of spaces counts as empty. The save is refused and the focus
    // goes to that box.
    if (Recortar(qryDatos->campo(QStringLiteral("PROTOCOLO")).texto()).isEmpty()) {
        MostrarMensaje(textosPoderes::sinProtocolo(), mtError, mbOk);
        m_protocolo->setFocus();
        return;
    }
    if (MostrarMensaje(textosRegistro::preguntaGrabar(), politica().tipoPreguntaGrabar, mbSi | mbNo) != mrSi) return;
    // Worked out once, before any write: after a refusal, VolverAEditar returns a new power to
    // being new, so every retry treats it the same way.
    const bool nuevo = !poderGuardado();
    Campo numero = qryDatos->campo(QStringLiteral("NUMERO"));
    for (int intento = 1;; ++intento) {
        // Filled just before grabar. When the failure comes earlier, it stays empty, and
        // VolverAEditar then keeps the row's values as they are.
        QVariantList tecleado;
        try {
            enUnidad([&] {
                if (nuevo) {
                    // A number another power has (taken meanwhile at another workstation) is
                    // replaced by fresh ones until one is free.
                    for (int i = 0; i < kNumerosProbados; ++i) {
                        // For example, if number 15 is already taken (count 1), CODPODER gives a
                        // fresh one; when that one counts 0, the loop stops. A null number takes a
                        // fresh one at once. After 1000 tries the last number is written as is,
                        // and a duplicate refusal is then handled by the retry loop.
                        if (!numero.esNulo()
                            && dm->escalar(QStringLiteral("SELECT COUNT(*) FROM PODERES WHERE NUMERO =:NUMERO "),
                                           {{QStringLiteral("NUMERO"), numero.entero()}})
                                       .toInt()
                                   == 0)
                            break;
                        numero.setEntero(spCodigo->ejecutar());
                    }
                }
                // The date without its time; an empty box is today.
                const QDate fecha = m_fecha->fecha();
                // A date that is empty or invalid becomes today.
                qryDatos->campo(QStringLiteral("FECHAPODER")).setFecha(fecha.isValid() ? fecha : QDate::currentDate());
                // The snapshot is taken after the final number and date are set, so a refused save
                // returns to exactly these values.
                tecleado = ValoresFila(qryDatos);
                qryDatos->grabar();
                // Whatever qryDatosAfterPost left pending is written here, still inside the unit.
                if (qryDatos->hayCambiosPendientes()) qryDatos->aplicarActualizaciones(Consulta::AlFallar::Conservar);
            });
            break;
        } catch (const fb::ErrorBD& e) {
            // Nothing of the unit stays; the power is back in edit as it was typed.
            VolverAEditar(qryDatos, nuevo, tecleado);
            // For example, with intento at 3 and another workstation holding the number, a fresh
            // number is taken and the whole unit is written again.
            if (nuevo && e.esDuplicado() && intento < kIntentosNumero) {
                qryDatos->campo(QStringLiteral("NUMERO")).setEntero(spCodigo->ejecutar());
                continue;
            }
            throw;
        } catch (...) {
            VolverAEditar(qryDatos, nuevo, tecleado);
            throw;
        }
    }
    try {
        // The folder is created only after the unit is confirmed, so failing to create it cannot
        // undo the saved power.
        CrearCarpetaDocumentos(CarpetaPoder(qryDatos->campo(QStringLiteral("NUMERO")).entero()));
    } catch (const std::exception& e) {
        // An unwritable documents root is told once; the power itself is saved.
        if (!m_carpetaAvisada) MostrarMensaje(QString::fromUtf8(e.what()), mtAtencion, mbOk);
        // Set on the first failure, so later saves in this window say nothing more about the
        // folder.
        m_carpetaAvisada = true;
    }
    // The documents panel now shows the stored power's folder.
    dsDatosDataChange();
}

void TfrmPoderes::bDeleteClick()
{
    // Deleting is refused while a row is being edited.
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->editando()) return;
    if (MostrarMensaje(textosRegistro::preguntaBorrar(), politica().tipoPreguntaBorrar, mbSi | mbNo) != mrSi) return;
    // The number is read before the delete, because once the row is gone it is needed for the
    // grantor delete and for the refusal message.
    const QVariant numero = qryDatos->valor(QStringLiteral("NUMERO"));
    try {
        // The power goes with its grantors, in the same unit: no link is left pointing nowhere.
        enUnidad([&] {
            dm->ejecutar(QStringLiteral("delete from poderes_clientes where numeropoder =:numero"), {{QStringLiteral("numero"), numero}});
            qryDatos->borrar();
            qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
        });
    } catch (const fb::ErrorBD& e) {
        // When the refusal is not one it reports, the error goes on to the caller. Otherwise the
        // unit left everything as stored, and the grantors are read again.
        if (!AvisarRechazoBorrado(e, qryDatos, {{QStringLiteral("NUMERO"), numero}}, politica().mensajeRechazo,
                                  politica().tipoRechazo))
            throw;
        if (qryClientes->activa()) qryClientes->reabrir();
        return;
    }
    // The grantor grid is read again for the row the list now stands on.
    qryClientes->reabrir();
}

void TfrmPoderes::btnBuscarClick()
{
    QString campo = QStringLiteral("NUMERO");
    bool acepta = false;
    // On entry, campo names the column to search; on acceptance, it holds the chosen power's
    // number.
    BuscaPoder(campo, acepta);
    if (!acepta) return;
    const int numero = campo.toInt();
    // Found by its key, also a power stored by another workstation after the list was read.
    qryDatos->irAClave({{QStringLiteral("NUMERO"), numero}});
}

void TfrmPoderes::btnAnadirClientesClick()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    // An enabled save button means there are unsaved changes. A link needs the power already
    // stored under its number, so both cases are refused.
    QAction* grabar = boton(RolBoton::Grabar);
    if ((grabar && grabar->isEnabled()) || !poderGuardado()) {
        MostrarMensaje(textosPoderes::grabarAntes(), mtInformacion, mbOk);
        return;
    }
    QString campo = QStringLiteral("CODIGO");
    bool acepta = false;
    BuscaClientePropio(campo, QStringLiteral("N"), acepta);
    if (!acepta) return;
    const QVariantMap p{{QStringLiteral("NUMEROPODER"), qryDatos->valor(QStringLiteral("NUMERO"))},
                        {QStringLiteral("CODCLIENTE"), campo.toInt()}};
    bool incluido = false;
    try {
        enUnidad([&] {
            // The check and the insert run in one unit, so the link is added only when this power
            // and client pair is absent.
            incluido = dm->escalar(QStringLiteral("SELECT COUNT(*) FROM PODERES_CLIENTES WHERE NUMEROPODER =:NUMEROPODER AND "
                                                  "CODCLIENTE =:CODCLIENTE "),
                                   p)
                           .toInt()
                       >= 1;
            if (!incluido)
                dm->ejecutar(QStringLiteral(" INSERT INTO PODERES_CLIENTES ( NUMEROPODER,CODCLIENTE)  VALUES (:NUMEROPODER,:CODCLIENTE); "),
                             p);
        });
    } catch (const fb::ErrorBD& e) {
        // Linked at the same moment at another workstation: the link is there once.
        if (!e.esDuplicado()) throw;
        // A duplicate refusal is taken as the link already being there, and the user is told so,
        // the same as when the count finds it.
        incluido = true;
    }
    if (incluido) MostrarMensaje(textosPoderes::yaIncluido(), mtInformacion, mbOk);
    // The grantor grid is read again whether a link was added or not.
    RefrescarQuery(qryClientes);
}

void TfrmPoderes::btnBorrarClientesClick()
{
    if (!qryClientes->activa() || qryClientes->vacia() || qryClientes->filaActual() < 0) return;
    if (MostrarMensaje(textosPoderes::borrarOtorgante(), mtConfirmacion, mbSi | mbNo) != mrSi) return;
    // This is the link's code, so only this link of the current power goes; the client and its
    // other powers stay.
    const QVariant codigo = qryClientes->valor(QStringLiteral("CODIGO"));
    enUnidad([&] {
        dm->ejecutar(QStringLiteral(" delete from poderes_clientes where codigo =:codigo "), {{QStringLiteral("codigo"), codigo}});
    });
    RefrescarQuery(qryClientes);
}

// ---------------------------------------------------------------- show procedure

void MostrarPoderes()
{
    // An open window is found by its object name and reused, keeping its position and data.
    TfrmPoderes* f = VentanaAbierta<TfrmPoderes>(QStringLiteral("frmPoderes"));
    const bool nueva = f == nullptr;
    if (nueva) f = new TfrmPoderes;
    // The window may be destroyed while its queries open; in that case there is nothing left to
    // show or delete.
    QPointer<TfrmPoderes> ventana(f);
    const bool bien = ejecutarConAviso([&] { f->abrirConsultas(); });
    if (!ventana) return;
    // A new window whose queries failed is deleted. An existing window is shown even when
    // reopening its queries failed.
    if (!bien && nueva) {
        delete f;
        return;
    }
    f->mostrar();
}
