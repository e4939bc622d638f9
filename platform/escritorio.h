// Opening files and folders with the desktop's programs (xdg-open), in place of the Windows
// shell's ShellExecute and FindExecutable.
#pragma once

#include <QString>
#include <functional>

namespace plataforma {

// Opens a file with the program the desktop associates with it. False when the file does not
// exist or no program could be started.
bool AbrirConEscritorio(const QString& fichero);
// The desktop program associated with a file's type ("" when none is known).
QString ProgramaAsociado(const QString& fichero);
// Tests replace the opener to see what would be opened without starting programs.
void setAbridor(std::function<bool(const QString&)> abridor);

} // namespace plataforma
