// Collections, returns, direct-debit data, numbers and deletion of issued invoices; see cobros.h.
#include "cobros.h"

#include "billing/unidadfacturacion.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/bancos.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"

#include <QRegularExpression>
#include <QWidget>

#include <cstdlib>

namespace {

// A null column, such as the SUM or MAX over no rows in LeerFactura, gives a default Currency.
Currency importeDe(const QVariant& v) { return v.isNull() ? Currency() : Currency::deDouble(v.toDouble()); }

// Wraps a Currency as a procedure parameter.
QVariant importe(Currency c) { return QVariant::fromValue(c); }

// Object names of the windows that VentanasARefrescar lists and RefrescarListasFacturas looks up
// among the open ones.
const QString kCaja = QStringLiteral("frmCaja");
const QString kDiario = QStringLiteral("frmDiario");
const QString kClientes = QStringLiteral("frmClientesPropios");
const QString kExpedientes = QStringLiteral("frmExpedientesAbiertos");
const QString kListado = QStringLiteral("frmlistado");
const QString kIgualas = QStringLiteral("frmIgualas");
const QString kFacturas = QStringLiteral("frmfacturas");
const QString kRemesas = QStringLiteral("frmRemesasBancarias");

} // namespace

// ---------------------------------------------------------------- an invoice as read now

FilaFactura LeerFactura(int codRecaudacion, Tdm& modulo)
{
    FilaFactura f;
    // Values are read back under upper-case keys, the way Firebird names unquoted columns.
    const QVariantMap r = modulo.primeraFila(
        QStringLiteral("select codrecaudacion, codexpediente, codserie, ultfactura, fechaemision, eurototal, aeuroimporte, "
                       "devuelto, cliente_banco from volunta where codrecaudacion = :codrecaudacion"),
        {{QStringLiteral("codrecaudacion"), codRecaudacion}});
    // An invoice that is gone returns with existe false and every other field at its default.
    if (r.isEmpty()) return f;
    f.existe = true;
    f.codRecaudacion = codRecaudacion;
    f.codExpediente = r.value(QStringLiteral("CODEXPEDIENTE")).toInt();
    f.codSerie = r.value(QStringLiteral("CODSERIE")).toInt();
    f.numero = r.value(QStringLiteral("ULTFACTURA")).toString().trimmed();
    f.emision = r.value(QStringLiteral("FECHAEMISION")).toDateTime().date();
    f.total = importeDe(r.value(QStringLiteral("EUROTOTAL")));
    f.cobrado = importeDe(r.value(QStringLiteral("AEUROIMPORTE")));
    f.devuelto = r.value(QStringLiteral("DEVUELTO")).toString().trimmed();
    f.banco = r.value(QStringLiteral("CLIENTE_BANCO")).toString().trimmed();
    // Counts only collections that carry a remittance, that is, those charged by the bank. With
    // none, the sum is null (so cobradoBanco is the default) and the date is null (so cobroBanco
    // stays invalid).
    const QVariantMap b = modulo.primeraFila(
        QStringLiteral("select sum(euroimporte) as importe, max(fechacobro) as fecha from cobro_base "
                       "where codrecaudacion = :codrecaudacion and codremesa is not null"),
        {{QStringLiteral("codrecaudacion"), codRecaudacion}});
    f.cobradoBanco = importeDe(b.value(QStringLiteral("IMPORTE")));
    const QVariant fecha = b.value(QStringLiteral("FECHA"));
    if (!fecha.isNull()) f.cobroBanco = fecha.toDateTime().date();
    return f;
}

Currency ImportePendiente(int codRecaudacion, Tdm& modulo)
{
    const fb::ResultadoProcedimiento r =
        modulo.procedimiento(QStringLiteral("DAMEDATOS"), {{QStringLiteral("ICODRECAUDACION"), codRecaudacion}});
    // The pending amount comes from the procedure's DEUROIMPORTE output, not from total minus
    // collected computed here.
    return importeDe(r.valor(QStringLiteral("DEUROIMPORTE")));
}

