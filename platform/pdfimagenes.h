// A small PDF writer for scanned pages: one page per picture, each picture stored as a JPEG
// (libjpeg) and shown across the whole page. Pages take the picture's physical size, from its
// pixels and its resolution, so that a scanned sheet prints at the size it had.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace plataforma {

// JPEG quality the office's scans are stored with.
constexpr int CalidadJpegEscaneos = 85;

// The picture as a baseline JFIF/JPEG: grey pictures as one grey channel, the rest as RGB
// (transparent parts over white). The JFIF header carries the picture's resolution in dots per
// inch. An empty array, with the reason in *error, when the picture is null or libjpeg fails.
QByteArray CodificarJpeg(const QImage& imagen, int calidad, QString* error = nullptr);

// Size in PDF points (1/72 inch) of the page that shows the picture: its pixels at its resolution
// (96 per inch when it has none), scaled down, proportions kept, to the 14400-point side that PDF
// readers accept.
QSizeF TamanoPaginaPdf(const QImage& imagen);

class DocumentoPdfImagenes {
public:
    explicit DocumentoPdfImagenes(int calidadJpeg = CalidadJpegEscaneos);

    // Adds a page that shows the picture. The picture is encoded at once, so the document keeps
    // only the JPEG data. False, with the reason, when it cannot be encoded (nothing is added).
    bool anadirPagina(const QImage& imagen, QString* error = nullptr);
    int paginas() const { return static_cast<int>(m_paginas.size()); }

    // The whole document (PDF 1.4, one cross-reference table).
    QByteArray datos() const;

    // Writes the document under a temporary name in the file's folder and only then puts it in
    // the file's place, so that a failed save (no pages, folder missing, no permission, disk full)
    // leaves whatever was there before untouched. False with the reason in *error.
    bool guardar(const QString& fichero, QString* error = nullptr) const;

private:
    struct Pagina {
        QByteArray jpeg;
        int ancho = 0;
        int alto = 0;
        bool gris = false;
        QSizeF puntos;
    };
    int m_calidad;
    QList<Pagina> m_paginas;
};

} // namespace plataforma
