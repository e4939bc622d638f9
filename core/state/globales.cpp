// Storage of the process-wide values declared in globales.h.
#include "globales.h"

QString UnidadAplicacion;
QString RutaAplicacion;
QString RutaAplicacionBase;
QString RutaDatos;
QString RutaCompartida;
int IdiomaActual = 0;
QString IdiomaCatalan = QStringLiteral("N");
int AplicacionIniciada = 0;
int EjercicioActivo = 0;
TRegistroPersonal personal;
TRegion region;
