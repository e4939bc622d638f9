// The Word merge engine; see combinar.h.
#include "combinar.h"
#include "ui_combinarprogreso.h"

#include "documents/plantillas.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/settings/ajustes.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"
#include "platform/docx.h"
#include "platform/escritorio.h"
#include "platform/ficheroentero.h"
#include "platform/rtf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryFile>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dx = plataforma::docx;

namespace {

// Error texts raised by buscarBloques. The two block markers that follow are matched exactly,
// capitals included, with one space inside the end marker.
const QString kFueraDeTabla = QStringLiteral("Para poder repetir un registro debe estar dentro de una tabla");
const QString kFaltaFin = QStringLiteral("Falta el comando \"#$Fin Repetir#\"");
const QString kBloquesSolapados = QStringLiteral("Dos bloques \"#$Repetir#\" no pueden compartir filas de una tabla");
const QString kRepetir = QStringLiteral("#$Repetir#");
const QString kFinRepetir = QStringLiteral("#$Fin Repetir#");
const QString kDesconocido = QStringLiteral("???");

// Indexed by QDate::month() minus one. kDias is indexed by QDate::dayOfWeek() minus one, which
// counts Monday as 1, matching the order of its names.
const char* const kMeses[] = {"enero", "febrero", "marzo",     "abril",   "mayo",      "junio",
                              "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
const char* const kDias[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

QString mes(const QDate& d) { return QString::fromUtf8(kMeses[d.month() - 1]); }

// The Word searches of the engine as regular expressions over a paragraph's text. A search never
// runs across a tab, a line break or a picture (kSeparador).
const QRegularExpression& reRegistrarTotal()
{
    // Upper-case TOTAL declares a column's total. registrarTotales rewrites each match to the
    // mixed-case form that reTotal finds, so the sum is written only after every row has been
    // added.
    static const QRegularExpression re(QStringLiteral("#\\$TOTAL\\([A-Za-z0-9,()_*]+\\)#"));
    return re;
}
const QRegularExpression& reTotal()
{
    static const QRegularExpression re(QStringLiteral("#\\$Total\\([A-Za-z0-9,()_*]+\\)#"));
    return re;
}
// Fields and counters are searched in one pass, so that what a value writes is never taken
// for a placeholder.
const QRegularExpression& reCampoOContador()
{
    // The first alternative is a counter such as "#$NumReg#". The second is a field, optionally
    // followed by ",format". Its first character after '#' may be neither '$' nor the picture
    // separator, and at least one more character from the class must follow, so "#A#" is not
    // taken.
    static const QRegularExpression re(QStringLiteral("#\\$[A-Za-z0-9_]+#|#[^$\\x{FFFC}][A-Za-z0-9,_*]+#"));
    return re;
}

QString textoPlano(const ValorCampo& v)
{
    // A null value gives empty text whatever its type.
    if (v.esNulo()) return {};
    switch (v.def().tipo) {
    case fb::Tipo::Flotante: {
        // As the platform wrote a float: up to 15 significant digits, the program's decimal
        // separator, no thousands.
        QString t = QString::number(v.flotante(), 'g', 15);
        // The exponent is rewritten after the decimal swap: 0.1 gives "0,1" with a comma
        // separator, 1e+20 gives "1E20" and 1e-07 gives "1E-07".
        t.replace(QLatin1Char('.'), formatoNumeros().separadorDecimal);
        t.replace(QStringLiteral("e+"), QStringLiteral("E"));
        t.replace(QLatin1Char('e'), QLatin1Char('E'));
        return t;
    }
    case fb::Tipo::Blob:
        // Binary column bytes are read as UTF-8 text.
        return QString::fromUtf8(v.bytes());
    default:
        return v.valor().toString();
    }
}

// The column as a float, as the platform read one: null numbers are 0; a text must be a number
// written with the program's decimal separator.
bool flotante(const ValorCampo& v, double& resultado)
{
    switch (v.def().tipo) {
    case fb::Tipo::Entero:
    case fb::Tipo::Entero64:
    case fb::Tipo::Flotante:
        // Numeric columns always succeed; a null number counts as 0, so totals and number formats
        // never skip it.
        resultado = v.esNulo() ? 0.0 : v.flotante();
        return true;
    case fb::Tipo::Texto:
    case fb::Tipo::BlobTexto: {
        QString t = v.valor().toString().trimmed();
        // Empty or null text fails, and rellenarCampo then writes the plain text instead of a
        // formatted number.
        if (t.isEmpty()) return false;
        // With ',' as the separator, " 12,5 " trims to "12,5", becomes "12.5" and parses to 12.5.
        // "1.234,5" becomes "1.234.5" and fails.
        t.replace(formatoNumeros().separadorDecimal, QLatin1Char('.'));
        bool ok = false;
        resultado = t.toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// The font and size most of a note is written in are the notes editor's own, not a choice: that
// text takes the letter's font and size (those of the placeholder). A font or size the note
// gives only to some of its text was set on purpose and stays.
QList<dx::Fragmento> sinFormatoDeFondo(QList<dx::Fragmento> fragmentos)
{
    // Counts characters per font name and per size in half points, so 10.5 pt is key 21 and 10.4
    // pt also rounds into 21.
    QHash<QString, qsizetype> porFuente;
    QHash<int, qsizetype> porTamano;
    for (const dx::Fragmento& f : fragmentos) {
        porFuente[f.fuente] += f.texto.size();
        porTamano[qRound(f.puntos * 2)] += f.texto.size();
    }
    // Returns the key with the largest count. On a tie the first one met wins, and QHash iteration
    // order is unspecified.
    auto mayor = [](const auto& cuenta) {
        auto mejor = cuenta.constBegin();
        for (auto it = cuenta.constBegin(); it != cuenta.constEnd(); ++it)
            if (it.value() > mejor.value()) mejor = it;
        return mejor.key();
    };
    // Checked before mayor is called, because mayor would read constBegin of an empty hash.
    if (fragmentos.isEmpty()) return fragmentos;
    const QString fuente = mayor(porFuente);
    const int tamano = mayor(porTamano);
    // An empty font and a zero size mark text that takes the placeholder's format. For example,
    // 200 characters at 10 pt and 12 at 14 pt: the 10 pt text loses its size, the 14 pt text keeps
    // it.
    for (dx::Fragmento& f : fragmentos) {
        if (f.fuente == fuente) f.fuente.clear();
        if (qRound(f.puntos * 2) == tamano) f.puntos = 0;
    }
    return fragmentos;
}

// Searches from n's parent upward, so n itself never matches. The nearest match wins, so a nested
// table's row is found before the outer table's.
pugi::xml_node ancestro(pugi::xml_node n, const char* nombre)
{
    for (pugi::xml_node a = n.parent(); a; a = a.parent())
        if (std::strcmp(a.name(), nombre) == 0) return a;
    return {};
}

// Each node's paragraphs are appended in node order, so the result is in document order when the
// nodes are.
std::vector<pugi::xml_node> parrafosDe(const std::vector<pugi::xml_node>& nodos)
{
    std::vector<pugi::xml_node> r;
    for (const pugi::xml_node& n : nodos) {
        const std::vector<pugi::xml_node> p = dx::Parrafos(n);
        r.insert(r.end(), p.begin(), p.end());
    }
    return r;
}

// A block of table rows to repeat.
struct Bloque {
    // The table element holding the rows, followed by its contiguous w:tr children from the first
    // marked row to the last, in table order.
    pugi::xml_node tabla;
    std::vector<pugi::xml_node> filas;
};

// Holds the state of one merge; CombinarDocumento builds a new one for every call.
class Fusion {
public:
    Fusion(Consulta& datos, const ContextoCombinacion& contexto) : m_datos(datos), m_ctx(contexto) {}

    QByteArray ejecutar(const QByteArray& plantilla);

private:
    using Manejador = std::function<void(dx::TextoParrafo&, int inicio, int longitud, const QString& hallado)>;

    int fusionarRegistro(const std::vector<pugi::xml_node>& copia, int fila);
    std::vector<Bloque> buscarBloques(const std::vector<pugi::xml_node>& copia);
    void pasada(const std::vector<pugi::xml_node>& parrafos, const QRegularExpression& re, const Manejador& m);
    void registrarTotales(const std::vector<pugi::xml_node>& parrafos);
    void sustituirTotales(const std::vector<pugi::xml_node>& parrafos);
    void sustituirCamposYContadores(const std::vector<pugi::xml_node>& parrafos);
    void sustituirCampo(dx::TextoParrafo& tp, int inicio, int longitud, const QString& marcador);
    void rellenarCampo(dx::TextoParrafo& tp, int inicio, int longitud, const QString& marcador);
    QString sustituirContador(const QString& marcador) const;
    void acumularTotales();
    void prepararCopia(const std::vector<pugi::xml_node>& nodos, bool quitarMarcadores);
    void irAFila(int fila);
    void avisar(int numero);

    Consulta& m_datos;
    const ContextoCombinacion& m_ctx;
    // m_total is the row count of the whole query, m_numero the 1-based row being filled (used by
    // NumReg and error texts), and m_ultimoId the highest picture id given so far.
    int m_total = 0;
    int m_numero = 0;
    int m_ultimoId = 0;
    // Cleared and refilled for each copy by fusionarRegistro.
    QMap<QString, TCampoTotal> m_totales; // by upper-case column name
};

void Fusion::irAFila(int fila) { m_datos.irAFila(fila); }

void Fusion::avisar(int numero)
{
    // The progress hook is optional and gets the row just filled and the query's row count.
    if (m_ctx.progreso) m_ctx.progreso(numero, m_total);
}

QByteArray Fusion::ejecutar(const QByteArray& plantilla)
{
    dx::Paquete paquete;
    QString error;
    // An unreadable package throws ErrorInforme carrying the loader's message.
    if (!paquete.cargar(plantilla, &error))
        throw ErrorInforme(QStringLiteral("La plantilla no es un documento de Word (.docx) válido: %1").arg(error));
    pugi::xml_node cuerpo = paquete.cuerpo();

    // Pictures need ids of their own in every copy.
    for (pugi::xpath_node x : paquete.documento().select_nodes("//wp:docPr"))
        m_ultimoId = std::max(m_ultimoId, x.node().attribute("id").as_int());

    // The template is the body without its last section properties, which stay at the end.
    pugi::xml_node seccion = cuerpo.last_child();
    // Only a trailing w:sectPr counts as the section; without one, copies are appended at the
    // body's end.
    if (std::strcmp(seccion.name(), "w:sectPr") != 0) seccion = pugi::xml_node();
    pugi::xml_document modelo;
    for (pugi::xml_node c = cuerpo.first_child(); c;) {
        // The next sibling is taken before removal, because a removed node no longer links to its
        // siblings.
        pugi::xml_node siguiente = c.next_sibling();
        if (c != seccion) {
            modelo.append_copy(c);
            cuerpo.remove_child(c);
        }
        c = siguiente;
    }

    // Everything is read before filasLeidas, so the count covers the whole result and not just
    // what was fetched so far.
    m_datos.leerTodo();
    m_total = m_datos.filasLeidas();
    int fila = 0;
    int copias = 0;
    // Each pass consumes either one row (a template without blocks gives one copy per row) or all
    // rows (blocks return m_total). With zero rows, the body keeps only its section properties.
    while (fila < m_total) {
        if (copias > 0) {
            // Every copy after the first is preceded by a paragraph holding a page break, placed
            // before the section properties.
            pugi::xml_node salto = seccion ? cuerpo.insert_child_before("w:p", seccion) : cuerpo.append_child("w:p");
            salto.append_child("w:r").append_child("w:br").append_attribute("w:type") = "page";
        }
        std::vector<pugi::xml_node> copia;
        for (pugi::xml_node c = modelo.first_child(); c; c = c.next_sibling())
            copia.push_back(seccion ? cuerpo.insert_copy_before(c, seccion) : cuerpo.append_copy(c));
        // Picture ids are renumbered in every copy, the first included. Bookmarks are stripped
        // from all but the first, so their names stay unique.
        prepararCopia(copia, copias > 0);
        fila = fusionarRegistro(copia, fila);
        ++copias;
    }
    const QByteArray salida = paquete.guardar();
    if (salida.isEmpty()) throw ErrorInforme(QStringLiteral("No se ha podido escribir el documento"));
    return salida;
}

// A copy gets new ids for its pictures; bookmarks stay in the first copy only.
void Fusion::prepararCopia(const std::vector<pugi::xml_node>& nodos, bool quitarMarcadores)
{
    for (const pugi::xml_node& n : nodos) {
        // Ids count up from the highest id in the template, so no two pictures in the output share
        // one.
        for (pugi::xpath_node x : n.select_nodes(".//wp:docPr")) x.node().attribute("id").set_value(++m_ultimoId);
        if (!quitarMarcadores) continue;
        std::vector<pugi::xml_node> marcadores;
        // Bookmarks are collected first and removed after the search is done.
        for (pugi::xpath_node x : n.select_nodes(".//w:bookmarkStart | .//w:bookmarkEnd")) marcadores.push_back(x.node());
        for (pugi::xml_node m : marcadores) m.parent().remove_child(m);
    }
}

void Fusion::pasada(const std::vector<pugi::xml_node>& parrafos, const QRegularExpression& re, const Manejador& m)
{
    // From the last paragraph back: a paragraph of a text box comes after the one holding it, so
    // the holder's changes never touch a paragraph still to be read.
    for (auto it = parrafos.rbegin(); it != parrafos.rend(); ++it) {
        dx::TextoParrafo tp(*it);
        struct Hallazgo {
            int inicio, longitud;
            QString texto;
        };
        std::vector<Hallazgo> hallados;
        // All matches are collected before any change. Replacing from the last match back keeps
        // the offsets of earlier matches valid.
        auto i = re.globalMatch(tp.texto());
        while (i.hasNext()) {
            const QRegularExpressionMatch h = i.next();
            hallados.push_back({static_cast<int>(h.capturedStart()), static_cast<int>(h.capturedLength()), h.captured()});
        }
        // From the end back, so that what a value writes is never searched again.
        for (auto h = hallados.rbegin(); h != hallados.rend(); ++h) m(tp, h->inicio, h->longitud, h->texto);
    }
}

int Fusion::fusionarRegistro(const std::vector<pugi::xml_node>& copia, int fila)
{
    m_totales.clear();
    // Runs over the whole copy before blocks are found, so a TOTAL declared in a block row is
    // rewritten before that row is cloned, and every clone later shows the final sum.
    registrarTotales(parrafosDe(copia));
    const std::vector<Bloque> bloques = buscarBloques(copia);

    // A template without blocks fills one copy from one row. acumularTotales is not called on this
    // path, so totals keep the value they had when registered.
    if (bloques.empty()) {
        irAFila(fila);
        m_numero = fila + 1;
        const std::vector<pugi::xml_node> parrafos = parrafosDe(copia);
        sustituirTotales(parrafos);
        sustituirCamposYContadores(parrafos);
        avisar(m_numero);
        return fila + 1;
    }

    // What lies outside the blocks is filled from the first row (the first pass of the first
    // block reaches the whole document).
    QSet<size_t> filasBloque;
    for (const Bloque& b : bloques)
        for (const pugi::xml_node& f : b.filas) filasBloque.insert(f.hash_value());
    std::vector<pugi::xml_node> fuera;
    for (const pugi::xml_node& p : parrafosDe(copia)) {
        bool dentro = false;
        // A paragraph counts as outside unless one of its ancestor rows is a block row. Other rows
        // of the same table are therefore filled from the first row.
        for (pugi::xml_node a = p.parent(); a && !dentro; a = a.parent())
            dentro = std::strcmp(a.name(), "w:tr") == 0 && filasBloque.contains(a.hash_value());
        if (!dentro) fuera.push_back(p);
    }
    irAFila(0);
    m_numero = 1;
    sustituirCamposYContadores(fuera);

    // Every block walks every row; the totals keep adding from one block to the next.
    for (Bloque b : bloques) {
        // Clones go after the anchor, which then moves to the clone. For template rows R1 and R2
        // and three data rows, the table becomes R1 R2 1a 1b 2a 2b 3a 3b, and R1 and R2 are
        // removed afterwards.
        pugi::xml_node ancla = b.filas.back();
        for (int k = 0; k < m_total; ++k) {
            irAFila(k);
            m_numero = k + 1;
            // Every block adds every row. With two blocks and IMPORTE values 10, 20 and 30, the
            // IMPORTE total reaches 120.
            acumularTotales();
            std::vector<pugi::xml_node> nuevas;
            for (const pugi::xml_node& f : b.filas) {
                ancla = b.tabla.insert_copy_after(f, ancla);
                nuevas.push_back(ancla);
            }
            prepararCopia(nuevas, true);
            // Only the new rows' paragraphs are filled, from row k, so m_numero gives them 1, 2
            // and onward.
            sustituirCamposYContadores(parrafosDe(nuevas));
            avisar(m_numero);
        }
        for (const pugi::xml_node& f : b.filas) b.tabla.remove_child(f);
    }
    // Totals are written last over the whole copy, outside paragraphs and cloned rows alike, once
    // all sums are complete.
    sustituirTotales(parrafosDe(copia));
    // Returning m_total ends ejecutar's loop after this single copy.
    return m_total;
}

std::vector<Bloque> Fusion::buscarBloques(const std::vector<pugi::xml_node>& copia)
{
    std::vector<Bloque> bloques;
    QSet<size_t> usadas;
    // Each start marker found is erased and the paragraph list is rebuilt, so the next search
    // finds the next block. The loop ends when none is left.
    for (;;) {
        const std::vector<pugi::xml_node> parrafos = parrafosDe(copia);
        size_t ip = 0;
        int pos = -1;
        for (; ip < parrafos.size(); ++ip) {
            pos = static_cast<int>(dx::TextoParrafo(parrafos[ip]).texto().indexOf(kRepetir));
            if (pos >= 0) break;
        }
        if (pos < 0) break;
        dx::TextoParrafo(parrafos[ip]).reemplazar(pos, static_cast<int>(kRepetir.size()), QString());
        const pugi::xml_node fila1 = ancestro(parrafos[ip], "w:tr");
        // A start marker outside any table row throws.
        if (!fila1) throw ErrorInforme(kFueraDeTabla);

        // The end marker, searched forward from the start marker and then from the top.
        pugi::xml_node pFin;
        int posFin = -1;
        const size_t n = parrafos.size();
        // k runs up to n inclusive. It reads the start paragraph from pos, then the following
        // paragraphs, wraps to the top, and ends by re-reading the start paragraph from its
        // beginning. For n=4 and ip=2: 2 (from pos), 3, 0, 1, 2 (from 0).
        for (size_t k = 0; k <= n && posFin < 0; ++k) {
            const pugi::xml_node p = parrafos[(ip + k) % n];
            const QString t = dx::TextoParrafo(p).texto();
            posFin = static_cast<int>(k == 0 ? t.indexOf(kFinRepetir, pos) : t.indexOf(kFinRepetir));
            if (posFin >= 0) pFin = p;
        }
        if (posFin < 0) throw ErrorInforme(kFaltaFin);
        dx::TextoParrafo(pFin).reemplazar(posFin, static_cast<int>(kFinRepetir.size()), QString());
        const pugi::xml_node fila2 = ancestro(pFin, "w:tr");
        // The end marker must sit in a row of the same table element. A row of a table nested
        // inside it has another parent and throws.
        if (!fila2 || fila2.parent() != fila1.parent()) throw ErrorInforme(kFueraDeTabla);

        Bloque b;
        b.tabla = fila1.parent();
        bool dentro = false;
        // Rows are walked from the top, and whichever marked row comes first opens the block. An
        // end marker above the start still gives the rows between them, and a single marked row
        // gives a one-row block.
        for (pugi::xml_node f = b.tabla.child("w:tr"); f; f = f.next_sibling("w:tr")) {
            const bool extremo = f == fila1 || f == fila2;
            if (extremo && !dentro) {
                dentro = true;
                b.filas.push_back(f);
                if (fila1 == fila2) break;
                continue;
            }
            if (dentro) b.filas.push_back(f);
            if (extremo) break;
        }
        for (const pugi::xml_node& f : b.filas) {
            // A row already claimed by an earlier block throws the overlap error.
            if (usadas.contains(f.hash_value())) throw ErrorInforme(kBloquesSolapados);
            usadas.insert(f.hash_value());
        }
        bloques.push_back(b);
    }
    return bloques;
}

void Fusion::registrarTotales(const std::vector<pugi::xml_node>& parrafos)
{
    pasada(parrafos, reRegistrarTotal(), [this](dx::TextoParrafo& tp, int inicio, int longitud, const QString& h) {
        // "#$TOTAL(IMPORTE,2)#": the column up to the first comma, the decimals after it.
        const QString dentro = h.mid(8, h.size() - 10);
        const int coma = static_cast<int>(dentro.indexOf(QLatin1Char(',')));
        TCampoTotal t;
        t.Campo = coma < 0 ? dentro : dentro.left(coma);
        bool ok = false;
        // Without a comma, toInt is never called and ok stays false. A non-number after the comma
        // also gives 0 decimals.
        t.Decimales = coma < 0 ? 0 : dentro.mid(coma + 1).toInt(&ok);
        if (!ok) t.Decimales = 0;
        // One total per column: a template may total several columns.
        m_totales.insert(t.Campo.toUpper(), t);
        // "#$TOTAL(IMPORTE,2)#" becomes "#$Total(IMPORTE,2)#", which reTotal matches but
        // reRegistrarTotal does not.
        tp.reemplazar(inicio, longitud, QStringLiteral("#$Total(") + h.mid(8));
    });
}

void Fusion::acumularTotales()
{
    for (TCampoTotal& t : m_totales) {
        double v = 0;
        // A column missing from the query, or one that is not a number, adds 0.
        if (!m_datos.tieneCampo(t.Campo) || !flotante(m_datos.campo(t.Campo).leer(), v)) v = 0;
        t.ValorAcumulado += v;
    }
}

void Fusion::sustituirTotales(const std::vector<pugi::xml_node>& parrafos)
{
    pasada(parrafos, reTotal(), [this](dx::TextoParrafo& tp, int inicio, int longitud, const QString& h) {
        // "#$Total(IMPORTE,2)#" gives "IMPORTE,2)#", cut at the first ',' or ')' to "IMPORTE".
        QString campo = h.mid(8);
        const int fin = static_cast<int>(campo.indexOf(QRegularExpression(QStringLiteral("[,)]"))));
        if (fin >= 0) campo = campo.left(fin);
        const auto it = m_totales.constFind(campo.toUpper());
        // A total that was never registered (written "#$Total(" by hand) has no sum.
        tp.reemplazar(inicio, longitud, it == m_totales.cend() ? kDesconocido : FormatearNumeroInforme(it->ValorAcumulado, it->Decimales));
    });
}

void Fusion::sustituirCamposYContadores(const std::vector<pugi::xml_node>& parrafos)
{
    pasada(parrafos, reCampoOContador(), [this](dx::TextoParrafo& tp, int inicio, int longitud, const QString& h) {
        // Markers starting "#$" are counters; everything else is a field.
        if (h.startsWith(QLatin1String("#$"))) tp.reemplazar(inicio, longitud, sustituirContador(h));
        else sustituirCampo(tp, inicio, longitud, h);
    });
}

void Fusion::sustituirCampo(dx::TextoParrafo& tp, int inicio, int longitud, const QString& marcador)
{
    // What fails while a value is read or written (the database, the notes, the hook) is told
    // naming the placeholder; the run's caller adds the template.
    try {
        // ErrorInforme is caught first so it is rethrown unchanged. Database errors and any other
        // std::exception are logged with qWarning, then replaced by an ErrorInforme naming the
        // marker and the 1-based row m_numero.
        rellenarCampo(tp, inicio, longitud, marcador);
    } catch (const ErrorInforme&) {
        throw;
    } catch (const fb::ErrorBD& e) {
        qWarning("Combinación, marcador %s: %s", qPrintable(marcador), qPrintable(e.mensaje()));
        throw ErrorInforme(QStringLiteral("No se ha podido leer el valor del marcador %1 en la base de datos (fila %2)")
                               .arg(marcador)
                               .arg(m_numero));
    } catch (const std::exception& e) {
        qWarning("Combinación, marcador %s: %s", qPrintable(marcador), e.what());
        throw ErrorInforme(QStringLiteral("No se ha podido rellenar el marcador %1 (fila %2)").arg(marcador).arg(m_numero));
    }
}

void Fusion::rellenarCampo(dx::TextoParrafo& tp, int inicio, int longitud, const QString& marcador)
{
    const CampoFormato cf = separarCampoFormato(marcador);
    const int i = cf.campo.isEmpty() ? -1 : m_datos.indiceCampo(cf.campo);
    if (i < 0) {
        const QString m = marcador.toUpper();
        QString texto = kDesconocido;
        if (m == QLatin1String("#FECHA_CORTA#")) texto = FechaCortaInforme(m_ctx.ahora.date());
        else if (m == QLatin1String("#FECHA_LARGA#")) texto = FechaLargaInforme(m_ctx.ahora.date());
        tp.reemplazar(inicio, longitud, texto);
        return;
    }
    const DefCampo& def = m_datos.defCampo(i);
    const ValorCampo v = m_datos.campo(i).leer();
    QString texto;
    // For a date column, the marker's format is used, e.g. "#FECHA,C#" gives dd-MM-yyyy.
    if (def.tipo == fb::Tipo::Fecha) {
        // Null, or the zero date that empty date boxes write: nothing.
        if (!v.fechaVacia()) texto = FormatearFechaInforme(v.fechaHora(), cf.formato);
    } else if (marcador.toUpper() == QLatin1String("#OBSERVACIONES#")) {
        // The client's notes with their formatting, in place of the placeholder.
        if (!m_datos.tieneCampo(QStringLiteral("CODCLIENTE"))) {
            tp.reemplazar(inicio, longitud, kDesconocido);
            return;
        }
        // A row without client (a case file with no principal client) has no notes: empty.
        const QVariant cliente = m_datos.valor(QStringLiteral("CODCLIENTE"));
        const bool sinCliente = cliente.isNull() || cliente.toString().trimmed().isEmpty();
        // With no notes callback, or no client, the notes are empty.
        const QString notas = m_ctx.notasCliente && !sinCliente ? m_ctx.notasCliente(cliente) : QString();
        QTextDocument documento;
        // The notes are read as RTF. Fragments are built only when the notes are not blank, so
        // blank notes pass an empty list.
        plataforma::LeerRtf(notas, &documento);
        QList<dx::Fragmento> fragmentos;
        if (!notas.trimmed().isEmpty()) fragmentos = sinFormatoDeFondo(dx::FragmentosDeDocumento(documento));
        // This branch returns before onGetText, so the hook never sees the notes.
        tp.reemplazarConFragmentos(inicio, longitud, fragmentos);
        return;
    } else if (cf.decimales == -1) {
        // decimales is -1 when the marker has no format or a format that is not an integer; the
        // plain text is then trimmed.
        texto = textoPlano(v).trimmed();
    } else {
        double d = 0;
        // "#IMPORTE,2#" with 1234.5 gives "1.234,50" when '.' groups thousands and ',' marks
        // decimals. A text that is not a number is written untrimmed.
        texto = flotante(v, d) ? FormatearNumeroInforme(d, cf.decimales) : textoPlano(v);
    }
    // The hook gets the query, the column's name and the text, and may change the text before it
    // is written.
    if (m_ctx.onGetText) m_ctx.onGetText(m_datos, def.nombre, texto);
    tp.reemplazar(inicio, longitud, texto);
}

QString Fusion::sustituirContador(const QString& marcador) const
{
    // "#$NumReg#" is 9 characters; mid(2, 6) gives "NumReg".
    const QString nombre = marcador.mid(2, marcador.size() - 3);
    if (nombre == QLatin1String("NumReg")) return QString::number(m_numero);
    if (nombre == QLatin1String("TotalReg")) return QString::number(m_total);
    return kDesconocido;
}

// ---- the condition of a run

struct Simbolo {
    // valor holds the parsed value, and is filled only for Numero and Cadena.
    enum Tipo { Identificador, Numero, Cadena, Operador, Fin } tipo;
    QString texto;
    QVariant valor;
};

// valido turns false on an unclosed quote, an unknown character or an integer beyond 64 bits. The
// list returned then is partial. A valid list always ends with Fin.
QList<Simbolo> trocear(const QString& w, bool& valido)
{
    QList<Simbolo> r;
    valido = true;
    const qsizetype n = w.size();
    qsizetype i = 0;
    // \G anchors each match at offset i. An identifier may be qualified once, as in
    // "c.cliente_potencial".
    static const QRegularExpression reIdent(QStringLiteral("\\G[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?"));
    // The lookahead rejects "12abc" and "1.2.3" as numbers. Neither is an identifier or an
    // operator either, so both make the condition invalid.
    static const QRegularExpression reNumero(QStringLiteral("\\G-?[0-9]+(\\.[0-9]+)?(?![A-Za-z0-9_.])"));
    while (i < n) {
        const QChar c = w.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Inside quotes, two quotes stand for one: 'O''Brien' gives O'Brien.
        if (c == u'\'') {
            QString s;
            ++i;
            bool cerrada = false;
            while (i < n) {
                if (w.at(i) == u'\'') {
                    if (i + 1 < n && w.at(i + 1) == u'\'') {
                        s += u'\'';
                        i += 2;
                        continue;
                    }
                    cerrada = true;
                    ++i;
                    break;
                }
                s += w.at(i++);
            }
            if (!cerrada) {
                valido = false;
                return r;
            }
            r.append({Simbolo::Cadena, s, s});
            continue;
        }
        // Numbers are tried before identifiers and operators, so "-5" is one number token.
        if (QRegularExpressionMatch m = reNumero.match(w, i); m.hasMatch()) {
            const QString t = m.captured();
            QVariant v;
            if (t.contains(u'.')) v = t.toDouble();
            else {
                bool ok = false;
                const qlonglong l = t.toLongLong(&ok);
                if (!ok) {
                    valido = false;
                    return r;
                }
                // A literal fitting in int is stored as int, a larger one as qlonglong.
                v = (l >= INT_MIN && l <= INT_MAX) ? QVariant(static_cast<int>(l)) : QVariant(l);
            }
            r.append({Simbolo::Numero, t, v});
            i += m.capturedLength();
            continue;
        }
        if (QRegularExpressionMatch m = reIdent.match(w, i); m.hasMatch()) {
            r.append({Simbolo::Identificador, m.captured(), {}});
            i += m.capturedLength();
            continue;
        }
        // Two-character operators are listed first, so "<=" is not split into "<" and "=".
        static const QStringList operadores = {QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                               QStringLiteral(">="), QStringLiteral("="),  QStringLiteral("<"),
                                               QStringLiteral(">")};
        bool hallado = false;
        for (const QString& o : operadores)
            if (w.mid(i, o.size()) == o) {
                r.append({Simbolo::Operador, o, {}});
                i += o.size();
                hallado = true;
                break;
            }
        if (!hallado) {
            valido = false;
            return r;
        }
    }
    // The closing Fin lets the parser read p.at(i) without bounds checks, since it never reads
    // past Fin.
    r.append({Simbolo::Fin, {}, {}});
    return r;
}

bool esPalabra(const Simbolo& p, const char* palabra)
{
    return p.tipo == Simbolo::Identificador && p.texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}

bool esReservada(const Simbolo& p)
{
    // These words cannot be a column name in a condition.
    for (const char* r : {"WHERE", "AND", "OR", "NOT", "SELECT", "FROM", "UNION", "ORDER", "GROUP", "HAVING", "NULL", "IS", "IN", "LIKE"})
        if (esPalabra(p, r)) return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- building blocks

CampoFormato separarCampoFormato(const QString& marcador)
{
    CampoFormato r;
    if (marcador.size() > 1 && marcador.at(1) == u'*') return r;
    QString dentro = marcador.mid(1);
    if (dentro.endsWith(u'#')) dentro.chop(1);
    const int coma = static_cast<int>(dentro.indexOf(u','));
    r.campo = coma < 0 ? dentro : dentro.left(coma);
    // "#FECHA,c#" gives the field FECHA and the format "C". The format is upper-cased, so "c"
    // works like "C".
    r.formato = coma < 0 ? QString() : dentro.mid(coma + 1).toUpper();
    bool ok = false;
    // The format counts as decimals only if it is an integer: "#IMPORTE,2#" gives 2, "#FECHA,C#"
    // gives -1.
    r.decimales = r.formato.toInt(&ok);
    if (!ok) r.decimales = -1;
    return r;
}

QString ComponerSqlInforme(const QString& query, const QString& where, const QString& nombreCorto)
{
    const QString relleno = QLatin1Char(' ') + where + QLatin1Char(' ');
    QString q = query;
    // Every "%s" in the source's query takes the condition, padded with spaces.
    q.replace(QStringLiteral("%s"), relleno);
    const QString inicio = nombreCorto.left(7);
    // Applies when the first seven characters are REC_PEN or the whole short name is REC_DE. The
    // condition is then appended again, followed by the date order, and the renta rewrite is
    // skipped.
    if (inicio == QLatin1String("REC_PEN") || inicio == QLatin1String("REC_DE"))
        return q + relleno + QStringLiteral(" ORDER BY FECHAEMISION");
    // For other reports, a renta revision comparison in the query is rewritten before the
    // condition is appended at the end.
    q.replace(QStringLiteral("i.renta_nueva_revision > i.renta"),
              QStringLiteral("i.renta_nueva_revision <> i.renta and i.renta_nueva_revision > 0"));
    return q + relleno;
}

QString FormatearNumeroInforme(double valor, int decimales)
{
    // Decimals are held to 0–18. Infinity and NaN are written as QString::number writes them.
    const int d = std::clamp(decimales, 0, 18);
    if (!std::isfinite(valor)) return QString::number(valor);
    // Formats the absolute value, so the sign is decided separately below.
    QString t = QString::number(std::fabs(valor), 'f', d);
    QString entera = t, fraccion;
    const int punto = static_cast<int>(t.indexOf(u'.'));
    if (punto >= 0) {
        entera = t.left(punto);
        fraccion = t.mid(punto + 1);
    }
    const FormatoNumeros& f = formatoNumeros();
    QString agrupada;
    for (int i = 0; i < entera.size(); ++i) {
        // Digits are grouped by threes from the right: "1234567" becomes "1.234.567" when '.'
        // groups thousands.
        if (i > 0 && (entera.size() - i) % 3 == 0) agrupada += f.separadorMiles;
        agrupada += entera.at(i);
    }
    QString r = agrupada;
    if (!fraccion.isEmpty()) r += f.separadorDecimal + fraccion;
    // A value that rounds to zero loses its sign: -0.004 with 2 decimals gives "0,00", not
    // "-0,00".
    const bool cero = !t.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (valor < 0 && !cero) ? QLatin1Char('-') + r : r;
}

QString FormatearFechaInforme(const QDateTime& fecha, const QString& formato)
{
    // "C" is day-month-year with dashes and "H" adds the time. Any other format gives the long
    // form: day, lower-case month name and four-digit year, joined by "de" with two spaces on each
    // side and a trailing space.
    if (formato == QLatin1String("C")) return fecha.toString(QStringLiteral("dd-MM-yyyy"));
    if (formato == QLatin1String("H")) return fecha.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
    const QDate d = fecha.date();
    return QStringLiteral("%1 de  %2  de  %3 ").arg(d.day()).arg(mes(d)).arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString FechaCortaInforme(const QDate& fecha) { return fecha.toString(QStringLiteral("dd/MM/yyyy")); }

QString FechaLargaInforme(const QDate& fecha)
{
    // Weekday name, two-digit day, month name and four-digit year.
    return QStringLiteral("%1 %2 de %3 de %4")
        .arg(QString::fromUtf8(kDias[fecha.dayOfWeek() - 1]))
        .arg(fecha.day(), 2, 10, QLatin1Char('0'))
        .arg(mes(fecha))
        .arg(fecha.year(), 4, 10, QLatin1Char('0'));
}

CondicionInforme AnalizarCondicion(const QString& where)
{
    CondicionInforme r;
    // Built once and thrown for every kind of invalid condition.
    const ErrorInforme invalida(QStringLiteral("Condición no válida para el informe: %1").arg(where.trimmed()));
    bool valido = false;
    const QList<Simbolo> p = trocear(where, valido);
    if (!valido) throw invalida;
    int i = 0;
    // An empty or blank condition gives the default result: no SQL, no parameters, sinValor false.
    if (p.at(i).tipo == Simbolo::Fin) return r;
    QStringList sql;
    // A leading WHERE or AND is kept so the condition fits where the query puts it.
    if (esPalabra(p.at(i), "WHERE") || esPalabra(p.at(i), "AND")) sql << p.at(i++).texto;
    for (;;) {
        // column operator value
        if (p.at(i).tipo != Simbolo::Identificador || esReservada(p.at(i))) throw invalida;
        sql << p.at(i++).texto;
        if (p.at(i).tipo != Simbolo::Operador) throw invalida;
        sql << p.at(i++).texto;
        const Simbolo& valor = p.at(i);
        if (valor.tipo == Simbolo::Numero || valor.tipo == Simbolo::Cadena) {
            // "WHERE CODIGO = 5 AND NOMBRE <> 'O''Brien'" gives "WHERE CODIGO = :CONDICION1 AND
            // NOMBRE <> :CONDICION2", with 5 and O'Brien as parameters.
            const QString nombre = QStringLiteral("CONDICION%1").arg(r.parametros.size() + 1);
            r.parametros.insert(nombre, valor.valor);
            sql << QLatin1Char(':') + nombre;
            ++i;
        } else if (valor.tipo == Simbolo::Fin || esPalabra(valor, "AND") || esPalabra(valor, "OR")) {
            // A comparison without a value, as in "CODIGO =" or "CODIGO = AND ...", sets sinValor
            // and consumes nothing; parsing goes on to check the rest.
            r.sinValor = true;
        } else {
            throw invalida;
        }
        if (p.at(i).tipo == Simbolo::Fin) break;
        // Comparisons are joined only by AND or OR. Parentheses, NOT and other forms are invalid.
        if (!esPalabra(p.at(i), "AND") && !esPalabra(p.at(i), "OR")) throw invalida;
        sql << p.at(i++).texto;
    }
    r.sql = sql.join(QLatin1Char(' '));
    return r;
}

QString CondicionDeRegistro(int codFuente, int codigo)
{
    const QString c = QString::number(codigo);
    switch (codFuente) {
    // A condition for one record of the source. For expedientes and code 7 it is "AND E.CODIGO =
    // 7". Unknown sources give an empty condition, which AnalizarCondicion treats as none, so the
    // whole query runs.
    case fiClientesPropios: return QStringLiteral("where c.cliente_potencial ='N' AND CODIGO = ") + c;
    case fiExpedientes: return QStringLiteral("AND E.CODIGO = ") + c;
    case fiContrarios: return QStringLiteral("WHERE CODIGO = ") + c;
    default: return {};
    }
}

QByteArray CombinarDocumento(const QByteArray& plantilla, Consulta& datos, const ContextoCombinacion& contexto)
{
    // A new Fusion for each call, so totals, row numbers and picture ids never carry over between
    // runs.
    Fusion f(datos, contexto);
    return f.ejecutar(plantilla);
}

// ---------------------------------------------------------------- progress window

TfrmProgreso::TfrmProgreso(QWidget* parent) : QDialog(parent)
{
    // The Ui object is local; the widgets it creates are children of the dialog, and only pointers
    // to them are kept.
    Ui::TfrmProgreso ui;
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmProgreso"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    lbTexto = ui.lbTexto;
    lbTexto2 = ui.lbTexto2;
    Progreso = ui.Progreso;
    // The bar stays hidden until the row count is known.
    Progreso->setVisible(false);
    // Centres the window on the primary screen when there is one.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

// ---------------------------------------------------------------- one run

TInformePersonalizado::TInformePersonalizado() = default;
TInformePersonalizado::~TInformePersonalizado() = default;

void TInformePersonalizado::setNombreCorto(const QString& nombre)
{
    FNombreCorto = nombre;
    // An unknown short name throws. The map's keys are the upper-case column names.
    const QVariantMap fila = fb::primeraFila(dm->dbInformes, dm->transacion,
                                             QStringLiteral("select documento, codfuente, descrip from list_informe where nombrecorto = :nombrecorto"),
                                             {{QStringLiteral("nombrecorto"), nombre}});
    if (fila.isEmpty()) throw ErrorInforme(QStringLiteral("Informe no encontrado: ") + nombre);
    m_documento = fila.value(QStringLiteral("DOCUMENTO")).toByteArray();
    m_codFuente = fila.value(QStringLiteral("CODFUENTE")).toInt();
    m_descripcion = fila.value(QStringLiteral("DESCRIP")).toString().trimmed();
    // A missing source leaves the query and the source name empty.
    const QVariantMap fuente = fb::primeraFila(dm->dbInformes, dm->transacion,
                                               QStringLiteral("select query, descrip from list_fuentes where codfuente = :codfuente"),
                                               {{QStringLiteral("codfuente"), m_codFuente}});
    m_query = fuente.value(QStringLiteral("QUERY")).toString();
    m_nombreFuente = fuente.value(QStringLiteral("DESCRIP")).toString();
}

void TInformePersonalizado::ejecutarInforme()
{
    // The progress window goes on every way out, errors included.
    auto progreso = std::make_unique<TfrmProgreso>();
    // Lets pending events run before the condition and the query are processed.
    QApplication::processEvents();

    // An invalid condition throws here, before any query runs.
    const CondicionInforme condicion = AnalizarCondicion(Fwhere);
    // A comparison without a value means no records: a message is shown and nothing is generated.
    if (condicion.sinValor) {
        MostrarMensaje(QStringLiteral("No existen registros"), mtInformacion, mbOk);
        return;
    }
    const QString sql = ComponerSqlInforme(m_query, condicion.sql, FNombreCorto);
    Consulta qrDatos(nullptr, QStringLiteral("qrDatos"));
    qrDatos.setSql(sql);
    qrDatos.setParametros(condicion.parametros);
    try {
        // Both kinds of query error are rethrown with the report, the source, the SQL and the
        // database's message.
        qrDatos.abrir();
    } catch (const fb::ErrorBD& e) {
        throw ErrorInforme(QStringLiteral("Error ejecuntado el Informe %1 de la Fuente %2").arg(FNombreCorto, m_nombreFuente)
                           + QStringLiteral("\r\r") + sql + QStringLiteral("\r\r") + e.mensaje());
    } catch (const ErrorConsulta& e) {
        throw ErrorInforme(QStringLiteral("Error ejecuntado el Informe %1 de la Fuente %2").arg(FNombreCorto, m_nombreFuente)
                           + QStringLiteral("\r\r") + sql + QStringLiteral("\r\r") + e.mensaje());
    }
    if (qrDatos.vacia()) {
        MostrarMensaje(QStringLiteral("No existen registros"), mtInformacion, mbOk);
        return;
    }
    // The progress window is shown only when wVisible is false.
    if (!wVisible) progreso->show();

    // A template never designed (or a starting document) is a blank page.
    const QByteArray plantilla = m_documento.isEmpty() ? plataforma::docx::DocumentoVacio() : PlantillaDocx(FNombreCorto, m_documento);
    // From here on the report holds the .docx form, converted or blank.
    m_documento = plantilla;

    // Everything is read so the count, and with it the bar's maximum, covers every row.
    qrDatos.leerTodo();
    TotalRegistrosInforme = qrDatos.filasLeidas();
    NumeroRegistroInforme = 0;
    progreso->Progreso->setMaximum(TotalRegistrosInforme);
    progreso->Progreso->setVisible(true);

    ContextoCombinacion ctx;
    ctx.onGetText = FonGetText;
    ctx.notasCliente = [](const QVariant& codCliente) {
        // Only a client's code names a client: anything else has no notes.
        bool numero = false;
        // "00012" and " 12 " give 12; a code that is not an integer gives no notes.
        const int codigo = codCliente.toString().trimmed().toInt(&numero);
        if (!numero) return QString();
        return dm->escalar(QStringLiteral(" SELECT OBSERVACIONES FROM CLIENTES WHERE CODIGO =:CODCLIENTE"),
                           {{QStringLiteral("CODCLIENTE"), codigo}})
            .toString();
    };
    // Captures the unique_ptr by reference. The hook is called only inside CombinarDocumento,
    // before the window is reset.
    ctx.progreso = [this, &progreso](int numero, int total) {
        NumeroRegistroInforme = numero;
        progreso->lbTexto2->setText(QStringLiteral("Generando %1 de %2").arg(numero).arg(total));
        progreso->Progreso->setValue(numero);
        QApplication::processEvents();
    };
    QByteArray documento;
    try {
        // Merge errors gain the template's short name; other exception types pass through.
        documento = CombinarDocumento(plantilla, qrDatos, ctx);
    } catch (const ErrorInforme& e) {
        throw ErrorInforme(QStringLiteral("No se ha podido generar el documento de la plantilla %1: %2").arg(FNombreCorto, e.mensaje()));
    }
    // The progress window closes before the document is saved and opened.
    progreso.reset();

    QVariantMap fila;
    // Only these columns of the first row, when present, feed the recipient.
    for (const char* c : {"NUMERO", "ANO", "NOMBRECLIENTE", "APEYNOM", "NOMBRE"})
        if (qrDatos.tieneCampo(QString::fromLatin1(c))) fila.insert(QString::fromLatin1(c), qrDatos.registro(0).valor(QString::fromLatin1(c)));
    // A recipient is named only when the query returned exactly one row.
    const QString destinatario = TotalRegistrosInforme == 1 ? DestinatarioDeFila(fila) : QString();
    m_nombreDocumento = GuardarDocumentoInforme(NombreDocumentoInforme(m_descripcion, FNombreCorto, destinatario, QDateTime::currentDateTime()),
                                                documento);
    QString motivo;
    // If the document cannot be opened, the error names the path, since the document is already
    // saved.
    if (!plataforma::AbrirConEscritorio(m_nombreDocumento, &motivo))
        throw ErrorInforme(QStringLiteral("No se ha podido iniciar el procesador de textos (%1). El documento está en %2").arg(motivo, m_nombreDocumento));
}

void TInformePersonalizado::editarPlantilla() { editarPlantillaWord(FNombreCorto); }

namespace {

QString nombreDeFichero(QString t)
{
    // Control characters and characters not allowed in file names become '_': "Carta: cliente/1"
    // becomes "Carta_ cliente_1".
    for (QChar& c : t)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    t = t.simplified();
    while (t.startsWith(QLatin1Char('.'))) t.remove(0, 1);
    // Leading dots are dropped, whitespace is collapsed, and the name is cut to 120 characters.
    return t.left(120).trimmed();
}

} // namespace

QString NombreDocumentoInforme(const QString& descripcion, const QString& nombreCorto, const QString& destinatario,
                               const QDateTime& cuando)
{
    QStringList partes;
    // An empty description falls back to the short name, and "Documento" is used when both are
    // empty.
    const QString que = nombreDeFichero(descripcion.trimmed().isEmpty() ? nombreCorto : descripcion);
    partes << (que.isEmpty() ? QStringLiteral("Documento") : que);
    const QString quien = nombreDeFichero(destinatario);
    if (!quien.isEmpty()) partes << quien;
    // The time uses dots, since ':' is not allowed in file names; the parts are joined by " - ".
    partes << cuando.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    return partes.join(QStringLiteral(" - ")) + QStringLiteral(".docx");
}

QString DestinatarioDeFila(const QVariantMap& fila)
{
    auto valor = [&](const char* columna) { return fila.value(QString::fromLatin1(columna)).toString().trimmed(); };
    // A case file needs both NUMERO and ANO: "12" and "24" give "Exp. 12-24", followed by the
    // client's name if any. Otherwise the name is APEYNOM, or else NOMBRE, which may be empty.
    if (!valor("NUMERO").isEmpty() && !valor("ANO").isEmpty()) {
        QString r = QStringLiteral("Exp. %1-%2").arg(valor("NUMERO"), valor("ANO"));
        if (!valor("NOMBRECLIENTE").isEmpty()) r += QLatin1Char(' ') + valor("NOMBRECLIENTE");
        return r;
    }
    if (!valor("APEYNOM").isEmpty()) return valor("APEYNOM");
    return valor("NOMBRE");
}

QString GuardarDocumentoInforme(const QString& nombre, const QByteArray& documento)
{
    QString error;
    const QString carpeta = CarpetaDocumentos(&error);
    if (carpeta.isEmpty()) throw ErrorInforme(error);
    const QFileInfo base(nombre);
    auto rutaNumero = [&](int n) {
        // Try 1 uses the name as given; from 2 on, " (n)" goes before the suffix. completeBaseName
        // cuts only at the last dot, so the dot in the time part stays.
        return n < 2 ? QDir(carpeta).filePath(nombre)
                     : QDir(carpeta).filePath(QStringLiteral("%1 (%2).%3").arg(base.completeBaseName()).arg(n).arg(base.suffix()));
    };
    // Written whole beside its name, then given the first free name: never over another
    // document, even one another workstation has just saved under it.
    for (int n = 1;; ++n) {
        const QString ruta = rutaNumero(n);
        // A name already taken is skipped without writing.
        if (QFileInfo::exists(ruta)) continue;
        QString error;
        if (plataforma::EscribirFicheroEntero(ruta, documento, &error, true)) return ruta;
        // If the write failed because the file appeared meanwhile, the next number is tried, up to
        // 1000. Any other failure throws the write error.
        if (QFileInfo::exists(ruta) && n < 1000) continue;
        throw ErrorInforme(error);
    }
}

QByteArray PlantillaDocx(const QString& nombreCorto, const QByteArray& documento)
{
    namespace dx = plataforma::docx;
    // A .docx is returned untouched and is never written back.
    const dx::Formato formato = dx::DetectarFormato(documento);
    if (formato == dx::Formato::Docx) return documento;
    const QString nombreFormato = formato == dx::Formato::Doc   ? QStringLiteral("Word 97-2003 (.doc)")
                                  : formato == dx::Formato::Odt ? QStringLiteral("OpenDocument (.odt)")
                                  : formato == dx::Formato::Rtf ? QStringLiteral("RTF")
                                                                : QStringLiteral("desconocido");
    QString error;
    // An unrecognised format is not converted, so docx stays empty and the error says the format
    // was not recognised.
    const QByteArray docx = formato == dx::Formato::Desconocido ? QByteArray() : dx::ConvertirADocx(documento, &error);
    if (docx.isEmpty())
        throw ErrorInforme(QStringLiteral("La plantilla %1 está guardada en formato %2 y no se ha podido convertir a Word .docx (%3). "
                                          "Instale LibreOffice para convertirla, o ábrala con \"Diseñar Plantilla\", guárdela en el "
                                          "procesador de textos como documento de Word .docx e impórtela con \"Importar documento\".")
                               .arg(nombreCorto, nombreFormato, error.isEmpty() ? QStringLiteral("formato no reconocido") : error));
    // Kept converted: the next run finds a .docx.
    UnidadTrabajo uow;
    // The converted document replaces the stored one and is committed by confirmar.
    fb::ejecutar(dm->dbInformes, dm->transacion,
                 QStringLiteral("UPDATE LIST_INFORME SET DOCUMENTO = :DOCUMENTO WHERE NOMBRECORTO = :NOMBRECORTO"),
                 {{QStringLiteral("DOCUMENTO"), docx}, {QStringLiteral("NOMBRECORTO"), nombreCorto}});
    uow.confirmar();
    return docx;
}

void ejecutarInformePorNombre(const QString& nombreCorto, const QString& where, bool visible)
{
    TInformePersonalizado informe;
    // The flag and the condition are set before setNombreCorto loads the report; ejecutarInforme
    // then uses all three.
    informe.wVisible = visible;
    informe.setWhere(where);
    informe.setNombreCorto(nombreCorto);
    informe.ejecutarInforme();
}

void editarInformePorNombre(const QString& nombreCorto)
{
    TInformePersonalizado informe;
    informe.setNombreCorto(nombreCorto);
    informe.editarPlantilla();
}

void ejecutarInformeDeRegistro(const QString& nombreCorto, int codFuente, std::optional<int> codigo)
{
    // Without a record code, a message is shown and no report runs. Otherwise the report runs with
    // the progress window shown.
    if (!codigo) {
        MostrarMensaje(QStringLiteral("No existen registros"), mtInformacion, mbOk);
        return;
    }
    ejecutarInformePorNombre(nombreCorto, CondicionDeRegistro(codFuente, *codigo), false);
}
