// The editor of one predefined action "Actuaciones Predefinidas" (modal, centred, only save and
// cancel): description, group, order, reference, type, priority, the Word templates merged and
// the mail templates opened when an action of this kind is created or finished, the day counts
// and the default prices (one way of pricing at a time).
#pragma once

#include "core/bases/frmhijos.h"

#include <memory>

class ComboBusqueda;
class EditorImporte;
class Enlazador;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace Ui {
class TfrmAltaActuaciones;
}

class TfrmAltaActuaciones : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmAltaActuaciones(QWidget* parent = nullptr);
    ~TfrmAltaActuaciones() override;

    // The group of a new action.
    QString cGrupo;
    // The Word templates offered (templates database): own clients and case files.
    Consulta* qryWordCrear = nullptr;
    Consulta* qryWordFinalizar = nullptr;

    QLineEdit* edDescripcion() const;
    QLineEdit* edGrupo() const;
    QLineEdit* edOrden() const;
    QLineEdit* edReferencia() const;
    QComboBox* cbTipo() const;
    QCheckBox* chkPrioridad() const;
    ComboBusqueda* cbWordCrear() const;
    ComboBusqueda* cbWordFinalizar() const;
    QLineEdit* edMailCrear() const;
    QLineEdit* edMailFinalizar() const;
    QToolButton* btnMailCrear() const;
    QToolButton* btnMailFinalizar() const;
    EditorImporte* edImporteFijo() const;
    EditorImporte* edImporteHoras() const;
    EditorImporte* edImporteUnidades() const;
    QLineEdit* edUnidades() const;

    // Opens the template lists and the action: a new one of the group (cGrupo) or the one with
    // that code, in edit. False when there is no such action.
    bool abrir(int codigo);
    // The code of the saved action (0 until it is saved).
    int codigoGrabado() const { return m_grabada; }

    // A mail template chosen for MAIL_CREAR or MAIL_FINALIZAR: a file outside the templates
    // folder is copied into it first; the field takes its path relative to the folder. False
    // when the file could not be put there.
    bool elegirPlantillaCorreo(const QString& campo, const QString& fichero);

    // "&Grabar": the description check, then the base save; a saved action closes the editor.
    void bPostClick() override;
    // "&Cancelar": the base cancel, then the editor closes.
    void bCancelClick() override;
    void botonesEdicion(bool edicion) override;
    // A new action: its key, order 0, normal priority, the group.
    void qryDatosNewRecord() override;

protected:
    void FormShow() override;

private:
    void elegirFichero(const QString& campo);
    void precioTecleado(int tipo);

    std::unique_ptr<Ui::TfrmAltaActuaciones> ui;
    Enlazador* m_enlazador = nullptr;
    int m_grabada = 0;
};
