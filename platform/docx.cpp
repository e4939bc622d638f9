// Word .docx packages in memory; see docx.h.
#include "docx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

namespace plataforma::docx {

namespace {

// The main part's name inside the package. DetectarFormato, Paquete::cargar, Paquete::guardar and
// DocumentoVacio all look it up by this exact string.
const char* const kParteDocumento = "word/document.xml";

// Deleter for archives opened by abrirZip: zip_discard closes the archive without writing anything
// back, which fits an archive opened read-only. A null handle is ignored.
struct ZipCerrar {
    void operator()(zip_t* z) const
    {
        if (z) zip_discard(z);
    }
};

// Opens a zip archive over bytes that must outlive it (read only). Null when they are no zip.
std::unique_ptr<zip_t, ZipCerrar> abrirZip(const QByteArray& bytes, QString* error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // The last argument 0 tells libzip not to free the buffer, so the bytes stay the caller's and
    // are read in place rather than copied.
    zip_source_t* fuente = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    if (!fuente) {
        if (error) *error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }
    // Once zip_open_from_source succeeds, the archive owns the source and frees it with itself.
    // Only on failure must the source be freed here.
    zip_t* z = zip_open_from_source(fuente, ZIP_RDONLY, &ze);
    if (!z) {
        if (error) *error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_source_free(fuente);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    return std::unique_ptr<zip_t, ZipCerrar>(z);
}

// Reads entry i whole into destino, sized from its stat. It fails when the size is unknown, the
// entry cannot be opened, or fewer bytes arrive than the stat announced.
bool leerEntrada(zip_t* z, zip_uint64_t i, QByteArray& destino)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    zip_file_t* f = zip_fopen_index(z, i, 0);
    if (!f) return false;
    destino.resize(static_cast<qsizetype>(st.size));
    zip_int64_t leidos = 0;
    // zip_fread may return less than asked, so it loops. A zero or negative result stops the loop,
    // and the final size comparison then reports the failure.
    while (leidos < static_cast<zip_int64_t>(st.size)) {
        const zip_int64_t n = zip_fread(f, destino.data() + leidos, st.size - static_cast<zip_uint64_t>(leidos));
        if (n <= 0) break;
        leidos += n;
    }
    zip_fclose(f);
    return leidos == static_cast<zip_int64_t>(st.size);
}

// pugixml writer that collects the serialized XML in a QByteArray instead of a file, so the main
// part can go back into the zip from memory.
struct EscritorQByteArray : pugi::xml_writer {
    QByteArray datos;
    void write(const void* d, size_t n) override { datos.append(static_cast<const char*>(d), static_cast<qsizetype>(n)); }
};

QByteArray serializar(const pugi::xml_document& doc)
{
    EscritorQByteArray w;
    // format_raw with an empty indent adds no line breaks or indentation. The whitespace around
    // and inside runs therefore comes out as it was parsed.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.datos;
}

// Parses xml into doc. On failure *error receives pugixml's description of the problem and the
// result is false.
bool analizar(pugi::xml_document& doc, const QByteArray& xml, QString* error)
{
    // Whitespace alone in an element (a w:t holding one space) is text to keep.
    const pugi::xml_parse_result r =
        doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata_single,
                        pugi::encoding_utf8);
    if (!r) {
        if (error) *error = QString::fromUtf8(r.description());
        return false;
    }
    return true;
}

// Writes the parts into a new zip archive in memory.
QByteArray empaquetar(const QList<QPair<QString, QByteArray>>& partes)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty growable buffer source: the archive is written into it, and its contents are read
    // back after zip_close.
    zip_source_t* destino = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!destino) {
        zip_error_fini(&ze);
        return {};
    }
    // zip_source_keep adds a reference. zip_close/zip_discard release the archive's reference, so
    // destino survives them and is released by the zip_source_free calls further down.
    zip_source_keep(destino);
    zip_t* z = zip_open_from_source(destino, ZIP_TRUNCATE, &ze);
    if (!z) {
        zip_source_free(destino);
        zip_error_fini(&ze);
        return {};
    }
    bool bien = true;
    for (const auto& p : partes) {
        // zip_source_buffer does not copy. The part's bytes are only read during zip_close, so
        // `partes` must stay alive until then; it does, because it is the caller's argument.
        zip_source_t* s = zip_source_buffer(z, p.second.constData(), static_cast<zip_uint64_t>(p.second.size()), 0);
        if (!s) {
            bien = false;
            break;
        }
        const QByteArray nombre = p.first.toUtf8();
        // With ZIP_FL_OVERWRITE, a repeated name replaces the earlier entry instead of failing.
        // When adding fails, the source was not taken over by the archive and is freed here.
        if (zip_file_add(z, nombre.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            bien = false;
            break;
        }
    }
    // zip_close is where the archive is actually written into destino. Any failure before or
    // during it yields an empty result, which guardar's callers treat as failure.
    if (!bien || zip_close(z) != 0) {
        zip_discard(z); // still open when it could not be closed
        zip_source_free(destino);
        zip_error_fini(&ze);
        return {};
    }
    QByteArray salida;
    // Reads the finished archive back out of destino. A failed open or stat, or a short read,
    // leaves salida empty.
    if (zip_source_open(destino) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(destino, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            salida.resize(static_cast<qsizetype>(st.size));
            const zip_int64_t n = zip_source_read(destino, salida.data(), st.size);
            if (n != static_cast<zip_int64_t>(st.size)) salida.clear();
        }
        zip_source_close(destino);
    }
    // Drops the reference taken by zip_source_keep, freeing the output buffer once its bytes are
    // copied into salida.
    zip_source_free(destino);
    zip_error_fini(&ze);
    return salida;
}

