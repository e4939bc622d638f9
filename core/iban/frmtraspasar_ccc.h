// The window of the one-time IBAN conversion: shows the four phases and the progress while
// TraspasoCCC runs, two seconds after it appears, and closes itself when it ends or fails.
#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QTimer;

namespace Ui {
class TfrmTraspasar_ccc;
}

class TfrmTraspasar_ccc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTraspasar_ccc(QWidget* parent = nullptr);
    ~TfrmTraspasar_ccc() override;

    // The one-shot timer started on show that runs the conversion.
    QTimer* reloj() const { return Timer1; }
    // True once the conversion has ended and the marker is set.
    bool terminado() const { return m_terminado; }

    // The progress bar's next position: one step further, back to 0 on reaching 598.
    static int siguientePaso(int posicion);

signals:
    void faseIniciada(int fase);
    void faseTerminada(int fase);

protected:
    void showEvent(QShowEvent* e) override;
    // The conversion cannot be cancelled: Escape does nothing while the window is up.
    void reject() override;

private slots:
    void Timer1Timer();

private:
    QLabel* etiquetaFase(int fase) const;
    QLabel* marcaFase(int fase) const;

    std::unique_ptr<Ui::TfrmTraspasar_ccc> ui;
    QTimer* Timer1;
    bool m_iniciado = false;
    bool m_terminado = false;
};
