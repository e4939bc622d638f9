// The scanner window offscreen, scanning from SANE's `test` device: pages scanned, browsed,
// mirrored and saved together as one PDF (read back with poppler), the window emptied after a
// save, the file name handed back by EscanearAFichero, and the messages of a missing scanner, a
// failed scan, a cancelled one and a failed save. A slow scanner is waited for; one whose driver
// hangs (the helper process told to hang through PLEITORA_ESCANER_PRUEBA) never holds the window.
#include "documents/escaner.h"
#include "documents/escanerventana.h"

#include "core/servicios/serviciosexpediente.h"
#include "platform/escaner.h"
#include "platform/sane_prueba.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

#include <csignal>

namespace {

QString carpeta(const QString& nombre)
{
    const QString c = prueba::carpetaTemporal() + QStringLiteral("/escaner/") + nombre;
    QDir().mkpath(c);
    return c;
}

QAbstractButton* boton(QWidget& w, const char* nombre) { return w.findChild<QAbstractButton*>(QLatin1String(nombre)); }

QString paginaActual(TfrmEscaner& f) { return f.findChild<QLabel*>(QStringLiteral("Current"))->text(); }

// Presses a toolbar button as the user does and waits for the scan it may start to end (the
// pages it read and its messages included).
void pulsar(TfrmEscaner& f, const char* nombre)
{
    boton(f, nombre)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f.escaneando(), 20000);
    QCoreApplication::processEvents();
}

// Answers the next save dialog with a file name typed in it (or cancels it for an empty name).
void responderGuardar(const QString& ruta, bool* visto)
{
    prueba::alAparecer<QFileDialog>(
        [ruta](QFileDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Selecciona el nombre del fichero"));
            QCOMPARE(d->nameFilters(), QStringList{QStringLiteral("Ficheros PDF (*.pdf)")});
            if (ruta.isEmpty()) {
                d->reject();
                return;
            }
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(ruta);
            static_cast<QDialog*>(d)->accept();
        },
        visto);
}

// Pages of a PDF file as pdfinfo reads them (-1 when it cannot).
int paginasPdf(const QString& fichero, QString* tamano = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {fichero});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    if (tamano) *tamano = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]*)")).match(info).captured(1).trimmed();
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// A page of the PDF drawn by pdftoppm at 50 dpi.
QImage dibujarPdf(const QString& fichero, int pagina)
{
    const QString base = QFileInfo(fichero).absolutePath() + QStringLiteral("/dibujo");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QString::number(pagina),
                                         QStringLiteral("-l"), QString::number(pagina), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), fichero, base});
    p.waitForFinished(30000);
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Mean difference per channel between two pictures of the same size (255 when sizes differ).
double diferencia(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull()) return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double suma = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            suma += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return suma / (3.0 * x.width() * x.height());
}

// A picture no mirror leaves alike: a red top-left corner on a white page, a blue bar below.
QImage pagina(int ancho, int alto)
{
    QImage i(ancho, alto, QImage::Format_RGB32);
    i.fill(Qt::white);
    for (int y = 0; y < alto / 3; ++y)
        for (int x = 0; x < ancho / 4; ++x) i.setPixelColor(x, y, Qt::red);
    for (int x = 0; x < ancho; ++x) i.setPixelColor(x, alto - 2, Qt::blue);
    return i;
}

bool estaHabilitado(TfrmEscaner& f, const char* nombre) { return boton(f, nombre)->isEnabled(); }

// Counts the SIGPIPE signals the process receives while it lives (a SIGPIPE not handled ends the
// program).
std::atomic<int> s_sigpipes{0};
struct ContarSigpipe {
    struct sigaction anterior;
    ContarSigpipe()
    {
        s_sigpipes = 0;
        struct sigaction a = {};
        a.sa_handler = [](int) { ++s_sigpipes; };
        sigemptyset(&a.sa_mask);
        sigaction(SIGPIPE, &a, &anterior);
    }
    ~ContarSigpipe() { sigaction(SIGPIPE, &anterior, nullptr); }
};

