// Depreciation charges and their posting; see amortizaciones.h.
#include "amortizaciones.h"
#include "ui_amortizaciones.h"
#include "ui_amortizaciones_alta.h"

#include "accounting/asientosguiados.h"
#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <QShowEvent>

namespace {

// The range of depreciation expense accounts offered by the record dialog's picker;
// CuentaAmortizacionAcumulada maps these same three groups.
const QString kDesde = QStringLiteral("680-0000000");
const QString kHasta = QStringLiteral("682-9999999");

// A refusal of the database or of the journal-line writer, in its own words.
template <typename F>
bool conAviso(F paso)
{
    // Returns true when the step runs through. A database error shows its exception text when it
    // has one, or its message otherwise; an ErrorApunte shows its message. Both give false, and
    // any other exception passes on.
    try {
        paso();
        return true;
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(e.esExcepcion() ? e.textoExcepcion() : e.mensaje(), mtError, mbOk);
    } catch (const ErrorApunte& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
    }
    return false;
}

QVariantMap parametros(const DatosAmortizacion& d)
{
    // The fields shared by insert and update: concept and account are trimmed, and the user is the
    // one logged in.
    return {{QStringLiteral("CONCEPTO"), Recortar(d.concepto)},
            {QStringLiteral("IMPORTE"), QVariant::fromValue(d.importe)},
            {QStringLiteral("CODUSUARIO"), personal.CodUsuario},
            {QStringLiteral("CUENTA_AMORTIZA"), Recortar(d.cuenta)}};
}

} // namespace

// ---------------------------------------------------------------- the rules

QString CuentaAmortizacionAcumulada(const QString& cuenta)
{
    // Only the first three characters after trimming count. Example: "681-0000012" gives
    // "281-0000000", while "690-0000001" gives an empty string, which ValidarAmortizacion refuses.
    const QString grupo = Recortar(cuenta).left(3);
    if (grupo == QLatin1String("680")) return QStringLiteral("280-0000000");
    if (grupo == QLatin1String("681")) return QStringLiteral("281-0000000");
    if (grupo == QLatin1String("682")) return QStringLiteral("282-0000000");
    return QString();
}

QList<QDate> CalendarioAmortizacion(const QDate& fecha, int anos)
{
    // One date per year, starting with the given date itself; an anos of 0 or less gives an empty
    // list. Example: 3 years give the date and the same day one and two years later.
    QList<QDate> r;
    for (int i = 0; i < anos; ++i) r.append(fecha.addYears(i));
    return r;
}

std::optional<FalloAmortizacion> ValidarAmortizacion(const DatosAmortizacion& d, bool alta, Tdm& modulo)
{
    // An empty date box holds no day: a charge needs one to be posted in its year.
    if (!d.fecha.isValid() || d.fecha == QDate(1899, 12, 30))
        return FalloAmortizacion{QStringLiteral("Debe indicar la fecha"), CampoAmortizacion::Fecha};
    if (Recortar(d.concepto).isEmpty())
        return FalloAmortizacion{QStringLiteral("Debe indicar el concepto"), CampoAmortizacion::Concepto};
    // An amount of zero or below is refused.
    if (d.importe <= Currency())
        return FalloAmortizacion{QStringLiteral("Debe indicar el importe"), CampoAmortizacion::Importe};
    if (!HayCuenta(d.cuenta))
        return FalloAmortizacion{QStringLiteral("Debe indicar la cuenta de amortización"), CampoAmortizacion::Cuenta};
    // An account outside groups 680 to 682 credits no account and is refused the same way.
    const QString acumulada = CuentaAmortizacionAcumulada(d.cuenta);
    // The accumulated account must exist in CONTA_CUENTAS. For an account outside 680 to 682 the
    // message ends with an empty account.
    if (acumulada.isEmpty()
        || modulo.escalar(QStringLiteral("select count(*) from CONTA_CUENTAS where cuenta =:cuenta"),
                          {{QStringLiteral("cuenta"), acumulada}})
                   .toInt()
               == 0)
        return FalloAmortizacion{QStringLiteral("No es posible grabar la amortización porque no existe la cuenta ") + acumulada,
                                 CampoAmortizacion::Cuenta};
    // No year would add nothing and look like done.
    if (alta && d.anos < 1)
        return FalloAmortizacion{QStringLiteral("Debe indicar los años de amortización"), CampoAmortizacion::Anos};
    return std::nullopt;
}

