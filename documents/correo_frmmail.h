// The mail window "Envío de correos electrónicos": a sender account, recipients, copies, subject,
// attached files and an HTML body. "Enviar" sends one message to every recipient through the
// program's own SMTP sender, on a thread of its own with its progress and "Cancelar" in the send
// log (each result written there), or hands them to the desktop's mail program; the copies
// receive the message once, with the first message that reaches them. A mail of a case file that
// reached someone is then logged in its mail history.
#pragma once

#include "core/bases/formidioma.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ComboBusqueda;
class Consulta;
class QAction;
class QCloseEvent;
class QFileDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBar;
class THTMLed;
class TfrmEnviarMail;

namespace correo {
class EnvioCorreo;
struct TrabajoEnvio;
} // namespace correo

namespace Ui {
class TfrmMail;
}

class TfrmMail : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmMail(QWidget* parent = nullptr);
    ~TfrmMail() override;

    // The case file whose mails are logged (0: none).
    int ccodexpediente = 0;

    Consulta* qryCuentas = nullptr; // "select * from CUENTASMAIL order by mail"
    ComboBusqueda* edCuenta() const;
    QLineEdit* edDestinatario() const;
    QLineEdit* edCC() const;
    QLineEdit* edAsunto() const;
    QListWidget* edAdjunto() const;
    QPushButton* btnQuitarAdjunto() const;
    THTMLed* Editor() const;
    QToolBar* barra() const { return m_barra; }
    // Toolbar commands by name: btnEnviar, btnDestinatarios, btnAdjuntos, btnGrabar, btnCargar,
    // btnFirma, mnCrearFirma, mnGuardarFirma, btnConfigurar, btnCerrar.
    QAction* accion(const QString& nombre) const;
    // The file dialogs: message files, and any file to attach.
    QFileDialog* Cargar = nullptr;
    QFileDialog* Abrir = nullptr;

    // Reopens the account list and chooses its first account.
    void ponerCuenta();
    // Loads "firmamail.fri" of the program folder into the editor, when it exists.
    void ponerfirma();
    // The send checks, in order; each refusal warns and puts the focus on its box.
    bool validarMail();
    // What a run sends to those addresses and the copy box's: the chosen account's server, the
    // message with its attachments read (a reason in errorPrevio when something cannot be read).
    correo::TrabajoEnvio prepararEnvio(const QStringList& para);
    // Sends one message to the address through the chosen account, here and now (the window's
    // own sending runs on a thread of its own); returns its log line.
    QString EnviarPorSMTP(const QString& direccion, bool* enviado = nullptr);
    // Hands one message to the desktop's mail program (with the copies when conCopias).
    bool EnviarPorOutlook(const QString& direccion, QString* error = nullptr, bool conCopias = true);
    // The attached files, in list order.
    QStringList adjuntos() const;
    void anadirAdjunto(const QString& ruta);
    // Message files ("*.wrl") and the signature.
    bool grabarMensaje(const QString& fichero);
    bool cargarMensaje(const QString& fichero);
    bool guardarFirma();
    static QString ficheroFirma();
    // True while "Enviar" runs (the window does not close meanwhile).
    bool enviando() const { return m_enviando; }
    // Stops a run of the program's own sender (what the send log's "Cancelar" does).
    void cancelarEnvio();
    // The last send log this window opened (null once it is closed).
    TfrmEnviarMail* registroEnvio() const;

    // The toolbar's commands.
    void btnEnviarClick();
    void btnDestinatariosClick();
    void btnAdjuntosClick();
    void btnQuitarAdjuntoClick();
    void btnGrabarClick();
    void btnCargarClick();
    void mnCrearFirmaClick();
    void mnGuardarFirmaClick();
    void btnConfigurarClick();
    void btnCerrarClick();

    // The picker "Destinatarios" asks for addresses (the address-label dialog in recipient mode);
    // while none is set the command is disabled.
    static void setSeleccionarDestinatarios(std::function<void(QStringList&)> seleccionar);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void construirBarra();
    void seguirComandos();
    void registrarEnExpediente(const QStringList& fallidas, bool entregadoAlPrograma);
    void envioTerminado();
    void cerrarVentana();

    std::unique_ptr<Ui::TfrmMail> ui;
    QToolBar* m_barra = nullptr;
    bool m_enviando = false;
    QPointer<TfrmEnviarMail> m_registro;
    std::unique_ptr<correo::EnvioCorreo> m_envio;
};