// Any difference in cents counts, in either direction. A total of 100.00 with 120.00 collected
// also returns true.
bool TieneDeuda(Currency total, Currency cobrado) { return total.centimos() != cobrado.centimos(); }

QString TextoEstadoFactura(Currency total, Currency cobrado)
{
    if (!TieneDeuda(total, cobrado)) return QStringLiteral("FACTURA PAGADA TOTALMENTE");
    // The amount shown is total minus collected, so an overpaid invoice shows a negative debt.
    return QStringLiteral("DEUDA PENDIENTE: ") + formatearImporte(total - cobrado, true);
}

// ---------------------------------------------------------------- closed fiscal years

bool EjercicioActivoCerrado(Tdm& modulo)
{
    return modulo.escalar(QStringLiteral("select count(*) from EJERCICIOS where activado ='S' and cerrado = 'S'")).toInt() > 0;
}

bool EjercicioCerrado(int ano, Tdm& modulo)
{
    // True when the year has a row marked closed; a year with no row counts as open.
    return modulo.escalar(QStringLiteral("select count(*) from EJERCICIOS where ejercicio = :ano and cerrado = 'S'"),
                          {{QStringLiteral("ano"), ano}})
               .toInt()
           > 0;
}

bool EjercicioExiste(int ano, Tdm& modulo)
{
    return modulo.escalar(QStringLiteral("select count(*) from EJERCICIOS where ejercicio = :ano"), {{QStringLiteral("ano"), ano}})
               .toInt()
           > 0;
}

bool CobrosEnEjercicioCerrado(int codRecaudacion, Tdm& modulo)
{
    // Only an output of exactly "S" means closed; any other value, null included, counts as open.
    return modulo
               .procedimiento(QStringLiteral("COBROS_EN_EJERCICIO_CERRADO"),
                              {{QStringLiteral("ICODRECAUDACION"), codRecaudacion}})
               .valor(QStringLiteral("CERRADO"))
               .toString()
           == QLatin1String("S");
}

bool AsientoFacturaEnEjercicioCerrado(int codRecaudacion, Tdm& modulo)
{
    // The table name is put in with arg() because it cannot be a bound parameter. "cobro_base is
    // null" keeps the invoice's own lines and leaves out those of its collections.
    const QString sql = QStringLiteral(
        "select count(*) from %1 d join ejercicios e on e.ejercicio = d.ejercicio_contable "
        "where d.codrecaudacion = :codrecaudacion and d.cobro_base is null and e.cerrado = 'S'");
    const QVariantMap p{{QStringLiteral("codrecaudacion"), codRecaudacion}};
    // The historical journal is queried only when the current one has no such line.
    return modulo.escalar(sql.arg(QStringLiteral("diario")), p).toInt() > 0
           || modulo.escalar(sql.arg(QStringLiteral("diario_historico")), p).toInt() > 0;
}

// ---------------------------------------------------------------- collecting

