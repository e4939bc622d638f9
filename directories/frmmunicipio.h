// The municipality window (the list with its search, and the picker) and its add/modify dialog;
// see municipios.h.
#pragma once

#include "core/bases/formidioma.h"
#include "core/dataset/consulta.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QToolButton;
class RejillaDatos;

namespace Ui {
class TfrmMunicipio;
class TfrmAltaMunicipio;
} // namespace Ui

class TfrmMunicipio : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmMunicipio(QWidget* parent = nullptr);
    ~TfrmMunicipio() override;

    // The list (cached updates; insert, modify and delete by ID; the database gives new rows
    // their ID).
    Consulta* qryDatos = nullptr;

    QLineEdit* edBuscar() const;
    RejillaDatos* grDatos() const;
    QToolButton* btnAlta() const;
    QToolButton* btnModificar() const;
    QPushButton* btnAceptar() const;
    QToolButton* nbFirst() const;
    QToolButton* nbPrior() const;
    QToolButton* nbNext() const;
    QToolButton* nbLast() const;

    // Opens the whole list, by municipality and province.
    void abrir();
    // The add button: a new row in the dialog; afterwards the list's changes are written and
    // made durable.
    void AltaMunicipio();
    // The modify button: the current row in the dialog (nothing on an empty list).
    void ModificaMunicipio();

protected:
    void FormShow() override;

private:
    void edBuscarChange();

    std::unique_ptr<Ui::TfrmMunicipio> ui;
};

// "Alta y modificación de Municipios": the three boxes edit the current row of the list's query.
class TfrmAltaMunicipio : public TFormIdioma {
    Q_OBJECT
public:
    TfrmAltaMunicipio(Consulta* qryDatos, bool esAlta, QWidget* parent = nullptr);
    ~TfrmAltaMunicipio() override;

    // Adding rather than modifying: only an addition asks spExiste.
    bool EsAlta = false;
    // The procedure that tells whether a municipality is already recorded.
    QString spExiste = QStringLiteral("SPEXISTE_MUNICIPIO");

    QLineEdit* edPais() const;
    QLineEdit* edProvincia() const;
    QLineEdit* edMunicipio() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCerrar() const;

    // "&Cerrar", Esc and the close box: the row is given up.
    void reject() override;

protected:
    void FormShow() override;

private:
    void btnAceptarClick();

    std::unique_ptr<Ui::TfrmAltaMunicipio> ui;
    Consulta* m_q;
};
