// The account list and picker and the pickers' procedures; see frmlistadocuentas.h and cuentas.h.
#include "frmlistadocuentas.h"
#include "cuentas.h"
#include "ui_frmlistadocuentas.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/edicion.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <QShowEvent>

namespace {

// Compared as text in the SQL, every complete "ddd-ddddddd" code falls between these two, so they
// bound the whole chart for pickers without a range.
const QString kPrimera = QStringLiteral("000-0000000");
const QString kUltima = QStringLiteral("999-9999999");

// None of the three queries ends in ORDER BY, so filtrar can append its prefix condition and then
// kOrden; :desde and :hasta are bound there.
const QString kRango = QStringLiteral("select * from conta_cuentas where cuenta >= :desde and cuenta <=:hasta");
const QString kIrpfVentas = QStringLiteral(
    "select * from conta_cuentas where (cuenta >= :desde) and (cuenta <=:hasta) and ((porcentajeirpf is not null) and "
    "(porcentajeirpf <> 0)) and tipoirpf ='Ventas' ");
// Under SQL null rules, "tipoirpf <> 'Ventas'" also leaves out accounts whose type is null.
const QString kIrpfOtras = QStringLiteral(
    "select * from conta_cuentas where (cuenta >= :desde) and (cuenta <=:hasta) and ((porcentajeirpf is not null) and "
    "(porcentajeirpf <> 0)) and tipoirpf <> 'Ventas' ");
const QString kOrden = QStringLiteral(" order by cuenta");

const QString kEnDiario = QStringLiteral("No se puede eliminar esta cuenta porque está incluida en el \r\ndiario");

} // namespace

TfrmListadoCuentas::TfrmListadoCuentas(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmListadoCuentas>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmListadoCuentas"));
    // A plain window without the title bar's buttons: it is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Updates are cached: the delete in btnBorrarClick stays pending until aplicarActualizaciones
    // writes it.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setEnCache(true);
    qryDatos->setTablaActualizacion(QStringLiteral("CONTA_CUENTAS"), {QStringLiteral("CUENTA")});

    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas({{.campo = QStringLiteral("CUENTA"), .titulo = QStringLiteral("Cuenta"), .ancho = 110,
                               .pie = PieColumna::Cuenta},
                              {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Descripcion"), .ancho = 400}});
    ui->grDatos->setPistaDobleClic(QStringLiteral("Doble click para seleccionar la cuenta"));
    // Both search boxes turn typing into capitals.
    forzarMayusculas(ui->bCuenta);
    forzarMayusculas(ui->edC);

    // Each keystroke reruns the query on its own column; the two boxes do not combine, as the box
    // edited last decides and the other's text is ignored.
    connect(ui->bCuenta, &QLineEdit::textChanged, this, [this] { ejecutarConAviso([this] { bCuentaChange(); }); });
    connect(ui->edC, &QLineEdit::textChanged, this, [this] { ejecutarConAviso([this] { edCChange(); }); });
    // Enter in either box, a double click on the grid or "Aceptar" all accept the current row.
    connect(ui->bCuenta, &QLineEdit::returnPressed, this, &TfrmListadoCuentas::btnAceptarClick);
    connect(ui->edC, &QLineEdit::returnPressed, this, &TfrmListadoCuentas::btnAceptarClick);
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, &TfrmListadoCuentas::btnAceptarClick);
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, &TfrmListadoCuentas::btnAceptarClick);
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, &TfrmListadoCuentas::btnCancelarClick);
    connect(ui->btnAlta, &QAbstractButton::clicked, this, &TfrmListadoCuentas::btnAltaClick);
    connect(ui->btnModificar, &QAbstractButton::clicked, this, &TfrmListadoCuentas::btnModificarClick);
    connect(ui->btnBorrar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnBorrarClick(); }); });
}

TfrmListadoCuentas::~TfrmListadoCuentas() = default;

QLineEdit* TfrmListadoCuentas::bCuenta() const { return ui->bCuenta; }
QLineEdit* TfrmListadoCuentas::edC() const { return ui->edC; }
RejillaDatos* TfrmListadoCuentas::grDatos() const { return ui->grDatos; }
QPushButton* TfrmListadoCuentas::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmListadoCuentas::btnCancelar() const { return ui->btnCancelar; }
QPushButton* TfrmListadoCuentas::btnAlta() const { return ui->btnAlta; }
QPushButton* TfrmListadoCuentas::btnModificar() const { return ui->btnModificar; }
QPushButton* TfrmListadoCuentas::btnBorrar() const { return ui->btnBorrar; }

void TfrmListadoCuentas::abrir()
{
    // An empty column means no prefix filter: the whole range set by the caller is listed.
    filtrar(QString(), QString());
}

