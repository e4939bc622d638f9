// The template editor: the stored document is written to a working file and opened with the
// desktop's word processor; this window stays beside it with the placeholders to paste into it
// (data fields from the source's catalogue and the special ones), the page orientation, the
// import of a .docx file, and "Guardar", which stores the working file in the template.
// Closing the window while the word processor still has the document open keeps the working
// file, unless the user says otherwise: what is saved in it afterwards still reaches the
// template, and the file goes once the word processor has closed it.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class Consulta;
class QAction;
class QTimer;
class QLabel;
class QMenu;

namespace Ui {
class TFormEditarWord;
}

// Watches a template's working file after its editor has closed while the word processor still
// had it open: every version saved in it (a whole .docx) is stored in the template, and once the
// word processor has let it go the file is removed and the watcher ends.
class VigilantePlantilla : public QObject {
    Q_OBJECT
public:
    // `guardado`: what the template holds now.
    VigilantePlantilla(const QString& fichero, int codListado, const QByteArray& guardado, QObject* padre = nullptr);
    ~VigilantePlantilla() override;

    const QString& fichero() const { return m_fichero; }
    // Looks at the file once: stores a new version, ends when the file is no longer in use.
    void revisar();

    // The watchers running now.
    static QList<VigilantePlantilla*> activos();

private:
    QString m_fichero;
    int m_codListado;
    QByteArray m_guardado;
    QTimer* m_reloj;
};

class TFormEditarWord : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditarWord(QWidget* parent = nullptr);
    ~TFormEditarWord() override;

    // The template by its code, its row held in edit. Throws ErrorInforme
    // "No existe el informe " + code when there is none.
    void abrirPlantilla(const QString& nombreCorto);

    // The working file the word processor edits.
    QString nombreDocumentoTemporal;
    // The template's data source.
    int codFuente = 0;
    // "select inf.* from list_informe inf where nombrecorto = :nombrecorto" (templates database).
    Consulta* qryDatos = nullptr;

    // A command by its component name (acInsertarCampo, acGuardar, acApaisada...); the special
    // placeholders are acEspecial0..acEspecial5.
    QAction* accion(const QString& nombre) const;
    QMenu* menuEspeciales() const { return m_especiales; }
    QLabel* lblCampo() const;

    // "Insertar campos de datos": the field picker; the chosen field goes to the clipboard.
    void insertarCampo();
    // Puts a placeholder on the clipboard for the user to paste and shows it.
    void insertarTexto(const QString& texto);
    // "Orientación Apaisada" / "Orientación Vertical" on the working file.
    void orientacion(bool apaisada);
    // Replaces the working file by a .docx file and opens it. False (and a message) when the file
    // is not a .docx.
    bool importarDocumento(const QString& fichero);
    // Opens the working file with the word processor again.
    void abrirDocumento();
    // "Guardar": the working file goes into the template and is made durable. False (and a
    // message) when the file is not a .docx.
    bool guardar();
    // The working file differs from what the template holds.
    bool hayCambios() const;
    // The watcher the working file was handed to when the window closed (null when none).
    VigilantePlantilla* vigilante() const { return m_vigilante.data(); }

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Asks about unsaved changes; false keeps the window open.
    bool puedeCerrar();
    void liberar();
    QByteArray leerTrabajo() const;
    bool escribirTrabajo(const QByteArray& datos);

    std::unique_ptr<Ui::TFormEditarWord> ui;
    QMenu* m_especiales = nullptr;
    QByteArray m_guardado;
    bool m_abierto = false;
    bool m_cerrando = false;
    int m_codListado = 0;
    QPointer<VigilantePlantilla> m_vigilante;
};
