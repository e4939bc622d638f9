// The one-time IBAN conversion; see traspaso.h.
#include "traspaso.h"

#include "core/data/dm.h"
#include "core/util/bancos.h"
#include "core/util/utilidades.h"

#include <vector>

namespace {

// Where each phase finds its rows: the table, its key and its account columns.
struct Origen {
    const char* titulo;
    const char* seleccion;
    const char* actualizacion;
};

const Origen origenes[TraspasoCCC::numFases] = {
    {"Conversión de clientes",
     "select codigo, banco,sucursal,dc,cuenta,iban from clientes c where ( (c.iban is null) or (c.iban='') ) and "
     "( ( c.cuenta <>'') and (c.cuenta is not null))",
     "update clientes set iban = :IBAN where codigo = :CLAVE"},
    {"Conversión de empresa",
     "select codigo, banco,sucursal,dc,cuenta,iban from empresa c where ( (c.iban is null) or (c.iban='') ) and "
     "( ( c.cuenta <>'') and (c.cuenta is not null))",
     "update empresa set iban = :IBAN where codigo = :CLAVE"},
    {"Conversión de recibos",
     "select c.codrecaudacion,c.cliente_banco,c.cliente_sucursal,c.cliente_dc,c.cliente_cuenta,c.cliente_iban from "
     "volunta c where ( (c.cliente_iban is null) or (c.cliente_iban='') ) and ( ( c.cliente_cuenta <>'') and "
     "(c.cliente_cuenta is not null))",
     "update volunta set cliente_iban = :IBAN where codrecaudacion = :CLAVE"},
    // The office has always known this phase by this caption.
    {"Conversión de profromas",
     "select c.codrecaudacion,c.cliente_banco,c.cliente_sucursal,c.cliente_dc,c.cliente_cuenta,c.cliente_iban from "
     "pre_volunta c where ( (c.cliente_iban is null) or (c.cliente_iban='') ) and ( ( c.cliente_cuenta <>'') and "
     "(c.cliente_cuenta is not null))",
     "update pre_volunta set cliente_iban = :IBAN where codrecaudacion = :CLAVE"},
};

struct Fila {
    QVariant clave;
    QString banco, sucursal, dc, cuenta;
};

// The rows of a phase are read whole before any is updated, so that the updates never run
// under the phase's own open cursor.
std::vector<Fila> leerFilas(Tdm& modulo, const char* sql)
{
    std::vector<Fila> filas;
    fb::Sentencia s(modulo.datos, modulo.transacion, QString::fromUtf8(sql));
    s.ejecutar();
    while (s.siguiente())
        filas.push_back({s.valor(0), s.valor(1).toString(), s.valor(2).toString(), s.valor(3).toString(),
                         s.valor(4).toString()});
    return filas;
}

} // namespace

QString TraspasoCCC::tituloFase(int fase)
{
    if (fase < 0 || fase >= numFases) return {};
    return QString::fromUtf8(origenes[fase].titulo);
}

QString TraspasoCCC::prefijoFila(const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta)
{
    return prefijoIBAN(banco, sucursal, dc, cuenta);
}

bool TraspasoCCC::pendiente(Tdm& modulo)
{
    const QVariant v = modulo.escalar(QStringLiteral("select norma_sepa from configuracion"));
    return Recortar(v.toString()) != QLatin1String("X");
}

TraspasoCCC::Resultado TraspasoCCC::ejecutar(Tdm& modulo, const Avisos& avisos)
{
    Resultado r;
    for (int fase = 0; fase < numFases; ++fase) {
        if (avisos.inicioFase) avisos.inicioFase(fase);
        UnidadTrabajo uow(modulo);
        const std::vector<Fila> filas = leerFilas(modulo, origenes[fase].seleccion);
        fb::Sentencia actualizar(modulo.datos, modulo.transacion, QString::fromUtf8(origenes[fase].actualizacion));
        for (const Fila& f : filas) {
            const QString prefijo = prefijoFila(f.banco, f.sucursal, f.dc, f.cuenta);
            if (prefijo.isEmpty()) {
                ++r.omitidas[fase];
            } else {
                actualizar.setParam(QStringLiteral("IBAN"), prefijo);
                actualizar.setParam(QStringLiteral("CLAVE"), f.clave);
                actualizar.ejecutar();
                ++r.convertidas[fase];
            }
            if (avisos.filaHecha) avisos.filaHecha();
        }
        uow.confirmar();
        if (avisos.finFase) avisos.finFase(fase);
    }

    // The configuration has one row; a database that lost it gets it back, or the conversion
    // would start again at every start.
    UnidadTrabajo uow(modulo);
    if (modulo.ejecutar(QStringLiteral("update configuracion set norma_sepa = 'X'")) == 0)
        modulo.ejecutar(QStringLiteral("insert into configuracion (norma_sepa) values ('X')"));
    uow.confirmar();
    return r;
}
