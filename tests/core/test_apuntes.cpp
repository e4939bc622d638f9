// The journal-line writer against a real database: entry numbers that no two workstations share,
// the line it writes column by column, account descriptions and the next free sub-account.
#include "support/entorno.h"
#include "core/util/apuntes.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QThread>

#include <atomic>
#include <optional>

#include <thread>

using prueba::BaseDatosPrueba;

namespace {

// A bare line with that entry number (the rest as InsertarApunte writes it).
void lineaEnAsiento(int asiento, Tdm& modulo = *dm)
{
    InsertarApunte({.asiento = asiento, .cuentaDebe = "129-0000000", .fecha = QDate(2024, 5, 1),
                    .importe = Currency::deUnidades(1), .comentario = "Prueba"},
                   modulo);
}

} // namespace

TEST(SiguienteAsiento, EmpiezaEnUnoYNoRepiteNumeros)
{
    BaseDatosPrueba bd;
    {
        UnidadTrabajo u;
        EXPECT_EQ(SiguienteAsiento(), 1);
        // Within the unit that took it, a number is not handed out again, even before its entry
        // is written.
        EXPECT_EQ(SiguienteAsiento(), 2);
    }
    // Nothing was written with them: the numbering goes on from the journal's highest entry.
    EXPECT_EQ(SiguienteAsiento(), 1);
    // Lines written with a higher number (by another writer) push the numbering past them.
    lineaEnAsiento(7);
    {
        UnidadTrabajo u;
        EXPECT_EQ(SiguienteAsiento(), 8);
        EXPECT_EQ(SiguienteAsiento(), 9);
    }
    EXPECT_EQ(SiguienteAsiento(), 8);
}

// A number is taken in the unit of work that writes the entry and held until it ends: another
// workstation asking meanwhile waits, then gets the next number; a unit that rolls back leaves its
// number to be handed out again.
TEST(SiguienteAsiento, OtroPuestoEsperaAQueTermineLaUnidadQueLoTomo)
{
    BaseDatosPrueba bd;
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    {
        UnidadTrabajo deshecha(*a);
        EXPECT_EQ(SiguienteAsiento(*a), 1);
    }
    std::optional<UnidadTrabajo> ua(std::in_place, *a);
    const int mio = SiguienteAsiento(*a);
    EXPECT_EQ(mio, 1);
    lineaEnAsiento(mio, *a);

    std::atomic<int> suyo{0};
    std::thread tb([&] {
        UnidadTrabajo ub(*b);
        suyo = SiguienteAsiento(*b);
        lineaEnAsiento(suyo, *b);
        ub.confirmar();
    });
    QThread::msleep(400);
    EXPECT_EQ(suyo.load(), 0); // still waiting for the first workstation
    ua->confirmar();
    ua.reset();
    tb.join();
    EXPECT_EQ(suyo.load(), mio + 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(DISTINCT ASIENTO) FROM DIARIO").toInt(), 2);
    a->desconectar();
    b->desconectar();
}

// Both workstations post entries at full speed, each in a unit of its own that takes its number
// and writes its line: every number is handed out exactly once, with no gaps.
TEST(SiguienteAsiento, PeticionesSimultaneasDanNumerosDistintosYSeguidos)
{
    BaseDatosPrueba bd;
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    constexpr int porPuesto = 40;
    QList<int> deA, deB;
    const auto pedir = [](Tdm& m, QList<int>& numeros) {
        for (int i = 0; i < porPuesto; ++i) {
            UnidadTrabajo u(m);
            numeros << SiguienteAsiento(m);
            lineaEnAsiento(numeros.last(), m);
            u.confirmar();
        }
    };
    std::thread ta([&] { pedir(*a, deA); });
    std::thread tb([&] { pedir(*b, deB); });
    ta.join();
    tb.join();
    QSet<int> todos;
    for (int n : deA + deB) todos.insert(n);
    EXPECT_EQ(todos.size(), 2 * porPuesto);
    for (int n = 1; n <= 2 * porPuesto; ++n) EXPECT_TRUE(todos.contains(n)) << n;
    a->desconectar();
    b->desconectar();
}

TEST(SiguienteAsiento, TrasRenumerarSigueAlMayorDelDiario)
{
    BaseDatosPrueba bd;
    for (int i = 0; i < 5; ++i) SiguienteAsiento();
    lineaEnAsiento(1);
    lineaEnAsiento(2);
    AjustarContadorAsientos();
    EXPECT_EQ(SiguienteAsiento(), 3);
}

TEST(InsertarApunte, LineaDeHaberConLaDescripcionDeSuCuenta)
{
    BaseDatosPrueba bd;
    struct Caso {
        const char* nombre;
        QString debe, haber;
        bool esDebe;
        QString cuenta;
    };
    const Caso casos[] = {
        {"debe", "472-0000021", "-", true, "472-0000021"},
        {"haber", "-", "129-0000000", false, "129-0000000"},
        // An empty debit account is the lone dash of an empty box, not a debit line on no account.
        {"debe vacio", "", "129-0000000", false, "129-0000000"},
        {"espacios", "  -  ", " 129-0000000 ", false, "129-0000000"},
    };
    dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('472-0000021', 'H.P. IVA SOPORTADO 21%')");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const int codigo = InsertarApunte({.codUsuario = 0, .asiento = 4, .cuentaDebe = c.debe, .cuentaHaber = c.haber,
                                           .fecha = QDate(2024, 12, 31), .importe = Currency::deTexto("600.25"),
                                           .comentario = "Asiento de Regularización"});
        const QVariantMap f = dm->primeraFila("SELECT * FROM DIARIO WHERE CODIGO = :C", {{"C", codigo}});
        ASSERT_FALSE(f.isEmpty());
        EXPECT_EQ(f["ASIENTO"].toInt(), 4);
        EXPECT_EQ(f["COMENTARIOS"].toString(), "Asiento de Regularización");
        if (c.esDebe) {
            EXPECT_EQ(f["CUENTA_DEBE"].toString(), c.cuenta);
            EXPECT_TRUE(f["CUENTA_HABER"].isNull());
            EXPECT_EQ(f["IMPORTE_DEBE"].toDouble(), 600.25);
            EXPECT_EQ(f["IMPORTE_HABER"].toDouble(), 0.0);
        } else {
            EXPECT_TRUE(f["CUENTA_DEBE"].isNull());
            EXPECT_EQ(f["CUENTA_HABER"].toString(), c.cuenta);
            EXPECT_EQ(f["IMPORTE_DEBE"].toDouble(), 0.0);
            EXPECT_EQ(f["IMPORTE_HABER"].toDouble(), 600.25);
        }
        EXPECT_EQ(f["DESCRIPCION_CUENTA"].toString(), DescripcionCuenta(c.cuenta));
        EXPECT_FALSE(f["DESCRIPCION_CUENTA"].toString().isEmpty());
    }
    EXPECT_EQ(DescripcionCuenta("129-0000000"), "RESULTADO DEL EJERCICIO");
    EXPECT_EQ(DescripcionCuenta("999-9999999"), "");
}

