// The mail-program question; see correo_frmseleccionamail.h.
#include "correo_frmseleccionamail.h"
#include "ui_correo_frmseleccionamail.h"

#include "core/state/globales.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

namespace {
// Every key in the state file is this prefix plus a button name, such as
// "TfrmSeleccionaMail/rbOutlook.Checked". QSettings reads the part before the slash as an INI
// group.
const QString kSeccion = QStringLiteral("TfrmSeleccionaMail/");
}

TfrmSeleccionaMail::TfrmSeleccionaMail(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TfrmSeleccionaMail>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSeleccionaMail"));
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    const QSettings estado(ficheroEstado(), QSettings::IniFormat);
    // The desktop program is checked only when its key is true and the own-sender key is false.
    // With no file or no keys, outlook reads false and propio defaults to true, so the own sender
    // is checked. A file with both keys true also falls back to the own sender.
    const bool outlook = estado.value(kSeccion + QStringLiteral("rbOutlook.Checked"), false).toBool();
    const bool propio = estado.value(kSeccion + QStringLiteral("rbMorvastel.Checked"), !outlook).toBool();
    (outlook && !propio ? ui->rbOutlook : ui->rbMorvastel)->setChecked(true);
    setFixedSize(sizeHint());
}

TfrmSeleccionaMail::~TfrmSeleccionaMail() = default;

QRadioButton* TfrmSeleccionaMail::rbMorvastel() const { return ui->rbMorvastel; }
QRadioButton* TfrmSeleccionaMail::rbOutlook() const { return ui->rbOutlook; }
QPushButton* TfrmSeleccionaMail::btnOk() const { return ui->btnOk; }

QString TfrmSeleccionaMail::ficheroEstado() { return QDir(RutaAplicacion).filePath(QStringLiteral("mail_pleitora.ini")); }

void TfrmSeleccionaMail::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui->btnOk->setFocus();
}

void TfrmSeleccionaMail::done(int resultado)
{
    // done is reached through OK and through reject or Escape alike. So both radio states are
    // written and synced before the dialog closes, whichever way it closes.
    QSettings estado(ficheroEstado(), QSettings::IniFormat);
    estado.setValue(kSeccion + QStringLiteral("rbMorvastel.Checked"), ui->rbMorvastel->isChecked());
    estado.setValue(kSeccion + QStringLiteral("rbOutlook.Checked"), ui->rbOutlook->isChecked());
    estado.sync();
    QDialog::done(resultado);
}

bool PreguntaUsaOutlook()
{
    // The dialog's parent is whatever window is active. The result of exec is ignored: only the
    // radio state afterwards decides, so closing without OK still returns the choice last checked.
    TfrmSeleccionaMail f(QApplication::activeWindow());
    f.exec();
    return f.rbOutlook()->isChecked();
}
