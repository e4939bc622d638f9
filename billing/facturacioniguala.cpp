// Invoicing retainers and invoice records; see facturacioniguala.h.
#include "facturacioniguala.h"

#include "billing/unidadfacturacion.h"
#include "core/util/utilidades.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace igualas {

namespace {

// importe wraps an amount for the procedure's parameters. importeDe turns SQL null into a default
// Currency and any other value into a Currency via double.
QVariant importe(Currency c) { return QVariant::fromValue(c); }
Currency importeDe(const QVariant& v) { return v.isNull() ? Currency() : Currency::deDouble(v.toDouble()); }

// The message thrown by EmitirFicha when the entries listed now differ from those the user saw.
const QString kConceptosCambiados =
    QStringLiteral("Los conceptos del registro han cambiado en otro puesto desde que se mostraron; revise los conceptos antes de "
                   "emitir la factura");

// The record with its client as stored (the client's columns prefixed CLI_).
const QString kSqlFicha = QStringLiteral(
    "select i.codigo, i.ano, i.codcliente, i.codserie, i.porcentajeiva, i.porcentajeirpf, i.cuenta_cliente, "
    "i.cuenta_honorarios, i.cuenta_iva, i.cuenta_irpf, i.cuenta_provision, c.apeynom as cli_apeynom, c.nif as cli_nif, "
    "c.dirsigla as cli_dirsigla, c.dir as cli_dir, c.dirnum as cli_dirnum, c.provincia as cli_provincia, c.pob as cli_pob, "
    "c.cp as cli_cp, c.iban as cli_iban, c.banco as cli_banco, c.sucursal as cli_sucursal, c.dc as cli_dc, "
    "c.cuenta as cli_cuenta from %1 i join clientes c on c.codigo = i.codcliente where i.codigo = :codigo");

// Reads a column by its upper-case name and passes it through Recortar.
QString texto(const QVariantMap& f, const char* campo) { return Recortar(f.value(QString::fromLatin1(campo)).toString()); }

} // namespace

SumasFicha Sumas(Tdm& modulo, Ficha ficha, int codigo)
{
    // By CODIGUALA alone: the index on CODRECAUDACION holds every entry not invoiced under null.
    SumasFicha s;
    // A retainer only sums the four billable kinds marked 'S'. A record takes every entry without
    // an invoice, whatever its kind or mark.
    const QString condicion = ficha == Ficha::Iguala
                                  ? QStringLiteral("codiguala = :codigo and codrecaudacion + 0 is null and facturar = 'S' and tipo in "
                                                   "('SUPLIDO', 'GASTO', 'HONORARIOS', 'ACTUACION')")
                                  : QStringLiteral("codiguala = :codigo and codrecaudacion + 0 is null");
    fb::Sentencia q(modulo.datos, modulo.transacion,
                    QStringLiteral("select codigo, tipo, entrada, salida from ESPEDIENTES_CUENTAS where %1 order by codigo").arg(condicion));
    q.setParam(QStringLiteral("codigo"), codigo);
    q.ejecutar();
    while (q.siguiente()) {
        // Every row's key is collected, including rows of a kind that adds to no sum.
        s.conceptos << q.valor(0).toInt();
        const QString tipo = Recortar(q.valor(1).toString());
        const Currency entrada = importeDe(q.valor(2));
        const Currency salida = importeDe(q.valor(3));
        // Outlays, expenses and fees add their salida, and provisions add their entrada, and only
        // for a record. For example, SUPLIDO 10 and HONORARIOS 100 give suplidos 10 and honorarios
        // 100.
        if (tipo == QLatin1String("SUPLIDO")) s.suplidos += salida;
        else if (tipo == QLatin1String("GASTO")) s.gastos += salida;
        else if (tipo == QLatin1String("HONORARIOS") || tipo == QLatin1String("ACTUACION")) s.honorarios += salida;
        else if (tipo == QLatin1String("PROVISION") && ficha == Ficha::Factura) s.provisiones += entrada;
    }
    return s;
}

