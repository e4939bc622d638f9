// Guided postings: small windows that write a whole dated journal entry (and, for some, a second
// entry for its payment) from one box per account and amount. What they share is here: the
// active year's checks, the writing of the entries as one unit of work, each balanced to the cent,
// the refresh of the journal window, the account boxes and the window base `GuidedPosting`.
// Each posting builds its entries with a plain function of its inputs (asientosguiados_*.h).
#pragma once

#include "core/data/dm.h"
#include "core/util/apuntes.h"
#include "core/dataset/editores.h"
#include "core/util/currency.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class EditorFecha;
class QLineEdit;
class QPushButton;

// ---------------------------------------------------------------- messages

inline const QString kMensajeEjercicioCerrado =
    QStringLiteral("No es puede realizar añadir asientos porque el ejercicio está cerrado");
inline const QString kMensajeFechaFuera =
    QStringLiteral("No se puede grabar el asiento porque la fecha \r\nno se corresponde con el ejercicio activo");

// ---------------------------------------------------------------- entries

// The lines of one entry, as InsertarApunte writes them (their entry number is given when the
// entry is written).
using LineasAsiento = QList<Apunte>;

// Debits minus credits of an entry, each line taken in whole cents.
Currency DescuadreAsiento(const LineasAsiento& lineas);

// A row read under lock, held until the caller's unit of work ends. Another workstation holding
// it is waited for a few seconds (then its lock error is thrown); once it has ended, the row is
// read as it left it. Empty when there is no such row.
QVariantMap FilaBloqueada(Tdm& modulo, const QString& sql, const QVariantMap& params = {});

// The active year's row, held until the caller's unit of work ends (a closing waits for the
// posting, or the posting for the closing). None when no year is active.
struct EjercicioBloqueado {
    int ejercicio = 0;
    bool cerrado = false;
};
std::optional<EjercicioBloqueado> BloquearEjercicioActivoGuiado(Tdm& modulo = *dm);

// What writing the entries found.
struct ResultadoAsientos {
    enum Estado {
        Hecho,
        FechaFuera,        // the date is not in the active year, or no year is active
        EjercicioCerrado,  // the active year is closed
        Descuadrado        // an entry does not balance in cents (nothing written)
    };
    Estado estado = Hecho;
    QList<int> asientos;   // Hecho: the number of each entry, in order
    Currency diferencia;   // Descuadrado: debits - credits of the first entry that does not balance
};
// Writes the entries dated `fecha` as one unit of work: the active year is held, the date must
// lie in it and it must be open; every entry, its lines taken in whole cents, must balance; then
// each entry in turn takes its number from SiguienteAsiento and its lines are written (date,
// number and the amount in cents on each).
// Anything short of Hecho writes nothing; a database error rolls everything back and is thrown.
ResultadoAsientos GrabarAsientos(const QList<LineasAsiento>& asientos, const QDate& fecha, Tdm& modulo = *dm);
// The same inside the caller's unit of work (which it leaves to the caller to end).
ResultadoAsientos EscribirAsientos(const QList<LineasAsiento>& asientos, const QDate& fecha, Tdm& modulo);

// After a posting: the open journal window ("frmDiario") reads its lines again, its controls
// disabled meanwhile, and stands on the first line of the entry.
void RefrescarDiarioEnAsiento(int asiento);

// True when an account box holds an account (its text, trimmed, neither empty nor the lone dash).
bool HayCuenta(const QString& cuenta);

// A picker that empties the box first: the box keeps nothing of its old account when the picker
// is cancelled, and takes the account accepted.
EditorCuenta::Selector VaciandoAntes(EditorCuenta* cuenta, EditorCuenta::Selector selector);

// An account box of a guided posting: any key but backspace empties the box and opens the picker
// over the range (backspace empties the box), and whenever the box changes the read-only box beside it (if any)
// shows the account's description (cleared when the box is empty).
void PrepararCuenta(EditorCuenta* cuenta, QLineEdit* descripcion, const QString& desde, const QString& hasta);

// ---------------------------------------------------------------- the window base

// The base of every guided-posting window: "Fecha" (today on opening), "&Aceptar" and "&Cerrar";
// "&Aceptar" checks the date against the active year, then the window's own checks, writes the
// window's entries as one unit of work, refreshes the journal window on the last entry, tells
// the user and clears the boxes for the next document. The window stays open until "&Cerrar".
class GuidedPosting : public QDialog {
    Q_OBJECT
public:
    explicit GuidedPosting(QWidget* parent = nullptr);
    ~GuidedPosting() override;

    // The active year is closed: "No es puede realizar añadir asientos porque el ejercicio está
    // cerrado" is shown and false returned (the window is not to be shown).
    static bool PuedeAbrirse();

    // "&Aceptar".
    void btnAceptarClick();

    // The entry numbers of the last posting (empty until one is made).
    const QList<int>& ultimosAsientos() const { return m_ultimos; }

protected:
    // A refusal of the window's own checks: the message (shown with its kind) and the box to focus.
    struct Fallo {
        QString mensaje;
        QWidget* foco = nullptr;
        int tipo = 0; // a message kind of MostrarMensaje (mtAtencion unless said)
    };

    // The subclass gives its boxes once its form is set up.
    void prepararGuidedPosting(EditorFecha* fecha, QPushButton* aceptar, QPushButton* cerrar);
    EditorFecha* fechaAsiento() const { return m_fecha; }

    // The window's checks after the date; none when all pass.
    virtual std::optional<Fallo> validaDatos() = 0;
    // The entries to write (the first is the document's, a second its payment).
    virtual QList<LineasAsiento> asientos() const = 0;
    // What the user is told once written.
    virtual QString mensajeGrabado() const = 0;
    // Clears the boxes for the next document and puts the focus where the next one starts.
    virtual void limpiaDatos() = 0;

    // The date box gets the focus with its text selected.
    void enfocarFecha();

private:
    EditorFecha* m_fecha = nullptr;
    QList<int> m_ultimos;
};
