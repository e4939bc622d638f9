// The report engine; see motor.h. Bands are generated into elements in band coordinates (mm),
// then placed on the current page or, when they do not fit, on a new one; a band taller than a
// whole page is cut between its lines of text.
#include "motor.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <cmath>

namespace informe {

namespace {

// Positions within a thousandth of a millimetre count as equal, so rounding does not cause extra
// page breaks or cuts.
constexpr qreal Holgura = 0.001; // mm: rounding slack when comparing positions
// A private-use character printed wherever TOTALPAGINAS is evaluated; generar swaps it for the
// page count once every page exists.
const QChar MarcaTotalPaginas(0xE000);

// Text is measured at the resolution of the PDF, so that the lines break the same way on the
// screen, on paper and in the file.
constexpr qreal PppMedida = 1200;
// An 8x8 image whose dots per metre match 1200 dpi (about 47244) serves as the measuring device;
// it is built once and shared by every measurement.
const QImage& dispositivoMedida()
{
    static const QImage img = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(PppMedida / 0.0254));
        i.setDotsPerMeterY(qRound(PppMedida / 0.0254));
        return i;
    }();
    return img;
}

// Elements in band coordinates; alto starts at the template height and grows when stretched texts
// need more.
struct BandaGenerada {
    std::vector<ElementoInforme> elementos;
    qreal alto = 0;
};

// One run of the engine over a template and its data sets; as the Entorno of the evaluator it
// answers fields, variables and totals from the current row and ranges.
class Motor : public Entorno {
public:
    Motor(const PlantillaInforme& pl, const FuentesInforme& fu) : m_pl(pl), m_fu(fu) {}

    DocumentoInforme generar()
    {
        // Every per-set vector is indexed by the data set's position in FuentesInforme; m_todas
        // holds 0..rows-1 for each, used when no range is set.
        const int n = m_fu.cantidad();
        m_fila.assign(static_cast<size_t>(n), 0);
        m_rango.assign(static_cast<size_t>(n), nullptr);
        m_filasPagina.assign(static_cast<size_t>(n), {});
        m_esOrigen.assign(static_cast<size_t>(n), false);
        m_todas.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto& v = m_todas[static_cast<size_t>(i)];
            v.resize(static_cast<size_t>(m_fu.fuente(i).filas()));
            for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<int>(k);
        }
        // Binding runs before any page, so a missing data set or field throws before anything is
        // generated.
        enlazarPlantilla();

        m_doc.titulo = m_pl.titulo;
        m_doc.papel = m_pl.papel;
        m_doc.orientacion = m_pl.orientacion;
        m_papel = m_pl.tamanoPapel();
        m_ahora = QDateTime::currentDateTime();

        // The first page is opened before the data bands and the last one is closed after the
        // summary, so every page gets its header and footer.
        abrirPagina();
        for (const DatosPlantilla& d : m_pl.datos) procesarDatos(d);
        if (m_pl.resumen.presente) {
            // The summary's totals run over every row: the ranges are cleared while it is placed
            // and restored afterwards.
            const auto rangos = m_rango;
            std::fill(m_rango.begin(), m_rango.end(), nullptr);
            colocar(m_pl.resumen);
            m_rango = rangos;
        }
        cerrarPagina();

