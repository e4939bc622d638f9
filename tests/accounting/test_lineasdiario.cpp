// The entry editor's decisions without a window: the row each line becomes (with the tax-line
// dialog's answer scripted), what a rewritten line keeps, the checks of "&Alta" and the balance.
#include "accounting/lineasdiario.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values in failure messages as quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds amounts from decimal text, so test data such as "99.9999" or "10.005" keep exactly the
// digits written.
Currency eur(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

// A row may hold a Currency or a plain number; the stored row below uses doubles such as 21.0.
// Both are turned into Currency so a comparison holds either way.
Currency moneda(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::deDouble(v.toDouble());
}

// Account-description callback handed to ConstruirApunte; prefixing the account lets a check see
// which account was looked up, e.g. "472-0000021" gives "DESCRIPCIÓN 472-0000021".
QString descripcion(const QString& cuenta) { return QStringLiteral("DESCRIPCIÓN ") + cuenta; }

// The dialog's answer when the user cancels: every field at its default, so Dialogo's closure
// hands back the asked amount.
const DatosPartida kCancelado{};

// What the dialog answers, and what it was asked.
struct Dialogo {
    DatosPartida respuesta;
    QList<PeticionPartida> preguntas;
    // The closure captures this, so the Dialogo must outlive the ConstruirApunte call; each call
    // records the request and answers a copy of respuesta.
    PedirPartida pedir()
    {
        return [this](const PeticionPartida& p) {
            preguntas << p;
            DatosPartida r = respuesta;
            if (!r.acepta) r.importe = p.importe; // not accepted: the amount comes back unchanged
            return r;
        };
    }
};

// Every case shares entry 12, user 3 and 15 March 2024, so the header columns are checked the same
// way for all; "-" marks the side the line does not use.
EntradaApunte entrada(const char* debe, const char* haber, const char* importe)
{
    EntradaApunte e;
    e.asiento = 12;
    e.codUsuario = 3;
    e.fecha = QDate(2024, 3, 15);
    e.cuentaDebe = QString::fromLatin1(debe);
    e.cuentaHaber = QString::fromLatin1(haber);
    e.importe = eur(importe);
    e.comentario = "Compra de material";
    e.observaciones = "Obs";
    e.documento = "D-1";
    return e;
}

} // namespace

