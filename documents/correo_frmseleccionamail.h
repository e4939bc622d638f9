// The mail-program question: the program's own sender or the desktop's mail program. The last
// choice is kept in "mail_pleitora.ini" of the program folder and comes back next time.
#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class QRadioButton;

namespace Ui {
class TfrmSeleccionaMail;
}

class TfrmSeleccionaMail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSeleccionaMail(QWidget* parent = nullptr);
    ~TfrmSeleccionaMail() override;

    QRadioButton* rbMorvastel() const;
    QRadioButton* rbOutlook() const;
    QPushButton* btnOk() const;

    // The file that keeps the choice.
    static QString ficheroEstado();

    // However the window closes, the choice is kept.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmSeleccionaMail> ui;
};

// Asks which program sends the mail; true for the desktop's mail program.
bool PreguntaUsaOutlook();
