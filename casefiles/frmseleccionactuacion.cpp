// The picker of predefined actions; see frmseleccionactuacion.h and actuacionespredefinidas.h.
#include "frmseleccionactuacion.h"

#include "actuacionespredefinidas.h"
#include "gruposactuaciones.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmSeleccionActuacion::TfrmSeleccionActuacion(QWidget* parent) : TFormIdioma(parent)
{
    setObjectName(QStringLiteral("frmSeleccionActuacion"));
    setWindowTitle(QStringLiteral("Actuaciones predefinidas"));
    auto* capa = new QVBoxLayout(this);
    // PestanasGrupos holds the group tabs and the grid. Stretch factor 1 gives it the spare height
    // above the buttons.
    pnGrupos = new PestanasGrupos(this);
    pnGrupos->grDatos->setPistaDobleClic(QStringLiteral("Haz doble clic para elegir la actuación"));
    capa->addWidget(pnGrupos, 1);

    auto* botones = new QHBoxLayout;
    auto boton = [&](const char* nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        botones->addWidget(b);
        return b;
    };
    btnNueva = boton("btnNueva", QStringLiteral("&Nueva"));
    btnModificar = boton("btnModificar", QStringLiteral("&Modificar"));
    btnBorrar = boton("btnBorrar", QStringLiteral("&Borrar"));
    botones->addStretch();
    btnAceptar = boton("btnAceptar", QStringLiteral("&Aceptar"));
    btnCancelar = boton("btnCancelar", QStringLiteral("&Cancelar"));
    // Default button, so Enter accepts the current row.
    btnAceptar->setDefault(true);
    capa->addLayout(botones);

    auto paso = [this](void (TfrmSeleccionActuacion::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(btnAceptar, &QPushButton::clicked, this, paso(&TfrmSeleccionActuacion::btnAceptarClick));
    // Cancel only rejects, leaving lAcepta false and codigo 0.
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNueva, &QPushButton::clicked, this, paso(&TfrmSeleccionActuacion::btnNuevaClick));
    connect(btnModificar, &QPushButton::clicked, this, paso(&TfrmSeleccionActuacion::btnModificarClick));
    connect(btnBorrar, &QPushButton::clicked, this, paso(&TfrmSeleccionActuacion::btnBorrarClick));
    connect(pnGrupos->grDatos, &RejillaDatos::dobleClic, this, paso(&TfrmSeleccionActuacion::btnAceptarClick));
    resize(820, 560);
    // Centres the window on the primary screen when there is one.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

void TfrmSeleccionActuacion::abrir()
{
    pnGrupos->leerTitulos();
    pnGrupos->listar();
}

void TfrmSeleccionActuacion::btnAceptarClick()
{
    // An empty group chooses nothing.
    codigo = pnGrupos->codigoActual();
    // A double click on an empty group also lands here and closes with reject.
    lAcepta = codigo != 0;
    if (lAcepta) accept();
    else reject();
}

void TfrmSeleccionActuacion::btnNuevaClick()
{
    // The new action is created in the current group. The list is reloaded and moved to the new
    // code.
    const int nuevo = NuevaActuacionPredefinida(pnGrupos->grupoActual());
    pnGrupos->listar();
    pnGrupos->irA(nuevo);
}

void TfrmSeleccionActuacion::btnModificarClick()
{
    const int actual = pnGrupos->codigoActual();
    // Code 0 means no current action, so there is nothing to edit.
    if (actual == 0) return;
    ModificarActuacionPredefinida(actual);
    pnGrupos->listar();
    pnGrupos->irA(actual);
}

void TfrmSeleccionActuacion::btnBorrarClick()
{
    const int actual = pnGrupos->codigoActual();
    if (actual == 0) return;
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar la actuación seleccionada?"), mtConfirmacion, mbSi | mbNo) != mrSi)
        return;
    // The delete runs in a unit of work that is confirmed only after ejecutar returns. The list is
    // then reloaded.
    UnidadTrabajo uow;
    dm->ejecutar(QStringLiteral("delete from ACTUACIONES where CODIGO = :CODIGO"), {{QStringLiteral("CODIGO"), actual}});
    uow.confirmar();
    pnGrupos->listar();
}

void SeleccionarActuacionPredefinida(int& codigo, bool& acepta)
{
    // Reset first, so a failed open returns code 0 and false.
    codigo = 0;
    acepta = false;
    TfrmSeleccionActuacion w;
    if (!ejecutarConAviso([&] { w.abrir(); })) return;
    w.exec();
    acepta = w.lAcepta;
    // The code is passed on only when accepted.
    codigo = acepta ? w.codigo : 0;
}
