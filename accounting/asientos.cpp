// The journal's writes; see asientos.h.
#include "asientos.h"

#include "accounting/lineasdiario.h"
#include "core/dataset/consulta.h"
#include "core/util/apuntes.h"
#include "core/util/utilidades.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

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

// The entry counter, held until the unit of work ends: every writer of journal lines takes it
// before it writes, so while it is held nobody else adds, changes, deletes or renumbers a line.
void tomarContadorAsientos(Tdm& m)
{
    reintentandoSiOcupado([&] { return m.procedimiento(QStringLiteral("BLOQUEAR_CONTADOR_ASIENTOS")); });
    m.escalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'CONTADOR_ASIENTOS', 'S') FROM RDB$DATABASE"));
}

bool mismoValor(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) {
        // An empty text and a null one are the same to the journal's readers.
        const auto vacio = [](const QVariant& v) { return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()); };
        return vacio(a) && vacio(b);
    }
    const auto esNumero = [](const QVariant& v) {
        return v.metaType() == QMetaType::fromType<Currency>() || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
               || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Float;
    };
    if (esNumero(a) && esNumero(b)) return MonedaDeValor(a) == MonedaDeValor(b);
    const auto esFecha = [](const QVariant& v) { return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate; };
    if (esFecha(a) && esFecha(b)) return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        const auto texto = [](const QVariant& v) {
            QString t = v.toString();
            while (t.endsWith(QLatin1Char(' '))) t.chop(1);
            return t;
        };
        return texto(a) == texto(b);
    }
    return a == b;
}

} // namespace

bool MismaLinea(const QVariantMap& a, const QVariantMap& b)
{
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto otro = b.constFind(it.key());
        if (otro != b.cend() && !mismoValor(it.value(), otro.value())) return false;
    }
    return true;
}

bool MismasLineas(const LineasLeidas& a, const LineasLeidas& b)
{
    if (a.size() != b.size()) return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto otra = b.constFind(it.key());
        if (otra == b.cend() || !MismaLinea(it.value(), otra.value())) return false;
    }
    return true;
}

LineasLeidas LeerLineasAsiento(int asiento, Tdm& m)
{
    fb::Sentencia s(m.datos, m.transacion, QStringLiteral("SELECT * FROM DIARIO WHERE ASIENTO = :ASIENTO"));
    s.setParam(QStringLiteral("ASIENTO"), asiento);
    s.ejecutar();
    LineasLeidas r;
    while (s.siguiente()) {
        QVariantMap fila;
        for (int i = 0; i < static_cast<int>(s.columnas().size()); ++i)
            fila.insert(s.columnas()[static_cast<size_t>(i)].nombre.toUpper(), s.valor(i));
        r.insert(fila.value(QStringLiteral("CODIGO")).toInt(), fila);
    }
    return r;
}

LineasLeidas AbrirLineasAsiento(Consulta& q, int asiento, Tdm& m)
{
    const LineasLeidas leidas = LeerLineasAsiento(asiento, m);
    q.cerrar();
    q.setParametro(QStringLiteral("ASIENTO"), asiento);
    q.abrir();
    q.leerTodo();
    return leidas;
}

std::optional<LineasLeidas> AsientoComoSeMuestra(const Consulta& q, int asiento, Tdm& m)
{
    const LineasLeidas guardadas = LeerLineasAsiento(asiento, m);
    const int iCodigo = q.indiceCampo(QStringLiteral("CODIGO"));
    const int iAsiento = q.indiceCampo(QStringLiteral("ASIENTO"));
    if (iCodigo < 0 || iAsiento < 0) return std::nullopt;
    int mostradas = 0;
    qint64 mayorLeida = 0;
    for (int i = 0; i < q.filasLeidas(); ++i) {
        const int codigo = q.valorEn(i, iCodigo).toInt();
        mayorLeida = std::max<qint64>(mayorLeida, codigo);
        if (q.valorEn(i, iAsiento).toInt() != asiento) continue;
        ++mostradas;
        const auto g = guardadas.constFind(codigo);
        if (g == guardadas.cend()) return std::nullopt;
        QVariantMap fila;
        for (int c = 0; c < q.numeroCampos(); ++c) fila.insert(q.defCampo(c).nombre.toUpper(), q.valorEn(i, c));
        if (!MismaLinea(fila, g.value())) return std::nullopt;
    }
    if (mostradas == 0) return std::nullopt;
    // Keys are handed out in order: a line keyed above every line the list read came later.
    if (q.todoLeido())
        for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it)
            if (it.key() > mayorLeida) return std::nullopt;
    return guardadas;
}

QString MensajeAsientoCambiado(int asiento, bool borrar)
{
    return QStringLiteral("Otro usuario ha modificado este asiento (número %1) después de que usted lo leyera: "
                          "no se ha %2 nada.")
        .arg(asiento)
        .arg(borrar ? QStringLiteral("borrado") : QStringLiteral("grabado"));
}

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
            // The entry is saved as it was read or not at all: a line added, changed or deleted
            // elsewhere, or the entry renumbered, would leave it a mix of two users' work.
            tomarContadorAsientos(m);
            if (!MismasLineas(LeerLineasAsiento(numero, m), g.leidas)) return ResultadoAsiento::Cambiado;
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
        // What the journal keeps is what counts: an entry left unbalanced is not written.
        Currency debe, haber;
        for (const QVariantMap& l : LeerLineasAsiento(numero, m)) {
            debe += MonedaDeValor(l.value(QStringLiteral("IMPORTE_DEBE")));
            haber += MonedaDeValor(l.value(QStringLiteral("IMPORTE_HABER")));
        }
        if (!AsientoCuadrado(debe, haber)) return ResultadoAsiento::Descuadrado;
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

ResultadoAsiento BorrarAsiento(int asiento, Tdm& m, const std::optional<LineasLeidas>& leidas)
{
    UnidadTrabajo uow(m);
    const std::optional<EjercicioContable> ej = BloquearEjercicioActivo(m);
    if (ej && ej->cerrado) return ResultadoAsiento::EjercicioCerrado;
    if (leidas) {
        tomarContadorAsientos(m);
        if (!MismasLineas(LeerLineasAsiento(asiento, m), *leidas)) return ResultadoAsiento::Cambiado;
    }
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
