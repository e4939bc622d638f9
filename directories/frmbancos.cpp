// The bank window, its bank and branch dialogs and their procedures; see frmbancos.h and bancos.h.
#include "frmbancos.h"
#include "bancos.h"
#include "filadialogo.h"
#include "ui_frmaltabancos.h"
#include "ui_frmbancos.h"
#include "ui_frmsucursal.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/colores.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/edicion.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

namespace {

// Field names shared by both lists and both dialogs: CODBANCO keys a bank and ties each branch to
// it, and CODSUCUR together with it keys a branch.
const QString CodBanco = QStringLiteral("CODBANCO");
const QString CodSucur = QStringLiteral("CODSUCUR");
const QChar Cero = QLatin1Char('0');

// Moves the list to the first row whose field starts with the typed text, letters in any case;
// it stays where it is when none does (or the box is empty).
void localizarPrefijo(Consulta* q, const QString& campo, const QString& texto)
{
    if (!q->activa() || texto.isEmpty()) return;
    q->localizar(campo, texto, Consulta::Parcial | Consulta::SinMayusculas);
}

// Makes the box upper-case and, on each change of its text, moves q to the first row whose campo
// starts with that text. The lambda copies q and campo, so it stays valid after this function
// returns, and caja is its context, so the connection ends with the box.
void conectarBusqueda(QLineEdit* caja, Consulta* q, const QString& campo)
{
    forzarMayusculas(caja);
    QObject::connect(caja, &QLineEdit::textChanged, caja, [q, campo](const QString& texto) {
        ejecutarConAviso([&] { localizarPrefijo(q, campo, texto); });
    });
}

// An error message with Ok and the focus on the box it is about; always false.
bool rechazar(QLineEdit* caja, const QString& mensaje)
{
    MostrarMensaje(mensaje, mtError, mbOk);
    caja->setFocus();
    return false;
}

// The code of a row being edited, filled on the left with '0' to its width. An empty box stays
// empty, so that the check for a missing code still sees it.
void completarCampo(Consulta* q, const QString& campo, const QString& texto, int ancho)
{
    // Outside an edit the row is not written, so moving through a box while browsing never changes
    // a stored code.
    if (!q->editando()) return;
    const QString t = Recortar(texto);
    if (t.isEmpty()) return;
    // With ancho 4, "7" becomes "0007" and "12" becomes "0012".
    const QString completo = CompletarIzquierda(t, ancho, Cero);
    // Written only when the padded text differs from the field, so a code that is already padded
    // leaves the row untouched.
    if (completo != q->valor(campo).toString()) q->campo(campo).setTexto(completo);
}

} // namespace

// ---------------------------------------------------------------- the bank window

