// "Configuración de la Agenda": the working days, the working hours, the default length of an
// appointment and the day view's time scale, one row of AGENDA_CONFIGURACION edited in place.
#pragma once

#include "core/bases/frmhijos.h"

#include <memory>

class Enlazador;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace Ui {
class TfrmConfiguraAgenda;
}

class TfrmConfiguraAgenda : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmConfiguraAgenda(QWidget* parent = nullptr);
    ~TfrmConfiguraAgenda() override;

    // "&Grabar": the hours check, then the base save; an open agenda takes the new settings.
    void bPostClick() override;
    void botonesEdicion(bool edicion) override;
    // The settings row is never added nor deleted.
    void qryDatosBeforeInsert() override;

    QCheckBox* chkDias[7] = {}; // Lunes .. Domingo
    QComboBox* cbInicio = nullptr;
    QComboBox* cbFin = nullptr;
    QSpinBox* edIntervaloCitas = nullptr;
    QSpinBox* edIntervalo = nullptr;

private:
    std::unique_ptr<Ui::TfrmConfiguraAgenda> ui;
    Enlazador* m_enlazador = nullptr;
};
