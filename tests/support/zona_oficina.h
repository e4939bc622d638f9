// The office's zone for the tests of times: included by a test program, it sets TZ to
// Europe/Madrid while the program starts (before Qt, libc or the embedded database engine read
// the zone), so that its checks cross the Spanish clock changes whatever the machine's zone is.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

namespace prueba {

inline const bool zonaOficinaPuesta = [] {
    qputenv("TZ", QByteArrayLiteral("Europe/Madrid"));
    tzset();
    return true;
}();

} // namespace prueba
