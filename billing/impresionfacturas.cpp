// Printing an invoice and the invoice listings; see impresionfacturas.h and facturasemitidas.h.
#include "impresionfacturas.h"

#include "facturasemitidas.h"
#include "ui_frmimprimirfactura.h"
#include "ui_frmlistadofacturas.h"
#include "ui_frmlistadorecibosfecha.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/report/frmimprimir.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"
#include "directories/busquedas.h"

namespace {

// The lower bound is midnight of the given date. An empty date is replaced by fechaDesdeAbierta(),
// and the bound is used with ">=".
QDateTime desdeParametro(const QDate& d) { return QDateTime(esFechaVacia(d) ? fechaDesdeAbierta() : d, QTime(0, 0)); }
// The day after the upper date, for "< :HASTA" (a collection or issue date with a time of day
// on the last day still counts).
QDateTime hastaParametro(const QDate& d, const QDate& hoy)
{
    // When the upper date is empty, hoy plus 18250 days stands in for it. Either way one day is
    // added, so hasta 31.03 becomes 01.04 00:00.
    return QDateTime(esFechaVacia(d) ? hoy.addDays(18250) : d, QTime(0, 0)).addDays(1);
}

// The series list of the listings, preset to the first series.
void prepararSeries(ComboBusqueda* combo)
{
    // The combo lists SERIE_FACTURACION by CODIGO, keyed on CODIGO and showing DESCRIPCION.
    combo->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                       {QStringLiteral("DESCRIPCION")});
    const QVariant primera = dm->escalar(QStringLiteral("SELECT MIN(CODIGO) FROM SERIE_FACTURACION"));
    // MIN over an empty table is null, and then no series is preset.
    if (!primera.isNull()) combo->setClave(primera);
}

// The client search of a name box.
void buscarCliente(QLineEdit* edit)
{
    QString campo = QStringLiteral("APEYNOM");
    bool acepta = false;
    // campo goes in as "APEYNOM". Whatever the search leaves in it reaches the box only when
    // acepta comes back true, so a cancelled search leaves the box as it was.
    BuscaClientePropio(campo, QStringLiteral("N"), acepta);
    if (acepta) edit->setText(campo);
}

// Shows a listing over its rows, or tells there are none.
void mostrarListado(const QString& fichero, const QString& datos, const QString& empresa, const ConsultaListado& c)
{
    informe::FuentesInforme fuentes;
    fuentes.registrarConsulta(datos, c.sql, c.parametros);
    // The rows are counted right after the query is registered. An empty result shows the notice
    // and returns before the office's row is registered and before any report opens.
    if (fuentes.fuente(fuentes.indice(datos)).filas() == 0) {
        MostrarMensaje(QStringLiteral("No existen registros para esta consulta."), mtConfirmacion, mbOk);
        return;
    }
    fuentes.registrarEmpresa(empresa);
    MostrarInforme(fichero, fuentes);
}

} // namespace

// ---------------------------------------------------------------- one invoice

QString FicheroModeloFactura(bool proforma, bool conDescuento)
{
    // The two flags choose one of four models: proforma picks the P family, and conDescuento picks
    // the Des variant.
    if (proforma) return conDescuento ? QStringLiteral("facturaPDes.fr3") : QStringLiteral("facturaP.fr3");
    return conDescuento ? QStringLiteral("facturaDes.fr3") : QStringLiteral("factura.fr3");
}

