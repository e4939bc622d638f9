// Collections of issued invoices in the database and the checks in front of them: collecting in
// parts, undoing, returns, deleting and renumbering, with their postings, the closed-year rule,
// two workstations at once and a failure half way.
#include "billing/facturas_prueba.h"

#include "billing/cobros.h"

#include <gtest/gtest.h>

using namespace prueba;

namespace {

DatosCobro cobro(int codigo, const char* importe, const QDate& fecha)
{
    DatosCobro c;
    c.codRecaudacion = codigo;
    c.fecha = fecha;
    c.importe = moneda(importe);
    c.concepto = QStringLiteral("Cobro Factura: 0000000001");
    c.contrapartida = QStringLiteral("570-0000001 ");
    c.documento = QStringLiteral("TALÓN 12");
    c.observaciones = QStringLiteral("en mano");
    return c;
}

// Text of the refusal the database gives for a collection ("" when it was recorded).
QString refusal(const DatosCobro& c, Tdm& modulo = *dm)
{
    try {
        RegistrarCobro(c, modulo);
        return {};
    } catch (const fb::ErrorBD& e) {
        return TextoError(e);
    }
}

struct Entrada {
    Currency debe, haber;
};
// Sums of each entry of the collection lines of an invoice.
std::map<int, Entrada> asientosDeCobros(int codigo)
{
    std::map<int, Entrada> r;
    for (const char* t : {"DIARIO", "DIARIO_HISTORICO"}) {
        fb::Sentencia s(dm->datos, dm->transacion,
                        QStringLiteral("SELECT ASIENTO, IMPORTE_DEBE, IMPORTE_HABER FROM %1 WHERE CODRECAUDACION = :C AND COBRO_BASE IS NOT NULL")
                            .arg(QLatin1String(t)));
        s.setParam(QStringLiteral("C"), codigo);
        s.ejecutar();
        while (s.siguiente()) {
            Entrada& e = r[s.valor(0).toInt()];
            e.debe += moneda(s.valor(1));
            e.haber += moneda(s.valor(2));
        }
    }
    return r;
}

class Cobros : public ::testing::Test {
protected:
    void SetUp() override { sembrarFacturacion(); }
    BaseDatosPrueba bd;
};

} // namespace

// The status line and the pending amount the collection dialog opens with.
TEST_F(Cobros, EstadoYPendiente)
{
    struct Caso {
        const char *total, *cobrado;
        bool deuda;
        const char* pendiente;
    };
    for (const Caso& c : {Caso{"121", "100", true, "21"}, Caso{"121", "121", false, "0"}, Caso{"121", "120.99", true, "0.01"},
                          Caso{"-50", "0", true, "-50"}}) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.cobrado);
        FacturaPrueba f;
        f.numero = QString::fromLatin1(c.total) + QString::fromLatin1(c.cobrado);
        f.total = c.total;
        f.cobrado = c.cobrado;
        const int codigo = nuevaFactura(f);
        EXPECT_EQ(ImportePendiente(codigo), moneda(c.pendiente));
        const QString estado = TextoEstadoFactura(moneda(c.total), moneda(c.cobrado));
        if (c.deuda) {
            EXPECT_TRUE(estado.startsWith(QStringLiteral("DEUDA PENDIENTE: "))) << estado.toStdString();
            EXPECT_TRUE(estado.contains(QString::fromLatin1(c.pendiente).replace('.', ','))) << estado.toStdString();
        } else {
            EXPECT_EQ(estado, QStringLiteral("FACTURA PAGADA TOTALMENTE"));
        }
    }
}

