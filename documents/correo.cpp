// Entries into the mail window and the case file's mail services; see correo.h.
#include "correo.h"

#include "correo_editor.h"
#include "correo_frmconfiguramail.h"
#include "correo_frmmail.h"
#include "correo_frmseleccionamail.h"
#include "correo_texto.h"
#include "etiquetas.h"

#include "core/servicios/serviciosexpediente.h"
#include "core/data/dm.h"
#include "core/report/frmimprimir.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/utilidades.h"
#include "core/servicios/serviciospartes.h"
#include "platform/ficheroentero.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<TfrmMail>& ultima()
{
    static QPointer<TfrmMail> w;
    return w;
}

// The mail window to fill: a fresh one replaces an open one (whose content is lost), otherwise
// an open one is taken as it is. Null while the open one is still sending.
TfrmMail* ventana(bool nueva)
{
    TfrmMail* w = VentanaMail();
    if (w && nueva) {
        if (w->enviando()) {
            MostrarHija(w);
            return nullptr;
        }
        w->setObjectName(QString());
        ultima() = nullptr;
        w->btnCerrarClick();
        w = nullptr;
    }
    if (!w) {
        w = new TfrmMail;
        ultima() = w;
    }
    return w;
}

void mostrar(TfrmMail* w)
{
    if (QMdiSubWindow* sw = MostrarHija(w)) {
        sw->showMaximized();
        return;
    }
    // Without the main window's area (a tool, a test) the window stands on its own.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showMaximized();
    w->raise();
}

// Case file, account and the fields every entry with a case file sets.
TfrmMail* preparar(bool nueva, int codExpediente)
{
    TfrmMail* w = ventana(nueva);
    if (!w) return nullptr;
    w->ccodexpediente = codExpediente;
    w->ponerCuenta();
    return w;
}

void rellenar(TfrmMail* w, const QString& para, const QString& cc, const QString& asunto)
{
    w->edDestinatario()->setText(para);
    w->edAsunto()->setText(asunto);
    w->edCC()->setText(cc);
}

// The signature goes into an empty body only: an open window's draft is never overwritten by it.
void firmar(TfrmMail* w)
{
    if (w->Editor()->vacio()) w->ponerfirma();
}

} // namespace

TfrmMail* VentanaMail()
{
    if (auto* w = VentanaAbierta<TfrmMail>(QStringLiteral("frmMail"))) return w;
    TfrmMail* w = ultima();
    return w && w->isVisible() && w->objectName() == QLatin1String("frmMail") ? w : nullptr;
}

void MostrarMail()
{
    TfrmMail* w = preparar(false, 0);
    if (!w) return;
    firmar(w);
    mostrar(w);
}

void MailADestinatario(const QString& direccion)
{
    const QString d = direccion.trimmed();
    if (d.isEmpty()) return;
    TfrmMail* w = preparar(false, 0);
    if (!w) return;
    w->edDestinatario()->setText(d);
    firmar(w);
    mostrar(w);
}

void MailDeExpediente(int codExpediente)
{
    TfrmMail* w = preparar(true, codExpediente);
    if (!w) return;
    w->ponerfirma();
    mostrar(w);
}

void MailConPlantilla(int codExpediente, const QString& para, const QString& cc, const QString& ficheroCuerpo,
                      const QString& asunto)
{
    TfrmMail* w = preparar(true, codExpediente);
    if (!w) return;
    rellenar(w, para, cc, asunto);
    mostrar(w);
    QString error;
    if (!w->Editor()->Open_document(ficheroCuerpo, true, &error)) MostrarMensaje(error, mtAtencion, mbOk);
}

void AbrirMailGuardado(int codExpediente, const QString& para, const QString& cc, const QByteArray& documento,
                       const QString& asunto)
{
    TfrmMail* w = preparar(true, codExpediente);
    if (!w) return;
    rellenar(w, para, cc, asunto);
    const QString fichero = FicheroTemporal(QStringLiteral("html"));
    QString error;
    if (plataforma::EscribirFicheroEntero(fichero, correo::CodificarFirma(correo::DecodificarTexto(documento)), &error))
        w->Editor()->Open_document(fichero, true, &error);
    mostrar(w);
    if (!error.isEmpty()) MostrarMensaje(error, mtAtencion, mbOk);
}

void setSeleccionarDestinatarios(std::function<void(QStringList&)> seleccionar)
{
    TfrmMail::setSeleccionarDestinatarios(std::move(seleccionar));
}

int ExpedienteDeMail(int codigoMail)
{
    return dm->escalar(QStringLiteral("select CODEXPEDIENTE from EXPEDIENTES_MAIL where CODIGO = :CODIGO"),
                       {{QStringLiteral("CODIGO"), codigoMail}})
        .toInt();
}

void RegistrarServiciosCorreo()
{
    ServiciosExpediente& s = serviciosExpediente();
    s.MailDeExpediente = [](int codExpediente) { MailDeExpediente(codExpediente); };
    // The case file window passes the logged mail's own key: the mail sent again is logged to
    // the case file that mail belongs to.
    s.AbrirMailGuardado = [](int codigoMail, const QString& para, const QString& cc, const QByteArray& documento,
                             const QString& asunto) {
        AbrirMailGuardado(ExpedienteDeMail(codigoMail), para, cc, documento, asunto);
    };
    // "Enviar por correo" of the report preview: the report's PDF attached in the mail window.
    setEnvioCorreoInforme([](const QString& pdf, const QString& titulo) {
        MostrarMail();
        TfrmMail* w = VentanaMail();
        if (!w) return false;
        w->anadirAdjunto(pdf);
        if (w->edAsunto()->text().trimmed().isEmpty()) w->edAsunto()->setText(titulo);
        return true;
    });
    // "Destinatarios": the label dialog as a picker of the clients' addresses.
    setSeleccionarDestinatarios([](QStringList& direcciones) { SeleccionarDestinatarios(direcciones); });
    ServiciosPartes& p = serviciosPartes();
    p.PreguntaUsaOutlook = [] { return PreguntaUsaOutlook(); };
    p.MailADestinatario = [](const QString& direccion) { MailADestinatario(direccion); };
}
