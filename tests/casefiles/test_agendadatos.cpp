// The agenda's rules and data over a real database: working days, default end, captions, the
// settings' hours, the listing's dates and rows, the pending actions; appointments read by range
// (clients joined, only the user's own when restricted), recurring ones changed alone, and the
// .ics exchange (export, change, import: updated, added, none doubled, none deleted). In the
// office's zone: a calendar file read back never undoes a later change made in the agenda, a
// restricted user's file touches only his agenda, two workstations editing one appointment, and
// a case action's reminder that keeps what the user did with it in the agenda.
#include "support/entorno.h"
#include "support/lectura_ics.h"
#include "support/zona_oficina.h"

#include "casefiles/agendadatos.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/report/fuentes.h"
#include "core/data/firebird.h"
#include "core/state/globales.h"
#include "platform/agendaics.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>

#include <future>
#include <thread>

#include <gtest/gtest.h>

using agenda::Cita;

namespace {

QDateTime dt(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }

Cita nueva(const QDateTime& ini, const QDateTime& fin, const QString& asunto, const QString& lugar = {})
{
    Cita c;
    c.inicio = ini;
    c.fin = fin;
    c.asunto = asunto;
    c.lugar = lugar;
    return c;
}

QStringList asuntos(const QList<Cita>& l)
{
    QStringList r;
    for (const Cita& c : l) r << c.asunto;
    r.sort();
    return r;
}

class AgendaDatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* s : {"INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCIA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'PÉREZ', 'N')"})
            dm->ejecutar(QString::fromUtf8(s));
    }
    prueba::BaseDatosPrueba bd;
};

} // namespace

TEST(AgendaReglas, DiasFinCaptionHoras)
{
    struct Dias {
        const char *sab, *dom;
        int esperado;
    };
    // The last two keep the days as they were (20 stands for whatever was set before).
    for (const Dias& d : {Dias{"N", "N", 62}, Dias{"S", "N", 126}, Dias{"S", "S", 127}, Dias{"N", "S", 20}, Dias{"", "", 20}})
        EXPECT_EQ(DiasLaborablesAgenda(d.sab, d.dom, 20), d.esperado) << d.sab << d.dom;

    EXPECT_EQ(FinPorDefecto(dt(2025, 3, 4, 10), 30), dt(2025, 3, 4, 10, 30));
    EXPECT_EQ(FinPorDefecto(dt(2025, 3, 4, 23, 45), 30), dt(2025, 3, 5, 0, 15));

    EXPECT_EQ(CaptionCita("GARCIA", "Firma", "Consulta"), "GARCIA Firma (Consulta)");
    EXPECT_EQ(CaptionCita("", "Firma", "Consulta"), "Firma (Consulta)");
    EXPECT_EQ(CaptionCita("GARCIA", "Firma", "  "), "GARCIA Firma");
    EXPECT_EQ(CaptionCita("", "Firma", ""), "Firma");

    struct Horas {
        const char *inicio, *fin;
        bool acepta;
    };
    for (const Horas& h : {Horas{"18:00", "18:00", false}, Horas{"23:45", "23:59", true}, Horas{"09:00", "08:45", false},
                           Horas{"24:00", "23:59", false}, Horas{"9:00", "10:00", true}, Horas{"", "10:00", false},
                           Horas{"07:30", "10:00", true}}) {
        const QString e = validarHoras(h.inicio, h.fin);
        EXPECT_EQ(e.isEmpty(), h.acepta) << h.inicio << "-" << h.fin;
        if (!h.acepta) {
            EXPECT_EQ(e, "La hora de inicio debe ser anterior a la hora fin");
        }
    }
    const QStringList inicio = HorasConfiguracion(true), fin = HorasConfiguracion(false);
    EXPECT_EQ(inicio.size(), 73);
    EXPECT_EQ(inicio.first(), "06:00");
    EXPECT_EQ(inicio[71], "23:45");
    EXPECT_EQ(inicio.last(), "24:00");
    EXPECT_EQ(fin.last(), "23:59");
}

TEST(AgendaReglas, FechasDelListado)
{
    const QDate hoy(2025, 6, 10);
    struct Caso {
        QDate desde, hasta;
        QDateTime d, h;
    };
    for (const Caso& c : {Caso{{}, {}, dt(1900, 1, 1), QDateTime(hoy.addDays(18251), QTime(0, 0))},
                          Caso{QDate(2025, 1, 1), QDate(2025, 1, 31), dt(2025, 1, 1), dt(2025, 2, 1)},
                          Caso{QDate(1899, 12, 30), QDate(2025, 1, 31), dt(1900, 1, 1), dt(2025, 2, 1)}}) {
        const RangoListado r = RangoListadoAgenda(c.desde, c.hasta, hoy);
        EXPECT_EQ(r.desde, c.d);
        EXPECT_EQ(r.hasta, c.h);
    }
    EXPECT_EQ(validarFechasListado(QDate(2025, 2, 1), QDate(2025, 1, 31)), "La fecha incio debe ser menor o igual que la fecha hasta");
    EXPECT_EQ(validarFechasListado(QDate(2025, 2, 1), QDate(2025, 2, 1)), "");
    EXPECT_EQ(validarFechasListado(QDate(2025, 2, 1), QDate()), "");
    EXPECT_EQ(validarFechasListado(QDate(2025, 2, 1), QDate(1899, 12, 30)), ""); // the zero date is empty
}

