// The billable entries of a case file over a real database: the kind rules and the checks of the
// entries window and modify dialog, the journal entry the database keeps for each provision and
// outlay, the refusal of invoiced entries, and the import of a case file's billable actions, also
// by two workstations at once.
#include "support/entorno.h"
#include "filas_facturacion.h"

#include "billing/conceptos.h"
#include "billing/unidadfacturacion.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using prueba::BaseDatosPrueba;

namespace {

const int kAno = QDate::currentDate().year();
const QDate kHoy = QDate::currentDate();

Currency euros(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

} // namespace

// Which column carries the amount and whether accounts go with it, for every kind and for none.
TEST(Conceptos, ElTipoDecideColumnaYCuentas)
{
    struct Caso {
        const char* tipo;
        const char* entrada;
        const char* salida;
        bool cuentas;
    };
    const Caso casos[] = {{"PROVISION", "100", "0", true}, {"GASTO", "0", "100", false},   {"SUPLIDO", "0", "100", true},
                          {"HONORARIOS", "0", "100", false}, {"VARIOS", "0", "100", false}, {"", "0", "100", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        const auto r = conceptos::Repartir(QString::fromLatin1(c.tipo), euros("100"));
        EXPECT_EQ(r.entrada, euros(c.entrada));
        EXPECT_EQ(r.salida, euros(c.salida));
        EXPECT_EQ(conceptos::LlevaCuentas(QString::fromLatin1(c.tipo)), c.cuentas);
    }
    EXPECT_EQ(conceptos::ImporteDe(euros("100"), euros("0")), euros("100"));
    EXPECT_EQ(conceptos::ImporteDe(euros("0"), euros("35.5")), euros("35.5"));
    // Only the retainer's own text is kept; anything else is written as "Una sola vez".
    EXPECT_EQ(conceptos::VecesDe(" Hasta el final de la iguala "), conceptos::kHastaElFinal);
    EXPECT_EQ(conceptos::VecesDe(""), conceptos::kUnaSolaVez);
}

// "&Alta" and the modify dialog: what each refuses, with which message and where the focus goes.
TEST(Conceptos, ComprobacionesDeAltaYModificacion)
{
    using conceptos::Campo;
    struct Caso {
        const char* nombre;
        const char* descripcion;
        const char* importe;
        bool conCuentas;
        const char* contrapartida;
        const char* provision;
        std::optional<Campo> alta;
        std::optional<Campo> modificacion;
    };
    const Caso casos[] = {
        {"completo", "Provisión", "100", true, "570-0000001", "561-0000001", {}, {}},
        {"sin descripción", "   ", "100", false, "", "", Campo::Descripcion, Campo::Descripcion},
        // The amount: 0 is accepted by "&Alta", refused by "&Modificar".
        {"importe 0", "Honorarios", "0", false, "", "", {}, Campo::Importe},
        {"importe negativo", "Honorarios", "-5", false, "", "", {}, Campo::Importe},
        // A box holding only the dash of its mask is empty.
        {"contrapartida solo guion", "Provisión", "100", true, " - ", "561-0000001", Campo::Contrapartida,
         Campo::Contrapartida},
        {"sin cuenta de provisión", "Provisión", "100", true, "570-0000001", "", Campo::CuentaProvision,
         Campo::CuentaProvision},
        // Without the group the accounts are not asked for.
        {"grupo oculto", "Gasto", "100", false, "-", "-", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        conceptos::Concepto k;
        k.descripcion = QString::fromUtf8(c.descripcion);
        k.importe = euros(c.importe);
        k.conCuentas = c.conCuentas;
        k.contrapartida = QString::fromLatin1(c.contrapartida);
        k.cuentaProvision = QString::fromLatin1(c.provision);
        const auto a = conceptos::ValidarAlta(k);
        const auto m = conceptos::ValidarModificacion(k);
        ASSERT_EQ(a.has_value(), c.alta.has_value());
        ASSERT_EQ(m.has_value(), c.modificacion.has_value());
        if (a) {
            EXPECT_EQ(a->campo, *c.alta);
        }
        if (m) {
            EXPECT_EQ(m->campo, *c.modificacion);
        }
        if (m && m->campo == Campo::Importe) {
            EXPECT_EQ(m->texto, conceptos::kDebeImporte);
        }
        if (a && a->campo == Campo::Contrapartida) {
            EXPECT_EQ(a->texto, conceptos::kDebeDatosContables);
        }
    }
}

class Asientos : public ::testing::Test {
protected:
    void SetUp() override
    {
        datos::planContable();
        cliente = datos::cliente("GARCÍA LÓPEZ, ANA", "430-0000001", "561-0000001");
        expediente = datos::expediente(kAno, 7, {cliente});
    }
    QList<QVariantMap> lineasDe(int codigo)
    {
        return datos::lineas("L.CODEXPE_CUENTA = :C", {{"C", codigo}});
    }

    BaseDatosPrueba bd;
    int cliente = 0;
    int expediente = 0;
};

// A provision received and an outlay paid each keep one balanced entry: the provision debits the
// counter-account (TIPO 'P') and credits the provision account; the outlay debits its account and
// credits the counter-account (TIPO 'S'). Every line carries the entry and the case file.
TEST_F(Asientos, ProvisionYSuplidoDanUnAsientoCuadrado)
{
    const QString larga = QString(60, QLatin1Char('x'));
    struct Caso {
        const char* tipo;
        const char* debe;
        const char* haber;
        const char* tipoDebe;
        const char* tipoHaber;
    };
    for (const Caso& c : {Caso{"PROVISION", "570-0000001", "561-0000001", "P", ""},
                          Caso{"SUPLIDO", "555-0000001", "570-0000001", "", "S"}}) {
        SCOPED_TRACE(c.tipo);
        const QString cuentaProvision = QString::fromLatin1(c.tipo) == "PROVISION" ? "561-0000001" : "555-0000001";
        const int codigo = datos::concepto(expediente, c.tipo, "100.25", kHoy, "570-0000001", cuentaProvision, larga);
        const auto ls = lineasDe(codigo);
        ASSERT_EQ(ls.size(), 2);
        EXPECT_EQ(ls[0].value("ASIENTO"), ls[1].value("ASIENTO"));
        EXPECT_EQ(datos::saldoCentimos(ls), 0);
        EXPECT_EQ(ls[0].value("CUENTA_DEBE").toString().trimmed(), c.debe);
        EXPECT_DOUBLE_EQ(ls[0].value("IMPORTE_DEBE").toDouble(), 100.25);
        EXPECT_EQ(ls[1].value("CUENTA_HABER").toString().trimmed(), c.haber);
        EXPECT_EQ(ls[0].value("TIPO").toString().trimmed(), c.tipoDebe);
        EXPECT_EQ(ls[1].value("TIPO").toString().trimmed(), c.tipoHaber);
        for (const auto& l : ls) {
            EXPECT_EQ(l.value("TABLA").toString(), "DIARIO");
            EXPECT_EQ(l.value("ASIENTODIRECTO").toString(), "N");
            EXPECT_EQ(l.value("CODEXPEDIENTE").toInt(), expediente);
            EXPECT_EQ(l.value("EXPEDIENTE_NUMERO").toString().trimmed(), QString("7/%1").arg(kAno));
            EXPECT_EQ(l.value("CODCLIENTE").toInt(), cliente);
            EXPECT_EQ(l.value("COMENTARIOS").toString(), QString(50, QLatin1Char('x')));
            EXPECT_EQ(l.value("FECHA").toDateTime().date(), kHoy);
            EXPECT_EQ(l.value("ANO").toInt(), kAno);
            EXPECT_EQ(l.value("EJERCICIO_CONTABLE").toInt(), kAno);
            EXPECT_FALSE(l.value("DESCRIPCION_CUENTA").toString().isEmpty());
        }
    }
    EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());
}

// A new amount, account, date or description writes the entry again under its number; a change
// of the invoicing flags leaves its lines alone; deleting the entry removes them.
TEST_F(Asientos, CambiosReescribenYBorrarQuita)
{
    const int codigo = datos::concepto(expediente, "PROVISION", "100", kHoy, "570-0000001", "561-0000001");
    const auto antes = lineasDe(codigo);
    ASSERT_EQ(antes.size(), 2);
    const int asiento = antes[0].value("ASIENTO").toInt();

    conceptos::Concepto c;
    c.codigo = codigo;
    c.tipo = "PROVISION";
    c.descripcion = "Provisión ampliada";
    c.fecha = kHoy;
    c.importe = euros("150");
    c.facturar = true;
    c.conCuentas = true;
    c.contrapartida = "572-0000001";
    c.cuentaProvision = "561-0000001";
    ASSERT_TRUE(conceptos::Modificar(*dm, c));
    auto ls = lineasDe(codigo);
    ASSERT_EQ(ls.size(), 2);
    EXPECT_EQ(ls[0].value("ASIENTO").toInt(), asiento);
    EXPECT_EQ(ls[0].value("CUENTA_DEBE").toString().trimmed(), "572-0000001");
    EXPECT_DOUBLE_EQ(ls[0].value("IMPORTE_DEBE").toDouble(), 150.0);
    EXPECT_EQ(ls[1].value("COMENTARIOS").toString(), "Provisión ampliada");

    const QList<QVariant> claves{ls[0].value("CODIGO"), ls[1].value("CODIGO")};
    {
        UnidadTrabajo u;
        dm->ejecutar("UPDATE ESPEDIENTES_CUENTAS SET FACTURADO = 'S', CODRECAUDACION = 9, FACTURAR_VECES = 'Una sola vez' "
                     "WHERE CODIGO = :C",
                     {{"C", codigo}});
        u.confirmar();
    }
    ls = lineasDe(codigo);
    ASSERT_EQ(ls.size(), 2);
    EXPECT_EQ((QList<QVariant>{ls[0].value("CODIGO"), ls[1].value("CODIGO")}), claves);

    {
        UnidadTrabajo u;
        dm->ejecutar("DELETE FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", codigo}});
        u.confirmar();
    }
    EXPECT_TRUE(lineasDe(codigo).isEmpty());
}

