// The minimal main window: what its first show leaves on screen (caption, status panels, the
// fiscal year, the deferred work), its "Ficheros" commands, the change of user with the
// menus it withholds, and closing: children first, then the commit.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"
#include "core/shell/mainform.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "core/users/entrada.h"
#include "core/users/usuarios.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

namespace {

// A test database, closed, found through RutaDatos as the program finds its own.
struct Programa {
    // Each test gets its own database folder, so rows written here never reach another test.
    BaseDatosPrueba bd;
    std::unique_ptr<TMainForm> ventana;

    // Resets the globals the program reads at startup: RutaDatos, the loaded user in personal and
    // AplicacionIniciada. A previous test in the same process may have left them set.
    Programa()
    {
        // Leaves the folder closed, so the window opens its own connection, as the program would.
        bd.modulo().desconectar();
        RutaDatos = bd.carpeta();
        personal = {};
        AplicacionIniciada = 0;
    }
    // Writes through a connection of its own before the window starts.
    void preparar(const QStringList& sentencias)
    {
        // Uses a separate connection that is closed again before arrancar, so these statements are
        // already in the database when the window reads its configuration.
        Tdm t;
        t.conectar(bd.carpeta(), false);
        for (const QString& s : sentencias) t.ejecutar(s);
        t.desconectar();
    }
    // Startup is not finished when show returns. qWaitFor keeps processing events until
    // arranqueHecho turns true, and returns false after 10 s so that ASSERT_TRUE stops the test.
    bool arrancar()
    {
        ventana = std::make_unique<TMainForm>();
        ventana->show();
        return QTest::qWaitFor([&] { return ventana->arranqueHecho(); }, 10000);
    }
    // Returns the first action, anywhere under the window, whose text matches exactly, including
    // any '&'. Returns nullptr when none matches.
    QAction* accion(const QString& texto)
    {
        for (QAction* a : ventana->findChildren<QAction*>())
            if (a->text() == texto) return a;
        return nullptr;
    }
};

// The current year as text, in the form the caption and the fiscal-year panel show it.
QString anoActual() { return QString::number(QDate::currentDate().year()); }

// NUEVO_USUARIO supplies the new code. The row then gets the name, the hashed password and the
// OCULTAR_CONTABILIDAD flag that decides whether the menu named mnuContabilidad is enabled.
int crearUsuario(Tdm& t, const QString& nombre, const QString& clave, const QString& contabilidad)
{
    const int c = t.procedimiento("NUEVO_USUARIO").valor("CODIGO").toInt();
    t.ejecutar("UPDATE USUARIOS SET USUARIO = :U, ACCESO_CONTRASENA = :A, OCULTAR_CONTABILIDAD = :K WHERE CODIGO = :C",
               {{"U", nombre}, {"A", claves::hash(clave)}, {"K", contabilidad}, {"C", c}});
    return c;
}

// Registers an answer for the next TfrmEntrada. It types the credentials and presses Entrar, and
// vista records that the form was shown. The tests type lower case for users stored in upper case
// and still expect the login to succeed.
void entrarComo(const QString& usuario, const QString& clave, bool* vista)
{
    prueba::alAparecer<TfrmEntrada>(
        [=](TfrmEntrada* f) {
            QTest::keyClicks(f->edUsuario(), usuario);
            QTest::keyClicks(f->edContrasena(), clave);
            f->bEntrar()->click();
        },
        vista);
}

// A child that refuses every close request until dejar is set. It lets the tests hold up the main
// window's shutdown.
class Terca : public QWidget {
public:
    bool dejar = false;
    void closeEvent(QCloseEvent* e) override { dejar ? e->accept() : e->ignore(); }
};

} // namespace

