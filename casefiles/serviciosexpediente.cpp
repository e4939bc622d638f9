// The registry of the services the case file window calls; see serviciosexpediente.h.
#include "serviciosexpediente.h"

ServiciosExpediente& serviciosExpediente()
{
    static ServiciosExpediente s;
    return s;
}
