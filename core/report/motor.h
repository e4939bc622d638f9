// The report engine: lays the bands of a template out over the named data sets, page by page.
#pragma once

#include "documento.h"
#include "fuentes.h"
#include "plantilla.h"

namespace informe {

// Prepares the pages of a report. Throws ErrorInforme when the template names a data set or a
// field that was not given, or uses an unknown name.
DocumentoInforme generarInforme(const PlantillaInforme& plantilla, const FuentesInforme& fuentes);

// A text as a report prints it, its control characters handled as the Word merge does: CR LF,
// CR, the vertical tab, a form feed and the Unicode line and paragraph separators break the
// line, a tab is a blank, the others (and DEL) go; nothing is drawn as an empty box.
QString TextoImprimible(const QString& texto);

// The kind of a value written in a format, as the exports type it: numbers (with no format, or
// as an amount, money or a whole number) are numbers, dates (with no format or as a date) are
// dates, everything else (texts of digits among them) is text.
ElementoInforme::Clase ClaseDeValor(const QVariant& valor, const QString& formato);

} // namespace informe
