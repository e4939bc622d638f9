// The mail window; see correo_frmmail.h.
#include "correo_frmmail.h"
#include "ui_correo_frmmail.h"

#include "correo_editor.h"
#include "correo_envio.h"
#include "correo_frmconfiguramail.h"
#include "correo_frmenviarmail.h"
#include "correo_frmseleccionamail.h"
#include "correo_texto.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/refresco.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "platform/mime.h"
#include "platform/mime_escritorio.h"
#include "platform/ficheroentero.h"
#include "platform/mutex_nombrado.h"
#include "platform/smtp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// One recipient picker, held in a function-local static, serves every mail window. It stays empty
// until setSeleccionarDestinatarios is called.
std::function<void(QStringList&)>& selectorDestinatarios()
{
    static std::function<void(QStringList&)> f;
    return f;
}

// The desktop's mail program is looked for once per run of the program, as the first hand-over
// asks for it; the named mutex marks that it was.
bool s_programaCorreoArrancado = false;

// The first call in a run of the program marks the flag and returns false; later calls return true
// without looking again, until OlvidarOutlook. AplicacionArrancada's result is not used here.
bool OutlookArrancado()
{
    if (s_programaCorreoArrancado) return true;
    s_programaCorreoArrancado = true;
    plataforma::AplicacionArrancada(QStringLiteral("outlook.exe"));
    return false;
}

void OlvidarOutlook()
{
    s_programaCorreoArrancado = false;
    plataforma::LiberarMutex(QStringLiteral("outlook.exe"));
}

const QString kConfirmacion = QStringLiteral("El mail se ha enviado correctamente y se ha adjuntado al \r\nexpediente");
const QString kEntregado =
    QStringLiteral("El mail se ha entregado al programa de correo para que lo envíe y se ha adjuntado al \r\nexpediente");

// Pending events run except user input, so windows repaint between hand-overs while clicks and
// keys wait.
void dejarCorrer() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

TfrmMail::TfrmMail(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmMail>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(QStringLiteral("Envío de correos electrónicos"));

    // The account list is ordered by address; ponerCuenta picks its first row.
    qryCuentas = new Consulta(this, QStringLiteral("qryCuentas"));
    qryCuentas->setSql(QStringLiteral("select * from CUENTASMAIL order by mail"));
    ui->edCuenta->setLista(qryCuentas, QStringLiteral("CODIGO"), {QStringLiteral("MAIL")});
    ui->edAdjunto->setWrapping(true);
    ui->edAdjunto->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ui->btnQuitarAdjunto, &QPushButton::clicked, this, [this] { btnQuitarAdjuntoClick(); });

    // This one dialog serves both Grabar and Cargar, which switch its mode before each use.
    // Overwrite is not confirmed, so saving over an existing file replaces it without asking.
    Cargar = new QFileDialog(this, QString(), QString(), QStringLiteral("Mensajes de correo (*.wrl)"));
    Cargar->setObjectName(QStringLiteral("Cargar"));
    Cargar->setDefaultSuffix(QStringLiteral("wrl"));
    Cargar->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    Abrir = new QFileDialog(this);
    Abrir->setObjectName(QStringLiteral("Abrir"));
    Abrir->setOption(QFileDialog::DontUseNativeDialog);
    Abrir->setFileMode(QFileDialog::ExistingFile);

    // The bar must exist before seguirComandos, which looks its actions up by name.
    construirBarra();
    seguirComandos();
}

// m_envio is a unique_ptr; its destructor cancels a run still going and waits for its thread.
TfrmMail::~TfrmMail() = default; // a run still going is cancelled and waited for by m_envio

ComboBusqueda* TfrmMail::edCuenta() const { return ui->edCuenta; }
QLineEdit* TfrmMail::edDestinatario() const { return ui->edDestinatario; }
QLineEdit* TfrmMail::edCC() const { return ui->edCC; }
QLineEdit* TfrmMail::edAsunto() const { return ui->edAsunto; }
QListWidget* TfrmMail::edAdjunto() const { return ui->edAdjunto; }
QPushButton* TfrmMail::btnQuitarAdjunto() const { return ui->btnQuitarAdjunto; }
THTMLed* TfrmMail::Editor() const { return ui->Editor; }
TfrmEnviarMail* TfrmMail::registroEnvio() const { return m_registro.data(); }

