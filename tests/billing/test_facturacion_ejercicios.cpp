// Billing as the office's books see it, over a real database: the road of a case-file invoice, a
// retainer's and a record's (with their provisions and outlays), a collection and a remittance's
// "Pagos", each ending with every entry of both journals balanced to the cent and the balances
// of the accounts the office expects; provisions and outlays dated in another open year, a
// closed year and a year that does not exist; and the invoice amounts the database accepts.
#include "support/entorno.h"
#include "filas_facturacion.h"

#include "billing/cobros.h"
#include "billing/conceptos.h"
#include "billing/facturacioniguala.h"
#include "billing/igualas.h"
#include "billing/motorfacturas.h"
#include "billing/remesas.h"
#include "billing/unidadfacturacion.h"
#include "core/state/globales.h"

#include <gtest/gtest.h>

#include <utility>

using prueba::BaseDatosPrueba;

namespace {

const int kAno = QDate::currentDate().year();
const QDate kHoy = QDate::currentDate();

Currency euros(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

void ejecutar(const QString& sql, const QVariantMap& p = {})
{
    UnidadTrabajo u;
    dm->ejecutar(sql, p);
    u.confirmar();
}

// Debits less credits of an account in both journals, in cents.
long long saldo(const QString& cuenta)
{
    const QString sql = QStringLiteral(
        "SELECT SUM(ROUND(IMPORTE_DEBE * 100, 0)) FROM (SELECT CUENTA_DEBE, IMPORTE_DEBE FROM DIARIO UNION ALL "
        "SELECT CUENTA_DEBE, IMPORTE_DEBE FROM DIARIO_HISTORICO) L WHERE CUENTA_DEBE = :C");
    const QString sqlHaber = QStringLiteral(
        "SELECT SUM(ROUND(IMPORTE_HABER * 100, 0)) FROM (SELECT CUENTA_HABER, IMPORTE_HABER FROM DIARIO UNION ALL "
        "SELECT CUENTA_HABER, IMPORTE_HABER FROM DIARIO_HISTORICO) L WHERE CUENTA_HABER = :C");
    const QVariantMap p{{"C", cuenta}};
    return std::llround(dm->escalar(sql, p).toDouble()) - std::llround(dm->escalar(sqlHaber, p).toDouble());
}

// The entries (year, number) whose lines come from more than one operation: a billable entry,
// an invoice's posting or a collection.
QStringList asientosMezclados()
{
    fb::Sentencia s(dm->datos, dm->transacion,
                    "SELECT EJERCICIO_CONTABLE, ASIENTO FROM (SELECT EJERCICIO_CONTABLE, ASIENTO, CODEXPE_CUENTA, CODRECAUDACION, "
                    "COBRO_BASE FROM DIARIO UNION ALL SELECT EJERCICIO_CONTABLE, ASIENTO, CODEXPE_CUENTA, CODRECAUDACION, COBRO_BASE "
                    "FROM DIARIO_HISTORICO) L GROUP BY EJERCICIO_CONTABLE, ASIENTO HAVING COUNT(DISTINCT COALESCE(CODEXPE_CUENTA, 0) "
                    "|| '/' || COALESCE(CODRECAUDACION, 0) || '/' || COALESCE(COBRO_BASE, 0)) > 1");
    s.ejecutar();
    QStringList r;
    while (s.siguiente()) r << s.valor(0).toString() + QLatin1Char('/') + s.valor(1).toString();
    return r;
}

// Every entry of both journals balanced, none mixing two operations, and the balances of the
// accounts given (an account not given may hold anything).
void comprobarLibros(std::initializer_list<std::pair<const char*, const char*>> saldos)
{
    EXPECT_EQ(datos::asientosDescuadrados(), QList<int>{});
    EXPECT_EQ(asientosMezclados(), QStringList{});
    for (const auto& [cuenta, importe] : saldos)
        EXPECT_EQ(saldo(QString::fromLatin1(cuenta)), euros(importe).centimos()) << cuenta;
}

conceptos::Concepto concepto(const char* tipo, const char* importe, const QDate& fecha, const char* cuenta = "",
                             const char* contrapartida = "570-0000001")
{
    conceptos::Concepto c;
    c.tipo = QString::fromLatin1(tipo);
    c.descripcion = c.tipo + QLatin1Char(' ') + QString::fromLatin1(importe);
    c.fecha = fecha;
    c.importe = euros(importe);
    c.facturar = true;
    c.conCuentas = conceptos::LlevaCuentas(c.tipo);
    if (c.conCuentas) {
        c.contrapartida = QString::fromLatin1(contrapartida);
        c.cuentaProvision = QString::fromLatin1(cuenta);
    }
    return c;
}

class Libros : public ::testing::Test {
protected:
    void SetUp() override
    {
        datos::planContable();
        ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('438-0000001', 'ANTICIPOS DE CLIENTES')");
        ejecutar("UPDATE IVA_IRPF SET CONTRA_COBROS = '572-0000001'");
        cliente = datos::cliente("GARCÍA LÓPEZ, ANA", "430-0000001", "561-0000001");
    }

    // A case file with fees of 1,000, an outlay of 30 and a provision of 100 received on 438, and
    // its invoice at 21 % VAT and 15 % IRPF: 30 + 1000 + 210 - 150 - 100 = 990.
    int facturaDeExpediente()
    {
        const int expediente = datos::expediente(kAno, 1, {cliente});
        QList<int> pendientes;
        pendientes << datos::concepto(expediente, "HONORARIOS", "1000", kHoy, {}, {}, "Demanda")
                   << datos::concepto(expediente, "SUPLIDO", "30", kHoy, "570-0000001", "555-0000001", "Tasa")
                   << datos::concepto(expediente, "PROVISION", "100", kHoy, "570-0000001", "438-0000001", "Provisión");
        facturas::FacturaExpediente f;
        f.codExpediente = expediente;
        f.codCliente = cliente;
        f.codSerie = 1;
        f.fecha = kHoy;
        f.porcentajeIva = 21;
        f.porcentajeIrpf = euros("15");
        f.apeynom = QStringLiteral("GARCÍA LÓPEZ, ANA");
        f.nif = QStringLiteral("12345678Z");
        f.banco = QStringLiteral("2100");
        f.totales = facturas::CalculaTotales(euros("30"), {}, euros("1000"), euros("100"), {}, euros("21"), euros("15"));
        EXPECT_EQ(f.totales.total, euros("990"));
        f.cuentaCliente = QStringLiteral("430-0000001");
        f.cuentaHonorarios = QStringLiteral("700-0000001");
        f.cuentaIva = QStringLiteral("477-0000021");
        f.cuentaIrpf = QStringLiteral("475-0000015");
        f.cuentaProvision = QStringLiteral("561-0000001"); // the client's provision account, as the dialog passes it
        f.conceptos = pendientes;
        return facturas::EmitirFacturaExpediente(*dm, f).codRecaudacion;
    }

    // The users written on the lines of the invoice's collections.
    QStringList usuariosDeCobros(int factura)
    {
        fb::Sentencia s(dm->datos, dm->transacion,
                        "SELECT COALESCE(CAST(CODUSUARIO AS VARCHAR(10)), 'nadie') FROM DIARIO WHERE CODRECAUDACION = :C AND "
                        "COBRO_BASE IS NOT NULL ORDER BY CODIGO");
        s.setParam("C", factura);
        s.ejecutar();
        QStringList r;
        while (s.siguiente()) r << s.valor(0).toString();
        return r;
    }

    BaseDatosPrueba bd;
    int cliente = 0;
};

} // namespace

// A case-file invoice takes the provision off 438, the account it was received on (not the
// client's 561), and the outlay off 555; collected by hand, the client's account is settled and
// the collection's lines carry the user who collected.
TEST_F(Libros, FacturaDeExpedienteYSuCobro)
{
    const int factura = facturaDeExpediente();
    const auto provision = datos::lineas("L.CODRECAUDACION = :C AND L.CUENTA_DEBE = '438-0000001'", {{"C", factura}});
    ASSERT_EQ(provision.size(), 1);
    EXPECT_DOUBLE_EQ(provision[0].value("IMPORTE_DEBE").toDouble(), 100.0);
    comprobarLibros({{"430-0000001", "990"}, {"438-0000001", "0"}, {"561-0000001", "0"}, {"555-0000001", "0"},
                     {"570-0000001", "70"}, {"700-0000001", "-1000"}, {"477-0000021", "-210"}, {"475-0000015", "150"}});

    DatosCobro c;
    c.codRecaudacion = factura;
    c.fecha = kHoy;
    c.importe = euros("990");
    c.concepto = QStringLiteral("Cobro Factura: 0000000001");
    c.contrapartida = QStringLiteral("572-0000001");
    RegistrarCobro(c);
    EXPECT_EQ(usuariosDeCobros(factura), QStringList({QString::number(personal.CodUsuario), QString::number(personal.CodUsuario)}));
    comprobarLibros({{"430-0000001", "0"}, {"572-0000001", "990"}, {"438-0000001", "0"}, {"555-0000001", "0"},
                     {"570-0000001", "70"}, {"700-0000001", "-1000"}, {"477-0000021", "-210"}, {"475-0000015", "150"}});
}

// A retainer's outlay is posted when entered, followed when changed and gone when deleted; its
// month's invoice credits the outlay account as much as was paid, so nothing is left on 555.
TEST_F(Libros, FacturaDeIgualaConSuplido)
{
    UnidadTrabajo u;
    const int iguala = dm->nuevoCodigo("CODIGUALA");
    dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, FECHAALTA, FECHAINICIO, FECHAFIN, PERIODO, CONCEPTO, CODCLIENTE, "
                 "CODSERIE, CODUSUARIO, CUENTA_HONORARIOS, CUENTA_IVA, CUENTA_IRPF, CUENTA_CLIENTE, CUENTA_PROVISION, "
                 "PORCENTAJEIVA, PORCENTAJEIRPF) VALUES (:C, 1, :A, :F1, :F1, :F2, 1, 'ASESORIA', :CL, 1, 0, '700-0000001', "
                 "'477-0000021', '475-0000015', '430-0000001', '561-0000001', 21, 15)",
                 {{"C", iguala}, {"A", kAno}, {"F1", QDate(kAno, 1, 1)}, {"F2", QDate(kAno, 12, 31)}, {"CL", cliente}});
    igualas::GeneraMeses(*dm, iguala, QDate(kAno, 1, 1), QDate(kAno, 12, 31), 1);
    u.confirmar();

