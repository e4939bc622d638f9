// The party directory windows on TfrmHijoM: a record tab with the party's data, its bank account,
// its case files and its notes, and a list tab with the whole table. One implementation,
// TfrmPartes, reads its kind's entry of partesdescripcion.h; each kind is a class of its own
// so that the program finds its window by name and class.
#pragma once

#include "core/bases/frmhijos.h"
#include "directories/partesdescripcion.h"

#include <QHash>
#include <QList>

#include <memory>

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

class TfrmPartes : public TfrmHijoM {
    Q_OBJECT
public:
    ~TfrmPartes() override;

    const DescripcionParte& descripcion() const { return m_d; }

    // Opens the list and the case-file queries that are not open yet.
    void abrirConsultas();
    // Reads the list again and stands on the row with that code (the first row when none).
    void irACodigo(int codigo);

    // The controls by their component names.
    QTabWidget* PageControl1() const;
    QTabWidget* PageControl2() const;
    QWidget* TabSheet1() const;
    QLabel* lblTitulo() const;
    RejillaDatos* grListado() const;
    EditorNotas* notas() const { return m_notas; }
    // The case-file grids and their queries, in tab order.
    const QList<RejillaDatos*>& rejillasExpedientes() const { return m_rejillas; }
    const QList<Consulta*>& consultasExpedientes() const { return m_expedientes; }
    // The print menu's entries (opposing parties only; null elsewhere).
    QAction* acImprimirFicha() const { return m_acFicha; }
    QAction* acImprimirListado() const { return m_acListado; }
    QAction* acImprimirPlantillas() const { return m_acPlantillas; }

    // ---- the window's steps, under their established names
    void bInsertClick() override;
    void bPostClick() override;
    void bDeleteClick() override;
    void qryDatosNewRecord() override;
    void FormCreate() override;
    void botonesEdicion(bool edicion) override;

    // Checks the row before it is saved (name, and the bank block where the window has one);
    // tells the user and puts the focus on the box to mend when it refuses.
    bool CompruebaDatos();
    // While inserting: a code another workstation took meanwhile is replaced by a fresh one.
    void ExisteCodigo();
    // True (after telling the user) when the party takes part in a case file.
    bool TieneExpedientes();
    void btnBuscarClick();
    void cxButton1Click();        // IBAN calculator
    void Button1Click();          // "Letra"
    void BitBtn7Click();          // municipality
    void FlaTcxButton2Click();    // mail
    void ImprimirFichaClick();    // the current row through "contrario"
    void ImprimirListadoClick();  // every row through "contrarios"
    void ImprimirPlantillasClick();

protected:
    TfrmPartes(TipoParte tipo, QWidget* parent);

private:
    void construir();
    void enlazarCasillas();
    void construirExpedientes();
    void construirImprimir();
    void dsDatosDataChange();
    void escribirFechas();
    void imprimir(const QString& plantilla, bool soloActual);
    QWidget* control(const QString& nombre) const;

    const DescripcionParte& m_d;
    std::unique_ptr<Ui::TfrmPartes> ui;
    Enlazador* m_enlazador = nullptr;
    EditorNotas* m_notas = nullptr;
    QList<Consulta*> m_expedientes;
    QList<RejillaDatos*> m_rejillas;
    QAction* m_acFicha = nullptr;
    QAction* m_acListado = nullptr;
    QAction* m_acPlantillas = nullptr;
    QMenu* m_menuImprimir = nullptr;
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