QList<int> GrabarAltaAmortizacion(const DatosAmortizacion& d, Tdm& modulo)
{
    // All rows go in one unit of work, and confirmar runs only after the last insert, so a throw
    // on any insert skips it. Each row takes a new code from nuevoCodigo, its own year's date and
    // the pending mark 'N'; the codes are returned in date order.
    QList<int> codigos;
    UnidadTrabajo uow(modulo);
    for (const QDate& fecha : CalendarioAmortizacion(d.fecha, d.anos)) {
        QVariantMap p = parametros(d);
        p.insert(QStringLiteral("CODIGO"), modulo.nuevoCodigo(QStringLiteral("CODAMORTIZACIONES")));
        p.insert(QStringLiteral("FECHA"), fecha);
        modulo.ejecutar(QStringLiteral("INSERT INTO AMORTIZACIONES (CODIGO, FECHA, CONCEPTO, IMPORTE, CODUSUARIO, CUENTA_AMORTIZA, "
                                       "CONTABILIZADO) VALUES (:CODIGO, :FECHA, :CONCEPTO, :IMPORTE, :CODUSUARIO, :CUENTA_AMORTIZA, 'N')"),
                        p);
        codigos.append(p.value(QStringLiteral("CODIGO")).toInt());
    }
    uow.confirmar();
    return codigos;
}

bool GrabarModificacionAmortizacion(int codigo, const DatosAmortizacion& d, Tdm& modulo)
{
    // Date, concept, amount, user and account are all rewritten, and the row stays pending.
    QVariantMap p = parametros(d);
    p.insert(QStringLiteral("CODIGO"), codigo);
    p.insert(QStringLiteral("FECHA"), d.fecha);
    UnidadTrabajo uow(modulo);
    // A charge posted meanwhile keeps what was posted.
    const int n = modulo.ejecutar(QStringLiteral("UPDATE AMORTIZACIONES SET FECHA = :FECHA, CONCEPTO = :CONCEPTO, IMPORTE = :IMPORTE, "
                                                 "CODUSUARIO = :CODUSUARIO, CUENTA_AMORTIZA = :CUENTA_AMORTIZA, CONTABILIZADO = 'N' "
                                                 "WHERE (CODIGO = :CODIGO) AND COALESCE(CONTABILIZADO, 'N') <> 'S'"),
                                  p);
    // No row changed means the charge was posted or deleted in the meantime; the unit of work is
    // left unconfirmed and false is returned.
    if (n != 1) return false;
    uow.confirmar();
    return true;
}

bool BorrarAmortizacion(int codigo, Tdm& modulo)
{
    UnidadTrabajo uow(modulo);
    // Only a pending charge is deleted; a posted or missing one changes no row and gives false.
    const int n = modulo.ejecutar(
        QStringLiteral("delete from AMORTIZACIONES where CODIGO = :OLD_CODIGO and COALESCE(CONTABILIZADO, 'N') <> 'S'"),
        {{QStringLiteral("OLD_CODIGO"), codigo}});
    if (n != 1) return false;
    uow.confirmar();
    return true;
}

