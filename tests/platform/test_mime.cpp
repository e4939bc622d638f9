// The mail message builder, checked against an independent parser (Python's email package):
// the tree of parts for each kind of body, Spanish text in subject, names, bodies and file names
// coming back exactly, binary attachments intact, line lengths and line ends, header injection,
// addresses, dates and the encodings' own rules.
#include "support/analisis_correo.h"

#include "platform/mime.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

using namespace plataforma::mime;

namespace {

// Non-string JSON values, including keys the parser left out, become an empty QString here, so a
// missing field fails its comparison as an empty string.
QString texto(const QJsonValue& v) { return v.toString(); }

// The structure as "multipart/mixed[multipart/alternative[text/plain,text/html],application/pdf]".
QString arbol(const QJsonObject& p)
{
    QString r = p.value("tipo").toString();
    // A part without "partes" is a leaf and gives just its type; a part whose "partes" array is
    // empty still gets brackets, giving "multipart/mixed[]", so it cannot be mistaken for a leaf.
    if (!p.contains("partes")) return r;
    QStringList hijos;
    // Children are joined in the order the parser lists them, so the expected strings also check
    // the order of the parts, not only their kinds.
    for (const QJsonValue& h : p.value("partes").toArray()) hijos << arbol(h.toObject());
    return r + "[" + hijos.join(",") + "]";
}

QJsonObject analizar(const QByteArray& m)
{
    QString error;
    const QJsonObject r = prueba::analizarCorreo(m, &error);
    // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
    // void; the result is returned even on failure, and later lookups on an empty object then give
    // empty values that fail their own checks.
    EXPECT_FALSE(r.isEmpty()) << error.toStdString();
    // Any defect the parser reports fails the test, and the whole defect list is printed as JSON
    // in the message.
    EXPECT_TRUE(r.value("defectos").toArray().isEmpty()) << QJsonDocument(r.value("defectos").toArray()).toJson().toStdString();
    return r;
}

// The smallest message that builds: a named sender, one recipient with no display name and a plain
// ASCII subject, with no bodies, which the "nada" case expects to become a single text/plain part.
Mensaje basico()
{
    Mensaje m;
    m.de = {"Despacho", "despacho@ejemplo.es"};
    m.para = {{"", "cliente@ejemplo.com"}};
    m.asunto = "Asunto";
    return m;
}

// Every line ends in CRLF and none is longer than 78 characters.
void comprobarLineas(const QByteArray& m)
{
    // Checked first because the loop below only looks at the pieces before the last LF; a final
    // line without CRLF would otherwise go unchecked.
    EXPECT_TRUE(m.endsWith("\r\n"));
    const QList<QByteArray> lineas = m.split('\n');
    // Splitting "A\r\nB\r\n" on LF gives "A\r", "B\r" and an empty tail; the loop stops before
    // that tail.
    for (int i = 0; i < lineas.size() - 1; ++i) {
        EXPECT_TRUE(lineas[i].endsWith('\r')) << "línea " << i << " sin CR: " << lineas[i].toStdString();
        // The trailing CR is cut off, only when present, so that any other CR left in the line is
        // a stray one.
        EXPECT_FALSE(lineas[i].chopped(lineas[i].endsWith('\r') ? 1 : 0).contains('\r')) << "CR suelto en la línea " << i;
        // The minus one discounts the CR: a 78-character line is 79 bytes here and passes, while
        // 79 characters fail.
        EXPECT_LE(lineas[i].size() - 1, 78) << "línea " << i << ": " << lineas[i].toStdString();
    }
}

} // namespace

