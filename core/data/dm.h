// The data module: the main database `datos`, the templates database `dbInformes` and the one
// transaction `transacion` over both, shared by every window of the program.
#pragma once

#include "firebird.h"

#include <QString>
#include <QVariantMap>

class Tdm {
public:
    Tdm();
    ~Tdm();

    fb::BaseDatos datos;      // DATOS/DatxSP77.IB
    fb::BaseDatos dbInformes; // DATOS/LISTADOSX.IB (Word templates and their data sources)
    fb::Transaccion transacion;

    // File names under a database folder; Windows-form folders are joined with '\'.
    static QString nombreDatos(const QString& rutaDatos);
    static QString nombreInformes(const QString& rutaDatos);

    // Builds both names from the folder (as the before-connect handlers do), creates a missing
    // local database when asked, brings both schemas up to date, attaches both and starts the
    // shared transaction.
    void conectar(const QString& rutaDatos, bool crearSiFalta = true);
    // Commits the shared transaction and detaches both databases.
    void desconectar();
    bool conectado() const { return const_cast<fb::BaseDatos&>(datos).conectada(); }

    void commitRetaining() { transacion.commitRetaining(); }

    // Statements on the main database and the shared transaction.
    int ejecutar(const QString& sql, const QVariantMap& params = {});
    QVariantMap primeraFila(const QString& sql, const QVariantMap& params = {});
    QVariant escalar(const QString& sql, const QVariantMap& params = {});
    fb::ResultadoProcedimiento procedimiento(const QString& nombre, const QVariantMap& entradas = {});
    // A key procedure's CODIGO (the key of the row the caller inserts next).
    int nuevoCodigo(const QString& procedimiento);
};

// The one instance, created at start-up (tests create their own).
extern Tdm* dm;

// A user action that writes: opens a savepoint on construction; confirmar() releases it and
// commit-retains the shared transaction; leaving the scope without confirmar() (an error was
// thrown) rolls the work back to the savepoint, so nothing half-written remains.
class UnidadTrabajo {
public:
    explicit UnidadTrabajo(Tdm& modulo = *dm);
    ~UnidadTrabajo();
    UnidadTrabajo(const UnidadTrabajo&) = delete;
    UnidadTrabajo& operator=(const UnidadTrabajo&) = delete;

    // Releases the savepoint and, when requested, makes everything durable.
    void confirmar(bool conCommit = true);
    // Undoes the work now (also done by the destructor when not confirmed).
    void deshacer();

private:
    Tdm& m_dm;
    QString m_nombre;
    bool m_abierta = false;
};
