// The journal entry editor; see altadiario.h.
#include "altadiario.h"
#include "ui_altadiario.h"

#include "accounting/altafactura.h"
#include "accounting/asientos.h"
#include "accounting/cuentas.h"
#include "accounting/modificalinea.h"
#include "accounting/partidaiva.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/util/apuntes.h"

namespace {

// Writes a row built by the line builder into the data set's current row (in edit or insert).
void escribirFila(Consulta& q, const QVariantMap& fila)
{
    // Each key of the map names a field of the current row. A value holding a QDate goes in
    // through setFecha, and any other value goes in through setValor.
    for (auto it = fila.cbegin(); it != fila.cend(); ++it) {
        Campo c = q.campo(it.key());
        if (it.value().metaType() == QMetaType::fromType<QDate>()) c.setFecha(it.value().toDate());
        else c.setValor(it.value());
    }
}

// Wraps DameDescripcionCuenta in a plain function so its address can be handed to ConstruirApunte
// and ConstruirApunteFactura.
QString descripcion(const QString& cuenta) { return DameDescripcionCuenta(cuenta); }

} // namespace

// The editor lives only for the modal exec; prepararNuevo runs first, so the number, date, user
// and empty line set are in place when it shows.
void NuevoAsiento()
{
    TfrmAltaDiario f;
    f.prepararNuevo();
    f.exec();
}

// An entry for which AsientoConLineasNoDirectas holds is refused with a message and false, and the
// editor is not opened; true only says the editor was shown, not that anything was saved.
bool ModificaAsiento(int asiento)
{
    if (AsientoConLineasNoDirectas(asiento)) {
        MostrarMensaje(kMsgNoDirectoModificar, mtInformacion, mbOk);
        return false;
    }
    TfrmAltaDiario f;
    f.prepararModificacion(asiento);
    f.exec();
    return true;
}

