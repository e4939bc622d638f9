// The report engine: expressions and formats, template errors, groups and totals in exact cents,
// pagination with repeated headers and page totals, bands cut across pages, detail of detail,
// the ranges of a data set, pictures, the office row from the database, template lookup and
// the PDF with its metadata.
#include "support/entorno.h"
#include "support/hoja_libro.h"
#include "core/data/dm.h"
#include "core/report/exportarinforme.h"
#include "core/report/informes.h"
#include "core/report/motor.h"
#include "core/state/globales.h"

#include <QAbstractTableModel>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace informe;

// PrintTo goes in Qt's namespace so googletest finds it by argument-dependent lookup. A failing
// comparison of QStrings then prints them as quoted UTF-8 text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Builds an in-memory data set: the column names first, then each QVariantList appended as one
// row, its values matched to the columns by position.
FuenteInforme tabla(const QStringList& columnas, const std::vector<QVariantList>& filas)
{
    FuenteInforme f(columnas);
    for (const QVariantList& v : filas) f.anadirFila(v);
    return f;
}

// Parses the template from XML text and runs it over the data sets. A bad template or a missing
// data set surfaces as an ErrorInforme thrown from here, which the error tests catch.
DocumentoInforme generar(const QByteArray& xml, const FuentesInforme& fu)
{
    const auto p = leerPlantillaDeTexto(xml);
    return generarInforme(*p, fu);
}

// textoPagina ends every text with '\n', so the split leaves one empty string at the end and
// removeLast drops it. For example "A\nB\n" gives ["A", "B", ""], then ["A", "B"]. A page with no
// text gives [""] and then an empty list.
QStringList textos(const DocumentoInforme& d, int pagina)
{
    QStringList r = d.textoPagina(pagina).split('\n');
    r.removeLast();
    return r;
}

// Concatenates the texts of every page in page order, so a check can follow a value across page
// breaks.
QStringList todosLosTextos(const DocumentoInforme& d)
{
    QStringList r;
    for (int i = 0; i < d.numPaginas(); ++i) r += textos(d, i);
    return r;
}

