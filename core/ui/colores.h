// Colours of the program's windows. The office's colour values are Windows colour integers
// (blue-green-red: 0x00BBGGRR); colorWindows turns one into a QColor.
#pragma once

#include <QColor>

constexpr QRgb rgbDeWindows(unsigned int bgr)
{
    return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}
inline QColor colorWindows(unsigned int bgr) { return QColor::fromRgb(rgbDeWindows(bgr)); }
