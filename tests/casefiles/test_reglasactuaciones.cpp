// The rules of case actions without a window: the price (truncated to cents in exact money, the
// hour as 0.04166666667 of a day), the prices typing clears, what saving an action sets off, the
// mail templates of predefined actions found on this machine, and, on a real database, the
// management window's statement, the listing of a group of predefined actions and INSERTA_AGENDA.
#include "support/entorno.h"

#include "core/util/carpetas.h"
#include "casefiles/reglasactuaciones.h"
#include "core/data/dm.h"
#include "core/state/globales.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

// Each block pairs a table of cases with a parameterized suite whose single test runs one library
// call per row, and gtest names each run after the row's nombre. PrintTo lets gtest show QString
// values as quoted text in failure messages. The price, trigger-plan, template and tab-title
// checks need no database, but the template checks write a temporary folder and set the global
// RutaCompartida, so every run sets it again first. BaseActuaciones fills one database per suite
// through static crear and destruir, and its codigos runs any SentenciaSQL over whatever database
// dm is on. Agenda instead builds a fresh database before each test, so appointments never carry
// over.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Every amount in the tables is decimal text turned into Currency, so expectations compare exact
// money values and never doubles.
Currency euros(const char* texto) { return Currency::deTexto(QString::fromLatin1(texto)); }

// ---------------------------------------------------------------- price

struct CasoPrecio {
    const char* nombre;
    const char *fijo, *horas, *porUnidad;
    int unidades;
    // The gap between these two times becomes a fraction of a day through DuracionActuacion before
    // any price is worked out.
    QTime inicio, fin;
    const char* importe; // four decimals
    const char* precio;  // truncated to cents
};

// Worked rows: 9:00 to 10:30 is 0.0625 of a day, and at 60 an hour that gives 90. A fixed 50
// beside 3 units at 10 still gives 50, so the fixed price is preferred over the units. 4 units at
// 12.50 give 50.
const CasoPrecio kPrecios[] = {
    {"hora_y_media_a_60", "0", "60", "0", 1, {9, 0}, {10, 30}, "90", "90"},
    // 16.6667 is truncated, not rounded.
    {"diez_minutos_a_100", "0", "100", "0", 1, {9, 0}, {9, 10}, "16.6667", "16.66"},
    {"el_fijo_gana", "50", "0", "10", 3, {9, 0}, {9, 0}, "50", "50"},
    {"cuatro_unidades_a_12_50", "0", "0", "12.50", 4, {9, 0}, {9, 0}, "50", "50"},
    // Truncating a double would give 0.28.
    {"fijo_de_0_29", "0.29", "0", "0", 1, {9, 0}, {9, 0}, "0.29", "0.29"},
    {"unidad_de_0_29_por_tres", "0", "0", "0.29", 3, {9, 0}, {9, 0}, "0.87", "0.87"},
    // The unit price only counts when above 0: the hourly one then does.
    {"unidades_sin_precio_usa_horas", "0", "30", "0", 5, {9, 0}, {11, 0}, "60", "60"},
    {"horas_iguales", "0", "100", "0", 1, {9, 0}, {9, 0}, "0", "0"},
    {"sin_precios", "0", "0", "0", 1, {9, 0}, {18, 0}, "0", "0"},
    // 8h20 at 45.55: 379.58333... rounded to 379.5833, truncated to 379.58.
    {"ocho_horas_veinte", "0", "45.55", "0", 1, {8, 0}, {16, 20}, "379.5833", "379.58"},
};

class Precios : public ::testing::TestWithParam<CasoPrecio> {};

// Both calls get the same inputs: the amount is kept to four decimals and the price is that amount
// cut down to cents.
TEST_P(Precios, ImporteYPrecio)
{
    const CasoPrecio& c = GetParam();
    // For the first row, 1.5 hours over 24 gives 0.0625.
    const double dias = DuracionActuacion(c.inicio, c.fin);
    EXPECT_EQ(ImporteActuacion(euros(c.fijo), euros(c.horas), euros(c.porUnidad), c.unidades, dias), euros(c.importe));
    EXPECT_EQ(PrecioActuacion(euros(c.fijo), euros(c.horas), euros(c.porUnidad), c.unidades, dias), euros(c.precio));
}

