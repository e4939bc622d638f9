// The reference-table windows and their show procedures; see frmtablas.h and tablas.h.
#include "frmtablas.h"
#include "tablas.h"

#include "core/data/dm.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/util/utilidades.h"

#include <memory>

namespace {

// Field names shared by the grid columns, the description check, the delete rules and the new-row
// focus.
const QString Codigo = QStringLiteral("CODIGO");
const QString Descripcion = QStringLiteral("DESCRIPCION");

// The code column is read-only, so a user never types a code; new codes come from the procedure
// set on spCodigo.
ColumnaRejilla columnaCodigo()
{
    return {.campo = Codigo, .titulo = QStringLiteral("Codigo"), .ancho = 60, .soloLectura = true};
}

ColumnaRejilla columnaDescripcion(int ancho)
{
    return {.campo = Descripcion, .titulo = QStringLiteral("Descripcion"), .ancho = ancho};
}

// A 95-wide check-box column; the title is read as UTF-8 because titles may hold accented letters.
ColumnaRejilla casilla(const char* campo, const char* titulo)
{
    return {.campo = QString::fromLatin1(campo), .titulo = QString::fromUtf8(titulo), .ancho = 95,
            .formato = FormatoColumna::Casilla};
}

// A table of code and description.
DescripcionTabla sencilla(const QString& clase, const QString& titulo, const QString& tabla, const QString& sql,
                          const QString& procedimiento, const QString& mensaje)
{
    DescripcionTabla d;
    d.clase = clase;
    d.nombre = clase.mid(1); // TfrmX -> frmX
    d.titulo = titulo;
    d.tabla = tabla;
    d.sql = sql;
    d.procedimiento = procedimiento;
    // Code plus a 330-wide description: 60 + 330 = 390 of the 500-wide design.
    d.columnas = {columnaCodigo(), columnaDescripcion(330)};
    d.primeraColumna = Codigo;
    d.mensajeDescripcion = mensaje;
    d.diseno = QSize(500, 300);
    // Fixed-size tables are also resized to 500x300 by editar after opening.
    d.tamanoFijo = true;
    return d;
}

// descripcionTabla indexes this list by the TablaAuxiliar value, so the append order here must
// follow that enum's order: case-file types, procedure types, matter types, series, entries, visit
// types.
QList<DescripcionTabla> describirTablas()
{
    const QString debeDescripcion = QStringLiteral("Debe indicar la descripción");
    QList<DescripcionTabla> r;

    DescripcionTabla tipos;
    tipos.clase = QStringLiteral("TfrmTipoExpedientes");
    tipos.nombre = QStringLiteral("frmTipoExpedientes");
    tipos.titulo = QStringLiteral("Tipos de Expedientes");
    tipos.tabla = QStringLiteral("TIPO_EXPEDIENTES");
    // Rows with code 0 never reach the grid.
    tipos.sql = QStringLiteral("select  * from TIPO_EXPEDIENTES where codigo > 0 order by codigo");
    tipos.procedimiento = QStringLiteral("CODTIPOEXPEDIENTES");
    tipos.columnas = {columnaCodigo(),
                      columnaDescripcion(260),
                      casilla("TABABOGADOCONTRARIO", "Abogado Contrario"),
                      casilla("TABCOLABORADORES", "Colaboradores"),
                      casilla("TABCONTRARIOS", "Clientes Contrarios"),
                      casilla("TABJUZGADOS", "Juzgados"),
                      casilla("TABORGANISMOS", "Oganismos"),
                      casilla("TABPROCURADOR", "Procudadores Propios"),
                      casilla("TABPROCURADORCONTRARIO", "Procuradores Contrarios"),
                      casilla("TABSEGURO", "Seguro")};
    // bPostClick moves the focus to this column before posting.
    tipos.primeraColumna = Codigo;
    // Every party tab on; the insurance tab follows the case file's own check box.
    for (const char* c : {"TABORGANISMOS", "TABJUZGADOS", "TABPROCURADOR", "TABPROCURADORCONTRARIO", "TABCONTRARIOS",
                          "TABABOGADOCONTRARIO", "TABCOLABORADORES"})
        tipos.valoresNuevos.insert(QString::fromLatin1(c), QStringLiteral("S"));
    tipos.valoresNuevos.insert(QStringLiteral("TABSEGURO"), QStringLiteral("N"));
    tipos.mensajeDescripcion = debeDescripcion;
    // Selects the case-file-type guard in bDeleteClick.
    tipos.borrado = ReglaBorrado::TipoExpediente;
    // Ten columns: 60 + 260 + 8 × 95 = 1080, within the 1180 width.
    tipos.diseno = QSize(1180, 420);
    r.append(tipos);

    r.append(sencilla(QStringLiteral("TfrmTipoProcedimientos"), QStringLiteral("Tipo de procedimientos"),
                      QStringLiteral("TIPO_PROCEDIMIENTOS"), QStringLiteral("select * from TIPO_PROCEDIMIENTOS order by codigo"),
                      QStringLiteral("CODTIPOPROCEDIMIENTO"), debeDescripcion));
    r.append(sencilla(QStringLiteral("TfrmTipoAsuntos"), QStringLiteral("Tipos de Asuntos"), QStringLiteral("TIPO_ASUNTO"),
                      QStringLiteral("select * from TIPO_ASUNTO order by codigo"), QStringLiteral("CODTIPOASUNTO"),
                      debeDescripcion));

    DescripcionTabla series = sencilla(QStringLiteral("TfrmSerie"), QStringLiteral("Series de Facturación"),
                                       QStringLiteral("SERIE_FACTURACION"), QStringLiteral("select * from SERIE_FACTURACION"),
                                       QStringLiteral("CODSERIE"), QStringLiteral("Debe indicar la descripción de la serie"));
    // Replaces the two default columns with three: 60 + 250 + 90 = 400.
    series.columnas = {columnaCodigo(), columnaDescripcion(250), {.campo = QStringLiteral("PREFIJO"), .titulo = QStringLiteral("Prefijo"), .ancho = 90}};
    // Selects the series guard in bDeleteClick.
    series.borrado = ReglaBorrado::Serie;
    r.append(series);

    r.append(sencilla(QStringLiteral("TfrmApuntes"), QStringLiteral("Apuntes"), QStringLiteral("APUNTES"),
                      QStringLiteral("select * from apuntes order by codigo"), QStringLiteral("CODTIPOAPUNTE"),
                      QStringLiteral("Debe indicar la descripción del apunte")));

    DescripcionTabla visitas = sencilla(QStringLiteral("TfrmTiposVisitas"), QStringLiteral("Tabla tipos de visitas"),
                                        QStringLiteral("TIPOS_VISITAS"),
                                        QStringLiteral("SELECT * FROM TIPOS_VISITAS ORDER BY DESCRIPCION"),
                                        QStringLiteral("CODTIPOVISITA"), QString()); // no check: may be saved empty
    // Only the description is shown, so the code column is absent from this grid.
    visitas.columnas = {columnaDescripcion(330)};
    // Focus goes to the description, the only column, before posting.
    visitas.primeraColumna = Descripcion;
    visitas.diseno = QSize(420, 360);
    // Not fixed, so editar keeps this 420x360 size instead of forcing 500x300.
    visitas.tamanoFijo = false;
    r.append(visitas);
    return r;
}

template <class T>
void editar()
{
    // The window is owned by the unique_ptr and destroyed when this lambda returns, after abrir
    // and mostrar have run inside ejecutarConAviso.
    ejecutarConAviso([] {
        auto w = std::make_unique<T>(); // no owner: it lives for this call only
        w->abrir();
        if (w->descripcion().tamanoFijo) w->resize(500, 300);
        w->mostrar();
    });
}

} // namespace

