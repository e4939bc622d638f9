// Invoicing retainers and invoice records without a case file over a real database: the amounts,
// the batch with one unit of work per retainer (a failing retainer undone alone and reported),
// the lines and the one-off entries of a retainer's invoice, what deleting that invoice gives
// back, a record issued twice, the actions imported into a retainer, and two workstations running
// the batch for one month at once.
#include "support/entorno.h"
#include "filas_facturacion.h"

#include "billing/facturacioniguala.h"
#include "billing/igualas.h"
#include "billing/unidadfacturacion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <thread>
#include <tuple>

using prueba::BaseDatosPrueba;

namespace {

const int kAno = QDate::currentDate().year();
const QDate kHoy = QDate::currentDate();

Currency euros(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

int contar(const QString& sql, const QVariantMap& p = {}, Tdm& m = *dm) { return m.escalar(sql, p).toInt(); }

void ejecutar(const QString& sql, const QVariantMap& p = {})
{
    UnidadTrabajo u;
    dm->ejecutar(sql, p);
    u.confirmar();
}

// A retainer of the client, invoiced every month of this year, VAT 21 % and IRPF 15 %.
int iguala(int cliente, int numero, const QString& cuentaIva = QStringLiteral("477-0000021"), int serie = 1)
{
    UnidadTrabajo u;
    const int codigo = dm->nuevoCodigo("CODIGUALA");
    dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, FECHAALTA, FECHAINICIO, FECHAFIN, PERIODO, CONCEPTO, CODCLIENTE, "
                 "CODSERIE, CODUSUARIO, CUENTA_HONORARIOS, CUENTA_IVA, CUENTA_IRPF, CUENTA_CLIENTE, CUENTA_PROVISION, "
                 "PORCENTAJEIVA, PORCENTAJEIRPF) VALUES (:C, :N, :A, :F1, :F1, :F2, 1, 'ASESORIA', :CL, :S, 0, '700-0000001', "
                 ":IVA, '475-0000015', '430-0000001', '561-0000001', 21, 15)",
                 {{"C", codigo}, {"N", numero}, {"A", kAno}, {"F1", QDateTime(QDate(kAno, 1, 1), QTime(0, 0))},
                  {"F2", QDateTime(QDate(kAno, 12, 31), QTime(0, 0))}, {"CL", cliente}, {"S", serie}, {"IVA", cuentaIva}});
    igualas::GeneraMeses(*dm, codigo, QDate(kAno, 1, 1), QDate(kAno, 12, 31), 1);
    u.confirmar();
    return codigo;
}

// An entry of a retainer or a record, as the windows write it.
int concepto(int codiguala, const QString& tipo, const char* importe, const char* facturar = "S",
             const QString& veces = QStringLiteral("Hasta el final de la iguala"), const QString& contrapartida = {},
             const QString& cuenta = {})
{
    UnidadTrabajo u;
    const int codigo = dm->nuevoCodigo("CODCUENTAS");
    const bool entrada = tipo == QLatin1String("PROVISION");
    dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                 "FECHA, CONTRAPARTIDA, CUENTA_PROVISION, FACTURAR_VECES) VALUES (:C, :I, :T, :D, :EN, :SA, :F, 'N', :FE, :CP, :CU, :V)",
                 {{"C", codigo}, {"I", codiguala}, {"T", tipo}, {"D", tipo + " " + importe},
                  {"EN", entrada ? datos::importe(importe) : datos::importe("0")},
                  {"SA", entrada ? datos::importe("0") : datos::importe(importe)}, {"F", facturar},
                  {"FE", QDateTime(kHoy, QTime(0, 0))}, {"CP", contrapartida}, {"CU", cuenta}, {"V", veces}});
    u.confirmar();
    return codigo;
}

igualas::PedidoLote pedido(int mes, std::optional<int> serie = std::nullopt)
{
    igualas::PedidoLote p;
    p.mes = mes;
    p.ano = kAno;
    p.codSerie = serie;
    p.fecha = kHoy;
    return p;
}

QString mes(int codIguala, int m)
{
    return dm->escalar("SELECT FACTURADO FROM IGUALA_MESES WHERE CODIGUALA = :C AND ANO = :A AND MES = :M",
                       {{"C", codIguala}, {"A", kAno}, {"M", igualas::NombreMes(m)}})
        .toString();
}

