// Direct-debit remittances without windows; see remesas.h.
#include "remesas.h"

#include "cobros.h"

#include "billing/unidadfacturacion.h"

#include "core/util/utilidades.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace {

// What a candidate is, as a condition on VOLUNTA v (the list of the dialog and the guard of the
// join share it).
const QString kCondicionCandidata =
    QStringLiteral("v.codremesa_bancaria is null and v.cliente_banco <> '' and v.eurototal > 0 and "
                   "cast((v.eurototal * 100) as Integer) > cast((v.aeuroimporte * 100) as Integer)");

constexpr int kLargoTexto = 100;

// How "Pagos" names an invoice it left out for having no bank account.
const QString kSinCuenta = QStringLiteral("sin cuenta de domiciliación");

} // namespace

QString SqlCandidatosRemesa()
{
    return QStringLiteral("select v.codrecaudacion, v.marca, V.cliente_apeynom,V.fechaemision, V.ultfactura,"
                          "V.eurototal - v.aeuroimporte as Deuda from volunta v where ")
        + kCondicionCandidata + QStringLiteral(" order by cliente_apeynom");
}

QDate FechaRemesa(const QDate& fecha, const QDate& hoy)
{
    return esFechaVacia(fecha) ? hoy : fecha;
}

QString ComprobarAltaRemesa(const QString& texto, int marcadas)
{
    if (Recortar(texto).isEmpty()) return QStringLiteral("Debe indicar el texto de la remesa bancaria");
    if (marcadas <= 0) return QStringLiteral("Debe seleccionar algún registro");
    return {};
}

RemesaCreada CrearRemesa(const DatosRemesa& datos, const QList<int>& facturas, Tdm& modulo)
{
    RemesaCreada r;
    if (facturas.isEmpty()) return r;
    UnidadTrabajo uow(modulo);
    const int codigo = modulo.procedimiento(QStringLiteral("SP_REMESASBANCARIAS")).valor(QStringLiteral("ID")).toInt();
    const QDate hoy = QDate::currentDate();
    modulo.ejecutar(QStringLiteral("INSERT INTO REMESAS_BANCARIAS (CODIGO, TEXTO, FECHACARGO, FECHAEMISION, APLICADO_DOMI) "
                                   "VALUES (:CODIGO, :TEXTO, :FECHACARGO, :FECHAEMISION, 'N')"),
                    {{QStringLiteral("CODIGO"), codigo},
                     {QStringLiteral("TEXTO"), Recortar(datos.texto).left(kLargoTexto)},
                     {QStringLiteral("FECHACARGO"), FechaRemesa(datos.cargo, hoy)},
                     {QStringLiteral("FECHAEMISION"), FechaRemesa(datos.emision, hoy)}});

    // Each invoice joins only while it is still a candidate: the row count says whether it did.
    // They are taken in key order, whatever order they were ticked in, so that two workstations
    // taking the same invoices at once wait for one another at most once, never each for the
    // other's rows (which would cost each of them the lock timeout, row after row).
    QList<int> orden = facturas;
    std::sort(orden.begin(), orden.end());
    orden.erase(std::unique(orden.begin(), orden.end()), orden.end());
    fb::Sentencia unir(modulo.datos, modulo.transacion,
                       QStringLiteral("UPDATE VOLUNTA v SET v.codremesa_bancaria = :CODREMESA_BANCARIA "
                                      "WHERE v.CODRECAUDACION = :CODRECAUDACION and ")
                           + kCondicionCandidata);
    unir.preparar();
    int unidas = 0;
    for (int factura : orden) {
        unir.setParam(QStringLiteral("CODREMESA_BANCARIA"), codigo);
        unir.setParam(QStringLiteral("CODRECAUDACION"), factura);
        try {
            unidas += unir.ejecutar();
        } catch (const fb::ErrorBD& e) {
            // Another workstation is writing that invoice right now (putting it in its own
            // remittance, collecting it): it stays out of this one.
            if (!e.esBloqueo()) throw;
        }
    }
    if (unidas == 0) return r; // nothing could join: the unit is undone

    const QVariantMap suma = modulo.primeraFila(
        QStringLiteral("SELECT COUNT(*) AS RECIBOS, SUM(V.EUROTOTAL - V.AEUROIMPORTE) AS IMPORTE FROM VOLUNTA V "
                       "WHERE V.codremesa_bancaria =:CODREMESA_BANCARIA"),
        {{QStringLiteral("CODREMESA_BANCARIA"), codigo}});
    uow.confirmar();
    r.codigo = codigo;
    r.recibos = suma.value(QStringLiteral("RECIBOS")).toInt();
    r.importe = Currency::deDouble(suma.value(QStringLiteral("IMPORTE")).toDouble());
    return r;
}