        // The count is known only now; each recorded text element has its mark replaced, e.g.
        // "Página 3 de X" becomes "Página 3 de 12".
        const QString total = QString::number(m_doc.numPaginas());
        for (const auto& [p, e] : m_pendientesTotal) {
            QString& t = m_doc.paginas[static_cast<size_t>(p)].elementos[static_cast<size_t>(e)].texto;
            t.replace(MarcaTotalPaginas, total);
        }
        return std::move(m_doc);
    }

    // Entorno
    QVariant valorCampo(int iFuente, int iCampo) override
    {
        // Reads the data set's current row; a row past the end gives null through valor.
        return m_fu.fuente(iFuente).valor(m_fila[static_cast<size_t>(iFuente)], iCampo);
    }

    QVariant variable(const QString& nombre) override
    {
        // Pages are appended as they open, so the count is the number of the page being built.
        if (nombre == QLatin1String("PAGINA")) return m_doc.numPaginas();
        if (nombre == QLatin1String("TOTALPAGINAS")) return QString(MarcaTotalPaginas);
        if (nombre == QLatin1String("LINEA")) return m_linea;
        // The run's date at midnight, so every page shows the same date.
        if (nombre == QLatin1String("FECHA")) return QDateTime(m_ahora.date(), QTime(0, 0));
        if (nombre == QLatin1String("HORA")) return m_ahora.toString(QStringLiteral("hh:mm"));
        return QVariant(); // names are checked when the template is bound
    }

    QVariant agregado(const QString& funcion, const Nodo* arg, int iFuente) override
    {
        // Without its own data set, a total uses the data set of the band being generated; with
        // neither, CUENTA gives 0 and the others give null.
        if (iFuente < 0) iFuente = m_fuenteBanda;
        if (iFuente < 0) return funcion == QLatin1String("CUENTA") ? QVariant(0) : QVariant();
        const size_t s = static_cast<size_t>(iFuente);
        // A null range means the total runs over every row of the data set.
        const std::vector<int>& filas = m_rango[s] ? *m_rango[s] : m_todas[s];
        // CUENTA with no argument counts rows without evaluating anything; with an argument it
        // counts the rows where the argument is not null.
        if (funcion == QLatin1String("CUENTA") && !arg) return static_cast<qlonglong>(filas.size());

        // The argument is evaluated for each row by moving the data set's current row, which is
        // restored afterwards so the band still prints its own row.
        const int guardada = m_fila[s];
        Currency suma;
        bool todosEnteros = true, hayNumeros = false;
        qlonglong cuenta = 0;
        QVariant extremo;
        for (int f : filas) {
            m_fila[s] = f;
            const QVariant v = evaluar(*arg, *this);
            if (v.isNull() || !v.isValid()) continue;
            ++cuenta;
            if (funcion == QLatin1String("SUMA") || funcion == QLatin1String("MEDIA")) {
                // Non-numeric values still count for MEDIA's divisor, but add nothing to the sum.
                if (!esNumero(v)) continue;
                if (!esEntero(v)) todosEnteros = false;
                hayNumeros = true;
                suma += aImporte(v);
            } else if (funcion == QLatin1String("MAXIMO")) {
                if (!extremo.isValid() || compararValores(v, extremo) > 0) extremo = v;
            } else if (funcion == QLatin1String("MINIMO")) {
                if (!extremo.isValid() || compararValores(v, extremo) < 0) extremo = v;
            }
        }
        m_fila[s] = guardada;
        if (funcion == QLatin1String("CUENTA")) return cuenta;
        if (funcion == QLatin1String("MAXIMO") || funcion == QLatin1String("MINIMO")) return extremo;
        // The mean is the sum divided by the number of non-null values, e.g. 10 and 20 give 15 as
        // Currency; no values give null.
        if (funcion == QLatin1String("MEDIA")) return cuenta ? QVariant::fromValue(suma / cuenta) : QVariant();
        // A sum of integers only is returned as an integer (2 + 3 gives 5); one decimal value
        // keeps the Currency result.
        if (todosEnteros && hayNumeros) return static_cast<qlonglong>(suma.redondeado(0).diezmilesimas() / Currency::Escala);
        return QVariant::fromValue(suma);
    }