TfrmBancos::TfrmBancos(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmBancos>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmBancos"));

    // In code order, so that "the first bank whose code starts with" is well defined.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setSql(QStringLiteral("select * from COMUN_BANCOS order by CODBANCO"));
    // Cached: changes stay in the query until escribirLista writes them after each dialog.
    qryDatos->setEnCache(true);
    qryDatos->setTablaActualizacion(QStringLiteral("COMUN_BANCOS"), {CodBanco});

    qryDatos2 = new Consulta(this, QStringLiteral("qryDatos2"));
    qryDatos2->setSql(QStringLiteral("SELECT * FROM COMUN_SUCURSALES  WHERE CODBANCO =:CODBANCO order by CODSUCUR"));
    qryDatos2->setEnCache(true);
    // The branch key holds both codes, the same pair the branch dialog checks for duplicates, so
    // two banks can each have a branch with the same code.
    qryDatos2->setTablaActualizacion(QStringLiteral("COMUN_SUCURSALES"), {CodBanco, CodSucur});
    // Linked to qryDatos, this query shows only the branches of the current bank and takes its
    // :CODBANCO from that bank; the destructor removes the link.
    qryDatos2->setMaestra(qryDatos);
    // A new branch row gets the current bank's code, which has no box in the branch dialog.
    qryDatos2->alNuevoRegistro.conectar([this](Consulta& q) { q.campo(CodBanco).setValor(qryDatos->valor(CodBanco)); });

    ui->grBancos->setConsulta(qryDatos);
    ui->grBancos->setColumnas({{.campo = CodBanco, .titulo = QStringLiteral("Banco"), .ancho = 60},
                               {.campo = QStringLiteral("DESBANCO"), .titulo = QStringLiteral("Nombre"), .ancho = 260},
                               {.campo = QStringLiteral("SUFIJO"), .titulo = QStringLiteral("Sufijo"), .ancho = 60},
                               {.campo = QStringLiteral("SWIFT"), .titulo = QStringLiteral("Bic/Swift"), .ancho = 120}});
    ui->grBancos->setPistaDobleClic(QStringLiteral("Doble click para modificar el banco"));
    ui->grSucursales->setConsulta(qryDatos2);
    ui->grSucursales->setColumnas({{.campo = CodSucur, .titulo = QStringLiteral("Sucursal"), .ancho = 70},
                                   {.campo = QStringLiteral("DESSUCUR"), .titulo = QStringLiteral("Nombre"), .ancho = 300}});
    ui->grSucursales->setPistaDobleClic(QStringLiteral("Doble click para modificar la sucursal"));

    // Each search box moves only its own list: the bank boxes move the banks, and the branch boxes
    // move the branches of the current bank.
    conectarBusqueda(ui->edBuscar, qryDatos, CodBanco);
    conectarBusqueda(ui->edDesBanco, qryDatos, QStringLiteral("DESBANCO"));
    conectarBusqueda(ui->edCodsucur, qryDatos2, CodSucur);
    conectarBusqueda(ui->edDesSucur, qryDatos2, QStringLiteral("DESSUCUR"));

    connect(ui->btnAltaBanco, &QAbstractButton::clicked, this, &TfrmBancos::AltaBanco);
    connect(ui->btnModificaBanco, &QAbstractButton::clicked, this, &TfrmBancos::ModificaBanco);
    connect(ui->grBancos, &RejillaDatos::dobleClic, this, &TfrmBancos::ModificaBanco);
    // The code is read when the button is clicked; with no current bank it is empty and
    // AltaSucursal does nothing.
    connect(ui->btnAltaSucursal, &QAbstractButton::clicked, this, [this] { AltaSucursal(qryDatos->valor(CodBanco).toString()); });
    connect(ui->btnModificaSucursal, &QAbstractButton::clicked, this, &TfrmBancos::ModificaSucursal);
    connect(ui->grSucursales, &RejillaDatos::dobleClic, this, &TfrmBancos::ModificaSucursal);
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, &QDialog::accept);
}

TfrmBancos::~TfrmBancos()
{
    // The branches must not follow the banks while the window is taken down.
    qryDatos2->setMaestra(nullptr);
}

QLineEdit* TfrmBancos::edBuscar() const { return ui->edBuscar; }
QLineEdit* TfrmBancos::edDesBanco() const { return ui->edDesBanco; }
QLineEdit* TfrmBancos::edCodsucur() const { return ui->edCodsucur; }
QLineEdit* TfrmBancos::edDesSucur() const { return ui->edDesSucur; }
RejillaDatos* TfrmBancos::grBancos() const { return ui->grBancos; }
RejillaDatos* TfrmBancos::grSucursales() const { return ui->grSucursales; }
QToolButton* TfrmBancos::btnAltaBanco() const { return ui->btnAltaBanco; }
QToolButton* TfrmBancos::btnModificaBanco() const { return ui->btnModificaBanco; }
QToolButton* TfrmBancos::btnAltaSucursal() const { return ui->btnAltaSucursal; }
QToolButton* TfrmBancos::btnModificaSucursal() const { return ui->btnModificaSucursal; }
QPushButton* TfrmBancos::btnAceptar() const { return ui->btnAceptar; }

void TfrmBancos::abrir()
{
    // Banks first, because the branch query takes its :CODBANCO from the current bank.
    qryDatos->abrir();
    qryDatos2->abrir();
}

void TfrmBancos::FormShow()
{
    TFormIdioma::FormShow();
    ui->edBuscar->setFocus();
}

