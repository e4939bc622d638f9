// Common base of the program's windows; see formidioma.h.
#include "formidioma.h"

#include <QKeyEvent>
#include <QShowEvent>

TFormIdioma::TFormIdioma(QWidget* parent) : QDialog(parent) {}

void TFormIdioma::FormShow() { traduce(); }

void TFormIdioma::traduce() {}

void TFormIdioma::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a show the program asks for runs FormShow, not one from the window system such as
    // restoring a minimised window.
    if (!e->spontaneous()) FormShow();
}

void TFormIdioma::keyPressEvent(QKeyEvent* e)
{
    // Ignored, Esc goes on to the parent widget instead of QDialog rejecting and hiding this
    // window.
    if (e->key() == Qt::Key_Escape && !isModal()) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}
