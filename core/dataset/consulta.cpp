// The data set: see consulta.h.
#include "consulta.h"

#include "core/data/dm.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QApplication>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

struct FilaConsulta {
    QVariantList valores;     // one per field, calculated ones included
    QVariantList originales;  // as read or last applied (empty for a new row)
    Consulta::Cambio cambio = Consulta::Cambio::Ninguno;
    int posicionBorrada = -1; // where a deleted row was, to bring it back
    // The originals are what the database holds (read, or read again after a write); false for
    // a row this data set wrote and did not read back, whose stored values it cannot know.
    bool originalesDeBase = true;
};

// The list read behind the row a data set was opened on by its key: the rows before it, as the
// cursor hands them over, and the key it is recognised by when the cursor reaches it.
struct Consulta::Relleno {
    std::vector<Consulta::PFila> previas;
    std::vector<std::pair<int, QVariant>> clave;
    bool ejecutado = false;
};

// One side of the rows held around a row: the statements that read it, nearest row first, one
// after the other (where nulls come last in that direction, the rows with no value in the
// order's first field come by a statement of their own, so that each reads from an index); each
// runs when the one before it has given its last row.
struct TramoVentana {
    std::vector<std::unique_ptr<fb::Sentencia>> sentencias;
    size_t actual = 0;
    bool ejecutada = false;
    bool vacio() const { return actual >= sentencias.size(); }
    // Positions on the next row, in the statement it returns; nullptr when none is left.
    fb::Sentencia* siguiente()
    {
        while (actual < sentencias.size()) {
            fb::Sentencia& s = *sentencias[actual];
            if (!ejecutada) {
                s.ejecutar();
                ejecutada = true;
            }
            if (s.siguiente()) return &s;
            s.cerrarCursor();
            ++actual;
            ejecutada = false;
        }
        return nullptr;
    }
    // The statement whose cursor is open now, if any.
    const fb::Sentencia* abierta() const { return !vacio() && ejecutada ? sentencias[actual].get() : nullptr; }
    void cerrar()
    {
        for (auto& s : sentencias) s->cerrarCursor();
        actual = sentencias.size();
        ejecutada = false;
    }
};

// The rows held around a row read by its key: the rows before them, read backwards, and the
// rows after them, each from where the row stands in the list's order.
struct Consulta::Ventana {
    TramoVentana antes; // empty once read up to the list's first row
    TramoVentana tras;
};

namespace {

constexpr int PaqueteLectura = 100;
// Rows of the list read at once, before the row opened by its key shows: a short list (or a row
// near its start) is in its place straight away; a longer one is read behind it.
constexpr int RellenoInmediato = 256;
// Milliseconds of reading at a time behind that row, while the program idles.
constexpr qint64 RellenoPorPaso = 8;
// Rows of a closed list from which they are let go of in a thread of their own: freeing a few
// hundred thousand rows takes a tenth of a second or more the user would wait for.
constexpr size_t FilasSoltarAparte = 20000;
// Milliseconds of a step the user waits for before the wait window shows.
constexpr qint64 EsperaVisible = 700;
// Rows read at once on each side of a row shown with the rows around it.
constexpr int FilasAlrededor = 100;
// Rows read at a time before those held, when everything before them is needed.
constexpr int PaqueteAntes = 2000;

bool esTexto(fb::Tipo t) { return t == fb::Tipo::Texto || t == fb::Tipo::BlobTexto; }

QString sinEspaciosFinales(QString s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    s.truncate(n);
    return s;
}

bool esMoneda(const QVariant& v) { return v.typeId() == qMetaTypeId<Currency>(); }

Currency aMoneda(const QVariant& v)
{
    if (v.isNull()) return {};
    if (esMoneda(v)) return v.value<Currency>();
    if (v.typeId() == QMetaType::QString) return Currency::deTexto(v.toString().trimmed());
    return Currency::deDouble(v.toDouble());
}

// Same value for the purpose of "did it change": amounts compare exactly in ten-thousandths.
bool mismos(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (esMoneda(a) || esMoneda(b)) return aMoneda(a) == aMoneda(b);
    return a == b;
}

bool mismasListas(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!mismos(a.at(i), b.at(i))) return false;
    return true;
}

// The query without its own ORDER BY (the order of the outermost select, not of a sub-select),
// to read it as a derived table by its key; "" when the query limits its rows itself (FIRST,
// SKIP, ROWS): then the one row is not what the list holds.
QString sinOrdenExterior(const QString& sql)
{
    const int n = static_cast<int>(sql.size());
    int nivel = 0;
    int orden = -1;
    auto letra = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && sql.at(j) != c) ++j;
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int fin = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
        } else if (c == QLatin1Char('(')) {
            ++nivel;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (nivel > 0) --nivel;
            ++i;
        } else if (letra(c)) {
            int j = i;
            while (j < n && letra(sql.at(j))) ++j;
            const QString palabra = sql.mid(i, j - i).toUpper();
            if (palabra == QLatin1String("FIRST") || palabra == QLatin1String("SKIP") || palabra == QLatin1String("ROWS")
                || palabra == QLatin1String("FETCH") || palabra == QLatin1String("OFFSET"))
                return {};
            if (nivel == 0 && palabra == QLatin1String("ORDER") && orden < 0) {
                int k = j;
                while (k < n && sql.at(k).isSpace()) ++k;
                if (sql.mid(k, 2).compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0 && (k + 2 >= n || !letra(sql.at(k + 2))))
                    orden = i;
            }
            i = j;
        } else {
            ++i;
        }
    }
    return orden < 0 ? sql : sql.left(orden);
}

bool esIdentificador(const QString& nombre)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(nombre).hasMatch();
}

// The items of the outermost ORDER BY ("A.FECHA DESC", "2"...), each as its expression and
// whether it is descending; false when the query has none, limits its rows, or orders by
// anything but plain columns or column numbers (an expression, a collation, NULLS FIRST...).
struct ItemOrden {
    QString expresion; // upper case
    bool descendente = false;
};
bool ordenExterior(const QString& sql, std::vector<ItemOrden>& items)
{
    const QString base = sinOrdenExterior(sql);
    if (base.trimmed().isEmpty() || base.size() >= sql.size()) return false;
    QString resto = sql.mid(base.size()).trimmed();
    static const QRegularExpression inicio(QStringLiteral("^ORDER\\s+BY\\s+"), QRegularExpression::CaseInsensitiveOption);
    const auto m = inicio.match(resto);
    if (!m.hasMatch()) return false;
    resto = resto.mid(m.capturedLength());
    if (resto.contains(QLatin1Char('(')) || resto.contains(QLatin1Char('"')) || resto.contains(QLatin1Char('\''))
        || resto.contains(QLatin1String("--")) || resto.contains(QLatin1String("/*")))
        return false;
    static const QRegularExpression item(
        QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_$]*(?:\\.[A-Za-z][A-Za-z0-9_$]*)?|[0-9]+)\\s*(ASC|ASCENDING|DESC|DESCENDING)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    items.clear();
    for (const QString& parte : resto.split(QLatin1Char(','))) {
        const auto mi = item.match(parte);
        if (!mi.hasMatch()) return false;
        items.push_back({mi.captured(1).toUpper(), mi.captured(2).toUpper().startsWith(QLatin1String("DESC"))});
    }
    return !items.empty();
}

// The table an alias of the query's FROM stands for ("A" in "... join EXPEDIENTES_ACTUACIONES A
// on ..."); the alias itself when it is used as no alias (a table named in full). Empty when
// the text does not say.
QString tablaDeAlias(const QString& sql, const QString& alias)
{
    static const QStringList palabras{QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("JOIN"),
                                      QStringLiteral("ON"), QStringLiteral("AND"), QStringLiteral("OR"),
                                      QStringLiteral("WHERE"), QStringLiteral("BY"), QStringLiteral("NOT"),
                                      QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("INNER"),
                                      QStringLiteral("OUTER"), QStringLiteral("FULL"), QStringLiteral("AS"),
                                      QStringLiteral("IN"), QStringLiteral("IS"), QStringLiteral("NULL"),
                                      QStringLiteral("DISTINCT"), QStringLiteral("ALL"), QStringLiteral("THEN"),
                                      QStringLiteral("ELSE"), QStringLiteral("WHEN"), QStringLiteral("END"),
                                      QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("UNION")};
    const QRegularExpression re(QStringLiteral("\\b([A-Za-z][A-Za-z0-9_$]*)\\s+(?:AS\\s+)?%1\\b(?!\\s*\\.)")
                                    .arg(QRegularExpression::escape(alias)),
                                QRegularExpression::CaseInsensitiveOption);
    QString tabla;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const QString t = it.next().captured(1).toUpper();
        if (palabras.contains(t)) continue;
        if (!tabla.isEmpty() && tabla != t) return {}; // the same alias twice: no telling
        tabla = t;
    }
    return tabla.isEmpty() ? alias.toUpper() : tabla;
}

QStringList nombresUnicos(const QString& sql)
{
    QStringList nombres;
    fb::traducirParametros(sql, &nombres);
    nombres.removeDuplicates();
    return nombres;
}

} // namespace

// ---------------------------------------------------------------- ValorCampo