private:
    const PlantillaInforme& m_pl;
    const FuentesInforme& m_fu;
    DocumentoInforme m_doc;
    QSizeF m_papel;
    QDateTime m_ahora;

    // Where the next band goes, and where the body of the page ends.
    qreal m_y = 0;
    qreal m_limite = 0;
    // Cleared by colocar; while it is set, a band that does not fit is cut on this page rather
    // than moved to a new one.
    bool m_paginaVacia = true; // nothing but headers on the page yet
    bool m_hayPagina = false;

    std::vector<int> m_fila;                        // current row per data set
    // Points at a caller's row list (filtered rows, a group, or the rows of this page), which must
    // outlive the bands that use it.
    std::vector<const std::vector<int>*> m_rango;   // rows the totals run over (null: all)
    std::vector<std::vector<int>> m_todas;
    std::vector<std::vector<int>> m_filasPagina;    // detail rows printed on this page
    // Marks the data sets that drive a data band; only those get per-page ranges in the page
    // footer.
    std::vector<char> m_esOrigen;                   // data sets that feed a data band
    // The data set of the data band being processed; -1 outside data bands.
    int m_fuenteBanda = -1;
    // Running detail number for LINEA; reset at the start of each data band.
    int m_linea = 0;
    std::vector<const BandaPlantilla*> m_repetidas; // headers printed again on every new page
    // Page index and element index of each text holding the total-pages mark.
    std::vector<std::pair<int, int>> m_pendientesTotal;
    // Line heights cached by font key, since measuring is repeated for every text.
    QHash<QString, qreal> m_altoLinea;
    QHash<const char*, QImage> m_imagenesCampo;

    // ---- binding the names of the template to this run's data sets ----

    [[noreturn]] void fallo(int linea, const QString& que) const
    {
        // The message names the template file and the line of the offending item.
        throw ErrorInforme(QStringLiteral("Plantilla de informe %1, línea %2: %3").arg(m_pl.fichero).arg(linea).arg(que));
    }

    int fuentePorNombre(const QString& nombre, int linea) const
    {
        const int i = m_fu.indice(nombre);
        if (i < 0) fallo(linea, QStringLiteral("el conjunto de datos \"%1\" no se ha dado al informe").arg(nombre));
        return i;
    }

    static int primeraFuente(const Nodo& n)
    {
        // Depth-first search: the first field found decides the data set.
        if (n.tipo == Nodo::Campo) return n.iFuente;
        for (const PNodo& h : n.hijos) {
            const int i = primeraFuente(*h);
            if (i >= 0) return i;
        }
        return -1;
    }

    void enlazar(Nodo& n, int linea)
    {
        switch (n.tipo) {
        case Nodo::Literal:
            return;
        case Nodo::Campo: {
            // fuentePorNombre throws when the set is missing, so iCampo is looked up only on a
            // known set.
            n.iFuente = fuentePorNombre(n.fuente, linea);
            n.iCampo = m_fu.fuente(n.iFuente).columna(n.campo);
            if (n.iCampo < 0)
                fallo(linea, QStringLiteral("el conjunto de datos \"%1\" no tiene el campo \"%2\"").arg(n.fuente, n.campo));
            return;
        }
        case Nodo::Variable: {
            static const QStringList conocidas{"PAGINA", "TOTALPAGINAS", "LINEA", "FECHA", "HORA"};
            if (!conocidas.contains(n.nombre))
                fallo(linea, QStringLiteral("nombre desconocido \"%1\" (¿falta el conjunto de datos delante: fuente.CAMPO?)").arg(n.fuente));
            return;
        }
        case Nodo::Funcion:
            // CUENTA whose only argument is a bare name equal to a data set counts that set's
            // rows; clearing the children makes agregado see no argument.
            if (n.nombre == QLatin1String("CUENTA") && n.hijos.size() == 1 && n.hijos[0]->tipo == Nodo::Variable &&
                m_fu.indice(n.hijos[0]->fuente) >= 0) {
                n.iFuente = m_fu.indice(n.hijos[0]->fuente); // CUENTA(fsDatos): the rows of that data set
                n.hijos.clear();
                return;
            }
            for (PNodo& h : n.hijos) enlazar(*h, linea);
            // Any other function takes the data set of the first field in its first argument, e.g.
            // SUMA(fsA.IMPORTE) runs over fsA; SI keeps its iFuente as it is.
            if (n.nombre != QLatin1String("SI")) n.iFuente = n.hijos.empty() ? -1 : primeraFuente(*n.hijos[0]);
            return;
        case Nodo::Binario:
        case Nodo::Negacion:
            for (PNodo& h : n.hijos) enlazar(*h, linea);
            return;
        }
    }

    void enlazar(const BandaPlantilla& b)
    {
        if (!b.presente) return;
        // Visibility conditions, picture sources and text expressions are all bound, so evaluation
        // never meets an unresolved name.
        if (b.visible) enlazar(*b.visible, b.lineaFichero);
        for (const ObjetoPlantilla& o : b.objetos) {
            if (o.visible) enlazar(*o.visible, o.lineaFichero);
            if (o.origenImagen) enlazar(*o.origenImagen, o.lineaFichero);
            for (const Segmento& s : o.texto)
                if (s.expresion) enlazar(*s.expresion, o.lineaFichero);
        }
    }

    void enlazar(const DatosPlantilla& d)
    {
        // Also throws at the data band's own line when its source set was not given.
        m_esOrigen[static_cast<size_t>(fuentePorNombre(d.origen, d.lineaFichero))] = true;
        if (d.filtro) enlazar(*d.filtro, d.lineaFichero);
        enlazar(d.cabecera);
        // Nested groups are linked through interior, outermost first.
        for (const GrupoPlantilla* g = d.grupo.get(); g; g = g->interior.get()) {
            enlazar(*g->expresion, d.lineaFichero);
            enlazar(g->cabecera);
            enlazar(g->pie);
        }
        enlazar(d.detalle);
        for (const DatosPlantilla& s : d.subordinados) enlazar(s);
        enlazar(d.pie);
    }

    void enlazarPlantilla()
    {
        enlazar(m_pl.titular);
        enlazar(m_pl.cabeceraPagina);
        enlazar(m_pl.piePagina);
        enlazar(m_pl.resumen);
        for (const DatosPlantilla& d : m_pl.datos) enlazar(d);
    }

    // ---- generating a band ----

    bool visible(const PNodo& n) { return !n || esVerdadero(evaluar(*n, *this)); }

    qreal altoLinea(const QFont& f)
    {
        const QString k = f.key();
        auto it = m_altoLinea.constFind(k);
        if (it != m_altoLinea.constEnd()) return *it;
        // Line spacing in 1200-dpi pixels converted to mm: 60 px gives 60 × 25.4 / 1200 = 1.27 mm.
        const qreal h = QFontMetricsF(f, &dispositivoMedida()).lineSpacing() * 25.4 / PppMedida;
        m_altoLinea.insert(k, h);
        return h;
    }

    static QStringList partir(const QString& texto, const QFont& f, qreal anchoMm)
    {
        QStringList r;
        // The width in measuring pixels: 50 mm gives about 2362 px; never less than 1, so a
        // zero-width box still lays out.
        const qreal ancho = std::max<qreal>(1, anchoMm * PppMedida / 25.4);
        for (const QString& parrafo : texto.split('\n')) {
            // Blank paragraphs become empty lines, so vertical spacing survives.
            if (parrafo.trimmed().isEmpty()) {
                r << QString();
                continue;
            }
            QTextLayout tl(parrafo, f, &dispositivoMedida());
            QTextOption op;
            // Breaks at word boundaries, or inside a word longer than the line.
            op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            tl.setTextOption(op);
            tl.beginLayout();
            // Lines are created until the whole paragraph is laid out, each at the same width.
            for (;;) {
                QTextLine l = tl.createLine();
                if (!l.isValid()) break;
                l.setLineWidth(ancho);
            }
            tl.endLayout();
            for (int i = 0; i < tl.lineCount(); ++i) {
                const QTextLine l = tl.lineAt(i);
                // Trailing blanks are removed, so right-aligned lines end flush with the box.
                QString t = parrafo.mid(l.textStart(), l.textLength());
                while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
                r << t;
            }
        }
        return r;
    }

    ElementoInforme elementoTexto(const QRectF& r, const QString& t, int fuente, int flags, const QColor& color)
    {
        ElementoInforme e;
        e.tipo = ElementoInforme::Texto;
        e.rect = r;
        e.texto = t;
        e.fuente = fuente;
        e.flags = flags;
        e.color = color.rgba();
        return e;
    }

    static ElementoInforme elementoLinea(const QPointF& a, const QPointF& b, qreal grosor, const QColor& c)
    {
        ElementoInforme e;
        e.tipo = ElementoInforme::Linea;
        e.rect = QRectF(a, b);
        e.grosor = grosor;
        e.color = c.rgba();
        return e;
    }

    void generarTexto(const ObjetoPlantilla& o, BandaGenerada& g)
    {
        QString t;
        // One value alone (blanks around it aside) keeps its kind in the exports; anything else,
        // a label or a value with words around it, is text.
        int valores = 0;
        // A segment with text other than blanks makes the whole element text.
        bool conLiterales = false;
        ElementoInforme::Clase clase = ElementoInforme::ClaseTexto;
        for (const Segmento& s : o.texto) {
            if (s.expresion) {
                // A segment's own format overrides the object's.
                const QString formato = s.formato.isEmpty() ? o.formato : s.formato;
                const QVariant v = evaluar(*s.expresion, *this);
                t += formatearValor(v, formato);
                clase = ClaseDeValor(v, formato);
                ++valores;
            } else {
                t += s.literal;
                if (!s.literal.trimmed().isEmpty()) conLiterales = true;
            }
        }
        if (valores != 1 || conLiterales) clase = ElementoInforme::ClaseTexto;
        // Cleaned before splitting, so a CRLF pair gives one line break and tabs become spaces.
        t = TextoImprimible(t);
        // The font is registered in the document's font table; elements refer to it by index.
        const int fuente = m_doc.indiceFuente(o.fuente);
        const QRectF r = o.rect;
        const qreal interior = std::max<qreal>(0, r.width() - 2 * o.relleno);
        // With ajuste on, lines wrap to the width inside the padding; otherwise only explicit line
        // breaks split the text.
        const QStringList lineas = o.ajuste ? partir(t, o.fuente, interior) : t.split('\n');
        const qreal hl = altoLinea(o.fuente);
        const qreal altoTexto = hl * lineas.size();
        qreal alto = r.height();
        // Stretching only grows the box; a fixed box that is too small cuts the lines instead.
        if (o.estirar && altoTexto > alto) alto = altoTexto;
        const QRectF caja(r.x(), r.y(), r.width(), alto);
        // The band grows to the bottom of the stretched box; the growth is applied to stretching
        // lines and boxes in generar.
        if (o.estirar) g.alto = std::max(g.alto, caja.bottom());

        // The background goes in before the text, so the text is drawn over it.
        if (o.fondo.isValid()) {
            ElementoInforme f;
            f.tipo = ElementoInforme::Rectangulo;
            f.rect = caja;
            f.conFondo = true;
            f.fondo = o.fondo.rgba();
            f.grosor = 0;
            g.elementos.push_back(f);
        }
        // A value cut over several lines is no longer one number or date.
        if (lineas.size() > 1) clase = ElementoInforme::ClaseTexto;
        const auto anadir = [&](ElementoInforme e) {
            e.clase = clase;
            g.elementos.push_back(std::move(e));
        };
        // One line in a fixed box: a single element over the whole box with the object's full
        // alignment.
        if (lineas.size() == 1 && !o.estirar) {
            anadir(elementoTexto(QRectF(caja.x() + o.relleno, caja.y(), interior, caja.height()), lineas.front(), fuente,
                                 int(o.alineacion), o.color));
        } else {
            qreal arriba = caja.y();
            // Spare height moves the block: a 10 mm box with two 4 mm lines starts 1 mm lower when
            // centred, 2 mm lower when bottom-aligned.
            if (altoTexto < caja.height()) {
                if (o.alineacion & Qt::AlignVCenter) arriba += (caja.height() - altoTexto) / 2;
                else if (o.alineacion & Qt::AlignBottom) arriba += caja.height() - altoTexto;
            }
            // Each line sits in its own row of one line height: horizontal alignment kept, centred
            // vertically, not clipped.
            const int h = int(o.alineacion & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextDontClip;
            for (int i = 0; i < lineas.size(); ++i) {
                const qreal ly = arriba + i * hl;
                // The first line is always printed, even when it overflows the box.
                if (i > 0 && ly + hl > caja.bottom() + Holgura) break; // what does not fit a fixed box is cut
                anadir(elementoTexto(QRectF(caja.x() + o.relleno, ly, interior, hl), lineas[i], fuente, h, o.color));
            }
        }
        // Borders follow the box after stretching, so they enclose every printed line.
        if (o.bordes) {
            const qreal gb = o.grosorBorde;
            if (o.bordes & BordeArriba) g.elementos.push_back(elementoLinea(caja.topLeft(), caja.topRight(), gb, o.colorBorde));
            if (o.bordes & BordeAbajo) g.elementos.push_back(elementoLinea(caja.bottomLeft(), caja.bottomRight(), gb, o.colorBorde));
            if (o.bordes & BordeIzquierda) g.elementos.push_back(elementoLinea(caja.topLeft(), caja.bottomLeft(), gb, o.colorBorde));
            if (o.bordes & BordeDerecha) g.elementos.push_back(elementoLinea(caja.topRight(), caja.bottomRight(), gb, o.colorBorde));
        }
    }

    QImage imagenDe(const QVariant& v)
    {
        // A field picture is either a QImage or encoded bytes; any other type gives no picture.
        if (v.typeId() == QMetaType::QImage) return v.value<QImage>();
        if (v.typeId() != QMetaType::QByteArray) return QImage();
        const QByteArray datos = v.toByteArray();
        if (datos.isEmpty()) return QImage();
        // The same blob (the office logo on every page) is decoded once.
        auto it = m_imagenesCampo.constFind(datos.constData());
        // Decoded images are kept by the address of the value's bytes.
        if (it != m_imagenesCampo.constEnd()) return *it;
        const QImage img = QImage::fromData(datos);
        m_imagenesCampo.insert(datos.constData(), img);
        return img;
    }

    void generarImagen(const ObjetoPlantilla& o, BandaGenerada& g)
    {
        // Either the field's picture or the template's own image.
        const QImage img = o.origenImagen ? imagenDe(evaluar(*o.origenImagen, *this)) : o.imagenFichero;
        // No picture, no element: the space stays empty.
        if (img.isNull()) return;
        QRectF r = o.rect;
        if (o.proporcional) {
            // Scaled to fit and centred: a 100x50 image in a 40x40 box becomes 40x20, placed 10 mm
            // down.
            const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            r = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
        }
        ElementoInforme e;
        e.tipo = ElementoInforme::Imagen;
        e.rect = r;
        // The image is stored in the document's image table; the element keeps its index.
        e.imagen = m_doc.indiceImagen(img);
        g.elementos.push_back(e);
    }

    BandaGenerada generar(const BandaPlantilla& b)
    {
        BandaGenerada g;
        g.alto = b.alto;
        // Indexes of stretching lines and boxes, recorded before each element is added.
        std::vector<size_t> conBanda; // lines and boxes that grow with the band
        for (const ObjetoPlantilla& o : b.objetos) {
            // Hidden objects add nothing and do not grow the band.
            if (!visible(o.visible)) continue;
            switch (o.tipo) {
            case ObjetoPlantilla::Texto:
                generarTexto(o, g);
                break;
            case ObjetoPlantilla::Imagen:
                generarImagen(o, g);
                break;
            case ObjetoPlantilla::Linea:
                if (o.estirar) conBanda.push_back(g.elementos.size());
                g.elementos.push_back(elementoLinea(o.linea.p1(), o.linea.p2(), o.grosor, o.color));
                break;
            case ObjetoPlantilla::Rectangulo: {
                if (o.estirar) conBanda.push_back(g.elementos.size());
                ElementoInforme e;
                e.tipo = ElementoInforme::Rectangulo;
                e.rect = o.rect;
                e.grosor = o.grosor;
                e.color = o.color.rgba();
                e.conFondo = o.fondo.isValid();
                e.fondo = o.fondo.rgba();
                g.elementos.push_back(e);
                break;
            }
            }
        }
        // Growth beyond the template height is added to boxes; for lines, to whichever end lies
        // lower.
        const qreal crece = g.alto - b.alto;
        if (crece > Holgura) {
            for (size_t i : conBanda) {
                ElementoInforme& e = g.elementos[i];
                // A line's rect runs from its first point to its second; when top is below bottom,
                // the first point is the lower end, and that one is moved.
                if (e.tipo == ElementoInforme::Rectangulo) e.rect.setHeight(e.rect.height() + crece);
                else if (e.rect.top() > e.rect.bottom()) e.rect.setTop(e.rect.top() + crece);
                else e.rect.setBottom(e.rect.bottom() + crece);
            }
        }
        return g;
    }

    // ---- pages ----

    void poner(BandaGenerada& g)
    {
        // Bands always go on the last page, the one being built.
        auto& elementos = m_doc.paginas.back().elementos;
        const int pagina = m_doc.numPaginas() - 1;
        for (ElementoInforme& e : g.elementos) {
            // Band coordinates become page coordinates: left margin across, current position down.
            e.rect.translate(m_pl.margenes.left(), m_y);
            // The total of pages is known at the end; the mark is replaced then.
            if (e.tipo == ElementoInforme::Texto && e.texto.contains(MarcaTotalPaginas))
                m_pendientesTotal.emplace_back(pagina, static_cast<int>(elementos.size()));
            elementos.push_back(std::move(e));
        }
        // The next band starts below this one's height, grown or not.
        m_y += g.alto;
    }

    void colocarFijo(const BandaPlantilla& b)
    {
        // A hidden fixed band takes no room at all.
        if (!b.presente || !visible(b.visible)) return;
        BandaGenerada g = generar(b);
        poner(g);
    }

    void abrirPagina()
    {
        m_doc.paginas.emplace_back();
        m_hayPagina = true;
        const int pagina = m_doc.numPaginas();
        m_y = m_pl.margenes.top();
        const BandaPlantilla& pie = m_pl.piePagina;
        m_limite = m_papel.height() - m_pl.margenes.bottom();
        // The page footer's room is taken off the body: A4 297 mm, bottom margin 10, footer 15
        // leaves the body ending at 272 mm.
        if (pie.presente && (pagina > 1 || pie.enPrimeraPagina)) m_limite -= pie.alto;
        // Per-page detail rows restart, for the next footer's totals.
        for (auto& v : m_filasPagina) v.clear();
        {
            // Totals in the title and the page header run over every row, also when the page
            // starts in the middle of a group.
            const auto rangos = m_rango;
            std::fill(m_rango.begin(), m_rango.end(), nullptr);
            // The title band goes only on page 1; the page header goes on page 1 only when it asks
            // to.
            if (pagina == 1) colocarFijo(m_pl.titular);
            if (pagina > 1 || m_pl.cabeceraPagina.enPrimeraPagina) colocarFijo(m_pl.cabeceraPagina);
            m_rango = rangos;
        }
        // Repeated data and group headers follow the page header, in the order they were opened.
        for (const BandaPlantilla* b : m_repetidas) colocarFijo(*b);
        // Only headers are on the page, so the next band is cut here rather than pushed to yet
        // another page.
        m_paginaVacia = true;
    }

    void cerrarPagina()
    {
        // Guards against closing the same page twice.
        if (!m_hayPagina) return;
        m_hayPagina = false;
        const BandaPlantilla& pie = m_pl.piePagina;
        const int pagina = m_doc.numPaginas();
        // A footer that skips the first page leaves page 1 without one, matching the room left in
        // abrirPagina.
        if (!pie.presente || (pagina == 1 && !pie.enPrimeraPagina)) return;
        // Totals of the page footer run over the rows printed on this page.
        const auto rangos = m_rango;
        for (size_t i = 0; i < m_rango.size(); ++i)
            if (m_esOrigen[i]) m_rango[i] = &m_filasPagina[i];
        // The footer sits at a fixed height above the bottom margin, whatever room the body left.
        m_y = m_papel.height() - m_pl.margenes.bottom() - pie.alto;
        colocarFijo(pie);
        m_rango = rangos;
    }

    void nuevaPagina()
    {
        cerrarPagina();
        abrirPagina();
    }

    // Where to cut a band that is taller than what is left: above the first text or picture the
    // cut would go through.
    static qreal puntoCorte(const BandaGenerada& g, qreal disponible)
    {
        // The cut moves up to the top of any text or picture it crosses; repeating catches
        // elements the new position crosses in turn.
        qreal c = disponible;
        for (bool cambia = true; cambia && c > 0;) {
            cambia = false;
            for (const ElementoInforme& e : g.elementos) {
                if (e.tipo != ElementoInforme::Texto && e.tipo != ElementoInforme::Imagen) continue;
                if (e.rect.top() < c - Holgura && e.rect.bottom() > c + Holgura) {
                    c = e.rect.top();
                    cambia = true;
                }
            }
        }
        // Zero when no cut avoids a text or picture.
        return std::max<qreal>(c, 0);
    }

    // Splits the band at `corte`: what lies above stays in `g`, the rest (moved up) is returned.
    static BandaGenerada cortar(BandaGenerada& g, qreal corte)
    {
        BandaGenerada resto;
        // The rest keeps the height below the cut.
        resto.alto = g.alto - corte;
        std::vector<ElementoInforme> arriba;
        for (ElementoInforme& e : g.elementos) {
            // Lines can have top below bottom, so the true extent is taken.
            const qreal top = std::min(e.rect.top(), e.rect.bottom());
            const qreal bottom = std::max(e.rect.top(), e.rect.bottom());
            // Wholly above the cut: stays on this page.
            if (bottom <= corte + Holgura) {
                arriba.push_back(e);
            } else if (top >= corte - Holgura) {
                e.rect.translate(0, -corte);
                resto.elementos.push_back(e);
            } else if (e.tipo == ElementoInforme::Rectangulo) {
                ElementoInforme a = e, b = e;
                a.rect.setBottom(corte);
                b.rect.setTop(corte);
                b.rect.translate(0, -corte);
                arriba.push_back(a);
                resto.elementos.push_back(b);
            } else if (e.tipo == ElementoInforme::Linea) {
                const QLineF l(e.rect.topLeft(), e.rect.bottomRight());
                // The crossing point by interpolation: a line from y 0 to 20 cut at 5 gives t =
                // 0.25.
                const qreal t = (corte - l.y1()) / (l.y2() - l.y1());
                const QPointF m = l.pointAt(t);
                ElementoInforme a = e, b = e;
                const QPointF alto = l.y1() < l.y2() ? l.p1() : l.p2();
                const QPointF bajo = l.y1() < l.y2() ? l.p2() : l.p1();
                a.rect = QRectF(alto, m);
                // The lower half is moved up by the cut, like every element of the rest.
                b.rect = QRectF(m - QPointF(0, corte), bajo - QPointF(0, corte));
                arriba.push_back(a);
                resto.elementos.push_back(b);
            } else {
                arriba.push_back(e); // cannot happen: the cut avoids texts and pictures
            }
        }
        g.elementos = std::move(arriba);
        g.alto = corte;
        return resto;
    }

    // Places a band in the flow; `sigue`: height of what must go with it on the same page (the
    // first detail after a header). fuenteDetalle/filaDetalle: the row a detail band prints.
    void colocar(const BandaPlantilla& b, qreal sigue = 0, int fuenteDetalle = -1, int filaDetalle = -1)
    {
        if (!b.presente || !visible(b.visible)) return;
        BandaGenerada g = generar(b);
        // A band that, with what must follow it, would pass the limit goes to a new page, unless
        // the page holds only headers.
        if (m_y + g.alto + sigue > m_limite + Holgura && !m_paginaVacia) {
            nuevaPagina();
            // Regenerated because PAGINA and other values change with the page.
            g = generar(b); // page numbers and repeated headers change with the page
        }
        // Recorded after any page break, so the row counts on the page where it starts.
        if (fuenteDetalle >= 0) m_filasPagina[static_cast<size_t>(fuenteDetalle)].push_back(filaDetalle);
        while (m_y + g.alto > m_limite + Holgura) {
            const qreal corte = puntoCorte(g, m_limite - m_y);
            // Nothing fits above the first text or picture: the band is printed whole and may run
            // past the footer.
            if (corte <= Holgura) break; // not even one line fits an empty page: print it as it is
            BandaGenerada resto = cortar(g, corte);
            poner(g);
            nuevaPagina();
            g = std::move(resto);
        }
        poner(g);
        // From here on, a band that does not fit moves to a new page instead of being cut.
        m_paginaVacia = false;
    }

    static qreal altoNominal(const BandaPlantilla& b) { return b.presente ? b.alto : 0; }

    void procesarDatos(const DatosPlantilla& d)
    {
        // Bound earlier through fuentePorNombre, so the index is valid.
        const int S = m_fu.indice(d.origen);
        const size_t s = static_cast<size_t>(S);
        // State is saved and restored, so a nested data band does not disturb the band that runs
        // it.
        const int filaAntes = m_fila[s], lineaAntes = m_linea, bandaAntes = m_fuenteBanda;
        const std::vector<int>* rangoAntes = m_rango[s];
        const size_t repetidasAntes = m_repetidas.size();

        std::vector<int> filas;
        const int n = m_fu.fuente(S).filas();
        filas.reserve(static_cast<size_t>(n));
        // The filter is evaluated with each row made current in turn.
        for (int r = 0; r < n; ++r) {
            m_fila[s] = r;
            if (!d.filtro || esVerdadero(evaluar(*d.filtro, *this))) filas.push_back(r);
        }
        // No rows left after the filter: neither header nor footer is printed.
        if (!filas.empty()) {
            m_fuenteBanda = S;
            m_linea = 0;
            // Totals in the header run over the filtered rows; the range points at this local
            // list, which lives until the function returns.
            m_rango[s] = &filas;
            m_fila[s] = filas.front();
            // The header needs room for one detail below it, so it is never left alone at the
            // bottom of a page.
            colocar(d.cabecera, altoNominal(d.detalle));
            if (d.cabecera.presente && d.cabecera.repetir) m_repetidas.push_back(&d.cabecera);
            procesarGrupo(d, d.grupo.get(), filas, 0, filas.size(), S);
            // Headers opened inside this band stop repeating once it ends.
            m_repetidas.resize(repetidasAntes);
            // Nested bands changed the range and row; the footer's totals run over all filtered
            // rows and its fields show the last one.
            m_rango[s] = &filas;
            m_fila[s] = filas.back();
            colocar(d.pie);
        }
        // The previous row, range, line and band are restored for the band that called this one.
        m_fila[s] = filaAntes;
        m_rango[s] = rangoAntes;
        m_linea = lineaAntes;
        m_fuenteBanda = bandaAntes;
    }

    void procesarGrupo(const DatosPlantilla& d, const GrupoPlantilla* g, const std::vector<int>& filas, size_t a,
                       size_t b, int S)
    {
        const size_t s = static_cast<size_t>(S);
        if (!g) {
            // Every row of the range prints one detail; each subordinate data band runs after it,
            // with this row current.
            for (size_t i = a; i < b; ++i) {
                m_fila[s] = filas[i];
                ++m_linea;
                // Set again for every row, as the subordinate bands run in between.
                m_fuenteBanda = S;
                colocar(d.detalle, 0, S, filas[i]);
                for (const DatosPlantilla& sub : d.subordinados) procesarDatos(sub);
            }
            return;
        }
        const std::vector<int>* rangoPadre = m_rango[s];
        const size_t repetidasAntes = m_repetidas.size();
        bool primero = true;
        size_t i = a;
        // Groups are runs of consecutive rows with equal keys; rows are not sorted here, so keys
        // A, B, A give three groups.
        while (i < b) {
            m_fila[s] = filas[i];
            const QVariant clave = evaluar(*g->expresion, *this);
            size_t j = i + 1;
            for (; j < b; ++j) {
                m_fila[s] = filas[j];
                // Compared as QVariant, so equal values of different types can start a new group.
                if (!(evaluar(*g->expresion, *this) == clave)) break;
            }
            // The group's own row list, so its header and footer totals run over it alone; it
            // lives until the end of this iteration.
            const std::vector<int> grupo(filas.begin() + static_cast<std::ptrdiff_t>(i),
                                         filas.begin() + static_cast<std::ptrdiff_t>(j));
            m_rango[s] = &grupo;
            m_fila[s] = filas[i];
            // A group asking for a new page gets one, except the first group and a page holding
            // only headers.
            if (g->nuevaPagina && !primero && !m_paginaVacia) nuevaPagina();
            // The header must have room for one detail and every inner group's header below it.
            qreal sigue = altoNominal(d.detalle);
            for (const GrupoPlantilla* h = g->interior.get(); h; h = h->interior.get()) sigue += altoNominal(h->cabecera);
            colocar(g->cabecera, sigue);
            if (g->cabecera.presente && g->cabecera.repetir) m_repetidas.push_back(&g->cabecera);
            procesarGrupo(d, g->interior.get(), filas, i, j, S);
            m_repetidas.resize(repetidasAntes);
            m_rango[s] = &grupo;
            // The footer shows the group's last row, with totals over the group.
            m_fila[s] = filas[j - 1];
            m_fuenteBanda = S;
            colocar(g->pie);
            i = j;
            primero = false;
        }
        // The enclosing range is restored for the band that called this one.
        m_rango[s] = rangoPadre;
    }
};

} // namespace

