// Exports of a prepared report; see exportarinforme.h.
#include "exportarinforme.h"

#include "core/util/formato.h"
#include "platform/ficheroentero.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

namespace informe {

namespace {

// Texts whose tops differ by less than this stand on one line; left edges closer than this are
// one column.
constexpr qreal kToleranciaLinea = 1.0;
constexpr qreal kToleranciaColumna = 1.5;
// The dot-matrix grid: 10 characters per inch.
constexpr qreal kMmPorCaracter = 25.4 / 10;
constexpr qreal kTwipsPorMm = 1440 / 25.4;

// XML 1.0 and the exports take no control characters.
QString sinControles(const QString& t)
{
    // Characters from 0x20 up are kept except DEL, surrogates, U+FFFE and U+FFFF. A tab becomes
    // one space, and every other control (newline, carriage return) is dropped. Both halves of a
    // surrogate pair are removed, so a character beyond the basic plane vanishes.
    QString r;
    r.reserve(t.size());
    for (const QChar c : t)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !c.isSurrogate() && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) r += c;
        else if (c == QLatin1Char('\t')) r += QLatin1Char(' ');
    return r;
}

// The text as a number in the program's format ("1.234,50", "-0,5", "12"); a code with a
// leading zero ("0042") is no number. `decimales` receives how many it was written with.
bool comoNumero(const QString& texto, double& valor, int& decimales)
{
    // The separators come from the program's current number format, so the same text may or may
    // not be a number depending on that format.
    const FormatoNumeros& f = formatoNumeros();
    // Escaped because a separator such as '.' would otherwise match any character in the pattern.
    const QString d = QRegularExpression::escape(QString(f.separadorDecimal));
    const QString m = QRegularExpression::escape(QString(f.separadorMiles));
    // Captures: 1 the sign, 2 the integer part (either groups of exactly three digits after a
    // first group of one to three, or plain digits), 3 the decimals. With '.' for thousands and
    // ',' for decimals, "1.234,50" gives "", "1.234", "50", but "1.23,5" does not match at all.
    const QRegularExpression re(QStringLiteral("^(-?)(\\d{1,3}(?:%1\\d{3})+|\\d+)(?:%2(\\d+))?$").arg(m, d));
    const QRegularExpressionMatch r = re.match(texto);
    if (!r.hasMatch()) return false;
    QString entera = r.captured(2);
    entera.remove(f.separadorMiles);
    // Only an integer part longer than one digit is refused, so "0,5" and "0" stay numbers while
    // "0042" and "007,1" are kept as text.
    if (entera.size() > 1 && entera.startsWith(QLatin1Char('0'))) return false;
    bool ok = false;
    valor = (r.captured(1) + entera + QLatin1Char('.') + (r.captured(3).isEmpty() ? QStringLiteral("0") : r.captured(3))).toDouble(&ok);
    // Counts the digits as written, so "3,10" gives 2 and "12" gives 0; the exports use this for
    // the cell's display format.
    decimales = static_cast<int>(r.captured(3).size());
    // A digit string too long for a double fails here instead of reaching a cell as infinity.
    return ok && std::isfinite(valor);
}

// A number the report wrote as a number or an amount, with the currency symbol it may carry.
bool comoValorNumerico(QString texto, double& valor, int& decimales)
{
    const FormatoNumeros& f = formatoNumeros();
    // Guarded because the symbol is optional. It is removed wherever it stands, then the spaces
    // around it are trimmed: "1.234,50 €" becomes "1.234,50".
    if (!f.simbolo.isEmpty()) texto.remove(f.simbolo);
    texto = texto.trimmed();
    return !texto.isEmpty() && comoNumero(texto, valor, decimales);
}

// The kind of what lies in one column of a line: the kind of its one text; texts of several
// objects joined in one column are text.
ElementoInforme::Clase claseEnColumna(const LineaInforme& l, int columna)
{
    // With no text in the column the result is SinClase. With two or more joined texts it is
    // ClaseTexto whatever their own kinds, since their joined characters are no single value.
    ElementoInforme::Clase clase = ElementoInforme::SinClase;
    int textos = 0;
    for (const CeldaInforme& c : l.celdas)
        if (c.columna == columna) {
            clase = c.clase;
            ++textos;
        }
    return textos > 1 ? ElementoInforme::ClaseTexto : clase;
}

// The pattern demands exactly two, two and four digits, so "1/2/2024" stays text. fromString then
// refuses impossible days such as "31/02/2024", and years before 1900 also stay text.
bool comoFecha(const QString& texto, QDate& fecha)
{
    static const QRegularExpression re(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (!re.match(texto).hasMatch()) return false;
    fecha = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return fecha.isValid() && fecha.year() >= 1900;
}

QByteArray escaparRtf(const QString& t)
{
    QByteArray r;
    for (const QChar c : sinControles(t)) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            r += '\\';
            r += char(u);
        } else if (u < 0x80) {
            r += char(u);
        } else {
            r += "\\u" + QByteArray::number(static_cast<int16_t>(u)) + '?';
        }
    }
    return r;
}

