// The invoice engine over a real database: the totals, the numbers, the year and issue checks, an
// invoice with its posting, a pro-forma and its transfer, the refusals that leave nothing written,
// and two workstations issuing at the same moment.
#include "support/entorno.h"
#include "filas_facturacion.h"

#include "billing/facturar.h"
#include "billing/motorfacturas.h"
#include "billing/unidadfacturacion.h"
#include "core/state/globales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <mutex>
#include <thread>

using prueba::BaseDatosPrueba;
using facturas::Rechazo;

namespace {

// Builds a case file with five pending entries and one marked not to invoice, turns it into an
// issue request whose totals come from CalculaTotales on the same figures, and passes it to the
// engine through the global data module dm or through an extra connection. Results are read back
// with SQL through contar, facturadas, datos::lineas and primeraFila. The Facturas fixture gives
// each test its own BaseDatosPrueba and chart of accounts, and commits every setup statement in
// its own unit of work so that other connections see it. The concurrency tests open two
// connections and use a latch to release two threads together, so that their issues overlap.
const int kAno = QDate::currentDate().year();
const QDate kHoy = QDate::currentDate();

// Amounts are written as decimal text and parsed by Currency::deTexto, so figures such as
// 99999999.99 never pass through a double.
Currency euros(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

// A case file with the worked example pending: fees 1,000, expenses 50, an outlay of 30 on its own
// account, a provision of 200, a sundry of 999 (billed in no sum) and an entry not to invoice.
struct Expediente {
    // Key of the case file, which the invoice and the entry queries refer to.
    int codigo = 0;
    int cliente = 0;
    // Codes of the five entries marked "S", in creation order; these are exactly the entries the
    // request claims to invoice.
    QList<int> pendientes;
    int noFacturar = 0;
};

// Each call creates its own client and case file, so callers pass distinct numbers. The optional
// module lets the concurrency tests build data on the main connection while issuing on others.
Expediente expedienteConConceptos(int numero, Tdm& m = *dm)
{
    Expediente e;
    e.cliente = datos::cliente(QStringLiteral("CLIENTE %1").arg(numero), "430-0000001", "561-0000001", "12345678Z", m);
    e.codigo = datos::expediente(kAno, numero, {e.cliente}, m);
    e.pendientes << datos::concepto(e.codigo, "HONORARIOS", "1000", kHoy, {}, {}, "Demanda", "S", m)
                 << datos::concepto(e.codigo, "GASTO", "50", kHoy, {}, {}, "Copias", "S", m)
                 << datos::concepto(e.codigo, "SUPLIDO", "30", kHoy, "570-0000001", "555-0000001", "Tasa", "S", m)
                 << datos::concepto(e.codigo, "PROVISION", "200", kHoy, "570-0000001", "561-0000001", "Provisión", "S", m)
                 << datos::concepto(e.codigo, "VARIOS", "999", kHoy, {}, {}, "Varios", "S", m);
    // Created last, so it sorts last by CODIGO in facturadas and must stay "N/" after any issue.
    e.noFacturar = datos::concepto(e.codigo, "GASTO", "300", kHoy, {}, {}, "No facturar", "N", m);
    return e;
}

// The totals use the case file's figures with a 10% discount, 21% VAT and 15% IRPF. The discount
// is 100, the base is 1000−100+50=950, VAT is 199.50 and IRPF is 142.50, so the total is
// 950+199.50−142.50+30−200=837. The 999 sundry appears in conceptos but in no sum.
facturas::FacturaExpediente factura(const Expediente& e, int serie = 1, bool proforma = false)
{
    facturas::FacturaExpediente f;
    f.proforma = proforma;
    f.codExpediente = e.codigo;
    f.codCliente = e.cliente;
    f.codSerie = serie;
    f.fecha = kHoy;
    f.porcentajeIva = 21;
    f.porcentajeIrpf = euros("15");
    f.descuento = euros("10");
    f.apeynom = QStringLiteral("CLIENTE");
    f.nif = QStringLiteral("12345678Z");
    f.totales = facturas::CalculaTotales(euros("30"), euros("50"), euros("1000"), euros("200"), euros("10"), euros("21"), euros("15"));
    f.cuentaCliente = QStringLiteral("430-0000001");
    f.cuentaHonorarios = QStringLiteral("700-0000001");
    f.cuentaIva = QStringLiteral("477-0000021");
    f.cuentaIrpf = QStringLiteral("475-0000015");
    f.cuentaProvision = QStringLiteral("561-0000001");
    // The engine compares this list with what is pending at issue time; ConceptosCambiados relies
    // on an entry added later being missing from it.
    f.conceptos = e.pendientes;
    return f;
}

// Runs a single-value query and reads it as an int, on dm unless another connection is given.
int contar(const QString& sql, const QVariantMap& p = {}, Tdm& m = *dm) { return m.escalar(sql, p).toInt(); }

// Gives one "FACTURADO/CODRECAUDACION" string per entry, ordered by code, so a whole case file can
// be compared at once.
QStringList facturadas(int expediente)
{
    fb::Sentencia s(dm->datos, dm->transacion,
                    "SELECT CODIGO, FACTURADO, CODRECAUDACION FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E ORDER BY CODIGO");
    s.setParam("E", expediente);
    s.ejecutar();
    QStringList r;
    while (s.siguiente()) r << s.valor(1).toString() + QLatin1Char('/') + s.valor(2).toString();
    return r;
}

} // namespace

// The formula with the worked examples: a discount rounded half away from zero, expenses in the
// base of both taxes and outlays in neither, provisions taken off, and a negative total.
TEST(Totales, Formula)
{
    struct Caso {
        const char *s, *g, *h, *p, *dto, *iva, *irpf;
        const char *eDto, *eIva, *eIrpf, *eTotal;
    };
    // Row two: 12.5% of 33.33 is 4.16625, which rounds to 4.17 and leaves 29.16. Row three has
    // only a provision, which is taken off to give −500. Row five: 21% of 99999999.99 is
    // 20999999.9979, which rounds to 21000000.00.
    const Caso casos[] = {
        {"30", "50", "1000", "200", "10", "21", "15", "100.00", "199.50", "142.50", "837.00"},
        {"0", "0", "33.33", "0", "12.5", "0", "0", "4.17", "0", "0", "29.16"},
        {"0", "0", "0", "500", "0", "21", "15", "0", "0", "0", "-500.00"},
        // VAT of 0.105 is half a cent: away from zero.
        {"0", "0", "0.50", "0", "0", "21", "0", "0", "0.11", "0", "0.61"},
        // The largest amounts stay exact.
        {"0", "0", "99999999.99", "0", "0", "21", "15", "0", "21000000.00", "15000000.00", "105999999.99"},
    };
    for (const Caso& c : casos) {
        // The fees differ in every row, so they name the failing row.
        SCOPED_TRACE(c.h);
        const auto t = facturas::CalculaTotales(euros(c.s), euros(c.g), euros(c.h), euros(c.p), euros(c.dto), euros(c.iva),
                                                euros(c.irpf));
        EXPECT_EQ(t.descuento, euros(c.eDto));
        EXPECT_EQ(t.iva, euros(c.eIva));
        EXPECT_EQ(t.irpf, euros(c.eIrpf));
        EXPECT_EQ(t.total, euros(c.eTotal));
    }
}

TEST(Totales, NumerosDeFactura)
{
    EXPECT_EQ(facturas::NumeroFactura("27"), "0000000027");
    // Surrounding spaces are trimmed before padding to ten digits.
    EXPECT_EQ(facturas::NumeroFactura(" 27 "), "0000000027");
    // A number longer than ten digits keeps its first ten.
    EXPECT_EQ(facturas::NumeroFactura("123456789012"), "1234567890");
    EXPECT_TRUE(facturas::NumeroVacio(""));
    // All zeros counts as empty, like the empty string.
    EXPECT_TRUE(facturas::NumeroVacio("0000000000"));
    EXPECT_FALSE(facturas::NumeroVacio("0000000010"));
    // The number box takes digits; postal code and bank boxes also the comma; other keys erase.
    EXPECT_EQ(TeclaNumerica(QLatin1Char('7'), false), QLatin1Char('7'));
    EXPECT_EQ(TeclaNumerica(QLatin1Char(','), false), QChar(8));
    EXPECT_EQ(TeclaNumerica(QLatin1Char(','), true), QLatin1Char(','));
    EXPECT_EQ(TeclaNumerica(QLatin1Char('a'), true), QChar(8));
    EXPECT_EQ(TeclaNumerica(QChar(8), false), QChar(8));
}

class Facturas : public ::testing::Test {
protected:
    // Every test needs the chart, because postings and validation look accounts up in it.
    void SetUp() override { datos::planContable(); }
    // Each statement is committed in its own unit of work, so second connections and stored
    // procedures see it.
    void ejecutar(const QString& sql, const QVariantMap& p = {})
    {
        UnidadTrabajo u;
        dm->ejecutar(sql, p);
        u.confirmar();
    }

