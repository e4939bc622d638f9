// Log-in and the logged-in user's record: the automatic entries of the principal user, the
// log-in window (wrong password, giving up, its keys), the flags that reach `personal`, user 0
// always loading as the administrator, and old plain passwords turned into hashes.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"
#include "core/state/globales.h"
#include "core/users/entrada.h"
#include "core/users/usuarios.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#include <functional>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

namespace {

// A user row: a name, a stored password (a hash or an old plain value, or NULL) and flags.
int crearUsuario(const QVariant& nombre, const QVariant& acceso, const QVariantMap& flags = {})
{
    // The new row's code comes from the CODIGO output of the NUEVO_USUARIO procedure. The name and
    // stored password are then written to that code as bound values, so a null QVariant stores
    // NULL in the column.
    const int codigo = dm->procedimiento("NUEVO_USUARIO").valor("CODIGO").toInt();
    dm->ejecutar("UPDATE USUARIOS SET USUARIO = :U, ACCESO_CONTRASENA = :A WHERE CODIGO = :C",
                 {{"U", nombre}, {"A", acceso}, {"C", codigo}});
    // Each flag key is spliced into the SQL as a column name, one UPDATE per flag, and only the
    // value is bound. The keys must therefore be real column names of USUARIOS.
    for (auto it = flags.begin(); it != flags.end(); ++it)
        dm->ejecutar(QString("UPDATE USUARIOS SET %1 = :V WHERE CODIGO = :C").arg(it.key()), {{"V", it.value()}, {"C", codigo}});
    return codigo;
}

// Storing a hash gives user 0 a password. The tests then expect the log-in window to appear,
// unlike Usuario0SinClaveEntraSinDialogo, where user 0 has none.
void claveDeUsuario0(const QString& clave)
{
    dm->ejecutar("UPDATE USUARIOS SET ACCESO_CONTRASENA = :A WHERE CODIGO = 0", {{"A", claves::hash(clave)}});
}

// Arranges for the action to run on the log-in window once it shows. The tests then check *vista
// to know the window was really shown before judging the result.
void alAparecer(std::function<void(TfrmEntrada*)> accion, bool* vista)
{
    prueba::alAparecer<TfrmEntrada>(std::move(accion), vista);
}

// keyClicks appends to whatever the fields already hold. Repeated calls on one window therefore
// rely on a failed try leaving both fields empty, which ClaveIncorrectaSeRechazaYLaVentanaSigue
// checks.
void entrar(TfrmEntrada* f, const QString& usuario, const QString& clave)
{
    f->edUsuario()->setFocus();
    QTest::keyClicks(f->edUsuario(), usuario);
    QTest::keyClicks(f->edContrasena(), clave);
    f->bEntrar()->click();
}

// The order here is the order of kAdministrador and of the expected list in
// LasMarcasLleganAPersonal. Reordering one without the others breaks those comparisons.
QStringList flagsDe(const TRegistroPersonal& p)
{
    return {p.Administrador, p.SoloSuAgenda, p.solosusexpedientes, p.OcultarPrivilegios, p.OcultarConfiguracion,
            p.OcultarTablas, p.OcultarFacturacion, p.OcultarDisenoPlantillas, p.OcultarDisenoFacturas,
            p.ocultarHacerFacturas, p.ocultar_contabilidad};
}

// The administrator has Administrador set to "S" and every one of the ten restricting flags set to
// "N".
const QStringList kAdministrador{"S", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N"};

} // namespace

TEST(Acceso, Usuario0SinClaveEntraSinDialogo)
{
    BaseDatosPrueba bd;
    crearUsuario("PEPE", claves::hash("x")); // other users with passwords do not matter
    // personal is global state. It is cleared so that a user loaded by an earlier test cannot make
    // these checks pass.
    personal = {};
    // No scripted answers are given, so this run expects no message box at all.
    Respuestas r; // no message, no window
    ASSERT_TRUE(ValidarUsuario());
    EXPECT_EQ(personal.CodUsuario, 0);
    EXPECT_EQ(personal.Usuario, "ADMINISTRADOR");
    EXPECT_EQ(flagsDe(personal), kAdministrador);
}

TEST(Acceso, NingunUsuarioConNombreEntraComoUsuario0)
{
    BaseDatosPrueba bd;
    claveDeUsuario0("CLAVE");
    crearUsuario(QVariant(), claves::hash("x"));
    crearUsuario("", claves::hash("y"));
    // With user 0 nameless and the other rows named NULL or empty, ValidarUsuario shows no window
    // even though user 0 has a password. It still loads code 0 under the name ADMINISTRADOR.
    dm->ejecutar("UPDATE USUARIOS SET USUARIO = NULL WHERE CODIGO = 0");
    personal = {};
    Respuestas r;
    ASSERT_TRUE(ValidarUsuario());
    EXPECT_EQ(personal.CodUsuario, 0);
    EXPECT_EQ(personal.Usuario, "ADMINISTRADOR");
}

TEST(Acceso, Usuario0ConClavePasaPorElDialogoYSigueSiendoAdministrador)
{
    BaseDatosPrueba bd;
    claveDeUsuario0("Secreta");
    // Whatever the row says, code 0 is the administrator with every permission.
    dm->ejecutar("UPDATE USUARIOS SET ADMINISTRADOR = 'N', OCULTARTABLAS = 'S', OCULTAR_CONTABILIDAD = 'S' WHERE CODIGO = 0");
    bool vista;
    // The lower-case password still matches the hash of "Secreta". Hashed passwords compare
    // case-insensitively, as the Claves test shows for "año 2024".
    alAparecer([](TfrmEntrada* f) { entrar(f, "administrador", "secreta"); }, &vista); // typed lower-case
    Respuestas r;
    ASSERT_TRUE(ValidarUsuario());
    EXPECT_TRUE(vista);
    EXPECT_EQ(personal.CodUsuario, 0);
    EXPECT_EQ(personal.Usuario, "ADMINISTRADOR");
    EXPECT_EQ(flagsDe(personal), kAdministrador);
}

TEST(Acceso, ClaveIncorrectaSeRechazaYLaVentanaSigue)
{
    BaseDatosPrueba bd;
    claveDeUsuario0("BUENA");
    const int pepe = crearUsuario("PEPE", claves::hash("PEPA"));
    bool vista;
    QString usuarioTrasFallo = "?", claveTrasFallo = "?";
    bool focoEnUsuario = false;
    alAparecer(
        [&](TfrmEntrada* f) {
            entrar(f, "PEPE", "MALA");
            usuarioTrasFallo = f->edUsuario()->text();
            claveTrasFallo = f->edContrasena()->text();
            focoEnUsuario = f->focusWidget() == f->edUsuario();
            entrar(f, "ADMINISTRADOR", "PEPA"); // another user's password is no good either
            entrar(f, "PEPE", "PEPA");
        },
        &vista);
    // Two OK answers are scripted, one for each "Contraseña incorrecta" message of the two failed
    // tries.
    Respuestas r({mrOk, mrOk});
    ASSERT_TRUE(ValidarUsuario());
    ASSERT_TRUE(vista);
    EXPECT_EQ(r.textos(), QStringList({"Contraseña incorrecta", "Contraseña incorrecta"}));
    EXPECT_EQ(r.ultimo().tipo, int(mtAtencion));
    EXPECT_EQ(r.ultimo().botones, int(mbOk));
    // After a failure both fields are cleared and focus returns to the user field. This is what
    // lets the later entrar calls type into empty fields.
    EXPECT_EQ(usuarioTrasFallo, "");
    EXPECT_EQ(claveTrasFallo, "");
    EXPECT_TRUE(focoEnUsuario);
    EXPECT_EQ(personal.CodUsuario, pepe);
    EXPECT_EQ(personal.Usuario, "PEPE");
}

TEST(Acceso, SalirOCerrarRechazan)
{
    BaseDatosPrueba bd;
    claveDeUsuario0("BUENA");
    for (int modo = 0; modo < 2; ++modo) {
        bool vista;
        // Mode 0 presses Salir and mode 1 closes the window. Either way ValidarUsuario must return
        // false.
        alAparecer([modo](TfrmEntrada* f) { modo == 0 ? f->bSalir()->click() : (void)f->close(); }, &vista);
        Respuestas r;
        EXPECT_FALSE(ValidarUsuario()) << modo;
        EXPECT_TRUE(vista);
    }
}

TEST(Acceso, TeclasDeLaContrasena)
{
    BaseDatosPrueba bd;
    claveDeUsuario0("ABC");
    bool vista;
    QString tecleado;
    alAparecer(
        [&](TfrmEntrada* f) {
            QTest::keyClicks(f->edUsuario(), "administrador");
            QTest::keyClick(f->edUsuario(), Qt::Key_Return); // goes on to the password
            // Return in the user field moved focus to the password field, so typing into
            // focusWidget reaches edContrasena.
            QTest::keyClicks(f->focusWidget(), "abd");
            QTest::keyClick(f->edContrasena(), Qt::Key_Space); // rubs out the "d"
            QTest::keyClicks(f->edContrasena(), "c");
            // Worked trace: "abd", then Space removes "d" leaving "ab", then "c" gives "abc". The
            // field shows it upper-cased as "ABC".
            tecleado = f->edContrasena()->text();
            QTest::keyClick(f->edContrasena(), Qt::Key_Return); // presses Entrar
        },
        &vista);
    Respuestas r;
    ASSERT_TRUE(ValidarUsuario());
    EXPECT_EQ(tecleado, "ABC");
}

TEST(Acceso, LasMarcasLleganAPersonal)
{
    BaseDatosPrueba bd;
    claveDeUsuario0("X");
    // The values alternate so that a flag read from the wrong column would show up. Each value
    // lands at the flagsDe position listed in the same order.
    const int pepe = crearUsuario("PEPE", claves::hash("P"),
                                  {{"ADMINISTRADOR", "N"}, {"SOLOSUAGENDA", "S"}, {"SOLOSUSEXPEDIENTES", "S"},
                                   {"OCULTARPRIVILEGIOS", "S"}, {"OCULTARCONFIGURACION", "N"}, {"OCULTARTABLAS", "S"},
                                   {"OCULTARFACTURACION", "N"}, {"OCULTARDISENOPLANTILLAS", "S"},
                                   {"OCULTARDISENOFACTURAS", "N"}, {"OCULTAHACERFACTURAS", "S"}, {"OCULTAR_CONTABILIDAD", "N"}});
    bool vista;
    alAparecer([](TfrmEntrada* f) { entrar(f, "pepe", "p"); }, &vista);
    Respuestas r;
    ASSERT_TRUE(ValidarUsuario());
    EXPECT_EQ(personal.CodUsuario, pepe);
    EXPECT_EQ(flagsDe(personal), QStringList({"N", "S", "S", "S", "N", "S", "N", "S", "N", "S", "N"}));

    // A flag the row never set stays empty: it restricts nothing and permits nothing.
    dm->ejecutar("UPDATE USUARIOS SET OCULTARPRIVILEGIOS = NULL WHERE CODIGO = :C", {{"C", pepe}});
    // Reloading the permissions for pepe reads the NULL flag back as an empty string.
    CargarPermisosUsuario(pepe);
    EXPECT_EQ(personal.OcultarPrivilegios, "");
    EXPECT_FALSE(restringe(personal.OcultarPrivilegios));
    EXPECT_FALSE(permite(personal.OcultarPrivilegios));
}

TEST(Acceso, ClaveAntiguaEnClaroSeCambiaPorSuHash)
{
    BaseDatosPrueba bd;
    claveDeUsuario0("X");
    // The password is stored as an old plain value, not a hash.
    const int pepe = crearUsuario("PEPE", "SECRETO");
    // A wrong password returns -1 and leaves the plain value in place.
    EXPECT_EQ(ComprobarAcceso("PEPE", "otra"), -1);
    EXPECT_EQ(dm->escalar("SELECT ACCESO_CONTRASENA FROM USUARIOS WHERE CODIGO = :C", {{"C", pepe}}).toString(), "SECRETO");
    // " secreto " matches once trimmed and upper-cased. It returns pepe's code and replaces the
    // stored value with a hash.
    EXPECT_EQ(ComprobarAcceso("PEPE", " secreto "), pepe);
    // Another workstation already sees the hash: the change is committed.
    auto otro = bd.segundaConexion();
    const QString guardada = otro->escalar("SELECT ACCESO_CONTRASENA FROM USUARIOS WHERE CODIGO = :C", {{"C", pepe}}).toString();
    EXPECT_TRUE(claves::esHash(guardada)) << guardada.toStdString();
    EXPECT_FALSE(guardada.contains("SECRETO"));
    // The stored hash still accepts the original password and rejects one that only shares its
    // start.
    EXPECT_EQ(ComprobarAcceso("PEPE", "SECRETO"), pepe);
    EXPECT_EQ(ComprobarAcceso("PEPE", "SECRETOS"), -1);
}

TEST(Acceso, Claves)
{
    // Blanks and case are ignored when hashing too. That is why each spelling of "año 2024" in the
    // table below matches, while "AÑO2024" fails because an inner blank counts.
    const QString h = claves::hash(" Año 2024 ");
    EXPECT_TRUE(claves::esHash(h));
    EXPECT_NE(h, claves::hash("AÑO 2024")); // salted: two hashes of one password differ
    const struct { const char* tecleada; bool vale; } casos[] = {
        {"AÑO 2024", true}, {"año 2024", true}, {"  año 2024", true}, {"AÑO2024", false}, {"", false}, {"AÑO 2025", false},
    };
    for (const auto& c : casos) EXPECT_EQ(claves::coincide(h, c.tecleada), c.vale) << c.tecleada;
    // Old plain values compare trimmed and upper-cased; an empty one is an empty password.
    EXPECT_TRUE(claves::coincide("CLAVE ", "clave"));
    EXPECT_FALSE(claves::coincide("CLAVE", "clave2"));
    // An empty stored plain value is an empty password, so typing nothing matches it.
    EXPECT_TRUE(claves::coincide("", ""));
}