TEST(MimeConstruir, ArbolDePartesSegunElCuerpo)
{
    // adjuntos is how many of the two fixed attachments the case adds: 0, 1 (the PDF) or 2 (the
    // PDF and the text file).
    struct Caso {
        const char* nombre;
        QString texto, html;
        int adjuntos;
        QString arbol;
    };
    // A single body, or none, gives a one-part message with no multipart wrapper; text and HTML
    // together go in multipart/alternative; attachments wrap everything in multipart/mixed, after
    // the body part and in the order they were added.
    const Caso casos[] = {
        {"solo texto", "Hola", "", 0, "text/plain"},
        {"solo html", "", "<p>Hola</p>", 0, "text/html"},
        {"nada", "", "", 0, "text/plain"},
        {"texto y html", "Hola", "<p>Hola</p>", 0, "multipart/alternative[text/plain,text/html]"},
        {"con adjuntos", "Hola", "<p>Hola</p>", 2,
         "multipart/mixed[multipart/alternative[text/plain,text/html],application/pdf,text/plain]"},
        {"html y un adjunto", "", "<p>Hola</p>", 1, "multipart/mixed[text/html,application/pdf]"},
    };
    for (const Caso& c : casos) {
        // Names the case in any failure message, since all cases run inside one test.
        SCOPED_TRACE(c.nombre);
        Mensaje m = basico();
        m.texto = c.texto;
        m.html = c.html;
        // The type field is left empty; the expected trees show application/pdf for the .pdf and
        // text/plain for the .txt.
        if (c.adjuntos > 0) m.adjuntos << Adjunto{"demanda.pdf", "%PDF-1.4 ...", ""};
        if (c.adjuntos > 1) m.adjuntos << Adjunto{"notas.txt", "uno\ndos\n", ""};
        QString error;
        const QByteArray crudo = construir(m, &error);
        // An ASSERT inside the loop ends the whole test, so a case that fails to build also skips
        // every case after it.
        ASSERT_FALSE(crudo.isEmpty()) << error.toStdString();
        comprobarLineas(crudo);
        const QJsonObject r = analizar(crudo);
        EXPECT_EQ(arbol(r.value("estructura").toObject()), c.arbol);
        // "mime" is the MIME-Version value the parser read; every case must carry it.
        EXPECT_EQ(texto(r.value("mime")), "1.0");
    }
}

