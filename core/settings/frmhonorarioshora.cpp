// The billing defaults window; see frmhonorarioshora.h.
#include "frmhonorarioshora.h"
#include "ui_frmhonorarioshora.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/settings/ajustes.h"
#include "core/settings/filaunica.h"
#include "core/ui/mensajes.h"

#include <QApplication>

// The billing defaults are one row of IVA_IRPF, edited in a modal child window.
TfrmHonorariosHora::TfrmHonorariosHora(QWidget* parent) : TfrmHijoModal(parent), ui(std::make_unique<Ui::TfrmHonorariosHora>())
{
    setObjectName(QStringLiteral("frmHonorariosHora"));
    setWindowTitle(QStringLiteral("Configuración valores por defecto"));
    ui->setupUi(panel());

    qryDatos->setSql(QStringLiteral("SELECT *  FROM IVA_IRPF"));
    qryDatos->setTablaActualizacion(QStringLiteral("IVA_IRPF"));
    quitarAltaYBaja(*this);

    // The chart of accounts belongs to the accounting; a database that does not have it yet
    // shows empty lists instead of refusing to open the billing defaults.
    m_hayPlan = dm->escalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONTA_CUENTAS'")).toInt() > 0;
    // listaCuentas reads m_hayPlan, so the table check above has to run first; otherwise all three
    // lists would be built without their query.
    qryCuentasHonorario = listaCuentas(QStringLiteral("qryCuentasHonorario"), QStringLiteral("7"));
    qryCuentasProvision = listaCuentas(QStringLiteral("qryCuentasProvision"), QStringLiteral("57"));
    qryCuentasCobros = listaCuentas(QStringLiteral("qryCuentasCobros"), QStringLiteral("57"));
    const QStringList mostrados{QStringLiteral("CUENTA"), QStringLiteral("DESCRIPCION")};
    // CUENTA is the value written to the row, and the list shows both the account and its
    // description.
    ui->cbCuentaHonorario->setLista(qryCuentasHonorario, QStringLiteral("CUENTA"), mostrados);
    ui->cbContraProvision->setLista(qryCuentasProvision, QStringLiteral("CUENTA"), mostrados);
    ui->cbContraCobros->setLista(qryCuentasCobros, QStringLiteral("CUENTA"), mostrados);

    m_enlazador = new Enlazador(qryDatos, this);
    m_enlazador->enlazar(ui->edPrecioHora, QStringLiteral("PRECIOHORA"));
    m_enlazador->enlazar(ui->edIva, QStringLiteral("IVA"));
    m_enlazador->enlazar(ui->edIrpf, QStringLiteral("IRPF"));
    m_enlazador->enlazar(ui->cbCuentaHonorario, QStringLiteral("CUENTA_HONORARIO"));
    m_enlazador->enlazar(ui->cbContraProvision, QStringLiteral("CONTRA_PROVISION"));
    m_enlazador->enlazar(ui->cbContraCobros, QStringLiteral("CONTRA_COBROS"));

    resize(560, 300);
}

TfrmHonorariosHora::~TfrmHonorariosHora() = default;

// With a chart of accounts, for example grupo "57" selects 570 and 5720 in account order; without
// one, the query only defines CUENTA (11 characters) and DESCRIPCION (90), so the combo finds its
// columns but no rows.
Consulta* TfrmHonorariosHora::listaCuentas(const QString& nombre, const QString& grupo)
{
    auto* q = new Consulta(this, nombre);
    if (m_hayPlan) {
        q->setSql(QStringLiteral("SELECT * FROM CONTA_CUENTAS where cuenta starting with '%1' ORDER BY CUENTA").arg(grupo));
    } else {
        q->definirCampo(QStringLiteral("CUENTA"), fb::Tipo::Texto, 11);
        q->definirCampo(QStringLiteral("DESCRIPCION"), fb::Tipo::Texto, 90);
    }
    return q;
}

void TfrmHonorariosHora::FormCreate()
{
    TfrmHijoModal::FormCreate();
    // The three lists are filled only after the base creation step.
    for (ComboBusqueda* c : {ui->cbCuentaHonorario, ui->cbContraProvision, ui->cbContraCobros}) c->releer();
}

void TfrmHonorariosHora::botonesEdicion(bool edicion)
{
    TfrmHijoModal::botonesEdicion(edicion);
    // Applied after the base on every call, so add and delete stay removed whatever the base sets.
    quitarAltaYBaja(*this);
}

void TfrmHonorariosHora::bDeleteClick()
{
    MostrarMensaje(QStringLiteral("Los valores por defecto no se pueden eliminar"), mtInformacion, mbOk);
}

void TfrmHonorariosHora::qryDatosBeforeInsert()
{
    // Throwing Abortar stops the insert; with an empty table the base goes on and the first row is
    // made.
    if (qryDatos->activa() && !qryDatos->vacia()) {
        MostrarMensaje(QStringLiteral("Los valores por defecto ocupan un único registro: no se puede crear otro"),
                       mtInformacion, mbOk);
        throw Abortar();
    }
    TfrmHijoModal::qryDatosBeforeInsert();
}

void TfrmHonorariosHora::qryDatosNewRecord()
{
    // Each new row takes the next value of GEN_IVA_IRPF, and a number that has been taken stays
    // used even when the row is then cancelled.
    qryDatos->campo(QStringLiteral("CODIGO"))
        .setEntero(dm->escalar(QStringLiteral("SELECT GEN_ID(GEN_IVA_IRPF, 1) FROM RDB$DATABASE")).toInt());
}

void MostrarHonorariosHora()
{
    // The window is owned here and destroyed when this function returns, both after a failure and
    // after mostrar.
    std::unique_ptr<TfrmHonorariosHora> w;
    if (!ejecutarConAviso([&] {
            // The active window becomes the parent, so the dialog stays over whatever window
            // opened it.
            w = std::make_unique<TfrmHonorariosHora>(QApplication::activeWindow());
            w->qryDatos->abrir();
        }))
        return;
    w->mostrar();
}
