// The search procedures of the directories and the description of each kind's dialog; see
// busquedas.h and tbuscar.h.
#include "busquedas.h"
#include "tbuscar.h"

#include <array>

namespace {

// One slot per kind, counting from the enumerator with value 0 up to Poder; a kind whose value
// lies above Poder makes at() in registrarCreadorAlta and creadorAlta throw std::out_of_range.
constexpr size_t NumeroTipos = static_cast<size_t>(TipoBusqueda::Poder) + 1;

// A function-local static is built on first use, so registration at start-up does not depend on
// the order in which other files' globals are initialised; every slot holds an empty std::function
// until registrarCreadorAlta fills it.
std::array<CreadorAlta, NumeroTipos>& creadores()
{
    static std::array<CreadorAlta, NumeroTipos> r;
    return r;
}

// Shared hint of the Alta button; ClientePropio replaces it with its own text and AbogadoPropio
// clears it.
const QString PistaAlta = QStringLiteral("Alta de un nuevo registro");

// The parties' list: code, name and tax number.
DescripcionBusqueda parte(const QString& ventana, const QString& titulo, const QString& tabla, const QString& nombre,
                          const QString& codigo, const QString& tituloNombre = QStringLiteral("Apellidos y nombre"))
{
    // Every party table has the same CODIGO, APEYNOM and NIF columns, so only the window, title,
    // table and labels vary; each description built here has the Alta button on, and a caller may
    // switch it off afterwards, as AbogadoPropio does.
    DescripcionBusqueda d;
    d.ventana = ventana;
    d.titulo = titulo;
    // The table name is pasted into the statement, but it only ever comes from the literals passed
    // in by describir.
    d.sql = QStringLiteral("select CODIGO,APEYNOM,NIF from %1\nORDER BY APEYNOM").arg(tabla);
    d.campos = {{QStringLiteral("APEYNOM"), nombre}, {QStringLiteral("codigo"), codigo}, {QStringLiteral("NIF"), QStringLiteral("DNI/NIF")}};
    d.columnas = {{.campo = QStringLiteral("CODIGO"), .titulo = QStringLiteral("Codigo"), .ancho = 70},
                  {.campo = QStringLiteral("APEYNOM"), .titulo = tituloNombre, .ancho = 300},
                  {.campo = QStringLiteral("NIF"), .titulo = QStringLiteral("Nif/Cif"), .ancho = 120}};
    d.camposDevueltos = {QStringLiteral("CODIGO"), QStringLiteral("APEYNOM"), QStringLiteral("NIF")};
    d.conAlta = true;
    d.pistaAlta = PistaAlta;
    return d;
}

// Builds the fixed description of each kind without its creator; descripcionBusqueda adds the
// creator afterwards, so this switch never reads the registry.
DescripcionBusqueda describir(TipoBusqueda tipo)
{
    switch (tipo) {
    case TipoBusqueda::ClientePropio: {
        DescripcionBusqueda d = parte(QStringLiteral("TfrmBuscaClientePropio"), QStringLiteral("Busqueda de clientes propios"),
                                      QStringLiteral("CLIENTES"), QStringLiteral("Nombre del Cliente"),
                                      QStringLiteral("Código cliente"));
        // Replaces parte's query to add MAIL and a :potencial filter; buscar fills that parameter
        // only when it gets a pointer, which BuscaClientePropio always passes.
        d.sql = QStringLiteral("select CODIGO,APEYNOM,NIF,MAIL from CLIENTES\nWHERE cliente_potencial =:potencial\nORDER BY APEYNOM");
        // MAIL follows the three columns parte returns.
        d.camposDevueltos << QStringLiteral("MAIL");
        d.pistaAlta = QStringLiteral("Alta nuevo registro");
        return d;
    }
    case TipoBusqueda::ClienteContrario:
        return parte(QStringLiteral("TfrmBuscaClienteContrario"), QStringLiteral("Busqueda de clientes Contrarios"),
                     QStringLiteral("CLIENTES_CON"), QStringLiteral("Nombre del Cliente"), QStringLiteral("Código cliente"));
    case TipoBusqueda::AbogadoContrario:
        return parte(QStringLiteral("TfrmBuscaAbogadoContrario"), QStringLiteral("Busqueda de Abogados Contrarios"),
                     QStringLiteral("Abogados_con"), QStringLiteral("Nombre del Abogado"), QStringLiteral("Código Abogado"));
    case TipoBusqueda::ProcuradorContrario:
        return parte(QStringLiteral("TfrmBuscaProcuradorContrario"), QStringLiteral("Busqueda de Procuradores Contrarios"),
                     QStringLiteral("Procuradores_CON"), QStringLiteral("Nombre del Procurador"),
                     QStringLiteral("Código Procurador"));
    case TipoBusqueda::ProcuradorPropio:
        return parte(QStringLiteral("TfrmBuscaProcuradorPropio"), QStringLiteral("Busqueda de Procuradores propios"),
                     QStringLiteral("Procuradores"), QStringLiteral("Nombre del Procurador"), QStringLiteral("Código Procurador"));
    case TipoBusqueda::Colaborador:
        return parte(QStringLiteral("TfrmBuscaColaborador"), QStringLiteral("Busqueda de Colaboradores"),
                     QStringLiteral("colaboradores"), QStringLiteral("Nombre"), QStringLiteral("Código"));
    case TipoBusqueda::Organismo:
        return parte(QStringLiteral("TfrmBuscaOrganismos"), QStringLiteral("Busqueda de organismos"), QStringLiteral("ORGANISMOS"),
                     QStringLiteral("Nombre"), QStringLiteral("Código"), QStringLiteral("Nombre"));
    case TipoBusqueda::Juzgado: {
        // Courts are not built by parte because their columns are nombre and poblacion, with no
        // APEYNOM or NIF.
        DescripcionBusqueda d;
        d.ventana = QStringLiteral("TfrmBuscaJuzgado");
        d.titulo = QStringLiteral("Busqueda de Juzgados");
        d.sql = QStringLiteral("select codigo,nombre,poblacion from juzgados\norder by nombre");
        d.campos = {{QStringLiteral("nombre"), QStringLiteral("Nombre del juzgado")},
                    {QStringLiteral("codigo"), QStringLiteral("Código")},
                    {QStringLiteral("Poblacion"), QStringLiteral("Poblacion")}};
        d.columnas = {{.campo = QStringLiteral("CODIGO"), .titulo = QStringLiteral("Codigo"), .ancho = 70},
                      {.campo = QStringLiteral("NOMBRE"), .titulo = QStringLiteral("Juzgado"), .ancho = 300},
                      {.campo = QStringLiteral("POBLACION"), .titulo = QStringLiteral("Poblacion"), .ancho = 160}};
        d.camposDevueltos = {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("POBLACION")};
        d.conAlta = true;
        d.pistaAlta = PistaAlta;
        return d;
    }
    case TipoBusqueda::AbogadoPropio: {
        DescripcionBusqueda d = parte(QStringLiteral("TfrmBuscaAbogadoPropio"), QStringLiteral("Busqueda de Abogados propios"),
                                      QStringLiteral("Abogados"), QStringLiteral("Nombre del Abogado"),
                                      QStringLiteral("Código Abogado"));
        // Keeps parte's layout but drops the quick add, so descripcionBusqueda never looks up a
        // creator for own lawyers and one registered for this kind is ignored.
        d.conAlta = false;
        d.pistaAlta.clear();
        return d;
    }
    case TipoBusqueda::Poder: {
        DescripcionBusqueda d;
        d.ventana = QStringLiteral("TfrmBuscaPoder");
        d.titulo = QStringLiteral("Localiza un Poder");
        d.sql = QStringLiteral("select * from PODERES\norder by numero");
        d.campos = {{QStringLiteral("Numero"), QStringLiteral("Numero")},
                    {QStringLiteral("Protocolo"), QStringLiteral("Num. Protocolo")},
                    {QStringLiteral("Notario"), QStringLiteral("Notario")}};
        d.columnas = {{.campo = QStringLiteral("NUMERO"), .titulo = QStringLiteral("Numero"), .ancho = 70},
                      {.campo = QStringLiteral("PROTOCOLO"), .titulo = QStringLiteral("Protocolo"), .ancho = 160},
                      {.campo = QStringLiteral("NOTARIO"), .titulo = QStringLiteral("Notario"), .ancho = 300}};
        d.columnaElastica = 2;
        // The query reads every column of a power, but the dialog's fields are these three.
        d.camposDevueltos = {QStringLiteral("NUMERO"), QStringLiteral("NOTARIO"), QStringLiteral("PROTOCOLO")};
        return d;
    }
    }
    // Reached only for a value the switch does not handle: the result is a default-built
    // description.
    return {};
}

// The dialog is built from descripcionBusqueda at each call, so it carries whichever creator is
// registered at that moment; it lives on the stack and goes when the search returns.
void buscar(TipoBusqueda tipo, QString& Campo, bool& Acepta, const QString* potencial = nullptr)
{
    TTfrmBuscar dialogo(descripcionBusqueda(tipo));
    if (potencial) dialogo.qrybuscar()->setParametro(QStringLiteral("POTENCIAL"), *potencial);
    EjecutarBusqueda(dialogo, Campo, Acepta);
}

} // namespace