// Runs a poppler tool with a one-minute limit. On a timeout or a non-zero exit it returns "FALLO:
// " plus the tool's stderr, so callers can test startsWith("FALLO"), and a regex looking for real
// output fails.
QString programa(const QString& prog, const QStringList& args)
{
    QProcess p;
    p.start(prog, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("FALLO: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Cents as the program writes them ("-1.234,56"), written here independently of formato.cpp.
QString centimosATexto(qint64 c)
{
    // Works on the absolute value and adds the sign at the end, so the division and the modulo
    // below never see a negative number.
    const bool neg = c < 0;
    const qint64 a = neg ? -c : c;
    QString entera = QString::number(a / 100);
    // Inserts a '.' every three digits, counting from the right. For "1234567" (size 7): i=4 gives
    // "1234.567", then i=1 gives "1.234.567". Numbers with three digits or fewer get no separator.
    for (int i = int(entera.size()) - 3; i > 0; i -= 3) entera.insert(i, '.');
    // The cents are always two digits, padded with '0'. For example -123456 gives "-1.234,56" and
    // 5 gives "0,05".
    return (neg ? QStringLiteral("-") : QString()) + entera + ',' + QStringLiteral("%1").arg(a % 100, 2, 10, QChar('0'));
}

// A solid red picture encoded as PNG bytes in memory. It can be stored in a field as a blob, and
// its colour lets a test find it on a rendered page.
QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

} // namespace

// ---------------------------------------------------------------- expressions and formats

TEST(InformeExpresiones, ValoresYFormatos)
{
    // A date with a time of day. The formats below must show or drop the time depending on the
    // format asked for.
    const QDateTime fecha(QDate(2024, 3, 5), QTime(13, 14));
    FuentesInforme fu;
    // One row with ten columns. CERO holds 1899-12-30 at midnight, which the cases below expect to
    // print as an empty date. NOMBRE keeps CHAR-style trailing blanks, NULO is a null value, and
    // "Fecha Alta" has a blank that needs quoting in an expression.
    fu.registrar("fsDatos", tabla({"IMPORTE", "NEGATIVO", "CANTIDAD", "FECHA", "DIA", "CERO", "NOMBRE", "NULO", "Fecha Alta", "MEDIO"},
                                  {{1234.5, -0.005, 3, fecha, QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                    QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QString("ABC   "), QVariant(),
                                    QDate(2023, 12, 31), 2.5}}));
    // Each case pairs the text of one template element with the exact text expected on the page.
    struct Caso {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"[fsDatos.IMPORTE]", "1.234,50"},                 // reals show as amounts
        {"[fsDatos.IMPORTE|importe]", "1.234,50"},
        {"[fsDatos.IMPORTE|moneda]", "1.234,50 €"},
        {"[fsDatos.MEDIO|importe:4]", "2,5000"},
        {"[fsDatos.IMPORTE|entero]", "1235"},
        {"[fsDatos.NEGATIVO]", "-0,01"},                    // half a cent rounds away from zero
        {"[fsDatos.CANTIDAD]", "3"},
        {"[fsDatos.FECHA|fecha]", "05/03/2024"},
        {"[fsDatos.FECHA]", "05/03/2024 13:14"},            // a date with its time of day
        {"[fsDatos.DIA]", "05/03/2024"},
        {"[fsDatos.FECHA|hora]", "13:14"},
        {"[fsDatos.FECHA|fecha:yyyy]", "2024"},
        {"[fsDatos.CERO|fecha]", ""},                       // the zero date is an empty date
        {"[fsDatos.\"Fecha Alta\"|fecha]", "31/12/2023"},
        {"[fsDatos.NOMBRE]-", "ABC-"},                      // CHAR padding is not printed
        {"[fsDatos.NOMBRE|mayusculas][fsDatos.NULO]x", "ABCx"},
        {"[fsdatos.importe|importe]", "1.234,50"},          // names ignore letter case
        {"[fsDatos.CANTIDAD * fsDatos.IMPORTE|importe]", "3.703,50"},
        {"[fsDatos.IMPORTE - 0.5 * 2|importe]", "1.233,50"},
        {"[-fsDatos.CANTIDAD + 1]", "-2"},
        {"[fsDatos.IMPORTE / 0]", ""},                      // no failure on a division by zero
        {"[fsDatos.NULO + 1]", "1"},
        {"[SI(fsDatos.IMPORTE > 1000, 'grande', 'pequeño')]", "grande"},
        {"[SI(fsDatos.NOMBRE = 'ABC', 'sí', 'no')]", "sí"}, // trailing blanks do not count, as in SQL
        {"[fsDatos.NOMBRE + '/' + fsDatos.CANTIDAD]", "ABC/3"},
        {"[[literal] [fsDatos.CANTIDAD]", "[literal] 3"},
        {"[fsDatos.CANTIDAD = 3] [fsDatos.CANTIDAD <> 3]", "Sí No"},
        {"[SI(fsDatos.DIA < fsDatos.FECHA, 'antes', 'no')]", "antes"},
    };
    // Wraps each case in a minimal template with one detail band holding one text. The text is
    // HTML-escaped because it sits inside XML, so "<>" in a case becomes "&lt;&gt;" before
    // parsing.
    for (const Caso& c : casos) {
        const QByteArray xml = QByteArray("<informe><datos origen=\"fsDatos\"><detalle alto=\"5\"><texto alto=\"5\">") +
                               QString::fromUtf8(c.texto).toHtmlEscaped().toUtf8() + "</texto></detalle></datos></informe>";
        // An ErrorInforme turns into a failure that names the case instead of ending the loop, so
        // every case is checked in one run.
        try {
            const DocumentoInforme d = generar(xml, fu);
            // value(0) yields an empty string when the page has no text at all, so a case whose
            // only output is empty still compares as "".
            EXPECT_EQ(textos(d, 0).value(0), QString::fromUtf8(c.esperado)) << c.texto;
        } catch (const ErrorInforme& e) {
            ADD_FAILURE() << c.texto << ": " << e.what();
        }
    }
}

TEST(InformeExpresiones, ErroresDePlantillaConLinea)
{
    // A single column "A" with one row. Every case below has to be rejected while the template is
    // read or generated, before any output.
    FuentesInforme fu;
    fu.registrar("fsDatos", tabla({"A"}, {{1}}));
    // mensaje only has to appear somewhere in the error text. Where a case puts "\n" before the
    // faulty element, the expected "línea N" checks that the reported line number counts those
    // breaks.
    struct Caso {
        const char* xml;
        const char* mensaje;
    } casos[] = {
        {"<informe><datos origen=\"fsDatos\">\n<detalle alto=\"5\"></datos></informe>", "XML no válido"},
        {"<listado/>", "<informe>"},
        {"<informe>\n<bandas/></informe>", "línea 2: elemento <bandas> desconocido"},
        {"<informe><datos origen=\"fsDatos\"><detalle alto=\"5\">\n<texto alto=\"5\" alineasion=\"derecha\">x</texto>"
         "</detalle></datos></informe>", "línea 2: atributo \"alineasion\" desconocido"},
        {"<informe><datos origen=\"fsOtro\"><detalle alto=\"5\"/></datos></informe>", "\"fsOtro\" no se ha dado"},
        {"<informe><datos origen=\"fsDatos\"><detalle alto=\"5\">\n\n<texto alto=\"5\">[fsDatos.NADA]</texto>"
         "</detalle></datos></informe>", "línea 3: el conjunto de datos \"fsDatos\" no tiene el campo \"NADA\""},
        {"<informe><titulo alto=\"5\"><texto alto=\"5\">[SUMAR(fsDatos.A)]</texto></titulo></informe>", "función desconocida"},
        {"<informe><titulo alto=\"5\"><texto alto=\"5\">[fsDatos.A|euros]</texto></titulo></informe>", "Formato desconocido"},
        {"<informe><titulo alto=\"5\"><texto alto=\"5\">[fsDatos.A</texto></titulo></informe>", "Falta ']'"},
        {"<informe><titulo alto=\"5\"><texto alto=\"5\">[NOMBRE]</texto></titulo></informe>", "nombre desconocido \"NOMBRE\""},
        {"<informe><titulo alto=\"5\"><texto alto=\"5\">[fsDatos.A +]</texto></titulo></informe>", "falta un valor"},
        {"<informe papel=\"B7\"/>", "papel \"B7\" desconocido"},
        {"<informe margenes=\"120\"/>", "márgenes"},
        {"<informe><datos origen=\"fsDatos\"><grupo expresion=\"fsDatos.A\"/><grupo expresion=\"fsDatos.A\"/>"
         "<detalle alto=\"5\"/></datos></informe>", "se anidan"},
        {"<informe><titulo alto=\"5\"><imagen ancho=\"5\" alto=\"5\"/></titulo></informe>", "origen (campo) o un fichero"},
    };
    // A template that generates without throwing is a failure in itself. Otherwise the loop checks
    // only that the message contains the expected text.
    for (const Caso& c : casos) {
        try {
            generar(c.xml, fu);
            ADD_FAILURE() << "aceptada: " << c.xml;
        } catch (const ErrorInforme& e) {
            // The check uses substring matching on the message, so the surrounding wording can
            // change without breaking these cases.
            EXPECT_TRUE(e.mensaje().contains(QString::fromUtf8(c.mensaje))) << e.what() << "\n  esperaba: " << c.mensaje;
        }
    }
}

// ---------------------------------------------------------------- groups and totals

TEST(InformeGrupos, GruposAnidadosConTotalesExactos)
{
    // 1,005 is stored as 1.00499999999999989...: summed as doubles three of them round to 3,01;
    // the report sums amounts exactly and prints 3,02.
    FuentesInforme fu;
    // The rows already come sorted by client and matter, so each group is one run of consecutive
    // rows. C's IMPORTE is null: it counts as a row, adds nothing to sums and has no maximum or
    // average.
    fu.registrar("fsD", tabla({"CLIENTE", "ASUNTO", "IMPORTE"}, {{"A", "x", 1.005},
                                                                   {"A", "x", 1.005},
                                                                   {"A", "y", 1.005},
                                                                   {"B", "y", 2.0},
                                                                   {"C", "z", QVariant()}}));
    // The inner group's expression is written in brackets and the outer one bare, so both
    // spellings are exercised. [Linea] numbers the rows 1 to 5 across the whole data set, not per
    // group.
    const QByteArray xml = R"(<informe>
      <datos origen="fsD">
        <cabecera alto="5"><texto alto="5">Cabecera [CUENTA()]</texto></cabecera>
        <grupo expresion="fsD.CLIENTE">
          <cabecera alto="5"><texto alto="5">Cliente [fsD.CLIENTE] [SUMA(fsD.IMPORTE)]</texto></cabecera>
          <grupo expresion="[fsD.ASUNTO]">
            <cabecera alto="5"><texto alto="5">Asunto [fsD.ASUNTO]</texto></cabecera>
            <pie alto="5"><texto alto="5">Fin asunto [fsD.ASUNTO] [SUMA(fsD.IMPORTE)] [CUENTA()]</texto></pie>
          </grupo>
          <pie alto="5"><texto alto="5">Fin cliente [fsD.CLIENTE] [SUMA(fsD.IMPORTE)] [CUENTA(fsD)] [MAXIMO(fsD.IMPORTE)] [MEDIA(fsD.IMPORTE)]</texto></pie>
        </grupo>
        <detalle alto="5"><texto alto="5">[Linea] [fsD.IMPORTE]</texto></detalle>
        <pie alto="5"><texto alto="5">Pie [SUMA(fsD.IMPORTE)]</texto></pie>
      </datos>
      <resumen alto="5"><texto alto="5">Total [SUMA(fsD.IMPORTE)|moneda] [CUENTA(fsD.IMPORTE)] [MINIMO(fsD.CLIENTE)]</texto></resumen>
    </informe>)";
    // Worked sums in exact cents: client A is 3 × 1,005 = 3,015, printed 3,02. The footer is 3,015
    // + 2,0 = 5,015, printed 5,02.
    const DocumentoInforme d = generar(xml, fu);
    ASSERT_EQ(d.numPaginas(), 1);
    // Each line is one printed text, in band order: data header, group headers before their rows,
    // the inner footer before the outer footer, then the data footer and the summary.
    const QStringList esperado{
        "Cabecera 5",
        "Cliente A 3,02", // a group header may already show its group's total
        "Asunto x",
        "1 1,01",
        "2 1,01",
        "Fin asunto x 2,01 2",
        "Asunto y",
        "3 1,01",
        "Fin asunto y 1,01 1",
        "Fin cliente A 3,02 3 1,01 1,01",
        "Cliente B 2,00",
        "Asunto y",
        "4 2,00",
        "Fin asunto y 2,00 1",
        "Fin cliente B 2,00 1 2,00 2,00",
        "Cliente C 0,00", // nothing to add up is zero; its maximum and average are nothing
        "Asunto z",
        "5 ",
        "Fin asunto z 0,00 1",
        "Fin cliente C 0,00 1  ",
        "Pie 5,02",
        "Total 5,02 € 4 A", // CUENTA of a field counts the rows where it is not null
    };
    EXPECT_EQ(textos(d, 0), esperado);
}

