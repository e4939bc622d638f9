// Address labels: the filter, the workbook and the label sheets; see etiquetas.h.
#include "etiquetas.h"

#include "core/report/informes.h"
#include "core/report/motor.h"
#include "core/util/utilidades.h"
#include "platform/ficheroentero.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>

namespace {

// A null error pointer is allowed: the caller then only gets the bool.
void ponerError(QString* error, const QString& texto)
{
    if (error) *error = texto;
}

// Measures of the sheets: what is left beyond the page for rounding of printed measures.
constexpr double kTolerancia = 0.5;

} // namespace

// ---------------------------------------------------------------- the filter

SentenciaEtiquetas SentenciaFiltroEtiquetas(const FiltroEtiquetas& filtro, const QDate& hoy)
{
    SentenciaEtiquetas s;
    // The sign-up dates always bound the query; the name bounds are added only when given, so
    // empty names mean every client.
    s.sql = QStringLiteral(" SELECT P.CODIGO, P.apeynom,p.dirsigla, P.dir , p.dirnum,P.cp,P.pob, P.provincia,P.MARCA, P.MAIL "
                           " FROM clientes P  where p.fechaalta >= :desdealta and p.fechaalta < :hastaalta ");
    const QString desde = Recortar(filtro.desdeCliente);
    const QString hasta = Recortar(filtro.hastaCliente);
    if (!desde.isEmpty()) {
        s.sql += QStringLiteral(" and p.apeynom >= :desdeapeynom ");
        s.parametros.insert(QStringLiteral("desdeapeynom"), desde);
    }
    if (!hasta.isEmpty()) {
        // Up to the name itself and every name that begins with it, in the names' Spanish order
        // (Ñ is not N): the name followed by U+FFFF, which that order puts after every letter.
        s.sql += QStringLiteral(" and p.apeynom <= :hastaapeynom ");
        s.parametros.insert(QStringLiteral("hastaapeynom"), hasta + QChar(0xFFFF));
    }
    s.sql += QStringLiteral(" order by p.apeynom ");
    // An empty lower sign-up bound falls back to a fixed early date; an empty upper one to today
    // plus 18250 days (50 × 365).
    const QDate desdeAlta = esFechaVacia(filtro.desdeAlta) ? QDate(1900, 1, 1) : filtro.desdeAlta;
    const QDate hastaAlta = esFechaVacia(filtro.hastaAlta) ? hoy.addDays(18250) : filtro.hastaAlta;
    s.parametros.insert(QStringLiteral("desdealta"), QDateTime(desdeAlta, QTime(0, 0)));
    // The next day's midnight with a strict "<": up to day D means before D+1 at 00:00, so all of
    // day D counts.
    s.parametros.insert(QStringLiteral("hastaalta"), QDateTime(hastaAlta.addDays(1), QTime(0, 0)));
    return s;
}

// ---------------------------------------------------------------- one client's label

QString LineaDireccion(const ClienteEtiqueta& c)
{
    // Sigla, street and number, each trimmed, empties dropped, joined by single blanks: "C/",
    // "Mayor" and an empty number give "C/ Mayor".
    QStringList partes;
    for (const QString& p : {c.dirsigla, c.dir, c.dirnum}) {
        const QString t = Recortar(p);
        if (!t.isEmpty()) partes << t;
    }
    return partes.join(QLatin1Char(' '));
}

QString TransformarCelda(const QString& texto)
{
    // Dots and double quotes become blanks and hyphens tildes, one character for another, so the
    // length never changes.
    QString t = texto;
    t.replace(QLatin1Char('.'), QLatin1Char(' '));
    t.replace(QLatin1Char('-'), QLatin1Char('~'));
    t.replace(QLatin1Char('"'), QLatin1Char(' '));
    return t;
}

QStringList CeldasEtiqueta(const ClienteEtiqueta& c)
{
    // Six cells in the workbook's column order: name, postcode, address line, number, town,
    // province; the number appears inside the address line and again alone.
    QStringList r;
    for (const QString& v : {Recortar(c.apeynom), Recortar(c.cp), LineaDireccion(c), Recortar(c.dirnum), Recortar(c.pob),
                             Recortar(c.provincia)})
        r << TransformarCelda(v);
    return r;
}

