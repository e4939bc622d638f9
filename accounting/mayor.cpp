// The general ledger; see mayor.h.
#include "mayor.h"
#include "ui_filtromayor.h"
#include "ui_mayor.h"

#include "accounting/altadiario.h"
#include "accounting/asientos.h"
#include "accounting/cuentas.h"
#include "accounting/diario.h"
#include "accounting/lineasdiario.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QMdiSubWindow>

namespace {

// Object name set on the window; `crearMayor` searches for it to reuse an open ledger instead of
// opening a second one.
const QString kNombre = QStringLiteral("frmMayor");

// The accounts of the range that the journal's lines use, with the chart's description (the one
// the lines carry for a code the chart lacks).
const QString kCuentas = QStringLiteral(
    "SELECT C.CUENTA, COALESCE(K.DESCRIPCION, (SELECT FIRST 1 D.DESCRIPCION_CUENTA FROM DIARIO D"
    " WHERE D.CUENTA_DEBE = C.CUENTA OR D.CUENTA_HABER = C.CUENTA)) AS DESCRIPCION"
    " FROM CUENTAS_DIARIO(:DESDE, :HASTA) C LEFT JOIN CONTA_CUENTAS K ON K.CUENTA = C.CUENTA ORDER BY C.CUENTA");

// An empty bound becomes a null parameter, and any other bound is passed trimmed.
QVariant extremo(const QString& cuenta)
{
    return CuentaVacia(cuenta) ? QVariant() : QVariant(cuenta.trimmed());
}

// Titles are read as UTF-8 because some contain non-ASCII letters such as "Año". Field names are
// read as Latin-1.
ColumnaRejilla columna(const char* campo, const char* titulo, int ancho, FormatoColumna formato = FormatoColumna::Auto,
                       PieColumna pie = PieColumna::Ninguno)
{
    return ColumnaRejilla{.campo = QString::fromLatin1(campo), .titulo = QString::fromUtf8(titulo), .ancho = ancho,
                          .formato = formato, .pie = pie};
}

// Only one ledger window exists at a time.
TfrmMayor* crearMayor()
{
    if (auto* w = VentanaAbierta<TfrmMayor>(kNombre)) {
        // Brought forward with its accounts read again, on the account it was on.
        const QString cuenta = w->edCuenta()->text();
        // `irACuenta` reopens both queries with the window's last range before locating the
        // account. A failure is reported through `ejecutarConAviso`, but the window is still
        // shown.
        ejecutarConAviso([&] { w->irACuenta(cuenta); });
        MostrarHija(w);
        return w;
    }
    // The constructor only prepares the queries; the data is read in `abrir()`.
    auto* w = new TfrmMayor;
    // If the first read fails, the window is destroyed and callers get `nullptr`.
    if (!ejecutarConAviso([w] { w->abrir(); })) {
        delete w;
        return nullptr;
    }
    // Falls back to a top-level window when `MostrarHija` reports it could not show it as a child.
    if (!MostrarHija(w)) w->show();
    return w;
}

} // namespace

void AbreMayor()
{
    crearMayor();
}

void AbreMayorCuenta(const QString& cuenta)
{
    // Nothing is located when the window could not be opened.
    if (TfrmMayor* w = crearMayor()) ejecutarConAviso([&] { w->irACuenta(cuenta); });
}

bool FiltroMayor(RangoMayor& rango, QWidget* padre)
{
    // Modal dialog. `lAcepta` is set only by the accept button, so closing the dialog any other
    // way leaves `rango` untouched and returns false.
    TfrmFiltroMayor f(padre);
    f.exec();
    if (!f.lAcepta) return false;
    rango = f.rango();
    return true;
}

// ---------------------------------------------------------------- filter

