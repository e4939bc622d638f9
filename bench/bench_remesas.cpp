// Remittances and address labels at an office's scale: the candidate list and a remittance of
// 10,000 invoices created among 100,000 (then deleted, freeing them), and the label sheets and
// workbook of 10,000 clients, with the label dialog's filter that ticks and writes them all.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_remesas [invoices] [candidates] [clients] [labels.pdf]
#include "support/entorno.h"
#include "billing/frmaltaremesabancaria.h"
#include "billing/remesas.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "documents/etiquetas.h"
#include "documents/frmetiquetas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Three runs per step, so `mediana` returns the middle one once they are sorted.
constexpr int Repeticiones = 3;

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Takes its own copy, sorts it and returns the element at size/2. For three times it returns the
// second smallest. For two times it returns the larger one, since 2/2 is index 1. Callers pass a
// non-empty vector.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One run of `paso` timed, after `antes` (not timed), Repeticiones times: the median.
double medir(const std::function<void()>& paso, const std::function<void()>& antes = {})
{
    std::vector<double> t;
    for (int i = 0; i < Repeticiones; ++i) {
        if (antes) antes();
        QElapsedTimer r;
        r.start();
        paso();
        t.push_back(ms(r));
    }
    return mediana(t);
}

// Runs one statement directly through the Firebird layer inside its own unit of work and confirms
// it. Setup, cleanup and the raw block all go through here.
void ejecutarBloque(const QString& sql)
{
    UnidadTrabajo u;
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    u.confirmar();
}

// `facturas` invoices; one in every facturas/candidatas is direct-debited and unpaid (a
// candidate); of the rest, half are paid and half have no bank.
void crearFacturas(int facturas, int candidatas)
{
    // Spacing of the candidates. For example, 100,000 invoices and 10,000 candidates give 10, so
    // every tenth code is a candidate. std::max keeps the MOD in the SQL from being zero when
    // candidates outnumber invoices.
    const int paso = std::max(1, facturas / candidatas);
    // The single client that every invoice points to, with the ledger account that the "Pagos"
    // step posts against.
    ejecutarBloque(QStringLiteral("INSERT INTO CLIENTES (CODIGO, APEYNOM, CUENTACONTABLE) VALUES (1, 'CLIENTE', '430-0000001')"));
    // With paso 10: I=10 gets bank '2100' and AEUROIMPORTE 0, so it is unpaid with a bank and
    // counts as a candidate. I=4 gets a bank but AEUROIMPORTE equals EUROTOTAL at 121, so it is
    // paid. I=3 gets an empty bank. The names come from MOD(I*7919, 100000), so they do not follow
    // code order.
    ejecutarBloque(QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO VOLUNTA (CODRECAUDACION, CODCLIENTE, CLIENTE_APEYNOM, CLIENTE_BANCO, CLIENTE_SUCURSAL, CLIENTE_DC, "
                       "CLIENTE_CUENTA, ULTFACTURA, CODSERIE, FECHAEMISION, ANOEMISION, EUROTOTAL, AEUROIMPORTE, CUENTA_CLIENTE) VALUES (:I, 1, "
                       "'CLIENTE ' || LPAD(MOD(:I * 7919, 100000), 6, '0'), IIF(MOD(:I, %2) = 0 OR MOD(:I, 2) = 0, '2100', ''), "
                       "'0001', '45', '1234567890', LPAD(:I, 10, '0'), 1, '02.04.2024', 2024, 121, "
                       "IIF(MOD(:I, %2) = 0, 0, 121), '430-0000001'); I = I + 1; END END")
                       .arg(facturas)
                       .arg(paso));
}

void crearClientes(int clientes)
{
    // Codes run from 2 to clientes+1 because code 1 already belongs to the invoices' client. MARCA
    // starts at 'N', so no client is ticked. The postal code for I=2 is MOD(2,52)*1000+1 = 2001,
    // padded to '02001'.
    ejecutarBloque(QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= %1 + 1) DO BEGIN "
                       "INSERT INTO CLIENTES (CODIGO, APEYNOM, FECHAALTA, DIRSIGLA, DIR, DIRNUM, CP, POB, PROVINCIA, MAIL, MARCA) "
                       "VALUES (:I, 'GARCIA PEREZ, CLIENTE ' || LPAD(:I, 6, '0'), '01.03.2020', 'C/', 'MAYOR DE SAN ANTONIO', "
                       "'12, 3º B', LPAD(CAST(MOD(:I, 52) * 1000 + 1 AS INTEGER), 5, '0'), 'SANT JOAN DESPÍ', 'BARCELONA', "
                       "'cliente' || :I || '@ejemplo.es', 'N'); I = I + 1; END END")
                       .arg(clientes));
}

