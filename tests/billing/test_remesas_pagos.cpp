// "Pagos" of a remittance over a real database: each invoice collected for what it still owes,
// through the collection procedure, with a balanced posting; once only (again, or from two
// workstations at once); refused with nothing written in a closed fiscal year or without the
// counter-account of collections.
#include "support/entorno.h"
#include "test_remesas_facturas.h"

#include "billing/cobros.h"
#include "billing/remesas.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>

using namespace remesas_prueba;

namespace {

class Pagos : public ::testing::Test {
protected:
    void SetUp() override
    {
        clienteBase();
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE DE PRUEBA')");
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('572-0000001', 'BANCO')");
        dm->ejecutar("UPDATE IVA_IRPF SET CONTRA_COBROS = '572-0000001'");
        u.confirmar();
    }
    // A remittance charged on `cargo` holding the invoices given.
    void remesaCon(int codigo, const QDate& cargo, std::initializer_list<Factura> lista)
    {
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO REMESAS_BANCARIAS (CODIGO, TEXTO, FECHAEMISION, FECHACARGO, APLICADO_DOMI) "
                     "VALUES (:C, 'Recibos de marzo', :F, :F, 'N')",
                     {{"C", codigo}, {"F", cargo}});
        for (Factura f : lista) {
            f.remesa = codigo;
            escribirFactura(f);
        }
        u.confirmar();
    }
    // Every invoice issued on that date.
    void emitidas(const QDate& fecha)
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE VOLUNTA SET FECHAEMISION = :F", {{"F", fecha}});
        u.confirmar();
    }
    // One collection through the collection procedure, as the register records it.
    void cobrar(int factura, double importe)
    {
        UnidadTrabajo u;
        dm->procedimiento("DARCOBRO", {{"CODRECAUDACION", factura},
                                       {"FECHACOBRO", QDate::currentDate()},
                                       {"EUROIMPORTE", importe},
                                       {"CONTRAPARTIDA", "572-0000001"},
                                       {"CONCEPTO", "Cobro en caja"},
                                       {"DOCUMENTO", ""},
                                       {"OBSERVACIONES", ""}});
        u.confirmar();
    }
    int cobros(int remesa = 0)
    {
        return remesa ? dm->escalar("SELECT COUNT(*) FROM COBRO_BASE WHERE CODREMESA = :R", {{"R", remesa}}).toInt()
                      : dm->escalar("SELECT COUNT(*) FROM COBRO_BASE").toInt();
    }
    QString refusal(int remesa, Tdm& m)
    {
        try {
            AplicarRemesa(remesa, m);
        } catch (const fb::ErrorBD& e) {
            return TextoErrorRemesa(e);
        }
        return QString();
    }
    prueba::BaseDatosPrueba bd;
};

} // namespace

