// The statements that find case files, run on a real database: each filter of the search dialog
// and of the query window with texts holding quotes, accents and small letters; a case file
// listed once however many of its parties or court links match; the query listing case files
// without an own client; the restricted user's own case files only.
#include "support/entorno.h"

#include "casefiles/condicionesexpediente.h"
#include "core/data/dm.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <memory>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The case files of the fixture, by their number/year as the office reads them.
struct Expediente {
    const char* nombre;
    int numero, ano;
    QList<int> clientes, contrarios;
    QList<QString> autos; // court links, each with its case number
    QVariant asunto, procedimiento;
    int tipo;
    const char* cerrado;
    int usuario;
    const char* refPropia;
    QDateTime alta;
};

const QList<Expediente>& expedientes()
{
    static const QList<Expediente> e = {
        // Two own clients called GARCÍA and two court links holding 345: still listed once.
        {"A", 12, 2016, {10, 13}, {20}, {"345/2016", "A-345"}, 1, 1, 1, "N", 0, "ab-1", QDateTime(QDate(2016, 3, 1), QTime(0, 0))},
        {"B", 120, 2016, {11}, {21}, {"2345/2016"}, 2, 2, 2, "S", 5, "AB-2", QDateTime(QDate(2016, 6, 30), QTime(17, 45))},
        {"C", 12, 2015, {12}, {}, {}, 1, 1, 1, "N", 5, "", QDateTime(QDate(2015, 12, 31), QTime(0, 0))},
        // No own client, no matter or procedure type.
        {"D", 312, 2016, {}, {}, {}, QVariant(), QVariant(), 1, "N", 0, "", QDateTime(QDate(2016, 1, 1), QTime(0, 0))},
        {"E", 7, 2017, {10}, {21}, {}, 1, 2, 2, "N", 0, "", QDateTime(QDate(2017, 2, 1), QTime(0, 0))},
    };
    return e;
}

class BaseConsultas {
public:
    static void crear()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        for (const char* s : {"INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')",
                              "INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (2, 'PENAL')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (2, 'VERBAL')",
                              "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'PÉREZ RUIZ, LUIS', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (12, 'D''ORS SOLER, EVA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (13, 'García Pérez, Juan', 'N')",
                              "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (20, 'O''NEILL, ROSA')",
                              "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (21, 'CONSTRUCCIONES ÁLVAREZ SL')",
                              "INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (30, 'JUZGADO Nº 1')"})
            dm->ejecutar(QString::fromUtf8(s));
        for (const Expediente& x : expedientes()) {
            const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
            codigos[QString::fromLatin1(x.nombre)] = codigo;
            dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CODTIPOEXPEDIENTE, "
                         "CERRADO, CODUSUARIO, REFPROPIA, FECHAALTA) VALUES (:C, :N, :A, :TA, :TP, :T, :CE, :U, :R, :F)",
                         {{"C", codigo}, {"N", x.numero}, {"A", x.ano}, {"TA", x.asunto}, {"TP", x.procedimiento}, {"T", x.tipo},
                          {"CE", x.cerrado}, {"U", x.usuario}, {"R", x.refPropia}, {"F", x.alta}});
            for (int c : x.clientes)
                dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
            for (int c : x.contrarios)
                dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
            for (const QString& a : x.autos)
                dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (:E, 30, :A)",
                             {{"E", codigo}, {"A", a}});
        }
    }
    static void destruir()
    {
        bd.reset();
        codigos.clear();
    }

    // The case files a statement lists, by name, in its order.
    static QStringList listados(const SentenciaSQL& s)
    {
        fb::Sentencia q(dm->datos, dm->transacion, s.sql);
        q.setParams(s.parametros);
        q.ejecutar();
        QStringList r;
        while (q.siguiente()) r << codigos.key(q.valor("CODIGO").toInt(), "?");
        return r;
    }

    static inline std::unique_ptr<prueba::BaseDatosPrueba> bd;
    static inline QMap<QString, int> codigos;
};

struct CasoFiltro {
    const char* nombre;
    std::function<void(CriteriosExpediente&)> criterios;
    QStringList esperados; // the search dialog's list: newest code first
};

