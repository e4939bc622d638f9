// The money summaries of a case file; see resumenes.h.
#include "resumenes.h"

#include "core/data/dm.h"
#include "core/util/utilidades.h"

namespace {

// A null column counts as zero, so an entry or invoice with an empty amount adds nothing; any
// other value goes through double into Currency.
Currency importe(const QVariant& v) { return v.isNull() ? Currency() : Currency::deDouble(v.toDouble()); }

// Rows of a statement (read in the program's reader), one call per row.
template <typename F>
void recorrer(const QString& sql, const QVariantMap& params, F porFila)
{
    // The statement runs on the program's data connection and transaction, with its parameters
    // bound before it executes; porFila is called once per row while the statement stands on that
    // row.
    fb::Sentencia s(dm->datos, dm->transacion, sql);
    s.setParams(params);
    s.ejecutar();
    while (s.siguiente()) porFila(s);
}

} // namespace

ResumenPendiente CalcularPendiente(Currency suplidos, Currency gastos, Currency honorarios, Currency provisiones,
                                   int iva, int irpf)
{
    ResumenPendiente r;
    r.suplidos = suplidos;
    r.gastos = gastos;
    r.honorarios = honorarios;
    r.provisiones = provisiones;
    // VAT and withholding are both taken on fees plus expenses only; supplies and provisions carry
    // neither. With fees 200 and expenses 10 the base is 210, and 21 % of it gives 44.10.
    const Currency base = honorarios + gastos;
    r.iva = Redondear(2, base.porcentaje(Currency::deUnidades(iva)));
    r.irpf = Redondear(2, base.porcentaje(Currency::deUnidades(irpf)));
    r.total = suplidos + gastos + honorarios + r.iva - r.irpf - provisiones;
    return r;
}

void PorcentajesIvaIrpf(int& iva, int& irpf)
{
    // Only the first row by CODIGO is read. When the table is empty, value() returns an invalid
    // QVariant and toInt() gives 0, so both rates become 0.
    const QVariantMap fila = dm->primeraFila(QStringLiteral("SELECT IVA, IRPF FROM IVA_IRPF ORDER BY CODIGO"));
    iva = fila.value(QStringLiteral("IVA")).toInt();
    irpf = fila.value(QStringLiteral("IRPF")).toInt();
}

ResumenPendiente CalcularPendienteFacturar(int codExpediente)
{
    Currency suplidos, gastos, honorarios, provisiones;
    recorrer(QStringLiteral("SELECT TIPO, ENTRADA, SALIDA FROM ESPEDIENTES_CUENTAS "
                            "WHERE CODEXPEDIENTE = :CODEXPEDIENTE AND FACTURADO = 'N' AND FACTURAR = 'S'"),
             {{QStringLiteral("CODEXPEDIENTE"), codExpediente}}, [&](fb::Sentencia& s) {
                 // The kind is trimmed and upper-cased, so a stored "gasto " still counts.
                 // Provisions are read from ENTRADA (column 1); the other three kinds from SALIDA
                 // (column 2).
                 const QString tipo = s.valor(0).toString().trimmed().toUpper();
                 if (tipo == QLatin1String("SUPLIDO")) suplidos += importe(s.valor(2));
                 else if (tipo == QLatin1String("GASTO")) gastos += importe(s.valor(2));
                 else if (tipo == QLatin1String("HONORARIOS")) honorarios += importe(s.valor(2));
                 else if (tipo == QLatin1String("PROVISION")) provisiones += importe(s.valor(1));
             });
    // The rates are read again on every call, after the entries have been summed.
    int iva = 0, irpf = 0;
    PorcentajesIvaIrpf(iva, irpf);
    return CalcularPendiente(suplidos, gastos, honorarios, provisiones, iva, irpf);
}

ResumenFacturado CalcularFacturado(int codExpediente)
{
    ResumenFacturado r;
    // Every VOLUNTA row of the case file is added up. A case file without invoices gives all
    // zeros, and its debt is then 0.
    recorrer(QStringLiteral("SELECT EUROSUPLIDOS, EUROGASTOS, EUROHONORARIOS, EUROPROVISIONES, EUROIVA, EUROIRPF, "
                            "EUROTOTAL, AEUROIMPORTE FROM VOLUNTA WHERE CODEXPEDIENTE = :CODEXPEDIENTE"),
             {{QStringLiteral("CODEXPEDIENTE"), codExpediente}}, [&](fb::Sentencia& s) {
                 r.suplidos += importe(s.valor(0));
                 r.gastos += importe(s.valor(1));
                 r.honorarios += importe(s.valor(2));
                 r.provisiones += importe(s.valor(3));
                 r.iva += importe(s.valor(4));
                 r.irpf += importe(s.valor(5));
                 r.total += importe(s.valor(6));
                 r.pagado += importe(s.valor(7));
             });
    // The debt is worked out from the summed totals and is negative when more has been paid than
    // billed.
    r.deuda = r.total - r.pagado;
    return r;
}
