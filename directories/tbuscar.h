// The search dialog every kind of the directories shows (and the template chooser builds on): a
// read-only grid over a query, a list of the columns that can be searched and a box whose text
// filters the list on every keystroke; "&Seleccionar" picks the current row, "&Cancelar" gives
// up, and "&Alta" adds a row through the kind's quick-add dialog. What changes between kinds is a
// DescripcionBusqueda.
#pragma once

#include "core/bases/busquedasql.h"
#include "core/bases/formidioma.h"
#include "core/dataset/consulta.h"
#include "core/dataset/modeloconsulta.h"
#include "directories/busquedas.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class RejillaDatos;

namespace Ui {
class TTfrmBuscar;
}

// What one kind of search dialog is.
struct DescripcionBusqueda {
    QString ventana;                 // window class name, the dialog's objectName
    QString titulo;                  // caption
    QString sql;                     // query of the list, ORDER BY included
    Consulta::Base base = Consulta::Base::Datos;
    QList<TReg> campos;              // searchable columns in the order offered (at most 8)
    QList<ColumnaRejilla> columnas;  // grid columns in display order
    int columnaElastica = 1;         // the grid column that takes the width left over
    // The columns a caller may ask for (the dialog's fields); empty: any column of the query.
    QStringList camposDevueltos;
    bool conAlta = false;            // the kind has an "&Alta" button
    QString pistaAlta;               // its hint
    CreadorAlta alta;                // its quick-add creator (empty: the button is disabled)
    // False for a chooser without search: the field list and the box are hidden and showing the
    // dialog does not set the search up.
    bool conBusqueda = true;
};

class TTfrmBuscar : public TFormIdioma {
    Q_OBJECT
public:
    static constexpr int MaxCampos = 8;
    // Name of the parameter that carries the search text.
    static inline const QString ParametroBusqueda = busqueda::Parametro;

    explicit TTfrmBuscar(const DescripcionBusqueda& descripcion, QWidget* parent = nullptr);
    ~TTfrmBuscar() override;

    const DescripcionBusqueda& descripcion() const { return m_desc; }
    Consulta* qrybuscar() const { return m_qrybuscar; }
    RejillaDatos* cxGrid1() const;
    QComboBox* cbCampos() const;
    QLineEdit* edBuscar() const;
    QPushButton* FlatButton1() const;   // "&Seleccionar"
    QPushButton* FlatButton2() const;   // "&Cancelar"
    QPushButton* FlaTcxButton4() const; // "&Alta"

    // The designed query before its ORDER BY, and from ORDER BY to its end.
    const QString& CadenaSql() const { return m_cadenaSql; }
    const QString& CadenaOrden() const { return m_cadenaOrden; }
    // True once the user chose a row.
    bool btnAceptar() const { return m_btnAceptar; }

    // The named column of the current row as text. Throws ErrorConsulta when the dialog has no
    // such field.
    QString valorElegido(const QString& campo);

    // Searches again with the box's text in the chosen field.
    void Localiza();

    // Closing without a choice (Esc, "&Cancelar", the window's frame).
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

    void RellenaCombo();
    // True when the chosen field is an integer column.
    bool campoEntero() const;

    std::array<TReg, MaxCampos> CamposBusqueda;

private slots:
    void cbCamposChange();
    void edBuscarChange();
    void FlatButton1Click();
    void FlatButton2Click();
    void FlaTcxButton4Click();

private:
    const DefCampo* defCampoElegido() const;
    void mostrarError(const QString& texto);

    std::unique_ptr<Ui::TTfrmBuscar> ui;
    DescripcionBusqueda m_desc;
    Consulta* m_qrybuscar;
    QString m_cadenaSql;
    QString m_cadenaOrden;
    bool m_btnAceptar = false;
    bool m_preparado = false;
};

// Shows the dialog modally; when a row was chosen and the column named by Campo could be read,
// Campo gets its value and Acepta is true. Otherwise Acepta is false and Campo stays; a column
// that cannot be read shows "Ha ocurrido el siguiente error " and the error's text. The query is
// closed at the end.
void EjecutarBusqueda(TTfrmBuscar& dialogo, QString& Campo, bool& Acepta);

// The description of a kind's dialog, with the quick-add creator registered for it.
DescripcionBusqueda descripcionBusqueda(TipoBusqueda tipo);
