// The documents folder of a record (case file, own client, case action, power of attorney) as the
// windows show it: the folder's files in a file view, opened with the desktop's program, and the
// commands "Asociar" (copy a file in), "Refrescar", "Crear documento Word" (a new document in the
// folder, opened with the desktop's word processor) and "Escanear" (once the scanner is
// registered in serviciosExpediente()). The folders themselves are named in carpetas.h.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;

// A name typed by the user made into a file name that stays inside the folder it is written to:
// path separators, drive colons, control characters and the characters a Windows share refuses
// (* ? " < > |) become '_'; leading dots and blanks go (so no "..", no hidden file); at most 120
// characters. "" when nothing is left.
QString NombreDocumentoSeguro(const QString& nombre);

// The path of the document `nombre` (made safe) with that extension in the folder ("" when the
// name is empty once made safe).
QString RutaDocumento(const QString& carpeta, const QString& nombre, const QString& extension);

// What a copy into a folder came to.
enum class ResultadoCopia {
    Copiado,    // the file is in the folder
    Conservado, // a document of that name was there and the user kept it
    Fallido     // the copy could not be made (the user was told why)
};

// "Asociar": copies `fichero` into `carpeta` under its own file name, creating the folder when it
// is missing. A document of that name already in the folder is replaced only after the question
// "Ya existe el documento ... ¿Desea reemplazarlo?". The file copied onto itself is left alone.
ResultadoCopia AsociarDocumento(const QString& fichero, const QString& carpeta);

// A scanned file stored in the folder: under its own name, or, when a document already has that
// name, under the first free "name (2).pdf", "name (3).pdf"... so that neither the document there
// nor the new scan is lost. Returns the path stored ("" when it could not be copied: told).
QString GuardarEscaneado(const QString& fichero, const QString& carpeta);

// "Crear documento Word": the document `nombre` (.rtf) in the folder; a missing one is created
// empty, then it is opened with the desktop's word processor. Returns its path ("" when the name
// is empty once made safe, or the file could not be created or opened: told).
QString CrearDocumentoWord(const QString& carpeta, const QString& nombre);

// The name of a new document: the registered PideNombreFichero when there is one, else the
// program's own prompt TfrmNombreDocumento.
void PideNombreDocumento(QString& nombre, bool& acepta);

// The program's own document-name prompt ("Nombre del documento").
class TfrmNombreDocumento : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNombreDocumento(QWidget* parent = nullptr);

    QLineEdit* edNombre() const { return m_nombre; }
    QPushButton* btnAceptar() const { return m_aceptar; }
    QPushButton* btnCancelar() const { return m_cancelar; }

private:
    QLineEdit* m_nombre;
    QPushButton* m_aceptar;
    QPushButton* m_cancelar;
};

// The documents page of a record window: the label, the four commands and the folder view. The
// window gives the folder of its current record (setCarpeta) each time the record changes.
class PanelDocumentos : public QWidget {
    Q_OBJECT
public:
    explicit PanelDocumentos(QWidget* padre = nullptr);

    // The label over the commands and the hint of "Asociar" ("Documentación adjunta al
    // expediente", "Asociar documentación al expediente" in the case file).
    void setTextos(const QString& etiqueta, const QString& pistaAsociar);

    // The folder of the current record ("" without one: the view is hidden and the commands off).
    // The view shows it when it exists.
    void setCarpeta(const QString& carpeta);
    const QString& carpeta() const { return m_carpeta; }
    // Commands off (also with a folder), for a window whose record cannot have documents now.
    void setHabilitado(bool habilitado);
    // The commands' state again (the scanner may have been registered since).
    void actualizarComandos();

    QLabel* etiqueta() const { return m_etiqueta; }
    QPushButton* btnAsociar() const { return m_asociar; }
    QPushButton* btnRefrescar() const { return m_refrescar; }
    QPushButton* btnWord() const { return m_word; }
    QPushButton* btnEscanear() const { return m_escanear; }
    QTreeView* vista() const { return m_vista; }
    QFileSystemModel* modelo() const { return m_modelo; }
    // Names of the entries the view lists at its top level, as loaded so far.
    QStringList nombresMostrados() const;

    // The commands (failures are told; nothing happens without a folder).
    void refrescar();
    void asociar();                                   // asks the file, then asociarFichero
    ResultadoCopia asociarFichero(const QString& fichero);
    QString escanear();                               // the path stored, "" when none
    QString crearDocumento();                         // asks the name, then crearDocumento(nombre)
    QString crearDocumento(const QString& nombre);
    // Opens a file of the view with the desktop's program (folders open in the view).
    void abrir(const QModelIndex& indice);

signals:
    // The folder's contents changed through one of the commands.
    void documentosCambiados();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrar();

    QString m_carpeta;
    bool m_habilitado = true;
    QLabel* m_etiqueta;
    QPushButton* m_asociar;
    QPushButton* m_refrescar;
    QPushButton* m_word;
    QPushButton* m_escanear;
    QTreeView* m_vista;
    QFileSystemModel* m_modelo = nullptr;
};
