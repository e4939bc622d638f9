// Child windows of the main window: found by exact name, placed at the top-left corner at their
// own size, one per kind brought forward, freed on close; closing all stops at a refusal.
#include "support/qtest_main.h"
#include "core/ui/ventanas.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

// A child window whose close question is answered No.
class Terca : public QWidget {
public:
    // Ignoring the close event refuses the close, so the window stays open and CerrarVentanasHijas
    // meets a refusal.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

class TestVentanas : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buscaPorNombreExacto();
    void colocaArribaIzquierdaYSeLiberaAlCerrar();
    void unaPorClaseSeTraeAlFrente();
    void cerrarTodasSeDetieneEnUnaNegativa();
    void ventanaDeEspera();

private:
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
};

// Runs before each test: a fresh main window whose central MDI area is registered with setAreaMdi,
// so MostrarHija and the lookups work on it.
void TestVentanas::init()
{
    m_principal = new QMainWindow;
    m_area = new QMdiArea;
    m_principal->setCentralWidget(m_area);
    m_principal->resize(1000, 700);
    m_principal->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    setAreaMdi(m_area);
}

void TestVentanas::cleanup()
{
    // Deleting the main window also deletes its central area and every subwindow in it, and the
    // registry must notice this.
    delete m_principal;
    QCOMPARE(areaMdi(), nullptr); // the registry forgets a deleted area
}

// The object name set here is what FormularioAbierto and VentanaAbierta match; a plain QWidget is
// made unless one is passed in.
static QWidget* ventana(const QString& nombre, QSize tamano = QSize(320, 200), QWidget* w = nullptr)
{
    if (!w) w = new QWidget;
    w->setObjectName(nombre);
    w->resize(tamano);
    return w;
}

void TestVentanas::buscaPorNombreExacto()
{
    QVERIFY(!FormularioAbierto("frmDiario"));
    QWidget* w = ventana("frmDiario");
    MostrarHija(w);
    QVERIFY(FormularioAbierto("frmDiario"));
    // A different letter case or a trailing space is not a match.
    QVERIFY(!FormularioAbierto("frmdiario"));
    QVERIFY(!FormularioAbierto("frmDiario "));
    QVERIFY(!FormularioAbierto("frmMayor"));
    QCOMPARE(VentanaAbierta("frmDiario"), w);
    QCOMPARE(VentanaAbierta<QWidget>("frmMayor"), nullptr);
}

void TestVentanas::colocaArribaIzquierdaYSeLiberaAlCerrar()
{
    // A window already open away from the corner checks that the new one still lands at the
    // top-left and is not placed next to it.
    m_area->addSubWindow(ventana("frmOtra", QSize(100, 100)))->setGeometry(200, 150, 150, 150);
    QPointer<QWidget> w = ventana("frmCaja", QSize(420, 260));
    QMdiSubWindow* marco = MostrarHija(w);
    QVERIFY(marco);
    QCOMPARE(marco->pos(), QPoint(0, 0));
    QCOMPARE(w->size(), QSize(420, 260));
    QCOMPARE(m_area->activeSubWindow(), marco);

    marco->close();
    // The frame is deleted later, so the name is gone at once, while the QPointer turns null only
    // after events run, hence QTRY_VERIFY.
    QVERIFY(!FormularioAbierto("frmCaja")); // at once, before the frame is deleted
    QTRY_VERIFY(w.isNull());
}

void TestVentanas::unaPorClaseSeTraeAlFrente()
{
    QWidget* a = ventana("frmA");
    QWidget* b = ventana("frmB");
    QMdiSubWindow* ma = MostrarHija(a);
    MostrarHija(b);
    ma->showMinimized();
    // Showing the same widget again returns its existing frame, restored from minimized and made
    // active, and no third window appears.
    QCOMPARE(MostrarHija(a), ma);
    QVERIFY(!ma->isMinimized());
    QCOMPARE(m_area->activeSubWindow(), ma);
    QCOMPARE(VentanasHijas().size(), 2);
}

void TestVentanas::cerrarTodasSeDetieneEnUnaNegativa()
{
    QPointer<QWidget> a = ventana("frmA");
    QPointer<QWidget> terca = ventana("frmTerca", QSize(200, 100), new Terca);
    QPointer<QWidget> c = ventana("frmC");
    MostrarHija(a);
    MostrarHija(terca);
    MostrarHija(c);
    // The result is false because frmTerca refused, yet frmA and frmC, shown before and after it,
    // both close.
    QVERIFY(!CerrarVentanasHijas());
    QVERIFY(FormularioAbierto("frmTerca"));
    QVERIFY(!FormularioAbierto("frmA"));
    QVERIFY(!FormularioAbierto("frmC"));
    QTRY_VERIFY(a.isNull() && c.isNull());
    QVERIFY(!terca.isNull());
}

void TestVentanas::ventanaDeEspera()
{
    // The QPointer watches a window that lives only inside the block, to show that leaving the
    // scope frees it.
    QPointer<TfrmProceso> espera;
    {
        TfrmProceso p;
        espera = &p;
        QCOMPARE(p.texto(), QString("Espere un momento"));
        p.setTexto("Compactando, espere ...");
        p.mostrar();
        QVERIFY(p.isVisible());
        QCOMPARE(p.etiqueta()->text(), QString("Compactando, espere ..."));
    }
    QVERIFY(espera.isNull());
}

PLEITORA_QTEST_MAIN(TestVentanas)
#include "tst_ventanas.moc"
