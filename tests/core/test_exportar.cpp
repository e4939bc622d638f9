// Grid exports of a small model to each format, read back: the .xlsx opened with libzip and
// parsed with pugixml, HTML and XML parsed, text lines compared; the temporary and chosen
// files, the visible columns of a view, the rows a model has not fetched yet, and the messages.
#include "support/entorno.h"
#include "support/lectura_xlsx.h"
#include "support/xml_valido.h"
#include "core/export/exportar.h"
#include "core/dataset/consulta.h"
#include "core/dataset/modeloconsulta.h"
#include "core/ui/mensajes.h"
#include "core/util/currency.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"
#include "platform/escritorio.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <cmath>
#include <limits>
#include <map>

using prueba::leerXlsx;

namespace {

// ---------------------------------------------------------------- fixtures

// Columns: Código (text with leading zeros), Nombre, Importe (a double: a number with its own
// decimals), Fecha, Oculta, Cerrado (a tick without text), Cantidad (integer), Total (Currency:
// an amount).
std::unique_ptr<QStandardItemModel> modeloPrueba()
{
    // The model starts with no rows and eight columns. Each call to the lambda below appends one
    // row, so model rows 0 to 2 become spreadsheet rows 2 to 4, under the caption row.
    auto m = std::make_unique<QStandardItemModel>(0, 8);
    m->setHorizontalHeaderLabels({QString::fromUtf8("Código"), "Nombre", "Importe", "Fecha", "Oculta", "Cerrado",
                                  "Cantidad", "Total"});
    // Importe, fecha, cantidad and total are QVariants, so a null QVariant can stand for an empty
    // cell. The code is always a QString, so its leading zeros are never lost to a number
    // conversion.
    auto fila = [&](const QString& codigo, const QString& nombre, QVariant importe, QVariant fecha, bool cerrado,
                    QVariant cantidad, QVariant total) {
        QList<QStandardItem*> items;
        // One item per column, all eight created before any is filled, so appendRow receives a
        // complete row in column order.
        for (int i = 0; i < 8; ++i) items << new QStandardItem;
        items[0]->setData(codigo, Qt::DisplayRole);
        items[1]->setData(nombre, Qt::DisplayRole);
        items[2]->setData(importe, Qt::DisplayRole);
        items[3]->setData(fecha, Qt::DisplayRole);
        // Every row holds the same text in the Oculta column. A test can therefore search a whole
        // output for "secreto" to tell whether that column was written.
        items[4]->setData("secreto", Qt::DisplayRole);
        // The tick column has only a check state and no display text. The exports must read this
        // role to produce Sí/No, true/false or 1/0.
        items[5]->setData(cerrado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        items[6]->setData(cantidad, Qt::DisplayRole);
        items[7]->setData(total, Qt::DisplayRole);
        m->appendRow(items);
    };
    // The first row has a name with &, < and > to check escaping in HTML and XML. Its amount is a
    // negative Currency built from text.
    fila("00123", QString::fromUtf8("Muñoz & <Hijos>"), 1234.5, QDate(2024, 3, 5), true, 42,
         QVariant::fromValue(Currency::deTexto("-7.25")));
    // The second row has a name with a tab and a newline, which the text format must flatten. It
    // also has a QDateTime instead of a QDate, which selects the date-and-time formats.
    fila("0042", "Dos\tpartes\nen dos líneas", -0.29, QDateTime(QDate(2023, 12, 31), QTime(18, 30)), false, 0,
         QVariant::fromValue(Currency::deTexto("1000000.5")));
    // Empty cells and the zero date.
    fila("", "", QVariant(), QDate(1899, 12, 30), false, QVariant(), QVariant());
    return m;
}

// A model that gives its rows two at a time, as the data-set models do while the view scrolls.
class ModeloPorPartes : public QAbstractTableModel {
public:
    // Reports only the rows fetched so far. A valid parent would be a child level, which a flat
    // table does not have, so it gets zero, and the same holds for columnCount.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_leidas; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& i, int rol) const override
    {
        // The text comes from the row index: row 0 shows "fila 1", so the five rows read "fila 1"
        // to "fila 5".
        return rol == Qt::DisplayRole ? QVariant(QStringLiteral("fila %1").arg(i.row() + 1)) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation o, int rol) const override
    {
        return o == Qt::Horizontal && rol == Qt::DisplayRole ? QVariant("Texto") : QVariant();
    }
    // More rows are available until m_leidas reaches 5. An exporter that only walked rowCount
    // would see zero rows at first and write nothing.
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && m_leidas < 5; }
    void fetchMore(const QModelIndex& p) override
    {
        if (p.isValid()) return;
        // Each call takes at most two rows. From 0 the calls take 2, then 2, then min(2, 5 - 4) =
        // 1, ending at 5. The begin/endInsertRows pair announces the new rows to any view or
        // reader.
        const int n = std::min(2, 5 - m_leidas);
        beginInsertRows({}, m_leidas, m_leidas + n - 1);
        m_leidas += n;
        endInsertRows();
    }

private:
    // Number of rows fetched so far, from 0 up to 5.
    int m_leidas = 0;
};

// Reads a whole file. A failed open is recorded as a non-fatal failure naming the file, and the
// empty result then also fails the caller's comparison.
QByteArray leerFichero(const QString& f)
{
    QFile q(f);
    EXPECT_TRUE(q.open(QIODevice::ReadOnly)) << f.toStdString();
    return q.readAll();
}

// ---------------------------------------------------------------- fixture

class Exportar : public ::testing::Test {
protected:
    // Saves the global number format before switching to Spain/EUR, so the expected texts use a
    // decimal comma and dot thousands, as in 1.000.000,50. The per-test folder is named after the
    // test and emptied first, so a file left by an earlier run cannot make a test pass.
    void SetUp() override
    {
        formatoAnterior = formatoNumeros();
        aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));
        modelo = modeloPrueba();
        carpeta = prueba::carpetaTemporal() + "/exportar_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        // The opener hook records each file the export asks the desktop to open and answers
        // abrirBien. Tests can then check what was opened, and can simulate a failed opening,
        // without launching any program.
        plataforma::setAbridor([this](const QString& f) {
            abiertos << f;
            return abrirBien;
        });
        // Each message is captured instead of shown, and answered with OK. A test can check its
        // text, type and buttons, and no modal box blocks the run.
        mensajes::setRespondedor([this](const mensajes::Mostrado& m) {
            mostrados.push_back(m);
            return int(mrOk);
        });
    }
    // Clears both hooks and puts the saved number format back, so later tests get the real opener,
    // real messages and the previous region.
    void TearDown() override
    {
        plataforma::setAbridor(nullptr);
        mensajes::setRespondedor(nullptr);
        formatoNumeros() = formatoAnterior;
    }
    FormatoNumeros formatoAnterior;
    std::unique_ptr<QStandardItemModel> modelo;
    QString carpeta;
    QStringList abiertos;
    // What the fake opener answers. A test sets it to false to reach the path where the file was
    // written but could not be opened.
    bool abrirBien = true;
    std::vector<mensajes::Mostrado> mostrados;
};

} // namespace

