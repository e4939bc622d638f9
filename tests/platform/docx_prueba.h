// Word documents for tests, built and read with libzip and pugixml directly (not through the
// program's own package code): a .docx from the XML of its body, and the texts of its paragraphs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (const QString& s : l) *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

namespace prueba::docx {

inline const char* const kNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")";

// The whole word/document.xml around the body's content (a final section is added).
inline QByteArray DocumentoXml(const QString& cuerpo)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )") + kNamespaces + "><w:body>"
        + cuerpo.toUtf8() + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)";
}

// A .docx package with the given document.xml (and an extra part to see that parts are kept).
inline QByteArray ConstruirXml(const QByteArray& documento)
{
    const QByteArray tipos =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" )"
        R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
        R"(Target="word/document.xml"/></Relationships>)";
    const QByteArray estilos = R"(<?xml version="1.0" encoding="UTF-8"?><w:styles )" + QByteArray(kNamespaces) + "/>";
    const QList<QPair<const char*, QByteArray>> partes = {
        {"[Content_Types].xml", tipos}, {"_rels/.rels", rels}, {"word/document.xml", documento}, {"word/styles.xml", estilos}};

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
    QByteArray salida(static_cast<qsizetype>(st.size), '\0');
    zip_source_read(destino, salida.data(), st.size);
    zip_source_close(destino);
    zip_source_free(destino);
    zip_error_fini(&ze);
    return salida;
}

inline QByteArray Construir(const QString& cuerpo) { return ConstruirXml(DocumentoXml(cuerpo)); }

// A part of a .docx ("" when missing).
inline QByteArray Parte(const QByteArray& docx, const char* nombre)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* s = zip_source_buffer_create(docx.constData(), static_cast<zip_uint64_t>(docx.size()), 0, &ze);
    zip_t* z = s ? zip_open_from_source(s, ZIP_RDONLY, &ze) : nullptr;
    QByteArray r;
    if (!z) {
        if (s) zip_source_free(s);
    } else {
        zip_stat_t st;
        if (zip_stat(z, nombre, 0, &st) == 0) {
            zip_file_t* f = zip_fopen(z, nombre, 0);
            r.resize(static_cast<qsizetype>(st.size));
            if (f) {
                zip_fread(f, r.data(), st.size);
                zip_fclose(f);
            }
        }
        zip_discard(z);
    }
    zip_error_fini(&ze);
    return r;
}

// Parses word/document.xml of a .docx; false when there is none or it is not well formed.
inline bool Leer(const QByteArray& docx, pugi::xml_document& doc)
{
    const QByteArray xml = Parte(docx, "word/document.xml");
    return !xml.isEmpty() && doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single);
}

// What a paragraph shows: its texts joined, a tab as "\t", a line break as "\n", a page break as
// "[salto]" (nested paragraphs of text boxes apart).
inline QString TextoParrafo(pugi::xml_node p)
{
    QString r;
    pugi::xpath_node_set nodos = p.select_nodes(".//w:t | .//w:tab | .//w:br");
    nodos.sort(); // a union comes in no particular order
    for (pugi::xpath_node x : nodos) {
        const pugi::xml_node n = x.node();
        bool anidado = false;
        for (pugi::xml_node a = n.parent(); a && a != p; a = a.parent())
            if (std::strcmp(a.name(), "w:p") == 0) anidado = true;
        if (anidado) continue;
        if (std::strcmp(n.name(), "w:t") == 0) r += QString::fromUtf8(n.text().get());
        else if (std::strcmp(n.name(), "w:tab") == 0) r += QLatin1Char('\t');
        else if (std::strcmp(n.attribute("w:type").value(), "page") == 0) r += QStringLiteral("[salto]");
        else r += QLatin1Char('\n');
    }
    return r;
}

// Every paragraph of the body in document order (those of tables included).
inline QStringList Parrafos(const pugi::xml_document& doc)
{
    QStringList r;
    for (pugi::xpath_node x : doc.select_nodes("/w:document/w:body//w:p")) r << TextoParrafo(x.node());
    return r;
}

inline QStringList Parrafos(const QByteArray& docx)
{
    pugi::xml_document doc;
    return Leer(docx, doc) ? Parrafos(doc) : QStringList{QStringLiteral("<no es un docx>")};
}

// The rows of the first table: each row's cell texts joined by " | ".
inline QStringList FilasTabla(const QByteArray& docx, int tabla = 0)
{
    pugi::xml_document doc;
    QStringList r;
    if (!Leer(docx, doc)) return r;
    const pugi::xpath_node_set tablas = doc.select_nodes("//w:tbl");
    if (tabla >= static_cast<int>(tablas.size())) return r;
    for (pugi::xml_node tr = tablas[static_cast<size_t>(tabla)].node().child("w:tr"); tr; tr = tr.next_sibling("w:tr")) {
        QStringList celdas;
        for (pugi::xml_node tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc")) {
            QStringList ps;
            for (pugi::xml_node p = tc.child("w:p"); p; p = p.next_sibling("w:p")) ps << TextoParrafo(p);
            celdas << ps.join(QLatin1Char('/'));
        }
        r << celdas.join(QStringLiteral(" | "));
    }
    return r;
}

// XML of a paragraph of plain runs: each text its own run.
inline QString Parrafo(const QStringList& textos)
{
    QString r = QStringLiteral("<w:p>");
    for (const QString& p : textos) {
        QString t = p;
        t.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
        r += QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(t);
    }
    return r + QStringLiteral("</w:p>");
}

inline QString Parrafo(const QString& texto) { return Parrafo(QStringList{texto}); }

// XML of a table: one row per entry, cells separated by '|'.
inline QString Tabla(const QStringList& filas)
{
    QString r = QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/>");
    for (const QString& f : filas) {
        r += QStringLiteral("<w:tr>");
        for (const QString& c : f.split(QLatin1Char('|'))) r += QStringLiteral("<w:tc>") + Parrafo(c) + QStringLiteral("</w:tc>");
        r += QStringLiteral("</w:tr>");
    }
    return r + QStringLiteral("</w:tbl>");
}

} // namespace prueba::docx