// The names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Actuaciones, Precios, ::testing::ValuesIn(kPrecios),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST(Actuaciones, DuracionComoHoraDeLaFechaCero)
{
    // 1.5 / 24 = 0.0625 exactly, so the double comparison is reliable here.
    EXPECT_DOUBLE_EQ(DuracionActuacion({9, 0}, {10, 30}), 0.0625);
    // The duration is given as a time of day on 30 December 1899, the date taken as day zero.
    EXPECT_EQ(TiempoActuacion({9, 0}, {10, 30}), QDateTime(QDate(1899, 12, 30), QTime(1, 30)));
    // Equal start and end times give midnight of that day-zero date, not an empty value.
    EXPECT_EQ(TiempoActuacion({9, 0}, {9, 0}), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(Actuaciones, TeclearUnPrecioBorraLosOtrosDos)
{
    // Each kind of typed price names the two other price columns, which are then to be cleared.
    EXPECT_EQ(PreciosQueSeBorran(PrecioTecleado::Fijo), QStringList({"IMPORTE_HORAS", "IMPORTE_UNIDADES"}));
    EXPECT_EQ(PreciosQueSeBorran(PrecioTecleado::Horas), QStringList({"IMPORTE_FIJO", "IMPORTE_UNIDADES"}));
    EXPECT_EQ(PreciosQueSeBorran(PrecioTecleado::Unidades), QStringList({"IMPORTE_FIJO", "IMPORTE_HORAS"}));
}

// ---------------------------------------------------------------- what a save sets off

enum class Cliente { ConCorreo, SinCorreo, SinPrincipal };

struct CasoPlan {
    const char* nombre;
    // These two flags pick the steps: a new action sets off its creation steps, and an action
    // saved as done sets off its finishing ones.
    bool nueva, realizada;
    // In the table, 57 merges on the case file (E.CODIGO = 40), 56 merges on the principal client
    // (CODIGO = 10), and 58 gives no merge step at all.
    int fuente; // of both templates
    Cliente cliente;
    QStringList pasos; // "tipo:plantilla|condicion|para" or "aviso:texto"
};

// Turns a step into one comparable line. Mail steps keep only the file name of the template, so
// "/plantillas/inicio.wrl" reads "inicio.wrl", and they end with the case file code.
QString describir(const PasoDisparo& p)
{
    const QString momento = p.alCrear ? QStringLiteral("crear ") : QStringLiteral("finalizar ");
    switch (p.tipo) {
    case PasoDisparo::Combinar: return momento + QStringLiteral("word:") + p.plantilla + QLatin1Char('|') + p.condicion;
    case PasoDisparo::Correo:
        return momento + QStringLiteral("mail:") + QFileInfo(p.plantilla).fileName() + QLatin1Char('|') + p.para + QLatin1Char('|')
               + p.asunto + QStringLiteral("|%1").arg(p.codExpediente);
    case PasoDisparo::Aviso: return momento + QStringLiteral("aviso:") + p.mensaje;
    }
    // Any tipo outside the three cases gives an empty text, which no expected step matches.
    return {};
}

// Built from the library's own message functions, so the table follows their wording; the two
// client messages name the creation and finishing templates.
const QString kSinCorreo = MensajeSinCorreoCliente();
const QString kSinPrincipal = MensajeSinClientePrincipal("CARTAINI");
const QString kSinPrincipalFin = MensajeSinClientePrincipal("CARTAFIN");

// Within each moment the merge step comes before the mail step. A missing client mail turns the
// mail step into a message. A missing principal client only stops the client-source merge, because
// the case-file merge is keyed on case file 40.
const CasoPlan kPlanes[] = {
    {"creacion_expediente_con_correo", true, false, 57, Cliente::ConCorreo,
     {"crear word:CARTAINI|AND E.CODIGO = 40", "crear mail:inicio.wrl|ana@ejemplo.es|Demanda de juicio verbal|40"}},
    {"creacion_cliente_con_correo", true, false, 56, Cliente::ConCorreo,
     {"crear word:CARTAINI|where c.cliente_potencial ='N' AND CODIGO = 10",
      "crear mail:inicio.wrl|ana@ejemplo.es|Demanda de juicio verbal|40"}},
    {"creacion_correo_vacio", true, false, 57, Cliente::SinCorreo, {"crear word:CARTAINI|AND E.CODIGO = 40", "crear aviso:" + kSinCorreo}},
    // A client template without a principal client is skipped with a message, not merged
    // with an empty code.
    {"creacion_cliente_sin_principal", true, false, 56, Cliente::SinPrincipal,
     {"crear aviso:" + kSinPrincipal, "crear aviso:" + kSinCorreo}},
    {"creacion_expediente_sin_principal", true, false, 57, Cliente::SinPrincipal,
     {"crear word:CARTAINI|AND E.CODIGO = 40", "crear aviso:" + kSinCorreo}},
    {"creacion_cliente_correo_vacio", true, false, 56, Cliente::SinCorreo,
     {"crear word:CARTAINI|where c.cliente_potencial ='N' AND CODIGO = 10", "crear aviso:" + kSinCorreo}},
    // A template of another source merges nothing.
    {"creacion_fuente_contrarios", true, false, 58, Cliente::ConCorreo,
     {"crear mail:inicio.wrl|ana@ejemplo.es|Demanda de juicio verbal|40"}},
    {"finalizacion_expediente", false, true, 57, Cliente::ConCorreo,
     {"finalizar word:CARTAFIN|AND E.CODIGO = 40", "finalizar mail:fin.wrl|ana@ejemplo.es|Demanda de juicio verbal|40"}},
    {"finalizacion_cliente_con_correo", false, true, 56, Cliente::ConCorreo,
     {"finalizar word:CARTAFIN|where c.cliente_potencial ='N' AND CODIGO = 10",
      "finalizar mail:fin.wrl|ana@ejemplo.es|Demanda de juicio verbal|40"}},
    {"finalizacion_expediente_correo_vacio", false, true, 57, Cliente::SinCorreo,
     {"finalizar word:CARTAFIN|AND E.CODIGO = 40", "finalizar aviso:" + kSinCorreo}},
    {"finalizacion_expediente_sin_principal", false, true, 57, Cliente::SinPrincipal,
     {"finalizar word:CARTAFIN|AND E.CODIGO = 40", "finalizar aviso:" + kSinCorreo}},
    {"finalizacion_cliente_sin_principal", false, true, 56, Cliente::SinPrincipal,
     {"finalizar aviso:" + kSinPrincipalFin, "finalizar aviso:" + kSinCorreo}},
    {"finalizacion_correo_vacio", false, true, 56, Cliente::SinCorreo,
     {"finalizar word:CARTAFIN|where c.cliente_potencial ='N' AND CODIGO = 10", "finalizar aviso:" + kSinCorreo}},
    // A new action saved already done: creation first, then finishing.
    {"nueva_y_realizada", true, true, 57, Cliente::ConCorreo,
     {"crear word:CARTAINI|AND E.CODIGO = 40", "crear mail:inicio.wrl|ana@ejemplo.es|Demanda de juicio verbal|40",
      "finalizar word:CARTAFIN|AND E.CODIGO = 40", "finalizar mail:fin.wrl|ana@ejemplo.es|Demanda de juicio verbal|40"}},
    // An edited action still pending sets off nothing.
    {"editada_pendiente", false, false, 57, Cliente::ConCorreo, {}},
};

// Every plan shares case file 40 and predefined action 3. The last member of each template is the
// mail file already found on disk.
DatosDisparo datos(const CasoPlan& c)
{
    DatosDisparo d;
    d.nueva = c.nueva;
    d.realizada = c.realizada;
    d.codExpediente = 40;
    d.codPredefinida = 3;
    d.hayPredefinida = true;
    d.descripcionPredefinida = QStringLiteral("Demanda de juicio verbal");
    d.alCrear = {"CARTAINI", c.fuente, "inicio.wrl", "/plantillas/inicio.wrl"};
    d.alFinalizar = {"CARTAFIN", c.fuente, "fin.wrl", "/plantillas/fin.wrl"};
    // SinPrincipal leaves clientePrincipal unset.
    if (c.cliente != Cliente::SinPrincipal) d.clientePrincipal = 10;
    if (c.cliente == Cliente::ConCorreo) d.mailCliente = QStringLiteral(" ana@ejemplo.es ");
    return d;
}

class Planes : public ::testing::TestWithParam<CasoPlan> {};

TEST_P(Planes, PasosEnOrden)
{
    QStringList pasos;
    // Steps are compared in the order PlanDisparadores returns them, so any reordering fails the
    // test.
    for (const PasoDisparo& p : PlanDisparadores(datos(GetParam()))) pasos << describir(p);
    EXPECT_EQ(pasos, GetParam().pasos);
}

INSTANTIATE_TEST_SUITE_P(Actuaciones, Planes, ::testing::ValuesIn(kPlanes), [](const auto& i) { return std::string(i.param.nombre); });

TEST(Actuaciones, PlanSinPredefinidaOPlantillasVaciasOPerdidas)
{
    DatosDisparo d = datos(kPlanes[0]);
    // A predefined code of 0 means no predefined action, so nothing is set off.
    d.codPredefinida = 0;
    EXPECT_TRUE(PlanDisparadores(d).isEmpty());
    d = datos(kPlanes[0]);
    d.hayPredefinida = false; // deleted from the catalogue meanwhile
    EXPECT_TRUE(PlanDisparadores(d).isEmpty());
    // Blank names are no templates.
    d = datos(kPlanes[0]);
    // Only the creation template matters for a new pending action, so blank names here leave the
    // plan empty.
    d.alCrear = {"   ", 57, "  ", ""};
    EXPECT_TRUE(PlanDisparadores(d).isEmpty());
    // A mail template that cannot be found is told, never skipped in silence.
    d = datos(kPlanes[0]);
    // With the mail file not found, the plan keeps the merge step and replaces the mail with a
    // message naming the stored file: two steps.
    d.alCrear.ficheroMail.clear();
    const QList<PasoDisparo> pasos = PlanDisparadores(d);
    ASSERT_EQ(pasos.size(), 2);
    EXPECT_EQ(pasos[1].tipo, PasoDisparo::Aviso);
    EXPECT_EQ(pasos[1].mensaje, MensajeSinPlantillaCorreo("inicio.wrl"));
    // The subject is the description's first 120 characters.
    d = datos(kPlanes[0]);
    // 130 characters in, 120 out as the mail subject.
    d.descripcionPredefinida = QString(130, QLatin1Char('x'));
    EXPECT_EQ(PlanDisparadores(d).last().asunto, QString(120, QLatin1Char('x')));
}

// ---------------------------------------------------------------- mail templates

struct CasoPlantilla {
    const char* nombre;
    const char* guardada;  // %C stands for the templates folder
    const char* esperada;  // "" none; %C the folder
};

// A relative name resolves inside the folder. A path from another machine is matched by file name
// alone, ignoring case (CITA.WRL finds cita.wrl). "../secreto.wrl" exists on disk but lies outside
// the folder, so it is not returned. Blank gives nothing.
const CasoPlantilla kPlantillas[] = {
    {"relativa", "cita.wrl", "%C/cita.wrl"},
    {"relativa_en_subcarpeta", "civil/demanda.wrl", "%C/civil/demanda.wrl"},
    {"absoluta_dentro", "%C/cita.wrl", "%C/cita.wrl"},
    // Paths written on another machine are found by their file name, capitals aside.
    {"windows_por_nombre", "C:\\PLEITORA\\CORREOS\\CITA.WRL", "%C/cita.wrl"},
    {"otra_maquina_por_nombre", "/home/otro/correos/cita.wrl", "%C/cita.wrl"},
    {"no_existe", "C:\\CORREOS\\PERDIDA.WRL", ""},
    {"relativa_que_sale_de_la_carpeta", "../secreto.wrl", ""},
    {"vacia", "  ", ""},
};

class Plantillas : public ::testing::TestWithParam<CasoPlantilla> {};

TEST_P(Plantillas, FicheroEncontrado)
{
    QTemporaryDir raiz;
    // RutaCompartida is global state that the template functions read; each run points it at its
    // own temporary root.
    RutaCompartida = raiz.path();
    const QString carpeta = CarpetaPlantillasCorreo();
    // The templates folder is always ARCHIVOS/PLANTILLAS_CORREO under the shared path.
    ASSERT_EQ(carpeta, raiz.path() + "/ARCHIVOS/PLANTILLAS_CORREO");
    // Creates the templates folder together with its civil subfolder.
    ASSERT_TRUE(QDir().mkpath(carpeta + "/civil"));
    // secreto.wrl sits one level above the templates folder, so a relative path climbing out of
    // the folder has a real file to reach.
    for (const QString& f : {carpeta + "/cita.wrl", carpeta + "/civil/demanda.wrl", raiz.path() + "/ARCHIVOS/secreto.wrl"}) {
        QFile x(f);
        // Opening for writing creates the empty file, and QFile closes it at the end of each pass.
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    }
    // Rows with "" stay empty after the replacement, standing for "no file found".
    auto sustituir = [&](const char* t) { return QString::fromUtf8(t).replace("%C", carpeta); };
    EXPECT_EQ(FicheroPlantillaCorreo(sustituir(GetParam().guardada)), sustituir(GetParam().esperada));
}

INSTANTIATE_TEST_SUITE_P(Actuaciones, Plantillas, ::testing::ValuesIn(kPlantillas),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST(Actuaciones, PlantillaGuardadaRelativaALaCarpeta)
{
    RutaCompartida = QStringLiteral("/srv/despacho");
    // A path inside the templates folder is stored relative to it.
    EXPECT_EQ(RutaGuardadaPlantillaCorreo("/srv/despacho/ARCHIVOS/PLANTILLAS_CORREO/civil/cita.wrl"), "civil/cita.wrl");
    // A sibling folder whose name only begins like the templates folder stays absolute, so the
    // check is by folder and not by text prefix.
    EXPECT_EQ(RutaGuardadaPlantillaCorreo("/srv/despacho/ARCHIVOS/PLANTILLAS_CORREO_VIEJAS/cita.wrl"),
              "/srv/despacho/ARCHIVOS/PLANTILLAS_CORREO_VIEJAS/cita.wrl");
    EXPECT_EQ(RutaGuardadaPlantillaCorreo(""), "");
}

TEST(Actuaciones, TituloDePestana)
{
    // 18 fidelity titles and 17 work titles; default titles count from 1, so index 4 reads "Grupo
    // 5".
    EXPECT_EQ(TitulosFidelizacion().size(), 18);
    EXPECT_EQ(TitulosTrabajo().size(), 17);
    EXPECT_EQ(TitulosFidelizacion().at(4), "Grupo 5");
    EXPECT_EQ(TitulosTrabajo().at(16), "Grupo 17");
    // The name is trimmed; a blank name falls back to the second argument.
    EXPECT_EQ(TituloPestana("  Penal  ", "Jurídico"), "Penal");
    EXPECT_EQ(TituloPestana("   ", "Jurídico"), "Jurídico");
}

// ---------------------------------------------------------------- on the database

// Case files, parties and actions the statements run over.
class BaseActuaciones {
public:
    // Action 106 carries 30.12.1899, the value of an emptied date, and action 105 has a time of
    // day on 05.02.2024.
    static void crear()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        for (const char* s : {
                 "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                 "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'N')",
                 "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'García Pérez, Juan', 'N')",
                 "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (12, 'O''BRIEN, SEAN', 'N')",
                 "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (20, 'CONSTRUCCIONES ÁLVAREZ SL')",
                 "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (1, 7, 2024)",
                 "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (2, 8, 2024)",
                 "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (3, 1, 2023)",
                 // Case file 1 has both GARCÍA clients: its actions are listed once each.
                 "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (1, 10)",
                 "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (1, 11)",
                 "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (2, 12)",
                 "INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (2, 20)",
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                 "VALUES (101, 1, 'Citación a juicio', '10.01.2024', 'N', 0)",
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                 "VALUES (102, 1, 'Escrito de alegaciones', '05.02.2024', 'S', 5)",
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                 "VALUES (103, 2, 'LLAMADA AL CLIENTE D''ORS', '01.01.2024', 'S', 0)",
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                 "VALUES (104, 3, 'Recurso de apelación', '31.12.2023', 'N', 5)",
                 // The last day of a range counts whatever its time of day.
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                 "VALUES (105, 2, 'Vista', '05.02.2024 17:30', 'N', 0)",
                 // Its date box was emptied: listed whenever no date is asked for.
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                 "VALUES (106, 3, 'Nota sin fecha', '30.12.1899', 'S', 0)",
             })
            dm->ejecutar(QString::fromUtf8(s));
    }
    // Only the database is dropped; every row lives in it.
    static void destruir() { bd.reset(); }

    // Runs the statement with its bound parameters and returns the CODIGO column in the order the
    // statement gives.
    static QList<int> codigos(const SentenciaSQL& s)
    {
        fb::Sentencia q(dm->datos, dm->transacion, s.sql);
        q.setParams(s.parametros);
        q.ejecutar();
        QList<int> r;
        while (q.siguiente()) r << q.valor("CODIGO").toInt();
        return r;
    }

    // One database for every suite that uses BaseActuaciones; SetUpTestSuite creates it and
    // TearDownTestSuite drops it.
    static inline std::unique_ptr<prueba::BaseDatosPrueba> bd;
};

struct CasoFiltro {
    const char* nombre;
    std::function<void(FiltroActuaciones&)> filtro;
    QList<int> esperadas; // in the statement's order
    // Passed as the restricted-user flag; "S" makes the statement keep only the given user's
    // actions.
    QString soloSus = QStringLiteral("N");
};

// rango_de_fechas shows the last day counting whole: 105 at 17:30 on 05.02.2024 is kept.
// cliente_y_contrario finds nothing because both names must match the same case file, and GARCÍA
// is in 1 while ÁLVAREZ is in 2. A text of fifty '%' finds nothing, so '%' is taken as typed.
const CasoFiltro kFiltros[] = {
    {"todas_por_fecha", [](FiltroActuaciones&) {}, {106, 104, 103, 101, 102, 105}},
    {"pendientes_por_estado", [](FiltroActuaciones& f) { f.estado = EstadoActuaciones::Pendientes; f.orden = OrdenActuaciones::Estado; },
     {101, 104, 105}},
    {"realizadas", [](FiltroActuaciones& f) { f.estado = EstadoActuaciones::Realizadas; }, {106, 103, 102}},
    {"por_expediente", [](FiltroActuaciones& f) { f.orden = OrdenActuaciones::Expediente; f.hasta = QDate(2024, 1, 31); },
     {101, 103, 104, 106}},
    {"rango_de_fechas", [](FiltroActuaciones& f) { f.desde = QDate(2024, 1, 1); f.hasta = QDate(2024, 2, 5); }, {103, 101, 102, 105}},
    {"solo_desde", [](FiltroActuaciones& f) { f.desde = QDate(2024, 1, 10); }, {101, 102, 105}},
    {"usuario", [](FiltroActuaciones& f) { f.usuario = 5; }, {104, 102}},
    // Capitals and accents do not matter.
    {"texto_sin_acento", [](FiltroActuaciones& f) { f.texto = "citacion"; }, {101}},
    {"texto_con_comilla", [](FiltroActuaciones& f) { f.texto = "d'ors"; }, {103}},
    // Both clients of case file 1 match; each action once.
    {"cliente_dos_coincidencias", [](FiltroActuaciones& f) { f.cliente = "garcia"; }, {101, 102}},
    {"cliente_con_comilla", [](FiltroActuaciones& f) { f.cliente = "o'brien"; }, {103, 105}},
    {"contrario", [](FiltroActuaciones& f) { f.contrario = "alvarez"; f.estado = EstadoActuaciones::Pendientes; }, {105}},
    {"cliente_y_contrario", [](FiltroActuaciones& f) { f.cliente = "GARCÍA"; f.contrario = "ÁLVAREZ"; }, {}},
    // Typed text never becomes SQL; a text as long as the name still binds.
    {"inyeccion", [](FiltroActuaciones& f) { f.cliente = QString("' OR 1=1 --").leftJustified(50, 'x'); f.texto = QString(50, QLatin1Char('%')); }, {}},
    // A restricted user gets his own actions whatever the user list says.
    {"restringido", [](FiltroActuaciones& f) { f.usuario = 5; }, {106, 103, 101, 105}, QStringLiteral("S")},
};

// The database is filled once for all rows, so no row may change it.
class FiltrosActuaciones : public ::testing::TestWithParam<CasoFiltro> {
public:
    static void SetUpTestSuite() { BaseActuaciones::crear(); }
    static void TearDownTestSuite() { BaseActuaciones::destruir(); }
};

TEST_P(FiltrosActuaciones, Listadas)
{
    FiltroActuaciones f;
    GetParam().filtro(f);
    // The third argument is the user code. In the restricted row it is 0, so user 0's actions are
    // listed although the filter asks for user 5.
    EXPECT_EQ(BaseActuaciones::codigos(SentenciaGestionActuaciones(f, GetParam().soloSus, 0)), GetParam().esperadas);
}

INSTANTIATE_TEST_SUITE_P(Actuaciones, FiltrosActuaciones, ::testing::ValuesIn(kFiltros),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(FiltrosActuaciones, TodasYLasDelUsuarioRestringido)
{
    // The restricted call for user 5 keeps only 102 and 104, that user's actions.
    EXPECT_EQ(BaseActuaciones::codigos(SentenciaTodasActuaciones("N", 0, true)), QList<int>({101, 102, 103, 104, 105, 106}));
    EXPECT_EQ(BaseActuaciones::codigos(SentenciaTodasActuaciones("S", 5, true)), QList<int>({102, 104}));
    // With a default filter the first row is 106, whose case file 3 is number 1 of 2023; this
    // checks that the statement returns the case file's number and year.
    const SentenciaSQL s = SentenciaGestionActuaciones({}, "N", 0);
    fb::Sentencia q(dm->datos, dm->transacion, s.sql);
    q.setParams(s.parametros);
    q.ejecutar();
    ASSERT_TRUE(q.siguiente());
    EXPECT_EQ(q.valor("NUMERO").toInt(), 1);
    EXPECT_EQ(q.valor("ANO").toInt(), 2023);
}

// "CIT" in Jurídico: only that group's actions that begin with it, by their order.
TEST(Actuaciones, ListadoDeUnGrupo)
{
    // A database of its own for this test; BaseActuaciones::codigos runs over whatever database dm
    // is on, so it works here too.
    prueba::BaseDatosPrueba bd;
    for (const char* s : {"INSERT INTO ACTUACIONES (CODIGO, GRUPO, ORDEN, DESCRIPCION) VALUES (1, 'Jurídico', 3, 'CITACIÓN TESTIGOS')",
                          "INSERT INTO ACTUACIONES (CODIGO, GRUPO, ORDEN, DESCRIPCION) VALUES (2, 'Jurídico', 1, 'Citación a juicio')",
                          "INSERT INTO ACTUACIONES (CODIGO, GRUPO, ORDEN, DESCRIPCION) VALUES (3, 'Jurídico', 2, 'RECITAL')",
                          "INSERT INTO ACTUACIONES (CODIGO, GRUPO, ORDEN, DESCRIPCION) VALUES (4, 'Fiscal', 0, 'CITA EN HACIENDA')"})
        dm->ejecutar(QString::fromUtf8(s));
    // "cit" finds 2 and 1 by their ORDEN (1, then 3), whatever the capitals and accents. RECITAL
    // holds "cit" but does not begin with it, and the Fiscal row belongs to another group.
    EXPECT_EQ(BaseActuaciones::codigos(SentenciaActuacionesGrupo("Jurídico", "cit")), QList<int>({2, 1}));
    EXPECT_EQ(BaseActuaciones::codigos(SentenciaActuacionesGrupo("Jurídico", "")), QList<int>({2, 3, 1}));
    // A group with no predefined actions gives an empty list, not an error.
    EXPECT_EQ(BaseActuaciones::codigos(SentenciaActuacionesGrupo("Grupo 5", "")), QList<int>());
}

// ---------------------------------------------------------------- INSERTA_AGENDA

class Agenda : public ::testing::Test {
protected:
    // A fresh database for every test, so appointment counts and IDs start from nothing each time.
    void SetUp() override
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'N')");
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'PÉREZ, LUIS', 'N')");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (1, 7, 2024)");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (2, 8, 2024)");
        // The first client linked becomes the principal one; case file 2 has none.
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (1, 11)");
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (1, 10)");
    }
    // Writes or rewrites the action by its code and then calls INSERTA_AGENDA on it, so a second
    // call with the same code works on the same action.
    void actuacion(int codigo, int expediente, const QString& aviso, const QDateTime& hora, const QString& descripcion)
    {
        dm->ejecutar("UPDATE OR INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, CODUSUARIO, AVISO_EN_AGENDA, "
                     "HORAAVISO) VALUES (:C, :E, :D, 0, :A, :H) MATCHING (CODIGO)",
                     {{"C", codigo}, {"E", expediente}, {"D", descripcion}, {"A", aviso}, {"H", hora}});
        dm->procedimiento("INSERTA_AGENDA", {{"CODACTUACION", codigo}});
    }
    // An empty map means the action has no appointment.
    QVariantMap cita(int codigo)
    {
        return dm->primeraFila("SELECT * FROM AGENDA WHERE CODACTUACION = :C", {{"C", codigo}});
    }
    int citas() { return dm->escalar("SELECT COUNT(*) FROM AGENDA").toInt(); }

    std::unique_ptr<prueba::BaseDatosPrueba> bd;
};