// Fees, expenses and zero amounts post nothing; an entry of another open year goes to the other
// years' journal.
TEST_F(Asientos, QueNoSeContabilizaYOtrosEjercicios)
{
    EXPECT_TRUE(lineasDe(datos::concepto(expediente, "HONORARIOS", "500", kHoy)).isEmpty());
    EXPECT_TRUE(lineasDe(datos::concepto(expediente, "GASTO", "20", kHoy)).isEmpty());
    EXPECT_TRUE(lineasDe(datos::concepto(expediente, "PROVISION", "0", kHoy, "570-0000001", "561-0000001")).isEmpty());

    datos::ejercicio(kAno - 1);
    const int pasado = datos::concepto(expediente, "SUPLIDO", "30", kHoy.addYears(-1), "570-0000001", "555-0000001");
    const auto ls = lineasDe(pasado);
    ASSERT_EQ(ls.size(), 2);
    for (const auto& l : ls) {
        EXPECT_EQ(l.value("TABLA").toString(), "DIARIO_HISTORICO");
        EXPECT_EQ(l.value("EJERCICIO_CONTABLE").toInt(), kAno - 1);
    }
    EXPECT_TRUE(datos::asientosDescuadrados().isEmpty());
}

// Posting accounts are in the chart: the principal client's own account is added (its name and
// NIF); any other missing account is refused and nothing is written.
TEST_F(Asientos, CuentasDelPlan)
{
    ASSERT_TRUE(dm->primeraFila("SELECT * FROM CONTA_CUENTAS WHERE CUENTA = '561-0000001'").isEmpty());
    datos::concepto(expediente, "PROVISION", "100", kHoy, "570-0000001", "561-0000001");
    const QVariantMap cuenta = dm->primeraFila("SELECT * FROM CONTA_CUENTAS WHERE CUENTA = '561-0000001'");
    EXPECT_EQ(cuenta.value("DESCRIPCION").toString(), "GARCÍA LÓPEZ, ANA");
    EXPECT_EQ(cuenta.value("NIF").toString(), "12345678Z");

    conceptos::Concepto c;
    c.codExpediente = expediente;
    c.tipo = "SUPLIDO";
    c.descripcion = "Tasa judicial";
    c.fecha = kHoy;
    c.importe = euros("60");
    c.conCuentas = true;
    c.contrapartida = "570-0000001";
    c.cuentaProvision = "555-9999999";
    const int antes = dm->escalar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS").toInt();
    try {
        conceptos::Alta(*dm, c);
        FAIL() << "an account missing from the chart was accepted";
    } catch (const fb::ErrorBD& e) {
        EXPECT_EQ(facturacion::TextoError(e), "La cuenta 555-9999999 no existe en el plan contable");
    }
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS").toInt(), antes);
    EXPECT_TRUE(dm->primeraFila("SELECT * FROM CONTA_CUENTAS WHERE CUENTA = '555-9999999'").isEmpty());
}

