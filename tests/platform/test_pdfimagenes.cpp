// The PDF writer of scanned pages, read back by poppler's pdfinfo and pdftoppm: page count and
// sizes, what each page shows (colours in the right places, transparency over white), the file's
// structure (cross-reference offsets, JPEG at quality 85), and failures that write nothing.
#include "platform/pdfimagenes.h"

#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace plataforma;

namespace {

// The test's own folder.
QString carpeta()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString c = prueba::carpetaTemporal() + QStringLiteral("/pdf/") + QString::fromLatin1(info->name());
    QDir().mkpath(c);
    return c;
}

void ponerPpp(QImage& i, double ppp)
{
    i.setDotsPerMeterX(qRound(ppp / 0.0254));
    i.setDotsPerMeterY(qRound(ppp / 0.0254));
}

// Runs a poppler tool; its standard output, and its error output in *errores.
QByteArray ejecutar(const QString& programa, const QStringList& argumentos, QByteArray* errores = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(30000)) << programa.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
    if (errores) *errores = p.readAllStandardError();
    return p.readAllStandardOutput();
}

bool hayPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The page as pdftoppm draws it at the given resolution.
QImage dibujar(const QString& pdf, int pagina, int ppp)
{
    const QString base = carpeta() + QStringLiteral("/pagina");
    ejecutar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(ppp), QStringLiteral("-f"), QString::number(pagina),
                                          QStringLiteral("-l"), QString::number(pagina), QStringLiteral("-singlefile"),
                                          QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

// Colours within JPEG's reach of each other.
bool parecido(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// The colour at a point given as fractions of the page's width and height.
QColor en(const QImage& i, double x, double y)
{
    return i.pixelColor(int(x * i.width()), int(y * i.height()));
}

} // namespace

TEST(PdfImagenes, TresPaginasEnOrdenConSuTamanoYSuContenido)
{
    if (!hayPoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    // Page 1: colour, 200 x 100 at 50 dpi, red left half and blue right half.
    QImage a(200, 100, QImage::Format_RGB32);
    a.fill(Qt::blue);
    QPainter(&a).fillRect(0, 0, 100, 100, Qt::red);
    ponerPpp(a, 50);
    // Page 2: grey, 100 x 300 at 100 dpi, black top third.
    QImage b(100, 300, QImage::Format_Grayscale8);
    b.fill(Qt::white);
    QPainter(&b).fillRect(0, 0, 100, 100, Qt::black);
    ponerPpp(b, 100);
    // Page 3: transparent, 144 x 144 at 144 dpi, a green top-left quarter.
    QImage c(144, 144, QImage::Format_ARGB32);
    c.fill(Qt::transparent);
    QPainter(&c).fillRect(0, 0, 72, 72, Qt::green);
    ponerPpp(c, 144);

    DocumentoPdfImagenes d;
    for (const QImage& i : {a, b, c}) {
        QString error;
        ASSERT_TRUE(d.anadirPagina(i, &error)) << error.toStdString();
    }
    EXPECT_EQ(d.paginas(), 3);
    const QString fichero = carpeta() + QStringLiteral("/tres.pdf");
    QString error;
    ASSERT_TRUE(d.guardar(fichero, &error)) << error.toStdString();

    QByteArray avisos;
    const QString info = QString::fromUtf8(
        ejecutar(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), "1", QStringLiteral("-l"), "3", fichero}, &avisos));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.toStdString(); // poppler mends broken files, but says so here
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+1 size:\\s+288 x 144 pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+72 x 216 pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+3 size:\\s+72 x 72 pts")))) << info.toStdString();

    const QImage p1 = dibujar(fichero, 1, 72);
    ASSERT_EQ(p1.size(), QSize(288, 144));
    EXPECT_TRUE(parecido(en(p1, 0.25, 0.5), Qt::red)) << en(p1, 0.25, 0.5).name().toStdString();
    EXPECT_TRUE(parecido(en(p1, 0.75, 0.5), Qt::blue)) << en(p1, 0.75, 0.5).name().toStdString();
    const QImage p2 = dibujar(fichero, 2, 72);
    EXPECT_TRUE(parecido(en(p2, 0.5, 0.15), Qt::black));
    EXPECT_TRUE(parecido(en(p2, 0.5, 0.8), Qt::white));
    const QImage p3 = dibujar(fichero, 3, 144);
    EXPECT_TRUE(parecido(en(p3, 0.25, 0.25), Qt::green)) << en(p3, 0.25, 0.25).name().toStdString();
    EXPECT_TRUE(parecido(en(p3, 0.75, 0.75), Qt::white)) << en(p3, 0.75, 0.75).name().toStdString();
    EXPECT_TRUE(parecido(en(p3, 0.25, 0.75), Qt::white));
}

