// The template editor; see plantillaseditor.h.
#include "plantillaseditor.h"
#include "ui_plantillaseditor.h"

#include "documents/combinar.h"
#include "documents/plantillas.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"
#include "platform/docx.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dx = plataforma::docx;

namespace {

QString extensionDe(const QByteArray& documento)
{
    switch (dx::DetectarFormato(documento)) {
    case dx::Formato::Doc: return QStringLiteral("doc");
    case dx::Formato::Odt: return QStringLiteral("odt");
    case dx::Formato::Rtf: return QStringLiteral("rtf");
    default: return QStringLiteral("docx");
    }
}

} // namespace

// ---------------------------------------------------------------- the watcher

namespace {

// A new working file in the temporary folder. Not one of the program's temporary files: those
// go when the program ends, and a working file may have to outlive its window.
QString nuevoTrabajo(const QString& extension)
{
    // An empty folder name means there is nowhere to put the working file; callers take the empty
    // name returned as failure, as showEvent does when it shows its message.
    const QString dir = DirectorioTemporal();
    if (dir.isEmpty()) return {};
    // QTemporaryFile replaces the XXXXXX with a unique suffix, so two editors open at once never
    // share a working file; the extension stays after it so the desktop picks the word processor
    // by it.
    QTemporaryFile f(dir + QStringLiteral("docXXXXXX.") + extension);
    // The QTemporaryFile object is destroyed on return, and without this the file would go with
    // it, leaving the returned name pointing at nothing; open() is what creates the file on disk.
    f.setAutoRemove(false);
    if (!f.open()) return {};
    return f.fileName();
}

// Built on first use and kept for the whole run; the constructor adds each watcher and the
// destructor removes it, so activos() never hands out a destroyed one.
QList<VigilantePlantilla*>& vigilantes()
{
    static QList<VigilantePlantilla*> v;
    return v;
}

} // namespace

VigilantePlantilla::VigilantePlantilla(const QString& fichero, int codListado, const QByteArray& guardado, QObject* padre)
    : QObject(padre), m_fichero(fichero), m_codListado(codListado), m_guardado(guardado), m_reloj(new QTimer(this))
{
    // Registered before the timer starts, so activos() sees the watcher from its creation.
    vigilantes() << this;
    // The timer is a child of the watcher, so it stops and is freed with it; until then revisar
    // runs once a second.
    m_reloj->setInterval(1000);
    connect(m_reloj, &QTimer::timeout, this, &VigilantePlantilla::revisar);
    m_reloj->start();
}

VigilantePlantilla::~VigilantePlantilla() { vigilantes().removeAll(this); }

// Returns a copy, so a watcher ending while the caller walks the result does not change that list.
QList<VigilantePlantilla*> VigilantePlantilla::activos() { return vigilantes(); }

void VigilantePlantilla::revisar()
{
    // Read before asking whether it is in use: a version saved just before the word processor
    // closed is not lost.
    const bool enUso = plataforma::DocumentoEnUso(m_fichero);
    // A file that cannot be opened reads as empty and is not stored, so a locked or missing file
    // never replaces the template's document with nothing.
    QFile f(m_fichero);
    const QByteArray actual = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Half-written or in another format: looked at again later.
    if (!actual.isEmpty() && actual != m_guardado && dx::DetectarFormato(actual) == dx::Formato::Docx) {
        // Only DOCUMENTO of the one row is written. m_guardado moves only after confirmar, so when
        // the commit fails the bytes still differ and are stored again at the next tick.
        try {
            UnidadTrabajo uow;
            fb::ejecutar(dm->dbInformes, dm->transacion,
                         QStringLiteral("UPDATE LIST_INFORME SET DOCUMENTO = :DOCUMENTO WHERE CODLISTADO = :CODLISTADO"),
                         {{QStringLiteral("DOCUMENTO"), actual}, {QStringLiteral("CODLISTADO"), m_codListado}});
            uow.confirmar();
            m_guardado = actual;
        } catch (const fb::ErrorBD& e) {
            // Tried again at the next look; the file stays meanwhile.
            qWarning("No se ha podido guardar la plantilla %d: %s", m_codListado, qPrintable(e.mensaje()));
            // Returning here skips the in-use test, so the watcher and its file survive a failed
            // store even after the word processor has closed; the timer keeps running and the
            // store is retried.
            return;
        }
    }
    // Trace: the user saves and then closes the word processor between the in-use test and the
    // read. This tick stores the final version and returns because enUso was still true; the next
    // tick reads the same bytes, stores nothing, sees the file free and ends.
    if (enUso) return;
    // Stopped first so no further timeout reaches a watcher already queued for deletion;
    // deleteLater rather than delete because revisar is running inside the timer's signal.
    m_reloj->stop();
    QFile::remove(m_fichero);
    deleteLater();
}

