// What the database refuses and what goes with what: a referenced row cannot be deleted (the
// windows turn that refusal into "Imposible eliminar el registro porque está incluido en otras
// tablas"), numbers and links that must be unique are, the rows that belong to a case file or a
// power go with it, and the columns that hold 0 or unknown keys by value accept them.
#include "support/entorno.h"
#include "esquema_filas.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

namespace {

// Rows with key 900 that nothing refers to yet: one of each table a reference can point at.
void filasBase()
{
    for (const char* sql : {
             "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (900, 'PRUEBA')",
             "INSERT INTO TIPO_EXPEDIENTES (CODIGO, DESCRIPCION) VALUES (900, 'Penal')",
             "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (900, 'Juicio verbal')",
             "INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (900, 'Reclamación de cantidad')",
             "INSERT INTO APUNTES (CODIGO, DESCRIPCION) VALUES (900, 'Llamada')",
             "INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION, PREFIJO) VALUES (900, 'Rectificativas', 'R')",
             "INSERT INTO CLIENTES (CODIGO, APEYNOM) VALUES (900, 'GARCÍA PÉREZ, ANA')",
             "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (900, 'CONTRARIO')",
             "INSERT INTO ABOGADOS_CON (CODIGO, APEYNOM) VALUES (900, 'ABOGADO CONTRARIO')",
             "INSERT INTO PROCURADORES (CODIGO, APEYNOM) VALUES (900, 'PROCURADOR')",
             "INSERT INTO PROCURADORES_CON (CODIGO, APEYNOM) VALUES (900, 'PROCURADOR CONTRARIO')",
             "INSERT INTO COLABORADORES (CODIGO, APEYNOM) VALUES (900, 'COLABORADOR')",
             "INSERT INTO ORGANISMOS (CODIGO, APEYNOM) VALUES (900, 'AYUNTAMIENTO')",
             "INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (900, 'JUZGADO DE PRIMERA INSTANCIA 1')",
             "INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SUFIJO, SWIFT) VALUES ('9000', 'BANCO', '000', 'BANCESMMXXX')",
             "INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO, CODTIPOEXPEDIENTE) VALUES (900, 2024, 1, 1)",
             "INSERT INTO PODERES (NUMERO, PROTOCOLO) VALUES (900, '1234')",
         })
        dm->ejecutar(sql);
}

// A reference a window relies on: after `referencia`, `borrado` must be refused as a foreign-key
// refusal and leave the row; once `liberar` has removed the reference, the same delete works.
struct Referencia {
    const char* nombre;
    const char* referencia;
    const char* borrado;
    const char* liberar;
};

const Referencia referencias[] = {
    {"TipoDeAsunto", "UPDATE EXPEDIENTES SET CODTIPOASUNTO = 900 WHERE CODIGO = 900",
     "DELETE FROM TIPO_ASUNTO WHERE CODIGO = 900", "UPDATE EXPEDIENTES SET CODTIPOASUNTO = NULL"},
    {"TipoDeProcedimiento", "UPDATE EXPEDIENTES SET CODTIPOPROCEDIMIENTO = 900 WHERE CODIGO = 900",
     "DELETE FROM TIPO_PROCEDIMIENTOS WHERE CODIGO = 900", "UPDATE EXPEDIENTES SET CODTIPOPROCEDIMIENTO = NULL"},
    {"TipoDeExpediente", "UPDATE EXPEDIENTES SET CODTIPOEXPEDIENTE = 900 WHERE CODIGO = 900",
     "DELETE FROM TIPO_EXPEDIENTES WHERE CODIGO = 900", "UPDATE EXPEDIENTES SET CODTIPOEXPEDIENTE = 1"},
    {"UsuarioDeExpediente", "UPDATE EXPEDIENTES SET CODUSUARIO = 900 WHERE CODIGO = 900",
     "DELETE FROM USUARIOS WHERE CODIGO = 900", "UPDATE EXPEDIENTES SET CODUSUARIO = NULL"},
    {"UsuarioDeActuacion", "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, CODUSUARIO) VALUES (900, 900, 900)",
     "DELETE FROM USUARIOS WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_ACTUACIONES"},
    {"UsuarioDeCita", "INSERT INTO AGENDA (ID, CODUSUARIO, CAPTION) VALUES (900, 900, 'Cita')",
     "DELETE FROM USUARIOS WHERE CODIGO = 900", "DELETE FROM AGENDA"},
    {"UsuarioDeFactura", "INSERT INTO VOLUNTA (CODRECAUDACION, CODUSUARIO) VALUES (900, 900)",
     "DELETE FROM USUARIOS WHERE CODIGO = 900", "DELETE FROM VOLUNTA"},
    {"TipoDeApunte", "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, CODAPUNTES) VALUES (900, 900, 900)",
     "DELETE FROM APUNTES WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_ACTUACIONES"},
    {"SerieDeFactura", "INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (900, 900, '0000000001')",
     "DELETE FROM SERIE_FACTURACION WHERE CODIGO = 900", "DELETE FROM VOLUNTA"},
    // The series window counts only invoices: pro-formas rest on the database.
    {"SerieDeProforma", "INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (900, 900, '0000000001')",
     "DELETE FROM SERIE_FACTURACION WHERE CODIGO = 900", "DELETE FROM PRE_VOLUNTA"},
    {"ClienteDeExpediente", "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)",
     "DELETE FROM CLIENTES WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_CLIENTES"},
    {"ClienteDeFactura", "INSERT INTO VOLUNTA (CODRECAUDACION, CODCLIENTE) VALUES (900, 900)",
     "DELETE FROM CLIENTES WHERE CODIGO = 900", "DELETE FROM VOLUNTA"},
    // The client windows do not count pro-formas, powers or appointments.
    {"ClienteDeProforma", "INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODCLIENTE) VALUES (900, 900)",
     "DELETE FROM CLIENTES WHERE CODIGO = 900", "DELETE FROM PRE_VOLUNTA"},
    {"ClienteDePoder", "INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (900, 900)",
     "DELETE FROM CLIENTES WHERE CODIGO = 900", "DELETE FROM PODERES_CLIENTES"},
    {"ClienteDeCita", "INSERT INTO AGENDA (ID, CODCLIENTE, CAPTION) VALUES (900, 900, 'Consulta')",
     "DELETE FROM CLIENTES WHERE CODIGO = 900", "DELETE FROM AGENDA"},
    {"Contrario", "INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)",
     "DELETE FROM CLIENTES_CON WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_CONTRARIOS"},
    {"AbogadoContrario", "INSERT INTO EXPEDIENTES_ABOGADOS_CON (CODEXPEDIENTE, CODABOGADO_CON) VALUES (900, 900)",
     "DELETE FROM ABOGADOS_CON WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_ABOGADOS_CON"},
    {"ProcuradorPropio", "INSERT INTO EXPEDIENTES_PROCURADORES (CODEXPEDIENTE, CODPROCURADOR) VALUES (900, 900)",
     "DELETE FROM PROCURADORES WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_PROCURADORES"},
    {"ProcuradorContrario",
     "INSERT INTO EXPEDIENTES_PROCURADORES_CON (CODEXPEDIENTE, CODPROCURADOR_CON) VALUES (900, 900)",
     "DELETE FROM PROCURADORES_CON WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_PROCURADORES_CON"},
    {"Colaborador", "INSERT INTO EXPEDIENTES_COLABORADORES (CODEXPEDIENTE, CODCOLABORADOR) VALUES (900, 900)",
     "DELETE FROM COLABORADORES WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_COLABORADORES"},
    {"Organismo", "INSERT INTO EXPEDIENTES_ORGANISMOS (CODEXPEDIENTE, CODORGANISMO) VALUES (900, 900)",
     "DELETE FROM ORGANISMOS WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_ORGANISMOS"},
    {"Juzgado", "INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (900, 900, '12/2024')",
     "DELETE FROM JUZGADOS WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_JUZGADOS"},
    {"BancoConSucursales", "INSERT INTO COMUN_SUCURSALES (CODBANCO, CODSUCUR, DESSUCUR) VALUES ('9000', '0001', 'CENTRAL')",
     "DELETE FROM COMUN_BANCOS WHERE CODBANCO = '9000'", "DELETE FROM COMUN_SUCURSALES"},
    // A case file takes its links with it, but not its actions, entries, invoices or mail.
    {"ExpedienteConCorreos", "INSERT INTO EXPEDIENTES_MAIL (CODEXPEDIENTE, ASUNTO) VALUES (900, 'Demanda')",
     "DELETE FROM EXPEDIENTES WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_MAIL"},
    {"ExpedienteConActuaciones", "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE) VALUES (900, 900)",
     "DELETE FROM EXPEDIENTES WHERE CODIGO = 900", "DELETE FROM EXPEDIENTES_ACTUACIONES"},
    {"ExpedienteConApuntesFacturables",
     "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, SALIDA, FACTURAR) VALUES (900, 900, 'GASTO', 10, 'S')",
     "DELETE FROM EXPEDIENTES WHERE CODIGO = 900", "DELETE FROM ESPEDIENTES_CUENTAS"},
    {"ExpedienteConFacturas", "INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE) VALUES (900, 900)",
     "DELETE FROM EXPEDIENTES WHERE CODIGO = 900", "DELETE FROM VOLUNTA"},
    {"ExpedienteConProformas", "INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODEXPEDIENTE) VALUES (900, 900)",
     "DELETE FROM EXPEDIENTES WHERE CODIGO = 900", "DELETE FROM PRE_VOLUNTA"},
};

class BorradoRechazado : public ::testing::TestWithParam<Referencia> {
protected:
    void SetUp() override
    {
        bd = std::make_unique<BaseDatosPrueba>();
        filasBase();
    }
    std::unique_ptr<BaseDatosPrueba> bd;
};

// Rows the delete statement would remove (the same condition, counted).
int filasQueBorra(const QString& borrado)
{
    return dm->escalar(QString(borrado).replace("DELETE FROM", "SELECT COUNT(*) FROM")).toInt();
}

} // namespace

