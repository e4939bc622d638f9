// The quick-add dialogs of the directories: one small modal record window per kind of party (own
// client, opposing party, opposing lawyer, both kinds of court solicitor, collaborator, public
// body, court) that adds one new row of its table. They are one window, TfrmAltaRegistro, read
// through a description per kind (table, key procedure, boxes, checks); each kind's class only
// names its description.
#pragma once

#include "core/bases/frmhijos.h"

#include <QList>
#include <QString>

#include <memory>

class QLineEdit;

namespace Ui {
class TfrmAltaRegistro;
}

// The kinds of quick add.
enum class TipoAlta { ClientePropio, Contrario, AbogadoContrario, ProcuradorContrario, ProcuradorPropio, Colaborador, Organismo, Juzgado };

// A box of the dialog a kind shows: the control (and its caption label, if any) by object name,
// the column it edits and the caption.
struct CajaAlta {
    QString control;
    QString etiqueta; // "" when the control has no caption of its own
    QString campo;
    QString titulo;
};

// What the save checks before the save question.
enum class ComprobacionAlta {
    Completa,   // bank block and name ("Debe indicar el Nombre")
    SoloNombre, // the name alone
    Cliente,    // the own-client window's checks: name, NIF and bank block, with its own texts
};

// What one kind of quick-add dialog is.
struct DescripcionAlta {
    TipoAlta tipo = TipoAlta::Contrario;
    QString clase;         // window class name (also the dialog's objectName)
    QString titulo;        // caption
    QString tabla;         // the table it adds to
    QString sql;           // the data set's statement
    QString procedimiento; // key procedure
    QString campoNombre;   // APEYNOM, or NOMBRE for courts
    QString campoPoblacion; // what the municipality button writes the town to (POB, POBLACION)
    QList<CajaAlta> cajas; // the boxes shown; every other control of the form is hidden
    bool banco = false;    // the bank block
    bool conFechas = true; // a new row gets FECHAALTA today and an empty FECHA_NACIMIENTO
    ComprobacionAlta comprobacion = ComprobacionAlta::Completa;
    // The save writes FECHAALTA and FECHA_NACIMIENTO from their boxes (an empty "Fecha Alta" box
    // gives today, an empty birth date the zero date).
    bool reescribeFechas = false;
    // The own client: a definitive client, the own-client window's duplicate warnings and web
    // access defaults.
    bool clientePropio = false;
};

// The description of a kind.
const DescripcionAlta& descripcionAlta(TipoAlta tipo);

class TfrmAltaRegistro : public TfrmHijoModal {
    Q_OBJECT
public:
    explicit TfrmAltaRegistro(TipoAlta tipo, QWidget* parent = nullptr);
    ~TfrmAltaRegistro() override;

    const DescripcionAlta& descripcion() const { return *m_desc; }

    // True once the new row was written and made durable; the creator hands it back.
    bool acepta = false;

    // Opens the data set and starts the new row (its key from the key procedure, its defaults).
    void iniciarAlta();

    // ---- the steps, under their established names
    // "&Grabar": the checks, the fresh-code rule and the dates, then the save question; the
    // dialog closes accepted only when the row was written. Answered "No", or refused by the
    // database, the dialog stays open with what was typed.
    void bPostClick() override;
    // "&Cancelar": the cancel question, then the dialog closes not accepted (while the row is
    // still being typed, its close question decides).
    void bCancelClick() override;
    void qryDatosNewRecord() override;
    // The check step; false (message shown, focus on the box) when the save must stop.
    bool CompruebaDatos();
    // The fresh-code rule: a new row whose code (the one typed in the code box) is already in the
    // table takes one new value of the key procedure; an empty code box takes one too.
    void existecodigo();
    // "Letra": the NIF box analysed; a well-formed identifier gets its control character.
    void Button1Click();
    // The municipality button: province and town of the chosen municipality.
    void BitBtn7Click();
    // The IBAN calculator: the five parts of the account from a typed CCC.
    void cxButton1Click();

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void prepararCajas();
    void dsDatosDataChange();
    void seguirEstadoCodigo();
    void nifAlSalir();
    void cuentasContables();
    void reescribirFechas();
    void CompruebaDuplicados();
    void accesoWeb();
    bool esNueva() const;
    void editarSiNavega();
    QWidget* control(const QString& nombre) const;
    QLineEdit* caja(const QString& nombre) const;

    const DescripcionAlta* m_desc;
    std::unique_ptr<Ui::TfrmAltaRegistro> ui;
    QString m_bancoSwift; // the bank whose BIC edSwift shows
};

// Own clients ("Alta Cliente Propio"): always a definitive client.
class TfrmaltaClientePropio : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit TfrmaltaClientePropio(QWidget* parent = nullptr);
};

// Opposing parties ("Alta Contrarios").
class TfrmAltaContrarios : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit TfrmAltaContrarios(QWidget* parent = nullptr);
    bool& Acepta = acepta;
};

// Opposing lawyers ("Alta de un abogado contrario").
class TfrmAltaAbogadoContrario : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit TfrmAltaAbogadoContrario(QWidget* parent = nullptr);
    bool& Acepta = acepta;
};

// Opposing court solicitors ("Alta procurador contrario").
class TfrmAltaProcuradorContrario : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit TfrmAltaProcuradorContrario(QWidget* parent = nullptr);
    bool& Acepta = acepta;
};

// The office's own court solicitors ("Alta procuradores propios").
class Tfrmaltaprocuradorpropio : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit Tfrmaltaprocuradorpropio(QWidget* parent = nullptr);
};

// Collaborators ("Alta de colaboradores").
class TfrmAltaColaborador : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit TfrmAltaColaborador(QWidget* parent = nullptr);
};

// Public bodies ("Alta de Organismos").
class TfrmAltaOrganismos : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit TfrmAltaOrganismos(QWidget* parent = nullptr);
};

// Courts ("Alta de Juzgados").
class TfrmAltaJuzgados : public TfrmAltaRegistro {
    Q_OBJECT
public:
    explicit TfrmAltaJuzgados(QWidget* parent = nullptr);
};
