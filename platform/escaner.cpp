// SANE access: one sane_init/sane_exit per call, under one lock of the process; pages read frame
// by frame into pictures.
#include "platform/escaner.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <mutex>

namespace plataforma {

namespace {

std::mutex& cerrojoSane()
{
    static std::mutex m;
    return m;
}

// SANE texts are Latin-1.
QString texto(SANE_String_Const s) { return s ? QString::fromLatin1(s) : QString(); }

// sane_init .. sane_exit.
class Sesion {
public:
    Sesion() { m_estado = sane_init(nullptr, nullptr); }
    ~Sesion() { sane_exit(); }
    Sesion(const Sesion&) = delete;
    Sesion& operator=(const Sesion&) = delete;
    SANE_Status estado() const { return m_estado; }

private:
    SANE_Status m_estado;
};

QList<DispositivoEscaner> dispositivosSane(SANE_Status* estado)
{
    const SANE_Device** lista = nullptr;
    *estado = sane_get_devices(&lista, SANE_FALSE);
    QList<DispositivoEscaner> r;
    if (*estado != SANE_STATUS_GOOD || !lista) return r;
    for (int i = 0; lista[i]; ++i)
        r.append({texto(lista[i]->name), texto(lista[i]->vendor), texto(lista[i]->model), texto(lista[i]->type)});
    return r;
}

// Backends that read the scanner in a thread of their own hand the data over through a pipe,
// and cancelling a scan closes it: the reader's next write must fail, not end the program with
// SIGPIPE. The reader threads inherit the signal mask of the thread that starts the scan, so the
// signal is blocked there for the length of the scan, and one left pending is discarded.
class SinSigpipe {
public:
    SinSigpipe()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_anterior);
    }
    ~SinSigpipe()
    {
        sigset_t pendientes;
        sigemptyset(&pendientes);
        if (!sigismember(&m_anterior, SIGPIPE) && sigpending(&pendientes) == 0 && sigismember(&pendientes, SIGPIPE)) {
            const timespec nada{0, 0};
            sigtimedwait(&m_pipe, nullptr, &nada);
        }
        pthread_sigmask(SIG_SETMASK, &m_anterior, nullptr);
    }
    SinSigpipe(const SinSigpipe&) = delete;
    SinSigpipe& operator=(const SinSigpipe&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_anterior;
};

// The index of a device option by its name (-1 when the device has none).
int indiceOpcion(SANE_Handle h, const QString& nombre)
{
    SANE_Int cuantas = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &cuantas, nullptr) != SANE_STATUS_GOOD) return -1;
    const QByteArray buscado = nombre.toLatin1();
    for (int i = 1; i < cuantas; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && buscado == d->name) return i;
    }
    return -1;
}

// The current value of an option (invalid when the device has none or it cannot be read).
QVariant valorOpcion(SANE_Handle h, const QString& nombre)
{
    const int i = indiceOpcion(h, nombre);
    if (i < 0) return {};
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0) return {};
    QByteArray valor(d->size + 1, '\0');
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, valor.data(), nullptr) != SANE_STATUS_GOOD) return {};
    SANE_Word w = 0;
    if (d->type != SANE_TYPE_STRING) std::memcpy(&w, valor.constData(), sizeof w);
    switch (d->type) {
    case SANE_TYPE_BOOL: return bool(w);
    case SANE_TYPE_INT: return int(w);
    case SANE_TYPE_FIXED: return SANE_UNFIX(w);
    case SANE_TYPE_STRING: return texto(valor.constData());
    default: return {};
    }
}

