// The program's entry sequence: paths, single instance, data module, main window, message loop.
#pragma once

// Runs the program and returns its exit code.
int ejecutarPrograma(int argc, char** argv);
