// The issue dialog of a case file's invoice or pro-forma; see facturar.h.
#include "facturar.h"
#include "ui_facturar.h"

#include "accounting/cuentas.h"
#include "billing/refrescos.h"
#include "billing/unidadfacturacion.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/edicion.h"
#include "core/ui/mensajes.h"
#include "core/util/bancos.h"
#include "core/util/nif.h"
#include "core/util/utilidades.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>

#include <cmath>

// Only the returned character matters to the caller, which compares it with the typed one. Digits
// always come back unchanged, and so does the comma when `coma` is true. Codes below 32 and 127
// also come back unchanged, so Backspace, Tab and Enter keep working. Anything else becomes
// QChar(8). For example, 'a' returns QChar(8) and is refused. ',' with coma false also returns
// QChar(8).
QChar TeclaNumerica(QChar tecla, bool coma)
{
    if (tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) return tecla;
    if (coma && tecla == QLatin1Char(',')) return tecla;
    if (tecla.unicode() < 32 || tecla.unicode() == 127) return tecla;
    return QChar(8);
}

namespace {

// The trimmed text must be three digits, a hyphen and seven digits. For example, "430-0000012"
// passes, while "430-" and "430-12" fail. The pattern is compiled once and reused by every call.
bool cuentaCompleta(const QString& cuenta)
{
    static const QRegularExpression patron(QStringLiteral("^[0-9]{3}-[0-9]{7}$"));
    return patron.match(Recortar(cuenta)).hasMatch();
}

} // namespace

// The checks run in a fixed order and only the first refusal is returned, so the order decides
// which message the user sees and which box gets the focus. The year check comes first because the
// user can fix nothing else until the date is accepted. Database errors are not caught here;
// btnFacturarClick catches fb::ErrorBD around this call.
std::optional<AvisoFactura> ValidarFactura(Tdm& modulo, const DatosValidacion& d)
{
    const QString ejercicio = facturas::ComprobarEjercicio(modulo, d.fecha);
    if (!ejercicio.isEmpty()) return AvisoFactura{ejercicio, mtAtencion, CampoFactura::Fecha};
    // The bank check runs only when the bank part is non-blank and the country is Spain. With a
    // blank bank code, any IBAN passes.
    if (!Recortar(d.banco).isEmpty() && esEspana() && !CompruebaIBAN(d.iban, d.banco, d.sucursal, d.dc, d.cuenta))
        return AvisoFactura{kIbanIncorrecto, mtError, CampoFactura::Iban};
    // codCliente is 0 when qryCliente found no principal client, because its CODIGO then reads as
    // 0.
    if (d.codCliente == 0) return AvisoFactura{kSinClientePrincipal, mtInformacion, CampoFactura::Nombre};
    if (d.codSerie == 0) return AvisoFactura{kSinSerie, mtInformacion, CampoFactura::Serie};
    if (facturas::NumeroVacio(d.numero)) return AvisoFactura{kSinNumero, mtInformacion, CampoFactura::Numero};
    if (!cuentaCompleta(d.cuentaCliente)) return AvisoFactura{kSinCuentaCliente, mtInformacion, CampoFactura::CuentaCliente};
    if (!cuentaCompleta(d.cuentaHonorarios))
        return AvisoFactura{kSinCuentaHonorarios, mtInformacion, CampoFactura::CuentaHonorarios};
    return std::nullopt;
}

