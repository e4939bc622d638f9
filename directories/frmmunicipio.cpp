// The municipality window, its add/modify dialog and their procedures; see frmmunicipio.h and
// municipios.h.
#include "frmmunicipio.h"
#include "filadialogo.h"
#include "municipios.h"
#include "ui_frmaltamunicipio.h"
#include "ui_frmmunicipio.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/edicion.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

namespace {

// The columns every read of the list takes; ID is the key updates go by, and DESPAIS is not shown
// in the grid but is read back by SeleccionarMunicipio and by the dialog's country box.
const QString Seleccion = QStringLiteral(" select DESMUNIINE, DESPROVINCIA, ID,DESPAIS from MUNICIPIOS ");
// Orden is always appended last, so a filtered list is sorted the same way as the whole one.
const QString Orden = QStringLiteral("ORDER BY DESMUNIINE,DESPROVINCIA");
// The typed text is a parameter, compared without regard to letter case (the box writes
// capitals; rows loaded from elsewhere may not be), and the list keeps its order.
const QString Filtro = QStringLiteral("WHERE UPPER(DESMUNIINE) STARTING WITH UPPER(:TEXTO) ");

} // namespace

// ---------------------------------------------------------------- the list

TfrmMunicipio::TfrmMunicipio(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmMunicipio>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmMunicipio"));
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setSql(Seleccion + Orden);
    // Cached updates: a posted row stays pending in the query until aplicarActualizaciones writes
    // it.
    qryDatos->setEnCache(true);
    // Inserts, modifications and deletes go to MUNICIPIOS and find their row by ID alone.
    qryDatos->setTablaActualizacion(QStringLiteral("MUNICIPIOS"), {QStringLiteral("ID")});
    // A posted row is written at once (the dialog commits it).
    qryDatos->despuesDeGrabar.conectar([](Consulta& q) {
        // Runs after every post, so an accepted dialog leaves nothing pending when it returns.
        if (q.hayCambiosPendientes()) q.aplicarActualizaciones();
    });

    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas({{.campo = QStringLiteral("DESMUNIINE"), .titulo = QStringLiteral("Municipio"), .ancho = 320},
                              {.campo = QStringLiteral("DESPROVINCIA"), .titulo = QStringLiteral("Provincia"), .ancho = 220}});
    ui->grDatos->setPistaDobleClic(QStringLiteral("Doble click para seleccionar el municipio"));
    // Capitals here, together with the UPPER on both sides of Filtro, let the search match stored
    // rows whatever their case.
    forzarMayusculas(ui->edBuscar);

    // Each keystroke reruns the query; ejecutarConAviso reports a failure instead of letting it
    // leave the slot.
    connect(ui->edBuscar, &QLineEdit::textChanged, this, [this] { ejecutarConAviso([this] { edBuscarChange(); }); });
    // Accepting leaves the list standing on the row that was double-clicked, which is the row
    // ejecutarMunicipios and SeleccionarMunicipio take as the choice.
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, &QDialog::accept);
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(ui->btnAlta, &QAbstractButton::clicked, this, &TfrmMunicipio::AltaMunicipio);
    connect(ui->btnModificar, &QAbstractButton::clicked, this, &TfrmMunicipio::ModificaMunicipio);
    connect(ui->nbFirst, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { qryDatos->primero(); }); });
    connect(ui->nbPrior, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { qryDatos->anterior(); }); });
    connect(ui->nbNext, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { qryDatos->siguiente(); }); });
    connect(ui->nbLast, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { qryDatos->ultimo(); }); });
}

TfrmMunicipio::~TfrmMunicipio() = default;

QLineEdit* TfrmMunicipio::edBuscar() const { return ui->edBuscar; }
RejillaDatos* TfrmMunicipio::grDatos() const { return ui->grDatos; }
QToolButton* TfrmMunicipio::btnAlta() const { return ui->btnAlta; }
QToolButton* TfrmMunicipio::btnModificar() const { return ui->btnModificar; }
QPushButton* TfrmMunicipio::btnAceptar() const { return ui->btnAceptar; }
QToolButton* TfrmMunicipio::nbFirst() const { return ui->nbFirst; }
QToolButton* TfrmMunicipio::nbPrior() const { return ui->nbPrior; }
QToolButton* TfrmMunicipio::nbNext() const { return ui->nbNext; }
QToolButton* TfrmMunicipio::nbLast() const { return ui->nbLast; }

