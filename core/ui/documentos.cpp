// The documents folder of a record; see documentos.h.
#include "core/ui/documentos.h"

#include "core/util/carpetas.h"
#include "core/servicios/serviciosexpediente.h"

#include "core/bases/ventanaregistro.h"
#include "core/ui/mensajes.h"
#include "platform/escritorio.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The same limit truncates safe names and caps the name dialog's text box, so a typed name is
// never cut after it is accepted.
constexpr int kLargoNombre = 120;

// The folder is there (made one level at a time when missing); false after telling why not.
bool asegurarCarpeta(const QString& carpeta)
{
    if (carpeta.isEmpty()) return false;
    // An existing folder returns at once without calling the creation routine.
    if (QFileInfo(carpeta).isDir()) return true;
    try {
        // Any std::exception from the creation is shown to the user and becomes false, so callers
        // only test the result.
        CrearCarpetaDocumentos(carpeta);
        return true;
    } catch (const std::exception& e) {
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk);
        return false;
    }
}

// Copies into `destino`, which may exist: the old document is replaced only once the new one is
// completely written beside it, so a failed copy leaves it as it was.
bool copiarSobre(const QString& origen, const QString& destino)
{
    const QFileInfo d(destino);
    // The temporary file sits in the same folder as the target, hidden by its leading dot.
    // Example: "/x/acta.pdf" is first written as "/x/.acta.pdf.copiando".
    const QString provisional = d.path() + QStringLiteral("/.") + d.fileName() + QStringLiteral(".copiando");
    // QFile::copy does not overwrite, so a leftover from an earlier failed copy is removed first.
    QFile::remove(provisional);
    if (!QFile::copy(origen, provisional)) return false;
    // QFile::rename does not replace an existing file, so the old document is removed first. If
    // that fails, only the temporary copy is discarded.
    if (d.exists() && !QFile::remove(destino)) {
        QFile::remove(provisional);
        return false;
    }
    if (!QFile::rename(provisional, destino)) {
        QFile::remove(provisional);
        return false;
    }
    return true;
}

bool mismoFichero(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a file that does not exist, so a missing destination never
    // counts as the same file.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString NombreDocumentoSeguro(const QString& nombre)
{
    QString n = nombre;
    for (QChar& c : n) {
        // These are the characters Windows forbids in file names, plus control characters, so a
        // name works on both platforms.
        const bool prohibido = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*')
                               || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<')
                               || c == QLatin1Char('>') || c == QLatin1Char('|') || c.unicode() < 32 || c.unicode() == 127;
        if (prohibido) c = QLatin1Char('_');
    }
    // No leading dots (hidden files, "..") and no blanks at either end.
    n = n.trimmed();
    while (n.startsWith(QLatin1Char('.')) || n.startsWith(QLatin1Char(' '))) n.remove(0, 1);
    // Truncation comes before the trailing cleanup because the cut can leave a blank or a dot at
    // the end. Example: "..informe. " becomes "informe".
    if (n.size() > kLargoNombre) n.truncate(kLargoNombre);
    while (n.endsWith(QLatin1Char(' ')) || n.endsWith(QLatin1Char('.'))) n.chop(1);
    return n;
}

QString RutaDocumento(const QString& carpeta, const QString& nombre, const QString& extension)
{
    const QString seguro = NombreDocumentoSeguro(nombre);
    // A name made only of forbidden or stripped characters gives no path, and the caller treats
    // that as a refusal.
    if (seguro.isEmpty() || carpeta.isEmpty()) return {};
    QString ext = extension;
    // "rtf" and ".rtf" both give ".rtf". An empty extension adds nothing.
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.'))) ext.prepend(QLatin1Char('.'));
    const QString ruta = QDir::cleanPath(carpeta) + QLatin1Char('/') + seguro + ext;
    // The safe name has no separator, so the file's folder is the record's folder itself.
    if (QFileInfo(ruta).path() != QDir::cleanPath(carpeta)) return {};
    return ruta;
}

ResultadoCopia AsociarDocumento(const QString& fichero, const QString& carpeta)
{
    // An empty or missing source is reported with the path as given.
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile()) {
        MostrarMensaje(QStringLiteral("No existe el documento %1").arg(fichero), mtError, mbOk);
        return ResultadoCopia::Fallido;
    }
    if (!asegurarCarpeta(carpeta)) return ResultadoCopia::Fallido;
    const QString nombre = QFileInfo(fichero).fileName();
    const QString destino = QDir::cleanPath(carpeta) + QLatin1Char('/') + nombre;
    // A file chosen from the record's own folder is not copied, yet still counts as Copiado.
    if (mismoFichero(fichero, destino)) return ResultadoCopia::Copiado;
    // Declining the replacement leaves the existing document untouched and returns Conservado, not
    // Fallido.
    if (QFileInfo::exists(destino)
        && MostrarMensaje(QStringLiteral("Ya existe el documento %1 en la carpeta.\r\n¿Desea reemplazarlo?").arg(nombre),
                          mtConfirmacion, mbSi | mbNo)
               != mrSi)
        return ResultadoCopia::Conservado;
    if (!copiarSobre(fichero, destino)) {
        MostrarMensaje(QStringLiteral("No se ha podido copiar el documento %1").arg(nombre), mtError, mbOk);
        return ResultadoCopia::Fallido;
    }
    return ResultadoCopia::Copiado;
}