QString escaparHtml(const QString& t) { return sinControles(t).toHtmlEscaped(); }

// Quoted when the field holds the ';' separator or a quote, or when it starts or ends with a space
// that a reader could trim. Inner quotes are doubled: Dijo "sí" becomes "Dijo ""sí""". Line breaks
// need no check because sinControles has removed them.
QByteArray campoCsv(const QString& t)
{
    const QString s = sinControles(t);
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.startsWith(QLatin1Char(' ')) || s.endsWith(QLatin1Char(' ')))
        return (QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"')).toUtf8();
    return s.toUtf8();
}

// The cells of a line spread over the grid: one slot per column, texts of one column joined.
QStringList enRejilla(const LineaInforme& l, int columnas)
{
    // Every line yields exactly `columnas` slots, so all rows of a CSV have the same field count.
    // Each cell's columna must be below `columnas`, which holds when it is the size of the grid
    // LineasInforme returned.
    QStringList r;
    for (int i = 0; i < columnas; ++i) r << QString();
    for (const CeldaInforme& c : l.celdas) {
        QString& hueco = r[c.columna];
        hueco = hueco.isEmpty() ? c.texto : hueco + QLatin1Char(' ') + c.texto;
    }
    return r;
}

// A short write counts as failure. On any failure the partial output is discarded and the reason
// the file object gives is passed on.
bool guardar(const QString& ruta, const QByteArray& datos, QString* error)
{
    plataforma::FicheroEntero f(ruta);
    if (f.abrir() && f.write(datos) == datos.size() && f.colocar()) return true;
    f.descartar();
    if (error) *error = f.motivo();
    return false;
}

