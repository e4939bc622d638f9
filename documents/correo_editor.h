// The mail window's HTML editor: a rich-text editor under a small formatting bar (font, size,
// bold, italic, underline, colour, alignment, bullets) that reads and writes HTML documents.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QFontComboBox;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

class THTMLed : public QWidget {
    Q_OBJECT
public:
    explicit THTMLed(QWidget* padre = nullptr);

    // The whole document (what message and signature files keep).
    QString allHTML() const;
    // The document as it goes in a mail and in the case file's mail history.
    QString DocumentHTML() const;
    // The document as plain text.
    QString DocumentText() const;
    // Loads a file (a path or a file: URL) as HTML, decoded as correo::DecodificarTexto says, its
    // pictures looked up beside it. False, with the reason in *error, when it cannot be read
    // (web addresses are not fetched). openEntireDoc is kept for the callers' sake: the whole
    // file is always loaded.
    bool Open_document(const QString& ruta, bool openEntireDoc = true, QString* error = nullptr);
    // Replaces the document with HTML text.
    void setHTML(const QString& html);
    void limpiar();
    // True when the document holds no text and no picture.
    bool vacio() const;

    QTextEdit* texto() const { return m_texto; }
    QToolBar* barra() const { return m_barra; }

private:
    void cambiarFormato(const std::function<void(QTextCharFormat&)>& cambio);
    void seguirFormato();

    QToolBar* m_barra;
    QTextEdit* m_texto;
    QFontComboBox* m_fuente;
    QSpinBox* m_tamano;
};