TEST(InformeGrupos, GrupoEnPaginaNuevaYBandasCondicionales)
{
    FuentesInforme fu;
    // Four rows in three groups. Row A with 5,0 fails the detail's visibility test (IMPORTE > 6),
    // but its group header still prints.
    fu.registrar("fsD", tabla({"G", "IMPORTE"}, {{"A", 5.0}, {"A", 50.0}, {"B", 7.0}, {"C", 70.0}}));
    // With nuevaPagina each group starts a page of its own, so three groups give three pages. The
    // second text of the detail band shows only for amounts of 50 or more.
    const QByteArray xml = R"(<informe>
      <datos origen="fsD">
        <grupo expresion="fsD.G" nuevaPagina="si">
          <cabecera alto="5"><texto alto="5">Grupo [fsD.G]</texto></cabecera>
        </grupo>
        <detalle alto="5" visible="fsD.IMPORTE > 6">
          <texto alto="5" ancho="20">[fsD.IMPORTE]</texto>
          <texto x="30" alto="5" ancho="20" visible="fsD.IMPORTE >= 50">grande</texto>
        </detalle>
      </datos>
    </informe>)";
    const DocumentoInforme d = generar(xml, fu);
    ASSERT_EQ(d.numPaginas(), 3);
    EXPECT_EQ(textos(d, 0), (QStringList{"Grupo A", "50,00", "grande"}));
    EXPECT_EQ(textos(d, 1), (QStringList{"Grupo B", "7,00"}));
    EXPECT_EQ(textos(d, 2), (QStringList{"Grupo C", "70,00", "grande"}));
}

TEST(InformeGrupos, DetalleDeDetalleFiltradoPorElMaestro)
{
    FuentesInforme fu;
    // Three invoices. Invoice 3 has no lines, which tests how an empty detail set prints.
    fu.registrar("fsFacturas", tabla({"CODIGO", "NUMERO"}, {{1, "F-1"}, {2, "F-2"}, {3, "F-3"}}));
    // The lines are not in invoice order. The filter must pick each invoice's lines and keep their
    // relative order: b1 before b2.
    fu.registrar("fsLineas", tabla({"CODFACTURA", "CONCEPTO", "IMPORTE"},
                                   {{2, "b1", 10.10}, {1, "a1", 1.0}, {2, "b2", 20.20}, {1, "a2", 2.0}}));
    // The nested data set runs once per master row, filtered by the master's current CODIGO.
    // [Linea] restarts at 1 for each invoice, and the summary's SUMA covers every line printed:
    // 3,00 + 30,30 = 33,30.
    const QByteArray xml = R"(<informe>
      <datos origen="fsFacturas">
        <detalle alto="5"><texto alto="5">Factura [fsFacturas.NUMERO]</texto></detalle>
        <datos origen="fsLineas" filtro="fsLineas.CODFACTURA = fsFacturas.CODIGO">
          <cabecera alto="5"><texto alto="5">Conceptos de [fsFacturas.NUMERO]</texto></cabecera>
          <detalle alto="5"><texto alto="5">[Linea]. [fsLineas.CONCEPTO] [fsLineas.IMPORTE]</texto></detalle>
          <pie alto="5"><texto alto="5">Base [SUMA(fsLineas.IMPORTE)]</texto></pie>
        </datos>
      </datos>
      <resumen alto="5"><texto alto="5">[CUENTA(fsFacturas)] facturas, [SUMA(fsLineas.IMPORTE)]</texto></resumen>
    </informe>)";
    const DocumentoInforme d = generar(xml, fu);
    EXPECT_EQ(textos(d, 0), (QStringList{"Factura F-1", "Conceptos de F-1", "1. a1 1,00", "2. a2 2,00", "Base 3,00",
                                         "Factura F-2", "Conceptos de F-2", "1. b1 10,10", "2. b2 20,20", "Base 30,30",
                                         "Factura F-3", // no lines: neither header nor footer
                                         "3 facturas, 33,30"}));
}

// ---------------------------------------------------------------- pages

TEST(InformePaginas, CabecerasRepetidasNumerosYSumaDePagina)
{
    // Amounts with cents that do not add up exactly as doubles; three groups of 30 rows that
    // run over several pages.
    std::vector<QVariantList> filas;
    // Keeps each row's amount in whole cents, keyed by N, so per-page sums can be rebuilt exactly
    // from the row numbers found on a page.
    std::map<int, qint64> centimos;
    qint64 total = 0;
    for (int i = 1; i <= 90; ++i) {
        // Cents fall in -20000..79999. For example i=1 gives 7919 - 20000 = -12081 (-120,81) and
        // i=3 gives 3757 (37,57).
        const qint64 c = (i * 7919) % 100000 - 20000; // some negative
        centimos[i] = c;
        total += c;
        // (i - 1) / 30 + 1 puts rows 1–30 in group 1, 31–60 in group 2 and 61–90 in group 3. The
        // amount goes in as a double, which cannot hold most cent values exactly.
        filas.push_back({i, (i - 1) / 30 + 1, c / 100.0});
    }
    FuentesInforme fu;
    fu.registrar("fsD", tabla({"N", "G", "IMPORTE"}, filas));
    // The page header's SUMA is expected to total the whole report on every page, while the page
    // footer's SUMA covers only the rows on that page. Both the data header and the group header
    // repeat at the top of each page.
    const QByteArray xml = R"(<informe papel="A5" margenes="10">
      <titulo alto="20"><texto alto="20">TITULO</texto></titulo>
      <cabeceraPagina alto="8"><texto alto="8">Cabecera de página [Pagina] total [SUMA(fsD.IMPORTE)]</texto></cabeceraPagina>
      <datos origen="fsD">
        <cabecera alto="6" repetir="si"><texto alto="6">Columnas</texto></cabecera>
        <grupo expresion="fsD.G">
          <cabecera alto="6" repetir="si"><texto alto="6">Grupo [fsD.G] de [CUENTA()]</texto></cabecera>
        </grupo>
        <detalle alto="7"><texto alto="7" ancho="30">fila [fsD.N]</texto><texto x="40" ancho="40" alto="7">[fsD.IMPORTE]</texto></detalle>
      </datos>
      <piePagina alto="8"><texto alto="8" ancho="60">Suma [SUMA(fsD.IMPORTE)]</texto><texto x="70" alto="8" ancho="50">Página [Pagina] de [TotalPaginas]</texto></piePagina>
    </informe>)";
    const DocumentoInforme d = generar(xml, fu);
    const int n = d.numPaginas();
    ASSERT_GT(n, 3);
    // A5 is 210 mm tall. Taking off the 10 mm bottom margin and the 8 mm footer leaves 192 mm as
    // the lowest point body text may reach.
    const qreal limite = 210 - 10 - 8; // A5 minus the bottom margin and the page footer
    int vistas = 0;
    for (int p = 0; p < n; ++p) {
        const QStringList t = textos(d, p);
        // The title band prints only on the first page, which is also why the page header is the
        // second text there and the first text elsewhere.
        EXPECT_EQ(t.count("TITULO"), p == 0 ? 1 : 0);
        // The page header totals the whole report, wherever the page starts.
        EXPECT_EQ(t.value(p == 0 ? 1 : 0), QStringLiteral("Cabecera de página %1 total %2").arg(p + 1).arg(centimosATexto(total)));
        // The data header marked repetir prints exactly once per page, never twice on the first
        // page.
        EXPECT_EQ(t.count("Columnas"), 1) << "página " << p + 1;
        EXPECT_TRUE(t.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(n))) << t.join('|').toStdString();
        // Per-page tallies: the exact cents of the rows found, the first row number (0 while none
        // is found), and the first group heading.
        qint64 suma = 0;
        int primeraFila = 0;
        QString primerGrupo;
        for (const QString& s : t) {
            const QRegularExpressionMatch m = QRegularExpression("^fila (\\d+)$").match(s);
            if (m.hasMatch()) {
                // Adds the cents recorded when the data was built rather than parsing the printed
                // amount, so the footer is checked against an exact sum.
                suma += centimos[m.captured(1).toInt()];
                if (!primeraFila) primeraFila = m.captured(1).toInt();
                ++vistas;
            }
            // Only the first group heading on the page is kept; it must belong to the group of the
            // page's first row.
            if (s.startsWith("Grupo ") && primerGrupo.isEmpty()) primerGrupo = s;
        }
        // The footer's sum must equal this page's rows summed in whole cents, formatted the same
        // way the program formats amounts.
        EXPECT_TRUE(t.contains("Suma " + centimosATexto(suma))) << "página " << p + 1;
        // The group going on at the top of the page is named again, with its own count.
        EXPECT_EQ(primerGrupo, QStringLiteral("Grupo %1 de 30").arg((primeraFila - 1) / 30 + 1)) << "página " << p + 1;
        // Nothing of the body runs into the footer.
        for (const ElementoInforme& e : d.paginas[size_t(p)].elementos)
            if (e.tipo == ElementoInforme::Texto && !e.texto.startsWith("Suma") && !e.texto.startsWith("Página")) {
                // Allows 0.01 mm for floating-point rounding of the element's position.
                EXPECT_LE(e.rect.bottom(), limite + 0.01) << e.texto.toStdString();
            }
    }
    // Across all pages each of the 90 rows is counted once: none lost at a page break and none
    // printed twice.
    EXPECT_EQ(vistas, 90); // every row once
}

