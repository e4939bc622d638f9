// What the case file window takes from the templates; see plantillas.h.
#include "plantillas.h"

#include "documents/combinar.h"

#include "casefiles/serviciosexpediente.h"

void registrarServiciosPlantillas()
{
    ServiciosExpediente& s = serviciosExpediente();
    s.BuscaPlantilla = BuscaPlantilla;
    s.ejecutarInformePorNombre = ejecutarInformePorNombre;
    s.PideNombreFichero = PideNombreFichero;
}