// The listing takes what ends up to 00:00 after the to-date (an all-day appointment on the
// to-date, one ending at 23:59:30), not what ends later; a user's own when a user is given; each
// occurrence of a recurring appointment, less one deleted alone.
TEST_F(AgendaDatos, ListadoPorFechasYUsuario)
{
    AlmacenAgenda a;
    Cita todoDia = nueva(dt(2025, 1, 31), dt(2025, 2, 1), "Juicio");
    todoDia.opciones = agenda::OpcionTodoElDia;
    a.grabar(todoDia, 0, 10);
    a.grabar(nueva(dt(2025, 1, 31, 23, 30), QDateTime(QDate(2025, 1, 31), QTime(23, 59, 30)), "Tarde"), 0, 0);
    a.grabar(nueva(dt(2025, 1, 31, 23, 30), dt(2025, 2, 1, 0, 30), "Pasada"), 0, 0);
    a.grabar(nueva(dt(2025, 1, 15, 9), dt(2025, 1, 15, 10), "Otra"), 5, 11);
    a.grabar(nueva(dt(2024, 12, 31, 9), dt(2024, 12, 31, 10), "Antes"), 0, 0);
    // Every Monday of January from the 13th, three times, the second one deleted alone: two lines.
    Cita semanal = nueva(dt(2025, 1, 13, 8), dt(2025, 1, 13, 9), "Semanal");
    semanal.tipo = agenda::CitaPatron;
    semanal.regla = "FREQ=WEEKLY;COUNT=3";
    const int pid = a.grabar(semanal, 5, 0);
    a.borrarOcurrencia(*a.leerUna(pid), 1);

    auto listar = [](const QDate& d, const QDate& h, int usuario) {
        const informe::FuenteInforme f = DatosListadoAgenda(RangoListadoAgenda(d, h), usuario);
        QStringList r2;
        for (int i = 0; i < f.filas(); ++i)
            r2 << f.valor(i, f.columna("MOTIVO")).toString() + "/" + f.valor(i, f.columna("NOMBRECLIENTE")).toString() + "/" +
                      f.valor(i, f.columna("USUARIO")).toString();
        return r2;
    };
    EXPECT_EQ(listar(QDate(2025, 1, 1), QDate(2025, 1, 31), -1),
              QStringList({"Semanal//OTRA ABOGADA", "Otra/PÉREZ/OTRA ABOGADA", "Semanal//OTRA ABOGADA", "Juicio/GARCIA/ADMINISTRADOR",
                           "Tarde//ADMINISTRADOR"}));
    EXPECT_EQ(listar(QDate(2025, 1, 1), QDate(2025, 1, 31), 5),
              QStringList({"Semanal//OTRA ABOGADA", "Otra/PÉREZ/OTRA ABOGADA", "Semanal//OTRA ABOGADA"}));
    EXPECT_EQ(listar(QDate(2025, 1, 1), QDate(2025, 1, 31), 0).size(), 2);
    EXPECT_EQ(listar({}, {}, -1).size(), 7);
}

TEST_F(AgendaDatos, ActuacionesPendientes)
{
    const int e1 = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODUSUARIO, DESCRIPCION) VALUES (:C, 7, 2025, 0, 'DESCRIPCION DEL EXPEDIENTE')",
                 {{"C", e1}});
    struct A {
        const char* descripcion;
        QDateTime fecha;
        const char* realizada;
        int usuario;
    };
    for (const A& a : {A{"Demanda", dt(2025, 3, 4), "N", 0}, A{"Vista", dt(2025, 3, 4, 17), "N", 5}, A{"Hecha", dt(2025, 3, 1), "S", 0},
                       A{"Futura", dt(2025, 3, 5), "N", 0}})
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                     "VALUES (GEN_ID(GEN_EXPEDIENTES_ACTUACIONES, 1), :E, :D, :F, :R, :U)",
                     {{"E", e1}, {"D", a.descripcion}, {"F", a.fecha}, {"R", a.realizada}, {"U", a.usuario}});
    auto pendientes = [](bool restringido, int usuario) {
        QVariantMap p{{"FECHA", dt(2025, 3, 5)}};
        if (restringido) p.insert("CODUSUARIO", usuario);
        const informe::FuenteInforme f = informe::FuenteInforme::deConsulta(SqlActuacionesPendientes(restringido), p);
        QStringList r;
        for (int i = 0; i < f.filas(); ++i)
            r << f.valor(i, f.columna("DESCRIPCION")).toString() + "/" + f.valor(i, f.columna("NUMERO")).toString();
        return r;
    };
    // The action's own description and user; an action at 17:00 of the day counts for the day.
    EXPECT_EQ(pendientes(false, 0), QStringList({"Demanda/7", "Vista/7"}));
    EXPECT_EQ(pendientes(true, 5), QStringList({"Vista/7"}));
    EXPECT_EQ(pendientes(true, 0), QStringList({"Demanda/7"}));
}