QString SqlLineasFactura(bool proforma, bool sinExpediente)
{
    // Pro-formas read pre_volunta and join each entry by case file and collection key.
    if (proforma)
        return QStringLiteral(
            " select v.*,c.fecha,c.descripcion, c.entrada,c.salida, c.tiempoactuacion ,c.tipo as TIPOCASTELLANO,f.prefijo as "
            "Prefijo from pre_volunta v, espedientes_cuentas c , serie_facturacion f  where v.codexpediente = c.codexpediente  "
            "and v.codserie = f.codigo  and v.codrecaudacion = c.codrecaudacion  and v.codrecaudacion =:codrecaudacion  order "
            "by c.tipo desc , c.fecha asc , c.codigo asc");
    // This variant joins by collection key alone. Entries of a retainer are written with
    // CODEXPEDIENTE NULL (see AltaConcepto), so a join on codexpediente would match none of them.
    if (sinExpediente)
        return QStringLiteral(
            " select v.*,c.fecha,c.descripcion, c.entrada,c.salida, c.tiempoactuacion ,c.tipo as TIPOCASTELLANO,f.prefijo as "
            "Prefijo from volunta v, espedientes_cuentas c , serie_facturacion f  where v.codrecaudacion = c.codrecaudacion  "
            "and v.codserie = f.codigo  and v.codrecaudacion =:codrecaudacion  order by c.tipo desc , c.fecha asc , c.codigo asc ");
    return QStringLiteral(
        " select v.*,c.fecha, c.descripcion, c.entrada,c.salida, c.tiempoactuacion ,c.tipo as TIPOCASTELLANO,f.prefijo as "
        "Prefijo from volunta v, espedientes_cuentas c , serie_facturacion f  where v.codexpediente = c.codexpediente  and "
        "v.codserie = f.codigo  and v.codrecaudacion = c.codrecaudacion  and v.codrecaudacion =:codrecaudacion  order by "
        "c.tipo desc, c.fecha asc, c.codigo asc ");
}

informe::FuentesInforme FuentesFactura(int codRecaudacion, bool proforma)
{
    bool sinExpediente = false;
    // Pro-formas skip this lookup. For an invoice, a CODIGUALA other than 0 chooses the variant
    // without a case file, and a null value, read as 0, chooses the case-file variant.
    if (!proforma)
        sinExpediente = dm->escalar(QStringLiteral("select codiguala from VOLUNTA where codrecaudacion =:codrecaudacion"),
                                    {{QStringLiteral("codrecaudacion"), codRecaudacion}})
                            .toInt()
                        != 0;
    informe::FuenteInforme lineas = informe::FuenteInforme::deConsulta(SqlLineasFactura(proforma, sinExpediente),
                                                                     {{QStringLiteral("codrecaudacion"), codRecaudacion}});
    // The entry's type as read, under the name the reports use.
    const int tipo = lineas.columna(QStringLiteral("TIPOCASTELLANO"));
    // The alias is added only when the rows have a TIPOCASTELLANO column and no Tipo column, since
    // columna gives a negative index for a missing name.
    if (tipo >= 0 && lineas.columna(QStringLiteral("Tipo")) < 0) lineas.anadirAlias(QStringLiteral("Tipo"), tipo);
    informe::FuentesInforme fuentes;
    fuentes.registrar(QStringLiteral("fsImprimirFactura"), std::move(lineas));
    fuentes.registrarEmpresa(QStringLiteral("fsEmpresaFactura"));
    return fuentes;
}

