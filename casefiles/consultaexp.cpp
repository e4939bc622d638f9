// The case-file query window; see consultaexp.h.
#include "consultaexp.h"

#include "ui_consultaexp.h"

#include "exportarrejilla.h"
#include "expedientes.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/colores.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/util/utilidades.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>

namespace {

// This is the window's object name. MostrarConsultaExpedientes looks the open window up by it,
// which keeps the window to one instance.
const QString kNombre = QStringLiteral("frmConsultaExp");

// Closed case files in green, open ones in black; the selected row on the light background.
ColoresFila colorEstado(const RegistroConsulta& r)
{
    ColoresFila c;
    // Only S, with blanks ignored, counts as closed; N, null or anything else is drawn as open.
    const bool cerrado = r.valor(QStringLiteral("CERRADO")).toString().trimmed() == QLatin1String("S");
    // Normal and selected rows share the text colour, so the state stays visible on the selected
    // row.
    c.texto = c.textoSeleccion = cerrado ? colorDeWindows(0x00008000) : QColor(Qt::black);
    c.fondoSeleccion = colorDeWindows(0x00F7D8CC);
    return c;
}

} // namespace

QString TextoIntervienen(const QString& nombreCliente, const QString& nombreContrario)
{
    // The client's name is trimmed before the dots are added. The opposing party's name is
    // appended as read, untrimmed and unpadded.
    return QStringLiteral("Cliente: ") + CompletarDerecha(nombreCliente.trimmed(), 60, QLatin1Char('.'))
           + QStringLiteral(" Contrario: ") + nombreContrario;
}

TfrmConsultaExp::TfrmConsultaExp(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmConsultaExp>())
{
    ui->setupUi(this);
    setObjectName(kNombre);

    // The toolbar is made in code and put first in the form's layout, above the designer's
    // widgets. Its actions are kept in m_imprimir and m_cerrar for the accessors and connections.
    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("tbHerramientas"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_imprimir = barra->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Imprimir"));
    m_imprimir->setObjectName(QStringLiteral("acImprimir"));
    m_cerrar = barra->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Cerrar"));
    m_cerrar->setObjectName(QStringLiteral("acCerrar"));
    ui->capa->insertWidget(0, barra);

    // Each combo lists a table's rows, keeps CODIGO as its key and shows the named column. The
    // case-type list leaves out codes of 0 or less.
    ui->cbTipoAsunto->setSqlLista(QStringLiteral("select * from TIPO_ASUNTO order by descripcion"), QStringLiteral("CODIGO"),
                                  {QStringLiteral("DESCRIPCION")});
    ui->cbProcedimiento->setSqlLista(QStringLiteral("select * from TIPO_PROCEDIMIENTOS order by descripcion"),
                                     QStringLiteral("CODIGO"), {QStringLiteral("DESCRIPCION")});
    ui->cbTipoExpediente->setSqlLista(QStringLiteral("select * from TIPO_EXPEDIENTES where codigo > 0 order by descripcion"),
                                      QStringLiteral("CODIGO"), {QStringLiteral("DESCRIPCION")});
    ui->cbUsuario->setSqlLista(QStringLiteral("select codigo, usuario from USUARIOS order by usuario"), QStringLiteral("CODIGO"),
                               {QStringLiteral("USUARIO")});
    // A restricted user cannot pick another user: the combo and its label are disabled. consulta()
    // reads the combo only while it is enabled, so the condition falls back to the user's own
    // code.
    const bool restringido = personal.solosusexpedientes.trimmed() == QLatin1String("S");
    ui->cbUsuario->setEnabled(!restringido);
    ui->lblUsuario->setEnabled(!restringido);

    // The query is owned by the window. Its two calculated fields are computed from each row's
    // columns when read.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->definirCalculado(QStringLiteral("EXPEDIENTE"), fb::Tipo::Texto, [](const RegistroConsulta& r) {
        // The result is NUMERO, a slash and ANO as text; for example, number 12 and year 7 give
        // 12/7.
        return QVariant(r.valor(QStringLiteral("NUMERO")).toString() + QLatin1Char('/') + r.valor(QStringLiteral("ANO")).toString());
    }, 20);
    qryDatos->definirCalculado(QStringLiteral("INTERVIENEN"), fb::Tipo::Texto, [](const RegistroConsulta& r) {
        return QVariant(TextoIntervienen(r.valor(QStringLiteral("NOMBRECLIENTE")).toString(),
                                         r.valor(QStringLiteral("NOMBRECONTRARIO")).toString()));
    }, 150);
    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas({{.campo = QStringLiteral("EXPEDIENTE"), .titulo = QStringLiteral("Expediente"), .ancho = 90},
                              {.campo = QStringLiteral("FECHAALTA"), .titulo = QStringLiteral("Fecha Expediente"), .ancho = 110,
                               .formato = FormatoColumna::Fecha},
                              {.campo = QStringLiteral("TIPO_EXPEDIENTE"), .titulo = QStringLiteral("Tipo Expediente"), .ancho = 180},
                              {.campo = QStringLiteral("REFPROPIA"), .titulo = QStringLiteral("Referencia Propia"), .ancho = 130},
                              {.campo = QStringLiteral("REFCLIENTE"), .titulo = QStringLiteral("Referencia cliente"), .ancho = 130},
                              {.campo = QStringLiteral("CERRADO"), .titulo = QStringLiteral("Cerrado"), .ancho = 60,
                               .formato = FormatoColumna::Casilla}});
    // The line under each row is the INTERVIENEN field, so it follows TextoIntervienen's layout.
    ui->grDatos->setVistaPrevia([](const RegistroConsulta& r) { return r.valor(QStringLiteral("INTERVIENEN")).toString(); });
    ui->grDatos->setColorFila(colorEstado);
    ui->grDatos->setPistaDobleClic(QStringLiteral("Doble click para ver el expediente"));
    MenuExportarRejilla(ui->grDatos);

    // paso turns a member function into a slot that runs it through ejecutarConAviso, so a failure
    // in a command is reported instead of leaving the slot. Closing the window is connected
    // directly, without this wrapper.
    auto paso = [this](void (TfrmConsultaExp::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(ui->btnBuscar, &QPushButton::clicked, this, paso(&TfrmConsultaExp::btnBuscarClick));
    connect(ui->btnLimpiar, &QPushButton::clicked, this, paso(&TfrmConsultaExp::btnLimpiarClick));
    connect(ui->btnExcel, &QPushButton::clicked, this, paso(&TfrmConsultaExp::btnExcelClick));
    connect(m_imprimir, &QAction::triggered, this, paso(&TfrmConsultaExp::btnImprimirClick));
    connect(m_cerrar, &QAction::triggered, this, &QWidget::close);
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, paso(&TfrmConsultaExp::grDatosDblClick));
}

