// The label dialog; see frmetiquetas.h.
#include "frmetiquetas.h"
#include "ui_frmetiquetas.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/settings/ajustes.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"
#include "directories/busquedas.h"
#include "platform/escritorio.h"

#include <QApplication>
#include <QDir>

namespace {

// The sheet formats the dialog offers; their measures come from the format file.
const QStringList kFormatos = {QStringLiteral("Formato 7x2"), QStringLiteral("Formato 7x3"), QStringLiteral("Formato 8x2"),
                               QStringLiteral("Formato 8x3"), QStringLiteral("Formato 10x2")};

// Takes the exception's text when the error carries one, otherwise its message, so each database
// failure shown here has one readable line.
QString textoErrorBD(const fb::ErrorBD& e) { return e.esExcepcion() ? e.textoExcepcion() : e.mensaje(); }

} // namespace

TfrmEtiquetas::TfrmEtiquetas(Modo modo, QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmEtiquetas>()), m_modo(modo)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmEtiquetas"));

    // The clients are held in the cache: a changed tick stays there until aplicarActualizaciones
    // writes it. The update statement writes only MARCA, finding the row by its old CODIGO.
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setEnCache(true);
    Consulta::Actualizacion a;
    a.modificar = QStringLiteral("update CLIENTES set MARCA = :MARCA where CODIGO = :OLD_CODIGO");
    qryDatos->setActualizacion(a);
    qryDatos->setCamposClave({QStringLiteral("CODIGO")});

    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setEditable(true);
    // Columns by index: 0 tick, 1 client, 2 street, 3 postal code, 4 town, 5 mail. The
    // setColumnHidden calls below use these indexes, so reordering this list changes what they
    // hide.
    ui->grDatos->setColumnas({{.campo = QStringLiteral("MARCA"), .titulo = QStringLiteral("Seleccionado"), .ancho = 80,
                               .formato = FormatoColumna::Casilla},
                              {.campo = QStringLiteral("APEYNOM"), .titulo = QStringLiteral("Cliente"), .ancho = 240, .soloLectura = true},
                              {.campo = QStringLiteral("DIR"), .titulo = QStringLiteral("Direccion"), .ancho = 200, .soloLectura = true},
                              {.campo = QStringLiteral("CP"), .titulo = QStringLiteral("Codigo Postal"), .ancho = 80, .soloLectura = true},
                              {.campo = QStringLiteral("POB"), .titulo = QStringLiteral("Poblacion"), .ancho = 140, .soloLectura = true},
                              {.campo = QStringLiteral("MAIL"), .titulo = QStringLiteral("Mail"), .ancho = 200, .soloLectura = true}});
    // The postal code column is hidden in both modes; CP is still read by clientesMarcados for the
    // labels.
    ui->grDatos->setColumnHidden(3, true); // "Codigo Postal"
    ui->cbFormato->addItems(kFormatos);
    ui->cbFormato->setCurrentIndex(0);

    // Recipient mode hides the format box and the print button and shows Aceptar. The grid keeps
    // only the tick, client and mail columns (2, 3 and 4 hidden, 5 shown).
    if (m_modo == Modo::Destinatarios) {
        setWindowTitle(QStringLiteral("Selecciona los destinatarios"));
        ui->gbFormato->setVisible(false);
        ui->btnImprimir->setVisible(false);
        ui->btnAceptar->setVisible(true);
        for (int c : {2, 3, 4}) ui->grDatos->setColumnHidden(c, true);
        ui->grDatos->setColumnHidden(5, false);
    } else {
        ui->btnAceptar->setVisible(false);
        ui->grDatos->setColumnHidden(5, true); // "Mail"
    }

    // Turns a step into a slot that runs it through ejecutarConAviso, so every button's step goes
    // through the same wrapper.
    auto paso = [this](void (TfrmEtiquetas::*metodo)()) {
        return [this, metodo] { ejecutarConAviso([this, metodo] { (this->*metodo)(); }); };
    };
    connect(ui->btnFiltrar, &QPushButton::clicked, this, paso(&TfrmEtiquetas::btnFiltrarClick));
    // A choice that changes runs its step (choosing the one already chosen does nothing).
    connect(ui->rbMarcarTodos, &QRadioButton::toggled, this, [this](bool marcado) {
        // toggled also fires with false on the button being unchecked; without this test,
        // switching choices would run a step for both.
        if (marcado) ejecutarConAviso([this] { rbMarcarTodosClick(); });
    });
    connect(ui->rbDesmarcarTodos, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) ejecutarConAviso([this] { rbDesmarcarTodosClick(); });
    });
    connect(ui->btnImprimir, &QPushButton::clicked, this, paso(&TfrmEtiquetas::btnImprimirClick));
    connect(ui->btnAceptar, &QPushButton::clicked, this, paso(&TfrmEtiquetas::btnAceptarClick));
    connect(ui->btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDesdeCliente, &QToolButton::clicked, this, [this] { buscarCliente(ui->edDesdeCliente); });
    connect(ui->btnHastaCliente, &QToolButton::clicked, this, [this] { buscarCliente(ui->edHastaCliente); });
    // Sets the tick choices' enabled state before any filter has opened the query.
    seguirEstado();
}