QString ValorCampo::texto() const
{
    if (m_valor.isNull()) return {};
    switch (m_def->tipo) {
    case fb::Tipo::Fecha: {
        const QDateTime d = fechaHora();
        if (!d.isValid()) return {};
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy")) : d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case fb::Tipo::Flotante:
        if (esMoneda(m_valor)) {
            QString t = m_valor.value<Currency>().aTexto(4);
            while (t.endsWith('0')) t.chop(1);
            if (t.endsWith('.')) t.chop(1);
            return t;
        }
        return QString::number(m_valor.toDouble(), 'g', 15);
    case fb::Tipo::Blob:
        return QString::fromUtf8(m_valor.toByteArray());
    default:
        if (esMoneda(m_valor)) return m_valor.value<Currency>().aTexto(2);
        return m_valor.toString();
    }
}

qint64 ValorCampo::entero64() const
{
    if (m_valor.isNull()) return 0;
    if (esMoneda(m_valor)) return m_valor.value<Currency>().redondeado(0).diezmilesimas() / Currency::Escala;
    switch (m_valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qRound64(m_valor.toDouble());
    case QMetaType::QString:
        return m_valor.toString().trimmed().toLongLong();
    default:
        return m_valor.toLongLong();
    }
}

int ValorCampo::entero() const { return static_cast<int>(entero64()); }

double ValorCampo::flotante() const
{
    if (m_valor.isNull()) return 0.0;
    if (esMoneda(m_valor)) return m_valor.value<Currency>().aDouble();
    if (m_valor.typeId() == QMetaType::QString) return aMoneda(m_valor).aDouble();
    return m_valor.toDouble();
}

Currency ValorCampo::moneda() const { return aMoneda(m_valor); }

QDateTime ValorCampo::fechaHora() const
{
    if (m_valor.isNull()) return {};
    if (m_valor.typeId() == QMetaType::QDate) return QDateTime(m_valor.toDate(), QTime(0, 0));
    if (m_valor.typeId() == QMetaType::QString)
        return QDateTime(QDate::fromString(m_valor.toString().trimmed(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    return m_valor.toDateTime();
}

QDate ValorCampo::fecha() const { return fechaHora().date(); }

bool ValorCampo::fechaVacia() const
{
    const QDateTime d = fechaHora();
    return !d.isValid() || fb::esFechaCero(d);
}

QByteArray ValorCampo::bytes() const
{
    if (m_valor.isNull()) return {};
    if (m_valor.typeId() == QMetaType::QByteArray) return m_valor.toByteArray();
    return m_valor.toString().toUtf8();
}

// ---------------------------------------------------------------- RegistroConsulta / Campo

ValorCampo RegistroConsulta::campo(const QString& nombre) const
{
    const int i = m_q->indiceCampo(nombre);
    if (i < 0) throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(m_q->objectName(), nombre));
    return ValorCampo(m_q->m_campos[static_cast<size_t>(i)], m_fila ? m_fila->valores.value(i) : QVariant());
}

QVariant RegistroConsulta::valor(const QString& nombre) const { return campo(nombre).valor(); }

const DefCampo& Campo::def() const { return m_q->defCampo(m_i); }

ValorCampo Campo::leer() const { return ValorCampo(def(), m_q->valorEn(m_q->filaActual(), m_i)); }

QVariant Campo::valor() const { return m_q->valorEn(m_q->filaActual(), m_i); }

QVariant Campo::valorOriginal() const
{
    const int f = m_q->filaActual();
    if (f < 0) return {};
    return m_q->m_filas[static_cast<size_t>(f)]->originales.value(m_i);
}

void Campo::setValor(const QVariant& v) { m_q->escribirValor(m_i, v); }

void Campo::setFecha(const QDate& d) { setValor(d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant()); }

// ---------------------------------------------------------------- Consulta

Consulta::Consulta(QObject* padre, const QString& nombre) : QObject(padre)
{
    if (!nombre.isEmpty()) setObjectName(nombre);
}

Consulta::~Consulta()
{
    for (const auto& c : std::as_const(m_conexionesMaestra)) disconnect(c);
    quitarAvisoUnidad();
}

Tdm* Consulta::moduloDatos() const
{
    Tdm* m = m_modulo ? m_modulo : dm;
    if (!m) throw ErrorConsulta(QStringLiteral("%1: no hay módulo de datos").arg(objectName()));
    return m;
}

void Consulta::quitarAvisoUnidad()
{
    if (m_avisoUnidad && m_moduloAviso) m_moduloAviso->quitarAlTerminarUnidad(m_avisoUnidad);
    m_avisoUnidad = 0;
    m_moduloAviso = nullptr;
}

void Consulta::vigilarCursor()
{
    // A cursor opened inside a unit of work lives in the unit's transaction, which ends at its
    // commit. A data set holding changes not written yet reads its remaining rows before that;
    // any other one is read again, at its row, once the unit has ended (a long list is not read
    // whole for that).
    quitarAvisoUnidad();
    if (!cursoresAbiertos() || m_bd || m_tr || !m_sel) return;
    Tdm* m = moduloDatos();
    const fb::Sentencia* cursor = m_sel.get();
    if (m_ventana) {
        cursor = m_ventana->antes.abierta();
        if (!cursor) cursor = m_ventana->tras.abierta();
        if (!cursor) return;
    }
    if (!m->enUnidad() || !m->esTransaccionDeUnidad(cursor->transaccionCursor())) return;
    m_moduloAviso = m;
    m_avisoUnidad = m->alTerminarUnidad([this, m] {
        m_avisoUnidad = 0;
        m_moduloAviso = nullptr;
        if (!cursoresAbiertos()) return;
        if (editando() || hayCambiosPendientes()) {
            completarRelleno();
            leerTodo();
            return;
        }
        m_sel->cerrarCursor();
        m_ventana.reset();
        m_todoLeido = true;
        m->despuesDeUnidad([yo = QPointer<Consulta>(this)](bool) {
            if (!yo || !yo->activa()) return;
            try {
                yo->refrescar();
            } catch (...) {
            }
        });
    });
}

void Consulta::enUnidad(const std::function<void()>& paso)
{
    if (m_tr) {
        // A transaction of the caller's own: a savepoint of it.
        static QAtomicInt contador;
        const QString punto = QStringLiteral("CONSULTA_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
        m_tr->puntoGuardado(punto);
        try {
            paso();
            m_tr->liberarPunto(punto);
        } catch (...) {
            try {
                m_tr->volverAPunto(punto);
                m_tr->liberarPunto(punto);
            } catch (...) {
            }
            throw;
        }
        return;
    }
    UnidadTrabajo uow(*moduloDatos());
    paso();
    uow.confirmar();
}

QString Consulta::textoRegistroModificado()
{
    return QStringLiteral("Otro usuario ha modificado este registro después de que usted lo leyera: sus cambios no se han grabado.");
}

QString Consulta::textoRegistroYaEliminado()
{
    return QStringLiteral("Otro usuario ya ha eliminado este registro.");
}

QString Consulta::textoRegistroEliminado()
{
    return QStringLiteral("Otro usuario ha eliminado este registro después de que usted lo leyera: sus cambios no se han grabado.");
}

void Consulta::setConexion(fb::BaseDatos* b, fb::Transaccion* t)
{
    m_bd = b;
    m_tr = t;
    m_sel.reset();
    m_sentencias.clear();
}

fb::BaseDatos& Consulta::bd() const
{
    if (m_bd) return *m_bd;
    Tdm* m = moduloDatos();
    return m_base == Base::Informes ? m->dbInformes : m->datos;
}

fb::Transaccion& Consulta::tr() const
{
    if (m_tr) return *m_tr;
    return moduloDatos()->transacion;
}

void Consulta::setSql(const QString& sql)
{
    // A new text closes the data set: its rows belong to the old one.
    if (sql != m_sql && activa()) cerrar();
    m_sql = sql;
}

QStringList Consulta::parametros() const { return nombresUnicos(m_sql); }

void Consulta::setParametro(const QString& nombre, const QVariant& valor) { m_params.insert(nombre.toUpper(), valor); }

void Consulta::setParametros(const QVariantMap& valores)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) setParametro(it.key(), it.value());
}

QVariant Consulta::parametro(const QString& nombre) const { return m_params.value(nombre.toUpper()); }

void Consulta::definirCampo(const QString& nombre, fb::Tipo tipo, int longitud)
{
    DefCampo d;
    d.nombre = nombre.toUpper();
    d.tipo = tipo;
    d.longitud = longitud;
    m_definidos.push_back(d);
}

void Consulta::definirCalculado(const QString& nombre, fb::Tipo tipo, FuncionCalculo funcion, int longitud)
{
    DefCampo d;
    d.nombre = nombre.toUpper();
    d.tipo = tipo;
    d.longitud = longitud;
    d.calculado = true;
    m_calculados.push_back({d, std::move(funcion)});
}

void Consulta::prepararSeleccion()
{
    fb::BaseDatos& b = bd();
    if (!m_sel || m_selBd != &b || m_selHandle != *b.handle()) {
        m_sentencias.clear();
        m_sel = std::make_unique<fb::Sentencia>(b, tr());
        m_selBd = &b;
        m_selHandle = *b.handle();
    }
    if (m_sel->sql() != m_sql) m_sel->setSql(m_sql);
}

std::vector<DefCampo> Consulta::camposDeSentencia() const
{
    std::vector<DefCampo> r;
    for (const fb::Columna& c : m_sel->columnas()) {
        DefCampo d;
        d.nombre = c.nombre;
        d.tipo = c.tipo;
        d.longitud = c.longitud;
        d.escala = c.escala;
        d.campoTabla = c.campo;
        d.tabla = c.tabla;
        r.push_back(d);
    }
    return r;
}

void Consulta::comprobarActiva() const
{
    if (!activa()) throw ErrorConsulta(QStringLiteral("%1: la consulta está cerrada").arg(objectName()));
}

void Consulta::abrir() { abrirInterno(nullptr, nullptr); }

bool Consulta::abrirEn(const QVariantMap& valores)
{
    if (activa()) cerrar();
    bool hallada = false;
    if (abrirInterno(&valores, &hallada)) return hallada;
    return localizar(valores);
}

bool Consulta::irAClave(const QVariantMap& valores)
{
    comprobarActiva();
    comprobarModoNavegacion();
    std::vector<std::pair<int, QVariant>> buscados;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        const int i = indiceCampo(it.key());
        if (i < 0) throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), it.key()));
        buscados.emplace_back(i, it.value());
    }
    for (int i = 0; i < static_cast<int>(m_filas.size()); ++i)
        if (coincide(*m_filas[static_cast<size_t>(i)], buscados, {})) {
            moverA(i);
            return true;
        }
    // Changes not applied yet would go with the rows: the list is read down to the row instead.
    if (m_memoria || (!cursoresAbiertos() && !m_relleno && hayCambiosPendientes())) return false;
    if (hayCambiosPendientes()) return localizar(valores);
    QVariantList fila;
    switch (leerPorClave(valores, m_paramsAbiertos, fila)) {
    case PorClave::Ninguna: return false;
    case PorClave::Imposible: return localizar(valores);
    case PorClave::Hallada: break;
    }
    return abrirEn(valores);
}

Consulta::PorClave Consulta::leerPorClave(const QVariantMap& valores, const QVariantMap& parametros, QVariantList& fila, bool* unica)
{
    if (unica) *unica = false;
    const QString base = sinOrdenExterior(m_sql);
    if (base.trimmed().isEmpty() || valores.isEmpty() || !m_sel) return PorClave::Imposible;
    QStringList condiciones;
    QVariantMap p = parametros;
    int k = 0;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        if (it.value().isNull() || !esIdentificador(it.key())) return PorClave::Imposible;
        const QString nombre = QStringLiteral("PLEITORA_CLAVE_%1").arg(++k);
        condiciones.append(QStringLiteral("PLEITORA_K.%1 = :%2").arg(it.key().toUpper(), nombre));
        p.insert(nombre, it.value());
    }
    try {
        fb::Sentencia s(bd(), tr(), QStringLiteral("SELECT * FROM (%1) PLEITORA_K WHERE %2").arg(base, condiciones.join(QStringLiteral(" AND "))));
        s.setParams(p);
        s.ejecutar();
        // The derived table must give the very columns of the list, in its order.
        const auto& cols = s.columnas();
        const auto& lista = m_sel->columnas();
        bool mismas = cols.size() == lista.size();
        for (size_t i = 0; mismas && i < cols.size(); ++i) mismas = cols[i].nombre == lista[i].nombre;
        if (!mismas) {
            s.cerrarCursor();
            return PorClave::Imposible;
        }
        if (!s.siguiente()) return PorClave::Ninguna;
        fila.clear();
        for (size_t i = 0; i < cols.size(); ++i) fila.append(s.valor(static_cast<int>(i)));
        if (unica) *unica = !s.siguiente();
        s.cerrarCursor();
        return PorClave::Hallada;
    } catch (const fb::ErrorBD&) {
        // Not a derived table the database takes (unnamed or repeated columns...).
        return PorClave::Imposible;
    }
}

