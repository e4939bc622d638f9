// The office record window; see frmempresa.h.
#include "frmempresa.h"
#include "ui_frmempresa.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/settings/ajustes.h"
#include "core/settings/filaunica.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/selectores.h"
#include "core/ui/ventanas.h"
#include "core/util/utilidades.h"

#include <QDir>
#include <QFileDialog>

namespace {

// Shown and refused by qryDatosBeforeInsert when the office table already has a row.
const QString kUnicaFila = QStringLiteral("Los datos de la empresa ocupan un único registro: no se puede crear otro");
// Shown by bDeleteClick instead of deleting the office row.
const QString kNoSeElimina = QStringLiteral("Los datos de la empresa no se pueden eliminar");

} // namespace

// ---------------------------------------------------------------- the window

TfrmEmpresa::TfrmEmpresa(QWidget* parent) : TfrmHijoM(parent), ui(std::make_unique<Ui::TfrmEmpresa>())
{
    // MostrarEmpresa looks for an open window by this name, so it must stay "frmEmpresa" or a
    // second window would be opened instead of the existing one being brought forward.
    setObjectName(QStringLiteral("frmEmpresa"));
    setWindowTitle(QStringLiteral("Configuración de la Empresa"));
    ui->setupUi(panel());

    // SELECT * brings every column of the row, including the ones this window has no box for.
    qryDatos->setSql(QStringLiteral("SELECT * FROM EMPRESA"));
    // The generated update writes only the columns that changed, and only this window's boxes
    // change them: the mail server, the country, the currency and the direct-debit account, kept
    // by other windows in the same row, are never written from here.
    qryDatos->setTablaActualizacion(QStringLiteral("EMPRESA"));

    // One office, one row: no second row and no delete from here.
    quitarAltaYBaja(*this);

    // Each box below is tied to the column named beside it; boxes given the Mayusculas option hold
    // their text in capitals, while postal code, mail, web, membership number, logo, the two check
    // boxes and the folder keep what is typed.
    m_enlazador = new Enlazador(qryDatos, this);
    const Enlazador::Opciones may = Enlazador::Mayusculas;
    m_enlazador->enlazar(ui->edNombre, QStringLiteral("NOMBRE"), may);
    m_enlazador->enlazar(ui->edDireccion, QStringLiteral("DIRECCION"), may);
    m_enlazador->enlazar(ui->edMunicipio, QStringLiteral("MUNICIPIO"), may);
    m_enlazador->enlazar(ui->edProvincia, QStringLiteral("PROVINCIA"), may);
    m_enlazador->enlazar(ui->edCodPostal, QStringLiteral("CODPOSTAL"));
    m_enlazador->enlazar(ui->edCif, QStringLiteral("CIF"), may);
    m_enlazador->enlazar(ui->edTelefono, QStringLiteral("TELEFONO"), may);
    m_enlazador->enlazar(ui->edFax, QStringLiteral("FAX"), may);
    m_enlazador->enlazar(ui->edMail, QStringLiteral("MAIL"));
    m_enlazador->enlazar(ui->edWww, QStringLiteral("WWW"));
    m_enlazador->enlazar(ui->edNumeroColegiado, QStringLiteral("NUMEROCOLEGIADO"));
    m_enlazador->enlazar(ui->imgLogo, QStringLiteral("LOGO"));
    m_enlazador->enlazar(ui->chkMismaNumeracion, QStringLiteral("SERIE_MISMANUMERACION"));
    m_enlazador->enlazar(ui->chkActivarLogs, QStringLiteral("ACTIVAR_LOGS"));
    m_enlazador->enlazar(ui->edCarpetaDocumentos, QStringLiteral("CARPETA_DOCUMENTOS"));
    // The placeholder is what CarpetaDocumentosDeAjuste gives for an empty text, so an empty box
    // shows the folder that applies when the column holds nothing.
    ui->edCarpetaDocumentos->setPlaceholderText(CarpetaDocumentosDeAjuste(QString()));

    // Set here and again in FormShow, because the picker may be registered only after the window
    // is built.
    ui->bMunicipio->setEnabled(haySeleccionarMunicipio());
    connect(ui->bMunicipio, &QAbstractButton::clicked, this, [this] { bMunicipioClick(); });
    connect(ui->bSeleccionaImagen, &QAbstractButton::clicked, this, [this] { bSeleccionaImagenClick(); });
    connect(ui->bEliminaImagen, &QAbstractButton::clicked, this, [this] { bEliminaImagenClick(); });
    connect(ui->bCarpetaDocumentos, &QAbstractButton::clicked, this, [this] { bCarpetaDocumentosClick(); });

    resize(760, 460);
}