TfrmImprimirFactura::TfrmImprimirFactura(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmImprimirFactura>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmImprimirFactura"));
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnImprimirClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmImprimirFactura::~TfrmImprimirFactura() = default;

void TfrmImprimirFactura::preparar(int codRecaudacion, bool proforma)
{
    cCodRecaudacion = codRecaudacion;
    esproforma = proforma;
    // Only pro-formas relabel the two choices. F1 is always checked here, so the default model is
    // the one without the discount.
    if (proforma) {
        ui->F1->setText(QStringLiteral("Modelo proforma sin descuento"));
        ui->F2->setText(QStringLiteral("Modelo proforma con descuento"));
    }
    ui->F1->setChecked(true);
}

// The model with the discount is used only when F2 is checked.
QString TfrmImprimirFactura::fichero() const { return FicheroModeloFactura(esproforma, ui->F2->isChecked()); }

// Each click builds the data sets again, so the rows are read afresh on every print.
void TfrmImprimirFactura::btnImprimirClick() { MostrarInforme(fichero(), FuentesFactura(cCodRecaudacion, esproforma)); }

void ImprimeFactura(int CodRecaudacion, bool esproforma)
{
    TfrmImprimirFactura f;
    // preparar must run before exec, because fichero() and the print read esproforma and
    // cCodRecaudacion.
    f.preparar(CodRecaudacion, esproforma);
    f.exec();
}

// ---------------------------------------------------------------- the listings

QString ComprobarFechasListado(const QDate& desde, const QDate& hasta)
{
    // The check applies only when both dates are filled in. Equal dates pass, and an empty date on
    // either side is always accepted.
    if (!esFechaVacia(desde) && !esFechaVacia(hasta) && hasta < desde)
        return QStringLiteral("La fecha incio debe ser menor o igual que la fecha hasta");
    return {};
}

ConsultaListado ConsultaFacturasEmitidas(const FiltroFacturasEmitidas& filtro, const QDate& hoy)
{
    ConsultaListado c;
    c.sql = QStringLiteral(
        " select v.expediente_numero,v.ultfactura,v.fechaemision, v.cliente_apeynom,v.cliente_nif, v.eurosuplidos, "
        "v.eurogastos,  v.eurohonorarios, v.euroiva, v.euroirpf, v.europrovisiones, v.eurototal, v.aeuroimporte from volunta v "
        " where fechaemision >= :DESDE and fechaemision < :HASTA");
    c.parametros.insert(QStringLiteral("DESDE"), desdeParametro(filtro.desde));
    c.parametros.insert(QStringLiteral("HASTA"), hastaParametro(filtro.hasta, hoy));
    // The name range in the names' Spanish order, whatever the capitals and accents (Ñ is not N):
    // from the lower name on, and up to the upper one together with every name that begins with
    // it (the name followed by U+FFFF, which that order puts after every letter), so that one name
    // in both boxes lists every client whose name begins with it. An empty box leaves that side
    // open.
    const QString desde = filtro.clienteDesde.trimmed();
    const QString hasta = filtro.clienteHasta.trimmed();
    if (!desde.isEmpty()) {
        c.sql += QStringLiteral(" and v.cliente_apeynom collate nombres_es >= :CLIENTE_DESDE");
        c.parametros.insert(QStringLiteral("CLIENTE_DESDE"), desde);
    }
    if (!hasta.isEmpty()) {
        c.sql += QStringLiteral(" and v.cliente_apeynom collate nombres_es <= :CLIENTE_HASTA");
        c.parametros.insert(QStringLiteral("CLIENTE_HASTA"), hasta + QChar(0xFFFF));
    }
    // The series condition is always added, whatever the state chosen.
    c.sql += QStringLiteral(" and v.codserie =:codserie ");
    c.parametros.insert(QStringLiteral("codserie"), filtro.serie);
    switch (filtro.estado) {
    case EstadoFacturas::Pagadas:
        // Paid means that the total and the amount collected agree once both are cast to whole
        // cents.
        c.sql += QStringLiteral(" and cast(( eurototal * 100) as Integer ) = cast((aeuroimporte * 100) as Integer ) ");
        break;
    case EstadoFacturas::Pendientes:
        // Still owing, in whole cents: less collected than a positive total, or less given back
        // than a negative one (a credit invoice, an invoice of provisions only).
        c.sql += QStringLiteral(" and ((cast(( eurototal * 100) as Integer ) > cast((aeuroimporte * 100) as Integer ) and "
                                "cast(( eurototal * 100) as Integer ) > 0) or (cast(( eurototal * 100) as Integer ) < "
                                "cast((aeuroimporte * 100) as Integer ) and cast(( eurototal * 100) as Integer ) < 0)) ");
        break;
    case EstadoFacturas::Todas:
        break;
    }
    // Invoices issued on the same date come out in the order of their number.
    c.sql += QStringLiteral(" order by fechaemision, v.ultfactura");
    return c;
}

ConsultaListado ConsultaFacturasCobradas(const QDate& desde, const QDate& hasta, const QVariant& serie, const QDate& hoy)
{
    ConsultaListado c;
    // The join to cobro_base gives one row per collection, so an invoice collected in two payments
    // lists twice.
    c.sql = QStringLiteral(
        " select v.cliente_nif,v.refrecibo,v.ultfactura,v.cliente_apeynom, m.fechacobro,v.eurototal as ImporteRecibo,m.euroimporte "
        "as ImportePagado from volunta v, cobro_base m  where v.codrecaudacion =m.codrecaudacion  and m.FechaCobro >= :DESDE "
        "and m.fechaCobro < :HASTA and v.codserie =:codserie  order by cliente_apeynom,fechaemision, m.codigo");
    c.parametros = {{QStringLiteral("DESDE"), desdeParametro(desde)},
                    {QStringLiteral("HASTA"), hastaParametro(hasta, hoy)},
                    {QStringLiteral("codserie"), serie}};
    return c;
}

TfrmListadoFacturas::TfrmListadoFacturas(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmListadoFacturas>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmListadoFacturas"));
    // The series list is filled and preset before any click can read its key.
    prepararSeries(ui->cbSerie);
    connect(ui->btnClienteDesde, &QAbstractButton::clicked, this,
            [this] { ejecutarConAviso([this] { buscarCliente(ui->edClienteDesde); }); });
    connect(ui->btnClienteHasta, &QAbstractButton::clicked, this,
            [this] { ejecutarConAviso([this] { buscarCliente(ui->edClienteHasta); }); });
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnImprimirClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmListadoFacturas::~TfrmListadoFacturas() = default;

FiltroFacturasEmitidas TfrmListadoFacturas::filtro() const
{
    FiltroFacturasEmitidas f;
    f.desde = ui->edDesde->fecha();
    f.hasta = ui->edHasta->fecha();
    f.serie = ui->cbSerie->clave();
    f.clienteDesde = ui->edClienteDesde->text();
    f.clienteHasta = ui->edClienteHasta->text();
    // When neither rbPagadas nor rbPendientes is checked, the filter lists every invoice.
    f.estado = ui->rbPagadas->isChecked()      ? EstadoFacturas::Pagadas
               : ui->rbPendientes->isChecked() ? EstadoFacturas::Pendientes
                                               : EstadoFacturas::Todas;
    return f;
}

void TfrmListadoFacturas::btnImprimirClick()
{
    const FiltroFacturasEmitidas f = filtro();
    // The dates are checked before any query runs. On an error the message is shown and nothing is
    // read.
    const QString error = ComprobarFechasListado(f.desde, f.hasta);
    if (!error.isEmpty()) {
        MostrarMensaje(error, mtError, mbOk);
        return;
    }
    mostrarListado(QStringLiteral("facturas.fr3"), QStringLiteral("fsFacturasEmitidas"), QStringLiteral("fsEmpresaX"),
                   ConsultaFacturasEmitidas(f));
}

void ListadoFacturasEmitidas()
{
    TfrmListadoFacturas f;
    // The dialog lives on the stack, runs modally and is destroyed when exec returns.
    f.exec();
}

TfrmListadoRecibosFecha::TfrmListadoRecibosFecha(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmListadoRecibosFecha>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmListadoRecibosFecha"));
    prepararSeries(ui->cbSerie);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnImprimirClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmListadoRecibosFecha::~TfrmListadoRecibosFecha() = default;

void TfrmListadoRecibosFecha::btnImprimirClick()
{
    const QDate desde = ui->edDesde->fecha(), hasta = ui->edHasta->fecha();
    // Both dates are checked the same way as in the issued-invoices listing.
    const QString error = ComprobarFechasListado(desde, hasta);
    if (!error.isEmpty()) {
        MostrarMensaje(error, mtError, mbOk);
        return;
    }
    mostrarListado(QStringLiteral("facturascobradas.fr3"), QStringLiteral("fsFacturasCobradas"), QStringLiteral("fsEmpresaCobrada"),
                   ConsultaFacturasCobradas(desde, hasta, ui->cbSerie->clave()));
}

void ListadoFacturasCobradas()
{
    TfrmListadoRecibosFecha f;
    f.exec();
}
