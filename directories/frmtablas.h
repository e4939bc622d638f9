// The windows of the small reference tables (tablas.h), one implementation on the lookup-table
// base TfrmHijo3M read through a description per table: its caption, query, key procedure, grid
// columns, the values of a new row, the check before saving and who may be deleted.
#pragma once

#include "core/bases/frmhijos.h"
#include "core/dataset/modeloconsulta.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariantMap>

// The six tables.
enum class TablaAuxiliar { TiposExpedientes, TiposProcedimientos, TiposAsuntos, Series, Apuntes, TiposVisitas };

// What "Borrar" checks before the base delete.
enum class ReglaBorrado {
    Base,           // the base delete only
    TipoExpediente, // types 0 and 1 (and an empty list) refused
    Serie,          // series 1 and series with issued invoices refused
};

struct DescripcionTabla {
    QString clase;               // window class name
    QString nombre;              // the window's objectName
    QString titulo;              // caption
    QString tabla;               // table written
    QString sql;                 // list statement
    QString procedimiento;       // key procedure of new rows
    QList<ColumnaRejilla> columnas;
    QString primeraColumna;      // where "&Grabar" puts the focus before checking
    QVariantMap valoresNuevos;   // what a new row starts with besides its key
    QString mensajeDescripcion;  // shown when the description is empty ("" when there is no check)
    ReglaBorrado borrado = ReglaBorrado::Base;
    QSize diseno;                // design size
    bool tamanoFijo = false;     // shown at 500 by 300 instead of its design size
};

const DescripcionTabla& descripcionTabla(TablaAuxiliar tabla);

namespace textosTablas {
QString tipoNoEliminable();   // "El registro seleccionado no se puede eliminar"
QString serieNoEliminable();  // "Esta serie de facturación no se puede eliminar"
QString serieConFacturas();   // "No se puede eliminar porque existen facturas en esta serie de \r\nfacturación"
} // namespace textosTablas

class TfrmTablaAuxiliar : public TfrmHijo3M {
    Q_OBJECT
public:
    const DescripcionTabla& descripcion() const { return *m_desc; }
    TablaAuxiliar tabla() const { return m_tabla; }

    // Opens the list (cached updates) as the show procedure does before showing the window.
    void abrir();

    // "Nuevo": a row, and the focus in its Descripcion cell.
    void bInsertClick() override;
    // "&Grabar": the cell being typed is written, then the base save (which runs the checks).
    void bPostClick() override;
    // The check of every row posted (by the save, by moving to another row, by closing): a
    // required description.
    bool CompruebaGrabacion() override;
    // Closing writes the cell being typed with the rest, after the same checks as a save.
    void FormClose() override;
    // "Borrar": the table's own refusals, then the base delete.
    void bDeleteClick() override;
    // The key from the table's procedure and the table's defaults.
    void qryDatosNewRecord() override;

protected:
    TfrmTablaAuxiliar(TablaAuxiliar tabla, QWidget* parent);

    // False (after the table's message, with the focus in the Descripcion cell) when the current
    // row has no description and the table requires one.
    bool CompruebaDescripcion();

private:
    void irACelda(const QString& campo);

    TablaAuxiliar m_tabla;
    const DescripcionTabla* m_desc;
};

class TfrmTipoExpedientes : public TfrmTablaAuxiliar {
    Q_OBJECT
public:
    explicit TfrmTipoExpedientes(QWidget* parent = nullptr);
};

class TfrmTipoProcedimientos : public TfrmTablaAuxiliar {
    Q_OBJECT
public:
    explicit TfrmTipoProcedimientos(QWidget* parent = nullptr);
};

class TfrmTipoAsuntos : public TfrmTablaAuxiliar {
    Q_OBJECT
public:
    explicit TfrmTipoAsuntos(QWidget* parent = nullptr);
};

class TfrmSerie : public TfrmTablaAuxiliar {
    Q_OBJECT
public:
    explicit TfrmSerie(QWidget* parent = nullptr);
};

class TfrmApuntes : public TfrmTablaAuxiliar {
    Q_OBJECT
public:
    explicit TfrmApuntes(QWidget* parent = nullptr);
};

class TfrmTiposVisitas : public TfrmTablaAuxiliar {
    Q_OBJECT
public:
    explicit TfrmTiposVisitas(QWidget* parent = nullptr);
};