bool escribirExcel(const DocumentoInforme& doc, const QString& ruta, QString* error)
{
    QList<qreal> columnas;
    const QList<LineaInforme> lineas = LineasInforme(doc, &columnas);
    // At least one column, so the size check and the page settings still work for a report with no
    // texts.
    const int n = std::max<int>(1, static_cast<int>(columnas.size()));
    if (lineas.size() > static_cast<qsizetype>(LXW_ROW_MAX) || n > LXW_COL_MAX) {
        if (error) *error = QStringLiteral("La hoja de cálculo no admite %1 filas").arg(lineas.size());
        return false;
    }
    // Written beside the destination and moved over it once whole.
    plataforma::FicheroEntero salida(ruta);
    if (!salida.abrir()) {
        if (error) *error = salida.motivo();
        return false;
    }
    // The workbook is written to the output's provisional path. Only colocar at the end puts it at
    // `ruta`.
    lxw_workbook* wb = workbook_new(QFile::encodeName(salida.rutaProvisional()).constData());
    if (!wb) {
        // Hands over the errno left by the failed workbook_new, so motivo can tell why.
        salida.fallo(errno);
        salida.descartar();
        if (error) *error = salida.motivo();
        return false;
    }
    lxw_worksheet* hoja = workbook_add_worksheet(wb, "Informe");
    lxw_format* negrita = workbook_add_format(wb);
    format_set_bold(negrita);
    // One format per (decimals, bold) pair, created on first use and reused for every later cell
    // of that pair. For example, (2, false) gets "#,##0.00" and (0, true) gets "#,##0" in bold.
    std::map<std::pair<int, bool>, lxw_format*> formatosNumero;
    auto formatoNumero = [&](int decimales, bool enNegrita) {
        auto& f = formatosNumero[{decimales, enNegrita}];
        if (!f) {
            f = workbook_add_format(wb);
            const QByteArray codigo = decimales > 0 ? "#,##0." + QByteArray(decimales, '0') : QByteArray("#,##0");
            format_set_num_format(f, codigo.constData());
            if (enNegrita) format_set_bold(f);
        }
        return f;
    };
    lxw_format* fecha = workbook_add_format(wb);
    format_set_num_format(fecha, "dd/mm/yyyy");

    // Letter and Legal get their own paper codes; every other paper size gets code 9.
    worksheet_set_paper(hoja, doc.papel.id() == QPageSize::Letter ? 1 : doc.papel.id() == QPageSize::Legal ? 5 : 9);
    if (doc.orientacion == QPageLayout::Landscape) worksheet_set_landscape(hoja);
    else worksheet_set_portrait(hoja);
    worksheet_set_margins(hoja, 0.4, 0.4, 0.4, 0.4);

    // Rows where a new report page begins. Row 0 is never one (i > 0), which matters because the
    // list handed to the library ends with a 0.
    std::vector<lxw_row_t> saltos;
    lxw_error e = LXW_NO_ERROR;
    // The loop stops at the first value the library refuses; that error is reported after the
    // workbook is closed.
    for (qsizetype i = 0; i < lineas.size() && !e; ++i) {
        const LineaInforme& l = lineas[i];
        const auto fila = static_cast<lxw_row_t>(i);
        if (i > 0 && l.pagina != lineas[i - 1].pagina && saltos.size() < 1000) saltos.push_back(fila);
        std::map<int, const CeldaInforme*> porColumna;
        const QStringList textos = enRejilla(l, n);
        // emplace keeps the first, that is leftmost, cell of each column, so bold is taken from
        // that cell when several texts share a column.
        for (const CeldaInforme& c : l.celdas) porColumna.emplace(c.columna, &c);
        for (int j = 0; j < n && !e; ++j) {
            const QString& t = textos[j];
            if (t.isEmpty()) continue;
            const bool bold = porColumna.count(j) && porColumna[j]->negrita;
            double v = 0;
            int dec = 0;
            QDate d;
            const auto col = static_cast<lxw_col_t>(j);
            // Each value as the report made it; a text the report cannot tell is read from its
            // characters.
            const ElementoInforme::Clase clase = claseEnColumna(l, j);
            // ClaseNumero may carry the currency symbol. SinClase is a number only when its bare
            // characters are one. ClaseTexto and ClaseFecha never become numbers, so "0042" or an
            // account with digits stays a string.
            const bool numero = clase == ElementoInforme::ClaseNumero ? comoValorNumerico(t, v, dec)
                                : clase == ElementoInforme::SinClase  ? comoNumero(t, v, dec)
                                                                      : false;
            // Only a date-kind or unknown-kind text is tried as a date; a text marked ClaseTexto
            // keeps "01/02/2024" as characters.
            const bool esFecha = !numero && (clase == ElementoInforme::ClaseFecha || clase == ElementoInforme::SinClase) && comoFecha(t, d);
            if (numero) {
                e = worksheet_write_number(hoja, fila, col, v, formatoNumero(dec, bold));
            } else if (esFecha) {
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                e = worksheet_write_datetime(hoja, fila, col, &dt, fecha);
            } else {
                // Cut to 32767 UTF-16 units, the most characters a spreadsheet cell holds.
                const QByteArray u = sinControles(t).left(32767).toUtf8();
                e = worksheet_write_string(hoja, fila, col, u.constData(), bold ? negrita : nullptr);
            }
        }
    }
    if (!saltos.empty() && !e) {
        // The terminating zero that worksheet_set_h_pagebreaks needs to find the end of the list.
        saltos.push_back(0);
        e = worksheet_set_h_pagebreaks(hoja, saltos.data());
    }
    // Column widths from the distance to the next column (a character is about 1.9 mm).
    for (int j = 0; j < columnas.size() && !e; ++j) {
        // Width in characters from the gap to the next column's left edge; the last column gets 30
        // mm. For columns at 20 and 45 mm, 25 / 1.9 ≈ 13.2 characters, kept within 2 to 80.
        const qreal ancho = j + 1 < columnas.size() ? columnas[j + 1] - columnas[j] : 30;
        worksheet_set_column(hoja, static_cast<lxw_col_t>(j), static_cast<lxw_col_t>(j), std::clamp(ancho / 1.9, 2.0, 80.0), nullptr);
    }
    // Cleared so that a failure in workbook_close reports its own errno and not one left from
    // earlier calls.
    errno = 0;
    const lxw_error cierre = workbook_close(wb);
    if (cierre != LXW_NO_ERROR) salida.fallo(errno);
    // The file closed well but a value was refused, so the output is thrown away with a message
    // about the values, not about the disk.
    if (e && !cierre) {
        // The library refused a value: nothing of the disk.
        salida.descartar();
        if (error) *error = QStringLiteral("la hoja de cálculo no admite alguno de sus valores");
        return false;
    }
    // Moves the provisional file over the destination; until this succeeds the earlier file at
    // `ruta` is untouched.
    if (!salida.colocar()) {
        if (error) *error = salida.motivo();
        return false;
    }
    return true;
}

} // namespace

