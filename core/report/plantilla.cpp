// Reading the report templates; see plantilla.h and informes/README.
#include "plantilla.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>
#include <QXmlStreamReader>

namespace informe {

namespace {

// The XML as a small tree, so that the reader below can look at children in any order.
struct NodoXml {
    // Element name as the reader reports it, without any namespace prefix; compared against the
    // template's element names throughout.
    QString nombre;
    // Line of the start tag, carried into every error raised about this element or its attributes.
    int linea = 0;
    QXmlStreamAttributes atributos;
    // Every run of character data inside the element, concatenated, so text split around child
    // elements is joined and the whitespace between children is kept too.
    QString texto;
    // Child elements in document order; the band and data readers walk them in that order.
    std::vector<NodoXml> hijos;
};

// Turns template XML into a PlantillaInforme. It first builds a NodoXml tree, then reads it
// top-down, and throws ErrorInforme on the first problem. m_nombre labels messages, m_carpeta
// resolves relative image files, and m_ancho supplies default widths for objects.
class Lector {
public:
    Lector(const QString& nombre, const QString& carpeta) : m_nombre(nombre), m_carpeta(carpeta) {}

    // Reads the root's page settings before any band, because m_ancho must be known before objects
    // take their default widths from it.
    std::unique_ptr<PlantillaInforme> leer(const QByteArray& xml)
    {
        const NodoXml raiz = arbol(xml);
        if (raiz.nombre != QLatin1String("informe")) fallo(raiz, QStringLiteral("el elemento principal debe ser <informe>"));
        // Only these attributes may appear on <informe>; any other aborts the read instead of
        // being ignored.
        permitir(raiz, {"titulo", "papel", "orientacion", "margenes", "margenIzquierdo", "margenSuperior",
                        "margenDerecho", "margenInferior", "fuente"});
        auto p = std::make_unique<PlantillaInforme>();
        p->fichero = m_nombre;
        p->carpeta = m_carpeta;
        p->titulo = attr(raiz, "titulo");
        p->papel = papel(raiz, attr(raiz, "papel"));
        // Orientation is matched without regard to case; a missing attribute means vertical.
        const QString o = attr(raiz, "orientacion").toLower();
        if (o == QLatin1String("horizontal")) p->orientacion = QPageLayout::Landscape;
        else if (o.isEmpty() || o == QLatin1String("vertical")) p->orientacion = QPageLayout::Portrait;
        else fallo(raiz, QStringLiteral("orientación \"%1\" desconocida (vertical u horizontal)").arg(o));
        // "margenes" sets all four sides at once; the single-side attributes below then override
        // it. For example, margenes="15" margenIzquierdo="20" gives left 20 and the other three
        // 15. Without either, the PlantillaInforme's own initial margins stay.
        if (tiene(raiz, "margenes")) {
            const qreal m = numero(raiz, "margenes", 10);
            p->margenes = QMarginsF(m, m, m, m);
        }
        p->margenes.setLeft(numero(raiz, "margenIzquierdo", p->margenes.left()));
        p->margenes.setTop(numero(raiz, "margenSuperior", p->margenes.top()));
        p->margenes.setRight(numero(raiz, "margenDerecho", p->margenes.right()));
        p->margenes.setBottom(numero(raiz, "margenInferior", p->margenes.bottom()));
        // With no "fuente" attribute the report font is DejaVu Sans at 9 points, and every band
        // and object inherits from it.
        p->fuente = fuente(raiz, attr(raiz, "fuente"), QFont(QStringLiteral("DejaVu Sans"), 9));
        // Stored before the child loop, since objeto() and the default line end depend on it.
        m_ancho = p->anchoUtil();
        // Rejects margins that leave no width or no height on the chosen paper and orientation.
        if (m_ancho <= 0 || p->tamanoPapel().height() - p->margenes.top() - p->margenes.bottom() <= 0)
            fallo(raiz, QStringLiteral("los márgenes no dejan sitio en el papel"));

        // Top-level bands may appear in any order. banda() rejects a second title, header, footer
        // or summary, while each <datos> element adds a further data section.
        for (const NodoXml& h : raiz.hijos) {
            const QString& n = h.nombre;
            if (n == QLatin1String("titulo")) banda(h, p->titular, p->fuente, {});
            else if (n == QLatin1String("cabeceraPagina")) banda(h, p->cabeceraPagina, p->fuente, {"enPrimeraPagina"});
            else if (n == QLatin1String("piePagina")) banda(h, p->piePagina, p->fuente, {"enPrimeraPagina"});
            else if (n == QLatin1String("resumen")) banda(h, p->resumen, p->fuente, {});
            else if (n == QLatin1String("datos")) p->datos.push_back(datos(h, p->fuente));
            else fallo(h, QStringLiteral("elemento <%1> desconocido en <informe>").arg(n));
        }
        return p;
    }

private:
    // File name or "(texto)", used only in error messages.
    QString m_nombre;
    // Folder against which relative image paths are resolved.
    QString m_carpeta;
    // Usable width from anchoUtil(), set in leer() before any object is read.
    qreal m_ancho = 0;