bool Consulta::abrirInterno(const QVariantMap* clave, bool* hallada)
{
    if (activa()) return false;
    antesDeAbrir(*this);
    std::vector<DefCampo> campos;
    const bool memoria = m_sql.trimmed().isEmpty();
    QVariantMap valores = m_params;
    QVariantList filaClave;
    bool porClave = false;
    bool claveUnica = false;
    PFila filaPorClave;
    bool resuelta = false;
    if (memoria) {
        if (m_definidos.empty()) throw ErrorConsulta(QStringLiteral("%1: la consulta no tiene SQL").arg(objectName()));
        campos = m_definidos;
    } else {
        prepararSeleccion();
        const QVariantMap deMaestra = parametrosDeMaestra();
        for (auto it = deMaestra.cbegin(); it != deMaestra.cend(); ++it) valores.insert(it.key(), it.value());
        m_sel->limpiarParams();
        m_sel->setParams(valores);
        if (clave) {
            if (!m_sel->preparada()) m_sel->preparar();
            if (m_sel->esSelect()) {
                const PorClave r = leerPorClave(*clave, valores, filaClave, &claveUnica);
                porClave = r == PorClave::Hallada;
                resuelta = r != PorClave::Imposible;
            }
        }
        // Standing on the row read by its key, the list's cursor is opened when its rows are
        // read behind it.
        if (!porClave) m_sel->ejecutar();
        if (!m_sel->esSelect()) {
            m_sel->cerrarCursor();
            throw ErrorConsulta(QStringLiteral("%1: la sentencia no devuelve filas").arg(objectName()));
        }
        campos = camposDeSentencia();
    }

    if (emitir()) emit antesDeReiniciar();
    m_campos = std::move(campos);
    m_indicesCalculados.clear();
    for (const Calculado& c : m_calculados) {
        m_indicesCalculados.push_back(static_cast<int>(m_campos.size()));
        m_campos.push_back(c.def);
    }
    m_indice.clear();
    for (size_t i = 0; i < m_campos.size(); ++i)
        if (!m_indice.contains(m_campos[i].nombre.toUpper())) m_indice.insert(m_campos[i].nombre.toUpper(), static_cast<int>(i));
    m_filas.clear();
    m_ventana.reset();
    m_pendientes.clear();
    m_clavesEscritas.clear();
    m_paramsAbiertos = valores;
    m_memoria = memoria;
    m_todoLeido = memoria;
    m_estado = Estado::Navegando;
    m_modificado = false;
    m_copiaEdicion.clear();
    if (porClave) {
        auto f = std::make_shared<FilaConsulta>();
        f->valores = filaClave;
        while (f->valores.size() < static_cast<qsizetype>(m_campos.size())) f->valores.append(QVariant());
        calcular(*f);
        f->originales = f->valores;
        filaPorClave = f;
        m_filas.push_back(f);
        // The rows around it at once, when the list's order says where they are; else the list
        // is read behind it.
        if (!claveUnica || !abrirVentana()) {
            m_relleno = std::make_unique<Relleno>();
            for (auto it = clave->cbegin(); it != clave->cend(); ++it) {
                const int i = indiceCampo(it.key());
                m_relleno->clave.emplace_back(i, f->valores.value(i));
            }
        }
    } else {
        try {
            if (PFila f = leerFila()) m_filas.push_back(f);
        } catch (...) {
            m_estado = Estado::Inactiva;
            m_todoLeido = true;
            m_filas.clear();
            if (emitir()) emit reiniciada();
            throw;
        }
    }
    m_actual = filaPorClave ? posicionDe(filaPorClave.get()) : (m_filas.empty() ? -1 : 0);
    m_bof = m_actual <= 0 && !hayFilasAntes();
    m_eof = m_filas.empty();
    if (!porClave || !m_relleno) vigilarCursor();
    if (emitir()) {
        emit reiniciada();
        emit estadoCambiado(m_estado);
        emit desplazada(m_actual);
        emit datosCambiados(QString());
    }
    despuesDeAbrir(*this);
    if (!m_filas.empty()) despuesDeDesplazar(*this);
    if (hallada) *hallada = porClave;
    if (m_relleno && !pasoRelleno(RellenoPorPaso, RellenoInmediato)) programarRelleno();
    return porClave || resuelta;
}

std::unique_ptr<Consulta> Consulta::copiaDeLectura(QObject* padre) const
{
    auto c = std::make_unique<Consulta>(padre, objectName());
    c->m_modulo = m_modulo;
    c->m_base = m_base;
    c->m_bd = m_bd;
    c->m_tr = m_tr;
    c->m_sql = m_sql;
    c->m_params = activa() ? m_paramsAbiertos : m_params;
    c->m_definidos = m_definidos;
    c->m_calculados = m_calculados;
    c->m_clave = camposClave();
    return c;
}

void Consulta::soltarFilasLeidas()
{
    comprobarActiva();
    if (editando() || hayCambiosPendientes())
        throw ErrorConsulta(QStringLiteral("%1: hay cambios sin grabar").arg(objectName()));
    completarRelleno();
    if (emitir()) emit antesDeReiniciar();
    m_filas.clear();
    m_actual = -1;
    m_bof = true;
    m_eof = m_todoLeido;
    if (emitir()) {
        emit reiniciada();
        emit desplazada(-1);
    }
}

// ---------------------------------------------------------------- the list read behind a row

void Consulta::programarRelleno()
{
    const quint64 generacion = ++m_generacionRelleno;
    QTimer::singleShot(0, this, [this, generacion] {
        if (!m_relleno || generacion != m_generacionRelleno) return;
        try {
            if (!pasoRelleno(RellenoPorPaso)) programarRelleno();
        } catch (const fb::ErrorBD& e) {
            MostrarMensaje(e.mensaje(), mtError, mbOk);
        }
    });
}

void Consulta::completarRelleno()
{
    // What is left of the list is read now; when that takes a while (a row far down a long
    // list), the wait window shows, as for the other long steps.
    QElapsedTimer reloj;
    reloj.start();
    std::unique_ptr<TfrmProceso> espera;
    auto esperar = [&] {
        if (!espera && reloj.elapsed() >= EsperaVisible && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            espera = std::make_unique<TfrmProceso>();
            espera->mostrar();
        }
    };
    while (m_relleno && !pasoRelleno(50)) esperar();
    // The rows before those held around a row, every one of them.
    leerAntes(std::numeric_limits<int>::max(), esperar);
}

void Consulta::ponerDelante(std::vector<PFila> nuevas)
{
    // Rows read backwards from before the first row held, nearest first: they go before it in
    // the list's order, the current row staying the same row.
    if (nuevas.empty()) return;
    std::reverse(nuevas.begin(), nuevas.end());
    const int k = static_cast<int>(nuevas.size());
    m_leyendo = true;
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{m_leyendo};
    if (emitir()) emit filasAInsertar(0, k - 1);
    nuevas.insert(nuevas.end(), m_filas.begin(), m_filas.end());
    m_filas = std::move(nuevas);
    if (m_actual >= 0) m_actual += k;
    m_bof = false;
    // A deleted row comes back where it was in the list.
    for (const PFila& f : m_pendientes)
        if (f->cambio == Cambio::Borrada && f->posicionBorrada >= 0) f->posicionBorrada += k;
    if (emitir()) emit filasInsertadas(0, k - 1);
}

void Consulta::dejarRelleno()
{
    m_relleno.reset();
    ++m_generacionRelleno;
}

bool Consulta::pasoRelleno(qint64 msMaximo, int filasMaximas)
{
    Relleno& r = *m_relleno;
    try {
        if (!r.ejecutado) {
            m_sel->limpiarParams();
            m_sel->setParams(m_paramsAbiertos);
            m_sel->ejecutar();
            r.ejecutado = true;
            // Opened inside a unit of work, the cursor ends with it: the list is read again then.
            vigilarCursor();
        }
        QElapsedTimer reloj;
        reloj.start();
        for (int n = 1;; ++n) {
            if (filasMaximas >= 0 && n > filasMaximas) return false;
            if (msMaximo >= 0 && (n % 64) == 0 && reloj.elapsed() >= msMaximo) return false;
            if (!m_sel->siguiente()) {
                terminarRelleno(false);
                return true;
            }
            PFila f = filaDelCursor();
            if (coincide(*f, r.clave, {})) {
                terminarRelleno(true);
                return true;
            }
            if (!m_clavesEscritas.isEmpty() && m_clavesEscritas.contains(claveDe(*f))) continue;
            r.previas.push_back(std::move(f));
        }
    } catch (...) {
        // The list could not be read: the data set keeps the one row it stands on.
        dejarRelleno();
        if (m_sel) m_sel->cerrarCursor();
        m_todoLeido = true;
        throw;
    }
}

void Consulta::terminarRelleno(bool hallada)
{
    // The row read by its key (as it is now: edited, saved...) takes its place in the list; the
    // copy the cursor brought is dropped.
    std::vector<PFila> filas = std::move(m_relleno->previas);
    dejarRelleno();
    if (!hallada) m_todoLeido = true;
    const int delante = static_cast<int>(filas.size());
    if (emitir()) emit antesDeReiniciar();
    filas.insert(filas.end(), m_filas.begin(), m_filas.end());
    m_filas = std::move(filas);
    if (m_actual >= 0) m_actual += delante;
    if (m_actual > 0) m_bof = false;
    if (!m_todoLeido) vigilarCursor();
    if (emitir()) {
        emit reiniciada();
        emit desplazada(m_actual);
    }
}

// ---------------------------------------------------------------- the rows around a row

bool Consulta::hayFilasAntes() const { return m_ventana && !m_ventana->antes.vacio(); }

bool Consulta::ordenDeLista(std::vector<std::pair<int, bool>>& orden, int& deLista) const
{
    // The list's order as fields of the data set (each column of it named once in the list, of
    // a type the database compares), then the key's fields not in it: every row has one place.
    std::vector<ItemOrden> items;
    if (!m_sel || !ordenExterior(m_sql, items)) return false;
    const auto& cols = m_sel->columnas();
    const int nsql = static_cast<int>(cols.size());
    orden.clear();
    auto anadir = [&](int i, bool desc) {
        if (i < 0 || i >= nsql || !esIdentificador(cols[static_cast<size_t>(i)].nombre)) return false;
        const fb::Tipo t = cols[static_cast<size_t>(i)].tipo;
        if (t == fb::Tipo::Blob || t == fb::Tipo::BlobTexto || t == fb::Tipo::Otro) return false;
        for (const auto& o : orden)
            if (o.first == i) return true;
        orden.emplace_back(i, desc);
        return true;
    };
    for (const ItemOrden& it : items) {
        int indice = -1;
        bool numero = false;
        const int n = it.expresion.toInt(&numero);
        if (numero) {
            indice = n - 1;
        } else if (const int punto = static_cast<int>(it.expresion.indexOf(QLatin1Char('.'))); punto > 0) {
            const QString tabla = tablaDeAlias(sinOrdenExterior(m_sql), it.expresion.left(punto));
            const QString columna = it.expresion.mid(punto + 1);
            for (int i = 0; i < nsql; ++i) {
                const auto& c = cols[static_cast<size_t>(i)];
                if (c.tabla.compare(tabla, Qt::CaseInsensitive) != 0 || c.campo.compare(columna, Qt::CaseInsensitive) != 0) continue;
                if (indice >= 0) return false; // the same column twice in the list: no telling which
                indice = i;
            }
        } else {
            for (int i = 0; i < nsql; ++i) {
                if (cols[static_cast<size_t>(i)].nombre.compare(it.expresion, Qt::CaseInsensitive) != 0) continue;
                if (indice >= 0) return false;
                indice = i;
            }
        }
        if (!anadir(indice, it.descendente)) return false;
    }
    deLista = static_cast<int>(orden.size());
    const QStringList clave = camposClave();
    if (clave.isEmpty()) return false;
    for (const QString& c : clave)
        if (!anadir(indiceCampo(c), false)) return false;
    return true;
}