Aviso ComprobarCobro(const DatosCobro& cobro, Currency pendiente, const QDate& emision, bool ejercicioCerrado,
                     bool ejercicioExiste)
{
    // The order matters, and the first failing check is the one reported. The year's existence is
    // checked after the date, since its message quotes the date's year.
    if (ejercicioCerrado)
        return {QStringLiteral("No es posible realizar el pago porque el ejercicio está cerrado"), mtAtencion};
    if (!cobro.fecha.isValid()) return {QStringLiteral("Debe indicar la fecha de cobro"), mtAtencion};
    if (!ejercicioExiste)
        return {QStringLiteral("No es posible realizar el pago porque no existe el ejercicio %1").arg(cobro.fecha.year()),
                mtAtencion};
    const int64_t importe = cobro.importe.centimos();
    const int64_t debe = pendiente.centimos();
    if (importe == 0) return {QStringLiteral("Debe indicar el importe"), mtAtencion};
    // Compares absolute values in cents. With 50.00 pending, 60.00 is too much, while -10.00
    // passes this check and is refused by the sign check that follows. Nothing pending refuses any
    // amount.
    if (debe == 0 || std::abs(importe) > std::abs(debe))
        return {QStringLiteral("Está intentado dar el pago de mas importe del pendiente"), mtError};
    if ((importe < 0) != (debe < 0))
        return {QStringLiteral("El importe a cobrar debe tener el signo del importe pendiente"), mtError};
    // An invalid issue date skips this check.
    if (emision.isValid() && cobro.fecha < emision)
        return {QStringLiteral("Está intentado dar el pago a una factura con fecha inferior a la \r\nfecha de emisión, la fecha de "
                               "emisión del recibo es el ")
                    + emision.toString(QStringLiteral("dd/MM/yyyy")),
                mtError};
    // Compiled once. The text is trimmed first, so " 430-0000007 " passes and "430-7" does not.
    static const QRegularExpression codigo(QStringLiteral("^[0-9]{3}-[0-9]{7}$"));
    if (!codigo.match(cobro.contrapartida.trimmed()).hasMatch())
        return {QStringLiteral("Debe indicar una cuenta de contrapartida completa"), mtAtencion};
    return {};
}

int RegistrarCobro(const DatosCobro& cobro, Tdm& modulo)
{
    UnidadTrabajo uow(modulo);
    // The user is named inside the same unit of work, before the procedure writes the collection
    // and its posting.
    facturacion::NombrarUsuario(modulo);
    const fb::ResultadoProcedimiento r = modulo.procedimiento(
        QStringLiteral("DARCOBRO"), {{QStringLiteral("CODRECAUDACION"), cobro.codRecaudacion},
                                     {QStringLiteral("FECHACOBRO"), cobro.fecha},
                                     {QStringLiteral("EUROIMPORTE"), importe(cobro.importe)},
                                     {QStringLiteral("CONCEPTO"), cobro.concepto},
                                     {QStringLiteral("CONTRAPARTIDA"), cobro.contrapartida.trimmed()},
                                     {QStringLiteral("DOCUMENTO"), cobro.documento},
                                     {QStringLiteral("OBSERVACIONES"), cobro.observaciones}});
    // The key is read from the procedure's result after the commit. A refusal thrown by the
    // procedure leaves before confirmar.
    uow.confirmar();
    return r.valor(QStringLiteral("CODCOBRO")).toInt();
}

void AnularCobros(int codRecaudacion, Tdm& modulo)
{
    UnidadTrabajo uow(modulo);
    modulo.procedimiento(QStringLiteral("ALQ_ELIMINACOBRO"), {{QStringLiteral("ICODRECAUDACION"), codRecaudacion}});
    uow.confirmar();
}

// ---------------------------------------------------------------- bank returns

Aviso ComprobarDevolucion(const FilaFactura& factura, bool ejercicioCerrado)
{
    // A closed year is reported before anything about the invoice itself.
    if (ejercicioCerrado)
        return {QStringLiteral("No es posible aplicar la devolución porque el ejercicio está cerrado"), mtAtencion};
    // Only remittance collections count, so a return after an office collection is refused below.
    const bool cobradoPorRemesa = factura.cobradoBanco > Currency();
    // Returned and not charged again since: that return is the last thing the bank did with it.
    if (factura.devuelto == QLatin1String("S") && !cobradoPorRemesa)
        return {QStringLiteral("A esta factura ya se le ha aplicado la devolución"), mtInformacion};
    if (factura.banco.trimmed().isEmpty()) return {QStringLiteral("Esta factura no está domiciliada"), mtInformacion};
    if (factura.cobrado <= Currency())
        return {QStringLiteral("No se puede aplicar la devolución porque no está cobrado"), mtInformacion};
    // The bank returns what it charged: a collection made at the office is not its to return.
    if (!cobradoPorRemesa)
        return {QStringLiteral("No se puede aplicar la devolución porque la factura no se ha cobrado por una remesa bancaria; "
                               "si se ha devuelto un cobro anotado a mano, anule el pago"),
                mtInformacion};
    return {};
}