TEST_P(BorradoRechazado, PorClaveForaneaHastaQueSeQuitaLaReferencia)
{
    const Referencia& r = GetParam();
    dm->ejecutar(r.referencia);
    ASSERT_EQ(filasQueBorra(r.borrado), 1);
    try {
        dm->ejecutar(r.borrado);
        ADD_FAILURE() << "the delete was accepted";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esClaveForanea()) << e.mensaje().toStdString();
    }
    EXPECT_EQ(filasQueBorra(r.borrado), 1);
    dm->ejecutar(r.liberar);
    EXPECT_EQ(dm->ejecutar(r.borrado), 1);
}

INSTANTIATE_TEST_SUITE_P(Esquema, BorradoRechazado, ::testing::ValuesIn(referencias),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A link or an action pointing at a case file or party that is not stored is refused: the window
// must store a new case file before linking anything to it.
TEST(Integridad, NoSeEnlazaAFilasQueNoExisten)
{
    BaseDatosPrueba bd;
    filasBase();
    for (const char* sql : {
             "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (901, 900)",
             "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 901)",
             "INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO) VALUES (901, 900)",
             "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE) VALUES (1, 901)",
             "INSERT INTO EXPEDIENTES_MAIL (CODEXPEDIENTE) VALUES (901)",
             "INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (901, 900)",
             "INSERT INTO COMUN_SUCURSALES (CODBANCO, CODSUCUR) VALUES ('9001', '0001')",
             "INSERT INTO VOLUNTA (CODRECAUDACION, CODCLIENTE) VALUES (1, 0)", // no client: 0 is not one
         }) {
        SCOPED_TRACE(sql);
        try {
            dm->ejecutar(sql);
            ADD_FAILURE() << "accepted";
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.esClaveForanea()) << e.mensaje().toStdString();
        }
    }
}

