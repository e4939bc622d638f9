// The entries of the party directories; see partesdescripcion.h.
#include "partesdescripcion.h"

namespace {

// The case type is a copy of the type's description: compared without regard to letter case or
// blanks around it, and a case file without a type counts as judicial, so that no case file
// falls out of every tab.
const QString kTipo = QStringLiteral("UPPER(TRIM(COALESCE(e.tipo_expediente, '')))");
QString judicial() { return kTipo + QStringLiteral(" <> 'EXTRAJUDICIAL'"); }
QString extrajudicial() { return kTipo + QStringLiteral(" = 'EXTRAJUDICIAL'"); }
// Stricter than judicial(): only the exact word JUDICIAL matches, so a case file with an empty
// type or any other word falls out of tabs built with it, though judicial() would list it.
QString soloJudicial() { return kTipo + QStringLiteral(" = 'JUDICIAL'"); }
// Only the literal 'N' and 'S' are matched, so a case file whose cerrado holds anything else or
// NULL shows in neither the open nor the closed tab.
QString abiertos() { return QStringLiteral("e.cerrado = 'N'"); }
QString cerrados() { return QStringLiteral("e.cerrado = 'S'"); }

// The judicial tabs may show the case file's opposing party.
QList<PestanaExpedientes> cuatroPestanas(bool conContrario = false)
{
    // Tabs in order: open judicial, closed judicial, open extrajudicial, closed extrajudicial. The
    // first two pass conContrario; the last two keep the struct defaults, with no link condition
    // and no Contrario column. For example, the first tab's condition reads e.cerrado = 'N' and
    // UPPER(TRIM(COALESCE(e.tipo_expediente, ''))) <> 'EXTRAJUDICIAL'.
    return {{QStringLiteral("Expedientes"), QStringLiteral("qryExpedientes"), abiertos() + " and " + judicial(), {}, conContrario},
            {QStringLiteral("Expedientes Cerrados"), QStringLiteral("qryExpedientesCerrados"), cerrados() + " and " + judicial(), {},
             conContrario},
            {QStringLiteral("Extrajudiciales"), QStringLiteral("qryExtrajudiciales"), abiertos() + " and " + extrajudicial()},
            {QStringLiteral("Extrajudiciales Cerrados"), QStringLiteral("qryExtrajudicialesCerrados"),
             cerrados() + " and " + extrajudicial()}};
}

// Two tabs split only by open or closed, with tipo added as a further condition when it is not
// empty. enlaceAbiertos reaches only the open tab, so the closed tab lists every linked case file.
QList<PestanaExpedientes> dosPestanas(const QString& tipo, const QString& enlaceAbiertos = {})
{
    // With an empty tipo the condition is just e.cerrado = 'N' (or 'S'), so no dangling 'and' is
    // written. With soloJudicial() it becomes e.cerrado = 'N' and UPPER(...) = 'JUDICIAL'.
    const QString y = tipo.isEmpty() ? QString() : QStringLiteral(" and ") + tipo;
    return {{QStringLiteral("Expedientes"), QStringLiteral("qryExpedientes"), abiertos() + y, enlaceAbiertos},
            {QStringLiteral("Expedientes Cerrados"), QStringLiteral("qryExpedientesCerrados"), cerrados() + y}};
}

CasillaParte casilla(const char* control, const char* campo, const char* etiqueta)
{
    // Control and column names are read as Latin-1 and labels as UTF-8, since only the labels
    // carry accented letters such as Código.
    return {QString::fromLatin1(control), QString::fromLatin1(campo), QString::fromUtf8(etiqueta)};
}

// The boxes of a person: which of the optional ones, and the name's label.
struct Persona {
    // The defaults describe the common person: trato, sex and birth date shown; civil status and
    // studies hidden. The designated initializers in construir name these fields in declaration
    // order, which C++20 requires, so reordering the fields breaks those calls.
    bool trato = true;
    bool sexoYNacimiento = true;
    bool estadoCivilYEstudios = false;
    const char* nombre = "Apellidos y Nombre";
    const char* telefonos[3] = {"Teléfono", "Teléfono trabajo", "Teléfono Móvil"};
};

QList<CasillaParte> casillasPersona(const Persona& p)
{
    // Optional boxes go in at fixed places: trato after the NIF, sex and birth date after the
    // registration date, civil status and studies last. With the defaults this gives 18 boxes (3 +
    // trato + 12 + 2); adding civil status and studies gives 20.
    QList<CasillaParte> c = {casilla("edCodigo", "CODIGO", "Código"), casilla("edNombre", "APEYNOM", p.nombre),
                             casilla("edNif", "NIF", "Nif")};
    if (p.trato) c << casilla("cbTrato", "TRATO", "Trato");
    c << casilla("edSigla", "DIRSIGLA", "Sigla") << casilla("edDireccion", "DIR", "Dirección")
      << casilla("edNumero", "DIRNUM", "Número") << casilla("edMunicipio", "POB", "Municipio")
      << casilla("edCP", "CP", "Código Postal") << casilla("edProvincia", "PROVINCIA", "Provincia")
      << casilla("edTelefono", "TEL", p.telefonos[0]) << casilla("edTelefono2", "TEL_TRABAJO", p.telefonos[1])
      << casilla("edTelefono3", "TEL_MOVIL", p.telefonos[2]) << casilla("edFax", "FAX", "Fax")
      << casilla("edMail", "MAIL", "Mail") << casilla("edFechaAlta", "FECHAALTA", "Fecha Alta");
    if (p.sexoYNacimiento)
        c << casilla("cbSexo", "SEXO", "Sexo") << casilla("edFechaNacimiento", "FECHA_NACIMIENTO", "Fecha de Nacimiento");
    if (p.estadoCivilYEstudios)
        c << casilla("cbEstadoCivil", "ESTADO_CIVIL", "Estado Civil") << casilla("edEstudios", "NIVEL_ESTUDIOS", "Nivel de Estudios");
    return c;
}

QList<CasillaParte> casillasJuzgado()
{
    // Courts use their own column names (NOMBRE, DIRECCION, POBLACION, TELEFONO1 to 3, EMAIL) and
    // have 11 boxes, with no trato, sigla, number, dates or personal data.
    return {casilla("edCodigo", "CODIGO", "Código"),        casilla("edNombre", "NOMBRE", "Nombre"),
            casilla("edDireccion", "DIRECCION", "Dirección"), casilla("edMunicipio", "POBLACION", "Municipio"),
            casilla("edCP", "CP", "Código Postal"),           casilla("edProvincia", "PROVINCIA", "Provincia"),
            casilla("edTelefono", "TELEFONO1", "Teléfono 1"), casilla("edTelefono2", "TELEFONO2", "Teléfono 2"),
            casilla("edTelefono3", "TELEFONO3", "Teléfono 3"), casilla("edFax", "FAX", "Fax"),
            casilla("edMail", "EMAIL", "Mail")};
}

ColumnaRejilla columna(const char* campo, const char* titulo, int ancho)
{
    // Designated initializer: any other ColumnaRejilla field keeps its default.
    return {.campo = QString::fromLatin1(campo), .titulo = QString::fromUtf8(titulo), .ancho = ancho};
}

QList<ColumnaRejilla> columnasPersona(const char* nombre = "Apellidos y Nombre")
{
    // Six columns, 790 wide in all (60 + 300 + 100 + 3 × 110). Only the name column's caption
    // varies, and organismos pass Nombre.
    return {columna("CODIGO", "Código", 60),       columna("APEYNOM", nombre, 300),    columna("NIF", "Nif", 100),
            columna("TEL", "Teléfono", 110),       columna("TEL_TRABAJO", "Teléfono 2", 110),
            columna("TEL_MOVIL", "Movil", 110)};
}

// An entry with what every person kind shares; each kind then says how it differs.
DescripcionParte persona(TipoParte tipo, const char* clase, const char* titulo, const char* tabla, const char* procedimiento,
                         const char* prefijo, const char* lista, TipoBusqueda busqueda)
{
    // Every field common to the person kinds is set here, and construir then overrides per kind
    // only what differs, so a new shared default belongs here rather than in each entry.
    DescripcionParte d;
    d.tipo = tipo;
    d.busqueda = busqueda;
    d.clase = QString::fromLatin1(clase);
    d.objeto = d.clase.mid(1); // TfrmX -> frmX
    d.titulo = QString::fromUtf8(titulo);
    d.tabla = QString::fromLatin1(tabla);
    d.procedimiento = QString::fromLatin1(procedimiento);
    d.campoNombre = QStringLiteral("APEYNOM");
    d.prefijo = QString::fromUtf8(prefijo);
    d.tituloLista = QString::fromUtf8(lista);
    d.columnasLista = columnasPersona();
    // An empty Persona takes its defaults: the 18-box layout ending with the birth date.
    d.casillas = casillasPersona({});
    d.focoTratoTrasLetra = true;
    d.fechasAlGrabar = true;
    d.focoNombreAlMostrar = true;
    // Names the last box of the default layout. Kinds that add civil status and studies move it to
    // edEstudios, and kinds without a birth date box (organismos, courts) clear it.
    d.ultimaCasillaPersonal = QStringLiteral("edFechaNacimiento");
    return d;
}

void enlace(DescripcionParte& d, const char* tabla, const char* columna, QList<PestanaExpedientes> pestanas, const char* palabras)
{
    d.tablaEnlace = QString::fromLatin1(tabla);
    d.columnaEnlace = QString::fromLatin1(columna);
    d.pestanas = std::move(pestanas);
    d.palabrasBorrado = QString::fromUtf8(palabras);
}

QList<DescripcionParte> construir()
{
    // Entries are appended in the order of TipoParte, and descripcionParte finds an entry by the
    // enumeration's value, so a new kind must be appended at its enumeration position.
    QList<DescripcionParte> t;

    DescripcionParte con = persona(TipoParte::ClienteContrario, "TfrmClientesContrarios", "Fichero de CLIENTES CONTRARIOS",
                                   "CLIENTES_CON", "CODCLIENTE_CON", " CLIENTE CONTRARIO: ",
                                   "Listado de Clientes Contrarios", TipoBusqueda::ClienteContrario);
    // Opposing clients add civil status and studies, giving 20 boxes, so the last personal box
    // becomes edEstudios.
    con.casillas = casillasPersona({.estadoCivilYEstudios = true});
    con.ultimaCasillaPersonal = QStringLiteral("edEstudios");
    enlace(con, "EXPEDIENTES_CONTRARIOS", "CODCLIENTE", cuatroPestanas(), "No se puede eliminar este contrario");
    con.vistaPrevia = true;
    // The first entry prints the current row and the second prints every row. The third has no
    // template and so stands for the Word templates.
    con.impresiones = {{QStringLiteral("ImprimirFicha"), QStringLiteral("Imprimir ficha del contrario"),
                        QStringLiteral("\\informes\\contrario.fr3"), true},
                       {QStringLiteral("ImprimirListado"), QStringLiteral("Imprimir listado de contrarios"),
                        QStringLiteral("\\informes\\contrarios.fr3"), false},
                       {QStringLiteral("ImprimirPlantillas"), QStringLiteral("Imprimir plantillas en Word"), {}, false}};
    con.fuenteInforme = QStringLiteral("fsListadoContrarios");
    con.fuenteEmpresa = QStringLiteral("fsEmpresaContrario");
    con.fuentePlantillas = 58;
    con.condicionPlantillas = QStringLiteral("WHERE CODIGO = ");
    t << con;

    DescripcionParte abc = persona(TipoParte::AbogadoContrario, "TfrmAbogadosContrarios", "Fichero de ABOGADOS CONTRARIOS",
                                   "ABOGADOS_CON", "CODABOGADO_CON", " ABOGADO CONTRARIO: ",
                                   "Listado de Abogados Contrarios", TipoBusqueda::AbogadoContrario);
    // Opposing lawyers keep every default of persona: 18 boxes, full validation, bank block and
    // mail button.
    enlace(abc, "EXPEDIENTES_ABOGADOS_CON", "CODABOGADO_CON", cuatroPestanas(), "No se puede eliminar este abogado");
    t << abc;

    DescripcionParte prp = persona(TipoParte::ProcuradorPropio, "TfrmProcuradoresPropios", "Fichero de PROCURADORES PROPIOS",
                                   "PROCURADORES", "CODPROCURADOR", " PROCURADOR PROPIO: ",
                                   "Listado de Procuradores Propios", TipoBusqueda::ProcuradorPropio);
    // Own procurators get two tabs split by open or closed only, whatever the case file's type.
    enlace(prp, "EXPEDIENTES_PROCURADORES", "CODPROCURADOR", dosPestanas({}), "No se puede eliminar este procurador");
    t << prp;

    DescripcionParte prc = persona(TipoParte::ProcuradorContrario, "TfrmProcuradoresContrarios",
                                   "Fichero de PROCURADORES CONTRARIOS", "PROCURADORES_CON", "CODPROCURADOR_CON",
                                   " PROCURADOR CONTRARIO: ", "Listado de Procuradores Contrarios",
                                   TipoBusqueda::ProcuradorContrario);
    // Opposing procurators get the same two tabs, but only with case files whose type is exactly
    // JUDICIAL.
    enlace(prc, "EXPEDIENTES_PROCURADORES_CON", "CODPROCURADOR_CON", dosPestanas(soloJudicial()),
           "No se puede eliminar este procurador");
    t << prc;

    DescripcionParte col = persona(TipoParte::Colaborador, "TfrmColaboradores", "Fichero de COLABORADORES", "COLABORADORES",
                                   "CODCOLABORADOR", " COLABORADOR: ", "Listado de Colaboradores", TipoBusqueda::Colaborador);
    // There is no trato box, so focoTratoTrasLetra is turned off with it. With civil status and
    // studies added, this gives 19 boxes.
    col.casillas = casillasPersona({.trato = false, .estadoCivilYEstudios = true, .nombre = "Nombre del colaborador"});
    col.ultimaCasillaPersonal = QStringLiteral("edEstudios");
    col.focoTratoTrasLetra = false;
    col.fechasAlGrabar = false;
    col.focoNombreAlMostrar = false;
    enlace(col, "EXPEDIENTES_COLABORADORES", "CODCOLABORADOR", cuatroPestanas(), "No se puede eliminar este colaborador");
    t << col;

    DescripcionParte org = persona(TipoParte::Organismo, "TfrmOrganismos", "Fichero de ORGANISMOS", "ORGANISMOS", "CODORGANISMO",
                                   " ORGANISMOS: ", "Listado organismos", TipoBusqueda::Organismo);
    // This gives 15 boxes, with no trato, sex or birth date. The three phone labels are all given
    // because the array is replaced whole.
    org.casillas = casillasPersona({.trato = false,
                                    .sexoYNacimiento = false,
                                    .nombre = "Nombre",
                                    .telefonos = {"Teléfono", "Teléfono 2", "Teléfono 3"}});
    org.columnasLista = columnasPersona("Nombre");
    org.bloqueBancario = false;
    org.botonMail = false;
    org.focoTratoTrasLetra = false;
    // With the bank block hidden, the save checks only the name.
    org.validacion = Validacion::SoloNombre;
    org.fechasAlGrabar = false;
    org.focoNombreAlMostrar = false;
    org.ultimaCasillaPersonal.clear();
    enlace(org, "EXPEDIENTES_ORGANISMOS", "CODORGANISMO", cuatroPestanas(), "No se puede eliminar este registro");
    t << org;

    DescripcionParte juz = persona(TipoParte::Juzgado, "TfrmJuzgados", "Fichero de JUZGADOS", "JUZGADOS", "CODJUZGADO",
                                   " JUZGADOS", "Listado de Juzgados", TipoBusqueda::Juzgado);
    // Courts keep their name in NOMBRE, matching their boxes and list columns, instead of APEYNOM.
    juz.campoNombre = QStringLiteral("NOMBRE");
    juz.tituloFijo = true;
    juz.casillas = casillasJuzgado();
    // Five columns, 60 + 360 + 3 × 110 = 750 wide.
    juz.columnasLista = {columna("CODIGO", "Codigo", 60), columna("NOMBRE", "Juzgado", 360),
                         columna("TELEFONO1", "Telefono 1", 110), columna("TELEFONO2", "Telefono 2", 110),
                         columna("TELEFONO3", "Telefono 3", 110)};
    juz.bloqueBancario = false;
    juz.botonMail = false;
    juz.letra = false;
    juz.focoTratoTrasLetra = false;
    juz.validacion = Validacion::SoloNombre;
    juz.fechasAlGrabar = false;
    juz.focoNombreAlMostrar = false;
    // casillasJuzgado has no date box, and a new court is not given today's FECHAALTA.
    juz.altaConFechas = false;
    juz.ultimaCasillaPersonal.clear();
    // The open tab only lists the case files where this court is the principal one.
    enlace(juz, "EXPEDIENTES_JUZGADOS", "CODJUZGADO", dosPestanas({}, QStringLiteral("principal = 'S'")),
           "No se puede eliminar este juzgado");
    t << juz;

    // Own lawyers take part in no case file: no case tabs and no check before deleting.
    DescripcionParte abp = persona(TipoParte::AbogadoPropio, "TfrmAbogadosPropios", "Fichero de ABOGADOS PROPIOS", "ABOGADOS",
                                   "CODABOGADO", " ABOGADO PROPIO: ", "Listado de Abogados Propios",
                                   TipoBusqueda::AbogadoPropio);
    t << abp;

    // Own and prospective clients: one table in two populations. The list leaves out the columns
    // other windows keep (label mark, direct-debit mandate), so that saving a client never
    // writes them; the prospective window leaves out the web access too.
    QStringList columnas = {"CODIGO",     "APEYNOM",          "NIF",           "TRATO",          "FECHAALTA",
                            "DIRSIGLA",   "DIR",              "DIRNUM",        "POB",            "CP",
                            "PROVINCIA",  "PAIS",             "TEL",           "TEL_TRABAJO",    "TEL_MOVIL",
                            "FAX",        "MAIL",             "SEXO",          "FECHA_NACIMIENTO", "ESTADO_CIVIL",
                            "NIVEL_ESTUDIOS", "SITUACION",    "TITULAR",       "IBAN",           "BANCO",
                            "SUCURSAL",   "DC",               "CUENTA",        "OBSERVACIONES",  "CLIENTE_POTENCIAL",
                            "CUENTACONTABLE", "CUENTACONTABLE2", "CUENTACONTABLE3"};
    // Builds the list statement from the column list, with the population written into the text.
    // For example, lista(columnas, "S") gives select CODIGO, APEYNOM, ..., CUENTACONTABLE3 from
    // clientes where cliente_potencial ='S' order by apeynom.
    const auto lista = [](const QStringList& c, const char* potencial) {
        return QStringLiteral("select %1 from clientes where cliente_potencial ='%2' order by apeynom")
            .arg(c.join(QStringLiteral(", ")), QLatin1String(potencial));
    };

    DescripcionParte cli = persona(TipoParte::ClientePropio, "TfrmClientesPropios", "Fichero de CLIENTES PROPIOS", "CLIENTES",
                                   "CODCLIENTE", " CLIENTE PROPIO: ", "Listado de Clientes Propios",
                                   TipoBusqueda::ClientePropio);
    cli.variante = VarianteRegistro::HijoClientes;
    // Own clients read 35 columns: the 33 shared ones plus WEBUSUARIO and WEBPASS.
    cli.sqlDatos = lista(columnas + QStringList{"WEBUSUARIO", "WEBPASS"}, "N");
    cli.potencial = QStringLiteral("N");
    cli.casillas = casillasPersona({.estadoCivilYEstudios = true});
    cli.ultimaCasillaPersonal = QStringLiteral("edEstudios");
    cli.validacion = Validacion::Cliente;
    // New rows are written with CLIENTE_POTENCIAL 'N' so they land in the population this window
    // lists; the prospective entry writes 'S'.
    cli.valoresNuevos = {{QStringLiteral("CLIENTE_POTENCIAL"), QStringLiteral("N")}};
    cli.codigoEditable = true;
    // Only own clients pass true, so only their judicial tabs show the Contrario column.
    enlace(cli, "EXPEDIENTES_CLIENTES", "CODCLIENTE", cuatroPestanas(true), "No se puede eliminar este cliente");
    cli.vistaPrevia = true;
    cli.tituloNotas = QStringLiteral("Notas");
    cli.impresiones = {{QStringLiteral("ImprimirFicha"), QStringLiteral("Imprimir ficha del cliente"),
                        QStringLiteral("\\informes\\propio.fr3"), true},
                       {QStringLiteral("ImprimirCaratula"), QStringLiteral("Imprimir carátula"),
                        QStringLiteral("\\informes\\propiocaratula.fr3"), true},
                       {QStringLiteral("ImprimirListado"), QStringLiteral("Imprimir listado de clientes"),
                        QStringLiteral("\\informes\\propios.fr3"), false},
                       {QStringLiteral("ImprimirPlantillas"), QStringLiteral("Imprimir plantillas word"), {}, false}};
    cli.fuenteInforme = QStringLiteral("fsListadoPropios");
    cli.fuenteEmpresa = QStringLiteral("fsEmpresaPropio");
    cli.fuentePlantillas = 56;
    // The condition also filters on the population, since own and prospective clients share the
    // CLIENTES table.
    cli.condicionPlantillas = QStringLiteral("where c.cliente_potencial ='N' AND CODIGO = ");
    t << cli;

    DescripcionParte pot = persona(TipoParte::ClientePotencial, "TfrmClientesPotenciales", "Fichero de CLIENTES POTENCIALES",
                                   "CLIENTES", "CODCLIENTE", " CLIENTE POTENCIAL: ", "Listado de Clientes Potenciales",
                                   TipoBusqueda::ClientePropio);
    pot.sqlDatos = lista(columnas, "S");
    pot.potencial = QStringLiteral("S");
    pot.casillas = casillasPersona({.estadoCivilYEstudios = true});
    pot.ultimaCasillaPersonal = QStringLiteral("edEstudios");
    pot.valoresNuevos = {{QStringLiteral("CLIENTE_POTENCIAL"), QStringLiteral("S")}};
    pot.focoNombreAlMostrar = false;
    t << pot;
    return t;
}

const QList<DescripcionParte>& tabla()
{
    // A function-local static is built once, on first use, and the same list is returned
    // afterward. C++ makes that first initialization run only once, even with several threads.
    static const QList<DescripcionParte> t = construir();
    return t;
}

} // namespace

