// The data-set item model: see modeloconsulta.h.
#include "modeloconsulta.h"

#include "core/export/exportar.h"

#include "core/util/formato.h"

#include <QIcon>
#include <QPixmap>

namespace {
// Marks the time the model is telling its views of a change.
struct Avisando {
    // Raises the flag for this object's lifetime and restores the earlier value afterwards. Nested
    // notices therefore keep the flag raised until the outermost one ends; fetchMore reads it.
    explicit Avisando(bool& b) : m_b(b), m_antes(b) { m_b = true; }
    ~Avisando() { m_b = m_antes; }
    bool& m_b;
    bool m_antes;
};
} // namespace

ModeloConsulta::ModeloConsulta(Consulta* consulta, QObject* padre) : QAbstractTableModel(padre), m_q(consulta)
{
    recalcularColumnas();
    // When the data set goes away, the model resets to no rows and no columns, so views stop
    // asking it for values.
    connect(m_q, &QObject::destroyed, this, [this] {
        const Avisando a(m_avisando);
        beginResetModel();
        m_reiniciando = false;
        m_efectivas.clear();
        m_indices.clear();
        m_resumenes.clear();
        endResetModel();
    });
    // A reopen becomes one reset: it starts before the data set clears and ends after it is open
    // again. In the Todas range, all rows are then read, and a read error is reported through the
    // error signal.
    connect(m_q, &Consulta::antesDeReiniciar, this, [this] { empezarReinicio(); });
    connect(m_q, &Consulta::reiniciada, this, [this] {
        terminarReinicio();
        if (m_rango == Rango::Todas && m_q->activa()) {
            try {
                m_q->leerTodo();
            } catch (const fb::ErrorBD& e) {
                emit error(e.mensaje());
            }
        }
    });
    connect(m_q, &Consulta::filasAInsertar, this, [this](int a, int b) {
        // A model that shows only the current row cannot map row insertions or removals, so these
        // become a reset.
        if (m_rango == Rango::FilaActual) empezarReinicio();
        else {
            const Avisando av(m_avisando);
            beginInsertRows(QModelIndex(), a, b);
        }
    });
    connect(m_q, &Consulta::filasInsertadas, this, [this] {
        if (m_rango == Rango::FilaActual) terminarReinicio();
        else {
            const Avisando a(m_avisando);
            endInsertRows();
        }
        // Rows read from the cursor change no total; new rows do.
        if (!m_q->leyendo()) cambioDeFilas();
    });
    connect(m_q, &Consulta::filasAEliminar, this, [this](int a, int b) {
        if (m_rango == Rango::FilaActual) empezarReinicio();
        else {
            const Avisando av(m_avisando);
            beginRemoveRows(QModelIndex(), a, b);
        }
    });
    connect(m_q, &Consulta::filasEliminadas, this, [this] {
        if (m_rango == Rango::FilaActual) terminarReinicio();
        else {
            const Avisando a(m_avisando);
            endRemoveRows();
        }
        cambioDeFilas();
    });
    // In the FilaActual range, the model's single row is refreshed only when the changed row is
    // the current one. Either way, the totals are dropped.
    connect(m_q, &Consulta::filaModificada, this, [this](int fila) {
        const int n = columnCount();
        if (m_rango == Rango::FilaActual) {
            if (fila == m_q->filaActual() && n > 0) emit dataChanged(index(0, 0), index(0, n - 1));
        } else if (fila >= 0 && fila < rowCount() && n > 0) {
            emit dataChanged(index(fila, 0), index(fila, n - 1));
        }
        cambioDeFilas();
    });
    connect(m_q, &Consulta::desplazada, this, [this] {
        // A move matters only to a model showing the current row: the reset makes row 0 show the
        // new row.
        if (m_rango != Rango::FilaActual) return;
        empezarReinicio();
        terminarReinicio();
    });
}


void ModeloConsulta::empezarReinicio()
{
    // Begins are merged, so antesDeReiniciar followed by filasAInsertar still gives one
    // beginResetModel. While the flag is set, rowCount reports 0.
    if (m_reiniciando) return;
    const Avisando a(m_avisando);
    beginResetModel();
    m_reiniciando = true;
}