TEST(InformePaginas, TextoMasAltoQueUnaPaginaSeReparte)
{
    QStringList palabras;
    // Zero-padded numbers ("palabra001" … "palabra900") make the words distinct and comparable in
    // order, and no word is a prefix of another.
    for (int i = 1; i <= 900; ++i) palabras << QStringLiteral("palabra%1").arg(i, 3, 10, QChar('0'));
    FuentesInforme fu;
    // The middle row holds 900 words, far more than fits on an A6 page. The short rows around it
    // check what comes before and after the split.
    fu.registrar("fsD", tabla({"FECHA", "TEXTO"}, {{QDate(2024, 1, 2), "corto"}, {QDate(2024, 1, 3), palabras.join(' ')},
                                                   {QDate(2024, 1, 4), "final"}}));
    // The wrapped text and the rectangle both stretch with their content, so the detail band for
    // the long row grows taller than a page and has to be cut across pages.
    const QByteArray xml = R"(<informe papel="A6" margenes="8">
      <datos origen="fsD">
        <detalle alto="5">
          <rectangulo x="0" y="0" ancho="20" alto="5" estirar="si"/>
          <texto x="0" ancho="20" alto="5">[fsD.FECHA]</texto>
          <texto x="22" ancho="60" alto="5" ajuste="si" estirar="si" borde="todo">[fsD.TEXTO]</texto>
        </detalle>
      </datos>
      <piePagina alto="6"><texto alto="6">[Pagina]</texto></piePagina>
    </informe>)";
    const DocumentoInforme d = generar(xml, fu);
    ASSERT_GT(d.numPaginas(), 3);
    // Every word once and in order, across the pages.
    QStringList vistas;
    // Collects the words page by page in order, so a word lost, duplicated or reordered at a cut
    // makes the lists differ.
    for (const QString& t : todosLosTextos(d))
        for (const QString& w : t.split(' ', Qt::SkipEmptyParts))
            if (w.startsWith("palabra")) vistas << w;
    EXPECT_EQ(vistas, palabras);
    const QStringList todos = todosLosTextos(d);
    // The date of the cut row prints once, even though its band continues over several pages.
    EXPECT_EQ(todos.count("03/01/2024"), 1);
    EXPECT_EQ(todos.first(), "02/01/2024");
    EXPECT_TRUE(textos(d, d.numPaginas() - 1).contains("final"));
    // The lowest point body text may reach: paper height minus the 8 mm margin and the 6 mm
    // footer. For A6 that is 148 − 8 − 6 = 134 mm.
    const qreal limite = d.tamanoPapel().height() - 8 - 6;
    for (int p = 0; p < d.numPaginas(); ++p) {
        // Every page, including the continuation pages of the cut band, carries its own page
        // number in the footer.
        EXPECT_TRUE(textos(d, p).contains(QString::number(p + 1)));
        for (const ElementoInforme& e : d.paginas[size_t(p)].elementos)
            if (e.texto != QString::number(p + 1)) {
                // Takes the lower of the two edges, so the check holds whichever way the rectangle
                // is oriented.
                EXPECT_LE(std::max(e.rect.top(), e.rect.bottom()), limite + 0.01);
            }
    }
}

TEST(InformePaginas, InformeSinFilasDaUnaPaginaConSuResumen)
{
    FuentesInforme fu;
    // A data set with its column but no rows.
    fu.registrar("fsD", tabla({"IMPORTE"}, {}));
    const DocumentoInforme d = generar(R"(<informe><datos origen="fsD"><cabecera alto="5"><texto alto="5">Cab</texto></cabecera>
        <detalle alto="5"><texto alto="5">[fsD.IMPORTE]</texto></detalle></datos>
        <resumen alto="5"><texto alto="5">Total [SUMA(fsD.IMPORTE)|importe] en [CUENTA(fsD)]</texto></resumen></informe>)",
                                       fu);
    // With no rows, neither the data header nor the detail prints, but the report still has one
    // page, whose summary shows a zero sum and a count of 0.
    ASSERT_EQ(d.numPaginas(), 1);
    EXPECT_EQ(textos(d, 0), (QStringList{"Total 0,00 en 0"}));
}

// ---------------------------------------------------------------- data sets