// What the readers rely on: every cross-reference offset points at its object, startxref at the
// table, and the pictures are JPEG at quality 85 in the colour space the page declares.
TEST(PdfImagenes, EstructuraYJpeg)
{
    QImage color(40, 30, QImage::Format_RGB888);
    color.fill(QColor(10, 200, 30));
    QImage gris(30, 40, QImage::Format_Grayscale8);
    gris.fill(128);
    DocumentoPdfImagenes d;
    ASSERT_TRUE(d.anadirPagina(color));
    ASSERT_TRUE(d.anadirPagina(gris));
    const QByteArray pdf = d.datos();
    ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    ASSERT_TRUE(pdf.endsWith("%%EOF\n"));

    const qsizetype inicio = pdf.lastIndexOf("startxref\n");
    ASSERT_GT(inicio, 0);
    const qsizetype xref = pdf.mid(inicio + 10).split('\n').value(0).toLongLong();
    ASSERT_EQ(pdf.mid(xref, 5), "xref\n");
    const QList<QByteArray> lineas = pdf.mid(xref).split('\n');
    ASSERT_EQ(lineas.value(1), "0 10"); // catalogue, pages, information, and three per page
    for (int n = 1; n < 10; ++n) {
        const QByteArray entrada = lineas.value(2 + n);
        ASSERT_EQ(entrada.size(), 19) << n; // 20 bytes with the line end
        const qsizetype pos = entrada.left(10).toLongLong();
        EXPECT_EQ(pdf.mid(pos, QByteArray::number(n).size() + 6), QByteArray::number(n) + " 0 obj") << n;
    }
    EXPECT_TRUE(pdf.contains("trailer\n<< /Size 10 /Root 1 0 R"));

    // The pictures: one colour, one grey, each a whole JPEG that decodes to the picture's size.
    const QRegularExpression imagen(QStringLiteral("/Width (\\d+) /Height (\\d+) /ColorSpace /(\\w+) /BitsPerComponent 8 "
                                                   "/Filter /DCTDecode /Length (\\d+) >>\nstream\n"));
    QList<QString> espacios;
    auto it = imagen.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        const QByteArray jpeg = pdf.mid(m.capturedEnd(), m.captured(4).toLongLong());
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8") && jpeg.endsWith("\xFF\xD9"));
        const QImage leida = QImage::fromData(jpeg, "JPEG");
        EXPECT_EQ(leida.size(), QSize(m.captured(1).toInt(), m.captured(2).toInt()));
        espacios << m.captured(3);
        // Quality 85: the first value of the luminance quantisation table is 16 scaled by
        // (200 - 2 * 85) %, that is 5.
        const qsizetype dqt = jpeg.indexOf("\xFF\xDB");
        ASSERT_GT(dqt, 0);
        EXPECT_EQ(uchar(jpeg[dqt + 5]), 5);
    }
    EXPECT_EQ(espacios, QList<QString>({"DeviceRGB", "DeviceGray"}));
}

TEST(PdfImagenes, TamanoDeLaPagina)
{
    struct Caso {
        QSize pixeles;
        double ppp; // 0: a new picture's own resolution (96 dpi)
        QSizeF puntos;
    };
    const QList<Caso> casos = {
        {{2480, 3508}, 300, {595.2, 841.92}}, // an A4 sheet at 300 dpi
        {{157, 196}, 50, {226.08, 282.24}},
        {{96, 192}, 0, {72, 144}},            // 96 dpi
        {{30000, 1000}, 72, {14400, 480}},    // over PDF's largest side: scaled down, proportions kept
        {{1000, 60000}, 72, {240, 14400}},
    };
    for (const Caso& c : casos) {
        QImage i(c.pixeles, QImage::Format_Grayscale8);
        if (c.ppp > 0) ponerPpp(i, c.ppp);
        const QSizeF t = TamanoPaginaPdf(i);
        EXPECT_NEAR(t.width(), c.puntos.width(), 0.1) << c.pixeles.width();
        EXPECT_NEAR(t.height(), c.puntos.height(), 0.1) << c.pixeles.width();
    }
}

TEST(PdfImagenes, LosFallosNoEscribenNada)
{
    DocumentoPdfImagenes d;
    QString error;
    EXPECT_FALSE(d.anadirPagina(QImage(), &error));
    EXPECT_EQ(error, "la imagen está vacía");
    EXPECT_EQ(d.paginas(), 0);

    const QString sinPaginas = carpeta() + QStringLiteral("/vacio.pdf");
    EXPECT_FALSE(d.guardar(sinPaginas, &error));
    EXPECT_EQ(error, "el documento no tiene ninguna página");
    EXPECT_FALSE(QFile::exists(sinPaginas));

    QImage i(20, 20, QImage::Format_RGB32);
    i.fill(Qt::gray);
    ASSERT_TRUE(d.anadirPagina(i));
    // A folder that does not exist, and a name taken by a folder.
    error.clear();
    EXPECT_FALSE(d.guardar(carpeta() + QStringLiteral("/no/existe.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QDir(carpeta() + QStringLiteral("/no")).exists());
    const QString ocupado = carpeta() + QStringLiteral("/ocupado.pdf");
    QDir().mkpath(ocupado);
    error.clear();
    EXPECT_FALSE(d.guardar(ocupado, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(ocupado).isDir());
    EXPECT_EQ(QDir(carpeta()).entryList(QDir::Files), QStringList()); // no temporary file left behind

    // An existing file is replaced whole.
    const QString existente = carpeta() + QStringLiteral("/existente.pdf");
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'x'));
    f.close();
    ASSERT_TRUE(d.guardar(existente, &error)) << error.toStdString();
    QFile leido(existente);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    const QByteArray escrito = leido.readAll();
    EXPECT_TRUE(escrito.startsWith("%PDF-1.4\n"));
    EXPECT_TRUE(escrito.endsWith("%%EOF\n"));
    EXPECT_LT(escrito.size(), 100000);
}