// Order of the run properties the format prescribes (Word refuses a document whose properties
// come in another order).
const char* const kOrdenRPr[] = {
    "w:rStyle", "w:rFonts",     "w:b",         "w:bCs",     "w:i",         "w:iCs",   "w:caps",     "w:smallCaps",
    "w:strike", "w:dstrike",    "w:outline",   "w:shadow",  "w:emboss",    "w:imprint", "w:noProof", "w:snapToGrid",
    "w:vanish", "w:webHidden",  "w:color",     "w:spacing", "w:w",         "w:kern",  "w:position", "w:sz",
    "w:szCs",   "w:highlight",  "w:u",         "w:effect",  "w:bdr",       "w:shd",   "w:fitText",  "w:vertAlign",
    "w:rtl",    "w:cs",         "w:em",        "w:lang",    "w:eastAsianLayout", "w:specVanish", "w:oMath", "w:rPrChange",
};

// Index of a property name in kOrdenRPr, or -1 for a name not listed. For example "w:b" gives 2
// and "w:sz" gives 23; a linear scan over the table.
int ordenRPr(const char* nombre)
{
    for (size_t i = 0; i < std::size(kOrdenRPr); ++i)
        if (std::strcmp(kOrdenRPr[i], nombre) == 0) return static_cast<int>(i);
    return -1;
}

// The property `nombre` of a run's w:rPr, replaced or created in its place.
pugi::xml_node ponerPropiedad(pugi::xml_node rPr, const char* nombre)
{
    // Drops the first existing child of that name, so the property is rebuilt without old
    // attributes. The new element goes before the first child ranked later. Example: with w:b (2)
    // and w:sz (23) present, w:color (18) lands between them. Unlisted children rank -1 and never
    // stop the scan, so the new property lands after them.
    rPr.remove_child(nombre);
    const int propio = ordenRPr(nombre);
    for (pugi::xml_node c = rPr.first_child(); c; c = c.next_sibling()) {
        const int o = ordenRPr(c.name());
        if (o > propio) return rPr.insert_child_before(nombre, c);
    }
    return rPr.append_child(nombre);
}

// Switched on is the bare element; switched off is w:val="0". Because ponerPropiedad replaced any
// copied element, the fragment's own state always wins over the run it was copied from.
void ponerInterruptor(pugi::xml_node rPr, const char* nombre, bool activo)
{
    pugi::xml_node n = ponerPropiedad(rPr, nombre);
    if (!activo) n.append_attribute("w:val") = "0";
}