QStringList LineasEtiqueta(const ClienteEtiqueta& c)
{
    QStringList r;
    // Trimming drops the joining blank when postcode or town is empty; a line left empty is then
    // skipped below.
    const QString poblacion = (Recortar(c.cp) + QLatin1Char(' ') + Recortar(c.pob)).trimmed();
    for (const QString& l : {Recortar(c.apeynom), LineaDireccion(c), poblacion, Recortar(c.provincia)})
        for (const QString& parte : informe::TextoImprimible(l).split(QLatin1Char('\n'))) {
            const QString t = parte.simplified();
            if (!t.isEmpty()) r << t;
        }
    return r;
}

// ---------------------------------------------------------------- fitting a label

namespace {

// Labels are measured at the resolution they are printed at.
constexpr int kPuntosPorPulgada = 300;
// About 11.81 units per millimetre: a 70 mm label with 3 mm of blank margin leaves (70 − 6) ×
// 11.81 ≈ 756 units of width.
constexpr double kPorMm = kPuntosPorPulgada / 25.4;

const QImage& dispositivoEtiquetas()
{
    // Built once; only its resolution matters, 300 / 0.0254 ≈ 11811 dots per metre, so measuring
    // matches the 300 dpi PDF.
    static const QImage img = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kPuntosPorPulgada / 0.0254));
        i.setDotsPerMeterY(qRound(kPuntosPorPulgada / 0.0254));
        return i;
    }();
    return img;
}

QFont letraEtiquetas(double puntos)
{
    QFont letra(QStringLiteral("DejaVu Sans"));
    letra.setPointSizeF(puntos);
    // The same widths measured and printed, whatever the device's hinting.
    letra.setHintingPreference(QFont::PreferNoHinting);
    return letra;
}

// The inside of a label (its blank margin taken off), in device units.
QSizeF interiorEtiqueta(const FormatoEtiquetas& f)
{
    return {(f.ancho - 2 * f.relleno) * kPorMm, (f.alto - 2 * f.relleno) * kPorMm};
}

// A line wrapped to the width: at blanks, a word too long at any character.
QStringList partir(const QString& linea, const QFont& letra, double ancho)
{
    QStringList r;
    QTextLayout tl(linea, letra, const_cast<QImage*>(&dispositivoEtiquetas()));
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(op);
    tl.beginLayout();
    for (;;) {
        QTextLine l = tl.createLine();
        if (!l.isValid()) break;
        l.setLineWidth(ancho);
    }
    tl.endLayout();
    for (int i = 0; i < tl.lineCount(); ++i) {
        const QTextLine l = tl.lineAt(i);
        // Pieces are cut from the source by each line's start and length and trimmed, so a line of
        // blanks contributes nothing.
        const QString t = linea.mid(l.textStart(), l.textLength()).trimmed();
        if (!t.isEmpty()) r << t;
    }
    return r;
}

} // namespace

ComposicionEtiqueta ComponerEtiqueta(const ClienteEtiqueta& c, const FormatoEtiquetas& formato)
{
    const QStringList lineas = LineasEtiqueta(c);
    const QSizeF interior = interiorEtiqueta(formato);
    ComposicionEtiqueta r;
    // From the format's letter down, half a point at a time, to the smallest legible one.
    const int pasos = std::max(0, static_cast<int>(std::floor((formato.letra - LetraMinimaEtiquetas) * 2 + 1e-9)));
    for (int paso = 0; paso <= pasos; ++paso) {
        // The final step uses min(letter, minimum) instead of continuing the half-point sequence.
        const double puntos = paso == pasos ? std::min(formato.letra, LetraMinimaEtiquetas) : formato.letra - paso * 0.5;
        const QFont letra = letraEtiquetas(puntos);
        const QFontMetricsF medidas(letra, const_cast<QImage*>(&dispositivoEtiquetas()));
        QStringList partidas;
        bool anchas = false;
        for (const QString& l : lineas)
            for (const QString& trozo : partir(l, letra, interior.width())) {
                partidas << trozo;
                // A piece wider than the inner width, with half a unit of slack for rounding,
                // marks the whole size as failed.
                if (medidas.horizontalAdvance(trozo) > interior.width() + 0.5) anchas = true;
            }
        // Height of n lines: one full line height plus n − 1 line spacings; no lines measure 0 and
        // always fit.
        const double alto = partidas.isEmpty() ? 0 : medidas.height() + (partidas.size() - 1) * medidas.lineSpacing();
        r.lineas = partidas;
        r.letra = puntos;
        r.cabe = !anchas && alto <= interior.height() + 0.5;
        if (r.cabe) break;
    }
    // When no size fits, r holds the smallest size's lines with cabe false, which
    // EtiquetasQueNoCaben and the PDF writer rely on.
    return r;
}