// Sets one option; the reason in *error when it cannot be set.
bool ponerOpcion(SANE_Handle h, const QString& nombre, const QVariant& valor, QString* error)
{
    const int i = indiceOpcion(h, nombre);
    const SANE_Option_Descriptor* d = i < 0 ? nullptr : sane_get_option_descriptor(h, i);
    if (!d) {
        *error = QStringLiteral("el escáner no tiene la opción «%1»").arg(nombre);
        return false;
    }
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) {
        *error = QStringLiteral("la opción «%1» del escáner no se puede cambiar ahora").arg(nombre);
        return false;
    }
    SANE_Status estado = SANE_STATUS_GOOD;
    SANE_Int info = 0;
    if (d->type == SANE_TYPE_BUTTON) {
        estado = sane_control_option(h, i, SANE_ACTION_SET_VALUE, nullptr, &info);
    } else if (d->type == SANE_TYPE_STRING) {
        QByteArray v = valor.toString().toLatin1();
        if (v.size() >= d->size) {
            *error = QStringLiteral("el valor «%1» es demasiado largo para la opción «%2» del escáner").arg(valor.toString(), nombre);
            return false;
        }
        v.resize(d->size, '\0');
        estado = sane_control_option(h, i, SANE_ACTION_SET_VALUE, v.data(), &info);
    } else if (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
        SANE_Word w = d->type == SANE_TYPE_BOOL  ? (valor.toBool() ? SANE_TRUE : SANE_FALSE)
                      : d->type == SANE_TYPE_INT ? SANE_Word(qRound(valor.toDouble()))
                                                 : SANE_FIX(valor.toDouble());
        // An array option takes the value in every element.
        QList<SANE_Word> palabras(std::max<qsizetype>(1, d->size / qsizetype(sizeof(SANE_Word))), w);
        estado = sane_control_option(h, i, SANE_ACTION_SET_VALUE, palabras.data(), &info);
    } else {
        *error = QStringLiteral("la opción «%1» del escáner no admite valores").arg(nombre);
        return false;
    }
    if (estado != SANE_STATUS_GOOD) {
        *error = QStringLiteral("no se ha podido poner la opción «%1» del escáner: %2").arg(nombre, TextoEstadoSane(estado));
        return false;
    }
    return true;
}

// Whether the device scans from a document feeder (pages until it is empty).
bool esAlimentador(SANE_Handle h)
{
    const QString fuente = valorOpcion(h, QStringLiteral(SANE_NAME_SCAN_SOURCE)).toString();
    return fuente.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
           fuente.contains(QLatin1String("adf"), Qt::CaseInsensitive) ||
           fuente.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
}

// Dots per inch of the scan (0 when the device does not say).
double resolucion(SANE_Handle h)
{
    for (const char* nombre : {SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_Y_RESOLUTION, SANE_NAME_SCAN_X_RESOLUTION}) {
        const QVariant v = valorOpcion(h, QString::fromLatin1(nombre));
        if (v.isValid() && v.toDouble() > 0) return v.toDouble();
    }
    return 0;
}

// One sample of a line as 0..255. At one bit, SANE's grey pictures mark black with 1 (ink on
// paper) and colour samples mark the colour's full intensity with 1.
inline int muestra(const uchar* linea, int i, int bits, bool tinta)
{
    if (bits == 8) return linea[i];
    if (bits == 16) {
        quint16 v;
        std::memcpy(&v, linea + 2 * i, 2); // the machine's byte order
        return v >> 8;
    }
    const bool activo = (linea[i >> 3] >> (7 - (i & 7))) & 1;
    return activo == tinta ? 0 : 255;
}

struct Lectura {
    SANE_Status estado = SANE_STATUS_GOOD;
    QString error; // a reason of our own, when the status alone does not tell it
};

// Waits for the first data of a frame when the backend offers a descriptor to wait on, looking
// at the cancellation ten times a second: a scanner warming its lamp up can take long to send
// anything, and a read would block the scan (and its cancellation) all that time. Backends
// without such a descriptor are simply read.
Lectura esperarDatos(SANE_Handle h, const std::atomic<bool>* cancelar)
{
    SANE_Int fd = -1;
    if (sane_get_select_fd(h, &fd) != SANE_STATUS_GOOD || fd < 0) return {};
    for (;;) {
        if (cancelar && cancelar->load()) {
            sane_cancel(h);
            return {SANE_STATUS_CANCELLED, {}};
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 100);
        if (r > 0 || (r < 0 && errno != EINTR)) return {}; // data, end, or an error sane_read will tell
    }
}

// Reads one frame to its end into *datos.
Lectura leerFrame(SANE_Handle h, const std::atomic<bool>* cancelar, const std::function<void()>& avance, QByteArray* datos)
{
    constexpr int bloque = 64 * 1024;
    QByteArray trozo(bloque, Qt::Uninitialized);
    for (;;) {
        if (cancelar && cancelar->load()) {
            sane_cancel(h);
            return {SANE_STATUS_CANCELLED, {}};
        }
        SANE_Int leidos = 0;
        const SANE_Status estado = sane_read(h, reinterpret_cast<SANE_Byte*>(trozo.data()), bloque, &leidos);
        if (estado == SANE_STATUS_EOF) return {};
        if (estado != SANE_STATUS_GOOD) return {estado, {}};
        datos->append(trozo.constData(), leidos);
        if (leidos > 0 && avance) avance();
    }
}

