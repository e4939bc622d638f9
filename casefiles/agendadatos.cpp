// The agenda's data and plain rules; see agendadatos.h.
#include "agendadatos.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/report/fuentes.h"
#include "core/state/globales.h"
#include "platform/agendaics.h"
#include "platform/ficheroentero.h"

#include <QFile>
#include <QHash>

#include <algorithm>

using agenda::Cita;

// ------------------------------------------------------------------ plain rules

int DiasLaborablesAgenda(const QString& sabado, const QString& domingo, int actuales)
{
    // Any other combination, such as SABADO "N" with DOMINGO "S" or a blank value, returns
    // `actuales` unchanged.
    if (sabado == QLatin1String("N") && domingo == QLatin1String("N")) return 62;
    if (sabado == QLatin1String("S") && domingo == QLatin1String("N")) return 126;
    if (sabado == QLatin1String("S") && domingo == QLatin1String("S")) return 127;
    return actuales;
}

// A negative interval counts as zero, so the end then equals the start; 10:00 with 30 gives 10:30.
QDateTime FinPorDefecto(const QDateTime& inicio, int intervaloCitas) { return inicio.addSecs(60 * qMax(0, intervaloCitas)); }

QString CaptionCita(const QString& cliente, const QString& asunto, const QString& lugar)
{
    QString r = asunto;
    // Only the client and the place are trimmed: cliente " Pérez ", asunto "Visita", lugar "Casa"
    // gives "Pérez Visita (Casa)", and a blank client leaves the subject alone.
    if (!cliente.trimmed().isEmpty()) r = cliente.trimmed() + QLatin1Char(' ') + asunto;
    const QString tipo = lugar.trimmed();
    if (!tipo.isEmpty()) r += QStringLiteral(" (") + tipo + QLatin1Char(')');
    return r;
}

int MinutosHora(const QString& hhmm)
{
    // Gives minutes since midnight, or -1 when the text is not two numbers split by ':' or is out
    // of range: "9:05" gives 545, "24:00" gives 1440 (the largest accepted), "24:01" and "10:60"
    // give -1.
    const QStringList p = hhmm.trimmed().split(QLatin1Char(':'));
    if (p.size() != 2) return -1;
    bool okH = false, okM = false;
    const int h = p[0].toInt(&okH), m = p[1].toInt(&okM);
    if (!okH || !okM || h < 0 || m < 0 || m > 59 || h * 60 + m > 1440) return -1;
    return h * 60 + m;
}

QString validarHoras(const QString& inicio, const QString& fin)
{
    const int a = MinutosHora(inicio), b = MinutosHora(fin);
    // The start must be strictly before the end, so equal hours fail; a start of "24:00" (1440)
    // always fails, since no end can be above 1440.
    if (a < 0 || b < 0 || a >= b) return QStringLiteral("La hora de inicio debe ser anterior a la hora fin");
    return {};
}

QStringList HorasConfiguracion(bool paraInicio)
{
    QStringList r;
    // 06:00 to 23:45 in 15-minute steps makes 72 entries; one more is then added, "24:00" for the
    // start list and "23:59" for the end list.
    for (int m = 6 * 60; m < 24 * 60; m += 15) r << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    r << (paraInicio ? QStringLiteral("24:00") : QStringLiteral("23:59"));
    return r;
}

RangoListado RangoListadoAgenda(const QDate& desde, const QDate& hasta, const QDate& hoy)
{
    // A date that is invalid or not after 8 April 1900 counts as empty: an empty start becomes 1
    // January 1900 and an empty end 18250 days after hoy.
    const QDate d = desde.isValid() && desde > QDate(1900, 4, 8) ? desde : QDate(1900, 1, 1);
    const QDate h = hasta.isValid() && hasta > QDate(1900, 4, 8) ? hasta : hoy.addDays(18250);
    // The upper bound is the midnight after hasta, so a range ending on 31 May takes in
    // appointments up to 1 June 00:00.
    return {QDateTime(d, QTime(0, 0)), QDateTime(h.addDays(1), QTime(0, 0))};
}

QString validarFechasListado(const QDate& desde, const QDate& hasta)
{
    const QDate minimo(1900, 4, 8); // dates up to 100 days after 30.12.1899 count as empty
    // The order is checked only when both dates are given; an empty one passes.
    if (desde.isValid() && hasta.isValid() && desde > minimo && hasta > minimo && hasta < desde)
        return QStringLiteral("La fecha incio debe ser menor o igual que la fecha hasta");
    return {};
}

QString SqlListadoAgenda(bool conUsuario)
{
    // Reads rows of TIPE 0 and 2 lying whole inside [DESDE, HASTA]; the occurrences of recurring
    // rows are added by DatosListadoAgenda. With conUsuario the caller must also bind :CODUSUARIO.
    return QStringLiteral(" select a.Inicio, a.finish as Fin, a.caption as Motivo, a.location as Tipo_Visita, "
                          "c.apeynom as NombreCliente, u.usuario  from agenda a "
                          " inner join usuarios u on ( a.codusuario = u.codigo ) "
                          " left join clientes c on ( a.codcliente = c.codigo ) "
                          " where a.tipe in (0, 2) and a.inicio >= :DESDE and a.finish <= :HASTA") +
           (conUsuario ? QStringLiteral(" and a.codusuario = :CODUSUARIO") : QString()) + QStringLiteral(" order by a.inicio ");
}

QString SqlActuacionesPendientes(bool restringido)
{
    // Actions not done, dated strictly before :FECHA, oldest first; when restringido, :CODUSUARIO
    // must be bound as well.
    return QStringLiteral(" select A.CODIGO, A.DESCRIPCION, A.FECHAACTUACION, A.CODEXPEDIENTE, E.NUMERO, E.ANO "
                          " from EXPEDIENTES E, EXPEDIENTES_ACTUACIONES A "
                          " where E.CODIGO = A.CODEXPEDIENTE") +
           (restringido ? QStringLiteral(" and A.CODUSUARIO = :CODUSUARIO") : QString()) +
           QStringLiteral(" and A.REALIZADA = 'N' and A.FECHAACTUACION < :FECHA order by A.FECHAACTUACION");
}

