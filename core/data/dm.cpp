// Data module and units of work; see dm.h.
#include "dm.h"

#include "esquema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>

Tdm* dm = nullptr;

Tdm::Tdm()
{
    transacion.anadirBase(&datos);
    transacion.anadirBase(&dbInformes);
}

Tdm::~Tdm()
{
    try {
        desconectar();
    } catch (...) {
    }
    if (dm == this) dm = nullptr;
}

static QString unir(const QString& carpeta, const QString& fichero)
{
    const bool windows = carpeta.contains('\\');
    const QChar sep = windows ? QChar('\\') : QChar('/');
    QString c = carpeta;
    while (c.endsWith(sep) && c.size() > 1) c.chop(1);
    return c + sep + QStringLiteral("DATOS") + sep + fichero;
}

QString Tdm::nombreDatos(const QString& rutaDatos) { return unir(rutaDatos, QStringLiteral("DatxSP77.IB")); }
QString Tdm::nombreInformes(const QString& rutaDatos) { return unir(rutaDatos, QStringLiteral("LISTADOSX.IB")); }

void Tdm::conectar(const QString& rutaDatos, bool crearSiFalta)
{
    datos.setNombre(nombreDatos(rutaDatos));
    dbInformes.setNombre(nombreInformes(rutaDatos));
    Esquema::prepararBase(datos, Esquema::Principal, crearSiFalta);
    Esquema::prepararBase(dbInformes, Esquema::Informes, crearSiFalta);
    datos.abrir();
    dbInformes.abrir();
    transacion.iniciar();
}

void Tdm::desconectar()
{
    if (transacion.activa()) transacion.commit();
    dbInformes.cerrar();
    datos.cerrar();
}

int Tdm::ejecutar(const QString& sql, const QVariantMap& params) { return fb::ejecutar(datos, transacion, sql, params); }
QVariantMap Tdm::primeraFila(const QString& sql, const QVariantMap& params) { return fb::primeraFila(datos, transacion, sql, params); }
QVariant Tdm::escalar(const QString& sql, const QVariantMap& params) { return fb::escalar(datos, transacion, sql, params); }
fb::ResultadoProcedimiento Tdm::procedimiento(const QString& nombre, const QVariantMap& entradas)
{
    return fb::ejecutarProcedimiento(datos, transacion, nombre, entradas);
}
int Tdm::nuevoCodigo(const QString& procedimiento)
{
    return fb::ejecutarProcedimiento(datos, transacion, procedimiento).primero().toInt();
}

// ---------------------------------------------------------------- UnidadTrabajo

UnidadTrabajo::UnidadTrabajo(Tdm& modulo) : m_dm(modulo)
{
    static QAtomicInt contador;
    m_nombre = QStringLiteral("UT_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
    m_dm.transacion.puntoGuardado(m_nombre);
    m_abierta = true;
}

UnidadTrabajo::~UnidadTrabajo()
{
    if (m_abierta) {
        try {
            deshacer();
        } catch (...) {
        }
    }
}

void UnidadTrabajo::confirmar(bool conCommit)
{
    if (!m_abierta) return;
    m_dm.transacion.liberarPunto(m_nombre);
    m_abierta = false;
    if (conCommit) m_dm.commitRetaining();
}

void UnidadTrabajo::deshacer()
{
    if (!m_abierta) return;
    m_abierta = false;
    m_dm.transacion.volverAPunto(m_nombre);
    m_dm.transacion.liberarPunto(m_nombre);
}
