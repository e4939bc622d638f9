// Data sets of a report; see fuentes.h.
#include "fuentes.h"

#include "core/data/dm.h"

#include <QAbstractItemModel>

namespace informe {

FuenteInforme::FuenteInforme(const QStringList& columnas)
{
    for (const QString& c : columnas) anadirColumna(c);
}

void FuenteInforme::anadirColumna(const QString& nombre)
{
    m_columnas.append(nombre);
    const QString k = nombre.trimmed().toUpper();
    if (!m_indice.contains(k)) m_indice.insert(k, static_cast<int>(m_columnas.size()) - 1);
}

void FuenteInforme::anadirAlias(const QString& alias, int columna)
{
    const QString k = alias.trimmed().toUpper();
    if (!k.isEmpty() && !m_indice.contains(k)) m_indice.insert(k, columna);
}

void FuenteInforme::anadirFila(const QVariantList& valores)
{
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
    if (fila < 0 || fila >= filas() || columna < 0) return nulo;
    const QVariantList& f = m_filas[static_cast<size_t>(fila)];
    return columna < f.size() ? f[columna] : nulo;
}

FuenteInforme FuenteInforme::deModelo(const QAbstractItemModel* modelo, int fila)
{
    FuenteInforme r;
    if (!modelo) return r;
    auto* m = const_cast<QAbstractItemModel*>(modelo);
    // A report prints every row, not only those a view has scrolled through.
    while (m->canFetchMore(QModelIndex())) {
        const int antes = m->rowCount();
        m->fetchMore(QModelIndex());
        if (m->rowCount() == antes && m->canFetchMore(QModelIndex())) break; // a model that stalls
    }
    const int ncol = m->columnCount();
    for (int c = 0; c < ncol; ++c) r.anadirColumna(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int c = 0; c < ncol; ++c) r.anadirAlias(m->headerData(c, Qt::Horizontal, Qt::UserRole).toString(), c);

    const int nfil = m->rowCount();
    int desde = 0, hasta = nfil;
    if (fila >= 0) {
        desde = fila;
        hasta = fila < nfil ? fila + 1 : fila;
    }
    r.m_filas.reserve(static_cast<size_t>(std::max(0, hasta - desde)));
    for (int f = desde; f < hasta; ++f) {
        QVariantList valores;
        valores.reserve(ncol);
        for (int c = 0; c < ncol; ++c) {
            const QModelIndex ix = m->index(f, c);
            QVariant v = m->data(ix, Qt::EditRole);
            if (!v.isValid()) v = m->data(ix, Qt::DisplayRole);
            valores.append(v);
        }
        r.m_filas.push_back(std::move(valores));
    }
    return r;
}

FuenteInforme FuenteInforme::deConsulta(const QString& sql, const QVariantMap& params)
{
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
    const int i = indice(nombre);
    if (i >= 0) {
        m_fuentes[static_cast<size_t>(i)] = std::move(fuente);
        return;
    }
    m_nombres.append(nombre);
    m_fuentes.push_back(std::move(fuente));
}

void FuentesInforme::registrar(const QString& nombre, const QAbstractItemModel* modelo, int fila)
{
    registrar(nombre, FuenteInforme::deModelo(modelo, fila));
}

void FuentesInforme::registrarConsulta(const QString& nombre, const QString& sql, const QVariantMap& params)
{
    registrar(nombre, FuenteInforme::deConsulta(sql, params));
}

void FuentesInforme::registrarEmpresa(const QString& nombre)
{
    registrarConsulta(nombre, QStringLiteral("SELECT * FROM EMPRESA ORDER BY CODIGO"));
}

int FuentesInforme::indice(const QString& nombre) const
{
    for (int i = 0; i < m_nombres.size(); ++i)
        if (m_nombres[i].compare(nombre, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace informe