bool CitaExcedeColumnas(const agenda::Cita& c)
{
    // True when escribir would cut any of the three texts; the place is measured trimmed, as it is
    // written.
    return c.asunto.size() > kLargoTextoCita || c.lugar.trimmed().size() > kLargoTextoCita || c.mensaje.size() > kLargoTextoCita;
}

QString AvisoImportacionAgenda(int conservadas, int ajenas, const QStringList& acortadas)
{
    // Each paragraph appears only when its count is non-zero, worded in the singular for one and
    // the plural otherwise; all zeros and no shortened events give an empty text.
    QStringList r;
    if (acortadas.size() == 1)
        r << QStringLiteral("1 cita tenía un texto de más de %1 caracteres y se ha cargado con lo que cabe:").arg(kLargoTextoCita);
    else if (acortadas.size() > 1)
        r << QStringLiteral("%1 citas tenían textos de más de %2 caracteres y se han cargado con lo que cabe:")
                 .arg(acortadas.size())
                 .arg(kLargoTextoCita);
    // Each shortened event follows the heading on its own line, indented by two spaces.
    for (const QString& a : acortadas) r << QStringLiteral("  ") + a;
    if (conservadas == 1)
        r << QStringLiteral("1 cita se ha dejado como estaba porque se modificó en la agenda después que en el fichero.");
    else if (conservadas > 1)
        r << QStringLiteral("%1 citas se han dejado como estaban porque se modificaron en la agenda después que en el fichero.").arg(conservadas);
    if (ajenas == 1)
        r << QStringLiteral("1 cita del fichero es de la agenda de otro usuario y no se ha cargado.");
    else if (ajenas > 1)
        r << QStringLiteral("%1 citas del fichero son de la agenda de otros usuarios y no se han cargado.").arg(ajenas);
    return r.join(QStringLiteral("\r\n"));
}

// Any value other than "N" counts as restricted.
bool AgendaRestringida() { return personal.SoloSuAgenda != QLatin1String("N"); }

// ------------------------------------------------------------------ settings

QTime HorarioAgenda::inicio() const
{
    const int m = MinutosHora(horaInicio);
    // An unreadable hour falls back to 09:00, and "24:00" (1440) becomes 23:59, because QTime
    // holds no 24:00.
    return m < 0 ? QTime(9, 0) : (m >= 1440 ? QTime(23, 59) : QTime(m / 60, m % 60));
}

QTime HorarioAgenda::fin() const
{
    const int m = MinutosHora(horaFin);
    // Same as inicio(), with 20:00 as the fallback.
    return m < 0 ? QTime(20, 0) : (m >= 1440 ? QTime(23, 59) : QTime(m / 60, m % 60));
}

HorarioAgenda LeerHorarioAgenda()
{
    // Used unchanged when the table has no row: Monday to Friday working, weekend not, 09:00 to
    // 20:00, 30 and 30.
    HorarioAgenda h{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                    QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("09:00"), QStringLiteral("20:00"), 30, 30};
    // Only the first row by CODIGO is read.
    const QVariantMap f = dm->primeraFila(QStringLiteral("select * from AGENDA_CONFIGURACION order by CODIGO"));
    if (f.isEmpty()) return h;
    // Every text is trimmed; a missing column gives an empty text.
    auto t = [&](const char* c) { return f.value(QLatin1String(c)).toString().trimmed(); };
    h = {t("LUNES"), t("MARTES"), t("MIERCOLES"), t("JUEVES"), t("VIERNES"), t("SABADO"), t("DOMINGO"),
         t("HORAINICIO"), t("HORAFIN"), f.value(QStringLiteral("INTERVALO")).toInt(), f.value(QStringLiteral("INTERVALO_CITAS")).toInt()};
    // Only the time scale is corrected; a zero or negative appointment length is kept as read.
    if (h.intervalo <= 0) h.intervalo = 30;
    return h;
}

// ------------------------------------------------------------------ appointments

namespace {

// The columns every read takes (the blobs as text, read on the server).
const QString kColumnas = QStringLiteral(
    "A.ID, A.PARENTID, A.TIPE, A.INICIO, A.FINISH, A.OPTIONS, A.CAPTION, A.RECURRENCEINDEX, "
    "CAST(A.RECURRENCEINFO AS VARCHAR(2000)) AS REGLA, A.LOCATION, A.MENSAGE, A.REMINDERDATE, A.REMINDERMINUTES, "
    "A.STATE, A.LABELCOLOR, CAST(A.SYNCIDFIELD AS VARCHAR(400)) AS UID, A.CODUSUARIO, A.CODCLIENTE, A.CODACTUACION, "
    "A.ZONA_HORARIA, A.SECUENCIA, A.MODIFICADO, C.APEYNOM");

// A template so that both a Consulta record and a FilaMapa can be read; the names are those
// produced by kColumnas, where REGLA and UID are the cast blobs.
template <class Registro>
Cita desdeFila(const Registro& r)
{
    Cita c;
    c.id = r.valor(QStringLiteral("ID")).toInt();
    c.idPadre = r.valor(QStringLiteral("PARENTID")).toInt();
    c.tipo = r.valor(QStringLiteral("TIPE")).toInt();
    c.inicio = r.valor(QStringLiteral("INICIO")).toDateTime();
    c.fin = r.valor(QStringLiteral("FINISH")).toDateTime();
    // A null FINISH gives an appointment of zero length rather than an invalid end.
    if (!c.fin.isValid()) c.fin = c.inicio;
    c.opciones = r.valor(QStringLiteral("OPTIONS")).toInt();
    c.asunto = r.valor(QStringLiteral("CAPTION")).toString();
    const QVariant indice = r.valor(QStringLiteral("RECURRENCEINDEX"));
    // A null index becomes -1, which escribir writes back as NULL.
    c.indice = indice.isNull() ? -1 : indice.toInt();
    c.regla = r.valor(QStringLiteral("REGLA")).toString();
    c.lugar = r.valor(QStringLiteral("LOCATION")).toString().trimmed();
    c.mensaje = r.valor(QStringLiteral("MENSAGE")).toString();
    c.fechaAviso = r.valor(QStringLiteral("REMINDERDATE")).toDateTime();
    c.minutosAviso = r.valor(QStringLiteral("REMINDERMINUTES")).toInt();
    const QVariant estado = r.valor(QStringLiteral("STATE"));
    c.estado = estado.isNull() ? agenda::EstadoOcupado : estado.toInt();
    const QVariant color = r.valor(QStringLiteral("LABELCOLOR"));
    // The colour is read as a double and truncated; a null leaves etiqueta unset.
    if (!color.isNull()) c.etiqueta = static_cast<int>(color.toDouble());
    c.uid = r.valor(QStringLiteral("UID")).toString();
    c.usuario = r.valor(QStringLiteral("CODUSUARIO")).toInt();
    c.cliente = r.valor(QStringLiteral("CODCLIENTE")).toInt();
    c.nombreCliente = r.valor(QStringLiteral("APEYNOM")).toString().trimmed();
    c.actuacion = r.valor(QStringLiteral("CODACTUACION")).toInt();
    c.zona = r.valor(QStringLiteral("ZONA_HORARIA")).toString().trimmed();
    c.secuencia = r.valor(QStringLiteral("SECUENCIA")).toInt();
    c.modificado = r.valor(QStringLiteral("MODIFICADO")).toDateTime();
    return c;
}

QList<Cita> leerConsulta(Consulta* q, const QString& sql, const QVariantMap& params)
{
    // Reuses q: the previous result is dropped, and every row is read before building the list.
    q->cerrar();
    q->setSql(sql);
    q->setParametros(params);
    q->abrir();
    q->leerTodo();
    QList<Cita> r;
    QSet<int> vistas; // a changed occurrence may come from two branches of the statement
    r.reserve(q->filasLeidas());
    for (int i = 0; i < q->filasLeidas(); ++i) {
        const Cita c = desdeFila(q->registro(i));
        // The first row with a given id wins; later rows with that id are skipped.
        if (vistas.contains(c.id)) continue;
        vistas.insert(c.id);
        r << c;
    }
    return r;
}

// An empty text is stored as NULL, so kCampos sees an empty text and a NULL column as the same
// value.
QVariant nulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

} // namespace