// The dialog's checks, in order; the first that fails is the one shown.
TEST(ComprobarCobro, EnOrden)
{
    const QDate emision(2024, 5, 10);
    struct Caso {
        const char* nombre;
        const char* importe;
        const char* pendiente;
        QDate fecha;
        const char* contrapartida;
        bool cerrado;
        const char* mensaje; // start of the message, "" accepted
        bool existe = true;  // the date's fiscal year is one of the office
    };
    const Caso casos[] = {
        {"year closed before anything", "999", "100.40", QDate(2024, 5, 1), "-", true,
         "No es posible realizar el pago porque el ejercicio está cerrado"},
        {"zero", "0", "100.40", emision, "570-0000001", false, "Debe indicar el importe"},
        {"half a cent rounds to zero", "0.004", "100.40", emision, "570-0000001", false, "Debe indicar el importe"},
        // Under one unit, yet above the pending amount in cents.
        {"one cent over", "100.41", "100.40", emision, "570-0000001", false,
         "Está intentado dar el pago de mas importe del pendiente"},
        {"nothing pending", "1", "0", emision, "570-0000001", false, "Está intentado dar el pago de mas importe del pendiente"},
        {"other sign", "-10", "100.40", emision, "570-0000001", false,
         "El importe a cobrar debe tener el signo del importe pendiente"},
        {"day before the issue", "100.40", "100.40", QDate(2024, 5, 9), "570-0000001", false,
         "Está intentado dar el pago a una factura con fecha inferior a la \r\nfecha de emisión, la fecha de emisión del recibo "
         "es el 10/05/2024"},
        {"no date", "100.40", "100.40", QDate(), "570-0000001", false, "Debe indicar la fecha de cobro"},
        {"empty counter-account", "100.40", "100.40", emision, "-", false, "Debe indicar una cuenta de contrapartida completa"},
        {"half a counter-account", "100.40", "100.40", emision, "570-00", false, "Debe indicar una cuenta de contrapartida completa"},
        {"all of it, on the issue date", "100.40", "100.40", emision, "570-0000001 ", false, ""},
        {"part of a refund", "-20", "-50", emision, "570-0000001", false, ""},
        {"a year that does not exist, before the amount", "0", "100.40", QDate(2052, 1, 5), "570-0000001", false,
         "No es posible realizar el pago porque no existe el ejercicio 2052", false},
        {"a closed year before a missing one", "0", "100.40", QDate(2052, 1, 5), "570-0000001", true,
         "No es posible realizar el pago porque el ejercicio está cerrado", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosCobro d = cobro(1, c.importe, c.fecha);
        d.contrapartida = QString::fromLatin1(c.contrapartida);
        const Aviso a = ComprobarCobro(d, moneda(c.pendiente), emision, c.cerrado, c.existe);
        EXPECT_EQ(a.texto, QString::fromUtf8(c.mensaje));
    }
}

// Part of the invoice, then the rest: the collected amount, two collections and two movements,
// and one balanced entry per collection dated its day, debiting the counter-account and
// crediting the client; undone, all of it goes and the invoice's own posting stays.
TEST_F(Cobros, EnDosVecesYAnulado)
{
    FacturaPrueba f;
    f.asentada = true;
    const int codigo = nuevaFactura(f);
    const int ano = anoActivo();
    const QDate primero(ano, 4, 1), segundo(ano, 4, 20);
    ASSERT_EQ(refusal(cobro(codigo, "100", primero)), QString());
    EXPECT_EQ(ImportePendiente(codigo), moneda("21"));
    ASSERT_EQ(refusal(cobro(codigo, "21", segundo)), QString());
    EXPECT_EQ(cobradoDe(codigo), moneda("121"));
    EXPECT_EQ(cobrosDe(codigo), 2);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE_MVTO WHERE CODRECAUDACION = :C AND TIPOMVTO = 'CO'", {{"C", codigo}}).toInt(), 2);
    // Nothing left to collect: the database refuses even a cent.
    EXPECT_EQ(refusal(cobro(codigo, "0.01", segundo)), QStringLiteral("Está intentado dar el pago de mas importe del pendiente"));

    const auto asientos = asientosDeCobros(codigo);
    ASSERT_EQ(asientos.size(), 2u);
    for (const auto& [asiento, e] : asientos) EXPECT_EQ(e.debe, e.haber) << asiento;
    const QVariantMap linea = dm->primeraFila(
        "SELECT * FROM DIARIO WHERE CODRECAUDACION = :C AND COBRO_BASE IS NOT NULL AND IMPORTE_DEBE = 100", {{"C", codigo}});
    EXPECT_EQ(linea.value("CUENTA_DEBE").toString().trimmed(), "570-0000001");
    EXPECT_EQ(linea.value("FECHA").toDateTime().date(), primero);
    EXPECT_EQ(linea.value("ASIENTODIRECTO").toString(), "N");
    EXPECT_EQ(linea.value("ULT_FACTURA").toString().trimmed(), "0000000001");
    EXPECT_EQ(linea.value("COMENTARIOS").toString(), "Cobro Factura: 0000000001");
    EXPECT_EQ(linea.value("DOCUMENTO").toString(), "TALÓN 12");
    EXPECT_EQ(dm->escalar("SELECT CUENTA_HABER FROM DIARIO WHERE ASIENTO = :A AND IMPORTE_HABER = 100",
                          {{"A", linea.value("ASIENTO")}})
                  .toString()
                  .trimmed(),
              "430-0000010");
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE WHERE CODRECAUDACION = :C AND CONTRAPARTIDA = '570-0000001'",
                          {{"C", codigo}})
                  .toInt(),
              2);

    AnularCobros(codigo);
    EXPECT_EQ(cobradoDe(codigo), Currency());
    EXPECT_EQ(cobrosDe(codigo), 0);
    EXPECT_EQ(lineasDe(codigo, Lineas::Cobros), 0);
    EXPECT_EQ(lineasDe(codigo, Lineas::Factura), 2);
    EXPECT_EQ(moneda(dm->escalar("SELECT EUROIMPORTE FROM COBRO_BASE_MVTO WHERE CODRECAUDACION = :C AND TIPOMVTO = 'AN'",
                                 {{"C", codigo}})),
              moneda("-121"));
}

