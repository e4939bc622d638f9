// Whether bytes are well-formed XML 1.0, as an independent, strict parser reads them (Python's
// expat, /usr/bin/python3): control characters, bad escapes or unbalanced tags are refused.
// Qt's and pugixml's readers let some of those pass, so tests that promise valid XML ask here.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace prueba {

// "" when the XML is well formed; the parser's complaint otherwise.
inline QString ErroresXml(const QByteArray& xml)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys, xml.parsers.expat as e\n"
                                                  "try:\n"
                                                  "    e.ParserCreate().Parse(sys.stdin.buffer.read(), True)\n"
                                                  "except e.ExpatError as x:\n"
                                                  "    print(x)\n"
                                                  "    sys.exit(1)\n")});
    if (!p.waitForStarted(10000)) return QStringLiteral("no arranca python3: ") + p.errorString();
    p.write(xml);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) return QStringLiteral("python3 no termina");
    if (p.exitCode() == 0) return {};
    const QString salida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return salida.isEmpty() ? QStringLiteral("XML no válido") : salida;
}

} // namespace prueba