// The invoices of a retainer as "number total".
QStringList facturasDe(int codIguala, Tdm& m = *dm)
{
    fb::Sentencia s(m.datos, m.transacion,
                    "SELECT ULTFACTURA, EUROTOTAL, IGUALA_MES FROM VOLUNTA WHERE CODIGUALA = :C ORDER BY CODRECAUDACION");
    s.setParam("C", codIguala);
    s.ejecutar();
    QStringList r;
    while (s.siguiente())
        r << QStringLiteral("%1 %2 %3").arg(s.valor(0).toString(), Currency::deDouble(s.valor(1).toDouble()).aTexto(2),
                                          s.valor(2).toString());
    return r;
}

int codigoFactura(int codIguala)
{
    return contar("SELECT MAX(CODRECAUDACION) FROM VOLUNTA WHERE CODIGUALA = :C", {{"C", codIguala}});
}

class IgualasFacturas : public ::testing::Test {
protected:
    void SetUp() override
    {
        datos::planContable();
        cliente = datos::cliente("ASESORADA SL", "430-0000001", "561-0000001");
    }

    BaseDatosPrueba bd;
    int cliente = 0;
};

} // namespace

// The amounts of a retainer's invoice: fees and actions, expenses and outlays of the entries
// ticked "Facturar"; provisions never deducted; no discount.
TEST_F(IgualasFacturas, Importes)
{
    const int i = iguala(cliente, 1);
    concepto(i, "HONORARIOS", "900");
    concepto(i, "ACTUACION", "100", "S", "Una sola vez");
    concepto(i, "GASTO", "100");
    concepto(i, "SUPLIDO", "40", "S", "Hasta el final de la iguala", "570-0000001", "555-0000001");
    concepto(i, "PROVISION", "500", "S", "Hasta el final de la iguala", "570-0000001", "561-0000001");
    concepto(i, "VARIOS", "77");
    concepto(i, "HONORARIOS", "300", "N");
    const igualas::SumasFicha s = igualas::Sumas(*dm, igualas::Ficha::Iguala, i);
    EXPECT_EQ(s.honorarios, euros("1000"));
    EXPECT_EQ(s.gastos, euros("100"));
    EXPECT_EQ(s.suplidos, euros("40"));
    EXPECT_EQ(s.provisiones, Currency());
    const facturas::Totales t = igualas::Totales(s, 21, euros("15"));
    EXPECT_EQ(t.iva, euros("231"));
    EXPECT_EQ(t.irpf, euros("165"));
    EXPECT_EQ(t.total, euros("1206")); // 40 + 1100 + 231 - 165

    // A record counts every entry it lists, ticked or not, and deducts its provisions.
    UnidadTrabajo u;
    const int r = dm->nuevoCodigo("CODIGUALA");
    dm->ejecutar("INSERT INTO FACTURAS (CODIGO, NUMERO, ANO, CODCLIENTE) VALUES (:C, 1, :A, :CL)", {{"C", r}, {"A", kAno}, {"CL", cliente}});
    u.confirmar();
    concepto(r, "HONORARIOS", "1000", "N", {});
    concepto(r, "PROVISION", "200", "S", {}, "570-0000001", "561-0000001");
    const facturas::Totales tr = igualas::Totales(igualas::Sumas(*dm, igualas::Ficha::Factura, r), 21, euros("15"));
    EXPECT_EQ(tr.iva, euros("210"));
    EXPECT_EQ(tr.irpf, euros("150"));
    EXPECT_EQ(tr.provisiones, euros("200"));
    EXPECT_EQ(tr.total, euros("860"));
}

