// Scanning through the helper program; see escanerproceso.h.
//
// What goes through the pipes, each message as its length (4 bytes) and its content:
// - to the helper, on standard input: the request (device and options); afterwards one byte "C"
//   asks it to cancel, and the end of the input does too (the program has gone);
// - from the helper, on standard output: "A" (the scanner is alive), "P" (a page), and last "R"
//   (the result of a scan) or "L" (the list of scanners).
#include "platform/escanerproceso.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QtEndian>

#include <sane/sane.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <pthread.h>

#include <sys/prctl.h>
#include <unistd.h>

namespace plataforma {

namespace {

constexpr quint8 kVivo = 'A';
constexpr quint8 kPagina = 'P';
constexpr quint8 kResultado = 'R';
constexpr quint8 kLista = 'L';
constexpr char kCancelar = 'C';

QByteArray mensaje(const QByteArray& contenido)
{
    QByteArray m(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(contenido.size()), m.data());
    return m + contenido;
}

template <class F>
QByteArray componer(quint8 tipo, F&& escribir)
{
    QByteArray contenido;
    QDataStream s(&contenido, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << tipo;
    escribir(s);
    return mensaje(contenido);
}

void escribirImagen(QDataStream& s, const QImage& i)
{
    s << qint32(i.width()) << qint32(i.height()) << qint32(i.format()) << qint32(i.dotsPerMeterX())
      << qint32(i.dotsPerMeterY())
      << QByteArray::fromRawData(reinterpret_cast<const char*>(i.constBits()), qsizetype(i.sizeInBytes()));
}

bool leerImagen(QDataStream& s, QImage* i)
{
    qint32 ancho, alto, formato, ppmx, ppmy;
    QByteArray datos;
    s >> ancho >> alto >> formato >> ppmx >> ppmy >> datos;
    if (s.status() != QDataStream::Ok || ancho <= 0 || alto <= 0 || formato <= QImage::Format_Invalid ||
        formato >= QImage::NImageFormats)
        return false;
    QImage r(ancho, alto, QImage::Format(formato));
    if (r.isNull() || r.sizeInBytes() != datos.size()) return false;
    std::memcpy(r.bits(), datos.constData(), size_t(datos.size()));
    r.setDotsPerMeterX(ppmx);
    r.setDotsPerMeterY(ppmy);
    *i = r;
    return true;
}

} // namespace

QString ProgramaEscaner()
{
    const QString junto = QCoreApplication::applicationDirPath() + QStringLiteral("/pleitora-escaner");
    if (QFileInfo(junto).isExecutable()) return junto;
#ifdef PLEITORA_ESCANER_CONSTRUIDO
    if (QFileInfo(QStringLiteral(PLEITORA_ESCANER_CONSTRUIDO)).isExecutable()) return QStringLiteral(PLEITORA_ESCANER_CONSTRUIDO);
#endif
    return junto;
}

EscanerAparte::EscanerAparte(QObject* padre) : QObject(padre), m_silencio(new QTimer(this)), m_plazoCancelar(new QTimer(this))
{
    m_silencio->setSingleShot(true);
    m_plazoCancelar->setSingleShot(true);
    connect(m_silencio, &QTimer::timeout, this,
            [this] { terminar(EstadoEscaner::SinRespuesta, QStringLiteral("el escáner no responde")); });
    connect(m_plazoCancelar, &QTimer::timeout, this,
            [this] { terminar(EstadoEscaner::Cancelado, TextoEstadoSane(SANE_STATUS_CANCELLED)); });
}

EscanerAparte::~EscanerAparte()
{
    if (m_proceso) acabarProceso(m_proceso);
    if (m_saliente) acabarProceso(m_saliente);
}

void EscanerAparte::escanear(const PeticionEscaneo& peticion)
{
    QByteArray datos;
    QDataStream s(&datos, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << peticion.dispositivo << qint32(peticion.opciones.size());
    for (const auto& [nombre, valor] : peticion.opciones) s << nombre << valor;
    iniciar(Orden::Escanear, datos);
}

void EscanerAparte::listar() { iniciar(Orden::Listar, {}); }

void EscanerAparte::iniciar(Orden orden, const QByteArray& peticion)
{
    if (m_proceso) return;
    // The scanner is opened again: the helper still closing the last scan is not waited for.
    if (m_saliente) acabarProceso(m_saliente);
    m_orden = orden;
    m_cancelado = false;
    m_recibido.clear();
    m_proceso = new QProcess;
    QProcess* p = m_proceso;
    p->setProgram(ProgramaEscaner());
    p->setArguments({orden == Orden::Escanear ? QStringLiteral("escanear") : QStringLiteral("listar")});
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper ends with the program, even when the program ends without ending it.
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(p, &QProcess::readyReadStandardOutput, this, &EscanerAparte::leer);
    // Queued: told after escanear() or listar() has returned. A call that arrives once this
    // work has ended (it was queued before) belongs to no work any longer.
    const quint64 serie = ++m_serie;
    connect(
        p, &QProcess::errorOccurred, this,
        [this, serie](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart && serie == m_serie && m_proceso)
                terminar(EstadoEscaner::Error,
                         QStringLiteral("no se ha podido iniciar el programa del escáner (%1)").arg(m_proceso->program()));
        },
        Qt::QueuedConnection);
    connect(
        p, &QProcess::finished, this,
        [this, serie] {
            if (serie != m_serie || !m_proceso) return;
            leer(); // the last messages
            if (!m_proceso) return;
            if (m_cancelado)
                terminar(EstadoEscaner::Cancelado, TextoEstadoSane(SANE_STATUS_CANCELLED));
            else
                terminar(EstadoEscaner::Error, QStringLiteral("el programa del escáner se ha cerrado inesperadamente"));
        },
        Qt::QueuedConnection);
    p->start();
    p->write(mensaje(peticion));
    m_silencio->start(m_espera);
}

void EscanerAparte::cancelar()
{
    if (!m_proceso || m_cancelado) return;
    m_cancelado = true;
    m_proceso->write(QByteArray(1, kCancelar));
    m_plazoCancelar->start(PlazoFinEscaner);
}

void EscanerAparte::leer()
{
    if (!m_proceso) return;
    const QByteArray llegado = m_proceso->readAllStandardOutput();
    if (llegado.isEmpty()) return;
    // Any news is a sign of life.
    if (!m_cancelado) m_silencio->start(m_espera);
    m_recibido += llegado;
    qsizetype inicio = 0;
    while (m_proceso && m_recibido.size() - inicio >= 4) {
        const quint32 largo = qFromBigEndian<quint32>(m_recibido.constData() + inicio);
        if (m_recibido.size() - inicio - 4 < qsizetype(largo)) break;
        const QByteArray contenido = m_recibido.mid(inicio + 4, largo);
        inicio += 4 + qsizetype(largo);
        QDataStream s(contenido);
        s.setVersion(QDataStream::Qt_6_4);
        quint8 tipo = 0;
        s >> tipo;
        if (tipo == kVivo) continue;
        if (tipo == kPagina && m_orden == Orden::Escanear) {
            QImage imagen;
            if (!leerImagen(s, &imagen)) {
                terminar(EstadoEscaner::Error, QStringLiteral("el programa del escáner ha enviado una imagen que no se puede leer"));
                return;
            }
            // A page that arrives after a cancellation was asked for is not kept.
            if (!m_cancelado) emit pagina(imagen);
        } else if (tipo == kResultado && m_orden == Orden::Escanear) {
            ResultadoEscaneo r;
            qint32 estado, paginas;
            s >> estado >> paginas >> r.dispositivo >> r.error;
            r.estado = EstadoEscaner(estado);
            r.paginas = paginas;
            if (m_cancelado && r.estado == EstadoEscaner::Correcto) r.estado = EstadoEscaner::Cancelado;
            terminarEscaneo(r);
            return;
        } else if (tipo == kLista && m_orden == Orden::Listar) {
            ListaEscaneres l;
            qint32 estado, cuantos;
            s >> estado >> l.error >> cuantos;
            l.estado = EstadoEscaner(estado);
            for (qint32 i = 0; i < cuantos && s.status() == QDataStream::Ok; ++i) {
                DispositivoEscaner d;
                s >> d.nombre >> d.fabricante >> d.modelo >> d.tipo;
                l.dispositivos.append(d);
            }
            if (m_cancelado) l.estado = EstadoEscaner::Cancelado;
            terminarLista(l);
            return;
        }
    }
    m_recibido.remove(0, inicio);
}

void EscanerAparte::terminar(EstadoEscaner estado, const QString& error)
{
    if (!m_proceso) return;
    acabarProceso(m_proceso);
    m_proceso = nullptr;
    if (m_orden == Orden::Escanear) {
        ResultadoEscaneo r;
        r.estado = estado;
        r.error = error;
        terminarEscaneo(r);
    } else {
        ListaEscaneres l;
        l.estado = estado;
        l.error = error;
        terminarLista(l);
    }
}

void EscanerAparte::soltarProceso()
{
    m_silencio->stop();
    m_plazoCancelar->stop();
    m_recibido.clear();
    if (!m_proceso) return;
    QProcess* p = m_proceso;
    m_proceso = nullptr;
    disconnect(p, nullptr, this, nullptr);
    // The helper closes the scanner and ends by itself; one that hangs there is ended.
    p->closeWriteChannel();
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        return;
    }
    m_saliente = p;
    connect(p, &QProcess::finished, p, &QObject::deleteLater);
    QTimer::singleShot(PlazoFinEscaner, p, [p] { p->kill(); });
}

void EscanerAparte::terminarEscaneo(const ResultadoEscaneo& r)
{
    soltarProceso();
    emit escaneoTerminado(r);
}

void EscanerAparte::terminarLista(const ListaEscaneres& l)
{
    soltarProceso();
    emit listaTerminada(l);
}

void EscanerAparte::acabarProceso(QProcess* p)
{
    disconnect(p, nullptr, this, nullptr);
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        return;
    }
    // Not waited for: the object goes once the helper has gone.
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->kill();
}

