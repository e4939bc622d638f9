// The mail window's sending run; see correo_envio.h.
#include "correo_envio.h"

#include "correo_texto.h"

#include <QHash>
#include <QThread>

namespace correo {

namespace mime = plataforma::mime;
namespace smtp = plataforma::smtp;

namespace {

// The address in the form the SMTP envelope uses; the server's accepted and refused lists are
// matched against this form.
QString enSobre(const QString& direccion) { return mime::normalizarDireccion(direccion); }

// Returns the server's reply for an address it refused, matched without regard to case. An empty
// result means "not refused", and callers use that as the test.
QString rechazoDe(const smtp::Resultado& r, const QString& direccion)
{
    const QString d = enSobre(direccion);
    for (const smtp::Rechazo& x : r.rechazados)
        if (x.direccion.compare(d, Qt::CaseInsensitive) == 0) return x.respuesta;
    return {};
}

bool aceptada(const smtp::Resultado& r, const QString& direccion)
{
    const QString d = enSobre(direccion);
    for (const QString& a : r.aceptados)
        if (a.compare(d, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString kCancelado() { return QStringLiteral("Envío cancelado"); }
QString rechazada(const QString& respuesta) { return QStringLiteral("Rechazado por el servidor de correo (%1)").arg(respuesta); }

} // namespace

InformeEnvio EjecutarEnvio(const TrabajoEnvio& trabajo, const std::atomic<bool>& cancelar, const AvisoEnvio& aviso,
                           const std::function<void(const QString&)>& linea)
{
    // r gathers the report. escribir both keeps a line and hands it on at once, so a watcher sees
    // each line as soon as it is known.
    InformeEnvio r;
    auto escribir = [&](const QString& t) {
        r.lineas << t;
        if (linea) linea(t);
    };
    auto fallo = [&](const QString& direccion, const QString& error) {
        escribir(LineaEnvioFallido(direccion, error));
        r.fallidas << direccion;
    };

    // The copies not yet delivered: each goes with the first message that can take it.
    QStringList pendientes;
    for (const QString& c : trabajo.copias) {
        if (!mime::direccionValida(c)) fallo(c, QStringLiteral("Dirección de correo no válida: %1").arg(c));
        else if (!pendientes.contains(c, Qt::CaseInsensitive)) pendientes << c;
    }

    const int total = static_cast<int>(trabajo.para.size());
    for (int i = 0; i < total; ++i) {
        const QString& d = trabajo.para[i];
        // After a cancel, each remaining To address still gets its own "cancelled" line rather
        // than being skipped silently.
        if (cancelar) {
            r.cancelado = true;
            fallo(d, kCancelado());
            continue;
        }
        // A reason set before the run (for example, an account that is not found) fails every To
        // address with that reason, and no message is built.
        if (!trabajo.errorPrevio.isEmpty()) {
            fallo(d, trabajo.errorPrevio);
            continue;
        }
        if (!mime::direccionValida(d)) {
            fallo(d, QStringLiteral("Dirección de correo no válida: %1").arg(d));
            continue;
        }
        // Each message is a copy of the template with a single To and every still-pending copy in
        // Cc. The envelope lists the recipient and each pending copy once.
        mime::Mensaje m = trabajo.mensaje;
        m.para = {{QString(), d}};
        m.cc.clear();
        QStringList sobre{enSobre(d)};
        for (const QString& c : pendientes) {
            m.cc.append({QString(), c});
            if (!sobre.contains(enSobre(c), Qt::CaseInsensitive)) sobre << enSobre(c);
        }
        QString error;
        const QByteArray crudo = mime::construir(m, &error);
        // An empty build means the message could not be made; error holds the reason.
        if (crudo.isEmpty()) {
            fallo(d, error);
            continue;
        }
        // Progress starts at 0 of the message size before the transfer. The transfer callback
        // returns false to stop sending as soon as cancelar is set.
        if (aviso) aviso(i + 1, total, 0, crudo.size());
        const smtp::Resultado res = smtp::enviar(trabajo.servidor, enSobre(m.de.correo), sobre, crudo, [&](qint64 e, qint64 t) {
            if (aviso) aviso(i + 1, total, e, t);
            return !cancelar;
        });
        if (res.cancelado) {
            r.cancelado = true;
            fallo(d, kCancelado());
            continue;
        }
        // A recipient counts as delivered only when the send succeeded and the server accepted
        // that address. A refusal with a server reply is reported ahead of the generic error.
        if (res.correcto && aceptada(res, d)) {
            escribir(LineaEnvioCorrecto(d));
            r.entregadas << d;
        } else if (const QString no = rechazoDe(res, d); !no.isEmpty()) {
            fallo(d, rechazada(no));
        } else {
            fallo(d, res.error);
        }
        // The copies the server took or refused are done with; the rest wait for the next message.
        QStringList siguen;
        // Example: To [a, b], copies [c]. If the server said nothing about c on a's message, c
        // stays pending and rides in the Cc of b's message. If c was accepted with a's message,
        // b's message carries no Cc.
        for (const QString& c : pendientes) {
            if (const QString no = rechazoDe(res, c); !no.isEmpty()) fallo(c, rechazada(no));
            else if (res.correcto && aceptada(res, c)) {
                escribir(LineaEnvioCorrecto(c) + QStringLiteral("(copia)"));
                r.entregadas << c;
            }
            else siguen << c;
        }
        pendientes = siguen;
    }
    // Copies still pending after the last message fail with the cancel reason, the prior error, or
    // "No se ha enviado la copia". This happens when no message took them or when there were no To
    // addresses.
    for (const QString& c : pendientes)
        fallo(c, r.cancelado ? kCancelado() : trabajo.errorPrevio.isEmpty() ? QStringLiteral("No se ha enviado la copia") : trabajo.errorPrevio);
    return r;
}

EnvioCorreo::EnvioCorreo(TrabajoEnvio trabajo, QObject* padre) : QObject(padre), m_trabajo(std::move(trabajo)) {}

// Destroying the object blocks the caller until the thread notices the flag and finishes.
EnvioCorreo::~EnvioCorreo()
{
    m_cancelar = true;
    if (m_hilo) {
        m_hilo->wait();
        delete m_hilo;
    }
}

void EnvioCorreo::iniciar()
{
    // A run starts only once per object; later calls do nothing.
    if (m_hilo) return;
    m_enMarcha = true;
    m_hilo = QThread::create([this] {
        InformeEnvio informe = EjecutarEnvio(
            m_trabajo, m_cancelar,
            // Only a change of message or of percentage is told: the callback runs very often.
            [this, ultimo = std::pair<int, qint64>(-1, -1)](int n, int total, qint64 enviados, qint64 bytes) mutable {
                // The percentage is taken within the current message. Example: 12,400 of 50,000
                // bytes gives 24, and further callbacks that still give 24 for the same message
                // are dropped. A new message number is always reported.
                const std::pair<int, qint64> ahora(n, bytes > 0 ? enviados * 100 / bytes : 0);
                if (ahora == ultimo) return;
                ultimo = ahora;
                // Signals are queued onto the thread this object belongs to, so receivers never
                // run on the sending thread.
                QMetaObject::invokeMethod(this, [=, this] { emit avance(n, total, enviados, bytes); }, Qt::QueuedConnection);
            },
            [this](const QString& t) { QMetaObject::invokeMethod(this, [=, this] { emit linea(t); }, Qt::QueuedConnection); });
        // The report is stored and enMarcha cleared on the owning thread, so informe() should be
        // read only once terminado has come.
        QMetaObject::invokeMethod(
            this,
            [this, informe] {
                m_informe = informe;
                m_enMarcha = false;
                emit terminado();
            },
            Qt::QueuedConnection);
    });
    m_hilo->start();
}

} // namespace correo