TfrmAltaDiario::TfrmAltaDiario(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAltaDiario>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaDiario"));
    // m_pedir is handed to ConstruirApunte by insertaasiento for every line written or changed.
    m_pedir = &PideDatosPartida;

    // The lines of one entry are selected by the ASIENTO parameter. With setEnCache the inserts,
    // edits and deletions are kept in the query's cache, and reject discards them with
    // cancelarActualizaciones.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setSql(QStringLiteral("SELECT * FROM DIARIO WHERE ASIENTO =:ASIENTO "));
    qryDatos->setEnCache(true);
    qryDatos->setTablaActualizacion(QStringLiteral("DIARIO"));

    ui->grDatos->setConsulta(qryDatos);
    // Amount columns are 90 wide, formatted as amounts and summed in the grid footer; columna
    // builds the plain columns with a given width.
    const auto importe = [](const char* campo, const char* titulo) {
        return ColumnaRejilla{.campo = QString::fromLatin1(campo), .titulo = QString::fromUtf8(titulo), .ancho = 90,
                              .formato = FormatoColumna::Importe, .pie = PieColumna::Suma};
    };
    const auto columna = [](const char* campo, const char* titulo, int ancho) {
        return ColumnaRejilla{.campo = QString::fromLatin1(campo), .titulo = QString::fromUtf8(titulo), .ancho = ancho};
    };
    ui->grDatos->setColumnas({columna("CUENTA_DEBE", "Debe", 90), columna("CUENTA_HABER", "Haber", 90),
                              columna("COMENTARIOS", "Comentarios", 220), importe("IMPORTE_DEBE", "Imp.Debe"),
                              importe("IMPORTE_HABER", "Imp.Haber"), columna("OBSERVACIONES", "Observaciones", 150),
                              columna("DOCUMENTO", "Documento", 90),
                              {.campo = QStringLiteral("PORCENTAJE_IVA"), .titulo = QStringLiteral("%Iva / % IRPF"), .ancho = 80,
                               .formato = FormatoColumna::Importe},
                              {.campo = QStringLiteral("PORCENTAJE_RECA"), .titulo = QStringLiteral("% Reca"), .ancho = 60,
                               .formato = FormatoColumna::Importe},
                              columna("CUENTA_CONTRAPARTIDA", "Contrapartida", 90),
                              {.campo = QStringLiteral("BASE_IMPONIBLE"), .titulo = QStringLiteral("Base Imponible"), .ancho = 90,
                               .formato = FormatoColumna::Importe},
                              columna("ULT_FACTURA", "Factura", 80), columna("CODSERIE", "Serie", 50),
                              columna("EXPEDIENTE_NUMERO", "Expediente", 80), columna("TIPO", "Tipo", 40)});
    ui->grDatos->setPistaDobleClic(QStringLiteral("Doble click para modificar la línea"));

    ui->cbUsuario->setSqlLista(QStringLiteral("select codigo, usuario from usuarios order by usuario"), QStringLiteral("CODIGO"),
                               {QStringLiteral("USUARIO")});
    ui->edCuentaDebe->setSelector(SelectorCuentaTodas());
    ui->edCuentahaber->setSelector(SelectorCuentaTodas());
    // The three total boxes start at zero before any line set is opened.
    for (EditorImporte* e : {ui->edDebe, ui->edHaber, ui->edSaldo}) e->setImporte(Currency());

    // The totals, the balance and the current line's account follow every change of the lines.
    connect(qryDatos, &Consulta::filaModificada, this, [this] { actualizarTotales(); });
    connect(qryDatos, &Consulta::filasInsertadas, this, [this] { actualizarTotales(); });
    connect(qryDatos, &Consulta::filasEliminadas, this, [this] { actualizarTotales(); });
    connect(qryDatos, &Consulta::reiniciada, this, [this] { actualizarTotales(); });
    connect(qryDatos, &Consulta::datosCambiados, this, [this] { actualizarTotales(); });
    connect(qryDatos, &Consulta::desplazada, this, [this] { actualizarTotales(); });

    // A new date is a change to save, also when no line changed.
    connect(ui->edFecha, &EditorFecha::fechaEditada, this, [this] {
        // A date edit sets no flag when the line set is closed or empty. The flag reaches
        // GrabarAsiento as fechaCambiada and is cleared by a save, prepararNuevo or
        // prepararModificacion.
        if (qryDatos->activa() && !qryDatos->vacia()) m_fechaCambiada = true;
    });

    // A double click in the grid opens the same line dialog as "Modificar"; every action but
    // "Cancelar" runs through ejecutarConAviso.
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, [this] { ejecutarConAviso([this] { bModificarClick(); }); });
    connect(ui->bAlta, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bAltaClick(); }); });
    connect(ui->bModificar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bModificarClick(); }); });
    connect(ui->bBorrar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bBorrarClick(); }); });
    connect(ui->bGrabar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bGrabarClick(); }); });
    connect(ui->bGrabarSeguir, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bGrabarSeguirClick(); }); });
    connect(ui->bCancelar, &QAbstractButton::clicked, this, &TfrmAltaDiario::bCancelarClick);
    connect(ui->bAltaFacturas, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bAltaFacturasClick(); }); });
}

TfrmAltaDiario::~TfrmAltaDiario() = default;

QLineEdit* TfrmAltaDiario::edAsiento() const { return ui->edAsiento; }
EditorFecha* TfrmAltaDiario::edFecha() const { return ui->edFecha; }
ComboBusqueda* TfrmAltaDiario::cbUsuario() const { return ui->cbUsuario; }
EditorImporte* TfrmAltaDiario::edDebe() const { return ui->edDebe; }
EditorImporte* TfrmAltaDiario::edHaber() const { return ui->edHaber; }
EditorImporte* TfrmAltaDiario::edSaldo() const { return ui->edSaldo; }
QLabel* TfrmAltaDiario::lbCuenta() const { return ui->lbCuenta; }
RejillaDatos* TfrmAltaDiario::grDatos() const { return ui->grDatos; }
EditorCuenta* TfrmAltaDiario::edCuentaDebe() const { return ui->edCuentaDebe; }
EditorCuenta* TfrmAltaDiario::edCuentahaber() const { return ui->edCuentahaber; }
QLineEdit* TfrmAltaDiario::edComentario() const { return ui->edComentario; }
EditorImporte* TfrmAltaDiario::edImporte() const { return ui->edImporte; }
QLineEdit* TfrmAltaDiario::edDoc() const { return ui->edDoc; }
QLineEdit* TfrmAltaDiario::edObservaciones() const { return ui->edObservaciones; }
QPushButton* TfrmAltaDiario::bAlta() const { return ui->bAlta; }
QPushButton* TfrmAltaDiario::bModificar() const { return ui->bModificar; }
QPushButton* TfrmAltaDiario::bBorrar() const { return ui->bBorrar; }
QPushButton* TfrmAltaDiario::bGrabarSeguir() const { return ui->bGrabarSeguir; }
QPushButton* TfrmAltaDiario::bGrabar() const { return ui->bGrabar; }
QPushButton* TfrmAltaDiario::bCancelar() const { return ui->bCancelar; }
QPushButton* TfrmAltaDiario::bAltaFacturas() const { return ui->bAltaFacturas; }

