// The report preview TfrmImprimir, offscreen: pages, navigation, zoom, search, export through the
// save dialog, printing a page range, and the two roads by which windows show a report.
#include "support/entorno.h"
#include "core/report/frmimprimir.h"
#include "core/report/informes.h"
#include "core/ui/mensajes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace informe;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The sample listing over `filas` rows of a window's model (20 rows per case file).
struct Muestra {
    QStandardItemModel modelo{0, 4};
    FuentesInforme fuentes;
    explicit Muestra(int filas, int porExpediente = 20)
    {
        modelo.setHorizontalHeaderLabels({"EXPEDIENTE", "FECHA", "DESCRIPCION", "IMPORTE"});
        for (int i = 0; i < filas; ++i) {
            QList<QStandardItem*> r;
            r << new QStandardItem(QStringLiteral("%1/2024").arg(i / porExpediente + 1));
            auto* f = new QStandardItem;
            f->setData(QDateTime(QDate(2024, 1, 1).addDays(i), QTime(0, 0)), Qt::EditRole);
            r << f << new QStandardItem(QStringLiteral("Actuación %1").arg(i));
            auto* im = new QStandardItem;
            im->setData(i + 0.5, Qt::EditRole);
            r << im;
            modelo.appendRow(r);
        }
        fuentes.registrar("fsMuestra", &modelo);
        FuenteInforme empresa(QStringList{"NOMBRE", "DIRECCION", "CODPOSTAL", "MUNICIPIO", "LOGO"});
        empresa.anadirFila({"Despacho de prueba", "Calle Mayor 1", "28001", "Madrid", QVariant()});
        fuentes.registrar("fsEmpresaMuestra", empresa);
    }
};

// Runs `f` on the next modal window that opens (dialogs run their own event loop).
void alAbrirseModal(std::function<void(QWidget*)> f)
{
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, f] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        t->stop();
        t->deleteLater();
        f(w);
    });
    t->start();
}

