// A small SMTP server for tests, on 127.0.0.1 and a free port, run in a thread of its own: it
// keeps every message it accepts (envelope and data, dot-stuffing undone) and can ask for a
// login (AUTH PLAIN and LOGIN), refuse one recipient or refuse every message, or fall silent
// (from the start, after the greeting, or once the data has come). Every line a client sends is kept.
//
//     prueba::SumideroSmtp sumidero({.usuario = "ana", .clave = "secreta"});
//     ... send to 127.0.0.1:sumidero.puerto() ...
//     ASSERT_TRUE(sumidero.esperar(1));
//     sumidero.recibidos()[0].datos
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace prueba {

struct OpcionesSumidero {
    QString usuario = {};         // not empty: AUTH is offered and required before MAIL
    QString clave = {};
    QString rechazarRcpt = {};    // this recipient gets 550
    bool rechazarDatos = false;   // every message gets 554 after its data
    bool mudo = false;            // accepts connections and never says a word
    bool mudoTrasSaludo = false;  // greets, then says nothing more (stalls while the client logs in)
    bool mudoTrasDatos = false;   // answers until the data has come, then nothing
};

class SumideroSmtp {
public:
    using Opciones = OpcionesSumidero;
    struct Recibido {
        QString de;
        QStringList para;
        QByteArray datos;     // as the client meant it: CRLF lines, dots unstuffed, without the final "."
        QString usuario;      // who logged in ("" without a login)
    };

    explicit SumideroSmtp(Opciones o = {}) : m_o(std::move(o))
    {
        m_escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int si = 1;
        ::setsockopt(m_escucha, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(m_escucha, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escucha, 8) != 0) return;
        socklen_t n = sizeof a;
        ::getsockname(m_escucha, reinterpret_cast<sockaddr*>(&a), &n);
        m_puerto = ntohs(a.sin_port);
        m_hilo = std::thread([this] { servir(); });
    }
    ~SumideroSmtp()
    {
        m_parar = true;
        if (m_hilo.joinable()) m_hilo.join();
        if (m_escucha >= 0) ::close(m_escucha);
    }
    SumideroSmtp(const SumideroSmtp&) = delete;
    SumideroSmtp& operator=(const SumideroSmtp&) = delete;

    int puerto() const { return m_puerto; }
    QList<Recibido> recibidos() const
    {
        std::lock_guard l(m_mutex);
        return m_recibidos;
    }
    // Waits until n messages have arrived (false after `ms`).
    bool esperar(int n, int ms = 10000) const
    {
        std::unique_lock l(m_mutex);
        return m_cambio.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_recibidos.size() >= n; });
    }
    // Connections the server has answered so far.
    int conexiones() const { return m_conexiones; }
    // Every line clients sent, in order (the data of messages left out).
    QList<QByteArray> lineas() const
    {
        std::lock_guard l(m_mutex);
        return m_lineas;
    }

