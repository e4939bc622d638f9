// Why the database refused a delete, told the same way by every window that deletes: the row
// in use at another workstation (the record named as the lock conflict names it), the row
// deleted there already (the list read again without it), or other tables referring to it.
#pragma once

#include <QString>
#include <QVariantMap>

namespace fb { class ErrorBD; }
class Consulta;

enum class RechazoBorrado {
    EnUso,         // another workstation holds the row (lock conflict, update conflict)
    YaEliminado,   // deleted or changed at another workstation since the list was read
    Referenciado,  // other tables refer to the row
    Otro,          // any other failure
};

RechazoBorrado ClasificarRechazoBorrado(const fb::ErrorBD& e);

// After a refused delete of the current row of `q`: nothing of the delete stays pending, and the
// user is told why, by ClasificarRechazoBorrado: in use, with the error's own text (it names the
// record); deleted elsewhere, with its text and the list read again; referenced, with
// `textoReferencias` as a message of kind `tipoReferencias`. Where the row stays, the list
// stands on it again (`clave`: its key fields and values). False for any other failure, told to
// nobody: the caller passes it on.
bool AvisarRechazoBorrado(const fb::ErrorBD& e, Consulta* q, const QVariantMap& clave, const QString& textoReferencias,
                          int tipoReferencias);
