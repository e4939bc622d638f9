// The send log window; see correo_frmenviarmail.h.
#include "correo_frmenviarmail.h"
#include "ui_correo_frmenviarmail.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

// The window is frameless and frees itself on close. Its close button stays hidden until terminar.
TfrmEnviarMail::TfrmEnviarMail(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmEnviarMail>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmEnviarMail"));
    setAttribute(Qt::WA_DeleteOnClose);
    ui->btnCerrar->setVisible(false);
    connect(ui->btnCerrar, &QPushButton::clicked, this, &QDialog::close);
    ui->Progreso->setRange(0, 100);
    // Cancel disables itself, so a second press cannot emit again. avance reads that disabled
    // state to leave the "Cancelando" label in place.
    connect(ui->btnCancelar, &QPushButton::clicked, this, [this] {
        ui->btnCancelar->setEnabled(false);
        ui->lblProgreso->setText(QStringLiteral("Cancelando el envío..."));
        emit cancelado();
    });
}

TfrmEnviarMail::~TfrmEnviarMail() = default;

QPlainTextEdit* TfrmEnviarMail::Libro() const { return ui->Libro; }
QPushButton* TfrmEnviarMail::btnCerrar() const { return ui->btnCerrar; }
QPushButton* TfrmEnviarMail::btnCancelar() const { return ui->btnCancelar; }
QProgressBar* TfrmEnviarMail::Progreso() const { return ui->Progreso; }
QLabel* TfrmEnviarMail::lblProgreso() const { return ui->lblProgreso; }

void TfrmEnviarMail::avance(int n, int total, qint64 enviados, qint64 bytes)
{
    if (!ui->btnCancelar->isEnabled()) return; // cancelling: the label says so
    const int parte = bytes > 0 ? static_cast<int>(enviados * 100 / bytes) : 0;
    // Each message is an equal share of the bar. Example: message 2 of 4 at 50% gives (100 + 50) /
    // 4 = 37.
    ui->Progreso->setValue(total > 0 ? ((n - 1) * 100 + parte) / total : 0);
    ui->lblProgreso->setText(QStringLiteral("Enviando el mensaje %1 de %2").arg(n).arg(total));
}

void TfrmEnviarMail::escribir(const QString& linea)
{
    ui->Libro->appendPlainText(linea);
    // The line is painted at once, before control returns to the event loop.
    ui->Libro->repaint();
}

QStringList TfrmEnviarMail::lineas() const
{
    const QString t = ui->Libro->toPlainText();
    // An empty log gives an empty list rather than one empty line.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void TfrmEnviarMail::terminar()
{
    ui->Progreso->setVisible(false);
    ui->lblProgreso->setVisible(false);
    ui->btnCancelar->setVisible(false);
    ui->btnCerrar->setVisible(true);
    ui->btnCerrar->setFocus();
}

void TfrmEnviarMail::mostrar()
{
    QRect zona;
    // The window is centred on the parent's whole top-level window, or on the primary screen's
    // free area when there is no parent.
    if (parentWidget()) zona = parentWidget()->window()->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen()) zona = s->availableGeometry();
    if (zona.isValid()) move(zona.center() - rect().center());
    show();
    raise();
    repaint();
}
