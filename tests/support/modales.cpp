// The test each scheduled modal action belongs to; see modales.h.
#include "support/modales.h"

#include <QtTest>

namespace prueba {

namespace {

// The test that runs: the Qt Test function and data row, or the GoogleTest test (the main of the
// GoogleTest programs ends each one through terminarPaso, which starts a new generation).
struct Paso {
    QPointer<QObject> objeto;
    QByteArray funcion;
    QByteArray fila;
    int generacion = 0;
};

Paso& paso()
{
    static Paso p;
    return p;
}

int& generacion()
{
    static int g = 0;
    return g;
}

QByteArray texto(const char* s) { return s ? QByteArray(s) : QByteArray(); }

// Stops every timer of the ended test at once (so none of them fires again) and drops its object.
void cerrarPaso()
{
    Paso& p = paso();
    if (p.objeto) {
        for (QTimer* t : p.objeto->findChildren<QTimer*>()) t->stop();
        p.objeto->deleteLater();
    }
    p.objeto = nullptr;
}

// Whether the recorded test is still the one that runs.
bool mismoPaso()
{
    const Paso& p = paso();
    return p.objeto && p.generacion == generacion() && p.funcion == texto(QTest::currentTestFunction()) &&
           p.fila == texto(QTest::currentDataTag());
}

} // namespace

QObject* pasoActual()
{
    Paso& p = paso();
    if (!mismoPaso()) {
        cerrarPaso();
        p.objeto = new QObject;
        p.funcion = texto(QTest::currentTestFunction());
        p.fila = texto(QTest::currentDataTag());
        p.generacion = generacion();
    }
    return p.objeto;
}

bool pasoVigente(const QObject* objeto)
{
    if (!mismoPaso()) cerrarPaso();
    return objeto && paso().objeto == objeto;
}

void terminarPaso()
{
    ++generacion();
    cerrarPaso();
}

} // namespace prueba
