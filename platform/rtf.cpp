// RTF reader and writer for notes: see rtf.h.
#include "rtf.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace plataforma {

namespace {

// ---------------------------------------------------------------- code pages

// Code page 1252 from 0x80 to 0x9F (the rest of it is Latin-1); the five unassigned bytes keep
// their own value, as Windows does.
constexpr char16_t kCp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one byte of code page 1252: bytes 0x80 to 0x9F go through the table, and every other
// byte becomes the character with the same value. For example, 0x41 gives U+0041 and 0x85 gives
// the table's sixth entry.
QChar deCp1252(unsigned char b)
{
    // The range check keeps the index b - 0x80 between 0 and 31, inside the table.
    if (b >= 0x80 && b < 0xA0) return QChar(kCp1252Alto[b - 0x80]);
    return QChar(b);
}

// The byte of a character in code page 1252, or -1 when it has none.
int aCp1252(char16_t c)
{
    // Characters below 0x80, and those from 0xA0 to 0xFF, are their own byte. Anything else is
    // looked up in the table one entry at a time. A character the table keeps as its own value,
    // such as 0x0081, comes back as that same byte. Other characters from 0x80 to 0x9F are not in
    // the table and give -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kCp1252Alto[i] == c) return 0x80 + i;
    return -1;
}

// Maps a Windows code page number to a name QStringDecoder accepts. It gives nullptr for any
// number it does not list, 1252 among them, because decodificar handles that code page itself.
const char* nombreCodigo(int cp)
{
    switch (cp) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    default: return nullptr;
    }
}

// Decodes the bytes with the named code page when one exists. It falls back to the byte-by-byte
// 1252 table when cp is 1252, unnamed, unknown to Qt, or when the decoder reports an error.
QString decodificar(const QByteArray& bytes, int cp)
{
    if (cp != 1252) {
        if (const char* nombre = nombreCodigo(cp)) {
            QStringDecoder d(nombre);
            if (d.isValid()) {
                QString s = d.decode(bytes);
                // A single decoding error throws away the whole decoded string. The fallback below
                // never fails, so the caller always gets text back.
                if (!d.hasError()) return s;
            }
        }
    }
    // The fallback makes exactly one character per byte, so reserving bytes.size() is exact.
    QString s;
    s.reserve(bytes.size());
    for (char b : bytes) s.append(deCp1252(static_cast<unsigned char>(b)));
    return s;
}

// The code page of a font's character set (\fcharsetN); 0 when the document's own applies.
int codigoDeCharset(int charset)
{
    // An unlisted charset gives 0, and codigoActual then uses the document's code page. This
    // includes the -1 of a font table entry that had no \fcharset.
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0; // default, symbol and unknown sets
    }
}

// ---------------------------------------------------------------- reader

enum class Palabra {
    // The value given to control words missing from the table; aplicar ignores them.
    Ninguna,
    // document
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // destinations
    TablaFuentes, TablaColores, Saltar,
    // font and colour tables
    FCharset, Rojo, Verde, Azul,
    // characters
    Plain, F, Fs, B, I, Ul, UlNone, Strike, V, Cf, Fondo,
    // paragraphs
    Pard, Ql, Qc, Qr, Qj,
    // text
    Par, Line, Tab, Texto,
};

// What a control word means to the reader. caracter holds the character it inserts, and only
// Palabra::Texto words use it.
struct DefPalabra {
    Palabra palabra;
    char16_t caracter = 0; // for Palabra::Texto
};

