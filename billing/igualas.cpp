// Retainers and invoice records without a case file; see igualas.h.
#include "igualas.h"

#include "billing/unidadfacturacion.h"
#include "core/util/utilidades.h"

#include <QDateTime>
#include <QTime>

namespace igualas {

// ---------------------------------------------------------------- months

const QStringList& Meses()
{
    // Built once, on the first call, and kept for the program's life, so the reference returned
    // stays valid; index 0 is "Enero", so month n sits at index n - 1.
    static const QStringList meses{QStringLiteral("Enero"),      QStringLiteral("Febrero"), QStringLiteral("Marzo"),
                                   QStringLiteral("Abril"),      QStringLiteral("Mayo"),    QStringLiteral("Junio"),
                                   QStringLiteral("Julio"),      QStringLiteral("Agosto"),  QStringLiteral("Septiembre"),
                                   QStringLiteral("Octubre"),    QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
    return meses;
}

// A number outside 1..12, such as 0 or 13, returns an empty string before at() is reached, so no
// index outside 0..11 is ever asked for.
QString NombreMes(int mes) { return mes >= 1 && mes <= 12 ? Meses().at(mes - 1) : QString(); }

int NumeroMes(const QString& nombre)
{
    // The name is passed through Recortar before it is compared, and the comparison ignores case,
    // so " marzo " gives 3. A name that matches none of the twelve falls through to 0.
    const QString n = Recortar(nombre);
    for (int i = 0; i < 12; ++i)
        if (Meses().at(i).compare(n, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

QList<MesIguala> CalendarioIguala(const QDate& inicio, const QDate& fin, int periodo)
{
    QList<MesIguala> r;
    // A missing date or a period outside 1..999 returns the empty list. A fin in an earlier month
    // than inicio's also returns it, because the loop condition fails at the first test.
    if (!inicio.isValid() || !fin.isValid() || periodo < 1 || periodo > 999) return r;
    // Months counted from year 0, so that the period carries whole years by itself.
    const long long ultimo = fin.year() * 12LL + (fin.month() - 1);
    // With inicio 15.11.2023, fin 01.03.2024 and periodo 2, the start is 2023*12+10 = 24286 and
    // ultimo is 2024*12+2 = 24290. The loop takes m = 24286, 24288 and 24290, which give 2023/11,
    // 2024/1 and 2024/3; the days take no part.
    for (long long m = inicio.year() * 12LL + (inicio.month() - 1); m <= ultimo; m += periodo)
        r.append({static_cast<int>(m / 12), static_cast<int>(m % 12) + 1});
    return r;
}

void GeneraMeses(Tdm& modulo, int codIguala, const QDate& inicio, const QDate& fin, int periodo)
{
    const QVariantMap clave{{QStringLiteral("codiguala"), codIguala}};
    // Only the rows not yet invoiced are deleted, so months that no longer fit the new dates or
    // period go away, while invoiced months stay whatever the calendar now says.
    modulo.ejecutar(QStringLiteral("delete from IGUALA_MESES where codiguala =:codiguala and facturado='N'"), clave);
    for (const MesIguala& m : CalendarioIguala(inicio, fin, periodo)) {
        QVariantMap p = clave;
        p.insert(QStringLiteral("mes"), NombreMes(m.mes));
        p.insert(QStringLiteral("ano"), m.ano);
        const int hay = modulo
                            .escalar(QStringLiteral("select count(*) from iguala_meses m where m.codiguala =:codiguala and "
                                                    "m.mes =:mes and m.ano =:ano"),
                                     p)
                            .toInt();
        // After the delete, the only rows left are invoiced months, so a count above 0 means the
        // month is already invoiced and must not get a second row.
        if (hay > 0) continue;
        // Each inserted row draws its own key from CODIGUALAMESES.
        p.insert(QStringLiteral("CODIGO"), modulo.nuevoCodigo(QStringLiteral("CODIGUALAMESES")));
        p.insert(QStringLiteral("FACTURADO"), QStringLiteral("N"));
        modulo.ejecutar(QStringLiteral("INSERT INTO IGUALA_MESES (CODIGO, CODIGUALA, MES, ANO, FACTURADO) VALUES (:CODIGO, "
                                       ":codiguala, :mes, :ano, :FACTURADO)"),
                        p);
    }
}

// ---------------------------------------------------------------- records

QString Tabla(Ficha ficha) { return ficha == Ficha::Iguala ? QStringLiteral("IGUALAS") : QStringLiteral("FACTURAS"); }

int NumeroSiguiente(Tdm& modulo, Ficha ficha, int ano)
{
    // The number comes from the NUMERO output of the stored procedure, with the table name and
    // year as its inputs.
    return modulo
        .procedimiento(QStringLiteral("NUMERO_REGISTRO"), {{QStringLiteral("TABLA"), Tabla(ficha)}, {QStringLiteral("ANO"), ano}})
        .valor(QStringLiteral("NUMERO"))
        .toInt();
}

int NumeroPropuesto(Tdm& modulo, Ficha ficha, int ano)
{
    // The table name that goes into the statement can only be "IGUALAS" or "FACTURAS", from Tabla.
    // When a year has no rows and escalar hands back a null, toInt turns it into 0, so the
    // proposal is 1.
    return modulo.escalar(QStringLiteral("SELECT MAX(NUMERO) FROM %1 WHERE ANO =:ANO ").arg(Tabla(ficha)), {{QStringLiteral("ANO"), ano}})
               .toInt()
           + 1;
}

bool NumeroOcupado(Tdm& modulo, Ficha ficha, int ano, int numero, int codigo)
{
    // CODIGO <> :CODIGO leaves out the record being saved, so saving a record again with its own
    // number does not count as a clash.
    return modulo
               .escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ANO = :ANO AND NUMERO = :NUMERO AND CODIGO <> :CODIGO").arg(Tabla(ficha)),
                        {{QStringLiteral("ANO"), ano}, {QStringLiteral("NUMERO"), numero}, {QStringLiteral("CODIGO"), codigo}})
               .toInt()
           > 0;
}

int FacturasGeneradas(Tdm& modulo, int codigo)
{
    return modulo.escalar(QStringLiteral("select count(*) from volunta v where v.codiguala =:codigo "), {{QStringLiteral("codigo"), codigo}})
        .toInt();
}

namespace {

bool esEntero(const QString& texto, int minimo, int maximo)
{
    bool ok = false;
    // toInt fails on empty text, on text that is not a number such as "12a", and on values too
    // large for an int; in each case ok stays false. Both bounds are inclusive.
    const int n = Recortar(texto).toInt(&ok);
    return ok && n >= minimo && n <= maximo;
}

} // namespace

std::optional<Aviso> ComprobarFicha(const DatosFicha& d)
{
    // The first check that fails wins, and its box takes the focus. A record that is not a
    // retainer stops after the year check.
    if (!d.hayCliente) return Aviso{kDebeCliente, Caja::Cliente};
    if (!esEntero(d.numero, 1, 2147483647)) return Aviso{kDebeNumero, Caja::Numero};
    if (!esEntero(d.ano, 1, 9999)) return Aviso{kDebeAno, Caja::Ano};
    if (!d.esIguala) return std::nullopt;
    // This check runs only when both dates are valid, so a missing date passes it.
    if (d.inicio.isValid() && d.fin.isValid() && d.fin < d.inicio) return Aviso{kFechaFinal, Caja::FechaFin};
    if (!esEntero(d.periodo, 1, 999)) return Aviso{kDebePeriodo, Caja::Periodo};
    return std::nullopt;
}

int AltaConcepto(Tdm& modulo, int codigo, const conceptos::Concepto& c, const QString& veces)
{
    const conceptos::Reparto r = conceptos::Repartir(c.tipo, c.importe);
    // The accounts are stored only when conCuentas is set; otherwise both get an empty string.
    const auto cuenta = [&c](const QString& t) { return c.conCuentas ? Recortar(t) : QString(); };
    int clave = 0;
    // The key is drawn and the row is inserted inside the same unit of work, and clave is captured
    // by reference so that it can be returned afterwards.
    facturacion::EnUnidad(modulo, [&] {
        clave = modulo.nuevoCodigo(QStringLiteral("CODCUENTAS"));
        // CODEXPEDIENTE is written as NULL, so these entries belong to no case file. A FECHA that
        // is not valid goes in as null, and a valid one as midnight. An empty veces is stored as
        // null, not as "".
        modulo.ejecutar(QStringLiteral("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, "
                                       "SALIDA, FACTURAR, FACTURADO, FECHA, CONTRAPARTIDA, CUENTA_PROVISION, FACTURAR_VECES) VALUES "
                                       "(:CODIGO, NULL, :CODIGUALA, :TIPO, :DESCRIPCION, :ENTRADA, :SALIDA, :FACTURAR, 'N', :FECHA, "
                                       ":CONTRAPARTIDA, :CUENTA_PROVISION, :FACTURAR_VECES)"),
                        {{QStringLiteral("CODIGO"), clave},
                         {QStringLiteral("CODIGUALA"), codigo},
                         {QStringLiteral("TIPO"), Recortar(c.tipo)},
                         {QStringLiteral("DESCRIPCION"), Recortar(c.descripcion)},
                         {QStringLiteral("ENTRADA"), QVariant::fromValue(r.entrada)},
                         {QStringLiteral("SALIDA"), QVariant::fromValue(r.salida)},
                         {QStringLiteral("FACTURAR"), c.facturar ? QStringLiteral("S") : QStringLiteral("N")},
                         {QStringLiteral("FECHA"), c.fecha.isValid() ? QVariant(QDateTime(c.fecha, QTime(0, 0))) : QVariant()},
                         {QStringLiteral("CONTRAPARTIDA"), cuenta(c.contrapartida)},
                         {QStringLiteral("CUENTA_PROVISION"), cuenta(c.cuentaProvision)},
                         {QStringLiteral("FACTURAR_VECES"), veces.isEmpty() ? QVariant() : QVariant(veces)}});
    });
    return clave;
}

int ImportarActuaciones(Tdm& modulo, int codCliente, int codIguala)
{
    int importadas = 0;
    facturacion::EnUnidad(modulo, [&] {
        // The count is read from the IMPORTADAS output inside the unit of work and handed out
        // through the reference capture.
        importadas = modulo
                         .procedimiento(QStringLiteral("IMPORTAR_ACTUACIONES2"),
                                        {{QStringLiteral("CODCLIENTE"), codCliente}, {QStringLiteral("CODIGUALA"), codIguala}})
                         .valor(QStringLiteral("IMPORTADAS"))
                         .toInt();
    });
    return importadas;
}

QString TextoNumeroRepetido(Ficha ficha, int numero, int ano)
{
    // %1 is the number and %2 the year, so 15 and 2024 give "…número 15/2024".
    return (ficha == Ficha::Iguala ? QStringLiteral("Ya existe otra iguala con el número %1/%2")
                                   : QStringLiteral("Ya existe otro registro de facturas con el número %1/%2"))
        .arg(numero)
        .arg(ano);
}

QString TextoNumeroCambiado(Ficha ficha, int anterior, int nuevo, int ano)
{
    // %3 is used twice. The arg() calls fill anterior, nuevo and ano in that order, so 7, 8 and
    // 2024 give "El número 7/2024 … número 8/2024".
    return (ficha == Ficha::Iguala ? QStringLiteral("El número %1/%3 lo ha tomado otra iguala mientras tanto: esta iguala se ha "
                                                    "grabado con el número %2/%3")
                                   : QStringLiteral("El número %1/%3 lo ha tomado otro registro mientras tanto: este registro se "
                                                    "ha grabado con el número %2/%3"))
        .arg(anterior)
        .arg(nuevo)
        .arg(ano);
}

} // namespace igualas