void TfrmBancos::AltaBanco()
{
    // The dialog is built before the new row exists, and antes holds the code of the bank that was
    // current, so the list can go back to it if the new bank is given up.
    TfrmAltaBancos dialogo(qryDatos, true, this);
    const QVariant antes = qryDatos->valor(CodBanco);
    ejecutarConAviso([&] {
        qryDatos->anadir();
        // A cancelled dialog has already discarded the new row in its reject, and volverA then
        // puts the list back on the bank whose code is antes.
        if (dialogo.exec() != QDialog::Accepted) volverA(qryDatos, CodBanco, antes);
    });
    // Runs whether the dialog was accepted or not, and writes whatever the query holds in its
    // cache.
    escribirLista(qryDatos);
}

void TfrmBancos::ModificaBanco()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return; // an edit of an empty list would add a row
    TfrmAltaBancos dialogo(qryDatos, false, this);
    ejecutarConAviso([&] {
        // The row goes into edit before the dialog shows, because the dialog's boxes are bound to
        // the current row. The result of exec is not needed: accepting has saved the row and
        // rejecting has discarded it.
        qryDatos->editar();
        dialogo.exec();
    });
    escribirLista(qryDatos);
}

void TfrmBancos::AltaSucursal(const QString& codbanco)
{
    // A branch belongs to a bank: without one there is nothing to add it to.
    if (Recortar(codbanco).isEmpty() || !qryDatos2->activa()) return;
    // codbanco is kept in the dialog for its duplicate check, which looks only among the branches
    // of this bank.
    TfrmSucursal dialogo(qryDatos2, true, codbanco, this);
    const QVariant antes = qryDatos2->valor(CodSucur);
    ejecutarConAviso([&] {
        qryDatos2->anadir();
        if (dialogo.exec() != QDialog::Accepted) volverA(qryDatos2, CodSucur, antes);
    });
    escribirLista(qryDatos2);
}

void TfrmBancos::ModificaSucursal()
{
    if (!qryDatos2->activa() || qryDatos2->vacia()) return;
    // The bank code comes from the current bank, whose branches are the ones the list shows.
    TfrmSucursal dialogo(qryDatos2, false, qryDatos->valor(CodBanco).toString(), this);
    ejecutarConAviso([&] {
        qryDatos2->editar();
        dialogo.exec();
    });
    escribirLista(qryDatos2);
}

// ---------------------------------------------------------------- the bank dialog

TfrmAltaBancos::TfrmAltaBancos(Consulta* qryDatos, bool esAlta, QWidget* parent)
    : TFormIdioma(parent), alta(esAlta), ui(std::make_unique<Ui::TfrmAltaBancos>()), m_q(qryDatos)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaBancos"));
    // Used only by validar, to look up a bank that already has the code of the new row.
    qryTrabajo = new Consulta(this, QStringLiteral("qryTrabajo"));
    qryTrabajo->setSql(QStringLiteral("SELECT *  FROM COMUN_BANCOS WHERE CODBANCO =:CODBANCO"));

    // Binds each box to a field of the current row of m_q, in upper case.
    auto* enlazador = new Enlazador(m_q, this);
    enlazador->enlazar(ui->edCodBanco, CodBanco, Enlazador::Mayusculas);
    enlazador->enlazar(ui->edDesBanco, QStringLiteral("DESBANCO"), Enlazador::Mayusculas);
    enlazador->enlazar(ui->edSwift, QStringLiteral("SWIFT"), Enlazador::Mayusculas);
    enlazador->enlazar(ui->edSufijo, QStringLiteral("SUFIJO"), Enlazador::Mayusculas);
    // When editing, the code box is disabled and given a fixed background colour.
    if (!alta) {
        // The key of a recorded bank is not changed here.
        ui->edCodBanco->setEnabled(false);
        ui->edCodBanco->setStyleSheet(QStringLiteral("background-color: %1").arg(colorDeWindows(0xFFF4E8).name()));
    }
    // Leaving the code box pads the code with '0' to width 4.
    connect(ui->edCodBanco, &QLineEdit::editingFinished, this, [this] { ejecutarConAviso([this] { completarCodigo(); }); });
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAceptarClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &TfrmAltaBancos::reject);
}

