// Report preview; see frmimprimir.h.
#include "frmimprimir.h"
#include "ui_frmimprimir.h"

#include "impresora.h"
#include "informes.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QUuid>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Holds the mail sender set by setEnvioCorreoInforme. It receives the file path and the report
// title and returns whether it succeeded. It stays empty until set, and enviarPorCorreo refuses to
// send while it is empty.
std::function<bool(const QString&, const QString&)>& envioCorreo()
{
    static std::function<bool(const QString&, const QString&)> f;
    return f;
}

// The report's title as a file name.
QString nombreFichero(const QString& titulo)
{
    // Characters not allowed in Windows file names become '_', control characters are dropped, and
    // a leading dot gets '_' before it. "Balance 1/2: total" gives "Balance 1_2_ total", and a
    // blank title gives "informe".
    QString nombre = titulo.trimmed().isEmpty() ? QStringLiteral("informe") : titulo.trimmed();
    for (QChar c : {QChar('/'), QChar('\\'), QChar(':'), QChar('*'), QChar('?'), QChar('"'), QChar('<'), QChar('>'), QChar('|')})
        nombre.replace(c, '_');
    nombre.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")));
    if (nombre.startsWith(QLatin1Char('.'))) nombre.prepend(QLatin1Char('_'));
    return nombre;
}

} // namespace

void setEnvioCorreoInforme(std::function<bool(const QString&, const QString&)> envio) { envioCorreo() = std::move(envio); }

// The preview draws on its own high-resolution printer at full page, separate from the program's
// printer that bImprimirClick uses.
TfrmImprimir::TfrmImprimir(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmImprimir>()), m_impresoraPrevio(QPrinter::HighResolution)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_impresoraPrevio.setFullPage(true);
    Previo = new QPrintPreviewWidget(&m_impresoraPrevio, ui->marcoPrevio);
    Previo->setObjectName(QStringLiteral("Previo"));
    ui->layoutPrevio->addWidget(Previo);

    // Enter in the search box searches; no other button reacts to it.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    ui->bBuscar->setDefault(true);

    // The preview asks the document to draw each time it refreshes, passing the search text so
    // that matches are marked.
    connect(Previo, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* p) { m_doc.imprimir(p, m_resaltar); });
    connect(Previo, &QPrintPreviewWidget::previewChanged, this, &TfrmImprimir::actualizarEstado);
    connect(ui->bImprimir, &QPushButton::clicked, this, &TfrmImprimir::bImprimirClick);
    connect(ui->bExportar, &QPushButton::clicked, this, &TfrmImprimir::bExportarClick);
    connect(ui->bCorreo, &QPushButton::clicked, this, &TfrmImprimir::bCorreoClick);
    auto* formatos = new QMenu(this);
    formatos->setObjectName(QStringLiteral("pmExportar"));
    const struct {
        const char* objeto;
        const char* texto;
        informe::FormatoInforme formato;
    } opciones[] = {{"acExportarPdf", "PDF", informe::FormatoInforme::Pdf},
                    {"acExportarHtml", "HTML", informe::FormatoInforme::Html},
                    {"acExportarCsv", "CSV", informe::FormatoInforme::Csv},
                    {"acExportarExcel", "Excel (.xlsx)", informe::FormatoInforme::Excel},
                    {"acExportarTexto", "Texto (impresora matricial)", informe::FormatoInforme::Texto},
                    {"acExportarRtf", "RTF", informe::FormatoInforme::Rtf}};
    // Each menu action captures its format by value, so all six actions share exportarComo.
    for (const auto& o : opciones) {
        QAction* a = formatos->addAction(QString::fromUtf8(o.texto));
        a->setObjectName(QString::fromLatin1(o.objeto));
        const informe::FormatoInforme f = o.formato;
        connect(a, &QAction::triggered, this, [this, f] { exportarComo(f); });
    }
    ui->bExportarComo->setMenu(formatos);
    connect(ui->bBuscar, &QPushButton::clicked, this, &TfrmImprimir::bBuscarClick);
    connect(ui->btnSalir, &QPushButton::clicked, this, &TfrmImprimir::btnSalirClick);
    connect(ui->bPrimera, &QToolButton::clicked, this, [this] { irAPagina(1); });
    connect(ui->bAnterior, &QToolButton::clicked, this, [this] { irAPagina(paginaActual() - 1); });
    connect(ui->bSiguiente, &QToolButton::clicked, this, [this] { irAPagina(paginaActual() + 1); });
    connect(ui->bUltima, &QToolButton::clicked, this, [this] { irAPagina(paginas()); });
    // The check skips values that already match the shown page; actualizarEstado also blocks this
    // box's signals while it sets them.
    connect(ui->edPagina, &QSpinBox::valueChanged, this, [this](int p) {
        if (p != paginaActual()) irAPagina(p);
    });
    // Each click scales by 1.25, and setZoom clamps the result to the range 0.1–8.
    connect(ui->bAmpliar, &QToolButton::clicked, this, [this] { setZoom(zoom() * 1.25); });
    connect(ui->bReducir, &QToolButton::clicked, this, [this] { setZoom(zoom() / 1.25); });
    connect(ui->bAncho, &QToolButton::clicked, this, [this] {
        Previo->fitToWidth();
        actualizarEstado();
    });
    connect(ui->bPaginaCompleta, &QToolButton::clicked, this, [this] {
        Previo->fitInView();
        actualizarEstado();
    });
    actualizarEstado();
}