    BaseDatosPrueba bd;
};

// The checks before the question: the year by its number (31 December passes, 1 January of the
// next year does not), a closed or missing year, the IBAN only in Spain with a bank, then what the
// issue and its posting need.
TEST_F(Facturas, ValidacionAntesDeFacturar)
{
    // Valid baseline; each case changes one field of a copy, so only that change can cause a
    // refusal.
    DatosValidacion bien;
    bien.fecha = kHoy;
    bien.codCliente = 1;
    bien.codSerie = 1;
    bien.numero = "0000000001";
    bien.cuentaCliente = "430-0000001";
    bien.cuentaHonorarios = "700-0000001";
    struct Caso {
        const char* nombre;
        std::function<void(DatosValidacion&)> cambio;
        std::optional<CampoFactura> campo;
        QString texto;
    };
    const Caso casos[] = {
        {"todo bien", [](DatosValidacion&) {}, {}, {}},
        {"31 de diciembre", [](DatosValidacion& d) { d.fecha = QDate(kAno, 12, 31); }, {}, {}},
        {"1 de enero", [](DatosValidacion& d) { d.fecha = QDate(kAno, 1, 1); }, {}, {}},
        {"1 de enero siguiente", [](DatosValidacion& d) { d.fecha = QDate(kAno + 1, 1, 1); }, CampoFactura::Fecha,
         facturas::kFechaFueraDeEjercicio},
        {"sin fecha", [](DatosValidacion& d) { d.fecha = QDate(); }, CampoFactura::Fecha, facturas::kFechaFueraDeEjercicio},
        {"IBAN erróneo", [](DatosValidacion& d) { d.iban = "ES90"; d.banco = "2100"; d.sucursal = "0418"; d.dc = "45";
                                                   // Check digits that do not agree with bank, branch,
                                                   // control digits and account are refused.
                                                   d.cuenta = "0200051332"; },
         CampoFactura::Iban, kIbanIncorrecto},
        {"IBAN bueno", [](DatosValidacion& d) { d.iban = "ES91"; d.banco = "2100"; d.sucursal = "0418"; d.dc = "45";
                                                 d.cuenta = "0200051332"; },
         {}, {}},
        {"sin banco no se mira", [](DatosValidacion& d) { d.iban = "XX"; }, {}, {}},
        {"sin cliente", [](DatosValidacion& d) { d.codCliente = 0; }, CampoFactura::Nombre, kSinClientePrincipal},
        {"sin serie", [](DatosValidacion& d) { d.codSerie = 0; }, CampoFactura::Serie, kSinSerie},
        {"número cero", [](DatosValidacion& d) { d.numero = "0000000000"; }, CampoFactura::Numero, kSinNumero},
        {"número vacío", [](DatosValidacion& d) { d.numero = " "; }, CampoFactura::Numero, kSinNumero},
        {"cuenta de cliente guion", [](DatosValidacion& d) { d.cuentaCliente = "-"; }, CampoFactura::CuentaCliente,
         kSinCuentaCliente},
        {"cuenta de cliente a medias", [](DatosValidacion& d) { d.cuentaCliente = "430-12"; }, CampoFactura::CuentaCliente,
         kSinCuentaCliente},
        {"cuenta de honorarios vacía", [](DatosValidacion& d) { d.cuentaHonorarios = ""; }, CampoFactura::CuentaHonorarios,
         kSinCuentaHonorarios},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosValidacion d = bien;
        c.cambio(d);
        const auto a = ValidarFactura(*dm, d);
        ASSERT_EQ(a.has_value(), c.campo.has_value());
        if (a) {
            EXPECT_EQ(a->campo, *c.campo);
            EXPECT_EQ(a->texto, c.texto);
        }
    }
    // Outside Spain any bank data passes.
    region.Pais = "Portugal";
    // Spanish-looking check digits with a bank still pass once the country is not Spain.
    DatosValidacion d = bien;
    d.iban = "ES00";
    d.banco = "2100";
    EXPECT_FALSE(ValidarFactura(*dm, d).has_value());
    // region is global state, so it is restored before the remaining checks and later tests.
    region.Pais = "España";

    // Closing the active year gives its own message even for a date inside it.
    ejecutar("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE ACTIVADO = 'S'");
    EXPECT_EQ(ValidarFactura(*dm, bien)->texto, facturas::kEjercicioCerrado);
    // With no active year, the date is reported as outside any year rather than as a closed year.
    ejecutar("UPDATE EJERCICIOS SET ACTIVADO = 'N', CERRADO = 'N'");
    EXPECT_EQ(ValidarFactura(*dm, bien)->texto, facturas::kFechaFueraDeEjercicio);
}

// Next numbers per series and kind, the same numbering for all series, and the taken-number test;
// none of these questions changes anything.
TEST_F(Facturas, NumerosDeSerie)
{
    // A second series so numbering can be seen per series.
    ejecutar("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION) VALUES (2, 'Rectificativas')");
    auto siguiente = [](const char* p, int serie) {
        return dm->procedimiento(p, {{"CODSERIE", serie}}).valor("NUMFACTURA").toString();
    };
    // With no invoices the first number is 1.
    EXPECT_EQ(siguiente("DAME_NUM_FACTURA", 1), "1");
    // Counted after a first question, so any later question that stamps a lock would change this
    // count.
    const int bloqueos = contar("SELECT COUNT(*) FROM BLOQUEO_SERIES WHERE ULTIMA_EMISION IS NOT NULL");
    ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (1, 1, '0000000026')");
    ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (2, 1, '0000099999')");
    ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (3, 2, '0000000007')");
    ejecutar("INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (4, 1, '0000000003')");
    // Series 1 holds 26 and 99999, and the next is 100000: the highest number plus one.
    EXPECT_EQ(siguiente("DAME_NUM_FACTURA", 1), "100000");
    EXPECT_EQ(siguiente("DAME_NUM_FACTURA", 2), "8");
    // Pro-forma numbers come from PRE_VOLUNTA only, so series 1 gives 3+1 and series 2 starts at
    // 1.
    EXPECT_EQ(siguiente("DAME_NUM_FACTURAPROFORMA", 1), "4");
    EXPECT_EQ(siguiente("DAME_NUM_FACTURAPROFORMA", 2), "1");
    // The same number as the stored procedure, padded to ten digits.
    EXPECT_EQ(facturas::NumeroPropuesto(*dm, 2, false), "0000000008");
    auto existe = [](const char* f, int serie) {
        return dm->procedimiento("EXISTEFACTURA", {{"FACTURA", f}, {"CODSERIE", serie}}).valor("EXISTE").toString();
    };
    // The unpadded "26" still matches the stored 0000000026.
    EXPECT_EQ(existe("26", 1), "S");
    EXPECT_EQ(existe("0000000007", 1), "N");
    EXPECT_EQ(existe("3", 1), "N"); // a pro-forma number is not an invoice's

    // Under shared numbering, series 2 continues from series 1's 99999, and 7 from series 2 counts
    // as taken in series 1.
    ejecutar("UPDATE EMPRESA SET SERIE_MISMANUMERACION = 'S'");
    EXPECT_EQ(siguiente("DAME_NUM_FACTURA", 2), "100000");
    EXPECT_EQ(existe("0000000007", 1), "S");
    // The questions above inserted no invoice and stamped no lock.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM BLOQUEO_SERIES WHERE ULTIMA_EMISION IS NOT NULL"), bloqueos);
}

// An invoice: its row, its entries flagged with its key, and its journal entry balanced to the
// cent with the client, IRPF, provision, fee, VAT and outlay lines; the client's accounts join
// the chart with its name and NIF.
TEST_F(Facturas, FacturaYSuAsiento)
{
    const Expediente e = expedienteConConceptos(7);
    // The client account is absent before the issue, so the check at the end shows the issue
    // created it.
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CONTA_CUENTAS WHERE CUENTA = '430-0000001'"), 0);
    const auto emitida = facturas::EmitirFacturaExpediente(*dm, factura(e));
    EXPECT_EQ(emitida.numero, "0000000001");
    EXPECT_FALSE(emitida.numeroCambiado);

    const QVariantMap v = dm->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = :K", {{"K", emitida.codRecaudacion}});
    ASSERT_FALSE(v.isEmpty());
    EXPECT_EQ(v.value("ULTFACTURA").toString(), "0000000001");
    EXPECT_EQ(v.value("CODSERIE").toInt(), 1);
    EXPECT_EQ(v.value("ANOEMISION").toInt(), kAno);
    EXPECT_EQ(v.value("EXPEDIENTE_NUMERO").toString(), QString("7/%1").arg(kAno));
    EXPECT_EQ(v.value("CODCLIENTE").toInt(), e.cliente);
    EXPECT_DOUBLE_EQ(v.value("AEUROIMPORTE").toDouble(), 0.0);
    EXPECT_EQ(v.value("DEVUELTO").toString(), "N");
    EXPECT_EQ(v.value("MARCA").toString(), "N");
    // The receipt reference is the key padded to ten digits.
    EXPECT_EQ(v.value("REFRECIBO").toString(), QString::number(emitida.codRecaudacion).rightJustified(10, '0'));
    // The receipt check digits are derived from the key. For example, key 1 gives 1·100 mod 97 = 3
    // and 98−3 = 95, so "95".
    EXPECT_EQ(v.value("DCREFRECI").toString(),
              QString::number(98 - (emitida.codRecaudacion % 97) * 100 % 97).rightJustified(2, '0'));
    EXPECT_DOUBLE_EQ(v.value("EUROTOTAL").toDouble(), 837.0);
    EXPECT_DOUBLE_EQ(v.value("EURODESCUENTO").toDouble(), 10.0);
    // An ordinary invoice writes nothing to the pro-forma table.
    EXPECT_EQ(dm->primeraFila("SELECT * FROM PRE_VOLUNTA").size(), 0);

    const QString clave = QString::number(emitida.codRecaudacion);
    QStringList esperadas;
    // The five invoiced entries carry the new key, and the entry not to invoice stays unflagged.
    for (int i = 0; i < e.pendientes.size(); ++i) esperadas << "S/" + clave;
    esperadas << "N/";
    EXPECT_EQ(facturadas(e.codigo), esperadas);

    const auto ls = datos::lineas("L.CODRECAUDACION = :K", {{"K", emitida.codRecaudacion}});
    // Six lines in a fixed order: three debits, then three credits.
    ASSERT_EQ(ls.size(), 6);
    // Debits 837+142.50+200 = 1179.50 equal credits 950+199.50+30 = 1179.50, so the balance in
    // cents is 0.
    EXPECT_EQ(datos::saldoCentimos(ls), 0);
    struct Linea {
        const char* debe;
        const char* haber;
        double importe;
        const char* tipo;
    };
    const Linea esperado[] = {{"430-0000001", nullptr, 837.00, ""},  {"475-0000015", nullptr, 142.50, ""},
                              {"561-0000001", nullptr, 200.00, ""},  {nullptr, "700-0000001", 950.00, ""},
                              {nullptr, "477-0000021", 199.50, "V"}, {nullptr, "555-0000001", 30.00, ""}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& l = ls[i];
        const Linea& x = esperado[i];
        EXPECT_EQ(l.value("CUENTA_DEBE").toString(), x.debe ? QString(x.debe) : QString());
        EXPECT_EQ(l.value("CUENTA_HABER").toString(), x.haber ? QString(x.haber) : QString());
        EXPECT_DOUBLE_EQ(l.value("IMPORTE_DEBE").toDouble() + l.value("IMPORTE_HABER").toDouble(), x.importe);
        EXPECT_EQ(l.value("TIPO").toString().trimmed(), x.tipo);
        // All six lines share the first line's journal entry.
        EXPECT_EQ(l.value("ASIENTO"), ls[0].value("ASIENTO"));
        EXPECT_EQ(l.value("ASIENTODIRECTO").toString(), "N");
        EXPECT_TRUE(l.value("COBRO_BASE").isNull());
        EXPECT_EQ(l.value("ULT_FACTURA").toString(), "0000000001");
        EXPECT_EQ(l.value("CODSERIE").toInt(), 1);
        EXPECT_EQ(l.value("CODEXPEDIENTE").toInt(), e.codigo);
        EXPECT_EQ(l.value("CODCLIENTE").toInt(), e.cliente);
        EXPECT_EQ(l.value("FECHA").toDateTime().date(), kHoy);
        EXPECT_EQ(l.value("EJERCICIO_CONTABLE").toInt(), kAno);
    }
    // IRPF and VAT: the client as counter-account, the base and the rate; the fee line carries the
    // income register.
    EXPECT_EQ(ls[1].value("CUENTA_CONTRAPARTIDA").toString(), "430-0000001");
    // The IRPF rate is read from the PORCENTAJE_IVA column, over the same 950 base as VAT.
    EXPECT_DOUBLE_EQ(ls[1].value("BASE_IMPONIBLE").toDouble(), 950.0);
    EXPECT_DOUBLE_EQ(ls[1].value("PORCENTAJE_IVA").toDouble(), 15.0);
    EXPECT_EQ(ls[4].value("CUENTA_CONTRAPARTIDA").toString(), "430-0000001");
    EXPECT_DOUBLE_EQ(ls[4].value("BASE_IMPONIBLE").toDouble(), 950.0);
    EXPECT_DOUBLE_EQ(ls[4].value("PORCENTAJE_IVA").toDouble(), 21.0);
    EXPECT_EQ(ls[3].value("CUENTA_CONTRAPARTIDA").toString(), "430-0000001");
    // The fee line carries the whole invoice for the income register: base, VAT, IRPF, total, name
    // and NIF.
    EXPECT_DOUBLE_EQ(ls[3].value("GASTOS_BASE").toDouble(), 950.0);
    EXPECT_DOUBLE_EQ(ls[3].value("GASTOS_IVA").toDouble(), 199.5);
    EXPECT_DOUBLE_EQ(ls[3].value("GASTOS_IRPF").toDouble(), 142.5);
    EXPECT_DOUBLE_EQ(ls[3].value("GASTOS_TOTAL").toDouble(), 837.0);
    EXPECT_EQ(ls[3].value("GASTOS_PROVEEDOR").toString(), "CLIENTE");
    EXPECT_EQ(ls[3].value("GASTOS_NIF").toString(), "12345678Z");

    // The issue added the client account to the chart with the request's name and NIF.
    const QVariantMap cuenta = dm->primeraFila("SELECT * FROM CONTA_CUENTAS WHERE CUENTA = '430-0000001'");
    EXPECT_EQ(cuenta.value("DESCRIPCION").toString(), "CLIENTE");
    EXPECT_EQ(cuenta.value("NIF").toString(), "12345678Z");
    EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());

