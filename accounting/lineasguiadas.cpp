// The entries of the guided postings; see lineasguiadas.h.
#include "lineasguiadas.h"

#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

namespace {

// Counter-account written on lines that have no other account to name; `AsientosSeguros` and
// `AsientosBienInversion` set it explicitly.
const QString kSinCuentaContrapartida = QStringLiteral("-");

// A line of the logged-in user: a debit line on `debe`, or a credit line on `haber` when `debe`
// is "-".
Apunte linea(const QString& debe, const QString& haber, Currency importe, const QString& comentario)
{
    // Only `HayCuenta(debe)` picks the side, and `haber` is ignored whenever `debe` holds an
    // account. For example, `linea("570", "430", ...)` gives a debit on 570 with "-" as the credit
    // account. The user code comes from the global `personal`, so every line built here carries
    // the logged-in user.
    Apunte a;
    a.codUsuario = personal.CodUsuario;
    a.cuentaDebe = HayCuenta(debe) ? debe.trimmed() : QStringLiteral("-");
    a.cuentaHaber = HayCuenta(debe) ? QStringLiteral("-") : haber.trimmed();
    a.importe = importe;
    a.comentario = comentario;
    return a;
}

// Passes "-" as the credit account. If `cuenta` holds no account, both sides end up "-", because
// `haber` "-" trimmed is still "-".
Apunte alDebe(const QString& cuenta, Currency importe, const QString& comentario)
{
    return linea(cuenta, QStringLiteral("-"), importe, comentario);
}

// The line lands on the credit side as long as `HayCuenta` does not accept "-" as an account.
Apunte alHaber(const QString& cuenta, Currency importe, const QString& comentario)
{
    return linea(QStringLiteral("-"), cuenta, importe, comentario);
}

// Refusals built here use the warning kind `mtAtencion`. The collection/payment and invoice checks
// use `mtInformacion` instead.
RechazoAsiento atencion(const QString& mensaje, const QString& campo) { return {mensaje, mtAtencion, campo}; }

} // namespace

// ---------------------------------------------------------------- collection and payment

std::optional<RechazoAsiento> ValidarCobroPago(const DatosCobroPago& d)
{
    // Both checks share this message; only the box that gets the focus differs.
    const QString m = QStringLiteral("Debe indicar la cuenta contable");
    if (!HayCuenta(d.cuentaParte)) return RechazoAsiento{m, mtInformacion, QStringLiteral("edCuentaHaber")};
    if (!HayCuenta(d.cuentaBanco)) return RechazoAsiento{m, mtInformacion, QStringLiteral("edCuentaBanco")};
    return std::nullopt;
}

QList<LineasAsiento> AsientosCobroPago(const DatosCobroPago& d)
{
    // A sale debits the bank and credits the client for the same total, so the entry balances. For
    // example, 121.00 gives Dr bank 121.00 and Cr client 121.00.
    if (d.venta) return {{alDebe(d.cuentaBanco, d.total, d.concepto), alHaber(d.cuentaParte, d.total, d.concepto)}};
    // A purchase payment reverses the sides: Dr supplier, Cr bank.
    return {{alDebe(d.cuentaParte, d.total, d.concepto), alHaber(d.cuentaBanco, d.total, d.concepto)}};
}

// ---------------------------------------------------------------- payroll

Currency PorcentajeIrpfNomina(Currency irpf, Currency devengado)
{
    // A zero gross returns 0 rather than dividing by zero.
    if (devengado.esCero()) return Currency();
    // Multiplies before dividing so the percentage keeps its decimals. For example, withholding
    // 300 on gross 2000 gives 300 × 100 / 2000 = 15.
    return irpf * Currency::deUnidades(100) / devengado;
}

std::optional<RechazoAsiento> ValidarNomina(const DatosNomina& d)
{
    // Checks run in the window's order, and the first missing account is the refusal returned.
    if (!HayCuenta(d.cuentaDevengado))
        return atencion(QStringLiteral("Debe indicar la cuenta de total devengado"), QStringLiteral("edCuentaDevengado"));
    if (!HayCuenta(d.cuentaSegSocial))
        return atencion(QStringLiteral("Debe indicar la cuenta de la seguridad social"), QStringLiteral("edCuentaSegSocial"));
    if (!HayCuenta(d.cuentaIrpf)) return atencion(QStringLiteral("Debe indicar la cuenta del irpf"), QStringLiteral("edCuentaIRPF"));
    if (!HayCuenta(d.cuentaLiquido))
        return atencion(QStringLiteral("Debe indicar la cuenta del liquido a percibir"), QStringLiteral("edCuentaLiquido"));
    // The comparison is exact, with no tolerance. For example, gross 2000, social security 127 and
    // withholding 300 require a net of exactly 1573.
    if (d.liquido != d.devengado - d.segSocial - d.irpf)
        return atencion(QStringLiteral("El calculo de la nómina no es correcto, no coincide el importe liquido a percibir"),
                        QStringLiteral("edCuentaLiquido"));
    return std::nullopt;
}

