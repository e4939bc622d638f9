// Spanish tax-identifier analysis; see nif.h.
#include "nif.h"

#include "core/state/globales.h"
#include "utilidades.h"

#include <QRegularExpression>

namespace {

bool esDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// What the analysis calls a letter: any character above '9'.
bool esLetra(QChar c) { return c.unicode() > '9'; }
bool entre(QChar c, char a, char b) { return c.unicode() >= static_cast<unsigned char>(a) && c.unicode() <= static_cast<unsigned char>(b); }

QString soloDigitos(const QString& s)
{
    QString t;
    for (QChar c : s)
        if (esDigito(c)) t += c;
    return t;
}

struct Clase {
    QString descripcion;
    QString codigo; // "" when the class has no family
};

// The class by the first character c and the last one e of the (normalized) identifier d.
Clase clasificar(const QString& d)
{
    int letras = 0;
    for (QChar ch : d)
        if (esLetra(ch)) ++letras;
    if (d.isEmpty()) return {QStringLiteral("Menor sin DNI"), QStringLiteral("MMM")};
    const QChar c = d.front();
    const QChar e = d.back();
    if (letras >= 2 && !esLetra(e)) return {QStringLiteral("Pasaporte Extranjero"), QStringLiteral("XXX")};
    if (entre(c, 'A', 'J') && esDigito(e)) return {QStringLiteral("Entidad Juridica Nacional"), QStringLiteral("PJN")};
    if (entre(c, 'A', 'G') && esLetra(e)) return {QStringLiteral("Entidad Juridica Extranjera"), QStringLiteral("PJL")};
    if (entre(c, 'A', 'J')) return {QStringLiteral("Entidad Juridica Nacional ó Extranjera"), QStringLiteral("PJ")};
    switch (c.unicode()) {
    case 'P': return {QStringLiteral("Entidad Juridica Nacional y Extranjera"), QStringLiteral("PJ")};
    case 'Q':
    case 'R': return {QStringLiteral("Organismos Admon y religiosos"), QStringLiteral("PJL")};
    case 'S': return {QStringLiteral("Organos de Estado"), QStringLiteral("PJL")};
    case 'K': return {QStringLiteral("Español menor de 14 años sin DNI"), QString()};
    case 'L': return {QStringLiteral("Español sin DNI no residente en España"), QString()};
    // Y and Z continue the foreigners' numbers after X.
    case 'X':
    case 'Y':
    case 'Z': return {QStringLiteral("Extranjero residente en España"), QStringLiteral("PFL")};
    case 'M': return {QStringLiteral("Extranjero no residente en España"), QStringLiteral("PFL")};
    // Entity letters added after the classes above were laid down: N and W carry a control
    // letter, U and V a digit or a letter as the entities A-J do.
    case 'N': return {QStringLiteral("Entidad Juridica Extranjera"), QStringLiteral("PJL")};
    case 'W': return {QStringLiteral("Establecimiento permanente de entidad no residente"), QStringLiteral("PJL")};
    case 'U': return {QStringLiteral("Unión Temporal de Empresas"), esDigito(e) ? QStringLiteral("PJN") : QStringLiteral("PJL")};
    case 'V': return {QStringLiteral("Otras entidades"), esDigito(e) ? QStringLiteral("PJN") : QStringLiteral("PJL")};
    default: break;
    }
    if (esDigito(c)) return {QStringLiteral("Español con DNI"), QStringLiteral("PFN")};
    return {QStringLiteral("Documento desconocido"), QStringLiteral("PFN")};
}

const QString kLetrasDni = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
const QString kControlNoValido = QString(QChar(0x00BF)); // '¿': the entity number is too short

// Removes what is not part of an identifier as typed: blanks, separators and letter case.
QString normalizar(const QString& nif)
{
    QString n;
    for (QChar c : Recortar(nif)) {
        if (c.unicode() <= ' ' || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')) continue;
        n += c.toUpper();
    }
    return n;
}

} // namespace

TRegistro AnalizarNif(const QString& nif)
{
    TRegistro r;
    if (!esEspana()) {
        r.Relleno1 = nif;
        r.Relleno2 = nif;
        return r;
    }

    const QString n = normalizar(nif);
    const QString d = n.left(9);
    const Clase clase = clasificar(d);
    const QString familia = clase.codigo.left(2);
    r.cTipoNif = clase.descripcion;
    r.cTipoCalc = familia;

    QString dado;      // the identifier's own control character
    QString calculado; // the computed one
    QString resultado; // the normalized identifier without control

    if (familia == QLatin1String("PJ")) {
        const QChar c = d.front();
        QString t = soloDigitos(d);
        if (t.size() == 8) {
            dado = t.at(7);
            t.truncate(7);
        } else if (t.size() <= 6) {
            dado = kControlNoValido;
        } else {
            dado = esDigito(c) ? QString() : QString(d.back());
        }
        if (dado == kControlNoValido) {
            calculado = QStringLiteral("?");
            resultado = QStringLiteral("ERR. NIF");
        } else {
            int s = 0;
            for (int i = 0; i < 7 && i < t.size(); ++i) {
                const int dig = t.at(i).unicode() - '0';
                if (i % 2 == 1) {
                    s += dig; // positions 2, 4 and 6
                } else {
                    const int doble = dig * 2; // positions 1, 3, 5 and 7
                    s += doble / 10 + doble % 10;
                }
            }
            const int k = 10 - (s % 10); // 1..10
            const QString tabla = clase.codigo == QLatin1String("PJN") ? QStringLiteral("1234567890") : QStringLiteral("ABCDEFGHIJ");
            calculado = tabla.at(k - 1);
            resultado = c + t;
        }
    } else if (familia == QLatin1String("PF")) {
        const QChar c = d.front();
        const QString prefijo = clase.codigo == QLatin1String("PFL") ? QString(c) : QString();
        if (esLetra(d.back())) dado = d.back();
        const int ancho = prefijo.isEmpty() ? 8 : 7;
        QString t = soloDigitos(d);
        t = t.size() > ancho ? t.left(ancho) : t.rightJustified(ancho, QLatin1Char('0'));
        // NIE: Y and Z stand for 1 and 2 in front of the number (X for 0).
        QString numero = t;
        if (c == QLatin1Char('Y')) numero.prepend(QLatin1Char('1'));
        else if (c == QLatin1Char('Z')) numero.prepend(QLatin1Char('2'));
        calculado = kLetrasDni.at(static_cast<int>(numero.toLongLong() % 23));
        resultado = prefijo + t;
    } else if (familia == QLatin1String("XX")) {
        resultado = d;
    } else if (familia == QLatin1String("MM")) {
        resultado = Espacios(20);
    }

    r.lVuelta = !((familia == QLatin1String("PF") || familia == QLatin1String("PJ")) && dado != calculado);
    r.cDcNew = calculado;
    r.Relleno1 = CompletarDerecha(resultado, 8, QLatin1Char('0'));
    r.Relleno2 = r.Relleno1 + r.cDcNew;

    // Replacing the typed text is safe only when the normalized text is exactly an identifier of
    // its class, so that nothing typed is dropped or stands in for a placeholder.
    static const QRegularExpression dni(QStringLiteral("^[0-9]{1,8}[A-Z]?$"));
    static const QRegularExpression nie(QStringLiteral("^[XYZM][0-9]{1,7}[A-Z]?$"));
    static const QRegularExpression entidad(QStringLiteral("^[A-Z][0-9]{7}[0-9A-Z]?$"));
    if (clase.codigo == QLatin1String("PFN") && esDigito(d.front())) r.lReemplazar = dni.match(n).hasMatch();
    else if (clase.codigo == QLatin1String("PFL")) r.lReemplazar = nie.match(n).hasMatch();
    else if (familia == QLatin1String("PJ")) r.lReemplazar = calculado != QLatin1String("?") && entidad.match(n).hasMatch();
    return r;
}

QString NifAlSalir(const QString& nif)
{
    const TRegistro r = AnalizarNif(nif);
    return r.lReemplazar ? r.Relleno2 : nif;
}
