// The journal's writes; see asientos.h.
#include "asientos.h"

#include "accounting/lineasdiario.h"
#include "core/dataset/consulta.h"
#include "core/util/apuntes.h"
#include "core/util/utilidades.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

std::optional<EjercicioContable> filaEjercicio(Tdm& m, const QString& sql)
{
    fb::Sentencia s(m.datos, m.transacion, sql);
    s.ejecutar();
    std::optional<EjercicioContable> r;
    while (s.siguiente()) {
        EjercicioContable e{s.valor(0).toInt(), s.valor(1).toInt(), Recortar(s.valor(2).toString()) == QLatin1String("S")};
        // Should two rows be marked active, the later year counts, as for the entry counter.
        if (!r || e.ejercicio > r->ejercicio) r = e;
    }
    return r;
}

// A row another transaction holds: a transaction that does not wait is refused at once, one that
// waits is refused when the holder changed the row before ending (and a counter row the holder
// created is a duplicate until it commits). Either way the statement is run again, on the row as
// the other one left it, until the time is up.
template <typename F>
auto reintentandoSiOcupado(F&& paso)
{
    constexpr qint64 limiteMs = 15000;
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        try {
            return paso();
        } catch (const fb::ErrorBD& e) {
            if (!(e.esBloqueo() || e.esDuplicado()) || reloj.elapsed() >= limiteMs) throw;
            QThread::msleep(20);
        }
    }
}

} // namespace

std::optional<EjercicioContable> LeerEjercicioActivo(Tdm& modulo)
{
    return filaEjercicio(modulo, QStringLiteral("select CODIGO, EJERCICIO, CERRADO from EJERCICIOS where activado ='S'"));
}

std::optional<EjercicioContable> BloquearEjercicioActivo(Tdm& modulo)
{
    return reintentandoSiOcupado([&] {
        return filaEjercicio(modulo, QStringLiteral("select CODIGO, EJERCICIO, CERRADO from EJERCICIOS where activado ='S' with lock"));
    });
}

QString DameDescripcionCuenta(const QString& cuenta, Tdm& modulo)
{
    const QVariant d = modulo.escalar(QStringLiteral("select  descripcion from CONTA_CUENTAS where cuenta =:cuenta"),
                                      {{QStringLiteral("cuenta"), cuenta.trimmed()}});
    return d.isNull() ? QString() : d.toString();
}

void ActualizaFechaAsiento(int asiento, const QDate& fecha, Tdm& modulo)
{
    modulo.ejecutar(QStringLiteral("UPDATE DIARIO SET FECHA =:FECHA, ANO =:ANO, EJERCICIO_CONTABLE =:ANO WHERE ASIENTO =:ASIENTO "),
                    {{QStringLiteral("FECHA"), QDateTime(fecha, QTime(0, 0))},
                     {QStringLiteral("ANO"), fecha.year()},
                     {QStringLiteral("ASIENTO"), asiento}});
}

bool AsientoConLineasNoDirectas(int asiento, Tdm& modulo)
{
    return modulo
               .escalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO WHERE ASIENTO = :ASIENTO AND "
                                       "COALESCE(ASIENTODIRECTO, '') <> 'S'"),
                        {{QStringLiteral("ASIENTO"), asiento}})
               .toInt()
           > 0;
}

