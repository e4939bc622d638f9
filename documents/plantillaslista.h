// The template list windows: one window per data source on the modal record base, listing the
// templates of that source (never its starting document), with the template's code and name and
// the command that opens the template editor.
#pragma once

#include "core/bases/frmhijos.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class RejillaDatos;

namespace Ui {
class TfrmPlantillas;
}

// What tells the three lists apart.
struct DescripcionListaPlantillas {
    QString objeto;      // component name
    QString titulo;      // caption
    int fuente = 0;      // LIST_FUENTES.CODFUENTE
    int filaBase = 0;    // the row holding the source's starting document
    QString tituloLista; // caption of the list tab
};

class TfrmPlantillas : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmPlantillas(const DescripcionListaPlantillas& descripcion, QWidget* parent = nullptr);
    ~TfrmPlantillas() override;

    const DescripcionListaPlantillas& descripcion() const { return m_desc; }

    // "SELECT COUNT(*) FROM LIST_INFORME WHERE NOMBRECORTO =:NOMBRECORTO"
    Consulta* qExiste = nullptr;
    // The source's starting document.
    Consulta* qWord = nullptr;

    QTabWidget* pcDatos() const;
    QLineEdit* edCodigo() const;
    QLineEdit* edDescripcion() const;
    QPushButton* btnDisenar() const;
    RejillaDatos* grLista() const;

    // A new template: the "Datos" page, the code box focused; the row takes its number from
    // LIST_NUEVOINFORME and a copy of the starting document.
    void bInsertClick() override;
    // The checks, then the base save.
    void bPostClick() override;
    // The starting document cannot be deleted.
    void bDeleteClick() override;
    void qryDatosNewRecord() override;

    // Refuses an empty code or name, and a code another template has.
    bool validarPlantilla();
    // "&Diseñar Plantilla": the editor on the stored template.
    void btnDisenarClick();

private:
    std::unique_ptr<Ui::TfrmPlantillas> ui;
    DescripcionListaPlantillas m_desc;
    int m_paginaAnterior = 0;
};

class TfrmPlantillaClientes : public TfrmPlantillas {
public:
    explicit TfrmPlantillaClientes(QWidget* parent = nullptr);
};

class TfrmPlantillaExpedientes : public TfrmPlantillas {
public:
    explicit TfrmPlantillaExpedientes(QWidget* parent = nullptr);
};

class TfrmPlantillacontrarios : public TfrmPlantillas {
public:
    explicit TfrmPlantillacontrarios(QWidget* parent = nullptr);
};
