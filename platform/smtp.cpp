// SMTP sending through libcurl; see smtp.h.
#include "smtp.h"

#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace plataforma::smtp {

namespace {

struct Lectura {
    const QByteArray* datos;
    qsizetype posicion = 0;
};

size_t leer(char* destino, size_t tamano, size_t cuantos, void* usuario)
{
    auto* l = static_cast<Lectura*>(usuario);
    const size_t quedan = static_cast<size_t>(l->datos->size() - l->posicion);
    const size_t n = std::min(quedan, tamano * cuantos);
    std::memcpy(destino, l->datos->constData() + l->posicion, n);
    l->posicion += static_cast<qsizetype>(n);
    return n;
}

// The server's last refusal (a 4xx or 5xx answer), to say why the sending failed; a later
// answer that accepts something forgets it, except the farewell to QUIT that follows every
// failure. Only what comes in is looked at: what goes out carries the password.
int depurar(CURL*, curl_infotype tipo, char* datos, size_t n, void* usuario)
{
    if (tipo != CURLINFO_HEADER_IN) return 0;
    auto* rechazo = static_cast<QByteArray*>(usuario);
    const QByteArray linea = QByteArray(datos, static_cast<qsizetype>(n)).trimmed();
    if (linea.isEmpty()) return 0;
    if (linea[0] == '4' || linea[0] == '5') *rechazo = linea;
    else if (!linea.startsWith("221")) rechazo->clear();
    return 0;
}

void iniciarCurl()
{
    static const bool hecho = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)hecho;
}

QByteArray entreAngulos(const QString& direccion)
{
    return '<' + direccion.trimmed().toUtf8() + '>';
}

} // namespace

Resultado enviar(const Servidor& servidor, const QString& remitente, const QStringList& destinatarios,
                 const QByteArray& mensaje)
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
    const bool directa = servidor.seguridad == Seguridad::Directa ||
                         (servidor.seguridad == Seguridad::Automatica && servidor.puerto == 465);
    QUrl url;
    url.setScheme(directa ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(host, QUrl::StrictMode);
    if (servidor.puerto > 0) url.setPort(servidor.puerto);
    if (!url.isValid() || url.host().isEmpty()) {
        r.error = QStringLiteral("Servidor de correo no válido: %1").arg(host);
        return r;
    }

    iniciarCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        r.error = QStringLiteral("No se ha podido preparar el envío");
        return r;
    }
    CURL* c = curl.get();
    char errorCurl[CURL_ERROR_SIZE] = {};
    QByteArray rechazo;
    Lectura lectura{&mensaje};

    const QByteArray direccionUrl = url.toEncoded();
    const QByteArray de = entreAngulos(remitente);
    const QByteArray usuario = servidor.usuario.trimmed().toUtf8();
    const QByteArray clave = servidor.clave.toUtf8();
    curl_slist* rcpt = nullptr;
    for (const QString& d : destinatarios) rcpt = curl_slist_append(rcpt, entreAngulos(d).constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> liberarRcpt(rcpt, &curl_slist_free_all);

    curl_easy_setopt(c, CURLOPT_URL, direccionUrl.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorCurl);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(servidor.segundosConexion));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(servidor.segundosTotal));
    if (!directa) {
        const long ssl = servidor.seguridad == Seguridad::Exigida  ? CURLUSESSL_ALL
                         : servidor.seguridad == Seguridad::Ninguna ? CURLUSESSL_NONE
                                                                    : CURLUSESSL_TRY;
        curl_easy_setopt(c, CURLOPT_USE_SSL, ssl);
    }
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &leer);
    curl_easy_setopt(c, CURLOPT_READDATA, &lectura);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensaje.size()));
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &depurar);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &rechazo);

    const CURLcode codigo = curl_easy_perform(c);
    if (codigo == CURLE_OK) {
        r.correcto = true;
        return r;
    }
    r.error = QString::fromUtf8(errorCurl).trimmed();
    if (r.error.isEmpty()) r.error = QString::fromUtf8(curl_easy_strerror(codigo));
    // The server's own words, when it refused something.
    if (!rechazo.isEmpty())
        r.error += QStringLiteral(" (") + QString::fromUtf8(rechazo) + QLatin1Char(')');
    return r;
}

} // namespace plataforma::smtp