// The table is built on the first call, as a function-local static, and every later call shares
// it.
const QHash<QByteArray, DefPalabra>& palabras()
{
    static const QHash<QByteArray, DefPalabra> tabla = [] {
        QHash<QByteArray, DefPalabra> t;
        t.insert("ansi", {Palabra::Ansi});
        t.insert("mac", {Palabra::Mac});
        t.insert("pc", {Palabra::Pc});
        t.insert("pca", {Palabra::Pca});
        t.insert("ansicpg", {Palabra::AnsiCpg});
        t.insert("deff", {Palabra::Deff});
        t.insert("uc", {Palabra::Uc});
        t.insert("u", {Palabra::U});
        t.insert("bin", {Palabra::Bin});
        t.insert("fonttbl", {Palabra::TablaFuentes});
        t.insert("colortbl", {Palabra::TablaColores});
        // Destinations whose content is not text of the note.
        for (const char* d :
             {"stylesheet", "info", "pict", "object", "objdata", "objclass", "header", "headerl", "headerr",
              "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
              "atnauthor", "atndate", "atnref", "fldinst", "xe", "tc", "bkmkstart", "bkmkend", "datafield",
              "themedata", "colorschememapping", "latentstyles", "listtable", "listoverridetable", "revtbl",
              "rsidtbl", "generator", "filetbl", "pgdsctbl", "shpinst", "shppict", "nonshppict", "xmlnstbl",
              "template", "docvar", "userprops", "falt", "panose", "fontemb", "fontfile", "ftnsep", "ftnsepc",
              "ftncn", "aftnsep", "aftnsepc", "aftncn", "private", "pntxta", "pntxtb", "background",
              "datastore", "protusertbl", "mmathPr", "wgrffmtfilter", "blipuid", "fchars", "lchars"})
            t.insert(d, {Palabra::Saltar});
        t.insert("fcharset", {Palabra::FCharset});
        t.insert("red", {Palabra::Rojo});
        t.insert("green", {Palabra::Verde});
        t.insert("blue", {Palabra::Azul});
        t.insert("plain", {Palabra::Plain});
        t.insert("f", {Palabra::F});
        t.insert("fs", {Palabra::Fs});
        t.insert("b", {Palabra::B});
        t.insert("i", {Palabra::I});
        for (const char* u : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                              "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                              "ulwave"})
            t.insert(u, {Palabra::Ul});
        t.insert("ulnone", {Palabra::UlNone});
        t.insert("strike", {Palabra::Strike});
        // Both strike spellings switch on the same strike-out flag.
        t.insert("striked", {Palabra::Strike});
        t.insert("v", {Palabra::V});
        t.insert("cf", {Palabra::Cf});
        t.insert("cb", {Palabra::Fondo});
        t.insert("highlight", {Palabra::Fondo});
        t.insert("chcbpat", {Palabra::Fondo});
        t.insert("pard", {Palabra::Pard});
        t.insert("ql", {Palabra::Ql});
        t.insert("qc", {Palabra::Qc});
        t.insert("qr", {Palabra::Qr});
        t.insert("qj", {Palabra::Qj});
        // \qd is read as justified alignment.
        t.insert("qd", {Palabra::Qj});
        // Breaks of pages, sections and table rows end a paragraph; table cells are tabs.
        for (const char* p : {"par", "page", "sect", "row", "nestrow"}) t.insert(p, {Palabra::Par});
        t.insert("line", {Palabra::Line});
        for (const char* p : {"tab", "cell", "nestcell"}) t.insert(p, {Palabra::Tab});
        t.insert("emdash", {Palabra::Texto, 0x2014});
        t.insert("endash", {Palabra::Texto, 0x2013});
        t.insert("emspace", {Palabra::Texto, 0x2003});
        t.insert("enspace", {Palabra::Texto, 0x2002});
        t.insert("qmspace", {Palabra::Texto, 0x2005});
        t.insert("bullet", {Palabra::Texto, 0x2022});
        t.insert("lquote", {Palabra::Texto, 0x2018});
        t.insert("rquote", {Palabra::Texto, 0x2019});
        t.insert("ldblquote", {Palabra::Texto, 0x201C});
        t.insert("rdblquote", {Palabra::Texto, 0x201D});
        t.insert("zwj", {Palabra::Texto, 0x200D});
        t.insert("zwnj", {Palabra::Texto, 0x200C});
        return t;
    }();
    return tabla;
}

// Reads RTF into a QTextDocument through a cursor. Characters go into runs of one format, runs go
// into paragraphs, and group state is saved and restored on a stack. Font and colour tables are
// collected as they are met and used when text is formatted.
class LectorRtf {
public:
    // Reads from `inicio`, where "{\rtf" begins.
    LectorRtf(const QString& texto, qsizetype inicio, QTextDocument* documento)
        : m_t(texto), m_n(texto.size()), m_pos(inicio), m_cursor(documento)
    {
    }

    void leer()
    {
        while (m_pos < m_n) {
            const QChar c = m_t.at(m_pos);
            if (c == u'{') {
                ++m_pos;
                // Braces first flush pending escaped bytes and cancel any fallback count. This way
                // the bytes are decoded with the code page of the group that held them, before
                // that group's state changes.
                antesDeGrupo();
                abrirGrupo();
            } else if (c == u'}') {
                ++m_pos;
                antesDeGrupo();
                cerrarGrupo();
            } else if (c == u'\\') {
                leerControl();
            } else {
                ++m_pos;
                // Raw line breaks in RTF source are not text, and they do not count as fallback
                // characters either.
                if (c == u'\r' || c == u'\n') continue;
                if (m_saltar > 0) {
                    --m_saltar;
                    continue;
                }
                // A literal character ends the current run of escaped bytes, so that decoded bytes
                // and literal text stay in order.
                vaciarBytes();
                caracter(c);
            }
        }
        // The end of input flushes whatever bytes and run are still pending, then fixes the
        // alignment of the last paragraph.
        vaciarBytes();
        terminar();
    }

private:
    // Where text goes in the current group: into the note, nowhere, into the font name being read,
    // or into the colour table.
    enum class Destino : uint8_t { Texto, Saltar, Fuentes, Colores };

    // The character format that is in force. It is compared with == to decide when a run of text
    // must be split.
    struct Caracter {
        int fuente = -1; // -1: the default font (\deff)
        // Half points, as \fs gives them: 24 is 12 points.
        int mediosPuntos = 24;
        bool negrita = false, cursiva = false, subrayado = false, tachado = false, oculto = false;
        int colorTexto = -1; // -1: automatic
        int colorFondo = -1; // -1: none
        // Defaulted equality compares every field, so a change in any field starts a new run.
        bool operator==(const Caracter&) const = default;
    };

    // The state that each group saves on entry and gets back on exit.
    struct Estado {
        Caracter car;
        Qt::Alignment alineacion = Qt::AlignLeft;
        Destino destino = Destino::Texto;
        int uc = 1;
    };

    // One font table entry. A charset of -1 means no \fcharset was seen.
    struct Fuente {
        QString nombre;
        int charset = -1;
    };

    // A colour table entry. An entry with no red, green or blue values stays automatic and gives
    // no colour.
    struct Color {
        bool automatico = true;
        QColor color;
    };

    // Deeper groups than this share their parent's state, so that a pathological nesting costs
    // no memory.
    static constexpr size_t kMaxProfundidad = 1000;

    // ---- tokens

    void antesDeGrupo()
    {
        // A brace ends the fallback characters of a \uN.
        m_saltar = 0;
        // Pending bytes are flushed whenever a brace is met.
        vaciarBytes();
    }

    // Reads a control word with its optional parameter, or a control symbol, or a \'hh escape,
    // starting at the backslash.
    void leerControl()
    {
        // A backslash at the very end of the text is ignored.
        ++m_pos; // the backslash
        if (m_pos >= m_n) return;
        const QChar c = m_t.at(m_pos);
        if (esLetra(c)) {
            const qsizetype inicio = m_pos;
            while (m_pos < m_n && esLetra(m_t.at(m_pos))) ++m_pos;
            // Only the first 32 letters are kept for the lookup, although the whole word is
            // consumed.
            const QByteArray palabra = m_t.mid(inicio, std::min<qsizetype>(m_pos - inicio, 32)).toLatin1();
            bool hayParametro = false;
            bool negativo = false;
            qint64 valor = 0;
            // A minus sign counts only when a digit follows it, so in "\b-x" the '-' stays as
            // text.
            if (m_pos + 1 < m_n && m_t.at(m_pos) == u'-' && esDigito(m_t.at(m_pos + 1))) {
                negativo = true;
                ++m_pos;
            }
            while (m_pos < m_n && esDigito(m_t.at(m_pos))) {
                // Digits past the cap are still consumed, but the value stops growing once it
                // reaches 10^11, so qint64 cannot overflow. For example, "\fs99999999999999" stops
                // growing there, is clamped to 2000000000, and Fs then caps it at 3276.
                if (valor < 100000000000LL) valor = valor * 10 + (m_t.at(m_pos).unicode() - u'0');
                hayParametro = true;
                ++m_pos;
            }
            // A single space after a control word only ends the word and is not text.
            if (m_pos < m_n && m_t.at(m_pos) == u' ') ++m_pos;
            valor = std::clamp<qint64>(negativo ? -valor : valor, -2000000000LL, 2000000000LL);
            const int parametro = static_cast<int>(valor);
            const auto it = palabras().constFind(palabra);
            // A word missing from the table becomes Palabra::Ninguna.
            const DefPalabra def = it == palabras().cend() ? DefPalabra{Palabra::Ninguna} : *it;
            // \bin is handled before the fallback check: it uses up one fallback character and
            // still skips its data. If its bytes were read as RTF, braces inside them would
            // unbalance the groups.
            if (def.palabra == Palabra::Bin) {
                // Binary data: its bytes are passed over whatever they hold (a skipped fallback too).
                if (m_saltar > 0) --m_saltar;
                // The jump is capped at the end of the text, so a \bin length that is too large
                // stops the reader instead of overrunning.
                if (hayParametro && parametro > 0) m_pos = std::min(m_n, m_pos + parametro);
                return;
            }
            // A whole control word counts as one fallback character.
            if (m_saltar > 0) {
                --m_saltar;
                return;
            }
            // Only known words flush pending bytes. An ignored word between the two bytes of a
            // double-byte character therefore does not split them.
            if (def.palabra != Palabra::Ninguna) vaciarBytes();
            aplicar(def, hayParametro, parametro);
            return;
        }
        // A control symbol is the backslash plus one character that is not a letter.
        ++m_pos;
        // \' takes at most two hex digits, and stops early at a character that is not hex.
        if (c == u'\'') {
            int bytes = 0;
            int b = 0;
            while (bytes < 2 && m_pos < m_n) {
                const int h = hex(m_t.at(m_pos));
                if (h < 0) break;
                b = b * 16 + h;
                ++bytes;
                ++m_pos;
            }
            if (m_saltar > 0) {
                --m_saltar;
                return;
            }
            // An escape with fewer than two hex digits adds nothing, though it still used up a
            // fallback character above.
            if (bytes == 2) anadirByte(static_cast<char>(b));
            return;
        }
        if (m_saltar > 0) {
            --m_saltar;
            return;
        }
        // Pending bytes are flushed first, so the symbol's text comes after them.
        vaciarBytes();
        simbolo(c);
    }

    // Turns a control symbol into text, a destination change or a paragraph mark.
    void simbolo(QChar c)
    {
        switch (c.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
            // Escaped braces and backslashes go through caracter as literal text.
            caracter(c);
            break;
        case u'~':
            texto(QString(QChar(0x00A0)));
            break;
        case u'_':
            texto(QString(QChar(0x2011)));
            break;
        // \* marks the group as a destination to skip, whether or not the next word is known. The
        // group's saved state brings the old destination back at its closing brace.
        case u'*':
            m_e.destino = Destino::Saltar;
            break;
        // A backslash followed by a line break ends a paragraph, as \par does.
        case u'\r':
        case u'\n':
            parrafo();
            break;
        default: // \- optional hyphen, \| \: index marks and symbols we do not know
            break;
        }
    }

    // Applies a known control word to the current destination, the character format, the paragraph
    // or the text.
    void aplicar(const DefPalabra& def, bool hayParametro, int p)
    {
        // Toggles are on with no parameter or any nonzero one, so \b switches bold on and \b0
        // switches it off.
        const bool activa = !hayParametro || p != 0;
        Caracter& car = m_e.car;
        if (m_e.destino == Destino::Saltar) return;
        // Destinations change where what follows goes, in any group but a skipped one.
        switch (def.palabra) {
        case Palabra::TablaFuentes:
            m_e.destino = Destino::Fuentes;
            return;
        // A new colour table starts with no components set.
        case Palabra::TablaColores:
            m_e.destino = Destino::Colores;
            m_colorDefinido = false;
            m_rojo = m_verde = m_azul = 0;
            return;
        case Palabra::Saltar:
            m_e.destino = Destino::Saltar;
            return;
        case Palabra::Uc:
            if (hayParametro) m_e.uc = std::clamp(p, 0, 16);
            return;
        case Palabra::U:
            if (hayParametro) {
                // A signed 16-bit value; anything outside that range is not a character.
                const bool fuera = p < -32768 || p > 65535;
                const int u = fuera ? 0xFFFD : (p < 0 ? p + 65536 : p);
                if (u > 0) texto(QString(QChar(static_cast<char16_t>(u))));
                m_saltar = m_e.uc;
            }
            return;
        default:
            break;
        }
        if (m_e.destino == Destino::Fuentes) {
            // In the font table, \fN first saves the name read for the previous entry. Then it
            // starts entry N, creating it with charset -1 even if no name follows.
            if (def.palabra == Palabra::F && hayParametro) {
                guardarFuente();
                m_fuenteTabla = p;
                m_fuentes[p];
            } else if (def.palabra == Palabra::FCharset && hayParametro && m_fuenteTabla >= 0) {
                // \fcharset is kept only once an \fN has opened an entry.
                m_fuentes[m_fuenteTabla].charset = p;
            }
            return;
        }
        if (m_e.destino == Destino::Colores) {
            // Components are clamped between 0 and 255, so any parameter makes a valid QColor.
            const int v = std::clamp(p, 0, 255);
            if (def.palabra == Palabra::Rojo) m_rojo = v;
            else if (def.palabra == Palabra::Verde) m_verde = v;
            else if (def.palabra == Palabra::Azul) m_azul = v;
            else return;
            // A colour counts as defined as soon as one component is given. A bare ';' adds an
            // automatic entry.
            m_colorDefinido = true;
            return;
        }
        switch (def.palabra) {
        case Palabra::Ansi: m_cp = 1252; break;
        case Palabra::Mac: m_cp = 10000; break;
        case Palabra::Pc: m_cp = 437; break;
        case Palabra::Pca: m_cp = 850; break;
        case Palabra::AnsiCpg:
            // \ansicpg accepts only positive code pages; 0 or a missing parameter keeps the
            // previous one.
            if (hayParametro && p > 0) m_cp = p;
            break;
        case Palabra::Deff:
            if (hayParametro) m_deff = p;
            break;
        // \plain puts every character property back to its default, and the font falls back to
        // \deff.
        case Palabra::Plain: car = Caracter(); break;
        case Palabra::F:
            if (hayParametro) car.fuente = p;
            break;
        case Palabra::Fs:
            // The size is capped at 3276 half points, and zero or negative sizes are ignored.
            if (hayParametro && p > 0) car.mediosPuntos = std::min(p, 3276);
            break;
        case Palabra::B: car.negrita = activa; break;
        case Palabra::I: car.cursiva = activa; break;
        case Palabra::Ul: car.subrayado = activa; break;
        case Palabra::UlNone: car.subrayado = false; break;
        case Palabra::Strike: car.tachado = activa; break;
        case Palabra::V: car.oculto = activa; break;
        // A colour word with no parameter means index 0.
        case Palabra::Cf: car.colorTexto = hayParametro ? p : 0; break;
        // Index 0 is never used for a background, because formato ignores it.
        case Palabra::Fondo: car.colorFondo = hayParametro ? p : 0; break;
        // \pard resets only the alignment, the one paragraph property this reader keeps.
        case Palabra::Pard: m_e.alineacion = Qt::AlignLeft; break;
        case Palabra::Ql: m_e.alineacion = Qt::AlignLeft; break;
        case Palabra::Qc: m_e.alineacion = Qt::AlignHCenter; break;
        case Palabra::Qr: m_e.alineacion = Qt::AlignRight; break;
        case Palabra::Qj: m_e.alineacion = Qt::AlignJustify; break;
        case Palabra::Par: parrafo(); break;
        case Palabra::Line: texto(QString(QChar(QChar::LineSeparator))); break;
        case Palabra::Tab: texto(QStringLiteral("\t")); break;
        case Palabra::Texto: texto(QString(QChar(def.caracter))); break;
        default: break; // words we do not know or need
        }
    }

    // ---- groups

    void abrirGrupo()
    {
        // Past the depth limit, groups are only counted. They share the current state, and closing
        // them restores nothing.
        if (m_pila.size() >= kMaxProfundidad) {
            ++m_profundidadExtra;
            return;
        }
        m_pila.push_back(m_e);
    }

    void cerrarGrupo()
    {
        // The extra depth is unwound before the real stack.
        if (m_profundidadExtra > 0) {
            --m_profundidadExtra;
            return;
        }
        // A closing brace that has no matching open group is ignored.
        if (m_pila.empty()) return; // a closing brace too many
        // A font entry whose name was not ended by ';' is saved when its group closes.
        if (m_e.destino == Destino::Fuentes) guardarFuente();
        // A colour being built is saved only when the whole colour table is left, not when an
        // inner group closes. A defined colour with no ';' still gets its entry.
        if (m_e.destino == Destino::Colores && m_pila.back().destino != Destino::Colores && m_colorDefinido)
            guardarColor();
        // The parent's state comes back, including its destination.
        m_e = m_pila.back();
        m_pila.pop_back();
    }

    // ---- text

    static bool esLetra(QChar c)
    {
        // Only ASCII letters make up a control word.
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    }
    static bool esDigito(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
    // Gives the value of one hex digit in either case, or -1 for anything else.
    static int hex(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    }

    // Handles a literal character: tabs and table separators are treated specially, and other
    // control characters are dropped.
    void caracter(QChar c)
    {
        // A literal tab is text, unlike other characters below 0x20.
        if (c == u'\t') {
            texto(QStringLiteral("\t"));
            return;
        }
        if (c.unicode() < 0x20) return;
        // In the font and colour tables, ';' ends an entry instead of being text.
        if (c == u';') {
            if (m_e.destino == Destino::Fuentes) {
                guardarFuente();
                return;
            }
            if (m_e.destino == Destino::Colores) {
                guardarColor();
                return;
            }
        }
        texto(QString(c));
    }

    // The code page of the bytes of \'hh escapes where they are.
    int codigoActual() const
    {
        // Inside the font table, escaped bytes use the charset of the entry being read. Elsewhere
        // they use the current font's charset, or \deff's when that font is missing. For example,
        // with font 1 set to \fcharset204, bytes under \f1 decode as 1251.
        int charset = -1;
        if (m_e.destino == Destino::Fuentes) {
            const auto it = m_fuentes.find(m_fuenteTabla);
            if (it != m_fuentes.end()) charset = it->second.charset;
        } else {
            auto it = m_fuentes.find(m_e.car.fuente >= 0 ? m_e.car.fuente : m_deff);
            if (it == m_fuentes.end()) it = m_fuentes.find(m_deff);
            if (it != m_fuentes.end()) charset = it->second.charset;
        }
        const int cp = codigoDeCharset(charset);
        // A charset with no code page of its own falls back to \ansi, \mac, \pc, \pca or \ansicpg.
        return cp ? cp : m_cp;
    }

    // Escaped bytes are decoded together, so that double-byte code pages read right.
    void anadirByte(char b)
    {
        // If the code page changes in the middle of a run, the bytes gathered so far are decoded
        // first, with their own code page.
        const int cp = codigoActual();
        if (!m_bytes.isEmpty() && cp != m_cpBytes) vaciarBytes();
        m_cpBytes = cp;
        m_bytes.append(b);
    }

    // Decodes the gathered bytes as one piece and sends the text to the current destination.
    void vaciarBytes()
    {
        if (m_bytes.isEmpty()) return;
        // The buffer is emptied before the text goes out, so the same bytes are never decoded
        // twice.
        const QByteArray b = m_bytes;
        m_bytes.clear();
        texto(decodificar(b, m_cpBytes));
    }

    // Sends decoded text to the current destination. Font names collect it, the colour table and
    // skipped groups drop it, and note text joins the current run.
    void texto(const QString& s)
    {
        switch (m_e.destino) {
        case Destino::Fuentes:
            m_nombreFuente += s;
            return;
        case Destino::Colores:
        case Destino::Saltar:
            return;
        case Destino::Texto:
            break;
        }
        // Hidden text (\v) is left out of the note.
        if (m_e.car.oculto) return;
        // A change of format ends the run, so each run is inserted with one format.
        if (!m_tramo.isEmpty() && !(m_carTramo == m_e.car)) vaciarTramo();
        // The block left pending by the last paragraph mark is created only now, when text
        // arrives, and it takes the current character format.
        if (m_parrafoPendiente) {
            m_cursor.insertBlock(QTextBlockFormat(), formato(m_e.car));
            m_parrafoPendiente = false;
        }
        m_carTramo = m_e.car;
        m_tramo += s;
        // Remembers the alignment in force at the last text, for a final paragraph that has no
        // mark.
        m_alineacionTexto = m_e.alineacion;
        m_bloqueConTexto = true;
    }

    // Inserts the gathered run with the format it was gathered under.
    void vaciarTramo()
    {
        if (m_tramo.isEmpty()) return;
        m_cursor.insertText(m_tramo, formato(m_carTramo));
        m_tramo.clear();
    }

    // A paragraph ends with the alignment in force at its mark; the next one starts when text
    // comes, so that the mark after the last paragraph adds no empty one.
    void parrafo()
    {
        // Paragraph marks inside the tables or in skipped groups are ignored.
        if (m_e.destino != Destino::Texto) return;
        vaciarTramo();
        // With two marks in a row, the block still pending from the first one is created empty
        // here. For example, "a\par\par b" gives three paragraphs: "a", an empty one, and "b".
        if (m_parrafoPendiente) m_cursor.insertBlock(QTextBlockFormat(), formato(m_e.car));
        QTextBlockFormat bf = m_cursor.blockFormat();
        bf.setAlignment(m_e.alineacion);
        m_cursor.setBlockFormat(bf);
        // An empty paragraph takes the character format in force at its mark, so its height
        // follows that format's size.
        if (m_cursor.block().length() <= 1) m_cursor.setBlockCharFormat(formato(m_e.car));
        m_parrafoPendiente = true;
        m_bloqueConTexto = false;
    }

    // Gives the last paragraph, if it had no mark, the alignment of its text, or the current
    // alignment when it holds no text.
    void terminar()
    {
        vaciarTramo();
        if (!m_parrafoPendiente) {
            QTextBlockFormat bf = m_cursor.blockFormat();
            bf.setAlignment(m_bloqueConTexto ? m_alineacionTexto : m_e.alineacion);
            m_cursor.setBlockFormat(bf);
        }
    }

    // Builds the Qt format of a run from the reader's font and colour tables.
    QTextCharFormat formato(const Caracter& car) const
    {
        QTextCharFormat f;
        // A font missing from the table is the default one.
        auto fuente = m_fuentes.find(car.fuente >= 0 ? car.fuente : m_deff);
        if (fuente == m_fuentes.end()) fuente = m_fuentes.find(m_deff);
        if (fuente != m_fuentes.end() && !fuente->second.nombre.isEmpty())
            f.setFontFamilies(QStringList{fuente->second.nombre});
        // Half points become points: 24 gives 12.
        f.setFontPointSize(car.mediosPuntos / 2.0);
        if (car.negrita) f.setFontWeight(QFont::Bold);
        if (car.cursiva) f.setFontItalic(true);
        if (car.subrayado) f.setFontUnderline(true);
        if (car.tachado) f.setFontStrikeOut(true);
        // Text colour 0 counts when the table's first entry is a defined colour. Out-of-range or
        // automatic entries leave the colour unset.
        if (car.colorTexto >= 0 && car.colorTexto < static_cast<int>(m_colores.size())
            && !m_colores[car.colorTexto].automatico)
            f.setForeground(m_colores[car.colorTexto].color);
        if (car.colorFondo > 0 && car.colorFondo < static_cast<int>(m_colores.size())
            && !m_colores[car.colorFondo].automatico)
            f.setBackground(m_colores[car.colorFondo].color);
        return f;
    }

    // ---- tables

    void guardarFuente()
    {
        // A name made only of blanks does not replace one already stored for that entry.
        if (m_fuenteTabla >= 0 && !m_nombreFuente.trimmed().isEmpty())
            m_fuentes[m_fuenteTabla].nombre = m_nombreFuente.trimmed();
        m_nombreFuente.clear();
    }

    void guardarColor()
    {
        Color c;
        if (m_colorDefinido) {
            c.automatico = false;
            c.color = QColor(m_rojo, m_verde, m_azul);
        }
        // The table is capped at 10000 entries. Words that point past the cap find no colour.
        if (m_colores.size() < 10000) m_colores.push_back(c);
        m_colorDefinido = false;
        m_rojo = m_verde = m_azul = 0;
    }

    // A reference, so the text passed to the constructor must outlive the reader.
    const QString& m_t;
    const qsizetype m_n;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;

    Estado m_e;
    std::vector<Estado> m_pila;
    int m_profundidadExtra = 0;
    int m_saltar = 0; // fallback characters of a \uN still to pass over

    // The document's code page, set by \ansi, \mac, \pc, \pca or \ansicpg.
    int m_cp = 1252;
    int m_deff = 0;
    QByteArray m_bytes;
    // The code page of the bytes waiting in m_bytes.
    int m_cpBytes = 1252;

    std::map<int, Fuente> m_fuentes;
    // The font table entry being read; -1 until the first \fN.
    int m_fuenteTabla = -1;
    QString m_nombreFuente;
    std::vector<Color> m_colores;
    bool m_colorDefinido = false;
    int m_rojo = 0, m_verde = 0, m_azul = 0;

    QString m_tramo;
    Caracter m_carTramo;
    // True after a paragraph mark until text or another mark arrives.
    bool m_parrafoPendiente = false;
    // Whether the current block has received text since the last mark.
    bool m_bloqueConTexto = false;
    Qt::Alignment m_alineacionTexto = Qt::AlignLeft;
};

// ---------------------------------------------------------------- writer

// What the writer puts down for a run of characters.
struct CarRtf {
    // An index into the writer's font list; the default font is 0.
    int fuente = 0;
    int mediosPuntos = 24;
    bool negrita = false, cursiva = false, subrayado = false, tachado = false;
    // Index 0 means no colour. Colour table entries start at 1, after the empty first entry.
    int colorTexto = 0; // 0: automatic
    int colorFondo = 0; // 0: none
    bool operator==(const CarRtf&) const = default;
};

// Writes a QTextDocument as RTF. Each block becomes a \pard paragraph and each fragment a \plain
// run. Fonts and colours are numbered as they are first met.
class EscritorRtf {
public:
    explicit EscritorRtf(const QTextDocument& doc) : m_doc(doc)
    {
        // The default font is registered first so that it gets index 0, which matches the \deff0
        // in the header.
        indiceFuente(m_doc.defaultFont().family());
    }

    // The body is written first, because writing it is what fills the font and colour lists that
    // the header needs.
    QString escribir()
    {
        QString cuerpo;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            cuerpo += QStringLiteral("\\pard");
            const Qt::Alignment a = b.blockFormat().alignment();
            // Alignments are tested in this order, so a centred flag wins over any other.
            if (a & Qt::AlignHCenter) cuerpo += QStringLiteral("\\qc");
            else if (a & Qt::AlignJustify) cuerpo += QStringLiteral("\\qj");
            else if (a & Qt::AlignRight) cuerpo += QStringLiteral("\\qr");
            bool hayTexto = false;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid()) continue;
                cuerpo += caracteres(car(f.charFormat()));
                // The space ends the last control word, so text that starts with a letter or digit
                // is not read as part of it.
                cuerpo += u' ';
                cuerpo += escaparTexto(f.text());
                hayTexto = true;
            }
            // An empty paragraph keeps the size of its mark.
            if (!hayTexto) cuerpo += caracteres(car(b.charFormat()));
            cuerpo += QStringLiteral("\\par\n");
        }

        // The header declares code page 1252, matching the \'hh bytes that escaparCaracter writes.
        QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
        for (int i = 0; i < static_cast<int>(m_fuentes.size()); ++i)
            r += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(escaparNombre(m_fuentes[i]));
        // The colour table opens with an empty entry, so the colour at position i in m_colores is
        // RTF index i + 1.
        r += QStringLiteral("}\n{\\colortbl ;");
        for (const QColor& c : m_colores)
            r += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        r += QStringLiteral("}\n\\viewkind4\\uc1\n");
        r += cuerpo;
        r += u'}';
        return r;
    }

