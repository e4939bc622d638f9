// Firewall layer: records the rules, changes nothing; see cortafuegos.h.
#include "cortafuegos.h"

#include <QCoreApplication>
#include <QMutex>

namespace plataforma {

// One lock serialises every read and write of the recorded rules, so calls from any thread append
// in a single order.
static QMutex s_mutex;
static QList<ReglaCortafuegos> s_reglas;

void AutorizarAplicacionFirewall(const QString& nombre)
{
    QMutexLocker l(&s_mutex);
    // An application rule carries this program's path and no port.
    s_reglas.append({nombre, QCoreApplication::applicationFilePath(), 0});
}

void AbrirPuertoFirewall(int puerto, const QString& nombre)
{
    QMutexLocker l(&s_mutex);
    s_reglas.append({nombre, QString(), puerto});
}

QList<ReglaCortafuegos> reglasCortafuegos()
{
    QMutexLocker l(&s_mutex);
    // Returns the list by value, taken while locked.
    return s_reglas;
}

void limpiarReglasCortafuegos()
{
    QMutexLocker l(&s_mutex);
    s_reglas.clear();
}

} // namespace plataforma