// What a Spanish office writes comes back exactly: accents in the subject (long enough to take
// several encoded words), in the sender's name, in both bodies and in the file names (one long
// enough to be cut into numbered segments); quotes in names; lines that are long, end in blanks,
// start with a dot or hold "=".
TEST(MimeConstruir, TextoEspanolYAdjuntosLleganIntactos)
{
    Mensaje m;
    // The ampersand and the double quotes cannot go bare in an address header, yet the parsed name
    // must still equal this string exactly.
    m.de = {"Bufete Núñez & \"Asociados\"", "despacho@ejemplo.es"};
    m.para = {{"José Ángel Peña", "cliente@ejemplo.com"}};
    m.cc = {{"", "procurador@ejemplo.org"}, {"Sra. Güell", "guell@ejemplo.net"}};
    // Long, with accents and an em dash, so it must be encoded and split into several encoded
    // words that reassemble without a lost or doubled character.
    m.asunto = "Notificación de la demanda: señalamiento del juicio verbal nº 123/2024 en el Juzgado de Primera Instancia — acción";
    // The 300 ñ are 600 UTF-8 bytes, 1800 characters once quoted-printable writes each byte as
    // "=XX", so that one line needs many soft breaks; the line opening with a dot, the trailing
    // blanks, the "=" and the text shaped like an encoded word must all come back literally.
    m.texto = QString("Estimado cliente:\n\nLe adjuntamos la resolución. Atención al plazo de 20 días.\n") +
              QString(300, QChar(u'ñ')) + "\n.línea que empieza por punto\nfin con blancos   \na=b y =?UTF-8?B?x?=\n";
    // The 200 x form one word with no blank, so the HTML body also holds a line far over 78
    // characters that must be broken.
    m.html = "<html><body><p style=\"font-family:'Arial'\">Estimado cliente: ¿recibió la citación?</p>" + QString(200, 'x') +
             "</body></html>";
    QByteArray binario;
    // Every byte value from 0 to 255, repeated 40 times: 10240 bytes that the base64 round trip
    // must keep intact.
    for (int i = 0; i < 256; ++i) binario.append(static_cast<char>(i));
    binario = binario.repeated(40);
    const QString nombreLargo = "Escrito de contestación a la demanda — año 2024 — señor Muñoz Ibáñez (copia).pdf";
    // A long accented name on the binary data, a name with double quotes on an empty attachment,
    // and four bytes containing control characters.
    m.adjuntos = {{nombreLargo, binario, ""}, {"acta \"final\".txt", "", ""}, {"cuentas.xlsx", "PK\x03\x04", ""}};
    // The offset of 3600 seconds must appear as "+0100" in the Date header checked below.
    m.fecha = QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15), QTimeZone(3600));
    m.idMensaje = "prueba.1@ejemplo.es";

    QString error;
    const QByteArray crudo = construir(m, &error);
    ASSERT_FALSE(crudo.isEmpty()) << error.toStdString();
    comprobarLineas(crudo);
    // The leading CRLF makes the match a whole header line, not text inside another header.
    EXPECT_TRUE(crudo.contains("\r\nDate: Tue, 05 Mar 2024 13:14:15 +0100\r\n"));
    EXPECT_TRUE(crudo.contains("\r\nMessage-ID: <prueba.1@ejemplo.es>\r\n"));
    // Nothing but ASCII goes on the wire.
    for (char c : crudo) ASSERT_TRUE(static_cast<unsigned char>(c) < 128);

    const QJsonObject r = analizar(crudo);
    EXPECT_EQ(texto(r.value("asunto")), m.asunto);
    EXPECT_EQ(texto(r.value("de")[0]["nombre"]), m.de.nombre);
    EXPECT_EQ(texto(r.value("de")[0]["correo"]), m.de.correo);
    EXPECT_EQ(texto(r.value("para")[0]["nombre"]), "José Ángel Peña");
    // Checked fatally so the [1] lookups below concern the second copy address and not an absent
    // one.
    ASSERT_EQ(r.value("cc").toArray().size(), 2);
    EXPECT_EQ(texto(r.value("cc")[1]["nombre"]), "Sra. Güell");
    EXPECT_EQ(texto(r.value("cc")[1]["correo"]), "guell@ejemplo.net");
    EXPECT_TRUE(r.value("fecha_valida").toBool());
    EXPECT_EQ(texto(r.value("id")), "<prueba.1@ejemplo.es>");

    // The leaves in order: the text body, the HTML body, then the three attachments.
    const QJsonArray hojas = prueba::hojasCorreo(r.value("estructura").toObject());
    ASSERT_EQ(hojas.size(), 5);
    // Text travels with CRLF line ends, as MIME wants it.
    EXPECT_EQ(texto(hojas[0]["texto"]).replace("\r\n", "\n"), m.texto);
    EXPECT_EQ(texto(hojas[0]["charset"]), "utf-8");
    // trimmed() drops whitespace around the HTML, such as a final line end, so only the markup
    // itself is compared.
    EXPECT_EQ(texto(hojas[1]["texto"]).trimmed(), m.html);
    EXPECT_EQ(texto(hojas[2]["nombre"]), nombreLargo);
    EXPECT_EQ(texto(hojas[2]["disposicion"]), "attachment");
    EXPECT_EQ(texto(hojas[2]["tipo"]), "application/pdf");
    // The parser hands attachment bytes back as base64 text; decoded, they must equal all 10240
    // bytes.
    EXPECT_EQ(QByteArray::fromBase64(hojas[2]["datos"].toString().toLatin1()), binario);
    EXPECT_EQ(texto(hojas[3]["nombre"]), "acta \"final\".txt");
    // An attachment with no bytes is still a leaf of its own and decodes to an empty array.
    EXPECT_EQ(QByteArray::fromBase64(hojas[3]["datos"].toString().toLatin1()), QByteArray());
    EXPECT_EQ(texto(hojas[4]["nombre"]), "cuentas.xlsx");
    EXPECT_EQ(QByteArray::fromBase64(hojas[4]["datos"].toString().toLatin1()), QByteArray("PK\x03\x04"));
}

