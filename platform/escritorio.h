// Opening files and folders with the desktop's programs (xdg-open), in place of the Windows
// shell's ShellExecute and FindExecutable, and telling whether a document is still open in one.
#pragma once

#include <QString>
#include <functional>

namespace plataforma {

// Opens a file with the program the desktop associates with it. False, with the reason and the
// file's path in *error, when the file does not exist, no opener is installed, the opener cannot
// start or it ends with an error (no program for that kind of file, the program refused it).
// The opener is given a few seconds to answer; one that is still running by then has started
// the program and is left to it.
bool AbrirConEscritorio(const QString& fichero, QString* error = nullptr);
// The desktop program associated with a file's type ("" when none is known).
QString ProgramaAsociado(const QString& fichero);
// Tests replace the opener to see what would be opened without starting programs.
void setAbridor(std::function<bool(const QString&)> abridor);
// The opener program started with the file as its only argument ("" goes back to xdg-open), and
// how long its answer is waited for. Tests put a program of theirs here.
void setProgramaApertura(const QString& ruta, int milisegundosEspera = 2000);

// True while a program holds the document open: a word processor's lock file beside it
// (".~lock.<name>#" of LibreOffice, "~$<name>" of Word) or a process of this user with the file
// open.
bool DocumentoEnUso(const QString& fichero);

} // namespace plataforma
