// The program's message dialog: every warning, error, notice and yes/no question goes through
// MostrarMensaje. Tests answer it through a scripted answerer instead of a real window.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

// Kinds of message.
enum TipoMensaje { mtAtencion = 0, mtError = 1, mtInformacion = 2, mtConfirmacion = 3 };
// Buttons, as a set. mbNoPorDefecto makes "No" the button Enter presses (and the one focused)
// in a question whose safe answer is no.
enum BotonMensaje { mbSi = 1, mbNo = 2, mbOk = 4, mbNoPorDefecto = 8 };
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

// How a message is presented: what the dialog shows for a text, a kind and a set of buttons.
struct Presentacion {
    QString titulo;       // window caption
    QString icono;        // object name of the icon shown ("" for none)
    bool si = false;      // bYes visible
    bool no = false;      // bNo visible
    bool ok = false;      // bOk visible (and focused on show)
    bool noPorDefecto = false; // bNo focused on show and pressed by Enter
    QString texto;        // the text with every CR and LF deleted
    int resultadoCerrar = mrNo; // result when the dialog is closed without a button
};
Presentacion presentar(const QString& texto, int tipo, int botones);

// What a dialog closed without pressing a button answers for that set of buttons.
int resultadoSinBoton(int botones);

} // namespace mensajes

namespace Ui { class TfrmMensajes; }

// The dialog itself: an icon, the text and up to three buttons (Si 6, Ok 1, No 7).
class TfrmMensajes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMensajes(const mensajes::Presentacion& p, QWidget* parent = nullptr);
    ~TfrmMensajes() override;

    const mensajes::Presentacion& presentacion() const { return m_p; }
    // Runs the dialog and returns 6, 7 or 1 (the close result when no button was pressed).
    int ejecutar();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmMensajes> ui;
    mensajes::Presentacion m_p;
};

// The dialog while it is shown (null otherwise).
extern TfrmMensajes* frmMensajes;
