// Scanners through SANE: the devices there are, the device a scan uses when none was chosen, the
// list to choose one from, and the scanning of pages, each handed over as a picture as soon as it
// has been read. Knows nothing of the program.
//
// SANE is not made to be used from several threads at once: every function here that talks to
// it takes one lock of the process, so a scan on a worker thread and a list asked for elsewhere
// simply wait for each other.
#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>

class QListWidget;

namespace plataforma {

struct DispositivoEscaner {
    QString nombre;     // SANE device name ("test:0"): what a scan asks for
    QString fabricante;
    QString modelo;
    QString tipo;
    // "fabricante modelo (nombre)", as the list of scanners shows it.
    QString descripcion() const;
};

enum class EstadoEscaner {
    Correcto,       // done (a scan: every page it read has been handed over)
    SinBiblioteca,  // SANE could not be started
    SinDispositivo, // no scanner, or the one asked for is not there
    Cancelado,      // cancelled, by the program or at the scanner
    Error,          // the scanner failed; the text says why
    SinRespuesta    // the scanner (its driver) stopped answering and was left behind
};

struct ListaEscaneres {
    EstadoEscaner estado = EstadoEscaner::Correcto;
    QList<DispositivoEscaner> dispositivos;
    QString error;
};

// The scanners SANE finds (local and network). Correcto with an empty list when there is none.
// `resultado`, when given, receives the list as soon as it is known, before SANE is ended.
ListaEscaneres ListarEscaneres(const std::function<void(const ListaEscaneres&)>& resultado = {});

// The scanner a scan uses when none was chosen: SANE_DEFAULT_DEVICE when it names one of the
// list, otherwise the first one; -1 for an empty list.
int EscanerPorDefecto(const QList<DispositivoEscaner>& dispositivos);

struct PeticionEscaneo {
    // SANE device name; empty: the default scanner (EscanerPorDefecto).
    QString dispositivo;
    // Device options set, in this order, before scanning ("mode" = "Color", "resolution" = 200,
    // "source" = "Automatic Document Feeder"...). Empty: the scanner's own defaults. Strings,
    // numbers (whole or fixed-point as the option wants) and booleans.
    QList<QPair<QString, QVariant>> opciones;
};

struct ResultadoEscaneo {
    EstadoEscaner estado = EstadoEscaner::Correcto;
    int paginas = 0;     // pages handed over
    QString dispositivo; // device used
    QString error;       // why, in the office's language, when not Correcto
};

// What a scan tells while it runs (each one optional, each on the calling thread).
struct AvisosEscaneo {
    // Each whole page, as soon as it has been read.
    std::function<void(const QImage&)> pagina;
    // Each sign of life of the scanner: a page started, data read.
    std::function<void()> avance;
    // The result, as soon as it is known: before the scanner is closed and SANE ended, where a
    // driver may still hang.
    std::function<void(const ResultadoEscaneo&)> resultado;
};

// Scans from the device. A source that is a document feeder gives pages until it is empty (an
// empty feeder at the start is an error); any other source gives one page. Each whole page goes
// to `pagina` as soon as it has been read, on the calling thread; a page cut short by an error
// or a cancellation is never handed over, but every page read before it has been. Grey, colour
// and three-pass colour scans at 1, 8 and 16 bits are read; pictures carry the scan's resolution.
// `cancelar` is looked at between reads: once true, the scan stops and ends as Cancelado.
// This runs SANE in the calling process: a driver that hangs hangs it. The program scans through
// EscanerAparte (escanerproceso.h), which runs this in a process of its own.
ResultadoEscaneo Escanear(const PeticionEscaneo& peticion, const AvisosEscaneo& avisos,
                          const std::atomic<bool>* cancelar = nullptr);
ResultadoEscaneo Escanear(const PeticionEscaneo& peticion, const std::function<void(const QImage&)>& pagina,
                          const std::atomic<bool>* cancelar = nullptr);

// The meaning of a SANE status code, in Spanish.
QString TextoEstadoSane(int estado);

// The list to choose a scanner from (in place of the TWAIN source-selection dialog): the
// scanners by description, the current one selected, "Seleccionar" and "Cancelar".
class DialogoSeleccionEscaner : public QDialog {
    Q_OBJECT
public:
    DialogoSeleccionEscaner(const QList<DispositivoEscaner>& dispositivos, int actual, QWidget* padre = nullptr);
    QListWidget* lista() const { return m_lista; }
    // The row chosen (-1 when none is selected).
    int elegido() const;

private:
    QListWidget* m_lista;
};

// Shows the list and returns the index of the scanner chosen, or -1 when the list is cancelled.
int SeleccionarEscaner(const QList<DispositivoEscaner>& dispositivos, int actual, QWidget* padre = nullptr);

} // namespace plataforma
