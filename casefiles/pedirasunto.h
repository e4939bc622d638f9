// The dialog that asks a court's case number ("Num Autos") when a court is linked to a case
// file, and PideNumeroAuto, which shows it.
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
namespace Ui {
class TfrmPedirAsunto;
}

class TfrmPedirAsunto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPedirAsunto(QWidget* parent = nullptr);
    ~TfrmPedirAsunto() override;

    QLineEdit* edAsunto() const;   // "Num Autos": capitals, at most 14 characters
    QLineEdit* edJuzgado() const;  // the court's name, read-only
    QPushButton* btnAceptar() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmPedirAsunto> ui;
};

// Shows the dialog for the court with that code (its name read from JUZGADOS) and returns in
// Asunto the trimmed case number typed, however the dialog was closed (possibly empty).
void PideNumeroAuto(const QString& CodJuzgado, QString& Asunto);
