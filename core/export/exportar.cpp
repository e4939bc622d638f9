// Grid exports; see exportar.h.
#include "exportar.h"

#include "core/dataset/modeloconsulta.h"
#include "core/ui/mensajes.h"
#include "core/util/currency.h"
#include "core/util/formato.h"
#include "core/util/utilidades.h"
#include "platform/escritorio.h"
#include "platform/ficheroentero.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>
#include <QTextStream>
#include <QTreeView>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

namespace {

// ---------------------------------------------------------------- cells

enum class TipoCelda { Vacia, Texto, Entero, Importe, Numero, Fecha, FechaHora, Logico };

// One value read from the model, already sorted by kind. numero is set only for Entero, Importe
// and Numero, fecha only for Fecha and FechaHora, and logico only for Logico. texto and crudo are
// both set for every kind but Vacia, which leaves every field at its default.
struct Celda {
    TipoCelda tipo = TipoCelda::Vacia;
    QString texto;    // as a person reads it (text, HTML)
    QString crudo;    // as a program reads it (XML, the spreadsheet's value in HTML)
    double numero = 0;
    QDateTime fecha;
    bool logico = false;
};

// The eight integer meta types, signed and unsigned. Character types are not among them, so they
// fall to the text branch of leerCelda.
bool esEntero(int tipo)
{
    return tipo == QMetaType::Int || tipo == QMetaType::UInt || tipo == QMetaType::LongLong || tipo == QMetaType::ULongLong
        || tipo == QMetaType::Short || tipo == QMetaType::UShort || tipo == QMetaType::Long || tipo == QMetaType::ULong;
}

// The kind of each value: a tick column (one that answers a check state) is a boolean whatever
// its text; a Currency is an amount (two decimals); any other floating-point number keeps its
// own decimals; whole numbers, dates and texts as they are.
Celda leerCelda(const QAbstractItemModel& modelo, const QModelIndex& indice)
{
    Celda c;
    // The check state is asked before any value, so a tick column is a boolean even when its
    // display role also holds text.
    const QVariant marca = modelo.data(indice, Qt::CheckStateRole);
    if (marca.isValid()) {
        c.tipo = TipoCelda::Logico;
        c.logico = marca.toInt() == Qt::Checked;
        c.texto = c.logico ? QStringLiteral("Sí") : QStringLiteral("No");
        c.crudo = c.logico ? QStringLiteral("true") : QStringLiteral("false");
        return c;
    }
    // RolValorExportacion lets a model hand over a typed value other than what it shows. The
    // display text is used only when the model answers nothing for that role.
    QVariant v = modelo.data(indice, RolValorExportacion);
    if (!v.isValid()) v = modelo.data(indice, Qt::DisplayRole);
    // An absent or null value gives an empty cell in every format.
    if (!v.isValid() || v.isNull()) return c;
    const int tipo = v.typeId();
    if (tipo == QMetaType::Bool) {
        c.tipo = TipoCelda::Logico;
        c.logico = v.toBool();
        c.texto = c.logico ? QStringLiteral("Sí") : QStringLiteral("No");
        c.crudo = c.logico ? QStringLiteral("true") : QStringLiteral("false");
    } else if (esEntero(tipo)) {
        c.tipo = TipoCelda::Entero;
        c.numero = v.toDouble();
        // Both texts are the integer's plain digits, with no grouping. numero holds it as a
        // double, which is exact up to 2^53.
        c.texto = c.crudo = v.toString();
    } else if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
        const double d = v.toDouble();
        // A NaN or an infinity gives an empty cell rather than a number.
        if (!std::isfinite(d)) return c; // no number a spreadsheet could hold
        c.tipo = TipoCelda::Numero;
        c.numero = d;
        // texto is the display form from formatearNumero. crudo keeps 15 significant digits, so
        // 0.1 gives "0.1" and 1234.5678 gives "1234.5678".
        c.texto = formatearNumero(d);
        c.crudo = QString::number(d, 'g', 15);
    } else if (tipo == qMetaTypeId<Currency>()) {
        const Currency m = v.value<Currency>();
        c.tipo = TipoCelda::Importe;
        c.numero = m.aDouble();
        c.texto = formatearImporte(m);
        c.crudo = m.aTexto(2);
    } else if (tipo == QMetaType::QDate || tipo == QMetaType::QDateTime) {
        // A QDate becomes midnight, so it always ends as Fecha, never FechaHora.
        const QDateTime f = tipo == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        // The zero date is how an empty date is kept.
        if (!f.isValid() || f.date() == QDate(1899, 12, 30)) return c;
        c.fecha = f;
        // Any time but exactly 00:00:00.000 makes the value FechaHora, even for a QDateTime. texto
        // then shows hours and minutes only, while crudo keeps the seconds.
        const bool conHora = f.time() != QTime(0, 0);
        c.tipo = conHora ? TipoCelda::FechaHora : TipoCelda::Fecha;
        c.texto = f.toString(conHora ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
        c.crudo = f.toString(conHora ? QStringLiteral("yyyy-MM-ddTHH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    } else {
        c.tipo = TipoCelda::Texto;
        c.texto = c.crudo = v.toString();
        // An empty string counts as Vacia, so no writer marks it as text.
        if (c.texto.isEmpty()) c.tipo = TipoCelda::Vacia;
    }
    return c;
}

// Rows read from the database at a time by an export of a data set's list.
constexpr int kFilasPorBloque = 2000;

// escribirYAbrir compares the error against this to tell a cancel from a failure; a cancelled
// export shows no message.
const QString kCancelada = QStringLiteral("Exportación cancelada");

// The rows to write, a block at a time. The list of a data set not read whole is read again from
// the database through a copy of its data set, each block let go once written, so that what an
// export holds does not grow with the rows (the window's own list keeps the rows it had). Any
// other model gives its rows as it has them, fetching those not read yet.
class Recorrido {
public:
    // Unless the model is a ModeloConsulta over an active query with non-empty SQL in the Vista
    // range, the rows come from the given model as it is. A query being edited or holding pending
    // changes keeps its own rows, so unsaved changes are exported. A query that has read
    // everything and has no rows before those it holds also keeps its own model. Only otherwise is
    // a copy opened, given the original's columns so that the callers' column numbers still index
    // the same fields.
    Recorrido(QAbstractItemModel& modelo, const AvanceExportacion& avance) : m_modelo(&modelo), m_avance(avance)
    {
        auto* mc = qobject_cast<ModeloConsulta*>(&modelo);
        Consulta* q = mc ? mc->consulta() : nullptr;
        if (!q || mc->rango() != ModeloConsulta::Rango::Vista || !q->activa() || q->sql().trimmed().isEmpty()) return;
        if (q->editando() || q->hayCambiosPendientes()) {
            // Its own rows, with the changes: the rows before those it holds around a row too.
            q->completarRelleno();
            return;
        }
        if (q->todoLeido() && !q->rellenando() && !q->hayFilasAntes()) return;
        // Any fb::ErrorBD thrown while the copy opens reaches the catch in EscribirExportacion
        // before any file is opened.
        m_copia = q->copiaDeLectura();
        m_copia->abrir();
        m_modeloCopia = std::make_unique<ModeloConsulta>(m_copia.get());
        m_modeloCopia->setColumnas(mc->columnas());
        m_modelo = m_modeloCopia.get();
    }

    // Writers take the rows of every block from here, because after the constructor this may be
    // the copy's model, not the one they were given.
    QAbstractItemModel& modelo() { return *m_modelo; }
    // Rows handed out in blocks so far, counted when a block is returned, before it is written.
    qint64 escritas() const { return m_escritas; }

    // The next block of rows to write, [desde, hasta) of modelo(); false when none is left or
    // the user cancelled (then `cancelado()`).
    bool siguiente(int& desde, int& hasta)
    {
        if (m_cancelado) return false;
        // The progress callback runs before every block but the first, with the rows handed out so
        // far; with blocks of 2000 it is called with 2000, then 4000. A false answer cancels, and
        // every later call returns false at once.
        if (m_bloques++ > 0 && m_avance && !m_avance(m_escritas)) {
            m_cancelado = true;
            return false;
        }
        if (m_copia) {
            // The first call writes whatever abrir already read instead of dropping it. Each later
            // call drops the previous block before reading the next, so at most one block is held,
            // and each block starts at index 0.
            if (m_copia->filasLeidas() > 0 && m_pendientesDeSoltar) m_copia->soltarFilasLeidas();
            m_pendientesDeSoltar = true;
            // When nothing is left to read, hasta stays 0 and the walk ends below.
            if (m_copia->filasLeidas() == 0) m_copia->leerMas(kFilasPorBloque);
            desde = 0;
            hasta = m_copia->filasLeidas();
        } else {
            // The first block is every row already loaded, e.g. [0, 150). fetchMore is called only
            // once those are handed out, and each block is the rows it added.
            desde = m_siguiente;
            if (desde >= m_modelo->rowCount() && m_modelo->canFetchMore(QModelIndex())) m_modelo->fetchMore(QModelIndex());
            hasta = m_modelo->rowCount();
        }
        // An empty block ends the walk; so does a model that has nothing more to fetch.
        if (hasta <= desde) return false;
        m_siguiente = hasta;
        m_escritas += hasta - desde;
        return true;
    }
    bool cancelado() const { return m_cancelado; }

private:
    QAbstractItemModel* m_modelo;
    AvanceExportacion m_avance;
    // The copy exists only when the constructor chose to read again from the database.
    std::unique_ptr<Consulta> m_copia;
    // This is declared after m_copia, so this model is destroyed before the query it was built on.
    std::unique_ptr<ModeloConsulta> m_modeloCopia;
    // Stays false until the first call, so rows read by abrir are not dropped before they are
    // written.
    bool m_pendientesDeSoltar = false;
    int m_siguiente = 0;
    qint64 m_escritas = 0;
    // Counts calls to siguiente, so the callback is skipped on the first call only.
    int m_bloques = 0;
    bool m_cancelado = false;
};

// ---------------------------------------------------------------- Excel

class Libro {
public:
    // Rows are written in order and each goes to disk as it is written (the library's
    // constant-memory mode): a workbook of a million rows holds no more than one row at a time.
    // The workbook is written beside the destination and put in its place once whole.
    explicit Libro(const QString& fichero) : m_salida(fichero)
    {
        // If the destination cannot be opened, m_libro stays null and error() holds the reason.
        if (!m_salida.abrir()) return;
        // Its scratch files go where the program's other temporary files go.
        m_temporal = QFile::encodeName(QDir::tempPath());
        lxw_workbook_options opciones{};
        opciones.constant_memory = LXW_TRUE;
        opciones.tmpdir = m_temporal.data();
        // The library writes to the provisional path; FicheroEntero::colocar later puts the
        // finished file in place.
        m_libro = workbook_new_opt(QFile::encodeName(m_salida.rutaProvisional()).constData(), &opciones);
        // The errno left by the failed creation is recorded as the reason.
        if (!m_libro) m_salida.fallo(errno);
    }
    ~Libro()
    {
        // A workbook not closed on purpose (an error on the way) is still freed; its temporary
        // file goes with m_salida.
        if (m_libro) workbook_close(m_libro);
    }
    lxw_workbook* libro() const { return m_libro; }
    // Why it could not be written, once something failed.
    QString error() const { return m_salida.motivo(); }
    // Closes the workbook and puts it in place; false when the disk failed on the way.
    bool cerrar()
    {
        // errno is cleared so that a close that fails without setting it is not reported with a
        // stale code.
        errno = 0;
        const lxw_error e = workbook_close(m_libro);
        // Nulled so the destructor does not close the workbook a second time.
        m_libro = nullptr;
        if (e != LXW_NO_ERROR) m_salida.fallo(errno);
        // colocar runs even after a failed close, which has already been recorded through fallo.
        // The result is colocar's alone.
        return m_salida.colocar();
    }

private:
    plataforma::FicheroEntero m_salida;
    QByteArray m_temporal;
    lxw_workbook* m_libro = nullptr;
};

// A value the workbook refused.
QString textoError(lxw_error e)
{
    // Readable messages for the errors the writes below can return; any other code is shown by
    // number.
    switch (e) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("La hoja de cálculo no admite un texto tan largo");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("La hoja de cálculo no admite tantas filas o columnas");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("No queda memoria para escribir la hoja de cálculo");
    default:
        return QStringLiteral("La hoja de cálculo no admite alguno de los valores (error %1)").arg(static_cast<int>(e));
    }
}

// The longest text a cell holds.
constexpr int kMaxTextoCelda = 32767;

lxw_error escribirCadena(lxw_worksheet* hoja, lxw_row_t fila, lxw_col_t col, const QString& texto, lxw_format* formato)
{
    // The first cut counts UTF-16 units. A text that still exceeds the library's limit in UTF-8
    // bytes is cut again below.
    QByteArray utf8 = texto.left(kMaxTextoCelda).toUtf8();
    lxw_error e = worksheet_write_string(hoja, fila, col, utf8.constData(), formato);
    if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        // Counted in bytes: cut at a character boundary.
        qsizetype n = kMaxTextoCelda;
        while (n > 0 && (static_cast<unsigned char>(utf8.at(n)) & 0xC0) == 0x80) --n;
        // Bytes of the form 10xxxxxx continue a character, so n steps back to a lead byte and the
        // cut drops the whole partial character. For example, 16384 "ñ" make 32768 bytes; byte
        // 32767 is a continuation byte, so n becomes 32766 and 16383 "ñ" are kept.
        utf8.truncate(n);
        e = worksheet_write_string(hoja, fila, col, utf8.constData(), formato);
    }
    return e;
}

QString textoDemasiadas(qint64 filas, qsizetype columnas)
{
    return QStringLiteral("La hoja de cálculo no admite %1 filas y %2 columnas").arg(filas).arg(columnas);
}

bool escribirExcel(Recorrido& recorrido, const QList<ColumnaExportacion>& columnas, const QString& fichero, QString* error)
{
    // The column limit is checked before the file is opened, so nothing is written. The row count
    // given is only what the model holds at that moment.
    if (columnas.size() > LXW_COL_MAX) {
        *error = textoDemasiadas(recorrido.modelo().rowCount(), columnas.size());
        return false;
    }
    Libro libro(fichero);
    if (!libro.libro()) {
        *error = libro.error();
        return false;
    }
    lxw_workbook* wb = libro.libro();
    // A single sheet. Each format is created once and shared by every cell that uses it.
    lxw_worksheet* hoja = workbook_add_worksheet(wb, "Hoja1");
    lxw_format* fTitulo = workbook_add_format(wb);
    format_set_bold(fTitulo);
    lxw_format* fEntero = workbook_add_format(wb);
    format_set_num_format(fEntero, "0");
    lxw_format* fImporte = workbook_add_format(wb);
    format_set_num_format(fImporte, "#,##0.00");
    lxw_format* fFecha = workbook_add_format(wb);
    format_set_num_format(fFecha, "dd/mm/yyyy");
    lxw_format* fFechaHora = workbook_add_format(wb);
    format_set_num_format(fFechaHora, "dd/mm/yyyy hh:mm");

    // Widths start at 8 and grow to the title length plus 2; cell texts also add 2 but are capped
    // at 60. For example, "Importe" gives 9 and a 100-character text gives 60.
    std::vector<int> anchos(columnas.size(), 8);
    lxw_error e = LXW_NO_ERROR;
    // Each loop over the titles and cells stops at the first error in e.
    for (int j = 0; j < columnas.size() && !e; ++j) {
        e = escribirCadena(hoja, 0, static_cast<lxw_col_t>(j), columnas.at(j).titulo, fTitulo);
        anchos[j] = std::max<int>(anchos[j], static_cast<int>(columnas.at(j).titulo.size()) + 2);
    }
    qint64 escritas = 0;
    int desde = 0, hasta = 0;
    // Ends on the first write error, when rows run out, or on a cancel.
    while (!e && recorrido.siguiente(desde, hasta)) {
    const QAbstractItemModel& modelo = recorrido.modelo();
    for (int i = desde; i < hasta && !e; ++i) {
        // Row 0 holds the titles, so at most LXW_ROW_MAX - 1 data rows fit. The row that would
        // reach LXW_ROW_MAX stops the export instead.
        if (escritas + 1 >= LXW_ROW_MAX) {
            // Counted to the end to say how many there are.
            qint64 total = escritas;
            int d = 0, h = 0;
            // The unwritten rest of this block is added, then every block after it. A cancel
            // during this count ends it with the total counted so far.
            total += hasta - i;
            while (recorrido.siguiente(d, h)) total += h - d;
            *error = textoDemasiadas(total, columnas.size());
            return false;
        }
        // Rows are numbered from 1, below the titles.
        const auto fila = static_cast<lxw_row_t>(++escritas);
        for (int j = 0; j < columnas.size() && !e; ++j) {
            const auto col = static_cast<lxw_col_t>(j);
            // Indices are built on recorrido.modelo(), using the model column each
            // ColumnaExportacion names.
            const Celda c = leerCelda(modelo, modelo.index(i, columnas.at(j).columna));
            switch (c.tipo) {
            case TipoCelda::Vacia: break;
            case TipoCelda::Texto: e = escribirCadena(hoja, fila, col, c.texto, nullptr); break;
            case TipoCelda::Entero: e = worksheet_write_number(hoja, fila, col, c.numero, fEntero); break;
            case TipoCelda::Importe: e = worksheet_write_number(hoja, fila, col, c.numero, fImporte); break;
            // General: the spreadsheet shows the number's own decimals.
            case TipoCelda::Numero: e = worksheet_write_number(hoja, fila, col, c.numero, nullptr); break;
            case TipoCelda::Logico: e = worksheet_write_boolean(hoja, fila, col, c.logico ? 1 : 0, nullptr); break;
            case TipoCelda::Fecha:
            case TipoCelda::FechaHora: {
                const QDate d = c.fecha.date();
                const QTime t = c.fecha.time();
                // Dates the library's date type cannot hold are written as their dd/MM/yyyy text.
                if (d.year() < 1900 || d.year() > 9999) {
                    // Outside the dates a workbook can hold: kept as text.
                    e = escribirCadena(hoja, fila, col, c.texto, nullptr);
                    break;
                }
                // Milliseconds become a fraction of a second, so 10:15:30.250 gives 30.25 seconds.
                lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                e = worksheet_write_datetime(hoja, fila, col, &dt, c.tipo == TipoCelda::Fecha ? fFecha : fFechaHora);
                break;
            }
            }
            // The width is measured on the display text whatever the cell's kind; an empty cell
            // adds only 2.
            anchos[j] = std::max<int>(anchos[j], std::min<int>(60, static_cast<int>(c.texto.size()) + 2));
        }
    }
    }
    // The write loop does not ask for another block once e is set, so a cancel arrives here with
    // no write error.
    if (recorrido.cancelado()) {
        *error = kCancelada;
        return false;
    }
    if (e) {
        *error = textoError(e);
        return false;
    }
    // Widths are set only after every row has been measured.
    for (int j = 0; j < columnas.size(); ++j)
        worksheet_set_column(hoja, static_cast<lxw_col_t>(j), static_cast<lxw_col_t>(j), anchos[j], nullptr);
    if (!libro.cerrar()) {
        *error = libro.error();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- text, HTML, XML

bool cerrarFichero(plataforma::FicheroEntero& f, QString* error)
{
    // colocar puts the finished file in place; its reason is passed on when it fails.
    if (!f.colocar()) {
        *error = f.motivo();
        return false;
    }
    return true;
}

// A value on one line of a text file: tabs and line breaks become spaces, other control
// characters go.
QString enUnaLinea(const QString& t)
{
    // Each row must stay on one line, with one tab between fields. For example, "a\tb\nc" becomes
    // "a b c". Characters below U+0020 and DEL are dropped, and every other character is kept.
    QString r;
    r.reserve(t.size());
    for (const QChar c : t) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
            || c == QLatin1Char('\f'))
            r += QLatin1Char(' ');
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            r += c;
    }
    return r;
}

bool escribirTexto(Recorrido& recorrido, const QList<ColumnaExportacion>& columnas, const QString& fichero, QString* error)
{
    plataforma::FicheroEntero f(fichero);
    if (!f.abrir()) {
        *error = f.motivo();
        return false;
    }
    QTextStream s(&f);
    s.setEncoding(QStringConverter::Utf8);
    QStringList linea;
    for (const ColumnaExportacion& c : columnas) linea << enUnaLinea(c.titulo);
    s << linea.join(QLatin1Char('\t')) << '\n';
    int desde = 0, hasta = 0;
    while (recorrido.siguiente(desde, hasta)) {
        const QAbstractItemModel& modelo = recorrido.modelo();
        for (int i = desde; i < hasta; ++i) {
            linea.clear();
            // The display text is used, so dates read dd/MM/yyyy, booleans read Sí or No, and
            // numbers look as formatearNumero shows them.
            for (const ColumnaExportacion& c : columnas) linea << enUnaLinea(leerCelda(modelo, modelo.index(i, c.columna)).texto);
            s << linea.join(QLatin1Char('\t')) << '\n';
        }
    }
    // Flushed before either outcome, so whatever was buffered reaches f before it is discarded or
    // placed.
    s.flush();
    if (recorrido.cancelado()) {
        *error = kCancelada;
        // A cancelled export calls descartar instead of colocar.
        f.descartar();
        return false;
    }
    return cerrarFichero(f, error);
}

// XML 1.0 admits no control characters but tab and line breaks, nor halves of characters.
QString paraXml(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
            r += c;
            r += t.at(++i);
        } else if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            continue;
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            continue;
        } else {
            r += c;
        }
    }
    return r;
}

