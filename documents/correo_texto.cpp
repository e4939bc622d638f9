// Mail texts and settings without a window; see correo_texto.h.
#include "correo_texto.h"

#include <QStringDecoder>


namespace correo {

namespace {

// Code page 1252 from 0x80 to 0x9F (the rest is Latin-1); the five unassigned bytes keep their
// own value, as Windows reads them.
constexpr char16_t kCp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one byte to one character. Bytes 0x80 to 0x9F go through kCp1252Alto at index b - 0x80,
// so 0x85 reads entry 5. Every other byte becomes the code point of the same value. It never
// fails, so DecodificarTexto uses it as its last fallback.
QString deCp1252(QByteArrayView bytes)
{
    QString r;
    r.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        r.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252Alto[b - 0x80]) : QChar(b));
    }
    return r;
}

QString texto(const QVariantMap& fila, const char* columna)
{
    // A missing column or a null gives an empty string. Every value is trimmed of surrounding
    // whitespace.
    return fila.value(QString::fromLatin1(columna)).toString().trimmed();
}

// An outgoing server written "host:port" (or "[IPv6]:port") names its port; a plain host name
// keeps the default.
void separarPuerto(QString& host, int& puerto)
{
    // Example: "mail.local:465" has one colon, so host becomes "mail.local" and the port 465.
    // "[::1]:25" gives host "::1" and port 25. A bare "::1" has more than one colon and is left
    // whole.
    QString h = host;
    QString resto;
    if (h.startsWith(QLatin1Char('['))) {
        const qsizetype fin = h.indexOf(QLatin1Char(']'));
        // An unmatched '[' leaves both host and port unchanged.
        if (fin < 0) return;
        resto = h.mid(fin + 1);
        h = h.mid(1, fin - 1);
    } else if (h.count(QLatin1Char(':')) == 1) {
        const qsizetype i = h.indexOf(QLatin1Char(':'));
        resto = h.mid(i);
        h = h.left(i);
    } else {
        return;
    }
    if (!resto.isEmpty()) {
        bool ok = false;
        const int p = resto.startsWith(QLatin1Char(':')) ? resto.mid(1).toInt(&ok) : 0;
        // A port that is not a number, lies outside 1 to 65535, or follows "]" without a ':'
        // returns before host is reassigned. Host then keeps its brackets and port stays
        // unchanged. "[::1]" alone has an empty rest, so only the brackets are removed.
        if (!ok || p <= 0 || p > 65535) return;
        puerto = p;
    }
    host = h;
}

} // namespace

QStringList DividirDestinatarios(const QString& texto)
{
    // Only ';' separates addresses; commas do not. Empty pieces are dropped. Example: " a@x; ;b@y
    // " splits into "a@x", " ", "b@y" and "", which gives ["a@x", "b@y"].
    QString t = texto.trimmed() + QLatin1Char(';');
    t.replace(QLatin1String(";;"), QLatin1String(";"));
    QStringList r;
    for (const QString& pieza : t.split(QLatin1Char(';'))) {
        const QString d = pieza.trimmed();
        if (!d.isEmpty()) r << d;
    }
    return r;
}

QString UnirDestinatarios(const QStringList& direcciones)
{
    // The replace turns every comma in the joined text into ';', including any comma inside an
    // address. ["a", "b"] gives "a;b".
    return direcciones.join(QLatin1Char(',')).replace(QLatin1Char(','), QLatin1Char(';')).trimmed();
}

CuentaMail CuentaDeFila(const QVariantMap& fila)
{
    CuentaMail c;
    c.codigo = fila.value(QStringLiteral("CODIGO")).toInt();
    c.nombre = texto(fila, "NOMBREUSUARIO");
    c.mail = texto(fila, "MAIL");
    c.usuario = texto(fila, "USUARIO");
    c.contrasena = texto(fila, "CONTRASENA");
    c.servidorSal = texto(fila, "SERVIDOR_SAL");
    c.autentificacion = texto(fila, "AUTENTIFICACION");
    c.autUsuario = texto(fila, "AUT_USUARIO");
    c.autContrasena = texto(fila, "AUT_CONTRESENA");
    return c;
}

