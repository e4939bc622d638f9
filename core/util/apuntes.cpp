// The journal-line writer; see apuntes.h.
#include "apuntes.h"

#include "core/util/utilidades.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace {

// The entry counter is held until the unit of work that took it ends; the sub-account counter is
// moved in short transactions of its own. A transaction that does not wait for a held row is
// refused at once: the call is repeated after a pause until the holder has ended or the time is
// up (a transaction that waits has already waited inside the call).
fb::ResultadoProcedimiento conReintentos(const std::function<fb::ResultadoProcedimiento()>& llamada)
{
    constexpr qint64 limiteMs = 15000;
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        try {
            return llamada();
        } catch (const fb::ErrorBD& e) {
            if (reloj.elapsed() >= limiteMs || !(e.esBloqueo() || e.esDuplicado())) throw;
            QThread::msleep(20);
        }
    }
}

// An account box left empty reads as the lone dash; an empty text is the same.
bool cuentaVacia(const QString& cuenta)
{
    return cuenta.isEmpty() || cuenta == QLatin1String("-");
}

QVariant texto(const QString& t)
{
    return QVariant(t);
}

QVariant importe(Currency c)
{
    return QVariant::fromValue(c);
}

} // namespace

int SiguienteAsiento(Tdm& modulo)
{
    return conReintentos([&] { return modulo.procedimiento(QStringLiteral("SIGUIENTE_ASIENTO")); })
        .valor(QStringLiteral("ASIENTO"))
        .toInt();
}

int AsientoPropuesto(Tdm& modulo)
{
    const QVariant n = modulo.escalar(QStringLiteral("SELECT COALESCE(MAX(D.ASIENTO), 0) + 1 FROM DIARIO D"));
    return n.toInt();
}

void AjustarContadorAsientos(Tdm& modulo)
{
    conReintentos([&] { return modulo.procedimiento(QStringLiteral("AJUSTAR_CONTADOR_ASIENTOS")); });
}

QString DescripcionCuenta(const QString& cuenta, Tdm& modulo)
{
    const QVariant d = modulo.escalar(QStringLiteral("select  descripcion from CONTA_CUENTAS where cuenta =:cuenta "),
                                      {{QStringLiteral("cuenta"), cuenta}});
    return d.isNull() ? QString() : d.toString();
}

ErrorApunte::ErrorApunte(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), m_mensaje(mensaje) {}

