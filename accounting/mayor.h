// The general ledger "Listado del Mayor": the accounts the journal's lines use, one at a time,
// with the account's lines, its debit and credit totals and its balance; "&Anterior" and
// "&Siguiente" walk the accounts, "&Buscar" narrows them to a range of codes, and a double click
// opens the line's entry in the editor.
#pragma once

#include "core/util/currency.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <memory>

class Consulta;
class EditorCuenta;
class EditorImporte;
class QLineEdit;
class QPushButton;
class RejillaDatos;

namespace Ui {
class TfrmMayor;
class TfrmFiltroMayor;
}

// Shows the ledger (brought forward when open) on the first account.
void AbreMayor();
// The same, on the account given (letter case ignored); the first account when it has no lines.
void AbreMayorCuenta(const QString& cuenta);

// The range of account codes of the ledger ("" or "-": that end open).
struct RangoMayor {
    QString desde;
    QString hasta;
};
// "Filtrado del Mayor": true with the range when "&Aceptar" was pressed.
bool FiltroMayor(RangoMayor& rango, QWidget* padre = nullptr);

// The ledger's header for one account's lines.
struct TotalesMayor {
    Currency debe;
    Currency haber;
    Currency saldo() const { return debe - haber; }
};

class TfrmFiltroMayor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFiltroMayor(QWidget* parent = nullptr);
    ~TfrmFiltroMayor() override;

    bool lAcepta = false;
    RangoMayor rango() const;

    EditorCuenta* edDesde() const;
    EditorCuenta* edHasta() const;
    QPushButton* bAceptar() const;
    QPushButton* bCancelar() const;

private:
    std::unique_ptr<Ui::TfrmFiltroMayor> ui;
};

// The ledger window, named "frmMayor".
class TfrmMayor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMayor(QWidget* parent = nullptr);
    ~TfrmMayor() override;

    // The accounts (master) and the current account's lines (detail).
    Consulta* qryCuentas = nullptr;
    Consulta* qryDatos = nullptr;

    // Opens the accounts of the range and the first account's lines.
    void abrir(const RangoMayor& rango = {});
    // Reopens the accounts and moves to the account given; false when it is not listed.
    bool irACuenta(const QString& cuenta);
    const RangoMayor& rango() const { return m_rango; }
    const TotalesMayor& totales() const { return m_totales; }

    QLineEdit* edCuenta() const;
    QLineEdit* edDescripcion() const;
    EditorImporte* edTotalDebe() const;
    EditorImporte* edTotalHaber() const;
    EditorImporte* edSaldo() const;
    RejillaDatos* grDatos() const;
    QPushButton* bAnterior() const;
    QPushButton* bSiguiente() const;
    QPushButton* bBuscar() const;
    QPushButton* bExcel() const;
    QPushButton* bSalir() const;

    void bAnteriorClick();
    void bSiguienteClick();
    void bBuscarClick();
    void bExcelClick();
    // A line's entry in the editor, with the journal's refusals (closed year, lines generated
    // by billing); then the lines and the accounts are read again.
    void grDatosDblClick();

private:
    void actualizarCabecera();
    void actualizarCuenta();
    void actualizarTotales();

    std::unique_ptr<Ui::TfrmMayor> ui;
    RangoMayor m_rango;
    TotalesMayor m_totales;
};