AlmacenAgenda::AlmacenAgenda(QObject* padre)
{
    // With a parent, the parent owns the Consulta; without one, m_propia takes it and deletes it
    // with the store.
    m_qry = new Consulta(padre, QStringLiteral("qryDatos"));
    if (!padre) m_propia.reset(m_qry);
}

AlmacenAgenda::~AlmacenAgenda() = default;

namespace {

QString condicionUsuario(int usuario, const QString& alias)
{
    // A negative user means every user; parametrosUsuario uses the same test, so :CODUSUARIO is
    // bound exactly when this condition names it.
    return usuario >= 0 ? QStringLiteral(" AND %1.CODUSUARIO = :CODUSUARIO").arg(alias) : QString();
}

QVariantMap parametrosUsuario(int usuario)
{
    QVariantMap p;
    if (usuario >= 0) p.insert(QStringLiteral("CODUSUARIO"), usuario);
    return p;
}

// The rows a view of [desde, hasta) needs. Singles and changed occurrences by start, the window
// widened by the longest appointment so that one that started earlier and still runs is found
// through the index too; recurring ones whose series has not ended before the range; and the
// exceptions of those. Recurring rows and exceptions are few: they are read by kind ("+ 0"
// keeps the optimizer off the start index, which would walk every earlier appointment).
QList<Cita> leerRango(Consulta* q, int usuario, const QDateTime& desde, const QDateTime& hasta)
{
    // If the longest stored appointment lasts two days and DESDE is the 10th, singles starting
    // from the 8th are read, and FINISH > :DESDE then drops those already over; a row without
    // FINISH counts only when it starts inside the range.
    const QString desdeAmplio = QStringLiteral("(CAST(:DESDE AS DATE) - COALESCE((SELECT MAX(X.FINISH - X.INICIO) FROM AGENDA X), 0))");
    const QString cond = condicionUsuario(usuario, QStringLiteral("A"));
    const QString sql =
        QStringLiteral("SELECT ") + kColumnas + QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE "
                                                               "WHERE A.TIPE IN (0, 2) AND A.INICIO < :HASTA AND A.INICIO >= ") +
        desdeAmplio + QStringLiteral(" AND (A.FINISH > :DESDE OR (A.FINISH IS NULL AND A.INICIO >= :DESDE))") + cond + QStringLiteral(" UNION ALL SELECT ") + kColumnas +
        QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE "
                       "WHERE A.TIPE = 1 AND A.INICIO + 0 < :HASTA AND (A.ACTUALFINISH IS NULL OR A.ACTUALFINISH > :DESDE)") +
        cond + QStringLiteral(" UNION ALL SELECT ") + kColumnas +
        QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE "
                       "WHERE A.TIPE IN (2, 3) AND A.PARENTID IN (SELECT P.ID FROM AGENDA P WHERE P.TIPE = 1 "
                       "AND P.INICIO + 0 < :HASTA AND (P.ACTUALFINISH IS NULL OR P.ACTUALFINISH > :DESDE))") +
        cond;
    QVariantMap p = parametrosUsuario(usuario);
    p.insert(QStringLiteral("DESDE"), desde);
    p.insert(QStringLiteral("HASTA"), hasta);
    return leerConsulta(q, sql, p);
}

} // namespace

QList<Cita> AlmacenAgenda::leer(const QDateTime& desde, const QDateTime& hasta)
{
    // Filtered by m_soloUsuario, with the range read into the window's own m_qry.
    return leerRango(m_qry, m_soloUsuario, desde, hasta);
}

QList<Cita> AlmacenAgenda::leerTodas()
{
    // "1 = 1" lets the user condition be appended with AND; rows come by start, then by id.
    const QString sql = QStringLiteral("SELECT ") + kColumnas +
                        QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE WHERE 1 = 1") +
                        condicionUsuario(m_soloUsuario, QStringLiteral("A")) + QStringLiteral(" ORDER BY A.INICIO, A.ID");
    return leerConsulta(m_qry, sql, parametrosUsuario(m_soloUsuario));
}

std::optional<Cita> AlmacenAgenda::leerUna(int id)
{
    // A local Consulta, so m_qry keeps the range it holds; an unknown id gives nullopt.
    Consulta q;
    const QList<Cita> l = leerConsulta(&q, QStringLiteral("SELECT ") + kColumnas +
                                              QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE WHERE A.ID = :ID"),
                                       {{QStringLiteral("ID"), id}});
    if (l.isEmpty()) return std::nullopt;
    return l.first();
}

