// Program entry: paths, single-instance test, data module, main window.
#include "core/shell/programa.h"

int main(int argc, char** argv)
{
    return ejecutarPrograma(argc, argv);
}
