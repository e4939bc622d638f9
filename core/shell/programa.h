// The program's entry sequence: paths, single instance, data module, main window, message loop.
#pragma once

int ejecutarPrograma(int argc, char** argv);
