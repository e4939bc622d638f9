// Guided postings: the entries each one builds from its inputs, its checks in order, and the
// windows over a real database: entries numbered and dated, balanced to the cent, written whole
// or not at all, refused outside the active year or in a closed one, the boxes cleared for the
// next document and the journal window standing on the last entry.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"
#include "accounting/cuadre.h"

#include "accounting/asientospredefinidos.h"
#include "accounting/ejercicios.h"
#include "accounting/frmlistadocuentas.h"
#include "core/data/firebird.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QDate>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

namespace {

// Current calendar year; the date checks below accept days of Y and refuse Y-1 and Y+1, so the
// test database's active year is expected to be this one.
const int Y = QDate::currentDate().year();

// Amounts are built from text so that values such as 10.005 reach Currency exactly as written.
Currency eur(const char* texto) { return Currency::deTexto(QString::fromLatin1(texto)); }

// A line as "D 640-0000001 2000.00", with the extra columns a case names after it.
QString texto(const Apunte& a, const QStringList& extras = {})
{
    // The side comes from whether a debit account is present: a line with one prints as D with
    // that account, any other as H with the credit account.
    const bool debe = HayCuenta(a.cuentaDebe);
    QString t = QString("%1 %2 %3").arg(debe ? "D" : "H", debe ? a.cuentaDebe : a.cuentaHaber, a.importe.aTexto(2));
    // Each requested name appends its field in the order the case lists them, which is the order
    // the expected strings follow; an unknown name adds nothing.
    for (const QString& e : extras) {
        if (e == "contrapartida") t += " c=" + a.contrapartida;
        if (e == "base") t += " b=" + a.baseImponible.aTexto(2);
        if (e == "porcentaje") t += " p=" + a.porcentajeIva.aTexto(2);
        if (e == "tipo") t += " t=" + a.tipo;
        // The expense register's total and supplier, joined by a slash, as in "g=1700.00/SUELDOS".
        if (e == "gastos") t += " g=" + a.gastosTotal.aTexto(2) + "/" + a.gastosProveedor;
        // Comment, document, remarks and invoice number between brackets; empty fields leave bare
        // bars, as in "[Cobro F-1|||]".
        if (e == "textos") t += " [" + a.comentario + "|" + a.documento + "|" + a.observaciones + "|" + a.factura + "]";
    }
    return t;
}

// One list per entry, entries and lines kept in the order produced, so a reordering fails the
// comparison.
QList<QStringList> textos(const QList<LineasAsiento>& asientos, const QStringList& extras = {})
{
    QList<QStringList> r;
    for (const LineasAsiento& a : asientos) {
        QStringList l;
        for (const Apunte& x : a) l << texto(x, extras);
        r << l;
    }
    return r;
}

void plan()
{
    const char* cuentas[] = {"211-0000001", "400-0000001", "430-0000001", "465-0000001", "475-0000001", "476-0000001",
                             "472-0000021", "477-0000021", "570-0000001", "572-0000001", "600-0000001", "640-0000001",
                             "642-0000001", "700-0000001"};
    // Each account's description is "CUENTA " plus its code, which the windows later show beside
    // the box. Only codes starting "47" and ending "21" (472-0000021 and 477-0000021) get a VAT
    // rate of 21; all others get 0.
    for (const char* c : cuentas)
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA) VALUES (:C, :D, :P)",
                     {{"C", c}, {"D", QString("CUENTA ") + c}, {"P", QString(c).startsWith("47") && QString(c).endsWith("21") ? 21 : 0}});
}

// Every line of the journal as "entry date D account amount", entries numbered from the first.
QStringList diario()
{
    QStringList r;
    // Reads through dm's own transaction, ordered by entry and then by line key.
    fb::Sentencia s(dm->datos, dm->transacion, "SELECT * FROM DIARIO ORDER BY ASIENTO, CODIGO");
    s.ejecutar();
    while (s.siguiente()) {
        const QVariantMap f = s.fila();
        // The side is chosen by a non-null CUENTA_DEBE; the account is trimmed and the amount
        // printed to two decimals.
        const bool debe = !f["CUENTA_DEBE"].isNull();
        r << QString("%1 %2 %3 %4 %5")
                 .arg(f["ASIENTO"].toInt())
                 .arg(f["FECHA"].toDateTime().date().toString("dd/MM"))
                 .arg(debe ? "D" : "H", (debe ? f["CUENTA_DEBE"] : f["CUENTA_HABER"]).toString().trimmed(),
                      Currency::deDouble((debe ? f["IMPORTE_DEBE"] : f["IMPORTE_HABER"]).toDouble()).aTexto(2));
    }
    return r;
}

template <class T>
T* caja(QWidget* w, const char* nombre)
{
    // A missing child records a failure naming the box, and the pointer is returned as found.
    T* c = w->findChild<T*>(nombre);
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

void cuenta(QWidget* w, const char* nombre, const char* valor) { caja<EditorCuenta>(w, nombre)->setCuenta(valor); }
void importe(QWidget* w, const char* nombre, const char* valor)
{
    auto* e = caja<EditorImporte>(w, nombre);
    e->setImporte(eur(valor));
    // Besides setting the value, the signal is emitted by hand so the window's handlers for a
    // keyed amount run; the window tests then read the amounts derived from it.
    emit e->importeEditado(eur(valor));
}
// Sets the line edit's text directly, with no edit signal emitted.
void texto(QWidget* w, const char* nombre, const char* valor) { caja<QLineEdit>(w, nombre)->setText(valor); }

} // namespace

// ---------------------------------------------------------------- entries from inputs