QString GuardarEscaneado(const QString& fichero, const QString& carpeta)
{
    const QString origen = fichero.trimmed();
    // An empty name means the scan produced nothing, so the function returns without a message.
    if (origen.isEmpty()) return {};
    if (!QFileInfo(origen).isFile()) {
        MostrarMensaje(QStringLiteral("No existe el documento escaneado %1").arg(origen), mtError, mbOk);
        return {};
    }
    if (!asegurarCarpeta(carpeta)) return {};
    const QFileInfo info(origen);
    const QString base = QDir::cleanPath(carpeta) + QLatin1Char('/');
    QString destino = base + info.fileName();
    // A scan already saved in the folder is returned as it is.
    if (mismoFichero(origen, destino)) return destino;
    const QString sufijo = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Example: with "scan.pdf" taken, the next tries are "scan (2).pdf", then "scan (3).pdf".
    // completeBaseName keeps inner dots, so "a.b.pdf" gives "a.b (2).pdf".
    for (int n = 2; QFileInfo::exists(destino); ++n) destino = base + info.completeBaseName() + QStringLiteral(" (%1)").arg(n) + sufijo;
    // The loop left a free name, which matters because QFile::copy will not overwrite. On failure
    // the scan stays at its source path.
    if (!QFile::copy(origen, destino)) {
        MostrarMensaje(QStringLiteral("No se ha podido guardar el documento escaneado en la carpeta; sigue en %1").arg(origen),
                       mtError, mbOk);
        return {};
    }
    return destino;
}

QString CrearDocumentoWord(const QString& carpeta, const QString& nombre)
{
    // The name is checked before the folder is made, so an unusable name creates no folder.
    const QString ruta = RutaDocumento(carpeta, nombre, QStringLiteral("rtf"));
    if (ruta.isEmpty() || !asegurarCarpeta(carpeta)) return {};
    // An existing document is reopened, not overwritten. NewOnly also refuses a file that appeared
    // after the check.
    if (!QFileInfo::exists(ruta)) {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            MostrarMensaje(QStringLiteral("No se ha podido crear el documento %1").arg(ruta), mtError, mbOk);
            return {};
        }
        // These bytes form a minimal RTF document with one empty paragraph, so the word processor
        // opens a valid, blank file.
        f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\\par}");
    }
    // When the document cannot be opened the result is empty, even though the file was already
    // created.
    if (!plataforma::AbrirConEscritorio(ruta)) {
        MostrarMensaje(QStringLiteral("No se ha podido abrir el documento %1 con el procesador de textos").arg(QFileInfo(ruta).fileName()),
                       mtInformacion, mbOk);
        return {};
    }
    return ruta;
}

void PideNombreDocumento(QString& nombre, bool& acepta)
{
    acepta = false;
    // A service hook replaces the dialog when one is set. acepta was reset first, so a hook that
    // leaves it alone counts as cancelled.
    if (const auto& pide = serviciosExpediente().PideNombreFichero) {
        pide(nombre, acepta);
        return;
    }
    TfrmNombreDocumento f;
    f.edNombre()->setText(nombre);
    acepta = f.exec() == QDialog::Accepted;
    // The name is trimmed only after acceptance. A cancelled call leaves nombre as it came in.
    if (acepta) nombre = f.edNombre()->text().trimmed();
}

// ---------------------------------------------------------------- TfrmNombreDocumento

