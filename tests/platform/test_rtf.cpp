// The RTF reader and writer of the notes: formatted text survives a round trip, RTF as Windows
// word-processor controls and Word write it reads right (accents through \'hh and \uN, skipped
// destinations, binary data), plain text is shown as it is, and malformed input keeps its text.
#include "platform/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace plataforma;

namespace {

// The default font of the test documents: a name no RTF here uses, so that a run without a font
// of its own shows.
QFont fuenteDefecto() { return QFont(QStringLiteral("Defecto"), 9); }

// A run's formatting as it is seen, unset properties taken from the document's default font.
QString propiedades(const QTextCharFormat& f, const QFont& defecto)
{
    // The first name in FontFamilies is the run's family; a run with none takes the default font's
    // family, so "Defecto" marks runs that carry no font of their own.
    QString familia;
    const QStringList familias = f.property(QTextFormat::FontFamilies).toStringList();
    if (!familias.isEmpty()) familia = familias.first();
    if (familia.isEmpty()) familia = defecto.family();
    // Sizes print through QString::number, so 14.5 appears as "14.5" and 12 as "12".
    const double puntos = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defecto.pointSizeF();
    QString p = familia + u' ' + QString::number(puntos);
    // Only an explicitly set weight of DemiBold or above counts as " b"; an unset weight adds
    // nothing.
    if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold) p += QStringLiteral(" b");
    if (f.fontItalic()) p += QStringLiteral(" i");
    if (f.fontUnderline()) p += QStringLiteral(" u");
    if (f.fontStrikeOut()) p += QStringLiteral(" s");
    // A brush counts only when set and not NoBrush; its colour prints as lowercase #rrggbb, red as
    // fg=#ff0000. An explicit black therefore shows as fg=#000000, unlike no colour at all.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        p += QStringLiteral(" fg=") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        p += QStringLiteral(" bg=") + f.background().color().name();
    return p;
}

// The document as text: one line per paragraph, "[c]"/"[r]"/"[j]" for its alignment, and the
// formatting in braces wherever it changes.
std::string describir(const QTextDocument& d)
{
    QStringList bloques;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        QString s;
        // Centre is tested first, then justify, then right; left or unset alignment adds no mark.
        const Qt::Alignment a = b.blockFormat().alignment();
        if (a & Qt::AlignHCenter) s += QStringLiteral("[c]");
        else if (a & Qt::AlignJustify) s += QStringLiteral("[j]");
        else if (a & Qt::AlignRight) s += QStringLiteral("[r]");
        // Empty at the start of every paragraph, so the first run of each always shows its braces.
        QString anterior;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString p = propiedades(it.fragment().charFormat(), d.defaultFont());
            // Braces appear only where the seen formatting changes, so adjacent fragments that
            // describe alike merge: "{Arial 10}ab", not "{Arial 10}a{Arial 10}b". An empty
            // paragraph gives only its alignment mark, or an empty line.
            if (p != anterior) s += u'{' + p + u'}';
            anterior = p;
            s += it.fragment().text();
        }
        bloques << s;
    }
    // Paragraphs joined by LF, so a trailing empty paragraph shows as a final "\n".
    return bloques.join(u'\n').toStdString();
}

std::unique_ptr<QTextDocument> leer(const QString& rtf)
{
    auto d = std::make_unique<QTextDocument>();
    // Set before reading so the reader's own choices show: RTF read back reports 12 points where
    // it sets no size, while plain text keeps this default's 9, as the expected "Defecto 12" and
    // "Defecto 9" show.
    d->setDefaultFont(fuenteDefecto());
    LeerRtf(rtf, d.get());
    return d;
}

// Builds a character format from a lambda so a case can set several properties inline.
QTextCharFormat fmt(std::function<void(QTextCharFormat&)> f)
{
    QTextCharFormat c;
    f(c);
    return c;
}

// Acts on the block holding the cursor, so it is called after typing into a paragraph, or right
// after insertBlock for an empty one.
void alinear(QTextCursor& c, Qt::Alignment a)
{
    QTextBlockFormat b = c.blockFormat();
    b.setAlignment(a);
    c.setBlockFormat(b);
}

} // namespace

// ---------------------------------------------------------------- round trips