// Three retainers due in March, the second failing (its VAT account is not in the chart): the
// first and third are invoiced and posted, the second is left as it was and reported; the next
// run invoices only the second; a third run invoices nothing.
TEST_F(IgualasFacturas, LoteConUnaIgualaQueFalla)
{
    const int a = iguala(cliente, 1);
    const int b = iguala(cliente, 2, "477-0000099");
    const int c = iguala(cliente, 3);
    for (int i : {a, b, c}) {
        concepto(i, "HONORARIOS", "100");
        concepto(i, "GASTO", "10", "S", "Una sola vez");
    }
    QList<std::pair<int, int>> avances;
    const igualas::ResultadoLote r1 = igualas::GenerarFacturasIgualas(*dm, pedido(3), [&](int hechas, int total) {
        avances.append({hechas, total});
        return true;
    });
    EXPECT_EQ(r1.total, 3);
    EXPECT_EQ(r1.generadas, 2);
    EXPECT_EQ(r1.yaFacturadas, 0);
    ASSERT_EQ(r1.fallos.size(), 1);
    EXPECT_TRUE(r1.fallos.first().startsWith(QStringLiteral("Iguala 2/%1 (ASESORADA SL): ").arg(kAno))) << r1.fallos.first().toStdString();
    EXPECT_TRUE(r1.fallos.first().contains("477-0000099")) << r1.fallos.first().toStdString();
    EXPECT_EQ(avances, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(facturasDe(a), QStringList{"0000000001 116.60 Marzo"}); // 110 + 23.10 - 16.50
    EXPECT_EQ(facturasDe(b), QStringList{});
    EXPECT_EQ(facturasDe(c), QStringList{"0000000002 116.60 Marzo"});
    EXPECT_EQ(mes(b, 3), "N");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :B AND (CODRECAUDACION IS NOT NULL OR FACTURAR = 'N')",
                     {{"B", b}}),
              0);
    // Each invoice is posted: its lines carry its key and the entry balances.
    for (int i : {a, c}) {
        const auto ls = datos::lineas("L.CODRECAUDACION = :R AND L.COBRO_BASE IS NULL", {{"R", codigoFactura(i)}});
        EXPECT_FALSE(ls.isEmpty());
        EXPECT_EQ(datos::saldoCentimos(ls), 0);
        for (const auto& l : ls) EXPECT_EQ(l.value("ASIENTODIRECTO").toString(), "N");
    }
    EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());

    ejecutar("UPDATE IGUALAS SET CUENTA_IVA = '477-0000021' WHERE CODIGO = :B", {{"B", b}});
    const igualas::ResultadoLote r2 = igualas::GenerarFacturasIgualas(*dm, pedido(3));
    EXPECT_EQ(r2.total, 1);
    EXPECT_EQ(r2.generadas, 1);
    EXPECT_TRUE(r2.fallos.isEmpty());
    EXPECT_EQ(facturasDe(b), QStringList{"0000000003 116.60 Marzo"});
    EXPECT_EQ(mes(b, 3), "S");

    const igualas::ResultadoLote r3 = igualas::GenerarFacturasIgualas(*dm, pedido(3));
    EXPECT_EQ(r3.total, 0);
    EXPECT_EQ(r3.generadas, 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 3);
}

