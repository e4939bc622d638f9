// The invoice engine; see motorfacturas.h.
#include "motorfacturas.h"

#include "billing/unidadfacturacion.h"
#include "core/util/utilidades.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace facturas {

namespace {

// Wraps the amount as a Currency QVariant, so the procedure parameters keep its four decimals
// instead of going through double.
QVariant importe(Currency c) { return QVariant::fromValue(c); }

// The refusals of the database procedures that the windows answer in their own way.
[[noreturn]] void traducir(const fb::ErrorBD& e)
{
    // Checks the exception name first, so a duplicate key also reads as a taken number. A lock
    // conflict becomes SerieOcupada. Any other error is thrown again as fb::ErrorBD.
    const QString nombre = facturacion::NombreExcepcion(e);
    if (nombre == QLatin1String("E_FACTURA_NUMERO") || e.esDuplicado()) throw Rechazo(Rechazo::Motivo::NumeroOcupado, kNumeroExiste);
    if (nombre == QLatin1String("E_FACTURA_CONCEPTOS"))
        throw Rechazo(Rechazo::Motivo::ConceptosCambiados, kConceptosCambiados);
    if (facturacion::EsBloqueo(e)) throw Rechazo(Rechazo::Motivo::SerieOcupada, kSerieOcupada);
    throw e;
}

// Runs on the module's own transaction, so inside a unit of work it sees the rows as they are
// under the series lock. Rows come back in no stated order, so callers sort them before comparing.
QList<int> conceptosPendientes(Tdm& modulo, int codExpediente)
{
    fb::Sentencia s(modulo.datos, modulo.transacion,
                    QStringLiteral("SELECT CODIGO FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :CODEXPEDIENTE AND "
                                   "FACTURADO = 'N' AND FACTURAR = 'S'"));
    s.setParam(QStringLiteral("CODEXPEDIENTE"), codExpediente);
    s.ejecutar();
    QList<int> r;
    while (s.siguiente()) r << s.valor(0).toInt();
    return r;
}

} // namespace

Currency PorcentajeEnCentimos(Currency importe, Currency porcentaje)
{
    // importe × porcentaje in ten-thousandths squared, divided by 100 (the percent) and by 100
    // (ten-thousandths to cents): one division, one rounding.
    const __int128 producto = static_cast<__int128>(importe.diezmilesimas()) * porcentaje.diezmilesimas();
    const __int128 divisor = static_cast<__int128>(Currency::Escala) * 100 * 100;
    // Rounds the absolute value and restores the sign afterwards. Integer division truncates
    // toward zero, so halves go away from zero for negative amounts too. Example: 20.99 is 209900
    // and 0.5 % is 5000; the product is 1049500000, plus half the divisor 100000000 gives 10
    // cents, that is 0.10.
    const __int128 absoluto = producto < 0 ? -producto : producto;
    __int128 centimos = (absoluto + divisor / 2) / divisor;
    if (producto < 0) centimos = -centimos;
    // The result is back in ten-thousandths, always a whole number of cents.
    return Currency::deDiezmilesimas(static_cast<int64_t>(centimos) * 100);
}

// Worked case: fees 1000, discount 10 %, expenses 100, VAT 21 %, IRPF 15 %, outlays 50, provisions
// 200. Discount is 100 and the base is 1000 − 100 + 100 = 1000. VAT is 210 and IRPF is 150. Total
// is 50 + 100 + 1000 − 100 + 210 − 150 − 200 = 910. Outlays and provisions stay outside the tax
// base.
Totales CalculaTotales(Currency suplidos, Currency gastos, Currency honorarios, Currency provisiones,
                       Currency porcentajeDescuento, Currency porcentajeIva, Currency porcentajeIrpf)
{
    Totales t;
    t.suplidos = suplidos;
    t.gastos = gastos;
    t.honorarios = honorarios;
    t.provisiones = provisiones;
    t.descuento = PorcentajeEnCentimos(honorarios, porcentajeDescuento);
    const Currency base = honorarios - t.descuento + gastos;
    t.iva = PorcentajeEnCentimos(base, porcentajeIva);
    t.irpf = PorcentajeEnCentimos(base, porcentajeIrpf);
    t.total = suplidos + gastos + honorarios - t.descuento + t.iva - t.irpf - provisiones;
    return t;
}

QString NumeroFactura(const QString& texto) { return CompletarIzquierda(texto, 10, QLatin1Char('0')); }

