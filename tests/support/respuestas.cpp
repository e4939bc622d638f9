// Scripted answers to messages; see respuestas.h.
#include "respuestas.h"

#include <QtTest>

namespace prueba {

// Empty until setInformadorFallos; the GoogleTest main sets it to ADD_FAILURE, while Qt Test
// programs leave it empty.
static std::function<void(const QString&)>& informador()
{
    static std::function<void(const QString&)> f;
    return f;
}

void setInformadorFallos(std::function<void(const QString&)> f) { informador() = std::move(f); }

void informarFallo(const QString& mensaje)
{
    if (informador()) {
        informador()(mensaje);
        return;
    }
    // qFail records the failure in the running Qt Test function but does not leave the caller,
    // which goes on with its own fallback.
    QTest::qFail(mensaje.toUtf8().constData(), __FILE__, __LINE__);
}

static QString describir(const mensajes::Mostrado& m)
{
    return QStringLiteral("\"%1\" (tipo %2, botones %3)").arg(m.texto).arg(m.tipo).arg(m.botones);
}

Respuestas::Respuestas(std::initializer_list<int> respuestas) : m_respuestas(respuestas)
{
    m_habiaRespondedor = mensajes::hayRespondedor();
    if (m_habiaRespondedor) informarFallo(QStringLiteral("Respuestas: ya había otro respondedor activo"));
    // An earlier responder is reported but still replaced; the lambda holds this, which is why the
    // destructor clears it first.
    mensajes::setRespondedor([this](const mensajes::Mostrado& m) { return responder(m); });
}

Respuestas::~Respuestas()
{
    mensajes::setRespondedor(nullptr);
    // Leftover answers mean fewer messages appeared than expected; the shown ones are listed to
    // tell which was missing.
    if (!m_respuestas.isEmpty()) {
        QStringList mostrados;
        for (const auto& m : m_mostrados) mostrados << describir(m);
        informarFallo(QStringLiteral("Respuestas: quedan %1 respuestas sin usar; mensajes mostrados: %2")
                          .arg(m_respuestas.size())
                          .arg(mostrados.isEmpty() ? QStringLiteral("ninguno") : mostrados.join(QStringLiteral(", "))));
    }
}

Respuestas& Respuestas::operator<<(int respuesta)
{
    m_respuestas.append(respuesta);
    return *this;
}

void Respuestas::anadir(std::initializer_list<int> respuestas)
{
    for (int r : respuestas) m_respuestas.append(r);
}

QStringList Respuestas::textos() const
{
    QStringList t;
    for (const auto& m : m_mostrados) t << m.texto;
    return t;
}

mensajes::Mostrado Respuestas::ultimo() const
{
    if (m_mostrados.isEmpty()) {
        informarFallo(QStringLiteral("Respuestas: no se ha mostrado ningún mensaje"));
        return {};
    }
    return m_mostrados.last();
}

int Respuestas::responder(const mensajes::Mostrado& m)
{
    // Recorded before any check, so textos and ultimo also see messages that failed.
    m_mostrados.append(m);
    const int cerrar = mensajes::resultadoSinBoton(m.botones);
    if (m_respuestas.isEmpty()) {
        informarFallo(QStringLiteral("Respuestas: mensaje sin respuesta prevista: %1").arg(describir(m)));
        return cerrar;
    }
    // Answers are used in the order given: with {mrSi, mrNo} the first message gets mrSi, the
    // second mrNo, and a third is reported and closed as if no button were pressed.
    const int r = m_respuestas.takeFirst();
    // Only mrSi, mrNo and mrOk map to a button; mrOk to a message with only mbSi and mbNo is
    // reported and closed with cerrar.
    const int boton = r == mrSi ? mbSi : r == mrNo ? mbNo : r == mrOk ? mbOk : 0;
    if (boton == 0 || !(m.botones & boton)) {
        informarFallo(QStringLiteral("Respuestas: la respuesta %1 no es un botón del mensaje %2").arg(r).arg(describir(m)));
        return cerrar;
    }
    return r;
}

} // namespace prueba
