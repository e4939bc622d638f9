// The group tabs of the predefined actions; see gruposactuaciones.h.
#include "gruposactuaciones.h"

#include "reglasactuaciones.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds a non-expanding tab bar with scroll buttons and one tab per title, in that order, and
// puts it alone in a new vertical layout set on the page. The page therefore owns the bar. The bar
// is returned so the constructor can keep it in its own member.
QTabBar* barraGrupos(QWidget* pagina, const QString& nombre, const QStringList& titulos)
{
    auto* barra = new QTabBar(pagina);
    barra->setObjectName(nombre);
    barra->setExpanding(false);
    barra->setUsesScrollButtons(true);
    for (const QString& t : titulos) barra->addTab(t);
    auto* capa = new QVBoxLayout(pagina);
    capa->setContentsMargins(2, 2, 2, 0);
    capa->addWidget(barra);
    return barra;
}

// The titles of a one-row table, GRUPO1..GRUPOn ("" for a missing row or column).
QStringList titulos(const QString& tabla, int n)
{
    // The table name is written into the SQL text rather than bound. It only ever comes from the
    // two fixed names that leerTitulos passes. Only the first row is read.
    const QVariantMap fila = dm->primeraFila(QStringLiteral("select * from %1").arg(tabla));
    QStringList l;
    // The list always has n entries in tab order. For example, n = 18 reads GRUPO1..GRUPO18 into
    // indexes 0..17, the same indexes the tabs have.
    for (int i = 1; i <= n; ++i) l << fila.value(QStringLiteral("GRUPO%1").arg(i)).toString();
    return l;
}

} // namespace