private:
    // One line from the client (without CRLF); false when the connection ended.
    bool leerLinea(int s, QByteArray& buffer, QByteArray& linea)
    {
        for (;;) {
            const qsizetype fin = buffer.indexOf("\r\n");
            if (fin >= 0) {
                linea = buffer.left(fin);
                buffer.remove(0, fin + 2);
                return true;
            }
            pollfd p{s, POLLIN, 0};
            const int r = ::poll(&p, 1, 100);
            if (m_parar) return false;
            if (r <= 0) continue;
            char trozo[4096];
            const ssize_t n = ::recv(s, trozo, sizeof trozo, 0);
            if (n <= 0) return false;
            buffer.append(trozo, n);
        }
    }
    static void responder(int s, const QByteArray& r)
    {
        const QByteArray t = r + "\r\n";
        [[maybe_unused]] const ssize_t n = ::send(s, t.constData(), t.size(), MSG_NOSIGNAL);
    }
    static QString direccion(const QByteArray& argumento)
    {
        const qsizetype a = argumento.indexOf('<');
        const qsizetype b = argumento.indexOf('>');
        return a >= 0 && b > a ? QString::fromUtf8(argumento.mid(a + 1, b - a - 1)) : QString::fromUtf8(argumento.trimmed());
    }
    bool credenciales(const QByteArray& usuario, const QByteArray& clave)
    {
        return QString::fromUtf8(usuario) == m_o.usuario && QString::fromUtf8(clave) == m_o.clave;
    }

    // Keeps the connection open without answering until the client leaves or the sink ends.
    void callar(int s)
    {
        QByteArray buffer, linea;
        while (leerLinea(s, buffer, linea)) {
            std::lock_guard l(m_mutex);
            m_lineas << linea;
        }
    }

    void sesion(int s)
    {
        ++m_conexiones;
        if (m_o.mudo) return callar(s);
        QByteArray buffer, linea;
        Recibido actual;
        QString autenticado;
        responder(s, "220 sumidero ESMTP");
        if (m_o.mudoTrasSaludo) return callar(s);
        while (leerLinea(s, buffer, linea)) {
            {
                std::lock_guard l(m_mutex);
                m_lineas << linea;
            }
            const QByteArray orden = linea.left(4).toUpper();
            if (orden == "EHLO") {
                responder(s, "250-sumidero");
                if (!m_o.usuario.isEmpty()) responder(s, "250-AUTH PLAIN LOGIN");
                responder(s, "250 8BITMIME");
            } else if (orden == "HELO") {
                responder(s, "250 sumidero");
            } else if (orden == "AUTH") {
                const QList<QByteArray> partes = linea.split(' ');
                const QByteArray mecanismo = partes.value(1).toUpper();
                bool bien = false;
                QByteArray usuario;
                if (mecanismo == "PLAIN") {
                    QByteArray respuesta = partes.value(2);
                    if (respuesta.isEmpty()) {
                        responder(s, "334 ");
                        if (!leerLinea(s, buffer, respuesta)) return;
                    }
                    const QList<QByteArray> campos = QByteArray::fromBase64(respuesta).split('\0');
                    usuario = campos.value(1);
                    bien = campos.size() == 3 && credenciales(campos.value(1), campos.value(2));
                } else if (mecanismo == "LOGIN") {
                    QByteArray u = partes.value(2), c;
                    if (u.isEmpty()) {
                        responder(s, "334 VXNlcm5hbWU6");
                        if (!leerLinea(s, buffer, u)) return;
                    }
                    responder(s, "334 UGFzc3dvcmQ6");
                    if (!leerLinea(s, buffer, c)) return;
                    usuario = QByteArray::fromBase64(u);
                    bien = credenciales(usuario, QByteArray::fromBase64(c));
                }
                if (bien) {
                    autenticado = QString::fromUtf8(usuario);
                    responder(s, "235 2.7.0 Authentication successful");
                } else {
                    responder(s, "535 5.7.8 Authentication credentials invalid");
                }
            } else if (linea.toUpper().startsWith("MAIL FROM:")) {
                if (!m_o.usuario.isEmpty() && autenticado.isEmpty()) {
                    responder(s, "530 5.7.0 Authentication required");
                    continue;
                }
                actual = Recibido{};
                actual.de = direccion(linea.mid(10));
                actual.usuario = autenticado;
                responder(s, "250 2.1.0 Ok");
            } else if (linea.toUpper().startsWith("RCPT TO:")) {
                const QString d = direccion(linea.mid(8));
                if (!m_o.rechazarRcpt.isEmpty() && d == m_o.rechazarRcpt) {
                    responder(s, "550 5.1.1 User unknown");
                    continue;
                }
                actual.para << d;
                responder(s, "250 2.1.5 Ok");
            } else if (orden == "DATA") {
                responder(s, "354 End data with <CR><LF>.<CR><LF>");
                QByteArray datos;
                for (;;) {
                    if (!leerLinea(s, buffer, linea)) return;
                    if (linea == ".") break;
                    if (linea.startsWith('.')) linea.remove(0, 1);
                    datos += linea + "\r\n";
                }
                if (m_o.mudoTrasDatos) return callar(s);
                if (m_o.rechazarDatos) {
                    responder(s, "554 5.6.0 Message refused");
                    continue;
                }
                actual.datos = datos;
                {
                    std::lock_guard l(m_mutex);
                    m_recibidos << actual;
                }
                m_cambio.notify_all();
                responder(s, "250 2.0.0 Ok: queued");
            } else if (orden == "RSET") {
                actual = Recibido{};
                responder(s, "250 2.0.0 Ok");
            } else if (orden == "NOOP") {
                responder(s, "250 2.0.0 Ok");
            } else if (orden == "QUIT") {
                responder(s, "221 2.0.0 Bye");
                return;
            } else {
                responder(s, "502 5.5.2 Command not recognized");
            }
        }
    }

    void servir()
    {
        while (!m_parar) {
            pollfd p{m_escucha, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const int s = ::accept4(m_escucha, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0) continue;
            sesion(s);
            ::close(s);
        }
    }

    Opciones m_o;
    int m_escucha = -1;
    int m_puerto = 0;
    std::thread m_hilo;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_conexiones{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cambio;
    QList<Recibido> m_recibidos;
    QList<QByteArray> m_lineas;
};

} // namespace prueba
