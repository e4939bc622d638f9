// Process-wide values set at start-up and read everywhere: the paths, the logged-in user,
// the office's country and currency, the active fiscal year.
#pragma once

#include <QString>

// Paths (set by ConfigurarRutas at start-up).
extern QString UnidadAplicacion;   // the root under which the program folder lives
extern QString RutaAplicacion;     // the program folder: settings files, informes/, fondos/...
extern QString RutaAplicacionBase; // copy of RutaAplicacion taken at start-up (help manual)
extern QString RutaDatos;          // the database folder, as read from the location file
extern QString RutaCompartida;     // root of the shared documents tree (ARCHIVOS)

extern int IdiomaActual;
extern QString IdiomaCatalan;
extern int AplicacionIniciada;
extern int EjercicioActivo; // the active fiscal year; 0 when none

// The logged-in user. Flags hold "S" or "N" (possibly "" for a row that never set them).
struct TRegistroPersonal {
    int CodUsuario = 0;
    QString Usuario;
    QString Administrador;
    QString SoloSuAgenda;
    QString solosusexpedientes;
    QString OcultarPrivilegios;
    QString OcultarConfiguracion;
    QString OcultarTablas;
    QString OcultarFacturacion;
    QString OcultarDisenoPlantillas;
    QString OcultarDisenoFacturas;
    QString ocultarHacerFacturas;
    QString ocultar_contabilidad;
};
extern TRegistroPersonal personal;

// A menu is withheld only by exactly "S"; a window that needs permission opens only on exactly "N".
inline bool restringe(const QString& flag) { return flag == QLatin1String("S"); }
inline bool permite(const QString& flag) { return flag == QLatin1String("N"); }

struct TRegion {
    QString Pais;
    QString Moneda;
};
extern TRegion region;

// Tax-identifier and IBAN checks run only for an office in Spain.
inline bool esEspana() { return region.Pais == QStringLiteral("España"); }