    // Renumbered, the posting follows; deleted, the posting goes.
    ejecutar("UPDATE VOLUNTA SET ULTFACTURA = '0000000009' WHERE CODRECAUDACION = :K", {{"K", emitida.codRecaudacion}});
    // After renumbering, the lines are expected to carry the new number under the same journal
    // entry.
    const auto renumeradas = datos::lineas("L.CODRECAUDACION = :K", {{"K", emitida.codRecaudacion}});
    ASSERT_EQ(renumeradas.size(), 6);
    EXPECT_EQ(renumeradas[0].value("ULT_FACTURA").toString(), "0000000009");
    EXPECT_EQ(renumeradas[0].value("ASIENTO"), ls[0].value("ASIENTO"));
    // Deleting the invoice row must take its journal lines with it.
    ejecutar("DELETE FROM VOLUNTA WHERE CODRECAUDACION = :K", {{"K", emitida.codRecaudacion}});
    EXPECT_TRUE(datos::lineas("L.CODRECAUDACION = :K", {{"K", emitida.codRecaudacion}}).isEmpty());
}

// A pro-forma flags its entries and posts nothing; its transfer keeps the key, takes today and the
// next invoice number of its series (not the pro-forma's), and posts. Deleting a pro-forma sets its
// entries back to pending; a collected one is refused.
TEST_F(Facturas, ProformaYTraspaso)
{
    // A prior invoice 41 in series 1 separates the invoice numbering from the pro-forma numbering,
    // which starts at 1.
    ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (900, 1, '0000000041')");
    const Expediente e = expedienteConConceptos(8);
    const auto pro = facturas::EmitirFacturaExpediente(*dm, factura(e, 1, true));
    EXPECT_EQ(pro.numero, "0000000001");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRE_VOLUNTA WHERE CODRECAUDACION = :K", {{"K", pro.codRecaudacion}}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA WHERE CODRECAUDACION = :K", {{"K", pro.codRecaudacion}}), 0);
    EXPECT_TRUE(datos::lineas("L.CODRECAUDACION = :K", {{"K", pro.codRecaudacion}}).isEmpty());
    // All five pending entries are flagged with the pro-forma's key before any transfer.
    EXPECT_EQ(facturadas(e.codigo).count("S/" + QString::number(pro.codRecaudacion)), 5);

    const auto traspaso = facturas::TraspasarProforma(*dm, pro.codRecaudacion);
    EXPECT_EQ(traspaso.codRecaudacion, pro.codRecaudacion);
    // The key stays the same, and the number is 41+1 from VOLUNTA, not the pro-forma's 1.
    EXPECT_EQ(traspaso.numero, "0000000042");
    const QVariantMap v = dm->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = :K", {{"K", pro.codRecaudacion}});
    EXPECT_EQ(v.value("ULTFACTURA").toString(), "0000000042");
    // The issue date becomes today at midnight.
    EXPECT_EQ(v.value("FECHAEMISION").toDateTime(), QDateTime(kHoy, QTime(0, 0)));
    EXPECT_DOUBLE_EQ(v.value("EUROTOTAL").toDouble(), 837.0);
    // The pro-forma row is moved, not copied.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRE_VOLUNTA"), 0);
    const auto ls = datos::lineas("L.CODRECAUDACION = :K", {{"K", pro.codRecaudacion}});
    EXPECT_EQ(ls.size(), 6);
    EXPECT_EQ(datos::saldoCentimos(ls), 0);
    EXPECT_EQ(ls.value(0).value("ULT_FACTURA").toString(), "0000000042");
    // Gone already: refused, nothing else changes.
    EXPECT_THROW(facturas::TraspasarProforma(*dm, pro.codRecaudacion), Rechazo);

    const Expediente otro = expedienteConConceptos(9);
    const auto borrar = facturas::EmitirFacturaExpediente(*dm, factura(otro, 1, true));
    // A nonzero collected amount marks the pro-forma as paid.
    ejecutar("UPDATE PRE_VOLUNTA SET AEUROIMPORTE = 10 WHERE CODRECAUDACION = :K", {{"K", borrar.codRecaudacion}});
    try {
        facturas::EliminarProforma(*dm, borrar.codRecaudacion);
        FAIL() << "a collected pro-forma was deleted";
    } catch (const Rechazo& r) {
        EXPECT_EQ(r.motivo(), Rechazo::Motivo::Pagada);
    }
    ejecutar("UPDATE PRE_VOLUNTA SET AEUROIMPORTE = 0 WHERE CODRECAUDACION = :K", {{"K", borrar.codRecaudacion}});
    // It returns true when a pro-forma was deleted, and the second call returns false because
    // nothing is left to delete.
    EXPECT_TRUE(facturas::EliminarProforma(*dm, borrar.codRecaudacion));
    // The five entries are "N" again but keep the old key in CODRECAUDACION.
    EXPECT_EQ(facturadas(otro.codigo).count("N/" + QString::number(borrar.codRecaudacion)), 5);
    EXPECT_FALSE(facturas::EliminarProforma(*dm, borrar.codRecaudacion));
    EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());
}

