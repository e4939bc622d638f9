// Entry point of the Qt Test programs: PLEITORA_QTEST_MAIN(Clase) in place of QTEST_MAIN.
#pragma once

#include "entorno.h"
#include "core/startup/aplicacion.h"
#include "core/ui/tabulacion.h"

#include <QApplication>
#include <QtTest>

// Follows QTEST_MAIN with the project's set-up in a fixed order: prepararEntorno runs before the
// QApplication exists, so the offscreen platform and the lock folder are in place before Qt and
// the client library start. 96 DPI keeps pixel sizes in layout tests independent of the screen.
// The test object is built only after translations and tab order are installed, and qExec gets
// argc and argv so Qt Test's command-line options apply.
#define PLEITORA_QTEST_MAIN(Clase)                                                                     \
    int main(int argc, char** argv)                                                                    \
    {                                                                                                  \
        prueba::prepararEntorno();                                                                     \
        QApplication app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
        CargarTraduccionesQt();                                                                        \
        InstalarOrdenTabulacion();                                                                     \
        Clase tc;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                          \
    }
