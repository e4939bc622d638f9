// Editors the record windows use, bound to fields through the Enlazador or on their own: a
// date box that can be empty, an amount box in the program's format, the account box
// "000-0000000", a picture box and the lookup list over a data set.
#pragma once

#include "consulta.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>

#include <functional>
#include <optional>

class ModeloConsulta;
class QPlainTextEdit;

// A date box (dd/MM/yyyy) that can be empty, with a calendar to pick from. The zero date
// 30.12.1899 shows as empty. A date that does not exist (31/02/2024) or is half typed is never
// turned into another one: the box refuses it when left, with a message, and keeps the focus.
// While it refuses, no command of its window runs (see GuardiaEditores below).
class EditorFecha : public QLineEdit {
    Q_OBJECT
public:
    explicit EditorFecha(QWidget* padre = nullptr);
    ~EditorFecha() override;

    QDate fecha() const;                  // invalid when empty or not a whole date
    void setFecha(const QDate& fecha);    // an invalid date or the zero date empties the box
    bool vacia() const;                   // nothing typed
    void limpiar() { setFecha(QDate()); }
    // Empty, or a date that exists.
    bool valida() const { return vacia() || fecha().isValid(); }
    // Why the text is refused ("" when it is valid).
    QString motivo() const;
    // True when valid; else tells the user why, puts the focus back in the box and returns false.
    bool comprobar();
    // Shows the calendar under the box (also Alt+Down and F4).
    void abrirCalendario();

signals:
    // The user typed a whole date, picked one, or emptied the box (invalid date).
    void fechaEditada(const QDate& fecha);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void textoEditado();
    QDate m_ultima;
};

// An amount box: shows the amount in the program's format, reads what the user types as an
// exact Currency (no floating point in between). What it cannot hold exactly (too many digits or
// decimals, a misplaced separator) is never turned into another amount: the box refuses it when
// left, with a message, and keeps the focus. While it refuses, no command of its window runs
// (see GuardiaEditores below).
class EditorImporte : public QLineEdit {
    Q_OBJECT
public:
    explicit EditorImporte(QWidget* padre = nullptr);
    ~EditorImporte() override;

    Currency importe() const;             // 0 when empty; the last valid amount while refused
    bool vacio() const;
    bool valido() const;
    QString motivo() const;               // why the text is refused ("" when valid)
    // True when valid; else tells the user why, puts the focus back in the box and returns false.
    bool comprobar();
    void setImporte(Currency importe);
    void setVacio();
    void setDecimales(int decimales);     // -1: the program's format
    void setConSimbolo(bool conSimbolo);
    // Never narrower than an amount up to -9.999.999,99 in its format (decimals, symbol): a
    // layout does not squeeze it below what shows such an amount whole.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // The user typed an amount (or emptied the box: 0 and vacio()).
    void importeEditado(Currency importe);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void textoEditado();
    int decimales() const;
    QString formatear(Currency c) const;
    int anchoImporte() const;
    Currency m_ultimo;
    bool m_ultimoVacio = false;
    int m_decimales = -1;
    bool m_conSimbolo = false;
};