int AlmacenAgenda::escribir(const Cita& c, bool nueva, int codCliente, bool cambiarCliente)
{
    QDateTime finSerie = c.fin;
    // For a recurring row ACTUALFINISH holds the end of the series, which leerRango uses to find
    // series still running; an invalid end is written as NULL, and such a series is read for every
    // range.
    if (c.tipo == agenda::CitaPatron) finSerie = agenda::finDeSerie(c);
    // The texts are cut to kLargoTextoCita, and the reminder date is the start minus minutosAviso:
    // 10:00 with 15 gives 09:45.
    QVariantMap p{
        {QStringLiteral("PARENTID"), c.idPadre > 0 ? QVariant(c.idPadre) : QVariant()},
        {QStringLiteral("TIPE"), c.tipo},
        {QStringLiteral("INICIO"), c.inicio},
        {QStringLiteral("FINISH"), c.fin.isValid() ? c.fin : c.inicio},
        {QStringLiteral("OPTIONS"), c.opciones},
        {QStringLiteral("CAPTION"), c.asunto.left(kLargoTextoCita)},
        {QStringLiteral("RECURRENCEINDEX"), c.indice >= 0 ? QVariant(c.indice) : QVariant()},
        {QStringLiteral("RECURRENCEINFO"), c.tipo == agenda::CitaPatron ? nulo(c.regla) : QVariant()},
        {QStringLiteral("LOCATION"), nulo(c.lugar.trimmed().left(kLargoTextoCita))},
        {QStringLiteral("MENSAGE"), nulo(c.mensaje.left(kLargoTextoCita))},
        {QStringLiteral("REMINDERDATE"), c.conAviso() ? QVariant(c.inicio.addSecs(-60 * c.minutosAviso)) : QVariant()},
        {QStringLiteral("REMINDERMINUTES"), c.minutosAviso},
        {QStringLiteral("STATE"), c.estado},
        {QStringLiteral("LABELCOLOR"), c.etiqueta ? QVariant(double(*c.etiqueta)) : QVariant()},
        {QStringLiteral("ACTUALSTART"), c.inicio},
        {QStringLiteral("ACTUALFINISH"), finSerie.isValid() ? QVariant(finSerie) : QVariant()},
        {QStringLiteral("SYNCIDFIELD"), nulo(c.uid)},
        {QStringLiteral("ZONA_HORARIA"), c.tipo == agenda::CitaPatron ? nulo(c.zona) : QVariant()},
        // Only a calendar file's reading writes these (the table's trigger sets them otherwise).
        {QStringLiteral("SECUENCIA"), c.secuencia},
        {QStringLiteral("MODIFICADO"), c.modificado.isValid() ? QVariant(c.modificado) : QVariant()},
    };
    // Only an insert sets the owner and the client; a client code of zero or less is stored as
    // NULL.
    if (nueva) {
        const int id = dm->nuevoCodigo(QStringLiteral("CODAGENDA"));
        p.insert(QStringLiteral("ID"), id);
        p.insert(QStringLiteral("CODUSUARIO"), c.usuario);
        p.insert(QStringLiteral("CODCLIENTE"), codCliente > 0 ? QVariant(codCliente) : QVariant());
        dm->ejecutar(QStringLiteral("INSERT INTO AGENDA (ID, PARENTID, TIPE, INICIO, FINISH, OPTIONS, CAPTION, RECURRENCEINDEX, "
                                    "RECURRENCEINFO, LOCATION, MENSAGE, REMINDERDATE, REMINDERMINUTES, STATE, LABELCOLOR, "
                                    "ACTUALSTART, ACTUALFINISH, SYNCIDFIELD, CODUSUARIO, CODCLIENTE, ZONA_HORARIA, SECUENCIA, MODIFICADO) "
                                    "VALUES (:ID, :PARENTID, :TIPE, "
                                    ":INICIO, :FINISH, :OPTIONS, :CAPTION, :RECURRENCEINDEX, :RECURRENCEINFO, :LOCATION, :MENSAGE, "
                                    ":REMINDERDATE, :REMINDERMINUTES, :STATE, :LABELCOLOR, :ACTUALSTART, :ACTUALFINISH, "
                                    ":SYNCIDFIELD, :CODUSUARIO, :CODCLIENTE, :ZONA_HORARIA, :SECUENCIA, :MODIFICADO)"),
                     p);
        return id;
    }
    // An update never changes CODUSUARIO, and changes CODCLIENTE only with cambiarCliente and a
    // positive code, so a zero keeps the stored client.
    p.insert(QStringLiteral("ID"), c.id);
    QString cliente;
    if (cambiarCliente && codCliente > 0) {
        p.insert(QStringLiteral("CODCLIENTE"), codCliente);
        cliente = QStringLiteral(", CODCLIENTE = :CODCLIENTE");
    }
    const int n = dm->ejecutar(QStringLiteral("UPDATE AGENDA SET PARENTID = :PARENTID, TIPE = :TIPE, INICIO = :INICIO, FINISH = :FINISH, "
                                              "OPTIONS = :OPTIONS, CAPTION = :CAPTION, RECURRENCEINDEX = :RECURRENCEINDEX, "
                                              "RECURRENCEINFO = :RECURRENCEINFO, LOCATION = :LOCATION, MENSAGE = :MENSAGE, "
                                              "REMINDERDATE = :REMINDERDATE, REMINDERMINUTES = :REMINDERMINUTES, STATE = :STATE, "
                                              "LABELCOLOR = :LABELCOLOR, ACTUALSTART = :ACTUALSTART, ACTUALFINISH = :ACTUALFINISH, "
                                              "SYNCIDFIELD = :SYNCIDFIELD, ZONA_HORARIA = :ZONA_HORARIA, SECUENCIA = :SECUENCIA, "
                                              "MODIFICADO = :MODIFICADO") +
                                   cliente + QStringLiteral(" WHERE ID = :ID"),
                               p);
    // No row with that id was updated, so nothing is written and the error is raised.
    if (n == 0) throw ErrorConsulta(QStringLiteral("La cita ha sido eliminada desde otro puesto: no se ha grabado"));
    return c.id;
}

