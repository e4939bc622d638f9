// SMTP sending through libcurl to real servers on 127.0.0.1 started by the test: a plain sink
// (envelope, data and every line the client sent) and a TLS sink (aiosmtpd with a self-signed
// certificate). The message arrives exactly as built; each recipient is accepted or refused on
// its own; a login is only ever made over TLS (STARTTLS or from the start), and a server without
// TLS never sees an AUTH line; silent servers time out with a Spanish text and can be cancelled;
// each failure comes back with its text.
#include "support/analisis_correo.h"
#include "support/sumidero_smtp.h"
#include "support/sumidero_tls.h"

#include "platform/mime.h"
#include "platform/smtp.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace plataforma;

namespace {

smtp::Servidor local(int puerto)
{
    smtp::Servidor r;
    r.host = "127.0.0.1";
    r.puerto = puerto;
    r.segundosConexion = 5;
    r.segundosRespuesta = 20;
    return r;
}

// A port nothing listens on.
int puertoCerrado()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

const QByteArray kSencillo = "From: d@ejemplo.es\r\nTo: a@ejemplo.es\r\nSubject: x\r\n\r\nhola\r\n";

bool algunaEmpiezaPor(const QList<QByteArray>& lineas, const QByteArray& inicio)
{
    for (const QByteArray& l : lineas)
        if (l.toUpper().startsWith(inicio)) return true;
    return false;
}

} // namespace

TEST(Smtp, MensajeConAcentosAdjuntosCopiaYOcultoLlegaIntacto)
{
    prueba::SumideroSmtp sumidero;
    mime::Mensaje m;
    m.de = {"Bufete Núñez", "despacho@ejemplo.es"};
    m.para = {{"", "cliente@ejemplo.com"}};
    m.cc = {{"", "procurador@ejemplo.org"}, {"", "socia@ejemplo.es"}};
    m.asunto = "Señalamiento: vista oral del día 5 — acción de reclamación " + QString("EXP").repeated(400);
    m.texto = "Estimado cliente:\nLe informamos del señalamiento.\n";
    m.html = "<p>Estimado cliente:</p><p>Le informamos del <b>señalamiento</b>.</p>";
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i) pdf.append(static_cast<char>(i * 7));
    m.adjuntos = {{"Resolución nº 12.pdf", pdf, ""}, {"minuta año 2024.txt", "Honorarios: 1.200,00 €\n", ""}};
    const QByteArray crudo = mime::construir(m);
    ASSERT_FALSE(crudo.isEmpty());

    // A hidden recipient travels in the envelope only.
    const QStringList sobre = {"cliente@ejemplo.com", "procurador@ejemplo.org", "socia@ejemplo.es", "oculta@ejemplo.es"};
    qint64 ultimo = 0, total = 0;
    const auto r = smtp::enviar(local(sumidero.puerto()), "despacho@ejemplo.es", sobre, crudo, [&](qint64 n, qint64 t) {
        ultimo = n;
        total = t;
        return true;
    });
    ASSERT_TRUE(r.correcto) << r.error.toStdString();
    EXPECT_EQ(r.aceptados, sobre);
    EXPECT_TRUE(r.rechazados.isEmpty());
    EXPECT_EQ(total, crudo.size());
    EXPECT_EQ(ultimo, crudo.size());
    ASSERT_TRUE(sumidero.esperar(1));
    ASSERT_EQ(sumidero.recibidos().size(), 1);
    const auto recibido = sumidero.recibidos().first();
    EXPECT_EQ(recibido.de, "despacho@ejemplo.es");
    EXPECT_EQ(recibido.para, sobre);
    EXPECT_EQ(recibido.datos, crudo);
    EXPECT_FALSE(recibido.datos.contains("oculta"));
    EXPECT_EQ(recibido.usuario, "");

    // No line of what arrived passes the 998 octets a mail line may have (the subject holds a
    // word of 1.200 characters).
    for (const QByteArray& linea : recibido.datos.split('\n')) EXPECT_LE(linea.size(), 999) << linea.left(80).toStdString();

    QString error;
    const QJsonObject a = prueba::analizarCorreo(recibido.datos, &error);
    ASSERT_FALSE(a.isEmpty()) << error.toStdString();
    EXPECT_EQ(a.value("asunto").toString(), m.asunto);
    EXPECT_EQ(a.value("cc").toArray().size(), 2);
    const QJsonArray hojas = prueba::hojasCorreo(a.value("estructura").toObject());
    ASSERT_EQ(hojas.size(), 4);
    // Text travels with CRLF line ends, as MIME wants it.
    EXPECT_EQ(hojas[0]["texto"].toString().replace("\r\n", "\n"), m.texto);
    EXPECT_EQ(hojas[2]["nombre"].toString(), "Resolución nº 12.pdf");
    EXPECT_EQ(QByteArray::fromBase64(hojas[2]["datos"].toString().toLatin1()), pdf);
    EXPECT_EQ(hojas[3]["nombre"].toString(), "minuta año 2024.txt");
    EXPECT_EQ(hojas[3]["charset"].toString(), "utf-8");
    EXPECT_EQ(hojas[3]["texto"].toString(), "Honorarios: 1.200,00 €\n");
    EXPECT_EQ(QByteArray::fromBase64(hojas[3]["datos"].toString().toLatin1()), QByteArray("Honorarios: 1.200,00 €\n"));
}

