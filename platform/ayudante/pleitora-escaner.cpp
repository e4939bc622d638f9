// The scanner's helper program: the one process of Pleitora that talks to SANE, so that a
// driver that hangs hangs it alone (platform/escanerproceso.h).
#include "platform/escanerproceso.h"

int main(int argc, char** argv)
{
    return plataforma::ServirEscaner(argc, argv);
}