TfrmFiltroMayor::TfrmFiltroMayor(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmFiltroMayor>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFiltroMayor"));
    // Defaults span the widest range of accounts, so accepting without edits lists every account.
    ui->edDesde->setCuenta(QStringLiteral("100-0000000"));
    ui->edHasta->setCuenta(QStringLiteral("999-9999999"));
    ui->edDesde->setSelector(SelectorCuentaTodas());
    ui->edHasta->setSelector(SelectorCuentaTodas());
    // `lAcepta` is set before `accept()` so it already holds true when `exec()` returns.
    connect(ui->bAceptar, &QAbstractButton::clicked, this, [this] {
        lAcepta = true;
        accept();
    });
    connect(ui->bCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmFiltroMayor::~TfrmFiltroMayor() = default;

// Both bounds are trimmed before they reach the query parameters.
RangoMayor TfrmFiltroMayor::rango() const { return {ui->edDesde->cuenta().trimmed(), ui->edHasta->cuenta().trimmed()}; }
EditorCuenta* TfrmFiltroMayor::edDesde() const { return ui->edDesde; }
EditorCuenta* TfrmFiltroMayor::edHasta() const { return ui->edHasta; }
QPushButton* TfrmFiltroMayor::bAceptar() const { return ui->bAceptar; }
QPushButton* TfrmFiltroMayor::bCancelar() const { return ui->bCancelar; }

// ---------------------------------------------------------------- the window

TfrmMayor::TfrmMayor(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmMayor>())
{
    ui->setupUi(this);
    setObjectName(kNombre);

    // Keyed on CUENTA, which `localizar` and `irACuenta` use to place the cursor.
    qryCuentas = new Consulta(this, QStringLiteral("qryCuentas"));
    qryCuentas->setSql(kCuentas);
    qryCuentas->setCamposClave({QStringLiteral("CUENTA")});
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    // Lists a line whether the account is on its debit or its credit side.
    qryDatos->setSql(QStringLiteral("SELECT * FROM DIARIO WHERE CUENTA_DEBE = :CUENTA OR CUENTA_HABER = :CUENTA ORDER BY CODIGO"));
    qryDatos->setCamposClave({QStringLiteral("CODIGO")});
    // The `:CUENTA` parameter is not set here. `qryDatos` is tied to `qryCuentas` as its master,
    // so it must be opened after the master.
    qryDatos->setMaestra(qryCuentas);

    ui->grDatos->setConsulta(qryDatos);
    const FormatoColumna im = FormatoColumna::Importe;
    ui->grDatos->setColumnas({columna("ASIENTO", "Asiento", 60), columna("CODUSUARIO", "Usuario", 55),
                              columna("FECHA", "Fecha", 80, FormatoColumna::Fecha), columna("COMENTARIOS", "Comentarios", 220),
                              columna("IMPORTE_DEBE", "Debe", 90, im, PieColumna::Suma),
                              columna("IMPORTE_HABER", "Haber", 90, im, PieColumna::Suma),
                              columna("DESCRIPCION_CUENTA", "Descripcion cuenta", 200),
                              columna("EXPEDIENTE_NUMERO", "Expediente", 80), columna("CODCLIENTE", "Cliente", 60),
                              columna("ANO", "Año", 45), columna("OBSERVACIONES", "Observaciones", 150),
                              columna("PORCENTAJE_IVA", "%Iva / % IRPF", 80, im), columna("PORCENTAJE_RECA", "% Reca", 60, im),
                              columna("CUENTA_CONTRAPARTIDA", "Contrapartida", 90),
                              columna("BASE_IMPONIBLE", "Base Imponible", 90, im), columna("ULT_FACTURA", "Factura", 80),
                              columna("CODSERIE", "Serie", 45), columna("CODEXPEDIENTE", "Expediente", 70),
                              columna("EJERCICIO_CONTABLE", "Ejercicio contable", 70), columna("TIPO", "Tipo", 40)});
    // Rows are coloured by entry number so that lines of the same entry can be told apart. The
    // text is forced to black on every background.
    ui->grDatos->setColorFila([](const RegistroConsulta& r) {
        ColoresFila c;
        c.fondo = ColorFilaDiario(r.valor(QStringLiteral("ASIENTO")));
        c.texto = QColor(Qt::black);
        return c;
    });
    // The grid is read-only; changes go through the double-click path, which checks the closed
    // year first.
    ui->grDatos->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The account's code and name follow the accounts; its totals follow its lines, read again
    // when the account changes.
    connect(qryCuentas, &Consulta::desplazada, this, [this] { actualizarCuenta(); });
    // Reopening the master resets it without moving it, so this second connection keeps the header
    // in step with the new list.
    connect(qryCuentas, &Consulta::reiniciada, this, [this] { actualizarCuenta(); });
    connect(qryDatos, &Consulta::reiniciada, this, [this] { ejecutarConAviso([this] { actualizarTotales(); }); });
    connect(ui->bAnterior, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bAnteriorClick(); }); });
    connect(ui->bSiguiente, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bSiguienteClick(); }); });
    connect(ui->bBuscar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bBuscarClick(); }); });
    connect(ui->bExcel, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bExcelClick(); }); });
    // Closing needs no error wrapper, unlike the other buttons.
    connect(ui->bSalir, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, [this] { ejecutarConAviso([this] { grDatosDblClick(); }); });
}

TfrmMayor::~TfrmMayor() = default;

QLineEdit* TfrmMayor::edCuenta() const { return ui->edCuenta; }
QLineEdit* TfrmMayor::edDescripcion() const { return ui->edDescripcion; }
EditorImporte* TfrmMayor::edTotalDebe() const { return ui->edTotalDebe; }
EditorImporte* TfrmMayor::edTotalHaber() const { return ui->edTotalHaber; }
EditorImporte* TfrmMayor::edSaldo() const { return ui->edSaldo; }
RejillaDatos* TfrmMayor::grDatos() const { return ui->grDatos; }
QPushButton* TfrmMayor::bAnterior() const { return ui->bAnterior; }
QPushButton* TfrmMayor::bSiguiente() const { return ui->bSiguiente; }
QPushButton* TfrmMayor::bBuscar() const { return ui->bBuscar; }
QPushButton* TfrmMayor::bExcel() const { return ui->bExcel; }
QPushButton* TfrmMayor::bSalir() const { return ui->bSalir; }