// Returns null when no action has that name.
QAction* TfrmMail::accion(const QString& nombre) const { return findChild<QAction*>(nombre); }

void TfrmMail::setSeleccionarDestinatarios(std::function<void(QStringList&)> seleccionar)
{
    selectorDestinatarios() = std::move(seleccionar);
}

void TfrmMail::construirBarra()
{
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("tbBotones"));
    m_barra->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_barra->setIconSize(QSize(32, 32));
    // anadir builds a bar action with a style icon and an object name, and calls the given member
    // function when it is triggered.
    auto anadir = [this](const char* nombre, const QString& texto, QStyle::StandardPixmap icono, void (TfrmMail::*paso)()) {
        auto* a = m_barra->addAction(style()->standardIcon(icono), texto);
        a->setObjectName(QString::fromLatin1(nombre));
        connect(a, &QAction::triggered, this, [this, paso] { (this->*paso)(); });
        return a;
    };
    anadir("btnEnviar", QStringLiteral("Enviar"), QStyle::SP_ArrowForward, &TfrmMail::btnEnviarClick);
    anadir("btnDestinatarios", QStringLiteral("Destinatarios"), QStyle::SP_DirHomeIcon, &TfrmMail::btnDestinatariosClick);
    anadir("btnAdjuntos", QStringLiteral("Adjuntos"), QStyle::SP_FileLinkIcon, &TfrmMail::btnAdjuntosClick);
    anadir("btnGrabar", QStringLiteral("Grabar"), QStyle::SP_DialogSaveButton, &TfrmMail::btnGrabarClick);
    anadir("btnCargar", QStringLiteral("Cargar"), QStyle::SP_DialogOpenButton, &TfrmMail::btnCargarClick);
    // Firma has no step of its own. Its menu of create and save opens on the click itself
    // (InstantPopup).
    auto* firma = m_barra->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Firma"));
    firma->setObjectName(QStringLiteral("btnFirma"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmFirma"));
    auto* crear = menu->addAction(QStringLiteral("Crear la firma"));
    crear->setObjectName(QStringLiteral("mnCrearFirma"));
    connect(crear, &QAction::triggered, this, [this] { mnCrearFirmaClick(); });
    auto* guardar = menu->addAction(QStringLiteral("Guardar la firma"));
    guardar->setObjectName(QStringLiteral("mnGuardarFirma"));
    connect(guardar, &QAction::triggered, this, [this] { mnGuardarFirmaClick(); });
    firma->setMenu(menu);
    if (auto* b = qobject_cast<QToolButton*>(m_barra->widgetForAction(firma))) b->setPopupMode(QToolButton::InstantPopup);
    anadir("btnConfigurar", QStringLiteral("Configurar"), QStyle::SP_FileDialogInfoView, &TfrmMail::btnConfigurarClick);
    anadir("btnCerrar", QStringLiteral("Cerrar"), QStyle::SP_DialogCloseButton, &TfrmMail::btnCerrarClick);
    ui->lyPrincipal->insertWidget(1, m_barra);
}

void TfrmMail::seguirComandos()
{
    // While sending, every bar command and the attachment removal are off. Destinatarios also
    // stays off whenever no picker is registered.
    for (QAction* a : m_barra->actions()) a->setEnabled(!m_enviando);
    accion(QStringLiteral("btnDestinatarios"))->setEnabled(!m_enviando && bool(selectorDestinatarios()));
    ui->btnQuitarAdjunto->setEnabled(!m_enviando);
}

// ---------------------------------------------------------------- account and signature

void TfrmMail::ponerCuenta()
{
    // reabrir is used on an open query, so a second call picks up accounts changed in the
    // meantime.
    try {
        if (qryCuentas->activa()) qryCuentas->reabrir();
        else qryCuentas->abrir();
        qryCuentas->leerTodo();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
    }
    // The first account in address order is chosen. The key is null when there is none or the
    // query failed, and validarMail then refuses to send.
    ui->edCuenta->setClave(qryCuentas->activa() && !qryCuentas->vacia() ? qryCuentas->valorEn(0, QStringLiteral("CODIGO"))
                                                                        : QVariant());
}

QString TfrmMail::ficheroFirma() { return QDir(RutaAplicacion).filePath(QStringLiteral("firmamail.fri")); }

void TfrmMail::ponerfirma()
{
    // Without a signature file nothing happens. Otherwise the file replaces the whole document.
    if (QFileInfo::exists(ficheroFirma())) ui->Editor->Open_document(ficheroFirma(), true);
}

bool TfrmMail::guardarFirma()
{
    // The save counts only when opening, a full write and colocar all succeed. Otherwise the file
    // is discarded and the reason is shown.
    plataforma::FicheroEntero f(ficheroFirma());
    const QByteArray datos = correo::CodificarFirma(ui->Editor->allHTML());
    if (f.abrir() && f.write(datos) == datos.size() && f.colocar()) return true;
    f.descartar();
    MensajeSimple(QStringLiteral("No se ha podido grabar la firma en %1: %2").arg(ficheroFirma(), plataforma::MotivoEscritura(f.codigoError())));
    return false;
}

// ---------------------------------------------------------------- message files

bool TfrmMail::grabarMensaje(const QString& fichero)
{
    plataforma::FicheroEntero f(fichero);
    // Message files use the same write-then-colocar pattern as the signature, with CodificarWrl as
    // the encoding.
    const QByteArray datos = correo::CodificarWrl(ui->Editor->allHTML());
    if (f.abrir() && f.write(datos) == datos.size() && f.colocar()) return true;
    f.descartar();
    MensajeSimple(QStringLiteral("No se ha podido grabar el fichero %1: %2").arg(fichero, plataforma::MotivoEscritura(f.codigoError())));
    return false;
}

bool TfrmMail::cargarMensaje(const QString& fichero)
{
    QString error;
    if (ui->Editor->Open_document(fichero, true, &error)) return true;
    MensajeSimple(error);
    return false;
}

// ---------------------------------------------------------------- attachments

QStringList TfrmMail::adjuntos() const
{
    QStringList r;
    for (int i = 0; i < ui->edAdjunto->count(); ++i) r << ui->edAdjunto->item(i)->text();
    return r;
}

void TfrmMail::anadirAdjunto(const QString& ruta)
{
    if (ruta.trimmed().isEmpty()) return;
    // Blank paths are ignored. Paths are stored absolute, so a later read does not depend on the
    // current folder. The same file can be added twice.
    ui->edAdjunto->addItem(QFileInfo(ruta).absoluteFilePath());
}

// ---------------------------------------------------------------- sending

bool TfrmMail::validarMail()
{
    auto avisar = [](const QString& texto, QWidget* control) {
        MostrarMensaje(texto, mtAtencion, mbOk);
        control->setFocus();
        return false;
    };
    // The checks run in order: account, recipient, subject. The first failure warns and focuses
    // its box.
    if (ui->edCuenta->clave().isNull()) return avisar(QStringLiteral("Debe seleccionar una cuenta"), ui->edCuenta);
    if (ui->edDestinatario->text().trimmed().isEmpty()) return avisar(QStringLiteral("Debe indicar el destinatario"), ui->edDestinatario);
    if (ui->edAsunto->text().trimmed().isEmpty()) return avisar(QStringLiteral("Debe indicar el asunto"), ui->edAsunto);
    return true;
}

correo::TrabajoEnvio TfrmMail::prepararEnvio(const QStringList& para)
{
    correo::TrabajoEnvio t;
    t.para = para;
    t.copias = correo::DividirDestinatarios(ui->edCC->text());
    try {
        // Database problems become errorPrevio rather than a message box, so the run logs that
        // reason against each address and sends nothing.
        const QVariantMap fila = dm->primeraFila(QStringLiteral("select * from CUENTASMAIL where CODIGO = :CODIGO"),
                                                 {{QStringLiteral("CODIGO"), ui->edCuenta->clave()}});
        if (fila.isEmpty()) {
            t.errorPrevio = QStringLiteral("No se encuentra la cuenta de correo");
            return t;
        }
        const correo::CuentaMail cuenta = correo::CuentaDeFila(fila);
        correo::ServidorEmpresa empresa;
        // The company server is read only when the account's authentication is not "N".
        if (cuenta.autentificacion != QLatin1String("N"))
            empresa = correo::ServidorEmpresaDeFila(
                dm->primeraFila(QStringLiteral("SELECT M_HOST, M_PORT, M_USERNAME, M_CLAVE FROM EMPRESA")));
        t.servidor = correo::ServidorDeEnvio(cuenta, empresa);
        t.mensaje.de = {cuenta.nombre, cuenta.mail};
    } catch (const fb::ErrorBD& e) {
        t.errorPrevio = e.mensaje();
        return t;
    }
    t.mensaje.asunto = ui->edAsunto->text();
    t.mensaje.texto = ui->Editor->DocumentText();
    t.mensaje.html = ui->Editor->DocumentHTML();
    // Each attachment is read whole into memory under its bare file name. The first unreadable
    // file stops preparation with errorPrevio.
    for (const QString& ruta : adjuntos()) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly)) {
            t.errorPrevio = QStringLiteral("No se puede leer el fichero adjunto %1: %2").arg(ruta, f.errorString());
            return t;
        }
        t.mensaje.adjuntos.append({QFileInfo(ruta).fileName(), f.readAll(), QString()});
    }
    return t;
}