QString programa(const QString& prog, const QStringList& args)
{
    QProcess p;
    p.start(prog, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

template <class T>
T* hijo(QWidget* w, const char* nombre)
{
    T* h = w->findChild<T*>(QString::fromLatin1(nombre));
    if (!h) throw std::runtime_error(std::string("falta ") + nombre);
    return h;
}

} // namespace

class Imprimir : public ::testing::Test {
protected:
    QList<mensajes::Mostrado> m_mensajes;

    void SetUp() override
    {
        mensajes::setRespondedor([this](const mensajes::Mostrado& m) {
            m_mensajes << m;
            return int(mrOk);
        });
    }
    void TearDown() override { mensajes::setRespondedor(nullptr); }
};

TEST_F(Imprimir, PaginasNavegacionYZoom)
{
    Muestra m(300);
    TfrmImprimir f;
    EXPECT_EQ(f.objectName(), QStringLiteral("frmImprimir"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Impresión de Información"));
    f.show();
    ASSERT_TRUE(f.cargarInforme("\\informes\\muestra.fr3", m.fuentes));
    const int n = f.documento().numPaginas();
    ASSERT_GT(n, 3);
    EXPECT_EQ(f.paginas(), n); // the preview shows every page of the report
    EXPECT_EQ(f.paginaActual(), 1);
    EXPECT_EQ(hijo<QLabel>(&f, "lblPaginas")->text(), QStringLiteral("de %1").arg(n));
    EXPECT_FALSE(hijo<QToolButton>(&f, "bAnterior")->isEnabled());

    hijo<QToolButton>(&f, "bSiguiente")->click();
    EXPECT_EQ(f.paginaActual(), 2);
    EXPECT_EQ(hijo<QSpinBox>(&f, "edPagina")->value(), 2);
    hijo<QToolButton>(&f, "bUltima")->click();
    EXPECT_EQ(f.paginaActual(), n);
    EXPECT_FALSE(hijo<QToolButton>(&f, "bSiguiente")->isEnabled());
    hijo<QSpinBox>(&f, "edPagina")->setValue(3);
    EXPECT_EQ(f.paginaActual(), 3);
    f.irAPagina(n + 10);
    EXPECT_EQ(f.paginaActual(), n);
    hijo<QToolButton>(&f, "bPrimera")->click();
    EXPECT_EQ(f.paginaActual(), 1);

    f.setZoom(1.0);
    hijo<QToolButton>(&f, "bAmpliar")->click();
    EXPECT_NEAR(f.zoom(), 1.25, 1e-6);
    EXPECT_EQ(hijo<QLabel>(&f, "lblZoom")->text(), QStringLiteral("125 %"));
    hijo<QToolButton>(&f, "bReducir")->click();
    hijo<QToolButton>(&f, "bReducir")->click();
    EXPECT_NEAR(f.zoom(), 0.8, 1e-6);
}

TEST_F(Imprimir, BuscarRecorreLasPaginasYDaLaVuelta)
{
    Muestra m(300, 70); // a case file every second page or so
    TfrmImprimir f;
    f.show();
    ASSERT_TRUE(f.cargarInforme("muestra.fr3", m.fuentes));
    const DocumentoInforme& d = f.documento();
    QList<int> conCabecera; // pages where a case file ends
    for (int p = 0; p < d.numPaginas(); ++p)
        if (d.textoPagina(p).contains(QStringLiteral("Total expediente"))) conCabecera << p + 1;
    ASSERT_TRUE(conCabecera.size() > 2 && conCabecera.size() < d.numPaginas());

    auto* ed = hijo<QLineEdit>(&f, "edBuscar");
    auto* b = hijo<QPushButton>(&f, "bBuscar");
    f.irAPagina(conCabecera[0] + 1 == conCabecera[1] ? conCabecera[1] + 1 : conCabecera[0] + 1);
    const int inicio = f.paginaActual();
    QList<int> visitadas;
    ed->setText(QStringLiteral(" TOTAL EXPEDIENTE")); // letter case does not matter
    for (int i = 0; i < conCabecera.size() + 1; ++i) {
        b->click();
        visitadas << f.paginaActual();
    }
    // From the page shown onwards, then round to the first ones, then again the first found.
    QList<int> esperado;
    for (int p : conCabecera)
        if (p >= inicio) esperado << p;
    for (int p : conCabecera)
        if (p < inicio) esperado << p;
    esperado << esperado.first();
    EXPECT_EQ(visitadas, esperado);
    EXPECT_EQ(f.textoResaltado(), QStringLiteral("TOTAL EXPEDIENTE"));
    EXPECT_TRUE(m_mensajes.isEmpty());

    // The marked text is painted over.
    const QImage sin = d.imagenPagina(0, 60);
    QImage con(sin.size(), QImage::Format_RGB32);
    con.setDotsPerMeterX(sin.dotsPerMeterX());
    con.setDotsPerMeterY(sin.dotsPerMeterY());
    con.fill(Qt::white);
    {
        QPainter p(&con);
        d.pintarPagina(p, 0, 60 / 25.4, QStringLiteral("Actuación 3"));
    }
    EXPECT_TRUE(sin != con);

    const int antes = f.paginaActual();
    ed->setText(QStringLiteral("no está en el informe"));
    b->click();
    EXPECT_EQ(f.paginaActual(), antes);
    ASSERT_EQ(m_mensajes.size(), 1);
    EXPECT_EQ(m_mensajes[0].texto, QStringLiteral("No se ha encontrado el texto \"no está en el informe\""));
    EXPECT_EQ(m_mensajes[0].tipo, int(mtInformacion));
}

TEST_F(Imprimir, ExportarAPdfConElDialogo)
{
    Muestra m(60);
    QTemporaryDir dir;
    TfrmImprimir f;
    f.show();
    ASSERT_TRUE(f.cargarInforme("muestra.fr3", m.fuentes));
    const QString ruta = dir.filePath("listado");
    bool visto = false;
    QString propuesto;
    alAbrirseModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        visto = dlg != nullptr;
        if (!dlg) {
            w->close();
            return;
        }
        propuesto = QFileInfo(dlg->selectedFiles().value(0)).fileName();
        dlg->setDirectory(dir.path());
        hijo<QLineEdit>(dlg, "fileNameEdit")->setText("listado");
        QMetaObject::invokeMethod(dlg, "accept");
    });
    hijo<QPushButton>(&f, "bExportar")->click();
    ASSERT_TRUE(visto);
    EXPECT_EQ(propuesto, QStringLiteral("Listado de muestra.pdf")); // named after the report
    EXPECT_TRUE(QFile::exists(ruta + ".pdf")); // the extension is added
    const QString info = programa("pdfinfo", {ruta + ".pdf"});
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Morvastel"))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(f.paginas()))));

    // A file that cannot be written is reported.
    EXPECT_FALSE(f.exportarPdf(dir.filePath("no/existe/x.pdf")));
    ASSERT_EQ(m_mensajes.size(), 1);
    EXPECT_EQ(m_mensajes[0].tipo, int(mtError));
    EXPECT_TRUE(m_mensajes[0].texto.startsWith("No se ha podido guardar el documento"));
}

TEST_F(Imprimir, ImprimirUnRangoDePaginas)
{
    Muestra m(300);
    TfrmImprimir f;
    ASSERT_TRUE(f.cargarInforme("muestra.fr3", m.fuentes));
    const int n = f.documento().numPaginas();

    // "Imprimir" opens the printer dialog with the report's pages to choose from.
    int maximo = 0;
    alAbrirseModal([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QPrintDialog*>(w)) maximo = dlg->maxPage();
        w->close();
    });
    f.bImprimirClick();
    EXPECT_EQ(maximo, n);

    QTemporaryDir dir;
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(dir.filePath("impreso.pdf"));
    impresora.setPrintRange(QPrinter::PageRange);
    impresora.setFromTo(2, 3);
    EXPECT_TRUE(f.documento().imprimir(&impresora));
    EXPECT_TRUE(programa("pdfinfo", {dir.filePath("impreso.pdf")}).contains(QRegularExpression("Pages:\\s+2\n")));
    const QString t = programa("pdftotext", {dir.filePath("impreso.pdf"), "-"});
    EXPECT_FALSE(t.contains(QStringLiteral("Página 1 de %1").arg(n)));
    EXPECT_TRUE(t.contains(QStringLiteral("Página 2 de %1").arg(n)));
    EXPECT_TRUE(t.contains(QStringLiteral("Página 3 de %1").arg(n)));
}

