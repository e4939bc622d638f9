// The test helper that answers modal windows (support/modales.h), in a Qt Test program: it acts
// on the window it waits for, its time is elapsed time (not the ticks a busy machine lets its
// timer have), and it ends with the test function and data row that scheduled it, so it never
// answers a later test's window nor writes to that test's variables.
#include "support/modales.h"
#include "support/qtest_main.h"

#include <QDialog>
#include <QThread>

namespace {

// Set by the actions scheduled in one test and looked at in the next.
bool s_vista = false;
int s_actuaciones = 0;

// Shows a modal dialog until an action closes it, or closes it itself after `ms`; whether it
// was accepted (what the scheduled actions do).
bool mostrarDialogo(int ms)
{
    QDialog d;
    QTimer::singleShot(ms, &d, &QDialog::reject);
    return d.exec() == QDialog::Accepted;
}

void aceptar(QDialog* d)
{
    ++s_actuaciones;
    d->accept();
}

} // namespace

class TestModales : public QObject {
    Q_OBJECT

private slots:
    void actuaSobreLaVentanaQueEspera()
    {
        bool vista = false;
        prueba::alAparecer<QDialog>(aceptar, &vista);
        QVERIFY(mostrarDialogo(30000));
        QVERIFY(vista);
        // Once only: the next dialog is nobody's.
        QVERIFY(!mostrarDialogo(300));
    }

    // The time allowed is elapsed time: an event loop held up past it leaves the action no ticks
    // to count, and the window that comes afterwards is left alone.
    void suTiempoEsTiempoTranscurrido()
    {
        bool vista = true;
        const int antes = s_actuaciones;
        prueba::alAparecer<QDialog>(aceptar, &vista, 200);
        QVERIFY(!vista);
        QThread::msleep(400);
        QVERIFY(!mostrarDialogo(300));
        QVERIFY(!vista);
        QCOMPARE(s_actuaciones, antes);
    }

    // Scheduled here and left waiting: the next test function shows the window.
    void dejaUnaAccionPendiente()
    {
        prueba::alAparecer<QDialog>(aceptar, &s_vista, 60000);
        QVERIFY(!s_vista);
    }
    void noActuaEnLaSiguienteFuncion()
    {
        const int antes = s_actuaciones;
        QVERIFY(!mostrarDialogo(300));
        QCOMPARE(s_actuaciones, antes);
        QVERIFY(!s_vista);
    }

    // Each data row is a test of its own: what the first row leaves waiting does not reach the
    // second.
    void terminaConSuFila_data()
    {
        QTest::addColumn<bool>("primera");
        QTest::newRow("leaves it waiting") << true;
        QTest::newRow("shows the window") << false;
    }
    void terminaConSuFila()
    {
        QFETCH(bool, primera);
        if (primera) {
            s_vista = false;
            prueba::alAparecer<QDialog>(aceptar, &s_vista, 60000);
            return;
        }
        const int antes = s_actuaciones;
        QVERIFY(!mostrarDialogo(300));
        QCOMPARE(s_actuaciones, antes);
        QVERIFY(!s_vista);
    }
};

PLEITORA_QTEST_MAIN(TestModales)
#include "tst_modales.moc"
