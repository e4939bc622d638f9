// Small behaviours of the program's edit boxes.
#pragma once

class QLineEdit;

// The box turns whatever is typed or pasted into upper case, keeping the cursor in place.
void forzarMayusculas(QLineEdit* edit);
