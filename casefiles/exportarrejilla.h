// The export menu of the case-file lists: the grid's right-button menu offers Excel, HTML, XML
// and text, each written whole into a temporary file opened with the desktop's program.
#pragma once

#include <QList>

class QAction;
class RejillaDatos;

// Adds the menu to the grid; returns its actions (Excel, HTML, XML, text) in that order.
QList<QAction*> MenuExportarRejilla(RejillaDatos* rejilla);