QString html(const QString& t)
{
    // Invalid characters go before escaping. CRLF is replaced before a lone CR or LF, so each line
    // break gives one <br/>, not two.
    QString r = paraXml(t).toHtmlEscaped();
    r.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    r.replace(QLatin1Char('\r'), QLatin1String("<br/>"));
    r.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return r;
}

// A cell's opening tag with the type a spreadsheet reads when it opens the page: the class
// carries the number format Excel honours (mso-number-format), sdval/sdnum the value and format
// LibreOffice honours; texts are marked as text so that a postal code keeps its leading zero.
QString celdaHtml(const Celda& c)
{
    // The class names here match the style rules that escribirHtml writes in the page's head.
    switch (c.tipo) {
    case TipoCelda::Texto:
        return QStringLiteral("<td class=\"t\" sdnum=\"1033;0;@\">");
    case TipoCelda::Entero:
        return QStringLiteral("<td class=\"e\" sdval=\"%1\" sdnum=\"1033;0;0\">").arg(c.crudo);
    case TipoCelda::Importe:
        return QStringLiteral("<td class=\"i\" sdval=\"%1\" sdnum=\"1033;0;#,##0.00\">").arg(c.crudo);
    case TipoCelda::Numero:
        return QStringLiteral("<td class=\"n\" sdval=\"%1\" sdnum=\"1033;0;General\">").arg(c.crudo);
    case TipoCelda::Fecha:
    case TipoCelda::FechaHora: {
        // Days since 30 December 1899, the spreadsheets' date value.
        const double dias = QDate(1899, 12, 30).daysTo(c.fecha.date()) + c.fecha.time().msecsSinceStartOfDay() / 86400000.0;
        const bool conHora = c.tipo == TipoCelda::FechaHora;
        return QStringLiteral("<td class=\"%1\" sdval=\"%2\" sdnum=\"1033;0;%3\">")
            .arg(conHora ? QStringLiteral("fh") : QStringLiteral("f"), QString::number(dias, 'g', 15),
                 conHora ? QStringLiteral("DD/MM/YYYY HH:MM") : QStringLiteral("DD/MM/YYYY"));
    }
    case TipoCelda::Logico:
        // A boolean's value is given as 1 or 0.
        return QStringLiteral("<td class=\"b\" sdval=\"%1\" sdnum=\"1033;0;BOOLEAN\">").arg(c.logico ? 1 : 0);
    case TipoCelda::Vacia:
        break;
    }
    // An empty cell gets a bare <td> with no type.
    return QStringLiteral("<td>");
}

