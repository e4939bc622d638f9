// Ties the controls of a record window to the fields of its data set: each control shows its
// field of the current row and follows moves, posts and cancels; typing into a control puts a
// browsing row into edit and writes the field at once, so a post always sees what is on screen.
#pragma once

#include "consulta.h"
#include "editores.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class Enlazador : public QObject {
    Q_OBJECT
public:
    enum Opcion { Mayusculas = 1, SoloLectura = 2 };
    Q_DECLARE_FLAGS(Opciones, Opcion)
    // What an emptied date box writes: null, or the zero date 30.12.1899.
    enum class FechaVacia { Nula, Cero };

    explicit Enlazador(Consulta* consulta, QObject* padre = nullptr);
    Consulta* consulta() const { return m_q; }

    // Text box: its length limited to the field's declared size; capitals when asked.
    void enlazar(QLineEdit* control, const QString& campo, Opciones opciones = {});
    // Memo over a text blob or a long text column.
    void enlazar(QPlainTextEdit* control, const QString& campo, Opciones opciones = {});
    // Check box: ticked is 'S', unticked 'N' (or the given values).
    void enlazar(QCheckBox* control, const QString& campo, const QString& marcado = QStringLiteral("S"),
                 const QString& desmarcado = QStringLiteral("N"));
    // Pick list of fixed texts (the field takes the chosen text).
    void enlazar(QComboBox* control, const QString& campo);
    // Lookup list: the field takes the key of the chosen row.
    void enlazar(ComboBusqueda* control, const QString& campo);
    // Date box: written without the time of day; emptied, it writes null or the zero date.
    void enlazar(EditorFecha* control, const QString& campo, FechaVacia vacia = FechaVacia::Nula);
    void enlazar(EditorImporte* control, const QString& campo);
    // Account box: the field takes the text with its dash ("-" when emptied).
    void enlazar(EditorCuenta* control, const QString& campo);
    void enlazar(QSpinBox* control, const QString& campo);
    void enlazar(EditorImagen* control, const QString& campo);
    // Read-only display: amounts and dates in the program's formats.
    void enlazar(QLabel* control, const QString& campo);
    // Any other control: how it shows the field; it calls escribir() when the user changes it.
    void enlazar(QWidget* control, const QString& campo, std::function<void(const ValorCampo&)> mostrar);

    // The user changed a control: a browsing row goes into edit and the field takes the value.
    // False (and the control shows the field again) when the data set refused.
    bool escribir(QWidget* control, const QString& campo, const QVariant& valor);
    // Shows the current row in every control again.
    void refrescar();

    // The text a display shows for a value (amounts and dates formatted).
    static QString textoVisible(const ValorCampo& v);

private:
    struct Enlace {
        QPointer<QWidget> control;
        QString campo;
        std::function<void(const ValorCampo&)> mostrar;
    };
    void anadir(QWidget* control, const QString& campo, std::function<void(const ValorCampo&)> mostrar);
    void mostrar(const Enlace& e);
    void datosCambiados(const QString& campo);
    const DefCampo* def(const QString& campo) const;

    QPointer<Consulta> m_q;
    std::vector<Enlace> m_enlaces;
    QWidget* m_escribiendo = nullptr;
    bool m_mostrando = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Enlazador::Opciones)
