// SMTP sending through libcurl; see smtp.h.
#include "smtp.h"

#include <QElapsedTimer>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace plataforma::smtp {

namespace {

// Read cursor over the message body that libcurl pulls through leer: datos points at the caller's
// mensaje, which stays alive because enviar holds it by reference until curl_easy_perform returns,
// and posicion counts the bytes already handed over.
struct Lectura {
    const QByteArray* datos;
    qsizetype posicion = 0;
};

// Copies at most tamano * cuantos bytes from posicion on and advances it. Once posicion reaches
// the size it returns 0, which libcurl takes as the end of the body. Example: a 1000-byte message
// and a 16384-byte buffer give 1000 on the first call and 0 on the second.
size_t leer(char* destino, size_t tamano, size_t cuantos, void* usuario)
{
    auto* l = static_cast<Lectura*>(usuario);
    const size_t quedan = static_cast<size_t>(l->datos->size() - l->posicion);
    const size_t n = std::min(quedan, tamano * cuantos);
    std::memcpy(destino, l->datos->constData() + l->posicion, n);
    l->posicion += static_cast<qsizetype>(n);
    return n;
}

// What the conversation with the server tells: its last refusal (to say why the sending failed),
// whether it said anything at all, and the answer to each recipient. Only what comes in is kept:
// what goes out carries the password; of that only the recipient of each RCPT is looked at.
struct Conversacion {
    // The most recent negative reply line (4xx or 5xx) as the server sent it. depurar clears it on
    // any later positive reply except 221.
    QByteArray rechazo;
    // Set by the first reply line received. textoError uses it to tell a silent server from one
    // that stopped answering.
    bool saludo = false;
    // Since the sending began, and when the server last said something (ms on that clock): a
    // time limit is told with the seconds it really waited.
    QElapsedTimer reloj;
    qint64 ultimaRespuesta = 0;
    // Set when an RCPT TO goes out and cleared once its final reply line arrives, so later replies
    // such as the one to DATA are not attributed to a recipient.
    QString destinatario; // of the RCPT waiting for its answer
    QStringList aceptados;
    QList<Rechazo> rechazados;
};

// libcurl's debug callback, called only because CURLOPT_VERBOSE is on. Outgoing headers are the
// client's commands, and only RCPT TO is parsed from them. Incoming headers are the server's
// replies. It always returns 0, which libcurl requires of a debug callback.
int depurar(CURL*, curl_infotype tipo, char* datos, size_t n, void* usuario)
{
    auto* c = static_cast<Conversacion*>(usuario);
    const QByteArray linea = QByteArray(datos, static_cast<qsizetype>(n)).trimmed();
    if (tipo == CURLINFO_HEADER_OUT) {
        if (linea.toUpper().startsWith("RCPT TO:")) {
            const qsizetype a = linea.indexOf('<'), b = linea.lastIndexOf('>');
            c->destinatario = QString::fromUtf8(a >= 0 && b > a ? linea.mid(a + 1, b - a - 1) : linea.mid(8));
        }
        return 0;
    }
    // TLS data, body bytes and blank lines carry no reply code and are skipped.
    if (tipo != CURLINFO_HEADER_IN || linea.isEmpty()) return 0;
    c->saludo = true;
    c->ultimaRespuesta = c->reloj.elapsed();
    // In a multi-line reply every line but the last has '-' after the code: "250-SIZE" continues,
    // "250 OK" ends it. Lines shorter than 4 characters count as final.
    const bool ultima = linea.size() < 4 || linea[3] != '-'; // the last line of a multi-line answer
    const bool negativa = linea[0] == '4' || linea[0] == '5';
    // A pending recipient is decided only on the final line of its reply, so a multi-line refusal
    // is recorded once, with its last line.
    if (!c->destinatario.isEmpty() && ultima) {
        if (negativa) c->rechazados.append({c->destinatario, QString::fromUtf8(linea)});
        else c->aceptados << c->destinatario;
        c->destinatario.clear();
    }
    if (negativa) c->rechazo = linea;
    else if (!linea.startsWith("221")) c->rechazo.clear();
    return 0;
}

// Wraps the caller's callback and records whether that callback stopped the transfer.
struct Aviso {
    const AvisoProgreso* progreso;
    bool cancelado = false;
};

// libcurl's transfer-info callback. The two download counts are ignored. An empty std::function
// lets the transfer go on. A false answer sets cancelado and returns 1, which makes
// curl_easy_perform fail with CURLE_ABORTED_BY_CALLBACK.
int avanzar(void* usuario, curl_off_t, curl_off_t, curl_off_t total, curl_off_t enviados)
{
    auto* a = static_cast<Aviso*>(usuario);
    if (!*a->progreso) return 0;
    if ((*a->progreso)(static_cast<qint64>(enviados), static_cast<qint64>(total))) return 0;
    a->cancelado = true;
    return 1;
}

void iniciarCurl()
{
    // A function-local static is initialised once even when several threads send at the same time,
    // so curl_global_init runs once per process.
    static const bool hecho = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)hecho;
}

