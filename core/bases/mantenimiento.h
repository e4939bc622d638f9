// Base of the register windows (issued invoices, pro-formas, remittances): many rows of one query
// in the grid grTabla, with a search bar above it that re-queries the list as the user types in
// the field chosen from the window's searchable columns (Campos). The derived window gives the
// query, the grid columns, the searchable fields and its own commands; this base splits the query
// at its ORDER BY, builds the search condition, and handles navigation, deletion and closing.
//
//     class TfrmRemesasBancarias : public TwndMANTENIMIENTOSQL_NUEVO {
//     public:
//         TfrmRemesasBancarias()
//         {
//             setObjectName("frmRemesasBancarias");
//             qryDatos->setSql("SELECT * FROM REMESAS_BANCARIAS ORDER BY CODIGO DESC");
//             Consulta::Actualizacion a;
//             a.borrar = "delete from REMESAS_BANCARIAS where CODIGO = :OLD_CODIGO";
//             qryDatos->setActualizacion(a);
//             grTabla->setColumnas({{.campo = "CODIGO", .titulo = "Codigo"}, ...});
//             Campos[0] = {"TEXTO", "Texto"};
//             conectarBoton("btnNuevo", [this] { AltaRemesaBancaria(); ... });
//             conectarBoton("btnAdicional", [this] { Pagos(); }, "Pagos", "Dar como cobrados los recibos");
//         }
//         void btnBorrarClick() override
//         {
//             TwndMANTENIMIENTOSQL_NUEVO::btnBorrarClick();   // question, delete in the cache
//             qryDatos->aplicarActualizaciones();             // the window writes it
//         }
//     };
//
//     auto* w = new TfrmRemesasBancarias;   // the show procedure
//     w->crear();                           // Indices exist from here on
//     w->Indices[0] = 1;
//     w->FormTipo = ftMantenimiento;
//     w->qryDatos->abrir();
//     w->mostrar();                         // child of the main window
#pragma once

#include "core/bases/busquedasql.h"
#include "core/bases/formidioma.h"

#include <QList>
#include <QString>

#include <functional>

class Consulta;
class QAction;
class QCloseEvent;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QShowEvent;
class QToolBar;
class RejillaDatos;

// The kind of window the show procedure says it opened; the register windows say maintenance.
enum TFormTipo { ftAyuda, ftMantenimiento };

class TwndMANTENIMIENTOSQL_NUEVO : public TFormIdioma {
    Q_OBJECT
public:
    explicit TwndMANTENIMIENTOSQL_NUEVO(QWidget* parent = nullptr);
    ~TwndMANTENIMIENTOSQL_NUEVO() override;

    // ---- fields
    QString CadenaSql;   // the query before its ORDER BY (set when first shown)
    QString CadenaOrden; // from its ORDER BY to the end ("" when it has none)
    TCampos Campos;      // searchable columns, filled by the derived window before it is shown
    TFormTipo FormTipo = ftAyuda;
    QList<int> Indices;  // one entry per grid column, -1 when created; the show procedures set some
    QString cCadIndice;

    // ---- components
    Consulta* qryDatos = nullptr; // the list, with cached updates (read in the reader, written in units of work)
    RejillaDatos* grTabla = nullptr;
    QFrame* pmbuscar = nullptr;   // the search bar
    QLabel* lblBuscar = nullptr;  // "Buscar el texto"
    QLabel* lblCampo = nullptr;   // "En el campo"
    QLineEdit* edBuscar = nullptr;
    QComboBox* cbCampos = nullptr;

    // Toolbar buttons by component name: btnNuevo, btnModificar, btnBorrar, banterior,
    // bsiguiente, btnBuscar, btnAdicional (the spare button), btnImprimir, btnSalir.
    QAction* boton(const QString& nombre) const;
    QToolBar* barraBotones() const { return m_barra; }
    // The area under the grid where the derived window lays out the detail of the current row.
    QWidget* panel() const { return m_panel; }

    // Gives a button the derived window's action (replacing the base one), and its caption and
    // hint when given; the button is shown and enabled. "Nuevo", "Modificar" and "Imprimir" stay
    // disabled, and the spare button hidden, until the derived window gives them an action.
    void conectarBoton(const QString& nombre, std::function<void()> paso, const QString& titulo = {},
                       const QString& pista = {});

    // Shows the window as a child of the main window (on its own when there is none).
    void mostrar();
    // Runs the creation step now unless it already ran (it otherwise runs when first shown).
    void crear();

    // ---- the steps, under their established names; a derived window calls the base step
    // Creation: Indices all -1, cCadIndice empty, the office's number format.
    virtual void FormCreate();
    // Show: the query splits at its ORDER BY, the list of fields is filled with the first one
    // chosen, the window goes to the top-left corner of the main window's area.
    void FormShow() override;
    // Closing: the pending changes of every data set of the window are written in one unit of
    // work, committed; a failure keeps the window open with the error shown.
    virtual void FormClose();
    // Esc closes the window; true when the key was handled.
    virtual bool FormKeyDown(int tecla);
    // Every change of the search text searches again.
    virtual void edBuscarChange();
    // A character typed in the search text; for an integer column anything but a digit or a
    // control key becomes a backspace.
    virtual void edBuscarKeyPress(QChar& Key);
    // Another field: the search text is emptied and focused, its length limited to the field.
    virtual void cbCamposChange();
    // "Buscar": shows or hides the search bar; hiding it empties the search text.
    virtual void btnBuscarClick();
    // "Borrar": with a current row, "¿Está seguro de eliminar el registro actual?"; Si deletes it
    // in the cache (the derived window writes it).
    virtual void btnBorrarClick();
    virtual void banteriorClick();
    virtual void bsiguienteClick();
    // "Cerrar".
    virtual void btnSalirClick();
    // Fills the list of fields from Campos (entries with a caption) and chooses the first.
    virtual void rellenaCombo();
    // Re-queries the list with the search text in the chosen field.
    virtual void localiza();

    // The Campos entry of the chosen field (-1 when none).
    int campoElegido() const;
    // True when the chosen field is an integer column.
    bool campoEntero() const;

    // QDialog: every way of closing goes through the close step.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    const DefCampo* defCampoElegido() const;
    QWidget* marco() const;
    bool cerrarConReglas();

    QToolBar* m_barra = nullptr;
    QWidget* m_panel = nullptr;
    bool m_creada = false;
    bool m_preparada = false; // the designed query has been split
    bool m_cerrando = false;
};
