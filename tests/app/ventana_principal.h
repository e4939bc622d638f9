// What the main window tests share: a test database the window finds through RutaDatos as the
// program finds its own, a program folder of its own, the window started as the program starts
// it, child windows that refuse or accept to close, and users to log in as.
#pragma once

#include "support/entorno.h"
#include "support/modales.h"

#include "core/data/dm.h"
#include "app/mainform.h"
#include "core/state/globales.h"
#include "core/users/entrada.h"
#include "core/users/usuarios.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace prueba {

struct Programa {
    BaseDatosPrueba bd;
    std::unique_ptr<TMainForm> ventana;

    Programa()
    {
        bd.modulo().desconectar();
        RutaDatos = bd.carpeta();
        RutaCompartida = bd.carpeta();
        RutaAplicacion = bd.carpeta() + QStringLiteral("/app");
        RutaAplicacionBase = RutaAplicacion;
        QDir().mkpath(RutaAplicacion);
        personal = {};
        AplicacionIniciada = 0;
    }
    // Writes through a connection of its own before the window starts.
    void preparar(const QStringList& sentencias)
    {
        Tdm t;
        t.conectar(bd.carpeta(), false);
        for (const QString& s : sentencias) t.ejecutar(s);
        t.desconectar();
    }
    bool arrancar()
    {
        ventana = std::make_unique<TMainForm>();
        ventana->show();
        return QTest::qWaitFor([&] { return ventana->arranqueHecho(); }, 10000);
    }
    // The first action with that caption (menus, bars or navigation pane).
    QAction* accion(const QString& texto)
    {
        for (QAction* a : ventana->findChildren<QAction*>())
            if (a->text() == texto) return a;
        return nullptr;
    }
    // The command's menu action.
    QAction* orden(const QString& objeto) { return ventana->acciones(objeto).value(0); }
};

// A child window whose close question is answered No until told otherwise.
class Terca : public QWidget {
public:
    bool dejar = false;
    int preguntas = 0;
    void closeEvent(QCloseEvent* e) override
    {
        ++preguntas;
        dejar ? e->accept() : e->ignore();
    }
};

inline int crearUsuario(Tdm& t, const QString& nombre, const QString& clave, const QString& contabilidad)
{
    const int c = t.procedimiento("NUEVO_USUARIO").valor("CODIGO").toInt();
    t.ejecutar("UPDATE USUARIOS SET USUARIO = :U, ACCESO_CONTRASENA = :A, OCULTAR_CONTABILIDAD = :K WHERE CODIGO = :C",
               {{"U", nombre}, {"A", claves::hash(clave)}, {"K", contabilidad}, {"C", c}});
    return c;
}

// Logs in through the log-in window as soon as it shows.
inline void entrarComo(const QString& usuario, const QString& clave, bool* vista)
{
    alAparecer<TfrmEntrada>(
        [=](TfrmEntrada* f) {
            QTest::keyClicks(f->edUsuario(), usuario);
            QTest::keyClicks(f->edContrasena(), clave);
            f->bEntrar()->click();
        },
        vista);
}

} // namespace prueba
