// Remittances without windows, over a real database: which invoices are candidates, the checks
// and dates of the creation, what a created remittance holds, the delete that frees its invoices,
// and an older database whose invoices name remittances from before the table existed.
#include "support/entorno.h"
#include "test_remesas_facturas.h"

#include "billing/remesas.h"
#include "core/data/esquema.h"
#include "core/dataset/consulta.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace remesas_prueba;

namespace {

QList<int> candidatas()
{
    Consulta q;
    q.setSql(SqlCandidatosRemesa());
    q.abrir();
    q.leerTodo();
    QList<int> r;
    for (int i = 0; i < q.filasLeidas(); ++i) r << q.valorEn(i, "CODRECAUDACION").toInt();
    return r;
}

class Remesas : public ::testing::Test {
protected:
    void SetUp() override { clienteBase(); }
    prueba::BaseDatosPrueba bd;
};

} // namespace

// Candidates: direct-debited, something owed in whole cents, in no remittance; a returned
// invoice is one again, whatever its series; by client name.
TEST_F(Remesas, Candidatas)
{
    {
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION, PREFIJO) VALUES (2, 'Otra', 'B')");
        u.confirmar();
    }
    remesa(50);
    const struct {
        Factura f;
        bool candidata;
        const char* porque;
    } casos[] = {
        {{1, "BAJO, ANA", 121.00}, true, "domiciliada y sin cobrar"},
        {{2, "CANO, EVA", 121.00, 0, nullptr}, false, "sin banco (nulo)"},
        {{3, "DIAZ, LUIS", 121.00, 0, ""}, false, "sin banco (vacío)"},
        {{4, "ESTE, PEPE", 121.00, 121.00}, false, "cobrada"},
        {{5, "FRAN, ROSA", 121.00, 100.00}, true, "cobrada en parte"},
        {{6, "GIL, JUAN", 100.00, 99.999}, false, "cobrada al céntimo"},
        {{7, "HOYOS, MAR", 0.00}, false, "total cero"},
        {{8, "IBAÑEZ, SOL", -50.00}, false, "abono"},
        {{9, "JUAREZ, PAZ", 80.00, 0, "2100", 0, "S"}, true, "devuelta: vuelve a ser candidata"},
        {{10, "ALBA, TEO", 80.00, 0, "2100", 50}, false, "ya en una remesa"},
        {{11, "ABAD, LIA", 60.00, 0, "2100", 0, "N", 2}, true, "otra serie"},
    };
    {
        UnidadTrabajo u;
        for (const auto& c : casos) escribirFactura(c.f);
        u.confirmar();
    }
    const QList<int> lista = candidatas();
    for (const auto& c : casos) EXPECT_EQ(lista.contains(c.f.codigo), c.candidata) << c.porque;
    EXPECT_EQ(lista, QList<int>({11, 1, 5, 9})); // ABAD, BAJO, FRAN, JUAREZ
}

TEST(RemesasAlta, FechasYComprobaciones)
{
    const QDate hoy(2024, 3, 5);
    EXPECT_EQ(FechaRemesa(QDate(), hoy), hoy);
    EXPECT_EQ(FechaRemesa(QDate(1899, 12, 30), hoy), hoy); // the empty box's zero date
    EXPECT_EQ(FechaRemesa(QDate(1900, 4, 8), hoy), hoy);   // day 99 of the date scale
    EXPECT_EQ(FechaRemesa(QDate(1900, 4, 9), hoy), QDate(1900, 4, 9));
    EXPECT_EQ(FechaRemesa(QDate(2024, 2, 29), hoy), QDate(2024, 2, 29));

    EXPECT_EQ(ComprobarAltaRemesa("   ", 3), "Debe indicar el texto de la remesa bancaria");
    EXPECT_EQ(ComprobarAltaRemesa("", 0), "Debe indicar el texto de la remesa bancaria");
    EXPECT_EQ(ComprobarAltaRemesa("Marzo", 0), "Debe seleccionar algún registro");
    EXPECT_EQ(ComprobarAltaRemesa("Marzo", 1), "");
    EXPECT_EQ(MensajeRemesaCreada(3), "Se han incluido 3 recibos en la remesa");
}

// The remittance holds the ticked invoices that are still candidates; its count and amount are
// those of what it holds; its row has the trimmed text, the dates and 'N'.
TEST_F(Remesas, CreadaConLasQueSiguenSiendoCandidatas)
{
    remesa(1);
    facturas({{1, "BAJO, ANA", 121.00}, {2, "CANO, EVA", 121.00, 21.00}, {3, "DIAZ, LUIS", 50.00}, {4, "ESTE, PEPE", 70.00}});
    // Meanwhile, elsewhere: invoice 3 is collected and invoice 4 goes into remittance 1.
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE VOLUNTA SET AEUROIMPORTE = 50 WHERE CODRECAUDACION = 3");
        dm->ejecutar("UPDATE VOLUNTA SET CODREMESA_BANCARIA = 1 WHERE CODRECAUDACION = 4");
        u.confirmar();
    }
    const RemesaCreada r = CrearRemesa({"  Recibos de marzo  ", QDate(2024, 3, 1), QDate()}, {1, 2, 3, 4});
    ASSERT_EQ(r.codigo, 2); // the key procedure skips the key remittance 1 already has
    EXPECT_EQ(r.recibos, 2);
    EXPECT_EQ(r.importe, Currency::deTexto("221"));
    EXPECT_EQ(remesaDe(1).toInt(), r.codigo);
    EXPECT_EQ(remesaDe(2).toInt(), r.codigo);
    EXPECT_TRUE(remesaDe(3).isNull());
    EXPECT_EQ(remesaDe(4).toInt(), 1);
    const QVariantMap fila = dm->primeraFila("SELECT * FROM REMESAS_BANCARIAS WHERE CODIGO = :C", {{"C", r.codigo}});
    EXPECT_EQ(fila.value("TEXTO").toString(), "Recibos de marzo");
    EXPECT_EQ(fila.value("FECHAEMISION").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(fila.value("FECHACARGO").toDate(), QDate::currentDate()); // unset: today
    EXPECT_EQ(fila.value("APLICADO_DOMI").toString(), "N");
    // Another workstation sees it whole: the creation was committed.
    auto otro = bd.segundaConexion();
    EXPECT_EQ(otro->escalar("SELECT COUNT(*) FROM VOLUNTA WHERE CODREMESA_BANCARIA = :C", {{"C", r.codigo}}).toInt(), 2);
}