TEST_F(Exportar, ExcelConTiposDeCelda)
{
    const QString f = carpeta + "/todo.xlsx";
    QString error;
    // No view is involved, so columnasDelModelo yields all eight columns, including Oculta.
    ASSERT_TRUE(EscribirExportacion(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Excel, f, &error))
        << error.toStdString();
    // leerXlsx maps a cell reference such as "A2" to its type, value and number format. A cell
    // missing from the map was never written, which is why count() is used for empty cells.
    const auto c = leerXlsx(f);
    // Captions.
    EXPECT_EQ(c.at("A1").valor, "Código");
    EXPECT_EQ(c.at("H1").valor, "Total");
    // Text keeps its leading zeros.
    EXPECT_EQ(c.at("A2").tipo, "s");
    EXPECT_EQ(c.at("A2").valor, "00123");
    EXPECT_EQ(c.at("A3").valor, "0042");
    EXPECT_EQ(c.at("B2").valor, "Muñoz & <Hijos>");
    // Numbers as numbers: a double in the general format (its own decimals), an amount with two.
    EXPECT_EQ(c.at("C2").tipo, "");
    EXPECT_DOUBLE_EQ(std::stod(c.at("C2").valor), 1234.5);
    EXPECT_EQ(c.at("C2").formato, "General");
    EXPECT_EQ(c.at("H2").formato, "#,##0.00");
    EXPECT_DOUBLE_EQ(std::stod(c.at("C3").valor), -0.29);
    EXPECT_DOUBLE_EQ(std::stod(c.at("G2").valor), 42);
    EXPECT_DOUBLE_EQ(std::stod(c.at("H2").valor), -7.25);
    EXPECT_DOUBLE_EQ(std::stod(c.at("H3").valor), 1000000.5);
    // Dates as dates: 05.03.2024 is day 45356 of the spreadsheet calendar, with a date format.
    EXPECT_EQ(c.at("D2").tipo, "");
    // In this calendar 30.12.1899 is day 0, which is why the third row's QDate(1899, 12, 30)
    // counts as no date and leaves D4 out.
    EXPECT_DOUBLE_EQ(std::stod(c.at("D2").valor), 45356);
    EXPECT_EQ(c.at("D2").formato, "dd/mm/yyyy");
    // 31.12.2023 18:30 is 45291.7708333...
    EXPECT_NEAR(std::stod(c.at("D3").valor), 45291 + 18.5 / 24, 1e-9);
    EXPECT_EQ(c.at("D3").formato, "dd/mm/yyyy hh:mm");
    // Ticks as true / false.
    EXPECT_EQ(c.at("F2").tipo, "b");
    EXPECT_EQ(c.at("F2").valor, "1");
    EXPECT_EQ(c.at("F3").valor, "0");
    // The empty row: no value for the empty text, number or the zero date.
    for (const char* vacia : {"A4", "B4", "C4", "D4", "G4", "H4"}) EXPECT_EQ(c.count(vacia), 0u) << vacia;
    // Only three data rows exist, so nothing is written at row 5.
    EXPECT_EQ(c.count("A5"), 0u);
}

TEST_F(Exportar, NumerosQueNingunImporteAlcanza)
{
    QStandardItemModel m(3, 1);
    m.setHorizontalHeaderLabels({"Valor"});
    // Three doubles: NaN, a huge but finite value, and negative infinity.
    m.setData(m.index(0, 0), std::nan(""));
    m.setData(m.index(1, 0), 1e300);
    m.setData(m.index(2, 0), -std::numeric_limits<double>::infinity());
    const QString x = carpeta + "/raros.xlsx";
    ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), FormatoExportacion::Excel, x));
    const auto c = leerXlsx(x);
    // NaN and infinity get no cell, while the finite 1e300 is still written as a number.
    EXPECT_EQ(c.count("A2"), 0u);
    EXPECT_DOUBLE_EQ(std::stod(c.at("A3").valor), 1e300);
    EXPECT_EQ(c.count("A4"), 0u);
    const QString t = carpeta + "/raros.txt";
    ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), FormatoExportacion::Texto, t));
    // Traced line by line: caption "Valor", an empty line for NaN, "1e+300", an empty line for
    // -infinity, then the final newline.
    EXPECT_EQ(QString::fromUtf8(leerFichero(t)), "Valor\n\n1e+300\n\n");
}

