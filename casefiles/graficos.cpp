// The statistics window; see graficos.h.
#include "graficos.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/ui/ventanas.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QPieSeries>
#include <QPieSlice>

namespace {

// Object name that MostrarGraficos uses to find an open window.
const QString kNombre = QStringLiteral("frmGraficos");

// Label and count of each group; a group without a name (no type given) has an empty label.
QList<PuntoGrafico> contar(const QString& sql)
{
    // Runs on dm->datos within dm->transacion. Column 0 is the label, trimmed, and column 1 is the
    // count; a null label becomes an empty string.
    fb::Sentencia s(dm->datos, dm->transacion, sql);
    s.ejecutar();
    QList<PuntoGrafico> r;
    while (s.siguiente()) r.append({s.valor(0).toString().trimmed(), s.valor(1).toInt()});
    return r;
}

QChartView* nuevoGrafico(const QString& nombre, const QString& titulo, QWidget* padre)
{
    auto* grafico = new QChart;
    grafico->setTitle(titulo);
    grafico->legend()->setAlignment(Qt::AlignRight);
    // The view takes ownership of the chart.
    auto* vista = new QChartView(grafico, padre);
    vista->setObjectName(nombre);
    vista->setRenderHint(QPainter::Antialiasing);
    return vista;
}

// One bar per group, each in its own colour with its label in the legend.
void rellenarBarras(QChartView* vista, QAbstractBarSeries* serie, const QList<PuntoGrafico>& puntos)
{
    QChart* grafico = vista->chart();
    // Refilling an open window first drops the old series and axes. createDefaultAxes adds new
    // axes on every call, so without this step they would pile up.
    grafico->removeAllSeries();
    for (QAbstractAxis* eje : grafico->axes()) {
        grafico->removeAxis(eje);
        delete eje;
    }
    for (const PuntoGrafico& p : puntos) {
        // One bar set per group, each holding a single value, so every group gets its own colour
        // and legend entry.
        auto* barra = new QBarSet(p.first);
        barra->append(p.second);
        serie->append(barra);
    }
    grafico->addSeries(serie);
    grafico->createDefaultAxes();
}

void rellenarTarta(QChartView* vista, const QList<PuntoGrafico>& puntos)
{
    QChart* grafico = vista->chart();
    grafico->removeAllSeries();
    auto* serie = new QPieSeries;
    // One slice per group, sized by its count.
    for (const PuntoGrafico& p : puntos) serie->append(p.first, p.second);
    grafico->addSeries(serie);
}

} // namespace

TfrmGraficos::TfrmGraficos(QWidget* parent)
    : TFormIdioma(parent),
      m_tipos(nuevoGrafico(QStringLiteral("chTipos"), QStringLiteral("Expedientes agrupados por Tipo de Expediente"), this)),
      m_procedimientos(nuevoGrafico(QStringLiteral("chProcedimientos"),
                                    QStringLiteral("Expedientes agrupados por Tipo de Procedimiento"), this)),
      m_asuntos(nuevoGrafico(QStringLiteral("chAsuntos"), QStringLiteral("Expedientes agrupados por Tipo de Asunto"), this))
{
    setObjectName(kNombre);
    setWindowTitle(QStringLiteral("Gráficos"));
    auto* capa = new QGridLayout(this);
    capa->addWidget(m_tipos, 0, 0);
    capa->addWidget(m_procedimientos, 0, 1);
    // The subject chart spans both columns of the second row.
    capa->addWidget(m_asuntos, 1, 0, 1, 2);
    resize(1000, 700);
}

TfrmGraficos::~TfrmGraficos() = default;

void TfrmGraficos::rellenar()
{
    // Each call replaces all three charts with fresh counts.
    rellenarBarras(m_tipos, new QHorizontalBarSeries,
                   contar(QStringLiteral("select tipo_expediente, count(*) from expedientes group by tipo_expediente")));
    rellenarBarras(m_procedimientos, new QBarSeries,
                   contar(QStringLiteral("select p.descripcion, count(*) from expedientes e left join  tipo_procedimientos p "
                                         "on ( e.codtipoprocedimiento = p.codigo ) group by p.descripcion")));
    rellenarTarta(m_asuntos, contar(QStringLiteral("select p.descripcion, count(*) from expedientes e left join  tipo_asunto p "
                                                   "on ( e.codtipoasunto = p.codigo ) group by p.descripcion")));
}

// Reads back the label and value of each bar set or slice, in series order. A bar set's first
// value and a slice's value are truncated to int.
QList<PuntoGrafico> TfrmGraficos::puntos(const QChartView* grafico)
{
    QList<PuntoGrafico> r;
    for (QAbstractSeries* serie : grafico->chart()->series()) {
        if (auto* barras = qobject_cast<QAbstractBarSeries*>(serie))
            for (QBarSet* b : barras->barSets()) r.append({b->label(), int(b->at(0))});
        else if (auto* tarta = qobject_cast<QPieSeries*>(serie))
            for (QPieSlice* s : tarta->slices()) r.append({s->label(), int(s->value())});
    }
    return r;
}

void MostrarGraficos()
{
    auto* f = VentanaAbierta<TfrmGraficos>(kNombre);
    const bool nueva = f == nullptr;
    if (nueva) f = new TfrmGraficos;
    // When refilling fails, only a newly built window is deleted. An existing one is still shown.
    if (!ejecutarConAviso([f] { f->rellenar(); }) && nueva) {
        delete f;
        return;
    }
    MostrarHija(f);
}