    igualas::AltaConcepto(*dm, iguala, concepto("HONORARIOS", "100", kHoy), conceptos::kHastaElFinal);
    const int suplido = igualas::AltaConcepto(*dm, iguala, concepto("SUPLIDO", "25", kHoy, "555-0000001"), conceptos::kUnaSolaVez);
    comprobarLibros({{"555-0000001", "25"}, {"570-0000001", "-25"}});
    conceptos::Concepto cambiado = concepto("SUPLIDO", "30", kHoy, "555-0000001");
    cambiado.codigo = suplido;
    cambiado.facturarVeces = conceptos::kUnaSolaVez;
    ASSERT_TRUE(conceptos::Modificar(*dm, cambiado));
    comprobarLibros({{"555-0000001", "30"}, {"570-0000001", "-30"}});
    const int otro = igualas::AltaConcepto(*dm, iguala, concepto("SUPLIDO", "99", kHoy, "555-0000001"), conceptos::kUnaSolaVez);
    ASSERT_TRUE(conceptos::Borrar(*dm, otro));
    comprobarLibros({{"555-0000001", "30"}, {"570-0000001", "-30"}});

    igualas::PedidoLote p;
    p.mes = kHoy.month();
    p.ano = kAno;
    p.fecha = kHoy;
    const igualas::ResultadoLote r = igualas::GenerarFacturasIgualas(*dm, p);
    ASSERT_EQ(r.generadas, 1) << r.fallos.join('\n').toStdString();
    // 30 + 100 + 21 - 15
    comprobarLibros({{"430-0000001", "136"}, {"555-0000001", "0"}, {"570-0000001", "-30"}, {"700-0000001", "-100"},
                     {"477-0000021", "-21"}, {"475-0000015", "15"}});
}

