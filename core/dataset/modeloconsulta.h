// The one item model that shows any data set in a view: rows read as the view scrolls, cells
// formatted as the program formats amounts and dates, check boxes for 'S'/'N' columns, in-place
// editing where the window allows it, footer summaries and a row-colour hook. Exports and the
// report engine read it as any QAbstractItemModel.
#pragma once

#include "consulta.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>

#include <functional>

// How a column's values are shown.
enum class FormatoColumna {
    Auto,      // by the field's type: amounts for floating point, dd/MM/yyyy for dates...
    Texto,
    Entero,
    Importe,   // program-wide amount format (formatearImporte)
    Numero,    // a number that is no amount (hours, percentages): its own decimals (formatearNumero)
    Fecha,     // dd/MM/yyyy, the zero date empty
    FechaHora, // dd/MM/yyyy hh:mm
    Hora,      // hh:mm:ss
    Casilla,   // 'S' checked, anything else unchecked
    Imagen     // a picture blob, or a QIcon/QPixmap from a calculated field
};

// Footer summary of a column.
enum class PieColumna { Ninguno, Cuenta, Suma };

struct ColumnaRejilla {
    QString campo = {};
    QString titulo = {};             // caption ("" shows the field name); Qt::UserRole of the
                                     // header gives the field name to reports and exports
    int ancho = 0;                   // pixels; 0 leaves it to the view
    bool soloLectura = false;        // never edited in place
    FormatoColumna formato = FormatoColumna::Auto;
    PieColumna pie = PieColumna::Ninguno;
    bool mayusculas = false;         // the in-place text editor writes capitals
    std::function<QString(const ValorCampo&)> texto = {}; // own display text, when given
};

// Colours of one row; invalid colours leave the grid's own.
struct ColoresFila {
    QColor texto, fondo;
    QColor textoSeleccion, fondoSeleccion; // when the row is the selected one
};
using FuncionColorFila = std::function<ColoresFila(const RegistroConsulta&)>;

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Rol {
        RolValor = Qt::UserRole + 1, // the field's value as stored
        RolFondoSeleccion,           // ColoresFila::fondoSeleccion
        RolTextoSeleccion            // ColoresFila::textoSeleccion
    };
    // Which rows the model shows: as a view reads them, the data set's current row only, or all
    // rows read at once (reports).
    enum class Rango { Vista, FilaActual, Todas };

    explicit ModeloConsulta(Consulta* consulta, QObject* padre = nullptr);

    Consulta* consulta() const { return m_q.data(); }
    // Columns by field; without them every field of the data set is a column.
    void setColumnas(const QList<ColumnaRejilla>& columnas);
    const QList<ColumnaRejilla>& columnas() const { return m_efectivas; }
    int columnaDeCampo(const QString& campo) const;      // -1 when not shown
    void setEditable(bool editable) { m_editable = editable; }
    bool editable() const { return m_editable; }
    bool columnaEditable(int columna) const;
    void setColorFila(FuncionColorFila funcion);
    void setRango(Rango rango);
    Rango rango() const { return m_rango; }
    void setPaquete(int filas) { m_paquete = std::max(1, filas); } // rows per fetchMore
    // Row of the data set shown at a model row.
    int filaConsulta(int filaModelo) const;

    // Footer value of a column over all rows (count or sum, pending changes included; see
    // Consulta::totalFilas and Consulta::suma); invalid for a column without a footer.
    QVariant resumen(int columna);
    QString textoResumen(int columna);
    // The text a cell shows.
    QString textoCelda(int fila, int columna) const;

    int rowCount(const QModelIndex& padre = QModelIndex()) const override;
    int columnCount(const QModelIndex& padre = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& padre) const override;
    void fetchMore(const QModelIndex& padre) override;

signals:
    // Rows changed: footer summaries must be computed again.
    void resumenesCambiados();
    // A database refusal while reading more rows or editing a cell (the text to show).
    void error(const QString& mensaje);

private:
    void recalcularColumnas();
    FormatoColumna formatoDe(int columna, const QVariant& valor) const;
    void empezarReinicio();
    void terminarReinicio();
    void cambioDeFilas();

    QPointer<Consulta> m_q;         // null once the data set is gone: the model is then empty
    QList<ColumnaRejilla> m_columnas;   // as given
    QList<ColumnaRejilla> m_efectivas;  // as shown
    std::vector<int> m_indices;         // field of each shown column
    bool m_editable = false;
    FuncionColorFila m_color;
    Rango m_rango = Rango::Vista;
    int m_paquete = 200;
    bool m_reiniciando = false;
    bool m_avisando = false;          // telling the views of a change
    bool m_lecturaPendiente = false;  // a fetchMore asked meanwhile, queued
    QHash<int, QVariant> m_resumenes;
};
