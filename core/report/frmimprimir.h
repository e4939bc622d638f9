// The report preview "Impresión de Información": every printed report of the program is shown
// here, with zoom, page navigation, text search, printing, export to PDF, HTML, CSV, Excel, text
// and RTF, and the PDF attached to an e-mail.
#pragma once

#include "documento.h"
#include "exportarinforme.h"
#include "fuentes.h"

#include "core/bases/formidioma.h"

#include <QDialog>
#include <QPrinter>

#include <functional>
#include <memory>

class QPrintPreviewWidget;
namespace Ui {
class TfrmImprimir;
}

class TfrmImprimir : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmImprimir(QWidget* parent = nullptr);
    ~TfrmImprimir() override;

    // Loads the template of the report name (see RutaPlantillaInforme) and prepares it over the
    // data sets. On failure tells the user through MostrarMensaje and returns false.
    bool cargarInforme(const QString& fichero, const informe::FuentesInforme& fuentes);
    // Shows an already prepared report.
    void setDocumento(informe::DocumentoInforme documento);
    const informe::DocumentoInforme& documento() const { return m_doc; }

    int paginas() const;
    int paginaActual() const; // 1-based
    void irAPagina(int pagina);
    qreal zoom() const;
    void setZoom(qreal factor);

    // Looks for the text from the current page on (from the next one when the same text is
    // searched again), wrapping round to the first page; shows and marks the page found.
    // Not found: tells the user and returns false.
    bool buscar(const QString& texto);
    const QString& textoResaltado() const { return m_resaltar; }

    // Writes the PDF; on failure tells the user and returns false.
    bool exportarPdf(const QString& ruta);
    // Writes the report in a format; on failure tells the user and returns false.
    bool exportar(informe::FormatoInforme formato, const QString& ruta);
    // Asks for the file in a save dialog (named after the report, the format's extension added)
    // and writes it. Returns the file written ("" when cancelled or failed).
    QString exportarComo(informe::FormatoInforme formato);
    // "Enviar por correo": the report as a PDF named after it, handed to the mail window as an
    // attachment; the preview then closes so that the mail can be written. False (and a message)
    // when there is no mail window to hand it to or the PDF cannot be written.
    bool enviarPorCorreo();

    QPrintPreviewWidget* Previo = nullptr;

public slots:
    void bImprimirClick();
    void bExportarClick();
    void bCorreoClick();
    void bBuscarClick();
    void btnSalirClick();

private:
    void actualizarEstado();

    std::unique_ptr<Ui::TfrmImprimir> ui;
    QPrinter m_impresoraPrevio;
    informe::DocumentoInforme m_doc;
    QString m_resaltar;
};

// The ways a window shows a report.
enum class VentanaInforme {
    Nueva,      // a fresh modal preview, freed when it closes
    Reutilizada // the window named "frmImprimir" when one is open, else one that stays for the next reports
};

// Shows a report in the preview, modally (never as a child of the main window). Returns false,
// after telling the user, when the report could not be prepared.
bool MostrarInforme(const QString& fichero, const informe::FuentesInforme& fuentes,
                    VentanaInforme ventana = VentanaInforme::Nueva);

// Who takes a report's PDF to send it by mail (the mail window, set at start-up): the file and the
// report's title; true when it took it.
void setEnvioCorreoInforme(std::function<bool(const QString& fichero, const QString& titulo)> envio);

// The preview window named "frmImprimir" that is open, or nullptr.
TfrmImprimir* VentanaImprimirAbierta();
