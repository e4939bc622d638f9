// Files written whole or not at all; see ficheroentero.h.
#include "ficheroentero.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plataforma {

namespace {

// What is kept in memory before it is handed to the system.
constexpr qsizetype kBloque = 64 * 1024;

// The permissions a new file of the user gets (what the process's umask lets through), so that
// other workstations read the documents as before: a temporary file is made private.
mode_t permisosNuevos()
{
    static const mode_t permisos = [] {
        mode_t mascara = 022;
        QFile estado(QStringLiteral("/proc/self/status"));
        if (estado.open(QIODevice::ReadOnly))
            for (const QByteArray& linea : estado.readAll().split('\n'))
                if (linea.startsWith("Umask:")) {
                    bool ok = false;
                    const uint m = linea.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok) mascara = static_cast<mode_t>(m);
                }
        return static_cast<mode_t>(0666 & ~mascara);
    }();
    return permisos;
}

// Codes that say what went wrong with the disk or the folder.
bool hablaDelDisco(int codigo)
{
    switch (codigo) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO:
    case EFBIG:
        return true;
    default:
        return false;
    }
}

// The cause read from the folder itself, when the writer could not tell it.
int causaEnCarpeta(const QByteArray& carpeta)
{
    struct statvfs s {};
    if (::statvfs(carpeta.constData(), &s) == 0) {
        if (s.f_flag & ST_RDONLY) return EROFS;
        if (s.f_bavail == 0) return ENOSPC;
    }
    if (::access(carpeta.constData(), W_OK) != 0) return errno == EROFS ? EROFS : EACCES;
    return EIO;
}

// A file system that cannot sync (some network and special ones) has written it all the same.
bool sincronizar(int fd)
{
    if (::fsync(fd) == 0) return true;
    return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

} // namespace

QString MotivoEscritura(int codigo)
{
    switch (codigo) {
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
    case EDQUOT: return QStringLiteral("se ha agotado el espacio de disco reservado al usuario");
    case EROFS: return QStringLiteral("la carpeta es de solo lectura");
    case EACCES:
    case EPERM: return QStringLiteral("no hay permiso para escribir en la carpeta");
    case ENOENT: return QStringLiteral("la carpeta no existe");
    case ENOTDIR: return QStringLiteral("la ruta no es una carpeta");
    case EISDIR: return QStringLiteral("ya hay una carpeta con ese nombre");
    case EEXIST: return QStringLiteral("ya existe un fichero con ese nombre");
    case EIO: return QStringLiteral("error de lectura o escritura en el disco");
    case EFBIG: return QStringLiteral("el fichero es demasiado grande para el disco");
    case ENAMETOOLONG: return QStringLiteral("el nombre del fichero es demasiado largo");
    case EMFILE:
    case ENFILE: return QStringLiteral("hay demasiados ficheros abiertos");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("el fichero está en uso");
    default: return QStringLiteral("error del sistema número %1").arg(codigo);
    }
}

QString MensajeEscritura(const QString& fichero, int codigo)
{
    return QStringLiteral("No se ha podido escribir el fichero %1: %2").arg(fichero, MotivoEscritura(codigo));
}

FicheroEntero::FicheroEntero(QString destino) : m_destino(std::move(destino)), m_real(m_destino) {}

FicheroEntero::~FicheroEntero()
{
    if (!m_colocado) descartar();
}

