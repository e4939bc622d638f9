// The program's start as a process of its own, for the schema tests: connects to an office (its
// databases are upgraded on the way) and says how many scripts it applied; killed with SIGKILL,
// or paused, at a chosen step of the upgrade.
//   ayudante_esquema CARPETA CREAR ESPERA CORTE PAUSA
// CORTE and PAUSA: "-" or "VERSION:SENTENCIA:PASO" of the main database, PASO one of
// copia-empezada, copia-hecha, ejecutada, confirmada, registrado (VERSION and SENTENCIA 0 for the
// copy). PAUSA waits PAUSA's fourth field in milliseconds after printing "pausa".
#include "core/data/dm.h"
#include "core/data/esquema.h"

#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

static const char* nombrePaso(Esquema::Paso p)
{
    switch (p) {
    case Esquema::Paso::CopiaEmpezada: return "copia-empezada";
    case Esquema::Paso::CopiaHecha: return "copia-hecha";
    case Esquema::Paso::SentenciaEjecutada: return "ejecutada";
    case Esquema::Paso::SentenciaConfirmada: return "confirmada";
    case Esquema::Paso::ScriptRegistrado: return "registrado";
    }
    return "";
}

static bool coincide(const QString& punto, Esquema::Paso p, int version, int sentencia)
{
    const QStringList c = punto.split(':');
    return c.size() >= 3 && c[0].toInt() == version && c[1].toInt() == sentencia && c[2] == QLatin1String(nombrePaso(p));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) {
        std::fprintf(stderr, "uso: ayudante_esquema CARPETA CREAR ESPERA CORTE PAUSA\n");
        return 64;
    }
    const QString carpeta = a[1];
    const bool crear = a[2] == QLatin1String("1");
    Esquema::setEsperaActualizacion(a[3].toInt());
    const QString corte = a[4];
    const QString pausa = a[5];
    int aplicados = 0;
    Esquema::setAvisoPaso([&](Esquema::Base base, Esquema::Paso p, int version, int sentencia) {
        if (base != Esquema::Principal) return;
        if (p == Esquema::Paso::ScriptRegistrado) ++aplicados;
        if (coincide(corte, p, version, sentencia)) {
            std::fflush(nullptr);
            ::kill(::getpid(), SIGKILL);
        }
        if (coincide(pausa, p, version, sentencia)) {
            std::printf("pausa\n");
            std::fflush(stdout);
            QThread::msleep(pausa.section(':', 3, 3).toULong());
        }
    });
    Tdm modulo;
    try {
        modulo.conectar(carpeta, crear);
        modulo.desconectar();
    } catch (const fb::ErrorBD& e) {
        std::printf("error: %s\n", e.mensaje().toUtf8().constData());
        return 2;
    }
    std::printf("aplicados %d\n", aplicados);
    return 0;
}
