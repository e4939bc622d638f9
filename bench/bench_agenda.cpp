// The agenda over 100,000 appointments of 20 users (five years, a few recurring ones) and the
// pending-actions panel over 100,000 actions: the week and month views (the range read with the
// clients joined, occurrences expanded, the view laid out and painted) beside the raw time of the
// same statement, for everybody and for one restricted user; and the panel's first page beside
// its raw statement.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_agenda [appointments] [actions]
#include "support/entorno.h"

#include "casefiles/agenda.h"
#include "casefiles/agendadatos.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "platform/agendavista.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticiones = 5;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double medir(const std::function<void()>& paso)
{
    std::vector<double> t;
    for (int i = 0; i <= Repeticiones; ++i) {
        QElapsedTimer r;
        r.start();
        paso();
        if (i > 0) t.push_back(r.nsecsElapsed() / 1e6); // the first run warms the cache
    }
    return mediana(t);
}

void llenar(int citas, int actuaciones)
{
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                       "WHILE (I <= 20) DO BEGIN INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (:I, 'USUARIO ' || :I); I = I + 1; END "
                                       "I = 1; WHILE (I <= 2000) DO BEGIN INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) "
                                       "VALUES (:I, 'CLIENTE ' || :I, 'N'); I = I + 1; END END"));
    // Appointments spread over five years from 2022, about 55 a day, half an hour to two hours
    // long, one in three with a client; one in a thousand weekly.
    fb::ejecutarDirecto(
        dm->datos, dm->transacion,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE INI DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INI = CAST('2022-01-03 08:00' AS DATE) + (I / 55) + MOD(I * 7, 11) / 24.0; "
                       "INSERT INTO AGENDA (ID, TIPE, INICIO, FINISH, OPTIONS, CAPTION, LOCATION, STATE, ACTUALSTART, ACTUALFINISH, "
                       "RECURRENCEINFO, CODUSUARIO, CODCLIENTE) VALUES (GEN_ID(GEN_AGENDA, 1), IIF(MOD(:I, 1000) = 0, 1, 0), :INI, "
                       ":INI + (1 + MOD(:I, 4)) / 48.0, 0, 'Cita ' || :I, 'Consulta', 2, :INI, "
                       "IIF(MOD(:I, 1000) = 0, NULL, :INI + (1 + MOD(:I, 4)) / 48.0), IIF(MOD(:I, 1000) = 0, 'FREQ=WEEKLY', NULL), "
                       "MOD(:I, 20) + 1, IIF(MOD(:I, 3) = 0, MOD(:I, 2000) + 1, NULL)); I = I + 1; END END")
            .arg(citas));
    // Actions: 2,000 case files, 100,000 actions, two in seven pending.
    fb::ejecutarDirecto(
        dm->datos, dm->transacion,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                       "WHILE (I <= 2000) DO BEGIN INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODUSUARIO) VALUES (:I, :I, 2024, MOD(:I, 20) + 1); "
                       "I = I + 1; END I = 1; "
                       "WHILE (I <= %1) DO BEGIN INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, "
                       "REALIZADA, CODUSUARIO) VALUES (:I, MOD(:I, 2000) + 1, 'Actuación ' || :I, CAST('2022-01-03' AS DATE) + (:I / 55), "
                       "IIF(MOD(:I, 7) < 2, 'N', 'S'), MOD(:I, 20) + 1); I = I + 1; END END")
            .arg(actuaciones));
}

// The range statement read raw, with the parameters the view used.
double crudo(const QString& sql, const QVariantMap& p, int* filas)
{
    return medir([&] {
        fb::Sentencia s(dm->datos, dm->transacion, sql);
        s.setParams(p);
        s.ejecutar();
        int n = 0;
        while (s.siguiente()) {
            for (size_t c = 0; c < s.columnas().size(); ++c) s.valor(static_cast<int>(c));
            ++n;
        }
        s.cerrarCursor();
        *filas = n;
    });
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int citas = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int actuaciones = argc > 2 ? QString(argv[2]).toInt() : 100000;
    prueba::BaseDatosPrueba bd;
    QElapsedTimer relleno;
    relleno.start();
    llenar(citas, actuaciones);
    std::printf("%d appointments, %d actions filled in %.1f s\n", citas, actuaciones, relleno.elapsed() / 1000.0);

    QMainWindow principal;
    auto* area = new QMdiArea;
    principal.setCentralWidget(area);
    principal.resize(1400, 900);
    principal.show();
    setAreaMdi(area);

    std::printf("\n| view | user | rows read | raw statement (ms) | view: read, expand, lay out, paint (ms) |\n|---|---|---:|---:|---:|\n");
    for (const int usuario : {0, 7}) {
        personal.CodUsuario = usuario;
        personal.SoloSuAgenda = usuario > 0 ? QStringLiteral("S") : QStringLiteral("N");
        MostrarAgenda();
        auto* f = VentanaAbierta<TfrmAgenda>(QStringLiteral("frmAgenda"));
        agenda::VistaAgenda* v = f->Scheduler;
        const struct {
            const char* nombre;
            const char* accion;
        } vistas[] = {{"week", "acSemana"}, {"month", "acMes"}, {"work week", "acTrabajoSemanal"}};
        for (const auto& vista : vistas) {
            f->accion(QLatin1String(vista.accion))->trigger();
            QDate dia(2024, 6, 12);
            const double tVista = medir([&] {
                dia = dia.addDays(35); // a new range each time
                v->setFecha(dia);
                v->repaint();
            });
            int filas = 0;
            const double tCrudo = crudo(f->qryDatos->sql(), [&] {
                QVariantMap p{{"DESDE", v->desde()}, {"HASTA", v->hasta()}};
                if (usuario > 0) p.insert("CODUSUARIO", usuario);
                return p;
            }(), &filas);
            std::printf("| %s | %s | %d | %.2f | %.2f |\n", vista.nombre, usuario > 0 ? "one of 20 (restricted)" : "all", filas, tCrudo, tVista);
        }
        // The pending-actions panel up to a day in the middle of the data.
        f->Fecha->setFecha(QDate(2024, 6, 12));
        const double tPanel = medir([&] {
            f->abrirActuacionesPendientes();
            f->qryActuacion->leerMas(40);
        });
        int filas = 0;
        const double tPanelCrudo = medir([&] {
            fb::Sentencia s(dm->datos, dm->transacion, SqlActuacionesPendientes(usuario > 0));
            QVariantMap p{{"FECHA", QDateTime(QDate(2024, 6, 13), QTime(0, 0))}};
            if (usuario > 0) p.insert("CODUSUARIO", usuario);
            s.setParams(p);
            s.ejecutar();
            filas = 0;
            while (filas < 40 && s.siguiente()) ++filas;
            s.cerrarCursor();
        });
        std::printf("| pending actions, first 40 rows | %s | %d | %.2f | %.2f (panel) |\n", usuario > 0 ? "one of 20 (restricted)" : "all",
                    filas, tPanelCrudo, tPanel);
        CerrarVentanasHijas();
    }
    return 0;
}