// Bold, italic, strike and underline are always written from the fragment. Font, colour and size
// are written only when the fragment sets them; otherwise whatever the copied w:rPr holds stays.
// The font name fills the ascii, hAnsi and cs slots alike.
void aplicarFormato(pugi::xml_node rPr, const Fragmento& f)
{
    if (!f.fuente.isEmpty()) {
        pugi::xml_node n = ponerPropiedad(rPr, "w:rFonts");
        const QByteArray fuente = f.fuente.toUtf8();
        n.append_attribute("w:ascii") = fuente.constData();
        n.append_attribute("w:hAnsi") = fuente.constData();
        n.append_attribute("w:cs") = fuente.constData();
    }
    ponerInterruptor(rPr, "w:b", f.negrita);
    ponerInterruptor(rPr, "w:i", f.cursiva);
    ponerInterruptor(rPr, "w:strike", f.tachado);
    if (f.color.isValid()) {
        // QColor::name gives "#rrggbb". The '#' is dropped and the rest upper-cased, so pure red
        // becomes "FF0000".
        const QByteArray hex = f.color.name(QColor::HexRgb).mid(1).toUpper().toLatin1();
        ponerPropiedad(rPr, "w:color").append_attribute("w:val") = hex.constData();
    }
    if (f.puntos > 0) {
        // w:sz counts half-points: 11.5 pt gives qRound(23.0) = 23, and 10.3 pt gives qRound(20.6)
        // = 21. The complex-script size gets the same value.
        const QByteArray medios = QByteArray::number(qRound(f.puntos * 2));
        ponerPropiedad(rPr, "w:sz").append_attribute("w:val") = medios.constData();
        ponerPropiedad(rPr, "w:szCs").append_attribute("w:val") = medios.constData();
    }
    // Underline is written even when off, as "none", so an underline present in the copied base
    // properties does not carry over into the fragment.
    ponerPropiedad(rPr, "w:u").append_attribute("w:val") = f.subrayado ? "single" : "none";
}

// Writes `texto` into a run after `despues` (a child of the run): text, line breaks (CR LF, CR,
// LF and the vertical tab Word uses for them) as w:br, a form feed as a page break, a tab as
// w:tab; other control characters are dropped. Returns the last node written (or `despues` when
// nothing was).
pugi::xml_node escribirTramos(pugi::xml_node run, pugi::xml_node despues, const QString& texto)
{
    // tramo gathers ordinary characters until a break, page break or tab forces them out as one
    // w:t.
    QString tramo;
    pugi::xml_node ultimo = despues;
    auto insertar = [&](const char* nombre) {
        // With a null anchor, nodes are appended at the end of the run. Otherwise each one goes
        // right after the previous, keeping the text's order.
        ultimo = ultimo ? run.insert_child_after(nombre, ultimo) : run.append_child(nombre);
        return ultimo;
    };
    auto volcar = [&] {
        if (tramo.isEmpty()) return;
        PonerTexto(insertar("w:t"), tramo);
        tramo.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\r' || c == u'\n' || c == u'\v' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            // A CR LF pair is consumed as one break. "a\r\nb" becomes w:t "a", w:br, w:t "b"
            // rather than two breaks.
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n') ++i;
            volcar();
            insertar("w:br");
        } else if (c == u'\f') {
            volcar();
            insertar("w:br").append_attribute("w:type") = "page";
        } else if (c == u'\t') {
            volcar();
            insertar("w:tab");
        } else {
            // Other control characters still enter tramo here; they are removed when PonerTexto
            // filters the text through TextoXml.
            tramo += c;
        }
    }
    volcar();
    return ultimo;
}

// True when the text has a character that escribirTramos turns into an element or drops.
bool tieneControles(const QString& texto)
{
    // Anything below 0x20 counts, which covers tab, CR, LF, vertical tab and form feed, plus
    // U+2028 and U+2029. When this is false, reemplazar writes the new text straight into the
    // existing w:t.
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return true;
    return false;
}

// Elements that take exactly one position, as kSeparador, in a paragraph's text. recorrer does not
// descend into them, so text inside a drawing or mc:AlternateContent is not read as this
// paragraph's.
bool esSeparador(const char* nombre)
{
    static const char* const nombres[] = {"w:tab",  "w:br",   "w:cr",     "w:noBreakHyphen", "w:softHyphen", "w:sym",
                                          "w:drawing", "w:pict", "w:object", "mc:AlternateContent", "w:ptab", "w:footnoteReference",
                                          "w:endnoteReference"};
    for (const char* n : nombres)
        if (std::strcmp(n, nombre) == 0) return true;
    return false;
}

// Elements recorrer skips entirely along with their content: paragraph and run properties, deleted
// or moved-away text, field instructions and field characters.
bool sinTextoVisible(const char* nombre)
{
    static const char* const nombres[] = {"w:pPr", "w:rPr", "w:delText", "w:instrText", "w:del", "w:moveFrom", "w:fldChar"};
    for (const char* n : nombres)
        if (std::strcmp(n, nombre) == 0) return true;
    return false;
}

