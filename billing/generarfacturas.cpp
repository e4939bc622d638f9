// The retainers' batch window; see generarfacturas.h.
#include "generarfacturas.h"

#include "ui_generarfacturas.h"

#include "billing/refrescos.h"
#include "core/bases/ventanaregistro.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGenerarFacturas::TfrmGenerarFacturas(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmGenerarFacturas>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmGenerarFacturas"));
    const QDate hoy = QDate::currentDate();
    // The month defaults to the current one: the combo is zero-based, so March is index 2.
    ui->cbMes->addItems(igualas::Meses());
    ui->cbMes->setCurrentIndex(hoy.month() - 1);
    ui->edAno->setText(QString::number(hoy.year()));
    ui->edAno->setMaxLength(4);
    ui->cbSerie->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                             {QStringLiteral("DESCRIPCION")});
    // The first series is looked up under ejecutarConAviso, so a query failure is shown and the
    // dialog still opens. With no series, the selector keeps no key.
    ejecutarConAviso([this] {
        const QVariant primera = dm->escalar(QStringLiteral("SELECT FIRST 1 CODIGO FROM SERIE_FACTURACION ORDER BY CODIGO"));
        if (!primera.isNull()) ui->cbSerie->setClave(primera);
    });
    ui->edFecha->setFecha(hoy);
    ui->lblProgreso->hide();
    ui->barProgreso->hide();
    // With "all series" checked, the series selector is disabled and ignored.
    connect(ui->chkTodas, &QCheckBox::toggled, this, [this](bool todas) { ui->cbSerie->setEnabled(!todas); });
    connect(ui->btnFacturar, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnFacturarClick(); }); });
    connect(ui->btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

TfrmGenerarFacturas::~TfrmGenerarFacturas() = default;

QWidget* TfrmGenerarFacturas::control(const QString& nombre) const { return findChild<QWidget*>(nombre); }

void TfrmGenerarFacturas::btnFacturarClick()
{
    // This returns at once while a batch is running.
    if (m_ejecutando) return;
    bool ok = false;
    const int ano = Recortar(ui->edAno->text()).toInt(&ok);
    // The year must parse and lie in 1..9999. For example, "abcd" or "0" is refused and focus goes
    // back to the field.
    if (!ok || ano < 1 || ano > 9999) {
        MostrarMensaje(igualas::kDebeAnoLote, mtInformacion, mbOk);
        ui->edAno->setFocus();
        return;
    }
    const bool todas = ui->chkTodas->isChecked();
    if (!todas && ui->cbSerie->clave().isNull()) {
        MostrarMensaje(igualas::kDebeSerie, mtInformacion, mbOk);
        ui->cbSerie->setFocus();
        return;
    }
    const QDate fecha = ui->edFecha->fecha();
    const QString ejercicio = facturas::ComprobarEjercicio(*dm, fecha);
    // ComprobarEjercicio returns a message when the invoice date cannot be used. An empty string
    // lets the batch proceed.
    if (!ejercicio.isEmpty()) {
        MostrarMensaje(ejercicio, mtAtencion, mbOk);
        return;
    }
    if (MostrarMensaje(igualas::kPreguntaGenerar, mtConfirmacion, mbSi | mbNo) != mrSi) return;

    igualas::PedidoLote p;
    p.mes = ui->cbMes->currentIndex() + 1;
    p.ano = ano;
    // When all series are chosen, codSerie keeps its default in PedidoLote.
    if (!todas) p.codSerie = ui->cbSerie->clave().toInt();
    p.fecha = fecha;
    p.codUsuario = personal.CodUsuario;

    // Nothing of the window but "&Cancelar" answers while the batch runs.
    m_ejecutando = true;
    m_cancelar = false;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->cbMes, ui->edAno, ui->cbSerie, ui->chkTodas, ui->edFecha, ui->btnFacturar})
        w->setEnabled(false);
    ui->lblProgreso->show();
    ui->barProgreso->show();
    try {
        // The callback sets the bar to at least 1 so an empty batch shows 0 of 1, not 0 of 0.
        // processEvents lets a Cancelar click set m_cancelar, and returning false asks the
        // generator to stop.
        m_resultado = igualas::GenerarFacturasIgualas(*dm, p, [this](int hechas, int total) {
            ui->barProgreso->setMaximum(std::max(total, 1));
            ui->barProgreso->setValue(hechas);
            ui->lblProgreso->setText(QStringLiteral("Facturando igualas: %1 de %2").arg(hechas).arg(total));
            QApplication::processEvents();
            return !m_cancelar;
        });
    } catch (...) {
        // The flag is cleared before rethrowing, so the error reaches ejecutarConAviso and the
        // dialog can close again.
        m_ejecutando = false;
        throw;
    }
    m_ejecutando = false;

    // What the new invoices change in the windows that list them and their postings.
    RefrescarLista(QStringLiteral("frmCaja"), QStringLiteral("qryDatos"));
    RefrescarLista(QStringLiteral("frmIgualas"), QStringLiteral("qryMeses"));
    RefrescarLista(QStringLiteral("frmIgualas"), QStringLiteral("qryFacturas"));
    RefrescarLista(QStringLiteral("frmIgualas"), QStringLiteral("qryConceptos"));
    RefrescarLista(QStringLiteral("frmDiario"), QStringLiteral("qryDatos"));

    MostrarMensaje(QStringLiteral("Se han generado %1 facturas").arg(m_resultado.generadas), mtInformacion, mbOk);
    // The report opens only when some retainers failed, with one line per failure.
    if (!m_resultado.fallos.isEmpty()) {
        TfrmInformeLote informe(m_resultado.fallos, this);
        informe.exec();
    }
    accept();
}

void TfrmGenerarFacturas::btnCancelarClick()
{
    // During a batch, Cancelar only sets the flag. The generator sees it at its next progress
    // call.
    if (m_ejecutando) {
        m_cancelar = true;
        return;
    }
    QDialog::reject();
}

void TfrmGenerarFacturas::reject()
{
    // Escape and any other reject do nothing while the batch runs, as does closing the window
    // below.
    if (m_ejecutando) return;
    QDialog::reject();
}

void TfrmGenerarFacturas::closeEvent(QCloseEvent* e)
{
    if (m_ejecutando) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

TfrmInformeLote::TfrmInformeLote(const QStringList& fallos, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInformeLote"));
    setWindowTitle(QStringLiteral("Igualas sin facturar"));
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(new QLabel(QStringLiteral("Las igualas siguientes no se han podido facturar; corrija sus datos y vuelva a "
                                              "generar las facturas del mes:"),
                               this));
    m_texto = new QPlainTextEdit(this);
    m_texto->setObjectName(QStringLiteral("edFallos"));
    m_texto->setReadOnly(true);
    m_texto->setPlainText(fallos.join(QLatin1Char('\n')));
    capa->addWidget(m_texto);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    capa->addWidget(botones);
    resize(560, 300);
}

void GeneraFacturasIgualas()
{
    // The dialog is modal and parented to the active window.
    TfrmGenerarFacturas w(QApplication::activeWindow());
    w.exec();
}
