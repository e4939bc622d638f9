// The template list windows; see plantillaslista.h.
#include "plantillaslista.h"
#include "ui_plantillaslista.h"

#include "documents/combinar.h"
#include "documents/plantillas.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

TfrmPlantillas::TfrmPlantillas(const DescripcionListaPlantillas& descripcion, QWidget* parent)
    : TfrmHijoModal(parent), ui(std::make_unique<Ui::TfrmPlantillas>()), m_desc(descripcion)
{
    setObjectName(m_desc.objeto);
    setWindowTitle(m_desc.titulo);
    ui->setupUi(panel());
    // Page 1 holds the list, page 0 the record form that a double-click switches to.
    ui->pcDatos->setTabText(1, m_desc.tituloLista);

    // The source and its starting row are the window's own constants, never user text.
    qryDatos->setBase(Consulta::Base::Informes);
    // The row filaBase is left out of the list: it is the source's starting document, which qWord
    // reads as the base of each new template.
    qryDatos->setSql(QStringLiteral("select * from LIST_INFORME where codfuente = %1 and codlistado <> %2 order by codlistado")
                         .arg(m_desc.fuente)
                         .arg(m_desc.filaBase));
    // Only the columns changed are written: the document the editor stored meanwhile is never
    // overwritten by the copy this list read before.
    qryDatos->setTablaActualizacion(QStringLiteral("LIST_INFORME"), {QStringLiteral("CODLISTADO")});
    qryDatos->setCamposClave({QStringLiteral("CODLISTADO")});

    qExiste = new Consulta(this, QStringLiteral("qExiste"));
    qExiste->setBase(Consulta::Base::Informes);
    // The row being saved is excluded by CODLISTADO, so keeping a template's own code passes.
    qExiste->setSql(QStringLiteral("SELECT COUNT(*) FROM LIST_INFORME WHERE NOMBRECORTO =:NOMBRECORTO AND CODLISTADO <> :CODLISTADO"));
    qWord = new Consulta(this, QStringLiteral("qWord"));
    qWord->setBase(Consulta::Base::Informes);
    qWord->setSql(QStringLiteral("SELECT DOCUMENTO FROM LIST_INFORME WHERE CODLISTADO = %1").arg(m_desc.filaBase));

    auto* enlazador = new Enlazador(qryDatos, this);
    enlazador->enlazar(ui->edCodigo, QStringLiteral("NOMBRECORTO"), Enlazador::Mayusculas);
    enlazador->enlazar(ui->edDescripcion, QStringLiteral("DESCRIP"), Enlazador::Mayusculas);

    ui->grLista->setConsulta(qryDatos);
    ui->grLista->setColumnas({{.campo = QStringLiteral("NOMBRECORTO"), .titulo = QStringLiteral("Código plantilla"), .ancho = 120},
                              {.campo = QStringLiteral("DESCRIP"), .titulo = QStringLiteral("Nombre de la plantilla"), .ancho = 420}});
    ui->grLista->setPistaDobleClic(QStringLiteral("Doble click para ver la plantilla"));
    // The clicked row index is ignored; the grid has already moved the query to that row.
    connect(ui->grLista, &RejillaDatos::dobleClic, this, [this](int) { ui->pcDatos->setCurrentIndex(0); });

    // No page change while a row is being edited or inserted.
    connect(ui->pcDatos, &QTabWidget::currentChanged, this, [this](int pagina) {
        // Example: while a row is edited on page 0, clicking the list fires currentChanged(1); the
        // index is put back to 0 with signals blocked, so this lambda does not run again and
        // m_paginaAnterior stays 0.
        if (qryDatos->editando() && pagina != m_paginaAnterior) {
            QSignalBlocker b(ui->pcDatos);
            ui->pcDatos->setCurrentIndex(m_paginaAnterior);
            return;
        }
        m_paginaAnterior = pagina;
    });
    connect(ui->btnDisenar, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnDisenarClick(); }); });

    // The base window may lack these buttons; each is hidden only when present.
    if (QAction* a = boton(RolBoton::Buscar)) a->setVisible(false);
    if (QAction* a = boton(RolBoton::Imprimir)) a->setVisible(false);
    resize(640, 420);
}

TfrmPlantillas::~TfrmPlantillas() = default;

QTabWidget* TfrmPlantillas::pcDatos() const { return ui->pcDatos; }
QLineEdit* TfrmPlantillas::edCodigo() const { return ui->edCodigo; }
QLineEdit* TfrmPlantillas::edDescripcion() const { return ui->edDescripcion; }
QPushButton* TfrmPlantillas::btnDisenar() const { return ui->btnDisenar; }
RejillaDatos* TfrmPlantillas::grLista() const { return ui->grLista; }

void TfrmPlantillas::bInsertClick()
{
    // Page 0 first so the new row is filled in through the form.
    ui->pcDatos->setCurrentIndex(0);
    ui->edCodigo->setFocus();
    TfrmHijoModal::bInsertClick();
    ui->edCodigo->setFocus();
}

void TfrmPlantillas::qryDatosNewRecord()
{
    // The new CODLISTADO is the procedure's CODIGO output; the other columns get fixed values, the
    // source of this window and the current user's code.
    const fb::ResultadoProcedimiento r = fb::ejecutarProcedimiento(dm->dbInformes, dm->transacion, QStringLiteral("LIST_NUEVOINFORME"));
    qryDatos->campo(QStringLiteral("CODLISTADO")).setEntero(r.valor(QStringLiteral("CODIGO")).toInt());
    qryDatos->campo(QStringLiteral("CODFUENTE")).setEntero(m_desc.fuente);
    qryDatos->campo(QStringLiteral("COMPARTIDO")).setTexto(QStringLiteral("S"));
    qryDatos->campo(QStringLiteral("PLANTILLA")).setTexto(QStringLiteral("N"));
    qryDatos->campo(QStringLiteral("CODTEMA")).setEntero(13);
    qryDatos->campo(QStringLiteral("CODUSUARIO")).setEntero(personal.CodUsuario);
    // Every new template starts as a copy of its source's starting document.
    qWord->abrir();
    const QVariant documento = qWord->valor(QStringLiteral("DOCUMENTO"));
    qWord->cerrar();
    qryDatos->campo(QStringLiteral("DOCUMENTO")).setValor(documento);
}

