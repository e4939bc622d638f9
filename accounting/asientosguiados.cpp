// What the guided postings share; see asientosguiados.h.
#include "asientosguiados.h"

#include "accounting/cuentas.h"
#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/refresco.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>

// Writes the guided postings' journal entries and wires the parts their windows share: each entry
// is checked to balance in cents, the active year's row is read under lock, the entries are
// written in one unit of work, and the journal window is moved onto the new entry.
// GuidedPosting::btnAceptarClick drives the flow. It checks the date against the active year, then
// the subclass's validaDatos, then calls GrabarAsientos. GrabarAsientos opens a UnidadTrabajo
// around EscribirAsientos and confirms it only on Hecho. On success the window refreshes the
// journal on the last entry number, tells the user and calls limpiaDatos.
Currency DescuadreAsiento(const LineasAsiento& lineas)
{
    Currency d;
    for (const Apunte& a : lineas) {
        // Each line is rounded to cents before it is summed. A debit line of 100 against a credit
        // line of 99.99 leaves 0.01.
        const Currency centimos = a.importe.redondeado(2);
        // A line whose cuentaDebe holds an account by HayCuenta adds as a debit; any other line
        // subtracts as a credit.
        d += HayCuenta(a.cuentaDebe) ? centimos : -centimos;
    }
    return d;
}

QVariantMap FilaBloqueada(Tdm& modulo, const QString& sql, const QVariantMap& params)
{
    constexpr qint64 limiteMs = 10000;
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        try {
            return modulo.primeraFila(sql, params);
        } catch (const fb::ErrorBD& e) {
            // Only lock conflicts are retried. Any other database error, or a lock still held
            // after 10 seconds, is rethrown to the caller.
            if (!e.esBloqueo() || reloj.elapsed() >= limiteMs) throw;
            // With 25 ms between tries, the 10 second limit allows at most about 400 attempts.
            QThread::msleep(25);
        }
    }
}

std::optional<EjercicioBloqueado> BloquearEjercicioActivoGuiado(Tdm& modulo)
{
    const QVariantMap f =
        FilaBloqueada(modulo, QStringLiteral("SELECT EJERCICIO, CERRADO FROM EJERCICIOS WHERE ACTIVADO = 'S' WITH LOCK"));
    // With no activated year this returns nullopt, which EscribirAsientos reports as FechaFuera.
    if (f.isEmpty()) return std::nullopt;
    // CERRADO is trimmed before the comparison, so a padded 'S' still counts as closed.
    return EjercicioBloqueado{f.value(QStringLiteral("EJERCICIO")).toInt(),
                              Recortar(f.value(QStringLiteral("CERRADO")).toString()) == QLatin1String("S")};
}

ResultadoAsientos GrabarAsientos(const QList<LineasAsiento>& asientos, const QDate& fecha, Tdm& modulo)
{
    // If this returns without confirmar, through a non-Hecho result or an exception out of
    // EscribirAsientos, the unit of work is left unconfirmed.
    UnidadTrabajo uow(modulo);
    const ResultadoAsientos r = EscribirAsientos(asientos, fecha, modulo);
    if (r.estado == ResultadoAsientos::Hecho) uow.confirmar();
    return r;
}