// While the office charges VAT (21 %) and IRPF (15 %) by default, a retainer without a VAT or an
// IRPF account is not invoiced at 0 % by the batch: it is skipped, listed with its reason and
// what to do, and its month stays due; given its account, the next batch invoices it.
TEST_F(IgualasFacturas, LoteSaltaLaIgualaSinCuentaDeImpuesto)
{
    const int conCuentas = iguala(cliente, 1);
    const int sinIva = iguala(cliente, 2, "");
    const int sinIrpf = iguala(cliente, 3);
    ejecutar("UPDATE IGUALAS SET PORCENTAJEIVA = 0 WHERE CODIGO = :C", {{"C", sinIva}});
    ejecutar("UPDATE IGUALAS SET CUENTA_IRPF = '-', PORCENTAJEIRPF = 0 WHERE CODIGO = :C", {{"C", sinIrpf}});
    for (int i : {conCuentas, sinIva, sinIrpf}) concepto(i, "HONORARIOS", "100");

    const igualas::ResultadoLote r = igualas::GenerarFacturasIgualas(*dm, pedido(4));
    EXPECT_EQ(r.total, 3);
    EXPECT_EQ(r.generadas, 1);
    EXPECT_EQ(r.fallos,
              (QStringList{QStringLiteral("Iguala 2/%1 (ASESORADA SL): no se ha facturado porque no tiene cuenta de IVA y el IVA por "
                                          "defecto del despacho es el 21 %; para facturarla, asigne a la iguala una cuenta de IVA "
                                          "(una del 0 % si está exenta de IVA) en la pestaña «Datos» y vuelva a generar las "
                                          "facturas del mes")
                               .arg(kAno),
                           QStringLiteral("Iguala 3/%1 (ASESORADA SL): no se ha facturado porque no tiene cuenta de IRPF y la "
                                          "retención por defecto del despacho es el 15 %; para facturarla, asigne a la iguala una "
                                          "cuenta de IRPF (una del 0 % si el cliente no practica retención) en la pestaña «Datos» "
                                          "y vuelva a generar las facturas del mes")
                               .arg(kAno)}));
    EXPECT_EQ(facturasDe(conCuentas), QStringList{"0000000001 106.00 Abril"});
    EXPECT_EQ(facturasDe(sinIva), QStringList{});
    EXPECT_EQ(facturasDe(sinIrpf), QStringList{});
    EXPECT_EQ(mes(sinIva, 4), "N");

    ejecutar("UPDATE IGUALAS SET CUENTA_IVA = '477-0000021', PORCENTAJEIVA = 21 WHERE CODIGO = :C", {{"C", sinIva}});
    const igualas::ResultadoLote r2 = igualas::GenerarFacturasIgualas(*dm, pedido(4));
    EXPECT_EQ(r2.generadas, 1);
    EXPECT_EQ(facturasDe(sinIva), QStringList{"0000000002 106.00 Abril"});
}

// The invoice's lines are copies of the entries it billed; a one-off entry is billed in the first
// month only and then switched off; a retainer whose entries are all unticked still gets its
// (zero) invoice; the series filter leaves other series' retainers for their own run.
TEST_F(IgualasFacturas, LineasYConceptosDeUnaVez)
{
    ejecutar("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION) VALUES (2, 'Otra')");
    const int i = iguala(cliente, 1);
    const int fija = concepto(i, "HONORARIOS", "100");
    const int unaVez = concepto(i, "SUPLIDO", "30", "S", "Una sola vez", "570-0000001", "555-0000001");
    const int sinMarcar = iguala(cliente, 2);
    concepto(sinMarcar, "HONORARIOS", "500", "N");
    const int deOtraSerie = iguala(cliente, 3, "477-0000021", 2);
    concepto(deOtraSerie, "HONORARIOS", "50");

    EXPECT_EQ(igualas::GenerarFacturasIgualas(*dm, pedido(4, 1)).generadas, 2);
    EXPECT_EQ(facturasDe(sinMarcar), QStringList{"0000000002 0.00 Abril"});
    EXPECT_EQ(facturasDe(deOtraSerie), QStringList{});
    const int abril = codigoFactura(i);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODRECAUDACION = :R AND FACTURADO = 'S' AND CODIGUALA = :I",
                     {{"R", abril}, {"I", i}}),
              2);
    EXPECT_EQ(dm->escalar("SELECT FACTURAR FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", unaVez}}).toString(), "N");
    EXPECT_EQ(dm->escalar("SELECT CODRECAUDACION_UNICA FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", unaVez}}).toInt(), abril);
    // The outlay is credited to its own account in the invoice's posting.
    EXPECT_EQ(datos::lineas("L.CODRECAUDACION = :R AND L.CUENTA_HABER = '555-0000001'", {{"R", abril}}).size(), 1);

    EXPECT_EQ(igualas::GenerarFacturasIgualas(*dm, pedido(5, 1)).generadas, 2);
    EXPECT_EQ(facturasDe(i), (QStringList{"0000000001 136.00 Abril", "0000000003 106.00 Mayo"}));
    EXPECT_EQ(dm->escalar("SELECT FACTURAR FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", fija}}).toString(), "S");
    EXPECT_EQ(igualas::GenerarFacturasIgualas(*dm, pedido(4, 2)).generadas, 1);
    EXPECT_EQ(facturasDe(deOtraSerie), QStringList{"0000000001 53.00 Abril"});
}

