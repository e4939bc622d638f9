// SMTP sending through libcurl to a real server on 127.0.0.1 (the test's own sink): the envelope
// and the message arrive exactly as built, lines that start with a dot included; the login is
// made with the user and password given; each kind of failure comes back with its text.
#include "support/analisis_correo.h"
#include "support/sumidero_smtp.h"

#include "platform/mime.h"
#include "platform/smtp.h"

#include <gtest/gtest.h>

using namespace plataforma;

namespace {

smtp::Servidor local(const prueba::SumideroSmtp& s)
{
    smtp::Servidor r;
    r.host = "127.0.0.1";
    r.puerto = s.puerto();
    r.segundosConexion = 5;
    r.segundosTotal = 20;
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

} // namespace

TEST(Smtp, MensajeConAcentosAdjuntosYCopiaLlegaIntacto)
{
    prueba::SumideroSmtp sumidero;
    mime::Mensaje m;
    m.de = {"Bufete Núñez", "despacho@ejemplo.es"};
    m.para = {{"", "cliente@ejemplo.com"}};
    m.cc = {{"", "procurador@ejemplo.org"}, {"", "socia@ejemplo.es"}};
    m.asunto = "Señalamiento: vista oral del día 5 — acción de reclamación";
    m.texto = "Estimado cliente:\nLe informamos del señalamiento.\n";
    m.html = "<p>Estimado cliente:</p><p>Le informamos del <b>señalamiento</b>.</p>";
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i) pdf.append(static_cast<char>(i * 7));
    m.adjuntos = {{"Resolución nº 12.pdf", pdf, ""}, {"minuta año 2024.txt", "Honorarios: 1.200,00 €\n", ""}};
    const QByteArray crudo = mime::construir(m);
    ASSERT_FALSE(crudo.isEmpty());

    const auto r = smtp::enviar(local(sumidero), "despacho@ejemplo.es",
                                {"cliente@ejemplo.com", "procurador@ejemplo.org", "socia@ejemplo.es"}, crudo);
    ASSERT_TRUE(r.correcto) << r.error.toStdString();
    ASSERT_TRUE(sumidero.esperar(1));
    const auto recibido = sumidero.recibidos().first();
    EXPECT_EQ(recibido.de, "despacho@ejemplo.es");
    EXPECT_EQ(recibido.para, QStringList({"cliente@ejemplo.com", "procurador@ejemplo.org", "socia@ejemplo.es"}));
    EXPECT_EQ(recibido.datos, crudo);
    EXPECT_EQ(recibido.usuario, "");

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
    EXPECT_EQ(QByteArray::fromBase64(hojas[3]["datos"].toString().toLatin1()), QByteArray("Honorarios: 1.200,00 €\n"));
}

// A line of the message that is a lone dot would end it early on the wire: the transfer escapes
// it and the server gets the message whole.
TEST(Smtp, LineasQueEmpiezanPorPuntoLleganEnteras)
{
    prueba::SumideroSmtp sumidero;
    const QByteArray crudo = "From: d@ejemplo.es\r\nTo: a@ejemplo.es\r\nSubject: puntos\r\n\r\n.\r\n..dos\r\n.uno\r\nfin\r\n";
    const auto r = smtp::enviar(local(sumidero), "d@ejemplo.es", {"a@ejemplo.es"}, crudo);
    ASSERT_TRUE(r.correcto) << r.error.toStdString();
    ASSERT_TRUE(sumidero.esperar(1));
    EXPECT_EQ(sumidero.recibidos().first().datos, crudo);
}

TEST(Smtp, EntraConUsuarioYContrasena)
{
    prueba::SumideroSmtp sumidero({.usuario = "ana@ejemplo.es", .clave = "clave ñ secreta"});
    smtp::Servidor s = local(sumidero);
    s.usuario = "ana@ejemplo.es";
    s.clave = "clave ñ secreta";
    const auto r = smtp::enviar(s, "ana@ejemplo.es", {"a@ejemplo.es"}, kSencillo);
    ASSERT_TRUE(r.correcto) << r.error.toStdString();
    ASSERT_TRUE(sumidero.esperar(1));
    EXPECT_EQ(sumidero.recibidos().first().usuario, "ana@ejemplo.es");
}

TEST(Smtp, CadaFalloVuelveConSuTexto)
{
    struct Caso {
        const char* nombre;
        prueba::SumideroSmtp::Opciones opciones;
        QString host;         // "" : the sink; "cerrado": a port nothing listens on
        QString usuario, clave;
        QStringList destinatarios;
        QStringList esperado; // what the error text holds
    };
    const Caso casos[] = {
        {"conexión rechazada", {}, "cerrado", "", "", {"a@ejemplo.es"}, {"127.0.0.1", "onnect"}},
        {"contraseña incorrecta", {.usuario = "ana", .clave = "buena"}, "", "ana", "mala", {"a@ejemplo.es"},
         {"535 5.7.8 Authentication credentials invalid"}},
        {"sin entrar donde hay que entrar", {.usuario = "ana", .clave = "buena"}, "", "", "", {"a@ejemplo.es"},
         {"530 5.7.0 Authentication required"}},
        {"destinatario rechazado", {.rechazarRcpt = "nadie@ejemplo.es"}, "", "", "", {"a@ejemplo.es", "nadie@ejemplo.es"},
         {"550 5.1.1 User unknown"}},
        {"mensaje rechazado", {.rechazarDatos = true}, "", "", "", {"a@ejemplo.es"}, {"554 5.6.0 Message refused"}},
        {"sin servidor", {}, " ", "", "", {"a@ejemplo.es"}, {"No se ha indicado el servidor de correo saliente"}},
        {"servidor imposible", {}, "mal servidor", "", "", {"a@ejemplo.es"}, {"Servidor de correo no válido: mal servidor"}},
        {"sin destinatarios", {}, "", "", "", {}, {"El mensaje no tiene destinatarios"}},
        {"cifrado exigido que el servidor no ofrece", {}, "exigir", "", "", {"a@ejemplo.es"}, {"STARTTLS"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba::SumideroSmtp sumidero(c.opciones);
        smtp::Servidor s = local(sumidero);
        if (c.host == "cerrado") s.puerto = puertoCerrado();
        else if (c.host == "exigir") s.seguridad = smtp::Seguridad::Exigida;
        else if (!c.host.isEmpty()) s.host = c.host;
        s.usuario = c.usuario;
        s.clave = c.clave;
        const auto r = smtp::enviar(s, "d@ejemplo.es", c.destinatarios, kSencillo);
        EXPECT_FALSE(r.correcto);
        for (const QString& pieza : c.esperado) EXPECT_TRUE(r.error.contains(pieza)) << r.error.toStdString();
        EXPECT_TRUE(sumidero.recibidos().isEmpty());
    }
}
