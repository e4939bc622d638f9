// The report engine: lays the bands of a template out over the named data sets, page by page.
#pragma once

#include "documento.h"
#include "fuentes.h"
#include "plantilla.h"

namespace informe {

// Prepares the pages of a report. Throws ErrorInforme when the template names a data set or a
// field that was not given, or uses an unknown name.
DocumentoInforme generarInforme(const PlantillaInforme& plantilla, const FuentesInforme& fuentes);

} // namespace informe