const DescripcionTabla& descripcionTabla(TablaAuxiliar tabla)
{
    // Built once on first call; the references it returns stay valid for the program's life, which
    // m_desc relies on.
    static const QList<DescripcionTabla> tablas = describirTablas();
    return tablas.at(static_cast<int>(tabla));
}

namespace textosTablas {
QString tipoNoEliminable() { return QStringLiteral("El registro seleccionado no se puede eliminar"); }
QString serieNoEliminable() { return QStringLiteral("Esta serie de facturación no se puede eliminar"); }
QString serieConFacturas()
{
    // The \r\n splits the message over two lines.
    return QStringLiteral("No se puede eliminar porque existen facturas en esta serie de \r\nfacturación");
}
} // namespace textosTablas

// ---------------------------------------------------------------- the window

TfrmTablaAuxiliar::TfrmTablaAuxiliar(TablaAuxiliar tabla, QWidget* parent)
    : TfrmHijo3M(parent), m_tabla(tabla), m_desc(&descripcionTabla(tabla))
{
    // For example, TfrmSerie gets the object name frmSerie.
    setObjectName(m_desc->nombre);
    setWindowTitle(m_desc->titulo);
    qryDatos->setSql(m_desc->sql);
    qryDatos->setTablaActualizacion(m_desc->tabla);
    // The procedure supplies codes for new rows, since the code column cannot be typed.
    spCodigo->setProcedimiento(m_desc->procedimiento);
    grDatos->setColumnas(m_desc->columnas);
    resize(m_desc->diseno);
}

void TfrmTablaAuxiliar::abrir()
{
    qryDatos->setEnCache(true);
    qryDatos->abrir();
}

// Focuses the grid, then selects the cell of the given field in the current row; it stops silently
// when the grid has no column for that field or there is no current row.
void TfrmTablaAuxiliar::irACelda(const QString& campo)
{
    grDatos->setFocus();
    const int columna = grDatos->modelo()->columnaDeCampo(campo);
    if (columna < 0 || qryDatos->filaActual() < 0) return;
    grDatos->setCurrentIndex(grDatos->modelo()->index(qryDatos->filaActual(), columna));
}

// The grid takes focus before the base inserts, and the new row then starts on the description
// because the code is read-only.
void TfrmTablaAuxiliar::bInsertClick()
{
    grDatos->setFocus();
    TfrmHijo3M::bInsertClick();
    irACelda(Descripcion);
}

