// Report expressions: parser, evaluator and value formats; see expresion.h.
#include "expresion.h"

#include "core/data/firebird.h"
#include "core/util/currency.h"
#include "core/util/formato.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace informe {

namespace {

// Names a template may write, with their one spelling inside the engine.
const QHash<QString, QString>& nombresFunciones()
{
    // Keys are upper case because primario looks names up after toUpper, so SUM, sum and Sum all
    // reach SUMA. The accented spellings are separate keys. The table is built once, on the first
    // call.
    static const QHash<QString, QString> h{
        {"SUMA", "SUMA"},       {"SUM", "SUMA"},       {"CUENTA", "CUENTA"}, {"COUNT", "CUENTA"},
        {"MEDIA", "MEDIA"},     {"AVG", "MEDIA"},      {"MAXIMO", "MAXIMO"}, {"MÁXIMO", "MAXIMO"},
        {"MAX", "MAXIMO"},      {"MINIMO", "MINIMO"},  {"MÍNIMO", "MINIMO"}, {"MIN", "MINIMO"},
        {"SI", "SI"},           {"IIF", "SI"},
    };
    return h;
}

// Each variable spelling maps to one name. A bare name not found here keeps its upper-cased
// spelling, and evaluar passes it as it stands to Entorno::variable.
const QHash<QString, QString>& nombresVariables()
{
    static const QHash<QString, QString> h{
        {"PAGINA", "PAGINA"},   {"PÁGINA", "PAGINA"},   {"PAGE", "PAGINA"},   {"PAGE#", "PAGINA"},
        {"TOTALPAGINAS", "TOTALPAGINAS"}, {"TOTALPÁGINAS", "TOTALPAGINAS"}, {"TOTALPAGES", "TOTALPAGINAS"},
        {"TOTALPAGES#", "TOTALPAGINAS"},
        {"LINEA", "LINEA"},     {"LÍNEA", "LINEA"},     {"LINE", "LINEA"},    {"LINE#", "LINEA"},
        {"FECHA", "FECHA"},     {"DATE", "FECHA"},      {"HORA", "HORA"},     {"TIME", "HORA"},
    };
    return h;
}

// Recursive-descent parser over one expression text. Each level calls the next tighter one:
// comparacion, suma, producto, unario, primario. The binary levels loop, so operators of one level
// group to the left: "10-3-2" builds (10-3)-2 and gives 5.
class Analizador {
public:
    // Keeps a reference to the text, so the parser must not outlive it. compilarExpresion uses a
    // temporary that lasts to the end of the full expression.
    explicit Analizador(const QString& t) : s(t) {}

    // Anything left after the top comparison is an error. A comparison takes only one operator, so
    // "a = b = c" fails here at the second '='.
    PNodo todo()
    {
        PNodo n = comparacion();
        espacios();
        if (p < s.size()) fallo(QStringLiteral("sobra texto"));
        return n;
    }

private:
    const QString& s;
    // Index of the next unread character; fallo reports it one-based.
    qsizetype p = 0;

    // Every parse error ends here as an ErrorInforme. For "1 +", primario has skipped the blanks
    // to the end (p is 3) and reports position 4 with "falta un valor".
    [[noreturn]] void fallo(const QString& que) const
    {
        throw ErrorInforme(QStringLiteral("Expresión no válida \"%1\" (posición %2): %3").arg(s).arg(p + 1).arg(que));
    }
    void espacios()
    {
        while (p < s.size() && s[p].isSpace()) ++p;
    }
    // Skips blanks, then consumes t only when the text continues with it. On no match, p stays
    // just after the blanks.
    bool hay(QStringView t)
    {
        espacios();
        if (QStringView(s).mid(p).startsWith(t)) {
            p += t.size();
            return true;
        }
        return false;
    }
    static bool inicioNombre(QChar c) { return c.isLetter() || c == '_'; }
    // '#' is allowed inside a name, so spellings such as PAGE# and TOTALPAGES# read as one name.
    static bool dentroNombre(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '#'; }

    // Reads a plain name or a double-quoted one that may hold spaces. The quoted form has no
    // escape: the name ends at the next '"'. primario tests inicioNombre before its first call, so
    // the quoted form is only reachable for the field after a dot.
    QString nombre()
    {
        espacios();
        if (p < s.size() && s[p] == '"') { // "Campo con espacios"
            const qsizetype fin = s.indexOf('"', p + 1);
            if (fin < 0) fallo(QStringLiteral("falta la comilla de cierre"));
            const QString r = s.mid(p + 1, fin - p - 1);
            p = fin + 1;
            return r;
        }
        if (p >= s.size() || !inicioNombre(s[p])) fallo(QStringLiteral("se esperaba un nombre"));
        const qsizetype ini = p;
        while (p < s.size() && dentroNombre(s[p])) ++p;
        return s.mid(ini, p - ini);
    }

