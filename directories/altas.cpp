// The quick-add creators and their registration with the search dialogs; see altas.h.
#include "altas.h"
#include "busquedas.h"
#include "frmaltaregistro.h"

#include <memory>

namespace {

// The family's creator: the dialog (no owner) with its new row, shown modally; whatever happened,
// the code of the row it stands on and the accepted flag are handed back and the dialog goes.
template <class T>
void AltaRegistro(int& Codigo, bool& Acepta)
{
    Acepta = false;
    auto dialogo = std::make_unique<T>();
    const auto terminar = [&] {
        Codigo = dialogo->qryDatos->activa() ? dialogo->qryDatos->valor(QStringLiteral("CODIGO")).toInt() : 0;
        dialogo->qryDatos->cerrar(); // a row never saved goes with it
        Acepta = dialogo->acepta;
    };
    try {
        dialogo->iniciarAlta();
        dialogo->mostrar();
    } catch (...) {
        try {
            terminar();
        } catch (...) {
        }
        throw;
    }
    terminar();
}

} // namespace

void AltaClientePropio(int& Codigo, bool& Acepta) { AltaRegistro<TfrmaltaClientePropio>(Codigo, Acepta); }
void AltaContrario(int& Codigo, bool& Acepta) { AltaRegistro<TfrmAltaContrarios>(Codigo, Acepta); }
void AltaAbogadoContrario(int& Codigo, bool& Acepta) { AltaRegistro<TfrmAltaAbogadoContrario>(Codigo, Acepta); }
void AltaProcuradorContrario(int& Codigo, bool& Acepta) { AltaRegistro<TfrmAltaProcuradorContrario>(Codigo, Acepta); }
void AltaProcuradorPropio(int& Codigo, bool& Acepta) { AltaRegistro<Tfrmaltaprocuradorpropio>(Codigo, Acepta); }
void AltaColaborador(int& Codigo, bool& Acepta) { AltaRegistro<TfrmAltaColaborador>(Codigo, Acepta); }
void AltaOrganismo(int& Codigo, bool& Acepta) { AltaRegistro<TfrmAltaOrganismos>(Codigo, Acepta); }
void AltaJuzgado(int& Codigo, bool& Acepta) { AltaRegistro<TfrmAltaJuzgados>(Codigo, Acepta); }

void registrarAltasDirectorio()
{
    registrarCreadorAlta(TipoBusqueda::ClientePropio, AltaClientePropio);
    registrarCreadorAlta(TipoBusqueda::ClienteContrario, AltaContrario);
    registrarCreadorAlta(TipoBusqueda::AbogadoContrario, AltaAbogadoContrario);
    registrarCreadorAlta(TipoBusqueda::ProcuradorContrario, AltaProcuradorContrario);
    registrarCreadorAlta(TipoBusqueda::ProcuradorPropio, AltaProcuradorPropio);
    registrarCreadorAlta(TipoBusqueda::Colaborador, AltaColaborador);
    registrarCreadorAlta(TipoBusqueda::Organismo, AltaOrganismo);
    registrarCreadorAlta(TipoBusqueda::Juzgado, AltaJuzgado);
}
