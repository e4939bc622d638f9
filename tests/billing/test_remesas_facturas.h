// Issued invoices for the remittance tests, written straight into VOLUNTA (with their clients),
// each fixture committed as a unit of work of the workstation given.
#pragma once

#include "core/data/dm.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace remesas_prueba {

struct Factura {
    int codigo;
    const char* cliente;          // CLIENTE_APEYNOM
    double total;                 // EUROTOTAL
    double cobrado = 0;           // AEUROIMPORTE
    const char* banco = "2100";   // CLIENTE_BANCO (nullptr: null)
    int remesa = 0;               // CODREMESA_BANCARIA (0: none)
    const char* devuelto = "N";
    int serie = 1;
    const char* marca = "N";
};

// The client every invoice is issued to.
inline void clienteBase(Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CUENTACONTABLE) VALUES (1, 'CLIENTE DE PRUEBA', '430-0000001')");
    u.confirmar();
}

// Writes the invoice without a unit of its own (inside the caller's).
inline void escribirFactura(const Factura& f, Tdm& m = *dm)
{
    m.ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODCLIENTE, CLIENTE_APEYNOM, CLIENTE_BANCO, CLIENTE_SUCURSAL, CLIENTE_DC, "
               "CLIENTE_CUENTA, EUROTOTAL, AEUROIMPORTE, CODREMESA_BANCARIA, DEVUELTO, CODSERIE, ULTFACTURA, FECHAEMISION, "
               "ANOEMISION, MARCA, CUENTA_CLIENTE, CODUSUARIO) VALUES (:C, 1, :N, :B, '0001', '45', '1234567890', :T, :A, :R, :D, "
               ":S, :F, :E, :AN, :M, '430-0000001', 0)",
               {{"C", f.codigo},
                {"N", QString::fromUtf8(f.cliente)},
                {"B", f.banco ? QVariant(QString::fromUtf8(f.banco)) : QVariant()},
                {"T", f.total},
                {"A", f.cobrado},
                {"R", f.remesa ? QVariant(f.remesa) : QVariant()},
                {"D", QString::fromUtf8(f.devuelto)},
                {"S", f.serie},
                {"F", QString::number(f.codigo).rightJustified(10, '0')},
                {"E", QDate::currentDate()},
                {"AN", QDate::currentDate().year()},
                {"M", QString::fromUtf8(f.marca)}});
}

inline void facturas(std::initializer_list<Factura> lista, Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    for (const Factura& f : lista) escribirFactura(f, m);
    u.confirmar();
}

// A remittance row written directly (applied or not).
inline void remesa(int codigo, const char* aplicado = "N", Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    m.ejecutar("INSERT INTO REMESAS_BANCARIAS (CODIGO, TEXTO, FECHAEMISION, FECHACARGO, APLICADO_DOMI) "
               "VALUES (:C, 'REMESA DE PRUEBA', 'TODAY', 'TODAY', :A)",
               {{"C", codigo}, {"A", QString::fromUtf8(aplicado)}});
    u.confirmar();
}

inline QVariant remesaDe(int factura, Tdm& m = *dm)
{
    return m.escalar("SELECT CODREMESA_BANCARIA FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", factura}});
}

} // namespace remesas_prueba