void ModeloConsulta::terminarReinicio()
{
    // A reset that was never begun is begun here, so endResetModel is always paired with a begin.
    if (!m_reiniciando) {
        const Avisando a(m_avisando);
        beginResetModel();
    }
    // Columns are computed again because a reopen may change the field set. The flag is cleared
    // before endResetModel so views read the real row count.
    recalcularColumnas();
    m_reiniciando = false;
    {
        const Avisando a(m_avisando);
        endResetModel();
    }
    cambioDeFilas();
}

void ModeloConsulta::cambioDeFilas()
{
    // The cached totals are dropped; resumen computes them again on the next request.
    m_resumenes.clear();
    emit resumenesCambiados();
}

void ModeloConsulta::setColumnas(const QList<ColumnaRejilla>& columnas)
{
    {
        const Avisando a(m_avisando);
        beginResetModel();
        m_columnas = columnas;
        recalcularColumnas();
        endResetModel();
    }
    cambioDeFilas();
}

// m_indices runs parallel to m_efectivas. An empty column list means every field of the data set,
// titled with its name. A column whose field the data set lacks gets -1: for columns [NOMBRE, X]
// with no field X, the indices are [k, -1], and X shows empty and cannot be edited.
void ModeloConsulta::recalcularColumnas()
{
    if (!m_q) {
        m_efectivas.clear();
        m_indices.clear();
        return;
    }
    if (m_columnas.isEmpty()) {
        m_efectivas.clear();
        for (int i = 0; i < m_q->numeroCampos(); ++i) {
            ColumnaRejilla c;
            c.campo = m_q->defCampo(i).nombre;
            c.titulo = c.campo;
            m_efectivas.append(c);
        }
    } else {
        m_efectivas = m_columnas;
    }
    m_indices.clear();
    for (const ColumnaRejilla& c : std::as_const(m_efectivas)) m_indices.push_back(m_q->indiceCampo(c.campo));
    m_resumenes.clear();
}