TfrmImprimir::~TfrmImprimir() = default;

bool TfrmImprimir::cargarInforme(const QString& fichero, const informe::FuentesInforme& fuentes)
{
    // On failure the message is shown, and the document already in the window stays as it was.
    try {
        setDocumento(PrepararInforme(fichero, fuentes));
        return true;
    } catch (const informe::ErrorInforme& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
        return false;
    }
}

void TfrmImprimir::setDocumento(informe::DocumentoInforme documento)
{
    m_doc = std::move(documento);
    m_resaltar.clear();
    // The page layout is set before updatePreview so that the preview pages take the report's
    // paper; the old search marks are dropped first.
    m_impresoraPrevio.setPageLayout(m_doc.disposicion());
    Previo->updatePreview();
    Previo->setCurrentPage(1);
    actualizarEstado();
}

int TfrmImprimir::paginas() const { return Previo->pageCount(); }

int TfrmImprimir::paginaActual() const { return Previo->currentPage(); }

void TfrmImprimir::irAPagina(int pagina)
{
    if (paginas() <= 0) return;
    // Out-of-range pages are clamped: 0 goes to page 1, and a page past the end goes to the last
    // page. With no pages, nothing happens.
    Previo->setCurrentPage(std::clamp(pagina, 1, paginas()));
    actualizarEstado();
}

qreal TfrmImprimir::zoom() const { return Previo->zoomFactor(); }

void TfrmImprimir::setZoom(qreal factor)
{
    Previo->setZoomMode(QPrintPreviewWidget::CustomZoom);
    Previo->setZoomFactor(std::clamp<qreal>(factor, 0.1, 8.0));
    actualizarEstado();
}

bool TfrmImprimir::buscar(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) return false;
    // Pages are zero-based for m_doc.buscar and one-based in the preview. Repeating the same text,
    // ignoring case, starts at the next page, and a miss wraps round to the first. With 5 pages
    // and page 3 shown, the search starts at index 3 (page 4), then again from 0.
    const int actual = std::max(0, paginaActual() - 1);
    // Searching the same text again goes on from the page after the one shown.
    const int desde = (t.compare(m_resaltar, Qt::CaseInsensitive) == 0) ? actual + 1 : actual;
    int p = m_doc.buscar(t, desde);
    if (p < 0 && desde > 0) p = m_doc.buscar(t, 0);
    if (p < 0) {
        MostrarMensaje(QStringLiteral("No se ha encontrado el texto \"%1\"").arg(t), mtInformacion, mbOk);
        return false;
    }
    // Only a changed text redraws the preview, since the marks depend on the text alone.
    if (t != m_resaltar) {
        m_resaltar = t;
        Previo->updatePreview(); // marks the texts found
    }
    irAPagina(p + 1);
    return true;
}

bool TfrmImprimir::exportarPdf(const QString& ruta)
{
    QString error;
    if (m_doc.exportarPdf(ruta, &error)) return true;
    MostrarMensaje(QStringLiteral("No se ha podido guardar el documento %1: %2").arg(ruta, error), mtError, mbOk);
    return false;
}

void TfrmImprimir::bImprimirClick()
{
    if (m_doc.numPaginas() == 0) return;
    // The printer chosen with "Seleccionar Impresora"; each report brings its own paper and pages.
    QPrinter& impresora = ImpresoraPrograma();
    // The program-wide printer may keep the range of a previous run, so it is reset to all pages;
    // the dialog then limits the range to this report's pages.
    impresora.setPrintRange(QPrinter::AllPages);
    impresora.setFromTo(0, 0);
    impresora.setPageLayout(m_doc.disposicion());
    impresora.setDocName(m_doc.titulo);
    QPrintDialog dlg(&impresora, this);
    dlg.setWindowTitle(QStringLiteral("Imprimir"));
    dlg.setMinMax(1, m_doc.numPaginas());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() != QDialog::Accepted) return;
    if (!m_doc.imprimir(&impresora))
        MostrarMensaje(QStringLiteral("No se ha podido imprimir el informe"), mtError, mbOk);
}

