// Fiscal years: the list where a year is created, activated or deleted, the opening entry of the
// active year and its closing (regularisation of income and expenses into 129-0000000, then the
// closing entry of every other balance). Each operation is one unit of work: all of it or nothing,
// and durable once it has been done.
#pragma once

#include "core/util/currency.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// ---------------------------------------------------------------- the main menu's commands

// "Gestión de ejercicios": closes the journal and ledger windows and shows the list of years
// ("Ejercicios Contables"), which is left only by choosing the active year.
void GestionEjercicios();
// "Alta nuevo ejercicio": the year to create, and the year to import accounts from.
void AltaEjercicio(QWidget* padre = nullptr);
// "Generar asiento de apertura" of the active year.
void AsientoApertura();
// "Realizar cierre de ejercicio" of the active year.
void CierreEjercicio();

// ---------------------------------------------------------------- the work behind them

// Comment texts that mark the entries of the year's opening and closing (the undo of the closing
// finds its entries by them).
inline const QString kComentarioApertura = QStringLiteral("Asiento de Apertura");
inline const QString kComentarioRegularizacion = QStringLiteral("Asiento de Regularización");
inline const QString kComentarioCierre = QStringLiteral("Asiento de Cierre");
// The account that takes the year's result.
inline const QString kCuentaResultado = QStringLiteral("129-0000000");

// The active year's row.
struct FilaEjercicio {
    int codigo = 0;
    int ejercicio = 0;
    bool cerrado = false;
};
// The active year; none when no year is active.
std::optional<FilaEjercicio> EjercicioActivoActual();

// Creates the year (neither active nor closed), bringing into the chart the accounts that the
// lines of `importarDe` use and the chart lacks (0: import nothing).
void CrearEjercicio(int ejercicio, int importarDe);
// Makes `ejercicio` the only active year and moves the journal lines so that DIARIO holds that
// year's and DIARIO_HISTORICO every other year's. Sets EjercicioActivo.
void ActivarEjercicio(int ejercicio);
// Deletes the year of that row with every journal line of the year and its entry counter.
// False (nothing done) when the row is gone, active or closed.
bool EliminarEjercicio(int codigo);
// Writes the opening entry of the active year `ejercicio` from the balances that year `origen`
// ended with. Returns the number of lines written; with none, nothing is left of the attempt.
int GenerarAsientoApertura(int ejercicio, int origen);

// One account's movements in a year, each line taken in whole cents.
struct SaldoCuenta {
    QString cuenta;
    Currency debe;
    Currency haber;
};
// One line the closing writes.
struct LineaCierre {
    QString cuenta;
    bool alDebe = false;
    Currency importe;
    bool operator==(const LineaCierre&) const = default;
};
// The two entries of a closing.
struct PlanCierre {
    QList<LineaCierre> regularizacion; // income and expense accounts into 129-0000000
    QList<LineaCierre> cierre;         // every other balance to nothing
    Currency resultado;                // income - expenses (a loss is negative)
};

// The movements of every account the year's lines in DIARIO use, in account order (codes the
// chart lacks included).
QList<SaldoCuenta> SaldosEjercicio(int ejercicio);
// What the closing writes for those movements. Income (groups 700-799) and expense (600-699)
// accounts are brought to nothing, each on the side that does it, with the difference on
// 129-0000000 (always written, also for a nil result); then every other account with a balance
// gets the line that brings it to nothing.
PlanCierre PlanificarCierre(const QList<SaldoCuenta>& saldos);
// Closes the year: the regularisation and the closing entry dated 31 December, then the year is
// marked closed. False (nothing written) when the year is already closed.
bool RealizarCierre(int ejercicio);