TEST_F(Agenda, AvisoHaceLaCitaConLosCodigosDeLaAgenda)
{
    const QDateTime hora(QDate(2024, 3, 5), QTime(8, 0));
    // The 250-character description is cut to 200 for CAPTION.
    actuacion(50, 1, "S", hora, QString(250, QLatin1Char('a')));
    const QVariantMap c = cita(50);
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c["TIPE"].toInt(), 0);
    EXPECT_EQ(c["OPTIONS"].toInt(), 2);
    EXPECT_EQ(c["STATE"].toInt(), 2);
    EXPECT_TRUE(c["LABELCOLOR"].isNull());
    EXPECT_EQ(c["INICIO"].toDateTime(), hora);
    EXPECT_EQ(c["FINISH"].toDateTime(), hora.addSecs(30 * 60)); // the office's appointment length
    EXPECT_EQ(c["ACTUALSTART"].toDateTime(), hora);
    EXPECT_EQ(c["REMINDERDATE"].toDateTime(), hora);
    EXPECT_EQ(c["REMINDERMINUTES"].toInt(), 0);
    EXPECT_EQ(c["CAPTION"].toString(), QString(200, QLatin1Char('a')));
    EXPECT_EQ(c["CODUSUARIO"].toInt(), 0);
    // Client 11 was linked first to case file 1, so it is the principal one.
    EXPECT_EQ(c["CODCLIENTE"].toInt(), 11);
    EXPECT_GT(c["ID"].toInt(), 0);
}