TEST_F(Exportar, HtmlTablaLegible)
{
    const QString f = carpeta + "/todo.html";
    ASSERT_TRUE(EscribirExportacion(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Html, f));
    pugi::xml_document doc;
    // parse_doctype lets the DOCTYPE declaration pass, so the page must be well-formed XML, not
    // merely HTML a browser tolerates.
    ASSERT_TRUE(doc.load_buffer(leerFichero(f).constData(), static_cast<size_t>(leerFichero(f).size()),
                                pugi::parse_default | pugi::parse_doctype))
        << "the page is not well formed";
    const auto filas = doc.select_nodes("//tr");
    // One caption row plus the three data rows.
    ASSERT_EQ(filas.size(), 4u);
    std::vector<std::vector<std::string>> t;
    for (const auto& fila : filas) {
        std::vector<std::string> celdas;
        for (pugi::xml_node c : fila.node().children()) {
            std::string texto;
            // Text nodes are joined, and any child that is not text is read as "\n". This is how
            // the expected texts below encode the line break inside the second row's name.
            for (pugi::xml_node n : c.children()) texto += n.type() == pugi::node_pcdata ? n.value() : "\n";
            celdas.push_back(texto);
        }
        t.push_back(celdas);
    }
    EXPECT_EQ(t[0], (std::vector<std::string>{"Código", "Nombre", "Importe", "Fecha", "Oculta", "Cerrado", "Cantidad", "Total"}));
    // The HTML carries the texts as a Spanish grid shows them: decimal comma, dd/mm/yyyy dates,
    // and Sí/No for the tick. The Oculta column is included because every model column was
    // exported.
    EXPECT_EQ(t[1], (std::vector<std::string>{"00123", "Muñoz & <Hijos>", "1234,5", "05/03/2024", "secreto", "Sí", "42", "-7,25"}));
    EXPECT_EQ(t[2], (std::vector<std::string>{"0042", "Dos\tpartes\nen dos líneas", "-0,29", "31/12/2023 18:30", "secreto", "No", "0",
                                              "1.000.000,50"}));
    EXPECT_EQ(t[3], (std::vector<std::string>{"", "", "", "", "secreto", "No", "", ""}));
    // Numbers aligned to the right.
    EXPECT_STREQ(filas[1].node().child("td").next_sibling().next_sibling().attribute("class").value(), "n");
}

TEST_F(Exportar, XmlConTiposYValoresCrudos)
{
    const QString f = carpeta + "/todo.xml";
    ASSERT_TRUE(EscribirExportacion(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Xml, f));
    pugi::xml_document doc;
    // load_file takes a path in the local 8-bit encoding, hence QFile::encodeName.
    ASSERT_TRUE(doc.load_file(QFile::encodeName(f).constData()));
    const pugi::xml_node raiz = doc.child("exportacion");
    std::vector<std::string> titulos;
    for (pugi::xml_node c : raiz.child("columnas").children("columna")) titulos.push_back(c.attribute("titulo").value());
    EXPECT_EQ(titulos.size(), 8u);
    EXPECT_EQ(titulos[0], "Código");
    const auto filas = raiz.child("filas").children("fila");
    std::vector<pugi::xml_node> lista(filas.begin(), filas.end());
    ASSERT_EQ(lista.size(), 3u);
    // Returns the tipo attribute and the text of the n-th campo child of a fila, walking siblings
    // from the first.
    auto campo = [](pugi::xml_node fila, int n) {
        pugi::xml_node c = fila.child("campo");
        for (int i = 0; i < n; ++i) c = c.next_sibling("campo");
        return std::make_pair(std::string(c.attribute("tipo").value()), std::string(c.text().get()));
    };
    EXPECT_EQ(campo(lista[0], 0), std::make_pair(std::string("texto"), std::string("00123")));
    EXPECT_EQ(campo(lista[0], 1).second, "Muñoz & <Hijos>");
    // Unlike HTML and text, XML holds raw values: a point decimal, ISO dates, true/false, and the
    // amount without grouping.
    EXPECT_EQ(campo(lista[0], 2), std::make_pair(std::string("numero"), std::string("1234.5")));
    EXPECT_EQ(campo(lista[0], 3), std::make_pair(std::string("fecha"), std::string("2024-03-05")));
    EXPECT_EQ(campo(lista[0], 5), std::make_pair(std::string("logico"), std::string("true")));
    EXPECT_EQ(campo(lista[0], 6), std::make_pair(std::string("entero"), std::string("42")));
    EXPECT_EQ(campo(lista[0], 7), std::make_pair(std::string("importe"), std::string("-7.25")));
    EXPECT_EQ(campo(lista[1], 1).second, "Dos\tpartes\nen dos líneas");
    EXPECT_EQ(campo(lista[1], 3), std::make_pair(std::string("fechahora"), std::string("2023-12-31T18:30:00")));
    // The zero date of the third row is exported as type "vacio" with empty text, not as a date.
    EXPECT_EQ(campo(lista[2], 3), std::make_pair(std::string("vacio"), std::string("")));
    // Each campo also repeats its column title.
    EXPECT_STREQ(lista[1].child("campo").attribute("titulo").value(), "Código");
}

