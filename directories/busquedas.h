// The search procedures of the directories: each shows the modal search dialog of one kind of
// party (or courts, or powers of attorney), lets the user pick a row and hands back one column of
// it. Other windows call these to pick a client, a court, a lawyer... by code or by name.
#pragma once

#include "core/servicios/tipobusqueda.h"

#include <QString>

#include <functional>

// Every procedure takes in Campo the name of the column wanted back ("CODIGO", "APEYNOM",
// "NUMERO"...). When the user chose a row, Acepta is true and Campo holds that column's value as
// text; when he cancelled, closed the window, or the column could not be read (a message says
// why), Acepta is false and Campo is unchanged.

// Own clients (Potencial 'N') or prospective clients ('S').
void BuscaClientePropio(QString& Campo, const QString& Potencial, bool& Acepta);
// Opposing parties.
void BuscaClienteContrario(QString& Campo, bool& Acepta);
// Opposing lawyers.
void BuscaAbogadoContrario(QString& Campo, bool& Acepta);
// Opposing court solicitors.
void BuscaProcuradorContrario(QString& Campo, bool& Acepta);
// The office's own court solicitors.
void BuscaProcuradorPropio(QString& Campo, bool& Acepta);
// Collaborators.
void BuscaColaborador(QString& Campo, bool& Acepta);
// Public bodies.
void BuscaOrganismo(QString& Campo, bool& Acepta);
// Courts.
void BuscaJuzgado(QString& Campo, bool& Acepta);
// The office's own lawyers (no quick add).
void BuscaAbogadoPropio(QString& Campo, bool& Acepta);
// Powers of attorney, by their number (no quick add).
void BuscaPoder(QString& Campo, bool& Acepta);

// A quick-add creator (AltaClientePropio, AltaContrario, AltaJuzgado...): shows its dialog and
// hands back the new row's code and whether the user saved it.
using CreadorAlta = std::function<void(int& Codigo, bool& Acepta)>;

// Registers the quick-add creator behind the "&Alta" button of a kind's search dialog (nullptr
// removes it). Until one is registered the button is shown disabled. The kinds without the
// button (own lawyers, powers of attorney) ignore it.
void registrarCreadorAlta(TipoBusqueda tipo, CreadorAlta creador);
// The creator registered for a kind (empty when none).
CreadorAlta creadorAlta(TipoBusqueda tipo);