// The main part of the blank document: an empty paragraph and a final w:sectPr holding the page
// size and margins.
const char kDocumentoVacio[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1417" w:right="1701" w:bottom="1417" w:left="1701" w:header="708" w:footer="708" w:gutter="0"/>)"
    R"(</w:sectPr></w:body></w:document>)";

const char kTiposContenido[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

// The package relationships, whose single entry points to word/document.xml as the office
// document.
const char kRelaciones[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Ensures the section has a w:pgSz; a missing one gets the blank document's width and height.
// Width and height are swapped when they disagree with the requested orientation: portrait
// 11906×16838 asked for landscape becomes 16838×11906. Equal sides are never swapped. w:orient is
// written only for landscape and removed for portrait.
void orientarSeccion(pugi::xml_node sectPr, bool apaisada)
{
    pugi::xml_node pgSz = sectPr.child("w:pgSz");
    if (!pgSz) {
        // After the header and footer references, the note settings and the section type.
        pugi::xml_node antes;
        for (pugi::xml_node c = sectPr.first_child(); c; c = c.next_sibling()) {
            const char* n = c.name();
            if (!std::strcmp(n, "w:headerReference") || !std::strcmp(n, "w:footerReference") || !std::strcmp(n, "w:footnotePr")
                || !std::strcmp(n, "w:endnotePr") || !std::strcmp(n, "w:type"))
                antes = c;
        }
        pgSz = antes ? sectPr.insert_child_after("w:pgSz", antes) : sectPr.prepend_child("w:pgSz");
        pgSz.append_attribute("w:w") = 11906;
        pgSz.append_attribute("w:h") = 16838;
    }
    pugi::xml_attribute w = pgSz.attribute("w:w");
    pugi::xml_attribute h = pgSz.attribute("w:h");
    if (!w) w = pgSz.append_attribute("w:w") = 11906;
    if (!h) h = pgSz.append_attribute("w:h") = 16838;
    // as_llong yields 0 for an empty or unparsable value, which then takes part in the comparison
    // as 0.
    const long long ancho = w.as_llong(), alto = h.as_llong();
    if ((apaisada && ancho < alto) || (!apaisada && ancho > alto)) {
        w.set_value(alto);
        h.set_value(ancho);
    }
    pgSz.remove_attribute("w:orient");
    if (apaisada) pgSz.append_attribute("w:orient") = "landscape";
}

} // namespace

// ---------------------------------------------------------------- formats and packages

Formato DetectarFormato(const QByteArray& bytes)
{
    // Cheapest checks first: the eight-byte signature taken as Doc, an RTF header (leading
    // whitespace allowed by trimmed()), then the zip local-file header. Only then is the archive
    // opened.
    if (bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) return Formato::Doc;
    if (bytes.trimmed().startsWith("{\\rtf")) return Formato::Rtf;
    if (!bytes.startsWith("PK\x03\x04")) return Formato::Desconocido;
    auto z = abrirZip(bytes, nullptr);
    if (!z) return Formato::Desconocido;
    // A zip counts as .docx only when it has both the main part and the content-types part.
    // Otherwise the OpenDocument mimetype entry is tried.
    if (zip_name_locate(z.get(), kParteDocumento, 0) >= 0 && zip_name_locate(z.get(), "[Content_Types].xml", 0) >= 0)
        return Formato::Docx;
    const zip_int64_t m = zip_name_locate(z.get(), "mimetype", 0);
    QByteArray tipo;
    // This is a prefix test, so any longer type that begins with this text is also taken as Odt.
    if (m >= 0 && leerEntrada(z.get(), static_cast<zip_uint64_t>(m), tipo)
        && tipo.startsWith("application/vnd.oasis.opendocument.text"))
        return Formato::Odt;
    return Formato::Desconocido;
}

// Clears the previous state first, so a failed load leaves an empty package and guardar() then
// returns empty. Every entry is read in archive order and one unreadable entry fails the whole
// load. The main part must then be present, non-empty, parsable and contain w:document/w:body.
bool Paquete::cargar(const QByteArray& bytes, QString* error)
{
    m_partes.clear();
    m_documento.reset();
    auto z = abrirZip(bytes, error);
    if (!z) return false;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // ZIP_FL_ENC_GUESS makes libzip return the name converted to UTF-8. That matches fromUtf8
        // here and the UTF-8 flag empaquetar writes names with.
        const char* nombre = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!nombre) continue;
        const QString n8 = QString::fromUtf8(nombre);
        if (n8.endsWith(QLatin1Char('/'))) continue; // folders are implied by their files
        QByteArray datos;
        if (!leerEntrada(z.get(), static_cast<zip_uint64_t>(i), datos)) {
            if (error) *error = QStringLiteral("no se puede leer %1").arg(n8);
            m_partes.clear();
            return false;
        }
        m_partes.append({n8, datos});
    }
    const QByteArray principal = parte(QString::fromLatin1(kParteDocumento));
    if (principal.isEmpty()) {
        if (error) *error = QStringLiteral("falta word/document.xml");
        m_partes.clear();
        return false;
    }
    if (!analizar(m_documento, principal, error) || !cuerpo()) {
        // After a parse failure, *error already holds pugixml's description. Only a missing body
        // fills in this message.
        if (error && error->isEmpty()) *error = QStringLiteral("word/document.xml no tiene cuerpo");
        m_partes.clear();
        m_documento.reset();
        return false;
    }
    return true;
}

