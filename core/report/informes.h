// How the program's windows print: the template of a report name, the report prepared over the
// caller's named data sets, and its PDF written without showing anything.
#pragma once

#include "documento.h"
#include "expresion.h"
#include "fuentes.h"

#include <QString>
#include <QStringList>

// The template file of a report. The name may be given as the windows give it
// ("\informes\propios.fr3", "propios.fr3") or bare ("propios"): it maps to "propios.xml", looked up
// in RutaAplicacion/informes, then in the informes folder the program was built from (letter case
// ignored when there is no exact match). An absolute path to an existing file is taken as it is.
// Empty when there is none.
QString RutaPlantillaInforme(const QString& fichero);
// The folders searched, in order.
QStringList CarpetasInformes();

// Prepares the report; throws informe::ErrorInforme (no template, a template that cannot be read,
// a data set or field it names that was not given).
informe::DocumentoInforme PrepararInforme(const QString& fichero, const informe::FuentesInforme& fuentes);

// Writes the report as a PDF file, without any window; false with the reason in *error.
bool ExportarInformePdf(const QString& fichero, const informe::FuentesInforme& fuentes, const QString& rutaPdf,
                        QString* error = nullptr);