TfrmEmpresa::~TfrmEmpresa() = default;

void TfrmEmpresa::FormShow()
{
    TfrmHijoM::FormShow();
    // The picker lives with the directories and is registered at start-up.
    ui->bMunicipio->setEnabled(haySeleccionarMunicipio());
}

// The base sets the toolbar for the edit state first; quitarAltaYBaja is applied after every such
// call so add and delete never come back.
void TfrmEmpresa::botonesEdicion(bool edicion)
{
    TfrmHijoM::botonesEdicion(edicion);
    quitarAltaYBaja(*this);
}

void TfrmEmpresa::bPostClick()
{
    const struct {
        QLineEdit* caja;
        const char* mensaje;
    } obligatorios[] = {
        {ui->edNombre, "Debe indicar el nombre de la clinica"},
        {ui->edDireccion, "Debe indicar la dirección de la clinica"},
        {ui->edMunicipio, "Debe indicar el municipio"},
        {ui->edProvincia, "Debe indicar la provincia"},
        {ui->edCodPostal, "Debe indicar el código postal"},
    };
    // Boxes are checked in array order and only the first empty one is reported; a box holding
    // only spaces counts as empty, because its text goes through Recortar first.
    for (const auto& o : obligatorios)
        if (Recortar(o.caja->text()).isEmpty()) {
            MostrarMensaje(QString::fromUtf8(o.mensaje), mtError, mbOk);
            o.caja->setFocus();
            return;
        }
    // Reached only when all five boxes hold text.
    TfrmHijoM::bPostClick();
}

void TfrmEmpresa::bCancelClick()
{
    // The row is read again only when it has left edit, so a cancel that keeps the row in edit
    // does not lose the user's changes.
    TfrmHijoM::bCancelClick();
    // Read again what other windows (the direct-debit account) may have written meanwhile.
    if (!qryDatos->editando()) qryDatos->reabrir();
}

void TfrmEmpresa::bDeleteClick()
{
    MostrarMensaje(kNoSeElimina, mtInformacion, mbOk);
}

void TfrmEmpresa::qryDatosBeforeInsert()
{
    // Throwing Abortar stops the insert; an inactive or empty query falls through to the base, so
    // the very first office row can still be made.
    if (qryDatos->activa() && !qryDatos->vacia()) {
        MostrarMensaje(kUnicaFila, mtInformacion, mbOk);
        throw Abortar();
    }
    TfrmHijoM::qryDatosBeforeInsert();
}

void TfrmEmpresa::qryDatosNewRecord()
{
    // The key and default values of the new row come from nuevaFilaEmpresa.
    nuevaFilaEmpresa(*qryDatos);
}

