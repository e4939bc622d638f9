// The quick-add dialogs of the directories and the description of each kind; see frmaltaregistro.h.
#include "frmaltaregistro.h"

#include "core/util/apuntes.h"
#include "municipios.h"
#include "ui_frmaltaregistro.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/iban/iban.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/util/bancos.h"
#include "core/util/nif.h"
#include "core/util/utilidades.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScreen>

// ---------------------------------------------------------------- the kinds

namespace {

// Builds one box from UTF-8 literals in the order control, caption label, column, caption;
// fromUtf8 keeps accented captions such as "Código" intact.
CajaAlta caja(const char* control, const char* etiqueta, const char* campo, const char* titulo)
{
    return {QString::fromUtf8(control), QString::fromUtf8(etiqueta), QString::fromUtf8(campo), QString::fromUtf8(titulo)};
}

// The boxes of a person (or a company): code, date entered, name, NIF, address, telephones and
// mail, and, as the kind has them, form of address, sex and birth date, civil status and studies.
QList<CajaAlta> persona(const char* tituloNombre, bool trato, bool personales, bool civil)
{
    // The order of this list does not place anything: prepararCajas walks TodasLasCajas and only
    // looks each control up here.
    QList<CajaAlta> c{caja("edCodigo", "lbCodigo", "CODIGO", "Código"),
                      caja("edFechaAlta", "lbFechaAlta", "FECHAALTA", "Fecha Alta"),
                      caja("edNombre", "lbNombre", "APEYNOM", tituloNombre),
                      caja("edNif", "lbNif", "NIF", "Nif")};
    if (trato) c << caja("cbTrato", "lbTrato", "TRATO", "Trato");
    // The street prefix and number boxes have no label name, so prepararCajas captions and hides
    // only the control itself.
    c << caja("edDirSigla", "", "DIRSIGLA", "") << caja("edDir", "lbDireccion", "DIR", "Dirección")
      << caja("edDirNum", "", "DIRNUM", "") << caja("edPob", "lbPob", "POB", "Municipio")
      << caja("edCp", "lbCp", "CP", "Código Postal") << caja("edProvincia", "lbProvincia", "PROVINCIA", "Provincia")
      << caja("edTel", "lbTel", "TEL", "Teléfono") << caja("edTelTrabajo", "lbTelTrabajo", "TEL_TRABAJO", "Teléfono Trabajo")
      << caja("edTelMovil", "lbTelMovil", "TEL_MOVIL", "Teléfono Móvil") << caja("edFax", "lbFax", "FAX", "Fax")
      << caja("edMail", "lbMail", "MAIL", "Mail");
    if (personales)
        c << caja("cbSexo", "lbSexo", "SEXO", "Sexo")
          << caja("edFechaNacimiento", "lbFechaNacimiento", "FECHA_NACIMIENTO", "Fecha Nacimiento");
    if (civil)
        c << caja("cbEstadoCivil", "lbEstadoCivil", "ESTADO_CIVIL", "Estado Civil")
          << caja("edNivelEstudios", "lbNivelEstudios", "NIVEL_ESTUDIOS", "Nivel de Estudios");
    return c;
}

// The defaults every kind starts from: APEYNOM and POB, the bank block, dates on a new row, the
// full check and the dates rewritten on save; describir then overrides what differs.
DescripcionAlta parte(TipoAlta tipo, const char* clase, const char* titulo, const char* tabla, const char* sql,
                      const char* procedimiento)
{
    DescripcionAlta d;
    d.tipo = tipo;
    d.clase = QString::fromUtf8(clase);
    d.titulo = QString::fromUtf8(titulo);
    d.tabla = QString::fromUtf8(tabla);
    d.sql = QString::fromUtf8(sql);
    d.procedimiento = QString::fromUtf8(procedimiento);
    d.campoNombre = QStringLiteral("APEYNOM");
    d.campoPoblacion = QStringLiteral("POB");
    d.banco = true;
    d.conFechas = true;
    d.comprobacion = ComprobacionAlta::Completa;
    d.reescribeFechas = true;
    return d;
}

// Each case starts from parte and changes only its differences; for example Organismo ends with no
// bank block, the name-only check and no rewritten dates, but conFechas stays true, so its new row
// still gets FECHAALTA today.
DescripcionAlta describir(TipoAlta tipo)
{
    switch (tipo) {
    case TipoAlta::ClientePropio: {
        // The statement reads only non-prospective clients; clientePropio also drives
        // CLIENTE_POTENCIAL = 'N' on the new row, the duplicate warnings, the web access, the
        // ledger accounts and the code box enabled only while typing.
        DescripcionAlta d = parte(tipo, "TfrmaltaClientePropio", "Alta Cliente Propio", "CLIENTES",
                                  "select * from clientes where cliente_potencial ='N' order by apeynom", "CODCLIENTE");
        d.cajas = persona("Apellidos y Nombre", true, true, true);
        d.comprobacion = ComprobacionAlta::Cliente;
        d.clientePropio = true;
        return d;
    }
    case TipoAlta::Contrario: {
        DescripcionAlta d = parte(tipo, "TfrmAltaContrarios", "Alta Contrarios", "CLIENTES_CON",
                                  "select * from clientes_con order by apeynom", "CODCLIENTE_CON");
        d.cajas = persona("Apellidos y Nombre", true, true, true);
        return d;
    }
    case TipoAlta::AbogadoContrario: {
        DescripcionAlta d = parte(tipo, "TfrmAltaAbogadoContrario", "Alta de un abogado contrario", "ABOGADOS_CON",
                                  "select * from Abogados_con order by apeynom", "CODABOGADO_CON");
        d.cajas = persona("Apellidos y Nombre", true, true, false);
        return d;
    }
    case TipoAlta::ProcuradorContrario: {
        DescripcionAlta d = parte(tipo, "TfrmAltaProcuradorContrario", "Alta procurador contrario", "PROCURADORES_CON",
                                  "select * from Procuradores_CON order by apeynom", "CODPROCURADOR_CON");
        d.cajas = persona("Apellidos y Nombre", true, true, false);
        return d;
    }
    case TipoAlta::ProcuradorPropio: {
        DescripcionAlta d = parte(tipo, "Tfrmaltaprocuradorpropio", "Alta procuradores propios", "PROCURADORES",
                                  "select * from Procuradores order by apeynom", "CODPROCURADOR");
        d.cajas = persona("Apellidos y Nombre", true, true, false);
        return d;
    }
    case TipoAlta::Colaborador: {
        DescripcionAlta d = parte(tipo, "TfrmAltaColaborador", "Alta de colaboradores", "COLABORADORES",
                                  "select * from colaboradores order by apeynom", "CODCOLABORADOR");
        // No form of address but civil status and studies; without rewritten dates the dates reach
        // the row only through their bound boxes.
        d.cajas = persona("Nombre del colaborador", false, true, true);
        d.reescribeFechas = false;
        return d;
    }
    case TipoAlta::Organismo: {
        DescripcionAlta d = parte(tipo, "TfrmAltaOrganismos", "Alta de Organismos", "ORGANISMOS",
                                  "select * from ORGANISMOS order by apeynom", "CODORGANISMO");
        d.cajas = persona("Nombre", false, false, false);
        // Only the captions change; the boxes still edit TEL_TRABAJO and TEL_MOVIL.
        for (CajaAlta& c : d.cajas) {
            if (c.campo == QLatin1String("TEL_TRABAJO")) c.titulo = QStringLiteral("Teléfono 2");
            else if (c.campo == QLatin1String("TEL_MOVIL")) c.titulo = QStringLiteral("Teléfono 3");
        }
        d.banco = false;
        d.comprobacion = ComprobacionAlta::SoloNombre;
        d.reescribeFechas = false;
        return d;
    }
    case TipoAlta::Juzgado: {
        // Courts use other column names, so the same controls (edTel, edTelTrabajo, edTelMovil)
        // are bound to TELEFONO1 to TELEFONO3, and the municipality button writes to POBLACION; no
        // date, NIF or form-of-address box is listed, so those are hidden and conFechas false
        // leaves the new row's dates untouched.
        DescripcionAlta d = parte(tipo, "TfrmAltaJuzgados", "Alta de Juzgados", "JUZGADOS", "select * from juzgados order by nombre",
                                  "CODJUZGADO");
        d.campoNombre = QStringLiteral("NOMBRE");
        d.campoPoblacion = QStringLiteral("POBLACION");
        d.cajas = {caja("edCodigo", "lbCodigo", "CODIGO", "Código"),
                   caja("edNombre", "lbNombre", "NOMBRE", "Nombre"),
                   caja("edDir", "lbDireccion", "DIRECCION", "Dirección"),
                   caja("edPob", "lbPob", "POBLACION", "Municipio"),
                   caja("edCp", "lbCp", "CP", "Código Postal"),
                   caja("edProvincia", "lbProvincia", "PROVINCIA", "Provincia"),
                   caja("edTel", "lbTel", "TELEFONO1", "Teléfono 1"),
                   caja("edTelTrabajo", "lbTelTrabajo", "TELEFONO2", "Teléfono 2"),
                   caja("edTelMovil", "lbTelMovil", "TELEFONO3", "Teléfono 3"),
                   caja("edFax", "lbFax", "FAX", "Fax"),
                   caja("edMail", "lbMail", "EMAIL", "Mail")};
        d.banco = false;
        d.conFechas = false;
        d.comprobacion = ComprobacionAlta::SoloNombre;
        d.reescribeFechas = false;
        return d;
    }
    }
    // Reached only for a value outside the listed kinds; it gives a default-built description with
    // no boxes.
    return {};
}

// Every data control of the form with its caption label ("" for none); what a kind does not
// list is hidden.
const CajaAlta TodasLasCajas[] = {
    caja("edCodigo", "lbCodigo", "", ""),           caja("edFechaAlta", "lbFechaAlta", "", ""),
    caja("edNombre", "lbNombre", "", ""),           caja("edNif", "lbNif", "", ""),
    caja("cbTrato", "lbTrato", "", ""),             caja("edDirSigla", "", "", ""),
    caja("edDir", "lbDireccion", "", ""),           caja("edDirNum", "", "", ""),
    caja("edPob", "lbPob", "", ""),                 caja("edCp", "lbCp", "", ""),
    caja("edProvincia", "lbProvincia", "", ""),     caja("edTel", "lbTel", "", ""),
    caja("edTelTrabajo", "lbTelTrabajo", "", ""),   caja("edTelMovil", "lbTelMovil", "", ""),
    caja("edFax", "lbFax", "", ""),                 caja("edMail", "lbMail", "", ""),
    caja("cbSexo", "lbSexo", "", ""),               caja("edFechaNacimiento", "lbFechaNacimiento", "", ""),
    caja("cbEstadoCivil", "lbEstadoCivil", "", ""), caja("edNivelEstudios", "lbNivelEstudios", "", ""),
};

// The bank block: box and column.
const struct {
    // The object name of the line edit, looked up under the panel.
    const char* control;
    const char* campo;
    // The width the part is left-padded to with zeros when the save checks the account.
    int ancho;
} CajasBanco[] = {{"ediban", "IBAN", anchos_cuenta::iban},
                  {"edBanco", "BANCO", anchos_cuenta::banco},
                  {"edSucursal", "SUCURSAL", anchos_cuenta::sucursal},
                  {"edDc", "DC", anchos_cuenta::dc},
                  {"edCuenta", "CUENTA", anchos_cuenta::cuenta}};

// Column names used by several methods, built once.
const QString IBAN = QStringLiteral("IBAN");
const QString BANCO = QStringLiteral("BANCO");
const QString SUCURSAL = QStringLiteral("SUCURSAL");
const QString DC = QStringLiteral("DC");
const QString CUENTA = QStringLiteral("CUENTA");
const QString FECHAALTA = QStringLiteral("FECHAALTA");
const QString FECHA_NACIMIENTO = QStringLiteral("FECHA_NACIMIENTO");

// MAIL for persons, EMAIL for courts; these are the only text columns bound without the Mayusculas
// option.
bool esCorreo(const QString& campo) { return campo == QLatin1String("MAIL") || campo == QLatin1String("EMAIL"); }

} // namespace

