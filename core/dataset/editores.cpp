// The record windows' editors: see editores.h.
#include "editores.h"

#include "modeloconsulta.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- EditorFecha

namespace {
// Used both to read typed text and to write a date, so a date written by setFecha always reads
// back whole; it matches the input mask's two, two and four digits.
const QString FormatoFecha = QStringLiteral("dd/MM/yyyy");

// A modal window other than the box's own is in front (a message being shown): the box's
// refusal waits for the next time it is left.
bool otraVentanaModal(const QWidget* caja)
{
    // When the box is itself inside a modal dialog, that dialog is the active modal widget and
    // counts as the box's own window, not as another.
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != caja->window();
}

// Every date and amount box alive, for the guard of the windows.
QList<QLineEdit*>& editoresVivos()
{
    // A function-local static built on first use; boxes add themselves in vigilar() and leave in
    // their destructors, so the guard can tell date and amount boxes from any other line box with
    // contains().
    static QList<QLineEdit*> lista;
    return lista;
}

// Declared ahead so the constructors below can register their boxes; the definition comes further
// down, together with the guard it installs.
void vigilar(QLineEdit* editor);

// A box the user can type in: enabled, writable and shown in its window, or on a page of a
// stack (a tab) that is not the one in front.
bool enUso(const QLineEdit* w)
{
    // A disabled or read-only box never refuses a command, whatever its text.
    if (!w->isEnabled() || w->isReadOnly()) return false;
    const QWidget* ventana = w->window();
    // Each ancestor up to the window is checked; a page of a stack counts even when hidden, so a
    // wrong date on a tab at the back still holds its window.
    for (const QWidget* p = w; p && p != ventana; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
    return true;
}

// Brings forward the tab pages that hold the box.
void mostrarPaginas(QWidget* w)
{
    // Goes from the box outwards, making each page that holds it the current one, through the
    // QTabWidget when the stack is a tab widget's so its tab bar follows.
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        auto* pila = qobject_cast<QStackedWidget*>(p->parentWidget());
        if (!pila || pila->currentWidget() == p) continue;
        if (auto* pestanas = qobject_cast<QTabWidget*>(pila->parentWidget())) pestanas->setCurrentWidget(p);
        else pila->setCurrentWidget(p);
    }
}

// Tells why the box refuses and puts the focus back in it.
void avisar(QLineEdit* caja, const QString& motivo)
{
    // The message is modal, so the pages come forward and the focus moves only once the user has
    // closed it.
    MostrarMensaje(motivo, mtAtencion, mbOk);
    mostrarPaginas(caja);
    caja->setFocus(Qt::OtherFocusReason);
    // The whole text is selected, so that the next key typed replaces the refused value.
    caja->selectAll();
}
} // namespace

// Registers the box with the guard before anything else; the first box also installs the guard.
EditorFecha::EditorFecha(QWidget* padre) : QLineEdit(padre)
{
    vigilar(this);
    setInputMask(QStringLiteral("00/00/0000;_"));
    // The down-arrow at the right end of the box opens the same calendar as F4.
    QAction* calendario = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendario->setToolTip(QStringLiteral("Calendario"));
    connect(calendario, &QAction::triggered, this, &EditorFecha::abrirCalendario);
    // textEdited comes only from the user, so setFecha() writes the box without emitting
    // fechaEditada.
    connect(this, &QLineEdit::textEdited, this, &EditorFecha::textoEditado);
}

bool EditorFecha::vacia() const
{
    // The mask's slashes and blanks are not digits, so a box showing only "__/__/____" counts as
    // empty.
    for (const QChar c : text())
        if (c.isDigit()) return false;
    return true;
}

QDate EditorFecha::fecha() const
{
    // An empty box reads as an invalid date, which callers treat as a null field.
    if (vacia()) return {};
    // Half-typed text such as "12/03/20" does not parse either and also gives an invalid date.
    return QDate::fromString(text(), FormatoFecha);
}

void EditorFecha::setFecha(const QDate& fecha)
{
    // The zero date is shown as an empty box, as ValorCampo::fechaVacia() treats it.
    const bool vacio = !fecha.isValid() || fecha == QDate(1899, 12, 30);
    // The last whole date is kept, so a later half-typed edit leaves it unchanged.
    m_ultima = vacio ? QDate() : fecha;
    setText(vacio ? QString() : fecha.toString(FormatoFecha));
}

void EditorFecha::textoEditado()
{
    if (vacia()) {
        // Clearing every digit emits an invalid date, so a bound field is set to null.
        m_ultima = QDate();
        emit fechaEditada(QDate());
        return;
    }
    const QDate f = fecha();
    if (!f.isValid()) return; // not a whole date yet
    m_ultima = f;
    emit fechaEditada(f);
}

