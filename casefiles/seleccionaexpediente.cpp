// The case-type picker; see seleccionaexpediente.h.
#include "seleccionaexpediente.h"

#include "ui_seleccionaexpediente.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/util/utilidades.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {

// This listing is used when the window opens and whenever the box that changed is left empty.
const QString kTodos = QStringLiteral("select *  from TIPO_EXPEDIENTES order by codigo");
// The code is an integer: its digits are compared as text (1 finds 1, 10, 11...). The description
// is compared whatever its capitals.
const QString kPorCodigo = QStringLiteral(" select *  from TIPO_EXPEDIENTES  where CAST(codigo AS VARCHAR(11)) STARTING WITH :CODIGO order by codigo");
const QString kPorDescripcion =
    QStringLiteral("select *  from TIPO_EXPEDIENTES  where UPPER(descripcion) STARTING WITH :DESCRIPCION order by codigo");

// The box writes in small letters whatever is typed.
void forzarMinusculas(QLineEdit* e)
{
    // setText does not emit textEdited, so this handler never sets itself off again. The cursor is
    // put back because setText moves it to the end.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // When the text is already in small letters nothing is set, so the cursor stays where it
        // is.
        if (t == t.toLower()) return;
        const int pos = e->cursorPosition();
        e->setText(t.toLower());
        e->setCursorPosition(pos);
    });
}

} // namespace

TfrmSeleccionaExpediente::TfrmSeleccionaExpediente(QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TfrmSeleccionaExpediente>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSeleccionaExpediente"));
    // The title bar shows no system buttons, so the window closes only through Aceptar, Cancelar,
    // Enter, a double click or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    qryDatos->setSql(kTodos);
    ui->grDatos->setConsulta(qryDatos);
    ui->grDatos->setColumnas({{.campo = QStringLiteral("CODIGO"), .titulo = QStringLiteral("Codigo"), .ancho = 70},
                              {.campo = QStringLiteral("DESCRIPCION"), .titulo = QStringLiteral("Descripcion"), .ancho = 320}});
    forzarMinusculas(ui->edCodigo);
    forzarMinusculas(ui->edTipo);
    // Each box filters on its own: typing in one replaces whatever filter the other box had set.
    connect(ui->edCodigo, &QLineEdit::textChanged, this, [this] { ejecutarConAviso([this] { filtrar(true); }); });
    connect(ui->edTipo, &QLineEdit::textChanged, this, [this] { ejecutarConAviso([this] { filtrar(false); }); });
    connect(ui->edCodigo, &QLineEdit::returnPressed, this, [this] { aceptar(); });
    connect(ui->edTipo, &QLineEdit::returnPressed, this, [this] { aceptar(); });
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, [this] { aceptar(); });
    connect(ui->btnAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(ui->btnCancelar, &QPushButton::clicked, this, [this] {
        // lAcepta is cleared so that a caller reading it after exec() sees that nothing was
        // chosen.
        lAcepta = false;
        reject();
    });
    // The full list is open before the window is shown.
    qryDatos->abrir();
}

TfrmSeleccionaExpediente::~TfrmSeleccionaExpediente() = default;

QLineEdit* TfrmSeleccionaExpediente::edCodigo() const { return ui->edCodigo; }
QLineEdit* TfrmSeleccionaExpediente::edTipo() const { return ui->edTipo; }
RejillaDatos* TfrmSeleccionaExpediente::grDatos() const { return ui->grDatos; }
QPushButton* TfrmSeleccionaExpediente::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmSeleccionaExpediente::btnCancelar() const { return ui->btnCancelar; }

int TfrmSeleccionaExpediente::codigoActual() const
{
    // A closed query or a grid without a current row gives -1, which SeleccionarTipoExpediente
    // takes as no choice.
    if (!qryDatos->activa() || qryDatos->filaActual() < 0) return -1;
    return qryDatos->valor(QStringLiteral("CODIGO")).toInt();
}

void TfrmSeleccionaExpediente::filtrar(bool porCodigo)
{
    // Only the box that changed is read. It is trimmed, so a box holding only blanks lists every
    // type.
    const QString texto = (porCodigo ? ui->edCodigo : ui->edTipo)->text().trimmed();
    // The query is closed before its SQL and parameter change and is opened again with the new
    // filter.
    qryDatos->cerrar();
    if (texto.isEmpty()) {
        qryDatos->setSql(kTodos);
    } else if (porCodigo) {
        qryDatos->setSql(kPorCodigo);
        qryDatos->setParametro(QStringLiteral("CODIGO"), textoEmpieza(texto));
    } else {
        qryDatos->setSql(kPorDescripcion);
        qryDatos->setParametro(QStringLiteral("DESCRIPCION"), textoEmpieza(texto));
    }
    qryDatos->abrir();
}

void TfrmSeleccionaExpediente::aceptar()
{
    // lAcepta is set before accept(), so it is already true when exec() returns.
    lAcepta = true;
    accept();
}

void TfrmSeleccionaExpediente::FormShow()
{
    TFormIdioma::FormShow();
    // The window is centred on its own screen, falling back to the primary screen when it is not
    // on one yet; frameGeometry includes the title bar.
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
    ui->edCodigo->setFocus();
}

void TfrmSeleccionaExpediente::keyPressEvent(QKeyEvent* e)
{
    // The window sees the keys first: Esc cancels from any control.
    if (e->key() == Qt::Key_Escape) {
        lAcepta = false;
        reject();
        return;
    }
    // Enter accepts only while the grid has focus; in the two boxes, returnPressed already
    // accepts.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && ui->grDatos->hasFocus()) {
        aceptar();
        return;
    }
    TFormIdioma::keyPressEvent(e);
}

void SeleccionarTipoExpediente(int& Codigo, bool& Acepta)
{
    // The picker is a local, modal dialog: exec() returns once it is accepted or rejected, and the
    // picker is destroyed when the function returns.
    TfrmSeleccionaExpediente f;
    f.exec();
    const int codigo = f.codigoActual();
    // The code is copied even after a cancel, but only when the grid stood on a row.
    if (codigo >= 0) Codigo = codigo;
    // Accepting an empty list chooses nothing.
    Acepta = f.lAcepta && codigo >= 0;
}
