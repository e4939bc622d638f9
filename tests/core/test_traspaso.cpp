// The one-time conversion of the stored accounts to IBAN, on a real database: which rows get a
// prefix and which are left alone, that every phase is durable when it ends, that an interrupted
// run keeps what it finished and leaves the marker unset, and that the next run completes.
// Expected check digits were worked by hand from MOD 97-10 over the 20 digits + "ES00"
// ("142800"): 98 - (n mod 97).
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/iban/traspaso.h"

#include <gtest/gtest.h>

#include <QStringList>

using prueba::BaseDatosPrueba;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A stored account without IBAN prefix and the prefix the conversion must leave in the row. A
// NULL part is written as nullptr. `antes` is the prefix the row holds before the run.
struct Caso {
    const char* nombre;
    const char* antes;
    const char* banco;
    const char* sucursal;
    const char* dc;
    const char* cuenta;
    const char* despues;
};

const Caso casos[] = {
    {"CaixaBank", nullptr, "2100", "0418", "45", "0200051332", "ES91"},
    {"CheckDigitsBelow10", "", "4051", "4138", "30", "3340524785", "ES05"},
    {"Santander", nullptr, "0049", "1500", "05", "1234567892", "ES60"},
    {"Cajamar", "", "3058", "0990", "27", "2123456789", "ES30"},
    // Parts with blanks around them are trimmed first.
    {"Blanks", nullptr, "2100", " 418", "45", "200051332 ", "ES91"},
    {"BBVA", "", "0182", "0000", "94", "0201234567", "ES39"},
    // Parts stored short are filled with '0' to their widths, as a save fills them: the prefix
    // is the one of the whole account, never one computed over 19 digits.
    {"ShortParts", nullptr, "2100", "418", "45", "200051332", "ES91"},
    {"ShortNumber", "", "75", "1", "11", "123", "ES32"},
    {"NoBranchNorControl", nullptr, "2100", nullptr, nullptr, "0200051332", "ES22"},
    // Not a whole Spanish account: left exactly as it was.
    {"CashPseudoAccount", nullptr, "CAJA", "OFIC", "00", "0000000000", nullptr},
    {"CashPseudoAccountEmpty", "", "CAJA", "OFIC", "", "0000000000", ""},
    {"ForeignAccount", nullptr, "NWBK", "6016", "13", "31926819", nullptr},
    {"LettersInNumber", "", "2100", "0418", "45", "02000513X2", ""},
    {"NoBank", nullptr, "", "0418", "45", "0200051332", nullptr},
    {"NullBank", "", nullptr, "0418", "45", "0200051332", ""},
    {"BlankInside", nullptr, "21 0", "0418", "45", "0200051332", nullptr},
    // Not selected at all: no account number, or a prefix already there (even a wrong one).
    {"NoNumber", nullptr, "2100", "0418", "45", "", nullptr},
    {"NullNumber", "", "2100", "0418", "45", nullptr, ""},
    {"BlankNumber", nullptr, "2100", "0418", "45", "   ", nullptr},
    {"PrefixAlreadyThere", "ES00", "2100", "0418", "45", "0200051332", "ES00"},
    {"ForeignPrefixAlreadyThere", "FR76", "3000", "6000", "01", "1234567890", "FR76"},
    {"CashPrefixAlreadyThere", "CAJA", "CAJA", "OFIC", "00", "0000000000", "CAJA"},
};
constexpr int numCasos = int(sizeof casos / sizeof casos[0]);
// Rows of each table the conversion gives a prefix, and rows it reads but cannot convert.
constexpr int convertibles = 9;
constexpr int noConvertibles = 7;

QVariant texto(const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); }

// The cases as clients 1..n, invoices 101.. and pro-formas 201..; the office row gets a short
// account (bank 0075, branch 0001, control 11, number 123 -> 00750001110000000123 -> ES32).
void sembrar(Tdm& m)
{
    for (int i = 0; i < numCasos; ++i) {
        const Caso& c = casos[i];
        const QVariantMap p{{"CODIGO", i + 1},      {"NOMBRE", QString::fromUtf8(c.nombre)}, {"IBAN", texto(c.antes)},
                            {"BANCO", texto(c.banco)}, {"SUCURSAL", texto(c.sucursal)},      {"DC", texto(c.dc)},
                            {"CUENTA", texto(c.cuenta)}};
        m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, IBAN, BANCO, SUCURSAL, DC, CUENTA) "
                   "VALUES (:CODIGO, :NOMBRE, :IBAN, :BANCO, :SUCURSAL, :DC, :CUENTA)",
                   p);
        for (const char* tabla : {"VOLUNTA", "PRE_VOLUNTA"}) {
            QVariantMap q = p;
            q["CODIGO"] = i + 1 + (QByteArray(tabla) == "VOLUNTA" ? 100 : 200);
            m.ejecutar(QStringLiteral("INSERT INTO %1 (CODRECAUDACION, CLIENTE_APEYNOM, CLIENTE_IBAN, CLIENTE_BANCO, "
                                      "CLIENTE_SUCURSAL, CLIENTE_DC, CLIENTE_CUENTA) "
                                      "VALUES (:CODIGO, :NOMBRE, :IBAN, :BANCO, :SUCURSAL, :DC, :CUENTA)")
                           .arg(QLatin1String(tabla)),
                       q);
        }
    }
    m.ejecutar("UPDATE EMPRESA SET IBAN = NULL, BANCO = '75', SUCURSAL = '1', DC = '11', CUENTA = '123'");
    m.ejecutar("UPDATE CONFIGURACION SET NORMA_SEPA = NULL");
}

