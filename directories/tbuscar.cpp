// The search dialog of the directories; see tbuscar.h.
#include "tbuscar.h"
#include "ui_tbuscar.h"

#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {

// The search box shows every letter as a capital, typed or pasted.
class ValidadorMayusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};

} // namespace

TTfrmBuscar::TTfrmBuscar(const DescripcionBusqueda& descripcion, QWidget* parent)
    : TFormIdioma(parent), ui(std::make_unique<Ui::TTfrmBuscar>()), m_desc(descripcion)
{
    ui->setupUi(this);
    if (!m_desc.ventana.isEmpty()) setObjectName(m_desc.ventana);
    if (!m_desc.titulo.isEmpty()) setWindowTitle(m_desc.titulo);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    m_qrybuscar = new Consulta(this, QStringLiteral("qrybuscar"));
    m_qrybuscar->setBase(m_desc.base);
    m_qrybuscar->setSql(m_desc.sql);

    RejillaDatos* g = ui->cxGrid1;
    g->setConsulta(m_qrybuscar);
    g->setColumnas(m_desc.columnas);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(g, &RejillaDatos::dobleClic, this, [this](int) { FlatButton1Click(); });

    // A new dialog offers no field until its show step fills them.
    for (TReg& r : CamposBusqueda) r.Texto.clear();
    ui->cbCampos->clear();

    ui->edBuscar->setValidator(new ValidadorMayusculas(ui->edBuscar));
    ui->edBuscar->installEventFilter(this);
    connect(ui->edBuscar, &QLineEdit::textChanged, this, &TTfrmBuscar::edBuscarChange);
    connect(ui->cbCampos, &QComboBox::currentIndexChanged, this, &TTfrmBuscar::cbCamposChange);
    connect(ui->FlatButton1, &QAbstractButton::clicked, this, &TTfrmBuscar::FlatButton1Click);
    connect(ui->FlatButton2, &QAbstractButton::clicked, this, &TTfrmBuscar::FlatButton2Click);
    connect(ui->FlaTcxButton4, &QAbstractButton::clicked, this, &TTfrmBuscar::FlaTcxButton4Click);

    ui->FlaTcxButton4->setVisible(m_desc.conAlta);
    ui->FlaTcxButton4->setEnabled(m_desc.conAlta && static_cast<bool>(m_desc.alta));
    ui->FlaTcxButton4->setToolTip(m_desc.pistaAlta);
    if (!m_desc.conBusqueda) {
        ui->cbCampos->hide();
        ui->edBuscar->hide();
    }
}

TTfrmBuscar::~TTfrmBuscar() = default;

RejillaDatos* TTfrmBuscar::cxGrid1() const { return ui->cxGrid1; }
QComboBox* TTfrmBuscar::cbCampos() const { return ui->cbCampos; }
QLineEdit* TTfrmBuscar::edBuscar() const { return ui->edBuscar; }
QPushButton* TTfrmBuscar::FlatButton1() const { return ui->FlatButton1; }
QPushButton* TTfrmBuscar::FlatButton2() const { return ui->FlatButton2; }
QPushButton* TTfrmBuscar::FlaTcxButton4() const { return ui->FlaTcxButton4; }

void TTfrmBuscar::FormShow()
{
    TFormIdioma::FormShow();
    if (m_preparado) return;
    try {
        if (!m_desc.conBusqueda) {
            if (!m_qrybuscar->activa()) m_qrybuscar->abrir();
            m_preparado = true;
        } else {
            // The kind's searchable fields, from entry 0 upward.
            for (int i = 0; i < MaxCampos && i < m_desc.campos.size(); ++i) CamposBusqueda[static_cast<size_t>(i)] = m_desc.campos.at(i);

            // The designed text splits at its ORDER BY: conditions go between the two parts.
            const busqueda::PartesConsulta partes = busqueda::partirEnOrden(m_qrybuscar->sql());
            m_cadenaSql = partes.cadenaSql;
            m_cadenaOrden = partes.cadenaOrden;

            m_qrybuscar->abrir(); // every row of the kind, in the designed order
            m_preparado = true;
            RellenaCombo();
            cbCamposChange();
            ui->edBuscar->setFocus();
        }
    } catch (const fb::ErrorBD& e) {
        mostrarError(e.mensaje());
    } catch (const ErrorConsulta& e) {
        mostrarError(e.mensaje());
    }
    QHeaderView* h = ui->cxGrid1->horizontalHeader();
    if (m_desc.columnaElastica >= 0 && m_desc.columnaElastica < h->count())
        h->setSectionResizeMode(m_desc.columnaElastica, QHeaderView::Stretch);
}

void TTfrmBuscar::RellenaCombo()
{
    QSignalBlocker bloqueo(ui->cbCampos);
    ui->cbCampos->clear();
    for (const TReg& r : CamposBusqueda)
        if (!r.Texto.isEmpty()) ui->cbCampos->addItem(r.Texto);
    if (ui->cbCampos->count() > 0) ui->cbCampos->setCurrentIndex(0);
}

const DefCampo* TTfrmBuscar::defCampoElegido() const
{
    const int i = ui->cbCampos->currentIndex();
    if (i < 0 || i >= MaxCampos) return nullptr;
    const int c = m_qrybuscar->indiceCampo(CamposBusqueda[static_cast<size_t>(i)].Fieldname);
    return c >= 0 ? &m_qrybuscar->defCampo(c) : nullptr;
}