TEST(VentanaPrincipal, PrimeraVistaDejaTodoEnSuSitio)
{
    Programa p;
    // With NORMA_SEPA set to 'N', the deferred startup work calls the setTraspasarCCC hook, which
    // this test counts.
    p.preparar({"UPDATE CONFIGURACION SET NORMA_SEPA = 'N'"});
    int conversiones = 0;
    setTraspasarCCC([&] { ++conversiones; });
    // Answers any message the startup may raise, so no modal dialog blocks the test.
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    TMainForm& w = *p.ventana;
    EXPECT_EQ(w.resultadoArranque(), ResultadoArranque::Iniciado);
    EXPECT_EQ(areaMdi(), w.area());
    EXPECT_EQ(w.windowTitle(), "PLEITORA Gestión de Expedientes Jurídicos | Ejercicio contable activo " + anoActual());
    EXPECT_EQ(EjercicioActivo, QDate::currentDate().year());
    const int anchos[5] = {220, 320, 250, 300, 50};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.panel(i)->width(), anchos[i]) << i;
    // The panel widths are 220, 320, 250 and 300, and the last panel is at least 50 because it
    // fills the rest of the bar.
    EXPECT_GE(w.panel(4)->width(), anchos[4]); // the last one reaches the right edge
    EXPECT_EQ(w.panel(0)->text(), "Gestión de Expedientes Jurídicos 7.0");
    EXPECT_EQ(w.panel(3)->text(), "USUARIO: ADMINISTRADOR");
    EXPECT_EQ(w.panel(4)->text(), "EJERCICIO CONTABLE: " + anoActual());
    EXPECT_EQ(w.Estado()->objectName(), "Estado");
    EXPECT_EQ(AplicacionIniciada, 1);
    // The deferred work runs once, from a one-shot 200 ms timer.
    EXPECT_TRUE(w.Reloj()->isSingleShot());
    EXPECT_EQ(w.Reloj()->interval(), 200);
    // The hook has to run once within 3 s. Waiting another 300 ms, longer than the 200 ms
    // interval, then shows it did not run a second time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return conversiones == 1; }, 3000));
    QTest::qWait(300);
    EXPECT_EQ(conversiones, 1);
    // The hook captures conversiones, a local variable. Clearing it keeps later tests from calling
    // into a finished stack frame.
    setTraspasarCCC(nullptr);

    // The menu: Ficheros > Gestion de accesos / usuarios > Alta de usuarios, Cambiar usuario, Salir.
    QMenu* ficheros = w.menuBar()->findChild<QMenu*>("mnuFicheros");
    ASSERT_TRUE(ficheros);
    EXPECT_EQ(ficheros->title(), "&Ficheros");
    QStringList entradas;
    for (QAction* a : ficheros->actions())
        if (!a->isSeparator()) entradas << a->text();
    EXPECT_EQ(entradas, QStringList({"Gestion de accesos / usuarios", "Cambiar usuario de acceso", "Salir"}));
    ASSERT_TRUE(ficheros->actions().first()->menu());
    EXPECT_EQ(ficheros->actions().first()->menu()->actions().first()->text(), "Alta de usuarios");
}

TEST(VentanaPrincipal, PanelDelEjercicio)
{
    // A closed year appends " *CERRADO*" to the panel and the caption. An inactive year leaves
    // both without a year and sets EjercicioActivo to 0.
    const struct { const char* sql; const char* panel; const char* titulo; int ejercicio; } casos[] = {
        {"UPDATE EJERCICIOS SET CERRADO = 'S'", "EJERCICIO CONTABLE: %1 *CERRADO*",
         "PLEITORA Gestión de Expedientes Jurídicos | Ejercicio contable activo %1 *CERRADO*", 1},
        {"UPDATE EJERCICIOS SET ACTIVADO = 'N'", "EJERCICIO CONTABLE: ",
         "PLEITORA Gestión de Expedientes Jurídicos | Ejercicio contable activo ", 0},
    };
    for (const auto& c : casos) {
        // A fresh Programa per case, because each startup leaves the globals set.
        Programa p;
        p.preparar({c.sql});
        Respuestas r;
        ASSERT_TRUE(p.arrancar());
        const QString ano = c.ejercicio ? anoActual() : QString();
        EXPECT_EQ(p.ventana->panel(4)->text(), QString(c.panel).arg(ano)) << c.sql;
        EXPECT_EQ(p.ventana->windowTitle(), QString(c.titulo).arg(ano)) << c.sql;
        EXPECT_EQ(EjercicioActivo, c.ejercicio ? QDate::currentDate().year() : 0);
    }
}