// The IBAN column of every row, as one list per table (NULL shown as "<null>"), read through
// the given attachment.
struct Estado {
    QStringList clientes, recibos, proformas;
    QString empresa;
    QString marca;
    bool operator==(const Estado&) const = default;
};

QString leido(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

Estado leer(Tdm& m)
{
    Estado e;
    auto columna = [&](const QString& sql, QStringList& lista) {
        fb::Sentencia s(m.datos, m.transacion, sql);
        s.ejecutar();
        while (s.siguiente()) lista << leido(s.valor(0));
    };
    columna("SELECT IBAN FROM CLIENTES ORDER BY CODIGO", e.clientes);
    columna("SELECT CLIENTE_IBAN FROM VOLUNTA ORDER BY CODRECAUDACION", e.recibos);
    columna("SELECT CLIENTE_IBAN FROM PRE_VOLUNTA ORDER BY CODRECAUDACION", e.proformas);
    e.empresa = leido(m.escalar("SELECT IBAN FROM EMPRESA"));
    e.marca = leido(m.escalar("SELECT NORMA_SEPA FROM CONFIGURACION"));
    return e;
}

QStringList antes()
{
    QStringList l;
    for (const Caso& c : casos) l << (c.antes ? QString::fromUtf8(c.antes) : QStringLiteral("<null>"));
    return l;
}

QStringList despues()
{
    QStringList l;
    for (const Caso& c : casos) l << (c.despues ? QString::fromUtf8(c.despues) : QStringLiteral("<null>"));
    return l;
}

} // namespace

