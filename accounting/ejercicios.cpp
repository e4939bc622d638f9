// The work of the fiscal-year operations; see ejercicios.h. The windows are in
// ejercicios_dialogos.cpp.
#include "ejercicios.h"

#include "core/data/dm.h"
#include "core/state/globales.h"
#include "core/util/apuntes.h"
#include "core/util/utilidades.h"

#include "core/util/formato.h"

#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

const QString kIngresosDesde = QStringLiteral("700");
const QString kIngresosHasta = QStringLiteral("799");
const QString kGastosDesde = QStringLiteral("600");
const QString kGastosHasta = QStringLiteral("699");

QString grupo(const QString& cuenta) { return cuenta.left(3); }
bool esIngreso(const QString& cuenta) { return grupo(cuenta) >= kIngresosDesde && grupo(cuenta) <= kIngresosHasta; }
bool esGasto(const QString& cuenta) { return grupo(cuenta) >= kGastosDesde && grupo(cuenta) <= kGastosHasta; }

// A balance to nothing: a debit balance is closed by a credit line and the other way round.
void saldar(QList<LineaCierre>& lineas, const QString& cuenta, Currency saldoDeudor)
{
    if (saldoDeudor.esCero()) return;
    if (saldoDeudor > Currency()) lineas.append({cuenta, false, saldoDeudor});
    else lineas.append({cuenta, true, -saldoDeudor});
}

// A sum of whole cents as the database hands it (a double holding an integer).
Currency deCentimos(const QVariant& v)
{
    return Currency::deDiezmilesimas(static_cast<int64_t>(std::llround(v.toDouble())) * 100);
}

// Writes the lines of one entry of the closing and gives them their kind.
void escribir(Tdm& modulo, const QList<LineaCierre>& lineas, int asiento, const QDate& fecha, const QString& comentario,
              const QString& clase)
{
    for (const LineaCierre& l : lineas) {
        Apunte a;
        a.codUsuario = personal.CodUsuario;
        a.asiento = asiento;
        (l.alDebe ? a.cuentaDebe : a.cuentaHaber) = l.cuenta;
        a.fecha = fecha;
        a.importe = l.importe;
        a.comentario = comentario;
        InsertarApunte(a, modulo);
    }
    modulo.ejecutar(QStringLiteral("UPDATE DIARIO SET CLASE_ASIENTO = :CLASE WHERE ASIENTO = :ASIENTO AND EJERCICIO_CONTABLE = :EJERCICIO"),
                    {{QStringLiteral("CLASE"), clase}, {QStringLiteral("ASIENTO"), asiento},
                     {QStringLiteral("EJERCICIO"), fecha.year()}});
}

// Reads a row under lock, held until the unit of work ends. Another workstation holding it (a
// lock conflict, or an update conflict once it has ended) is waited for a few seconds: once it
// has ended, the row is read as it left it.
QVariantMap filaBloqueada(Tdm& modulo, const QString& sql, const QVariantMap& params)
{
    constexpr qint64 limiteMs = 10000;
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        try {
            return modulo.primeraFila(sql, params);
        } catch (const fb::ErrorBD& e) {
            if (!e.esBloqueo() || reloj.elapsed() >= limiteMs) throw;
            QThread::msleep(25);
        }
    }
}

// The lines of a year in whole cents (halves away from zero), as the closing takes them.
const QString kCentimosDebe = QStringLiteral("ROUND(ROUND(IMPORTE_DEBE * 10000, 0) / 100, 0)");
const QString kCentimosHaber = QStringLiteral("ROUND(ROUND(IMPORTE_HABER * 10000, 0) / 100, 0)");

} // namespace

std::optional<FilaEjercicio> EjercicioActivoActual(Tdm& modulo)
{
    const QVariantMap f = modulo.primeraFila(QStringLiteral("select * from EJERCICIOS where activado ='S'"));
    if (f.isEmpty()) return std::nullopt;
    return FilaEjercicio{f.value(QStringLiteral("CODIGO")).toInt(), f.value(QStringLiteral("EJERCICIO")).toInt(),
                         Recortar(f.value(QStringLiteral("CERRADO")).toString()) == QLatin1String("S")};
}

