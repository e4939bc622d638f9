// The work of the fiscal-year operations; see ejercicios.h. The windows are in
// ejercicios_dialogos.cpp.
#include "ejercicios.h"

#include "core/data/dm.h"
#include "core/state/globales.h"
#include "core/util/apuntes.h"
#include "core/util/utilidades.h"

#include <QDate>
#include <QMap>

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

void escribir(const QList<LineaCierre>& lineas, int asiento, const QDate& fecha, const QString& comentario)
{
    for (const LineaCierre& l : lineas) {
        Apunte a;
        a.codUsuario = personal.CodUsuario;
        a.asiento = asiento;
        (l.alDebe ? a.cuentaDebe : a.cuentaHaber) = l.cuenta;
        a.fecha = fecha;
        a.importe = l.importe;
        a.comentario = comentario;
        InsertarApunte(a);
    }
}

} // namespace

std::optional<FilaEjercicio> EjercicioActivoActual()
{
    const QVariantMap f = dm->primeraFila(QStringLiteral("select * from EJERCICIOS where activado ='S'"));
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

void ActivarEjercicio(int ejercicio)
{
    const QVariantMap p{{QStringLiteral("ejercicio"), ejercicio}};
    UnidadTrabajo uow;
    dm->ejecutar(QStringLiteral("UPDATE EJERCICIOS SET ACTIVADO ='N' WHERE EJERCICIO <> :ejercicio "), p);
    dm->ejecutar(QStringLiteral("UPDATE EJERCICIOS SET ACTIVADO ='S' WHERE EJERCICIO = :ejercicio "), p);
    dm->procedimiento(QStringLiteral("VOLCADO_DIARIO"), {{QStringLiteral("EJERCICIO"), ejercicio}});
    uow.confirmar();
    EjercicioActivo = ejercicio;
}

bool EliminarEjercicio(int codigo)
{
    UnidadTrabajo uow;
    const QVariantMap fila =
        dm->primeraFila(QStringLiteral("select EJERCICIO from EJERCICIOS where CODIGO = :CODIGO and "
                                       "COALESCE(ACTIVADO, 'N') <> 'S' and COALESCE(CERRADO, 'N') <> 'S' with lock"),
                        {{QStringLiteral("CODIGO"), codigo}});
    if (fila.isEmpty()) return false;
    const QVariantMap p{{QStringLiteral("ejercicio"), fila.value(QStringLiteral("EJERCICIO"))}};
    dm->ejecutar(QStringLiteral("delete from EJERCICIOS where CODIGO = :OLD_CODIGO"), {{QStringLiteral("OLD_CODIGO"), codigo}});
    dm->ejecutar(QStringLiteral("DELETE FROM DIARIO WHERE EJERCICIO_CONTABLE = :ejercicio "), p);
    dm->ejecutar(QStringLiteral("DELETE FROM DIARIO_HISTORICO WHERE EJERCICIO_CONTABLE = :ejercicio "), p);
    // A year created again under the same number numbers its entries from 1.
    dm->ejecutar(QStringLiteral("DELETE FROM CONTADOR_ASIENTOS WHERE EJERCICIO = :ejercicio "), p);
    uow.confirmar();
    return true;
}

int GenerarAsientoApertura(int ejercicio, int origen)
{
    UnidadTrabajo uow;
    const int asiento = SiguienteAsiento();
    const int lineas = dm->procedimiento(QStringLiteral("ASIENTO_APERTURA"),
                                         {{QStringLiteral("CREAR_EJERCICIO"), QStringLiteral("N")},
                                          {QStringLiteral("EJERCICIO_NUEVO"), ejercicio},
                                          {QStringLiteral("EJERCICIO_ANTERIOR"), origen},
                                          {QStringLiteral("ASIENTO"), asiento},
                                          {QStringLiteral("CODUSUARIO"), personal.CodUsuario}})
                           .valor(QStringLiteral("LINEAS"))
                           .toInt();
    if (lineas == 0) {
        uow.deshacer();
        return 0;
    }
    uow.confirmar();
    return lineas;
}

QList<SaldoCuenta> SaldosEjercicio(int ejercicio)
{
    // Each line in whole cents (halves away from zero), as the closing entry takes it, summed
    // exactly: the database adds integers.
    fb::Sentencia s(dm->datos, dm->transacion,
                    QStringLiteral(
                        "SELECT L.CUENTA, SUM(L.DEBE) AS DEBE, SUM(L.HABER) AS HABER FROM ("
                        " SELECT TRIM(CUENTA_DEBE) AS CUENTA, ROUND(ROUND(IMPORTE_DEBE * 10000, 0) / 100, 0) AS DEBE,"
                        "  CAST(0 AS DOUBLE PRECISION) AS HABER FROM DIARIO"
                        "  WHERE EJERCICIO_CONTABLE = :EJERCICIO AND TRIM(CUENTA_DEBE) NOT IN ('', '-')"
                        " UNION ALL"
                        " SELECT TRIM(CUENTA_HABER), CAST(0 AS DOUBLE PRECISION),"
                        "  ROUND(ROUND(IMPORTE_HABER * 10000, 0) / 100, 0) FROM DIARIO"
                        "  WHERE EJERCICIO_CONTABLE = :EJERCICIO AND TRIM(CUENTA_HABER) NOT IN ('', '-')) L"
                        " GROUP BY L.CUENTA ORDER BY L.CUENTA"));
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

bool RealizarCierre(int ejercicio)
{
    const QVariantMap p{{QStringLiteral("EJERCICIO"), ejercicio}};
    UnidadTrabajo uow;
    // The year's row is held from the start: a second workstation closing at the same time is
    // refused instead of writing a second closing.
    const QVariantMap fila =
        dm->primeraFila(QStringLiteral("SELECT CERRADO FROM EJERCICIOS WHERE EJERCICIO =:EJERCICIO WITH LOCK"), p);
    if (fila.isEmpty() || Recortar(fila.value(QStringLiteral("CERRADO")).toString()) == QLatin1String("S")) return false;
    const PlanCierre plan = PlanificarCierre(SaldosEjercicio(ejercicio));
    const QDate fecha(ejercicio, 12, 31);
    escribir(plan.regularizacion, SiguienteAsiento(), fecha, kComentarioRegularizacion);
    if (!plan.cierre.isEmpty()) escribir(plan.cierre, SiguienteAsiento(), fecha, kComentarioCierre);
    dm->ejecutar(QStringLiteral("UPDATE EJERCICIOS SET CERRADO ='S' WHERE EJERCICIO =:EJERCICIO"), p);
    uow.confirmar();
    return true;
}