TEST(AsientosGuiados, EntradasDeCadaAsiento)
{
    struct Caso {
        const char* nombre;
        QList<LineasAsiento> asientos;
        QStringList extras;
        QList<QStringList> esperado;
    };
    // Payroll worked through: 2000 earned less 127 social security and 300 IRPF leaves 1573 net.
    // The IRPF line carries 15 % (300 of 2000), base 2000 and the net account as counterpart; the
    // expense register on the earnings line shows 1700, that is 2000 less 300. A bank adds a
    // second entry moving 1573 from 465 to 572. The fixed asset: 1000 at 21 % gives VAT 210 and
    // supplier 1210.
    const Caso casos[] = {
        {"cobro de 500", AsientosCobroPago({.venta = true, .cuentaParte = "430-0000001", .cuentaBanco = "572-0000001",
                                            .total = eur("500"), .concepto = "Cobro F-1"}),
         {"textos"},
         {{"D 572-0000001 500.00 [Cobro F-1|||]", "H 430-0000001 500.00 [Cobro F-1|||]"}}},
        {"pago de 80,25", AsientosCobroPago({.venta = false, .cuentaParte = "400-0000001", .cuentaBanco = "570-0000001",
                                             .total = eur("80.25"), .concepto = "Pago"}),
         {}, {{"D 400-0000001 80.25", "H 570-0000001 80.25"}}},
        {"nómina con banco",
         AsientosNomina({.concepto = "Nómina enero", .cuentaDevengado = "640-0000001", .descripcionDevengado = "SUELDOS",
                         .devengado = eur("2000"), .cuentaSegSocial = "476-0000001", .segSocial = eur("127"),
                         .cuentaIrpf = "475-0000001", .irpf = eur("300"), .cuentaLiquido = "465-0000001",
                         .liquido = eur("1573"), .cuentaBanco = "572-0000001"}),
         {"porcentaje", "base", "contrapartida", "gastos"},
         {{"D 640-0000001 2000.00 p=0.00 b=0.00 c= g=1700.00/SUELDOS", "H 475-0000001 300.00 p=15.00 b=2000.00 c=465-0000001 g=0.00/",
           "H 476-0000001 127.00 p=0.00 b=0.00 c= g=0.00/", "H 465-0000001 1573.00 p=0.00 b=0.00 c= g=0.00/"},
          {"D 465-0000001 1573.00 p=0.00 b=0.00 c= g=0.00/", "H 572-0000001 1573.00 p=0.00 b=0.00 c= g=0.00/"}}},
        // Nothing withheld, no bank: the zero lines are written, no payment entry.
        {"nómina sin retención ni banco",
         AsientosNomina({.cuentaDevengado = "640-0000001", .devengado = eur("1000"), .cuentaSegSocial = "476-0000001",
                         .cuentaIrpf = "475-0000001", .cuentaLiquido = "465-0000001", .liquido = eur("1000"), .cuentaBanco = "-"}),
         {"porcentaje"},
         {{"D 640-0000001 1000.00 p=0.00", "H 475-0000001 0.00 p=0.00", "H 476-0000001 0.00 p=0.00", "H 465-0000001 1000.00 p=0.00"}}},
        {"pago de seguros sociales",
         AsientosSeguros({.concepto = "TC1 marzo", .documento = "TC-3", .cuentaDebe = "476-0000001", .cuentaHaber = "572-0000001",
                          .importe = eur("412.30")}),
         {"contrapartida", "textos"},
         {{"D 476-0000001 412.30 c=- [TC1 marzo|TC-3||]", "H 572-0000001 412.30 c=- [TC1 marzo|TC-3||]"}}},
        {"devengo de seguros sociales",
         AsientosSeguros({.devengo = true, .concepto = "Cuota", .cuentaDebe = "642-0000001", .cuentaHaber = "476-0000001",
                          .importe = eur("300")}),
         {}, {{"D 642-0000001 300.00", "H 476-0000001 300.00"}}},
        {"bien de inversión sin banco",
         AsientosBienInversion({.concepto = "Ordenador", .factura = "F-9", .documento = "D-1", .observaciones = "Oficina",
                                .cuentaBien = "211-0000001", .cuentaProveedor = "400-0000001", .cuentaBanco = "-",
                                .cuentaIva = "472-0000021", .neto = eur("1000"), .porcentajeIva = eur("21")}),
         {"contrapartida", "tipo", "porcentaje", "base", "textos"},
         {{"D 211-0000001 1000.00 c=400-0000001 t= p=0.00 b=0.00 [Ordenador|D-1|Oficina|F-9]",
           "D 472-0000021 210.00 c=400-0000001 t=C p=21.00 b=1000.00 [Ordenador|D-1|Oficina|F-9]",
           "H 400-0000001 1210.00 c=- t= p=0.00 b=0.00 [Ordenador|D-1|Oficina|F-9]"}}},
        // 33.33 at 21 % is 6.9993: the tax is taken to cents.
        {"bien de inversión con banco y céntimos",
         AsientosBienInversion({.concepto = "Silla", .cuentaBien = "211-0000001", .cuentaProveedor = "400-0000001",
                                .cuentaBanco = "572-0000001", .cuentaIva = "472-0000021", .neto = eur("33.33"),
                                .porcentajeIva = eur("21")}),
         {"contrapartida"},
         {{"D 211-0000001 33.33 c=400-0000001", "D 472-0000021 7.00 c=400-0000001", "H 400-0000001 40.33 c=-"},
          {"D 400-0000001 40.33 c=-", "H 572-0000001 40.33 c=-"}}},
    };
    // Besides the printed lines, every entry of every case has to balance exactly.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(textos(c.asientos, c.extras), c.esperado);
        for (const LineasAsiento& a : c.asientos) EXPECT_EQ(DescuadreAsiento(a), Currency());
    }
    // 300 of 2000 is 15 %, 75 of 1000 is 7.5 %, and a zero base gives zero instead of a division.
    EXPECT_EQ(PorcentajeIrpfNomina(eur("300"), eur("2000")), eur("15"));
    EXPECT_EQ(PorcentajeIrpfNomina(eur("100"), eur("0")), Currency());
    EXPECT_EQ(PorcentajeIrpfNomina(eur("75"), eur("1000")), eur("7.5"));
}