namespace {
// A model that hands its rows over in batches, as a database-backed model does.
class ModeloPorTramos : public QAbstractTableModel {
public:
    // total is the number of rows the model can give, and cargadas the number handed over so far.
    // rowCount reports only cargadas, as a lazily fetching model does.
    int total = 35;
    int cargadas = 0;
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : cargadas; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& i, int rol) const override
    {
        // EditRole gives the raw number and date, while DisplayRole gives a fixed string. The
        // report can only print "3 03/01/2024" if it reads EditRole.
        if (rol == Qt::EditRole) return i.column() == 0 ? QVariant(i.row() + 1) : QVariant(QDate(2024, 1, 1).addDays(i.row()));
        if (rol == Qt::DisplayRole) return QStringLiteral("texto de pantalla");
        return {};
    }
    // Column 0 has the caption "Número" and the field name "NUMERO", given under UserRole. The
    // lookups below must find a column by either one.
    QVariant headerData(int s, Qt::Orientation o, int rol) const override
    {
        if (o != Qt::Horizontal) return {};
        if (rol == Qt::DisplayRole) return s == 0 ? QStringLiteral("Número") : QStringLiteral("Fecha de alta");
        if (rol == Qt::UserRole) return s == 0 ? QStringLiteral("NUMERO") : QStringLiteral("FECHAALTA");
        return {};
    }
    // There are more rows to fetch until all 35 are loaded.
    bool canFetchMore(const QModelIndex&) const override { return cargadas < total; }
    void fetchMore(const QModelIndex&) override
    {
        // Hands over at most 10 rows per call, so 35 rows take four calls: 10, 20, 30, 35. The
        // last batch is 5 rows.
        const int n = std::min(10, total - cargadas);
        // The begin/end pair around the change follows Qt's model contract for inserting rows.
        beginInsertRows({}, cargadas, cargadas + n - 1);
        cargadas += n;
        endInsertRows();
    }
};
} // namespace

TEST(InformeFuentes, ModeloEnteroOFilaActual)
{
    ModeloPorTramos m;
    const FuenteInforme todas = FuenteInforme::deModelo(&m);
    // A count of 35 shows that deModelo kept fetching until canFetchMore was false, not just
    // taking the first 10 loaded rows.
    EXPECT_EQ(todas.filas(), 35); // rows not yet fetched are fetched
    // Columns by header caption and by field name; values as edited, not as displayed.
    EXPECT_EQ(todas.columna("Fecha de alta"), 1);
    // Lookup by field name ignores letter case: "fechaalta" finds FECHAALTA.
    EXPECT_EQ(todas.columna("fechaalta"), 1);
    // Row 34 is the 35th row, so its number is 35. It only exists after the last batch has been
    // fetched.
    EXPECT_EQ(todas.valor(34, todas.columna("NUMERO")).toInt(), 35);

    FuentesInforme fu;
    // Registers only row 2 of the model. The report sees one row, numbered 3 and dated 2024-01-03.
    fu.registrarFila("fsListado", &m, 2);
    const DocumentoInforme d = generar(R"(<informe><datos origen="fsListado"><detalle alto="5">
        <texto alto="5">[fsListado.NUMERO] [fsListado.FECHAALTA|fecha]</texto></detalle></datos></informe>)",
                                       fu);
    EXPECT_EQ(textos(d, 0), (QStringList{"3 03/01/2024"}));
    // A window without a current row prints no row, never all of them.
    for (int fila : {-1, 99}) EXPECT_EQ(FuenteInforme::deFila(&m, fila).filas(), 0) << fila;
}