void CrearEjercicio(int ejercicio, int importarDe)
{
    UnidadTrabajo uow;
    dm->procedimiento(QStringLiteral("NUEVO_EJERCICIO"), {{QStringLiteral("CREAR_EJERCICIO"), QStringLiteral("S")},
                                                          {QStringLiteral("EJERCICIO_NUEVO"), ejercicio},
                                                          {QStringLiteral("EJERCICIO_ANTERIOR"), importarDe}});
    uow.confirmar();
}

void ActivarEjercicio(int ejercicio, const std::function<void(int, int)>& progreso, int tramos)
{
    const QVariantMap p{{QStringLiteral("ejercicio"), ejercicio}};
    UnidadTrabajo uow;
    dm->ejecutar(QStringLiteral("UPDATE EJERCICIOS SET ACTIVADO ='N' WHERE EJERCICIO <> :ejercicio "), p);
    dm->ejecutar(QStringLiteral("UPDATE EJERCICIOS SET ACTIVADO ='S' WHERE EJERCICIO = :ejercicio "), p);
    // The lines move in stretches of their keys (both journals draw them from GEN_DIARIO), the
    // first and the last stretch without a bound so that every key is covered.
    const qint64 mayor = std::max<qint64>(
        1, static_cast<qint64>(dm->escalar(QStringLiteral("SELECT GEN_ID(GEN_DIARIO, 0) FROM RDB$DATABASE")).toDouble()));
    if (tramos <= 0) tramos = static_cast<int>(std::clamp<qint64>(mayor / 20000, 1, 50));
    for (int i = 0; i < tramos; ++i) {
        const QVariant desde = i == 0 ? QVariant() : QVariant(static_cast<int>(mayor * i / tramos + 1));
        const QVariant hasta = i == tramos - 1 ? QVariant() : QVariant(static_cast<int>(mayor * (i + 1) / tramos));
        dm->procedimiento(QStringLiteral("VOLCADO_DIARIO_TRAMO"), {{QStringLiteral("EJERCICIO"), ejercicio},
                                                                   {QStringLiteral("DESDE"), desde},
                                                                   {QStringLiteral("HASTA"), hasta}});
        if (progreso) progreso(i + 1, tramos);
    }
    uow.confirmar();
    EjercicioActivo = ejercicio;
}

ResultadoEliminar EliminarEjercicio(int codigo)
{
    UnidadTrabajo uow;
    const QVariantMap fila = filaBloqueada(*dm, QStringLiteral("select EJERCICIO, ACTIVADO, CERRADO from EJERCICIOS where CODIGO = :CODIGO with lock"),
                                           {{QStringLiteral("CODIGO"), codigo}});
    if (fila.isEmpty()) return ResultadoEliminar::NoExiste;
    if (Recortar(fila.value(QStringLiteral("CERRADO")).toString()) == QLatin1String("S")) return ResultadoEliminar::Cerrado;
    if (Recortar(fila.value(QStringLiteral("ACTIVADO")).toString()) == QLatin1String("S")) return ResultadoEliminar::Activo;
    const QVariantMap p{{QStringLiteral("ejercicio"), fila.value(QStringLiteral("EJERCICIO"))}};
    dm->ejecutar(QStringLiteral("delete from EJERCICIOS where CODIGO = :OLD_CODIGO"), {{QStringLiteral("OLD_CODIGO"), codigo}});
    dm->ejecutar(QStringLiteral("DELETE FROM DIARIO WHERE EJERCICIO_CONTABLE = :ejercicio "), p);
    dm->ejecutar(QStringLiteral("DELETE FROM DIARIO_HISTORICO WHERE EJERCICIO_CONTABLE = :ejercicio "), p);
    // A year created again under the same number numbers its entries from 1.
    dm->ejecutar(QStringLiteral("DELETE FROM CONTADOR_ASIENTOS WHERE EJERCICIO = :ejercicio "), p);
    uow.confirmar();
    return ResultadoEliminar::Eliminado;
}