TEST(ConstruirApunte, LineasNuevas)
{
    // An accepted answer with number, counter-account, base and series 2; regularizacion instead
    // carries "-" as counter-account, which is what the dialog answers for a regularisation.
    const DatosPartida conContrapartida{true, "F-100", "400-0000001", eur("21.00"), eur("100.00"), eur("21"), eur("0"), 2};
    DatosPartida regularizacion{true, "", "-", eur("21.00"), {}, eur("21"), {}, 2};
    struct Caso {
        const char* nombre;
        EntradaApunte e;
        DatosPartida respuesta;
        bool pregunta;           // the dialog was asked
        bool alDebe;
        const char* importe;     // on the line's side
        QVariant tipo;           // null: none
        QVariant factura;        // ULT_FACTURA (null: none)
        int serie;
        QVariant base;           // BASE_IMPONIBLE (null: none)
        QVariant porcentaje;     // PORCENTAJE_IVA
        QVariant gastosTotal;
    };
    // Worked roundings: 10.005 becomes 10.01 and -10.005 becomes -10.01, so halves go away from
    // zero. GASTOS_TOTAL follows the side: 629 on the credit side gives -50.00, 600 on the debit
    // side gives 12.34, and 700 gives zero.
    const Caso casos[] = {
        {"472 con contrapartida", entrada("472-0000021", "-", "21.00"), conContrapartida, true, true, "21.00", "C", "F-100", 2,
         QVariant::fromValue(eur("100.00")), QVariant::fromValue(eur("21")), QVariant::fromValue(Currency())},
        {"477 al haber con contrapartida", entrada("-", "477-0000021", "21.00"), conContrapartida, true, false, "21.00", "V", "F-100",
         2, QVariant::fromValue(eur("100.00")), QVariant::fromValue(eur("21")), QVariant::fromValue(Currency())},
        // "Partida de regularización": the line keeps its amount and gets only number and series.
        {"472 regularización", entrada("472-0000021", "-", "30.00"), regularizacion, true, true, "30.00", {}, "", 2, {}, {},
         QVariant::fromValue(Currency())},
        // Cancelled: no register data, an empty invoice number and series 1 (0 is no series).
        {"472 cancelado", entrada("472-0000021", "-", "30.00"), kCancelado, true, true, "30.00", {}, "", 1, {}, {},
         QVariant::fromValue(Currency())},
        // The answer's tax becomes the line's amount, to cents.
        {"472 con impuesto de cuatro decimales", entrada("472-0000021", "-", "100.00"),
         {true, "F-1", "400-0000001", eur("99.9999"), eur("476.19"), eur("21"), {}, 1}, true, true, "100.00", "C", "F-1", 1,
         QVariant::fromValue(eur("476.19")), QVariant::fromValue(eur("21")), QVariant::fromValue(Currency())},
        {"475 con contrapartida", entrada("-", "475-0000002", "7.50"),
         {true, "F-2", "430-0000001", eur("7.50"), eur("100.00"), eur("7.5"), {}, 3}, true, false, "7.50", {}, "F-2", 3,
         QVariant::fromValue(eur("100.00")), QVariant::fromValue(eur("7.5")), QVariant::fromValue(Currency())},
        // A withholding without a counter-account takes nothing, not even the number.
        {"470 sin contrapartida", entrada("470-0000001", "-", "15.00"), regularizacion, true, true, "15.00", {}, {}, 1, {}, {},
         QVariant::fromValue(Currency())},
        {"629 al haber", entrada("-", "629-0000001", "50.00"), conContrapartida, false, false, "50.00", {}, {}, 1, {}, {},
         QVariant::fromValue(eur("-50.00"))},
        {"600 al debe", entrada("600-0000000", "-", "12.34"), conContrapartida, false, true, "12.34", {}, {}, 1, {}, {},
         QVariant::fromValue(eur("12.34"))},
        {"700 fuera de gastos", entrada("-", "700-0000001", "50.00"), conContrapartida, false, false, "50.00", {}, {}, 1, {}, {},
         QVariant::fromValue(Currency())},
        {"importe con decimales de más", entrada("570-0000001", "-", "10.005"), conContrapartida, false, true, "10.01", {}, {}, 1,
         {}, {}, QVariant::fromValue(Currency())},
        {"importe negativo con decimales de más", entrada("570-0000001", "-", "-10.005"), conContrapartida, false, true, "-10.01",
         {}, {}, 1, {}, {}, QVariant::fromValue(Currency())},
        // Only the groups 470, 472, 475 and 477 ask.
        {"cuenta que empieza parecido", entrada("471-0000001", "-", "5.00"), conContrapartida, false, true, "5.00", {}, {}, 1, {},
         {}, QVariant::fromValue(Currency())},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A fresh Dialogo per case, so the count of questions never carries over from the previous
        // case.
        Dialogo d{c.respuesta, {}};
        const QVariantMap f = ConstruirApunte(c.e, d.pedir(), &descripcion);
        // Only the tax and withholding groups ask, and then exactly once per line.
        EXPECT_EQ(d.preguntas.size(), c.pregunta ? 1 : 0);
        if (c.pregunta) {
            // The dialog starts from the entry's amount as keyed, not a rounded one.
            EXPECT_EQ(d.preguntas[0].importe, c.e.importe);
        }
        const QString cuenta = c.alDebe ? c.e.cuentaDebe : c.e.cuentaHaber;
        EXPECT_EQ(f["ASIENTO"].toInt(), 12);
        EXPECT_EQ(f["CODUSUARIO"].toInt(), 3);
        EXPECT_EQ(f["FECHA"].toDate(), QDate(2024, 3, 15));
        EXPECT_EQ(f["ANO"].toInt(), 2024);
        EXPECT_EQ(f["EJERCICIO_CONTABLE"].toInt(), 2024);
        EXPECT_EQ(f["ASIENTODIRECTO"].toString(), "S");
        EXPECT_EQ(f[c.alDebe ? "CUENTA_DEBE" : "CUENTA_HABER"].toString(), cuenta);
        // The unused side must be null, not "-", so each row posts to one side only.
        EXPECT_TRUE(f[c.alDebe ? "CUENTA_HABER" : "CUENTA_DEBE"].isNull());
        EXPECT_EQ(moneda(f[c.alDebe ? "IMPORTE_DEBE" : "IMPORTE_HABER"]), eur(c.importe));
        EXPECT_EQ(moneda(f[c.alDebe ? "IMPORTE_HABER" : "IMPORTE_DEBE"]), Currency());
        EXPECT_EQ(f["DESCRIPCION_CUENTA"].toString(), descripcion(cuenta));
        EXPECT_EQ(f["TIPO"], c.tipo);
        EXPECT_EQ(f["ULT_FACTURA"], c.factura);
        // A cancelled answer's series 0 means no series, so the row falls back to 1.
        EXPECT_EQ(f["CODSERIE"].toInt(), c.serie);
        EXPECT_EQ(f["BASE_IMPONIBLE"].isNull(), c.base.isNull());
        if (!c.base.isNull()) {
            EXPECT_EQ(moneda(f["BASE_IMPONIBLE"]), moneda(c.base));
        }
        EXPECT_EQ(f["PORCENTAJE_IVA"].isNull(), c.porcentaje.isNull());
        if (!c.porcentaje.isNull()) {
            EXPECT_EQ(moneda(f["PORCENTAJE_IVA"]), moneda(c.porcentaje));
        }
        EXPECT_EQ(moneda(f["GASTOS_TOTAL"]), moneda(c.gastosTotal));
        EXPECT_EQ(moneda(f["GASTOS_BASE"]), Currency());
        // Checks contains() as well as isNull(), because reading a missing key from a const
        // QVariantMap also yields a null QVariant.
        for (const char* columna : {"CODEXPEDIENTE", "CODEXPE_CUENTA", "CODRECAUDACION", "COBRO_BASE", "EXPEDIENTE_NUMERO", "CODCLIENTE"})
            EXPECT_TRUE(f.contains(columna) && f[columna].isNull()) << columna;
    }
}

