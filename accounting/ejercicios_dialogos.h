// The fiscal-year windows: the list of years "Ejercicios Contables", "Alta nuevo ejercicio",
// "Generar asiento de apertura" and "Cerrar ejercicio". Each is a modal dialog shown and freed by
// its procedure in ejercicios.h.
#pragma once

#include "core/dataset/consulta.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RejillaDatos;

namespace Ui {
class TfrmEjercicios;
class TfrmAltaEjercicio;
class TfrmApertura;
class TfrmCierreEjercicio;
} // namespace Ui

// The list of years, "Ejercicios Contables". It has no close box and ignores Esc: the only way
// out is "&Seleccionar ejercicio".
class TfrmEjercicios : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEjercicios(QWidget* parent = nullptr);
    ~TfrmEjercicios() override;

    Consulta* qryEjercicios = nullptr; // every year, in year order
    RejillaDatos* grDatos() const;
    QPushButton* btnAceptar() const;
    QPushButton* FlaTcxButton4() const;
    QPushButton* FlaTcxButton1() const;

    // Reads the years again, standing on the active one.
    void abrir();

    // "&Seleccionar ejercicio": makes the selected year the active one and closes.
    void btnAceptarClick();
    // "&Alta nuevo ejercicio": creates a year, then shows the list again.
    void FlaTcxButton4Click();
    // "&Borrar ejercicio": deletes the selected year and its journal lines.
    void FlaTcxButton1Click();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmEjercicios> ui;
    bool m_salir = false;
};

// "Alta nuevo ejercicio".
class TfrmAltaEjercicio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAltaEjercicio(QWidget* parent = nullptr);
    ~TfrmAltaEjercicio() override;

    QSpinBox* edAno() const;
    QCheckBox* chkImportar() const;
    QSpinBox* edAnoImportar() const;
    QPushButton* btnAlta() const;
    QPushButton* btnCancelar() const;

    // Creates the year after its checks and closes; a refused year leaves the window open.
    void btnAltaClick();

private:
    std::unique_ptr<Ui::TfrmAltaEjercicio> ui;
};

// "Generar asiento de apertura": the year whose closing balances open the active year.
class TfrmApertura : public QDialog {
    Q_OBJECT
public:
    explicit TfrmApertura(int ejercicio, QWidget* parent = nullptr);
    ~TfrmApertura() override;

    int ejercicio() const { return m_ejercicio; } // the active year
    QSpinBox* edAno() const;
    QPushButton* btnGenerar() const;
    QPushButton* btnCancelar() const;

    void btnGenerarClick();

private:
    std::unique_ptr<Ui::TfrmApertura> ui;
    int m_ejercicio;
};

// "Cerrar ejercicio" of the active year.
class TfrmCierreEjercicio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCierreEjercicio(int ejercicio, QWidget* parent = nullptr);
    ~TfrmCierreEjercicio() override;

    QLineEdit* edEjercicio() const;
    QPushButton* btnCerrar() const;
    QPushButton* btnCancelar() const;

    void btnCerrarClick();

private:
    std::unique_ptr<Ui::TfrmCierreEjercicio> ui;
    int m_ejercicio;
};

// Activates the year under a wait window ("frmProceso") whose bar ("pbProceso") shows how much of
// the journal has moved.
void ActivarConEspera(int ejercicio, QWidget* padre = nullptr);