TEST_F(Exportar, TextoPorLineas)
{
    const QString f = carpeta + "/todo.txt";
    ASSERT_TRUE(EscribirExportacion(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Texto, f));
    // The file ends with a newline, so splitting on '\n' leaves a trailing empty string, the last
    // expected element.
    const QStringList lineas = QString::fromUtf8(leerFichero(f)).split('\n');
    // Tab and newline inside a value become spaces, so each row stays on one line with
    // tab-separated fields: "Dos\tpartes\nen..." is written as "Dos partes en...".
    EXPECT_EQ(lineas, (QStringList{
                          QString::fromUtf8("Código\tNombre\tImporte\tFecha\tOculta\tCerrado\tCantidad\tTotal"),
                          QString::fromUtf8("00123\tMuñoz & <Hijos>\t1234,5\t05/03/2024\tsecreto\tSí\t42\t-7,25"),
                          QString::fromUtf8("0042\tDos partes en dos líneas\t-0,29\t31/12/2023 18:30\tsecreto\tNo\t0\t1.000.000,50"),
                          "\t\t\t\tsecreto\tNo\t\t",
                          "",
                      }));
}

TEST_F(Exportar, SoloLasColumnasVisiblesEnSuOrden)
{
    QTableView vista;
    vista.setModel(modelo.get());
    // Column 4 (Oculta) is hidden in the view.
    vista.setColumnHidden(4, true);             // Oculta
    // moveSection moves logical column 3 (Fecha) to visual position 0. columnasVisibles follows
    // the visual order and drops hidden columns.
    vista.horizontalHeader()->moveSection(3, 0); // Fecha first
    const QList<ColumnaExportacion> cols = columnasVisibles(vista);
    QStringList titulos;
    for (const ColumnaExportacion& c : cols) titulos << c.titulo;
    EXPECT_EQ(titulos, (QStringList{"Fecha", QString::fromUtf8("Código"), "Nombre", "Importe", "Cerrado", "Cantidad", "Total"}));

    // ExportarATemporal on a view uses those same visible columns in visual order, so the first
    // data line starts with the date.
    const QString f = ExportarATemporal(vista, FormatoExportacion::Texto);
    ASSERT_FALSE(f.isEmpty());
    const QStringList lineas = QString::fromUtf8(leerFichero(f)).split('\n');
    EXPECT_EQ(lineas.value(1), QString::fromUtf8("05/03/2024\t00123\tMuñoz & <Hijos>\t1234,5\tSí\t42\t-7,25"));
    // "secreto" appears only in the hidden column, so its absence from the whole file shows the
    // column was dropped.
    EXPECT_FALSE(lineas.join('\n').contains("secreto"));
}

TEST_F(Exportar, TodasLasFilasAunqueElModeloNoLasHayaLeido)
{
    ModeloPorPartes parcial;
    // The model reports no rows before the export. The expected output below shows the export
    // fetching until canFetchMore is false.
    EXPECT_EQ(parcial.rowCount(), 0);
    const QString f = carpeta + "/partes.txt";
    ASSERT_TRUE(EscribirExportacion(parcial, columnasDelModelo(parcial), FormatoExportacion::Texto, f));
    // Caption plus five rows: all three fetchMore steps happened.
    EXPECT_EQ(QString::fromUtf8(leerFichero(f)), "Texto\nfila 1\nfila 2\nfila 3\nfila 4\nfila 5\n");
    const QString x = carpeta + "/partes.xlsx";
    // A fresh model is needed because parcial was fully fetched by the text export and would no
    // longer start empty.
    ModeloPorPartes otro;
    ASSERT_TRUE(EscribirExportacion(otro, columnasDelModelo(otro), FormatoExportacion::Excel, x));
    const auto c = leerXlsx(x);
    // The fifth data row is in spreadsheet row 6, under the caption, and row 7 is empty.
    EXPECT_EQ(c.at("A6").valor, "fila 5");
    EXPECT_EQ(c.count("A7"), 0u);
}

TEST_F(Exportar, ATemporalYAbiertoConElEscritorio)
{
    QTableView vista;
    vista.setModel(modelo.get());
    const QString f = ExportarATemporal(vista, FormatoExportacion::Excel);
    ASSERT_FALSE(f.isEmpty());
    // DirectorioTemporal ends with '/', so the absolute path is compared with a '/' appended.
    EXPECT_EQ(QFileInfo(f).absolutePath() + '/', DirectorioTemporal());
    EXPECT_EQ(QFileInfo(f).suffix(), "xlsx");
    // The desktop opened the file exactly once, and the successful opening produced no message.
    EXPECT_EQ(abiertos, QStringList{f});
    EXPECT_TRUE(mostrados.empty());
    EXPECT_EQ(leerXlsx(f).at("A2").valor, "00123");
    // The program removes it when it ends.
    BorrarFicherosTemporales();
    EXPECT_FALSE(QFileInfo::exists(f));
}

TEST_F(Exportar, MensajesCuandoNoSePuedeAbrir)
{
    // From here the fake opener fails: each file is still written, but opening it fails.
    abrirBien = false;
    const struct {
        FormatoExportacion formato;
        const char* mensaje;
    } casos[] = {
        {FormatoExportacion::Excel, "No se ha podido iniciar, debe tener instalado Microsoft Excel."},
        {FormatoExportacion::Html, "No se ha podido iniciar, debe tener instalado Microsoft Explorer."},
        {FormatoExportacion::Texto, "No se ha podido abrir el fichero"},
        {FormatoExportacion::Xml, "No se ha podido abrir el fichero"},
    };
    for (const auto& c : casos) {
        mostrados.clear();
        // The model-and-columns overload of ExportarATemporal, with no view.
        const QString f = ExportarATemporal(*modelo, columnasDelModelo(*modelo), c.formato);
        EXPECT_TRUE(QFileInfo(f).size() > 0); // written all the same
        ASSERT_EQ(mostrados.size(), 1u);
        // The user is told where the file is.
        EXPECT_EQ(mostrados[0].texto, QString::fromUtf8(c.mensaje) + "\r\nNo se ha podido abrir el fichero " + f);
        EXPECT_EQ(mostrados[0].tipo, mtInformacion);
        EXPECT_EQ(mostrados[0].botones, mbOk);
    }
    // A caller may give its own message (the save-dialog HTML export of the journal).
    mostrados.clear();
    // An explicit message replaces the format's own text. The ".html" extension is added to
    // "diario".
    ExportarAFichero(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Html, carpeta + "/diario",
                     "No se ha podido abrir el fichero");
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_EQ(mostrados[0].texto, "No se ha podido abrir el fichero\r\nNo se ha podido abrir el fichero " + carpeta + "/diario.html");
}

