// The sending run of the mail window: one message per recipient through the program's own SMTP
// sender, each copy address receiving the message once, on a thread of its own so that the
// windows stay alive, with progress, cancelling and one log line per address.
#pragma once

#include "platform/mime.h"
#include "platform/smtp.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace correo {

// What a run sends: the message as written (sender, subject, bodies, attachments already read),
// the server, and who gets it.
struct TrabajoEnvio {
    plataforma::smtp::Servidor servidor;
    plataforma::mime::Mensaje mensaje; // its para and cc are filled for each message
    QStringList para;                  // one message each, in order
    QStringList copias;                // Cc of the first message that reaches them: one copy each
    QString errorPrevio;               // a reason no message can go ("" when they can)
};

// How a run ended.
struct InformeEnvio {
    QStringList lineas;     // the log's lines, one per address (the copies' after their message)
    QStringList entregadas; // addresses that received it (To and copies)
    QStringList fallidas;   // addresses (To and copies) that did not
    bool cancelado = false;
};

// Where a run stands: message n (1-based) of `total`, `enviados` of `bytes` of it gone.
using AvisoEnvio = std::function<void(int n, int total, qint64 enviados, qint64 bytes)>;

// Sends every message of the run, in order, blocking. `cancelar` is looked at between messages
// and while each goes; `linea` gets each log line as soon as it is known.
InformeEnvio EjecutarEnvio(const TrabajoEnvio& trabajo, const std::atomic<bool>& cancelar, const AvisoEnvio& aviso = {},
                           const std::function<void(const QString&)>& linea = {});

// A run on a thread of its own; what it says comes as signals on the thread that started it.
class EnvioCorreo : public QObject {
    Q_OBJECT
public:
    explicit EnvioCorreo(TrabajoEnvio trabajo, QObject* padre = nullptr);
    // Cancels a run still going and waits for its thread.
    ~EnvioCorreo() override;

    void iniciar();
    void cancelar() { m_cancelar = true; }
    bool enMarcha() const { return m_enMarcha; }
    const InformeEnvio& informe() const { return m_informe; }

signals:
    void avance(int n, int total, qint64 enviados, qint64 bytes);
    void linea(const QString& texto);
    void terminado();

private:
    TrabajoEnvio m_trabajo;
    std::atomic<bool> m_cancelar{false};
    bool m_enMarcha = false;
    InformeEnvio m_informe;
    QThread* m_hilo = nullptr;
};

} // namespace correo