// A value outside the enumeration gives an empty string, here and in filtroInforme.
QString extensionInforme(FormatoInforme formato)
{
    switch (formato) {
    case FormatoInforme::Pdf: return QStringLiteral("pdf");
    case FormatoInforme::Html: return QStringLiteral("html");
    case FormatoInforme::Csv: return QStringLiteral("csv");
    case FormatoInforme::Excel: return QStringLiteral("xlsx");
    case FormatoInforme::Texto: return QStringLiteral("txt");
    case FormatoInforme::Rtf: return QStringLiteral("rtf");
    }
    return {};
}

QString filtroInforme(FormatoInforme formato)
{
    switch (formato) {
    case FormatoInforme::Pdf: return QStringLiteral("Documentos PDF (*.pdf)");
    case FormatoInforme::Html: return QStringLiteral("Páginas web (*.html)");
    case FormatoInforme::Csv: return QStringLiteral("Valores separados (*.csv)");
    case FormatoInforme::Excel: return QStringLiteral("Libros de Excel (*.xlsx)");
    case FormatoInforme::Texto: return QStringLiteral("Texto (*.txt)");
    case FormatoInforme::Rtf: return QStringLiteral("Documentos RTF (*.rtf)");
    }
    return {};
}

QList<LineaInforme> LineasInforme(const DocumentoInforme& documento, QList<qreal>* columnas)
{
    QList<LineaInforme> lineas;
    std::vector<qreal> izquierdas;
    for (int p = 0; p < documento.numPaginas(); ++p) {
        std::vector<const ElementoInforme*> textos;
        for (const ElementoInforme& e : documento.paginas[static_cast<size_t>(p)].elementos)
            if (e.tipo == ElementoInforme::Texto && !sinControles(e.texto).trimmed().isEmpty()) textos.push_back(&e);
        // The stable sort keeps texts with equal tops in their layout order, which is the order of
        // cells before the left-to-right sort below.
        std::stable_sort(textos.begin(), textos.end(), [](const ElementoInforme* a, const ElementoInforme* b) {
            return a->rect.top() < b->rect.top();
        });
        for (const ElementoInforme* e : textos) {
            // Compared with the top of the line's first text, not the previous text. Tops 10.0,
            // 10.6 and 11.2 give one line for 10.0 and 10.6, and a new line at 11.2, since 11.2 −
            // 10.0 = 1.2 > 1.
            if (lineas.isEmpty() || lineas.last().pagina != p || e->rect.top() - lineas.last().arriba > kToleranciaLinea) {
                LineaInforme l;
                l.pagina = p;
                l.arriba = e->rect.top();
                lineas << l;
            }
            CeldaInforme c;
            c.texto = sinControles(e->texto).trimmed();
            c.izquierda = e->rect.left();
            c.ancho = e->rect.width();
            c.alineacion = e->flags;
            c.clase = e->clase;
            // An index outside the font table leaves familia empty, negrita false and puntos 0.
            if (e->fuente >= 0 && e->fuente < static_cast<int>(documento.fuentes.size())) {
                const QFont& f = documento.fuentes[static_cast<size_t>(e->fuente)];
                c.familia = f.family();
                c.negrita = f.bold();
                c.puntos = f.pointSizeF();
            }
            lineas.last().celdas << c;
            // Left edges from every page feed one grid, so a column has the same index on all
            // pages.
            izquierdas.push_back(c.izquierda);
        }
    }
    // The grid of columns: left edges close to one another are one column.
    std::sort(izquierdas.begin(), izquierdas.end());
    QList<qreal> rejilla;
    // A new column starts when an edge is more than 1.5 mm past the first edge of the current
    // column. Edges 20.0, 21.0, 21.8 and 40.0 give columns at 20.0, 21.8 and 40.0.
    for (qreal x : izquierdas)
        if (rejilla.isEmpty() || x - rejilla.last() > kToleranciaColumna) rejilla << x;
    for (LineaInforme& l : lineas) {
        std::stable_sort(l.celdas.begin(), l.celdas.end(),
                         [](const CeldaInforme& a, const CeldaInforme& b) { return a.izquierda < b.izquierda; });
        for (CeldaInforme& c : l.celdas) {
            int k = 0;
            // The last grid edge at or left of the cell. Every edge belongs to the sorted list the
            // grid came from, so rejilla[0] always qualifies; 21.0 above goes to column 0. Two
            // cells of one line can land in the same column.
            for (int i = 0; i < rejilla.size(); ++i)
                if (rejilla[i] <= c.izquierda + 1e-9) k = i;
            c.columna = k;
        }
    }
    if (columnas) *columnas = rejilla;
    return lineas;
}

