// The agenda's data: the settings (working days and hours, time scale, default length), the
// appointment rows of AGENDA read by shown range with the client's name joined, written one
// change per unit of work, exchanged with .ics files; and the plain rules of the agenda windows
// (captions, default end, the hours check, the listing's range, the pending actions).
#pragma once

#include "platform/agendacita.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantMap>

#include <memory>
#include <optional>

class Consulta;
class QObject;
namespace informe {
class FuenteInforme;
}

// ------------------------------------------------------------------ plain rules

// The working days from SABADO and DOMINGO (day sets count Sunday as bit 0): 'N','N' Monday to
// Friday (62); 'S','N' Monday to Saturday (126); 'S','S' every day (127); any other pair keeps
// `actuales`. LUNES to VIERNES are not applied.
int DiasLaborablesAgenda(const QString& sabado, const QString& domingo, int actuales);
// The end a new appointment takes: its start plus INTERVALO_CITAS minutes.
QDateTime FinPorDefecto(const QDateTime& inicio, int intervaloCitas);
// The caption shown in every view: "client subject (visit type)"; without client the subject
// alone, without visit type no brackets.
QString CaptionCita(const QString& cliente, const QString& asunto, const QString& lugar);
// An "hh:mm" setting as minutes of the day ("24:00" is 1440); -1 when it is not a time.
int MinutosHora(const QString& hhmm);
// The settings' hours check: the start must come before the end, compared as times; "" when
// right, else the message.
QString validarHoras(const QString& inicio, const QString& fin);
// The hours the settings offer: "06:00" to "23:45" every 15 minutes, then "24:00" (start) or
// "23:59" (end).
QStringList HorasConfiguracion(bool paraInicio);

// The listing's range: an empty from-date is 1 January 1900, an empty to-date today + 18250
// days; appointments starting from `desde` and ending up to `hasta` (00:00 after the to-date,
// so that the last day is whole, all-day appointments included). Empty dates: invalid QDate.
struct RangoListado {
    QDateTime desde, hasta;
};
RangoListado RangoListadoAgenda(const QDate& desde, const QDate& hasta, const QDate& hoy = QDate::currentDate());
// "La fecha incio debe ser menor o igual que la fecha hasta" when both dates are given and the
// to-date is before the from-date; "" otherwise.
QString validarFechasListado(const QDate& desde, const QDate& hasta);
// The listing's statement with :DESDE, :HASTA and, when `conUsuario`, :CODUSUARIO: single
// appointments and occurrences changed alone.
QString SqlListadoAgenda(bool conUsuario);
// The listing's rows in start order (INICIO, FIN, MOTIVO, TIPO_VISITA, NOMBRECLIENTE, USUARIO):
// what the statement gives, and each occurrence of a recurring appointment in the range; one
// user's (`usuario`) or everybody's (-1).
informe::FuenteInforme DatosListadoAgenda(const RangoListado& r, int usuario);

// The pending actions up to a day (:FECHA, the day after it at 00:00), with :CODUSUARIO for a
// restricted user: columns CODIGO, DESCRIPCION, FECHAACTUACION, CODEXPEDIENTE, NUMERO, ANO.
QString SqlActuacionesPendientes(bool restringido);

// What the user is told after loading a calendar file: how many appointments were kept as they
// are (changed in the agenda after the file's event) and how many events of other users'
// appointments were left out, and which events were loaded with a text cut to what its column
// holds (`acortadas`: start and subject of each); "" when none.
QString AvisoImportacionAgenda(int conservadas, int ajenas, const QStringList& acortadas = {});

// The characters an appointment's subject, place and message hold (CAPTION, LOCATION, MENSAGE).
constexpr int kLargoTextoCita = 200;
// True when one of those texts is longer than its column: it is stored with what fits.
bool CitaExcedeColumnas(const agenda::Cita& c);

// Whether the logged-in user sees only his own appointments and actions (SoloSuAgenda not 'N').
bool AgendaRestringida();

// ------------------------------------------------------------------ settings

struct HorarioAgenda {
    QString lunes, martes, miercoles, jueves, viernes, sabado, domingo;
    QString horaInicio, horaFin;
    int intervalo = 30;
    int intervaloCitas = 30;
    QTime inicio() const;
    QTime fin() const; // "24:00" and "23:59" both end the day at 23:59
};
// The settings row (defaults when the table is empty).
HorarioAgenda LeerHorarioAgenda();

