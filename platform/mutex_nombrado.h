// Named mutex: a lock file in the user's runtime folder, held for the life of the process.
// One program instance per user session, as one per Windows logon.
#pragma once

#include <QString>

namespace plataforma {

// True when the name is already held by another process (or cannot be taken); otherwise takes
// it for the rest of this process and returns false. Asking again for a name this process
// holds returns false.
bool AplicacionArrancada(const QString& nombre);
// Lets the name go (tests).
void LiberarMutex(const QString& nombre);
// The lock file used for a name.
QString ficheroMutex(const QString& nombre);

} // namespace plataforma