QByteArray TextoInforme(const DocumentoInforme& documento)
{
    const QList<LineaInforme> lineas = LineasInforme(documento);
    QString r;
    int pagina = 0;
    qreal anterior = -1;
    for (const LineaInforme& l : lineas) {
        // A form feed before each later page that has texts. A page without texts adds none, so
        // pages 0 and 2 with an empty page 1 are separated by one feed.
        if (l.pagina != pagina) {
            r += QLatin1Char('\f');
            pagina = l.pagina;
            anterior = -1;
        }
        // A gap of a line or two in the report is kept as blank lines.
        if (anterior >= 0) {
            // A gap of 8.5 mm gives 8.5 / 4.23 ≈ 2 and so one blank line; gaps of about 12.7 mm or
            // more give the cap of two.
            const int vacias = std::clamp(static_cast<int>(std::lround((l.arriba - anterior) / 4.23)) - 1, 0, 2);
            for (int i = 0; i < vacias; ++i) r += QLatin1Char('\n');
        }
        anterior = l.arriba;
        QString linea;
        for (const CeldaInforme& c : l.celdas) {
            const int largo = static_cast<int>(c.texto.size());
            // Left edge in characters: 25.4 mm is column 10. A right-aligned text with left 50.8
            // and width 25.4 ends at (76.2 / 2.54) = 30, so "123,45" starts at 24.
            int inicio = static_cast<int>(std::lround(c.izquierda / kMmPorCaracter));
            if (c.alineacion & Qt::AlignRight) inicio = static_cast<int>(std::lround((c.izquierda + c.ancho) / kMmPorCaracter)) - largo;
            else if (c.alineacion & Qt::AlignHCenter)
                inicio = static_cast<int>(std::lround((c.izquierda + c.ancho / 2) / kMmPorCaracter)) - largo / 2;
            // Never over what is already written: one blank at least between texts.
            const int minimo = linea.isEmpty() ? 0 : static_cast<int>(linea.size()) + 1;
            // Also keeps a right-aligned or centred text from starting before column 0, and keeps
            // the count for the padding below from going negative. Texts pushed right move the
            // rest of the line with them.
            inicio = std::max(inicio, minimo);
            linea += QString(inicio - linea.size(), QLatin1Char(' '));
            linea += c.texto;
        }
        r += linea + QLatin1Char('\n');
    }
    return r.toUtf8();
}