// The transfer is refused in a closed year, as an issue is.
TEST_F(Facturas, TraspasoEnEjercicioCerrado)
{
    const Expediente e = expedienteConConceptos(10);
    const auto pro = facturas::EmitirFacturaExpediente(*dm, factura(e, 1, true));
    // The year is closed after the pro-forma, so only the transfer meets it.
    ejecutar("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE ACTIVADO = 'S'");
    try {
        facturas::TraspasarProforma(*dm, pro.codRecaudacion);
        FAIL() << "transferred into a closed year";
    } catch (const fb::ErrorBD& err) {
        EXPECT_EQ(facturacion::TextoError(err), facturas::kEjercicioCerrado);
    }
    // The pro-forma stays, and no invoice appears.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRE_VOLUNTA"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 0);
}

// A typed number is kept, and refused when taken; a proposed number taken meanwhile is replaced by
// the next free one and the caller is told. A refusal writes nothing.
TEST_F(Facturas, NumeroTecleadoYPropuesto)
{
    const Expediente a = expedienteConConceptos(11);
    auto f = factura(a);
    f.numeroTecleado = "500";
    // A typed number is padded to ten digits and used as given.
    EXPECT_EQ(facturas::EmitirFacturaExpediente(*dm, f).numero, "0000000500");

    const Expediente b = expedienteConConceptos(12);
    f = factura(b);
    // "0500" pads to the same 0000000500 and is therefore taken.
    f.numeroTecleado = "0500";
    try {
        facturas::EmitirFacturaExpediente(*dm, f);
        FAIL() << "a taken number was accepted";
    } catch (const Rechazo& r) {
        EXPECT_EQ(r.motivo(), Rechazo::Motivo::NumeroOcupado);
        EXPECT_EQ(r.texto(), facturas::kNumeroExiste);
    }
    // Five pending entries and the entry not to invoice are all still unflagged, so the refusal
    // flagged nothing.
    EXPECT_EQ(facturadas(b.codigo).count("N/"), 6);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);

    f.numeroTecleado.clear();
    // A proposed number that is taken is not refused: the engine moves to 501 and reports the
    // change.
    f.numeroPropuesto = "0000000500";
    const auto r = facturas::EmitirFacturaExpediente(*dm, f);
    EXPECT_EQ(r.numero, "0000000501");
    EXPECT_TRUE(r.numeroCambiado);
}

