// Internet mail message builder; see mime.h.
#include "mime.h"

#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>

namespace plataforma::mime {

namespace {

constexpr int kLinea = 76; // longest line we write (RFC 2045 limit for encoded bodies)

bool asciiImprimible(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// Control characters (CR and LF among them) are what would let a text start a header of its
// own: every one becomes a space.
QString sinControles(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return r;
}

QByteArray hex2(unsigned char b)
{
    static const char d[] = "0123456789ABCDEF";
    QByteArray r(3, '=');
    r[1] = d[b >> 4];
    r[2] = d[b & 0x0F];
    return r;
}

QByteArray aleatorioHex(int bytes)
{
    QByteArray r;
    for (int i = 0; i < bytes; ++i) r.append(static_cast<char>(QRandomGenerator::system()->bounded(256)));
    return r.toHex();
}

// Printable ASCII folded between words so that no line passes kLinea+2 where words allow it.
QByteArray plegarAscii(const QString& texto, int usado)
{
    const QStringList palabras = texto.split(QLatin1Char(' '));
    QByteArray r;
    int largo = usado;
    for (int i = 0; i < palabras.size(); ++i) {
        const QByteArray p = palabras[i].toLatin1();
        if (i > 0) {
            if (largo + 1 + p.size() > kLinea + 2 && largo > 0) {
                r += "\r\n";
                largo = 0;
            }
            r += ' ';
            ++largo;
        }
        r += p;
        largo += static_cast<int>(p.size());
    }
    return r;
}

// RFC 2047 "B" words of UTF-8, separated by folding white space.
QByteArray palabrasCodificadas(const QString& texto, int usado)
{
    QByteArray r;
    QByteArray trozo;
    int limite = std::max(20, std::min(75, kLinea - usado)); // the first word shares its line
    auto cerrar = [&] {
        if (trozo.isEmpty()) return;
        if (!r.isEmpty()) r += "\r\n ";
        r += "=?UTF-8?B?" + trozo.toBase64() + "?=";
        trozo.clear();
        limite = 75;
    };
    for (const char32_t cp : texto.toUcs4()) {
        const QByteArray u = QString::fromUcs4(&cp, 1).toUtf8();
        const int bytes = static_cast<int>(trozo.size() + u.size());
        const int largo = 12 + (bytes + 2) / 3 * 4;
        if (largo > limite) cerrar();
        trozo += u;
    }
    cerrar();
    return r;
}

// Characters RFC 2231 lets stand as they are in an extended parameter value.
bool caracterAtributo(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return QByteArrayView("!#$&+-.^_`|~").contains(static_cast<char>(c));
}

QByteArray entreComillas(const QString& s)
{
    QByteArray r = "\"";
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) r += '\\';
        r += c.toLatin1();
    }
    return r + '"';
}

// filename="..." for plain names; filename*=UTF-8''... (in numbered segments when long) otherwise.
QByteArray parametroNombreFichero(const QString& nombre)
{
    if (asciiImprimible(nombre) && nombre.size() <= 60) return "filename=" + entreComillas(nombre);
    QByteArray codificado;
    for (unsigned char c : nombre.toUtf8()) codificado += caracterAtributo(c) ? QByteArray(1, static_cast<char>(c)) : hex2(c).replace('=', '%');
    const QByteArray prefijo = "UTF-8''";
    if (codificado.size() <= 50) return "filename*=" + prefijo + codificado;
    QByteArray r;
    int n = 0;
    for (qsizetype i = 0; i < codificado.size();) {
        qsizetype fin = std::min(codificado.size(), i + 50);
        // never cut a %XX in two
        if (fin < codificado.size()) {
            if (codificado[fin - 1] == '%') fin -= 1;
            else if (fin >= 2 && codificado[fin - 2] == '%') fin -= 2;
        }
        if (n > 0) r += ";\r\n ";
        r += "filename*" + QByteArray::number(n) + "*=" + (n == 0 ? prefijo : QByteArray()) + codificado.mid(i, fin - i);
        i = fin;
        ++n;
    }
    return r;
}

QString soloNombre(const QString& ruta)
{
    const qsizetype barra = std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char('\\')));
    return sinControles(ruta.mid(barra + 1)).trimmed();
}

