// The database schema as versioned code: the numbered scripts under core/db/ (compiled into the
// program) are applied in order to a new database and to an older one; VERSION_ESQUEMA records
// how far a database has come.
#pragma once

#include "firebird.h"

#include <QString>
#include <QStringList>

namespace Esquema {

enum Base { Principal, Informes };

struct Script {
    int version;
    QString nombre;
    QString texto;
};

// The scripts of a database, in order.
QList<Script> scripts(Base base);
// The last version the scripts reach.
int ultimaVersion(Base base);

// Splits a script into statements; understands "SET TERM x ;" and skips comments.
QStringList sentencias(const QString& texto);

// Makes the database ready: creates it (with its folder) when it is local and missing and
// crear is true, then applies the scripts it has not had yet, each statement committed.
// Leaves the database attached. `hasta` stops at that version (tests build older databases).
void prepararBase(fb::BaseDatos& bd, Base base, bool crear, int hasta = -1);

// Version recorded in an attached database (0 for a database without the version table).
int versionDe(fb::BaseDatos& bd);

} // namespace Esquema