TEST(VentanaPrincipal, SalirPreguntaYConfirmaAlCerrar)
{
    Programa p;
    {
        Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    // Written through the program's own connection after startup. The final check reads it back to
    // prove that closing committed it.
    dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'Despacho Ruiz'");
    {
        // The first confirmation is answered No: the window stays visible and the connection stays
        // open.
        Respuestas r({mrNo});
        p.accion("Salir")->trigger();
        EXPECT_EQ(r.ultimo().texto, "¿Desea salir de la aplicación?");
        EXPECT_EQ(r.ultimo().tipo, int(mtConfirmacion));
        EXPECT_EQ(r.ultimo().botones, int(mbSi | mbNo));
    }
    EXPECT_TRUE(p.ventana->isVisible());
    EXPECT_TRUE(dm->conectado());
    {
        Respuestas r({mrSi});
        p.accion("Salir")->trigger();
    }
    EXPECT_FALSE(p.ventana->isVisible());
    // A Yes closes both the data connection and the report connection.
    EXPECT_FALSE(dm->datos.conectada());
    EXPECT_FALSE(dm->dbInformes.conectada());
    // Checks the committed value through a new connection, opened after the program has closed its
    // own.
    Tdm t;
    t.conectar(p.bd.carpeta(), false);
    EXPECT_EQ(t.escalar("SELECT NOMBRE FROM EMPRESA").toString(), "Despacho Ruiz");
    t.desconectar();
}

TEST(VentanaPrincipal, UnaHijaQueNoSeCierraDetieneLaSalida)
{
    Programa p;
    Respuestas r;
    ASSERT_TRUE(p.arrancar());
    auto* terca = new Terca;
    terca->setObjectName("frmTerca");
    auto* otra = new QWidget;
    otra->setObjectName("frmOtra");
    MostrarHija(terca);
    MostrarHija(otra);
    // frmOtra is closed even though frmTerca refuses. The main window then stays open and reports
    // false, and nothing is committed.
    EXPECT_FALSE(p.ventana->close());
    EXPECT_TRUE(p.ventana->isVisible());
    EXPECT_TRUE(dm->conectado()); // nothing committed or closed yet
    EXPECT_TRUE(FormularioAbierto("frmTerca"));
    EXPECT_FALSE(FormularioAbierto("frmOtra"));
    // Once the last child accepts, the same close succeeds and disconnects.
    terca->dejar = true;
    EXPECT_TRUE(p.ventana->close());
    EXPECT_FALSE(dm->conectado());
}

TEST(VentanaPrincipal, CambiarUsuarioDevuelveLosMenus)
{
    Programa p;
    {
        Tdm t;
        t.conectar(p.bd.carpeta(), false);
        // PEPE is stored with 'S' and LUIS with 'N'. The administrator gets a hashed password, so
        // startup asks for credentials.
        crearUsuario(t, "PEPE", "P", "S");
        crearUsuario(t, "LUIS", "L", "N");
        t.ejecutar("UPDATE USUARIOS SET ACCESO_CONTRASENA = :A WHERE CODIGO = 0", {{"A", claves::hash("ADMIN")}});
        t.desconectar();
    }
    // The window is created without arrancar, so the menu and the login answer are in place before
    // show.
    p.ventana = std::make_unique<TMainForm>();
    // The accounting menu arrives with the full main window; its permission rule is already here.
    QMenu* contabilidad = p.ventana->menuBar()->addMenu("Contabilidad");
    contabilidad->setObjectName("mnuContabilidad");
    bool vista = false;
    entrarComo("pepe", "p", &vista);
    Respuestas r;
    p.ventana->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.ventana->arranqueHecho(); }, 10000));
    EXPECT_TRUE(vista);
    EXPECT_EQ(p.ventana->panel(3)->text(), "USUARIO: PEPE");
    // PEPE's 'S' flag disables the accounting menu.
    EXPECT_FALSE(contabilidad->menuAction()->isEnabled());

    entrarComo("luis", "l", &vista);
    p.accion("Cambiar usuario de acceso")->trigger();
    EXPECT_TRUE(vista);
    EXPECT_EQ(p.ventana->panel(3)->text(), "USUARIO: LUIS");
    // Changing to LUIS, whose flag is 'N', enables the menu again: the rule is applied on each
    // change of user, not only at startup.
    EXPECT_TRUE(contabilidad->menuAction()->isEnabled());

    // Giving up the change of user ends the program.
    prueba::alAparecer<TfrmEntrada>([](TfrmEntrada* f) { f->bSalir()->click(); }, &vista);
    p.accion("Cambiar usuario de acceso")->trigger();
    EXPECT_TRUE(vista);
    EXPECT_FALSE(p.ventana->isVisible());
    EXPECT_FALSE(dm->conectado());
}

TEST(VentanaPrincipal, AccesoRechazadoAlArrancarCierra)
{
    Programa p;
    // The stored password 'X' makes startup ask for credentials, and the test leaves through
    // Salir.
    p.preparar({"UPDATE USUARIOS SET ACCESO_CONTRASENA = 'X' WHERE CODIGO = 0"});
    bool vista = false;
    prueba::alAparecer<TfrmEntrada>([](TfrmEntrada* f) { f->bSalir()->click(); }, &vista);
    Respuestas r; // no message of its own
    ASSERT_TRUE(p.arrancar());
    EXPECT_TRUE(vista);
    // The result is UsuarioRechazado. AplicacionIniciada stays 0 and the database is left closed.
    EXPECT_EQ(p.ventana->resultadoArranque(), ResultadoArranque::UsuarioRechazado);
    EXPECT_FALSE(p.ventana->isVisible());
    EXPECT_EQ(AplicacionIniciada, 0);
    EXPECT_FALSE(dm->conectado());
}

TEST(VentanaPrincipal, AltaDeUsuariosRespetaElPermiso)
{
    Programa p;
    p.preparar({"UPDATE USUARIOS SET OCULTARPRIVILEGIOS = 'S' WHERE CODIGO = 0"});
    {
        Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    personal.OcultarPrivilegios = "S"; // code 0 always loads as 'N': another user's flag
    Respuestas r({mrOk});
    p.accion("Alta de usuarios")->trigger();
    // Exactly one message, shown with mrOk, and no user form is opened.
    EXPECT_EQ(r.textos(), QStringList{"No tiene derechos para poder acceder a esta zona"});
}