// Exactly the entries shown are invoiced: an entry added or invoiced elsewhere since refuses the
// issue, with nothing written.
TEST_F(Facturas, ConceptosCambiados)
{
    const Expediente e = expedienteConConceptos(13);
    // An entry the request does not list is now pending.
    const int nuevo = datos::concepto(e.codigo, "HONORARIOS", "10", kHoy);
    try {
        facturas::EmitirFacturaExpediente(*dm, factura(e));
        FAIL() << "an entry the user did not see was invoiced";
    } catch (const Rechazo& r) {
        EXPECT_EQ(r.motivo(), Rechazo::Motivo::ConceptosCambiados);
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 0);
    // Five original entries, the one not to invoice, and the new one remain unflagged.
    EXPECT_EQ(facturadas(e.codigo).count("N/"), 7);
    ejecutar("DELETE FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", nuevo}});
    // With the extra entry gone, the same request issues.
    EXPECT_NO_THROW(facturas::EmitirFacturaExpediente(*dm, factura(e)));
}

// What INSERTA_VOLUNTA refuses by itself, whoever calls it: sums other than the pending entries',
// a total off the formula, a case file without client; nothing stays written.
TEST_F(Facturas, InsertaVoluntaSeDefiende)
{
    const Expediente e = expedienteConConceptos(14);
    // Calls the stored procedure directly with the request's own figures after the given change,
    // inside its own unit of work. It returns the error text, or empty on success.
    auto llamar = [&](const std::function<void(QVariantMap&)>& cambio) {
        auto f = factura(e);
        const auto& t = f.totales;
        QVariantMap p{{"PROFORMA", "N"},
                      {"CODEXPEDIENTE", e.codigo},
                      {"CODCLIENTE", e.cliente},
                      {"CODSERIE", 1},
                      {"NUMEROFACTURA", "1"},
                      {"FECHAEMISION", QDateTime(kHoy, QTime(0, 0))},
                      {"PORCENTAJEIVA", 21},
                      {"PORCENTAJEIRPF", 15.0},
                      {"DESCUENTO", 10.0},
                      {"EUROSUPLIDOS", QVariant::fromValue(t.suplidos)},
                      {"EUROGASTOS", QVariant::fromValue(t.gastos)},
                      {"EUROHONORARIOS", QVariant::fromValue(t.honorarios)},
                      {"EURODESCUENTO", 10.0},
                      {"EUROIVA", QVariant::fromValue(t.iva)},
                      {"EUROIRPF", QVariant::fromValue(t.irpf)},
                      {"EUROPROVISIONES", QVariant::fromValue(t.provisiones)},
                      {"EUROTOTAL", QVariant::fromValue(t.total)},
                      {"CUENTA_CLIENTE", "430-0000001"},
                      {"CUENTA_HONORARIOS", "700-0000001"},
                      {"CUENTA_IVA", "477-0000021"},
                      {"CUENTA_IRPF", "475-0000015"},
                      {"CUENTA_PROVISION", "561-0000001"},
                      {"CODUSUARIO", 0}};
        cambio(p);
        QString error;
        try {
            // When the procedure throws, confirmar is never reached, so nothing from a refused
            // call is committed.
            UnidadTrabajo u;
            dm->procedimiento("INSERTA_VOLUNTA", p);
            u.confirmar();
        } catch (const fb::ErrorBD& err) {
            error = facturacion::TextoError(err);
        }
        return error;
    };
    // Changed fees with a total that does not follow from the stated sums are refused as not
    // adding up.
    EXPECT_EQ(llamar([](QVariantMap& p) { p["EUROHONORARIOS"] = 999.0; p["EUROTOTAL"] = 836.0 - 1.05 + 0.9; }),
              "Los importes de la factura no cuadran con su total");
    EXPECT_EQ(llamar([](QVariantMap& p) { p["EUROTOTAL"] = 838.0; }), "Los importes de la factura no cuadran con su total");
    // These sums agree: 900+40 = 940, VAT 197.40, IRPF 141, and 940+197.40−141+30−200 = 826.40.
    // Only the mismatch with the pending expenses of 50 can cause this refusal.
    EXPECT_EQ(llamar([](QVariantMap& p) { p["EUROGASTOS"] = 40.0; p["EUROIVA"] = 197.4; p["EUROIRPF"] = 141.0; p["EUROTOTAL"] = 826.4; }),
              "Los conceptos pendientes del expediente han cambiado");
    EXPECT_EQ(llamar([](QVariantMap& p) { p["CODCLIENTE"] = 0; }), "El expediente no tiene cliente principal");
    // "000" counts as no number, as NumeroVacio does.
    EXPECT_EQ(llamar([](QVariantMap& p) { p["NUMEROFACTURA"] = "000"; }), "Debe indicar el número de factura");
    // None of the refused calls left an invoice or a flagged entry.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 0);
    EXPECT_EQ(facturadas(e.codigo).count("N/"), 6);
    // The unchanged figures pass, which shows the refusals came from each change.
    EXPECT_EQ(llamar([](QVariantMap&) {}), QString());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);
}