// The enumeration's value is the position in the table: TipoParte::Juzgado is 6, the seventh entry
// appended by construir.
const DescripcionParte& descripcionParte(TipoParte tipo) { return tabla().at(static_cast<int>(tipo)); }

const QList<TipoParte>& tiposParte()
{
    static const QList<TipoParte> t = [] {
        QList<TipoParte> r;
        // Collected from the table, so the order is the table's, which is the enumeration's.
        for (const DescripcionParte& d : tabla()) r << d.tipo;
        return r;
    }();
    return t;
}

bool esCliente(TipoParte tipo) { return tipo == TipoParte::ClientePropio || tipo == TipoParte::ClientePotencial; }

bool tipoParteDeBusqueda(TipoBusqueda busqueda, TipoParte& tipo)
{
    // Scans in table order and stops at the first match. For TipoBusqueda::ClientePropio both
    // client entries match, and ClientePropio wins because it is appended first.
    for (const DescripcionParte& d : tabla())
        if (d.busqueda == busqueda) {
            tipo = d.tipo;
            return true;
        }
    return false;
}

QString mensajeParteConExpedientes(const DescripcionParte& d)
{
    // For example, a client gives No se puede eliminar este cliente, está incluido en un, then a
    // CR LF line break, then expediente.
    return d.palabrasBorrado + QStringLiteral(", está incluido en un ") + QStringLiteral("\r\n") + QStringLiteral("expediente");
}