QByteArray entreAngulos(const QString& direccion)
{
    return '<' + direccion.trimmed().toUtf8() + '>';
}

// TLS failures that have no message of their own in textoError's switch. They are checked only
// after that switch falls through.
bool esDeCifrado(CURLcode c)
{
    switch (c) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

// The failure told in Spanish; the server's words follow when it refused something.
QString textoError(CURLcode codigo, const Servidor& s, const Conversacion& c, const QString& detalle)
{
    const QString host = s.host.trimmed();
    // The server's last refusal in parentheses, or empty. It is appended only to the messages
    // about refused logins, refused messages and failed encryption.
    const QString palabras = c.rechazo.isEmpty() ? QString() : QStringLiteral(" (") + QString::fromUtf8(c.rechazo) + QLatin1Char(')');
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("No se encuentra el servidor de correo %1").arg(host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("No se ha podido conectar con el servidor de correo %1:%2").arg(host).arg(s.puerto);
    case CURLE_OPERATION_TIMEDOUT: {
        // Which limit ran out depends on the step (the greeting and the login count as the
        // connection, the rest as answers): the seconds told are those the server kept silent.
        const qint64 espera = (c.reloj.elapsed() - (c.saludo ? c.ultimaRespuesta : 0) + 500) / 1000;
        if (!c.saludo)
            return QStringLiteral("El servidor de correo %1:%2 no ha respondido en %3 segundos").arg(host).arg(s.puerto).arg(espera);
        return QStringLiteral("El servidor de correo %1 ha dejado de responder: %2 segundos sin respuesta").arg(host).arg(espera);
    }
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("El servidor de correo %1 no ofrece conexión cifrada (STARTTLS): no se envía nada, y menos "
                              "la contraseña, sin cifrar")
            .arg(host);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("El certificado del servidor de correo %1 no es válido o no es de confianza: no se ha enviado nada")
            .arg(host);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("El servidor de correo ha rechazado el usuario o la contraseña") + palabras;
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Envío cancelado");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        // A connection dropped right after a refusal is reported as that refusal rather than as a
        // lost connection.
        if (!c.rechazo.isEmpty()) return QStringLiteral("El servidor de correo ha rechazado el mensaje") + palabras;
        return QStringLiteral("Se ha perdido la conexión con el servidor de correo %1").arg(host);
    default:
        break;
    }
    if (esDeCifrado(codigo))
        return QStringLiteral("No se ha podido establecer la conexión cifrada con el servidor de correo %1").arg(host) + palabras;
    if (!c.rechazo.isEmpty()) return QStringLiteral("El servidor de correo ha rechazado el mensaje") + palabras;
    // The fallback names the numeric libcurl code and its detail: the text of the error buffer, or
    // curl_easy_strerror when that buffer is empty.
    return QStringLiteral("No se ha podido enviar el mensaje (error %1: %2)").arg(static_cast<int>(codigo)).arg(detalle);
}

// Process-wide default CA file shared by every call of enviar. It is empty until setCertificadosCA
// sets it; while empty, and unless a server names its own file, libcurl's default bundle is used.
QString& certificadosPorDefecto()
{
    static QString f;
    return f;
}

} // namespace

void setCertificadosCA(const QString& fichero) { certificadosPorDefecto() = fichero; }

