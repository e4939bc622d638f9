// The small reference tables that classify case files and feed billing and the agenda, each
// edited in its own modal grid window: case-file types, procedure types, matter types, invoice
// series, entry types and visit types. The main window's menu calls these.
#pragma once

// "Tipos de Expedientes": the case-file types and the party tabs each one shows.
void EditaTiposExpedientes();
// "Tipo de procedimientos".
void EditaTiposProcedimientos();
// "Tipos de Asuntos".
void EditaTiposAsuntos();
// "Series de Facturación": invoice series and the prefix printed with their numbers.
void EditaSeries();
// "Apuntes": entry types of case actions.
void EditaApuntes();
// "Tabla tipos de visitas": what the agenda offers as visit types.
void EditaTiposVisitas();
