// The list of open or closed case files of a type ("Listado de Expedientes", one instance
// frmListadoExpedientes): new case files are started from it and existing ones opened, deleted,
// searched, merged into a template, mailed and exported. The case file window reopens its record
// query qryDatos at its own case file after every save and when it closes.
#pragma once

#include "core/bases/formidioma.h"

#include <QString>

#include <memory>

class Consulta;
class QAction;
class QPushButton;
class RejillaDatos;
namespace Ui {
class TfrmListadoExpedientes;
}

class TfrmListadoExpedientes : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmListadoExpedientes(QWidget* parent = nullptr);
    ~TfrmListadoExpedientes() override;

    int cCodTipoExpediente = 0; // the listed type (0: every type); new case files get it
    Consulta* qryDatos = nullptr;

    RejillaDatos* grDatos() const;
    QPushButton* boton(const QString& nombre) const; // btnAlta, btnModificar, btnBorrar...
    // The grid's export menu: Excel, HTML, XML, text.
    QList<QAction*> accionesExportar() const;

    // The case files of a type (0: every type) and CERRADO value ('N' open, 'S' closed); a user
    // whose solosusexpedientes is 'S' sees only his own.
    void listar(int tipoExpediente, const QString& cerrado);

    // The commands (failures are shown).
    void btnAltaClick();
    void btnModificarClick();
    void btnBorrarClick();
    void btnBuscarClick();
    void btnImprimirClick();
    void btnExcelClick();
    void btnMailClick();

protected:
    void FormShow() override;

private:
    void actualizarComandos();

    std::unique_ptr<Ui::TfrmListadoExpedientes> ui;
    QList<QAction*> m_exportar;
};

// Shows the list (the open one re-pointed) of a type (0: every type) and CERRADO value, maximised
// in the main window.
void MostrarListadoExpedientes(int TipoExpediente, const QString& Cerrado);
