// Bank codes and IBAN; see bancos.h.
#include "bancos.h"

#include "core/data/dm.h"
#include "core/ui/mensajes.h"
#include "utilidades.h"

namespace {

// True when every character is an ASCII digit 0-9. An empty string is true, so the callers test
// lengths or emptiness themselves.
bool todoDigitos(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// 11 - (sum mod 11), with 10 written as 1 and 11 as 0.
int digitoControl(const QString& digitos, const int* pesos)
{
    int suma = 0;
    // Weights go position by position, so pesos must be at least as long as digitos. Example:
    // eight zeros sum 0, remainder 0, 11 - 0 is 11, written 0.
    for (int i = 0; i < digitos.size(); ++i) suma += (digitos.at(i).unicode() - '0') * pesos[i];
    const int resto = suma % 11;
    if (resto == 1) return 1;
    const int r = 11 - resto;
    return r == 11 ? 0 : r;
}

} // namespace

QString DigitosControlCCC(const QString& banco, const QString& sucursal, const QString& cuenta)
{
    const QString entidad = banco + sucursal;
    if (entidad == QLatin1String("CAJAOFIC")) return {};
    if (entidad.size() != 8 || cuenta.size() != 10 || !todoDigitos(entidad) || !todoDigitos(cuenta)) return {};
    // The eight weights for bank and branch are the last eight of the ten account weights.
    static const int pesosEntidad[] = {4, 8, 5, 10, 9, 7, 3, 6};
    static const int pesosCuenta[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    return QString::number(digitoControl(entidad, pesosEntidad)) + QString::number(digitoControl(cuenta, pesosCuenta));
}

QString letraANumeroIBAN(QChar caracter)
{
    if (caracter >= QLatin1Char('A') && caracter <= QLatin1Char('Z'))
        return QString::number(caracter.unicode() - 'A' + 10);
    return QString(caracter);
}

QString digitosControlIBAN(const QString& ccc, const QString& pais)
{
    // The country and the placeholder "00" go after the account, and 98 minus the remainder mod 97
    // is then the check pair.
    QString s = ccc + pais + QStringLiteral("00");
    s.replace(QLatin1Char('-'), QLatin1Char('0'));
    // The remainder is taken digit by digit, so the number may be of any length.
    int resto = 0;
    for (QChar c : s) {
        const QString parte = letraANumeroIBAN(c.toUpper());
        // After upper-casing, any character that is neither A-Z nor a digit leaves a non-digit
        // part, and the result is "".
        if (!todoDigitos(parte)) return {};
        // resto stays below 97, so resto * 10 + 9 never exceeds 979.
        for (QChar d : parte) resto = (resto * 10 + (d.unicode() - '0')) % 97;
    }
    // 98 - resto is 1 to 98; a remainder of 91 gives 7, written "07".
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QLatin1Char('0'));
}

QString calcularIBAN(const QString& ccc, const QString& pais)
{
    const QString t = Recortar(ccc);
    if (t.size() != 20 || !todoDigitos(t)) return {};
    return pais + digitosControlIBAN(t, pais) + ccc;
}

bool CompruebaIBAN(const QString& ibanDado, const QString& banco, const QString& sucursal, const QString& dc,
                   const QString& cuenta)
{
    const QString iban = Recortar(ibanDado);
    if (iban == QLatin1String("CAJA")) return true;
    const bool bienFormado = iban.size() == 4 && iban.at(0) >= QLatin1Char('A') && iban.at(0) <= QLatin1Char('Z')
        && iban.at(1) >= QLatin1Char('A') && iban.at(1) <= QLatin1Char('Z') && todoDigitos(iban.mid(2));
    if (!bienFormado) return false;
    // Only a Spanish account is rebuilt here, so any other country's prefix is accepted unchecked
    // once the notice is shown.
    if (!iban.startsWith(QLatin1String("ES"))) {
        MostrarMensaje(QStringLiteral("IBAN no español , no se verificará dicha cuenta"), mtInformacion, mbOk);
        return true;
    }
    // Parts are joined trimmed but not filled, so a short part gives fewer than 20 digits and
    // calcularIBAN returns "", which fails; otherwise the strings match exactly when the two check
    // digits are the computed ones.
    const QString ccc = Recortar(banco) + Recortar(sucursal) + Recortar(dc) + Recortar(cuenta);
    const QString esperado = calcularIBAN(ccc, QStringLiteral("ES"));
    return !esperado.isEmpty() && iban + ccc == esperado;
}

QString ObtenerSwift(const QString& banco)
{
    const QVariant v = dm->escalar(QStringLiteral(" select swift from comun_bancos where codbanco =:banco "),
                                   {{QStringLiteral("banco"), banco}});
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString RellenarIzquierda(const QString& texto, int n, QChar relleno) { return CompletarIzquierda(texto, n, relleno); }

int longitudRecortada(const QString& texto) { return LongitudSinEspacios(texto); }

bool cuentaCompleta(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta)
{
    const struct {
        QString texto;
        int ancho;
    } partes[] = {{Recortar(banco), anchos_cuenta::banco},
                  {Recortar(sucursal), anchos_cuenta::sucursal},
                  {Recortar(dc), anchos_cuenta::dc},
                  {Recortar(cuenta), anchos_cuenta::cuenta}};
    for (const auto& p : partes)
        if (p.texto.size() > p.ancho || !todoDigitos(p.texto)) return false;
    // Empty parts pass the digit test, so branch and control may be left empty and later fill to
    // zeros; only bank and account must hold something.
    return !partes[0].texto.isEmpty() && !partes[3].texto.isEmpty();
}

QString completarCCC(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta)
{
    if (!cuentaCompleta(banco, sucursal, dc, cuenta)) return {};
    const QChar cero = QLatin1Char('0');
    // Example: bank "49", branch "1", control "" and account "123" give 0049 0001 00 0000000123
    // joined.
    return CompletarIzquierda(banco, anchos_cuenta::banco, cero) + CompletarIzquierda(sucursal, anchos_cuenta::sucursal, cero)
        + CompletarIzquierda(dc, anchos_cuenta::dc, cero) + CompletarIzquierda(cuenta, anchos_cuenta::cuenta, cero);
}

QString prefijoIBAN(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta)
{
    const QString ccc = completarCCC(banco, sucursal, dc, cuenta);
    if (ccc.isEmpty()) return {};
    return QStringLiteral("ES") + digitosControlIBAN(ccc, QStringLiteral("ES"));
}

QString cuentaConGuiones(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta)
{
    return Recortar(banco) + QLatin1Char('-') + Recortar(sucursal) + QLatin1Char('-') + Recortar(dc) + QLatin1Char('-')
        + Recortar(cuenta);
}
