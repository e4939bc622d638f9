// The court case-number dialog; see pedirasunto.h.
#include "pedirasunto.h"

#include "ui_pedirasunto.h"

#include "core/data/dm.h"

#include <QGuiApplication>
#include <QScreen>

TfrmPedirAsunto::TfrmPedirAsunto(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmPedirAsunto>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmPedirAsunto"));
    // No buttons on the title bar: the dialog is left through "&Aceptar" (or Esc).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // textEdited fires only on typing, not on setText, so this handler does not call itself. The
    // cursor is restored because setText moves it to the end. For example, typing "b" after "A"
    // gives "AB" with the cursor still at 2.
    connect(ui->edAsunto, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int pos = ui->edAsunto->cursorPosition();
        ui->edAsunto->setText(t.toUpper());
        ui->edAsunto->setCursorPosition(pos);
    });
    connect(ui->btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmPedirAsunto::~TfrmPedirAsunto() = default;

QLineEdit* TfrmPedirAsunto::edAsunto() const { return ui->edAsunto; }
QLineEdit* TfrmPedirAsunto::edJuzgado() const { return ui->edJuzgado; }
QPushButton* TfrmPedirAsunto::btnAceptar() const { return ui->btnAceptar; }

void TfrmPedirAsunto::showEvent(QShowEvent* e)
{
    // The dialog is centred on its own screen, or on the primary screen when it has none, before
    // the base class shows it. The number box then takes the focus.
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(e);
    ui->edAsunto->setFocus();
}

void PideNumeroAuto(const QString& CodJuzgado, QString& Asunto)
{
    TfrmPedirAsunto f;
    const QVariant nombre = dm->escalar(QStringLiteral("select nombre from juzgados where codigo =:codigo"),
                                        {{QStringLiteral("codigo"), CodJuzgado.trimmed().toInt()}});
    f.edJuzgado()->setText(nombre.toString().trimmed());
    f.exec();
    // The number is read whatever exec returned.
    Asunto = f.edAsunto()->text().trimmed();
}