// Two principal marks do not fail: the highest client is the one.
TEST_F(Asientos, DosClientesPrincipales)
{
    const int otro = datos::cliente("PÉREZ RUIZ, LUIS", "430-0000002", "561-0000002");
    {
        // The case file's own trigger keeps one principal; two marks come from older data.
        UnidadTrabajo u;
        dm->ejecutar("ALTER TRIGGER EXPCLI_PRINCIPAL INACTIVE");
        u.confirmar();
    }
    {
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (:E, :C, 'S')",
                     {{"E", expediente}, {"C", otro}});
        u.confirmar();
    }
    const auto cuentas = conceptos::CuentasClientePrincipal(*dm, expediente);
    EXPECT_EQ(cuentas.codCliente, std::max(cliente, otro));
    EXPECT_EQ(cuentas.cuentaProvision, otro > cliente ? "561-0000002" : "561-0000001");
    const auto ls = lineasDe(datos::concepto(expediente, "PROVISION", "10", kHoy, "570-0000001", cuentas.cuentaProvision));
    ASSERT_EQ(ls.size(), 2);
    EXPECT_EQ(ls[0].value("CODCLIENTE").toInt(), std::max(cliente, otro));
}

// An entry invoiced at another workstation after this one read it is neither deleted nor changed.
TEST_F(Asientos, FacturadoEnOtroPuestoNoSeBorraNiModifica)
{
    const int codigo = datos::concepto(expediente, "HONORARIOS", "100", kHoy);
    auto otra = bd.segundaConexion();
    {
        UnidadTrabajo u(*otra);
        otra->ejecutar("UPDATE ESPEDIENTES_CUENTAS SET FACTURADO = 'S' WHERE CODIGO = :C", {{"C", codigo}});
        u.confirmar();
    }
    conceptos::Concepto c;
    c.codigo = codigo;
    c.tipo = "HONORARIOS";
    c.descripcion = "Otra cosa";
    c.fecha = kHoy;
    c.importe = euros("1");
    EXPECT_FALSE(conceptos::Modificar(*dm, c));
    EXPECT_FALSE(conceptos::Borrar(*dm, codigo));
    const QVariantMap f = otra->primeraFila("SELECT DESCRIPCION, SALIDA FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", codigo}});
    EXPECT_EQ(f.value("DESCRIPCION").toString(), "Concepto");
    EXPECT_DOUBLE_EQ(f.value("SALIDA").toDouble(), 100.0);
    otra->desconectar();
}