ResultadoApertura GenerarAsientoApertura(int ejercicio, int origen, Tdm& modulo)
{
    ResultadoApertura r;
    UnidadTrabajo uow(modulo);
    // The year's row is held: a second workstation opening the same year waits here and then
    // finds this opening.
    const QVariantMap fila = filaBloqueada(modulo,
                                           QStringLiteral("SELECT CERRADO FROM EJERCICIOS WHERE EJERCICIO = :EJERCICIO "
                                                          "AND ACTIVADO = 'S' WITH LOCK"),
                                           {{QStringLiteral("EJERCICIO"), ejercicio}});
    if (fila.isEmpty()) {
        r.estado = ResultadoApertura::SinEjercicio;
        return r;
    }
    if (modulo.escalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO WHERE CLASE_ASIENTO = :CLASE AND EJERCICIO_CONTABLE = :EJERCICIO"),
                       {{QStringLiteral("CLASE"), kClaseApertura}, {QStringLiteral("EJERCICIO"), ejercicio}})
            .toInt()
        != 0) {
        r.estado = ResultadoApertura::YaExiste;
        return r;
    }
    if (Recortar(fila.value(QStringLiteral("CERRADO")).toString()) == QLatin1String("S")) {
        r.estado = ResultadoApertura::Cerrado;
        return r;
    }
    if (modulo.escalar(QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS WHERE EJERCICIO = :EJERCICIO"),
                       {{QStringLiteral("EJERCICIO"), origen}})
            .toInt()
        == 0) {
        r.estado = ResultadoApertura::SinOrigen;
        return r;
    }
    r.asiento = SiguienteAsiento(modulo);
    r.lineas = modulo.procedimiento(QStringLiteral("ASIENTO_APERTURA"),
                                    {{QStringLiteral("CREAR_EJERCICIO"), QStringLiteral("N")},
                                     {QStringLiteral("EJERCICIO_NUEVO"), ejercicio},
                                     {QStringLiteral("EJERCICIO_ANTERIOR"), origen},
                                     {QStringLiteral("ASIENTO"), r.asiento},
                                     {QStringLiteral("CODUSUARIO"), personal.CodUsuario}})
                   .valor(QStringLiteral("LINEAS"))
                   .toInt();
    if (r.lineas == 0) {
        uow.deshacer();
        r.estado = ResultadoApertura::SinSaldos;
        r.asiento = 0;
        return r;
    }
    const QVariantMap sumas =
        modulo.primeraFila(QStringLiteral("SELECT SUM(%1) AS D, SUM(%2) AS H FROM DIARIO WHERE ASIENTO = :ASIENTO AND CLASE_ASIENTO = :CLASE")
                               .arg(kCentimosDebe, kCentimosHaber),
                           {{QStringLiteral("ASIENTO"), r.asiento}, {QStringLiteral("CLASE"), kClaseApertura}});
    r.diferencia = deCentimos(sumas.value(QStringLiteral("D"))) - deCentimos(sumas.value(QStringLiteral("H")));
    if (!r.diferencia.esCero()) {
        uow.deshacer();
        r.estado = ResultadoApertura::Descuadrado;
        r.lineas = 0;
        r.asiento = 0;
        return r;
    }
    uow.confirmar();
    return r;
}

QList<SaldoCuenta> SaldosEjercicio(int ejercicio, Tdm& modulo)
{
    // Each line in whole cents (halves away from zero), as the closing entry takes it, summed
    // exactly: the database adds integers.
    fb::Sentencia s(modulo.datos, modulo.transacion,
                    QStringLiteral("SELECT L.CUENTA, SUM(L.DEBE) AS DEBE, SUM(L.HABER) AS HABER FROM ("
                                   " SELECT TRIM(CUENTA_DEBE) AS CUENTA, %1 AS DEBE,"
                                   "  CAST(0 AS DOUBLE PRECISION) AS HABER FROM DIARIO"
                                   "  WHERE EJERCICIO_CONTABLE = :EJERCICIO AND TRIM(CUENTA_DEBE) NOT IN ('', '-')"
                                   " UNION ALL"
                                   " SELECT TRIM(CUENTA_HABER), CAST(0 AS DOUBLE PRECISION), %2 FROM DIARIO"
                                   "  WHERE EJERCICIO_CONTABLE = :EJERCICIO AND TRIM(CUENTA_HABER) NOT IN ('', '-')) L"
                                   " GROUP BY L.CUENTA ORDER BY L.CUENTA")
                        .arg(kCentimosDebe, kCentimosHaber));
    s.setParam(QStringLiteral("EJERCICIO"), ejercicio);
    s.ejecutar();
    QList<SaldoCuenta> r;
    while (s.siguiente())
        r.append({s.valor(0).toString(), deCentimos(s.valor(1)), deCentimos(s.valor(2))});
    return r;
}

