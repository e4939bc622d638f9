// Program entry sequence; see programa.h.
#include "programa.h"

#include <QApplication>

int ejecutarPrograma(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
