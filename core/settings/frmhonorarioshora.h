// The billing defaults "Configuración valores por defecto": the hourly fee, the default VAT (or
// IGIC) and withholding percentages of invoices, and the accounts that fees, outlays and invoice
// collections post to, chosen from the chart of accounts (fees from group 7, the two
// counter-accounts from 57). One row of IVA_IRPF; the toolbar never adds nor deletes one.
#pragma once

#include "core/bases/frmhijos.h"

#include <memory>

class Enlazador;

namespace Ui {
class TfrmHonorariosHora;
}

class TfrmHonorariosHora : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmHonorariosHora(QWidget* parent = nullptr);
    ~TfrmHonorariosHora() override;

    // The account lists, read to their end when the window opens: accounts of group 7 for the
    // fees, of 57 for the two counter-accounts. Empty lists when the chart of accounts has no
    // rows, and also when this database has no chart yet (the window still opens and saves).
    Consulta* qryCuentasHonorario = nullptr;
    Consulta* qryCuentasProvision = nullptr;
    Consulta* qryCuentasCobros = nullptr;
    // Whether the chart of accounts (CONTA_CUENTAS) exists in this database.
    bool hayPlanContable() const { return m_hayPlan; }

    void FormCreate() override;
    // The defaults row is never deleted: refused with a message.
    void bDeleteClick() override;
    void botonesEdicion(bool edicion) override;
    // A second defaults row is refused; the first one (an empty table) may be made.
    void qryDatosBeforeInsert() override;
    void qryDatosNewRecord() override;

private:
    Consulta* listaCuentas(const QString& nombre, const QString& grupo);

    std::unique_ptr<Ui::TfrmHonorariosHora> ui;
    Enlazador* m_enlazador = nullptr;
    bool m_hayPlan = false;
};
