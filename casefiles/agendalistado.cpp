// The agenda listing; see agendalistado.h.
#include "agendalistado.h"

#include "agenda.h"
#include "agendadatos.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmListadoAgenda::TfrmListadoAgenda(QWidget* parent) : TFormIdioma(parent)
{
    setObjectName(QStringLiteral("frmListadoAgenda"));
    setWindowTitle(QStringLiteral("Impresión de la Agenda"));
    auto* capa = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Listado de la agenda"), this);
    titulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    titulo->setFont(f);
    capa->addWidget(titulo);
    auto* grupo = new QGroupBox(QStringLiteral("Restringir por "), this);
    grupo->setObjectName(QStringLiteral("gbRestringir"));
    auto* form = new QFormLayout(grupo);
    edDesdeFecha = new EditorFecha(grupo);
    edDesdeFecha->setObjectName(QStringLiteral("edDesdeFecha"));
    edHastaFecha = new EditorFecha(grupo);
    edHastaFecha->setObjectName(QStringLiteral("edHastaFecha"));
    qryUsuarios = new Consulta(this, QStringLiteral("qryUsuarios"));
    qryUsuarios->setSql(QStringLiteral("select  * from usuarios order by usuario"));
    cbUsuario = new ComboBusqueda(grupo);
    cbUsuario->setObjectName(QStringLiteral("cbUsuario"));
    cbUsuario->setLista(qryUsuarios, QStringLiteral("CODIGO"), {QStringLiteral("USUARIO")});
    form->addRow(QStringLiteral("Desde la Fecha"), edDesdeFecha);
    form->addRow(QStringLiteral("Hasta la Fecha"), edHastaFecha);
    form->addRow(QStringLiteral("Usuario"), cbUsuario);
    capa->addWidget(grupo);
    auto* botones = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    botones->addStretch();
    botones->addWidget(btnImprimir);
    botones->addWidget(btnCerrar);
    capa->addLayout(botones);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnImprimirClick(); }); });
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 220);
}

void TfrmListadoAgenda::abrir()
{
    qryUsuarios->cerrar();
    qryUsuarios->abrir();
    qryUsuarios->leerTodo();
    // A user who sees only his own agenda lists only his own appointments.
    if (AgendaRestringida()) {
        cbUsuario->setClave(personal.CodUsuario);
        cbUsuario->setEnabled(false);
    } else if (!qryUsuarios->vacia()) {
        cbUsuario->setClave(qryUsuarios->valorEn(0, QStringLiteral("CODIGO")));
    }
}

bool TfrmListadoAgenda::prepararListado(informe::FuentesInforme& fuentes)
{
    const QDate desde = edDesdeFecha->fecha(), hasta = edHastaFecha->fecha();
    const QString error = validarFechasListado(desde, hasta);
    if (!error.isEmpty()) {
        MostrarMensaje(error, mtError, mbOk);
        return false;
    }
    const RangoListado r = RangoListadoAgenda(desde, hasta);
    const bool restringido = AgendaRestringida();
    const int usuario = restringido ? personal.CodUsuario : (cbUsuario->clave().isNull() ? -1 : cbUsuario->clave().toInt());
    informe::FuenteInforme datos = DatosListadoAgenda(r, usuario);
    if (datos.filas() == 0) {
        MostrarMensaje(QStringLiteral("No existen registros para esta consulta."), mtConfirmacion, mbOk);
        return false;
    }
    fuentes.registrar(QStringLiteral("fsAgenda"), std::move(datos));
    fuentes.registrarEmpresa(QStringLiteral("fsEmpresaAgenda"));
    return true;
}

void TfrmListadoAgenda::btnImprimirClick()
{
    informe::FuentesInforme fuentes;
    if (prepararListado(fuentes)) MostrarInforme(QStringLiteral("\\informes\\agenda.fr3"), fuentes);
}

void MostrarListadoAgenda()
{
    TfrmListadoAgenda w(QApplication::activeWindow());
    if (!ejecutarConAviso([&] { w.abrir(); })) return;
    w.exec();
}
