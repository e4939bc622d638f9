// Data module, its transactions and the units of work; see dm.h.
#include "dm.h"

#include "esquema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>

Tdm* dm = nullptr;

// ---------------------------------------------------------------- TransaccionPrograma

TransaccionPrograma::TransaccionPrograma(Tdm& modulo) : m_dm(modulo) {}

bool TransaccionPrograma::activa() const { return m_dm.m_lecturaDatos.activa(); }

void TransaccionPrograma::iniciar()
{
    if (m_dm.datos.conectada()) m_dm.m_lecturaDatos.iniciar();
    if (m_dm.dbInformes.conectada()) m_dm.m_lecturaInformes.iniciar();
}

void TransaccionPrograma::commit()
{
    throw std::logic_error("dm->transacion no se confirma: cada escritura es una UnidadTrabajo que confirma la suya");
}

void TransaccionPrograma::rollback()
{
    throw std::logic_error("dm->transacion no se deshace: una UnidadTrabajo sin confirmar se deshace sola");
}

fb::Transaccion& TransaccionPrograma::paraSentencia(fb::BaseDatos& bd, Uso uso)
{
    if (m_dm.enUnidad()) {
        fb::Transaccion& t = m_dm.m_escritura;
        // Everything a unit does on its database runs in its transaction, reads included (they
        // see its writes, and what they set, such as a context variable, stays for its writes).
        // A read of the other database has nothing of the unit to see: that database's reader.
        if (uso == Uso::Lectura && t.activa() && !t.bases().contains(&bd)) return m_dm.lector(bd);
        fb::Transaccion& r = m_dm.escrituraDeUnidad(&bd);
        if (uso != Uso::Lectura) m_dm.m_unidadEscribio = true;
        return r;
    }
    if (uso != Uso::Escritura) return m_dm.lector(bd); // a lock outside a unit: the reader refuses it
    // A statement that writes outside any unit is a unit of its own, on its database only.
    if (!m_dm.m_implicita.activa()) m_dm.iniciarEscritura(m_dm.m_implicita, &bd);
    return m_dm.m_implicita;
}

void TransaccionPrograma::finSentencia(fb::Transaccion& usada, bool bien)
{
    if (&usada != &m_dm.m_implicita || !usada.activa()) return;
    if (!bien) {
        try {
            usada.rollback();
        } catch (const fb::ErrorBD&) {
        }
        return;
    }
    try {
        usada.commit();
    } catch (...) {
        try {
            usada.rollback();
        } catch (const fb::ErrorBD&) {
        }
        throw;
    }
}

// ---------------------------------------------------------------- Tdm

Tdm::Tdm() : transacion(*this)
{
    m_lecturaDatos.anadirBase(&datos);
    m_lecturaInformes.anadirBase(&dbInformes);
}