// Deleting a retainer's invoice: its month is due again, its one-off entries billable again, its
// lines and its posting gone, in the same unit of work; the next batch bills the month once.
TEST_F(IgualasFacturas, BorrarLaFacturaDevuelveElMes)
{
    const int i = iguala(cliente, 1);
    concepto(i, "HONORARIOS", "100");
    const int unaVez = concepto(i, "GASTO", "20", "S", "Una sola vez");
    const int yaApagado = concepto(i, "GASTO", "5", "N", "Una sola vez");
    ASSERT_EQ(igualas::GenerarFacturasIgualas(*dm, pedido(6)).generadas, 1);
    const int f = codigoFactura(i);
    ASSERT_EQ(mes(i, 6), "S");

    ejecutar("DELETE FROM VOLUNTA WHERE CODRECAUDACION = :F", {{"F", f}});
    EXPECT_EQ(mes(i, 6), "N");
    EXPECT_EQ(dm->escalar("SELECT FACTURAR || COALESCE(CODRECAUDACION_UNICA, 0) FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C",
                          {{"C", unaVez}})
                  .toString(),
              "S0");
    // A one-off entry the user had unticked is not ticked by the delete.
    EXPECT_EQ(dm->escalar("SELECT FACTURAR FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", yaApagado}}).toString(), "N");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODRECAUDACION = :F", {{"F", f}}), 0);
    EXPECT_TRUE(datos::lineas("L.CODRECAUDACION = :F", {{"F", f}}).isEmpty());

    ASSERT_EQ(igualas::GenerarFacturasIgualas(*dm, pedido(6)).generadas, 1);
    EXPECT_EQ(igualas::GenerarFacturasIgualas(*dm, pedido(6)).generadas, 0);
    EXPECT_EQ(facturasDe(i).size(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODRECAUDACION = :F", {{"F", codigoFactura(i)}}), 2);
}

// A record issued twice in a row: the second issue finds nothing left to bill; deleting the
// invoice frees its entries for the next one.
TEST_F(IgualasFacturas, RegistroEmitidoDosVeces)
{
    UnidadTrabajo u;
    const int r = dm->nuevoCodigo("CODIGUALA");
    dm->ejecutar("INSERT INTO FACTURAS (CODIGO, NUMERO, ANO, FECHAALTA, CODCLIENTE, CODSERIE, CUENTA_HONORARIOS, CUENTA_IVA, "
                 "CUENTA_IRPF, CUENTA_CLIENTE, CUENTA_PROVISION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES (:C, 4, :A, :F, :CL, 1, "
                 "'700-0000001', '477-0000021', '475-0000015', '430-0000001', '561-0000001', 21, 15)",
                 {{"C", r}, {"A", kAno}, {"F", QDateTime(kHoy, QTime(0, 0))}, {"CL", cliente}});
    u.confirmar();
    const int h = concepto(r, "HONORARIOS", "1000", "N", {});
    const int p = concepto(r, "PROVISION", "200", "S", {}, "570-0000001", "561-0000001");

    igualas::EmisionFicha e = igualas::LeerFicha(*dm, igualas::Ficha::Factura, r);
    EXPECT_EQ(e.apeynom, "ASESORADA SL");
    EXPECT_EQ(e.mes, "0");
    EXPECT_EQ(e.ano, kAno);
    e.fecha = kHoy;
    e.conceptos = QList<int>{p, h};
    const facturas::Emision primera = igualas::EmitirFicha(*dm, e);
    EXPECT_EQ(primera.numero, "0000000001");
    EXPECT_EQ(facturasDe(r), QStringList{"0000000001 860.00 0"});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :R AND CODRECAUDACION = :F AND FACTURADO = 'S'",
                     {{"R", r}, {"F", primera.codRecaudacion}}),
              2);
    EXPECT_EQ(dm->escalar("SELECT EUROPROVISIONES FROM VOLUNTA WHERE CODRECAUDACION = :F", {{"F", primera.codRecaudacion}}).toDouble(), 200.0);

    // The window shows no entries any more: an issue with what it showed before is refused.
    try {
        igualas::EmitirFicha(*dm, e);
        ADD_FAILURE() << "the same entries invoiced twice";
    } catch (const facturas::Rechazo& x) {
        EXPECT_EQ(x.motivo(), facturas::Rechazo::Motivo::ConceptosCambiados);
    }
    e.conceptos = QList<int>{};
    EXPECT_THROW(igualas::EmitirFicha(*dm, e), facturas::Rechazo);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);

    ejecutar("DELETE FROM VOLUNTA WHERE CODRECAUDACION = :F", {{"F", primera.codRecaudacion}});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :R AND CODRECAUDACION IS NULL AND FACTURADO = 'N'",
                     {{"R", r}}),
              2);
    e.conceptos = QList<int>{h, p};
    EXPECT_EQ(igualas::EmitirFicha(*dm, e).numero, "0000000001");
}

