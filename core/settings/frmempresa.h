// The office record "Configuración de la Empresa": name, tax address, municipality and province,
// postal code, tax number, telephones, mail and web, bar membership number, the logo picture and
// the two office options. The office is one row: this window neither adds another nor deletes it.
#pragma once

#include "core/bases/frmhijos.h"

#include <memory>

class Enlazador;

namespace Ui {
class TfrmEmpresa;
}

class TfrmEmpresa : public TfrmHijoM {
    Q_OBJECT
public:
    explicit TfrmEmpresa(QWidget* parent = nullptr);
    ~TfrmEmpresa() override;

    // "&Grabar": name, address, municipality, province and postal code must be filled (in that
    // order, each refusal an error with the focus on its box), then the base save.
    void bPostClick() override;
    // "&Cancelar": the base cancel, then the row is read again from the database.
    void bCancelClick() override;
    // The office row is never deleted: refused with a message.
    void bDeleteClick() override;
    // "Nuevo" and "Borrar" are never offered.
    void botonesEdicion(bool edicion) override;
    // A second office row is refused; the first one (an empty table) may be made.
    void qryDatosBeforeInsert() override;
    // The new row's key and defaults.
    void qryDatosNewRecord() override;

    // The municipality picker: a chosen province puts the row in edit with the chosen province
    // and municipality.
    void bMunicipioClick();
    // "Selecciona Imagen": a BMP file chosen in a dialog becomes the logo.
    void bSeleccionaImagenClick();
    // "..." beside "Documentos": the folder of merged documents, chosen in a dialog.
    void bCarpetaDocumentosClick();
    // "Elimina Imagen": the logo becomes the default picture (escudoBlanco.bmp); without it, the
    // logo is emptied and the user told.
    void bEliminaImagenClick();

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TfrmEmpresa> ui;
    Enlazador* m_enlazador = nullptr;
};
