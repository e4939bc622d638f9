// The creation dialog of a remittance; see frmaltaremesabancaria.h.
#include "frmaltaremesabancaria.h"
#include "ui_frmaltaremesabancaria.h"

#include "remesas.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/util/formato.h"

#include <QApplication>

// Builds the dialog in a fixed order: the candidate list with its grid, both dates set to today,
// the signal connections, and then the whole list read at once. The selection label is filled
// before the dialog is shown.
TfrmAltaRemesaBancaria::TfrmAltaRemesaBancaria(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmAltaRemesaBancaria>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAltaRemesaBancaria"));

    qryCandidatos = new Consulta(this, QStringLiteral("qryCandidatos"));
    qryCandidatos->setSql(SqlCandidatosRemesa());
    qryCandidatos->setCamposClave({QStringLiteral("CODRECAUDACION")});
    qryCandidatos->setEnCache(true); // the ticks stay here: there is nothing to write them with

    ui->grDatos->setConsulta(qryCandidatos);
    ui->grDatos->setEditable(true);
    // Only the MARCA tick column can be edited. The other columns are read-only, and their footers
    // show the row count under the issue date and the total debt under DEUDA.
    ui->grDatos->setColumnas(
        {{.campo = QStringLiteral("MARCA"), .titulo = QStringLiteral("Seleccionado"), .ancho = 80, .formato = FormatoColumna::Casilla},
         {.campo = QStringLiteral("FECHAEMISION"), .titulo = QStringLiteral("Emision"), .ancho = 90, .soloLectura = true,
          .formato = FormatoColumna::Fecha, .pie = PieColumna::Cuenta},
         {.campo = QStringLiteral("ULTFACTURA"), .titulo = QStringLiteral("Factura"), .ancho = 90, .soloLectura = true},
         {.campo = QStringLiteral("CLIENTE_APEYNOM"), .titulo = QStringLiteral("Nombre del cliente"), .ancho = 280, .soloLectura = true},
         {.campo = QStringLiteral("DEUDA"), .titulo = QStringLiteral("Deuda"), .ancho = 100, .soloLectura = true,
          .formato = FormatoColumna::Importe, .pie = PieColumna::Suma}});

    const QDate hoy = QDate::currentDate();
    ui->edFechaEmision->setFecha(hoy);
    ui->edFechaCargo->setFecha(hoy);

    // QRadioButton::toggled fires both on the button being checked and on the one being unchecked.
    // Acting only when the button becomes checked means a single switch between the two radios
    // runs a single pass.
    connect(ui->rbMarcarTodos, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) ejecutarConAviso([this] { rbMarcarTodosClick(); });
    });
    connect(ui->rbDesmarcarTodos, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) ejecutarConAviso([this] { rbDesmarcarTodosClick(); });
    });
    connect(ui->btnGrabar, &QPushButton::clicked, this, [this] { ejecutarConAviso([this] { btnGrabarClick(); }); });
    connect(ui->btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Each change to the candidate data, including a tick edited in the grid, recounts the
    // selection so the label stays in step.
    connect(qryCandidatos, &Consulta::datosCambiados, this, [this] { contarSeleccion(); });

    // The list is read to its end so that contarSeleccion, which walks only the rows already read,
    // counts every candidate.
    qryCandidatos->abrir();
    qryCandidatos->leerTodo();
    contarSeleccion();
}

TfrmAltaRemesaBancaria::~TfrmAltaRemesaBancaria() = default;

EditorFecha* TfrmAltaRemesaBancaria::edFechaEmision() const { return ui->edFechaEmision; }
EditorFecha* TfrmAltaRemesaBancaria::edFechaCargo() const { return ui->edFechaCargo; }
QLineEdit* TfrmAltaRemesaBancaria::edTexto() const { return ui->edTexto; }
QRadioButton* TfrmAltaRemesaBancaria::rbMarcarTodos() const { return ui->rbMarcarTodos; }
QRadioButton* TfrmAltaRemesaBancaria::rbDesmarcarTodos() const { return ui->rbDesmarcarTodos; }
RejillaDatos* TfrmAltaRemesaBancaria::grDatos() const { return ui->grDatos; }
QLabel* TfrmAltaRemesaBancaria::lblSeleccion() const { return ui->lblSeleccion; }
QPushButton* TfrmAltaRemesaBancaria::btnGrabar() const { return ui->btnGrabar; }
QPushButton* TfrmAltaRemesaBancaria::btnCerrar() const { return ui->btnCerrar; }

void TfrmAltaRemesaBancaria::FormShow()
{
    TFormIdioma::FormShow();
    ui->edTexto->setFocus();
}

// Any pending edit is posted first, so a tick still in edit is counted. A row counts as ticked
// only when MARCA is exactly "S"; any other value, or an empty one, leaves it out.
QList<int> TfrmAltaRemesaBancaria::marcadas()
{
    if (qryCandidatos->editando()) qryCandidatos->grabar();
    qryCandidatos->leerTodo();
    QList<int> r;
    for (int i = 0; i < qryCandidatos->filasLeidas(); ++i)
        if (qryCandidatos->valorEn(i, QStringLiteral("MARCA")).toString() == QLatin1String("S"))
            r << qryCandidatos->valorEn(i, QStringLiteral("CODRECAUDACION")).toInt();
    return r;
}

