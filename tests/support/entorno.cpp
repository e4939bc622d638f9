// Test environment; see entorno.h.
#include "entorno.h"

#include "core/data/esquema.h"
#include "core/state/globales.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace prueba {

static QString s_carpeta;

QString carpetaTemporal()
{
    if (s_carpeta.isEmpty()) {
        QString base = qEnvironmentVariable("PLEITORA_TEST_TMP");
        if (base.isEmpty()) base = QDir::tempPath() + QStringLiteral("/pleitora-tests");
        s_carpeta = QStringLiteral("%1/p%2-%3").arg(base).arg(::getpid()).arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        QDir().mkpath(s_carpeta);
    }
    return s_carpeta;
}

void prepararEntorno()
{
    const QString t = carpetaTemporal();
    QDir().mkpath(t + QStringLiteral("/firebird-lock"));
    qputenv("FIREBIRD_LOCK", (t + QStringLiteral("/firebird-lock")).toLocal8Bit());
    // The program folder and the per-user runtime folder live in the scratch folder too.
    QDir().mkpath(t + QStringLiteral("/home"));
    qputenv("PLEITORA_UNIDAD", (t + QStringLiteral("/home")).toLocal8Bit());
    QDir().mkpath(t + QStringLiteral("/run"));
    ::chmod((t + QStringLiteral("/run")).toLocal8Bit().constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", (t + QStringLiteral("/run")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit([] {
        if (!qEnvironmentVariableIsSet("PLEITORA_CONSERVAR_TMP")) QDir(carpetaTemporal()).removeRecursively();
    });
}

// The first fixture of a process builds the databases from the scripts; later ones copy the
// closed files, which is the same database byte for byte.
static QString plantilla()
{
    static QMutex m;
    static QString ruta;
    QMutexLocker l(&m);
    if (!ruta.isEmpty()) return ruta;
    const QString r = carpetaTemporal() + QStringLiteral("/plantilla");
    {
        Tdm t;
        t.conectar(r, true);
        t.desconectar();
    }
    // A test database needs no write to disk at each commit: a killed process loses nothing
    // either way (the pages are in the system's cache), and on a busy machine the waits for the
    // disk made fixtures that fill rows the slowest of the suite. Copies keep the setting.
    for (const char* f : {"DatxSP77.IB", "LISTADOSX.IB"})
        QProcess::execute(QStringLiteral("gfix"),
                          {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                           QStringLiteral("async"), r + QStringLiteral("/DATOS/") + QLatin1String(f)});
    ruta = r;
    return ruta;
}

static void copiarBases(const QString& desde, const QString& hasta)
{
    QDir().mkpath(hasta + QStringLiteral("/DATOS"));
    for (const char* f : {"DatxSP77.IB", "LISTADOSX.IB"})
        QFile::copy(desde + QStringLiteral("/DATOS/") + f, hasta + QStringLiteral("/DATOS/") + f);
}

BaseDatosPrueba::BaseDatosPrueba(int hasta)
{
    static QAtomicInt n;
    m_carpeta = carpetaTemporal() + QStringLiteral("/bd%1").arg(n.fetchAndAddRelaxed(1) + 1);
    QDir(m_carpeta).removeRecursively();
    m_dm = std::make_unique<Tdm>();
    if (hasta >= 0) {
        m_dm->datos.setNombre(Tdm::nombreDatos(m_carpeta));
        QDir().mkpath(m_carpeta + QStringLiteral("/DATOS"));
        Esquema::prepararBase(m_dm->datos, Esquema::Principal, true, hasta);
        m_dm->datos.cerrar();
    } else {
        copiarBases(plantilla(), m_carpeta);
    }
    m_dm->conectar(m_carpeta, true);
    m_anterior = dm;
    dm = m_dm.get();
    RutaDatos = m_carpeta;
    RutaCompartida = m_carpeta;
    region.Pais = QStringLiteral("España");
    region.Moneda = QStringLiteral("EUR");
    personal = TRegistroPersonal{};
    personal.CodUsuario = 0;
    personal.Usuario = QStringLiteral("ADMINISTRADOR");
    personal.Administrador = QStringLiteral("S");
    for (QString* f : {&personal.SoloSuAgenda, &personal.solosusexpedientes, &personal.OcultarPrivilegios,
                       &personal.OcultarConfiguracion, &personal.OcultarTablas, &personal.OcultarFacturacion,
                       &personal.OcultarDisenoPlantillas, &personal.OcultarDisenoFacturas,
                       &personal.ocultarHacerFacturas, &personal.ocultar_contabilidad})
        *f = QStringLiteral("N");
}

BaseDatosPrueba::~BaseDatosPrueba()
{
    if (dm == m_dm.get()) dm = m_anterior;
    try {
        m_dm->desconectar();
    } catch (...) {
    }
    m_dm.reset();
    QDir(m_carpeta).removeRecursively();
}

std::unique_ptr<Tdm> BaseDatosPrueba::segundaConexion() const
{
    auto t = std::make_unique<Tdm>();
    t->conectar(m_carpeta, false);
    return t;
}

} // namespace prueba
