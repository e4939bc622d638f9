// The link tabs of the case file; see enlacesexpediente.h.
#include "enlacesexpediente.h"

#include "pedirasunto.h"
#include "core/servicios/serviciosexpediente.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a party tab's list. The arguments fill %1 with the alias given to the party's code, %2
// the link table, %3 the party table, %4 the link's party column and %5 the principal column,
// which only the client and opposing-party link tables get. For Clientes this gives: select
// c.codigo as Codcliente, x.codigo, ..., x.principal from expedientes_clientes x, clientes c where
// x.codcliente = c.codigo and x.codexpediente =:codigo order by x.codigo. CODIGO is then the link
// row and the alias is the party.
QString sqlPartes(const char* alias, const char* tabla, const char* columna, const char* partes)
{
    const bool principal = QLatin1String(tabla) == QLatin1String("expedientes_clientes")
                           || QLatin1String(tabla) == QLatin1String("expedientes_contrarios");
    return QStringLiteral("select c.codigo as %1, x.codigo, c.apeynom,c.nif,c.tel,c.tel_trabajo,c.tel_movil,c.mail%5 "
                          "from %2 x, %3 c where x.%4 = c.codigo and x.codexpediente =:codigo order by x.codigo")
        .arg(QLatin1String(alias), QLatin1String(tabla), QLatin1String(partes), QLatin1String(columna),
             principal ? QStringLiteral(", x.principal") : QString());
}

// The columns are name, NIF and three phones; MAIL is selected but not shown. The Principal check
// column is added only on request, since only lists that select PRINCIPAL can fill it.
QList<ColumnaRejilla> columnasPartes(const QString& tituloNombre, bool conPrincipal)
{
    QList<ColumnaRejilla> c = {{.campo = QStringLiteral("APEYNOM"), .titulo = tituloNombre, .ancho = 260},
                               {.campo = QStringLiteral("NIF"), .titulo = QStringLiteral("Nif"), .ancho = 90},
                               {.campo = QStringLiteral("TEL"), .titulo = QStringLiteral("Telefono 1"), .ancho = 100},
                               {.campo = QStringLiteral("TEL_MOVIL"), .titulo = QStringLiteral("Telefono 2"), .ancho = 100},
                               {.campo = QStringLiteral("TEL_TRABAJO"), .titulo = QStringLiteral("Telefono 3"), .ancho = 100}};
    if (conPrincipal)
        c.append({.campo = QStringLiteral("PRINCIPAL"), .titulo = QStringLiteral("Principal"), .ancho = 60,
                  .formato = FormatoColumna::Casilla});
    return c;
}