// A journal line that fails halfway through the posting (the VAT account is not in the chart)
// leaves no invoice, no line, the entries pending and the number free.
TEST_F(Facturas, FalloAMitadNoDejaNada)
{
    const Expediente e = expedienteConConceptos(15);
    auto f = factura(e);
    // A VAT account missing from the chart makes the posting fail after the invoice row and
    // earlier lines.
    f.cuentaIva = "477-0000099";
    // The journal's line count before the attempt, to compare against afterwards.
    const int lineas = contar("SELECT COUNT(*) FROM DIARIO");
    try {
        facturas::EmitirFacturaExpediente(*dm, f);
        FAIL() << "an invoice posted to an account missing from the chart";
    } catch (const fb::ErrorBD& err) {
        EXPECT_EQ(facturacion::TextoError(err), "La cuenta 477-0000099 no existe en el plan contable");
    }
    // A separate connection sees only committed data, so these counts show the whole issue was
    // rolled back.
    auto otra = bd.segundaConexion();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA", {}, *otra), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM DIARIO", {}, *otra), lineas);
    // The client account the issue would have added to the chart is gone as well.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTA_CUENTAS WHERE CUENTA = '430-0000001'", {}, *otra), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE FACTURADO = 'S'", {}, *otra), 0);
    // Number 1 is still the one proposed, so the failed issue did not use it.
    EXPECT_EQ(facturas::NumeroPropuesto(*otra, 1, false), "0000000001");
    otra->desconectar();
}

