// Expressions of the report templates: what goes between brackets in a text object
// ("[fsActuaciones.FECHA|fecha]", "[SUMA(fsDiario.IMPORTE_DEBE)]", "[Pagina] de [TotalPaginas]"),
// the grouping expression of a group band and the conditions of bands and objects.
#pragma once

#include "core/util/currency.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace informe {

// Any fault of a report: a template that cannot be read, an expression that does not parse, a
// data set or field the template names and the caller did not give.
class ErrorInforme : public std::runtime_error {
public:
    explicit ErrorInforme(const QString& mensaje)
        : std::runtime_error(mensaje.toStdString()), m_mensaje(mensaje) {}
    const QString& mensaje() const { return m_mensaje; }

private:
    QString m_mensaje;
};

// One node of a compiled expression.
struct Nodo {
    enum Tipo { Literal, Campo, Variable, Funcion, Binario, Negacion };
    Tipo tipo = Literal;
    QVariant valor;   // Literal
    QString fuente;   // Campo: data set name as written
    QString campo;    // Campo: field name as written
    QString nombre;   // Variable and Funcion: upper-case name; Binario: the operator
    std::vector<std::shared_ptr<Nodo>> hijos;
    // Filled when the expression is bound to the data sets of one run.
    int iFuente = -1;
    int iCampo = -1;
};
using PNodo = std::shared_ptr<Nodo>;

// Compiles one expression; throws ErrorInforme with the position of the fault.
PNodo compilarExpresion(const QString& texto);

// A text with embedded [expression] or [expression|format] parts. "[[" stands for a literal '['.
struct Segmento {
    QString literal; // when expresion is null
    PNodo expresion;
    QString formato; // empty: the object's format, else the default display
};
std::vector<Segmento> compilarTexto(const QString& texto);

// What an expression reads while it is evaluated: the engine answers these.
class Entorno {
public:
    virtual ~Entorno() = default;
    // Value of field iCampo of the data set iFuente at its current row (null without rows).
    virtual QVariant valorCampo(int iFuente, int iCampo) = 0;
    // Pagina, TotalPaginas, Linea, Fecha, Hora...; throws ErrorInforme for an unknown name.
    virtual QVariant variable(const QString& nombre) = 0;
    // SUMA, CUENTA, MEDIA, MAXIMO, MINIMO over the rows of the data set iFuente in the current
    // range (the group, the data band, the page or the whole report); the argument is evaluated
    // once per row. iFuente -1: the data set of the band being printed.
    virtual QVariant agregado(const QString& funcion, const Nodo* argumento, int iFuente) = 0;
};

// Evaluates a bound expression.
QVariant evaluar(const Nodo& n, Entorno& e);

// True for a value that counts as "yes" in a condition: true, a non-zero number, a non-empty
// text other than "N", "0" and "FALSE".
bool esVerdadero(const QVariant& v);

// True for numbers of every kind (integers, reals, Currency); texts are never numbers.
bool esNumero(const QVariant& v);
// True for integers (not reals nor Currency).
bool esEntero(const QVariant& v);
// A number as an amount (a real to the nearest ten-thousandth); 0 for anything else.
Currency aImporte(const QVariant& v);
// -1, 0 or 1: numbers by value (a null counts as 0 beside a number), dates by time, the rest
// by their text.
int compararValores(const QVariant& a, const QVariant& b);

// The text of a value in a format: "importe" / "importe:N" (N decimals), "moneda" (with the
// currency symbol), "entero", "fecha" / "fecha:PATRÓN", "fechahora", "hora", "texto",
// "mayusculas". Without a format: amounts and other real numbers as amounts with two decimals,
// dates as dd/mm/aaaa (with the time when they carry one), texts without trailing blanks, the
// zero date and nulls as "".
QString formatearValor(const QVariant& v, const QString& formato);
// Throws ErrorInforme for a format the engine does not know.
void comprobarFormato(const QString& formato);

} // namespace informe