QList<TipoEnlace> construirTipos()
{
    // The order of the appends is the tab order, and it is relied on below: t[0] must be Clientes
    // and t[1] Contrarios.
    QList<TipoEnlace> t;
    auto parte = [&](const char* clave, const char* pestana, TipoBusqueda busqueda, const char* tabla, const char* columna,
                     const char* alias, const char* partes, const char* sufijo, const char* tituloNombre, const char* pregunta,
                     const char* duplicado, const char* marca) {
        TipoEnlace e;
        e.clave = QString::fromUtf8(clave);
        e.pestana = QString::fromUtf8(pestana);
        e.busqueda = busqueda;
        // Table, column and alias are kept in capitals. They name the SQL table and column, the
        // :PARAMETER of the party code, and the list field read back by valor and localizar.
        // borrar and marcarPrincipal lower them again.
        e.tabla = QString::fromUtf8(tabla).toUpper();
        e.columnaParte = QString::fromUtf8(columna).toUpper();
        e.aliasParte = QString::fromUtf8(alias).toUpper();
        e.sqlLista = sqlPartes(alias, tabla, columna, partes);
        e.columnas = columnasPartes(QString::fromUtf8(tituloNombre), false);
        e.textoAnadir = QStringLiteral("Añadir ") + QString::fromUtf8(sufijo);
        e.textoBorrar = QStringLiteral("Borrar ") + QString::fromUtf8(sufijo);
        e.preguntaBorrar = QString::fromUtf8(pregunta);
        e.mensajeDuplicado = QString::fromUtf8(duplicado);
        e.marcaTipo = QString::fromUtf8(marca);
        t.append(e);
        // Each pointer returned here is used before the next parte call, since a later append may
        // move the list's elements.
        return &t.last();
    };
    // Own clients: their search passes N as its second argument, and they get no tab mark.
    // principal gives them the mark menu, and nombreEnExpediente makes adding or removing one
    // prepare the case file and call releer afterwards.
    TipoEnlace* c = parte("Clientes", "Clientes", TipoBusqueda::ClientePropio, "expedientes_clientes", "codcliente", "Codcliente",
                          "clientes", "Clientes", "Apellidos y nombre", "¿Está seguro de eliminar el cliente actual?",
                          "Este cliente ya está incluido en el expediente", "");
    c->principal = c->nombreEnExpediente = true;
    c->menuPrincipal = QStringLiteral("Marcar como cliente principal");
    c->menuAnadirMas = QStringLiteral("Añadir más clientes propios");
    // Opposing parties follow the same principal and rereading rules as clients. Their alias,
    // though written in lower case, also becomes CODCLIENTE.
    TipoEnlace* o = parte("Contrarios", "Contrarios", TipoBusqueda::ClienteContrario, "expedientes_contrarios", "codcliente",
                          "codcliente", "clientes_con", "Contrarios", "Apellidos y nombre",
                          "¿Está seguro de eliminar el contario actual?", "Este contrario ya está incluido en el expediente",
                          "TABCONTRARIOS");
    o->principal = o->nombreEnExpediente = true;
    o->menuPrincipal = QStringLiteral("Marcar como contrario principal");
    o->menuAnadirMas = QStringLiteral("Añadir más contrarios");
    // Types without menuAnadirMas, this one and the next four, get no context menu and no
    // principal mark.
    parte("AbogadosCon", "Abogados Contrarios", TipoBusqueda::AbogadoContrario, "expedientes_abogados_con", "codabogado_con",
          "codabogado", "abogados_con", "Abogados", "Apellidos y nombre", "¿Está seguro de eliminar el abogado actual?",
          "Este abogado ya está incluido en el expediente", "TABABOGADOCONTRARIO");
    parte("Procuradores", "Procuradores Propios", TipoBusqueda::ProcuradorPropio, "expedientes_procuradores", "codprocurador",
          "codprocurador", "procuradores", "Proc.Propio", "Apellidos y nombre", "¿Está seguro de eliminar el procurador actual?",
          "Este procurador ya está incluido en el expediente", "TABPROCURADOR");
    parte("ProcuradoresCon", "Procuradores Contrarios", TipoBusqueda::ProcuradorContrario, "expedientes_procuradores_con",
          "codprocurador_con", "codprocurador", "procuradores_con", "Proc.Contrario", "Apellidos y nombre",
          "¿Está seguro de eliminar el procurador actual?", "Este procurador ya está incluido en el expediente",
          "TABPROCURADORCONTRARIO");
    parte("Colaboradores", "Colaboradores", TipoBusqueda::Colaborador, "expedientes_colaboradores", "codcolaborador",
          "codcolaborador", "colaboradores", "Colaboradores", "Nombre del colaborador",
          "¿Está seguro de eliminar el colaborador actual?", "Este colaborador ya está incluido en el expediente",
          "TABCOLABORADORES");
    TipoEnlace* g = parte("Organismos", "Organismos", TipoBusqueda::Organismo, "expedientes_organismos", "codorganismo",
                          "codorganismo", "organismos", "Organismos", "Organismo",
                          "¿Está seguro de eliminar el organismo actual?", "Este organismo ya está incluido en el expediente",
                          "TABORGANISMOS");
    // Organismos get their own list without NIF and TEL_MOVIL, and their columns show MAIL in
    // their place.
    g->sqlLista = QStringLiteral("select c.codigo as codorganismo, x.codigo, c.apeynom,c.tel,c.tel_trabajo,c.mail "
                                 "from expedientes_organismos x, organismos c "
                                 "where x.codorganismo = c.codigo and x.codexpediente =:codigo order by x.codigo");
    g->columnas = {{.campo = QStringLiteral("APEYNOM"), .titulo = QStringLiteral("Organismo"), .ancho = 260},
                   {.campo = QStringLiteral("TEL"), .titulo = QStringLiteral("Telefono 1"), .ancho = 100},
                   {.campo = QStringLiteral("TEL_TRABAJO"), .titulo = QStringLiteral("Telefono 2"), .ancho = 100},
                   {.campo = QStringLiteral("MAIL"), .titulo = QStringLiteral("Mail"), .ancho = 200}};
    TipoEnlace* j = parte("Juzgados", "Juzgados", TipoBusqueda::Juzgado, "expedientes_juzgados", "codjuzgado", "codjuzgado",
                          "juzgados", "Juzgado", "Juzgado", "¿Está seguro de eliminar el juzgado actual?",
                          "Este juzgado ya está incluido en el expediente", "TABJUZGADOS");
    // A court's list reads the link's ASUNTO and PRINCIPAL and the court's NOMBRE. The alias
    // codjuzgado is the court code that localizar and abrirParte use.
    j->sqlLista = QStringLiteral("select c.codigo as codjuzgado, x.codigo, x.asunto, c.nombre, telefono1,x.principal "
                                 "from expedientes_juzgados x, juzgados c "
                                 "where x.codjuzgado = c.codigo and x.codexpediente =:codigo order by x.codigo");
    j->columnas = {{.campo = QStringLiteral("NOMBRE"), .titulo = QStringLiteral("Juzgado"), .ancho = 280},
                   {.campo = QStringLiteral("ASUNTO"), .titulo = QStringLiteral("Num. Autos"), .ancho = 120},
                   {.campo = QStringLiteral("TELEFONO1"), .titulo = QStringLiteral("Telefono"), .ancho = 100},
                   {.campo = QStringLiteral("PRINCIPAL"), .titulo = QStringLiteral("Principal"), .ancho = 60,
                    .formato = FormatoColumna::Casilla}};
    // juzgados turns on the court rules: the case number is asked on insert, up to eleven links of
    // the same court are allowed, and the principal mark goes only on the chosen link.
    // nombreEnExpediente stays false, so court changes never call releer.
    j->principal = j->juzgados = true;
    j->menuPrincipal = QStringLiteral("Marcar como juzgado principal");
    j->menuAnadirMas = QStringLiteral("Añadir más juzgados");
    // Clients and opposing parties show their principal mark.
    t[0].columnas = columnasPartes(QStringLiteral("Apellidos y nombre"), true);
    t[1].columnas = columnasPartes(QStringLiteral("Apellidos y nombre"), true);
    return t;
}