bool DevolucionEnEjercicioCerrado(int codRecaudacion, Tdm& modulo)
{
    // The active year is checked first; the per-collection query runs only when it is open. Each
    // remittance collection is matched to the fiscal year of its collection date.
    return EjercicioActivoCerrado(modulo)
           || modulo.escalar(QStringLiteral("select count(*) from cobro_base b join ejercicios e on e.ejercicio = extract(year from "
                                            "b.fechacobro) where b.codrecaudacion = :codrecaudacion and b.codremesa is not null "
                                            "and e.cerrado = 'S'"),
                             {{QStringLiteral("codrecaudacion"), codRecaudacion}})
                      .toInt()
                  > 0;
}

Aviso ComprobarFechaDevolucion(const QDate& fecha, const QDate& cobro, const QDate& hoy, bool ejercicioExiste,
                               bool ejercicioCerrado)
{
    // Example: a return dated 3 May against a collection dated 10 May is refused, and the message
    // ends with 10/05 and the year.
    if (!fecha.isValid()) return {QStringLiteral("Debe indicar la fecha de la devolución"), mtAtencion};
    if (fecha > hoy) return {QStringLiteral("La fecha de la devolución no puede ser posterior a la fecha de hoy"), mtAtencion};
    // An invalid collection date, which means no remittance collection, skips this check.
    if (cobro.isValid() && fecha < cobro)
        return {QStringLiteral("La fecha de la devolución no puede ser anterior a la del cobro que se devuelve, el ")
                    + cobro.toString(QStringLiteral("dd/MM/yyyy")),
                mtAtencion};
    if (!ejercicioExiste)
        return {QStringLiteral("No es posible aplicar la devolución porque no existe el ejercicio %1").arg(fecha.year()), mtAtencion};
    if (ejercicioCerrado)
        return {QStringLiteral("No es posible aplicar la devolución porque el ejercicio %1 está cerrado").arg(fecha.year()),
                mtAtencion};
    return {};
}

Aviso ComprobarFechaDevolucion(int codRecaudacion, const QDate& fecha, Tdm& modulo)
{
    // For an invoice that is gone, cobroBanco is invalid, so the check against the collection date
    // is skipped.
    const FilaFactura f = LeerFactura(codRecaudacion, modulo);
    // With an invalid date, neither year query runs and both flags are false. The checks still
    // stop first at the missing date.
    const int ano = fecha.isValid() ? fecha.year() : 0;
    return ComprobarFechaDevolucion(fecha, f.cobroBanco, QDate::currentDate(), fecha.isValid() && EjercicioExiste(ano, modulo),
                                    fecha.isValid() && EjercicioCerrado(ano, modulo));
}

Currency AplicarDevolucion(int codRecaudacion, const QDate& fecha, const QString& motivo, Tdm& modulo)
{
    UnidadTrabajo uow(modulo);
    const fb::ResultadoProcedimiento r =
        modulo.procedimiento(QStringLiteral("DEVOLUCION_RECIBO"), {{QStringLiteral("ICODRECAUDACION"), codRecaudacion},
                                                                   {QStringLiteral("FECHA"), fecha},
                                                                   {QStringLiteral("MOTIVO"), motivo.left(LargoMotivoDevolucion)}});
    uow.confirmar();
    // The amount returned comes from the procedure's DEVUELTO output, read after the commit.
    return importeDe(r.valor(QStringLiteral("DEVUELTO")));
}

QString TextoMovimientoCobro(const QString& tipo)
{
    // Kinds are matched trimmed and in upper case, so " co" gives "Cobro". An unknown kind comes
    // back normalized, so "xx" gives "XX".
    const QString t = tipo.trimmed().toUpper();
    if (t == QLatin1String("CO")) return QStringLiteral("Cobro");
    if (t == QLatin1String("AN")) return QStringLiteral("Anulación");
    if (t == QLatin1String("DV")) return QStringLiteral("Devolución");
    return t;
}

