// Fiscal years: the list where a year is created, activated or deleted, the opening entry of the
// active year and its closing (regularisation of income and expenses into 129-0000000, then the
// closing entry of every other balance). Each operation is one unit of work: all of it or nothing,
// and durable once it has been done.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QList>
#include <QString>

#include <functional>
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

// Comment texts of the entries of the year's opening and closing.
inline const QString kComentarioApertura = QStringLiteral("Asiento de Apertura");
inline const QString kComentarioRegularizacion = QStringLiteral("Asiento de Regularización");
inline const QString kComentarioCierre = QStringLiteral("Asiento de Cierre");
// Their kinds in CLASE_ASIENTO, by which they are found (the undo of the closing, the check for
// an existing opening), whatever other lines are commented.
inline const QString kClaseApertura = QStringLiteral("A");
inline const QString kClaseRegularizacion = QStringLiteral("R");
inline const QString kClaseCierre = QStringLiteral("C");
// The account that takes the year's result.
inline const QString kCuentaResultado = QStringLiteral("129-0000000");

// The active year's row.
struct FilaEjercicio {
    int codigo = 0;
    int ejercicio = 0;
    bool cerrado = false;
};
// The active year; none when no year is active.
std::optional<FilaEjercicio> EjercicioActivoActual(Tdm& modulo = *dm);

// Closes the windows that show the active year's journal lines (the journal and the ledger), each
// with its own close handling, before a year operation changes those lines. False when one of
// them stays open.
bool CerrarVentanasDiario();

// Creates the year (neither active nor closed), bringing into the chart the accounts that the
// lines of `importarDe` use and the chart lacks (0: import nothing).
void CrearEjercicio(int ejercicio, int importarDe);
// Makes `ejercicio` the only active year and moves the journal lines so that DIARIO holds that
// year's and DIARIO_HISTORICO every other year's, as one unit of work. Sets EjercicioActivo.
// The lines move in stretches of keys (`tramos`, 0: as many as the journal's size asks for);
// `progreso` is told after each how many of them are done.
void ActivarEjercicio(int ejercicio, const std::function<void(int hechos, int total)>& progreso = {}, int tramos = 0);
// Deletes the year of that row with every journal line of the year and its entry counter. The
// row is read again under lock: nothing is done when it is gone, active or closed.
enum class ResultadoEliminar { Eliminado, NoExiste, Activo, Cerrado };
ResultadoEliminar EliminarEjercicio(int codigo);

// What the opening of a year found.
struct ResultadoApertura {
    enum Estado {
        Hecha,        // written
        SinEjercicio, // the year is not the active one (any more)
        YaExiste,     // the year has an opening entry
        Cerrado,      // the year is closed
        SinOrigen,    // the year to open from does not exist
        SinSaldos,    // that year has no balance to open with
        Descuadrado   // that year's lines in cents do not balance: neither would the opening
    };
    Estado estado = Hecha;
    int lineas = 0;   // lines written
    int asiento = 0;  // its entry number
    Currency diferencia; // Descuadrado: debits - credits the opening would have had
};
// Writes the opening entry of the active year `ejercicio` from the balances that year `origen`
// ended with, as one unit of work. The year's row is held while its checks are made again (still
// the active year, not closed, no opening yet), so two workstations never write two openings.
// An opening that would not balance in cents is not kept. Anything but Hecha leaves nothing
// written.
ResultadoApertura GenerarAsientoApertura(int ejercicio, int origen, Tdm& modulo = *dm);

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
QList<SaldoCuenta> SaldosEjercicio(int ejercicio, Tdm& modulo = *dm);
// What the closing writes for those movements. Income (groups 700-799) and expense (600-699)
// accounts are brought to nothing, each on the side that does it, with the difference on
// 129-0000000 (always written, also for a nil result); then every other account with a balance
// gets the line that brings it to nothing.
PlanCierre PlanificarCierre(const QList<SaldoCuenta>& saldos);
// What a closing found.
struct ResultadoCierre {
    enum Estado {
        Hecho,
        YaCerrado,   // closed already (or no such year)
        NoActivo,    // no longer the active year: its lines are not in the journal any more
        Descuadrado  // the year's lines in cents do not balance: its closing entry would not
    };
    Estado estado = Hecho;
    Currency diferencia;       // Descuadrado: debits - credits of the year's lines, in cents
    QList<int> descuadrados;   // Descuadrado: the first entries whose lines do not balance in cents
    QList<int> aperturasDistintas; // Hecho: later years opened from this year before it was closed,
                                   // whose opening is not this closing with its sides turned
};
// Closes the year as one unit of work: the regularisation and the closing entry dated 31
// December, each of its kind, then the year is marked closed. The year's row is held from the
// start. Accounts the year's lines use that the chart lacks join the chart (with the description
// the lines carry), so that the closing can post to them. Refused, nothing written, when the
// year is closed or its lines in whole cents do not balance. A later year that was opened from this
// one while it was still open, and whose opening no longer mirrors the closing, is named in
// aperturasDistintas.
ResultadoCierre RealizarCierre(int ejercicio, Tdm& modulo = *dm);
// The text that tells the user why a closing was refused for not balancing.
QString MensajeDescuadre(const ResultadoCierre& r);

// What the undo of a closing found.
struct ResultadoDeshacer {
    enum Estado {
        Hecho,
        NoCerrado,      // the year is not closed (any more)
        NoActivo,       // the year is no longer the active one
        ConApertura,    // later years opened from this closing: `aperturas`, to be confirmed
        AperturaCerrada // a year opened from this closing is closed itself: `aperturas` names it
    };
    Estado estado = Hecho;
    QList<int> aperturas; // the years whose opening entry was made from this year's closing
};
// "Deshacer cierre de ejercicio" of `ejercicio`, as one unit of work, only while it is still the
// active year and closed (read again under its lock): the year is marked open and its
// regularisation and closing entries go. The opening entries that later years made from this
// closing would no longer mirror it: they go in the same unit when `aperturasConfirmadas` names
// exactly those years; otherwise nothing is done and ConApertura lists them, to ask the user.
// Refused (AperturaCerrada) while such a year is closed itself.
ResultadoDeshacer DeshacerCierreEjercicio(int ejercicio, const QList<int>& aperturasConfirmadas = {}, Tdm& modulo = *dm);
// The undo of the active year's closing when no later year opened from it. Returns the year
// reopened; 0 when nothing was undone.
int DeshacerCierre(Tdm& modulo = *dm);
// The years (other than `ejercicio`) whose opening entry was made from `ejercicio`.
QList<int> AperturasDesde(int ejercicio, Tdm& modulo = *dm);
