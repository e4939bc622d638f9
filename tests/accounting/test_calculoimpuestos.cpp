// The amounts of invoices and tax lines: base and taxes from a tax amount, a keyed base or a keyed
// total, and the journal lines of a purchase and of a sale, each entry balanced to the cent.
#include "accounting/calculoimpuestos.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

Currency eur(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

} // namespace

inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.aTexto(4).toStdString(); }
inline void PrintTo(const DesgloseFactura& d, std::ostream* os)
{
    *os << "{base " << d.base.aTexto(4).toStdString() << ", iva " << d.iva.aTexto(4).toStdString() << ", rec "
        << d.recargo.aTexto(4).toStdString() << ", irpf " << d.irpf.aTexto(4).toStdString() << ", total "
        << d.total.aTexto(4).toStdString() << "}";
}

TEST(PartidaImpuesto, DesdeElImporteDeLaLinea)
{
    struct Caso {
        const char* nombre;
        const char *importe, *porcentaje, *recargo;
        const char *base, *impuesto, *total;
    };
    const Caso casos[] = {
        {"21 %", "21.00", "21", "0", "100.00", "21.00", "121.00"},
        // The tax recomputed from the rounded base is 99.9999: it is kept to cents, so the line
        // still balances against a counter-line of 100.00.
        {"21 % con base redondeada", "100.00", "21", "0", "476.19", "100.00", "576.19"},
        {"10 % con recargo 1,4 %", "11.40", "10", "1.4", "100.00", "11.40", "111.40"},
        {"retención 7,5 %", "7.50", "7.5", "0", "100.00", "7.50", "107.50"},
        // No percentages: no base to work back to, and the line keeps its amount.
        {"cuenta sin porcentajes", "35.20", "0", "0", "0.00", "35.20", "35.20"},
        {"negativo", "-21.00", "21", "0", "-100.00", "-21.00", "-121.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const PartidaImpuesto p = partidaDesdeImporte(eur(c.importe), eur(c.porcentaje), eur(c.recargo));
        EXPECT_EQ(p.base, eur(c.base));
        EXPECT_EQ(p.impuesto, eur(c.impuesto));
        EXPECT_EQ(p.total, eur(c.total));
    }
}

TEST(PartidaImpuesto, ClaveandoLaBaseOElTotal)
{
    // The base keyed: the tax follows it, to cents.
    EXPECT_EQ(partidaDesdeBase(eur("476.19"), eur("21"), eur("0")), (PartidaImpuesto{eur("476.19"), eur("100.00"), eur("576.19")}));
    EXPECT_EQ(partidaDesdeBase(eur("33.333"), eur("21"), eur("0")), (PartidaImpuesto{eur("33.33"), eur("7.00"), eur("40.33")}));
    // The total keyed: the base from it, then the tax again (it does not keep the line's old tax).
    EXPECT_EQ(partidaDesdeTotal(eur("242.00"), eur("21"), eur("0")), (PartidaImpuesto{eur("200.00"), eur("42.00"), eur("242.00")}));
    EXPECT_EQ(partidaDesdeTotal(eur("111.40"), eur("10"), eur("1.4")), (PartidaImpuesto{eur("100.00"), eur("11.40"), eur("111.40")}));
    // A total no base reaches exactly: the total shown is the base and its tax.
    EXPECT_EQ(partidaDesdeTotal(eur("100.00"), eur("21"), eur("0")), (PartidaImpuesto{eur("82.64"), eur("17.35"), eur("99.99")}));
}

TEST(DesgloseFactura, DesdeElTotalYDesdeLaBase)
{
    struct Caso {
        const char* nombre;
        const char *importe;
        bool desdeBase;
        const char *iva, *recargo, *irpf;
        DesgloseFactura esperado;
    };
    const Caso casos[] = {
        {"21 %", "121.00", false, "21", "0", "0", {eur("100.00"), eur("21.00"), {}, {}, eur("121.00")}},
        // 82.64 + 17.35 would be 99.99: the cent goes to the VAT, so the invoice balances.
        {"21 % sin base exacta", "100.00", false, "21", "0", "0", {eur("82.64"), eur("17.36"), {}, {}, eur("100.00")}},
        {"10 % con recargo", "111.40", false, "10", "1.4", "0", {eur("100.00"), eur("10.00"), eur("1.40"), {}, eur("111.40")}},
        {"retención 7,5 %", "92.50", false, "0", "0", "7.5", {eur("100.00"), {}, {}, eur("7.50"), eur("92.50")}},
        {"recargo con iva 0", "105.20", false, "0", "5.2", "0", {eur("100.00"), {}, eur("5.20"), {}, eur("105.20")}},
        {"iva y retención", "106.00", false, "21", "0", "15", {eur("100.00"), eur("21.00"), {}, eur("15.00"), eur("106.00")}},
        {"sin impuestos", "57.31", false, "0", "0", "0", {eur("57.31"), {}, {}, {}, eur("57.31")}},
        // Nothing left to divide by: no base and no taxes.
        {"retención del 100 %", "50.00", false, "0", "0", "100", {{}, {}, {}, {}, eur("50.00")}},
        {"base con iva y retención", "100.00", true, "21", "0", "15", {eur("100.00"), eur("21.00"), {}, eur("15.00"), eur("106.00")}},
        {"base con decimales de más", "82.645", true, "21", "0", "0", {eur("82.65"), eur("17.36"), {}, {}, eur("100.01")}},
        {"base con recargo", "100.00", true, "10", "1.4", "0", {eur("100.00"), eur("10.00"), eur("1.40"), {}, eur("111.40")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const PorcentajesFactura p{eur(c.iva), eur(c.recargo), eur(c.irpf)};
        EXPECT_EQ(c.desdeBase ? calculaDesdeBase(eur(c.importe), p) : calculaDesdeTotal(eur(c.importe), p), c.esperado);
    }
}

// Whatever total is keyed, the parts add up to it in whole cents, and each tax stays within a
// couple of cents of its percentage of the base.
TEST(DesgloseFactura, LasPartesSumanSiempreElTotal)
{
    const PorcentajesFactura juegos[] = {
        {eur("21"), {}, {}}, {eur("10"), eur("1.4"), {}}, {eur("21"), eur("5.2"), eur("15")},
        {{}, {}, eur("7.5")}, {{}, eur("5.2"), {}}, {eur("4"), eur("0.5"), eur("19")}, {eur("9.5"), {}, eur("7")},
    };
    for (const PorcentajesFactura& p : juegos) {
        for (int64_t centimos = -2500; centimos <= 250000; centimos += 37) {
            const Currency total = Currency::deDiezmilesimas(centimos * 100);
            const DesgloseFactura d = calculaDesdeTotal(total, p);
            ASSERT_EQ(d.base + d.iva + d.recargo - d.irpf, total) << total.aTexto(2).toStdString();
            for (Currency c : {d.base, d.iva, d.recargo, d.irpf}) ASSERT_EQ(c, c.redondeado(2));
            const Currency margen = eur("0.02");
            EXPECT_LE(d.iva - d.base.porcentaje(p.iva), margen);
            EXPECT_GE(d.iva - d.base.porcentaje(p.iva), -margen);
            EXPECT_LE(d.irpf - d.base.porcentaje(p.irpf), margen);
            EXPECT_GE(d.irpf - d.base.porcentaje(p.irpf), -margen);
        }
    }
}

TEST(LineasFactura, CompraYVentaEnSusLineas)
{
    DatosFactura f;
    f.numero = "F-77";
    f.serie = 2;
    f.cuentaParte = "400-0000001";
    f.nombre = " PAPELERIA LEGAL, S.L. ";
    f.nif = "B22222222";
    f.cuentaGastoIngreso = "629-0000001";
    f.cuentaIva = "472-0000021";
    f.cuentaIrpf = "475-0000002";
    f.documento = "Factura papelería";
    f.observaciones = "Pagada";
    f.porcentajes = {eur("21"), {}, eur("15")};
    f.importes = calculaDesdeBase(eur("100.00"), f.porcentajes);

    const QList<LineaFactura> compra = lineasFactura(f);
    ASSERT_EQ(compra.size(), 4);
    // Dr expense 100.00, Dr VAT 21.00, Cr withholding 15.00, Cr supplier 106.00.
    EXPECT_EQ(compra[0].cuentaDebe, "629-0000001");
    EXPECT_EQ(compra[0].importe, eur("100.00"));
    EXPECT_EQ(compra[0].gastosBase, eur("100.00"));
    EXPECT_EQ(compra[0].gastosIva, eur("21.00"));
    EXPECT_EQ(compra[0].gastosIrpf, eur("15.00"));
    EXPECT_EQ(compra[0].gastosTotal, eur("106.00"));
    EXPECT_EQ(compra[0].proveedor, "PAPELERIA LEGAL, S.L.");
    EXPECT_EQ(compra[0].proveedorNif, "B22222222");
    EXPECT_EQ(compra[1].cuentaDebe, "472-0000021");
    EXPECT_EQ(compra[1].importe, eur("21.00"));
    EXPECT_EQ(compra[1].tipo, "C");
    EXPECT_EQ(compra[1].contrapartida, "400-0000001");
    EXPECT_EQ(compra[1].baseImponible, eur("100.00"));
    EXPECT_EQ(compra[1].porcentajeIvaIrpf, eur("21"));
    EXPECT_EQ(compra[2].cuentaHaber, "475-0000002");
    EXPECT_EQ(compra[2].cuentaDebe, "-");
    EXPECT_EQ(compra[2].importe, eur("15.00"));
    EXPECT_EQ(compra[2].porcentajeIvaIrpf, eur("15"));
    EXPECT_EQ(compra[2].tipo, "");
    EXPECT_EQ(compra[3].cuentaHaber, "400-0000001");
    EXPECT_EQ(compra[3].importe, eur("106.00"));
    for (const LineaFactura& l : compra) {
        EXPECT_EQ(l.numeroFactura, "F-77");
        EXPECT_EQ(l.codSerie, 2);
        EXPECT_EQ(l.comentario, "Factura papelería");
        EXPECT_EQ(l.documento, "Factura papelería");
        EXPECT_EQ(l.observaciones, "Pagada");
    }

    f.compra = false;
    f.cuentaParte = "430-0000001";
    f.cuentaGastoIngreso = "700-0000001";
    f.cuentaIva = "477-0000021";
    const QList<LineaFactura> venta = lineasFactura(f);
    ASSERT_EQ(venta.size(), 4);
    EXPECT_EQ(venta[0].cuentaDebe, "430-0000001");
    EXPECT_EQ(venta[0].importe, eur("106.00"));
    EXPECT_EQ(venta[1].cuentaHaber, "477-0000021");
    EXPECT_EQ(venta[1].tipo, "V");
    EXPECT_EQ(venta[2].cuentaDebe, "475-0000002");
    EXPECT_EQ(venta[2].importe, eur("15.00"));
    EXPECT_EQ(venta[3].cuentaHaber, "700-0000001");
    EXPECT_EQ(venta[3].importe, eur("100.00"));
    EXPECT_EQ(venta[3].gastosTotal, eur("106.00"));
}

// Each split balances: the lines' debits equal their credits to the cent, with and without each tax.
TEST(LineasFactura, CadaFacturaCuadra)
{
    struct Caso {
        const char* nombre;
        bool compra;
        const char* total;
        PorcentajesFactura p;
        const char* cuentaIva;
        const char* cuentaIrpf;
        int lineas;
    };
    const Caso casos[] = {
        {"compra 21 %", true, "121.00", {eur("21"), {}, {}}, "472-0000021", "-", 3},
        {"compra con total sin base exacta", true, "100.00", {eur("21"), {}, {}}, "472-0000021", "-", 3},
        // The surcharge alone still gets its VAT line.
        {"compra con recargo e iva 0", true, "105.20", {{}, eur("5.2"), {}}, "472-0000000", "-", 3},
        {"venta con retención", false, "92.50", {{}, {}, eur("7.5")}, "-", "475-0000001", 3},
        {"venta completa", false, "1234.56", {eur("21"), eur("5.2"), eur("15")}, "477-0000021", "475-0000001", 4},
        {"sin cuentas de impuestos", false, "80.00", {}, "-", "-", 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosFactura f;
        f.compra = c.compra;
        f.cuentaParte = c.compra ? "400-0000001" : "430-0000001";
        f.cuentaGastoIngreso = c.compra ? "600-0000001" : "700-0000001";
        f.cuentaIva = c.cuentaIva;
        f.cuentaIrpf = c.cuentaIrpf;
        f.porcentajes = c.p;
        f.importes = calculaDesdeTotal(eur(c.total), c.p);
        const QList<LineaFactura> lineas = lineasFactura(f);
        EXPECT_EQ(lineas.size(), c.lineas);
        Currency debe, haber;
        for (const LineaFactura& l : lineas) (l.cuentaDebe != "-" ? debe : haber) += l.importe;
        EXPECT_EQ(debe, haber);
        EXPECT_EQ(debe, eur(c.total) + f.importes.irpf);
    }
}