// ---------------------------------------------------------------- direct-debit account

bool PrepararDomiciliacion(DatosDomiciliacion& d)
{
    // Without a bank, nothing is padded or checked and the account passes as it stands, even with
    // an IBAN prefix filled in.
    if (!d.banco.trimmed().isEmpty()) {
        // An empty prefix is left empty: "0000" would pass for a prefix where there is none.
        if (!d.iban.trimmed().isEmpty()) d.iban = RellenarIzquierda(d.iban, 4, QLatin1Char('0'));
        // Each part is padded on the left with '0' to its width: bank "81" becomes "0081", and the
        // account "1234" becomes "0000001234".
        d.banco = RellenarIzquierda(d.banco, 4, QLatin1Char('0'));
        d.sucursal = RellenarIzquierda(d.sucursal, 4, QLatin1Char('0'));
        d.dc = RellenarIzquierda(d.dc, 2, QLatin1Char('0'));
        d.cuenta = RellenarIzquierda(d.cuenta, 10, QLatin1Char('0'));
        // The IBAN check runs only when esEspana() holds; elsewhere padding alone is enough.
        if (esEspana() && !CompruebaIBAN(d.iban, d.banco, d.sucursal, d.dc, d.cuenta)) return false;
    }
    return true;
}

DomiciliacionGrabada GrabarDomiciliacion(int codRecaudacion, const DatosDomiciliacion& d, Tdm& modulo)
{
    const QVariantMap clave{{QStringLiteral("codrecaudacion"), codRecaudacion}};
    UnidadTrabajo uow(modulo);
    DomiciliacionGrabada r;
    // The row is locked before the write, and its remittance is read before the update so it can
    // be compared with the value after it.
    const QVariantMap antes = modulo.primeraFila(
        QStringLiteral("select codremesa_bancaria from volunta where codrecaudacion = :codrecaudacion with lock"), clave);
    if (antes.isEmpty()) throw fb::ErrorBD(QStringLiteral("La factura ya no existe: otro usuario la ha eliminado"), 0, {});
    // A new mandate reference is taken from REFDOMICI on every save, whether or not the account
    // changed.
    r.referencia = modulo.procedimiento(QStringLiteral("REFDOMICI")).valor(QStringLiteral("REFDOMICI")).toString();
    modulo.ejecutar(
        QStringLiteral("update volunta set cliente_apeynom = :nombre, cliente_iban = :iban, cliente_banco = :banco, "
                       "cliente_sucursal = :sucursal, cliente_dc = :dc, cliente_cuenta = :cuenta, refdomici = :refdomici "
                       "where codrecaudacion = :codrecaudacion"),
        {{QStringLiteral("nombre"), d.nombre.trimmed()},
         {QStringLiteral("iban"), d.iban.trimmed()},
         {QStringLiteral("banco"), d.banco.trimmed()},
         {QStringLiteral("sucursal"), d.sucursal.trimmed()},
         {QStringLiteral("dc"), d.dc.trimmed()},
         {QStringLiteral("cuenta"), d.cuenta.trimmed()},
         {QStringLiteral("refdomici"), r.referencia},
         {QStringLiteral("codrecaudacion"), codRecaudacion}});
    // Without a bank the database takes it out of a remittance not charged yet.
    const QVariant remesa = antes.value(QStringLiteral("CODREMESA_BANCARIA"));
    // A remittance that was set before and is null after the update is reported. In any other case
    // remesaDejada stays 0.
    if (!remesa.isNull()
        && modulo.escalar(QStringLiteral("select codremesa_bancaria from volunta where codrecaudacion = :codrecaudacion"), clave)
               .isNull())
        r.remesaDejada = remesa.toInt();
    // The commit happens only after the comparison, so the remittance reported and the account
    // written belong to the same unit.
    uow.confirmar();
    return r;
}