TfrmEtiquetas::~TfrmEtiquetas() = default;

QLineEdit* TfrmEtiquetas::edDesdeCliente() const { return ui->edDesdeCliente; }
QLineEdit* TfrmEtiquetas::edHastaCliente() const { return ui->edHastaCliente; }
QToolButton* TfrmEtiquetas::btnDesdeCliente() const { return ui->btnDesdeCliente; }
QToolButton* TfrmEtiquetas::btnHastaCliente() const { return ui->btnHastaCliente; }
EditorFecha* TfrmEtiquetas::edDesdeFecha() const { return ui->edDesdeFecha; }
EditorFecha* TfrmEtiquetas::edHastaFecha() const { return ui->edHastaFecha; }
QPushButton* TfrmEtiquetas::btnFiltrar() const { return ui->btnFiltrar; }
QRadioButton* TfrmEtiquetas::rbMarcarTodos() const { return ui->rbMarcarTodos; }
QRadioButton* TfrmEtiquetas::rbDesmarcarTodos() const { return ui->rbDesmarcarTodos; }
RejillaDatos* TfrmEtiquetas::grDatos() const { return ui->grDatos; }
QGroupBox* TfrmEtiquetas::gbFormato() const { return ui->gbFormato; }
QComboBox* TfrmEtiquetas::cbFormato() const { return ui->cbFormato; }
QPushButton* TfrmEtiquetas::btnImprimir() const { return ui->btnImprimir; }
QPushButton* TfrmEtiquetas::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmEtiquetas::btnCerrar() const { return ui->btnCerrar; }

void TfrmEtiquetas::seguirEstado()
{
    // The tick-all choices act only on rows that are listed.
    ui->rbMarcarTodos->setEnabled(qryDatos->activa());
    ui->rbDesmarcarTodos->setEnabled(qryDatos->activa());
}

void TfrmEtiquetas::terminarEdicion()
{
    // A row still being edited, such as a tick just clicked in the grid, is saved into the cache
    // first, so the reads and loops that follow see it.
    if (qryDatos->editando()) qryDatos->grabar();
}

void TfrmEtiquetas::buscarCliente(QLineEdit* destino)
{
    QString campo = QStringLiteral("APEYNOM");
    bool acepta = false;
    // campo names the column asked for. Only when the search is accepted does it hold the chosen
    // client's value and go into the box; otherwise the box is left as it was.
    BuscaClientePropio(campo, QStringLiteral("N"), acepta);
    if (acepta) destino->setText(campo);
}

void TfrmEtiquetas::btnFiltrarClick()
{
    if (qryDatos->activa()) qryDatos->cancelarActualizaciones();
    const SentenciaEtiquetas s = SentenciaFiltroEtiquetas(
        {ui->edDesdeCliente->text(), ui->edHastaCliente->text(), ui->edDesdeFecha->fecha(), ui->edHastaFecha->fecha()});
    qryDatos->cerrar();
    qryDatos->setSql(s.sql);
    qryDatos->setParametros(s.parametros);
    qryDatos->abrir();
    seguirEstado();
    ui->rbMarcarTodos->setChecked(true); // ticks and writes every row unless already chosen
    if (qryDatos->vacia()) MostrarMensaje(QStringLiteral("No existen registros para esta consulta."), mtConfirmacion, mbOk);
}

