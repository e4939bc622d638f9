// The powers of attorney window TfrmPoderes "Fichero de PODERES" ("frmPoderes"), on TfrmHijoM:
// the power's data, the clients who granted it (PODERES_CLIENTES) with their add and remove
// buttons, its notes and its documents folder; a list tab with every power.
#pragma once

#include "core/bases/frmhijos.h"

#include <functional>

class EditorFecha;
class PanelDocumentos;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class RejillaDatos;

// Texts of the powers window.
namespace textosPoderes {
QString sinProtocolo();     // "Debe indicar el número de protocolo"
QString grabarAntes();      // "Debe grabar los cambios antes de añadir los clientes"
QString yaIncluido();       // "Este cliente ya está incluido"
QString borrarOtorgante();  // "¿Está seguro de eliminar el cliente actual?"
} // namespace textosPoderes

class TfrmPoderes : public TfrmHijoM {
    Q_OBJECT
public:
    explicit TfrmPoderes(QWidget* parent = nullptr);

    Consulta* qryClientes = nullptr; // the grantors of the current power

    QTabWidget* PageControl1() const { return m_pestanas; }
    QLabel* lblTitulo() const { return m_titulo; }
    QLineEdit* edNumero() const { return m_numero; }
    EditorFecha* edFecha() const { return m_fecha; }
    QComboBox* cbNotarial() const { return m_notarial; }
    QLineEdit* edNotario() const { return m_notario; }
    QLineEdit* edProtocolo() const { return m_protocolo; }
    QComboBox* cbTipoPoder() const { return m_tipo; }
    QCheckBox* chkAbogado() const { return m_abogado; }
    QCheckBox* chkProcurador() const { return m_procurador; }
    QPlainTextEdit* edNotas() const { return m_notas; }
    RejillaDatos* grClientes() const { return m_grClientes; }
    QPushButton* btnAnadirClientes() const { return m_anadir; }
    QPushButton* btnBorrarClientes() const { return m_quitar; }
    PanelDocumentos* panelDocumentos() const { return m_documentos; }
    RejillaDatos* grListado() const { return m_grListado; }

    // Opens the list and the grantors of its current power.
    void abrirConsultas();

    // ---- the window's steps, under their established names
    void bInsertClick() override;
    void bPostClick() override;
    void bDeleteClick() override;
    void qryDatosNewRecord() override;
    void qryDatosAfterPost() override;
    void qryDatosBeforeDelete() override;
    void botonesEdicion(bool edicion) override;
    void btnBuscarClick();
    // "&Añadir Clientes": a grantor picked among the own clients, each client once.
    void btnAnadirClientesClick();
    // "&Borrar Clientes": the current grantor, after the question.
    void btnBorrarClientesClick();

private:
    void construir();
    void dsDatosDataChange();
    void actualizarOtorgantes();
    // Runs `escribir` in one unit of work where the after-post step writes without committing.
    void enUnidad(const std::function<void()>& escribir);
    // The row as the list shows it, stored (not a new row still being typed).
    bool poderGuardado() const;

    QTabWidget* m_pestanas = nullptr;
    QLabel* m_titulo = nullptr;
    QLineEdit* m_numero = nullptr;
    EditorFecha* m_fecha = nullptr;
    QComboBox* m_notarial = nullptr;
    QLineEdit* m_notario = nullptr;
    QLineEdit* m_protocolo = nullptr;
    QComboBox* m_tipo = nullptr;
    QCheckBox* m_abogado = nullptr;
    QCheckBox* m_procurador = nullptr;
    QPlainTextEdit* m_notas = nullptr;
    RejillaDatos* m_grClientes = nullptr;
    QPushButton* m_anadir = nullptr;
    QPushButton* m_quitar = nullptr;
    PanelDocumentos* m_documentos = nullptr;
    RejillaDatos* m_grListado = nullptr;
    bool m_enUnidad = false;
    bool m_carpetaAvisada = false;
};