facturas::Totales Totales(const SumasFicha& s, int porcentajeIva, Currency porcentajeIrpf)
{
    // The discount argument is a default Currency, and the integer VAT rate becomes a Currency of
    // that many units, for example 21 becomes 21.
    return facturas::CalculaTotales(s.suplidos, s.gastos, s.honorarios, s.provisiones, Currency(),
                                    Currency::deUnidades(porcentajeIva), porcentajeIrpf);
}

EmisionFicha LeerFicha(Tdm& modulo, Ficha ficha, int codigo)
{
    // Tabla(ficha) fills the %1 of kSqlFicha; a missing row throws Rechazo NoExiste with the
    // wording for that kind.
    const QVariantMap f = modulo.primeraFila(kSqlFicha.arg(Tabla(ficha)), {{QStringLiteral("codigo"), codigo}});
    if (f.isEmpty())
        throw facturas::Rechazo(facturas::Rechazo::Motivo::NoExiste, ficha == Ficha::Iguala
                                                                         ? QStringLiteral("La iguala ya no existe")
                                                                         : QStringLiteral("El registro de facturas ya no existe"));
    EmisionFicha e;
    e.ficha = ficha;
    e.codigo = codigo;
    e.codCliente = f.value(QStringLiteral("CODCLIENTE")).toInt();
    e.codSerie = f.value(QStringLiteral("CODSERIE")).toInt();
    e.porcentajeIva = f.value(QStringLiteral("PORCENTAJEIVA")).toInt();
    e.porcentajeIrpf = importeDe(f.value(QStringLiteral("PORCENTAJEIRPF")));
    e.apeynom = texto(f, "CLI_APEYNOM");
    e.nif = texto(f, "CLI_NIF");
    e.dirsigla = texto(f, "CLI_DIRSIGLA");
    e.dir = texto(f, "CLI_DIR");
    e.dirnum = texto(f, "CLI_DIRNUM");
    e.provincia = texto(f, "CLI_PROVINCIA");
    e.poblacion = texto(f, "CLI_POB");
    e.codPostal = texto(f, "CLI_CP");
    e.iban = texto(f, "CLI_IBAN");
    e.banco = texto(f, "CLI_BANCO");
    e.sucursal = texto(f, "CLI_SUCURSAL");
    e.dc = texto(f, "CLI_DC");
    e.cuenta = texto(f, "CLI_CUENTA");
    e.cuentaCliente = texto(f, "CUENTA_CLIENTE");
    e.cuentaHonorarios = texto(f, "CUENTA_HONORARIOS");
    e.cuentaIva = texto(f, "CUENTA_IVA");
    e.cuentaIrpf = texto(f, "CUENTA_IRPF");
    e.cuentaProvision = texto(f, "CUENTA_PROVISION");
    // Only a record takes its year and month "0" here; for a retainer, ano and mes keep their
    // defaults until the batch fills them.
    if (ficha == Ficha::Factura) {
        e.ano = f.value(QStringLiteral("ANO")).toInt();
        e.mes = QStringLiteral("0");
    }
    return e;
}

