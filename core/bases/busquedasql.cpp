// Search rules shared by the search dialogs and the register windows; see busquedasql.h.
#include "busquedasql.h"

#include "core/dataset/consulta.h"
#include "core/util/utilidades.h"

#include <QList>

namespace busqueda {

namespace {

// Longest text of a number (or a date) a prefix search compares against.
constexpr int AnchoValorComoTexto = 30;

bool esLetraDePalabra(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// A word of the query itself: outside quoted texts and comments, at the outer level (not
// inside parentheses, so not in a sub-select).
struct Palabra {
    QString texto; // in capitals
    int inicio;
};

QList<Palabra> palabrasExteriores(const QString& sql)
{
    QList<Palabra> r;
    const int n = sql.size();
    int nivel = 0;
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text (dialect 1 also quotes texts with double quotes); a doubled quote
            // stays inside it.
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int fin = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++nivel;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            if (nivel > 0) --nivel;
            ++i;
            continue;
        }
        if (esLetraDePalabra(c)) {
            int j = i;
            while (j < n && esLetraDePalabra(sql.at(j))) ++j;
            if (nivel == 0) r.append({sql.mid(i, j - i).toUpper(), i});
            i = j;
            continue;
        }
        ++i;
    }
    return r;
}

} // namespace

ClaseColumna claseColumna(const DefCampo& campo)
{
    if (campo.tipo == fb::Tipo::Texto && campo.longitud > 0) return ClaseColumna::Texto;
    if ((campo.tipo == fb::Tipo::Entero || campo.tipo == fb::Tipo::Entero64) && campo.escala == 0) return ClaseColumna::Entero;
    return ClaseColumna::Otra;
}

int largoBusqueda(const DefCampo& campo)
{
    switch (claseColumna(campo)) {
    case ClaseColumna::Entero: return LargoCampoEntero;
    case ClaseColumna::Texto: return campo.longitud;
    case ClaseColumna::Otra: break;
    }
    return 0;
}

PartesConsulta partirEnOrden(const QString& sql)
{
    const QList<Palabra> palabras = palabrasExteriores(sql);
    for (int k = 0; k + 1 < palabras.size(); ++k)
        if (palabras.at(k).texto == QLatin1String("ORDER") && palabras.at(k + 1).texto == QLatin1String("BY"))
            return {sql.left(palabras.at(k).inicio), sql.mid(palabras.at(k).inicio)};
    return {sql, QString()};
}

bool tieneWhere(const QString& cadenaSql)
{
    for (const Palabra& p : palabrasExteriores(cadenaSql))
        if (p.texto == QLatin1String("WHERE")) return true;
    return false;
}

CondicionBusqueda condicionBusqueda(const QString& columna, ClaseColumna clase, const QString& texto)
{
    const QString t = Recortar(texto);
    if (t.isEmpty()) return {};
    // The server would describe the parameter as the compared column, so that a pattern longer
    // than the column (the text and its '%') could not be bound: it is given its own length.
    const auto parametro = [](const QString& patron) {
        return QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(Parametro).arg(patron.size());
    };
    if (clase == ClaseColumna::Texto) {
        const QString patron = patronContiene(t);
        return {QStringLiteral("UPPER(%1) LIKE %2").arg(columna, parametro(patron)), patron};
    }
    // At the start of the value written out: STARTING WITH, which an index on that very
    // expression serves (schema script 092 gives the own clients' codes one).
    const QString patron = textoEmpieza(t);
    return {QStringLiteral("CAST(%1 AS VARCHAR(%2)) STARTING WITH %3").arg(columna).arg(AnchoValorComoTexto).arg(parametro(patron)),
            patron};
}

QString unirConsulta(const QString& cadenaSql, const QString& condicion, const QString& cadenaOrden)
{
    if (condicion.trimmed().isEmpty()) return cadenaSql + QLatin1Char(' ') + cadenaOrden;
    return cadenaSql + (tieneWhere(cadenaSql) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + condicion
           + QLatin1Char(' ') + cadenaOrden;
}

QChar teclaEnCampoEntero(QChar tecla)
{
    if (tecla.isPrint() && !(tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9'))) return QChar(8);
    return tecla;
}

} // namespace busqueda