namespace {

// Lets desdeFila read a QVariantMap row from primeraFila; it holds a reference, so the map must
// live as long as the FilaMapa.
struct FilaMapa {
    const QVariantMap& m;
    QVariant valor(const QString& nombre) const { return m.value(nombre); }
};

// What the agenda's editor changes in a row, column by column: the value as stored, and how a
// change is carried from the appointment that made it to the one written.
struct CampoCita {
    // valor gives the column as escribir would store it, so that values read and edited compare
    // alike; copiar moves the edited field into the row to be written.
    const char* columna;
    QVariant (*valor)(const Cita&);
    void (*copiar)(Cita& a, const Cita& de);
};

// The columns merged by grabar; any other column, such as PARENTID, RECURRENCEINDEX, SYNCIDFIELD
// or SECUENCIA, is written as it stands in the row now.
const CampoCita kCampos[] = {
    {"TIPE", [](const Cita& c) { return QVariant(c.tipo); }, [](Cita& a, const Cita& d) { a.tipo = d.tipo; }},
    {"INICIO", [](const Cita& c) { return QVariant(c.inicio); }, [](Cita& a, const Cita& d) { a.inicio = d.inicio; }},
    {"FINISH", [](const Cita& c) { return QVariant(c.fin.isValid() ? c.fin : c.inicio); }, [](Cita& a, const Cita& d) { a.fin = d.fin; }},
    {"OPTIONS", [](const Cita& c) { return QVariant(c.opciones); }, [](Cita& a, const Cita& d) { a.opciones = d.opciones; }},
    {"CAPTION", [](const Cita& c) { return nulo(c.asunto.left(kLargoTextoCita)); }, [](Cita& a, const Cita& d) { a.asunto = d.asunto; }},
    {"RECURRENCEINFO", [](const Cita& c) { return c.tipo == agenda::CitaPatron ? nulo(c.regla.trimmed()) : QVariant(); },
     [](Cita& a, const Cita& d) { a.regla = d.regla; }},
    {"ZONA_HORARIA", [](const Cita& c) { return c.tipo == agenda::CitaPatron ? nulo(c.zona) : QVariant(); },
     [](Cita& a, const Cita& d) { a.zona = d.zona; }},
    {"LOCATION", [](const Cita& c) { return nulo(c.lugar.trimmed().left(kLargoTextoCita)); }, [](Cita& a, const Cita& d) { a.lugar = d.lugar; }},
    {"MENSAGE", [](const Cita& c) { return nulo(c.mensaje.left(kLargoTextoCita)); }, [](Cita& a, const Cita& d) { a.mensaje = d.mensaje; }},
    {"REMINDERMINUTES", [](const Cita& c) { return QVariant(c.conAviso() ? c.minutosAviso : 0); },
     [](Cita& a, const Cita& d) {
         // The reminder's minutes and its date move together.
         a.minutosAviso = d.minutosAviso;
         a.fechaAviso = d.fechaAviso;
     }},
    {"STATE", [](const Cita& c) { return QVariant(c.estado); }, [](Cita& a, const Cita& d) { a.estado = d.estado; }},
    {"LABELCOLOR", [](const Cita& c) { return c.etiqueta ? QVariant(*c.etiqueta) : QVariant(); },
     [](Cita& a, const Cita& d) { a.etiqueta = d.etiqueta; }},
};

} // namespace

int AlmacenAgenda::grabar(Cita c, int usuario, int codClienteCita, const Cita* leida)
{
    // The work is confirmed only at the end, so a throw at any step leaves it unconfirmed.
    UnidadTrabajo uow;
    // An id of zero or less means a new appointment, which takes usuario as its owner.
    const bool nueva = c.id <= 0;
    if (nueva) c.usuario = usuario;
    // Without leida there is no merge, and c is written as given.
    if (!nueva && leida) {
        // As every record window does: the row is held, and what this user changed is written
        // over the row as it is now, unless another workstation changed the same since it was
        // read (then nothing is written).
        if (dm->primeraFila(QStringLiteral("SELECT ID FROM AGENDA WHERE ID = :ID WITH LOCK"), {{QStringLiteral("ID"), c.id}}).isEmpty())
            throw fb::ErrorBD::registroCambiado(Consulta::textoRegistroEliminado(), true);
        const Cita ahora = desdeFila(FilaMapa{dm->primeraFila(QStringLiteral("SELECT ") + kColumnas +
                                                                  QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE "
                                                                                 "WHERE A.ID = :ID"),
                                                              {{QStringLiteral("ID"), c.id}})});
        Cita escrita = ahora;
        bool ajeno = false;
        // A field the user left alone is skipped; a changed one conflicts only when the row now
        // differs from both the read and the edited value. Example: subject read "A", edited to
        // "B": a row now "C" conflicts, a row now "B" does not.
        for (const CampoCita& campo : kCampos) {
            const QVariant antes = campo.valor(*leida), nuevo = campo.valor(c), actual = campo.valor(ahora);
            if (antes == nuevo) continue;
            if (actual != antes && actual != nuevo) ajeno = true;
            campo.copiar(escrita, c);
        }
        // The client conflicts only when the user chose another one and the row's client has
        // meanwhile moved to a third.
        if (codClienteCita > 0 && codClienteCita != leida->cliente && ahora.cliente != leida->cliente && ahora.cliente != codClienteCita)
            ajeno = true;
        if (ajeno) throw fb::ErrorBD::registroCambiado(Consulta::textoRegistroModificado(), false);
        c = escrita;
    }
    // A recurring appointment that stops repeating drops the occurrences changed or deleted alone.
    if (!nueva && c.tipo == agenda::CitaSimple)
        dm->ejecutar(QStringLiteral("DELETE FROM AGENDA WHERE PARENTID = :ID"), {{QStringLiteral("ID"), c.id}});
    // cambiarCliente is true, so a positive client code chosen in the editor replaces the stored
    // one.
    const int id = escribir(c, nueva, codClienteCita, true);
    uow.confirmar();
    return id;
}

