// The case-file search dialog; see buscaexpediente.h.
#include "buscaexpediente.h"

#include "ui_buscaexpediente.h"

#include "core/dataset/editores.h"
#include "core/state/globales.h"
#include "core/ui/edicion.h"

#include <QGuiApplication>
#include <QScreen>

// The combo boxes are filled from their SQL lists; only the user filter depends on the "see only
// their own case files" setting passed in.
TfrmBuscaExpediente::TfrmBuscaExpediente(const QString& soloSusExpedientes, QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmBuscaExpediente>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmBuscaExpediente"));
    // System menu only: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    forzarMayusculas(ui->edCliente);
    forzarMayusculas(ui->edContrario);
    ui->cbTipoAsunto->setSqlLista(QStringLiteral("select * from TIPO_ASUNTO order by descripcion"), QStringLiteral("CODIGO"),
                                  {QStringLiteral("DESCRIPCION")});
    ui->cbProcedimiento->setSqlLista(QStringLiteral("select * from TIPO_PROCEDIMIENTOS order by descripcion"),
                                     QStringLiteral("CODIGO"), {QStringLiteral("DESCRIPCION")});
    // Case-file types with code 0 or below are not offered.
    ui->cbTipoExpediente->setSqlLista(QStringLiteral("select * from TIPO_EXPEDIENTES where codigo > 0 order by descripcion"),
                                      QStringLiteral("CODIGO"), {QStringLiteral("DESCRIPCION")});
    ui->cbUsuario->setSqlLista(QStringLiteral("select codigo, usuario from USUARIOS order by usuario"), QStringLiteral("CODIGO"),
                               {QStringLiteral("USUARIO")});
    // Only "S" restricts, after trimming: " S " does, "s" and "N" do not. A restricted user cannot
    // pick another user, and criterios() then leaves the user out.
    const bool restringido = soloSusExpedientes.trimmed() == QLatin1String("S");
    ui->cbUsuario->setEnabled(!restringido);
    ui->lblUsuario->setEnabled(!restringido);
    // Acepta is set before closing; Escape or the title-bar close skip both lambdas and leave
    // Acepta as it was.
    connect(ui->btnBuscar, &QPushButton::clicked, this, [this] {
        Acepta = true;
        accept();
    });
    connect(ui->btnCancelar, &QPushButton::clicked, this, [this] {
        Acepta = false;
        reject();
    });
}

TfrmBuscaExpediente::~TfrmBuscaExpediente() = default;

// These accessors hand out the form's widgets, which stay owned by the dialog.
QLineEdit* TfrmBuscaExpediente::edNumero() const { return ui->edNumero; }
QLineEdit* TfrmBuscaExpediente::edAno() const { return ui->edAno; }
QLineEdit* TfrmBuscaExpediente::edCliente() const { return ui->edCliente; }
QLineEdit* TfrmBuscaExpediente::edContrario() const { return ui->edContrario; }
QLineEdit* TfrmBuscaExpediente::edRefPropia() const { return ui->edRefPropia; }
QLineEdit* TfrmBuscaExpediente::edRefCliente() const { return ui->edRefCliente; }
QLineEdit* TfrmBuscaExpediente::edAutos() const { return ui->edAutos; }
ComboBusqueda* TfrmBuscaExpediente::cbTipoAsunto() const { return ui->cbTipoAsunto; }
ComboBusqueda* TfrmBuscaExpediente::cbProcedimiento() const { return ui->cbProcedimiento; }
ComboBusqueda* TfrmBuscaExpediente::cbTipoExpediente() const { return ui->cbTipoExpediente; }
ComboBusqueda* TfrmBuscaExpediente::cbUsuario() const { return ui->cbUsuario; }
QLabel* TfrmBuscaExpediente::lblUsuario() const { return ui->lblUsuario; }
QPushButton* TfrmBuscaExpediente::btnBuscar() const { return ui->btnBuscar; }
QPushButton* TfrmBuscaExpediente::btnCancelar() const { return ui->btnCancelar; }

// The texts are taken as typed, untrimmed; the user is added only when its box is enabled, so a
// restricted user's box never counts.
CriteriosExpediente TfrmBuscaExpediente::criterios() const
{
    CriteriosExpediente c;
    c.numero = ui->edNumero->text();
    c.ano = ui->edAno->text();
    c.refPropia = ui->edRefPropia->text();
    c.refCliente = ui->edRefCliente->text();
    c.autos = ui->edAutos->text();
    c.cliente = ui->edCliente->text();
    c.contrario = ui->edContrario->text();
    c.tipoAsunto = ui->cbTipoAsunto->clave();
    c.tipoProcedimiento = ui->cbProcedimiento->clave();
    c.tipoExpediente = ui->cbTipoExpediente->clave();
    if (ui->cbUsuario->isEnabled()) c.usuario = ui->cbUsuario->clave();
    return c;
}

// Centres the window on the available area of its screen, or of the primary screen when it has
// none, then focuses the number.
void TfrmBuscaExpediente::FormShow()
{
    TFormIdioma::FormShow();
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
    ui->edNumero->setFocus();
}

// The condition is built even when the search was cancelled; the caller must check Acepta.
// Cliente, Contrario and Condicion are always overwritten, CondicionAutos only when a new one is
// built, and Parametros is merged, replacing keys it already held and keeping the rest.
void LocalizaExpediente(QString& Condicion, QString& CondicionAutos, QString& Cliente, bool& Acepta,
                        const QString& SoloSusExpedientes, QString& Contrario, QVariantMap& Parametros)
{
    TfrmBuscaExpediente f(SoloSusExpedientes);
    f.exec();
    Acepta = f.Acepta;
    const BusquedaExpedientes b = CondicionBusquedaExpediente(f.criterios(), SoloSusExpedientes, personal.CodUsuario);
    Cliente = b.Cliente;
    Contrario = b.Contrario;
    Condicion = b.Condicion;
    if (!b.CondicionAutos.isEmpty()) CondicionAutos = b.CondicionAutos;
    for (auto it = b.Parametros.cbegin(); it != b.Parametros.cend(); ++it) Parametros.insert(it.key(), it.value());
}
