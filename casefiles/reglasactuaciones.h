// What the case actions and the catalogue of predefined actions compute without a window: the
// duration and the price of an action, the prices that typing in one price box clears, what
// saving an action sets off (documents merged, mails opened, messages), the statement of the
// action management window, the group tabs of the catalogue and its listing, and where the mail
// templates of predefined actions are kept.
#pragma once

#include "condicionesexpediente.h"

#include "core/util/currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <optional>

// ---------------------------------------------------------------- time and price

// From the start to the end time as a fraction of a day (negative when the end comes first).
double DuracionActuacion(const QTime& inicio, const QTime& fin);
// TIEMPO as it is stored: the duration as a time of the zero date 30.12.1899.
QDateTime TiempoActuacion(const QTime& inicio, const QTime& fin);

// The amount of an action to four decimals: the fixed price when above 0; else the unit price
// times the units when the unit price is above 0; else the hourly price times the duration in
// hours, counted as the duration in days divided by 0.04166666667.
Currency ImporteActuacion(Currency fijo, Currency porHoras, Currency porUnidades, int unidades, double dias);
// The price of an action (CalcularPrecio): that amount truncated toward zero to cents.
Currency PrecioActuacion(Currency fijo, Currency porHoras, Currency porUnidades, int unidades, double dias);

// The price box the user types in; typing in one clears the other two kinds of price, so that
// one way of pricing stays filled.
enum class PrecioTecleado { Fijo, Horas, Unidades };
// The fields set to 0 (Fijo clears IMPORTE_HORAS and IMPORTE_UNIDADES, Horas clears IMPORTE_FIJO
// and IMPORTE_UNIDADES, Unidades and the units box clear IMPORTE_FIJO and IMPORTE_HORAS).
QStringList PreciosQueSeBorran(PrecioTecleado tecleado);

// ---------------------------------------------------------------- what a save sets off

// One moment of a predefined action (creation or finishing): the Word template merged and the
// mail template opened.
struct AccionAutomatica {
    QString word;          // template short name ("" none)
    int fuenteWord = 0;    // its data source (57 case files, 56 own clients, 0 unknown)
    QString mail;          // the mail template as stored ("" none)
    QString ficheroMail;   // the file it names ("" when it cannot be found)
};

// What the save knows when it has stored the action.
struct DatosDisparo {
    bool nueva = false;          // the save inserted the action
    bool realizada = false;      // REALIZADA is 'S' after the save
    int codExpediente = 0;
    int codPredefinida = 0;      // CODACTUACION_PREDEFINIDA (0 or less: none)
    bool hayPredefinida = false; // its row was found
    QString descripcionPredefinida;
    AccionAutomatica alCrear, alFinalizar;
    std::optional<int> clientePrincipal; // the case file's principal own client
    QString mailCliente;                 // that client's address
};

// One step: a merge, a mail window or a message.
struct PasoDisparo {
    enum Tipo { Combinar, Correo, Aviso };
    Tipo tipo = Aviso;
    bool alCrear = false;  // a creation step (a creation mail closes the actions window)
    QString plantilla;     // Combinar: the template; Correo: the mail template's file
    QString condicion;     // Combinar: the condition handed to the merge
    int codExpediente = 0; // Correo
    QString para;          // Correo: the client's address
    QString asunto;        // Correo: the predefined action's description, 120 characters
    QString mensaje;       // Aviso: the text shown (information)
};

// The messages of the plan.
QString MensajeSinCorreoCliente();       // the client has no mail address (or there is no client)
QString MensajeSinClientePrincipal(const QString& plantilla); // client template, no principal client
QString MensajeSinPlantillaCorreo(const QString& guardada);   // the mail template file is missing

// The steps of a save, in order: the creation steps when the action was inserted, then the
// finishing steps whenever it is done (at every save of a done action); each moment merges its
// Word template (source 57 on the case file, source 56 on the principal own client, any other
// source nothing) and then opens its mail to the principal client. Nothing without a predefined
// action. A client template without a principal client, a mail without an address and a missing
// mail template become messages.
QList<PasoDisparo> PlanDisparadores(const DatosDisparo& d);

// ---------------------------------------------------------------- management window

enum class EstadoActuaciones { Pendientes, Realizadas, Todas };
enum class OrdenActuaciones { Expediente, Estado, Fecha };

// The filters of the management window. Texts as typed; a null user: any.
struct FiltroActuaciones {
    QDate desde, hasta;    // action dates (invalid: open end)
    EstadoActuaciones estado = EstadoActuaciones::Todas;
    OrdenActuaciones orden = OrdenActuaciones::Fecha;
    QVariant usuario;
    QString texto;         // the description contains it
    QString cliente;       // an own client of the case file contains it in the name
    QString contrario;     // an opposing party of the case file contains it in the name
};

// "&Realizar Consulta": the actions of every case file that meet the filters, each listed once,
// with NUMERO and ANO of their case file. Texts match whatever their capitals and accents. A user
// restricted to his own case files always gets his own user's condition.
SentenciaSQL SentenciaGestionActuaciones(const FiltroActuaciones& f, const QString& soloSusExpedientes, int codUsuario);
// Every action (the restricted user's own only); ordenado: by code, as after "&Limpiar Consulta".
SentenciaSQL SentenciaTodasActuaciones(const QString& soloSusExpedientes, int codUsuario, bool ordenado);

// ---------------------------------------------------------------- predefined actions

// Default captions of the group tabs: 18 client-loyalty groups, 17 work-order groups.
const QStringList& TitulosFidelizacion();
const QStringList& TitulosTrabajo();
// The caption of a group tab: its title when it has one (trimmed), else the default.
QString TituloPestana(const QString& titulo, const QString& porDefecto);

// The actions of a group, ordered by ORDEN; with a text, only those whose description begins
// with it (whatever its capitals and accents).
SentenciaSQL SentenciaActuacionesGrupo(const QString& grupo, const QString& texto);

// The folder of the mail templates of predefined actions, in the shared documents tree (every
// workstation finds the same file): ARCHIVOS/PLANTILLAS_CORREO.
QString CarpetaPlantillasCorreo();
// How a chosen template file is stored: its path relative to that folder (a file outside it is
// stored as given; the editor copies such a file in first).
QString RutaGuardadaPlantillaCorreo(const QString& fichero);
// The file a stored template names: a relative path inside the folder; an absolute path into
// the folder as it is; an absolute path from elsewhere (another machine, a Windows drive) by its
// file name in the folder, capitals aside, or else the path itself when it exists here. "" when
// nothing is stored or no such file exists.
QString FicheroPlantillaCorreo(const QString& guardada);
