// The appointment editor "Alta y modificaciones de citas": subject, visit type, client, start and
// end, all-day, label, show-time-as, reminder, repetition and note. "&Aceptar" refuses an end
// before the start, warns of an overlap with another of the owner's appointments, and leaves
// the chosen client in CodClienteCita for the agenda's save.
#pragma once

#include "platform/agendacita.h"

#include <QDialog>

#include <functional>
#include <memory>

class ComboBusqueda;
class Consulta;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace Ui {
class TfrmEditorCita;
}

// The client chosen in the editor's last "&Aceptar" (0: none), handed to the agenda's save,
// which resets it.
extern int CodClienteCita;

class TfrmEditorCita : public QDialog {
    Q_OBJECT
public:
    // `qryClientes` is the agenda's client list; `intervaloCitas` the default length of a new
    // appointment; `ocurrencia`: one occurrence of a series is edited alone (no repetition).
    TfrmEditorCita(const agenda::Cita& cita, Consulta* qryClientes, int intervaloCitas, bool ocurrencia, QWidget* parent = nullptr);
    ~TfrmEditorCita() override;

    // The appointment with what was typed.
    agenda::Cita cita() const;
    // True when the editor was closed with "&Eliminar" (confirmed).
    bool eliminar() const { return m_eliminar; }
    bool modificado() const { return m_modificado; }

    // Asked on "&Aceptar" whether the appointment overlaps another of its owner's.
    std::function<bool(const agenda::Cita&)> hayConflicto;

    void bOkClick();
    void bCancelarClick();
    void bEliminarClick();

    QLineEdit* edAsunto = nullptr;
    ComboBusqueda* teLocation = nullptr;
    ComboBusqueda* cbNombre = nullptr;
    QDateEdit* edFechaInicio = nullptr;
    QTimeEdit* edHoraInicio = nullptr;
    QDateEdit* edFechaFin = nullptr;
    QTimeEdit* edHoraFin = nullptr;
    QCheckBox* chkTodoElDia = nullptr;
    QComboBox* cbEtiqueta = nullptr;
    QComboBox* cbEstado = nullptr;
    QCheckBox* chkAviso = nullptr;
    QSpinBox* edMinutosAviso = nullptr;
    QComboBox* cbRepeticion = nullptr;
    QSpinBox* edIntervalo = nullptr;
    QCheckBox* chkDias[7] = {};
    QSpinBox* edVeces = nullptr;
    QCheckBox* chkHasta = nullptr;
    QDateEdit* edHasta = nullptr;
    QPlainTextEdit* edMensaje = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancelar = nullptr;
    QPushButton* bEliminar = nullptr;
    Consulta* qryTipoVisita = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void marcar();
    void habilitar();
    void inicioMovido();
    bool aceptar();

    std::unique_ptr<Ui::TfrmEditorCita> ui;
    agenda::Cita m_cita;
    QString m_lugar;
    QDateTime m_inicioMostrado; // the start the boxes showed before its last change
    bool m_ocurrencia;
    bool m_modificado = false;
    bool m_eliminar = false;
    bool m_cargando = true;
    bool m_cerrando = false;
};
