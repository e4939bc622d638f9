// The user administration window: what a row move shows, the Administrador rule, the order of
// the save checks, the modification password, keeping or changing a password, duplicate names,
// creating and deleting users, and who may open the window at all.
#include "support/entorno.h"
#include "support/respuestas.h"
#include "core/data/firebird.h"
#include "core/state/globales.h"
#include "core/users/contrasena.h"
#include "core/users/usuarios.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

namespace {

// The eleven flag columns of USUARIOS, in the same order as kCasillas. Index i of one array
// matches index i of the other, and every flags string in these tests is read in this order, so
// "SNNNNNNNNNN" sets only ADMINISTRADOR.
const char* const kColumnas[] = {"ADMINISTRADOR", "SOLOSUAGENDA", "OCULTARPRIVILEGIOS", "OCULTARCONFIGURACION",
                                 "OCULTARTABLAS", "OCULTARFACTURACION", "OCULTARDISENOPLANTILLAS",
                                 "OCULTARDISENOFACTURAS", "SOLOSUSEXPEDIENTES", "OCULTAHACERFACTURAS",
                                 "OCULTAR_CONTABILIDAD"};
// Object names of the window's check boxes. The order must match kColumnas so that marcas() and
// flagsEnBase() can be compared letter by letter.
const char* const kCasillas[] = {"chkAdministrador", "chkSoloSuAgenda", "chkOcultarPrivilegios",
                                 "chkOcultarConfiguracion", "chkOcultarTablas", "chkOcultarFacturacion",
                                 "chkOcultarDisenoPlantillas", "chkOcultarDisenoFacturas", "chkSoloSusExpedientes",
                                 "chkOcultaHacerFacturas", "chkOcultarContabilidad"};

// A user with a name, a password (hashed, or none) and flags given as 11 letters in the
// window's order.
int crearUsuario(const QString& nombre, const QString& clave, const QString& flags = "NNNNNNNNNNN",
                 const QString& clavePersonal = "")
{
    // NUEVO_USUARIO supplies the code of a new row, and the updates below fill that row in.
    const int codigo = dm->procedimiento("NUEVO_USUARIO").valor("CODIGO").toInt();
    // With no password, ACCESO_CONTRASENA is written as null, which gives the SINCLAVE case in the
    // save checks. With no personal key, CLAVE_PERSONALES is written as an empty string instead.
    // Only hashes are stored, never the typed text.
    QVariantMap p{{"C", codigo}, {"U", nombre}, {"A", clave.isEmpty() ? QVariant() : QVariant(claves::hash(clave))},
                  {"K", clavePersonal.isEmpty() ? QString("") : claves::hash(clavePersonal)}};
    dm->ejecutar("UPDATE USUARIOS SET USUARIO = :U, ACCESO_CONTRASENA = :A, CLAVE_PERSONALES = :K WHERE CODIGO = :C", p);
    // Column names cannot be bound parameters, so there is one update per column with its name put
    // into the text. flags[i] supplies the letter, so flags needs at least 11 characters.
    for (int i = 0; i < 11; ++i)
        dm->ejecutar(QString("UPDATE USUARIOS SET %1 = :V WHERE CODIGO = :C").arg(kColumnas[i]), {{"V", QString(flags[i])}, {"C", codigo}});
    return codigo;
}

// Reads the eleven flags back in kColumnas order as one S/N string, in the same form as marcas(),
// so the window and the database can be compared directly.
QString flagsEnBase(int codigo)
{
    const QVariantMap f = dm->primeraFila("SELECT * FROM USUARIOS WHERE CODIGO = :C", {{"C", codigo}});
    QString r;
    for (const char* c : kColumnas) r += f.value(c).toString();
    return r;
}

// Returns the stored hash, not a password. Tests check it with claves::coincide rather than
// comparing it with typed text.
QString accesoEnBase(int codigo)
{
    return dm->escalar("SELECT ACCESO_CONTRASENA FROM USUARIOS WHERE CODIGO = :C", {{"C", codigo}}).toString();
}

// The window under test, shown offscreen, with handles on its parts.
struct Ventana {
    // The window is created with the current contents of USUARIOS, so each test inserts its users
    // before building a Ventana.
    TfrmContrasena f;
    Ventana() { f.show(); }
    // Parts are found by object name on each call. A name the window does not have gives a null
    // pointer.
    QTableWidget* lista() { return f.findChild<QTableWidget*>("grdUsuarios"); }
    QLineEdit* ed(const char* n) { return f.findChild<QLineEdit*>(n); }
    QCheckBox* chk(int i) { return f.findChild<QCheckBox*>(kCasillas[i]); }
    QPushButton* grabar() { return f.findChild<QPushButton*>("bGrabar"); }
    // Texts of column 0 in row order. They are used both in assertions and by ir() to find a row
    // by name.
    QStringList nombres()
    {
        QStringList r;
        for (int i = 0; i < lista()->rowCount(); ++i) r << lista()->item(i, 0)->text();
        return r;
    }
    // Changing the current cell is what runs the window's row change, which is the behaviour these
    // tests observe, such as the password fields being emptied.
    void ir(const QString& nombre) { lista()->setCurrentCell(static_cast<int>(nombres().indexOf(nombre)), 0); }
    // One S or N per box in kCasillas order, the same letters the database uses. For example, only
    // Administrador ticked gives "SNNNNNNNNNN".
    QString marcas()
    {
        QString r;
        for (int i = 0; i < 11; ++i) r += chk(i)->isChecked() ? 'S' : 'N';
        return r;
    }
    // One 1 or 0 per box for whether it can be clicked. "10000000000" means only Administrador is
    // enabled.
    QString habilitadas()
    {
        QString r;
        for (int i = 0; i < 11; ++i) r += chk(i)->isEnabled() ? '1' : '0';
        return r;
    }
    // The field is cleared first so the text replaces what was there. The text is then typed
    // through key events, as a user would, rather than set directly.
    void teclear(const char* campo, const QString& texto)
    {
        ed(campo)->clear();
        QTest::keyClicks(ed(campo), texto);
    }
};

} // namespace

