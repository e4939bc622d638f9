// The binder of controls to fields: see enlazador.h.
#include "enlazador.h"

#include "core/ui/mensajes.h"
#include "core/util/formato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Copies the text and cuts only trailing plain spaces; leading spaces and other whitespace stay.
// For example, "AB  " becomes "AB" and "   " becomes an empty string.
QString sinEspaciosFinales(QString s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    s.truncate(n);
    return s;
}

} // namespace

// The data set's change notice drives every redisplay. An empty field name from it means that all
// controls are shown again.
Enlazador::Enlazador(Consulta* consulta, QObject* padre) : QObject(padre), m_q(consulta)
{
    connect(consulta, &Consulta::datosCambiados, this, &Enlazador::datosCambiados);
}

// A null value always shows as empty. Flotante fields go through the amount format, a zero date
// shows as empty rather than as a date, and text columns lose their trailing spaces. Every other
// type shows its plain text.
QString Enlazador::textoVisible(const ValorCampo& v)
{
    if (v.esNulo()) return {};
    switch (v.def().tipo) {
    case fb::Tipo::Flotante:
        return formatearImporte(v.moneda());
    case fb::Tipo::Fecha:
        return v.fechaVacia() ? QString() : v.texto();
    case fb::Tipo::Texto:
        return sinEspaciosFinales(v.texto());
    default:
        return v.texto();
    }
}

// Gives null when there is no data set or the field is unknown to it. Otherwise it points at the
// data set's own definition, so callers must not keep the pointer past a reopen.
const DefCampo* Enlazador::def(const QString& campo) const
{
    if (!m_q) return nullptr;
    const int i = m_q->indiceCampo(campo);
    return i >= 0 ? &m_q->defCampo(i) : nullptr;
}

void Enlazador::anadir(QWidget* control, const QString& campo, std::function<void(const ValorCampo&)> mostrarValor)
{
    // The field name is stored upper-cased because datosCambiados upper-cases the incoming name
    // before comparing. The control is shown at once so it never starts out blank.
    m_enlaces.push_back({control, campo.toUpper(), std::move(mostrarValor)});
    mostrar(m_enlaces.back());
}

void Enlazador::mostrar(const Enlace& e)
{
    // The control being written is skipped so the change notice caused by its own write cannot
    // overwrite what the user is typing, or move the cursor.
    if (!e.control || e.control == m_escribiendo) return;
    // An unknown field is shown with this static empty definition and a null value. Being static,
    // the reference held by the value stays valid.
    static const DefCampo sinCampo;
    const DefCampo* d = def(e.campo);
    // With no active data set or no current row, every control shows null.
    const bool hayFila = m_q && m_q->activa() && m_q->filaActual() >= 0 && d;
    const ValorCampo v(d ? *d : sinCampo, hayFila ? m_q->valor(e.campo) : QVariant());
    // The flag is raised while the control is filled, so that change signals fired by the filling
    // are not written back. The earlier value is restored, which keeps nested displays correct.
    const bool antes = m_mostrando;
    m_mostrando = true;
    e.mostrar(v);
    m_mostrando = antes;
}

void Enlazador::datosCambiados(const QString& campo)
{
    const QString c = campo.toUpper();
    // Links whose controls were destroyed are dropped before the loop, so each display call sees a
    // live control.
    std::erase_if(m_enlaces, [](const Enlace& e) { return e.control.isNull(); });
    for (const Enlace& e : m_enlaces)
        if (c.isEmpty() || e.campo == c) mostrar(e);
}

void Enlazador::refrescar() { datosCambiados(QString()); }

bool Enlazador::escribir(QWidget* control, const QString& campo, const QVariant& valor)
{
    // A change fired while a control is being filled is only an echo of the data set, so it is
    // refused here.
    if (m_mostrando) return false;
    bool ok = false;
    QString error;
    if (m_q && m_q->activa()) {
        // This marks the control for the notice that setValor raises, so that mostrar leaves it
        // alone.
        m_escribiendo = control;
        try {
            // A browsing row is put into edit before the first write.
            if (!m_q->editando()) m_q->editar();
            m_q->campo(campo).setValor(valor);
            ok = true;
        } catch (const fb::ErrorBD& e) {
            error = e.mensaje();
        } catch (const ErrorConsulta& e) {
            error = e.mensaje();
        } catch (const Abortar&) {
        }
        m_escribiendo = nullptr;
    }
    // On any failure, including an inactive data set or a silent Abortar, each link of this
    // control shows the stored value again. A message appears only when the data set gave one.
    if (!ok) {
        for (const Enlace& e : m_enlaces)
            if (e.control == control) mostrar(e);
        if (!error.isEmpty()) MostrarMensaje(error, mtError, mbOk);
    }
    return ok;
}