// The scanner's helper processes started while it lives hang as a driver does: "colgar" (the
// scanner never answers) or "colgar-al-cancelar" (it hangs once asked to stop).
struct DriverColgado {
    explicit DriverColgado(const char* modo) { qputenv("PLEITORA_ESCANER_PRUEBA", modo); }
    ~DriverColgado() { qunsetenv("PLEITORA_ESCANER_PRUEBA"); }
};

// The test backend sending its data slowly: a page of 2 MB (grey at 400 dpi), 64 KB at a time,
// each after a fifth of a second: some six seconds.
const QStringList kLento = {QStringLiteral("resolution 400.0"), QStringLiteral("read-delay true"),
                            QStringLiteral("read-delay-duration 200000")};

const QString kNoResponde =
    QStringLiteral("El escáner no responde. Compruebe que está encendido y conectado, y vuelva a intentarlo");

// Whether the window answers the user now: the page arrows step through the pages it holds
// (at least two) and come back.
bool respondeLaVentana(TfrmEscaner& f)
{
    auto* adelante = f.findChild<QToolButton*>(QStringLiteral("GoForward"));
    auto* atras = f.findChild<QToolButton*>(QStringLiteral("GoBack"));
    const int antes = f.CurrentImage;
    QToolButton* primero = adelante->isEnabled() ? adelante : atras;
    QToolButton* segundo = primero == adelante ? atras : adelante;
    QTest::mouseClick(primero, Qt::LeftButton);
    const bool movida = f.CurrentImage != antes;
    QTest::mouseClick(segundo, Qt::LeftButton);
    return movida && f.CurrentImage == antes;
}

// Closes the window at the end of an action run inside its exec(), even when a check failed.
struct CerrarAlFinal {
    TfrmEscaner* f;
    ~CerrarAlFinal()
    {
        if (f->isVisible()) f->reject();
    }
};

} // namespace

