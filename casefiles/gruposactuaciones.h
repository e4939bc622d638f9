// The group tabs of the predefined actions, shared by the catalogue and the picker: the two
// families ("Ordenes de Fidelización" with 18 groups, "Ordenes de Trabajo" with 17), the search
// box "Descripción" and the grid of the current group's actions (qryDatos), listed again on every
// change of family, group or search text.
#pragma once

#include <QStringList>
#include <QWidget>

class Consulta;
class QLabel;
class QLineEdit;
class QTabBar;
class QTabWidget;
class RejillaDatos;

class PestanasGrupos : public QWidget {
    Q_OBJECT
public:
    explicit PestanasGrupos(QWidget* padre = nullptr);

    QTabWidget* pcFamilias = nullptr;  // the families (a window may add pages of its own)
    QWidget* tsFidelizacion = nullptr;
    QWidget* tsTrabajo = nullptr;
    QTabBar* tbFidelizacion = nullptr; // the 18 client-loyalty groups
    QTabBar* tbTrabajo = nullptr;      // the 17 work-order groups
    QWidget* pnLista = nullptr;        // search box and grid
    QLineEdit* edC = nullptr;          // "Descripción"
    RejillaDatos* grDatos = nullptr;
    Consulta* qryDatos = nullptr;      // the actions of the current group

    // Reads the titles of both families (TAB_FIDELIZACION, TAB_TRABAJO) and captions the tabs.
    void leerTitulos();
    // Captions the tabs: a title when it has one, else the tab's default caption.
    void ponerTitulos(const QStringList& fidelizacion, const QStringList& trabajo);
    // The caption of the active group tab of the active family ("" on any other page).
    QString grupoActual() const;
    // True while one of the two families is the active page.
    bool enFamilia() const;
    // Lists the current group again (nothing on a page of the window's own).
    void listar();
    // The code of the current action (0 when the list is empty).
    int codigoActual() const;
    // Stands on the action with that code when it is listed.
    void irA(int codigo);

signals:
    // Another family, group or page became active (after listing it).
    void grupoCambiado();

private:
    bool m_listando = false;
};
