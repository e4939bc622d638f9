// The appointment editor; see agendaeditor.h.
#include "agendaeditor.h"
#include "ui_agendaeditor.h"

#include "agendadatos.h"

#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/ui/mensajes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

// Only aceptar() writes this, so it holds the client of the editor that was last accepted until
// the agenda's save reads it; 0 means no client was shown in the box.
int CodClienteCita = 0;

namespace {

// Builds a 14×14 swatch filled with the label's colour and framed in dark grey: with the default
// pen, drawRect(0, 0, 13, 13) covers pixels 0 to 13, so the frame lies on the outer edge.
QIcon muestraColor(const QColor& c)
{
    QPixmap p(14, 14);
    p.fill(c);
    QPainter pintor(&p);
    pintor.setPen(Qt::darkGray);
    pintor.drawRect(0, 0, 13, 13);
    return QIcon(p);
}

} // namespace

// Works on a copy of the appointment; the place starts as the stored one, trimmed, and from then
// on follows only the visit-type box's key.
TfrmEditorCita::TfrmEditorCita(const agenda::Cita& cita, Consulta* qryClientes, int intervaloCitas, bool ocurrencia, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmEditorCita>()), m_cita(cita), m_lugar(cita.lugar.trimmed()), m_ocurrencia(ocurrencia)
{
    setObjectName(QStringLiteral("frmEditorCita"));
    ui->setupUi(this);
    // A new appointment ends INTERVALO_CITAS minutes after its start.
    if (m_cita.id <= 0 && !m_cita.todoElDia()) m_cita.fin = FinPorDefecto(m_cita.inicio, intervaloCitas);

    // The public members point at the form's widgets, which setupUi gave this dialog as parent, so
    // the agenda window can reach them without the form class.
    edAsunto = ui->edAsunto;
    teLocation = ui->teLocation;
    cbNombre = ui->cbNombre;
    edFechaInicio = ui->edFechaInicio;
    edHoraInicio = ui->edHoraInicio;
    edFechaFin = ui->edFechaFin;
    edHoraFin = ui->edHoraFin;
    chkTodoElDia = ui->chkTodoElDia;
    cbEtiqueta = ui->cbEtiqueta;
    cbEstado = ui->cbEstado;
    chkAviso = ui->chkAviso;
    edMinutosAviso = ui->edMinutosAviso;
    cbRepeticion = ui->cbRepeticion;
    edIntervalo = ui->edIntervalo;
    // Box i stands for weekday number i + 1: the loading loop checks chkDias[d - 1] for each day d
    // of the rule, and cita() appends i + 1 for each checked box.
    QCheckBox* const dias[7] = {ui->chkDia1, ui->chkDia2, ui->chkDia3, ui->chkDia4, ui->chkDia5, ui->chkDia6, ui->chkDia7};
    std::copy(std::begin(dias), std::end(dias), std::begin(chkDias));
    edVeces = ui->edVeces;
    chkHasta = ui->chkHasta;
    edHasta = ui->edHasta;
    edMensaje = ui->edMensaje;
    bOk = ui->bOk;
    bCancelar = ui->bCancelar;
    bEliminar = ui->bEliminar;

    // Parented to the dialog; showEvent() closes it and has the visit-type box read it again when
    // the dialog is first shown.
    qryTipoVisita = new Consulta(this, QStringLiteral("qryTipoVisita"));
    qryTipoVisita->setSql(QStringLiteral("select * from tipos_visitas order by descripcion"));
    teLocation->setLista(qryTipoVisita, QStringLiteral("DESCRIPCION"), {QStringLiteral("DESCRIPCION")});
    cbNombre->setLista(qryClientes, QStringLiteral("CODIGO"), {QStringLiteral("APEYNOM")});
    // The first item is "no label", so the box's index is the label's index plus one: cita() turns
    // index 0 into no label (0 - 1 = -1) and index k into etiquetas()[k - 1].
    cbEtiqueta->addItem(agenda::textoSinEtiqueta());
    for (const agenda::Etiqueta& e : agenda::etiquetas()) cbEtiqueta->addItem(muestraColor(agenda::colorDesdeBgr(e.bgr)), e.texto);
    cbEstado->addItems(agenda::textosEstado());
    // For a single occurrence the repetition group is hidden, and cita() then leaves the rule and
    // kind as they were.
    ui->gbRepeticion->setVisible(!ocurrencia);
    // Only a stored appointment (id > 0) can be deleted; a new one has nothing to delete.
    bEliminar->setVisible(m_cita.id > 0);

    connect(bOk, &QPushButton::clicked, this, &TfrmEditorCita::bOkClick);
    connect(bCancelar, &QPushButton::clicked, this, &TfrmEditorCita::bCancelarClick);
    connect(bEliminar, &QPushButton::clicked, this, &TfrmEditorCita::bEliminarClick);

    // The texts hold what their columns hold.
    edAsunto->setMaxLength(kLargoTextoCita);
    LimitarTexto(edMensaje, kLargoTextoCita);

    // The values of the appointment.
    edAsunto->setText(m_cita.asunto);
    edFechaInicio->setDate(m_cita.inicio.date());
    edHoraInicio->setTime(m_cita.inicio.time());
    // An all-day appointment ends at 00:00 of the day after its last day; the editor shows that day.
    const QDateTime finMostrado = m_cita.todoElDia() && m_cita.fin > m_cita.inicio ? m_cita.fin.addDays(-1) : m_cita.fin;
    edFechaFin->setDate(finMostrado.date());
    edHoraFin->setTime(finMostrado.time());
    chkTodoElDia->setChecked(m_cita.todoElDia());
    cbEtiqueta->setCurrentIndex(agenda::indiceEtiqueta(m_cita.etiqueta) + 1);
    // A stored state outside 0..3 is clamped, so 7 shows as 3 and -1 as 0.
    cbEstado->setCurrentIndex(qBound(0, m_cita.estado, 3));
    chkAviso->setChecked(m_cita.conAviso());
    edMinutosAviso->setValue(m_cita.minutosAviso);
    edMensaje->setPlainText(m_cita.mensaje);
    // Only a pattern's rule is parsed; every other kind starts from what repeticionDesde gives for
    // no rule.
    const agenda::Repeticion r = agenda::repeticionDesde(m_cita.tipo == agenda::CitaPatron ? m_cita.regla : QString());
    // The frequency's enum value is the box's index, and cita() casts it back, so the items must
    // follow agenda::Frecuencia's order; habilitar() takes index 0 as no repetition.
    cbRepeticion->setCurrentIndex(static_cast<int>(r.frecuencia));
    edIntervalo->setValue(r.intervalo);
    for (int d : r.diasSemana) chkDias[d - 1]->setChecked(true);
    edVeces->setValue(r.veces);
    chkHasta->setChecked(r.hasta.isValid());
    // Without an end date the date box proposes three months after the start (10 January → 10
    // April); it reaches the rule only when the count is 0 and "until" is checked.
    edHasta->setDate(r.hasta.isValid() ? r.hasta : m_cita.inicio.date().addMonths(3));

    // Moving the start moves the end with it: the appointment keeps its length.
    m_inicioMostrado = QDateTime(edFechaInicio->date(), edHoraInicio->time());
    connect(edFechaInicio, &QDateEdit::dateChanged, this, &TfrmEditorCita::inicioMovido);
    connect(edHoraInicio, &QTimeEdit::timeChanged, this, &TfrmEditorCita::inicioMovido);

    // Every edit goes through marcar(); the initial values are set before these connections, and
    // showEvent() clears m_modificado afterwards, so loading never counts as a change.
    connect(edAsunto, &QLineEdit::textChanged, this, &TfrmEditorCita::marcar);
    for (QDateEdit* e : {edFechaInicio, edFechaFin, edHasta}) connect(e, &QDateEdit::dateChanged, this, &TfrmEditorCita::marcar);
    for (QTimeEdit* e : {edHoraInicio, edHoraFin}) connect(e, &QTimeEdit::timeChanged, this, &TfrmEditorCita::marcar);
    for (QCheckBox* c : {chkTodoElDia, chkAviso, chkHasta}) connect(c, &QCheckBox::toggled, this, &TfrmEditorCita::marcar);
    for (QCheckBox* c : chkDias) connect(c, &QCheckBox::toggled, this, &TfrmEditorCita::marcar);
    for (QComboBox* c : {cbEtiqueta, cbEstado, cbRepeticion}) connect(c, &QComboBox::currentIndexChanged, this, &TfrmEditorCita::marcar);
    for (QSpinBox* s : {edMinutosAviso, edIntervalo, edVeces}) connect(s, &QSpinBox::valueChanged, this, &TfrmEditorCita::marcar);
    connect(edMensaje, &QPlainTextEdit::textChanged, this, &TfrmEditorCita::marcar);
    // Choosing a client or a visit type marks the appointment modified.
    connect(cbNombre, &ComboBusqueda::claveEditada, this, &TfrmEditorCita::marcar);
    // The chosen visit type's key, trimmed, becomes m_lugar, which cita() writes as the place.
    connect(teLocation, &ComboBusqueda::claveEditada, this, [this](const QVariant& v) {
        m_lugar = v.toString().trimmed();
        marcar();
    });
}

