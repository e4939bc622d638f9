// The calculator of the main window ("Calculadora"): a small modal dialog with the keys of a
// pocket calculator, worked by mouse or keyboard. The arithmetic lives in Calculadora so that it
// runs without a window.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

// A pocket calculator: operations in the order they are typed (2 + 3 * 4 = gives 20).
// Keys, by the caption of their button: "0".."9", "," (decimal point), "+", "-", "*", "/", "=",
// "%", "±", "√", "1/x", "←" (last digit), "CE" (the number being typed), "C" (everything but the
// memory), "MC", "MR", "MS", "M+".
class Calculadora {
public:
    // Presses a key; an unknown key does nothing. After an error only "C" is taken.
    void pulsar(const QString& tecla);
    // What the display shows, in the program's locale ("2,5"); "Error" after a division by zero,
    // the root of a negative number or the inverse of zero.
    QString pantalla() const;
    // The number on the display (0 after an error).
    double valor() const { return m_error ? 0.0 : m_valor; }
    bool hayMemoria() const { return m_memoria != 0.0; }
    bool hayError() const { return m_error; }

private:
    void operar(QChar op);
    void igual();
    bool aplicar(QChar op, double a, double b, double* r);
    void fijarValor(double v);
    void ponerError();

    double m_valor = 0;       // the number on the display
    double m_acumulado = 0;   // the left operand of the pending operation
    QChar m_operacion;        // pending operation (null when none)
    QString m_tecleado;       // the digits typed so far ('.' as decimal point); empty: not typing
    bool m_nuevo = true;      // the next digit starts a new number
    bool m_error = false;
    double m_memoria = 0;
};

namespace Ui { class TfrmCalculadora; }
class QAbstractButton;

class TfrmCalculadora : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalculadora(QWidget* parent = nullptr);
    ~TfrmCalculadora() override;

    const Calculadora& calculadora() const { return m_calc; }
    // The button with that caption (null when none).
    QAbstractButton* boton(const QString& tecla) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pulsar(const QString& tecla);

    std::unique_ptr<Ui::TfrmCalculadora> ui;
    Calculadora m_calc;
};

// Shows the calculator modally and frees it.
void MostrarCalculadora(QWidget* parent = nullptr);