facturas::Emision EmitirFicha(Tdm& modulo, const EmisionFicha& e)
{
    // Both key lists are sorted before comparing, so order does not matter, only which entries are
    // listed.
    std::optional<QList<int>> mostrados = e.conceptos;
    if (mostrados) std::sort(mostrados->begin(), mostrados->end());
    // The engine calls this lambda with the number it assigned, and the sums are read again
    // through the same module and transaction.
    return facturas::EmitirEnSerie(modulo, e.codSerie, false, QString(), QString(), [&](const QString& numero) {
        const SumasFicha s = Sumas(modulo, e.ficha, e.codigo);
        if (mostrados) {
            QList<int> ahora = s.conceptos;
            std::sort(ahora.begin(), ahora.end());
            // Any entry added, removed or invoiced elsewhere since it was shown changes the sorted
            // list and refuses the issue.
            if (ahora != *mostrados) throw facturas::Rechazo(facturas::Rechazo::Motivo::ConceptosCambiados, kConceptosCambiados);
        }
        // The totals come from the sums just re-read, not from the ones the user was shown.
        const facturas::Totales t = Totales(s, e.porcentajeIva, e.porcentajeIrpf);
        const QVariantMap p{
            {QStringLiteral("CODIGUALA"), e.codigo},
            {QStringLiteral("CODCLIENTE"), e.codCliente},
            {QStringLiteral("CODSERIE"), e.codSerie},
            {QStringLiteral("FECHAEMISION"), QDateTime(e.fecha, QTime(0, 0))},
            {QStringLiteral("PORCENTAJEIVA"), e.porcentajeIva},
            {QStringLiteral("PORCENTAJEIRPF"), importe(e.porcentajeIrpf)},
            {QStringLiteral("DESCUENTO"), importe(Currency())},
            {QStringLiteral("CLIENTE_APEYNOM"), e.apeynom},
            {QStringLiteral("CLIENTE_NIF"), e.nif},
            {QStringLiteral("CLIENTE_DIRSIGLA"), e.dirsigla},
            {QStringLiteral("CLIENTE_DIR"), e.dir},
            {QStringLiteral("CLIENTE_DIRNUM"), e.dirnum},
            {QStringLiteral("CLIENTE_PROVINCIA"), e.provincia},
            {QStringLiteral("CLIENTE_POBLACION"), e.poblacion},
            {QStringLiteral("CLIENTE_CODPOSTAL"), e.codPostal},
            {QStringLiteral("CLIENTE_BANCO"), e.banco},
            {QStringLiteral("CLIENTE_SUCURSAL"), e.sucursal},
            {QStringLiteral("CLIENTE_DC"), e.dc},
            {QStringLiteral("CLIENTE_CUENTA"), e.cuenta},
            {QStringLiteral("EUROSUPLIDOS"), importe(t.suplidos)},
            {QStringLiteral("EUROGASTOS"), importe(t.gastos)},
            {QStringLiteral("EUROHONORARIOS"), importe(t.honorarios)},
            {QStringLiteral("EURODESCUENTO"), importe(Currency())},
            {QStringLiteral("EUROIVA"), importe(t.iva)},
            {QStringLiteral("EUROIRPF"), importe(t.irpf)},
            {QStringLiteral("EUROPROVISIONES"), importe(t.provisiones)},
            {QStringLiteral("EUROTOTAL"), importe(t.total)},
            {QStringLiteral("IGUALA_ANO"), e.ano},
            {QStringLiteral("IGUALA_MES"), e.mes},
            {QStringLiteral("CUENTA_CLIENTE"), e.cuentaCliente},
            {QStringLiteral("CUENTA_HONORARIOS"), e.cuentaHonorarios},
            {QStringLiteral("CUENTA_IVA"), e.cuentaIva},
            {QStringLiteral("CUENTA_IRPF"), e.cuentaIrpf},
            {QStringLiteral("CUENTA_PROVISION"), e.cuentaProvision},
            {QStringLiteral("CODUSUARIO"), e.codUsuario},
            {QStringLiteral("CLIENTE_IBAN"), e.iban},
            {QStringLiteral("NUMEROFACTURA"), numero},
        };
        // The procedure's output OCODRECAUDACION is the lambda's result.
        return modulo.procedimiento(QStringLiteral("INSERTA_VOLUNTAIGUALA"), p).valor(QStringLiteral("OCODRECAUDACION")).toInt();
    });
}

// The refusal is recognised by the database exception's name alone.
bool EsMesYaFacturado(const fb::ErrorBD& e) { return facturacion::NombreExcepcion(e) == QLatin1String("E_IGUALA_MES"); }

// ---------------------------------------------------------------- the batch

QList<IgualaPendiente> IgualasPendientes(Tdm& modulo, const PedidoLote& p)
{
    QString sql = QStringLiteral(
        "select i.codigo, i.numero, i.ano, c.apeynom from igualas i join iguala_meses m on i.codigo = m.codiguala "
        "join clientes c on i.codcliente = c.codigo where m.ano = :ano and m.mes = :mes and m.facturado = 'N'");
    // The month is passed as NombreMes(p.mes), and only months still marked facturado = 'N' are
    // listed.
    QVariantMap params{{QStringLiteral("ano"), p.ano}, {QStringLiteral("mes"), NombreMes(p.mes)}};
    // The series filter is added only when codSerie holds a value; a value of 0 still filters.
    if (p.codSerie) {
        sql += QStringLiteral(" and i.codserie = :codserie");
        params.insert(QStringLiteral("codserie"), *p.codSerie);
    }
    sql += QStringLiteral(" order by i.codigo");
    fb::Sentencia q(modulo.datos, modulo.transacion, sql);
    q.setParams(params);
    q.ejecutar();
    QList<IgualaPendiente> r;
    while (q.siguiente())
        r.append({q.valor(0).toInt(), q.valor(1).toInt(), q.valor(2).toInt(), Recortar(q.valor(3).toString())});
    return r;
}

