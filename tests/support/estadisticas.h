// What the database's own statistics say about garbage: the header counters (oldest, oldest
// active, oldest snapshot and next transaction, as `gstat -h` shows them, read through MON$ while
// the database is open) and the record versions of one table (`fbstat -r`, on a closed database).
#pragma once

#include "core/data/dm.h"

#include <QString>

namespace prueba {

struct Cabecera {
    long long oldest = 0, oldestActive = 0, oldestSnapshot = 0, next = 0;
};
// The header counters of the main database as the given module's attachment sees them now.
Cabecera cabecera(Tdm& modulo);

// The transactions of the module's main attachment as MON$TRANSACTIONS shows them (transaction
// id, MON$READ_ONLY, MON$ISOLATION_MODE, MON$LOCK_TIMEOUT), oldest first, read in a transaction
// of its own that is left out.
QList<QVariantMap> transaccionesPropias(Tdm& modulo);

struct Versiones {
    long long registros = -1; // -1: the table was not found in the statistics
    long long total = 0;      // back versions of every record of the table
    long long maximo = 0;     // most back versions of one record
};
// Runs `fbstat -r -t tabla` on a database file no process has open.
Versiones versionesTabla(const QString& fichero, const QString& tabla);

} // namespace prueba