// A record without a case file: its provision (on 438) and outlay are posted when entered, and
// its invoice takes both off their accounts: 438 and 555 end at 0 and the cash holds what came
// in less what went out.
TEST_F(Libros, FacturaDeRegistroConProvisionYSuplido)
{
    UnidadTrabajo u;
    const int registro = dm->nuevoCodigo("CODIGUALA");
    dm->ejecutar("INSERT INTO FACTURAS (CODIGO, NUMERO, ANO, FECHAALTA, CONCEPTO, CODCLIENTE, CODSERIE, CUENTA_HONORARIOS, "
                 "CUENTA_IVA, CUENTA_IRPF, CUENTA_CLIENTE, CUENTA_PROVISION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES (:C, 1, :A, "
                 ":F, 'CONSULTA', :CL, 1, '700-0000001', '477-0000021', '475-0000015', '430-0000001', '561-0000001', 21, 15)",
                 {{"C", registro}, {"A", kAno}, {"F", kHoy}, {"CL", cliente}});
    u.confirmar();
    QList<int> claves;
    claves << igualas::AltaConcepto(*dm, registro, concepto("HONORARIOS", "1000", kHoy), {})
           << igualas::AltaConcepto(*dm, registro, concepto("PROVISION", "200", kHoy, "438-0000001"), {})
           << igualas::AltaConcepto(*dm, registro, concepto("SUPLIDO", "50", kHoy, "555-0000001"), {});
    comprobarLibros({{"438-0000001", "-200"}, {"555-0000001", "50"}, {"570-0000001", "150"}});

    igualas::EmisionFicha e = igualas::LeerFicha(*dm, igualas::Ficha::Factura, registro);
    e.fecha = kHoy;
    e.conceptos = claves;
    igualas::EmitirFicha(*dm, e);
    // 50 + 1000 + 210 - 150 - 200
    comprobarLibros({{"430-0000001", "910"}, {"438-0000001", "0"}, {"561-0000001", "0"}, {"555-0000001", "0"},
                     {"570-0000001", "150"}, {"700-0000001", "-1000"}, {"477-0000021", "-210"}, {"475-0000015", "150"}});
}

