// The send log "Enviando mail": one line per message the mail window sends, written while the
// run goes on; its "&Cerrar" button shows once the run has ended. Failures of sending are
// reported here, not in message boxes.
#pragma once

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TfrmEnviarMail;
}

class TfrmEnviarMail : public QDialog {
    Q_OBJECT
public:
    // Frees itself when closed.
    explicit TfrmEnviarMail(QWidget* parent = nullptr);
    ~TfrmEnviarMail() override;

    QPlainTextEdit* Libro() const;
    QPushButton* btnCerrar() const;

    // Adds a line and paints it at once.
    void escribir(const QString& linea);
    // Every line written so far.
    QStringList lineas() const;
    // The run has ended: the close button appears.
    void terminar();
    // Shows the window, centred over its parent (or the screen).
    void mostrar();

private:
    std::unique_ptr<Ui::TfrmEnviarMail> ui;
};