QString EditorFecha::motivo() const
{
    if (valida()) return {};
    // Fewer than eight digits is incomplete, as in "12/03/20__"; eight digits that make no real
    // date, as in 31/02/2024, do not exist.
    int digitos = 0;
    for (const QChar c : text())
        if (c.isDigit()) ++digitos;
    if (digitos < 8)
        return QStringLiteral("La fecha %1 está incompleta: escriba el día, el mes y el año (dd/mm/aaaa).").arg(displayText());
    return QStringLiteral("La fecha %1 no existe: escriba una fecha válida (dd/mm/aaaa).").arg(displayText());
}

// Leaves the list of live boxes, so the guard never reaches a destroyed box.
EditorFecha::~EditorFecha() { editoresVivos().removeOne(this); }

bool EditorFecha::comprobar()
{
    if (valida()) return true;
    avisar(this, motivo());
    return false;
}

void EditorFecha::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A date that does not exist or is half typed is refused, never replaced by another; the
    // message waits until the focus has moved (a message box takes it too), unless the guard of
    // the window has already told it and put the focus back.
    if (!valida() && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        QTimer::singleShot(0, this, [this] {
            // The check is repeated a turn of the event loop later: by then the text may have been
            // put right, the guard may have put the focus back, or the box may be hidden, disabled
            // or under another modal window.
            if (!valida() && window()->focusWidget() != this && isVisible() && isEnabled() && !isReadOnly() && !otraVentanaModal(this)) comprobar();
        });
}

void EditorFecha::keyPressEvent(QKeyEvent* e)
{
    // F4 or Alt+Down opens the calendar, as on a drop-down box.
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && e->modifiers() & Qt::AltModifier)) {
        abrirCalendario();
        return;
    }
    // Enter on a date that is not valid is answered here, so it never reaches the window's default
    // button.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !valida()) {
        comprobar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void EditorFecha::abrirCalendario()
{
    // A read-only box opens no calendar.
    if (isReadOnly()) return;
    // A pop-up that closes on any click outside it; WA_DeleteOnClose deletes it when it closes.
    auto* marco = new QWidget(this, Qt::Popup);
    marco->setAttribute(Qt::WA_DeleteOnClose);
    auto* cal = new QCalendarWidget(marco);
    cal->setGridVisible(true);
    // Opens on the box's own date, else on today.
    cal->setSelectedDate(fecha().isValid() ? fecha() : QDate::currentDate());
    auto* capa = new QVBoxLayout(marco);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(cal);
    connect(cal, &QCalendarWidget::clicked, this, [this, marco](const QDate& d) {
        // setFecha() does not emit textEdited, so the signal is sent explicitly before the pop-up
        // closes.
        setFecha(d);
        emit fechaEditada(d);
        marco->close();
    });
    // Placed right under the box, in screen coordinates.
    marco->move(mapToGlobal(QPoint(0, height())));
    marco->show();
    cal->setFocus();
}

// ---------------------------------------------------------------- EditorHora

EditorHora::EditorHora(QWidget* padre) : QTimeEdit(padre)
{
    // Hours and minutes only, on a 24-hour clock.
    setDisplayFormat(QStringLiteral("HH:mm"));
    // A click lands on the inner line box, not on this one.
    lineEdit()->installEventFilter(this);
}

void EditorHora::empezar()
{
    // The next digit starts a new time; m_posicion -1 means no time is being typed digit by digit.
    m_nueva = true;
    m_posicion = -1;
}

void EditorHora::focusInEvent(QFocusEvent* e)
{
    empezar();
    QTimeEdit::focusInEvent(e);
}

bool EditorHora::eventFilter(QObject* objeto, QEvent* e)
{
    // A click in the inner box starts typing afresh, as gaining the focus does.
    if (objeto == lineEdit() && e->type() == QEvent::MouseButtonPress) empezar();
    return QTimeEdit::eventFilter(objeto, e);
}

void EditorHora::mostrar()
{
    // Hours typed as one digit so far are that hour; one digit of the minutes is their tens.
    const int horas = m_posicion == 1 ? m_cifras[0] : m_cifras[0] * 10 + m_cifras[1];
    // Example: after "1" and "4", m_posicion is 2 and the hours are 14, giving 14:00; after a
    // single "1" the hours are 1, giving 01:00.
    const int minutos = m_cifras[2] * 10 + m_cifras[3];
    setTime(QTime(horas, minutos));
    static const int kCursor[] = {0, 1, 3, 4, 5}; // in "HH:mm", after each digit typed
    // setTime() rewrites the text, so the cursor is placed again afterwards.
    lineEdit()->setCursorPosition(kCursor[m_posicion]);
}