TEST_F(Agenda, GuardarOtraVezActualizaLaMismaCitaYConservaLaEtiqueta)
{
    actuacion(50, 2, "S", QDateTime(QDate(2024, 3, 5), QTime(8, 0)), "Vista");
    const int id = cita(50)["ID"].toInt();
    EXPECT_TRUE(cita(50)["CODCLIENTE"].isNull()); // no principal client
    // Changes made in the agenda itself, which a later save must keep.
    dm->ejecutar("UPDATE AGENDA SET LABELCOLOR = 255, STATE = 1 WHERE ID = :I", {{"I", id}});
    // The next save must take its length from this setting: 45 minutes.
    dm->ejecutar("UPDATE AGENDA_CONFIGURACION SET INTERVALO_CITAS = 45");
    const QDateTime nueva(QDate(2024, 3, 6), QTime(10, 15));
    actuacion(50, 2, "S", nueva, "Vista aplazada");
    // Saving again updates the existing appointment and never adds a second one.
    EXPECT_EQ(citas(), 1);
    const QVariantMap c = cita(50);
    EXPECT_EQ(c["ID"].toInt(), id);
    EXPECT_EQ(c["INICIO"].toDateTime(), nueva);
    EXPECT_EQ(c["FINISH"].toDateTime(), nueva.addSecs(45 * 60));
    EXPECT_EQ(c["CAPTION"].toString(), "Vista aplazada");
    EXPECT_EQ(c["LABELCOLOR"].toInt(), 255);
    EXPECT_EQ(c["STATE"].toInt(), 1);
}