QString TextoFallo(const IgualaPendiente& i, const QString& motivo)
{
    // For example, number 3, year 2016, client X and reason R give "Iguala 3/2016 (X): R".
    return QStringLiteral("Iguala %1/%2 (%3): %4").arg(i.numero).arg(i.ano).arg(i.cliente, Recortar(motivo));
}

QString ComoFacturarSinCuenta(const QString& faltan)
{
    // The wording is chosen by substrings of faltan. When neither substring is found, the VAT
    // wording is used.
    const bool iva = faltan.contains(QLatin1String("cuenta de IVA"));
    const bool irpf = faltan.contains(QLatin1String("cuenta de IRPF"));
    QString cuentas, ceros;
    if (iva && irpf) {
        cuentas = QStringLiteral("una cuenta de IVA y una de IRPF");
        ceros = QStringLiteral("las del 0 % si no lleva IVA ni retención");
    } else if (irpf) {
        cuentas = QStringLiteral("una cuenta de IRPF");
        ceros = QStringLiteral("una del 0 % si el cliente no practica retención");
    } else {
        cuentas = QStringLiteral("una cuenta de IVA");
        ceros = QStringLiteral("una del 0 % si está exenta de IVA");
    }
    return QStringLiteral("para facturarla, asigne a la iguala %1 (%2) en la pestaña «Datos» y vuelva a generar las facturas "
                          "del mes")
        .arg(cuentas, ceros);
}

ResultadoLote GenerarFacturasIgualas(Tdm& modulo, const PedidoLote& p, const std::function<bool(int hechas, int total)>& avance)
{
    ResultadoLote r;
    const QList<IgualaPendiente> lista = IgualasPendientes(modulo, p);
    // The list is read once, so total stays fixed even if retainers become due during the run.
    r.total = static_cast<int>(lista.size());
    for (int n = 0; n < r.total; ++n) {
        // avance gets the count done so far. A false answer returns with the counts reached, and
        // the final avance call is not made.
        if (avance && !avance(n, r.total)) {
            r.cancelado = true;
            return r;
        }
        const IgualaPendiente& i = lista.at(n);
        try {
            EmisionFicha e = LeerFicha(modulo, Ficha::Iguala, i.codigo);
            // Nobody is there to answer whether it goes out at 0 %: the retainer is left for the
            // user to give its accounts.
            const QString faltan = facturas::ImpuestosSinCuenta(modulo, e.cuentaIva, e.cuentaIrpf);
            // A skipped retainer goes into fallos and is not counted in generadas.
            if (!faltan.isEmpty()) {
                r.fallos << TextoFallo(i, QStringLiteral("no se ha facturado porque ") + faltan + QStringLiteral("; ")
                                              + ComoFacturarSinCuenta(faltan));
                continue;
            }
            // The batch's date, year, month name and user replace what LeerFicha left. conceptos
            // stays empty, so no change check is made.
            e.fecha = p.fecha;
            e.ano = p.ano;
            e.mes = NombreMes(p.mes);
            e.codUsuario = p.codUsuario;
            EmitirFicha(modulo, e);
            ++r.generadas;
        } catch (const facturas::Rechazo& x) {
            r.fallos << TextoFallo(i, x.texto());
        } catch (const fb::ErrorBD& x) {
            // A month invoiced meanwhile is counted apart and is not listed as a failure.
            if (EsMesYaFacturado(x)) ++r.yaFacturadas;
            else r.fallos << TextoFallo(i, facturacion::TextoError(x));
        }
    }
    // The closing call reports total of total, and its answer is ignored.
    if (avance) avance(r.total, r.total);
    return r;
}

} // namespace igualas
