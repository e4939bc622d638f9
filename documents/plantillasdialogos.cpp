// The chooser, the field picker and the name prompt; see plantillasdialogos.h.
#include "plantillasdialogos.h"
#include "ui_plantillascampo.h"
#include "ui_plantillasfichero.h"

#include "documents/plantillas.h"

#include "core/ui/mensajes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QValidator>

namespace {

// Lists the data source's templates through the codfuente parameter, leaving out templates 1 to 3,
// sorted by description, from the Informes base. The three fields CODLISTADO, DESCRIP and
// NOMBRECORTO are returned.
DescripcionBusqueda descripcionPlantillas()
{
    DescripcionBusqueda d;
    d.ventana = QStringLiteral("frmbuscaPlantilla");
    d.titulo = QStringLiteral("Seleccione una plantilla");
    d.sql = QStringLiteral("select * from LIST_INFORME where codfuente =:codfuente and codlistado <> 1 and codlistado <> 2 "
                           "and codlistado <> 3 order by descrip ");
    d.base = Consulta::Base::Informes;
    d.columnas = {{.campo = QStringLiteral("DESCRIP"), .titulo = QStringLiteral("Nombre de la plantilla")}};
    d.columnaElastica = 0;
    d.camposDevueltos = {QStringLiteral("CODLISTADO"), QStringLiteral("DESCRIP"), QStringLiteral("NOMBRECORTO")};
    d.conBusqueda = false;
    return d;
}

// Capitals as they are typed or pasted.
class ValidadorMayusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Capitalizes the text in place and accepts any text, so nothing typed is refused; the cursor
    // position is ignored.
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};

} // namespace

// ---------------------------------------------------------------- chooser

TfrmbuscaPlantilla::TfrmbuscaPlantilla(int codFuente, QWidget* parent) : TTfrmBuscar(descripcionPlantillas(), parent)
{
    // Binds the data source, so the chooser lists only its templates.
    qrybuscar()->setParametro(QStringLiteral("codfuente"), codFuente);
    resize(460, 380);
}

void BuscaPlantilla(QString& campo, int codFuente, bool& acepta)
{
    TfrmbuscaPlantilla f(codFuente);
    // EjecutarBusqueda fills campo and acepta as BuscaPlantilla's contract in plantillas.h
    // describes.
    EjecutarBusqueda(f, campo, acepta);
}

// ---------------------------------------------------------------- field picker

