// The send log "Enviando mail": one line per message the mail window sends, written while the
// run goes on, with the progress of the message going out and "Cancelar" to stop the run; its
// "&Cerrar" button shows once the run has ended. Failures of sending are reported here, not in
// message boxes.
#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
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
    QPushButton* btnCancelar() const;
    QProgressBar* Progreso() const;
    QLabel* lblProgreso() const;

    // Adds a line and paints it at once.
    void escribir(const QString& linea);
    // Every line written so far.
    QStringList lineas() const;
    // Message n of `total` going out, `enviados` of its `bytes` sent.
    void avance(int n, int total, qint64 enviados, qint64 bytes);
    // The run has ended: progress and "Cancelar" go, the close button appears.
    void terminar();
    // Shows the window, centred over its parent (or the screen).
    void mostrar();

signals:
    // "Cancelar" was pressed.
    void cancelado();

private:
    std::unique_ptr<Ui::TfrmEnviarMail> ui;
};
