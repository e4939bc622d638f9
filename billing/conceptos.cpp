// The billable entries without their windows; see conceptos.h.
#include "conceptos.h"

#include "billing/unidadfacturacion.h"
#include "core/util/utilidades.h"

#include <QDateTime>
#include <QTime>

namespace conceptos {

namespace {

// Wraps a Currency in a QVariant so it can be bound as a query parameter.
QVariant importe(Currency c) { return QVariant::fromValue(c); }

// Binds a valid date as midnight of that day. An invalid date gives a default-constructed
// QDateTime instead of one built from it.
QDateTime sinHora(const QDate& d) { return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime(); }

// Accounts are written only while the accounts group shows; otherwise an empty text is written. So
// a modify with the group hidden overwrites any stored CONTRAPARTIDA and CUENTA_PROVISION with
// empty text.
QString cuentaEscrita(const Concepto& c, const QString& cuenta) { return c.conCuentas ? Recortar(cuenta) : QString(); }

} // namespace

const QStringList& Tipos()
{
    // Built once on first call; the returned reference stays valid for the rest of the program.
    static const QStringList t{QStringLiteral("PROVISION"), QStringLiteral("GASTO"), QStringLiteral("SUPLIDO"),
                               QStringLiteral("HONORARIOS"), QStringLiteral("VARIOS")};
    return t;
}

bool LlevaCuentas(const QString& tipo)
{
    // The kind is trimmed first, so " SUPLIDO " counts. The comparison is case-sensitive, so
    // "suplido" does not.
    const QString t = Recortar(tipo);
    return t == QLatin1String("PROVISION") || t == QLatin1String("SUPLIDO");
}

Reparto Repartir(const QString& tipo, Currency importe)
{
    // For example, PROVISION with 100.00 gives entrada 100.00 and salida 0. GASTO, or an empty
    // kind, with 100.00 gives entrada 0 and salida 100.00.
    if (Recortar(tipo) == QLatin1String("PROVISION")) return {importe, Currency()};
    return {Currency(), importe};
}

// Zero or negative entrada falls back to salida. For example, entrada 0 and salida 25.00 give
// 25.00; both at 0 give 0.
Currency ImporteDe(Currency entrada, Currency salida) { return entrada > Currency() ? entrada : salida; }

bool CuentaVacia(const QString& cuenta)
{
    const QString t = Recortar(cuenta);
    // The text is trimmed first, so " - " counts as empty, while "570-" does not.
    return t.isEmpty() || t == QLatin1String("-");
}

QString VecesDe(const QString& facturarVeces)
{
    // Any other text maps to kUnaSolaVez, including an empty one or one that differs only in case.
    return Recortar(facturarVeces) == kHastaElFinal ? kHastaElFinal : kUnaSolaVez;
}

// Used by both checks. Nothing is checked while the group is hidden. Otherwise the counter-account
// is checked before the provision account, so focus goes to the first empty one.
static std::optional<Aviso> validarCuentas(const Concepto& c)
{
    if (!c.conCuentas) return std::nullopt;
    if (CuentaVacia(c.contrapartida)) return Aviso{kDebeDatosContables, Campo::Contrapartida};
    if (CuentaVacia(c.cuentaProvision)) return Aviso{kDebeDatosContables, Campo::CuentaProvision};
    return std::nullopt;
}

std::optional<Aviso> ValidarAlta(const Concepto& c)
{
    if (Recortar(c.descripcion).isEmpty()) return Aviso{kDebeDescripcion, Campo::Descripcion};
    return validarCuentas(c);
}

std::optional<Aviso> ValidarModificacion(const Concepto& c)
{
    if (Recortar(c.descripcion).isEmpty()) return Aviso{kDebeDescripcion, Campo::Descripcion};
    // The order is description, then amount, then accounts; the first failure picks the field that
    // gets focus.
    if (c.importe <= Currency()) return Aviso{kDebeImporte, Campo::Importe};
    return validarCuentas(c);
}

int Alta(Tdm& modulo, const Concepto& c)
{
    // FACTURADO is always written as 'N' here, and FACTURAR_VECES is not set, unlike in Modificar.
    // The key is taken from CODCUENTAS in the same unit of work as the insert and returned so the
    // window can move to the new row.
    const Reparto r = Repartir(c.tipo, c.importe);
    int codigo = 0;
    facturacion::EnUnidad(modulo, [&] {
        codigo = modulo.nuevoCodigo(QStringLiteral("CODCUENTAS"));
        modulo.ejecutar(QStringLiteral("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, "
                                       "SALIDA, FACTURAR, FACTURADO, FECHA, CONTRAPARTIDA, CUENTA_PROVISION) VALUES (:CODIGO, "
                                       ":CODEXPEDIENTE, :TIPO, :DESCRIPCION, :ENTRADA, :SALIDA, :FACTURAR, 'N', :FECHA, "
                                       ":CONTRAPARTIDA, :CUENTA_PROVISION)"),
                        {{QStringLiteral("CODIGO"), codigo},
                         {QStringLiteral("CODEXPEDIENTE"), c.codExpediente},
                         {QStringLiteral("TIPO"), Recortar(c.tipo)},
                         {QStringLiteral("DESCRIPCION"), Recortar(c.descripcion)},
                         {QStringLiteral("ENTRADA"), importe(r.entrada)},
                         {QStringLiteral("SALIDA"), importe(r.salida)},
                         {QStringLiteral("FACTURAR"), c.facturar ? QStringLiteral("S") : QStringLiteral("N")},
                         {QStringLiteral("FECHA"), sinHora(c.fecha)},
                         {QStringLiteral("CONTRAPARTIDA"), cuentaEscrita(c, c.contrapartida)},
                         {QStringLiteral("CUENTA_PROVISION"), cuentaEscrita(c, c.cuentaProvision)}});
    });
    return codigo;
}

bool Borrar(Tdm& modulo, int codigo)
{
    int filas = 0;
    facturacion::EnUnidad(modulo, [&] {
        // The FACTURADO = 'N' condition turns the delete into a no-op for an invoiced entry. The
        // affected row count is therefore the only sign that something was deleted.
        filas = modulo.ejecutar(QStringLiteral("DELETE FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :CODIGO AND FACTURADO = 'N'"),
                                {{QStringLiteral("CODIGO"), codigo}});
    });
    return filas > 0;
}

bool Modificar(Tdm& modulo, const Concepto& c)
{
    const Reparto r = Repartir(c.tipo, c.importe);
    int filas = 0;
    facturacion::EnUnidad(modulo, [&] {
        // Like Borrar, the condition on FACTURADO makes 0 affected rows mean invoiced or gone.
        // FACTURAR_VECES is written as the trimmed text given, not passed through VecesDe.
        filas = modulo.ejecutar(
            QStringLiteral("UPDATE ESPEDIENTES_CUENTAS SET TIPO = :TIPO, DESCRIPCION = :DESCRIPCION, ENTRADA = :ENTRADA, "
                           "SALIDA = :SALIDA, FACTURAR = :FACTURAR, FECHA = :FECHA, CONTRAPARTIDA = :CONTRAPARTIDA, "
                           "CUENTA_PROVISION = :CUENTA_PROVISION, FACTURAR_VECES = :FACTURAR_VECES "
                           "WHERE CODIGO = :CODIGO AND FACTURADO = 'N'"),
            {{QStringLiteral("CODIGO"), c.codigo},
             {QStringLiteral("TIPO"), Recortar(c.tipo)},
             {QStringLiteral("DESCRIPCION"), Recortar(c.descripcion)},
             {QStringLiteral("ENTRADA"), importe(r.entrada)},
             {QStringLiteral("SALIDA"), importe(r.salida)},
             {QStringLiteral("FACTURAR"), c.facturar ? QStringLiteral("S") : QStringLiteral("N")},
             {QStringLiteral("FECHA"), sinHora(c.fecha)},
             {QStringLiteral("CONTRAPARTIDA"), cuentaEscrita(c, c.contrapartida)},
             {QStringLiteral("CUENTA_PROVISION"), cuentaEscrita(c, c.cuentaProvision)},
             {QStringLiteral("FACTURAR_VECES"), Recortar(c.facturarVeces)}});
    });
    return filas > 0;
}

int ImportarActuaciones(Tdm& modulo, int codExpediente)
{
    int importadas = 0;
    facturacion::EnUnidad(modulo, [&] {
        // The count comes from the procedure's IMPORTADAS output; a missing or non-numeric value
        // reads as 0.
        importadas = modulo.procedimiento(QStringLiteral("IMPORTAR_ACTUACIONES"), {{QStringLiteral("CODEXPEDIENTE"), codExpediente}})
                         .valor(QStringLiteral("IMPORTADAS"))
                         .toInt();
    });
    return importadas;
}

int Pendientes(Tdm& modulo, int codExpediente)
{
    // Counts only rows that are both marked to invoice and not yet invoiced. For example, one row
    // with FACTURAR 'N' and one already invoiced give 0.
    return modulo
        .escalar(QStringLiteral("select  count(*) from ESPEDIENTES_CUENTAS where codexpediente =:codexpediente and "
                                "facturado='N' and facturar='S'"),
                 {{QStringLiteral("codexpediente"), codExpediente}})
        .toInt();
}

CuentasCliente CuentasClientePrincipal(Tdm& modulo, int codExpediente)
{
    // The inner max picks a single client when several are marked principal. With none, the
    // subquery yields null and the outer query returns no row.
    const QVariantMap f = modulo.primeraFila(
        QStringLiteral("select cc.codigo, cc.cuentacontable, cc.cuentacontable2 from clientes cc where cc.codigo = "
                       "(select max(c.codcliente) from expedientes_clientes c where c.codexpediente =:codexpediente and "
                       "c.principal ='S')"),
        {{QStringLiteral("codexpediente"), codExpediente}});
    // No row gives the defaults: codCliente 0 and two empty accounts.
    if (f.isEmpty()) return {};
    return {f.value(QStringLiteral("CODIGO")).toInt(), Recortar(f.value(QStringLiteral("CUENTACONTABLE")).toString()),
            Recortar(f.value(QStringLiteral("CUENTACONTABLE2")).toString())};
}

QString ContraProvision(Tdm& modulo)
{
    // FIRST 1 with ORDER BY CODIGO reads the row with the lowest CODIGO. An empty table gives a
    // null value, whose text is empty.
    return Recortar(modulo.escalar(QStringLiteral("SELECT FIRST 1 CONTRA_PROVISION FROM IVA_IRPF ORDER BY CODIGO")).toString());
}

} // namespace conceptos
