// Firewall layer. The office program runs unprivileged on Linux and must not change the host's
// firewall: the requested rules are only recorded (the database server's host opens its port
// itself). It never fails the caller.
#pragma once

#include <QString>
#include <QStringList>

namespace plataforma {

struct ReglaCortafuegos {
    QString nombre;
    QString programa; // the program's full path, for an application rule
    int puerto = 0;   // TCP port, for a port rule
};

// Records an application rule for this program.
void AutorizarAplicacionFirewall(const QString& nombre);
// Records a TCP port rule.
void AbrirPuertoFirewall(int puerto, const QString& nombre);
// The rules recorded so far in this process.
QList<ReglaCortafuegos> reglasCortafuegos();
void limpiarReglasCortafuegos();

} // namespace plataforma
