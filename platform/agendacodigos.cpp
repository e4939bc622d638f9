// The appointment codes and labels; see agendacodigos.h.
#include "agendacodigos.h"

namespace agenda {

QStringList textosEstado()
{
    return {QStringLiteral("Libre"), QStringLiteral("Provisional"), QStringLiteral("Ocupado"),
            QStringLiteral("Fuera de la oficina")};
}

const QList<Etiqueta>& etiquetas()
{
    // Colours as BGR: soft tones that keep black text readable.
    static const QList<Etiqueta> lista = {
        {QStringLiteral("Pasado a Visita"), 0x8CD2A0},      // green
        {QStringLiteral("No ha venido"), 0xB4B4B4},         // grey
        {QStringLiteral("Cita Anulada"), 0x6E6EF0},         // red
        {QStringLiteral("Falta concretar"), 0x82E6FF},      // yellow
        {QStringLiteral("Urgente"), 0x4682FF},              // orange
        {QStringLiteral("Sin poder contactar"), 0xDCA0C8},  // violet
        {QStringLiteral("Necesita preparación"), 0xF0C88C}, // blue
        {QStringLiteral("Cita retrasada"), 0x96B4DC},       // brown
        {QStringLiteral("Llamar"), 0xDCDC96},               // teal
        {QStringLiteral("Otros"), 0xC8C8F0},                // pink
    };
    return lista;
}

QString textoSinEtiqueta() { return QStringLiteral("Ninguno"); }

int indiceEtiqueta(std::optional<int> bgr)
{
    if (!bgr) return -1;
    const auto& l = etiquetas();
    for (int i = 0; i < l.size(); ++i)
        if (l[i].bgr == *bgr) return i;
    return -1;
}

QColor colorDesdeBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

int bgrDesdeColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

} // namespace agenda