TEST(AsientosGuiados, EntradasDeUnaFactura)
{
    // Purchases use 400, 600 and 472, sales 430, 700 and 477. An IRPF rate of "0" leaves the IRPF
    // account as "-", otherwise 475 for purchases and 473 for sales; the rates go in the order
    // VAT, surcharge, IRPF.
    const auto factura = [](bool compra, const char* iva, const char* recargo, const char* irpf) {
        DatosFactura f;
        f.compra = compra;
        f.numero = "F-12";
        f.serie = 2;
        f.cuentaParte = compra ? "400-0000001" : "430-0000001";
        f.nombre = "PROVEEDOR SL";
        f.nif = "B1";
        f.cuentaGastoIngreso = compra ? "600-0000001" : "700-0000001";
        f.cuentaIva = compra ? "472-0000021" : "477-0000021";
        f.cuentaIrpf = QString(irpf) == "0" ? "-" : (compra ? "475-0000001" : "473-0000001");
        f.documento = "Minuta";
        f.porcentajes = {eur(iva), eur(recargo), eur(irpf)};
        return f;
    };
    // Exactly one of total and base is set per case, and it decides below which calculation fills
    // the amounts.
    struct Caso {
        const char* nombre;
        DatosFactura f;
        std::optional<Currency> total, base; // the one keyed
        const char* banco;
        QStringList extras;
        QList<QStringList> esperado;
    };
    // Sale of 121 at 21 %: base 100 and VAT 21, plus with a bank a second entry 572 D / 430 H for
    // 121. Purchase of base 100 with 15 % withheld: VAT 21, IRPF 15 on the credit and the supplier
    // owed 100 + 21 - 15 = 106. A sale of total 106 with retention puts the 15 on 473 as a debit.
    const Caso casos[] = {
        {"venta de 121 al 21 % cobrada", factura(false, "21", "0", "0"), eur("121"), {}, "572-0000001", {"tipo"},
         {{"D 430-0000001 121.00 t=", "H 477-0000021 21.00 t=V", "H 700-0000001 100.00 t="},
          {"D 572-0000001 121.00 t=", "H 430-0000001 121.00 t="}}},
        {"la misma sin banco", factura(false, "21", "0", "0"), eur("121"), {}, "-", {}, {{"D 430-0000001 121.00", "H 477-0000021 21.00", "H 700-0000001 100.00"}}},
        {"compra por la base con retención", factura(true, "21", "0", "15"), {}, eur("100"), "-", {"contrapartida", "base", "porcentaje", "tipo"},
         {{"D 600-0000001 100.00 c= b=0.00 p=0.00 t=", "D 472-0000021 21.00 c=400-0000001 b=100.00 p=21.00 t=C",
           "H 475-0000001 15.00 c=400-0000001 b=100.00 p=15.00 t=", "H 400-0000001 106.00 c= b=0.00 p=0.00 t="}}},
        // 82.64 + 17.35 would be 99.99 against 100.00: the cent goes to the tax.
        {"compra con total tecleado de 100 al 21 %", factura(true, "21", "0", "0"), eur("100"), {}, "-", {},
         {{"D 600-0000001 82.64", "D 472-0000021 17.36", "H 400-0000001 100.00"}}},
        // 102.33 + 10.23 + 1.43 is 113.99: the cent goes to the VAT (the VAT line holds the surcharge).
        {"compra al 10 % con recargo", factura(true, "10", "1.4", "0"), eur("114"), {}, "-", {"base", "porcentaje"},
         {{"D 600-0000001 102.33 b=0.00 p=0.00", "D 472-0000021 11.67 b=102.33 p=10.00", "H 400-0000001 114.00 b=0.00 p=0.00"}}},
        {"venta con retención por el total", factura(false, "21", "0", "15"), eur("106"), {}, "-", {},
         {{"D 430-0000001 106.00", "H 477-0000021 21.00", "D 473-0000001 15.00", "H 700-0000001 100.00"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosFactura f = c.f;
        // A keyed total is split backwards into base and taxes; a keyed base is built forwards.
        f.importes = c.total ? calculaDesdeTotal(*c.total, f.porcentajes) : calculaDesdeBase(*c.base, f.porcentajes);
        // With bank "-" only the invoice entry is produced; a bank account adds the payment entry
        // as the second one.
        const QList<LineasAsiento> a = AsientosFactura(f, c.banco);
        EXPECT_EQ(textos(a, c.extras), c.esperado);
        for (const LineasAsiento& x : a) EXPECT_EQ(DescuadreAsiento(x), Currency());
        // The invoice's lines carry its number, series and texts; the payment's only the comment.
        for (const Apunte& l : a.first()) {
            EXPECT_EQ(l.factura, "F-12");
            EXPECT_EQ(l.serie, 2);
            EXPECT_EQ(l.comentario, "Minuta");
            EXPECT_EQ(l.documento, "Minuta");
        }
        // The payment entry, present only with a bank, has no invoice number and series 0 but
        // keeps the comment.
        if (a.size() > 1)
            for (const Apunte& l : a[1]) {
                EXPECT_TRUE(l.factura.isEmpty());
                EXPECT_EQ(l.serie, 0);
                EXPECT_EQ(l.comentario, "Minuta");
            }
    }
    // The expense register on the expense line of a purchase.
    DatosFactura f = factura(true, "21", "0", "15");
    f.importes = calculaDesdeBase(eur("100"), f.porcentajes);
    // The register sits on the first line of the invoice entry, the expense line; its total is 100
    // + 21 - 15 = 106.
    const Apunte gasto = AsientosFactura(f, "-").first().first();
    EXPECT_EQ(gasto.gastosBase, eur("100"));
    EXPECT_EQ(gasto.gastosIva, eur("21"));
    EXPECT_EQ(gasto.gastosIrpf, eur("15"));
    EXPECT_EQ(gasto.gastosTotal, eur("106"));
    EXPECT_EQ(gasto.gastosProveedor, "PROVEEDOR SL");
    EXPECT_EQ(gasto.gastosNif, "B1");
    // The party first, then the expense or income account.
    EXPECT_EQ(ValidarFactura(DatosFactura{}), (RechazoAsiento{"Debe indicar la cuenta contable", mtInformacion, "edCuentaHaber"}));
    // With the party set and only the expense account missing, the refusal moves to edCuentaDebe,
    // showing the party is checked first.
    DatosFactura sinGasto = factura(true, "21", "0", "0");
    sinGasto.cuentaGastoIngreso = "-";
    EXPECT_EQ(ValidarFactura(sinGasto), (RechazoAsiento{"Debe indicar la cuenta contable", mtInformacion, "edCuentaDebe"}));
}

TEST(AsientosGuiados, ComprobacionesEnOrden)
{
    // A valid payroll: 2000 - 127 - 300 = 1573. An empty concept is allowed.
    const DatosNomina nomina{.concepto = "", .cuentaDevengado = "640-0000001", .devengado = eur("2000"), .cuentaSegSocial = "476-0000001",
                             .segSocial = eur("127"), .cuentaIrpf = "475-0000001", .irpf = eur("300"),
                             .cuentaLiquido = "465-0000001", .liquido = eur("1573")};
    const DatosSeguros seguros{.concepto = "TC1", .cuentaDebe = "476-0000001", .cuentaHaber = "572-0000001", .importe = eur("1")};
    const DatosBienInversion bien{.concepto = "Mesa", .cuentaBien = "211-0000001", .cuentaProveedor = "400-0000001",
                                  .cuentaIva = "472-0000021", .neto = eur("1")};
    const DatosCobroPago cobro{.cuentaParte = "430-0000001", .cuentaBanco = "572-0000001", .total = eur("1")};
    // Guided postings refuse at the mtAtencion level; the receipt and payment cases below spell
    // out mtInformacion instead.
    const auto a = [](const char* m, const char* campo) { return std::optional<RechazoAsiento>(RechazoAsiento{m, mtAtencion, campo}); };
    struct Caso {
        const char* nombre;
        std::optional<RechazoAsiento> obtenido, esperado;
    };
    // Each helper copies a valid input, applies one change and runs its validator, so every case
    // differs from a passing input only by that change.
    const auto n = [&](auto cambio) { DatosNomina d = nomina; cambio(d); return ValidarNomina(d); };
    const auto s = [&](auto cambio) { DatosSeguros d = seguros; cambio(d); return ValidarSeguros(d); };
    const auto b = [&](auto cambio) { DatosBienInversion d = bien; cambio(d); return ValidarBienInversion(d); };
    const auto c = [&](auto cambio) { DatosCobroPago d = cobro; cambio(d); return ValidarCobroPago(d); };
    // Several cases break two fields and expect only the one checked first. Without all accounts
    // the earnings account is named; without IRPF, IRPF is named before the missing net amount;
    // without bank, the bank comes before the empty concept; without concept, the concept comes
    // before a zero amount. Blank text, "" and " - " all count as missing, and a net of 1573.01
    // against 1573 is refused on edCuentaLiquido.
    const Caso casos[] = {
        // The concept of a payroll is optional.
        {"nómina correcta", n([](DatosNomina&) {}), std::nullopt},
        {"nómina sin cuentas", n([](DatosNomina& d) { d.cuentaDevengado = d.cuentaSegSocial = d.cuentaIrpf = d.cuentaLiquido = "-"; }),
         a("Debe indicar la cuenta de total devengado", "edCuentaDevengado")},
        {"nómina sin seguridad social", n([](DatosNomina& d) { d.cuentaSegSocial = d.cuentaIrpf = "-"; }),
         a("Debe indicar la cuenta de la seguridad social", "edCuentaSegSocial")},
        {"nómina sin irpf", n([](DatosNomina& d) { d.cuentaIrpf = ""; d.liquido = {}; }), a("Debe indicar la cuenta del irpf", "edCuentaIRPF")},
        {"nómina sin líquido", n([](DatosNomina& d) { d.cuentaLiquido = "-"; }),
         a("Debe indicar la cuenta del liquido a percibir", "edCuentaLiquido")},
        {"nómina que no cuadra por un céntimo", n([](DatosNomina& d) { d.liquido = eur("1573.01"); }),
         a("El calculo de la nómina no es correcto, no coincide el importe liquido a percibir", "edCuentaLiquido")},
        {"seguros correctos", s([](DatosSeguros&) {}), std::nullopt},
        {"seguros sin acreedor", s([](DatosSeguros& d) { d.cuentaDebe = "-"; d.cuentaHaber = "-"; }),
         a("Debe indicar la cuenta Seg.Social - acreedores ", "edCuentaSocial")},
        {"seguros sin banco", s([](DatosSeguros& d) { d.cuentaHaber = "-"; d.concepto = ""; }),
         a("Debe indicar la cuenta banco/caja", "edCuentaBanco")},
        {"devengo sin cuentas", s([](DatosSeguros& d) { d.devengo = true; d.cuentaDebe = "-"; }),
         a("Debe indicar la cuenta contable ", "edCuentaSocial")},
        {"devengo sin acreedor", s([](DatosSeguros& d) { d.devengo = true; d.cuentaHaber = "-"; }),
         a("Debe indicar la cuenta contable", "edCuentaBanco")},
        {"seguros sin concepto", s([](DatosSeguros& d) { d.concepto = "  "; d.importe = {}; }),
         a("Debe rellenar el campo concepto", "edComentario")},
        {"seguros de importe cero", s([](DatosSeguros& d) { d.importe = {}; }), a("Debe indicar el importe", "edImporte")},
        {"bien correcto", b([](DatosBienInversion&) {}), std::nullopt},
        {"bien sin cuentas", b([](DatosBienInversion& d) { d.cuentaBien = d.cuentaProveedor = d.cuentaIva = "-"; }),
         a("Debe indicar la cuenta del bien de inversión", "edCuentaBien")},
        {"bien sin proveedor", b([](DatosBienInversion& d) { d.cuentaProveedor = "-"; d.cuentaIva = "-"; }),
         a("Debe indicar la cuenta del proveedor", "edCuentaProveedor")},
        {"bien sin iva", b([](DatosBienInversion& d) { d.cuentaIva = "-"; }), a("Debe indicar la cuenta del iva", "edCuentaIva")},
        {"bien sin concepto", b([](DatosBienInversion& d) { d.concepto = ""; d.neto = {}; }),
         a("Debe rellenar el campo concepto", "edComentario")},
        {"bien sin importe", b([](DatosBienInversion& d) { d.neto = {}; }), a("Debe indicar el importe neto", "edImporte")},
        {"cobro correcto", c([](DatosCobroPago&) {}), std::nullopt},
        {"cobro sin cliente", c([](DatosCobroPago& d) { d.cuentaParte = "-"; d.cuentaBanco = "-"; }),
         RechazoAsiento{"Debe indicar la cuenta contable", mtInformacion, "edCuentaHaber"}},
        {"cobro sin banco", c([](DatosCobroPago& d) { d.cuentaBanco = " - "; }),
         RechazoAsiento{"Debe indicar la cuenta contable", mtInformacion, "edCuentaBanco"}},
    };
    // Message, level and box are compared one by one, so a failure names the field that differs;
    // the messages must match exactly, trailing spaces included.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        EXPECT_EQ(k.obtenido.has_value(), k.esperado.has_value());
        if (k.obtenido && k.esperado) {
            EXPECT_EQ(k.obtenido->mensaje, k.esperado->mensaje);
            EXPECT_EQ(k.obtenido->tipo, k.esperado->tipo);
            EXPECT_EQ(k.obtenido->campo, k.esperado->campo);
        }
    }
}

// ---------------------------------------------------------------- writing

TEST(AsientosGuiados, SeEscribenEnterosONada)
{
    BaseDatosPrueba bd;
    plan();
    // A receipt of 10: bank debit and customer credit, the entry reused in every write below.
    const LineasAsiento bueno = AsientosCobroPago({.cuentaParte = "430-0000001", .cuentaBanco = "572-0000001", .total = eur("10")}).first();
    // Balanced at four decimals, not in cents (10.005 + 10.005 against 20.01).
    LineasAsiento mitades = bueno;
    mitades[0].importe = eur("10.005");
    mitades[1].importe = eur("10.005");
    mitades.append(mitades[1]);
    mitades[0].importe = eur("20.01");
    // Debit 20.01 against two credits of 10.005 is equal at four decimals, yet the check in cents
    // reports a one-cent difference. The good first entry of the same call is not written either.
    const ResultadoAsientos d = GrabarAsientos({bueno, mitades}, QDate(Y, 5, 5));
    EXPECT_EQ(d.estado, ResultadoAsientos::Descuadrado);
    EXPECT_EQ(d.diferencia, eur("-0.01"));
    EXPECT_TRUE(diario().isEmpty());

    // The second entry fails at its last line: the first goes too.
    dm->ejecutar("CREATE TRIGGER FALLO FOR DIARIO BEFORE INSERT AS BEGIN IF (NEW.ASIENTO = 2 AND NEW.CUENTA_HABER IS NOT NULL) THEN "
                 "EXCEPTION E_CUENTA_EN_DIARIO; END");
    EXPECT_THROW(GrabarAsientos({bueno, bueno}, QDate(Y, 5, 5)), fb::ErrorBD);
    EXPECT_TRUE(diario().isEmpty());
    // Dropped so that the later writes in this test are not refused.
    dm->ejecutar("DROP TRIGGER FALLO");

    // An account missing from the chart stops the entry before anything is written.
    LineasAsiento sinPlan = bueno;
    sinPlan[1].cuentaHaber = "431-0000009";
    // 431-0000009 is not in the chart: the call throws ErrorApunte instead of a database error,
    // and nothing of the good entry is written.
    EXPECT_THROW(GrabarAsientos({bueno, sinPlan}, QDate(Y, 5, 5)), ErrorApunte);
    EXPECT_TRUE(diario().isEmpty());

    // The year's first and last days, and no other.
    const std::pair<QDate, ResultadoAsientos::Estado> fechas[] = {
        {QDate(Y, 1, 1), ResultadoAsientos::Hecho}, {QDate(Y, 12, 31), ResultadoAsientos::Hecho},
        {QDate(Y - 1, 12, 31), ResultadoAsientos::FechaFuera}, {QDate(Y + 1, 1, 1), ResultadoAsientos::FechaFuera},
        {QDate(), ResultadoAsientos::FechaFuera}};
    for (const auto& [fecha, estado] : fechas) EXPECT_EQ(GrabarAsientos({bueno}, fecha).estado, estado) << fecha.toString().toStdString();
    // (Numbers handed out to the unit that failed may be skipped.)
    QStringList sinNumero;
    // The entry number is dropped from each line, since numbers handed to failed units may leave
    // gaps.
    for (const QString& l : diario()) sinNumero << l.section(' ', 1);
    EXPECT_EQ(sinNumero, QStringList({"01/01 D 572-0000001 10.00", "01/01 H 430-0000001 10.00", "31/12 D 572-0000001 10.00",
                                      "31/12 H 430-0000001 10.00"}));
    // Only the two accepted dates wrote entries.
    EXPECT_EQ(dm->escalar("SELECT COUNT(DISTINCT ASIENTO) FROM DIARIO").toInt(), 2);
    // A payroll with nothing withheld writes its lines of 0 as well.
    dm->ejecutar("DELETE FROM DIARIO");
    // No bank is given, and the four lines expected show no payment entry is produced; the zero
    // IRPF and social security lines are still written.
    const ResultadoAsientos nomina = GrabarAsientos(
        AsientosNomina({.cuentaDevengado = "640-0000001", .devengado = eur("1000"), .cuentaSegSocial = "476-0000001",
                        .cuentaIrpf = "475-0000001", .cuentaLiquido = "465-0000001", .liquido = eur("1000")}),
        QDate(Y, 6, 6));
    ASSERT_EQ(nomina.estado, ResultadoAsientos::Hecho);
    QStringList lineas;
    // Both the entry number and the date are dropped, leaving side, account and amount.
    for (const QString& l : diario()) lineas << l.section(' ', 2);
    EXPECT_EQ(lineas, QStringList({"D 640-0000001 1000.00", "H 475-0000001 0.00", "H 476-0000001 0.00", "H 465-0000001 1000.00"}));
    // No year active: no date is in it.
    dm->ejecutar("UPDATE EJERCICIOS SET ACTIVADO = 'N'");
    EXPECT_EQ(GrabarAsientos({bueno}, QDate(Y, 5, 5)).estado, ResultadoAsientos::FechaFuera);
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- the windows

TEST(AsientosGuiados, VentanasDeCadaAsiento)
{
    // The window opens from abrir and is filled by rellenar, which also checks the derived boxes;
    // grabado is the success message and diario the lines expected without their date; despues
    // checks which boxes keep their value after the save.
    struct Caso {
        const char* nombre;
        std::function<void()> abrir;
        std::function<void(QWidget*)> rellenar;
        QString grabado;
        QStringList diario;
        std::function<void(QWidget*)> despues; // what stays and what is cleared
    };
    // The purchase total of 100 at 21 % splits into base 82.64 and VAT 17.36, the rounding cent
    // going to the tax. The sale keyed by base 100 shows 121, and its bank adds a second entry for
    // 121.
    const Caso casos[] = {
        {"factura de compra con total tecleado", [] { NuevaFacturaCompra(); },
         [](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), "Alta de factura");
             EXPECT_TRUE(caja<QRadioButton>(w, "chkCompra")->isChecked());
             EXPECT_EQ(caja<QLabel>(w, "lbCuentaDebe")->text(), "Cta.Debe");
             texto(w, "edNumero", "A-1");
             cuenta(w, "edCuentaHaber", "400-0000001");
             // Setting the party fills the name box with the chart's description.
             EXPECT_EQ(caja<QLineEdit>(w, "edNombre")->text(), "CUENTA 400-0000001");
             cuenta(w, "edCuentaDebe", "600-0000001");
             EXPECT_EQ(caja<QLineEdit>(w, "edConcepto")->text(), "CUENTA 600-0000001");
             texto(w, "edDoc", "Material");
             importe(w, "iTotal", "100");
             cuenta(w, "edCuentaIva", "472-0000021");
             // The VAT rate is taken from the account's PORCENTAJEIVA and shown with a decimal
             // comma.
             EXPECT_EQ(caja<QLineEdit>(w, "edIva")->text(), "21,00");
             // Base and VAT are derived from the total keyed earlier and are then shown again for
             // this account.
             EXPECT_EQ(caja<EditorImporte>(w, "oBase")->importe(), eur("82.64"));
             EXPECT_EQ(caja<EditorImporte>(w, "oIva")->importe(), eur("17.36"));
             EXPECT_EQ(caja<EditorImporte>(w, "oTotal")->importe(), eur("100"));
         },
         "Factura grabada correctamente", {"1 D 600-0000001 82.64", "1 D 472-0000021 17.36", "1 H 400-0000001 100.00"},
         [](QWidget* w) {
             // After the save the texts, the VAT account and the total are cleared, while the
             // purchase mode, the chosen series and the date last used (31/12) stay.
             for (const char* c : {"edNumero", "edDoc", "edNombre", "edConcepto"}) EXPECT_TRUE(caja<QLineEdit>(w, c)->text().isEmpty()) << c;
             EXPECT_TRUE(caja<EditorCuenta>(w, "edCuentaIva")->vacia());
             EXPECT_TRUE(caja<EditorImporte>(w, "iTotal")->importe().esCero());
             EXPECT_TRUE(caja<QRadioButton>(w, "chkCompra")->isChecked());
             EXPECT_FALSE(caja<ComboBusqueda>(w, "cbSerie")->clave().isNull());
             EXPECT_EQ(caja<EditorFecha>(w, "edFecha")->fecha(), QDate(Y, 12, 31));
         }},
        {"factura de venta por la base, cobrada", [] { NuevaFacturaVenta(); },
         [](QWidget* w) {
             EXPECT_TRUE(caja<QRadioButton>(w, "chkVenta")->isChecked());
             EXPECT_EQ(caja<QLabel>(w, "lbCuentaHaber")->text(), "Cta.Cliente");
             cuenta(w, "edCuentaHaber", "430-0000001");
             cuenta(w, "edCuentaDebe", "700-0000001");
             cuenta(w, "edCuentaIva", "477-0000021");
             importe(w, "oBase", "100");
             // The total is derived forwards from the keyed base: 100 plus 21 % VAT.
             EXPECT_EQ(caja<EditorImporte>(w, "iTotal")->importe(), eur("121"));
             // A bank account makes the posting write a second entry that settles the invoice.
             cuenta(w, "edCuentaBanco", "572-0000001");
         },
         "Factura grabada correctamente",
         {"1 D 430-0000001 121.00", "1 H 477-0000021 21.00", "1 H 700-0000001 100.00", "2 D 572-0000001 121.00",
          "2 H 430-0000001 121.00"},
         [](QWidget*) {}},
        {"cobro", [] { NuevoCobroFactura(); },
         [](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), "Cobro factura de ventas");
             EXPECT_EQ(caja<QLabel>(w, "lbCuentaHaber")->text(), "Cta.Cliente");
             texto(w, "edNumero", "F-7");
             cuenta(w, "edCuentaHaber", "430-0000001");
             EXPECT_EQ(caja<QLineEdit>(w, "edNombre")->text(), "CUENTA 430-0000001");
             texto(w, "edDoc", "Cobro F-7");
             importe(w, "iTotal", "500");
             cuenta(w, "edCuentaBanco", "572-0000001");
         },
         "Asiento grabado correctamente", {"1 D 572-0000001 500.00", "1 H 430-0000001 500.00"},
         [](QWidget* w) {
             // A receipt clears the party, the bank and the amount for the next document.
             for (const char* c : {"edNumero", "edDoc", "edNombre"}) EXPECT_TRUE(caja<QLineEdit>(w, c)->text().isEmpty()) << c;
             EXPECT_TRUE(caja<EditorCuenta>(w, "edCuentaHaber")->vacia());
             EXPECT_TRUE(caja<EditorCuenta>(w, "edCuentaBanco")->vacia());
             EXPECT_TRUE(caja<EditorImporte>(w, "iTotal")->importe().esCero());
         }},
        {"pago", [] { NuevoPagoFactura(); },
         [](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), "Pago factura de compras");
             EXPECT_EQ(caja<QLabel>(w, "lbCuentaHaber")->text(), "Proveedor");
             // Switching mode clears the party.
             cuenta(w, "edCuentaHaber", "430-0000001");
             caja<QRadioButton>(w, "chkVenta")->setChecked(true);
             EXPECT_EQ(caja<QLabel>(w, "lbCuentaHaber")->text(), "Cta.Cliente");
             EXPECT_TRUE(caja<EditorCuenta>(w, "edCuentaHaber")->vacia());
             caja<QRadioButton>(w, "chkCompra")->setChecked(true);
             cuenta(w, "edCuentaHaber", "400-0000001");
             importe(w, "iTotal", "80.25");
             cuenta(w, "edCuentaBanco", "570-0000001");
         },
         "Asiento grabado correctamente", {"1 D 400-0000001 80.25", "1 H 570-0000001 80.25"}, [](QWidget*) {}},
        {"nómina", [] { NuevaNomina(); },
         [](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), "Contabilización de nóminas");
             texto(w, "edComentario", "Nómina enero");
             cuenta(w, "edCuentaDevengado", "640-0000001");
             importe(w, "imDevengado", "2000");
             cuenta(w, "edCuentaSegSocial", "476-0000001");
             importe(w, "imSegSocial", "127");
             cuenta(w, "edCuentaIRPF", "475-0000001");
             importe(w, "imIRPF", "300");
             // The percentage box shows IRPF over earnings: 300 of 2000 is 15,00.
             EXPECT_EQ(caja<QLineEdit>(w, "edPorcentaje")->text(), "15,00");
             cuenta(w, "edCuentaLiquido", "465-0000001");
             importe(w, "imLiquido", "1573");
             cuenta(w, "edCuentaBanco", "572-0000001");
         },
         "Nómina grabada correctamente",
         {"1 D 640-0000001 2000.00", "1 H 475-0000001 300.00", "1 H 476-0000001 127.00", "1 H 465-0000001 1573.00",
          "2 D 465-0000001 1573.00", "2 H 572-0000001 1573.00"},
         [](QWidget* w) {
             // The next employee: amounts and the net account cleared, the other accounts kept.
             for (const char* c : {"imDevengado", "imSegSocial", "imIRPF", "imLiquido"})
                 EXPECT_TRUE(caja<EditorImporte>(w, c)->importe().esCero()) << c;
             // Ready for the next employee: the percentage is back to 0,00 and the focus is on the
             // concept box.
             EXPECT_EQ(caja<QLineEdit>(w, "edPorcentaje")->text(), "0,00");
             EXPECT_TRUE(caja<EditorCuenta>(w, "edCuentaLiquido")->vacia());
             EXPECT_EQ(caja<EditorCuenta>(w, "edCuentaDevengado")->cuenta(), "640-0000001");
             EXPECT_EQ(caja<EditorCuenta>(w, "edCuentaBanco")->cuenta(), "572-0000001");
             EXPECT_EQ(w->focusWidget(), caja<QLineEdit>(w, "edComentario"));
         }},
        {"bien de inversión", [] { NuevoBienInversion(); },
         [](QWidget* w) {
             texto(w, "edComentario", "Ordenador");
             texto(w, "edFactura", "F-9");
             cuenta(w, "edCuentaBien", "211-0000001");
             cuenta(w, "edCuentaProveedor", "400-0000001");
             cuenta(w, "edCuentaIva", "472-0000021");
             // The VAT of 210 comes from the 21 % that plan() gave 472-0000021; no rate is typed.
             importe(w, "edImporte", "1000");
         },
         "Bien de inversión grabado correctamente",
         {"1 D 211-0000001 1000.00", "1 D 472-0000021 210.00", "1 H 400-0000001 1210.00"},
         [](QWidget* w) {
             // The asset account and the invoice number are cleared while the VAT account is kept.
             EXPECT_TRUE(caja<EditorCuenta>(w, "edCuentaBien")->vacia());
             EXPECT_TRUE(caja<QLineEdit>(w, "edFactura")->text().isEmpty());
             EXPECT_EQ(caja<EditorCuenta>(w, "edCuentaIva")->cuenta(), "472-0000021");
         }},
        {"pago de seguros sociales con un banco 572", [] { NuevoPagoSeguros(); },
         [](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), "Contabilizar seguros sociales");
             texto(w, "edComentario", "TC1");
             texto(w, "edDoc", "TC-3");
             cuenta(w, "edCuentaSocial", "476-0000001");
             cuenta(w, "edCuentaBanco", "572-0000001");
             importe(w, "edImporte", "412.30");
         },
         "Seguro Social grabado correctamente", {"1 D 476-0000001 412.30", "1 H 572-0000001 412.30"},
         [](QWidget* w) {
             // Only the social security account is cleared; the bank and the concept stay for the
             // next payment.
             EXPECT_TRUE(caja<EditorCuenta>(w, "edCuentaSocial")->vacia());
             EXPECT_EQ(caja<EditorCuenta>(w, "edCuentaBanco")->cuenta(), "572-0000001");
             EXPECT_EQ(caja<QLineEdit>(w, "edComentario")->text(), "TC1");
         }},
        {"devengo de seguros sociales", [] { NuevoDevengoSeguros(); },
         [](QWidget* w) {
             EXPECT_EQ(w->windowTitle(), "Contabilizar devengo seguros sociales");
             // In accrual mode the same boxes are relabelled, and edCuentaBanco holds the creditor
             // 476 account.
             EXPECT_EQ(caja<QLabel>(w, "lbCuentaSocial")->text(), "Seg.Social a cargo de la empresa");
             texto(w, "edComentario", "Cuota");
             cuenta(w, "edCuentaSocial", "642-0000001");
             cuenta(w, "edCuentaBanco", "476-0000001");
             importe(w, "edImporte", "300");
         },
         "Devengo Seguro Social grabado correctamente", {"1 D 642-0000001 300.00", "1 H 476-0000001 300.00"}, [](QWidget*) {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from a fresh database and chart, so its entries are numbered from 1.
        BaseDatosPrueba bd;
        plan();
        QMdiArea area;
        setAreaMdi(&area);
        // A plain widget named frmDiario with a query named qryDatos over DIARIO, shown in the MDI
        // area; the check at the end expects the posting to move this query onto the entry it
        // wrote.
        auto* ventanaDiario = new QWidget;
        ventanaDiario->setObjectName("frmDiario");
        auto* lineas = new Consulta(ventanaDiario, "qryDatos");
        lineas->setSql("select * from DIARIO order by asiento, codigo");
        lineas->abrir();
        MostrarHija(ventanaDiario);

        // OK answers for the date refusal, the success message and the refusal of the repeated
        // posting.
        Respuestas r({mrOk, mrOk, mrOk});
        bool visto = false;
        // The callback runs on the guided window while abrir shows it, and sets visto once it has
        // run.
        prueba::alAparecer<GuidedPosting>(
            [&](GuidedPosting* w) {
                // The date box opens on today.
                EXPECT_EQ(caja<EditorFecha>(w, "edFecha")->fecha(), QDate::currentDate());
                c.rellenar(w);
                // A date outside the active year first.
                caja<EditorFecha>(w, "edFecha")->setFecha(QDate(Y - 1, 12, 31));
                caja<QPushButton>(w, "btnAceptar")->click();
                EXPECT_EQ(w->focusWidget(), caja<EditorFecha>(w, "edFecha"));
                caja<EditorFecha>(w, "edFecha")->setFecha(QDate(Y, 12, 31));
                caja<QPushButton>(w, "btnAceptar")->click();
                c.despues(w);
                // Nothing to post now: the window's first check refuses.
                caja<QPushButton>(w, "btnAceptar")->click();
                EXPECT_TRUE(w->isVisible());
                caja<QPushButton>(w, "btnCerrar")->click();
            },
            &visto);
        c.abrir();
        EXPECT_TRUE(visto);
        // At least the refusal and the success message; a message from the repeated press may
        // follow them.
        ASSERT_GE(r.textos().size(), 2);
        EXPECT_EQ(r.textos()[0], "No se puede grabar el asiento porque la fecha \r\nno se corresponde con el ejercicio activo");
        EXPECT_EQ(r.textos()[1], c.grabado);
        // The success message is shown at the information level.
        EXPECT_EQ(r.mostrados()[1].tipo, int(mtInformacion));
        QStringList esperado;
        // "31/12 " is spliced in after the two characters of the one-digit entry number and its
        // space: "1 D …" becomes "1 31/12 D …".
        for (const QString& l : c.diario) esperado << l.left(2) + "31/12 " + l.mid(2);
        EXPECT_EQ(diario(), esperado);
        // Every line the logged-in user's, series 1, entered in accounting.
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE CODUSUARIO = 0 AND CODSERIE = 1 AND ASIENTODIRECTO = 'S' "
                              "AND EJERCICIO_CONTABLE = ANO").toInt(),
                  c.diario.size());
        // The journal window stands on the last entry written.
        EXPECT_EQ(lineas->campo("ASIENTO").entero(), c.diario.last().section(' ', 0, 0).toInt());
        // The area is unset before it goes out of scope at the end of the iteration.
        setAreaMdi(nullptr);
        prueba::comprobarCuadre();
    }
}