TfrmNombreDocumento::TfrmNombreDocumento(QWidget* parent)
    : QDialog(parent), m_nombre(new QLineEdit(this)), m_aceptar(new QPushButton(QStringLiteral("&Aceptar"), this)),
      m_cancelar(new QPushButton(QStringLiteral("&Cancelar"), this))
{
    setObjectName(QStringLiteral("frmNombreDocumento"));
    setWindowTitle(QStringLiteral("Nombre del documento"));
    m_nombre->setObjectName(QStringLiteral("edNombre"));
    // Matches the limit NombreDocumentoSeguro truncates to.
    m_nombre->setMaxLength(kLargoNombre);
    m_aceptar->setObjectName(QStringLiteral("btnAceptar"));
    m_cancelar->setObjectName(QStringLiteral("btnCancelar"));
    m_aceptar->setDefault(true);
    auto* etiqueta = new QLabel(QStringLiteral("Nombre del documento:"), this);
    etiqueta->setBuddy(m_nombre);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_aceptar);
    botones->addWidget(m_cancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(etiqueta);
    capa->addWidget(m_nombre);
    capa->addLayout(botones);
    // A blank name keeps the dialog open. Enter triggers this default button, so the same check
    // applies to it.
    connect(m_aceptar, &QPushButton::clicked, this, [this] {
        if (!m_nombre->text().trimmed().isEmpty()) accept();
    });
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, sizeHint().height());
}

// ---------------------------------------------------------------- PanelDocumentos

PanelDocumentos::PanelDocumentos(QWidget* padre)
    : QWidget(padre), m_etiqueta(new QLabel(this)), m_asociar(new QPushButton(QStringLiteral("Asociar"), this)),
      m_refrescar(new QPushButton(QStringLiteral("Refrescar"), this)),
      m_word(new QPushButton(QStringLiteral("Crear documento Word"), this)),
      m_escanear(new QPushButton(QStringLiteral("Escanear"), this)), m_vista(new QTreeView(this))
{
    m_etiqueta->setObjectName(QStringLiteral("lblDocumentos"));
    m_asociar->setObjectName(QStringLiteral("btnAsociar"));
    m_refrescar->setObjectName(QStringLiteral("btnRefrescar"));
    m_word->setObjectName(QStringLiteral("btnWord"));
    m_escanear->setObjectName(QStringLiteral("btnEscanear"));
    m_vista->setObjectName(QStringLiteral("lvDocumentos"));
    m_vista->setRootIsDecorated(true);
    m_vista->setSortingEnabled(true);
    m_vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vista->setExpandsOnDoubleClick(true);
    m_vista->setToolTip(QStringLiteral("Doble click para abrir el documento"));

    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {m_asociar, m_refrescar, m_word, m_escanear}) botones->addWidget(b);
    botones->addStretch(1);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(m_etiqueta);
    capa->addLayout(botones);
    capa->addWidget(m_vista, 1);

    // paso turns a member-function pointer into a click slot that runs the member through
    // ejecutarConAviso.
    auto paso = [this](auto metodo) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(m_asociar, &QPushButton::clicked, this, paso(&PanelDocumentos::asociar));
    connect(m_refrescar, &QPushButton::clicked, this, paso(&PanelDocumentos::refrescar));
    // crearDocumento is overloaded, so its pointer could not be deduced by paso, and the handler
    // is written out.
    connect(m_word, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { crearDocumento(); }); });
    connect(m_escanear, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { escanear(); }); });
    connect(m_vista, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) { abrir(i); });
    // With no folder yet, the view is hidden and every command is disabled.
    mostrar();
}

void PanelDocumentos::setTextos(const QString& etiqueta, const QString& pistaAsociar)
{
    m_etiqueta->setText(etiqueta);
    m_asociar->setToolTip(pistaAsociar);
}

void PanelDocumentos::setCarpeta(const QString& carpeta)
{
    const QString limpia = carpeta.isEmpty() ? QString() : QDir::cleanPath(carpeta);
    // The same folder with a model already built keeps the model. Only the commands and the view's
    // visibility are refreshed.
    if (limpia == m_carpeta && m_modelo) {
        actualizarComandos();
        m_vista->setVisible(!m_carpeta.isEmpty() && QFileInfo(m_carpeta).isDir());
        return;
    }
    m_carpeta = limpia;
    mostrar();
}

void PanelDocumentos::setHabilitado(bool habilitado)
{
    m_habilitado = habilitado;
    actualizarComandos();
}

void PanelDocumentos::actualizarComandos()
{
    const bool hay = m_habilitado && !m_carpeta.isEmpty();
    m_asociar->setEnabled(hay);
    m_refrescar->setEnabled(hay);
    m_word->setEnabled(hay);
    // Scanning also needs the scanning service, and this method runs again on show, so a service
    // set later is seen.
    m_escanear->setEnabled(hay && bool(serviciosExpediente().EscanearAFichero));
}

