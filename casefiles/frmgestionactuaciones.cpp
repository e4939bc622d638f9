// The action management window; see frmgestionactuaciones.h and actuaciones.h.
#include "frmgestionactuaciones.h"
#include "ui_frmgestionactuaciones.h"

#include "actuaciones.h"
#include "expedientes.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/colores.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/modeloconsulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace {

// Object name that the constructor gives the window and that MostrarGestionActuaciones looks up. A
// second request then brings the open window forward instead of building another.
const QString kNombre = QStringLiteral("frmGestionactuaciones");

// A user is restricted only when personal.solosusexpedientes, once trimmed, is exactly "S". Any
// other value, including an empty one, leaves the user list free.
bool restringido() { return personal.solosusexpedientes.trimmed() == QLatin1String("S"); }

// Pending actions in red, done ones in green; the selected row on the light background.
ColoresFila colorEstado(const RegistroConsulta& r)
{
    ColoresFila c;
    // REALIZADA is trimmed and compared with "S". Any other value, a null one included, counts as
    // pending and is painted red.
    c.texto = r.valor(QStringLiteral("REALIZADA")).toString().trimmed() == QLatin1String("S") ? QColor(Qt::darkGreen) : QColor(Qt::red);
    // The selected row keeps its state colour, so selecting a row does not hide whether it is
    // done.
    c.textoSeleccion = c.texto;
    c.fondoSeleccion = colorDeWindows(0x00F7D8CC);
    return c;
}

// What is typed goes in as capitals.
void mayusculas(QLineEdit* e)
{
    // textEdited fires only on the user's typing, not on setText, so the rewrite below does not
    // call itself again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // Text that is already in capitals is left alone, which avoids a needless setText and
        // cursor jump.
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end, so the old position is put back. Typing "a" after
        // "AB" in "ABC" gives "ABaC" with the cursor at 3; it becomes "ABAC" and the cursor stays
        // at 3.
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
}

} // namespace