QString TfrmMail::EnviarPorSMTP(const QString& direccion, bool* enviado)
{
    // A one-address run that blocks on the calling thread, cannot be cancelled and opens no log
    // window.
    correo::TrabajoEnvio t = prepararEnvio({direccion});
    const std::atomic<bool> nunca{false};
    const correo::InformeEnvio r = correo::EjecutarEnvio(t, nunca);
    if (enviado) *enviado = r.entregadas.contains(direccion);
    // Returns the line that starts with the address followed by "=> ", otherwise the first line,
    // or empty when there are none. *enviado is true only when the address is among the delivered
    // ones.
    for (const QString& l : r.lineas)
        if (l.startsWith(direccion + QStringLiteral("=> "))) return l;
    return r.lineas.value(0);
}

bool TfrmMail::EnviarPorOutlook(const QString& direccion, QString* error, bool conCopias)
{
    // An invalid address is refused before anything is handed over.
    if (!plataforma::mime::direccionValida(direccion)) {
        if (error) *error = QStringLiteral("Dirección de correo no válida: %1").arg(direccion);
        return false;
    }
    plataforma::CorreoEscritorio c;
    c.para = direccion;
    if (conCopias) c.cc = correo::DividirDestinatarios(ui->edCC->text());
    c.asunto = ui->edAsunto->text();
    // The desktop program gets only the plain text body, not the HTML.
    c.cuerpo = ui->Editor->DocumentText();
    c.adjuntos = adjuntos();
    return plataforma::EntregarAProgramaCorreo(c, error);
}