// The page is also well-formed XML, whatever the values hold, so that other programs may read it
// back as such.
bool escribirHtml(Recorrido& recorrido, const QList<ColumnaExportacion>& columnas, const QString& fichero, QString* error)
{
    plataforma::FicheroEntero f(fichero);
    if (!f.abrir()) {
        *error = f.motivo();
        return false;
    }
    QTextStream s(&f);
    s.setEncoding(QStringConverter::Utf8);
    // The head's classes t, e, i, n, f, fh and b carry the number formats; e, i and n are
    // right-aligned and b centred. The meta element is self-closed so the page still parses as
    // XML.
    s << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>Pleitora</title>\n"
         "<style>table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
         "th,td{border:1px solid #a0a0a0;padding:2px 6px}th{background:#e8e8e8}"
         "td.e,td.i,td.n{text-align:right}td.b{text-align:center}"
         ".t{mso-number-format:\"\\@\"}.e{mso-number-format:\"0\"}.i{mso-number-format:\"\\#\\,\\#\\#0\\.00\"}"
         ".n{mso-number-format:General}.f{mso-number-format:\"dd\\/mm\\/yyyy\"}"
         ".fh{mso-number-format:\"dd\\/mm\\/yyyy\\ hh\\:mm\"}</style>\n"
         "</head>\n<body>\n<table>\n<thead>\n<tr>";
    // Titles and cell texts all pass through html(), which escapes markup characters and drops
    // characters XML cannot hold.
    for (const ColumnaExportacion& c : columnas) s << "<th>" << html(c.titulo) << "</th>";
    s << "</tr>\n</thead>\n<tbody>\n";
    int desde = 0, hasta = 0;
    while (recorrido.siguiente(desde, hasta)) {
        const QAbstractItemModel& modelo = recorrido.modelo();
        for (int i = desde; i < hasta; ++i) {
            s << "<tr>";
            for (const ColumnaExportacion& c : columnas) {
                const Celda celda = leerCelda(modelo, modelo.index(i, c.columna));
                s << celdaHtml(celda) << html(celda.texto) << "</td>";
            }
            s << "</tr>\n";
        }
    }
    // On a cancel the closing tags are never written and the file is discarded.
    if (recorrido.cancelado()) {
        *error = kCancelada;
        f.descartar();
        return false;
    }
    s << "</tbody>\n</table>\n</body>\n</html>\n";
    s.flush();
    return cerrarFichero(f, error);
}