// "Pagos" of a remittance settles the client's account on the bank's, with the user on the lines.
TEST_F(Libros, PagosDeUnaRemesa)
{
    const int factura = facturaDeExpediente();
    const RemesaCreada remesa = CrearRemesa({QStringLiteral("Recibos"), kHoy, kHoy}, {factura});
    ASSERT_EQ(remesa.recibos, 1);
    EXPECT_EQ(AplicarRemesa(remesa.codigo), QStringList{});
    EXPECT_EQ(usuariosDeCobros(factura), QStringList({QString::number(personal.CodUsuario), QString::number(personal.CodUsuario)}));
    comprobarLibros({{"430-0000001", "0"}, {"572-0000001", "990"}, {"438-0000001", "0"}, {"555-0000001", "0"},
                     {"570-0000001", "70"}, {"700-0000001", "-1000"}, {"477-0000021", "-210"}, {"475-0000015", "150"}});
}

// Provisions and outlays land in the journal of their date's year with a number of that year:
// the previous year (open) numbers on from its own entries and leaves the active year's counter
// alone; a closed year and a year that does not exist are refused with nothing written. A date
// moved to another year takes a number there, and a move to a missing year leaves it as it was.
TEST_F(Libros, ProvisionesSegunElEjercicioDeSuFecha)
{
    const int anterior = kAno - 1;
    datos::ejercicio(anterior);
    datos::ejercicio(kAno - 2, true);
    const int expediente = datos::expediente(kAno, 1, {cliente});
    auto alta = [&](const char* tipo, const QDate& fecha) {
        const bool provision = QByteArray(tipo) == "PROVISION";
        return datos::concepto(expediente, tipo, "100", fecha, "570-0000001", provision ? "438-0000001" : "555-0000001");
    };
    // Where the entry's lines are: "journal year number" ("" for none).
    auto donde = [](int concepto) {
        const auto ls = datos::lineas("L.CODEXPE_CUENTA = :C", {{"C", concepto}});
        if (ls.isEmpty()) return QString();
        QStringList r;
        for (const auto& l : ls)
            r << QStringLiteral("%1 %2 %3").arg(l.value("TABLA").toString(), l.value("EJERCICIO_CONTABLE").toString(),
                                               l.value("ASIENTO").toString());
        r.removeDuplicates();
        return r.join(QLatin1Char('|'));
    };
    const QString activo = QStringLiteral("DIARIO %1 %2").arg(kAno);
    const QString pasado = QStringLiteral("DIARIO_HISTORICO %1 %2").arg(anterior);

    const int a1 = alta("PROVISION", QDate(kAno, 1, 10));
    const int a2 = alta("SUPLIDO", QDate(kAno, 2, 10));
    const int p1 = alta("PROVISION", QDate(anterior, 6, 1));
    const int p2 = alta("PROVISION", QDate(anterior, 12, 20));
    const int p3 = alta("SUPLIDO", QDate(anterior, 12, 21));
    const int a3 = alta("PROVISION", QDate(kAno, 3, 10));
    EXPECT_EQ(donde(a1), activo.arg(1));
    EXPECT_EQ(donde(a2), activo.arg(2));
    EXPECT_EQ(donde(p1), pasado.arg(1));
    EXPECT_EQ(donde(p2), pasado.arg(2));
    EXPECT_EQ(donde(p3), pasado.arg(3));
    EXPECT_EQ(donde(a3), activo.arg(3));

    const int antes = dm->escalar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS").toInt();
    struct Rechazo {
        const char* nombre;
        QDate fecha;
        QString mensaje;
    };
    for (const Rechazo& r :
         {Rechazo{"closed year", QDate(kAno - 2, 12, 20),
                  QStringLiteral("El ejercicio %1 está cerrado: no se pueden añadir, modificar ni eliminar sus apuntes").arg(kAno - 2)},
          Rechazo{"a year that does not exist", QDate(2062, 12, 20),
                  QStringLiteral("No se puede grabar el asiento porque no existe el ejercicio 2062 de su fecha")}}) {
        SCOPED_TRACE(r.nombre);
        for (const char* tipo : {"PROVISION", "SUPLIDO"}) {
            try {
                alta(tipo, r.fecha);
                ADD_FAILURE() << "accepted " << tipo;
            } catch (const fb::ErrorBD& e) {
                EXPECT_EQ(facturacion::TextoError(e), r.mensaje);
            }
        }
    }
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS").toInt(), antes);

    // The second provision of the active year moved to the previous year, and back.
    conceptos::Concepto c = concepto("SUPLIDO", "100", QDate(anterior, 12, 28), "555-0000001");
    c.codigo = a2;
    ASSERT_TRUE(conceptos::Modificar(*dm, c));
    EXPECT_EQ(donde(a2), pasado.arg(4));
    c.fecha = QDate(2062, 1, 1);
    EXPECT_THROW(conceptos::Modificar(*dm, c), fb::ErrorBD);
    EXPECT_EQ(donde(a2), pasado.arg(4));
    // Back in the active year it takes back the number it left free there: no gaps, and none
    // left behind in the previous year, where it was the last.
    c.fecha = QDate(kAno, 4, 1);
    ASSERT_TRUE(conceptos::Modificar(*dm, c));
    EXPECT_EQ(donde(a2), activo.arg(2));
    // "entries/highest": equal when the numbers run without a gap.
    const auto numeros = [](const char* tabla, int ano) {
        return dm->escalar(QStringLiteral("SELECT COUNT(DISTINCT ASIENTO) || '/' || MAX(ASIENTO) FROM %1 WHERE EJERCICIO_CONTABLE = :A")
                               .arg(QLatin1String(tabla)),
                           {{"A", ano}})
            .toString();
    };
    EXPECT_EQ(numeros("DIARIO", kAno), "3/3");
    EXPECT_EQ(numeros("DIARIO_HISTORICO", anterior), "3/3");
    // Moved into the previous year from the middle of the active one, it takes that year's next
    // number; moved back, its own again.
    c.fecha = QDate(anterior, 12, 29);
    ASSERT_TRUE(conceptos::Modificar(*dm, c));
    EXPECT_EQ(donde(a2), pasado.arg(4));
    c.fecha = QDate(kAno, 5, 1);
    ASSERT_TRUE(conceptos::Modificar(*dm, c));
    EXPECT_EQ(donde(a2), activo.arg(2));
    comprobarLibros({{"438-0000001", "-400"}, {"555-0000001", "200"}, {"570-0000001", "200"}});
}

