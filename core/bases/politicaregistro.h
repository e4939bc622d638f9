// What tells the program's record windows apart: the kind of window, the function keys, the
// questions before saving, cancelling, deleting and closing with their message kinds, the delete
// refusal, what is written when the window closes, what its creation does and the toolbar. One
// entry per base window class; the one implementation (ventanaregistro.h) reads its entry.
#pragma once

#include <QList>
#include <QString>

// The base record windows.
enum class VarianteRegistro {
    HijoM,        // TfrmHijoM: record window inside the main window
    HijoModal,    // TfrmHijoModal: the same, modal
    Hijo3M,       // TfrmHijo3M: small lookup table edited in a grid, modal and centred
    HijoMExp,     // TfrmHijoMExp: base of the case-file window
    HijoClientes, // TfrmHijoClientes: base of the own-client window
    HijoMIguala,  // TfrmHijoMIguala: base of the retainer and invoice-without-case-file windows
};

enum class TipoVentanaRegistro {
    Hija,          // child of the main window (frees itself on close)
    Modal,         // modal window
    ModalCentrada, // modal window centred on the screen
};

// What creating the window does.
enum class AlCrearRegistro {
    Nada,
    ColocarEnOrigen, // the window goes to the top-left corner of the main window's area
    SimboloMoneda,   // the program's currency symbol becomes the office's
};

// What a toolbar button does in the base window; Propio buttons are the derived window's.
enum class RolBoton { Nuevo, Borrar, Grabar, Cancelar, Anterior, Siguiente, Buscar, Imprimir, Salir, Propio };

struct BotonRegistro {
    QString nombre;             // component name (binsert, bPost...)
    QString titulo;             // caption, with its '&'
    RolBoton rol = RolBoton::Propio;
    QString pista;              // tooltip
    bool activoAlAbrir = true;  // enabled when the window opens (Grabar and Cancelar never are)
};

struct PoliticaRegistro {
    QString clase;                     // TfrmHijoM...
    TipoVentanaRegistro ventana = TipoVentanaRegistro::Hija;
    bool teclasFuncion = false;        // F2 Nuevo, F3 Grabar, F5 Cancelar, F10 Borrar
    int tipoPreguntaGrabar = 0;        // kind of "¿Está seguro de grabar los cambios?"
    bool noAGrabarDescarta = false;    // "No" to the save question throws the changes away
    bool preguntaCancelar = true;      // "¿Está seguro de cancelar los cambios?"
    int tipoPreguntaCancelar = 0;
    bool cancelarDescartaPendientes = false; // a cancel also discards changes not yet applied
    int tipoPreguntaBorrar = 0;        // kind of "¿Está seguro de eliminar el registro actual? "
    QString mensajeRechazo;            // shown when the database refuses a delete
    int tipoRechazo = 0;
    bool preguntaCerrar = false;       // "Existen datos pendientes..." while an edit is open
    bool aplicarAlCerrar = false;      // closing writes the pending changes of every data set
    AlCrearRegistro alCrear = AlCrearRegistro::Nada;
    QList<BotonRegistro> botones;      // toolbar, in order
};

// The entry of a base window.
const PoliticaRegistro& politicaRegistro(VarianteRegistro variante);

// The texts the record windows show.
namespace textosRegistro {
QString preguntaGrabar();   // "¿Está seguro de grabar los cambios?"
QString preguntaCancelar(); // "¿Está seguro de cancelar los cambios?"
QString preguntaBorrar();   // "¿Está seguro de eliminar el registro actual? "
QString preguntaCerrar();   // "Existen datos pendientes de grabar,¿Desea cancelar los \r\ncambios?"
QString rechazoRegistro();  // refused delete in the record windows
QString rechazoTabla();     // refused delete in the small lookup tables
QString preguntaReleer();   // after a save refused because the row changed elsewhere
} // namespace textosRegistro
