// The case-file search dialog "Localiza un Expediente" and LocalizaExpediente, which turns what
// the user filled in into the condition the case list (and the billing browser) opens with.
#pragma once

#include "condicionesexpediente.h"

#include "core/bases/formidioma.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class ComboBusqueda;
class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui {
class TfrmBuscaExpediente;
}

class TfrmBuscaExpediente : public TFormIdioma {
    Q_OBJECT
public:
    // soloSusExpedientes 'S': the "Usuario" list is off (the user's own case files only).
    explicit TfrmBuscaExpediente(const QString& soloSusExpedientes, QWidget* parent = nullptr);
    ~TfrmBuscaExpediente() override;

    bool Acepta = false; // closed with "&Buscar"

    QLineEdit* edNumero() const;
    QLineEdit* edAno() const;
    QLineEdit* edCliente() const;   // capitals
    QLineEdit* edContrario() const; // capitals
    QLineEdit* edRefPropia() const;
    QLineEdit* edRefCliente() const;
    QLineEdit* edAutos() const;
    ComboBusqueda* cbTipoAsunto() const;
    ComboBusqueda* cbProcedimiento() const;
    ComboBusqueda* cbTipoExpediente() const;
    ComboBusqueda* cbUsuario() const;
    QLabel* lblUsuario() const;
    QPushButton* btnBuscar() const;
    QPushButton* btnCancelar() const;

    // What the fields ask for.
    CriteriosExpediente criterios() const;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TfrmBuscaExpediente> ui;
};

// Shows the dialog modally; whatever button closed it: Acepta, the client and opposing-party
// texts as typed, Condicion (" WHERE S.CODIGO > 0" and the field conditions, the user's own
// case files when SoloSusExpedientes is 'S'), CondicionAutos (the court case-number condition
// when "Num.Autos" is filled, otherwise left as passed) and Parametros (the values of every
// :PARAMETER of both, added to what was passed).
void LocalizaExpediente(QString& Condicion, QString& CondicionAutos, QString& Cliente, bool& Acepta,
                        const QString& SoloSusExpedientes, QString& Contrario, QVariantMap& Parametros);
