// The table of the base record windows; see politicaregistro.h.
#include "politicaregistro.h"

#include "core/ui/mensajes.h"

namespace textosRegistro {
QString preguntaGrabar() { return QStringLiteral("¿Está seguro de grabar los cambios?"); }
QString preguntaCancelar() { return QStringLiteral("¿Está seguro de cancelar los cambios?"); }
// Asked before a record window deletes its current row.
QString preguntaBorrar() { return QStringLiteral("¿Está seguro de eliminar el registro actual? "); }
// The \r\n breaks the question over two lines in the message box.
QString preguntaCerrar() { return QStringLiteral("Existen datos pendientes de grabar,¿Desea cancelar los \r\ncambios?"); }
QString rechazoRegistro() { return QStringLiteral("Imposible eliminar el registro porque está incluido en otras tablas"); }
QString rechazoTabla() { return QStringLiteral("Este registro no se puede eliminar porque está incluido en otras \r\ntablas"); }
QString preguntaReleer() { return QStringLiteral("¿Desea descartar sus cambios y leer el registro tal como está ahora?"); }
} // namespace textosRegistro

namespace {

using R = RolBoton;

// Captions and hints come in as UTF-8, so accented text such as "Facturación" is read correctly; a
// button is enabled and without a hint unless told otherwise.
BotonRegistro boton(const char* nombre, const char* titulo, RolBoton rol, const char* pista = "", bool activo = true)
{
    return {QString::fromUtf8(nombre), QString::fromUtf8(titulo), rol, QString::fromUtf8(pista), activo};
}

// The toolbar of TfrmHijoM, TfrmHijoModal and TfrmHijoClientes.
QList<BotonRegistro> barraRegistro()
{
    // Nine buttons: the record commands, navigation, search, printing and closing.
    return {boton("binsert", "Nuevo", R::Nuevo),         boton("bDelete", "Borrar", R::Borrar),
            boton("bpost", "&Grabar", R::Grabar),        boton("bcancel", "&Cancelar", R::Cancelar),
            boton("banterior", "Anterior", R::Anterior), boton("bsiguiente", "Siguiente", R::Siguiente),
            boton("btnBuscar", "Buscar", R::Buscar),     boton("btnImprimir", "Imprimir", R::Imprimir),
            boton("btnSalir", "Cerrar", R::Salir)};
}

// The reference entry: hijoModal, hijoMExp, hijoClientes and hijoMIguala copy it and change only
// what they set; hijo3M is built on its own.
PoliticaRegistro hijoM()
{
    PoliticaRegistro p;
    p.clase = QStringLiteral("TfrmHijoM");
    p.ventana = TipoVentanaRegistro::Hija;
    p.teclasFuncion = true;
    p.tipoPreguntaGrabar = mtConfirmacion;
    p.preguntaCancelar = true;
    p.tipoPreguntaCancelar = mtAtencion;
    p.cancelarDescartaPendientes = true;
    p.tipoPreguntaBorrar = mtConfirmacion;
    p.mensajeRechazo = textosRegistro::rechazoRegistro();
    p.tipoRechazo = mtInformacion;
    p.preguntaCerrar = true;
    p.aplicarAlCerrar = true;
    p.alCrear = AlCrearRegistro::ColocarEnOrigen;
    p.botones = barraRegistro();
    return p;
}

PoliticaRegistro hijoModal()
{
    // Against hijoM: modal, no function keys, a cancel that keeps the pending changes,
    // warning-kind delete question and rejection, nothing applied on closing, and the currency
    // step on creation.
    PoliticaRegistro p = hijoM();
    p.clase = QStringLiteral("TfrmHijoModal");
    p.ventana = TipoVentanaRegistro::Modal;
    p.teclasFuncion = false;
    p.cancelarDescartaPendientes = false;
    p.tipoPreguntaBorrar = mtAtencion;
    p.tipoRechazo = mtAtencion;
    p.aplicarAlCerrar = false;
    p.alCrear = AlCrearRegistro::SimboloMoneda;
    return p;
}

PoliticaRegistro hijo3M()
{
    // Not a copy of hijoM: the fields it does not set keep PoliticaRegistro's own initial values.
    PoliticaRegistro p;
    p.clase = QStringLiteral("TfrmHijo3M");
    p.ventana = TipoVentanaRegistro::ModalCentrada;
    p.teclasFuncion = false;
    p.tipoPreguntaGrabar = mtConfirmacion;
    // Set in this entry alone of the table.
    p.noAGrabarDescarta = true;
    p.preguntaCancelar = false;
    p.tipoPreguntaBorrar = mtAtencion;
    p.mensajeRechazo = textosRegistro::rechazoTabla();
    p.tipoRechazo = mtInformacion;
    p.preguntaCerrar = false;
    p.aplicarAlCerrar = true;
    p.alCrear = AlCrearRegistro::Nada;
    // Seven buttons, without search or printing, since the table is edited in its grid.
    p.botones = {boton("bInsert", "Nuevo", R::Nuevo),          boton("bDelete", "Borrar", R::Borrar),
                 boton("bPost", "&Grabar", R::Grabar),         boton("bCancel", "&Cancelar", R::Cancelar),
                 boton("banterior", "Anterior", R::Anterior),  boton("bsiguiente", "Siguiente", R::Siguiente),
                 boton("btnSalir", "Cerrar", R::Salir)};
    return p;
}

// Case-file base: no close question, nothing written on close, and the
// case-file commands on the toolbar ("Cerrar" and "Abrir" the case file start disabled).
PoliticaRegistro hijoMExp()
{
    PoliticaRegistro p = hijoM();
    p.clase = QStringLiteral("TfrmHijoMExp");
    p.cancelarDescartaPendientes = false;
    p.tipoPreguntaBorrar = mtAtencion;
    p.preguntaCerrar = false;
    p.aplicarAlCerrar = false;
    // The case-file commands take the place of navigation and search; "Cerrar" and "Abrir" start
    // disabled, to be enabled by the case-file window.
    p.botones = {boton("bInsert", "Nuevo", R::Nuevo),
                 boton("bDelete", "Borrar", R::Borrar),
                 boton("bpost", "&Grabar", R::Grabar),
                 boton("bCancel", "&Cancelar", R::Cancelar),
                 boton("btnCerrar", "Cerrar", R::Propio, "Cerrar expediente", false),
                 boton("btnAbrir", "Abrir", R::Propio, "", false),
                 boton("btnFactura", "Facturación", R::Propio),
                 boton("btnmail", "Mail", R::Propio),
                 boton("btnImprimir", "Imprimir", R::Imprimir),
                 boton("btnSalir", "Cerrar", R::Salir)};
    return p;
}

// Own-client base: TfrmHijoM without function keys (its mnemonics stay), a cancel that only
// cancels the edit and a warning-kind delete question.
PoliticaRegistro hijoClientes()
{
    PoliticaRegistro p = hijoM();
    p.clase = QStringLiteral("TfrmHijoClientes");
    p.teclasFuncion = false;
    // The one change in cancelling: pending changes survive a cancel, which here only cancels the
    // current edit.
    p.cancelarDescartaPendientes = false;
    p.tipoPreguntaBorrar = mtAtencion;
    return p;
}

// Retainer base: no close question, nothing written on close, and "Facturar".
PoliticaRegistro hijoMIguala()
{
    PoliticaRegistro p = hijoM();
    p.clase = QStringLiteral("TfrmHijoMIguala");
    p.cancelarDescartaPendientes = false;
    p.tipoPreguntaBorrar = mtAtencion;
    p.preguntaCerrar = false;
    p.aplicarAlCerrar = false;
    // The shared bar with "Facturar" before "Imprimir", ten buttons.
    p.botones = {boton("binsert", "Nuevo", R::Nuevo),          boton("bDelete", "Borrar", R::Borrar),
                 boton("bpost", "&Grabar", R::Grabar),         boton("bcancel", "&Cancelar", R::Cancelar),
                 boton("banterior", "Anterior", R::Anterior),  boton("bsiguiente", "Siguiente", R::Siguiente),
                 boton("btnBuscar", "Buscar", R::Buscar),      boton("btnFactura", "Facturar", R::Propio),
                 boton("btnImprimir", "Imprimir", R::Imprimir), boton("btnSalir", "Cerrar", R::Salir)};
    return p;
}

} // namespace

const PoliticaRegistro& politicaRegistro(VarianteRegistro variante)
{
    // Built once, on the first call; the variant's integer value indexes it, so VarianteRegistro's
    // enumerators must keep the order hijoM, hijoModal, hijo3M, hijoMExp, hijoClientes,
    // hijoMIguala.
    static const PoliticaRegistro tabla[] = {hijoM(), hijoModal(), hijo3M(), hijoMExp(), hijoClientes(), hijoMIguala()};
    return tabla[static_cast<int>(variante)];
}
