// Grid exports: every row of a grid's model written to an Excel workbook, an HTML page, an XML
// document or a text file, in a temporary file or one the user chooses, then opened with the
// desktop's program for that kind of file.
#pragma once

#include <QList>
#include <QString>

#include <Qt>

#include <functional>

class QAbstractItemModel;
class QTableView;
class QTreeView;
class QWidget;

enum class FormatoExportacion { Excel, Texto, Html, Xml };

// A model may answer this role with the value to export when what it shows (DisplayRole) is not
// what a spreadsheet should get (a formatted amount shown as text, for example).
constexpr int RolValorExportacion = Qt::UserRole + 0x0E70;

// One column of the export: the model's column and its caption.
struct ColumnaExportacion {
    int columna = 0;
    QString titulo;
};

// Every column of the model, captions from its horizontal header.
QList<ColumnaExportacion> columnasDelModelo(const QAbstractItemModel& modelo);
// The columns a view shows, in the order it shows them; hidden ones are left out.
QList<ColumnaExportacion> columnasVisibles(const QTableView& vista);
QList<ColumnaExportacion> columnasVisibles(const QTreeView& vista);

// The file extension of each format: "xlsx", "txt", "html", "xml".
QString extensionExportacion(FormatoExportacion formato);
// The save dialog's filter of each format ("Excel (*.xlsx)", "Txt (*.txt)"...).
QString filtroExportacion(FormatoExportacion formato);
// The message shown when the written file cannot be opened: "No se ha podido iniciar, debe tener
// instalado Microsoft Excel." for Excel, "... Microsoft Explorer." for HTML and "No se ha podido
// abrir el fichero" for text and XML. The user is also told where the file is.
QString mensajeFalloApertura(FormatoExportacion formato);
// A chosen file name with the format's extension added unless it already ends with it.
QString nombreConExtension(const QString& elegido, FormatoExportacion formato);

// Told after each block of rows written how many rows are written so far; false cancels the
// export (the file is not left behind, and the error is "Exportación cancelada").
using AvanceExportacion = std::function<bool(qint64 filasEscritas)>;

// Writes every row of the model (its top-level rows, fetching those not yet read) with the given
// columns, streaming: the rows of a data set's list not read whole are read again from the
// database a block at a time, each block let go once written, and the workbook is written row by
// row to disk, so that memory stays bounded whatever the rows (the window's list keeps the rows
// it had; a list holding changes not saved is written as it stands).
// Each column keeps its kind: a tick column (one with a check state) is a boolean; a Currency is
// an amount with two decimals; any other floating-point number keeps its own decimals; whole
// numbers, dates and texts as they are (a postal code "08001" stays text).
// Excel: a header row in bold, the cells typed as above. HTML: one table whose cells carry the
// type and value a spreadsheet reads when it opens the page. XML: one element per row with a
// typed field per column. Text: the captions and then one line per row, columns separated by a
// tab. HTML and XML are well-formed whatever the values hold (control characters are left out).
// False, with the reason in `error`, when the file cannot be written.
bool EscribirExportacion(QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas,
                         FormatoExportacion formato, const QString& fichero, QString* error = nullptr,
                         const AvanceExportacion& avance = {});

// Writes the export into a new temporary file (FicheroTemporal) and opens it with the desktop's
// program. When the file cannot be opened shows `mensajeFallo` (by default
// mensajeFalloApertura) as information; when it cannot be written, the reason as an error.
// Returns the file written ("" when none).
QString ExportarATemporal(QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas,
                          FormatoExportacion formato, const QString& mensajeFallo = QString());
QString ExportarATemporal(QTableView& vista, FormatoExportacion formato, const QString& mensajeFallo = QString());
QString ExportarATemporal(QTreeView& vista, FormatoExportacion formato, const QString& mensajeFallo = QString());

// The same into a file chosen by the user (the format's extension added when missing).
QString ExportarAFichero(QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas,
                         FormatoExportacion formato, const QString& elegido, const QString& mensajeFallo = QString());

// Asks for the file in a save dialog filtered by the format, then exports as ExportarAFichero.
// Cancelling the dialog does nothing and returns "".
QString ExportarConDialogo(QWidget* padre, QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas,
                           FormatoExportacion formato, const QString& mensajeFallo = QString());
QString ExportarConDialogo(QTableView& vista, FormatoExportacion formato, const QString& mensajeFallo = QString());
