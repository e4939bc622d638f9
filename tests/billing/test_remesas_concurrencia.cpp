// Two workstations (two attachments, each creating from its own thread) creating remittances
// over the same candidate invoices: every invoice ends in exactly one remittance, and each
// remittance's count and amount are those of the invoices it holds.
#include "support/entorno.h"
#include "test_remesas_facturas.h"

#include "billing/remesas.h"

#include <QThread>

#include <gtest/gtest.h>

#include <future>

using namespace remesas_prueba;

namespace {

void candidatas(int n, Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    for (int i = 1; i <= n; ++i) escribirFactura({i, "CLIENTE", 10.0 + i}, m);
    u.confirmar();
}

// What the database says a remittance holds.
RemesaCreada contenido(int codigo)
{
    const QVariantMap f = dm->primeraFila("SELECT COUNT(*) AS N, SUM(EUROTOTAL - AEUROIMPORTE) AS I FROM VOLUNTA "
                                          "WHERE CODREMESA_BANCARIA = :C",
                                          {{"C", codigo}});
    return {codigo, f.value("N").toInt(), Currency::deDouble(f.value("I").toDouble())};
}

} // namespace

// While one workstation is in the middle of creating its remittance over the invoices (its unit
// of work holds them, not yet committed), the other one creating over the same invoices takes
// none of them: it waits for or steps over the rows being written, writes nothing, and the first
// one's remittance holds them all once it commits.
TEST(RemesasConcurrencia, LasQueOtroPuestoEstaIncluyendoNoEntran)
{
    prueba::BaseDatosPrueba bd;
    clienteBase();
    candidatas(20);
    auto otro = bd.segundaConexion();
    QList<int> todas;
    for (int i = 1; i <= 20; ++i) todas << i;

    int primera = 0;
    std::future<RemesaCreada> segunda;
    {
        UnidadTrabajo u;
        primera = dm->procedimiento("SP_REMESASBANCARIAS").valor("ID").toInt();
        dm->ejecutar("INSERT INTO REMESAS_BANCARIAS (CODIGO, TEXTO, APLICADO_DOMI) VALUES (:C, 'PRIMERA', 'N')", {{"C", primera}});
        EXPECT_EQ(dm->ejecutar("UPDATE VOLUNTA SET CODREMESA_BANCARIA = :C WHERE CODREMESA_BANCARIA IS NULL", {{"C", primera}}), 20);
        segunda = std::async(std::launch::async, [&] { return CrearRemesa({"SEGUNDA", QDate(), QDate()}, todas, *otro); });
        QThread::msleep(300);
        u.confirmar();
    }
    const RemesaCreada r = segunda.get();
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS").toInt(), 1);
    EXPECT_EQ(contenido(primera).recibos, 20);
}

// Both at once over the same 300 invoices, ticked in opposite orders.
TEST(RemesasConcurrencia, CadaFacturaEnUnaSolaRemesa)
{
    prueba::BaseDatosPrueba bd;
    clienteBase();
    constexpr int n = 300;
    candidatas(n);
    auto otro = bd.segundaConexion();
    QList<int> subiendo, bajando;
    for (int i = 1; i <= n; ++i) {
        subiendo << i;
        bajando.prepend(i);
    }
    auto a = std::async(std::launch::async, [&] { return CrearRemesa({"A", QDate(), QDate()}, subiendo, *dm); });
    auto b = std::async(std::launch::async, [&] { return CrearRemesa({"B", QDate(), QDate()}, bajando, *otro); });
    const RemesaCreada ra = a.get();
    const RemesaCreada rb = b.get();

    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM VOLUNTA WHERE CODREMESA_BANCARIA IS NULL").toInt(), 0);
    EXPECT_EQ(ra.recibos + rb.recibos, n);
    for (const RemesaCreada& r : {ra, rb}) {
        if (r.codigo == 0) {
            EXPECT_EQ(r.recibos, 0);
            continue;
        }
        const RemesaCreada c = contenido(r.codigo);
        EXPECT_EQ(c.recibos, r.recibos);
        EXPECT_EQ(c.importe, r.importe);
    }
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS").toInt(), (ra.codigo ? 1 : 0) + (rb.codigo ? 1 : 0));
}
