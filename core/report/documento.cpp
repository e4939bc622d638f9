// Painting, printing and PDF export of a prepared report; see documento.h.
#include "documento.h"

#include "platform/ficheroentero.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

namespace informe {

QSizeF DocumentoInforme::tamanoPapel() const
{
    // The paper size is in millimetres, and landscape swaps the sides, so A4 210×297 becomes
    // 297×210.
    const QSizeF s = papel.size(QPageSize::Millimeter);
    return orientacion == QPageLayout::Landscape ? s.transposed() : s;
}

QPageLayout DocumentoInforme::disposicion() const
{
    // The margins are zero so that element coordinates are measured from the paper's edge on every
    // device.
    return QPageLayout(papel, orientacion, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int DocumentoInforme::indiceFuente(const QFont& f)
{
    // A linear search returns the index of an equal font already stored; otherwise the font is
    // appended, and elements refer to fonts by this index.
    for (size_t i = 0; i < fuentes.size(); ++i)
        if (fuentes[i] == f) return static_cast<int>(i);
    fuentes.push_back(f);
    return static_cast<int>(fuentes.size()) - 1;
}

int DocumentoInforme::indiceImagen(const QImage& img)
{
    // Images are matched by cacheKey, so copies of one QImage share an entry, while separately
    // built images with equal pixels are stored twice.
    for (size_t i = 0; i < imagenes.size(); ++i)
        if (imagenes[i].cacheKey() == img.cacheKey()) return static_cast<int>(i);
    imagenes.push_back(img);
    return static_cast<int>(imagenes.size()) - 1;
}

QString DocumentoInforme::textoPagina(int pagina) const
{
    QString r;
    // An out-of-range page gives "", and each non-empty text element gives one line, in the page's
    // drawing order.
    if (pagina < 0 || pagina >= numPaginas()) return r;
    for (const ElementoInforme& e : paginas[static_cast<size_t>(pagina)].elementos) {
        if (e.tipo != ElementoInforme::Texto || e.texto.isEmpty()) continue;
        r += e.texto;
        r += '\n';
    }
    return r;
}

int DocumentoInforme::buscar(const QString& texto, int desde) const
{
    // An empty search gives -1, and a negative desde starts at page 0; the result is the first
    // page, case-insensitive, holding the text.
    if (texto.isEmpty()) return -1;
    for (int i = std::max(0, desde); i < numPaginas(); ++i)
        for (const ElementoInforme& e : paginas[static_cast<size_t>(i)].elementos)
            if (e.tipo == ElementoInforme::Texto && e.texto.contains(texto, Qt::CaseInsensitive)) return i;
    return -1;
}

// k is device units per millimetre; element rectangles are stored in millimetres.
void DocumentoInforme::pintarPagina(QPainter& p, int pagina, qreal k, const QString& resaltar) const
{
    if (pagina < 0 || pagina >= numPaginas()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    // -1 means no font set yet; setFont is called only when the font changes, and an element with
    // fuente < 0 keeps the current one.
    int fuenteActual = -1;
    for (const ElementoInforme& e : paginas[static_cast<size_t>(pagina)].elementos) {
        switch (e.tipo) {
        case ElementoInforme::Texto: {
            const QRectF r = px(e.rect);
            if (e.conFondo) p.fillRect(r, QColor::fromRgba(e.fondo));
            // The highlight is painted over the background and under the text.
            if (!resaltar.isEmpty() && e.texto.contains(resaltar, Qt::CaseInsensitive))
                p.fillRect(r, QColor(255, 230, 0, 160));
            // Empty texts still get their background and highlight.
            if (e.texto.isEmpty()) break;
            if (e.fuente != fuenteActual && e.fuente >= 0) {
                p.setFont(fuentes[static_cast<size_t>(e.fuente)]);
                fuenteActual = e.fuente;
            }
            p.setPen(QColor::fromRgba(e.color));
            p.drawText(r, e.flags | Qt::TextSingleLine, e.texto);
            break;
        }
        case ElementoInforme::Linea: {
            // The pen is at least 0.5 device units wide so thin lines still show at low
            // resolutions.
            QPen pen(QColor::fromRgba(e.color), std::max<qreal>(e.grosor * k, 0.5));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            // A line is stored as the diagonal of its rect, from top-left to bottom-right.
            p.drawLine(QLineF(e.rect.topLeft() * k, e.rect.bottomRight() * k));
            break;
        }
        case ElementoInforme::Rectangulo: {
            const QRectF r = px(e.rect);
            if (e.conFondo) p.fillRect(r, QColor::fromRgba(e.fondo));
            // A thickness of 0 means fill only, with no border.
            if (e.grosor > 0) {
                p.setPen(QPen(QColor::fromRgba(e.color), std::max<qreal>(e.grosor * k, 0.5)));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case ElementoInforme::Imagen:
            if (e.imagen >= 0) p.drawImage(px(e.rect), imagenes[static_cast<size_t>(e.imagen)]);
            break;
        }
    }
    p.restore();
}

QImage DocumentoInforme::imagenPagina(int pagina, qreal ppp) const
{
    const QSizeF mm = tamanoPapel();
    // ppp is dots per inch, so k is dots per millimetre: at 96, k ≈ 3.78 and an A4 width of 210 mm
    // gives 794 pixels.
    const qreal k = ppp / 25.4;
    QImage img(QSize(qRound(mm.width() * k), qRound(mm.height() * k)), QImage::Format_RGB32);
    // The resolution is stored in dots per metre: 96 / 0.0254 ≈ 3780.
    img.setDotsPerMeterX(qRound(ppp / 0.0254));
    img.setDotsPerMeterY(qRound(ppp / 0.0254));
    // The fill gives the page a white background to paint over.
    img.fill(Qt::white);
    QPainter p(&img);
    pintarPagina(p, pagina, k);
    return img;
}

bool DocumentoInforme::imprimir(QPrinter* impresora, const QString& resaltar) const
{
    // Full page with the zero-margin layout puts the printer's origin at the paper's edge,
    // matching the PDF's coordinates.
    impresora->setFullPage(true);
    impresora->setPageLayout(disposicion());
    impresora->setDocName(titulo);
    impresora->setCreator(QString::fromLatin1(CreadorPdf));
    int desde = 0, hasta = numPaginas() - 1;
    // The printer's pages are 1-based and end is clamped: pages 2–10 of a 5-page report give desde
    // 1, hasta 4. When desde is past the last page, nothing is painted and true is still returned.
    if (impresora->printRange() == QPrinter::PageRange && impresora->fromPage() > 0) {
        desde = impresora->fromPage() - 1;
        hasta = std::min(hasta, impresora->toPage() - 1);
    }
    QPainter p;
    if (!p.begin(impresora)) return false;
    const qreal k = impresora->resolution() / 25.4;
    for (int i = desde; i <= hasta; ++i) {
        // begin() already opened the first page, so newPage is called only before the later ones.
        if (i > desde) impresora->newPage();
        pintarPagina(p, i, k, resaltar);
    }
    p.end();
    return true;
}

namespace {

QByteArray cadenaPdf(const QString& s)
{
    // Printable ASCII is written as a literal string with '(', ')' and '\' escaped. Anything else
    // becomes UTF-16BE hex after the FEFF mark: 'é' is 0xE9 | 0x10000 = "100e9", whose last four
    // digits, uppercased, give "<FEFF00E9>".
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() < 32 || c.unicode() > 126) ascii = false;
    if (ascii) {
        QByteArray r = "(";
        for (QChar c : s) {
            if (c == '(' || c == ')' || c == '\\') r += '\\';
            r += char(c.unicode());
        }
        return r + ")";
    }
    QByteArray r = "<FEFF";
    for (QChar c : s) r += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return r + ">";
}

QString xmlEscapado(const QString& s)
{
    // Escaping &, <, > and " is enough for the title as XML text content.
    return s.toHtmlEscaped();
}

QByteArray metadatosXmp(const QString& titulo)
{
    const QString fecha = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Only the title comes from the caller and is escaped; the other placeholders are fixed texts
    // and the UTC creation time.
    const QString xmp =
        QStringLiteral("<?xpacket begin=\"\xFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                       "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                       "   <dc:format>application/pdf</dc:format>\n"
                       "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                       "   <dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                       "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%3</rdf:li></rdf:Alt></dc:description>\n"
                       "   <xmp:CreatorTool>%4</xmp:CreatorTool>\n"
                       "   <xmp:CreateDate>%5</xmp:CreateDate>\n"
                       "  </rdf:Description>\n"
                       " </rdf:RDF>\n"
                       "</x:xmpmeta>\n"
                       "<?xpacket end=\"w\"?>")
            .arg(xmlEscapado(titulo), QString::fromLatin1(AutorPdf), QString::fromLatin1(AsuntoPdf),
                 QString::fromLatin1(CreadorPdf), fecha);
    return xmp.toUtf8();
}

} // namespace

QByteArray anadirInformacionPdf(const QByteArray& pdf, const std::vector<std::pair<QByteArray, QString>>& entradas)
{
    // The function appends an incremental update: a new copy of the Info object, a one-entry xref
    // and a trailer whose /Prev chains to the old xref. Any part it cannot find returns the input
    // unchanged.
    const qsizetype sx = pdf.lastIndexOf("startxref");
    const qsizetype tr = pdf.lastIndexOf("trailer");
    if (sx < 0 || tr < 0 || tr > sx) return pdf;
    bool ok = false;
    // The previous xref offset is the first line after "startxref", whose 9 characters are
    // skipped.
    const qlonglong xrefAnterior = pdf.mid(sx + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok) return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(tr, sx - tr));
    const QRegularExpressionMatch mSize = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const QRegularExpressionMatch mRoot = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const QRegularExpressionMatch mInfo = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R")).match(trailer);
    if (!mSize.hasMatch() || !mRoot.hasMatch() || !mInfo.hasMatch()) return pdf;
    const QByteArray num = mInfo.captured(1).toLatin1(), gen = mInfo.captured(2).toLatin1();

    // The information object as written: its dictionary without the closing ">>".
    const QByteArray cabecera = num + ' ' + gen + " obj";
    // The header must start the file or follow a newline, so "2 0 obj" is not found inside "12 0
    // obj"; the increment skips that newline.
    qsizetype ini = pdf.startsWith(cabecera) ? 0 : pdf.indexOf('\n' + cabecera);
    if (ini < 0) return pdf;
    if (ini > 0) ++ini;
    const qsizetype abre = pdf.indexOf("<<", ini);
    const qsizetype fin = pdf.indexOf("endobj", ini);
    if (abre < 0 || fin < 0 || abre > fin) return pdf;
    // The last ">>" before endobj closes the dictionary; dic holds its inner entries.
    const qsizetype cierra = pdf.lastIndexOf(">>", fin);
    if (cierra < abre) return pdf;
    QByteArray dic = pdf.mid(abre + 2, cierra - abre - 2);
    for (const auto& [clave, valor] : entradas) {
        // An entry already there is replaced.
        const QRegularExpression viejo(QStringLiteral("/%1\\s*(\\([^)]*\\)|<[^>]*>)").arg(QString::fromLatin1(clave)));
        dic = QString::fromLatin1(dic).remove(viejo).toLatin1();
        dic += '/' + clave + ' ' + cadenaPdf(valor) + '\n';
    }

    QByteArray r = pdf;
    // The new object must start on its own line.
    if (!r.endsWith('\n')) r += '\n';
    const qsizetype posObjeto = r.size();
    r += cabecera + "\n<<" + dic + ">>\nendobj\n";
    const qsizetype posXref = r.size();
    // The xref has the free head entry, then one entry for the Info object. Each entry is 20
    // bytes: a 10-digit offset (12345 becomes "0000012345"), a 5-digit generation and " n ".
    r += "xref\n0 1\n0000000000 65535 f \n" + num + " 1\n";
    r += QByteArray::number(posObjeto).rightJustified(10, '0') + ' ' + gen.rightJustified(5, '0') + " n \n";
    // Size and Root are copied from the old trailer, and /Prev lets readers find the objects not
    // rewritten.
    r += "trailer\n<<\n/Size " + mSize.captured(1).toLatin1() + "\n/Root " + mRoot.captured(1).toLatin1() + "\n/Info " +
         num + ' ' + gen + " R\n/Prev " + QByteArray::number(xrefAnterior) + "\n>>\nstartxref\n" +
         QByteArray::number(posXref) + "\n%%EOF\n";
    return r;
}

QByteArray DocumentoInforme::pdf() const
{
    QByteArray datos;
    {
        QBuffer b(&datos);
        b.open(QIODevice::WriteOnly);
        QPdfWriter w(&b);
        // At 1200 dpi, k ≈ 47.24 units per millimetre.
        w.setResolution(1200);
        w.setPageLayout(disposicion());
        w.setTitle(titulo);
        w.setCreator(QString::fromLatin1(CreadorPdf));
        w.setDocumentXmpMetadata(metadatosXmp(titulo));
        QPainter p(&w);
        const qreal k = w.resolution() / 25.4;
        // A report without pages still gives a valid file of one empty page.
        for (int i = 0; i < numPaginas(); ++i) {
            if (i > 0) w.newPage();
            pintarPagina(p, i, k);
        }
        p.end();
    }
    // Author and Subject, which the writer has no setter for, are added to its Info dictionary
    // afterwards; Creator is rewritten there too.
    return anadirInformacionPdf(datos, {{"Author", QString::fromLatin1(AutorPdf)},
                                        {"Subject", QString::fromLatin1(AsuntoPdf)},
                                        {"Creator", QString::fromLatin1(CreadorPdf)}});
}

bool DocumentoInforme::exportarPdf(const QString& ruta, QString* error) const
{
    const QByteArray datos = pdf();
    plataforma::FicheroEntero f(ruta);
    // Success needs the file opened, every byte written and colocar to succeed; otherwise
    // descartar is called and the reason from motivo goes into error when one is given.
    if (f.abrir() && f.write(datos) == datos.size() && f.colocar()) return true;
    f.descartar();
    if (error) *error = f.motivo();
    return false;
}

} // namespace informe