ResultadoContabilizar ContabilizarAmortizacion(int codigo, Tdm& modulo)
{
    ResultadoContabilizar r;
    const QVariantMap c{{QStringLiteral("CODIGO"), codigo}};
    UnidadTrabajo uow(modulo);
    const QVariantMap fila = modulo.primeraFila(QStringLiteral("SELECT * FROM AMORTIZACIONES WHERE CODIGO =:CODIGO"), c);
    // A missing charge is reported the same way as one already posted.
    if (fila.isEmpty() || Recortar(fila.value(QStringLiteral("CONTABILIZADO")).toString()) == QLatin1String("S")) {
        r.estado = ResultadoContabilizar::YaContabilizada;
        return r;
    }
    // The date first, then the closed year; the year is held until the posting ends.
    const QDate fecha = fila.value(QStringLiteral("FECHA")).toDateTime().date();
    const auto ejercicio = BloquearEjercicioActivoGuiado(modulo);
    // The date must lie inside the active year; no active year also gives FechaFuera.
    if (!ejercicio || !fecha.isValid() || fecha < QDate(ejercicio->ejercicio, 1, 1) || fecha > QDate(ejercicio->ejercicio, 12, 31)) {
        r.estado = ResultadoContabilizar::FechaFuera;
        return r;
    }
    // A closed year refuses the posting only after the date check has passed.
    if (ejercicio->cerrado) {
        r.estado = ResultadoContabilizar::EjercicioCerrado;
        return r;
    }
    // Marked first, by the one update that finds it pending: whoever else posts it at the same
    // time (another workstation, a second click) changes no row and stops.
    FilaBloqueada(modulo, QStringLiteral("SELECT CODIGO FROM AMORTIZACIONES WHERE CODIGO =:CODIGO WITH LOCK"), c);
    const int marcadas = modulo.ejecutar(
        QStringLiteral("UPDATE AMORTIZACIONES SET CONTABILIZADO ='S' WHERE CODIGO =:CODIGO AND COALESCE(CONTABILIZADO, 'N') = 'N'"), c);
    // No row changed means another posting marked the charge first.
    if (marcadas != 1) {
        r.estado = ResultadoContabilizar::YaContabilizada;
        return r;
    }
    const QString cuenta = Recortar(fila.value(QStringLiteral("CUENTA_AMORTIZA")).toString());
    const QString concepto = fila.value(QStringLiteral("CONCEPTO")).toString();
    const Currency importe = Currency::deDouble(fila.value(QStringLiteral("IMPORTE")).toDouble());
    // Two lines with the same amount and concept: the debit on the charge's own account, and the
    // credit on its accumulated account with "-" as debit. Example: 500.00 on 681-0000012 gives
    // 500.00 debit there and 500.00 credit on 281-0000000.
    Apunte debe;
    debe.codUsuario = personal.CodUsuario;
    debe.cuentaDebe = cuenta;
    debe.importe = importe;
    debe.comentario = concepto;
    Apunte haber = debe;
    haber.cuentaDebe = QStringLiteral("-");
    haber.cuentaHaber = CuentaAmortizacionAcumulada(cuenta);
    // Both lines go as one group at the charge's own date.
    const ResultadoAsientos escrito = EscribirAsientos({{debe, haber}}, fecha, modulo);
    if (escrito.estado != ResultadoAsientos::Hecho) {
        // Checked above under the same lock: only a charge that does not balance in cents (none
        // of its two lines can) would come here.
        r.estado = ResultadoContabilizar::FechaFuera;
        return r;
    }
    // The posted mark and the written lines are confirmed in the same unit of work; the entry
    // number is the first one EscribirAsientos reports.
    uow.confirmar();
    r.asiento = escrito.asientos.first();
    return r;
}

// ---------------------------------------------------------------- the list