    // Builds the message from the template name, the line and the reason, then throws. Being
    // [[noreturn]] lets helpers such as booleano and papel end on a call to it without a return.
    [[noreturn]] void fallo(int linea, const QString& que) const
    {
        throw ErrorInforme(QStringLiteral("Plantilla de informe %1, línea %2: %3").arg(m_nombre).arg(linea).arg(que));
    }
    [[noreturn]] void fallo(const NodoXml& n, const QString& que) const { fallo(n.linea, que); }

    // Uses a stack of open elements: each start tag is pushed, and each end tag pops its element
    // and attaches it to its parent. When the stack empties, that element is the root. Character
    // data goes to the innermost open element.
    NodoXml arbol(const QByteArray& xml) const
    {
        QXmlStreamReader r(xml);
        std::vector<NodoXml> pila;
        NodoXml raiz;
        bool hayRaiz = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                NodoXml n;
                n.nombre = r.name().toString();
                n.linea = static_cast<int>(r.lineNumber());
                n.atributos = r.attributes();
                pila.push_back(std::move(n));
            } else if (r.isEndElement()) {
                NodoXml n = std::move(pila.back());
                pila.pop_back();
                if (pila.empty()) {
                    raiz = std::move(n);
                    hayRaiz = true;
                } else {
                    pila.back().hijos.push_back(std::move(n));
                }
            } else if (r.isCharacters() && !pila.empty()) {
                pila.back().texto += r.text();
            }
        }
        // A malformed document stops the loop, and its error is reported at the line where the
        // stream reader stopped.
        if (r.hasError()) fallo(static_cast<int>(r.lineNumber()), QStringLiteral("XML no válido: ") + r.errorString());
        // Input with no element at all (for example an empty file) never sets hayRaiz.
        if (!hayRaiz) fallo(1, QStringLiteral("el fichero está vacío"));
        return raiz;
    }

    // Presence test only; an attribute written as an empty value still counts as present.
    static bool tiene(const NodoXml& n, const char* a) { return n.atributos.hasAttribute(QLatin1String(a)); }
    // Values are trimmed, and a missing attribute reads as an empty string.
    static QString attr(const NodoXml& n, const char* a) { return n.atributos.value(QLatin1String(a)).toString().trimmed(); }

    // Throws on the first attribute of n whose name is not in the list; the names are
    // case-sensitive.
    void permitir(const NodoXml& n, std::initializer_list<const char*> nombres) const
    {
        QSet<QString> ok;
        for (const char* a : nombres) ok.insert(QString::fromLatin1(a));
        for (const QXmlStreamAttribute& a : n.atributos)
            if (!ok.contains(a.name().toString()))
                fallo(n, QStringLiteral("atributo \"%1\" desconocido en <%2>").arg(a.name().toString(), n.nombre));
    }

    // A missing attribute gives the default. A present one must parse, so an empty value is an
    // error. A comma counts as the decimal point: "12,5" reads as 12.5.
    qreal numero(const NodoXml& n, const char* a, qreal defecto) const
    {
        if (!tiene(n, a)) return defecto;
        bool ok = false;
        const qreal v = attr(n, a).replace(',', '.').toDouble(&ok);
        if (!ok) fallo(n, QStringLiteral("\"%1\" no es un número en el atributo %2").arg(attr(n, a), QLatin1String(a)));
        return v;
    }

