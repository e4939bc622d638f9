// Acting on a modal window from a test: the window's exec() blocks the test, so the action is
// scheduled first and runs as soon as a modal window of the given class is shown.
//
//     bool vista = false;
//     prueba::alAparecer<TfrmEntrada>([](TfrmEntrada* f) { f->bSalir()->click(); }, &vista);
//     EXPECT_FALSE(ValidarUsuario());
//     EXPECT_TRUE(vista);
//
// The action belongs to the test that schedules it (the GoogleTest test, or the Qt Test function
// and data row): once that test has ended it is dropped, so it never answers a window of the next
// test, never runs its action there and never writes to *vista again.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace prueba {

// The object standing for the test that runs now: what is made a child of it dies (timers
// stopped first) when that test ends.
QObject* pasoActual();
// Whether `paso` is still the test that runs now. When the test has changed, the earlier one's
// objects are stopped and dropped.
bool pasoVigente(const QObject* paso);
// Ends the running test's objects now (GoogleTest calls it at the end of every test).
void terminarPaso();

// Runs `accion` on the first modal window of class T that is shown within `esperaMs`
// milliseconds of elapsed time and before the running test ends; *vista tells whether it was.
// Once the time is over, or the test has ended, a window of class T is left alone.
template <class T>
void alAparecer(std::function<void(T*)> accion, bool* vista = nullptr, int esperaMs = 10000)
{
    if (vista) *vista = false;
    QObject* paso = pasoActual();
    auto* reloj = new QTimer(paso);
    const QDeadlineTimer limite(esperaMs);
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, reloj, [=] {
        // The test that scheduled it has ended: pasoVigente has stopped this timer with its test.
        if (!pasoVigente(paso)) return;
        if (limite.hasExpired()) {
            reloj->stop();
            reloj->deleteLater();
            return;
        }
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            reloj->stop();
            reloj->deleteLater();
            if (vista) *vista = true;
            accion(w);
        }
    });
    reloj->start();
}

} // namespace prueba