// The queries are created and qryCliente is opened before the client boxes are filled, because the
// `texto` lambda reads its current row. The three calls at the end run after every combo has its
// list and its preselection.
TfrmFacturar::TfrmFacturar(int codExpediente, bool esProforma, QWidget* parent)
    : QDialog(parent), esproforma(esProforma), ui(std::make_unique<Ui::TfrmFacturar>()), m_codExpediente(codExpediente)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFacturar"));
    // The title text and its colour (red for a pro-forma, blue otherwise) are the only visual
    // difference between the two kinds.
    ui->lblTitulo->setText(esproforma ? QStringLiteral(" NUEVA FACTURA PROFORMA") : QStringLiteral(" NUEVA FACTURA"));
    ui->lblTitulo->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; font-weight: bold; padding: 6px; }")
                                     .arg(esproforma ? QStringLiteral("#C00000") : QStringLiteral("#1F3F7F")));

    // Only entries not yet invoiced and marked to be invoiced are listed. The query is parented to
    // the dialog and is opened by cargarConceptos, not here.
    qryConceptos = new Consulta(this, QStringLiteral("qryConceptos"));
    qryConceptos->setSql(QStringLiteral("select  * from ESPEDIENTES_CUENTAS where codexpediente =:codexpediente and "
                                        "facturado='N' and facturar='S' order by fecha, codigo"));
    qryConceptos->setParametro(QStringLiteral("codexpediente"), codExpediente);
    ui->grConceptos->setConsulta(qryConceptos);
    ui->grConceptos->setColumnas({
        {.campo = QStringLiteral("TIPO"), .titulo = QStringLiteral("Tipo"), .ancho = 90},
        {.campo = QStringLiteral("FECHA"), .titulo = QStringLiteral("Fecha"), .ancho = 80, .formato = FormatoColumna::Fecha},
        {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Descripcion"), .ancho = 380},
        {.campo = QStringLiteral("ENTRADA"), .titulo = QStringLiteral("Entrada"), .ancho = 90, .formato = FormatoColumna::Importe},
        {.campo = QStringLiteral("SALIDA"), .titulo = QStringLiteral("Salida"), .ancho = 90, .formato = FormatoColumna::Importe},
    });

    // The principal client: the highest when two are marked principal.
    qryCliente = new Consulta(this, QStringLiteral("qryCliente"));
    qryCliente->setSql(QStringLiteral("select * from clientes cc where cc.codigo = ( select max(c.codcliente) from "
                                      "expedientes_clientes c where c.codexpediente =:codexpediente and principal ='S' )"));
    qryCliente->setParametro(QStringLiteral("codexpediente"), codExpediente);
    qryCliente->abrir();

    // Fills the case number and year boxes from the case file, looked up by its code.
    const QVariantMap expediente = dm->primeraFila(QStringLiteral("SELECT NUMERO, ANO FROM EXPEDIENTES WHERE CODIGO = :C"),
                                                   {{QStringLiteral("C"), codExpediente}});
    ui->edExpediente->setText(expediente.value(QStringLiteral("NUMERO")).toString());
    ui->edAno->setText(expediente.value(QStringLiteral("ANO")).toString());

    ui->cbSerie->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                             {QStringLiteral("DESCRIPCION")});
    // The VAT list is restricted to the 477 range and the IRPF list to accounts starting with 470
    // or 475. Their rate columns are what tasasDeCuentas and calculaTotales read.
    ui->cbCuentaIva->setSqlLista(QStringLiteral("select * from conta_cuentas where cuenta >= '477-0000000' and cuenta <= "
                                                "'477-9999999' order by cuenta"),
                                 QStringLiteral("CUENTA"), {QStringLiteral("CUENTA")});
    ui->cbCuentaIrpf->setSqlLista(QStringLiteral("select * from conta_cuentas where ((cuenta like '470%') or (cuenta like "
                                                 "'475%' )) order by cuenta"),
                                  QStringLiteral("CUENTA"), {QStringLiteral("CUENTA")});
    // The series list is reread and its first row is preselected. With an empty series table no
    // key is set, so codSerie() returns 0 and ValidarFactura refuses with kSinSerie.
    ui->cbSerie->releer();
    if (ui->cbSerie->lista() && !ui->cbSerie->lista()->vacia())
        ui->cbSerie->setClave(ui->cbSerie->lista()->valorEn(0, QStringLiteral("CODIGO")));

    // The default VAT and IRPF accounts: those whose rate is the office's default rate; none
    // when no account carries it.
    const QVariantMap defecto = dm->primeraFila(QStringLiteral("SELECT FIRST 1 * FROM IVA_IRPF ORDER BY CODIGO"));
    // Each list is reread and its rows are scanned for the first whose rate is within 0.005 of the
    // default. For example, a default VAT of 21 matches a PORCENTAJEIVA of 21.00. A rate of 0 or
    // below, or a missing list, leaves the combo without a key. Only the rows the list has read
    // are scanned.
    auto preseleccionar = [](ComboBusqueda* c, const QString& campo, double tasa) {
        c->releer();
        Consulta* l = c->lista();
        if (tasa <= 0 || !l) return;
        for (int i = 0; i < l->filasLeidas(); ++i)
            if (std::abs(l->valorEn(i, campo).toDouble() - tasa) < 0.005) {
                c->setClave(l->valorEn(i, QStringLiteral("CUENTA")));
                return;
            }
    };
    preseleccionar(ui->cbCuentaIva, QStringLiteral("PORCENTAJEIVA"), defecto.value(QStringLiteral("IVA")).toDouble());
    preseleccionar(ui->cbCuentaIrpf, QStringLiteral("PORCENTAJEIRPF"), defecto.value(QStringLiteral("IRPF")).toDouble());

    ui->edFecha->setFecha(QDate::currentDate());
    // Every client value is trimmed before it is shown.
    auto texto = [this](const char* campo) { return Recortar(qryCliente->valor(QString::fromLatin1(campo)).toString()); };
    ui->edNombre->setText(texto("APEYNOM"));
    ui->edNif->setText(texto("NIF"));
    ui->edDomicilio->setText(texto("DIR"));
    ui->edNumero->setText(texto("DIRNUM"));
    ui->edProvincia->setText(texto("PROVINCIA"));
    ui->edCP->setText(texto("CP"));
    ui->edPoblacion->setText(texto("POB"));
    ui->edIban->setText(texto("IBAN"));
    ui->edBanco->setText(texto("BANCO"));
    ui->edSucursal->setText(texto("SUCURSAL"));
    ui->edDC->setText(texto("DC"));
    ui->edCuenta->setText(texto("CUENTA"));
    // The client account comes from the client row and the fees account from the office's IVA_IRPF
    // row. Both must be complete accounts (three digits, hyphen, seven digits) before
    // ValidarFactura lets the invoice through.
    ui->edCuentaCliente->setCuenta(texto("CUENTACONTABLE"));
    ui->edCuentaHonorarios->setCuenta(Recortar(defecto.value(QStringLiteral("CUENTA_HONORARIO")).toString()));
    // The account choosers are limited to the 430 range for the client and to the 700–799 ranges
    // for fees.
    ui->edCuentaCliente->setSelector(SelectorCuenta(QStringLiteral("430-0000000"), QStringLiteral("430-9999999")));
    ui->edCuentaHonorarios->setSelector(SelectorCuenta(QStringLiteral("700-0000000"), QStringLiteral("799-9999999")));
    ui->edDescuento->setDecimales(2);
    ui->edDescuento->setImporte(Currency());
    // Keeps the IBAN in capitals as it is typed.
    forzarMayusculas(ui->edIban);

    // The number takes digits only; postal code and bank account digits and the comma; the town
    // is free text.
    m_soloDigitos = {ui->edNumeroFactura};
    m_digitosYComa = {ui->edCP, ui->edBanco, ui->edSucursal, ui->edDC, ui->edCuenta};
    // The dialog filters the key presses of each listed box; see eventFilter.
    for (QLineEdit* e : m_soloDigitos + m_digitosYComa) e->installEventFilter(this);

    // The NIF is normalised by NifAlSalir each time editing of the box ends.
    connect(ui->edNif, &QLineEdit::editingFinished, this, [this] { ui->edNif->setText(NifAlSalir(Recortar(ui->edNif->text()))); });
    // Choosing another series replaces the number box with that series' proposal, discarding any
    // number the user typed.
    connect(ui->cbSerie, &ComboBusqueda::claveEditada, this, [this] { numeroDeSerie(); });
    connect(ui->cbCuentaIva, &ComboBusqueda::claveEditada, this, [this] { tasasDeCuentas(); });
    connect(ui->cbCuentaIrpf, &ComboBusqueda::claveEditada, this, [this] { tasasDeCuentas(); });
    connect(ui->edDescuento, &EditorImporte::importeEditado, this, [this] { calculaTotales(); });
    connect(ui->btnFacturar, &QPushButton::clicked, this, [this] { btnFacturarClick(); });
    connect(ui->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The order matters. cargarConceptos totals the sums while the VAT box is still empty, which
    // reads as 0. numeroDeSerie needs the preselected series. tasasDeCuentas then writes the
    // preselected rates and computes the totals again with them.
    cargarConceptos();
    numeroDeSerie();
    tasasDeCuentas();
}