QList<int> EtiquetasQueNoCaben(const QList<ClienteEtiqueta>& clientes, const FormatoEtiquetas& formato)
{
    QList<int> r;
    // Indices into clientes, ascending, of every client whose label does not fit even at the
    // smallest letter.
    for (int i = 0; i < clientes.size(); ++i)
        if (!ComponerEtiqueta(clientes.at(i), formato).cabe) r << i;
    return r;
}

// ---------------------------------------------------------------- sheet formats

bool LeerFormatosEtiquetas(const QString& fichero, QList<FormatoEtiquetas>& formatos, QStringList& cabecera, QString* error)
{
    // Cleared first, so a failure never leaves an earlier read's formats; a bad format empties
    // formatos but keeps the header already read.
    formatos.clear();
    cabecera.clear();
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        ponerError(error, QStringLiteral("No se puede leer el fichero de formatos de etiquetas %1: %2").arg(fichero, f.errorString()));
        return false;
    }
    QJsonParseError analisis;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &analisis);
    if (!doc.isObject()) {
        ponerError(error, QStringLiteral("El fichero de formatos de etiquetas %1 no es válido: %2").arg(fichero, analisis.errorString()));
        return false;
    }
    const QJsonObject raiz = doc.object();
    for (const QJsonValue& v : raiz.value(QStringLiteral("cabecera")).toArray()) cabecera << v.toString();
    const QJsonObject hoja = raiz.value(QStringLiteral("hoja")).toObject();
    // A missing sheet size defaults to 210 × 297 mm for every format; missing steps default to the
    // label's size, a missing letter to 10 points.
    const double anchoPagina = hoja.value(QStringLiteral("ancho")).toDouble(210);
    const double altoPagina = hoja.value(QStringLiteral("alto")).toDouble(297);
    for (const QJsonValue& v : raiz.value(QStringLiteral("formatos")).toArray()) {
        const QJsonObject o = v.toObject();
        FormatoEtiquetas fm;
        fm.nombre = o.value(QStringLiteral("nombre")).toString();
        fm.filas = o.value(QStringLiteral("filas")).toInt();
        fm.columnas = o.value(QStringLiteral("columnas")).toInt();
        fm.anchoPagina = anchoPagina;
        fm.altoPagina = altoPagina;
        fm.margenSuperior = o.value(QStringLiteral("margenSuperior")).toDouble();
        fm.margenIzquierdo = o.value(QStringLiteral("margenIzquierdo")).toDouble();
        fm.ancho = o.value(QStringLiteral("ancho")).toDouble();
        fm.alto = o.value(QStringLiteral("alto")).toDouble();
        fm.pasoHorizontal = o.value(QStringLiteral("pasoHorizontal")).toDouble(fm.ancho);
        fm.pasoVertical = o.value(QStringLiteral("pasoVertical")).toDouble(fm.alto);
        fm.relleno = o.value(QStringLiteral("relleno")).toDouble();
        fm.letra = o.value(QStringLiteral("letra")).toDouble(10);
        // Steps shorter than the label would overlap labels, and the blank margin must leave some
        // inner space on both axes.
        const bool medidas = !fm.nombre.isEmpty() && fm.filas > 0 && fm.columnas > 0 && fm.ancho > 0 && fm.alto > 0
            && fm.pasoHorizontal >= fm.ancho && fm.pasoVertical >= fm.alto && fm.margenSuperior >= 0 && fm.margenIzquierdo >= 0
            && fm.relleno >= 0 && 2 * fm.relleno < std::min(fm.ancho, fm.alto) && fm.letra > 0;
        // A 5 mm left margin, 3 columns, 70 mm step and 65 mm labels end at 5 + 2 × 70 + 65 = 210
        // mm and fit; 66 mm labels end at 211 and are refused.
        const bool cabe = fm.margenIzquierdo + (fm.columnas - 1) * fm.pasoHorizontal + fm.ancho <= anchoPagina + kTolerancia
            && fm.margenSuperior + (fm.filas - 1) * fm.pasoVertical + fm.alto <= altoPagina + kTolerancia;
        if (!medidas || !cabe) {
            ponerError(error, QStringLiteral("El formato de etiquetas \"%1\" del fichero %2 no cabe en la hoja o le faltan medidas")
                                  .arg(fm.nombre, fichero));
            formatos.clear();
            return false;
        }
        formatos << fm;
    }
    if (formatos.isEmpty()) {
        ponerError(error, QStringLiteral("El fichero de formatos de etiquetas %1 no tiene ningún formato").arg(fichero));
        return false;
    }
    return true;
}