bool Consulta::tramoVentana(const std::vector<std::pair<int, bool>>& orden, int deLista, const FilaConsulta* fila, bool haciaAtras,
                            TramoVentana& tramo)
{
    // The rows after the row (or before it, read backwards) in the list's order, as statements
    // over the list: "after" is a greater value of the first field of the order, or the same and
    // after by the next ones, the key last. Nulls come first in an ascending order, as the
    // database sorts them. The key orders only rows that are alike in the list's own order, so
    // that an index of that order serves; the first field bounds where the index is entered.
    QVariantMap p = m_paramsAbiertos;
    const int n = static_cast<int>(orden.size());
    auto columna = [&](int k) {
        return QStringLiteral("PLEITORA_V.") + m_campos[static_cast<size_t>(orden[static_cast<size_t>(k)].first)].nombre.toUpper();
    };
    auto descendente = [&](int k) { return orden[static_cast<size_t>(k)].second != haciaAtras; };
    auto parametro = [&](int k) {
        const QVariant v = fila->valores.value(orden[static_cast<size_t>(k)].first);
        const QString par = QStringLiteral("PLEITORA_V_%1").arg(k + 1);
        if (!v.isNull()) p.insert(par, v);
        return std::make_pair(v.isNull(), QLatin1Char(':') + par);
    };
    // The fields from k on: beyond the row, or alike and beyond by the next ones.
    std::function<QString(int)> mas = [&](int k) -> QString {
        const QString col = columna(k);
        const auto [nulo, par] = parametro(k);
        const QString pasado = nulo ? (descendente(k) ? QStringLiteral("1 = 0") : QStringLiteral("%1 IS NOT NULL").arg(col))
                                    : (descendente(k) ? QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(col, par)
                                                      : QStringLiteral("%1 > %2").arg(col, par));
        if (k == n - 1) return pasado;
        const QString igual = nulo ? QStringLiteral("%1 IS NULL").arg(col) : QStringLiteral("%1 = %2").arg(col, par);
        return QStringLiteral("(%1 OR (%2 AND %3))").arg(pasado, igual, mas(k + 1));
    };
    QStringList partes;
    if (!fila) {
        partes << QStringLiteral("1 = 1"); // the whole list, from its end when read backwards
    } else {
        const QString col = columna(0);
        const auto [nulo, par] = parametro(0);
        const QString resto = n > 1 ? mas(1) : QString();
        if (!nulo && !descendente(0)) {
            partes << (n > 1 ? QStringLiteral("%1 >= %2 AND (%1 > %2 OR (%1 = %2 AND %3))").arg(col, par, resto)
                             : QStringLiteral("%1 > %2").arg(col, par));
        } else if (!nulo) {
            partes << (n > 1 ? QStringLiteral("%1 <= %2 AND (%1 < %2 OR (%1 = %2 AND %3))").arg(col, par, resto)
                             : QStringLiteral("%1 < %2").arg(col, par))
                   << QStringLiteral("%1 IS NULL").arg(col);
        } else if (!descendente(0)) {
            if (n > 1) partes << QStringLiteral("%1 IS NULL AND %2").arg(col, resto);
            partes << QStringLiteral("%1 IS NOT NULL").arg(col);
        } else if (n > 1) {
            partes << QStringLiteral("%1 IS NULL AND %2").arg(col, resto);
        }
    }
    QStringList porden;
    for (int k = 0; k < n && k < deLista; ++k)
        porden.append(columna(k) + (descendente(k) ? QStringLiteral(" DESC") : QString()));
    tramo = TramoVentana();
    for (const QString& condicion : std::as_const(partes)) {
        auto s = std::make_unique<fb::Sentencia>(bd(), tr(), QStringLiteral("SELECT * FROM (%1) PLEITORA_V WHERE %2 ORDER BY %3")
                                                                 .arg(sinOrdenExterior(m_sql), condicion, porden.join(QStringLiteral(", "))));
        s->setParams(p);
        s->preparar();
        // The derived table must give the very columns of the list, in its order.
        const auto& cols = s->columnas();
        const auto& lista = m_sel->columnas();
        bool mismas = cols.size() == lista.size();
        for (size_t i = 0; mismas && i < cols.size(); ++i) mismas = cols[i].nombre == lista[i].nombre;
        if (!mismas) return false;
        tramo.sentencias.push_back(std::move(s));
    }
    return true;
}

bool Consulta::abrirVentana()
{
    // The one row read by its key is m_filas' only row; the rows around it come before and
    // after it. A list the database will not read this way is read behind the row instead.
    std::vector<std::pair<int, bool>> orden;
    int deLista = 0;
    if (m_filas.size() != 1 || !ordenDeLista(orden, deLista)) return false;
    const PFila fila = m_filas.front();
    auto v = std::make_unique<Ventana>();
    std::vector<PFila> antes;
    try {
        if (!tramoVentana(orden, deLista, fila.get(), true, v->antes)) return false;
        if (!tramoVentana(orden, deLista, fila.get(), false, v->tras)) return false;
        while (static_cast<int>(antes.size()) < FilasAlrededor)
            if (fb::Sentencia* c = v->antes.siguiente()) antes.push_back(filaDelCursor(c));
            else break;
        m_ventana = std::move(v);
        m_todoLeido = false;
        std::vector<PFila> tras;
        while (static_cast<int>(tras.size()) < FilasAlrededor)
            if (PFila f = leerFila()) tras.push_back(std::move(f));
            else break;
        std::reverse(antes.begin(), antes.end());
        antes.push_back(fila);
        antes.insert(antes.end(), tras.begin(), tras.end());
        m_filas = std::move(antes);
        if (m_todoLeido && !hayFilasAntes()) m_ventana.reset();
        return true;
    } catch (const fb::ErrorBD&) {
        // Not a statement the database takes over this list (a type it cannot compare...).
        m_ventana.reset();
        m_filas = {fila};
        m_todoLeido = false;
        return false;
    }
}

bool Consulta::irAlFinalPorOrden()
{
    // A long list's last rows are read backwards from its end, instead of the whole list down to
    // them; the data set then holds those rows, as it holds the rows around a row opened by its
    // key. A short list, or one holding changes, is read down.
    if (m_memoria || m_todoLeido || editando() || hayCambiosPendientes() || !m_sel) return false;
    if (hayFilasAntes()) return false; // already held around a row: what follows is read on
    leerMas(PaqueteAntes);
    if (m_todoLeido) return false;
    std::vector<std::pair<int, bool>> orden;
    int deLista = 0;
    if (!ordenDeLista(orden, deLista)) return false;
    auto ventana = std::make_unique<Ventana>();
    std::vector<PFila> filas;
    try {
        if (!tramoVentana(orden, deLista, nullptr, true, ventana->antes)) return false;
        while (static_cast<int>(filas.size()) < FilasAlrededor)
            if (fb::Sentencia* c = ventana->antes.siguiente()) filas.push_back(filaDelCursor(c));
            else break;
    } catch (const fb::ErrorBD&) {
        return false;
    }
    if (filas.empty()) return false;
    antesDeDesplazar(*this);
    if (emitir()) emit antesDeReiniciar();
    m_sel->cerrarCursor();
    quitarAvisoUnidad();
    std::reverse(filas.begin(), filas.end());
    std::swap(m_filas, filas);
    soltarFilas(std::move(filas));
    m_clavesEscritas.clear();
    m_ventana = std::move(ventana);
    if (m_ventana->antes.vacio()) m_ventana.reset();
    m_todoLeido = true;
    m_actual = static_cast<int>(m_filas.size()) - 1;
    m_bof = false;
    m_eof = true;
    vigilarCursor();
    if (emitir()) {
        emit reiniciada();
        emit desplazada(m_actual);
        emit datosCambiados(QString());
    }
    despuesDeDesplazar(*this);
    return true;
}

int Consulta::leerAntes(int n) { return leerAntes(n, {}); }

int Consulta::leerAntes(int n, const std::function<void()>& cadaTanto)
{
    // Asked again while views hear of rows just read: those come on the next call. The rows
    // come nearest first and are put in place at once.
    if (!activa() || n <= 0 || m_leyendo || !hayFilasAntes()) return 0;
    std::vector<PFila> nuevas;
    try {
        while (static_cast<int>(nuevas.size()) < n) {
            fb::Sentencia* c = m_ventana->antes.siguiente();
            if (!c) break;
            PFila f = filaDelCursor(c);
            if (!m_clavesEscritas.isEmpty() && m_clavesEscritas.contains(claveDe(*f))) continue;
            nuevas.push_back(std::move(f));
            if (cadaTanto && nuevas.size() % 64 == 0) cadaTanto();
        }
    } catch (...) {
        // What could be read stays, in its place; the rest cannot be read.
        m_ventana->antes.cerrar();
        ponerDelante(std::move(nuevas));
        throw;
    }
    const int leidas = static_cast<int>(nuevas.size());
    if (m_todoLeido && !hayFilasAntes()) m_ventana.reset();
    ponerDelante(std::move(nuevas));
    return leidas;
}

void Consulta::soltarFilas(std::vector<PFila> filas)
{
    // Only rows of plain values (texts, numbers, dates), which no other thread or object holds: a
    // calculated field of another kind (an icon) is let go of here.
    const bool sencillas = std::none_of(m_calculados.begin(), m_calculados.end(),
                                        [](const Calculado& c) { return c.def.tipo == fb::Tipo::Otro; });
    if (sencillas && filas.size() >= FilasSoltarAparte) {
        auto viejas = std::make_shared<std::vector<PFila>>(std::move(filas));
        QThreadPool::globalInstance()->start([viejas] { viejas->clear(); });
    }
}

void Consulta::cerrar()
{
    if (!activa()) return;
    antesDeCerrar(*this);
    if (emitir()) emit antesDeReiniciar();
    dejarRelleno();
    m_ventana.reset();
    if (m_sel) m_sel->cerrarCursor();
    quitarAvisoUnidad();
    soltarFilas(std::move(m_filas));
    m_filas.clear();
    m_pendientes.clear();
    m_clavesEscritas.clear();
    m_actual = -1;
    m_bof = m_eof = true;
    m_todoLeido = true;
    m_estado = Estado::Inactiva;
    m_modificado = false;
    m_copiaEdicion.clear();
    if (emitir()) {
        emit reiniciada();
        emit estadoCambiado(m_estado);
        emit desplazada(-1);
        emit datosCambiados(QString());
    }
    despuesDeCerrar(*this);
}

void Consulta::reabrir()
{
    cerrar();
    abrir();
}

bool Consulta::refrescar()
{
    const bool habiaFila = activa() && m_actual >= 0;
    const int pos = m_actual;
    QVariantMap buscados;
    if (habiaFila)
        for (const QString& c : camposClave())
            if (tieneCampo(c)) buscados.insert(c, valor(c));
    if (!habiaFila) {
        reabrir();
        return true;
    }
    if (buscados.isEmpty()) {
        reabrir();
        return irAFila(pos);
    }
    // Near the top the list is read down to the row at once; further down the row is read by
    // its key and the list behind it while the program idles, as when it is opened on a row.
    if ((pos < RellenoInmediato && !hayFilasAntes()) || m_memoria) {
        reabrir();
        return localizar(buscados);
    }
    cerrar();
    bool hallada = false;
    if (abrirInterno(&buscados, &hallada)) return hallada;
    return localizar(buscados);
}