TdlgSeleccionarCampo::TdlgSeleccionarCampo(int codFuente, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TdlgSeleccionarCampo>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dlgSeleccionarCampo"));
    // The decimals change with the arrows only.
    if (auto* ed = ui->udDecimales->findChild<QLineEdit*>()) {
        // The spin box's own line edit is made read-only and given the name edDecimales.
        ed->setReadOnly(true);
        ed->setObjectName(QStringLiteral("edDecimales"));
    }
    // Field descriptions of the data source from the Informes base, ordered by nombre rather than
    // by the description shown.
    qrCampos = new Consulta(this, QStringLiteral("qrCampos"));
    qrCampos->setBase(Consulta::Base::Informes);
    qrCampos->setSql(QStringLiteral("select descrip from list_campos where codfuente = :codfuente order by nombre"));
    qrCampos->setParametro(QStringLiteral("codfuente"), codFuente);
    connect(ui->btnAceptar, &QPushButton::clicked, this, &TdlgSeleccionarCampo::aceptar);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click accepts directly, without aceptar's check.
    connect(ui->lbCampos, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

TdlgSeleccionarCampo::~TdlgSeleccionarCampo() = default;

QListWidget* TdlgSeleccionarCampo::lbCampos() const { return ui->lbCampos; }
QCheckBox* TdlgSeleccionarCampo::chTotal() const { return ui->chTotal; }
QSpinBox* TdlgSeleccionarCampo::udDecimales() const { return ui->udDecimales; }
QPushButton* TdlgSeleccionarCampo::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TdlgSeleccionarCampo::btnCancelar() const { return ui->btnCancelar; }

// Maps the date-format letter to its button; any other letter gives null.
QRadioButton* TdlgSeleccionarCampo::rbFormato(QChar letra) const
{
    if (letra == u'C') return ui->rbCorto;
    if (letra == u'L') return ui->rbLargo;
    if (letra == u'H') return ui->rbHora;
    return nullptr;
}

void TdlgSeleccionarCampo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The list is filled on the first show only, so showing the dialog again adds no duplicates.
    // The query is closed once its rows are copied.
    if (m_lleno) return;
    m_lleno = true;
    qrCampos->abrir();
    qrCampos->leerTodo();
    for (int i = 0; i < qrCampos->filasLeidas(); ++i) ui->lbCampos->addItem(qrCampos->valorEn(i, 0).toString());
    qrCampos->cerrar();
}

// The field chosen: the one selected (a list that only has the focus has chosen nothing).
static QListWidgetItem* elegido(QListWidget* lista)
{
    const QList<QListWidgetItem*> s = lista->selectedItems();
    return s.isEmpty() ? nullptr : s.first();
}

void TdlgSeleccionarCampo::aceptar()
{
    // Accepting needs a selected field; otherwise the user is told and the dialog stays open.
    if (!elegido(ui->lbCampos)) {
        MostrarMensaje(QStringLiteral("Debe seleccionar un campo"), mtInformacion, mbOk);
        return;
    }
    accept();
}

QString TdlgSeleccionarCampo::texto() const
{
    QListWidgetItem* campo = elegido(ui->lbCampos);
    // Empty unless the dialog was accepted with a field selected.
    if (result() != QDialog::Accepted || !campo) return {};
    QChar letra;
    for (QRadioButton* r : {ui->rbCorto, ui->rbLargo, ui->rbHora})
        if (r->isChecked()) letra = r->text().at(0);
    return TextoCampoSeleccionado(campo->text(), ui->chTotal->isChecked(), ui->udDecimales->value(), letra);
}

QString TextoCampoSeleccionado(const QString& campo, bool total, int decimales, QChar formatoFecha)
{
    // For example, (" IMPORTE ", true, 2, null) gives "$TOTAL(IMPORTE,2)", and ("FECHAALTA",
    // false, 0, 'L') gives "FECHAALTA,L". The field is trimmed first.
    QString t;
    if (total) t += QStringLiteral("$TOTAL(");
    t += campo.trimmed();
    if (decimales > 0) t += QLatin1Char(',') + QString::number(decimales);
    if (!formatoFecha.isNull()) t += QLatin1Char(',') + formatoFecha;
    if (total) t += QLatin1Char(')');
    return t.trimmed();
}

QString seleccionarCampo(int codFuente)
{
    TdlgSeleccionarCampo d(codFuente);
    // texto is read after exec, so a cancelled picker returns empty.
    d.exec();
    return d.texto();
}

// ---------------------------------------------------------------- name prompt

TfrmFichero::TfrmFichero(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmFichero>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFichero"));
    // The window keeps only its title and close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->edNombre->setValidator(new ValidadorMayusculas(ui->edNombre));
    connect(ui->btnAceptar, &QPushButton::clicked, this, &TfrmFichero::aceptar);
    connect(ui->btnCancelar, &QPushButton::clicked, this, [this] {
        // Cancelar clears lAcepta, so PideNombreFichero reports a refusal.
        lAcepta = false;
        reject();
    });
}

TfrmFichero::~TfrmFichero() = default;

QLineEdit* TfrmFichero::edNombre() const { return ui->edNombre; }
QPushButton* TfrmFichero::btnAceptar() const { return ui->btnAceptar; }
QPushButton* TfrmFichero::btnCancelar() const { return ui->btnCancelar; }

void TfrmFichero::aceptar()
{
    // Both checks run on the trimmed name, while PideNombreFichero hands back the box's text as it
    // stands. After a refusal the focus returns to the box and the dialog stays open.
    const QString nombre = ui->edNombre->text();
    if (nombre.trimmed().isEmpty()) {
        MostrarMensaje(QStringLiteral("Debe indicar el nombre del documento"), mtInformacion, mbOk);
        ui->edNombre->setFocus();
        return;
    }
    const QString problema = ProblemaNombreFichero(nombre.trimmed());
    if (!problema.isEmpty()) {
        MostrarMensaje(problema, mtInformacion, mbOk);
        ui->edNombre->setFocus();
        return;
    }
    lAcepta = true;
    accept();
}

QString ProblemaNombreFichero(const QString& nombre)
{
    // Slashes are checked first, so "../X" is refused for its slash, not for its leading dot. An
    // empty name passes here; aceptar refuses it before calling this.
    if (nombre.contains(u'/') || nombre.contains(u'\\'))
        return QStringLiteral("El nombre del documento no puede contener los caracteres / ni \\");
    if (nombre.startsWith(u'.')) return QStringLiteral("El nombre del documento no puede empezar por un punto");
    for (const QChar c : nombre)
        if (c.category() == QChar::Other_Control) return QStringLiteral("El nombre del documento contiene caracteres no válidos");
    return {};
}

void PideNombreFichero(QString& nombre, bool& acepta)
{
    TfrmFichero f;
    f.exec();
    // acepta comes from lAcepta, which only aceptar sets true and Cancelar sets false.
    nombre = f.edNombre()->text();
    acepta = f.lAcepta;
}
