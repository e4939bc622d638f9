// The catalogue of predefined actions "Actuaciones predefinidas" (one child window,
// frmActuPredefinidas): the actions of each group under the two families of group tabs, searched
// by the beginning of their description, added, edited, deleted and exported to Excel; and the
// page "Definir titulos de los grupos" where the office names its 35 groups.
#pragma once

#include "core/bases/formidioma.h"

#include <QList>

class Consulta;
class Enlazador;
class PestanasGrupos;
class QLineEdit;
class QPushButton;

class TfrmActuPredefinidas : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmActuPredefinidas(QWidget* parent = nullptr);

    PestanasGrupos* pnGrupos = nullptr;
    QWidget* tsTitulos = nullptr; // "Definir titulos de los grupos"
    // The title boxes of both families (GRUPO1..), bound to the one-row tables.
    QList<QLineEdit*> edFidelizacion;
    QList<QLineEdit*> edTrabajo;
    Consulta* qTab_fideliza = nullptr;
    Consulta* qTab_trabajo = nullptr;
    QPushButton* btnAlta = nullptr;
    QPushButton* btnBorrar = nullptr;
    QPushButton* btnModificar = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnSalir = nullptr;
    QPushButton* btnGuardar = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Reopens both title tables, captions the tabs and lists the current group.
    void abrir();

    // The commands (failures are shown).
    void btnAltaClick();
    void btnBorrarClick();
    void btnModificarClick(); // also a double click on an action
    void btnExcelClick();
    // "Guardar": every title must be filled; both tables are written in one unit of work, the
    // tabs take the new titles and the first family is shown again.
    void btnGuardarClick();
    // "Cancelar": the titles go back to what is stored.
    void btnCancelarClick();

private:
    void paginaCambiada();
    void volverAFamilias();

    Enlazador* m_fideliza = nullptr;
    Enlazador* m_trabajo = nullptr;
};