QString MensajeSalidaRemesa(int remesa)
{
    return QStringLiteral("La factura ya no tiene cuenta de domiciliación: ha salido de la remesa %1, que aún no se ha cobrado")
        .arg(remesa);
}

// ---------------------------------------------------------------- a new number

bool ExisteNumeroFactura(const QString& numero, int codSerie, Tdm& modulo)
{
    // The number is padded to 10 with '0' before the lookup, so "123" is looked up as
    // "0000000123". Only an output of exactly "S" means taken.
    return modulo
               .procedimiento(QStringLiteral("EXISTEFACTURA"),
                              {{QStringLiteral("FACTURA"), CompletarIzquierda(numero, 10, QLatin1Char('0'))},
                               {QStringLiteral("CODSERIE"), codSerie}})
               .valor(QStringLiteral("EXISTE"))
               .toString()
           == QLatin1String("S");
}

bool CambiarNumeroFactura(int codRecaudacion, int codSerie, const QString& numero, Tdm& modulo)
{
    const QString factura = CompletarIzquierda(numero, 10, QLatin1Char('0'));
    const QVariantMap p{{QStringLiteral("factura"), factura}, {QStringLiteral("codrecaudacion"), codRecaudacion}};
    // The invoice's row is locked first, and the existence check and the update below run inside
    // the same unit of work.
    UnidadTrabajo uow(modulo);
    // The invoice's own row first: another user changing this invoice is another matter.
    if (modulo.primeraFila(QStringLiteral("select codrecaudacion from volunta where codrecaudacion = :codrecaudacion with lock"), p)
            .isEmpty())
        throw fb::ErrorBD(QStringLiteral("La factura ya no existe: otro usuario la ha eliminado"), 0, {});
    // A taken number returns false before confirmar, so this unit of work is never confirmed.
    if (ExisteNumeroFactura(factura, codSerie, modulo)) return false;
    // The update can still fail against a number another workstation wrote after the check above.
    // A duplicate or a lock conflict becomes false, and any other refusal is thrown again.
    try {
        modulo.ejecutar(QStringLiteral("update volunta set ultfactura = :factura where codrecaudacion = :codrecaudacion"), p);
    } catch (const fb::ErrorBD& e) {
        // Another workstation has given the number to another invoice of the series (committed,
        // or still being written): the series' unique number refuses it here.
        if (e.esDuplicado() || e.esBloqueo()) return false;
        throw;
    }
    uow.confirmar();
    return true;
}

// ---------------------------------------------------------------- deleting

void BorrarFactura(int codRecaudacion, Tdm& modulo)
{
    UnidadTrabajo uow(modulo);
    // The row is locked and its case file read in one step, before anything is written.
    const QVariantMap fila = modulo.primeraFila(
        QStringLiteral("select codexpediente from volunta where codrecaudacion = :codrecaudacion with lock"),
        {{QStringLiteral("codrecaudacion"), codRecaudacion}});
    if (fila.isEmpty()) throw fb::ErrorBD(QStringLiteral("La factura ya no existe: otro usuario la ha eliminado"), 0, {});
    // The case file's entries are reset before the invoice row is deleted, while the row still
    // matches. With a null case file, "codexpediente = null" matches no rows, so nothing is reset.
    modulo.ejecutar(QStringLiteral("update ESPEDIENTES_CUENTAS set facturado='N' where codexpediente =:codexpediente and "
                                   "codrecaudacion =:codrecaudacion and facturado='S' and facturar='S'"),
                    {{QStringLiteral("codexpediente"), fila.value(QStringLiteral("CODEXPEDIENTE"))},
                     {QStringLiteral("codrecaudacion"), codRecaudacion}});
    modulo.ejecutar(QStringLiteral("delete from volunta where codrecaudacion = :codrecaudacion"),
                    {{QStringLiteral("codrecaudacion"), codRecaudacion}});
    uow.confirmar();
}

// ---------------------------------------------------------------- refreshing the other windows