// Keeps text printable on one layout: "a\r\nb\tc" becomes "a\nb c".
QString TextoImprimible(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const char16_t u = c.unicode();
        if (u == '\r') {
            if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n')) ++i;
            r += QLatin1Char('\n');
        } else if (u == '\n' || u == '\v' || u == '\f' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            // Vertical tab, form feed and the Unicode line and paragraph separators also become
            // line breaks.
            r += QLatin1Char('\n');
        } else if (u == '\t') {
            r += QLatin1Char(' ');
        } else if (u >= 0x20 && u != 0x7F) {
            // Other control characters, DEL among them, are dropped.
            r += c;
        }
    }
    return r;
}

ElementoInforme::Clase ClaseDeValor(const QVariant& valor, const QString& formato)
{
    // The format's name is the part before the first colon, trimmed and lower-cased.
    const QString nombre = formato.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    const bool fecha = valor.typeId() == QMetaType::QDateTime || valor.typeId() == QMetaType::QDate;
    if (nombre.isEmpty()) {
        // Without a format, booleans are text, other numbers are numbers, dates and date-times are
        // dates.
        if (valor.typeId() == QMetaType::Bool) return ElementoInforme::ClaseTexto;
        if (esNumero(valor)) return ElementoInforme::ClaseNumero;
        if (fecha) return ElementoInforme::ClaseFecha;
        return ElementoInforme::ClaseTexto;
    }
    if (nombre == QLatin1String("importe") || nombre == QLatin1String("moneda") || nombre == QLatin1String("entero"))
        return ElementoInforme::ClaseNumero;
    // "fecha" is a date only with nothing after the colon; "fecha:dd/MM" gives text.
    if (nombre == QLatin1String("fecha") && formato.section(QLatin1Char(':'), 1).isEmpty()) return ElementoInforme::ClaseFecha;
    return ElementoInforme::ClaseTexto;
}

DocumentoInforme generarInforme(const PlantillaInforme& plantilla, const FuentesInforme& fuentes)
{
    // One engine per report: each call starts from an empty document and state.
    return Motor(plantilla, fuentes).generar();
}

} // namespace informe
