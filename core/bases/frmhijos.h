// The base record windows the program's windows derive from, each one entry of the policy table
// over the one implementation in ventanaregistro.h:
//   TfrmHijoM         record window inside the main window, function keys F2 F3 F5 F10
//   TfrmHijoModal     the same record window, modal
//   TfrmHijo3M        small lookup table edited in the grid of its page "Datos", modal, centred
//   TfrmHijoMExp      base of the case-file window
//   TfrmHijoClientes  base of the own-client window
//   TfrmHijoMIguala   base of the retainer window and of the invoices without a case file
#pragma once

#include "core/bases/ventanaregistro.h"

class QTabWidget;
class RejillaDatos;

class TfrmHijoM : public VentanaRegistro<TFormIdioma> {
    Q_OBJECT
public:
    explicit TfrmHijoM(QWidget* parent = nullptr);
};

class TfrmHijoModal : public VentanaRegistro<TFormIdioma> {
    Q_OBJECT
public:
    explicit TfrmHijoModal(QWidget* parent = nullptr);
};

// Built on the platform's form itself, not on TFormIdioma.
class TfrmHijo3M : public VentanaRegistro<QDialog> {
    Q_OBJECT
public:
    explicit TfrmHijo3M(QWidget* parent = nullptr);

    QTabWidget* pcDatos = nullptr; // the pages, "Datos" first
    QWidget* tsDatos = nullptr;    // page "Datos"
    RejillaDatos* grDatos = nullptr; // the grid on qryDatos, edited in place

    // The cell being typed is written to its row before the save.
    void bPostClick() override;
};

class TfrmHijoMExp : public VentanaRegistro<TFormIdioma> {
    Q_OBJECT
public:
    explicit TfrmHijoMExp(QWidget* parent = nullptr);
};

class TfrmHijoClientes : public VentanaRegistro<TFormIdioma> {
    Q_OBJECT
public:
    explicit TfrmHijoClientes(QWidget* parent = nullptr);
};

class TfrmHijoMIguala : public VentanaRegistro<TFormIdioma> {
    Q_OBJECT
public:
    explicit TfrmHijoMIguala(QWidget* parent = nullptr);
};
