// Program entry: paths, single-instance test, data module, main window.
#include "app/programa.h"

int main(int argc, char** argv)
{
    return ejecutarPrograma(argc, argv);
}
