// Fixtures of the collection and invoice tests: the accounts they post to, a client, issued
// invoices written as the issue leaves them (with their posting when a test needs it), and what
// the journal holds of an invoice.
#pragma once

#include "support/entorno.h"

#include "core/data/dm.h"
#include "core/state/globales.h"
#include "core/util/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace prueba {

// Wraps the amount parsed from Latin-1 text, such as "120.99", in a QVariant so it can be bound as
// a query parameter.
inline QVariant dinero(const char* importe) { return QVariant::fromValue(Currency::deTexto(QString::fromLatin1(importe))); }
// Reads a database value through double. Amounts written with dinero and read back here compare
// equal in the tests.
inline Currency moneda(const QVariant& v) { return Currency::deDouble(v.toDouble()); }
inline Currency moneda(const char* importe) { return Currency::deTexto(QString::fromLatin1(importe)); }

// The active year is the EJERCICIO of the row whose ACTIVADO is 'S'. FacturaPrueba calls this for
// its default date, so the database must be reachable through dm before any FacturaPrueba is
// built.
inline int anoActivo() { return dm->escalar(QStringLiteral("SELECT EJERCICIO FROM EJERCICIOS WHERE ACTIVADO = 'S'")).toInt(); }

// The chart the postings use, the counter-account of collections, a client (10) and a second
// series (2).
inline void sembrarFacturacion()
{
    UnidadTrabajo u;
    for (const char* c : {"430-0000010 CLIENTE GARCIA", "570-0000001 CAJA", "572-0000001 BANCO", "705-0000001 HONORARIOS",
                          "477-0000021 IVA REPERCUTIDO"}) {
        // The first 11 characters are the account code and the rest, after the space, is its
        // description. For example "430-0000010 CLIENTE GARCIA" gives "430-0000010" and "CLIENTE
        // GARCIA".
        const QString t = QString::fromLatin1(c);
        dm->ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, :D)"),
                     {{QStringLiteral("C"), t.left(11)}, {QStringLiteral("D"), t.mid(12)}});
    }
    // Sets cash as the collections' counter-account on every IVA_IRPF row.
    dm->ejecutar(QStringLiteral("UPDATE IVA_IRPF SET CONTRA_COBROS = '570-0000001'"));
    // Code 10, this name, NIF and account match what FacturaPrueba and nuevaFactura write, so an
    // invoice's client exists in CLIENTES.
    dm->ejecutar(QStringLiteral("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL, CUENTACONTABLE) "
                                "VALUES (10, 'GARCÍA LÓPEZ, ANA', '12345678Z', 'N', '430-0000010')"));
    // Series 2 exists only so that a test can issue an invoice in a series other than 1.
    dm->ejecutar(QStringLiteral("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION, PREFIJO) VALUES (2, 'RECTIFICATIVAS', 'R-')"));
    u.confirmar();
    // The global is set only after the commit, from the year the database reports as active.
    EjercicioActivo = anoActivo();
}

// An issued invoice as the issue leaves it.
struct FacturaPrueba {
    QString numero = QStringLiteral("0000000001");
    int serie = 1;
    // Evaluated on each construction, so the default issue date follows the database's active
    // year: 10 March of that year.
    QDate emision = QDate(anoActivo(), 3, 10);
    // Amounts are text and are parsed by dinero or moneda only when they are used.
    const char* total = "121";
    const char* cobrado = "0";
    QString cliente = QStringLiteral("GARCÍA LÓPEZ, ANA");
    QString cuentaCliente = QStringLiteral("430-0000010");
    // A null value leaves the invoice without a case file and leaves EXPEDIENTE_NUMERO null too.
    QVariant expediente{};          // CODEXPEDIENTE
    int iguala = 0;                 // CODIGUALA
    QString banco = QStringLiteral("2100");
    // A non-null value makes nuevaFactura create that remittance first, if it is missing.
    QVariant remesa{};              // CODREMESA_BANCARIA
    // The two lines are posted for the full total, so the entry balances.
    bool asentada = false;          // with its posting: client debit, income credit
};