// Columns that hold 0, '', '-' or a key of a table that may be gone carry no foreign key.
TEST(Integridad, LasReferenciasPorValorAceptanCeroYClavesAusentes)
{
    BaseDatosPrueba bd;
    filasBase();
    for (const char* sql : {
             "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, CODACTUACION_PREDEFINIDA) VALUES (1, 900, 0)",
             "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, CODACTUACION_PREDEFINIDA) VALUES (2, 900, 555)",
             "INSERT INTO VOLUNTA (CODRECAUDACION, CODIGUALA, CODREMESA_BANCARIA, CUENTA_CLIENTE, CUENTA_IRPF) "
             "VALUES (1, 0, 77, '430-0000001', '-')",
             "INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODRECAUDACION, CODIGUALA, CODACTUACION, CONTRAPARTIDA) "
             "VALUES (1, 12345, 88, 0, '')",
             "INSERT INTO AGENDA (ID, LOCATION) VALUES (1, 'VISITA QUE NO EXISTE')",
             "INSERT INTO CLIENTES (CODIGO, APEYNOM, CUENTACONTABLE, BANCO) VALUES (1, 'X', '430-9999999', '9999')",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_NO_THROW(dm->ejecutar(sql));
    }
}

// Deleting a case file takes its links of every kind with it, and leaves the
// parties. That is also what the cancel of a case file without own clients relies on.
TEST(Integridad, AlBorrarUnExpedienteSeVanSusEnlaces)
{
    BaseDatosPrueba bd;
    filasBase();
    for (const char* sql : {
             "INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)",
             "INSERT INTO EXPEDIENTES_ABOGADOS_CON (CODEXPEDIENTE, CODABOGADO_CON) VALUES (900, 900)",
             "INSERT INTO EXPEDIENTES_PROCURADORES (CODEXPEDIENTE, CODPROCURADOR) VALUES (900, 900)",
             "INSERT INTO EXPEDIENTES_PROCURADORES_CON (CODEXPEDIENTE, CODPROCURADOR_CON) VALUES (900, 900)",
             "INSERT INTO EXPEDIENTES_COLABORADORES (CODEXPEDIENTE, CODCOLABORADOR) VALUES (900, 900)",
             "INSERT INTO EXPEDIENTES_ORGANISMOS (CODEXPEDIENTE, CODORGANISMO) VALUES (900, 900)",
             "INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (900, 900, '1/2024')",
             "INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (900, 900, '2/2024')",
         })
        dm->ejecutar(sql);
    // The cancel's delete: the case file has no own client, so it goes, and its links with it.
    EXPECT_EQ(dm->ejecutar("delete from expedientes e where codigo = :codigo and e.codigo not in "
                           "( select c.codexpediente from expedientes_clientes c where c.codexpediente = e.codigo )",
                           {{"codigo", 900}}),
              1);
    for (const char* tabla : {"EXPEDIENTES_CONTRARIOS", "EXPEDIENTES_ABOGADOS_CON", "EXPEDIENTES_PROCURADORES",
                              "EXPEDIENTES_PROCURADORES_CON", "EXPEDIENTES_COLABORADORES", "EXPEDIENTES_ORGANISMOS",
                              "EXPEDIENTES_JUZGADOS"})
        EXPECT_EQ(dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla)).toInt(), 0) << tabla;
    for (const char* tabla : {"CLIENTES_CON", "ABOGADOS_CON", "PROCURADORES", "PROCURADORES_CON", "COLABORADORES",
                              "ORGANISMOS", "JUZGADOS"})
        EXPECT_EQ(dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = 900").arg(tabla)).toInt(), 1)
            << tabla;

    // A case file with own clients (principal one included) goes with them on a plain delete.
    const int otro = filas::expediente(2024, 2);
    dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, 900)", {{"E", otro}});
    dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)",
                 {{"E", otro}, {"C", filas::cliente("SEGUNDO")}});
    EXPECT_EQ(dm->ejecutar("DELETE FROM EXPEDIENTES WHERE CODIGO = :E", {{"E", otro}}), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM EXPEDIENTES_CLIENTES").toInt(), 0);
}

