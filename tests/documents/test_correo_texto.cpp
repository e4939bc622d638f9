// What the mail window computes without a window: the recipient lists, the server each kind of
// account sends through, the log lines, and the encodings of message files, the signature and
// the bodies kept in a case file's mail history.
#include "documents/correo_texto.h"

#include <gtest/gtest.h>

using namespace correo;

// DividirDestinatarios splits on ";" alone, trims each piece and drops the empty ones, so a
// trailing ";", runs of ";" and blank input add no entries.
TEST(CorreoDestinatarios, DividirPorPuntoYComa)
{
    struct Caso {
        QString texto;
        QStringList direcciones;
    };
    const Caso casos[] = {
        // Three addresses with "; " between the first two and ";;" between the last two.
        {"ana@ejemplo.es; luis@ejemplo.es;;eva@ejemplo.es", {"ana@ejemplo.es", "luis@ejemplo.es", "eva@ejemplo.es"}},
        {"  ana@ejemplo.es  ", {"ana@ejemplo.es"}},
        {"ana@ejemplo.es;", {"ana@ejemplo.es"}},
        {"ana@ejemplo.es;;;luis@ejemplo.es", {"ana@ejemplo.es", "luis@ejemplo.es"}},
        {" ; ;; ", {}},
        {"", {}},
        // Only ";" separates: a comma stays inside one (invalid) address.
        {"ana@ejemplo.es, luis@ejemplo.es", {"ana@ejemplo.es, luis@ejemplo.es"}},
    };
    // The streamed text names the failing input, since the loop otherwise reports only this one
    // line for every case.
    for (const Caso& c : casos) EXPECT_EQ(DividirDestinatarios(c.texto), c.direcciones) << c.texto.toStdString();
}

TEST(CorreoDestinatarios, UnirLosElegidos)
{
    EXPECT_EQ(UnirDestinatarios({"ana@ejemplo.es", "luis@ejemplo.es"}), "ana@ejemplo.es;luis@ejemplo.es");
    EXPECT_EQ(UnirDestinatarios({" ana@ejemplo.es", "a,b@ejemplo.es "}), "ana@ejemplo.es;a;b@ejemplo.es");
    EXPECT_EQ(UnirDestinatarios({}), "");
}

TEST(CorreoServidor, SegunLaCuentaYLaEmpresa)
{
    // Every text field is padded with spaces so the cases also check that CuentaDeFila trims them;
    // the authentication login and key default to empty.
    auto cuenta = [](const char* autentificacion, const char* servidor, const char* autUsuario = "",
                     const char* autClave = "") {
        QVariantMap f{{"CODIGO", 3},
                      {"NOMBREUSUARIO", " Ana "},
                      {"MAIL", " ana@ejemplo.es "},
                      {"USUARIO", " ana "},
                      {"CONTRASENA", " clave "},
                      {"SERVIDOR_SAL", servidor},
                      {"AUTENTIFICACION", autentificacion},
                      {"AUT_USUARIO", autUsuario},
                      {"AUT_CONTRESENA", autClave}};
        return CuentaDeFila(f);
    };
    // The host comes back trimmed, " smtp.despacho.es " as "smtp.despacho.es", which the expected
    // hosts below rely on.
    const ServidorEmpresa empresa =
        ServidorEmpresaDeFila({{"M_HOST", " smtp.despacho.es "}, {"M_PORT", 2525}, {"M_USERNAME", "oficina"}, {"M_CLAVE", "x"}});
    // Port 0 stands for no port and falls back to 587; the empty server has no host, which sends
    // the account through its own server.
    const ServidorEmpresa sinPuerto{"smtp.despacho.es", 0, "oficina", "x"};
    const ServidorEmpresa vacia{};
    struct Caso {
        const char* nombre;
        CuentaMail cuenta;
        ServidorEmpresa empresa;
        QString host;
        int puerto;
        QString usuario, clave;
    };
    // With "N" the account's server is used, and a ":digits" suffix gives the port ("[::1]:2526"
    // gives "::1" and 2526). A suffix that is not a number stays in the host, with port 587. "S"
    // or an empty flag takes the office's host, port and login, but only when the office has a
    // host. Otherwise the account's own server is used with its trimmed authentication login, or
    // with its plain user and password when that login is empty.
    const Caso casos[] = {
        {"cuenta sin autentificación: su servidor, puerto 587", cuenta("N", " smtp.cuenta.es "), empresa, "smtp.cuenta.es", 587, "ana", "clave"},
        {"cuenta con puerto propio", cuenta("N", "smtp.cuenta.es:465"), empresa, "smtp.cuenta.es", 465, "ana", "clave"},
        {"servidor IPv6 con puerto", cuenta("N", "[::1]:2526"), empresa, "::1", 2526, "ana", "clave"},
        {"puerto que no es número", cuenta("N", "smtp.cuenta.es:abc"), empresa, "smtp.cuenta.es:abc", 587, "ana", "clave"},
        {"con autentificación: el servidor de la empresa", cuenta("S", "smtp.cuenta.es", "au", "ac"), empresa, "smtp.despacho.es", 2525, "oficina", "x"},
        {"empresa sin puerto", cuenta("S", "smtp.cuenta.es"), sinPuerto, "smtp.despacho.es", 587, "oficina", "x"},
        {"marca vacía cuenta como 'S'", cuenta("", "smtp.cuenta.es"), empresa, "smtp.despacho.es", 2525, "oficina", "x"},
        {"empresa sin servidor: el de la cuenta con su autentificación", cuenta("S", "smtp.cuenta.es", " au ", "ac"), vacia, "smtp.cuenta.es", 587, "au", "ac"},
        {"empresa sin servidor ni usuario de autentificación", cuenta("S", "smtp.cuenta.es"), vacia, "smtp.cuenta.es", 587, "ana", "clave"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto s = ServidorDeEnvio(c.cuenta, c.empresa);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.puerto, c.puerto);
        EXPECT_EQ(s.usuario, c.usuario);
        EXPECT_EQ(s.clave, c.clave);
    }
    // Any account checks the row's other fields: the code read as an int, and the name and address
    // trimmed.
    const CuentaMail c = cuenta("N", "x");
    EXPECT_EQ(c.codigo, 3);
    EXPECT_EQ(c.nombre, "Ana");
    EXPECT_EQ(c.mail, "ana@ejemplo.es");
}

