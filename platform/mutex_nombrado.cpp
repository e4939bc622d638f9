// Named mutex over QLockFile; see mutex_nombrado.h.
#include "mutex_nombrado.h"

#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace plataforma {

// Each held name keeps its QLockFile alive here; removing the entry drops the last pointer to it,
// and QLockFile unlocks its file when destroyed.
static QHash<QString, std::shared_ptr<QLockFile>>& tomados()
{
    static QHash<QString, std::shared_ptr<QLockFile>> h;
    return h;
}

QString ficheroMutex(const QString& nombre)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QString seguro = nombre;
    // A slash would point into another folder, so each becomes an underscore; "a/b" and "a_b"
    // therefore share one lock file.
    seguro.replace('/', '_');
    return dir + QStringLiteral("/pleitora-mutex-") + seguro + QStringLiteral(".lock");
}

bool AplicacionArrancada(const QString& nombre)
{
    // A name this process already holds counts as not started, without trying its lock again.
    if (tomados().contains(nombre)) return false;
    auto lf = std::make_shared<QLockFile>(ficheroMutex(nombre));
    lf->setStaleLockTime(0); // a lock is stale only when its process is gone
    // Zero means no waiting: a lock held elsewhere, or one that cannot be created, gives true at
    // once.
    if (!lf->tryLock(0)) return true;
    tomados().insert(nombre, lf);
    return false;
}

void LiberarMutex(const QString& nombre)
{
    tomados().remove(nombre);
}

} // namespace plataforma