// Parts go out in their loaded order. Every part except the main one keeps the bytes it was read
// with; the main part is re-serialized from the current tree.
QByteArray Paquete::guardar() const
{
    if (m_partes.isEmpty()) return {};
    QList<QPair<QString, QByteArray>> partes = m_partes;
    // Each entry with the main part's name gets the tree. If the name occurred twice,
    // ZIP_FL_OVERWRITE in empaquetar keeps only the later entry.
    for (auto& p : partes)
        if (p.first == QLatin1String(kParteDocumento)) p.second = serializar(m_documento);
    return empaquetar(partes);
}

// A null node when either element is missing, because pugixml's child() on a null node returns
// null.
pugi::xml_node Paquete::cuerpo() const { return m_documento.child("w:document").child("w:body"); }

// Linear search that returns the first part with that exact name.
QByteArray Paquete::parte(const QString& nombre) const
{
    for (const auto& p : m_partes)
        if (p.first == nombre) return p.second;
    return {};
}

namespace {

// Process-wide storage for the path given to setProgramaConversor; empty means search PATH.
QString& conversorElegido()
{
    static QString c;
    return c;
}

} // namespace

QString ProgramaConversor()
{
    // A chosen path is used only when it is executable. Otherwise the result is "" with no
    // fallback to the PATH search.
    if (!conversorElegido().isEmpty()) return QFileInfo(conversorElegido()).isExecutable() ? conversorElegido() : QString();
    // Searches PATH for soffice first, then libreoffice.
    for (const char* nombre : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(nombre));
        if (!p.isEmpty()) return p;
    }
    return {};
}

void setProgramaConversor(const QString& ruta) { conversorElegido() = ruta; }

