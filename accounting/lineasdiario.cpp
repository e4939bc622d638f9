// The entry editor's decisions; see lineasdiario.h.
#include "lineasdiario.h"

namespace {

// Rows hold Currency in a QVariant, the form MonedaDeValor reads back first.
QVariant moneda(Currency c) { return QVariant::fromValue(c); }

// A text comparison on the full code: "640-0000001" is an expense and "700-0000000" is not. The
// caller passes a trimmed code, because a leading space would sort it out of the range.
bool esGasto(const QString& cuenta)
{
    return cuenta >= QLatin1String("600-0000000") && cuenta <= QLatin1String("699-9999999");
}

// Series 0 means the dialog gave none; it becomes series 1, the same default that ConstruirApunte
// writes before asking.
int serieOUna(int serie) { return serie == 0 ? 1 : serie; }

} // namespace

bool CuentaVacia(const QString& cuenta)
{
    // An account box left empty reads as "-", so both "" and "  -  " count as empty.
    const QString t = cuenta.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

// Trimming first makes " 472-0000021" give "472".
QString GrupoCuenta(const QString& cuenta) { return cuenta.trimmed().left(3); }

bool FechaEnEjercicio(const QDate& fecha, std::optional<int> ejercicio)
{
    // Without an active year or with an invalid date, the date is outside the year, so ValidarAlta
    // rejects with Fecha.
    if (!ejercicio || !fecha.isValid()) return false;
    return fecha >= QDate(*ejercicio, 1, 1) && fecha <= QDate(*ejercicio, 12, 31);
}

QVariantMap ConstruirApunte(const EntradaApunte& e, const PedirPartida& pedir, const DescripcionDeCuenta& descripcion,
                            const QVariantMap* actual)
{
    const QString debe = e.cuentaDebe.trimmed();
    const QString haber = e.cuentaHaber.trimmed();
    // When both accounts are filled, the debit one wins and the credit account is dropped.
    const bool alDebe = !CuentaVacia(debe);
    const QString cuenta = alDebe ? debe : haber;
    const Currency importe = importeApunte(e.importe);
    const int ano = e.fecha.year();

    QVariantMap f;
    f.insert(QStringLiteral("CODUSUARIO"), e.codUsuario);
    f.insert(QStringLiteral("COMENTARIOS"), e.comentario);
    f.insert(QStringLiteral("OBSERVACIONES"), e.observaciones);
    f.insert(QStringLiteral("DOCUMENTO"), e.documento);

    // The stored amount is the sum of both sides, since one of them is zero. Example: a stored
    // debit of 100.00 on 472-0000021, retyped unchanged, returns only CODUSUARIO, COMENTARIOS,
    // OBSERVACIONES and DOCUMENTO. ASIENTO is written only for a new line.
    if (actual) {
        // Only the texts changed: the line keeps what its invoice or tax dialog gave it.
        const QString cuentaAntes =
            actual->value(alDebe ? QStringLiteral("CUENTA_DEBE") : QStringLiteral("CUENTA_HABER")).toString().trimmed();
        const Currency importeAntes =
            MonedaDeValor(actual->value(QStringLiteral("IMPORTE_DEBE"))) + MonedaDeValor(actual->value(QStringLiteral("IMPORTE_HABER")));
        if (cuentaAntes == cuenta && importeAntes == importe) return f;
    } else {
        f.insert(QStringLiteral("ASIENTO"), e.asiento);
    }

    // The register columns are reset to null, and the series to 1, before the dialog is asked. A
    // line moved off a tax account therefore loses its old invoice data.
    f.insert(QStringLiteral("FECHA"), e.fecha);
    for (const char* c : {"PORCENTAJE_IVA", "PORCENTAJE_RECA", "CUENTA_CONTRAPARTIDA", "BASE_IMPONIBLE", "ULT_FACTURA"})
        f.insert(QString::fromLatin1(c), QVariant());
    f.insert(QStringLiteral("CODSERIE"), 1);
    Currency lado = importe;
    f.insert(QStringLiteral("DESCRIPCION_CUENTA"), descripcion ? descripcion(cuenta) : QString());
    for (const char* c : {"EXPEDIENTE_NUMERO", "CODCLIENTE", "TIPO"}) f.insert(QString::fromLatin1(c), QVariant());
    f.insert(QStringLiteral("ANO"), ano);

    const QString grupo = GrupoCuenta(cuenta);
    const bool esIva = grupo == QLatin1String("472") || grupo == QLatin1String("477");
    const bool esIrpf = grupo == QLatin1String("470") || grupo == QLatin1String("475");
    // With no pedir callback, a tax line is saved as a plain line with no register data.
    if ((esIva || esIrpf) && pedir) {
        PeticionPartida p;
        p.irpf = esIrpf;
        p.cuenta = cuenta;
        p.importe = importe;
        if (actual) {
            p.numero = actual->value(QStringLiteral("ULT_FACTURA")).toString().trimmed();
            p.serie = actual->value(QStringLiteral("CODSERIE")).toInt();
            p.contrapartida = actual->value(QStringLiteral("CUENTA_CONTRAPARTIDA")).toString().trimmed();
        }
        const DatosPartida d = pedir(p);
        const bool conContrapartida = !CuentaVacia(d.contrapartida);
        // With a counter-account, the tax from the dialog replaces the typed amount on the line's
        // side.
        if (conContrapartida) {
            lado = importeApunte(d.importe);
            f.insert(QStringLiteral("PORCENTAJE_IVA"), moneda(d.porcentaje));
            f.insert(QStringLiteral("PORCENTAJE_RECA"), moneda(d.recargo));
            f.insert(QStringLiteral("CUENTA_CONTRAPARTIDA"), d.contrapartida.trimmed());
            f.insert(QStringLiteral("BASE_IMPONIBLE"), moneda(d.base));
            if (esIva) f.insert(QStringLiteral("TIPO"), grupo == QLatin1String("472") ? QStringLiteral("C") : QStringLiteral("V"));
        }
        // A VAT line keeps the invoice number and series even without a counter-account. A
        // withholding line keeps them only with one. An unaccepted dialog gives number "" and
        // series 0, which serieOUna turns into 1.
        if (esIva || conContrapartida) {
            f.insert(QStringLiteral("ULT_FACTURA"), d.numero);
            f.insert(QStringLiteral("CODSERIE"), serieOUna(d.serie));
        }
    }

    f.insert(QStringLiteral("CUENTA_DEBE"), alDebe ? QVariant(cuenta) : QVariant());
    f.insert(QStringLiteral("CUENTA_HABER"), alDebe ? QVariant() : QVariant(cuenta));
    f.insert(QStringLiteral("IMPORTE_DEBE"), moneda(alDebe ? lado : Currency()));
    f.insert(QStringLiteral("IMPORTE_HABER"), moneda(alDebe ? Currency() : lado));

    for (const char* c : {"CODEXPEDIENTE", "CODEXPE_CUENTA", "CODRECAUDACION", "COBRO_BASE"}) f.insert(QString::fromLatin1(c), QVariant());
    f.insert(QStringLiteral("EJERCICIO_CONTABLE"), ano);
    f.insert(QStringLiteral("ASIENTODIRECTO"), QStringLiteral("S"));
    // A new line gets zeroed expense columns. A rewritten line keeps its stored ones unless its
    // account is an expense account.
    if (!actual)
        for (const char* c : {"GASTOS_BASE", "GASTOS_IVA", "GASTOS_IRPF", "GASTOS_TOTAL"}) f.insert(QString::fromLatin1(c), moneda(Currency()));
    // GASTOS_TOTAL uses the typed amount. Example: a credit of 50.00 on 629-0000001 gives
    // GASTOS_TOTAL -50.00 and GASTOS_BASE 0.
    if (esGasto(cuenta)) {
        f.insert(QStringLiteral("GASTOS_BASE"), moneda(Currency()));
        f.insert(QStringLiteral("GASTOS_TOTAL"), moneda(alDebe ? importe : -importe));
    }
    return f;
}

// Every register value comes from the invoice line as given. Only the counter-account and type are
// trimmed, and each is stored as null when blank.
QVariantMap ConstruirApunteFactura(const LineaFactura& l, int asiento, int codUsuario, const QDate& fecha,
                                   const DescripcionDeCuenta& descripcion)
{
    // When both accounts are filled, the debit account wins here too.
    const bool alDebe = !CuentaVacia(l.cuentaDebe);
    const QString cuenta = (alDebe ? l.cuentaDebe : l.cuentaHaber).trimmed();
    const Currency importe = importeApunte(l.importe);
    QVariantMap f;
    f.insert(QStringLiteral("ASIENTO"), asiento);
    f.insert(QStringLiteral("CODUSUARIO"), codUsuario);
    f.insert(QStringLiteral("FECHA"), fecha);
    f.insert(QStringLiteral("CUENTA_DEBE"), alDebe ? QVariant(cuenta) : QVariant());
    f.insert(QStringLiteral("CUENTA_HABER"), alDebe ? QVariant() : QVariant(cuenta));
    f.insert(QStringLiteral("IMPORTE_DEBE"), moneda(alDebe ? importe : Currency()));
    f.insert(QStringLiteral("IMPORTE_HABER"), moneda(alDebe ? Currency() : importe));
    f.insert(QStringLiteral("COMENTARIOS"), l.comentario);
    f.insert(QStringLiteral("OBSERVACIONES"), l.observaciones);
    f.insert(QStringLiteral("DOCUMENTO"), l.documento);
    f.insert(QStringLiteral("ULT_FACTURA"), l.numeroFactura);
    f.insert(QStringLiteral("CUENTA_CONTRAPARTIDA"), l.contrapartida.trimmed().isEmpty() ? QVariant() : QVariant(l.contrapartida.trimmed()));
    f.insert(QStringLiteral("BASE_IMPONIBLE"), moneda(l.baseImponible));
    f.insert(QStringLiteral("PORCENTAJE_IVA"), moneda(l.porcentajeIvaIrpf));
    f.insert(QStringLiteral("PORCENTAJE_RECA"), moneda(l.porcentajeRec));
    f.insert(QStringLiteral("CODSERIE"), serieOUna(l.codSerie));
    f.insert(QStringLiteral("TIPO"), l.tipo.trimmed().isEmpty() ? QVariant() : QVariant(l.tipo.trimmed()));
    f.insert(QStringLiteral("GASTOS_BASE"), moneda(l.gastosBase));
    f.insert(QStringLiteral("GASTOS_IVA"), moneda(l.gastosIva));
    f.insert(QStringLiteral("GASTOS_IRPF"), moneda(l.gastosIrpf));
    f.insert(QStringLiteral("GASTOS_TOTAL"), moneda(l.gastosTotal));
    f.insert(QStringLiteral("GASTOS_PROVEEDOR"), l.proveedor);
    f.insert(QStringLiteral("GASTOS_NIF"), l.proveedorNif);
    f.insert(QStringLiteral("DESCRIPCION_CUENTA"), descripcion ? descripcion(cuenta) : QString());
    f.insert(QStringLiteral("ANO"), fecha.year());
    f.insert(QStringLiteral("EJERCICIO_CONTABLE"), fecha.year());
    f.insert(QStringLiteral("ASIENTODIRECTO"), QStringLiteral("S"));
    for (const char* c : {"EXPEDIENTE_NUMERO", "CODCLIENTE", "CODEXPEDIENTE", "CODEXPE_CUENTA", "CODRECAUDACION", "COBRO_BASE"})
        f.insert(QString::fromLatin1(c), QVariant());
    return f;
}

RechazoAlta ValidarLinea(const QString& cuentaDebe, const QString& cuentaHaber, const QString& comentario)
{
    // The accounts are checked before the comment, so a line missing both is reported as missing
    // an account.
    if (CuentaVacia(cuentaDebe) && CuentaVacia(cuentaHaber)) return RechazoAlta::Cuenta;
    if (comentario.trimmed().isEmpty()) return RechazoAlta::Comentario;
    return RechazoAlta::Ninguno;
}

RechazoAlta ValidarAlta(const QDate& fecha, std::optional<int> ejercicio, const QString& cuentaDebe,
                        const QString& cuentaHaber, const QString& comentario)
{
    // The date is checked first, so a line outside the year is rejected for the date even when its
    // account and comment are also missing.
    if (!FechaEnEjercicio(fecha, ejercicio)) return RechazoAlta::Fecha;
    return ValidarLinea(cuentaDebe, cuentaHaber, comentario);
}

QString MensajeRechazo(RechazoAlta r)
{
    switch (r) {
    case RechazoAlta::Fecha: return kMsgFechaEjercicio;
    case RechazoAlta::Cuenta: return kMsgFaltaCuenta;
    case RechazoAlta::Comentario: return kMsgFaltaComentario;
    // Ninguno has no message and returns an empty string.
    case RechazoAlta::Ninguno: break;
    }
    return {};
}

// The comparison is exact Currency equality, with no tolerance: a one-cent difference blocks the
// save.
bool AsientoCuadrado(Currency debe, Currency haber) { return debe == haber; }

Currency MonedaDeValor(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return v.isNull() ? Currency() : Currency::deDouble(v.toDouble());
}