bool TfrmTablaAuxiliar::CompruebaDescripcion()
{
    // Passes when no message is configured (visit types), the query is closed, or it has no rows.
    if (m_desc->mensajeDescripcion.isEmpty() || !qryDatos->activa() || qryDatos->vacia()) return true;
    // Recortar trims first, so a description of only spaces counts as missing.
    if (!Recortar(qryDatos->valor(Descripcion).toString()).isEmpty()) return true;
    // On failure the error is shown, the cursor goes back to the description, and false stops the
    // save.
    MostrarMensaje(m_desc->mensajeDescripcion, mtError, mbOk);
    irACelda(Descripcion);
    return false;
}

void TfrmTablaAuxiliar::bPostClick()
{
    // The cell being typed goes into the row before anything looks at it.
    grDatos->confirmarEdicion();
    // Focus moves to the first column before the base posts the row.
    irACelda(m_desc->primeraColumna);
    TfrmHijo3M::bPostClick();
}

bool TfrmTablaAuxiliar::CompruebaGrabacion()
{
    // Only the description check decides whether saving may go on.
    return CompruebaDescripcion();
}

void TfrmTablaAuxiliar::FormClose()
{
    // A half-typed cell is committed before the base closes the window.
    grDatos->confirmarEdicion();
    TfrmHijo3M::FormClose();
}

void TfrmTablaAuxiliar::bDeleteClick()
{
    // A closed query and an empty one are treated alike.
    const bool vacia = !qryDatos->activa() || qryDatos->vacia();
    switch (m_desc->borrado) {
    case ReglaBorrado::TipoExpediente:
        // Type 0 ("all types") and type 1 (the default of new case files) stay.
        if (vacia || qryDatos->valor(Codigo).toInt() <= 1) {
            MostrarMensaje(textosTablas::tipoNoEliminable(), mtAtencion, mbOk);
            return;
        }
        break;
    case ReglaBorrado::Serie: {
        // Nothing to delete, and no message is shown.
        if (vacia) return;
        const int serie = qryDatos->valor(Codigo).toInt();
        // Series 1 can never be deleted.
        if (serie == 1) {
            MostrarMensaje(textosTablas::serieNoEliminable(), mtInformacion, mbOk);
            return;
        }
        // Counts VOLUNTA rows with this codserie; one or more blocks the delete.
        if (dm->escalar(QStringLiteral("SELECT COUNT(*) FROM VOLUNTA V WHERE V.codserie =:CODIGO"), {{Codigo, serie}}).toInt() >= 1) {
            MostrarMensaje(textosTablas::serieConFacturas(), mtError, mbOk);
            return;
        }
        break;
    }
    // No guard: the base delete runs directly.
    case ReglaBorrado::Base:
        break;
    }
    // Reached only after the selected guard lets the delete through.
    TfrmHijo3M::bDeleteClick();
}

void TfrmTablaAuxiliar::qryDatosNewRecord()
{
    // The base defaults run first so the table's own values overwrite them; case-file types get
    // seven S flags and TABSEGURO as N, while the other tables have an empty map and the loop does
    // nothing.
    TfrmHijo3M::qryDatosNewRecord();
    for (auto it = m_desc->valoresNuevos.cbegin(); it != m_desc->valoresNuevos.cend(); ++it)
        qryDatos->campo(it.key()).setValor(it.value());
}

// Each subclass only picks its table; all behaviour comes from TfrmTablaAuxiliar and the
// description.
TfrmTipoExpedientes::TfrmTipoExpedientes(QWidget* parent) : TfrmTablaAuxiliar(TablaAuxiliar::TiposExpedientes, parent) {}
TfrmTipoProcedimientos::TfrmTipoProcedimientos(QWidget* parent)
    : TfrmTablaAuxiliar(TablaAuxiliar::TiposProcedimientos, parent)
{
}
TfrmTipoAsuntos::TfrmTipoAsuntos(QWidget* parent) : TfrmTablaAuxiliar(TablaAuxiliar::TiposAsuntos, parent) {}
TfrmSerie::TfrmSerie(QWidget* parent) : TfrmTablaAuxiliar(TablaAuxiliar::Series, parent) {}
TfrmApuntes::TfrmApuntes(QWidget* parent) : TfrmTablaAuxiliar(TablaAuxiliar::Apuntes, parent) {}
TfrmTiposVisitas::TfrmTiposVisitas(QWidget* parent) : TfrmTablaAuxiliar(TablaAuxiliar::TiposVisitas, parent) {}

// ---------------------------------------------------------------- show procedures

void EditaTiposExpedientes() { editar<TfrmTipoExpedientes>(); }
// Each show procedure opens its window through editar, so any failure is reported by
// ejecutarConAviso.
void EditaTiposProcedimientos() { editar<TfrmTipoProcedimientos>(); }
void EditaTiposAsuntos() { editar<TfrmTipoAsuntos>(); }
void EditaSeries() { editar<TfrmSerie>(); }
void EditaApuntes() { editar<TfrmApuntes>(); }
void EditaTiposVisitas() { editar<TfrmTiposVisitas>(); }
