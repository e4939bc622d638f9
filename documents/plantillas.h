// The windows around the Word templates: the three template lists (own clients, case files,
// opposing parties), the template editor, the field picker, the template chooser that callers
// show before a merge, and the prompt for the name of a new document.
#pragma once

#include <QList>
#include <QString>

// The template lists of each data source (modal): add, name, delete and design templates.
void MostrarPlantillasClientes();
void MostrarPlantillasExpedientes();
void MostrarPlantillasContrarios();

// The template editor on one template (modal). Throws ErrorInforme "No existe el informe " +
// name when there is no such template.
void editarPlantillaWord(const QString& nombreCorto);

// The field picker of a data source: the placeholder text without its '#' marks
// ("$TOTAL(IMPORTE,2)", "FECHAALTA,L"); empty when cancelled.
QString seleccionarCampo(int codFuente);
// The placeholder text the picker builds: "$TOTAL(" when totalled, the field, "," and the
// decimals when above 0, "," and the date-format letter when one is chosen (a null letter: none),
// ")" when totalled.
QString TextoCampoSeleccionado(const QString& campo, bool total, int decimales, QChar formatoFecha);

// The editor's special placeholders, in menu order: caption and the text it puts into the
// document.
struct CampoEspecial {
    QString titulo;
    QString texto;
};
const QList<CampoEspecial>& CamposEspeciales();

// The template chooser of a data source (templates 1-3, the starting documents, never shown).
// On a choice acepta is true and campo holds the value of the column it named on entry
// ("NOMBRECORTO"); otherwise acepta is false and campo is unchanged.
void BuscaPlantilla(QString& campo, int codFuente, bool& acepta);

// The prompt for a new document's name: the name typed (in capitals) and whether the user
// accepted. A name that cannot be a file name inside a folder is refused while the prompt is
// open.
void PideNombreFichero(QString& nombre, bool& acepta);

// Hands the chooser, the merge and the name prompt to the case file window, and the chooser
// and the merge to the party windows.
void registrarServiciosPlantillas();
