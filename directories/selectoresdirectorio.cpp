// Registration of the directories' pickers; see selectoresdirectorio.h.
#include "selectoresdirectorio.h"

#include "bancos.h"
#include "municipios.h"

#include "core/iban/iban.h"
#include "core/ui/selectores.h"

void registrarSelectoresDirectorio()
{
    // Each lambda passes its references straight through, so whatever the directory picker chooses
    // lands in the caller's strings, and the picker's return value is handed back unchanged.
    registrarSeleccionarMunicipio([](QString& provincia, QString& municipio, QString& pais, QWidget* padre) {
        return SeleccionarMunicipio(provincia, municipio, pais, padre);
    });
    registrarSeleccionarBancoSucursal([](QString& banco, QString& sucursal, QWidget* padre) {
        return SeleccionarBancoSucursal(banco, sucursal, padre);
    });
}