void AlmacenAgenda::borrar(int id)
{
    UnidadTrabajo uow;
    // The changed or deleted occurrences go first; if the row itself is gone, the throw stops the
    // work before it is confirmed.
    dm->ejecutar(QStringLiteral("DELETE FROM AGENDA WHERE PARENTID = :ID"), {{QStringLiteral("ID"), id}});
    const int n = dm->ejecutar(QStringLiteral("DELETE FROM AGENDA WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
    if (n == 0) throw ErrorConsulta(QStringLiteral("La cita ya había sido eliminada desde otro puesto"));
    uow.confirmar();
}

int AlmacenAgenda::grabarOcurrencia(const Cita& patron, Cita ocurrencia, int codClienteCita, const Cita* leida)
{
    UnidadTrabajo uow;
    // An occurrence row is found by its series' id and its index within the series.
    const QVariantMap clave{{QStringLiteral("P"), patron.id}, {QStringLiteral("I"), ocurrencia.indice}};
    // With leida, the series row is locked, and a series deleted meanwhile stops the save.
    if (leida && dm->primeraFila(QStringLiteral("SELECT ID FROM AGENDA WHERE ID = :ID WITH LOCK"), {{QStringLiteral("ID"), patron.id}}).isEmpty())
        throw fb::ErrorBD::registroCambiado(Consulta::textoRegistroEliminado(), true);
    const QVariant existente =
        dm->escalar(QStringLiteral("SELECT ID FROM AGENDA WHERE PARENTID = :P AND RECURRENCEINDEX = :I"), clave);
    // The occurrence as it was shown: the series has changed since, or the occurrence has been
    // changed alone at another workstation.
    if (leida && (!existente.isNull() || dm->escalar(QStringLiteral("SELECT SECUENCIA FROM AGENDA WHERE ID = :ID"),
                                                     {{QStringLiteral("ID"), patron.id}}).toInt() != leida->secuencia))
        throw fb::ErrorBD::registroCambiado(Consulta::textoRegistroModificado(), false);
    // The occurrence becomes a changed-occurrence row under the series, without rule or time zone,
    // with the series' UID and owner.
    ocurrencia.tipo = agenda::CitaOcurrenciaCambiada;
    ocurrencia.idPadre = patron.id;
    ocurrencia.regla.clear();
    ocurrencia.zona.clear();
    ocurrencia.uid = patron.uid;
    ocurrencia.usuario = patron.usuario;
    int id;
    if (existente.isNull()) {
        // The occurrence keeps the series' client unless the editor chose another.
        id = escribir(ocurrencia, true, codClienteCita > 0 ? codClienteCita : patron.cliente, true);
    } else {
        // The existing row is updated; a client code of zero keeps its stored client.
        ocurrencia.id = existente.toInt();
        id = escribir(ocurrencia, false, codClienteCita, true);
    }
    uow.confirmar();
    return id;
}

void AlmacenAgenda::borrarOcurrencia(const Cita& patron, int indice)
{
    UnidadTrabajo uow;
    const QVariantMap clave{{QStringLiteral("P"), patron.id}, {QStringLiteral("I"), indice}};
    // Any row already held for that index is removed first, so each index keeps one row, here the
    // deleted marker.
    dm->ejecutar(QStringLiteral("DELETE FROM AGENDA WHERE PARENTID = :P AND RECURRENCEINDEX = :I"), clave);
    Cita b;
    b.tipo = agenda::CitaOcurrenciaBorrada;
    b.idPadre = patron.id;
    b.indice = indice;
    // The marker starts where the occurrence would, and lasts as long as the series' own
    // appointment.
    b.inicio = agenda::inicioDeOcurrencia(patron, indice);
    b.fin = b.inicio.addSecs(patron.inicio.secsTo(patron.fin));
    b.asunto = patron.asunto;
    b.usuario = patron.usuario;
    b.uid = patron.uid;
    b.estado = patron.estado;
    escribir(b, true, patron.cliente, true);
    uow.confirmar();
}

QList<Cita> AlmacenAgenda::solapadas(int usuario, const QDateTime& inicio, const QDateTime& fin, int excepto, int indiceExcepto)
{
    Cita nueva;
    nueva.inicio = inicio;
    nueva.fin = fin;
    const QDateTime hasta = nueva.finEfectivo();
    Consulta q; // the window's data set keeps the range it shows
    QList<Cita> r;
    for (const Cita& c : agenda::citasEnRango(leerRango(&q, usuario, inicio, hasta), inicio, hasta)) {
        // The appointment being edited is left out: an occurrence by its series id and index, any
        // other row by its id.
        if (c.esOcurrencia() ? (c.id == excepto && c.indice == indiceExcepto) : c.id == excepto) continue;
        // So is the changed-occurrence row that stands for the edited occurrence.
        if (c.tipo == agenda::CitaOcurrenciaCambiada && c.idPadre == excepto && c.indice == indiceExcepto) continue;
        if (agenda::seSolapan(c, nueva)) r << c;
    }
    return r;
}

bool AlmacenAgenda::exportarIcs(const QString& fichero, QString* error)
{
    // Honours m_soloUsuario, like every read of the store.
    QList<Cita> filas = leerTodas();
    {
        // Rows without a link get one now, so that a later import finds them.
        UnidadTrabajo uow;
        QHash<int, QString> uids;
        for (Cita& c : filas) {
            // Occurrence rows are skipped here and take their series' UID below.
            if (c.tipo == agenda::CitaOcurrenciaCambiada || c.tipo == agenda::CitaOcurrenciaBorrada) continue;
            if (c.uid.isEmpty()) {
                c.uid = agenda::nuevoUid();
                dm->ejecutar(QStringLiteral("UPDATE AGENDA SET SYNCIDFIELD = :U WHERE ID = :ID"),
                             {{QStringLiteral("U"), c.uid}, {QStringLiteral("ID"), c.id}});
            }
            uids.insert(c.id, c.uid);
        }
        // Every row with a parent read here takes the parent's UID; one whose parent is not in
        // filas keeps its own.
        for (Cita& c : filas)
            if (c.idPadre > 0 && uids.contains(c.idPadre)) c.uid = uids.value(c.idPadre);
        uow.confirmar();
    }
    // Written whole or not at all; the reason alone goes to the caller's message.
    plataforma::FicheroEntero f(fichero);
    // The file is kept only when opening, writing and colocar all succeed; otherwise it is
    // discarded.
    if (f.abrir() && f.write(agenda::escribirIcs(filas)) >= 0 && f.colocar()) return true;
    f.descartar();
    if (error) *error = plataforma::MotivoEscritura(f.codigoError());
    return false;
}

bool AlmacenAgenda::importarIcs(const QString& fichero, int usuario, QString* error, ResumenImportacion* resumen)
{
    // The summary is reset first, so a failed import leaves it empty.
    if (resumen) *resumen = {};
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("no se puede abrir el fichero");
        return false;
    }
    QByteArray datos = f.readAll();
    // A leading UTF-8 byte order mark is dropped before parsing.
    if (datos.startsWith("\xEF\xBB\xBF")) datos.remove(0, 3);
    QList<agenda::EventoIcs> eventos;
    if (!agenda::leerIcs(datos, &eventos, error)) return false;

    // The rows already linked, by UID (patterns and singles): the user's own when he sees only
    // his agenda, and apart the links of other users' rows, which his file does not touch.
    QHash<QString, Cita> porUid;
    QSet<QString> deOtros;
    {
        Consulta q;
        for (const Cita& c : leerConsulta(&q, QStringLiteral("SELECT ") + kColumnas +
                                                  QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE "
                                                                 "WHERE A.SYNCIDFIELD IS NOT NULL"),
                                          {})) {
            // Only single and recurring rows are indexed; occurrences are found through their
            // series.
            if (c.tipo != agenda::CitaSimple && c.tipo != agenda::CitaPatron) continue;
            if (m_soloUsuario >= 0 && c.usuario != m_soloUsuario) deOtros.insert(c.uid);
            else porUid.insert(c.uid, c);
        }
    }
    ResumenImportacion r;
    UnidadTrabajo uow;
    // The rows written keep the event's own change count and time (see AGENDA_CAMBIOS).
    dm->escalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'AGENDA_SELLO_FICHERO', 'S') FROM RDB$DATABASE"));
    auto sello = [](Cita& c, const agenda::EventoIcs& e, const Cita* fila) {
        // The event's sequence wins; without one an existing row's sequence goes up by one and a
        // new row gets 0. The change time is kept in local time, or NULL.
        c.secuencia = e.secuencia >= 0 ? e.secuencia : (fila ? fila->secuencia + 1 : 0);
        c.modificado = e.modificado.isValid() ? e.modificado.toLocalTime() : QDateTime();
    };
    // An event whose texts do not fit is loaded with what fits, and named in the summary.
    auto anotar = [&r](const Cita& c) {
        if (!CitaExcedeColumnas(c)) return;
        QString asunto = c.asunto.simplified();
        // A subject over 60 characters is cut to 60 followed by "...".
        if (asunto.size() > 60) asunto = asunto.left(60) + QStringLiteral("...");
        r.acortadas << c.inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QLatin1Char(' ') + asunto;
    };
    QSet<QString> conservados; // patterns kept: their occurrences in the file are left out too
    // Singles and recurring ones first, so that their changed occurrences find them.
    for (int pasada = 0; pasada < 2; ++pasada) {
        for (const agenda::EventoIcs& e : eventos) {
            const bool esOcurrencia = e.cita.tipo == agenda::CitaOcurrenciaCambiada;
            // The first pass takes everything except changed occurrences, the second pass only
            // those.
            if (esOcurrencia != (pasada == 1)) continue;
            Cita c = e.cita;
            // An event without a UID gets a new one, so its row can be linked on a later import.
            if (c.uid.isEmpty()) c.uid = agenda::nuevoUid();
            if (deOtros.contains(c.uid)) {
                // Only series and singles are counted as other users'; their occurrences are
                // skipped silently.
                if (!esOcurrencia) ++r.ajenas;
                continue;
            }
            if (!esOcurrencia) {
                const auto it = porUid.constFind(c.uid);
                if (it != porUid.constEnd()) {
                    const agenda::Cotejo cotejo = agenda::cotejarConFila(*it, e);
                    // Conservar keeps the row as it is, and its occurrences in the file are
                    // skipped too; Igual writes nothing and counts nothing.
                    if (cotejo == agenda::Cotejo::Conservar) {
                        ++r.conservadas;
                        conservados.insert(c.uid);
                        continue;
                    }
                    if (cotejo == agenda::Cotejo::Igual) continue;
                    // Kept from the row: its id, owner, client, visit of a case action.
                    c.id = it->id;
                    c.usuario = it->usuario;
                    c.cliente = it->cliente;
                    sello(c, e, &*it);
                    // A recurring row that comes back as a single loses its changed and deleted
                    // occurrences.
                    if (c.tipo == agenda::CitaSimple && it->tipo == agenda::CitaPatron)
                        dm->ejecutar(QStringLiteral("DELETE FROM AGENDA WHERE PARENTID = :ID"), {{QStringLiteral("ID"), c.id}});
                    // Written with cambiarCliente false, so the row keeps its client.
                    escribir(c, false, 0, false);
                    ++r.actualizadas;
                } else {
                    c.usuario = usuario;
                    sello(c, e, nullptr);
                    c.id = escribir(c, true, 0, false);
                    ++r.anadidas;
                }
                anotar(c);
                // Recorded so that pass two finds this series, with its id, even when it was just
                // added.
                porUid.insert(c.uid, c);
                if (c.tipo == agenda::CitaPatron) {
                    for (const QDateTime& x : e.excluidas) {
                        // An excluded date outside the series gives a negative index and is
                        // skipped; an index already holding a row is left alone.
                        const int indice = agenda::indiceDeOcurrencia(c, x);
                        if (indice < 0) continue;
                        const QVariantMap clave{{QStringLiteral("P"), c.id}, {QStringLiteral("I"), indice}};
                        if (dm->escalar(QStringLiteral("SELECT COUNT(*) FROM AGENDA WHERE PARENTID = :P AND RECURRENCEINDEX = :I"), clave).toInt() > 0)
                            continue;
                        Cita b = c;
                        b.id = 0;
                        b.tipo = agenda::CitaOcurrenciaBorrada;
                        b.idPadre = c.id;
                        b.indice = indice;
                        b.regla.clear();
                        b.zona.clear();
                        b.inicio = x;
                        // The deleted marker lasts as long as the series' appointment.
                        b.fin = x.addSecs(c.inicio.secsTo(c.fin));
                        escribir(b, true, 0, false);
                    }
                }
                continue;
            }
            // An occurrence changed alone: under its recurring appointment, by its start there.
            if (conservados.contains(c.uid)) continue;
            const auto padre = porUid.constFind(c.uid);
            if (padre == porUid.constEnd() || padre->tipo != agenda::CitaPatron) continue;
            const int indice = agenda::indiceDeOcurrencia(*padre, e.recurrenciaId);
            if (indice < 0) continue;
            c.idPadre = padre->id;
            c.indice = indice;
            c.usuario = padre->usuario;
            const std::optional<Cita> fila = [&]() -> std::optional<Cita> {
                const QVariantMap m = dm->primeraFila(QStringLiteral("SELECT ") + kColumnas +
                                                          QStringLiteral(" FROM AGENDA A LEFT JOIN CLIENTES C ON C.CODIGO = A.CODCLIENTE "
                                                                         "WHERE A.PARENTID = :P AND A.RECURRENCEINDEX = :I"),
                                                      {{QStringLiteral("P"), padre->id}, {QStringLiteral("I"), indice}});
                if (m.isEmpty()) return std::nullopt;
                return desdeFila(FilaMapa{m});
            }();
            if (fila) {
                const agenda::Cotejo cotejo = agenda::cotejarConFila(*fila, e);
                if (cotejo == agenda::Cotejo::Conservar) {
                    ++r.conservadas;
                    continue;
                }
                if (cotejo == agenda::Cotejo::Igual) continue;
                c.id = fila->id;
                sello(c, e, &*fila);
                escribir(c, false, 0, false);
                ++r.actualizadas;
            } else {
                sello(c, e, nullptr);
                // A new changed occurrence takes its series' client.
                escribir(c, true, padre->cliente, false);
                ++r.anadidas;
            }
            anotar(c);
        }
    }
    // The flag is cleared before confirming, so later writes in this transaction are stamped as
    // usual.
    dm->escalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'AGENDA_SELLO_FICHERO', NULL) FROM RDB$DATABASE"));
    uow.confirmar();
    if (resumen) *resumen = r;
    return true;
}