// Texts with a word longer than a line (a pasted reference, a long file name) fold as encoded
// words, so that no header line passes 78 characters (998 is the hard limit), and come back
// whole; text attachments name their character set, read from their bytes.
TEST(MimeConstruir, PalabrasLargasYJuegoDeCaracteresDeLosTextos)
{
    const QString palabra = QString("REF").repeated(400); // 1.200 characters, no blank
    Mensaje m = basico();
    // 1200 characters without a blank cannot be folded at a space, so the subject must be cut into
    // several encoded words to keep each line within 78.
    m.asunto = palabra;
    m.texto = "Adjuntos.";
    // 1204 characters, over the 998 hard limit, so the name must be broken over several lines and
    // still read back whole at hojas[5].
    const QString nombreLargo = QString("acta").repeated(300) + ".txt";
    struct Texto {
        const char* nombre;
        QByteArray datos;
        const char* charset;
        QString leido;
    };
    // The pure-ASCII file is expected as utf-8 too; only bytes that are not valid UTF-8, as in
    // antiguo.txt, are labelled windows-1252.
    const Texto textos[] = {
        {"minuta.txt", "Honorarios: 1.200,00 \xE2\x82\xAC\n", "utf-8", "Honorarios: 1.200,00 €\n"},
        {"ascii.txt", "Sin acentos\n", "utf-8", "Sin acentos\n"},
        {"antiguo.txt", "Pe\xF1" "a: 1.200,00 \x80\n", "windows-1252", "Peña: 1.200,00 €\n"}, // Windows' own bytes
        {"pagina.html", "<p>Se\xC3\xB1or</p>", "utf-8", "<p>Señor</p>"},
    };
    for (const Texto& t : textos) m.adjuntos << Adjunto{t.nombre, t.datos, ""};
    // One byte of content: this attachment only exercises its 1204-character name.
    m.adjuntos << Adjunto{nombreLargo, "x", ""};

    QString error;
    const QByteArray crudo = construir(m, &error);
    ASSERT_FALSE(crudo.isEmpty()) << error.toStdString();
    comprobarLineas(crudo);
    const QJsonObject r = analizar(crudo);
    EXPECT_EQ(texto(r.value("asunto")), palabra);
    const QJsonArray hojas = prueba::hojasCorreo(r.value("estructura").toObject());
    // One body leaf plus five attachments, so attachment i of the table sits at hojas[i + 1].
    ASSERT_EQ(hojas.size(), 6);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(textos[i].nombre);
        EXPECT_EQ(texto(hojas[i + 1]["charset"]), textos[i].charset);
        EXPECT_EQ(texto(hojas[i + 1]["texto"]).replace("\r\n", "\n"), textos[i].leido);
    }
    EXPECT_EQ(texto(hojas[5]["nombre"]), nombreLargo);
    // A binary attachment names no character set.
    m.adjuntos = {{"demanda.pdf", "%PDF-1.4", ""}};
    // Called without an error pointer; the check is only that no "; charset" parameter follows the
    // PDF's content type.
    EXPECT_FALSE(construir(m).contains("application/pdf; charset"));
}