void ModeloConsulta::setColorFila(FuncionColorFila funcion)
{
    m_color = std::move(funcion);
    // Every cell is announced as changed so views ask for the new colours.
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// A range change is a reset. The Todas range reads the rest of the rows at once.
void ModeloConsulta::setRango(Rango rango)
{
    {
        const Avisando a(m_avisando);
        beginResetModel();
        m_rango = rango;
        endResetModel();
    }
    if (m_rango == Rango::Todas && m_q && m_q->activa()) {
        try {
            m_q->leerTodo();
        } catch (const fb::ErrorBD& e) {
            emit error(e.mensaje());
        }
    }
}

int ModeloConsulta::columnaDeCampo(const QString& campo) const
{
    // The comparison ignores case; the first match wins, and -1 means no column shows the field.
    for (int i = 0; i < m_efectivas.size(); ++i)
        if (m_efectivas.at(i).campo.compare(campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int ModeloConsulta::filaConsulta(int filaModelo) const
{
    if (!m_q) return -1;
    // In the FilaActual range, model row 0 is the data set's current row and any other row maps to
    // -1. Otherwise the rows match one to one.
    if (m_rango == Rango::FilaActual) return filaModelo == 0 ? m_q->filaActual() : -1;
    return filaModelo;
}

bool ModeloConsulta::columnaEditable(int columna) const
{
    // A column is editable only when the model is editable, the field exists, the column is not
    // read-only and the field is not computed.
    if (!m_q || !m_editable || columna < 0 || columna >= m_efectivas.size()) return false;
    const int i = m_indices[static_cast<size_t>(columna)];
    return i >= 0 && !m_efectivas.at(columna).soloLectura && !m_q->defCampo(i).calculado;
}

int ModeloConsulta::rowCount(const QModelIndex& padre) const
{
    if (padre.isValid() || m_reiniciando || !m_q) return 0;
    if (m_rango == Rango::FilaActual) return m_q->filaActual() >= 0 ? 1 : 0;
    // Only the rows read so far are counted; fetchMore adds more.
    return m_q->filasLeidas();
}

int ModeloConsulta::columnCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : static_cast<int>(m_efectivas.size());
}

FormatoColumna ModeloConsulta::formatoDe(int columna, const QVariant& valor) const
{
    // An explicit format always wins. Auto is chosen from the field type, and for dates it depends
    // on the value: a value at 14:30 gets date and time, while one at 00:00, or the zero date,
    // gets the date alone.
    const FormatoColumna f = m_efectivas.at(columna).formato;
    if (f != FormatoColumna::Auto) return f;
    const int i = m_indices[static_cast<size_t>(columna)];
    if (i < 0) return FormatoColumna::Texto;
    switch (m_q->defCampo(i).tipo) {
    case fb::Tipo::Flotante:
        return FormatoColumna::Importe;
    case fb::Tipo::Entero:
    case fb::Tipo::Entero64:
        return FormatoColumna::Entero;
    case fb::Tipo::Fecha: {
        const QDateTime d = valor.toDateTime();
        return d.isValid() && d.time() != QTime(0, 0) && !fb::esFechaCero(d) ? FormatoColumna::FechaHora : FormatoColumna::Fecha;
    }
    case fb::Tipo::Blob:
        return FormatoColumna::Imagen;
    default:
        if (valor.typeId() == QMetaType::QIcon || valor.typeId() == QMetaType::QPixmap) return FormatoColumna::Imagen;
        return FormatoColumna::Texto;
    }
}

// Gives empty for an unknown column or field. A column's own text function sees every value, null
// included, before the null check applies.
QString ModeloConsulta::textoCelda(int fila, int columna) const
{
    if (!m_q || columna < 0 || columna >= m_efectivas.size()) return {};
    const int i = m_indices[static_cast<size_t>(columna)];
    if (i < 0) return {};
    const int f = filaConsulta(fila);
    const QVariant v = m_q->valorEn(f, i);
    const ColumnaRejilla& c = m_efectivas.at(columna);
    const ValorCampo vc(m_q->defCampo(i), v);
    if (c.texto) return c.texto(vc);
    if (v.isNull()) return {};
    switch (formatoDe(columna, v)) {
    case FormatoColumna::Importe:
        return formatearImporte(vc.moneda());
    case FormatoColumna::Numero:
        return formatearNumero(vc.flotante());
    case FormatoColumna::Fecha:
        return formatearFecha(vc.fechaHora());
    case FormatoColumna::FechaHora:
        return vc.fechaVacia() ? QString() : vc.fechaHora().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case FormatoColumna::Hora:
        return vc.fechaHora().time().toString(QStringLiteral("hh:mm:ss"));
    case FormatoColumna::Entero:
        return QString::number(vc.entero64());
    case FormatoColumna::Casilla:
    case FormatoColumna::Imagen:
        // Check boxes and images show no text; they are drawn from the check state and decoration
        // roles.
        return {};
    default:
        return vc.texto();
    }
}

QVariant ModeloConsulta::data(const QModelIndex& indice, int rol) const
{
    // Rows are checked against rowCount, so during a reset every index gives an empty value.
    if (!m_q || !indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount()) return {};
    const int columna = indice.column();
    const int i = m_indices[static_cast<size_t>(columna)];
    if (i < 0) return {};
    const int fila = filaConsulta(indice.row());
    if (fila < 0) return {};
    const QVariant v = m_q->valorEn(fila, i);
    const DefCampo& d = m_q->defCampo(i);
    // Exports want the typed value (amounts as numbers, dates as dates), not the shown text.
    if (rol == RolValorExportacion) rol = Qt::EditRole;
    switch (rol) {
    case Qt::DisplayRole:
        return textoCelda(indice.row(), columna);
    case Qt::EditRole:
        switch (formatoDe(columna, v)) {
        case FormatoColumna::Importe:
            // Edit values are typed: amounts as Currency, and dates without the time, with the
            // zero date as null. Check boxes and text columns give the field's text.
            return v.isNull() ? QVariant() : QVariant::fromValue(ValorCampo(d, v).moneda());
        case FormatoColumna::Fecha:
            return ValorCampo(d, v).fechaVacia() ? QVariant() : QVariant(ValorCampo(d, v).fecha());
        case FormatoColumna::Casilla:
        case FormatoColumna::Texto:
            return ValorCampo(d, v).texto();
        default:
            return v;
        }
    case Qt::CheckStateRole:
        if (formatoDe(columna, v) != FormatoColumna::Casilla) return {};
        // A cell is ticked only when its trimmed text is "S".
        return ValorCampo(d, v).texto().trimmed() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        switch (formatoDe(columna, v)) {
        case FormatoColumna::Importe:
        case FormatoColumna::Numero:
        case FormatoColumna::Entero:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case FormatoColumna::Casilla:
        case FormatoColumna::Imagen:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::DecorationRole: {
        if (formatoDe(columna, v) != FormatoColumna::Imagen || v.isNull()) return {};
        if (v.typeId() == QMetaType::QIcon || v.typeId() == QMetaType::QPixmap) return v;
        QPixmap p;
        // Blob bytes are decoded as an image and scaled to 16 pixels high. Bytes that do not
        // decode give no decoration.
        if (p.loadFromData(ValorCampo(d, v).bytes())) return p.scaledToHeight(16, Qt::SmoothTransformation);
        return {};
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case RolFondoSeleccion:
    case RolTextoSeleccion: {
        if (!m_color) return {};
        // The colour function is called for each role of each cell with the row's record. An
        // invalid colour leaves the view's default.
        const ColoresFila c = m_color(m_q->registro(fila));
        const QColor& color = rol == Qt::ForegroundRole ? c.texto
            : rol == Qt::BackgroundRole                 ? c.fondo
            : rol == RolFondoSeleccion                  ? c.fondoSeleccion
                                                        : c.textoSeleccion;
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case RolValor:
        return v;
    default:
        return {};
    }
}

bool ModeloConsulta::setData(const QModelIndex& indice, const QVariant& valor, int rol)
{
    if (!indice.isValid() || !columnaEditable(indice.column())) return false;
    const int columna = indice.column();
    const int i = m_indices[static_cast<size_t>(columna)];
    const int fila = filaConsulta(indice.row());
    // The format is taken from the stored value, because an Auto date column may be Fecha or
    // FechaHora depending on that value.
    const FormatoColumna formato = formatoDe(columna, m_q->valorEn(fila, i));
    // The check-state role is accepted only for check-box columns; any role other than edit or
    // check state is refused.
    if (rol == Qt::CheckStateRole && formato != FormatoColumna::Casilla) return false;
    if (rol != Qt::EditRole && rol != Qt::CheckStateRole) return false;
    try {
        // Editing a cell of another row first leaves (and so posts) the row being edited.
        if (m_q->filaActual() != fila && !m_q->irAFila(fila)) return false;
        if (!m_q->editando()) m_q->editar();
        Campo campo = m_q->campo(i);
        switch (formato) {
        case FormatoColumna::Casilla: {
            // A click compares the state with Qt::Checked. A typed value counts as ticked when it
            // is "S" or converts to true.
            const bool marcada = rol == Qt::CheckStateRole ? valor.toInt() == Qt::Checked
                                                           : valor.toString().trimmed() == QLatin1String("S") || valor.toBool();
            campo.setTexto(marcada ? QStringLiteral("S") : QStringLiteral("N"));
            break;
        }
        case FormatoColumna::Importe:
            if (valor.typeId() == qMetaTypeId<Currency>()) campo.setMoneda(valor.value<Currency>());
            else if (valor.typeId() == QMetaType::QString) {
                // A blank text empties the amount. Any other text must parse exactly, or the
                // reason is reported and nothing is written.
                if (valor.toString().trimmed().isEmpty()) campo.setNulo();
                else {
                    // Refused when it cannot be held exactly, never read as another amount.
                    QString motivo;
                    const std::optional<Currency> c = leerImporteExacto(valor.toString(), -1, &motivo);
                    if (!c) {
                        emit error(motivo);
                        return false;
                    }
                    campo.setMoneda(*c);
                }
            } else campo.setValor(valor);
            break;
        case FormatoColumna::Fecha:
            if (valor.typeId() == QMetaType::QDate) campo.setFecha(valor.toDate());
            else campo.setValor(valor);
            break;
        default:
            // Columns marked mayusculas upper-case a typed string before it is stored.
            if (m_efectivas.at(columna).mayusculas && valor.typeId() == QMetaType::QString) campo.setTexto(valor.toString().toUpper());
            else campo.setValor(valor);
        }
        return true;
    } catch (const fb::ErrorBD& e) {
        emit error(e.mensaje());
    } catch (const ErrorConsulta& e) {
        emit error(e.mensaje());
    } catch (const Abortar&) {
    }
    return false;
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& indice) const
{
    if (!indice.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (columnaEditable(indice.column())) {
        const int i = m_indices[static_cast<size_t>(indice.column())];
        // Check-box columns become checkable instead of editable, so the view toggles them instead
        // of opening an editor.
        if (formatoDe(indice.column(), m_q->valorEn(filaConsulta(indice.row()), i)) == FormatoColumna::Casilla)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant ModeloConsulta::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (orientacion != Qt::Horizontal || seccion < 0 || seccion >= m_efectivas.size()) return {};
    const ColumnaRejilla& c = m_efectivas.at(seccion);
    // The caption falls back to the field name. The user role gives the upper-cased field name.
    if (rol == Qt::DisplayRole) return c.titulo.isEmpty() ? c.campo : c.titulo;
    if (rol == Qt::UserRole) return c.campo.toUpper(); // the field behind the caption (reports)
    return {};
}

bool ModeloConsulta::canFetchMore(const QModelIndex& padre) const
{
    // While the list is read behind the row the data set was opened on, the view shows that row
    // alone: asking for more would read the rest at once.
    return m_q && !padre.isValid() && !m_reiniciando && m_rango == Rango::Vista && m_q->activa() && !m_q->todoLeido()
           && !m_q->rellenando();
}

void ModeloConsulta::fetchMore(const QModelIndex& padre)
{
    if (!canFetchMore(padre)) return;
    // Reading more rows would emit insert notices nested inside the change being announced. The
    // read is therefore queued once, and when it runs, canFetchMore is checked again.
    if (m_avisando) {
        // Asked from inside the notice of another change: new rows come right after it.
        if (!m_lecturaPendiente) {
            m_lecturaPendiente = true;
            QMetaObject::invokeMethod(this, [this] {
                m_lecturaPendiente = false;
                fetchMore(QModelIndex());
            }, Qt::QueuedConnection);
        }
        return;
    }
    try {
        // One read fetches m_paquete rows; a database error is reported through the error signal.
        m_q->leerMas(m_paquete);
    } catch (const fb::ErrorBD& e) {
        emit error(e.mensaje());
    }
}

QVariant ModeloConsulta::resumen(int columna)
{
    if (!m_q || columna < 0 || columna >= m_efectivas.size()) return {};
    const ColumnaRejilla& c = m_efectivas.at(columna);
    if (c.pie == PieColumna::Ninguno) return {};
    // The first request for any footer computes all of them. Each summed field is collected once,
    // upper-cased, for a single resumir call; count footers take the row count. On an error
    // nothing is cached, so the next request tries again.
    if (!m_resumenes.contains(columna)) {
        // Every footer of the grid in one go (one statement over the query).
        QStringList sumas;
        for (const ColumnaRejilla& col : std::as_const(m_efectivas))
            if (col.pie == PieColumna::Suma && m_q->tieneCampo(col.campo) && !sumas.contains(col.campo.toUpper()))
                sumas.append(col.campo.toUpper());
        Consulta::Resumen r;
        try {
            r = m_q->resumir(sumas);
        } catch (const fb::ErrorBD& e) {
            emit error(e.mensaje());
            return {};
        }
        for (int k = 0; k < m_efectivas.size(); ++k) {
            const ColumnaRejilla& col = m_efectivas.at(k);
            if (col.pie == PieColumna::Cuenta) m_resumenes.insert(k, r.filas);
            else if (col.pie == PieColumna::Suma) m_resumenes.insert(k, r.sumas.value(col.campo.toUpper()));
        }
    }
    return m_resumenes.value(columna);
}

QString ModeloConsulta::textoResumen(int columna)
{
    const QVariant r = resumen(columna);
    if (!r.isValid()) return {};
    // Currency totals use the amount format. Any other total, such as a count, is shown as a whole
    // number.
    if (r.typeId() == qMetaTypeId<Currency>()) return formatearImporte(r.value<Currency>());
    return QString::number(r.toLongLong());
}
