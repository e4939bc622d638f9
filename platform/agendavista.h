// The agenda widget: appointments drawn in a day, work-week, week, month, time-grid or year view,
// over working days and hours, with the view options of the agenda window; a three-month date
// navigator; and the go-to-date dialog. It knows no table: it asks its provider for the
// appointments of the range it shows (once per range) and names them through its caption function.
#pragma once

#include "agendacita.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QRect>
#include <QTime>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QLabel;
class QDateEdit;
class QScrollBar;

namespace agenda {

enum class Vista { Dia, SemanaLaboral, Semana, Mes, LineaTiempo, Anual };

struct OpcionesVista {
    // Day views.
    bool mostrarTodoElDia = true;       // the all-day area above the hours
    bool siempreMostrarTiempo = false;  // every appointment shows its hours
    bool soloTiempoTrabajo = false;     // only the working hours
    bool mostrarMinutos = true;         // minutes on the time ruler
    // Week view.
    bool comprimirFinSemana = true;     // Saturday and Sunday share one box
    bool columnaSimple = false;         // the days in one column
    // Month view.
    bool comprimirFinSemanaMes = false; // Saturday and Sunday share one column
    // Time grid.
    bool lineaSoloTrabajo = false;      // working days and hours only
    // Year view.
    bool anualSoloTodoElDia = false;    // only days with all-day appointments are marked
};

// Working-day sets count Sunday as bit 0 (Monday to Friday: 62; every day: 127).
bool esLaborable(int diasLaborables, const QDate& dia);

class VistaAgenda : public QWidget {
    Q_OBJECT
public:
    using Proveedor = std::function<QList<Cita>(const QDateTime& desde, const QDateTime& hasta)>;
    using Rotulo = std::function<QString(const Cita&)>;

    explicit VistaAgenda(QWidget* padre = nullptr);

    // Where the appointments come from and how each one is named (by default its subject).
    void setProveedor(Proveedor p);
    void setRotulo(Rotulo r);

    void setVista(Vista v);
    Vista vista() const { return m_vista; }
    // Goes to a day in the current view (that day alone is selected).
    void setFecha(const QDate& dia);
    // Selects days (the day view shows them side by side).
    void seleccionarDias(QList<QDate> dias);
    const QList<QDate>& diasSeleccionados() const { return m_seleccion; }
    QDate primerDiaSeleccionado() const { return m_seleccion.isEmpty() ? QDate() : m_seleccion.first(); }
    // The next or the previous period of the view (day, week, month, year).
    void avanzar(int sentido);

    // The days the view shows, and the time it asks the provider for: [desde, hasta).
    QList<QDate> diasVisibles() const;
    QDateTime desde() const;
    QDateTime hasta() const;

    void setDiasLaborables(int conjunto);
    int diasLaborables() const { return m_laborables; }
    void setHorario(const QTime& inicio, const QTime& fin);
    QTime inicioTrabajo() const { return m_inicioTrabajo; }
    QTime finTrabajo() const { return m_finTrabajo; }
    // Scrolls the day views to the start of the working hours.
    void irAInicioTrabajo();
    // Minutes per row of the day views' time scale.
    void setEscala(int minutos);
    int escala() const { return m_escala; }
    const OpcionesVista& opciones() const { return m_opciones; }
    void setOpciones(const OpcionesVista& o);

    // Asks the provider again for the shown range.
    void recargar();
    // The appointments of the shown range (occurrences expanded), as the provider gave them.
    const QList<Cita>& citas() const { return m_citas; }
    // How many times the provider has been asked.
    int consultas() const { return m_consultas; }

    // Where each appointment was drawn: index into citas(), its box and its text. An appointment
    // that spans several days or cells has one entry per piece.
    struct Dibujada {
        int indice = -1;
        QRect rect;
        QString texto;
        QDate dia;
    };
    const QList<Dibujada>& dibujadas() const { return m_dibujadas; }
    // The appointment under a point (-1 when none) and the time slot under it (invalid when none).
    int citaEn(const QPoint& p) const;
    QDateTime horaEn(const QPoint& p, bool* todoElDia = nullptr) const;
    // The appointment selected by a click (-1 when none).
    int seleccionada() const { return m_seleccionada; }
    // The caption drawn for an appointment ("Cita sin titulo" when it has none).
    QString textoDe(const Cita& c) const;

signals:
    void citaActivada(const agenda::Cita& cita);                  // double click on an appointment
    void huecoActivado(const QDateTime& inicio, bool todoElDia);   // double click on free time
    void menuPedido(const QPoint& global, int cita, const QDateTime& hueco, bool todoElDia);
    void rangoCambiado(const QDate& desde, const QDate& hasta);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    struct Celda {
        QRect rect;
        QDate dia;
        QDateTime inicio;   // a time slot's start (invalid: a whole-day cell)
        int minutos = 0;    // a time slot's length
        bool todoElDia = false;
        bool laborable = true;
        QString cabecera;
    };
    void comprobarRango();
    void distribuir();
    void distribuirDias();
    void distribuirSemana();
    void distribuirMes();
    void distribuirLinea();
    void distribuirAnual();
    void listaEnCaja(const QRect& caja, const QDate& dia, int alto);
    QPair<QTime, QTime> horasMostradas() const;
    bool trozo(int cita, const QDate& dia, int& ini, int& fin) const;
    bool toca(int cita, const QDate& dia) const;

    Proveedor m_proveedor;
    Rotulo m_rotulo;
    Vista m_vista = Vista::Dia;
    QList<QDate> m_seleccion;
    int m_laborables = 62;
    QTime m_inicioTrabajo = QTime(9, 0);
    QTime m_finTrabajo = QTime(20, 0);
    int m_escala = 30;
    OpcionesVista m_opciones;

    QList<Cita> m_citas;
    QList<QPair<qint64, qint64>> m_tramos; // each appointment's [start, end) in plain minutes
    QHash<qint64, QList<int>> m_porDia;    // the appointments of each shown day (by Julian day)
    QDateTime m_desdeCargado, m_hastaCargado;
    int m_consultas = 0;
    QList<Dibujada> m_dibujadas;
    QList<Celda> m_celdas;
    struct Letrero {
        QRect rect;
        QString texto;
        bool regla = false; // a time-ruler text (right-aligned, under the headers)
    };
    QList<Letrero> m_rotulos; // headers and ruler texts
    int m_seleccionada = -1;
    QScrollBar* m_barra = nullptr;  // the day views' hours
    QScrollBar* m_barraH = nullptr; // the time grid's days
};

// The date navigator: three months one under the other; choosing a day tells the agenda.
class NavegadorFechas : public QWidget {
    Q_OBJECT
public:
    explicit NavegadorFechas(QWidget* padre = nullptr);
    void setFecha(const QDate& dia);
    QDate fecha() const;
    QCalendarWidget* mes(int i) const { return m_meses[i]; }
    // The title of month i as shown ("diciembre 2026"): the first month's navigation bar, the
    // title over each of the others.
    QString tituloMes(int i) const;

signals:
    void fechaElegida(const QDate& dia);

private:
    void mostrarDesde(int anio, int mes);
    QCalendarWidget* m_meses[3] = {};
    QLabel* m_titulos[3] = {};
    QDate m_fecha;
};

// "Ir a una fecha": a date, Aceptar and Cancelar.
class DialogoIrAFecha : public QDialog {
    Q_OBJECT
public:
    explicit DialogoIrAFecha(const QDate& inicial, QWidget* padre = nullptr);
    QDate fecha() const;
    QDateEdit* edFecha = nullptr;
};

} // namespace agenda