bool EditorHora::teclear(const QString& texto)
{
    // Pasted text or keys that produce no character are left to QTimeEdit.
    if (texto.size() != 1) return false;
    const QChar c = texto.at(0);
    const bool separador = c == QLatin1Char(':') || c == QLatin1Char('.') || c == QLatin1Char(',');
    if (!c.isDigit() && !separador) return false;
    // The first digit after empezar() clears all four digits; a separator typed first is not taken
    // and reaches QTimeEdit.
    if (m_nueva && c.isDigit()) {
        m_nueva = false;
        m_posicion = 0;
        for (int& d : m_cifras) d = 0;
    }
    if (m_posicion < 0) return false;
    if (separador) {
        // "9:" is nine o'clock; elsewhere the separator only stands between what is typed.
        if (m_posicion == 1) {
            // Example: "1:" moves the 1 into the units of the hour, giving 01, and goes on to the
            // minutes.
            m_cifras[1] = m_cifras[0];
            m_cifras[0] = 0;
            m_posicion = 2;
            mostrar();
        }
        // A separator typed anywhere else is swallowed and changes nothing.
        return true;
    }
    const int d = c.digitValue();
    switch (m_posicion) {
    case 0:
        if (d > 2) { // 3 to 9 can only be the hour itself
            m_cifras[1] = d;
            m_posicion = 2;
        } else {
            m_cifras[0] = d;
            m_posicion = 1;
        }
        break;
    case 1:
        // "25" is refused: 2*10+5 is over 23, and the digit is swallowed rather than passed on.
        if (m_cifras[0] * 10 + d > 23) return true;
        m_cifras[1] = d;
        m_posicion = 2;
        break;
    case 2:
        // The tens of the minutes go up to 5; a larger digit is swallowed.
        if (d > 5) return true;
        m_cifras[2] = d;
        m_posicion = 3;
        break;
    case 3:
        m_cifras[3] = d;
        m_posicion = 4;
        break;
    default: return true; // the time is whole
    }
    mostrar();
    return true;
}

void EditorHora::keyPressEvent(QKeyEvent* e)
{
    if (isReadOnly()) {
        QTimeEdit::keyPressEvent(e);
        return;
    }
    // Keypad and Shift are ignored, so keypad digits and shifted digit keys count as plain digits.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // After select-all or Home has done its usual work, digit entry starts again from the first
    // digit.
    if (e->matches(QKeySequence::SelectAll) || (e->key() == Qt::Key_Home && mods == Qt::NoModifier)) {
        QTimeEdit::keyPressEvent(e);
        empezar();
        return;
    }
    if (mods == Qt::NoModifier && (m_nueva || m_posicion >= 0)) {
        // Backspace drops the digits typed so far but leaves the time shown; the next digit starts
        // a new one.
        if (e->key() == Qt::Key_Backspace && m_posicion >= 0) {
            m_nueva = true;
            m_posicion = -1;
            e->accept();
            return;
        }
        // teclear() returns false for anything that is neither a digit nor a separator, and the
        // key goes on below.
        if (teclear(e->text())) {
            e->accept();
            return;
        }
    }
    // Any other key (arrows, Up, Down, Tab, Enter) leaves the whole time as it is.
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        break;
    default:
        // Any other key leaves digit entry, and QTimeEdit handles the typing until the next focus
        // or click restarts it.
        m_nueva = false;
        m_posicion = -1;
    }
    QTimeEdit::keyPressEvent(e);
}

bool RecortarTexto(QPlainTextEdit* caja, int longitud)
{
    // Counts the characters over the limit.
    const int exceso = int(caja->toPlainText().size()) - longitud;
    // A limit of zero or less means no limit.
    if (longitud <= 0 || exceso <= 0) return false;
    // What just went in at the cursor beyond the limit comes out again; text set from outside
    // (the cursor at its start) loses its end.
    QTextCursor c = caja->textCursor();
    const int pos = c.position();
    // Example: limit 10, and 3 characters pasted at position 5 make 12; the cursor is at 8, so
    // characters 6 to 8 are taken out and the last two pasted characters go.
    if (pos >= exceso) {
        c.setPosition(pos - exceso);
        c.setPosition(pos, QTextCursor::KeepAnchor);
    } else {
        c.setPosition(longitud);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    // Removing the text emits textChanged again; that second call finds no excess and returns
    // false.
    c.removeSelectedText();
    caja->setTextCursor(c);
    return true;
}

void LimitarTexto(QPlainTextEdit* caja, int longitud)
{
    // The box is the connection's context, so the connection ends when the box is destroyed.
    QObject::connect(caja, &QPlainTextEdit::textChanged, caja, [caja, longitud] { RecortarTexto(caja, longitud); });
}

// ---------------------------------------------------------------- EditorImporte

EditorImporte::EditorImporte(QWidget* padre) : QLineEdit(padre)
{
    vigilar(this);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &EditorImporte::textoEditado);
    // The box starts showing a formatted zero amount, not an empty one.
    setImporte(Currency());
}