Consulta::PFila Consulta::leerFila()
{
    if (m_todoLeido || !m_sel) return nullptr;
    for (;;) {
        // Held around a row, the rows after it come from their own statements.
        fb::Sentencia* cursor = m_sel.get();
        if (m_ventana) cursor = m_ventana->tras.siguiente();
        else if (!m_sel->siguiente()) cursor = nullptr;
        if (!cursor) {
            m_todoLeido = true;
            return nullptr;
        }
        PFila f = filaDelCursor(cursor);
        // A row this data set wrote itself after the cursor was opened may come again from the
        // cursor: the one in memory is the current one.
        if (!m_clavesEscritas.isEmpty() && m_clavesEscritas.contains(claveDe(*f))) continue;
        return f;
    }
}

Consulta::PFila Consulta::filaDelCursor(fb::Sentencia* cursor)
{
    fb::Sentencia& c = cursor ? *cursor : *m_sel;
    const int nsql = static_cast<int>(c.columnas().size());
    auto f = std::make_shared<FilaConsulta>();
    f->valores.reserve(static_cast<qsizetype>(m_campos.size()));
    for (int i = 0; i < nsql; ++i) f->valores.append(c.valor(i));
    while (f->valores.size() < static_cast<qsizetype>(m_campos.size())) f->valores.append(QVariant());
    calcular(*f);
    f->originales = f->valores;
    return f;
}

void Consulta::calcular(FilaConsulta& f) const
{
    for (size_t j = 0; j < m_calculados.size() && j < m_indicesCalculados.size(); ++j) {
        const int k = m_indicesCalculados[j];
        if (k < f.valores.size()) f.valores[k] = m_calculados[j].funcion(RegistroConsulta(this, &f));
    }
}

int Consulta::leerMas(int n)
{
    // Asked again while telling views of the rows being read (a view that reads more as soon as
    // it hears of rows): those rows come on the next call.
    if (!activa() || n <= 0 || m_leyendo) return 0;
    if (m_relleno) completarRelleno();
    if (m_todoLeido) return 0;
    std::vector<PFila> nuevas;
    auto anadirLeidas = [&] {
        if (nuevas.empty()) return;
        m_leyendo = true;
        struct Fin {
            bool& b;
            ~Fin() { b = false; }
        } fin{m_leyendo};
        const int primera = static_cast<int>(m_filas.size());
        const int ultima = primera + static_cast<int>(nuevas.size()) - 1;
        if (emitir()) emit filasAInsertar(primera, ultima);
        m_filas.insert(m_filas.end(), nuevas.begin(), nuevas.end());
        if (emitir()) emit filasInsertadas(primera, ultima);
    };
    try {
        while (static_cast<int>(nuevas.size()) < n) {
            PFila f = leerFila();
            if (!f) break;
            nuevas.push_back(std::move(f));
        }
    } catch (...) {
        anadirLeidas();
        throw;
    }
    anadirLeidas();
    return static_cast<int>(nuevas.size());
}

void Consulta::leerTodo()
{
    completarRelleno();
    leerHastaElFinal();
}

void Consulta::leerHastaElFinal()
{
    while (leerMas(1000) > 0) {
    }
}

bool Consulta::asegurarFila(int fila)
{
    while (fila >= static_cast<int>(m_filas.size()) && !m_todoLeido)
        if (leerMas(std::max(PaqueteLectura, fila - static_cast<int>(m_filas.size()) + 1)) == 0) break;
    return fila >= 0 && fila < static_cast<int>(m_filas.size());
}

int Consulta::totalFilas() { return resumir({}).filas; }

QVariant Consulta::suma(const QString& campo) { return resumir({campo}).sumas.value(campo.toUpper()); }

Consulta::Resumen Consulta::resumir(const QStringList& campos)
{
    std::vector<int> indices;
    bool enMemoria = m_memoria || !cursoresAbiertos();
    for (const QString& c : campos) {
        const int i = indiceCampo(c);
        if (i < 0) throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), c));
        indices.push_back(i);
        if (m_campos[static_cast<size_t>(i)].calculado) enMemoria = true;
    }
    // Amounts add up exactly in Currency; other fields as integers.
    std::vector<Currency> monedas(indices.size());
    std::vector<qint64> enteros(indices.size(), 0);
    qint64 filas = 0;
    auto acumular = [&](size_t k, const QVariant& v, int signo) {
        if (v.isNull()) return;
        const DefCampo& d = m_campos[static_cast<size_t>(indices[k])];
        const ValorCampo vc(d, v);
        if (d.tipo == fb::Tipo::Flotante) monedas[k] += signo > 0 ? vc.moneda() : -vc.moneda();
        else enteros[k] += signo * vc.entero64();
    };
    auto resultado = [&] {
        Resumen r;
        r.filas = static_cast<int>(filas);
        for (size_t k = 0; k < indices.size(); ++k) {
            const DefCampo& d = m_campos[static_cast<size_t>(indices[k])];
            r.sumas.insert(d.nombre.toUpper(), d.tipo == fb::Tipo::Flotante ? QVariant::fromValue(monedas[k]) : QVariant(enteros[k]));
        }
        return r;
    };
    if (!activa()) return resultado();

    if (!enMemoria) {
        // Amounts are added by the database in ten-thousandths, each row rounded as Currency
        // rounds it, so that the sum is exact; the list's own order is no work for a sum.
        QStringList columnas{QStringLiteral("COUNT(*)")};
        for (int i : indices) {
            const DefCampo& d = m_campos[static_cast<size_t>(i)];
            columnas.append(d.tipo == fb::Tipo::Flotante ? QStringLiteral("SUM(ROUND(%1 * 10000, 0))").arg(d.nombre)
                                                         : QStringLiteral("SUM(%1)").arg(d.nombre));
        }
        const QString sinOrden = sinOrdenExterior(m_sql);
        try {
            fb::Sentencia s(bd(), tr(), QStringLiteral("SELECT %1 FROM (%2) PLEITORA_T")
                                            .arg(columnas.join(QStringLiteral(", ")), sinOrden.trimmed().isEmpty() ? m_sql : sinOrden));
            s.setParams(m_paramsAbiertos);
            s.ejecutar();
            if (s.siguiente()) {
                filas = s.valor(0).toLongLong();
                for (size_t k = 0; k < indices.size(); ++k) {
                    const QVariant v = s.valor(static_cast<int>(k) + 1);
                    if (m_campos[static_cast<size_t>(indices[k])].tipo == fb::Tipo::Flotante) {
                        if (!v.isNull()) monedas[k] += Currency::deDiezmilesimas(std::llround(v.toDouble()));
                    } else {
                        acumular(k, v, 1);
                    }
                }
            }
            s.cerrarCursor();
        } catch (const fb::ErrorBD&) {
            // A query that cannot be a derived table (repeated column names): in memory.
            enMemoria = true;
            filas = 0;
            std::fill(monedas.begin(), monedas.end(), Currency());
            std::fill(enteros.begin(), enteros.end(), 0);
        }
    }
    if (enMemoria) {
        completarRelleno();
        leerTodo();
        filas = static_cast<qint64>(m_filas.size());
        for (const PFila& f : m_filas)
            for (size_t k = 0; k < indices.size(); ++k) acumular(k, f->valores.value(indices[k]), 1);
        return resultado();
    }
    // What the database does not know yet: the pending changes and the row being edited.
    auto diferencia = [&](const FilaConsulta& f) {
        if (f.cambio != Cambio::Borrada) ++filas;
        if (f.cambio != Cambio::Insertada) --filas;
        for (size_t k = 0; k < indices.size(); ++k) {
            if (f.cambio != Cambio::Borrada) acumular(k, f.valores.value(indices[k]), 1);
            acumular(k, f.originales.value(indices[k]), -1);
        }
    };
    for (const PFila& f : m_pendientes) diferencia(*f);
    if (editando() && m_actual >= 0) {
        const PFila& f = m_filas[static_cast<size_t>(m_actual)];
        if (std::find(m_pendientes.begin(), m_pendientes.end(), f) == m_pendientes.end()) diferencia(*f);
    }
    return resultado();
}

// ---------------------------------------------------------------- navigation

void Consulta::moverA(int fila)
{
    if (fila == m_actual) {
        m_bof = m_eof = false;
        return;
    }
    antesDeDesplazar(*this);
    m_actual = fila;
    m_bof = m_eof = false;
    if (emitir()) {
        emit desplazada(fila);
        emit datosCambiados(QString());
    }
    despuesDeDesplazar(*this);
}

bool Consulta::irAFila(int fila)
{
    comprobarActiva();
    if (fila < 0) return false;
    if (fila == m_actual) return true;
    comprobarModoNavegacion();
    if (m_relleno) completarRelleno();
    if (!asegurarFila(fila)) return false;
    moverA(fila);
    return true;
}

void Consulta::primero()
{
    comprobarActiva();
    comprobarModoNavegacion();
    if (m_relleno) completarRelleno();
    if (hayFilasAntes()) {
        // The list's first row is read again from the top rather than up through every row.
        if (!editando() && !hayCambiosPendientes()) reabrir();
        else completarRelleno();
    }
    if (m_filas.empty()) {
        m_bof = m_eof = true;
        return;
    }
    moverA(0);
    m_bof = true;
}

void Consulta::anterior()
{
    comprobarActiva();
    comprobarModoNavegacion();
    if (m_relleno) completarRelleno();
    if (m_actual <= 0 && hayFilasAntes()) leerAntes(PaqueteLectura);
    if (m_actual <= 0) {
        m_bof = true;
        return;
    }
    moverA(m_actual - 1);
}

void Consulta::siguiente()
{
    comprobarActiva();
    comprobarModoNavegacion();
    if (m_relleno) completarRelleno();
    if (asegurarFila(m_actual + 1)) moverA(m_actual + 1);
    else m_eof = true;
}

void Consulta::ultimo()
{
    comprobarActiva();
    comprobarModoNavegacion();
    if (m_relleno) completarRelleno();
    if (irAlFinalPorOrden()) return;
    leerHastaElFinal();
    if (m_filas.empty()) {
        m_bof = m_eof = true;
        return;
    }
    moverA(static_cast<int>(m_filas.size()) - 1);
    m_eof = true;
}

// ---------------------------------------------------------------- fields

int Consulta::indiceCampo(const QString& nombre) const { return m_indice.value(nombre.toUpper(), -1); }

Campo Consulta::campo(const QString& nombre)
{
    const int i = indiceCampo(nombre);
    if (i < 0) throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), nombre));
    return Campo(this, i);
}

QVariant Consulta::valor(const QString& nombre) const
{
    const int i = indiceCampo(nombre);
    if (i < 0) throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), nombre));
    return valorEn(m_actual, i);
}

QVariant Consulta::valorEn(int fila, int columna) const
{
    if (fila < 0 || fila >= static_cast<int>(m_filas.size())) return {};
    return m_filas[static_cast<size_t>(fila)]->valores.value(columna);
}

QVariant Consulta::valorEn(int fila, const QString& nombre) const
{
    const int i = indiceCampo(nombre);
    if (i < 0) throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), nombre));
    return valorEn(fila, i);
}

RegistroConsulta Consulta::registro(int fila) const
{
    if (fila < 0 || fila >= static_cast<int>(m_filas.size())) return RegistroConsulta(this, nullptr);
    return RegistroConsulta(this, m_filas[static_cast<size_t>(fila)].get());
}