// The families tab widget sits above the list panel. Its Maximum vertical policy keeps it to the
// height of its tabs, and the list panel takes the stretch of 1.
PestanasGrupos::PestanasGrupos(QWidget* padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("pnGrupos"));
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);

    pcFamilias = new QTabWidget(this);
    pcFamilias->setObjectName(QStringLiteral("pcFamilias"));
    pcFamilias->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The page is created without a parent. The addTab calls below reparent it into pcFamilias.
    tsFidelizacion = new QWidget;
    tsFidelizacion->setObjectName(QStringLiteral("tsFidelizacion"));
    // The tabs start with their default captions. leerTitulos replaces them later with the titles
    // stored in the database.
    tbFidelizacion = barraGrupos(tsFidelizacion, QStringLiteral("tbFidelizacion"), TitulosFidelizacion());
    tsTrabajo = new QWidget;
    tsTrabajo->setObjectName(QStringLiteral("tsTrabajo"));
    tbTrabajo = barraGrupos(tsTrabajo, QStringLiteral("tbTrabajo"), TitulosTrabajo());
    pcFamilias->addTab(tsFidelizacion, QStringLiteral("Ordenes de Fidelización"));
    pcFamilias->addTab(tsTrabajo, QStringLiteral("Ordenes de Trabajo"));
    capa->addWidget(pcFamilias);

    pnLista = new QWidget(this);
    pnLista->setObjectName(QStringLiteral("pnLista"));
    auto* lista = new QVBoxLayout(pnLista);
    lista->setContentsMargins(0, 0, 0, 0);
    auto* busqueda = new QHBoxLayout;
    auto* etiqueta = new QLabel(QStringLiteral("Descripción"), pnLista);
    edC = new QLineEdit(pnLista);
    edC->setObjectName(QStringLiteral("edC"));
    edC->setMaxLength(200);
    etiqueta->setBuddy(edC);
    busqueda->addWidget(etiqueta);
    busqueda->addWidget(edC, 1);
    lista->addLayout(busqueda);

    // The grid reads its rows from this query. listar is the only method here that sets its SQL.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    grDatos = new RejillaDatos(pnLista);
    grDatos->setObjectName(QStringLiteral("grDatos"));
    grDatos->setConsulta(qryDatos);
    grDatos->setColumnas({{.campo = QStringLiteral("ORDEN"), .titulo = QStringLiteral("Orden"), .ancho = 60},
                          {.campo = QStringLiteral("REFERENCIA"), .titulo = QStringLiteral("Referencia"), .ancho = 120},
                          {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Descripcion"), .ancho = 460}});
    lista->addWidget(grDatos, 1);
    capa->addWidget(pnLista, 1);

    // The list is refilled before grupoCambiado is emitted, so listeners already see the new
    // group's rows. While ponerTitulos runs (m_listando), a change of tab neither lists nor emits.
    auto relistar = [this] {
        if (m_listando) return;
        listar();
        emit grupoCambiado();
    };
    connect(pcFamilias, &QTabWidget::currentChanged, this, relistar);
    connect(tbFidelizacion, &QTabBar::currentChanged, this, relistar);
    connect(tbTrabajo, &QTabBar::currentChanged, this, relistar);
    // A search edit lists again but emits no grupoCambiado, and it does not check m_listando.
    connect(edC, &QLineEdit::textChanged, this, [this] { listar(); });
}

void PestanasGrupos::leerTitulos()
{
    // 18 and 17 are the tab counts built from TitulosFidelizacion and TitulosTrabajo, so each tab
    // gets one stored title.
    ponerTitulos(titulos(QStringLiteral("TAB_FIDELIZACION"), 18), titulos(QStringLiteral("TAB_TRABAJO"), 17));
}

void PestanasGrupos::ponerTitulos(const QStringList& fidelizacion, const QStringList& trabajo)
{
    m_listando = true;
    // The loop runs over the tabs, not the lists. QStringList::value returns "" past the end, so a
    // short list leaves the remaining tabs on their defaults. For example, {"", "Cobros"} gives
    // tab 0 "Fidelización Clientes", tab 1 "Cobros", and the defaults after that.
    for (int i = 0; i < tbFidelizacion->count(); ++i)
        tbFidelizacion->setTabText(i, TituloPestana(fidelizacion.value(i), TitulosFidelizacion().value(i)));
    for (int i = 0; i < tbTrabajo->count(); ++i)
        tbTrabajo->setTabText(i, TituloPestana(trabajo.value(i), TitulosTrabajo().value(i)));
    m_listando = false;
}

bool PestanasGrupos::enFamilia() const
{
    // Any page a window adds to pcFamilias counts as outside both families.
    QWidget* p = pcFamilias->currentWidget();
    return p == tsFidelizacion || p == tsTrabajo;
}

QString PestanasGrupos::grupoActual() const
{
    QWidget* p = pcFamilias->currentWidget();
    // The group is the tab's current caption. After ponerTitulos that is the stored title, and the
    // query matches GRUPO against exactly that text.
    if (p == tsFidelizacion) return tbFidelizacion->tabText(tbFidelizacion->currentIndex());
    if (p == tsTrabajo) return tbTrabajo->tabText(tbTrabajo->currentIndex());
    return {};
}

void PestanasGrupos::listar()
{
    // On a page outside the families the panel is hidden, and the query keeps whatever it last
    // listed.
    pnLista->setVisible(enFamilia());
    if (!enFamilia()) return;
    const SentenciaSQL s = SentenciaActuacionesGrupo(grupoActual(), edC->text());
    // The query is closed before its SQL and parameters change, then opened again with the current
    // group and search text.
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
}

int PestanasGrupos::codigoActual() const
{
    // The result is 0 when the query is closed, has no rows, or has no current row. Callers can
    // therefore treat 0 as "nothing chosen".
    if (!qryDatos->activa() || qryDatos->vacia() || qryDatos->filaActual() < 0) return 0;
    return qryDatos->valor(QStringLiteral("CODIGO")).toInt();
}

void PestanasGrupos::irA(int codigo)
{
    // Codes of zero or less, and calls while the query is closed, are ignored.
    if (codigo > 0 && qryDatos->activa()) qryDatos->localizar(QStringLiteral("CODIGO"), codigo);
}