// The number is read back from the box on each call; text that is not a whole number gives 0.
int TfrmAltaDiario::asiento() const { return ui->edAsiento->text().toInt(); }
QDate TfrmAltaDiario::fecha() const { return ui->edFecha->fecha(); }
// The user is the combo's current key; no key, or one that is not numeric, gives 0.
int TfrmAltaDiario::codUsuario() const { return ui->cbUsuario->clave().toInt(); }

void TfrmAltaDiario::presetUsuario()
{
    // The logged-in user; the last user by name when he has no row.
    ui->cbUsuario->releer();
    Consulta* l = ui->cbUsuario->lista();
    if (!l || !l->activa() || l->vacia()) return;
    // The list is ordered by user name, so the last row is the fallback, and localizar replaces it
    // only when it finds the logged-in code. Example: with rows Ana (1), Luis (2) and Zoe (3),
    // logged-in code 2 gives 2 and code 9 gives 3.
    l->ultimo();
    QVariant clave = l->valor(QStringLiteral("CODIGO"));
    if (l->localizar(QStringLiteral("CODIGO"), personal.CodUsuario)) clave = l->valor(QStringLiteral("CODIGO"));
    ui->cbUsuario->setClave(clave);
}

void TfrmAltaDiario::prepararNuevo()
{
    m_nuevo = true;
    m_fechaCambiada = false;
    presetUsuario();
    ui->edFecha->setFecha(QDate::currentDate());
    ui->edAsiento->setText(QString::number(AsientoPropuesto()));
    // No stored line can belong to an entry that has no number yet.
    qryDatos->cerrar();
    // In SQL, "ASIENTO = :ASIENTO" matches no row when the parameter is null. The query therefore
    // opens active and empty, ready for anadir.
    qryDatos->setParametro(QStringLiteral("ASIENTO"), QVariant());
    qryDatos->abrir();
    actualizarTotales();
}

void TfrmAltaDiario::prepararModificacion(int asiento)
{
    m_nuevo = false;
    m_fechaCambiada = false;
    presetUsuario();
    ui->edAsiento->setText(QString::number(asiento));
    // The value AbrirLineasAsiento returns is kept in m_leidas and handed to GrabarAsiento; a
    // successful save clears it.
    m_leidas = AbrirLineasAsiento(*qryDatos, asiento);
    // The header date is the first cached line's FECHA. With no lines, or a FECHA that is not a
    // valid date, today's date is shown.
    const QDate primera = qryDatos->vacia() ? QDate() : qryDatos->valorEn(0, QStringLiteral("FECHA")).toDateTime().date();
    ui->edFecha->setFecha(primera.isValid() ? primera : QDate::currentDate());
    // Moving to the first line lets actualizarTotales show that line's account description.
    qryDatos->primero();
    actualizarTotales();
}

