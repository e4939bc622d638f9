// The real program with its messages answered on the standard output instead of windows: each
// message is printed as "MENSAJE|kind|buttons|text" and answered as a dialog closed without a
// button would be. The single-instance tests start it as a second process. With
// PLEITORA_AYUDANTE_MODAL set each message also stays open, in the program's real dialog, until
// something closes it (the signal tests).
#include "app/programa.h"
#include "core/ui/mensajes.h"

#include <cstdio>

int main(int argc, char** argv)
{
    mensajes::setRespondedor([](const mensajes::Mostrado& m) {
        std::printf("MENSAJE|%d|%d|%s\n", m.tipo, m.botones, m.texto.toUtf8().constData());
        std::fflush(stdout);
        if (!qEnvironmentVariableIsEmpty("PLEITORA_AYUDANTE_MODAL")) {
            TfrmMensajes dialogo(mensajes::presentar(m.texto, m.tipo, m.botones));
            return dialogo.ejecutar();
        }
        return mensajes::resultadoSinBoton(m.botones);
    });
    return ejecutarPrograma(argc, argv);
}