// After a posting, an open journal of thousands of lines stands on the entry's first line by its
// key, holding the lines around it, not the journal read down to it.
TEST(AsientosGuiados, ElDiarioLargoSeQuedaEnElAsientoSinLeerseHastaEl)
{
    BaseDatosPrueba bd;
    // 1500 entries of two lines with a fixed date and year: entry A's debit line has key 2A-1 and
    // its credit line key 2A, both of 10, so entry 1400 starts at key 2799.
    fb::ejecutarDirecto(dm->datos, dm->transacion,
                        "EXECUTE BLOCK AS DECLARE A INTEGER = 1; BEGIN WHILE (A <= 1500) DO BEGIN "
                        "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, IMPORTE_DEBE, IMPORTE_HABER, ANO, "
                        "EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (2 * :A - 1, :A, 0, CAST('01.06.2026' AS DATE), '430-0000001', 10, 0, 2026, 2026, 'S'); "
                        "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_HABER, IMPORTE_DEBE, IMPORTE_HABER, ANO, "
                        "EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (2 * :A, :A, 0, CAST('01.06.2026' AS DATE), '700-0000001', 0, 10, 2026, 2026, 'S'); "
                        "A = A + 1; END END");
    QMdiArea area;
    setAreaMdi(&area);
    auto* ventanaDiario = new QWidget;
    ventanaDiario->setObjectName("frmDiario");
    auto* lineas = new Consulta(ventanaDiario, "qryDatos");
    lineas->setSql("select * from DIARIO order by asiento, codigo");
    lineas->abrir();
    MostrarHija(ventanaDiario);
    // 2 × 1400 - 1 = 2799 is the key the query must land on.
    RefrescarDiarioEnAsiento(1400);
    EXPECT_EQ(lineas->valor("ASIENTO").toInt(), 1400);
    EXPECT_EQ(lineas->valor("CODIGO").toInt(), 2799);
    // At most 201 rows are fetched, far fewer than the 2799 that precede the line, yet rows before
    // it are known to exist.
    EXPECT_LE(lineas->filasLeidas(), 201);
    EXPECT_TRUE(lineas->hayFilasAntes());
    setAreaMdi(nullptr);
}

