// The footer of the data grid (counts and sums) as the user sees it: drawn inside the grid, under
// the rows, clear of the column header and of the scroll bars, in every way a grid is shown
// (with and without scroll bars, on a page of tabs shown later, resized, with coloured lines),
// and the last row still reachable above it. And columns wide enough for what they show.
#include "support/qtest_main.h"
#include "core/data/dm.h"
#include "core/data/firebird.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Dark pixels (text) inside a rectangle of a picture.
int pixelesDeTexto(const QImage& imagen, const QRect& zona)
{
    int n = 0;
    const QRect z = zona.intersected(imagen.rect());
    for (int y = z.top(); y <= z.bottom(); ++y)
        for (int x = z.left(); x <= z.right(); ++x)
            if (qGray(imagen.pixel(x, y)) < 90) ++n;
    return n;
}

// A rectangle of a child in the grid's coordinates.
QRect enRejilla(const RejillaDatos& r, const QWidget* w) { return QRect(w->mapTo(&r, QPoint(0, 0)), w->size()); }

} // namespace

class TestPieRejilla : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> bd;

private slots:
    void initTestCase()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        aplicarFormatoRegion("España", "EUR");
        mensajes::setRespondedor([](const mensajes::Mostrado&) { return int(mrOk); });
        dm->ejecutar("CREATE TABLE PIE_P (CODIGO INTEGER NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(40), "
                     "IMPORTE DOUBLE PRECISION)");
        fb::ejecutarDirecto(dm->datos, dm->transacion,
                            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
                                           "INSERT INTO PIE_P VALUES (:I, 'Apunte ' || :I, 10); I = I + 1; END END"));
    }
    void cleanupTestCase()
    {
        mensajes::setRespondedor(nullptr);
        bd.reset();
    }

    void elPieSeVeBajoLasFilas_data()
    {
        QTest::addColumn<int>("anchoColumna");
        QTest::addColumn<int>("filas");
        QTest::addColumn<bool>("enPestanaOculta");
        QTest::addColumn<bool>("colorLineas");
        QTest::addColumn<bool>("agrandarTrasMostrar");
        QTest::newRow("pocas filas, sin barras") << 90 << 5 << false << false << false;
        QTest::newRow("muchas filas y columnas anchas: las dos barras") << 400 << 300 << false << false << false;
        QTest::newRow("en una página que se muestra después") << 400 << 300 << true << false << false;
        QTest::newRow("con color de líneas") << 400 << 300 << false << true << false;
        QTest::newRow("agrandada después de mostrarse") << 400 << 300 << false << false << true;
    }
    void elPieSeVeBajoLasFilas()
    {
        QFETCH(int, anchoColumna);
        QFETCH(int, filas);
        QFETCH(bool, enPestanaOculta);
        QFETCH(bool, colorLineas);
        QFETCH(bool, agrandarTrasMostrar);

        Consulta q;
        q.setSql(QStringLiteral("SELECT * FROM PIE_P WHERE CODIGO <= %1 ORDER BY CODIGO").arg(filas));
        QWidget ventana;
        auto* capa = new QVBoxLayout(&ventana);
        QTabWidget* pestanas = nullptr;
        auto* r = new RejillaDatos;
        if (enPestanaOculta) {
            pestanas = new QTabWidget;
            pestanas->addTab(new QWidget, "Datos");
            auto* pagina = new QWidget;
            (new QVBoxLayout(pagina))->addWidget(r);
            pestanas->addTab(pagina, "Apuntes");
            capa->addWidget(pestanas);
        } else {
            capa->addWidget(r);
        }
        r->setConsulta(&q);
        r->setColumnas({{.campo = "CODIGO", .titulo = "Fecha", .ancho = anchoColumna, .pie = PieColumna::Cuenta},
                        {.campo = "DESCRIPCION", .titulo = "Num.Factura", .ancho = anchoColumna},
                        {.campo = "IMPORTE", .titulo = "Importe", .ancho = anchoColumna, .pie = PieColumna::Suma}});
        if (colorLineas) r->setColorLineas(QColor(0xA4, 0xB9, 0xF0));
        ventana.resize(700, 320);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        q.abrir();
        if (pestanas) pestanas->setCurrentIndex(1);
        if (agrandarTrasMostrar) ventana.resize(760, 420);
        QCoreApplication::processEvents();
        r->actualizarPie();
        QTRY_VERIFY(r->isVisible());

        const QString cuenta = QString::number(filas);
        QCOMPARE(r->textoPie(0), cuenta);
        auto* pie = r->findChild<QWidget*>("pieRejilla");
        QVERIFY(pie);
        QVERIFY(pie->isVisible());
        const QRect zonaPie = enRejilla(*r, pie);
        // Inside the grid, and clear of the header, the rows and the scroll bars.
        QVERIFY2(r->rect().contains(zonaPie), qPrintable(QStringLiteral("pie %1,%2 %3x%4 fuera de la rejilla %5x%6")
                                                              .arg(zonaPie.x()).arg(zonaPie.y()).arg(zonaPie.width())
                                                              .arg(zonaPie.height()).arg(r->width()).arg(r->height())));
        QVERIFY(!zonaPie.intersects(enRejilla(*r, r->horizontalHeader())));
        QVERIFY(!zonaPie.intersects(enRejilla(*r, r->viewport())));
        for (QScrollBar* barra : {r->horizontalScrollBar(), r->verticalScrollBar()})
            if (barra->isVisible()) QVERIFY(!zonaPie.intersects(enRejilla(*r, barra)));
        QCOMPARE(r->horizontalScrollBar()->isVisible(), anchoColumna * 3 > r->viewport()->width());
        // Under the rows: below the header and the viewport.
        QVERIFY(zonaPie.top() > enRejilla(*r, r->viewport()).bottom());

        // What the user sees: the count is drawn in the footer's box of the first column.
        const QImage imagen = r->grab().toImage();
        const QHeaderView* h = r->horizontalHeader();
        const QRect celdaCuenta(zonaPie.left() + h->sectionViewportPosition(0), zonaPie.top(), h->sectionSize(0), zonaPie.height());
        QVERIFY2(pixelesDeTexto(imagen, celdaCuenta.adjusted(4, 3, -4, -3)) > 5, "no se ve el texto del pie");
        // And nothing of it in the header.
        const QRect cabecera = enRejilla(*r, r->horizontalHeader());
        QVERIFY(!cabecera.contains(zonaPie.topLeft()));

        // The last row can be brought fully into view above the footer.
        q.leerTodo();
        QCoreApplication::processEvents();
        const QModelIndex indiceUltima = r->model()->index(r->model()->rowCount() - 1, 0);
        QCOMPARE(r->model()->rowCount(), filas);
        // (the view settles its scroll range after the rows come in)
        const auto ultimaALaVista = [&] {
            r->verticalScrollBar()->setValue(r->verticalScrollBar()->maximum());
            return r->viewport()->rect().contains(r->visualRect(indiceUltima));
        };
        QTRY_VERIFY(ultimaALaVista());
    }

    // A column given too narrow a width still shows its whole caption and, for a short text (an
    // invoice number, a reference), its longest value.
    void columnasAnchasParaSuContenido()
    {
        dm->ejecutar("CREATE TABLE ANCHOS_P (CODIGO INTEGER NOT NULL PRIMARY KEY, NUMERO VARCHAR(10), REFERENCIA VARCHAR(15), "
                     "TEXTO VARCHAR(200))");
        dm->ejecutar("INSERT INTO ANCHOS_P VALUES (1, '2026000123', 'ABCDEFGHIJKLMNO', 'largo')");
        dm->ejecutar("INSERT INTO ANCHOS_P VALUES (2, '9999999999', 'EXP-2026/000451', 'otro')");
        Consulta q;
        q.setSql("SELECT * FROM ANCHOS_P ORDER BY CODIGO");
        RejillaDatos r;
        r.setConsulta(&q);
        r.setColumnas({{.campo = "NUMERO", .titulo = "Num.Factura", .ancho = 40},
                       {.campo = "REFERENCIA", .titulo = "Referencia propia", .ancho = 50},
                       {.campo = "TEXTO", .titulo = "Texto", .ancho = 70}});
        r.resize(700, 200);
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        q.abrir();
        QCoreApplication::processEvents();
        const QFontMetrics fm = r.fontMetrics();
        const QHeaderView* h = r.horizontalHeader();
        for (int c = 0; c < 2; ++c) {
            const int ancho = h->sectionSize(c);
            QVERIFY2(ancho >= h->sectionSizeHint(c), qPrintable(QStringLiteral("cabecera %1 cortada").arg(c)));
            for (int fila = 0; fila < r.model()->rowCount(); ++fila) {
                const QString texto = r.model()->index(fila, c).data().toString();
                QVERIFY2(fm.horizontalAdvance(texto) + 8 <= ancho, qPrintable(texto + " no cabe en " + QString::number(ancho)));
            }
        }
        // A long text keeps the width it was given.
        QCOMPARE(h->sectionSize(2), std::max(70, h->sectionSizeHint(2)));
    }

    // A list held around one of its rows (opened by its key far down): scrolling to the top of
    // the grid, or going to its first row with Home, reads the rows before, a block at a time;
    // the rows in sight stay where they were on the screen and the current row stays current.
    void lasFilasDeAntesSeLeenAlSubir()
    {
        Consulta q;
        q.setSql(QStringLiteral("SELECT * FROM PIE_P ORDER BY CODIGO"));
        QVERIFY(q.abrirEn({{QStringLiteral("CODIGO"), 250}}));
        QVERIFY(q.hayFilasAntes());
        QCOMPARE(q.filasLeidas(), 151); // 150..300
        RejillaDatos r;
        r.setConsulta(&q);
        r.resize(500, 300);
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        QCoreApplication::processEvents();
        QCOMPARE(r.currentIndex().row(), q.filaActual());
        QCOMPARE(q.filasLeidas(), 151); // the row in sight is far from the first one held

        r.verticalScrollBar()->setValue(r.verticalScrollBar()->minimum());
        QTRY_COMPARE(q.filasLeidas(), 251);
        QCOMPARE(q.valorEn(0, QStringLiteral("CODIGO")).toInt(), 50);
        // The first row in sight is the one that was: code 150, now the hundred-and-first.
        QCOMPARE(q.valorEn(r.rowAt(0), QStringLiteral("CODIGO")).toInt(), 150);
        QCOMPARE(q.valor(QStringLiteral("CODIGO")).toInt(), 250);
        QCOMPARE(r.currentIndex().row(), q.filaActual());

        r.setFocus();
        QTest::keyClick(&r, Qt::Key_Home, Qt::ControlModifier);
        QTRY_VERIFY(!q.hayFilasAntes());
        QCOMPARE(q.filasLeidas(), 300);
        QTRY_COMPARE(q.valor(QStringLiteral("CODIGO")).toInt(), 50);
        QCOMPARE(r.currentIndex().row(), q.filaActual());
        for (int i = 0; i < q.filasLeidas(); ++i) QCOMPARE(q.valorEn(i, QStringLiteral("CODIGO")).toInt(), i + 1);
    }

    // A grid without a footer keeps no strip for it; one that loses its footer gives it back.
    void sinPieNoQuedaHueco()
    {
        Consulta q;
        q.setSql("SELECT * FROM PIE_P ORDER BY CODIGO");
        RejillaDatos r;
        r.setConsulta(&q);
        r.setColumnas({{.campo = "CODIGO", .titulo = "Código", .pie = PieColumna::Cuenta}, {.campo = "DESCRIPCION"}});
        r.resize(400, 250);
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        q.abrir();
        const int conPie = r.viewport()->height();
        r.setColumnas({{.campo = "CODIGO", .titulo = "Código"}, {.campo = "DESCRIPCION"}});
        QCoreApplication::processEvents();
        QVERIFY(!r.findChild<QWidget*>("pieRejilla")->isVisible());
        QVERIFY(r.viewport()->height() > conPie);
        QCOMPARE(r.contentsRect().bottom(), r.height() - 1 - r.frameWidth());
    }
};

PLEITORA_QTEST_MAIN(TestPieRejilla)
#include "tst_pie_rejilla.moc"