// Opens the search dialog of the tab's kind. campo goes in as CODIGO, and when acepta comes back
// true anadir reads it as the party's code with toInt.
void buscar(TipoBusqueda tipo, QString& campo, bool& acepta)
{
    switch (tipo) {
    case TipoBusqueda::ClientePropio: BuscaClientePropio(campo, QStringLiteral("N"), acepta); break;
    case TipoBusqueda::ClienteContrario: BuscaClienteContrario(campo, acepta); break;
    case TipoBusqueda::AbogadoContrario: BuscaAbogadoContrario(campo, acepta); break;
    case TipoBusqueda::ProcuradorContrario: BuscaProcuradorContrario(campo, acepta); break;
    case TipoBusqueda::ProcuradorPropio: BuscaProcuradorPropio(campo, acepta); break;
    case TipoBusqueda::Colaborador: BuscaColaborador(campo, acepta); break;
    case TipoBusqueda::Organismo: BuscaOrganismo(campo, acepta); break;
    case TipoBusqueda::Juzgado: BuscaJuzgado(campo, acepta); break;
    case TipoBusqueda::AbogadoPropio: BuscaAbogadoPropio(campo, acepta); break;
    case TipoBusqueda::Poder: BuscaPoder(campo, acepta); break;
    }
}

} // namespace