// Order of work: find the converter, detect the input (a .docx comes back unchanged, an unknown
// format is refused), and write it into a temporary folder. The converter then runs and
// documento.docx is read from the output folder. The folder, including the private profile, is
// removed when dir goes out of scope.
QByteArray ConvertirADocx(const QByteArray& documento, QString* error, int segundos)
{
    auto fallar = [&](const QString& e) {
        if (error) *error = e;
        return QByteArray();
    };
    const QString programa = ProgramaConversor();
    if (programa.isEmpty()) return fallar(QStringLiteral("no está instalado LibreOffice (soffice)"));
    const char* extension = "doc";
    switch (DetectarFormato(documento)) {
    case Formato::Docx: return documento;
    case Formato::Doc: extension = "doc"; break;
    case Formato::Odt: extension = "odt"; break;
    case Formato::Rtf: extension = "rtf"; break;
    case Formato::Desconocido: return fallar(QStringLiteral("el documento no tiene un formato conocido"));
    }
    QTemporaryDir dir;
    if (!dir.isValid()) return fallar(QStringLiteral("no se ha podido crear una carpeta temporal"));
    // The input is named documento.<ext>, so the converter names its result documento.docx in the
    // salida folder.
    const QString origen = dir.filePath(QStringLiteral("documento.") + QString::fromLatin1(extension));
    {
        QFile f(origen);
        if (!f.open(QIODevice::WriteOnly) || f.write(documento) != documento.size())
            return fallar(QStringLiteral("no se ha podido escribir %1").arg(origen));
    }
    const QString salida = dir.filePath(QStringLiteral("salida"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // UserInstallation takes a file URL. It points into the temporary folder, giving each
    // conversion a fresh profile of its own.
    p.start(programa, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                       QStringLiteral("--convert-to"), QStringLiteral("docx"), QStringLiteral("--outdir"), salida, origen});
    if (!p.waitForStarted(10000)) return fallar(QStringLiteral("no se ha podido iniciar %1: %2").arg(programa, p.errorString()));
    // On timeout the process is killed and waited for up to five more seconds before the temporary
    // folder is deleted.
    if (!p.waitForFinished(segundos * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        return fallar(QStringLiteral("%1 no ha terminado la conversión en %2 segundos").arg(programa).arg(segundos));
    }
    QFile convertido(QDir(salida).filePath(QStringLiteral("documento.docx")));
    const QByteArray docx = convertido.open(QIODevice::ReadOnly) ? convertido.readAll() : QByteArray();
    // The exit status is not consulted: success is judged only by the output being a .docx.
    // Otherwise the converter's merged output, when there is any, is added to the message.
    if (DetectarFormato(docx) != Formato::Docx) {
        const QString salidaTexto = QString::fromLocal8Bit(p.readAll()).trimmed();
        return fallar(QStringLiteral("%1 no ha podido convertir el documento%2")
                          .arg(programa, salidaTexto.isEmpty() ? QString() : QStringLiteral(" (") + salidaTexto + QLatin1Char(')')));
    }
    return docx;
}

// Builds the three-part package anew on each call; the result is empty if libzip fails.
QByteArray DocumentoVacio()
{
    return empaquetar({{QStringLiteral("[Content_Types].xml"), QByteArray(kTiposContenido)},
                       {QStringLiteral("_rels/.rels"), QByteArray(kRelaciones)},
                       {QString::fromLatin1(kParteDocumento), QByteArray(kDocumentoVacio)}});
}

// Adds a body-level w:sectPr when there is none, so the page size becomes explicit. Every w:sectPr
// under the body is then changed, including those held in paragraph properties. documento is
// replaced only when loading and saving both succeed.
bool CambiarOrientacion(QByteArray& documento, bool apaisada)
{
    Paquete p;
    if (!p.cargar(documento)) return false;
    pugi::xml_node cuerpo = p.cuerpo();
    if (!cuerpo.child("w:sectPr")) cuerpo.append_child("w:sectPr");
    // pugixml matches prefixed names literally, so "w:sectPr" finds elements written with that
    // exact prefix.
    for (pugi::xpath_node x : cuerpo.select_nodes(".//w:sectPr")) orientarSeccion(x.node(), apaisada);
    const QByteArray nuevo = p.guardar();
    if (nuevo.isEmpty()) return false;
    documento = nuevo;
    return true;
}

// Looks only at the body's own final w:sectPr. It is landscape when w:orient says so or when the
// width exceeds the height. A non-.docx input or a missing w:pgSz gives false.
bool EsApaisado(const QByteArray& documento)
{
    Paquete p;
    if (!p.cargar(documento)) return false;
    const pugi::xml_node pgSz = p.cuerpo().child("w:sectPr").child("w:pgSz");
    if (!pgSz) return false;
    return QString::fromUtf8(pgSz.attribute("w:orient").value()) == QLatin1String("landscape")
        || pgSz.attribute("w:w").as_llong() > pgSz.attribute("w:h").as_llong();
}

// ---------------------------------------------------------------- rich text

QList<Fragmento> FragmentosDeDocumento(const QTextDocument& documento)
{
    // One Fragmento per QTextFragment. Each block after the first appends '\n' to the last
    // fragment so far: blocks "A" and "B" give "A\n" and "B". An empty first block gets an empty
    // placeholder fragment to carry the newline.
    QList<Fragmento> r;
    bool primero = true;
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        if (!primero) {
            if (r.isEmpty()) r.append(Fragmento{});
            r.last().texto += QLatin1Char('\n');
        }
        primero = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment tf = it.fragment();
            if (!tf.isValid()) continue;
            const QTextCharFormat fmt = tf.charFormat();
            Fragmento f;
            f.texto = tf.text();
            // A soft line break inside a block becomes '\n' as well. Object replacement
            // characters, such as inline images, are removed since they carry no text.
            f.texto.replace(QChar::LineSeparator, QLatin1Char('\n'));
            f.texto.replace(QChar::ObjectReplacementCharacter, QString());
            f.negrita = fmt.fontWeight() >= QFont::Bold;
            f.cursiva = fmt.fontItalic();
            f.subrayado = fmt.fontUnderline();
            f.tachado = fmt.fontStrikeOut();
            // Colour and size are taken only when set explicitly. Otherwise they stay invalid and
            // 0, so aplicarFormato keeps the base run's values.
            if (fmt.hasProperty(QTextFormat::ForegroundBrush)) f.color = fmt.foreground().color();
            if (fmt.hasProperty(QTextFormat::FontPointSize)) f.puntos = fmt.fontPointSize();
            // Only the first font family is kept.
            const QStringList familias = fmt.fontFamilies().toStringList();
            if (!familias.isEmpty()) f.fuente = familias.first();
            r.append(f);
        }
    }
    return r;
}