private:
    // Gives a family's position in the font list, adding it at the end when it is new; repeated
    // names share one index.
    int indiceFuente(const QString& nombre)
    {
        const auto it = std::find(m_fuentes.begin(), m_fuentes.end(), nombre);
        if (it != m_fuentes.end()) return static_cast<int>(it - m_fuentes.begin());
        m_fuentes.push_back(nombre);
        return static_cast<int>(m_fuentes.size()) - 1;
    }

    // Gives 1 plus the colour's position in the list, adding it when it is new, and 0 for NoBrush.
    // Alpha is dropped, so colours that differ only in transparency share one entry.
    int indiceColor(const QBrush& brocha)
    {
        if (brocha.style() == Qt::NoBrush) return 0;
        const QColor c = brocha.color().toRgb();
        const QRgb rgb = qRgb(c.red(), c.green(), c.blue());
        for (size_t i = 0; i < m_colores.size(); ++i)
            if (m_colores[i].rgb() == rgb) return static_cast<int>(i) + 1;
        m_colores.push_back(QColor(rgb));
        return static_cast<int>(m_colores.size());
    }

    // Turns a Qt character format into the writer's run format. Any property the format does not
    // set is taken from the document's default font.
    CarRtf car(const QTextCharFormat& f)
    {
        CarRtf c;
        const QFont defecto = m_doc.defaultFont();
        QString familia;
        if (f.hasProperty(QTextFormat::FontFamilies)) {
            const QStringList l = f.property(QTextFormat::FontFamilies).toStringList();
            if (!l.isEmpty()) familia = l.first();
        }
        // The single-family property is used when the format has no family list.
        if (familia.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
            familia = f.property(QTextFormat::FontFamily).toString();
        if (familia.isEmpty()) familia = defecto.family();
        c.fuente = indiceFuente(familia);

        double puntos = 0;
        if (f.hasProperty(QTextFormat::FontPointSize)) puntos = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize)) puntos = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
        if (puntos <= 0) puntos = defecto.pointSizeF() > 0 ? defecto.pointSizeF() : defecto.pixelSize() * 0.75;
        if (puntos <= 0) puntos = 12;
        // Rounded to half points and clamped between 1 and 3276. For example, 10.5 points gives
        // \fs21.
        c.mediosPuntos = std::clamp(static_cast<int>(std::lround(puntos * 2)), 1, 3276);

        // Weights from DemiBold up are written as bold.
        c.negrita = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : defecto.bold();
        c.cursiva = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defecto.italic();
        // Underline comes from the format, or from the default font when the format says nothing
        // about underlining.
        c.subrayado = f.fontUnderline() || (!f.hasProperty(QTextFormat::TextUnderlineStyle)
                                            && !f.hasProperty(QTextFormat::FontUnderline) && defecto.underline());
        c.tachado = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : defecto.strikeOut();
        c.colorTexto = f.hasProperty(QTextFormat::ForegroundBrush) ? indiceColor(f.foreground()) : 0;
        c.colorFondo = f.hasProperty(QTextFormat::BackgroundBrush) ? indiceColor(f.background()) : 0;
        return c;
    }

    // Each run starts with \plain, so it does not depend on the runs before it.
    static QString caracteres(const CarRtf& c)
    {
        QString s = QStringLiteral("\\plain\\f%1\\fs%2").arg(c.fuente).arg(c.mediosPuntos);
        if (c.negrita) s += QStringLiteral("\\b");
        if (c.cursiva) s += QStringLiteral("\\i");
        if (c.subrayado) s += QStringLiteral("\\ul");
        if (c.tachado) s += QStringLiteral("\\strike");
        if (c.colorTexto) s += QStringLiteral("\\cf%1").arg(c.colorTexto);
        if (c.colorFondo) s += QStringLiteral("\\highlight%1").arg(c.colorFondo);
        return s;
    }

    static void escaparCaracter(QString& r, char16_t c)
    {
        if (c == u'\\' || c == u'{' || c == u'}') {
            r += u'\\';
            r += QChar(c);
        } else if (c == u'\t') {
            r += QStringLiteral("\\tab ");
        } else if (c == QChar::LineSeparator) {
            r += QStringLiteral("\\line ");
        } else if (c == 0x00A0) {
            r += QStringLiteral("\\~");
        } else if (c == QChar::ObjectReplacementCharacter || c == QChar::ParagraphSeparator || c < 0x20
                   || c == 0x7F) {
            // images and control characters have no place in a note
        } else if (c < 0x80) {
            r += QChar(c);
        } else if (const int b = aCp1252(c); b >= 0) {
            // Two lower-case hex digits, for example 0xE9 becomes \'e9.
            r += QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0'));
        } else {
            r += QStringLiteral("\\u%1?").arg(static_cast<int>(static_cast<int16_t>(c)));
        }
    }

    static QString escaparTexto(const QString& t)
    {
        QString r;
        // Room for a few escapes on top of the plain text.
        r.reserve(t.size() + 8);
        for (const QChar c : t) escaparCaracter(r, c.unicode());
        return r;
    }

    // A font name ends at ';', which it cannot hold.
    static QString escaparNombre(const QString& nombre)
    {
        // Tabs and line separators are dropped too, since in a font name they would otherwise
        // become control words.
        QString r;
        for (const QChar c : nombre)
            if (c != u';' && c != u'\t' && c != QChar::LineSeparator) escaparCaracter(r, c.unicode());
        return r;
    }

    const QTextDocument& m_doc;
    std::vector<QString> m_fuentes;
    std::vector<QColor> m_colores;
};

} // namespace

