// The scanner window "Control de Escaner": scans pages, shows them one at a time with page
// arrows and panning, mirrors them, and saves them together as one PDF file. Opened through
// EscanearAFichero (escaner.h).
#pragma once

#include "core/bases/formidioma.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

namespace Ui {
class TfrmEscaner;
}
namespace plataforma {
struct ResultadoEscaneo;
class EscanerAparte;
}

// Where a picture dragged inside a box may stand along one axis: never beyond the box's start
// (0) and never so far that its far edge comes inside the box; a picture smaller than the box
// stays at the start.
int LimitarPosicionImagen(int propuesta, int tamanoCaja, int tamanoImagen);

class TfrmEscaner : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmEscaner(QWidget* parent = nullptr);
    ~TfrmEscaner() override;

    // The scanned pages, in scanning order.
    QList<QImage> ImageList;
    // Index of the page shown (0-based).
    int CurrentImage = 0;
    // Index, in the list of scanners, of the one chosen with "Seleccionar Escaner"; -1: the
    // default scanner.
    int CurrentSource = -1;
    // Index of the scanner in use while a scan runs; -1 otherwise.
    int LoadedSource = -1;
    // Full name of the last PDF saved ("" while none was).
    QString nombre_Fichero;
    // After a save: true closes the window, false empties it for the next document.
    bool cerrar_ventana = false;
    // Where the left button went down on the picture.
    QPoint ClickPos;

    // Device name of the chosen scanner ("" for the default one).
    QString escanerElegido() const { return m_escaner; }
    // Name offered in the save dialog before the user picks one ("" for none).
    void setNombrePropuesto(const QString& nombre) { m_propuesto = nombre; }
    // Whether a scan (or the list of scanners) is running.
    bool escaneando() const;
    // How long the scanner may stay silent before it is taken as not answering (milliseconds).
    void setEsperaSinRespuesta(int ms);

public slots:
    // One page acquired: kept at the end of the list; the first one is shown.
    void anadirPagina(const QImage& pagina);
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private slots:
    void bEscanearClick();
    void bSeleccionarEscanerClick();
    void bGuardarClick();
    void bRotarVerticalClick();
    void bRotarHorizontalClick();
    void bCancelarEscaneoClick();
    void GoBackClick();
    void GoForwardClick();

private:
    void finEscaneo(const plataforma::ResultadoEscaneo& r);
    void ponerEscaneando(bool si);
    void mostrarPagina();
    void irAPagina(int indice);
    void actualizarFlechas();
    void vaciar();
    void reflejar(bool horizontal, bool vertical);
    void moverImagen(QPoint posicion);

    std::unique_ptr<Ui::TfrmEscaner> ui;
    QString m_escaner;
    QString m_propuesto;
    // Scans and lists scanners in a process of its own: a scanner that hangs never hangs the
    // window, which ends that process when it has to.
    plataforma::EscanerAparte* m_aparte;
    bool m_cerrarAlTerminar = false;
    bool m_arrastrando = false;
};