QString MensajeRemesaCreada(int recibos)
{
    return QStringLiteral("Se han incluido ") + QString::number(recibos) + QStringLiteral(" recibos en la remesa");
}

bool RemesaAplicada(int codigo, Tdm& modulo)
{
    return modulo.escalar(QStringLiteral("SELECT APLICADO_DOMI FROM REMESAS_BANCARIAS WHERE CODIGO = :CODIGO"),
                          {{QStringLiteral("CODIGO"), codigo}})
               .toString()
        == QLatin1String("S");
}

QStringList AplicarRemesa(int codigo, Tdm& modulo)
{
    UnidadTrabajo uow(modulo);
    facturacion::NombrarUsuario(modulo);
    // The invoices that cannot have been charged on the charge date (today when it has none), read
    // in the unit, before DARCOBRODOMI takes them out of the remittance.
    const QVariant cargo = modulo.escalar(QStringLiteral("SELECT FECHACARGO FROM REMESAS_BANCARIAS WHERE CODIGO = :CODIGO"),
                                          {{QStringLiteral("CODIGO"), codigo}});
    QDate dia = cargo.isNull() ? QDate() : cargo.toDateTime().date();
    if (!dia.isValid() || dia.year() < 1900) dia = QDate::currentDate();
    QStringList fuera;
    fb::Sentencia q(modulo.datos, modulo.transacion,
                    QStringLiteral("SELECT ULTFACTURA, CLIENTE_APEYNOM, FECHAEMISION, TRIM(COALESCE(CLIENTE_BANCO, '')) FROM VOLUNTA "
                                   "WHERE CODREMESA_BANCARIA = :CODIGO AND (FECHAEMISION >= :SIGUIENTE "
                                   "OR TRIM(COALESCE(CLIENTE_BANCO, '')) = '') ORDER BY CODRECAUDACION"));
    q.setParam(QStringLiteral("CODIGO"), codigo);
    q.setParam(QStringLiteral("SIGUIENTE"), QDateTime(dia.addDays(1), QTime(0, 0)));
    q.ejecutar();
    while (q.siguiente()) {
        const QString factura = QStringLiteral("Factura %1 (%2), ").arg(Recortar(q.valor(0).toString()), Recortar(q.valor(1).toString()));
        // Without a bank there is no account to charge, whatever its date.
        if (q.valor(3).toString().isEmpty()) fuera << factura + kSinCuenta;
        else fuera << factura + QStringLiteral("emitida el ") + q.valor(2).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    modulo.procedimiento(QStringLiteral("DARCOBRODOMI"), {{QStringLiteral("CODREMESA"), codigo}});
    modulo.ejecutar(QStringLiteral("UPDATE remesas_bancarias b set b.aplicado_domi ='S' where codigo =:codigo "),
                    {{QStringLiteral("codigo"), codigo}});
    uow.confirmar();
    return fuera;
}

QString MensajeFacturasNoCobradas(const QStringList& facturas)
{
    if (facturas.isEmpty()) return {};
    const bool sinCuenta = std::any_of(facturas.begin(), facturas.end(), [](const QString& f) { return f.endsWith(kSinCuenta); });
    if (sinCuenta)
        return QStringLiteral("No se han cobrado estas facturas porque se emitieron después de la fecha de cargo de la remesa o no "
                              "tienen cuenta de domiciliación; han salido de ella y pueden incluirse en otra:\r\n")
            + facturas.join(QStringLiteral("\r\n"));
    return QStringLiteral("No se han cobrado estas facturas porque se emitieron después de la fecha de cargo de la remesa; "
                          "han salido de ella y pueden incluirse en otra:\r\n")
        + facturas.join(QStringLiteral("\r\n"));
}

void RefrescarListasTrasRemesa()
{
    RefrescarListasFacturas(VentanasARefrescar(QStringLiteral("frmRemesasBancarias"), CambioFactura::Cobro));
}

QString TextoErrorRemesa(const fb::ErrorBD& e)
{
    if (e.esExcepcion()) return e.textoExcepcion();
    if (e.esBloqueo())
        return QStringLiteral("Otro puesto está modificando estos datos en este momento. Inténtelo de nuevo en unos segundos.");
    return e.mensaje();
}
