// The actions window of one case file "Actuaciones del Expediente" (modal): an action's data, its
// six pages of remarks, prices and times, its reminder in the agenda and its documents folder;
// the list of the case file's actions. Saving stores the action and its agenda entry together
// and then runs what its predefined action asks for (documents merged, mails opened).
// ActuacionesExpediente and AbrirActuacion (actuaciones.h) show it.
#pragma once

#include "reglasactuaciones.h"

#include "core/bases/frmhijos.h"

#include <memory>

class ComboBusqueda;
class EditorFecha;
class EditorImporte;
class Enlazador;
class PanelDocumentos;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class RejillaDatos;

namespace Ui {
class TfrmActuaciones;
}

class TfrmActuaciones : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmActuaciones(QWidget* parent = nullptr);
    ~TfrmActuaciones() override;

    // The case file whose actions are shown, and its number and year as the title shows them.
    int cCodExpediente = 0;
    QString cNumero;
    QString cAno;
    // True while a new row's defaults are written (the reminder box ignores the change).
    bool semaforo = false;

    Consulta* qryUsuarios = nullptr;

    // Opens the users and the case file's actions; stands on CodActuacion when given and listed.
    void abrir(int codActuacion = 0);

    QTabWidget* pcPrincipal() const;
    QWidget* tsDatos() const;
    QWidget* tsLista() const;
    QPlainTextEdit* edDescripcion() const;
    EditorFecha* edFecha() const;
    ComboBusqueda* cbUsuario() const;
    QCheckBox* chkRealizada() const;
    QCheckBox* chkFacturar() const;
    QCheckBox* chkExportar() const;
    QPushButton* btnPredefinida() const;
    QPlainTextEdit* edObservaciones(int pagina) const; // 1..6
    EditorImporte* edPrecio() const;
    QPushButton* btnCalcular() const;
    EditorImporte* edImporteFijo() const;
    EditorImporte* edImporteHoras() const;
    EditorImporte* edImporteUnidades() const;
    QLineEdit* edUnidades() const;
    QTimeEdit* edHoraInicio() const;
    QTimeEdit* edHoraFin() const;
    QLineEdit* edTiempo() const;
    QCheckBox* chkAviso() const;
    EditorFecha* edFechaAviso() const;
    QTimeEdit* edHoraAviso() const;
    PanelDocumentos* pnlDocumentos() const;
    RejillaDatos* grActuaciones() const;

    // The action's price from its prices, units and times (a browsing row goes into edit).
    void CalcularPrecio();
    // "Cargar una actuación predefinida": the picker, then cargarPredefinida.
    void btnPredefinidaClick();
    // Copies a predefined action's description, prices and units and notes its code; false when
    // there is no such predefined action (nothing changes then).
    bool cargarPredefinida(int codigo);

    // The data a save hands to the plan of what it sets off (reads the predefined action, its
    // templates' sources and the case file's principal client).
    DatosDisparo datosDisparo(bool nueva) const;

    // "&Grabar": the checks, the question, then the action and its agenda entry in one unit of
    // work; what the predefined action asks for runs only after that. "No" or a failure leaves
    // the row in edit with nothing stored.
    void bPostClick() override;
    // "Nuevo": the data page, a new row, the focus on its date.
    void bInsertClick() override;
    // "Borrar": the question, then the action and its agenda entry go in one unit of work.
    void bDeleteClick() override;
    // Defaults of a new action.
    void qryDatosNewRecord() override;
    // Writing happens in the save's own unit of work: the post only moves the row into the list.
    void qryDatosAfterPost() override;
    void botonesEdicion(bool edicion) override;

protected:
    void FormShow() override;

private:
    void construir();
    void precioTecleado(PrecioTecleado tecleado);
    void horaEditada();
    void avisoPulsado(bool marcado);
    void filaCambiada();
    void actualizarAviso();
    bool comprobarDatos();
    void camposAlGrabar();
    void restaurar(const QVariantMap& valores, bool nueva);
    // Runs the steps of the plan; true when a creation mail was opened (the window then closes).
    bool ejecutarDisparadores(const QList<PasoDisparo>& pasos);

    std::unique_ptr<Ui::TfrmActuaciones> ui;
    Enlazador* m_enlazador = nullptr;
};
