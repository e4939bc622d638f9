// The report preview TfrmImprimir, offscreen: pages, navigation, zoom, search, export through the
// save dialog, printing a page range, and the two roads by which windows show a report.
#include "support/entorno.h"
#include "support/lectura_xlsx.h"
#include "support/modales.h"
#include "support/xml_valido.h"
#include "core/report/exportarinforme.h"
#include "core/report/frmimprimir.h"
#include "core/report/informes.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"
#include "platform/rtf.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <pugixml.hpp>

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

// Runs `f` on the next modal window that opens within this test (dialogs run their own event
// loop).
void alAbrirseModal(std::function<void(QWidget*)> f) { prueba::alAparecer<QWidget>(std::move(f), nullptr, 60000); }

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


// The rows of the report as every export writes them, read back from each file: the HTML page
// as XML, the CSV split at ';', the .xlsx cells (numbers and dates typed, a code with a leading
// zero kept as text), the text lines, the RTF through an RTF reader. Each row is the date, the
// description and the amount of one action, in that order, and the page setup travels along.
TEST_F(Imprimir, CadaExportacionGuardaLasFilasDelInforme)
{
    const FormatoNumeros antes = formatoNumeros();
    aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));
    Muestra m(45);
    m.modelo.item(3, 2)->setText(QStringLiteral("Señalamiento; vista \"oral\" <&>"));
    m.modelo.item(4, 2)->setText(QStringLiteral("0042"));
    m.modelo.item(5, 3)->setData(1234.5, Qt::EditRole);
    m.modelo.item(6, 2)->setText(QStringLiteral("Vista\x07 aplazada\x0B"));
    m.fuentes.registrar("fsMuestra", &m.modelo);
    TfrmImprimir f;
    ASSERT_TRUE(f.cargarInforme("muestra.fr3", m.fuentes));
    const DocumentoInforme& d = f.documento();
    ASSERT_GT(d.numPaginas(), 1);
    QTemporaryDir dir;

    // What each row must show, in order.
    QList<QStringList> filas;
    for (int i = 0; i < 45; ++i)
        filas << QStringList{QDate(2024, 1, 1).addDays(i).toString("dd/MM/yyyy"), m.modelo.item(i, 2)->text(),
                             formatearImporte(Currency::deDouble(m.modelo.item(i, 3)->data(Qt::EditRole).toDouble()))};
    // Control characters never reach a file.
    filas[6][1] = QStringLiteral("Vista aplazada");
    // The rows of a file (lists of non-empty values) that start with an action's date.
    auto filasDeDatos = [](const QList<QStringList>& lineas) {
        QList<QStringList> r;
        static const QRegularExpression fecha("^\\d\\d/\\d\\d/2024$");
        for (QStringList l : lineas) {
            l.removeAll(QString());
            if (!l.isEmpty() && fecha.match(l.first()).hasMatch() && l.size() == 3) r << l;
        }
        return r;
    };

    // CSV
    const QString csv = dir.filePath("informe.csv");
    ASSERT_TRUE(f.exportar(FormatoInforme::Csv, csv));
    QFile fc(csv);
    ASSERT_TRUE(fc.open(QIODevice::ReadOnly));
    const QByteArray bc = fc.readAll();
    EXPECT_TRUE(bc.startsWith("\xEF\xBB\xBF"));
    QList<QStringList> lineasCsv;
    for (const QString& l : QString::fromUtf8(bc.mid(3)).split("\r\n", Qt::SkipEmptyParts)) {
        // A value with ';' or '"' comes quoted.
        QStringList campos;
        QString actual;
        bool comillas = false;
        for (qsizetype i = 0; i < l.size(); ++i) {
            const QChar c = l[i];
            if (comillas && c == '"' && i + 1 < l.size() && l[i + 1] == '"') {
                actual += '"';
                ++i;
            } else if (c == '"') {
                comillas = !comillas;
            } else if (c == ';' && !comillas) {
                campos << actual;
                actual.clear();
            } else {
                actual += c;
            }
        }
        campos << actual;
        lineasCsv << campos;
    }
    EXPECT_EQ(filasDeDatos(lineasCsv), filas);
    EXPECT_TRUE(QString::fromUtf8(bc).contains(QStringLiteral("Página 1 de %1").arg(d.numPaginas())));

    // HTML: well-formed, one table per page.
    const QString html = dir.filePath("informe.html");
    ASSERT_TRUE(f.exportar(FormatoInforme::Html, html));
    QFile fh(html);
    ASSERT_TRUE(fh.open(QIODevice::ReadOnly));
    EXPECT_EQ(prueba::ErroresXml(fh.readAll()), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(QFile::encodeName(html).constData(), pugi::parse_default | pugi::parse_doctype));
    EXPECT_EQ(doc.select_nodes("//table").size(), static_cast<size_t>(d.numPaginas()));
    QList<QStringList> lineasHtml;
    for (const auto& tr : doc.select_nodes("//tr")) {
        QStringList l;
        for (pugi::xml_node td : tr.node().children("td")) l << QString::fromUtf8(td.text().get());
        lineasHtml << l;
    }
    EXPECT_EQ(filasDeDatos(lineasHtml), filas);
    EXPECT_TRUE(QString::fromUtf8(doc.select_node("//style").node().text().get()).contains("size:210mm 297mm"));

    // Excel: the same rows, with numbers and dates typed.
    const QString xlsx = dir.filePath("informe.xlsx");
    ASSERT_TRUE(f.exportar(FormatoInforme::Excel, xlsx));
    const auto celdas = prueba::leerXlsx(xlsx);
    std::map<int, QStringList> porFila;
    std::map<int, std::vector<prueba::CeldaXlsx>> tipadas;
    for (const auto& [ref, c] : celdas) {
        const int fila = std::stoi(ref.substr(ref.find_first_of("0123456789")));
        tipadas[fila].push_back(c);
    }
    int fechas = 0, numeros = 0;
    bool codigoComoTexto = false;
    for (const auto& [fila, cs] : tipadas)
        for (const auto& c : cs) {
            if (c.formato == "dd/mm/yyyy") ++fechas;
            if (c.formato == "#,##0.00") ++numeros;
            if (c.tipo == "s" && c.valor == "0042") codigoComoTexto = true;
        }
    EXPECT_GE(fechas, 45); // the actions' and the day's in the heading
    EXPECT_GE(numeros, 45); // the amounts, the totals
    EXPECT_TRUE(codigoComoTexto);
    bool vista1234 = false;
    for (const auto& [ref, c] : celdas)
        if (c.tipo.empty() && c.formato == "#,##0.00" && std::abs(std::stod(c.valor) - 1234.5) < 1e-9) vista1234 = true;
    EXPECT_TRUE(vista1234);

    // Text for dot-matrix printers: a line per row, pages separated by a form feed.
    const QString txt = dir.filePath("informe.txt");
    ASSERT_TRUE(f.exportar(FormatoInforme::Texto, txt));
    QFile ft(txt);
    ASSERT_TRUE(ft.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(ft.readAll());
    EXPECT_EQ(texto.count('\f'), d.numPaginas() - 1);
    // Each row on a line of its own, in order: blanks before and between its values.
    const QStringList lineasTexto = texto.split(QRegularExpression("[\n\f]"));
    qsizetype desde = 0;
    int halladas = 0;
    for (const QStringList& fila : filas) {
        const QRegularExpression re("^ *" + QRegularExpression::escape(fila[0]) + " +" + QRegularExpression::escape(fila[1]) + " +" +
                                    QRegularExpression::escape(fila[2]) + "$");
        for (qsizetype i = desde; i < lineasTexto.size(); ++i)
            if (re.match(lineasTexto[i]).hasMatch()) {
                ++halladas;
                desde = i + 1;
                break;
            }
    }
    EXPECT_EQ(halladas, filas.size());
    // The amounts, aligned to the right, all end in the same place.
    QSet<qsizetype> finales;
    for (const QString& l : lineasTexto)
        if (QRegularExpression("^ *\\d\\d/\\d\\d/2024 ").match(l).hasMatch()) finales << l.size();
    EXPECT_EQ(finales.size(), 1);

    // RTF, read by an RTF reader: a paragraph per line with its texts between tabs.
    const QString rtf = dir.filePath("informe.rtf");
    ASSERT_TRUE(f.exportar(FormatoInforme::Rtf, rtf));
    QFile fr(rtf);
    ASSERT_TRUE(fr.open(QIODevice::ReadOnly));
    const QByteArray br = fr.readAll();
    EXPECT_TRUE(br.contains("\\paperw11906\\paperh16838"));
    QList<QStringList> lineasRtf;
    for (const QString& l : plataforma::TextoDeRtf(QString::fromLatin1(br)).split('\n')) lineasRtf << l.split('\t');
    EXPECT_EQ(filasDeDatos(lineasRtf), filas);

    // A file that cannot be written is reported.
    m_mensajes.clear();
    for (FormatoInforme formato : {FormatoInforme::Html, FormatoInforme::Excel, FormatoInforme::Rtf})
        EXPECT_FALSE(f.exportar(formato, dir.filePath("no/existe/x")));
    EXPECT_EQ(m_mensajes.size(), 3);
    formatoNumeros() = antes;
}

