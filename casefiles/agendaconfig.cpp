// The agenda's settings window; see agendaconfig.h.
#include "agendaconfig.h"
#include "ui_agendaconfig.h"

#include "agenda.h"
#include "agendadatos.h"

#include "core/dataset/enlazador.h"
#include "core/settings/filaunica.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

// Builds the settings window over AGENDA_CONFIGURACION: qryDatos reads the table and saves back to
// it, and the Enlazador ties each widget to one column of the current row.
TfrmConfiguraAgenda::TfrmConfiguraAgenda(QWidget* parent) : TfrmHijoModal(parent), ui(std::make_unique<Ui::TfrmConfiguraAgenda>())
{
    setObjectName(QStringLiteral("frmConfiguraAgenda"));
    setWindowTitle(QStringLiteral("Configuración de la Agenda"));
    qryDatos->setSql(QStringLiteral("select * from AGENDA_CONFIGURACION"));
    qryDatos->setTablaActualizacion(QStringLiteral("AGENDA_CONFIGURACION"));

    // The form is built into panel(), and this must happen before the ui widgets are bound below.
    ui->setupUi(panel());
    QCheckBox* const dias[7] = {ui->chkLUNES, ui->chkMARTES, ui->chkMIERCOLES, ui->chkJUEVES, ui->chkVIERNES, ui->chkSABADO, ui->chkDOMINGO};
    const char* const campos[] = {"LUNES", "MARTES", "MIERCOLES", "JUEVES", "VIERNES", "SABADO", "DOMINGO"};
    m_enlazador = new Enlazador(qryDatos, this);
    // The two arrays share one order, so chkDias[0] is bound to LUNES and chkDias[6] to DOMINGO.
    for (int i = 0; i < 7; ++i) {
        chkDias[i] = dias[i];
        m_enlazador->enlazar(chkDias[i], QLatin1String(campos[i]));
    }
    cbInicio = ui->cbInicio;
    cbFin = ui->cbFin;
    edIntervaloCitas = ui->edIntervaloCitas;
    edIntervalo = ui->edIntervalo;
    // The start list ends in "24:00" and the end list in "23:59".
    cbInicio->addItems(HorasConfiguracion(true));
    cbFin->addItems(HorasConfiguracion(false));
    m_enlazador->enlazar(cbInicio, QStringLiteral("HORAINICIO"));
    m_enlazador->enlazar(cbFin, QStringLiteral("HORAFIN"));
    m_enlazador->enlazar(edIntervaloCitas, QStringLiteral("INTERVALO_CITAS"));
    m_enlazador->enlazar(edIntervalo, QStringLiteral("INTERVALO"));
    botonesEdicion(false);
    resize(620, 320);
}

TfrmConfiguraAgenda::~TfrmConfiguraAgenda() = default;

void TfrmConfiguraAgenda::botonesEdicion(bool edicion)
{
    TfrmHijoModal::botonesEdicion(edicion);
    quitarAltaYBaja(*this);
    for (RolBoton rol : {RolBoton::Anterior, RolBoton::Siguiente, RolBoton::Buscar, RolBoton::Imprimir})
        if (QAction* a = boton(rol)) a->setVisible(false);
}

void TfrmConfiguraAgenda::qryDatosBeforeInsert()
{
    // An open data set that already holds a row refuses the insert, so the table keeps a single
    // settings row; an empty or closed one inserts as usual.
    if (qryDatos->activa() && !qryDatos->vacia()) throw Abortar();
    TfrmHijoModal::qryDatosBeforeInsert();
}

void TfrmConfiguraAgenda::bPostClick()
{
    // The hours are checked before the base save, so a start not strictly before the end stops
    // here with a message.
    const QString error = validarHoras(qryDatos->valor(QStringLiteral("HORAINICIO")).toString(),
                                       qryDatos->valor(QStringLiteral("HORAFIN")).toString());
    if (!error.isEmpty()) {
        MostrarMensaje(error, mtError, mbOk);
        return;
    }
    TfrmHijoModal::bPostClick();
    // Still editing or holding pending changes means the base save did not complete, and the
    // agenda is not reread.
    if (qryDatos->editando() || qryDatos->hayCambiosPendientes()) return; // not saved
    if (auto* a = VentanaAbierta<TfrmAgenda>(QStringLiteral("frmAgenda"))) ejecutarConAviso([a] { a->abrirAgenda(); });
}

void MostrarConfiguraAgenda()
{
    std::unique_ptr<TfrmConfiguraAgenda> w;
    // When ejecutarConAviso reports failure, nothing is shown and the unique_ptr deletes the
    // half-built window.
    if (!ejecutarConAviso([&] {
            w = std::make_unique<TfrmConfiguraAgenda>(QApplication::activeWindow());
            w->qryDatos->abrir();
        }))
        return;
    w->mostrar();
}
