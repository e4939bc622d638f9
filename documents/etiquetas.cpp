// Address labels: the filter, the workbook and the label sheets; see etiquetas.h.
#include "etiquetas.h"

#include "core/report/informes.h"
#include "core/util/utilidades.h"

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

#include <xlsxwriter.h>

#include <cmath>

namespace {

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
    const QDate desdeAlta = esFechaVacia(filtro.desdeAlta) ? QDate(1900, 1, 1) : filtro.desdeAlta;
    const QDate hastaAlta = esFechaVacia(filtro.hastaAlta) ? hoy.addDays(18250) : filtro.hastaAlta;
    s.parametros.insert(QStringLiteral("desdealta"), QDateTime(desdeAlta, QTime(0, 0)));
    s.parametros.insert(QStringLiteral("hastaalta"), QDateTime(hastaAlta.addDays(1), QTime(0, 0)));
    return s;
}

// ---------------------------------------------------------------- one client's label

QString LineaDireccion(const ClienteEtiqueta& c)
{
    QStringList partes;
    for (const QString& p : {c.dirsigla, c.dir, c.dirnum}) {
        const QString t = Recortar(p);
        if (!t.isEmpty()) partes << t;
    }
    return partes.join(QLatin1Char(' '));
}

QString TransformarCelda(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char('.'), QLatin1Char(' '));
    t.replace(QLatin1Char('-'), QLatin1Char('~'));
    t.replace(QLatin1Char('"'), QLatin1Char(' '));
    return t;
}

QStringList CeldasEtiqueta(const ClienteEtiqueta& c)
{
    QStringList r;
    for (const QString& v : {Recortar(c.apeynom), Recortar(c.cp), LineaDireccion(c), Recortar(c.dirnum), Recortar(c.pob),
                             Recortar(c.provincia)})
        r << TransformarCelda(v);
    return r;
}

QStringList LineasEtiqueta(const ClienteEtiqueta& c)
{
    QStringList r;
    const QString poblacion = (Recortar(c.cp) + QLatin1Char(' ') + Recortar(c.pob)).trimmed();
    for (const QString& l : {Recortar(c.apeynom), LineaDireccion(c), poblacion, Recortar(c.provincia)})
        if (!l.isEmpty()) r << l;
    return r;
}

// ---------------------------------------------------------------- sheet formats

bool LeerFormatosEtiquetas(const QString& fichero, QList<FormatoEtiquetas>& formatos, QStringList& cabecera, QString* error)
{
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
        const bool medidas = !fm.nombre.isEmpty() && fm.filas > 0 && fm.columnas > 0 && fm.ancho > 0 && fm.alto > 0
            && fm.pasoHorizontal >= fm.ancho && fm.pasoVertical >= fm.alto && fm.margenSuperior >= 0 && fm.margenIzquierdo >= 0
            && fm.relleno >= 0 && 2 * fm.relleno < std::min(fm.ancho, fm.alto) && fm.letra > 0;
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
    for (const QString& carpeta : CarpetasInformes()) {
        const QString f = QDir(carpeta).filePath(QStringLiteral("etiquetas.json"));
        if (QFileInfo(f).isFile()) return f;
    }
    return {};
}

PosicionEtiqueta PosicionDeEtiqueta(const FormatoEtiquetas& formato, int k)
{
    PosicionEtiqueta p;
    const int porPagina = std::max(1, formato.porPagina());
    const int columnas = std::max(1, formato.columnas);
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
    QFile::remove(fichero);
    const QByteArray nombre = QFile::encodeName(fichero);
    lxw_workbook* libro = workbook_new(nombre.constData());
    if (!libro) {
        ponerError(error, QStringLiteral("No se puede escribir el fichero %1").arg(fichero));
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
    for (int j = 0; j < cabecera.size() && j < 6; ++j) escribir(0, j, cabecera.at(j));
    int fila = 1;
    for (const ClienteEtiqueta& c : clientes) {
        const QStringList celdas = CeldasEtiqueta(c);
        for (int j = 0; j < celdas.size(); ++j) escribir(fila, j, celdas.at(j));
        ++fila;
    }
    const lxw_error r = workbook_close(libro);
    if (r != LXW_NO_ERROR) {
        ponerError(error, QStringLiteral("No se puede escribir el fichero %1: %2").arg(fichero, QString::fromUtf8(lxw_strerror(r))));
        return false;
    }
    return true;
}

bool EscribirPdfEtiquetas(const QList<ClienteEtiqueta>& clientes, const FormatoEtiquetas& formato, const QString& fichero,
                          QString* error)
{
    QFile::remove(fichero);
    constexpr int kPuntosPorPulgada = 300;
    QPdfWriter pdf(fichero);
    pdf.setResolution(kPuntosPorPulgada);
    pdf.setCreator(QStringLiteral("Pleitora"));
    pdf.setTitle(QStringLiteral("Etiquetas"));
    pdf.setPageSize(QPageSize(QSizeF(formato.anchoPagina, formato.altoPagina), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&pdf)) {
        ponerError(error, QStringLiteral("No se puede escribir el fichero %1").arg(fichero));
        return false;
    }
    const double porMm = kPuntosPorPulgada / 25.4;
    QFont letra(QStringLiteral("DejaVu Sans"));
    letra.setPointSizeF(formato.letra);
    p.setFont(letra);
    const QFontMetricsF medidas(letra, &pdf);
    int pagina = 0;
    for (int k = 0; k < clientes.size(); ++k) {
        const PosicionEtiqueta pos = PosicionDeEtiqueta(formato, k);
        if (pos.pagina != pagina) {
            pdf.newPage();
            pagina = pos.pagina;
        }
        const QRectF dentro(
            (pos.rect.left() + formato.relleno) * porMm, (pos.rect.top() + formato.relleno) * porMm,
            (pos.rect.width() - 2 * formato.relleno) * porMm, (pos.rect.height() - 2 * formato.relleno) * porMm);
        // The lines that fit, centred from top to bottom in the label; what does not fit is left out.
        QStringList lineas = LineasEtiqueta(clientes.at(k));
        const int caben = std::max(1, static_cast<int>((dentro.height() - medidas.height()) / medidas.lineSpacing()) + 1);
        while (lineas.size() > caben) lineas.removeLast();
        const double alto = medidas.height() + (lineas.size() - 1) * medidas.lineSpacing();
        double y = dentro.top() + std::max(0.0, (dentro.height() - alto) / 2) + medidas.ascent();
        for (const QString& linea : lineas) {
            p.drawText(QPointF(dentro.left(), y), medidas.elidedText(linea, Qt::ElideRight, dentro.width()));
            y += medidas.lineSpacing();
        }
    }
    if (!p.end()) {
        ponerError(error, QStringLiteral("No se puede escribir el fichero %1").arg(fichero));
        return false;
    }
    if (!QFileInfo(fichero).isFile()) {
        ponerError(error, QStringLiteral("No se puede escribir el fichero %1").arg(fichero));
        return false;
    }
    return true;
}