const QList<TipoEnlace>& tiposEnlace()
{
    // The list is built once, on the first call, and shared by every tab after that.
    static const QList<TipoEnlace> tipos = construirTipos();
    return tipos;
}

const TipoEnlace& tipoEnlace(const QString& clave)
{
    // The match on clave is linear and case-sensitive. An unknown key throws ErrorConsulta instead
    // of returning a default.
    for (const TipoEnlace& t : tiposEnlace())
        if (t.clave == clave) return t;
    throw ErrorConsulta(QStringLiteral("No existe el tipo de enlace '%1'").arg(clave));
}

PestanaEnlaces::PestanaEnlaces(const TipoEnlace& tipo, Consulta* expediente, AccesoExpediente acceso, QWidget* padre)
    : QWidget(padre), m_tipo(tipo), m_acceso(std::move(acceso)), m_expediente(expediente)
{
    // Every object name derives from the clave (tsClientes, qryClientes, grClientes,
    // btnAnadirClientes), which tells each tab's widgets apart.
    setObjectName(QStringLiteral("ts") + tipo.clave);
    m_lista = new Consulta(this, QStringLiteral("qry") + tipo.clave);
    m_lista->setSql(tipo.sqlLista);
    // The list is a detail of the case-file query: its :codigo parameter takes the case file's
    // CODIGO.
    m_lista->setMaestra(expediente, {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO")}});

    m_rejilla = new RejillaDatos(this);
    m_rejilla->setObjectName(QStringLiteral("gr") + tipo.clave);
    m_rejilla->setConsulta(m_lista);
    m_rejilla->setColumnas(tipo.columnas);

    m_anadir = new QPushButton(tipo.textoAnadir, this);
    m_anadir->setObjectName(QStringLiteral("btnAnadir") + tipo.clave);
    m_borrar = new QPushButton(tipo.textoBorrar, this);
    m_borrar->setObjectName(QStringLiteral("btnBorrar") + tipo.clave);
    connect(m_anadir, &QPushButton::clicked, this, [this] { anadir(); });
    connect(m_borrar, &QPushButton::clicked, this, [this] { borrar(); });

    // Only types with menuAnadirMas get a context menu. The principal action comes first, and only
    // when the type has a mark; "Añadir más" runs the same anadir as the button.
    if (!tipo.menuAnadirMas.isEmpty()) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("pm") + tipo.clave);
        if (tipo.principal) {
            m_acPrincipal = m_menu->addAction(tipo.menuPrincipal);
            m_acPrincipal->setObjectName(QStringLiteral("acPrincipal") + tipo.clave);
            connect(m_acPrincipal, &QAction::triggered, this, [this] { marcarPrincipal(); });
        }
        m_acAnadirMas = m_menu->addAction(tipo.menuAnadirMas);
        m_acAnadirMas->setObjectName(QStringLiteral("acAnadirMas") + tipo.clave);
        connect(m_acAnadirMas, &QAction::triggered, this, [this] { anadir(); });
        m_rejilla->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_rejilla, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { m_menu->popup(m_rejilla->viewport()->mapToGlobal(p)); });
    }
    connect(m_rejilla, &RejillaDatos::dobleClic, this, [this] { abrirParte(); });

    auto* botones = new QHBoxLayout;
    botones->addWidget(m_anadir);
    botones->addWidget(m_borrar);
    botones->addStretch(1);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(2, 2, 2, 2);
    capa->addLayout(botones);
    capa->addWidget(m_rejilla, 1);
    actualizarApertura();
}

