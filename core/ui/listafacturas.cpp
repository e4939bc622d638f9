// Columns and colours of the invoice lists; see listafacturas.h.
#include "listafacturas.h"

#include "core/dataset/colores.h"
#include "core/util/currency.h"

namespace {

Currency importeDe(const QVariant& v) { return v.isNull() ? Currency() : Currency::deDouble(v.toDouble()); }

} // namespace

QList<ColumnaRejilla> columnasFacturas(bool conPagado)
{
    QList<ColumnaRejilla> c = {
        {.campo = QStringLiteral("FECHAEMISION"), .titulo = QStringLiteral("Fecha"), .ancho = 80, .formato = FormatoColumna::Fecha,
         .pie = PieColumna::Cuenta},
        {.campo = QStringLiteral("ULTFACTURA"), .titulo = QStringLiteral("Num.Factura"), .ancho = 80},
        {.campo = QStringLiteral("EUROSUPLIDOS"), .titulo = QStringLiteral("Suplidos"), .ancho = 75, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("EUROGASTOS"), .titulo = QStringLiteral("Gastos"), .ancho = 75, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("EUROHONORARIOS"), .titulo = QStringLiteral("Honorarios"), .ancho = 75, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("DESCUENTO"), .titulo = QStringLiteral("Desc."), .ancho = 50, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("EUROIVA"), .titulo = QStringLiteral("Iva"), .ancho = 70, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("EUROIRPF"), .titulo = QStringLiteral("Irpf"), .ancho = 70, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("EUROPROVISIONES"), .titulo = QStringLiteral("Provisión"), .ancho = 75, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("EUROTOTAL"), .titulo = QStringLiteral("Total"), .ancho = 80, .formato = FormatoColumna::Importe}};
    if (conPagado)
        c.append({.campo = QStringLiteral("AEUROIMPORTE"), .titulo = QStringLiteral("Pagado"), .ancho = 80,
                  .formato = FormatoColumna::Importe});
    return c;
}

// Colours of an issued invoice by what it is now: owing after a return in blue, owing otherwise
// in red, on the invoice list's own backgrounds; an invoice paid in full keeps the grid's colours,
// also one returned once and collected again since (DEVUELTO stays 'S' on it).
ColoresFila coloresFactura(const RegistroConsulta& r)
{
    ColoresFila c;
    if (r.valor(QStringLiteral("EUROTOTAL")).isNull()) return c;
    const Currency total = importeDe(r.valor(QStringLiteral("EUROTOTAL")));
    const Currency pagado = importeDe(r.valor(QStringLiteral("AEUROIMPORTE")));
    if (total.centimos() == pagado.centimos()) return c;
    c.texto = r.valor(QStringLiteral("DEVUELTO")).toString().trimmed() == QLatin1String("S") ? QColor(Qt::blue) : QColor(Qt::red);
    c.textoSeleccion = c.texto;
    c.fondo = colorDeWindows(0x00F7EAD9);
    c.fondoSeleccion = colorDeWindows(0x00F7D8CC);
    return c;
}