// Reads one page, frame by frame (one frame, or three for a three-pass colour scanner).
Lectura leerPagina(SANE_Handle h, const std::atomic<bool>* cancelar, const std::function<void()>& avance, QImage* imagen)
{
    QImage pagina;
    for (;;) {
        SANE_Status estado = sane_start(h);
        if (estado != SANE_STATUS_GOOD) return {estado, {}};
        if (avance) avance();
        SANE_Parameters p;
        estado = sane_get_parameters(h, &p);
        if (estado != SANE_STATUS_GOOD) return {estado, {}};
        const bool conocido = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB || p.format == SANE_FRAME_RED ||
                              p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
        const int canales = p.format == SANE_FRAME_RGB ? 3 : 1;
        if (!conocido || (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0 ||
            p.bytes_per_line <= 0 || qint64(p.bytes_per_line) * 8 < qint64(p.pixels_per_line) * canales * p.depth) {
            sane_cancel(h);
            return {SANE_STATUS_UNSUPPORTED, QStringLiteral("el escáner envía la imagen en un formato que no se puede leer")};
        }
        QByteArray datos;
        if (p.lines > 0) datos.reserve(qsizetype(p.lines) * p.bytes_per_line);
        Lectura l = esperarDatos(h, cancelar);
        if (l.estado == SANE_STATUS_GOOD) l = leerFrame(h, cancelar, avance, &datos);
        if (l.estado != SANE_STATUS_GOOD) return l;

        // A scanner that does not know the height beforehand (lines -1) tells it by the data;
        // one that sends fewer lines than it announced gives a shorter page.
        int lineas = int(datos.size() / p.bytes_per_line);
        if (p.lines > 0) lineas = std::min(lineas, int(p.lines));
        if (lineas <= 0) return {SANE_STATUS_IO_ERROR, QStringLiteral("el escáner no ha enviado ninguna imagen")};
        const int ancho = p.pixels_per_line;
        const uchar* base = reinterpret_cast<const uchar*>(datos.constData());

        if (p.format == SANE_FRAME_GRAY) {
            pagina = QImage(ancho, lineas, QImage::Format_Grayscale8);
            for (int y = 0; y < lineas; ++y) {
                const uchar* linea = base + qsizetype(y) * p.bytes_per_line;
                uchar* destino = pagina.scanLine(y);
                if (p.depth == 8)
                    std::memcpy(destino, linea, size_t(ancho));
                else
                    for (int x = 0; x < ancho; ++x) destino[x] = uchar(muestra(linea, x, p.depth, true));
            }
        } else if (p.format == SANE_FRAME_RGB) {
            pagina = QImage(ancho, lineas, QImage::Format_RGB888);
            for (int y = 0; y < lineas; ++y) {
                const uchar* linea = base + qsizetype(y) * p.bytes_per_line;
                uchar* destino = pagina.scanLine(y);
                if (p.depth == 8)
                    std::memcpy(destino, linea, size_t(ancho) * 3);
                else
                    for (int x = 0; x < ancho * 3; ++x) destino[x] = uchar(muestra(linea, x, p.depth, false));
            }
        } else {
            // One colour of a three-pass scan, into its channel of the page.
            if (pagina.isNull() || pagina.format() != QImage::Format_RGB888) {
                pagina = QImage(ancho, lineas, QImage::Format_RGB888);
                pagina.fill(Qt::black);
            }
            const int canal = p.format == SANE_FRAME_RED ? 0 : p.format == SANE_FRAME_GREEN ? 1 : 2;
            const int w = std::min(ancho, pagina.width()), hgt = std::min(lineas, pagina.height());
            for (int y = 0; y < hgt; ++y) {
                const uchar* linea = base + qsizetype(y) * p.bytes_per_line;
                uchar* destino = pagina.scanLine(y);
                for (int x = 0; x < w; ++x) destino[3 * x + canal] = uchar(muestra(linea, x, p.depth, false));
            }
        }
        if (p.last_frame) break;
    }
    *imagen = pagina;
    return {};
}

} // namespace

