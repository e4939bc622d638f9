// Small record windows on each base window class, over real tables that other tables refer to
// (so that the database refuses some deletes), for the base-window tests.
//   TfrmHijoM, TfrmHijoClientes     opposing parties (CLIENTES_CON, linked to case files)
//   TfrmHijoModal, TfrmHijoMIguala  procedure types (TIPO_PROCEDIMIENTOS, used by case files)
//   TfrmHijo3M, TfrmHijoMExp        matter types (TIPO_ASUNTO, used by case files)
// Each has a text box on the table's name column and a second data set qryNotas over the visit
// types, to see what closing does with the pending changes of every data set of a window.
#pragma once

#include "core/bases/frmhijos.h"
#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/rejilladatos.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace ejemplo {

struct Tabla {
    QString nombre, campo, procedimiento;
};

inline Tabla tablaDe(VarianteRegistro v)
{
    switch (v) {
    case VarianteRegistro::HijoM:
    case VarianteRegistro::HijoClientes:
        return {QStringLiteral("CLIENTES_CON"), QStringLiteral("APEYNOM"), QStringLiteral("CODCLIENTE_CON")};
    case VarianteRegistro::HijoModal:
    case VarianteRegistro::HijoMIguala:
        return {QStringLiteral("TIPO_PROCEDIMIENTOS"), QStringLiteral("DESCRIPCION"), QStringLiteral("CODTIPOPROCEDIMIENTO")};
    case VarianteRegistro::Hijo3M:
    case VarianteRegistro::HijoMExp:
        return {QStringLiteral("TIPO_ASUNTO"), QStringLiteral("DESCRIPCION"), QStringLiteral("CODTIPOASUNTO")};
    }
    return {};
}

// The codes of the seeded rows of every table: "REFERIDO" is used by a case file, "LIBRE" is not.
struct Semilla {
    QMap<QString, int> referido, libre;
};

inline Semilla sembrar()
{
    Semilla s;
    for (const VarianteRegistro v : {VarianteRegistro::HijoM, VarianteRegistro::HijoModal, VarianteRegistro::Hijo3M}) {
        const Tabla tabla = tablaDe(v);
        for (const char* texto : {"REFERIDO", "LIBRE"}) {
            const int codigo = dm->nuevoCodigo(tabla.procedimiento);
            dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, %2) VALUES (:c, :t)").arg(tabla.nombre, tabla.campo),
                         {{"c", codigo}, {"t", QString::fromLatin1(texto)}});
            (QLatin1String(texto) == QLatin1String("LIBRE") ? s.libre : s.referido)[tabla.nombre] = codigo;
        }
    }
    const int expediente = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO) "
                 "VALUES (:c, 1, 2024, :a, :p)",
                 {{"c", expediente}, {"a", s.referido["TIPO_ASUNTO"]}, {"p", s.referido["TIPO_PROCEDIMIENTOS"]}});
    dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODIGO, CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (1, :e, :c, 'S')",
                 {{"e", expediente}, {"c", s.referido["CLIENTES_CON"]}});
    return s;
}

template <class Base>
class Ventana : public Base {
public:
    // vacia: the list shows no row.
    Ventana(const Tabla& tabla, bool vacia)
    {
        this->setObjectName(QStringLiteral("frmEjemplo"));
        this->setWindowTitle(QStringLiteral("Ejemplo"));
        edTexto = new QLineEdit(this->panel());
        edTexto->setObjectName(QStringLiteral("edTexto"));
        if (!this->panel()->layout()) new QVBoxLayout(this->panel());
        this->panel()->layout()->addWidget(edTexto);

        this->qryDatos->setSql(QStringLiteral("SELECT * FROM %1 %2 ORDER BY CODIGO").arg(tabla.nombre, vacia ? QStringLiteral("WHERE CODIGO < 0") : QString()));
        this->qryDatos->setTablaActualizacion(tabla.nombre);
        this->spCodigo->setProcedimiento(tabla.procedimiento);
        auto* enlazador = new Enlazador(this->qryDatos, this);
        enlazador->enlazar(edTexto, tabla.campo);

        qryNotas = new Consulta(this, QStringLiteral("qryNotas"));
        qryNotas->setSql(QStringLiteral("SELECT * FROM TIPOS_VISITAS ORDER BY CODIGO"));
        qryNotas->setEnCache(true);
        qryNotas->setTablaActualizacion(QStringLiteral("TIPOS_VISITAS"));

        this->resize(520, 320);
        this->qryDatos->abrir();
        qryNotas->abrir();
    }

    QLineEdit* edTexto = nullptr;
    Consulta* qryNotas = nullptr;
};

// What the tests reach of any of the example windows, whatever its base.
struct Ejemplo {
    VarianteRegistro variante{};
    QPointer<QDialog> ventana;
    Consulta* qry = nullptr;
    Consulta* notas = nullptr;
    QLineEdit* edTexto = nullptr;
    RejillaDatos* rejilla = nullptr; // TfrmHijo3M only
    std::function<int()> mostrar;
    std::function<QAction*(const QString&)> boton;
    std::function<QAction*(RolBoton)> botonRol;
    std::function<bool()> enEdicion;

    const PoliticaRegistro& politica() const { return politicaRegistro(variante); }
    // Closes the window as the user does (its frame inside the main window).
    void cerrar()
    {
        if (!ventana) return;
        if (auto* sw = qobject_cast<QMdiSubWindow*>(ventana->parentWidget())) sw->close();
        else ventana->close();
    }
    bool abierta() const { return ventana && ventana->isVisible(); }
};

template <class Base>
Ejemplo hacer(VarianteRegistro v, bool vacia)
{
    auto* w = new Ventana<Base>(tablaDe(v), vacia);
    Ejemplo e;
    e.variante = v;
    e.ventana = w;
    e.qry = w->qryDatos;
    e.notas = w->qryNotas;
    e.edTexto = w->edTexto;
    if constexpr (std::is_same_v<Base, TfrmHijo3M>) e.rejilla = w->grDatos;
    e.mostrar = [w] { return w->mostrar(); };
    e.boton = [w](const QString& n) { return w->boton(n); };
    e.botonRol = [w](RolBoton r) { return w->boton(r); };
    e.enEdicion = [w] { return w->enEdicion(); };
    return e;
}

inline Ejemplo crear(VarianteRegistro v, bool vacia = false)
{
    switch (v) {
    case VarianteRegistro::HijoM: return hacer<TfrmHijoM>(v, vacia);
    case VarianteRegistro::HijoModal: return hacer<TfrmHijoModal>(v, vacia);
    case VarianteRegistro::Hijo3M: return hacer<TfrmHijo3M>(v, vacia);
    case VarianteRegistro::HijoMExp: return hacer<TfrmHijoMExp>(v, vacia);
    case VarianteRegistro::HijoClientes: return hacer<TfrmHijoClientes>(v, vacia);
    case VarianteRegistro::HijoMIguala: return hacer<TfrmHijoMIguala>(v, vacia);
    }
    return {};
}

} // namespace ejemplo