TfrmAmortizaciones::TfrmAmortizaciones(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAmortizaciones>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAmortizaciones"));
    // No close box: "&Cerrar" leaves.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    // Only charges with CONTABILIZADO 'N' are listed, earliest first, so a posted charge leaves on
    // the next refresh.
    qryDatos->setSql(QStringLiteral("select * from AMORTIZACIONES WHERE CONTABILIZADO ='N' order by fecha"));
    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas({{.campo = QStringLiteral("FECHA"), .titulo = QStringLiteral("Fecha"), .ancho = 90,
                               .formato = FormatoColumna::Fecha},
                              {.campo = QStringLiteral("CONCEPTO"), .titulo = QStringLiteral("Concepto"), .ancho = 260},
                              {.campo = QStringLiteral("IMPORTE"), .titulo = QStringLiteral("Importe"), .ancho = 100,
                               .formato = FormatoColumna::Importe},
                              {.campo = QStringLiteral("CUENTA_AMORTIZA"), .titulo = QStringLiteral("Cuenta de Amortización"),
                               .ancho = 130}});
    // "Aceptar" posts the current charge; button 4 adds, 3 modifies, 1 deletes and 7 closes.
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAceptarClick(); }); });
    connect(ui->FlaTcxButton4, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { FlaTcxButton4Click(); }); });
    connect(ui->FlaTcxButton3, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { FlaTcxButton3Click(); }); });
    connect(ui->FlaTcxButton1, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { FlaTcxButton1Click(); }); });
    connect(ui->FlaTcxButton7, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmAmortizaciones::~TfrmAmortizaciones() = default;

RejillaDatos* TfrmAmortizaciones::grDatos() const { return ui->grDatos; }
QPushButton* TfrmAmortizaciones::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmAmortizaciones::FlaTcxButton4() const { return ui->FlaTcxButton4; }
QPushButton* TfrmAmortizaciones::FlaTcxButton3() const { return ui->FlaTcxButton3; }
QPushButton* TfrmAmortizaciones::FlaTcxButton1() const { return ui->FlaTcxButton1; }
QPushButton* TfrmAmortizaciones::FlaTcxButton7() const { return ui->FlaTcxButton7; }

void TfrmAmortizaciones::abrir()
{
    // An open list is refreshed in place, and a closed one is opened.
    if (qryDatos->activa()) RefrescarQuery(qryDatos);
    else qryDatos->abrir();
}

void TfrmAmortizaciones::btnAceptarClick()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    const int codigo = qryDatos->campo(QStringLiteral("CODIGO")).entero();
    ResultadoContabilizar r;
    // conAviso has already shown any database or journal error, and nothing else happens.
    if (!conAviso([&] { r = ContabilizarAmortizacion(codigo); })) return;
    switch (r.estado) {
    case ResultadoContabilizar::FechaFuera: MostrarMensaje(kMensajeFechaFuera, mtAtencion, mbOk); return;
    case ResultadoContabilizar::EjercicioCerrado: MostrarMensaje(kMensajeEjercicioCerrado, mtAtencion, mbOk); return;
    case ResultadoContabilizar::YaContabilizada:
        // Posted from another workstation meanwhile: it leaves the list.
        abrir();
        MostrarMensaje(QStringLiteral("La amortización ya está contabilizada"), mtInformacion, mbOk);
        return;
    case ResultadoContabilizar::Hecho: break;
    }
    // The journal is refreshed on the new entry before the list drops the posted charge.
    RefrescarDiarioEnAsiento(r.asiento);
    abrir();
    MostrarMensaje(QStringLiteral("Amortización contabilizada correctamente"), mtInformacion, mbOk);
}

void TfrmAmortizaciones::FlaTcxButton4Click()
{
    // The list is re-read only when a charge was saved.
    if (AltaAmortizacion(this)) abrir();
}

void TfrmAmortizaciones::FlaTcxButton3Click()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    // The list is re-read whatever the outcome, so a charge removed in the meantime also leaves
    // it.
    ModificaAmortizacion(qryDatos->campo(QStringLiteral("CODIGO")).entero(), this);
    abrir();
}

void TfrmAmortizaciones::FlaTcxButton1Click()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el registro seleccionado?"), mtAtencion, mbSi | mbNo) != mrSi)
        return;
    // The list is re-read before the message, so a charge posted elsewhere has already left it by
    // the time the user reads why it was not deleted.
    const bool borrado = BorrarAmortizacion(qryDatos->campo(QStringLiteral("CODIGO")).entero());
    abrir();
    if (!borrado) MostrarMensaje(QStringLiteral("La amortización ya está contabilizada"), mtInformacion, mbOk);
}

// ---------------------------------------------------------------- the record dialog