struct CasoIdaVuelta {
    // construir receives a cursor on an empty document whose default font is fuenteDefecto().
    const char* nombre;
    std::function<void(QTextCursor&)> construir;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const CasoIdaVuelta& c, std::ostream* os) { *os << c.nombre; }

class IdaVuelta : public ::testing::TestWithParam<CasoIdaVuelta> {};

TEST_P(IdaVuelta, LoEscritoSeLeeIgual)
{
    QTextDocument original;
    original.setDefaultFont(fuenteDefecto());
    QTextCursor c(&original);
    GetParam().construir(c);

    // Written here, then read back through leer(), which sets the same default font as this
    // original, so unset properties describe alike on both sides.
    const QString rtf = EscribirRtf(original);
    for (const QChar ch : rtf) ASSERT_LT(ch.unicode(), 0x80) << "RTF con caracteres fuera de ASCII: " << rtf.toStdString();
    ASSERT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl"))) << rtf.toStdString();
    ASSERT_TRUE(EsRtf(rtf));

    const auto leido = leer(rtf);
    // The written RTF goes into the failure message to show what was produced.
    EXPECT_EQ(describir(*leido), describir(original)) << rtf.toStdString();
    EXPECT_EQ(leido->toPlainText(), original.toPlainText());
    // Written again, it gives the same RTF: nothing drifts from one save to the next.
    EXPECT_EQ(EscribirRtf(*leido), rtf);
}

