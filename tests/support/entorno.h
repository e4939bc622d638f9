// Test environment: a scratch folder per test process, a Firebird lock folder of its own, and a
// fresh database built from the project's scripts for each fixture.
#pragma once

#include "core/data/dm.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace prueba {

// Called first thing in every test program: sets FIREBIRD_LOCK and the program folders under a
// scratch folder of this process, before the client library is loaded.
void prepararEntorno();

// Scratch folder of this test process.
QString carpetaTemporal();

// A fresh pair of databases in a folder of its own, connected through a data module that becomes
// the global `dm` while the object lives. The start-up values (RutaDatos, RutaCompartida,
// region, personal) are set as after a log-in of user 0.
class BaseDatosPrueba {
public:
    // hasta: build the main database only up to that schema version (upgrade tests).
    explicit BaseDatosPrueba(int hasta = -1);
    ~BaseDatosPrueba();

    Tdm& modulo() { return *m_dm; }
    const QString& carpeta() const { return m_carpeta; }
    // A second, independent attachment to the same main database with its own transaction,
    // to check what other workstations see.
    std::unique_ptr<Tdm> segundaConexion() const;

private:
    QString m_carpeta;
    std::unique_ptr<Tdm> m_dm;
    Tdm* m_anterior = nullptr;
};

} // namespace prueba