// The values of the tipo attribute in the XML. The last return is reached only for a value outside
// the enum.
const char* nombreTipo(TipoCelda t)
{
    switch (t) {
    case TipoCelda::Vacia: return "vacio";
    case TipoCelda::Texto: return "texto";
    case TipoCelda::Entero: return "entero";
    case TipoCelda::Importe: return "importe";
    case TipoCelda::Numero: return "numero";
    case TipoCelda::Fecha: return "fecha";
    case TipoCelda::FechaHora: return "fechahora";
    case TipoCelda::Logico: return "logico";
    }
    return "texto";
}

bool escribirXml(Recorrido& recorrido, const QList<ColumnaExportacion>& columnas, const QString& fichero, QString* error)
{
    plataforma::FicheroEntero f(fichero);
    if (!f.abrir()) {
        *error = f.motivo();
        return false;
    }
    QXmlStreamWriter x(&f);
    // The writer escapes markup characters itself; paraXml removes only those it cannot write at
    // all.
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("exportacion"));
    x.writeStartElement(QStringLiteral("columnas"));
    for (const ColumnaExportacion& c : columnas) {
        x.writeEmptyElement(QStringLiteral("columna"));
        x.writeAttribute(QStringLiteral("titulo"), paraXml(c.titulo));
    }
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("filas"));
    int desde = 0, hasta = 0;
    while (recorrido.siguiente(desde, hasta)) {
        const QAbstractItemModel& modelo = recorrido.modelo();
        for (int i = desde; i < hasta; ++i) {
            x.writeStartElement(QStringLiteral("fila"));
            for (const ColumnaExportacion& c : columnas) {
                const Celda celda = leerCelda(modelo, modelo.index(i, c.columna));
                x.writeStartElement(QStringLiteral("campo"));
                // Every field repeats its column's title, so a reader needs nothing but the row
                // itself.
                x.writeAttribute(QStringLiteral("titulo"), paraXml(c.titulo));
                x.writeAttribute(QStringLiteral("tipo"), QString::fromLatin1(nombreTipo(celda.tipo)));
                // The program form is written: ISO dates, true or false, and numbers with a point.
                // An empty cell gives tipo="vacio" with no text.
                x.writeCharacters(paraXml(celda.crudo));
                x.writeEndElement();
            }
            x.writeEndElement();
        }
    }
    if (recorrido.cancelado()) {
        *error = kCancelada;
        f.descartar();
        return false;
    }
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    // The stream writer's error also covers a failed write to the device. f.fallido() tells a disk
    // failure from any other.
    if (x.hasError()) {
        *error = f.fallido() ? f.motivo() : QStringLiteral("no se ha podido escribir el XML");
        f.descartar();
        return false;
    }
    return cerrarFichero(f, error);
}

