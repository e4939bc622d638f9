// The municipality file: country, province and town that an address takes with one pick. The
// main window's menu opens it for maintenance; every window with an address picks from it.
#pragma once

#include <QString>

class QWidget;

// "Fichero de municipios" for maintenance (search, add, modify), modally.
void MostrarMunicipios();

// The same window as a picker. The user chooses with "Aceptar", Enter or a double click on a row:
// the result is true, with the row's province (its first 35 characters, trimmed), municipality
// (its first 30, trimmed) and country (trimmed). Closed with Esc or its close box, or chosen from
// an empty list, nothing is chosen: false, and the three texts are left as they came.
bool SeleccionarMunicipio(QString& provincia, QString& municipio, QString& pais, QWidget* padre = nullptr);