TfrmEditorCita::~TfrmEditorCita() = default;

// The work after the base call runs only on the first show, while m_cargando is still true.
void TfrmEditorCita::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_cargando) return;
    // The visit types are read afresh; an existing appointment shows its client and visit type.
    qryTipoVisita->cerrar();
    teLocation->releer();
    if (m_cita.id > 0) {
        if (m_cita.cliente > 0) cbNombre->setClave(m_cita.cliente);
        teLocation->setClave(m_lugar.isEmpty() ? QVariant() : QVariant(m_lugar));
        // A stored place the visit-type list no longer holds leaves the box blank, so its text is
        // put back in the edit field instead of being lost.
        if (!m_lugar.isEmpty() && teLocation->currentText().trimmed().isEmpty()) teLocation->setEditText(m_lugar);
    }
    habilitar();
    m_cargando = false;
    m_modificado = false;
    cbNombre->setFocus();
}

// Shifts the end by as much as the start moved: start 10:00, end 10:30, start moved to 11:15 gives
// 4500 s, so the end becomes 11:45. m_inicioMostrado is updated before the early return, so each
// change is measured from the previous one.
void TfrmEditorCita::inicioMovido()
{
    const QDateTime inicio(edFechaInicio->date(), edHoraInicio->time());
    const qint64 desplazamiento = m_inicioMostrado.secsTo(inicio);
    m_inicioMostrado = inicio;
    if (desplazamiento == 0) return;
    const QDateTime fin = QDateTime(edFechaFin->date(), edHoraFin->time()).addSecs(desplazamiento);
    edFechaFin->setDate(fin.date());
    edHoraFin->setTime(fin.time());
}

