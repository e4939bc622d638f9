// What an independent iCalendar reader (python3-icalendar from Debian, /usr/bin/python3) finds in
// a calendar file: tests write a file and compare this with what they put in. See
// tests/support/leer_ics.py for the fields.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace prueba {

// The reader's view of the file (an empty object, with the reason in *error, when it could not
// run or refused the file). `hasta`: the day up to which repetitions are expanded.
inline QJsonObject leerIcsAjeno(const QString& fichero, const QString& hasta = QStringLiteral("2028-01-01"), QString* error = nullptr)
{
    const QString guion = qEnvironmentVariable("PLEITORA_SOURCE") + QStringLiteral("/tests/support/leer_ics.py");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {guion, fichero, hasta});
    if (!p.waitForStarted(10000)) {
        if (error) *error = QStringLiteral("no arranca python3: ") + p.errorString();
        return {};
    }
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(p.readAllStandardOutput(), &e);
    if (error && e.error != QJsonParseError::NoError) *error = e.errorString();
    return d.object();
}

} // namespace prueba
