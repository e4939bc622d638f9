// The base record windows; see frmhijos.h.
#include "frmhijos.h"

#include "core/dataset/colores.h"
#include "core/dataset/rejilladatos.h"

#include <QTabWidget>
#include <QVBoxLayout>

// Each base window only passes its variant, and the politicaRegistro table entry for that variant
// sets its toolbar, its questions and how it closes.
TfrmHijoM::TfrmHijoM(QWidget* parent) : VentanaRegistro(VarianteRegistro::HijoM, parent) {}

TfrmHijoModal::TfrmHijoModal(QWidget* parent) : VentanaRegistro(VarianteRegistro::HijoModal, parent) {}

// The page "Datos" holds an editable grid on qryDatos, and the page set fills panel() edge to
// edge.
TfrmHijo3M::TfrmHijo3M(QWidget* parent) : VentanaRegistro(VarianteRegistro::Hijo3M, parent)
{
    pcDatos = new QTabWidget(panel());
    pcDatos->setObjectName(QStringLiteral("pcDatos"));
    // Made without a parent: addTab gives the page to the tab widget, which then owns it.
    tsDatos = new QWidget;
    tsDatos->setObjectName(QStringLiteral("tsDatos"));
    pcDatos->addTab(tsDatos, QStringLiteral("Datos"));
    grDatos = new RejillaDatos(tsDatos);
    grDatos->setObjectName(QStringLiteral("grDatos"));
    grDatos->setEditable(true);
    grDatos->setColorLineas(colorDeWindows(15776164));
    grDatos->setConsulta(qryDatos);
    auto* enPagina = new QVBoxLayout(tsDatos);
    enPagina->setContentsMargins(2, 2, 2, 2);
    enPagina->addWidget(grDatos);
    auto* enPanel = new QVBoxLayout(panel());
    enPanel->setContentsMargins(0, 0, 0, 0);
    enPanel->addWidget(pcDatos);
}

void TfrmHijo3M::bPostClick()
{
    // Runs before the base save so that the value still open in the cell editor is part of the row
    // being saved.
    grDatos->confirmarEdicion();
    VentanaRegistro::bPostClick();
}

// The case-file, own-client and retainer bases add nothing of their own here and differ from
// TfrmHijoM only by the variant they pass.
TfrmHijoMExp::TfrmHijoMExp(QWidget* parent) : VentanaRegistro(VarianteRegistro::HijoMExp, parent) {}

TfrmHijoClientes::TfrmHijoClientes(QWidget* parent) : VentanaRegistro(VarianteRegistro::HijoClientes, parent) {}

TfrmHijoMIguala::TfrmHijoMIguala(QWidget* parent) : VentanaRegistro(VarianteRegistro::HijoMIguala, parent) {}