TEST_F(Imprimir, VentanaNuevaModalQueSeLibera)
{
    Muestra m(40);
    QPointer<TfrmImprimir> vista;
    int paginas = 0;
    bool modal = false;
    alAbrirseModal([&](QWidget* w) {
        vista = qobject_cast<TfrmImprimir*>(w);
        if (!vista) {
            w->close();
            return;
        }
        paginas = vista->paginas();
        modal = vista->isModal() && vista->isWindow();
        hijo<QPushButton>(w, "btnSalir")->click();
    });
    EXPECT_TRUE(MostrarInforme("\\informes\\muestra.fr3", m.fuentes));
    EXPECT_TRUE(modal);
    EXPECT_GT(paginas, 0);
    EXPECT_TRUE(vista.isNull()); // freed when it closed
    EXPECT_FALSE(VentanaImprimirAbierta());
}

TEST_F(Imprimir, VentanaReutilizada)
{
    Muestra m(40);
    QPointer<QWidget> primera, segunda;
    alAbrirseModal([&](QWidget* w) {
        primera = w;
        w->close();
    });
    EXPECT_TRUE(MostrarInforme("muestra.fr3", m.fuentes, VentanaInforme::Reutilizada));
    ASSERT_TRUE(primera);
    EXPECT_EQ(VentanaImprimirAbierta(), qobject_cast<TfrmImprimir*>(primera.data()));

    Muestra otra(200);
    int paginas = 0;
    alAbrirseModal([&](QWidget* w) {
        segunda = w;
        paginas = qobject_cast<TfrmImprimir*>(w)->paginas();
        w->close();
    });
    EXPECT_TRUE(MostrarInforme("muestra.fr3", otra.fuentes, VentanaInforme::Reutilizada));
    EXPECT_EQ(segunda.data(), primera.data()); // the same window, with the new report
    EXPECT_EQ(paginas, qobject_cast<TfrmImprimir*>(primera.data())->documento().numPaginas());
    EXPECT_GT(paginas, 2);
    delete primera.data();
}

TEST_F(Imprimir, InformeQueNoSePuedePreparar)
{
    Muestra m(5);
    EXPECT_FALSE(MostrarInforme("\\informes\\noexiste.fr3", m.fuentes));
    ASSERT_EQ(m_mensajes.size(), 1);
    EXPECT_EQ(m_mensajes[0].tipo, int(mtError));
    EXPECT_TRUE(m_mensajes[0].texto.contains("noexiste.fr3")) << qPrintable(m_mensajes[0].texto);

    FuentesInforme sinEmpresa;
    sinEmpresa.registrar("fsMuestra", &m.modelo);
    EXPECT_FALSE(MostrarInforme("muestra.fr3", sinEmpresa, VentanaInforme::Reutilizada));
    ASSERT_EQ(m_mensajes.size(), 2);
    EXPECT_TRUE(m_mensajes[1].texto.contains("fsEmpresaMuestra")) << qPrintable(m_mensajes[1].texto);
    EXPECT_FALSE(QApplication::activeModalWidget());
    delete VentanaImprimirAbierta();
}