// A retainer or record with invoices stays; without them it goes with its months and entries.
TEST_F(IgualasFacturas, BorrarIgualaOFicha)
{
    const int i = iguala(cliente, 1);
    concepto(i, "HONORARIOS", "10");
    const int libre = iguala(cliente, 2);
    concepto(libre, "HONORARIOS", "10");
    ASSERT_EQ(igualas::GenerarFacturasIgualas(*dm, pedido(2)).generadas, 2);
    ejecutar("DELETE FROM VOLUNTA WHERE CODIGUALA = :I", {{"I", libre}});
    try {
        ejecutar("DELETE FROM IGUALAS WHERE CODIGO = :I", {{"I", i}});
        ADD_FAILURE() << "a retainer with invoices was deleted";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(facturacion::TextoError(e), igualas::kIgualaConFacturas);
    }
    ejecutar("DELETE FROM IGUALAS WHERE CODIGO = :I", {{"I", libre}});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM IGUALA_MESES WHERE CODIGUALA = :I", {{"I", libre}}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :I", {{"I", libre}}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM IGUALA_MESES WHERE CODIGUALA = :I", {{"I", i}}), 12);
}

// The actions of the client's case files (where it is the principal client) to be invoiced and
// not imported come in once, as one-off actions of the retainer without case file.
TEST_F(IgualasFacturas, ImportarActuaciones)
{
    const int otro = datos::cliente("OTRO", "430-0000002", "561-0000002", "00000000T");
    const int propio = datos::expediente(kAno, 1, {cliente});
    const int ajeno = datos::expediente(kAno, 2, {otro, cliente});
    UnidadTrabajo u;
    int codigo = 100;
    for (const auto& [exp, facturar, importada] :
         {std::tuple{propio, "S", "N"}, std::tuple{propio, "N", "N"}, std::tuple{propio, "S", "S"}, std::tuple{ajeno, "S", "N"}})
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, FACTURAR, IMPORTADA, "
                     "PRECIO) VALUES (:C, :E, 'Vista', :F, :FA, :I, 75)",
                     {{"C", codigo++}, {"E", exp}, {"F", QDateTime(kHoy, QTime(0, 0))}, {"FA", facturar}, {"I", importada}});
    u.confirmar();
    const int i = iguala(cliente, 1);
    for (int vez = 0; vez < 2; ++vez) {
        UnidadTrabajo w;
        dm->procedimiento("IMPORTAR_ACTUACIONES2", {{"CODCLIENTE", cliente}, {"CODIGUALA", i}});
        w.confirmar();
    }
    const QVariantMap f = dm->primeraFila("SELECT COUNT(*) AS N, MIN(TIPO) AS T, MIN(FACTURAR_VECES) AS V, MIN(CODACTUACION) AS A, "
                                          "MAX(CODEXPEDIENTE) AS E, SUM(SALIDA) AS S FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :I",
                                          {{"I", i}});
    EXPECT_EQ(f.value("N").toInt(), 1);
    EXPECT_EQ(f.value("T").toString().trimmed(), "ACTUACION");
    EXPECT_EQ(f.value("V").toString(), "Una sola vez");
    EXPECT_EQ(f.value("A").toInt(), 100);
    EXPECT_TRUE(f.value("E").isNull());
    EXPECT_EQ(f.value("S").toDouble(), 75.0);
}

