// The free query window "Consultar expedientes" (one instance, frmConsultaExp): case files
// by number, year, parties, references, types, state, court case number, opening dates and user,
// listed newest first or by the principal client's name, with the parties of each under its row;
// exported to Excel and printed ("consulta.fr3").
#pragma once

#include "condicionesexpediente.h"

#include "core/bases/formidioma.h"

#include <memory>

class ComboBusqueda;
class Consulta;
class EditorFecha;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RejillaDatos;
namespace informe {
class FuentesInforme;
}
namespace Ui {
class TfrmConsultaExp;
}

// The line under each case file: "Cliente: " and the principal client's name filled with dots to
// 60 characters, " Contrario: " and the principal opposing party's name.
QString TextoIntervienen(const QString& nombreCliente, const QString& nombreContrario);

class TfrmConsultaExp : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmConsultaExp(QWidget* parent = nullptr);
    ~TfrmConsultaExp() override;

    Consulta* qryDatos = nullptr; // with the calculated EXPEDIENTE and INTERVIENEN

    QLineEdit* edNumero() const;
    QLineEdit* edAno() const;
    QLineEdit* edCliente() const;
    QLineEdit* edContrario() const;
    QLineEdit* edRefPropia() const;
    QLineEdit* edRefCliente() const;
    QLineEdit* edAutos() const;
    EditorFecha* edDesde() const;
    EditorFecha* edHasta() const;
    ComboBusqueda* cbTipoAsunto() const;
    ComboBusqueda* cbProcedimiento() const;
    ComboBusqueda* cbTipoExpediente() const;
    ComboBusqueda* cbUsuario() const;
    QLabel* lblUsuario() const;
    QComboBox* cbEstado() const; // "Todos", "Solo Pendientes", "Solo Cerrados"
    QComboBox* cbOrden() const;  // "Numero de expediente", "Por nombre del cliente"
    QPushButton* btnBuscar() const;
    QPushButton* btnLimpiar() const;
    QPushButton* btnExcel() const;
    QAction* acImprimir() const;
    QAction* acCerrar() const;
    RejillaDatos* grDatos() const;

    // What the filters ask for.
    ConsultaExpedientes consulta() const;
    // Every case file, or the restricted user's own, newest first (what the window opens with).
    void listarTodos();

    // The commands (failures are shown).
    void btnBuscarClick();   // "Realizar &Busqueda"
    void btnLimpiarClick();  // "Limpiar &Consulta"
    void btnExcelClick();    // "&Exportar a Excel"
    void btnImprimirClick(); // "Imprimir"
    void grDatosDblClick();

    // The report's data sets: fsConsulta (the listed case files with Expediente and Intervienen)
    // and fsEmpresaConsulta (the office).
    informe::FuentesInforme fuentesInforme() const;

private:
    std::unique_ptr<Ui::TfrmConsultaExp> ui;
    QAction* m_imprimir = nullptr;
    QAction* m_cerrar = nullptr;
};

// Shows the query window (the open one brought forward), maximised in the main window.
void MostrarConsultaExpedientes();