void Enlazador::enlazar(QLineEdit* control, const QString& campo, Opciones opciones)
{
    control->setReadOnly(opciones.testFlag(SoloLectura));
    anadir(control, campo, [this, control, campo](const ValorCampo& v) {
        // The box's length is set from the declared size of a text column.
        if (v.def().tipo == fb::Tipo::Texto && v.def().longitud > 0) control->setMaxLength(v.def().longitud);
        // A short text (a reference, a code) is seen whole: the box is never narrower than it.
        if (v.def().tipo == fb::Tipo::Texto && v.def().longitud > 0 && v.def().longitud <= 15
            && control->maximumWidth() == QWIDGETSIZE_MAX) {
            // The box fits that many capital Ns plus 14 pixels. For a length of 6, that is the
            // width of "NNNNNN" plus 14.
            const int ancho = control->fontMetrics().horizontalAdvance(QString(v.def().longitud, QLatin1Char('N'))) + 14;
            if (control->minimumWidth() < ancho) control->setMinimumWidth(ancho);
        }
        // The validator is installed once; a validator already set by the window is kept.
        if ((v.def().tipo == fb::Tipo::Entero || v.def().tipo == fb::Tipo::Entero64) && !control->validator())
            control->setValidator(new QIntValidator(control));
        const QString t = textoVisible(v);
        // The text is replaced only when it differs, since setText would move the cursor to the
        // end.
        if (control->text() != t) control->setText(t);
        Q_UNUSED(campo);
    });
    // textEdited comes only from the user's typing, so the setText below does not start the
    // handler again.
    connect(control, &QLineEdit::textEdited, this, [this, control, campo, opciones](const QString& texto) {
        QString t = texto;
        if (opciones.testFlag(Mayusculas) && t != t.toUpper()) {
            t = t.toUpper();
            const int pos = control->cursorPosition();
            control->setText(t);
            control->setCursorPosition(pos);
        }
        escribir(control, campo, t);
    });
}

void Enlazador::enlazar(QPlainTextEdit* control, const QString& campo, Opciones opciones)
{
    control->setReadOnly(opciones.testFlag(SoloLectura));
    anadir(control, campo, [control](const ValorCampo& v) {
        const QString t = v.texto();
        if (control->toPlainText() != t) control->setPlainText(t);
    });
    connect(control, &QPlainTextEdit::textChanged, this, [this, control, campo, opciones] {
        // textChanged also fires on setPlainText, so fills and read-only memos are ignored here.
        if (m_mostrando || control->isReadOnly()) return;
        QString t = control->toPlainText();
        if (opciones.testFlag(Mayusculas) && t != t.toUpper()) {
            const int pos = control->textCursor().position();
            // The blocker stops the upper-cased text from raising textChanged again. The cursor is
            // clamped because the new text may be shorter.
            const QSignalBlocker b(control);
            t = t.toUpper();
            control->setPlainText(t);
            QTextCursor c = control->textCursor();
            c.setPosition(std::min(pos, static_cast<int>(t.size())));
            control->setTextCursor(c);
        }
        // A text column keeps its declared length.
        const DefCampo* d = def(campo);
        if (d && d->tipo == fb::Tipo::Texto && d->longitud > 0 && t.size() > d->longitud) {
            const QSignalBlocker b(control);
            // RecortarTexto is given the declared length, and the result is read back so the data
            // set gets exactly what the memo holds.
            RecortarTexto(control, d->longitud);
            t = control->toPlainText();
        }
        escribir(control, campo, t);
    });
}

void Enlazador::enlazar(QCheckBox* control, const QString& campo, const QString& marcado, const QString& desmarcado)
{
    anadir(control, campo, [control, marcado](const ValorCampo& v) {
        // The box is ticked only when the trimmed text equals the ticked value exactly. Null or
        // any other text shows it unticked.
        control->setChecked(v.texto().trimmed() == marcado);
    });
    // clicked comes from the user only, so setChecked during a fill writes nothing.
    connect(control, &QCheckBox::clicked, this, [this, control, campo, marcado, desmarcado](bool activa) {
        escribir(control, campo, activa ? marcado : desmarcado);
    });
}

