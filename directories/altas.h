// The quick adds of the directories: while a user searches for a party in a search dialog, its
// "&Alta" button adds one on the spot through the kind's small dialog. Each creator shows its
// dialog modally and hands back the code of the new row and whether the user saved it.
#pragma once

// In every creator: Acepta is true when the new row was written and made durable, with its code
// in Codigo. When the user gave up, Acepta is false and Codigo must be ignored.

// A definitive own client ("Alta Cliente Propio").
void AltaClientePropio(int& Codigo, bool& Acepta);
// An opposing party ("Alta Contrarios").
void AltaContrario(int& Codigo, bool& Acepta);
// An opposing lawyer ("Alta de un abogado contrario").
void AltaAbogadoContrario(int& Codigo, bool& Acepta);
// An opposing court solicitor ("Alta procurador contrario").
void AltaProcuradorContrario(int& Codigo, bool& Acepta);
// One of the office's own court solicitors ("Alta procuradores propios").
void AltaProcuradorPropio(int& Codigo, bool& Acepta);
// A collaborator ("Alta de colaboradores").
void AltaColaborador(int& Codigo, bool& Acepta);
// A public body ("Alta de Organismos").
void AltaOrganismo(int& Codigo, bool& Acepta);
// A court ("Alta de Juzgados").
void AltaJuzgado(int& Codigo, bool& Acepta);

// Puts each creator behind the "&Alta" button of its kind's search dialog. The program calls this
// once at start-up.
void registrarAltasDirectorio();