ServidorEmpresa ServidorEmpresaDeFila(const QVariantMap& fila)
{
    ServidorEmpresa e;
    e.host = texto(fila, "M_HOST");
    e.puerto = fila.value(QStringLiteral("M_PORT")).toInt();
    e.usuario = texto(fila, "M_USERNAME");
    e.clave = texto(fila, "M_CLAVE");
    return e;
}

plataforma::smtp::Servidor ServidorDeEnvio(const CuentaMail& cuenta, const ServidorEmpresa& empresa)
{
    plataforma::smtp::Servidor s;
    // 587 stays the port unless a "host:port" server or a positive office port replaces it.
    // Accounts marked "N" use their own server and main login. The others use the office server
    // when it has a host; otherwise they take the branch below.
    s.puerto = 587;
    if (cuenta.autentificacion == QLatin1String("N")) {
        s.host = cuenta.servidorSal;
        separarPuerto(s.host, s.puerto);
        s.usuario = cuenta.usuario;
        s.clave = cuenta.contrasena;
    } else if (!empresa.host.isEmpty()) {
        s.host = empresa.host;
        if (empresa.puerto > 0) s.puerto = empresa.puerto;
        s.usuario = empresa.usuario;
        s.clave = empresa.clave;
    } else {
        // No window sets the office's server: an account that needs authentication sends through
        // its own server with the login it was given for that.
        s.host = cuenta.servidorSal;
        separarPuerto(s.host, s.puerto);
        const bool propia = !cuenta.autUsuario.isEmpty();
        s.usuario = propia ? cuenta.autUsuario : cuenta.usuario;
        s.clave = propia ? cuenta.autContrasena : cuenta.contrasena;
    }
    return s;
}

QString LineaEnvioCorrecto(const QString& direccion) { return direccion + QStringLiteral("=> Envío correcto "); }

QString LineaEnvioFallido(const QString& direccion, const QString& error) { return direccion + QStringLiteral("=> ") + error; }

QString Recortar(const QString& texto, int n) { return texto.left(n); }

const QString kCabeceraWrl = QStringLiteral(
    "<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type><LINK rel=stylesheet type=text/css href=\"\">");

QString QuitarCabeceraWrl(const QString& documento)
{
    QString r = documento;
    // Every occurrence of the header is removed, not only a leading one.
    return r.remove(kCabeceraWrl);
}

QByteArray CodificarWrl(const QString& documento)
{
    // The file is written as the UTF-8 byte order mark, then the body without kCabeceraWrl, then
    // CRLF. DecodificarTexto strips that mark again on loading.
    return QByteArray("\xEF\xBB\xBF") + (QuitarCabeceraWrl(documento) + QStringLiteral("\r\n")).toUtf8();
}

// Unlike CodificarWrl, a signature keeps any header and gets no trailing CRLF.
QByteArray CodificarFirma(const QString& documento) { return QByteArray("\xEF\xBB\xBF") + documento.toUtf8(); }

QString DecodificarTexto(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    auto utf16 = [&](qsizetype desde, QStringConverter::Encoding e) {
        QStringDecoder d(e);
        return QString(d(QByteArrayView(bytes).sliced(desde)));
    };
    if (bytes.startsWith("\xFF\xFE")) return utf16(2, QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF")) return utf16(2, QStringConverter::Utf16BE);
    // Bodies the earlier program stored as wide strings: Latin text in UTF-16LE has a zero in
    // almost every second byte, which no 8-bit text has.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
        qsizetype ceros = 0;
        for (qsizetype i = 1; i < bytes.size(); i += 2)
            if (bytes[i] == 0) ++ceros;
        if (ceros * 4 >= bytes.size()) return utf16(0, QStringConverter::Utf16LE);
    }
    // A stateless decoder runs once over the whole input. Any invalid sequence sets hasError, and
    // the bytes are then read as code page 1252. Empty input returns an empty string here.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString t = utf8(bytes);
    if (!utf8.hasError()) return t;
    return deCp1252(bytes);
}

} // namespace correo
