// What tells the eight party directories apart: table, key procedure, captions, which boxes the
// record shows and under which label, the case-file tabs with their filters, the delete check,
// the save rules. One window class (frmpartes.h) reads its kind's entry; a new kind of party is a
// new entry here, not a new window.
#pragma once

#include "core/bases/politicaregistro.h"
#include "core/dataset/modeloconsulta.h"
#include "directories/busquedas.h"

#include <QList>
#include <QString>
#include <QVariantMap>

enum class TipoParte {
    ClienteContrario,
    AbogadoContrario,
    ProcuradorPropio,
    ProcuradorContrario,
    Colaborador,
    Organismo,
    Juzgado,
    AbogadoPropio,
    ClientePropio,    // own clients (CLIENTES, CLIENTE_POTENCIAL 'N'), windows of their own (frmclientes.h)
    ClientePotencial, // prospective clients (CLIENTES, CLIENTE_POTENCIAL 'S')
};

// A box of the record tab: the control (by component name), the column it edits and its label.
// Controls of the layout that a kind does not list are hidden with their label.
struct CasillaParte {
    QString control;
    QString campo;
    QString etiqueta;
};

// One tab of case files: its caption, the name of its query and grid, and the conditions that
// select its rows, on the case file (alias e) and on the party's link rows (no alias).
struct PestanaExpedientes {
    QString titulo;
    QString consulta; // qryExpedientes...; the grid is the same name with "gr" for "qry"
    QString condicion;
    QString condicionEnlace = {};
    bool conContrario = false; // the column "Contrario" (the case file's principal opposing party)
};

// How much the save checks: the name and the bank block, or only the name; clients also need their
// NIF, with the client's own texts.
enum class Validacion { Completa, SoloNombre, Cliente };

// An entry of the print menu: a report template over the current row or every row, or (empty
// template) the Word templates of the kind's data source.
struct ImpresionParte {
    QString nombre;    // component name of the menu entry
    QString texto;     // its caption
    QString plantilla; // "\\informes\\contrario.fr3"...; empty: the Word templates
    bool soloActual = false;
};

struct DescripcionParte {
    TipoParte tipo = TipoParte::ClienteContrario;
    QString clase = {};                      // window class (TfrmClientesContrarios...)
    QString objeto = {};                     // component name the window is found by (frmClientesContrarios...)
    QString titulo = {};                     // caption of the window
    VarianteRegistro variante = VarianteRegistro::HijoM; // base window of the kind
    QString tabla = {};                      // table edited
    QString sqlDatos = {};                   // the list's statement (empty: every row of the table by name)
    QString procedimiento = {};              // key procedure of new rows
    QString campoNombre = {};                // APEYNOM, courts NOMBRE
    QString prefijo = {};                    // title strip: prefix followed by the name of the current row
    bool tituloFijo = false;                 // the title strip shows the prefix alone
    QString tituloLista = {};                // caption of the list tab
    QList<ColumnaRejilla> columnasLista = {};
    TipoBusqueda busqueda = TipoBusqueda::ClienteContrario; // its search dialog
    QString potencial = {};                  // client searches: own ('N') or prospective ('S') clients
    QList<CasillaParte> casillas = {};
    bool bloqueBancario = true;              // group "Cuenta Bancaria"
    bool botonMail = true;
    bool letra = true;                       // "Letra" button
    bool focoTratoTrasLetra = false;
    Validacion validacion = Validacion::Completa;
    bool fechasAlGrabar = false;             // FECHAALTA and the birth date written from their boxes on save
    bool focoNombreAlMostrar = false;
    bool altaConFechas = true;               // a new row takes today's FECHAALTA and no birth date
    QVariantMap valoresNuevos = {};          // further values of a new row
    bool codigoEditable = false;             // the code can be typed while a new row is being typed
    QString ultimaCasillaPersonal = {};      // leaving it goes on to the IBAN box
    // Case files of the party: the link table and its column for the party, and the tabs.
    QString tablaEnlace = {};
    QString columnaEnlace = {};
    QList<PestanaExpedientes> pestanas = {};
    bool vistaPrevia = false;                // the case file's description under each row
    // First words of the message that refuses deleting a party linked to a case file.
    QString palabrasBorrado = {};
    QString tituloNotas = QStringLiteral("Observaciones"); // tab of the notes
    // Print menu of the toolbar (none: the print button is hidden), the names of the data sets
    // the templates read, and the Word templates' data source with the condition their merge
    // takes before the row's code.
    QList<ImpresionParte> impresiones = {};
    QString fuenteInforme = {};
    QString fuenteEmpresa = {};
    int fuentePlantillas = 0;
    QString condicionPlantillas = {};
};

// The entry of a kind.
const DescripcionParte& descripcionParte(TipoParte tipo);
// Every kind, in the order of the enumeration.
const QList<TipoParte>& tiposParte();
// The kind whose search dialog is that one; false when no directory of these covers it. Own
// clients are the kind of the client search.
bool tipoParteDeBusqueda(TipoBusqueda busqueda, TipoParte& tipo);
// True for the two client kinds, whose windows and show procedures are those of clientes.h.
bool esCliente(TipoParte tipo);

// The message that refuses deleting a party linked to a case file.
QString mensajeParteConExpedientes(const DescripcionParte& d);
// The query of a tab of case files: the party's code as parameter :codigo; the columns
// CODEXPEDIENTE, EXPEDIENTE (number/year), FECHAALTA, REFPROPIA, DESCRIPCION, PROCEDIMIENTO and
// ASUNTO and NOMBRECONTRARIO; the newest case file first.
QString sqlExpedientesParte(const DescripcionParte& d, const PestanaExpedientes& p);