// The desktop's real opener, played by a program that fails as xdg-open does when no program
// handles the file: the message names the file and the opener's own reason.
TEST_F(Exportar, AbridorDelEscritorioQueFalla)
{
    // With no hook set, the export uses the real opening path, here the program given to
    // setProgramaApertura.
    plataforma::setAbridor(nullptr);
    const QString abridor = carpeta + "/abridor.sh";
    {
        QFile f(abridor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its reason to stderr and exits with 3. The message must include that
        // stderr text and the file name.
        f.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    }
    // The owner needs execute permission so the script can be run as a program.
    QFile::setPermissions(abridor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    plataforma::setProgramaApertura(abridor);
    const QString f = ExportarATemporal(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Excel);
    // Reset straight after the call, before any ASSERT can return early, so the script stays in
    // effect for no other export.
    plataforma::setProgramaApertura(QString());
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_TRUE(mostrados[0].texto.startsWith("No se ha podido iniciar, debe tener instalado Microsoft Excel.\r\n"));
    EXPECT_TRUE(mostrados[0].texto.contains(f)) << mostrados[0].texto.toStdString();
    EXPECT_TRUE(mostrados[0].texto.contains("no method available")) << mostrados[0].texto.toStdString();

    // An opener that starts the program and ends well: nothing to say.
    {
        QFile g(abridor);
        // Truncate is needed so the shorter script fully replaces the failing one.
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write("#!/bin/sh\nexit 0\n");
    }
    mostrados.clear();
    plataforma::setProgramaApertura(abridor);
    // An exit status of 0 counts as success, so no message is shown.
    ExportarATemporal(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Texto);
    plataforma::setProgramaApertura(QString());
    EXPECT_TRUE(mostrados.empty());
}

TEST_F(Exportar, FicheroElegidoConSuExtension)
{
    EXPECT_EQ(nombreConExtension("/t/informe", FormatoExportacion::Excel), "/t/informe.xlsx");
    // An extension that already matches is kept whatever its letter case. A different extension,
    // such as .xml for the text format, gets the format's own added after it.
    EXPECT_EQ(nombreConExtension("/t/informe.XLSX", FormatoExportacion::Excel), "/t/informe.XLSX");
    EXPECT_EQ(nombreConExtension("/t/informe.xml", FormatoExportacion::Texto), "/t/informe.xml.txt");
    const QString f = ExportarAFichero(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Xml, carpeta + "/lista");
    EXPECT_EQ(f, carpeta + "/lista.xml");
    EXPECT_TRUE(QFileInfo::exists(f));
    EXPECT_EQ(abiertos, QStringList{f});
    // A file that cannot be written: an error, nothing opened.
    abiertos.clear();
    // The folder does not exist, so nothing can be written. The call returns an empty name, opens
    // nothing, and shows one error message naming the file with its added extension.
    const QString malo = ExportarAFichero(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Excel,
                                          carpeta + "/no/existe/lista");
    EXPECT_EQ(malo, "");
    EXPECT_TRUE(abiertos.isEmpty());
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_EQ(mostrados[0].tipo, mtError);
    EXPECT_TRUE(mostrados[0].texto.contains("lista.xlsx"));
    QString error;
    // EscribirExportacion reports failure through its return value and the error out-parameter,
    // and adds nothing to mostrados.
    EXPECT_FALSE(EscribirExportacion(*modelo, columnasDelModelo(*modelo), FormatoExportacion::Texto,
                                     carpeta + "/no/existe/x.txt", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(Exportar, DialogoDeGuardar)
{
    QTableView vista;
    vista.setModel(modelo.get());
    // Accepted with a name without extension: the format's extension is added.
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Only the chosen format's filter is offered.
        EXPECT_EQ(d->nameFilters(), QStringList{"Excel (*.xlsx)"});
        d->setDirectory(carpeta);
        d->selectFile(carpeta + "/elegido");
        static_cast<QDialog*>(d)->accept();
    });
    const QString f = ExportarConDialogo(vista, FormatoExportacion::Excel);
    EXPECT_EQ(f, carpeta + "/elegido.xlsx");
    EXPECT_EQ(leerXlsx(f).at("A2").valor, "00123");
    EXPECT_EQ(abiertos, QStringList{f});
    // Cancelled: nothing written, nothing opened.
    abiertos.clear();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->reject();
    });
    // Rejecting the dialog returns an empty name, writes nothing and shows nothing.
    EXPECT_EQ(ExportarConDialogo(vista, FormatoExportacion::Texto), "");
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_TRUE(mostrados.empty());
}

// A grid over a data set, one column of each kind, read back from every format: the tick as a
// boolean (not its 'S'/'N'), the amount with two decimals, hours with their three, the date as a
// date, the postal code as text with its leading zero, and a value holding control characters
// (vertical tab, bell, form feed, CR LF) that leaves every file well-formed.
TEST_F(Exportar, CadaClaseDeColumnaEnCadaFormato)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("CREATE TABLE EXP_CLASES (CERRADO VARCHAR(1), IMPORTE DOUBLE PRECISION, HORAS DOUBLE PRECISION, "
                 "FECHA DATE, CP VARCHAR(5), NOTA VARCHAR(60))");
    // The note holds a vertical tab, a bell, a form feed and CR LF, plus <&>, so every writer must
    // escape or drop each of them.
    dm->ejecutar("INSERT INTO EXP_CLASES VALUES ('S', 1234.5, 2.125, '05.03.2024', '08001', :n)",
                 {{"n", QString::fromUtf8("uno\x0B""dos\x07 tres\x0C cuatro\r\nfin <&>")}});
    dm->ejecutar("INSERT INTO EXP_CLASES VALUES ('N', -0.5, 10, NULL, '00100', 'x')");
    Consulta q;
    // Descending CP puts '08001' first, so spreadsheet row 2 is the 'S' row with the note.
    q.setSql("SELECT * FROM EXP_CLASES ORDER BY CP DESC");
    q.abrir();
    ModeloConsulta m(&q);
    // CERRADO as Casilla turns its 'S'/'N' text into a tick. HORAS as Numero keeps its own
    // decimals, so 2.125 is not rounded to two.
    m.setColumnas({{.campo = "CERRADO", .titulo = "Cerrado", .formato = FormatoColumna::Casilla},
                   {.campo = "IMPORTE", .titulo = "Importe"},
                   {.campo = "HORAS", .titulo = "Horas", .formato = FormatoColumna::Numero},
                   {.campo = "FECHA", .titulo = "Fecha"},
                   {.campo = "CP", .titulo = "C.P."},
                   {.campo = "NOTA", .titulo = "Nota"}});
    const auto cols = columnasDelModelo(m);

    // .xlsx
    const QString x = carpeta + "/clases.xlsx";
    QString error;
    ASSERT_TRUE(EscribirExportacion(m, cols, FormatoExportacion::Excel, x, &error)) << error.toStdString();
    const auto c = leerXlsx(x);
    // The Casilla column becomes a boolean cell: 'S' gives 1 and 'N' gives 0.
    EXPECT_EQ(c.at("A2").tipo, "b");
    EXPECT_EQ(c.at("A2").valor, "1");
    EXPECT_EQ(c.at("A3").valor, "0");
    EXPECT_DOUBLE_EQ(std::stod(c.at("B2").valor), 1234.5);
    EXPECT_EQ(c.at("B2").formato, "#,##0.00");
    EXPECT_DOUBLE_EQ(std::stod(c.at("C2").valor), 2.125);
    EXPECT_EQ(c.at("C2").formato, "General");
    EXPECT_DOUBLE_EQ(std::stod(c.at("D2").valor), 45356);
    EXPECT_EQ(c.at("D2").formato, "dd/mm/yyyy");
    EXPECT_EQ(c.at("E2").tipo, "s");
    EXPECT_EQ(c.at("E2").valor, "08001");
    EXPECT_EQ(c.at("E3").valor, "00100");
    EXPECT_TRUE(QString::fromStdString(c.at("F2").valor).startsWith("uno"));

    // HTML: well-formed, the texts as shown, the types a spreadsheet reads.
    const QString h = carpeta + "/clases.html";
    ASSERT_TRUE(EscribirExportacion(m, cols, FormatoExportacion::Html, h));
    const QByteArray pagina = leerFichero(h);
    EXPECT_EQ(prueba::ErroresXml(pagina), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(pagina.constData(), static_cast<size_t>(pagina.size()), pugi::parse_default | pugi::parse_doctype));
    const auto filas = doc.select_nodes("//tbody/tr");
    ASSERT_EQ(filas.size(), 2u);
    struct Esperado {
        const char* texto;
        const char* clase;
        const char* valor; // sdval
    };
    const Esperado fila1[] = {{"Sí", "b", "1"},         {"1.234,50", "i", "1234.50"}, {"2,125", "n", "2.125"},
                              {"05/03/2024", "f", "45356"}, {"08001", "t", ""},        {"unodos tres cuatro\nfin <&>", "t", ""}};
    int k = 0;
    for (pugi::xml_node td : filas[0].node().children("td")) {
        std::string texto;
        for (pugi::xml_node n : td.children()) texto += n.type() == pugi::node_pcdata ? n.value() : "\n";
        SCOPED_TRACE(k);
        EXPECT_EQ(texto, fila1[k].texto);
        EXPECT_STREQ(td.attribute("class").value(), fila1[k].clase);
        EXPECT_STREQ(td.attribute("sdval").value(), fila1[k].valor);
        ++k;
    }
    EXPECT_EQ(k, 6);
    // The fifth cell (C.P.) has sdnum "1033;0;@", and the .t rule sets mso-number-format to @.
    // Both mark the cell as text, so a spreadsheet opening the page keeps 08001 as written.
    EXPECT_STREQ(filas[0].node().child("td").next_sibling().next_sibling().next_sibling().next_sibling().attribute("sdnum").value(),
                 "1033;0;@");
    EXPECT_TRUE(pagina.contains(".t{mso-number-format:\"\\@\"}"));

    // XML
    const QString xm = carpeta + "/clases.xml";
    ASSERT_TRUE(EscribirExportacion(m, cols, FormatoExportacion::Xml, xm));
    EXPECT_EQ(prueba::ErroresXml(leerFichero(xm)), "");
    pugi::xml_document dx;
    ASSERT_TRUE(dx.load_file(QFile::encodeName(xm).constData()));
    std::vector<std::pair<std::string, std::string>> campos;
    for (pugi::xml_node cp : dx.child("exportacion").child("filas").child("fila").children("campo"))
        campos.emplace_back(cp.attribute("tipo").value(), cp.text().get());
    const std::vector<std::pair<std::string, std::string>> esperados = {
        {"logico", "true"}, {"importe", "1234.50"}, {"numero", "2.125"}, {"fecha", "2024-03-05"}, {"texto", "08001"},
        {"texto", "unodos tres cuatro\nfin <&>"}}; // an XML reader reads CR LF as LF
    EXPECT_EQ(campos, esperados);

    // Text: one line per row, whatever the value held.
    const QString t = carpeta + "/clases.txt";
    ASSERT_TRUE(EscribirExportacion(m, cols, FormatoExportacion::Texto, t));
    // In text the same note becomes "uno dos tres  cuatro  fin": the vertical tab, the form feed,
    // CR and LF each turn into a space, and the bell is dropped. The second row shows 10 with no
    // decimals and an empty field for the null date.
    EXPECT_EQ(QString::fromUtf8(leerFichero(t)).split('\n'),
              (QStringList{"Cerrado\tImporte\tHoras\tFecha\tC.P.\tNota",
                           QString::fromUtf8("Sí\t1.234,50\t2,125\t05/03/2024\t08001\tuno dos tres  cuatro  fin <&>"),
                           "No\t-0,50\t10\t\t00100\tx", ""}));
}