TfrmFacturar::~TfrmFacturar() = default;

int TfrmFacturar::codSerie() const
{
    // A null key means no series is chosen and maps to 0, the value ValidarFactura treats as
    // missing.
    const QVariant c = ui->cbSerie->clave();
    return c.isNull() ? 0 : c.toInt();
}

void TfrmFacturar::cargarConceptos()
{
    // The query is reopened and read to the end, because the loop below covers only the rows read.
    // The four sums are reset to zero first, so calling this again does not add to old totals.
    qryConceptos->reabrir();
    qryConceptos->leerTodo();
    m_conceptos.clear();
    m_suplidos = m_gastos = m_honorarios = m_provisiones = Currency();
    // The sums are those of the very rows shown, kind by kind; other kinds add to none.
    for (int i = 0; i < qryConceptos->filasLeidas(); ++i) {
        // m_conceptos keeps the code of each row shown. emitir sends these codes as the entries to
        // invoice.
        m_conceptos << qryConceptos->valorEn(i, QStringLiteral("CODIGO")).toInt();
        const QString tipo = Recortar(qryConceptos->valorEn(i, QStringLiteral("TIPO")).toString());
        // SUPLIDO, GASTO and HONORARIOS add their SALIDA; PROVISION adds its ENTRADA instead. For
        // example, two HONORARIOS rows with SALIDA 100.00 and 50.00 give m_honorarios 150.00.
        const Currency salida = Currency::deDouble(qryConceptos->valorEn(i, QStringLiteral("SALIDA")).toDouble());
        if (tipo == QLatin1String("SUPLIDO")) m_suplidos += salida;
        else if (tipo == QLatin1String("GASTO")) m_gastos += salida;
        else if (tipo == QLatin1String("HONORARIOS")) m_honorarios += salida;
        else if (tipo == QLatin1String("PROVISION"))
            m_provisiones += Currency::deDouble(qryConceptos->valorEn(i, QStringLiteral("ENTRADA")).toDouble());
    }
    // Returns the cursor to the first row so the grid starts at the top after the full read.
    qryConceptos->primero();
    calculaTotales();
}

