// The catalogue of predefined actions; see frmactupredefinidas.h and actuacionespredefinidas.h.
#include "frmactupredefinidas.h"

#include "actuacionespredefinidas.h"
#include "gruposactuaciones.h"
#include "reglasactuaciones.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/utilidades.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// kNombre is both the window's object name and the key that MostrarActuacionesPredefinidas passes
// to VentanaAbierta to find an open instance, so the two uses must stay the same string.
const QString kNombre = QStringLiteral("frmActuPredefinidas");
// This text appears twice: as the wrapped hint at the top of the titles page and as the tooltip of
// that page's tab.
const QString kPistaTitulos = QStringLiteral(
    "Las actuaciones guardan el título de su grupo: al cambiar un título, las actuaciones ya grabadas "
    "conservan el anterior y sólo aparecen en la pestaña que lleve ese título.");

// Creates a button parented to padre, gives it the object name used to find it later and appends
// it to capa; the caller keeps the returned pointer.
QPushButton* boton(QWidget* padre, QLayout* capa, const char* nombre, const QString& texto)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    capa->addWidget(b);
    return b;
}

// The title boxes of one family in a group box, bound to its one-row table.
QList<QLineEdit*> cajasTitulos(QWidget* padre, QLayout* capa, const QString& titulo, const QString& prefijo, int n)
{
    auto* grupo = new QGroupBox(titulo, padre);
    auto* rejilla = new QGridLayout(grupo);
    QList<QLineEdit*> cajas;
    for (int i = 0; i < n; ++i) {
        auto* e = new QLineEdit(grupo);
        // Names run from 1, for example edTrabajo1 to edTrabajo17, the same numbering as the GRUPO
        // columns the boxes are bound to in the constructor.
        e->setObjectName(QStringLiteral("%1%2").arg(prefijo).arg(i + 1));
        e->setMaxLength(30);
        auto* l = new QLabel(QStringLiteral("Grupo %1").arg(i + 1), grupo);
        l->setBuddy(e);
        // Boxes fill columns of nine rows, each label to the left of its box. For 18 boxes, i = 9
        // goes to row 0 with its label in column 2 and its box in column 3. For 17 boxes the last
        // column has eight rows.
        const int fila = i % 9;
        const int columna = (i / 9) * 2;
        rejilla->addWidget(l, fila, columna);
        rejilla->addWidget(e, fila, columna + 1);
        cajas << e;
    }
    capa->addWidget(grupo);
    return cajas;
}

} // namespace