bool FicheroEntero::abrir()
{
    if (isOpen() || m_colocado) return false;
    // A name that is a link to a file: the file it links to is written, the link stays.
    const QFileInfo enlace(m_destino);
    m_real = enlace.isSymLink() ? enlace.symLinkTarget() : m_destino;
    const QFileInfo info(m_real);
    if (info.fileName().isEmpty()) {
        anotar(EISDIR);
        return false;
    }
    QByteArray plantilla = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(plantilla.data(), O_CLOEXEC);
    if (fd < 0) {
        anotar(errno);
        return false;
    }
    m_fd = fd;
    m_provisional = plantilla;
    m_codigo = 0;
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QString FicheroEntero::rutaProvisional() const
{
    m_porNombre = true;
    return QFile::decodeName(m_provisional);
}

void FicheroEntero::fallo(int codigo)
{
    if (m_codigo) return;
    if (!hablaDelDisco(codigo)) codigo = causaEnCarpeta(QFile::encodeName(QFileInfo(m_real).absolutePath()));
    m_codigo = codigo;
}

void FicheroEntero::anotar(int codigo)
{
    if (!m_codigo) m_codigo = codigo ? codigo : EIO;
}

qint64 FicheroEntero::readData(char*, qint64) { return -1; }

qint64 FicheroEntero::writeData(const char* datos, qint64 largo)
{
    if (m_fd < 0 || m_codigo) return -1;
    m_pendiente.append(datos, static_cast<qsizetype>(largo));
    if (m_pendiente.size() >= kBloque && !vaciar()) return -1;
    return largo;
}

bool FicheroEntero::vaciar()
{
    const char* p = m_pendiente.constData();
    qsizetype queda = m_pendiente.size();
    while (queda > 0) {
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(queda));
        if (n < 0) {
            if (errno == EINTR) continue;
            anotar(errno);
            m_pendiente.clear();
            setErrorString(error());
            return false;
        }
        p += n;
        queda -= n;
    }
    m_pendiente.clear();
    return true;
}

void FicheroEntero::cerrarDescriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void FicheroEntero::quitarProvisional()
{
    if (!m_provisional.isEmpty()) ::unlink(m_provisional.constData());
    m_provisional.clear();
}

bool FicheroEntero::colocar(bool sinSobrescribir)
{
    if (m_colocado) return true;
    if (m_provisional.isEmpty()) {
        anotar(EBADF);
        return false;
    }
    if (!m_codigo) vaciar();
    // What a library wrote by name may be another file by now (written aside and renamed over
    // it): synced through its name.
    if (!m_codigo && m_porNombre) {
        const int fd = ::open(m_provisional.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !sincronizar(fd)) anotar(errno);
        if (fd >= 0) ::close(fd);
    }
    if (!m_codigo && m_fd >= 0) {
        if (!sincronizar(m_fd)) anotar(errno);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && !m_codigo) anotar(errno);
    }
    // A file put over an earlier one keeps its permissions; a new one gets a new file's.
    const QByteArray destino = QFile::encodeName(m_real);
    struct stat anterior {};
    const mode_t permisos = ::stat(destino.constData(), &anterior) == 0 && S_ISREG(anterior.st_mode) ? (anterior.st_mode & 07777)
                                                                                                     : permisosNuevos();
    if (!m_codigo && ::chmod(m_provisional.constData(), permisos) != 0) anotar(errno);
    if (m_codigo) {
        descartar();
        return false;
    }
    int r = 0;
    if (sinSobrescribir) {
        r = ::renameat2(AT_FDCWD, m_provisional.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that kind of move: a second name, then the first one gone.
            r = ::link(m_provisional.constData(), destino.constData());
            if (r == 0) ::unlink(m_provisional.constData());
        }
    } else {
        r = ::rename(m_provisional.constData(), destino.constData());
    }
    if (r != 0) {
        anotar(errno);
        descartar();
        return false;
    }
    m_provisional.clear();
    m_colocado = true;
    QIODevice::close();
    // The move itself made durable; the file is in place whatever this says.
    const QByteArray carpeta = QFile::encodeName(QFileInfo(m_real).absolutePath());
    const int dir = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void FicheroEntero::descartar()
{
    cerrarDescriptor();
    quitarProvisional();
    m_pendiente.clear();
    if (isOpen()) QIODevice::close();
}

QString FicheroEntero::error() const { return m_codigo ? MensajeEscritura(m_destino, m_codigo) : QString(); }

QString FicheroEntero::motivo() const { return m_codigo ? MotivoEscritura(m_codigo) : QString(); }

bool EscribirFicheroEntero(const QString& destino, const QByteArray& datos, QString* error, bool sinSobrescribir)
{
    FicheroEntero f(destino);
    if (f.abrir() && f.write(datos) == datos.size() && f.colocar(sinSobrescribir)) return true;
    f.descartar();
    if (error) *error = f.error();
    return false;
}

} // namespace plataforma