    // Matched without regard to case, so "Sí", "TRUE" and "1" are all true. Any value other than
    // the listed ones throws.
    bool booleano(const NodoXml& n, const char* a, bool defecto) const
    {
        if (!tiene(n, a)) return defecto;
        const QString v = attr(n, a).toLower();
        if (v == QLatin1String("si") || v == QLatin1String("sí") || v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0")) return false;
        fallo(n, QStringLiteral("el atributo %1 vale \"si\" o \"no\"").arg(QLatin1String(a)));
    }

    // Accepts whatever QColor::fromString understands, such as color names or "#rrggbb"; an
    // invalid result throws.
    QColor color(const NodoXml& n, const char* a, const QColor& defecto) const
    {
        if (!tiene(n, a)) return defecto;
        const QColor c = QColor::fromString(attr(n, a));
        if (!c.isValid()) fallo(n, QStringLiteral("color \"%1\" no válido").arg(attr(n, a)));
        return c;
    }

    // A missing attribute gives nullptr. An expression may be wrapped in brackets: "[total]"
    // compiles as "total". Compilation errors are rethrown with this element's line.
    PNodo expresion(const NodoXml& n, const char* a) const
    {
        if (!tiene(n, a)) return nullptr;
        QString t = attr(n, a);
        if (t.startsWith('[') && t.endsWith(']')) t = t.mid(1, t.size() - 2); // also written in brackets
        try {
            return compilarExpresion(t);
        } catch (const ErrorInforme& e) {
            fallo(n, e.mensaje());
        }
    }

    // Names are matched in upper case, so "carta" and "Letter" both give Letter. Any other value
    // is read as WIDTHxHEIGHT in millimetres: "148x210" becomes "148X210", splits on 'X', and
    // gives 148 by 210. A comma may serve as the decimal point.
    QPageSize papel(const NodoXml& n, const QString& t) const
    {
        const QString v = t.toUpper();
        if (v.isEmpty() || v == QLatin1String("A4")) return QPageSize(QPageSize::A4);
        if (v == QLatin1String("A3")) return QPageSize(QPageSize::A3);
        if (v == QLatin1String("A5")) return QPageSize(QPageSize::A5);
        if (v == QLatin1String("A6")) return QPageSize(QPageSize::A6);
        if (v == QLatin1String("CARTA") || v == QLatin1String("LETTER")) return QPageSize(QPageSize::Letter);
        if (v == QLatin1String("LEGAL") || v == QLatin1String("OFICIO")) return QPageSize(QPageSize::Legal);
        const QStringList p = v.split('X');
        if (p.size() == 2) {
            bool ok1 = false, ok2 = false;
            const qreal w = p[0].trimmed().replace(',', '.').toDouble(&ok1);
            const qreal h = p[1].trimmed().replace(',', '.').toDouble(&ok2);
            if (ok1 && ok2 && w > 0 && h > 0) return QPageSize(QSizeF(w, h), QPageSize::Millimeter);
        }
        fallo(n, QStringLiteral("papel \"%1\" desconocido (A4, A3, A5, A6, Carta, Legal o ANCHOxALTO en mm)").arg(t));
    }

    // "Familia, tamaño, negrita, cursiva, subrayado": each item may be left out; what is not
    // given comes from the enclosing band or report.
    QFont fuente(const NodoXml& n, const QString& t, const QFont& base) const
    {
        // An empty text keeps the inherited font unchanged.
        if (t.isEmpty()) return base;
        QFont f = base;
        const QStringList partes = t.split(',');
        // Items are taken in order. A positive number sets the size, the style words set flags,
        // and "normal" clears all three flags. An unknown word is the family only in first
        // position. "Arial, 11, negrita" gives Arial, 11 pt, bold, while "negrita, Arial" throws.
        for (int i = 0; i < partes.size(); ++i) {
            const QString p = partes[i].trimmed();
            const QString l = p.toLower();
            bool esNum = false;
            const qreal tam = QString(p).replace(',', '.').toDouble(&esNum);
            if (p.isEmpty()) continue;
            if (esNum && tam > 0) f.setPointSizeF(tam);
            else if (l == QLatin1String("negrita")) f.setBold(true);
            else if (l == QLatin1String("normal")) { f.setBold(false); f.setItalic(false); f.setUnderline(false); }
            else if (l == QLatin1String("cursiva")) f.setItalic(true);
            else if (l == QLatin1String("subrayado")) f.setUnderline(true);
            else if (i == 0) f.setFamily(p);
            else fallo(n, QStringLiteral("fuente \"%1\" no válida").arg(t));
        }
        return f;
    }

    // Checks the attributes first, rejects a band given twice, and then reads its objects with the
    // band's font, which inherits from fuenteBase.
    void banda(const NodoXml& n, BandaPlantilla& b, const QFont& fuenteBase, std::initializer_list<const char*> extra) const
    {
        QSet<QString> ok{"alto", "visible", "fuente"};
        for (const char* a : extra) ok.insert(QString::fromLatin1(a));
        for (const QXmlStreamAttribute& a : n.atributos)
            if (!ok.contains(a.name().toString()))
                fallo(n, QStringLiteral("atributo \"%1\" desconocido en <%2>").arg(a.name().toString(), n.nombre));
        if (b.presente) fallo(n, QStringLiteral("<%1> repetido").arg(n.nombre));
        b.presente = true;
        b.lineaFichero = n.linea;
        b.alto = numero(n, "alto", 0);
        if (b.alto < 0) fallo(n, QStringLiteral("alto negativo"));
        b.visible = expresion(n, "visible");
        // "repetir" and "enPrimeraPagina" are only accepted when the caller lists them in extra;
        // otherwise these defaults always apply.
        b.repetir = booleano(n, "repetir", false);
        b.enPrimeraPagina = booleano(n, "enPrimeraPagina", true);
        const QFont f = fuente(n, attr(n, "fuente"), fuenteBase);
        for (const NodoXml& h : n.hijos) b.objetos.push_back(objeto(h, f));
    }

    // Position and size are read for every kind of object before the element name is checked.
    // Omitted, ancho fills the rest of the usable width: with a usable width of 190 and x=40,
    // ancho is 150.
    ObjetoPlantilla objeto(const NodoXml& n, const QFont& fuenteBase) const
    {
        ObjetoPlantilla o;
        o.lineaFichero = n.linea;
        o.visible = expresion(n, "visible");
        const qreal x = numero(n, "x", 0), y = numero(n, "y", 0);
        const qreal ancho = numero(n, "ancho", m_ancho - x), alto = numero(n, "alto", 0);
        o.rect = QRectF(x, y, ancho, alto);
        if (n.nombre == QLatin1String("texto")) {
            permitir(n, {"x", "y", "ancho", "alto", "visible", "fuente", "alineacion", "vertical", "ajuste", "estirar",
                         "relleno", "color", "fondo", "borde", "grosorBorde", "colorBorde", "formato"});
            o.tipo = ObjetoPlantilla::Texto;
            try {
                // Both the text and its format are checked here, so a bad field reference or
                // format is reported at this element's line.
                o.texto = compilarTexto(n.texto);
                o.formato = attr(n, "formato");
                comprobarFormato(o.formato);
            } catch (const ErrorInforme& e) {
                fallo(n, e.mensaje());
            }
            o.fuente = fuente(n, attr(n, "fuente"), fuenteBase);
            // Defaults to left alignment, vertically centred; the horizontal and vertical parts
            // are combined below.
            Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
            const QString a = attr(n, "alineacion").toLower();
            if (a == QLatin1String("centro")) h = Qt::AlignHCenter;
            else if (a == QLatin1String("derecha")) h = Qt::AlignRight;
            else if (!a.isEmpty() && a != QLatin1String("izquierda"))
                fallo(n, QStringLiteral("alineación \"%1\" desconocida (izquierda, centro, derecha)").arg(a));
            const QString va = attr(n, "vertical").toLower();
            if (va == QLatin1String("arriba")) v = Qt::AlignTop;
            else if (va == QLatin1String("abajo")) v = Qt::AlignBottom;
            else if (!va.isEmpty() && va != QLatin1String("centro"))
                fallo(n, QStringLiteral("alineación vertical \"%1\" desconocida (arriba, centro, abajo)").arg(va));
            o.alineacion = h | v;
            o.ajuste = booleano(n, "ajuste", false);
            o.estirar = booleano(n, "estirar", false);
            o.relleno = numero(n, "relleno", 0.5);
            o.color = color(n, "color", Qt::black);
            o.fondo = color(n, "fondo", QColor());
            o.grosorBorde = numero(n, "grosorBorde", 0.2);
            o.colorBorde = color(n, "colorBorde", Qt::black);
            // A comma-separated list of sides, case-insensitive and combinable (for example
            // "arriba,abajo"). "ninguno" adds nothing.
            for (const QString& lado : attr(n, "borde").toLower().split(',', Qt::SkipEmptyParts)) {
                const QString l = lado.trimmed();
                if (l == QLatin1String("todo")) o.bordes |= BordeTodo;
                else if (l == QLatin1String("izquierda")) o.bordes |= BordeIzquierda;
                else if (l == QLatin1String("arriba")) o.bordes |= BordeArriba;
                else if (l == QLatin1String("derecha")) o.bordes |= BordeDerecha;
                else if (l == QLatin1String("abajo")) o.bordes |= BordeAbajo;
                else if (l != QLatin1String("ninguno"))
                    fallo(n, QStringLiteral("borde \"%1\" desconocido (todo, izquierda, arriba, derecha, abajo)").arg(l));
            }
            // A text with no positive height is accepted only if it may stretch.
            if (o.rect.height() <= 0 && !o.estirar) fallo(n, QStringLiteral("el texto necesita un alto"));
        } else if (n.nombre == QLatin1String("linea")) {
            permitir(n, {"x1", "y1", "x2", "y2", "grosor", "color", "visible", "estirar"});
            o.tipo = ObjetoPlantilla::Linea;
            // Defaults draw a horizontal rule across the full usable width: x2 takes m_ancho and
            // y2 repeats y1.
            o.linea = QLineF(numero(n, "x1", 0), numero(n, "y1", 0), numero(n, "x2", m_ancho), numero(n, "y2", numero(n, "y1", 0)));
            o.grosor = numero(n, "grosor", 0.2);
            o.color = color(n, "color", Qt::black);
            o.estirar = booleano(n, "estirar", false);
        } else if (n.nombre == QLatin1String("rectangulo")) {
            permitir(n, {"x", "y", "ancho", "alto", "grosor", "color", "fondo", "visible", "estirar"});
            o.tipo = ObjetoPlantilla::Rectangulo;
            o.grosor = numero(n, "grosor", 0.2);
            o.color = color(n, "color", Qt::black);
            o.fondo = color(n, "fondo", QColor());
            o.estirar = booleano(n, "estirar", false);
        } else if (n.nombre == QLatin1String("imagen")) {
            permitir(n, {"x", "y", "ancho", "alto", "origen", "fichero", "ajuste", "visible"});
            o.tipo = ObjetoPlantilla::Imagen;
            // Comparing the two presence tests rejects both "both given" and "neither given".
            if (tiene(n, "origen") == tiene(n, "fichero"))
                fallo(n, QStringLiteral("la imagen lleva un origen (campo) o un fichero"));
            o.origenImagen = expresion(n, "origen");
            if (tiene(n, "fichero")) {
                // A relative file path is taken from the template's folder. The image is loaded
                // while reading, so a missing file fails the whole template.
                const QString ruta = QFileInfo(attr(n, "fichero")).isAbsolute() ? attr(n, "fichero")
                                                                                 : m_carpeta + '/' + attr(n, "fichero");
                if (!o.imagenFichero.load(ruta)) fallo(n, QStringLiteral("no se puede leer la imagen %1").arg(ruta));
            }
            // Any value other than "estirar", "proporcional" or empty throws. Empty and
            // "proporcional" leave o.proporcional as initialized.
            const QString aj = attr(n, "ajuste").toLower();
            if (aj == QLatin1String("estirar")) o.proporcional = false;
            else if (!aj.isEmpty() && aj != QLatin1String("proporcional"))
                fallo(n, QStringLiteral("ajuste de imagen \"%1\" desconocido (proporcional, estirar)").arg(aj));
            // alto defaults to 0, so an image needs an explicit height. A width can become
            // non-positive when x reaches the usable width.
            if (o.rect.width() <= 0 || o.rect.height() <= 0) fallo(n, QStringLiteral("la imagen necesita ancho y alto"));
        } else {
            fallo(n, QStringLiteral("objeto <%1> desconocido (texto, linea, rectangulo, imagen)").arg(n.nombre));
        }
        return o;
    }

    // Reads the group's expression and its header and footer, and recurses into at most one inner
    // group. Any other child goes into resto, which is shared by every nesting level so that
    // datos() reports the first stray element found.
    std::unique_ptr<GrupoPlantilla> grupo(const NodoXml& n, const QFont& f, std::vector<const NodoXml*>& resto) const
    {
        permitir(n, {"expresion", "nuevaPagina"});
        auto g = std::make_unique<GrupoPlantilla>();
        if (!tiene(n, "expresion")) fallo(n, QStringLiteral("el grupo necesita una expresión"));
        g->expresion = expresion(n, "expresion");
        g->nuevaPagina = booleano(n, "nuevaPagina", false);
        for (const NodoXml& h : n.hijos) {
            if (h.nombre == QLatin1String("cabecera")) banda(h, g->cabecera, f, {"repetir"});
            else if (h.nombre == QLatin1String("pie")) banda(h, g->pie, f, {});
            else if (h.nombre == QLatin1String("grupo")) {
                if (g->interior) fallo(h, QStringLiteral("un grupo contiene como mucho otro grupo"));
                g->interior = grupo(h, f, resto);
            } else {
                resto.push_back(&h);
            }
        }
        return g;
    }

    // Reads one data section: its source name, an optional filter and its bands. Nested <datos>
    // are read recursively into subordinados, and at most one group chain is allowed.
    DatosPlantilla datos(const NodoXml& n, const QFont& f) const
    {
        permitir(n, {"origen", "filtro"});
        DatosPlantilla d;
        d.lineaFichero = n.linea;
        d.origen = attr(n, "origen");
        if (d.origen.isEmpty()) fallo(n, QStringLiteral("<datos> necesita el origen (nombre del conjunto de datos)"));
        d.filtro = expresion(n, "filtro");
        for (const NodoXml& h : n.hijos) {
            if (h.nombre == QLatin1String("cabecera")) banda(h, d.cabecera, f, {"repetir"});
            else if (h.nombre == QLatin1String("detalle")) banda(h, d.detalle, f, {});
            else if (h.nombre == QLatin1String("pie")) banda(h, d.pie, f, {});
            else if (h.nombre == QLatin1String("datos")) d.subordinados.push_back(datos(h, f));
            else if (h.nombre == QLatin1String("grupo")) {
                if (d.grupo) fallo(h, QStringLiteral("los grupos se anidan unos dentro de otros, no uno tras otro"));
                std::vector<const NodoXml*> resto;
                d.grupo = grupo(h, f, resto);
                if (!resto.empty())
                    fallo(*resto.front(), QStringLiteral("elemento <%1> desconocido en <grupo>").arg(resto.front()->nombre));
            } else {
                fallo(h, QStringLiteral("elemento <%1> desconocido en <datos>").arg(h.nombre));
            }
        }
        // A section must print something per record: a detail band, a subordinate section or a
        // group.
        if (!d.detalle.presente && d.subordinados.empty() && !d.grupo)
            fallo(n, QStringLiteral("<datos> necesita una banda <detalle>"));
        return d;
    }
};

} // namespace

// The paper size in millimetres, with width and height swapped for landscape: A4 210x297 becomes
// 297x210.
QSizeF PlantillaInforme::tamanoPapel() const
{
    const QSizeF s = papel.size(QPageSize::Millimeter);
    return orientacion == QPageLayout::Landscape ? s.transposed() : s;
}

std::unique_ptr<PlantillaInforme> leerPlantillaDeTexto(const QByteArray& xml, const QString& carpeta, const QString& nombre)
{
    // A template read from memory with no name is labelled "(texto)" in messages; carpeta still
    // resolves relative image files.
    return Lector(nombre.isEmpty() ? QStringLiteral("(texto)") : nombre, carpeta).leer(xml);
}

std::unique_ptr<PlantillaInforme> leerPlantilla(const QString& fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorInforme(QStringLiteral("No se puede leer la plantilla de informe %1: %2").arg(fichero, f.errorString()));
    // The template's own directory becomes the folder, so relative image paths resolve next to the
    // template file.
    return leerPlantillaDeTexto(f.readAll(), QFileInfo(fichero).absolutePath(), fichero);
}

} // namespace informe