void TfrmAltaDiario::actualizarTotales()
{
    // Sums every row read into the cache through MonedaDeValor. Example: lines with 150.00 on debe
    // and 100.00 on haber give Debe 150.00, Haber 100.00 and Saldo 50.00; an inactive query gives
    // three zeros.
    Currency debe, haber;
    if (qryDatos->activa()) {
        for (int i = 0; i < qryDatos->filasLeidas(); ++i) {
            debe += MonedaDeValor(qryDatos->valorEn(i, QStringLiteral("IMPORTE_DEBE")));
            haber += MonedaDeValor(qryDatos->valorEn(i, QStringLiteral("IMPORTE_HABER")));
        }
    }
    m_debe = debe;
    m_haber = haber;
    ui->edDebe->setImporte(debe);
    ui->edHaber->setImporte(haber);
    ui->edSaldo->setImporte(debe - haber);
    // The label is empty when there is no current line to describe.
    const bool conLinea = qryDatos->activa() && !qryDatos->vacia() && qryDatos->filaActual() >= 0;
    ui->lbCuenta->setText(conLinea ? qryDatos->valor(QStringLiteral("DESCRIPCION_CUENTA")).toString() : QString());
}

void TfrmAltaDiario::insertaasiento(int asiento, int codusuario, const QDate& fecha, const QString& CuentaDebe,
                                    const QString& CuentaHaber, Currency importe, const QString& comentario,
                                    const QString& observaciones, const QString& documento, bool modificalinea)
{
    EntradaApunte e;
    e.asiento = asiento;
    e.codUsuario = codusuario;
    e.fecha = fecha;
    e.cuentaDebe = CuentaDebe;
    e.cuentaHaber = CuentaHaber;
    e.importe = importe;
    e.comentario = comentario;
    e.observaciones = observaciones;
    e.documento = documento;
    // For a change, every field of the current row is copied into actual so that ConstruirApunte
    // sees the line as it stands; for a new line ConstruirApunte gets nullptr.
    QVariantMap actual;
    if (modificalinea) {
        const RegistroConsulta r = qryDatos->registroActual();
        for (int i = 0; i < qryDatos->numeroCampos(); ++i) actual.insert(qryDatos->defCampo(i).nombre, r.valor(qryDatos->defCampo(i).nombre));
    }
    // The builder runs before editar or anadir, so a throw from it leaves no row open in the
    // query.
    const QVariantMap fila = ConstruirApunte(e, m_pedir, &descripcion, modificalinea ? &actual : nullptr);
    if (modificalinea) qryDatos->editar();
    else qryDatos->anadir();
    // On any exception the open row is cancelled and the exception is rethrown. Without cancelar,
    // the query would stay in edit or insert with half-written fields.
    try {
        escribirFila(*qryDatos, fila);
        qryDatos->grabar();
    } catch (...) {
        qryDatos->cancelar();
        throw;
    }
}

void TfrmAltaDiario::insertaFactura(const LineaFactura& linea)
{
    // Number, user and date are the editor's values at the moment of the call, so each invoice
    // line joins the entry shown, always as a new row.
    const QVariantMap fila = ConstruirApunteFactura(linea, asiento(), codUsuario(), fecha(), &descripcion);
    qryDatos->anadir();
    try {
        escribirFila(*qryDatos, fila);
        qryDatos->grabar();
    } catch (...) {
        qryDatos->cancelar();
        throw;
    }
}