TEST_F(AgendaDatos, RangoClienteUsuarioYPrimeraLectura)
{
    AlmacenAgenda a;
    const int id = a.grabar(nueva(dt(2025, 3, 4, 10), dt(2025, 3, 4, 10, 30), "Firma", "Consulta"), 0, 10);
    a.grabar(nueva(dt(2025, 3, 4, 11), dt(2025, 3, 4, 12), "De otra"), 5, 11);
    // Started three days before the range and still running in it.
    a.grabar(nueva(dt(2025, 3, 1, 9), dt(2025, 3, 6, 9), "Larga"), 0, 0);
    a.grabar(nueva(dt(2025, 3, 5, 10), dt(2025, 3, 5, 11), "Otro día"), 0, 0);
    EXPECT_GT(id, 0);
    // Another workstation sees the committed row with key, owner, client and visit type.
    const QVariantMap fila = bd.segundaConexion()->primeraFila("SELECT * FROM AGENDA WHERE ID = :ID", {{"ID", id}});
    EXPECT_EQ(fila.value("CODUSUARIO").toInt(), 0);
    EXPECT_EQ(fila.value("CODCLIENTE").toInt(), 10);
    EXPECT_EQ(fila.value("LOCATION").toString(), "Consulta");
    EXPECT_EQ(fila.value("TIPE").toInt(), agenda::CitaSimple);

    const QList<Cita> dia = a.leer(dt(2025, 3, 4), dt(2025, 3, 5));
    EXPECT_EQ(asuntos(dia), QStringList({"De otra", "Firma", "Larga"}));
    for (const Cita& c : dia)
        EXPECT_EQ(c.nombreCliente, c.asunto == "Firma" ? "GARCIA" : c.asunto == "De otra" ? "PÉREZ" : "") << c.asunto.toStdString();
    a.setSoloUsuario(5);
    EXPECT_EQ(asuntos(a.leer(dt(2025, 3, 4), dt(2025, 3, 5))), QStringList({"De otra"}));

    // Editing without a client chosen keeps the client; choosing one changes it.
    a.setSoloUsuario(0);
    EXPECT_EQ(asuntos(a.leer(dt(2025, 3, 4), dt(2025, 3, 5))), QStringList({"Firma", "Larga"}));
    a.setSoloUsuario(-1);
    Cita c = *a.leerUna(id);
    c.asunto = "Firma notarial";
    a.grabar(c, 0, 0);
    EXPECT_EQ(a.leerUna(id)->cliente, 10);
    a.grabar(c, 0, 11);
    EXPECT_EQ(a.leerUna(id)->cliente, 11);
    // A row deleted at another workstation is not reported as saved.
    auto otra = bd.segundaConexion();
    otra->ejecutar("DELETE FROM AGENDA WHERE ID = :ID", {{"ID", id}});
    EXPECT_THROW(a.grabar(c, 0, 0), ErrorConsulta);
    // Overlaps are the owner's only.
    const QList<Cita> solapa = a.solapadas(0, dt(2025, 3, 4, 11, 30), dt(2025, 3, 4, 12, 30), 0);
    EXPECT_EQ(asuntos(solapa), QStringList({"Larga"}));
}

TEST_F(AgendaDatos, SemanalConOcurrenciaCambiadaYBorrada)
{
    AlmacenAgenda a;
    Cita p = nueva(dt(2025, 3, 3, 10), dt(2025, 3, 3, 11), "Reunión");
    p.tipo = agenda::CitaPatron;
    p.regla = "FREQ=WEEKLY;COUNT=6";
    const int id = a.grabar(p, 0, 10);
    EXPECT_EQ(bd.modulo().escalar("SELECT ACTUALFINISH FROM AGENDA WHERE ID = :ID", {{"ID", id}}).toDateTime(), dt(2025, 4, 7, 11));
    // Each week of the series shows its Monday.
    for (int s = 0; s < 6; ++s) {
        const QDateTime lunes = dt(2025, 3, 3).addDays(7 * s);
        const QList<Cita> r = agenda::citasEnRango(a.leer(lunes, lunes.addDays(7)), lunes, lunes.addDays(7));
        ASSERT_EQ(r.size(), 1) << s;
        EXPECT_EQ(r[0].inicio, lunes.addSecs(10 * 3600));
        EXPECT_EQ(r[0].nombreCliente, "GARCIA");
    }
    EXPECT_TRUE(a.leer(dt(2025, 4, 14), dt(2025, 4, 21)).isEmpty()); // after the series

    const Cita patron = *a.leerUna(id);
    Cita cambio = nueva(dt(2025, 3, 12, 16), dt(2025, 3, 12, 17), "Reunión aplazada");
    cambio.indice = 1;
    a.grabarOcurrencia(patron, cambio, 0);
    a.grabarOcurrencia(patron, cambio, 0); // a second save updates the same row
    a.borrarOcurrencia(patron, 2);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA WHERE PARENTID = :ID", {{"ID", id}}).toInt(), 2);
    // The week of the changed one shows it on Wednesday; the deleted week shows nothing, even
    // though the changed row now lies outside that range.
    QList<Cita> r = agenda::citasEnRango(a.leer(dt(2025, 3, 10), dt(2025, 3, 17)), dt(2025, 3, 10), dt(2025, 3, 17));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].asunto, "Reunión aplazada");
    EXPECT_EQ(r[0].nombreCliente, "GARCIA");
    EXPECT_TRUE(agenda::citasEnRango(a.leer(dt(2025, 3, 17), dt(2025, 3, 24)), dt(2025, 3, 17), dt(2025, 3, 24)).isEmpty());
    // The occurrence moved into another range is found there, its original place stays empty.
    r = agenda::citasEnRango(a.leer(dt(2025, 3, 12), dt(2025, 3, 13)), dt(2025, 3, 12), dt(2025, 3, 13));
    EXPECT_EQ(asuntos(r), QStringList({"Reunión aplazada"}));
    // Deleting the series takes its exceptions.
    a.borrar(id);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), 0);
}