TEST(InformeFuentes, ImagenDeCampoYDeFichero)
{
    QTemporaryDir dir;
    // A 10×40 picture saved next to the template, referenced by its bare name from the template in
    // the same folder.
    QImage(10, 40, QImage::Format_RGB32).save(dir.filePath("sello.png"));
    QFile f(dir.filePath("r.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Margins of 10 mm. The logo comes from a field, and the seal from a file with
    // ajuste="estirar", so it fills its box whatever its shape.
    f.write(R"(<informe margenIzquierdo="10" margenSuperior="10">
      <cabeceraPagina alto="30">
        <imagen x="0" y="0" ancho="30" alto="30" origen="fsEmpresa.LOGO"/>
        <imagen x="40" y="0" ancho="30" alto="30" fichero="sello.png" ajuste="estirar"/>
      </cabeceraPagina>
      <datos origen="fsD"><detalle alto="5"><texto alto="5">[fsD.N]</texto></detalle></datos></informe>)");
    f.close();
    FuentesInforme fu;
    // The logo is 40×20 px (2:1). Fitted into the 30×30 mm box it becomes 30×15 mm, centred
    // vertically at 10 + (30 − 15)/2 = 17.5 mm from the top.
    fu.registrar("fsEmpresa", tabla({"LOGO"}, {{png(40, 20)}}));
    std::vector<QVariantList> filas;
    // 200 rows spread the report over several pages, so the page header and its two pictures
    // repeat on each one.
    for (int i = 0; i < 200; ++i) filas.push_back({i});
    fu.registrar("fsD", tabla({"N"}, filas));
    const DocumentoInforme d = generarInforme(*leerPlantilla(f.fileName()), fu);
    ASSERT_GT(d.numPaginas(), 1);
    // The logo is stored once for all the pages; fitted into 30x30 keeping its 2:1 shape.
    EXPECT_EQ(d.imagenes.size(), 2u);
    for (int p = 0; p < d.numPaginas(); ++p) {
        std::vector<QRectF> r;
        for (const ElementoInforme& e : d.paginas[size_t(p)].elementos)
            if (e.tipo == ElementoInforme::Imagen) r.push_back(e.rect);
        ASSERT_EQ(r.size(), 2u);
        // The logo keeps its shape: x 0 + 10 margin, y 17.5, 30 wide, 15 tall.
        EXPECT_EQ(r[0], QRectF(10, 17.5, 30, 15));
        // The stretched seal fills its whole box at x 40 + 10 = 50 and y 10, even though the
        // source picture is 10×40.
        EXPECT_EQ(r[1], QRectF(50, 10, 30, 30));
    }
    // A page as a picture shows the red logo where it was placed.
    const QImage img = d.imagenPagina(0, 254); // 10 px per mm
    EXPECT_EQ(img.pixelColor(250, 250), QColor(Qt::red));
    // Pixel (250, 100) is at y = 10 mm, inside the logo's box but above the centred picture, so it
    // shows the white page.
    EXPECT_EQ(img.pixelColor(250, 100), QColor(Qt::white));
}

TEST(InformeFuentes, DatosDelDespachoDesdeLaBaseDeDatos)
{
    // The object creates a test database reachable through dm for the length of this test.
    prueba::BaseDatosPrueba bd;
    const QByteArray logo = png(30, 30);
    // The name contains '&' and 'ñ', which must come through to the page as written.
    dm->ejecutar("UPDATE EMPRESA SET NOMBRE = :N, CIF = :C, LOGO = :L", {{"N", "Muñoz & Asociados"}, {"C", "B12345678"}, {"L", logo}});
    FuentesInforme fu;
    fu.registrarEmpresa("fsEmpresaWs");
    // RDB$DATABASE is Firebird's one-row system table, so the query yields exactly one row.
    fu.registrarConsulta("fsUsuarios", "SELECT 'Juan' AS NOMBRE, 12.5 AS HORAS FROM RDB$DATABASE");
    // The company field is written in lower case ("nombre") to check that field names from the
    // database are matched without regard to case. HORAS, a real, prints as an amount: 12,50.
    const DocumentoInforme d = generar(R"(<informe><titulo alto="30">
        <texto alto="5">[fsEmpresaWs.nombre] ([fsEmpresaWs.CIF])</texto>
        <texto y="5" alto="5">[fsUsuarios.NOMBRE]: [fsUsuarios.HORAS]</texto>
        <imagen y="10" ancho="20" alto="20" origen="fsEmpresaWs.LOGO"/></titulo></informe>)",
                                       fu);
    EXPECT_EQ(textos(d, 0), (QStringList{"Muñoz & Asociados (B12345678)", "Juan: 12,50"}));
    ASSERT_EQ(d.imagenes.size(), 1u);
    // The document keeps the picture at its stored 30×30 pixels, not resized to the 20 mm box it
    // is drawn into.
    EXPECT_EQ(d.imagenes[0].size(), QSize(30, 30));
}

// ---------------------------------------------------------------- templates in informes/

TEST(InformePlantillas, NombreDelInformeYCarpetas)
{
    // The template shipped in the source tree. It is the one found when the program folder holds
    // no copy of its own.
    const QString fuente = QStringLiteral(PLEITORA_SOURCE_DIR "/informes/muestra.xml");
    ASSERT_TRUE(QFile::exists(fuente));
    QTemporaryDir prog;
    // RutaAplicacion is global state. It is pointed at an empty temporary folder for this test and
    // put back at the end.
    const QString antes = RutaAplicacion;
    RutaAplicacion = prog.path();
    QDir().mkpath(prog.filePath("informes"));

    // An empty esperado means the name must not resolve to any template.
    struct Caso {
        const char* nombre;
        QString esperado;
    };
    // Without a copy in the program folder, the one the program was built with.
    for (const Caso& c : {Caso{"\\informes\\muestra.fr3", fuente}, Caso{"muestra.fr3", fuente}, Caso{"muestra", fuente},
                          Caso{"MUESTRA.FR3", fuente}, Caso{"noexiste.fr3", QString()}, Caso{"", QString()}})
        EXPECT_EQ(RutaPlantillaInforme(c.nombre), c.esperado) << c.nombre;

    // The office's own layout wins, also when its name was written in other letter case.
    QFile propia(prog.filePath("informes/Muestra.XML"));
    // The program folder's own copy is written with different letter case in both its name and its
    // extension.
    ASSERT_TRUE(propia.open(QIODevice::WriteOnly));
    propia.write("<informe titulo=\"Propia\"/>");
    propia.close();
    EXPECT_EQ(RutaPlantillaInforme("\\informes\\muestra.fr3"), prog.filePath("informes/Muestra.XML"));
    // The "Propia" title shows that PrepararInforme reads the program folder's copy, not the
    // shipped one.
    EXPECT_EQ(PrepararInforme("muestra.fr3", FuentesInforme()).titulo, "Propia");

    // A template that cannot be found raises an error whose message names the file that was asked
    // for.
    try {
        PrepararInforme("\\informes\\noexiste.fr3", FuentesInforme());
        ADD_FAILURE() << "sin plantilla";
    } catch (const ErrorInforme& e) {
        EXPECT_TRUE(e.mensaje().contains("noexiste.fr3")) << e.what();
    }
    // Puts back the program path saved at the start of this test.
    RutaAplicacion = antes;
}

// ---------------------------------------------------------------- PDF

TEST(InformePdf, MetadatosFuentesIncrustadasYFallos)
{
    QTemporaryDir dir;
    FuentesInforme fu;
    // 'ü', '€', 'Ñ' and 'ú' test that the embedded fonts and the text extraction both keep
    // characters beyond ASCII.
    fu.registrar("fsD", tabla({"TEXTO"}, {{"Müller €"}, {"Ñandú"}}));
    DocumentoInforme d = generar(R"(<informe titulo="Libro de Facturación"><datos origen="fsD"><detalle alto="5">
        <texto alto="5">[fsD.TEXTO]</texto></detalle></datos></informe>)",
                                 fu);
    const QString ruta = dir.filePath("libro.pdf");
    QString error;
    ASSERT_TRUE(d.exportarPdf(ruta, &error)) << error.toStdString();

    const QString info = programa("pdfinfo", {ruta});
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Morvastel\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Subject:\\s+Documento Morvastel\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Morvastel\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Libro de Facturación\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\n")));
    // With -meta, pdfinfo prints the XMP metadata, which must carry the same author as the
    // document information dictionary.
    const QString xmp = programa("pdfinfo", {"-meta", ruta});
    EXPECT_TRUE(xmp.contains("<dc:creator><rdf:Seq><rdf:li>Morvastel</rdf:li>")) << xmp.toStdString();
    EXPECT_TRUE(xmp.contains("Documento Morvastel"));
    const QString fuentes = programa("pdffonts", {ruta});
    // pdffonts prints two heading lines before a row per font. Each row after them must contain "
    // yes ".
    const QStringList lineas = fuentes.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lineas.isEmpty()) << fuentes.toStdString();
    for (const QString& l : lineas) EXPECT_TRUE(l.contains(" yes ")) << "fuente sin incrustar: " << l.toStdString();
    // Extracted text must give back the two values exactly, in row order.
    EXPECT_EQ(programa("pdftotext", {ruta, "-"}).split('\n').mid(0, 2), (QStringList{"Müller €", "Ñandú"}));

    // The paper and its orientation reach the file.
    const DocumentoInforme apaisado = generar(R"(<informe papel="A5" orientacion="horizontal"><titulo alto="5">
        <texto alto="5">x</texto></titulo></informe>)", fu);
    ASSERT_TRUE(apaisado.exportarPdf(dir.filePath("apaisado.pdf"), &error));
    // A5 is 210×148 mm, about 595×419.5 points. The regex accepts 419 or 420 for the short side,
    // depending on how the tool rounds it.
    EXPECT_TRUE(programa("pdfinfo", {dir.filePath("apaisado.pdf")}).contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 4(19|20)")));

    // A folder that does not exist: refused with a reason, nothing written.
    EXPECT_FALSE(ExportarInformePdf(PLEITORA_SOURCE_DIR "/informes/muestra.xml", fu, dir.filePath("no/hay/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A data set the template needs and was not given: the reason, and no file.
    EXPECT_FALSE(ExportarInformePdf("muestra.fr3", fu, dir.filePath("m.pdf"), &error));
    EXPECT_TRUE(error.contains("no se ha dado al informe")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("m.pdf")));
    // Something that is not a PDF from Qt is left alone.
    EXPECT_EQ(anadirInformacionPdf("no es un pdf", {{"Author", "X"}}), QByteArray("no es un pdf"));
}

// Control characters that old data holds in a value are never drawn (as empty boxes): line
// breaks of every kind break the line, a tab is a blank, the rest go, as in merged letters.
TEST(InformePdf, CaracteresDeControlDeLosValores)
{
    FuentesInforme fu;
    // The literal is split after "\x0B" and "\x0C" because a hex escape keeps consuming hex
    // digits, and "\x0Bc" would be read as a single character. In the output: \x07, \x1B and \x7F
    // vanish, the tab becomes a blank, and \r\n, \r, \x0B, \x0C and U+2028 each break the line.
    fu.registrar("fsD", tabla({"TEXTO"}, {{QStringLiteral("Vista\x07 aplazada\r\nsegunda\tlínea\rtercera\x0B" "cuarta\x0C" "quinta\x1B\x7F")},
                                          {QStringLiteral("uno") + QChar(QChar::LineSeparator) + QStringLiteral("dos")}}));
    // A 150 mm text that stretches, so every broken line gets room and prints as a line of its
    // own.
    const DocumentoInforme d = generar(R"(<informe><datos origen="fsD"><detalle alto="5">
        <texto ancho="150" alto="5" estirar="si">[fsD.TEXTO]</texto></detalle></datos></informe>)",
                                       fu);
    EXPECT_EQ(todosLosTextos(d), (QStringList{"Vista aplazada", "segunda línea", "tercera", "cuarta", "quinta", "uno", "dos"}));
    QTemporaryDir dir;
    const QString ruta = dir.filePath("control.pdf");
    ASSERT_TRUE(d.exportarPdf(ruta));
    const QString texto = programa("pdftotext", {ruta, "-"});
    ASSERT_FALSE(texto.startsWith("FALLO")) << texto.toStdString();
    for (const QString& linea : QStringList{"Vista aplazada", "segunda línea", "tercera", "cuarta", "quinta", "uno", "dos"})
        EXPECT_TRUE(texto.contains(linea + "\n")) << texto.toStdString();
    // pdftotext puts '\f' between pages, so apart from '\n' and '\f' every extracted character
    // must be printable.
    for (const QChar c : texto) EXPECT_TRUE(c.unicode() >= 0x20 || c == '\n' || c == '\f') << int(c.unicode());
}

// A report exported to a workbook and a web page keeps each value's kind, as the grid exports
// do: codes, accounts, phones and postal codes, all digits, stay text (none loses a digit or a
// leading zero, none gets thousands separators); amounts and quantities stay numbers with their
// decimals, dates dates. A value with words around it, or two joined in a column, is text. The
// workbook is read by an independent reader (openpyxl), the page parsed as XML.
TEST(InformeExportacion, CadaValorConservaSuTipo)
{
    FuentesInforme fu;
    // As the database gives them: texts for VARCHAR columns, numbers for numeric ones.
    fu.registrar("fsD", tabla({"CUENTA", "TELEFONO", "CP", "IMPORTE", "CANTIDAD", "FECHA"},
                              {{QString("21000418450200051332"), QString("934567890"), QString("08001"), 1234.5, 3,
                                QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                               {QString("5720001"), QString("600123456"), QString("28001"), -0.5, 12,
                                QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
                               {QString("0410000001"), QString("+34 934 56 78 90"), QString("01001"), 1000000.0, 1000,
                                QDateTime(QDate(2024, 3, 7), QTime(0, 0))}}));
    // The last column joins a word to a number ("Cta. 3"), which must export as text, not as a
    // number.
    const DocumentoInforme d = generar(R"(<informe><datos origen="fsD"><detalle alto="5">
        <texto x="0" ancho="45" alto="5">[fsD.CUENTA]</texto>
        <texto x="45" ancho="30" alto="5">[fsD.TELEFONO]</texto>
        <texto x="75" ancho="15" alto="5">[fsD.CP]</texto>
        <texto x="90" ancho="25" alto="5" alineacion="derecha">[fsD.IMPORTE|importe]</texto>
        <texto x="115" ancho="15" alto="5" alineacion="derecha">[fsD.CANTIDAD]</texto>
        <texto x="130" ancho="20" alto="5">[fsD.FECHA|fecha]</texto>
        <texto x="150" ancho="30" alto="5">Cta. [fsD.CANTIDAD]</texto>
        </detalle></datos></informe>)",
                                       fu);
    QTemporaryDir dir;
    QString error;
    const QString libro = dir.filePath("informe.xlsx");
    ASSERT_TRUE(ExportarInforme(d, FormatoInforme::Excel, libro, &error)) << error.toStdString();
    const QStringList hoja = prueba::hojaLibro(libro);
    // Four sheet rows are expected: row 0, which is not checked here, and one row per data row.
    ASSERT_EQ(hoja.size(), 4) << hoja.join("\n").toStdString();
    // Each cell comes back as "kind:value": "s" for text, "n" for a number and "d" for a date. The
    // long account keeps all 20 digits as text.
    EXPECT_EQ(hoja[1], "s:21000418450200051332\ts:934567890\ts:08001\tn:1234.5\tn:3\td:2024-03-05 00:00:00\ts:Cta. 3");
    EXPECT_EQ(hoja[2], "s:5720001\ts:600123456\ts:28001\tn:-0.5\tn:12\td:2024-03-06 00:00:00\ts:Cta. 12");
    EXPECT_EQ(hoja[3], "s:0410000001\ts:+34 934 56 78 90\ts:01001\tn:1000000\tn:1000\td:2024-03-07 00:00:00\ts:Cta. 1000");

    const QString pagina = dir.filePath("informe.html");
    ASSERT_TRUE(ExportarInforme(d, FormatoInforme::Html, pagina, &error)) << error.toStdString();
    pugi::xml_document html;
    // Parsing the page as XML also checks that the HTML export is well-formed.
    ASSERT_TRUE(html.load_file(QFile::encodeName(pagina).constData(), pugi::parse_default | pugi::parse_doctype));
    // Each cell as "kind:value": "t" marked as text, "n" a number with its value, "f" a date.
    QStringList filas;
    for (const auto& tr : html.select_nodes("//tr")) {
        QStringList celdas;
        for (pugi::xml_node td : tr.node().children("td")) {
            const QString clase = QString::fromUtf8(td.attribute("class").value());
            const QString sdnum = QString::fromUtf8(td.attribute("sdnum").value());
            const QString texto = QString::fromUtf8(td.text().get());
            // A cell counts as text only with both the "t" class and the text number format
            // "1033;0;@"; "n" and "f" cells are read by their sdval.
            if (clase.split(' ').contains("t") && sdnum == "1033;0;@") celdas << "t:" + texto;
            else if (clase.split(' ').contains("n")) celdas << "n:" + QString::fromUtf8(td.attribute("sdval").value());
            else if (clase.split(' ').contains("f")) celdas << "f:" + QString::fromUtf8(td.attribute("sdval").value());
            else celdas << "?:" + texto;
        }
        filas << celdas.join('\t');
    }
    // Dates appear as day serials counted from 1899-12-30. 2024-01-01 is 45292, adding 60 days for
    // January and leap February gives 45352 for March 1, so March 5 is 45356.
    EXPECT_EQ(filas, (QStringList{"t:21000418450200051332\tt:934567890\tt:08001\tn:1234.5\tn:3\tf:45356\tt:Cta. 3",
                                  "t:5720001\tt:600123456\tt:28001\tn:-0.5\tn:12\tf:45357\tt:Cta. 12",
                                  "t:0410000001\tt:+34 934 56 78 90\tt:01001\tn:1000000\tn:1000\tf:45358\tt:Cta. 1000"}));
    // The style that makes Excel keep a text as text.
    EXPECT_TRUE(QString::fromUtf8(html.select_node("//style").node().text().get()).contains(".t{mso-number-format:\"\\@\"}"));
}

// The sample template over a few hundred rows of a real table: the rows under their case file,
// the totals of each case file, of each page and of the report, checked against sums made here
// in whole cents.
TEST(InformeMuestra, ListadoAgrupadoConTotalesDesdeFirebird)
{
    prueba::BaseDatosPrueba bd;
    // DOUBLE PRECISION stores the amounts as binary fractions, so the totals printed below test
    // exact summing in cents.
    dm->ejecutar("CREATE TABLE MUESTRA_ACT (CODIGO INTEGER NOT NULL PRIMARY KEY, EXPEDIENTE VARCHAR(20), "
                 "FECHA DATE, DESCRIPCION VARCHAR(200), IMPORTE DOUBLE PRECISION)");
    dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'Despacho de Muestra', LOGO = :L", {{"L", png(60, 30)}});

    std::map<QString, qint64> totalGrupo;
    std::map<QString, int> filasGrupo;
    std::map<int, qint64> importe;
    std::map<int, QString> grupoDe;
    qint64 total = 0;
    int codigo = 0;
    // A fixed seed makes the linear congruential sequence, and so the amounts, the same on every
    // run.
    quint32 semilla = 12345;
    for (int g = 1; g <= 12; ++g) {
        const QString exp = QStringLiteral("%1/2024").arg(g, 3, 10, QChar('0'));
        // Case file g has 10 + 3g rows (13 to 46), so twelve of them give 120 + 3 × 78 = 354 rows.
        for (int k = 0; k < 10 + 3 * g; ++k) {
            ++codigo;
            // Unsigned arithmetic wraps modulo 2^32, which is what this generator step relies on.
            semilla = semilla * 1103515245u + 12345u;
            // (semilla >> 8) % 250000 is 0..249999, so c runs from -30000 to 219999 cents: -300,00
            // to 2.199,99.
            const qint64 c = qint64((semilla >> 8) % 250000) - 30000; // -300,00 .. 2.199,99
            importe[codigo] = c;
            grupoDe[codigo] = exp;
            totalGrupo[exp] += c;
            filasGrupo[exp] += 1;
            total += c;
            // The date is codigo % 300 days after 2024-01-01, so it stays within the year.
            dm->ejecutar("INSERT INTO MUESTRA_ACT VALUES (:C, :E, :F, :D, :I)",
                         {{"C", codigo}, {"E", exp}, {"F", QDateTime(QDate(2024, 1, 1).addDays(codigo % 300), QTime(0, 0))},
                          {"D", QStringLiteral("Actuación %1").arg(codigo)}, {"I", c / 100.0}});
        }
    }
    ASSERT_EQ(codigo, 354);

    FuentesInforme fu;
    // Case file numbers are zero-padded ("001/2024"), so ordering them as text matches numeric
    // order and the groups print 001 to 012.
    fu.registrarConsulta("fsMuestra", "SELECT EXPEDIENTE, FECHA, DESCRIPCION, IMPORTE FROM MUESTRA_ACT ORDER BY EXPEDIENTE, CODIGO");
    fu.registrarEmpresa("fsEmpresaMuestra");
    QTemporaryDir dir;
    const QString ruta = dir.filePath("muestra.pdf");
    QString error;
    // The legacy name with its folder and .fr3 extension resolves to the sample template.
    ASSERT_TRUE(ExportarInformePdf("\\informes\\muestra.fr3", fu, ruta, &error)) << error.toStdString();

    // -layout keeps each printed row on one line with its amount at the end, which reFila anchors
    // on.
    const QString texto = programa("pdftotext", {"-layout", ruta, "-"});
    ASSERT_FALSE(texto.startsWith("FALLO")) << texto.toStdString();
    const QStringList paginas = texto.split('\f', Qt::SkipEmptyParts);
    ASSERT_GT(paginas.size(), 5);
    EXPECT_TRUE(paginas.first().contains("Despacho de Muestra"));
    // pdfimages -list prints two heading lines and then one line per image, so 3 lines means a
    // single image in the whole file.
    EXPECT_EQ(programa("pdfimages", {"-list", ruta}).split('\n', Qt::SkipEmptyParts).size(), 3); // 2 heading lines + the logo

    // Walk the text: each row must come under its own case file's heading and before its total.
    const QRegularExpression reFila("Actuación (\\d+)\\s+(-?[\\d.]+,\\d\\d)\\s*$");
    // Expected state while walking: grupoAbierto is the case file whose heading was seen and whose
    // total has not yet appeared. cerrados lists the totals in the order found, and vistas catches
    // a row printed twice.
    const QRegularExpression reCabecera("^\\s*Expediente (\\d+/2024)\\s*$");
    const QRegularExpression reTotal("Total expediente (\\d+/2024) \\((\\d+) actuaciones\\)\\s+(-?[\\d.]+,\\d\\d)\\s*$");
    const QRegularExpression reSumaPagina("Suma de la página: (-?[\\d.]+,\\d\\d)");
    QString grupoAbierto;
    QStringList cerrados;
    std::set<int> vistas;
    int pagina = 0;
    for (const QString& pag : paginas) {
        ++pagina;
        qint64 sumaPagina = 0;
        bool sumaVista = false;
        EXPECT_TRUE(pag.contains(QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas.size()))) << pagina;
        for (const QString& linea : pag.split('\n')) {
            QRegularExpressionMatch m;
            // A heading while another case file is still open would mean two case files
            // interleaved.
            if ((m = reCabecera.match(linea)).hasMatch()) {
                EXPECT_TRUE(grupoAbierto.isEmpty()) << linea.toStdString();
                grupoAbierto = m.captured(1);
            } else if ((m = reFila.match(linea)).hasMatch()) {
                const int c = m.captured(1).toInt();
                // A row must belong to the case file opened by the last heading. Through grupoDe
                // it is tied to the data built above.
                EXPECT_EQ(grupoDe[c], grupoAbierto) << linea.toStdString();
                EXPECT_EQ(m.captured(2), centimosATexto(importe[c])) << linea.toStdString();
                // insert returns false in .second when the number is already present, which marks
                // a row printed twice.
                EXPECT_TRUE(vistas.insert(c).second) << "fila repetida " << c;
                sumaPagina += importe[c];
            } else if ((m = reTotal.match(linea)).hasMatch()) {
                const QString exp = m.captured(1);
                // A total closes the open case file. Its count and its cents must match the
                // tallies made while inserting.
                EXPECT_EQ(exp, grupoAbierto);
                EXPECT_EQ(m.captured(2).toInt(), filasGrupo[exp]) << exp.toStdString();
                EXPECT_EQ(m.captured(3), centimosATexto(totalGrupo[exp])) << exp.toStdString();
                cerrados << exp;
                grupoAbierto.clear();
            } else if ((m = reSumaPagina.match(linea)).hasMatch()) {
                // The page sum must equal the rows found on this page, added in cents. This can
                // only be checked after those rows, so the page sum is expected below them.
                EXPECT_EQ(m.captured(1), centimosATexto(sumaPagina)) << "página " << pagina;
                sumaVista = true;
            }
        }
        // Every page must show its page sum, including pages that only hold totals.
        EXPECT_TRUE(sumaVista) << "página " << pagina;
    }
    EXPECT_EQ(int(vistas.size()), 354);
    EXPECT_EQ(cerrados.size(), 12);
    // Totals appear once per case file and in the query's order.
    EXPECT_EQ(cerrados, QStringList(QList<QString>({"001/2024", "002/2024", "003/2024", "004/2024", "005/2024", "006/2024",
                                                    "007/2024", "008/2024", "009/2024", "010/2024", "011/2024", "012/2024"})));
    // The grand total uses the moneda format, amount followed by " €". The amount is escaped
    // because its '.' and '-' are special in a regex.
    EXPECT_TRUE(paginas.last().contains(QRegularExpression("TOTAL GENERAL \\(354 actuaciones\\)\\s+" +
                                                           QRegularExpression::escape(centimosATexto(total)) + " €")))
        << paginas.last().toStdString();
}
