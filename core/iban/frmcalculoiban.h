// The dialog that works out the IBAN prefix of a Spanish account typed as its four CCC parts
// and checks the CCC's control digits; see CalcularIBANDialogo in iban.h.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TfrmCalculoIban;
}

class TfrmCalculoIban : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalculoIban(QWidget* parent = nullptr);
    ~TfrmCalculoIban() override;

    // Results, valid once the dialog was accepted: "ES" + the check digits, and the four parts
    // filled with '0' to their widths.
    QString iban() const { return m_iban; }
    QString banco() const;
    QString sucursal() const;
    QString dc() const;
    QString cuenta() const;

protected:
    void showEvent(QShowEvent* e) override;

private slots:
    void bBuscarBancoClick();
    void bCalcularClick();

private:
    std::unique_ptr<Ui::TfrmCalculoIban> ui;
    QString m_iban;
};