Tdm::~Tdm()
{
    try {
        desconectar();
    } catch (...) {
        abandonar();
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
    m_lecturaDatos.iniciar();
    m_lecturaInformes.iniciar();
}

void Tdm::desconectar()
{
    // A unit still open here was never confirmed: nothing of it is kept.
    for (fb::Transaccion* t : {&m_escritura, &m_implicita})
        if (t->activa()) t->rollback();
    // The readers wrote nothing: their end commits nothing.
    for (fb::Transaccion* t : {&m_lecturaDatos, &m_lecturaInformes})
        if (t->activa()) t->commit();
    dbInformes.cerrar();
    datos.cerrar();
}

void Tdm::abandonar()
{
    for (fb::Transaccion* t : {&m_escritura, &m_implicita, &m_lecturaDatos, &m_lecturaInformes}) {
        try {
            t->rollback();
        } catch (...) {
        }
    }
    for (fb::BaseDatos* b : {&dbInformes, &datos}) {
        try {
            b->cerrar();
        } catch (...) {
        }
    }
}

fb::Transaccion& Tdm::lector(fb::BaseDatos& bd)
{
    if (&bd == &datos) return m_lecturaDatos;
    if (&bd == &dbInformes) return m_lecturaInformes;
    throw fb::ErrorBD(QStringLiteral("La base de datos %1 no es del módulo de datos").arg(bd.nombre()), 0, {});
}

void Tdm::iniciarEscritura(fb::Transaccion& t, fb::BaseDatos* solo)
{
    t.quitarBases();
    if (solo) {
        t.anadirBase(solo);
    } else {
        t.anadirBase(&datos);
        t.anadirBase(&dbInformes);
    }
    t.setEsperaBloqueo(m_esperaBloqueo);
    t.iniciar();
}

fb::Transaccion& Tdm::escrituraDeUnidad(fb::BaseDatos* bd)
{
    fb::Transaccion& t = m_escritura;
    if (t.activa() && bd && !t.bases().contains(bd) && !m_unidadEscribio && t.bases().size() == 1) {
        // The unit has only read so far, on the other database: it moves to this one (what it
        // read is read; its cursors there are read to the end first).
        auto avisos = std::move(m_alTerminar);
        m_alTerminar.clear();
        for (auto& [id, f] : avisos) {
            try {
                f();
            } catch (...) {
            }
        }
        t.commit();
        for (UnidadTrabajo* u : m_unidades) u->m_punto = false;
    }
    if (t.activa()) {
        if (bd && !t.bases().contains(bd))
            throw fb::ErrorBD(QStringLiteral("Esta unidad de trabajo ya escribe en %1 y no puede escribir también en %2: una "
                                             "operación que escribe en las dos bases de datos se abre con "
                                             "UnidadTrabajo(UnidadTrabajo::Ambas).")
                                  .arg(t.bases().isEmpty() ? QString() : t.bases().first()->nombre(), bd->nombre()),
                              0, {});
        return t;
    }
    iniciarEscritura(t, bd);
    m_unidadEscribio = false;
    // The inner units open now get their savepoints here, at the start: undoing one of them
    // undoes all it did.
    for (UnidadTrabajo* u : m_unidades)
        if (!u->exterior() && !u->m_punto) {
            t.puntoGuardado(u->m_nombre);
            u->m_punto = true;
        }
    return t;
}

int Tdm::alTerminarUnidad(std::function<void()> f)
{
    if (!enUnidad()) return 0;
    m_alTerminar.emplace_back(++m_ultimoAviso, std::move(f));
    return m_ultimoAviso;
}

void Tdm::quitarAlTerminarUnidad(int id)
{
    std::erase_if(m_alTerminar, [id](const auto& e) { return e.first == id; });
}

void Tdm::despuesDeUnidad(std::function<void(bool)> f)
{
    if (enUnidad()) m_despues.push_back(std::move(f));
}

void Tdm::terminarUnidad(bool confirmar)
{
    // What was read in the unit's transaction is read now, while it still runs.
    auto avisos = std::move(m_alTerminar);
    m_alTerminar.clear();
    for (auto& [id, f] : avisos) {
        try {
            f();
        } catch (...) {
        }
    }
    // Whatever the end, those waiting for it hear how it went.
    struct Avisar {
        std::vector<std::function<void(bool)>> lista;
        bool confirmada = false;
        ~Avisar()
        {
            for (auto& f : lista) {
                try {
                    f(confirmada);
                } catch (...) {
                }
            }
        }
    } despues{std::move(m_despues)};
    m_despues.clear();
    if (!confirmar) {
        if (m_escritura.activa()) m_escritura.rollback();
        return;
    }
    try {
        if (m_escritura.activa()) m_escritura.commit();
        despues.confirmada = true;
    } catch (...) {
        try {
            m_escritura.rollback();
        } catch (const fb::ErrorBD&) {
        }
        throw;
    }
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

UnidadTrabajo::UnidadTrabajo(Tdm& modulo, Bases bases) : m_dm(modulo)
{
    if (!m_dm.m_unidades.empty()) {
        static QAtomicInt contador;
        m_nombre = QStringLiteral("UT_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
        if (m_dm.m_escritura.activa()) {
            m_dm.m_escritura.puntoGuardado(m_nombre);
            m_punto = true;
        }
    }
    m_dm.m_unidades.push_back(this);
    m_abierta = true;
    if (bases == Ambas) {
        try {
            if (!m_dm.m_escritura.activa()) m_dm.escrituraDeUnidad(nullptr);
            else if (m_dm.m_escritura.bases().size() < 2)
                throw fb::ErrorBD(QStringLiteral("Una unidad de trabajo sobre las dos bases de datos no puede abrirse dentro de "
                                                 "otra que ya escribe en una sola."),
                                  0, {});
        } catch (...) {
            m_dm.m_unidades.pop_back();
            m_abierta = false;
            throw;
        }
    }
}

UnidadTrabajo::~UnidadTrabajo()
{
    if (m_abierta) {
        try {
            cerrar(false);
        } catch (...) {
        }
    }
}

void UnidadTrabajo::confirmar() { cerrar(true); }

void UnidadTrabajo::deshacer() { cerrar(false); }

void UnidadTrabajo::cerrar(bool confirmar)
{
    if (!m_abierta) return;
    if (m_dm.m_unidades.empty() || m_dm.m_unidades.back() != this)
        throw std::logic_error("UnidadTrabajo: se cierra una unidad con otra más interior abierta");
    m_abierta = false;
    m_dm.m_unidades.pop_back();
    if (!exterior()) {
        if (!m_punto) return; // nothing was written while it was open
        if (!confirmar) m_dm.m_escritura.volverAPunto(m_nombre);
        m_dm.m_escritura.liberarPunto(m_nombre);
        return;
    }
    // The outermost unit: while its readers finish, statements still go to its transaction.
    m_dm.m_unidades.push_back(this);
    struct Quitar {
        Tdm& m;
        ~Quitar() { m.m_unidades.pop_back(); }
    } quitar{m_dm};
    m_dm.terminarUnidad(confirmar);
}
