// Registry of the pickers core windows call; see selectores.h.
#include "selectores.h"

// Function-local static, so registration works from any start-up code; it stays empty until
// registrarSeleccionarMunicipio is called.
static SelectorMunicipio& selectorMunicipio()
{
    static SelectorMunicipio s;
    return s;
}

void registrarSeleccionarMunicipio(SelectorMunicipio selector) { selectorMunicipio() = std::move(selector); }
bool haySeleccionarMunicipio() { return static_cast<bool>(selectorMunicipio()); }

bool SeleccionarMunicipioRegistrado(QString& provincia, QString& municipio, QString& pais, QWidget* padre)
{
    if (!selectorMunicipio()) return false;
    // The picker writes into copies, so a picker that fills its arguments and then returns false
    // leaves the caller's values untouched.
    QString p = provincia, m = municipio, c = pais;
    if (!selectorMunicipio()(p, m, c, padre)) return false;
    provincia = p;
    municipio = m;
    pais = c;
    return true;
}
