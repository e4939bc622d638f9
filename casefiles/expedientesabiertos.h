// The case file window "FICHA DEL EXPEDIENTE" (one instance, frmExpedientesAbiertos): the case
// file's data, its parties and courts, its documents folder and sent mail, its actions, its
// invoices and pro-formas, the two money summaries, and the commands to save, cancel, delete,
// close and reopen it. AbrirExpediente and NuevoExpediente (expedientes.h) show it.
#pragma once

#include "core/bases/frmhijos.h"

#include <QString>

#include <memory>

class Consulta;
class PanelDocumentos;
class PestanaEnlaces;
class QAction;
class QWidget;
namespace informe {
class FuentesInforme;
}
namespace Ui {
class TfrmExpedientesAbiertos;
}

class TfrmExpedientesAbiertos : public TfrmHijoMExp {
    Q_OBJECT
public:
    explicit TfrmExpedientesAbiertos(QWidget* parent = nullptr);
    ~TfrmExpedientesAbiertos() override;

    // The case type given to new case files (0 when opened on an existing one: "Nuevo" then
    // gives type 1) and the CERRADO value of new case files.
    int codTipoExpediente = 0;
    QString Cerrado = QStringLiteral("N");

    // The lists of the current case file (names other windows refresh them by).
    Consulta* qryActuaciones = nullptr;
    Consulta* qryMail = nullptr;
    Consulta* qryFacturas = nullptr;
    Consulta* qryProformas = nullptr;
    // Lookup lists.
    Consulta* qryTipoAsunto = nullptr;
    Consulta* qryTipoProcedimiento = nullptr;
    Consulta* qryTipoExpediente = nullptr;
    Consulta* qryUsuarios = nullptr;

    // The link tab of a kind ("Clientes", "Contrarios", "AbogadosCon", "Procuradores",
    // "ProcuradoresCon", "Colaboradores", "Organismos", "Juzgados").
    PestanaEnlaces* pestanaEnlaces(const QString& clave) const;

    // What the show procedures do on this window. An edit in progress is not dropped without
    // the question "Existen datos pendientes de grabar..."; false when the user keeps it (the
    // window then stays as it was).
    bool abrirExpediente(int codigo);
    bool nuevoExpediente(int tipoExpediente);

    // The data sets of the actions report (fsActuaciones, fsEmpresaWs).
    informe::FuentesInforme fuentesListadoActuaciones() const;

    // ---- the base steps with this window's rules
    void bPostClick() override;
    void bCancelClick() override;
    void bInsertClick() override;
    void bDeleteClick() override;
    void FormCreate() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose() override;
    void qryDatosNewRecord() override;
    void qryDatosAfterPost() override;
    void botonesEdicion(bool edicion) override;

    // ---- the window's own commands
    void btnCerrarClick();        // close the case file
    void btnAbrirClick();         // reopen it
    void btnFacturaClick();       // its billable entries
    void btnmailClick();
    void btnImprimirClick();      // merge a case-file template
    void btnLetraClick();         // complete the injured person's identity number
    void btnActuacionesClick();   // its actions ("Actuaciones", "Crear una nueva actuación")
    void grActuacionesDblClick();
    void btnListadoActuacionesClick();
    void btnEliminarMailClick();
    void grCorreosDblClick();
    void btnEliminarFacturaClick();
    void btnCobrarClick();
    void btnAnularCobroClick();
    void btnImprimirFacturaClick();
    void btnEliminarProformaClick();
    void btnTraspasarClick();
    void btnImprimirProformaClick();
    void btnAsociarClick();
    void btnRefrescarClick();
    void btnWordClick();
    void btnEscanearClick();

    // Copies a file into the case file's folder under its own name ("Asociar"; a document of the
    // same name is replaced only after the question); false when there is no folder, the user
    // kept the document there or the copy failed.
    bool asociarFichero(const QString& fichero);
    // The "Documentación asociada" page: the case file's folder and its commands.
    PanelDocumentos* panelDocumentos() const;
    // The case file's documents folder ("" without a current case file or a year). A new case
    // file not saved yet keeps its documents in a folder of its own (CarpetaProvisionalExpediente):
    // they go to the folder of its number once it is saved, and away with it when it is
    // cancelled, so that no other case file ever finds them in the folder of that number.
    QString carpetaActual() const;

    // Recomputes what depends on the current case row: summaries, action counts, folder.
    void actualiza();
    // "Resumen Actuaciones": the counts of SPACTUACIONESESTADO.
    void resumenActuaciones();
    void CalcularPendienteFacturar();
    void calcularFacturado();

private:
    struct Privado;

    void construir();
    void conectarComandos();
    bool hayExpediente() const;
    int codigoActual() const;
    // Not stored in the database yet (being inserted, or its insert still pending).
    bool nuevoSinGrabar() const;
    bool numeroAutomatico() const;
    int siguienteNumero(int ano) const;
    void anoEditado();
    bool comprobarDatos();
    QString textoNumeroRepetido() const;
    void camposAlGrabar();
    // Cancels the edit with the rules of "&Cancelar"; preguntar false: the caller already asked.
    bool cancelarExpediente(bool preguntar);
    // Drops an open edit after the close question; false when the user keeps it.
    bool soltarEdicion();
    void aplicarConNumeracion();
    int prepararParaEnlace(bool guardarEdicion);
    void releerExpediente();
    void refrescarListaExpedientes();
    void actualizarVista();
    void actualizarTitulo();
    void actualizarTotal();
    void actualizarPestanas();
    void actualizarComandos();
    void comprobarCarpeta();
    void mostrarCarpeta();
    // True while the current case file is new in this window and its documents wait in their
    // provisional folder.
    bool documentosProvisionales() const;
    // The new case file is saved, cancelled or left: its provisional folder goes to the folder
    // of its number when it is in the database (a folder of that number holding something is
    // moved aside first, and the user told), and is removed when it is not.
    void resolverCarpetaProvisional();
    // A saved case file whose year or number changed takes its folder with it.
    void trasladarCarpeta(int anoAntes, int numeroAntes);
    void avisarApartada(const QString& carpeta, const QString& apartada);
    void abrirListas();
    bool tieneClientes(int codigo) const;

    std::unique_ptr<Ui::TfrmExpedientesAbiertos> ui;
    std::unique_ptr<Privado> d;
};

// The name the rest of the program knows the window by.
using TfrmExpedientes = TfrmExpedientesAbiertos;
