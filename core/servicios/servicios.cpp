// The registries of the services that windows call across subsystems; the program fills them at
// start-up (see serviciosexpediente.h and serviciospartes.h).
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/servicios/serviciospartes.h"

ServiciosExpediente& serviciosExpediente()
{
    static ServiciosExpediente s;
    return s;
}

ServiciosPartes& serviciosPartes()
{
    static ServiciosPartes s;
    return s;
}

ServiciosFacturas& serviciosFacturas()
{
    static ServiciosFacturas s;
    return s;
}
