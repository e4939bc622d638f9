// The register of issued invoices over 100,000 invoices: opening it (the active year's invoices
// and the older ones still owing or collected since) and typing in its search box, each beside the
// raw time of the very statement with the same parameters read through the Firebird layer (first
// row, the 40 rows a screen shows, every row).
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_caja [rows] [sin-indices]
// ("sin-indices" drops the descending index of the newest-first list, to compare.)
#include "support/entorno.h"

#include "billing/facturasemitidas.h"
#include "billing/frmcaja.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticiones = 5;
constexpr int FilasVisibles = 40;
constexpr int AnoActivo = 2024;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median of Repeticiones runs after one warm-up run, in ms.
double medir(const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i <= Repeticiones; ++i) {
        QElapsedTimer r;
        r.start();
        f();
        if (i > 0) t.push_back(r.nsecsElapsed() / 1e6);
    }
    return mediana(t);
}

void ejecutar(const QString& sql)
{
    UnidadTrabajo u;
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    u.confirmar();
}

// An office's invoices: 4,000 a year over 25 years (2000 to 2024, the active year). Older years'
// invoices are collected in their year, except one in fifty still owing and one in a hundred
// collected in the active year; half of the active year's are collected.
void crearFacturas(int filas)
{
    ejecutar(QStringLiteral("UPDATE EJERCICIOS SET ACTIVADO = 'N'"));
    ejecutar(QStringLiteral("UPDATE OR INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (99, %1, 'S', 'N') "
                            "MATCHING (EJERCICIO)")
                 .arg(AnoActivo));
    ejecutar(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE A INTEGER; DECLARE T DOUBLE PRECISION; DECLARE P DOUBLE PRECISION; "
                 "DECLARE F DATE; DECLARE N VARCHAR(90); BEGIN WHILE (I <= %1) DO BEGIN "
                 "A = %2 - 24 + (I - 1) * 25 / %1; F = DATEADD(MOD(I, 360) DAY TO CAST('01.01.' || :A AS DATE)); "
                 "T = 100 + MOD(I, 900); "
                 "P = IIF(A < %2, IIF(MOD(I, 50) = 0, T - 10, T), IIF(MOD(I, 2) = 0, T, 0)); "
                 "N = DECODE(MOD(I, 8), 0, 'GARCIA', 1, 'MARTINEZ', 2, 'LOPEZ', 3, 'SANCHEZ', 4, 'PEREZ', 5, 'GOMEZ', 6, 'MARTIN', "
                 "'JIMENEZ') || ' ' || DECODE(MOD(I / 8, 6), 0, 'RUIZ', 1, 'DIAZ', 2, 'MORENO', 3, 'ALVAREZ', 4, 'ROMERO', 'NAVARRO') "
                 "|| ', CLIENTE ' || MOD(I, 20000); "
                 "IF (MOD(I, 10) = 0) THEN N = 'García Núñez, Cliente ' || MOD(I, 20000); "
                 "INSERT INTO VOLUNTA (CODRECAUDACION, CLIENTE_APEYNOM, CLIENTE_NIF, ULTFACTURA, CODSERIE, FECHAEMISION, ANOEMISION, "
                 "EUROHONORARIOS, EUROTOTAL, AEUROIMPORTE, REFRECIBO, EXPEDIENTE_NUMERO, DEVUELTO) VALUES (:I, :N, "
                 "LPAD(MOD(:I * 7, 99999999), 8, '0') || 'Z', LPAD(:I, 10, '0'), 1, :F, :A, :T, :T, :P, 'R' || :I, "
                 "MOD(:I, 4000) || '/' || :A, 'N'); "
                 "IF (P > 0) THEN INSERT INTO COBRO_BASE (CODIGO, CODRECAUDACION, FECHACOBRO, EUROIMPORTE) VALUES (:I, :I, "
                 "IIF(MOD(:I, 100) = 0 AND :A < %2, CAST('15.03.%2' AS DATE), :F), :P); "
                 "I = I + 1; END END")
                 .arg(filas)
                 .arg(AnoActivo));
    ejecutar(QStringLiteral("SET GENERATOR GEN_RECAUDACION TO %1").arg(filas));
    ejecutar(QStringLiteral("SET GENERATOR GEN_COBRO_BASE TO %1").arg(filas));
}