// A power takes its grantor rows with it; the client stays.
TEST(Integridad, AlBorrarUnPoderSeVanSusOtorgantes)
{
    BaseDatosPrueba bd;
    filasBase();
    dm->ejecutar("INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (900, 900)");
    EXPECT_EQ(dm->ejecutar("DELETE FROM PODERES WHERE NUMERO = 900"), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM PODERES_CLIENTES").toInt(), 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM CLIENTES WHERE CODIGO = 900").toInt(), 1);
}

// The appointment that an action's reminder made stays in the agenda when the action goes.
TEST(Integridad, AlBorrarUnaActuacionSuCitaQuedaSinElla)
{
    BaseDatosPrueba bd;
    filasBase();
    const int actuacion = filas::actuacion(900, "N");
    dm->ejecutar("INSERT INTO AGENDA (ID, CAPTION, CODACTUACION) VALUES (1, 'Aviso', :A)", {{"A", actuacion}});
    EXPECT_EQ(dm->ejecutar("DELETE FROM EXPEDIENTES_ACTUACIONES WHERE CODIGO = :A", {{"A", actuacion}}), 1);
    const QVariantMap cita = dm->primeraFila("SELECT CAPTION, CODACTUACION FROM AGENDA WHERE ID = 1");
    ASSERT_FALSE(cita.isEmpty());
    EXPECT_TRUE(cita["CODACTUACION"].isNull());
}

