// Rows the schema tests build on: parties, courts, case files and actions, each keyed by its own
// key procedure, in the global data module's database.
#pragma once

#include "core/data/dm.h"

#include <QString>

namespace filas {

// A row of one of the party tables (CLIENTES, CLIENTES_CON, ABOGADOS_CON ...) with its name;
// returns its key.
inline int parte(const QString& tabla, const QString& procedimiento, const QString& nombre)
{
    const int codigo = dm->nuevoCodigo(procedimiento);
    dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, APEYNOM) VALUES (:C, :N)").arg(tabla),
                 {{"C", codigo}, {"N", nombre}});
    return codigo;
}

inline int cliente(const QString& nombre) { return parte("CLIENTES", "CODCLIENTE", nombre); }

inline int juzgado(const QString& nombre)
{
    const int codigo = dm->nuevoCodigo("CODJUZGADO");
    dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (:C, :N)", {{"C", codigo}, {"N", nombre}});
    return codigo;
}

// A case file of the default type with that number and year.
inline int expediente(int ano, int numero)
{
    const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, ANO, NUMERO, CODTIPOEXPEDIENTE, CERRADO) VALUES (:C, :A, :N, 1, 'N')",
                 {{"C", codigo}, {"A", ano}, {"N", numero}});
    return codigo;
}

// An action of a case file, done ('S') or pending ('N').
inline int actuacion(int expediente, const QString& realizada)
{
    const int codigo = dm->nuevoCodigo("CODEXP_ASUNTO");
    dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, REALIZADA) "
                 "VALUES (:C, :E, 'Escrito', :R)",
                 {{"C", codigo}, {"E", expediente}, {"R", realizada}});
    return codigo;
}

} // namespace filas