const CasoFiltro kFiltros[] = {
    // Number 12 of 2016 also finds 120 of 2016, not 12 of 2015 nor 312.
    {"numero_y_ano", [](CriteriosExpediente& c) { c.numero = " 12 "; c.ano = "2016"; }, {"B", "A"}},
    {"solo_ano", [](CriteriosExpediente& c) { c.ano = "2015"; }, {"C"}},
    // Small letters and an accent; A has two clients of that name and is listed once.
    {"cliente_con_acento", [](CriteriosExpediente& c) { c.cliente = "garcía"; }, {"E", "A"}},
    {"cliente_con_comilla", [](CriteriosExpediente& c) { c.cliente = "d'ors"; }, {"C"}},
    {"contrario_con_comilla", [](CriteriosExpediente& c) { c.contrario = "O'NEILL"; }, {"A"}},
    // Neither capitals nor accents matter (GARCIA finds GARCÍA, alvarez ÁLVAREZ).
    {"cliente_sin_acento_coincide", [](CriteriosExpediente& c) { c.cliente = "GARCIA LOPEZ"; c.contrario = "alvarez"; }, {"E"}},
    {"cliente_y_contrario_con_acentos", [](CriteriosExpediente& c) { c.cliente = "GARCÍA LÓPEZ"; c.contrario = "álvarez"; }, {"E"}},
    // Any court link whose case number holds 345, each case file once.
    {"num_autos", [](CriteriosExpediente& c) { c.autos = "345"; }, {"B", "A"}},
    {"num_autos_minusculas", [](CriteriosExpediente& c) { c.autos = "a-3"; }, {"A"}},
    {"referencia_propia", [](CriteriosExpediente& c) { c.refPropia = "ab"; }, {"B", "A"}},
    // The start of a value is compared as typed: '_' and '%' stand for themselves.
    {"referencia_con_comodines", [](CriteriosExpediente& c) { c.refPropia = "a_"; }, {}},
    {"numero_con_comodin", [](CriteriosExpediente& c) { c.numero = "%2"; }, {}},
    {"tipo_asunto", [](CriteriosExpediente& c) { c.tipoAsunto = 2; }, {"B"}},
    {"procedimiento", [](CriteriosExpediente& c) { c.tipoProcedimiento = 1; }, {"C", "A"}},
    {"tipo_expediente", [](CriteriosExpediente& c) { c.tipoExpediente = 2; }, {"E", "B"}},
    {"usuario", [](CriteriosExpediente& c) { c.usuario = 5; }, {"C", "B"}},
    {"sin_filtros", [](CriteriosExpediente&) {}, {"E", "D", "C", "B", "A"}},
    // Typed text never becomes SQL.
    {"inyeccion", [](CriteriosExpediente& c) { c.cliente = "' OR 1=1 --"; c.refPropia = "x' OR '1'='1"; }, {}},
};

class Filtros : public ::testing::TestWithParam<CasoFiltro> {
public:
    static void SetUpTestSuite() { BaseConsultas::crear(); }
    static void TearDownTestSuite() { BaseConsultas::destruir(); }
};

// The search dialog's condition in the case list's statement.
TEST_P(Filtros, BusquedaDelListado)
{
    CriteriosExpediente c;
    GetParam().criterios(c);
    const BusquedaExpedientes b = CondicionBusquedaExpediente(c, "N", 0);
    EXPECT_TRUE(b.Condicion.startsWith(" WHERE S.CODIGO > 0"));
    EXPECT_EQ(BaseConsultas::listados(SentenciaListadoBusqueda(b)), GetParam().esperados);
}

// The same criteria in the query window (every state, newest year and number first).
TEST_P(Filtros, VentanaDeConsulta)
{
    ConsultaExpedientes c;
    GetParam().criterios(c.criterios);
    QStringList esperados = GetParam().esperados;
    // The query orders by year and number, not by code: D (312/2016) before B (120/2016).
    std::sort(esperados.begin(), esperados.end(), [](const QString& x, const QString& y) {
        auto clave = [](const QString& n) {
            for (const Expediente& e : expedientes())
                if (n == QLatin1String(e.nombre)) return e.ano * 1000 + e.numero;
            return 0;
        };
        return clave(x) > clave(y);
    });
    EXPECT_EQ(BaseConsultas::listados(SentenciaConsultaExpedientes(c, "N", 0)), esperados);
}