void TfrmMail::btnEnviarClick()
{
    if (m_enviando || !validarMail()) return;
    // The program question is asked on every press.
    const bool escritorio = PreguntaUsaOutlook();
    const QStringList direcciones = correo::DividirDestinatarios(ui->edDestinatario->text());

    if (escritorio) {
        // Only the first hand-over in a run of the program checks that a mail program is
        // available. On failure the flag is reset, so the next press checks again.
        if (!OutlookArrancado() && !plataforma::ProgramaCorreoDisponible()) {
            OlvidarOutlook();
            MensajeSimple(QStringLiteral("No se ha podido iniciar Microsoft Outlook"));
            return;
        }
        // dejarCorrer runs events that may destroy this window. If it is gone, the loop returns
        // without touching any member.
        QPointer<TfrmMail> yo(this);
        m_enviando = true;
        seguirComandos();
        int entregados = 0;
        QStringList fallidas;
        for (qsizetype i = 0; i < direcciones.size(); ++i) {
            QString error;
            // The copies go with the first message only: each receives it once.
            if (!EnviarPorOutlook(direcciones[i], &error, entregados == 0)) {
                // The hand-over stops here: this address and the ones after it got nothing.
                MensajeSimple(error);
                // Example: addresses [a, b, c] where b fails: a was handed over, and fallidas
                // becomes [b, c].
                fallidas << direcciones.mid(i);
                break;
            }
            ++entregados;
            dejarCorrer();
            if (!yo) return;
        }
        m_enviando = false;
        seguirComandos();
        // The mail is logged only when at least one hand-over succeeded.
        if (ccodexpediente > 0 && entregados > 0) registrarEnExpediente(fallidas, true);
        return;
    }

    // The log window's parent is the top-level window holding this one; when this form is itself
    // top-level, the log has no parent.
    QWidget* principal = window() != this ? window() : nullptr;
    m_registro = new TfrmEnviarMail(principal);
    m_registro->escribir(QStringLiteral("Iniciando envío..."));
    m_registro->mostrar();
    connect(m_registro, &TfrmEnviarMail::cancelado, this, &TfrmMail::cancelarEnvio);

    m_enviando = true;
    seguirComandos();
    // prepararEnvio reads the fields at this moment; later edits do not change the run.
    m_envio = std::make_unique<correo::EnvioCorreo>(prepararEnvio(direcciones));
    connect(m_envio.get(), &correo::EnvioCorreo::linea, this, [this](const QString& t) {
        // m_registro becomes null once the log window has been closed and has freed itself, so the
        // forwards just stop.
        if (m_registro) m_registro->escribir(t);
    });
    connect(m_envio.get(), &correo::EnvioCorreo::avance, this, [this](int n, int total, qint64 e, qint64 b) {
        if (m_registro) m_registro->avance(n, total, e, b);
    });
    connect(m_envio.get(), &correo::EnvioCorreo::terminado, this, &TfrmMail::envioTerminado);
    m_envio->iniciar();
}

