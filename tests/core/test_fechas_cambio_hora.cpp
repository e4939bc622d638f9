// Dates and times read as the wall-clock values stored, in Spain's time zone, on the Sundays the
// clocks change: 02:30 of the hour skipped in spring and of the hour repeated in autumn (both
// times it happens) are read, shown in the grid and exported as they were stored.
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/modeloconsulta.h"
#include "core/export/exportar.h"
#include "core/report/exportarinforme.h"
#include "core/report/fuentes.h"
#include "core/report/informes.h"

#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The office's time zone for the whole program, before anything reads the clock.
const bool zonaMadrid = [] {
    ::setenv("TZ", "Europe/Madrid", 1);
    ::tzset();
    return true;
}();

QString leer(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(FechasCambioHora, LeidasYExportadasComoSeGuardaron)
{
    ASSERT_TRUE(zonaMadrid);
    // The two changes of 2028 really are where the test expects them.
    ASSERT_FALSE(QDateTime(QDate(2028, 3, 26), QTime(2, 30)).isValid()) << "02:30 is not skipped: no Europe/Madrid zone";
    const QDateTime primera = QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2028, 10, 29), QTime(0, 30), Qt::UTC).toSecsSinceEpoch());
    const QDateTime segunda = QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2028, 10, 29), QTime(1, 30), Qt::UTC).toSecsSinceEpoch());
    ASSERT_EQ(primera.time(), QTime(2, 30));
    ASSERT_EQ(segunda.time(), QTime(2, 30));
    ASSERT_NE(primera.offsetFromUtc(), segunda.offsetFromUtc());

    prueba::BaseDatosPrueba bd;
    dm->ejecutar("CREATE TABLE HORAS_CAMBIO (N INTEGER, F DATE)");
    // Spring: typed by hand or imported (no local time holds it, so as text).
    dm->ejecutar("INSERT INTO HORAS_CAMBIO VALUES (1, '2028-03-26 02:30:00')");
    // Autumn: both times 02:30 happens, as a parameter.
    dm->ejecutar("INSERT INTO HORAS_CAMBIO VALUES (2, :F)", {{"F", primera}});
    dm->ejecutar("INSERT INTO HORAS_CAMBIO VALUES (3, :F)", {{"F", segunda}});
    dm->ejecutar("INSERT INTO HORAS_CAMBIO VALUES (4, '2028-03-26 03:30:00')");

    // Stored as typed.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM HORAS_CAMBIO WHERE F = '2028-10-29 02:30:00'").toInt(), 2);

    // Read: valid, the stored date and time; one written back is stored unchanged.
    const struct {
        int n;
        QDate fecha;
        QTime hora;
    } leidas[] = {{1, {2028, 3, 26}, {2, 30}}, {2, {2028, 10, 29}, {2, 30}}, {3, {2028, 10, 29}, {2, 30}}, {4, {2028, 3, 26}, {3, 30}}};
    for (const auto& c : leidas) {
        SCOPED_TRACE(c.n);
        const QDateTime f = dm->escalar("SELECT F FROM HORAS_CAMBIO WHERE N = :N", {{"N", c.n}}).toDateTime();
        EXPECT_TRUE(f.isValid());
        EXPECT_EQ(f.date(), c.fecha);
        EXPECT_EQ(f.time(), c.hora);
        dm->ejecutar("UPDATE HORAS_CAMBIO SET F = :F WHERE N = :N", {{"F", f}, {"N", c.n}});
        const QString guardada = QStringLiteral("%1 %2:00").arg(c.fecha.toString("yyyy-MM-dd"), c.hora.toString("HH:mm"));
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM HORAS_CAMBIO WHERE N = :N AND F = CAST(:T AS DATE)", {{"N", c.n}, {"T", guardada}})
                      .toInt(),
                  1);
    }

    // The grid shows them, and its exports write them.
    Consulta q;
    q.setSql("SELECT N, F FROM HORAS_CAMBIO ORDER BY N");
    q.abrir();
    q.leerTodo();
    ModeloConsulta m(&q);
    m.setColumnas({{.campo = "N", .titulo = "N"}, {.campo = "F", .titulo = "Fecha"}});
    const QStringList vistas = {"26/03/2028 02:30", "29/10/2028 02:30", "29/10/2028 02:30", "26/03/2028 03:30"};
    for (int i = 0; i < vistas.size(); ++i) EXPECT_EQ(m.textoCelda(i, 1), vistas[i]) << i;

    const QString carpeta = prueba::carpetaTemporal() + "/cambio_hora";
    QDir().mkpath(carpeta);
    QString error;
    const QString txt = carpeta + "/horas.txt";
    ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), FormatoExportacion::Texto, txt, &error)) << error.toStdString();
    EXPECT_EQ(leer(txt), "N\tFecha\n1\t26/03/2028 02:30\n2\t29/10/2028 02:30\n3\t29/10/2028 02:30\n4\t26/03/2028 03:30\n");
    const QString xml = carpeta + "/horas.xml";
    ASSERT_TRUE(EscribirExportacion(m, columnasDelModelo(m), FormatoExportacion::Xml, xml, &error)) << error.toStdString();
    EXPECT_EQ(leer(xml).count("2028-03-26T02:30:00"), 1);
    EXPECT_EQ(leer(xml).count("2028-10-29T02:30:00"), 2);

    // A report over the same rows, and its export.
    const QString plantilla = carpeta + "/horas_informe.xml";
    {
        QFile f(plantilla);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<informe titulo=\"Horas\" papel=\"A4\" fuente=\"DejaVu Sans, 9\">\n"
                "  <datos origen=\"fsHoras\">\n"
                "    <detalle alto=\"5\">\n"
                "      <texto x=\"0\" y=\"0\" ancho=\"20\" alto=\"5\">[fsHoras.N]</texto>\n"
                "      <texto x=\"20\" y=\"0\" ancho=\"40\" alto=\"5\">[fsHoras.F|fechahora]</texto>\n"
                "    </detalle>\n"
                "  </datos>\n"
                "</informe>\n");
    }
    informe::FuentesInforme fuentes;
    fuentes.registrar("fsHoras", informe::FuenteInforme::deConsulta("SELECT N, F FROM HORAS_CAMBIO ORDER BY N"));
    const informe::DocumentoInforme doc = PrepararInforme(plantilla, fuentes);
    const QString csv = carpeta + "/horas.csv";
    ASSERT_TRUE(informe::ExportarInforme(doc, informe::FormatoInforme::Csv, csv, &error)) << error.toStdString();
    EXPECT_EQ(leer(csv), QString::fromUtf8("\xEF\xBB\xBF") + "1;26/03/2028 02:30\r\n2;29/10/2028 02:30\r\n3;29/10/2028 02:30\r\n4;26/03/2028 03:30\r\n");
}
