// The calculator dialog; see frmcalculadora.h.
#include "frmcalculadora.h"
#include "ui_frmcalculadora.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace {

// Digits a number may have when typed.
constexpr int kDigitosMaximos = 15;

// Formats with up to kDigitosMaximos significant digits in the program's locale, without thousands
// separators, so 1234.5 shows as "1234,5" in a Spanish locale. The 'g' format turns very large or
// very small values into exponent form.
QString formatear(double v)
{
    // -0 compares equal to 0, so it is replaced by a plain zero, as after ± on a zero display.
    if (v == 0) v = 0; // no "-0"
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', kDigitosMaximos);
}

} // namespace

// ---------------------------------------------------------------- Calculadora

void Calculadora::fijarValor(double v)
{
    // A value that overflowed to infinity, such as 1/x of a tiny number, becomes an error instead
    // of a displayed "inf".
    if (!std::isfinite(v)) {
        ponerError();
        return;
    }
    m_valor = v;
    m_tecleado.clear();
    // m_nuevo makes the next digit start a fresh number, so a shown result is never extended by
    // typing.
    m_nuevo = true;
}

// m_memoria survives an error; m_error itself is cleared only by "C", which resets the whole
// object.
void Calculadora::ponerError()
{
    m_error = true;
    m_valor = 0;
    m_acumulado = 0;
    m_operacion = QChar();
    m_tecleado.clear();
    m_nuevo = true;
}

// Returns false on division by zero or on a non-finite result such as an overflow. Any other op, a
// null QChar included, gives b unchanged.
bool Calculadora::aplicar(QChar op, double a, double b, double* r)
{
    switch (op.unicode()) {
    case '+': *r = a + b; break;
    case '-': *r = a - b; break;
    case '*': *r = a * b; break;
    case '/':
        if (b == 0) return false;
        *r = a / b;
        break;
    default: *r = b; break;
    }
    return std::isfinite(*r);
}

void Calculadora::operar(QChar op)
{
    // A second operation key in a row only changes the operation.
    if (!m_operacion.isNull() && m_nuevo) {
        // For example 5 + * 2 = gives 10: the "*" replaces "+" without computing anything.
        m_operacion = op;
        return;
    }
    double r = m_valor;
    // With no pending operation r keeps the display value, which becomes the left operand.
    if (!m_operacion.isNull() && !aplicar(m_operacion, m_acumulado, m_valor, &r)) {
        ponerError();
        return;
    }
    fijarValor(r);
    m_acumulado = r;
    m_operacion = op;
}

void Calculadora::igual()
{
    // Without a pending operation "=" only ends the typing, so a further digit starts a new
    // number.
    if (m_operacion.isNull()) {
        fijarValor(m_valor);
        return;
    }
    double r = 0;
    if (!aplicar(m_operacion, m_acumulado, m_valor, &r)) {
        ponerError();
        return;
    }
    // The operation is cleared, so a repeated "=" keeps the result instead of applying the
    // operation again.
    m_operacion = QChar();
    fijarValor(r);
}

void Calculadora::pulsar(const QString& tecla)
{
    // Handled before the error check, since it is the only key taken after an error. Every field
    // is reset by assigning a fresh Calculadora, and then the memory is restored.
    if (tecla == QLatin1String("C")) {
        const double memoria = m_memoria;
        *this = Calculadora();
        m_memoria = memoria;
        return;
    }
    if (m_error) return;

    if (tecla.size() == 1 && tecla.at(0).isDigit()) {
        if (m_nuevo) {
            m_tecleado.clear();
            m_nuevo = false;
        }
        // A lone leading zero is dropped, so typing "0" then "5" gives "5", not "05".
        if (m_tecleado == QLatin1String("0")) m_tecleado.clear();
        // Only digits are counted, so neither the '.' nor a '-' added by ± uses up one of the 15
        // places.
        if (m_tecleado.count(QRegularExpression(QStringLiteral("\\d"))) >= kDigitosMaximos) return;
        m_tecleado += tecla;
        m_valor = m_tecleado.toDouble();
    } else if (tecla == QLatin1String(",")) {
        if (m_nuevo) {
            m_tecleado = QStringLiteral("0");
            m_nuevo = false;
        }
        // Starting with the point gives "0."; a second point is ignored.
        if (m_tecleado.isEmpty()) m_tecleado = QStringLiteral("0");
        if (!m_tecleado.contains('.')) m_tecleado += '.';
        m_valor = m_tecleado.toDouble();
    } else if (tecla == QStringLiteral("←")) {
        // Only a number being typed is edited; a result on the display is left alone. Removing the
        // digit of "-5" leaves "-", which becomes "0".
        if (m_nuevo || m_tecleado.isEmpty()) return;
        m_tecleado.chop(1);
        if (m_tecleado.isEmpty() || m_tecleado == QLatin1String("-")) m_tecleado = QStringLiteral("0");
        m_valor = m_tecleado.toDouble();
    } else if (tecla == QLatin1String("CE")) {
        m_valor = 0;
        m_tecleado.clear();
        m_nuevo = true;
    } else if (tecla == QLatin1String("+") || tecla == QLatin1String("-") || tecla == QLatin1String("*") ||
               tecla == QLatin1String("/")) {
        operar(tecla.at(0));
    } else if (tecla == QLatin1String("=")) {
        igual();
    } else if (tecla == QStringLiteral("±")) {
        if (!m_nuevo && !m_tecleado.isEmpty()) {
            // While typing, the sign is toggled on the text so typing can continue; on a result
            // the value is negated and typing ends.
            m_tecleado = m_tecleado.startsWith('-') ? m_tecleado.mid(1) : QStringLiteral("-") + m_tecleado;
            m_valor = m_tecleado.toDouble();
        } else {
            fijarValor(-m_valor);
        }
    } else if (tecla == QLatin1String("%")) {
        // Of the left operand when adding or subtracting (100 + 8 % is 100 + 8), a plain
        // hundredth otherwise (50 * 8 % is 50 * 0,08).
        const bool deOperando = m_operacion == '+' || m_operacion == '-';
        // For example 200 + 10 % shows 20 (200 × 10 / 100), and "=" then gives 220; 50 * 8 % shows
        // 0,08, and "=" gives 4.
        fijarValor(deOperando ? m_acumulado * m_valor / 100 : m_valor / 100);
        m_nuevo = true;
    } else if (tecla == QStringLiteral("√")) {
        if (m_valor < 0) ponerError();
        else fijarValor(std::sqrt(m_valor));
    } else if (tecla == QLatin1String("1/x")) {
        if (m_valor == 0) ponerError();
        else fijarValor(1 / m_valor);
    } else if (tecla == QLatin1String("MC")) {
        m_memoria = 0;
    } else if (tecla == QLatin1String("MR")) {
        fijarValor(m_memoria);
    } else if (tecla == QLatin1String("MS")) {
        // MS and M+ end the typing, so the next digit starts a new number.
        m_memoria = m_valor;
        m_nuevo = true;
    } else if (tecla == QLatin1String("M+")) {
        m_memoria += m_valor;
        m_nuevo = true;
    }
}

