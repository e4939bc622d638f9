// The sender accounts window; see correo_frmconfiguramail.h.
#include "correo_frmconfiguramail.h"
#include "ui_correo_frmconfiguramail.h"

#include "core/dataset/enlazador.h"
#include "core/ui/mensajes.h"

#include <QAction>
#include <QApplication>
#include <QProxyStyle>

namespace {

// Passwords are typed behind asterisks.
class EstiloClave : public QProxyStyle {
public:
    int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w, QStyleHintReturn* r) const override
    {
        // Every password box given this style shows '*' for each typed character.
        if (h == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(h, o, w, r);
    }
};

} // namespace

TfrmConfiguraMail::TfrmConfiguraMail(QWidget* parent) : TfrmHijoModal(parent), ui(std::make_unique<Ui::TfrmConfiguraMail>())
{
    setObjectName(QStringLiteral("frmConfiguraMail"));
    setWindowTitle(QStringLiteral("Configuración cuentas de Mail"));
    // The form is built inside the base window's panel rather than on the window itself.
    ui->setupUi(panel());

    // The query covers every account, saves back to CUENTASMAIL, and takes new keys from the
    // CODCUENTAMAIL procedure.
    qryDatos->setSql(QStringLiteral("SELECT * FROM CUENTASMAIL"));
    qryDatos->setTablaActualizacion(QStringLiteral("CUENTASMAIL"));
    spCodigo->setProcedimiento(QStringLiteral("CODCUENTAMAIL"));
    // Search and print have no use here; a button that is not found is simply skipped.
    for (const char* b : {"btnBuscar", "btnImprimir"})
        if (QAction* a = boton(QString::fromLatin1(b))) a->setVisible(false);

    // One style serves both password boxes. It is parented to the window so that it is freed with
    // it, since setStyle does not take ownership.
    auto* estilo = new EstiloClave;
    estilo->setParent(this);
    ui->edContrasena->setStyle(estilo);
    ui->edAutContrasena->setStyle(estilo);

    // Each box is bound to a CUENTASMAIL column of the current row. The column names must match
    // the ones CompruebaDatos checks.
    m_enlazador = new Enlazador(qryDatos, this);
    m_enlazador->enlazar(ui->edNombreUsuario, QStringLiteral("NOMBREUSUARIO"));
    m_enlazador->enlazar(ui->edMail, QStringLiteral("MAIL"));
    m_enlazador->enlazar(ui->edUsuario, QStringLiteral("USUARIO"));
    m_enlazador->enlazar(ui->edContrasena, QStringLiteral("CONTRASENA"));
    m_enlazador->enlazar(ui->edServidorEnt, QStringLiteral("SERVIDOR_ENT"));
    m_enlazador->enlazar(ui->edServidorSal, QStringLiteral("SERVIDOR_SAL"));
    m_enlazador->enlazar(ui->cbAutentificacion, QStringLiteral("AUTENTIFICACION"));
    m_enlazador->enlazar(ui->edAutUsuario, QStringLiteral("AUT_USUARIO"));
    m_enlazador->enlazar(ui->edAutContrasena, QStringLiteral("AUT_CONTRESENA"));

    ui->grCuentas->setConsulta(qryDatos);
    // The grid is read-only; rows are edited on the data tab, which a double click opens.
    ui->grCuentas->setColumnas({{.campo = QStringLiteral("NOMBREUSUARIO"), .titulo = QStringLiteral("Nombre cuenta"), .ancho = 220, .soloLectura = true},
                                {.campo = QStringLiteral("MAIL"), .titulo = QStringLiteral("Direccion de mail"), .ancho = 300, .soloLectura = true}});
    connect(ui->grCuentas, &RejillaDatos::dobleClic, this, [this] { ui->pcDatos->setCurrentWidget(ui->tsGenerales); });

    // The tabs stay where they are while a row is being edited or inserted.
    connect(ui->pcDatos, &QTabWidget::currentChanged, this, [this](int i) {
        // setCurrentIndex below emits currentChanged again, and m_volviendo keeps that nested call
        // from acting. Example: editing on tab 0, a click on tab 1 arrives with i = 1, which
        // differs from m_pestana = 0, so the tab goes back to 0.
        if (m_volviendo) return;
        if (qryDatos->editando() && i != m_pestana) {
            m_volviendo = true;
            ui->pcDatos->setCurrentIndex(m_pestana);
            m_volviendo = false;
            return;
        }
        m_pestana = i;
    });
    connect(ui->cbAutentificacion, &QCheckBox::toggled, this, [this] { seguirAutentificacion(); });
    // The authentication boxes follow both the tick and every change of row.
    connect(qryDatos, &Consulta::datosCambiados, this, [this] { seguirAutentificacion(); });
    seguirAutentificacion();

    resize(620, 460);
}

