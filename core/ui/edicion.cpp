// Edit-box behaviours; see edicion.h.
#include "edicion.h"

#include <QLineEdit>

void forzarMayusculas(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        const QString m = t.toUpper();
        // Nothing to change: the text, the cursor and the undo history stay as typed.
        if (m == t) return;
        const int cursor = edit->cursorPosition();
        // Upper-casing can make the text longer (ß gives SS), so it is cut back to maxLength.
        edit->setText(m.left(edit->maxLength()));
        edit->setCursorPosition(qMin(cursor, edit->text().size()));
    });
}