int InsertarApunte(const Apunte& a, Tdm& modulo)
{
    const QString debe = a.cuentaDebe.trimmed();
    const QString haber = a.cuentaHaber.trimmed();
    const bool esDebe = !cuentaVacia(debe);
    const QString cuenta = esDebe ? debe : haber;
    // The zero date is what an empty date box holds: no date either.
    if (!a.fecha.isValid() || a.fecha == QDate(1899, 12, 30))
        throw ErrorApunte(QStringLiteral("Un apunte del asiento %1 no tiene una fecha válida").arg(a.asiento));
    if (cuentaVacia(cuenta))
        throw ErrorApunte(QStringLiteral("Falta la cuenta de un apunte del asiento %1").arg(a.asiento));
    // A code longer than the chart's codes cannot be in it.
    const QVariantMap enPlan = cuenta.size() > 11 ? QVariantMap()
                                                  : modulo.primeraFila(QStringLiteral("select DESCRIPCION from CONTA_CUENTAS where CUENTA = :CUENTA"),
                                                                       {{QStringLiteral("CUENTA"), cuenta}});
    if (enPlan.isEmpty())
        throw ErrorApunte(QStringLiteral("La cuenta %1 no existe en el plan contable").arg(cuenta));
    const QString descripcion = enPlan.value(QStringLiteral("DESCRIPCION")).toString();
    const int codigo = modulo.nuevoCodigo(QStringLiteral("CODDIARIO"));
    const int ano = a.fecha.year();

    QVariantMap p;
    p.insert(QStringLiteral("CODIGO"), codigo);
    p.insert(QStringLiteral("ASIENTO"), a.asiento);
    p.insert(QStringLiteral("CODUSUARIO"), a.codUsuario);
    p.insert(QStringLiteral("FECHA"), a.fecha);
    // The side the line is not on stays null.
    p.insert(QStringLiteral("CUENTA_DEBE"), esDebe ? texto(debe) : QVariant());
    p.insert(QStringLiteral("CUENTA_HABER"), esDebe || cuentaVacia(haber) ? QVariant() : texto(haber));
    p.insert(QStringLiteral("COMENTARIOS"), texto(a.comentario));
    p.insert(QStringLiteral("IMPORTE_DEBE"), importe(esDebe ? a.importe : Currency()));
    p.insert(QStringLiteral("IMPORTE_HABER"), importe(esDebe ? Currency() : a.importe));
    p.insert(QStringLiteral("ANO"), ano);
    p.insert(QStringLiteral("OBSERVACIONES"), texto(a.observaciones));
    p.insert(QStringLiteral("DOCUMENTO"), texto(a.documento));
    p.insert(QStringLiteral("PORCENTAJE_IVA"), importe(a.porcentajeIva));
    p.insert(QStringLiteral("PORCENTAJE_RECA"), importe(a.porcentajeReca));
    p.insert(QStringLiteral("CUENTA_CONTRAPARTIDA"), texto(a.contrapartida));
    p.insert(QStringLiteral("BASE_IMPONIBLE"), importe(a.baseImponible));
    p.insert(QStringLiteral("ULT_FACTURA"), texto(a.factura));
    p.insert(QStringLiteral("CODSERIE"), a.serie == 0 ? 1 : a.serie);
    p.insert(QStringLiteral("EJERCICIO_CONTABLE"), ano);
    p.insert(QStringLiteral("TIPO"), a.tipo.trimmed().isEmpty() ? QVariant() : texto(a.tipo));
    p.insert(QStringLiteral("DESCRIPCION_CUENTA"), texto(descripcion));
    p.insert(QStringLiteral("GASTOS_BASE"), importe(a.gastosBase));
    p.insert(QStringLiteral("GASTOS_IVA"), importe(a.gastosIva));
    p.insert(QStringLiteral("GASTOS_IRPF"), importe(a.gastosIrpf));
    p.insert(QStringLiteral("GASTOS_TOTAL"), importe(a.gastosTotal));
    p.insert(QStringLiteral("GASTOS_PROVEEDOR"), texto(a.gastosProveedor));
    p.insert(QStringLiteral("GASTOS_NIF"), texto(a.gastosNif));

    // EXPEDIENTE_NUMERO, CODCLIENTE, CODEXPEDIENTE, CODEXPE_CUENTA, CODRECAUDACION and COBRO_BASE
    // are given no value: a line written here comes from no case file, invoice or collection.
    modulo.ejecutar(QStringLiteral(
                        "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, CUENTA_HABER, COMENTARIOS, "
                        "IMPORTE_DEBE, IMPORTE_HABER, EXPEDIENTE_NUMERO, CODCLIENTE, ANO, OBSERVACIONES, DOCUMENTO, "
                        "PORCENTAJE_IVA, PORCENTAJE_RECA, CUENTA_CONTRAPARTIDA, BASE_IMPONIBLE, ULT_FACTURA, CODSERIE, "
                        "CODEXPEDIENTE, CODEXPE_CUENTA, CODRECAUDACION, COBRO_BASE, EJERCICIO_CONTABLE, ASIENTODIRECTO, TIPO, "
                        "DESCRIPCION_CUENTA, GASTOS_BASE, GASTOS_IVA, GASTOS_IRPF, GASTOS_TOTAL, GASTOS_PROVEEDOR, GASTOS_NIF) "
                        "VALUES (:CODIGO, :ASIENTO, :CODUSUARIO, :FECHA, :CUENTA_DEBE, :CUENTA_HABER, :COMENTARIOS, "
                        ":IMPORTE_DEBE, :IMPORTE_HABER, NULL, NULL, :ANO, :OBSERVACIONES, :DOCUMENTO, "
                        ":PORCENTAJE_IVA, :PORCENTAJE_RECA, :CUENTA_CONTRAPARTIDA, :BASE_IMPONIBLE, :ULT_FACTURA, :CODSERIE, "
                        "NULL, NULL, NULL, NULL, :EJERCICIO_CONTABLE, 'S', :TIPO, "
                        ":DESCRIPCION_CUENTA, :GASTOS_BASE, :GASTOS_IVA, :GASTOS_IRPF, :GASTOS_TOTAL, :GASTOS_PROVEEDOR, :GASTOS_NIF)"),
                    p);
    return codigo;
}

QString SiguienteSubcuenta(const QString& prefijo, Tdm& modulo)
{
    const int numero = conReintentos([&] {
                           return modulo.procedimiento(QStringLiteral("SIGUIENTE_SUBCUENTA"),
                                                       {{QStringLiteral("PREFIJO"), Recortar(prefijo)}});
                       })
                           .valor(QStringLiteral("NUMERO"))
                           .toInt();
    return prefijo + QLatin1Char('-') + CompletarIzquierda(QString::number(numero), 7, QLatin1Char('0'));
}
