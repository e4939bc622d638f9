// Helper program of test_utilidades: makes two temporary files, prints their names and ends
// normally, so that the test can see that the program removed them on its way out.
#include "core/util/utilidades.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const char* ext : {"xlsx", "html"}) {
        const QString f = FicheroTemporal(QString::fromLatin1(ext));
        if (f.isEmpty() || !QFileInfo::exists(f)) return 2;
        std::printf("%s\n", QFile::encodeName(f).constData());
    }
    return 0;
}