PlanCierre PlanificarCierre(const QList<SaldoCuenta>& saldos)
{
    PlanCierre plan;
    Currency ingresos, gastos;
    // Income: the net credit comes off with a debit line (a net debit with a credit line).
    for (const SaldoCuenta& s : saldos)
        if (esIngreso(s.cuenta)) {
            saldar(plan.regularizacion, s.cuenta, s.debe - s.haber);
            ingresos += s.haber - s.debe;
        }
    // Expenses: the net debit comes off with a credit line.
    for (const SaldoCuenta& s : saldos)
        if (esGasto(s.cuenta)) {
            saldar(plan.regularizacion, s.cuenta, s.debe - s.haber);
            gastos += s.debe - s.haber;
        }
    plan.resultado = ingresos - gastos;
    // The result: a profit on the credit side, a loss on the debit side; written also when nil.
    if (plan.resultado >= Currency()) plan.regularizacion.append({kCuentaResultado, false, plan.resultado});
    else plan.regularizacion.append({kCuentaResultado, true, -plan.resultado});

    // Every other account, 129-0000000 with the result just posted to it.
    QMap<QString, Currency> balance;
    for (const SaldoCuenta& s : saldos)
        if (!esIngreso(s.cuenta) && !esGasto(s.cuenta)) balance[s.cuenta] += s.debe - s.haber;
    balance[kCuentaResultado] -= plan.resultado;
    for (auto it = balance.cbegin(); it != balance.cend(); ++it) saldar(plan.cierre, it.key(), it.value());
    return plan;
}

