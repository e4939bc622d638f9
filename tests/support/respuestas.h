// Scripted answers to the program's messages, for tests: while a Respuestas object lives, every
// MostrarMensaje and MensajeSimple is recorded and answered with the next scripted button
// instead of showing a window.
//
//     prueba::Respuestas r({mrSi, mrOk});
//     ventana.bBorrar->click();
//     EXPECT_EQ(r.textos(), QStringList({"¿Está seguro...?", "Registro eliminado"}));
//
// A message that arrives with no answer left, or an answer the message has no button for, fails
// the running test (and is answered as if the dialog were closed without a button). Answers
// still unused when the object dies fail the test too: an expected question never came.
#pragma once

#include "core/ui/mensajes.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace prueba {

class Respuestas {
public:
    Respuestas(std::initializer_list<int> respuestas = {});
    ~Respuestas();
    Respuestas(const Respuestas&) = delete;
    Respuestas& operator=(const Respuestas&) = delete;

    // Adds answers at the end of the script.
    Respuestas& operator<<(int respuesta);
    void anadir(std::initializer_list<int> respuestas);

    // Every message shown so far, in order.
    const QList<mensajes::Mostrado>& mostrados() const { return m_mostrados; }
    // Their texts, in order.
    QStringList textos() const;
    // The last message (an empty one, and a test failure, when none was shown).
    mensajes::Mostrado ultimo() const;
    // Number of scripted answers not used yet.
    int restantes() const { return static_cast<int>(m_respuestas.size()); }
    // Forgets the messages recorded so far (the script stays).
    void olvidar() { m_mostrados.clear(); }

private:
    int responder(const mensajes::Mostrado& m);

    QList<int> m_respuestas;
    QList<mensajes::Mostrado> m_mostrados;
    bool m_habiaRespondedor = false;
};

// Records a failure of the running test (GoogleTest or Qt Test) without stopping it.
void informarFallo(const QString& mensaje);
// The GoogleTest main installs its own reporter; Qt Test programs use QTest::qFail.
void setInformadorFallos(std::function<void(const QString&)> informador);

} // namespace prueba
