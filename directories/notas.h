// The notes of a party (OBSERVACIONES): a rich-text editor under its formatting bar (font name
// and size, bold, italic, underline, text and background colour, alignment), kept in the column
// as RTF. Every party and client window places one and binds it to its list query:
//
//     notas = new EditorNotas(ui->tsNotas);          // or a QWidget promoted to EditorNotas in the .ui
//     ui->tsNotas->layout()->addWidget(notas);
//     notas->enlazar(enlazador);                     // the window's Enlazador over qryDatos
//
// Showing a row's notes edits nothing; typing or formatting puts the row into edit and writes
// the note to the field as RTF (null when emptied).
#pragma once

#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class Enlazador;
class QAction;
class QActionGroup;
class QFontComboBox;
class QMenu;
class QSpinBox;
class QTextEdit;
class QToolBar;
class QToolButton;

class EditorNotas : public QWidget {
    Q_OBJECT
public:
    explicit EditorNotas(QWidget* padre = nullptr);
    ~EditorNotas() override;

    // Binds the editor to a field of the binder's data set: it shows the field of the current
    // row (RTF, plain text or null) and writing in it puts the row into edit with the note as RTF.
    void enlazar(Enlazador* enlazador, const QString& campo = QStringLiteral("OBSERVACIONES"));

    // The note as it would be stored: RTF, or null when it holds no text.
    QVariant valor() const;
    // Shows a stored note without counting it as an edit.
    void mostrarValor(const QVariant& valor);

    QTextEdit* editor() const { return Editor; }
    QToolBar* barra() const { return FormatBar; }

    // The current text attributes: those of the selection's first character when something is
    // selected, otherwise those the next typed text takes.
    QTextCharFormat CurrText() const;

    // (Re)builds the 17 items of both colour menus.
    void CrearMenusColor();

    // What the bar's controls do; the buttons and menus call them.
    void ColorMenuPopup();
    void BackgroundMenuPopup();
    void ColorItemClick(QAction* item);
    void BackgroundItemClick(QAction* item);
    void BoldBtnClick();
    void ItalicBtnClick();
    void UnderlineBtnClick();
    void LeftBtnClick();
    void CenterBtnClick();
    void RightBtnClick();
    void FontNameChange();
    void FontSizeChange();

    // The colour an item of a colour menu stands for: nothing for "Automatic" (the text keeps no
    // colour of its own and shows the system's).
    static std::optional<QRgb> colorDeItem(const QAction* item);

private:
    void cambiarFormato(const std::function<void(QTextCharFormat&)>& cambio);
    void alinear(int tag);
    void documentoCambiado();
    void cargar(const QVariant& valor);
    void marcarColor(QMenu* menu, std::optional<QRgb> actual);
    void llenarMenu(QMenu* menu, QActionGroup*& grupo, uint32_t automatico, void (EditorNotas::*accion)(QAction*));

    QTextEdit* Editor;
    QToolBar* FormatBar;
    QFontComboBox* FontName;
    QSpinBox* FontSize;
    QToolButton* BoldBtn;
    QToolButton* ItalicBtn;
    QToolButton* UnderlineBtn;
    QToolButton* ColorBtn;
    QToolButton* BackgroundBtn;
    QToolButton* LeftBtn;
    QToolButton* CenterBtn;
    QToolButton* RightBtn;
    QMenu* ColorMenu;
    QMenu* BackgroundMenu;
    QActionGroup* m_grupoColor = nullptr;
    QActionGroup* m_grupoFondo = nullptr;

    QPointer<Enlazador> m_enlazador;
    QString m_campo;
    bool m_cargando = false;   // a note is being shown: no edit
    bool m_escribiendo = false; // the field is being written from the editor
};
