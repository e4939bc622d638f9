// The agenda's settings window; see agendaconfig.h.
#include "agendaconfig.h"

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
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmConfiguraAgenda::TfrmConfiguraAgenda(QWidget* parent) : TfrmHijoModal(parent)
{
    setObjectName(QStringLiteral("frmConfiguraAgenda"));
    setWindowTitle(QStringLiteral("Configuración de la Agenda"));
    qryDatos->setSql(QStringLiteral("select * from AGENDA_CONFIGURACION"));
    qryDatos->setTablaActualizacion(QStringLiteral("AGENDA_CONFIGURACION"));

    auto* capa = new QVBoxLayout(panel());
    auto* grupo = new QGroupBox(QStringLiteral("Configura la agenda"), panel());
    grupo->setObjectName(QStringLiteral("gbConfigura"));
    capa->addWidget(grupo);
    auto* g = new QGridLayout(grupo);
    const char* const dias[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    const char* const campos[] = {"LUNES", "MARTES", "MIERCOLES", "JUEVES", "VIERNES", "SABADO", "DOMINGO"};
    m_enlazador = new Enlazador(qryDatos, this);
    for (int i = 0; i < 7; ++i) {
        chkDias[i] = new QCheckBox(QString::fromUtf8(dias[i]), grupo);
        chkDias[i]->setObjectName(QStringLiteral("chk") + QLatin1String(campos[i]));
        g->addWidget(chkDias[i], i, 0);
        m_enlazador->enlazar(chkDias[i], QLatin1String(campos[i]));
    }
    auto* horas = new QFormLayout;
    g->addLayout(horas, 0, 1, 7, 1);
    cbInicio = new QComboBox(grupo);
    cbInicio->setObjectName(QStringLiteral("cbInicio"));
    cbInicio->addItems(HorasConfiguracion(true));
    cbFin = new QComboBox(grupo);
    cbFin->setObjectName(QStringLiteral("cbFin"));
    cbFin->addItems(HorasConfiguracion(false));
    edIntervaloCitas = new QSpinBox(grupo);
    edIntervaloCitas->setObjectName(QStringLiteral("edIntervaloCitas"));
    edIntervaloCitas->setRange(1, 600);
    edIntervalo = new QSpinBox(grupo);
    edIntervalo->setObjectName(QStringLiteral("edIntervalo"));
    edIntervalo->setRange(5, 60);
    horas->addRow(QStringLiteral("Hora inicio de trabajo"), cbInicio);
    horas->addRow(QStringLiteral("Hora Fin de trabajo"), cbFin);
    horas->addRow(QStringLiteral("Tiempo de duración por consulta ( en minutos )"), edIntervaloCitas);
    horas->addRow(QStringLiteral("Mostrar el tiempo en la agenda ( en minutos )"), edIntervalo);
    m_enlazador->enlazar(cbInicio, QStringLiteral("HORAINICIO"));
    m_enlazador->enlazar(cbFin, QStringLiteral("HORAFIN"));
    m_enlazador->enlazar(edIntervaloCitas, QStringLiteral("INTERVALO_CITAS"));
    m_enlazador->enlazar(edIntervalo, QStringLiteral("INTERVALO"));
    capa->addStretch();
    botonesEdicion(false);
    resize(620, 320);
}

void TfrmConfiguraAgenda::botonesEdicion(bool edicion)
{
    TfrmHijoModal::botonesEdicion(edicion);
    quitarAltaYBaja(*this);
    for (RolBoton rol : {RolBoton::Anterior, RolBoton::Siguiente, RolBoton::Buscar, RolBoton::Imprimir})
        if (QAction* a = boton(rol)) a->setVisible(false);
}

void TfrmConfiguraAgenda::qryDatosBeforeInsert()
{
    if (qryDatos->activa() && !qryDatos->vacia()) throw Abortar();
    TfrmHijoModal::qryDatosBeforeInsert();
}

void TfrmConfiguraAgenda::bPostClick()
{
    const QString error = validarHoras(qryDatos->valor(QStringLiteral("HORAINICIO")).toString(),
                                       qryDatos->valor(QStringLiteral("HORAFIN")).toString());
    if (!error.isEmpty()) {
        MostrarMensaje(error, mtError, mbOk);
        return;
    }
    TfrmHijoModal::bPostClick();
    if (qryDatos->editando() || qryDatos->hayCambiosPendientes()) return; // not saved
    if (auto* a = VentanaAbierta<TfrmAgenda>(QStringLiteral("frmAgenda"))) ejecutarConAviso([a] { a->abrirAgenda(); });
}

void MostrarConfiguraAgenda()
{
    std::unique_ptr<TfrmConfiguraAgenda> w;
    if (!ejecutarConAviso([&] {
            w = std::make_unique<TfrmConfiguraAgenda>(QApplication::activeWindow());
            w->qryDatos->abrir();
        }))
        return;
    w->mostrar();
}
