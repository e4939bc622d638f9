// Pickers that belong to the directories but are called from core windows (the office record's
// municipality). Core cannot include the directories, so the program registers them at start-up;
// while none is registered, the button that opens the picker stays disabled.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Returns true with the chosen province, municipality and country; false when nothing was chosen
// (the caller keeps its values).
using SelectorMunicipio = std::function<bool(QString& provincia, QString& municipio, QString& pais, QWidget* padre)>;

void registrarSeleccionarMunicipio(SelectorMunicipio selector);
bool haySeleccionarMunicipio();
// Calls the registered picker; false when none is registered or nothing was chosen.
bool SeleccionarMunicipioRegistrado(QString& provincia, QString& municipio, QString& pais, QWidget* padre = nullptr);
