// Invoicing retainers and invoice records without a case file, without windows: the amounts of
// an invoice from the record's entries, one issue through the invoice engine (motorfacturas.h:
// the series' lock, the number, INSERTA_VOLUNTAIGUALA with its posting, one unit of work), and
// the batch that invoices every retainer due in a month, one unit of work per retainer.
#pragma once

#include "billing/igualas.h"
#include "billing/motorfacturas.h"
#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace igualas {

// What an invoice of the record bills now: the sums of its entries and their keys.
// A retainer: its entries without invoice marked "Facturar" ('S'); outlays (SUPLIDO), expenses
// (GASTO), fees (HONORARIOS and ACTUACION); provisions are not deducted.
// A record: every entry it lists (no invoice yet), whatever its "Facturar"; also its provisions.
struct SumasFicha {
    Currency suplidos, gastos, honorarios, provisiones;
    QList<int> conceptos; // the keys of the entries summed (for a record: every listed entry)
};
SumasFicha Sumas(Tdm& modulo, Ficha ficha, int codigo);
// The invoice's amounts: no discount, VAT and IRPF on fees plus expenses rounded to cents,
// total = outlays + expenses + fees + VAT - IRPF - provisions.
facturas::Totales Totales(const SumasFicha& s, int porcentajeIva, Currency porcentajeIrpf);

// One invoice of a retainer's month or of a record, as INSERTA_VOLUNTAIGUALA takes it.
struct EmisionFicha {
    Ficha ficha = Ficha::Iguala;
    int codigo = 0;      // CODIGUALA
    int codCliente = 0;
    int codSerie = 0;
    QDate fecha;         // issue date
    int porcentajeIva = 0;
    Currency porcentajeIrpf;
    QString apeynom, nif, dirsigla, dir, dirnum, provincia, poblacion, codPostal;
    QString iban, banco, sucursal, dc, cuenta;
    QString cuentaCliente, cuentaHonorarios, cuentaIva, cuentaIrpf, cuentaProvision;
    int ano = 0;         // IGUALA_ANO: the month's year (a record: its own year)
    QString mes;         // IGUALA_MES: the month's name (a record: "0")
    int codUsuario = 0;
    // A record: the entries the user saw; the issue is refused (Rechazo::ConceptosCambiados) when
    // the listed entries are others by then. Empty for a retainer (its entries are read in the
    // unit of work itself).
    std::optional<QList<int>> conceptos;
};
// The data of a retainer (with the month) or of a record and its client as stored now.
EmisionFicha LeerFicha(Tdm& modulo, Ficha ficha, int codigo);

// Issues the invoice in one unit of work (the engine's road, see motorfacturas.h): the sums are
// taken again inside the unit, so the invoice bills exactly what the database holds then.
// Throws facturas::Rechazo or fb::ErrorBD (E_IGUALA_MES: the month was invoiced meanwhile);
// nothing is left written then.
facturas::Emision EmitirFicha(Tdm& modulo, const EmisionFicha& e);

// True for the refusal of a month invoiced meanwhile (at another workstation).
bool EsMesYaFacturado(const fb::ErrorBD& e);

// ---------------------------------------------------------------- the batch

struct PedidoLote {
    int mes = 0;                 // 1..12
    int ano = 0;
    std::optional<int> codSerie; // empty: every series
    QDate fecha;                 // issue date
    int codUsuario = 0;
};
// A retainer due in the month, as the batch lists it.
struct IgualaPendiente {
    int codigo = 0;
    int numero = 0, ano = 0;
    QString cliente;
};
// The retainers with the month due (not invoiced), of the series or of all, by key.
QList<IgualaPendiente> IgualasPendientes(Tdm& modulo, const PedidoLote& p);

struct ResultadoLote {
    int total = 0;          // retainers that were due when the batch began
    int generadas = 0;      // invoices issued
    int yaFacturadas = 0;   // months invoiced meanwhile at another workstation
    QStringList fallos;     // "Iguala 3/2016 (client): why", one per retainer that failed
    bool cancelado = false; // stopped by the user before the end
};
// Invoices every retainer due: one unit of work per retainer (a failure undoes that retainer
// only, is listed in fallos and the batch goes on). `avance(hechas, total)` is called before each
// retainer and at the end; false from it stops the batch there.
ResultadoLote GenerarFacturasIgualas(Tdm& modulo, const PedidoLote& p,
                                     const std::function<bool(int hechas, int total)>& avance = {});

// The line of the report for one retainer that failed.
QString TextoFallo(const IgualaPendiente& i, const QString& motivo);
// What to do with a retainer the batch skipped for the tax accounts it lacks (`faltan`, as
// facturas::ImpuestosSinCuenta names them): give it those accounts, 0 % ones when it carries no
// VAT or no withholding, and run the month's batch again.
QString ComoFacturarSinCuenta(const QString& faltan);

// Messages of the issue and of the batch.
inline const QString kDebeConceptos = QStringLiteral("Debe añadir los conceptos antes de emitir la factura");
inline const QString kPreguntaEmitir = QStringLiteral("¿Está seguro de emitir la factura?");
inline const QString kPreguntaPagada =
    QStringLiteral("La factura se ha generado correctamente,¿Desea dar la \r\nfactura como pagada?");
inline const QString kPreguntaImprimir = QStringLiteral("¿Desea imprimir la factura?");
inline const QString kPreguntaGenerar = QStringLiteral("¿Está seguro de generar las facturas?");
inline const QString kDebeAnoLote = QStringLiteral("Debe indicar un año válido");
inline const QString kDebeSerie = QStringLiteral("Debe indicar la serie de facturación");

} // namespace igualas