// A line of the message that is a lone dot would end it early on the wire: the transfer escapes
// it and the server gets the message whole.
TEST(Smtp, LineasQueEmpiezanPorPuntoLleganEnteras)
{
    prueba::SumideroSmtp sumidero;
    const QByteArray crudo = "From: d@ejemplo.es\r\nTo: a@ejemplo.es\r\nSubject: puntos\r\n\r\n.\r\n..dos\r\n.uno\r\nfin\r\n";
    const auto r = smtp::enviar(local(sumidero.puerto()), "d@ejemplo.es", {"a@ejemplo.es"}, crudo);
    ASSERT_TRUE(r.correcto) << r.error.toStdString();
    ASSERT_TRUE(sumidero.esperar(1));
    EXPECT_EQ(sumidero.recibidos().first().datos, crudo);
}

TEST(Smtp, UnDestinatarioRechazadoNoDetieneALosDemas)
{
    prueba::SumideroSmtp sumidero({.rechazarRcpt = "nadie@ejemplo.es"});
    const auto r = smtp::enviar(local(sumidero.puerto()), "d@ejemplo.es", {"a@ejemplo.es", "nadie@ejemplo.es", "b@ejemplo.es"},
                                kSencillo);
    ASSERT_TRUE(r.correcto) << r.error.toStdString();
    EXPECT_EQ(r.aceptados, (QStringList{"a@ejemplo.es", "b@ejemplo.es"}));
    ASSERT_EQ(r.rechazados.size(), 1);
    EXPECT_EQ(r.rechazados[0].direccion, "nadie@ejemplo.es");
    EXPECT_EQ(r.rechazados[0].respuesta, "550 5.1.1 User unknown");
    ASSERT_TRUE(sumidero.esperar(1));
    EXPECT_EQ(sumidero.recibidos().first().para, (QStringList{"a@ejemplo.es", "b@ejemplo.es"}));

    // Every one refused: nothing goes, and the reason says so.
    const auto todos = smtp::enviar(local(sumidero.puerto()), "d@ejemplo.es", {"nadie@ejemplo.es"}, kSencillo);
    EXPECT_FALSE(todos.correcto);
    EXPECT_EQ(todos.rechazados.size(), 1);
    EXPECT_EQ(todos.error, "El servidor de correo ha rechazado todos los destinatarios (550 5.1.1 User unknown)");
    EXPECT_EQ(sumidero.recibidos().size(), 1);
}

