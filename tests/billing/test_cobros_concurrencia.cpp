// Two workstations on one invoice at once, and a failure half way through a collection or a
// return: each write is whole or not at all.
#include "billing/facturas_prueba.h"

#include "billing/cobros.h"

#include <gtest/gtest.h>

using namespace prueba;

namespace {

DatosCobro cobro(int codigo, const char* importe)
{
    DatosCobro c;
    c.codRecaudacion = codigo;
    c.fecha = QDate(anoActivo(), 6, 1);
    c.importe = moneda(importe);
    c.concepto = QStringLiteral("Cobro Factura: 0000000001");
    c.contrapartida = QStringLiteral("570-0000001");
    return c;
}

class Simultaneos : public ::testing::Test {
protected:
    void SetUp() override
    {
        sembrarFacturacion();
        otra = bd.segundaConexion();
    }
    BaseDatosPrueba bd;
    std::unique_ptr<Tdm> otra;
};

} // namespace

// Both collect the whole pending amount: the first holds the invoice until it commits, so the
// second is refused (at once, or after waiting), and one who saw the amount before the first
// committed is refused by the pending check.
TEST_F(Simultaneos, CobroDeLaMismaFactura)
{
    const int codigo = nuevaFactura({});
    int rechazos = 0;
    {
        // The first workstation's collection, not committed yet.
        UnidadTrabajo primero;
        dm->procedimiento("DARCOBRO", {{"CODRECAUDACION", codigo},
                                       {"FECHACOBRO", QDate(anoActivo(), 6, 1)},
                                       {"EUROIMPORTE", dinero("121")},
                                       {"CONTRAPARTIDA", "570-0000001"}});
        try {
            RegistrarCobro(cobro(codigo, "121"), *otra);
        } catch (const fb::ErrorBD&) {
            ++rechazos;
        }
        primero.confirmar();
    }
    EXPECT_EQ(rechazos, 1);
    EXPECT_EQ(cobrosDe(codigo, *otra), 1);
    EXPECT_EQ(cobradoDe(codigo, *otra), moneda("121"));
    try {
        RegistrarCobro(cobro(codigo, "121"), *otra);
        ADD_FAILURE() << "cobrada dos veces";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(TextoError(e), QStringLiteral("Está intentado dar el pago de mas importe del pendiente"));
    }
    EXPECT_EQ(cobrosDe(codigo), 1);
}

// Two invoices given one new number at once: the first keeps it, the second is told the number
// exists and keeps its own.
TEST_F(Simultaneos, MismoNumeroNuevo)
{
    const int una = nuevaFactura({});
    FacturaPrueba f;
    f.numero = "0000000002";
    const int dos = nuevaFactura(f);
    bool segunda = true;
    {
        // The first workstation's new number, not committed yet.
        UnidadTrabajo primero;
        ASSERT_EQ(dm->ejecutar("UPDATE VOLUNTA SET ULTFACTURA = '0000000050' WHERE CODRECAUDACION = :C", {{"C", una}}), 1);
        segunda = CambiarNumeroFactura(dos, 1, "50", *otra);
        primero.confirmar();
    }
    EXPECT_FALSE(segunda);
    const QString sql = "SELECT ULTFACTURA FROM VOLUNTA WHERE CODRECAUDACION = :C";
    EXPECT_EQ(otra->escalar(sql, {{"C", una}}).toString(), "0000000050");
    EXPECT_EQ(otra->escalar(sql, {{"C", dos}}).toString(), "0000000002");
}

// A collection that fails at its last step (the client's account is not in the chart) leaves
// nothing: no collection, movement, collected amount or journal line.
TEST_F(Simultaneos, CobroQueFallaAMitad)
{
    FacturaPrueba f;
    f.cuentaCliente = "430-0000099";
    const int codigo = nuevaFactura(f);
    try {
        RegistrarCobro(cobro(codigo, "50"));
        ADD_FAILURE() << "cobro sin cuenta del cliente";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(TextoError(e), QStringLiteral("La cuenta 430-0000099 no existe en el plan contable"));
    }
    for (Tdm* m : {dm, otra.get()}) {
        EXPECT_EQ(cobradoDe(codigo, *m), Currency());
        EXPECT_EQ(cobrosDe(codigo, *m), 0);
        EXPECT_EQ(lineasDe(codigo, Lineas::Todas, *m), 0);
        EXPECT_EQ(m->escalar("SELECT COUNT(*) FROM COBRO_BASE_MVTO").toInt(), 0);
    }
}

// A return that fails after flagging the invoice (the undo of its collections is refused) leaves
// it as it was: not returned, in its remittance, collected, with its postings.
TEST_F(Simultaneos, DevolucionQueFallaAMitad)
{
    FacturaPrueba f;
    f.remesa = 7;
    const int codigo = nuevaFactura(f);
    comoCobroDeRemesa(RegistrarCobro(cobro(codigo, "121")), 7);
    {
        UnidadTrabajo u;
        dm->ejecutar("CREATE EXCEPTION E_PRUEBA_FALLO 'fallo a mitad'");
        u.confirmar();
    }
    {
        UnidadTrabajo u;
        dm->ejecutar("CREATE TRIGGER COBRO_BASE_FALLO FOR COBRO_BASE ACTIVE BEFORE DELETE AS BEGIN EXCEPTION E_PRUEBA_FALLO; END");
        u.confirmar();
    }
    EXPECT_THROW(AplicarDevolucion(codigo, QDate(anoActivo(), 6, 2), "impagado"), fb::ErrorBD);
    for (Tdm* m : {dm, otra.get()}) {
        const QVariantMap v = m->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}});
        EXPECT_EQ(v.value("DEVUELTO").toString(), "N");
        EXPECT_EQ(v.value("CODREMESA_BANCARIA").toInt(), 7);
        EXPECT_TRUE(v.value("MOTIVODEVOLUCION").isNull());
        EXPECT_EQ(moneda(v.value("AEUROIMPORTE")), moneda("121"));
        EXPECT_EQ(cobrosDe(codigo, *m), 1);
        EXPECT_EQ(lineasDe(codigo, Lineas::Cobros, *m), 2);
    }
}
