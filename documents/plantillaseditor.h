// The template editor: the stored document is written to a working file and opened with the
// desktop's word processor; this window stays beside it with the placeholders to paste into it
// (data fields from the source's catalogue and the special ones), the page orientation, the
// import of a .docx file, and "Guardar", which stores the working file in the template.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

class Consulta;
class QAction;
class QLabel;
class QMenu;

namespace Ui {
class TFormEditarWord;
}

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
};