INSTANTIATE_TEST_SUITE_P(Expedientes, Filtros, ::testing::ValuesIn(kFiltros),
                         [](const auto& info) { return std::string(info.param.nombre); });

class Consultas : public ::testing::Test {
public:
    static void SetUpTestSuite() { BaseConsultas::crear(); }
    static void TearDownTestSuite() { BaseConsultas::destruir(); }
    static QStringList consulta(const ConsultaExpedientes& c, const QString& solo = "N", int usuario = 0)
    {
        return BaseConsultas::listados(SentenciaConsultaExpedientes(c, solo, usuario));
    }
};

// State and opening dates of the query window; the last day of the range counts whole (B was
// opened on 30 June at 17:45).
TEST_F(Consultas, EstadoYFechas)
{
    ConsultaExpedientes c;
    c.estado = EstadoExpedientes::Pendientes;
    EXPECT_EQ(consulta(c), (QStringList{"E", "D", "A", "C"}));
    c.estado = EstadoExpedientes::Cerrados;
    EXPECT_EQ(consulta(c), QStringList{"B"});
    c.estado = EstadoExpedientes::Todos;
    c.desde = QDate(2016, 1, 1);
    c.hasta = QDate(2016, 6, 30);
    EXPECT_EQ(consulta(c), (QStringList{"D", "B", "A"}));
    c.desde = QDate();
    EXPECT_EQ(consulta(c), (QStringList{"D", "B", "A", "C"}));
    c.hasta = QDate();
    c.desde = QDate(2016, 6, 30);
    EXPECT_EQ(consulta(c), (QStringList{"E", "B"}));
}

// "Por nombre del cliente": by the principal client's name (a case file without clients first),
// then newest year and number.
TEST_F(Consultas, OrdenPorCliente)
{
    ConsultaExpedientes c;
    c.orden = OrdenConsultaExpedientes::Cliente;
    EXPECT_EQ(consulta(c), (QStringList{"D", "C", "E", "A", "B"}));
}

// A restricted user sees only his own case files, whatever user he chose; the list of a type and
// state as well.
TEST_F(Consultas, UsuarioRestringido)
{
    ConsultaExpedientes c;
    c.criterios.usuario = 0;
    EXPECT_EQ(consulta(c, "S", 5), (QStringList{"B", "C"}));
    EXPECT_EQ(consulta(c, "N", 5), (QStringList{"E", "D", "A"}));
    CriteriosExpediente k;
    k.usuario = 0;
    EXPECT_EQ(BaseConsultas::listados(SentenciaListadoBusqueda(CondicionBusquedaExpediente(k, "S", 5))), (QStringList{"C", "B"}));
    EXPECT_EQ(BaseConsultas::listados(SentenciaConsultaInicial("S", 5)), (QStringList{"C", "B"}));
    EXPECT_EQ(BaseConsultas::listados(SentenciaConsultaInicial("N", 5)), (QStringList{"E", "D", "C", "B", "A"}));
}

// The case list of a type (0: every type) and state, ordered by year and number.
TEST_F(Consultas, ListadoPorTipoYEstado)
{
    auto lista = [](int tipo, const char* cerrado, const char* solo = "N", int usuario = 0) {
        return BaseConsultas::listados(SentenciaListadoExpedientes(tipo, cerrado, solo, usuario));
    };
    EXPECT_EQ(lista(1, "N"), (QStringList{"C", "A", "D"}));
    EXPECT_EQ(lista(2, "N"), QStringList{"E"});
    EXPECT_EQ(lista(2, "S"), QStringList{"B"});
    EXPECT_EQ(lista(0, "N"), (QStringList{"C", "A", "D", "E"}));
    EXPECT_EQ(lista(0, "S"), QStringList{"B"});
    EXPECT_EQ(lista(0, "N", "S", 5), QStringList{"C"});
    EXPECT_EQ(lista(0, "S", "S", 0), QStringList{});
}

} // namespace