TfrmAltaBancos::~TfrmAltaBancos() = default;

QLineEdit* TfrmAltaBancos::edCodBanco() const { return ui->edCodBanco; }
QLineEdit* TfrmAltaBancos::edDesBanco() const { return ui->edDesBanco; }
QLineEdit* TfrmAltaBancos::edSwift() const { return ui->edSwift; }
QLineEdit* TfrmAltaBancos::edSufijo() const { return ui->edSufijo; }
QPushButton* TfrmAltaBancos::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmAltaBancos::btnCerrar() const { return ui->btnCerrar; }

void TfrmAltaBancos::FormShow()
{
    // Focus goes to the code box when adding, and to the name when editing, because the code box
    // is then disabled.
    TFormIdioma::FormShow();
    (ui->edCodBanco->isEnabled() ? ui->edCodBanco : ui->edDesBanco)->setFocus();
}

void TfrmAltaBancos::completarCodigo()
{
    // Width 4: "45" is written to the row as "0045".
    completarCampo(m_q, CodBanco, ui->edCodBanco->text(), 4);
}

bool TfrmAltaBancos::validar()
{
    // Also here: accepting from the keyboard may not leave the box first.
    completarCodigo();
    if (Recortar(ui->edCodBanco->text()).isEmpty()) return rechazar(ui->edCodBanco, QStringLiteral("Debe indicar el código del banco"));
    if (Recortar(ui->edDesBanco->text()).isEmpty()) return rechazar(ui->edDesBanco, QStringLiteral("Debe indicar el nombre del banco"));
    if (Recortar(ui->edSwift->text()).isEmpty())
        return rechazar(ui->edSwift, QStringLiteral("Debe indicar el código BIC-SWIFT del banco"));
    // Measured with LongitudSinEspacios: 7 characters are refused, and 8 or more pass.
    if (LongitudSinEspacios(ui->edSwift->text()) <= 7)
        return rechazar(ui->edSwift, QStringLiteral("La longitud del BIC-SWIFT debe superior a 7 caracteres"));
    // Only when adding, because an edited bank keeps its code in a disabled box. The lookup uses
    // the row's code, which completarCodigo has already padded, so "45" and "0045" count as the
    // same bank.
    if (alta) {
        // Closed before the parameter is set and again after reading, so each check reads afresh
        // and the query never stays open.
        qryTrabajo->cerrar();
        qryTrabajo->setParametro(CodBanco, m_q->valor(CodBanco));
        qryTrabajo->abrir();
        const bool existe = !qryTrabajo->vacia();
        qryTrabajo->cerrar();
        if (existe) return rechazar(ui->edCodBanco, QStringLiteral("El código del banco ya existe"));
    }
    return true;
}

void TfrmAltaBancos::btnAceptarClick()
{
    if (!validar()) return;
    // After validation and before saving, the suffix is padded with '0' to width 3: "5" becomes
    // "005".
    m_q->campo(QStringLiteral("SUFIJO")).setTexto(CompletarIzquierda(ui->edSufijo->text(), 3, Cero));
    // When saving fails, the dialog stays open on the same row.
    if (!grabarFilaDialogo(m_q)) return;
    accept();
}

void TfrmAltaBancos::reject()
{
    // The row is discarded before the dialog closes, so the caller's volverA and escribirLista see
    // the list without it.
    descartarFilaDialogo(m_q);
    TFormIdioma::reject();
}

// ---------------------------------------------------------------- the branch dialog

TfrmSucursal::TfrmSucursal(Consulta* qryDatos2, bool esAlta, const QString& codBanco, QWidget* parent)
    : TFormIdioma(parent), alta(esAlta), cCodBanco(codBanco), ui(std::make_unique<Ui::TfrmSucursal>()), m_q(qryDatos2)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSucursal"));
    qryTrabajo = new Consulta(this, QStringLiteral("qryTrabajo"));
    // A branch code is unique only within its bank, so both codes are looked up.
    qryTrabajo->setSql(QStringLiteral("SELECT *  FROM COMUN_SUCURSALES WHERE CODBANCO =:CODBANCO AND CODSUCUR =:CODSUCUR"));

    auto* enlazador = new Enlazador(m_q, this);
    enlazador->enlazar(ui->edCodSucur, CodSucur, Enlazador::Mayusculas);
    enlazador->enlazar(ui->edDesSucur, QStringLiteral("DESSUCUR"), Enlazador::Mayusculas);
    enlazador->enlazar(ui->edCodPostal, QStringLiteral("CODPOSTAL"), Enlazador::Mayusculas);
    connect(ui->edCodSucur, &QLineEdit::editingFinished, this, [this] { ejecutarConAviso([this] { completarCodigo(); }); });
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAceptarClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &TfrmSucursal::reject);
}

