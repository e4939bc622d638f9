// What the case file and party windows take from the templates; see plantillas.h.
#include "plantillas.h"

#include "documents/combinar.h"

#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciospartes.h"

void registrarServiciosPlantillas()
{
    ServiciosExpediente& s = serviciosExpediente();
    s.BuscaPlantilla = BuscaPlantilla;
    s.ejecutarInformePorNombre = ejecutarInformePorNombre;
    s.PideNombreFichero = PideNombreFichero;
    ServiciosPartes& p = serviciosPartes();
    p.BuscaPlantilla = BuscaPlantilla;
    p.ejecutarInformePorNombre = ejecutarInformePorNombre;
}