// With a login the connection must be encrypted first: a server that offers no STARTTLS is left
// before the password goes (it never sees an AUTH line); over TLS the login and the message go.
TEST(Smtp, ConUsuarioSoloPorConexionCifrada)
{
    {
        prueba::SumideroSmtp sinTls({.usuario = "ana@ejemplo.es", .clave = "clave ñ secreta"});
        for (smtp::Seguridad s : {smtp::Seguridad::Automatica, smtp::Seguridad::Exigida}) {
            smtp::Servidor servidor = local(sinTls.puerto());
            servidor.usuario = "ana@ejemplo.es";
            servidor.clave = "clave ñ secreta";
            servidor.seguridad = s;
            const auto r = smtp::enviar(servidor, "ana@ejemplo.es", {"a@ejemplo.es"}, kSencillo);
            EXPECT_FALSE(r.correcto);
            EXPECT_TRUE(r.error.startsWith("El servidor de correo 127.0.0.1 no ofrece conexión cifrada (STARTTLS)"))
                << r.error.toStdString();
        }
        const QList<QByteArray> lineas = sinTls.lineas();
        EXPECT_TRUE(algunaEmpiezaPor(lineas, "EHLO"));
        EXPECT_FALSE(algunaEmpiezaPor(lineas, "AUTH"));
        EXPECT_FALSE(algunaEmpiezaPor(lineas, "MAIL"));
        for (const QByteArray& l : lineas) {
            EXPECT_FALSE(l.contains(QByteArray("clave ñ secreta").toBase64()));
            EXPECT_FALSE(l.contains("clave"));
        }
        EXPECT_TRUE(sinTls.recibidos().isEmpty());

        // A plain connection asked for on purpose is refused before connecting.
        smtp::Servidor plano = local(sinTls.puerto());
        plano.usuario = "ana@ejemplo.es";
        plano.seguridad = smtp::Seguridad::Ninguna;
        const int antes = sinTls.conexiones();
        EXPECT_EQ(smtp::enviar(plano, "ana@ejemplo.es", {"a@ejemplo.es"}, kSencillo).error,
                  "La contraseña del correo no se envía por una conexión sin cifrar");
        EXPECT_EQ(sinTls.conexiones(), antes);
    }

    for (const auto modo : {prueba::SumideroTls::Modo::StartTls, prueba::SumideroTls::Modo::Directo}) {
        SCOPED_TRACE(modo == prueba::SumideroTls::Modo::StartTls ? "STARTTLS" : "TLS directo");
        prueba::SumideroTls tls(modo, "ana@ejemplo.es", "clave ñ secreta");
        ASSERT_TRUE(tls.listo()) << tls.error().toStdString();
        smtp::Servidor s = local(tls.puerto());
        s.usuario = "ana@ejemplo.es";
        s.clave = "clave ñ secreta";
        if (modo == prueba::SumideroTls::Modo::Directo) s.seguridad = smtp::Seguridad::Directa;

        // Not trusting its certificate: told in Spanish, nothing sent.
        const auto desconfiado = smtp::enviar(s, "ana@ejemplo.es", {"a@ejemplo.es"}, kSencillo);
        EXPECT_FALSE(desconfiado.correcto);
        EXPECT_TRUE(desconfiado.error.startsWith("El certificado del servidor de correo 127.0.0.1 no es válido"))
            << desconfiado.error.toStdString();

        s.certificadosCA = tls.certificado();
        const auto r = smtp::enviar(s, "ana@ejemplo.es", {"a@ejemplo.es"}, kSencillo);
        ASSERT_TRUE(r.correcto) << r.error.toStdString();
        ASSERT_TRUE(tls.esperar(1));
        ASSERT_EQ(tls.recibidos().size(), 1);
        const auto recibido = tls.recibidos().first();
        EXPECT_EQ(recibido.usuario, "ana@ejemplo.es");
        EXPECT_TRUE(recibido.cifrado);
        EXPECT_EQ(recibido.datos, kSencillo);

        s.clave = "mala";
        const auto mala = smtp::enviar(s, "ana@ejemplo.es", {"a@ejemplo.es"}, kSencillo);
        EXPECT_FALSE(mala.correcto);
        EXPECT_TRUE(mala.error.startsWith("El servidor de correo ha rechazado el usuario o la contraseña")) << mala.error.toStdString();
    }
}

