// The amounts of invoices; see calculoimpuestos.h.
#include "calculoimpuestos.h"

namespace {

// An account box counts as filled only when, trimmed, it is neither empty nor the lone dash;
// lineasFactura needs this before it writes a VAT or withholding line.
bool conCuenta(const QString& c)
{
    const QString t = c.trimmed();
    return !t.isEmpty() && t != QLatin1String("-");
}

// Rounds the base to cents first, so each tax is its percentage of the rounded base, rounded to
// cents on its own; the total is left at zero for the caller to set.
DesgloseFactura partes(Currency base, const PorcentajesFactura& p)
{
    DesgloseFactura d;
    d.base = base.redondeado(2);
    d.iva = d.base.porcentaje(p.iva).redondeado(2);
    d.recargo = d.base.porcentaje(p.recargo).redondeado(2);
    d.irpf = d.base.porcentaje(p.irpf).redondeado(2);
    return d;
}

} // namespace

DesgloseFactura calculaDesdeTotal(Currency total, const PorcentajesFactura& p)
{
    const Currency cien = Currency::deUnidades(100);
    // One plus the net percentage as a fraction, e.g. VAT 21, surcharge 0, withholding 15 gives 1
    // + 6/100 = 1.06.
    const Currency divisor = Currency::deUnidades(1) + (p.iva + p.recargo - p.irpf) / cien;
    DesgloseFactura d;
    d.total = total.redondeado(2);
    // A divisor of zero or less (net percentages of -100 or below) leaves every part at zero and
    // only the rounded total set.
    if (divisor <= Currency()) return d;
    const DesgloseFactura x = partes(d.total / divisor, p);
    d.base = x.base;
    d.iva = x.iva;
    d.recargo = x.recargo;
    d.irpf = x.irpf;
    // The cent lost to rounding, e.g. total 100.00 at 21 %: base 100/1.21 → 82.64, VAT 17.3544 →
    // 17.35, parts 99.99, so resto 0.01 goes to VAT, giving 17.36; withholding is subtracted,
    // hence -= there.
    const Currency resto = d.total - (d.base + d.iva + d.recargo - d.irpf);
    if (p.iva > Currency()) d.iva += resto;
    else if (p.recargo > Currency()) d.recargo += resto;
    else if (p.irpf > Currency()) d.irpf -= resto;
    else d.base += resto;
    return d;
}

DesgloseFactura calculaDesdeBase(Currency base, const PorcentajesFactura& p)
{
    // No remainder to place here: the total is built from the already rounded parts.
    DesgloseFactura d = partes(base, p);
    d.total = d.base + d.iva + d.recargo - d.irpf;
    return d;
}

QList<LineaFactura> lineasFactura(const DatosFactura& f)
{
    const DesgloseFactura& im = f.importes;
    // Builds a line on the debit or the credit side; the other side keeps its default "-", which
    // is how a credit line is recognised.
    const auto linea = [&](const QString& cuenta, bool debe, Currency importe) {
        LineaFactura l;
        (debe ? l.cuentaDebe : l.cuentaHaber) = cuenta.trimmed();
        l.importe = importe;
        l.comentario = l.documento = f.documento;
        l.observaciones = f.observaciones;
        l.numeroFactura = f.numero;
        l.codSerie = f.serie;
        return l;
    };
    // The expense or income line carries the whole breakdown and the party's name and NIF for the
    // register.
    const auto registro = [&](LineaFactura l) {
        l.gastosBase = im.base;
        l.gastosIva = im.iva;
        l.gastosIrpf = im.irpf;
        l.gastosTotal = im.total;
        l.proveedor = f.nombre.trimmed();
        l.proveedorNif = f.nif.trimmed();
        return l;
    };
    // Tax lines carry the party account as counterpart, the base and the percentage; TIPO is "C"
    // or "V" for VAT and empty for withholding.
    const auto impuesto = [&](LineaFactura l, Currency porcentaje, const QString& tipo) {
        l.contrapartida = f.cuentaParte.trimmed();
        l.baseImponible = im.base;
        l.porcentajeIvaIrpf = porcentaje;
        l.porcentajeRec = f.porcentajes.recargo;
        l.tipo = tipo;
        return l;
    };
    // VAT and surcharge share one line, so it is written when their combined percentage is
    // positive and a VAT account is given.
    const bool iva = conCuenta(f.cuentaIva) && f.porcentajes.iva + f.porcentajes.recargo > Currency();
    const bool irpf = conCuenta(f.cuentaIrpf) && f.porcentajes.irpf > Currency();
    QList<LineaFactura> r;
    if (f.compra) {
        r << registro(linea(f.cuentaGastoIngreso, true, im.base));
        if (iva) r << impuesto(linea(f.cuentaIva, true, im.iva + im.recargo), f.porcentajes.iva, QStringLiteral("C"));
        if (irpf) r << impuesto(linea(f.cuentaIrpf, false, im.irpf), f.porcentajes.irpf, QString());
        r << linea(f.cuentaParte, false, im.total);
    } else {
        r << linea(f.cuentaParte, true, im.total);
        if (iva) r << impuesto(linea(f.cuentaIva, false, im.iva + im.recargo), f.porcentajes.iva, QStringLiteral("V"));
        if (irpf) r << impuesto(linea(f.cuentaIrpf, true, im.irpf), f.porcentajes.irpf, QString());
        r << registro(linea(f.cuentaGastoIngreso, false, im.base));
    }
    return r;
}