TfrmSucursal::~TfrmSucursal() = default;

QLineEdit* TfrmSucursal::edCodSucur() const { return ui->edCodSucur; }
QLineEdit* TfrmSucursal::edDesSucur() const { return ui->edDesSucur; }
QLineEdit* TfrmSucursal::edCodPostal() const { return ui->edCodPostal; }
QPushButton* TfrmSucursal::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmSucursal::btnCerrar() const { return ui->btnCerrar; }

void TfrmSucursal::FormShow()
{
    TFormIdioma::FormShow();
    if (ui->edCodSucur->isEnabled()) ui->edCodSucur->setFocus();
}

void TfrmSucursal::completarCodigo()
{
    // Width 4, as for bank codes.
    completarCampo(m_q, CodSucur, ui->edCodSucur->text(), 4);
}

bool TfrmSucursal::Validar()
{
    completarCodigo();
    if (Recortar(ui->edCodSucur->text()).isEmpty())
        return rechazar(ui->edCodSucur, QStringLiteral("Debe indicar el código de la sucursal"));
    if (Recortar(ui->edDesSucur->text()).isEmpty())
        return rechazar(ui->edDesSucur, QStringLiteral("Debe indicar el nombre de la sucursal"));
    if (alta) {
        qryTrabajo->cerrar();
        // The bank comes from cCodBanco, the code given by the bank window, and the branch code
        // comes from the row after padding.
        qryTrabajo->setParametros({{CodBanco, cCodBanco}, {CodSucur, m_q->valor(CodSucur)}});
        qryTrabajo->abrir();
        const bool existe = !qryTrabajo->vacia();
        qryTrabajo->cerrar();
        if (existe) return rechazar(ui->edCodSucur, QStringLiteral("El código de la sucursal ya existe"));
    }
    return true;
}

void TfrmSucursal::btnAceptarClick()
{
    if (!Validar()) return;
    // A branch whose code was changed into one its bank already has is refused by the database:
    // the message is shown and the dialog stays open.
    if (!grabarFilaDialogo(m_q)) return;
    accept();
}

void TfrmSucursal::reject()
{
    // As in the bank dialog, the row is discarded first and then the dialog closes.
    descartarFilaDialogo(m_q);
    TFormIdioma::reject();
}

// ---------------------------------------------------------------- procedures

bool SeleccionarBancoSucursal(QString& codbanco, QString& codsucur, QWidget* padre)
{
    TfrmBancos ventana(padre);
    bool elegido = false;
    ejecutarConAviso([&] {
        ventana.abrir();
        ventana.edBuscar()->setText(codbanco);   // each box puts its grid on the first match
        // Set after the bank search, because moving the bank reloads the branches that this code
        // is searched among.
        ventana.edCodsucur()->setText(codsucur);
        // Accepting the window while the bank list has no row counts as not choosing.
        elegido = ventana.exec() == QDialog::Accepted && ventana.qryDatos->activa() && !ventana.qryDatos->vacia();
    });
    if (!elegido) return false;
    codbanco = ventana.qryDatos->valor(CodBanco).toString();
    // A bank with no branches gives an empty branch code.
    codsucur = ventana.qryDatos2->activa() && !ventana.qryDatos2->vacia() ? ventana.qryDatos2->valor(CodSucur).toString() : QString();
    return true;
}

void MostrarBancos()
{
    QString banco, sucursal;
    // The window is only shown for browsing and editing, and the choice is not used.
    SeleccionarBancoSucursal(banco, sucursal);
}