// CR and LF in a subject, a name or a file name never start a header of their own; an address
// with them is refused.
TEST(MimeConstruir, SaltosDeLineaNoInyectanCabeceras)
{
    Mensaje m = basico();
    // A CRLF followed by text shaped like a header, here in the subject, below in the sender's
    // name (a lone LF) and in a file name.
    m.asunto = "Hola\r\nBcc: oculto@otro.es";
    m.de.nombre = "Despacho\nX-Malicioso: 1";
    m.adjuntos = {{"a\r\nContent-Type: text/html.txt", "x", ""}};
    const QByteArray crudo = construir(m);
    ASSERT_FALSE(crudo.isEmpty());
    // An injected header would start right after a CRLF; folded continuation lines begin with a
    // blank, so they never match.
    EXPECT_FALSE(crudo.contains("\r\nBcc:"));
    EXPECT_FALSE(crudo.contains("\nX-Malicioso"));
    const QJsonObject r = analizar(crudo);
    // CR and LF each turn into one space, so "\r\n" leaves two spaces between "Hola" and "Bcc".
    EXPECT_EQ(texto(r.value("asunto")), "Hola  Bcc: oculto@otro.es");
    // The lone LF leaves a single space.
    EXPECT_EQ(texto(r.value("de")[0]["nombre"]), "Despacho X-Malicioso: 1");

    Mensaje malo = basico();
    // Addresses are not cleaned like text: a line break in one makes the whole build fail.
    malo.para = {{"", "cliente@ejemplo.com\r\nRCPT TO:<otro@otro.es>"}};
    QString error;
    EXPECT_TRUE(construir(malo, &error).isEmpty());
    EXPECT_TRUE(error.startsWith("Dirección de correo no válida")) << error.toStdString();
}

TEST(MimeConstruir, RemitenteYDestinatariosObligatorios)
{
    struct Caso {
        const char* nombre;
        QString de;
        QList<Direccion> para, cc;
        QString error; // "" when it builds
    };
    // The error names the offending address after a colon; with an empty sender it ends in ": ". A
    // copy address alone is enough of a recipient for the message to build.
    const Caso casos[] = {
        {"remitente vacío", "", {{"", "a@b.es"}}, {}, "Dirección del remitente no válida: "},
        {"remitente sin dominio", "despacho", {{"", "a@b.es"}}, {}, "Dirección del remitente no válida: despacho"},
        {"sin destinatarios", "d@e.es", {}, {}, "El mensaje no tiene destinatarios"},
        {"copia inválida", "d@e.es", {{"", "a@b.es"}}, {{"", "x y@z.es"}}, "Dirección de correo no válida: x y@z.es"},
        {"solo copia", "d@e.es", {}, {{"", "c@d.es"}}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Mensaje m = basico();
        // Only the address changes; the sender's display name stays "Despacho".
        m.de.correo = c.de;
        m.para = c.para;
        m.cc = c.cc;
        QString error;
        const QByteArray r = construir(m, &error);
        // Output is empty exactly when an error is expected, and then the error text must match
        // whole, not as a prefix.
        EXPECT_EQ(r.isEmpty(), !c.error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(MimeDirecciones, SoloDireccionesSencillas)
{
    struct Caso {
        QString entrada, salida; // salida "" = refused
    };
    // Accepted: blanks around are trimmed, "+" and an apostrophe in the local part, a dotless
    // domain, a non-ASCII domain turned into its "xn--" form. Refused: any inner blank, angle
    // brackets or a display name, lists, empty parts, dots at the edge or doubled, non-ASCII or
    // quotes in the local part, a label starting with a hyphen, line breaks and bracketed address
    // literals.
    const Caso casos[] = {
        {"ana@ejemplo.es", "ana@ejemplo.es"},
        {"  ana.garcia+juicios@sub.ejemplo.es  ", "ana.garcia+juicios@sub.ejemplo.es"},
        {"o'brien@ejemplo.ie", "o'brien@ejemplo.ie"},
        {"ana@españa.es", "ana@xn--espaa-rta.es"},
        {"ana@localhost", "ana@localhost"},
        {"", ""},
        {"ana", ""},
        {"@ejemplo.es", ""},
        {"ana@", ""},
        {"ana @ejemplo.es", ""},
        {"ana@ejemplo .es", ""},
        {"<ana@ejemplo.es>", ""},
        {"Ana <ana@ejemplo.es>", ""},
        {"ana@ejemplo.es,luis@ejemplo.es", ""},
        {"ana@ejemplo.es;luis@ejemplo.es", ""},
        {"ana..b@ejemplo.es", ""},
        {".ana@ejemplo.es", ""},
        {"ana.@ejemplo.es", ""},
        {"josé@ejemplo.es", ""},
        {"a\"b@ejemplo.es", ""},
        {"ana@-ejemplo.es", ""},
        {"ana@ejemplo..es", ""},
        {"ana@ejemplo.es\r\nDATA", ""},
        {"ana@[127.0.0.1]", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(normalizarDireccion(c.entrada), c.salida) << c.entrada.toStdString();
        // Both functions must agree: valid exactly when normalising gives a non-empty result.
        EXPECT_EQ(direccionValida(c.entrada), !c.salida.isEmpty()) << c.entrada.toStdString();
    }
}

TEST(MimeCabeceras, FechasEnFormaRfc5322)
{
    struct Caso {
        QDateTime fecha;
        QByteArray esperado;
    };
    // Each case checks the weekday name, the two-digit day, the English month abbreviation and the
    // zone: a negative offset of three and a half hours is written -0330, minutes kept, and UTC as
    // +0000.
    const Caso casos[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15), QTimeZone(3600)), "Tue, 05 Mar 2024 13:14:15 +0100"},
        {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), QTimeZone(7200)), "Sun, 31 Dec 2023 23:59:59 +0200"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0), QTimeZone(-(3 * 3600 + 1800))), "Mon, 01 Jan 2024 00:00:00 -0330"},
        {QDateTime(QDate(2024, 2, 29), QTime(8, 5, 0), QTimeZone::utc()), "Thu, 29 Feb 2024 08:05:00 +0000"},
    };
    for (const Caso& c : casos) EXPECT_EQ(fechaRfc5322(c.fecha), c.esperado);
    // Without a date the message carries the current one.
    EXPECT_TRUE(QString::fromLatin1(fechaRfc5322(QDateTime())).contains(QString::number(QDate::currentDate().year())));
}