// What the database refuses whoever calls it; nothing of a refused collection remains.
TEST_F(Cobros, RechazosDeLaBaseDeDatos)
{
    const int ano = anoActivo();
    FacturaPrueba f;
    f.total = "100.40";
    const int codigo = nuevaFactura(f);
    struct Caso {
        const char* nombre;
        const char* importe;
        const char* contrapartida;
        QDate fecha;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"zero", "0", "570-0000001", QDate(ano, 5, 1), "Debe indicar el importe"},
        {"a cent over", "100.41", "570-0000001", QDate(ano, 5, 1), "Está intentado dar el pago de mas importe del pendiente"},
        {"other sign", "-1", "570-0000001", QDate(ano, 5, 1), "El importe a cobrar debe tener el signo del importe pendiente"},
        {"lone dash", "10", "-", QDate(ano, 5, 1), "Debe indicar una cuenta de contrapartida completa"},
        {"counter-account not in the chart", "10", "572-0000009", QDate(ano, 5, 1),
         "La cuenta 572-0000009 no existe en el plan contable"},
        {"the day before its issue", "10", "570-0000001", QDate(ano, 3, 9),
         "Está intentado dar el pago a una factura con fecha inferior a la fecha de emisión, la fecha de emisión del recibo es el "
         "10/03/%1"},
        {"a year that does not exist", "10", "570-0000001", QDate(ano + 26, 1, 5),
         "No es posible realizar el pago porque no existe el ejercicio %2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosCobro d = cobro(codigo, c.importe, c.fecha);
        d.contrapartida = QString::fromLatin1(c.contrapartida);
        QString esperado = QString::fromUtf8(c.mensaje);
        if (esperado.contains(QLatin1String("%1"))) esperado = esperado.arg(ano);
        if (esperado.contains(QLatin1String("%2"))) esperado = esperado.arg(ano + 26);
        EXPECT_EQ(refusal(d), esperado);
    }
    cerrarEjercicio(ano - 1);
    EXPECT_EQ(refusal(cobro(codigo, "10", QDate(ano - 1, 12, 31))),
              QStringLiteral("No es posible realizar el pago porque el ejercicio está cerrado"));
    EXPECT_EQ(cobradoDe(codigo), Currency());
    EXPECT_EQ(cobrosDe(codigo), 0);
    EXPECT_EQ(lineasDe(codigo), 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE_MVTO").toInt(), 0);
}

// A collection dated in another, open year is posted in the journal of that year.
TEST_F(Cobros, FechaDeOtroEjercicio)
{
    const int ano = anoActivo();
    const int codigo = nuevaFactura({});
    abrirEjercicio(ano + 1);
    ASSERT_EQ(refusal(cobro(codigo, "21", QDate(ano + 1, 1, 5))), QString());
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE CODRECAUDACION = :C", {{"C", codigo}}).toInt(), 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO_HISTORICO WHERE CODRECAUDACION = :C AND EJERCICIO_CONTABLE = :A",
                          {{"C", codigo}, {"A", ano + 1}})
                  .toInt(),
              2);
}

