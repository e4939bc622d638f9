// Scanning in a process of its own. A scanner driver runs inside the process that calls SANE,
// and drivers hang (a device that stops answering, a deadlock in their own cancel): so the
// program never calls SANE itself. The helper program `pleitora-escaner`, beside the program,
// does it and sends back what it reads through a pipe; the program can always end it, so no
// wait for a scanner is ever without a limit.
//
// The helper says it is alive each time the scanner gives a sign of life; when the scanner is
// silent longer than the wait allowed, or does not stop within a short term of a cancellation,
// the helper is ended and the scan ends as SinRespuesta or Cancelado.
//
// For the tests of the program, the helper hangs as a driver does when PLEITORA_ESCANER_PRUEBA
// is "colgar" (the scanner never answers) or "colgar-al-cancelar" (it hangs once asked to stop).
#pragma once

#include "platform/escaner.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>

class QProcess;
class QTimer;

namespace plataforma {

// The helper program: beside the running program, else where the build left it.
QString ProgramaEscaner();

// How long a scanner may stay silent (no page started, no data) before it is taken as not
// answering: a scanner warming its lamp up sends nothing for a while.
constexpr int EsperaEscanerPorDefecto = 60000;
// How long the helper has, once told to cancel or once it has sent its result, to end by itself
// before it is ended.
constexpr int PlazoFinEscaner = 2000;

// One scan or one list of scanners at a time, each run by the helper program. The results come
// through the signals, always exactly one per scan or list started, and never from within
// escanear() or listar() themselves.
class EscanerAparte : public QObject {
    Q_OBJECT
public:
    explicit EscanerAparte(QObject* padre = nullptr);
    // Ends the helper at once, without waiting for it.
    ~EscanerAparte() override;

    // Starts a scan: pages through `pagina`, the end through `escaneoTerminado`.
    void escanear(const PeticionEscaneo& peticion);
    // Starts the list of scanners: the end through `listaTerminada`.
    void listar();
    // Asks the scan or list running to stop; it ends as Cancelado within PlazoFinEscaner.
    void cancelar();
    // Whether a scan or list is running.
    bool ocupado() const { return m_proceso != nullptr; }

    int esperaSinRespuesta() const { return m_espera; }
    void setEsperaSinRespuesta(int ms) { m_espera = ms; }

signals:
    void pagina(const QImage& imagen);
    void escaneoTerminado(const plataforma::ResultadoEscaneo& resultado);
    void listaTerminada(const plataforma::ListaEscaneres& lista);

private:
    enum class Orden { Escanear, Listar };
    void iniciar(Orden orden, const QByteArray& peticion);
    void leer();
    void terminar(EstadoEscaner estado, const QString& error);
    void terminarEscaneo(const ResultadoEscaneo& r);
    void terminarLista(const ListaEscaneres& l);
    void soltarProceso();
    void acabarProceso(QProcess* p);

    Orden m_orden = Orden::Escanear;
    QProcess* m_proceso = nullptr;
    // A helper that has sent its result and is closing the scanner: given PlazoFinEscaner.
    QPointer<QProcess> m_saliente;
    QTimer* m_silencio;
    QTimer* m_plazoCancelar;
    QByteArray m_recibido;
    bool m_cancelado = false;
    // Number of the work running (or last run): what arrives for an earlier one is ignored.
    quint64 m_serie = 0;
    int m_espera = EsperaEscanerPorDefecto;
};

// The helper program's work (its main calls it): the order in argv[1] ("escanear" or
// "listar"), the request on standard input, the answer on standard output.
int ServirEscaner(int argc, char** argv);

} // namespace plataforma