bool TTfrmBuscar::campoEntero() const
{
    const DefCampo* d = defCampoElegido();
    return d && busqueda::claseColumna(*d) == busqueda::ClaseColumna::Entero;
}

void TTfrmBuscar::cbCamposChange()
{
    ui->edBuscar->clear(); // with text in it, emptying it searches again
    ui->edBuscar->setFocus();
    const DefCampo* d = defCampoElegido();
    const int largo = d ? busqueda::largoBusqueda(*d) : 0;
    ui->edBuscar->setMaxLength(largo > 0 ? largo : 32767);
}

void TTfrmBuscar::edBuscarChange() { Localiza(); }

void TTfrmBuscar::Localiza()
{
    if (!m_preparado || !m_desc.conBusqueda) return;
    const int i = ui->cbCampos->currentIndex();
    if (i < 0 || i >= MaxCampos) return;
    const QString columna = CamposBusqueda[static_cast<size_t>(i)].Fieldname;
    const DefCampo* d = defCampoElegido();
    const busqueda::ClaseColumna clase = d ? busqueda::claseColumna(*d) : busqueda::ClaseColumna::Otra;

    // The text travels as a parameter. A text column matches anywhere inside the value and
    // whatever its capitals; any other column matches at the start of its value written out
    // (12 finds 12, 120, 1200...). An empty box lists every row again.
    const busqueda::CondicionBusqueda c = busqueda::condicionBusqueda(columna, clase, ui->edBuscar->text());
    const QString sql = busqueda::unirConsulta(m_cadenaSql, c.condicion, m_cadenaOrden);
    const QString& patron = c.patron;
    try {
        m_qrybuscar->cerrar();
        m_qrybuscar->setSql(sql);
        m_qrybuscar->setParametro(ParametroBusqueda, patron);
        m_qrybuscar->abrir();
    } catch (const fb::ErrorBD& e) {
        mostrarError(e.mensaje());
    } catch (const ErrorConsulta& e) {
        mostrarError(e.mensaje());
    }
}

bool TTfrmBuscar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == ui->edBuscar && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FlatButton1Click();
            return true;
        }
        // In a code only digits are typed: any other character deletes the one before the
        // cursor, as backspace does. Editing keys and shortcuts (copy, paste...) still work.
        if (campoEntero() && !k->text().isEmpty()) {
            if (busqueda::teclaEnCampoEntero(k->text().at(0)) == QChar(8) && k->text().at(0) != QChar(8)) {
                ui->edBuscar->backspace();
                return true;
            }
        }
    }
    return TFormIdioma::eventFilter(objeto, evento);
}

void TTfrmBuscar::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        FlatButton2Click();
        return;
    }
    TFormIdioma::keyPressEvent(e);
}

void TTfrmBuscar::reject()
{
    m_btnAceptar = false;
    TFormIdioma::reject();
}

void TTfrmBuscar::FlatButton1Click()
{
    // An empty list chooses nothing: the dialog stays open.
    if (!m_qrybuscar->activa() || m_qrybuscar->vacia()) return;
    m_btnAceptar = true;
    accept();
}

void TTfrmBuscar::FlatButton2Click() { reject(); }

void TTfrmBuscar::FlaTcxButton4Click()
{
    if (!m_desc.alta) return;
    int codigo = 0;
    bool acepta = false;
    try {
        m_desc.alta(codigo, acepta);
    } catch (const fb::ErrorBD& e) {
        mostrarError(e.mensaje());
        return;
    } catch (const ErrorConsulta& e) {
        mostrarError(e.mensaje());
        return;
    }
    if (!acepta) return;
    // The list is read again with its filter; the new row becomes current when the filter shows
    // it (standing on it at once, the list read behind it), otherwise the current row stays
    // where it was.
    m_qrybuscar->desactivarControles();
    try {
        if (!m_qrybuscar->irAClave({{QStringLiteral("CODIGO"), codigo}})) m_qrybuscar->refrescar();
    } catch (const fb::ErrorBD& e) {
        m_qrybuscar->activarControles();
        mostrarError(e.mensaje());
        return;
    } catch (const ErrorConsulta& e) {
        m_qrybuscar->activarControles();
        mostrarError(e.mensaje());
        return;
    }
    m_qrybuscar->activarControles();
    ui->edBuscar->setFocus();
}

QString TTfrmBuscar::valorElegido(const QString& campo)
{
    if (!m_desc.camposDevueltos.isEmpty() && !m_desc.camposDevueltos.contains(campo, Qt::CaseInsensitive))
        throw ErrorConsulta(QStringLiteral("%1: no existe el campo '%2'").arg(m_qrybuscar->objectName(), campo));
    return m_qrybuscar->campo(campo).texto();
}

void TTfrmBuscar::mostrarError(const QString& texto) { MostrarMensaje(texto, mtError, mbOk); }

void EjecutarBusqueda(TTfrmBuscar& dialogo, QString& Campo, bool& Acepta)
{
    Acepta = false;
    dialogo.exec();
    if (dialogo.btnAceptar()) {
        QString error;
        try {
            const QString valor = dialogo.valorElegido(Campo);
            Campo = valor;
            Acepta = true;
        } catch (const ErrorConsulta& e) {
            error = e.mensaje();
        } catch (const fb::ErrorBD& e) {
            error = e.mensaje();
        }
        if (!Acepta) MostrarMensaje(QStringLiteral("Ha ocurrido el siguiente error ") + error, mtError, mbOk);
    }
    dialogo.qrybuscar()->cerrar();
}