TEST(MimeCabeceras, IdentificadoresUnicosDelDominio)
{
    const QByteArray a = nuevoIdMensaje("ejemplo.es");
    const QByteArray b = nuevoIdMensaje("ejemplo.es");
    // Two calls in a row must differ, so the identifier is not derived from the domain alone.
    EXPECT_NE(a, b);
    // Angle brackets around lowercase hex digits, a dot, decimal digits and the domain given.
    const QRegularExpression forma("^<[0-9a-f]+\\.[0-9]+@ejemplo\\.es>$");
    EXPECT_TRUE(forma.match(QString::fromLatin1(a)).hasMatch()) << a.toStdString();
    // An empty domain still gives a well-formed identifier, with a fixed host name ending in
    // .localdomain.
    EXPECT_TRUE(nuevoIdMensaje("").endsWith("@pleitora.localdomain>"));
    // A non-ASCII domain is written in its "xn--" form, as with addresses.
    EXPECT_TRUE(nuevoIdMensaje("españa.es").endsWith("@xn--espaa-rta.es>"));
}

TEST(MimeCabeceras, TextoDeCabecera)
{
    // Printable ASCII stays readable; anything else, or text that looks like an encoded word,
    // goes encoded, in words of at most 75 characters, and decodes back whole.
    EXPECT_EQ(encabezadoTexto("Reunion el lunes", 9), "Reunion el lunes");
    // 159 ASCII characters: too long for one line, so it folds but stays readable; removing each
    // CRLF restores the text exactly, so every fold sits before one of the text's own blanks and
    // adds none.
    const QString largo = QString("palabra ").repeated(20).trimmed();
    // The 9 counts as already used on the first line; the check near the end of the loop adds the
    // same 9 to that line's length.
    const QByteArray plegado = encabezadoTexto(largo, 9);
    EXPECT_TRUE(plegado.contains("\r\n "));
    EXPECT_EQ(QString::fromLatin1(plegado).replace("\r\n", ""), largo);
    // An accent, text shaped like an encoded word, symbols outside Latin-1, 100 ü (200 UTF-8
    // bytes, more than one word holds) and a character outside the Basic Multilingual Plane, which
    // must not be split between two words.
    const QStringList codificados = {"Señalamiento", "=?UTF-8?B?x?=", "€ 1.000,00 — ½", QString(100, QChar(u'ü')),
                                     QString::fromUcs4(U"\U0001F4E7 correo", -1)};
    for (const QString& t : codificados) {
        const QByteArray h = encabezadoTexto(t, 9);
        // Splitting at LF and trimming removes the CR and the folding blank, leaving each encoded
        // word to be checked on its own against the 75-character limit.
        for (const QByteArray& palabra : h.split('\n')) {
            const QByteArray p = palabra.trimmed();
            EXPECT_TRUE(p.startsWith("=?UTF-8?B?") && p.endsWith("?=")) << p.toStdString();
            EXPECT_LE(p.size(), 75);
        }
        // The first line, up to its CR, plus the 9 already taken, may be at most 76 characters.
        EXPECT_LE(h.split('\r').first().size() + 9, 76);
        Mensaje m = basico();
        m.asunto = t;
        // The same text as a subject goes through construir and the parser and must decode back
        // exactly.
        EXPECT_EQ(texto(analizar(construir(m)).value("asunto")), t);
    }
}

