// EscanearAFichero and its registration; the window is in escanerventana.h.
#include "documents/escaner.h"

#include "core/servicios/serviciosexpediente.h"
#include "documents/escanerventana.h"

#include <QApplication>

void EscanearAFichero(QString& fichero)
{
    TfrmEscaner ventana(QApplication::activeWindow());
    // False empties the window after each save instead of closing it, so several PDFs can be
    // saved.
    ventana.cerrar_ventana = false;
    ventana.setNombrePropuesto(fichero.trimmed());
    ventana.exec();
    // The name passed in is always replaced, by "" when nothing was saved.
    fichero = ventana.nombre_Fichero;
}

void registrarEscaner()
{
    serviciosExpediente().EscanearAFichero = [](QString& fichero) { EscanearAFichero(fichero); };
}