// The detail is closed before the master and opened after it, because its lines depend on the
// master's current account. The range is kept so that `irACuenta` can read again with the same
// bounds.
void TfrmMayor::abrir(const RangoMayor& rango)
{
    m_rango = rango;
    qryDatos->cerrar();
    qryCuentas->cerrar();
    qryCuentas->setParametro(QStringLiteral("DESDE"), extremo(rango.desde));
    qryCuentas->setParametro(QStringLiteral("HASTA"), extremo(rango.hasta));
    qryCuentas->abrir();
    qryDatos->abrir();
    actualizarCabecera();
}

bool TfrmMayor::irACuenta(const QString& cuenta)
{
    // Reads the accounts and lines again before searching, so changes made elsewhere show up.
    // Returns false when the account is not in the current range.
    abrir(m_rango);
    const bool hallada = qryCuentas->localizar(QStringLiteral("CUENTA"), cuenta.trimmed(), Consulta::SinMayusculas);
    // Needed after `localizar`, because the header would otherwise still show the first account
    // read by `abrir`.
    actualizarCabecera();
    return hallada;
}

void TfrmMayor::actualizarCuenta()
{
    // An inactive or empty master clears both boxes instead of reading a field.
    const bool conCuenta = qryCuentas->activa() && !qryCuentas->vacia();
    ui->edCuenta->setText(conCuenta ? qryCuentas->valor(QStringLiteral("CUENTA")).toString().trimmed() : QString());
    ui->edDescripcion->setText(conCuenta ? qryCuentas->valor(QStringLiteral("DESCRIPCION")).toString() : QString());
}

void TfrmMayor::actualizarCabecera()
{
    actualizarCuenta();
    actualizarTotales();
}

void TfrmMayor::actualizarTotales()
{
    // Reset first, so an account with no lines, or a closed query, shows 0 in all three totals.
    m_totales = {};
    // The sums of the account's lines are the grid's footer: one statement over the lines,
    // computed once for each time they are read (the footer shows the same values).
    const bool conCuenta = qryCuentas->activa() && !qryCuentas->vacia();
    ModeloConsulta* m = ui->grDatos->modelo();
    if (conCuenta && m && qryDatos->activa()) {
        // Columns are found by field name, not position, so reordering the columns in the
        // constructor does not break the totals.
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString campo = m->columnas().value(c).campo.toUpper();
            if (campo == QLatin1String("IMPORTE_DEBE")) m_totales.debe = m->resumen(c).value<Currency>();
            else if (campo == QLatin1String("IMPORTE_HABER")) m_totales.haber = m->resumen(c).value<Currency>();
        }
    }
    ui->edTotalDebe->setImporte(m_totales.debe);
    ui->edTotalHaber->setImporte(m_totales.haber);
    ui->edSaldo->setImporte(m_totales.saldo());
}

// Moving the master's cursor fires its `desplazada` signal, which updates the code and name.
void TfrmMayor::bAnteriorClick() { qryCuentas->anterior(); }

void TfrmMayor::bSiguienteClick() { qryCuentas->siguiente(); }

void TfrmMayor::bBuscarClick()
{
    RangoMayor r;
    // On cancel, the range and the data shown are left as they were.
    if (FiltroMayor(r, this)) abrir(r);
}

void TfrmMayor::bExcelClick()
{
    // The whole grid is exported in Excel format to a temporary file; the message is the one given
    // when it cannot be started.
    ExportarATemporal(*ui->grDatos, FormatoExportacion::Excel,
                      QStringLiteral("No se ha podido iniciar, debe tener instalado Microsoft Excel."));
}

void TfrmMayor::grDatosDblClick()
{
    // Does nothing when there is no line under the cursor.
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    // The journal's gates: a closed year is not changed from here either.
    const std::optional<EjercicioContable> ej = LeerEjercicioActivo();
    if (ej && ej->cerrado) {
        MostrarMensaje(kMsgCerradoModificar, mtInformacion, mbOk);
        return;
    }
    // The line's key is read before editing, because reading again afterwards moves the cursor.
    const QVariant linea = qryDatos->valor(QStringLiteral("CODIGO"));
    // If the entry was not changed, nothing is read again.
    if (!ModificaAsiento(qryDatos->valor(QStringLiteral("ASIENTO")).toInt())) return;
    // The accounts and the lines again, on the account and the line they were on.
    irACuenta(qryCuentas->valor(QStringLiteral("CUENTA")).toString());
    // After the re-read, the cursor returns to the line that was double-clicked, if it still
    // exists.
    qryDatos->irAClave({{QStringLiteral("CODIGO"), linea}});
}