QStringList VentanasARefrescar(const QString& ventana, CambioFactura cambio)
{
    QStringList tabla;
    // Anulacion depends on the window the undo came from, and any other window gets an empty
    // table. Every other kind ignores the window.
    switch (cambio) {
    case CambioFactura::Cobro:
        tabla = {kClientes, kIgualas, kFacturas, kListado, kExpedientes, kDiario};
        break;
    case CambioFactura::Devolucion:
        tabla = {kClientes, kListado, kExpedientes, kFacturas, kIgualas, kDiario};
        break;
    case CambioFactura::Borrado:
        tabla = {kIgualas, kFacturas, kExpedientes, kClientes, kListado, kDiario};
        break;
    case CambioFactura::Anulacion:
        if (ventana == kCaja) tabla = {kClientes, kDiario, kListado, kExpedientes, kFacturas, kIgualas};
        else if (ventana == kClientes) tabla = {kDiario, kListado, kExpedientes};
        else if (ventana == kExpedientes) tabla = {kClientes, kDiario, kListado, kExpedientes};
        else if (ventana == kListado) tabla = {kDiario};
        break;
    }
    QStringList ventanas;
    // Empty names and repeats are skipped, and each name stays where it first appears. Example:
    // (kListado, Anulacion) gives frmlistado, frmDiario, frmCaja, frmRemesasBancarias.
    auto anadir = [&ventanas](const QString& v) {
        if (!v.isEmpty() && !ventanas.contains(v)) ventanas.append(v);
    };
    // The calling window goes first; an empty name adds nothing.
    anadir(ventana);
    for (const QString& v : tabla) anadir(v);
    // The register lists every invoice and the journal every posting: both change with each of
    // these.
    anadir(kCaja);
    anadir(kDiario);
    // A return, or an undone collection charged in a remittance, takes the invoice out of its
    // remittance: the remittances' list of invoices changes too.
    if (cambio == CambioFactura::Devolucion || cambio == CambioFactura::Anulacion) anadir(kRemesas);
    return ventanas;
}

void RefrescarListasFacturas(const QStringList& ventanas, bool meses)
{
    for (const QString& nombre : ventanas) {
        // Windows that are not open are skipped.
        QWidget* w = VentanaAbierta(nombre);
        if (!w) continue;
        // The register and the journal list their rows in qryDatos; every other window uses
        // qryFacturas.
        const bool deDatos = nombre == kCaja || nombre == kDiario;
        // Only an active query is refreshed; a closed one is left closed.
        if (auto* q = w->findChild<Consulta*>(deDatos ? QStringLiteral("qryDatos") : QStringLiteral("qryFacturas")))
            if (q->activa()) RefrescarQuery(q);
        // The register's movements belong to the invoice it stands on, which may be the same one
        // after the refresh: its details are read again too.
        if (nombre == kCaja)
            if (auto* q = w->findChild<Consulta*>(QStringLiteral("qryMovimientos")))
                if (q->activa()) RefrescarQuery(q);
        if (meses && nombre == kIgualas)
            if (auto* q = w->findChild<Consulta*>(QStringLiteral("qryMeses")))
                if (q->activa()) RefrescarQuery(q);
        // A deleted invoice of a retainer or a record gives it back the entries it billed.
        if (meses && (nombre == kIgualas || nombre == kFacturas))
            if (auto* q = w->findChild<Consulta*>(QStringLiteral("qryConceptos")))
                if (q->activa()) RefrescarQuery(q);
    }
}

QString TextoError(const fb::ErrorBD& e)
{
    // Order matters: a rule's own exception text wins, then a lock conflict and then a foreign key
    // get fixed texts, and anything else shows the database's message.
    if (e.esExcepcion()) return e.textoExcepcion();
    if (e.esBloqueo()) return QStringLiteral("Otro usuario está modificando esta factura. Inténtelo de nuevo en unos momentos");
    if (e.esClaveForanea()) return QStringLiteral("Imposible eliminar el registro porque está incluido en otras tablas");
    return e.mensaje();
}
