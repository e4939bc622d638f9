// Message dialog; see mensajes.h.
#include "mensajes.h"

#include "colores.h"
#include "ui_mensajes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>

#include <cstdio>

// Points at the dialog only while MostrarMensaje runs it; each call saves the previous value and
// puts it back, so a nested message leaves the outer one in place.
TfrmMensajes* frmMensajes = nullptr;

namespace mensajes {

// A function-local static, so the answerer exists on first use whatever the order of static
// initialisation; it stays empty until setRespondedor.
static std::function<int(const Mostrado&)>& respondedor()
{
    static std::function<int(const Mostrado&)> r;
    return r;
}
void setRespondedor(std::function<int(const Mostrado&)> r) { respondedor() = std::move(r); }
bool hayRespondedor() { return static_cast<bool>(respondedor()); }

// For example, mbOk gives mrOk, while mbSi|mbNo or mbOk|mbNo give mrNo.
int resultadoSinBoton(int botones)
{
    // A question closed from the frame (or with Esc) must never read as "yes".
    return (botones & (mbSi | mbNo)) ? mrNo : mrOk;
}

// Example: "Uno\r\nDos" as mtConfirmacion with mbSi|mbNo|mbNoPorDefecto gives the caption "Se
// necesita confirmación", the icon imgPregunta, Si and No shown with No as default, the text
// "UnoDos" and the close result mrNo. An unknown kind leaves the icon name empty.
Presentacion presentar(const QString& texto, int tipo, int botones)
{
    Presentacion p;
    switch (tipo) {
    case mtAtencion: p.titulo = QStringLiteral("Atención"); p.icono = QStringLiteral("imgWarning"); break;
    case mtError: p.titulo = QStringLiteral("Error"); p.icono = QStringLiteral("imgError"); break;
    case mtInformacion: p.titulo = QStringLiteral("Información"); p.icono = QStringLiteral("imgInformation"); break;
    case mtConfirmacion: p.titulo = QStringLiteral("Se necesita confirmación"); p.icono = QStringLiteral("imgPregunta"); break;
    default: p.titulo = QStringLiteral("Esperando acción del usuario"); break;
    }
    // A dialog without any button could never be closed: it gets the Ok button.
    if ((botones & (mbSi | mbNo | mbOk)) == 0) botones = mbOk;
    p.si = botones & mbSi;
    p.no = botones & mbNo;
    p.ok = botones & mbOk;
    p.noPorDefecto = p.no && (botones & mbNoPorDefecto);
    p.texto = texto;
    p.texto.remove(QChar('\r'));
    p.texto.remove(QChar('\n'));
    p.resultadoCerrar = resultadoSinBoton(botones);
    return p;
}

} // namespace mensajes

// ---------------------------------------------------------------- TfrmMensajes

TfrmMensajes::TfrmMensajes(const mensajes::Presentacion& p, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TfrmMensajes>()), m_p(p)
{
    ui->setupUi(this);
    setFixedSize(381, 136);

    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, colorWindows(16115677));
    setPalette(fondo);
    setAutoFillBackground(true);

    QPalette blanco = ui->panelSuperior->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    ui->panelSuperior->setPalette(blanco);

    // The memo is disabled (read-only, never focused) but drawn as white paper with black text.
    QPalette memo = ui->edLibro->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memo.setColor(g, QPalette::Base, Qt::white);
        memo.setColor(g, QPalette::Text, Qt::black);
    }
    ui->edLibro->setPalette(memo);

    const struct { QLabel* etiqueta; QStyle::StandardPixmap pixmap; } iconos[] = {
        {ui->imgInformation, QStyle::SP_MessageBoxInformation},
        {ui->imgWarning, QStyle::SP_MessageBoxWarning},
        {ui->imgPregunta, QStyle::SP_MessageBoxQuestion},
        {ui->imgError, QStyle::SP_MessageBoxCritical},
    };
    for (const auto& i : iconos) {
        i.etiqueta->setPixmap(style()->standardIcon(i.pixmap).pixmap(48, 48));
        // The icon shown is the label whose object name equals the presentation's icon name; with
        // an empty name all four stay hidden.
        i.etiqueta->setVisible(i.etiqueta->objectName() == m_p.icono);
    }

    ui->bYes->setVisible(m_p.si);
    ui->bOk->setVisible(m_p.ok);
    ui->bNo->setVisible(m_p.no);
    // Each button ends the dialog with its own result code, so exec returns 6, 1 or 7 directly.
    connect(ui->bYes, &QPushButton::clicked, this, [this] { done(mrSi); });
    connect(ui->bOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->bNo, &QPushButton::clicked, this, [this] { done(mrNo); });

    ui->edLibro->clear();
    ui->edLibro->appendPlainText(m_p.texto);
    setWindowTitle(m_p.titulo);
}

TfrmMensajes::~TfrmMensajes() = default;

int TfrmMensajes::ejecutar()
{
    const int r = exec();
    // Esc or the frame's close ends with QDialog::Rejected (0), which is none of the three codes,
    // so the close result from presentar takes its place.
    return (r == mrSi || r == mrNo || r == mrOk) ? r : m_p.resultadoCerrar;
}

void TfrmMensajes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Ok wins the focus when shown; in a yes/no question without mbNoPorDefecto Qt places the
    // focus.
    if (m_p.ok) ui->bOk->setFocus(Qt::OtherFocusReason);
    else if (m_p.noPorDefecto) ui->bNo->setFocus(Qt::OtherFocusReason);
}

void TfrmMensajes::keyPressEvent(QKeyEvent* e)
{
    // Enter presses, in order: a focused Ok, No when it is the default, Si, then Ok; so in a
    // yes/no question Enter means yes unless mbNoPorDefecto was given. Accepting the key keeps
    // QDialog's own default-button handling from running too.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (m_p.ok && ui->bOk->hasFocus()) ui->bOk->click();
        else if (m_p.noPorDefecto) ui->bNo->click();
        else if (m_p.si) ui->bYes->click();
        else if (m_p.ok) ui->bOk->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- entry points

int MostrarMensaje(const QString& texto, int tipo, int botones, int)
{
    // The answerer gets the text unchanged, line breaks included, and its return is passed back as
    // is.
    if (mensajes::hayRespondedor()) return mensajes::respondedor()({texto, tipo, botones, false});
    const mensajes::Presentacion p = mensajes::presentar(texto, tipo, botones);
    // Only a QApplication can show widgets; under a bare QCoreApplication, or none, nothing is
    // asked and the close result is returned.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No windows in this process: the message goes to the error output.
        std::fprintf(stderr, "%s: %s\n", qPrintable(p.titulo), qPrintable(p.texto));
        return p.resultadoCerrar;
    }
    TfrmMensajes f(p);
    TfrmMensajes* anterior = frmMensajes;
    frmMensajes = &f;
    int r = p.resultadoCerrar;
    // The catch restores the previous pointer before rethrowing, so an exception escaping the
    // event loop leaves no pointer to this local dialog once it is destroyed.
    try {
        r = f.ejecutar();
    } catch (...) {
        frmMensajes = anterior;
        throw;
    }
    frmMensajes = anterior;
    return r;
}

void MensajeSimple(const QString& texto)
{
    if (mensajes::hayRespondedor()) {
        // The answerer's return is ignored: this notice has only Ok.
        mensajes::respondedor()({texto, mtInformacion, mbOk, true});
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", qPrintable(texto));
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QCoreApplication::applicationName(), texto);
}