struct Parte {
    QByteArray cabeceras; // each line ended by CRLF
    QByteArray cuerpo;
};

Parte parteTexto(const QString& subtipo, const QString& texto)
{
    return {"Content-Type: text/" + subtipo.toLatin1() + "; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
            quotedPrintable(texto)};
}

// The character set of a text file: UTF-8 when its bytes are UTF-8 (plain ASCII among them),
// UTF-16 when it begins with its byte-order mark, else the Windows character set the office's
// older text files are written in.
QByteArray juegoCaracteres(const QByteArray& datos)
{
    if (datos.startsWith("\xFF\xFE") || datos.startsWith("\xFE\xFF")) return "utf-16";
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(datos));
    return utf8.hasError() ? "windows-1252" : "utf-8";
}

Parte parteAdjunto(const Adjunto& a)
{
    const QString nombre = soloNombre(a.nombre);
    QString tipo = a.tipo.trimmed();
    if (tipo.isEmpty() || !asciiImprimible(tipo) || tipo.contains(QLatin1Char(';')))
        tipo = QMimeDatabase().mimeTypeForFile(nombre, QMimeDatabase::MatchExtension).name();
    if (tipo.isEmpty() || tipo == QLatin1String("application/x-zerosize")) tipo = QStringLiteral("application/octet-stream");
    Parte p;
    // Long type names (office documents) go on a line of their own.
    p.cabeceras = (tipo.size() > 60 ? "Content-Type:\r\n " : "Content-Type: ") + tipo.toLatin1();
    // A text file says how its characters are written: without it a reader guesses, and "€"
    // or "ñ" come out garbled.
    if (tipo.startsWith(QLatin1String("text/"), Qt::CaseInsensitive)) p.cabeceras += "; charset=" + juegoCaracteres(a.datos);
    if (!nombre.isEmpty()) {
        // Readers that do not know RFC 2231 take the name from here; a long one goes encoded,
        // in words of their own lines.
        p.cabeceras += ";\r\n name=" + (asciiImprimible(nombre) && nombre.size() <= 60 ? entreComillas(nombre)
                                                                                       : '"' + palabrasCodificadas(nombre, 7) + '"');
    }
    p.cabeceras += "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment";
    if (!nombre.isEmpty()) p.cabeceras += ";\r\n " + parametroNombreFichero(nombre);
    p.cabeceras += "\r\n";
    p.cuerpo = base64Lineas(a.datos);
    return p;
}

int g_frontera = 0;

Parte multiparte(const QByteArray& subtipo, const QList<Parte>& partes)
{
    const QByteArray frontera = "=_Pleitora_" + QByteArray::number(++g_frontera) + '_' + aleatorioHex(12);
    Parte r;
    r.cabeceras = "Content-Type: multipart/" + subtipo + ";\r\n boundary=\"" + frontera + "\"\r\n";
    for (const Parte& p : partes) {
        // The line break before a delimiter belongs to the delimiter, not to the part.
        r.cuerpo += "--" + frontera + "\r\n" + p.cabeceras + "\r\n" + p.cuerpo + "\r\n";
    }
    r.cuerpo += "--" + frontera + "--\r\n";
    return r;
}

QByteArray listaDirecciones(const QList<Direccion>& lista)
{
    QByteArray r;
    for (const Direccion& d : lista) {
        if (!r.isEmpty()) r += ",\r\n ";
        r += direccionEncabezado(d);
    }
    return r;
}

} // namespace