// Two workstations run the batch for one month at once: every retainer is invoiced once, the
// numbers are distinct and consecutive in the series, nothing fails.
TEST_F(IgualasFacturas, DosPuestosALaVez)
{
    constexpr int kIgualas = 12;
    QList<int> lista;
    for (int n = 1; n <= kIgualas; ++n) {
        lista << iguala(cliente, n);
        concepto(lista.last(), "HONORARIOS", "100");
        concepto(lista.last(), "GASTO", "1", "S", "Una sola vez");
    }
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    Tdm* modulos[2] = {a.get(), b.get()};
    igualas::ResultadoLote resultados[2];
    std::latch salida(2);
    auto lote = [&](int p) {
        salida.arrive_and_wait();
        resultados[p] = igualas::GenerarFacturasIgualas(*modulos[p], pedido(9));
    };
    std::thread t0(lote, 0);
    std::thread t1(lote, 1);
    t0.join();
    t1.join();
    a->desconectar();
    b->desconectar();
    for (const auto& r : resultados) {
        EXPECT_TRUE(r.fallos.isEmpty()) << r.fallos.join('\n').toStdString();
        EXPECT_FALSE(r.cancelado);
    }
    EXPECT_EQ(resultados[0].generadas + resultados[1].generadas, kIgualas);
    EXPECT_EQ(resultados[0].generadas + resultados[0].yaFacturadas + resultados[1].generadas + resultados[1].yaFacturadas,
              2 * kIgualas);
    for (int i : lista) {
        EXPECT_EQ(facturasDe(i).size(), 1) << i;
        EXPECT_EQ(mes(i, 9), "S");
        // One invoice, so the one-off entry was copied once.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :I AND TIPO = 'GASTO' AND CODRECAUDACION IS NOT NULL",
                         {{"I", i}}),
                  1);
    }
    QStringList numeros;
    fb::Sentencia s(dm->datos, dm->transacion, "SELECT ULTFACTURA FROM VOLUNTA ORDER BY ULTFACTURA");
    s.ejecutar();
    while (s.siguiente()) numeros << s.valor(0).toString();
    QStringList esperados;
    for (int n = 1; n <= kIgualas; ++n) esperados << QString::number(n).rightJustified(10, '0');
    EXPECT_EQ(numeros, esperados);
    EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());
}

// Cancelling between retainers stops the batch there: what was invoiced stays, the rest waits.
TEST_F(IgualasFacturas, CancelarEntreIgualas)
{
    for (int n = 1; n <= 3; ++n) concepto(iguala(cliente, n), "HONORARIOS", "10");
    const igualas::ResultadoLote r = igualas::GenerarFacturasIgualas(*dm, pedido(11), [](int hechas, int) { return hechas < 1; });
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(r.generadas, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);
    EXPECT_EQ(igualas::IgualasPendientes(*dm, pedido(11)).size(), 2);
}

namespace {

// Each account's balance in both journals (debit minus credit), as "account balance".
QStringList saldos(std::initializer_list<const char*> cuentas)
{
    QStringList r;
    for (const char* c : cuentas) {
        const QString sql = QStringLiteral("SELECT SUM(IIF(CUENTA_DEBE = :C, IMPORTE_DEBE, 0)) - SUM(IIF(CUENTA_HABER = :C, IMPORTE_HABER, 0)) "
                                           "FROM %1 WHERE CUENTA_DEBE = :C OR CUENTA_HABER = :C");
        Currency s;
        for (const char* t : {"DIARIO", "DIARIO_HISTORICO"})
            s += Currency::deDouble(dm->escalar(sql.arg(QLatin1String(t)), {{"C", QString::fromLatin1(c)}}).toDouble());
        r << QStringLiteral("%1 %2").arg(QLatin1String(c), s.aTexto(2));
    }
    return r;
}

} // namespace