TEST(ConstruirApunte, ElDialogoDeRetencionParaLas470Y475)
{
    // The request's irpf flag is set for the withholding groups 470 and 475 and clear for the VAT
    // groups 472 and 477; a cancelled answer still counts the one question.
    const std::pair<const char*, bool> casos[] = {
        {"470-0000001", true}, {"472-0000001", false}, {"475-0000001", true}, {"477-0000001", false}};
    for (const auto& [cuenta, irpf] : casos) {
        SCOPED_TRACE(cuenta);
        Dialogo d{kCancelado, {}};
        ConstruirApunte(entrada(cuenta, "-", "1.00"), d.pedir(), &descripcion);
        ASSERT_EQ(d.preguntas.size(), 1);
        EXPECT_EQ(d.preguntas[0].irpf, irpf);
        EXPECT_EQ(d.preguntas[0].cuenta, cuenta);
    }
}

// A stored line rewritten in "Modifica apunte": its register data stay unless its account or its
// amount changes, and then the dialog starts from what the line had.
TEST(ConstruirApunte, LineaReescrita)
{
    // Doubles as a stored row would hold them, and ULT_FACTURA padded with spaces; the question
    // further on expects "F-100", so the padding is trimmed before asking.
    const QVariantMap guardada{
        {"CODIGO", 501}, {"ASIENTO", 12}, {"CUENTA_DEBE", "472-0000021"}, {"CUENTA_HABER", QVariant()},
        {"IMPORTE_DEBE", 21.0}, {"IMPORTE_HABER", 0.0}, {"ULT_FACTURA", "F-100     "}, {"CODSERIE", 2},
        {"CUENTA_CONTRAPARTIDA", "400-0000001"}, {"BASE_IMPONIBLE", 100.0}, {"PORCENTAJE_IVA", 21.0}, {"TIPO", "C"},
        {"GASTOS_BASE", 100.0}, {"GASTOS_TOTAL", 121.0}, {"COMENTARIOS", "Antes"}};

    Dialogo d{{true, "F-100", "400-0000001", eur("21.00"), eur("100.00"), eur("21"), {}, 2}, {}};
    EntradaApunte e = entrada("472-0000021", "-", "21.00");
    e.comentario = "Después";
    // Same account and amount: no question, and only the freely editable columns come back.
    QVariantMap f = ConstruirApunte(e, d.pedir(), &descripcion, &guardada);
    EXPECT_TRUE(d.preguntas.isEmpty());
    // QVariantMap keys come out sorted, hence the alphabetical expected list.
    EXPECT_EQ(f.keys(), (QStringList{"CODUSUARIO", "COMENTARIOS", "DOCUMENTO", "OBSERVACIONES"}));
    EXPECT_EQ(f["COMENTARIOS"].toString(), "Después");

    // Another amount: the dialog again, starting from the stored number, series and counter-account.
    e.importe = eur("42.00");
    // The answer's tax becomes the line's amount, so it must match the new 42.00 for IMPORTE_DEBE
    // to read 42.00.
    d.respuesta.importe = eur("42.00");
    f = ConstruirApunte(e, d.pedir(), &descripcion, &guardada);
    ASSERT_EQ(d.preguntas.size(), 1);
    EXPECT_EQ(d.preguntas[0].numero, "F-100");
    EXPECT_EQ(d.preguntas[0].serie, 2);
    EXPECT_EQ(d.preguntas[0].contrapartida, "400-0000001");
    EXPECT_EQ(moneda(f["IMPORTE_DEBE"]), eur("42.00"));
    EXPECT_FALSE(f.contains("ASIENTO")); // a rewritten line keeps its number and key
    EXPECT_FALSE(f.contains("CODIGO"));
    EXPECT_EQ(f["TIPO"].toString(), "C");

    // Another account, cancelled: the register data go.
    d.preguntas.clear();
    d.respuesta = kCancelado;
    // 472-0000010 differs from the stored 472-0000021, so the stored register data no longer
    // apply.
    e = entrada("472-0000010", "-", "21.00");
    f = ConstruirApunte(e, d.pedir(), &descripcion, &guardada);
    EXPECT_EQ(d.preguntas.size(), 1);
    EXPECT_TRUE(f["TIPO"].isNull());
    EXPECT_TRUE(f["BASE_IMPONIBLE"].isNull());
    // On cancel the invoice number is an empty string, not null, as with a new line.
    EXPECT_EQ(f["ULT_FACTURA"].toString(), "");
}

