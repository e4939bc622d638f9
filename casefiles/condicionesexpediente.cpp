// The statements that find case files; see condicionesexpediente.h.
#include "condicionesexpediente.h"

#include "core/util/utilidades.h"

namespace {

// Only the exact text S, with surrounding blanks ignored, restricts the user. Any other flag,
// empty included, lets the user see every case file.
bool restringido(const QString& soloSusExpedientes) { return soloSusExpedientes.trimmed() == QLatin1String("S"); }

// A combo key counts as chosen only when it is valid, not null and its text is not blank. A
// missing key means any value, so no condition is added.
bool elegido(const QVariant& codigo) { return codigo.isValid() && !codigo.isNull() && !codigo.toString().trimmed().isEmpty(); }

// The conditions on the fields of the case file, each " and ...", in the search dialog's order
// after the user.
QString condicionesCampos(const CriteriosExpediente& c, QVariantMap& p)
{
    // Each criterion adds its own clause and parameter, so an empty field leaves nothing in
    // either. For example, only Año filled with 7 gives " and CAST(s.ano AS VARCHAR(11)) starting
    // with :BUS_ANO" and one BUS_ANO value, made by textoEmpieza.
    QString w;
    auto empieza = [&](const QString& texto, const char* expresion, const char* parametro) {
        if (texto.trimmed().isEmpty()) return;
        w += QStringLiteral(" and %1 starting with :%2").arg(QLatin1String(expresion), QLatin1String(parametro));
        p.insert(QLatin1String(parametro), textoEmpieza(texto));
    };
    // Number and year are integers: compared as the text of their digits, as they always were
    // (number 12 also finds 120). Each comparison is the expression an index of schema script
    // 092 holds, so that the database finds the case files through it.
    empieza(c.numero, "CAST(s.numero AS VARCHAR(11))", "BUS_NUMERO");
    empieza(c.ano, "CAST(s.ano AS VARCHAR(11))", "BUS_ANO");
    empieza(c.refPropia, "UPPER(s.refpropia)", "BUS_REFPROPIA");
    empieza(c.refCliente, "UPPER(s.RefCliente)", "BUS_REFCLIENTE");
    // Chosen codes are compared as integers: the key goes through toInt, so a key that is not
    // numeric becomes 0.
    auto igual = [&](const QVariant& codigo, const char* columna, const char* parametro) {
        if (!elegido(codigo)) return;
        w += QStringLiteral(" and %1 = :%2").arg(QLatin1String(columna), QLatin1String(parametro));
        p.insert(QLatin1String(parametro), codigo.toInt());
    };
    igual(c.tipoAsunto, "s.codtipoasunto", "BUS_TIPOASUNTO");
    igual(c.tipoProcedimiento, "s.codtipoprocedimiento", "BUS_TIPOPROCEDIMIENTO");
    igual(c.tipoExpediente, "s.CODTIPOEXPEDIENTE", "BUS_TIPOEXPEDIENTE");
    return w;
}

// The user condition: a restricted user's own code always; otherwise the chosen user, if any.
QString condicionUsuario(const QVariant& elegidoUsuario, const QString& soloSusExpedientes, int codUsuario, QVariantMap& p)
{
    // A restricted user gets his own code whatever the combo holds, so the combo cannot widen the
    // search. BUS_USUARIO is set in one branch at most.
    if (restringido(soloSusExpedientes)) {
        p.insert(QStringLiteral("BUS_USUARIO"), codUsuario);
        return QStringLiteral(" and s.codusuario = :BUS_USUARIO");
    }
    if (!elegido(elegidoUsuario)) return {};
    p.insert(QStringLiteral("BUS_USUARIO"), elegidoUsuario.toInt());
    return QStringLiteral(" and s.codusuario = :BUS_USUARIO");
}

} // namespace

// A blank text yields nothing and adds no parameter. Otherwise the case number of any court link
// is matched with LIKE against the value patronContiene makes, and the EXISTS keeps one row per
// case file however many links match.
QString CondicionAutosExpediente(const QString& autos, QVariantMap& parametros)
{
    if (autos.trimmed().isEmpty()) return {};
    parametros.insert(QStringLiteral("BUS_AUTOS"), patronContiene(autos));
    return QStringLiteral(" and exists (select 1 from expedientes_juzgados jj where jj.codexpediente = s.codigo "
                          "and UPPER(jj.asunto) like :BUS_AUTOS) ");
}

// Client and opposing party are independent: each adds its EXISTS and parameter only when its text
// is not blank, and when both are given both must match. The names come from the party tables
// through the link tables, not from the case file's own columns.
QString CondicionPartesExpediente(const QString& cliente, const QString& contrario, QVariantMap& parametros)
{
    QString w;
    if (!cliente.trimmed().isEmpty()) {
        w += QStringLiteral(" and exists (select 1 from expedientes_clientes ex join clientes c on c.codigo = ex.codcliente "
                            "where ex.codexpediente = s.codigo and UPPER(c.apeynom) like :BUS_CLIENTE) ");
        parametros.insert(QStringLiteral("BUS_CLIENTE"), patronContiene(cliente));
    }
    if (!contrario.trimmed().isEmpty()) {
        w += QStringLiteral(" and exists (select 1 from expedientes_contrarios ec join clientes_con con on con.codigo = ec.codcliente "
                            "where ec.codexpediente = s.codigo and UPPER(con.apeynom) like :BUS_CONTRARIO) ");
        parametros.insert(QStringLiteral("BUS_CONTRARIO"), patronContiene(contrario));
    }
    return w;
}

