// The calculator: its arithmetic as a table of key sequences and what the display shows, and
// the dialog the main window opens, worked by its buttons and by the keyboard.
#include "ventana_principal.h"

#include "support/respuestas.h"

#include "app/frmcalculadora.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The office's locale: a comma for the decimals.
struct LocaleEspanol {
    QLocale antes;
    LocaleEspanol() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    ~LocaleEspanol() { QLocale::setDefault(antes); }
};

} // namespace

TEST(Calculadora, SecuenciasDeTeclas)
{
    LocaleEspanol l;
    const struct {
        const char* teclas; // separated by spaces
        const char* pantalla;
    } casos[] = {
        {"", "0"},
        {"1 2 + 3 =", "15"},
        {"2 + 3 * 4 =", "20"},          // in the order typed
        {"2 + 3 *", "5"},               // the pending operation runs at the next one
        {"9 - * 2 =", "18"},            // a second operation key replaces the first
        {"1 , 5 + 1 , 2 5 =", "2,75"},
        {", 5", "0,5"},                 // a leading comma starts with 0
        {"1 , , 2", "1,2"},             // one decimal point only
        {"0 0 7", "7"},                 // no leading zeros
        {"1 0 / 4 =", "2,5"},
        {"1 / 0 =", "Error"},
        {"1 / 0 = 5 + 2 =", "Error"},   // nothing but C after an error
        {"1 / 0 = C 5 + 2 =", "7"},
        {"2 ± ± ±", "-2"},
        {"5 ±", "-5"},
        {"9 √", "3"},
        {"9 ± √", "Error"},
        {"4 1/x", "0,25"},
        {"0 1/x", "Error"},
        {"2 0 0 + 1 0 %", "20"},        // of the left operand when adding
        {"2 0 0 + 1 0 % =", "220"},
        {"5 0 * 1 0 % =", "5"},         // a hundredth when multiplying
        {"1 2 3 ←", "12"},
        {"1 2 3 ← ← ←", "0"},
        {"1 2 + 3 CE 4 =", "16"},
        {"7 MS C MR + 1 =", "8"},       // C keeps the memory
        {"7 MS 3 M+ MR", "10"},
        {"7 MS MC MR", "0"},
        {"5 + =", "10"},                // "=" takes the number shown as the right operand
        {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7", "123456789012345"}, // 15 digits at most
        {"0 , 1 + 0 , 2 =", "0,3"},
    };
    for (const auto& c : casos) {
        Calculadora calc;
        for (const QString& t : QString(c.teclas).split(' ', Qt::SkipEmptyParts)) calc.pulsar(t);
        EXPECT_EQ(calc.pantalla(), c.pantalla) << c.teclas;
    }
}

TEST(Calculadora, LaVentanaPrincipalLaAbreYSeManejaConBotonesYTeclado)
{
    LocaleEspanol l;
    prueba::Programa p;
    prueba::Respuestas r;
    ASSERT_TRUE(p.arrancar());
    QString pantalla, copiado, coma;
    bool vista = false;
    prueba::alAparecer<TfrmCalculadora>(
        [&](TfrmCalculadora* f) {
            coma = f->boton(",")->text();
            for (const char* b : {"1", "2", "*", "3", "±"}) f->boton(b)->click();
            QTest::keyClick(f, Qt::Key_Plus);
            QTest::keyClicks(f, "0.5");
            QTest::keyClick(f, Qt::Key_Return); // Enter is "=", never a default button
            pantalla = f->findChild<QLineEdit*>("edPantalla")->text();
            QTest::keySequence(f, QKeySequence::Copy);
            copiado = QGuiApplication::clipboard()->text();
            f->boton("Cerrar")->click();
        },
        &vista);
    p.accion("Calculadora")->trigger();
    EXPECT_TRUE(vista);
    EXPECT_EQ(coma, ",");
    EXPECT_EQ(pantalla, "-35,5");
    EXPECT_EQ(copiado, "-35,5");
}