// The statement read raw: execute, then the first `filas` rows (every row for -1).
double crudo(const QString& sql, const QVariantMap& params, int filas)
{
    return medir([&] {
        fb::Sentencia q(dm->datos, dm->transacion, sql);
        q.setParams(params);
        q.ejecutar();
        for (int i = 0; (filas < 0 || i < filas) && q.siguiente(); ++i)
            for (size_t c = 0; c < q.columnas().size(); ++c) q.valor(static_cast<int>(c));
        q.cerrarCursor();
    });
}

QVariantMap parametros(Consulta* q)
{
    QVariantMap p;
    for (const QString& n : q->parametros()) p.insert(n, q->parametro(n));
    return p;
}

void linea(const char* nombre, Consulta* q, double ventana)
{
    const QString sql = q->sql();
    const QVariantMap p = parametros(q);
    std::printf("%-40s %9.2f %9.2f %9.1f %10.2f %7d\n", nombre, crudo(sql, p, 1), crudo(sql, p, FilasVisibles), crudo(sql, p, -1),
                ventana, q->filasLeidas());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int filas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const bool sinIndices = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("sin-indices");

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    crearFacturas(filas);
    EjercicioActivo = AnoActivo;
    std::printf("%d invoices (and their collections) built in %.0f ms\n\n", filas, t.nsecsElapsed() / 1e6);
    if (sinIndices) {
        ejecutar(QStringLiteral("DROP INDEX IX_VOLUNTA_RECAUDACION_DESC"));
        std::printf("(without the descending index)\n\n");
    }

    QMainWindow principal;
    auto* area = new QMdiArea;
    principal.setCentralWidget(area);
    principal.resize(1300, 900);
    principal.show();
    setAreaMdi(area);

    // Opening: the register window made, its list and movements opened and painted, as the
    // main window's command does; closed again between runs.
    TfrmCaja* caja = nullptr;
    const double apertura = medir([&] {
        if (caja) delete area->subWindowList().value(0);
        GestionFacturasEmitidas();
        caja = VentanaAbierta<TfrmCaja>(QStringLiteral("frmCaja"));
        // Laid out, its first page read (the view asks for it on a zero timer) and painted, as
        // the user first sees it.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    });
    std::printf("%-40s %9s %9s %9s %10s %7s\n", "statement (median of 5, ms)", "raw 1st", "raw 40", "raw all", "window", "read");
    linea("register: the active year's list", caja->qryDatos, apertura);

    struct Busqueda {
        const char* nombre;
        int campo; // entry of the field list
        const char* texto;
    };
    const Busqueda busquedas[] = {
        {"search: client 'G'", 0, "G"},
        {"search: client 'GARCIA R'", 0, "GARCIA R"},
        {"search: client 'garcía núñez, cliente 1'", 0, "garcía núñez, cliente 1"},
        {"search: client 'ZZZ' (none)", 0, "ZZZ"},
        {"search: number '00000990'", 2, "00000990"},
        {"search: case number '12/20'", 4, "12/20"},
    };
    for (const Busqueda& b : busquedas) {
        caja->cbCampos->setCurrentIndex(b.campo);
        const double v = medir([&] {
            caja->edBuscar->setText(QString::fromUtf8(b.texto));
            caja->grTabla->repaint();
            // The next run types the same text again.
            caja->edBuscar->blockSignals(true);
            caja->edBuscar->clear();
            caja->edBuscar->blockSignals(false);
        });
        caja->edBuscar->setText(QString::fromUtf8(b.texto));
        linea(b.nombre, caja->qryDatos, v);
    }
    setAreaMdi(nullptr);
    return 0;
}