QList<ColumnaExportacion> columnasDeCabecera(const QHeaderView& cabecera, const QAbstractItemModel* modelo)
{
    QList<ColumnaExportacion> r;
    if (!modelo) return r;
    // v runs over visual positions and logicalIndex maps each to a model column. Columns are
    // exported in the order the user sees them, hidden ones are skipped, and titles come from the
    // model's header data.
    for (int v = 0; v < cabecera.count(); ++v) {
        const int logica = cabecera.logicalIndex(v);
        if (logica < 0 || cabecera.isSectionHidden(logica)) continue;
        r.append({logica, modelo->headerData(logica, Qt::Horizontal, Qt::DisplayRole).toString()});
    }
    return r;
}

void mostrarErrorEscritura(const QString& fichero, const QString& error)
{
    // Shows the file and the reason in a single error message.
    MostrarMensaje(QStringLiteral("No se ha podido escribir el fichero %1\n%2").arg(fichero, error), mtError, mbOk);
}

// Writes, then opens with the desktop; the messages of both failures.
bool escribirYAbrir(QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas, FormatoExportacion formato,
                    const QString& fichero, const QString& mensajeFallo)
{
    // A long export says how far it has come and can be cancelled; a short one shows nothing.
    QProgressDialog avance(QStringLiteral("Exportando..."), QStringLiteral("&Cancelar"), 0, 0);
    avance.setWindowTitle(QStringLiteral("Exportar"));
    avance.setWindowModality(Qt::ApplicationModal);
    // Neither reset nor close happens on its own; the dialog is closed explicitly once writing
    // ends.
    avance.setAutoReset(false);
    avance.setAutoClose(false);
    avance.reset(); // its own timer stopped: shown below once the export has taken 0.7 s
    QElapsedTimer reloj;
    reloj.start();
    QString error;
    // The callback runs between blocks. It shows the dialog once 700 ms have passed, then updates
    // the row count and processes events so a click on Cancelar is seen. While the dialog is
    // hidden, the export is never cancelled.
    const bool escrito = EscribirExportacion(modelo, columnas, formato, fichero, &error, [&](qint64 filas) {
        if (!avance.isVisible() && reloj.elapsed() >= 700) avance.show();
        if (!avance.isVisible()) return true;
        avance.setLabelText(QStringLiteral("Exportando... %1 filas").arg(filas));
        QCoreApplication::processEvents();
        return !avance.wasCanceled();
    });
    avance.close();
    if (!escrito) {
        // A cancel ends silently; any other failure is reported with the file name.
        if (error != kCancelada) mostrarErrorEscritura(fichero, error);
        return false;
    }
    QString motivo;
    // A failure to open the file is only informational: the file is written and true is still
    // returned.
    if (!plataforma::AbrirConEscritorio(fichero, &motivo))
        MostrarMensaje((mensajeFallo.isEmpty() ? mensajeFalloApertura(formato) : mensajeFallo) + QStringLiteral("\r\n") + motivo,
                       mtInformacion, mbOk);
    return true;
}

} // namespace