TfrmConfiguraMail::~TfrmConfiguraMail() = default;

// The authentication user and password only count while the box is ticked.
void TfrmConfiguraMail::seguirAutentificacion()
{
    const bool marcado = ui->cbAutentificacion->isChecked();
    ui->edAutUsuario->setEnabled(marcado);
    ui->edAutContrasena->setEnabled(marcado);
}

void TfrmConfiguraMail::bInsertClick()
{
    // The data tab is chosen before the base insert, because once editing starts the tab lock
    // would keep the window on whatever tab it was showing.
    ui->pcDatos->setCurrentWidget(ui->tsGenerales);
    TfrmHijoModal::bInsertClick();
    // The focus moves only when the base insert actually started editing.
    if (qryDatos->editando()) ui->edNombreUsuario->setFocus();
}

void TfrmConfiguraMail::qryDatosNewRecord()
{
    TfrmHijoModal::qryDatosNewRecord();
    // New rows start with AUTENTIFICACION "N", the value that prepararEnvio in the mail window
    // takes as no authentication.
    qryDatos->campo(QStringLiteral("AUTENTIFICACION")).setTexto(QStringLiteral("N"));
}

void TfrmConfiguraMail::botonesEdicion(bool edicion)
{
    // The authentication boxes are set again after the base has set the edit state of the
    // controls.
    TfrmHijoModal::botonesEdicion(edicion);
    seguirAutentificacion();
}

bool TfrmConfiguraMail::exigir(const char* campo, QWidget* control, const QString& mensaje)
{
    // The test is on the query's value, trimmed, not on the box's text, so a value of only spaces
    // is refused.
    if (!qryDatos->valor(QString::fromLatin1(campo)).toString().trimmed().isEmpty()) return true;
    MostrarMensaje(mensaje, mtAtencion, mbOk);
    ui->pcDatos->setCurrentWidget(ui->tsGenerales);
    control->setFocus();
    return false;
}

bool TfrmConfiguraMail::CompruebaDatos()
{
    if (!exigir("NOMBREUSUARIO", ui->edNombreUsuario, QStringLiteral("Debe indicar el nombre del usuario"))) return false;
    if (!exigir("MAIL", ui->edMail, QStringLiteral("Debe indicar la cuenta de correo"))) return false;
    if (!exigir("USUARIO", ui->edUsuario, QStringLiteral("Debe indicar el usuario"))) return false;
    if (!exigir("CONTRASENA", ui->edContrasena, QStringLiteral("Debe indicar la contraseña"))) return false;
    if (!exigir("SERVIDOR_ENT", ui->edServidorEnt, QStringLiteral("Debe indicar el servidor de correo entrante"))) return false;
    if (!exigir("SERVIDOR_SAL", ui->edServidorSal, QStringLiteral("Debe indicar el servidor de correo saliente"))) return false;
    // The authentication user and password are required only while the box is ticked.
    if (ui->cbAutentificacion->isChecked()) {
        if (!exigir("AUT_USUARIO", ui->edAutUsuario, QStringLiteral("Debe indicar el usuario de autentificación"))) return false;
        if (!exigir("AUT_CONTRESENA", ui->edAutContrasena, QStringLiteral("Debe indicar la contraseña de autentificación")))
            return false;
    }
    return true;
}

void TfrmConfiguraMail::bPostClick()
{
    // Nothing is checked when no row is being edited. A refusal stops the save and leaves the row
    // in edit.
    if (qryDatos->editando() && !CompruebaDatos()) return;
    // A new row takes its key once more as it is saved.
    if (qryDatos->estado() == Consulta::Estado::Insertando)
        qryDatos->campo(QStringLiteral("CODIGO")).setEntero(spCodigo->ejecutar());
    TfrmHijoModal::bPostClick();
}

void ConfiguraCuentasMail()
{
    std::unique_ptr<TfrmConfiguraMail> w;
    // If creating the window or opening its query fails, the window is not shown, and the
    // unique_ptr frees whatever was made.
    if (!ejecutarConAviso([&] {
            w = std::make_unique<TfrmConfiguraMail>(QApplication::activeWindow());
            w->qryDatos->abrir();
        }))
        return;
    // The window is freed when this function returns.
    w->mostrar();
}