// A retainer billed in October, November and December with fees of 1,000 (VAT 21 %, IRPF 15 %),
// an outlay of 30 billed every month, an outlay of 20 billed once and a provision of 100 (never
// deducted): each invoice bills the outlays it pays, so that after every month the outlay
// account is back at 0 and cash holds the provision less each payment made (the two outlays
// when entered, the recurring one again in November and December). Deleting October's invoice
// moves the payment the entry covers to November's (its one-off outlay, paid and not billed any
// more, stays on the account) and billing October again pays the recurring outlay once more;
// deleting the recurring entry itself leaves its earliest invoice paying it.
TEST_F(IgualasFacturas, SuplidosQueSeRepitenSePaganCadaMes)
{
    const int i = iguala(cliente, 1);
    concepto(i, "HONORARIOS", "1000");
    const int mensual = concepto(i, "SUPLIDO", "30", "S", "Hasta el final de la iguala", "570-0000001", "555-0000001");
    concepto(i, "SUPLIDO", "20", "S", "Una sola vez", "570-0000001", "555-0000001");
    concepto(i, "PROVISION", "100", "S", "Hasta el final de la iguala", "570-0000001", "561-0000001");
    const auto cuentas = {"430-0000001", "700-0000001", "477-0000021", "475-0000015", "555-0000001", "570-0000001", "561-0000001"};
    struct Paso {
        const char* nombre;
        std::function<void()> hacer;
        QStringList esperados;
    };
    const auto mes = [](int m) {
        return [m] {
            igualas::PedidoLote p = pedido(m);
            p.fecha = QDate(kAno, m, 10);
            ASSERT_EQ(igualas::GenerarFacturasIgualas(*dm, p).generadas, 1);
        };
    };
    const Paso pasos[] = {
        {"entered", [] {}, {"430-0000001 0.00", "700-0000001 0.00", "477-0000021 0.00", "475-0000015 0.00", "555-0000001 50.00",
                            "570-0000001 50.00", "561-0000001 -100.00"}},
        {"October", mes(10), {"430-0000001 1110.00", "700-0000001 -1000.00", "477-0000021 -210.00", "475-0000015 150.00",
                              "555-0000001 0.00", "570-0000001 50.00", "561-0000001 -100.00"}},
        {"November", mes(11), {"430-0000001 2200.00", "700-0000001 -2000.00", "477-0000021 -420.00", "475-0000015 300.00",
                               "555-0000001 0.00", "570-0000001 20.00", "561-0000001 -100.00"}},
        {"December", mes(12), {"430-0000001 3290.00", "700-0000001 -3000.00", "477-0000021 -630.00", "475-0000015 450.00",
                               "555-0000001 0.00", "570-0000001 -10.00", "561-0000001 -100.00"}},
        {"October's invoice deleted",
         [i] {
             ejecutar("DELETE FROM VOLUNTA WHERE CODIGUALA = :I AND IGUALA_MES = 'Octubre'", {{"I", i}});
         },
         {"430-0000001 2180.00", "700-0000001 -2000.00", "477-0000021 -420.00", "475-0000015 300.00", "555-0000001 20.00",
          "570-0000001 20.00", "561-0000001 -100.00"}},
        {"October billed again", mes(10), {"430-0000001 3290.00", "700-0000001 -3000.00", "477-0000021 -630.00",
                                           "475-0000015 450.00", "555-0000001 0.00", "570-0000001 -10.00", "561-0000001 -100.00"}},
        // The entry goes with its posting: November's invoice, the earliest, pays it instead.
        {"the recurring entry deleted",
         [mensual] {
             ejecutar("DELETE FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", mensual}});
         },
         {"430-0000001 3290.00", "700-0000001 -3000.00", "477-0000021 -630.00", "475-0000015 450.00", "555-0000001 0.00",
          "570-0000001 -10.00", "561-0000001 -100.00"}},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        p.hacer();
        // Joined, so that a difference reads as text.
        EXPECT_EQ(saldos(cuentas).join(" | ").toStdString(), p.esperados.join(" | ").toStdString());
        EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());
    }
    // Each payment is dated its invoice's date, in the outlays book (kind 'S') with the outlay's
    // counter-account.
    QStringList pagos;
    for (const QVariantMap& l : datos::lineas("L.CODRECAUDACION IS NOT NULL AND L.CUENTA_HABER = '570-0000001'"))
        pagos << l.value("FECHA").toDate().toString("dd/MM") + " " + l.value("TIPO").toString() + " " +
                     Currency::deDouble(l.value("IMPORTE_HABER").toDouble()).aTexto(2);
    std::sort(pagos.begin(), pagos.end());
    EXPECT_EQ(pagos, (QStringList{"10/10 S 30.00", "10/11 S 30.00", "10/12 S 30.00"}));
}
