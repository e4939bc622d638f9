// The office agenda "Fichero de Agendas": the appointments in day, work-week, week, month,
// time-grid and year views beside the case actions still pending up to a chosen day; with the
// agenda's settings and its printed listing.
#pragma once

#include "core/bases/formidioma.h"
#include "core/export/exportar.h"
#include "platform/agendacita.h"

#include <QDate>
#include <QDateTime>

#include <memory>

class AlmacenAgenda;
class Consulta;
class EditorFecha;
class QAction;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class RejillaDatos;

namespace Ui {
class TfrmAgenda;
}

namespace agenda {
class NavegadorFechas;
class VistaAgenda;
} // namespace agenda

// Shows the agenda inside the main window (an open one is brought forward, its client filter
// cleared and everything read again).
void MostrarAgenda();
// The agenda's settings, modally; an open agenda takes the saved settings.
void MostrarConfiguraAgenda();
// The listing of appointments of a date range and user, modally.
void MostrarListadoAgenda();

class TfrmAgenda : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmAgenda(QWidget* parent = nullptr);
    ~TfrmAgenda() override;

    // The day kept when switching views, and the client filter (reset when the window opens).
    QDate AnchorDate;
    bool BuscarUnPaciente = false;
    int cCodcliente = 0;

    agenda::VistaAgenda* Scheduler = nullptr;
    agenda::NavegadorFechas* DateNavigator = nullptr;
    Consulta* qryDatos = nullptr;      // the appointments of the shown range
    Consulta* qryClientes = nullptr;   // the client list of the editor
    Consulta* qryActuacion = nullptr;  // the pending actions
    RejillaDatos* grActuaciones = nullptr;
    EditorFecha* Fecha = nullptr;
    QMenu* pmActuaciones = nullptr;
    QMenuBar* menu = nullptr;
    QToolBar* barra = nullptr;
    AlmacenAgenda& almacen() { return *m_almacen; }

    // Reopens the appointments (only the user's own when he is restricted) and applies the
    // settings.
    void abrirAgenda();
    // The settings: working days, time scale, working hours.
    void cargarHorarios();
    int intervaloCitas() const { return m_intervaloCitas; }
    // The pending actions up to the day of Fecha.
    void abrirActuacionesPendientes();
    // "Acceder a la actuación" / "Acceder al expediente" on the current pending action.
    void accederActuacion();
    void accederExpediente();

    // The window's commands by object name (acDiario, acMes, acExportarExcel...).
    QAction* accion(const QString& nombre) const;

    // A new appointment at that time (the editor, then the save).
    void nuevaCita(const QDateTime& inicio, bool todoElDia);
    // The editor on an appointment (for an occurrence of a series, asks whether only that one).
    void editarCita(const agenda::Cita& cita);
    // Deletes an appointment (asks; for an occurrence, that one alone or the whole series).
    void eliminarCita(const agenda::Cita& cita);
    // Grid exports of every appointment the user sees; into `fichero`, else one chosen in a dialog.
    void exportar(FormatoExportacion formato, const QString& fichero = QString());
    // The calendar-file exchange ("Exportar datos a Outlook" / "Cargar datos desde Outlook").
    void exportarOutlook(const QString& fichero = QString());
    void cargarOutlook(const QString& fichero = QString());
    // Shows the reminders of the user's appointments that fell due since the last look.
    void comprobarAvisos();
    QTimer* relojAvisos() const { return m_reloj; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void construirMenus();
    void cambiarVista(int vista);
    void aplicarOpciones();
    void menuAgenda(const QPoint& global, int cita, const QDateTime& hueco, bool todoElDia);
    void grabarEditada(const agenda::Cita& leida, const agenda::Cita& editada, bool ocurrencia);

    std::unique_ptr<Ui::TfrmAgenda> ui;
    std::unique_ptr<AlmacenAgenda> m_almacen;
    int m_intervaloCitas = 30;
    QTimer* m_reloj = nullptr;
    QDateTime m_ultimoAviso;
    bool m_avisando = false;
};