QVariant Consulta::normalizar(const DefCampo& d, const QVariant& v) const
{
    if (!v.isValid() || v.isNull()) return {};
    const bool cadena = v.typeId() == QMetaType::QString;
    if (cadena && !esTexto(d.tipo) && v.toString().trimmed().isEmpty()) return {};
    auto invalido = [&] {
        return ErrorConsulta(QStringLiteral("'%1' no es un valor válido para el campo %2").arg(v.toString(), d.nombre));
    };
    switch (d.tipo) {
    case fb::Tipo::Entero:
    case fb::Tipo::Entero64: {
        qint64 x = 0;
        bool ok = true;
        if (esMoneda(v)) x = ValorCampo(d, v).entero64();
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) x = qRound64(v.toDouble());
        else if (cadena) x = v.toString().trimmed().toLongLong(&ok);
        else x = v.toLongLong(&ok);
        if (!ok) throw invalido();
        return d.tipo == fb::Tipo::Entero ? QVariant(static_cast<int>(x)) : QVariant(x);
    }
    case fb::Tipo::Texto: {
        QString t = esMoneda(v) ? v.value<Currency>().aTexto(2) : v.toString();
        if (d.longitud > 0 && t.size() > d.longitud) t.truncate(d.longitud);
        return t;
    }
    case fb::Tipo::BlobTexto:
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    case fb::Tipo::Blob:
        return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
    case fb::Tipo::Flotante: {
        if (esMoneda(v)) return v;
        if (cadena) {
            bool ok = false;
            const Currency c = Currency::deTexto(v.toString().trimmed(), &ok);
            if (!ok) throw invalido();
            return QVariant::fromValue(c);
        }
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok) throw invalido();
        return x;
    }
    case fb::Tipo::Fecha: {
        QDateTime f;
        if (v.typeId() == QMetaType::QDate) f = QDateTime(v.toDate(), QTime(0, 0));
        else if (cadena) f = ValorCampo(d, v).fechaHora();
        else f = v.toDateTime();
        if (!f.isValid()) throw invalido();
        return f;
    }
    default:
        return v;
    }
}

void Consulta::escribirValor(int indice, const QVariant& v)
{
    comprobarActiva();
    if (indice < 0 || indice >= numeroCampos())
        throw ErrorConsulta(QStringLiteral("%1: no existe el campo número %2").arg(objectName()).arg(indice));
    const DefCampo& d = m_campos[static_cast<size_t>(indice)];
    if (d.calculado) throw ErrorConsulta(QStringLiteral("%1: el campo %2 es calculado").arg(objectName(), d.nombre));
    if (!editando() || m_actual < 0)
        throw ErrorConsulta(QStringLiteral("%1: la consulta no está en edición ni en inserción").arg(objectName()));
    const QVariant n = normalizar(d, v);
    FilaConsulta& f = *m_filas[static_cast<size_t>(m_actual)];
    m_modificado = true;
    const bool cambia = !mismos(f.valores[indice], n);
    f.valores[indice] = n;
    if (!cambia) return;
    calcular(f);
    if (emitir()) {
        emit filaModificada(m_actual);
        emit datosCambiados(d.nombre);
    }
}

// ---------------------------------------------------------------- editing

Consulta::Cambio Consulta::cambioDeFila(int fila) const
{
    if (fila < 0 || fila >= static_cast<int>(m_filas.size())) return Cambio::Ninguno;
    return m_filas[static_cast<size_t>(fila)]->cambio;
}

void Consulta::comprobarModoNavegacion()
{
    if (!editando()) return;
    if (m_modificado) grabar();
    else cancelar();
}

void Consulta::editar()
{
    comprobarActiva();
    if (editando()) return;
    if (m_filas.empty()) {
        insertar();
        return;
    }
    antesDeEditar(*this);
    m_copiaEdicion = m_filas[static_cast<size_t>(m_actual)]->valores;
    m_estado = Estado::Editando;
    m_modificado = false;
    if (emitir()) emit estadoCambiado(m_estado);
    despuesDeEditar(*this);
}

void Consulta::insertarFila(int pos, PFila f)
{
    if (emitir()) emit filasAInsertar(pos, pos);
    m_filas.insert(m_filas.begin() + pos, std::move(f));
    if (pos <= m_actual) ++m_actual;
    if (emitir()) emit filasInsertadas(pos, pos);
}

Consulta::PFila Consulta::quitarFila(int pos)
{
    if (emitir()) emit filasAEliminar(pos, pos);
    PFila f = m_filas[static_cast<size_t>(pos)];
    m_filas.erase(m_filas.begin() + pos);
    if (pos < m_actual) --m_actual;
    if (emitir()) emit filasEliminadas(pos, pos);
    return f;
}

int Consulta::posicionDe(const FilaConsulta* f) const
{
    for (size_t i = 0; i < m_filas.size(); ++i)
        if (m_filas[i].get() == f) return static_cast<int>(i);
    return -1;
}

void Consulta::nuevaFila(bool alFinal)
{
    comprobarActiva();
    comprobarModoNavegacion();
    if (m_relleno) completarRelleno();
    antesDeInsertar(*this);
    if (alFinal) leerHastaElFinal();
    antesDeDesplazar(*this);
    const int anterior = m_actual;
    const int pos = alFinal ? static_cast<int>(m_filas.size()) : std::max(m_actual, 0);
    auto f = std::make_shared<FilaConsulta>();
    f->valores = QVariantList(static_cast<qsizetype>(m_campos.size()));
    f->cambio = Cambio::Insertada;
    calcular(*f);
    insertarFila(pos, f);
    m_actual = pos;
    m_bof = m_eof = false;
    m_estado = Estado::Insertando;
    m_modificado = false;
    m_copiaEdicion.clear();
    if (emitir()) emit estadoCambiado(m_estado);
    try {
        alNuevoRegistro(*this);
    } catch (...) {
        quitarFila(pos);
        m_actual = m_filas.empty() ? -1 : std::clamp(anterior, 0, static_cast<int>(m_filas.size()) - 1);
        m_estado = Estado::Navegando;
        m_modificado = false;
        if (emitir()) {
            emit estadoCambiado(m_estado);
            emit desplazada(m_actual);
            emit datosCambiados(QString());
        }
        throw;
    }
    m_modificado = false; // the key and defaults of the new row are not a change of the user's
    if (emitir()) {
        emit desplazada(m_actual);
        emit datosCambiados(QString());
    }
    despuesDeInsertar(*this);
    despuesDeDesplazar(*this);
}

void Consulta::insertar() { nuevaFila(false); }

void Consulta::anadir() { nuevaFila(true); }

void Consulta::anotarPendiente(const PFila& f)
{
    if (std::find(m_pendientes.begin(), m_pendientes.end(), f) == m_pendientes.end()) m_pendientes.push_back(f);
}

void Consulta::grabar()
{
    comprobarActiva();
    if (!editando()) return;
    antesDeGrabar(*this);
    const PFila f = m_filas[static_cast<size_t>(m_actual)];
    const bool insercion = m_estado == Estado::Insertando;
    bool refrescada = false;
    if (m_enCache) {
        if (insercion) anotarPendiente(f);
        else if (f->cambio == Cambio::Ninguno && !mismasListas(f->valores, m_copiaEdicion)) {
            f->cambio = Cambio::Modificada;
            f->originales = m_copiaEdicion;
            anotarPendiente(f);
        }
    } else if (m_memoria) {
        f->cambio = Cambio::Ninguno;
        f->originales = f->valores;
    } else if (insercion || !mismasListas(f->valores, m_copiaEdicion)) {
        // Written at once.
        if (!insercion) {
            f->cambio = Cambio::Modificada;
            f->originales = m_copiaEdicion;
        }
        QVariantList refresco;
        try {
            enUnidad([&] { ejecutarCambio(*f, &refresco); });
        } catch (...) {
            if (!insercion) f->cambio = Cambio::Ninguno;
            throw;
        }
        if (!refresco.isEmpty()) {
            f->valores = refresco;
            calcular(*f);
            refrescada = true;
        }
        f->cambio = Cambio::Ninguno;
        f->originales = f->valores;
        if (cursoresAbiertos()) {
            const QString k = claveDe(*f);
            if (!k.isEmpty()) m_clavesEscritas.insert(k);
        }
    }
    m_estado = Estado::Navegando;
    m_modificado = false;
    m_copiaEdicion.clear();
    if (emitir()) {
        emit estadoCambiado(m_estado);
        emit filaModificada(m_actual);
        if (refrescada) emit datosCambiados(QString());
    }
    despuesDeGrabar(*this);
}

void Consulta::cancelar()
{
    comprobarActiva();
    if (!editando()) return;
    antesDeCancelar(*this);
    const bool insercion = m_estado == Estado::Insertando;
    const QVariantList copia = m_copiaEdicion;
    // Browsing again before views hear of the change, so that nothing they do in between meets
    // a half-cancelled row.
    m_estado = Estado::Navegando;
    m_modificado = false;
    m_copiaEdicion.clear();
    if (insercion) {
        const int pos = m_actual;
        quitarFila(pos);
        if (asegurarFila(pos)) m_actual = pos;
        else m_actual = static_cast<int>(m_filas.size()) - 1;
        m_bof = m_eof = m_filas.empty();
    } else {
        m_filas[static_cast<size_t>(m_actual)]->valores = copia;
    }
    if (emitir()) {
        emit estadoCambiado(m_estado);
        if (insercion) emit desplazada(m_actual);
        else emit filaModificada(m_actual);
        emit datosCambiados(QString());
    }
    despuesDeCancelar(*this);
}

void Consulta::borrar()
{
    comprobarActiva();
    if (m_estado == Estado::Insertando) {
        cancelar();
        return;
    }
    if (m_filas.empty() || m_actual < 0)
        throw ErrorConsulta(QStringLiteral("%1: no hay ningún registro que eliminar").arg(objectName()));
    if (m_relleno) completarRelleno();
    antesDeBorrar(*this);
    antesDeDesplazar(*this);
    const int pos = m_actual;
    const PFila f = m_filas[static_cast<size_t>(pos)];
    const bool estabaEditando = m_estado == Estado::Editando;
    const QVariantList editados = f->valores;
    if (estabaEditando) f->valores = m_copiaEdicion; // the edit is dropped with the row
    if (m_enCache) {
        if (f->cambio == Cambio::Insertada) {
            std::erase(m_pendientes, f);
        } else {
            f->cambio = Cambio::Borrada;
            f->posicionBorrada = pos;
            std::erase(m_pendientes, f);
            m_pendientes.push_back(f);
        }
    } else if (!m_memoria) {
        f->cambio = Cambio::Borrada;
        try {
            enUnidad([&] { ejecutarCambio(*f, nullptr); });
        } catch (...) {
            f->cambio = Cambio::Ninguno;
            f->valores = editados;
            throw;
        }
    }
    m_estado = Estado::Navegando;
    m_modificado = false;
    m_copiaEdicion.clear();
    quitarFila(pos);
    if (asegurarFila(pos)) m_actual = pos;
    else m_actual = static_cast<int>(m_filas.size()) - 1;
    m_bof = m_eof = m_filas.empty();
    if (emitir()) {
        if (estabaEditando) emit estadoCambiado(m_estado);
        emit desplazada(m_actual);
        emit datosCambiados(QString());
    }
    despuesDeBorrar(*this);
    despuesDeDesplazar(*this);
}

