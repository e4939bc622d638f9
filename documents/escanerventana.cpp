// The scanner window; see escanerventana.h. The scan itself runs in the scanner's helper process,
// so that the window keeps working, can cancel it, and is never caught by a driver that hangs:
// a scanner silent for too long is left behind with a message. The toolbar stays disabled
// meanwhile, so no second scan, save or close can start in the middle of one.
#include "documents/escanerventana.h"
#include "ui_escanerventana.h"

#include "core/ui/mensajes.h"
#include "platform/escaner.h"
#include "platform/escanerproceso.h"
#include "platform/pdfimagenes.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>

namespace {

const QString kSinEscaner = QStringLiteral("No se ha encontrado ningún escaner compatible o no está conectado");
const QString kNoCarga = QStringLiteral("No se ha podido cargar el escaner, comprueba que está conectado");
const QString kNoResponde =
    QStringLiteral("El escáner no responde. Compruebe que está encendido y conectado, y vuelva a intentarlo");

// The wait cursor for the length of a block.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace

int LimitarPosicionImagen(int propuesta, int tamanoCaja, int tamanoImagen)
{
    return std::clamp(propuesta, std::min(0, tamanoCaja - tamanoImagen), 0);
}

TfrmEscaner::TfrmEscaner(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmEscaner>()), m_aparte(new plataforma::EscanerAparte(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmEscaner"));
    ui->bCancelarEscaneo->hide();
    ui->Image->setCursor(Qt::OpenHandCursor);
    ui->Image->installEventFilter(this);
    ui->ScrollBox->installEventFilter(this);

    connect(ui->bEscanear, &QAbstractButton::clicked, this, &TfrmEscaner::bEscanearClick);
    connect(ui->bSeleccionarEscaner, &QAbstractButton::clicked, this, &TfrmEscaner::bSeleccionarEscanerClick);
    connect(ui->bGuardar, &QAbstractButton::clicked, this, &TfrmEscaner::bGuardarClick);
    connect(ui->bRotarVertical, &QAbstractButton::clicked, this, &TfrmEscaner::bRotarVerticalClick);
    connect(ui->bRotarHorizontal, &QAbstractButton::clicked, this, &TfrmEscaner::bRotarHorizontalClick);
    connect(ui->bCerrar, &QAbstractButton::clicked, this, &TfrmEscaner::reject);
    connect(ui->bCancelarEscaneo, &QAbstractButton::clicked, this, &TfrmEscaner::bCancelarEscaneoClick);
    connect(ui->GoBack, &QAbstractButton::clicked, this, &TfrmEscaner::GoBackClick);
    connect(ui->GoForward, &QAbstractButton::clicked, this, &TfrmEscaner::GoForwardClick);
    // Pages and the end of the scan come in order, through this window's event loop.
    connect(m_aparte, &plataforma::EscanerAparte::pagina, this, &TfrmEscaner::anadirPagina);
    connect(m_aparte, &plataforma::EscanerAparte::escaneoTerminado, this, &TfrmEscaner::finEscaneo);
}

// A scan still running is left behind: its process is ended, not waited for.
TfrmEscaner::~TfrmEscaner() = default;

bool TfrmEscaner::escaneando() const { return m_aparte->ocupado(); }

void TfrmEscaner::setEsperaSinRespuesta(int ms) { m_aparte->setEsperaSinRespuesta(ms); }

void TfrmEscaner::bSeleccionarEscanerClick()
{
    if (escaneando()) return;
    // The list comes from the helper process too (a network scanner can keep it waiting); the
    // window keeps painting meanwhile and can be closed.
    plataforma::ListaEscaneres lista;
    ponerEscaneando(true);
    {
        CursorEspera espera;
        QEventLoop bucle;
        bool hecha = false;
        connect(m_aparte, &plataforma::EscanerAparte::listaTerminada, &bucle, [&](const plataforma::ListaEscaneres& l) {
            lista = l;
            hecha = true;
            bucle.quit();
        });
        m_aparte->listar();
        if (!hecha) bucle.exec();
    }
    ponerEscaneando(false);
    if (m_cerrarAlTerminar) {
        reject();
        return;
    }
    switch (lista.estado) {
    case plataforma::EstadoEscaner::Correcto:
        break;
    case plataforma::EstadoEscaner::Cancelado:
        return;
    case plataforma::EstadoEscaner::SinRespuesta:
        MostrarMensaje(kNoResponde, mtError, mbOk);
        return;
    default:
        MostrarMensaje(kNoCarga, mtInformacion, mbOk);
        return;
    }
    if (lista.dispositivos.isEmpty()) {
        MostrarMensaje(kSinEscaner, mtInformacion, mbOk);
        return;
    }
    int actual = -1;
    for (int i = 0; i < lista.dispositivos.size(); ++i)
        if (lista.dispositivos[i].nombre == m_escaner) actual = i;
    const int elegido = plataforma::SeleccionarEscaner(lista.dispositivos, actual, this);
    if (elegido < 0) return;
    CurrentSource = elegido;
    m_escaner = lista.dispositivos[elegido].nombre;
}

void TfrmEscaner::bEscanearClick()
{
    if (escaneando()) return;
    plataforma::PeticionEscaneo peticion;
    peticion.dispositivo = m_escaner;
    LoadedSource = CurrentSource;
    ponerEscaneando(true);
    m_aparte->escanear(peticion);
}

void TfrmEscaner::bCancelarEscaneoClick()
{
    m_aparte->cancelar();
    ui->bCancelarEscaneo->setEnabled(false);
}

void TfrmEscaner::finEscaneo(const plataforma::ResultadoEscaneo& r)
{
    LoadedSource = -1;
    ponerEscaneando(false);
    switch (r.estado) {
    case plataforma::EstadoEscaner::Correcto:
    case plataforma::EstadoEscaner::Cancelado:
        break;
    case plataforma::EstadoEscaner::SinBiblioteca:
    case plataforma::EstadoEscaner::SinDispositivo:
        if (!m_cerrarAlTerminar) MostrarMensaje(kSinEscaner, mtInformacion, mbOk);
        break;
    case plataforma::EstadoEscaner::SinRespuesta:
        // The pages read before it stopped answering stay in the list.
        if (!m_cerrarAlTerminar) MostrarMensaje(kNoResponde, mtError, mbOk);
        break;
    case plataforma::EstadoEscaner::Error:
        // The pages read before the failure stay in the list.
        if (!m_cerrarAlTerminar) MostrarMensaje(QStringLiteral("No se ha podido escanear el documento: ") + r.error, mtError, mbOk);
        break;
    }
    if (ui->GoForward->isEnabled()) GoForwardClick();
    if (m_cerrarAlTerminar) reject();
}

void TfrmEscaner::ponerEscaneando(bool si)
{
    for (QWidget* w : {ui->bEscanear, ui->bSeleccionarEscaner, ui->bGuardar, ui->bRotarVertical, ui->bRotarHorizontal,
                       ui->bCerrar})
        w->setEnabled(!si);
    ui->bCancelarEscaneo->setEnabled(si);
    ui->bCancelarEscaneo->setVisible(si);
}

void TfrmEscaner::anadirPagina(const QImage& pagina)
{
    ImageList.append(pagina);
    if (ImageList.size() == 1) {
        CurrentImage = 0;
        mostrarPagina();
        moverImagen({0, 0});
    }
    actualizarFlechas();
}

void TfrmEscaner::mostrarPagina()
{
    if (CurrentImage < 0 || CurrentImage >= ImageList.size()) return;
    ui->Image->setPixmap(QPixmap::fromImage(ImageList[CurrentImage]));
    ui->Image->resize(ImageList[CurrentImage].size());
    ui->Current->setText(QString::number(CurrentImage + 1));
}

void TfrmEscaner::actualizarFlechas()
{
    ui->GoBack->setEnabled(CurrentImage > 0);
    ui->GoForward->setEnabled(CurrentImage < ImageList.size() - 1);
}

void TfrmEscaner::irAPagina(int indice)
{
    if (indice < 0 || indice >= ImageList.size()) return;
    CurrentImage = indice;
    actualizarFlechas();
    mostrarPagina();
    moverImagen({0, 0});
}

void TfrmEscaner::GoBackClick() { irAPagina(CurrentImage - 1); }
void TfrmEscaner::GoForwardClick() { irAPagina(CurrentImage + 1); }

void TfrmEscaner::reflejar(bool horizontal, bool vertical)
{
    if (ImageList.isEmpty()) return;
    ImageList[CurrentImage] = ImageList[CurrentImage].mirrored(horizontal, vertical);
    mostrarPagina();
}

// Both mirror the page, as they always have: left to right, top to bottom.
void TfrmEscaner::bRotarHorizontalClick() { reflejar(true, false); }
void TfrmEscaner::bRotarVerticalClick() { reflejar(false, true); }

void TfrmEscaner::vaciar()
{
    ImageList.clear();
    CurrentImage = 0;
    ui->Image->clear();
    ui->Image->resize(0, 0);
    ui->GoBack->setEnabled(false);
    ui->GoForward->setEnabled(false);
    ui->Current->setText(QStringLiteral("1"));
}

void TfrmEscaner::bGuardarClick()
{
    if (escaneando()) return;
    if (ImageList.isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe escanear el documento antes de poder guardarlo"), mtInformacion, mbOk);
        return;
    }
    QFileDialog dialogo(this, QStringLiteral("Selecciona el nombre del fichero"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilter(QStringLiteral("Ficheros PDF (*.pdf)"));
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));
    // Replacing a file is asked below, through the program's own message.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite);
    // The folder of the last document saved in this session, or the one the caller proposes.
    static QString ultimaCarpeta;
    if (!ultimaCarpeta.isEmpty()) dialogo.setDirectory(ultimaCarpeta);
    if (!m_propuesto.isEmpty()) dialogo.selectFile(m_propuesto);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString fichero = QFileInfo(dialogo.selectedFiles().constFirst()).absoluteFilePath();
    ultimaCarpeta = QFileInfo(fichero).absolutePath();

    if (QFileInfo::exists(fichero) &&
        MostrarMensaje(QStringLiteral("El fichero %1 ya existe. ¿Desea reemplazarlo?").arg(fichero), mtConfirmacion,
                       mbSi | mbNo) != mrSi)
        return;

    // Every page goes into the file, or the file is not written and the pages stay here.
    QString error;
    bool escrito = false;
    {
        CursorEspera espera;
        plataforma::DocumentoPdfImagenes documento(plataforma::CalidadJpegEscaneos);
        bool paginasBien = true;
        for (int i = 0; i < ImageList.size() && paginasBien; ++i) {
            paginasBien = documento.anadirPagina(ImageList[i], &error);
            if (!paginasBien) error = QStringLiteral("página %1: %2").arg(i + 1).arg(error);
        }
        escrito = paginasBien && documento.guardar(fichero, &error);
    }
    if (!escrito) {
        MostrarMensaje(QStringLiteral("No se ha podido guardar el fichero %1: %2").arg(fichero, error), mtError, mbOk);
        return;
    }
    nombre_Fichero = fichero;
    if (cerrar_ventana) {
        accept();
        return;
    }
    vaciar();
}

void TfrmEscaner::reject()
{
    // Closing in the middle of a scan cancels it; the window closes once it has stopped, or once
    // the scanner has been left behind (EscanerAparte gives it PlazoFinEscaner to stop).
    if (escaneando()) {
        m_cerrarAlTerminar = true;
        bCancelarEscaneoClick();
        return;
    }
    TFormIdioma::reject();
}

void TfrmEscaner::moverImagen(QPoint posicion)
{
    const QSize caja = ui->ScrollBox->size(), imagen = ui->Image->size();
    ui->Image->move(LimitarPosicionImagen(posicion.x(), caja.width(), imagen.width()),
                    LimitarPosicionImagen(posicion.y(), caja.height(), imagen.height()));
}

bool TfrmEscaner::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == ui->ScrollBox && evento->type() == QEvent::Resize) {
        moverImagen(ui->Image->pos());
    } else if (objeto == ui->Image) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(evento);
            if (e->button() == Qt::LeftButton) {
                ClickPos = e->position().toPoint();
                m_arrastrando = true;
                ui->Image->setCursor(Qt::ClosedHandCursor);
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(evento);
            if (m_arrastrando && (e->buttons() & Qt::LeftButton)) {
                // The picture follows the mouse: the point grabbed stays under it.
                moverImagen(ui->Image->pos() + e->position().toPoint() - ClickPos);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(evento);
            if (e->button() == Qt::LeftButton && m_arrastrando) {
                m_arrastrando = false;
                ui->Image->setCursor(Qt::OpenHandCursor);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return TFormIdioma::eventFilter(objeto, evento);
}