// A missing account gives a rate of 0. Both rates are rounded to whole numbers for the boxes, so
// an IRPF of 7.5 shows as 8. calculaTotales and emitir take the IRPF rate from the list itself,
// not from this text.
void TfrmFacturar::tasasDeCuentas()
{
    const QVariant iva = ui->cbCuentaIva->valorLista(QStringLiteral("PORCENTAJEIVA"));
    const QVariant irpf = ui->cbCuentaIrpf->valorLista(QStringLiteral("PORCENTAJEIRPF"));
    ui->edIva->setText(QString::number(iva.isNull() ? 0 : qRound(iva.toDouble())));
    ui->edIrpf->setText(QString::number(irpf.isNull() ? 0 : qRound(irpf.toDouble())));
    ui->lblCuentaIva->setText(ui->cbCuentaIva->valorLista(QStringLiteral("DESCRIPCION")).toString());
    ui->lblCuentaIrpf->setText(ui->cbCuentaIrpf->valorLista(QStringLiteral("DESCRIPCION")).toString());
    calculaTotales();
}

// The VAT rate is the integer text of its box, taken as whole units; non-numeric text reads as 0.
// The IRPF rate comes from the selected list row, or 0 without one. m_totales is what emitir sends
// as the invoice's totals.
void TfrmFacturar::calculaTotales()
{
    const QVariant irpf = ui->cbCuentaIrpf->valorLista(QStringLiteral("PORCENTAJEIRPF"));
    m_totales = facturas::CalculaTotales(m_suplidos, m_gastos, m_honorarios, m_provisiones, ui->edDescuento->importe(),
                                         Currency::deUnidades(ui->edIva->text().toInt()),
                                         irpf.isNull() ? Currency() : Currency::deDouble(irpf.toDouble()));
    ui->edSuplidos->setImporte(m_totales.suplidos);
    ui->edGastos->setImporte(m_totales.gastos);
    ui->edHonorarios->setImporte(m_totales.honorarios);
    ui->edDto->setImporte(m_totales.descuento);
    ui->edTotalIva->setImporte(m_totales.iva);
    ui->edTotalIrpf->setImporte(m_totales.irpf);
    ui->edProvisiones->setImporte(m_totales.provisiones);
    ui->edTotal->setImporte(m_totales.total);
}

void TfrmFacturar::numeroDeSerie()
{
    // Clears the proposal first, so with no series the number box is left empty and emitir treats
    // any typed number as the user's own.
    m_propuesto.clear();
    if (codSerie() != 0) m_propuesto = facturas::NumeroPropuesto(*dm, codSerie(), esproforma);
    ui->edNumeroFactura->setText(m_propuesto);
}

