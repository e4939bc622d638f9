// The send log window; see correo_frmenviarmail.h.
#include "correo_frmenviarmail.h"
#include "ui_correo_frmenviarmail.h"

#include <QApplication>
#include <QScreen>

TfrmEnviarMail::TfrmEnviarMail(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmEnviarMail>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmEnviarMail"));
    setAttribute(Qt::WA_DeleteOnClose);
    ui->btnCerrar->setVisible(false);
    connect(ui->btnCerrar, &QPushButton::clicked, this, &QDialog::close);
}

TfrmEnviarMail::~TfrmEnviarMail() = default;

QPlainTextEdit* TfrmEnviarMail::Libro() const { return ui->Libro; }
QPushButton* TfrmEnviarMail::btnCerrar() const { return ui->btnCerrar; }

void TfrmEnviarMail::escribir(const QString& linea)
{
    ui->Libro->appendPlainText(linea);
    ui->Libro->repaint();
}

QStringList TfrmEnviarMail::lineas() const
{
    const QString t = ui->Libro->toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void TfrmEnviarMail::terminar()
{
    ui->btnCerrar->setVisible(true);
    ui->btnCerrar->setFocus();
}

void TfrmEnviarMail::mostrar()
{
    QRect zona;
    if (parentWidget()) zona = parentWidget()->window()->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen()) zona = s->availableGeometry();
    if (zona.isValid()) move(zona.center() - rect().center());
    show();
    raise();
    repaint();
}