// A time box (HH:mm) that takes a time the way a clerk types it: once the box is entered (by
// Tab or a click), clicked again, or after Ctrl+A or Home, the digits typed replace the whole
// time, hours first and then minutes: "1030", "10:30" and "10.30" give 10:30, "930" and "9:30"
// give 09:30, "8" gives 08:00. A digit that cannot follow (25 hours, 61 minutes) is not taken;
// Backspace starts the time again. The arrows, Up and Down still move and step one part of it,
// and a digit typed after them changes that part only.
class EditorHora : public QTimeEdit {
    Q_OBJECT
public:
    explicit EditorHora(QWidget* padre = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void empezar();
    bool teclear(const QString& texto); // true when the key was taken as part of a whole time
    void mostrar();

    bool m_nueva = true; // the next digit starts a whole time
    int m_posicion = -1; // the next of the four digits HHmm to type; -1: not typing a whole time
    int m_cifras[4] = {0, 0, 0, 0};
};

// A text box of many lines that takes no more than `longitud` characters, as a one-line box
// with its maximum length: what is typed or pasted beyond it does not go in.
void LimitarTexto(QPlainTextEdit* caja, int longitud);
// Takes out of `caja` what goes beyond `longitud` characters (what was just typed or pasted at
// the cursor); true when something was taken out.
bool RecortarTexto(QPlainTextEdit* caja, int longitud);

// The date and amount boxes under `raiz` the user can type in (also those on a tab page not
// shown): the first one holding what it cannot represent is told (its message, its page brought
// forward, the focus in it) and false returned. Windows run it before a step that writes what
// the boxes hold.
bool ComprobarEditores(QWidget* raiz);

// The one guard of every window with date or amount boxes, put on the application by the first
// box made: while a box the user can type in refuses its text, nothing in its window (its
// sub-window, inside the main window) that could carry the text anywhere takes place. A button
// pressed (by mouse, however fast press and release come), a mnemonic or shortcut of a button,
// action or QShortcut, an item of the window's own pop-up menus, Enter, Space on a button, Tab
// out of the box, a click into another field: the event is dropped, the box tells why it refuses
// and keeps the focus. Commands that give up ("Cancelar", "Cerrar", "Salir", the reject button of
// a QDialogButtonBox, or any object whose property "abandona" is true) and Esc go through; a
// property "abandona" false puts a command so named under the guard.
namespace GuardiaEditores {
// The box in use under the window or sub-window of `objeto` (a widget, an action, a QShortcut)
// that refuses its text; null when none does.
QLineEdit* editorRechazado(QObject* objeto);
// True when the command `objeto` gives up rather than writes.
bool abandona(const QObject* objeto);
} // namespace GuardiaEditores

// The account box: mask "000-0000000", the dash kept in the text, so an empty box reads "-".
// With a selector, any key but backspace opens the account picker (the key carried in) and
// backspace empties the box.
class EditorCuenta : public QLineEdit {
    Q_OBJECT
public:
    using Selector = std::function<std::optional<QString>(const QString& tecla)>;
    explicit EditorCuenta(QWidget* padre = nullptr);

    QString cuenta() const { return text(); }   // "-" when empty
    void setCuenta(const QString& cuenta);
    bool vacia() const;
    void setSelector(Selector selector) { m_selector = std::move(selector); }

signals:
    void cuentaEditada(const QString& cuenta);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Selector m_selector;
};

// A picture stored as a blob (BMP, PNG, JPEG: the bytes as they came).
class EditorImagen : public QLabel {
    Q_OBJECT
public:
    explicit EditorImagen(QWidget* padre = nullptr);

    void setDatos(const QByteArray& datos);
    const QByteArray& datos() const { return m_datos; }
    // The user's commands: load a picture file, or take the picture away.
    bool cargarFichero(const QString& ruta);
    void borrar();

signals:
    void datosEditados(const QByteArray& datos);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void pintar();
    QByteArray m_datos;
    QPixmap m_imagen;
};

// Lookup list over a data set: shows one or more fields of its rows and holds the key of the
// chosen row. The list is read again, to its end, whenever it drops down; typing a letter or a
// digit in the closed box drops it down; backspace empties it.
class ComboBusqueda : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBusqueda(QWidget* padre = nullptr);
    ~ComboBusqueda() override;

    // The list is a data set of the window (opened by the window, or on first use).
    void setLista(Consulta* lista, const QString& campoClave, const QStringList& camposMostrados);
    // The list is a query of the box's own on the main database.
    void setSqlLista(const QString& sql, const QString& campoClave, const QStringList& camposMostrados);
    Consulta* lista() const { return m_lista.data(); }

    QVariant clave() const { return m_clave; }       // null when nothing is chosen
    void setClave(const QVariant& clave);
    QString textoMostrado() const { return currentText(); }
    // Another field of the chosen row (null when nothing is chosen).
    QVariant valorLista(const QString& campo) const;
    // Reads the list again and to its end, keeping the chosen key.
    void releer();

    void showPopup() override;

signals:
    // The user chose a row or emptied the box.
    void claveEditada(const QVariant& clave);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void sincronizar();
    void elegida(int fila);
    bool abrirLista();

    QPointer<Consulta> m_lista;
    ModeloConsulta* m_modelo = nullptr;
    QString m_campoClave;
    QVariant m_clave;
    bool m_sincronizando = false;
};