bool NumeroVacio(const QString& texto)
{
    const QString t = Recortar(texto);
    // all_of over an empty range is true, so blank text counts as empty. "000" is empty; "010" is
    // not.
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

QString NumeroPropuesto(Tdm& modulo, int codSerie, bool proforma)
{
    // Read outside the series lock, this is only a proposal; EmitirEnSerie asks for it again under
    // the lock.
    const auto r = modulo.procedimiento(proforma ? QStringLiteral("DAME_NUM_FACTURAPROFORMA") : QStringLiteral("DAME_NUM_FACTURA"),
                                        {{QStringLiteral("CODSERIE"), codSerie}});
    return NumeroFactura(r.valor(QStringLiteral("NUMFACTURA")).toString());
}

QString ComprobarEjercicio(Tdm& modulo, const QDate& fecha)
{
    // Only the highest-numbered active year is checked. Its closed flag is tested before the date,
    // so a closed year reports as closed even for a date outside it.
    const QVariantMap e = modulo.primeraFila(QStringLiteral("select * from EJERCICIOS where activado ='S' order by ejercicio desc"));
    if (e.isEmpty()) return kFechaFueraDeEjercicio;
    if (e.value(QStringLiteral("CERRADO")).toString().trimmed() == QLatin1String("S")) return kEjercicioCerrado;
    const int ano = e.value(QStringLiteral("EJERCICIO")).toInt();
    // An invalid date fails the first test and gives the out-of-year message.
    if (!fecha.isValid() || fecha < QDate(ano, 1, 1) || fecha > QDate(ano, 12, 31)) return kFechaFueraDeEjercicio;
    return {};
}

QString ImpuestosSinCuenta(Tdm& modulo, const QString& cuentaIva, const QString& cuentaIrpf)
{
    // Uses the first IVA_IRPF row by CODIGO as the office default. With no row both rates read 0
    // and nothing is reported.
    const QVariantMap defecto = modulo.primeraFila(QStringLiteral("SELECT FIRST 1 IVA, IRPF FROM IVA_IRPF ORDER BY CODIGO"));
    const auto sinCuenta = [](const QString& c) {
        const QString t = Recortar(c);
        return t.isEmpty() || t == QLatin1String("-");
    };
    // 21 -> "21", 7.5 -> "7,5".
    const auto tasa = [](double v) {
        // Two decimals, then the regex strips trailing zeros and a dot left bare, and the dot
        // becomes a comma. "21.00" loses ".00"; "7.50" loses "0" and becomes "7,5".
        return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).replace(QLatin1Char('.'), QLatin1Char(','));
    };
    QStringList faltan;
    const double iva = defecto.value(QStringLiteral("IVA")).toDouble();
    const double irpf = defecto.value(QStringLiteral("IRPF")).toDouble();
    if (iva > 0 && sinCuenta(cuentaIva))
        faltan << QStringLiteral("no tiene cuenta de IVA y el IVA por defecto del despacho es el %1 %").arg(tasa(iva));
    if (irpf > 0 && sinCuenta(cuentaIrpf))
        faltan << QStringLiteral("no tiene cuenta de IRPF y la retención por defecto del despacho es el %1 %").arg(tasa(irpf));
    // Joining with " y " lets both cases read as one clause after "La factura " in
    // PreguntaSinImpuestos.
    return faltan.join(QStringLiteral(" y "));
}

QString PreguntaSinImpuestos(const QString& faltan)
{
    return QStringLiteral("La factura ") + faltan + QStringLiteral(": se emitirá al 0 %.\r\n¿Desea emitirla así?");
}

