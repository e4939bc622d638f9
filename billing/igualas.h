// Retainers (IGUALAS) and invoice records without a case file (FACTURAS) without their windows:
// the billing months of a retainer, the checks of a save, the numbers of the year and the
// commands that write. The windows of fichaiguala.h and the batch of generarfacturas.h stand on
// these.
#pragma once

#include "billing/conceptos.h"
#include "core/data/dm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace igualas {

// ---------------------------------------------------------------- months

// "Enero" ... "Diciembre", as IGUALA_MESES.MES and VOLUNTA.IGUALA_MES store them.
const QStringList& Meses();
// The name of month 1..12 ("" for any other number).
QString NombreMes(int mes);
// The number (1..12) of a month name, whatever its capitals; 0 when it is none.
int NumeroMes(const QString& nombre);

struct MesIguala {
    int ano = 0;
    int mes = 0; // 1..12
    bool operator==(const MesIguala&) const = default;
};
// The months a retainer is invoiced in: from the month of `inicio`, every `periodo` months, while
// not after the month of `fin` (days do not count). Empty when a date is missing, `fin` lies in a
// month before `inicio`'s, or the period is not 1 to 999.
QList<MesIguala> CalendarioIguala(const QDate& inicio, const QDate& fin, int periodo);

// Rebuilds the retainer's months from its dates and period, in the caller's unit of work: the months not yet invoiced go, and each month of the calendar that has no row
// gets one, not invoiced. Invoiced months stay and are never added twice.
void GeneraMeses(Tdm& modulo, int codIguala, const QDate& inicio, const QDate& fin, int periodo);

// ---------------------------------------------------------------- records

// The two tables of records invoiced through INSERTA_VOLUNTAIGUALA.
enum class Ficha { Iguala, Factura };
QString Tabla(Ficha ficha); // "IGUALAS" / "FACTURAS"

// Holds the numbering of the table to the end of the caller's unit of work and returns the next
// number of the year (NUMERO_REGISTRO): another workstation numbering that table waits for the
// unit to end.
int NumeroSiguiente(Tdm& modulo, Ficha ficha, int ano);
// The highest number of the year plus one, as a new record proposes it (no lock).
int NumeroPropuesto(Tdm& modulo, Ficha ficha, int ano);
// True when another record of the table (not `codigo`) has that number in that year.
bool NumeroOcupado(Tdm& modulo, Ficha ficha, int ano, int numero, int codigo);
// Invoices issued from the record (VOLUNTA.CODIGUALA).
int FacturasGeneradas(Tdm& modulo, int codigo);

// What a save refused and which box takes the focus.
enum class Caja { Cliente, Numero, Ano, FechaFin, Periodo };
struct Aviso {
    QString texto;
    Caja caja;
};
// The checks of a save, in order: a client, the number, the year (both whole numbers), and for a
// retainer an end not before its start (equal dates pass) and "Cada cuantos meses" from 1 to 999.
struct DatosFicha {
    bool hayCliente = false;
    QString numero;
    QString ano;
    bool esIguala = false;
    QDate inicio, fin;
    QString periodo;
};
std::optional<Aviso> ComprobarFicha(const DatosFicha& d);

// ---------------------------------------------------------------- entries

// Adds an entry to the retainer or record `codigo` in one unit of work (no case file, not
// invoiced; `veces` is its FACTURAR_VECES: "Hasta el final de la iguala" for a retainer's, empty
// for a record's); returns its key.
int AltaConcepto(Tdm& modulo, int codigo, const conceptos::Concepto& c, const QString& veces);
// IMPORTAR_ACTUACIONES2 for the retainer and its client, one unit of work; returns how many
// actions became entries.
int ImportarActuaciones(Tdm& modulo, int codCliente, int codIguala);

// ---------------------------------------------------------------- messages

inline const QString kDebeCliente = QStringLiteral("Debe indicar el cliente");
inline const QString kDebeNumero = QStringLiteral("Debe indicar el número");
inline const QString kDebeAno = QStringLiteral("Debe indicar el año");
inline const QString kFechaFinal = QStringLiteral("La fecha de final debe ser posterior a la fecha de inicio");
inline const QString kDebePeriodo = QStringLiteral("Debe indicar cada cuantos meses se factura la iguala, de 1 a 999");
inline const QString kIgualaConFacturas = QStringLiteral("No se puede eliminar la iguala porque tiene facturas generadas");
inline const QString kRegistroConFacturas = QStringLiteral("No se puede eliminar el registro porque tiene facturas generadas");
inline const QString kSinPrivilegios = QStringLiteral("No tiene privilegios de acceso para acceder a esta zona");
// A number typed that another record of the year has.
QString TextoNumeroRepetido(Ficha ficha, int numero, int ano);
// The number the window proposed, taken meanwhile by another workstation.
QString TextoNumeroCambiado(Ficha ficha, int anterior, int nuevo, int ano);

} // namespace igualas