TfrmActuPredefinidas::TfrmActuPredefinidas(QWidget* parent) : TFormIdioma(parent)
{
    setObjectName(kNombre);
    setWindowTitle(QStringLiteral("Actuaciones predefinidas"));
    auto* capa = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral(" ACTUACIONES PREDEFINIDAS"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fuente = titulo->font();
    fuente.setPointSize(12);
    fuente.setBold(true);
    titulo->setFont(fuente);
    capa->addWidget(titulo);

    // The titles page becomes one more tab of pnGrupos->pcFamilias. Switching to it is therefore a
    // group change, and paginaCambiada reacts to it.
    pnGrupos = new PestanasGrupos(this);
    pnGrupos->grDatos->setPistaDobleClic(QStringLiteral("Haz doble clic para acceder a la actuacion seleccionada"));
    capa->addWidget(pnGrupos, 1);

    // The page of the group titles.
    tsTitulos = new QWidget;
    tsTitulos->setObjectName(QStringLiteral("tsTitulos"));
    auto* capaTitulos = new QVBoxLayout(tsTitulos);
    auto* pista = new QLabel(kPistaTitulos, tsTitulos);
    pista->setObjectName(QStringLiteral("lblPistaTitulos"));
    pista->setWordWrap(true);
    capaTitulos->addWidget(pista);
    auto* familias = new QHBoxLayout;
    // The 18 fidelización boxes and 17 trabajo boxes give the 35 group titles; both group boxes
    // sit side by side in one horizontal layout.
    edFidelizacion = cajasTitulos(tsTitulos, familias, QStringLiteral("Ordenes de Fidelización"), QStringLiteral("edFidelizacion"), 18);
    edTrabajo = cajasTitulos(tsTitulos, familias, QStringLiteral("Ordenes de Trabajo"), QStringLiteral("edTrabajo"), 17);
    capaTitulos->addLayout(familias);
    auto* botonesTitulos = new QHBoxLayout;
    botonesTitulos->addStretch();
    btnGuardar = boton(tsTitulos, botonesTitulos, "btnGuardar", QStringLiteral("Guardar"));
    btnCancelar = boton(tsTitulos, botonesTitulos, "btnCancelar", QStringLiteral("Cancelar"));
    capaTitulos->addLayout(botonesTitulos);
    capaTitulos->addStretch();
    const int i = pnGrupos->pcFamilias->addTab(tsTitulos, QStringLiteral("Definir titulos de los grupos"));
    pnGrupos->pcFamilias->setTabToolTip(i, kPistaTitulos);

    qTab_fideliza = new Consulta(this, QStringLiteral("qTab_fideliza"));
    qTab_trabajo = new Consulta(this, QStringLiteral("qTab_trabajo"));
    qTab_fideliza->setSql(QStringLiteral("select * from TAB_FIDELIZACION"));
    qTab_trabajo->setSql(QStringLiteral("select * from TAB_TRABAJO"));
    m_fideliza = new Enlazador(qTab_fideliza, this);
    m_trabajo = new Enlazador(qTab_trabajo, this);
    // Both title tables are cached and updated by their ID key. Typing in the bound boxes only
    // leaves pending changes, which btnGuardarClick applies and btnCancelarClick drops.
    for (auto [q, tabla] : {std::pair{qTab_fideliza, "TAB_FIDELIZACION"}, std::pair{qTab_trabajo, "TAB_TRABAJO"}}) {
        q->setEnCache(true);
        q->setTablaActualizacion(QLatin1String(tabla), {QStringLiteral("ID")});
    }
    // Box n of a family is bound to column GRUPO(n+1) of that family's single row.
    for (int n = 0; n < edFidelizacion.size(); ++n) m_fideliza->enlazar(edFidelizacion.at(n), QStringLiteral("GRUPO%1").arg(n + 1));
    for (int n = 0; n < edTrabajo.size(); ++n) m_trabajo->enlazar(edTrabajo.at(n), QStringLiteral("GRUPO%1").arg(n + 1));

    auto* botones = new QHBoxLayout;
    btnAlta = boton(this, botones, "btnAlta", QStringLiteral("&Alta"));
    btnBorrar = boton(this, botones, "btnBorrar", QStringLiteral("&Borrar"));
    btnModificar = boton(this, botones, "btnModificar", QStringLiteral("&Modificar"));
    btnExcel = boton(this, botones, "btnExcel", QStringLiteral("&Excel"));
    botones->addStretch();
    btnSalir = boton(this, botones, "btnSalir", QStringLiteral("&Salir"));
    capa->addLayout(botones);

    // paso wraps a member command in a slot that runs it under ejecutarConAviso, so an exception
    // from the command is shown to the user instead of leaving the slot.
    auto paso = [this](void (TfrmActuPredefinidas::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(btnAlta, &QPushButton::clicked, this, paso(&TfrmActuPredefinidas::btnAltaClick));
    connect(btnBorrar, &QPushButton::clicked, this, paso(&TfrmActuPredefinidas::btnBorrarClick));
    connect(btnModificar, &QPushButton::clicked, this, paso(&TfrmActuPredefinidas::btnModificarClick));
    connect(btnExcel, &QPushButton::clicked, this, paso(&TfrmActuPredefinidas::btnExcelClick));
    connect(btnGuardar, &QPushButton::clicked, this, paso(&TfrmActuPredefinidas::btnGuardarClick));
    connect(btnCancelar, &QPushButton::clicked, this, paso(&TfrmActuPredefinidas::btnCancelarClick));
    // Salir closes the window directly, without ejecutarConAviso.
    connect(btnSalir, &QPushButton::clicked, this, &QWidget::close);
    // A double click on a row of the grid runs the same command as Modificar.
    connect(pnGrupos->grDatos, &RejillaDatos::dobleClic, this, paso(&TfrmActuPredefinidas::btnModificarClick));
    // Each tab change re-evaluates which list commands apply.
    connect(pnGrupos, &PestanasGrupos::grupoCambiado, this, [this] { paginaCambiada(); });
    resize(900, 620);
}

void TfrmActuPredefinidas::abrir()
{
    // The title tables are reopened before leerTitulos so the tabs take the stored titles before
    // the current group is listed.
    for (Consulta* q : {qTab_fideliza, qTab_trabajo}) q->reabrir();
    pnGrupos->leerTitulos();
    pnGrupos->listar();
    paginaCambiada();
}

void TfrmActuPredefinidas::paginaCambiada()
{
    // The four list commands are enabled only on a group tab (enFamilia true) and disabled on the
    // titles page.
    const bool lista = pnGrupos->enFamilia();
    for (QPushButton* b : {btnAlta, btnBorrar, btnModificar, btnExcel}) b->setEnabled(lista);
}

void TfrmActuPredefinidas::volverAFamilias()
{
    pnGrupos->leerTitulos();
    // listar is also called right after, so the list is refreshed even when this tab was already
    // the current one.
    pnGrupos->pcFamilias->setCurrentWidget(pnGrupos->tsFidelizacion); // lists it when it changes
    pnGrupos->listar();
    paginaCambiada();
}

void TfrmActuPredefinidas::btnAltaClick()
{
    // On the titles page the command does nothing.
    if (!pnGrupos->enFamilia()) return;
    // NuevaActuacionPredefinida returns the code it saved, or 0. The list is refreshed either way
    // and irA moves to that code.
    const int codigo = NuevaActuacionPredefinida(pnGrupos->grupoActual());
    pnGrupos->listar();
    pnGrupos->irA(codigo);
}

void TfrmActuPredefinidas::btnModificarClick()
{
    const int codigo = pnGrupos->codigoActual();
    // When codigoActual gives 0, the command ends here without opening the editor.
    if (codigo == 0) return;
    // The result is not checked: the list is refreshed and the cursor returns to the same code
    // whether or not anything was saved.
    ModificarActuacionPredefinida(codigo);
    pnGrupos->listar();
    pnGrupos->irA(codigo);
}

void TfrmActuPredefinidas::btnBorrarClick()
{
    const int codigo = pnGrupos->codigoActual();
    if (codigo == 0) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar la actuación seleccionada?"), mtConfirmacion, mbSi | mbNo) != mrSi)
        return;
    // The delete runs in its own unit of work. If ejecutar throws, confirmar is never reached and
    // paso's ejecutarConAviso shows the exception.
    UnidadTrabajo uow;
    // Only the ACTUACIONES row with this CODIGO is deleted here.
    dm->ejecutar(QStringLiteral("delete from ACTUACIONES where CODIGO = :CODIGO"), {{QStringLiteral("CODIGO"), codigo}});
    uow.confirmar();
    pnGrupos->listar();
}

void TfrmActuPredefinidas::btnExcelClick()
{
    // Exports the grid of the current group, as shown, to a temporary Excel file.
    ExportarATemporal(*pnGrupos->grDatos, FormatoExportacion::Excel);
}

void TfrmActuPredefinidas::btnGuardarClick()
{
    // All 35 boxes are checked, fidelización first. The first one that is blank after Recortar
    // gets the focus, and nothing is written.
    for (QLineEdit* e : edFidelizacion + edTrabajo) {
        if (Recortar(e->text()).isEmpty()) {
            MostrarMensaje(QStringLiteral("Todos los grupos deben tener un título."), mtInformacion, mbOk);
            e->setFocus();
            return;
        }
    }
    // The typed texts are copied in box order before writing, because the catch block reopens both
    // tables and would otherwise lose them.
    QStringList escritos;
    for (QLineEdit* e : edFidelizacion + edTrabajo) escritos << e->text();
    try {
        UnidadTrabajo uow;
        // Both tables' pending changes are applied inside one unit of work, so they are committed
        // together by the single confirmar.
        for (Consulta* q : {qTab_fideliza, qTab_trabajo}) q->aplicarActualizaciones(Consulta::AlFallar::Conservar);
        uow.confirmar();
    } catch (...) {
        // Nothing was stored: both tables are read again and keep what the user typed.
        for (Consulta* q : {qTab_fideliza, qTab_trabajo}) {
            // Each table drops its pending changes and is read again, so its row matches what is
            // stored.
            q->cancelarActualizaciones();
            q->reabrir();
        }
        const QList<QLineEdit*> cajas = edFidelizacion + edTrabajo;
        for (int i = 0; i < cajas.size(); ++i) {
            QLineEdit* e = cajas.at(i);
            const bool fideliza = i < edFidelizacion.size();
            Consulta* q = fideliza ? qTab_fideliza : qTab_trabajo;
            // A flat index maps to its column within its family. With 18 fidelización boxes, i =
            // 20 is a trabajo box and n = 20 − 18 + 1 = 3, which is GRUPO3.
            const int n = fideliza ? i + 1 : i - edFidelizacion.size() + 1;
            // A box whose reopened value already equals the typed text is skipped. The others are
            // written back through their enlazador, so the row again holds what the user typed.
            if (q->valor(QStringLiteral("GRUPO%1").arg(n)).toString() == escritos.at(i)) continue;
            (fideliza ? m_fideliza : m_trabajo)->escribir(e, QStringLiteral("GRUPO%1").arg(n), escritos.at(i));
        }
        // The rethrow lets ejecutarConAviso show the failure. volverAFamilias is not reached, so
        // the titles page stays open.
        throw;
    }
    // After a successful save, the tabs are re-captioned with the new titles and the first family
    // is shown.
    volverAFamilias();
}

void TfrmActuPredefinidas::btnCancelarClick()
{
    // Pending edits are dropped before reopening, so the boxes show the stored titles again.
    for (Consulta* q : {qTab_fideliza, qTab_trabajo}) {
        q->cancelarActualizaciones();
        q->reabrir();
    }
    volverAFamilias();
}

void MostrarActuacionesPredefinidas()
{
    // An instance already open under kNombre is reused; otherwise a new one is created.
    auto* f = VentanaAbierta<TfrmActuPredefinidas>(kNombre);
    const bool nueva = f == nullptr;
    if (nueva) f = new TfrmActuPredefinidas;
    // If abrir fails, a window created here is deleted. A window that was already open stays as it
    // was and is not shown again.
    if (!ejecutarConAviso([f] { f->abrir(); })) {
        if (nueva) delete f;
        return;
    }
    // Reached only after abrir succeeded.
    MostrarHija(f);
}