TEST(ConstruirApunteFactura, LosValoresTalCual)
{
    LineaFactura l;
    l.cuentaDebe = "-";
    l.cuentaHaber = " 400-0000001 ";
    l.importe = eur("106.004");
    l.comentario = "Factura";
    l.numeroFactura = "F-77";
    l.contrapartida = "";
    l.codSerie = 0;
    l.gastosTotal = eur("106.00");
    l.proveedor = "PAPELERIA";
    // No dialog here. The account " 400-0000001 " is trimmed, 106.004 rounds to 106.00, series 0
    // becomes 1, and an empty counter-account is stored as null.
    const QVariantMap f = ConstruirApunteFactura(l, 9, 4, QDate(2024, 12, 31), &descripcion);
    EXPECT_TRUE(f["CUENTA_DEBE"].isNull());
    EXPECT_EQ(f["CUENTA_HABER"].toString(), "400-0000001");
    EXPECT_EQ(moneda(f["IMPORTE_HABER"]), eur("106.00"));
    EXPECT_EQ(moneda(f["IMPORTE_DEBE"]), Currency());
    EXPECT_EQ(f["ASIENTO"].toInt(), 9);
    EXPECT_EQ(f["CODUSUARIO"].toInt(), 4);
    EXPECT_EQ(f["ANO"].toInt(), 2024);
    EXPECT_EQ(f["CODSERIE"].toInt(), 1);
    EXPECT_TRUE(f["CUENTA_CONTRAPARTIDA"].isNull());
    EXPECT_TRUE(f["TIPO"].isNull());
    EXPECT_EQ(f["GASTOS_PROVEEDOR"].toString(), "PAPELERIA");
    EXPECT_EQ(f["DESCRIPCION_CUENTA"].toString(), descripcion("400-0000001"));
    EXPECT_EQ(f["ASIENTODIRECTO"].toString(), "S");
}