// Walks the read rows and adds each ticked row's DEUDA as Currency. For example, two ticked rows
// of 10.50 and 4.25 give 2 receipts and an amount of 14.75, which formatearImporte then formats.
void TfrmAltaRemesaBancaria::contarSeleccion()
{
    int recibos = 0;
    Currency importe;
    for (int i = 0; i < qryCandidatos->filasLeidas(); ++i)
        if (qryCandidatos->valorEn(i, QStringLiteral("MARCA")).toString() == QLatin1String("S")) {
            ++recibos;
            importe += Currency::deDouble(qryCandidatos->valorEn(i, QStringLiteral("DEUDA")).toDouble());
        }
    ui->lblSeleccion->setText(QStringLiteral("Recibos seleccionados: %1    Importe: %2").arg(recibos).arg(formatearImporte(importe, true)));
}

// Does nothing when the list is not open. Rows that already hold the mark are skipped, so only
// rows that change are edited and posted. Controls are switched off so the grid does not redraw on
// each row, and the current row is restored afterwards. If a step throws, the controls come back
// on and the error is rethrown without recounting.
void TfrmAltaRemesaBancaria::ponerTodas(const QString& marca)
{
    if (!qryCandidatos->activa()) return;
    if (qryCandidatos->editando()) qryCandidatos->grabar();
    qryCandidatos->leerTodo();
    const int actual = qryCandidatos->filaActual();
    qryCandidatos->desactivarControles();
    try {
        for (int i = 0; i < qryCandidatos->filasLeidas(); ++i) {
            if (qryCandidatos->valorEn(i, QStringLiteral("MARCA")).toString() == marca) continue;
            qryCandidatos->irAFila(i);
            qryCandidatos->editar();
            qryCandidatos->campo(QStringLiteral("MARCA")).setTexto(marca);
            qryCandidatos->grabar();
        }
        if (actual >= 0) qryCandidatos->irAFila(actual);
    } catch (...) {
        qryCandidatos->activarControles();
        throw;
    }
    qryCandidatos->activarControles();
    contarSeleccion();
}

void TfrmAltaRemesaBancaria::rbMarcarTodosClick() { ponerTodas(QStringLiteral("S")); }

void TfrmAltaRemesaBancaria::rbDesmarcarTodosClick() { ponerTodas(QStringLiteral("N")); }

void TfrmAltaRemesaBancaria::btnGrabarClick()
{
    const QDate hoy = QDate::currentDate();
    // An unset date is turned into today by FechaRemesa before anything is checked, so the boxes
    // show the dates actually used.
    ui->edFechaEmision->setFecha(FechaRemesa(ui->edFechaEmision->fecha(), hoy));
    ui->edFechaCargo->setFecha(FechaRemesa(ui->edFechaCargo->fecha(), hoy));
    const QList<int> facturas = marcadas();
    // A non-empty text from ComprobarAltaRemesa means refusal, and the dialog stays open. Focus
    // moves to the text box only when the text is the missing part.
    const QString aviso = ComprobarAltaRemesa(ui->edTexto->text(), static_cast<int>(facturas.size()));
    if (!aviso.isEmpty()) {
        MostrarMensaje(aviso, mtInformacion, mbOk);
        if (ui->edTexto->text().trimmed().isEmpty()) ui->edTexto->setFocus();
        return;
    }
    RemesaCreada creada;
    try {
        creada = CrearRemesa({ui->edTexto->text(), ui->edFechaEmision->fecha(), ui->edFechaCargo->fecha()}, facturas);
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(TextoErrorRemesa(e), mtError, mbOk);
        return;
    }
    if (creada.codigo == 0) {
        // Every ticked invoice went into another remittance or was collected meanwhile.
        MostrarMensaje(QStringLiteral("Ninguno de los recibos seleccionados se puede incluir ya en una remesa: otro puesto los ha "
                                      "incluido en otra remesa o se han cobrado. Se muestran de nuevo los recibos pendientes."),
                       mtInformacion, mbOk);
        // The local ticks are discarded and the list is read again from the database, so only
        // invoices that are still pending are offered. The count is then recomputed.
        qryCandidatos->cancelarActualizaciones();
        qryCandidatos->reabrir();
        qryCandidatos->leerTodo();
        contarSeleccion();
        return;
    }
    // The code is kept for remesaCreada before accept closes the dialog.
    m_creada = creada.codigo;
    MostrarMensaje(MensajeRemesaCreada(creada.recibos), mtInformacion, mbOk);
    accept();
}

void AltaRemesaBancaria()
{
    // A modal dialog on the stack, parented to the active window. The remittance code is not read
    // here.
    TfrmAltaRemesaBancaria f(QApplication::activeWindow());
    f.exec();
}