TEST(GestionUsuarios, MoverseAUnaFilaLaMuestraSinContrasenas)
{
    BaseDatosPrueba bd;
    // Alternating flags, so a box shown out of place would change the string.
    crearUsuario("ANA", "A1", "NSNSNSNSNSN");
    crearUsuario("LUIS", "L1", "SNNNNNNNNNN");
    Ventana v;
    EXPECT_EQ(v.nombres(), QStringList({"ADMINISTRADOR", "ANA", "LUIS"}));
    v.ir("ANA");
    // Text is typed into the confirmation and key fields, then the row is left and shown again.
    // Both fields must come back empty.
    v.teclear("edConfirmar", "X");
    v.teclear("edClave", "Y");
    v.ir("LUIS");
    v.ir("ANA");
    EXPECT_EQ(v.ed("edUsuario")->text(), "ANA");
    EXPECT_EQ(v.ed("edContrasena")->text(), ""); // a stored password is never shown
    EXPECT_EQ(v.ed("edConfirmar")->text(), "");
    EXPECT_EQ(v.ed("edClave")->text(), "");
    EXPECT_EQ(v.marcas(), "NSNSNSNSNSN");
    EXPECT_EQ(v.habilitadas(), "11111111111");
    for (const char* c : {"edContrasena", "edConfirmar", "edClave"}) EXPECT_EQ(v.ed(c)->echoMode(), QLineEdit::Password) << c;
    EXPECT_EQ(v.ed("edUsuario")->maxLength(), 15);
    EXPECT_EQ(v.ed("edClave")->maxLength(), 10);

    // An administrator's row: the other ten boxes are off and disabled.
    v.ir("LUIS");
    // Only Administrador is ticked, and the other ten boxes are disabled while it is.
    EXPECT_EQ(v.marcas(), "SNNNNNNNNNN");
    EXPECT_EQ(v.habilitadas(), "10000000000");
    // Unticking Administrador enables all eleven boxes again.
    v.chk(0)->click();
    EXPECT_EQ(v.habilitadas(), "11111111111");
    // Box 4 is ticked first so the next click can show that ticking Administrador clears it.
    v.chk(4)->click();
    v.chk(0)->click(); // ticking Administrador again unticks the others
    EXPECT_EQ(v.marcas(), "SNNNNNNNNNN");
    EXPECT_EQ(v.habilitadas(), "10000000000");
}