const DescripcionAlta& descripcionAlta(TipoAlta tipo)
{
    // Built once, on the first call; it is indexed by the enum's value, so its order must follow
    // the declaration order of TipoAlta, and a new kind needs its entry at the matching position.
    static const DescripcionAlta tabla[] = {
        describir(TipoAlta::ClientePropio),    describir(TipoAlta::Contrario),        describir(TipoAlta::AbogadoContrario),
        describir(TipoAlta::ProcuradorContrario), describir(TipoAlta::ProcuradorPropio), describir(TipoAlta::Colaborador),
        describir(TipoAlta::Organismo),        describir(TipoAlta::Juzgado)};
    return tabla[static_cast<int>(tipo)];
}

// ---------------------------------------------------------------- the dialog

TfrmAltaRegistro::TfrmAltaRegistro(TipoAlta tipo, QWidget* parent)
    : TfrmHijoModal(parent), m_desc(&descripcionAlta(tipo)), ui(std::make_unique<Ui::TfrmAltaRegistro>())
{
    // A reference into the static table, valid for the program's whole run.
    const DescripcionAlta& d = descripcion();
    ui->setupUi(panel());
    // The object name is the class name without its first character: "TfrmAltaJuzgados" gives
    // "frmAltaJuzgados".
    setObjectName(d.clase.mid(1));
    setWindowTitle(d.titulo);

    // Statement, update table and key procedure all come from the kind's description.
    qryDatos->setSql(d.sql);
    qryDatos->setTablaActualizacion(d.tabla);
    spCodigo->setProcedimiento(d.procedimiento);

    // Of the record toolbar only the save and the cancel are the dialog's.
    for (const RolBoton rol : {RolBoton::Nuevo, RolBoton::Borrar, RolBoton::Anterior, RolBoton::Siguiente, RolBoton::Buscar,
                               RolBoton::Imprimir, RolBoton::Salir})
        if (QAction* a = boton(rol)) a->setVisible(false);

    ui->cbTrato->addItems({QStringLiteral("Dº"), QStringLiteral("Dª"), QStringLiteral("Sr."), QStringLiteral("Sra."),
                           QStringLiteral("Srta.")});
    ui->cbSexo->addItems({QStringLiteral("V"), QStringLiteral("H")});
    ui->cbEstadoCivil->addItems(
        {QStringLiteral("Casado"), QStringLiteral("Soltero"), QStringLiteral("Divorciado"), QStringLiteral("Viudo")});
    prepararCajas();

    connect(ui->Button1, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { Button1Click(); }); });
    connect(ui->BitBtn7, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { BitBtn7Click(); }); });
    connect(ui->cxButton1, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { cxButton1Click(); }); });
    // Data changes refresh the CCC and BIC boxes; state changes keep the code box's enabled state
    // in step with editing.
    connect(qryDatos, &Consulta::datosCambiados, this, [this] { dsDatosDataChange(); });
    connect(qryDatos, &Consulta::estadoCambiado, this, [this] { seguirEstadoCodigo(); });
    // The filter catches edNif's focus-out to analyse the NIF; it is removed again in the
    // destructor.
    ui->edNif->installEventFilter(this);
    // Called once here so the code box starts in the right state before any state change is
    // signalled.
    seguirEstadoCodigo();

    // A kind without the bank block gets a shorter window: 430 instead of 560 pixels high.
    resize(660, d.banco ? 560 : 430);
}