// Each invoice's pending amount collected on the charge date, with one balanced entry: debit the
// counter-account, credit the client's account, the lines naming the invoice and the collection;
// an invoice already paid is skipped; the remittance is applied. "Pagos" again collects nothing.
TEST_F(Pagos, CadaFacturaCobradaConSuAsientoYUnaSolaVez)
{
    const QDate cargo = QDate::currentDate().addDays(-QDate::currentDate().dayOfYear() + 2); // 2 January
    remesaCon(1, cargo, {{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 121.00}, {3, "DIAZ, LUIS", 50.00}});
    emitidas(cargo.addDays(-1)); // issued before the charge
    cobrar(2, 100.00); // partly paid at the desk
    cobrar(3, 50.00);  // paid in full after it joined the remittance
    ASSERT_EQ(cobros(), 2);

    AplicarRemesa(1);

    EXPECT_TRUE(RemesaAplicada(1));
    const struct {
        int factura;
        double cobrado;
        int cobrosDeRemesa;
        double importeRemesa;
    } esperado[] = {{1, 121.00, 1, 121.00}, {2, 121.00, 1, 21.00}, {3, 50.00, 0, 0}};
    for (const auto& e : esperado) {
        SCOPED_TRACE(e.factura);
        const QVariantMap v = dm->primeraFila("SELECT AEUROIMPORTE, FECHACARGO FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", e.factura}});
        EXPECT_EQ(Currency::deDouble(v.value("AEUROIMPORTE").toDouble()), Currency::deDouble(e.cobrado));
        const QVariantMap c = dm->primeraFila("SELECT COUNT(*) AS N, MAX(CODIGO) AS K, SUM(EUROIMPORTE) AS I, MAX(FECHACOBRO) AS F "
                                              "FROM COBRO_BASE WHERE CODRECAUDACION = :C AND CODREMESA = 1",
                                              {{"C", e.factura}});
        EXPECT_EQ(c.value("N").toInt(), e.cobrosDeRemesa);
        if (!e.cobrosDeRemesa) continue;
        EXPECT_EQ(v.value("FECHACARGO").toDate(), cargo);
        EXPECT_EQ(Currency::deDouble(c.value("I").toDouble()), Currency::deDouble(e.importeRemesa));
        EXPECT_EQ(c.value("F").toDate(), cargo);
        // Its entry: balanced, on the two accounts, naming the invoice and the collection.
        const QVariantMap a = dm->primeraFila(
            "SELECT COUNT(*) AS N, COUNT(DISTINCT ASIENTO) AS ASIENTOS, SUM(IMPORTE_DEBE) AS D, SUM(IMPORTE_HABER) AS H, "
            "MAX(CUENTA_DEBE) AS CD, MAX(CUENTA_HABER) AS CH, MIN(ASIENTODIRECTO) AS AD1, MAX(ASIENTODIRECTO) AS AD2, "
            "MIN(CODRECAUDACION) AS R1, MAX(CODRECAUDACION) AS R2, MIN(FECHA) AS F FROM DIARIO WHERE COBRO_BASE = :K",
            {{"K", c.value("K")}});
        EXPECT_EQ(a.value("N").toInt(), 2);
        EXPECT_EQ(a.value("ASIENTOS").toInt(), 1);
        EXPECT_EQ(Currency::deDouble(a.value("D").toDouble()), Currency::deDouble(e.importeRemesa));
        EXPECT_EQ(Currency::deDouble(a.value("H").toDouble()), Currency::deDouble(e.importeRemesa));
        EXPECT_EQ(a.value("CD").toString().trimmed(), "572-0000001");
        EXPECT_EQ(a.value("CH").toString().trimmed(), "430-0000001");
        EXPECT_EQ(a.value("AD1").toString(), "N");
        EXPECT_EQ(a.value("AD2").toString(), "N");
        EXPECT_EQ(a.value("R1").toInt(), e.factura);
        EXPECT_EQ(a.value("R2").toInt(), e.factura);
        EXPECT_EQ(a.value("F").toDate(), cargo);
    }

    // Again, as a stale list at another workstation would ask: refused, nothing more.
    auto otro = bd.segundaConexion();
    EXPECT_EQ(refusal(1, *otro), "La remesa ya ha sido aplicada");
    EXPECT_EQ(cobros(1), 2);
    EXPECT_EQ(cobros(), 4);
}

// With the active year closed, or the charge date in a closed year or in one that does not exist,
// or no counter-account of collections: refused with its message and nothing written.
TEST_F(Pagos, RechazadoSinEscribirNada)
{
    remesaCon(1, QDate::currentDate(), {{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 60.00}});
    remesaCon(2, QDate(2020, 6, 30), {{3, "DIAZ, LUIS", 80.00}});
    remesaCon(3, QDate(2062, 6, 30), {{4, "ELIAS, RUT", 10.00}});
    {
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (GEN_ID(GEN_EJERCICIOS, 1), 2020, 'N', 'S')");
        dm->ejecutar("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE ACTIVADO = 'S'");
        u.confirmar();
    }
    EXPECT_TRUE(EjercicioActivoCerrado());
    EXPECT_EQ(refusal(1, *dm), "No es posible realizar el pago porque el ejercicio está cerrado");
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE EJERCICIOS SET CERRADO = 'N' WHERE ACTIVADO = 'S'");
        u.confirmar();
    }
    EXPECT_FALSE(EjercicioActivoCerrado());
    EXPECT_EQ(refusal(2, *dm), "No es posible realizar el pago porque el ejercicio está cerrado");
    EXPECT_EQ(refusal(3, *dm), "No es posible realizar el pago porque no existe el ejercicio 2062");
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE IVA_IRPF SET CONTRA_COBROS = ''");
        u.confirmar();
    }
    EXPECT_EQ(refusal(1, *dm), "Debe indicar la contrapartida de cobro facturas en la configuración de valores por defecto");
    EXPECT_EQ(cobros(), 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS WHERE APLICADO_DOMI = 'S'").toInt(), 0);
    EXPECT_EQ(dm->escalar("SELECT SUM(AEUROIMPORTE) FROM VOLUNTA").toDouble(), 0.0);
}

