// The named data sets a report reads ("fsActuaciones", "fsEmpresaWs"...): a copy of the rows
// of a window's item model (all rows or the current one), of a query, or of the office's own
// EMPRESA row, taken when the report is prepared.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

class QAbstractItemModel;

namespace informe {

// The rows of one data set, field by name.
class FuenteInforme {
public:
    FuenteInforme() = default;
    explicit FuenteInforme(const QStringList& columnas);

    // Every row of the model; rows it has not fetched yet are fetched first. A column is found
    // by the text of its header, and also by the header's Qt::UserRole text when the model gives
    // one (the field name behind a caption). Values are read with Qt::EditRole, else
    // Qt::DisplayRole.
    static FuenteInforme deModelo(const QAbstractItemModel* modelo);
    // Only row `fila` of the model (the window's current row); no rows when it is not a row of
    // the model (-1: the window has no current row).
    static FuenteInforme deFila(const QAbstractItemModel* modelo, int fila);
    // The rows of a query on the main database, in the program's reader.
    static FuenteInforme deConsulta(const QString& sql, const QVariantMap& params = {});

    void anadirColumna(const QString& nombre);
    // A second name for an existing column.
    void anadirAlias(const QString& alias, int columna);
    void anadirFila(const QVariantList& valores);

    const QStringList& columnas() const { return m_columnas; }
    // Column by name, ignoring letter case; -1 when there is none.
    int columna(const QString& nombre) const;
    int filas() const { return static_cast<int>(m_filas.size()); }
    const QVariant& valor(int fila, int columna) const;

private:
    static FuenteInforme copiar(const QAbstractItemModel* modelo, int desde, int hasta);

    QStringList m_columnas;
    QHash<QString, int> m_indice; // upper-case name -> column
    std::vector<QVariantList> m_filas;
};

// The data sets of one report, by name (letter case ignored).
class FuentesInforme {
public:
    // Registers (or replaces) a data set.
    void registrar(const QString& nombre, FuenteInforme fuente);
    // Every row of a window's model.
    void registrar(const QString& nombre, const QAbstractItemModel* modelo);
    // Only the window's current row (none when fila is not a row of the model).
    void registrarFila(const QString& nombre, const QAbstractItemModel* modelo, int fila);
    // The rows of a query on the main database.
    void registrarConsulta(const QString& nombre, const QString& sql, const QVariantMap& params = {});
    // The office's own data (the EMPRESA row) under the name the template uses.
    void registrarEmpresa(const QString& nombre);

    int cantidad() const { return static_cast<int>(m_fuentes.size()); }
    // Index of a data set by name; -1 when it was not registered.
    int indice(const QString& nombre) const;
    const QString& nombre(int i) const { return m_nombres.at(i); }
    const FuenteInforme& fuente(int i) const { return m_fuentes.at(static_cast<size_t>(i)); }

private:
    QStringList m_nombres;
    std::vector<FuenteInforme> m_fuentes;
};

} // namespace informe
