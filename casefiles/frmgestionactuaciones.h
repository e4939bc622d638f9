// The action management window " GESTIÓN DE ACTUACIONES" (one child window, frmGestionactuaciones,
// maximised): the actions of every case file by dates, state, user, text, client and opposing
// party, in the chosen order; pending ones in red, done ones in green; each action or its case
// file opened from the grid; exported to Excel and HTML and printed ("actuaciones.fr3").
#pragma once

#include "reglasactuaciones.h"

#include "core/bases/formidioma.h"

#include <memory>

class ComboBusqueda;
class Consulta;
class EditorFecha;
class QAction;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RejillaDatos;
namespace informe {
class FuentesInforme;
}
namespace Ui {
class TfrmGestionactuaciones;
}

class TfrmGestionactuaciones : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmGestionactuaciones(QWidget* parent = nullptr);
    ~TfrmGestionactuaciones() override;

    // The listed actions, with NUMERO, ANO and the calculated EXPEDIENTE ("7/2024").
    Consulta* qryDatos = nullptr;

    EditorFecha* edDesde() const;
    EditorFecha* edHasta() const;
    QLineEdit* edCliente() const;
    QLineEdit* edContrario() const;
    QLineEdit* edTexto() const;
    ComboBusqueda* cbUsuario() const;
    QRadioButton* rbPendientes() const;
    QRadioButton* rbRealizadas() const;
    QRadioButton* rbTodas() const;
    QRadioButton* rbExpediente() const;
    QRadioButton* rbEstado() const;
    QRadioButton* rbFecha() const;
    QPushButton* btnConsulta() const;
    QPushButton* btnLimpiar() const;
    QPushButton* btnExcel() const;
    QPushButton* btnHtml() const;
    QAction* acImprimir() const;
    QAction* acCerrar() const;
    QAction* acActuacion() const;  // "Acceder a la actuación"
    QAction* acExpediente() const; // "Acceder al expediente"
    RejillaDatos* grDatos() const;

    // What the filters ask for.
    FiltroActuaciones filtro() const;
    // What the window lists when it opens: every action, or a restricted user's own through his
    // user in the (disabled) user list and "&Realizar Consulta".
    void listarAlAbrir();

    // The commands (failures are shown).
    void btnConsultaClick();   // "&Realizar Consulta"
    void btnLimpiarClick();    // "&Limpiar Consulta"
    void btnExcelClick();
    void btnHtmlClick();
    void btnImprimirClick();   // "Imprimir"
    void acActuacionClick();   // also a double click
    void acExpedienteClick();

    // The report's data sets: fsActuaciones (the listed actions with Expediente) and
    // fsEmpresActu (the office).
    informe::FuentesInforme fuentesInforme() const;

private:
    void abrirSentencia(const SentenciaSQL& s);

    std::unique_ptr<Ui::TfrmGestionactuaciones> ui;
    QAction* m_imprimir = nullptr;
    QAction* m_cerrar = nullptr;
    QAction* m_actuacion = nullptr;
    QAction* m_expediente = nullptr;
};