bool TfrmImprimir::exportar(informe::FormatoInforme formato, const QString& ruta)
{
    QString error;
    if (informe::ExportarInforme(m_doc, formato, ruta, &error)) return true;
    MostrarMensaje(QStringLiteral("No se ha podido guardar el documento %1: %2").arg(ruta, error), mtError, mbOk);
    return false;
}

QString TfrmImprimir::exportarComo(informe::FormatoInforme formato)
{
    // Proposes the title as the file name in the documents folder, and adds the extension when the
    // chosen name lacks it. Returns the path written, or empty on cancel or failure.
    const QString extension = informe::extensionInforme(formato);
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString ruta = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a %1").arg(extension.toUpper()),
                                                QDir(carpeta).filePath(nombreFichero(m_doc.titulo) + QLatin1Char('.') + extension),
                                                informe::filtroInforme(formato));
    if (ruta.isEmpty()) return {};
    if (QFileInfo(ruta).suffix().compare(extension, Qt::CaseInsensitive) != 0) ruta += QLatin1Char('.') + extension;
    return exportar(formato, ruta) ? ruta : QString();
}

bool TfrmImprimir::enviarPorCorreo()
{
    if (!envioCorreo()) {
        MostrarMensaje(QStringLiteral("No se puede enviar el informe por correo desde aquí"), mtAtencion, mbOk);
        return false;
    }
    // A folder of its own, so that the attachment carries the report's name.
    const QString carpeta = QDir(DirectorioTemporal()).filePath(QStringLiteral("informe-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The UUID in the folder name keeps two mailings from sharing a folder, so the file can keep
    // the plain title.
    if (!QDir().mkpath(carpeta)) {
        MostrarMensaje(QStringLiteral("No se ha podido crear la carpeta %1").arg(carpeta), mtError, mbOk);
        return false;
    }
    const QString ruta = QDir(carpeta).filePath(nombreFichero(m_doc.titulo) + QStringLiteral(".pdf"));
    if (!exportar(informe::FormatoInforme::Pdf, ruta)) return false;
    // If the sender reports failure, the window stays open; after a send it closes.
    if (!envioCorreo()(ruta, m_doc.titulo)) return false;
    close();
    return true;
}

void TfrmImprimir::bExportarClick() { exportarComo(informe::FormatoInforme::Pdf); }

void TfrmImprimir::bCorreoClick()
{
    if (m_doc.numPaginas() > 0) enviarPorCorreo();
}

void TfrmImprimir::bBuscarClick() { buscar(ui->edBuscar->text()); }

void TfrmImprimir::btnSalirClick() { close(); }

void TfrmImprimir::actualizarEstado()
{
    const int n = paginas();
    const int p = paginaActual();
    ui->lblPaginas->setText(QStringLiteral("de %1").arg(n));
    {
        const QSignalBlocker b(ui->edPagina);
        // The page box's maximum and value never drop below 1, even for an empty report; the
        // navigation and output buttons follow the page count.
        ui->edPagina->setMaximum(std::max(1, n));
        ui->edPagina->setValue(std::max(1, p));
    }
    ui->bPrimera->setEnabled(p > 1);
    ui->bAnterior->setEnabled(p > 1);
    ui->bSiguiente->setEnabled(p < n);
    ui->bUltima->setEnabled(p < n);
    ui->bImprimir->setEnabled(n > 0);
    ui->bExportar->setEnabled(n > 0);
    ui->bExportarComo->setEnabled(n > 0);
    ui->bCorreo->setEnabled(n > 0);
    ui->lblZoom->setText(QStringLiteral("%1 %").arg(qRound(zoom() * 100)));
}

TfrmImprimir* VentanaImprimirAbierta()
{
    // Finds a preview window by its object name among the top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmImprimir"))
            if (auto* f = qobject_cast<TfrmImprimir*>(w)) return f;
    return nullptr;
}

bool MostrarInforme(const QString& fichero, const informe::FuentesInforme& fuentes, VentanaInforme ventana)
{
    // Nueva opens a modal window of its own, freed on return. Otherwise an existing preview window
    // is reused, or one without a parent is created and kept. A visible one just takes the new
    // report and is raised; a hidden one runs modally.
    if (ventana == VentanaInforme::Nueva) {
        TfrmImprimir f(QApplication::activeWindow());
        if (!f.cargarInforme(fichero, fuentes)) return false;
        f.exec();
        return true;
    }
    TfrmImprimir* f = VentanaImprimirAbierta();
    if (!f) f = new TfrmImprimir(nullptr); // stays for the next reports of the session
    if (!f->cargarInforme(fichero, fuentes)) return false;
    if (f->isVisible()) { // already on screen, not modal: show the new report there
        f->raise();
        f->activateWindow();
        return true;
    }
    f->exec();
    return true;
}