// "Exportar a..." offers every format; the save dialog proposes the report's name and the
// format's extension is added.
TEST_F(Imprimir, ExportarAOtroFormatoConElDialogo)
{
    Muestra m(10);
    QTemporaryDir dir;
    TfrmImprimir f;
    f.show();
    ASSERT_TRUE(f.cargarInforme("muestra.fr3", m.fuentes));
    QStringList acciones;
    for (QAction* a : hijo<QToolButton>(&f, "bExportarComo")->menu()->actions()) acciones << a->text();
    EXPECT_EQ(acciones, (QStringList{"PDF", "HTML", "CSV", "Excel (.xlsx)", "Texto (impresora matricial)", "RTF"}));
    QString propuesto;
    alAbrirseModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (!dlg) {
            w->close();
            return;
        }
        propuesto = QFileInfo(dlg->selectedFiles().value(0)).fileName();
        dlg->setDirectory(dir.path());
        hijo<QLineEdit>(dlg, "fileNameEdit")->setText("listado");
        QMetaObject::invokeMethod(dlg, "accept");
    });
    f.findChild<QAction*>("acExportarExcel")->trigger();
    EXPECT_EQ(propuesto, QStringLiteral("Listado de muestra.xlsx"));
    EXPECT_FALSE(prueba::leerXlsx(dir.filePath("listado.xlsx")).empty());
}