void TfrmEditorCita::marcar()
{
    if (!m_cargando) m_modificado = true;
    habilitar();
}

// Enables only what the current choices use: hours unless all-day, reminder minutes with a
// reminder, interval and count with any repetition, weekdays for weekly only, and "until" only
// when the count is 0.
void TfrmEditorCita::habilitar()
{
    const bool todo = chkTodoElDia->isChecked();
    edHoraInicio->setEnabled(!todo);
    edHoraFin->setEnabled(!todo);
    edMinutosAviso->setEnabled(chkAviso->isChecked());
    const int f = cbRepeticion->currentIndex();
    edIntervalo->setEnabled(f > 0);
    for (QCheckBox* c : chkDias) c->setEnabled(f == static_cast<int>(agenda::Frecuencia::Semanal));
    edVeces->setEnabled(f > 0);
    chkHasta->setEnabled(f > 0 && edVeces->value() == 0);
    edHasta->setEnabled(chkHasta->isEnabled() && chkHasta->isChecked());
}

// Starts from the copy held since construction, so fields the editor does not show (ID, client,
// owner, kind) pass through unchanged.
agenda::Cita TfrmEditorCita::cita() const
{
    agenda::Cita c = m_cita;
    c.asunto = edAsunto->text();
    c.lugar = m_lugar;
    c.mensaje = edMensaje->toPlainText();
    const bool todo = chkTodoElDia->isChecked();
    // Only the all-day and reminder bits are replaced; any other option bits are kept.
    c.opciones = (c.opciones & ~(agenda::OpcionTodoElDia | agenda::OpcionAviso)) | (todo ? agenda::OpcionTodoElDia : 0) |
                 (chkAviso->isChecked() ? agenda::OpcionAviso : 0);
    // All-day is the reverse of the display: shown from the 3rd to the 4th, it is stored from the
    // 3rd 00:00 to the 5th 00:00.
    if (todo) {
        c.inicio = QDateTime(edFechaInicio->date(), QTime(0, 0));
        c.fin = QDateTime(edFechaFin->date().addDays(1), QTime(0, 0));
    } else {
        // Seconds are dropped, so 10:15:42 is stored as 10:15.
        c.inicio = QDateTime(edFechaInicio->date(), QTime(edHoraInicio->time().hour(), edHoraInicio->time().minute()));
        c.fin = QDateTime(edFechaFin->date(), QTime(edHoraFin->time().hour(), edHoraFin->time().minute()));
    }
    const int etiqueta = cbEtiqueta->currentIndex() - 1;
    c.etiqueta = etiqueta >= 0 ? std::optional<int>(agenda::etiquetas()[etiqueta].bgr) : std::nullopt;
    c.estado = cbEstado->currentIndex();
    c.minutosAviso = chkAviso->isChecked() ? edMinutosAviso->value() : 0;
    // The reminder time is the start minus its minutes, e.g. 09:00 with 15 gives 08:45; without a
    // reminder it is an invalid QDateTime.
    c.fechaAviso = c.conAviso() ? c.inicio.addSecs(-60 * c.minutosAviso) : QDateTime();
    // The repetition is rebuilt only for an appointment that is not an occurrence in any form; an
    // empty rule makes it a single appointment.
    if (!m_ocurrencia && !c.esOcurrencia() && c.tipo != agenda::CitaOcurrenciaCambiada) {
        agenda::Repeticion r;
        r.frecuencia = static_cast<agenda::Frecuencia>(cbRepeticion->currentIndex());
        r.intervalo = edIntervalo->value();
        for (int i = 0; i < 7; ++i)
            if (chkDias[i]->isChecked()) r.diasSemana << i + 1;
        r.veces = edVeces->value();
        if (r.veces == 0 && chkHasta->isChecked()) r.hasta = edHasta->date();
        c.regla = agenda::reglaDesde(r);
        // A repetition left as it was keeps the rule as stored (what the editor does not offer, an
        // end written by another calendar).
        if (m_cita.tipo == agenda::CitaPatron && !c.regla.isEmpty() && c.regla == agenda::reglaDesde(agenda::repeticionDesde(m_cita.regla)))
            c.regla = m_cita.regla;
        c.tipo = c.regla.isEmpty() ? agenda::CitaSimple : agenda::CitaPatron;
    }
    return c;
}