QString sqlExpedientesParte(const DescripcionParte& d, const PestanaExpedientes& p)
{
    // Read from the party's links (a court may be linked several times to one case file: each
    // case file is listed once).
    const QString enlace = p.condicionEnlace.isEmpty() ? QString() : QStringLiteral(" and ") + p.condicionEnlace;
    // The inner join drops link rows whose case file does not exist. The left joins keep a case
    // file that has no procedure or matter type, leaving those columns null. The multi-argument
    // arg() fills all four placeholders in one pass, so a % inside a condition is not taken as a
    // placeholder.
    return QStringLiteral("select e.codigo as codexpediente, e.numero || '/' || e.ano as expediente, e.fechaalta, e.refpropia,\n"
                          "  e.descripcion, p.descripcion as procedimiento, a.descripcion as asunto, e.nombrecontrario\n"
                          "from (select distinct codexpediente from %1 where %2 = :codigo%3) c\n"
                          "join expedientes e on e.codigo = c.codexpediente\n"
                          "left join tipo_procedimientos p on p.codigo = e.codtipoprocedimiento\n"
                          "left join tipo_asunto a on a.codigo = e.codtipoasunto\n"
                          "where %4\n"
                          "order by e.codigo desc")
        .arg(d.tablaEnlace, d.columnaEnlace, enlace, p.condicion);
}
