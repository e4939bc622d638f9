// The Word merge engine: a template stored in the templates database (LIST_INFORME) is filled
// from the rows of its data source (LIST_FUENTES, run on the main database) and handed to the
// user as a new .docx document, opened with the desktop's word processor.
//
// What a template may hold (plain text of the document, whatever runs Word split it into):
//   #Campo#            the column's value (a date column: its long form "5 de  marzo  de  2016 ")
//   #Campo,n#          the column as a number with n decimals and thousands separators
//   #Campo,C#          a date as dd-mm-yyyy;  #Campo,H#  with the time;  #Campo,L#  the long form
//   #OBSERVACIONES#    the client's notes with their formatting (source with CODCLIENTE)
//   #FECHA_CORTA#      today dd/mm/yyyy;  #FECHA_LARGA#  "sábado 05 de marzo de 2016"
//   #$TOTAL(Campo,n)#  the sum of the column over the rows of a repeat block
//   #$NumReg#          the number of the row;  #$TotalReg#  the number of rows
//   #$Repetir# ... #$Fin Repetir#   the table rows between them, once per row
//   anything else between '#' marks: "???"
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Consulta;
class QLabel;
class QProgressBar;

// A merge that cannot go on: the template is missing or unreadable, its source fails, its
// markers are misplaced. The text is the message the user sees.
class ErrorInforme : public std::runtime_error {
public:
    explicit ErrorInforme(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), m_mensaje(mensaje) {}
    const QString& mensaje() const { return m_mensaje; }

private:
    QString m_mensaje;
};

// The data sources the program's windows merge.
enum FuenteInforme : int { fiClientesPropios = 56, fiExpedientes = 57, fiContrarios = 58 };

// ---------------------------------------------------------------- the building blocks of a merge

// A field placeholder taken apart: "#IMPORTE,2#" is IMPORTE with format "2" and 2 decimals;
// "#FECHAALTA,l#" is FECHAALTA with format "L" and no decimals (-1); "#*X#" names nothing.
struct CampoFormato {
    QString campo;
    QString formato;
    int decimales = -1;
};
CampoFormato separarCampoFormato(const QString& marcador);

// The SQL of a run: the source's query with the padded condition (" " + where + " ") put at
// every "%s" and appended at its end; templates whose name begins with REC_PEN, or is REC_DE,
// are ordered by FECHAEMISION.
QString ComponerSqlInforme(const QString& query, const QString& where, const QString& nombreCorto);

// A number with thousands separators and `decimales` decimals in the program's format
// (1234.5 with 2: "1.234,50").
QString FormatearNumeroInforme(double valor, int decimales);
// A date by the placeholder's format: "C" dd-mm-yyyy, "H" dd-mm-yyyy hh:mm:ss, anything else the
// long form d "de " mmmm " de " yyyy followed by a space.
QString FormatearFechaInforme(const QDateTime& fecha, const QString& formato);
// Today for #FECHA_CORTA# (dd/mm/yyyy) and #FECHA_LARGA# (dddd dd de mmmm de yyyy).
QString FechaCortaInforme(const QDate& fecha);
QString FechaLargaInforme(const QDate& fecha);

// The condition a caller hands to a run, made safe: what the windows pass ("AND E.CODIGO = 12",
// "where c.cliente_potencial ='N' AND CODIGO = 12", "WHERE CODIGO = 12") is read as a chain of
// comparisons of a column with a value, and every value travels as a parameter. Anything else is
// refused with ErrorInforme. A comparison without its value (a record without code) gives
// sinValor: the run has no record to merge.
struct CondicionInforme {
    QString sql;
    QVariantMap parametros;
    bool sinValor = false;
};
CondicionInforme AnalizarCondicion(const QString& where);

// The condition the windows pass for one record of a source ("" for another source).
QString CondicionDeRegistro(int codFuente, int codigo);

// A total of a repeat block: the column, its running sum and its decimals.
struct TCampoTotal {
    QString Campo;
    double ValorAcumulado = 0;
    int Decimales = 0;
};

// A hook that may change the text of a field before it is written.
using TEventoInformeGetText = std::function<void(Consulta& datos, const QString& campo, QString& texto)>;

// What a merge needs besides the template and the rows.
struct ContextoCombinacion {
    QDateTime ahora = QDateTime::currentDateTime();
    // The notes (RTF or plain text) of the client with that code.
    std::function<QString(const QVariant& codCliente)> notasCliente;
    TEventoInformeGetText onGetText;
    // After each row merged: its number and the number of rows.
    std::function<void(int numero, int total)> progreso;
};