class Importacion : public ::testing::Test {
protected:
    void SetUp() override { expediente = datos::expediente(kAno, 3); }

    int actuacion(const char* descripcion, QVariant precio, const char* facturar, const char* importada, Tdm& m = *dm)
    {
        UnidadTrabajo u(m);
        const int codigo = m.nuevoCodigo("CODEXP_ASUNTO");
        m.ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, TIEMPO, PRECIO, "
                   "FACTURAR, IMPORTADA, REALIZADA) VALUES (:C, :E, :D, :F, :T, :P, :FA, :I, 'S')",
                   {{"C", codigo}, {"E", expediente}, {"D", descripcion}, {"F", QDateTime(QDate(kAno, 3, 5), QTime(0, 0))},
                    {"T", QDateTime(QDate(1899, 12, 30), QTime(1, 30))}, {"P", precio}, {"FA", facturar}, {"I", importada}});
        u.confirmar();
        return codigo;
    }

    BaseDatosPrueba bd;
    int expediente = 0;
};

// Only the actions to invoice and not yet imported become fee entries; they are marked imported;
// a second import adds nothing.
TEST_F(Importacion, ActuacionesFacturablesUnaVez)
{
    const int escrito = actuacion("Escrito de demanda", datos::importe("250.5"), "S", "N");
    const int sinPrecio = actuacion("Llamada", QVariant(), "S", "N");
    const int noFacturable = actuacion("Nota interna", datos::importe("99"), "N", "N");
    const int yaImportada = actuacion("Vista", datos::importe("80"), "S", "S");
    const int otroExpediente = datos::expediente(kAno, 4);
    EXPECT_EQ(conceptos::ImportarActuaciones(*dm, otroExpediente), 0);

    EXPECT_EQ(conceptos::ImportarActuaciones(*dm, expediente), 2);
    fb::Sentencia s(dm->datos, dm->transacion,
                    "SELECT * FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E ORDER BY CODACTUACION");
    s.setParam("E", expediente);
    s.ejecutar();
    QList<QVariantMap> entradas;
    while (s.siguiente()) entradas << s.fila();
    ASSERT_EQ(entradas.size(), 2);
    const QVariantMap primera = entradas[0].value("CODACTUACION").toInt() == escrito ? entradas[0] : entradas[1];
    const QVariantMap segunda = entradas[0].value("CODACTUACION").toInt() == escrito ? entradas[1] : entradas[0];
    EXPECT_EQ(primera.value("TIPO").toString().trimmed(), "HONORARIOS");
    EXPECT_EQ(primera.value("DESCRIPCION").toString(), "Escrito de demanda");
    EXPECT_DOUBLE_EQ(primera.value("SALIDA").toDouble(), 250.5);
    EXPECT_DOUBLE_EQ(primera.value("ENTRADA").toDouble(), 0.0);
    EXPECT_EQ(primera.value("FACTURAR").toString(), "S");
    EXPECT_EQ(primera.value("FACTURADO").toString(), "N");
    EXPECT_EQ(primera.value("FECHA").toDateTime().date(), QDate(kAno, 3, 5));
    EXPECT_EQ(primera.value("TIEMPOACTUACION").toDateTime().time(), QTime(1, 30));
    EXPECT_EQ(segunda.value("CODACTUACION").toInt(), sinPrecio);
    EXPECT_DOUBLE_EQ(segunda.value("SALIDA").toDouble(), 0.0);

    for (int a : {escrito, sinPrecio, yaImportada})
        EXPECT_EQ(dm->escalar("SELECT IMPORTADA FROM EXPEDIENTES_ACTUACIONES WHERE CODIGO = :C", {{"C", a}}).toString(), "S");
    EXPECT_EQ(dm->escalar("SELECT IMPORTADA FROM EXPEDIENTES_ACTUACIONES WHERE CODIGO = :C", {{"C", noFacturable}}).toString(), "N");

    EXPECT_EQ(conceptos::ImportarActuaciones(*dm, expediente), 0);
    EXPECT_EQ(conceptos::Pendientes(*dm, expediente), 2);
}