// Opens the candidate query, reads every row and collects the invoice codes in row order. This
// list is what `CrearRemesa` receives below.
QList<int> candidatasMarcadas()
{
    Consulta q;
    q.setSql(SqlCandidatosRemesa());
    q.abrir();
    q.leerTodo();
    QList<int> r;
    for (int i = 0; i < q.filasLeidas(); ++i) r << q.valorEn(i, QStringLiteral("CODRECAUDACION")).toInt();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    const int facturas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int candidatas = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    const int clientes = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 10000;

    prueba::BaseDatosPrueba bd;
    QElapsedTimer t;
    t.start();
    crearFacturas(facturas, candidatas);
    crearClientes(clientes);
    std::printf("%d invoices and %d clients built in %.0f ms\n\n", facturas, clientes, ms(t));
    std::printf("%-62s %10s %12s\n", "step (median of 3)", "ms", "per row");

    // ---- the candidate list, raw and as the creation dialog opens it (it reads every row)
    QList<int> lista;
    // `lista` is assigned inside the timed step, so the codes from the last run are kept for the
    // steps that follow.
    const double leerCandidatas = medir([&] { lista = candidatasMarcadas(); });
    std::printf("%-62s %10.1f %10.1f us  (%lld rows)\n", "candidate list read whole", leerCandidatas,
                1000 * leerCandidatas / std::max<qsizetype>(1, lista.size()), static_cast<long long>(lista.size()));
    // Only constructs and destroys the dialog. The time is that of its opening, which reads the
    // candidates.
    const double dialogo = medir([] { TfrmAltaRemesaBancaria f; });
    std::printf("%-62s %10.1f %10.1f us\n", "creation dialog opened (candidates read whole)", dialogo,
                1000 * dialogo / std::max<qsizetype>(1, lista.size()));

    // ---- a remittance of every candidate, then its delete (which frees them)
    int codigo = 0;
    int recibos = 0;
    std::vector<double> borrados;
    // Before each run, `antes` deletes the remittance from the previous run, so every
    // `CrearRemesa` starts with all candidates free. On the first run `codigo` is still 0 and
    // nothing is deleted. This makes `borrados` hold Repeticiones-1 = 2 times, and the remittance
    // from the last run is left in place.
    const double crear = medir(
        [&] {
            const RemesaCreada r = CrearRemesa({QStringLiteral("BENCH"), QDate(), QDate()}, lista);
            codigo = r.codigo;
            recibos = r.recibos;
        },
        [&] {
            if (!codigo) return;
            QElapsedTimer r;
            r.start();
            UnidadTrabajo u;
            dm->ejecutar(QStringLiteral("delete from REMESAS_BANCARIAS where CODIGO = :OLD_CODIGO"), {{QStringLiteral("OLD_CODIGO"), codigo}});
            u.confirmar();
            borrados.push_back(ms(r));
        });
    // Per row is in microseconds: ms times 1000 divided by the invoices joined. std::max(1, ...)
    // keeps the division defined when nothing was joined.
    std::printf("%-62s %10.1f %10.1f us  (%d invoices joined)\n", "CrearRemesa over every candidate (one unit)", crear,
                1000 * crear / std::max(1, recibos), recibos);
    // `borrados` is empty only when a single run is made, because no run then follows a creation.
    if (!borrados.empty())
        std::printf("%-62s %10.1f %10.1f us\n", "remittance deleted, its invoices freed", mediana(borrados),
                    1000 * mediana(borrados) / std::max(1, recibos));

    // ---- raw: the same guarded updates run by the database itself in one block (no client round
    // trips), then undone
    {
        // Each run is preceded by emptying REMESAS_BANCARIAS. The block draws its code from the
        // generator, then selects and updates each invoice under the same conditions as the
        // candidate filter, all inside the database. It is divided by `recibos` so its per-row
        // figure compares with `CrearRemesa`.
        const double crudo = medir(
            [&] {
                ejecutarBloque(QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE C INTEGER; DECLARE R INTEGER; BEGIN R = GEN_ID(GEN_REMESAS_BANCARIAS, 1); "
                    "INSERT INTO REMESAS_BANCARIAS (CODIGO, TEXTO, APLICADO_DOMI) VALUES (:R, 'CRUDO', 'N'); "
                    "FOR SELECT CODRECAUDACION FROM VOLUNTA V WHERE V.CODREMESA_BANCARIA IS NULL AND V.CLIENTE_BANCO <> '' "
                    "AND V.EUROTOTAL > 0 AND CAST((V.EUROTOTAL * 100) AS INTEGER) > CAST((V.AEUROIMPORTE * 100) AS INTEGER) INTO :C DO "
                    "UPDATE VOLUNTA V SET V.CODREMESA_BANCARIA = :R WHERE V.CODRECAUDACION = :C AND V.CODREMESA_BANCARIA IS NULL "
                    "AND V.CLIENTE_BANCO <> '' AND V.EUROTOTAL > 0 "
                    "AND CAST((V.EUROTOTAL * 100) AS INTEGER) > CAST((V.AEUROIMPORTE * 100) AS INTEGER); END"));
            },
            [] { ejecutarBloque(QStringLiteral("DELETE FROM REMESAS_BANCARIAS")); });
        std::printf("%-62s %10.1f %10.1f us\n", "  raw: the same guarded updates in one database block", crudo,
                    1000 * crudo / std::max(1, recibos));
        // Leaves no remittance behind before the "Pagos" step creates its own.
        ejecutarBloque(QStringLiteral("DELETE FROM REMESAS_BANCARIAS"));
    }

    // ---- "Pagos" of a remittance of every candidate (once: it cannot be applied twice)
    {
        // Creates the client's and the bank's accounts and sets CONTRA_COBROS on every IVA_IRPF
        // row to the bank's account before the remittance is applied.
        ejecutarBloque(QStringLiteral("EXECUTE BLOCK AS BEGIN "
                                      "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE'); "
                                      "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('572-0000001', 'BANCO'); "
                                      "UPDATE IVA_IRPF SET CONTRA_COBROS = '572-0000001'; END"));
        // Creating the remittance is not timed; only `AplicarRemesa` is, and it runs once.
        const RemesaCreada r = CrearRemesa({QStringLiteral("PAGOS"), QDate(), QDate()}, lista);
        QElapsedTimer p;
        p.start();
        AplicarRemesa(r.codigo);
        const double pagos = ms(p);
        std::printf("%-62s %10.1f %10.1f us  (%d collections, 2 journal lines each)\n", "AplicarRemesa (\"Pagos\", once)", pagos,
                    1000 * pagos / std::max(1, r.recibos), r.recibos);
    }

    // ---- labels of every client
    QList<ClienteEtiqueta> etiquetas;
    {
        // An empty filter lists the clients. Each row is copied into a ClienteEtiqueta in the
        // order name, postal code, street type, street, number, town, province.
        Consulta q;
        const SentenciaEtiquetas s = SentenciaFiltroEtiquetas({});
        q.setSql(s.sql);
        q.setParametros(s.parametros);
        q.abrir();
        q.leerTodo();
        for (int i = 0; i < q.filasLeidas(); ++i) {
            const RegistroConsulta f = q.registro(i);
            etiquetas.append({f.valor(QStringLiteral("APEYNOM")).toString(), f.valor(QStringLiteral("CP")).toString(),
                              f.valor(QStringLiteral("DIRSIGLA")).toString(), f.valor(QStringLiteral("DIR")).toString(),
                              f.valor(QStringLiteral("DIRNUM")).toString(), f.valor(QStringLiteral("POB")).toString(),
                              f.valor(QStringLiteral("PROVINCIA")).toString()});
        }
    }
    QList<FormatoEtiquetas> formatos;
    QStringList cabecera;
    QString error;
    // Without readable formats there is nothing to lay out, so the program prints the reason and
    // exits with 1.
    if (!LeerFormatosEtiquetas(FicheroFormatosEtiquetas(), formatos, cabecera, &error)) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    // An optional fourth argument sets where the PDF is written; otherwise it goes to the test's
    // temporary folder.
    const QString pdf = argc > 4 ? QString::fromLocal8Bit(argv[4]) : prueba::carpetaTemporal() + QStringLiteral("/ETIQUETAS.pdf");
    const QString libro = prueba::carpetaTemporal() + QStringLiteral("/ETIQUETAS.xlsx");
    const double tPdf = medir([&] { EscribirPdfEtiquetas(etiquetas, formatos.first(), pdf, &error); });
    // Pages are the ceiling of labels over labels per page. For example, 10,000 labels at 14 a
    // page give (10,000 + 13) / 14 = 715.
    std::printf("%-62s %10.1f %10.1f us  (%lld pages, %lld KB)\n", "label PDF, \"Formato 7x2\"", tPdf,
                1000 * tPdf / std::max<qsizetype>(1, etiquetas.size()),
                static_cast<long long>((etiquetas.size() + formatos.first().porPagina() - 1) / formatos.first().porPagina()),
                static_cast<long long>(QFileInfo(pdf).size() / 1024));
    const double tLibro = medir([&] { EscribirLibroEtiquetas(etiquetas, cabecera, libro, &error); });
    std::printf("%-62s %10.1f %10.1f us\n", "ETIQUETAS.xlsx", tLibro, 1000 * tLibro / std::max<qsizetype>(1, etiquetas.size()));

    // ---- the label dialog's filter: every client listed, ticked and the ticks written
    const double filtrar = medir(
        [] {
            // The dialog is built inside the timed step, so its construction counts along with the
            // filter click.
            TfrmEtiquetas f;
            f.btnFiltrar()->click();
        },
        [] {
            UnidadTrabajo u;
            dm->ejecutar(QStringLiteral("UPDATE CLIENTES SET MARCA = 'N'"));
            u.confirmar();
        });
    std::printf("%-62s %10.1f %10.1f us\n", "label dialog: filter, tick all, ticks written", filtrar,
                1000 * filtrar / std::max<qsizetype>(1, etiquetas.size()));
    return 0;
}