void TfrmMunicipio::abrir()
{
    qryDatos->abrir();
}

void TfrmMunicipio::FormShow()
{
    TFormIdioma::FormShow();
    ui->edBuscar->setFocus();
}

void TfrmMunicipio::edBuscarChange()
{
    // Trimmed, so a box holding only spaces counts as empty and shows the whole list.
    const QString texto = Recortar(ui->edBuscar->text());
    // The bound controls are switched off while the query is closed and reopened. The catch
    // switches them on again before rethrowing, so a failed reopen does not leave the grid
    // disabled.
    qryDatos->desactivarControles();
    try {
        qryDatos->cerrar();
        // For example, typing "VAL" gives Seleccion + Filtro + Orden with TEXTO = "VAL", which
        // lists every town whose name starts with VAL in any case, ordered by name and then
        // province.
        qryDatos->setSql(texto.isEmpty() ? Seleccion + Orden : Seleccion + Filtro + Orden);
        qryDatos->setParametro(QStringLiteral("TEXTO"), texto);
        qryDatos->abrir();
    } catch (...) {
        qryDatos->activarControles();
        throw;
    }
    qryDatos->activarControles();
}

void TfrmMunicipio::AltaMunicipio()
{
    // The dialog is bound to this same query, so it edits the row that anadir appends next.
    TfrmAltaMunicipio dialogo(qryDatos, true, this);
    // The current ID is kept so that a cancelled addition can put the list back on the row it
    // stood on.
    const QVariant antes = qryDatos->valor(QStringLiteral("ID"));
    ejecutarConAviso([&] {
        qryDatos->anadir();
        // The dialog's reject has already discarded the appended row; volverA only puts the list
        // back on the earlier ID.
        if (dialogo.exec() != QDialog::Accepted) volverA(qryDatos, QStringLiteral("ID"), antes);
    });
    // Runs whether the dialog was accepted or not.
    escribirLista(qryDatos);
}

void TfrmMunicipio::ModificaMunicipio()
{
    // editar on an empty or closed query would start a new row, so modify does nothing there.
    if (!qryDatos->activa() || qryDatos->vacia()) return; // nothing to modify (an edit would add a row)
    TfrmAltaMunicipio dialogo(qryDatos, false, this);
    ejecutarConAviso([&] {
        // If the dialog is left without accepting, its reject discards this edit.
        qryDatos->editar();
        dialogo.exec();
    });
    escribirLista(qryDatos);
}

// ---------------------------------------------------------------- the add/modify dialog

TfrmAltaMunicipio::TfrmAltaMunicipio(Consulta* qryDatos, bool esAlta, QWidget* parent)
    : TFormIdioma(parent), EsAlta(esAlta), ui(std::make_unique<Ui::TfrmAltaMunicipio>()), m_q(qryDatos)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaMunicipio"));
    auto* enlazador = new Enlazador(m_q, this);
    enlazador->enlazar(ui->edPais, QStringLiteral("DESPAIS"), Enlazador::Mayusculas);
    enlazador->enlazar(ui->edProvincia, QStringLiteral("DESPROVINCIA"), Enlazador::Mayusculas);
    enlazador->enlazar(ui->edMunicipio, QStringLiteral("DESMUNIINE"), Enlazador::Mayusculas);
    // Errors from the check, the procedure or the save are shown to the user, and the dialog stays
    // open.
    connect(ui->btnAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnAceptarClick(); }); });
    // Goes through the reject override, so the close button discards the row the same way Esc and
    // the close box do.
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &TfrmAltaMunicipio::reject);
}

TfrmAltaMunicipio::~TfrmAltaMunicipio() = default;

QLineEdit* TfrmAltaMunicipio::edPais() const { return ui->edPais; }
QLineEdit* TfrmAltaMunicipio::edProvincia() const { return ui->edProvincia; }
QLineEdit* TfrmAltaMunicipio::edMunicipio() const { return ui->edMunicipio; }
QPushButton* TfrmAltaMunicipio::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmAltaMunicipio::btnCerrar() const { return ui->btnCerrar; }

