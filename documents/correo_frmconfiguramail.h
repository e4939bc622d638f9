// The sender accounts "Configuración cuentas de Mail" (CUENTASMAIL): name, address, login and
// servers of each account the mail window sends from, with the list of accounts on a second tab.
#pragma once

#include "core/bases/frmhijos.h"

#include <memory>

class Enlazador;
class QWidget;

namespace Ui {
class TfrmConfiguraMail;
}

class TfrmConfiguraMail : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmConfiguraMail(QWidget* parent = nullptr);
    ~TfrmConfiguraMail() override;

    Ui::TfrmConfiguraMail* controles() const { return ui.get(); }

    // "Nuevo": the data tab, focus on the display name.
    void bInsertClick() override;
    // Checks the row, takes a fresh key for a new one, then the base save.
    void bPostClick() override;
    void qryDatosNewRecord() override;
    void botonesEdicion(bool edicion) override;

    // The save checks, in order; each refusal warns and puts the focus on its box.
    bool CompruebaDatos();

private:
    void seguirAutentificacion();
    bool exigir(const char* campo, QWidget* control, const QString& mensaje);

    std::unique_ptr<Ui::TfrmConfiguraMail> ui;
    Enlazador* m_enlazador = nullptr;
    int m_pestana = 0;
    bool m_volviendo = false;
};

// Shows the account settings modally on every account.
void ConfiguraCuentasMail();