TEST(CorreoRegistro, LineasDelEnvio)
{
    // A success line keeps a trailing space after "Envío correcto"; a failure line appends the
    // server's text right after "=> ".
    EXPECT_EQ(LineaEnvioCorrecto("ana@ejemplo.es"), "ana@ejemplo.es=> Envío correcto ");
    EXPECT_EQ(LineaEnvioFallido("ana@ejemplo.es", "Login denied"), "ana@ejemplo.es=> Login denied");
    // Recortar counts characters, not bytes: 250 "ñ" (500 bytes in UTF-8) come back as 200
    // characters.
    EXPECT_EQ(Recortar(QString(250, QChar(u'ñ')), 200), QString(200, QChar(u'ñ')));
    EXPECT_EQ(Recortar("corto", 200), "corto");
}

// A message file loses the editor's META/LINK header wherever it stands and keeps everything
// else; it is written in UTF-8 with its mark and read back the same; one an earlier version
// wrote in code page 1252 reads right too.
TEST(CorreoFicheros, MensajeWrl)
{
    // The header stands twice, inside head and inside body, and both copies must go.
    const QString doc = "<html><head>" + kCabeceraWrl + "</head><body><p>Señor Núñez: 1.000 € — Ω</p>" + kCabeceraWrl +
                        "</body></html>";
    const QString limpio = "<html><head></head><body><p>Señor Núñez: 1.000 € — Ω</p></body></html>";
    EXPECT_EQ(QuitarCabeceraWrl(doc), limpio);
    const QByteArray u = CodificarWrl(doc);
    // The written file is the UTF-8 mark, then the cleaned document in UTF-8, then CRLF.
    EXPECT_EQ(u, QByteArray("\xEF\xBB\xBF") + (limpio + "\r\n").toUtf8());
    EXPECT_EQ(DecodificarTexto(u), limpio + "\r\n");
    // These bytes are not valid UTF-8, so they are read as code page 1252, giving the text
    // expected on the next line.
    const QByteArray antiguo = "<html><body><p>Se\xF1or N\xFA\xF1""ez: 1.000 \x80 \x97 \xBFvisto?</p></body></html>\r\n";
    EXPECT_EQ(DecodificarTexto(antiguo), "<html><body><p>Señor Núñez: 1.000 € — ¿visto?</p></body></html>\r\n");
    // The signature gets the mark but, unlike a message file, no CRLF and no header removal.
    EXPECT_EQ(CodificarFirma("<p>ñ</p>"), QByteArray("\xEF\xBB\xBF<p>\xC3\xB1</p>"));
}

TEST(CorreoFicheros, DecodificarTextos)
{
    const QString t = "<p>Señor: 1.000 € — ¿visto?</p>";
    // The UTF-16 bytes are built by hand, one code unit per QChar, low byte first for
    // little-endian. This holds because t has no characters outside the basic plane.
    auto utf16 = [&](bool le, bool marca) {
        QByteArray r = marca ? (le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) : QByteArray();
        for (QChar c : t) {
            const char a = static_cast<char>(c.unicode() & 0xFF), b = static_cast<char>(c.unicode() >> 8);
            r += le ? QByteArray{&a, 1} + QByteArray{&b, 1} : QByteArray{&b, 1} + QByteArray{&a, 1};
        }
        return r;
    };
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QString texto;
    };
    // The mark, where present, decides the encoding. Little-endian UTF-16 without a mark must
    // still be recognised. Empty input gives an empty string.
    const Caso casos[] = {
        {"UTF-8 con marca", "\xEF\xBB\xBF" + t.toUtf8(), t},
        {"UTF-8 sin marca", t.toUtf8(), t},
        {"UTF-16LE con marca", utf16(true, true), t},
        {"UTF-16LE sin marca (cuerpos antiguos)", utf16(true, false), t},
        {"UTF-16BE con marca", utf16(false, true), t},
        {"página 1252", "<p>Se\xF1or: 1.000 \x80 \x97 \xBFvisto?</p>", t},
        {"vacío", "", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(DecodificarTexto(c.bytes), c.texto) << c.nombre;
}
