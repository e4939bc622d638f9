// The main window's commands, in one table: each row is one command with its object name, every
// place it appears (main menu, large-button toolbar, bottom bar, navigation pane) with the caption
// it has there, and the function it runs. The main window builds its menus and bars from it, and
// AplicarPermisos and the tests walk it.
//
// A command whose window does not exist yet has no function: it is shown with its caption and
// stays disabled. Enabling it is filling in its `.ejecutar` in comandos.cpp, for example
//     .ejecutar = [](TMainForm&) { MostrarClientesPropios(); },
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <functional>

class TMainForm;

namespace comandos {

// A button on the large-button toolbar or on the bottom bar: its position (1 the first) and its
// caption. Position 0: the command is not on that bar.
struct EnBarra {
    int orden = 0;
    QString texto{};
};

// An item of the navigation pane: its group, its position in the group (1 the first) and its
// caption. Empty group: the command is not in the pane.
struct EnNavegacion {
    QString grupo{};
    int orden = 0;
    QString texto{};
};

enum class Clase {
    Orden,     // a command
    Titulo,    // a caption that divides a menu ("DIARIO DE OPERACIONES")
    Separador, // a line between the entries of a menu
};

using Ejecutar = std::function<void(TMainForm&)>;

struct Comando {
    QString objeto{};        // object name of its menu action ("acClientesPropios")
    QStringList menus{};     // where it sits in the main menu: "&Ficheros > Clientes > Clientes Propios"
                             // (the last step is its caption); a command may sit in several menus
    EnBarra botones{};       // on the large-button toolbar `botones`
    EnBarra inferior{};      // on the bottom bar
    EnNavegacion navegacion{}; // in the navigation pane `barra`
    Ejecutar ejecutar{};     // what it runs; empty while its window does not exist (disabled)
    QStyle::StandardPixmap icono = QStyle::SP_CustomBase; // picture on the bars (none: a generic one)
    Clase clase = Clase::Orden;

    bool esOrden() const { return clase == Clase::Orden; }
    bool disponible() const { return bool(ejecutar); }
    // Its caption: the last step of its first menu path, else its caption on a bar or in the pane.
    QString texto() const;
};

// A menu of the main menu bar or a sub-menu: its path of captions and its object name.
struct Menu {
    QString ruta;
    QString objeto;
};

// Every row, in the order of the main menu (titles and separators included).
const QList<Comando>& TablaComandos();
// Every menu and sub-menu. The top-level menus appear on the menu bar in this order; a sub-menu
// takes its place in its menu where the first command under it is.
const QList<Menu>& TablaMenus();
// The groups of the navigation pane, in order.
const QStringList& GruposNavegacion();
// The row of a command by its object name (null when there is none).
const Comando* BuscarComando(const QString& objeto);
// The steps of a menu path ("Contabilidad > I.R.P.F. > Ventas" gives three).
QStringList PasosMenu(const QString& ruta);

} // namespace comandos