// The database checks an invoice's amounts in cents, each rounded once: fees of 20.99 at 0.5 %
// give a discount of 0.10 (not 0.11) and VAT 4.39 (not 4.38); a total a cent off is refused.
TEST_F(Libros, TotalesComprobadosEnCentimos)
{
    struct Caso {
        const char *h, *dto, *iva, *irpf;
        const char *eDto, *eIva, *eIrpf, *eTotal;
    };
    const Caso casos[] = {
        {"20.99", "0.5", "21", "0", "0.10", "4.39", "0", "25.28"},
        {"20.99", "0.5", "21", "15", "0.10", "4.39", "3.13", "22.15"},
        {"0.46", "3.25", "21", "0", "0.01", "0.09", "0", "0.54"},
        {"0.33", "1.5", "0", "0", "0", "0", "0", "0.33"},
        {"1000", "10", "21", "7.5", "100", "189", "67.5", "1021.50"},
    };
    auto comprobar = [](const Caso& c, const facturas::Totales& t) {
        try {
            UnidadTrabajo u;
            dm->procedimiento("COMPROBAR_TOTALES_FACTURA",
                              {{"PORCENTAJEIVA", QVariant::fromValue(euros(c.iva))}, {"PORCENTAJEIRPF", QVariant::fromValue(euros(c.irpf))},
                               {"DESCUENTO", QVariant::fromValue(euros(c.dto))}, {"EUROSUPLIDOS", 0}, {"EUROGASTOS", 0},
                               {"EUROHONORARIOS", QVariant::fromValue(euros(c.h))}, {"EUROIVA", QVariant::fromValue(t.iva)},
                               {"EUROIRPF", QVariant::fromValue(t.irpf)}, {"EUROPROVISIONES", 0},
                               {"EUROTOTAL", QVariant::fromValue(t.total)}});
            return QString();
        } catch (const fb::ErrorBD& e) {
            return facturacion::TextoError(e);
        }
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.h) + " " + c.dto);
        const facturas::Totales t = facturas::CalculaTotales({}, {}, euros(c.h), {}, euros(c.dto), euros(c.iva), euros(c.irpf));
        EXPECT_EQ(t.descuento, euros(c.eDto));
        EXPECT_EQ(t.iva, euros(c.eIva));
        EXPECT_EQ(t.irpf, euros(c.eIrpf));
        EXPECT_EQ(t.total, euros(c.eTotal));
        EXPECT_EQ(comprobar(c, t), QString());
        facturas::Totales centimoDeMas = t;
        centimoDeMas.total = t.total + euros("0.01");
        EXPECT_EQ(comprobar(c, centimoDeMas), "Los importes de la factura no cuadran con su total");
    }
    // The twice-rounded amounts of the first case: discount 0.11, VAT 4.38.
    facturas::Totales dosVeces;
    dosVeces.iva = euros("4.38");
    dosVeces.total = euros("20.99") - euros("0.11") + euros("4.38");
    EXPECT_EQ(comprobar(casos[0], dosVeces), "Los importes de la factura no cuadran con su total");
}
