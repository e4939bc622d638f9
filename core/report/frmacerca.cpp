// About box; see frmacerca.h.
#include "frmacerca.h"
#include "ui_frmacerca.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

// The step timer ticks every IntervaloMs and drives paso; it runs only between iniciar and
// detener.
TextoDesplazable::TextoDesplazable(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(120);
    setAutoFillBackground(true);
    m_temporizador.setInterval(IntervaloMs);
    connect(&m_temporizador, &QTimer::timeout, this, &TextoDesplazable::paso);
}

// New lines restart the scroll from the bottom edge.
void TextoDesplazable::setLineas(const QStringList& lineas)
{
    m_lineas = lineas;
    m_desplazamiento = 0;
    update();
}

// Calling it again while it runs does nothing, so the scroll position and the timer phase are
// kept.
void TextoDesplazable::iniciar()
{
    if (!m_temporizador.isActive()) m_temporizador.start();
}

void TextoDesplazable::detener() { m_temporizador.stop(); }

// Steps until the last line has passed the top. With a height of 120 and 9 lines of 16 pixels that
// is 264 steps, about 10.6 s at 40 ms.
int TextoDesplazable::ciclo() const
{
    return height() + fontMetrics().lineSpacing() * static_cast<int>(m_lineas.size());
}

void TextoDesplazable::paso()
{
    // The minimum of 1 keeps the modulo defined when a panel of zero height has no lines.
    const int c = std::max(1, ciclo());
    m_desplazamiento = (m_desplazamiento + 1) % c;
    update();
}

void TextoDesplazable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = fontMetrics().lineSpacing();
    // The text starts below the bottom edge and rises.
    int y = height() - m_desplazamiento;
    for (const QString& l : m_lineas) {
        if (y + h > 0 && y < height()) p.drawText(QRect(0, y, width(), h), Qt::AlignHCenter | Qt::AlignVCenter, l);
        y += h;
    }
}

TfrmAcerca::TfrmAcerca(QWidget* parent) : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmAcerca>())
{
    ui->setupUi(this);
    panelTexto = new TextoDesplazable(ui->marcoTexto);
    panelTexto->setObjectName(QStringLiteral("panelTexto"));
    ui->layoutTexto->addWidget(panelTexto);
    QStringList lineas{QStringLiteral("Pleitora Software"),
                       QStringLiteral("Gestión de despachos de abogados"),
                       QString(),
                       QStringLiteral("Expedientes, actuaciones y agenda"),
                       QStringLiteral("Clientes, contrarios, procuradores y poderes"),
                       QStringLiteral("Documentos, plantillas y correo"),
                       QStringLiteral("Facturación, cobros y remesas"),
                       QStringLiteral("Contabilidad, libros y balances"),
                       QString()};
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty()) lineas << QStringLiteral("Versión %1").arg(version);
    lineas << QStringLiteral("Qt %1 · Firebird").arg(QString::fromLatin1(qVersion()));
    panelTexto->setLineas(lineas);
    ui->btnCerrar->setDefault(true);
    connect(ui->btnCerrar, &QPushButton::clicked, this, &TfrmAcerca::btnCerrarClick);
}

TfrmAcerca::~TfrmAcerca() = default;

// Scrolling starts only once the window is on screen.
void TfrmAcerca::showEvent(QShowEvent* e)
{
    TFormIdioma::showEvent(e);
    panelTexto->iniciar();
}

void TfrmAcerca::closeEvent(QCloseEvent* e)
{
    panelTexto->detener();
    QDialog::closeEvent(e);
}

void TfrmAcerca::done(int r)
{
    panelTexto->detener(); // Esc closes without a close event
    QDialog::done(r);
}

void TfrmAcerca::btnCerrarClick()
{
    panelTexto->detener();
    close();
}

void MostrarAcercaDe()
{
    // The dialog lives on the stack, so it is freed when exec returns.
    TfrmAcerca f(QApplication::activeWindow());
    f.exec();
}
