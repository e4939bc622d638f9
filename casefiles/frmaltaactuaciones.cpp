// The editor of one predefined action; see frmaltaactuaciones.h and actuacionespredefinidas.h.
#include "frmaltaactuaciones.h"
#include "ui_frmaltaactuaciones.h"

#include "actuacionespredefinidas.h"
#include "reglasactuaciones.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/ui/documentos.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace {

// Selects at most the one row with the given CODIGO. abrir also runs it for a code of 0 or less,
// before inserting a new row.
const QString kUna = QStringLiteral("SELECT * FROM ACTUACIONES WHERE CODIGO =:CODIGO");
// Templates of the own clients' and the case files' sources, without the three starting
// documents.
const QString kPlantillas = QStringLiteral("select nombrecorto,descrip from LIST_INFORME "
                                           "where codfuente in (56, 57) and codlistado not in (1, 2, 3) order by descrip");

// These are the fixed choices of cbTipo. Text typed into its line edit is also written to
// TIPO_ACTUACION, so the field can hold other values.
const QStringList& tiposActuacion()
{
    static const QStringList t = {QStringLiteral("Orden de Trabajo"), QStringLiteral("Orden de Fidelización"),
                                  QStringLiteral("Llamada Entrante"), QStringLiteral("Llamada Saliente"),
                                  QStringLiteral("Correo Entrante"),  QStringLiteral("Correo Saliente"),
                                  QStringLiteral("Correo"),           QStringLiteral("Fax")};
    return t;
}

} // namespace

TfrmAltaActuaciones::TfrmAltaActuaciones(QWidget* parent) : TfrmHijoModal(parent), ui(std::make_unique<Ui::TfrmAltaActuaciones>())
{
    setObjectName(QStringLiteral("frmAltaActuaciones"));
    setWindowTitle(QStringLiteral("Actuaciones Predefinidas"));
    ui->setupUi(panel());
    // The editor works on a single row, so new, delete, browse, search, print and exit are hidden.
    // botonesEdicion also disables them each time the edit state changes.
    for (RolBoton rol : {RolBoton::Nuevo, RolBoton::Borrar, RolBoton::Anterior, RolBoton::Siguiente, RolBoton::Buscar,
                         RolBoton::Imprimir, RolBoton::Salir})
        if (QAction* a = boton(rol)) a->setVisible(false);

    // Saves go to ACTUACIONES, and spCodigo uses the CODACTUACION procedure.
    qryDatos->setTablaActualizacion(QStringLiteral("ACTUACIONES"));
    spCodigo->setProcedimiento(QStringLiteral("CODACTUACION"));

    // Both template queries read the same template list from the reports base. The address being
    // looped over decides which object name each query gets.
    for (auto** q : {&qryWordCrear, &qryWordFinalizar}) {
        *q = new Consulta(this, q == &qryWordCrear ? QStringLiteral("qryWordCrear") : QStringLiteral("qryWordFinalizar"));
        (*q)->setBase(Consulta::Base::Informes);
        (*q)->setSql(kPlantillas);
    }
    // Each combo is filled from its own query, with NOMBRECORTO as its key column and DESCRIP as
    // its shown column.
    ui->cbWordCrear->setLista(qryWordCrear, QStringLiteral("NOMBRECORTO"), {QStringLiteral("DESCRIP")});
    ui->cbWordFinalizar->setLista(qryWordFinalizar, QStringLiteral("NOMBRECORTO"), {QStringLiteral("DESCRIP")});
    ui->cbTipo->addItems(tiposActuacion());

    m_enlazador = new Enlazador(qryDatos, this);
    m_enlazador->enlazar(ui->edDescripcion, QStringLiteral("DESCRIPCION"));
    m_enlazador->enlazar(ui->edGrupo, QStringLiteral("GRUPO"));
    m_enlazador->enlazar(ui->edOrden, QStringLiteral("ORDEN"));
    m_enlazador->enlazar(ui->edReferencia, QStringLiteral("REFERENCIA"));
    m_enlazador->enlazar(ui->cbTipo, QStringLiteral("TIPO_ACTUACION"));
    // The type is free text: what is typed counts as much as what is picked.
    connect(ui->cbTipo->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { m_enlazador->escribir(ui->cbTipo, QStringLiteral("TIPO_ACTUACION"), t); });
    m_enlazador->enlazar(ui->chkPrioridad, QStringLiteral("PRIORIDAD"));
    m_enlazador->enlazar(ui->cbWordCrear, QStringLiteral("WORD_CREAR"));
    m_enlazador->enlazar(ui->cbWordFinalizar, QStringLiteral("WORD_FINALIZAR"));
    m_enlazador->enlazar(ui->edMailCrear, QStringLiteral("MAIL_CREAR"));
    m_enlazador->enlazar(ui->edMailFinalizar, QStringLiteral("MAIL_FINALIZAR"));
    m_enlazador->enlazar(ui->edDiasSiguiente, QStringLiteral("DIAS_SIGUIENTE_ACT"));
    m_enlazador->enlazar(ui->edDiasAviso, QStringLiteral("DIAS_FECHA_AVISO"));
    m_enlazador->enlazar(ui->edImporteFijo, QStringLiteral("IMPORTE_FIJO"));
    m_enlazador->enlazar(ui->edImporteHoras, QStringLiteral("IMPORTE_HORAS"));
    m_enlazador->enlazar(ui->edImporteUnidades, QStringLiteral("IMPORTE_UNIDADES"));
    m_enlazador->enlazar(ui->edUnidades, QStringLiteral("UNIDADES"));

    // textEdited fires only when the user types, not when the enlazador fills a box. Loading a row
    // therefore clears no prices; only typing does, through precioTecleado.
    auto tecleo = [this](QLineEdit* e, PrecioTecleado t) {
        connect(e, &QLineEdit::textEdited, this, [this, t] { ejecutarConAviso([&] { precioTecleado(int(t)); }); });
    };
    tecleo(ui->edImporteFijo, PrecioTecleado::Fijo);
    tecleo(ui->edImporteHoras, PrecioTecleado::Horas);
    tecleo(ui->edImporteUnidades, PrecioTecleado::Unidades);
    // Typing units counts as the Unidades kind, the same as typing the units amount.
    tecleo(ui->edUnidades, PrecioTecleado::Unidades);
    connect(ui->btnMailCrear, &QToolButton::clicked, this,
            [this] { ejecutarConAviso([this] { elegirFichero(QStringLiteral("MAIL_CREAR")); }); });
    connect(ui->btnMailFinalizar, &QToolButton::clicked, this,
            [this] { ejecutarConAviso([this] { elegirFichero(QStringLiteral("MAIL_FINALIZAR")); }); });
    resize(780, 520);
}