// A grid over a data set exports amounts as numbers and codes with their leading zeros, not the
// formatted text the grid shows.
TEST_F(Exportar, RejillaDeConsultaConValoresTipados)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("CREATE TABLE EXP_PRUEBA (REF VARCHAR(10), IMPORTE DOUBLE PRECISION)");
    dm->ejecutar("INSERT INTO EXP_PRUEBA VALUES ('000123', 1234.56)");
    Consulta q;
    q.setSql("SELECT REF, IMPORTE FROM EXP_PRUEBA");
    q.abrir();
    ModeloConsulta m(&q);
    m.setColumnas({{"REF", "Referencia"}, {"IMPORTE", "Importe", 0, false, FormatoColumna::Importe}});
    const QString f = carpeta + "/consulta.xlsx";
    QString error;
    ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), FormatoExportacion::Excel, f, &error)) << error.toStdString();
    const auto c = leerXlsx(f);
    // REF is a VARCHAR, so "000123" stays a text cell, while IMPORTE is written as a number rather
    // than the grid's formatted text.
    EXPECT_EQ(c.at("A2").tipo, "s");
    EXPECT_EQ(c.at("A2").valor, "000123");
    EXPECT_EQ(c.at("B2").tipo, "");
    EXPECT_DOUBLE_EQ(std::stod(c.at("B2").valor), 1234.56);
}

