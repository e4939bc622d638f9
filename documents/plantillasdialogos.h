// The small dialogs around the templates: the template chooser (a search dialog without search),
// the field picker of the template editor and the prompt for a new document's name.
#pragma once

#include "directories/tbuscar.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace Ui {
class TdlgSeleccionarCampo;
class TfrmFichero;
} // namespace Ui

// "Seleccione una plantilla": the templates of one data source by name.
class TfrmbuscaPlantilla : public TTfrmBuscar {
    Q_OBJECT
public:
    explicit TfrmbuscaPlantilla(int codFuente, QWidget* parent = nullptr);
};

// "Seleccionar Campo": a field of the source's catalogue, with total, decimals and date format.
class TdlgSeleccionarCampo : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSeleccionarCampo(int codFuente, QWidget* parent = nullptr);
    ~TdlgSeleccionarCampo() override;

    Consulta* qrCampos = nullptr;
    QListWidget* lbCampos() const;
    QCheckBox* chTotal() const;
    QRadioButton* rbFormato(QChar letra) const; // 'C', 'L' or 'H'
    QSpinBox* udDecimales() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCancelar() const;

    // The placeholder text of the choice (empty when none was accepted).
    QString texto() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void aceptar();
    std::unique_ptr<Ui::TdlgSeleccionarCampo> ui;
    bool m_lleno = false;
};

// "Nombre del fichero": the name of a new document.
class TfrmFichero : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFichero(QWidget* parent = nullptr);
    ~TfrmFichero() override;

    QLineEdit* edNombre() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCancelar() const;
    bool lAcepta = false;

private:
    void aceptar();
    std::unique_ptr<Ui::TfrmFichero> ui;
};

// Why a typed name cannot name a file inside a record's folder ("" when it can): path
// separators, "." and "..", a leading dot, control characters.
QString ProblemaNombreFichero(const QString& nombre);