QString Calculadora::pantalla() const
{
    if (m_error) return QStringLiteral("Error");
    // While typing, the raw text is shown so a trailing point or zeros ("2." or "0.50") stay
    // visible, with '.' swapped for the locale's decimal point.
    if (!m_nuevo && !m_tecleado.isEmpty()) {
        QString t = m_tecleado;
        t.replace('.', QLocale().decimalPoint());
        return t;
    }
    return formatear(m_valor);
}

// ---------------------------------------------------------------- TfrmCalculadora

TfrmCalculadora::TfrmCalculadora(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCalculadora>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCalculadora"));
    // The decimal key shows the locale's decimal point but always sends ",", the key Calculadora
    // takes.
    ui->bComa->setText(QLocale().decimalPoint());
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Enter is the "=" key, never a default button.
        b->setAutoDefault(false);
        // No button takes focus, so every keystroke reaches keyPressEvent instead of pressing a
        // focused button.
        b->setFocusPolicy(Qt::NoFocus);
        if (b == ui->bCerrar) continue;
        const QString tecla = (b == ui->bComa) ? QStringLiteral(",") : b->text();
        connect(b, &QPushButton::clicked, this, [this, tecla] { pulsar(tecla); });
    }
    connect(ui->bCerrar, &QPushButton::clicked, this, &QDialog::accept);
    // An empty key changes nothing in the calculator but fills the display and the memory label
    // for the first time.
    pulsar(QString());
}

TfrmCalculadora::~TfrmCalculadora() = default;

QAbstractButton* TfrmCalculadora::boton(const QString& tecla) const
{
    // The decimal key is matched by widget, since its caption follows the locale. Any other key
    // gets the first button whose caption equals it.
    if (tecla == QLatin1String(",")) return ui->bComa;
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == tecla) return b;
    return nullptr;
}

void TfrmCalculadora::pulsar(const QString& tecla)
{
    // Every key from the mouse or the keyboard passes here, so the display and the "M" indicator
    // follow each one.
    m_calc.pulsar(tecla);
    ui->edPantalla->setText(m_calc.pantalla());
    ui->lblMemoria->setText(m_calc.hayMemoria() ? QStringLiteral("M") : QString());
}

void TfrmCalculadora::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy)) {
        // The copy shortcut puts the displayed text on the clipboard, locale decimal point
        // included.
        QGuiApplication::clipboard()->setText(ui->edPantalla->text());
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: pulsar(QStringLiteral("=")); return;
    case Qt::Key_Backspace: pulsar(QStringLiteral("←")); return;
    case Qt::Key_Delete: pulsar(QStringLiteral("CE")); return;
    default: break;
    }
    const QString t = e->text();
    if (t.size() == 1) {
        const QChar c = t.at(0);
        if (c.isDigit()) return pulsar(t);
        // Both '.' and ',' type the decimal point whatever the locale.
        if (c == '.' || c == ',') return pulsar(QStringLiteral(","));
        if (QStringLiteral("+-*/=%").contains(c)) return pulsar(t);
    }
    // Other keys, Escape among them, get QDialog's own handling.
    QDialog::keyPressEvent(e);
}

void MostrarCalculadora(QWidget* parent)
{
    // The dialog lives on the stack and is destroyed when exec returns, so no state, memory
    // included, is kept between showings.
    TfrmCalculadora f(parent);
    f.exec();
}
