// A report template: the page, the bands and the objects of a layout file in informes/
// (XML, described in informes/README), read into memory.
#pragma once

#include "expresion.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>

#include <memory>
#include <vector>

namespace informe {

// Sides of a text object's border.
enum Borde { BordeIzquierda = 1, BordeArriba = 2, BordeDerecha = 4, BordeAbajo = 8, BordeTodo = 15 };

// One object of a band; positions in millimetres from the band's top-left corner.
struct ObjetoPlantilla {
    enum Tipo { Texto, Linea, Rectangulo, Imagen };
    Tipo tipo = Texto;
    int lineaFichero = 0;
    QRectF rect;      // Texto, Rectangulo, Imagen
    QLineF linea;     // Linea
    PNodo visible;    // printed only when true (null: always)

    // Texto
    std::vector<Segmento> texto;
    QString formato;  // for the [expressions] that give none
    QFont fuente;
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
    bool ajuste = false;  // word wrap
    bool estirar = false; // grows downwards to show all its text (and the band with it)
    qreal relleno = 0.5;  // inner horizontal margin
    QColor color = Qt::black;
    QColor fondo;         // invalid: transparent
    int bordes = 0;
    qreal grosorBorde = 0.2;
    QColor colorBorde = Qt::black;

    // Linea, Rectangulo: the pen; estirar makes them grow with a stretched band.
    qreal grosor = 0.2;

    // Imagen: from a field (blob) or a file next to the template.
    PNodo origenImagen;
    QImage imagenFichero;
    bool proporcional = true;
};

struct BandaPlantilla {
    bool presente = false;
    int lineaFichero = 0;
    qreal alto = 0;           // mm
    PNodo visible;
    bool repetir = false;     // data and group headers: again at the top of every new page
    bool enPrimeraPagina = true; // page header and footer
    std::vector<ObjetoPlantilla> objetos;
};

// A group over the rows of a data band: a new group starts where the expression's value changes
// (the rows come sorted by it). Groups nest.
struct GrupoPlantilla {
    PNodo expresion;
    bool nuevaPagina = false; // each group after the first starts a new page
    BandaPlantilla cabecera;
    BandaPlantilla pie;
    std::unique_ptr<GrupoPlantilla> interior;
};

// A data band over a named data set: a header, the groups, one detail band per row with its
// subordinate data bands (detail of the detail, filtered by an expression over both rows) and
// a footer.
struct DatosPlantilla {
    QString origen;
    int lineaFichero = 0;
    PNodo filtro;
    BandaPlantilla cabecera;
    std::unique_ptr<GrupoPlantilla> grupo;
    BandaPlantilla detalle;
    std::vector<DatosPlantilla> subordinados;
    BandaPlantilla pie;
};

struct PlantillaInforme {
    QString fichero;      // where it was read from
    QString carpeta;      // for picture files
    QString titulo;       // of the document (PDF title, print job)
    QPageSize papel = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientacion = QPageLayout::Portrait;
    QMarginsF margenes = QMarginsF(10, 10, 10, 10); // mm
    QFont fuente;

    BandaPlantilla titular;        // once, at the top of the first page
    BandaPlantilla cabeceraPagina;
    std::vector<DatosPlantilla> datos;
    BandaPlantilla resumen;        // once, after the data
    BandaPlantilla piePagina;      // at the bottom of every page

    // Paper size in mm, with the orientation applied.
    QSizeF tamanoPapel() const;
    // Width between the side margins, in mm.
    qreal anchoUtil() const { return tamanoPapel().width() - margenes.left() - margenes.right(); }
};

// Reads a template file; throws ErrorInforme (with the file and the line) when it cannot be read
// or is not a valid template.
std::unique_ptr<PlantillaInforme> leerPlantilla(const QString& fichero);
// The same from text (carpeta: where picture files are looked up).
std::unique_ptr<PlantillaInforme> leerPlantillaDeTexto(const QByteArray& xml, const QString& carpeta = QString(),
                                                       const QString& nombre = QString());

} // namespace informe
