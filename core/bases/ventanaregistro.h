// The one implementation of the program's base record windows (TfrmHijoM, TfrmHijoModal,
// TfrmHijo3M and the case-file, client and retainer bases): the data set qryDatos with cached
// updates, the key procedure spCodigo, a toolbar enabled by the data set's state, the function
// keys, and the save, cancel, delete and close rules, all read from the window's entry in the
// policy table (politicaregistro.h). The handlers keep their established names and are virtual:
// a derived window adds its fields, queries and checks and calls the base step, for example
//
//     void bPostClick() override
//     {
//         if (!CompruebaDatos()) return;   // the check refuses: nothing is saved
//         TfrmHijoM::bPostClick();
//     }
#pragma once

#include "core/bases/formidioma.h"
#include "core/bases/politicaregistro.h"
#include "core/dataset/consulta.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QCloseEvent;
class QShowEvent;
class QToolBar;
class QWidget;

// Runs one step of a window (a button, a key) and shows what went wrong the way the program shows
// unexpected failures (an error message with Ok): database errors, misuse of a data set. A
// before-event that cancels with Abortar ends the step quietly. True when the step ran through.
bool ejecutarConAviso(const std::function<void()>& paso);

// The key procedure of a window (spCodigo): the derived window names the procedure, and each new
// row of qryDatos takes its key from it.
class ProcedimientoClave : public QObject {
    Q_OBJECT
public:
    explicit ProcedimientoClave(QObject* padre = nullptr, const QString& nombre = QStringLiteral("spCodigo"));

    // Name of the stored procedure (CODTIPOASUNTO...); empty: new rows get no key from here.
    void setProcedimiento(const QString& procedimiento) { m_procedimiento = procedimiento; }
    const QString& procedimiento() const { return m_procedimiento; }
    // The field of the new row that takes the key (CODIGO unless told otherwise).
    void setCampo(const QString& campo) { m_campo = campo; }
    const QString& campo() const { return m_campo; }
    // Runs the procedure (in the open unit of work, or a one of its own) and returns its CODIGO.
    int ejecutar() const;

private:
    QString m_procedimiento;
    QString m_campo = QStringLiteral("CODIGO");
};

// Base stands for the platform's form the window is built on: TFormIdioma for most bases, QDialog
// for TfrmHijo3M.
template <class Base>
class VentanaRegistro : public Base {
public:
    ~VentanaRegistro() override;

    const PoliticaRegistro& politica() const { return *m_politica; }

    // The record data set (cached updates), named "qryDatos".
    Consulta* qryDatos = nullptr;
    // The key procedure of new rows, named "spCodigo".
    ProcedimientoClave* spCodigo = nullptr;

    // Toolbar buttons by component name or by what they do (null when the window has none).
    QAction* boton(const QString& nombre) const;
    QAction* boton(RolBoton rol) const;
    QToolBar* barraBotones() const { return m_barra; }
    // The area under the toolbar where the derived window lays out its controls.
    QWidget* panel() const { return m_panel; }
    // True while the buttons show an edit or insert in progress (only Grabar and Cancelar on).
    bool enEdicion() const { return m_enEdicion; }

    // Shows the window as its kind says: inside the main window (returns 0 at once), or modally
    // (returns the dialog's result when it closes).
    int mostrar();
    // Runs the creation step now unless it already ran (it otherwise runs when first shown).
    void crear();

    // Runs a derived window's handler when its button is pressed, failures shown as any step's.
    void conectarBoton(const QString& nombre, std::function<void()> paso);

    // ---- the base steps, under their established names
    // "&Grabar": the window's checks (CompruebaGrabacion), the save
    // question; Si posts and applies (one unit of work, committed); No throws the changes away
    // where the window's rule says so. A row changed or deleted at another workstation, or held
    // by one, is told to the user and nothing is written: the change stays as typed, in edit,
    // unless the user chooses to read the row again.
    virtual void bPostClick();
    // "&Cancelar": the cancel question where there is one, then the edit is cancelled.
    virtual void bCancelClick();
    // "Nuevo": a new row.
    virtual void bInsertClick();
    // "Borrar": with a current row, the delete question; Si deletes and applies (a unit of work,
    // committed); a refusal of the database shows the window's message and leaves nothing
    // pending; a row deleted elsewhere already is said so and the list read again.
    virtual void bDeleteClick();
    // "Cerrar": closes the window (its close rules apply).
    virtual void btnSalirClick();
    virtual void banteriorClick();
    virtual void bsiguienteClick();
    // Creation (runs once, before the window is first shown).
    virtual void FormCreate();
    // May the window close? Asks the close question while an edit is open; on Si the edit is
    // cancelled at once, so that nothing written afterwards can carry it.
    virtual void FormCloseQuery(bool& CanClose);
    // The window is closing: where the rule says so, the rows to be written pass the save's
    // checks and every data set's pending changes are written in one unit of work (a refusal
    // keeps the window open); a child window frees itself.
    virtual void FormClose();
    // The checks of the current row before it is posted and written (a required description...):
    // false stops the save, the move to another row or the closing that would write the row,
    // after the window has told the user why. The base accepts every row.
    virtual bool CompruebaGrabacion() { return true; }
    // F2, F3, F5 and F10 press their buttons when the window has function keys and the button is
    // enabled; true when the key was one of them.
    virtual bool FormKeyDown(int tecla);

    // ---- the events of qryDatos
    virtual void qryDatosBeforeEdit();
    // Pending changes of other rows are written before the new row exists (written after, they
    // would post the empty new row with them).
    virtual void qryDatosBeforeInsert();
    virtual void qryDatosAfterInsert();
    // The key of the new row from spCodigo.
    virtual void qryDatosNewRecord();
    virtual void qryDatosBeforeCancel();
    // Every post (the save's, or one on the way to another row or out of the window) passes
    // CompruebaGrabacion; a refusal cancels the post and the row stays in edit.
    virtual void qryDatosBeforePost();
    virtual void qryDatosAfterPost();
    virtual void qryDatosBeforeDelete();

    // Enables the buttons for an edit in progress (only Grabar and Cancelar) or for browsing (the
    // rest). Called on every change of the data set's state.
    virtual void botonesEdicion(bool edicion);

    // QDialog: every way of closing (close(), Esc, done()) goes through the close rules.
    void done(int resultado) override;

protected:
    explicit VentanaRegistro(VarianteRegistro variante, QWidget* parent = nullptr);

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Applies q's pending changes, if any, in a unit of work (committed unless the caller's own
    // unit is open).
    static void aplicarYConfirmar(Consulta* q, Consulta::AlFallar alFallar = Consulta::AlFallar::Conservar);
    // A save that found its row changed or deleted elsewhere, or held by another workstation:
    // tells the user and keeps the change (or reads the row again when the user says so).
    // False for any other failure.
    bool tratarConflicto(const fb::ErrorBD& e);

private:
    void construirBarra();
    void pulsar(const BotonRegistro& b);
    void seguirEstado();
    template <typename F> void enEvento(Evento<Consulta&>& evento, F paso);
    bool consultarCierre();
    void volverAEdicion();
    QWidget* marco() const;

    const PoliticaRegistro* m_politica;
    QToolBar* m_barra = nullptr;
    QWidget* m_panel = nullptr;
    QList<QAction*> m_acciones; // in the order of politica().botones
    QHash<Evento<Consulta&>*, QList<int>> m_eventos; // handlers this window put on qryDatos
    bool m_enEdicion = false;
    bool m_creada = false;
    bool m_cerrando = false;
};

extern template class VentanaRegistro<TFormIdioma>;
extern template class VentanaRegistro<QDialog>;
