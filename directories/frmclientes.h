// The two directories of CLIENTES on the generic party window: the own clients
// (TfrmClientesPropios "frmClientesPropios", on TfrmHijoClientes) with their web access, ledger
// accounts, invoices and documents folder, and the prospective clients (TfrmClientesPotenciales
// "frmClientesPotenciales", on TfrmHijoM) with "Traspasar" to the own clients.
#pragma once

#include "directories/frmpartes.h"

#include <QString>

class PanelDocumentos;
class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// What stops a client being deleted, in the order it is checked: a case file, a retainer, an
// issued invoice (prospective clients: only invoices). The message that says so, or "" when
// nothing stops it.
QString MotivoNoBorrarCliente(int codigo, bool propio);

// The warning of a new client whose name, or else whose NIF, another client (own or prospective)
// already has; "" when neither. The save goes on after it.
QString AvisoClienteDuplicado(const QString& nombre, const QString& nif);

// Texts of the client windows.
namespace textosClientes {
QString expediente();  // "No se puede eliminar este cliente, está incluido en un \r\nexpediente"
QString iguala();      // "No se puede eliminar este cliente, está incluido en una iguala"
QString facturas();    // "No se puede eliminar este cliente, porque tiene facturas \r\ngeneradas"
QString traspasar();   // "¿Desea traspasar este cliente a definitivo?"
QString traspasado();  // "El cliente ha sido traspasado correctamente"
} // namespace textosClientes

class TfrmClientesPropios : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmClientesPropios(QWidget* parent = nullptr);
    ~TfrmClientesPropios() override;

    Consulta* qryFacturas = nullptr; // the current client's invoices (other windows refresh it by name)

    RejillaDatos* grFacturas() const { return m_grFacturas; }
    QToolButton* btnCobro() const { return m_btnCobro; }
    QAction* acCobrar() const { return m_acCobrar; }
    QAction* acAnularCobro() const { return m_acAnular; }
    QPushButton* btnImprimeFactura() const { return m_btnImprime; }
    PanelDocumentos* panelDocumentos() const { return m_documentos; }
    QGroupBox* gbWeb() const { return m_gbWeb; }
    QLineEdit* edUsuario() const { return m_usuario; }
    QLineEdit* edContrasena() const { return m_contrasena; }

    void abrirConsultas() override;
    void irACodigo(int codigo) override;
    void bPostClick() override;
    void bDeleteClick() override;

    // The web access a client with a NIF and no web user gets on leaving the NIF box: the NIF as
    // user, the first six characters of the key derived from it as password.
    void AccesoWebDesdeNif();
    // A new client's ledger accounts: the next free 430 and 561 sub-accounts (only where empty,
    // so that a save tried again keeps those already handed out).
    void CuentasContables();
    // The invoice commands' state: each on while its service is registered and there is an
    // invoice to act on.
    void actualizarComandosFacturas();
    void Cobrar();
    void AnularCobro();
    void ImprimeFactura();

protected:
    void alCambiarDatos() override;
    void anadirFuentesInforme(informe::FuentesInforme& fuentes) override;

private:
    void construirWeb();
    void construirFacturas();
    void construirDocumentos();
    void crearCarpeta();
    int codigoFactura() const; // the current invoice's CODRECAUDACION, 0 when none

    RejillaDatos* m_grFacturas = nullptr;
    QToolButton* m_btnCobro = nullptr;
    QAction* m_acCobrar = nullptr;
    QAction* m_acAnular = nullptr;
    QPushButton* m_btnImprime = nullptr;
    PanelDocumentos* m_documentos = nullptr;
    QGroupBox* m_gbWeb = nullptr;
    QLineEdit* m_usuario = nullptr;
    QLineEdit* m_contrasena = nullptr;
    bool m_carpetaAvisada = false; // a folder that could not be created is told once
    int m_alAbrirFacturas = 0;
    int m_alCerrarFacturas = 0;
};

class TfrmClientesPotenciales : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmClientesPotenciales(QWidget* parent = nullptr);

    void bPostClick() override;
    void bDeleteClick() override;
    // "Traspasar": the current prospective client becomes an own client, with everything else
    // of its row unchanged.
    void Traspasar();
};
