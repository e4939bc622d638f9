// Exports of a prepared report other than PDF: HTML, CSV, an Excel workbook (.xlsx), plain text
// for dot-matrix printers and RTF. Each is made from the same pages the preview shows: the texts
// of a page are read as lines (the texts that stand at the same height, left to right) and as
// columns (the texts that start at the same distance from the left edge), so that the rows of a
// listing come out as rows with their values in columns.
#pragma once

#include "documento.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace informe {

enum class FormatoInforme { Pdf, Html, Csv, Excel, Texto, Rtf };

// "pdf", "html", "csv", "xlsx", "txt", "rtf".
QString extensionInforme(FormatoInforme formato);
// The save dialog's filter ("Documentos PDF (*.pdf)", "Páginas web (*.html)"...).
QString filtroInforme(FormatoInforme formato);

// One text of a report line.
struct CeldaInforme {
    QString texto;
    int columna = 0;    // in the report's grid of columns
    qreal izquierda = 0; // mm from the page's left edge
    qreal ancho = 0;
    int alineacion = 0; // Qt alignment flags
    QString familia;    // of its font
    bool negrita = false;
    qreal puntos = 0;
    ElementoInforme::Clase clase = ElementoInforme::SinClase; // number, date or text, as the report made it
};

struct LineaInforme {
    int pagina = 0;   // 0-based
    qreal arriba = 0; // mm from the page's top edge
    QList<CeldaInforme> celdas; // left to right
};

// Every line of the report, page after page, top to bottom; empty texts left out. `columnas`
// receives the left edge (mm) of each column of the grid.
QList<LineaInforme> LineasInforme(const DocumentoInforme& documento, QList<qreal>* columnas = nullptr);

// The file contents of each format (PDF as DocumentoInforme::pdf). Texto: the characters placed
// on a grid of 10 per inch, pages separated by a form feed. Csv: UTF-8 with a byte-order mark,
// ';' between values, one line per report line over the grid of columns. Rtf: the paper and
// orientation of the report, one paragraph per line with tab stops where its texts stand, a page
// break between pages.
QByteArray TextoInforme(const DocumentoInforme& documento);
QByteArray CsvInforme(const DocumentoInforme& documento);
QByteArray HtmlInforme(const DocumentoInforme& documento);
QByteArray RtfInforme(const DocumentoInforme& documento);

// Writes the report in the format; the file is replaced only when it was written whole. Excel:
// one sheet with the report's lines as rows over the grid of columns, each value of the kind the
// report made it: numbers and amounts as numbers with their decimals, dates as dates, texts as
// text whatever their characters (codes, accounts, phones, postal codes); the report's paper and
// orientation and a page break where each page ends. HTML marks each cell with its kind in the
// way spreadsheets read it (text as text, numbers and dates with their value). False and the
// reason in *error when it could not be written.
bool ExportarInforme(const DocumentoInforme& documento, FormatoInforme formato, const QString& ruta,
                     QString* error = nullptr);

} // namespace informe