QString TfrmListadoCuentas::cuentaActual() const
{
    // An empty string when the data set is closed, for instance after a failed open, or has no
    // rows; callers take it as nothing selected.
    if (!qryDatos->activa() || qryDatos->vacia()) return QString();
    return Recortar(qryDatos->valor(QStringLiteral("CUENTA")).toString());
}

void TfrmListadoCuentas::filtrar(const QString& columna, const QString& texto)
{
    // The typed text is a parameter matched as a prefix: quotes, '%' and '_' are plain characters.
    const bool conFiltro = !columna.isEmpty() && !Recortar(texto).isEmpty();
    // The controls are switched off while the SQL is swapped and switched on again on both paths,
    // so a failed open rethrows without leaving the grid frozen.
    qryDatos->desactivarControles();
    try {
        qryDatos->cerrar();
        // Example: with kRango and "47" typed in bCuenta, the text ends "cuenta <=:hasta and
        // cuenta starting with :BUSQUEDA order by cuenta" with BUSQUEDA "47"; text of only spaces
        // counts as no filter, but otherwise the untrimmed text is bound.
        qryDatos->setSql(sSql + (conFiltro ? QStringLiteral(" and ") + columna + QStringLiteral(" starting with :BUSQUEDA") : QString())
                         + kOrden);
        qryDatos->setParametro(QStringLiteral("desde"), cDesdeCuenta);
        qryDatos->setParametro(QStringLiteral("hasta"), cHastaCuenta);
        if (conFiltro) qryDatos->setParametro(QStringLiteral("BUSQUEDA"), texto);
        qryDatos->abrir();
    } catch (...) {
        qryDatos->activarControles();
        throw;
    }
    qryDatos->activarControles();
}

void TfrmListadoCuentas::bCuentaChange()
{
    filtrar(QStringLiteral("cuenta"), ui->bCuenta->text());
}

void TfrmListadoCuentas::edCChange()
{
    filtrar(QStringLiteral("descripcion"), ui->edC->text());
}

void TfrmListadoCuentas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Prepares only on the first show the program itself causes; setting the text fires
    // textChanged, so a picker opened with the key "4" starts filtered to codes beginning with
    // "4", and the cursor at the end lets further keys extend it.
    if (e->spontaneous() || m_preparada) return;
    m_preparada = true;
    ui->bCuenta->setFocus();
    ui->bCuenta->setText(inicio);
    ui->bCuenta->setCursorPosition(ui->bCuenta->text().size());
}

void TfrmListadoCuentas::btnAceptarClick()
{
    // The pickers read this flag together with cuentaActual after exec returns.
    lAcepta = true;
    QDialog::accept();
}

void TfrmListadoCuentas::btnCancelarClick()
{
    lAcepta = false;
    QDialog::reject();
}

void TfrmListadoCuentas::reject()
{
    // Esc and the other reject paths go through btnCancelarClick, so lAcepta is cleared there as
    // well.
    btnCancelarClick();
}

void TfrmListadoCuentas::btnAltaClick()
{
    // The result is ignored and the list is refreshed either way, so a saved account appears in
    // it.
    AltaCuentaContable(this);
    RefrescarQuery(qryDatos);
}

void TfrmListadoCuentas::btnModificarClick()
{
    const QString cuenta = cuentaActual();
    if (cuenta.isEmpty()) return;
    ModificaCuentaContable(cuenta, this);
    RefrescarQuery(qryDatos);
}

void TfrmListadoCuentas::btnBorrarClick()
{
    const QString cuenta = cuentaActual();
    if (cuenta.isEmpty()) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar la cuenta seleccionada?"), mtConfirmacion, mbSi | mbNo) != mrSi)
        return;
    // The lines of the other fiscal years keep their accounts too.
    const QVariantMap p{{QStringLiteral("CUENTA"), cuenta}};
    // Any use as debit, credit or counterpart, in the current journal or the historic one, blocks
    // the delete before anything is sent.
    const int usos =
        dm->escalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO WHERE CUENTA_DEBE=:CUENTA OR CUENTA_HABER=:CUENTA OR "
                                   "CUENTA_CONTRAPARTIDA =:CUENTA"),
                    p)
            .toInt()
        + dm->escalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO_HISTORICO WHERE CUENTA_DEBE=:CUENTA OR CUENTA_HABER=:CUENTA "
                                     "OR CUENTA_CONTRAPARTIDA =:CUENTA"),
                      p)
              .toInt();
    if (usos > 0) {
        MostrarMensaje(kEnDiario, mtInformacion, mbOk);
        return;
    }
    try {
        qryDatos->borrar();
        // The row removed from the cache is written to the database only here.
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarTodo);
    } catch (const fb::ErrorBD& e) {
        // Nothing of the refused delete stays pending; the list stands on the account again.
        qryDatos->cancelarActualizaciones();
        // After the pending delete is dropped the row is back, and the grid returns to it.
        qryDatos->localizar(QStringLiteral("CUENTA"), cuenta);
        // Lines written meanwhile by another workstation: the database refuses as the count would.
        // A client, a retainer, the billing defaults or a depreciation charge still to post keep
        // their accounts too, and the refusal names which.
        const bool porUso = e.esExcepcion() && (e.mensaje().contains(QLatin1String("E_CUENTA_EN_USO"))
                                                || e.mensaje().contains(QLatin1String("E_CUENTA_EN_AMORTIZACIONES")));
        // A database exception naming the account in use shows its own text, any other exception
        // shows the journal message, and a plain database error shows its raw message with the
        // error icon.
        MostrarMensaje(porUso ? e.textoExcepcion() : e.esExcepcion() ? kEnDiario : e.mensaje(),
                       e.esExcepcion() ? mtInformacion : mtError, mbOk);
        return;
    }
}