QByteArray CsvInforme(const DocumentoInforme& documento)
{
    QList<qreal> columnas;
    const QList<LineaInforme> lineas = LineasInforme(documento, &columnas);
    // The UTF-8 byte-order mark, so that spreadsheets read accented characters correctly; lines
    // end in CRLF.
    QByteArray r("\xEF\xBB\xBF");
    for (const LineaInforme& l : lineas) {
        const QStringList textos = enRejilla(l, static_cast<int>(std::max<qsizetype>(1, columnas.size())));
        QList<QByteArray> campos;
        for (const QString& t : textos) campos << campoCsv(t);
        r += campos.join(';') + "\r\n";
    }
    return r;
}

QByteArray HtmlInforme(const DocumentoInforme& documento)
{
    QList<qreal> columnas;
    const QList<LineaInforme> lineas = LineasInforme(documento, &columnas);
    const int n = static_cast<int>(std::max<qsizetype>(1, columnas.size()));
    // tamanoPapel applies the orientation; the @page size is rounded to whole millimetres.
    const QSizeF papel = documento.tamanoPapel();
    QString r = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                               "<style>@page{size:%2mm %3mm;margin:10mm}"
                               "body{font-family:sans-serif;font-size:9pt}table{border-collapse:collapse;width:100%}"
                               "td{padding:1px 4px;vertical-align:top}td.d{text-align:right}td.c{text-align:center}"
                               "td.b{font-weight:bold}table.pagina{page-break-after:always}"
                               ".t{mso-number-format:\"\\@\"}.n{mso-number-format:General}"
                               ".f{mso-number-format:\"dd\\/mm\\/yyyy\"}</style>\n"
                               "</head>\n<body>\n")
                    .arg(escaparHtml(documento.titulo))
                    .arg(papel.width(), 0, 'f', 0)
                    .arg(papel.height(), 0, 'f', 0);
    // -1 so that the first line opens a table without closing one.
    int pagina = -1;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const LineaInforme& l = lineas[i];
        if (l.pagina != pagina) {
            if (pagina >= 0) r += QStringLiteral("</table>\n");
            // The table of the last page has no page-break-after, so printing does not end with a
            // blank page.
            const bool ultima = lineas.last().pagina == l.pagina;
            r += ultima ? QStringLiteral("<table>\n") : QStringLiteral("<table class=\"pagina\">\n");
            pagina = l.pagina;
        }
        r += QStringLiteral("<tr>");
        std::map<int, const CeldaInforme*> porColumna;
        for (const CeldaInforme& c : l.celdas) porColumna.emplace(c.columna, &c);
        const QStringList textos = enRejilla(l, n);
        for (int j = 0; j < n; ++j) {
            QStringList clases;
            // Alignment and bold come from the leftmost cell of the column, as in the Excel
            // export.
            if (const auto it = porColumna.find(j); it != porColumna.end()) {
                if (it->second->alineacion & Qt::AlignRight) clases << QStringLiteral("d");
                else if (it->second->alineacion & Qt::AlignHCenter) clases << QStringLiteral("c");
                if (it->second->negrita) clases << QStringLiteral("b");
            }
            // The kind a spreadsheet reads when it opens the page: mso-number-format for Excel
            // (by the class), sdval/sdnum for LibreOffice; a text is marked as text so that
            // "08001" keeps its zero and an account its digits.
            QString valor;
            if (!textos[j].isEmpty()) {
                double v = 0;
                int dec = 0;
                QDate d;
                const ElementoInforme::Clase clase = claseEnColumna(l, j);
                const bool numero = clase == ElementoInforme::ClaseNumero ? comoValorNumerico(textos[j], v, dec)
                                    : clase == ElementoInforme::SinClase  ? comoNumero(textos[j], v, dec)
                                                                          : false;
                if (numero) {
                    clases << QStringLiteral("n");
                    // The value with 15 significant digits, and a display format with the decimals
                    // as written, or "0" when there were none.
                    valor = QStringLiteral(" sdval=\"%1\" sdnum=\"1033;0;%2\"")
                                .arg(QString::number(v, 'g', 15),
                                     dec > 0 ? QStringLiteral("#,##0.") + QString(dec, QLatin1Char('0')) : QStringLiteral("0"));
                } else if ((clase == ElementoInforme::ClaseFecha || clase == ElementoInforme::SinClase) && comoFecha(textos[j], d)) {
                    clases << QStringLiteral("f");
                    // The day count from 30/12/1899: 01/01/1900 gives 2.
                    valor = QStringLiteral(" sdval=\"%1\" sdnum=\"1033;0;DD/MM/YYYY\"").arg(QDate(1899, 12, 30).daysTo(d));
                } else {
                    clases << QStringLiteral("t");
                    valor = QStringLiteral(" sdnum=\"1033;0;@\"");
                }
            }
            // A bare <td> only for an empty slot without alignment or bold; a non-empty slot
            // always has its kind class and value attributes.
            r += clases.isEmpty() ? QStringLiteral("<td>") : QStringLiteral("<td class=\"%1\"%2>").arg(clases.join(QLatin1Char(' ')), valor);
            r += escaparHtml(textos[j]) + QStringLiteral("</td>");
        }
        r += QStringLiteral("</tr>\n");
    }
    if (pagina >= 0) r += QStringLiteral("</table>\n");
    r += QStringLiteral("</body>\n</html>\n");
    return r.toUtf8();
}