void TfrmAltaDiario::bAltaClick()
{
    const std::optional<EjercicioContable> ej = LeerEjercicioActivo();
    // With no active fiscal year, ValidarAlta gets nullopt instead of a year. Each refusal shows
    // its message, and a missing account or comment moves the focus to that box.
    const RechazoAlta r = ValidarAlta(fecha(), ej ? std::optional<int>(ej->ejercicio) : std::nullopt, ui->edCuentaDebe->cuenta(),
                                      ui->edCuentahaber->cuenta(), ui->edComentario->text());
    switch (r) {
    case RechazoAlta::Fecha:
        MostrarMensaje(kMsgFechaEjercicio, mtAtencion, mbOk);
        return;
    case RechazoAlta::Cuenta:
        MostrarMensaje(kMsgFaltaCuenta, mtInformacion, mbOk);
        ui->edCuentaDebe->setFocus();
        return;
    case RechazoAlta::Comentario:
        MostrarMensaje(kMsgFaltaComentario, mtInformacion, mbOk);
        ui->edComentario->setFocus();
        return;
    case RechazoAlta::Ninguno:
        break;
    }
    const QString debe = ui->edCuentaDebe->cuenta();
    const QString haber = ui->edCuentahaber->cuenta();
    // A filled Debe account gives a debit-only line with "-" as Haber, and a filled Haber account
    // gives a credit-only line with "-" as Debe, both with the same amount. Example: Debe 430 and
    // Haber 700 with 121.00 give two lines of 121.00, one on each side; a throw from the first
    // insert skips the second.
    if (!CuentaVacia(debe))
        insertaasiento(asiento(), codUsuario(), fecha(), debe, QStringLiteral("-"), ui->edImporte->importe(),
                       ui->edComentario->text(), ui->edObservaciones->text(), ui->edDoc->text(), false);
    if (!CuentaVacia(haber))
        insertaasiento(asiento(), codUsuario(), fecha(), QStringLiteral("-"), haber, ui->edImporte->importe(),
                       ui->edComentario->text(), ui->edObservaciones->text(), ui->edDoc->text(), false);
    // Only the accounts are cleared; amount, comment, document and observations stay for the next
    // line.
    ui->edCuentaDebe->setCuenta(QString());
    ui->edCuentahaber->setCuenta(QString());
}

void TfrmAltaDiario::bModificarClick()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    QString debe = qryDatos->valor(QStringLiteral("CUENTA_DEBE")).toString();
    QString haber = qryDatos->valor(QStringLiteral("CUENTA_HABER")).toString();
    QString observaciones = qryDatos->valor(QStringLiteral("OBSERVACIONES")).toString();
    QString documento = qryDatos->valor(QStringLiteral("DOCUMENTO")).toString();
    QString comentario = qryDatos->valor(QStringLiteral("COMENTARIOS")).toString();
    // The two stored amounts are added into the one amount the line dialog edits. Example: a line
    // with 100.00 on IMPORTE_DEBE and 0 on IMPORTE_HABER shows 100.00.
    Currency importe = MonedaDeValor(qryDatos->valor(QStringLiteral("IMPORTE_DEBE"))) + MonedaDeValor(qryDatos->valor(QStringLiteral("IMPORTE_HABER")));
    bool acepta = false;
    // ModificaLinea changes the strings and the amount through their references, and it sets
    // acepta only when the user accepts.
    ModificaLinea(acepta, debe, haber, observaciones, documento, importe, comentario, this);
    if (!acepta) return;
    // The line keeps its own stored date; the header date is used only when the stored FECHA is
    // not a valid date.
    const QDate propia = qryDatos->valor(QStringLiteral("FECHA")).toDateTime().date();
    insertaasiento(asiento(), codUsuario(), propia.isValid() ? propia : fecha(), debe, haber, importe, comentario,
                   observaciones, documento, true);
}

void TfrmAltaDiario::bBorrarClick()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    if (MostrarMensaje(kMsgBorrarLinea, mtConfirmacion, mbSi | mbNo) != mrSi) return;
    // The deletion is held in the cache, and reject undoes it with the other cached changes.
    qryDatos->borrar();
}

