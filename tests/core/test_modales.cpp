// The test helper that answers modal windows (support/modales.h), in a GoogleTest program: an
// action scheduled in one test and left waiting ends with that test, so the next test's window
// is not answered and the first test's variables are not written to.
#include "support/modales.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

bool s_vista = false;
int s_actuaciones = 0;

bool mostrarDialogo(int ms)
{
    QDialog d;
    QTimer::singleShot(ms, &d, &QDialog::reject);
    return d.exec() == QDialog::Accepted;
}

} // namespace

// GoogleTest runs the tests of a file in their order.
TEST(Modales, DejaUnaAccionPendiente)
{
    bool vista = false;
    prueba::alAparecer<QDialog>(
        [](QDialog* d) {
            ++s_actuaciones;
            d->accept();
        },
        &vista);
    EXPECT_TRUE(mostrarDialogo(30000));
    EXPECT_TRUE(vista);

    prueba::alAparecer<QDialog>(
        [](QDialog* d) {
            ++s_actuaciones;
            d->accept();
        },
        &s_vista, 60000);
    EXPECT_FALSE(s_vista);
}

TEST(Modales, NoActuaEnElSiguienteTest)
{
    ASSERT_EQ(s_actuaciones, 1);
    EXPECT_FALSE(mostrarDialogo(300));
    EXPECT_EQ(s_actuaciones, 1);
    EXPECT_FALSE(s_vista);
}
