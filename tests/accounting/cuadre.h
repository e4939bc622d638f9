// Checks on the books shared by the accounting tests: every entry of both journals balances to
// the cent, and a fingerprint of the journals to tell that nothing changed.
#pragma once

#include "core/data/dm.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace prueba {

// The entries (year/number: debits - credits in cents) of DIARIO and DIARIO_HISTORICO whose lines,
// each taken in whole cents, do not sum to zero.
inline QStringList asientosDescuadrados(Tdm& modulo = *dm)
{
    const QString centimos = QStringLiteral("ROUND(ROUND(%1 * 10000, 0) / 100, 0)");
    const QString lineas = QStringLiteral("SELECT EJERCICIO_CONTABLE, ASIENTO, %1 AS D, %2 AS H FROM %3")
                               .arg(centimos.arg(QStringLiteral("IMPORTE_DEBE")), centimos.arg(QStringLiteral("IMPORTE_HABER")));
    fb::Sentencia s(modulo.datos, modulo.transacion,
                    QStringLiteral("SELECT L.EJERCICIO_CONTABLE, L.ASIENTO, SUM(L.D) - SUM(L.H) FROM (%1 UNION ALL %2) L"
                                   " GROUP BY 1, 2 HAVING SUM(L.D) <> SUM(L.H) ORDER BY 1, 2")
                        .arg(lineas.arg(QStringLiteral("DIARIO")), lineas.arg(QStringLiteral("DIARIO_HISTORICO"))));
    s.ejecutar();
    QStringList r;
    while (s.siguiente())
        r << QStringLiteral("%1/%2: %3").arg(s.valor(0).toInt()).arg(s.valor(1).toInt()).arg(s.valor(2).toDouble());
    return r;
}

// The check every test of the books ends with.
inline void comprobarCuadre(Tdm& modulo = *dm)
{
    const QStringList d = asientosDescuadrados(modulo);
    EXPECT_TRUE(d.isEmpty()) << "asientos descuadrados: " << d.join(QStringLiteral(", ")).toStdString();
}

// Lines, debits and credits of each journal, to compare before and after.
inline QString huellaDiario(Tdm& modulo = *dm)
{
    QStringList r;
    for (const char* tabla : {"DIARIO", "DIARIO_HISTORICO"}) {
        const QVariantMap f = modulo.primeraFila(
            QStringLiteral("SELECT COUNT(*) AS N, SUM(IMPORTE_DEBE) AS D, SUM(IMPORTE_HABER) AS H, SUM(ASIENTO) AS A,"
                           " MAX(CODIGO) AS C FROM %1")
                .arg(QLatin1String(tabla)));
        r << QStringLiteral("%1: %2 lineas, debe %3, haber %4, asientos %5, clave %6")
                 .arg(QLatin1String(tabla), f.value(QStringLiteral("N")).toString(), f.value(QStringLiteral("D")).toString(),
                      f.value(QStringLiteral("H")).toString(), f.value(QStringLiteral("A")).toString(),
                      f.value(QStringLiteral("C")).toString());
    }
    return r.join(QStringLiteral("; "));
}

} // namespace prueba
