// A small disk of its own for the tests of what a writer does when the disk fails: a tmpfs the
// test mounts (it needs root and a system that lets it mount), filled up to a given free space,
// or remounted read-only. Where it cannot mount, montado() is false and motivo() says why: the
// test skips with that message.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace prueba {

class DiscoPrueba {
public:
    // A tmpfs of `bytes` mounted on a new empty folder.
    explicit DiscoPrueba(qint64 bytes = 1024 * 1024)
    {
        if (!m_punto.isValid()) {
            m_motivo = QStringLiteral("no se ha podido crear la carpeta de montaje");
            return;
        }
        const QByteArray opciones = "size=" + QByteArray::number(bytes) + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(m_punto.path()).constData(), "tmpfs", 0, opciones.constData()) != 0) {
            m_motivo = QStringLiteral("no se puede montar un tmpfs aquí (%1): hace falta ser root en un sistema que lo permita")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_montado = true;
    }
    ~DiscoPrueba()
    {
        if (m_montado) ::umount2(QFile::encodeName(m_punto.path()).constData(), MNT_DETACH);
    }
    DiscoPrueba(const DiscoPrueba&) = delete;
    DiscoPrueba& operator=(const DiscoPrueba&) = delete;

    bool montado() const { return m_montado; }
    const QString& motivo() const { return m_motivo; }
    QString carpeta() const { return m_punto.path(); }
    QString ruta(const QString& nombre) const { return QDir(carpeta()).filePath(nombre); }

    // Fills the disk with a file of its own until no more than `libres` bytes (to within a page)
    // are left.
    void llenar(qint64 libres = 0)
    {
        const QByteArray relleno = QFile::encodeName(ruta(QStringLiteral(".relleno")));
        const int fd = ::open(relleno.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return;
        const QByteArray bloque(4096, 'x');
        while (::write(fd, bloque.constData(), static_cast<size_t>(bloque.size())) > 0) {
        }
        const off_t lleno = ::lseek(fd, 0, SEEK_END);
        if (libres > 0) ::ftruncate(fd, std::max<off_t>(0, lleno - static_cast<off_t>(libres)));
        ::close(fd);
    }
    // Bytes free on the disk.
    qint64 libres() const
    {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(carpeta()).constData(), &s) != 0) return -1;
        return static_cast<qint64>(s.f_bavail) * static_cast<qint64>(s.f_frsize);
    }
    // The disk read-only (true) or writable again (false).
    bool soloLectura(bool si)
    {
        const unsigned long banderas = MS_REMOUNT | (si ? MS_RDONLY : 0);
        return ::mount("tmpfs", QFile::encodeName(carpeta()).constData(), "tmpfs", banderas, nullptr) == 0;
    }
    // The names in the folder, the filler left out (hidden files included).
    QSet<QString> nombres() const
    {
        QSet<QString> r;
        for (const QString& n : QDir(carpeta()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (n != QLatin1String(".relleno")) r.insert(n);
        return r;
    }

private:
    QTemporaryDir m_punto;
    QString m_motivo;
    bool m_montado = false;
};

// How a writer meets the disk: full before it starts, full on the way, read-only.
enum class FalloDisco { Lleno, LlenoAlEscribir, SoloLectura };

inline const char* nombreFallo(FalloDisco f)
{
    switch (f) {
    case FalloDisco::Lleno: return "disco lleno";
    case FalloDisco::LlenoAlEscribir: return "disco que se llena al escribir";
    case FalloDisco::SoloLectura: return "carpeta de solo lectura";
    }
    return "";
}

// The reason the message must give.
inline QString motivoFallo(FalloDisco f)
{
    return f == FalloDisco::SoloLectura ? QStringLiteral("la carpeta es de solo lectura") : QStringLiteral("no queda espacio en el disco");
}

// Bytes left free for a writer that fills the disk on the way: less than anything it writes.
constexpr qint64 kLibresAlEscribir = 16 * 1024;

// Puts the disk in the state of `f`.
inline bool prepararFallo(DiscoPrueba& disco, FalloDisco f)
{
    switch (f) {
    case FalloDisco::Lleno: disco.llenar(0); return disco.libres() < 4096;
    case FalloDisco::LlenoAlEscribir: disco.llenar(kLibresAlEscribir); return disco.libres() > 0 && disco.libres() <= kLibresAlEscribir + 4096;
    case FalloDisco::SoloLectura: return disco.soloLectura(true);
    }
    return false;
}

inline QByteArray leerFichero(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool escribirFichero(const QString& fichero, const QByteArray& datos)
{
    QFile f(fichero);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size() && f.flush();
}

} // namespace prueba
