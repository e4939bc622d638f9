// The case list; see listadoexpedientes.h.
#include "listadoexpedientes.h"

#include "ui_listadoexpedientes.h"

#include "buscaexpediente.h"
#include "condicionesexpediente.h"
#include "exportarrejilla.h"
#include "expedientes.h"
#include "core/bases/rechazoborrado.h"
#include "core/servicios/serviciosexpediente.h"

#include "core/bases/politicaregistro.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/colores.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QMdiSubWindow>

namespace {

// The same name is used by setObjectName and by the VentanaAbierta lookup in
// MostrarListadoExpedientes. That shared name is what keeps the list to one window.
const QString kNombre = QStringLiteral("frmListadoExpedientes");

// Closed case files in green; the selected row on the program's light background.
ColoresFila colorCerrados(const RegistroConsulta& r)
{
    ColoresFila c;
    // CERRADO is trimmed and compared with "S". Any other value, null included, returns the
    // default ColoresFila, so the row keeps the grid's usual colours.
    if (r.valor(QStringLiteral("CERRADO")).toString().trimmed() != QLatin1String("S")) return c;
    c.texto = c.textoSeleccion = colorDeWindows(0x00008000);
    c.fondo = QColor(Qt::white);
    c.fondoSeleccion = colorDeWindows(0x00F7D8CC);
    return c;
}

} // namespace