void TfrmEtiquetas::rbMarcarTodosClick()
{
    // Every row is read before the loop, so each client of the filter is ticked and not only those
    // fetched so far. Controls stay off during the loop and are switched back on even when a step
    // throws. Rows already "S" are skipped, so only real changes become pending. For example, with
    // 3 rows and 1 already ticked, 2 rows are edited and 2 updates are pending.
    if (!qryDatos->activa()) return;
    terminarEdicion();
    qryDatos->leerTodo();
    const int actual = qryDatos->filaActual();
    qryDatos->desactivarControles();
    try {
        for (int i = 0; i < qryDatos->filasLeidas(); ++i) {
            if (qryDatos->valorEn(i, QStringLiteral("MARCA")).toString() == QLatin1String("S")) continue;
            qryDatos->irAFila(i);
            qryDatos->editar();
            qryDatos->campo(QStringLiteral("MARCA")).setTexto(QStringLiteral("S"));
            qryDatos->grabar();
        }
        if (actual >= 0) qryDatos->irAFila(actual);
    } catch (...) {
        qryDatos->activarControles();
        throw;
    }
    qryDatos->activarControles();
    // With nothing pending, nothing is written and no unit of work is opened.
    if (!qryDatos->hayCambiosPendientes()) return;
    try {
        // The pending ticks are applied inside a unit of work and confirmed only after
        // aplicarActualizaciones returns. A database error is shown to the user instead of
        // propagating.
        UnidadTrabajo uow;
        qryDatos->aplicarActualizaciones();
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        MostrarMensaje(QStringLiteral("No se han podido guardar las marcas de los clientes:\r\n") + textoErrorBD(e), mtError, mbOk);
    }
}

void TfrmEtiquetas::rbDesmarcarTodosClick()
{
    if (!qryDatos->activa()) return;
    terminarEdicion();
    qryDatos->leerTodo();
    const int actual = qryDatos->filaActual();
    qryDatos->desactivarControles();
    try {
        for (int i = 0; i < qryDatos->filasLeidas(); ++i) {
            if (qryDatos->valorEn(i, QStringLiteral("MARCA")).toString() != QLatin1String("S")) continue;
            qryDatos->irAFila(i);
            qryDatos->editar();
            qryDatos->campo(QStringLiteral("MARCA")).setTexto(QStringLiteral("N"));
            qryDatos->grabar();
        }
        if (actual >= 0) qryDatos->irAFila(actual);
    } catch (...) {
        qryDatos->activarControles();
        throw;
    }
    qryDatos->activarControles();
}

QList<ClienteEtiqueta> TfrmEtiquetas::clientesMarcados()
{
    // Only MARCA equal to "S" counts as ticked. Values are taken in ClienteEtiqueta's field order:
    // name, postal code, street type, street, number, town, province.
    terminarEdicion();
    qryDatos->leerTodo();
    QList<ClienteEtiqueta> r;
    for (int i = 0; i < qryDatos->filasLeidas(); ++i) {
        const RegistroConsulta f = qryDatos->registro(i);
        if (f.valor(QStringLiteral("MARCA")).toString() != QLatin1String("S")) continue;
        r.append({f.valor(QStringLiteral("APEYNOM")).toString(), f.valor(QStringLiteral("CP")).toString(),
                  f.valor(QStringLiteral("DIRSIGLA")).toString(), f.valor(QStringLiteral("DIR")).toString(),
                  f.valor(QStringLiteral("DIRNUM")).toString(), f.valor(QStringLiteral("POB")).toString(),
                  f.valor(QStringLiteral("PROVINCIA")).toString()});
    }
    return r;
}