TfrmConsultaExp::~TfrmConsultaExp() = default;

QLineEdit* TfrmConsultaExp::edNumero() const { return ui->edNumero; }
QLineEdit* TfrmConsultaExp::edAno() const { return ui->edAno; }
QLineEdit* TfrmConsultaExp::edCliente() const { return ui->edCliente; }
QLineEdit* TfrmConsultaExp::edContrario() const { return ui->edContrario; }
QLineEdit* TfrmConsultaExp::edRefPropia() const { return ui->edRefPropia; }
QLineEdit* TfrmConsultaExp::edRefCliente() const { return ui->edRefCliente; }
QLineEdit* TfrmConsultaExp::edAutos() const { return ui->edAutos; }
EditorFecha* TfrmConsultaExp::edDesde() const { return ui->edDesde; }
EditorFecha* TfrmConsultaExp::edHasta() const { return ui->edHasta; }
ComboBusqueda* TfrmConsultaExp::cbTipoAsunto() const { return ui->cbTipoAsunto; }
ComboBusqueda* TfrmConsultaExp::cbProcedimiento() const { return ui->cbProcedimiento; }
ComboBusqueda* TfrmConsultaExp::cbTipoExpediente() const { return ui->cbTipoExpediente; }
ComboBusqueda* TfrmConsultaExp::cbUsuario() const { return ui->cbUsuario; }
QLabel* TfrmConsultaExp::lblUsuario() const { return ui->lblUsuario; }
QComboBox* TfrmConsultaExp::cbEstado() const { return ui->cbEstado; }
QComboBox* TfrmConsultaExp::cbOrden() const { return ui->cbOrden; }
QPushButton* TfrmConsultaExp::btnBuscar() const { return ui->btnBuscar; }
QPushButton* TfrmConsultaExp::btnLimpiar() const { return ui->btnLimpiar; }
QPushButton* TfrmConsultaExp::btnExcel() const { return ui->btnExcel; }
QAction* TfrmConsultaExp::acImprimir() const { return m_imprimir; }
QAction* TfrmConsultaExp::acCerrar() const { return m_cerrar; }
RejillaDatos* TfrmConsultaExp::grDatos() const { return ui->grDatos; }