TEST(InsertarApunte, CadaColumnaComoSeDa)
{
    BaseDatosPrueba bd;
    dm->ejecutar("INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'CONTABLE')");
    for (const char* cuenta : {"211-0000001", "572-0000001"})
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, 'CUENTA')", {{"C", cuenta}});
    // Amounts a double computation would not give back exactly.
    const Currency importe = Currency::deTexto("1234567.8912");
    const Currency base = Currency::deTexto("5878.9066");
    auto unidad = std::make_unique<UnidadTrabajo>();
    const int codigo = InsertarApunte({.codUsuario = 5, .asiento = 12, .cuentaDebe = "211-0000001", .cuentaHaber = "-",
                                       .fecha = QDate(2023, 6, 30), .importe = importe, .comentario = "Compra ordenador",
                                       .observaciones = "Pagado al contado", .documento = "F-33", .factura = "0000000033",
                                       .contrapartida = "-", .baseImponible = base,
                                       .porcentajeIva = Currency::deTexto("21"), .porcentajeReca = Currency::deTexto("5.2"),
                                       .serie = 0, .tipo = "C", .gastosBase = Currency::deTexto("0.1"),
                                       .gastosIva = Currency::deTexto("0.2"), .gastosIrpf = Currency::deTexto("-0.0001"),
                                       .gastosTotal = Currency::deTexto("0.3"), .gastosProveedor = "INFORMÁTICA SL",
                                       .gastosNif = "B12345678"});
    // It commits nothing itself: another workstation sees the line only once the caller's unit
    // commits.
    auto otra = bd.segundaConexion();
    EXPECT_EQ(otra->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
    unidad->confirmar();
    EXPECT_EQ(otra->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), 1);
    otra->desconectar();

    const QVariantMap f = dm->primeraFila("SELECT * FROM DIARIO WHERE CODIGO = :C", {{"C", codigo}});
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f["CODUSUARIO"].toInt(), 5);
    EXPECT_EQ(f["FECHA"].toDateTime(), QDateTime(QDate(2023, 6, 30), QTime(0, 0)));
    EXPECT_EQ(f["ANO"].toInt(), 2023);
    EXPECT_EQ(f["EJERCICIO_CONTABLE"].toInt(), 2023);
    EXPECT_EQ(f["CODSERIE"].toInt(), 1); // series 0 is written as 1
    EXPECT_EQ(f["ASIENTODIRECTO"].toString(), "S");
    EXPECT_EQ(f["TIPO"].toString(), "C");
    EXPECT_EQ(f["OBSERVACIONES"].toString(), "Pagado al contado");
    EXPECT_EQ(f["DOCUMENTO"].toString(), "F-33");
    EXPECT_EQ(f["ULT_FACTURA"].toString(), "0000000033");
    EXPECT_EQ(f["CUENTA_CONTRAPARTIDA"].toString(), "-");
    EXPECT_EQ(f["GASTOS_PROVEEDOR"].toString(), "INFORMÁTICA SL");
    EXPECT_EQ(f["GASTOS_NIF"].toString(), "B12345678");
    // Amounts bound exactly: each is the double nearest to its decimal value.
    EXPECT_EQ(f["IMPORTE_DEBE"].toDouble(), 1234567.8912);
    EXPECT_EQ(f["BASE_IMPONIBLE"].toDouble(), 5878.9066);
    EXPECT_EQ(f["PORCENTAJE_IVA"].toDouble(), 21.0);
    EXPECT_EQ(f["PORCENTAJE_RECA"].toDouble(), 5.2);
    EXPECT_EQ(f["GASTOS_BASE"].toDouble(), 0.1);
    EXPECT_EQ(f["GASTOS_IVA"].toDouble(), 0.2);
    EXPECT_EQ(f["GASTOS_IRPF"].toDouble(), -0.0001);
    EXPECT_EQ(f["GASTOS_TOTAL"].toDouble(), 0.3);
    for (const char* columna : {"EXPEDIENTE_NUMERO", "CODCLIENTE", "CODEXPEDIENTE", "CODEXPE_CUENTA", "CODRECAUDACION", "COBRO_BASE"})
        EXPECT_TRUE(f[columna].isNull()) << columna;
    // A series of its own is kept; no type writes null.
    const int otro = InsertarApunte({.asiento = 12, .cuentaHaber = "572-0000001", .fecha = QDate(2023, 6, 30),
                                     .importe = importe, .serie = 3});
    const QVariantMap g = dm->primeraFila("SELECT CODSERIE, TIPO FROM DIARIO WHERE CODIGO = :C", {{"C", otro}});
    EXPECT_EQ(g["CODSERIE"].toInt(), 3);
    EXPECT_TRUE(g["TIPO"].isNull());
    EXPECT_GT(otro, codigo);
}

