// Data sets of a report; see fuentes.h.
#include "fuentes.h"

#include "core/data/dm.h"

#include <QAbstractItemModel>

namespace informe {

FuenteInforme::FuenteInforme(const QStringList& columnas)
{
    // Columns keep the order of the list; a repeated name still adds a column, but lookup by that
    // name finds the first one.
    for (const QString& c : columnas) anadirColumna(c);
}

void FuenteInforme::anadirColumna(const QString& nombre)
{
    m_columnas.append(nombre);
    // Lookup keys are trimmed and upper-cased, so "Nombre" and " NOMBRE " map to the same key and
    // only the first of them gets it.
    const QString k = nombre.trimmed().toUpper();
    if (!m_indice.contains(k)) m_indice.insert(k, static_cast<int>(m_columnas.size()) - 1);
}

void FuenteInforme::anadirAlias(const QString& alias, int columna)
{
    const QString k = alias.trimmed().toUpper();
    // An alias that is empty, or already used as a name or alias, is ignored, so a column caption
    // always wins over a later alias.
    if (!k.isEmpty() && !m_indice.contains(k)) m_indice.insert(k, columna);
}

void FuenteInforme::anadirFila(const QVariantList& valores)
{
    // Short rows are padded with null values up to the column count; longer rows are kept whole.
    QVariantList f = valores;
    while (f.size() < m_columnas.size()) f.append(QVariant());
    m_filas.push_back(std::move(f));
}

int FuenteInforme::columna(const QString& nombre) const
{
    return m_indice.value(nombre.trimmed().toUpper(), -1);
}

const QVariant& FuenteInforme::valor(int fila, int columna) const
{
    static const QVariant nulo;
    // Any row or column outside the data gives a reference to one shared null value, so callers
    // never get a dangling reference.
    if (fila < 0 || fila >= filas() || columna < 0) return nulo;
    const QVariantList& f = m_filas[static_cast<size_t>(fila)];
    return columna < f.size() ? f[columna] : nulo;
}

FuenteInforme FuenteInforme::copiar(const QAbstractItemModel* modelo, int desde, int hasta)
{
    FuenteInforme r;
    if (!modelo) return r;
    const int ncol = modelo->columnCount();
    // All header names are added before any alias, so an alias that repeats another column's
    // caption is dropped.
    for (int c = 0; c < ncol; ++c) r.anadirColumna(modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int c = 0; c < ncol; ++c) r.anadirAlias(modelo->headerData(c, Qt::Horizontal, Qt::UserRole).toString(), c);
    // max(0, ...) keeps the reserve at zero when hasta is not above desde; the loop then adds no
    // rows.
    r.m_filas.reserve(static_cast<size_t>(std::max(0, hasta - desde)));
    for (int f = desde; f < hasta; ++f) {
        QVariantList valores;
        valores.reserve(ncol);
        for (int c = 0; c < ncol; ++c) {
            const QModelIndex ix = modelo->index(f, c);
            // EditRole gives the raw value, so numbers and dates keep their type; DisplayRole is
            // the fallback for models that only give display text.
            QVariant v = modelo->data(ix, Qt::EditRole);
            if (!v.isValid()) v = modelo->data(ix, Qt::DisplayRole);
            valores.append(v);
        }
        r.m_filas.push_back(std::move(valores));
    }
    return r;
}

FuenteInforme FuenteInforme::deModelo(const QAbstractItemModel* modelo)
{
    if (!modelo) return FuenteInforme();
    // fetchMore is not const, hence the cast on a model the caller passed as const.
    auto* m = const_cast<QAbstractItemModel*>(modelo);
    // A report prints every row, not only those a view has scrolled through.
    while (m->canFetchMore(QModelIndex())) {
        const int antes = m->rowCount();
        m->fetchMore(QModelIndex());
        if (m->rowCount() == antes) break; // a model that cannot give more
    }
    return copiar(m, 0, m->rowCount());
}

FuenteInforme FuenteInforme::deFila(const QAbstractItemModel* modelo, int fila)
{
    if (!modelo) return FuenteInforme();
    const bool valida = fila >= 0 && fila < modelo->rowCount();
    // An invalid row becomes the empty range 0..0: the data set keeps its columns but has no rows.
    return copiar(modelo, valida ? fila : 0, valida ? fila + 1 : 0);
}

FuenteInforme FuenteInforme::deConsulta(const QString& sql, const QVariantMap& params)
{
    // The query runs on dm's database and transaction; parameters are bound before execution and
    // the columns are read from the result.
    fb::Sentencia s(dm->datos, dm->transacion, sql);
    s.setParams(params);
    s.ejecutar();
    FuenteInforme r;
    const auto& cols = s.columnas();
    for (const fb::Columna& c : cols) r.anadirColumna(c.nombre);
    while (s.siguiente()) {
        QVariantList valores;
        valores.reserve(static_cast<qsizetype>(cols.size()));
        for (int c = 0; c < static_cast<int>(cols.size()); ++c) valores.append(s.valor(c));
        r.m_filas.push_back(std::move(valores));
    }
    return r;
}

void FuentesInforme::registrar(const QString& nombre, FuenteInforme fuente)
{
    // Replacing keeps the existing entry's name spelling and position.
    const int i = indice(nombre);
    if (i >= 0) {
        m_fuentes[static_cast<size_t>(i)] = std::move(fuente);
        return;
    }
    m_nombres.append(nombre);
    m_fuentes.push_back(std::move(fuente));
}

void FuentesInforme::registrar(const QString& nombre, const QAbstractItemModel* modelo)
{
    registrar(nombre, FuenteInforme::deModelo(modelo));
}

void FuentesInforme::registrarFila(const QString& nombre, const QAbstractItemModel* modelo, int fila)
{
    registrar(nombre, FuenteInforme::deFila(modelo, fila));
}

void FuentesInforme::registrarConsulta(const QString& nombre, const QString& sql, const QVariantMap& params)
{
    registrar(nombre, FuenteInforme::deConsulta(sql, params));
}

void FuentesInforme::registrarEmpresa(const QString& nombre)
{
    // Every column of EMPRESA, ordered by CODIGO.
    registrarConsulta(nombre, QStringLiteral("SELECT * FROM EMPRESA ORDER BY CODIGO"));
}

int FuentesInforme::indice(const QString& nombre) const
{
    // Linear search with a case-insensitive comparison; the first match wins.
    for (int i = 0; i < m_nombres.size(); ++i)
        if (m_nombres[i].compare(nombre, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace informe
