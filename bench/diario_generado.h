// The journal the benchmarks read: generated straight into the database, a year at a time.
#pragma once

#include "core/data/dm.h"
#include "core/data/firebird.h"

#include <QDate>
#include <QString>

#include <algorithm>

namespace bench {

// Runs one statement in its own unit of work and commits it before returning, so each call from
// crearDiario, including each block of entries, is committed on its own.
inline void ejecutar(const QString& sql)
{
    UnidadTrabajo u;
    fb::ejecutarDirecto(dm->datos, dm->transacion, sql);
    u.confirmar();
}

// A year's journal of `lineas` lines: entries of four lines (a sale, its VAT, a collection on a
// bank), dated evenly over the year, on 300 client accounts, 3 income accounts, a VAT and 4
// bank accounts; one entry in ten of another user.
inline void crearDiario(int lineas, int ano = QDate::currentDate().year())
{
    // Creates the accounts and the user the journal lines below refer to. LPAD pads the counter to
    // seven digits, so I = 7 gives '430-0000007'. User code 5 is the one given to every tenth
    // entry.
    ejecutar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= 300) DO BEGIN INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES "
        "('430-' || LPAD(:I, 7, '0'), 'CLIENTE ' || :I); I = I + 1; END "
        "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('477-0000021', 'IVA REPERCUTIDO'); "
        "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('700-0000001', 'HONORARIOS'); "
        "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('700-0000002', 'IGUALAS'); "
        "INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('705-0000001', 'PRESTACIONES'); "
        "I = 1; WHILE (I <= 4) DO BEGIN INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES "
        "('572-' || LPAD(:I, 7, '0'), 'BANCO ' || :I); I = I + 1; END "
        "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'CONTABLE'); END"));
    // Integer division: 10 lines give 2 entries (8 lines), and fewer than 4 give none, so the loop
    // is skipped and the counter is set to 0.
    const int asientos = lineas / 4;
    constexpr int porBloque = 25000;
    // One EXECUTE BLOCK and one commit per 25000 entries. For example, 60000 entries run as
    // 1–25000, 25001–50000 and 50001–60000, with hasta clamping the last block.
    for (int desde = 1; desde <= asientos; desde += porBloque) {
        const int hasta = std::min(asientos, desde + porBloque - 1);
        // The date adds (A - 1) * 365 / asientos whole days to 1 January. With 1000 entries, A =
        // 501 gives 182 days, which is 2 July in a non-leap year, and the last entry stays inside
        // the year. GEN_ID advances the generator by 4, and the entry's four lines take C - 3 to
        // C. The client's debit B * 1.21 equals the income B plus the VAT B * 0.21.
        ejecutar(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE A INTEGER = %1; DECLARE C INTEGER; DECLARE F DATE; DECLARE U INTEGER; "
                     "DECLARE CLI VARCHAR(11); DECLARE ING VARCHAR(11); DECLARE BAN VARCHAR(11); DECLARE B DOUBLE PRECISION; BEGIN "
                     "WHILE (A <= %2) DO BEGIN "
                     "F = DATEADD(((A - 1) * 365 / %3) DAY TO CAST('01.01.%4' AS DATE)); "
                     "U = IIF(MOD(A, 10) = 0, 5, 0); CLI = '430-' || LPAD(CAST(1 + MOD(A * 7, 300) AS INTEGER), 7, '0'); "
                     "ING = DECODE(MOD(A, 3), 0, '700-0000001', 1, '700-0000002', '705-0000001'); "
                     "BAN = '572-' || LPAD(1 + MOD(A, 4), 7, '0'); B = 100 + MOD(A * 37, 9000) + MOD(A, 100) / 100.0; "
                     "C = GEN_ID(GEN_DIARIO, 4); "
                     "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, "
                     "ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA, CODSERIE) VALUES (:C - 3, :A, :U, :F, :CLI, "
                     "'Factura ' || :A, :B * 1.21, 0, %4, %4, 'S', 'CLIENTE', 1); "
                     "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_HABER, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, "
                     "ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA, CODSERIE) VALUES (:C - 2, :A, :U, :F, :ING, "
                     "'Factura ' || :A, 0, :B, %4, %4, 'S', 'INGRESOS', 1); "
                     "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_HABER, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, "
                     "ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA, CODSERIE, TIPO, BASE_IMPONIBLE, PORCENTAJE_IVA, "
                     "CUENTA_CONTRAPARTIDA) VALUES (:C - 1, :A, :U, :F, '477-0000021', 'Factura ' || :A, 0, :B * 0.21, %4, %4, 'S', "
                     "'IVA REPERCUTIDO', 1, 'V', :B, 21, :CLI); "
                     "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, COMENTARIOS, IMPORTE_DEBE, IMPORTE_HABER, "
                     "ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA, CODSERIE) VALUES (:C, :A, :U, :F, :BAN, "
                     "'Banco ' || :A, 0, 0, %4, %4, 'S', 'BANCO', 1); "
                     "A = A + 1; END END")
                     .arg(desde)
                     .arg(hasta)
                     .arg(asientos)
                     .arg(ano));
    }
    // Records the entry numbers just used (1 to asientos) as the year's last; UPDATE OR INSERT
    // replaces the year's row when it already exists.
    ejecutar(QStringLiteral("UPDATE OR INSERT INTO CONTADOR_ASIENTOS (EJERCICIO, ULTIMO) VALUES (%1, %2) MATCHING (EJERCICIO)")
                 .arg(ano)
                 .arg(asientos));
}

} // namespace bench