// When the kind has the button but nothing is registered yet, d.alta stays an empty std::function,
// which is the case where the header says the button is shown disabled.
DescripcionBusqueda descripcionBusqueda(TipoBusqueda tipo)
{
    DescripcionBusqueda d = describir(tipo);
    if (d.conAlta) d.alta = creadorAlta(tipo);
    return d;
}

// The creator is taken by value and moved into its slot; a later call for the same kind replaces
// it, and an empty one clears it.
void registrarCreadorAlta(TipoBusqueda tipo, CreadorAlta creador) { creadores().at(static_cast<size_t>(tipo)) = std::move(creador); }

// Hands back a copy of the slot, so re-registering later does not change a creator already taken.
CreadorAlta creadorAlta(TipoBusqueda tipo) { return creadores().at(static_cast<size_t>(tipo)); }

// Potential is passed by address because buscar only reads it before it returns, while the
// caller's string is still alive.
void BuscaClientePropio(QString& Campo, const QString& Potencial, bool& Acepta)
{
    buscar(TipoBusqueda::ClientePropio, Campo, Acepta, &Potencial);
}
// Each of these searches is the same call with its own kind and no :potencial parameter.
void BuscaClienteContrario(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::ClienteContrario, Campo, Acepta); }
void BuscaAbogadoContrario(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::AbogadoContrario, Campo, Acepta); }
void BuscaProcuradorContrario(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::ProcuradorContrario, Campo, Acepta); }
void BuscaProcuradorPropio(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::ProcuradorPropio, Campo, Acepta); }
void BuscaColaborador(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::Colaborador, Campo, Acepta); }
void BuscaOrganismo(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::Organismo, Campo, Acepta); }
void BuscaJuzgado(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::Juzgado, Campo, Acepta); }
// The descriptions of these last two kinds have no Alta button, so they show no quick add even if
// a creator is registered for them.
void BuscaAbogadoPropio(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::AbogadoPropio, Campo, Acepta); }
void BuscaPoder(QString& Campo, bool& Acepta) { buscar(TipoBusqueda::Poder, Campo, Acepta); }