QStringList PanelDocumentos::nombresMostrados() const
{
    QStringList nombres;
    // The view is hidden while the folder is missing, and then no names are reported.
    if (!m_modelo || !m_vista->isVisibleTo(this)) return nombres;
    const QModelIndex raiz = m_vista->rootIndex();
    // QFileSystemModel fills its rows in the background, so right after a new model is built this
    // list may still be short.
    for (int i = 0; i < m_modelo->rowCount(raiz); ++i) nombres << m_modelo->fileName(m_modelo->index(i, 0, raiz));
    nombres.sort(Qt::CaseInsensitive);
    return nombres;
}

void PanelDocumentos::mostrar()
{
    actualizarComandos();
    const bool existe = !m_carpeta.isEmpty() && QFileInfo(m_carpeta).isDir();
    m_vista->setVisible(existe);
    // A fresh model each time: a folder on a share is not always watched for changes.
    QFileSystemModel* anterior = m_modelo;
    m_modelo = nullptr;
    if (existe) {
        m_modelo = new QFileSystemModel(this);
        m_modelo->setObjectName(QStringLiteral("modeloDocumentos"));
        // AllEntries leaves out hidden entries, so dot-named files such as the ".copiando"
        // temporaries are not listed.
        m_modelo->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
        m_modelo->setReadOnly(true);
        m_modelo->setRootPath(m_carpeta);
        m_vista->setModel(m_modelo);
        // The root index keeps the view inside the record's folder instead of showing the whole
        // file system.
        m_vista->setRootIndex(m_modelo->index(m_carpeta));
        m_vista->sortByColumn(0, Qt::AscendingOrder);
        m_vista->header()->resizeSection(0, 320);
    } else {
        m_vista->setModel(nullptr);
    }
    if (anterior) anterior->deleteLater();
}

void PanelDocumentos::refrescar()
{
    mostrar();
}

void PanelDocumentos::asociar()
{
    if (m_carpeta.isEmpty()) return;
    // The dialog's title is the Asociar tooltip set through setTextos.
    const QString fichero = QFileDialog::getOpenFileName(this, m_asociar->toolTip());
    // A cancelled choice still refreshes the listing.
    if (!fichero.isEmpty()) asociarFichero(fichero);
    else mostrar();
}

ResultadoCopia PanelDocumentos::asociarFichero(const QString& fichero)
{
    if (m_carpeta.isEmpty()) return ResultadoCopia::Fallido;
    const ResultadoCopia r = AsociarDocumento(fichero, m_carpeta);
    mostrar();
    // Conservado and Fallido emit nothing. A file already in the folder counts as Copiado and does
    // emit.
    if (r == ResultadoCopia::Copiado) emit documentosCambiados();
    return r;
}

QString PanelDocumentos::escanear()
{
    const auto& escanea = serviciosExpediente().EscanearAFichero;
    if (m_carpeta.isEmpty() || !escanea) return {};
    QString fichero;
    // The service fills fichero with the scanned file. Left empty, the save returns empty without
    // a message.
    escanea(fichero);
    const QString guardado = GuardarEscaneado(fichero, m_carpeta);
    mostrar();
    if (!guardado.isEmpty()) emit documentosCambiados();
    return guardado;
}

QString PanelDocumentos::crearDocumento()
{
    if (m_carpeta.isEmpty()) return {};
    QString nombre;
    bool acepta = false;
    PideNombreDocumento(nombre, acepta);
    if (!acepta) return {};
    return crearDocumento(nombre);
}

QString PanelDocumentos::crearDocumento(const QString& nombre)
{
    if (m_carpeta.isEmpty()) return {};
    // A name that cleans to nothing is refused here, before CrearDocumentoWord could return empty
    // without telling why.
    if (NombreDocumentoSeguro(nombre).isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe indicar el nombre del documento"), mtInformacion, mbOk);
        return {};
    }
    const QString ruta = CrearDocumentoWord(m_carpeta, nombre);
    mostrar();
    if (!ruta.isEmpty()) emit documentosCambiados();
    return ruta;
}

void PanelDocumentos::abrir(const QModelIndex& indice)
{
    // Folders are not opened with the desktop; a double click expands them in the tree instead.
    if (!m_modelo || !indice.isValid() || m_modelo->isDir(indice)) return;
    const QString ruta = m_modelo->filePath(indice);
    if (!plataforma::AbrirConEscritorio(ruta))
        MostrarMensaje(QStringLiteral("No se ha podido abrir el documento %1").arg(QFileInfo(ruta).fileName()), mtInformacion, mbOk);
}

void PanelDocumentos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The commands are checked again on every show, because the enabling state and the services
    // may have changed while the panel was hidden.
    actualizarComandos();
}