QString normalizarDireccion(const QString& correo)
{
    const QString s = correo.trimmed();
    const qsizetype arroba = s.lastIndexOf(QLatin1Char('@'));
    if (arroba <= 0 || arroba == s.size() - 1) return {};
    const QString local = s.left(arroba);
    const QString dominio = s.mid(arroba + 1);
    if (local.size() > 64 || local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) ||
        local.contains(QLatin1String("..")))
        return {};
    static const QString especiales = QStringLiteral("!#$%&'*+-/=?^_`{|}~.");
    for (QChar c : local) {
        const char16_t u = c.unicode();
        const bool alfanumerico = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alfanumerico && !especiales.contains(c)) return {};
    }
    for (QChar c : dominio)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || QStringLiteral("<>()[],;:\\\"@").contains(c)) return {};
    const QByteArray ace = QUrl::toAce(dominio);
    if (ace.isEmpty() || ace.size() > 253) return {};
    for (const QByteArray& etiqueta : ace.split('.')) {
        if (etiqueta.isEmpty() || etiqueta.size() > 63 || etiqueta.startsWith('-') || etiqueta.endsWith('-')) return {};
        for (char c : etiqueta)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return {};
    }
    return local + QLatin1Char('@') + QString::fromLatin1(ace);
}

// True when a word of the text is too long for a folded line of its own: folding cannot keep
// it within the line length, so the text goes in encoded words, which may be cut anywhere.
bool palabraLarga(const QString& texto)
{
    for (const QString& palabra : texto.split(QLatin1Char(' ')))
        if (palabra.size() > kLinea - 1) return true;
    return false;
}

QByteArray encabezadoTexto(const QString& texto, int usado)
{
    const QString limpio = sinControles(texto);
    if (asciiImprimible(limpio) && !limpio.contains(QLatin1String("=?")) && !palabraLarga(limpio)) return plegarAscii(limpio, usado);
    return palabrasCodificadas(limpio, usado);
}

QByteArray direccionEncabezado(const Direccion& d)
{
    QString correo = normalizarDireccion(d.correo);
    if (correo.isEmpty()) correo = sinControles(d.correo).trimmed();
    const QString nombre = sinControles(d.nombre).trimmed();
    if (nombre.isEmpty()) return correo.toLatin1();
    const QByteArray frase = asciiImprimible(nombre) && !nombre.contains(QLatin1String("=?")) ? entreComillas(nombre)
                                                                                               : palabrasCodificadas(nombre, 6);
    // The address goes on a line of its own when it would make the name's last line too long
    // (6: the longest field name before it, "From: ").
    const qsizetype ultima = frase.size() - (frase.lastIndexOf('\n') + 1) + (frase.contains('\n') ? 0 : 6);
    const QByteArray separador = ultima + 3 + correo.size() > kLinea + 2 ? "\r\n <" : " <";
    return frase + separador + correo.toLatin1() + '>';
}