// An end equal to the start is accepted; an overlap only warns and does not stop the acceptance.
bool TfrmEditorCita::aceptar()
{
    const agenda::Cita c = cita();
    if (c.fin < c.inicio) {
        MostrarMensaje(QStringLiteral("La fecha final es anterior a la fecha de inicio"), mtError, mbOk);
        edFechaFin->setFocus();
        return false;
    }
    if (hayConflicto && hayConflicto(c)) MostrarMensaje(QStringLiteral("Conflicto con otra cita de tu agenda."), mtAtencion, mbOk);
    // The client the agenda's save writes: the one shown in the box, else none (which keeps the
    // appointment's client).
    CodClienteCita = !cbNombre->currentText().trimmed().isEmpty() && !cbNombre->clave().isNull() ? cbNombre->clave().toInt() : 0;
    return true;
}

// m_cerrando is set before closing, so a later reject() closes without asking to save.
void TfrmEditorCita::bOkClick()
{
    if (!aceptar()) return;
    m_cerrando = true;
    accept();
}

void TfrmEditorCita::bCancelarClick() { reject(); }

// Escape and the title-bar close also come here: a modified appointment asks to save; "Sí" runs
// the same check as "&Aceptar" and stays open when it fails.
void TfrmEditorCita::reject()
{
    if (!m_cerrando && m_modificado) {
        const int r = MostrarMensaje(QStringLiteral("¿Deseas grabar los cambios?"), mtConfirmacion, mbSi | mbNo);
        if (r == mrSi) {
            if (!aceptar()) return;
            m_cerrando = true;
            accept();
            return;
        }
    }
    m_cerrando = true;
    QDialog::reject();
}

// Closes through QDialog::reject(), bypassing the save question, so the dialog ends as rejected
// and the caller must read eliminar() to know a deletion was confirmed.
void TfrmEditorCita::bEliminarClick()
{
    const QString pregunta = m_modificado ? QStringLiteral("Este registro ha cambiado. ¿Estas seguro de eliminarlo?")
                                          : QStringLiteral("¿Deseas eliminar la cita?");
    if (MostrarMensaje(pregunta, mtConfirmacion, mbSi | mbNo) != mrSi) return;
    m_eliminar = true;
    m_cerrando = true;
    QDialog::reject();
}