void TfrmMail::cancelarEnvio()
{
    if (m_envio) m_envio->cancelar();
}

void TfrmMail::envioTerminado()
{
    // The report is copied before the run object is let go.
    const correo::InformeEnvio informe = m_envio->informe();
    // Freed once its own signal has returned (it waits for its thread then).
    m_envio.release()->deleteLater();
    if (m_registro) {
        m_registro->escribir(QStringLiteral("Sesión finalizada"));
        m_registro->terminar();
    }
    m_enviando = false;
    seguirComandos();
    // Only a mail that went out to someone is logged; one that reached nobody stays here to be
    // put right.
    if (ccodexpediente > 0 && !informe.entregadas.isEmpty()) registrarEnExpediente(informe.fallidas, false);
}

void TfrmMail::registrarEnExpediente(const QStringList& fallidas, bool entregadoAlPrograma)
{
    try {
        // Only confirmar commits. On a database error nothing is confirmed, the message is shown,
        // and the window stays open with no refresh.
        UnidadTrabajo uow;
        // Subject, recipients and copies are cut to 200 characters. The body is stored as UTF-8
        // bytes of DocumentHTML.
        dm->procedimiento(QStringLiteral("INSERTA_MAIL"),
                          {{QStringLiteral("CODEXPEDIENTE"), ccodexpediente},
                           {QStringLiteral("FECHA"), QDate::currentDate()},
                           {QStringLiteral("ASUNTO"), correo::Recortar(ui->edAsunto->text(), 200)},
                           {QStringLiteral("DOCUMENTO"), ui->Editor->DocumentHTML().toUtf8()},
                           {QStringLiteral("DESTINATARIOS"), correo::Recortar(ui->edDestinatario->text(), 200)},
                           {QStringLiteral("CC"), correo::Recortar(ui->edCC->text(), 200)}});
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(e.mensaje(), mtError, mbOk);
        return;
    }
    // The case file window's mail list is refreshed only when that window is open and its query is
    // active.
    if (QWidget* expediente = VentanaAbierta(QStringLiteral("frmExpedientesAbiertos")))
        if (auto* q = expediente->findChild<Consulta*>(QStringLiteral("qryMail")))
            if (q->activa()) RefrescarQuery(q);
    // A mail handed to the desktop's program is not sent yet: it is told so.
    if (fallidas.isEmpty()) {
        // Full success closes the window. Partial success keeps it open and lists the failed
        // addresses.
        MostrarMensaje(entregadoAlPrograma ? kEntregado : kConfirmacion, mtInformacion, mbOk);
        cerrarVentana();
    } else {
        MostrarMensaje((entregadoAlPrograma ? QStringLiteral("El mail se ha adjuntado al expediente, pero no se ha podido entregar al "
                                                             "programa de correo para: \r\n")
                                            : QStringLiteral("El mail se ha adjuntado al expediente, pero no se ha podido enviar a: \r\n"))
                           + fallidas.join(QStringLiteral("; ")),
                       mtAtencion, mbOk);
    }
}

