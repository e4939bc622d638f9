// The scanned-pages PDF writer: JPEG through libjpeg, the file's objects and cross-reference
// table written by hand, content streams deflated with zlib when that makes them smaller.
#include "platform/pdfimagenes.h"
#include "platform/ficheroentero.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include <jpeglib.h>
#include <zlib.h>

namespace plataforma {

namespace {

// libjpeg reports a fatal error by calling error_exit, which by default ends the process: ours
// jumps back to the encoder with the message instead.
struct ErrorJpeg {
    jpeg_error_mgr base;
    std::jmp_buf salto;
    char mensaje[JMSG_LENGTH_MAX];
};

void salirJpeg(j_common_ptr c)
{
    auto* e = reinterpret_cast<ErrorJpeg*>(c->err);
    (*c->err->format_message)(c, e->mensaje);
    std::longjmp(e->salto, 1);
}

void avisoJpeg(j_common_ptr, int) {}

// What libjpeg is handed: rows of 8-bit samples, one (grey) or three (RGB) per pixel.
struct Muestras {
    const uchar* datos = nullptr;
    int ancho = 0;
    int alto = 0;
    qsizetype bytesLinea = 0;
    bool gris = false;
    unsigned densidad = 0; // dots per inch, 0 when unknown
};

// The encoder proper. No C++ object lives between setjmp and a possible longjmp.
bool comprimir(const Muestras& m, int calidad, unsigned char** salida, unsigned long* tamano, char* mensaje)
{
    jpeg_compress_struct c;
    ErrorJpeg e;
    c.err = jpeg_std_error(&e.base);
    e.base.error_exit = salirJpeg;
    e.base.emit_message = avisoJpeg;
    e.mensaje[0] = 0;
    if (setjmp(e.salto)) {
        jpeg_destroy_compress(&c);
        std::snprintf(mensaje, JMSG_LENGTH_MAX, "%s", e.mensaje);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, salida, tamano);
    c.image_width = static_cast<JDIMENSION>(m.ancho);
    c.image_height = static_cast<JDIMENSION>(m.alto);
    c.input_components = m.gris ? 1 : 3;
    c.in_color_space = m.gris ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, calidad, TRUE);
    if (m.densidad > 0 && m.densidad <= 65535) {
        c.write_JFIF_header = TRUE;
        c.density_unit = 1; // dots per inch
        c.X_density = static_cast<UINT16>(m.densidad);
        c.Y_density = static_cast<UINT16>(m.densidad);
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW fila = const_cast<JSAMPROW>(m.datos + qsizetype(c.next_scanline) * m.bytesLinea);
        jpeg_write_scanlines(&c, &fila, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

// The picture as rows of 8-bit grey or RGB samples, transparent parts laid over white.
QImage muestrasDe(const QImage& imagen, bool* gris)
{
    QImage base = imagen;
    if (base.hasAlphaChannel()) {
        QImage blanco(base.size(), QImage::Format_RGB32);
        blanco.setDotsPerMeterX(base.dotsPerMeterX());
        blanco.setDotsPerMeterY(base.dotsPerMeterY());
        blanco.fill(Qt::white);
        QPainter p(&blanco);
        p.drawImage(0, 0, base);
        p.end();
        base = blanco;
    }
    *gris = base.format() == QImage::Format_Grayscale8 || base.format() == QImage::Format_Grayscale16 ||
            base.isGrayscale();
    return base.convertToFormat(*gris ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
}

// Dots per inch of the picture (96 when it carries none). A picture keeps its resolution in whole
// dots per metre, which turns 50 dpi into 50.0126: resolutions within a tenth of a whole number
// are taken as that number, as scanners give them.
double puntosPorPulgada(int puntosPorMetro)
{
    if (puntosPorMetro <= 0) return 96.0;
    const double ppp = puntosPorMetro * 0.0254;
    return std::abs(ppp - std::round(ppp)) < 0.1 ? std::round(ppp) : ppp;
}

// A PDF number: at most two decimals, no exponent, point as separator whatever the locale.
QByteArray numero(double v)
{
    QByteArray t = QByteArray::number(v, 'f', 2);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t.isEmpty() || t == "-0" ? QByteArray("0") : t;
}

QByteArray cadena(const QByteArray& texto)
{
    QByteArray r = texto;
    r.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return '(' + r + ')';
}

// Deflated stream data when that saves room; *filtro says which.
QByteArray comprimirFlujo(const QByteArray& datos, bool* deflactado)
{
    uLongf tam = compressBound(static_cast<uLong>(datos.size()));
    QByteArray r(static_cast<qsizetype>(tam), Qt::Uninitialized);
    *deflactado = compress2(reinterpret_cast<Bytef*>(r.data()), &tam, reinterpret_cast<const Bytef*>(datos.constData()),
                            static_cast<uLong>(datos.size()), Z_BEST_COMPRESSION) == Z_OK &&
                  qsizetype(tam) < datos.size();
    if (!*deflactado) return datos;
    r.resize(static_cast<qsizetype>(tam));
    return r;
}

} // namespace

QByteArray CodificarJpeg(const QImage& imagen, int calidad, QString* error)
{
    if (imagen.isNull() || imagen.width() <= 0 || imagen.height() <= 0) {
        if (error) *error = QStringLiteral("la imagen está vacía");
        return {};
    }
    if (imagen.width() > JPEG_MAX_DIMENSION || imagen.height() > JPEG_MAX_DIMENSION) {
        if (error) *error = QStringLiteral("la imagen es demasiado grande (%1 x %2 píxeles)").arg(imagen.width()).arg(imagen.height());
        return {};
    }
    bool gris = false;
    const QImage filas = muestrasDe(imagen, &gris);
    if (filas.isNull()) {
        if (error) *error = QStringLiteral("no hay memoria suficiente para la imagen");
        return {};
    }
    Muestras m;
    m.datos = filas.constBits();
    m.ancho = filas.width();
    m.alto = filas.height();
    m.bytesLinea = filas.bytesPerLine();
    m.gris = gris;
    m.densidad = imagen.dotsPerMeterX() > 0 ? static_cast<unsigned>(qRound(imagen.dotsPerMeterX() * 0.0254)) : 0;

    unsigned char* salida = nullptr;
    unsigned long tamano = 0;
    char mensaje[JMSG_LENGTH_MAX] = {};
    const bool bien = comprimir(m, std::clamp(calidad, 1, 100), &salida, &tamano, mensaje);
    QByteArray jpeg;
    if (bien) jpeg = QByteArray(reinterpret_cast<const char*>(salida), static_cast<qsizetype>(tamano));
    std::free(salida);
    if (!bien && error) *error = QStringLiteral("no se ha podido comprimir la imagen: ") + QString::fromLocal8Bit(mensaje);
    return jpeg;
}

QSizeF TamanoPaginaPdf(const QImage& imagen)
{
    constexpr double maximo = 14400.0;
    double ancho = imagen.width() * 72.0 / puntosPorPulgada(imagen.dotsPerMeterX());
    double alto = imagen.height() * 72.0 / puntosPorPulgada(imagen.dotsPerMeterY());
    const double escala = std::min({1.0, maximo / std::max(ancho, 1.0), maximo / std::max(alto, 1.0)});
    return {ancho * escala, alto * escala};
}

DocumentoPdfImagenes::DocumentoPdfImagenes(int calidadJpeg) : m_calidad(calidadJpeg) {}

bool DocumentoPdfImagenes::anadirPagina(const QImage& imagen, QString* error)
{
    Pagina p;
    p.jpeg = CodificarJpeg(imagen, m_calidad, error);
    if (p.jpeg.isEmpty()) return false;
    p.ancho = imagen.width();
    p.alto = imagen.height();
    // The colour space is the JPEG's own: read it back from the frame header (SOF) rather than
    // guessing it a second time.
    for (qsizetype i = 2; i + 9 < p.jpeg.size();) {
        if (uchar(p.jpeg[i]) != 0xFF) break;
        const uchar marca = uchar(p.jpeg[i + 1]);
        const int largo = (uchar(p.jpeg[i + 2]) << 8) | uchar(p.jpeg[i + 3]);
        if (marca == 0xC0 || marca == 0xC1 || marca == 0xC2) {
            p.gris = uchar(p.jpeg[i + 9]) == 1;
            break;
        }
        i += 2 + largo;
    }
    p.puntos = TamanoPaginaPdf(imagen);
    m_paginas.append(p);
    return true;
}

QByteArray DocumentoPdfImagenes::datos() const
{
    // Objects: 1 catalogue, 2 page tree, 3 document information, then per page: the page,
    // its content stream and its picture.
    const int objetos = 3 + 3 * static_cast<int>(m_paginas.size());
    QList<qsizetype> posiciones(objetos + 1, 0);
    QByteArray pdf;
    pdf.reserve(1024 + std::accumulate(m_paginas.cbegin(), m_paginas.cend(), qsizetype(0),
                                       [](qsizetype s, const Pagina& p) { return s + p.jpeg.size() + 512; }));
    pdf += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

    auto empezar = [&](int n) {
        posiciones[n] = pdf.size();
        pdf += QByteArray::number(n) + " 0 obj\n";
    };
    auto ref = [](int n) { return QByteArray::number(n) + " 0 R"; };

    empezar(1);
    pdf += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";

    empezar(2);
    pdf += "<< /Type /Pages /Kids [";
    for (int i = 0; i < m_paginas.size(); ++i) pdf += (i ? " " : "") + ref(4 + 3 * i);
    pdf += "] /Count " + QByteArray::number(m_paginas.size()) + " >>\nendobj\n";

    empezar(3);
    const QByteArray fecha = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    pdf += "<< /Producer " + cadena("Pleitora") + " /CreationDate " + cadena("D:" + fecha + "Z") + " >>\nendobj\n";

    for (int i = 0; i < m_paginas.size(); ++i) {
        const Pagina& p = m_paginas[i];
        const int nPagina = 4 + 3 * i, nContenido = nPagina + 1, nImagen = nPagina + 2;
        const QByteArray ancho = numero(p.puntos.width()), alto = numero(p.puntos.height());

        empezar(nPagina);
        pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + ancho + ' ' + alto + "] /Resources << /XObject << /Im0 " +
               ref(nImagen) + " >> /ProcSet [/PDF " + (p.gris ? "/ImageB" : "/ImageC") + "] >> /Contents " +
               ref(nContenido) + " >>\nendobj\n";

        bool deflactado = false;
        const QByteArray contenido =
            comprimirFlujo("q\n" + ancho + " 0 0 " + alto + " 0 0 cm\n/Im0 Do\nQ\n", &deflactado);
        empezar(nContenido);
        pdf += "<< /Length " + QByteArray::number(contenido.size()) + (deflactado ? " /Filter /FlateDecode" : "") +
               " >>\nstream\n" + contenido + "\nendstream\nendobj\n";

        empezar(nImagen);
        pdf += "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(p.ancho) + " /Height " +
               QByteArray::number(p.alto) + " /ColorSpace " + (p.gris ? "/DeviceGray" : "/DeviceRGB") +
               " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(p.jpeg.size()) +
               " >>\nstream\n" + p.jpeg + "\nendstream\nendobj\n";
    }

    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objetos + 1) + "\n0000000000 65535 f \n";
    for (int n = 1; n <= objetos; ++n) pdf += QByteArray::number(posiciones[n]).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objetos + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool DocumentoPdfImagenes::guardar(const QString& fichero, QString* error) const
{
    if (m_paginas.isEmpty()) {
        if (error) *error = QStringLiteral("el documento no tiene ninguna página");
        return false;
    }
    // Written whole beside its name; the reason alone goes to the caller's message.
    FicheroEntero f(fichero);
    const QByteArray pdf = datos();
    if (f.abrir() && f.write(pdf) == pdf.size() && f.colocar()) return true;
    f.descartar();
    if (error) *error = MotivoEscritura(f.codigoError());
    return false;
}

} // namespace plataforma
