// The party directory windows on TfrmHijoM (own clients on TfrmHijoClientes): a record tab with
// the party's data, its bank account, its case files and its notes, and a list tab with the whole
// table. One implementation, TfrmPartes, reads its kind's entry of partesdescripcion.h; each kind
// is a class of its own so that the program finds its window by name and class. The client
// windows (frmclientes.h) add what is theirs through the virtual steps below.
#pragma once

#include "core/bases/frmhijos.h"
#include "directories/partesdescripcion.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class EditorNotas;
class Enlazador;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class RejillaDatos;

namespace Ui {
class TfrmPartes;
}

namespace informe {
class FuentesInforme;
}

class TfrmPartes : public VentanaRegistro<TFormIdioma> {
    Q_OBJECT
public:
    ~TfrmPartes() override;

    const DescripcionParte& descripcion() const { return m_d; }

    // Opens the list and the detail queries that are not open yet.
    virtual void abrirConsultas();
    // Reads the list again and stands on the row with that code (the first row when none); the
    // detail queries are read again too.
    virtual void irACodigo(int codigo);

    // The controls by their component names.
    QTabWidget* PageControl1() const;
    QTabWidget* PageControl2() const;
    QWidget* TabSheet1() const;
    QLabel* lblTitulo() const;
    RejillaDatos* grListado() const;
    EditorNotas* notas() const { return m_notas; }
    Enlazador* enlazador() const { return m_enlazador; }
    // The case-file grids and their queries, in tab order.
    const QList<RejillaDatos*>& rejillasExpedientes() const { return m_rejillas; }
    const QList<Consulta*>& consultasExpedientes() const { return m_expedientes; }
    // The print menu's entries by component name (null when the kind has no such entry).
    QAction* accionImprimir(const QString& nombre) const;
    QAction* acImprimirFicha() const { return accionImprimir(QStringLiteral("ImprimirFicha")); }
    QAction* acImprimirListado() const { return accionImprimir(QStringLiteral("ImprimirListado")); }
    QAction* acImprimirPlantillas() const { return accionImprimir(QStringLiteral("ImprimirPlantillas")); }

    // ---- the window's steps, under their established names
    void bInsertClick() override;
    void bPostClick() override;
    void bDeleteClick() override;
    void qryDatosNewRecord() override;
    void qryDatosAfterPost() override;
    void qryDatosBeforeDelete() override;
    void FormCreate() override;
    void botonesEdicion(bool edicion) override;

    // Checks the row before it is saved (name, and the bank block where the window has one);
    // tells the user and puts the focus on the box to mend when it refuses.
    bool CompruebaDatos();
    // While inserting: a code another row has (typed, or taken meanwhile by another
    // workstation) is replaced by fresh ones from the key procedure until one is free.
    void ExisteCodigo();
    // True for a row not stored yet (being inserted, or posted and not yet written).
    bool esNueva() const;
    // True (after telling the user) when the party takes part in a case file.
    bool TieneExpedientes();
    void btnBuscarClick();
    void cxButton1Click();        // IBAN calculator
    void Button1Click();          // "Letra"
    void BitBtn7Click();          // municipality
    void FlaTcxButton2Click();    // mail
    void ImprimirFichaClick();    // the current row through the kind's card
    void ImprimirListadoClick();  // every row through the kind's listing
    void ImprimirPlantillasClick();
    // One entry of the print menu (a template over the current row or every row).
    void imprimir(const QString& plantilla, bool soloActual);

protected:
    TfrmPartes(TipoParte tipo, QWidget* parent);

    // The record tab's notes and case-file tabs, for windows that add tabs of their own.
    QTabWidget* pestanasDetalle() const;
    // A control of the window's layout by its component name (null when there is none).
    QWidget* control(const QString& nombre) const;
    // Called on every change of the list's row or of its values, after the title and the bank
    // boxes are shown.
    virtual void alCambiarDatos() {}
    // Further data sets of the window's prints.
    virtual void anadirFuentesInforme(informe::FuentesInforme&) {}
    // The dates written from their boxes: "Fecha Alta" (today when empty) and the birth date.
    void escribirFechas();
    // Posts the row and writes it in one unit of work: `preparar` runs first, in the unit, and
    // may write the row's last values (fresh code, dates, accounts). A new row whose code is
    // taken at the very moment of writing takes a fresh one and is written again. When the
    // database refuses, nothing of the unit stays, the row is back in edit with what was typed
    // and the error goes on to the caller.
    void grabarEnUnidad(const std::function<void()>& preparar);
    // The delete question (the window's kind), then the row deleted and written in one unit of
    // work; a refusal of the database shows the window's message and the row stays listed.
    void borrarEnUnidad();

private:
    void construir();
    void enlazarCasillas();
    void construirExpedientes();
    void construirImprimir();
    void dsDatosDataChange();
    void mostrarCuenta();

    const DescripcionParte& m_d;
    std::unique_ptr<Ui::TfrmPartes> ui;
    Enlazador* m_enlazador = nullptr;
    EditorNotas* m_notas = nullptr;
    QList<Consulta*> m_expedientes;
    QList<RejillaDatos*> m_rejillas;
    QMenu* m_menuImprimir = nullptr;
    bool m_enUnidad = false; // a step of grabarEnUnidad/borrarEnUnidad is writing
    QString m_bancoSwift; // the bank code edSwift shows, so that its BIC is read once
    bool m_haySwift = false;
};

class TfrmClientesContrarios : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmClientesContrarios(QWidget* parent = nullptr) : TfrmPartes(TipoParte::ClienteContrario, parent) {}
};

class TfrmAbogadosContrarios : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmAbogadosContrarios(QWidget* parent = nullptr) : TfrmPartes(TipoParte::AbogadoContrario, parent) {}
};

class TfrmProcuradoresPropios : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmProcuradoresPropios(QWidget* parent = nullptr) : TfrmPartes(TipoParte::ProcuradorPropio, parent) {}
};

class TfrmProcuradoresContrarios : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmProcuradoresContrarios(QWidget* parent = nullptr) : TfrmPartes(TipoParte::ProcuradorContrario, parent) {}
};

class TfrmColaboradores : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmColaboradores(QWidget* parent = nullptr) : TfrmPartes(TipoParte::Colaborador, parent) {}
};

class TfrmOrganismos : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmOrganismos(QWidget* parent = nullptr) : TfrmPartes(TipoParte::Organismo, parent) {}
};

class TfrmJuzgados : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmJuzgados(QWidget* parent = nullptr) : TfrmPartes(TipoParte::Juzgado, parent) {}
};

class TfrmAbogadosPropios : public TfrmPartes {
    Q_OBJECT
public:
    explicit TfrmAbogadosPropios(QWidget* parent = nullptr) : TfrmPartes(TipoParte::AbogadoPropio, parent) {}
};

// A new window of the kind.
TfrmPartes* crearVentanaParte(TipoParte tipo);

// The values of the data set's current row, field by field (empty without a row).
QVariantList ValoresFila(const Consulta* q);
// After a save the database refused: nothing of it stays pending and the row is back in edit
// with `valores` (what was typed; empty: the row's values as they are), a new row as a new row
// again, so that "&Cancelar" gives back what is stored and "&Grabar" tries again.
void VolverAEditar(Consulta* q, bool nueva, const QVariantList& valores);

// Shows the kind's window: the one open, or a new one; with a code, the list is read again and
// stands on that row (an open window with an edit in progress asks first). A new window whose
// list could not be opened is dropped, the error shown. Returns the window shown (null when none).
TfrmPartes* MostrarVentanaParte(TipoParte tipo, std::optional<int> codigo);