// Every check that needs no network runs first and returns an error without opening a connection.
// Then the security mode is settled, the URL and the libcurl handle are built, the conversation
// runs, and its outcome is turned into a Resultado.
Resultado enviar(const Servidor& servidor, const QString& remitente, const QStringList& destinatarios,
                 const QByteArray& mensaje, const AvisoProgreso& progreso)
{
    Resultado r;
    const QString host = servidor.host.trimmed();
    if (host.isEmpty()) {
        r.error = QStringLiteral("No se ha indicado el servidor de correo saliente");
        return r;
    }
    if (destinatarios.isEmpty()) {
        r.error = QStringLiteral("El mensaje no tiene destinatarios");
        return r;
    }
    const QByteArray usuario = servidor.usuario.trimmed().toUtf8();
    const bool conLogin = !usuario.isEmpty();
    Seguridad seguridad = servidor.seguridad;
    // Automatica becomes Directa on port 465, and Exigida on any other port when there is a login.
    // Without a login it stays Automatica, which becomes CURLUSESSL_TRY further down.
    if (seguridad == Seguridad::Automatica && servidor.puerto == 465) seguridad = Seguridad::Directa;
    else if (seguridad == Seguridad::Automatica && conLogin) seguridad = Seguridad::Exigida;
    // Only an explicit Ninguna can reach this point with a login, because Automatica has already
    // been settled above.
    if (conLogin && seguridad == Seguridad::Ninguna) {
        r.error = QStringLiteral("La contraseña del correo no se envía por una conexión sin cifrar");
        return r;
    }
    const bool directa = seguridad == Seguridad::Directa;
    QUrl url;
    url.setScheme(directa ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    // In StrictMode an ill-formed host leaves the URL invalid, and the check just below catches
    // that.
    url.setHost(host, QUrl::StrictMode);
    // With a port of zero or less, libcurl uses its default for the scheme (25 for smtp, 465 for
    // smtps).
    if (servidor.puerto > 0) url.setPort(servidor.puerto);
    if (!url.isValid() || url.host().isEmpty()) {
        r.error = QStringLiteral("Servidor de correo no válido: %1").arg(host);
        return r;
    }

    iniciarCurl();
    // The handle is cleaned up on every return from here on.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        r.error = QStringLiteral("No se ha podido preparar el envío");
        return r;
    }
    CURL* c = curl.get();
    // libcurl writes its own text for a failure here. The buffer must outlive curl_easy_perform.
    char errorCurl[CURL_ERROR_SIZE] = {};
    Conversacion conversacion;
    Aviso aviso{&progreso};
    Lectura lectura{&mensaje};

    const QByteArray direccionUrl = url.toEncoded();
    const QByteArray de = entreAngulos(remitente);
    const QByteArray clave = servidor.clave.toUtf8();
    const QByteArray ca = (servidor.certificadosCA.isEmpty() ? certificadosPorDefecto() : servidor.certificadosCA).toLocal8Bit();
    curl_slist* rcpt = nullptr;
    // libcurl does not copy an slist, so the list must stay alive until the transfer ends.
    // liberarRcpt frees it when enviar returns.
    for (const QString& d : destinatarios) rcpt = curl_slist_append(rcpt, entreAngulos(d).constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> liberarRcpt(rcpt, &curl_slist_free_all);

    curl_easy_setopt(c, CURLOPT_URL, direccionUrl.constData());
    // Keeps libcurl from using signals for its time limits; signals are not usable on the worker
    // thread this runs on.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorCurl);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(servidor.segundosConexion));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(servidor.segundosRespuesta));
    // A transfer that does not move at all for that long has stalled.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Below 1 byte per second for segundosRespuesta seconds, the transfer is aborted as stalled.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(servidor.segundosRespuesta));
    // With smtps the connection is already encrypted, so STARTTLS does not apply.
    if (!directa) {
        const long ssl = seguridad == Seguridad::Exigida  ? CURLUSESSL_ALL
                         : seguridad == Seguridad::Ninguna ? CURLUSESSL_NONE
                                                           : CURLUSESSL_TRY;
        curl_easy_setopt(c, CURLOPT_USE_SSL, ssl);
    }
    // An empty path leaves libcurl's default CA bundle in place.
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (conLogin) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // One refused recipient does not stop the message for the others.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    // The message body is uploaded through leer from the Lectura cursor. Its exact size is
    // declared in advance.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &leer);
    curl_easy_setopt(c, CURLOPT_READDATA, &lectura);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensaje.size()));
    // Without verbose mode depurar is never called, and the conversation would record no refusals,
    // recipients or greeting.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &depurar);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &conversacion);
    // Progress callbacks stay off unless NOPROGRESS is cleared, so cancelling depends on this
    // line.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &avanzar);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &aviso);

    // Started just before the transfer, so the times in timeout messages measure only the
    // conversation with the server.
    conversacion.reloj.start();
    const CURLcode codigo = curl_easy_perform(c);
    r.aceptados = conversacion.aceptados;
    r.rechazados = conversacion.rechazados;
    // The result counts as cancelled either when avanzar stopped the transfer or when libcurl
    // reports an abort by callback.
    r.cancelado = aviso.cancelado || codigo == CURLE_ABORTED_BY_CALLBACK;
    if (codigo == CURLE_OK) {
        r.correcto = true;
        return r;
    }
    if (r.cancelado) {
        r.error = textoError(CURLE_ABORTED_BY_CALLBACK, servidor, conversacion, {});
        return r;
    }
    // Every recipient refused: that is the reason, whatever the transfer then said.
    if (!r.rechazados.isEmpty() && r.aceptados.isEmpty()) {
        r.error = QStringLiteral("El servidor de correo ha rechazado todos los destinatarios (%1)").arg(r.rechazados.first().respuesta);
        return r;
    }
    // libcurl's error buffer is preferred because it is more specific. curl_easy_strerror gives
    // the generic text for the code when the buffer is empty.
    QString detalle = QString::fromUtf8(errorCurl).trimmed();
    if (detalle.isEmpty()) detalle = QString::fromUtf8(curl_easy_strerror(codigo));
    r.error = textoError(codigo, servidor, conversacion, detalle);
    return r;
}

} // namespace plataforma::smtp