void TfrmEmpresa::bMunicipioClick()
{
    // Guards against a click when no picker is registered, since the button may have been enabled
    // before.
    if (!haySeleccionarMunicipio()) return;
    // The row's current province, municipality and the region's country are the picker's starting
    // values; the picker writes its choice back into these same variables.
    QString provincia = Recortar(qryDatos->valor(QStringLiteral("PROVINCIA")).toString());
    QString municipio = Recortar(qryDatos->valor(QStringLiteral("MUNICIPIO")).toString());
    QString pais = region.Pais;
    // Nothing changes when the picker is cancelled or leaves no province.
    if (!SeleccionarMunicipioRegistrado(provincia, municipio, pais, this) || Recortar(provincia).isEmpty()) return;
    // A failure inside the lambda is shown to the user rather than escaping the click handler.
    ejecutarConAviso([&] {
        if (!qryDatos->editando()) qryDatos->editar();
        // The window keeps these columns in capitals, whatever the picker's table holds.
        qryDatos->campo(QStringLiteral("PROVINCIA")).setTexto(Recortar(provincia).toUpper());
        qryDatos->campo(QStringLiteral("MUNICIPIO")).setTexto(Recortar(municipio).toUpper());
    });
}

void TfrmEmpresa::bCarpetaDocumentosClick()
{
    // The dialog opens at the folder that the box's text resolves to, or at the default folder
    // when the box is empty.
    const QString actual = CarpetaDocumentosDeAjuste(ui->edCarpetaDocumentos->text());
    const QString elegida = QFileDialog::getExistingDirectory(this, QStringLiteral("Carpeta de los documentos"), actual);
    // A cancelled dialog returns an empty string and the row stays as it was.
    if (elegida.isEmpty()) return;
    ejecutarConAviso([&] {
        if (!qryDatos->editando()) qryDatos->editar();
        // Native separators keep the stored path in the platform's own form, for example
        // backslashes on Windows.
        qryDatos->campo(QStringLiteral("CARPETA_DOCUMENTOS")).setTexto(QDir::toNativeSeparators(elegida));
    });
}

void TfrmEmpresa::bSeleccionaImagenClick()
{
    QFileDialog dialogo(this, QStringLiteral("Selecciona Imagen"));
    dialogo.setObjectName(QStringLiteral("dlgSeleccionaImagen"));
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    // Pictures copied from other systems are often "*.BMP"; file names keep their letter case here
    // and some desktop dialogs match the patterns with it.
    dialogo.setNameFilter(QStringLiteral("Fichero BMP (*.bmp *.BMP)"));
    // Cancelling, or accepting with no file, leaves the row untouched.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString ruta = dialogo.selectedFiles().constFirst();
    ejecutarConAviso([&] {
        if (!qryDatos->editando()) qryDatos->editar();
        // When the file cannot be loaded the row stays in edit and the logo keeps its previous
        // picture.
        if (!ui->imgLogo->cargarFichero(ruta))
            MostrarMensaje(QStringLiteral("No se ha podido cargar la imagen ") + QDir::toNativeSeparators(ruta), mtError, mbOk);
    });
}

void TfrmEmpresa::bEliminaImagenClick()
{
    // The path of the default picture, which is empty when it cannot be located.
    const QString ruta = RutaEscudoBlanco();
    ejecutarConAviso([&] {
        if (!qryDatos->editando()) qryDatos->editar();
        // This return leaves only the lambda: with the default picture loaded there is nothing
        // more to do.
        if (!ruta.isEmpty() && ui->imgLogo->cargarFichero(ruta)) return;
        // Reached when the default picture is missing or fails to load, so the logo column is left
        // empty instead.
        qryDatos->campo(QStringLiteral("LOGO")).setNulo();
        MostrarMensaje(QStringLiteral("No se encuentra la imagen por defecto escudoBlanco.bmp: el logotipo queda vacío"),
                       mtAtencion, mbOk);
    });
}

// ---------------------------------------------------------------- the show procedure

TfrmEmpresa* MostrarEmpresa()
{
    // Only one office window exists at a time; a second call brings the open one forward.
    if (auto* abierta = VentanaAbierta<TfrmEmpresa>(QStringLiteral("frmEmpresa"))) {
        MostrarHija(abierta);
        return abierta;
    }
    auto* w = new TfrmEmpresa;
    // When the query cannot be opened the new window is destroyed and the caller gets nullptr.
    if (!ejecutarConAviso([&] { w->qryDatos->abrir(); })) {
        delete w;
        return nullptr;
    }
    w->mostrar();
    return w;
}