QString DispositivoEscaner::descripcion() const
{
    const QString marca = QStringList({fabricante, modelo}).join(QLatin1Char(' ')).trimmed();
    return marca.isEmpty() ? nombre : QStringLiteral("%1 (%2)").arg(marca, nombre);
}

QString TextoEstadoSane(int estado)
{
    switch (estado) {
    case SANE_STATUS_GOOD: return QStringLiteral("correcto");
    case SANE_STATUS_UNSUPPORTED: return QStringLiteral("operación no admitida por el escáner");
    case SANE_STATUS_CANCELLED: return QStringLiteral("operación cancelada");
    case SANE_STATUS_DEVICE_BUSY: return QStringLiteral("el escáner está ocupado");
    case SANE_STATUS_INVAL: return QStringLiteral("datos o parámetros no válidos");
    case SANE_STATUS_EOF: return QStringLiteral("no hay más datos");
    case SANE_STATUS_JAMMED: return QStringLiteral("el papel se ha atascado en el alimentador");
    case SANE_STATUS_NO_DOCS: return QStringLiteral("no hay documentos en el alimentador");
    case SANE_STATUS_COVER_OPEN: return QStringLiteral("la tapa del escáner está abierta");
    case SANE_STATUS_IO_ERROR: return QStringLiteral("error de comunicación con el escáner");
    case SANE_STATUS_NO_MEM: return QStringLiteral("no hay memoria suficiente");
    case SANE_STATUS_ACCESS_DENIED: return QStringLiteral("acceso denegado al escáner");
    default: return QStringLiteral("error desconocido del escáner (%1)").arg(estado);
    }
}

ListaEscaneres ListarEscaneres(const std::function<void(const ListaEscaneres&)>& resultado)
{
    std::lock_guard<std::mutex> bloqueo(cerrojoSane());
    ListaEscaneres r;
    Sesion sesion;
    if (sesion.estado() != SANE_STATUS_GOOD) {
        r.estado = EstadoEscaner::SinBiblioteca;
        r.error = TextoEstadoSane(sesion.estado());
    } else {
        SANE_Status estado;
        r.dispositivos = dispositivosSane(&estado);
        if (estado != SANE_STATUS_GOOD) {
            r.estado = EstadoEscaner::Error;
            r.error = TextoEstadoSane(estado);
        }
    }
    if (resultado) resultado(r);
    return r;
}

int EscanerPorDefecto(const QList<DispositivoEscaner>& dispositivos)
{
    const QString preferido = qEnvironmentVariable("SANE_DEFAULT_DEVICE");
    if (!preferido.isEmpty())
        for (int i = 0; i < dispositivos.size(); ++i)
            if (dispositivos[i].nombre == preferido) return i;
    return dispositivos.isEmpty() ? -1 : 0;
}

namespace {

// The scan proper, SANE started: opens the device into *h (left open for the caller to close),
// sets the options and reads the pages.
ResultadoEscaneo escanearEnSesion(const PeticionEscaneo& peticion, const AvisosEscaneo& avisos,
                                  const std::atomic<bool>* cancelar, SANE_Handle* h)
{
    ResultadoEscaneo r;
    auto fallo = [&r](EstadoEscaner e, const QString& texto) {
        r.estado = e;
        r.error = texto;
        return r;
    };
    r.dispositivo = peticion.dispositivo;
    if (r.dispositivo.isEmpty()) {
        SANE_Status estado;
        const QList<DispositivoEscaner> lista = dispositivosSane(&estado);
        if (estado != SANE_STATUS_GOOD) return fallo(EstadoEscaner::Error, TextoEstadoSane(estado));
        const int i = EscanerPorDefecto(lista);
        if (i < 0) return fallo(EstadoEscaner::SinDispositivo, QStringLiteral("no se ha encontrado ningún escáner"));
        r.dispositivo = lista[i].nombre;
    }

    const SANE_Status abierto = sane_open(r.dispositivo.toLatin1().constData(), h);
    if (abierto != SANE_STATUS_GOOD) {
        *h = nullptr;
        // An unknown name is a scanner that is not there; anything else, a scanner that failed.
        return fallo(abierto == SANE_STATUS_INVAL ? EstadoEscaner::SinDispositivo : EstadoEscaner::Error,
                     QStringLiteral("no se ha podido abrir el escáner %1: %2").arg(r.dispositivo, TextoEstadoSane(abierto)));
    }
    if (avisos.avance) avisos.avance();

    for (const auto& [nombre, valor] : peticion.opciones) {
        QString error;
        if (!ponerOpcion(*h, nombre, valor, &error)) return fallo(EstadoEscaner::Error, error);
    }
    const bool alimentador = esAlimentador(*h);
    const double ppp = resolucion(*h);

    for (;;) {
        QImage imagen;
        const Lectura l = leerPagina(*h, cancelar, avisos.avance, &imagen);
        if (cancelar && cancelar->load()) return fallo(EstadoEscaner::Cancelado, TextoEstadoSane(SANE_STATUS_CANCELLED));
        // The feeder has run out of paper: the document is complete.
        if (l.estado == SANE_STATUS_NO_DOCS && alimentador && r.paginas > 0) break;
        if (l.estado == SANE_STATUS_CANCELLED) return fallo(EstadoEscaner::Cancelado, TextoEstadoSane(l.estado));
        if (l.estado != SANE_STATUS_GOOD) return fallo(EstadoEscaner::Error, l.error.isEmpty() ? TextoEstadoSane(l.estado) : l.error);
        if (ppp > 0) {
            const int ppm = qRound(ppp / 0.0254);
            imagen.setDotsPerMeterX(ppm);
            imagen.setDotsPerMeterY(ppm);
        }
        if (avisos.pagina) avisos.pagina(imagen);
        ++r.paginas;
        if (!alimentador) break;
        if (cancelar && cancelar->load()) return fallo(EstadoEscaner::Cancelado, TextoEstadoSane(SANE_STATUS_CANCELLED));
    }
    return r;
}

} // namespace