// The dialog's result is built in a fixed order. The always-true S.CODIGO > 0 opens the WHERE, so
// every later piece can begin with "and"; then come the user and then the field conditions. The
// party names are only copied: their conditions and parameters are made later by
// SentenciaListadoBusqueda, so they are not in Parametros.
BusquedaExpedientes CondicionBusquedaExpediente(const CriteriosExpediente& c, const QString& soloSusExpedientes, int codUsuario)
{
    BusquedaExpedientes b;
    b.Condicion = QStringLiteral(" WHERE S.CODIGO > 0");
    b.Condicion += condicionUsuario(c.usuario, soloSusExpedientes, codUsuario, b.Parametros);
    b.Condicion += condicionesCampos(c, b.Parametros);
    b.CondicionAutos = CondicionAutosExpediente(c.autos, b.Parametros);
    b.Cliente = c.cliente;
    b.Contrario = c.contrario;
    return b;
}

SentenciaSQL SentenciaListadoBusqueda(const BusquedaExpedientes& b)
{
    SentenciaSQL s;
    // Parametros is copied first, so the party parameters land only in the statement's map and
    // never in the BusquedaExpedientes. Ordering by codigo descending puts the newest first.
    s.parametros = b.Parametros;
    s.sql = QStringLiteral("select s.* from EXPEDIENTES s ") + b.Condicion + b.CondicionAutos
            + CondicionPartesExpediente(b.Cliente, b.Contrario, s.parametros) + QStringLiteral(" order by s.codigo desc ");
    return s;
}

SentenciaSQL SentenciaConsultaExpedientes(const ConsultaExpedientes& c, const QString& soloSusExpedientes, int codUsuario)
{
    SentenciaSQL s;
    switch (c.estado) {
    case EstadoExpedientes::Todos: s.sql = QStringLiteral(" where ( (s.cerrado ='S') or (s.cerrado ='N' ) ) "); break;
    case EstadoExpedientes::Pendientes: s.sql = QStringLiteral(" where s.cerrado ='N' "); break;
    case EstadoExpedientes::Cerrados: s.sql = QStringLiteral(" where s.cerrado ='S' "); break;
    }
    // Here the field conditions come before the user, the reverse of the search dialog's order.
    // Only the text differs, not the rows found.
    s.sql += condicionesCampos(c.criterios, s.parametros);
    s.sql += condicionUsuario(c.criterios.usuario, soloSusExpedientes, codUsuario, s.parametros);
    if (c.desde.isValid()) {
        s.sql += QStringLiteral(" and s.fechaalta >= :BUS_DESDE");
        // The start date becomes midnight of that day, so every case file opened during it counts.
        s.parametros.insert(QStringLiteral("BUS_DESDE"), QDateTime(c.desde, QTime(0, 0)));
    }
    if (c.hasta.isValid()) {
        // DATE holds the time of day here: the whole last day counts.
        s.sql += QStringLiteral(" and s.fechaalta < :BUS_HASTA");
        s.parametros.insert(QStringLiteral("BUS_HASTA"), fechaHastaExclusiva(c.hasta));
    }
    s.sql += CondicionAutosExpediente(c.criterios.autos, s.parametros);
    s.sql += CondicionPartesExpediente(c.criterios.cliente, c.criterios.contrario, s.parametros);
    // The WHERE was built first in s.sql and only now gets the select in front and the ordering
    // behind. Ordering by Cliente sorts on NOMBRECLIENTE, then by the newest year and number.
    s.sql = QStringLiteral("select s.* from EXPEDIENTES s ") + s.sql
            + (c.orden == OrdenConsultaExpedientes::Cliente ? QStringLiteral(" order by s.nombrecliente, s.ano desc, s.numero desc ")
                                                            : QStringLiteral(" order by s.ano desc, s.numero desc "));
    return s;
}

SentenciaSQL SentenciaConsultaInicial(const QString& soloSusExpedientes, int codUsuario)
{
    // Unrestricted users get every case file and no parameters. Restricted ones get only rows
    // whose CODUSUARIO equals their code.
    if (!restringido(soloSusExpedientes)) return {QStringLiteral(" select  * from EXPEDIENTES order by codigo desc "), {}};
    return {QStringLiteral("select  * from EXPEDIENTES WHERE CODUSUARIO =:CODUSUARIO order by codigo desc "),
            {{QStringLiteral("CODUSUARIO"), codUsuario}}};
}

SentenciaSQL SentenciaListadoExpedientes(int tipoExpediente, const QString& cerrado, const QString& soloSusExpedientes,
                                         int codUsuario)
{
    SentenciaSQL s;
    // Each optional clause ends in AND, and the CERRADO clause always closes the WHERE, so the
    // statement stays valid with none, one or both. For example, restricted with type 3 gives
    // "...WHERE CODUSUARIO =:CODUSUARIO AND CODTIPOEXPEDIENTE =:CODTIPOEXPEDIENTE AND CERRADO
    // =:CERRADO ORDER BY ANO,NUMERO ".
    s.sql = QStringLiteral("SELECT * FROM EXPEDIENTES WHERE ");
    if (restringido(soloSusExpedientes)) {
        s.sql += QStringLiteral("CODUSUARIO =:CODUSUARIO AND ");
        s.parametros.insert(QStringLiteral("CODUSUARIO"), codUsuario);
    }
    if (tipoExpediente != 0) {
        s.sql += QStringLiteral("CODTIPOEXPEDIENTE =:CODTIPOEXPEDIENTE AND ");
        s.parametros.insert(QStringLiteral("CODTIPOEXPEDIENTE"), tipoExpediente);
    }
    s.sql += QStringLiteral("CERRADO =:CERRADO ORDER BY ANO,NUMERO ");
    // CERRADO is passed untrimmed, exactly as the caller gave it.
    s.parametros.insert(QStringLiteral("CERRADO"), cerrado);
    return s;
}