Emision EmitirEnSerie(Tdm& modulo, int codSerie, bool proforma, const QString& numeroTecleado, const QString& propuesto,
                      const std::function<int(const QString& numero)>& insertar)
{
    Emision r;
    try {
        facturacion::EnUnidad(modulo, [&] {
            // Clears the result at the start of each run, so a run repeated after a lock conflict
            // leaves nothing from the earlier attempt.
            r = Emision{};
            // The series lock comes before any number is read or checked, so two workstations
            // cannot both take the same next number.
            modulo.procedimiento(QStringLiteral("BLOQUEAR_SERIE"),
                                 {{QStringLiteral("CODSERIE"), codSerie}, {QStringLiteral("PROFORMA"), proforma ? "S" : "N"}});
            if (Recortar(numeroTecleado).isEmpty()) {
                r.numero = NumeroPropuesto(modulo, codSerie, proforma);
                // Set only when the dialog showed a proposal. Both sides are in padded form, so
                // "27" and "0000000027" count as the same.
                r.numeroCambiado = !Recortar(propuesto).isEmpty() && NumeroFactura(propuesto) != r.numero;
            } else {
                // The typed number is padded before the occupancy check, so its padded and short
                // forms are the same number.
                r.numero = NumeroFactura(numeroTecleado);
                const auto ocupado = modulo.procedimiento(QStringLiteral("NUMERO_FACTURA_OCUPADO"),
                                                          {{QStringLiteral("FACTURA"), r.numero},
                                                           {QStringLiteral("CODSERIE"), codSerie},
                                                           {QStringLiteral("PROFORMA"), proforma ? "S" : "N"}});
                if (ocupado.valor(QStringLiteral("OCUPADO")).toString() == QLatin1String("S"))
                    throw Rechazo(Rechazo::Motivo::NumeroOcupado, kNumeroExiste);
            }
            // The caller's insert runs last, inside the same unit and under the lock, with the
            // number settled above.
            r.codRecaudacion = insertar(r.numero);
        });
    } catch (const fb::ErrorBD& e) {
        // Only database errors are translated here. A Rechazo thrown inside the unit is not caught
        // and reaches the caller as it is.
        traducir(e);
    }
    return r;
}

Emision EmitirFacturaExpediente(Tdm& modulo, const FacturaExpediente& f)
{
    // Sorted once outside the unit. The callback may run more than once, and each run compares
    // against this copy.
    QList<int> mostrados = f.conceptos;
    std::sort(mostrados.begin(), mostrados.end());
    return EmitirEnSerie(modulo, f.codSerie, f.proforma, f.numeroTecleado, f.numeroPropuesto, [&](const QString& numero) {
        // Exactly the entries the user saw and summed, or none.
        QList<int> ahora = conceptosPendientes(modulo, f.codExpediente);
        std::sort(ahora.begin(), ahora.end());
        if (ahora != mostrados) throw Rechazo(Rechazo::Motivo::ConceptosCambiados, kConceptosCambiados);
        const Totales& t = f.totales;
        const QVariantMap p{
            {QStringLiteral("PROFORMA"), f.proforma ? QStringLiteral("S") : QStringLiteral("N")},
            {QStringLiteral("CODEXPEDIENTE"), f.codExpediente},
            {QStringLiteral("CODCLIENTE"), f.codCliente},
            {QStringLiteral("CODSERIE"), f.codSerie},
            {QStringLiteral("NUMEROFACTURA"), numero},
            {QStringLiteral("FECHAEMISION"), QDateTime(f.fecha, QTime(0, 0))},
            {QStringLiteral("PORCENTAJEIVA"), f.porcentajeIva},
            {QStringLiteral("PORCENTAJEIRPF"), importe(f.porcentajeIrpf)},
            {QStringLiteral("DESCUENTO"), importe(f.descuento)},
            {QStringLiteral("CLIENTE_APEYNOM"), Recortar(f.apeynom)},
            {QStringLiteral("CLIENTE_NIF"), Recortar(f.nif)},
            {QStringLiteral("CLIENTE_DIRSIGLA"), Recortar(f.dirsigla)},
            {QStringLiteral("CLIENTE_DIR"), Recortar(f.dir)},
            {QStringLiteral("CLIENTE_DIRNUM"), Recortar(f.dirnum)},
            {QStringLiteral("CLIENTE_PROVINCIA"), Recortar(f.provincia)},
            {QStringLiteral("CLIENTE_POBLACION"), Recortar(f.poblacion)},
            {QStringLiteral("CLIENTE_CODPOSTAL"), Recortar(f.codPostal)},
            {QStringLiteral("CLIENTE_IBAN"), Recortar(f.iban)},
            {QStringLiteral("CLIENTE_BANCO"), Recortar(f.banco)},
            {QStringLiteral("CLIENTE_SUCURSAL"), Recortar(f.sucursal)},
            {QStringLiteral("CLIENTE_DC"), Recortar(f.dc)},
            {QStringLiteral("CLIENTE_CUENTA"), Recortar(f.cuenta)},
            {QStringLiteral("EUROSUPLIDOS"), importe(t.suplidos)},
            {QStringLiteral("EUROGASTOS"), importe(t.gastos)},
            {QStringLiteral("EUROHONORARIOS"), importe(t.honorarios)},
            {QStringLiteral("EURODESCUENTO"), importe(f.descuento)},
            {QStringLiteral("EUROIVA"), importe(t.iva)},
            {QStringLiteral("EUROIRPF"), importe(t.irpf)},
            {QStringLiteral("EUROPROVISIONES"), importe(t.provisiones)},
            {QStringLiteral("EUROTOTAL"), importe(t.total)},
            {QStringLiteral("CUENTA_CLIENTE"), Recortar(f.cuentaCliente)},
            {QStringLiteral("CUENTA_HONORARIOS"), Recortar(f.cuentaHonorarios)},
            {QStringLiteral("CUENTA_IVA"), Recortar(f.cuentaIva)},
            {QStringLiteral("CUENTA_IRPF"), Recortar(f.cuentaIrpf)},
            {QStringLiteral("CUENTA_PROVISION"), Recortar(f.cuentaProvision)},
            {QStringLiteral("CODUSUARIO"), f.codUsuario},
        };
        // The key of the new invoice comes from the procedure's OCODRECAUDACION output.
        return modulo.procedimiento(QStringLiteral("INSERTA_VOLUNTA"), p).valor(QStringLiteral("OCODRECAUDACION")).toInt();
    });
}