INSTANTIATE_TEST_SUITE_P(
    Rtf, IdaVuelta,
    ::testing::Values(
        CasoIdaVuelta{"vacio", [](QTextCursor&) {}},
        CasoIdaVuelta{"parrafos",
                      [](QTextCursor& c) {
                          // "Primera línea", an empty paragraph, then "Tercera": three paragraphs,
                          // the middle one empty.
                          c.insertText(QStringLiteral("Primera línea"));
                          c.insertBlock();
                          c.insertBlock();
                          c.insertText(QStringLiteral("Tercera"));
                      }},
        // Empty paragraphs at the end are kept: only the mark of the last one is implied.
        CasoIdaVuelta{"parrafos vacios al final",
                      [](QTextCursor& c) {
                          // Three paragraphs, the last two empty; reading back must give three,
                          // not two or four.
                          c.insertText(QStringLiteral("a"));
                          c.insertBlock();
                          c.insertBlock();
                      }},
        CasoIdaVuelta{"estilos",
                      [](QTextCursor& c) {
                          c.insertText(QStringLiteral("normal "));
                          c.insertText(QStringLiteral("negrita"), fmt([](auto& f) { f.setFontWeight(QFont::Bold); }));
                          c.insertText(QStringLiteral(" cursiva"), fmt([](auto& f) { f.setFontItalic(true); }));
                          c.insertText(QStringLiteral(" subrayado"), fmt([](auto& f) { f.setFontUnderline(true); }));
                          c.insertText(QStringLiteral(" tachado"), fmt([](auto& f) { f.setFontStrikeOut(true); }));
                          // Three properties at once, to check that they come back together on the
                          // same run.
                          c.insertText(QStringLiteral(" todo"), fmt([](auto& f) {
                                           f.setFontWeight(QFont::Bold);
                                           f.setFontItalic(true);
                                           f.setFontUnderline(true);
                                       }));
                      }},
        CasoIdaVuelta{"fuentes y tamaños",
                      [](QTextCursor& c) {
                          c.insertText(QStringLiteral("Arial 10 "), fmt([](auto& f) {
                                           f.setFontFamilies({QStringLiteral("Arial")});
                                           f.setFontPointSize(10);
                                       }));
                          // A fractional size, which must survive; RTF counts sizes in half
                          // points, so 14.5 is 29 of them.
                          c.insertText(QStringLiteral("Times 14,5 "), fmt([](auto& f) {
                                           f.setFontFamilies({QStringLiteral("Times New Roman")});
                                           f.setFontPointSize(14.5);
                                       }));
                          c.insertText(QStringLiteral("Courier 8"), fmt([](auto& f) {
                                           f.setFontFamilies({QStringLiteral("Courier New")});
                                           f.setFontPointSize(8);
                                       }));
                          c.insertBlock();
                          // Arial again, in a new paragraph and at 36 points.
                          c.insertText(QStringLiteral("Arial otra vez"), fmt([](auto& f) {
                                           f.setFontFamilies({QStringLiteral("Arial")});
                                           f.setFontPointSize(36);
                                       }));
                      }},
        CasoIdaVuelta{"colores",
                      [](QTextCursor& c) {
                          c.insertText(QStringLiteral("rojo"), fmt([](auto& f) { f.setForeground(QColor(255, 0, 0)); }));
                          c.insertText(QStringLiteral(" marino sobre amarillo"), fmt([](auto& f) {
                                           f.setForeground(QColor(0, 0, 128));
                                           f.setBackground(QColor(255, 255, 0));
                                       }));
                          c.insertText(QStringLiteral(" solo fondo"),
                                       fmt([](auto& f) { f.setBackground(QColor(192, 192, 192)); }));
                          c.insertText(QStringLiteral(" rojo de nuevo"),
                                       fmt([](auto& f) { f.setForeground(QColor(255, 0, 0)); }));
                          // Black set explicitly, which describir tells apart from no foreground,
                          // so the round trip must keep it.
                          c.insertText(QStringLiteral(" negro"), fmt([](auto& f) { f.setForeground(QColor(0, 0, 0)); }));
                      }},
        CasoIdaVuelta{"alineacion",
                      [](QTextCursor& c) {
                          c.insertText(QStringLiteral("izquierda"));
                          c.insertBlock();
                          c.insertText(QStringLiteral("centro"));
                          alinear(c, Qt::AlignHCenter);
                          c.insertBlock();
                          c.insertText(QStringLiteral("derecha"));
                          alinear(c, Qt::AlignRight);
                          c.insertBlock();
                          c.insertText(QStringLiteral("justificado"));
                          alinear(c, Qt::AlignJustify);
                          c.insertBlock();
                          // An empty paragraph that still carries centring, checked through its
                          // "[c]" mark.
                          alinear(c, Qt::AlignHCenter); // an empty centred paragraph at the end
                      }},
        CasoIdaVuelta{"tabuladores y saltos de linea",
                      [](QTextCursor& c) {
                          c.insertText(QStringLiteral("Nombre:\tAna"));
                          // A line separator, U+2028, breaks the line inside the paragraph without
                          // starting a new one.
                          c.insertText(QString(QChar(QChar::LineSeparator)));
                          c.insertText(QStringLiteral("\tsegunda línea"));
                      }},
        CasoIdaVuelta{"acentos y unicode",
                      [](QTextCursor& c) {
                          // Characters that code page 1252 holds: accents, inverted marks, the
                          // euro sign, curly quotes, a dash and per mille.
                          c.insertText(QStringLiteral("áéíóú ÁÉÍÓÚ ñÑ üÜ ¿¡ ç € “comillas” — ‰"));
                          c.insertBlock();
                          // Characters outside code page 1252, a combining accent, and an emoji
                          // outside the Basic Multilingual Plane, held as a surrogate pair.
                          c.insertText(QStringLiteral("Ελληνικά ру́сский 中文 😀 ℃"));
                      }},
        CasoIdaVuelta{"caracteres de control de rtf",
                      [](QTextCursor& c) {
                          // Literal braces, a backslash and the text "\par" must be escaped, or
                          // they would open groups or read as controls.
                          c.insertText(QStringLiteral("llaves {} y {{anidadas}} barra \\ y \\par sin efecto;"));
                          // A no-break space, which must stay distinct from an ordinary one.
                          c.insertText(QStringLiteral("espacio\u00A0duro"));
                          c.insertText(QStringLiteral(" {negrita}"), fmt([](auto& f) { f.setFontWeight(QFont::Bold); }));
                      }},
        CasoIdaVuelta{"nombre de fuente con acento",
                      [](QTextCursor& c) {
                          c.insertText(QStringLiteral("x"), fmt([](auto& f) {
                                           // The font table is ASCII too, so the accented name
                                           // must be escaped there and still come back the same.
                                           f.setFontFamilies({QStringLiteral("Tipografía Ñ")});
                                       }));
                      }}),
    [](const ::testing::TestParamInfo<CasoIdaVuelta>& i) {
        std::string n = i.param.nombre;
        // Test names may hold only letters, digits and underscores; anything else becomes '_',
        // byte by byte, so "fuentes y tamaños" gives "fuentes_y_tama__os", ñ being two UTF-8
        // bytes. The cast to unsigned char keeps isalnum defined for bytes above 127.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// ---------------------------------------------------------------- reading

struct CasoLectura {
    const char* nombre;
    const char* rtf;      // UTF-8
    const char* esperado; // describir() of what is read
};

void PrintTo(const CasoLectura& c, std::ostream* os) { *os << c.nombre; }

class Lectura : public ::testing::TestWithParam<CasoLectura> {};

TEST_P(Lectura, SeLeeComoSeEspera)
{
    // The raw RTF is printed on failure.
    EXPECT_EQ(describir(*leer(QString::fromUtf8(GetParam().rtf))), GetParam().esperado) << GetParam().rtf;
}

// A note as the office's earlier Windows program saved it from its rich-text control: ANSI RTF,
// code page 1252, accents as \'hh, a generator group, \par at the end of every paragraph (the
// last one is the document's own mark and adds no empty paragraph).
constexpr const char* kNotaWindows =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3082{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}"
    "{\\f1\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs16 Reuni\\'f3n en la "
    "Pr\\'e1ctica el d\\'eda 3: \\b acuerdo\\b0  sobre la pensi\\'f3n.\\par\r\n"
    "\\cf1\\i Pendiente\\cf0\\i0  de recibir el poder (Ca\\'f1averal, \\'bfma\\'f1ana?).\\par\r\n"
    "\\pard\\qc\\ul\\f1\\fs20 Se\\'f1or Mart\\'ednez\\ulnone\\par\r\n"
    "\\pard\\cf2\\par\r\n"
    "}\r\n";

// Sizes are half points: \fs16 reads as 8, \fs20 as 10, \fs22 as 11; \plain resets a run to the
// default font at 12. Unknown indices fall back: \cf9 leaves no colour, \f7 the \deff font.
// \highlight0 clears the background; \cb and \chcbpat set it. Escaped bytes follow a font's
// \fcharset, else \ansicpg. Leading blanks and a byte-order mark are skipped; input not starting
// "{\rtf" is plain text, split at CRLF or a lone CR, with no size set.
INSTANTIATE_TEST_SUITE_P(
    Rtf, Lectura,
    ::testing::Values(
        CasoLectura{"nota de windows", kNotaWindows,
                    "{Tahoma 8}Reunión en la Práctica el día 3: {Tahoma 8 b}acuerdo{Tahoma 8} sobre la pensión.\n"
                    "{Tahoma 8 i fg=#ff0000}Pendiente{Tahoma 8} de recibir el poder (Cañaveral, ¿mañana?).\n"
                    "[c]{MS Sans Serif 10 u}Señor Martínez\n"},
        // Word: \uN with its fallback (\ucN characters, a \'hh counting as one), style sheet,
        // document info and list table passed over, \falt inside the font table.
        CasoLectura{"unicode con respaldo",
                    "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman"
                    "{\\*\\falt Times};}}{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01\\u-3913 ?;}}}}"
                    "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Nota}{\\author Ana}}\\pard\\plain\\f0\\fs24 "
                    "Euro: \\u8364\\'80, griego \\u945?, \\uc2\\u8212\\'97\\'97 fin, \\uc0\\u241 o, "
                    "cohete \\uc1\\u-10179?\\u-8576?\\par}",
                    "{Times New Roman 12}Euro: €, griego α, — fin, ño, cohete 🚀"},
        CasoLectura{"grupos anidados",
                    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a{\\b b{\\i c}d}e{\\plain f}\\par}",
                    "{Arial 10}a{Arial 10 b}b{Arial 10 b i}c{Arial 10 b}d{Arial 10}e{Arial 12}f"},
        CasoLectura{"colores de texto y fondo",
                    "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}"
                    "\\f0\\fs20\\cf1\\highlight2 x\\highlight0  y\\cf0\\cb2  z\\cf9  w\\chcbpat1  v}",
                    "{Arial 10 fg=#008000 bg=#ffff00}x{Arial 10 fg=#008000} y{Arial 10 bg=#ffff00} z w"
                    "{Arial 10 bg=#008000} v"},
        // A colour table whose first entry is a colour (not "automatic") makes \cf0 that colour.
        CasoLectura{"tabla de colores sin automatico",
                    "{\\rtf1{\\colortbl\\red0\\green0\\blue255;}\\cf0 azul}", "{Defecto 12 fg=#0000ff}azul"},
        // Pictures (hex and \bin data with braces in it), shapes and field instructions are not
        // text; a field's result is.
        CasoLectura{"destinos que se saltan",
                    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 antes{\\pict\\wmetafile8\\picw10 0a0b{}ff}"
                    "{\\*\\shppict{\\pict\\bin4 }{}}}} despu\\'e9s {\\field{\\*\\fldinst HYPERLINK \"x\"}"
                    "{\\fldrslt enlace}}{\\fldinst sin asterisco}{\\*\\desconocido {\\b nada}}{\\header cabecera}"
                    "{\\footnote nota} fin}",
                    "{Arial 10}antes después enlace fin"},
        CasoLectura{"simbolos y saltos",
                    "{\\rtf1 a\\tab b\\line c\\~d\\{e\\}f\\\\g\\emdash\\lquote h\\rquote\\-i\\bullet\\endash\\par}",
                    "{Defecto 12}a\tb\u2028c\u00A0d{e}f\\g—‘h’i•–"},
        CasoLectura{"alineaciones",
                    "{\\rtf1\\pard\\qr a\\par\\qj b\\par\\pard c\\par{\\pard\\qc d\\par}\\qc e}",
                    "[r]{Defecto 12}a\n[j]{Defecto 12}b\n{Defecto 12}c\n[c]{Defecto 12}d\n[c]{Defecto 12}e"},
        // Font tables of old writers: no group per font, the default font given by \deff, a name
        // with an escaped accent.
        CasoLectura{"tabla de fuentes antigua",
                    "{\\rtf1\\ansi\\deff1{\\fonttbl\\f0\\froman Times;\\f1\\fswiss Ar\\'edal;}\\fs22 hola \\f0 mundo\\f7  x}",
                    "{Aríal 11}hola {Times 11}mundo{Aríal 11} x"},
        // The escaped bytes follow the font's character set before the document's code page.
        CasoLectura{"paginas de codigos",
                    "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}{\\f1\\fcharset0 Arial;}"
                    "{\\f2 Sin;}}\\f0 \\'cf\\'f0\\'e8\\f1  \\'e1\\f2  \\'e1}",
                    "{Arial Cyr 12}При{Arial 12} á{Sin 12} б"},
        CasoLectura{"texto oculto", "{\\rtf1 visible{\\v oculto} fin}", "{Defecto 12}visible fin"},
        CasoLectura{"texto plano", "Nota sin formato\r\nsegunda línea {con llaves} y \\barra\rtercera",
                    "{Defecto 9}Nota sin formato\n{Defecto 9}segunda línea {con llaves} y \\barra\n{Defecto 9}tercera"},
        CasoLectura{"texto plano que menciona rtf", "Ver el fichero {\\rtf adjunto", "{Defecto 9}Ver el fichero {\\rtf adjunto"},
        CasoLectura{"vacio", "", ""},
        CasoLectura{"con espacios y marca delante", "\xEF\xBB\xBF  \r\n{\\rtf1 hola}", "{Defecto 12}hola"}),
    [](const ::testing::TestParamInfo<CasoLectura>& i) {
        // The same sanitising as above, so "texto plano que menciona rtf" becomes
        // "texto_plano_que_menciona_rtf".
        std::string n = i.param.nombre;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// ---------------------------------------------------------------- malformed input

TEST(RtfMalformado, ConservaElTexto)
{
    // 1000 letters after a backslash form one control word, which the expected "ab" shows is
    // dropped whole, with none of its letters leaking into the text.
    const QString largo(1000, u'x');
    const struct {
        QString rtf;
        QString texto;
    } casos[] = {
        {QStringLiteral("{\\rtf1{\\b negrita"), QStringLiteral("negrita")},
        {QStringLiteral("{\\rtf1 a}}} b}"), QStringLiteral("a b")},
        {QStringLiteral("{\\rtf1 caf\\'e"), QStringLiteral("caf")},
        {QStringLiteral("{\\rtf1 caf\\'"), QStringLiteral("caf")},
        {QStringLiteral("{\\rtf1 caf\\"), QStringLiteral("caf")},
        {QStringLiteral("{\\rtf1 x\\'zz y}"), QStringLiteral("xzz y")},
        {QStringLiteral("{\\rtf1 a\\u b}"), QStringLiteral("ab")},
        {QStringLiteral("{\\rtf1 a\\u"), QStringLiteral("a")},
        {QStringLiteral("{\\rtf1 \\u999999999?x\\u-99999?y}"), QStringLiteral("\uFFFDx\uFFFDy")},
        {QStringLiteral("{\\rtf1 a\\bin999999999 bc}"), QStringLiteral("a")},
        {QStringLiteral("{\\rtf1 a\\bin-5 bc}"), QStringLiteral("abc")},
        {QStringLiteral("{\\rtf1\\fs99999999999999999999 a\\f-99999999999 b\\cf123456789 c}"), QStringLiteral("abc")},
        {QStringLiteral("{\\rtf1 a\\") + largo + QStringLiteral(" b}"), QStringLiteral("ab")},
        {QStringLiteral("{\\rtf1 a{\\pict 0101"), QStringLiteral("a")},
        {QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial"), QString()},
        {QStringLiteral("{\\rtf1{\\colortbl\\red300\\green-4\\blue;\\red1"), QString()},
        {QStringLiteral("{\\rtf1 a\\uc99999\\u241 bcd}"), QStringLiteral("añ")},
        {QStringLiteral("{\\rtf1 \\u241\\'"), QStringLiteral("ñ")},
        {QStringLiteral("{\\rtf1 nulo") + QChar(0) + QStringLiteral("aqu\\'ed}"), QStringLiteral("nuloaquí")},
    };
    for (const auto& c : casos) {
        const auto d = leer(c.rtf);
        // Only the plain text is checked; the first 80 characters of the input label a failure.
        EXPECT_EQ(d->toPlainText(), c.texto) << c.rtf.left(80).toStdString();
    }
}

TEST(RtfMalformado, AnidamientoProfundo)
{
    // 200000 levels of groups around "\b x"; only the text is checked, so at this depth nothing
    // may be lost from "ax b".
    const int n = 200000;
    const QString rtf = QStringLiteral("{\\rtf1 a") + QString(n, u'{') + QStringLiteral("\\b x")
                        + QString(n, u'}') + QStringLiteral(" b}");
    EXPECT_EQ(leer(rtf)->toPlainText(), QStringLiteral("ax b"));
    // Unclosed to the end.
    EXPECT_EQ(leer(QStringLiteral("{\\rtf1 ") + QString(n, u'{') + u'z')->toPlainText(), QStringLiteral("z"));
}

// Cut anywhere, the note reads as the beginning of its text.
TEST(RtfMalformado, CortadoEnCualquierPunto)
{
    const QString rtf = QString::fromUtf8(kNotaWindows);
    // The full text of the note, which every truncated prefix below must begin.
    const QString completo = leer(rtf)->toPlainText();
    ASSERT_TRUE(completo.startsWith(QStringLiteral("Reunión")));
    // From the point where "{\\rtf" is whole: shorter, it is plain text.
    for (qsizetype i = 5; i <= rtf.size(); ++i) {
        // From i = 5, where the input is exactly "{\rtf", to the whole note: each cut must read as
        // a beginning of the full text, never inventing, reordering or dropping earlier
        // characters; a dangling escape adds nothing.
        const QString parcial = leer(rtf.left(i))->toPlainText();
        ASSERT_TRUE(completo.startsWith(parcial)) << "cortado en " << i << ": " << parcial.toStdString();
    }
}

// Whatever a jumble of RTF pieces reads as, writing it and reading it again gives the same
// formatted text.
TEST(RtfMalformado, BasuraAleatoria)
{
    const QStringList piezas = {
        "{", "}", "\\b ", "\\b0 ", "\\i ", "\\ul ", "\\ulnone ", "\\strike ", "\\par ", "\\line ", "\\tab ",
        "\\qc ", "\\qr ", "\\qj ", "\\pard ", "\\plain ", "\\f0 ", "\\f1 ", "\\f9 ", "\\fs30 ", "\\fs7 ",
        "\\cf1 ", "\\cf2 ", "\\cf0 ", "\\highlight2 ", "\\cb1 ", "\\'e1", "\\'", "\\u8364?", "\\u-1", "\\uc2 ",
        "\\*", "\\pict ", "\\bin3 ", "\\fonttbl", "\\colortbl", ";", "\\red9", "hola", " ", "a", "\\{", "\\\\",
        "\\~", "\r\n", "\\", "\\v ", "\\v0 "};
    // A fixed seed makes every run produce the same 1500 inputs; a failure prints the input that
    // caused it.
    std::mt19937 azar(20240611);
    // Fonts 0 and 1 and colours 1 and 2 exist, so \f0, \f1, \cf1, \cf2 and \highlight2 name real
    // entries while \f9 names none.
    const QString cabecera = QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}");
    for (int vuelta = 0; vuelta < 1500; ++vuelta) {
        QString rtf = cabecera;
        // 0 to 59 pieces per round; zero leaves only the header.
        const int n = static_cast<int>(azar() % 60);
        for (int i = 0; i < n; ++i) rtf += piezas[static_cast<int>(azar() % piezas.size())];
        const auto d = leer(rtf);
        const QString escrito = EscribirRtf(*d);
        // The check is stability, not what the input meant: once read, writing and reading again
        // must give the same description.
        ASSERT_EQ(describir(*leer(escrito)), describir(*d)) << rtf.toStdString();
    }
}

// ---------------------------------------------------------------- writing

TEST(RtfEscritura, CabeceraTablasYEscapes)
{
    QTextDocument doc;
    doc.setDefaultFont(fuenteDefecto());
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Práctica "), fmt([](auto& f) {
                     f.setFontFamilies({QStringLiteral("Arial")});
                     f.setForeground(QColor(255, 0, 0));
                 }));
    c.insertText(QStringLiteral("€ α 😀 {x} \\"));
    const QString rtf = EscribirRtf(doc);

    // Entry 0 is the document's default font, here "Defecto", and the first font used in the text
    // follows as \f1.
    EXPECT_TRUE(rtf.startsWith(QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Defecto;}{\\f1\\fnil\\fcharset0 Arial;}}")))
        << rtf.toStdString();
    // The table opens with an empty entry, so red is index 1 and is written as \cf1.
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\colortbl ;\\red255\\green0\\blue0;}")));
    // Each run starts from \plain and restates font, size and colour; the size is in half points,
    // 9 points being \fs18, and á goes as the code page 1252 byte \'e1.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\plain\\f1\\fs18\\cf1 Pr\\'e1ctica ")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\'80 \\u945? \\u-10179?\\u-8704? \\{x\\} \\\\")));
    // The last paragraph also ends in \par, followed by a newline and the closing brace.
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("\\par\n}")));
    // Braces balance once escaped ones are left out.
    int nivel = 0;
    // A backslash and the character after it are skipped together, so "\{", "\}" and "\\" never
    // count; skipping the first letter of a control word changes nothing.
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == u'\\') {
            ++i;
            continue;
        }
        if (rtf[i] == u'{') ++nivel;
        if (rtf[i] == u'}') {
            // A closing brace with none open fails at once.
            ASSERT_GT(nivel, 0);
            --nivel;
        }
    }
    EXPECT_EQ(nivel, 0);
}

TEST(RtfEscritura, TextoDeRtf)
{
    // Paragraphs are joined with LF; the note has four, the last empty, hence the final "\n".
    EXPECT_EQ(TextoDeRtf(QString::fromUtf8(kNotaWindows)),
              QStringLiteral("Reunión en la Práctica el día 3: acuerdo sobre la pensión.\n"
                             "Pendiente de recibir el poder (Cañaveral, ¿mañana?).\nSeñor Martínez\n"));
    // \line, read as U+2028 into a document, comes out here as an ordinary LF.
    EXPECT_EQ(TextoDeRtf(QStringLiteral("{\\rtf1 uno\\line dos}")), QStringLiteral("uno\ndos"));
    // Input that is not RTF comes back unchanged.
    EXPECT_EQ(TextoDeRtf(QStringLiteral("sin formato")), QStringLiteral("sin formato"));
}
