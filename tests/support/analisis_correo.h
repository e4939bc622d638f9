// What an independent mail parser (Python's email package, /usr/bin/python3) reads in a message:
// tests send or build a message and compare this with what they put in.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace prueba {

// The parser's view of the message (an empty object, with the reason in *error, when it could
// not run). Fields: asunto, de/para/cc [{nombre, correo}], fecha_valida, id, mime,
// estructura {tipo, partes[] | disposicion, nombre, charset, codificacion, datos (base64), texto},
// defectos [].
inline QJsonObject analizarCorreo(const QByteArray& mensaje, QString* error = nullptr)
{
    const QString guion = qEnvironmentVariable("PLEITORA_SOURCE") + QStringLiteral("/tests/support/analizar_correo.py");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {guion});
    if (!p.waitForStarted(10000)) {
        if (error) *error = QStringLiteral("no arranca python3: ") + p.errorString();
        return {};
    }
    p.write(mensaje);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(p.readAllStandardOutput(), &e);
    if (error && e.error != QJsonParseError::NoError) *error = e.errorString();
    return d.object();
}

// The leaf parts of a parsed message, depth first.
inline QJsonArray hojasCorreo(const QJsonObject& parte)
{
    QJsonArray r;
    if (!parte.contains(QStringLiteral("partes"))) {
        r.append(parte);
        return r;
    }
    for (const QJsonValue& p : parte.value(QStringLiteral("partes")).toArray())
        for (const QJsonValue& h : hojasCorreo(p.toObject())) r.append(h);
    return r;
}

} // namespace prueba
