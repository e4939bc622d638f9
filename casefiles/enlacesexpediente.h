// The parties and courts of a case file: one tab per kind (own clients, opposing parties,
// opposing lawyers, own and opposing court solicitors, collaborators, public bodies, courts),
// all of them one implementation read from the table of kinds. Each tab lists the kind's links
// of the current case file and adds them through the kind's search dialog, removes them and,
// for clients, opposing parties and courts, marks the principal one.
#pragma once

#include "core/dataset/modeloconsulta.h"
#include "directories/busquedas.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class Consulta;
class QAction;
class QMenu;
class QPushButton;
class RejillaDatos;

// What one kind of link is.
struct TipoEnlace {
    QString clave;           // component-name stem: "Clientes" -> tsClientes, grClientes, qryClientes...
    QString pestana;         // tab caption
    TipoBusqueda busqueda;   // its search dialog
    QString tabla;           // link table
    QString columnaParte;    // party column of the link table
    QString aliasParte;      // the party's code as the list names it
    QString sqlLista;        // the list of the current case file (:codigo), in order of linking
    QList<ColumnaRejilla> columnas;
    QString textoAnadir, textoBorrar;
    QString preguntaBorrar;  // confirmation before removing
    QString mensajeDuplicado;
    QString menuPrincipal;   // "Marcar como ... principal" ("" for kinds without a principal)
    QString menuAnadirMas;   // last item of the grid's menu, runs the add
    QString marcaTipo;       // TIPO_EXPEDIENTES flag that shows the tab ("" always shown)
    bool principal = false;  // the kind has a principal link
    bool juzgados = false;   // courts: up to 11 links of one court, each with its case number
    bool nombreEnExpediente = false; // the principal's name is kept in the case file row
};

// The eight kinds, in the order of the case file's tabs.
const QList<TipoEnlace>& tiposEnlace();
const TipoEnlace& tipoEnlace(const QString& clave);

// How a tab reaches its case file.
struct AccesoExpediente {
    // Stores the case row when it is new (never stored) and, when asked, also an edit in
    // progress, so that links never refer to a row that is not in the database. Returns its
    // CODIGO; throws Abortar when there is no current case file.
    std::function<int(bool guardarEdicion)> preparar;
    // The case row changed in the database (principal names): read it again.
    std::function<void()> releer;
};

class PestanaEnlaces : public QWidget {
    Q_OBJECT
public:
    // The tab of one kind; its list follows the case file data set `expediente`.
    PestanaEnlaces(const TipoEnlace& tipo, Consulta* expediente, AccesoExpediente acceso, QWidget* padre = nullptr);

    const TipoEnlace& tipo() const { return m_tipo; }
    Consulta* lista() const { return m_lista; }
    RejillaDatos* rejilla() const { return m_rejilla; }
    QPushButton* btnAnadir() const { return m_anadir; }
    QPushButton* btnBorrar() const { return m_borrar; }
    QAction* acPrincipal() const { return m_acPrincipal; }  // null for kinds without a principal
    QAction* acAnadirMas() const { return m_acAnadirMas; }  // null for kinds without a menu

    // Add and remove are usable only while a case file is current.
    void setHabilitada(bool habilitada);
    // The double click opens the party's directory window once one is registered.
    void actualizarApertura();

    // The commands (failures are shown; nothing happens without a current case file).
    void anadir();
    void borrar();
    void marcarPrincipal();
    void abrirParte();

private:
    void insertar(int codExpediente, int codParte);
    void tras(bool cambiaNombres);

    TipoEnlace m_tipo;
    AccesoExpediente m_acceso;
    Consulta* m_expediente;
    Consulta* m_lista;
    RejillaDatos* m_rejilla;
    QPushButton* m_anadir;
    QPushButton* m_borrar;
    QMenu* m_menu = nullptr;
    QAction* m_acPrincipal = nullptr;
    QAction* m_acAnadirMas = nullptr;
};