// Two workstations importing the same case file at the same moment import each action once.
TEST_F(Importacion, DosPuestosALaVez)
{
    constexpr int n = 200;
    {
        UnidadTrabajo u;
        fb::ejecutarDirecto(dm->datos, dm->transacion,
                            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                           "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, PRECIO, "
                                           "FACTURAR, IMPORTADA, REALIZADA) VALUES (GEN_ID(GEN_EXPEDIENTES_ACTUACIONES, 1), %2, "
                                           "'Actuación ' || :I, :I, 'S', 'N', 'S'); I = I + 1; END END")
                                .arg(n)
                                .arg(expediente));
        u.confirmar();
    }
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    std::latch salida(2);
    int importadas[2] = {-1, -1};
    QString errores[2];
    auto importar = [&](Tdm* m, int i) {
        salida.arrive_and_wait();
        try {
            importadas[i] = conceptos::ImportarActuaciones(*m, expediente);
        } catch (const fb::ErrorBD& e) {
            errores[i] = e.mensaje();
        }
    };
    std::thread ta(importar, a.get(), 0);
    std::thread tb(importar, b.get(), 1);
    ta.join();
    tb.join();
    a->desconectar();
    b->desconectar();
    EXPECT_EQ(errores[0], QString());
    EXPECT_EQ(errores[1], QString());
    EXPECT_EQ(importadas[0] + importadas[1], n);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E", {{"E", expediente}}).toInt(), n);
    EXPECT_EQ(dm->escalar("SELECT COUNT(DISTINCT CODACTUACION) FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E",
                          {{"E", expediente}})
                  .toInt(),
              n);
}