QString FicheroFormatosEtiquetas()
{
    // The first report folder, in CarpetasInformes order, holding a regular file of that name
    // wins; "" when none does.
    for (const QString& carpeta : CarpetasInformes()) {
        const QString f = QDir(carpeta).filePath(QStringLiteral("etiquetas.json"));
        if (QFileInfo(f).isFile()) return f;
    }
    return {};
}

PosicionEtiqueta PosicionDeEtiqueta(const FormatoEtiquetas& formato, int k)
{
    PosicionEtiqueta p;
    // The max guards keep a format with no rows or columns from dividing by zero.
    const int porPagina = std::max(1, formato.porPagina());
    const int columnas = std::max(1, formato.columnas);
    // With 3 columns and 24 labels per page: k = 25 falls on page 1, place 1, row 0, column 1. The
    // rectangle is in the format's millimetres.
    p.pagina = k / porPagina;
    const int enPagina = k % porPagina;
    const int fila = enPagina / columnas;
    const int columna = enPagina % columnas;
    p.rect = QRectF(formato.margenIzquierdo + columna * formato.pasoHorizontal, formato.margenSuperior + fila * formato.pasoVertical,
                    formato.ancho, formato.alto);
    return p;
}

// ---------------------------------------------------------------- the files

bool EscribirLibroEtiquetas(const QList<ClienteEtiqueta>& clientes, const QStringList& cabecera, const QString& fichero,
                            QString* error)
{
    // Written beside the workbook and put in its place once whole: a failure leaves the earlier one.
    plataforma::FicheroEntero salida(fichero);
    if (!salida.abrir()) {
        ponerError(error, salida.error());
        return false;
    }
    const QByteArray nombre = QFile::encodeName(salida.rutaProvisional());
    lxw_workbook* libro = workbook_new(nombre.constData());
    if (!libro) {
        // The errno left by the failed creation is recorded and the provisional file dropped.
        salida.fallo(errno);
        salida.descartar();
        ponerError(error, salida.error());
        return false;
    }
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Resultado de la Consulta");
    lxw_format* letra = workbook_add_format(libro);
    format_set_font_size(letra, 8);
    format_set_num_format(letra, "@"); // text: what is typed later stays text too
    worksheet_set_column(hoja, 0, 5, 20, letra);
    auto escribir = [&](int fila, int columna, const QString& texto) {
        const QByteArray t = texto.toUtf8();
        worksheet_write_string(hoja, static_cast<lxw_row_t>(fila), static_cast<lxw_col_t>(columna), t.constData(), letra);
    };
    // Header texts beyond six are ignored, matching the six cells each client row gets.
    for (int j = 0; j < cabecera.size() && j < 6; ++j) escribir(0, j, cabecera.at(j));
    int fila = 1;
    for (const ClienteEtiqueta& c : clientes) {
        const QStringList celdas = CeldasEtiqueta(c);
        for (int j = 0; j < celdas.size(); ++j) escribir(fila, j, celdas.at(j));
        ++fila;
    }
    // Cleared so a close failure records the close's own error, or 0 when it left none.
    errno = 0;
    if (workbook_close(libro) != LXW_NO_ERROR) salida.fallo(errno);
    if (!salida.colocar()) {
        ponerError(error, salida.error());
        return false;
    }
    return true;
}