TEST(ValidarAlta, FechaCuentasYComentario)
{
    struct Caso {
        const char* nombre;
        QDate fecha;
        std::optional<int> ejercicio;
        const char *debe, *haber, *comentario;
        RechazoAlta esperado;
    };
    // The exercise bounds are inclusive: 1 January and 31 December pass, while the neighbouring
    // days fail. A missing exercise or an invalid date is rejected as Fecha, " - " counts as no
    // account, and a comment of spaces counts as none.
    const Caso casos[] = {
        {"primer día", QDate(2024, 1, 1), 2024, "570-0000001", "-", "Cobro", RechazoAlta::Ninguno},
        {"último día", QDate(2024, 12, 31), 2024, "-", "570-0000001", "Cobro", RechazoAlta::Ninguno},
        {"las dos cuentas", QDate(2024, 6, 1), 2024, "570-0000001", "430-0000001", "Cobro", RechazoAlta::Ninguno},
        {"año anterior", QDate(2023, 12, 31), 2024, "570-0000001", "-", "Cobro", RechazoAlta::Fecha},
        {"año siguiente", QDate(2025, 1, 1), 2024, "570-0000001", "-", "Cobro", RechazoAlta::Fecha},
        {"sin ejercicio activo", QDate(2024, 6, 1), std::nullopt, "570-0000001", "-", "Cobro", RechazoAlta::Fecha},
        {"sin fecha", QDate(), 2024, "570-0000001", "-", "Cobro", RechazoAlta::Fecha},
        {"ninguna cuenta", QDate(2024, 6, 1), 2024, "-", " - ", "Cobro", RechazoAlta::Cuenta},
        {"cuentas vacías", QDate(2024, 6, 1), 2024, "", "", "Cobro", RechazoAlta::Cuenta},
        {"sin comentario", QDate(2024, 6, 1), 2024, "570-0000001", "-", "   ", RechazoAlta::Comentario},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ValidarAlta(c.fecha, c.ejercicio, c.debe, c.haber, c.comentario), c.esperado);
    }
    EXPECT_EQ(MensajeRechazo(RechazoAlta::Cuenta), "Debe indicar un número de cuenta");
    EXPECT_EQ(MensajeRechazo(RechazoAlta::Comentario), "Debe indicar un comentario para el apunte");
    // ValidarLinea checks only accounts and comment, with no date or exercise, and rejects two "-"
    // accounts the same way.
    EXPECT_EQ(ValidarLinea("-", "-", "x"), RechazoAlta::Cuenta);
}

TEST(AsientoCuadrado, SoloConDebeIgualAHaber)
{
    struct Caso {
        const char* nombre;
        Currency debe, haber;
        bool cuadra;
    };
    // The comparison is exact to the last stored digit: 100.00 against 99.9999 differs by 0.0001
    // and must not balance, while two empty amounts do.
    const Caso casos[] = {
        {"exacto", eur("1210.00"), eur("1210.00"), true},
        {"un céntimo", eur("100.01"), eur("100.00"), false},
        // As floating point (100.10 - 100.09) * 100 truncates to 0 and would pass.
        {"la pareja de coma flotante", Currency::deDouble(100.10), Currency::deDouble(100.09), false},
        {"menos de un céntimo", eur("100.00"), eur("99.9999"), false},
        {"vacío", {}, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(AsientoCuadrado(c.debe, c.haber), c.cuadra);
    }
}
