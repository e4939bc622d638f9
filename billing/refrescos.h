// After billing changed rows that other windows list: each interested window, when open, found by
// its exact name, re-reads its list at the row it stood on.
#pragma once

#include <QString>

// Re-reads the data set `consulta` of the open child window `ventana` (nothing when the window is
// not open or has no such data set).
void RefrescarLista(const QString& ventana, const QString& consulta);