namespace {

// Two inserts where the second must be refused as a duplicate.
struct Duplicado {
    const char* nombre;
    const char* primera;
    const char* segunda;
};

const Duplicado duplicados[] = {
    {"NumeroDeExpedienteEnElAno", "INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO) VALUES (1, 2024, 5)",
     "INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO) VALUES (2, 2024, 5)"},
    {"Cliente", "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)",
     "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)"},
    {"Contrario", "INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)",
     "INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)"},
    {"AbogadoContrario", "INSERT INTO EXPEDIENTES_ABOGADOS_CON (CODEXPEDIENTE, CODABOGADO_CON) VALUES (900, 900)",
     "INSERT INTO EXPEDIENTES_ABOGADOS_CON (CODEXPEDIENTE, CODABOGADO_CON) VALUES (900, 900)"},
    {"ProcuradorPropio", "INSERT INTO EXPEDIENTES_PROCURADORES (CODEXPEDIENTE, CODPROCURADOR) VALUES (900, 900)",
     "INSERT INTO EXPEDIENTES_PROCURADORES (CODEXPEDIENTE, CODPROCURADOR) VALUES (900, 900)"},
    {"ProcuradorContrario",
     "INSERT INTO EXPEDIENTES_PROCURADORES_CON (CODEXPEDIENTE, CODPROCURADOR_CON) VALUES (900, 900)",
     "INSERT INTO EXPEDIENTES_PROCURADORES_CON (CODEXPEDIENTE, CODPROCURADOR_CON) VALUES (900, 900)"},
    {"Colaborador", "INSERT INTO EXPEDIENTES_COLABORADORES (CODEXPEDIENTE, CODCOLABORADOR) VALUES (900, 900)",
     "INSERT INTO EXPEDIENTES_COLABORADORES (CODEXPEDIENTE, CODCOLABORADOR) VALUES (900, 900)"},
    {"Organismo", "INSERT INTO EXPEDIENTES_ORGANISMOS (CODEXPEDIENTE, CODORGANISMO) VALUES (900, 900)",
     "INSERT INTO EXPEDIENTES_ORGANISMOS (CODEXPEDIENTE, CODORGANISMO) VALUES (900, 900)"},
    {"OtorganteDePoder", "INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (900, 900)",
     "INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (900, 900)"},
    {"NumeroDeFacturaEnLaSerie", "INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (1, 1, '0000000007')",
     "INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (2, 1, '0000000007')"},
    {"Banco", "INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO) VALUES ('0049', 'UNO')",
     "INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO) VALUES ('0049', 'OTRO')"},
    {"Sucursal", "INSERT INTO COMUN_SUCURSALES (CODBANCO, CODSUCUR) VALUES ('9000', '0001')",
     "INSERT INTO COMUN_SUCURSALES (CODBANCO, CODSUCUR) VALUES ('9000', '0001')"},
};

class DuplicadoRechazado : public ::testing::TestWithParam<Duplicado> {
protected:
    void SetUp() override
    {
        bd = std::make_unique<BaseDatosPrueba>();
        filasBase();
    }
    std::unique_ptr<BaseDatosPrueba> bd;
};

} // namespace