ResultadoAsiento GrabarAsiento(Consulta& q, GrabacionAsiento& g, Tdm& m)
{
    q.comprobarModoNavegacion();
    if (!q.hayCambiosPendientes() && !(g.fechaCambiada && !q.vacia())) return ResultadoAsiento::SinCambios;
    q.leerTodo();
    Currency debe, haber;
    for (int i = 0; i < q.filasLeidas(); ++i) {
        debe += MonedaDeValor(q.valorEn(i, QStringLiteral("IMPORTE_DEBE")));
        haber += MonedaDeValor(q.valorEn(i, QStringLiteral("IMPORTE_HABER")));
    }
    if (!AsientoCuadrado(debe, haber)) return ResultadoAsiento::Descuadrado;

    const int filaActual = q.filaActual();
    bool aplicado = false;
    try {
        UnidadTrabajo uow(m);
        // The year is held first (the closing holds it the same way), then the entry counter.
        const std::optional<EjercicioContable> ej = BloquearEjercicioActivo(m);
        if (ej && ej->cerrado) return ResultadoAsiento::EjercicioCerrado;
        if (!FechaEnEjercicio(g.fecha, ej ? std::optional<int>(ej->ejercicio) : std::nullopt)) return ResultadoAsiento::FechaFuera;

        int numero = g.asiento;
        if (g.nuevo) {
            numero = SiguienteAsiento(m);
        } else {
            // An entry renumbered meanwhile is found again through one of its stored lines.
            for (int i = 0; i < q.filasLeidas(); ++i) {
                if (q.cambioDeFila(i) == Consulta::Cambio::Insertada) continue;
                const QVariant n = m.escalar(QStringLiteral("SELECT ASIENTO FROM DIARIO WHERE CODIGO = :CODIGO"),
                                             {{QStringLiteral("CODIGO"), q.valorEn(i, QStringLiteral("CODIGO"))}});
                if (!n.isNull()) {
                    numero = n.toInt();
                    break;
                }
            }
        }
        // Every line carries the entry's number and date; a new line takes its key now.
        const QDateTime dia(g.fecha, QTime(0, 0));
        for (int i = 0; i < q.filasLeidas(); ++i) {
            const bool sinClave = q.valorEn(i, QStringLiteral("CODIGO")).isNull();
            const bool otroNumero = q.valorEn(i, QStringLiteral("ASIENTO")).toInt() != numero;
            const QVariant f = q.valorEn(i, QStringLiteral("FECHA"));
            const bool otraFecha = f.isNull() || f.toDateTime() != dia
                                   || q.valorEn(i, QStringLiteral("ANO")).toInt() != g.fecha.year()
                                   || q.valorEn(i, QStringLiteral("EJERCICIO_CONTABLE")).toInt() != g.fecha.year();
            if (!sinClave && !otroNumero && !otraFecha) continue;
            q.irAFila(i);
            q.editar();
            if (sinClave) q.campo(QStringLiteral("CODIGO")).setEntero(m.nuevoCodigo(QStringLiteral("CODDIARIO")));
            if (otroNumero) q.campo(QStringLiteral("ASIENTO")).setEntero(numero);
            if (otraFecha) {
                q.campo(QStringLiteral("FECHA")).setFecha(g.fecha);
                q.campo(QStringLiteral("ANO")).setEntero(g.fecha.year());
                q.campo(QStringLiteral("EJERCICIO_CONTABLE")).setEntero(g.fecha.year());
            }
            q.grabar();
        }
        if (filaActual >= 0) q.irAFila(filaActual);
        q.aplicarActualizaciones(Consulta::AlFallar::Conservar);
        aplicado = true;
        ActualizaFechaAsiento(numero, g.fecha, m);
        uow.confirmar();
        g.asiento = numero;
    } catch (...) {
        // Applied and then undone: unless the data set took its changes back as pending when the
        // unit was undone, it shows what the database keeps.
        if (aplicado && !q.hayCambiosPendientes()) q.refrescar();
        throw;
    }
    return ResultadoAsiento::Hecho;
}

ResultadoAsiento BorrarAsiento(int asiento, Tdm& m)
{
    UnidadTrabajo uow(m);
    const std::optional<EjercicioContable> ej = BloquearEjercicioActivo(m);
    if (ej && ej->cerrado) return ResultadoAsiento::EjercicioCerrado;
    if (AsientoConLineasNoDirectas(asiento, m)) return ResultadoAsiento::NoDirecto;
    m.ejecutar(QStringLiteral("DELETE FROM DIARIO WHERE ASIENTO =:ASIENTO"), {{QStringLiteral("ASIENTO"), asiento}});
    uow.confirmar();
    return ResultadoAsiento::Hecho;
}

ResultadoAsiento RenumerarAsientos(Tdm& m, int* asientos)
{
    UnidadTrabajo uow(m);
    const std::optional<EjercicioContable> ej = BloquearEjercicioActivo(m);
    if (ej && ej->cerrado) return ResultadoAsiento::EjercicioCerrado;
    // The entry counter is held by a workstation writing an entry: it is waited for.
    const int n = reintentandoSiOcupado(
        [&] { return m.procedimiento(QStringLiteral("RENUMERAR_DIARIO")).valor(QStringLiteral("ASIENTOS")).toInt(); });
    uow.confirmar();
    if (asientos) *asientos = n;
    return ResultadoAsiento::Hecho;
}