QString EditorImporte::formatear(Currency c) const { return formatearImporte(c, m_conSimbolo, m_decimales); }

int EditorImporte::anchoImporte() const
{
    // A negative amount with seven integer digits, formatted as this box formats, so the box
    // always has room for it.
    const QString muestra = QLatin1Char('-') + formatear(Currency::deTexto(QStringLiteral("9999999.99")));
    const QMargins m = textMargins();
    // As QLineEdit measures its own text: two pixels of margin each side and the cursor.
    const int texto = fontMetrics().horizontalAdvance(muestra) + 4 + 1 + m.left() + m.right();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // The style adds the frame around the text width.
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(texto, fontMetrics().height()), this).width();
}

QSize EditorImporte::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    s.setWidth(std::max(s.width(), anchoImporte()));
    return s;
}

QSize EditorImporte::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    s.setWidth(std::max(s.width(), anchoImporte()));
    return s;
}

// A negative m_decimales follows the program's number format.
int EditorImporte::decimales() const { return m_decimales >= 0 ? m_decimales : formatoNumeros().decimales; }

bool EditorImporte::vacio() const { return text().trimmed().isEmpty(); }

bool EditorImporte::valido() const { return leerImporteExacto(text(), decimales()).has_value(); }

QString EditorImporte::motivo() const
{
    QString m;
    leerImporteExacto(text(), decimales(), &m);
    return m;
}

EditorImporte::~EditorImporte() { editoresVivos().removeOne(this); }

bool EditorImporte::comprobar()
{
    if (valido()) return true;
    avisar(this, motivo());
    return false;
}

Currency EditorImporte::importe() const
{
    // An empty box reads as a zero Currency.
    if (vacio()) return {};
    const std::optional<Currency> c = leerImporteExacto(text(), decimales());
    // Text that does not read as an amount gives the last good amount.
    return c ? *c : m_ultimo;
}

void EditorImporte::setImporte(Currency importe)
{
    m_ultimo = importe;
    m_ultimoVacio = false;
    setText(formatear(importe));
}

void EditorImporte::setVacio()
{
    m_ultimo = Currency();
    m_ultimoVacio = true;
    clear();
}

void EditorImporte::setDecimales(int decimales)
{
    m_decimales = decimales;
    // Writes the last amount again in the new format; an empty box stays empty.
    if (!m_ultimoVacio) setText(formatear(m_ultimo));
    // The size hints depend on the format, so layouts have to measure the box again.
    updateGeometry();
}

void EditorImporte::setConSimbolo(bool conSimbolo)
{
    m_conSimbolo = conSimbolo;
    if (!m_ultimoVacio) setText(formatear(m_ultimo));
    updateGeometry();
}

void EditorImporte::textoEditado()
{
    if (vacio()) {
        // Clearing the box emits a zero amount and marks it empty, so leaving the box keeps it
        // blank.
        m_ultimo = Currency();
        m_ultimoVacio = true;
        emit importeEditado(Currency());
        return;
    }
    const std::optional<Currency> c = leerImporteExacto(text(), decimales());
    if (!c) return; // "-" or "1," while typing, or refused when left
    m_ultimo = *c;
    m_ultimoVacio = false;
    emit importeEditado(*c);
}

void EditorImporte::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!valido()) {
        // Refused, never rewritten as another amount; the message waits until the focus has
        // moved (a message box takes it too).
        if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (!valido() && window()->focusWidget() != this && isVisible() && isEnabled() && !isReadOnly() && !otraVentanaModal(this)) comprobar();
            });
        return;
    }
    // A valid amount is rewritten in the box's own format on leaving, from the value last emitted.
    if (m_ultimoVacio) clear();
    else setText(formatear(m_ultimo));
}

