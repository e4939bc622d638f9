// The label dialog "Emisión de etiquetas clientes propios": clients filtered by name and
// registration date, ticked (the tick is the client's MARCA), printed as label sheets on one of
// the five sheet formats; in recipient mode it returns the mail addresses of the ticked clients.
#pragma once

#include "core/bases/formidioma.h"
#include "etiquetas.h"

#include <QStringList>

#include <memory>

class Consulta;
class EditorFecha;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class RejillaDatos;

namespace Ui {
class TfrmEtiquetas;
}

class TfrmEtiquetas : public TFormIdioma {
    Q_OBJECT
public:
    enum class Modo { Etiquetas, Destinatarios };
    explicit TfrmEtiquetas(Modo modo = Modo::Etiquetas, QWidget* parent = nullptr);
    ~TfrmEtiquetas() override;

    Modo modo() const { return m_modo; }
    Consulta* qryDatos = nullptr; // the clients, with their ticks cached until written

    QLineEdit* edDesdeCliente() const;
    QLineEdit* edHastaCliente() const;
    QToolButton* btnDesdeCliente() const;
    QToolButton* btnHastaCliente() const;
    EditorFecha* edDesdeFecha() const;
    EditorFecha* edHastaFecha() const;
    QPushButton* btnFiltrar() const;
    QRadioButton* rbMarcarTodos() const;
    QRadioButton* rbDesmarcarTodos() const;
    RejillaDatos* grDatos() const;
    QGroupBox* gbFormato() const;
    QComboBox* cbFormato() const;
    QPushButton* btnImprimir() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCerrar() const;

    // The addresses "Aceptar" collected: in row order, the trimmed mail of every ticked row that
    // has one.
    const QStringList& destinatarios() const { return m_destinatarios; }
    // The files the last print wrote (empty before).
    const QString& ficheroPdf() const { return m_pdf; }
    const QString& ficheroLibro() const { return m_libro; }

    // ---- the steps
    // "Realizar filtrado": unwritten tick changes are dropped, the clients of the filter listed,
    // and "Marcar Todos" chosen (ticking and writing every row when it was not chosen yet).
    void btnFiltrarClick();
    // "Marcar Todos": every row ticked, then the ticks changed since the last write written to
    // the clients, in one unit of work.
    void rbMarcarTodosClick();
    // "Desmarcar Todos": every row unticked here; nothing is written.
    void rbDesmarcarTodosClick();
    // "Imprimir Etiquetas": the ticked clients' workbook and label sheets in the office's
    // documents folder, the sheets opened with the desktop's viewer.
    void btnImprimirClick();
    // "Aceptar" (recipient mode).
    void btnAceptarClick();
    // The name boxes' buttons: the own-client search, its name into the box.
    void buscarCliente(QLineEdit* destino);

private:
    // The ticked rows' label data, in row order.
    QList<ClienteEtiqueta> clientesMarcados();
    void terminarEdicion();
    void seguirEstado();

    std::unique_ptr<Ui::TfrmEtiquetas> ui;
    Modo m_modo;
    QStringList m_destinatarios;
    QString m_pdf, m_libro;
};