TEST(MimeCodificaciones, QuotedPrintable)
{
    struct Caso {
        QString entrada;
        QByteArray salida;
    };
    // A literal "=" and a blank at a line end are escaped; inner blanks stay; a dot opening a line
    // becomes =2E; bare LF becomes CRLF. Soft breaks "=\r\n" come after 75 characters: 80 x give
    // 75, "=", then 5. With 74 x, é needs six more (80 > 75), so the whole escape moves down,
    // never split; after 75 x the dot opens the next line and is escaped.
    const Caso casos[] = {
        {"hola", "hola"},
        {"a=b", "a=3Db"},
        {"fin ", "fin=20"},
        {"tab\t", "tab=09"},
        {"a b", "a b"},
        {"ñ", "=C3=B1"},
        {".punto", "=2Epunto"},
        {"a\nb", "a\r\nb"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {QString(80, 'x'), QByteArray(75, 'x') + "=\r\n" + QByteArray(5, 'x')},
        {QString(74, 'x') + "é", QByteArray(74, 'x') + "=\r\n=C3=A9"},
        {QString(75, 'x') + ".y", QByteArray(75, 'x') + "=\r\n=2Ey"},
    };
    for (const Caso& c : casos) EXPECT_EQ(quotedPrintable(c.entrada), c.salida) << c.entrada.toStdString();
}

TEST(MimeCodificaciones, Base64EnLineas)
{
    // Empty input gives no line end at all.
    EXPECT_EQ(base64Lineas(""), "");
    EXPECT_EQ(base64Lineas("hola"), "aG9sYQ==\r\n");
    // 300 bytes make 400 base64 characters: five lines of 76 (380) and one of 20, each ended by
    // CRLF, so splitting at LF also leaves an empty tail.
    const QByteArray datos(300, '\xFF');
    const QByteArray b = base64Lineas(datos);
    const QList<QByteArray> lineas = b.split('\n');
    ASSERT_EQ(lineas.size(), 7); // 400 characters: 5 lines of 76, one of 20, and the end
    // 77 is 76 characters plus the CR.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lineas[i].size(), 77);
    // b is const and replace works in place, so a copy is made before the line ends are removed.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(b).replace("\r\n", "")), datos);
}