// ---------------------------------------------------------------- updates

void Consulta::setTablaActualizacion(const QString& tabla, const QStringList& clave)
{
    m_tablaActualizacion = tabla.toUpper();
    m_claveActualizacion.clear();
    for (const QString& c : clave) m_claveActualizacion.append(c.toUpper());
}

QString Consulta::sentenciaPara(const FilaConsulta& f) const
{
    auto deTabla = [&](int i) {
        const DefCampo& d = m_campos[static_cast<size_t>(i)];
        return !d.calculado && !d.campoTabla.isEmpty() && d.tabla.compare(m_tablaActualizacion, Qt::CaseInsensitive) == 0;
    };
    auto donde = [&]() {
        QStringList c;
        for (const QString& k : m_claveActualizacion) {
            const int i = indiceCampo(k);
            const QString columna = i >= 0 && !m_campos[static_cast<size_t>(i)].campoTabla.isEmpty() ? m_campos[static_cast<size_t>(i)].campoTabla : k;
            c.append(QStringLiteral("%1 = :OLD_%2").arg(columna, k));
        }
        return c.join(QStringLiteral(" AND "));
    };
    auto falta = [&](const char* que) {
        return ErrorConsulta(QStringLiteral("%1: no tiene sentencia para %2").arg(objectName(), QString::fromLatin1(que)));
    };
    switch (f.cambio) {
    case Cambio::Insertada: {
        if (!m_actualizacion.insertar.isEmpty()) return m_actualizacion.insertar;
        if (m_tablaActualizacion.isEmpty()) throw falta("insertar");
        QStringList columnas, valores;
        for (int i = 0; i < numeroCampos(); ++i)
            if (deTabla(i) && !f.valores.value(i).isNull()) {
                columnas.append(m_campos[static_cast<size_t>(i)].campoTabla);
                valores.append(':' + m_campos[static_cast<size_t>(i)].nombre);
            }
        if (columnas.isEmpty()) throw falta("insertar");
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_tablaActualizacion, columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
    }
    case Cambio::Modificada: {
        if (!m_actualizacion.modificar.isEmpty()) return m_actualizacion.modificar;
        if (m_tablaActualizacion.isEmpty() || m_claveActualizacion.isEmpty()) throw falta("modificar");
        QStringList asignaciones;
        for (int i = 0; i < numeroCampos(); ++i)
            if (deTabla(i) && !mismos(f.valores.value(i), f.originales.value(i)))
                asignaciones.append(QStringLiteral("%1 = :%2").arg(m_campos[static_cast<size_t>(i)].campoTabla, m_campos[static_cast<size_t>(i)].nombre));
        if (asignaciones.isEmpty()) return {};
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_tablaActualizacion, asignaciones.join(QStringLiteral(", ")), donde());
    }
    case Cambio::Borrada:
        if (!m_actualizacion.borrar.isEmpty()) return m_actualizacion.borrar;
        if (m_tablaActualizacion.isEmpty() || m_claveActualizacion.isEmpty()) throw falta("borrar");
        return QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_tablaActualizacion, donde());
    default:
        return {};
    }
}

fb::Sentencia& Consulta::sentencia(const QString& sql)
{
    fb::BaseDatos& b = bd();
    if (m_selBd != &b || m_selHandle != *b.handle()) {
        m_sentencias.clear();
        m_sel.reset();
        m_selBd = &b;
        m_selHandle = *b.handle();
    }
    auto it = m_sentencias.find(sql);
    if (it == m_sentencias.end()) it = m_sentencias.insert(sql, std::make_shared<fb::Sentencia>(b, tr(), sql));
    return **it;
}

void Consulta::asignarParametros(fb::Sentencia& s, const FilaConsulta& f) const
{
    s.limpiarParams();
    QStringList vistos;
    for (const QString& n : s.nombresParametros()) {
        if (vistos.contains(n)) continue;
        vistos.append(n);
        QVariant v;
        int i;
        if (n.startsWith(QLatin1String("OLD_")) && (i = indiceCampo(n.mid(4))) >= 0) v = f.originales.value(i);
        else if ((i = indiceCampo(n)) >= 0) v = f.valores.value(i);
        else v = m_paramsAbiertos.value(n, m_params.value(n));
        s.setParam(n, v);
    }
}

bool Consulta::mismoValorGuardado(const DefCampo& d, const QVariant& a, const QVariant& b) const
{
    switch (d.tipo) {
    case fb::Tipo::Texto:
    case fb::Tipo::BlobTexto:
        // Null and empty text are the same to the user; CHAR columns come padded.
        return sinEspaciosFinales(a.toString()) == sinEspaciosFinales(b.toString());
    case fb::Tipo::Blob:
        return ValorCampo(d, a).bytes() == ValorCampo(d, b).bytes();
    default:
        break;
    }
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    switch (d.tipo) {
    case fb::Tipo::Flotante:
        return aMoneda(a) == aMoneda(b);
    case fb::Tipo::Fecha:
        return ValorCampo(d, a).fechaHora() == ValorCampo(d, b).fechaHora();
    case fb::Tipo::Entero:
    case fb::Tipo::Entero64:
        return ValorCampo(d, a).entero64() == ValorCampo(d, b).entero64();
    default:
        return mismos(a, b);
    }
}