TEST_F(AgendaDatos, IcsExportarCambiarImportar)
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("agenda.ics");
    AlmacenAgenda a;
    const int firma = a.grabar(nueva(dt(2025, 3, 4, 10), dt(2025, 3, 4, 10, 30), "Firma", "Consulta"), 0, 10);
    a.grabar(nueva(dt(2025, 3, 5, 10), dt(2025, 3, 5, 11), "Vista"), 0, 0);
    Cita p = nueva(dt(2025, 3, 3, 9), dt(2025, 3, 3, 9, 30), "Semanal");
    p.tipo = agenda::CitaPatron;
    p.regla = "FREQ=WEEKLY;COUNT=3";
    const int pid = a.grabar(p, 0, 0);
    a.borrarOcurrencia(*a.leerUna(pid), 1);
    QString error;
    ASSERT_TRUE(a.exportarIcs(fichero, &error)) << error.toStdString();
    const int filas = bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt();
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA WHERE SYNCIDFIELD IS NULL AND TIPE <> 3").toInt(), 0);

    // Another calendar changes one event and adds one.
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<agenda::EventoIcs> eventos;
    ASSERT_TRUE(agenda::leerIcs(f.readAll(), &eventos));
    f.close();
    QList<Cita> cambiados;
    for (agenda::EventoIcs& e : eventos) {
        if (e.cita.asunto == "Firma") {
            // Changed there later, as that calendar stamps it.
            e.cita.modificado = QDateTime::currentDateTime().addSecs(60);
            ++e.cita.secuencia;
            e.cita.asunto = "Firma en notaría";
            e.cita.inicio = dt(2025, 3, 4, 12);
            e.cita.fin = dt(2025, 3, 4, 13);
        }
        cambiados << e.cita;
    }
    Cita otra = nueva(dt(2025, 3, 6, 8), dt(2025, 3, 6, 9), "Desde el móvil");
    otra.uid = agenda::nuevoUid();
    cambiados << otra;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(agenda::escribirIcs(cambiados));
    f.close();

    AlmacenAgenda::ResumenImportacion resumen;
    ASSERT_TRUE(a.importarIcs(fichero, 5, &error, &resumen)) << error.toStdString();
    EXPECT_EQ(resumen.anadidas, 1);
    EXPECT_EQ(resumen.actualizadas, 1); // the events the file has as they were exported change nothing
    EXPECT_EQ(resumen.conservadas, 0);
    const Cita c = *a.leerUna(firma);
    EXPECT_EQ(c.asunto, "Firma en notaría");
    EXPECT_EQ(c.inicio, dt(2025, 3, 4, 12));
    EXPECT_EQ(c.cliente, 10); // kept
    EXPECT_EQ(c.usuario, 0);
    EXPECT_EQ(bd.modulo().escalar("SELECT CODUSUARIO FROM AGENDA WHERE CAPTION = 'Desde el móvil'").toInt(), 5);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), filas + 1);
    // A second import doubles nothing.
    ASSERT_TRUE(a.importarIcs(fichero, 5, &error, &resumen));
    EXPECT_EQ(resumen.anadidas, 0);
    EXPECT_EQ(resumen.actualizadas, 0);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), filas + 1);
    // The deleted occurrence is still deleted.
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA WHERE PARENTID = :P AND TIPE = 3", {{"P", pid}}).toInt(), 1);

    // A file that is not a calendar changes nothing.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no es un calendario");
    f.close();
    error.clear();
    EXPECT_FALSE(a.importarIcs(fichero, 5, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(a.importarIcs(dir.filePath("no-existe.ics"), 5, &error));
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), filas + 1);
}

// ---------------------------------------------------------------- changes kept

namespace {

QList<agenda::EventoIcs> leerFichero(const QString& fichero)
{
    QFile f(fichero);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<agenda::EventoIcs> e;
    EXPECT_TRUE(agenda::leerIcs(f.readAll(), &e));
    return e;
}

void escribirFichero(const QString& fichero, const QByteArray& datos)
{
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

} // namespace

// The morning export and the evening import: what was changed in the agenda during the day
// stays; what the phone changed after the export comes in; what nobody changed is left alone.
TEST_F(AgendaDatos, ElFicheroViejoNoDeshaceLosCambios)
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("manana.ics");
    AlmacenAgenda a;
    const int vista = a.grabar(nueva(dt(2027, 5, 6, 10), dt(2027, 5, 6, 11), "Vista"), 0, 0);
    const int firma = a.grabar(nueva(dt(2027, 5, 7, 9), dt(2027, 5, 7, 9, 30), "Firma"), 0, 0);
    const int junta = a.grabar(nueva(dt(2027, 3, 29, 12), dt(2027, 3, 29, 13), "Junta"), 0, 0);
    QString error;
    ASSERT_TRUE(a.exportarIcs(fichero, &error)) << error.toStdString();
    // The file carries each row's change count and time (in UTC), to the second.
    for (const agenda::EventoIcs& e : leerFichero(fichero)) {
        const Cita fila = *a.leerUna(e.cita.asunto == "Vista" ? vista : e.cita.asunto == "Firma" ? firma : junta);
        EXPECT_EQ(e.secuencia, fila.secuencia);
        EXPECT_EQ(e.modificado.toSecsSinceEpoch(), fila.modificado.toSecsSinceEpoch()) << e.cita.asunto.toStdString();
        EXPECT_EQ(e.cita.inicio, fila.inicio);
    }

    // During the day the hearing is moved in the program...
    const Cita leida = *a.leerUna(vista);
    Cita movida = leida;
    movida.inicio = dt(2027, 5, 7, 16);
    movida.fin = dt(2027, 5, 7, 17);
    a.grabar(movida, 0, 0, &leida);
    EXPECT_EQ(a.leerUna(vista)->secuencia, leida.secuencia + 1);
    // ...and the phone, later, renames the meeting in its copy of the file.
    QList<Cita> telefono;
    for (agenda::EventoIcs& e : leerFichero(fichero)) {
        if (e.cita.asunto == "Junta") {
            e.cita.asunto = "Junta de acreedores";
            e.cita.modificado = QDateTime::currentDateTime().addSecs(120);
        }
        telefono << e.cita;
    }
    escribirFichero(fichero, agenda::escribirIcs(telefono));