// ---------------------------------------------------------------- the editor

const QList<CampoEspecial>& CamposEspeciales()
{
    // Built once on first call; the order fixes the names acEspecial0 to acEspecial5 the
    // constructor gives these entries, and the '&' in a title marks its menu accelerator.
    static const QList<CampoEspecial> campos = {
        {QStringLiteral("&Repetir"), QStringLiteral("#$Repetir#")},
        {QStringLiteral("&Fin repetir"), QStringLiteral("#$Fin Repetir#")},
        {QStringLiteral("Registro &actual"), QStringLiteral("#$NumReg#")},
        {QStringLiteral("&Total de registros"), QStringLiteral("#$TotalReg#")},
        {QStringLiteral("Fecha de Impresión ( modelo corto 12/12/1998 )"), QStringLiteral("#Fecha_Corta#")},
        {QStringLiteral("Fecha de Impresión ( modelo largo 12 de Diciembre de 1998)"), QStringLiteral("#Fecha_Larga#")},
    };
    return campos;
}

TFormEditarWord::TFormEditarWord(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormEditarWord>())
{
    setObjectName(QStringLiteral("FormEditarWord"));
    setWindowTitle(QStringLiteral("Editando plantilla de Word"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    // The working file is created as .docx at once; showEvent replaces it when the template's
    // document turns out to be in another format.
    nombreDocumentoTemporal = nuevoTrabajo(QStringLiteral("docx"));

    // Updates go to LIST_INFORME keyed by CODLISTADO, so grabar in guardar writes back just the
    // row abrirPlantilla opened.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setBase(Consulta::Base::Informes);
    qryDatos->setSql(QStringLiteral("select inf.* from list_informe inf where nombrecorto = :nombrecorto"));
    qryDatos->setTablaActualizacion(QStringLiteral("LIST_INFORME"), {QStringLiteral("CODLISTADO")});
    qryDatos->setCamposClave({QStringLiteral("CODLISTADO")});

    auto* disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    disposicion->setMenuBar(menu);
    QMenu* archivo = menu->addMenu(QStringLiteral("&Archivo"));
    // `paso` may be any callable; connecting with `this` as context disconnects it when the dialog
    // goes. The object name is what accion() later finds the action by.
    auto nueva = [this](QWidget* donde, const QString& nombre, const QString& texto, const QString& pista, auto paso) {
        auto* a = new QAction(texto, this);
        a->setObjectName(nombre);
        if (!pista.isEmpty()) a->setToolTip(pista);
        donde->addAction(a);
        connect(a, &QAction::triggered, this, paso);
        return a;
    };
    nueva(archivo, QStringLiteral("acApaisada"), QStringLiteral("Orientación Apaisada"), QString(), [this] { orientacion(true); });
    nueva(archivo, QStringLiteral("acVertical"), QStringLiteral("Orientación Vertical"), QString(), [this] { orientacion(false); });
    archivo->addSeparator();
    nueva(archivo, QStringLiteral("acCerrar"), QStringLiteral("&Cerrar"), QString(), [this] { close(); });

    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("barraEditor"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    disposicion->addWidget(barra);
    // Errors from the field picker are shown here instead of escaping the Qt slot.
    nueva(barra, QStringLiteral("acInsertarCampo"), QStringLiteral("Insertar campos de datos"), QString(), [this] {
        try {
            insertarCampo();
        } catch (const std::exception& e) {
            MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk);
        }
    });
    m_especiales = new QMenu(this);
    m_especiales->setObjectName(QStringLiteral("mnuEspeciales"));
    for (int i = 0; i < CamposEspeciales().size(); ++i) {
        const CampoEspecial c = CamposEspeciales().at(i);
        // The lambda captures its own copy of the entry, so each action copies its own placeholder
        // text.
        nueva(m_especiales, QStringLiteral("acEspecial%1").arg(i), c.titulo, QString(), [this, c] { insertarTexto(c.texto); });
    }
    auto* especiales = new QToolButton(barra);
    especiales->setObjectName(QStringLiteral("btnEspeciales"));
    especiales->setText(QStringLiteral("Insertar campo especiales"));
    especiales->setMenu(m_especiales);
    // InstantPopup: a click opens the menu at once; the button has no action of its own.
    especiales->setPopupMode(QToolButton::InstantPopup);
    barra->addWidget(especiales);
    barra->addSeparator();
    nueva(barra, QStringLiteral("acAbrir"), QStringLiteral("Abrir documento"), QStringLiteral("Abrir el documento en el procesador de textos"),
          [this] { abrirDocumento(); });
    nueva(barra, QStringLiteral("acImportar"), QStringLiteral("Importar documento"), QStringLiteral("Sustituir el documento por un fichero .docx"),
          [this] {
              const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Importar documento"), QString(),
                                                             QStringLiteral("Documentos de Word (*.docx)"));
              // Cancelling the file dialog gives an empty name and nothing is imported.
              if (!f.isEmpty()) importarDocumento(f);
          });
    // Database errors show their own message and any other exception its what() text; in both
    // cases the window stays open.
    nueva(barra, QStringLiteral("acGuardar"), QStringLiteral("Guardar"), QStringLiteral("Guardar"), [this] {
        try {
            guardar();
        } catch (const fb::ErrorBD& e) {
            MostrarMensaje(e.mensaje(), mtError, mbOk);
        } catch (const std::exception& e) {
            MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk);
        }
    });
    nueva(barra, QStringLiteral("acCerrarBoton"), QStringLiteral("Cerrar"), QStringLiteral("Cerrar"), [this] { close(); });

    auto* contenido = new QWidget(this);
    // The designer form goes into a plain widget under the menu bar and toolbar, with stretch 1 so
    // it takes the remaining height.
    ui->setupUi(contenido);
    disposicion->addWidget(contenido, 1);
    ui->lblDocumento->setText(nombreDocumentoTemporal);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// liberar also runs when abrirPlantilla threw, removing the working file the constructor made.
TFormEditarWord::~TFormEditarWord() { liberar(); }

// Null when no child action has that object name.
QAction* TFormEditarWord::accion(const QString& nombre) const { return findChild<QAction*>(nombre); }
QLabel* TFormEditarWord::lblCampo() const { return ui->lblCampo; }

void TFormEditarWord::abrirPlantilla(const QString& nombreCorto)
{
    // Closed before the parameter is set, so the reopened query uses the new code; calling this
    // again switches to another template.
    qryDatos->cerrar();
    qryDatos->setParametro(QStringLiteral("nombrecorto"), nombreCorto);
    qryDatos->abrir();
    // The query is closed before throwing so showEvent, which checks activa(), does nothing for a
    // missing template.
    if (qryDatos->vacia()) {
        qryDatos->cerrar();
        throw ErrorInforme(QStringLiteral("No existe el informe ") + nombreCorto);
    }
    // The row is held in edit from the start, so guardar only has to set DOCUMENTO and call
    // grabar.
    qryDatos->editar();
    codFuente = qryDatos->valor(QStringLiteral("CODFUENTE")).toInt();
    m_codListado = qryDatos->valor(QStringLiteral("CODLISTADO")).toInt();
    ui->lblPlantilla->setText(QStringLiteral("%1 - %2").arg(qryDatos->valor(QStringLiteral("NOMBRECORTO")).toString(),
                                                            qryDatos->valor(QStringLiteral("DESCRIP")).toString()));
}

QByteArray TFormEditarWord::leerTrabajo() const
{
    QFile f(nombreDocumentoTemporal);
    // An unreadable file gives an empty array, which hayCambios and the format checks then treat
    // as ordinary content.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool TFormEditarWord::escribirTrabajo(const QByteArray& datos)
{
    QFile f(nombreDocumentoTemporal);
    // Truncate keeps a shorter document from leaving old trailing bytes; a short write counts as
    // failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size();
}

void TFormEditarWord::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs once, on the first show with a template opened; later shows do not rewrite the working
    // file.
    if (m_abierto || !qryDatos->activa()) return;
    m_abierto = true;
    // The template's document (a blank one when it has none yet) becomes the working file.
    QByteArray documento = qryDatos->campo(QStringLiteral("DOCUMENTO")).bytes();
    if (documento.isEmpty()) documento = dx::DocumentoVacio();
    // Taken before any conversion: a converted document then differs from m_guardado and counts as
    // a change, so closing asks whether to store the .docx version.
    m_guardado = documento;
    // An older format is edited as a .docx when the office suite can convert it ("Guardar"
    // then stores it converted); otherwise it opens as what it is.
    if (dx::DetectarFormato(documento) != dx::Formato::Docx && !dx::ProgramaConversor().isEmpty()) {
        const QByteArray convertido = dx::ConvertirADocx(documento);
        // An empty result means the conversion failed, and the original bytes are edited as they
        // are.
        if (!convertido.isEmpty()) documento = convertido;
    }
    const QString extension = extensionDe(documento);
    // Example: a .doc that could not be converted. The .docx file made by the constructor is
    // removed and a new "docXXXXXX.doc" one created, so the desktop opens it by its real
    // extension.
    if (extension != QLatin1String("docx")) {
        QFile::remove(nombreDocumentoTemporal);
        nombreDocumentoTemporal = nuevoTrabajo(extension);
        ui->lblDocumento->setText(nombreDocumentoTemporal);
    }
    if (nombreDocumentoTemporal.isEmpty() || !escribirTrabajo(documento)) {
        MostrarMensaje(QStringLiteral("No se ha podido escribir el documento de trabajo"), mtError, mbOk);
        return;
    }
    abrirDocumento();
}

void TFormEditarWord::abrirDocumento()
{
    QString motivo;
    // On failure `motivo` carries the reason, and the message gives the path so the user can open
    // the file by hand.
    if (!plataforma::AbrirConEscritorio(nombreDocumentoTemporal, &motivo))
        MostrarMensaje(QStringLiteral("No se ha podido iniciar el procesador de textos (%1). El documento está en %2")
                           .arg(motivo, nombreDocumentoTemporal),
                       mtError, mbOk);
}

void TFormEditarWord::insertarCampo()
{
    // An empty answer means nothing was chosen and the clipboard is left alone; a field returned
    // as NOMBRE is copied as "#NOMBRE#".
    const QString texto = seleccionarCampo(codFuente);
    if (!texto.isEmpty()) insertarTexto(QLatin1Char('#') + texto + QLatin1Char('#'));
}

void TFormEditarWord::insertarTexto(const QString& texto)
{
    // Nothing is written into the document itself: the clipboard is the only way a placeholder
    // reaches it.
    QGuiApplication::clipboard()->setText(texto);
    ui->lblCampo->setText(QStringLiteral("Copiado al portapapeles: %1 (péguelo en el documento con Ctrl+V)").arg(texto));
}

void TFormEditarWord::orientacion(bool apaisada)
{
    // Works on the file on disk, not on what the word processor has open, hence the advice shown
    // afterwards.
    QByteArray documento = leerTrabajo();
    // A failed change and a failed write give the same message, and the label is left untouched.
    if (!dx::CambiarOrientacion(documento, apaisada) || !escribirTrabajo(documento)) {
        MostrarMensaje(QStringLiteral("Sólo se puede cambiar la orientación de un documento de Word .docx"), mtAtencion, mbOk);
        return;
    }
    ui->lblCampo->setText(QStringLiteral("Orientación cambiada. Si tiene el documento abierto, ciérrelo sin guardar y pulse \"Abrir documento\"."));
}

bool TFormEditarWord::importarDocumento(const QString& fichero)
{
    QFile f(fichero);
    const QByteArray datos = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (dx::DetectarFormato(datos) != dx::Formato::Docx) {
        MostrarMensaje(QStringLiteral("El fichero %1 no es un documento de Word .docx").arg(fichero), mtAtencion, mbOk);
        return false;
    }
    // A fresh .docx working file is needed when the current one holds another format or its name
    // lacks .docx, as after showEvent opened a .rtf; the old name is passed to
    // LiberarFicheroTemporal.
    if (extensionDe(leerTrabajo()) != QLatin1String("docx") || !nombreDocumentoTemporal.endsWith(QLatin1String(".docx"))) {
        LiberarFicheroTemporal(nombreDocumentoTemporal);
        nombreDocumentoTemporal = nuevoTrabajo(QStringLiteral("docx"));
        ui->lblDocumento->setText(nombreDocumentoTemporal);
    }
    if (!escribirTrabajo(datos)) {
        MostrarMensaje(QStringLiteral("No se ha podido escribir el documento de trabajo"), mtError, mbOk);
        return false;
    }
    // The imported document replaces the working file's content but is not stored until "Guardar".
    abrirDocumento();
    return true;
}

bool TFormEditarWord::hayCambios() const
{
    // Before the first show no working file has been written, so there is nothing to compare.
    if (!m_abierto) return false;
    return leerTrabajo() != m_guardado;
}

bool TFormEditarWord::guardar()
{
    // What is on disk is stored; edits not yet saved in the word processor are not included.
    const QByteArray documento = leerTrabajo();
    if (dx::DetectarFormato(documento) != dx::Formato::Docx) {
        MostrarMensaje(QStringLiteral("El documento no está guardado como documento de Word .docx. Guárdelo con ese formato en el "
                                      "procesador de textos, o impórtelo con \"Importar documento\"."),
                       mtAtencion, mbOk);
        return false;
    }
    {
        // If grabar throws, uow is destroyed without confirmar and the exception reaches the
        // caller: the toolbar action or puedeCerrar.
        UnidadTrabajo uow;
        qryDatos->campo(QStringLiteral("DOCUMENTO")).setBytes(documento);
        qryDatos->grabar();
        uow.confirmar();
    }
    // The row goes back into edit so the next "Guardar" works the same way.
    qryDatos->editar();
    // hayCambios now compares against what was just stored, so closing stops asking.
    m_guardado = documento;
    return true;
}

bool TFormEditarWord::puedeCerrar()
{
    if (hayCambios()) {
        const int r = MostrarMensaje(QStringLiteral("¿Desea guardar los cambios en la plantilla?"), mtConfirmacion, mbSi | mbNo);
        // Answering No goes on to close without saving; a refused or failed save returns false and
        // keeps the window open.
        if (r == mrSi) {
            try {
                if (!guardar()) return false;
            } catch (const fb::ErrorBD& e) {
                MostrarMensaje(e.mensaje(), mtError, mbOk);
                return false;
            } catch (const std::exception& e) {
                MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk);
                return false;
            }
        }
    }
    // The word processor may still hold edits not yet saved in the file: the file stays for
    // them unless the user lets them go.
    if (m_abierto && !m_vigilante && m_codListado > 0 && !nombreDocumentoTemporal.isEmpty()
        && plataforma::DocumentoEnUso(nombreDocumentoTemporal)) {
        const int r = MostrarMensaje(QStringLiteral("El documento de la plantilla sigue abierto en el procesador de textos.\r\n"
                                                    "¿Desea que lo que guarde en él al terminar se guarde también en la plantilla?\r\n"
                                                    "Si responde No, se descartará lo que no esté guardado ya en la plantilla."),
                                     mtConfirmacion, mbSi | mbNo);
        if (r == mrSi) {
            // What the template holds now: the row as stored, or what was left unsaved on purpose.
            m_vigilante = new VigilantePlantilla(nombreDocumentoTemporal, m_codListado, leerTrabajo(), QCoreApplication::instance());
        }
    }
    return true;
}