// ---------------------------------------------------------------- procedures

namespace {

// Shows the list modally over `sql` and the range, and hands back what the pickers return.
void ejecutarSelector(QChar& key, const QString& sql, const QString& desde, const QString& hasta, const QString& titulo,
                      QString& cuenta, bool& acepta)
{
    TfrmListadoCuentas w;
    w.sSql = sql;
    w.cDesdeCuenta = desde;
    w.cHastaCuenta = hasta;
    if (!titulo.isEmpty()) w.setWindowTitle(titulo);
    // Only a digit key seeds the code filter; any other key, or none, opens the list unfiltered.
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) w.inicio = QString(key);
    // The window is shown only when its query opened; otherwise cuentaActual still reads the
    // closed data set and hands back an empty code.
    if (ejecutarConAviso([&] { w.abrir(); })) w.exec();
    cuenta = w.cuentaActual();
    acepta = w.lAcepta;
    // The key is handed back to the caller replaced by TeclaRetroceso.
    key = TeclaRetroceso;
}

EditorCuenta::Selector selector(std::function<void(QChar&, QString&, bool&)> picker)
{
    // Adapts a picker to the editor: the first character of the key, or none, goes in; an empty
    // result means not accepted, and an accepted list with no rows gives an empty code.
    return [picker = std::move(picker)](const QString& tecla) -> std::optional<QString> {
        QChar key = tecla.isEmpty() ? QChar() : tecla.at(0);
        QString cuenta;
        bool acepta = false;
        picker(key, cuenta, acepta);
        if (!acepta) return std::nullopt;
        return cuenta;
    };
}

} // namespace

void SeleccionaCuenta(QChar& key, const QString& desde, const QString& hasta, QString& cuenta, bool& acepta)
{
    // Example: "430-0000000" and "439-9999999" give the title "Cuentas entre 430-0000000 y
    // 439-9999999".
    ejecutarSelector(key, kRango, desde, hasta, QStringLiteral("Cuentas entre ") + desde + QStringLiteral(" y ") + hasta, cuenta,
                     acepta);
}

void SeleccionaCuentaTodas(QChar& key, QString& cuenta, bool& acepta)
{
    ejecutarSelector(key, kRango, kPrimera, kUltima, QStringLiteral("Cuentas Contables"), cuenta, acepta);
}

void SeleccionaCuentaIrpfVentas(QChar& key, QString& cuenta, bool& acepta)
{
    // No title is passed, so these two keep the title the window already has.
    ejecutarSelector(key, kIrpfVentas, kPrimera, kUltima, QString(), cuenta, acepta);
}

void SeleccionaCuentaIrpfOtras(QChar& key, QString& cuenta, bool& acepta)
{
    ejecutarSelector(key, kIrpfOtras, kPrimera, kUltima, QString(), cuenta, acepta);
}

void MostrarCuentasContables()
{
    // TeclaRetroceso is not a digit, so the list opens unfiltered, and the chosen account is
    // discarded.
    QChar key = TeclaRetroceso;
    QString cuenta;
    bool acepta = false;
    SeleccionaCuentaTodas(key, cuenta, acepta);
}

EditorCuenta::Selector SelectorCuenta(const QString& desde, const QString& hasta)
{
    // The range is copied into the lambda, so the selector stays valid after the caller's strings
    // are gone.
    return selector([desde, hasta](QChar& key, QString& cuenta, bool& acepta) { SeleccionaCuenta(key, desde, hasta, cuenta, acepta); });
}

EditorCuenta::Selector SelectorCuentaTodas()
{
    return selector(&SeleccionaCuentaTodas);
}

EditorCuenta::Selector SelectorCuentaIrpfVentas()
{
    return selector(&SeleccionaCuentaIrpfVentas);
}

EditorCuenta::Selector SelectorCuentaIrpfOtras()
{
    return selector(&SeleccionaCuentaIrpfOtras);
}
