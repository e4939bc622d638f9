// The .docx layer: telling formats apart, reading and writing a package without losing parts,
// the text of a paragraph across runs and what replacing in it does to the runs and their
// formatting, formatted fragments from rich text, and the page orientation.
#include "platform/docx_prueba.h"

#include "platform/docx.h"
#include "platform/rtf.h"

#include <gtest/gtest.h>

#include <QTextDocument>

namespace dx = plataforma::docx;
namespace pd = prueba::docx;

namespace {

// A zip holding only these parts, for the formats that are zips but no .docx.
QByteArray zipCon(const QList<QPair<const char*, QByteArray>>& partes)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* destino = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_source_keep(destino);
    zip_t* z = zip_open_from_source(destino, ZIP_TRUNCATE, &ze);
    for (const auto& p : partes)
        zip_file_add(z, p.first, zip_source_buffer(z, p.second.constData(), static_cast<zip_uint64_t>(p.second.size()), 0), 0);
    zip_close(z);
    zip_source_open(destino);
    zip_stat_t st;
    zip_source_stat(destino, &st);
    QByteArray r(static_cast<qsizetype>(st.size), '\0');
    zip_source_read(destino, r.data(), st.size);
    zip_source_close(destino);
    zip_source_free(destino);
    zip_error_fini(&ze);
    return r;
}

// The first paragraph of a package's body.
pugi::xml_node primerParrafo(dx::Paquete& p) { return p.cuerpo().child("w:p"); }

QString nombres(pugi::xml_node padre)
{
    QStringList r;
    for (pugi::xml_node c = padre.first_child(); c; c = c.next_sibling()) r << QString::fromUtf8(c.name());
    return r.join(QLatin1Char(' '));
}

} // namespace

TEST(Docx, FormatosPorSusPrimerosBytes)
{
    const struct {
        const char* caso;
        QByteArray bytes;
        dx::Formato formato;
    } casos[] = {
        {"en blanco del programa", dx::DocumentoVacio(), dx::Formato::Docx},
        {"docx de prueba", pd::Construir(pd::Parrafo("x")), dx::Formato::Docx},
        {"Word 97", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'), dx::Formato::Doc},
        {"rtf con blancos delante", "\r\n {\\rtf1\\ansi hola}", dx::Formato::Rtf},
        {"odt", zipCon({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}}), dx::Formato::Odt},
        {"zip sin documento", zipCon({{"[Content_Types].xml", "<x/>"}}), dx::Formato::Desconocido},
        {"zip roto", QByteArray("PK\x03\x04roto"), dx::Formato::Desconocido},
        {"texto", "hola", dx::Formato::Desconocido},
        {"vacío", QByteArray(), dx::Formato::Desconocido},
    };
    for (const auto& c : casos) EXPECT_EQ(dx::DetectarFormato(c.bytes), c.formato) << c.caso;
}

