// Acting on a modal window from a test: the window's exec() blocks the test, so the action is
// scheduled first and runs as soon as a modal window of the given class is shown.
//
//     bool vista = false;
//     prueba::alAparecer<TfrmEntrada>([](TfrmEntrada* f) { f->bSalir()->click(); }, &vista);
//     EXPECT_FALSE(ValidarUsuario());
//     EXPECT_TRUE(vista);
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace prueba {

// Runs `accion` on the first modal window of class T that is shown within `esperaMs`;
// *vista tells whether it was.
template <class T>
void alAparecer(std::function<void(T*)> accion, bool* vista = nullptr, int esperaMs = 10000)
{
    if (vista) *vista = false;
    auto* reloj = new QTimer;
    auto restante = std::make_shared<int>(esperaMs / 10);
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [=] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            reloj->stop();
            reloj->deleteLater();
            if (vista) *vista = true;
            accion(w);
        } else if (--*restante <= 0) {
            reloj->stop();
            reloj->deleteLater();
        }
    });
    reloj->start();
}

} // namespace prueba