TEST_F(Agenda, SinAvisoOSinDiaNoHayCita)
{
    actuacion(50, 1, "S", QDateTime(QDate(2024, 3, 5), QTime(8, 0)), "Vista");
    actuacion(51, 1, "S", QDateTime(QDate(2024, 3, 5), QTime(9, 0)), "Otra");
    EXPECT_EQ(citas(), 2);
    // Turning the reminder off removes the action's appointment.
    actuacion(50, 1, "N", QDateTime(QDate(2024, 3, 5), QTime(8, 0)), "Vista");
    EXPECT_TRUE(cita(50).isEmpty());
    // The empty reminder day (30.12.1899) places no appointment.
    actuacion(51, 1, "S", QDateTime(QDate(1899, 12, 30), QTime(8, 0)), "Otra");
    // Both appointments are gone now: 50 had its reminder turned off and 51 has the empty day.
    EXPECT_EQ(citas(), 0);
    // A missing setting gives half an hour.
    dm->ejecutar("UPDATE AGENDA_CONFIGURACION SET INTERVALO_CITAS = NULL");
    actuacion(52, 1, "S", QDateTime(QDate(2024, 3, 5), QTime(8, 0)), "Tercera");
    // With no setting, 8:00 ends at 8:30.
    EXPECT_EQ(cita(52)["FINISH"].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    // One reminder per action: the database refuses a second one.
    EXPECT_THROW(dm->ejecutar("INSERT INTO AGENDA (ID, CODACTUACION) VALUES (9999, 52)"), fb::ErrorBD);
}

} // namespace