TEST(TraspasoCCC, ConvierteCadaCuentaCompletaYDejaLasDemas)
{
    BaseDatosPrueba bd;
    sembrar(bd.modulo());
    ASSERT_TRUE(TraspasoCCC::pendiente(bd.modulo()));

    const auto r = TraspasoCCC::ejecutar(bd.modulo());

    const Estado e = leer(bd.modulo());
    for (int i = 0; i < numCasos; ++i) {
        SCOPED_TRACE(casos[i].nombre);
        EXPECT_EQ(e.clientes.value(i), despues().value(i));
        EXPECT_EQ(e.recibos.value(i), despues().value(i));
        EXPECT_EQ(e.proformas.value(i), despues().value(i));
    }
    EXPECT_EQ(e.empresa, "ES32");
    EXPECT_EQ(e.marca, "X");
    EXPECT_FALSE(TraspasoCCC::pendiente(bd.modulo()));
    for (int f : {TraspasoCCC::Clientes, TraspasoCCC::Recibos, TraspasoCCC::Proformas}) {
        EXPECT_EQ(r.convertidas[f], convertibles) << f;
        EXPECT_EQ(r.omitidas[f], noConvertibles) << f;
    }
    EXPECT_EQ(r.convertidas[TraspasoCCC::Empresa], 1);
    EXPECT_EQ(r.omitidas[TraspasoCCC::Empresa], 0);

    // The account columns themselves are never touched.
    const QVariantMap corta = bd.modulo().primeraFila(
        "SELECT BANCO || '/' || SUCURSAL || '/' || DC || '/' || CUENTA AS PARTES FROM CLIENTES WHERE APEYNOM = 'ShortParts'");
    EXPECT_EQ(corta.value("PARTES").toString(), "2100/418/45/200051332");

    // Another workstation sees it all once the conversion has returned.
    auto otra = bd.segundaConexion();
    EXPECT_EQ(leer(*otra), e);

    // A second run finds nothing more to do and changes nothing: the rows it cannot convert do
    // not keep the conversion going.
    const auto r2 = TraspasoCCC::ejecutar(bd.modulo());
    EXPECT_EQ(leer(bd.modulo()), e);
    EXPECT_EQ(r2.convertidas, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(TraspasoCCC, CadaFaseEsDefinitivaAlTerminarYVanEnOrden)
{
    BaseDatosPrueba bd;
    sembrar(bd.modulo());
    auto otra = bd.segundaConexion();

    QStringList sucesos;
    QList<Estado> vistos; // what another workstation sees when each phase has ended
    TraspasoCCC::Avisos avisos;
    avisos.inicioFase = [&](int f) { sucesos << QStringLiteral("inicio %1").arg(f); };
    avisos.filaHecha = [&] {
        if (!sucesos.last().startsWith("filas")) sucesos << QStringLiteral("filas 0");
        sucesos.last() = QStringLiteral("filas %1").arg(sucesos.last().mid(6).toInt() + 1);
    };
    avisos.finFase = [&](int f) {
        sucesos << QStringLiteral("fin %1").arg(f);
        vistos << leer(*otra);
    };
    TraspasoCCC::ejecutar(bd.modulo(), avisos);

    const QString n = QString::number(convertibles + noConvertibles); // the rows selected
    EXPECT_EQ(sucesos, (QStringList{"inicio 0", "filas " + n, "fin 0", "inicio 1", "filas 1", "fin 1", "inicio 2",
                                    "filas " + n, "fin 2", "inicio 3", "filas " + n, "fin 3"}));
    ASSERT_EQ(vistos.size(), 4);
    EXPECT_EQ(vistos[0].clientes, despues());
    EXPECT_EQ(vistos[0].empresa, "<null>");
    EXPECT_EQ(vistos[1].empresa, "ES32");
    EXPECT_EQ(vistos[1].recibos, antes());
    EXPECT_EQ(vistos[2].recibos, despues());
    EXPECT_EQ(vistos[2].proformas, antes());
    EXPECT_EQ(vistos[3].proformas, despues());
    // The marker comes last, after every phase.
    EXPECT_EQ(vistos[3].marca, "<null>");
    EXPECT_EQ(leer(*otra).marca, "X");
}

TEST(TraspasoCCC, UnaInterrupcionConservaLasFasesTerminadasYLaSiguienteVezTermina)
{
    BaseDatosPrueba bd;
    sembrar(bd.modulo());
    // Another workstation is editing one invoice (its update not yet committed): the conversion
    // cannot write that row and stops in the invoice phase.
    auto otra = bd.segundaConexion();
    bd.modulo().setEsperaBloqueo(1);
    auto unidad = std::make_unique<UnidadTrabajo>(*otra);
    otra->ejecutar("UPDATE VOLUNTA SET CLIENTE_NIF = '12345678Z' WHERE CODRECAUDACION = 104");

    try {
        TraspasoCCC::ejecutar(bd.modulo());
        FAIL() << "the conversion went over a locked row";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esBloqueo()) << e.mensaje().toStdString();
    }

    // Clients and the office are converted and durable; nothing of the invoice phase remains
    // (not even the rows before the locked one); the marker is unset.
    const Estado visto = leer(*otra);
    EXPECT_EQ(visto.clientes, despues());
    EXPECT_EQ(visto.empresa, "ES32");
    EXPECT_EQ(visto.recibos, antes());
    EXPECT_EQ(visto.proformas, antes());
    EXPECT_EQ(visto.marca, "<null>");
    EXPECT_EQ(leer(bd.modulo()), visto);
    EXPECT_TRUE(TraspasoCCC::pendiente(bd.modulo()));

    // The other workstation lets go; the next start converts the rest.
    unidad.reset();
    const auto r = TraspasoCCC::ejecutar(bd.modulo());
    EXPECT_EQ(r.convertidas, (std::array<int, 4>{0, 0, convertibles, convertibles}));
    const Estado final = leer(*otra);
    EXPECT_EQ(final.clientes, despues());
    EXPECT_EQ(final.recibos, despues());
    EXPECT_EQ(final.proformas, despues());
    EXPECT_EQ(final.marca, "X");
}

TEST(TraspasoCCC, SinFilaDeConfiguracionLaCreaMarcada)
{
    // A database that lost its configuration row would otherwise run the conversion at every start.
    BaseDatosPrueba bd;
    bd.modulo().ejecutar("DELETE FROM CONFIGURACION");
    ASSERT_TRUE(TraspasoCCC::pendiente(bd.modulo()));
    TraspasoCCC::ejecutar(bd.modulo());
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(*) FROM CONFIGURACION").toInt(), 1);
    EXPECT_FALSE(TraspasoCCC::pendiente(bd.modulo()));
}