bool EscribirPdfEtiquetas(const QList<ClienteEtiqueta>& clientes, const FormatoEtiquetas& formato, const QString& fichero,
                          QString* error)
{
    // Every label set first: one that does not fit stops it all, before anything is written.
    QList<ComposicionEtiqueta> etiquetas;
    QStringList noCaben;
    for (const ClienteEtiqueta& c : clientes) {
        etiquetas << ComponerEtiqueta(c, formato);
        if (!etiquetas.last().cabe) noCaben << Recortar(c.apeynom);
    }
    if (!noCaben.isEmpty()) {
        ponerError(error, QStringLiteral("Las etiquetas de estos clientes no caben en el %1: %2").arg(formato.nombre, noCaben.join(QStringLiteral(", "))));
        return false;
    }
    // Written beside the sheet and put in its place once whole: a failure leaves the earlier one.
    plataforma::FicheroEntero salida(fichero);
    if (!salida.abrir()) {
        ponerError(error, salida.error());
        return false;
    }
    {
        // At 300 dpi the painter works in device dots, so every millimetre measure below is
        // multiplied by kPorMm.
        QPdfWriter pdf(&salida);
        pdf.setResolution(kPuntosPorPulgada);
        pdf.setCreator(QStringLiteral("Pleitora"));
        pdf.setTitle(QStringLiteral("Etiquetas"));
        pdf.setPageSize(QPageSize(QSizeF(formato.anchoPagina, formato.altoPagina), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter p;
        if (!p.begin(&pdf)) {
            salida.fallo(0);
            salida.descartar();
            ponerError(error, salida.error());
            return false;
        }
        int pagina = 0;
        // Stops at the first failure recorded on salida; a new page starts whenever a label's page
        // number changes.
        for (int k = 0; k < clientes.size() && !salida.fallido(); ++k) {
            const PosicionEtiqueta pos = PosicionDeEtiqueta(formato, k);
            if (pos.pagina != pagina) {
                pdf.newPage();
                pagina = pos.pagina;
            }
            // The label shrunk by relleno on every side, in device dots: the same inner area
            // ComponerEtiqueta fitted the lines to.
            const QRectF dentro(
                (pos.rect.left() + formato.relleno) * kPorMm, (pos.rect.top() + formato.relleno) * kPorMm,
                (pos.rect.width() - 2 * formato.relleno) * kPorMm, (pos.rect.height() - 2 * formato.relleno) * kPorMm);
            // Every line, in the letter it fits in, centred from top to bottom in the label.
            const ComposicionEtiqueta& e = etiquetas.at(k);
            const QFont letra = letraEtiquetas(e.letra);
            p.setFont(letra);
            const QFontMetricsF medidas(letra, &pdf);
            const double alto = medidas.height() + (e.lineas.size() - 1) * medidas.lineSpacing();
            // The first baseline sits one ascent below the centred block's top: 100 inner dots and
            // 60 of text start 20 dots down; taller text starts at the top.
            double y = dentro.top() + std::max(0.0, (dentro.height() - alto) / 2) + medidas.ascent();
            for (const QString& linea : e.lineas) {
                p.drawText(QPointF(dentro.left(), y), linea);
                y += medidas.lineSpacing();
            }
        }
        // A painter that fails to finish marks the output failed unless an earlier failure is
        // already recorded.
        if (!p.end() && !salida.fallido()) salida.fallo(0);
    }
    if (!salida.colocar()) {
        ponerError(error, salida.error());
        return false;
    }
    return true;
}
