// The journal window "Diario" (the lines of the active year, with the entry editor behind "&Alta"
// and "&Modificar", deletion, renumbering, the user filter, "&Buscar", the printed journal, the
// exports and the guided postings on F1 to F8), its filter and listing dialogs, and the plain
// pieces they are made of: the filter conditions (every value a parameter) and the row shading.
#pragma once

#include "core/report/fuentes.h"
#include "core/util/currency.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ComboBusqueda;
class Consulta;
class EditorCuenta;
class EditorFecha;
class EditorImporte;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RejillaDatos;

namespace Ui {
class TfrmDiario;
class TfrmFiltroDiario;
}

// ---------------------------------------------------------------- the procedures

// Shows the journal window (brought forward when open) on every line of DIARIO.
void AbreDiario();
// Opens the journal window and exports its lines to a file chosen in a save dialog: "xls"
// (Excel), "txt" (text), "html" (HTML) or "xml" (XML); any other text exports nothing.
void ExportarDiario(const QString& formato);
// "Listado del diario": the listing dialog that prints the journal.
void ListadoDiario();

// The guided postings the keys F1 to F8 and the buttons of "Asientos predefinidos" open, by
// number 1 to 8 (sales invoice, purchase invoice, collection, payment, payroll, capital goods,
// social-security payment and accrual). The window that makes each posting registers it; while
// a number has none, its key does nothing and its button stays disabled.
void RegistrarAsientoPredefinido(int numero, std::function<void()> abrir);
bool HayAsientoPredefinido(int numero);

// ---------------------------------------------------------------- filters

// What "Realizar filtrado en el Diario" (and the listing) ask for. A bound left out selects from
// (or to) the end: the dialog's presets (no entry number from, 9999999 entries, 01/01/1950 to a
// year from today, no amount from, 9999999 as amount) stand for no bound, so that a condition
// that selects everything is not put to the database.
struct DatosFiltroDiario {
    std::optional<int> asientoDesde{};         // "Desde el Asiento"
    std::optional<int> asientoHasta{};         // "Hasta el Asiento"
    QDate fechaDesde{};                        // whole days; an invalid date leaves that end open
    QDate fechaHasta{};
    std::optional<Currency> importeDesde{};    // none: no lower bound (negative lines are listed)
    std::optional<Currency> importeHasta{};
    QString cuentaDebe{};                      // "" or "-": any
    QString cuentaHaber{};
    QString comentario{};                      // the whole comment, exactly
    QVariant usuario{};                        // listing only: USUARIOS.CODIGO; null: every user
};

// A condition of the journal's statements, starting with " where ", and its parameters.
struct CondicionDiario {
    QString sql;
    QVariantMap parametros;
};
// The entry-number bounds, the dates (the last day whole), the amount of each line (its debit or
// credit amount), the user (listing), the debit account, the credit account and the comment, each
// only when given, each value a parameter. Starts with " where " (" where 1 = 1" with nothing).
CondicionDiario ConstruirCondicionDiario(const DatosFiltroDiario& f);
// The journal's statements: every line as the window opens ("order by asiento, codigo"), the
// user filter and "&Buscar" ("order by codigo"), and the printed listing ("order by asiento").
QString SentenciaDiarioInicial();
CondicionDiario SentenciaDiarioBusqueda(const DatosFiltroDiario& f);
CondicionDiario SentenciaDiarioUsuario(const QVariant& usuario); // null: every user
CondicionDiario SentenciaListadoDiario(const DatosFiltroDiario& f);

// The data sets the printed journal "diario" reads: "fsImprimirDiario" (the lines the filter
// selects, amounts as Currency) and "fsEmpresaListadoDiario" (the EMPRESA row).
informe::FuentesInforme FuentesListadoDiario(const DatosFiltroDiario& f);

// Row shading of the journal grids: odd entry numbers on $F9F9F9, even ones on white; an empty
// value counts as 0.
QColor ColorFilaDiario(const QVariant& asiento);

// "Realizar filtrado en el Diario": true with the filter when "&Aceptar" was pressed.
bool FiltroDiario(DatosFiltroDiario& filtro, QWidget* padre = nullptr);

// ---------------------------------------------------------------- windows

// The filter dialog; with `listado` it is "Listado del diario": the user box shows (preset to
// the last user by name), and its buttons print ("&Imprimir") and close ("&Cerrar").
class TfrmFiltroDiario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFiltroDiario(bool listado = false, QWidget* parent = nullptr);
    ~TfrmFiltroDiario() override;

    bool lAcepta = false;
    // What the boxes ask for now.
    DatosFiltroDiario filtro() const;

    ComboBusqueda* cbUsuario() const;
    QLineEdit* edAsientoDesde() const;
    QLineEdit* edAsientoHasta() const;
    EditorFecha* edFechaDesde() const;
    EditorFecha* edFechaHasta() const;
    EditorImporte* edImporteDesde() const;
    EditorImporte* edImporteHasta() const;
    EditorCuenta* edCuentaDebe() const;
    EditorCuenta* edCuentaHaber() const;
    QLineEdit* edComentario() const;
    QPushButton* bAceptar() const;
    QPushButton* bCancelar() const;

    // The filter: accepts. The listing: prints the lines in the preview and stays open.
    void bAceptarClick();

private:
    std::unique_ptr<Ui::TfrmFiltroDiario> ui;
    bool m_listado;
};

// The listing dialog of the journal.
class TfrmListadoDiario : public TfrmFiltroDiario {
    Q_OBJECT
public:
    explicit TfrmListadoDiario(QWidget* parent = nullptr);
};

// The journal window, named "frmDiario".
class TfrmDiario : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDiario(QWidget* parent = nullptr);
    ~TfrmDiario() override;

    // The lines ("qryDatos", found by name by the windows that post to the journal).
    Consulta* qryDatos = nullptr;

    RejillaDatos* grDatos() const;
    QCheckBox* chktodos() const;
    ComboBusqueda* cbUsuario() const;
    QPushButton* boton(const QString& nombre) const;
    QMenu* menuRejilla() const { return m_menu; }

    // Opens the lines as the window starts: every line, by entry and line.
    void abrir();

    // "&Alta", "&Modificar" (and double click), "&Borrar", "&Renumerar", "&Buscar",
    // "&Imprimir", "&Excel" and "&Salir".
    void FlaTcxButton4Click();
    void FlaTcxButton3Click();
    void FlaTcxButton1Click();
    void FlaTcxButton2Click();
    void FlaTcxButton5Click();
    void FlaTcxButton6Click();
    void FlaTcxButton8Click();
    void FlaTcxButton7Click();
    // The user filter, after the tick or the user box changed.
    void aplicarFiltroUsuario();
    // "Acceder al Mayor": the ledger of the line's debit account (its credit account when it has
    // no debit account).
    void AccederMayor();
    // The grid's exports to a file chosen in a save dialog ("xls", "txt", "xml", "html").
    void Exportar(const QString& formato);
    // A guided posting (1 to 8), then the lines are read again.
    void AsientoPredefinido(int numero);

private:
    // The lines again, on the row they were on.
    void refrescar();
    void cambiarSentencia(const QString& sql, const QVariantMap& parametros);

    std::unique_ptr<Ui::TfrmDiario> ui;
    QMenu* m_menu = nullptr;
};