// Every column of the model in model order, whatever a view hides or moves, titled from the
// model's header data.
QList<ColumnaExportacion> columnasDelModelo(const QAbstractItemModel& modelo)
{
    QList<ColumnaExportacion> r;
    for (int j = 0; j < modelo.columnCount(); ++j)
        r.append({j, modelo.headerData(j, Qt::Horizontal, Qt::DisplayRole).toString()});
    return r;
}

QList<ColumnaExportacion> columnasVisibles(const QTableView& vista)
{
    return columnasDeCabecera(*vista.horizontalHeader(), vista.model());
}

// The tree view's counterpart of the table variant above.
QList<ColumnaExportacion> columnasVisibles(const QTreeView& vista) { return columnasDeCabecera(*vista.header(), vista.model()); }

// The extension without its dot.
QString extensionExportacion(FormatoExportacion formato)
{
    switch (formato) {
    case FormatoExportacion::Excel: return QStringLiteral("xlsx");
    case FormatoExportacion::Texto: return QStringLiteral("txt");
    case FormatoExportacion::Html: return QStringLiteral("html");
    case FormatoExportacion::Xml: return QStringLiteral("xml");
    }
    return {};
}

// The dialog's name filter for each format.
QString filtroExportacion(FormatoExportacion formato)
{
    switch (formato) {
    case FormatoExportacion::Excel: return QStringLiteral("Excel (*.xlsx)");
    case FormatoExportacion::Texto: return QStringLiteral("Txt (*.txt)");
    case FormatoExportacion::Html: return QStringLiteral("Html (*.html)");
    case FormatoExportacion::Xml: return QStringLiteral("XML (*.xml)");
    }
    return {};
}