void Enlazador::enlazar(QComboBox* control, const QString& campo)
{
    anadir(control, campo, [control](const ValorCampo& v) {
        // A text column keeps its declared length.
        if (control->isEditable() && control->lineEdit() && v.def().tipo == fb::Tipo::Texto && v.def().longitud > 0)
            control->lineEdit()->setMaxLength(v.def().longitud);
        const QString t = sinEspaciosFinales(v.texto());
        // The blocker keeps the fill from raising the combo's own signals. In a fixed list, a text
        // that is not found gives index -1, which clears the choice.
        const QSignalBlocker b(control);
        const int i = control->findText(t);
        if (control->isEditable()) control->setEditText(t);
        else control->setCurrentIndex(i);
    });
    connect(control, qOverload<int>(&QComboBox::activated), this, [this, control, campo] {
        escribir(control, campo, control->currentText());
    });
    if (control->isEditable() && control->lineEdit())
        connect(control->lineEdit(), &QLineEdit::textEdited, this, [this, control, campo](const QString& t) {
            escribir(control, campo, t);
        });
}

void Enlazador::enlazar(ComboBusqueda* control, const QString& campo)
{
    anadir(control, campo, [control](const ValorCampo& v) { control->setClave(v.valor()); });
    connect(control, &ComboBusqueda::claveEditada, this, [this, control, campo](const QVariant& clave) {
        escribir(control, campo, clave);
    });
}

void Enlazador::enlazar(EditorFecha* control, const QString& campo, FechaVacia vacia)
{
    anadir(control, campo, [control](const ValorCampo& v) {
        const QDate d = v.fechaVacia() ? QDate() : v.fecha();
        // Both null and the zero date show as an empty box. An empty value is set again when the
        // box is not yet empty, even though the dates compare equal.
        if (control->fecha() != d || (d.isNull() && !control->vacia())) control->setFecha(d);
    });
    connect(control, &EditorFecha::fechaEditada, this, [this, control, campo, vacia](const QDate& d) {
        // A chosen date is written at midnight. An emptied box writes the zero date or null,
        // depending on the option.
        if (d.isValid()) escribir(control, campo, QDateTime(d, QTime(0, 0)));
        else escribir(control, campo, vacia == FechaVacia::Cero ? QVariant(fb::fechaCero()) : QVariant());
    });
}

void Enlazador::enlazar(EditorImporte* control, const QString& campo)
{
    anadir(control, campo, [control](const ValorCampo& v) {
        // A null amount empties the box instead of showing zero.
        if (v.esNulo()) control->setVacio();
        else control->setImporte(v.moneda());
    });
    connect(control, &EditorImporte::importeEditado, this, [this, control, campo](Currency c) {
        escribir(control, campo, QVariant::fromValue(c));
    });
}

void Enlazador::enlazar(EditorCuenta* control, const QString& campo)
{
    anadir(control, campo, [control](const ValorCampo& v) { control->setCuenta(v.texto()); });
    connect(control, &EditorCuenta::cuentaEditada, this, [this, control, campo](const QString& cuenta) {
        escribir(control, campo, cuenta);
    });
}

void Enlazador::enlazar(QSpinBox* control, const QString& campo)
{
    anadir(control, campo, [control](const ValorCampo& v) { control->setValue(v.entero()); });
    connect(control, qOverload<int>(&QSpinBox::valueChanged), this, [this, control, campo](int valor) {
        // valueChanged also fires for setValue, so writing is skipped while the box is filled.
        if (!m_mostrando) escribir(control, campo, valor);
    });
}

void Enlazador::enlazar(EditorImagen* control, const QString& campo)
{
    anadir(control, campo, [control](const ValorCampo& v) { control->setDatos(v.bytes()); });
    connect(control, &EditorImagen::datosEditados, this, [this, control, campo](const QByteArray& datos) {
        // Empty image data is written as null.
        escribir(control, campo, datos.isEmpty() ? QVariant() : QVariant(datos));
    });
}

void Enlazador::enlazar(QLabel* control, const QString& campo)
{
    // A label only shows its field; it never writes.
    anadir(control, campo, [control](const ValorCampo& v) { control->setText(textoVisible(v)); });
}

void Enlazador::enlazar(QWidget* control, const QString& campo, std::function<void(const ValorCampo&)> mostrarValor)
{
    anadir(control, campo, std::move(mostrarValor));
}
