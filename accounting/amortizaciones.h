// Depreciation: the charges of the office's fixed assets recorded ahead of time (AMORTIZACIONES),
// one per year, and their posting to the journal when their date comes (debit the expense account
// of group 680, 681 or 682, credit its accumulated depreciation 280, 281 or 282). The list of the
// charges not yet posted and the record dialog are the windows; the rules are plain functions.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Consulta;
class EditorCuenta;
class EditorFecha;
class EditorImporte;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RejillaDatos;

namespace Ui {
class TfrmAmortizaciones;
class TfrmAltaAmortizaciones;
} // namespace Ui

// ---------------------------------------------------------------- the main menu's command

// "Listado de amortizaciones pendientes de contabilizar", modal.
void GestionAmortizaciones();
// The record dialog on a new charge ("Alta de Amortizaciones"). True when charges were saved.
bool AltaAmortizacion(QWidget* padre = nullptr);
// The record dialog on the charge `codigo` ("Modificación de la amortización"). True when saved.
bool ModificaAmortizacion(int codigo, QWidget* padre = nullptr);

// ---------------------------------------------------------------- the rules

// The accumulated-depreciation account an expense account credits: group 680 gives
// "280-0000000", 681 "281-0000000", 682 "282-0000000"; any other account "".
QString CuentaAmortizacionAcumulada(const QString& cuenta);

// The dates of `anos` yearly charges from `fecha`: the same day of each following calendar year
// (29 February falls on 28 February in a year without it), so that each charge lands in its own
// fiscal year.
QList<QDate> CalendarioAmortizacion(const QDate& fecha, int anos);

// What the record dialog holds.
struct DatosAmortizacion {
    QDate fecha{};
    QString concepto{};
    Currency importe{};
    QString cuenta{};  // the expense account ("-" or "" when empty)
    int anos = 1;      // adding only: how many yearly charges
};

// The box a refusal puts the focus on.
enum class CampoAmortizacion { Fecha, Concepto, Importe, Cuenta, Anos };
struct FalloAmortizacion {
    QString mensaje;
    CampoAmortizacion campo;
};
// The dialog's checks in order: a date, the concept, an amount above 0, the account, the account
// it credits in the chart, and (adding) at least one year. The first that fails; none when all pass.
std::optional<FalloAmortizacion> ValidarAmortizacion(const DatosAmortizacion& d, bool alta, Tdm& modulo = *dm);

// Adds the yearly charges as one unit of work (each a key from CODAMORTIZACIONES, the current
// user, not posted). Returns their codes in date order.
QList<int> GrabarAltaAmortizacion(const DatosAmortizacion& d, Tdm& modulo = *dm);
// Rewrites a charge not yet posted (date, concept, amount, user, account). False, nothing changed,
// when it was posted or deleted meanwhile.
bool GrabarModificacionAmortizacion(int codigo, const DatosAmortizacion& d, Tdm& modulo = *dm);
// Deletes a charge not yet posted. False when it was posted or deleted meanwhile.
bool BorrarAmortizacion(int codigo, Tdm& modulo = *dm);

// What posting a charge found.
struct ResultadoContabilizar {
    enum Estado {
        Hecho,
        FechaFuera,        // its date is not within the active year (or no year is active)
        EjercicioCerrado,  // the active year is closed
        YaContabilizada    // posted (or deleted) meanwhile, here or at another workstation
    };
    Estado estado = Hecho;
    int asiento = 0;       // Hecho: the entry written
};
// Posts the charge as one unit of work: the date must lie in the active year and the year be open;
// the charge is first marked posted by an update that must change that one pending row (so it is
// posted once, whoever else tries at the same time); then one entry with its debit and credit
// lines. A failure leaves neither the lines nor the mark.
ResultadoContabilizar ContabilizarAmortizacion(int codigo, Tdm& modulo = *dm);

// ---------------------------------------------------------------- windows

// "Listado de amortizaciones pendientes de contabilizar" (no close box).
class TfrmAmortizaciones : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAmortizaciones(QWidget* parent = nullptr);
    ~TfrmAmortizaciones() override;

    Consulta* qryDatos = nullptr; // the pending charges by date

    RejillaDatos* grDatos() const;
    QPushButton* btnAceptar() const;    // "Contabilizar"
    QPushButton* FlaTcxButton4() const; // "&Alta"
    QPushButton* FlaTcxButton3() const; // "&Modificar"
    QPushButton* FlaTcxButton1() const; // "&Borrar"
    QPushButton* FlaTcxButton7() const; // "&Cerrar"

    void abrir();
    void btnAceptarClick();
    void FlaTcxButton4Click();
    void FlaTcxButton3Click();
    void FlaTcxButton1Click();

private:
    std::unique_ptr<Ui::TfrmAmortizaciones> ui;
};

// "Alta de Amortizaciones" / "Modificación de la amortización" (no close box).
class TfrmAltaAmortizaciones : public QDialog {
    Q_OBJECT
public:
    // codigo 0: adding.
    explicit TfrmAltaAmortizaciones(int codigo = 0, QWidget* parent = nullptr);
    ~TfrmAltaAmortizaciones() override;

    bool alta = true;
    int codigoamortiza = 0;

    EditorFecha* edFecha() const;
    QLineEdit* edConcepto() const;
    EditorImporte* edImporte() const;
    EditorCuenta* edCuenta() const;
    QLineEdit* edDescripcion() const;
    QSpinBox* edAnos() const;
    QLabel* lbAnos() const;
    QPushButton* btnAceptar() const;
    QPushButton* btnCerrar() const;

    DatosAmortizacion datos() const;
    // Checks, saves and closes; a refusal leaves the dialog open with the focus on the box.
    void btnAceptarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void cuentaCambiada();
    std::unique_ptr<Ui::TfrmAltaAmortizaciones> ui;
};