QList<LineasAsiento> AsientosNomina(const DatosNomina& d)
{
    // The gross debit must equal withholding + social security + net for the entry to balance.
    // Only `ValidarNomina` ensures this, so it has to pass before this is called.
    Apunte bruto = alDebe(d.cuentaDevengado, d.devengado, d.concepto);
    // With gross 2000 and withholding 300, the expense total stored is 1700.
    bruto.gastosTotal = d.devengado - d.irpf;
    bruto.gastosProveedor = d.descripcionDevengado;
    Apunte retencion = alHaber(d.cuentaIrpf, d.irpf, d.concepto);
    // The withholding line carries its percentage and uses the gross as its taxable base.
    retencion.porcentajeIva = PorcentajeIrpfNomina(d.irpf, d.devengado);
    retencion.baseImponible = d.devengado;
    retencion.contrapartida = d.cuentaLiquido.trimmed();
    QList<LineasAsiento> r{{bruto, retencion, alHaber(d.cuentaSegSocial, d.segSocial, d.concepto),
                            alHaber(d.cuentaLiquido, d.liquido, d.concepto)}};
    // The optional second entry moves the net from the net-pay account to the bank, clearing the
    // credit made on the net account in the first entry.
    if (HayCuenta(d.cuentaBanco))
        r.append({alDebe(d.cuentaLiquido, d.liquido, d.concepto), alHaber(d.cuentaBanco, d.liquido, d.concepto)});
    return r;
}

// ---------------------------------------------------------------- social security

std::optional<RechazoAsiento> ValidarSeguros(const DatosSeguros& d)
{
    // The message depends on `devengo`, but the focused box is the same in both cases.
    if (!HayCuenta(d.cuentaDebe))
        return atencion(d.devengo ? QStringLiteral("Debe indicar la cuenta contable ")
                                  : QStringLiteral("Debe indicar la cuenta Seg.Social - acreedores "),
                        QStringLiteral("edCuentaSocial"));
    if (!HayCuenta(d.cuentaHaber))
        return atencion(d.devengo ? QStringLiteral("Debe indicar la cuenta contable") : QStringLiteral("Debe indicar la cuenta banco/caja"),
                        QStringLiteral("edCuentaBanco"));
    // A concept of only blanks is refused, because it is checked after `Recortar`.
    if (Recortar(d.concepto).isEmpty()) return atencion(QStringLiteral("Debe rellenar el campo concepto"), QStringLiteral("edComentario"));
    // Zero and negative amounts are both refused.
    if (d.importe <= Currency()) return atencion(QStringLiteral("Debe indicar el importe"), QStringLiteral("edImporte"));
    return std::nullopt;
}

QList<LineasAsiento> AsientosSeguros(const DatosSeguros& d)
{
    // Both lines carry the same amount, so the entry always balances.
    LineasAsiento a{alDebe(d.cuentaDebe, d.importe, d.concepto), alHaber(d.cuentaHaber, d.importe, d.concepto)};
    // A reference, so the document and counter-account are written into the entry's own lines.
    for (Apunte& l : a) {
        l.documento = d.documento;
        l.contrapartida = kSinCuentaContrapartida;
    }
    return {a};
}

// ---------------------------------------------------------------- capital goods

Currency IvaBienInversion(Currency neto, Currency porcentaje)
{
    // The percentage is taken first and rounded to cents afterwards. For example, 33.33 at 21
    // gives 6.9993, which rounds to 7.00.
    return neto.porcentaje(porcentaje).redondeado(2);
}

std::optional<RechazoAsiento> ValidarBienInversion(const DatosBienInversion& d)
{
    if (!HayCuenta(d.cuentaBien))
        return atencion(QStringLiteral("Debe indicar la cuenta del bien de inversión"), QStringLiteral("edCuentaBien"));
    if (!HayCuenta(d.cuentaProveedor))
        return atencion(QStringLiteral("Debe indicar la cuenta del proveedor"), QStringLiteral("edCuentaProveedor"));
    if (!HayCuenta(d.cuentaIva)) return atencion(QStringLiteral("Debe indicar la cuenta del iva"), QStringLiteral("edCuentaIva"));
    if (Recortar(d.concepto).isEmpty()) return atencion(QStringLiteral("Debe rellenar el campo concepto"), QStringLiteral("edComentario"));
    if (d.neto <= Currency()) return atencion(QStringLiteral("Debe indicar el importe neto"), QStringLiteral("edImporte"));
    return std::nullopt;
}