TfrmAltaRegistro::~TfrmAltaRegistro()
{
    // After this destructor the TfrmAltaRegistro part is gone while ui's widgets still exist;
    // removing the filter keeps a late focus-out of edNif from calling eventFilter.
    ui->edNif->removeEventFilter(this);
}

// findChild searches the panel's whole subtree by object name and gives nullptr when no child of
// that name and type exists.
QWidget* TfrmAltaRegistro::control(const QString& nombre) const { return panel()->findChild<QWidget*>(nombre); }

QLineEdit* TfrmAltaRegistro::caja(const QString& nombre) const { return panel()->findChild<QLineEdit*>(nombre); }

// Every control the kind lists is captioned and bound to its column through one Enlazador on
// qryDatos; every other control and its label is hidden.
void TfrmAltaRegistro::prepararCajas()
{
    const DescripcionAlta& d = descripcion();
    auto* enlazador = new Enlazador(qryDatos, this);
    for (const CajaAlta& todas : TodasLasCajas) {
        const CajaAlta* propia = nullptr;
        // If a kind lists a control twice, the last entry wins.
        for (const CajaAlta& c : d.cajas)
            if (c.control == todas.control) propia = &c;
        QWidget* w = control(todas.control);
        QWidget* etiqueta = todas.etiqueta.isEmpty() ? nullptr : control(todas.etiqueta);
        if (!propia) {
            w->hide();
            if (etiqueta) etiqueta->hide();
            continue;
        }
        // For example Organismo's edTelTrabajo label reads "Teléfono 2".
        if (auto* l = qobject_cast<QLabel*>(etiqueta)) l->setText(propia->titulo);
        if (auto* fecha = qobject_cast<EditorFecha*>(w)) {
            // The save writes the dates the kind rewrites; an emptied box is empty until then.
            enlazador->enlazar(fecha, propia->campo);
        } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
            enlazador->enlazar(lista, propia->campo);
        } else if (auto* texto = qobject_cast<QLineEdit*>(w)) {
            if (texto == ui->edCodigo) {
                // Only a whole number can be a code.
                texto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), texto));
                enlazador->enlazar(texto, propia->campo);
            } else {
                // Mail is kept as typed; other text boxes are bound with the Mayusculas option.
                enlazador->enlazar(texto, propia->campo, esCorreo(propia->campo) ? Enlazador::Opciones{} : Enlazador::Mayusculas);
            }
        }
    }
    // isHidden reads the explicit hide flag, which is set even before the dialog is shown
    // (isVisible would be false then); courts, without a NIF box, lose the "Letra" button too.
    ui->Button1->setVisible(!ui->edNif->isHidden());
    ui->gbBanco->setVisible(d.banco);
    if (d.banco) {
        for (const auto& b : CajasBanco) {
            QLineEdit* e = caja(QString::fromUtf8(b.control));
            // The IBAN box takes letters, since an IBAN starts with its country code; the other
            // parts are digits only.
            if (e != ui->ediban)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            enlazador->enlazar(e, QString::fromUtf8(b.campo), Enlazador::Mayusculas);
        }
    }
}