// ---------------------------------------------------------------- text of a paragraph

QString TextoXml(const QString& texto)
{
    // A valid surrogate pair is copied whole; a lone half is dropped. Control characters other
    // than tab, LF and CR are dropped, as are U+FFFE and U+FFFF. Example: "a\x01b" becomes "ab".
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            r += c;
            r += texto.at(++i);
            continue;
        }
        if (c.isSurrogate()) continue;                                  // half a character
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue; // no place in XML 1.0
        if (u == 0xFFFE || u == 0xFFFF) continue;
        r += c;
    }
    return r;
}

// Adds xml:space="preserve" only when absent; an xml:space attribute already on the node is left
// as it is.
void PonerTexto(pugi::xml_node t, const QString& texto)
{
    const QByteArray u = TextoXml(texto).toUtf8();
    t.text().set(u.constData());
    if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
}

// pugixml's text() reads the node's first character-data child; a node without one gives an empty
// string.
QString TextoDe(pugi::xml_node t) { return QString::fromUtf8(t.text().get()); }

// The root comes first when it is a paragraph itself, then every descendant w:p in document order.
// A text box's paragraphs therefore follow the paragraph that contains them.
std::vector<pugi::xml_node> Parrafos(pugi::xml_node raiz)
{
    std::vector<pugi::xml_node> r;
    if (std::strcmp(raiz.name(), "w:p") == 0) r.push_back(raiz);
    for (pugi::xpath_node x : raiz.select_nodes(".//w:p")) r.push_back(x.node());
    return r;
}

// Reads the text at once. Positions stay valid only as long as the paragraph's tree is changed
// solely through this object.
TextoParrafo::TextoParrafo(pugi::xml_node parrafo) : m_parrafo(parrafo) { leer(); }

// Rebuilt from scratch after every change, so texto() and the segments always match the tree.
void TextoParrafo::leer()
{
    m_texto.clear();
    m_segmentos.clear();
    recorrer(m_parrafo);
}

void TextoParrafo::recorrer(pugi::xml_node nodo)
{
    for (pugi::xml_node c = nodo.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* n = c.name();
        if (std::strcmp(n, "w:p") == 0 || sinTextoVisible(n)) continue;
        if (std::strcmp(n, "w:t") == 0) {
            const QString t = TextoDe(c);
            m_segmentos.push_back({c, static_cast<int>(m_texto.size()), static_cast<int>(t.size()), true});
            m_texto += t;
        } else if (esSeparador(n)) {
            m_segmentos.push_back({c, static_cast<int>(m_texto.size()), 1, false});
            m_texto += QChar(kSeparador);
        } else {
            recorrer(c);
        }
    }
}

// Linear search for the segment covering posicion. A position at or past the end gives -1, and
// empty w:t segments never match.
int TextoParrafo::segmentoEn(int posicion) const
{
    for (size_t i = 0; i < m_segmentos.size(); ++i) {
        const Segmento& s = m_segmentos[i];
        if (posicion >= s.inicio && posicion < s.inicio + s.longitud) return static_cast<int>(i);
    }
    return -1;
}

