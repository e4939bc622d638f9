// Message dialog; see mensajes.h.
#include "mensajes.h"

#include <QMessageBox>

namespace mensajes {
static std::function<int(const Mostrado&)>& respondedor()
{
    static std::function<int(const Mostrado&)> r;
    return r;
}
void setRespondedor(std::function<int(const Mostrado&)> r) { respondedor() = std::move(r); }
bool hayRespondedor() { return static_cast<bool>(respondedor()); }
} // namespace mensajes

int MostrarMensaje(const QString& texto, int tipo, int botones, int)
{
    if (mensajes::hayRespondedor()) return mensajes::respondedor()({texto, tipo, botones, false});
    // Provisional: replaced by the TfrmMensajes dialog.
    QMessageBox::StandardButtons b;
    if (botones & mbSi) b |= QMessageBox::Yes;
    if (botones & mbNo) b |= QMessageBox::No;
    if (botones & mbOk) b |= QMessageBox::Ok;
    const auto r = QMessageBox::question(nullptr, QString(), texto, b);
    if (r == QMessageBox::Yes) return mrSi;
    if (r == QMessageBox::Ok) return mrOk;
    return (botones == mbOk) ? mrOk : mrNo;
}

void MensajeSimple(const QString& texto)
{
    if (mensajes::hayRespondedor()) {
        mensajes::respondedor()({texto, mtInformacion, mbOk, true});
        return;
    }
    QMessageBox::information(nullptr, QString(), texto);
}