// A server that falls silent (before its greeting, while the client logs in, after the data):
// the time limit is told in Spanish with the seconds it really waited, whichever of the two
// limits ran out, and the caller can stop the wait at any moment through the progress callback.
TEST(Smtp, ServidorMudoTiempoAgotadoYCancelacion)
{
    struct Caso {
        const char* nombre;
        prueba::SumideroSmtp::Opciones opciones;
        int conexion, respuesta; // seconds
        const char* esperado;    // with the seconds as (\d+)
    };
    const Caso casos[] = {
        {"sin saludo", {.mudo = true}, 2, 2, "no ha respondido en (\\d+) segundos$"},
        {"mudo al iniciar la sesión", {.mudoTrasSaludo = true}, 2, 7, "ha dejado de responder: (\\d+) segundos sin respuesta$"},
        {"sin respuesta a los datos", {.mudoTrasDatos = true}, 7, 2, "ha dejado de responder: (\\d+) segundos sin respuesta$"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba::SumideroSmtp sumidero(c.opciones);
        smtp::Servidor s = local(sumidero.puerto());
        s.segundosConexion = c.conexion;
        s.segundosRespuesta = c.respuesta;
        QElapsedTimer espera;
        espera.start();
        const auto r = smtp::enviar(s, "d@ejemplo.es", {"a@ejemplo.es"}, kSencillo);
        const double segundos = espera.elapsed() / 1000.0;
        EXPECT_FALSE(r.correcto);
        EXPECT_FALSE(r.cancelado);
        const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(c.esperado)).match(r.error);
        ASSERT_TRUE(m.hasMatch()) << r.error.toStdString();
        // The seconds told are the shorter limit, or what a slow machine made of it: never more
        // than the call took.
        const int dichos = m.captured(1).toInt();
        EXPECT_GE(dichos, std::min(c.conexion, c.respuesta)) << r.error.toStdString();
        EXPECT_LE(dichos, std::lround(segundos) + 1) << r.error.toStdString() << " en " << segundos << " s";

        // With long limits, cancelled after a few calls: it ends at once.
        s.segundosConexion = 120;
        s.segundosRespuesta = 120;
        int llamadas = 0;
        QElapsedTimer reloj;
        reloj.start();
        const auto cancelado = smtp::enviar(s, "d@ejemplo.es", {"a@ejemplo.es"}, kSencillo, [&](qint64, qint64) {
            return ++llamadas < 3;
        });
        EXPECT_TRUE(cancelado.cancelado);
        EXPECT_FALSE(cancelado.correcto);
        EXPECT_EQ(cancelado.error, "Envío cancelado");
        EXPECT_LT(reloj.elapsed(), 30000);
        EXPECT_TRUE(sumidero.recibidos().isEmpty());
    }
}

TEST(Smtp, CadaFalloVuelveConSuTexto)
{
    struct Caso {
        const char* nombre;
        prueba::SumideroSmtp::Opciones opciones;
        QString host;         // "" : the sink; "cerrado": a port nothing listens on
        QString usuario, clave;
        QStringList destinatarios;
        QString esperado;     // what the error text holds
    };
    const Caso casos[] = {
        {"conexión rechazada", {}, "cerrado", "", "", {"a@ejemplo.es"}, "No se ha podido conectar con el servidor de correo 127.0.0.1:"},
        {"sin entrar donde hay que entrar", {.usuario = "ana", .clave = "buena"}, "", "", "", {"a@ejemplo.es"},
         "El servidor de correo ha rechazado el mensaje (530 5.7.0 Authentication required)"},
        {"mensaje rechazado", {.rechazarDatos = true}, "", "", "", {"a@ejemplo.es"},
         "El servidor de correo ha rechazado el mensaje (554 5.6.0 Message refused)"},
        {"sin servidor", {}, " ", "", "", {"a@ejemplo.es"}, "No se ha indicado el servidor de correo saliente"},
        {"servidor imposible", {}, "mal servidor", "", "", {"a@ejemplo.es"}, "Servidor de correo no válido: mal servidor"},
        {"sin destinatarios", {}, "", "", "", {}, "El mensaje no tiene destinatarios"},
        {"cifrado exigido que el servidor no ofrece", {}, "exigir", "", "", {"a@ejemplo.es"}, "STARTTLS"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba::SumideroSmtp sumidero(c.opciones);
        smtp::Servidor s = local(sumidero.puerto());
        if (c.host == "cerrado") s.puerto = puertoCerrado();
        else if (c.host == "exigir") s.seguridad = smtp::Seguridad::Exigida;
        else if (!c.host.isEmpty()) s.host = c.host;
        s.usuario = c.usuario;
        s.clave = c.clave;
        const auto r = smtp::enviar(s, "d@ejemplo.es", c.destinatarios, kSencillo);
        EXPECT_FALSE(r.correcto);
        EXPECT_TRUE(r.error.contains(c.esperado)) << r.error.toStdString();
        EXPECT_TRUE(sumidero.recibidos().isEmpty());
    }
}