// Undoing is refused while the active year is closed, and when a collection lies in a closed
// year; nothing changes.
TEST_F(Cobros, AnulacionEnEjercicioCerrado)
{
    const int ano = anoActivo();
    FacturaPrueba antigua;
    antigua.emision = QDate(ano - 1, 3, 10);
    const int viejo = nuevaFactura(antigua);
    abrirEjercicio(ano - 1);
    ASSERT_EQ(refusal(cobro(viejo, "21", QDate(ano - 1, 6, 1))), QString());
    FacturaPrueba otra;
    otra.numero = "0000000002";
    const int nuevo = nuevaFactura(otra);
    ASSERT_EQ(refusal(cobro(nuevo, "21", QDate(ano, 6, 1))), QString());
    cerrarEjercicio(ano - 1);
    EXPECT_TRUE(CobrosEnEjercicioCerrado(viejo));
    EXPECT_FALSE(CobrosEnEjercicioCerrado(nuevo));
    EXPECT_THROW(AnularCobros(viejo), fb::ErrorBD);
    EXPECT_EQ(cobradoDe(viejo), moneda("21"));
    EXPECT_EQ(lineasDe(viejo, Lineas::Cobros), 2);

    cerrarEjercicio(ano);
    EXPECT_TRUE(CobrosEnEjercicioCerrado(nuevo));
    try {
        AnularCobros(nuevo);
        ADD_FAILURE() << "anulado con el ejercicio cerrado";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(TextoError(e), QStringLiteral("No es posible anular el pago porque el ejercicio está cerrado"));
    }
    EXPECT_EQ(cobrosDe(nuevo), 1);
}