TfrmListadoExpedientes::TfrmListadoExpedientes(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmListadoExpedientes>())
{
    ui->setupUi(this);
    setObjectName(kNombre);
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    // The only update statement is the delete, keyed by the row's old CODIGO. btnBorrarClick marks
    // the row with borrar and then applies it.
    qryDatos->setEnCache(true);
    Consulta::Actualizacion borrado;
    borrado.borrar = QStringLiteral("delete from EXPEDIENTES where CODIGO = :OLD_CODIGO");
    qryDatos->setActualizacion(borrado);
    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas({{.campo = QStringLiteral("NUMERO"), .titulo = QStringLiteral("Numero"), .ancho = 70},
                              {.campo = QStringLiteral("ANO"), .titulo = QStringLiteral("Año"), .ancho = 50},
                              {.campo = QStringLiteral("NOMBRECLIENTE"), .titulo = QStringLiteral("Cliente Principal"), .ancho = 260},
                              {.campo = QStringLiteral("NOMBREPROCEDIMIENTO"), .titulo = QStringLiteral("Procedimiento"), .ancho = 170},
                              {.campo = QStringLiteral("REFPROPIA"), .titulo = QStringLiteral("Ref. Propia"), .ancho = 100},
                              {.campo = QStringLiteral("REFCLIENTE"), .titulo = QStringLiteral("Ref. Cliente"), .ancho = 100},
                              {.campo = QStringLiteral("TIPO_EXPEDIENTE"), .titulo = QStringLiteral("Tipo Expediente"), .ancho = 150},
                              {.campo = QStringLiteral("CERRADO"), .titulo = QStringLiteral("Cerrado"), .ancho = 60,
                               .formato = FormatoColumna::Casilla}});
    ui->grDatos->setColorFila(colorCerrados);
    ui->grDatos->setPistaDobleClic(QStringLiteral("Doble click para ver el expediente"));
    // The export actions are kept so that accionesExportar can hand the same menu to callers.
    m_exportar = MenuExportarRejilla(ui->grDatos);

    // paso turns a command method into a slot that runs it through ejecutarConAviso, so an
    // exception from a button is reported and does not escape the slot. A grid double click runs
    // the same command as btnModificar.
    auto paso = [this](void (TfrmListadoExpedientes::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(ui->btnAlta, &QPushButton::clicked, this, paso(&TfrmListadoExpedientes::btnAltaClick));
    connect(ui->btnModificar, &QPushButton::clicked, this, paso(&TfrmListadoExpedientes::btnModificarClick));
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, paso(&TfrmListadoExpedientes::btnModificarClick));
    connect(ui->btnBorrar, &QPushButton::clicked, this, paso(&TfrmListadoExpedientes::btnBorrarClick));
    connect(ui->btnBuscar, &QPushButton::clicked, this, paso(&TfrmListadoExpedientes::btnBuscarClick));
    connect(ui->btnImprimir, &QPushButton::clicked, this, paso(&TfrmListadoExpedientes::btnImprimirClick));
    connect(ui->btnExcel, &QPushButton::clicked, this, paso(&TfrmListadoExpedientes::btnExcelClick));
    connect(ui->btnMail, &QPushButton::clicked, this, paso(&TfrmListadoExpedientes::btnMailClick));
    connect(ui->btnSalir, &QPushButton::clicked, this, &QWidget::close);
    // The button state is set here and again on every FormShow and listar. The print and mail
    // buttons follow whichever services are registered at that moment.
    actualizarComandos();
}

TfrmListadoExpedientes::~TfrmListadoExpedientes() = default;

RejillaDatos* TfrmListadoExpedientes::grDatos() const { return ui->grDatos; }

QPushButton* TfrmListadoExpedientes::boton(const QString& nombre) const { return findChild<QPushButton*>(nombre); }

QList<QAction*> TfrmListadoExpedientes::accionesExportar() const { return m_exportar; }

void TfrmListadoExpedientes::listar(int tipoExpediente, const QString& cerrado)
{
    // The type is stored before the query opens, so btnAlta creates new case files of the listed
    // type even if opening fails.
    cCodTipoExpediente = tipoExpediente;
    actualizarComandos();
    // The user's solosusexpedientes flag and code are passed on, so a restricted user's list is
    // filtered in the SQL itself. A later search replaces this SQL until the next listar.
    const SentenciaSQL s = SentenciaListadoExpedientes(tipoExpediente, cerrado, personal.solosusexpedientes, personal.CodUsuario);
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
}

void TfrmListadoExpedientes::actualizarComandos()
{
    const ServiciosExpediente& s = serviciosExpediente();
    // Print needs both the template picker and the report runner; mail needs only
    // MailDeExpediente.
    ui->btnImprimir->setEnabled(s.BuscaPlantilla && s.ejecutarInformePorNombre);
    ui->btnMail->setEnabled(bool(s.MailDeExpediente));
}

void TfrmListadoExpedientes::FormShow()
{
    TFormIdioma::FormShow();
    actualizarComandos();
}

void TfrmListadoExpedientes::btnAltaClick()
{
    NuevoExpediente(cCodTipoExpediente);
}

void TfrmListadoExpedientes::btnModificarClick()
{
    // Without an open query and a current row, there is nothing to open.
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    AbrirExpediente(qryDatos->valor(QStringLiteral("CODIGO")).toInt());
}

void TfrmListadoExpedientes::btnBorrarClick()
{
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    const int codigo = qryDatos->valor(QStringLiteral("CODIGO")).toInt();
    // Invoices in volunta block the delete before confirmation is asked, so the user is never
    // asked about a delete that would be refused.
    const int facturas = dm->escalar(QStringLiteral("select count(*) from volunta v where v.codexpediente =:codigo "),
                                     {{QStringLiteral("codigo"), codigo}})
                             .toInt();
    if (facturas > 0) {
        MostrarMensaje(QStringLiteral("No se puede eliminar este expediente, porque tiene facturas \r\ngeneradas"), mtInformacion, mbOk);
        return;
    }
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el expediente seleccionado?"), mtConfirmacion, mbSi | mbNo) != mrSi)
        return;
    // borrar only marks the row. The delete reaches the database in aplicarActualizaciones, whose
    // failure mode discards the failed change.
    qryDatos->borrar();
    try {
        qryDatos->aplicarActualizaciones(Consulta::AlFallar::DescartarFallido);
    } catch (const fb::ErrorBD& e) {
        // Actions, billable entries, pro-formas or mail of the case file: the row comes back;
        // deleted at another workstation meanwhile: the list is read again without it.
        if (!AvisarRechazoBorrado(e, qryDatos, {{QStringLiteral("CODIGO"), codigo}}, textosRegistro::rechazoRegistro(), mtAtencion))
            throw;
        return;
    }
}

void TfrmListadoExpedientes::btnBuscarClick()
{
    QString condicion, condicionAutos, cliente, contrario;
    QVariantMap parametros;
    bool acepta = false;
    // LocalizaExpediente fills the conditions, names and parameters by reference. When acepta
    // stays false the current list is left untouched.
    LocalizaExpediente(condicion, condicionAutos, cliente, acepta, personal.solosusexpedientes, contrario, parametros);
    if (!acepta) return;
    // Client and opposing-party names are trimmed before the search statement is built.
    const SentenciaSQL s = SentenciaListadoBusqueda({condicion, condicionAutos, cliente.trimmed(), contrario.trimmed(), parametros});
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
    // An empty result still replaces the list; the message only explains the empty grid.
    if (qryDatos->vacia())
        MostrarMensaje(QStringLiteral("No existen registros con estos criterios de búsqueda"), mtInformacion, mbOk);
}

void TfrmListadoExpedientes::btnImprimirClick()
{
    const ServiciosExpediente& s = serviciosExpediente();
    if (!s.BuscaPlantilla || !s.ejecutarInformePorNombre) return;
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return;
    const int codigo = qryDatos->valor(QStringLiteral("CODIGO")).toInt();
    QString campo = QStringLiteral("NOMBRECORTO");
    bool acepta = false;
    // campo is passed by reference and comes back holding the chosen template. 57 is the source
    // number that PlanDisparadores treats as the case-file source.
    s.BuscaPlantilla(campo, 57, acepta);
    if (!acepta) return;
    // The report is restricted to the current case file, whose code is written into the condition.
    // For example, code 812 gives "AND E.CODIGO = 812".
    s.ejecutarInformePorNombre(campo, QStringLiteral("AND E.CODIGO = %1").arg(codigo), false);
}

void TfrmListadoExpedientes::btnExcelClick()
{
    // The grid is exported as it currently shows, after whatever listing or search filled it.
    ExportarATemporal(*ui->grDatos, FormatoExportacion::Excel);
}

void TfrmListadoExpedientes::btnMailClick()
{
    const auto& mail = serviciosExpediente().MailDeExpediente;
    if (!mail || !qryDatos->activa() || qryDatos->filaActual() < 0) return;
    mail(qryDatos->valor(QStringLiteral("CODIGO")).toInt());
}

void MostrarListadoExpedientes(int TipoExpediente, const QString& Cerrado)
{
    // An open list is reused and re-pointed. A window created here whose first listing fails is
    // deleted before it is ever shown. An existing window is shown even after a failed listing.
    auto* f = VentanaAbierta<TfrmListadoExpedientes>(kNombre);
    const bool nueva = f == nullptr;
    if (nueva) f = new TfrmListadoExpedientes;
    if (!ejecutarConAviso([&] { f->listar(TipoExpediente, Cerrado); }) && nueva) {
        delete f;
        return;
    }
    // The window is only maximised when MostrarHija returns a sub-window.
    if (QMdiSubWindow* sw = MostrarHija(f)) sw->showMaximized();
}