// "Enviar por correo": the PDF, named after the report, goes to whoever takes mail (the mail
// window), and the preview closes; with nobody to take it the user is told.
TEST_F(Imprimir, EnviarPorCorreoAdjuntaElPdf)
{
    Muestra m(10);
    {
        TfrmImprimir f;
        ASSERT_TRUE(f.cargarInforme("muestra.fr3", m.fuentes));
        EXPECT_FALSE(f.enviarPorCorreo());
        ASSERT_EQ(m_mensajes.size(), 1);
        EXPECT_EQ(m_mensajes[0].texto, QStringLiteral("No se puede enviar el informe por correo desde aquí"));
    }
    QString fichero, titulo;
    setEnvioCorreoInforme([&](const QString& pdf, const QString& t) {
        fichero = pdf;
        titulo = t;
        return true;
    });
    TfrmImprimir f;
    f.show();
    ASSERT_TRUE(f.cargarInforme("muestra.fr3", m.fuentes));
    hijo<QPushButton>(&f, "bCorreo")->click();
    setEnvioCorreoInforme(nullptr);
    EXPECT_EQ(titulo, QStringLiteral("Listado de muestra"));
    EXPECT_EQ(QFileInfo(fichero).fileName(), QStringLiteral("Listado de muestra.pdf"));
    EXPECT_TRUE(programa("pdfinfo", {fichero}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(f.paginas()))));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(m_mensajes.size(), 1);
}