// The return's checks, in order.
TEST(ComprobarDevolucion, EnOrden)
{
    struct Caso {
        const char* nombre;
        bool cerrado;
        const char* devuelto;
        const char* banco;
        const char* cobrado;
        const char* porRemesa;
        const char* mensaje;
    };
    const char* sinRemesa = "No se puede aplicar la devolución porque la factura no se ha cobrado por una remesa bancaria; si se "
                            "ha devuelto un cobro anotado a mano, anule el pago";
    const Caso casos[] = {
        {"closed first", true, "S", "", "0", "0", "No es posible aplicar la devolución porque el ejercicio está cerrado"},
        {"returned already", false, "S", "", "0", "0", "A esta factura ya se le ha aplicado la devolución"},
        {"returned, charged again since", false, "S", "2100", "121", "121", ""},
        {"returned, collected again at the office", false, "S", "2100", "121", "0", "A esta factura ya se le ha aplicado la devolución"},
        {"returned, charged again without a bank", false, "S", "", "121", "121", "Esta factura no está domiciliada"},
        {"no bank, though collected", false, "N", "  ", "121", "121", "Esta factura no está domiciliada"},
        {"not collected", false, "N", "2100", "0", "0", "No se puede aplicar la devolución porque no está cobrado"},
        {"collected at the office only", false, "N", "2100", "121", "0", sinRemesa},
        {"part at the office, the rest by a remittance", false, "N", "2100", "121", "0.01", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FilaFactura f;
        f.existe = true;
        f.devuelto = QString::fromLatin1(c.devuelto);
        f.banco = QString::fromLatin1(c.banco);
        f.cobrado = moneda(c.cobrado);
        f.cobradoBanco = moneda(c.porRemesa);
        EXPECT_EQ(ComprobarDevolucion(f, c.cerrado).texto, QString::fromUtf8(c.mensaje));
    }
}

// A return leaves the invoice returned, out of its remittance, with nothing collected and no
// collection or its posting; its movement is the return, with its date and reason. The reason
// keeps the 60 characters the invoice's column holds (a longer one is cut there). A second
// return of the same collection, from a workstation that checked before the first, is refused.
TEST_F(Cobros, Devolucion)
{
    const int ano = anoActivo();
    struct Caso {
        const char* nombre;
        QString motivo, guardado;
    };
    const QString sesenta = "AC04 Cuenta cancelada por el titular; devolución nº 2 (SEPA)";
    ASSERT_EQ(sesenta.size(), 60);
    const Caso casos[] = {
        {"60 caracteres, enteros", sesenta, sesenta},
        {"más de 60, cortado", sesenta + " y más texto", sesenta},
        {"corto", "MS03", "MS03"},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FacturaPrueba f;
        f.numero = QString::number(++numero).rightJustified(10, QLatin1Char('0'));
        f.remesa = 7;
        const int codigo = nuevaFactura(f);
        comoCobroDeRemesa(RegistrarCobro(cobro(codigo, "121", QDate(ano, 4, 1))), 7);
        EXPECT_EQ(AplicarDevolucion(codigo, QDate(ano, 4, 15), c.motivo), moneda("121"));
        const QVariantMap v = dm->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}});
        EXPECT_EQ(v.value("DEVUELTO").toString(), "S");
        EXPECT_EQ(v.value("FECHADEVOLUCION").toDateTime().date(), QDate(ano, 4, 15));
        EXPECT_TRUE(v.value("CODREMESA_BANCARIA").isNull());
        EXPECT_EQ(v.value("MOTIVODEVOLUCION").toString(), c.guardado);
        EXPECT_EQ(cobradoDe(codigo), Currency());
        EXPECT_EQ(cobrosDe(codigo), 0);
        EXPECT_EQ(lineasDe(codigo), 0);
        const QVariantMap m = dm->primeraFila("SELECT * FROM COBRO_BASE_MVTO WHERE CODRECAUDACION = :C ORDER BY CODCOBROBASE_MVTO DESC",
                                              {{"C", codigo}});
        EXPECT_EQ(m.value("TIPOMVTO").toString(), "DV");
        EXPECT_EQ(m.value("FECHAMVTO").toDateTime().date(), QDate(ano, 4, 15));
        EXPECT_EQ(moneda(m.value("EUROIMPORTE")), moneda("-121"));
        EXPECT_EQ(m.value("MOTIVO").toString(), c.guardado);

        try {
            AplicarDevolucion(codigo, QDate(ano, 4, 16), "otra vez");
            ADD_FAILURE() << "devuelta dos veces";
        } catch (const fb::ErrorBD& e) {
            EXPECT_EQ(TextoError(e), "A esta factura ya se le ha aplicado la devolución");
        }
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE_MVTO WHERE CODRECAUDACION = :C AND TIPOMVTO = 'DV'", {{"C", codigo}}).toInt(),
                  1);
    }
}

