// The program's message dialog: every warning, error, notice and yes/no question goes through
// MostrarMensaje. Tests answer it through a scripted answerer instead of a real window.
#pragma once

#include <QString>
#include <functional>

// Kinds of message.
enum TipoMensaje { mtAtencion = 0, mtError = 1, mtInformacion = 2, mtConfirmacion = 3 };
// Buttons, as a set.
enum BotonMensaje { mbSi = 1, mbNo = 2, mbOk = 4 };
// Results.
enum ResultadoMensaje { mrOk = 1, mrSi = 6, mrNo = 7 };

// Shows the message modally and returns the button pressed: 6 Si, 7 No, 1 Ok. A dialog closed
// without a button returns No (Ok for an Ok-only dialog).
int MostrarMensaje(const QString& texto, int tipo, int botones, int ayuda = 0);

// The platform's plain message box (a short notice with an OK button).
void MensajeSimple(const QString& texto);

namespace mensajes {

struct Mostrado {
    QString texto;   // as passed (line breaks still in)
    int tipo = 0;
    int botones = 0;
    bool simple = false; // shown through MensajeSimple
};

// While an answerer is set, no window is shown: the answerer gets each message and returns
// the button pressed. Pass nullptr to go back to real windows.
void setRespondedor(std::function<int(const Mostrado&)> respondedor);
bool hayRespondedor();

} // namespace mensajes
