// The picker of predefined actions "Actuaciones predefinidas" (modal, centred), opened by the
// actions window to start an action from a predefined one: the same group tabs, search box and
// grid as the catalogue, with "&Aceptar", "&Cancelar", "&Nueva", "&Modificar" and "&Borrar".
#pragma once

#include "core/bases/formidioma.h"

class PestanasGrupos;
class QPushButton;

class TfrmSeleccionActuacion : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmSeleccionActuacion(QWidget* parent = nullptr);

    PestanasGrupos* pnGrupos = nullptr;
    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnNueva = nullptr;
    QPushButton* btnModificar = nullptr;
    QPushButton* btnBorrar = nullptr;

    // True when an action was chosen ("&Aceptar" or a double click on one).
    bool lAcepta = false;
    // The chosen action (0 when none).
    int codigo = 0;

    // Captions the tabs and lists the first group.
    void abrir();

    void btnAceptarClick();
    void btnNuevaClick();
    void btnModificarClick();
    void btnBorrarClick();
};