void TfrmAltaRegistro::iniciarAlta()
{
    // The set must be open before a row can be inserted.
    qryDatos->abrir();
    // The new row goes before the first one read: appending would read the whole table first.
    qryDatos->insertar();
}

void TfrmAltaRegistro::FormCreate()
{
    TfrmHijoModal::FormCreate();
    // Falls back to the primary screen when the widget has none yet; frameGeometry includes the
    // title bar, so the whole frame is centred.
    const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    if (pantalla) {
        QRect r = frameGeometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

void TfrmAltaRegistro::FormShow()
{
    TfrmHijoModal::FormShow();
    // The name is the one box every check demands.
    ui->edNombre->setFocus();
}

bool TfrmAltaRegistro::eventFilter(QObject* objeto, QEvent* evento)
{
    // The event still goes on to the base filter, so the box loses focus as usual.
    if (objeto == ui->edNif && evento->type() == QEvent::FocusOut) ejecutarConAviso([this] { nifAlSalir(); });
    return TfrmHijoModal::eventFilter(objeto, evento);
}

bool TfrmAltaRegistro::esNueva() const
{
    // No current row (filaActual below 0) or a closed set means nothing new.
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return false;
    // Still being inserted, or typed again after the database refused it.
    return qryDatos->estado() == Consulta::Estado::Insertando
        || qryDatos->cambioDeFila(qryDatos->filaActual()) == Consulta::Cambio::Insertada;
}

// Puts the row in edit before a field is written; a row already being inserted or edited is left
// as it is.
void TfrmAltaRegistro::editarSiNavega()
{
    if (!qryDatos->editando()) qryDatos->editar();
}

// ---------------------------------------------------------------- new row

void TfrmAltaRegistro::qryDatosNewRecord()
{
    // The base defaults first, then the kind's own.
    TfrmHijoModal::qryDatosNewRecord();
    const DescripcionAlta& d = descripcion();
    if (d.conFechas) {
        qryDatos->campo(FECHAALTA).setFecha(QDate::currentDate());
        qryDatos->campo(FECHA_NACIMIENTO).setNulo();
    }
    // 'N' matches the dialog statement's filter, so the new row belongs to the own-client list.
    if (d.clientePropio) qryDatos->campo(QStringLiteral("CLIENTE_POTENCIAL")).setTexto(QStringLiteral("N"));
}

void TfrmAltaRegistro::seguirEstadoCodigo()
{
    // The own client's code can be typed only while its row is being typed.
    if (descripcion().clientePropio) ui->edCodigo->setEnabled(qryDatos->editando());
}

// ---------------------------------------------------------------- saving

bool TfrmAltaRegistro::CompruebaDatos()
{
    const DescripcionAlta& d = descripcion();
    // An empty bank code clears all five parts, a typed IBAN prefix included; this runs before the
    // name check, so it applies even when the save then stops.
    if (d.banco && Recortar(ui->edBanco->text()).isEmpty()) {
        editarSiNavega();
        for (const QString& c : {IBAN, BANCO, SUCURSAL, DC, CUENTA}) qryDatos->campo(c).setNulo();
    }
    const bool cliente = d.comprobacion == ComprobacionAlta::Cliente;
    if (Recortar(ui->edNombre->text()).isEmpty()) {
        MostrarMensaje(cliente ? QStringLiteral("Debe indicar el nombre del cliente") : QStringLiteral("Debe indicar el Nombre"),
                       mtError, mbOk);
        ui->edNombre->setFocus();
        return false;
    }
    if (cliente && Recortar(ui->edNif->text()).isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe indicar el Nif del cliente"), mtError, mbOk);
        ui->edNif->setFocus();
        return false;
    }
    // The account is padded and validated only for a kind with the bank block and a non-empty bank
    // code.
    if (!d.banco || d.comprobacion == ComprobacionAlta::SoloNombre || Recortar(ui->edBanco->text()).isEmpty()) return true;
    editarSiNavega();
    // Each part is left-padded to its width: a part typed two digits short of its width gets two
    // leading zeros.
    for (const auto& b : CajasBanco) {
        const QString t = Recortar(caja(QString::fromUtf8(b.control))->text());
        // As the directory windows keep it: an IBAN prefix nobody typed stays empty (filled with
        // zeros it would pass for a foreign account and the account would never be checked).
        if (t.isEmpty() && QString::fromUtf8(b.campo) == IBAN) qryDatos->campo(IBAN).setNulo();
        else qryDatos->campo(QString::fromUtf8(b.campo)).setTexto(RellenarIzquierda(t, b.ancho, QLatin1Char('0')));
    }
    // The IBAN is validated only when esEspana() holds.
    if (esEspana()
        && !CompruebaIBAN(qryDatos->campo(IBAN).texto(), qryDatos->campo(BANCO).texto(), qryDatos->campo(SUCURSAL).texto(),
                          qryDatos->campo(DC).texto(), qryDatos->campo(CUENTA).texto())) {
        MostrarMensaje(QStringLiteral("El número de cuenta IBAN no es correcto"), mtError, mbOk);
        ui->ediban->setFocus();
        return false;
    }
    return true;
}

void TfrmAltaRegistro::existecodigo()
{
    // Rows already written keep their code.
    if (!esNueva()) return;
    Campo codigo = qryDatos->campo(QStringLiteral("CODIGO"));
    bool libre = false;
    // A null code counts as taken. Example: typed 120 already in the table gives COUNT 1, so libre
    // stays false and the key procedure's value replaces it.
    if (!codigo.esNulo()) {
        // The table name comes from the description; the code goes in as a bound parameter.
        const QVariant n = dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO =:CODIGO ").arg(descripcion().tabla),
                                       {{QStringLiteral("CODIGO"), codigo.entero()}});
        libre = n.toInt() == 0;
    }
    if (!libre) codigo.setEntero(spCodigo->ejecutar());
}

void TfrmAltaRegistro::reescribirFechas()
{
    const QDate alta = ui->edFechaAlta->fecha();
    // An empty or invalid date in the box gives today.
    qryDatos->campo(FECHAALTA).setFecha(alta.isValid() ? alta : QDate::currentDate());
    // An empty birth date is stored empty (null), as the directory windows store it.
    qryDatos->campo(FECHA_NACIMIENTO).setFecha(ui->edFechaNacimiento->fecha());
}

void TfrmAltaRegistro::CompruebaDuplicados()
{
    const QString nombre = Recortar(ui->edNombre->text());
    const QString nif = Recortar(ui->edNif->text());
    // Always CLIENTES, prospective clients included, since only the own-client kind calls this. A
    // name match gives one warning and skips the NIF query; both are information messages and the
    // save goes on.
    if (dm->escalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE APEYNOM =:APEYNOM "), {{QStringLiteral("APEYNOM"), nombre}})
            .toInt()
        > 0) {
        MostrarMensaje(QStringLiteral("Ya existe un clientes con el mismo nombre, es probable \r\nque esté duplicando la ficha del cliente"),
                       mtInformacion, mbOk);
        return;
    }
    // An empty NIF is not looked up.
    if (!nif.isEmpty()
        && dm->escalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE NIF =:NIF "), {{QStringLiteral("NIF"), nif}}).toInt() > 0)
        MostrarMensaje(QStringLiteral("Ya existe un clientes con el mismo nif, es probable \r\nque esté duplicando la ficha del cliente"),
                       mtInformacion, mbOk);
}

void TfrmAltaRegistro::accesoWeb()
{
    // As the own-client window gives a new client with a NIF: the NIF as web user and the
    // first six characters of the key derived from it as password, both in lower case.
    const QString nif = Recortar(ui->edNif->text());
    Campo usuario = qryDatos->campo(QStringLiteral("WEBUSUARIO"));
    // An empty NIF or a web user already set leaves both fields as they are. Example: NIF
    // "12345678Z" gives the user "12345678z".
    if (nif.isEmpty() || !Recortar(usuario.texto()).isEmpty()) return;
    usuario.setTexto(nif.toLower());
    qryDatos->campo(QStringLiteral("WEBPASS")).setTexto(ClaveWebDesdeNif(nif).left(6).toLower());
}

void TfrmAltaRegistro::bPostClick()
{
    // Nothing is saved unless the row is being inserted or edited.
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    // A NIF saved without leaving its box is analysed as if it had been left.
    if (!ui->edNif->isHidden()) nifAlSalir();
    if (!CompruebaDatos()) return;
    // The code and the dates are settled before the question; answered "No", they stay changed in
    // the row being typed.
    existecodigo();
    if (descripcion().reescribeFechas) reescribirFechas();
    if (MostrarMensaje(textosRegistro::preguntaGrabar(), politica().tipoPreguntaGrabar, mbSi | mbNo) != mrSi) return;
    // The warnings and web access come after "Yes", just before the write.
    if (descripcion().clientePropio) {
        CompruebaDuplicados();
        accesoWeb();
    }
    try {
        // Inside the try, so an fb::ErrorBD raised while taking the ledger accounts is reported
        // like a refused save.
        if (descripcion().clientePropio) cuentasContables();
        qryDatos->grabar(); // the after-post step writes the row (a unit of work, committed)
        aplicarYConfirmar(qryDatos);
    } catch (const fb::ErrorBD& e) {
        // The row stays what was typed, back in edit, to be corrected or given up.
        editarSiNavega();
        MostrarMensaje(e.mensaje(), mtError, mbOk);
        return;
    }
    // Set only after the write went through; accept() then closes the dialog.
    acepta = true;
    accept();
}

void TfrmAltaRegistro::cuentasContables()
{
    // A new client gets its client (430) and provision (561) ledger accounts; a save that the
    // database refused and is tried again keeps the ones it already has.
    Campo cliente = qryDatos->campo(QStringLiteral("CUENTACONTABLE"));
    // Only empty accounts are filled, so a retried save does not take new subaccounts.
    if (Recortar(cliente.texto()).isEmpty()) cliente.setTexto(SiguienteSubcuenta(QStringLiteral("430")));
    Campo provision = qryDatos->campo(QStringLiteral("CUENTACONTABLE2"));
    if (Recortar(provision.texto()).isEmpty()) provision.setTexto(SiguienteSubcuenta(QStringLiteral("561")));
}

void TfrmAltaRegistro::bCancelClick()
{
    // The base asks the cancel question first; acepta is then cleared whatever it held.
    TfrmHijoModal::bCancelClick();
    acepta = false;
    // With the row still being typed ("No" to the question), the close question decides.
    reject();
}

// ---------------------------------------------------------------- auxiliary buttons and boxes

void TfrmAltaRegistro::Button1Click()
{
    // The row must be in edit before the NIF field can be written.
    editarSiNavega();
    qryDatos->campo(QStringLiteral("NIF")).setTexto(NifAlSalir(Recortar(ui->edNif->text())));
    // Focus moves to the form of address only when the kind shows it.
    if (!ui->cbTrato->isHidden()) ui->cbTrato->setFocus();
}

void TfrmAltaRegistro::nifAlSalir()
{
    // Only a row being typed: a dialog that closes after its save leaves the box too.
    if (!qryDatos->activa() || !qryDatos->editando()) return;
    const QString tecleado = ui->edNif->text();
    const QString nif = NifAlSalir(tecleado);
    // Writes the field only when the analysis changed the text, so an unchanged NIF causes no
    // field write and no change notification.
    if (nif != tecleado) qryDatos->campo(QStringLiteral("NIF")).setTexto(nif);
}

void TfrmAltaRegistro::BitBtn7Click()
{
    QString provincia, municipio, pais;
    // A cancelled selection or an empty province leaves the row untouched.
    if (!SeleccionarMunicipio(provincia, municipio, pais, this) || provincia.isEmpty()) return;
    editarSiNavega();
    qryDatos->campo(QStringLiteral("PROVINCIA")).setTexto(provincia);
    // POB for persons, POBLACION for courts.
    qryDatos->campo(descripcion().campoPoblacion).setTexto(municipio);
    ui->edCp->setFocus();
}

void TfrmAltaRegistro::cxButton1Click()
{
    QString iban, banco, sucursal, dc, cuenta;
    bool aceptado = false;
    CalcularIBANDialogo(iban, banco, sucursal, dc, cuenta, aceptado, this);
    // A calculator closed without accepting changes nothing.
    if (!aceptado) return;
    editarSiNavega();
    qryDatos->campo(IBAN).setTexto(iban);
    qryDatos->campo(BANCO).setTexto(banco);
    qryDatos->campo(SUCURSAL).setTexto(sucursal);
    qryDatos->campo(DC).setTexto(dc);
    qryDatos->campo(CUENTA).setTexto(cuenta);
}

void TfrmAltaRegistro::dsDatosDataChange()
{
    if (!descripcion().banco) return;
    // A closed set gives empty strings, so the CCC box shows an empty account.
    const auto texto = [this](const QString& c) { return qryDatos->activa() ? qryDatos->valor(c).toString() : QString(); };
    ui->edccc->setText(cuentaConGuiones(texto(BANCO), texto(SUCURSAL), texto(DC), texto(CUENTA)));
    // The BIC is looked up again only when the bank changes.
    const QString banco = Recortar(texto(BANCO));
    // m_bancoSwift caches the last bank looked up: typing in CUENTA fires this again, but with the
    // same bank no new lookup runs.
    if (banco == m_bancoSwift) return;
    m_bancoSwift = banco;
    // Cleared first, so an empty bank code or a failed lookup leaves no stale BIC.
    ui->edSwift->clear();
    // The lambda captures by reference and runs at once, inside this call.
    if (!banco.isEmpty()) ejecutarConAviso([&] { ui->edSwift->setText(ObtenerSwift(banco)); });
}

// ---------------------------------------------------------------- the kinds' classes

TfrmaltaClientePropio::TfrmaltaClientePropio(QWidget* parent) : TfrmAltaRegistro(TipoAlta::ClientePropio, parent) {}
// Each kind's class only passes its TipoAlta; the description does everything else.
TfrmAltaContrarios::TfrmAltaContrarios(QWidget* parent) : TfrmAltaRegistro(TipoAlta::Contrario, parent) {}
TfrmAltaAbogadoContrario::TfrmAltaAbogadoContrario(QWidget* parent) : TfrmAltaRegistro(TipoAlta::AbogadoContrario, parent) {}
TfrmAltaProcuradorContrario::TfrmAltaProcuradorContrario(QWidget* parent)
    : TfrmAltaRegistro(TipoAlta::ProcuradorContrario, parent)
{
}
Tfrmaltaprocuradorpropio::Tfrmaltaprocuradorpropio(QWidget* parent) : TfrmAltaRegistro(TipoAlta::ProcuradorPropio, parent) {}
TfrmAltaColaborador::TfrmAltaColaborador(QWidget* parent) : TfrmAltaRegistro(TipoAlta::Colaborador, parent) {}
TfrmAltaOrganismos::TfrmAltaOrganismos(QWidget* parent) : TfrmAltaRegistro(TipoAlta::Organismo, parent) {}
TfrmAltaJuzgados::TfrmAltaJuzgados(QWidget* parent) : TfrmAltaRegistro(TipoAlta::Juzgado, parent) {}
