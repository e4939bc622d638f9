// The log-in window "Acceso mediante contraseña": a user name and a password, Entrar and Salir.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui { class TfrmEntrada; }
class QLineEdit;
class QPushButton;

class TfrmEntrada : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEntrada(QWidget* parent = nullptr);
    ~TfrmEntrada() override;

    // The code of the user who entered (-1 until somebody has).
    int codigoUsuario() const { return m_codigo; }

    QLineEdit* edUsuario() const;
    QLineEdit* edContrasena() const;
    QPushButton* bEntrar() const;
    QPushButton* bSalir() const;

public slots:
    void bEntrarClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmEntrada> ui;
    int m_codigo = -1;
};