QByteArray fechaRfc5322(const QDateTime& fecha)
{
    static const char* const dias[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime f = fecha.isValid() ? fecha : QDateTime::currentDateTime();
    const QDate d = f.date();
    const QTime t = f.time();
    const int desfase = f.offsetFromUtc() / 60;
    const int absoluto = std::abs(desfase);
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(dias[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(meses[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(desfase < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absoluto / 60, 2, 10, QLatin1Char('0'))
        .arg(absoluto % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray nuevoIdMensaje(const QString& dominio)
{
    QString d = normalizarDireccion(QStringLiteral("x@") + dominio);
    d = d.isEmpty() ? QStringLiteral("pleitora.localdomain") : d.mid(2);
    return '<' + aleatorioHex(10) + '.' + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '@' + d.toLatin1() + '>';
}

QByteArray quotedPrintable(const QString& texto)
{
    QByteArray r;
    QList<QByteArray> lineas = texto.toUtf8().split('\n');
    for (int n = 0; n < lineas.size(); ++n) {
        QByteArray linea = lineas[n];
        if (linea.endsWith('\r')) linea.chop(1);
        int largo = 0;
        for (qsizetype i = 0; i < linea.size(); ++i) {
            const auto b = static_cast<unsigned char>(linea[i]);
            const bool ultimo = i == linea.size() - 1;
            QByteArray pieza;
            if ((b == ' ' || b == '\t') && !ultimo) pieza = QByteArray(1, static_cast<char>(b));
            else if (b >= 33 && b <= 126 && b != '=' && !(b == '.' && largo == 0)) pieza = QByteArray(1, static_cast<char>(b));
            else pieza = hex2(b);
            if (largo + pieza.size() > kLinea - 1) {
                r += "=\r\n";
                largo = 0;
                if (pieza == ".") pieza = hex2('.'); // a line of its own must not start with a dot
            }
            r += pieza;
            largo += static_cast<int>(pieza.size());
        }
        if (n < lineas.size() - 1) r += "\r\n";
    }
    return r;
}

QByteArray base64Lineas(const QByteArray& datos)
{
    const QByteArray b = datos.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / kLinea * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += kLinea) r += b.mid(i, kLinea) + "\r\n";
    return r;
}

QByteArray construir(const Mensaje& m, QString* error)
{
    auto fallar = [&](const QString& e) {
        if (error) *error = e;
        return QByteArray();
    };
    const QString de = normalizarDireccion(m.de.correo);
    if (de.isEmpty()) return fallar(QStringLiteral("Dirección del remitente no válida: %1").arg(m.de.correo.trimmed()));
    for (const QList<Direccion>* lista : {&m.para, &m.cc})
        for (const Direccion& d : *lista)
            if (!direccionValida(d.correo))
                return fallar(QStringLiteral("Dirección de correo no válida: %1").arg(sinControles(d.correo).trimmed()));
    if (m.para.isEmpty() && m.cc.isEmpty()) return fallar(QStringLiteral("El mensaje no tiene destinatarios"));

    QByteArray r;
    r += "From: " + direccionEncabezado(m.de) + "\r\n";
    r += "To: " + (m.para.isEmpty() ? QByteArray("undisclosed-recipients:;") : listaDirecciones(m.para)) + "\r\n";
    if (!m.cc.isEmpty()) r += "Cc: " + listaDirecciones(m.cc) + "\r\n";
    r += "Subject: " + encabezadoTexto(m.asunto, 9) + "\r\n";
    r += "Date: " + fechaRfc5322(m.fecha) + "\r\n";
    const QString id = sinControles(m.idMensaje).remove(QLatin1Char(' ')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    r += "Message-ID: " + (id.isEmpty() || !asciiImprimible(id) || id.size() > kLinea - 14 ? nuevoIdMensaje(de.mid(de.indexOf(QLatin1Char('@')) + 1))
                                                                : '<' + id.toLatin1() + '>') +
         "\r\n";
    r += "MIME-Version: 1.0\r\n";

    QList<Parte> cuerpo;
    if (!m.texto.isEmpty() || m.html.isEmpty()) cuerpo << parteTexto(QStringLiteral("plain"), m.texto);
    if (!m.html.isEmpty()) cuerpo << parteTexto(QStringLiteral("html"), m.html);
    Parte principal = cuerpo.size() == 1 ? cuerpo.first() : multiparte("alternative", cuerpo);
    if (!m.adjuntos.isEmpty()) {
        QList<Parte> partes{principal};
        for (const Adjunto& a : m.adjuntos) partes << parteAdjunto(a);
        principal = multiparte("mixed", partes);
    }
    r += principal.cabeceras + "\r\n";
    if (principal.cabeceras.contains("multipart/")) r += "This is a multi-part message in MIME format.\r\n";
    r += principal.cuerpo;
    if (!r.endsWith("\r\n")) r += "\r\n";
    return r;
}

} // namespace plataforma::mime