void PestanaEnlaces::setHabilitada(bool habilitada)
{
    // Only the editing commands are locked or unlocked; double-clicking to open a party stays
    // available.
    m_anadir->setEnabled(habilitada);
    m_borrar->setEnabled(habilitada);
    if (m_acPrincipal) m_acPrincipal->setEnabled(habilitada);
    if (m_acAnadirMas) m_acAnadirMas->setEnabled(habilitada);
}

void PestanaEnlaces::actualizarApertura()
{
    // The hint is set only when an AbrirParte handler exists, and it is not cleared when none
    // does.
    if (serviciosExpediente().AbrirParte) m_rejilla->setPistaDobleClic(QStringLiteral("Doble click para ver la ficha"));
}

// Inserts one link row. For courts the case number is asked first, given the court code as text,
// and stored in ASUNTO. The parameter is named after the column: for Clientes the statement is
// INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE,CODCLIENTE) VALUES (:CODEXPEDIENTE,:CODCLIENTE).
void PestanaEnlaces::insertar(int codExpediente, int codParte)
{
    QString asunto;
    if (m_tipo.juzgados) PideNumeroAuto(QString::number(codParte), asunto);
    QVariantMap p{{QStringLiteral("CODEXPEDIENTE"), codExpediente}, {m_tipo.columnaParte, codParte}};
    QString sql = QStringLiteral(" INSERT INTO %1 (CODEXPEDIENTE,%2)  VALUES (:CODEXPEDIENTE,:%2); ").arg(m_tipo.tabla, m_tipo.columnaParte);
    if (m_tipo.juzgados) {
        sql = QStringLiteral(" INSERT INTO %1 (CODEXPEDIENTE,%2,ASUNTO)  VALUES (:CODEXPEDIENTE,:%2,:ASUNTO); ")
                  .arg(m_tipo.tabla, m_tipo.columnaParte);
        p.insert(QStringLiteral("ASUNTO"), asunto);
    }
    try {
        // The insert runs in its own unit of work, committed by confirmar; when ejecutar throws,
        // confirmar is not reached.
        UnidadTrabajo uow;
        dm->ejecutar(sql, p);
        uow.confirmar();
    } catch (const fb::ErrorBD& e) {
        // Another workstation linked it meanwhile, or the court's eleven links are full.
        if (!e.esDuplicado() && !(m_tipo.juzgados && e.esExcepcion())) throw;
        // A duplicate, or for courts any database exception, ends in the duplicate message. Every
        // other failure is rethrown to the caller's ejecutarConAviso.
        MostrarMensaje(m_tipo.mensajeDuplicado, mtInformacion, mbOk);
    }
}

void PestanaEnlaces::tras(bool cambiaNombres)
{
    // releer is called only after changes to parties whose names the case file holds, and only
    // when the callback was given.
    if (cambiaNombres && m_acceso.releer) m_acceso.releer();
}

void PestanaEnlaces::anadir()
{
    ejecutarConAviso([this] {
        // Nothing happens without a current case file, or when the search is cancelled.
        if (!m_expediente->activa() || m_expediente->filaActual() < 0) return;
        QString campo = QStringLiteral("CODIGO");
        bool acepta = false;
        buscar(m_tipo.busqueda, campo, acepta);
        if (!acepta) return;
        const int codParte = campo.trimmed().toInt();
        // preparar runs after the search and before any write; its result is the case-file code
        // every statement below uses.
        const int codExpediente = m_acceso.preparar(m_tipo.nombreEnExpediente);
        const int enlaces = dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODEXPEDIENTE=:CODEXPEDIENTE AND %2 =:%2 ")
                                            .arg(m_tipo.tabla, m_tipo.columnaParte),
                                        {{QStringLiteral("CODEXPEDIENTE"), codExpediente}, {m_tipo.columnaParte, codParte}})
                                .toInt();
        // The party's existing links decide. Other types refuse any second link, while courts
        // refuse once eleven exist. For example, a court linked ten times gives 10, which is not
        // above 10, so an eleventh link is inserted; at eleven the message is shown.
        if (enlaces > (m_tipo.juzgados ? 10 : 0)) MostrarMensaje(m_tipo.mensajeDuplicado, mtInformacion, mbOk);
        else insertar(codExpediente, codParte);
        // The list is reopened even when nothing was inserted, and the cursor is put on the party,
        // whether new or already linked.
        m_lista->reabrir();
        m_lista->localizar(m_tipo.aliasParte, codParte);
        tras(m_tipo.nombreEnExpediente);
    });
}