// Returns without change when inicio lies on no segment or on a separator. The starting w:t keeps
// `antes`, gets `nuevo`, and keeps `resto` when the range ends inside it. Example: "Hel" at 0 and
// "lo" at 3, reemplazar(1, 3, "EY"): "lo" becomes "o", the first becomes "HEY", and the text is
// "HEYo".
void TextoParrafo::reemplazar(int inicio, int longitud, const QString& nuevo)
{
    const int i0 = segmentoEn(inicio);
    if (i0 < 0 || !m_segmentos[static_cast<size_t>(i0)].esTexto) return;
    const int fin = inicio + longitud;
    const Segmento s0 = m_segmentos[static_cast<size_t>(i0)];
    const QString t0 = TextoDe(s0.nodo);
    const int corte = inicio - s0.inicio;
    const QString antes = t0.left(corte);
    const QString resto = fin < s0.inicio + s0.longitud ? t0.mid(fin - s0.inicio) : QString();

    // What the range takes from the following runs.
    for (size_t i = static_cast<size_t>(i0) + 1; i < m_segmentos.size(); ++i) {
        const Segmento& s = m_segmentos[i];
        if (s.inicio >= fin) break;
        if (!s.esTexto) continue; // never inside a range: separators cannot be matched
        const QString t = TextoDe(s.nodo);
        PonerTexto(s.nodo, fin < s.inicio + s.longitud ? t.mid(fin - s.inicio) : QString());
    }

    // Plain text stays in the one w:t. With controls, the new text is written as new nodes after
    // that w:t in the same run, and `resto` is joined to the last w:t written or put in a new w:t
    // after the last node.
    if (!tieneControles(nuevo)) {
        PonerTexto(s0.nodo, antes + nuevo + resto);
    } else {
        PonerTexto(s0.nodo, antes);
        pugi::xml_node ultimo = escribirTramos(s0.nodo.parent(), s0.nodo, nuevo);
        if (!resto.isEmpty()) {
            if (std::strcmp(ultimo.name(), "w:t") == 0) PonerTexto(ultimo, TextoDe(ultimo) + resto);
            else PonerTexto(s0.nodo.parent().insert_child_after("w:t", ultimo), resto);
        }
    }
    leer();
}

// First empties the range with reemplazar, so t0 then holds what came before the range followed by
// what came after it. The run is split at `corte`, and each non-empty fragment becomes a new run
// between the two halves. Example: "Hola mundo", cut at 5, gives run "Hola ", the fragment runs,
// then "mundo".
void TextoParrafo::reemplazarConFragmentos(int inicio, int longitud, const QList<Fragmento>& fragmentos)
{
    const int i0 = segmentoEn(inicio);
    if (i0 < 0 || !m_segmentos[static_cast<size_t>(i0)].esTexto) return;
    const pugi::xml_node t0 = m_segmentos[static_cast<size_t>(i0)].nodo;
    const int corte = inicio - m_segmentos[static_cast<size_t>(i0)].inicio;
    reemplazar(inicio, longitud, QString());

    const QString todo = TextoDe(t0);
    pugi::xml_node run = t0.parent();
    pugi::xml_node contenedor = run.parent();
    // The run splits in two at the cut: the second half is a copy that keeps what followed.
    int indice = 0;
    // t0's index among the run's children locates its counterpart in the copy.
    for (pugi::xml_node c = run.first_child(); c && c != t0; c = c.next_sibling()) ++indice;
    // The original run loses everything after t0 and keeps the first half of the text. The copy
    // loses the nodes before its w:t, back to w:rPr (or to its first child when there is none),
    // and keeps the second half.
    pugi::xml_node segundo = contenedor.insert_copy_after(run, run);
    while (pugi::xml_node s = t0.next_sibling()) run.remove_child(s);
    PonerTexto(t0, todo.left(corte));
    pugi::xml_node copiaT = segundo.first_child();
    for (int i = 0; i < indice; ++i) copiaT = copiaT.next_sibling();
    while (pugi::xml_node a = copiaT.previous_sibling()) {
        if (std::strcmp(a.name(), "w:rPr") == 0) break;
        segundo.remove_child(a);
    }
    PonerTexto(copiaT, todo.mid(corte));

    const pugi::xml_node rPrBase = run.child("w:rPr");
    // The anchor advances with each new run, keeping the fragments in order after the first half
    // and before the copy.
    pugi::xml_node ancla = run;
    for (const Fragmento& f : fragmentos) {
        if (f.texto.isEmpty()) continue;
        pugi::xml_node nuevo = contenedor.insert_child_after("w:r", ancla);
        // Each fragment run starts from a copy of the split run's properties, or from an empty
        // w:rPr, and aplicarFormato then overrides it.
        pugi::xml_node rPr = rPrBase ? nuevo.append_copy(rPrBase) : nuevo.append_child("w:rPr");
        aplicarFormato(rPr, f);
        escribirTramos(nuevo, rPr, f.texto);
        ancla = nuevo;
    }
    // Runs were split and added, so the text and segments are read again.
    leer();
}

} // namespace plataforma::docx