ResultadoAsientos EscribirAsientos(const QList<LineasAsiento>& asientos, const QDate& fecha, Tdm& modulo)
{
    ResultadoAsientos r;
    // Each entry balances to the cent, or nothing is written.
    for (const LineasAsiento& a : asientos) {
        // Every entry is checked before the year is locked. An unbalanced second entry therefore
        // stops the first one as well, and diferencia is that of the first entry that fails.
        const Currency d = DescuadreAsiento(a);
        if (!d.esCero()) {
            r.estado = ResultadoAsientos::Descuadrado;
            r.diferencia = d;
            return r;
        }
    }
    // The year is locked before the date and closure checks, so they see the row as it stands
    // under the lock the caller's unit of work holds.
    const auto ejercicio = BloquearEjercicioActivoGuiado(modulo);
    if (!ejercicio || !fecha.isValid() || fecha < QDate(ejercicio->ejercicio, 1, 1) || fecha > QDate(ejercicio->ejercicio, 12, 31)) {
        r.estado = ResultadoAsientos::FechaFuera;
        return r;
    }
    if (ejercicio->cerrado) {
        r.estado = ResultadoAsientos::EjercicioCerrado;
        return r;
    }
    for (const LineasAsiento& lineas : asientos) {
        // The number of each entry is taken once the one before it is written.
        const int numero = SiguienteAsiento(modulo);
        // Each Apunte is taken by value, so the number, date and rounding go on a copy and the
        // caller's lines are not changed.
        for (Apunte a : lineas) {
            a.asiento = numero;
            a.fecha = fecha;
            // This uses the same rounding as DescuadreAsiento, so the stored lines sum exactly as
            // the balance check saw them.
            a.importe = a.importe.redondeado(2);
            InsertarApunte(a, modulo);
        }
        // Numbers are appended in input order; btnAceptarClick shows the journal on the last one.
        r.asientos.append(numero);
    }
    return r;
}

void RefrescarDiarioEnAsiento(int asiento)
{
    QWidget* diario = VentanaAbierta(QStringLiteral("frmDiario"));
    // If no journal window is open, or it has no qryDatos query, nothing is refreshed.
    if (!diario) return;
    Consulta* lineas = diario->findChild<Consulta*>(QStringLiteral("qryDatos"));
    if (!lineas) return;
    lineas->desactivarControles();
    RefrescarQuery(lineas);
    // The entry's first line in the journal's order (entry, then line) is its lowest key: the
    // list stands on it by its key, without reading the journal down to it. A list that does not
    // hold that line (a filtered one) is searched for the entry.
    const QVariant primera = dm->escalar(QStringLiteral("SELECT MIN(CODIGO) FROM DIARIO WHERE ASIENTO = :A"), {{QStringLiteral("A"), asiento}});
    // A null MIN means the journal has no line for that entry. Both that case and a failed key
    // jump fall back to searching by ASIENTO.
    if (primera.isNull() || !lineas->irAClave({{QStringLiteral("CODIGO"), primera}}))
        lineas->localizar(QStringLiteral("ASIENTO"), asiento);
    lineas->activarControles();
}

bool HayCuenta(const QString& cuenta)
{
    // Because the text is trimmed, blanks alone and a dash with spaces around it both count as no
    // account.
    const QString t = cuenta.trimmed();
    return !t.isEmpty() && t != QLatin1String("-");
}

EditorCuenta::Selector VaciandoAntes(EditorCuenta* cuenta, EditorCuenta::Selector selector)
{
    return [cuenta, selector = std::move(selector)](const QString& tecla) -> std::optional<QString> {
        // What the box held goes before the picker opens: a cancelled picker leaves it empty.
        cuenta->setCuenta(QString());
        // Emitting with the now-empty text lets listeners react to the clearing even when the
        // picker is then cancelled.
        emit cuenta->cuentaEditada(cuenta->cuenta());
        return selector(tecla);
    };
}

void PrepararCuenta(EditorCuenta* cuenta, QLineEdit* descripcion, const QString& desde, const QString& hasta)
{
    cuenta->setSelector(VaciandoAntes(cuenta, SelectorCuenta(desde, hasta)));
    // With no description box, only the picker is installed and no connection is made.
    if (!descripcion) return;
    descripcion->setReadOnly(true);
    // Every text change rewrites the description, and a box holding no account by HayCuenta clears
    // it.
    QObject::connect(cuenta, &QLineEdit::textChanged, descripcion, [cuenta, descripcion] {
        descripcion->setText(HayCuenta(cuenta->cuenta()) ? DescripcionCuenta(cuenta->cuenta().trimmed()) : QString());
    });
}

// ---------------------------------------------------------------- GuidedPosting