// A data set's list that the grid has read only in part is written whole, read again from the
// database a block at a time: the same file, to the byte (to the cell for a workbook), as from
// the same list read whole, in every format; the grid's own list keeps only what it had read. A
// list with a change not saved is written as it stands.
TEST_F(Exportar, ListaDeUnaConsultaEscritaPorBloques)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("CREATE TABLE EXP_LARGA (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20), IMPORTE DOUBLE PRECISION, "
                 "FECHA DATE, CERRADO CHAR(1))");
    // A single EXECUTE BLOCK inserts 4500 rows, with every third row ticked 'S'.
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4500) DO BEGIN "
                        "INSERT INTO EXP_LARGA VALUES (:I, 'Fila ' || :I, :I * 1.25, DATEADD(:I DAY TO CAST('01.01.2020' AS DATE)), "
                        "IIF(MOD(:I, 3) = 0, 'S', 'N')); I = I + 1; END END");
    const QList<ColumnaRejilla> columnas{{"CODIGO", QString::fromUtf8("Código")},
                                         {"NOMBRE", "Nombre"},
                                         {"IMPORTE", "Importe", 0, false, FormatoColumna::Importe},
                                         {"FECHA", "Fecha"},
                                         {"CERRADO", "Cerrado", 0, false, FormatoColumna::Casilla}};
    // Both lists are opened the same way, cached with an update table. One fetchMore loads only
    // the first block into the grid.
    auto abrir = [&](Consulta& q, ModeloConsulta& m) {
        q.setSql("SELECT * FROM EXP_LARGA ORDER BY NOMBRE DESC");
        q.setEnCache(true);
        q.setTablaActualizacion("EXP_LARGA");
        q.abrir();
        m.setColumnas(columnas);
        m.fetchMore(QModelIndex());
    };
    Consulta parcial, entera;
    ModeloConsulta mParcial(&parcial), mEntera(&entera);
    abrir(parcial, mParcial);
    abrir(entera, mEntera);
    // Only entera is read whole. The ASSERT_LT below confirms parcial really stayed partial, since
    // otherwise the comparison would prove nothing.
    entera.leerTodo();
    const int leidas = parcial.filasLeidas();
    ASSERT_LT(leidas, 4500);

    for (const FormatoExportacion formato : {FormatoExportacion::Texto, FormatoExportacion::Html, FormatoExportacion::Xml,
                                             FormatoExportacion::Excel}) {
        SCOPED_TRACE(extensionExportacion(formato).toStdString());
        const QString a = carpeta + "/bloques." + extensionExportacion(formato);
        const QString b = carpeta + "/entera." + extensionExportacion(formato);
        QString error;
        ASSERT_TRUE(EscribirExportacion(mParcial, columnasDelModelo(mParcial), formato, a, &error)) << error.toStdString();
        ASSERT_TRUE(EscribirExportacion(mEntera, columnasDelModelo(mEntera), formato, b, &error)) << error.toStdString();
        // Exporting reads the rest of the list on its own, without growing the grid's list: its
        // row count is unchanged.
        EXPECT_EQ(parcial.filasLeidas(), leidas);
        if (formato == FormatoExportacion::Excel) {
            const auto celdas = leerXlsx(a);
            EXPECT_TRUE(celdas == leerXlsx(b));
            // NOMBRE sorts as text, descending: "Fila 999" is the largest string and comes before
            // "Fila 4500". "Fila 1" is the smallest, landing in row 4501.
            EXPECT_EQ(celdas.at("B2").valor, "Fila 999");
            EXPECT_EQ(celdas.at("B4501").valor, "Fila 1");
            EXPECT_EQ(celdas.count("A4502"), 0u);
        } else {
            EXPECT_EQ(leerFichero(a), leerFichero(b));
            EXPECT_EQ(QString::fromUtf8(leerFichero(a)).count("Fila "), 4500);
        }
    }

    // A change not saved: the list as the window holds it.
    parcial.irAFila(1);
    parcial.editar();
    parcial.campo("NOMBRE").setTexto("CAMBIADA");
    parcial.grabar();
    const QString t = carpeta + "/cambiada.txt";
    ASSERT_TRUE(EscribirExportacion(mParcial, columnasDelModelo(mParcial), FormatoExportacion::Texto, t));
    const QString texto = QString::fromUtf8(leerFichero(t));
    EXPECT_TRUE(texto.contains("\tCAMBIADA\t"));
    // The renamed row no longer contains "Fila ", so 4500 - 1 = 4499.
    EXPECT_EQ(texto.count("Fila "), 4499);
}