// ---------------------------------------------------------------- the other commands

void TfrmMail::btnDestinatariosClick()
{
    if (!selectorDestinatarios()) return;
    QStringList direcciones;
    // The picker fills the list, and the recipient field is replaced rather than added to.
    selectorDestinatarios()(direcciones);
    ui->edDestinatario->setText(correo::UnirDestinatarios(direcciones));
}

void TfrmMail::btnAdjuntosClick()
{
    if (Abrir->exec() != QDialog::Accepted || Abrir->selectedFiles().isEmpty()) return;
    anadirAdjunto(Abrir->selectedFiles().first());
}

void TfrmMail::btnQuitarAdjuntoClick()
{
    if (ui->edAdjunto->count() == 0) return;
    const QList<QListWidgetItem*> elegidos = ui->edAdjunto->selectedItems();
    // Removes the selected attachment, or the first one when nothing is selected.
    const int fila = elegidos.isEmpty() ? 0 : ui->edAdjunto->row(elegidos.first());
    delete ui->edAdjunto->takeItem(fila);
}

void TfrmMail::btnGrabarClick()
{
    Cargar->setAcceptMode(QFileDialog::AcceptSave);
    Cargar->setFileMode(QFileDialog::AnyFile);
    if (Cargar->exec() != QDialog::Accepted || Cargar->selectedFiles().isEmpty()) return;
    grabarMensaje(Cargar->selectedFiles().first());
}

void TfrmMail::btnCargarClick()
{
    Cargar->setAcceptMode(QFileDialog::AcceptOpen);
    Cargar->setFileMode(QFileDialog::ExistingFile);
    if (Cargar->exec() != QDialog::Accepted || Cargar->selectedFiles().isEmpty()) return;
    cargarMensaje(Cargar->selectedFiles().first());
}

void TfrmMail::mnCrearFirmaClick() { ponerfirma(); }

void TfrmMail::mnGuardarFirmaClick()
{
    if (guardarFirma()) MostrarMensaje(QStringLiteral("Firma guardada correctamente"), mtInformacion, mbOk);
}

void TfrmMail::btnConfigurarClick()
{
    ConfiguraCuentasMail();
    // The account list is read again after the modal settings, to show accounts added or changed
    // there.
    ui->edCuenta->releer();
}

void TfrmMail::btnCerrarClick() { cerrarVentana(); }

void TfrmMail::cerrarVentana()
{
    // Inside an MDI area the enclosing subwindow is closed; otherwise the form closes itself.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* sw = qobject_cast<QMdiSubWindow*>(p)) {
            sw->close();
            return;
        }
    close();
}

void TfrmMail::closeEvent(QCloseEvent* e)
{
    // The send loop is still using the window.
    if (m_enviando) {
        // Closing is refused while sending is marked as running, whether by the send button, the
        // MDI subwindow or the desktop hand-over loop.
        e->ignore();
        return;
    }
    TFormIdioma::closeEvent(e);
}
