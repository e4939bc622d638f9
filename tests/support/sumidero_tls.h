// An SMTP server with TLS for tests: tests/support/sumidero_tls.py (aiosmtpd, /usr/bin/python3)
// on 127.0.0.1 with a self-signed certificate made here with openssl. STARTTLS is required
// before the login, or TLS runs from the start; a login is asked for.
//
//     prueba::SumideroTls s(prueba::SumideroTls::Modo::StartTls, "ana", "secreta");
//     ASSERT_TRUE(s.listo()) << s.error();
//     ... send to 127.0.0.1:s.puerto(), trusting s.certificado() ...
//     ASSERT_TRUE(s.esperar(1));
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace prueba {

// Owns a temporary folder holding the key, the certificate and the file of received messages, plus
// the server's child process; use the object only when listo() is true, otherwise error() says
// which step failed.
class SumideroTls {
public:
    enum class Modo { StartTls, Directo };
    struct Recibido {
        QString de;
        QStringList para;
        QByteArray datos;
        QString usuario;
        bool cifrado = false;
    };

    SumideroTls(Modo modo, const QString& usuario, const QString& clave)
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("sin carpeta temporal");
            return;
        }
        QProcess ssl;
        ssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", clave_(), "-out", certificado(), "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!ssl.waitForFinished(60000) || ssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(ssl.readAllStandardError()) + ssl.errorString();
            return;
        }
        const QString guion = QStringLiteral(PLEITORA_SOURCE_DIR "/tests/support/sumidero_tls.py");
        m_p.start(QStringLiteral("/usr/bin/python3"),
                  {guion, "--certificado", certificado(), "--clave", clave_(), "--modo",
                   modo == Modo::StartTls ? "starttls" : "directo", "--usuario", usuario, "--contrasena", clave, "--salida",
                   salida()});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && !m_p.canReadLine() && m_p.state() != QProcess::NotRunning) m_p.waitForReadyRead(200);
        const QByteArray linea = m_p.readLine().trimmed();
        if (!linea.startsWith("LISTO ")) {
            m_error = QStringLiteral("el sumidero no arranca: ") + QString::fromLocal8Bit(m_p.readAllStandardError());
            return;
        }
        m_puerto = linea.mid(6).toInt();
    }
    ~SumideroTls()
    {
        // Closes the child's stdin first and gives it 10 s to end; it is killed only after that,
        // with 5 s more to finish.
        if (m_p.state() == QProcess::NotRunning) return;
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(10000)) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    SumideroTls(const SumideroTls&) = delete;
    SumideroTls& operator=(const SumideroTls&) = delete;

    bool listo() const { return m_puerto > 0; }
    const QString& error() const { return m_error; }
    int puerto() const { return m_puerto; }
    // The certificate the client must trust.
    QString certificado() const { return m_dir.filePath(QStringLiteral("certificado.pem")); }

    // Rereads the whole output file on every call, one JSON object per line; a line that does not
    // parse to a non-empty object, such as a half-written last line, is skipped. An output file
    // that cannot be opened, for example before any message came, gives an empty list.
    QList<Recibido> recibidos() const
    {
        QList<Recibido> r;
        QFile f(salida());
        if (!f.open(QIODevice::ReadOnly)) return r;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.isEmpty()) continue;
            Recibido x;
            x.de = o.value("de").toString();
            for (const auto& v : o.value("para").toArray()) x.para << v.toString();
            // The message bytes are stored base64 encoded in the record.
            x.datos = QByteArray::fromBase64(o.value("datos").toString().toLatin1());
            x.usuario = o.value("usuario").toString();
            x.cifrado = o.value("cifrado").toBool();
            r << x;
        }
        return r;
    }
    bool esperar(int n, int ms = 15000) const
    {
        QElapsedTimer t;
        t.start();
        // Polls every 50 ms, and each check reopens and parses the output file; gives up once more
        // than ms milliseconds have passed.
        while (recibidos().size() < n) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(50);
        }
        return true;
    }

private:
    QString clave_() const { return m_dir.filePath(QStringLiteral("clave.pem")); }
    QString salida() const { return m_dir.filePath(QStringLiteral("recibidos.jsonl")); }

    QTemporaryDir m_dir;
    QProcess m_p;
    QString m_error;
    int m_puerto = 0;
};

} // namespace prueba
