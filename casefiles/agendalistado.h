// "Impresión de la Agenda": the appointments of a date range, of one user or of all, printed
// with the report "agenda" over the data sets fsAgenda and fsEmpresaAgenda.
#pragma once

#include "core/bases/formidioma.h"
#include "core/report/fuentes.h"

#include <memory>

class ComboBusqueda;
class Consulta;
class EditorFecha;
class QPushButton;

namespace Ui {
class TfrmListadoAgenda;
}

class TfrmListadoAgenda : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmListadoAgenda(QWidget* parent = nullptr);
    ~TfrmListadoAgenda() override;

    // Opens the users; the user box starts on the first user by name, or is fixed on the
    // logged-in user when he sees only his own agenda.
    void abrir();
    // The report's data sets for what the boxes say; false, after telling the user, when the
    // dates are reversed or nothing matches.
    bool prepararListado(informe::FuentesInforme& fuentes);
    // "&Imprimir": the listing in the report preview.
    void btnImprimirClick();

    EditorFecha* edDesdeFecha = nullptr;
    EditorFecha* edHastaFecha = nullptr;
    ComboBusqueda* cbUsuario = nullptr;
    Consulta* qryUsuarios = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnCerrar = nullptr;

private:
    std::unique_ptr<Ui::TfrmListadoAgenda> ui;
};
