// Colours as the program's settings and rules give them: Windows colour integers, which hold
// blue-green-red (0x00BBGGRR), so 14724457 is RGB(105,173,224).
#pragma once

#include <QColor>

inline QColor colorDeWindows(int bgr)
{
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

// The other way round, for values that are stored back as Windows colours.
inline int colorAWindows(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The selected row of every grid: background RGB(105,173,224) with white text.
inline QColor colorFondoSeleccion() { return QColor(105, 173, 224); }
inline QColor colorTextoSeleccion() { return QColor(Qt::white); }