TEST(AsientosGuiados, ConElEjercicioCerradoNoSeAbren)
{
    BaseDatosPrueba bd;
    plan();
    // Closing the year Y makes every guided window refuse before it shows.
    ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
    for (const auto& abrir : {NuevaFacturaVenta, NuevaFacturaCompra, NuevoCobroFactura, NuevoPagoFactura, NuevaNomina, NuevoBienInversion, NuevoPagoSeguros, NuevoDevengoSeguros}) {
        Respuestas r({mrOk});
        bool visto = false;
        // The callback rejects any guided window that shows; visto stays false only if none
        // appears.
        prueba::alAparecer<GuidedPosting>([](GuidedPosting* w) { w->reject(); }, &visto, 300);
        abrir();
        // The wait lets queued events run, so a window opened late would still set visto before
        // the check.
        QTest::qWait(350);
        EXPECT_FALSE(visto);
        // Exactly one message per command, with this text and at the attention level.
        EXPECT_EQ(r.textos(), QStringList({"No es puede realizar añadir asientos porque el ejercicio está cerrado"}));
        EXPECT_EQ(r.ultimo().tipo, int(mtAtencion));
    }
    prueba::comprobarCuadre();
}

// Closed from another workstation while the window was open: the posting is refused, nothing written.
TEST(AsientosGuiados, CerradoMientrasLaVentanaEstabaAbierta)
{
    BaseDatosPrueba bd;
    plan();
    Respuestas r({mrOk});
    prueba::alAparecer<TfrmSeguros>([&](TfrmSeguros* w) {
        texto(w, "edComentario", "TC1");
        cuenta(w, "edCuentaSocial", "476-0000001");
        cuenta(w, "edCuentaBanco", "572-0000001");
        importe(w, "edImporte", "10");
        // The year is closed on a second connection after the window has opened, so the refusal
        // has to come at the save, not at the opening.
        auto otra = bd.segundaConexion();
        ASSERT_EQ(RealizarCierre(Y, *otra).estado, ResultadoCierre::Hecho);
        otra->desconectar();
        // Accept is refused with the closed-year message and the window is then closed by hand.
        caja<QPushButton>(w, "btnAceptar")->click();
        caja<QPushButton>(w, "btnCerrar")->click();
    });
    NuevoPagoSeguros();
    EXPECT_EQ(r.textos(), QStringList({"No es puede realizar añadir asientos porque el ejercicio está cerrado"}));
    // Only lines with ASIENTODIRECTO 'S' and no CLASE_ASIENTO are counted; any line carrying a
    // CLASE_ASIENTO is left out.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE ASIENTODIRECTO = 'S' AND CLASE_ASIENTO IS NULL").toInt(), 0);
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- account boxes and layout

// Any key but backspace empties the account box before its picker opens: a cancelled picker
// leaves the box (and the name shown beside it) empty; an accepted one fills it.
TEST(AsientosGuiados, LaCajaDeCuentaSeVaciaAntesDelSelector)
{
    struct Caso {
        const char* ventana;
        std::function<void()> abrir;
        const char* caja;
        const char* antes;      // what the box holds when the key is typed
        const char* descripcion; // the box beside it that shows its name ("" none)
        const char* elegida;    // the account the picker accepts
    };
    // The bank case accepts 570 where the box held 572, so a filled box can be told from one left
    // as it was; an empty descripcion marks boxes with no name beside them.
    const Caso casos[] = {
        {"factura, proveedor", [] { NuevaFacturaCompra(); }, "edCuentaHaber", "400-0000001", "edNombre", "400-0000001"},
        {"factura, gasto", [] { NuevaFacturaCompra(); }, "edCuentaDebe", "600-0000001", "edConcepto", "600-0000001"},
        {"factura, iva", [] { NuevaFacturaVenta(); }, "edCuentaIva", "477-0000021", "", "477-0000021"},
        {"factura, irpf", [] { NuevaFacturaVenta(); }, "edCuentaIrpf", "475-0000001", "", "475-0000001"},
        {"factura, banco", [] { NuevaFacturaVenta(); }, "edCuentaBanco", "572-0000001", "edBanco", "570-0000001"},
        {"cobro, cliente", [] { NuevoCobroFactura(); }, "edCuentaHaber", "430-0000001", "edNombre", "430-0000001"},
        {"nómina, líquido", [] { NuevaNomina(); }, "edCuentaLiquido", "465-0000001", "edLiquido", "465-0000001"},
        {"bien de inversión, bien", [] { NuevoBienInversion(); }, "edCuentaBien", "211-0000001", "edBien", "211-0000001"},
    };
    BaseDatosPrueba bd;
    plan();
    // 475-0000001 gets an IRPF rate and type 'Ventas'; the sale invoice's IRPF box case uses this
    // account.
    dm->ejecutar("UPDATE CONTA_CUENTAS SET PORCENTAJEIRPF = 15, TIPOIRPF = 'Ventas' WHERE CUENTA = '475-0000001'");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ventana);
        bool visto = false;
        prueba::alAparecer<GuidedPosting>(
            [&](GuidedPosting* w) {
                auto* cuentaBox = caja<EditorCuenta>(w, c.caja);
                // Each box is tried twice, first with the picker cancelled and then with it
                // accepted.
                for (const bool aceptar : {false, true}) {
                    SCOPED_TRACE(aceptar ? "aceptado" : "cancelado");
                    cuentaBox->setCuenta(c.antes);
                    // The edit signal is emitted by hand so the name box fills, which the next
                    // check confirms before the key is typed.
                    emit cuentaBox->cuentaEditada(cuentaBox->cuenta());
                    if (*c.descripcion) { EXPECT_FALSE(caja<QLineEdit>(w, c.descripcion)->text().isEmpty()); }
                    QString alAbrir = "sin abrir";
                    // Records what the box holds while the picker is open, and then cancels or
                    // accepts it.
                    prueba::alAparecer<TfrmListadoCuentas>([&](TfrmListadoCuentas* l) {
                        // The box is already empty while the picker is open.
                        alAbrir = cuentaBox->cuenta();
                        if (aceptar) {
                            // The account's first three characters are typed into the picker's
                            // search box before its row is located.
                            l->bCuenta()->setText(QString(c.elegida).left(3));
                            ASSERT_TRUE(l->qryDatos->localizar("CUENTA", c.elegida));
                            l->btnAceptar()->click();
                        } else {
                            l->btnCancelar()->click();
                        }
                    });
                    cuentaBox->setFocus();
                    // Any key but backspace opens the picker; '4' is used here.
                    QTest::keyClick(cuentaBox, Qt::Key_4);
                    // "-" is the value of an empty box, and it is already there while the picker
                    // is open.
                    EXPECT_EQ(alAbrir, "-");
                    if (aceptar) {
                        EXPECT_EQ(cuentaBox->cuenta(), c.elegida);
                        if (*c.descripcion) {
                            EXPECT_EQ(caja<QLineEdit>(w, c.descripcion)->text(), QString("CUENTA ") + c.elegida);
                        }
                    } else {
                        // After a cancel both the box and its name box stay empty, not back at the
                        // previous account.
                        EXPECT_TRUE(cuentaBox->vacia()) << cuentaBox->cuenta().toStdString();
                        if (*c.descripcion) { EXPECT_TRUE(caja<QLineEdit>(w, c.descripcion)->text().isEmpty()); }
                    }
                }
                caja<QPushButton>(w, "btnCerrar")->click();
            },
            &visto);
        c.abrir();
        EXPECT_TRUE(visto);
    }
}

