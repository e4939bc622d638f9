// Word documents in the Office Open XML format (.docx) handled as files: the package read from and
// written to memory (libzip), its main part word/document.xml as an XML tree (pugixml), the text
// of a paragraph followed across the runs Word splits it into, a blank document and the page
// orientation. Nothing here knows what the documents are for.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <pugixml.hpp>

#include <vector>

class QTextDocument;

namespace plataforma::docx {

// What a stored document is, told by its first bytes.
enum class Formato {
    Docx,        // a zip package with [Content_Types].xml and word/document.xml
    Doc,         // Word 97-2003 (OLE compound file)
    Odt,         // OpenDocument text
    Rtf,         // rich text
    Desconocido, // anything else, empty included
};
Formato DetectarFormato(const QByteArray& bytes);

// The character that stands in a paragraph's text for what is not text (tabs, line breaks,
// pictures, text boxes): no search for words or markers can run across it.
inline constexpr char16_t kSeparador = u'\uFFFC';

// A .docx package in memory. Every part is kept as it was read, in its order, except the main
// part, which is parsed on loading and written back from the tree on saving.
class Paquete {
public:
    // False (with the reason) when the bytes are not a .docx package.
    bool cargar(const QByteArray& bytes, QString* error = nullptr);
    // The package with the tree of word/document.xml as it stands now; empty when it cannot be
    // written.
    QByteArray guardar() const;

    pugi::xml_document& documento() { return m_documento; }
    const pugi::xml_document& documento() const { return m_documento; }
    // w:document/w:body
    pugi::xml_node cuerpo() const;

    // A part by its name in the package (empty when there is none).
    QByteArray parte(const QString& nombre) const;

private:
    QList<QPair<QString, QByteArray>> m_partes;
    pugi::xml_document m_documento;
};

// The office suite's converter (LibreOffice's soffice) that turns older formats into .docx; ""
// when none is installed.
QString ProgramaConversor();
// Another converter program ("" looks for soffice again; a path that does not exist: none).
void setProgramaConversor(const QString& ruta);
// A document of another format (.doc, .odt, .rtf) converted to .docx by the office suite run
// without windows, in a profile of its own (a suite the user has open does not get in the way).
// Empty, with the reason in *error, when there is no converter or it fails.
QByteArray ConvertirADocx(const QByteArray& documento, QString* error = nullptr, int segundos = 180);

// A blank A4 portrait document with one empty paragraph.
QByteArray DocumentoVacio();

// Sets every section of the document to landscape (apaisada) or portrait, swapping the page's
// width and height where they do not agree with it. False when the bytes are not a .docx.
bool CambiarOrientacion(QByteArray& documento, bool apaisada);
// True when the document's last section is landscape.
bool EsApaisado(const QByteArray& documento);

// Formatted text to put into a paragraph as a run of its own. '\n' is a line break,
// '\t' a tab. Invalid colour, zero size and empty font keep what the surrounding run has.
struct Fragmento {
    QString texto;
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    bool tachado = false;
    QColor color;
    double puntos = 0;
    QString fuente;
};

// The fragments of a rich-text document in order, one per change of format; a new paragraph
// becomes a line break.
QList<Fragmento> FragmentosDeDocumento(const QTextDocument& documento);

// The visible text of one paragraph (w:p) as a single string, however its runs split it, and
// changes made on that string. Positions are indexes into texto(). Paragraphs nested in it (text
// boxes) are not part of it.
class TextoParrafo {
public:
    explicit TextoParrafo(pugi::xml_node parrafo);

    const QString& texto() const { return m_texto; }
    pugi::xml_node parrafo() const { return m_parrafo; }

    // Replaces the characters [inicio, inicio + longitud) by `nuevo`, written in the run where the
    // range starts with that run's formatting; what the range took from later runs is removed
    // from them. '\n' in `nuevo` becomes a line break and '\t' a tab. The range must start on
    // text (not on kSeparador).
    void reemplazar(int inicio, int longitud, const QString& nuevo);
    // Removes the range as reemplazar() does and puts the fragments there as runs of their own,
    // each starting from the formatting of the run they are put into.
    void reemplazarConFragmentos(int inicio, int longitud, const QList<Fragmento>& fragmentos);

private:
    struct Segmento {
        pugi::xml_node nodo; // w:t, or what kSeparador stands for
        int inicio = 0;
        int longitud = 0;
        bool esTexto = false;
    };
    void leer();
    void recorrer(pugi::xml_node nodo);
    int segmentoEn(int posicion) const;

    pugi::xml_node m_parrafo;
    QString m_texto;
    std::vector<Segmento> m_segmentos;
};

// Every paragraph under a node (the node itself included when it is one), in document order,
// paragraphs of text boxes included.
std::vector<pugi::xml_node> Parrafos(pugi::xml_node raiz);

// Writes `texto` into a w:t node (keeping its spaces), without what XML 1.0 cannot hold.
void PonerTexto(pugi::xml_node t, const QString& texto);
// The text without the characters XML 1.0 refuses (control characters other than tab and line
// breaks, halves of characters, U+FFFE and U+FFFF).
QString TextoXml(const QString& texto);
// The text of a w:t node.
QString TextoDe(pugi::xml_node t);

} // namespace plataforma::docx
