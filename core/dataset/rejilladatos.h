// The grid every list of the program is shown in: a table over a data set with column
// definitions, whole-row selection in the program's selected-row colours, a footer row of counts
// and sums, a preview line under each row, in-place editing where the window allows it, and the
// hand cursor and hint where a double click opens the row.
#pragma once

#include "modeloconsulta.h"

#include <QTableView>

#include <functional>

class PieRejilla;
class QTimer;

class RejillaDatos : public QTableView {
    Q_OBJECT
public:
    explicit RejillaDatos(QWidget* padre = nullptr);

    // Shows the data set through a model of the grid's own.
    void setConsulta(Consulta* consulta);
    Consulta* consulta() const;
    ModeloConsulta* modelo() const { return m_modelo; }
    // Columns (captions, widths, formats, footers); without them every field is a column.
    void setColumnas(const QList<ColumnaRejilla>& columnas);
    // Cells of the columns that are not read-only are edited in place: typing puts the row into
    // edit and moving to another row posts it; Esc cancels the row.
    void setEditable(bool editable);
    // Writes the cell being typed into its row now (before a toolbar's "Grabar", whose button
    // does not take the focus away from the cell). A date or amount the cell refuses is told,
    // the cell stays open with the focus, and the step stops (Abortar).
    void confirmarEdicion();
    void setColorFila(FuncionColorFila funcion);
    // A double click opens the row: hand cursor and this hint over the rows.
    void setPistaDobleClic(const QString& pista);
    // A second line under every row with this text (the description of a case file...).
    void setVistaPrevia(std::function<QString(const RegistroConsulta&)> texto);
    // Colour of the grid lines.
    void setColorLineas(const QColor& color);

    bool tienePie() const;
    // Footer text of a column as shown (empty without a footer); up to date after actualizarPie().
    QString textoPie(int columna) const;
    // Computes the footer again now (it is otherwise recomputed shortly after rows change).
    void actualizarPie();

signals:
    // Double click on a row (data-set row).
    void dobleClic(int fila);

protected:
    void currentChanged(const QModelIndex& actual, const QModelIndex& anterior) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void seguirConsulta();
    void leerAntesSiCerca();
    void aplicarAnchos();
    void colocarPie();
    void situarPie();

    ModeloConsulta* m_modelo = nullptr;
    QList<ColumnaRejilla> m_columnas;
    bool m_editable = false;
    bool m_sincronizando = false;
    int m_filasDelante = 0;             // rows being put before the first one shown
    int m_valorAntesDeDelante = 0;       // where the scroll bar stood before them
    bool m_lecturaAntesProgramada = false;
    std::function<QString(const RegistroConsulta&)> m_vistaPrevia;
    PieRejilla* m_pie = nullptr;
    int m_altoPie = 0; // height of the strip under the frame that the footer takes
    QTimer* m_temporizadorPie = nullptr;
    QStringList m_textosPie;
    QList<QMetaObject::Connection> m_conexiones;
    friend class PieRejilla;
    friend class DelegadoRejilla;
    friend class EstiloRejilla;
};