informe::FuenteInforme DatosListadoAgenda(const RangoListado& r, int usuario)
{
    // A negative user means every user; otherwise :CODUSUARIO is bound for both reads.
    QVariantMap p{{QStringLiteral("DESDE"), r.desde}, {QStringLiteral("HASTA"), r.hasta}};
    if (usuario >= 0) p.insert(QStringLiteral("CODUSUARIO"), usuario);
    const informe::FuenteInforme sueltas = informe::FuenteInforme::deConsulta(SqlListadoAgenda(usuario >= 0), p);

    // Each occurrence of a recurring appointment in the range is one more line.
    const QString cond = usuario >= 0 ? QStringLiteral(" and a.codusuario = :CODUSUARIO") : QString();
    // The same test as leerRango: series starting before the end and not finished before the
    // start.
    const QString serie = QStringLiteral(" p.tipe = 1 and p.inicio + 0 < :HASTA and (p.actualfinish is null or p.actualfinish > :DESDE)");
    Consulta q;
    q.setSql(QStringLiteral("select ") + kColumnas + QStringLiteral(", u.usuario from agenda a inner join usuarios u on (a.codusuario = u.codigo) "
                                                                    "left join clientes c on (a.codcliente = c.codigo) where ((a.tipe = 1 and a.id in "
                                                                    "(select p.id from agenda p where") +
             serie + QStringLiteral(")) or (a.tipe in (2, 3) and a.parentid in (select p.id from agenda p where") + serie +
             QStringLiteral(")))") + cond);
    q.setParametros(p);
    q.abrir();
    q.leerTodo();
    QList<Cita> filas;
    QHash<int, QString> usuarios;
    for (int i = 0; i < q.filasLeidas(); ++i) {
        filas << desdeFila(q.registro(i));
        // The user names are kept by row id, for the occurrence lines built below.
        usuarios.insert(filas.last().id, q.valorEn(i, QStringLiteral("USUARIO")).toString());
    }
    std::vector<QVariantList> lineas;
    for (int i = 0; i < sueltas.filas(); ++i) {
        QVariantList l;
        for (int c = 0; c < sueltas.columnas().size(); ++c) l << sueltas.valor(i, c);
        lineas.push_back(l);
    }
    const int cInicio = sueltas.columna(QStringLiteral("INICIO"));
    for (const Cita& c : agenda::citasEnRango(filas, r.desde, r.hasta)) {
        // Only occurrences lying whole inside the range are added, as SqlListadoAgenda requires of
        // stored rows.
        if (!c.esOcurrencia() || c.inicio < r.desde || c.fin > r.hasta) continue;
        QVariantList l;
        // Values follow sueltas's column order, matched in upper case; any other column gets a
        // null.
        for (const QString& col : sueltas.columnas()) {
            const QString n = col.toUpper();
            l << (n == QLatin1String("INICIO")          ? QVariant(c.inicio)
                  : n == QLatin1String("FIN")           ? QVariant(c.fin)
                  : n == QLatin1String("MOTIVO")        ? QVariant(c.asunto)
                  : n == QLatin1String("TIPO_VISITA")   ? (c.lugar.isEmpty() ? QVariant() : QVariant(c.lugar))
                  : n == QLatin1String("NOMBRECLIENTE") ? (c.nombreCliente.isEmpty() ? QVariant() : QVariant(c.nombreCliente))
                  : n == QLatin1String("USUARIO")       ? QVariant(usuarios.value(c.id))
                                                        : QVariant());
        }
        lineas.push_back(l);
    }
    // A stable sort by start, so lines with the same start keep their order, stored rows before
    // generated ones.
    std::stable_sort(lineas.begin(), lineas.end(), [cInicio](const QVariantList& a, const QVariantList& b) {
        return a.value(cInicio).toDateTime() < b.value(cInicio).toDateTime();
    });
    informe::FuenteInforme todas(sueltas.columnas());
    for (const QVariantList& l : lineas) todas.anadirFila(l);
    return todas;
}