// --- The helper program ---------------------------------------------------------------------

namespace {

// Writes all of `datos` to the descriptor; false when the program has gone.
bool escribirTodo(int fd, const QByteArray& datos)
{
    const char* p = datos.constData();
    qsizetype queda = datos.size();
    while (queda > 0) {
        const ssize_t n = ::write(fd, p, size_t(queda));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        queda -= n;
    }
    return true;
}

bool leerTodo(int fd, char* destino, qsizetype cuanto)
{
    while (cuanto > 0) {
        const ssize_t n = ::read(fd, destino, size_t(cuanto));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        destino += n;
        cuanto -= n;
    }
    return true;
}

// For the tests of the program: a helper whose scanner never answers ("colgar"), or hangs once
// asked to cancel ("colgar-al-cancelar"), as a driver that deadlocks does.
[[noreturn]] void colgarse()
{
    sigset_t todas;
    sigfillset(&todas);
    pthread_sigmask(SIG_BLOCK, &todas, nullptr);
    for (;;) ::pause();
}

} // namespace

int ServirEscaner(int argc, char** argv)
{
    // Standard output carries the answer alone: what a driver prints goes to standard error.
    const int salida = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    // A program that has gone makes writes fail instead of ending the helper mid-scan.
    std::signal(SIGPIPE, SIG_IGN);
    const QByteArray orden = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QByteArray prueba = qgetenv("PLEITORA_ESCANER_PRUEBA");

    char largo[4];
    if (!leerTodo(STDIN_FILENO, largo, 4)) return 2;
    QByteArray peticion(qsizetype(qFromBigEndian<quint32>(largo)), Qt::Uninitialized);
    if (!leerTodo(STDIN_FILENO, peticion.data(), peticion.size())) return 2;

    // The program's cancellation, or its end, comes on standard input.
    static std::atomic<bool> cancelar{false};
    static std::atomic<bool> pedidoCancelar{false};
    std::thread([] {
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == kCancelar) break;
        }
        pedidoCancelar = true;
        if (qgetenv("PLEITORA_ESCANER_PRUEBA") != "colgar-al-cancelar") cancelar = true;
    }).detach();

    if (prueba == "colgar") colgarse();

    bool enviado = true;
    auto enviar = [&](const QByteArray& m) {
        if (enviado) enviado = escribirTodo(salida, m);
        if (!enviado) cancelar = true;
    };

    if (orden == "listar") {
        ListarEscaneres([&](const ListaEscaneres& l) {
            enviar(componer(kLista, [&](QDataStream& s) {
                s << qint32(l.estado) << l.error << qint32(l.dispositivos.size());
                for (const DispositivoEscaner& d : l.dispositivos) s << d.nombre << d.fabricante << d.modelo << d.tipo;
            }));
        });
    } else if (orden == "escanear") {
        PeticionEscaneo p;
        QDataStream s(peticion);
        s.setVersion(QDataStream::Qt_6_4);
        qint32 cuantas = 0;
        s >> p.dispositivo >> cuantas;
        for (qint32 i = 0; i < cuantas && s.status() == QDataStream::Ok; ++i) {
            QString nombre;
            QVariant valor;
            s >> nombre >> valor;
            p.opciones.append({nombre, valor});
        }
        QElapsedTimer ultimo;
        AvisosEscaneo avisos;
        avisos.avance = [&] {
            if (pedidoCancelar && prueba == "colgar-al-cancelar") colgarse();
            // Often enough for the program, not a message per block read.
            if (ultimo.isValid() && ultimo.elapsed() < 200) return;
            ultimo.start();
            enviar(componer(kVivo, [](QDataStream&) {}));
        };
        avisos.pagina = [&](const QImage& i) { enviar(componer(kPagina, [&](QDataStream& s) { escribirImagen(s, i); })); };
        avisos.resultado = [&](const ResultadoEscaneo& r) {
            enviar(componer(kResultado, [&](QDataStream& s) {
                s << qint32(r.estado) << qint32(r.paginas) << r.dispositivo << r.error;
            }));
        };
        Escanear(p, avisos, &cancelar);
    } else {
        return 2;
    }
    ::close(salida);
    // The reader of standard input may still be waiting: nothing is left to tidy up.
    std::fflush(stderr);
    ::_exit(0);
}

} // namespace plataforma