// When none of the ticked invoices can still join, nothing is written at all.
TEST_F(Remesas, SinNingunaQuePuedaEntrarNoSeGrabaNada)
{
    remesa(50);
    facturas({{1, "BAJO, ANA", 121.00, 0, "2100", 50}, {2, "CANO, EVA", 121.00, 121.00}});
    const RemesaCreada r = CrearRemesa({"Abril", QDate(), QDate()}, {1, 2});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS").toInt(), 1);
    EXPECT_EQ(CrearRemesa({"Abril", QDate(), QDate()}, {}).codigo, 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS").toInt(), 1);
}

// Deleting a remittance frees its invoices (candidates again) in the same statement; an applied
// one is refused by the database with its message, its invoices untouched.
TEST_F(Remesas, BorrarLiberaSusFacturasYNoUnaAplicada)
{
    remesa(60);
    remesa(61, "S");
    facturas({{1, "BAJO, ANA", 121.00, 0, "2100", 60}, {2, "CANO, EVA", 90.00, 0, "2100", 60}, {3, "DIAZ, LUIS", 50.00, 50.00, "2100", 61}});
    EXPECT_EQ(candidatas(), QList<int>());
    {
        UnidadTrabajo u;
        EXPECT_EQ(dm->ejecutar("delete from REMESAS_BANCARIAS where CODIGO = :OLD_CODIGO", {{"OLD_CODIGO", 60}}), 1);
        u.confirmar();
    }
    EXPECT_EQ(candidatas(), QList<int>({1, 2}));
    EXPECT_FALSE(RemesaAplicada(60));
    EXPECT_TRUE(RemesaAplicada(61));
    try {
        UnidadTrabajo u;
        dm->ejecutar("delete from REMESAS_BANCARIAS where CODIGO = :OLD_CODIGO", {{"OLD_CODIGO", 61}});
        u.confirmar();
        ADD_FAILURE() << "an applied remittance was deleted";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(TextoErrorRemesa(e), "No es posible eliminar la remesa porque ya se han aplicado sus cobros");
    }
    EXPECT_EQ(remesaDe(3).toInt(), 61);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM REMESAS_BANCARIAS WHERE CODIGO = 61").toInt(), 1);
    // An invoice can name only a remittance that exists.
    try {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE VOLUNTA SET CODREMESA_BANCARIA = 999 WHERE CODRECAUDACION = 1");
        u.confirmar();
        ADD_FAILURE() << "an invoice joined a remittance that does not exist";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esClaveForanea()) << e.mensaje().toStdString();
    }
}

// An older database whose invoices name remittances (from before the table existed) keeps their
// grouping: each code becomes a remittance, not applied, and new keys come after them.
TEST(RemesasEsquema, LasRemesasAnterioresSeConservan)
{
    const int version = [] {
        for (const Esquema::Script& s : Esquema::scripts(Esquema::Principal))
            if (s.nombre.contains("remesas")) return s.version;
        return -1;
    }();
    ASSERT_GT(version, 0);
    const QString carpeta = prueba::carpetaTemporal() + "/antigua_remesas";
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta + "/DATOS");
    {
        fb::BaseDatos bd;
        bd.setNombre(Tdm::nombreDatos(carpeta));
        Esquema::prepararBase(bd, Esquema::Principal, true, version - 1);
        fb::Transaccion t;
        t.anadirBase(&bd);
        t.iniciar();
        for (const char* sql : {"INSERT INTO VOLUNTA (CODRECAUDACION, CODREMESA_BANCARIA) VALUES (1, 77)",
                                "INSERT INTO VOLUNTA (CODRECAUDACION, CODREMESA_BANCARIA) VALUES (2, 77)",
                                "INSERT INTO VOLUNTA (CODRECAUDACION, CODREMESA_BANCARIA) VALUES (3, 5)",
                                "INSERT INTO VOLUNTA (CODRECAUDACION) VALUES (4)"})
            fb::ejecutar(bd, t, sql);
        t.commit();
        Esquema::prepararBase(bd, Esquema::Principal, false);
        fb::Transaccion l;
        l.anadirBase(&bd);
        l.iniciar();
        EXPECT_EQ(fb::escalar(bd, l, "SELECT LIST(CODIGO || ':' || APLICADO_DOMI, ',') FROM "
                                     "(SELECT CODIGO, APLICADO_DOMI FROM REMESAS_BANCARIAS ORDER BY CODIGO)")
                      .toString(),
                  "5:N,77:N");
        EXPECT_EQ(fb::ejecutarProcedimiento(bd, l, "SP_REMESASBANCARIAS").valor("ID").toInt(), 78);
        EXPECT_EQ(fb::escalar(bd, l, "SELECT CODREMESA_BANCARIA FROM VOLUNTA WHERE CODRECAUDACION = 2").toInt(), 77);
        l.commit();
        bd.cerrar();
    }
    QDir(carpeta).removeRecursively();
}