TEST(SiguienteSubcuenta, ElMayorDelPlanYDeLosClientesMasUno)
{
    struct Caso {
        const char* nombre;
        QStringList plan;
        QStringList clientes; // CUENTACONTABLE
        QStringList provisiones; // CUENTACONTABLE2
        QString prefijo;
        QString esperada;
    };
    const Caso casos[] = {
        {"nada", {}, {}, {}, "430", "430-0000001"},
        {"plan y clientes", {"430-0000041", "431-0000099"}, {"430-0000057"}, {}, "430", "430-0000058"},
        {"solo el plan", {"430-0000041"}, {"430-0000007"}, {}, "430", "430-0000042"},
        // Codes that are not three digits, a dash and seven digits are skipped, not read as numbers.
        {"codigos incompletos", {"430-0000041", "430-00000AB", "430-9"}, {"430-12", "430-X"}, {}, "430", "430-0000042"},
        // The provision accounts of the clients are in their second ledger column.
        {"provisiones", {}, {"430-0000500"}, {"561-0000012"}, "561", "561-0000013"},
        {"prefijo con espacios", {"430-0000003"}, {}, {}, " 430 ", " 430 -0000004"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        for (const QString& cuenta : c.plan)
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, 'X')", {{"C", cuenta}});
        int n = 0;
        for (const QString& cuenta : c.clientes) {
            const int codigo = dm->nuevoCodigo("CODCLIENTE");
            dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CUENTACONTABLE, CUENTACONTABLE2) VALUES (:C, :N, :A, :B)",
                         {{"C", codigo}, {"N", QString("CLIENTE %1").arg(++n)}, {"A", cuenta},
                          {"B", n <= c.provisiones.size() ? c.provisiones.at(n - 1) : QVariant()}});
        }
        EXPECT_EQ(SiguienteSubcuenta(c.prefijo), c.esperada);
    }
}

TEST(SiguienteSubcuenta, DosPuestosNuncaRecibenLaMismaCuenta)
{
    BaseDatosPrueba bd;
    dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000041', 'X')");
    auto otra = bd.segundaConexion();
    // Neither has saved the client its code is for.
    EXPECT_EQ(SiguienteSubcuenta("430"), "430-0000042");
    EXPECT_EQ(SiguienteSubcuenta("430", *otra), "430-0000043");
    EXPECT_EQ(SiguienteSubcuenta("430"), "430-0000044");
    // Another group counts on its own.
    EXPECT_EQ(SiguienteSubcuenta("561", *otra), "561-0000001");
    otra->desconectar();
}
