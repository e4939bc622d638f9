// The statistics window "Gráficos" (one instance, frmGraficos): three charts of how many case
// files there are by case type (horizontal bars), by procedure type (vertical bars) and by matter
// type (pie), counting every case file, open and closed, of every user.
#pragma once

#include "core/bases/formidioma.h"

#include <QList>
#include <QPair>
#include <QString>

class QChart;
class QChartView;

// One point of a chart: its label and count.
using PuntoGrafico = QPair<QString, int>;

class TfrmGraficos : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmGraficos(QWidget* parent = nullptr);
    ~TfrmGraficos() override;

    QChartView* chTipos() const { return m_tipos; }
    QChartView* chProcedimientos() const { return m_procedimientos; }
    QChartView* chAsuntos() const { return m_asuntos; }

    // Clears the three charts and fills them from the database again.
    void rellenar();

    // The points a chart shows (label and count), in the order of its series.
    static QList<PuntoGrafico> puntos(const QChartView* grafico);

private:
    QChartView* m_tipos;
    QChartView* m_procedimientos;
    QChartView* m_asuntos;
};

// Shows the window (the open one brought forward), with its charts computed again.
void MostrarGraficos();