// Writes the invoice (and its posting) in one unit; returns its key.
inline int nuevaFactura(const FacturaPrueba& f)
{
    UnidadTrabajo u;
    // Takes the next value of the generator as the invoice's key. It also builds the receipt
    // reference, so key 5 gives "R5".
    const int codigo = dm->escalar(QStringLiteral("SELECT GEN_ID(GEN_RECAUDACION, 1) FROM RDB$DATABASE")).toInt();
    // The remittance it is in must exist.
    if (!f.remesa.isNull())
        dm->ejecutar(QStringLiteral("UPDATE OR INSERT INTO REMESAS_BANCARIAS (CODIGO, TEXTO, APLICADO_DOMI) VALUES (:R, 'REMESA', 'N') "
                                    "MATCHING (CODIGO)"),
                     {{QStringLiteral("R"), f.remesa}});
    // The fees and the total both receive the total, and the collected amount receives f.cobrado.
    // With a case file the case number becomes "1/<issue year>", for example "1/2024".
    dm->ejecutar(
        QStringLiteral("INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, CODCLIENTE, CLIENTE_APEYNOM, CLIENTE_NIF, ULTFACTURA, "
                       "CODSERIE, FECHAEMISION, ANOEMISION, EUROHONORARIOS, EUROTOTAL, AEUROIMPORTE, CUENTA_CLIENTE, "
                       "CUENTA_HONORARIOS, CODIGUALA, CLIENTE_IBAN, CLIENTE_BANCO, CLIENTE_SUCURSAL, CLIENTE_DC, CLIENTE_CUENTA, "
                       "REFRECIBO, CODREMESA_BANCARIA, DEVUELTO, EXPEDIENTE_NUMERO) "
                       "VALUES (:C, :EXP, 10, :NOMBRE, '12345678Z', :NUM, :SERIE, :FECHA, :ANO, :TOTAL, :TOTAL, :COBRADO, "
                       ":CUENTA, '705-0000001', :IGUALA, 'ES79', :BANCO, '0001', '00', '0000000001', :REF, :REMESA, 'N', "
                       ":NUMEXP)"),
        {{QStringLiteral("C"), codigo},
         {QStringLiteral("EXP"), f.expediente},
         {QStringLiteral("NOMBRE"), f.cliente},
         {QStringLiteral("NUM"), f.numero},
         {QStringLiteral("SERIE"), f.serie},
         {QStringLiteral("FECHA"), QDateTime(f.emision, QTime(0, 0))},
         {QStringLiteral("ANO"), f.emision.year()},
         {QStringLiteral("TOTAL"), dinero(f.total)},
         {QStringLiteral("COBRADO"), dinero(f.cobrado)},
         {QStringLiteral("CUENTA"), f.cuentaCliente},
         {QStringLiteral("IGUALA"), f.iguala},
         {QStringLiteral("BANCO"), f.banco},
         {QStringLiteral("REF"), QStringLiteral("R%1").arg(codigo)},
         {QStringLiteral("REMESA"), f.remesa},
         {QStringLiteral("NUMEXP"), f.expediente.isNull() ? QVariant() : QVariant(QStringLiteral("1/%1").arg(f.emision.year()))}});
    // Both lines share the entry number from SIGUIENTE_ASIENTO and carry the invoice's key. That
    // key is how lineasDe with Lineas::Factura finds them.
    if (f.asentada) {
        const int asiento = dm->procedimiento(QStringLiteral("SIGUIENTE_ASIENTO")).valor(QStringLiteral("ASIENTO")).toInt();
        // The client's account is debited ("D") and the fees account 705-0000001 is credited
        // ("H"), both for f.total.
        for (const auto& [cuenta, lado] : {std::pair{f.cuentaCliente, "D"}, std::pair{QStringLiteral("705-0000001"), "H"}})
            dm->ejecutar(QStringLiteral("EXECUTE PROCEDURE APUNTE_DIARIO (:A, :F, :CUENTA, :LADO, :IMPORTE, 'Factura', 0, 'N', "
                                        "NULL, NULL, NULL, NULL, NULL, :NUM, :SERIE, :EXP, NULL, NULL, :C, NULL, 10)"),
                         {{QStringLiteral("A"), asiento},
                          {QStringLiteral("F"), QDateTime(f.emision, QTime(0, 0))},
                          {QStringLiteral("CUENTA"), cuenta},
                          {QStringLiteral("LADO"), QString::fromLatin1(lado)},
                          {QStringLiteral("IMPORTE"), dinero(f.total)},
                          {QStringLiteral("NUM"), f.numero},
                          {QStringLiteral("SERIE"), f.serie},
                          {QStringLiteral("EXP"), f.expediente},
                          {QStringLiteral("C"), codigo}});
    }
    // The remittance, the invoice and its posting are committed together.
    u.confirmar();
    return codigo;
}