    // The operands are stored left first, which is the order evaluar reads them in.
    static PNodo binario(const QString& op, PNodo a, PNodo b)
    {
        auto n = std::make_shared<Nodo>();
        n->tipo = Nodo::Binario;
        n->nombre = op;
        n->hijos = {std::move(a), std::move(b)};
        return n;
    }

    // Two-character operators are tried before '=', '<' and '>' so that "<=" is not read as '<'
    // followed by a stray '='. At most one comparison is taken before control returns.
    PNodo comparacion()
    {
        PNodo a = suma();
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (hay(QString::fromLatin1(op))) return binario(QString::fromLatin1(op), a, suma());
        }
        return a;
    }
    PNodo suma()
    {
        PNodo a = producto();
        for (;;) {
            if (hay(u"+")) a = binario(QStringLiteral("+"), a, producto());
            else if (hay(u"-")) a = binario(QStringLiteral("-"), a, producto());
            else return a;
        }
    }
    PNodo producto()
    {
        PNodo a = unario();
        for (;;) {
            if (hay(u"*")) a = binario(QStringLiteral("*"), a, unario());
            else if (hay(u"/")) a = binario(QStringLiteral("/"), a, unario());
            else return a;
        }
    }
    // A prefix minus recurses, so "--5" nests two negations. It binds tighter than '*', so "-2*3"
    // is (-2)*3.
    PNodo unario()
    {
        if (hay(u"-")) {
            auto n = std::make_shared<Nodo>();
            n->tipo = Nodo::Negacion;
            n->hijos = {unario()};
            return n;
        }
        return primario();
    }
    // Chooses the operand kind by its first character: a parenthesis, quoted text, digits, or else
    // a name that becomes a field, a function call or a variable.
    PNodo primario()
    {
        espacios();
        if (p >= s.size()) fallo(QStringLiteral("falta un valor"));
        const QChar c = s[p];
        auto n = std::make_shared<Nodo>();
        if (c == '(') {
            ++p;
            PNodo dentro = comparacion();
            if (!hay(u")")) fallo(QStringLiteral("falta ')'"));
            return dentro;
        }
        if (c == '\'') { // 'texto', with '' for a quote
            QString t;
            ++p;
            for (;;) {
                if (p >= s.size()) fallo(QStringLiteral("falta la comilla de cierre"));
                if (s[p] == '\'') {
                    // Two quotes in a row are one quote in the text and do not end it: 'it''s'
                    // gives it's.
                    if (p + 1 < s.size() && s[p + 1] == '\'') {
                        t += '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                t += s[p++];
            }
            n->valor = t;
            return n;
        }
        if (c.isDigit()) {
            const qsizetype ini = p;
            while (p < s.size() && s[p].isDigit()) ++p;
            bool decimal = false;
            if (p < s.size() && s[p] == '.' && p + 1 < s.size() && s[p + 1].isDigit()) {
                decimal = true;
                ++p;
                while (p < s.size() && s[p].isDigit()) ++p;
            }
            const QString num = s.mid(ini, p - ini);
            if (decimal) n->valor = QVariant::fromValue(Currency::deTexto(num));
            else n->valor = num.toLongLong();
            return n;
        }
        // Anything else must start a name; a leading '"' fails here too.
        if (!inicioNombre(c)) fallo(QStringLiteral("carácter inesperado '%1'").arg(c));
        const QString id = nombre();
        espacios();
        // The data set and field keep their spelling as written; they are resolved into iFuente
        // and iCampo when the expression is bound.
        if (p < s.size() && s[p] == '.') { // dataset.FIELD
            ++p;
            n->tipo = Nodo::Campo;
            n->fuente = id;
            n->campo = nombre();
            return n;
        }
        const QString mayus = id.toUpper();
        // A '(' after the name, with blanks allowed between them, makes a function call. Unknown
        // function names fail at compile time, not at print time.
        if (p < s.size() && s[p] == '(') {
            ++p;
            const auto f = nombresFunciones().constFind(mayus);
            if (f == nombresFunciones().constEnd()) fallo(QStringLiteral("función desconocida %1").arg(id));
            n->tipo = Nodo::Funcion;
            n->nombre = *f;
            // An immediate ')' leaves the argument list empty. Otherwise, comma-separated
            // comparisons are read until the closing parenthesis.
            if (!hay(u")")) {
                do {
                    n->hijos.push_back(comparacion());
                } while (hay(u","));
                if (!hay(u")")) fallo(QStringLiteral("falta ')'"));
            }
            // Argument counts: SI takes exactly three, CUENTA none or one, and every other
            // function exactly one. "SUMA()" fails with "SUMA lleva un argumento".
            const size_t k = n->hijos.size();
            if (n->nombre == QLatin1String("SI") && k != 3) fallo(QStringLiteral("SI lleva tres argumentos"));
            if (n->nombre == QLatin1String("CUENTA") && k > 1) fallo(QStringLiteral("CUENTA lleva como mucho un argumento"));
            if (n->nombre != QLatin1String("SI") && n->nombre != QLatin1String("CUENTA") && k != 1)
                fallo(QStringLiteral("%1 lleva un argumento").arg(n->nombre));
            return n;
        }
        // Unrecognised bare names stay upper-cased as variables.
        n->tipo = Nodo::Variable;
        const auto v = nombresVariables().constFind(mayus);
        n->nombre = v == nombresVariables().constEnd() ? mayus : *v;
        n->fuente = id; // a bare name may also be a data set (CUENTA(fsDiario))
        return n;
    }
};

} // namespace

// Counts every built-in integer width, signed or not. Reals, Currency, bools and texts are not
// integers. A null QVariant of an integer type still passes here; esNumero rejects nulls
// separately.
bool esEntero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

namespace {

bool esFecha(const QVariant& v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

// A QDate becomes midnight of that day, so dates and date-times can be compared and formatted
// together.
QDateTime aFecha(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

} // namespace

// Integers go through Currency::deUnidades and reals through deDouble. Texts and every other kind
// give a default-built Currency, so a text never converts to an amount here.
Currency aImporte(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>();
    if (esEntero(v)) return Currency::deUnidades(v.toLongLong());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return Currency::deDouble(v.toDouble());
    return Currency();
}

namespace {

// The default display text of a value. Comparisons and text joining use it, so they see what the
// report prints without a format, trailing blanks removed.
QString textoSinFormato(const QVariant& v) { return formatearValor(v, QString()); }

// -1, 0, 1: numbers by value, dates by time, the rest as texts.
} // namespace

// Numbers win when at least one side is a number and the other is a number or null: null against 5
// compares 0 with 5 and gives -1. Two nulls fall through to text, both empty, and give 0. The text
// branch is case-sensitive and uses the display text, so the text "5" equals the integer 5 and
// 'abc ' equals 'abc'.
int compararValores(const QVariant& a, const QVariant& b)
{
    const bool na = esNumero(a) || a.isNull(), nb = esNumero(b) || b.isNull();
    if (na && nb && (esNumero(a) || esNumero(b))) {
        const Currency x = aImporte(a), y = aImporte(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    if (esFecha(a) && esFecha(b)) {
        const QDateTime x = aFecha(a), y = aFecha(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    const int c = QString::compare(textoSinFormato(a), textoSinFormato(b));
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

namespace {

// '+' with any text operand joins both display texts: 'Total: ' + 5 gives "Total: 5". Any other
// operator with a text operand gives null. Integers and nulls stay 64-bit for '+', '-' and '*':
// 7*3 gives 21, and a null counts as 0. Any real or Currency operand, and every division, goes
// through Currency, so 7/2 gives 3.5 rather than 3.
QVariant aritmetica(const QString& op, const QVariant& a, const QVariant& b)
{
    const bool na = esNumero(a), nb = esNumero(b);
    if (op == QLatin1String("+") && ((!na && !a.isNull()) || (!nb && !b.isNull())))
        return textoSinFormato(a) + textoSinFormato(b); // joining texts
    if ((!na && !a.isNull()) || (!nb && !b.isNull())) return QVariant();
    if ((esEntero(a) || a.isNull()) && (esEntero(b) || b.isNull()) && op != QLatin1String("/")) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        if (op == QLatin1String("+")) return x + y;
        if (op == QLatin1String("-")) return x - y;
        return x * y;
    }
    const Currency x = aImporte(a), y = aImporte(b);
    if (op == QLatin1String("+")) return QVariant::fromValue(x + y);
    if (op == QLatin1String("-")) return QVariant::fromValue(x - y);
    if (op == QLatin1String("*")) return QVariant::fromValue(x * y);
    if (y.esCero()) return QVariant(); // a division by zero prints nothing rather than failing
    return QVariant::fromValue(x / y);
}

} // namespace

// Each call builds a fresh tree whose nodes keep iFuente and iCampo at -1 until they are bound.
PNodo compilarExpresion(const QString& texto)
{
    return Analizador(texto).todo();
}

// Splits a template text into literal and expression segments, in order. For example, "Total:
// [SUMA(fsDiario.IMPORTE)|importe:2] €" gives the literal "Total: ", an expression with format
// "importe:2", and the literal " €".
std::vector<Segmento> compilarTexto(const QString& texto)
{
    std::vector<Segmento> r;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        const QChar c = texto[i];
        if (c == '[' && i + 1 < n && texto[i + 1] == '[') {
            literal += '[';
            i += 2;
            continue;
        }
        // Only the opening bracket has a doubled form; a lone ']' outside brackets is copied as it
        // is.
        if (c != '[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the closing bracket outside quotes.
        qsizetype j = i + 1;
        // Nothing counts inside quotes, so a ']' or '|' within 'texto' or "Campo" neither ends the
        // part nor splits off a format.
        QChar comilla;
        qsizetype barra = -1;
        // Parentheses are counted only to ignore '|' inside a call; a ']' ends the part at any
        // depth. If several '|' appear at depth zero, the last one separates the format.
        int parentesis = 0;
        for (; j < n; ++j) {
            const QChar d = texto[j];
            if (!comilla.isNull()) {
                if (d == comilla) comilla = QChar();
                continue;
            }
            if (d == '\'' || d == '"') comilla = d;
            else if (d == '(') ++parentesis;
            else if (d == ')') --parentesis;
            else if (d == '|' && parentesis == 0) barra = j;
            else if (d == ']') break;
        }
        // An unclosed bracket fails with the whole text in the message.
        if (j >= n) throw ErrorInforme(QStringLiteral("Falta ']' en el texto \"%1\"").arg(texto));
        // The pending literal is stored before the expression, so the segments keep the order of
        // the text.
        if (!literal.isEmpty()) {
            r.push_back({literal, nullptr, QString()});
            literal.clear();
        }
        Segmento seg;
        const QString expr = barra < 0 ? texto.mid(i + 1, j - i - 1) : texto.mid(i + 1, barra - i - 1);
        if (barra >= 0) {
            seg.formato = texto.mid(barra + 1, j - barra - 1).trimmed();
            // Formats are checked here, so an unknown format fails when the text is compiled
            // rather than when it is printed.
            comprobarFormato(seg.formato);
        }
        seg.expresion = compilarExpresion(expr);
        r.push_back(seg);
        i = j + 1;
    }
    if (!literal.isEmpty()) r.push_back({literal, nullptr, QString()});
    return r;
}

// Null values of any type answer false; compararValores and aritmetica test isNull alongside it
// where a null should count.
bool esNumero(const QVariant& v)
{
    if (v.isNull()) return false;
    return esEntero(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ||
           v.userType() == qMetaTypeId<Currency>();
}

// The test for "N" is case-sensitive but the test for FALSE is not. " 0 " and "false" count as no,
// while "n" and "No" count as yes.
bool esVerdadero(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (esNumero(v)) return !aImporte(v).esCero();
    const QString t = v.toString().trimmed();
    return !t.isEmpty() && t != QLatin1String("N") && t != QLatin1String("0") &&
           t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
}

QVariant evaluar(const Nodo& n, Entorno& e)
{
    switch (n.tipo) {
    case Nodo::Literal:
        return n.valor;
    case Nodo::Campo:
        // Uses the indexes set when the expression was bound, not the names in fuente and campo.
        return e.valorCampo(n.iFuente, n.iCampo);
    case Nodo::Variable:
        return e.variable(n.nombre);
    case Nodo::Negacion: {
        const QVariant v = evaluar(*n.hijos[0], e);
        // Integers stay integers, reals and Currency come back as Currency, and texts and nulls
        // give null.
        if (esEntero(v)) return -v.toLongLong();
        if (esNumero(v)) return QVariant::fromValue(-aImporte(v));
        return QVariant();
    }
    case Nodo::Funcion:
        // SI evaluates only the chosen branch, so an aggregate or a variable in the other branch
        // is never read.
        if (n.nombre == QLatin1String("SI"))
            return esVerdadero(evaluar(*n.hijos[0], e)) ? evaluar(*n.hijos[1], e) : evaluar(*n.hijos[2], e);
        // Every other function is an aggregate. The first argument node, or nullptr for CUENTA(),
        // goes to the Entorno, which evaluates it per row.
        return e.agregado(n.nombre, n.hijos.empty() ? nullptr : n.hijos[0].get(), n.iFuente);
    case Nodo::Binario: {
        const QVariant a = evaluar(*n.hijos[0], e), b = evaluar(*n.hijos[1], e);
        const QString& op = n.nombre;
        // Comparisons give a bool; any other operator is arithmetic.
        if (op == QLatin1String("=")) return compararValores(a, b) == 0;
        if (op == QLatin1String("<>")) return compararValores(a, b) != 0;
        if (op == QLatin1String("<")) return compararValores(a, b) < 0;
        if (op == QLatin1String(">")) return compararValores(a, b) > 0;
        if (op == QLatin1String("<=")) return compararValores(a, b) <= 0;
        if (op == QLatin1String(">=")) return compararValores(a, b) >= 0;
        return aritmetica(op, a, b);
    }
    }
    return QVariant();
}

// Only the part before the first ':' names the format, with case and blanks ignored; an empty
// format is accepted. Only importe checks its argument: "importe:2" passes, while "importe:5" and
// "importe:" throw. A fecha pattern is not checked.
void comprobarFormato(const QString& formato)
{
    const QString nombre = formato.section(':', 0, 0).trimmed().toLower();
    static const QStringList conocidos{"",      "importe", "moneda", "entero",     "fecha",
                                       "fechahora", "hora", "texto", "mayusculas"};
    if (!conocidos.contains(nombre)) throw ErrorInforme(QStringLiteral("Formato desconocido \"%1\"").arg(formato));
    if (nombre == QLatin1String("importe") && formato.contains(':')) {
        bool ok = false;
        const int d = formato.section(':', 1).trimmed().toInt(&ok);
        if (!ok || d < 0 || d > 4) throw ErrorInforme(QStringLiteral("Formato desconocido \"%1\"").arg(formato));
    }
}

QString formatearValor(const QVariant& v, const QString& formato)
{
    // Invalid and null values print as empty text under every format.
    if (!v.isValid() || v.isNull()) return QString();
    const QString nombre = formato.section(':', 0, 0).trimmed().toLower();
    // Everything after the first ':' is the argument, so "fecha:hh:mm" keeps the whole pattern
    // "hh:mm".
    const QString arg = formato.section(':', 1);

    // texto prints the raw text, trailing blanks included; mayusculas upper-cases the default
    // display.
    if (nombre == QLatin1String("texto")) return v.toString();
    if (nombre == QLatin1String("mayusculas")) return formatearValor(v, QString()).toUpper();

    if (nombre == QLatin1String("importe") || nombre == QLatin1String("moneda") || nombre == QLatin1String("entero")) {
        Currency c;
        // Numbers convert directly. Texts are parsed as amounts and printed unchanged when they do
        // not parse.
        if (esNumero(v)) c = aImporte(v);
        else {
            bool ok = false;
            c = Currency::deTexto(v.toString(), &ok);
            if (!ok) return v.toString();
        }
        // entero rounds to no decimals. importe without an argument passes -1 to formatearImporte.
        if (nombre == QLatin1String("entero")) return c.redondeado(0).aTexto(0);
        if (nombre == QLatin1String("moneda")) return formatearImporte(c, true);
        return formatearImporte(c, false, arg.isEmpty() ? -1 : arg.trimmed().toInt());
    }

    if (nombre == QLatin1String("fecha") || nombre == QLatin1String("fechahora") || nombre == QLatin1String("hora")) {
        QDateTime f;
        // Non-date values are read as ISO 8601 text. Unreadable text and the zero date print
        // nothing.
        if (esFecha(v)) f = aFecha(v);
        else f = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!f.isValid() || fb::esFechaCero(f)) return QString();
        if (nombre == QLatin1String("hora")) return f.toString(QStringLiteral("hh:mm"));
        if (nombre == QLatin1String("fechahora")) return f.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        // A pattern after "fecha:" goes straight to QDateTime::toString.
        if (!arg.isEmpty()) return f.toString(arg);
        return formatearFecha(f);
    }

    // No format: by the kind of value.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    // Integers print as plain digits from QString::number; other numbers go through
    // formatearImporte with its defaults.
    if (esEntero(v)) return QString::number(v.toLongLong());
    if (esNumero(v)) return formatearImporte(aImporte(v));
    if (esFecha(v)) {
        const QDateTime f = aFecha(v);
        if (!f.isValid() || fb::esFechaCero(f)) return QString();
        // A date-time at exactly midnight prints as a date alone, so a QDate and a midnight
        // QDateTime print alike.
        if (f.time() == QTime(0, 0)) return formatearFecha(f);
        return f.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    if (v.typeId() == QMetaType::QByteArray) return QString(); // pictures and other binary fields
    QString t = v.toString();
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}

} // namespace informe