TEST(GestionUsuarios, OrdenDeLasComprobacionesAlGrabar)
{
    BaseDatosPrueba bd;
    const int ana = crearUsuario("ANA", "A1");
    const int sinClave = crearUsuario("SINCLAVE", "");
    const struct {
        int codigo;
        const char* nombre;
        const char* clave;
        const char* confirmacion;
        const char* mensaje;
        const char* foco;
    } casos[] = {
        {ana, "", "B", "B", "Debe indicar el usuario", "edUsuario"},
        {ana, "   ", "B", "B", "Debe indicar el usuario", "edUsuario"},
        // A user without a password must be given one.
        {sinClave, "SINCLAVE", "", "", "Debe indicar la contraseña", "edContrasena"},
        {ana, "ANA", "", "B", "Debe indicar la contraseña", "edContrasena"},
        {ana, "ANA", "B", "C", "La contraseña no coincide con la contraseña de confirmación", "edConfirmar"},
        // Moving to a row empties the confirmation: not retyping it fails.
        {ana, "ANA", "B", "", "La contraseña no coincide con la contraseña de confirmación", "edConfirmar"},
    };
    for (const auto& c : casos) {
        Ventana v;
        // Each case gets a fresh window, so focus and pending state from the previous case do not
        // carry over.
        v.ir(c.codigo == ana ? "ANA" : "SINCLAVE");
        v.teclear("edUsuario", c.nombre);
        v.teclear("edContrasena", c.clave);
        v.teclear("edConfirmar", c.confirmacion);
        // Respuestas answers the message box with mrOk and records what was shown. Exactly one
        // message per case means the checks stop at the first failure, in the order the cases are
        // listed.
        Respuestas r({mrOk});
        v.grabar()->click();
        ASSERT_EQ(r.mostrados().size(), 1) << c.mensaje;
        EXPECT_EQ(r.ultimo().texto, c.mensaje);
        EXPECT_EQ(r.ultimo().tipo, int(mtError));
        // Focus goes to the field at fault, such as edConfirmar when the two passwords differ.
        EXPECT_EQ(v.f.focusWidget(), v.ed(c.foco)) << c.mensaje;
        EXPECT_FALSE(v.f.edicionPendiente()); // nothing was written: the list stays usable
    }
    // After every refused save, ANA's password and name are still those she was created with.
    EXPECT_TRUE(claves::coincide(accesoEnBase(ana), "A1"));
    EXPECT_EQ(dm->escalar("SELECT USUARIO FROM USUARIOS WHERE CODIGO = :C", {{"C", ana}}).toString(), "ANA");
}