// ------------------------------------------------------------------ appointments

// Reads and writes AGENDA for one user's view: every appointment, or only one user's own when
// `soloUsuario` is a user's code (-1: everybody's). Reads go through the data set `qryDatos` (one statement per range); each
// write is one unit of work, committed.
class AlmacenAgenda {
public:
    // The data set belongs to `padre` (the window), or to the object itself without one.
    explicit AlmacenAgenda(QObject* padre = nullptr);
    ~AlmacenAgenda();
    AlmacenAgenda(const AlmacenAgenda&) = delete;
    AlmacenAgenda& operator=(const AlmacenAgenda&) = delete;

    void setSoloUsuario(int codUsuario) { m_soloUsuario = codUsuario; }
    int soloUsuario() const { return m_soloUsuario; }
    Consulta* qryDatos() const { return m_qry; }

    // The rows a view of [desde, hasta) needs: single appointments and changed occurrences that
    // take time in it, the recurring appointments whose series reaches it with their changed and
    // deleted occurrences; the client's name in nombreCliente. One statement.
    QList<agenda::Cita> leer(const QDateTime& desde, const QDateTime& hasta);
    // Every row the user sees (exports), in start order.
    QList<agenda::Cita> leerTodas();
    // One row by ID (nullopt when it is gone).
    std::optional<agenda::Cita> leerUna(int id);

    // Stores an appointment: a new one (id 0) takes its ID from CODAGENDA and its owner from
    // `usuario`; the client is set when `codClienteCita` > 0 and otherwise kept. A recurring one
    // keeps its series' end in ACTUALFINISH. Returns the ID.
    // With `leida` (the row as it was read before the user changed it), a stored one is held and
    // only what the user changed is written over the row as it is now; when another workstation
    // has changed one of those same values since, or deleted the row, nothing is written:
    // fb::ErrorBD esRegistroCambiado() with the usual message.
    int grabar(agenda::Cita c, int usuario, int codClienteCita, const agenda::Cita* leida = nullptr);
    // Deletes an appointment with its changed and deleted occurrences.
    void borrar(int id);
    // One occurrence of a recurring appointment changed alone (a row of kind 2) or deleted alone
    // (kind 3). `ocurrencia` carries the pattern's id and the occurrence index. With `leida` (the
    // occurrence as it was shown), refused like grabar() when the series has changed since or
    // the occurrence has been changed alone elsewhere.
    int grabarOcurrencia(const agenda::Cita& patron, agenda::Cita ocurrencia, int codClienteCita, const agenda::Cita* leida = nullptr);
    void borrarOcurrencia(const agenda::Cita& patron, int indice);

    // The user's appointments that overlap [inicio, fin), other than `excepto` (an ID, or a
    // pattern's ID with an occurrence index).
    QList<agenda::Cita> solapadas(int usuario, const QDateTime& inicio, const QDateTime& fin, int excepto, int indiceExcepto = -1);

    // Writes the rows the user sees to an .ics file; rows without a link get one (kept in
    // SYNCIDFIELD). False with the reason when the file cannot be written.
    bool exportarIcs(const QString& fichero, QString* error);
    // Reads an .ics file: an event whose UID matches a row updates it, unless the row changed
    // after the event last did (agenda::cotejarConFila: then the row is kept as it is); any
    // other is added as the user's; nothing is deleted. A user who sees only his own agenda
    // (soloUsuario) matches and touches only his own rows: an event linked to another user's
    // appointment is left out. False with the reason (and nothing changed) when the file cannot
    // be read.
    struct ResumenImportacion {
        int anadidas = 0;
        int actualizadas = 0;
        int conservadas = 0; // rows changed after the event: kept as they are
        int ajenas = 0;      // events of other users' appointments, left out
        QStringList acortadas; // events loaded with their texts cut to what fits: start and subject
    };
    bool importarIcs(const QString& fichero, int usuario, QString* error, ResumenImportacion* resumen = nullptr);

private:
    int escribir(const agenda::Cita& c, bool nueva, int codCliente, bool cambiarCliente);

    std::unique_ptr<Consulta> m_propia;
    Consulta* m_qry;
    int m_soloUsuario = -1;
};