TfrmAltaAmortizaciones::TfrmAltaAmortizaciones(int codigo, QWidget* parent)
    : QDialog(parent), alta(codigo == 0), codigoamortiza(codigo), ui(std::make_unique<Ui::TfrmAltaAmortizaciones>())
{
    // Code 0 opens a new charge, and any other code edits that charge; for an edit,
    // ModificaAmortizacion fills the boxes after construction.
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaAmortizaciones"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(alta ? QStringLiteral("Alta de Amortizaciones") : QStringLiteral("Modificación de la amortización"));
    // The account picker is limited to 680 to 682 and fills the description box.
    PrepararCuenta(ui->edCuenta, ui->edDescripcion, kDesde, kHasta);
    // Years are asked only for a new charge, since an edit changes a single row.
    ui->edAnos->setVisible(alta);
    ui->lbAnos->setVisible(alta);
    if (alta) ui->edFecha->setFecha(QDate::currentDate());
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAceptarClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmAltaAmortizaciones::~TfrmAltaAmortizaciones() = default;

EditorFecha* TfrmAltaAmortizaciones::edFecha() const { return ui->edFecha; }
QLineEdit* TfrmAltaAmortizaciones::edConcepto() const { return ui->edConcepto; }
EditorImporte* TfrmAltaAmortizaciones::edImporte() const { return ui->edImporte; }
EditorCuenta* TfrmAltaAmortizaciones::edCuenta() const { return ui->edCuenta; }
QLineEdit* TfrmAltaAmortizaciones::edDescripcion() const { return ui->edDescripcion; }
QSpinBox* TfrmAltaAmortizaciones::edAnos() const { return ui->edAnos; }
QLabel* TfrmAltaAmortizaciones::lbAnos() const { return ui->lbAnos; }
QPushButton* TfrmAltaAmortizaciones::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmAltaAmortizaciones::btnCerrar() const { return ui->btnCerrar; }

DatosAmortizacion TfrmAltaAmortizaciones::datos() const
{
    // interpretText commits a number still being typed, so value() returns what the box shows.
    ui->edAnos->interpretText();
    return {ui->edFecha->fecha(), ui->edConcepto->text(), ui->edImporte->importe(), ui->edCuenta->cuenta(), ui->edAnos->value()};
}

void TfrmAltaAmortizaciones::btnAceptarClick()
{
    const DatosAmortizacion d = datos();
    if (const auto f = ValidarAmortizacion(d, alta)) {
        MostrarMensaje(f->mensaje, mtAtencion, mbOk);
        // The focus goes to the box whose check failed.
        QWidget* foco = ui->edFecha;
        switch (f->campo) {
        case CampoAmortizacion::Fecha: foco = ui->edFecha; break;
        case CampoAmortizacion::Concepto: foco = ui->edConcepto; break;
        case CampoAmortizacion::Importe: foco = ui->edImporte; break;
        case CampoAmortizacion::Cuenta: foco = ui->edCuenta; break;
        case CampoAmortizacion::Anos: foco = ui->edAnos; break;
        }
        foco->setFocus();
        return;
    }
    if (alta) {
        // The new codes are not needed here, because the caller re-reads the list.
        GrabarAltaAmortizacion(d);
    } else if (!GrabarModificacionAmortizacion(codigoamortiza, d)) {
        MostrarMensaje(QStringLiteral("La amortización ya está contabilizada"), mtInformacion, mbOk);
        reject();
        return;
    }
    accept();
}

void TfrmAltaAmortizaciones::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The date box gets the focus after the base class has shown the dialog.
    ui->edFecha->setFocus();
}

// ---------------------------------------------------------------- procedures

void GestionAmortizaciones()
{
    TfrmAmortizaciones w;
    // The window opens only when the list could be read.
    if (ejecutarConAviso([&] { w.abrir(); })) w.exec();
}

bool AltaAmortizacion(QWidget* padre)
{
    // Code 0 makes the dialog a new charge; the result is true only when one was saved.
    TfrmAltaAmortizaciones w(0, padre);
    return w.exec() == QDialog::Accepted;
}

bool ModificaAmortizacion(int codigo, QWidget* padre)
{
    const QVariantMap f = dm->primeraFila(QStringLiteral("SELECT * FROM AMORTIZACIONES WHERE CODIGO =:CODIGO"),
                                          {{QStringLiteral("CODIGO"), codigo}});
    // A charge no longer stored opens no dialog and gives false.
    if (f.isEmpty()) return false;
    TfrmAltaAmortizaciones w(codigo, padre);
    // The boxes are filled after construction, and the years box stays hidden for an edit.
    w.edFecha()->setFecha(f.value(QStringLiteral("FECHA")).toDateTime().date());
    w.edConcepto()->setText(f.value(QStringLiteral("CONCEPTO")).toString());
    w.edImporte()->setImporte(Currency::deDouble(f.value(QStringLiteral("IMPORTE")).toDouble()));
    w.edCuenta()->setCuenta(f.value(QStringLiteral("CUENTA_AMORTIZA")).toString());
    return w.exec() == QDialog::Accepted;
}