// Fills the .docx template with every row of `datos` (read to the end): one copy of the template
// per row, separated by page breaks, or a single copy when it holds a repeat block, which walks
// every row. Only the document's body is filled. A placeholder whose row has no value (a null
// column, a case file without client for #OBSERVACIONES#) is left empty. Throws ErrorInforme
// when the template is not a .docx or its repeat markers are misplaced, or when a value cannot
// be read (naming the placeholder and its row); nothing is written then.
QByteArray CombinarDocumento(const QByteArray& plantilla, Consulta& datos, const ContextoCombinacion& contexto);

// ---------------------------------------------------------------- one run

// The progress window of a run ("Espere .....").
class TfrmProgreso : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgreso(QWidget* parent = nullptr);
    QLabel* lbTexto = nullptr;
    QLabel* lbTexto2 = nullptr;
    QProgressBar* Progreso = nullptr;
};

// One merge of one template: created, given its template by short name, run once.
class TInformePersonalizado {
public:
    TInformePersonalizado();
    ~TInformePersonalizado();
    TInformePersonalizado(const TInformePersonalizado&) = delete;
    TInformePersonalizado& operator=(const TInformePersonalizado&) = delete;

    // Naming the template loads it (its document and its source); ErrorInforme "Informe no
    // encontrado: " + name when there is no such template.
    const QString& NombreCorto() const { return FNombreCorto; }
    void setNombreCorto(const QString& nombre);
    const QString& where() const { return Fwhere; }
    void setWhere(const QString& w) { Fwhere = w; }
    void setOnGetText(TEventoInformeGetText f) { FonGetText = std::move(f); }

    // The word processor shows the document while it is made: no progress window.
    bool wVisible = false;
    int NumeroRegistroInforme = 0;
    int TotalRegistrosInforme = 0;

    // Runs the merge: "No existen registros" when the source gives no row; otherwise the document
    // is written to the office's documents folder and opened with the desktop. Errors reach the
    // caller as ErrorInforme in Spanish, those of the merge naming the template.
    void ejecutarInforme();
    // The template editor on this template.
    void editarPlantilla();

    // The template's source, its description and query, as loaded.
    int codFuente() const { return m_codFuente; }
    const QString& nombreFuente() const { return m_nombreFuente; }
    const QString& descripcion() const { return m_descripcion; }
    const QString& query() const { return m_query; }
    // The document the last run wrote ("" before).
    const QString& nombreDocumento() const { return m_nombreDocumento; }

private:
    QString FNombreCorto;
    QString Fwhere;
    TEventoInformeGetText FonGetText;
    QByteArray m_documento;
    int m_codFuente = 0;
    QString m_nombreFuente;
    QString m_descripcion;
    QString m_query;
    QString m_nombreDocumento;
};

// A new run of the template on the records the condition selects; visible: no progress window.
void ejecutarInformePorNombre(const QString& nombreCorto, const QString& where, bool visible);
// The template editor on that template.
void editarInformePorNombre(const QString& nombreCorto);
// The run on one record of a source by its code; without a code (a case file without client)
// the user is told "No existen registros" and nothing runs.
void ejecutarInformeDeRegistro(const QString& nombreCorto, int codFuente, std::optional<int> codigo);

// The name of a merged document: the template's description (its short name when it has none),
// who it is for when the run was for one record (a client's or party's name, a case file's
// number and year) and when it was made: "CARTA DE BIENVENIDA - GARCÍA PÉREZ, ANA -
// 2024-03-05 13.14.docx". Characters no file name may hold are replaced.
QString NombreDocumentoInforme(const QString& descripcion, const QString& nombreCorto, const QString& destinatario,
                               const QDateTime& cuando);
// Who a run's only row is for: APEYNOM or NOMBRE of a party, "Exp. <NUMERO>-<ANO>" and the
// client's name of a case file; "" when the row tells none.
QString DestinatarioDeFila(const QVariantMap& fila);

// Writes a finished document to the office's documents folder (CarpetaDocumentos) under the
// name given (" (2)", " (3)"... added when it is taken) and returns its path. Throws ErrorInforme
// when the folder or the file cannot be written.
QString GuardarDocumentoInforme(const QString& nombre, const QByteArray& documento);

// The template's document ready to merge: a .docx as it is; a document of an older format (Word
// 97-2003 .doc, .odt, .rtf) converted once with the office suite and stored back converted in
// the template's row, so that it is not converted again. Throws ErrorInforme, naming the
// template and what to do, when it cannot be converted.
QByteArray PlantillaDocx(const QString& nombreCorto, const QByteArray& documento);
