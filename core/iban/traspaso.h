// The one-time conversion of the stored accounts to IBAN: fills the missing IBAN prefix ("ES" and
// the two check digits) of clients, the office, invoices and pro-formas, and then marks the
// database as converted (CONFIGURACION.NORMA_SEPA = 'X').
#pragma once

#include <QString>

#include <array>
#include <functional>

class Tdm;

class TraspasoCCC {
public:
    // The phases, in the order they run.
    enum Fase { Clientes = 0, Empresa = 1, Recibos = 2, Proformas = 3 };
    static constexpr int numFases = 4;

    // What the window that drives the conversion is told as it goes. Any of them may be empty.
    struct Avisos {
        std::function<void(int fase)> inicioFase; // before the phase reads its rows
        std::function<void()> filaHecha;          // after each row of the phase (converted or not)
        std::function<void(int fase)> finFase;    // once the phase is durable
    };

    struct Resultado {
        std::array<int, numFases> convertidas{}; // rows that received their prefix
        std::array<int, numFases> omitidas{};    // rows left as they were (no whole Spanish account)
    };

    // The caption of each phase as the conversion window shows it.
    static QString tituloFase(int fase);

    // The prefix a row without IBAN receives: "ES" + the check digits of its account, each part
    // trimmed and filled on the left with '0' to its width as a save does; "" when the parts do not
    // make a whole Spanish account (missing bank or number, letters, a part too long, the office's
    // cash pseudo-account "CAJA"): such a row is left as it is.
    static QString prefijoFila(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta);

    // True while the database has not been converted (NORMA_SEPA is not 'X').
    static bool pendiente(Tdm& modulo);

    // Runs the four phases, each one unit of work. Each phase updates the IBAN column of every
    // row that has none and has an account, by the row's key, and is committed when it ends; a
    // phase that fails leaves nothing of itself. Finally the
    // marker is set to 'X' and committed. Rows that cannot be converted do not keep the marker
    // from being set. Throws the database's error (fb::ErrorBD) or any other std::exception on a
    // failure; the phases already ended stay converted and the marker stays unset.
    static Resultado ejecutar(Tdm& modulo, const Avisos& avisos = {});
};