GuidedPosting::GuidedPosting(QWidget* parent) : QDialog(parent) {}

GuidedPosting::~GuidedPosting() = default;

bool GuidedPosting::PuedeAbrirse()
{
    // Only closure is checked here. With no active year the window opens, and the date check on
    // Aceptar then refuses every date.
    const QVariantMap f = dm->primeraFila(QStringLiteral("select * from EJERCICIOS where activado ='S'"));
    if (!f.isEmpty() && Recortar(f.value(QStringLiteral("CERRADO")).toString()) == QLatin1String("S")) {
        MostrarMensaje(kMensajeEjercicioCerrado, mtAtencion, mbOk);
        return false;
    }
    return true;
}

void GuidedPosting::prepararGuidedPosting(EditorFecha* fecha, QPushButton* aceptar, QPushButton* cerrar)
{
    m_fecha = fecha;
    fecha->setFecha(QDate::currentDate());
    connect(aceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAceptarClick(); }); });
    connect(cerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

void GuidedPosting::enfocarFecha()
{
    // This guard keeps the call harmless before prepararGuidedPosting has set the date box.
    if (!m_fecha) return;
    m_fecha->setFocus();
    m_fecha->selectAll();
}

void GuidedPosting::btnAceptarClick()
{
    const QDate fecha = m_fecha->fecha();
    // The date first: within the active year (none active: no date is).
    const auto activo = dm->primeraFila(QStringLiteral("select * from EJERCICIOS where activado ='S'"));
    const int ano = activo.value(QStringLiteral("EJERCICIO")).toInt();
    // With no active row, ano is 0, but isEmpty is tested first, so every date is refused.
    if (activo.isEmpty() || !fecha.isValid() || fecha < QDate(ano, 1, 1) || fecha > QDate(ano, 12, 31)) {
        MostrarMensaje(kMensajeFechaFuera, mtAtencion, mbOk);
        enfocarFecha();
        return;
    }
    if (const std::optional<Fallo> f = validaDatos()) {
        // A Fallo with tipo 0 is shown as mtAtencion. Its foco may be null, and then focus stays
        // where it is.
        MostrarMensaje(f->mensaje, f->tipo ? f->tipo : mtAtencion, mbOk);
        if (f->foco) f->foco->setFocus();
        return;
    }
    ResultadoAsientos r;
    try {
        // asientos() is built only after the checks pass, so the subclass can rely on its own
        // validation.
        r = GrabarAsientos(asientos(), fecha);
    } catch (const fb::ErrorBD& e) {
        // A refusal of the database (a closed year, another workstation) in its own words.
        MostrarMensaje(e.esExcepcion() ? e.textoExcepcion() : e.mensaje(), mtError, mbOk);
        return;
    } catch (const ErrorApunte& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
        return;
    }
    switch (r.estado) {
    case ResultadoAsientos::Hecho: break;
    // This can still happen after the early check if the active year changed before the row was
    // locked.
    case ResultadoAsientos::FechaFuera:
        MostrarMensaje(kMensajeFechaFuera, mtAtencion, mbOk);
        enfocarFecha();
        return;
    case ResultadoAsientos::EjercicioCerrado: MostrarMensaje(kMensajeEjercicioCerrado, mtAtencion, mbOk); return;
    case ResultadoAsientos::Descuadrado:
        MostrarMensaje(QStringLiteral("No se puede grabar el asiento porque está descuadrado en %1")
                           .arg(formatearImporte(r.diferencia, false, 2)),
                       mtAtencion, mbOk);
        return;
    }
    // m_ultimos changes only on success; every refusal above leaves it as the previous posting set
    // it.
    m_ultimos = r.asientos;
    RefrescarDiarioEnAsiento(r.asientos.last());
    MostrarMensaje(mensajeGrabado(), mtInformacion, mbOk);
    // The boxes are cleared only after a successful write, so a refusal leaves the user's input
    // for correction.
    limpiaDatos();
}
