// The amounts of invoices and tax lines; see calculoimpuestos.h.
#include "calculoimpuestos.h"

namespace {

Currency centimos(Currency c) { return c.redondeado(2); }

// A percent as a fraction held to four decimals (21 -> 0.21).
Currency fraccion(Currency porcentaje) { return porcentaje / 100; }

const Currency kUno = Currency::deUnidades(1);

bool vacia(const QString& cuenta)
{
    const QString t = cuenta.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

DesgloseFactura impuestosDe(Currency base, const PorcentajesFactura& p)
{
    DesgloseFactura d;
    d.base = centimos(base);
    d.iva = centimos(d.base.porcentaje(p.iva));
    d.recargo = centimos(d.base.porcentaje(p.recargo));
    d.irpf = centimos(d.base.porcentaje(p.irpf));
    return d;
}

} // namespace

DesgloseFactura calculaDesdeTotal(Currency total, const PorcentajesFactura& p)
{
    const Currency t = centimos(total);
    const Currency divisor = fraccion(p.iva) + fraccion(p.recargo) - fraccion(p.irpf) + kUno;
    DesgloseFactura d;
    if (divisor > Currency()) d = impuestosDe(t / divisor, p);
    d.total = t;
    if (divisor <= Currency()) return d;
    // The cent the rounding leaves goes to a tax, so that the parts add up to the total typed.
    const Currency resto = t - (d.base + d.iva + d.recargo - d.irpf);
    if (!resto.esCero()) {
        if (p.iva > Currency()) d.iva += resto;
        else if (p.recargo > Currency()) d.recargo += resto;
        else if (p.irpf > Currency()) d.irpf -= resto;
        else d.base += resto;
    }
    return d;
}

DesgloseFactura calculaDesdeBase(Currency base, const PorcentajesFactura& p)
{
    DesgloseFactura d = impuestosDe(base, p);
    d.total = d.base + d.iva + d.recargo - d.irpf;
    return d;
}

PartidaImpuesto partidaDesdeBase(Currency base, Currency porcentaje, Currency recargo)
{
    PartidaImpuesto r;
    r.base = centimos(base);
    r.impuesto = centimos(fraccion(porcentaje + recargo) * r.base);
    r.total = r.base + r.impuesto;
    return r;
}

PartidaImpuesto partidaDesdeImporte(Currency importe, Currency porcentaje, Currency recargo)
{
    const Currency tasa = fraccion(porcentaje + recargo);
    if (tasa.esCero()) {
        // No percentage to work back from: no base, and the line keeps its amount.
        const Currency i = centimos(importe);
        return {Currency(), i, i};
    }
    return partidaDesdeBase(importe / tasa, porcentaje, recargo);
}

PartidaImpuesto partidaDesdeTotal(Currency total, Currency porcentaje, Currency recargo)
{
    return partidaDesdeBase(total / (fraccion(porcentaje + recargo) + kUno), porcentaje, recargo);
}

Currency importeApunte(Currency importe) { return centimos(importe); }

QList<LineaFactura> lineasFactura(const DatosFactura& f)
{
    const DesgloseFactura& im = f.importes;
    const PorcentajesFactura& p = f.porcentajes;
    auto linea = [&](const QString& cuenta, bool alDebe, Currency importe) {
        LineaFactura l;
        (alDebe ? l.cuentaDebe : l.cuentaHaber) = cuenta.trimmed();
        l.importe = importe;
        l.comentario = f.documento;
        l.documento = f.documento;
        l.observaciones = f.observaciones;
        l.numeroFactura = f.numero;
        l.codSerie = f.serie;
        return l;
    };
    auto conRegistroGastos = [&](LineaFactura l) {
        l.gastosBase = im.base;
        l.gastosIva = im.iva;
        l.gastosIrpf = im.irpf;
        l.gastosTotal = im.total;
        l.proveedor = f.nombre.trimmed();
        l.proveedorNif = f.nif.trimmed();
        return l;
    };
    auto deImpuesto = [&](LineaFactura l, Currency porcentaje) {
        l.contrapartida = f.cuentaParte.trimmed();
        l.baseImponible = im.base;
        l.porcentajeIvaIrpf = porcentaje;
        l.porcentajeRec = p.recargo;
        return l;
    };
    // A surcharge without VAT still has its line: otherwise the invoice would not balance.
    const bool conIva = !vacia(f.cuentaIva) && p.iva + p.recargo > Currency();
    const bool conIrpf = !vacia(f.cuentaIrpf) && p.irpf > Currency();

    QList<LineaFactura> r;
    if (f.compra) {
        r << conRegistroGastos(linea(f.cuentaGastoIngreso, true, im.base));
        if (conIva) {
            LineaFactura l = deImpuesto(linea(f.cuentaIva, true, im.iva + im.recargo), p.iva);
            l.tipo = QStringLiteral("C");
            r << l;
        }
        if (conIrpf) r << deImpuesto(linea(f.cuentaIrpf, false, im.irpf), p.irpf);
        r << linea(f.cuentaParte, false, im.total);
    } else {
        r << linea(f.cuentaParte, true, im.total);
        if (conIva) {
            LineaFactura l = deImpuesto(linea(f.cuentaIva, false, im.iva + im.recargo), p.iva);
            l.tipo = QStringLiteral("V");
            r << l;
        }
        if (conIrpf) r << deImpuesto(linea(f.cuentaIrpf, true, im.irpf), p.irpf);
        r << conRegistroGastos(linea(f.cuentaGastoIngreso, false, im.base));
    }
    return r;
}