bool TfrmPlantillas::validarPlantilla()
{
    // Trimmed only for the emptiness test; the stored code is not changed.
    const QString codigo = qryDatos->valor(QStringLiteral("NOMBRECORTO")).toString().trimmed();
    if (codigo.isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe indicar el código"), mtInformacion, mbOk);
        ui->pcDatos->setCurrentIndex(0);
        ui->edCodigo->setFocus();
        return false;
    }
    if (qryDatos->valor(QStringLiteral("DESCRIP")).toString().trimmed().isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe indicar la descripción de la plantilla"), mtInformacion, mbOk);
        ui->pcDatos->setCurrentIndex(0);
        ui->edDescripcion->setFocus();
        return false;
    }
    // A new code, or a code changed, must not be another template's (of any source): callers
    // run templates by code alone.
    Campo nombre = qryDatos->campo(QStringLiteral("NOMBRECORTO"));
    // Only new rows or a changed code cost the query; editing the description alone skips it.
    const bool nuevo = qryDatos->estado() == Consulta::Estado::Insertando;
    if (nuevo || nombre.valor().toString() != nombre.valorOriginal().toString()) {
        qExiste->cerrar();
        qExiste->setParametro(QStringLiteral("NOMBRECORTO"), nombre.valor());
        qExiste->setParametro(QStringLiteral("CODLISTADO"), qryDatos->valor(QStringLiteral("CODLISTADO")));
        qExiste->abrir();
        // Field 0 is the COUNT(*); renaming to a code another template already has gives 1 and the
        // save stops here.
        const int cuantos = qExiste->campo(0).entero();
        qExiste->cerrar();
        if (cuantos >= 1) {
            MostrarMensaje(QStringLiteral("El código de plantilla ya existe"), mtInformacion, mbOk);
            ui->edCodigo->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmPlantillas::bPostClick()
{
    // On a failed check the row stays in edit so the user can correct it.
    if (!validarPlantilla()) return;
    try {
        TfrmHijoModal::bPostClick();
    } catch (const fb::ErrorBD& e) {
        // Database errors are shown instead of propagating out of the button.
        MostrarMensaje(QStringLiteral("No se ha podido grabar la plantilla: ") + e.mensaje(), mtInformacion, mbOk);
    }
}

void TfrmPlantillas::bDeleteClick()
{
    if (qryDatos->activa() && !qryDatos->vacia() && qryDatos->valor(QStringLiteral("CODLISTADO")).toInt() == m_desc.filaBase) {
        MostrarMensaje(QStringLiteral("Esta plantilla no se puede eliminar"), mtInformacion, mbOk);
        return;
    }
    TfrmHijoModal::bDeleteClick();
}

void TfrmPlantillas::btnDisenarClick()
{
    // The editor reads the row by its code from the database, so an inserted or edited row not yet
    // posted would not be found.
    if (qryDatos->estado() != Consulta::Estado::Navegando || qryDatos->vacia()) {
        MostrarMensaje(QStringLiteral("Antes de diseñar la plantilla debe grabar los cambios"), mtAtencion, mbOk);
        return;
    }
    // The box shows the posted code, since the query is only browsing at this point.
    editarInformePorNombre(ui->edCodigo->text());
    // The editor stored DOCUMENTO itself, so the list's copy is reread before anything else is
    // saved from it.
    RefrescarQuery(qryDatos);
}

TfrmPlantillaClientes::TfrmPlantillaClientes(QWidget* parent)
    : TfrmPlantillas({QStringLiteral("frmPlantillaClientes"), QStringLiteral("Diseño de plantillas de clientes"), fiClientesPropios, 1,
                      QStringLiteral("Listado de plantillas de clientes")},
                     parent)
{
}

TfrmPlantillaExpedientes::TfrmPlantillaExpedientes(QWidget* parent)
    : TfrmPlantillas({QStringLiteral("frmPlantillaExpedientes"), QStringLiteral("Diseño de plantillas de Expedientes"), fiExpedientes, 2,
                      QStringLiteral("Listado de plantillas de Expedientes")},
                     parent)
{
}

TfrmPlantillacontrarios::TfrmPlantillacontrarios(QWidget* parent)
    : TfrmPlantillas({QStringLiteral("frmPlantillacontrarios"), QStringLiteral("Diseño de plantillas de contrarios"), fiContrarios, 3,
                      QStringLiteral("Listado de plantillas de contrarios")},
                     parent)
{
}

namespace {

template <class T>
void mostrarLista()
{
    // The queries are opened before showing and closed after mostrar returns, before the window
    // goes out of scope.
    T w;
    w.qryDatos->abrir();
    w.mostrar();
    w.qryDatos->cerrar();
    w.qWord->cerrar();
}

} // namespace

void MostrarPlantillasClientes() { mostrarLista<TfrmPlantillaClientes>(); }
void MostrarPlantillasExpedientes() { mostrarLista<TfrmPlantillaExpedientes>(); }
void MostrarPlantillasContrarios() { mostrarLista<TfrmPlantillacontrarios>(); }