ConsultaExpedientes TfrmConsultaExp::consulta() const
{
    ConsultaExpedientes c;
    CriteriosExpediente& k = c.criterios;
    k.numero = ui->edNumero->text();
    k.ano = ui->edAno->text();
    k.cliente = ui->edCliente->text();
    k.contrario = ui->edContrario->text();
    k.refPropia = ui->edRefPropia->text();
    k.refCliente = ui->edRefCliente->text();
    k.autos = ui->edAutos->text();
    k.tipoAsunto = ui->cbTipoAsunto->clave();
    k.tipoProcedimiento = ui->cbProcedimiento->clave();
    k.tipoExpediente = ui->cbTipoExpediente->clave();
    if (ui->cbUsuario->isEnabled()) k.usuario = ui->cbUsuario->clave();
    c.estado = ui->cbEstado->currentIndex() == 1   ? EstadoExpedientes::Pendientes
               : ui->cbEstado->currentIndex() == 2 ? EstadoExpedientes::Cerrados
                                                   : EstadoExpedientes::Todos;
    c.orden = ui->cbOrden->currentIndex() == 1 ? OrdenConsultaExpedientes::Cliente : OrdenConsultaExpedientes::Numero;
    c.desde = ui->edDesde->fecha();
    c.hasta = ui->edHasta->fecha();
    return c;
}

// Replaces the grid's contents with the opening statement. qryDatos is closed, given the new
// statement and parameters, and reopened, the same sequence btnBuscarClick uses.
void TfrmConsultaExp::listarTodos()
{
    const SentenciaSQL s = SentenciaConsultaInicial(personal.solosusexpedientes, personal.CodUsuario);
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
}

void TfrmConsultaExp::btnBuscarClick()
{
    // The user's restriction flag and code are read at each click, together with the filters; a
    // changed filter shows only after a new search.
    const SentenciaSQL s = SentenciaConsultaExpedientes(consulta(), personal.solosusexpedientes, personal.CodUsuario);
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
}

void TfrmConsultaExp::btnLimpiarClick()
{
    for (QLineEdit* e : {ui->edNumero, ui->edAno, ui->edCliente, ui->edContrario, ui->edRefPropia, ui->edRefCliente, ui->edAutos})
        e->clear();
    ui->edDesde->limpiar();
    ui->edHasta->limpiar();
    for (ComboBusqueda* c : {ui->cbTipoAsunto, ui->cbProcedimiento, ui->cbTipoExpediente, ui->cbUsuario}) c->setClave(QVariant());
    ui->cbEstado->setCurrentIndex(0);
    ui->cbOrden->setCurrentIndex(0);
    ui->edCliente->setFocus();
    listarTodos();
}

void TfrmConsultaExp::btnExcelClick()
{
    ExportarATemporal(*ui->grDatos, FormatoExportacion::Excel);
}

informe::FuentesInforme TfrmConsultaExp::fuentesInforme() const
{
    // Every field of the listed case files, the calculated ones included.
    ModeloConsulta todas(qryDatos);
    todas.setRango(ModeloConsulta::Rango::Todas);
    informe::FuentesInforme f;
    f.registrar(QStringLiteral("fsConsulta"), &todas);
    f.registrarEmpresa(QStringLiteral("fsEmpresaConsulta"));
    return f;
}

void TfrmConsultaExp::btnImprimirClick()
{
    MostrarInforme(QStringLiteral("\\informes\\consulta.fr3"), fuentesInforme(), VentanaInforme::Reutilizada);
}

void TfrmConsultaExp::grDatosDblClick()
{
    // Nothing happens when the query is closed or has no current row; otherwise the case file is
    // opened by the row's CODIGO.
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    AbrirExpediente(qryDatos->valor(QStringLiteral("CODIGO")).toInt());
}

void MostrarConsultaExpedientes()
{
    // An already open window is only brought forward, keeping its filters and results.
    auto* f = VentanaAbierta<TfrmConsultaExp>(kNombre);
    if (f) {
        MostrarHija(f);
        return;
    }
    f = new TfrmConsultaExp;
    // The opening list is loaded before the window is shown. If loading fails, the window is
    // deleted without being shown.
    if (!ejecutarConAviso([f] { f->listarTodos(); })) {
        delete f;
        return;
    }
    // The window is maximised only when MostrarHija returns the subwindow.
    if (QMdiSubWindow* sw = MostrarHija(f)) sw->showMaximized();
}
