// The bank window (banks over the branches of the current bank, with their searches) and its two
// dialogs, for banks and for branches; see bancos.h.
#pragma once

#include "core/bases/formidioma.h"
#include "core/dataset/consulta.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QToolButton;
class RejillaDatos;

namespace Ui {
class TfrmBancos;
class TfrmAltaBancos;
class TfrmSucursal;
} // namespace Ui

class TfrmBancos : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmBancos(QWidget* parent = nullptr);
    ~TfrmBancos() override;

    // The banks, and the branches of the current bank (both with cached updates).
    Consulta* qryDatos = nullptr;
    Consulta* qryDatos2 = nullptr;

    QLineEdit* edBuscar() const;   // bank code search
    QLineEdit* edDesBanco() const; // bank name search
    QLineEdit* edCodsucur() const; // branch code search
    QLineEdit* edDesSucur() const; // branch name search
    RejillaDatos* grBancos() const;
    RejillaDatos* grSucursales() const;
    QToolButton* btnAltaBanco() const;
    QToolButton* btnModificaBanco() const;
    QToolButton* btnAltaSucursal() const;
    QToolButton* btnModificaSucursal() const;
    QPushButton* btnAceptar() const;

    // Opens both lists.
    void abrir();
    // The bank buttons: a new bank, or the current one, in the bank dialog; afterwards the
    // changes are written and made durable.
    void AltaBanco();
    void ModificaBanco();
    // The branch buttons: a new branch of that bank (nothing without a bank), or the current
    // branch (nothing when there is none), in the branch dialog.
    void AltaSucursal(const QString& codbanco);
    void ModificaSucursal();

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TfrmBancos> ui;
};

// "Alta y Modificación de Bancos": the boxes edit the current row of the bank window's query.
class TfrmAltaBancos : public TFormIdioma {
    Q_OBJECT
public:
    TfrmAltaBancos(Consulta* qryDatos, bool alta, QWidget* parent = nullptr);
    ~TfrmAltaBancos() override;

    bool alta = false;               // adding: the code is checked for duplicates
    Consulta* qryTrabajo = nullptr;  // the bank with the typed code

    QLineEdit* edCodBanco() const;
    QLineEdit* edDesBanco() const;
    QLineEdit* edSwift() const;
    QLineEdit* edSufijo() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCerrar() const;

    // The checks before saving, in order; false after the first message (focus on its box).
    bool validar();
    // "&Cerrar", Esc and the close box: the row is given up.
    void reject() override;

protected:
    void FormShow() override;

private:
    void completarCodigo();
    void btnAceptarClick();

    std::unique_ptr<Ui::TfrmAltaBancos> ui;
    Consulta* m_q;
};

// "Alta y Modificación de Sucursales": the boxes edit the current row of the branch query.
class TfrmSucursal : public TFormIdioma {
    Q_OBJECT
public:
    TfrmSucursal(Consulta* qryDatos2, bool alta, const QString& codBanco, QWidget* parent = nullptr);
    ~TfrmSucursal() override;

    bool alta = false;               // adding: the code is checked for duplicates in its bank
    QString cCodBanco;               // the bank of a new branch
    Consulta* qryTrabajo = nullptr;  // the branch with that bank and the typed code

    QLineEdit* edCodSucur() const;
    QLineEdit* edDesSucur() const;
    QLineEdit* edCodPostal() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCerrar() const;

    bool Validar();
    void reject() override;

protected:
    void FormShow() override;

private:
    void completarCodigo();
    void btnAceptarClick();

    std::unique_ptr<Ui::TfrmSucursal> ui;
    Consulta* m_q;
};