void TfrmAltaMunicipio::FormShow()
{
    TFormIdioma::FormShow();
    ui->edPais->setFocus();
}

void TfrmAltaMunicipio::btnAceptarClick()
{
    const struct {
        QLineEdit* caja;
        const char* mensaje;
    } obligatorios[] = {{ui->edPais, "Debe indicar el pais"},
                        {ui->edProvincia, "Debe indicar la provincia"},
                        {ui->edMunicipio, "Debe indicar el municipio"}};
    // The boxes are checked in the order listed; the first empty one gets its message and the
    // focus, and the dialog stays open.
    for (const auto& o : obligatorios) {
        if (Recortar(o.caja->text()).isEmpty()) {
            MostrarMensaje(QString::fromUtf8(o.mensaje), mtError, mbOk);
            o.caja->setFocus();
            return;
        }
    }
    // Only an addition asks spExiste. A modification is not checked, so it cannot be refused for
    // matching its own stored row.
    if (EsAlta) {
        const fb::ResultadoProcedimiento r = dm->procedimiento(spExiste, {{QStringLiteral("PAIS"), ui->edPais->text()},
                                                                          {QStringLiteral("PROVINCIA"), ui->edProvincia->text()},
                                                                          {QStringLiteral("MUNICIPIO"), ui->edMunicipio->text()}});
        // The procedure's EXISTE output equal to "S" is the only answer that refuses the addition.
        if (r.valor(QStringLiteral("EXISTE")).toString() == QLatin1String("S")) {
            MostrarMensaje(QStringLiteral("El municipio ya existe"), mtError, mbOk);
            return;
        }
    }
    // Where to stand afterwards: the saved row itself, not only a town of the same name.
    const QVariantMap fila{{QStringLiteral("DESMUNIINE"), m_q->valor(QStringLiteral("DESMUNIINE"))},
                           {QStringLiteral("DESPROVINCIA"), m_q->valor(QStringLiteral("DESPROVINCIA"))},
                           {QStringLiteral("DESPAIS"), m_q->valor(QStringLiteral("DESPAIS"))}};
    if (!grabarFilaDialogo(m_q)) return; // refused: the dialog stays open on the row
    // Reread so that the new row comes back with its ID and in its sorted place.
    m_q->reabrir();
    // Finds the row by all three columns, not only by a town of the same name.
    m_q->localizar(fila, Consulta::SinMayusculas);
    accept();
}

void TfrmAltaMunicipio::reject()
{
    // Whatever way the dialog is left without accepting, the appended or edited row goes, with a
    // refused change that may still be pending.
    descartarFilaDialogo(m_q);
    TFormIdioma::reject();
}

// ---------------------------------------------------------------- procedures

namespace {

// Runs the window modally; true when the user chose its current row.
bool ejecutarMunicipios(TfrmMunicipio& ventana)
{
    bool elegido = false;
    // Opening inside ejecutarConAviso means a failure to read the list is reported, and elegido
    // stays false.
    ejecutarConAviso([&] {
        ventana.abrir();
        // A choice counts only if the window was accepted and there is a current row to take it
        // from.
        elegido = ventana.exec() == QDialog::Accepted && ventana.qryDatos->activa() && !ventana.qryDatos->vacia();
    });
    return elegido;
}

} // namespace

void MostrarMunicipios()
{
    TfrmMunicipio ventana;
    // The result is ignored: the list is shown only to look through, add and modify.
    ejecutarMunicipios(ventana);
}

bool SeleccionarMunicipio(QString& provincia, QString& municipio, QString& pais, QWidget* padre)
{
    TfrmMunicipio ventana(padre);
    if (!ejecutarMunicipios(ventana)) return false;
    Consulta* q = ventana.qryDatos;
    // Cut to 35 characters and then trimmed; for example, a 40-character province keeps its first
    // 35, less any trailing spaces. The municipality is cut to 30, the country is kept whole.
    provincia = Recortar(q->valor(QStringLiteral("DESPROVINCIA")).toString().left(35));
    municipio = Recortar(q->valor(QStringLiteral("DESMUNIINE")).toString().left(30));
    pais = Recortar(q->valor(QStringLiteral("DESPAIS")).toString());
    return true;
}