// Only key presses in the registered boxes are checked. Keys with no text, such as arrows, always
// pass. When TeclaNumerica changes the character, backspace() is called on the box and the event
// is consumed, so the typed character never reaches the box. All other events go to QDialog.
bool TfrmFacturar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* caja = qobject_cast<QLineEdit*>(objeto);
        // qobject_cast gives null for anything that is not a QLineEdit, and contains(null) is
        // false for both lists, so such objects fall through to QDialog.
        const bool coma = m_digitosYComa.contains(caja);
        if (caja && (coma || m_soloDigitos.contains(caja))) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (!k->text().isEmpty()) {
                const QChar tecleada = k->text().at(0);
                const QChar tecla = TeclaNumerica(tecleada, coma);
                if (tecla != tecleada) {
                    caja->backspace();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmFacturar::focoEn(CampoFactura campo)
{
    switch (campo) {
    case CampoFactura::Fecha: ui->edFecha->setFocus(); break;
    case CampoFactura::Iban: ui->edIban->setFocus(); break;
    case CampoFactura::Nombre: ui->edNombre->setFocus(); break;
    case CampoFactura::Serie: ui->cbSerie->setFocus(); break;
    case CampoFactura::Numero: ui->edNumeroFactura->setFocus(); break;
    case CampoFactura::CuentaCliente: ui->edCuentaCliente->setFocus(); break;
    case CampoFactura::CuentaHonorarios: ui->edCuentaHonorarios->setFocus(); break;
    }
}

// The invoice is built from the boxes, the client row and the state saved by the other methods:
// the proposal, the totals and the entry codes.
bool TfrmFacturar::emitir()
{
    facturas::FacturaExpediente f;
    f.proforma = esproforma;
    f.codExpediente = m_codExpediente;
    f.codCliente = qryCliente->valor(QStringLiteral("CODIGO")).toInt();
    f.codSerie = codSerie();
    const QString numero = Recortar(ui->edNumeroFactura->text());
    // A number left as proposed is taken again under the series' lock; a typed one is kept.
    f.numeroTecleado = facturas::NumeroFactura(numero) == facturas::NumeroFactura(m_propuesto) ? QString() : numero;
    f.numeroPropuesto = m_propuesto;
    f.fecha = ui->edFecha->fecha();
    f.porcentajeIva = ui->edIva->text().toInt();
    // The IRPF rate is taken unrounded from the list, unlike the rounded text of its box; the VAT
    // rate is the integer in its box.
    const QVariant irpf = ui->cbCuentaIrpf->valorLista(QStringLiteral("PORCENTAJEIRPF"));
    f.porcentajeIrpf = irpf.isNull() ? Currency() : Currency::deDouble(irpf.toDouble());
    f.descuento = ui->edDescuento->importe();
    f.apeynom = ui->edNombre->text();
    f.nif = ui->edNif->text();
    f.dirsigla = qryCliente->valor(QStringLiteral("DIRSIGLA")).toString();
    f.dir = ui->edDomicilio->text();
    f.dirnum = ui->edNumero->text();
    f.provincia = ui->edProvincia->text();
    f.poblacion = ui->edPoblacion->text();
    f.codPostal = ui->edCP->text();
    f.iban = ui->edIban->text();
    f.banco = ui->edBanco->text();
    f.sucursal = ui->edSucursal->text();
    f.dc = ui->edDC->text();
    f.cuenta = ui->edCuenta->text();
    f.totales = m_totales;
    f.cuentaCliente = ui->edCuentaCliente->cuenta();
    f.cuentaHonorarios = ui->edCuentaHonorarios->cuenta();
    f.cuentaIva = ui->cbCuentaIva->clave().toString();
    f.cuentaIrpf = ui->cbCuentaIrpf->clave().toString();
    // The provision account is the client's CUENTACONTABLE2, which the dialog never shows.
    f.cuentaProvision = qryCliente->valor(QStringLiteral("CUENTACONTABLE2")).toString();
    f.codUsuario = personal.CodUsuario;
    f.conceptos = m_conceptos;
    try {
        // The result is kept for codRecaudacion() and for the number-changed notice below.
        m_emitida = facturas::EmitirFacturaExpediente(*dm, f);
    } catch (const facturas::Rechazo& r) {
        MostrarMensaje(r.texto(), mtInformacion, mbOk);
        if (r.motivo() == facturas::Rechazo::Motivo::NumeroOcupado) ui->edNumeroFactura->setFocus();
        if (r.motivo() == facturas::Rechazo::Motivo::ConceptosCambiados) cargarConceptos();
        return false;
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
        return false;
    }
    // When the engine issued under a different number, the box shows the number used and the
    // message names both the proposal and the number used.
    if (m_emitida.numeroCambiado) {
        ui->edNumeroFactura->setText(m_emitida.numero);
        MostrarMensaje(QStringLiteral("El número %1 lo ha tomado otro puesto: la factura se ha emitido con el número %2")
                           .arg(facturas::NumeroFactura(m_propuesto), m_emitida.numero),
                       mtInformacion, mbOk);
    }
    return true;
}

// The steps run in order: validation, the tax question, confirmation, issue, refreshing other
// windows, then the optional collection and printing offers. Any refusal or "No" returns with the
// dialog still open, except after a successful issue, which always ends in accept().
void TfrmFacturar::btnFacturarClick()
{
    DatosValidacion d;
    d.fecha = ui->edFecha->fecha();
    d.iban = ui->edIban->text();
    d.banco = ui->edBanco->text();
    d.sucursal = ui->edSucursal->text();
    d.dc = ui->edDC->text();
    d.cuenta = ui->edCuenta->text();
    d.codCliente = qryCliente->valor(QStringLiteral("CODIGO")).toInt();
    d.codSerie = codSerie();
    d.numero = ui->edNumeroFactura->text();
    d.cuentaCliente = ui->edCuentaCliente->cuenta();
    d.cuentaHonorarios = ui->edCuentaHonorarios->cuenta();
    std::optional<AvisoFactura> aviso;
    try {
        // Database errors from the checks are shown as a message and stop the click.
        aviso = ValidarFactura(*dm, d);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
        return;
    }
    if (aviso) {
        MostrarMensaje(aviso->texto, aviso->tipo, mbOk);
        focoEn(aviso->campo);
        return;
    }
    // The office charges VAT or IRPF by default and no account is chosen: issued at 0 % only when
    // the user says so.
    const QString faltan =
        facturas::ImpuestosSinCuenta(*dm, ui->cbCuentaIva->clave().toString(), ui->cbCuentaIrpf->clave().toString());
    // The tax question defaults to No, so pressing Enter does not issue an invoice with no tax
    // account at 0 %.
    if (!faltan.isEmpty()
        && MostrarMensaje(facturas::PreguntaSinImpuestos(faltan), mtConfirmacion, mbSi | mbNo | mbNoPorDefecto) != mrSi)
        return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de generar la factura?"), mtConfirmacion, mbSi | mbNo) != mrSi) return;
    if (!emitir()) return;

    const int clave = m_emitida.codRecaudacion;
    // Each service is offered only when it is registered, which is why each one is tested before
    // its question.
    const ServiciosFacturas& s = serviciosFacturas();
    // A pro-forma refreshes only the pro-forma list and offers printing with the pro-forma flag. A
    // real invoice refreshes the register and the journal, then offers collection and printing.
    if (esproforma) {
        RefrescarLista(QStringLiteral("frmproforma"), QStringLiteral("qryDatos"));
        if (s.ImprimeFactura
            && MostrarMensaje(QStringLiteral("¿Desea imprimir la factura proforma?"), mtConfirmacion, mbSi | mbNo) == mrSi)
            s.ImprimeFactura(clave, true);
    } else {
        RefrescarLista(QStringLiteral("frmCaja"), QStringLiteral("qryDatos"));
        RefrescarLista(QStringLiteral("frmDiario"), QStringLiteral("qryDatos"));
        if (s.CobrarFactura
            && MostrarMensaje(QStringLiteral("La factura se ha generado correctamente,¿Desea dar la \r\nfactura como pagada?"),
                              mtConfirmacion, mbSi | mbNo)
                   == mrSi) {
            // Whether the collection was recorded is not used here.
            bool acepta = false;
            s.CobrarFactura(clave, acepta);
        }
        if (s.ImprimeFactura && MostrarMensaje(QStringLiteral("¿Desea imprimir la factura?"), mtConfirmacion, mbSi | mbNo) == mrSi)
            s.ImprimeFactura(clave, false);
    }
    accept();
}

// The dialog is modal over the active window and is destroyed when the call returns. Database
// errors thrown while it is being built, such as by its opening queries, are shown as a message.
void GeneraFactura(int codExpediente, bool esProforma)
{
    try {
        TfrmFacturar w(codExpediente, esProforma, QApplication::activeWindow());
        w.exec();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(facturacion::TextoError(e), mtError, mbOk);
    }
}
