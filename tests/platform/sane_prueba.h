// SANE's `test` backend for the scanner tests: SANE_CONFIG_DIR points at a folder of the test's
// scratch folder whose dll.conf lists `test` alone, and each test writes the backend's settings
// (test.conf) it needs. SANE reads the folder's name once per process, at the first sane_init,
// so the folder is the same for the whole test program; test.conf is read at every sane_init.
#pragma once

#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <malloc.h>

namespace prueba {

// Whether the `test` backend is installed (Debian's libsane1 ships it).
inline bool hayBackendPruebaSane()
{
    for (const char* carpeta : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane", "/usr/lib/sane",
                                "/usr/local/lib/sane"})
        if (!QDir(QString::fromLatin1(carpeta)).entryList({QStringLiteral("libsane-test.so*")}).isEmpty()) return true;
    return false;
}

// The SANE folder of this test program (set as SANE_CONFIG_DIR the first time).
inline QString carpetaSanePrueba()
{
    const QString carpeta = carpetaTemporal() + QStringLiteral("/sane");
    QDir().mkpath(carpeta);
    if (qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR")) qputenv("SANE_CONFIG_DIR", QFile::encodeName(carpeta));
    return carpeta;
}

// A machine without scanners: no backend at all. (The test backend itself cannot be told to
// have no devices: asked for "number_of_devices 0", it crashes.)
inline void sinEscaneresSane()
{
    QFile dll(carpetaSanePrueba() + QStringLiteral("/dll.conf"));
    if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate)) dll.write("# no backends\n");
}

// Settings of the test backend: two devices ("test:0", "test:1"), 8-bit grey at 50 dpi over an
// 80 x 100 mm area (157 x 196 pixels), as Debian's own test.conf, but offering a descriptor to
// wait for data on (select-fd); `cambios` are lines that replace ("mode Color") or add to them.
//
// The backend reads the picture in a thread of its own that SANE cancels asynchronously, at any
// instruction: a thread cancelled while the allocator holds its lock leaves it locked, and the
// scan hangs for ever waiting for that thread. It is cancelled at the end of every page and when
// a scan is cancelled, and it allocates its picture when it starts and frees it when it ends. So
// that the tests do not hang on the backend's own race:
// - select-fd lets the scanner code wait for the first data before reading, so an error status,
//   which the backend returns on the first read, never cancels a thread still allocating (the
//   cancellation tests likewise let the scan run a moment before cancelling it);
// - pictures are allocated with mmap (a fixed, low threshold), whose release takes no lock, so
//   the cancellation at the end of a page cannot catch the thread freeing its picture; the same
//   threshold goes to the scanner's helper processes through their environment.
// Whatever still hangs there (the backend's cancel also races on other locks) hangs a helper
// process, which the program ends.
inline void configurarSanePrueba(const QStringList& cambios = {})
{
    mallopt(M_MMAP_THRESHOLD, 8 * 1024);
    qputenv("MALLOC_MMAP_THRESHOLD_", "8192");
    const QString carpeta = carpetaSanePrueba();
    QFile dll(carpeta + QStringLiteral("/dll.conf"));
    if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate)) dll.write("test\n");

    QStringList lineas = {
        QStringLiteral("number_of_devices 2"), QStringLiteral("mode Gray"), QStringLiteral("depth 8"),
        QStringLiteral("hand-scanner false"), QStringLiteral("three-pass false"), QStringLiteral("three-pass-order RGB"),
        QStringLiteral("resolution_min 1.0"), QStringLiteral("resolution_max 1200.0"), QStringLiteral("resolution_quant 1.0"),
        QStringLiteral("resolution 50.0"), QStringLiteral("test-picture \"Solid black\""), QStringLiteral("invert-endianess false"),
        QStringLiteral("read-limit false"), QStringLiteral("read-limit-size 1"), QStringLiteral("read-delay false"),
        QStringLiteral("read-delay-duration 1000"), QStringLiteral("read-status-code \"Default\""), QStringLiteral("ppl-loss 0"),
        QStringLiteral("fuzzy-parameters false"), QStringLiteral("non-blocking false"), QStringLiteral("select-fd true"),
        QStringLiteral("enable-test-options false"), QStringLiteral("geometry_min 0.0"), QStringLiteral("geometry_max 200.0"),
        QStringLiteral("geometry_quant 1.0"), QStringLiteral("tl_x 0.0"), QStringLiteral("tl_y 0.0"), QStringLiteral("br_x 80.0"),
        QStringLiteral("br_y 100.0")};
    for (const QString& c : cambios) {
        const QString clave = c.section(QLatin1Char(' '), 0, 0);
        bool cambiada = false;
        for (QString& l : lineas)
            if (l.section(QLatin1Char(' '), 0, 0) == clave) {
                l = c;
                cambiada = true;
            }
        if (!cambiada) lineas << c;
    }
    QFile conf(carpeta + QStringLiteral("/test.conf"));
    if (conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) conf.write((lineas.join(QLatin1Char('\n')) + u'\n').toLatin1());
}

} // namespace prueba