ResultadoCierre RealizarCierre(int ejercicio, Tdm& modulo)
{
    ResultadoCierre r;
    const QVariantMap p{{QStringLiteral("EJERCICIO"), ejercicio}};
    UnidadTrabajo uow(modulo);
    // The year's row is held from the start: a second workstation closing at the same time is
    // refused instead of writing a second closing, and writers that hold the year wait.
    const QVariantMap fila =
        modulo.primeraFila(QStringLiteral("SELECT CERRADO, ACTIVADO FROM EJERCICIOS WHERE EJERCICIO =:EJERCICIO WITH LOCK"), p);
    if (fila.isEmpty() || Recortar(fila.value(QStringLiteral("CERRADO")).toString()) == QLatin1String("S")) {
        r.estado = ResultadoCierre::YaCerrado;
        return r;
    }
    // Another workstation activated another year since the window read this one: its lines are
    // in the other journal now, and a closing would find nothing to close.
    if (Recortar(fila.value(QStringLiteral("ACTIVADO")).toString()) != QLatin1String("S")) {
        r.estado = ResultadoCierre::NoActivo;
        return r;
    }
    // The regularisation's number is taken before the balances are read: entries that take
    // their numbers after it wait for the closing to end.
    const int regularizacion = SiguienteAsiento(modulo);

    const QList<SaldoCuenta> saldos = SaldosEjercicio(ejercicio, modulo);
    Currency diferencia;
    for (const SaldoCuenta& s : saldos) diferencia += s.debe - s.haber;
    if (!diferencia.esCero()) {
        r.estado = ResultadoCierre::Descuadrado;
        r.diferencia = diferencia;
        fb::Sentencia d(modulo.datos, modulo.transacion,
                        QStringLiteral("SELECT FIRST 10 ASIENTO FROM DIARIO WHERE EJERCICIO_CONTABLE = :EJERCICIO"
                                       " GROUP BY ASIENTO HAVING SUM(%1) <> SUM(%2) ORDER BY ASIENTO")
                            .arg(kCentimosDebe, kCentimosHaber));
        d.setParam(QStringLiteral("EJERCICIO"), ejercicio);
        d.ejecutar();
        while (d.siguiente()) r.descuadrados.append(d.valor(0).toInt());
        return r;
    }

    // Accounts posted to before they were in the chart (billing of earlier versions) join it, with
    // the description their lines carry, so that the closing can post to them.
    QSet<QString> enPlan;
    {
        fb::Sentencia c(modulo.datos, modulo.transacion, QStringLiteral("SELECT CUENTA FROM CONTA_CUENTAS"));
        c.ejecutar();
        while (c.siguiente()) enPlan.insert(Recortar(c.valor(0).toString()));
    }
    static const QRegularExpression codigoEntero(QStringLiteral("^[0-9]{3}-[0-9]{7}$"));
    for (const SaldoCuenta& s : saldos) {
        if (enPlan.contains(s.cuenta) || !codigoEntero.match(s.cuenta).hasMatch()) continue;
        const QVariantMap c{{QStringLiteral("CUENTA"), s.cuenta}};
        const QVariant descripcion = modulo.escalar(
            QStringLiteral("SELECT FIRST 1 DESCRIPCION_CUENTA FROM DIARIO WHERE CUENTA_DEBE = :CUENTA OR CUENTA_HABER = :CUENTA"), c);
        modulo.ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, PORCENTAJEIRPF) "
                                       "VALUES (:CUENTA, :DESCRIPCION, 0, 0)"),
                        {{QStringLiteral("CUENTA"), s.cuenta}, {QStringLiteral("DESCRIPCION"), descripcion}});
    }

    const PlanCierre plan = PlanificarCierre(saldos);
    const QDate fecha(ejercicio, 12, 31);
    escribir(modulo, plan.regularizacion, regularizacion, fecha, kComentarioRegularizacion, kClaseRegularizacion);
    if (!plan.cierre.isEmpty())
        escribir(modulo, plan.cierre, SiguienteAsiento(modulo), fecha, kComentarioCierre, kClaseCierre);
    // Marked closed last: from here on the year's lines no longer change.
    modulo.ejecutar(QStringLiteral("UPDATE EJERCICIOS SET CERRADO ='S' WHERE EJERCICIO =:EJERCICIO"), p);
    // An opening made from this year while it was open mirrors this closing only if nothing
    // changed in between: each account opens at the balance the closing takes off.
    const QList<int> aperturas = AperturasDesde(ejercicio, modulo);
    if (!aperturas.isEmpty()) {
        QMap<QString, Currency> esperado;
        for (const LineaCierre& l : plan.cierre) esperado[l.cuenta] += l.alDebe ? -l.importe : l.importe;
        for (int ano : aperturas) {
            QMap<QString, Currency> apertura;
            fb::Sentencia a(modulo.datos, modulo.transacion,
                            QStringLiteral("SELECT TRIM(COALESCE(CUENTA_DEBE, CUENTA_HABER)), SUM(%1 - %2) FROM ("
                                           " SELECT CUENTA_DEBE, CUENTA_HABER, IMPORTE_DEBE, IMPORTE_HABER FROM DIARIO"
                                           "  WHERE CLASE_ASIENTO = 'A' AND EJERCICIO_CONTABLE = :ANO"
                                           " UNION ALL SELECT CUENTA_DEBE, CUENTA_HABER, IMPORTE_DEBE, IMPORTE_HABER FROM DIARIO_HISTORICO"
                                           "  WHERE CLASE_ASIENTO = 'A' AND EJERCICIO_CONTABLE = :ANO) GROUP BY 1")
                                .arg(kCentimosDebe, kCentimosHaber));
            a.setParam(QStringLiteral("ANO"), ano);
            a.ejecutar();
            while (a.siguiente()) {
                const Currency saldo = deCentimos(a.valor(1));
                if (!saldo.esCero()) apertura[a.valor(0).toString()] = saldo;
            }
            if (apertura != esperado) r.aperturasDistintas.append(ano);
        }
    }
    uow.confirmar();
    return r;
}

QString MensajeDescuadre(const ResultadoCierre& r)
{
    const bool debe = r.diferencia > Currency();
    QString t = QStringLiteral("No se puede cerrar el ejercicio porque sus apuntes no cuadran: el %1 supera al %2 en %3")
                    .arg(debe ? QStringLiteral("debe") : QStringLiteral("haber"), debe ? QStringLiteral("haber") : QStringLiteral("debe"),
                         formatearImporte(debe ? r.diferencia : -r.diferencia, false, 2));
    if (!r.descuadrados.isEmpty()) {
        QStringList n;
        for (int a : r.descuadrados) n << QString::number(a);
        t += QStringLiteral(".\r\nAsientos descuadrados: ") + n.join(QStringLiteral(", "));
    }
    return t;
}