QList<LineasAsiento> AsientosBienInversion(const DatosBienInversion& d)
{
    // The rounded tax is used for both the VAT line and the total. That makes the supplier credit
    // equal the two debits exactly; for example, 33.33 + 7.00 = 40.33.
    const Currency iva = IvaBienInversion(d.neto, d.porcentajeIva);
    const Currency total = d.neto + iva;
    // Trimmed once, then reused as the credit account and as the counter-account of the asset and
    // VAT lines.
    const QString proveedor = d.cuentaProveedor.trimmed();
    Apunte bien = alDebe(d.cuentaBien, d.neto, d.concepto);
    bien.contrapartida = proveedor;
    Apunte impuesto = alDebe(d.cuentaIva, iva, d.concepto);
    impuesto.tipo = QStringLiteral("C");
    impuesto.porcentajeIva = d.porcentajeIva;
    impuesto.baseImponible = d.neto;
    impuesto.contrapartida = proveedor;
    Apunte deuda = alHaber(proveedor, total, d.concepto);
    deuda.contrapartida = kSinCuentaContrapartida;
    QList<LineasAsiento> r{{bien, impuesto, deuda}};
    // The payment entry settles the full net + tax owed to the supplier.
    if (HayCuenta(d.cuentaBanco)) {
        Apunte pago = alDebe(proveedor, total, d.concepto);
        pago.contrapartida = kSinCuentaContrapartida;
        Apunte banco = alHaber(d.cuentaBanco, total, d.concepto);
        banco.contrapartida = kSinCuentaContrapartida;
        r.append({pago, banco});
    }
    // Runs after the optional payment entry is appended, so its two lines also get the remarks,
    // document and invoice number.
    for (LineasAsiento& a : r)
        for (Apunte& l : a) {
            l.observaciones = d.observaciones;
            l.documento = d.documento;
            l.factura = d.factura;
        }
    return r;
}

// ---------------------------------------------------------------- sales and purchase invoices

std::optional<RechazoAsiento> ValidarFactura(const DatosFactura& f)
{
    const QString m = QStringLiteral("Debe indicar la cuenta contable");
    // Same order as the window: party account first, then the expense or income account.
    if (!HayCuenta(f.cuentaParte)) return RechazoAsiento{m, mtInformacion, QStringLiteral("edCuentaHaber")};
    if (!HayCuenta(f.cuentaGastoIngreso)) return RechazoAsiento{m, mtInformacion, QStringLiteral("edCuentaDebe")};
    return std::nullopt;
}

QList<LineasAsiento> AsientosFactura(const DatosFactura& f, const QString& cuentaBanco)
{
    LineasAsiento factura;
    // Each line goes through `linea`, so its side is chosen by whether `l.cuentaDebe` holds an
    // account. That means the user code is always the logged-in user's.
    for (const LineaFactura& l : lineasFactura(f)) {
        Apunte a = linea(l.cuentaDebe, l.cuentaHaber, l.importe, l.comentario);
        a.documento = l.documento;
        a.observaciones = l.observaciones;
        a.factura = l.numeroFactura;
        a.contrapartida = l.contrapartida;
        a.baseImponible = l.baseImponible;
        // The one percentage field holds the VAT or withholding rate, depending on the line.
        a.porcentajeIva = l.porcentajeIvaIrpf;
        a.porcentajeReca = l.porcentajeRec;
        a.serie = l.codSerie;
        a.tipo = l.tipo;
        a.gastosBase = l.gastosBase;
        a.gastosIva = l.gastosIva;
        a.gastosIrpf = l.gastosIrpf;
        a.gastosTotal = l.gastosTotal;
        a.gastosProveedor = l.proveedor;
        a.gastosNif = l.proveedorNif;
        factura << a;
    }
    QList<LineasAsiento> r{factura};
    if (HayCuenta(cuentaBanco)) {
        // The payment entry uses the invoice's computed total, not a sum of the lines built above.
        const Currency total = f.importes.total;
        // A purchase debits the supplier and credits the bank; a sale does the opposite. Both
        // lines take `f.documento` as their comment.
        if (f.compra) r.append({alDebe(f.cuentaParte, total, f.documento), alHaber(cuentaBanco, total, f.documento)});
        else r.append({alDebe(cuentaBanco, total, f.documento), alHaber(f.cuentaParte, total, f.documento)});
    }
    return r;
}