void EditorImporte::keyPressEvent(QKeyEvent* e)
{
    // Only what an amount is made of reaches the box.
    const QString t = e->text();
    // Letters are dropped unless Ctrl or Alt is held, so shortcuts such as Ctrl+C still work.
    if (!t.isEmpty() && t.at(0).isLetter() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
    // Enter on text that is not an amount is answered here, not by the default button.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !valido()) {
        comprobar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------- all of a window

namespace {

// Only date and amount boxes can refuse; any other line box never does.
bool rechaza(const QLineEdit* w)
{
    if (auto* f = qobject_cast<const EditorFecha*>(w)) return !f->valida();
    if (auto* i = qobject_cast<const EditorImporte*>(w)) return !i->valido();
    return false;
}

bool comprobarCaja(QLineEdit* w)
{
    if (auto* f = qobject_cast<EditorFecha*>(w)) return f->comprobar();
    if (auto* i = qobject_cast<EditorImporte*>(w)) return i->comprobar();
    return true;
}

} // namespace

// Date boxes are checked before amount boxes, and the first refusal stops the check, so only one
// message is shown; a null root passes.
bool ComprobarEditores(QWidget* raiz)
{
    if (!raiz) return true;
    for (EditorFecha* f : raiz->findChildren<EditorFecha*>())
        if (enUso(f) && !f->comprobar()) return false;
    for (EditorImporte* i : raiz->findChildren<EditorImporte*>())
        if (enUso(i) && !i->comprobar()) return false;
    return true;
}

// ---------------------------------------------------------------- the guard of the windows

namespace {

// Where a box's text goes: its sub-window inside the main window, else its window.
QWidget* ambito(QWidget* w)
{
    // The nearest sub-window or window above the box: the area whose commands the box holds back.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p) || p->isWindow()) return p;
    }
    return w;
}

// The widget a command belongs to: a widget itself; the widget an action or a QShortcut was
// made for; for a pop-up menu, the widget that opened it (a menu of the main window's bar
// belongs to no sub-window).
QWidget* duenoDe(QObject* objeto)
{
    QObject* o = objeto;
    if (auto* a = qobject_cast<QAction*>(o)) {
        o = a->parent();
        // An action whose parent is not a widget takes the first widget it has been added to.
        if (!qobject_cast<QWidget*>(o))
            for (QObject* asociado : a->associatedObjects())
                if (qobject_cast<QWidget*>(asociado)) {
                    o = asociado;
                    break;
                }
    } else if (auto* s = qobject_cast<QShortcut*>(o)) {
        o = s->parent();
    }
    auto* w = qobject_cast<QWidget*>(o);
    while (qobject_cast<QMenu*>(w)) w = w->parentWidget();
    return w;
}

QString sinAtajo(QString t)
{
    // "&Cancelar" becomes "Cancelar", so the mnemonic does not spoil the match by text.
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

// The application-wide event filter: it stops clicks, keys, menu choices and shortcuts aimed at a
// window while one of that window's date or amount boxes refuses its text.
class Guardia : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return raton(o, static_cast<QMouseEvent*>(e));
        case QEvent::MouseButtonRelease:
            // A menu acts on release, so the action under the pointer is the one being chosen.
            if (auto* menu = qobject_cast<QMenu*>(o)) return eleccionMenu(menu, menu->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
            return false;
        case QEvent::KeyPress:
            return tecla(o, static_cast<QKeyEvent*>(e));
        case QEvent::Shortcut:
            return atajo(o);
        default:
            return false;
        }
    }

private:
    // Stops the event when a box of the command's window refuses: the box tells why.
    bool detener(QObject* comando, QWidget* dueno)
    {
        // A command that leaves the window, such as Cancelar, is never held back.
        if (!dueno || GuardiaEditores::abandona(comando)) return false;
        QLineEdit* caja = editorDe(dueno);
        if (!caja) return false;
        // While a refusal's message is open, further commands are stopped without showing another
        // one.
        if (m_avisando) return true;
        m_avisando = true;
        // Pop-up menus go first: the message is the window's answer to the command.
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        comprobarCaja(caja);
        m_avisando = false;
        return true;
    }

    // The refusing box of the dueno's window, unless the event is for the box itself.
    static QLineEdit* editorDe(QWidget* dueno)
    {
        QLineEdit* caja = GuardiaEditores::editorRechazado(dueno);
        // Events for the refusing box itself or for a widget inside it go through.
        if (!caja || caja == dueno || caja->isAncestorOf(dueno)) return nullptr;
        return caja;
    }

    bool raton(QObject* o, QMouseEvent*)
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isEnabled()) return false;
        // Buttons are stopped on the press, so their clicked signal never fires.
        if (qobject_cast<QAbstractButton*>(w)) return detener(w, w);
        // A click that would take the focus out of the box.
        QWidget* foco = w;
        // Clicks on tables and text land on the scroll area's viewport; the focus policy that
        // matters is the area's.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w) foco = area;
        // The frame of a sub-window (moving it, its close button) is no field.
        if (qobject_cast<QMdiSubWindow*>(foco) || !(foco->focusPolicy() & Qt::ClickFocus)) return false;
        return detener(foco, foco);
    }

    bool eleccionMenu(QMenu* menu, QAction* a)
    {
        // Submenus, separators and disabled actions do nothing when chosen, so they pass.
        if (!a || a->menu() || a->isSeparator() || !a->isEnabled()) return false;
        return detener(a, duenoDe(menu));
    }

    bool tecla(QObject* o, QKeyEvent* k)
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        const int t = k->key();
        const bool intro = t == Qt::Key_Return || t == Qt::Key_Enter;
        // Enter on an open menu chooses its highlighted action.
        if (auto* menu = qobject_cast<QMenu*>(w)) return intro && eleccionMenu(menu, menu->activeAction());
        // Only date and amount boxes are in the list; other line boxes skip this branch.
        if (auto* caja = qobject_cast<QLineEdit*>(w); caja && editoresVivos().contains(caja)) {
            if (rechaza(caja) && enUso(caja)) {
                // Out of the box, or Enter to a default button: the box refuses at once.
                if (!intro && t != Qt::Key_Tab && t != Qt::Key_Backtab) return false;
                // The message is not repeated while one is already being shown.
                if (!m_avisando) comprobarCaja(caja);
                return true;
            }
        }
        if (intro) {
            // A new line of a text is no command.
            if (auto* te = qobject_cast<QTextEdit*>(w); te && !te->isReadOnly()) return false;
            if (auto* pe = qobject_cast<QPlainTextEdit*>(w); pe && !pe->isReadOnly()) return false;
            return detener(w, w);
        }
        // Space presses a focused button, so it is held back like a click.
        if (t == Qt::Key_Space && qobject_cast<QAbstractButton*>(w)) return detener(w, w);
        return false;
    }

    bool atajo(QObject* o)
    {
        // A button's mnemonic: the button; an action's or QShortcut's key: their window.
        return detener(o, duenoDe(o));
    }

    // Set only while detener() shows a message.
    bool m_avisando = false;
};