TEST(GestionUsuarios, ClaveDeModificacion)
{
    BaseDatosPrueba bd;
    // ANA has the modification password "LLAVE", and LUIS has none.
    const int ana = crearUsuario("ANA", "A1", "NNNNNNNNNNN", "LLAVE");
    const int luis = crearUsuario("LUIS", "L1");
    // The \r\n is part of the expected message text.
    const QString negada = "La contraseña para modificar los datos no es correcta, no tiene \r\npermiso para realizar esta acción";
    Ventana v;
    const struct { int codigo; const char* nombre; const char* clave; bool graba; } casos[] = {
        {ana, "ANA", "", false},
        {ana, "ANA", "OTRA", false},
        {ana, "ANA", "llave", true}, // in any letter case
        {luis, "LUIS", "", true},    // a row without one saves without it
    };
    for (const auto& c : casos) {
        // Going to another row first makes the next move a real row change, which reloads the row
        // as stored even when the previous case used the same user.
        v.ir("ADMINISTRADOR");
        v.ir(c.nombre); // the row as stored
        // Box 5 (OCULTARFACTURACION) is toggled so each case always has a change. esperado holds
        // the marks after the toggle.
        v.chk(5)->setChecked(!v.chk(5)->isChecked());
        const QString esperado = v.marcas();
        v.teclear("edClave", c.clave);
        Respuestas r({mrOk});
        v.grabar()->click();
        if (c.graba) {
            EXPECT_EQ(r.textos(), QStringList{"Los datos se han guardado correctamente"}) << c.clave;
            EXPECT_EQ(flagsEnBase(c.codigo), esperado);
        } else {
            EXPECT_EQ(r.textos(), QStringList{negada}) << c.clave;
            EXPECT_EQ(r.ultimo().tipo, int(mtInformacion));
            // A refused save leaves the database flags as they were before the toggle.
            EXPECT_NE(flagsEnBase(c.codigo), esperado);
        }
    }
    // The modification password is kept as a hash.
    const QString guardada = dm->escalar("SELECT CLAVE_PERSONALES FROM USUARIOS WHERE CODIGO = :C", {{"C", ana}}).toString();
    // ANA typed "llave" and the save was accepted, while the stored hash matches "LLAVE".
    EXPECT_TRUE(claves::esHash(guardada));
    EXPECT_TRUE(claves::coincide(guardada, "LLAVE"));
}

TEST(GestionUsuarios, GrabarEscribeYConfirma)
{
    BaseDatosPrueba bd;
    const int ana = crearUsuario("ANA", "A1", "NNNNNNNNNNN");
    const int luis = crearUsuario("LUIS", "L1", "NNNNNNNNNNN");
    // Fills the global `personal` with ANA's values. Later checks show that saving another row
    // leaves them alone and saving her own row refreshes them.
    CargarPermisosUsuario(ana); // Ana is the one logged in
    Ventana v;

    // Another user's row, with a new name, password and flags.
    v.ir("LUIS");
    v.teclear("edUsuario", "luisa");
    v.teclear("edContrasena", "nueva");
    // The confirmation differs from the password only in letter case and is still accepted. The
    // name is stored in upper case and the password matches "NUEVA".
    v.teclear("edConfirmar", "NUEVA");
    // Boxes 1, 4 and 9 are SOLOSUAGENDA, OCULTARTABLAS and OCULTAHACERFACTURAS, which gives
    // "NSNNSNNNNSN" below.
    for (int i : {1, 4, 9}) v.chk(i)->click();
    {
        Respuestas r({mrOk});
        v.grabar()->click();
        EXPECT_EQ(r.textos(), QStringList{"Los datos se han guardado correctamente"});
    }
    // A separate connection only sees the change if the save was committed.
    auto otro = bd.segundaConexion(); // committed: another workstation sees it
    const QVariantMap fila = otro->primeraFila("SELECT * FROM USUARIOS WHERE CODIGO = :C", {{"C", luis}});
    EXPECT_EQ(fila.value("USUARIO").toString(), "LUISA");
    EXPECT_TRUE(claves::coincide(fila.value("ACCESO_CONTRASENA").toString(), "NUEVA"));
    EXPECT_EQ(flagsEnBase(luis), "NSNNSNNNNSN");
    EXPECT_EQ(v.f.codigoActual(), luis); // the list comes back on the same row
    EXPECT_EQ(v.nombres(), QStringList({"ADMINISTRADOR", "ANA", "LUISA"}));
    // The logged-in user is untouched.
    EXPECT_EQ(personal.CodUsuario, ana);
    EXPECT_EQ(personal.Usuario, "ANA");
    EXPECT_EQ(personal.SoloSuAgenda, "N");

    // Her own row without retyping the password: it stays, her flags take effect.
    v.ir("ANA");
    // Box 4 is OCULTARTABLAS. Saving her own row makes personal.OcultarTablas "S" at once.
    v.chk(4)->click();
    {
        Respuestas r({mrOk});
        v.grabar()->click();
    }
    // The password fields were left empty, so the stored hash is unchanged and the old password
    // still logs in.
    EXPECT_TRUE(claves::coincide(accesoEnBase(ana), "A1"));
    EXPECT_EQ(personal.OcultarTablas, "S");
    EXPECT_EQ(ComprobarAcceso("ANA", "A1"), ana);
}