void Consulta::comprobarSinCambiosAjenos(const FilaConsulta& f)
{
    // The row as the database holds it now, locked until the unit ends (waiting for another
    // workstation that holds it): a column this change writes must still hold what was read, or
    // already what is being written; else another workstation changed it meanwhile and this
    // change would silently undo theirs. Columns this change does not write are left alone, so
    // two workstations that edit different fields of one row both keep their work.
    QString tabla = m_tablaActualizacion;
    QStringList clave = m_claveActualizacion;
    const bool generada = m_actualizacion.modificar.isEmpty();
    // A delete checks the whole row as it was read: another workstation's change to any of its
    // columns would go with it unseen.
    const bool borrado = f.cambio == Cambio::Borrada;
    if (!generada) {
        // A statement of the window's own: its table, and every column of it the data set holds.
        static const QRegularExpression re(QStringLiteral("^\\s*UPDATE\\s+\"?([A-Za-z0-9_$]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(m_actualizacion.modificar);
        tabla = m.hasMatch() ? m.captured(1).toUpper() : QString();
        clave = camposClave();
    }
    if (tabla.isEmpty() || clave.isEmpty()) return;
    std::vector<int> columnas;
    QStringList nombres;
    for (int i = 0; i < numeroCampos(); ++i) {
        const DefCampo& d = m_campos[static_cast<size_t>(i)];
        if (d.calculado || d.campoTabla.isEmpty() || d.tabla.compare(tabla, Qt::CaseInsensitive) != 0) continue;
        if (clave.contains(d.nombre, Qt::CaseInsensitive)) continue;
        if (borrado ? !f.originalesDeBase : (generada && mismos(f.valores.value(i), f.originales.value(i)))) continue;
        columnas.push_back(i);
        nombres.append(d.campoTabla);
    }
    QStringList donde;
    for (const QString& k : clave) {
        const int i = indiceCampo(k);
        if (i < 0) return; // the key is not in the data set: only the rows written can tell
        const DefCampo& d = m_campos[static_cast<size_t>(i)];
        donde.append(QStringLiteral("%1 = :OLD_%2").arg(d.campoTabla.isEmpty() ? k : d.campoTabla, d.nombre));
    }
    if (nombres.isEmpty()) nombres.append(m_campos[static_cast<size_t>(indiceCampo(clave.first()))].campoTabla);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 WITH LOCK")
                            .arg(nombres.join(QStringLiteral(", ")), tabla, donde.join(QStringLiteral(" AND ")));
    fb::Sentencia& s = sentencia(sql);
    asignarParametros(s, f);
    s.ejecutar();
    if (!s.siguiente()) throw fb::ErrorBD::registroCambiado(borrado ? textoRegistroYaEliminado() : textoRegistroEliminado(), true);
    bool cambiada = false;
    for (size_t k = 0; k < columnas.size() && !cambiada; ++k) {
        const int i = columnas[k];
        const DefCampo& d = m_campos[static_cast<size_t>(i)];
        const QVariant ahora = s.valor(static_cast<int>(k));
        cambiada = !mismoValorGuardado(d, ahora, f.originales.value(i))
                   && (borrado || !mismoValorGuardado(d, ahora, f.valores.value(i)));
    }
    s.cerrarCursor();
    if (cambiada) throw fb::ErrorBD::registroCambiado(textoRegistroModificado(), false);
}

void Consulta::ejecutarCambio(FilaConsulta& f, QVariantList* refresco)
{
    const QString sql = sentenciaPara(f);
    if (sql.isEmpty()) return;
    // Cached deletes are checked as updates are; a delete at once acts on the row just shown.
    if (f.cambio == Cambio::Modificada || (f.cambio == Cambio::Borrada && m_enCache)) comprobarSinCambiosAjenos(f);
    fb::Sentencia& s = sentencia(sql);
    asignarParametros(s, f);
    const int filas = s.ejecutar();
    // An update or delete that reached no row: the row is gone (or no longer what was read).
    if ((f.cambio == Cambio::Modificada || f.cambio == Cambio::Borrada) && s.esModificacion() && filas == 0)
        throw fb::ErrorBD::registroCambiado(f.cambio == Cambio::Borrada ? textoRegistroYaEliminado() : textoRegistroEliminado(), true);
    if (!refresco || f.cambio == Cambio::Borrada || m_actualizacion.refrescar.isEmpty()) return;
    fb::Sentencia& r = sentencia(m_actualizacion.refrescar);
    asignarParametros(r, f);
    r.ejecutar();
    if (r.siguiente()) {
        QVariantList v = f.valores;
        for (size_t j = 0; j < r.columnas().size(); ++j) {
            const int i = indiceCampo(r.columnas()[j].nombre);
            if (i >= 0 && !m_campos[static_cast<size_t>(i)].calculado) v[i] = r.valor(static_cast<int>(j));
        }
        *refresco = v;
        r.cerrarCursor();
    }
}

void Consulta::deshacerCambio(const PFila& f)
{
    switch (f->cambio) {
    case Cambio::Insertada: {
        const int pos = posicionDe(f.get());
        if (pos >= 0) quitarFila(pos);
        break;
    }
    case Cambio::Modificada: {
        f->valores = f->originales;
        f->cambio = Cambio::Ninguno;
        const int pos = posicionDe(f.get());
        if (pos >= 0 && emitir()) emit filaModificada(pos);
        break;
    }
    case Cambio::Borrada: {
        f->valores = f->originales;
        f->cambio = Cambio::Ninguno;
        insertarFila(std::clamp(f->posicionBorrada, 0, static_cast<int>(m_filas.size())), f);
        break;
    }
    default:
        break;
    }
}

void Consulta::aplicarActualizaciones(AlFallar alFallar)
{
    comprobarActiva();
    if (editando()) grabar();
    if (m_pendientes.empty()) return;
    if (m_memoria) {
        for (const PFila& f : m_pendientes)
            if (f->cambio != Cambio::Borrada) {
                f->cambio = Cambio::Ninguno;
                f->originales = f->valores;
            }
        m_pendientes.clear();
        return;
    }
    m_cambioFallido = Cambio::Ninguno;
    std::vector<std::pair<PFila, QVariantList>> refrescos;
    PFila enCurso;
    // Inside a caller's unit nothing is durable before that unit commits: should it be undone,
    // the changes are pending again.
    Tdm* externa = !m_tr && moduloDatos()->enUnidad() ? moduloDatos() : nullptr;
    struct Aplicado {
        PFila fila;
        Cambio cambio;
        QVariantList originales;
        bool originalesDeBase;
    };
    std::vector<Aplicado> aplicados;
    if (externa)
        for (const PFila& f : m_pendientes) aplicados.push_back({f, f->cambio, f->originales, f->originalesDeBase});
    try {
        enUnidad([&] {
            for (const PFila& f : m_pendientes) {
                enCurso = f;
                QVariantList r;
                ejecutarCambio(*f, &r);
                if (!r.isEmpty()) refrescos.emplace_back(f, std::move(r));
            }
            enCurso = nullptr;
        });
    } catch (...) {
        m_cambioFallido = enCurso ? enCurso->cambio : Cambio::Ninguno;
        // A row changed elsewhere or held by another workstation is no refusal of the change
        // itself: every change stays pending, as typed, whatever the caller's rule for refusals.
        bool conflicto = false;
        try {
            throw;
        } catch (const fb::ErrorBD& e) {
            conflicto = e.esRegistroCambiado() || e.esBloqueo();
        } catch (...) {
        }
        if (conflicto) {
            // Every change stays pending, a delete of a row already deleted elsewhere too: dropped
            // alone, it would let the next apply write the rest of the changes, which went with
            // that row, without it. The caller reads the rows again or cancels.
        } else if (alFallar == AlFallar::DescartarTodo) {
            cancelarActualizaciones();
        } else if (alFallar == AlFallar::DescartarFallido && enCurso) {
            const int antes = m_actual;
            deshacerCambio(enCurso);
            std::erase(m_pendientes, enCurso);
            if (m_actual >= static_cast<int>(m_filas.size()) || (antes >= 0 && m_actual < 0)) {
                m_actual = static_cast<int>(m_filas.size()) - 1;
            }
            m_bof = m_eof = m_filas.empty();
            if (emitir()) {
                emit desplazada(m_actual);
                emit datosCambiados(QString());
            }
        }
        throw;
    }
    const bool cursorAbierto = cursoresAbiertos();
    for (const PFila& f : m_pendientes) {
        if (f->cambio == Cambio::Borrada) continue;
        // What a trigger made of the written row is not known until it is read back (below).
        f->originalesDeBase = false;
        f->cambio = Cambio::Ninguno;
        f->originales = f->valores;
        if (cursorAbierto) {
            const QString k = claveDe(*f);
            if (!k.isEmpty()) m_clavesEscritas.insert(k);
        }
    }
    m_pendientes.clear();
    if (externa) {
        externa->despuesDeUnidad([yo = QPointer<Consulta>(this), aplicados](bool confirmada) {
            if (confirmada || !yo || !yo->activa()) return;
            for (const Aplicado& a : aplicados) {
                if (a.cambio != Cambio::Borrada && yo->posicionDe(a.fila.get()) < 0) continue; // reopened since
                a.fila->cambio = a.cambio;
                a.fila->originales = a.originales;
                a.fila->originalesDeBase = a.originalesDeBase;
                yo->anotarPendiente(a.fila);
            }
        });
    }
    for (auto& [f, valores] : refrescos) {
        f->valores = valores;
        calcular(*f);
        f->originales = f->valores;
        f->originalesDeBase = true;
        const int pos = posicionDe(f.get());
        if (pos >= 0 && emitir()) {
            emit filaModificada(pos);
            if (pos == m_actual) emit datosCambiados(QString());
        }
    }
}

void Consulta::cancelarActualizaciones()
{
    if (!activa()) return;
    if (editando()) cancelar();
    if (m_pendientes.empty()) return;
    const PFila actual = m_actual >= 0 ? m_filas[static_cast<size_t>(m_actual)] : nullptr;
    const int antes = m_actual;
    for (auto it = m_pendientes.rbegin(); it != m_pendientes.rend(); ++it) deshacerCambio(*it);
    m_pendientes.clear();
    int pos = actual ? posicionDe(actual.get()) : -1;
    if (pos < 0 && !m_filas.empty()) pos = std::clamp(antes, 0, static_cast<int>(m_filas.size()) - 1);
    m_actual = pos;
    m_bof = m_eof = m_filas.empty();
    if (emitir()) {
        emit desplazada(m_actual);
        emit datosCambiados(QString());
    }
}

// ---------------------------------------------------------------- keys, master-detail, locate

QStringList Consulta::camposClave() const
{
    if (!m_clave.isEmpty()) return m_clave;
    if (!m_tablaActualizacion.isEmpty() && !m_claveActualizacion.isEmpty()) return m_claveActualizacion;
    if (tieneCampo(QStringLiteral("CODIGO"))) return {QStringLiteral("CODIGO")};
    return {};
}

QString Consulta::claveDe(const FilaConsulta& f) const
{
    QStringList partes;
    for (const QString& c : camposClave()) {
        const int i = indiceCampo(c);
        if (i < 0) return {};
        partes.append(f.valores.value(i).toString());
    }
    return partes.join(QChar(0x1f));
}

bool Consulta::coincide(const FilaConsulta& f, const std::vector<std::pair<int, QVariant>>& buscados, OpcionesLocalizar o) const
{
    const Qt::CaseSensitivity cs = o.testFlag(SinMayusculas) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const auto& [i, buscado] : buscados) {
        const QVariant& v = f.valores.at(i);
        if (buscado.isNull() || v.isNull()) {
            if (buscado.isNull() != v.isNull()) return false;
            continue;
        }
        const DefCampo& d = m_campos[static_cast<size_t>(i)];
        if (esTexto(d.tipo) || o.testFlag(Parcial)) {
            const QString a = sinEspaciosFinales(ValorCampo(d, v).texto());
            const QString b = esTexto(d.tipo) ? sinEspaciosFinales(buscado.toString()) : buscado.toString();
            if (o.testFlag(Parcial) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0) return false;
        } else if (d.tipo == fb::Tipo::Fecha) {
            if (ValorCampo(d, v).fechaHora() != ValorCampo(d, buscado).fechaHora()) return false;
        } else if (d.tipo == fb::Tipo::Flotante) {
            if (aMoneda(v) != aMoneda(buscado)) return false;
        } else if (d.tipo == fb::Tipo::Entero || d.tipo == fb::Tipo::Entero64) {
            bool ok = false;
            const qint64 b = buscado.typeId() == QMetaType::QString ? buscado.toString().trimmed().toLongLong(&ok) : buscado.toLongLong(&ok);
            if (!ok || v.toLongLong() != b) return false;
        } else if (!mismos(v, buscado)) {
            return false;
        }
    }
    return true;
}

bool Consulta::localizar(const QString& campo, const QVariant& valor, OpcionesLocalizar opciones)
{
    return localizar(QVariantMap{{campo, valor}}, opciones);
}

bool Consulta::localizar(const QVariantMap& valores, OpcionesLocalizar opciones)
{
    comprobarActiva();
    comprobarModoNavegacion();
    std::vector<std::pair<int, QVariant>> buscados;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        const int i = indiceCampo(it.key());
        if (i < 0) throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), it.key()));
        buscados.emplace_back(i, it.value());
    }
    if (m_relleno || hayFilasAntes()) {
        // The row the data set stands on while the list is read behind it.
        if (m_actual >= 0 && coincide(*m_filas[static_cast<size_t>(m_actual)], buscados, opciones)) return true;
        // A key names one row: among the rows held around a row, it is that one.
        const QStringList clave = camposClave();
        bool porClave = !m_relleno && !clave.isEmpty() && opciones == OpcionesLocalizar();
        for (const QString& c : clave) {
            const int i = indiceCampo(c);
            porClave = porClave && std::any_of(buscados.begin(), buscados.end(), [i](const auto& b) { return b.first == i; });
        }
        if (porClave)
            for (int i = 0; i < static_cast<int>(m_filas.size()); ++i)
                if (coincide(*m_filas[static_cast<size_t>(i)], buscados, opciones)) {
                    moverA(i);
                    return true;
                }
        completarRelleno();
    }
    for (int i = 0; asegurarFila(i); ++i) {
        if (coincide(*m_filas[static_cast<size_t>(i)], buscados, opciones)) {
            moverA(i);
            return true;
        }
    }
    return false;
}

QVariantMap Consulta::parametrosDeMaestra() const
{
    QVariantMap r;
    if (!m_maestra) return r;
    const int fila = m_maestra->activa() ? m_maestra->filaActual() : -1;
    for (const QString& p : parametros()) {
        const QString campoMaestra = m_enlaces.value(p, p);
        const int i = m_maestra->indiceCampo(campoMaestra);
        if (i < 0) continue;
        r.insert(p, m_maestra->valorEn(fila, i));
    }
    return r;
}

void Consulta::setMaestra(Consulta* maestra, const QMap<QString, QString>& enlaces)
{
    for (const auto& c : std::as_const(m_conexionesMaestra)) disconnect(c);
    m_conexionesMaestra.clear();
    m_maestra = maestra;
    m_enlaces.clear();
    for (auto it = enlaces.cbegin(); it != enlaces.cend(); ++it) m_enlaces.insert(it.key().toUpper(), it.value().toUpper());
    if (!maestra) return;
    m_conexionesMaestra.append(connect(maestra, &Consulta::datosCambiados, this, [this](const QString& campo) {
        if (campo.isEmpty()) {
            maestraCambiada();
            return;
        }
        const QString c = campo.toUpper();
        for (const QString& p : parametros())
            if (m_enlaces.value(p, p) == c) {
                maestraCambiada();
                return;
            }
    }));
    m_conexionesMaestra.append(connect(maestra, &QObject::destroyed, this, [this] {
        m_maestra = nullptr;
        m_conexionesMaestra.clear();
    }));
}

void Consulta::maestraCambiada()
{
    if (!activa() || !m_maestra) return;
    const QVariantMap nuevos = parametrosDeMaestra();
    bool distintos = false;
    for (auto it = nuevos.cbegin(); it != nuevos.cend() && !distintos; ++it)
        distintos = !mismos(m_paramsAbiertos.value(it.key()), it.value());
    if (!distintos) return;
    try {
        comprobarModoNavegacion();
        reabrir();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
    } catch (const ErrorConsulta& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
    } catch (const Abortar&) {
    }
}

// ---------------------------------------------------------------- control updates

void Consulta::desactivarControles()
{
    if (m_desactivados++ == 0) emit antesDeReiniciar();
}

void Consulta::activarControles()
{
    if (m_desactivados == 0) return;
    if (--m_desactivados > 0) return;
    emit reiniciada();
    emit estadoCambiado(m_estado);
    emit desplazada(m_actual);
    emit datosCambiados(QString());
}

// ---------------------------------------------------------------- the scratch row

Consulta* crearTemporal(QObject* padre, const QString& nombre)
{
    auto* q = new Consulta(padre, nombre);
    for (int i = 1; i <= 25; ++i) q->definirCampo(QStringLiteral("ID%1").arg(i), fb::Tipo::Entero);
    q->definirCampo(QStringLiteral("S_CUENTA1"), fb::Tipo::Texto, 11);
    q->definirCampo(QStringLiteral("S_CUENTA2"), fb::Tipo::Texto, 11);
    q->abrir();
    q->insertar();
    return q;
}
