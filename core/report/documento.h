// A prepared report: its pages as lists of positioned texts, lines, boxes and pictures, in
// millimetres, painted the same way on the preview, the printer and a PDF file.
#pragma once

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;

namespace informe {

struct ElementoInforme {
    enum Tipo : quint8 { Texto, Linea, Rectangulo, Imagen };
    Tipo tipo = Texto;
    bool conFondo = false;
    QRectF rect;          // mm from the page's top-left corner; a line runs from topLeft to bottomRight
    QString texto;        // one line of text
    int fuente = -1;      // DocumentoInforme::fuentes
    int imagen = -1;      // DocumentoInforme::imagenes
    int flags = 0;        // Qt alignment of the text in its rectangle
    QRgb color = 0xff000000;
    QRgb fondo = 0;
    qreal grosor = 0.2;   // mm, lines and boxes
    // What a text is, for the exports that type their cells: a number or a date (one value of
    // that kind alone in its object), a text that stays text whatever its characters (a code, an
    // account, a phone, a label), or not known (the exports read it from the characters).
    enum Clase : quint8 { SinClase, ClaseTexto, ClaseNumero, ClaseFecha };
    Clase clase = SinClase;
};

struct PaginaInforme {
    std::vector<ElementoInforme> elementos;
};

// Author, subject and creator written into every exported PDF.
inline constexpr const char* AutorPdf = "Morvastel";
inline constexpr const char* AsuntoPdf = "Documento Morvastel";
inline constexpr const char* CreadorPdf = "Morvastel";

class DocumentoInforme {
public:
    QString titulo;
    QPageSize papel = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientacion = QPageLayout::Portrait;
    std::vector<PaginaInforme> paginas;
    std::vector<QFont> fuentes;
    std::vector<QImage> imagenes;

    int numPaginas() const { return static_cast<int>(paginas.size()); }
    // Paper size in mm with the orientation applied.
    QSizeF tamanoPapel() const;
    QPageLayout disposicion() const;

    // Index of a font in the table (added when new).
    int indiceFuente(const QFont& f);
    // Index of a picture in the table (the same picture is stored once).
    int indiceImagen(const QImage& img);

    // The texts of a page, one per line, in the order they were laid out.
    QString textoPagina(int pagina) const;
    // First page from `desde` on whose text contains `texto` (letter case ignored); -1 when none.
    int buscar(const QString& texto, int desde = 0) const;

    // Paints one page with its top-left corner at the painter's origin; pxPorMm is the device's
    // resolution. Texts that contain `resaltar` are marked.
    void pintarPagina(QPainter& p, int pagina, qreal pxPorMm, const QString& resaltar = QString()) const;
    // One page as a picture at the given resolution.
    QImage imagenPagina(int pagina, qreal ppp) const;
    // Prints on the printer (its page range when one was chosen); false when it cannot start.
    bool imprimir(QPrinter* impresora, const QString& resaltar = QString()) const;

    // The PDF file: fonts embedded, no outline, title of the report, author "Morvastel", subject
    // "Documento Morvastel" and creator "Morvastel" in the document information and in the XMP
    // metadata.
    QByteArray pdf() const;
    // Writes the PDF; the file is replaced only when it was written whole. False and the reason
    // in *error when it could not be written.
    bool exportarPdf(const QString& ruta, QString* error = nullptr) const;
};

// Adds entries to the document information dictionary of a PDF written by Qt, by an incremental
// update (the original bytes stay as they are). Returns the input unchanged when the file does not
// have the shape expected (classic cross-reference table and trailer).
QByteArray anadirInformacionPdf(const QByteArray& pdf, const std::vector<std::pair<QByteArray, QString>>& entradas);

} // namespace informe
