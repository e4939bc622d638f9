// The program's registration of the services subsystems offer one another; see servicios.h.
#include "servicios.h"

#include "accounting/asientospredefinidos.h"
#include "accounting/diario.h"
#include "billing/facturasemitidas.h"
#include "billing/cuentasexpediente.h"
#include "billing/proformas.h"
#include "casefiles/actuaciones.h"
#include "casefiles/expedientes.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/servicios/serviciospartes.h"
#include "directories/altas.h"
#include "directories/clientes.h"
#include "directories/partes.h"
#include "directories/selectoresdirectorio.h"
#include "documents/correo.h"
#include "documents/escaner.h"
#include "documents/plantillas.h"

void RegistrarServicios()
{
    // Pickers of the directories that core windows (office record, IBAN calculator) open.
    registrarSelectoresDirectorio();
    // The search dialogs' "&Alta" buttons add a party on the spot.
    registrarAltasDirectorio();
    // The party directories the case file window opens on a linked party.
    registrarVentanasPartes();
    // ... and the own client's window, on a linked client.
    registrarVentanasClientes();
    // The actions of a case file (case file window) and one action (case file window, agenda).
    serviciosExpediente().ActuacionesExpediente = [](int codExpediente, int numero, int ano) {
        ActuacionesExpediente(codExpediente, QString::number(numero), QString::number(ano));
    };
    serviciosExpediente().AbrirActuacion = [](int codExpediente, int codActuacion, int numero, int ano) {
        AbrirActuacion(codExpediente, codActuacion, QString::number(numero), QString::number(ano));
    };
    // The case file a party window opens from its case lists.
    serviciosPartes().AbrirExpediente = [](int codigo) { AbrirExpediente(codigo); };
    // The mail commands of the case file and party windows.
    RegistrarServiciosCorreo();
    // The template chooser, the merge and the document-name prompt of the case file window.
    registrarServiciosPlantillas();
    // "Escanear" of the documents folders.
    registrarEscaner();
    // The commands of the invoice lists (case file, own clients...) and the collection dialog.
    registrarServiciosFacturas();
    // The billable entries of a case file, where its invoices and pro-formas are issued.
    serviciosExpediente().MostrarCuentasExpediente = [](int codigo, int numero, int ano) {
        MostrarCuentasExpediente(codigo, QString::number(numero), QString::number(ano));
    };
    // The pro-forma transfer and delete that the case file window shares with the register.
    serviciosFacturas().TraspasarProforma = TraspasarProformaConPreguntas;
    serviciosFacturas().EliminarProforma = EliminarProformaSinPregunta;
    // The journal window's F1..F8 open the guided postings.
    RegistrarAsientoPredefinido(1, NuevaFacturaVenta);
    RegistrarAsientoPredefinido(2, NuevaFacturaCompra);
    RegistrarAsientoPredefinido(3, NuevoCobroFactura);
    RegistrarAsientoPredefinido(4, NuevoPagoFactura);
    RegistrarAsientoPredefinido(5, NuevaNomina);
    RegistrarAsientoPredefinido(6, NuevoBienInversion);
    RegistrarAsientoPredefinido(7, NuevoPagoSeguros);
    RegistrarAsientoPredefinido(8, NuevoDevengoSeguros);
}
