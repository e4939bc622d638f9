// Common base of the program's record windows, their modal twins, the search dialogs and the
// report preview: a dialog that runs its translation step each time it is shown.
#pragma once

#include <QDialog>

class QKeyEvent;
class QShowEvent;

class TFormIdioma : public QDialog {
    Q_OBJECT
public:
    explicit TFormIdioma(QWidget* parent = nullptr);

protected:
    // Show handler: runs traduce(). A derived window that handles the show event calls this first.
    virtual void FormShow();
    // Translation step: the program runs in Castilian, so there is nothing to translate.
    virtual void traduce();

    void showEvent(QShowEvent* e) override;
    // A window shown inside the main window is not a dialog the Esc key may dismiss: only a
    // modal window treats Esc as its own close.
    void keyPressEvent(QKeyEvent* e) override;
};