// Lines of the invoice in both journals: all of them, those of its collections, or its own
// posting's.
enum class Lineas { Todas, Cobros, Factura };
// Counts across both journals, so lines moved to DIARIO_HISTORICO still count. Passing another Tdm
// lets a test read through a second connection.
inline int lineasDe(int codigo, Lineas cuales = Lineas::Todas, Tdm& modulo = *dm)
{
    // The collections' lines are the ones with COBRO_BASE set; the invoice's own posting has it
    // null. Todas adds no condition.
    const QString filtro = cuales == Lineas::Cobros    ? QStringLiteral(" AND COBRO_BASE IS NOT NULL")
                           : cuales == Lineas::Factura ? QStringLiteral(" AND COBRO_BASE IS NULL")
                                                       : QString();
    int n = 0;
    // The one arg call fills %1 with the table and %2 with the filter.
    for (const char* t : {"DIARIO", "DIARIO_HISTORICO"})
        n += modulo.escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODRECAUDACION = :C%2").arg(QLatin1String(t), filtro),
                            {{QStringLiteral("C"), codigo}})
                 .toInt();
    return n;
}

// Reads AEUROIMPORTE, the amount collected that nuevaFactura seeds from f.cobrado.
inline Currency cobradoDe(int codigo, Tdm& modulo = *dm)
{
    return moneda(modulo.escalar(QStringLiteral("SELECT AEUROIMPORTE FROM VOLUNTA WHERE CODRECAUDACION = :C"),
                                 {{QStringLiteral("C"), codigo}}));
}

// Counts the invoice's collection records, not their movements in COBRO_BASE_MVTO.
inline int cobrosDe(int codigo, Tdm& modulo = *dm)
{
    return modulo.escalar(QStringLiteral("SELECT COUNT(*) FROM COBRO_BASE WHERE CODRECAUDACION = :C"), {{QStringLiteral("C"), codigo}})
        .toInt();
}

// Makes the collection one of the remittance's (as its "Pagos" records them): the one a bank
// return undoes.
inline void comoCobroDeRemesa(int codCobro, int remesa)
{
    UnidadTrabajo u;
    // Linking the collection to the remittance through CODREMESA is what lets a bank return undo
    // it.
    dm->ejecutar(QStringLiteral("UPDATE COBRO_BASE SET CODREMESA = :R WHERE CODIGO = :C"),
                 {{QStringLiteral("R"), remesa}, {QStringLiteral("C"), codCobro}});
    u.confirmar();
}

// Makes an open fiscal year (not active) when there is none of that number.
inline void abrirEjercicio(int ano)
{
    UnidadTrabajo u;
    // RDB$DATABASE holds one row, so this inserts one row for a missing year and none for an
    // existing one. An existing year keeps its ACTIVADO and CERRADO values.
    dm->ejecutar(QStringLiteral("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) "
                                "SELECT GEN_ID(GEN_EJERCICIOS, 1), :A, 'N', 'N' FROM RDB$DATABASE "
                                "WHERE NOT EXISTS (SELECT 1 FROM EJERCICIOS WHERE EJERCICIO = :A)"),
                 {{QStringLiteral("A"), ano}});
    u.confirmar();
}

// Closes a fiscal year (creating its row when missing).
inline void cerrarEjercicio(int ano)
{
    UnidadTrabajo u;
    // A missing year is created already closed.
    dm->ejecutar(QStringLiteral("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) "
                                "SELECT GEN_ID(GEN_EJERCICIOS, 1), :A, 'N', 'S' FROM RDB$DATABASE "
                                "WHERE NOT EXISTS (SELECT 1 FROM EJERCICIOS WHERE EJERCICIO = :A)"),
                 {{QStringLiteral("A"), ano}});
    // Needed for a year that already existed, since the insert above skipped it. For a row just
    // created the update changes nothing.
    dm->ejecutar(QStringLiteral("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE EJERCICIO = :A"), {{QStringLiteral("A"), ano}});
    u.confirmar();
}

} // namespace prueba