// Two workstations press "Pagos" on the same remittance at once: one applies it, the other is
// refused; every invoice is collected once.
TEST_F(Pagos, DosPuestosALaVezCobranUnaSolaVez)
{
    remesaCon(1, QDate::currentDate(), {{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 60.00}, {3, "DIAZ, LUIS", 33.33}});
    auto otro = bd.segundaConexion();
    auto a = std::async(std::launch::async, [&] { return refusal(1, *dm); });
    auto b = std::async(std::launch::async, [&] { return refusal(1, *otro); });
    const QStringList resultados = {a.get(), b.get()};
    EXPECT_EQ(resultados.count(QString()), 1) << resultados.join(" | ").toStdString();
    EXPECT_EQ(cobros(1), 3);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE COBRO_BASE IS NOT NULL").toInt(), 6);
    EXPECT_EQ(Currency::deDouble(dm->escalar("SELECT SUM(AEUROIMPORTE) FROM VOLUNTA").toDouble()), Currency::deTexto("214.33"));
}

// An invoice the bank returns after "Pagos" leaves the applied remittance with its collection
// undone, is a candidate again, and a new remittance collects it once more; the other invoice
// of the first remittance stays in it, collected.
TEST_F(Pagos, LaDevueltaSePresentaEnOtraRemesa)
{
    remesaCon(1, QDate::currentDate(), {{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 60.00}});
    AplicarRemesa(1);
    AplicarDevolucion(1, QDate::currentDate(), "Cuenta cancelada");

    EXPECT_TRUE(remesaDe(1).isNull());
    EXPECT_EQ(remesaDe(2).toInt(), 1);
    EXPECT_EQ(cobros(1), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE CODRECAUDACION = 1").toInt(), 0);
    const QVariantMap candidata = dm->primeraFila(SqlCandidatosRemesa());
    EXPECT_EQ(candidata.value("CODRECAUDACION").toInt(), 1);
    EXPECT_EQ(Currency::deDouble(candidata.value("DEUDA").toDouble()), Currency::deTexto("121"));

    const RemesaCreada r = CrearRemesa({"Devueltos", QDate(), QDate()}, {1, 2});
    ASSERT_GT(r.codigo, 1);
    EXPECT_EQ(r.recibos, 1); // the collected one stays where it is
    AplicarRemesa(r.codigo);
    EXPECT_EQ(cobros(r.codigo), 1);
    EXPECT_EQ(Currency::deDouble(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 1").toDouble()),
              Currency::deTexto("121"));
    EXPECT_EQ(dm->escalar("SELECT COUNT(DISTINCT ASIENTO) FROM DIARIO WHERE CODRECAUDACION = 1").toInt(), 1);
}

namespace {

// Each account's balance in the journal (debit minus credit); every entry must balance.
std::map<QString, Currency> saldosDiario()
{
    std::map<QString, Currency> saldos;
    std::map<int, Currency> descuadre;
    fb::Sentencia s(dm->datos, dm->transacion, "SELECT ASIENTO, CUENTA_DEBE, CUENTA_HABER, IMPORTE_DEBE, IMPORTE_HABER FROM DIARIO");
    s.ejecutar();
    while (s.siguiente()) {
        const Currency debe = Currency::deDouble(s.valor(3).toDouble());
        const Currency haber = Currency::deDouble(s.valor(4).toDouble());
        if (debe != Currency()) saldos[s.valor(1).toString().trimmed()] += debe;
        if (haber != Currency()) saldos[s.valor(2).toString().trimmed()] -= haber;
        descuadre[s.valor(0).toInt()] += debe - haber;
    }
    for (const auto& [asiento, diferencia] : descuadre) EXPECT_EQ(diferencia, Currency()) << "asiento " << asiento << " descuadrado";
    return saldos;
}

} // namespace

// A receipt the bank returns, presented again in a new remittance and collected by its "Pagos",
// can be returned a second time: the second return is recorded like the first (the invoice
// unpaid, out of the remittance, its collection and posting undone), both returns stay in its
// movements with their dates and reasons, and the books balance, per account, with only what
// is still collected (the other invoice of the first remittance). It can then be presented a
// third time.
TEST_F(Pagos, DevueltaDosVecesConLasRemesasQueLaPresentan)
{
    const QDate hoy = QDate::currentDate();
    remesaCon(1, hoy, {{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 60.00}});
    AplicarRemesa(1);
    ASSERT_TRUE(ComprobarDevolucion(LeerFactura(1), false).vacio());
    AplicarDevolucion(1, hoy, "AC04 Cuenta cancelada por el titular");
    EXPECT_EQ(ComprobarDevolucion(LeerFactura(1), false).texto, "A esta factura ya se le ha aplicado la devolución");

    const RemesaCreada segunda = CrearRemesa({"Devueltos de marzo", QDate(), QDate()}, {1});
    ASSERT_EQ(segunda.recibos, 1);
    AplicarRemesa(segunda.codigo);
    EXPECT_EQ(Currency::deDouble(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 1").toDouble()),
              Currency::deTexto("121"));
    EXPECT_EQ(saldosDiario(), (std::map<QString, Currency>{{"430-0000001", Currency::deTexto("-181")},
                                                           {"572-0000001", Currency::deTexto("181")}}));

    // The second return: allowed, and recorded.
    const FilaFactura cobrada = LeerFactura(1);
    EXPECT_EQ(ComprobarDevolucion(cobrada, CobrosEnEjercicioCerrado(1)).texto, QString());
    AplicarDevolucion(1, hoy, "AM04 Fondos insuficientes");
    const QVariantMap v = dm->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = 1");
    EXPECT_EQ(v.value("DEVUELTO").toString(), "S");
    EXPECT_EQ(v.value("MOTIVODEVOLUCION").toString(), "AM04 Fondos insuficientes");
    EXPECT_EQ(Currency::deDouble(v.value("AEUROIMPORTE").toDouble()), Currency());
    EXPECT_TRUE(v.value("CODREMESA_BANCARIA").isNull());
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE WHERE CODRECAUDACION = 1").toInt(), 0);
    QStringList movimientos;
    fb::Sentencia m(dm->datos, dm->transacion,
                    "SELECT TIPOMVTO, FECHAMVTO, EUROIMPORTE, MOTIVO FROM COBRO_BASE_MVTO WHERE CODRECAUDACION = 1 ORDER BY CODCOBROBASE_MVTO");
    m.ejecutar();
    while (m.siguiente())
        movimientos << QStringList{m.valor(0).toString(), m.valor(1).toDate().toString("dd/MM/yyyy"),
                                   Currency::deDouble(m.valor(2).toDouble()).aTexto(2), m.valor(3).toString()}
                           .join('|');
    const QString d = hoy.toString("dd/MM/yyyy");
    EXPECT_EQ(movimientos, (QStringList{"CO|" + d + "|121.00|", "DV|" + d + "|-121.00|AC04 Cuenta cancelada por el titular",
                                        "CO|" + d + "|121.00|", "DV|" + d + "|-121.00|AM04 Fondos insuficientes"}));
    EXPECT_EQ(saldosDiario(), (std::map<QString, Currency>{{"430-0000001", Currency::deTexto("-60")},
                                                           {"572-0000001", Currency::deTexto("60")}}));

    // Presented a third time.
    EXPECT_EQ(CrearRemesa({"Devueltos de abril", QDate(), QDate()}, {1}).recibos, 1);
}

// "Anular el pago" of an invoice collected by a remittance's "Pagos" frees it from that
// remittance: it is a candidate again and a new remittance takes it. An invoice in a remittance
// not charged yet, collected at the desk and undone, stays in its remittance.
TEST_F(Pagos, AnularElCobroDeUnaRemesaLaLibera)
{
    remesaCon(1, QDate::currentDate(), {{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 60.00}});
    AplicarRemesa(1);
    remesaCon(2, QDate::currentDate(), {{3, "DIAZ, LUIS", 50.00}});
    cobrar(3, 50.00);

    AnularCobros(1);
    AnularCobros(3);
    EXPECT_TRUE(remesaDe(1).isNull());
    EXPECT_EQ(remesaDe(2).toInt(), 1);
    EXPECT_EQ(remesaDe(3).toInt(), 2);
    EXPECT_EQ(Currency::deDouble(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 1").toDouble()), Currency());

    QList<int> candidatas;
    fb::Sentencia c(dm->datos, dm->transacion, SqlCandidatosRemesa());
    c.ejecutar();
    while (c.siguiente()) candidatas << c.valor(QStringLiteral("CODRECAUDACION")).toInt();
    EXPECT_EQ(candidatas, QList<int>{1});

    const RemesaCreada nueva = CrearRemesa({"Recibos anulados", QDate(), QDate()}, {1});
    EXPECT_EQ(nueva.recibos, 1);
    EXPECT_EQ(remesaDe(1).toInt(), nueva.codigo);
    AplicarRemesa(nueva.codigo);
    EXPECT_EQ(Currency::deDouble(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 1").toDouble()),
              Currency::deTexto("121"));
}

// The mixed road of an invoice of 1,090: 500 collected in cash, the other 590 charged by a
// remittance, which the bank returns, and a new remittance. The return undoes only the bank's
// collection (the cash stands), the invoice owes the 590 returned, and the new remittance charges
// those 590 alone. The balances of the client's, cash and bank accounts after each step.
TEST_F(Pagos, CobroEnCajaRemesaDevolucionYNuevaRemesa)
{
    {
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('570-0000001', 'CAJA')");
        u.confirmar();
    }
    facturas({{1, "ALFA, S.L.", 1090.00}});
    const QDate hoy = QDate::currentDate();
    const auto cuentas = {"430-0000001", "570-0000001", "572-0000001"};
    const auto saldos = [&cuentas] {
        const std::map<QString, Currency> s = saldosDiario();
        QStringList r;
        for (const char* c : cuentas) {
            const auto i = s.find(QString::fromLatin1(c));
            r << QStringLiteral("%1 %2").arg(QLatin1String(c), (i == s.end() ? Currency() : i->second).aTexto(2));
        }
        const Currency cobrado = Currency::deDouble(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 1").toDouble());
        return r << QStringLiteral("cobrado %1").arg(cobrado.aTexto(2));
    };
    RemesaCreada remesa;
    struct Paso {
        const char* nombre;
        std::function<void()> hacer;
        QStringList esperados;
    };
    const Paso pasos[] = {
        {"500 in cash",
         [&] {
             DatosCobro c;
             c.codRecaudacion = 1;
             c.fecha = hoy;
             c.importe = Currency::deTexto("500");
             c.concepto = "Cobro en caja";
             c.contrapartida = "570-0000001";
             RegistrarCobro(c);
         },
         {"430-0000001 -500.00", "570-0000001 500.00", "572-0000001 0.00", "cobrado 500.00"}},
        {"the rest by a remittance",
         [&] {
             remesa = CrearRemesa({"Recibos de diciembre", QDate(), QDate()}, {1});
             ASSERT_EQ(remesa.recibos, 1);
             EXPECT_EQ(remesa.importe, Currency::deTexto("590"));
             AplicarRemesa(remesa.codigo);
         },
         {"430-0000001 -1090.00", "570-0000001 500.00", "572-0000001 590.00", "cobrado 1090.00"}},
        {"the bank returns the receipt",
         [&] {
             ASSERT_EQ(ComprobarDevolucion(LeerFactura(1), DevolucionEnEjercicioCerrado(1)).texto, QString());
             EXPECT_EQ(AplicarDevolucion(1, hoy, "AM04 Fondos insuficientes"), Currency::deTexto("590"));
             EXPECT_TRUE(remesaDe(1).isNull());
             EXPECT_EQ(ImportePendiente(1), Currency::deTexto("590"));
             const QVariantMap candidata = dm->primeraFila(SqlCandidatosRemesa());
             EXPECT_EQ(candidata.value("CODRECAUDACION").toInt(), 1);
             EXPECT_EQ(Currency::deDouble(candidata.value("DEUDA").toDouble()), Currency::deTexto("590"));
         },
         {"430-0000001 -500.00", "570-0000001 500.00", "572-0000001 0.00", "cobrado 500.00"}},
        {"a new remittance",
         [&] {
             remesa = CrearRemesa({"Devueltos de diciembre", QDate(), QDate()}, {1});
             ASSERT_EQ(remesa.recibos, 1);
             EXPECT_EQ(remesa.importe, Currency::deTexto("590"));
             AplicarRemesa(remesa.codigo);
         },
         {"430-0000001 -1090.00", "570-0000001 500.00", "572-0000001 590.00", "cobrado 1090.00"}},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        p.hacer();
        EXPECT_EQ(saldos().join(" | ").toStdString(), p.esperados.join(" | ").toStdString());
    }
    // The return's movement holds what the bank returned, and the cash collection stands.
    QStringList movimientos;
    fb::Sentencia m(dm->datos, dm->transacion,
                    "SELECT TIPOMVTO, EUROIMPORTE FROM COBRO_BASE_MVTO WHERE CODRECAUDACION = 1 ORDER BY CODCOBROBASE_MVTO");
    m.ejecutar();
    while (m.siguiente()) movimientos << m.valor(0).toString() + " " + Currency::deDouble(m.valor(1).toDouble()).aTexto(2);
    EXPECT_EQ(movimientos, (QStringList{"CO 500.00", "CO 590.00", "DV -590.00", "CO 590.00"}));
}

// Emptying the bank account of an invoice waiting in a remittance not charged yet takes it out
// (the save says so); one already charged stays in its remittance. "Pagos" never charges an
// invoice without an account that is still in a remittance (written so before): it leaves the
// remittance, named in the notice.
TEST_F(Pagos, FacturaSinCuentaNoSeCobra)
{
    remesa(1);
    remesa(2, "S");
    facturas({{1, "BAJO, ANA", 121.00, 0, "2100", 1}, {2, "CANO, EVA", 60.00, 60.00, "2100", 2},
              {3, "DIAZ, LUIS", 50.00, 0, "", 1}, {4, "ESTE, PAZ", 40.00, 0, "2100", 1}});
    DatosDomiciliacion vacia{"BAJO, ANA", "", "", "", "", ""};
    EXPECT_EQ(GrabarDomiciliacion(1, vacia).remesaDejada, 1);
    EXPECT_TRUE(remesaDe(1).isNull());
    EXPECT_EQ(GrabarDomiciliacion(2, vacia).remesaDejada, 0);
    EXPECT_EQ(remesaDe(2).toInt(), 2);
    EXPECT_EQ(MensajeSalidaRemesa(1), "La factura ya no tiene cuenta de domiciliación: ha salido de la remesa 1, que aún no se ha cobrado");

    const QStringList fuera = AplicarRemesa(1);
    EXPECT_EQ(fuera, QStringList{"Factura 0000000003 (DIAZ, LUIS), sin cuenta de domiciliación"});
    EXPECT_TRUE(MensajeFacturasNoCobradas(fuera).startsWith(
        "No se han cobrado estas facturas porque se emitieron después de la fecha de cargo de la remesa o no tienen cuenta de "
        "domiciliación; han salido de ella y pueden incluirse en otra:\r\nFactura 0000000003"));
    EXPECT_TRUE(remesaDe(3).isNull());
    EXPECT_EQ(Currency::deDouble(dm->escalar("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = 3").toDouble()), Currency());
    EXPECT_EQ(cobros(1), 1); // the invoice with an account, charged
    EXPECT_EQ(remesaDe(4).toInt(), 1);
}