TEST(Docx, PaqueteIdaYVueltaConservaLasPartes)
{
    const QByteArray original = pd::Construir(pd::Parrafo("Hola ñandú") + pd::Tabla({"a|b"}));
    dx::Paquete p;
    QString error;
    ASSERT_TRUE(p.cargar(original, &error)) << error.toStdString();
    const QByteArray copia = p.guardar();
    ASSERT_FALSE(copia.isEmpty());
    EXPECT_EQ(pd::Parrafos(copia), (QStringList{"Hola ñandú", "a", "b"}));
    for (const char* parte : {"[Content_Types].xml", "_rels/.rels", "word/styles.xml"})
        EXPECT_EQ(pd::Parte(copia, parte), pd::Parte(original, parte)) << parte;

    // The program's blank document is a .docx with one empty paragraph.
    EXPECT_EQ(pd::Parrafos(dx::DocumentoVacio()), QStringList{""});

    EXPECT_FALSE(p.cargar("no es un zip", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(p.cargar(zipCon({{"word/document.xml", "<w:document><sin cerrar"}})));
    EXPECT_TRUE(p.guardar().isEmpty()); // nothing is left of a failed load
}

TEST(Docx, TextoDeUnParrafoPartidoEnRunsYSuSustitucion)
{
    // The placeholder as Word leaves it after an edit: split over three runs of different
    // formats, followed by a tab and another placeholder.
    const QString parrafo = QStringLiteral(
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Sr. #AP</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>EYN</w:t></w:r>"
        "<w:r><w:t>OM#, hola</w:t><w:tab/><w:t>#X#</w:t></w:r></w:p>");
    dx::Paquete p;
    ASSERT_TRUE(p.cargar(pd::Construir(parrafo)));
    dx::TextoParrafo tp(primerParrafo(p));
    EXPECT_EQ(tp.texto(), QString("Sr. #APEYNOM#, hola") + QChar(dx::kSeparador) + "#X#");

    tp.reemplazar(4, 9, QStringLiteral("Ñoño & <Cía> \"x\""));
    EXPECT_EQ(tp.texto(), QString("Sr. Ñoño & <Cía> \"x\", hola") + QChar(dx::kSeparador) + "#X#");
    // The value takes the format of the run where the placeholder began.
    const pugi::xml_node r1 = primerParrafo(p).child("w:r");
    EXPECT_EQ(dx::TextoDe(r1.child("w:t")), QStringLiteral("Sr. Ñoño & <Cía> \"x\""));
    EXPECT_TRUE(r1.child("w:rPr").child("w:b"));
    EXPECT_EQ(dx::TextoDe(r1.next_sibling().child("w:t")), QString());

    // Line breaks and tabs of a value, and its blanks at both ends.
    dx::TextoParrafo(primerParrafo(p)).reemplazar(static_cast<int>(tp.texto().indexOf("#X#")), 3, QStringLiteral(" uno\ndos\ttres "));
    const QByteArray salida = p.guardar();
    EXPECT_EQ(pd::Parrafos(salida), QStringList{"Sr. Ñoño & <Cía> \"x\", hola\t uno\ndos\ttres "});
    // The special characters are escaped, not written raw.
    EXPECT_TRUE(pd::Parte(salida, "word/document.xml").contains("&amp; &lt;Cía&gt;"));
}

TEST(Docx, FragmentosConFormatoEnMedioDeUnRun)
{
    const QString parrafo = QStringLiteral(
        "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Times\"/><w:sz w:val=\"20\"/></w:rPr><w:t>antes #OBS# después</w:t></w:r></w:p>");
    dx::Paquete p;
    ASSERT_TRUE(p.cargar(pd::Construir(parrafo)));
    dx::TextoParrafo tp(primerParrafo(p));
    dx::Fragmento negrita;
    negrita.texto = "Negrita";
    negrita.negrita = true;
    dx::Fragmento roja{.texto = "\nroja", .subrayado = true, .color = QColor(255, 0, 0), .puntos = 14, .fuente = "Arial"};
    tp.reemplazarConFragmentos(6, 5, {negrita, roja});
    EXPECT_EQ(tp.texto(), QString("antes Negrita") + QChar(dx::kSeparador) + "roja después");

    QStringList runs;
    for (pugi::xml_node r = primerParrafo(p).child("w:r"); r; r = r.next_sibling("w:r")) runs << nombres(r.child("w:rPr"));
    // Before and after keep the run's own format; each fragment has its own, in the order
    // Word requires (fonts, bold, italic, strike, colour, size, underline).
    EXPECT_EQ(runs, (QStringList{"w:rFonts w:sz", "w:rFonts w:b w:i w:strike w:sz w:u", "w:rFonts w:b w:i w:strike w:color w:sz w:szCs w:u",
                                 "w:rFonts w:sz"}));
    pugi::xml_node segundo = primerParrafo(p).child("w:r").next_sibling("w:r");
    EXPECT_FALSE(segundo.child("w:rPr").child("w:b").attribute("w:val")); // on
    EXPECT_STREQ(segundo.child("w:rPr").child("w:i").attribute("w:val").value(), "0");
    pugi::xml_node tercero = segundo.next_sibling("w:r");
    EXPECT_STREQ(tercero.child("w:rPr").child("w:color").attribute("w:val").value(), "FF0000");
    EXPECT_STREQ(tercero.child("w:rPr").child("w:sz").attribute("w:val").value(), "28");
    EXPECT_STREQ(tercero.child("w:rPr").child("w:rFonts").attribute("w:ascii").value(), "Arial");
    EXPECT_STREQ(tercero.child("w:rPr").child("w:u").attribute("w:val").value(), "single");
    EXPECT_EQ(pd::Parrafos(p.guardar()), QStringList{"antes Negrita\nroja después"});
}

TEST(Docx, FragmentosDeUnaNotaEnRtf)
{
    QTextDocument d;
    plataforma::LeerRtf(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hola {\\b negrita}\\par Adi\\'f3s}"), &d);
    const QList<dx::Fragmento> f = dx::FragmentosDeDocumento(d);
    QString todo;
    QString enNegrita;
    for (const dx::Fragmento& x : f) {
        todo += x.texto;
        if (x.negrita) enNegrita += x.texto;
    }
    EXPECT_EQ(todo, QStringLiteral("Hola negrita\nAdiós"));
    EXPECT_EQ(enNegrita.trimmed(), QStringLiteral("negrita"));
}

TEST(Docx, OrientacionDeTodasLasSecciones)
{
    // A section ending inside the body (in a paragraph) and the final one.
    QByteArray doc = pd::Construir(QStringLiteral("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>"));
    ASSERT_FALSE(dx::EsApaisado(doc));
    ASSERT_TRUE(dx::CambiarOrientacion(doc, true));
    EXPECT_TRUE(dx::EsApaisado(doc));
    pugi::xml_document x;
    ASSERT_TRUE(pd::Leer(doc, x));
    for (pugi::xpath_node s : x.select_nodes("//w:pgSz")) {
        EXPECT_STREQ(s.node().attribute("w:orient").value(), "landscape");
        EXPECT_EQ(s.node().attribute("w:w").as_int(), 16838);
        EXPECT_EQ(s.node().attribute("w:h").as_int(), 11906);
    }
    EXPECT_EQ(x.select_nodes("//w:pgSz").size(), 2u);

    ASSERT_TRUE(dx::CambiarOrientacion(doc, false));
    EXPECT_FALSE(dx::EsApaisado(doc));
    ASSERT_TRUE(pd::Leer(doc, x));
    for (pugi::xpath_node s : x.select_nodes("//w:pgSz")) {
        EXPECT_FALSE(s.node().attribute("w:orient"));
        EXPECT_EQ(s.node().attribute("w:w").as_int(), 11906);
    }

    QByteArray roto("no es un docx");
    EXPECT_FALSE(dx::CambiarOrientacion(roto, true));
    EXPECT_EQ(roto, QByteArray("no es un docx"));
}