    AlmacenAgenda::ResumenImportacion r;
    ASSERT_TRUE(a.importarIcs(fichero, 0, &error, &r)) << error.toStdString();
    EXPECT_EQ(r.conservadas, 1);
    EXPECT_EQ(r.actualizadas, 1);
    EXPECT_EQ(r.anadidas, 0);
    EXPECT_EQ(a.leerUna(vista)->inicio, dt(2027, 5, 7, 16)); // the move stays
    EXPECT_EQ(a.leerUna(junta)->asunto, "Junta de acreedores");
    EXPECT_EQ(a.leerUna(firma)->asunto, "Firma");
    EXPECT_EQ(AvisoImportacionAgenda(r.conservadas, r.ajenas),
              "1 cita se ha dejado como estaba porque se modificó en la agenda después que en el fichero.");
    // The same file again: the phone's change is already in, the move still kept.
    ASSERT_TRUE(a.importarIcs(fichero, 0, &error, &r));
    EXPECT_EQ(r.actualizadas, 0);
    EXPECT_EQ(r.conservadas, 1);
    EXPECT_EQ(a.leerUna(vista)->inicio, dt(2027, 5, 7, 16));

    // A file from a program that writes no change time: the change count decides.
    const QByteArray sinSello = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:PUBLISH\r\nBEGIN:VEVENT\r\nUID:" + a.leerUna(vista)->uid.toUtf8() +
                                "\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270506T080000Z\r\nDTEND:20270506T090000Z\r\n"
                                "SUMMARY:Vista\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    escribirFichero(fichero, sinSello);
    ASSERT_TRUE(a.importarIcs(fichero, 0, &error, &r));
    EXPECT_EQ(r.conservadas, 1);
    EXPECT_EQ(a.leerUna(vista)->inicio, dt(2027, 5, 7, 16));
}

// A user who sees only his own agenda loads a file with another user's appointment in it: that
// one is left out (and said so), his own is updated.
TEST_F(AgendaDatos, ElFicheroDeUnUsuarioRestringidoSoloTocaSuAgenda)
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("todas.ics");
    AlmacenAgenda todas;
    const int propia = todas.grabar(nueva(dt(2027, 3, 29, 10), dt(2027, 3, 29, 11), "Mía"), 0, 0);
    const int ajena = todas.grabar(nueva(dt(2027, 3, 29, 12), dt(2027, 3, 29, 13), "De la otra abogada"), 5, 0);
    QString error;
    ASSERT_TRUE(todas.exportarIcs(fichero, &error));
    QList<Cita> cambiadas;
    for (agenda::EventoIcs& e : leerFichero(fichero)) {
        e.cita.asunto += " (móvil)";
        e.cita.modificado = QDateTime::currentDateTime().addSecs(120);
        cambiadas << e.cita;
    }
    escribirFichero(fichero, agenda::escribirIcs(cambiadas));

    AlmacenAgenda suya;
    suya.setSoloUsuario(0);
    AlmacenAgenda::ResumenImportacion r;
    ASSERT_TRUE(suya.importarIcs(fichero, 0, &error, &r)) << error.toStdString();
    EXPECT_EQ(r.actualizadas, 1);
    EXPECT_EQ(r.ajenas, 1);
    EXPECT_EQ(r.anadidas, 0);
    EXPECT_EQ(todas.leerUna(propia)->asunto, "Mía (móvil)");
    const Cita otra = *todas.leerUna(ajena);
    EXPECT_EQ(otra.asunto, "De la otra abogada");
    EXPECT_EQ(otra.usuario, 5);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), 2);
    EXPECT_EQ(AvisoImportacionAgenda(0, 1), "1 cita del fichero es de la agenda de otro usuario y no se ha cargado.");
    EXPECT_EQ(AvisoImportacionAgenda(2, 3), "2 citas se han dejado como estaban porque se modificaron en la agenda después que en el fichero.\r\n"
                                            "3 citas del fichero son de la agenda de otros usuarios y no se han cargado.");
    EXPECT_EQ(AvisoImportacionAgenda(0, 0), "");
    // Without the restriction, the same file updates both.
    ASSERT_TRUE(todas.importarIcs(fichero, 0, &error, &r));
    EXPECT_EQ(todas.leerUna(ajena)->asunto, "De la otra abogada (móvil)");
    EXPECT_EQ(todas.leerUna(ajena)->usuario, 5);
}