TEST(GestionUsuarios, NombreRepetido)
{
    BaseDatosPrueba bd;
    crearUsuario("ANA", "A1");
    const int luis = crearUsuario("LUIS", "L1");
    Ventana v;
    v.ir("LUIS");
    // Names are compared regardless of letter case, so "ana" clashes with ANA and the message
    // shows the name in upper case.
    v.teclear("edUsuario", "ana");
    {
        Respuestas r({mrOk});
        v.grabar()->click();
        EXPECT_EQ(r.textos(), QStringList{"Ya existe otro usuario con el nombre ANA"});
        EXPECT_EQ(r.ultimo().tipo, int(mtError));
    }
    EXPECT_EQ(v.f.focusWidget(), v.ed("edUsuario"));
    // Unlike the save checks, a duplicate name leaves an edit pending. The list stays disabled and
    // greyed at (223,223,223) until a save succeeds.
    EXPECT_TRUE(v.f.edicionPendiente());
    EXPECT_FALSE(v.lista()->isEnabled());
    EXPECT_EQ(v.lista()->palette().color(QPalette::Base), QColor(223, 223, 223));
    EXPECT_EQ(dm->escalar("SELECT USUARIO FROM USUARIOS WHERE CODIGO = :C", {{"C", luis}}).toString(), "LUIS");

    // A name no one else has: the save goes through and the list returns to white and enabled.
    v.teclear("edUsuario", "LUIS2");
    {
        Respuestas r({mrOk});
        v.grabar()->click();
    }
    EXPECT_FALSE(v.f.edicionPendiente());
    EXPECT_TRUE(v.lista()->isEnabled());
    EXPECT_EQ(v.lista()->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(dm->escalar("SELECT USUARIO FROM USUARIOS WHERE CODIGO = :C", {{"C", luis}}).toString(), "LUIS2");
}

TEST(GestionUsuarios, NuevoUsuario)
{
    BaseDatosPrueba bd;
    // The count includes the ADMINISTRADOR row, so 1 means no other user exists.
    const auto cuantos = [] { return dm->escalar("SELECT COUNT(*) FROM USUARIOS").toInt(); };
    {
        Ventana v;
        {
            // Answering mrNo to the confirmation creates nothing.
            Respuestas r({mrNo});
            v.f.acNuevo()->trigger();
            EXPECT_EQ(r.ultimo().texto, "¿Está seguro de crear un nuevo usuario?");
            EXPECT_EQ(r.ultimo().tipo, int(mtConfirmacion));
        }
        EXPECT_EQ(cuantos(), 1);
        {
            Respuestas r({mrSi});
            v.f.acNuevo()->trigger();
        }
        EXPECT_EQ(cuantos(), 2);
        // The new row becomes the current one, all its boxes unticked and focus in the name field.
        EXPECT_GT(v.f.codigoActual(), 0);
        EXPECT_EQ(v.f.focusWidget(), v.ed("edUsuario"));
        EXPECT_EQ(v.marcas(), "NNNNNNNNNNN");
        // Closed without saving: the unnamed user does not stay behind.
        v.f.findChild<QPushButton*>("bCerrar")->click();
    }
    // Closing the window deleted the user that was never saved.
    EXPECT_EQ(cuantos(), 1);
    {
        Ventana v;
        {
            Respuestas r({mrSi});
            v.f.acNuevo()->trigger();
        }
        const int nuevo = v.f.codigoActual();
        // No clear is needed, as the new row's name field is already empty.
        QTest::keyClicks(v.ed("edUsuario"), "marta");
        v.teclear("edContrasena", "m");
        v.teclear("edConfirmar", "m");
        Respuestas r({mrOk});
        v.grabar()->click();
        v.f.acCerrar()->trigger();
        EXPECT_EQ(dm->escalar("SELECT USUARIO FROM USUARIOS WHERE CODIGO = :C", {{"C", nuevo}}).toString(), "MARTA");
    }
    EXPECT_EQ(cuantos(), 2);
}

TEST(GestionUsuarios, BorrarUsuario)
{
    BaseDatosPrueba bd;
    const int ana = crearUsuario("ANA", "A1");
    const int luis = crearUsuario("LUIS", "L1");
    // Rows elsewhere that point at a user keep him from being deleted.
    fb::ejecutarDirecto(dm->datos, dm->transacion, "CREATE TABLE NOTAS_PRUEBA (USUARIO INTEGER REFERENCES USUARIOS (CODIGO))");
    // This row references LUIS through a foreign key, which is why deleting him fails further
    // down.
    dm->ejecutar("INSERT INTO NOTAS_PRUEBA VALUES (:C)", {{"C", luis}});
    const auto existe = [](int c) { return dm->escalar("SELECT COUNT(*) FROM USUARIOS WHERE CODIGO = :C", {{"C", c}}).toInt() == 1; };

    Ventana v;
    // The ADMINISTRADOR row (code 0) is refused without any confirmation.
    v.ir("ADMINISTRADOR");
    {
        Respuestas r({mrOk});
        v.f.acBorrar()->trigger();
        EXPECT_EQ(r.textos(), QStringList{"Este usuario es el principal , y no se puede eliminar"});
    }
    EXPECT_TRUE(existe(0));
    v.ir("ANA");
    {
        Respuestas r({mrNo});
        v.f.acBorrar()->trigger();
        EXPECT_EQ(r.ultimo().texto, "¿Está seguro de eliminar el usuario seleccionado?");
    }
    EXPECT_TRUE(existe(ana));
    v.ir("LUIS");
    {
        // mrSi confirms the deletion and mrOk dismisses the error that follows.
        Respuestas r({mrSi, mrOk});
        v.f.acBorrar()->trigger();
        EXPECT_EQ(r.ultimo().texto, "Imposible eliminar el registro porque está incluido en otras tablas");
        EXPECT_EQ(r.ultimo().tipo, int(mtInformacion));
    }
    EXPECT_TRUE(existe(luis));
    v.ir("ANA");
    {
        Respuestas r({mrSi});
        v.f.acBorrar()->trigger();
    }
    EXPECT_FALSE(existe(ana));
    EXPECT_EQ(v.nombres(), QStringList({"ADMINISTRADOR", "LUIS"}));
    // A second connection shows the deletion was committed.
    EXPECT_FALSE(bd.segundaConexion()->escalar("SELECT COUNT(*) FROM USUARIOS WHERE CODIGO = :C", {{"C", ana}}).toInt());
}

TEST(GestionUsuarios, SoloConPermiso)
{
    BaseDatosPrueba bd;
    // Any value other than "N", including an empty one and a lower-case "s", denies access.
    for (const char* flag : {"S", "", "s"}) {
        personal.OcultarPrivilegios = flag;
        Respuestas r({mrOk});
        GestionUsuarios();
        EXPECT_EQ(r.textos(), QStringList{"No tiene derechos para poder acceder a esta zona"}) << flag;
    }
    personal.OcultarPrivilegios = "N";
    bool abierta = false;
    // GestionUsuarios opens the window modally and blocks. This single shot runs inside that
    // window's event loop, records the title and rejects the window so the call can return.
    QTimer::singleShot(0, [&] {
        if (auto* f = qobject_cast<TfrmContrasena*>(QApplication::activeModalWidget())) {
            abierta = f->windowTitle() == "Gestión de usuarios y contraseñas";
            f->reject();
        }
    });
    Respuestas r;
    GestionUsuarios();
    EXPECT_TRUE(abierta);
}