// The destructor is defined here, where Ui::TfrmAltaActuaciones is complete, as std::unique_ptr
// needs to delete it.
TfrmAltaActuaciones::~TfrmAltaActuaciones() = default;

QLineEdit* TfrmAltaActuaciones::edDescripcion() const { return ui->edDescripcion; }
QLineEdit* TfrmAltaActuaciones::edGrupo() const { return ui->edGrupo; }
QLineEdit* TfrmAltaActuaciones::edOrden() const { return ui->edOrden; }
QLineEdit* TfrmAltaActuaciones::edReferencia() const { return ui->edReferencia; }
QComboBox* TfrmAltaActuaciones::cbTipo() const { return ui->cbTipo; }
QCheckBox* TfrmAltaActuaciones::chkPrioridad() const { return ui->chkPrioridad; }
ComboBusqueda* TfrmAltaActuaciones::cbWordCrear() const { return ui->cbWordCrear; }
ComboBusqueda* TfrmAltaActuaciones::cbWordFinalizar() const { return ui->cbWordFinalizar; }
QLineEdit* TfrmAltaActuaciones::edMailCrear() const { return ui->edMailCrear; }
QLineEdit* TfrmAltaActuaciones::edMailFinalizar() const { return ui->edMailFinalizar; }
QToolButton* TfrmAltaActuaciones::btnMailCrear() const { return ui->btnMailCrear; }
QToolButton* TfrmAltaActuaciones::btnMailFinalizar() const { return ui->btnMailFinalizar; }
EditorImporte* TfrmAltaActuaciones::edImporteFijo() const { return ui->edImporteFijo; }
EditorImporte* TfrmAltaActuaciones::edImporteHoras() const { return ui->edImporteHoras; }
EditorImporte* TfrmAltaActuaciones::edImporteUnidades() const { return ui->edImporteUnidades; }
QLineEdit* TfrmAltaActuaciones::edUnidades() const { return ui->edUnidades; }

bool TfrmAltaActuaciones::abrir(int codigo)
{
    // The template lists are opened before the row so the combos can show the descriptions of the
    // stored short names.
    qryWordCrear->abrir();
    qryWordFinalizar->abrir();
    qryDatos->setSql(kUna);
    qryDatos->setParametro(QStringLiteral("CODIGO"), codigo);
    qryDatos->abrir();
    // For a code of 0 or less, the query opens with that parameter and then a new row is inserted;
    // qryDatosNewRecord fills its defaults.
    if (codigo <= 0) {
        qryDatos->insertar();
        return true;
    }
    // A code with no row returns false, and ModificarActuacionPredefinida then shows nothing.
    if (qryDatos->vacia()) return false;
    qryDatos->editar();
    return true;
}

void TfrmAltaActuaciones::FormShow()
{
    TfrmHijoModal::FormShow();
    // The window is centred on the available area of its own screen, or of the primary screen when
    // it has none.
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
    ui->edOrden->setFocus();
}

void TfrmAltaActuaciones::botonesEdicion(bool edicion)
{
    TfrmHijoModal::botonesEdicion(edicion);
    // This runs after the base class, so the base cannot leave these actions enabled.
    for (RolBoton rol : {RolBoton::Nuevo, RolBoton::Borrar, RolBoton::Anterior, RolBoton::Siguiente, RolBoton::Buscar,
                         RolBoton::Imprimir, RolBoton::Salir})
        if (QAction* a = boton(rol)) a->setEnabled(false);
}