// Two attachments editing one appointment: different values both stay; the same value changed
// at both is refused to the later with the usual message and nothing of it written; a row held
// or deleted at the other is refused too.
TEST_F(AgendaDatos, DosPuestosEditanLaMismaCita)
{
    AlmacenAgenda a;
    const int id = a.grabar(nueva(dt(2027, 10, 31, 10), dt(2027, 10, 31, 11), "Vista", "Consulta"), 0, 10);
    auto otra = bd.segundaConexion();

    // Read here; the other workstation changes subject and note.
    const Cita leida = *a.leerUna(id);
    otra->ejecutar("UPDATE AGENDA SET CAPTION = 'Vista oral', MENSAGE = 'Llevar el expediente' WHERE ID = :ID", {{"ID", id}});
    Cita aqui = leida;
    aqui.inicio = dt(2027, 10, 31, 12);
    aqui.fin = dt(2027, 10, 31, 13);
    a.grabar(aqui, 0, 0, &leida);
    Cita ahora = *a.leerUna(id);
    EXPECT_EQ(ahora.inicio, dt(2027, 10, 31, 12));
    EXPECT_EQ(ahora.asunto, "Vista oral");
    EXPECT_EQ(ahora.mensaje, "Llevar el expediente");
    EXPECT_EQ(ahora.cliente, 10);

    // Both change the subject: the later is refused.
    const Cita leida2 = ahora;
    otra->ejecutar("UPDATE AGENDA SET CAPTION = 'Vista suspendida' WHERE ID = :ID", {{"ID", id}});
    Cita mia = leida2;
    mia.asunto = "Vista aplazada";
    mia.estado = agenda::EstadoProvisional;
    try {
        a.grabar(mia, 0, 0, &leida2);
        ADD_FAILURE() << "se grabó encima del cambio del otro puesto";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esRegistroCambiado());
        EXPECT_EQ(e.mensaje(), Consulta::textoRegistroModificado());
    }
    ahora = *a.leerUna(id);
    EXPECT_EQ(ahora.asunto, "Vista suspendida");
    EXPECT_EQ(ahora.estado, agenda::EstadoOcupado); // nothing of the refused save
    // Two clients chosen at once: the same.
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (12, 'LÓPEZ', 'N')");
    const Cita leida3 = ahora;
    otra->ejecutar("UPDATE AGENDA SET CODCLIENTE = 11 WHERE ID = :ID", {{"ID", id}});
    EXPECT_THROW(a.grabar(leida3, 0, 12, &leida3), fb::ErrorBD);
    EXPECT_EQ(a.leerUna(id)->cliente, 11);
    // Saving the value the other workstation wrote is no conflict.
    a.grabar(leida3, 0, 11, &leida3);
    EXPECT_EQ(a.leerUna(id)->cliente, 11);

    // Held at the other workstation: refused once the wait is over.
    dm->setEsperaBloqueo(1);
    const Cita leida4 = *a.leerUna(id);
    {
        UnidadTrabajo u(*otra);
        otra->ejecutar("UPDATE AGENDA SET MENSAGE = 'Sin confirmar' WHERE ID = :ID", {{"ID", id}});
        Cita c = leida4;
        c.lugar = "Juicio";
        try {
            a.grabar(c, 0, 0, &leida4);
            ADD_FAILURE() << "se grabó una cita bloqueada";
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.esBloqueo() || e.esRegistroCambiado());
        }
    }
    // Deleted there: refused, nothing made again.
    otra->ejecutar("DELETE FROM AGENDA WHERE ID = :ID", {{"ID", id}});
    try {
        a.grabar(leida4, 0, 0, &leida4);
        ADD_FAILURE() << "se grabó una cita eliminada";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esRegistroEliminado());
    }
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), 0);
}

// A weekly appointment's occurrence shown, then the series changed elsewhere: saving that
// occurrence alone is refused; an occurrence another workstation changed alone meanwhile too.
TEST_F(AgendaDatos, OcurrenciaDeUnaSerieCambiadaEnOtroPuesto)
{
    AlmacenAgenda a;
    Cita p = nueva(dt(2027, 3, 22, 10), dt(2027, 3, 22, 11), "Semanal");
    p.tipo = agenda::CitaPatron;
    p.regla = "FREQ=WEEKLY;COUNT=4";
    const int pid = a.grabar(p, 0, 0);
    const QList<Cita> vistas = agenda::citasEnRango(a.leer(dt(2027, 3, 28), dt(2027, 4, 4)), dt(2027, 3, 28), dt(2027, 4, 4));
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(vistas[0].inicio, dt(2027, 3, 29, 10)); // the wall-clock time after the change
    auto otra = bd.segundaConexion();
    otra->ejecutar("UPDATE AGENDA SET CAPTION = 'Semanal de equipo' WHERE ID = :ID", {{"ID", pid}});
    Cita o = vistas[0];
    o.inicio = dt(2027, 3, 29, 12);
    o.fin = dt(2027, 3, 29, 13);
    EXPECT_THROW(a.grabarOcurrencia(*a.leerUna(pid), o, 0, &vistas[0]), fb::ErrorBD);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA WHERE PARENTID = :P", {{"P", pid}}).toInt(), 0);
    // Shown again, it is saved.
    const QList<Cita> deNuevo = agenda::citasEnRango(a.leer(dt(2027, 3, 28), dt(2027, 4, 4)), dt(2027, 3, 28), dt(2027, 4, 4));
    a.grabarOcurrencia(*a.leerUna(pid), o, 0, &deNuevo[0]);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA WHERE PARENTID = :P", {{"P", pid}}).toInt(), 1);
}

// The reminder of a case action moved and made weekly in the agenda stays so when the action is
// saved again with the same reminder time; a new reminder time puts it back as a single
// appointment at that time, without leaving its changed occurrence behind.
TEST_F(AgendaDatos, AvisoMovidoYLuegoGrabadaLaActuacion)
{
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (1, 7, 2027)");
    auto guardarActuacion = [](const QString& descripcion, const QDateTime& aviso) {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE OR INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, CODUSUARIO, AVISO_EN_AGENDA, "
                     "HORAAVISO) VALUES (50, 1, :D, 0, 'S', :H) MATCHING (CODIGO)",
                     {{"D", descripcion}, {"H", aviso}});
        dm->procedimiento("INSERTA_AGENDA", {{"CODACTUACION", 50}});
        u.confirmar();
    };
    guardarActuacion("Señalamiento", dt(2027, 3, 26, 8));
    const int id = bd.modulo().escalar("SELECT ID FROM AGENDA WHERE CODACTUACION = 50").toInt();
    ASSERT_GT(id, 0);
    AlmacenAgenda a;
    // Moved over the spring change and made weekly, one occurrence changed alone.
    const Cita leida = *a.leerUna(id);
    Cita movida = leida;
    movida.inicio = dt(2027, 3, 29, 11);
    movida.fin = dt(2027, 3, 29, 12);
    movida.tipo = agenda::CitaPatron;
    movida.regla = "FREQ=WEEKLY;COUNT=3";
    a.grabar(movida, 0, 0, &leida);
    Cita ocurrencia = movida;
    ocurrencia.indice = 1;
    ocurrencia.inicio = dt(2027, 4, 6, 9);
    ocurrencia.fin = dt(2027, 4, 6, 10);
    a.grabarOcurrencia(*a.leerUna(id), ocurrencia, 0);

    // The action saved again, its reminder time as it was: the agenda keeps what the user did.
    guardarActuacion("Señalamiento de la vista", dt(2027, 3, 26, 8));
    Cita c = *a.leerUna(id);
    EXPECT_EQ(c.inicio, dt(2027, 3, 29, 11));
    EXPECT_EQ(c.fin, dt(2027, 3, 29, 12));
    EXPECT_EQ(c.tipo, agenda::CitaPatron);
    EXPECT_EQ(c.regla, "FREQ=WEEKLY;COUNT=3");
    EXPECT_EQ(c.asunto, "Señalamiento de la vista");
    EXPECT_EQ(agenda::citasEnRango(a.leer(dt(2027, 3, 28), dt(2027, 4, 20)), dt(2027, 3, 28), dt(2027, 4, 20)).size(), 3);

    // A new reminder time: single at that time, and no stray occurrence.
    guardarActuacion("Señalamiento de la vista", dt(2027, 10, 31, 10));
    c = *a.leerUna(id);
    EXPECT_EQ(c.inicio, dt(2027, 10, 31, 10));
    EXPECT_EQ(c.fin, dt(2027, 10, 31, 10, 30));
    EXPECT_EQ(c.tipo, agenda::CitaSimple);
    EXPECT_TRUE(c.regla.isEmpty());
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), 1);
    EXPECT_EQ(agenda::citasEnRango(a.leer(dt(2027, 3, 28), dt(2027, 4, 20)), dt(2027, 3, 28), dt(2027, 4, 20)).size(), 0);

    // Saving again with nothing changed is no change of the appointment.
    const int secuencia = c.secuencia;
    guardarActuacion("Señalamiento de la vista", dt(2027, 10, 31, 10));
    EXPECT_EQ(a.leerUna(id)->secuencia, secuencia);
    // Without reminder the appointment goes.
    dm->ejecutar("UPDATE EXPEDIENTES_ACTUACIONES SET AVISO_EN_AGENDA = 'N' WHERE CODIGO = 50");
    dm->procedimiento("INSERTA_AGENDA", {{"CODACTUACION", 50}});
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA").toInt(), 0);
}