// A list standing on a row far down, opened by its key (held around the row, or read behind it
// where its order cannot be read), is written whole; with a change not saved, as the window
// holds it, every row included.
TEST_F(Exportar, ListaAbiertaEnUnaFilaLejana)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("CREATE TABLE EXP_LARGA (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20))");
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4500) DO BEGIN "
                        "INSERT INTO EXP_LARGA VALUES (:I, 'Fila ' || LPAD(:I, 4, '0')); I = I + 1; END END");
    // The two statements differ only by a trailing SQL comment. After opening, the test accepts
    // either state named in the comment above: rows held around the key, or rows still being read
    // behind it.
    for (const char* sql : {"SELECT * FROM EXP_LARGA ORDER BY NOMBRE", "SELECT * FROM EXP_LARGA ORDER BY NOMBRE /* detras */"}) {
        SCOPED_TRACE(sql);
        Consulta q;
        q.setSql(sql);
        q.setEnCache(true);
        q.setTablaActualizacion("EXP_LARGA");
        ModeloConsulta m(&q);
        m.setColumnas({{"CODIGO", QString::fromUtf8("Código")}, {"NOMBRE", "Nombre"}});
        // abrirEn opens the list positioned at CODIGO 4000, so rows before it are not loaded.
        ASSERT_TRUE(q.abrirEn({{"CODIGO", 4000}}));
        ASSERT_TRUE(q.hayFilasAntes() || q.rellenando());
        const QString a = carpeta + "/lejana.txt";
        ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), FormatoExportacion::Texto, a));
        // LPAD gives four digits, so names sort in code order from "Fila 0001" to "Fila 4500", and
        // all 4500 are present.
        EXPECT_EQ(QString::fromUtf8(leerFichero(a)).count("Fila "), 4500);

        q.editar();
        q.campo("NOMBRE").setTexto("CAMBIADA");
        q.grabar();
        ASSERT_TRUE(q.hayCambiosPendientes());
        ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), FormatoExportacion::Texto, a));
        const QString texto = QString::fromUtf8(leerFichero(a));
        EXPECT_TRUE(texto.contains("\tCAMBIADA"));
        EXPECT_EQ(texto.count("Fila "), 4499);
        // Both ends are present, so the export covered the rows before the opening point too.
        EXPECT_TRUE(texto.contains("Fila 0001") && texto.contains("Fila 4500"));
    }
}

// The export says how many rows it has written after each block and stops when told to: no file
// is left, in any format, and the reason is the cancellation.
TEST_F(Exportar, SeCancelaEntreBloques)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("CREATE TABLE EXP_LARGA (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20))");
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                        "INSERT INTO EXP_LARGA VALUES (:I, 'Fila ' || :I); I = I + 1; END END");
    Consulta q;
    q.setSql("SELECT * FROM EXP_LARGA ORDER BY CODIGO");
    q.abrir();
    ModeloConsulta m(&q);
    for (const FormatoExportacion formato : {FormatoExportacion::Texto, FormatoExportacion::Html, FormatoExportacion::Xml,
                                             FormatoExportacion::Excel}) {
        SCOPED_TRACE(extensionExportacion(formato).toStdString());
        const QString f = carpeta + "/cancelada." + extensionExportacion(formato);
        QList<qint64> avisos;
        QString error;
        // The callback receives the number of rows written so far, and returning false stops the
        // export. It allows the first report and stops at the second.
        EXPECT_FALSE(EscribirExportacion(m, columnasDelModelo(m), formato, f, &error, [&avisos](qint64 filas) {
            avisos << filas;
            return avisos.size() < 2;
        }));
        EXPECT_EQ(error, QString::fromUtf8("Exportación cancelada"));
        // A cancelled export leaves no partial file behind.
        EXPECT_FALSE(QFileInfo::exists(f));
        ASSERT_EQ(avisos.size(), 2);
        EXPECT_GT(avisos.at(0), 0);
        EXPECT_GT(avisos.at(1), avisos.at(0));
        // The stop came before the last of the 5000 rows.
        EXPECT_LT(avisos.at(1), 5000);

        // Not cancelled: told of every row by the end.
        avisos.clear();
        ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), formato, f, &error, [&avisos](qint64 filas) {
            avisos << filas;
            return true;
        }));
        // Uncancelled, the last report equals the total row count.
        EXPECT_EQ(avisos.last(), 5000);
        EXPECT_TRUE(QFileInfo::exists(f));
    }
}