// Deleting an unpaid invoice: its case file's entries are billable again and its posting goes.
// The database refuses a collected invoice (also one whose collection the list did not show yet)
// and one whose posting lies in a closed year; an invoice whose collections were undone goes
// with its movements.
TEST_F(Cobros, Borrado)
{
    const int ano = anoActivo();
    int expediente = 0;
    {
        UnidadTrabajo u;
        expediente = dm->nuevoCodigo("CODEXPEDIENTE");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS) VALUES (:C, 1, :A, 'N', 'N')",
                     {{"C", expediente}, {"A", ano}});
        u.confirmar();
    }
    FacturaPrueba f;
    f.expediente = expediente;
    f.asentada = true;
    const int codigo = nuevaFactura(f);
    {
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, SALIDA, FACTURAR, FACTURADO, CODRECAUDACION) "
                     "VALUES (1, :E, 'HONORARIOS', 100, 'S', 'S', :C)",
                     {{"E", expediente}, {"C", codigo}});
        u.confirmar();
    }
    ASSERT_EQ(lineasDe(codigo, Lineas::Factura), 2);
    BorrarFactura(codigo);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}}).toInt(), 0);
    EXPECT_EQ(dm->escalar("SELECT FACTURADO FROM ESPEDIENTES_CUENTAS WHERE CODIGO = 1").toString(), "N");
    EXPECT_EQ(lineasDe(codigo), 0);

    // Collected: refused by the database itself, whatever deletes it.
    FacturaPrueba cobrada;
    cobrada.numero = "0000000002";
    const int otra = nuevaFactura(cobrada);
    ASSERT_EQ(refusal(cobro(otra, "1", QDate(ano, 5, 1))), QString());
    for (auto borrar : {std::function<void()>([&] { BorrarFactura(otra); }), std::function<void()>([&] {
             UnidadTrabajo u;
             dm->ejecutar("DELETE FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", otra}});
             u.confirmar();
         })}) {
        try {
            borrar();
            ADD_FAILURE() << "borrada una factura cobrada";
        } catch (const fb::ErrorBD& e) {
            EXPECT_EQ(TextoError(e), QStringLiteral("La factura no se puede eliminar porque está pagada, antes debe eliminar el cobro"));
        }
    }
    EXPECT_EQ(cobrosDe(otra), 1);

    // Collected and undone: it goes, movements and all.
    AnularCobros(otra);
    BorrarFactura(otra);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM COBRO_BASE_MVTO").toInt(), 0);

    // Posted in a closed year: the posting never changes, so the invoice stays.
    FacturaPrueba antigua;
    antigua.numero = "0000000003";
    antigua.emision = QDate(ano - 1, 12, 1);
    antigua.asentada = true;
    const int vieja = nuevaFactura(antigua);
    cerrarEjercicio(ano - 1);
    EXPECT_TRUE(AsientoFacturaEnEjercicioCerrado(vieja));
    try {
        BorrarFactura(vieja);
        ADD_FAILURE() << "borrada una factura de un ejercicio cerrado";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(TextoError(e), QStringLiteral("La factura no se puede eliminar porque su asiento pertenece a un ejercicio cerrado"));
    }
    EXPECT_EQ(lineasDe(vieja, Lineas::Factura), 2);
}