// Two workstations issuing in one series at once get consecutive, different numbers; under one
// numbering for all series, two workstations in two series too.
TEST_F(Facturas, DosPuestosEnUnaSerie)
{
    for (const bool misma : {false, true}) {
        SCOPED_TRACE(misma ? "una numeración para todas" : "una serie");
        if (misma) {
            ejecutar("UPDATE EMPRESA SET SERIE_MISMANUMERACION = 'S'");
            ejecutar("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION) VALUES (2, 'Otra')");
        }
        const int base = contar("SELECT COUNT(*) FROM VOLUNTA");
        // Each workstation issues six invoices, so each pass expects twelve new numbers.
        constexpr int porPuesto = 6;
        QList<Expediente> exps[2];
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < porPuesto; ++i) exps[p] << expedienteConConceptos(100 * (misma ? 2 : 1) + 10 * p + i);
        auto a = bd.segundaConexion();
        auto b = bd.segundaConexion();
        Tdm* modulos[2] = {a.get(), b.get()};
        // Both threads wait here and start issuing together.
        std::latch salida(2);
        QStringList numeros[2];
        QString errores[2];
        // Failures are gathered as text per thread and checked only after both threads have
        // joined.
        auto emitir = [&](int p) {
            salida.arrive_and_wait();
            for (const Expediente& e : exps[p]) {
                try {
                    // Under shared numbering, workstation p issues in series p+1; otherwise both
                    // use series 1.
                    numeros[p] << facturas::EmitirFacturaExpediente(*modulos[p], factura(e, misma ? p + 1 : 1)).numero;
                } catch (const Rechazo& r) {
                    errores[p] += r.texto();
                } catch (const fb::ErrorBD& err) {
                    errores[p] += err.mensaje();
                }
            }
        };
        std::thread t0(emitir, 0);
        std::thread t1(emitir, 1);
        t0.join();
        t1.join();
        a->desconectar();
        b->desconectar();
        EXPECT_EQ(errores[0], QString());
        EXPECT_EQ(errores[1], QString());
        QStringList todos = numeros[0] + numeros[1];
        std::sort(todos.begin(), todos.end());
        QStringList esperados;
        // Expected numbers are base+1 to base+12, padded. For example, in the second pass base is
        // 12, so 13 to 24.
        for (int n = base + 1; n <= base + 2 * porPuesto; ++n) esperados << QString::number(n).rightJustified(10, '0');
        EXPECT_EQ(todos, esperados);
        EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());
    }
}