class TestEscaner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!prueba::hayBackendPruebaSane()) QSKIP("SANE's test backend is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) QSKIP("poppler-utils is not installed");
    }

    void init() { prueba::configurarSanePrueba({"mode Color", "test-picture \"Color pattern\""}); }

    // Three scans, the middle page mirrored, saved as one file of three pages in scanning order;
    // the window is then empty and a second document is saved on its own.
    void escanearVariasPaginasYGuardarlas()
    {
        // Squares of 10 mm: large enough for JPEG to keep them, and a mirror moves them.
        prueba::configurarSanePrueba({"mode Color", "test-picture \"Grid\""});
        TfrmEscaner f;
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Control de Escaner"));
        QCOMPARE(paginaActual(f), QStringLiteral("1"));
        QVERIFY(!estaHabilitado(f, "GoBack"));
        QVERIFY(!estaHabilitado(f, "GoForward"));

        pulsar(f, "bEscanear");
        QCOMPARE(f.ImageList.size(), 1);
        QCOMPARE(paginaActual(f), QStringLiteral("1"));
        QVERIFY(!estaHabilitado(f, "GoForward"));
        // Each later scan shows the page it brought.
        pulsar(f, "bEscanear");
        QCOMPARE(paginaActual(f), QStringLiteral("2"));
        pulsar(f, "bEscanear");
        QCOMPARE(f.ImageList.size(), 3);
        QCOMPARE(f.CurrentImage, 2);
        QCOMPARE(paginaActual(f), QStringLiteral("3"));
        QVERIFY(estaHabilitado(f, "GoBack"));
        QVERIFY(!estaHabilitado(f, "GoForward"));
        const QImage escaneada = f.ImageList[0];
        QCOMPARE(escaneada.size(), QSize(157, 196));

        boton(f, "GoBack")->click();
        QCOMPARE(paginaActual(f), QStringLiteral("2"));
        boton(f, "bRotarVertical")->click();
        QCOMPARE(f.ImageList[1], escaneada.mirrored(false, true));

        const QList<QImage> guardadas = f.ImageList;
        // Typed without extension: the dialog adds ".pdf".
        const QString dir = carpeta(QStringLiteral("varias"));
        bool visto = false;
        responderGuardar(dir + QStringLiteral("/expediente"), &visto);
        boton(f, "bGuardar")->click();
        QVERIFY(visto);
        const QString fichero = dir + QStringLiteral("/expediente.pdf");
        QCOMPARE(f.nombre_Fichero, fichero);
        QString tamano;
        QCOMPARE(paginasPdf(fichero, &tamano), 3);
        QCOMPARE(tamano, QStringLiteral("226.08 x 282.24 pts")); // the 80 x 100 mm scanned
        // Each page shows its picture, in scanning order: drawn at the scan's resolution, the
        // second page is the mirrored picture and not the others.
        for (int i = 0; i < 3; ++i) {
            const QImage dibujada = dibujarPdf(fichero, i + 1);
            QVERIFY2(diferencia(dibujada, guardadas[i]) < 40, qPrintable(QString::number(i)));
        }
        QVERIFY(diferencia(dibujarPdf(fichero, 2), guardadas[0]) > 100);

        // Emptied for the next document.
        QVERIFY(f.ImageList.isEmpty());
        QCOMPARE(paginaActual(f), QStringLiteral("1"));
        QVERIFY(!estaHabilitado(f, "GoBack"));
        QVERIFY(!estaHabilitado(f, "GoForward"));
        QVERIFY(f.isVisible());

        pulsar(f, "bEscanear");
        QCOMPARE(f.ImageList.size(), 1);
        responderGuardar(dir + QStringLiteral("/segundo.pdf"), &visto);
        boton(f, "bGuardar")->click();
        QCOMPARE(f.nombre_Fichero, dir + QStringLiteral("/segundo.pdf"));
        QCOMPARE(paginasPdf(f.nombre_Fichero), 1);
        QCOMPARE(paginasPdf(fichero), 3);
    }

    // A document feeder gives all its sheets in one scan: the first page is shown, and the scan
    // ends one page further on, as it always has.
    void escanearDelAlimentador()
    {
        prueba::configurarSanePrueba({"scan-source \"Automatic Document Feeder\""});
        TfrmEscaner f;
        f.show();
        pulsar(f, "bEscanear");
        QCOMPARE(f.ImageList.size(), 10); // the test feeder's ten sheets
        QCOMPARE(f.CurrentImage, 1);
        QCOMPARE(paginaActual(f), QStringLiteral("2"));
        QVERIFY(estaHabilitado(f, "GoBack"));
        QVERIFY(estaHabilitado(f, "GoForward"));

        const QString fichero = carpeta(QStringLiteral("alimentador")) + QStringLiteral("/diez.pdf");
        bool visto = false;
        responderGuardar(fichero, &visto);
        boton(f, "bGuardar")->click();
        QCOMPARE(paginasPdf(fichero), 10);
        QVERIFY(f.ImageList.isEmpty());
    }

    // The arrows step one page per click and repeat while held (450 ms, then every 200 ms),
    // stopping at either end.
    void flechasConRepeticion()
    {
        TfrmEscaner f;
        f.show();
        for (int i = 0; i < 12; ++i) f.anadirPagina(pagina(60 + i, 80));
        QCOMPARE(f.CurrentImage, 0);
        QVERIFY(estaHabilitado(f, "GoForward"));
        auto* adelante = f.findChild<QToolButton*>(QStringLiteral("GoForward"));
        auto* atras = f.findChild<QToolButton*>(QStringLiteral("GoBack"));

        QTest::mouseClick(adelante, Qt::LeftButton);
        QCOMPARE(f.CurrentImage, 1);
        QCOMPARE(paginaActual(f), QStringLiteral("2"));
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Image"))->size(), QSize(61, 80));

        // Held for a second: repeats at 450, 650 and 850 ms, one step more on release.
        QTest::mousePress(adelante, Qt::LeftButton);
        QTest::qWait(250);
        QCOMPARE(f.CurrentImage, 1); // no repeat before 450 ms
        QTest::qWait(750);
        QTest::mouseRelease(adelante, Qt::LeftButton);
        QVERIFY2(f.CurrentImage >= 3 && f.CurrentImage <= 5, qPrintable(QString::number(f.CurrentImage)));

        // Held past the end: stops on the last page with the arrow disabled.
        QTest::mousePress(adelante, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!adelante->isEnabled(), 5000);
        QTest::mouseRelease(adelante, Qt::LeftButton);
        QCOMPARE(f.CurrentImage, 11);
        QCOMPARE(paginaActual(f), QStringLiteral("12"));

        QTest::mousePress(atras, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!atras->isEnabled(), 5000);
        QTest::mouseRelease(atras, Qt::LeftButton);
        QCOMPARE(f.CurrentImage, 0);
        QVERIFY(adelante->isEnabled());
    }

    // "Rotar" mirrors the page shown, and twice gives the page back as scanned.
    void reflejarLaPagina()
    {
        TfrmEscaner f;
        f.show();
        // Without pages, nothing happens (and nothing is asked).
        boton(f, "bRotarHorizontal")->click();
        boton(f, "bRotarVertical")->click();
        QVERIFY(f.ImageList.isEmpty());

        const QImage original = pagina(80, 60);
        f.anadirPagina(pagina(40, 40));
        f.anadirPagina(original);
        boton(f, "GoForward")->click();
        auto* imagen = f.findChild<QLabel*>(QStringLiteral("Image"));

        boton(f, "bRotarHorizontal")->click();
        const QImage h = f.ImageList[1];
        QCOMPARE(h.pixelColor(79, 0), QColor(Qt::red)); // the corner went right
        QCOMPARE(h.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(h.pixelColor(0, 58), QColor(Qt::blue)); // the bar stays at the bottom
        QCOMPARE(imagen->pixmap().toImage().convertToFormat(QImage::Format_RGB32), h.convertToFormat(QImage::Format_RGB32));
        boton(f, "bRotarHorizontal")->click();
        QCOMPARE(f.ImageList[1], original);

        boton(f, "bRotarVertical")->click();
        const QImage v = f.ImageList[1];
        QCOMPARE(v.pixelColor(0, 59), QColor(Qt::red)); // the corner went down
        QCOMPARE(v.pixelColor(40, 1), QColor(Qt::blue)); // the bar went up
        boton(f, "bRotarVertical")->click();
        QCOMPARE(f.ImageList[1], original);
        QCOMPARE(f.ImageList[0], pagina(40, 40)); // the other page untouched
    }

    void limitarPosicion_data()
    {
        QTest::addColumn<int>("propuesta");
        QTest::addColumn<int>("caja");
        QTest::addColumn<int>("imagen");
        QTest::addColumn<int>("esperada");
        QTest::newRow("inside") << -50 << 300 << 500 << -50;
        QTest::newRow("never positive") << 20 << 300 << 500 << 0;
        QTest::newRow("far edge stays outside") << -260 << 300 << 500 << -200;
        QTest::newRow("exactly at the far edge") << -200 << 300 << 500 << -200;
        QTest::newRow("smaller picture stays at the corner") << -10 << 300 << 100 << 0;
        QTest::newRow("same size") << -1 << 300 << 300 << 0;
    }
    void limitarPosicion()
    {
        QFETCH(int, propuesta);
        QFETCH(int, caja);
        QFETCH(int, imagen);
        QFETCH(int, esperada);
        QCOMPARE(LimitarPosicionImagen(propuesta, caja, imagen), esperada);
    }

    // Dragging the picture with the left button moves it within its limits; resizing the box
    // applies them again; a new page starts at the corner.
    void arrastrarLaPagina()
    {
        TfrmEscaner f;
        f.resize(700, 500);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.anadirPagina(pagina(1500, 1200));
        f.anadirPagina(pagina(1500, 1200));
        auto* imagen = f.findChild<QLabel*>(QStringLiteral("Image"));
        auto* caja = f.findChild<QWidget*>(QStringLiteral("ScrollBox"));
        QCOMPARE(imagen->pos(), QPoint(0, 0));

        QTest::mousePress(imagen, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(imagen->cursor().shape(), Qt::ClosedHandCursor);
        QMouseEvent mover(QEvent::MouseMove, QPointF(250, 200), imagen->mapToGlobal(QPointF(250, 200)), Qt::NoButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(imagen, &mover);
        QCOMPARE(imagen->pos(), QPoint(-150, -100));
        // Far beyond: stopped where the picture's far edges meet the box's.
        QMouseEvent lejos(QEvent::MouseMove, QPointF(-3000, -3000), imagen->mapToGlobal(QPointF(-3000, -3000)), Qt::NoButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(imagen, &lejos);
        QCOMPARE(imagen->pos(), QPoint(caja->width() - 1500, caja->height() - 1200));
        QTest::mouseRelease(imagen, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(imagen->cursor().shape(), Qt::OpenHandCursor);

        // A larger box pulls the picture back so its edges stay outside.
        const QPoint antes = imagen->pos();
        f.resize(900, 700);
        QTRY_VERIFY(caja->width() > 700 - 40);
        QCOMPARE(imagen->pos(), QPoint(caja->width() - 1500, caja->height() - 1200));
        QVERIFY(imagen->pos().x() > antes.x());

        // A move without the button held does nothing.
        QMouseEvent suelto(QEvent::MouseMove, QPointF(900, 900), imagen->mapToGlobal(QPointF(900, 900)), Qt::NoButton,
                           Qt::NoButton, {});
        QApplication::sendEvent(imagen, &suelto);
        QCOMPARE(imagen->pos(), QPoint(caja->width() - 1500, caja->height() - 1200));

        boton(f, "GoForward")->click();
        QCOMPARE(imagen->pos(), QPoint(0, 0));
    }

    void sinEscaneresYFallos()
    {
        TfrmEscaner f;
        f.show();
        {
            prueba::Respuestas r({mrOk, mrOk});
            prueba::sinEscaneresSane();
            pulsar(f, "bEscanear");
            boton(f, "bSeleccionarEscaner")->click();
            QCOMPARE(r.textos(), QStringList({QStringLiteral("No se ha encontrado ningún escaner compatible o no está conectado"),
                                              QStringLiteral("No se ha encontrado ningún escaner compatible o no está conectado")}));
            QCOMPARE(r.mostrados()[0].tipo, int(mtInformacion));
            QVERIFY(f.ImageList.isEmpty());
            QCOMPARE(f.CurrentSource, -1);
        }
        {
            prueba::Respuestas r({mrOk});
            prueba::configurarSanePrueba({"read-status-code \"SANE_STATUS_JAMMED\""});
            pulsar(f, "bEscanear");
            QCOMPARE(r.textos(),
                     QStringList{QStringLiteral("No se ha podido escanear el documento: el papel se ha atascado en el alimentador")});
            QVERIFY(f.ImageList.isEmpty());
        }
        {
            prueba::Respuestas r({mrOk});
            boton(f, "bGuardar")->click();
            QCOMPARE(r.textos(), QStringList{QStringLiteral("Debe escanear el documento antes de poder guardarlo")});
        }
        // Everything usable again afterwards.
        prueba::configurarSanePrueba();
        pulsar(f, "bEscanear");
        QCOMPARE(f.ImageList.size(), 1);
        QVERIFY(estaHabilitado(f, "bGuardar"));
    }

    // Cancel stops a scan without a message and without a page; the toolbar is closed to other
    // commands meanwhile. Closing the window in the middle of a scan cancels it first.
    void cancelarElEscaneo()
    {
        prueba::configurarSanePrueba({"resolution 600.0", "read-limit true", "read-limit-size 1"});
        // The cancellation closes pipes: the test backend's (in the helper process) and the
        // helper's own; none of them may raise SIGPIPE here.
        ContarSigpipe sigpipes;
        TfrmEscaner f;
        f.show();
        prueba::Respuestas r;
        auto* cancelar = f.findChild<QPushButton*>(QStringLiteral("bCancelarEscaneo"));
        QVERIFY(!cancelar->isVisible());
        boton(f, "bEscanear")->click();
        QVERIFY(f.escaneando());
        QVERIFY(cancelar->isVisible());
        for (const char* b : {"bEscanear", "bSeleccionarEscaner", "bGuardar", "bRotarVertical", "bRotarHorizontal", "bCerrar"})
            QVERIFY2(!estaHabilitado(f, b), b);
        QTest::qWait(200); // see sane_prueba.h
        QElapsedTimer t;
        t.start();
        cancelar->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.escaneando(), 5000);
        QVERIFY(t.elapsed() < 3000);
        QVERIFY(f.ImageList.isEmpty());
        QVERIFY(!cancelar->isVisible());
        QVERIFY(estaHabilitado(f, "bEscanear"));
        QVERIFY(r.textos().isEmpty());

        boton(f, "bEscanear")->click();
        QVERIFY(f.escaneando());
        QTest::qWait(200); // see sane_prueba.h
        f.close();
        QVERIFY(f.isVisible()); // waits for the scan to stop
        QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 5000);
        QVERIFY(!f.escaneando());
        QVERIFY(f.ImageList.isEmpty());
        QTest::qWait(100);
        QCOMPARE(s_sigpipes.load(), 0);
    }

    // A scanner that sends its data slowly, with pauses shorter than the wait allowed, is waited
    // for past that wait: the window answers the user meanwhile, the page arrives whole and no
    // message is shown.
    void escanerLento()
    {
        prueba::configurarSanePrueba(kLento);
        TfrmEscaner f;
        f.setEsperaSinRespuesta(3000);
        f.show();
        f.anadirPagina(pagina(40, 40));
        f.anadirPagina(pagina(50, 50));
        prueba::Respuestas r;
        QElapsedTimer t;
        t.start();
        boton(f, "bEscanear")->click();
        QVERIFY(f.escaneando());
        QTest::qWait(300);
        QVERIFY(respondeLaVentana(f));
        QTRY_VERIFY_WITH_TIMEOUT(!f.escaneando(), 120000);
        QVERIFY2(t.elapsed() > 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(r.textos().isEmpty());
        QCOMPARE(f.ImageList.size(), 3);
        QCOMPARE(f.ImageList[2].size(), QSize(1259, 1574)); // 80 x 100 mm at 400 dpi
        QVERIFY(estaHabilitado(f, "bEscanear"));
    }

    // A scanner whose driver never answers, scanning or listing: the window keeps answering the
    // user, says so once the scanner has been silent for the wait allowed, keeps the pages it
    // had, and scans again once the scanner answers.
    void escanerQueNoResponde()
    {
        TfrmEscaner f;
        f.setEsperaSinRespuesta(1500);
        f.show();
        f.anadirPagina(pagina(40, 40));
        f.anadirPagina(pagina(50, 50));
        {
            DriverColgado colgado("colgar");
            {
                prueba::Respuestas r({mrOk});
                boton(f, "bEscanear")->click();
                QVERIFY(f.escaneando());
                QTest::qWait(300);
                QVERIFY(respondeLaVentana(f));
                QVERIFY(r.textos().isEmpty());
                QTRY_VERIFY_WITH_TIMEOUT(!f.escaneando(), 20000);
                QCOMPARE(r.textos(), QStringList{kNoResponde});
                QCOMPARE(r.ultimo().tipo, int(mtError));
            }
            QCOMPARE(f.ImageList.size(), 2);
            for (const char* b : {"bEscanear", "bSeleccionarEscaner", "bGuardar", "bCerrar"}) QVERIFY2(estaHabilitado(f, b), b);
            QVERIFY(!f.findChild<QPushButton*>(QStringLiteral("bCancelarEscaneo"))->isVisible());

            // The list of scanners comes from the same driver: no list, the same message.
            prueba::Respuestas r({mrOk});
            bool visto = false;
            prueba::alAparecer<plataforma::DialogoSeleccionEscaner>(
                [](plataforma::DialogoSeleccionEscaner* d) { d->reject(); }, &visto);
            boton(f, "bSeleccionarEscaner")->click();
            QVERIFY(!visto);
            QCOMPARE(r.textos(), QStringList{kNoResponde});
            QVERIFY(!f.escaneando());
        }
        pulsar(f, "bEscanear");
        QCOMPARE(f.ImageList.size(), 3);
        QCOMPARE(f.ImageList[2].size(), QSize(157, 196));
    }

    void cancelarOCerrarConElDriverColgado_data()
    {
        QTest::addColumn<QByteArray>("modo");
        QTest::newRow("never answers") << QByteArray("colgar");
        QTest::newRow("hangs in its cancel") << QByteArray("colgar-al-cancelar");
    }

    // Cancelling, closing or destroying the window while the driver hangs takes moments, not
    // for ever, with no message: the scanner is left behind. The wait allowed is the program's
    // own (a minute), so none of it comes from the scanner taken as silent.
    void cancelarOCerrarConElDriverColgado()
    {
        QFETCH(QByteArray, modo);
        prueba::configurarSanePrueba(kLento);
        DriverColgado colgado(modo.constData());
        prueba::Respuestas r;
        TfrmEscaner f;
        f.show();

        boton(f, "bEscanear")->click();
        QTest::qWait(500); // the slow scan is under way
        QElapsedTimer t;
        t.start();
        f.findChild<QPushButton*>(QStringLiteral("bCancelarEscaneo"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.escaneando(), 15000);
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(estaHabilitado(f, "bEscanear"));

        boton(f, "bEscanear")->click();
        QTest::qWait(500);
        t.restart();
        f.close();
        QVERIFY(t.elapsed() < 1000); // asked to close, the window does not block
        QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 15000);
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!f.escaneando());
        QVERIFY(f.ImageList.isEmpty());

        auto* otra = new TfrmEscaner;
        otra->show();
        boton(*otra, "bEscanear")->click();
        QTest::qWait(500);
        QVERIFY(otra->escaneando());
        t.restart();
        delete otra;
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(r.textos().isEmpty());
    }

    void elegirEscaner()
    {
        TfrmEscaner f;
        f.show();
        bool visto = false;
        prueba::alAparecer<plataforma::DialogoSeleccionEscaner>(
            [](plataforma::DialogoSeleccionEscaner* d) { d->reject(); }, &visto);
        boton(f, "bSeleccionarEscaner")->click();
        QVERIFY(visto);
        QCOMPARE(f.CurrentSource, -1);
        QCOMPARE(f.escanerElegido(), QString());

        prueba::alAparecer<plataforma::DialogoSeleccionEscaner>(
            [](plataforma::DialogoSeleccionEscaner* d) {
                QCOMPARE(d->lista()->count(), 2);
                d->lista()->setCurrentRow(1);
                d->findChild<QPushButton*>(QStringLiteral("bSeleccionar"))->click();
            },
            &visto);
        boton(f, "bSeleccionarEscaner")->click();
        QVERIFY(visto);
        QCOMPARE(f.CurrentSource, 1);
        QCOMPARE(f.escanerElegido(), QStringLiteral("test:1"));
        pulsar(f, "bEscanear");
        QCOMPARE(f.ImageList.size(), 1);

        // Opened again, the list stands on the scanner chosen.
        prueba::alAparecer<plataforma::DialogoSeleccionEscaner>(
            [](plataforma::DialogoSeleccionEscaner* d) {
                QCOMPARE(d->lista()->currentRow(), 1);
                d->reject();
            },
            &visto);
        boton(f, "bSeleccionarEscaner")->click();
        QVERIFY(visto);
        QCOMPARE(f.CurrentSource, 1);
    }

    // An existing file is replaced only when the user says so; a save that fails says why and
    // keeps the pages; a cancelled dialog does nothing.
    void guardarSobreUnFicheroOFallar()
    {
        const QString dir = carpeta(QStringLiteral("guardar"));
        const QString existente = dir + QStringLiteral("/existe.pdf");
        QFile anterior(existente);
        QVERIFY(anterior.open(QIODevice::WriteOnly));
        anterior.write("anterior");
        anterior.close();

        TfrmEscaner f;
        f.show();
        pulsar(f, "bEscanear");
        pulsar(f, "bEscanear");
        bool visto = false;

        responderGuardar(QString(), &visto);
        boton(f, "bGuardar")->click();
        QVERIFY(visto);
        QCOMPARE(f.ImageList.size(), 2);

        {
            prueba::Respuestas r({mrNo});
            responderGuardar(existente, &visto);
            boton(f, "bGuardar")->click();
            QCOMPARE(r.textos(), QStringList{QStringLiteral("El fichero %1 ya existe. ¿Desea reemplazarlo?").arg(existente)});
            QCOMPARE(r.ultimo().botones, mbSi | mbNo);
        }
        QFile leer(existente);
        QVERIFY(leer.open(QIODevice::ReadOnly));
        QCOMPARE(leer.readAll(), QByteArray("anterior"));
        leer.close();
        QCOMPARE(f.ImageList.size(), 2);
        QCOMPARE(f.nombre_Fichero, QString());

        {
            prueba::Respuestas r({mrOk});
            const QString imposible = dir + QStringLiteral("/no/existe/documento.pdf");
            responderGuardar(imposible, &visto);
            boton(f, "bGuardar")->click();
            QVERIFY(r.ultimo().texto.startsWith(QStringLiteral("No se ha podido guardar el fichero %1: ").arg(imposible)));
            QCOMPARE(r.ultimo().tipo, int(mtError));
            QVERIFY(!QFile::exists(imposible));
        }
        QCOMPARE(f.ImageList.size(), 2);
        QCOMPARE(f.nombre_Fichero, QString());

        {
            prueba::Respuestas r({mrSi});
            responderGuardar(existente, &visto);
            boton(f, "bGuardar")->click();
        }
        QCOMPARE(paginasPdf(existente), 2);
        QCOMPARE(f.nombre_Fichero, existente);
        QVERIFY(f.ImageList.isEmpty());

        // Told to close after saving, the window closes instead of emptying itself.
        f.cerrar_ventana = true;
        pulsar(f, "bEscanear");
        responderGuardar(dir + QStringLiteral("/cierra.pdf"), &visto);
        boton(f, "bGuardar")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.nombre_Fichero, dir + QStringLiteral("/cierra.pdf"));
        QCOMPARE(paginasPdf(f.nombre_Fichero), 1);
    }

    // EscanearAFichero hands back the last file saved, "" when nothing was; the case file
    // window's "Escanear" reaches it once it is registered.
    void escanearAFichero()
    {
        const QString dir = carpeta(QStringLiteral("afichero"));
        bool visto = false;
        prueba::alAparecer<TfrmEscaner>(
            [](TfrmEscaner* f) {
                CerrarAlFinal cierre{f};
                QVERIFY(!f->cerrar_ventana);
                pulsar(*f, "bEscanear");
                boton(*f, "bCerrar")->click();
            },
            &visto);
        QString fichero = QStringLiteral("no cambia si no se guarda nada");
        EscanearAFichero(fichero);
        QVERIFY(visto);
        QCOMPARE(fichero, QString());

        serviciosExpediente().EscanearAFichero = nullptr;
        registrarEscaner();
        QVERIFY(bool(serviciosExpediente().EscanearAFichero));
        prueba::alAparecer<TfrmEscaner>(
            [dir](TfrmEscaner* f) {
                CerrarAlFinal cierre{f};
                bool dialogo = false;
                pulsar(*f, "bEscanear");
                responderGuardar(dir + QStringLiteral("/primero.pdf"), &dialogo);
                boton(*f, "bGuardar")->click();
                pulsar(*f, "bEscanear");
                pulsar(*f, "bEscanear");
                responderGuardar(dir + QStringLiteral("/ultimo.pdf"), &dialogo);
                boton(*f, "bGuardar")->click();
                // Scanned but not saved: not what is handed back.
                pulsar(*f, "bEscanear");
                boton(*f, "bCerrar")->click();
            },
            &visto);
        fichero.clear();
        serviciosExpediente().EscanearAFichero(fichero);
        QVERIFY(visto);
        QCOMPARE(fichero, dir + QStringLiteral("/ultimo.pdf"));
        QCOMPARE(paginasPdf(fichero), 2);
        QCOMPARE(paginasPdf(dir + QStringLiteral("/primero.pdf")), 1);
    }
};

PLEITORA_QTEST_MAIN(TestEscaner)
#include "tst_escaner.moc"
