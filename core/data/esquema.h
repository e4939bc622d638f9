// The database schema as versioned code: the numbered scripts under core/db/ (compiled into the
// program) are applied in order to a new database and to an older one; VERSION_ESQUEMA records
// how far a database has come.
#pragma once

#include "firebird.h"

#include <QString>
#include <QStringList>

#include <functional>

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
// crear is true, then applies the scripts it has not had yet. `hasta` stops at that version
// (tests build older databases). Leaves the database attached.
//
// An upgrade may be cut at any moment (power cut, a killed program) or fail at any statement, and
// the next start carries on from where it stopped: each statement is committed together with the
// record of how far its script has come (table ACTUALIZACION_ESQUEMA), so none runs twice and none
// is skipped. One workstation upgrades at a time: the others wait a few seconds for it and are then
// told to start again later. Before the first script runs on an existing local database, a copy
// of its file is kept beside it (nombreCopia) and named when the upgrade fails.
void prepararBase(fb::BaseDatos& bd, Base base, bool crear, int hasta = -1);

// The copy of a local database file kept before upgrading it from version `desde`.
QString nombreCopia(const QString& nombreBase, int desde);

// How long a start waits, in seconds, for another workstation that is upgrading the database.
void setEsperaActualizacion(int segundos);

// Where an upgrade stands; the hook below is told each step (the tests stop the program there).
enum class Paso {
    CopiaEmpezada,       // the file is copied under a temporary name, not yet in place
    CopiaHecha,          // the copy has its name; nothing of the upgrade is written yet
    SentenciaEjecutada,  // statement `sentencia` (from 1) of script `version` has run, not yet committed
    SentenciaConfirmada, // ... and is committed with the progress record
    ScriptRegistrado     // the script is recorded in VERSION_ESQUEMA
};
using AvisoPaso = std::function<void(Base base, Paso paso, int version, int sentencia)>;
void setAvisoPaso(AvisoPaso aviso);

// Version recorded in an attached database (0 for a database without the version table).
int versionDe(fb::BaseDatos& bd);

} // namespace Esquema