bool TfrmAltaDiario::grabar(bool seguir)
{
    GrabacionAsiento g;
    g.nuevo = m_nuevo;
    g.asiento = asiento();
    g.fecha = fecha();
    g.fechaCambiada = m_fechaCambiada;
    g.leidas = m_leidas;
    ResultadoAsiento r = ResultadoAsiento::SinCambios;
    // Only database errors are caught here; they are shown and reported as not saved, and any
    // other exception goes on to ejecutarConAviso. The totals are recomputed so the boxes match
    // the rows left in the cache.
    try {
        r = GrabarAsiento(*qryDatos, g);
    } catch (const fb::ErrorBD& e) {
        actualizarTotales();
        MostrarMensaje(QStringLiteral("No se ha podido grabar el asiento.\r\n") + e.mensaje(), mtError, mbOk);
        return false;
    }
    // Only NoDirecto and Hecho count as saved. Every other outcome leaves the window and its
    // cached lines as they are, except Cambiado, which re-reads the entry.
    switch (r) {
    case ResultadoAsiento::SinCambios:
        return false;
    case ResultadoAsiento::Descuadrado:
        MostrarMensaje(kMsgDescuadrado, mtInformacion, mbOk);
        return false;
    case ResultadoAsiento::FechaFuera:
        MostrarMensaje(kMsgFechaEjercicio, mtAtencion, mbOk);
        return false;
    case ResultadoAsiento::EjercicioCerrado:
        if (m_nuevo) MostrarMensaje(kMsgCerradoAlta, mtAtencion, mbOk);
        else MostrarMensaje(kMsgCerradoModificar, mtInformacion, mbOk);
        return false;
    case ResultadoAsiento::Cambiado:
        releerTrasCambioAjeno();
        return false;
    case ResultadoAsiento::NoDirecto:
    case ResultadoAsiento::Hecho:
        break;
    }
    // The box takes whatever g.asiento holds after GrabarAsiento. The date flag and m_leidas are
    // reset for the next save.
    ui->edAsiento->setText(QString::number(g.asiento));
    m_fechaCambiada = false;
    m_leidas.clear();
    if (seguir) prepararSiguiente();
    return true;
}

void TfrmAltaDiario::releerTrasCambioAjeno()
{
    // The typed changes cannot be saved over the other user's: the entry is shown again as it
    // stands now, or the window closes when it is gone.
    const int n = asiento();
    // An empty result means the entry has no stored lines left, so the window closes through
    // reject, which also drops the cached changes.
    if (LeerLineasAsiento(n).isEmpty()) {
        MostrarMensaje(MensajeAsientoCambiado(n) + QStringLiteral("\r\nEl asiento ya no existe."), mtAtencion, mbOk);
        reject();
        return;
    }
    MostrarMensaje(MensajeAsientoCambiado(n) + QStringLiteral("\r\nSe muestra el asiento tal como está ahora."), mtAtencion, mbOk);
    // Cached changes are dropped before the re-read so that none is kept over the entry as it
    // stands now. prepararModificacion then resets the flags and m_leidas.
    qryDatos->cancelarActualizaciones();
    prepararModificacion(n);
}

void TfrmAltaDiario::prepararSiguiente()
{
    // The next entry in the same window: its proposed number, no lines; date and user stay.
    m_nuevo = true;
    ui->edAsiento->setText(QString::number(AsientoPropuesto()));
    // The same empty line set as in prepararNuevo; grabar has already reset m_fechaCambiada and
    // m_leidas.
    qryDatos->cerrar();
    qryDatos->setParametro(QStringLiteral("ASIENTO"), QVariant());
    qryDatos->abrir();
    actualizarTotales();
    ui->edCuentaDebe->setFocus();
}

void TfrmAltaDiario::bGrabarClick()
{
    // The window closes only after a save. When grabar returns false it stays open, unless
    // releerTrasCambioAjeno has already rejected it.
    if (grabar(false)) accept();
}

void TfrmAltaDiario::bGrabarSeguirClick() { grabar(true); }

void TfrmAltaDiario::bCancelarClick() { reject(); }

// Every way out without a save passes here: "Cancelar", Escape, the close box, or a vanished
// entry. The lines added, changed or deleted in the cache are therefore discarded.
void TfrmAltaDiario::reject()
{
    if (qryDatos->activa()) qryDatos->cancelarActualizaciones();
    QDialog::reject();
}

void TfrmAltaDiario::bAltaFacturasClick()
{
    const std::optional<EjercicioContable> ej = LeerEjercicioActivo();
    // The invoice dialog opens only when the header date lies in the active fiscal year, checked
    // as in bAltaClick.
    if (!FechaEnEjercicio(fecha(), ej ? std::optional<int>(ej->ejercicio) : std::nullopt)) {
        MostrarMensaje(kMsgFechaEjercicio, mtAtencion, mbOk);
        return;
    }
    // The lines join this entry: the number shown stays the entry's own.
    AltaFacturaDiario(this);
}