// The default text shown when the desktop cannot open the exported file.
QString mensajeFalloApertura(FormatoExportacion formato)
{
    switch (formato) {
    case FormatoExportacion::Excel: return QStringLiteral("No se ha podido iniciar, debe tener instalado Microsoft Excel.");
    case FormatoExportacion::Html: return QStringLiteral("No se ha podido iniciar, debe tener instalado Microsoft Explorer.");
    case FormatoExportacion::Texto:
    case FormatoExportacion::Xml: return QStringLiteral("No se ha podido abrir el fichero");
    }
    return {};
}

QString nombreConExtension(const QString& elegido, FormatoExportacion formato)
{
    const QString ext = QLatin1Char('.') + extensionExportacion(formato);
    // For example, "datos" gives "datos.xlsx" and "Datos.XLSX" is kept as it is, while "datos.txt"
    // exported as Excel gives "datos.txt.xlsx".
    return elegido.endsWith(ext, Qt::CaseInsensitive) ? elegido : elegido + ext;
}

bool EscribirExportacion(QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas, FormatoExportacion formato,
                         const QString& fichero, QString* error, const AvanceExportacion& avance)
{
    // On success e stays empty, so *error is set to an empty string.
    QString e;
    bool ok = false;
    try {
        // The walk lives inside the try, so any copy it opened is released before the function
        // returns. Only fb::ErrorBD is caught here.
        Recorrido recorrido(modelo, avance);
        switch (formato) {
        case FormatoExportacion::Excel: ok = escribirExcel(recorrido, columnas, fichero, &e); break;
        case FormatoExportacion::Texto: ok = escribirTexto(recorrido, columnas, fichero, &e); break;
        case FormatoExportacion::Html: ok = escribirHtml(recorrido, columnas, fichero, &e); break;
        case FormatoExportacion::Xml: ok = escribirXml(recorrido, columnas, fichero, &e); break;
        }
    } catch (const fb::ErrorBD& x) {
        // The list could not be read again: nothing is left half written.
        e = x.mensaje();
        ok = false;
    }
    if (error) *error = e;
    return ok;
}