void PestanaEnlaces::borrar()
{
    ejecutarConAviso([this] {
        if (!m_expediente->activa() || m_expediente->filaActual() < 0) return;
        if (!m_lista->activa() || m_lista->filaActual() < 0) return;
        // The link row's own CODIGO is deleted, not the party code, so with a court linked twice
        // only the selected link goes.
        const int codigo = m_lista->valor(QStringLiteral("CODIGO")).toInt();
        // The question comes before preparar, so declining changes nothing.
        if (MostrarMensaje(m_tipo.preguntaBorrar, mtConfirmacion, mbSi | mbNo) != mrSi) return;
        m_acceso.preparar(m_tipo.nombreEnExpediente);
        UnidadTrabajo uow;
        dm->ejecutar(QStringLiteral(" delete from %1 where codigo =:codigo ").arg(m_tipo.tabla.toLower()),
                     {{QStringLiteral("codigo"), codigo}});
        uow.confirmar();
        m_lista->reabrir();
        tras(m_tipo.nombreEnExpediente);
    });
}

void PestanaEnlaces::marcarPrincipal()
{
    ejecutarConAviso([this] {
        // Types without a mark ignore the command, whatever invoked it.
        if (!m_tipo.principal) return;
        if (!m_expediente->activa() || m_expediente->filaActual() < 0) return;
        if (!m_lista->activa() || m_lista->filaActual() < 0) return;
        const int codigo = m_lista->valor(QStringLiteral("CODIGO")).toInt();
        const int codParte = m_lista->valor(m_tipo.aliasParte).toInt();
        const int codExpediente = m_acceso.preparar(m_tipo.nombreEnExpediente);
        const QString tabla = m_tipo.tabla.toLower();
        const QString columna = m_tipo.columnaParte.toLower();
        UnidadTrabajo uow;
        // Both updates share one unit of work. First every principal mark of the case file is
        // cleared, then the chosen party's links are marked; for types other than courts, anadir
        // allows only one such link.
        dm->ejecutar(QStringLiteral("update %1 c set c.principal ='N' where c.codexpediente =:codexpediente and c.principal ='S' ").arg(tabla),
                     {{QStringLiteral("codexpediente"), codExpediente}});
        QString marcar = QStringLiteral("update %1 c set c.principal ='S' where c.codexpediente =:codexpediente and c.%2 =:%2 ").arg(tabla, columna);
        QVariantMap p{{QStringLiteral("codexpediente"), codExpediente}, {columna, codParte}};
        if (m_tipo.juzgados) {
            // A court linked twice: only the chosen link.
            marcar += QStringLiteral("and c.codigo =:codigo");
            p.insert(QStringLiteral("codigo"), codigo);
        }
        dm->ejecutar(marcar, p);
        uow.confirmar();
        RefrescarQuery(m_lista);
        tras(m_tipo.nombreEnExpediente);
    });
}

void PestanaEnlaces::abrirParte()
{
    const auto& abrir = serviciosExpediente().AbrirParte;
    // With no handler, no open list or no current row, nothing is opened. The handler receives the
    // tab's search kind together with the party code.
    if (!abrir || !m_lista->activa() || m_lista->filaActual() < 0) return;
    const int codParte = m_lista->valor(m_tipo.aliasParte).toInt();
    ejecutarConAviso([&] { abrir(m_tipo.busqueda, codParte); });
}