void vigilar(QLineEdit* editor)
{
    editoresVivos().append(editor);
    // The QPointer goes null if the guard is destroyed; otherwise a single guard is made, owned by
    // the application.
    static QPointer<Guardia> guardia;
    // Without an application object nothing is installed; the next box made tries again.
    if (guardia || !qApp) return;
    guardia = new Guardia(qApp);
    qApp->installEventFilter(guardia);
}

} // namespace

QLineEdit* GuardiaEditores::editorRechazado(QObject* objeto)
{
    // Example: a refusing box in sub-window A is returned for a button in A, but not for one in
    // sub-window B.
    QWidget* w = duenoDe(objeto);
    if (!w) return nullptr;
    for (QLineEdit* caja : std::as_const(editoresVivos())) {
        if (!rechaza(caja) || !enUso(caja)) continue;
        QWidget* donde = ambito(caja);
        if (donde == w || donde->isAncestorOf(w)) return caja;
    }
    return nullptr;
}

bool GuardiaEditores::abandona(const QObject* objeto)
{
    // An "abandona" property set on the object decides before any other rule.
    const QVariant marca = objeto->property("abandona");
    if (marca.isValid()) return marca.toBool();
    QString texto;
    if (auto* b = qobject_cast<const QAbstractButton*>(objeto)) {
        // A button with the reject role in a dialog's button box always leaves.
        if (auto* caja = qobject_cast<const QDialogButtonBox*>(b->parentWidget()))
            if (caja->buttonRole(const_cast<QAbstractButton*>(b)) == QDialogButtonBox::RejectRole) return true;
        // A tool button that shows an action is judged by that action.
        if (auto* tb = qobject_cast<const QToolButton*>(b); tb && tb->defaultAction()) return abandona(tb->defaultAction());
        texto = b->text();
    } else if (auto* a = qobject_cast<const QAction*>(objeto)) {
        texto = a->text();
    } else {
        return false;
    }
    texto = sinAtajo(texto);
    // Otherwise the text decides, ignoring case and the mnemonic.
    for (const char* t : {"Cancelar", "Cerrar", "Salir"})
        if (texto.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---------------------------------------------------------------- EditorCuenta

EditorCuenta::EditorCuenta(QWidget* padre) : QLineEdit(padre)
{
    // Three digits, a dash and seven digits; '_' marks the places still to fill.
    setInputMask(QStringLiteral("000-0000000;_"));
    connect(this, &QLineEdit::textEdited, this, [this] { emit cuentaEditada(cuenta()); });
}

void EditorCuenta::setCuenta(const QString& cuenta)
{
    const QString t = cuenta.trimmed();
    // A text of a lone "-" is treated as no account and clears the box.
    setText(t == QLatin1String("-") ? QString() : t);
}

bool EditorCuenta::vacia() const
{
    // The mask's dash and blanks are not digits, so a box without digits counts as empty.
    for (const QChar c : text())
        if (c.isDigit()) return false;
    return true;
}

void EditorCuenta::keyPressEvent(QKeyEvent* e)
{
    // Without a picker, or when read-only, the box behaves as a plain masked box.
    if (!m_selector || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // With a picker, Backspace or Delete clears the whole account rather than one character.
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        clear();
        emit cuentaEditada(cuenta());
        return;
    }
    const QString t = e->text();
    // Keys that produce no printable character, and keys held with Ctrl or Alt, go to the box as
    // usual.
    if (t.isEmpty() || !t.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The key itself never reaches the box: the picker gets it.
    if (const std::optional<QString> elegida = m_selector(t)) {
        // When the picker returns nothing, the box is left as it was.
        setCuenta(*elegida);
        emit cuentaEditada(cuenta());
    }
}

// ---------------------------------------------------------------- EditorImagen

EditorImagen::EditorImagen(QWidget* padre) : QLabel(padre)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    // Keeps a small size even when no image is shown.
    setMinimumSize(16, 16);
}

void EditorImagen::setDatos(const QByteArray& datos)
{
    // The raw bytes are kept even when they are not an image; the box then shows nothing.
    m_datos = datos;
    m_imagen = QPixmap();
    if (!datos.isEmpty()) m_imagen.loadFromData(datos);
    pintar();
}

bool EditorImagen::cargarFichero(const QString& ruta)
{
    QFile f(ruta);
    // A file that cannot be opened returns false and changes nothing.
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray datos = f.readAll();
    QPixmap prueba;
    // A file that is not an image returns false and leaves the box as it was.
    if (!prueba.loadFromData(datos)) return false;
    setDatos(datos);
    // Only cargarFichero() and borrar() emit datosEditados; setDatos() never does.
    emit datosEditados(m_datos);
    return true;
}

void EditorImagen::borrar()
{
    setDatos(QByteArray());
    emit datosEditados(m_datos);
}

void EditorImagen::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    // The picture is fitted again to the new size.
    pintar();
}

void EditorImagen::pintar()
{
    if (m_imagen.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    const QSize espacio = contentsRect().size();
    // Only images larger than the box are scaled, keeping their proportions; smaller ones are
    // shown at their own size.
    setPixmap(m_imagen.size().width() > espacio.width() || m_imagen.size().height() > espacio.height()
                  ? m_imagen.scaled(espacio, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                  : m_imagen);
}

// ---------------------------------------------------------------- ComboBusqueda

ComboBusqueda::ComboBusqueda(QWidget* padre) : QComboBox(padre)
{
    setEditable(false);
    // activated fires only when the user chooses a row, not when sincronizar() sets the index.
    connect(this, qOverload<int>(&QComboBox::activated), this, &ComboBusqueda::elegida);
}

void ComboBusqueda::setLista(Consulta* lista, const QString& campoClave, const QStringList& camposMostrados)
{
    m_lista = lista;
    m_campoClave = campoClave;
    // The old model is deleted only after the new one is set on the combo, so the combo never
    // shows a deleted model.
    ModeloConsulta* anterior = m_modelo;
    m_modelo = new ModeloConsulta(lista, this);
    QList<ColumnaRejilla> columnas;
    for (const QString& c : camposMostrados) {
        ColumnaRejilla col;
        col.campo = c;
        col.titulo = c;
        col.soloLectura = true;
        columnas.append(col);
    }
    m_modelo->setColumnas(columnas);
    // With more than one field shown, the pop-up is a table without headers or grid, selecting
    // whole rows.
    if (camposMostrados.size() > 1) {
        auto* v = new QTableView(this);
        v->horizontalHeader()->hide();
        v->verticalHeader()->hide();
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setShowGrid(false);
        v->setWordWrap(false);
        setView(v);
    }
    setModel(m_modelo);
    // The first field listed is the one the closed box shows.
    setModelColumn(0);
    delete anterior;
    // The box itself picks a row when rows arrive: the chosen key says which.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &ComboBusqueda::sincronizar);
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, &ComboBusqueda::sincronizar);
    connect(m_modelo, &QAbstractItemModel::rowsRemoved, this, &ComboBusqueda::sincronizar);
    // Shows at once the row of a key set before the list came.
    sincronizar();
}

ComboBusqueda::~ComboBusqueda()
{
    // The list and its model may be our children: they go after this object has stopped being a
    // ComboBusqueda, and must not call back into it while they close.
    if (m_modelo) disconnect(m_modelo, nullptr, this, nullptr);
    if (m_lista) disconnect(m_lista, nullptr, this, nullptr);
}

void ComboBusqueda::setSqlLista(const QString& sql, const QString& campoClave, const QStringList& camposMostrados)
{
    // Named after the combo's objectName plus "Lista" so other windows can find it with findChild;
    // the combo owns it.
    auto* q = new Consulta(this, objectName().isEmpty() ? QString() : objectName() + QStringLiteral("Lista"));
    q->setSql(sql);
    setLista(q, campoClave, camposMostrados);
}

bool ComboBusqueda::abrirLista()
{
    if (!m_lista) return false;
    // An open list is taken as it is, without reading it again.
    if (m_lista->activa()) return true;
    try {
        m_lista->abrir();
        // Every row is read, so the pop-up and the search by key see the whole list.
        m_lista->leerTodo();
    } catch (const fb::ErrorBD& e) {
        // A database error is shown to the user, and the list counts as not open.
        MostrarMensaje(e.mensaje(), mtError, mbOk);
        return false;
    }
    return m_lista->activa();
}

void ComboBusqueda::setClave(const QVariant& clave)
{
    m_clave = clave.isNull() ? QVariant() : clave;
    // Only a non-null key opens the list; a null key leaves the box empty without touching the
    // database.
    if (!m_clave.isNull()) abrirLista();
    sincronizar();
}

void ComboBusqueda::sincronizar()
{
    // Reading rows emits rowsInserted, which calls back here; the flag stops that re-entry.
    if (m_sincronizando || !m_lista) return;
    m_sincronizando = true;
    int fila = -1;
    if (!m_clave.isNull() && m_lista->activa()) {
        try {
            // The key may be in any row, so the rest of the list is read first.
            m_lista->leerTodo();
            const int i = m_lista->indiceCampo(m_campoClave);
            if (i >= 0) {
                const DefCampo& d = m_lista->defCampo(i);
                for (int r = 0; r < m_lista->filasLeidas() && fila < 0; ++r) {
                    const QVariant v = m_lista->valorEn(r, i);
                    // Text values are compared trimmed, since padded CHAR columns would otherwise
                    // differ; other types by their string form, so 5 and "5" match.
                    if (d.tipo == fb::Tipo::Texto ? v.toString().trimmed() == m_clave.toString().trimmed()
                                                  : v.toString() == m_clave.toString())
                        fila = r;
                }
            }
        } catch (const fb::ErrorBD& e) {
            MostrarMensaje(e.mensaje(), mtError, mbOk);
        }
    }
    {
        // Signals are blocked so setting the index does not count as an edit; a row of -1 leaves
        // the box blank.
        const QSignalBlocker b(this);
        setCurrentIndex(fila);
    }
    update();
    m_sincronizando = false;
}

void ComboBusqueda::releer()
{
    if (!m_lista) return;
    try {
        // An open list is reopened by refrescar(), which tries to keep its current row.
        if (m_lista->activa()) m_lista->refrescar();
        else m_lista->abrir();
        m_lista->leerTodo();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
    }
    sincronizar();
}

void ComboBusqueda::showPopup()
{
    // The list is read again each time it drops down, so rows added elsewhere appear.
    releer();
    if (auto* v = qobject_cast<QTableView*>(view())) {
        v->resizeColumnsToContents();
        int ancho = 0;
        for (int c = 0; c < m_modelo->columnCount(); ++c) ancho += v->columnWidth(c);
        // Never narrower than the box, and wide enough for every column plus 24 pixels.
        v->setMinimumWidth(std::max(width(), ancho + 24));
    }
    QComboBox::showPopup();
}

QVariant ComboBusqueda::valorLista(const QString& campo) const
{
    // Gives null when nothing is chosen.
    if (!m_lista || currentIndex() < 0) return {};
    return m_lista->valorEn(currentIndex(), campo);
}

void ComboBusqueda::elegida(int fila)
{
    if (!m_lista || fila < 0) return;
    // The key is taken from the chosen row before the list moves.
    m_clave = m_lista->valorEn(fila, m_campoClave);
    try {
        // Makes the chosen row the list's current one; a refused move is shown or ignored, and the
        // key is still emitted.
        m_lista->irAFila(fila);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
    } catch (const ErrorConsulta&) {
    }
    emit claveEditada(m_clave);
}

void ComboBusqueda::keyPressEvent(QKeyEvent* e)
{
    // Backspace clears the key and emits a null key.
    if (e->key() == Qt::Key_Backspace) {
        setClave(QVariant());
        emit claveEditada(QVariant());
        return;
    }
    const QString t = e->text();
    // A letter or digit opens the list and jumps to the first row that starts with it.
    if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        showPopup();
        view()->keyboardSearch(t);
        return;
    }
    QComboBox::keyPressEvent(e);
}