QList<int> AperturasDesde(int ejercicio, Tdm& modulo)
{
    // An opening written before openings recorded their source came from the year before its own.
    const QString donde = QStringLiteral(" WHERE CLASE_ASIENTO = 'A' AND EJERCICIO_CONTABLE <> :E AND "
                                         "(EJERCICIO_ORIGEN = :E OR (EJERCICIO_ORIGEN IS NULL AND EJERCICIO_CONTABLE = :E + 1))");
    fb::Sentencia s(modulo.datos, modulo.transacion,
                    QStringLiteral("SELECT DISTINCT EJERCICIO_CONTABLE FROM DIARIO") + donde +
                        QStringLiteral(" UNION SELECT DISTINCT EJERCICIO_CONTABLE FROM DIARIO_HISTORICO") + donde +
                        QStringLiteral(" ORDER BY 1"));
    s.setParam(QStringLiteral("E"), ejercicio);
    s.ejecutar();
    QList<int> r;
    while (s.siguiente()) r.append(s.valor(0).toInt());
    return r;
}

ResultadoDeshacer DeshacerCierreEjercicio(int ejercicio, const QList<int>& aperturasConfirmadas, Tdm& modulo)
{
    ResultadoDeshacer r;
    UnidadTrabajo uow(modulo);
    const QVariantMap p{{QStringLiteral("EJERCICIO"), ejercicio}};
    // The year asked for, held: a closing, an activation or another undo waits for this one.
    const QVariantMap fila = filaBloqueada(
        modulo, QStringLiteral("select ACTIVADO, CERRADO from EJERCICIOS where EJERCICIO = :EJERCICIO with lock"), p);
    if (fila.isEmpty() || Recortar(fila.value(QStringLiteral("CERRADO")).toString()) != QLatin1String("S")) {
        r.estado = ResultadoDeshacer::NoCerrado;
        return r;
    }
    if (Recortar(fila.value(QStringLiteral("ACTIVADO")).toString()) != QLatin1String("S")) {
        r.estado = ResultadoDeshacer::NoActivo;
        return r;
    }
    r.aperturas = AperturasDesde(ejercicio, modulo);
    for (int ano : std::as_const(r.aperturas)) {
        const QString cerrado = Recortar(
            filaBloqueada(modulo, QStringLiteral("select CERRADO from EJERCICIOS where EJERCICIO = :EJERCICIO with lock"),
                          {{QStringLiteral("EJERCICIO"), ano}})
                .value(QStringLiteral("CERRADO"))
                .toString());
        if (cerrado == QLatin1String("S")) {
            r.estado = ResultadoDeshacer::AperturaCerrada;
            r.aperturas = {ano};
            return r;
        }
    }
    if (r.aperturas != aperturasConfirmadas) {
        r.estado = ResultadoDeshacer::ConApertura;
        return r;
    }
    // Open first: the closed year's lines admit no change.
    modulo.ejecutar(QStringLiteral("update ejercicios set cerrado ='N' where EJERCICIO = :EJERCICIO"), p);
    modulo.ejecutar(QStringLiteral("DELETE FROM DIARIO WHERE EJERCICIO_CONTABLE = :EJERCICIO AND CLASE_ASIENTO IN ('R', 'C')"), p);
    // The openings made from the closing just undone go with it: they are to be made again from
    // the closing that replaces it.
    for (int ano : std::as_const(r.aperturas))
        for (const char* tabla : {"DIARIO", "DIARIO_HISTORICO"})
            modulo.ejecutar(QStringLiteral("DELETE FROM %1 WHERE EJERCICIO_CONTABLE = :ANO AND CLASE_ASIENTO = 'A'")
                                .arg(QLatin1String(tabla)),
                            {{QStringLiteral("ANO"), ano}});
    uow.confirmar();
    return r;
}

int DeshacerCierre(Tdm& modulo)
{
    const QVariant activo =
        modulo.escalar(QStringLiteral("select EJERCICIO from EJERCICIOS where activado ='S' and cerrado ='S' "));
    if (activo.isNull()) return 0;
    const int ejercicio = activo.toInt();
    return DeshacerCierreEjercicio(ejercicio, {}, modulo).estado == ResultadoDeshacer::Hecho ? ejercicio : 0;
}