QString ExportarATemporal(QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas, FormatoExportacion formato,
                          const QString& mensajeFallo)
{
    // The file is named in the temporary directory with the format's extension.
    const QString fichero = FicheroTemporal(extensionExportacion(formato));
    if (fichero.isEmpty()) {
        mostrarErrorEscritura(DirectorioTemporal(), QStringLiteral("No se ha podido crear un fichero temporal"));
        return {};
    }
    if (!escribirYAbrir(modelo, columnas, formato, fichero, mensajeFallo)) {
        // A file that was not written, or that was cancelled, is given back at once. A written
        // file's path is returned.
        LiberarFicheroTemporal(fichero);
        return {};
    }
    return fichero;
}

QString ExportarATemporal(QTableView& vista, FormatoExportacion formato, const QString& mensajeFallo)
{
    // Without a model nothing is written and no message is shown.
    if (!vista.model()) return {};
    return ExportarATemporal(*vista.model(), columnasVisibles(vista), formato, mensajeFallo);
}

QString ExportarATemporal(QTreeView& vista, FormatoExportacion formato, const QString& mensajeFallo)
{
    if (!vista.model()) return {};
    return ExportarATemporal(*vista.model(), columnasVisibles(vista), formato, mensajeFallo);
}

QString ExportarAFichero(QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas, FormatoExportacion formato,
                         const QString& elegido, const QString& mensajeFallo)
{
    // An empty choice writes nothing and returns an empty string.
    if (elegido.isEmpty()) return {};
    const QString fichero = nombreConExtension(elegido, formato);
    return escribirYAbrir(modelo, columnas, formato, fichero, mensajeFallo) ? fichero : QString();
}

QString ExportarConDialogo(QWidget* padre, QAbstractItemModel& modelo, const QList<ColumnaExportacion>& columnas,
                           FormatoExportacion formato, const QString& mensajeFallo)
{
    QFileDialog dialogo(padre, QStringLiteral("Guardar como"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilter(filtroExportacion(formato));
    // The suffix is added when the user types none; ExportarAFichero still adds the extension to a
    // name ending in another one.
    dialogo.setDefaultSuffix(extensionExportacion(formato));
    // A rejected dialog, or one that selected no file, returns an empty string with nothing
    // written.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
    return ExportarAFichero(modelo, columnas, formato, dialogo.selectedFiles().constFirst(), mensajeFallo);
}

QString ExportarConDialogo(QTableView& vista, FormatoExportacion formato, const QString& mensajeFallo)
{
    if (!vista.model()) return {};
    // Exports the view's visible columns in their visual order, with the view itself as the
    // dialog's parent.
    return ExportarConDialogo(&vista, *vista.model(), columnasVisibles(vista), formato, mensajeFallo);
}