ResultadoEscaneo Escanear(const PeticionEscaneo& peticion, const AvisosEscaneo& avisos, const std::atomic<bool>* cancelar)
{
    std::lock_guard<std::mutex> bloqueo(cerrojoSane());
    SinSigpipe sinSigpipe;
    ResultadoEscaneo r;
    Sesion sesion;
    if (sesion.estado() != SANE_STATUS_GOOD) {
        r.estado = EstadoEscaner::SinBiblioteca;
        r.error = TextoEstadoSane(sesion.estado());
        if (avisos.resultado) avisos.resultado(r);
        return r;
    }
    SANE_Handle h = nullptr;
    r = escanearEnSesion(peticion, avisos, cancelar, &h);
    // Told before closing: a driver may hang in its cancel or close.
    if (avisos.resultado) avisos.resultado(r);
    if (h) {
        sane_cancel(h);
        sane_close(h);
    }
    return r;
}

ResultadoEscaneo Escanear(const PeticionEscaneo& peticion, const std::function<void(const QImage&)>& pagina,
                          const std::atomic<bool>* cancelar)
{
    AvisosEscaneo avisos;
    avisos.pagina = pagina;
    return Escanear(peticion, avisos, cancelar);
}

DialogoSeleccionEscaner::DialogoSeleccionEscaner(const QList<DispositivoEscaner>& dispositivos, int actual, QWidget* padre)
    : QDialog(padre), m_lista(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Seleccionar origen"));
    setObjectName(QStringLiteral("DialogoSeleccionEscaner"));
    m_lista->setObjectName(QStringLiteral("lista"));
    for (const DispositivoEscaner& d : dispositivos) m_lista->addItem(d.descripcion());
    m_lista->setCurrentRow(actual >= 0 && actual < dispositivos.size() ? actual : EscanerPorDefecto(dispositivos));
    auto* botones = new QDialogButtonBox(this);
    auto* seleccionar = botones->addButton(QStringLiteral("Seleccionar"), QDialogButtonBox::AcceptRole);
    seleccionar->setObjectName(QStringLiteral("bSeleccionar"));
    seleccionar->setDefault(true);
    botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("bCancelar"));
    connect(botones, &QDialogButtonBox::accepted, this, [this] {
        if (elegido() >= 0) accept();
    });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_lista, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(m_lista);
    capa->addWidget(botones);
    resize(380, 240);
}

int DialogoSeleccionEscaner::elegido() const
{
    return m_lista->currentItem() && m_lista->currentItem()->isSelected() ? m_lista->currentRow() : -1;
}

int SeleccionarEscaner(const QList<DispositivoEscaner>& dispositivos, int actual, QWidget* padre)
{
    DialogoSeleccionEscaner d(dispositivos, actual, padre);
    return d.exec() == QDialog::Accepted ? d.elegido() : -1;
}

} // namespace plataforma
