// The kinds of party (and power of attorney) the search dialogs find and the directory windows
// show: shared by the subsystems that search parties and those that open their windows.
#pragma once

// The kinds of search dialog.
enum class TipoBusqueda {
    ClientePropio,
    ClienteContrario,
    AbogadoContrario,
    ProcuradorContrario,
    ProcuradorPropio,
    Colaborador,
    Organismo,
    Juzgado,
    AbogadoPropio,
    Poder
};