void TFormEditarWord::closeEvent(QCloseEvent* e)
{
    // m_cerrando is set once a close has been agreed, so the next close does not ask a second
    // time.
    if (!m_cerrando && !puedeCerrar()) {
        e->ignore();
        return;
    }
    m_cerrando = true;
    // QDialog::closeEvent calls reject(), which reaches done with m_cerrando already true, so the
    // question is not asked twice.
    QDialog::closeEvent(e);
}

void TFormEditarWord::done(int resultado)
{
    // Esc and close() both come this way: the same question about unsaved changes.
    if (!m_cerrando && !puedeCerrar()) return;
    m_cerrando = true;
    QDialog::done(resultado);
    // Reset after hiding so a later close of the same window asks again.
    m_cerrando = false;
}

void TFormEditarWord::liberar()
{
    // What was not stored with "Guardar" is left behind.
    if (qryDatos && qryDatos->activa()) {
        // A pending edit is cancelled instead of written, so unsaved changes to the row are
        // dropped.
        if (qryDatos->editando()) qryDatos->cancelar();
        qryDatos->cerrar();
    }
    // A working file handed to its watcher stays until the word processor lets it go.
    if (!nombreDocumentoTemporal.isEmpty() && !m_vigilante) QFile::remove(nombreDocumentoTemporal);
    // Cleared so a second call (from the destructor after a close) leaves the file alone.
    nombreDocumentoTemporal.clear();
}

void editarPlantillaWord(const QString& nombreCorto)
{
    // When abrirPlantilla throws, exec is never reached and the exception goes to the caller; the
    // window is never shown.
    TFormEditarWord w;
    w.abrirPlantilla(nombreCorto);
    w.exec();
}
