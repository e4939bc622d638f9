// Database statistics for tests and benchmarks; see estadisticas.h.
#include "estadisticas.h"

#include <QProcess>
#include <QRegularExpression>

namespace prueba {

// Reads the single MON$DATABASE row; a column absent from the returned map reads as 0 through
// toLongLong, so all four counters then stay 0 instead of failing.
Cabecera cabecera(Tdm& modulo)
{
    // MON$ tables are a snapshot taken once per transaction: read them in a transaction of their own.
    fb::Transaccion tr;
    tr.anadirBase(&modulo.datos);
    tr.iniciar();
    const QVariantMap f = fb::primeraFila(modulo.datos, tr, QStringLiteral(
        "SELECT MON$OLDEST_TRANSACTION, MON$OLDEST_ACTIVE, MON$OLDEST_SNAPSHOT, MON$NEXT_TRANSACTION FROM MON$DATABASE"));
    // Commits before returning, so the transaction that read the counters is not left open
    // afterwards.
    tr.commit();
    Cabecera c;
    c.oldest = f.value(QStringLiteral("MON$OLDEST_TRANSACTION")).toLongLong();
    c.oldestActive = f.value(QStringLiteral("MON$OLDEST_ACTIVE")).toLongLong();
    c.oldestSnapshot = f.value(QStringLiteral("MON$OLDEST_SNAPSHOT")).toLongLong();
    c.next = f.value(QStringLiteral("MON$NEXT_TRANSACTION")).toLongLong();
    return c;
}

QList<QVariantMap> transaccionesPropias(Tdm& modulo)
{
    fb::Transaccion tr;
    tr.anadirBase(&modulo.datos);
    tr.iniciar();
    // Runs on the module's own attachment, so CURRENT_CONNECTION is that attachment, and the <>
    // condition leaves out tr, the transaction doing the reading.
    fb::Sentencia s(modulo.datos, tr,
                    QStringLiteral("SELECT MON$TRANSACTION_ID, MON$READ_ONLY, MON$ISOLATION_MODE, MON$LOCK_TIMEOUT "
                                   "FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                   "AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION ORDER BY MON$TRANSACTION_ID"));
    s.ejecutar();
    QList<QVariantMap> r;
    while (s.siguiente()) r.append(s.fila());
    tr.commit();
    return r;
}

Versiones versionesTabla(const QString& fichero, const QString& tabla)
{
    QProcess p;
    // The name is upper-cased to match the form fbstat prints, and the same form is searched for
    // below.
    p.start(QStringLiteral("fbstat"), {QStringLiteral("-r"), QStringLiteral("-t"), tabla.toUpper(), fichero});
    Versiones v;
    // When fbstat does not finish within a minute, or never starts, v keeps registros at -1.
    if (!p.waitForFinished(60000)) return v;
    const QString salida = QString::fromLocal8Bit(p.readAllStandardOutput());
    // "<TABLE> (128)" opens the table's block; its record lines follow.
    const int inicio = salida.indexOf(QRegularExpression(QStringLiteral("^%1 \\(\\d+\\)").arg(tabla.toUpper()),
                                                         QRegularExpression::MultilineOption));
    if (inicio < 0) return v;
    // Counters are searched only from the table's heading on, and each pattern takes its first
    // match there: "total records: 40" and "total versions: 3, max versions: 2" give 40, 3 and 2.
    const QString bloque = salida.mid(inicio);
    const auto registros = QRegularExpression(QStringLiteral("total records: (\\d+)")).match(bloque);
    const auto versiones = QRegularExpression(QStringLiteral("total versions: (\\d+), max versions: (\\d+)")).match(bloque);
    if (!registros.hasMatch() || !versiones.hasMatch()) return v;
    v.registros = registros.captured(1).toLongLong();
    v.total = versiones.captured(1).toLongLong();
    v.maximo = versiones.captured(2).toLongLong();
    return v;
}

} // namespace prueba
