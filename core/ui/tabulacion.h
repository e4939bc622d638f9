// The Tab key of the program's windows goes through their fields in the order a person reads
// them: what a layout places is read as the layout places it (a grid row by row, a column top to
// bottom, a row left to right), a group box, frame or page of tabs as one block, and what is
// placed by hand top to bottom and, on one line, left to right.
#pragma once

#include <QList>

class QWidget;

// The fields of a window (what takes the focus with Tab) in that order.
QList<QWidget*> OrdenVisual(QWidget* ventana);

// Chains the window's fields with Tab in their visual order.
void OrdenarTabulacion(QWidget* ventana);

// From now on every window of the program (a top-level window or a child of the main window)
// chains its fields in their visual order the first time it is shown, and its tabs show their
// whole captions. Once per application.
void InstalarOrdenTabulacion();