void TfrmEtiquetas::btnImprimirClick()
{
    const QString sinDatos = QStringLiteral("Debe seleccionar los datos que desea imprimir");
    // The checks run in this order: a listing, ticked rows, the format file, the chosen format,
    // the documents folder, then the fit of each label. Each failure shows its message and stops
    // before anything is written.
    if (!qryDatos->activa() || qryDatos->vacia()) {
        MostrarMensaje(sinDatos, mtInformacion, mbOk);
        return;
    }
    const QList<ClienteEtiqueta> clientes = clientesMarcados();
    if (clientes.isEmpty()) { // rows listed but none ticked: an empty sheet is no print
        MostrarMensaje(sinDatos, mtInformacion, mbOk);
        return;
    }
    QString error;
    const QString ficheroFormatos = FicheroFormatosEtiquetas();
    QList<FormatoEtiquetas> formatos;
    QStringList cabecera;
    if (ficheroFormatos.isEmpty()) {
        MostrarMensaje(QStringLiteral("No se encuentra el fichero de formatos de etiquetas etiquetas.json"), mtError, mbOk);
        return;
    }
    if (!LeerFormatosEtiquetas(ficheroFormatos, formatos, cabecera, &error)) {
        MostrarMensaje(error, mtError, mbOk);
        return;
    }
    const QString elegido = ui->cbFormato->currentText();
    // The format is found by exact name, so the combo's names in kFormatos must match the names in
    // the format file.
    const auto formato = std::find_if(formatos.cbegin(), formatos.cend(), [&](const FormatoEtiquetas& f) { return f.nombre == elegido; });
    if (formato == formatos.cend()) {
        MostrarMensaje(QStringLiteral("El fichero de formatos de etiquetas %1 no tiene el formato \"%2\"").arg(ficheroFormatos, elegido),
                       mtError, mbOk);
        return;
    }
    const QString carpeta = CarpetaDocumentos(&error);
    if (carpeta.isEmpty()) {
        MostrarMensaje(error, mtError, mbOk);
        return;
    }
    // Labels whose address does not fit even in the smallest letter: the user is told which
    // before anything is printed, and chooses whether the others go.
    QList<ClienteEtiqueta> etiquetas = clientes;
    // noCaben holds positions in clientes, in order, which the list below and the removal rely on.
    const QList<int> noCaben = EtiquetasQueNoCaben(clientes, *formato);
    if (!noCaben.isEmpty()) {
        QStringList nombres;
        for (int i : noCaben) nombres << QStringLiteral("    ") + Recortar(clientes.at(i).apeynom);
        // At most 20 names are listed. For example, 25 clients that do not fit give 20 names
        // followed by "y 5 más".
        constexpr int kMaximo = 20;
        if (nombres.size() > kMaximo) {
            const qsizetype resto = nombres.size() - kMaximo;
            nombres = nombres.mid(0, kMaximo);
            nombres << QStringLiteral("    y %1 más").arg(resto);
        }
        const QString texto = QStringLiteral("Las direcciones de estos clientes no caben en una etiqueta del %1, ni con la letra más "
                                             "pequeña:\r\n%2\r\nElija un formato de etiquetas mayor o acorte sus direcciones.")
                                  .arg(formato->nombre, nombres.join(QStringLiteral("\r\n")));
        // When no label fits, the user is only told, and no file is written.
        if (noCaben.size() == clientes.size()) {
            MostrarMensaje(texto, mtAtencion, mbOk);
            return;
        }
        if (MostrarMensaje(texto + QStringLiteral("\r\n¿Desea imprimir las etiquetas de los demás clientes?"), mtAtencion, mbSi | mbNo)
            != mrSi)
            return;
        // Removal goes from the last position back, so earlier positions stay valid. For example,
        // with {1,3}, removing 1 first would shift the old 3 to 2.
        for (auto i = noCaben.crbegin(); i != noCaben.crend(); ++i) etiquetas.removeAt(*i);
    }
    const QString libro = QDir(carpeta).filePath(kLibroEtiquetas);
    const QString pdf = QDir(carpeta).filePath(kPdfEtiquetas);
    // The workbook gets every ticked client, including those left off the sheets; only the PDF
    // uses etiquetas. If the workbook fails, the PDF is not attempted, and error holds whichever
    // failed.
    if (!EscribirLibroEtiquetas(clientes, cabecera, libro, &error) || !EscribirPdfEtiquetas(etiquetas, *formato, pdf, &error)) {
        MostrarMensaje(error, mtError, mbOk);
        return;
    }
    // The file names are kept only once both files are written. A failure to open the viewer
    // leaves them set.
    m_libro = libro;
    m_pdf = pdf;
    QString motivo;
    if (!plataforma::AbrirConEscritorio(pdf, &motivo))
        MostrarMensaje(QStringLiteral("No se ha podido abrir el documento de etiquetas.\r\n") + motivo, mtInformacion, mbOk);
}

void TfrmEtiquetas::btnAceptarClick()
{
    // The previous list of addresses is cleared. Ticked rows without a mail are skipped, and
    // accept makes exec report Accepted to SeleccionarDestinatarios.
    if (!qryDatos->activa() || qryDatos->vacia()) {
        MostrarMensaje(QStringLiteral("Debe realizar previamente el filtrado de datos"), mtInformacion, mbOk);
        return;
    }
    terminarEdicion();
    qryDatos->leerTodo();
    m_destinatarios.clear();
    for (int i = 0; i < qryDatos->filasLeidas(); ++i) {
        if (qryDatos->valorEn(i, QStringLiteral("MARCA")).toString() != QLatin1String("S")) continue;
        const QString mail = Recortar(qryDatos->valorEn(i, QStringLiteral("MAIL")).toString());
        if (!mail.isEmpty()) m_destinatarios << mail;
    }
    accept();
}

// ---------------------------------------------------------------- the entries

void MostrarEtiquetas()
{
    // The dialog is modal over the active window and returns when it closes.
    TfrmEtiquetas f(TfrmEtiquetas::Modo::Etiquetas, QApplication::activeWindow());
    f.exec();
}

void SeleccionarDestinatarios(QStringList& destinatarios)
{
    TfrmEtiquetas f(TfrmEtiquetas::Modo::Destinatarios, QApplication::activeWindow());
    // Addresses are appended only on Accepted; Cerrar leaves destinatarios as it was.
    if (f.exec() == QDialog::Accepted) destinatarios << f.destinatarios();
}
