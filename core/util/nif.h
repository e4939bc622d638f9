// Analysis of Spanish tax identifiers (NIF, CIF, NIE): the class of the identifier, its computed
// control character and the normalized text that the party windows store.
#pragma once

#include <QString>

struct TRegistro {
    // False when the identifier's own control character differs from the computed one (natural
    // persons and legal entities only) and when no analysis runs; true otherwise.
    bool lVuelta = false;
    // The computed control character ("?" when an entity number is too short; empty for
    // passports, minors, identifiers without a family and when no analysis runs).
    QString cDcNew;
    // The normalized identifier without its control character, cut or filled with '0' on the
    // right to 8 characters.
    QString Relleno1;
    // Relleno1 followed by cDcNew.
    QString Relleno2;
    // The family: "PF" natural person, "PJ" legal entity, "XX" passport, "MM" minor without
    // document, or empty.
    QString cTipoCalc;
    // The description of the identifier's class ("Español con DNI", "Entidad Juridica Nacional"...).
    QString cTipoNif;
    // True only when Relleno2 is a well-formed identifier of a known class made from exactly what
    // was typed (the control character added or corrected, zeros added on the left). Only then
    // may a window replace the typed text by Relleno2; otherwise the typed text stays as it is.
    bool lReemplazar = false;
};

// Analyses the identifier when the office is in Spain. Elsewhere Relleno1 and Relleno2 are the
// text unchanged and nothing else is set. Letter case, blanks and the separators '-', '.' and
// '/' typed inside the identifier are not part of it.
TRegistro AnalizarNif(const QString& nif);

// What the NIF box holds once the user leaves it: Relleno2 when the analysis allows replacing
// the typed text (lReemplazar), the typed text unchanged otherwise.
QString NifAlSalir(const QString& nif);