void TfrmAltaActuaciones::qryDatosNewRecord()
{
    TfrmHijoModal::qryDatosNewRecord();
    // A new row starts with ORDEN 0, PRIORIDAD "N" and the group that NuevaActuacionPredefinida
    // put in cGrupo before abrir.
    qryDatos->campo(QStringLiteral("ORDEN")).setEntero(0);
    qryDatos->campo(QStringLiteral("PRIORIDAD")).setTexto(QStringLiteral("N"));
    qryDatos->campo(QStringLiteral("GRUPO")).setTexto(cGrupo);
}

void TfrmAltaActuaciones::precioTecleado(int tipo)
{
    // Does nothing while the query is closed. Otherwise the row goes into edit, and each field
    // that PreciosQueSeBorran lists for the typed kind is set to an empty Currency().
    if (!qryDatos->activa()) return;
    if (!qryDatos->editando()) qryDatos->editar();
    for (const QString& campo : PreciosQueSeBorran(PrecioTecleado(tipo))) qryDatos->campo(campo).setMoneda(Currency());
}

void TfrmAltaActuaciones::elegirFichero(const QString& campo)
{
    // The dialog opens in the shared mail-templates folder and shows *.wrl files. Cancelling
    // returns an empty string, and nothing changes.
    const QString elegido = QFileDialog::getOpenFileName(this, QString(), CarpetaPlantillasCorreo(),
                                                         QStringLiteral("Plantillas de correos (*.wrl)"));
    if (!elegido.isEmpty()) elegirPlantillaCorreo(campo, elegido);
}

bool TfrmAltaActuaciones::elegirPlantillaCorreo(const QString& campo, const QString& fichero)
{
    QString enCarpeta = fichero;
    // When RutaGuardadaPlantillaCorreo gives back the path unchanged, the file is first copied
    // into the shared folder and its path becomes folder/name. A failed copy returns false and
    // leaves the field untouched.
    if (RutaGuardadaPlantillaCorreo(fichero) == fichero.trimmed()) {
        // Kept in the shared folder, the template is found from every workstation.
        if (AsociarDocumento(fichero, CarpetaPlantillasCorreo()) == ResultadoCopia::Fallido) return false;
        enCarpeta = CarpetaPlantillasCorreo() + QLatin1Char('/') + QFileInfo(fichero).fileName();
    }
    if (!qryDatos->editando()) qryDatos->editar();
    // The field stores the path in the form RutaGuardadaPlantillaCorreo returns, not the chosen
    // path itself.
    qryDatos->campo(campo).setTexto(RutaGuardadaPlantillaCorreo(enCarpeta));
    return true;
}

void TfrmAltaActuaciones::bPostClick()
{
    // An empty or blank description stops the save before the base class asks anything.
    if (Recortar(ui->edDescripcion->text()).isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe indicar la descripción de la actuación"), mtInformacion, mbOk);
        ui->edDescripcion->setFocus();
        return;
    }
    // The code is read before the base class posts the row.
    const int codigo = qryDatos->valor(QStringLiteral("CODIGO")).toInt();
    TfrmHijoModal::bPostClick();
    // The base post can leave the row in edit or with pending changes (after "No" or a failure).
    // The editor then stays open.
    if (qryDatos->editando() || qryDatos->hayCambiosPendientes()) return; // "No": the editor stays
    // This is the value codigoGrabado later reports. accept ends the modal loop that mostrar
    // started.
    m_grabada = codigo;
    accept();
}

void TfrmAltaActuaciones::bCancelClick()
{
    TfrmHijoModal::bCancelClick();
    // If the base cancel left the row in edit, the user kept the changes. Otherwise pending
    // updates are dropped and the window closes with reject.
    if (qryDatos->editando()) return; // the user kept his changes
    qryDatos->cancelarActualizaciones();
    reject();
}

// ---------------------------------------------------------------- procedures

int NuevaActuacionPredefinida(const QString& grupo)
{
    // The editor lives on the stack for one modal run. If abrir fails, 0 is returned without
    // showing the window.
    TfrmAltaActuaciones w;
    w.cGrupo = grupo;
    if (!ejecutarConAviso([&] { w.abrir(0); })) return 0;
    // mostrar runs the window modally; codigoGrabado is read only after it closes.
    w.mostrar();
    return w.codigoGrabado();
}

bool ModificarActuacionPredefinida(int codigo)
{
    TfrmAltaActuaciones w;
    bool hay = false;
    // Returns false when abrir throws (the error is shown) or when no row has this code.
    if (!ejecutarConAviso([&] { hay = w.abrir(codigo); }) || !hay) return false;
    w.mostrar();
    // Returns true only when codigoGrabado is not 0 after the window closes.
    return w.codigoGrabado() != 0;
}