TfrmGestionactuaciones::TfrmGestionactuaciones(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmGestionactuaciones>())
{
    ui->setupUi(this);
    setObjectName(kNombre);

    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("tbHerramientas"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_imprimir = barra->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Imprimir"));
    m_imprimir->setObjectName(QStringLiteral("acImprimir"));
    m_cerrar = barra->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Cerrar"));
    m_cerrar->setObjectName(QStringLiteral("acCerrar"));
    // Inserted at index 0 so the toolbar sits above the widgets from the form.
    ui->capa->insertWidget(0, barra);

    // The list is keyed on CODIGO. filtro() passes that key as f.usuario, and btnLimpiarClick
    // clears it.
    ui->cbUsuario->setSqlLista(QStringLiteral("select codigo, usuario from USUARIOS order by usuario"), QStringLiteral("CODIGO"),
                               {QStringLiteral("USUARIO")});
    for (QLineEdit* e : {ui->edCliente, ui->edContrario, ui->edTexto}) mayusculas(e);

    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    // Built per row from NUMERO and ANO. NUMERO 7 and ANO 2024 give "7/2024".
    qryDatos->definirCalculado(QStringLiteral("EXPEDIENTE"), fb::Tipo::Texto, [](const RegistroConsulta& r) {
        return QVariant(r.valor(QStringLiteral("NUMERO")).toString() + QLatin1Char('/') + r.valor(QStringLiteral("ANO")).toString());
    }, 20);
    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas(
        {{.campo = QStringLiteral("EXPEDIENTE"), .titulo = QStringLiteral("Expediente"), .ancho = 90},
         {.campo = QStringLiteral("FECHAACTUACION"), .titulo = QStringLiteral("Fecha"), .ancho = 85, .formato = FormatoColumna::Fecha},
         {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Actuación"), .ancho = 520},
         {.campo = QStringLiteral("TIEMPO"), .titulo = QStringLiteral("Tiempo"), .ancho = 70, .formato = FormatoColumna::Hora},
         {.campo = QStringLiteral("PRECIO"), .titulo = QStringLiteral("Precio"), .ancho = 90, .formato = FormatoColumna::Importe},
         {.campo = QStringLiteral("REALIZADA"), .titulo = QStringLiteral("Realizada"), .ancho = 70, .formato = FormatoColumna::Casilla}});
    ui->grDatos->setColorFila(colorEstado);
    ui->grDatos->setPistaDobleClic(QStringLiteral("Haz doble clic para acceder a la actuación seleccionada"));

    auto* menu = new QMenu(ui->grDatos);
    menu->setObjectName(QStringLiteral("pmRejilla"));
    m_actuacion = menu->addAction(QStringLiteral("Acceder a la actuación"));
    m_actuacion->setObjectName(QStringLiteral("acActuacion"));
    m_expediente = menu->addAction(QStringLiteral("Acceder al expediente"));
    m_expediente->setObjectName(QStringLiteral("acExpediente"));
    ui->grDatos->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped to global coordinates through the grid's viewport.
    connect(ui->grDatos, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& p) { menu->popup(ui->grDatos->viewport()->mapToGlobal(p)); });

    // Wraps a member method in a slot that runs it under ejecutarConAviso. A failing command is
    // then reported instead of leaving the slot.
    auto paso = [this](void (TfrmGestionactuaciones::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(ui->btnConsulta, &QPushButton::clicked, this, paso(&TfrmGestionactuaciones::btnConsultaClick));
    connect(ui->btnLimpiar, &QPushButton::clicked, this, paso(&TfrmGestionactuaciones::btnLimpiarClick));
    connect(ui->btnExcel, &QPushButton::clicked, this, paso(&TfrmGestionactuaciones::btnExcelClick));
    connect(ui->btnHtml, &QPushButton::clicked, this, paso(&TfrmGestionactuaciones::btnHtmlClick));
    connect(m_imprimir, &QAction::triggered, this, paso(&TfrmGestionactuaciones::btnImprimirClick));
    // Close is connected directly, without the reporting wrapper.
    connect(m_cerrar, &QAction::triggered, this, &QWidget::close);
    connect(m_actuacion, &QAction::triggered, this, paso(&TfrmGestionactuaciones::acActuacionClick));
    connect(m_expediente, &QAction::triggered, this, paso(&TfrmGestionactuaciones::acExpedienteClick));
    // A double click does the same as "Acceder a la actuación".
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, paso(&TfrmGestionactuaciones::acActuacionClick));
}

TfrmGestionactuaciones::~TfrmGestionactuaciones() = default;

EditorFecha* TfrmGestionactuaciones::edDesde() const { return ui->edDesde; }
EditorFecha* TfrmGestionactuaciones::edHasta() const { return ui->edHasta; }
QLineEdit* TfrmGestionactuaciones::edCliente() const { return ui->edCliente; }
QLineEdit* TfrmGestionactuaciones::edContrario() const { return ui->edContrario; }
QLineEdit* TfrmGestionactuaciones::edTexto() const { return ui->edTexto; }
ComboBusqueda* TfrmGestionactuaciones::cbUsuario() const { return ui->cbUsuario; }
QRadioButton* TfrmGestionactuaciones::rbPendientes() const { return ui->rbPendientes; }
QRadioButton* TfrmGestionactuaciones::rbRealizadas() const { return ui->rbRealizadas; }
QRadioButton* TfrmGestionactuaciones::rbTodas() const { return ui->rbTodas; }
QRadioButton* TfrmGestionactuaciones::rbExpediente() const { return ui->rbExpediente; }
QRadioButton* TfrmGestionactuaciones::rbEstado() const { return ui->rbEstado; }
QRadioButton* TfrmGestionactuaciones::rbFecha() const { return ui->rbFecha; }
QPushButton* TfrmGestionactuaciones::btnConsulta() const { return ui->btnConsulta; }
QPushButton* TfrmGestionactuaciones::btnLimpiar() const { return ui->btnLimpiar; }
QPushButton* TfrmGestionactuaciones::btnExcel() const { return ui->btnExcel; }
QPushButton* TfrmGestionactuaciones::btnHtml() const { return ui->btnHtml; }
QAction* TfrmGestionactuaciones::acImprimir() const { return m_imprimir; }
QAction* TfrmGestionactuaciones::acCerrar() const { return m_cerrar; }
QAction* TfrmGestionactuaciones::acActuacion() const { return m_actuacion; }
QAction* TfrmGestionactuaciones::acExpediente() const { return m_expediente; }
RejillaDatos* TfrmGestionactuaciones::grDatos() const { return ui->grDatos; }

FiltroActuaciones TfrmGestionactuaciones::filtro() const
{
    FiltroActuaciones f;
    f.desde = ui->edDesde->fecha();
    f.hasta = ui->edHasta->fecha();
    // When neither Pendientes nor Realizadas is checked, the state falls to Todas. Likewise the
    // order falls to Fecha unless Expediente or Estado is checked.
    f.estado = ui->rbPendientes->isChecked()   ? EstadoActuaciones::Pendientes
               : ui->rbRealizadas->isChecked() ? EstadoActuaciones::Realizadas
                                               : EstadoActuaciones::Todas;
    f.orden = ui->rbExpediente->isChecked() ? OrdenActuaciones::Expediente
              : ui->rbEstado->isChecked()   ? OrdenActuaciones::Estado
                                            : OrdenActuaciones::Fecha;
    f.usuario = ui->cbUsuario->clave();
    f.texto = ui->edTexto->text();
    f.cliente = ui->edCliente->text();
    f.contrario = ui->edContrario->text();
    return f;
}

void TfrmGestionactuaciones::abrirSentencia(const SentenciaSQL& s)
{
    // The query is closed before its SQL and parameters change, then reopened. Each listing
    // replaces the previous rows.
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
}

void TfrmGestionactuaciones::listarAlAbrir()
{
    // Unrestricted users see every action at once. Restricted users get their own user fixed in
    // the combo, with the combo and its label disabled, and then the normal filtered query, so
    // their list always carries their user.
    if (!restringido()) {
        abrirSentencia(SentenciaTodasActuaciones(personal.solosusexpedientes, personal.CodUsuario, false));
        return;
    }
    ui->cbUsuario->setClave(personal.CodUsuario);
    ui->cbUsuario->setEnabled(false);
    ui->lbUsuario->setEnabled(false);
    btnConsultaClick();
}

void TfrmGestionactuaciones::btnConsultaClick()
{
    // Both the filters and the user's restriction settings go to the statement builder.
    abrirSentencia(SentenciaGestionActuaciones(filtro(), personal.solosusexpedientes, personal.CodUsuario));
}

void TfrmGestionactuaciones::btnLimpiarClick()
{
    // Text filters and dates are cleared; the state and order choices keep their values.
    for (QLineEdit* e : {ui->edCliente, ui->edContrario, ui->edTexto}) e->clear();
    ui->edDesde->limpiar();
    ui->edHasta->limpiar();
    // A restricted user keeps his own user.
    if (!restringido()) ui->cbUsuario->setClave(QVariant());
    ui->cbUsuario->setFocus();
    // Lists through SentenciaTodasActuaciones with true, not through the filters. listarAlAbrir
    // passes false here.
    abrirSentencia(SentenciaTodasActuaciones(personal.solosusexpedientes, personal.CodUsuario, true));
}

void TfrmGestionactuaciones::btnExcelClick()
{
    ExportarATemporal(*ui->grDatos, FormatoExportacion::Excel);
}

void TfrmGestionactuaciones::btnHtmlClick()
{
    ExportarATemporal(*ui->grDatos, FormatoExportacion::Html);
}

informe::FuentesInforme TfrmGestionactuaciones::fuentesInforme() const
{
    // The model is set to Rango::Todas, so every row of qryDatos reaches the report under
    // fsActuaciones.
    ModeloConsulta todas(qryDatos);
    todas.setRango(ModeloConsulta::Rango::Todas);
    informe::FuentesInforme f;
    f.registrar(QStringLiteral("fsActuaciones"), &todas);
    f.registrarEmpresa(QStringLiteral("fsEmpresActu"));
    return f;
}

void TfrmGestionactuaciones::btnImprimirClick()
{
    MostrarInforme(QStringLiteral("\\informes\\actuaciones.fr3"), fuentesInforme(), VentanaInforme::Reutilizada);
}

void TfrmGestionactuaciones::acActuacionClick()
{
    // Nothing happens without an open query and a current row.
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    AbrirActuacion(qryDatos->valor(QStringLiteral("CODEXPEDIENTE")).toInt(), qryDatos->valor(QStringLiteral("CODIGO")).toInt(),
                   qryDatos->valor(QStringLiteral("NUMERO")).toString(), qryDatos->valor(QStringLiteral("ANO")).toString());
    // qryDatos is reloaded after the action is opened.
    RefrescarQuery(qryDatos);
}

void TfrmGestionactuaciones::acExpedienteClick()
{
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    AbrirExpediente(qryDatos->valor(QStringLiteral("CODEXPEDIENTE")).toInt());
}

void MostrarGestionActuaciones()
{
    // An open window is shown again without listing again.
    if (auto* f = VentanaAbierta<TfrmGestionactuaciones>(kNombre)) {
        MostrarHija(f);
        return;
    }
    auto* f = new TfrmGestionactuaciones;
    // The list is read before the window is shown. If reading fails, the window is deleted and
    // nothing appears.
    if (!ejecutarConAviso([f] { f->listarAlAbrir(); })) {
        delete f;
        return;
    }
    // The window is maximised only when MostrarHija returns a sub-window.
    if (QMdiSubWindow* sw = MostrarHija(f)) sw->showMaximized();
}