Emision TraspasarProforma(Tdm& modulo, int codRecaudacion)
{
    Emision r;
    try {
        facturacion::EnUnidad(modulo, [&] {
            // Read inside the unit; an invalid QVariant means no row, so the pro-forma was deleted
            // or already transferred.
            const QVariant serie = modulo.escalar(QStringLiteral("SELECT CODSERIE FROM PRE_VOLUNTA WHERE CODRECAUDACION = :C"),
                                                  {{QStringLiteral("C"), codRecaudacion}});
            if (!serie.isValid())
                throw Rechazo(Rechazo::Motivo::NoExiste, QStringLiteral("La factura proforma ya no existe"));
            // The series first, so that a workstation issuing in it is waited for before anything.
            modulo.procedimiento(QStringLiteral("BLOQUEAR_SERIE"),
                                 {{QStringLiteral("CODSERIE"), serie}, {QStringLiteral("PROFORMA"), QStringLiteral("N")}});
            // numeroCambiado stays false, and both other fields are assigned on every run, so a
            // repeated run overwrites them.
            const auto p = modulo.procedimiento(QStringLiteral("PROFORMA_VOLUNTA"), {{QStringLiteral("CODRECAUDACION"), codRecaudacion}});
            r.codRecaudacion = codRecaudacion;
            r.numero = p.valor(QStringLiteral("ULTFACTURA")).toString();
        });
    } catch (const fb::ErrorBD& e) {
        // Other errors are rethrown with their own type, untranslated.
        if (facturacion::EsBloqueo(e)) throw Rechazo(Rechazo::Motivo::SerieOcupada, kSerieOcupada);
        throw;
    }
    return r;
}

bool EliminarProforma(Tdm& modulo, int codRecaudacion)
{
    bool borrada = false;
    facturacion::EnUnidad(modulo, [&] {
        // Reset on every run of the unit, for the same reason as in EmitirEnSerie.
        borrada = false;
        // WITH LOCK holds the pro-forma's row to the commit, so a collection or transfer on it at
        // the same time waits or fails instead of racing the delete.
        const QVariantMap f = modulo.primeraFila(
            QStringLiteral("SELECT CODEXPEDIENTE, AEUROIMPORTE FROM PRE_VOLUNTA WHERE CODRECAUDACION = :C WITH LOCK"),
            {{QStringLiteral("C"), codRecaudacion}});
        // A pro-forma already gone writes nothing and returns false.
        if (f.isEmpty()) return;
        // The collected amount is rounded to cents first; anything that rounds to zero cents
        // allows the delete.
        if (!Currency::deDouble(f.value(QStringLiteral("AEUROIMPORTE")).toDouble()).redondeado(2).esCero())
            throw Rechazo(Rechazo::Motivo::Pagada, kProformaPagada);
        // "is not distinct from" also matches a null case file. Only entries this pro-forma billed
        // go back to pending.
        modulo.ejecutar(QStringLiteral("update ESPEDIENTES_CUENTAS set facturado='N' where codexpediente is not distinct from "
                                       ":codexpediente and codrecaudacion =:codrecaudacion and facturado='S' and facturar='S'"),
                        {{QStringLiteral("codexpediente"), f.value(QStringLiteral("CODEXPEDIENTE"))},
                         {QStringLiteral("codrecaudacion"), codRecaudacion}});
        // True only when the delete actually removed a row.
        borrada = modulo.ejecutar(QStringLiteral("DELETE FROM PRE_VOLUNTA WHERE CODRECAUDACION = :C"),
                                  {{QStringLiteral("C"), codRecaudacion}})
                  > 0;
    });
    return borrada;
}

} // namespace facturas
