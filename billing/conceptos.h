// The billable entries of a case file (ESPEDIENTES_CUENTAS) without their windows: the rules of
// the kinds, the checks of the entries window and of the modify dialog, and the commands that
// write, each one unit of work. The entries window and the modify dialog stand on these.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace conceptos {

// The kinds of entry, in the order the pick lists offer them.
const QStringList& Tipos();
// True for the kinds that carry accounts ("PROVISION" and "SUPLIDO"); their description stops at 50.
bool LlevaCuentas(const QString& tipo);
// Where the amount of a kind goes: a provision's in ENTRADA, any other kind's (also no kind) in SALIDA.
struct Reparto {
    Currency entrada;
    Currency salida;
};
Reparto Repartir(const QString& tipo, Currency importe);
// The amount of a stored entry as the modify dialog shows it: ENTRADA when above 0, else SALIDA.
Currency ImporteDe(Currency entrada, Currency salida);
// An account box that holds nothing, or only the dash of its mask, is empty.
bool CuentaVacia(const QString& cuenta);
// The text the modify dialog writes to FACTURAR_VECES: "Hasta el final de la iguala" only when the
// stored text says so, "Una sola vez" otherwise.
QString VecesDe(const QString& facturarVeces);

inline const QString kUnaSolaVez = QStringLiteral("Una sola vez");
inline const QString kHastaElFinal = QStringLiteral("Hasta el final de la iguala");

// One entry as a window edits it.
struct Concepto {
    int codigo = 0;
    int codExpediente = 0;
    QString tipo;
    QString descripcion;
    QDate fecha;
    Currency importe;
    bool facturar = false;
    bool conCuentas = false;   // the group "Cuentas contables" is shown
    QString contrapartida;
    QString cuentaProvision;
    QString facturarVeces;     // modify dialog: the text of its list, also when hidden
};

// What a check refused and where the focus goes.
enum class Campo { Descripcion, Importe, Contrapartida, CuentaProvision };
struct Aviso {
    QString texto;
    Campo campo;
};
// "&Alta": a description; both accounts when the group shows. The amount is not checked.
std::optional<Aviso> ValidarAlta(const Concepto& c);
// The modify dialog: a description, an amount above 0, and both accounts when the group shows.
std::optional<Aviso> ValidarModificacion(const Concepto& c);

// Adds the entry (key from CODCUENTAS, not invoiced) in one unit of work; returns its key.
int Alta(Tdm& modulo, const Concepto& c);
// Deletes the entry in one unit of work unless it is invoiced. False when nothing was deleted:
// it was invoiced or deleted meanwhile at another workstation.
bool Borrar(Tdm& modulo, int codigo);
// Writes the modify dialog's values in one unit of work unless the entry is invoiced. False when
// nothing was written: it was invoiced or deleted meanwhile.
bool Modificar(Tdm& modulo, const Concepto& c);
// IMPORTAR_ACTUACIONES for the case file, in one unit of work (all or nothing); returns how many
// actions became entries.
int ImportarActuaciones(Tdm& modulo, int codExpediente);
// Entries of the case file still to be invoiced (FACTURADO 'N', FACTURAR 'S').
int Pendientes(Tdm& modulo, int codExpediente);

// The accounts of the case file's principal client (the highest when two are marked principal):
// its ledger account and its provision account; empty texts without principal client.
struct CuentasCliente {
    int codCliente = 0;
    QString cuenta;
    QString cuentaProvision;
};
CuentasCliente CuentasClientePrincipal(Tdm& modulo, int codExpediente);
// The office's default counter-account of provisions and outlays (IVA_IRPF.CONTRA_PROVISION).
QString ContraProvision(Tdm& modulo);

// Messages.
inline const QString kDebeDescripcion = QStringLiteral("Debe indicar la descripción");
inline const QString kDebeDatosContables = QStringLiteral("Debe indicar los datos contables");
inline const QString kDebeImporte = QStringLiteral("Debe indicar el importe");
inline const QString kNoEliminarFacturado =
    QStringLiteral("Este concepto no se puede eliminar porque está facturado, \r\npara poder eliminarlo debe eliminar previamente la factura");
inline const QString kNoModificarFacturado =
    QStringLiteral("Este concepto no se puede modificar porque está facturado");
inline const QString kCambiadoEnOtroPuesto =
    QStringLiteral("Este concepto ha sido facturado o eliminado desde otro puesto; se muestran los datos actuales");

} // namespace conceptos
