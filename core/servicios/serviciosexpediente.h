// What the case file window calls in other subsystems: the actions of a case file, its billable
// entries, mail, templates, the scanner, and the directory windows of its parties (its invoice
// commands are those of serviciosfacturas.h). Those windows live in subsystems built on this one, so the program
// registers them at start-up; while one is not registered, the command that calls it is shown
// disabled.
#pragma once

#include "core/servicios/tipobusqueda.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct ServiciosExpediente {
    // The actions of a case file (modal); and one action of it.
    std::function<void(int codExpediente, int numero, int ano)> ActuacionesExpediente;
    std::function<void(int codExpediente, int codActuacion, int numero, int ano)> AbrirActuacion;
    // The billable entries of a case file (modal; invoices and pro-formas are issued there).
    std::function<void(int codExpediente, int numero, int ano)> MostrarCuentasExpediente;
    // A new mail logged to the case file; a logged mail opened again.
    std::function<void(int codExpediente)> MailDeExpediente;
    std::function<void(int codigo, const QString& destinatarios, const QString& cc, const QByteArray& documento,
                       const QString& asunto)>
        AbrirMailGuardado;
    // Template chooser of a data source (57: case files), and the merge of the chosen template.
    std::function<void(QString& campo, int codFuente, bool& acepta)> BuscaPlantilla;
    std::function<void(const QString& nombreCorto, const QString& condicion, bool visible)> ejecutarInformePorNombre;
    // A scanned document: the path of the PDF it saved ("" when nothing was scanned).
    std::function<void(QString& fichero)> EscanearAFichero;
    // The name of a new document (without extension).
    std::function<void(QString& nombre, bool& acepta)> PideNombreFichero;
    // The directory window of a party, standing on its code.
    std::function<void(TipoBusqueda tipo, int codigo)> AbrirParte;
};

// The registered services (every member empty until the program registers them).
ServiciosExpediente& serviciosExpediente();