// "Alta de factura" at the size it opens with shows every amount whole, in either mode, and
// fits a 1366×768 screen.
TEST(AsientosGuiados, AltaDeFacturaSeLeeEnteraASuTamano)
{
    BaseDatosPrueba bd;
    plan();
    for (const auto& abrir : {NuevaFacturaCompra, NuevaFacturaVenta}) {
        bool visto = false;
        prueba::alAparecer<GuidedPosting>(
            [&](GuidedPosting* w) {
                // The frame, borders included, has to fit within a 1366×768 screen.
                EXPECT_LE(w->frameGeometry().width(), 1366);
                EXPECT_LE(w->frameGeometry().height(), 768);
                const auto importes = w->findChildren<EditorImporte*>();
                // Both modes are expected to hold at least seven amount boxes, each checked below.
                EXPECT_GE(importes.size(), 7);
                for (EditorImporte* e : importes) {
                    SCOPED_TRACE(e->objectName().toStdString());
                    e->setImporte(eur("-123456.78"));
                    // The room for text is the width less the style's frame on both sides and 4
                    // more pixels; the widest amount tried, -123456.78, has to fit within it.
                    const int libre = e->width() - 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) - 4;
                    EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), libre) << e->text().toStdString();
                }
                caja<QPushButton>(w, "btnCerrar")->click();
            },
            &visto);
        abrir();
        EXPECT_TRUE(visto);
    }
}
