// Address labels of the office's clients: the filter of the label dialog, the data workbook
// ETIQUETAS.xlsx for offices that merge labels themselves, and our own label sheets written as
// a PDF over the sheet formats shipped in informes/etiquetas.json. The dialog TfrmEtiquetas
// (frmetiquetas.h) stands on these.
#pragma once

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// ---------------------------------------------------------------- the dialog's entries

// The label dialog: filter the clients, tick them, print their labels on the chosen sheet format.
void MostrarEtiquetas();
// The same dialog as a picker of mail recipients: when it closes, the trimmed addresses of the
// ticked clients that have one are appended to `destinatarios`, in the list's order.
void SeleccionarDestinatarios(QStringList& destinatarios);

// ---------------------------------------------------------------- the filter

struct FiltroEtiquetas {
    QString desdeCliente;   // "Desde el cliente"
    QString hastaCliente;   // "Hasta Cliente"
    QDate desdeAlta;        // "Desde fecha de Alta"; invalid or before day 100 of the date scale: empty
    QDate hastaAlta;        // "Hasta Fecha de  Alta"; the same
};

struct SentenciaEtiquetas {
    QString sql;
    QVariantMap parametros;
};

// The clients' statement of "Realizar filtrado", every value a parameter: names from the
// trimmed "Desde" on (none when empty) up to the trimmed "Hasta", every name that begins with it
// included (none when empty); registered from the "Desde" date (01/01/1900 when empty) up to
// the whole "Hasta" day (today + 18250 days when empty); in name order.
SentenciaEtiquetas SentenciaFiltroEtiquetas(const FiltroEtiquetas& filtro, const QDate& hoy = QDate::currentDate());

// ---------------------------------------------------------------- one client's label

struct ClienteEtiqueta {
    QString apeynom, cp, dirsigla, dir, dirnum, pob, provincia;
};

// Street type, street and number joined by single blanks (empty parts left out).
QString LineaDireccion(const ClienteEtiqueta& c);
// A workbook cell as label documents read it: each "." becomes a blank, then each "-" a "~",
// then each double quote a blank.
QString TransformarCelda(const QString& texto);
// The six cells of a client's workbook row, transformed: name, postal code, street line, number,
// town, province.
QStringList CeldasEtiqueta(const ClienteEtiqueta& c);
// The lines printed on a label, as typed (no transform): name, street line, postal code and
// town, province; a line break typed in a field starts a line of its own (an address kept in
// several lines), tabs and other control characters are blanks or go; empty lines left out.
QStringList LineasEtiqueta(const ClienteEtiqueta& c);

// ---------------------------------------------------------------- sheet formats

// One label sheet: rows x columns of labels on a page, measures in millimetres.
struct FormatoEtiquetas {
    QString nombre;                 // "Formato 7x2"...
    int filas = 0, columnas = 0;
    double anchoPagina = 210, altoPagina = 297;
    double margenSuperior = 0, margenIzquierdo = 0;
    double ancho = 0, alto = 0;     // one label
    double pasoHorizontal = 0, pasoVertical = 0; // from one label to the next
    double relleno = 0;             // blank kept inside each label's edges
    double letra = 10;              // font size in points
    int porPagina() const { return filas * columnas; }
};

// The formats of a format file, in its order, with the workbook's header row. False, with the
// reason, when the file cannot be read or a format does not fit its page.
bool LeerFormatosEtiquetas(const QString& fichero, QList<FormatoEtiquetas>& formatos, QStringList& cabecera,
                           QString* error = nullptr);
// The format file shipped with the program (informes/etiquetas.json of the program folder, else
// of the folder the program was built from); "" when there is none.
QString FicheroFormatosEtiquetas();

// Where label k (from 0, in reading order: left to right, then down) goes: its page (from 0) and
// its rectangle on that page in millimetres.
struct PosicionEtiqueta {
    int pagina = 0;
    QRectF rect;
};
PosicionEtiqueta PosicionDeEtiqueta(const FormatoEtiquetas& formato, int k);

// ---------------------------------------------------------------- fitting a label

// The smallest letter a label is set in (points): below it an address is no longer legible.
constexpr double LetraMinimaEtiquetas = 6;

// How a client's label is set on a sheet format: every line of LineasEtiqueta, each one that
// is too long for the label's width wrapped at its blanks (a word longer than the width at any
// character) into the lines below; at the format's letter when they all fit the label's height,
// else at the largest smaller one (half a point less each time) down to LetraMinimaEtiquetas.
// cabe false when not even that is enough: nothing of a line is ever cut or left out.
struct ComposicionEtiqueta {
    QStringList lineas; // as printed, wrapped
    double letra = 0;   // points
    bool cabe = false;
};
ComposicionEtiqueta ComponerEtiqueta(const ClienteEtiqueta& c, const FormatoEtiquetas& formato);
// The positions in `clientes` of those whose labels do not fit the format.
QList<int> EtiquetasQueNoCaben(const QList<ClienteEtiqueta>& clientes, const FormatoEtiquetas& formato);

// ---------------------------------------------------------------- the files

// The workbook: sheet "Resultado de la Consulta", font size 8 in every cell, the header in row 1
// and one row per client from row 2, every cell written as text (postal codes keep their
// zeros). False, with the reason, when it cannot be written.
bool EscribirLibroEtiquetas(const QList<ClienteEtiqueta>& clientes, const QStringList& cabecera, const QString& fichero,
                            QString* error = nullptr);
// The label sheets as a PDF: one label per client in the format's order, each set as
// ComponerEtiqueta says, its lines centred from top to bottom. False, with the reason, when it
// cannot be written, or when a client's label does not fit (EtiquetasQueNoCaben: the caller
// asks first), naming them; nothing is written then.
bool EscribirPdfEtiquetas(const QList<ClienteEtiqueta>& clientes, const FormatoEtiquetas& formato, const QString& fichero,
                          QString* error = nullptr);

// File names in the office's documents folder.
inline const QString kLibroEtiquetas = QStringLiteral("ETIQUETAS.xlsx");
inline const QString kPdfEtiquetas = QStringLiteral("ETIQUETAS.pdf");