// Two workstations saving the same action's new reminder at once: the second, whose own insert
// meets the first's appointment once that one commits, goes on with it: no refusal, one
// appointment. (The second is seen waiting in the engine's monitoring tables before the first
// commits; should a loaded machine let the first commit earlier, the second simply finds the
// appointment there.)
TEST_F(AgendaDatos, DosPuestosGrabanElMismoAvisoNuevo)
{
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (1, 7, 2027)");
    dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, CODUSUARIO, AVISO_EN_AGENDA, HORAAVISO) "
                 "VALUES (50, 1, 'Vista', 0, 'S', :H)",
                 {{"H", dt(2027, 3, 28, 10)}});
    const QString fichero = bd.modulo().datos.nombre();
    std::promise<void> hecha;
    std::future<void> primeraHecha = hecha.get_future();
    std::atomic<bool> vistaEsperando{false};
    std::thread primera([&] {
        // The first workstation: its appointment made and not yet committed...
        fb::BaseDatos b;
        b.setNombre(fichero);
        b.abrir();
        fb::Transaccion t(fb::Transaccion::Modo::Unidad);
        t.anadirBase(&b);
        t.iniciar();
        fb::ejecutarProcedimiento(b, t, "INSERTA_AGENDA", {{"CODACTUACION", 50}});
        hecha.set_value();
        // ...until the second is seen running its own.
        fb::BaseDatos mirar;
        mirar.setNombre(fichero);
        mirar.abrir();
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 20000) {
            fb::Transaccion m(fb::Transaccion::Modo::Escritura);
            m.anadirBase(&mirar);
            m.iniciar();
            const int n = fb::escalar(mirar, m, "SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$STATE = 1 "
                                                "AND S.MON$SQL_TEXT CONTAINING 'INSERTA_AGENDA' AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
                              .toInt();
            m.commit();
            if (n > 0) {
                vistaEsperando = true;
                break;
            }
            QThread::msleep(20);
        }
        QThread::msleep(300); // past its reads, at its insert
        t.commit();
    });
    primeraHecha.wait();
    dm->setEsperaBloqueo(30);
    try {
        UnidadTrabajo u;
        dm->procedimiento("INSERTA_AGENDA", {{"CODACTUACION", 50}});
        u.confirmar();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    primera.join();
    EXPECT_TRUE(vistaEsperando);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM AGENDA WHERE CODACTUACION = 50").toInt(), 1);
    EXPECT_EQ(bd.modulo().escalar("SELECT INICIO FROM AGENDA WHERE CODACTUACION = 50").toDateTime(), dt(2027, 3, 28, 10));
}