// Two workstations invoicing one case file at once: one invoice, one refusal.
TEST_F(Facturas, DosPuestosEnUnExpediente)
{
    const Expediente e = expedienteConConceptos(16);
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    Tdm* modulos[2] = {a.get(), b.get()};
    std::latch salida(2);
    int hechas = 0, rechazos = 0;
    std::mutex m;
    auto emitir = [&](int p) {
        salida.arrive_and_wait();
        try {
            // Two series: the series' lock does not keep them apart, the entries do.
            facturas::EmitirFacturaExpediente(*modulos[p], factura(e, 1, p == 1));
            std::lock_guard<std::mutex> g(m);
            ++hechas;
        } catch (const Rechazo& r) {
            std::lock_guard<std::mutex> g(m);
            // Only a refusal for changed entries counts, so any other outcome fails the totals
            // below.
            if (r.motivo() == Rechazo::Motivo::ConceptosCambiados) ++rechazos;
        }
    };
    std::thread t0(emitir, 0);
    std::thread t1(emitir, 1);
    t0.join();
    t1.join();
    a->desconectar();
    b->desconectar();
    EXPECT_EQ(hechas, 1);
    EXPECT_EQ(rechazos, 1);
    // Either side may win, so the single row is counted across both tables.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA") + contar("SELECT COUNT(*) FROM PRE_VOLUNTA"), 1);
    // Every flagged entry carries the same key, so no entry went to both documents.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODRECAUDACION) FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E AND FACTURADO = 'S'",
                     {{"E", e.codigo}}),
              1);
}
