// The agenda listing; see agendalistado.h.
#include "agendalistado.h"
#include "ui_agendalistado.h"

#include "agenda.h"
#include "agendadatos.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"

#include <QApplication>
#include <QPushButton>

// The print button runs through ejecutarConAviso(), as abrir() does in MostrarListadoAgenda().
TfrmListadoAgenda::TfrmListadoAgenda(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmListadoAgenda>())
{
    setObjectName(QStringLiteral("frmListadoAgenda"));
    ui->setupUi(this);
    edDesdeFecha = ui->edDesdeFecha;
    edHastaFecha = ui->edHastaFecha;
    cbUsuario = ui->cbUsuario;
    btnImprimir = ui->btnImprimir;
    btnCerrar = ui->btnCerrar;
    qryUsuarios = new Consulta(this, QStringLiteral("qryUsuarios"));
    qryUsuarios->setSql(QStringLiteral("select  * from usuarios order by usuario"));
    cbUsuario->setLista(qryUsuarios, QStringLiteral("CODIGO"), {QStringLiteral("USUARIO")});
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnImprimirClick(); }); });
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmListadoAgenda::~TfrmListadoAgenda() = default;

// Closing before opening re-reads the users each time; reading every row lets valorEn(0) give the
// first user by name.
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

// The dates are checked first; a restricted user always lists his own appointments, whatever the
// box says, and a box without a key means every user (-1).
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
    // An empty listing is reported and returns false, so no preview is shown.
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

// Shown modally over the active window; when abrir() fails under ejecutarConAviso(), the window is
// not shown.
void MostrarListadoAgenda()
{
    TfrmListadoAgenda w(QApplication::activeWindow());
    if (!ejecutarConAviso([&] { w.abrir(); })) return;
    w.exec();
}