// Series from other calendars stored and read back: one anchored in UTC keeps its UTC time after
// the spring change, one in Outlook's Windows zone its wall-clock time after the autumn change,
// one whose end is in UTC its last day; written out again, another reader finds them so.
TEST_F(AgendaDatos, SeriesDeOtrosCalendariosGuardadas)
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("otros.ics");
    escribirFichero(fichero,
                    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Prueba//ES\r\n"
                    "BEGIN:VEVENT\r\nUID:utc@prueba\r\nDTSTAMP:20270301T100000Z\r\nDTSTART:20270315T090000Z\r\nDTEND:20270315T100000Z\r\n"
                    "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Llamada\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:outlook@prueba\r\nDTSTAMP:20271001T100000Z\r\nDTSTART;TZID=\"Romance Standard Time\":20271025T090000\r\n"
                    "DTEND;TZID=\"Romance Standard Time\":20271025T093000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\nSUMMARY:Despacho\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:google@prueba\r\nDTSTAMP:20270401T100000Z\r\nDTSTART;TZID=Europe/Madrid:20270505T100000\r\n"
                    "DTEND;TZID=Europe/Madrid:20270505T110000\r\nRRULE:FREQ=DAILY;UNTIL=20270509T080000Z\r\nSUMMARY:Vista\r\nEND:VEVENT\r\n"
                    "END:VCALENDAR\r\n");
    AlmacenAgenda a;
    QString error;
    ASSERT_TRUE(a.importarIcs(fichero, 0, &error)) << error.toStdString();
    auto inicios = [&](const QDateTime& desde, const QDateTime& hasta) {
        QStringList r;
        for (const Cita& c : agenda::citasEnRango(a.leer(desde, hasta), desde, hasta)) r << c.inicio.toString("dd/MM HH:mm");
        return r;
    };
    EXPECT_EQ(inicios(dt(2027, 3, 1), dt(2027, 4, 1)), QStringList({"15/03 10:00", "22/03 10:00", "29/03 11:00"}));
    EXPECT_EQ(inicios(dt(2027, 10, 20), dt(2027, 11, 10)), QStringList({"25/10 09:00", "01/11 09:00"}));
    EXPECT_EQ(inicios(dt(2027, 5, 9), dt(2027, 5, 12)), QStringList({"09/05 10:00"}));
    EXPECT_EQ(bd.modulo().escalar("SELECT ZONA_HORARIA FROM AGENDA WHERE CAPTION = 'Llamada'").toString(), "UTC");
    EXPECT_EQ(bd.modulo().escalar("SELECT ZONA_HORARIA FROM AGENDA WHERE CAPTION = 'Despacho'").toString(), "Europe/Paris");
    EXPECT_TRUE(bd.modulo().escalar("SELECT ZONA_HORARIA FROM AGENDA WHERE CAPTION = 'Vista'").isNull());

    const QString salida = dir.filePath("salida.ics");
    ASSERT_TRUE(a.exportarIcs(salida, &error));
    const QJsonObject leido = prueba::leerIcsAjeno(salida, QStringLiteral("2028-01-01"), &error);
    ASSERT_FALSE(leido.isEmpty()) << error.toStdString();
    QHash<QString, QJsonObject> porUid;
    for (const QJsonValue& v : leido.value("eventos").toArray()) porUid.insert(v.toObject().value("uid").toString(), v.toObject());
    EXPECT_EQ(porUid.value("utc@prueba").value("ocurrencias").toArray().toVariantList(),
              QVariantList({"2027-03-15T09:00:00Z", "2027-03-22T09:00:00Z", "2027-03-29T09:00:00Z"}));
    EXPECT_EQ(porUid.value("outlook@prueba").value("ocurrencias").toArray().toVariantList(),
              QVariantList({"2027-10-25T07:00:00Z", "2027-11-01T08:00:00Z"}));
    EXPECT_EQ(porUid.value("google@prueba").value("ocurrencias").toArray().size(), 5);
    EXPECT_EQ(porUid.value("google@prueba").value("tzid").toString(), "Europe/Madrid");
}

// Events of another calendar with texts longer than the agenda holds: loaded with what fits
// (the first 200 characters), and the summary names how many and which.
TEST_F(AgendaDatos, ElFicheroConTextosLargosDiceQueAcorta)
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("largos.ics");
    const QString larga = QString("Descripción muy detallada. ").repeated(20); // 540 characters
    Cita corta = nueva(dt(2027, 6, 1, 9), dt(2027, 6, 1, 10), "Llamada");
    Cita conNota = nueva(dt(2027, 6, 2, 9), dt(2027, 6, 2, 10), "Vista de medidas cautelares");
    conNota.mensaje = larga;
    Cita conLugar = nueva(dt(2027, 6, 3, 16, 30), dt(2027, 6, 3, 17), QString("Reunión ").repeated(30), QString("Sala ").repeated(50));
    escribirFichero(fichero, agenda::escribirIcs({corta, conNota, conLugar}));

    AlmacenAgenda a;
    QString error;
    AlmacenAgenda::ResumenImportacion r;
    ASSERT_TRUE(a.importarIcs(fichero, 0, &error, &r)) << error.toStdString();
    EXPECT_EQ(r.anadidas, 3);
    ASSERT_EQ(r.acortadas.size(), 2);
    EXPECT_EQ(r.acortadas[0], "02/06/2027 09:00 Vista de medidas cautelares");
    EXPECT_EQ(r.acortadas[1], "03/06/2027 16:30 " + QString("Reunión ").repeated(8).left(60) + "...");
    EXPECT_EQ(bd.modulo().escalar("SELECT MENSAGE FROM AGENDA WHERE CAPTION = 'Vista de medidas cautelares'").toString(), larga.left(200));
    const QVariantMap fila = bd.modulo().primeraFila("SELECT CAPTION, LOCATION FROM AGENDA WHERE INICIO = :I", {{"I", dt(2027, 6, 3, 16, 30)}});
    EXPECT_EQ(fila.value("CAPTION").toString(), QString("Reunión ").repeated(30).left(200));
    EXPECT_EQ(fila.value("LOCATION").toString(), QString("Sala ").repeated(50).trimmed().left(200));
    EXPECT_EQ(AvisoImportacionAgenda(r.conservadas, r.ajenas, r.acortadas),
              "2 citas tenían textos de más de 200 caracteres y se han cargado con lo que cabe:\r\n"
              "  02/06/2027 09:00 Vista de medidas cautelares\r\n"
              "  03/06/2027 16:30 " + QString("Reunión ").repeated(8).left(60) + "...");
    EXPECT_EQ(AvisoImportacionAgenda(0, 1, {"01/06/2027 09:00 Llamada"}),
              "1 cita tenía un texto de más de 200 caracteres y se ha cargado con lo que cabe:\r\n"
              "  01/06/2027 09:00 Llamada\r\n"
              "1 cita del fichero es de la agenda de otro usuario y no se ha cargado.");
}