TEST_P(DuplicadoRechazado, ComoDuplicado)
{
    const Duplicado& d = GetParam();
    dm->ejecutar(d.primera);
    try {
        dm->ejecutar(d.segunda);
        ADD_FAILURE() << "the duplicate was accepted";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esDuplicado()) << e.mensaje().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Esquema, DuplicadoRechazado, ::testing::ValuesIn(duplicados),
                         [](const auto& info) { return std::string(info.param.nombre); });

// What is unique in one scope is allowed in another: the same case number in another year, the
// same invoice number in another series, the same party in another case file.
TEST(Integridad, LoUnicoEnSuAmbitoSeRepiteFueraDeEl)
{
    BaseDatosPrueba bd;
    filasBase();
    const int a = filas::expediente(2024, 5);
    EXPECT_NO_THROW(filas::expediente(2025, 5));
    EXPECT_NO_THROW(filas::expediente(2024, 6));
    dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (1, 1, '0000000007')");
    EXPECT_NO_THROW(dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (2, 900, '0000000007')"));
    // A pro-forma may carry the number of an invoice: the two are numbered apart.
    EXPECT_NO_THROW(dm->ejecutar("INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (3, 1, '0000000007')"));
    dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (900, 900)");
    EXPECT_NO_THROW(dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, 900)", {{"E", a}}));
    // Renumbering a case file onto a number its year already has is refused too.
    try {
        dm->ejecutar("UPDATE EXPEDIENTES SET NUMERO = 6 WHERE CODIGO = :E", {{"E", a}});
        ADD_FAILURE() << "renumbered onto an existing number";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esDuplicado());
    }
}

// A court may be linked to one case file up to 11 times (each with its own court case number);
// the twelfth link is refused with the window's own message. Other courts are not affected.
TEST(Integridad, UnJuzgadoSeEnlazaHastaOnceVeces)
{
    BaseDatosPrueba bd;
    filasBase();
    for (int i = 1; i <= 11; ++i)
        dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (900, 900, :A)",
                     {{"A", QStringLiteral("%1/2024").arg(i)}});
    try {
        dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (900, 900, '12/2024')");
        ADD_FAILURE() << "a twelfth link was accepted";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esExcepcion()) << e.mensaje().toStdString();
        EXPECT_EQ(e.textoExcepcion(), "Este juzgado ya está incluido en el expediente");
    }
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM EXPEDIENTES_JUZGADOS").toInt(), 11);
    const int otro = filas::juzgado("JUZGADO DE LO SOCIAL 2");
    EXPECT_NO_THROW(dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO) VALUES (900, :J)", {{"J", otro}}));
    const int otroExpediente = filas::expediente(2024, 2);
    EXPECT_NO_THROW(dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO) VALUES (:E, 900)",
                                 {{"E", otroExpediente}}));
}