// A new number: refused when the series has it (the invoice's own number included), free in
// another series unless the office numbers all series as one; it reaches the invoice's journal
// lines in either journal.
TEST_F(Cobros, NuevoNumero)
{
    const int ano = anoActivo();
    FacturaPrueba f;
    f.asentada = true;
    f.emision = QDate(ano - 1, 11, 2); // its posting in the other journal
    const int codigo = nuevaFactura(f);
    FacturaPrueba segunda;
    segunda.numero = "0000000002";
    segunda.asentada = true;
    const int otra = nuevaFactura(segunda);
    ASSERT_EQ(refusal(cobro(codigo, "21", QDate(ano, 2, 1))), QString());

    EXPECT_FALSE(CambiarNumeroFactura(codigo, 1, "1"));
    EXPECT_FALSE(CambiarNumeroFactura(codigo, 1, "0000000002"));
    EXPECT_TRUE(CambiarNumeroFactura(codigo, 1, "27"));
    EXPECT_EQ(dm->escalar("SELECT ULTFACTURA FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}}).toString(), "0000000027");
    for (const char* t : {"DIARIO", "DIARIO_HISTORICO"})
        EXPECT_EQ(dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODRECAUDACION = :C AND ULT_FACTURA <> '0000000027'")
                                  .arg(QLatin1String(t)),
                              {{"C", codigo}})
                      .toInt(),
                  0)
            << t;
    EXPECT_EQ(lineasDe(codigo), 4);
    EXPECT_EQ(dm->escalar("SELECT MIN(ULT_FACTURA) FROM DIARIO WHERE CODRECAUDACION = :C", {{"C", otra}}).toString(), "0000000002");

    FacturaPrueba rectificativa;
    rectificativa.serie = 2;
    const int deOtraSerie = nuevaFactura(rectificativa); // number 1 in series 2
    EXPECT_TRUE(CambiarNumeroFactura(deOtraSerie, 2, "2"));
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE EMPRESA SET SERIE_MISMANUMERACION = 'S'");
        u.confirmar();
    }
    EXPECT_FALSE(CambiarNumeroFactura(deOtraSerie, 2, "27"));

    // Posted in a year now closed: its number, series and client name stay as the lines have them.
    cerrarEjercicio(ano - 1);
    try {
        CambiarNumeroFactura(codigo, 1, "28");
        ADD_FAILURE() << "renumerada una factura de un ejercicio cerrado";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(TextoError(e), QStringLiteral("La factura no se puede cambiar porque su asiento pertenece a un ejercicio cerrado"));
    }
    DatosDomiciliacion d{"OTRO NOMBRE", "", "", "", "", ""};
    EXPECT_THROW(GrabarDomiciliacion(codigo, d), fb::ErrorBD);
    d.nombre = QStringLiteral("GARCÍA LÓPEZ, ANA"); // the bank account alone may change
    d.banco = QStringLiteral("0049");
    GrabarDomiciliacion(codigo, d);
    EXPECT_EQ(dm->escalar("SELECT ULTFACTURA || CLIENTE_BANCO FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}}).toString(),
              "00000000270049");
}

// The return date's checks, in order, on their own.
TEST(ComprobarFechaDevolucion, EnOrden)
{
    const QDate hoy(2026, 12, 13);
    const QDate cobro(2026, 12, 10);
    struct Caso {
        const char* nombre;
        QDate fecha;
        bool existe, cerrado;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"no date", QDate(), true, false, "Debe indicar la fecha de la devolución"},
        {"a mistyped year, far ahead", QDate(2052, 1, 5), false, false,
         "La fecha de la devolución no puede ser posterior a la fecha de hoy"},
        {"tomorrow", hoy.addDays(1), true, false, "La fecha de la devolución no puede ser posterior a la fecha de hoy"},
        {"the day before the collection", cobro.addDays(-1), true, false,
         "La fecha de la devolución no puede ser anterior a la del cobro que se devuelve, el 10/12/2026"},
        {"the day of the collection", cobro, true, false, ""},
        {"today", hoy, true, false, ""},
        {"a year that does not exist", hoy, false, false, "No es posible aplicar la devolución porque no existe el ejercicio 2026"},
        {"a closed year", hoy, true, true, "No es posible aplicar la devolución porque el ejercicio 2026 está cerrado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ComprobarFechaDevolucion(c.fecha, cobro, hoy, c.existe, c.cerrado).texto, QString::fromUtf8(c.mensaje));
    }
}

// Return dates against the database, which refuses them whoever writes (nothing is written then):
// a return after today, one before the remittance's collection it returns, one in a closed year;
// the day of the collection and today are accepted. A return of a receipt collected at the
// office, with no remittance collection to undo, is refused.
TEST_F(Cobros, FechasDeDevolucion)
{
    const QDate hoy = QDate::currentDate();
    const int ano = anoActivo();
    const int anterior = ano - 1;
    abrirEjercicio(anterior);
    struct Caso {
        const char* nombre;
        QDate cobro, devolucion;
        bool cerrarAnterior;
        QString mensaje;
        bool soloBase = false; // a refusal of the collection's year, not of the date
    };
    const QDate cobroAnterior(anterior, 12, 5);
    const Caso casos[] = {
        {"tomorrow", hoy, hoy.addDays(1), false, "La fecha de la devolución no puede ser posterior a la fecha de hoy"},
        {"a mistyped year", hoy, QDate(2052, 1, 5), false, "La fecha de la devolución no puede ser posterior a la fecha de hoy"},
        {"before the collection", cobroAnterior, cobroAnterior.addDays(-1), false,
         "La fecha de la devolución no puede ser anterior a la del cobro que se devuelve, el " + cobroAnterior.toString("dd/MM/yyyy")},
        {"the day of the collection", cobroAnterior, cobroAnterior, false, ""},
        {"today", cobroAnterior, hoy, false, ""},
        {"in a closed year", cobroAnterior, cobroAnterior.addDays(2), true,
         QStringLiteral("No es posible aplicar la devolución porque el ejercicio %1 está cerrado").arg(anterior)},
        {"its collection in a closed year", cobroAnterior, hoy, true, "No es posible aplicar la devolución porque el ejercicio está cerrado",
         true},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString& mensaje = c.mensaje;
        FacturaPrueba f;
        f.numero = QString::number(++numero).rightJustified(10, QLatin1Char('0'));
        f.emision = c.cobro;
        f.remesa = 7;
        const int codigo = nuevaFactura(f);
        comoCobroDeRemesa(RegistrarCobro(cobro(codigo, "121", c.cobro)), 7);
        if (c.cerrarAnterior) cerrarEjercicio(anterior);
        const Aviso aviso = ComprobarFechaDevolucion(codigo, c.devolucion);
        QString rechazo;
        try {
            AplicarDevolucion(codigo, c.devolucion, "MS03");
        } catch (const fb::ErrorBD& e) {
            rechazo = TextoError(e);
        }
        // The date's own checks come first in the dialog; the database gives the same answer.
        EXPECT_EQ(aviso.texto, c.soloBase ? QString() : mensaje);
        EXPECT_EQ(rechazo, mensaje);
        EXPECT_EQ(cobradoDe(codigo), mensaje.isEmpty() ? Currency() : moneda("121"));
        EXPECT_EQ(cobrosDe(codigo), mensaje.isEmpty() ? 0 : 1);
        if (c.cerrarAnterior) {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE EJERCICIOS SET CERRADO = 'N' WHERE EJERCICIO = :A", {{"A", anterior}});
            u.confirmar();
        }
    }

    const int enCaja = nuevaFactura({.numero = "0000000099", .remesa = 7});
    RegistrarCobro(cobro(enCaja, "121", QDate(ano, 4, 1)));
    EXPECT_EQ(ComprobarDevolucion(LeerFactura(enCaja), false).texto,
              "No se puede aplicar la devolución porque la factura no se ha cobrado por una remesa bancaria; si se ha devuelto un "
              "cobro anotado a mano, anule el pago");
    EXPECT_THROW(AplicarDevolucion(enCaja, hoy, "MS03"), fb::ErrorBD);
    EXPECT_EQ(cobradoDe(enCaja), moneda("121"));
}