QByteArray RtfInforme(const DocumentoInforme& documento)
{
    const QList<LineaInforme> lineas = LineasInforme(documento);
    // The paper in millimetres before the orientation, which is applied by swapping width and
    // height below.
    const QSizeF papel = documento.papel.size(QPageSize::Millimeter);
    const bool apaisado = documento.orientacion == QPageLayout::Landscape;
    const qreal ancho = apaisado ? papel.height() : papel.width();
    const qreal alto = apaisado ? papel.width() : papel.height();
    // The smallest left edge of any text in the report becomes the left margin, so tab stops are
    // measured from it. It starts at the full width so any text lowers it; with no lines it is 10
    // mm.
    qreal margen = ancho;
    for (const LineaInforme& l : lineas)
        for (const CeldaInforme& c : l.celdas) margen = std::min(margen, c.izquierda);
    if (lineas.isEmpty()) margen = 10;
    // 10 mm gives 10 × 1440 / 25.4 ≈ 566.9, written as 567.
    auto twips = [](qreal mm) { return QByteArray::number(static_cast<qlonglong>(std::lround(mm * kTwipsPorMm))); };

    // The fonts of the report by family.
    QStringList familias;
    for (const QFont& f : documento.fuentes)
        if (!familias.contains(f.family())) familias << f.family();
    // With no fonts the table still has an entry 0, the one every text falls back to.
    if (familias.isEmpty()) familias << QStringLiteral("Helvetica");

    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < familias.size(); ++i) r += "{\\f" + QByteArray::number(i) + "\\fswiss " + escaparRtf(familias[i]) + ";}";
    r += "}\n{\\info{\\title " + escaparRtf(documento.titulo) + "}}\n";
    // The right margin never exceeds 10 mm, and is smaller when the leftmost text stands closer
    // than that to the edge.
    r += "\\paperw" + twips(ancho) + "\\paperh" + twips(alto) + "\\margl" + twips(margen) + "\\margr" + twips(std::min<qreal>(10, margen)) +
         "\\margt" + twips(10) + "\\margb" + twips(10) + (apaisado ? "\\landscape" : "") + "\n";
    int pagina = 0;
    for (const LineaInforme& l : lineas) {
        if (l.pagina != pagina) {
            r += "\\page\n";
            pagina = l.pagina;
        }
        // \pard\plain resets paragraph and character formatting, so the tab stops and bold of the
        // previous line do not carry over.
        r += "\\pard\\plain";
        // Tab stops where the texts stand: at the left edge, or at the right edge or centre of
        // those aligned so.
        QByteArray topes, texto;
        qreal ultimoTope = 0;
        bool primero = true;
        for (const CeldaInforme& c : l.celdas) {
            qreal tope = c.izquierda - margen;
            QByteArray tipo;
            if (c.alineacion & Qt::AlignRight) {
                tope += c.ancho;
                tipo = "\\tqr";
            } else if (c.alineacion & Qt::AlignHCenter) {
                tope += c.ancho / 2;
                tipo = "\\tqc";
            }
            // Only a first left-aligned text within 0.5 mm of the margin goes without a tab; any
            // other first text still gets one.
            const bool enElMargen = primero && tope < 0.5 && tipo.isEmpty();
            if (!enElMargen) {
                // A text that would stand at or just past the previous stop is joined with a
                // space, so stops only grow along the line.
                if (tope <= ultimoTope + 0.5) {
                    texto += ' ';
                } else {
                    topes += tipo + "\\tx" + twips(tope);
                    ultimoTope = tope;
                    texto += "\\tab ";
                }
            }
            primero = false;
            // A family not in the table, as with a text whose font index was invalid and so has no
            // family, falls back to \f0.
            QByteArray formato = "{\\f" + QByteArray::number(std::max<qsizetype>(0, familias.indexOf(c.familia)));
            if (c.negrita) formato += "\\b";
            // \fs counts half-points: 9 pt gives \fs18. With no known size the paragraph's default
            // is kept.
            if (c.puntos > 0) formato += "\\fs" + QByteArray::number(static_cast<int>(std::lround(c.puntos * 2)));
            texto += formato + ' ' + escaparRtf(c.texto) + '}';
        }
        // The stops go before the text because they belong to the paragraph's formatting.
        r += topes + ' ' + texto + "\\par\n";
    }
    r += "}\n";
    return r;
}

// PDF is written by the document itself and Excel through the workbook library; the other formats
// are built in memory and written whole by guardar.
bool ExportarInforme(const DocumentoInforme& documento, FormatoInforme formato, const QString& ruta, QString* error)
{
    switch (formato) {
    case FormatoInforme::Pdf: return documento.exportarPdf(ruta, error);
    case FormatoInforme::Html: return guardar(ruta, HtmlInforme(documento), error);
    case FormatoInforme::Csv: return guardar(ruta, CsvInforme(documento), error);
    case FormatoInforme::Texto: return guardar(ruta, TextoInforme(documento), error);
    case FormatoInforme::Rtf: return guardar(ruta, RtfInforme(documento), error);
    case FormatoInforme::Excel: return escribirExcel(documento, ruta, error);
    }
    // Reached only for a value outside the enumeration; *error is left as it was.
    return false;
}

} // namespace informe
