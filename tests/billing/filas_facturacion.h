// Rows the billing tests stand on: a small chart of accounts, clients with their ledger and
// provision accounts, case files with their principal client, actions and billable entries; and
// the journal lines the database wrote, read from both journals.
#pragma once

#include "core/data/dm.h"
#include "core/util/currency.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cmath>
#include <initializer_list>

namespace datos {

inline QVariant importe(const char* texto) { return QVariant::fromValue(Currency::deTexto(QString::fromLatin1(texto))); }

// Cash, bank, VAT 21 %, IRPF 15 %, fees and an outlay account, as an office sets them up.
inline void planContable(Tdm& m = *dm)
{
    struct Cuenta {
        const char* cuenta;
        const char* descripcion;
        int iva;
        double irpf;
    };
    const Cuenta plan[] = {{"570-0000001", "CAJA", 0, 0},
                           {"572-0000001", "BANCO", 0, 0},
                           {"477-0000021", "IVA REPERCUTIDO 21%", 21, 0},
                           {"477-0000010", "IVA REPERCUTIDO 10%", 10, 0},
                           {"475-0000015", "RETENCIONES IRPF 15%", 0, 15},
                           {"700-0000001", "HONORARIOS", 0, 0},
                           {"555-0000001", "SUPLIDOS PAGADOS", 0, 0}};
    UnidadTrabajo u(m);
    for (const Cuenta& c : plan)
        m.ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES (:C, :D, :I, :R)",
                   {{"C", c.cuenta}, {"D", c.descripcion}, {"I", c.iva}, {"R", c.irpf}});
    m.ejecutar("UPDATE IVA_IRPF SET CUENTA_HONORARIO = '700-0000001', CONTRA_PROVISION = '570-0000001', IVA = 21, IRPF = 15");
    u.confirmar();
}

// A fiscal year of the office, open or closed and not active, made when there is none of that
// number (a closed one is closed when it is there).
inline void ejercicio(int ano, bool cerrado = false, Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    m.ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) SELECT GEN_ID(GEN_EJERCICIOS, 1), :A, 'N', 'N' "
               "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM EJERCICIOS WHERE EJERCICIO = :A)",
               {{"A", ano}});
    if (cerrado) m.ejecutar("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE EJERCICIO = :A", {{"A", ano}});
    u.confirmar();
}

// An own client with its ledger account and provision account (neither is in the chart yet).
inline int cliente(const QString& nombre, const QString& cuenta = {}, const QString& cuentaProvision = {},
                   const QString& nif = QStringLiteral("12345678Z"), Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    const int codigo = m.nuevoCodigo("CODCLIENTE");
    m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, DIR, DIRNUM, POB, CP, PROVINCIA, CUENTACONTABLE, CUENTACONTABLE2, "
               "CLIENTE_POTENCIAL) VALUES (:C, :N, :F, 'CALLE MAYOR', '7', 'MADRID', '28001', 'MADRID', :A, :B, 'N')",
               {{"C", codigo}, {"N", nombre}, {"F", nif}, {"A", cuenta}, {"B", cuentaProvision}});
    u.confirmar();
    return codigo;
}

// A case file of the default type; the first client is its principal one.
inline int expediente(int ano, int numero, std::initializer_list<int> clientes = {}, Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    const int codigo = m.nuevoCodigo("CODEXPEDIENTE");
    m.ejecutar("INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO, CODTIPOEXPEDIENTE, CERRADO) VALUES (:C, :A, :N, 1, 'N')",
               {{"C", codigo}, {"A", ano}, {"N", numero}});
    bool primero = true;
    for (int c : clientes) {
        m.ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (:E, :C, :P)",
                   {{"E", codigo}, {"C", c}, {"P", primero ? "S" : "N"}});
        primero = false;
    }
    u.confirmar();
    return codigo;
}

// A billable entry written as the entries window writes it.
inline int concepto(int expediente, const QString& tipo, const char* importeTexto, const QDate& fecha,
                    const QString& contrapartida = {}, const QString& cuentaProvision = {},
                    const QString& descripcion = QStringLiteral("Concepto"), const char* facturar = "S", Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    const int codigo = m.nuevoCodigo("CODCUENTAS");
    const bool entrada = tipo == QLatin1String("PROVISION");
    m.ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
               "FECHA, CONTRAPARTIDA, CUENTA_PROVISION) VALUES (:C, :E, :T, :D, :EN, :SA, :F, 'N', :FE, :CP, :CU)",
               {{"C", codigo}, {"E", expediente}, {"T", tipo}, {"D", descripcion},
                {"EN", entrada ? importe(importeTexto) : importe("0")}, {"SA", entrada ? importe("0") : importe(importeTexto)},
                {"F", facturar}, {"FE", QDateTime(fecha, QTime(0, 0))}, {"CP", contrapartida}, {"CU", cuentaProvision}});
    u.confirmar();
    return codigo;
}

// The journal lines matching a condition on their columns, from DIARIO and DIARIO_HISTORICO,
// each with the column TABLA naming the journal it is in; by entry, then key.
inline QList<QVariantMap> lineas(const QString& condicion, const QVariantMap& params = {}, Tdm& m = *dm)
{
    const QString sql = QStringLiteral("SELECT * FROM (SELECT CAST('DIARIO' AS VARCHAR(16)) AS TABLA, D.* FROM DIARIO D UNION ALL "
                                       "SELECT 'DIARIO_HISTORICO', H.* FROM DIARIO_HISTORICO H) L WHERE %1 "
                                       "ORDER BY L.ASIENTO, L.CODIGO")
                            .arg(condicion);
    fb::Sentencia s(m.datos, m.transacion, sql);
    s.setParams(params);
    s.ejecutar();
    QList<QVariantMap> r;
    while (s.siguiente()) r << s.fila();
    return r;
}

// Debits less credits of the lines, in cents.
inline long long saldoCentimos(const QList<QVariantMap>& ls)
{
    double d = 0;
    for (const auto& l : ls) d += l.value("IMPORTE_DEBE").toDouble() - l.value("IMPORTE_HABER").toDouble();
    return std::llround(d * 100);
}

// Every entry the database wrote (ASIENTODIRECTO other than 'S') that does not balance to the cent.
inline QList<int> asientosDescuadrados(Tdm& m = *dm)
{
    fb::Sentencia s(m.datos, m.transacion,
                    "SELECT ASIENTO FROM (SELECT ASIENTO, IMPORTE_DEBE, IMPORTE_HABER, ASIENTODIRECTO FROM DIARIO UNION ALL "
                    "SELECT ASIENTO, IMPORTE_DEBE, IMPORTE_HABER, ASIENTODIRECTO FROM DIARIO_HISTORICO) L "
                    "WHERE ASIENTODIRECTO <> 'S' GROUP BY ASIENTO "
                    "HAVING ABS(SUM(ROUND(IMPORTE_DEBE * 100, 0)) - SUM(ROUND(IMPORTE_HABER * 100, 0))) > 0");
    s.ejecutar();
    QList<int> r;
    while (s.siguiente()) r << s.valor(0).toInt();
    return r;
}

} // namespace datos
