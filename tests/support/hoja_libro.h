// A workbook's first sheet as an independent reader (python's openpyxl) sees it: its title, then
// row by row each cell as "type:value" ("s" text, "n" number), cells separated by tabs. Empty when
// the reader cannot open the file.
#pragma once

#include <QDebug>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace prueba {

inline QStringList hojaLibro(const QString& fichero)
{
    QProcess p;
    // Debian's own python, which has the package (a python of the user's PATH may not).
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "print(ws.title)\n"
                            "for fila in ws.iter_rows():\n"
                            "    print('\\t'.join('%s:%s' % (c.data_type, '' if c.value is None else c.value) for c in fila))\n"),
             fichero});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace prueba