namespace {
// Where "{\rtf" begins after blanks and a byte-order mark; -1 when the text is not RTF.
qsizetype inicioRtf(const QString& texto)
{
    // Skips white space and byte-order marks, then checks for "{\rtf".
    qsizetype i = 0;
    while (i < texto.size() && (texto.at(i).isSpace() || texto.at(i) == QChar(0xFEFF))) ++i;
    // The check is case sensitive, and any text before "{\rtf" other than blanks makes the text
    // plain.
    return QStringView(texto).mid(i).startsWith(QLatin1StringView("{\\rtf")) ? i : -1;
}
} // namespace

bool EsRtf(const QString& texto) { return inicioRtf(texto) >= 0; }

void LeerRtf(const QString& texto, QTextDocument* documento)
{
    // The document is cleared first, so the result holds only this text.
    documento->clear();
    const qsizetype inicio = inicioRtf(texto);
    if (inicio < 0) {
        QString t = texto;
        // CRLF is replaced before lone CRs, so that each Windows line break gives one '\n' and not
        // two.
        t.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
        t.replace(u'\r', u'\n');
        documento->setPlainText(t);
        return;
    }
    // The reader starts at "{\rtf" and ignores whatever came before it.
    LectorRtf(texto, inicio, documento).leer();
}

QString EscribirRtf(const QTextDocument& documento) { return EscritorRtf(documento).escribir(); }

// Reads the text as RTF, or as plain text when it is not RTF, and gives back what the note shows.
QString TextoDeRtf(const QString& texto)
{
    QTextDocument doc;
    LeerRtf(texto, &doc);
    QString t = doc.toPlainText();
    // Line breaks made by \line come out as '\n' in the plain text.
    t.replace(QChar::LineSeparator, u'\n');
    return t;
}

} // namespace plataforma
