// The IBAN conversion window; see frmtraspasar_ccc.h and iban.h.
#include "frmtraspasar_ccc.h"
#include "ui_frmtraspasar_ccc.h"

#include "core/data/dm.h"
#include "core/iban/iban.h"
#include "core/iban/traspaso.h"
#include "core/ui/mensajes.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

namespace {

// The tick shown beside a phase once it is done.
QPixmap marcaHecho()
{
    // The tick is drawn on an 18×18 transparent pixmap with round caps and joins, so it sits on
    // any background.
    QPixmap p(18, 18);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x1e, 0x8c, 0x2d), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath trazo;
    trazo.moveTo(3, 9.5);
    trazo.lineTo(7.5, 14);
    trazo.lineTo(15, 4);
    g.drawPath(trazo);
    return p;
}

// The conversion runs on the GUI thread, so this lets the labels and bar repaint between rows
// while clicks and keys stay queued.
void repintar() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

// The window is frameless, and the timer is parented to the dialog, which owns and deletes it.
TfrmTraspasar_ccc::TfrmTraspasar_ccc(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmTraspasar_ccc>()),
      Timer1(new QTimer(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmTraspasar_ccc"));
    setModal(true);
    const QPixmap marca = marcaHecho();
    for (int f = 0; f < TraspasoCCC::numFases; ++f) {
        marcaFase(f)->setPixmap(marca);
        marcaFase(f)->setVisible(false);
        // The marks keep their room while hidden, so the labels do not move when they appear.
        QSizePolicy sp = marcaFase(f)->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        marcaFase(f)->setSizePolicy(sp);
    }
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is single-shot, so the conversion starts once, two seconds after the window first
    // appears.
    Timer1->setSingleShot(true);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TfrmTraspasar_ccc::Timer1Timer);
}

TfrmTraspasar_ccc::~TfrmTraspasar_ccc() = default;

int TfrmTraspasar_ccc::siguientePaso(int posicion)
{
    const int p = posicion + 1;
    // The position wraps so the bar keeps moving whatever the row count; for example, 597 gives
    // 598, which is at least 598, so it goes back to 0.
    return p >= 598 ? 0 : p;
}

QLabel* TfrmTraspasar_ccc::etiquetaFase(int fase) const
{
    // This expects fase from 0 to 3, in the order of TraspasoCCC::Fase; the same order is used by
    // marcaFase.
    QLabel* const l[] = {ui->lbClientes, ui->lbEmpresa, ui->lbRecibos, ui->lbProformas};
    return l[fase];
}

QLabel* TfrmTraspasar_ccc::marcaFase(int fase) const
{
    QLabel* const l[] = {ui->imgClientes, ui->imgEmpresa, ui->imgRecibos, ui->imgProformas};
    return l[fase];
}

void TfrmTraspasar_ccc::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Started once: showing the window again (after a minimize) does not run the work twice.
    if (!m_iniciado) {
        m_iniciado = true;
        Timer1->start();
    }
}

// done() does not go through reject(), so the window can still close itself when the work ends.
void TfrmTraspasar_ccc::reject() {}

void TfrmTraspasar_ccc::Timer1Timer()
{
    Timer1->stop();
    TraspasoCCC::Avisos avisos;
    // Each callback repaints at once, because control does not return to the event loop until
    // ejecutar ends.
    avisos.inicioFase = [this](int fase) {
        etiquetaFase(fase)->setEnabled(true);
        emit faseIniciada(fase);
        repintar();
    };
    avisos.filaHecha = [this] {
        ui->ProgressBar1->setValue(siguientePaso(ui->ProgressBar1->value()));
        repintar();
    };
    avisos.finFase = [this](int fase) {
        marcaFase(fase)->setVisible(true);
        emit faseTerminada(fase);
        repintar();
    };
    try {
        TraspasoCCC::ejecutar(*dm, avisos);
        // m_terminado is set only when every phase and the marker were committed without throwing.
        m_terminado = true;
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(QStringLiteral("Ha ocurrido el siguiente error: ") + e.mensaje(), mtError, mbOk);
    } catch (const std::exception& e) {
        MostrarMensaje(QStringLiteral("Ha ocurrido el siguiente error: ") + QString::fromUtf8(e.what()), mtError, mbOk);
    }
    done(m_terminado ? QDialog::Accepted : QDialog::Rejected);
}

bool TraspasarCCC(QWidget* padre)
{
    TfrmTraspasar_ccc f(padre);
    // exec() blocks; the timer started by showEvent runs the work inside this loop.
    return f.exec() == QDialog::Accepted;
}
